/*
 * Turns a compiled-in table of view definitions into one list that tells which views exist, what
 * statement creates each, which columns it returns and which views it reads. The list is built at
 * first use, with the column names worked out from the SELECT text itself, and the lookups,
 * dependency questions and spelling dictionary are answered from it. Its order is the creation
 * order, so a definition has to stand after the views it reads. The fixed name lists for upgrades
 * and the Stock source texts stand beside it.
 */
#include "database/views/ViewCatalogue.h"

#include "database/schema/Schema.h"
#include "platform/ado/TextChecks.h"

#include <QHash>

namespace ModuleSQL {
namespace {

#include "database/views/ViewTexts.inc"

// Columns of the tables that a view selects with "*": the view returns them
// in the table's order.
QStringList starColumns(const QString &table)
{
    // A name the schema does not know yields an empty list, so its star adds no columns.
    QStringList columns;
    if (const Schema::Table *t = Schema::table(table))
        for (const Schema::Column &c : t->columns)
            columns << c.name;
    return columns;
}

// Splits a text at the commas that stand outside parentheses and quotes.
QStringList splitTopLevel(const QString &text)
{
    QStringList parts;
    // A comma splits only at depth 0 outside quotes: "a, COALESCE(b, 0) AS c" gives "a" and
    // "COALESCE(b, 0) AS c". A doubled quote inside a literal flips the flag twice and leaves it
    // as it was.
    int depth = 0;
    bool quoted = false;
    int start = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (c == QLatin1Char(',') && depth == 0) {
            parts << text.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    // The text after the last comma has no comma to close it, so it is added here; an empty text
    // therefore gives one empty part, not an empty list.
    parts << text.mid(start).trimmed();
    return parts;
}

// Position of a key word standing outside parentheses and quotes, or -1.
int findTopLevel(const QString &text, const QString &word, int from = 0, bool last = false)
{
    // The scan starts at depth 0, so "from" must itself stand outside parentheses and quotes.
    // Callers pass the word with its blanks, as in " FROM ", so that a column name containing the
    // letters does not match.
    int depth = 0;
    bool quoted = false;
    int found = -1;
    for (int i = from; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (depth == 0 && text.mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0) {
            if (!last)
                return i;
            // With "last" set the scan goes on, and a later match replaces this one.
            found = i;
        }
    }
    return found;
}

// Result columns of a SELECT as the program writes it: an alias after AS,
// otherwise the column name after the table name, "*" expanded.
QStringList selectColumns(const QString &select)
{
    // Example: "SELECT DISTINCT Item.Code, SUM(Qty) AS Paid FROM Item" is cut down to "Item.Code,
    // SUM(Qty) AS Paid" and yields Code and Paid. The text must begin with "SELECT " and a single
    // blank, because that length is cut off unchecked.
    QString list = select.mid(QStringLiteral("SELECT ").size());
    if (list.startsWith(QLatin1String("DISTINCT "), Qt::CaseInsensitive))
        list = list.mid(QStringLiteral("DISTINCT ").size());
    // A FROM inside a subquery is passed over because it stands in parentheses. Without a
    // top-level FROM the position is -1, and left(-1) keeps the whole text, which suits a select
    // of plain expressions.
    list = list.left(findTopLevel(list, QStringLiteral(" FROM ")));
    QStringList columns;
    for (const QString &item : splitTopLevel(list)) {
        // The AS of a CAST is inside parentheses and does not count: "CAST(Qty AS REAL) AS Paid"
        // gives Paid. The 4 added below is the length of " AS ".
        const int as = findTopLevel(item, QStringLiteral(" AS "), 0, true);
        if (as >= 0) {
            columns << item.mid(as + 4).trimmed();
            continue;
        }
        // Without a dot the position is -1, so the column starts at 0 and is the whole item, and
        // the table stays empty.
        const int dot = item.lastIndexOf(QLatin1Char('.'));
        const QString table = dot >= 0 ? item.left(dot) : QString();
        const QString column = item.mid(dot + 1);
        // A bare star takes the first word after the top-level FROM as its table, the 6 being the
        // length of " FROM "; "Item.*" names its table itself.
        if (column == QLatin1String("*"))
            columns << starColumns(table.isEmpty() ? select.mid(findTopLevel(select, QStringLiteral(" FROM ")) + 6)
                                                              .section(QLatin1Char(' '), 0, 0)
                                                   : table);
        else
            columns << column;
    }
    return columns;
}

// Keeps the order of the definitions, on which creation and dropping rely. The columns are parsed
// from the SQLite text alone and serve both engines, so a PostgreSQL text must return the same
// names in the same order. A definition without a PostgreSQL text uses the SQLite one on the
// server too.
QList<ViewInfo> buildCatalogue()
{
    QList<ViewInfo> list;
    for (const ViewDef &def : kViewDefs) {
        ViewInfo info;
        info.name = QString::fromLatin1(def.name);
        const QString head = QStringLiteral("CREATE VIEW %1 AS ").arg(info.name);
        info.sqliteText = head + QString::fromLatin1(def.sqlite);
        info.postgresText = head + QString::fromLatin1(def.postgres ? def.postgres : def.sqlite);
        info.reads = QString::fromLatin1(def.reads).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        info.columns = selectColumns(QString::fromLatin1(def.sqlite));
        info.fromTemplate = def.fromTemplate;
        list << info;
    }
    return list;
}

// Cuts a blank-separated list of names; extra blanks give no empty names.
QStringList split(const char *names)
{
    return QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

// Built once, at the first call, and unchanged afterwards, so references to it and the pointers
// view() returns stay valid for the rest of the run.
const QList<ViewInfo> &views()
{
    static const QList<ViewInfo> list = buildCatalogue();
    return list;
}

void registerComputedTypes()
{
    // Quantities, amounts and balances the views compute from the line and
    // payment sums: numbers with a fraction on the server, and on a database
    // file whatever the first row gives (a whole 0 where an item or a
    // document has no lines yet, a text where no row has a value).
    static const QStringList numbers = {
        QStringLiteral("On_Hand"),         QStringLiteral("OnHand"),          QStringLiteral("OnOrdered"),
        QStringLiteral("BalanceDue"),      QStringLiteral("Sold"),            QStringLiteral("Overstock"),
        QStringLiteral("Reorder"),         QStringLiteral("OverstockAmount"), QStringLiteral("ReorderAmount"),
        QStringLiteral("CostValue"),       QStringLiteral("SalesValue"),      QStringLiteral("ReceivValue"),
        QStringLiteral("Allocated"),       QStringLiteral("sAllocated"),      QStringLiteral("Amount"),
        QStringLiteral("ApplyAmount"),     QStringLiteral("CostExtention"),   QStringLiteral("DiscProduct"),
        QStringLiteral("Extention"),       QStringLiteral("ListExtention"),   QStringLiteral("OnOrde"),
        QStringLiteral("Paid"),            QStringLiteral("ProfitProduct"),   QStringLiteral("Received"),
        QStringLiteral("SalesReal"),       QStringLiteral("Shipped"),         QStringLiteral("Shipped0"),
        QStringLiteral("SumQuantity"),     QStringLiteral("SumReceiv"),       QStringLiteral("SumShipped"),
        QStringLiteral("SumToDayReceiv"),  QStringLiteral("Sum_OnOrder"),     QStringLiteral("Sum_Paid"),
        QStringLiteral("Sum_PaidAmount"),  QStringLiteral("Sum_Quantity"),    QStringLiteral("Sum_Sale"),
        QStringLiteral("Sum_ToDayReceiv"), QStringLiteral("Sum_Total")};
    // Matching ignores case, so OnHand in the list also covers onHand and Onhand. It goes by
    // column name in whichever view returns it, so a name added above becomes a number in each of
    // those views.
    for (const ViewInfo &v : views())
        for (const QString &column : v.columns)
            if (numbers.contains(column, Qt::CaseInsensitive))
                ado::TextChecks::registerComputedType(v.name, column, ado::adDouble);
}

// The index maps lower-case names to positions in views(), so a lookup does not walk the list and
// the caller gets the entry itself, not a copy.
const ViewInfo *view(const QString &name)
{
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        for (int i = 0; i < views().size(); ++i)
            h.insert(views().at(i).name.toLower(), i);
        return h;
    }();
    const auto it = index.constFind(name.toLower());
    return it == index.cend() ? nullptr : &views().at(*it);
}

QStringList viewNames()
{
    QStringList names;
    for (const ViewInfo &v : views())
        names << v.name;
    return names;
}

QString viewText(const QString &name, ado::Engine engine)
{
    const ViewInfo *v = view(name);
    if (!v)
        return {};
    return engine == ado::Engine::PostgreSQL ? v->postgresText : v->sqliteText;
}

QString ViewText(const QString &name, ado::Engine engine)
{
    return viewText(name, engine);
}

int dependencyLevel(const QString &name)
{
    const ViewInfo *v = view(name);
    if (!v)
        return -1;
    // A view that reads only tables stays at 0; one that reads a level 0 and a level 1 view gets
    // 2. A read name outside the catalogue returns -1 and so adds nothing. The recursion ends only
    // because views do not read each other in a circle.
    int level = 0;
    for (const QString &r : v->reads)
        level = qMax(level, dependencyLevel(r) + 1);
    return level;
}

QStringList dependants(const QString &name)
{
    // Works outwards from the name: each view found is queued so that its own readers are found in
    // turn. The check against the found list keeps a view reached by two paths from being listed
    // twice.
    QStringList found;
    QStringList pending{name.toLower()};
    while (!pending.isEmpty()) {
        const QString current = pending.takeFirst();
        for (const ViewInfo &v : views()) {
            if (found.contains(v.name))
                continue;
            for (const QString &r : v.reads) {
                if (r.toLower() == current) {
                    found << v.name;
                    pending << v.name.toLower();
                    break;
                }
            }
        }
    }
    // The search finds views by distance from the start, which need not be an order they can be
    // created in, so the result is sorted before it is returned.
    return inCreationOrder(found);
}

QStringList inCreationOrder(const QStringList &names)
{
    // Walking the catalogue rather than the given names sets the order, gives the catalogue's
    // spelling and lists a repeated name once.
    QStringList ordered;
    for (const ViewInfo &v : views()) {
        for (const QString &n : names) {
            if (n.compare(v.name, Qt::CaseInsensitive) == 0) {
                ordered << v.name;
                break;
            }
        }
    }
    return ordered;
}

QStringList newServerDatabaseViews()
{
    // Every view the program reads, in creation order: the one list of the
    // catalogue, so that a new server database lacks none of them.
    return viewNames();
}

QStringList updateOldDatabaseConnectedViews()
{
    return split("ReceivReport Stock CustomerBalance1 VendorBalance1 WorkOrderReport");
}

QStringList updateOldDatabaseAlwaysViews()
{
    return split("Profit TransferWarehouse TransferReport");
}

QStringList upgradeRecreateBelow255Views()
{
    return split("PaymentDetaili2 PaymentDetailO2 ShippedOrder OrderSale0 InvPay2 InvPay ReceivPay PaymentApply0 "
                 "PaymentAppVen0 POrderPay ReceivReport2 SalesReport SOrderReport POrderReport ReceivListReport "
                 "SrecPay PaymentApply PaymentAppVen CustomerTotal CustomerPaid VendorTotal VendorPaid Profit");
}

QStringList upgradeCreateWhenMissingViews(bool server)
{
    QStringList list = split("pAllocated VendorBalance VendorBalance0 VendorBalance1 CustomerBalance "
                             "CustomerBalance0 CustomerBalance1 Stock ReceivReport WorkOrderReport InvReport "
                             "ReorderReport TransferWarehouse TransferReport");
    // The list is written for the server; a database file gets it without ReorderReport.
    if (!server)
        list.removeAll(QStringLiteral("ReorderReport"));
    return list;
}

QStringList templateViews()
{
    QStringList names;
    for (const ViewInfo &v : views())
        if (v.fromTemplate)
            names << v.name;
    return names;
}

const QHash<QString, QString> &viewColumnSpellings()
{
    static const QHash<QString, QString> spellings = [] {
        QHash<QString, QString> h;
        for (const ViewInfo &v : views()) {
            // A view name is inserted unconditionally, so it replaces a column of the same letters
            // met earlier, and the check below keeps later columns from replacing it.
            h.insert(v.name.toLower(), v.name);
            for (const QString &c : v.columns)
                if (!h.contains(c.toLower()))
                    h.insert(c.toLower(), c);
        }
        return h;
    }();
    return spellings;
}

// Columns and source belong together: the two engines use different texts for both, so a select
// must take the pair from one call.
StockByItem stockByItem(bool server)
{
    if (server)
        return {QStringLiteral(STOCK_POSTGRES_BY_ITEM_COLUMNS), QStringLiteral(STOCK_POSTGRES_BY_ITEM_FROM)};
    return {QStringLiteral(STOCK_SQLITE_BY_ITEM_COLUMNS), QStringLiteral(STOCK_BY_ITEM_FROM)};
}

QString wholeStockSource(bool server)
{
    if (server) {
        static const QString serverSource = QStringLiteral("(" STOCK_POSTGRES_WHOLE ") AS Stock");
        return serverSource;
    }
    // The parentheses and "AS Stock" make the select usable after FROM, where callers refer to its
    // columns as Stock's.
    static const QString source =
        QStringLiteral("(" STOCK_SQLITE_WHOLE(STOCK_EXTRA, STOCK_TAIL) ") AS Stock");
    return source;
}

}
