/*
 * Opens the party editor, the record picker and the small reference dialogs as modal windows, and
 * returns their results as plain values once the windows are gone. registerMasterDataCommands
 * hands these functions to the command registry, the items module and the "add new" entries, so
 * other modules reach the windows without including them. It has to run before those entry points
 * are used. The windows live on the stack, so their fields are copied out before the function
 * returns.
 */
#include "masterdata/ui/MasterDataCommands.h"
#include "masterdata/ui/MasterDataListKinds.h"
#include "masterdata/ui/CustomerList1.h"

#include "core/ui/ListFillers.h"
#include "core/CommandRegistry.h"
#include "items/ui/ItemsCommands.h"
#include "masterdata/ui/Company.h"
#include "masterdata/ui/CustDet.h"
#include "masterdata/ui/CustomerListN.h"
#include "masterdata/ui/ReferenceDialogs.h"

#include <memory>

namespace MasterDataUi {

// A key of zero or less is treated as a new record even when pbNew is false, and the window then
// gets -1. If loading fails, an empty result is returned and nothing is shown.
PartyEditorResult openPartyEditor(QWidget *owner, const QString &regim, int key, bool pbNew)
{
    CustDet window(owner);
    window.pbRegim = regim;
    window.pbNew = pbNew || key <= 0;
    window.pbInvKey = window.pbNew ? -1 : key;
    window.pbNeedSave = false;
    if (!window.Form_Load())
        return {};
    window.exec();
    return {window.pbNeedSave, window.pbInvKey, window.pbInvNomer};
}

int pickRecord(QWidget *owner, const QString &regim, int currentKey, const QString &parentMode, bool *ok)
{
    CustomerListN picker(owner);
    // The fields are references into picker.list, and exec loads the list from them while showing,
    // so they must be set first.
    picker.regim = regim;
    picker.pbSelect = true;
    picker.pbInvKey = currentKey > 0 ? currentKey : -1;
    picker.pbParent = parentMode;
    picker.exec();
    if (ok)
        *ok = picker.pbOK;
    // Without a choice the result is -1; ok is optional and tells the same.
    return picker.pbOK ? picker.pbInvKey : -1;
}

namespace {

// A new reference dialog for a new row, its name box preset with the typed text.
template<typename Dialog>
Module1::AddNewOutcome addNew(const Module1::AddNewRequest &request)
{
    Dialog dialog(request.parent);
    dialog.pbKey = 0;
    dialog.pbNew = true;
    if (!dialog.Form_Load())
        return {};
    // Comes after Form_Load so that loading the new row cannot overwrite the typed name.
    dialog.presetName(request.typedText);
    dialog.exec();
    // The key is passed on after OK only; otherwise it is 0.
    return {dialog.pbOK, dialog.pbOK ? dialog.pbKey : 0, dialog.pbText};
}

Module1::AddNewOutcome addNewParty(const Module1::AddNewRequest &request, const QString &regim)
{
    // The party editor has no OK flag, so its saved flag decides whether the new key is reported.
    const PartyEditorResult r = openPartyEditor(request.parent, regim, -1, true);
    return {r.pbNeedSave, r.pbNeedSave ? r.pbInvKey : 0, r.pbInvNomer};
}

}

}

void registerMasterDataCommands(CommandRegistry &registry, AppContext &context)
{
    registerMasterDataListKinds(registry);
    using namespace MasterDataUi;
    registry.registerEditor<CustDetRequest>([](const CustDetRequest &r) {
        // A request without a kind opens the customer editor.
        const QString regim = r.pbRegim.isEmpty() ? QStringLiteral("Customer") : r.pbRegim;
        return openPartyEditor(r.owner, regim, r.key, r.pbNew).pbNeedSave;
    });

    // The pickers of customers, vendors and items.
    ItemsUi::setPicker(pickRecord);

    using Module1::AddNewList;
    Module1::setAddNewEditor(AddNewList::Customer,
                             [](const Module1::AddNewRequest &r) { return addNewParty(r, QStringLiteral("Customer")); });
    Module1::setAddNewEditor(AddNewList::Vendor,
                             [](const Module1::AddNewRequest &r) { return addNewParty(r, QStringLiteral("Vendor")); });
    Module1::setAddNewEditor(AddNewList::CustomerType, addNew<frmCustomerType>);
    Module1::setAddNewEditor(AddNewList::VendorType, addNew<frmVendorType>);
    Module1::setAddNewEditor(AddNewList::JobType, addNew<frmJobType>);
    Module1::setAddNewEditor(AddNewList::TaxCode, addNew<frmSalesTaxCode>);
    Module1::setAddNewEditor(AddNewList::PaymentTerm, addNew<frmPaymentTerms>);
    Module1::setAddNewEditor(AddNewList::PaymentMethod, addNew<frmPaymentMethod>);
    Module1::setAddNewEditor(AddNewList::Warehouse, addNew<frmWarehouse>);
    Module1::setAddNewEditor(AddNewList::ShipMethod, addNew<frmShipVia>);
    registerCompanyWindow();
    registerMasterListPanel();
}
