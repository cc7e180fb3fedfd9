/*
 * Ties two request types to the windows that edit them, after registering the payment list kinds.
 * Each handler builds its window as a local variable, copies the request into its fields, loads
 * the form and runs it until it closes. Results go back through the pointers in the request, and
 * the returned flag is the window's pbNeedSave. A form that fails to load returns false and leaves
 * those pointers untouched.
 */
#include "payments/ui/PaymentsCommands.h"
#include "payments/ui/PaymentsListKinds.h"

#include "masterdata/ui/MasterDataCommands.h"
#include "core/CommandRegistry.h"
#include "payments/ui/Payment.h"
#include "payments/ui/CustomerRMA.h"
#include "lists/ui/InvoiceList.h"

void registerPaymentsCommands(CommandRegistry &registry, AppContext &)
{
    registerPaymentsListKinds(registry);
    // The return ticket: the main window's new ticket and the ticket list's
    // New, Edit and double-click. The documents made from a ticket open
    // through the same registry.
    CommandRegistry *reg = &registry;
    // The handler holds a plain pointer to the registry, so the registry must outlive it.
    registry.registerEditor<CustomerRMARequest>([reg](const CustomerRMARequest &r) {
        CustomerRMA window(r.owner);
        window.registry = reg;
        // ok tells a cancelled choice from a chosen key; a cancelled one comes back as -1.
        window.customerPicker = [](QWidget *owner, int currentKey) {
            bool ok = false;
            const int key = MasterDataUi::pickRecord(owner, QStringLiteral("Customer"), currentKey, {}, &ok);
            return ok ? key : -1;
        };
        window.pbInvKey = r.pbNew ? -1 : r.key;
        window.pbNew = r.pbNew;
        window.pbCustomer = -1;
        window.pbNeedSave = false;
        if (!window.Form_Load())
            return false;
        if (r.reference)
            *r.reference = &window;
        window.exec();
        // The window is destroyed when the handler returns, so the caller's reference must not
        // keep its address. It is cleared only if it still points to this window, as another one
        // may have been put there meanwhile.
        if (r.reference && r.reference->data() == &window)
            r.reference->clear();
        // Filled whenever the window has run, even if pbNeedSave is false.
        if (r.saved)
            *r.saved = {window.pbInvKey, QString::number(window.pbInvKey), window.ticket().number, window.pbNew};
        return window.pbNeedSave;
    });
    registry.registerEditor<PaymentRequest>([](const PaymentRequest &r) {
        Payment window(r.owner);
        window.partyPicker = [](QWidget *owner, const QString &regim, int currentKey) {
            bool ok = false;
            const int key = MasterDataUi::pickRecord(owner, regim, currentKey, {}, &ok);
            return ok ? key : -1;
        };
        window.documentPicker = [](QWidget *owner, const QString &regim, int party) {
            InvoiceList pick(owner);
            pick.regim = regim;
            pick.pbCustomer = party;
            pick.pbSelect = true;
            return pick.pick();
        };
        window.pbRegim = r.pbRegim.isEmpty() ? QStringLiteral("Payment") : r.pbRegim;
        window.pbNew = r.pbNew;
        // A new payment gets "-1" whatever key the request carries. Otherwise the text key wins
        // over the number: key 12 with an empty keyText gives "12".
        window.pbPaymentKey = r.pbNew ? QStringLiteral("-1") : (r.keyText.isEmpty() ? QString::number(r.key) : r.keyText);
        window.pbCustomer = r.party;
        window.pbInvKey = r.pbInvKey;
        window.pbCurrKey = r.pbCurrKey;
        window.pbGroup = r.pbGroup;
        window.pbNeedSave = false;
        if (!window.Form_Load())
            return false;
        // A preview needs the loaded form but not the open window. It ends here, so neither
        // reference nor saved is written.
        if (r.previewOnly) {
            window.cmdPreview_Click();
            return false;
        }
        if (r.reference)
            *r.reference = &window;
        window.exec();
        if (r.reference && r.reference->data() == &window)
            r.reference->clear();
        // The key goes back both as a number and as text; toInt() gives 0 for a text that is not a
        // number.
        if (r.saved)
            *r.saved = {window.pbPaymentKey.toInt(), window.pbPaymentKey, window.pbPaymentNomer, window.pbNew};
        return window.pbNeedSave;
    });
}
