/*
 * Asks for a user name and password and lets the program go on once Login::check() accepts them.
 * installLoginHook() puts the window behind the database context's login hook, and
 * showLoginAgain() opens the same window later with the administrator values last handed over.
 * cmdOK_Click() refreshes those values from the database, applies the administrator or the user
 * and calls onLogin. Cancelling calls endProgram instead of closing the window.
 */
#include "database/ui/frmLogin.h"

#include "core/AppContext.h"
#include "core/Module1.h"
#include "database/login/PasswordHash.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdlib>
#include <exception>

std::function<void()> frmLogin::onLogin;
// The default ends the process at once, without returning to the caller or destroying its local
// objects. It can be replaced by another function.
std::function<void()> frmLogin::endProgram = [] { std::exit(0); };
// A function and not a stored pointer, so each attempt uses the connection that is current at that
// moment.
std::function<ado::ConnectionPtr()> frmLogin::connection = [] { return Module1::mConn; };

// The window is created at the first call, which needs a running QApplication, and reused
// afterwards. It is held by pointer, so no static destructor deletes it after the application
// object is gone.
frmLogin &frmLogin::instance()
{
    static frmLogin *window = new frmLogin;
    return *window;
}

// CustomizeWindowHint removes the default title bar buttons, and only the title is asked for
// again. That leaves Cancel and Escape as the ways out.
frmLogin::frmLogin(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login"));
    setModal(true);
    txtUserName = new QLineEdit(this);
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *form = new QFormLayout;
    auto *userLabel = new QLabel(QStringLiteral("&User Name:"), this);
    userLabel->setBuddy(txtUserName);
    auto *pwdLabel = new QLabel(QStringLiteral("&Password:"), this);
    pwdLabel->setBuddy(txtPassword);
    form->addRow(userLabel, txtUserName);
    form->addRow(pwdLabel, txtPassword);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdOK, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLogin::cmdCancel_Click);
}

void frmLogin::reject()
{
    // Escape is the Cancel button.
    cmdCancel_Click();
}

// QDialog::reject() is not called, so if endProgram is empty or returns, the window stays open.
void frmLogin::cmdCancel_Click()
{
    if (endProgram)
        endProgram();
}

void frmLogin::cmdOK_Click()
{
    try {
        // The administrator is who the Company row names now: a name or a
        // password changed in Security since the connection counts at once.
        const ado::ConnectionPtr conn = connection();
        if (conn) {
            QString name, pwd;
            // When there is no connection or no stored administrator is found, the values set by
            // showLogin() remain in use.
            if (Login::storedAdmin(conn, &name, &pwd)) {
                pbAdminName = name;
                pbAdminPwd = pwd;
            }
        }
        const Login::Result r = Login::check(conn, txtUserName->text(), txtPassword->text(), pbAdminName,
                                             pbAdminPwd);
        switch (r.outcome) {
        case Login::Outcome::Admin:
            Login::applyAdmin(pbAdminName);
            LoginSucceeded = true;
            // Hiding the window ends the loop of exec() without done(), so the result is set by
            // hand. exec() returns only after this handler has finished, so onLogin still runs
            // before the caller continues.
            hide();
            setResult(QDialog::Accepted);
            if (onLogin)
                onLogin();
            return;
        case Login::Outcome::User:
            LoginSucceeded = true;
            // Applied before onLogin, so that the function finds the user already set. Unlike in
            // the administrator's case, the window is still visible while onLogin runs.
            Login::applyUser(r.user);
            if (onLogin)
                onLogin();
            hide();
            setResult(QDialog::Accepted);
            return;
        case Login::Outcome::UnknownUser:
            Dialogs::MsgBox(Login::message(r.outcome), Dialogs::OkOnly, QStringLiteral("Login"));
            txtUserName->setFocus();
            txtUserName->selectAll();
            return;
        // The remaining outcomes keep the user name and select the password for typing again.
        default:
            Dialogs::MsgBox(Login::message(r.outcome), Dialogs::OkOnly, QStringLiteral("Login"));
            txtPassword->setFocus();
            txtPassword->selectAll();
            return;
        }
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromLocal8Bit(e.what()));
    }
}

namespace {
// The values last passed to the login hook, kept because showLoginAgain() receives none.
QString lastAdminName;
QString lastAdminPwd;

// Blocks until the window is hidden. The window is shared between logins, so LoginSucceeded is
// reset to keep an earlier success from counting for this one.
void showLogin()
{
    frmLogin &w = frmLogin::instance();
    w.pbAdminName = lastAdminName;
    w.pbAdminPwd = lastAdminPwd;
    w.LoginSucceeded = false;
    w.exec();
}
}

// Only stores the two functions in the context; nothing is shown or converted until they are
// called. Without an open connection prepareLogin does nothing.
void installLoginHook(AppContext &context)
{
    context.database.prepareLogin = [] {
        if (Module1::mConn)
            PasswordHash::migrateClearPasswords(Module1::mConn);
    };
    context.database.login = [](const QString &adminName, const QString &adminPwd) {
        lastAdminName = adminName;
        lastAdminPwd = adminPwd;
        showLogin();
    };
}

void showLoginAgain()
{
    // The reused window still holds what was typed last. The password is emptied, while the user
    // name stays.
    frmLogin::instance().txtPassword->clear();
    showLogin();
}

#include "moc_frmLogin.cpp"
