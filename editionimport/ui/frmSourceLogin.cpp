/*
 * Builds the dialog that asks for the name and password of a source database's administrator, and
 * hands back what was typed. It does not check the login: OK closes it with whatever the boxes
 * hold, even nothing, and judging that is left to the caller.
 */
#include "editionimport/ui/frmSourceLogin.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmSourceLogin::frmSourceLogin(const QString &sourceName, const QString &adminName, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSourceLogin"));
    setWindowTitle(QStringLiteral("Source database login"));
    auto *layout = new QVBoxLayout(this);
    // Only the file name is shown, without its folder: "/data/Shop.idb" appears as "Shop.idb".
    lblPrompt = new QLabel(QStringLiteral("The database %1 is protected. Enter the name and password of its "
                                          "administrator to import it.")
                               .arg(QFileInfo(sourceName).fileName()),
                           this);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    lblPrompt->setWordWrap(true);
    layout->addWidget(lblPrompt);
    auto *form = new QFormLayout;
    // Qt takes the tab order from the order of creation, so the name box has to be made before the
    // password box, and both before the buttons.
    txtName = new QLineEdit(adminName, this);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    auto *nameLabel = new QLabel(QStringLiteral("&Name:"), this);
    // A label passed to addRow() as a widget gets no buddy by itself; without this Alt+N would not
    // reach the box.
    nameLabel->setBuddy(txtName);
    auto *passwordLabel = new QLabel(QStringLiteral("&Password:"), this);
    passwordLabel->setBuddy(txtPassword);
    form->addRow(nameLabel, txtName);
    form->addRow(passwordLabel, txtPassword);
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(this);
    cmdOK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Lets Return in either text box press OK. Escape needs no code, since QDialog rejects on it.
    cmdOK->setDefault(true);
    cmdCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(380);
    if (adminName.isEmpty())
        txtName->setFocus();
    else
        txtPassword->setFocus();
}

// Still readable after exec() has returned, because the boxes live as long as the dialog object.
QString frmSourceLogin::name() const
{
    return txtName->text();
}

QString frmSourceLogin::password() const
{
    return txtPassword->text();
}

#include "moc_frmSourceLogin.cpp"
