#include "mainwindow/LoginEffects.h"

#include "platform/Ini.h"

using K = ListKind::Kind;

namespace LoginEffects {

namespace {
struct Item
{
    const char *column;
    const char *name;
    enum Group { Always, UnderNew, UnderActions, OnlyHide } group;
};

// Rows of the rights table that change the main window, in table order.
const Item items[] = {
    {"VendorNew", "mnuNewVendor", Item::UnderNew},
    {"POrderNew", "cmdNewPorder", Item::Always}, {"POrderNew", "mnuNewPOrder", Item::UnderNew},
    {"ReceiveNew", "cmdnewReceive", Item::Always}, {"ReceiveNew", "mnuNewReceiver", Item::UnderNew},
    {"PayNew", "mnuNewPay", Item::UnderNew},
    {"CustomerNew", "cmdNewCustomer", Item::Always}, {"CustomerNew", "mnuNewCustomer", Item::UnderNew},
    {"EstimateNew", "mnuNewEstimate", Item::UnderNew},
    {"OrderNew", "cmdNewOrder", Item::Always}, {"OrderNew", "mnuNewOrder", Item::UnderNew},
    {"InvoiceNew", "cmdnewInvoice", Item::Always}, {"InvoiceNew", "mnuNewInvoice", Item::UnderNew},
    {"PaymentNew", "cmdNewPayment", Item::Always}, {"PaymentNew", "mnuNewPayment", Item::UnderNew},
    {"ProductNew", "mnuNewProduct", Item::UnderNew}, {"ProductNew", "mnuReplicateItem", Item::UnderNew},
    {"SalesReceiptNew", "cmdSaleReceipt", Item::Always}, {"SalesReceiptNew", "mnuNewSalesReceipt", Item::UnderNew},
    {"WorkOrderNew", "cmdNewManufacture", Item::Always}, {"WorkOrderNew", "mnuNewWorkOrder", Item::UnderNew},
    {"TransferNew", "mnuNewTransfer", Item::UnderNew},
    {"AllowImport", "mnuImportMorlen", Item::OnlyHide},
    {"CustomerList", "mnuListCustomer", Item::Always},
    {"VendorList", "mnuListVendor", Item::Always},
    {"ProductList", "mnuListProduct", Item::Always},
    {"InvoiceList", "cmdInvoice", Item::Always}, {"InvoiceList", "mnuListInvoices", Item::UnderActions},
    {"OrderList", "mnuListSalesOrders", Item::UnderActions},
    {"POrderList", "cmdOrder", Item::Always}, {"POrderList", "mnuListPOrders", Item::UnderActions},
    {"ReceiveList", "mnuListReceiving", Item::UnderActions},
    {"EstimateList", "mnuListEstimates", Item::UnderActions},
    {"SalesReceiptList", "mnuListSalesReceipts", Item::UnderActions},
    {"RMAList", "mnuRMA", Item::UnderActions},
    {"PaymentList", "cmdPayment", Item::Always}, {"PaymentList", "mnuListCustPayments", Item::UnderActions},
    {"PayList", "mnuListPayVendors", Item::UnderActions},
    {"Report", "mnuListReports", Item::UnderActions},
    {"TransferList", "mnuListTransfers", Item::UnderActions},
    {"AdjustingList", "mnuListAdjusting", Item::UnderActions},
    {"WorkOrderList", "mnuListWorkOrders", Item::UnderActions},
    {"Company", "mnuListCompany", Item::Always}, {"Company", "mnuOurCompany", Item::Always},
    {"DbBackup", "mnuBackup", Item::Always},
    {"DbRestore", "mnuRestore", Item::Always},
    {"AllowNew", "mnuFileNew", Item::OnlyHide}, {"AllowNew", "mnuNewSQL", Item::OnlyHide},
    {"AllowOpen", "mnuFileOpen", Item::OnlyHide},
};

const char *const newColumns[] = {"VendorNew", "POrderNew", "ReceiveNew", "PayNew", "CustomerNew",
                                  "EstimateNew", "OrderNew", "InvoiceNew", "PaymentNew", "ProductNew",
                                  "SalesReceiptNew", "WorkOrderNew", "TransferNew", "AdjustingNew", "LocationNew"};
const char *const actionColumns[] = {"InvoiceList", "RMAList", "POrderList", "PaymentList", "PayList",
                                     "ReceiveList", "Report", "OrderList", "EstimateList", "TransferList",
                                     "AdjustingList", "SalesReceiptList", "WorkOrderList"};

struct NavRow
{
    const char *condition; // rights column (list 0) or menu item (list 1); nullptr: always
    const char *key;
    const char *fileDefault;
    const char *fixed;
    int kind;
    bool sub;
};

const NavRow actionRows[] = {
    {"POrderList", "PurchaseOrders", "Purchase Orders", "Purchase Orders", K::PurchaseOrders, false},
    {"ReceiveList", "Receiving", "Receiving", "Receiving", K::Receiving, false},
    {"PayList", "VendorPayments", "Vendor Payments", "Payments to Vendors", K::VendorPayments, false},
    {"EstimateList", "Estimates", "Estimates", "Estimates", K::Estimates, false},
    {"OrderList", "SalesOrders", "Sales Orders", "Sales Orders", K::SalesOrders, false},
    {"InvoiceList", "Invoices", "Invoices", "Invoices", K::Invoices, false},
    {"PaymentList", "CustomerPayments", "Customer Payments", "Customers Payments", K::CustomerPayments, false},
    {"SalesReceiptList", "SalesReceipts", "Sales Receipts", "Sales Receipts", K::SalesReceipts, false},
    {"RMAList", "CustomerRMA", "RMA tickets", "RMA tickets", K::CustomerRMA, false},
    {"WorkOrderList", "WorkOrders", "Work Orders", "Work Orders", K::WorkOrders, false},
    {"TransferList", "Transfers", "Transfers", "Transfers", K::Transfers, false},
    {"AdjustingList", "AdjustInventory", "Adjust Inventory", "Adjusting inventory", K::Adjustments, false},
    {"Report", "Reports", "Reports", "Reports", K::Reports, false},
};

const NavRow listRows[] = {
    {"mnuListProduct", "Items", "Items", "Items", K::Items, false},
    {"mnuListVendor", "Vendors", "Vendors:Contracts", "Vendors", K::Vendors, false},
    {"mnuListVendor", "VendorTypes", " Vendor Types", "  Vendor Types", K::VendorTypes, true},
    {"mnuListCustomer", "Customers", "Customers:Jobs", "Customers:Job", K::Customers, false},
    {"mnuListCustomer", "CustomerTypes", " Customer Types", "  Customer Types", K::CustomerTypes, true},
    {"mnuListCustomer", "JobTypes", " Job Types", "  Job types", K::JobTypes, true},
    {"mnuListCompany", "Company", "Company & Locations", "Company & Locations", K::CompanyLocations, false},
    {nullptr, "PaymentTerms", " Payment Terms", "  Payment Terms", K::PaymentTerms, true},
    {nullptr, "PaymentMethods", " Payment Methods", "  Payment Methods", K::PaymentMethods, true},
    {nullptr, "CustomerMessages", " Customer Messages", "  Customer Messages", K::CustomerMessages, true},
    {nullptr, "TaxCodeList", " Tax Code List", "  Tax Code List", K::TaxCodes, true},
    {nullptr, "ShipViaList", " Ship Via List", "  Ship Via List", K::ShipVia, true},
};

bool any(const Rights &rights, const auto &columns)
{
    for (const char *c : columns)
        if (rights.allowed(QString::fromLatin1(c)))
            return true;
    return false;
}
}

const QStringList &governedNames()
{
    static const QStringList names = [] {
        QStringList n{QStringLiteral("cmdPOS"), QStringLiteral("mnuNew"), QStringLiteral("mnuActions")};
        for (const Item &i : items)
            if (!n.contains(QLatin1String(i.name)))
                n << QString::fromLatin1(i.name);
        return n;
    }();
    return names;
}

void applyUser(const Rights &rights, const IsVisible &isVisible, const SetVisible &setVisible)
{
    setVisible(QStringLiteral("cmdPOS"), rights.allowed(Module1::Right::SalesReceiptNew));
    const bool newMenu = any(rights, newColumns);
    const bool actionsMenu = any(rights, actionColumns);
    setVisible(QStringLiteral("mnuNew"), newMenu);
    setVisible(QStringLiteral("mnuActions"), actionsMenu);
    for (const Item &i : items) {
        const QString name = QString::fromLatin1(i.name);
        const bool value = rights.allowed(QString::fromLatin1(i.column));
        switch (i.group) {
        case Item::UnderNew:
            if (newMenu)
                setVisible(name, value);
            break;
        case Item::UnderActions:
            if (actionsMenu)
                setVisible(name, value);
            break;
        case Item::OnlyHide:
            if (!value)
                setVisible(name, false);
            break;
        case Item::Always:
            setVisible(name, value);
            break;
        }
    }
    Q_UNUSED(isVisible);
}

QList<Navigation::Entry> userEntries(int list, const Rights &rights, const IsVisible &isVisible,
                                     const QString &captionFile)
{
    QList<Navigation::Entry> out;
    auto add = [&](const NavRow &r) {
        QString caption;
        if (captionFile.isEmpty()) {
            caption = QString::fromUtf8(r.fixed);
        } else {
            caption = modINI::ReadIniValue(captionFile, QStringLiteral("MainForm"), QString::fromLatin1(r.key),
                                           QString::fromUtf8(r.fileDefault));
            if (r.sub)
                caption.prepend(QStringLiteral("  "));
        }
        out.append({caption, r.kind});
    };
    if (list == 0) {
        for (const NavRow &r : actionRows)
            if (rights.allowed(QString::fromLatin1(r.condition)))
                add(r);
    } else {
        for (const NavRow &r : listRows)
            if (!r.condition || isVisible(QString::fromLatin1(r.condition)))
                add(r);
    }
    return out;
}

}
