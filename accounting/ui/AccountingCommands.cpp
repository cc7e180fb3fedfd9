/*
 * Connects the accounting import and export dialogs to the command registry. Each import mode
 * becomes a command that opens the import dialog directly. Exports take one route: the command
 * builds an ExportRequest, and the editor registered for that type checks the right and opens the
 * dialog. Registration also installs the vendor picker that the accounting module calls when it
 * needs a vendor.
 */
#include "accounting/ui/AccountingCommands.h"
#include "accounting/ui/AccountingListKinds.h"

#include "accounting/QbExport.h"
#include "accounting/ui/frmExport.h"
#include "accounting/ui/frmImportQB.h"
#include "masterdata/ui/CustomerListN.h"
#include "core/AppContext.h"
#include "core/CommandRegistry.h"

#include <QApplication>

namespace AccountingCommands {

QString importCommand(const QString &mode)
{
    return QStringLiteral("frmImportQB:") + mode;
}

QString exportCommand(const QString &regim)
{
    return QStringLiteral("frmExport:") + regim;
}

}

void registerAccountingCommands(CommandRegistry &registry, AppContext &context)
{
    registerAccountingListKinds(registry);
    static const char *const modes[] = {"Customer",     "Vendor",  "Item",       "PaymentTerms", "Accounts",
                                        "CustomerTax",  "PaymentMethod", "Comments", "ShipVia", "CustomerType",
                                        "JobType",      "VendorType", "Invoice", "SalesReceipt", "SalesOrder",
                                        "Estimate",     "POrder",  "Receiver"};
    for (const char *m : modes) {
        const QString mode = QString::fromLatin1(m);
        CommandRegistry::Command c;
        c.id = AccountingCommands::importCommand(mode);
        c.right = Module1::Right::AllowImport;
        // The mode is copied because the loop variable is gone when the command runs. The context
        // is held by reference and must outlive the registered commands.
        c.open = [mode, &context] {
            QWidget *owner = context.shell.mainWindow ? context.shell.mainWindow.data() : QApplication::activeWindow();
            frmImportQB dialog(mode, owner);
            dialog.exec();
        };
        c.what = QStringLiteral("import from the accounting package");
        registry.registerCommand(c);
    }

    // A sales-tax item without a tax agency asks for one from the vendor pick list.
    modQuickBooks::setVendorPicker([] {
        CustomerListN picker(QApplication::activeWindow());
        picker.regim = QStringLiteral("Vendor");
        // The picker starts with no choice, and 0 is returned unless the user confirmed a key
        // above 0.
        picker.pbInvKey = -1;
        picker.pbSelect = true;
        picker.exec();
        return picker.pbOK && picker.pbInvKey > 0 ? picker.pbInvKey : 0;
    });
    registry.registerEditor<ExportRequest>([&context](const ExportRequest &r) {
        // Callers can reach this editor without going through a command, so the right is checked
        // here too.
        if (!CommandRegistry::permitted(AccountingCommands::exportCommand(r.pbRegim)))
            return false;
        QWidget *owner = r.owner ? r.owner
                                 : context.shell.mainWindow ? context.shell.mainWindow.data() : QApplication::activeWindow();
        frmExport dialog(r.pbRegim, r.pbSQLstring, owner);
        dialog.exec();
        return false;
    });
    // These names differ in part from the import modes: "Order" here, "SalesOrder" there.
    static const char *const kinds[] = {"Receiver", "POrder", "Invoice", "Order", "Estimate",
                                        "SalesReceipt", "Item", "Customer", "Vendor", "PaymentTerms"};
    for (const char *k : kinds) {
        const QString regim = QString::fromLatin1(k);
        CommandRegistry::Command c;
        c.id = AccountingCommands::exportCommand(regim);
        c.right = Module1::Right::AllowExport;
        // The request has no owner and no condition, so the editor falls back to the main window
        // or the active one.
        c.open = [regim] {
            ExportRequest r;
            r.pbRegim = regim;
            CommandRegistry::instance().openEditor(r);
        };
        c.what = QStringLiteral("export to the accounting package");
        registry.registerCommand(c);
    }
}
