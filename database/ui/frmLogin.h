#pragma once

#include "database/login/Login.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

// The login window: one instance for the whole run, hidden (not destroyed)
// after a login so that the typed user name stays.
class frmLogin : public QDialog
{
    Q_OBJECT
public:
    static frmLogin &instance();

    // Set by the caller before showing: the trimmed Company.AdminName and the
    // stored Company.AdminPwd (a hash, "" for none). OK reads both again from
    // the Company row before it checks what was typed.
    QString pbAdminName;
    QString pbAdminPwd;
    bool LoginSucceeded = false;

    QLineEdit *txtUserName;
    QLineEdit *txtPassword;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    void cmdOK_Click();
    void cmdCancel_Click();

    // What a login changes outside the session: the main window sets it. It
    // runs after every successful login, once the session holds the new
    // login (the Logout command becomes visible; the window shows what that
    // login may use).
    static std::function<void()> onLogin;
    // Ends the run when the login is cancelled (tests replace it).
    static std::function<void()> endProgram;
    // The connection the login reads table Users from (the shared one by default).
    static std::function<ado::ConnectionPtr()> connection;

protected:
    void reject() override;

private:
    explicit frmLogin(QWidget *parent = nullptr);
};

// Installs the login into the context's connection routine: after every open, passwords
// still kept in the clear are replaced by their hashes; then, when the
// Company row has an administrator password and nobody has logged in yet,
// frmLogin is shown modally.
class AppContext;
void installLoginHook(AppContext &context);

// The Logout command: clears the password box and shows the login again; OK
// checks the administrator's name and password the database holds then.
void showLoginAgain();
