/*
 * Loads the four dashboard lists into recordsets and keeps them in rs, one slot per grid.
 * ShowOverview clears the slots, then opens each grid that is switched on with the text query
 * gives for the database kind; sales orders are then thinned out against the invoices. A null slot
 * means the grid was not loaded, while a slot made by emptyGrid means its query failed. requery
 * relies on that difference, and so works only on slots that ShowOverview has filled.
 */
#include "mainwindow/Overview.h"

#include "core/Module1.h"
#include "core/modFunctions.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"

#include <QHash>

namespace {

QString iniFile() { return ProgramFolder::file(QStringLiteral("Kestrova.ini")); }
// The overview that ShowOverview or setCurrent named last, null before that. It is a borrowed
// pointer and is not deleted here.
Overview *g_current = nullptr;

}

QString Overview::settingKey(Grid grid)
{
    switch (grid) {
    case Reorder: return QStringLiteral("ShowReorder");
    case Bills: return QStringLiteral("ShowBills");
    case SalesOrders: return QStringLiteral("ShowSalesOrders");
    case Invoices: return QStringLiteral("ShowInvoices");
    }
    return {};
}

bool Overview::isShown(Grid grid)
{
    // The comparison ignores letter case, so "true" shows the grid as well; a text other than
    // that, such as "1" or "Yes", hides it.
    return modINI::ReadIniValue(iniFile(), QStringLiteral("Overview"), settingKey(grid), QStringLiteral("True"))
               .compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

void Overview::setShown(Grid grid, bool shown)
{
    modINI::WriteIniValue(iniFile(), QStringLiteral("Overview"), settingKey(grid),
                          shown ? QStringLiteral("True") : QStringLiteral("False"));
}

QString Overview::query(Grid grid, ado::Engine engine)
{
    const bool server = engine == ado::Engine::PostgreSQL;
    switch (grid) {
    case Reorder:
        return server
            ? QStringLiteral("Select ItemName,ListPrice,(case when Reorder>=0 then Reorder else (MinQuantity-OnHand-OnOrdered) end) As Reord,PrefVendor,PODescription,OnHand,OnOrdered from ReorderReport where (OnHand+OnOrdered) < MinQuantity and MinQuantity > 0 Order by PrefVendor,ItemName")
            : fileReorderQuery();
    case Bills:
        // A balance of 0.02 or less counts as settled, so rounding remainders do not appear as
        // bills. The same limit is used for sales orders and unpaid invoices.
        return QStringLiteral("Select InvKey,InvNomer,Date,FullName,BalanceDue from ReceivPay where BalanceDue>0.02 and Status=0 and TxnType=0 Order by Date");
    case SalesOrders:
        // The server text calls isnull with two arguments, as a replacement for null, while the
        // file text calls it with one, as a test inside iif. The texts can't be swapped between
        // the engines.
        return server
            ? QStringLiteral("SELECT InvKey, InvNomer, Date, FullName, Total-isnull(Sold,0) AS Allocated from SOrderReport2"
                             " Where (Status = 0 and Total-isnull(Sold,0) > 0.02 )  ORDER BY Date,InvNomer")
            : QStringLiteral("SELECT InvKey, InvNomer, Date, FullName, Total-iif(isnull(Sold),0,Sold) AS Allocated from SOrderReport2"
                             " Where (Status = 0 and (Total-iif(isnull(Sold),0,Sold)) > 0.02 and DateShip is null)  ORDER BY Date,InvNomer");
    case Invoices:
        return QStringLiteral("Select InvKey,InvNomer,Date,CustomerName,BalanceDue from InvPay where BalanceDue>0.02   Order by Date");
    }
    return {};
}

QString Overview::fileReorderQuery()
{
    // The rows of the reorder report, read per item: SQLite builds the grouped
    // views behind ReorderReport over every line of every item before joining
    // them, as it does not push the item into a grouped view. Here only the
    // stock items with a minimum quantity are read, and the received, issued
    // and on-order quantities of each are summed through the line tables'
    // ProductKey indexes (the received part of an order line through the
    // receipt lines' POrdDetKey index), once per item; the outer query then
    // does the report's arithmetic in the report's order of operations, so
    // that the figures are the same to the last bit.
#define TAKEN "(SELECT Sum(ReceiverDetail.ToDayReceiv) FROM ReceiverDetail " \
    "WHERE ReceiverDetail.POrdDetKey=POrderDetail.POrdDetKey AND (ReceiverDetail.Status=0 OR ReceiverDetail.Status IS NULL))"
    // An order line adds what is still to come, never less than 0: 10 ordered and 12 received adds
    // 0, not -2, so it can't hide another line's open quantity. For Reord take target 20, minimum
    // 10, received 30, issued 25 and on order 3: 5 on hand plus 3 is below 10, so the item is
    // listed with 20-30+25-3 = 12. With target 0 that sum is -8, and the minimum is used instead:
    // 10-5-3 = 2.
    return QStringLiteral(
        "WITH Figures AS MATERIALIZED (SELECT Product.FullName AS ItemName, Product.ListPrice, Product.PODescription, "
        "Product.MinQuantity, Product.TargetQuantity, coalesce(Vendor.FullName,'') AS PrefVendor, "
        "coalesce((SELECT Sum(ReceiverDetail.ToDayReceiv) FROM ReceiverDetail "
        "WHERE ReceiverDetail.ProductKey=Product.ProductKey AND (ReceiverDetail.Status=0 OR ReceiverDetail.Status IS NULL) "
        "AND (ReceiverDetail.Transfer=0 OR ReceiverDetail.Transfer IS NULL)),0) AS Received, "
        "coalesce((SELECT Sum(InvoiceDetail.Quantity) FROM InvoiceDetail INNER JOIN Invoice ON InvoiceDetail.InvNomer=Invoice.InvNomer "
        "WHERE InvoiceDetail.ProductKey=Product.ProductKey AND (InvoiceDetail.Status=0 OR InvoiceDetail.Status IS NULL) "
        "AND Invoice.TxnType<3),0) AS Issued, "
        "coalesce((SELECT Sum(CASE WHEN coalesce(POrderDetail.Quantity,0)-coalesce(" TAKEN ",0)<0 THEN 0 "
        "ELSE coalesce(POrderDetail.Quantity,0)-coalesce(" TAKEN ",0) END) "
        "FROM POrderDetail "
        "WHERE POrderDetail.ProductKey=Product.ProductKey AND (POrderDetail.Status=0 OR POrderDetail.Status IS NULL)),0) AS OnOrdered "
        "FROM Product LEFT JOIN Vendor ON Product.PrefVendorKey=Vendor.VendorKey "
        "WHERE (Product.ProdType=2 OR Product.ProdType=4 OR Product.ProdType=12) AND Product.MinQuantity>0) "
        "SELECT ItemName, ListPrice, "
        "iif(TargetQuantity-Received+Issued-OnOrdered>=0, TargetQuantity-Received+Issued-OnOrdered, MinQuantity-(Received-Issued)-OnOrdered) AS Reord, "
        "PrefVendor, PODescription, Received-Issued AS OnHand, OnOrdered FROM Figures "
        "WHERE ((Received-Issued)+OnOrdered) < MinQuantity ORDER BY PrefVendor, ItemName");
#undef TAKEN
}

QString Overview::invoicesFromOrdersQuery()
{
    // The comma in the pattern leaves out invoices whose OrdNomer has no second part, which
    // removeCoveredOrders would skip anyway.
    return QStringLiteral("Select InvKey,InvNomer,OrdNomer,Total from Invoice Where OrdNomer Like '%,%'");
}

void Overview::ShowOverview()
{
    // Set before anything can return or throw, so current() names this overview even when its
    // lists could not be loaded.
    setCurrent(this);
    // Nothing of the database read before stays: a grid that cannot be read
    // now is shown empty, and the others are read all the same.
    for (ado::RecordsetPtr &r : rs)
        r.reset();
    // An open connection is enough to go on, even with an empty connection string. On this return
    // all four slots are null.
    if (Module1::ConnString.isEmpty() && !Module1::mConn)
        return;
    QStringList failures;
    for (int g = 0; g < 4; ++g) {
        const Grid grid = Grid(g);
        // The slot of a hidden grid stays null, which makes a later requery of it do nothing.
        if (!isShown(grid))
            continue;
        try {
            auto r = ado::Recordset::create();
            // Sales orders need the batch lock because covered rows are deleted from the recordset
            // afterwards. Deletes are then held in the recordset, and since no batch update
            // follows, the database keeps its orders.
            r->Open(query(grid, Module1::DbKind), Module1::mConn, ado::adOpenStatic,
                    grid == SalesOrders ? ado::adLockBatchOptimistic : ado::adLockReadOnly);
            if (grid == SalesOrders && !r->EOF_()) {
                auto invoices = ado::Recordset::create();
                invoices->Open(invoicesFromOrdersQuery(), Module1::mConn, ado::adOpenStatic, ado::adLockBatchOptimistic);
                removeCoveredOrders(*r, *invoices);
                // Matching leaves the cursor on whichever order was looked at last, so it goes
                // back to the first row, provided one is left.
                if (r->RecordCount() > 0)
                    r->MoveFirst();
            }
            // Stored only after the matching is done: if the invoice query fails, the grid becomes
            // an empty one and not a list that still holds covered orders.
            rs[g] = r;
        } catch (const ado::Error &e) {
            rs[g] = emptyGrid(grid);
            failures << QStringLiteral("\"%1\": %2").arg(caption(grid), e.description());
        }
    }
    // Thrown after the loop, so a caller that catches the error finds all the shown grids filled,
    // either with rows or with bare columns.
    if (!failures.isEmpty())
        throw ado::Error(QStringLiteral("The overview could not read these lists from the database, so they are shown "
                                        "empty:\n%1")
                             .arg(failures.join(u'\n')),
                         QStringLiteral("Overview"));
}

QString Overview::caption(Grid grid)
{
    switch (grid) {
    case Reorder: return QStringLiteral("Inventory to Reorder");
    case Bills: return QStringLiteral("Bills to Pay");
    case SalesOrders: return QStringLiteral("Unclosed Sales Orders");
    case Invoices: return QStringLiteral("Unpaid invoices");
    }
    return {};
}

// The grid's number picks the column list, so the lists must stay in the order of the Grid enum,
// and their names must match the columns of the texts in query.
ado::RecordsetPtr Overview::emptyGrid(Grid grid)
{
    // The grid's columns without a row, so that the grid keeps its heading.
    static const QList<QStringList> columns = {
        {QStringLiteral("ItemName"), QStringLiteral("ListPrice"), QStringLiteral("Reord"), QStringLiteral("PrefVendor"),
         QStringLiteral("PODescription"), QStringLiteral("OnHand"), QStringLiteral("OnOrdered")},
        {QStringLiteral("InvKey"), QStringLiteral("InvNomer"), QStringLiteral("Date"), QStringLiteral("FullName"),
         QStringLiteral("BalanceDue")},
        {QStringLiteral("InvKey"), QStringLiteral("InvNomer"), QStringLiteral("Date"), QStringLiteral("FullName"),
         QStringLiteral("Allocated")},
        {QStringLiteral("InvKey"), QStringLiteral("InvNomer"), QStringLiteral("Date"), QStringLiteral("CustomerName"),
         QStringLiteral("BalanceDue")}};
    auto r = ado::Recordset::create();
    // The order of the tests matters: InvKey has to be caught as an integer before the "Inv"
    // prefix would make it text, as it does InvNomer. What no test catches, such as ListPrice or
    // Allocated, is a double.
    for (const QString &c : columns.at(grid))
        r->appendField(c, c == QLatin1String("Date") ? ado::adDate
                          : c == QLatin1String("InvKey") ? ado::adInteger
                          : (c == QLatin1String("ItemName") || c.startsWith(QLatin1String("Inv")) || c.endsWith(QLatin1String("Name")) || c == QLatin1String("PrefVendor")
                             || c == QLatin1String("PODescription"))
                              ? ado::adVarWChar
                              : ado::adDouble,
                       255);
    // Opened without a source, the recordset consists of just the appended fields. It has to be
    // open, because RecordsetModel reads no headings from a closed one.
    r->Open();
    return r;
}

void Overview::requery(Grid grid)
{
    if (!rs[grid])
        return;
    // The old rows are dropped before the query runs. If Open throws, the grid is left empty with
    // its headings, and the error goes on to the caller.
    rs[grid] = emptyGrid(grid);
    auto r = ado::Recordset::create();
    r->Open(query(grid, Module1::DbKind), Module1::mConn, ado::adOpenStatic,
            grid == SalesOrders ? ado::adLockBatchOptimistic : ado::adLockReadOnly);
    rs[grid] = r;
}

void Overview::removeCoveredOrders(ado::Recordset &orders, ado::Recordset &invoices)
{
    // With either side empty there is nothing to match, and MoveFirst is not tried on a recordset
    // without rows.
    if (invoices.RecordCount() == 0 || orders.RecordCount() == 0)
        return;
    // The orders by number, in row order, so that each invoice finds the
    // first row of its order without walking the whole list.
    QHash<QString, QList<QVariant>> rowsOf;
    for (orders.MoveFirst(); !orders.EOF_(); orders.MoveNext())
        rowsOf[Module1::NzText(orders.value(QStringLiteral("InvNomer"))).toString()].append(orders.Bookmark());
    for (invoices.MoveFirst(); !invoices.EOF_(); invoices.MoveNext()) {
        try {
            // The second part is the order number: "12,345" and "12,345,346" both look for order
            // 345, and 346 is ignored. "12," has an empty second part and is skipped.
            const QStringList parts = Module1::NzText(invoices.value(QStringLiteral("OrdNomer"))).toString().split(QLatin1Char(','));
            if (parts.size() < 2 || parts.at(1).isEmpty())
                continue;
            auto found = rowsOf.find(parts.at(1));
            // A number whose rows have all been removed keeps its key with an empty list, so
            // first() must not be reached then.
            if (found == rowsOf.end() || found->isEmpty())
                continue;
            // Moves the cursor to the order's row; the Allocated value read below and the Delete
            // both act on that row.
            orders.setBookmark(found->first());
            const double total = modFunctions::ToDoubleOrZero(invoices.value(QStringLiteral("Total")));
            // Each invoice is judged alone: a total of 100 covers 100 allocated, but two invoices
            // of 60 do not, as totals are not added up.
            if (total >= Module1::NzDouble(orders.value(QStringLiteral("Allocated")))) {
                orders.Delete();
                // The bookmark of the deleted row is dropped, so a later invoice for the same
                // number is held against the next row with that number.
                found->removeFirst();
            }
        } catch (const std::exception &e) {
            // One invoice that cannot be matched is skipped: its order stays
            // in the list of orders to ship.
            qWarning("Overview: an invoice was not matched to its order: %s", e.what());
        }
    }
}

QString Overview::nextSort(const QString &currentSort, const QString &field)
{
    // Repeated clicks on Date give "Date ASC", "Date DESC", "Date ASC"; a click on another field
    // starts ascending again.
    return currentSort == field + QStringLiteral(" ASC") ? field + QStringLiteral(" DESC") : field + QStringLiteral(" ASC");
}

Overview *Overview::current() { return g_current; }
void Overview::setCurrent(Overview *overview) { g_current = overview; }
