/*
 * Describes two document lists, work orders and transfers, to the command registry. Each block
 * fills one record with captions, menu entries, rights, panel commands and ways to create a new
 * document, then moves it into the registry. Both kinds name the same list window and the same
 * editor, and the regim text tells them apart. The code holds data and small callbacks; it opens
 * nothing itself.
 */
#include "workorders/ui/WorkOrdersListKinds.h"

#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "core/ListKind.h"

void registerWorkOrdersListKinds(CommandRegistry &registry)
{
    using Info = CommandRegistry::ListKindInfo;
    using K = ListKind::Kind;
    namespace R = Module1::Right;

    {
        // Each kind has its own block and a fresh record, so no setting carries over from one to
        // the other.
        Info k;
        k.kind = K::WorkOrders;
        k.followsClientArea = true;
        k.homeAreas = {{"lblWorkOrder", "Work Orders", 2, 0, 0x404040}, {"lblManufacture", "Assemblies", 2, 1, 0x404040}};
        k.list = 0;
        k.position = 120;
        k.caption = "Work Orders";
        k.captionKey = "WorkOrders";
        k.fileCaption = "Work Orders";
        k.menuItem = "mnuListWorkOrders";
        k.menuCaption = "&Work Orders";
        k.menuPosition = 100;
        k.window = "InvoiceList1";
        k.regim = "WorkOrder";
        k.status = "Work Orders List";
        k.titlePrefix = "Work Orders - ";
        k.right = R::WorkOrderList;
        // Stored as a callback and run when the registry's user needs the menus, not during
        // registration.
        k.menus = [](ListMenus &m) {
            m.mark("cmdInvoice");
            m.listMenu("Work Orders");
            m.printView("Print Work Orders", "View Work Order");
            m.show("mnuExportCsv", false);
            m.show("mnuCustomerData", false);
        };
        // Pairs a menu item with the name of a handler. The names are plain strings that the
        // compiler does not check, so renaming a handler means changing it here and in the
        // transfers table below.
        k.panelCommands = {
            {"mnuLNew", "cmdNewManufacture_Click"}, {"mnuLEdit", "cmdEdit_Click"},
            {"mnuLDelete", "cmdDelete_Click"}, {"mnuLFind", "cmdFind_Click"},
            {"mnuPrintInvoice", "cmdBatchPrint_Click"}, {"mnuPrintList", "cmdPrint_Click"},
        };
        {
            // The button's way to a new work order: it alone sets manufacture, and it lists items
            // and invoices as the kinds to refresh.
            CommandRegistry::CreateNewEntry e;
            e.names = {"cmdNewManufacture"};
            // The right is keyed by the entry's name, so this text must stay the same as the one
            // in names.
            e.rights = {{"cmdNewManufacture", R::WorkOrderNew}};
            e.button = "cmdNewManufacture";
            e.caption = "&Work Order";
            e.gated = true;
            e.captionKey = "WorkOrderNew";
            e.fileCaption = "Work Order";
            e.position = 60;
            e.editor = "InvoiceO";
            e.regim = "WorkOrder";
            e.refreshKinds = {K::Items, K::Invoices};
            // Looks up the current context at the time of the call and returns the address of its
            // member, so later changes to that member are seen through the pointer.
            e.reference = [] { return &AppContext::current().editors.ActiveWorkOrderEditor; };
            e.manufacture = true;
            k.createNew.append(e);
        }
        {
            // The menu's way to the same editor and regim. It has no button or caption, leaves
            // manufacture at its default and refreshes the work-order list.
            CommandRegistry::CreateNewEntry e;
            e.names = {"mnuNewWorkOrder"};
            e.rights = {{"mnuNewWorkOrder", R::WorkOrderNew}};
            e.editor = "InvoiceO";
            e.regim = "WorkOrder";
            e.refreshKinds = {K::WorkOrders};
            k.createNew.append(e);
        }
        // The record is moved from here and must not be used afterwards.
        registry.registerListKind(std::move(k));
    }
    {
        Info k;
        k.kind = K::Transfers;
        k.followsClientArea = true;
        k.homeAreas = {{"lblTransfer", "Transfers", 2, 2, 0x404040}};
        k.list = 0;
        // Follows work orders in both orders: 130 after 120 here, and 110 after 100 for the menu.
        k.position = 130;
        k.caption = "Transfers";
        k.captionKey = "Transfers";
        k.fileCaption = "Transfers";
        k.menuItem = "mnuListTransfers";
        k.menuCaption = "Trans&fers";
        k.menuPosition = 110;
        k.window = "InvoiceList1";
        k.regim = "Transfer";
        k.status = "Transfers List";
        k.titlePrefix = "Transfers - ";
        k.right = R::TransferList;
        k.menus = [](ListMenus &m) {
            m.mark("cmdInvoice");
            m.listMenu("Transfers");
            m.printView("Print Transfers", "View Transfer");
            m.show("mnuExportCsv", false);
            m.show("mnuCustomerData", false);
        };
        // New leads to cmdNewManufacture_Click here too; the handler names are the same six as for
        // work orders.
        k.panelCommands = {
            {"mnuLNew", "cmdNewManufacture_Click"}, {"mnuLEdit", "cmdEdit_Click"},
            {"mnuLDelete", "cmdDelete_Click"}, {"mnuLFind", "cmdFind_Click"},
            {"mnuPrintInvoice", "cmdBatchPrint_Click"}, {"mnuPrintList", "cmdPrint_Click"},
        };
        {
            // Transfers have this single entry, with its own right, and refresh just their own
            // list.
            CommandRegistry::CreateNewEntry e;
            e.names = {"mnuNewTransfer"};
            e.rights = {{"mnuNewTransfer", R::TransferNew}};
            e.editor = "InvoiceO";
            e.regim = "Transfer";
            e.refreshKinds = {K::Transfers};
            k.createNew.append(e);
        }
        registry.registerListKind(std::move(k));
    }
}
