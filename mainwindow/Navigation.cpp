#include "mainwindow/Navigation.h"
#include "platform/ProgramName.h"

#include "platform/Ini.h"

#include <QHash>

using K = ListKind::Kind;

namespace Navigation {

QString appTitle()
{
    return ProgramName::name();
}

namespace {
constexpr int VersionMajor = 4;
constexpr int VersionMinor = 1;
constexpr int VersionRevision = 80;

struct Row
{
    int kind;
    const char *fixed;
    const char *key;          // nullptr: not in the caption file
    const char *fileDefault;  // the caption when the key is missing
    bool sub;
};

// Fixed captions keep their blanks as the lists have always shown them.
const Row actionRows[] = {
    {K::Home, "Home", "Home", "Home", false},
    {K::Overview, "Overview", "Overview", "Overview", false},
    {K::PurchaseOrders, "Purchase Orders", "PurchaseOrders", "Purchase Orders", false},
    {K::Receiving, "Receiving", "Receiving", "Receiving", false},
    {K::VendorPayments, "Vendor Payments", "VendorPayments", "Vendor Payments", false},
    {K::Estimates, "Estimates", "Estimates", "Estimates", false},
    {K::SalesOrders, "Sales Orders", "SalesOrders", "Sales Orders", false},
    {K::Invoices, "Invoices", "Invoices", "Invoices", false},
    {K::CustomerPayments, "Customer Payments", "CustomerPayments", "Customer Payments", false},
    {K::SalesReceipts, "Sales Receipts", "SalesReceipts", "Sales Receipts", false},
    {K::CustomerRMA, "RMA tickets", "CustomerRMA", "RMA tickets", false},
    {K::WorkOrders, "Work Orders", "WorkOrders", "Work Orders", false},
    {K::Transfers, "Transfers", "Transfers", "Transfers", false},
    {K::Adjustments, "Adjust inventory", "AdjustInventory", "Adjust Inventory", false},
    {K::Reports, "Reports", "Reports", "Reports", false},
};

const Row listRows[] = {
    {K::Items, " Items", "Items", "Items", false},
    {K::Vendors, "Vendors", "Vendors", "Vendors:Contracts", false},
    {K::VendorTypes, " Vendor Types", "VendorTypes", " Vendor Types", true},
    {K::Customers, "Customers", "Customers", "Customers:Jobs", false},
    {K::CustomerTypes, " Customer Types", "CustomerTypes", " Customer Types", true},
    {K::JobTypes, "  Job types", "JobTypes", " Job Types", true},
    {K::CompanyLocations, "Company & Locations", "Company", "Company & Locations", false},
    {K::PaymentTerms, "Payment Terms", "PaymentTerms", " Payment Terms", true},
    {K::PaymentMethods, "Payment Methods", "PaymentMethods", " Payment Methods", true},
    {K::CustomerMessages, "Customer Messages", "CustomerMessages", " Customer Messages", true},
    {K::TaxCodes, "Tax Code List", "TaxCodeList", " Tax Code List", true},
    {K::ShipVia, "Ship Via List", "ShipViaList", " Ship Via List", true},
    {K::Currencies, "Currencies", nullptr, "  Currencies", false},
    {K::Accounts, "Accounts", nullptr, "  Accounts", false},
};

const Kind kindTable[] = {
    {K::Home, PanelKind::Home, {}, false, "Home", false, "Home - "},
    {K::Overview, PanelKind::Overview, {}, false, "Overview", false, "Overview - "},
    {K::PurchaseOrders, PanelKind::DocumentList, "POrder", true, "Purchase Order List", true, "Purchase Orders - "},
    {K::Receiving, PanelKind::DocumentList, "Receiver", true, "Receive items list", true, "Receiving - "},
    {K::VendorPayments, PanelKind::DocumentList, "PaymentVen", true, "Payment to Vendor List", true, "Payments to Vendor - "},
    {K::Estimates, PanelKind::DocumentList, "Estimate", true, "Estimates List", false, "Estimates - "},
    {K::SalesOrders, PanelKind::DocumentList, "Order", true, "Sales Orders ", true, "Sale Orders - "},
    {K::Invoices, PanelKind::DocumentList, "Invoice", false, "Invoice List", true, "Invoices - "},
    {K::CustomerPayments, PanelKind::DocumentList, "Payment", true, "Payment List", false, "Payments - "},
    {K::SalesReceipts, PanelKind::DocumentList, "SaleReceipt", false, "Sales Receipts List", false, "Sales Receipts - "},
    {K::CustomerRMA, PanelKind::DocumentList, "CustomerRMA", true, "Customer RMA List", false, "Customer RMA List - "},
    {K::VendorRMA, PanelKind::DocumentList, "VendorRMA", true, "Vendor RMA List", false, "Vendor RMA List - "},
    {K::WorkOrders, PanelKind::DocumentList, "WorkOrder", false, "Work Orders List", false, "Work Orders - "},
    {K::Transfers, PanelKind::DocumentList, "Transfer", false, "Transfers List", false, "Transfers - "},
    {K::Adjustments, PanelKind::DocumentList, "Adjustment", true, "Adjustment list", false, "Adjustments - "},
    {K::Reports, PanelKind::ReportWizard, {}, false, "Report Wizard", false, "Report Wizard - "},
    {K::Items, PanelKind::MasterList, "Product", true, "Item list", false, "Items - "},
    {K::Vendors, PanelKind::MasterList, "Vendor", true, "Vendor List", true, "Vendors - ", true},
    {K::VendorTypes, PanelKind::MasterList, "VendorType", true, "Vendor Type List", false, "Vendor Types - "},
    {K::Customers, PanelKind::MasterList, "Customer", true, "Customer:Job List", true, "Customers - "},
    {K::CustomerTypes, PanelKind::MasterList, "CustomerType", true, "Customer Type List", false, "Customer Types - "},
    {K::JobTypes, PanelKind::MasterList, "JobType", true, "Job Type List", false, "Job Types - "},
    {K::CompanyLocations, PanelKind::MasterList, "Warehouse", true, "Warehouse List", false, "Warehouses - "},
    {K::PaymentTerms, PanelKind::MasterList, "PaymentTerms", true, "Payment Terms List", false, "Payment Terms - "},
    {K::PaymentMethods, PanelKind::MasterList, "PaymentMethod", true, "Payment Method List", false, "Payment Method - "},
    {K::CustomerMessages, PanelKind::MasterList, "Comments", true, "Customer Message List ", false, "Customer Messages - "},
    {K::TaxCodes, PanelKind::MasterList, "CustomerTax", true, "Customer Tax Code List", false, "Customer Tax Codes - "},
    {K::ShipVia, PanelKind::MasterList, "ShipVia", true, "Ship Via List", false, "Ship Via - "},
    {K::Currencies, PanelKind::MasterList, "Currencies", true, "Currency List ", false, "Currency - "},
    {K::Accounts, PanelKind::MasterList, "Accounts", false, "Account List", false, "Accounts - "},
    {K::CompanyEditor, PanelKind::CompanyEditor, {}, false, "Edit information about company ", false, {}},
};
}

QString captionSuffix()
{
    return appTitle() + QLatin1Char(' ') + QString::number(VersionMajor) + QLatin1Char('.')
        + QString::number(VersionMinor);
}

QString versionText()
{
    return QStringLiteral("%1.%2.%3").arg(VersionMajor).arg(VersionMinor).arg(VersionRevision);
}

QList<Entry> entries(int list, const QString &captionFile)
{
    QList<Entry> out;
    auto fill = [&](const auto &rows) {
        for (const Row &r : rows) {
            QString caption;
            if (captionFile.isEmpty()) {
                caption = QString::fromUtf8(r.fixed);
            } else if (!r.key) {
                caption = QString::fromUtf8(r.fileDefault);
            } else {
                caption = modINI::ReadIniValue(captionFile, QStringLiteral("MainForm"),
                                               QString::fromUtf8(r.key), QString::fromUtf8(r.fileDefault));
                if (r.sub)
                    caption.prepend(QStringLiteral("  "));
            }
            out.append({caption, r.kind});
        }
    };
    if (list == 0)
        fill(actionRows);
    else
        fill(listRows);
    return out;
}

const QList<ButtonCaption> &createNewCaptionKeys()
{
    static const QList<ButtonCaption> keys = {
        {"cmdSaleReceipt", "SalesReceiptNew", "Sales Receipt"},
        {"cmdnewReceive", "ReceivingNew", "Receiving, F6"},
        {"cmdNewPorder", "PurchaseOrderNew", "Purchase Order, F9"},
        {"cmdNewOrder", "SalesOrderNew", "Sales Order, F11"},
        {"cmdnewInvoice", "InvoiceNew", "Invoice, F12"},
        {"cmdNewManufacture", "WorkOrderNew", "Work Order"},
        {"cmdNewPayment", "CustomerPaymentNew", "Customer Payment"},
    };
    return keys;
}

Kind kind(int k)
{
    for (const Kind &row : kindTable)
        if (row.kind == k)
            return row;
    Kind none;
    none.kind = k;
    return none;
}

QString panelWindow(PanelKind panel)
{
    switch (panel) {
    case PanelKind::DocumentList: return QStringLiteral("InvoiceList1");
    case PanelKind::MasterList: return QStringLiteral("CustomerList1");
    case PanelKind::ReportWizard: return QStringLiteral("ReportListDin");
    case PanelKind::CompanyEditor: return QStringLiteral("Company");
    case PanelKind::Overview: return QStringLiteral("Overview");
    default: return {};
    }
}

QColor fromBgr(unsigned value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

QColor barColour(int k)
{
    static const QHash<int, unsigned> colours = {
        {K::CompanyLocations, 0x000080}, {K::Invoices, 0x000080}, {K::Vendors, 0x008000}, {K::PurchaseOrders, 0xC00000}, {K::Customers, 0xC00000},
        {K::Receiving, 0x889D6A}, {K::VendorPayments, 0xC000C0}, {K::SalesOrders, 0x808080}, {K::CustomerPayments, 0x008080}, {K::Items, 0x800000}, {K::Reports, 0x800080},
    };
    const auto it = colours.find(k);
    return it == colours.end() ? QColor() : fromBgr(*it);
}

}
