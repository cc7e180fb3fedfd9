/*
 * Converts screen template text to rows and back. Both the stored text and the output of
 * screenTemplateFromDts, which turns the quoted file form into the stored form, are parsed by
 * readScreenTemplateLines, which drops unusable lines without an error. ScreenTemplate::read
 * merges the parsed lines into a map keyed by row number, and text() and dtsText() walk that map,
 * sharing lineOf so that the two forms differ only in their quotes.
 */
#include "templates/layout/ScreenTemplate.h"

#include "templates/layout/LayoutText.h"

namespace {

QString lineOf(qint32 row, const ScreenTemplate::Row &r)
{
    // A line break inside the caption would end the record early, so each CR and each LF becomes a
    // blank; a CR LF pair leaves two.
    QString caption = r.caption;
    caption.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QLatin1String("scrHead,check,") + QString::number(row) + QLatin1Char(',')
        + QString::number(r.value) + QLatin1Char(',') + caption;
}

// Splits at CR LF, CR or LF (files are read line by line).
template<typename F>
void forEachFileLine(QStringView text, F &&f)
{
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
            ++end;
        f(text.sliced(pos, end - pos));
        pos = end;
        // A CR LF pair is stepped over as one break, so it does not produce an extra empty line.
        if (pos < n)
            pos += text[pos] == QLatin1Char('\r') && pos + 1 < n && text[pos + 1] == QLatin1Char('\n') ? 2 : 1;
    }
}

}

QList<ScreenTemplateLine> readScreenTemplateLines(QStringView text)
{
    QList<ScreenTemplateLine> lines;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        qsizetype end = text.indexOf(QLatin1String("\r\n"), pos);
        if (end < 0)
            end = n;
        const QStringView line = text.sliced(pos, end - pos);
        // Skips the CR LF; after a last line without one, pos is n + 2 and the loop ends.
        pos = end + 2;
        if (line.size() <= 10)
            continue;
        // Only the first five fields count; the caption ends at the next comma.
        QStringView f[5];
        int count = 0;
        qsizetype start = 0;
        while (count < 5) {
            const qsizetype comma = line.indexOf(QLatin1Char(','), start);
            f[count++] = comma < 0 ? line.sliced(start) : line.sliced(start, comma - start);
            if (comma < 0)
                break;
            start = comma + 1;
        }
        if (count < 4 || f[0] != QLatin1String("scrHead") || f[1] != QLatin1String("check"))
            continue;
        // The row and the value must be numbers (a fraction is rounded).
        if (!Layout::toDouble(f[2]) || !Layout::toDouble(f[3]))
            continue;
        const std::optional<qint32> row = Layout::toLongOrZero(f[2]);
        const std::optional<qint32> value = Layout::toLongOrZero(f[3]);
        if (!row || !value)
            continue;
        ScreenTemplateLine l;
        l.row = *row;
        l.value = *value;
        if (count >= 5)
            l.caption = f[4].toString();
        lines.append(std::move(l));
    }
    return lines;
}

QString screenTemplateFromDts(QStringView fileText)
{
    QString text;
    text.reserve(fileText.size() + 64);
    forEachFileLine(fileText, [&](QStringView line) {
        if (line.size() <= 3)
            return;
        if (line.front() == QLatin1Char('"'))
            line = line.sliced(1, line.size() - 2);
        // The break goes first, so the text opens with an empty line, which
        // readScreenTemplateLines skips as too short.
        text.append(QLatin1String("\r\n"));
        text.append(line);
    });
    return text;
}

void ScreenTemplate::read(QStringView text, qint32 firstRow, qint32 lastRow)
{
    for (const ScreenTemplateLine &l : readScreenTemplateLines(text)) {
        if (l.row < firstRow || l.row > lastRow)
            continue;
        // Creates a missing row; when a row is named twice, the later value wins.
        Row &r = m_rows[l.row];
        r.value = l.value;
        if (l.caption)
            r.caption = *l.caption;
    }
}

bool ScreenTemplate::isShown(qint32 row) const
{
    return value(row) == 1;
}

qint32 ScreenTemplate::value(qint32 row) const
{
    const auto it = m_rows.find(row);
    return it == m_rows.end() ? 0 : it->second.value;
}

QString ScreenTemplate::caption(qint32 row, const QString &fallback) const
{
    const auto it = m_rows.find(row);
    return it == m_rows.end() ? fallback : it->second.caption;
}

void ScreenTemplate::setRow(qint32 row, qint32 value, const QString &caption)
{
    Row &r = m_rows[row];
    r.value = value;
    r.caption = caption;
}

QString ScreenTemplate::text() const
{
    QString out;
    for (const auto &[row, r] : m_rows)
        out += lineOf(row, r) + QLatin1String("\r\n");
    return out;
}

QString ScreenTemplate::dtsText() const
{
    QString out;
    // Quotes inside a caption stay single, because reading removes only the outer characters.
    for (const auto &[row, r] : m_rows)
        out += QLatin1Char('"') + lineOf(row, r) + QLatin1String("\"\r\n");
    return out;
}
