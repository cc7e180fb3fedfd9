#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The server login window: user, password, database and server. One shared
// instance, hidden rather than closed, so a second showing in the same run
// keeps what was typed. OK stores the settings before anything connects.
class frmLoginSQL : public QDialog
{
    Q_OBJECT
public:
    static frmLoginSQL &instance();
    explicit frmLoginSQL(QWidget *parent = nullptr);

    bool LoginSucceeded = false;

    QLineEdit *txtUserID;
    QLineEdit *txtPassword;
    QLineEdit *txtDatabase;
    QLineEdit *txtServer;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    // Shows the window modally; returns LoginSucceeded.
    bool showModal();

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();
    void reject() override;
};
