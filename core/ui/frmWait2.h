#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QTimer;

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
