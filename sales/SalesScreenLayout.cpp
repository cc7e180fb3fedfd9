/*
 * Turns a template's screen text into rows and settles how a tax switch appears for a row's state.
 * The functions share nothing, so the caller passes the text and the row's flag from one to the
 * next.
 */
#include "sales/SalesScreenLayout.h"

#include "core/Module1.h"
#include "platform/ado/Connection.h"

#include <QRegularExpression>

namespace Sales {

QList<ScreenRow> ReadScreenRows(const QString &text)
{
    QList<ScreenRow> rows;
    ScreenRow current;
    for (const QString &line : text.split(QStringLiteral("\r\n"))) {
        if (line.size() <= 10)
            continue;
        const QStringList f = line.split(QLatin1Char(','));
        if (f.size() < 2 || f.at(0) != QLatin1String("scrHead") || f.at(1) != QLatin1String("check"))
            continue;
        if (f.size() >= 4) {
            // A row field such as "x" fails the conversion and gives 0, yet the line is still
            // added.
            bool ok = false;
            const int row = f.at(2).trimmed().toInt(&ok);
            current.row = ok ? row : 0;
            current.on = f.at(3) == QLatin1String("1");
        }
        if (f.size() >= 5)
            current.caption = f.at(4);
        rows << current;
    }
    return rows;
}

std::optional<QString> TemplateScreenText(int templateKey)
{
    if (templateKey <= 0)
        return std::nullopt;
    const ado::QueryResult r = Module1::RequireConnection()->query(
        QStringLiteral("Select TemplateScreen from Template Where PKey=?"), {templateKey});
    if (r.rows == 0)
        return std::nullopt;
    return Module1::NzText(r.value(0, 0)).toString();
}

SwitchState TaxSwitchState(bool rowOn, bool isNewDocument, bool documentValue)
{
    SwitchState s;
    bool value = documentValue;
    if (isNewDocument) {
        s.newValue = rowOn;
        value = rowOn;
    }
    // With the row off and the document's switch on, the box is shown but locked; with both off it
    // is hidden.
    s.shown = rowOn || value;
    s.enabled = rowOn || !value;
    return s;
}

}
