/*
 * Describes the accounts list to the command registry: its captions, its place, the menu entries
 * it shows and the panel handlers they run.
 */
#include "accounting/ui/AccountingListKinds.h"

#include "core/CommandRegistry.h"
#include "core/ListKind.h"

void registerAccountingListKinds(CommandRegistry &registry)
{
    using Info = CommandRegistry::ListKindInfo;
    using K = ListKind::Kind;

    {
        Info k;
        k.kind = K::Accounts;
        k.list = 1;
        k.position = 140;
        k.caption = "Accounts";
        k.fileCaption = "  Accounts";
        k.forUsers = false;
        k.window = "CustomerList1";
        k.regim = "Accounts";
        k.status = "Account List";
        k.titlePrefix = "Accounts - ";
        // Customer data and printing are hidden for accounts, and the import entry appears only
        // where importing is allowed.
        k.menus = [](ListMenus &m) {
            m.listMenu("Accounts");
            m.show("mnuCustomerData", false);
            m.show("mnuPrintInvoice", false);
            m.show("mnuPrintList", false);
            if (m.importAllowed())
                m.show("mnuImportQB");
        };
        // Pairs each menu entry with the name of the panel handler that it runs.
        k.panelCommands = {
            {"mnuImportQB", "mnuImportQB_Click"}, {"mnuLNew", "cmdNew_Click"}, {"mnuLEdit", "cmdEdit_Click"},
            {"mnuLDelete", "cmdDelete_Click"}, {"mnuLFind", "cmdFind_Click"},
        };
        registry.registerListKind(std::move(k));
    }
}
