#pragma once

#include <QDialog>
#include <QElapsedTimer>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class clsSendMail;

// The mail send dialog: sender, recipient, subject, message and attachment,
// sent through the program's own mail client, or handed to the mail program
// when the company options say so.
class SMTPmail : public QDialog
{
    Q_OBJECT
public:
    explicit SMTPmail(QWidget *parent = nullptr);
    ~SMTPmail() override;

    // Inputs, set before Form_Load.
    QString pbAttach, pbMailServer, pbEmailFrom, strAuthUser, strAuthPass, Tobox, Subjekt, Mailtxt;
    // The recipient's display name (To (name)) and the sender name offered
    // when none was kept from an earlier mail (the company's name).
    QString pbToName, pbFromName;
    bool pbAuthentication = false;

    // True once the message went out through the client, or the mail program
    // took it.
    bool sent() const { return m_sent; }

    QLineEdit *txtFromName, *txtFromEmail, *txtPersonToEmail, *txtPersonTo, *txtSubject, *txtAttach;
    QPlainTextEdit *txtMsg;
    QListWidget *lstStatus;
    QLabel *lblProgress, *lblTime;
    QPushButton *cmdSend, *CancelButton, *Command1;

    void Form_Load();
    void cmdSend_Click();
    void Send_Thunderbird();
    // The client of the current showing (tests give it their clock).
    clsSendMail *client() const { return poSendMail.get(); }

protected:
    void done(int result) override;

private:
    QString recipientAddress() const;
    std::unique_ptr<clsSendMail> poSendMail;
    bool m_succeeded = false;
    bool m_failed = false;
    bool m_sent = false;
};
