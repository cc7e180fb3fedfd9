#!/usr/bin/env python3
"""Writes the width metrics of the 14 standard PDF fonts.

Reads the AFM files of the metric-compatible URW base 35 fonts (Debian package
fonts-urw-base35) and writes, for each standard font:
  - resources/files/<BaseFont>.afm: a small AFM file holding only the advance
    widths, with character codes in WinAnsiEncoding (the encoding the writer
    declares for its fonts), or the font's built-in codes for Symbol and
    ZapfDingbats;
  - encoders/pdf/StandardFontWidths.cpp: the same widths compiled in, used when
    no metric file is found beside the program.
Run from the repository root: python3 resources/metrics/make_standard_afm.py
"""
import os, sys

SRC = '/usr/share/fonts/type1/urw-base35'
FONTS = [
    ('Courier', 'NimbusMonoPS-Regular'), ('Courier-Bold', 'NimbusMonoPS-Bold'),
    ('Courier-Oblique', 'NimbusMonoPS-Italic'), ('Courier-BoldOblique', 'NimbusMonoPS-BoldItalic'),
    ('Helvetica', 'NimbusSans-Regular'), ('Helvetica-Bold', 'NimbusSans-Bold'),
    ('Helvetica-Oblique', 'NimbusSans-Italic'), ('Helvetica-BoldOblique', 'NimbusSans-BoldItalic'),
    ('Times-Roman', 'NimbusRoman-Regular'), ('Times-Bold', 'NimbusRoman-Bold'),
    ('Times-Italic', 'NimbusRoman-Italic'), ('Times-BoldItalic', 'NimbusRoman-BoldItalic'),
    ('Symbol', 'StandardSymbolsPS'), ('ZapfDingbats', 'D050000L'),
]

ascii_names = ('space exclam quotedbl numbersign dollar percent ampersand quotesingle parenleft '
    'parenright asterisk plus comma hyphen period slash zero one two three four five six seven '
    'eight nine colon semicolon less equal greater question at').split()
ascii_names += [chr(c) for c in range(ord('A'), ord('Z') + 1)]
ascii_names += 'bracketleft backslash bracketright asciicircum underscore grave'.split()
ascii_names += [chr(c) for c in range(ord('a'), ord('z') + 1)]
ascii_names += 'braceleft bar braceright asciitilde'.split()
WINANSI = {32 + i: n for i, n in enumerate(ascii_names)}
WINANSI.update({0x80: 'Euro', 0x82: 'quotesinglbase', 0x83: 'florin', 0x84: 'quotedblbase',
    0x85: 'ellipsis', 0x86: 'dagger', 0x87: 'daggerdbl', 0x88: 'circumflex', 0x89: 'perthousand',
    0x8A: 'Scaron', 0x8B: 'guilsinglleft', 0x8C: 'OE', 0x8E: 'Zcaron', 0x91: 'quoteleft',
    0x92: 'quoteright', 0x93: 'quotedblleft', 0x94: 'quotedblright', 0x95: 'bullet',
    0x96: 'endash', 0x97: 'emdash', 0x98: 'tilde', 0x99: 'trademark', 0x9A: 'scaron',
    0x9B: 'guilsinglright', 0x9C: 'oe', 0x9E: 'zcaron', 0x9F: 'Ydieresis'})
latin1 = ('space exclamdown cent sterling currency yen brokenbar section dieresis copyright '
    'ordfeminine guillemotleft logicalnot hyphen registered macron degree plusminus twosuperior '
    'threesuperior acute mu paragraph periodcentered cedilla onesuperior ordmasculine '
    'guillemotright onequarter onehalf threequarters questiondown Agrave Aacute Acircumflex '
    'Atilde Adieresis Aring AE Ccedilla Egrave Eacute Ecircumflex Edieresis Igrave Iacute '
    'Icircumflex Idieresis Eth Ntilde Ograve Oacute Ocircumflex Otilde Odieresis multiply Oslash '
    'Ugrave Uacute Ucircumflex Udieresis Yacute Thorn germandbls agrave aacute acircumflex atilde '
    'adieresis aring ae ccedilla egrave eacute ecircumflex edieresis igrave iacute icircumflex '
    'idieresis eth ntilde ograve oacute ocircumflex otilde odieresis divide oslash ugrave uacute '
    'ucircumflex udieresis yacute thorn ydieresis').split()
