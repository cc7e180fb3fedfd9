#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QTimer;
class QFrame;
class QPlainTextEdit;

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

// Wait box with a bar that fills in `period` seconds and then closes itself;
// with period 0 it stays until its caller closes it.
class frmWait : public QDialog
{
    Q_OBJECT
public:
    explicit frmWait(QWidget *parent = nullptr);
    int period = 0;
    QFrame *Shape1;
    QFrame *Shape2;
    QLabel *Label1;
    QTimer *Timer1;

    // Width of the filled bar and the step it grows by each second.
    int filled() const { return m_filled; }
    int step() const { return m_step; }
    void Timer1_Timer();

protected:
    void showEvent(QShowEvent *event) override;

private:
    int m_filled = 0;
    int m_step = 0;
};

// Wait box whose caption grows by one "-" a second.
class frmWait2 : public QDialog
{
    Q_OBJECT
public:
    explicit frmWait2(QWidget *parent = nullptr);
    QString lblCapt;
    QLabel *Label1;
    QTimer *Timer1;
    void Timer1_Timer();

protected:
    void showEvent(QShowEvent *event) override;
};

// A heading and a text.
class frmResult : public QDialog
{
    Q_OBJECT
public:
    explicit frmResult(QWidget *parent = nullptr);
    QString pbHeader;
    QString pbText;
    QLabel *Label1;
    QPlainTextEdit *Text1;

protected:
    void showEvent(QShowEvent *event) override;
};
