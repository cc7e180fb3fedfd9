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
    // The dialog's designed outer size, its least and first size.
    static constexpr int designedWidthTwips = 6036;
    static constexpr int designedHeightTwips = 3144;

    // Fills the boxes from the file and sets the enabled states.
    void Form_Load();
    void OKButton_Click();

private:
    void setEnabledStates();
};
