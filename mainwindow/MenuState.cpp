#include "mainwindow/MenuState.h"

#include "core/Session.h"
#include "core/ListKind.h"

#include <QSet>

using K = ListKind::Kind;

namespace {
// Per-list items that the reset hides at every switch.
const QStringList resetHidden = {
    "mnuListMenu", "mnuSep", "mnuExportCsv", "mnuImportCsv", "mnuViewInvoice", "mnuReport", "mnuFonts",
    "mnuOverview", "mnuImportExcel", "mnuBulkAssemblies", "mnuImportQB", "mnuExportQB", "mnuExportXML",
    "mnuImportXML", "mnuImportIAI", "mnuReplicateItem", "mnuRangeEntry", "mnuExportUPS",
    "mnuImportOsCommerce", "mnuCopy", "mnuCopyAddress", "mnuImportAssemblyXML", "mnuExportAssemblyXML",
    "mnuMergeItems", "mnuMergeCustomers", "mnuUpdateProductCodes",
};
// Items outside the reset: they keep the visibility they last had.
const QStringList sticky = {
    "mnuLNew", "mnuLEdit", "mnuLDelete", "mnuLFind", "mnuCustomerData", "mnuPrintInvoice",
    "mnuPrintList", "mnuPrintSetup",
};

QSet<int> set(std::initializer_list<int> l) { return QSet<int>(l); }
}

MenuState::MenuState()
{
    for (const QString &n : resetHidden)
        m_visible.insert(n, false);
    for (const QString &n : sticky)
        m_visible.insert(n, true);
    m_visible.insert(QStringLiteral("mnuViewInvoice"), true);
    m_visible.insert(QStringLiteral("mnuPrintSetup"), false);
    m_visible.insert(QStringLiteral("mnuImportIAI"), true);
    m_visible.insert(QStringLiteral("mnuExportXML"), true);
    m_visible.insert(QStringLiteral("mnuExportAssemblyXML"), true);
    m_visible.insert(QStringLiteral("mnuImportAssemblyXML"), true);
    m_visible.insert(QStringLiteral("mnuImportExcel"), true);
    m_visible.insert(QStringLiteral("mnuExportQB"), true);
    m_visible.insert(QStringLiteral("mnuImportQB"), true);
    m_visible.insert(QStringLiteral("mnuBulkAssemblies"), true);
    m_visible.insert(QStringLiteral("mnuCopy"), true);
    m_visible.insert(QStringLiteral("mnuCopyAddress"), true);

    const QList<QPair<const char *, const char *>> captions = {
        {"mnuListMenu", "&Invoices"}, {"mnuLNew", "&New"}, {"mnuLEdit", "&Edit"}, {"mnuLDelete", "&Delete"},
        {"mnuLFind", "&Find"}, {"mnuReplicateItem", "Replicate Item"}, {"mnuMergeItems", "Merge Items"},
        {"mnuMergeCustomers", "Merge Customers"}, {"mnuRangeEntry", "Range Entry"},
        {"mnuCustomerData", "C&ustomer Data"}, {"mnuCopy", "Copy"}, {"mnuCopyAddress", "Copy address"},
        {"mnuViewInvoice", "&View Invoice"}, {"mnuPrintInvoice", "&Print Invoice"},
        {"mnuPrintList", "Print &List"}, {"mnuPrintSetup", "Print &Setup"},
        {"mnuExportCsv", "E&xport to csv"}, {"mnuImportCsv", "&Import from csv"},
        {"mnuUpdateProductCodes", "Update Product codes from csv"}, {"mnuImportIAI", "Import from IAI csv file"},
        {"mnuExportXML", "Export to XML"}, {"mnuImportXML", "Import from XML"},
        {"mnuExportAssemblyXML", "Export assemblies to xml"}, {"mnuImportAssemblyXML", "Import assemblies from xml"},
        {"mnuImportExcel", "I&mport from Excel"}, {"mnuExportQB", "Expo&rt to QuickBooks"},
        {"mnuImportQB", "Import from &QuickBooks"}, {"mnuImportOsCommerce", "Import from osCommerce"},
        {"mnuExportUPS", "Export to UPS WorldShip"}, {"mnuBulkAssemblies", "Bulk creation of assemblies"},
        {"mnuReport", "Report"}, {"mnuFonts", "Fonts"}, {"mnuOverview", "Overvie&w"},
    };
    for (const auto &c : captions)
        m_caption.insert(QString::fromUtf8(c.first), QString::fromUtf8(c.second));
}

