/*
 * Splits a print layout text into element lines sorted by band and the sizes given in its "main"
 * lines. The constructor does all the reading, after which bands and sizes are only looked up.
 * Lines whose first field is neither "main" nor a band name are dropped.
 */
#include "rendering/LayoutLines.h"

#include "templates/layout/LayoutText.h"

namespace Rendering {

ElementLine::ElementLine(QStringList f) : fields(std::move(f))
{
    kind = fields.size() > 1 ? fields[1] : QString();
    m_numbers.reserve(fields.size());
    // Text fields go through the conversion too, so one out of range is only noted here; number
    // throws if that field is asked for.
    for (const QString &field : fields)
        m_numbers.append(Layout::toLongOrZero(field));
}

qint32 ElementLine::number(int i) const
{
    if (i >= m_numbers.size())
        return 0;
    if (!m_numbers[i])
        throw RenderError(QStringLiteral("Overflow"));
    return *m_numbers[i];
}

LayoutLines::LayoutLines(const QString &text)
{
    static const QString bandNames[4] = {QStringLiteral("picHead"), QStringLiteral("picItemHead"),
                                         QStringLiteral("picItem"), QStringLiteral("picFooter")};
    static const QString bandWords[4] = {QStringLiteral("head"), QStringLiteral("itemhead"),
                                         QStringLiteral("item"), QStringLiteral("footer")};
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        qsizetype end = text.indexOf(QLatin1String("\r\n"), pos);
        if (end < 0)
            end = n;
        const QStringView piece = QStringView(text).sliced(pos, end - pos);
        pos = end + 2;
        if (piece.size() <= 3)
            continue;
        QStringList fields;
        for (QStringView f : piece.split(QLatin1Char(','))) {
            // "ab" in quotes becomes ab; a lone quote becomes empty, as there is no last character
            // to cut.
            if (!f.isEmpty() && f.front() == QLatin1Char('"'))
                f = f.size() < 2 ? QStringView() : f.sliced(1, f.size() - 2);
            fields.append(f.toString());
        }
        const QString &first = fields[0];
        if (first == QLatin1String("main")) {
            for (int b = 0; b < 4; ++b) {
                if (fields.size() > 1 && fields[1] == bandWords[b]) {
                    const ElementLine line(fields);
                    m_sizes[size_t(b)].present = true;
                    // Sizes are read at once, so one out of range throws from the constructor.
                    m_sizes[size_t(b)].height = line.number(2);
                    if (b == Head)
                        m_sizes[size_t(b)].width = line.number(3);
                }
            }
            continue;
        }
        for (int b = 0; b < 4; ++b) {
            if (first == bandNames[b]) {
                // The name compared above lies inside fields, which this move takes away, so the
                // loop must stop here.
                m_bands[size_t(b)].append(ElementLine(std::move(fields)));
                break;
            }
        }
    }
}

}
