/*
 * Registers the menu commands that import whole databases, and builds the set of callbacks through
 * which a running import reaches the user. A command first sets g_lastSteps, then starts its
 * import with a fresh windowHost(). During the run busy(true) opens the wait window, progress()
 * moves its bar and busy(false) takes it away, so progress() shows something only between the two.
 * The window and the step count are shared by all runs through g_wait and g_lastSteps.
 */
#include "editionimport/ui/EditionImportCommands.h"

#include "core/AppContext.h"
#include "core/Module1.h"
#include "database/admin/ServerAdmin.h"
#include "database/DatabaseSettings.h"
#include "editionimport/ImportCommands.h"
#include "editionimport/ui/frmSourceLogin.h"
#include "core/CommandRegistry.h"
#include "core/ui/frmWait.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

namespace EditionImport {

namespace {

// The wait window of a run: the step's text and a bar that grows with the steps.
QPointer<frmWait> g_wait;
// The step number that fills the bar. It keeps its value after a run, so a command must set it
// before its import starts.
int g_lastSteps = 17;

// Step 6 of 12 with a Shape1 300 wide makes Shape2 300 * 6 / 12 = 150 wide. An empty text moves
// the bar and leaves the last caption standing.
void showProgress(int step, const QString &text)
{
    if (g_wait) {
        if (!text.isEmpty()) {
            g_wait->Label1->setText(text);
            g_wait->Label1->show();
        }
        // Multiplying before dividing keeps the integer result from dropping to 0. The clamp holds
        // the bar inside its frame when a step passes the last one, and the lower bound of 1
        // prevents a division by zero.
        const int width = g_wait->Shape1->width() * std::clamp(step, 0, g_lastSteps) / std::max(1, g_lastSteps);
        g_wait->Shape2->setGeometry(g_wait->Shape1->x(), g_wait->Shape1->y(), width, g_wait->Shape1->height());
        g_wait->Shape2->show();
    }
    // The import runs on the GUI thread, so the window repaints only when events are handled here.
    // Leaving out user input keeps clicks and keys from starting something else in the middle of a
    // run.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void setBusy(bool running)
{
    if (running) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        g_wait = new frmWait(AppContext::current().shell.mainWindow.data());
        // Closing also deletes the window, after which the QPointer reads null and showProgress()
        // skips the drawing.
        g_wait->setAttribute(Qt::WA_DeleteOnClose);
        g_wait->Label1->setText(QStringLiteral("database import"));
        g_wait->Label1->show();
        g_wait->show();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    } else {
        if (g_wait)
            g_wait->close();
        // Empties the whole stack of override cursors, so a caller's own override cursor does not
        // survive the end of a run either.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
}

}

CommandHost windowHost()
{
    CommandHost host;
    host.askSourceAdmin = [](const QString &sourceFile, const QString &adminName, QString &name, QString &password) {
        // Override cursors stack: the arrow covers the wait cursor of the run while the user
        // types, and the restore after exec() uncovers it again.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        frmSourceLogin login(sourceFile, adminName, AppContext::current().shell.mainWindow.data());
        const bool ok = login.exec() == QDialog::Accepted;
        QApplication::restoreOverrideCursor();
        // Both values are filled in after Cancel too, so the caller has to go by the returned
        // bool.
        name = login.name();
        password = login.password();
        return ok;
    };
    host.newServerDatabase = [] { return AppContext::current().database.newServerDatabase(); };
    // A failure to load the settings, connect or drop ends in a message here and is not passed on,
    // so the caller does not learn of it.
    host.dropNewServerDatabase = [] {
        try {
            const LoginSqlSettings::Values v = LoginSqlSettings::load();
            ServerAdmin::Login login = ServerAdmin::fromConnectionString(Module1::ConnString);
            // The database named in the connection string wins; the one from the saved settings is
            // used only when the string names none.
            ServerAdmin::dropDatabase(login, login.database.isEmpty() ? v.database : login.database);
        } catch (const std::exception &e) {
            Dialogs::MsgBox(QStringLiteral("The new server database could not be removed: ") + QString::fromUtf8(e.what()));
        }
    };
    host.progress = showProgress;
    host.busy = setBusy;
    host.showMainForm = [] { AppContext::current().shell.showHome(); };
    host.refreshMainWindow = [] { AppContext::current().shell.showFirstList(); };
    return host;
}

}

void registerEditionImportCommands(CommandRegistry &registry, AppContext &)
{
    using EditionImport::Edition;
    // Copying whole databases is the administrator's: the commands are
    // available only to him, and check again when they run.
    auto adminOnly = [] { return Module1::IsAdmin; };
    auto command = [&](const char *id, const char *what, std::function<void()> run) {
        CommandRegistry::Command c;
        c.id = QString::fromLatin1(id);
        c.place = CommandRegistry::Place::Menu;
        c.right = Module1::Right::AllowImport;
        c.available = adminOnly;
        // The closure owns its copy of run and refers to nothing local to this function, so the
        // registry can keep it after registration has ended.
        c.open = [run = std::move(run)] {
            if (!Module1::IsAdmin) {
                Dialogs::MsgBox(QStringLiteral("Only the administrator can import a whole database."), Dialogs::Exclamation);
                return;
            }
            run();
        };
        c.what = QString::fromLatin1(what);
        registry.registerCommand(c);
    };
    command("mnuImportPelkinFile", "Pelkin database into a new database file", [] {
        EditionImport::g_lastSteps = 12;
        EditionImport::importToDatabaseFile(Edition::Pelkin, EditionImport::windowHost());
    });
    command("mnuImportPelkinSQL", "Pelkin database into a new server database", [] {
        EditionImport::g_lastSteps = 12;
        EditionImport::importToServerDatabase(Edition::Pelkin, EditionImport::windowHost());
    });
    command("mnuImportMorva", "Morlen database into a new database file", [] {
        EditionImport::g_lastSteps = 17;
        EditionImport::importToDatabaseFile(Edition::Morlen, EditionImport::windowHost());
    });
    command("mnuImportMorlenMSSQL", "Morlen database into a new server database", [] {
        EditionImport::g_lastSteps = 17;
        EditionImport::importToServerDatabase(Edition::Morlen, EditionImport::windowHost());
    });
    command("mnuImportTarvikToSqlDb", "database file merged into the server database", [] {
        EditionImport::g_lastSteps = EditionImport::kMergeSteps;
        EditionImport::importTarvikToServer(EditionImport::windowHost());
    });
}
