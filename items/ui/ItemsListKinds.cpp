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
        k.right = R::ProductList;
        k.menus = [](ListMenus &m) {
            m.mark("cmdProduct");
            m.listMenu("&Products");
            m.show("mnuMergeItems");
            if (m.importAllowed())
                m.show("mnuImportExcel");
            m.caption("mnuCustomerData", "Last Sale");
            m.show("mnuCustomerData");
            m.csv();
            if (m.importAllowed())
                m.show("mnuImportXML");
            // Replicating creates items: only for users allowed to create them.
            m.show("mnuReplicateItem", m.rights().productNewAllowed());
            m.show("mnuRangeEntry");
            m.labels();
            for (const char *n : {"mnuBulkAssemblies", "mnuImportAssemblyXML", "mnuExportAssemblyXML", "mnuCopy", "mnuUpdateProductCodes"})
                m.show(n);
            m.accountingExchange();
        };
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
            e.rights = {{"cmdNewProduct", R::ProductNew}, {"mnuNewProduct", R::ProductNew}};
            e.button = "cmdNewProduct";
            e.caption = "&Item";
            e.position = 90;
            e.editor = "ProduDet";
            e.regim = "Product";
            k.createNew.append(e);
        }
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
        k.panelCommands = {
            {"mnuLNew", "cmdNew_Click"}, {"mnuLEdit", "cmdEdit_Click"},
        };
        registry.registerListKind(std::move(k));
    }
    // The item list's "Replicate Item" makes a new item.
    registry.registerRight(QStringLiteral("mnuReplicateItem"), R::ProductNew);
}
