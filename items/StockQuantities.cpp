/*
 * Computes how much of an item is left by summing its receipt rows and subtracting its issue rows,
 * in total, per location, per vendor or as promised on orders, and fills pick lists from the
 * results. Nothing here writes to the database or keeps state between calls; each figure is
 * queried afresh over the shared connection. The location list and the search for a stocked
 * location both build on LocationQuantities, so they follow the same rule. StockOnLocation and
 * OpenStockOnLocation filter on status instead and can give other figures for the same item and
 * location.
 */
#include "items/StockQuantities.h"

#include "core/Module1.h"
#include "items/StockSql.h"

#include <map>
#include <vector>

namespace Module1 {

double StockOnHand(int productKey)
{
    auto rs = StockSql::open(QStringLiteral("select On_Hand from Stock WHERE CustomerKey = ?"), {productKey});
    // An unknown key and an item that is out of stock both give 0, so a caller that must tell them
    // apart has to check Product itself.
    if (rs->EOF_())
        return 0;
    return NzDouble(rs->Fields(QStringLiteral("On_Hand")));
}

// The two flags are tested before the kind, so a set flag wins whatever ProdType holds: kind 2
// with NonDepleting set gives true, kind 2 with neither flag gives false, and kind 5 gives true
// either way.
bool IsNonStockProduct(int productKey)
{
    auto rs = StockSql::open(QStringLiteral("select NonStock,NonDepleting,ProdType from Product WHERE ProductKey = ?"),
                             {productKey});
    if (rs->EOF_())
        return true;
    if (NzBool(rs->Fields(QStringLiteral("NonStock"))) || NzBool(rs->Fields(QStringLiteral("NonDepleting"))))
        return true;
    const int kind = int(NzDouble(rs->Fields(QStringLiteral("ProdType"))));
    return kind != 0 && kind != 2 && kind != 4 && kind != 12;
}

// Receipts and issues are summed by two separate queries. A Sum over no rows is Null, hence the
// NzDouble around each. NonDepleting is not looked at here, unlike in OpenStockOnLocation, so
// issues of such an item do lower this figure.
double StockOnLocation(int productKey, int location)
{
    const ado::ConnectionPtr &conn = RequireConnection();
    const double in = NzDouble(conn->scalar(QStringLiteral("select Sum(ToDayReceiv) from ReceiverDetail where ProductKey = ? "
                                                           "and Warehouse = ? and (Status < 2 or Status is null)"),
                                            {productKey, location}));
    const double out = NzDouble(conn->scalar(QStringLiteral("select Sum(Quantity) from InvoiceDetail where ProductKey = ? "
                                                            "and Warehouse = ? and (Status < 2 or Status is null)"),
                                             {productKey, location}));
    return in - out;
}

// The two sums are independent: an invoice line counts by its own status, not by that of the order
// line it delivers. With 10 ordered and 4 shipped the result is 6; if an order line of 5 is then
// cancelled after 2 were shipped, the line drops out of the first sum only and contributes -2.
double AllocatedQuantity(int productKey)
{
    // An order line whose AllocStatus is Null fails the test against
    // 'Cancelled' and is not counted, as in view pAllocated.
    auto ordered = StockSql::openShared(QStringLiteral(
        "SELECT sum(OrderDetail.Quantity) as Allocated FROM OrderDetail WHERE (Status=0 or Status IS null)"
        " AND AllocStatus<>'Cancelled' AND ProductKey=?"), {productKey});
    const double allocated = ordered->EOF_() ? 0 : NzDouble(ordered->Fields(QStringLiteral("Allocated")));
    ordered->Close();
    auto shipped = StockSql::openShared(QStringLiteral(
        "SELECT sum(InvoiceDetail.Quantity) as Shipped FROM InvoiceDetail WHERE (Status=0 or Status IS null)"
        " AND OrdDetKey > 0 AND ProductKey=?"), {productKey});
    const double sent = shipped->EOF_() ? 0 : NzDouble(shipped->Fields(QStringLiteral("Shipped")));
    shipped->Close();
    return allocated - sent;
}

double InvoiceProductQuantity(int invKey, int productKey)
{
    if (invKey == 0)
        return 0;
    // The lines are reached through the document number, as InvoiceDetail is joined on InvNomer
    // and not on the key. An aggregate without GROUP BY yields one row even when no line matches,
    // with a Null sum.
    auto rs = StockSql::open(QStringLiteral(
        "SELECT Sum(InvoiceDetail.Quantity) AS SumQuantity FROM Invoice LEFT JOIN InvoiceDetail"
        " ON Invoice.InvNomer = InvoiceDetail.InvNomer Where Invoice.InvKey = ? And InvoiceDetail.ProductKey = ?"),
        {invKey, productKey});
    return rs->EOF_() ? 0 : NzDouble(rs->Fields(QStringLiteral("SumQuantity")));
}

int POrderLineKey(const QString &pordNomer, int productKey)
{
    if (pordNomer.isEmpty() || productKey <= 0)
        return 0;
    auto rs = StockSql::open(QStringLiteral(
        "select POrdDetKey from POrderDetail where POrdNomer=? and ProductKey=? order by POrdDetKey"),
        {pordNomer, productKey});
    return rs->EOF_() ? 0 : int(NzDouble(rs->Fields(QStringLiteral("POrdDetKey"))));
}

ado::RecordsetPtr OpenStockOnLocation(int location)
{
    // Cancelled lines (status 2) do not count; issues of a NonDepleting item
    // never lower its stock.
    auto rs = ado::Recordset::create();
    // Each side is summed per item before the join. Joining the raw rows would pair every receipt
    // with every issue, so 2 receipts and 3 issues would count each receipt three times. The outer
    // joins keep items without movements, and coalesce turns their missing sums into 0. The
    // location is bound twice, once for each subquery.
    rs->Open(QStringLiteral(
        "select Product.ProductKey, coalesce(LocReceiv.SumReceiv,0)"
        "-(case when Product.NonDepleting<>0 then 0 else coalesce(LocInvoice.SumInvoice,0) end) As On_Location"
        " from (Product left Join (SELECT ProductKey, Sum(ToDayReceiv) AS SumReceiv from ReceiverDetail"
        " Where (Status < 2 Or Status is null) And Warehouse = ? GROUP BY ProductKey) As LocReceiv"
        " ON Product.ProductKey = LocReceiv.ProductKey)"
        " left Join (SELECT ProductKey, Sum(Quantity) AS SumInvoice from InvoiceDetail"
        " Where (Status < 2 Or Status is null) And Warehouse = ? GROUP BY ProductKey) As LocInvoice"
        " ON Product.ProductKey = LocInvoice.ProductKey Order by Product.ProductKey"),
        RequireConnection(), ado::adOpenStatic, ado::adLockOptimistic, {location, location});
    return rs;
}

// Like OpenStockOnLocation, this sums both sides before joining so that rows do not multiply. PKey
// breaks ties between equal names, which keeps the order fixed for FirstLocationWithStock.
QList<LocationQuantity> LocationQuantities(int productKey)
{
    // Every receipt row at the location counts (receipts, adjustments with
    // their sign, built assemblies and transfer destinations), and every issue
    // row (invoices, sales receipts, work-order components, transfer
    // sources), whatever the status.
    auto rs = StockSql::open(QStringLiteral(
        "SELECT Warehouse.PKey, Warehouse.FullName, LocReceiv.SumToDayReceiv, LocOut.SumQuantity"
        " FROM (Warehouse LEFT JOIN (SELECT Sum(ReceiverDetail.ToDayReceiv) AS SumToDayReceiv, ReceiverDetail.Warehouse"
        " from ReceiverDetail Where ReceiverDetail.ProductKey = ? GROUP BY ReceiverDetail.Warehouse) as LocReceiv"
        " ON Warehouse.PKey = LocReceiv.Warehouse) LEFT JOIN (SELECT Sum(InvoiceDetail.Quantity) AS SumQuantity,"
        " InvoiceDetail.Warehouse from InvoiceDetail Where InvoiceDetail.ProductKey = ? GROUP BY InvoiceDetail.Warehouse) as LocOut"
        " ON Warehouse.PKey = LocOut.Warehouse Order by Warehouse.FullName, Warehouse.PKey"),
        {productKey, productKey});
    QList<LocationQuantity> out;
    for (; !rs->EOF_(); rs->MoveNext()) {
        LocationQuantity q;
        q.PKey = int(NzDouble(rs->Fields(QStringLiteral("PKey"))));
        q.FullName = NzText(rs->Fields(QStringLiteral("FullName"))).toString();
        q.Quantity = NzDouble(rs->Fields(QStringLiteral("SumToDayReceiv")))
            - NzDouble(rs->Fields(QStringLiteral("SumQuantity")));
        out << q;
    }
    return out;
}

int FirstLocationWithStock(int productKey, QString &locationName)
{
    // Locations at 0 or below are passed over: with quantities 0, -2 and 5 in name order, the
    // third one is returned.
    for (const LocationQuantity &q : LocationQuantities(productKey)) {
        if (q.Quantity > 0) {
            locationName = q.FullName;
            return q.PKey;
        }
    }
    return 0;
}

void FillLocationStockList(PickList &list, int productKey, bool onlyStocked)
{
    // The quantities are read before the list is cleared, so an error raised by the query leaves
    // the old entries in place.
    const QList<LocationQuantity> rows = LocationQuantities(productKey);
    list.clear();
    list.addItem(onlyStocked ? QStringLiteral("<Item on locations>") : QStringLiteral("<Add new>"));
    list.addItem(QStringLiteral("______________________"));
    for (const LocationQuantity &q : rows) {
        // The test is for a difference from 0, so a location with a negative quantity is listed
        // even when onlyStocked is set.
        if (q.Quantity != 0 || !onlyStocked)
            list.addItem(StockSql::plainNumber(q.Quantity) + QStringLiteral("    ") + q.FullName, q.PKey);
    }
}

// Works out which vendors' receipts the remaining units came from. The receipts are loaded in
// order, the issues are used up against them in memory, and what remains is added up per vendor.
// The list is touched only in the last step, after all three queries have succeeded.
void FillVendorStockList(PickList &list, int productKey)
{
    // 1. Receipts, oldest first; rows without a header (built assemblies,
    //    transfer destinations) have no vendor and no date and come first.
    struct Receipt
    {
        int vendor = 0;
        double remainder = 0;
    };
    std::vector<Receipt> receipts;
    {
        auto rs = StockSql::open(QStringLiteral(
            "SELECT Receiver.Vendor, ReceiverDetail.ToDayReceiv, Receiver.Date, ReceiverDetail.ProductKey"
            " FROM ReceiverDetail LEFT JOIN Receiver ON ReceiverDetail.ReceiverNomer = Receiver.ReceiverNomer"
            " Where (ReceiverDetail.Status=0 or ReceiverDetail.Status is null) AND ReceiverDetail.ProductKey = ?"
            " ORDER BY Receiver.Date NULLS FIRST, ReceiverDetail.RecDetKey"), {productKey});
        for (; !rs->EOF_(); rs->MoveNext())
            receipts.push_back({int(NzDouble(rs->Fields(QStringLiteral("Vendor")))),
                                NzDouble(rs->Fields(QStringLiteral("ToDayReceiv")))});
    }

    // 2. and 3. Issues per vendor, taken from that vendor's receipts first,
    //    then from any receipt; what no receipt covers stays unassigned.
    //    Issues recorded against a vendor go before those recorded against
    //    none, so that a vendor's own receipts are not used up by others first;
    //    of those against none, the Null group goes before the 0 group on both
    //    engines (the order matters when a group's sum is a credit).
    {
        auto rs = StockSql::open(QStringLiteral(
            "SELECT Sum(InvoiceDetail.Quantity) AS SQuantity, InvoiceDetail.VendorK"
            " FROM InvoiceDetail LEFT JOIN Invoice ON InvoiceDetail.InvNomer = Invoice.InvNomer"
            " Where (InvoiceDetail.Status=0 or InvoiceDetail.Status is null) AND InvoiceDetail.ProductKey = ?"
            " GROUP BY InvoiceDetail.VendorK"
            " ORDER BY (case when InvoiceDetail.VendorK is null or InvoiceDetail.VendorK = 0 then 1 else 0 end),"
            " InvoiceDetail.VendorK NULLS FIRST"), {productKey});
        // Takes s units from the accepted receipts in order and leaves in s what they could not
        // cover. With remainders 10 and 5 and s = 12, the first drops to 0, s becomes 2, and the
        // second ends at 3. A negative s, a credit, is added to the first accepted receipt that is
        // not at 0: 10 with s = -4 becomes 14. Receipts at 0 are skipped, so a credit cannot
        // refill one that is used up; this is why the order of the groups matters.
        auto take = [&](double &s, auto accepts) {
            for (Receipt &r : receipts) {
                if (!accepts(r) || r.remainder == 0)
                    continue;
                if (r.remainder >= s) {
                    r.remainder -= s;
                    s = 0;
                    return;
                }
                s -= r.remainder;
                r.remainder = 0;
            }
        };
        for (; !rs->EOF_(); rs->MoveNext()) {
            double s = NzDouble(rs->Fields(QStringLiteral("SQuantity")));
            if (s == 0)
                continue;
            const int vendor = int(NzDouble(rs->Fields(QStringLiteral("VendorK"))));
            if (vendor != 0)
                take(s, [vendor](const Receipt &r) { return r.vendor == vendor; });
            // Whatever the vendor's own receipts did not cover, or the whole sum when no vendor is
            // recorded, is taken from any receipt, oldest first.
            if (s != 0)
                take(s, [](const Receipt &) { return true; });
        }
    }

    // 4. The vendors that received the item, and one empty element.
    struct Element
    {
        double quantity = 0;
        QString name;
        int key = 0;
    };
    std::vector<Element> elements;
    {
        auto rs = StockSql::open(QStringLiteral(
            "SELECT Sum(ReceiverDetail.Quantity) AS SumQuantity, Vendor.FullName, Vendor.VendorKey"
            " FROM (ReceiverDetail LEFT JOIN Receiver ON ReceiverDetail.ReceiverNomer = Receiver.ReceiverNomer)"
            " LEFT JOIN Vendor ON Receiver.Vendor = Vendor.VendorKey"
            " Where (ReceiverDetail.Status=0 or (ReceiverDetail.Status is null)) AND ReceiverDetail.ProductKey = ?"
            " GROUP BY Vendor.FullName, Vendor.VendorKey ORDER BY Vendor.FullName NULLS FIRST, Vendor.VendorKey NULLS FIRST"),
            {productKey});
        for (; !rs->EOF_(); rs->MoveNext())
            elements.push_back({0, NzText(rs->Fields(QStringLiteral("FullName"))).toString(),
                                int(NzDouble(rs->Fields(QStringLiteral("VendorKey"))))});
    }
    elements.push_back({0, QString(), 0});

    // 5. Each receipt's remainder goes to the first element of its vendor.
    for (const Receipt &r : receipts) {
        if (r.remainder == 0)
            continue;
        // Vendor keys that are Null were read as 0 on both sides, so receipts without a vendor
        // match the element with key 0. The break keeps a remainder from being counted twice when
        // several elements share a key.
        for (Element &e : elements) {
            if (e.key == r.vendor) {
                e.quantity += r.remainder;
                break;
            }
        }
    }

    // 6. The list.
    list.clear();
    list.addItem(QString());
    for (const Element &e : elements) {
        if (e.quantity != 0)
            list.addItem(StockSql::plainNumber(e.quantity) + QStringLiteral("    ") + e.name, e.key);
    }
}

}
