/*
 * The dialog for sending one message, either through the program's own SMTP client or by handing
 * it to Thunderbird, as the company options choose. The caller fills the public fields, calls
 * Form_Load to copy them into the controls and create the client, and then runs the dialog. The
 * client reports through signals, whose handlers set m_succeeded and m_failed; cmdSend_Click reads
 * these flags once Send returns. The sender's name is kept in the ini file when the dialog closes
 * and comes back the next time.
 */
#include "mail/ui/SMTPmail.h"

#include "core/FileRoutines.h"
#include "core/ui/FontSettings.h"
#include "mail/MailDispatch.h"
#include "mail/smtp/clsSendMail.h"
#include "mail/ui/SMTPoptions.h"
#include "masterdata/CompanyOptions.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>

namespace {

const QString sendEmailSection = QStringLiteral("SendEmail");

QString kestrova()
{
    return ProgramFolder::file(QStringLiteral("Kestrova.ini"));
}

// Names a control and returns it with its own type, so creating, naming and assigning fit into one
// expression.
template<typename W>
W *mailControl(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

}

SMTPmail::SMTPmail(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SMTPmail"));
    setSizeGripEnabled(true);
    txtFromName = mailControl(new QLineEdit(this), "txtFromName");
    txtFromEmail = mailControl(new QLineEdit(this), "txtFromEmail");
    txtPersonTo = mailControl(new QLineEdit(this), "txtPersonTo");
    txtPersonToEmail = mailControl(new QLineEdit(this), "txtPersonToEmail");
    txtSubject = mailControl(new QLineEdit(this), "txtSubject");
    txtMsg = mailControl(new QPlainTextEdit(this), "txtMsg");
    // Tab moves on to the next field instead of being typed into the message.
    txtMsg->setTabChangesFocus(true);
    txtAttach = mailControl(new QLineEdit(this), "txtAttach");
    lstStatus = mailControl(new QListWidget(this), "lstStatus");
    lblProgress = mailControl(new QLabel(QStringLiteral("Progress"), this), "lblProgress");
    lblTime = mailControl(new QLabel(QStringLiteral("Time"), this), "lblTime");
    cmdSend = mailControl(new QPushButton(QStringLiteral("&Send"), this), "cmdSend");
    CancelButton = mailControl(new QPushButton(QStringLiteral("&Close"), this), "CancelButton");
    Command1 = mailControl(new QPushButton(QStringLiteral("&Options"), this), "Command1");
    cmdSend->setDefault(true);

    // The buddy is what makes the label's & shortcut move the focus to the field beside it.
    auto label = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    auto *grid = new QGridLayout(this);
    // The current grid row; the last item of each row advances it. The message thus lands in row 3
    // and the status list in row 5, and the row stretches below name those numbers, so a row added
    // above them means changing both.
    int r = 0;
    grid->addWidget(label(QStringLiteral("Sender &Name"), txtFromName), r, 0);
    grid->addWidget(txtFromName, r, 1);
    grid->addWidget(label(QStringLiteral("Sender &Email"), txtFromEmail), r, 2);
    grid->addWidget(txtFromEmail, r++, 3);
    grid->addWidget(label(QStringLiteral("&To (name)"), txtPersonTo), r, 0);
    grid->addWidget(txtPersonTo, r, 1);
    grid->addWidget(label(QStringLiteral("E-&mail"), txtPersonToEmail), r, 2);
    grid->addWidget(txtPersonToEmail, r++, 3);
    grid->addWidget(label(QStringLiteral("S&ubject"), txtSubject), r, 0);
    grid->addWidget(txtSubject, r++, 1, 1, 3);
    grid->addWidget(label(QStringLiteral("Messa&ge"), txtMsg), r, 0, Qt::AlignTop);
    grid->addWidget(txtMsg, r++, 1, 1, 3);
    grid->addWidget(label(QStringLiteral("&Attachment"), txtAttach), r, 0);
    grid->addWidget(txtAttach, r++, 1, 1, 3);
    grid->addWidget(lstStatus, r++, 0, 1, 4);
    auto *status = new QHBoxLayout;
    status->addWidget(lblProgress, 1);
    status->addWidget(lblTime, 2);
    grid->addLayout(status, r++, 0, 1, 4);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addStretch();
    buttons->addWidget(cmdSend);
    buttons->addWidget(CancelButton);
    grid->addLayout(buttons, r++, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(3, 3);
    grid->setRowStretch(5, 1);
    lstStatus->setMaximumHeight(fontMetrics().height() * 6);
    resize(640, 480);

    connect(cmdSend, &QPushButton::clicked, this, &SMTPmail::cmdSend_Click);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // The mail options are read anew on every send, so a change made here applies to the next
    // click on Send.
    connect(Command1, &QPushButton::clicked, this, [this] {
        SMTPoptions options(this);
        options.Form_Load();
        options.exec();
    });
}

// Defined where clsSendMail is a complete type, which the unique_ptr needs to delete the client.
SMTPmail::~SMTPmail() = default;

// Call this after the public fields are set and before the dialog runs: cmdSend_Click uses the
// client that is created here.
void SMTPmail::Form_Load()
{
    const QString keptName = modINI::ReadIniValue(kestrova(), sendEmailSection, QStringLiteral("FromName"), QString());
    // A name kept from an earlier dialog wins over the caller's; one that is empty or only blanks
    // does not count.
    txtFromName->setText(keptName.trimmed().isEmpty() ? pbFromName : keptName);
    txtFromEmail->setText(pbEmailFrom);
    txtPersonToEmail->setText(Tobox);
    txtPersonTo->setText(pbToName);
    txtSubject->setText(Subjekt);
    txtMsg->setPlainText(Mailtxt);
    txtAttach->setText(pbAttach);
    // A second call replaces the client, and the old one's connections go with it, so no signal is
    // handled twice.
    poSendMail = std::make_unique<clsSendMail>();
    lblProgress->clear();
    lblTime->clear();
    poSendMail->setSMTPHostValidation(3);
    poSendMail->setEmailAddressValidation(1);
    poSendMail->setDelimiter(QStringLiteral(";"));
    connect(poSendMail.get(), &clsSendMail::SendSuccesful, this, [this] {
        m_succeeded = true;
        lblProgress->setText(QStringLiteral("Send Successful!"));
    });
    // Runs while Send is still on the stack. Clearing lblTime also matters later: cmdSend_Click
    // shows a closing message only if that label has text.
    connect(poSendMail.get(), &clsSendMail::SendFailed, this, [this](const QString &explanation) {
        Dialogs::MsgBox(QStringLiteral("You have not sent the mail for the following reasons: ") + QStringLiteral("\r\n")
                        + explanation);
        m_failed = true;
        lblProgress->clear();
        lblTime->clear();
    });
    // Keeps the newest line in view without leaving it highlighted. The last line also serves
    // cmdSend_Click as the reason when the client reports no outcome.
    connect(poSendMail.get(), &clsSendMail::Status, this, [this](const QString &text) {
        lstStatus->addItem(text);
        lstStatus->setCurrentRow(lstStatus->count() - 1);
        lstStatus->scrollToBottom();
        lstStatus->clearSelection();
    });
    connect(poSendMail.get(), &clsSendMail::Progress, this,
            [this](int percent) { lblProgress->setText(QString::number(percent) + QStringLiteral("% complete")); });
    Module1::ApplyFormFont(this);
    m_failed = false;
    m_sent = false;
}

// Falls back to the name field, so an address typed there as the recipient's name still works.
// Empty when neither field holds an address.
QString SMTPmail::recipientAddress() const
{
    QString address = Module1::ExtractEmailAddress(txtPersonToEmail->text());
    if (address.isEmpty())
        address = Module1::ExtractEmailAddress(txtPersonTo->text());
    return address;
}

void SMTPmail::cmdSend_Click()
{
    // An option that is empty or not a number converts to 0 and selects the program's own client.
    if (MasterData::readCompanyForm(QStringLiteral("Thunderbird")).trimmed().toInt() != 0) {
        Send_Thunderbird();
        return;
    }
    const MailDispatch::MailOptions options = MailDispatch::readMailOptions();
    bool portOk = false;
    // Checked before anything changes, so this return has nothing to undo. Blanks around the
    // number are accepted, as in " 25 ", but an empty port is not.
    const int port = options.Port.trimmed().toInt(&portOk);
    if (!portOk) {
        Dialogs::MsgBox(QStringLiteral("The port \"%1\" in the mail options is not a number. Set the port with the "
                                       "Options button.")
                            .arg(options.Port),
                        Dialogs::Exclamation);
        return;
    }
    // Blocks a second click while a send is in progress.
    cmdSend->setEnabled(false);
    m_failed = false;
    lstStatus->clear();
    lblTime->clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    clsSendMail &c = *poSendMail;
    c.setPersistentSettings(false);
    // The server and login come from the caller's fields, while port, POP3 and plain-login
    // settings come from the mail options.
    c.setSMTPHost(pbMailServer);
    c.setSMTPPort(port);
    c.setUseAuthentication(pbAuthentication);
    c.setUserName(strAuthUser);
    c.setPassword(strAuthPass);
    c.setUsePopAuthentication(options.POPAuthentication);
    c.setPOP3Host(options.POP3);
    c.setAllowPlainLogin(options.allowPlainLogin);
    c.setFrom(txtFromEmail->text());
    c.setFromDisplayName(txtFromName->text());
    c.setAttachment(txtAttach->text().trimmed());
    QElapsedTimer started;
    started.start();
    const QString address = recipientAddress();
    // The button and the cursor were already changed above, so this early return has to restore
    // both.
    if (address.isEmpty()) {
        cmdSend->setEnabled(true);
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QStringLiteral("You should enter the person email address"));
        txtPersonToEmail->setFocus();
        return;
    }
    c.setRecipient(address);
    c.setRecipientDisplayName(txtPersonTo->text());
    c.setSubject(txtSubject->text());
    c.setMessage(txtMsg->toPlainText());
    lblTime->setText(QStringLiteral("Sending message "));
    // Cleared right before Send, so that a success from an earlier attempt cannot hide an attempt
    // that ends without an outcome.
    m_succeeded = false;
    c.Send();
    if (!m_failed && !m_succeeded) {
        // The client ended without either outcome (a login the server did
        // not accept): the mail was not sent, and the status list says why.
        const QString reason = lstStatus->count() > 0 ? lstStatus->item(lstStatus->count() - 1)->text() : QString();
        Dialogs::MsgBox(QStringLiteral("You have not sent the mail for the following reasons: ") + QStringLiteral("\r\n")
                        + reason + QStringLiteral("\r\n"));
        m_failed = true;
        lblTime->clear();
        // A login that was not accepted leaves the connection open, so it is closed here.
        c.Disconnect();
    }
    // Milliseconds become seconds with one decimal, so 2345 reads "2.3". The English locale keeps
    // the decimal point whatever the system's language.
    if (!m_failed) {
        m_sent = true;
        lblTime->setText(QStringLiteral("1 document is sent in ")
                         + QLocale(QLocale::English).toString(started.elapsed() / 1000.0, 'f', 1)
                         + QStringLiteral(" seconds."));
    }
    QApplication::restoreOverrideCursor();
    cmdSend->setEnabled(true);
    // Both failure paths have cleared this label, so the box appears only after a message went
    // out.
    if (!lblTime->text().trimmed().isEmpty())
        Dialogs::MsgBox(lblTime->text());
    // Closes the dialog after a failure as well; callers therefore have to ask sent() for the
    // outcome.
    accept();
}

// Hands the message to the mail program and leaves this dialog open, on success too.
void SMTPmail::Send_Thunderbird()
{
    const QString program = MasterData::readCompanyForm(QStringLiteral("ThunderbirdPath"));
    // False for an empty path and for a folder as well as for a missing file.
    if (!QFileInfo(program).isFile()) {
        Dialogs::MsgBox(QStringLiteral("Define the path to Thunderbird.exe in the Company options"));
        return;
    }
    const QString address = recipientAddress();
    if (address.isEmpty()) {
        Dialogs::MsgBox(QStringLiteral("You should enter the person email address"));
        txtPersonToEmail->setFocus();
        return;
    }
    // An argument list, no shell: the values cannot become commands.
    if (!QProcess::startDetached(program, MailDispatch::ThunderbirdArguments(address, txtSubject->text(),
                                                                             txtMsg->toPlainText(), txtAttach->text()))) {
        Dialogs::MsgBox(QStringLiteral("The mail program could not be started: ") + program, Dialogs::Exclamation);
        return;
    }
    // Records that the program was started with the message; whether the user then sends it is not
    // known here.
    m_sent = true;
}

// Both accept and reject end up here, so the sender's name is stored whichever way the dialog is
// closed. Storing an empty name makes the next Form_Load use the caller's name again.
void SMTPmail::done(int result)
{
    modINI::WriteIniValue(kestrova(), sendEmailSection, QStringLiteral("FromName"), txtFromName->text());
    QDialog::done(result);
}

#include "moc_SMTPmail.cpp"
