/*
 * Holds one fixed table of facts per document kind and answers lookups from it by enum value or by
 * name. documentKindFacts indexes the table directly, while documentKindFromName goes through a
 * hash built from the same rows, so names and kinds stay in step. The tables are built on first
 * use and not changed afterwards, so the references handed out stay valid until the program ends.
 */
#include "core/DocumentKind.h"

#include <QHash>

namespace {

namespace Right = Module1::Right;
using K = DocumentKind;

// Indexed by the enum's value.
const std::array<DocumentKindFacts, 13> &facts()
{
    // Rows must stand in the enum's order, because the lookup uses the enum value as index and
    // does not check the row's kind. A new kind needs the size 13 raised here and in
    // allDocumentKinds; with too few rows the array would still compile and end in a zeroed row
    // whose name is null. Adjustments share table "Receiver" with item receipts and are marked
    // there by TxnType 4.
    static const std::array<DocumentKindFacts, 13> table = {{
        {K::Invoice, "Invoice", "Invoice", "InvKey", "InvNomer", 0, Right::InvoiceList,
         Right::InvoiceNew, Right::InvoiceEdit, "Invoices", "Invoice", "Invoice", ListKind::Invoices},
        {K::SaleReceipt, "SaleReceipt", "Invoice", "InvKey", "InvNomer", 1, Right::SalesReceiptList,
         Right::SalesReceiptNew, Right::SalesReceiptEdit, "Sales Receipts", "Invoice", "SaleReceipt",
         ListKind::SalesReceipts},
        {K::WorkOrder, "WorkOrder", "Invoice", "InvKey", "InvNomer", 2, Right::WorkOrderList, Right::WorkOrderNew,
         Right::WorkOrderEdit, "Work Orders", "InvoiceO", "WorkOrder", ListKind::WorkOrders},
        {K::Transfer, "Transfer", "Invoice", "InvKey", "InvNomer", 3, Right::TransferList,
         Right::TransferNew, Right::TransferEdit, "Transfers", "InvoiceO", "Transfer", ListKind::Transfers},
        {K::Order, "Order", "SOrder", "InvKey", "InvNomer", -1, Right::OrderList, Right::OrderNew,
         Right::SOrderEdit, "Sale Orders", "Invoice", "Order", ListKind::SalesOrders},
        {K::Estimate, "Estimate", "Estimate", "InvKey", "InvNomer", -1, Right::EstimateList,
         Right::EstimateNew, Right::EstimateEdit, "Estimates", "Invoice", "Estimate", ListKind::Estimates},
        {K::CustomerRMA, "CustomerRMA", "CustomerRMA", "InvKey", "InvNomer", -1, Right::RMAList, Right::RMANew,
         Right::RMAEdit, "RMA tickets", "CustomerRMA", "CustomerRMA", ListKind::CustomerRMA},
        {K::VendorRMA, "VendorRMA", "", "", "", -1, std::nullopt, std::nullopt, std::nullopt, "Vendor RMA", "", "",
         ListKind::VendorRMA},
        {K::POrder, "POrder", "POrder", "POrdKey", "POrdNomer", -1, Right::POrderList, Right::POrderNew,
         Right::POrderEdit, "Purchase Orders", "POrder", "POrder", ListKind::PurchaseOrders},
        {K::Receiver, "Receiver", "Receiver", "ReceiverKey", "ReceiverNomer", -1, Right::ReceiveList,
         Right::ReceiveNew, Right::ReceivingEdit, "Item Receipts", "Receiver", "Receiver", ListKind::Receiving},
        {K::Adjustment, "Adjustment", "Receiver", "ReceiverKey", "ReceiverNomer", 4,
         Right::AdjustingList, Right::AdjustingNew, Right::AdjustingEdit, "Adjustments", "Receiver", "Adjustment",
         ListKind::Adjustments},
        {K::Payment, "Payment", "Payment", "PaymentKey", "PaymentNomer", -1, Right::PaymentList,
         Right::PaymentNew, Right::PaymentEdit, "Payments", "Payment", "Payment", ListKind::CustomerPayments},
        {K::PaymentVen, "PaymentVen", "PaymentVen", "PaymentKey", "PaymentNomer", -1, Right::PayList,
         Right::PayNew, Right::PayEdit, "Payments to Vendors", "Payment", "PaymentVen", ListKind::VendorPayments},
    }};
    return table;
}

}

const std::array<DocumentKind, 13> &allDocumentKinds()
{
    static const std::array<DocumentKind, 13> kinds = {K::Invoice,    K::SaleReceipt, K::WorkOrder, K::Transfer, K::Order,
                                                       K::Estimate,   K::CustomerRMA, K::VendorRMA, K::POrder,   K::Receiver,
                                                       K::Adjustment, K::Payment,     K::PaymentVen};
    return kinds;
}

const DocumentKindFacts &documentKindFacts(DocumentKind kind)
{
    // There is no bounds check: a number cast to DocumentKind must lie from 0 to 12.
    return facts()[std::size_t(kind)];
}

std::optional<DocumentKind> documentKindFromName(QStringView name)
{
    // Filled once, on the first call. "Order" is found here, but its table name "SOrder" is not.
    static const QHash<QString, DocumentKind> byName = [] {
        QHash<QString, DocumentKind> h;
        for (const DocumentKindFacts &f : facts())
            h.insert(QString::fromLatin1(f.name), f.kind);
        return h;
    }();
    const auto it = byName.constFind(name.toString());
    if (it == byName.constEnd())
        return std::nullopt;
    return *it;
}

QString documentKindName(DocumentKind kind)
{
    return QString::fromLatin1(documentKindFacts(kind).name);
}

bool isInvoiceTableKind(DocumentKind kind)
{
    // Must agree with the rows whose table is "Invoice", TxnType 0 to 3.
    return kind == K::Invoice || kind == K::SaleReceipt || kind == K::WorkOrder || kind == K::Transfer;
}

bool isSalesKind(DocumentKind kind)
{
    // The same four kinds have "Invoice" as their editor in the table; work orders and transfers
    // have "InvoiceO".
    return kind == K::Invoice || kind == K::SaleReceipt || kind == K::Order || kind == K::Estimate;
}
