/*
 * Declares the About dialog; its label pointers are set in the constructor and owned by the
 * dialog.
 */
#pragma once

#include <QDialog>
#include <QString>

class QLabel;

// About box.
class frmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);
    QLabel *lblTitle;
    QLabel *lblVersion;
    QLabel *lblDescription;
    QLabel *lblDisclaimer;
    QLabel *Label1;

    static QString versionLabel();

public slots:
    void cmdSysInfo_Click();
};
