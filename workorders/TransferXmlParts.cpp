/*
 * Turns a parsed exchange file into what a transfer load needs before it looks up any item.
 * transferFileParts accepts or refuses the document, then hands over its header and line rowsets.
 * lineItemNames walks the lines once and gathers their distinct product codes into one JSON array,
 * with an index from each line back to its name.
 */
#include "workorders/TransferXmlParts.h"

#include "rendering/ExchangeFile.h"

#include <QHash>
#include <QStringView>

namespace WorkOrders {

namespace {

QString partText(const QVariant &v)
{
    return !v.isValid() || v.isNull() ? QString() : v.toString();
}

}

TransferFileParts transferFileParts(const Exchange::DocumentFile &file)
{
    TransferFileParts p;
    p.accepted = file.hasTime && file.document == QLatin1String("Transfer");
    if (!p.accepted)
        return p;
    p.header = file.rowset(QStringLiteral("Transfer"));
    p.lines = file.rowset(QStringLiteral("InvoiceDetail"));
    // An accepted file may still come back with a null or empty header, and fileNumber then stays
    // empty. Callers have to test the header apart from accepted.
    if (!p.header || p.header->RecordCount() <= 0)
        return p;
    p.header->MoveFirst();
    if (p.header->fieldIndex(u"InvNomer") >= 0)
        p.fileNumber = partText(p.header->value(u"InvNomer"));
    return p;
}

LineItemNames lineItemNames(const ado::RecordsetPtr &lines)
{
    LineItemNames out;
    const int code = lines->fieldIndex(u"ProductCode");
    out.nameOfLine.reserve(size_t(qMax<qsizetype>(lines->RecordCount(), 0)));
    QString &names = out.json;
    names = QStringLiteral("[");
    QHash<QString, int> position; // a name's position in the array, plus one
    position.reserve(lines->RecordCount());
    int &count = out.count;
    for (lines->MoveFirst(); !lines->EOF_(); lines->MoveNext()) {
        const QString name = code < 0 ? QString() : partText(lines->value(code));
        if (name.trimmed().isEmpty()) {
            out.nameOfLine.push_back(-1);
            continue;
        }
        // The hash hands back 0 for a name not met before, which is why positions are stored plus
        // one. Lines A, B, A give nameOfLine 0, 1, 0 and count 2.
        int &slot = position[name];
        if (slot > 0) {
            out.nameOfLine.push_back(slot - 1);
            continue;
        }
        slot = ++count;
        out.nameOfLine.push_back(count - 1);
        // The JSON text of the name: quotes, backslashes and control
        // characters escaped, the runs between them copied whole.
        if (count > 1)
            names += QLatin1Char(',');
        names += QLatin1Char('"');
        qsizetype from = 0;
        for (qsizetype i = 0; i < name.size(); ++i) {
            const QChar ch = name.at(i);
            if (ch != u'"' && ch != u'\\' && ch.unicode() >= 0x20)
                continue;
            // Copies the plain run before the character to escape; from then moves past it, so the
            // tail after the loop is not copied twice.
            names += QStringView(name).sliced(from, i - from);
            if (ch == u'"' || ch == u'\\')
                names += QLatin1Char('\\') + ch;
            else
                names += QStringLiteral("\\u%1").arg(ch.unicode(), 4, 16, QLatin1Char('0'));
            from = i + 1;
        }
        names += QStringView(name).sliced(from);
        names += QLatin1Char('"');
    }
    names += QLatin1Char(']');
    return out;
}

}
