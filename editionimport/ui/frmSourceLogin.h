#pragma once

#include <QDialog>

class QLineEdit;
class QLabel;
class QPushButton;

// The administrator login of a source database: its own small window, so that
// the program's user stays logged in as he is and Cancel only ends the import.
class frmSourceLogin : public QDialog
{
    Q_OBJECT
public:
    explicit frmSourceLogin(const QString &sourceName, const QString &adminName, QWidget *parent = nullptr);
    QString name() const;
    QString password() const;

    QLabel *lblPrompt;
    QLineEdit *txtName;
    QLineEdit *txtPassword;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
};
