#include "mainwindow/Navigation.h"

#include "platform/Ini.h"

#include <QHash>

namespace Navigation {

QString appTitle()
{
    return QStringLiteral("Tarvik Reredodid Orozev");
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
    {303, "Home", "Home", "Home", false},
    {30, "Overview", "Overview", "Overview", false},
    {3, "Purchase Orders", "PurchaseOrders", "Purchase Orders", false},
    {4, "Receiving", "Receiving", "Receiving", false},
    {5, "Vendor Payments", "VendorPayments", "Vendor Payments", false},
    {25, "Estimates", "Estimates", "Estimates", false},
    {7, "Sales Orders", "SalesOrders", "Sales Orders", false},
    {8, "Invoices", "Invoices", "Invoices", false},
    {9, "Customer Payments", "CustomerPayments", "Customer Payments", false},
    {21, "Sales Receipts", "SalesReceipts", "Sales Receipts", false},
    {40, "RMA tickets", "CustomerRMA", "RMA tickets", false},
    {22, "Work Orders", "WorkOrders", "Work Orders", false},
    {23, "Transfers", "Transfers", "Transfers", false},
    {24, "Adjust inventory", "AdjustInventory", "Adjust Inventory", false},
    {11, "Reports", "Reports", "Reports", false},
};

const Row listRows[] = {
    {10, " Items", "Items", "Items", false},
    {2, "Vendors", "Vendors", "Vendors:Contracts", false},
    {20, " Vendor Types", "VendorTypes", " Vendor Types", true},
    {6, "Customers", "Customers", "Customers:Jobs", false},
    {15, " Customer Types", "CustomerTypes", " Customer Types", true},
    {16, "  Job types", "JobTypes", " Job Types", true},
    {1, "Company & Locations", "Company", "Company & Locations", false},
    {12, "Payment Terms", "PaymentTerms", " Payment Terms", true},
    {19, "Payment Methods", "PaymentMethods", " Payment Methods", true},
    {13, "Customer Messages", "CustomerMessages", " Customer Messages", true},
    {17, "Tax Code List", "TaxCodeList", " Tax Code List", true},
    {18, "Ship Via List", "ShipViaList", " Ship Via List", true},
    {31, "Currencies", nullptr, "  Currencies", false},
    {60, "Accounts", nullptr, "  Accounts", false},
};

const Kind kindTable[] = {
    {303, PanelKind::Home, {}, false, "Home", false, "Home - "},
    {30, PanelKind::Overview, {}, false, "Overview", false, "Overview - "},
    {3, PanelKind::DocumentList, "POrder", true, "Purchase Order List", true, "Purchase Orders - "},
    {4, PanelKind::DocumentList, "Receiver", true, "Receive items list", true, "Receiving - "},
    {5, PanelKind::DocumentList, "PaymentVen", true, "Payment to Vendor List", true, "Payments to Vendor - "},
    {25, PanelKind::DocumentList, "Estimate", true, "Estimates List", false, "Estimates - "},
    {7, PanelKind::DocumentList, "Order", true, "Sales Orders ", true, "Sale Orders - "},
    {8, PanelKind::DocumentList, "Invoice", false, "Invoice List", true, "Invoices - "},
    {9, PanelKind::DocumentList, "Payment", true, "Payment List", false, "Payments - "},
    {21, PanelKind::DocumentList, "SaleReceipt", false, "Sales Receipts List", false, "Sales Receipts - "},
    {40, PanelKind::DocumentList, "CustomerRMA", true, "Customer RMA List", false, "Customer RMA List - "},
    {41, PanelKind::DocumentList, "VendorRMA", true, "Vendor RMA List", false, "Vendor RMA List - "},
    {22, PanelKind::DocumentList, "WorkOrder", false, "Work Orders List", false, "Work Orders - "},
    {23, PanelKind::DocumentList, "Transfer", false, "Transfers List", false, "Transfers - "},
    {24, PanelKind::DocumentList, "Adjustment", true, "Adjustment list", false, "Adjustments - "},
    {11, PanelKind::ReportWizard, {}, false, "Report Wizard", false, "Report Wizard - "},
    {10, PanelKind::MasterList, "Product", true, "Item list", false, "Items - "},
    {2, PanelKind::MasterList, "Vendor", true, "Vendor List", true, "Vendors - ", true},
    {20, PanelKind::MasterList, "VendorType", true, "Vendor Type List", false, "Vendor Types - "},
    {6, PanelKind::MasterList, "Customer", true, "Customer:Job List", true, "Customers - "},
    {15, PanelKind::MasterList, "CustomerType", true, "Customer Type List", false, "Customer Types - "},
    {16, PanelKind::MasterList, "JobType", true, "Job Type List", false, "Job Types - "},
    {1, PanelKind::MasterList, "Warehouse", true, "Warehouse List", false, "Warehouses - "},
    {12, PanelKind::MasterList, "PaymentTerms", true, "Payment Terms List", false, "Payment Terms - "},
    {19, PanelKind::MasterList, "PaymentMethod", true, "Payment Method List", false, "Payment Method - "},
    {13, PanelKind::MasterList, "Comments", true, "Customer Message List ", false, "Customer Messages - "},
    {17, PanelKind::MasterList, "CustomerTax", true, "Customer Tax Code List", false, "Customer Tax Codes - "},
    {18, PanelKind::MasterList, "ShipVia", true, "Ship Via List", false, "Ship Via - "},
    {31, PanelKind::MasterList, "Currencies", true, "Currency List ", false, "Currency - "},
    {60, PanelKind::MasterList, "Accounts", false, "Account List", false, "Accounts - "},
    {111, PanelKind::CompanyEditor, {}, false, "Edit information about company ", false, {}},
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
        {1, 0x000080}, {8, 0x000080}, {2, 0x008000}, {3, 0xC00000}, {6, 0xC00000},
        {4, 0x889D6A}, {5, 0xC000C0}, {7, 0x808080}, {9, 0x008080}, {10, 0x800000}, {11, 0x800080},
    };
    const auto it = colours.find(k);
    return it == colours.end() ? QColor() : fromBgr(*it);
}

}
