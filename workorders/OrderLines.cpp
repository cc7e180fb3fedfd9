#include "workorders/OrderLines.h"

namespace WorkOrders {

// The quantity still open on each of the item's lines is the line's quantity
// less what live documents took of it, summed per line through the index on
// the taking documents' line reference (a view that totals every line of
// every document would read the whole table for one item).
QString orderLinesSql(bool purchase)
{
    if (!purchase)
        return QStringLiteral(
            "SELECT Sales_Order, Date, Allocated, Price FROM (SELECT OrderDetail.InvDetKey, "
            "OrderDetail.InvNomer AS Sales_Order, SOrder.Date AS Date, "
            "COALESCE(OrderDetail.Quantity,0)-COALESCE((SELECT Sum(InvoiceDetail.Quantity) FROM InvoiceDetail "
            "WHERE InvoiceDetail.OrdDetKey = OrderDetail.InvDetKey "
            "AND (InvoiceDetail.Status=0 OR InvoiceDetail.Status IS NULL)),0) AS Allocated, "
            "OrderDetail.UnitPrice AS Price "
            "FROM OrderDetail LEFT JOIN SOrder ON SOrder.InvNomer=OrderDetail.InvNomer "
            "WHERE SOrder.Status < 1 AND OrderDetail.ProductKey = ?) AS OpenLines "
            "WHERE Allocated > 0 ORDER BY InvDetKey");
    return QStringLiteral(
        "SELECT POrdNomer, Date, OnOrdered, UnitPrice, DateRequired FROM (SELECT POrderDetail.POrdDetKey, "
        "POrderDetail.POrdNomer AS POrdNomer, POrder.Date AS Date, "
        "COALESCE(POrderDetail.Quantity,0)-COALESCE((SELECT Sum(ReceiverDetail.ToDayReceiv) FROM ReceiverDetail "
        "WHERE ReceiverDetail.POrdDetKey = POrderDetail.POrdDetKey "
        "AND (ReceiverDetail.Status=0 OR ReceiverDetail.Status IS NULL)),0) AS OnOrdered, "
        "POrderDetail.UnitPrice AS UnitPrice, POrder.DateRequired AS DateRequired "
        "FROM POrderDetail LEFT JOIN POrder ON POrder.POrdNomer=POrderDetail.POrdNomer "
        "WHERE (POrderDetail.Status=0 OR POrderDetail.Status IS NULL) AND POrderDetail.ProductKey = ?) AS OpenLines "
        "WHERE OnOrdered > 0 ORDER BY POrdDetKey");
}

ado::QueryResult openOrderLines(ado::Connection &connection, int productKey, bool purchase)
{
    return connection.query(orderLinesSql(purchase), {productKey});
}

namespace {

struct TemplateUse
{
    const char *sql;
    const char *preposition; // documents use it "in", masters "for"
    const char *what;
};

// In the order the users are checked; the first that uses the template names
// itself in the refusal.
const TemplateUse templateUses[] = {
    {"SELECT count(*) FROM Invoice WHERE TemplateKey=?", "in", "invoices"},
    {"SELECT count(*) FROM Estimate WHERE TemplateKey=?", "in", "estimates"},
    {"SELECT count(*) FROM SOrder WHERE TemplateKey=?", "in", "sale orders"},
    {"SELECT count(*) FROM POrder WHERE TemplateKey=?", "in", "purchase orders"},
    {"SELECT count(*) FROM Receiver WHERE TemplateKey=?", "in", "item lists"},
    {"SELECT count(*) FROM Payment WHERE TemplateKey=?", "in", "payments"},
    {"SELECT count(*) FROM PaymentVen WHERE TemplateKey=?", "in", "payments"},
    {"SELECT count(*) FROM Product WHERE TemplateKey=?", "in", "products"},
    {"SELECT count(*) FROM Customer WHERE TemplateKey=?", "for", "customers"},
    {"SELECT count(*) FROM Vendor WHERE TemplateKey=?", "for", "vendors"},
};

}

QString templateDeleteRefusal(ado::Connection &connection, int templateKey, const QString &formName)
{
    // The return tickets' and the lists' templates belong to the program.
    if (formName.endsWith(QLatin1String("RMA")) || formName.indexOf(QLatin1String("list"), 1, Qt::CaseInsensitive) > 0)
        return QStringLiteral("You can not delete this template");
    for (const TemplateUse &use : templateUses) {
        const qlonglong count = connection.scalar(QString::fromLatin1(use.sql), {templateKey}).toLongLong();
        if (count <= 0)
            continue;
        return QStringLiteral("You can not delete this template because you use it %1 %2 %3")
            .arg(QString::fromLatin1(use.preposition))
            .arg(count)
            .arg(QString::fromLatin1(use.what));
    }
    return {};
}

}
