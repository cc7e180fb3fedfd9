#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "SMTP options": edits the mail options file (Quillorest.ini [SendEmail]).
// OK writes all seven keys, the password enciphered; Cancel writes nothing.
class SMTPoptions : public QDialog
{
    Q_OBJECT
public:
    explicit SMTPoptions(QWidget *parent = nullptr);

    QLineEdit *txtSMTP, *txtPort, *txtUserName, *txtPassword, *txtPOP3;
    QCheckBox *chkAuthentication, *chkPOPAuth;
    QPushButton *OKButton, *CancelButton;

    // Fills the boxes from the file and sets the enabled states.
    void Form_Load();
    void OKButton_Click();

private:
    void setEnabledStates();
};
