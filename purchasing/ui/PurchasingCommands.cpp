#include "purchasing/ui/PurchasingCommands.h"
#include "purchasing/ui/PurchasingListKinds.h"

#include "core/CommandRegistry.h"
#include "core/DocumentKind.h"
#include "purchasing/ui/POrder.h"
#include "purchasing/ui/Receiver.h"
#include "purchasing/ui/frmAdjust.h"

#include <QPointer>

void registerPurchasingCommands(CommandRegistry &registry, AppContext &)
{
    registerPurchasingListKinds(registry);
    // The purchase order editor: Create New "Purchase Order" (F9 of the
    // Create New bar), the lists' New and open commands, the dashboard's
    // "Create PO" with its reorder rows and the item list's "New PO" with
    // the chosen items. The caller's reference (the open purchase order the
    // item search and scan windows add to) holds the window while it is
    // shown and is cleared after.
    registry.registerEditor<POrderRequest>([](const POrderRequest &r) {
            POrder window(r.owner);
            window.pbRegim = QStringLiteral("POrder");
            window.pbPOrdKey = r.pbNew ? -1 : r.key;
            window.pbNew = r.pbNew;
            window.pbNeedSave = false;
            window.pbVendor = r.party;
            window.pbAutoRs1 = r.pbNew && r.pbAutoRs1;
            if (r.pbNew)
                window.pbGroup = r.pbGroup;
            window.doc.reorderRows = r.reorderRows;
            window.pbSelectedItems = r.pbNew && r.pbSelectedItems;
            window.doc.printKeys = r.itemKeys;
            window.doc.printQuantities = r.itemQuantities;
            if (!window.Form_Load())
                return false;
            if (r.previewOnly) {
                window.cmdPreview_Click();
                return false;
            }
            if (r.printOnly) {
                window.cmdPrint_Click();
                return false;
            }
            if (r.reference)
                *r.reference = &window;
            window.show();
            window.exec();
            if (r.reference && r.reference->data() == &window)
                r.reference->clear();
            if (r.saved)
                *r.saved = {window.pbPOrdKey, QString::number(window.pbPOrdKey), window.pbPOrdNomer, window.pbNew};
            return window.pbNeedSave;
        });
    // The item receipt editor: Create New (also F6 of the main window), the
    // receipt and adjustment lists' New, Edit and double-click. The caller's
    // reference (the open receipt editor the item search and scan windows
    // add to) holds the window while it is shown and is cleared after.
    registry.registerEditor<ReceiverRequest>([](const ReceiverRequest &r) {
            // A new adjustment is counted in its own window; a stored one
            // opens in the receipt editor.
            if (r.pbNew && documentKindFromName(r.pbRegim) == DocumentKind::Adjustment) {
                frmAdjust window(r.owner);
                window.pbRegim = r.pbRegim;
                window.pbReceiverKey = -1;
                window.pbNew = true;
                window.pbNeedSave = false;
                if (!window.Form_Load())
                    return false;
                window.exec();
                return window.pbNeedSave;
            }
            Receiver window(r.owner);
            window.pbRegim = r.pbRegim.isEmpty() ? QStringLiteral("Receiver") : r.pbRegim;
            window.pbReceiverKey = r.key;
            window.pbNew = r.pbNew;
            window.pbVendor = -1;
            window.pbNeedSave = false;
            window.pbRMA = r.pbRMA;
            if (r.pbNew)
                window.pbGroup = r.pbGroup;
            if (!window.Form_Load())
                return false;
            if (r.previewOnly) {
                window.cmdPreview_Click();
                return false;
            }
            if (r.printOnly) {
                window.cmdPrint_Click();
                return false;
            }
            if (r.reference)
                *r.reference = &window;
            window.show();
            window.SetInitialFocus(false);
            window.exec();
            if (r.reference && r.reference->data() == &window)
                r.reference->clear();
            if (r.saved)
                *r.saved = {window.pbReceiverKey, QString::number(window.pbReceiverKey), window.pbReceiverNomer, window.pbNew};
            return window.pbNeedSave;
        });
}
