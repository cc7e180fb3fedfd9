/*
 * Describes three document lists to the command registry as plain data: each block fills a fresh
 * Info and moves it into the registry, so the Info has to be complete, its Create New entry
 * included, before it is handed over. Commands are given as handler names in text, while the menu
 * layout and the editor reference are lambdas that run later, on demand. The three kinds name the
 * same window and differ by their regim.
 */
#include "purchasing/ui/PurchasingListKinds.h"

#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "core/ListKind.h"

#include <QColor>

void registerPurchasingListKinds(CommandRegistry &registry)
{
    using Info = CommandRegistry::ListKindInfo;
    using K = ListKind::Kind;
    namespace R = Module1::Right;

    {
        Info k;
        k.kind = K::PurchaseOrders;
        k.followsClientArea = true;
        k.controls = {"cmdOrder"};
        // The last value is the colour of k.bar with blue in the high byte: 0xC00000 is red 0,
        // green 0, blue 192, as in QColor(0, 0, 192) below. The two have to change together.
        k.homeAreas = {{"lblPOrder", "Purchase Orders", 0, 1, 0xC00000}};
        k.list = 0;
        k.position = 30;
        k.caption = "Purchase Orders";
        k.captionKey = "PurchaseOrders";
        k.fileCaption = "Purchase Orders";
        k.menuItem = "mnuListPOrders";
        k.menuCaption = "&Purchase Order";
        k.menuPosition = 10;
        k.window = "InvoiceList1";
        k.regim = "POrder";
        k.customerMinus1 = true;
        k.status = "Purchase Order List";
        k.statusFirstOnly = true;
        k.titlePrefix = "Purchase Orders - ";
        k.bar = QColor(0, 0, 192);
        k.right = R::POrderList;
        k.menus = [](ListMenus &m) {
            m.mark("cmdOrder");
            m.listMenu("Purchase Orders");
            m.caption("mnuCustomerData", "Vendor &Data");
            m.printView("Print Orders", "View Order");
            m.accountingExchange();
        };
        // Each pair ties a menu entry to a handler by name. Both are strings, so the compiler does
        // not notice a name that no longer matches.
        k.panelCommands = {
            {"mnuViewInvoice", "cmdViewInv_Click"}, {"mnuImportQB", "mnuImportQB_Click"},
            {"mnuExportQB", "ExportQB"}, {"mnuLNew", "cmdNew_Click"}, {"mnuLEdit", "cmdEdit_Click"},
            {"mnuLDelete", "cmdDelete_Click"}, {"mnuLFind", "cmdFind_Click"},
            {"mnuCustomerData", "cmdCustomerData_Click"}, {"mnuPrintInvoice", "cmdBatchPrint_Click"},
            {"mnuPrintList", "cmdPrint_Click"},
        };
        {
            CommandRegistry::CreateNewEntry e;
            e.names = {"cmdNewPorder", "mnuNewPOrder"};
            // The button and the menu entry need the same right, each under the name it has in
            // e.names.
            e.rights = {{"cmdNewPorder", R::POrderNew}, {"mnuNewPOrder", R::POrderNew}};
            e.functionKey = Qt::Key_F9;
            e.button = "cmdNewPorder";
            e.caption = "Purchase Order, F9";
            e.gated = true;
            e.captionKey = "PurchaseOrderNew";
            e.fileCaption = "Purchase Order, F9";
            e.position = 40;
            e.editor = "POrder";
            e.regim = "POrder";
            e.refreshKinds = {K::PurchaseOrders};
            // AppContext::current() is asked when the lambda runs, not at registration. The
            // address of the editor pointer is returned, so that the opened editor can be entered
            // there and cleared again.
            e.reference = [] { return &AppContext::current().editors.ActivePOrderEditor; };
            e.vendorParty = true;
            k.createNew.append(e);
        }
        registry.registerListKind(std::move(k));
    }
    {
        Info k;
        k.kind = K::Receiving;
        k.followsClientArea = true;
        // Same byte order as for purchase orders: 0x6A is red 106, 0x9D green 157 and 0x88 blue
        // 136, the values k.bar gets.
        k.homeAreas = {{"lblReceiving", "Receiving", 0, 2, 0x889D6A}};
        k.list = 0;
        k.position = 40;
        k.caption = "Receiving";
        k.captionKey = "Receiving";
        k.fileCaption = "Receiving";
        k.menuItem = "mnuListReceiving";
        k.menuCaption = "&Receiving";
        k.menuPosition = 20;
        k.window = "InvoiceList1";
        k.regim = "Receiver";
        k.customerMinus1 = true;
        k.status = "Receive items list";
        k.statusFirstOnly = true;
        k.titlePrefix = "Receiving - ";
        k.bar = QColor(106, 157, 136);
        k.right = R::ReceiveList;
        k.menus = [](ListMenus &m) {
            m.mark("cmdReceivers");
            m.listMenu("Item Receipts");
            m.caption("mnuCustomerData", "Vendor &Data");
            m.printView("Print Receiving Lists", "View Receiving List");
            m.accountingExchange();
        };
        k.panelCommands = {
            {"mnuViewInvoice", "cmdViewInv_Click"}, {"mnuImportQB", "mnuImportQB_Click"},
            {"mnuExportQB", "ExportQB"}, {"mnuLNew", "cmdNew_Click"}, {"mnuLEdit", "cmdEdit_Click"},
            {"mnuLDelete", "cmdDelete_Click"}, {"mnuLFind", "cmdFind_Click"},
            {"mnuCustomerData", "cmdCustomerData_Click"}, {"mnuPrintInvoice", "cmdBatchPrint_Click"},
            {"mnuPrintList", "cmdPrint_Click"},
        };
        {
            CommandRegistry::CreateNewEntry e;
            e.names = {"cmdnewReceive", "mnuNewReceiver"};
            e.rights = {{"cmdnewReceive", R::ReceiveNew}, {"mnuNewReceiver", R::ReceiveNew}};
            e.functionKey = Qt::Key_F6;
            e.button = "cmdnewReceive";
            e.caption = "Receiving, F6";
            e.gated = true;
            e.captionKey = "ReceivingNew";
            e.fileCaption = "Receiving, F6";
            e.position = 50;
            e.editor = "Receiver";
            e.regim = "Receiver";
            // A new receipt refreshes the item list too, unlike a new purchase order, which
            // refreshes just its own list.
            e.refreshKinds = {K::Receiving, K::Items};
            e.reference = [] { return &AppContext::current().editors.ActiveReceiverEditor; };
            e.vendorParty = true;
            k.createNew.append(e);
        }
        registry.registerListKind(std::move(k));
    }
    {
        // This kind sets no navigation entry, menu item, right or Create New entry; those members
        // keep the defaults of Info.
        Info k;
        k.kind = K::VendorRMA;
        k.window = "InvoiceList1";
        k.regim = "VendorRMA";
        k.customerMinus1 = true;
        k.status = "Vendor RMA List";
        k.titlePrefix = "Vendor RMA List - ";
        registry.registerListKind(std::move(k));
    }
}
