/*
 * Shows the mail options in a dialog and stores them again on OK. The constructor builds the
 * widgets, their layout and the signal connections but loads no values. Form_Load then fills the
 * boxes from what MailDispatch reads, so it has to run before the user sees the dialog; otherwise
 * OK would store empty boxes over the kept options. The two check boxes decide which text boxes
 * are open for typing, and the widgets themselves hold the edited state until OK collects it.
 */
#include "mail/ui/SMTPoptions.h"

#include "core/ui/FontSettings.h"
#include "core/ui/Placing.h"
#include "mail/MailDispatch.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Hands back the pointer it was given with its own type, so creating, naming and assigning a
// widget fit in one expression.
template<typename W>
W *optionControl(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

}

SMTPoptions::SMTPoptions(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SMTPoptions"));
    setWindowTitle(QStringLiteral("SMTP options"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    txtSMTP = optionControl(new QLineEdit(this), "txtSMTP");
    txtPort = optionControl(new QLineEdit(this), "txtPort");
    chkAuthentication = optionControl(new QCheckBox(QStringLiteral("Use &Authentication"), this), "chkAuthentication");
    txtUserName = optionControl(new QLineEdit(this), "txtUserName");
    txtPassword = optionControl(new QLineEdit(this), "txtPassword");
    txtPassword->setEchoMode(QLineEdit::Password);
    chkPOPAuth = optionControl(new QCheckBox(QStringLiteral("Use Pop&3 Authentication"), this), "chkPOPAuth");
    txtPOP3 = optionControl(new QLineEdit(this), "txtPOP3");
    OKButton = optionControl(new QPushButton(QStringLiteral("OK"), this), "OKButton");
    CancelButton = optionControl(new QPushButton(QStringLiteral("Cancel"), this), "CancelButton");
    OKButton->setDefault(true);
    // Room for six digits plus 16 pixels; a port has at most five, as in 65535. This limits the
    // width of the box, not the length of its text.
    txtPort->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);

    // The buddy gives the label's & letter its effect: Alt+O on "P&ort" moves the focus to
    // txtPort. The field must therefore exist before its label.
    auto label = [this](const QString &text, const char *name, QWidget *buddy) {
        auto *l = optionControl(new QLabel(text, this), name);
        l->setBuddy(buddy);
        return l;
    };
    auto *grid = new QGridLayout(this);
    grid->addWidget(label(QStringLiteral("SMTP &server"), "Label1", txtSMTP), 0, 0);
    grid->addWidget(txtSMTP, 0, 1);
    grid->addWidget(label(QStringLiteral("P&ort"), "Label2", txtPort), 0, 2);
    grid->addWidget(txtPort, 0, 3);
    grid->addWidget(chkAuthentication, 1, 0, 1, 4);
    grid->addWidget(label(QStringLiteral("&User Name"), "Label3", txtUserName), 2, 0);
    grid->addWidget(txtUserName, 2, 1);
    grid->addWidget(label(QStringLiteral("Pass&word"), "Label4", txtPassword), 2, 2);
    grid->addWidget(txtPassword, 2, 3);
    grid->addWidget(chkPOPAuth, 3, 0, 1, 4);
    grid->addWidget(label(QStringLiteral("POP3 Ser&ver"), "Label5", txtPOP3), 4, 0);
    grid->addWidget(txtPOP3, 4, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    grid->addLayout(buttons, 4, 2, 2, 2, Qt::AlignRight | Qt::AlignTop);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    const QList<QWidget *> order{txtSMTP, txtPort, chkAuthentication, txtUserName, txtPassword,
                                 chkPOPAuth, txtPOP3, OKButton, CancelButton};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));

    // clicked comes from the user and not from setChecked, so code that sets the check boxes has
    // to call setEnabledStates itself, as Form_Load does.
    connect(chkAuthentication, &QCheckBox::clicked, this, &SMTPoptions::setEnabledStates);
    connect(chkPOPAuth, &QCheckBox::clicked, this, &SMTPoptions::setEnabledStates);
    connect(OKButton, &QPushButton::clicked, this, &SMTPoptions::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    modFunctions::KeepDesignedSize(this, designedWidthTwips, designedHeightTwips);
}

void SMTPoptions::Form_Load()
{
    Module1::ApplyFormFont(this);
    // Sized again after the font, since another font changes the space the widgets ask for.
    modFunctions::KeepDesignedSize(this, designedWidthTwips, designedHeightTwips);
    const MailDispatch::MailOptions o = MailDispatch::readMailOptions();
    txtSMTP->setText(o.SMTP);
    txtPort->setText(o.Port);
    chkAuthentication->setChecked(o.Authentication);
    chkPOPAuth->setChecked(o.POPAuthentication);
    txtUserName->setText(o.UserName);
    txtPOP3->setText(o.POP3);
    txtPassword->setText(o.password);
    setEnabledStates();
}

void SMTPoptions::setEnabledStates()
{
    // Disabled boxes keep their text, so switching authentication off and pressing OK still stores
    // the user name and password.
    txtUserName->setEnabled(chkAuthentication->isChecked());
    txtPassword->setEnabled(chkAuthentication->isChecked());
    txtPOP3->setEnabled(chkPOPAuth->isChecked());
}

void SMTPoptions::OKButton_Click()
{
    MailDispatch::MailOptions o;
    o.SMTP = txtSMTP->text();
    o.Port = txtPort->text();
    o.Authentication = chkAuthentication->isChecked();
    o.POPAuthentication = chkPOPAuth->isChecked();
    o.UserName = txtUserName->text();
    o.POP3 = txtPOP3->text();
    o.password = txtPassword->text();
    MailDispatch::writeMailOptions(o);
    accept();
}

#include "moc_SMTPoptions.cpp"
