/*
 * Describes two list kinds, items and inventory adjustments, to the command registry. Each block
 * fills a record of captions, menu names, rights and commands and moves it into the registry. The
 * items block also carries a function that sets up the list's menu when the registry calls it, and
 * an entry for Create New. Many menu names in that function occur again in panelCommands, which
 * ties them to the commands they run, so a change to one often needs the other. Last, three menu
 * names that make new items get a right of their own.
 */
#include "items/ui/ItemsListKinds.h"

#include "core/CommandRegistry.h"
#include "core/ListKind.h"

#include <QColor>

void registerItemsListKinds(CommandRegistry &registry)
{
    using Info = CommandRegistry::ListKindInfo;
    using K = ListKind::Kind;
    namespace R = Module1::Right;

    {
        Info k;
        k.kind = K::Items;
        k.followsClientArea = true;
        k.homeAreas = {{"lblItem", "Items", 1, 1, 0x800000}, {"lblBarCode", "Bar Codes", 1, 2, 0x800000}};
        k.list = 1;
        k.position = 10;
        k.caption = " Items";
        k.userCaption = "Items";
        k.captionKey = "Items";
        k.fileCaption = "Items";
        k.userMenu = "mnuListProduct";
        k.menuItem = "mnuListProduct";
        k.menuCaption = "It&ems";
        k.menuPosition = 20;
        k.window = "CustomerList1";
        k.regim = "Product";
        k.customerMinus1 = true;
        k.status = "Item list";
        k.titlePrefix = "Items - ";
        k.bar = QColor(0, 0, 128);
        // Seeing the list asks for ProductList. Making items asks for ProductNew, in the Create
        // New entry and in the loop at the end, so a user can hold the one right without the
        // other.
        k.right = R::ProductList;
        // The function captures nothing, so it can be kept and called long after this registration
        // has returned. Entries that create or change items go through offer, which is given the
        // command concerned; show gets the menu name alone.
        k.menus = [](ListMenus &m) {
            // The commands that add, change or delete items (and the
            // documents that name them) show only to users with the rights
            // they need.
            m.mark("cmdProduct");
            m.listMenu("&Products");
            m.offer("mnuMergeItems", "Product", "MergeProducts");
            m.offer("mnuImportExcel", "Product", "mnuUpdateXls");
            // Only the text shown becomes Last Sale. The entry keeps its name, and panelCommands
            // still ties it to cmdCustomerData_Click.
            m.caption("mnuCustomerData", "Last Sale");
            m.show("mnuCustomerData");
            m.csv();
            m.offer("mnuImportCsv", "Product", "mnuImport_Click");
            m.offer("mnuImportXML", "Product", "mnuImportXML_Click");
            m.offer("mnuReplicateItem", "Product", "ReplicateItem");
            m.offer("mnuRangeEntry", "Product", "frmRangeEntry");
            m.labels();
            for (const char *n : {"mnuExportAssemblyXML", "mnuCopy"})
                m.show(n);
            m.offer("mnuBulkAssemblies", "Product", "BulkAssemblies");
            m.offer("mnuImportAssemblyXML", "Product", "mnuImportAssemblyXML_Click");
            m.offer("mnuUpdateProductCodes", "Product", "UpdateItemCode");
            // The condition covers the export entry alone; the import entry after it is offered by
            // its own command.
            if (m.exportAllowed())
                m.show("mnuExportQB");
            m.offer("mnuImportQB", "Product", "mnuImportQB_Click");
        };
        // These pairs have to agree with the offers above. mnuImportExcel, for one, runs
        // mnuUpdateXls in both places; if they drifted apart, an entry could be offered for one
        // command and run another.
        k.panelCommands = {
            {"mnuExportCsv", "mnuExport_Click"}, {"mnuImportCsv", "mnuImport_Click"},
            {"mnuImportExcel", "mnuUpdateXls"}, {"mnuBulkAssemblies", "BulkAssemblies"},
            {"mnuImportQB", "mnuImportQB_Click"}, {"mnuExportQB", "mnuExportQB_Click"},
            {"mnuExportXML", "mnuExportXML_Click"}, {"mnuImportXML", "mnuImportXML_Click"},
            {"mnuReplicateItem", "ReplicateItem"}, {"mnuCopy", "mnuCopyCustomersEmail"},
            {"mnuImportAssemblyXML", "mnuImportAssemblyXML_Click"},
            {"mnuExportAssemblyXML", "mnuExportAssemblyXML_Click"}, {"mnuMergeItems", "MergeProducts"},
            {"mnuUpdateProductCodes", "UpdateItemCode"}, {"mnuLNew", "cmdNew_Click"},
            {"mnuLEdit", "cmdEdit_Click"}, {"mnuLDelete", "cmdDelete_Click"}, {"mnuLFind", "cmdFind_Click"},
            {"mnuCustomerData", "cmdCustomerData_Click"}, {"mnuPrintInvoice", "cmdPrintLabel_Click"},
            {"mnuPrintList", "cmdPrint_Click"},
        };
        {
            CommandRegistry::CreateNewEntry e;
            e.names = {"cmdNewProduct", "mnuNewProduct"};
            // Both names carry ProductNew, so the right is the same whichever of the two the user
            // reaches.
            e.rights = {{"cmdNewProduct", R::ProductNew}, {"mnuNewProduct", R::ProductNew}};
            e.button = "cmdNewProduct";
            e.caption = "&Item";
            e.position = 90;
            e.editor = "ProduDet";
            e.regim = "Product";
            k.createNew.append(e);
        }
        // The record is moved away and its block ends, so the next kind starts from a fresh Info
        // and takes over none of these settings, such as homeAreas or createNew.
        registry.registerListKind(std::move(k));
    }
    {
        Info k;
        k.kind = K::Adjustments;
        k.followsClientArea = true;
        k.list = 0;
        k.position = 140;
        k.caption = "Adjust inventory";
        k.userCaption = "Adjusting inventory";
        k.captionKey = "AdjustInventory";
        k.fileCaption = "Adjust Inventory";
        k.menuItem = "mnuListAdjusting";
        k.menuCaption = "&Adjusting Inventory";
        k.menuPosition = 120;
        k.window = "InvoiceList1";
        k.regim = "Adjustment";
        k.customerMinus1 = true;
        k.status = "Adjustment list";
        k.titlePrefix = "Adjustments - ";
        k.right = R::AdjustingList;
        // This kind sets no menu function and no Create New entry; new and edit are the commands
        // it maps.
        k.panelCommands = {
            {"mnuLNew", "cmdNew_Click"}, {"mnuLEdit", "cmdEdit_Click"},
        };
        registry.registerListKind(std::move(k));
    }
    // The item list's "Replicate Item", "Range Entry" and "Bulk creation of
    // assemblies" make new items: refused without the right however they
    // are reached.
    for (const char *n : {"mnuReplicateItem", "mnuRangeEntry", "mnuBulkAssemblies"})
        registry.registerRight(QString::fromLatin1(n), R::ProductNew);
}
