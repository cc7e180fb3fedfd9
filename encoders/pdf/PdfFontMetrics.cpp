/*
 * Supplies glyph widths per character code and adds them up into text widths. textWidth asks
 * widths for a table, which comes from the last one used, then the cache, and only then from
 * parseAfm or the compiled-in tables. Every path through widths leaves m_last pointing at the
 * table it returns, inside m_cache.
 */
#include "encoders/pdf/PdfFontMetrics.h"

#include "encoders/pdf/StandardFontWidths.h"

#include <QDir>
#include <QFile>

#include <cmath>

QStringList PdfFontMetrics::listFolder(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    QDir dir(folder);
    if (!dir.exists())
        return {};
    QStringList names;
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &file : files)
        if (file.endsWith(QLatin1String("afm")) && file.size() > 4)
            names.append(file.left(file.size() - 4));
    return names;
}

PdfFontMetrics::Widths PdfFontMetrics::parseAfm(const QByteArray &afmText)
{
    Widths table{};
    bool started = false;
    bool ended = false;
    int firstCode = -1;
    int lastCode = -1;
    qsizetype pos = 0;
    while (pos < afmText.size()) {
        qsizetype eol = afmText.indexOf('\n', pos);
        if (eol < 0)
            eol = afmText.size();
        QByteArrayView line(afmText.constData() + pos, eol - pos);
        pos = eol + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        // Tested before the started check, so such a line ends the reading even ahead of the
        // metrics section. In AFM files code -1 marks glyphs without an encoding, which have no
        // place in a table indexed by code.
        if (line.contains("-1 ;") || line.contains("EndCharMetrics")) {
            ended = true;
            break;
        }
        if (!started) {
            if (line.contains("StartCharMetrics"))
                started = true;
            continue;
        }
        // "C 32 ; WX 278 ; N space ;": the code is the second word of the first
        // field, the width the second word of the second field.
        const QList<QByteArray> parts = line.toByteArray().split(';');
        if (parts.size() < 2)
            continue;
        const QList<QByteArray> codeWords = parts[0].simplified().split(' ');
        const QList<QByteArray> widthWords = parts[1].simplified().split(' ');
        if (codeWords.size() < 2 || widthWords.size() < 2)
            continue;
        bool okCode = false;
        bool okWidth = false;
        const int code = codeWords[1].toInt(&okCode);
        const double width = widthWords[1].toDouble(&okWidth);
        if (!okCode || !okWidth || code < 1 || code > 255)
            continue;
        // Fractions are cut, not rounded, so 277.8 is stored as 277; negative widths become 0.
        table[code] = static_cast<unsigned short>(qBound(0.0, std::trunc(width), 65535.0));
        if (firstCode < 0)
            firstCode = code;
        lastCode = code;
    }
    if (!ended)
        return Widths{};
    // The bounds are the first and last codes in reading order, not the smallest and largest:
    // codes listed as 40, 32, 90 keep 40 to 90 and clear 32.
    for (int c = 0; c < 256; ++c)
        if (firstCode < 0 || c < firstCode || c > lastCode)
            table[c] = 0;
    return table;
}

const PdfFontMetrics::Widths &PdfFontMetrics::widths(const QString &folder, const QString &fontName)
{
    if (m_last && fontName == m_lastName && folder == m_lastFolder)
        return *m_last;
    m_lastFolder = folder;
    m_lastName = fontName;
    // The zero character keeps folder and name apart, so "ab" with "c" and "a" with "bc" get
    // different keys.
    const QString key = folder + QChar(0) + fontName;
    auto it = m_cache.constFind(key);
    if (it != m_cache.constEnd()) {
        m_last = &*it;
        return *it;
    }
    Widths table{};
    QFile file(QDir(folder).filePath(fontName + QLatin1String(".afm")));
    // A file that opens is final: if parseAfm returns all zeros for it, those zeros are cached and
    // the compiled-in widths are not tried.
    if (!folder.isEmpty() && !fontName.isEmpty() && file.open(QIODevice::ReadOnly)) {
        table = parseAfm(file.readAll());
    } else {
        const unsigned short *builtIn = PdfStandardFonts::widths(fontName.toLatin1().constData());
        if (!builtIn)
            builtIn = PdfStandardFonts::widths("Times-Roman");
        std::copy(builtIn, builtIn + 256, table.begin());
    }
    // An insertion can move the hash's entries, so m_last must be set again here, and callers
    // should not hold a returned reference across a later call with another font.
    m_last = &*m_cache.insert(key, table);
    return *m_last;
}

double PdfFontMetrics::textWidth(const QString &folder, const QString &fontName, QByteArrayView bytes, double size)
{
    const Widths &table = widths(folder, fontName);
    long long sum = 0;
    for (char ch : bytes)
        sum += table[static_cast<unsigned char>(ch)];
    // Widths are in thousandths of the font size: two characters of 500 at size 12 give 1000 * 12
    // / 1000 = 12 points.
    return double(sum) * size / 1000.0;
}
