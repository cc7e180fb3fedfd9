/*
 * Fills an item receipt from a purchase order and supplies the list of orders to pick from.
 * receivePurchaseOrder reads the order's header, then its lines through readOrderLinesToReceive,
 * and only then writes to the receipt. Each line arrives with the quantity that other receipts
 * have already taken, and toReceive turns this into what is left to receive. The receipt's rows
 * are reused from the top, surplus rows are blanked, and the totals come last.
 */
#include "purchasing/ReceivePOrder.h"

#include "core/Module1.h"
#include "platform/ado/Connection.h"
#include "purchasing/PurchaseShared.h"

#include <QDateTime>

namespace Purchasing {

// Ordered 10 with 4 received before leaves 6. If 12 were received before, the result is 0 and not
// -2, so an over-received line never proposes a negative quantity.
double OrderLineToReceive::toReceive() const
{
    const double rest = ordered - receivedBefore;
    return rest > 0 ? rest : 0.0;
}

namespace {

QString buildOrderLinesQuery(ado::Engine engine)
{
    // One seek per order line through the receipt lines' POrdDetKey index,
    // which carries what the sum reads; voided and waiting receipts (status
    // other than 0) received nothing. A server sums them in a lateral select
    // joined to each line: as a scalar subquery of the select list it ran
    // the same seeks at about twice the cost.
    const QString columns = QStringLiteral(
        "SELECT POrderDetail.POrdDetKey, POrderDetail.ProductKey, POrderDetail.ProductCode, POrderDetail.Description,"
        " POrderDetail.Taxable, POrderDetail.Quantity, POrderDetail.UnitPrice, POrderDetail.POrdNomer, %1,"
        " POrderDetail.Warehouse, POrderDetail.Customer, POrderDetail.Warranty, POrderDetail.Serial, POrderDetail.ItemType,"
        " Warehouse.FullName AS WarehouseName, Customer.FullName AS CustomerName FROM %2"
        " LEFT JOIN Warehouse ON POrderDetail.Warehouse = Warehouse.PKey)"
        " LEFT JOIN Customer ON POrderDetail.Customer = Customer.CustomerKey"
        " WHERE POrderDetail.POrdNomer = ? ORDER BY POrderDetail.POrdDetKey");
    // The receipt being filled is left out of the sum by its number, so quantities it has already
    // stored do not count as received before. In both forms this text stands ahead of the outer
    // WHERE, so its "?" is bound first and the order number second.
    const QString received = QStringLiteral(
        "SELECT Sum(ReceiverDetail.ToDayReceiv)%1 FROM ReceiverDetail WHERE ReceiverDetail.POrdDetKey = POrderDetail.POrdDetKey"
        " AND ReceiverDetail.ReceiverNomer <> ? AND (ReceiverDetail.Status = 0 OR ReceiverDetail.Status IS NULL)");
    // The shared text closes one bracket after the Warehouse join, so the table part put in here
    // must leave exactly one open, in this form and in the one below.
    if (engine == ado::Engine::PostgreSQL)
        return columns.arg(QStringLiteral("Received.Sum_ToDayReceiv"),
                           QStringLiteral("((POrderDetail LEFT JOIN LATERAL (%1) AS Received ON true)")
                               .arg(received.arg(QStringLiteral(" AS Sum_ToDayReceiv"))));
    return columns.arg(QStringLiteral("(%1) AS Sum_ToDayReceiv").arg(received.arg(QString())),
                       QStringLiteral("(POrderDetail"));
}

// A cell read as poNumber and poText read it, numbers and texts taken from
// the row without a QVariant.
double lineNumber(const ado::RowReader &r, int col)
{
    switch (r.kind(col)) {
    case ado::CellStore::Null:
        return 0;
    case ado::CellStore::Int:
        return double(r.intValue(col));
    case ado::CellStore::Double:
        return r.doubleValue(col);
    default:
        // Other kinds of cell, text among them, take the slower way through a QVariant, so the
        // result is the same as poNumber's.
        return poNumber(r.value(col));
    }
}

QString lineText(const ado::RowReader &r, int col)
{
    switch (r.kind(col)) {
    case ado::CellStore::Null:
        return QString();
    case ado::CellStore::Text:
        return r.text(col);
    default:
        return poText(r.value(col));
    }
}

}

QString orderLinesToReceiveQuery(ado::Engine engine)
{
    // Built once: the connection finds its kept statement by the same text.
    static const QString file = buildOrderLinesQuery(ado::Engine::SQLite);
    static const QString server = buildOrderLinesQuery(ado::Engine::PostgreSQL);
    // Every engine other than PostgreSQL gets the database-file form.
    return engine == ado::Engine::PostgreSQL ? server : file;
}

// Cells are read by their position in the select list, so a column added or moved there shifts the
// numbers used here. Position 7, the order number, is not read, as the caller passed it in. Both
// numbers are trimmed before they are compared.
QList<OrderLineToReceive> readOrderLinesToReceive(const QString &orderNumber, const QString &receiptNumber)
{
    const ado::ConnectionPtr conn = Module1::RequireConnection();
    QList<OrderLineToReceive> lines;
    // Each row goes straight into its line; no result is kept.
    conn->readRows(orderLinesToReceiveQuery(conn->engine()), {receiptNumber.trimmed(), orderNumber.trimmed()},
                   [&lines](const ado::RowReader &r) {
                       OrderLineToReceive &l = lines.emplace_back();
                       l.lineKey = int(lineNumber(r, 0));
                       l.productKey = int(lineNumber(r, 1));
                       l.productCode = lineText(r, 2);
                       l.description = lineText(r, 3);
                       l.taxable = lineText(r, 4);
                       l.ordered = lineNumber(r, 5);
                       l.unitPrice = lineNumber(r, 6);
                       // Null, when no other receipt has this line, becomes 0, so the whole
                       // ordered quantity is still to be received.
                       l.receivedBefore = lineNumber(r, 8);
                       l.warehouse = int(lineNumber(r, 9));
                       // A line without a location gets key 1, the same default the blanked rows
                       // receive in receivePurchaseOrder.
                       if (l.warehouse == 0)
                           l.warehouse = 1;
                       l.customer = int(lineNumber(r, 10));
                       // A Null warranty leaves the field as it was created. A text is turned into
                       // a date, and an empty text counts as no warranty.
                       if (r.kind(11) != ado::CellStore::Null) {
                           QVariant warranty = r.value(11);
                           if (warranty.typeId() == QMetaType::QString) // a date kept as text that is no ISO date
                               warranty = warranty.toString().isEmpty()
                                   ? QVariant()
                                   : QVariant(QDateTime::fromString(warranty.toString(), Qt::ISODate));
                           l.warranty = warranty;
                       }
                       l.serial = lineText(r, 12);
                       l.itemType = int(lineNumber(r, 13));
                       l.warehouseName = lineText(r, 14);
                       l.customerName = lineText(r, 15);
                   });
    return lines;
}

// With a vendor key only that vendor's orders with status 0 or Null are listed. With 0 or less,
// orders of all vendors and of any status are. The newest come first, and the higher key goes
// first among orders of one date.
ado::QueryResult pickableOrders(int vendorKey)
{
    const QString sql = QStringLiteral(
        "select POrder.POrdKey, POrder.POrdNomer, POrder.Date, Vendor.CompanyName, POrder.Total"
        " from POrder LEFT JOIN Vendor ON POrder.Vendor = Vendor.VendorKey%1"
        " order by POrder.Date desc, POrder.POrdKey desc");
    if (vendorKey > 0)
        return Module1::RequireConnection()->query(
            sql.arg(QStringLiteral(" where POrder.Vendor = ? and (POrder.Status = 0 or POrder.Status is null)")), {vendorKey});
    return Module1::RequireConnection()->query(sql.arg(QString()));
}

bool receivePurchaseOrder(ReceiverDocument &doc, int pordKey)
{
    const ado::ConnectionPtr conn = Module1::RequireConnection();
    const ado::QueryResult order = conn->query(
        QStringLiteral("select POrder.POrdKey, POrder.Vendor, POrder.POrdNomer, POrder.TaxRate, POrder.Tax,"
                       " POrder.DiscountProc, POrder.Shipping, POrder.Discount, Vendor.CompanyName, Vendor.VendorNomer"
                       " from POrder LEFT JOIN Vendor ON POrder.Vendor = Vendor.VendorKey WHERE POrder.POrdKey = ?"),
        {pordKey});
    // An unknown order key ends here, before anything in the receipt has changed.
    if (order.rows == 0)
        return false;
    const QString orderNumber = poText(order.value(0, 2));
    // Read the lines first: a failing query leaves the receipt as it was.
    const QList<OrderLineToReceive> lines = readOrderLinesToReceive(orderNumber, doc.pbReceiverNomer);

    doc.setHeader(QStringLiteral("Vendor"), order.value(0, 1));
    doc.setHeader(QStringLiteral("POrdNomer"), orderNumber);
    doc.setHeader(QStringLiteral("POrdKey"), pordKey);
    static const char *const copied[] = {"TaxRate", "Tax", "DiscountProc", "Shipping", "Discount"};
    // The names in copied stand in the order of the query's columns 3 to 7, so the two lists must
    // change together. A Null amount becomes 0.
    for (int i = 0; i < 5; ++i)
        doc.setHeader(QLatin1String(copied[i]), poNumber(order.value(0, 3 + i)));
    doc.vendorName = poText(order.value(0, 8));
    doc.vendorNumber = poText(order.value(0, 9));
    doc.pbVendor = int(poNumber(order.value(0, 1)));
    doc.SetChanged(true);

    // The flag is held false while the cells are written one by one. Its earlier value, not simply
    // true, is put back before the totals run.
    const bool gridReady = doc.GridReady;
    doc.GridReady = false;
    int row = 0;
    for (const OrderLineToReceive &l : lines) {
        // Existing rows are overwritten from the top and new ones are added only when the order
        // has more lines. An order of 3 lines in a receipt of 5 fills rows 0 to 2 and leaves rows
        // 3 and 4 to the blanking below.
        if (row >= doc.lineCount())
            doc.addLine();
        // The order line's key ties the receipt line to it. The sum of received quantities goes by
        // this key, so later receipts of the same order can count this one.
        doc.setLineValue(row, QStringLiteral("POrdDetKey"), l.lineKey);
        doc.setLineValue(row, QStringLiteral("ProductCode"), l.productCode);
        doc.setLineValue(row, QStringLiteral("Description"), l.description);
        doc.setLineValue(row, QStringLiteral("Taxable"), l.taxable);
        doc.setLineValue(row, QStringLiteral("Quantity"), l.ordered);
        doc.setLineValue(row, QStringLiteral("UnitPrice"), l.unitPrice);
        doc.setLineValue(row, QStringLiteral("ProductKey"), l.productKey);
        doc.setLineValue(row, QStringLiteral("Received"), l.receivedBefore);
        // The receiving price starts as the order's unit price.
        doc.setLineValue(row, QStringLiteral("ReceivPrice"), l.unitPrice);
        // The proposal is what is still open, while Quantity above keeps the full ordered amount.
        doc.setLineValue(row, QStringLiteral("ToDayReceiv"), l.toReceive());
        doc.setLineValue(row, QStringLiteral("Warehouse"), l.warehouse);
        doc.setLineValue(row, QStringLiteral("WarehouseName"), l.warehouseName);
        doc.setLineValue(row, QStringLiteral("Customer"), l.customer);
        doc.setLineValue(row, QStringLiteral("FullName"), l.customerName);
        doc.setLineValue(row, QStringLiteral("Warranty"), l.warranty);
        doc.setLineValue(row, QStringLiteral("Serial"), l.serial);
        doc.setLineValue(row, QStringLiteral("ItemType"), l.itemType);
        ++row;
    }
    // Lines past the order's are blanked; the save does not store them.
    for (; row < doc.lineCount(); ++row) {
        // Numbers and keys are set to 0, texts to empty and the warranty to Null, so nothing of an
        // earlier order stays in these rows or enters the totals. The rows themselves are not
        // removed.
        for (const char *c : {"POrdDetKey", "Quantity", "UnitPrice", "ProductKey", "Received", "ReceivPrice", "ToDayReceiv",
                              "Customer", "ItemType", "Extention", "Costs"})
            doc.setLineValue(row, QLatin1String(c), 0);
        for (const char *c : {"ProductCode", "Description", "Taxable", "WarehouseName", "FullName"})
            doc.setLineValue(row, QLatin1String(c), QString());
        doc.setLineValue(row, QStringLiteral("Warranty"), QVariant());
        doc.setLineValue(row, QStringLiteral("Warehouse"), 1);
    }
    doc.GridReady = gridReady;
    // The first line becomes the current one, or -1 when the receipt has no lines at all.
    doc.currentRow = doc.lineCount() > 0 ? 0 : -1;
    doc.CalculateTotals();
    return true;
}

}
