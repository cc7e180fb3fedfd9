/*
 * Registers the point-of-sale list kinds, sets the application beep and adds two hidden commands
 * at start-up. Each command holds a callback that makes its checks when it is invoked, builds its
 * window on the stack and runs it with exec, so the window lives only until it is closed. The
 * receipt right is tested inside both callbacks as well as being set on the commands.
 */
#include "pos/ui/PosCommands.h"
#include "pos/ui/PosListKinds.h"

#include "core/Module1.h"
#include "core/Session.h"
#include "core/CommandRegistry.h"
#include "core/ListKind.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "pos/ui/frmPOS.h"
#include "pos/ui/frmPOSOption.h"

#include <QApplication>

namespace {

// Tells the user itself when the right is missing, so a caller only has to return on false.
bool mayRingUp(const QString &title)
{
    if (Module1::CurrentSession.rights.allowed(Module1::Right::SalesReceiptNew))
        return true;
    Dialogs::MsgBox(QStringLiteral("You have no right to create sales receipts."), Dialogs::Exclamation, title);
    return false;
}

}

void registerPosCommands(CommandRegistry &registry, AppContext &)
{
    registerPosListKinds(registry);
    Sound::setBeeper([] { QApplication::beep(); });

    CommandRegistry::Command pos;
    pos.id = QStringLiteral("frmPOS");
    pos.place = CommandRegistry::Place::Hidden;
    pos.kinds = {int(ListKind::SalesReceipts)};
    pos.right = Module1::Right::SalesReceiptNew;
    pos.what = QStringLiteral("point of sale");
    pos.open = [] {
        if (!mayRingUp(QStringLiteral("Point of Sale")))
            return;
        frmPOS window(QApplication::activeWindow());
        // On false the command ends here and the window is never run.
        if (!window.Form_Load())
            return;
        window.exec();
    };
    registry.registerCommand(std::move(pos));

    CommandRegistry::Command options;
    options.id = QStringLiteral("frmPOSOption");
    options.place = CommandRegistry::Place::Hidden;
    options.kinds = {int(ListKind::SalesReceipts)};
    options.right = Module1::Right::SalesReceiptNew;
    options.what = QStringLiteral("point-of-sale options");
    options.open = [] {
        if (!Module1::ConnectionAlive(QStringLiteral("POSoptions")))
            return;
        if (!mayRingUp(QStringLiteral("POSoptions")))
            return;
        frmPOSOption dialog(QApplication::activeWindow());
        // A std::exception thrown while loading ends in a message box, and the dialog is not run
        // half loaded.
        try {
            dialog.Form_Load();
        } catch (const std::exception &e) {
            Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, QStringLiteral("POSoptions"));
            return;
        }
        dialog.exec();
    };
    registry.registerCommand(std::move(options));
}
