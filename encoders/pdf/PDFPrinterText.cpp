// The PDF writer: fonts, text, the watermark and cells.
#include "encoders/pdf/PDFPrinter.h"

#include "encoders/pdf/PdfPrinterInternal.h"

#include <cmath>

using namespace PdfPrinterInternal;

// ---------------------------------------------------------------------------
// Fonts and text

void PDFPrinter::PDFLoadAfm(const QString &sPathAFM)
{
    // An empty result keeps the earlier folder and list. Font resource numbers are positions in
    // m_fonts, so load the folder before any text is written: a new list would change what those
    // numbers mean.
    const QStringList fonts = PdfFontMetrics::listFolder(sPathAFM);
    if (fonts.isEmpty())
        return;
    m_fonts = fonts;
    m_fontFolder = sPathAFM;
}

void PDFPrinter::PDFSetFont(int str_Fontname, int in_FontSize, int str_Style)
{
    // Bold and italic start afresh with each call, but underline is only switched on here;
    // writeText switches it off.
    m_italic = false;
    m_bold = false;
    if (str_Style >= 0 && str_Style <= 7) {
        m_italic = str_Style & 1;
        m_bold = str_Style & 2;
        if (str_Style & 4)
            m_underline = true;
    }
    // The style may also be spelled in decimal digits, where 1 is italic, 2 bold and 4 underline.
    // So 3 means bold italic through its bits, while 12 means the same through its digits, and 124
    // adds underline. The two readings agree on 1, 2 and 4.
    const QString digits = QString::number(str_Style);
    if (digits.contains(QLatin1Char('1'))) m_italic = true;
    if (digits.contains(QLatin1Char('2'))) m_bold = true;
    if (digits.contains(QLatin1Char('4'))) m_underline = true;

    static const char *const families[] = {"Helvetica", "Courier", "Times", "Symbol", "ZapfDingbats"};
    if (str_Fontname < 0 || str_Fontname > 4) {
        message(QStringLiteral("Nom de font incorrecte : %1.\r\nLa font utilisée sera Times New Roman non gras , non italique.")
                    .arg(str_Fontname),
                QStringLiteral("Nom de Font - "));
        m_italic = m_bold = false;
        m_fontName = QStringLiteral("Times-Roman");
    } else if (str_Fontname >= 3) {
        // Symbol and ZapfDingbats have no bold or slanted standard faces: a
        // style keeps the one face there is.
        m_fontName = QLatin1String(families[str_Fontname]);
    } else {
        // Times has its own naming: its slanted faces end in Italic where the others use Oblique,
        // and its plain face needs -Roman. Family 2 with style 3 gives Times-BoldItalic, family 1
        // with style 1 gives Courier-Oblique.
        QString name = QLatin1String(families[str_Fontname]);
        const bool times = str_Fontname == 2;
        if (m_bold && m_italic)
            name += times ? QLatin1String("-BoldItalic") : QLatin1String("-BoldOblique");
        else if (m_bold)
            name += QLatin1String("-Bold");
        else if (m_italic)
            name += times ? QLatin1String("-Italic") : QLatin1String("-Oblique");
        else if (times)
            name += QLatin1String("-Roman");
        m_fontName = name;
    }
    // A size of 0 is let through and replaced by 10 when text is written.
    m_fontSize = qBound(-32768, in_FontSize, 32767);
}

double PDFPrinter::PDFGetStringWidth(const QString &str_Txt, const QString &str_FName, int in_FSize)
{
    // An empty name means the current font. The Times-Roman fallback stays local here, while
    // fontResource and writeText store it.
    QString font = str_FName.isEmpty() ? m_fontName : str_FName;
    if (font.isEmpty())
        font = QStringLiteral("Times-Roman");
    return m_metrics.textWidth(m_fontFolder, font, PdfFormat::toWinAnsi(str_Txt), in_FSize);
}

// The resource number of the current font. A font the folder does not list
// joins the font list, so that every page refers to a font the file defines.
int PDFPrinter::fontResource()
{
    if (m_fontName.isEmpty())
        m_fontName = QStringLiteral("Times-Roman");
    qsizetype index = m_fonts.indexOf(m_fontName);
    if (index < 0) {
        m_fonts.append(m_fontName);
        index = m_fonts.size() - 1;
    }
    // Resource numbers count from 1, so the first font in the list is /F1. Appending new fonts at
    // the end keeps the earlier numbers valid.
    return int(index) + 1;
}

void PDFPrinter::PDFTextOut(const QString &str_Text, double x, double y, int pAllign, float pWidth)
{
    writeText(str_Text, x, y, pAllign, pWidth, m_wordSpacing);
}

