#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QTimer;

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
