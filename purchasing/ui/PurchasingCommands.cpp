#include "purchasing/ui/PurchasingCommands.h"

#include "mainwindow/CommandRegistry.h"
#include "purchasing/ui/POrder.h"

namespace porder_commands {

// Opens the purchase order editor as the request asks, modally; its
// pbNeedSave.
bool openPOrder(const CommandRegistry::EditorRequest &r)
{
    POrder window(r.owner);
    window.pbRegim = QStringLiteral("POrder");
    window.pbPOrdKey = r.pbNew ? -1 : r.key;
    window.pbNew = r.pbNew;
    window.pbNeedSave = false;
    window.pbVendor = r.party;
    window.pbAutoRs1 = r.pbNew && r.pbAutoRs1;
    window.doc.reorderRows = r.reorderRows;
    window.pbSelectedItems = r.pbNew && r.pbSelectedItems;
    window.doc.printKeys = r.itemKeys;
    window.doc.printQuantities = r.itemQuantities;
    if (!window.Form_Load())
        return false;
    if (r.reference)
        *r.reference = &window;
    window.show();
    window.exec();
    if (r.reference && r.reference->data() == &window)
        r.reference->clear();
    return window.pbNeedSave;
}

}

void registerPurchasingCommands()
{
    CommandRegistry::instance().registerEditor(QStringLiteral("POrder"), porder_commands::openPOrder);
}
