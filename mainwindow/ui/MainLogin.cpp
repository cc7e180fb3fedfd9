#include "mainwindow/ui/MainLogin.h"

#include "core/Module1.h"
#include "database/ui/Security.h"
#include "database/ui/frmLogin.h"
#include "database/login/LoginState.h"
#include "mainwindow/CommandRegistry.h"
#include "mainwindow/LoginEffects.h"
#include "mainwindow/MainServices.h"
#include "mainwindow/ui/frmMain.h"
#include "mainwindow/ui/frmMainOptions.h"
#include "platform/Dialogs.h"

#include <QFileInfo>
#include <QPointer>
#include <exception>

namespace MainLogin {

void install(frmMain *window)
{
    QPointer<frmMain> w(window);
    installLoginHook();
    frmLogin::onLogin = [w] {
        MainRights::instance().IsAdmin = LoginState::isAdmin();
        if (w)
            w->setCommandVisible(QStringLiteral("mnuLogout"), true);
    };
    frmLogin::onUserLogin = [w](const Login::UserRow &user) {
        MainRights &rights = MainRights::instance();
        rights.IsAdmin = false;
        rights.columns = user.rights;
        rights.RightAllowImport = user.rights.value(QStringLiteral("AllowImport"));
        rights.RightAllowExport = user.rights.value(QStringLiteral("AllowExport"));
        rights.RightProductNew = user.rights.value(QStringLiteral("ProductNew"));
        if (!w)
            return;
        const auto isVisible = [w](const QString &n) { return w->isCommandVisible(n); };
        LoginEffects::applyUser(user.rights, isVisible,
                                [w](const QString &n, bool v) { w->setCommandVisible(n, v); });
        const QString captionFile = CaptionFile::path();
        const QString file = QFileInfo::exists(captionFile) ? captionFile : QString();
        for (int list = 0; list < 2; ++list)
            w->setNavigationEntries(list, LoginEffects::userEntries(list, user.rights, isVisible, file));
    };
    Security::setMainCaption = [w](const QString &caption) {
        if (w)
            w->setWindowTitle(caption);
    };

    CommandRegistry &reg = CommandRegistry::instance();
    reg.registerCommand(QStringLiteral("mnuLogout"), [] { showLoginAgain(); });
    reg.registerCommand(QStringLiteral("mnuSecurity"), [w] {
        try {
            if (!MainServices::instance().OpenConnection())
                return;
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
    if (w)
        w->refreshEnabled();
}

}
