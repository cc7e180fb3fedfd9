/*
 * Copies one sales order into an open document in two reads: first the order with its customer,
 * then its detail lines, found by the order number that the first read returned. The header values
 * go in first, then the lines are written starting from the document's current row. The totals are
 * recalculated last, once shipping, discount and lines are all in place. A missing order ends the
 * work before any header value is changed.
 */
#include "workorders/SalesOrderIntake.h"

#include "core/Module1.h"
#include "workorders/WorkOrderDocument.h"

namespace WorkOrders {

namespace {

// A value of only spaces counts as blank too, so such a header text gives way to the order's.
bool blank(const QVariant &v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

double numberOf(const QVariant &v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

}

bool takeInSalesOrder(WorkOrderDocument &doc, int orderKey)
{
    ado::Connection &c = *Module1::RequireConnection();
    const ado::QueryResult order =
        c.query(QStringLiteral("select SOrder.InvKey, SOrder.InvNomer, SOrder.Customer, SOrder.ShipTo1, SOrder.ShipTo2, "
                               "SOrder.ShipTo3, SOrder.ShipTo4, SOrder.Terms, SOrder.Comments, SOrder.Salesperson, "
                               "SOrder.Notes, SOrder.KeyCode, SOrder.Statement, SOrder.Shipping, SOrder.Discount, "
                               "Customer.CompanyName, Customer.CustomNomer from SOrder LEFT JOIN Customer ON "
                               "SOrder.Customer = Customer.CustomerKey WHERE SOrder.InvKey = ?"),
                {orderKey});
    if (order.rows == 0) {
        doc.customerName = QStringLiteral(" ");
        return false;
    }
    const auto field = [&order](int column) { return order.value(0, column); };
    const QString number = field(1).toString().trimmed();
    doc.setHeader(QStringLiteral("Customer"), field(2));
    const QString before = doc.headerText(QStringLiteral("OrdNomer")).trimmed();
    // Orders taken in one after another build a list: "1001" followed by order 1002 becomes
    // "1001,1002".
    doc.setHeader(QStringLiteral("OrdNomer"), before.isEmpty() ? number : before + QLatin1Char(',') + number);
    if (doc.transfer())
        doc.setHeader(QStringLiteral("OrdKey"), orderKey);
    const char *const texts[] = {"ShipTo1", "ShipTo2", "ShipTo3", "ShipTo4", "Terms", "Comments",
                                 "Salesperson", "Notes", "KeyCode", "Statement"};
    // The index is tied to the select list above: texts[0] (ShipTo1) is column 3 and texts[9]
    // (Statement) is column 12, so a change to one list must be matched in the other.
    for (int i = 0; i < 10; ++i) {
        const QString column = QString::fromLatin1(texts[i]);
        if (blank(doc.header(column)))
            doc.setHeader(column, field(3 + i));
    }
    // Amounts add up over several orders, unlike the texts: 5 already in the header and 7.5 on the
    // order give 12.5. Null counts as 0 on either side.
    doc.setHeader(QStringLiteral("Shipping"), numberOf(doc.header(QStringLiteral("Shipping"))) + numberOf(field(13)));
    doc.setHeader(QStringLiteral("Discount"), numberOf(doc.header(QStringLiteral("Discount"))) + numberOf(field(14)));
    doc.customerName = field(15).isNull() ? QString() : field(15).toString();
    doc.SetChanged(true);

    const ado::QueryResult lines = c.query(
        QStringLiteral("SELECT OrderDetail.InvDetKey, OrderDetail.ProductKey, OrderDetail.ProductCode, OrderDetail.Description, "
                       "OrderDetail.Taxable, OrderDetail.Quantity, OrderDetail.UnitPrice FROM OrderDetail "
                       "WHERE OrderDetail.InvNomer = ? ORDER BY OrderDetail.InvDetKey"),
        {number});
    const QString docNumber = doc.headerText(QStringLiteral("InvNomer"));
    for (qsizetype i = 0; i < lines.rows; ++i) {
        int row = doc.currentRow;
        // An empty current line (no item, no description, no price) takes
        // the order line; otherwise a line is added.
        const bool fillCurrent = row >= 0 && row < doc.lineCount()
                                 && doc.lineText(row, QStringLiteral("ProductCode")).trimmed().isEmpty()
                                 && doc.lineText(row, QStringLiteral("Description")).trimmed().isEmpty()
                                 && doc.lineNumber(row, QStringLiteral("UnitPrice")) == 0;
        if (!fillCurrent)
            row = doc.addLine();
        // The next pass tests this row again; once it holds a code, a description or a price, the
        // following order line gets a row of its own.
        doc.currentRow = row;
        doc.setLineValue(row, QStringLiteral("OrdDetKey"), lines.value(i, 0));
        // The line carries the open document's number, not the order's; OrdDetKey is what ties it
        // to the order line.
        doc.setLineValue(row, QStringLiteral("InvNomer"), docNumber);
        doc.setLineValue(row, QStringLiteral("ProductCode"), Module1::NzText(lines.value(i, 2)));
        doc.setLineValue(row, QStringLiteral("Description"), Module1::NzText(lines.value(i, 3)));
        doc.setLineValue(row, QStringLiteral("Taxable"), lines.value(i, 4));
        doc.setLineValue(row, QStringLiteral("Quantity"), numberOf(lines.value(i, 5)));
        doc.setLineValue(row, QStringLiteral("UnitPrice"), numberOf(lines.value(i, 6)));
        doc.setLineValue(row, QStringLiteral("ProductKey"), lines.value(i, 1));
    }
    doc.CalculateTotals();
    return true;
}

}
