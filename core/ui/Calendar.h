#pragma once

#include <QDate>
#include <QDialog>
#include <QVariant>
#include <functional>

class QCalendarWidget;
class QPushButton;
class QTimer;

// The date picker that drops down beside a date field: a month view on the
// field's date, OK (or a double click on a day) takes the shown date, Cancel,
// Escape or a click anywhere outside closes without change.
//
// The caller writes TekDate, moves the window next to the field, runs exec()
// and reads flag and TekDate (both stay readable after the window closed).
class Calendar : public QDialog
{
    Q_OBJECT
public:
    explicit Calendar(QWidget *parent = nullptr);

    QDate TekDate() const { return m_current; }
    void setTekDate(const QVariant &value);
    // The date the caller gave.
    QDate initialDate() const { return m_initial; }

    bool flag = false;   // True after OK or a pick
    bool fLoad = false;  // True once the window is set up

    QCalendarWidget *MonthView1;
    QPushButton *cmdOk;
    QPushButton *cmdCancel;
    QTimer *Timer1;

    // Where the click test reads the mouse (screen pixels) and the left
    // button; tests replace them.
    std::function<QPoint()> mousePosition;
    std::function<bool()> leftButtonDown;

public slots:
    void cmdOk_Click();
    void cmdCancel_Click();
    void Timer1_Timer();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void place();
    QDate m_current;
    QDate m_initial;
};
