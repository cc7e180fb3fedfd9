#include "sales/ui/SalesCommands.h"
#include "sales/ui/SalesListKinds.h"

#include "core/CommandRegistry.h"
#include "sales/FromSelectedRows.h"
#include "sales/OneStepInvoice.h"
#include "masterdata/ui/MasterDataCommands.h"
#include "sales/ui/Invoice.h"
#include "templates/ui/TemplateCombo.h"

#include <QApplication>
#include <QPointer>

void registerSalesCommands(CommandRegistry &registry, AppContext &)
{
    registerSalesListKinds(registry);
    // The document lists make invoices and payments from their picked rows here.
    FromSelectedRows::Routines fromRows;
    fromRows.invoicesFromOrders = [](const QList<FromSelectedRows::OrderRow> &rows,
                                     const FromSelectedRows::CombineQuestion &combine) {
        const auto &today = Module1::oneStepEnvironment().today;
        return FromSelectedRows::invoicesFromOrders(rows, combine, today ? today() : QDate::currentDate());
    };
    fromRows.markToBePrinted = FromSelectedRows::markToBePrinted;
    fromRows.payInFull = FromSelectedRows::payInFull;
    registry.registerRoutines(std::move(fromRows));
    // The review of an invoice made from a sales order in one step: the new
    // invoice in its editor, then the work order made for it, when the work
    // order editor is there.
    Module1::oneStepEnvironment().review = [&registry](int invKey, int workOrderKey) {
        InvoiceRequest r;
        r.pbRegim = QStringLiteral("Invoice");
        r.key = invKey;
        r.pbNew = false;
        r.party = -1;
        r.owner = QApplication::activeWindow();
        registry.openEditor(r);
        if (workOrderKey > 0) {
            InvoiceORequest w;
            w.pbRegim = QStringLiteral("WorkOrder");
            w.key = workOrderKey;
            w.pbNew = false;
            w.party = -1;
            w.pbManufacture = true;
            w.owner = r.owner;
            registry.openEditor(w);
        }
    };
    registry.registerEditor<InvoiceRequest>([](const InvoiceRequest &r) {
            // A stored document already open in an editor is brought forward
            // instead of being opened twice.
            if (!r.pbNew && !r.previewOnly && !r.printOnly) {
                if (Invoice *open = openSalesEditor(r.pbRegim, r.key)) {
                    open->raise();
                    open->activateWindow();
                    return false;
                }
            }
            Invoice window(r.owner);
            // The customer box picks from the customer list.
            window.customerPicker = [](QWidget *owner, int currentKey) {
                return MasterDataUi::pickRecord(owner, QStringLiteral("Customer"), currentKey, {}, nullptr);
            };
            window.pbRegim = r.pbRegim.isEmpty() ? QStringLiteral("Invoice") : r.pbRegim;
            window.pbInvKey = r.key;
            window.pbNew = r.pbNew;
            window.pbCustomer = r.party;
            window.pbNeedSave = false;
            if (r.pbNew) {
                window.pbGroup = r.pbGroup;
                window.doc.presetLocation = r.location;
            }
            window.pbRMAInv = r.pbRMA;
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
                *r.saved = {window.pbInvKey, QString::number(window.pbInvKey), window.pbInvNomer, window.pbNew};
            return window.pbNeedSave;
    });
}