void PDFPrinter::writeText(const QString &text, double x, double y, int align, double width, double wordSpacing)
{
    if (m_fontName.isEmpty())
        m_fontName = QStringLiteral("Times-Roman");
    const QByteArray bytes = PdfFormat::toWinAnsi(text);
    // Zero means the current position, not the page edge. A caller that really wants 0 has to pass
    // a tiny value instead, as appendCellLine does.
    if (x == 0)
        x = m_x;
    if (y == 0)
        y = m_y;
    // Widths are in points; coordinates in the unit in force.
    double tw = m_metrics.textWidth(m_fontFolder, m_fontName, bytes, m_fontSize);
    // Code 1 aligns right, 2 centres, and other codes leave x as it is. With width 100, tw 60 and
    // m_k 2 the text is 30 units wide, so x moves by 70 or by 35.
    if (align == 1)
        x = x + width - tw / m_k;
    else if (align == 2)
        x = x + width / 2 - tw / m_k / 2;
    const int resource = fontResource();
    // The replacement size is stored in the member, so it also holds for later text.
    if (m_fontSize == 0)
        m_fontSize = 10;
    const double H = pageHeight();

    PdfContentStream &c = m_content;
    // The q here and the Q at the end confine the text colour to this block, so shapes drawn
    // afterwards keep theirs.
    c.add("q ").add(m_textColor).add(' ').endLine();
    c.line("%DEBUT_TEXT/%");
    c.line("BT");
    if (m_rotation != 0) {
        // The angle is in degrees and turned into radians for the rotation matrix.
        const double a = m_rotation * 3.1416 / 180;
        c.num(std::cos(a), 5).add(' ').num(std::sin(a), 5).add(' ').num(-std::sin(a), 5).add(' ').num(std::cos(a), 5);
        c.add(' ').num(x * m_k).add(' ').num(H - y * m_k).add(" Tm").endLine();
        // A rotation serves one text only and must be set again for the next.
        m_rotation = 0;
    } else {
        // The left margin is added here, in the unrotated case only, so callers with a finished
        // position must subtract it first.
        c.num((x + m_leftMargin) * m_k).add(' ').num(H - y * m_k).add(" Td").endLine();
    }
    c.add("/F").integer(resource).add(' ').num(m_fontSize).add(" Tf").endLine();
    c.add('(');
    // Parentheses and backslashes have a meaning of their own inside a PDF string, so the bytes
    // cannot be added as they are.
    PdfFormat::appendEscaped(c.bytes(), bytes);
    c.add(") Tj").endLine();
    c.line("ET");
    // Measured again because the size may just have changed from 0 to 10; the underline and the
    // new position depend on it.
    tw = m_metrics.textWidth(m_fontFolder, m_fontName, bytes, m_fontSize);
    if (m_underline) {
        const int blanks = int(bytes.count(' '));
        const double sw = m_metrics.textWidth(m_fontFolder, m_fontName, " ", m_fontSize);
        double W = tw + blanks * sw + wordSpacing * blanks;
        if (wordSpacing != 0)
            W -= (blanks + 1) * m_cellMargin;
        const double u = std::nearbyint(m_metrics.textWidth(m_fontFolder, m_fontName, "up", m_fontSize));
        const double X = std::nearbyint(x * m_k + m_leftMargin * m_k);
        const double Y = H - (y * m_k - u / 1000 * m_fontSize) - 2;
        // The underline is a filled rectangle, still inside q and Q, so it takes the text colour.
        // Its thickness grows with its length: 500 wide gives 0.002 * 500 = 1.
        c.num(X).add(' ').num(Y).add(' ').num(W).add(' ').num(-0.002 * W).add(" re f").endLine();
    }
    c.line("Q");
    c.line("%FIN_TEXT/%");
    // Underlining lasts for one text. The position then moves behind the text and one font size
    // down.
    m_underline = false;
    m_x = x + tw / m_k;
    m_y = y + m_fontSize / m_k;
}

void PDFPrinter::drawWatermark()
{
    if (!m_watermarkOn || m_watermark.isEmpty())
        return;
    // The watermark leaves the caller's font and colour as they were.
    const QString fontName = m_fontName;
    const int fontSize = m_fontSize;
    const bool italic = m_italic, bold = m_bold, underline = m_underline;
    const QByteArray textColor = m_textColor;
    // writeText moves the position, so it has to be saved along with the font.
    const double cx = m_x, cy = m_y;

    // Family 0 with style 2 is Helvetica-Bold, at size 50.
    PDFSetFont(0, 50, 2);
    m_textColor = colorComponents(255, 192, 203) + " rg";
    const double tw = PDFGetStringWidth(m_watermark, QString(), m_fontSize);
    const Format f = slot(m_slot);
    // The angle is taken as 45 radians, as the watermark has always been placed.
    const double y = (f.height + tw * std::sin(45.0)) / 2.15;
    // In radians the sine of 45 is about 0.851 and the cosine about 0.525. Using degrees here
    // would shift the watermark.
    const double x = (f.width - tw * std::cos(45.0)) / 2.75;
    m_rotation = 45;
    // An underline the caller has pending must not fall on the watermark; it is put back below for
    // the caller's own text.
    m_underline = false;
    writeText(m_watermark, x, y, 0, 0, 0);

    m_fontName = fontName;
    m_fontSize = fontSize;
    m_italic = italic;
    m_bold = bold;
    m_underline = underline;
    m_textColor = textColor;
    m_x = cx;
    m_y = cy;
}

