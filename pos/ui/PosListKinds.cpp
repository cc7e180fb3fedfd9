#include "pos/ui/PosListKinds.h"

#include "core/CommandRegistry.h"
#include "core/ListKind.h"

void registerPosListKinds(CommandRegistry &registry)
{
    namespace R = Module1::Right;
    CommandRegistry::CreateNewEntry e;
    e.names = {"cmdPOS"};
    e.rights = {{"cmdPOS", R::SalesReceiptNew}};
    e.button = "cmdPOS";
    e.caption = "Point o&f Sale";
    e.gated = true;
    e.position = 80;
    // The point-of-sale window connects itself; the sales receipts and the
    // items it changed are brought up to date after it closes.
    e.command = "frmPOS";
    e.refreshKinds = {ListKind::SalesReceipts, ListKind::Items};
    registry.registerCreateNew(e);
}