const QStringList &MenuState::governedItems()
{
    static const QStringList all = resetHidden + sticky;
    return all;
}

void MenuState::SetMenusForList(int kind, const Module1::UserRights &rights)
{
    for (const QString &n : resetHidden)
        m_visible.insert(n, false);
    m_caption.insert(QStringLiteral("mnuImportCsv"), QStringLiteral("Import from csv file"));
    m_marked.clear();

    const bool imp = rights.importAllowed();
    const bool exp = rights.exportAllowed();
    auto show = [this](const char *n, bool v = true) { m_visible.insert(QString::fromUtf8(n), v); };
    auto cap = [this](const char *n, const char *c) { m_caption.insert(QString::fromUtf8(n), QString::fromUtf8(c)); };
    auto menu = [&](const char *caption) { cap("mnuListMenu", caption); show("mnuListMenu"); };
    auto q = [&] { if (imp) show("mnuImportQB"); if (exp) show("mnuExportQB"); };
    auto csv = [&] { show("mnuSep"); if (exp) show("mnuExportCsv"); if (imp) show("mnuImportCsv"); };
    auto labels = [&] { show("mnuViewInvoice", false); cap("mnuPrintInvoice", "Label"); show("mnuPrintInvoice"); show("mnuExportXML"); };
    auto reference = [&](const char *caption) {
        menu(caption);
        for (const char *n : {"mnuCustomerData", "mnuViewInvoice", "mnuPrintInvoice", "mnuPrintList", "mnuPrintSetup"})
            show(n, false);
        show("mnuSep");
    };
    auto printView = [&](const char *print, const char *view) { cap("mnuPrintInvoice", print); cap("mnuViewInvoice", view); };

    switch (kind) {
    case K::CompanyLocations:
        m_marked = QStringLiteral("cmdCompany");
        break;
    case K::Vendors:
        m_marked = QStringLiteral("cmdVendor");
        menu("&Vendors");
        cap("mnuCustomerData", "Vendor &Data");
        if (imp) show("mnuImportExcel");
        csv();
        labels();
        show("mnuImportXML");
        q();
        break;
    case K::PurchaseOrders:
    case K::Receiving:
        m_marked = QString::fromUtf8(kind == K::PurchaseOrders ? "cmdOrder" : "cmdReceivers");
        menu(kind == K::PurchaseOrders ? "Purchase Orders" : "Item Receipts");
        cap("mnuCustomerData", "Vendor &Data");
        if (kind == K::PurchaseOrders)
            printView("Print Orders", "View Order");
        else
            printView("Print Receiving Lists", "View Receiving List");
        q();
        break;
    case K::VendorPayments:
        m_marked = QStringLiteral("cmdPaymentVen");
        menu("Vendor Payments");
        cap("mnuCustomerData", "Vendor &Data");
        cap("mnuPrintInvoice", "Print Payment Check");
        break;
    case K::Customers:
        m_marked = QStringLiteral("cmdCustomer");
        menu("&Customers");
        if (imp) show("mnuImportExcel");
        cap("mnuCustomerData", "Customer &Data");
        show("mnuCustomerData");
        csv();
        cap("mnuPrintInvoice", "Label");
        show("mnuPrintInvoice");
        show("mnuPrintList");
        show("mnuViewInvoice", false);
        show("mnuExportXML");
        show("mnuImportXML");
        show("mnuMergeCustomers");
        q();
        break;
    case K::SalesOrders:
        m_marked = QStringLiteral("cmdSaleOrder");
        menu("Sales Orders");
        cap("mnuCustomerData", "Customer &Data");
        // The order import is offered whatever the import right says.
        show("mnuImportCsv");
        cap("mnuImportCsv", "Import from EBay csv file");
        printView("Print Orders", "View Order");
        if (imp) { show("mnuImportQB"); show("mnuImportOsCommerce"); }
        if (exp) show("mnuExportQB");
        show("mnuCopy");
        show("mnuCopyAddress");
        break;
    case K::Invoices:
        m_marked = QStringLiteral("cmdInvoice");
        menu("Invoices");
        cap("mnuCustomerData", "Customer &Data");
        printView("Print Invoices", "View Invoice");
        show("mnuExportCsv", false);
        show("mnuExportUPS");
        show("mnuCopy");
        show("mnuCopyAddress");
        q();
        break;
    case K::CustomerPayments:
        m_marked = QStringLiteral("cmdPayment");
        menu("Payments");
        cap("mnuCustomerData", "Customer &Data");
        printView("Print Receipts", "View Receipt");
        break;
    case K::Items:
        m_marked = QStringLiteral("cmdProduct");
        menu("&Products");
        show("mnuMergeItems");
        if (imp) show("mnuImportExcel");
        cap("mnuCustomerData", "Last Sale");
        show("mnuCustomerData");
        csv();
        if (imp) show("mnuImportXML");
        // Replicating creates items: only for users allowed to create them.
        show("mnuReplicateItem", rights.productNewAllowed());
        show("mnuRangeEntry");
        labels();
        for (const char *n : {"mnuBulkAssemblies", "mnuImportAssemblyXML", "mnuExportAssemblyXML", "mnuCopy", "mnuUpdateProductCodes"})
            show(n);
        q();
        break;
    case K::Reports:
        m_marked = QStringLiteral("cmdReports");
        show("mnuReport");
        show("mnuFonts");
        break;
    case K::PaymentTerms: reference("T&rms List"); break;
    case K::CustomerMessages: reference("Co&mments"); break;
    case K::CustomerTypes: reference("C&ustomer Type"); break;
    case K::JobTypes: reference("&Job type"); break;
    case K::TaxCodes: reference("&Tax Code"); break;
    case K::ShipVia: reference("S&hipping method"); break;
    case K::PaymentMethods: reference("&Payment method"); break;
    case K::VendorTypes: reference("&Vendor Type"); break;
    case K::SalesReceipts:
        m_marked = QStringLiteral("cmdInvoice");
        menu("Sales Receipts");
        cap("mnuCustomerData", "Customer &Data");
        printView("Print Sales Receipts", "View Receipt");
        show("mnuExportCsv", false);
        show("mnuCopy");
        show("mnuCopyAddress");
        q();
        break;
    case K::WorkOrders:
    case K::Transfers:
        m_marked = QStringLiteral("cmdInvoice");
        menu(kind == K::WorkOrders ? "Work Orders" : "Transfers");
        if (kind == K::WorkOrders)
            printView("Print Work Orders", "View Work Order");
        else
            printView("Print Transfers", "View Transfer");
        show("mnuExportCsv", false);
        show("mnuCustomerData", false);
        break;
    case K::Estimates:
        m_marked = QStringLiteral("cmdSaleOrder");
        menu("Estimates");
        cap("mnuCustomerData", "Customer &Data");
        q();
        printView("Print Orders", "View Order");
        show("mnuCopy");
        show("mnuCopyAddress");
        break;
    case K::Overview:
        show("mnuOverview");
        break;
    case K::Accounts:
        menu("Accounts");
        show("mnuCustomerData", false);
        show("mnuPrintInvoice", false);
        show("mnuPrintList", false);
        if (imp) show("mnuImportQB");
        break;
    default:
        break;
    }
}

