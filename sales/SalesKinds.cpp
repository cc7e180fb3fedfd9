#include "sales/SalesKinds.h"

#include "core/Numbering.h"

#include <QList>

namespace Sales {

const KindInfo &kindInfo(const QString &regim)
{
    using R = Module1::Right::Id;
    static const QList<KindInfo> kinds = {
        {QStringLiteral("Invoice"), QStringLiteral("Invoice"), QStringLiteral("Invoice "), QStringLiteral("Invoice Number"),
         QStringLiteral("Invoice"), QStringLiteral("InvoiceDetail"), 0, 1019, R::InvoiceNew, R::InvoiceEdit,
         &Module1::NextInvoiceNumber},
        {QStringLiteral("SaleReceipt"), QStringLiteral("Sales Receipt"), QStringLiteral("Sales Receipt"),
         QStringLiteral("Receipt No."), QStringLiteral("Invoice"), QStringLiteral("InvoiceDetail"), 1, 1019,
         R::SalesReceiptNew, R::SalesReceiptEdit, &Module1::NextSaleReceiptNumber},
        {QStringLiteral("Order"), QStringLiteral("Sales Order"), QStringLiteral("Sales Order"), QStringLiteral("Order Number"),
         QStringLiteral("SOrder"), QStringLiteral("OrderDetail"), -1, 1016, R::OrderNew, R::SOrderEdit,
         &Module1::NextSOrderNumber},
        {QStringLiteral("Estimate"), QStringLiteral("Estimate"), QStringLiteral("Estimate"), QStringLiteral("Estimate Number"),
         QStringLiteral("Estimate"), QStringLiteral("EstimateDetail"), -1, 1700, R::EstimateNew, R::EstimateEdit,
         &Module1::NextEstimateNumber},
    };
    for (const KindInfo &k : kinds)
        if (k.regim == regim)
            return k;
    return kinds.first();
}

}
