/*
 * Installs the callbacks through which the login and the users window act on the main window, and
 * registers three commands. After a login the session's rights pass from Module1 to the window; a
 * logout asks for a login again and then reloads the list on show.
 */
#include "mainwindow/ui/MainLogin.h"

#include "core/Module1.h"
#include "core/Session.h"
#include "database/ui/Security.h"
#include "database/ui/frmLogin.h"
#include "core/CommandRegistry.h"
#include "core/AppContext.h"
#include "mainwindow/ui/frmMain.h"
#include "mainwindow/ui/frmMainOptions.h"
#include "platform/Dialogs.h"

#include <QFileInfo>
#include <QPointer>
#include <exception>

namespace MainLogin {

void install(frmMain *window)
{
    // The lambdas below are stored outside this function and may outlive the window. The guarded
    // pointer turns null when the window is destroyed, which is what their tests rely on.
    QPointer<frmMain> w(window);
    installLoginHook(AppContext::current());
    // Every login rebuilds the window from the session it left behind.
    frmLogin::onLogin = [w] {
        if (!w)
            return;
        w->setCommandVisible(QStringLiteral("mnuLogout"), true);
        // The rights are read when the callback runs, so each login applies those of its own
        // session.
        w->applyLogin(Module1::CurrentSession.rights);
    };
    Security::setMainCaption = [w](const QString &caption) {
        if (w)
            w->setWindowTitle(caption);
    };

    CommandRegistry &reg = CommandRegistry::instance();
    reg.registerCommand(QStringLiteral("mnuLogout"), [w] {
        showLoginAgain();
        // The list shown was read under the last login (some columns show
        // only with a right).
        if (w)
            w->refreshShownList();
    });
    reg.registerCommand(QStringLiteral("mnuSecurity"), [w] {
        try {
            if (!AppContext::current().database.OpenConnection())
                return;
            // A hidden company list command also bars the users window, even though the connection
            // is open.
            if (!w || !w->isCommandVisible(QStringLiteral("mnuListCompany")))
                return;
            Security window(w);
            window.exec();
        } catch (const std::exception &e) {
            Dialogs::MsgBox(QString::fromLocal8Bit(e.what()), Dialogs::Critical, QStringLiteral("Security"));
        }
    });
    reg.registerCommand(QStringLiteral("frmMainOptions"), [w] {
        frmMainOptions editor(w);
        editor.exec();
    });
    // Runs after the commands above are registered, so that the refresh can take them into
    // account.
    if (w)
        w->refreshEnabled();
}

}