QString MenuState::panelCommand(const QString &item, int kind)
{
    static const QSet<int> docAll = set({K::PurchaseOrders, K::Receiving, K::VendorPayments, K::SalesOrders, K::Invoices, K::CustomerPayments, K::SalesReceipts, K::WorkOrders, K::Transfers, K::Adjustments, K::Estimates});
    static const QSet<int> docDelete = set({K::PurchaseOrders, K::Receiving, K::VendorPayments, K::SalesOrders, K::Invoices, K::CustomerPayments, K::SalesReceipts, K::WorkOrders, K::Transfers, K::Estimates});
    static const QSet<int> masters = set({K::Vendors, K::Customers, K::Items, K::PaymentTerms, K::CustomerMessages, K::CustomerTypes, K::JobTypes, K::TaxCodes, K::ShipVia, K::PaymentMethods, K::VendorTypes, K::Accounts});
    static const QSet<int> main3 = set({K::Vendors, K::Customers, K::Items});
    static const QSet<int> docData = set({K::PurchaseOrders, K::Receiving, K::VendorPayments, K::SalesOrders, K::Invoices, K::CustomerPayments, K::SalesReceipts});
    static const QSet<int> qbDocs = set({K::PurchaseOrders, K::Receiving, K::SalesOrders, K::Invoices, K::SalesReceipts, K::Estimates});

    if (item == QLatin1String("mnuLNew")) {
        if (kind == K::WorkOrders || kind == K::Transfers) return QStringLiteral("cmdNewManufacture_Click");
        if (set({K::PurchaseOrders, K::Receiving, K::VendorPayments, K::SalesOrders, K::Invoices, K::CustomerPayments, K::SalesReceipts, K::Adjustments, K::Estimates}).contains(kind) || masters.contains(kind)) return QStringLiteral("cmdNew_Click");
    } else if (item == QLatin1String("mnuLEdit")) {
        if (docAll.contains(kind) || masters.contains(kind)) return QStringLiteral("cmdEdit_Click");
    } else if (item == QLatin1String("mnuLDelete")) {
        if (docDelete.contains(kind) || masters.contains(kind)) return QStringLiteral("cmdDelete_Click");
    } else if (item == QLatin1String("mnuLFind")) {
        if (docDelete.contains(kind) || masters.contains(kind)) return QStringLiteral("cmdFind_Click");
    } else if (item == QLatin1String("mnuCustomerData")) {
        if (main3.contains(kind) || docData.contains(kind)) return QStringLiteral("cmdCustomerData_Click");
    } else if (item == QLatin1String("mnuPrintInvoice")) {
        if (main3.contains(kind)) return QStringLiteral("cmdPrintLabel_Click");
        if (docDelete.contains(kind)) return QStringLiteral("cmdBatchPrint_Click");
    } else if (item == QLatin1String("mnuPrintList")) {
        if (main3.contains(kind) || docDelete.contains(kind)) return QStringLiteral("cmdPrint_Click");
    } else if (item == QLatin1String("mnuViewInvoice")) {
        if (set({K::PurchaseOrders, K::Receiving, K::VendorPayments, K::SalesOrders, K::Invoices, K::CustomerPayments}).contains(kind)) return QStringLiteral("cmdViewInv_Click");
    } else if (item == QLatin1String("mnuCopy")) {
        if (set({K::SalesOrders, K::Invoices, K::SalesReceipts, K::Items}).contains(kind)) return QStringLiteral("mnuCopyCustomersEmail");
    } else if (item == QLatin1String("mnuCopyAddress")) {
        if (set({K::SalesOrders, K::Invoices, K::SalesReceipts}).contains(kind)) return QStringLiteral("mnuCopyCustomersInfo");
    } else if (item == QLatin1String("mnuExportCsv")) {
        if (main3.contains(kind)) return QStringLiteral("mnuExport_Click");
        if (kind == K::Invoices) return QStringLiteral("ExportQB");
    } else if (item == QLatin1String("mnuImportCsv")) {
        if (main3.contains(kind) || kind == K::SalesOrders) return QStringLiteral("mnuImport_Click");
    } else if (item == QLatin1String("mnuExportXML")) {
        if (main3.contains(kind)) return QStringLiteral("mnuExportXML_Click");
    } else if (item == QLatin1String("mnuImportXML")) {
        if (main3.contains(kind)) return QStringLiteral("mnuImportXML_Click");
    } else if (item == QLatin1String("mnuImportExcel")) {
        if (main3.contains(kind)) return QStringLiteral("mnuUpdateXls");
    } else if (item == QLatin1String("mnuExportQB")) {
        if (set({K::Vendors, K::Customers, K::Items, K::PaymentTerms, K::CustomerTypes, K::PaymentMethods, K::VendorTypes}).contains(kind)) return QStringLiteral("mnuExportQB_Click");
        if (qbDocs.contains(kind)) return QStringLiteral("ExportQB");
    } else if (item == QLatin1String("mnuImportQB")) {
        if (masters.contains(kind) || qbDocs.contains(kind)) return QStringLiteral("mnuImportQB_Click");
    } else if (kind == K::Items) {
        static const QHash<QString, QString> itemCommands = {
            {"mnuReplicateItem", "ReplicateItem"}, {"mnuMergeItems", "MergeProducts"},
            {"mnuUpdateProductCodes", "UpdateItemCode"}, {"mnuBulkAssemblies", "BulkAssemblies"},
            {"mnuImportAssemblyXML", "mnuImportAssemblyXML_Click"}, {"mnuExportAssemblyXML", "mnuExportAssemblyXML_Click"},
        };
        return itemCommands.value(item);
    } else if (kind == K::Customers && item == QLatin1String("mnuMergeCustomers")) {
        return QStringLiteral("MergeCustomers");
    }
    return {};
}