assert len(latin1) == 96
WINANSI.update({0xA0 + i: n for i, n in enumerate(latin1)})


def read_afm(path):
    by_name, by_code = {}, {}
    in_metrics = False
    for line in open(path, encoding='latin-1'):
        if line.startswith('StartCharMetrics'):
            in_metrics = True
            continue
        if line.startswith('EndCharMetrics'):
            break
        if not in_metrics:
            continue
        fields = {}
        for part in line.split(';'):
            words = part.split()
            if len(words) >= 2:
                fields[words[0]] = words[1]
        code, wx, name = int(fields['C']), int(float(fields['WX'])), fields.get('N')
        by_name[name] = wx
        if code >= 0:
            by_code[code] = wx
    return by_name, by_code


def main():
    root = os.getcwd()
    tables = []
    for base, urw in FONTS:
        by_name, by_code = read_afm(os.path.join(SRC, urw + '.afm'))
        if base in ('Symbol', 'ZapfDingbats'):
            widths = {c: w for c, w in by_code.items() if 32 <= c <= 255}
            names = {c: 'g%d' % c for c in widths}
            scheme = 'FontSpecific'
        else:
            widths = {c: by_name[n] for c, n in WINANSI.items() if n in by_name}
            names = {c: WINANSI[c] for c in widths}
            scheme = 'WinAnsiEncoding'
        with open(os.path.join(root, 'resources', 'files', base + '.afm'), 'w', newline='\r\n') as f:
            f.write('StartFontMetrics 4.1\n')
            f.write('Comment Advance widths of the standard PDF font %s, in 1/1000 of the size\n' % base)
            f.write('FontName %s\n' % base)
            f.write('EncodingScheme %s\n' % scheme)
            f.write('StartCharMetrics %d\n' % len(widths))
            for c in sorted(widths):
                f.write('C %d ; WX %d ; N %s ;\n' % (c, widths[c], names[c]))
            f.write('EndCharMetrics\nEndFontMetrics\n')
        tables.append((base, [widths.get(c, 0) for c in range(256)]))
    with open(os.path.join(root, 'encoders', 'pdf', 'StandardFontWidths.cpp'), 'w') as f:
        f.write('// Advance widths (1/1000 of the font size) of the 14 standard PDF fonts, by\n')
        f.write('// character code: WinAnsiEncoding for the text fonts, the built-in codes for\n')
        f.write('// Symbol and ZapfDingbats. Generated by resources/metrics/make_standard_afm.py\n')
        f.write('// together with the .afm files that ship beside the program.\n')
        f.write('#include "encoders/pdf/StandardFontWidths.h"\n\n')
        f.write('#include <cstring>\n\nnamespace PdfStandardFonts {\nnamespace {\n')
        f.write('struct Entry { const char *name; unsigned short widths[256]; };\n')
        f.write('const Entry kFonts[] = {\n')
        for base, ws in tables:
            f.write('    {"%s", {\n' % base)
            for i in range(0, 256, 16):
                f.write('        ' + ', '.join('%d' % w for w in ws[i:i + 16]) + ',\n')
            f.write('    }},\n')
        f.write('};\n}  // namespace\n\n')
        f.write('const unsigned short *widths(const char *baseFont)\n{\n')
        f.write('    for (const Entry &e : kFonts)\n        if (std::strcmp(e.name, baseFont) == 0)\n'
                '            return e.widths;\n    return nullptr;\n}\n\n')
        f.write('const char *name(int index)\n{\n    return index >= 0 && index < count() ? kFonts[index].name : nullptr;\n}\n\n')
        f.write('int count()\n{\n    return int(sizeof(kFonts) / sizeof(kFonts[0]));\n}\n\n}  // namespace PdfStandardFonts\n')


if __name__ == '__main__':
    sys.exit(main())