void PDFPrinter::PDFSetAlignement(int gAlignement)
{
    switch (gAlignement) {
    case 0: m_alignment = QStringLiteral("C"); break;
    case 1: m_alignment = QStringLiteral("L"); break;
    case 2: m_alignment = QStringLiteral("R"); break;
    case 3: m_alignment = QStringLiteral("FJ"); break;
    default:
        message(QStringLiteral("Code alignement incorrect : %1.\r\nL'alignement utilisé sera l'alignement à gauche.")
                    .arg(gAlignement),
                QStringLiteral("Code Alignement de Cellule - "));
        m_alignment = QStringLiteral("L");
        break;
    }
}

QString PDFPrinter::PDFGetAlignement() const
{
    if (m_alignment == QLatin1String("C"))
        return QStringLiteral("Center");
    if (m_alignment == QLatin1String("R"))
        return QStringLiteral("Right");
    // Justified text ("FJ") is reported as Left too, as is an alignment not yet set.
    return QStringLiteral("Left");
}

void PDFPrinter::PDFSetBorder(int gBorder)
{
    switch (gBorder) {
    // "0" names no side, so appendCellLine draws nothing for it.
    case 0: m_border = QStringLiteral("0"); return;
    case 1: m_border = QStringLiteral("1"); return;
    case 2: m_border = QStringLiteral("T"); return;
    case 3: m_border = QStringLiteral("B"); return;
    case 4: m_border = QStringLiteral("L"); return;
    case 5: m_border = QStringLiteral("R"); return;
    default: break;
    }
    // Other codes are read digit by digit in any order: 45 gives left and right, 2345 all four
    // sides. The digit 1 counts only alone, so 12 gives just the top, and a code without digits 2
    // to 5 gives no border.
    const QString digits = QString::number(gBorder);
    QString letters;
    if (digits.contains(QLatin1Char('4'))) letters += QLatin1Char('L');
    if (digits.contains(QLatin1Char('5'))) letters += QLatin1Char('R');
    if (digits.contains(QLatin1Char('2'))) letters += QLatin1Char('T');
    if (digits.contains(QLatin1Char('3'))) letters += QLatin1Char('B');
    m_border = letters;
}

void PDFPrinter::PDFCell(const QString &str_Text, double x, double y, double w, double h, const QString &URLLink)
{
    if (m_fontName.isEmpty())
        m_fontName = QStringLiteral("Times-Roman");
    const double size = m_fontSize == 0 ? 10 : m_fontSize;
    // Lines: at CR LF pairs, then wherever the text no longer fits the width
    // inside the cell margins, after the last blank when there is one.
    const double room = w * m_k - 2 * m_cellMargin;
    QStringList lines;
    // Empty text still yields one empty paragraph, so the cell is drawn all the same.
    const QStringList paragraphs = str_Text.split(QStringLiteral("\r\n"));
    for (const QString &para : paragraphs) {
        QString current;
        double running = 0;
        for (QChar ch : para) {
            const double cw = PDFGetStringWidth(QString(ch), QString(), int(size));
            // Without the test for an empty line, a character wider than the room would first push
            // out an empty line.
            if (!current.isEmpty() && running + cw > room) {
                const qsizetype blank = current.lastIndexOf(QLatin1Char(' '));
                // The blank stays at the end of the upper line. If the last "o" of "one two" does
                // not fit, "one " is finished and "tw" is carried over before the "o" is added.
                if (blank > 0) {
                    lines << current.left(blank + 1);
                    current = current.mid(blank + 1);
                } else {
                    lines << current;
                    current.clear();
                }
                // The carried part already takes up room on the new line, so counting restarts
                // from its width and not from 0.
                running = PDFGetStringWidth(current, QString(), int(size));
            }
            current += ch;
            running += cw;
        }
        lines << current;
    }
    const bool full = m_border == QLatin1String("1");
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString border;
        if (lines.size() == 1) {
            border = m_border;
        } else {
            // Several lines must look like one box: a full border over three lines becomes LRT, LR
            // and LRB. A single line keeps "1" and gets a whole rectangle.
            const bool first = i == 0, last = i == lines.size() - 1;
            if (full || m_border.contains(QLatin1Char('L'))) border += QLatin1Char('L');
            if (full || m_border.contains(QLatin1Char('R'))) border += QLatin1Char('R');
            if (first && (full || m_border.contains(QLatin1Char('T')))) border += QLatin1Char('T');
            if (last && (full || m_border.contains(QLatin1Char('B')))) border += QLatin1Char('B');
        }
        // h is the height of one line, so three lines of 5 make a cell 15 high. Each further line
        // starts at the m_y that the previous appendCellLine call left behind.
        appendCellLine(lines[i], x, i == 0 ? y : m_y, w, h, border, URLLink);
    }
}

