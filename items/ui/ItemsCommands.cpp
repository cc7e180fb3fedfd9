/*
 * Connects the item windows to the command registry and runs them as modal windows.
 * registerItemsCommands installs functions that turn a registry request into an ItemEditorRequest;
 * openItemEditor copies that into a ProduDet, loads it, runs it and reads the outcome from its
 * public members. The order counts: the members are set before Form_Load, which reads them, and
 * the results are taken after exec returns, while the window still exists. The picker is one
 * function kept for the whole process, which the item editor fetches when a button needs it.
 */
#include "items/ui/ItemsCommands.h"
#include "items/ui/ItemsListKinds.h"

#include "core/ui/ListFillers.h"
#include "items/ItemKinds.h"
#include "core/CommandRights.h"
#include "core/Module1.h"
#include "items/ui/BulkItemWindows.h"
#include "items/ui/ProduDet.h"
#include "items/ui/ProduDetMulti.h"
#include "platform/Dialogs.h"
#include "core/CommandRegistry.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

namespace ItemsUi {

namespace {
// The local static is built on first use, so the slot exists however early setPicker is called.
// Until then it holds an empty function, which a caller must test before calling.
Picker &pickerSlot()
{
    static Picker p;
    return p;
}
}

void setPicker(Picker picker)
{
    pickerSlot() = std::move(picker);
}

// Hands out a copy, so a picker that is running stays alive even if setPicker replaces the stored
// one meanwhile.
Picker picker()
{
    return pickerSlot();
}

ItemEditorResult openItemEditor(const ItemEditorRequest &request)
{
    ProduDet window(request.owner);
    window.pbRegim = request.pbRegim;
    window.pbInvKey = request.pbInvKey;
    window.pbNew = request.pbNew;
    window.pbType = request.pbType;
    window.pbReplicate = request.pbReplicate;
    window.pbNewName = request.pbNewName;
    window.pbNewDescription = request.pbNewDescription;
    window.pbNewPrice = request.pbNewPrice;
    window.pbNewCost = request.pbNewCost;
    window.pbBarCode = request.pbBarCode;
    window.pbCustomer = -1;
    window.pbNeedSave = false;
    // A failed load has already shown its own message. The default result reads as not saved, with
    // key 0.
    if (!window.Form_Load())
        return {};
    if (request.disableSaveAndClose)
        window.cmdOK->setEnabled(false);
    // setText does not emit textEdited, so the bound handler does not run for this text. SaveItem
    // picks the bar code up from the box itself.
    if (window.pbNew && !window.pbBarCode.isEmpty())
        window.txtProductCode->setText(window.pbBarCode);
    window.txtProductName->setFocus();
    window.exec();
    return {window.pbNeedSave, window.pbInvKey, window.pbInvNomer};
}

bool openMultiEntry(QWidget *owner)
{
    // A user who may not add items is refused here, before the window opens.
    if (!CommandRights::allowed(CommandRights::ofListCommand(QStringLiteral("Product"), QStringLiteral("cmdMulti_Click")))) {
        Dialogs::MsgBox(QStringLiteral("You have no right to add items."), Dialogs::Exclamation,
                        QStringLiteral("Item list Multi enter"));
        return false;
    }
    if (!Module1::ConnectionAlive(QStringLiteral("Item list Multi enter")))
        return false;
    ProduDetMulti window(owner);
    window.pbRegim = QStringLiteral("Product");
    window.pbInvKey = -1;
    window.pbNew = true;
    window.pbNeedSave = false;
    window.pbCustomer = -1;
    if (!window.Form_Load())
        return false;
    window.txtProductName->setFocus();
    window.exec();
    return window.pbNeedSave;
}

}

void registerItemsCommands(CommandRegistry &registry, AppContext &)
{
    registerItemsListKinds(registry);
    registry.registerEditor<ProduDetRequest>([](const ProduDetRequest &r) {
            ItemsUi::ItemEditorRequest request;
            request.pbRegim = r.pbRegim.isEmpty() ? QStringLiteral("Product") : r.pbRegim;
            request.pbInvKey = r.key;
            request.pbNew = r.pbNew;
            request.pbBarCode = r.barCode;
            request.pbType = r.kind;
            request.pbNewName = r.code;
            request.pbNewDescription = r.description;
            request.pbNewCost = r.cost;
            request.owner = r.owner;
            const ItemsUi::ItemEditorResult result = ItemsUi::openItemEditor(request);
            // A caller that passes savedKey gets 0 unless the item was saved, so a value left in
            // its variable is not mistaken for a new key.
            if (r.savedKey)
                *r.savedKey = result.pbNeedSave ? result.pbInvKey : 0;
            return result.pbNeedSave;
        });

    // The multi-entry editor of the item list's "Multi entry " command.
    registry.registerEditor<ProduDetMultiRequest>(
        [](const ProduDetMultiRequest &r) { return ItemsUi::openMultiEntry(r.owner); });
    // The main window's "Range Entry" (items are created in the window).
    registry.registerCommand(QStringLiteral("frmRangeEntry"), [] {
        if (!Module1::CheckmConn())
            return;
        frmRangeEntry window(QApplication::activeWindow());
        window.pbRegim.clear();
        window.pbOK = false;
        window.Form_Load();
        window.exec();
    });
    // The company options' "Increase or decrease all sales prices".
    registry.registerCommand(QStringLiteral("frmRepricing"), [] {
        if (!Module1::CheckmConn())
            return;
        frmRepricing window(QApplication::activeWindow());
        window.exec();
    });
    // The item list's "Bulk creation of assemblies".
    registry.registerCommand(QStringLiteral("BulkAssemblies"), [] {
        if (!Module1::CheckmConn())
            return;
        ItemsUi::runBulkAssemblies(QApplication::activeWindow());
    });

    // "<Add new>" of the tax-item lists opens the editor for a new sales-tax item.
    Module1::setAddNewEditor(Module1::AddNewList::TaxItem, [](const Module1::AddNewRequest &r) {
        ItemsUi::ItemEditorRequest request;
        // A fresh request starts with pbRegim as Product, so it is emptied explicitly here. pbNew
        // and pbInvKey keep their defaults, true and -1, which make this a new item.
        request.pbRegim.clear();
        request.pbType = ItemKinds::SalesTaxItem;
        request.pbNewName = r.typedText;
        request.owner = r.parent;
        const ItemsUi::ItemEditorResult result = ItemsUi::openItemEditor(request);
        return Module1::AddNewOutcome{result.pbNeedSave, result.pbInvKey, result.pbInvNomer};
    });
}
