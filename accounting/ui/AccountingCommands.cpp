#include "accounting/ui/AccountingCommands.h"

#include "accounting/ui/frmImportQB.h"
#include "core/AppContext.h"
#include "mainwindow/CommandRegistry.h"

#include <QApplication>

namespace AccountingCommands {

QString importCommand(const QString &mode)
{
    return QStringLiteral("frmImportQB:") + mode;
}

}

void registerAccountingCommands(CommandRegistry &registry, AppContext &context)
{
    static const char *const modes[] = {"Customer",     "Vendor",  "Item",       "PaymentTerms", "Accounts",
                                        "CustomerTax",  "PaymentMethod", "Comments", "ShipVia", "CustomerType",
                                        "JobType",      "VendorType", "Invoice", "SalesReceipt", "SalesOrder",
                                        "Estimate",     "POrder",  "Receiver"};
    for (const char *m : modes) {
        const QString mode = QString::fromLatin1(m);
        CommandRegistry::Command c;
        c.id = AccountingCommands::importCommand(mode);
        c.right = Module1::Right::AllowImport;
        c.open = [mode, &context] {
            QWidget *owner = context.shell.mainWindow ? context.shell.mainWindow.data() : QApplication::activeWindow();
            frmImportQB dialog(mode, owner);
            dialog.exec();
        };
        c.what = QStringLiteral("import from the accounting package");
        registry.registerCommand(c);
    }
}