void PDFPrinter::appendCellLine(const QString &text, double x, double y, double w, double h, const QString &border,
                                const QString &URLLink)
{
    PdfContentStream &c = m_content;
    const double H = pageHeight();
    const double size = m_fontSize == 0 ? 10 : m_fontSize;
    c.line("%DEBUT_CELL/%");
    c.line(m_lineColor);
    c.line(m_fillColor);
    const bool frame = border == QLatin1String("1");
    if (m_cellFill || frame) {
        c.num(x * m_k).add(' ').num(H - y * m_k).add(' ').num(w * m_k).add(' ').num(-h * m_k).add(" re ");
        c.add(m_cellFill && frame ? "B" : m_cellFill ? "f" : "S").endLine();
    }
    c.num(m_lineWidth * m_k).add(" w").endLine();
    // y1 is the upper edge and y2 the lower one, with the smaller value because PDF counts
    // upwards.
    const double x1 = x * m_k, x2 = (x + w) * m_k, y1 = H - y * m_k, y2 = H - (y + h) * m_k;
    if (!frame) {
        for (QChar letter : border) {
            switch (letter.unicode()) {
            case 'L': c.moveTo(x1, y1); c.lineTo(x1, y2); c.line("S"); break;
            case 'T': c.moveTo(x1, y1); c.lineTo(x2, y1); c.line("S"); break;
            case 'R': c.moveTo(x2, y1); c.lineTo(x2, y2); c.line("S"); break;
            case 'B': c.moveTo(x1, y2); c.lineTo(x2, y2); c.line("S"); break;
            default: break;
            }
        }
    }
    const double tw = PDFGetStringWidth(text, QString(), int(size));
    const int blanks = int(text.count(QLatin1Char(' ')));
    double ws = 0;
    if (m_alignment == QLatin1String("FJ")) {
        // The free space is shared among the blanks: a cell of 200 with 3 blanks, margin 2 and
        // text width 132 gives (200 - 8 - 132) / 3 = 20. Text without blanks divides by 1 instead
        // of 0.
        ws = (w * m_k - (blanks + 1) * m_cellMargin - tw) / (blanks == 0 ? 1 : blanks);
        c.num(ws * m_k, 3).add(" Tw").endLine();
    }
    // Offsets use the same scale as tw. In a cell of 200 with margin 2 and text of 60, left gives
    // 4, centre 70 and right 138.
    double offset = 2 * m_cellMargin;
    if (m_alignment == QLatin1String("C"))
        offset = std::nearbyint((w * m_k - tw) / 2);
    else if (m_alignment == QLatin1String("R"))
        offset = w * m_k - m_cellMargin - tw;
    // The text position inside the cell, given back in the unit in force
    // (the left margin is added by the text writer).
    const double tx = x + offset / m_k - m_leftMargin;
    // The baseline lies below the middle by 0.3 of the font size, which centres the letters by
    // eye: y 100, h 10, size 10 and m_k 2 give 106.5.
    const double ty = y + 0.5 * h + 0.3 * size / m_k;
    // An exact 0 would make writeText use the current position, so a negligible value takes its
    // place.
    writeText(text, tx == 0 ? 1e-9 : tx, ty, 0, 0, ws);
    if (!URLLink.isEmpty()) {
        if (size_t(m_pageNumber) >= m_pages.size())
            m_pages.resize(size_t(m_pageNumber) + 1);
        m_pages[size_t(m_pageNumber)].links.push_back(
            {(tx + m_leftMargin) * m_k, H - ty * m_k, std::trunc(tw), size, URLLink});
        makeLink(LinkKind::Cell, tx, ty, URLLink, QString(), std::trunc(tw));
    }
    if (ws != 0) {
        // Tw was set outside the q and Q of writeText, so it would go on spreading the blanks of
        // later text.
        c.line("0 Tw");
        m_wordSpacing = 0;
    }
    c.line("%FIN_CELL/%");
    // Set last, because writeText and makeLink have moved the position. It ends at the cell's
    // lower right corner, and PDFCell takes the next line's y from it.
    m_x = x + w;
    m_y = y + h;
}
