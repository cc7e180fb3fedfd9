/*
 * Builds one ListKindInfo for each sales list and moves it into the registry. Each block fills a
 * local k with its captions and names, stores a menus lambda and a table pairing menu names with
 * command names, then appends its Create New entries before handing k over. The five lists name
 * the same window, and regim tells them apart. The menus and reference lambdas capture nothing, so
 * they do not depend on any local of this function. Most links between entries, rights and
 * commands are plain strings, which have to match exactly in spelling and case.
 */
#include "sales/ui/SalesListKinds.h"

#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "core/ListKind.h"

#include <QColor>

void registerSalesListKinds(CommandRegistry &registry)
{
    using Info = CommandRegistry::ListKindInfo;
    using K = ListKind::Kind;
    namespace R = Module1::Right;

    {
        // Each block starts with a fresh Info, so a field it does not assign keeps its default
        // instead of a value left over from the kind before. When adding a kind, set what it needs
        // explicitly; nothing is inherited from its neighbours.
        Info k;
        k.kind = K::Estimates;
        k.followsClientArea = true;
        k.homeAreas = {{"lblEstimate", "Estimates", 3, 1, 0x808080}};
        k.list = 0;
        // Across the blocks position runs 60, 70, 80, 100, 110 and menuPosition 40, 50, 60, 80,
        // 90, so the two stay 20 apart. The blocks leave 90 and 70 unused.
        k.position = 60;
        k.caption = "Estimates";
        k.captionKey = "Estimates";
        k.fileCaption = "Estimates";
        k.menuItem = "mnuListEstimates";
        k.menuCaption = "&Estimates";
        k.menuPosition = 40;
        k.window = "InvoiceList1";
        k.regim = "Estimate";
        // Set for estimates, sales orders and customer RMA; invoices and sales receipts leave it
        // at its default.
        k.customerMinus1 = true;
        k.status = "Estimates List";
        k.titlePrefix = "Estimates - ";
        k.right = R::EstimateList;
        // The lambda is only stored here. Its calls act on the ListMenus it is given when it is
        // run, so nothing in a menu changes during registration.
        k.menus = [](ListMenus &m) {
            // Estimates mark the same control as sales orders, just as sales receipts mark the one
            // invoices use.
            m.mark("cmdSaleOrder");
            m.listMenu("Estimates");
            m.caption("mnuCustomerData", "Customer &Data");
            m.accountingExchange();
            m.printView("Print Orders", "View Order");
            m.show("mnuCopy");
            m.show("mnuCopyAddress");
        };
        // Pairs a menu name with a command name. Both are text, so the compiler does not catch a
        // misspelling or a renamed command.
        k.panelCommands = {
            {"mnuImportQB", "mnuImportQB_Click"}, {"mnuExportQB", "ExportQB"}, {"mnuLNew", "cmdNew_Click"},
            {"mnuLEdit", "cmdEdit_Click"}, {"mnuLDelete", "cmdDelete_Click"}, {"mnuLFind", "cmdFind_Click"},
            {"mnuPrintInvoice", "cmdBatchPrint_Click"}, {"mnuPrintList", "cmdPrint_Click"},
        };
        {
            // A name given in names appears again in rights with the right it needs. Keep the two
            // in step when adding one, here and in the later entries.
            CommandRegistry::CreateNewEntry e;
            e.names = {"mnuNewEstimate"};
            e.rights = {{"mnuNewEstimate", R::EstimateNew}};
            e.editor = "Invoice";
            e.regim = "Estimate";
            e.refreshKinds = {K::Estimates};
            k.createNew.append(e);
        }
        // The move empties k into the registry, so the Create New entries have to be appended
        // before this call.
        registry.registerListKind(std::move(k));
    }
    {
        Info k;
        k.kind = K::SalesOrders;
        k.followsClientArea = true;
        k.homeAreas = {{"lblSaleOrder", "Sales Orders", 3, 2, 0x808080}};
        k.list = 0;
        k.position = 70;
        k.caption = "Sales Orders";
        k.captionKey = "SalesOrders";
        k.fileCaption = "Sales Orders";
        k.menuItem = "mnuListSalesOrders";
        k.menuCaption = "&Sales Orders";
        k.menuPosition = 50;
        k.window = "InvoiceList1";
        k.regim = "Order";
        k.customerMinus1 = true;
        k.status = "Sales Orders ";
        k.statusFirstOnly = true;
        k.titlePrefix = "Sale Orders - ";
        k.bar = QColor(128, 128, 128);
        k.right = R::OrderList;
        k.menus = [](ListMenus &m) {
            m.mark("cmdSaleOrder");
            m.listMenu("Sales Orders");
            m.caption("mnuCustomerData", "Customer &Data");
            // The order import is offered whatever the import right says.
            m.show("mnuImportCsv");
            // Replaces the item's caption for this list, so the same menu name can carry another
            // wording elsewhere.
            m.caption("mnuImportCsv", "Import from EBay csv file");
            m.printView("Print Orders", "View Order");
            // Orders show the exchange items one by one, where the other lists with a menus lambda
            // call accountingExchange(). Import and export are tested separately: with export
            // alone allowed, mnuExportQB appears and these two do not.
            if (m.importAllowed()) {
                m.show("mnuImportQB");
                m.show("mnuImportOsCommerce");
            }
            if (m.exportAllowed())
                m.show("mnuExportQB");
            m.show("mnuCopy");
            m.show("mnuCopyAddress");
        };
        k.panelCommands = {
            {"mnuImportCsv", "mnuImport_Click"}, {"mnuViewInvoice", "cmdViewInv_Click"},
            {"mnuImportQB", "mnuImportQB_Click"}, {"mnuExportQB", "ExportQB"},
            {"mnuCopy", "mnuCopyCustomersEmail"}, {"mnuCopyAddress", "mnuCopyCustomersInfo"},
            {"mnuLNew", "cmdNew_Click"}, {"mnuLEdit", "cmdEdit_Click"}, {"mnuLDelete", "cmdDelete_Click"},
            {"mnuLFind", "cmdFind_Click"}, {"mnuCustomerData", "cmdCustomerData_Click"},
            {"mnuPrintInvoice", "cmdBatchPrint_Click"}, {"mnuPrintList", "cmdPrint_Click"},
        };
        {
            CommandRegistry::CreateNewEntry e;
            // The button and the menu item share one entry, so both open the same editor with the
            // same regim and refresh the same list.
            e.names = {"cmdNewOrder", "mnuNewOrder"};
            e.rights = {{"cmdNewOrder", R::OrderNew}, {"mnuNewOrder", R::OrderNew}};
            // The key is also spelled out in caption and fileCaption below. Changing it means
            // changing all three, or the button text names the wrong key.
            e.functionKey = Qt::Key_F11;
            e.button = "cmdNewOrder";
            e.caption = "Sales Order, F11";
            e.gated = true;
            e.captionKey = "SalesOrderNew";
            e.fileCaption = "Sales Order, F11";
            // Entries with a button are numbered invoice 10, order 20, receipt 30, which differs
            // from the order of the blocks. Entries for a menu item alone set no position.
            e.position = 20;
            e.editor = "Invoice";
            e.regim = "Order";
            e.refreshKinds = {K::SalesOrders};
            // The context is looked up when the lambda runs, not at registration. It returns the
            // address of the field itself rather than a copy of what the field holds at this
            // moment.
            e.reference = [] { return &AppContext::current().editors.ActiveOrderEditor; };
            k.createNew.append(e);
        }
        registry.registerListKind(std::move(k));
    }
    {
        Info k;
        k.kind = K::Invoices;
        k.followsClientArea = true;
        k.controls = {"cmdInvoice"};
        k.homeAreas = {{"lblInvoice", "Invoices", 3, 3, 0x000080}};
        k.list = 0;
        k.position = 80;
        k.caption = "Invoices";
        k.captionKey = "Invoices";
        k.fileCaption = "Invoices";
        k.menuItem = "mnuListInvoices";
        k.menuCaption = "&Invoices";
        k.menuPosition = 60;
        k.window = "InvoiceList1";
        k.regim = "Invoice";
        k.status = "Invoice List";
        k.statusFirstOnly = true;
        k.titlePrefix = "Invoices - ";
        // QColor takes red, green, blue, so this is a dark red; orders use a mid grey, and the
        // other kinds here leave bar unset.
        k.bar = QColor(128, 0, 0);
        k.right = R::InvoiceList;
        k.menus = [](ListMenus &m) {
            m.mark("cmdInvoice");
            m.listMenu("Invoices");
            m.caption("mnuCustomerData", "Customer &Data");
            m.printView("Print Invoices", "View Invoice");
            m.show("mnuExportCsv", false);
            m.show("mnuExportUPS");
            m.show("mnuCopy");
            m.show("mnuCopyAddress");
            m.accountingExchange();
        };
        // mnuExportCsv and mnuExportQB name the same command here, so a change to ExportQB reaches
        // both items.
        k.panelCommands = {
            {"mnuExportCsv", "ExportQB"}, {"mnuViewInvoice", "cmdViewInv_Click"},
            {"mnuImportQB", "mnuImportQB_Click"}, {"mnuExportQB", "ExportQB"},
            {"mnuCopy", "mnuCopyCustomersEmail"}, {"mnuCopyAddress", "mnuCopyCustomersInfo"},
            {"mnuLNew", "cmdNew_Click"}, {"mnuLEdit", "cmdEdit_Click"}, {"mnuLDelete", "cmdDelete_Click"},
            {"mnuLFind", "cmdFind_Click"}, {"mnuCustomerData", "cmdCustomerData_Click"},
            {"mnuPrintInvoice", "cmdBatchPrint_Click"}, {"mnuPrintList", "cmdPrint_Click"},
        };
        {
            CommandRegistry::CreateNewEntry e;
            e.names = {"cmdnewInvoice", "mnuNewInvoice"};
            e.rights = {{"cmdnewInvoice", R::InvoiceNew}, {"mnuNewInvoice", R::InvoiceNew}};
            e.functionKey = Qt::Key_F12;
            e.button = "cmdnewInvoice";
            e.caption = "Invoice, F12";
            e.gated = true;
            e.captionKey = "InvoiceNew";
            e.fileCaption = "Invoice, F12";
            e.position = 10;
            e.editor = "Invoice";
            e.regim = "Invoice";
            // Items is listed beside the invoices, whereas a new estimate or order names only its
            // own list.
            e.refreshKinds = {K::Invoices, K::Items};
            e.reference = [] { return &AppContext::current().editors.ActiveInvoiceEditor; };
            k.createNew.append(e);
        }
        registry.registerListKind(std::move(k));
    }
    {
        Info k;
        k.kind = K::SalesReceipts;
        k.followsClientArea = true;
        k.homeAreas = {{"lblSalereceipt", "Sales Receipts", 4, 1, 0x000080}};
        k.list = 0;
        k.position = 100;
        k.caption = "Sales Receipts";
        k.captionKey = "SalesReceipts";
        k.fileCaption = "Sales Receipts";
        k.menuItem = "mnuListSalesReceipts";
        k.menuCaption = "Sales Receipts";
        k.menuPosition = 80;
        k.window = "InvoiceList1";
        k.regim = "SaleReceipt";
        k.status = "Sales Receipts List";
        k.titlePrefix = "Sales Receipts - ";
        k.right = R::SalesReceiptList;
        k.menus = [](ListMenus &m) {
            m.mark("cmdInvoice");
            m.listMenu("Sales Receipts");
            m.caption("mnuCustomerData", "Customer &Data");
            m.printView("Print Sales Receipts", "View Receipt");
            m.show("mnuExportCsv", false);
            m.show("mnuCopy");
            m.show("mnuCopyAddress");
            m.accountingExchange();
        };
        k.panelCommands = {
            {"mnuImportQB", "mnuImportQB_Click"}, {"mnuExportQB", "ExportQB"},
            {"mnuCopy", "mnuCopyCustomersEmail"}, {"mnuCopyAddress", "mnuCopyCustomersInfo"},
            {"mnuLNew", "cmdNew_Click"}, {"mnuLEdit", "cmdEdit_Click"}, {"mnuLDelete", "cmdDelete_Click"},
            {"mnuLFind", "cmdFind_Click"}, {"mnuCustomerData", "cmdCustomerData_Click"},
            {"mnuPrintInvoice", "cmdBatchPrint_Click"}, {"mnuPrintList", "cmdPrint_Click"},
        };
        {
            CommandRegistry::CreateNewEntry e;
            e.names = {"cmdSaleReceipt"};
            e.rights = {{"cmdSaleReceipt", R::SalesReceiptNew}};
            e.button = "cmdSaleReceipt";
            e.caption = "&Sales Receipt";
            e.gated = true;
            e.captionKey = "SalesReceiptNew";
            e.fileCaption = "Sales Receipt";
            e.position = 30;
            e.editor = "Invoice";
            e.regim = "SaleReceipt";
            e.refreshKinds = {K::SalesReceipts, K::Items};
            // Receipts use the same field as invoices, so code reading ActiveInvoiceEditor has to
            // allow for either kind of document.
            e.reference = [] { return &AppContext::current().editors.ActiveInvoiceEditor; };
            // Set for this entry alone; the invoice entry shares the field but leaves this flag at
            // its default.
            e.emptyReferenceAfter = true;
            k.createNew.append(e);
        }
        {
            // The menu item has an entry of its own because its settings differ from the button's:
            // no caption, position or reference, and only the receipts list to refresh.
            CommandRegistry::CreateNewEntry e;
            e.names = {"mnuNewSalesReceipt"};
            e.rights = {{"mnuNewSalesReceipt", R::SalesReceiptNew}};
            e.editor = "Invoice";
            e.regim = "SaleReceipt";
            e.refreshKinds = {K::SalesReceipts};
            k.createNew.append(e);
        }
        registry.registerListKind(std::move(k));
    }
    {
        Info k;
        // This kind sets no homeAreas, menus or panelCommands and does not follow the client area,
        // so code reading an Info cannot count on those being filled.
        k.kind = K::CustomerRMA;
        k.list = 0;
        k.position = 110;
        k.caption = "RMA tickets";
        k.captionKey = "CustomerRMA";
        k.fileCaption = "RMA tickets";
        k.menuItem = "mnuRMA";
        k.menuCaption = "RMA tickets";
        k.menuPosition = 90;
        k.window = "InvoiceList1";
        k.regim = "CustomerRMA";
        k.customerMinus1 = true;
        k.status = "Customer RMA List";
        k.titlePrefix = "Customer RMA List - ";
        k.right = R::RMAList;
        {
            CommandRegistry::CreateNewEntry e;
            e.names = {"mnuNewRMA"};
            e.rights = {{"mnuNewRMA", R::RMANew}};
            // Returns share the list window with the other kinds but name their own editor, and so
            // the entry needs no regim to tell them apart.
            e.editor = "CustomerRMA";
            e.refreshKinds = {K::CustomerRMA};
            k.createNew.append(e);
        }
        registry.registerListKind(std::move(k));
    }
}
