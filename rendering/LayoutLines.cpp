#include "rendering/LayoutLines.h"

#include "templates/layout/LayoutText.h"

namespace Rendering {

qint32 ElementLine::number(int i) const
{
    if (i >= fields.size())
        return 0;
    const std::optional<qint32> v = Layout::toLongOrZero(fields[i]);
    if (!v)
        throw RenderError(QStringLiteral("Overflow"));
    return *v;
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
            if (!f.isEmpty() && f.front() == QLatin1Char('"'))
                f = f.size() < 2 ? QStringView() : f.sliced(1, f.size() - 2);
            fields.append(f.toString());
        }
        const QString &first = fields[0];
        if (first == QLatin1String("main")) {
            for (int b = 0; b < 4; ++b) {
                if (fields.size() > 1 && fields[1] == bandWords[b]) {
                    ElementLine line{fields, QString()};
                    m_sizes[size_t(b)].present = true;
                    m_sizes[size_t(b)].height = line.number(2);
                    if (b == Head)
                        m_sizes[size_t(b)].width = line.number(3);
                }
            }
            continue;
        }
        for (int b = 0; b < 4; ++b) {
            if (first == bandNames[b]) {
                ElementLine line;
                line.kind = fields.size() > 1 ? fields[1] : QString();
                line.fields = std::move(fields);
                m_bands[size_t(b)].append(std::move(line));
                break;
            }
        }
    }
}

}
