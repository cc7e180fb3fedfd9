/*
 * Asks for the server connection settings in a modal dialog and stores them through
 * LoginSqlSettings. The constructor fills the boxes from the stored values once, so later showings
 * of the shared window keep their text. OK saves and then closes; every refusal ends in reject().
 * Both paths leave their outcome in LoginSucceeded, which showModal() hands to the caller.
 */
#include "database/ui/frmLoginSQL.h"

#include "database/DatabaseSettings.h"
#include "platform/Dialogs.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmLoginSQL &frmLoginSQL::instance()
{
    // Built on the first call, so the QApplication must already exist.
    static frmLoginSQL *window = new frmLoginSQL;
    return *window;
}

frmLoginSQL::frmLoginSQL(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLoginSQL"));
    setWindowTitle(QStringLiteral("Login SQL Server"));
    auto make = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    txtUserID = make("txtUserID");
    txtPassword = make("txtPassword");
    txtPassword->setEchoMode(QLineEdit::Password);
    txtDatabase = make("txtDatabase");
    txtServer = make("txtServer");
    auto *form = new QFormLayout;
    auto addRow = [&](const QString &caption, QLineEdit *edit) {
        auto *label = new QLabel(caption, this);
        // The buddy makes the caption's mnemonic work: Alt+U moves the focus to the user name box.
        label->setBuddy(edit);
        form->addRow(label, edit);
    };
    addRow(QStringLiteral("&User Name:"), txtUserID);
    addRow(QStringLiteral("&Password:"), txtPassword);
    addRow(QStringLiteral("&Database:"), txtDatabase);
    addRow(QStringLiteral("&Server:"), txtServer);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(cmdOK, QDialogButtonBox::AcceptRole);
    buttons->addButton(cmdCancel, QDialogButtonBox::RejectRole);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &frmLoginSQL::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLoginSQL::cmdCancel_Click);

    try {
        // The loaded values hold no password, so that box starts empty.
        const LoginSqlSettings::Values v = LoginSqlSettings::load();
        txtUserID->setText(v.userId);
        txtDatabase->setText(v.database);
        txtServer->setText(v.server);
    } catch (const std::exception &e) {
        // The boxes start empty; the user learns why.
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Exclamation, windowTitle());
    }
}

bool frmLoginSQL::showModal()
{
    exec();
    return LoginSucceeded;
}

void frmLoginSQL::cmdOK_Click()
{
    try {
        // Saving comes first: if it throws, the message is shown, accept() is skipped and the
        // window stays open for another try.
        LoginSqlSettings::save({txtUserID->text(), txtDatabase->text(), txtServer->text()}, txtPassword->text());
        LoginSucceeded = true;
        accept();
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

void frmLoginSQL::cmdCancel_Click()
{
    reject();
}

// QDialog also sends Escape and the title bar's close button here, so they clear a success left
// from an earlier showing, just as Cancel does.
void frmLoginSQL::reject()
{
    LoginSucceeded = false;
    QDialog::reject();
}

#include "moc_frmLoginSQL.cpp"
