#include "purchasing/ui/PurchasingCommands.h"

#include "mainwindow/CommandRegistry.h"
#include "purchasing/ui/Receiver.h"

#include <QPointer>

void registerPurchasingCommands()
{
    // The item receipt editor: Create New (also F6 of the main window), the
    // receipt and adjustment lists' New, Edit and double-click. The caller's
    // reference (the open receipt editor the item search and scan windows
    // add to) holds the window while it is shown and is cleared after.
    CommandRegistry::instance().registerEditor(
        QStringLiteral("Receiver"), [](const CommandRegistry::EditorRequest &r) {
            Receiver window(r.owner);
            window.pbRegim = r.pbRegim.isEmpty() ? QStringLiteral("Receiver") : r.pbRegim;
            window.pbReceiverKey = r.key;
            window.pbNew = r.pbNew;
            window.pbVendor = -1;
            window.pbNeedSave = false;
            if (!window.Form_Load())
                return false;
            if (r.reference)
                *r.reference = &window;
            window.show();
            window.SetInitialFocus(false);
            window.exec();
            if (r.reference && r.reference->data() == &window)
                r.reference->clear();
            return window.pbNeedSave;
        });
}
