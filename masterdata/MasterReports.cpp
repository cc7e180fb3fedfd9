/*
 * Gathers the data behind the reports of the customer, vendor and item lists and turns part of it
 * into HTML. The loading functions query through the shared connection Module1::mConn, which must
 * be open before they are called; commandRows and printKeys issue no query themselves. For the
 * inventory report, inventoryReport reads the items, sums their movements in grouped queries and
 * matches the two in memory by product key, and inventoryReportHtml then formats the result. Both
 * printed reports end in reportHtml, which does the escaping, the alignment and the totals row.
 * Nothing is kept between calls.
 */
#include "masterdata/MasterReports.h"
#include "masterdata/MasterList.h"

#include "core/Lookups.h"
#include "core/Module1.h"
#include "database/views/ViewCatalogue.h"
#include "database/RecordsetModel.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>

namespace MasterData {

namespace {

// An invalid variant and a database NULL both become an empty text, so a missing value prints as a
// blank cell.
QString reportText(const QVariant &v)
{
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

// The values in params are bound to the ? marks of sql in their order, so keys and dates never
// become part of the statement text.
ado::QueryResult read(const QString &sql, const QVariantList &params = {})
{
    return Module1::mConn->query(sql, params);
}

// Both parts go into the statement as SQL text, so the callers pass fixed names there and leave
// the key to a ? mark. The limit has to follow the ORDER BY in rest: with a descending date order
// the one row kept is the first of that order.
QString topOne(const QString &select, const QString &rest)
{
    return QStringLiteral("select ") + select + QLatin1Char(' ') + rest + QStringLiteral(" LIMIT 1");
}


}

// Number 15 with 31 March 2024 gives "Number: 15    03/31/24". A null date leaves out the date and
// keeps the number with its four spaces.
QString activityEntry(const QVariant &number, const QVariant &date)
{
    const QString d = date.isNull() ? QString() : date.toDateTime().date().toString(QStringLiteral("MM/dd/yy"));
    return QStringLiteral("Number: ") + reportText(number) + QStringLiteral("    ") + d;
}

// An empty mode and a party without a balance row both return before found is set to true. In mode
// Product found is set without looking the item up, so there it does not tell that any document
// exists.
Activity loadActivity(const QString &mode, int key)
{
    Activity a;
    if (mode.isEmpty())
        return a;
    if (mode == QLatin1String("Product")) {
        a.title = QStringLiteral("Last sale and buy");
        // Finds the newest document line of the item: %1 is the table of lines, %2 the table of
        // documents and %3 the number column that joins them. The date stands only in the
        // document, hence the join for the sort. Result column 0 is the product key, so number and
        // date are read from columns 1 and 2.
        const auto last = [&](const QString &line, const QString &header, const QString &number) {
            const ado::QueryResult r = read(
                topOne(QStringLiteral("%1.ProductKey, %1.%3, %2.Date").arg(line, header, number),
                       QStringLiteral("FROM %2 RIGHT JOIN %1 ON %2.%3 = %1.%3 Where %1.ProductKey = ? ORDER BY %2.Date DESC")
                           .arg(line, header, number)),
                {key});
            return r.rows > 0 ? activityEntry(r.value(0, 1), r.value(0, 2)) : QString();
        };
        // For an item the phone field carries the last purchase order, because the item has no
        // phone of its own to show; code that displays the result must label the field by mode.
        a.phone = last(QStringLiteral("POrderDetail"), QStringLiteral("POrder"), QStringLiteral("POrdNomer"));
        a.lastDocument = last(QStringLiteral("InvoiceDetail"), QStringLiteral("Invoice"), QStringLiteral("InvNomer"));
        a.lastPayment = last(QStringLiteral("ReceiverDetail"), QStringLiteral("Receiver"), QStringLiteral("ReceiverNomer"));
        a.found = true;
        return a;
    }
    // These four modes read the vendor tables; any other mode that is not empty and not Product is
    // treated as a customer list. A new vendor mode must be added here, or its key would be looked
    // up among the customers.
    const bool vendor = mode == QLatin1String("POrderList") || mode == QLatin1String("Vendor") || mode == QLatin1String("ReceiverList")
        || mode == QLatin1String("PaymentVen");
    const ado::QueryResult party = read(QStringLiteral("select * from %1 where CustomerKey=?")
                                            .arg(vendor ? QStringLiteral("VendorBalance") : QStringLiteral("CustomerBalance")),
                                        {key});
    // Set before the row check, so a vendor without a balance row still comes back with vendor
    // captions.
    if (vendor) {
        a.title = QStringLiteral("Vendor Balance");
        a.numberLabel = QStringLiteral("Vendor Number");
    }
    if (party.rows == 0)
        return a;
    // The balance views are read with select *, so columns are found by name and not by position.
    // The comparison ignores case because PostgreSQL folds unquoted names to lower case. A name
    // that is not found gives an invalid variant, which reportText turns into an empty text.
    const auto field = [&](const char *name) {
        for (int i = 0; i < int(party.columns.size()); ++i)
            if (party.columns.at(std::size_t(i)).name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return party.value(0, i);
        return QVariant();
    };
    a.found = true;
    a.name = reportText(field("CompanyName"));
    a.number = reportText(field("FullName"));
    // The balance is what was billed less what was paid, as text with two decimals: 120.5 and 20
    // give "100.50".
    a.balance = QString::number(Module1::NzDouble(field("Sum_Total")) - Module1::NzDouble(field("Sum_PaidAmount")), 'f', 2);
    a.phone = reportText(field("Phone1"));
    // Each branch puts the document number first and the date second, whatever the number column
    // is called in its table, because the row is read by position below. Each statement also has
    // exactly one ? mark, for the party's key.
    QString document;
    if (mode == QLatin1String("SOrderList")) {
        a.documentLabel = QStringLiteral("Last Sale Order");
        document = topOne(QStringLiteral("InvNomer,Date"), QStringLiteral("from SOrder where Customer=? Order by Date Desc"));
    } else if (mode == QLatin1String("POrderList")) {
        a.documentLabel = QStringLiteral("Last Purchase Order");
        document = topOne(QStringLiteral("POrdNomer as InvNomer,Date"), QStringLiteral("from POrder where Vendor=? Order by Date Desc"));
    } else if (vendor) {
        a.documentLabel = QStringLiteral("Last Receiving List");
        document = topOne(QStringLiteral("ReceiverNomer as InvNomer,Date"), QStringLiteral("from Receiver where Vendor=? Order by Date Desc"));
    } else {
        document = topOne(QStringLiteral("InvNomer,Date"), QStringLiteral("from Invoice where Customer=? Order by Date Desc"));
    }
    const ado::QueryResult doc = read(document, {key});
    if (doc.rows > 0)
        a.lastDocument = activityEntry(doc.value(0, 0), doc.value(0, 1));
    const ado::QueryResult pay = read(topOne(QStringLiteral("PaymentNomer,Date"),
                                             QStringLiteral("from %1 where Customer=? Order by Date Desc")
                                                 .arg(vendor ? QStringLiteral("PaymentVen") : QStringLiteral("Payment"))),
                                      {key});
    if (pay.rows > 0)
        a.lastPayment = activityEntry(pay.value(0, 0), pay.value(0, 1));
    return a;
}

// Receipts come first and count as positive, sales and work order use follow as negative, so the
// total is the net movement: 10 received, 3 sold and 2 used give 5.
Movements itemTransactions(int productKey)
{
    Movements m;
    const ado::QueryResult received = read(QStringLiteral("Select ReceiverNomer,DateReceived,VendorNomer,ToDayReceiv,ReceivPrice "
                                                          "From ReceivReport Where ProductKey=? Order by DateReceived"),
                                           {productKey});
    for (qsizetype r = 0; r < received.rows; ++r)
        m.rows << Movement{reportText(received.value(r, 0)), received.value(r, 1), reportText(received.value(r, 2)),
                           Module1::NzDouble(received.value(r, 3)), received.value(r, 4)};
    // Adds one group of outgoing rows under a heading row; a group without rows gets no heading.
    // Both queries must keep the column order number, date, quantity, price, party. Heading rows
    // sit in the same list as the movements, so a reader of m.rows has to check the heading flag.
    const auto append = [&](const QString &sql, const QString &heading) {
        const ado::QueryResult q = read(sql, {productKey});
        if (q.rows == 0)
            return;
        Movement head;
        head.party = heading;
        head.heading = true;
        m.rows << head;
        for (qsizetype r = 0; r < q.rows; ++r)
            m.rows << Movement{reportText(q.value(r, 0)), q.value(r, 1), reportText(q.value(r, 4)),
                               -Module1::NzDouble(q.value(r, 2)), q.value(r, 3)};
    };
    append(QStringLiteral("Select InvNomer,Date,Quantity,UnitPrice,CustomerName From SalesReport Where ProductKey=? Order By Date"),
           QStringLiteral("Sold:"));
    append(QStringLiteral("Select InvNomer,Date,Quantity,UnitPrice,Notes From WorkOrderItems Where ProductKey=? Order By Date"),
           QStringLiteral("Used in work orders:"));
    // Runs after both groups are appended, since it adds up the signed quantities of the finished
    // list.
    for (const Movement &row : m.rows)
        m.total += row.quantity;
    return m;
}

// ---- inventory report ------------------------------------------------------------------

qsizetype inventoryCount(const QString &condition, const QVariantList &params)
{
    // Every item is one row of the report: without a condition the items
    // are counted, which spares totalling the stock of each.
    QString sql = QStringLiteral("select Count(*) As RecCount from Product");
    // The condition names columns of Stock, so a filtered count has to read that view and not
    // Product.
    if (!condition.trimmed().isEmpty())
        sql = QStringLiteral("select Count(*) As RecCount from Stock Where ") + condition;
    // Without a condition the statement has no ? marks, so the params are dropped even when the
    // caller passed some.
    const ado::QueryResult r = read(sql, condition.trimmed().isEmpty() ? QVariantList{} : params);
    return r.rows > 0 ? qsizetype(r.value(0, 0).toLongLong()) : 0;
}

QString inventoryQuestion(qsizetype count)
{
    return QStringLiteral("Do you really want to see %1 items in this list? Try to use another filter.").arg(count);
}

namespace {

// Sums per item of one movement over the period [from, to] (either may be invalid).
QHash<int, double> sums(const QString &select, const QString &where, const QString &dateColumn, const QDate &from, const QDate &to)
{
    // The where text must not be empty, because the date limits are added to it with AND.
    QString sql = select + QStringLiteral(" Where ") + where;
    QVariantList params;
    if (from.isValid()) {
        sql += QStringLiteral(" AND ") + dateColumn + QStringLiteral(" >= ?");
        params << QDateTime(from, QTime(0, 0));
    }
    // For an end day of 31 March the limit is before 1 April 00:00, so a movement at 17:30 on the
    // 31st is still included, which a comparison with 31 March 00:00 would lose.
    if (to.isValid()) {
        // The whole end day counts.
        sql += QStringLiteral(" AND ") + dateColumn + QStringLiteral(" < ?");
        params << QDateTime(to.addDays(1), QTime(0, 0));
    }
    sql += QStringLiteral(" Group by ProductKey");
    // The grouping yields one row per product key, so no insert overwrites another. Items without
    // movement have no entry, and the lookup with value() then gives 0.
    QHash<int, double> out;
    const ado::QueryResult r = read(sql, params);
    for (qsizetype row = 0; row < r.rows; ++row)
        out.insert(int(r.value(row, 0).toLongLong()), Module1::NzDouble(r.value(row, 1)));
    return out;
}

// Quantities by product key, one table per kind of movement.
struct Four
{
    QHash<int, double> sold, used, received, made;
};

// Runs one grouped query per kind of movement for all items together, so the number of queries
// does not grow with the length of the list. TxnType below 2 counts as sold and TxnType 2 as used;
// the two conditions must stay disjoint, or a line would be taken off the stock twice.
Four fourSums(const QDate &from, const QDate &to)
{
    Four f;
    f.sold = sums(QStringLiteral("select ProductKey,Sum(Quantity) As SumQuantity from SalesReport"),
                  QStringLiteral("Status=0 AND TxnType < 2"), QStringLiteral("Date"), from, to);
    f.used = sums(QStringLiteral("select ProductKey,Sum(Quantity) As SumQuantity from InvoiceDetail LEFT JOIN Invoice ON "
                                 "InvoiceDetail.InvNomer = Invoice.InvNomer"),
                  QStringLiteral("InvoiceDetail.Status=0 AND TxnType = 2"), QStringLiteral("Invoice.Date"), from, to);
    f.received = sums(QStringLiteral("select ProductKey,Sum(ToDayReceiv) As SumQuantity from ReceivReport"),
                      QStringLiteral("Status=0 AND ReceiverNomer<>'m' AND ReceiverNomer<>'t'"), QStringLiteral("DateReceived"), from, to);
    f.made = sums(QStringLiteral("select ProductKey,Sum(ToDayReceiv) As SumQuantity from WorkOrderReport"), QStringLiteral("Status=0"),
                  QStringLiteral("Date"), from, to);
    return f;
}

}

// The condition is inserted as SQL, with its values in params in the order of its ? marks. The
// period limits the four movement columns only; which items appear depends on the condition alone,
// so items without movement are listed too.
InventoryReport inventoryReport(const QString &condition, const QVariantList &params, const QDate &from, const QDate &to)
{
    InventoryReport report;
    const QString dateText = QStringLiteral("MM/dd/yy");
    report.fromCaption = QStringLiteral("from: ") + (from.isValid() ? from.toString(dateText) : QString());
    report.toCaption = QStringLiteral(" to: ") + (to.isValid() ? to.toString(dateText) : QString());
    if (to.isValid())
        report.filterCaption = QStringLiteral("On hand is calculated on ") + to.toString(dateText);
    const bool filtered = !condition.trimmed().isEmpty();
    const bool server = Module1::mConn && Module1::mConn->engine() == ado::Engine::PostgreSQL;
    // A filtered report reads Stock, an unfiltered one the whole-list source for the engine in
    // use. Both must offer the same five columns, since the rows are read by position.
    QString sql = QStringLiteral("select CustomerKey, FullName, CompanyName, On_Hand, YourCost from ")
        + (filtered ? QStringLiteral("Stock") : ModuleSQL::wholeStockSource(server));
    if (filtered)
        sql += QStringLiteral(" Where ") + condition;
    sql += QStringLiteral(" Order by FullName");
    const ado::QueryResult items = read(sql, filtered ? params : QVariantList{});
    const Four period = fourSums(from, to);
    Four upToEnd;
    // On hand at the end day needs every movement up to that day, not just those since the start
    // day, so the sums are taken again with an open start.
    if (to.isValid())
        upToEnd = fourSums(QDate(), to);
    for (qsizetype r = 0; r < items.rows; ++r) {
        InventoryRow row;
        row.key = int(items.value(r, 0).toLongLong());
        row.item = reportText(items.value(r, 1));
        row.description = reportText(items.value(r, 2));
        row.cost = Module1::NzDouble(items.value(r, 4));
        row.sold = period.sold.value(row.key);
        row.used = period.used.value(row.key);
        row.received = period.received.value(row.key);
        row.made = period.made.value(row.key);
        // With an end day the stock is worked out from the movements: 50 received, 30 sold, 5 used
        // and 10 made give 50 - 30 - 5 + 10 = 25. Without one the On_Hand figure of the query is
        // taken as it is.
        row.onHand = to.isValid() ? upToEnd.received.value(row.key) - upToEnd.sold.value(row.key) - upToEnd.used.value(row.key)
                + upToEnd.made.value(row.key)
                                  : Module1::NzDouble(items.value(r, 3));
        // Uses the item's one YourCost figure, also when the stock is worked out for an earlier
        // day.
        row.costValue = row.onHand * row.cost;
        report.rows << row;
    }
    return report;
}

// ---- new purchase order ------------------------------------------------------------------

NewOrder newPurchaseOrder(const QList<int> &productKeys)
{
    NewOrder order;
    for (int key : productKeys) {
        const ado::QueryResult r =
            read(QStringLiteral("select FullName, On_Hand, TargetQuantity, Vendor_Name from Stock where CustomerKey=?"), {key});
        if (r.rows == 0)
            continue;
        // The order has one vendor: the first that can be found from the items' vendor names.
        // std::max turns a negative search result into 0, which still counts as no vendor, so the
        // next item gets its turn.
        if (order.vendor == 0) {
            const QString vendor = reportText(r.value(0, 3)).trimmed();
            if (!vendor.isEmpty())
                order.vendor = std::max(0, Module1::FindVendorKeyByNameOrEmail(vendor, QString(), false));
        }
        // Orders what is missing to reach the target: target 10 with 4 on hand gives 6. With 12 on
        // hand the difference is -2, and the line gets 1, so no line has a zero or negative
        // quantity.
        const double wanted = Module1::NzDouble(r.value(0, 2)) - Module1::NzDouble(r.value(0, 1));
        order.lines << OrderLine{key, reportText(r.value(0, 0)), wanted > 0 ? wanted : 1};
    }
    return order;
}

// ---- command rows and print keys -----------------------------------------------------------

QList<int> commandRows(const QList<int> &chosen, int currentRow, int rowCount)
{
    // The current row stands in only when nothing is chosen and it lies within the list; otherwise
    // the result is empty.
    QList<int> rows = chosen;
    if (rows.isEmpty() && currentRow >= 0 && currentRow < rowCount)
        rows << currentRow;
    // A row outside the list is marked -1 and not removed, which keeps the number and order of the
    // chosen rows: rows 2 and 9 of a 5-row list become 2 and -1. printKeys expects this mark.
    for (int &r : rows)
        if (r < 0 || r >= rowCount)
            r = -1;
    return rows;
}

// Keys, numbers and quantities stay parallel: each row adds one entry to each list. A negative row
// adds key 0, an empty number and quantity 0, and the callbacks are not called for it.
PrintKeys printKeys(const QList<int> &rows, const std::function<qint32(int)> &key, const std::function<QString(int)> &name,
                    const std::function<double(int)> &quantity)
{
    PrintKeys out;
    for (int r : rows) {
        out.keys << (r < 0 ? 0 : key(r));
        out.numbers << (r < 0 ? QString() : name(r));
        out.quantities << (r < 0 ? 0.0 : quantity(r));
    }
    return out;
}

// ---- the printed list and the inventory report -------------------------------------------

QString printListHtml(const QString &regim, const QString &caption, int rowCount,
                      const std::function<QVariant(int, const QString &)> &value, const QString &fontFamily, double fontPoints)
{
    // Any list other than Product prints the party columns, and any of those other than Vendor is
    // headed Customer.
    const bool item = regim == QLatin1String("Product");
    // The columns: head, field, and how the value is written.
    enum class Kind { Text, Quantity, Price, Amount };
    struct Column
    {
        QString head, field;
        Kind kind;
    };
    QList<Column> columns;
    if (item) {
        columns = {{QStringLiteral("Item"), QStringLiteral("FullName"), Kind::Text},
                   {QStringLiteral("Product Description"), QStringLiteral("CompanyName"), Kind::Text},
                   {QStringLiteral("On Hand"), QStringLiteral("On_Hand"), Kind::Quantity},
                   {QStringLiteral("Sales Price"), QStringLiteral("SalesPrice"), Kind::Price}};
        // What the user may not see in the list is not printed either.
        columns.removeIf([](const Column &c) { return MasterList::hiddenByRights(c.field); });
    } else {
        columns = {{regim == QLatin1String("Vendor") ? QStringLiteral("Vendor") : QStringLiteral("Customer"),
                    QStringLiteral("FullName"), Kind::Text},
                   {QStringLiteral("Company Name"), QStringLiteral("CompanyName"), Kind::Text},
                   {QStringLiteral("Phone"), QStringLiteral("Phone1"), Kind::Text},
                   {QStringLiteral("Current Balance"), QStringLiteral("BalanceDue"), Kind::Amount}};
    }
    QStringList heads;
    // Built from the columns left after the rights check, so the positions match the cells
    // actually printed. Everything but text is aligned right.
    QList<int> rightColumns;
    for (qsizetype c = 0; c < columns.size(); ++c) {
        heads << columns.at(c).head;
        if (columns.at(c).kind != Kind::Text)
            rightColumns << int(c);
    }
    QList<QStringList> rows;
    double total = 0;
    for (int r = 0; r < rowCount; ++r) {
        QStringList cells;
        for (const Column &c : std::as_const(columns)) {
            const QVariant v = value(r, c.field);
            // Only Amount columns feed the total, so the item list, which has none, leaves it at 0
            // and prints no footer.
            switch (c.kind) {
            case Kind::Text: cells << reportText(v); break;
            case Kind::Quantity: cells << RecordsetModel::formatValue(v, RecordsetModel::Quantity); break;
            case Kind::Price: cells << RecordsetModel::formatValue(v, RecordsetModel::Price); break;
            case Kind::Amount:
                total += Module1::NzDouble(v);
                cells << RecordsetModel::formatValue(v, RecordsetModel::Amount);
                break;
            }
        }
        rows << cells;
    }
    QStringList footer;
    // Four cells for the four party columns; the total must stay in the place of Current Balance
    // when columns change.
    if (!item)
        footer = {QString(), QString(), QStringLiteral("Total:"), RecordsetModel::formatValue(total, RecordsetModel::Amount)};
    QString style;
    // The quotes are taken out of the font name because it is set between single quotes, and a
    // quote inside would end the name early. An empty name or a size of 0 or less leaves that part
    // of the style out.
    if (!fontFamily.trimmed().isEmpty())
        style += QStringLiteral("font-family:'%1';").arg(QString(fontFamily).remove(QLatin1Char('\'')).remove(QLatin1Char('"')));
    if (fontPoints > 0)
        style += QStringLiteral("font-size:%1pt;").arg(fontPoints);
    return reportHtml(caption, {}, heads, rows, rightColumns, footer, style);
}

// With costs false the report shows quantities only: no values in the movement cells, no Cost
// Value column and no totals row.
QString inventoryReportHtml(const InventoryReport &report, bool costs)
{
    const auto qty = [](double v) { return RecordsetModel::formatValue(v, RecordsetModel::Quantity); };
    const auto amount = [](double v) { return RecordsetModel::formatValue(v, RecordsetModel::Amount); };
    // The line break is a plain newline here because reportHtml escapes cell text; a tag written
    // at this point would appear as text on the page.
    const auto both = [&](double q, double v) { return costs ? qty(q) + QLatin1Char('\n') + amount(v) : qty(q); };
    QList<QStringList> rows;
    double received = 0, sold = 0, used = 0, made = 0, onHand = 0;
    for (const InventoryRow &r : report.rows) {
        received += r.receivedValue();
        sold += r.soldValue();
        used += r.usedValue();
        made += r.madeValue();
        // Despite its name this adds up the cost values and not the quantities, and it is printed
        // under Cost Value.
        onHand += r.costValue;
        QStringList row{r.item, r.description, qty(r.onHand), both(r.received, r.receivedValue()), both(r.sold, r.soldValue()),
                        both(r.used, r.usedValue()), both(r.made, r.madeValue())};
        if (costs)
            row << amount(r.costValue);
        rows << row;
    }
    QStringList heads{QStringLiteral("Item"), QStringLiteral("Description"), QStringLiteral("On Hand"), QStringLiteral("Received"),
                      QStringLiteral("Sold"), QStringLiteral("Used"), QStringLiteral("Made")};
    QStringList totals;
    if (costs) {
        heads << QStringLiteral("Cost Value");
        // The cell under On Hand stays empty, since the totals are amounts and that column holds
        // quantities.
        totals = {QString(), QStringLiteral("Total:"), QString(), amount(received), amount(sold), amount(used), amount(made),
                  amount(onHand)};
    }
    // Column 7 exists only with costs; without them no cell has that position and the entry has no
    // effect.
    QString html = reportHtml(QStringLiteral("Inventory Report"), {report.fromCaption + report.toCaption, report.filterCaption},
                              heads, rows, {2, 3, 4, 5, 6, 7}, totals);
    // A quantity and its value stand on two lines of one cell.
    return html.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
}

// ---- report page ---------------------------------------------------------------------------

QString reportHtml(const QString &title, const QStringList &captions, const QStringList &heads, const QList<QStringList> &rows,
                   const QList<int> &rightColumns, const QStringList &totalRow, const QString &detailStyle)
{
    // All three values are filled in by one arg call, so a text that itself contains %1 is printed
    // unchanged; chained calls would replace it.
    const auto cell = [&](const QString &tag, int column, const QString &text) {
        return QStringLiteral("<%1%2>%3</%1>")
            .arg(tag, rightColumns.contains(column) ? QStringLiteral(" align=\"right\"") : QString(), text.toHtmlEscaped());
    };
    QString html = QStringLiteral("<html><body><h2>") + title.toHtmlEscaped() + QStringLiteral("</h2>");
    for (const QString &c : captions)
        if (!c.trimmed().isEmpty())
            html += QStringLiteral("<p>") + c.toHtmlEscaped() + QStringLiteral("</p>");
    html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\"><thead><tr>");
    for (int c = 0; c < heads.size(); ++c)
        html += cell(QStringLiteral("th"), c, heads.at(c));
    html += QStringLiteral("</tr></thead>");
    for (const QStringList &row : rows) {
        // The style is escaped because it stands inside a double-quoted attribute. It applies to
        // the detail rows only, not to the heads or the totals.
        html += detailStyle.isEmpty() ? QStringLiteral("<tr>") : QStringLiteral("<tr style=\"%1\">").arg(detailStyle.toHtmlEscaped());
        for (int c = 0; c < row.size(); ++c)
            html += cell(QStringLiteral("td"), c, row.at(c));
        html += QStringLiteral("</tr>");
    }
    if (!totalRow.isEmpty()) {
        html += QStringLiteral("<tr>");
        // The bold style is added by replacing the opening tag in the finished cell. The text
        // cannot match, because its < signs are already escaped, and the closing tag has a slash
        // after the <.
        for (int c = 0; c < totalRow.size(); ++c)
            html += cell(QStringLiteral("td"), c, totalRow.at(c)).replace(QStringLiteral("<td"), QStringLiteral("<td style=\"font-weight:bold\""));
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table></body></html>");
}

}
