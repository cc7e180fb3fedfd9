#include "items/ui/ItemsCommands.h"

#include "core/ui/ListFillers.h"
#include "items/ItemKinds.h"
#include "items/ui/ProduDet.h"
#include "mainwindow/CommandRegistry.h"

#include <QLineEdit>
#include <QPushButton>

namespace ItemsUi {

namespace {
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
    window.pbBarCode = request.pbBarCode;
    window.pbCustomer = -1;
    window.pbNeedSave = false;
    if (!window.Form_Load())
        return {};
    if (request.disableSaveAndClose)
        window.cmdOK->setEnabled(false);
    if (window.pbNew && !window.pbBarCode.isEmpty())
        window.txtProductCode->setText(window.pbBarCode);
    window.txtProductName->setFocus();
    window.exec();
    return {window.pbNeedSave, window.pbInvKey, window.pbInvNomer};
}

}

void registerItemsCommands()
{
    CommandRegistry::instance().registerEditor(
        QStringLiteral("ProduDet"), [](const CommandRegistry::EditorRequest &r) {
            ItemsUi::ItemEditorRequest request;
            request.pbRegim = r.pbRegim.isEmpty() ? QStringLiteral("Product") : r.pbRegim;
            request.pbInvKey = r.key;
            request.pbNew = r.pbNew;
            request.owner = r.owner;
            return ItemsUi::openItemEditor(request).pbNeedSave;
        });

    // "<Add new>" of the tax-item lists opens the editor for a new sales-tax item.
    Module1::setAddNewEditor(Module1::AddNewList::TaxItem, [](const Module1::AddNewRequest &r) {
        ItemsUi::ItemEditorRequest request;
        request.pbRegim.clear();
        request.pbType = ItemKinds::SalesTaxItem;
        request.pbNewName = r.typedText;
        request.owner = r.parent;
        const ItemsUi::ItemEditorResult result = ItemsUi::openItemEditor(request);
        return Module1::AddNewOutcome{result.pbNeedSave, result.pbInvKey, result.pbInvNomer};
    });
}
