#include "workorders/OrderLines.h"

namespace WorkOrders {

QString orderLinesSql(bool purchase)
{
    if (!purchase)
        return QStringLiteral(
            "SELECT OrderDetail.InvNomer AS Sales_Order, SOrder.Date, "
            "COALESCE(OrderDetail.Quantity,0)-COALESCE(pAllocated1.Sum_Quantity,0) AS Allocated, "
            "OrderDetail.UnitPrice AS Price "
            "FROM (OrderDetail LEFT JOIN pAllocated1 ON OrderDetail.InvDetKey = pAllocated1.OrdDetKey) "
            "LEFT JOIN SOrder ON SOrder.InvNomer=OrderDetail.InvNomer "
            "WHERE SOrder.Status < 1 AND COALESCE(OrderDetail.Quantity,0)-COALESCE(pAllocated1.Sum_Quantity,0) > 0 "
            "AND OrderDetail.ProductKey = ? ORDER BY OrderDetail.InvDetKey");
    return QStringLiteral(
        "SELECT POrderDetail.POrdNomer, POrder.Date, "
        "COALESCE(POrderDetail.Quantity,0)-COALESCE(OnOrdered1.Sum_Quantity,0) AS OnOrdered, "
        "POrderDetail.UnitPrice, POrder.DateRequired "
        "FROM (POrderDetail LEFT JOIN OnOrdered1 ON POrderDetail.POrdDetKey = OnOrdered1.POrdDetKey) "
        "LEFT JOIN POrder ON POrder.POrdNomer=POrderDetail.POrdNomer "
        "WHERE (POrderDetail.Status=0 OR POrderDetail.Status IS NULL) "
        "AND COALESCE(POrderDetail.Quantity,0)-COALESCE(OnOrdered1.Sum_Quantity,0) > 0 "
        "AND POrderDetail.ProductKey = ? ORDER BY POrderDetail.POrdDetKey");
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
