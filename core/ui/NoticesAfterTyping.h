#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QWidget;

// Messages of a window that wait until the user's typing has reached it.
//
// A message box opened while a key is being handled takes the keyboard at
// once: the keys the user typed right behind that key (the next cell's
// price, the next item's code) reach the box instead of the window and are
// lost. What the checks of a grid entry find (a line's stock, its lot, its
// serial number) is told through this queue instead:
//
//   add()          the message waits; a zero timer is started
//   timer fires    a key reached the window since it was started: the keys
//                  typed ahead are still arriving, another turn is waited;
//                  another box or list is open over the window: it is
//                  waited for; else every message waiting is shown, in the
//                  order added, as a message box
//   showWaiting()  shows them at once: a command that must come after them
//                  (the save) calls it first, so a warning is always seen
//                  before the document is stored
//   handOverTo()   a dialog over another window closes while its messages
//                  wait, and they concern that window (a line the dialog
//                  added to it): they move to that window's queue and wait
//                  for the typing that reaches it
//
// Messages still waiting when the window is hidden (closed) are dropped:
// they spoke of lines nobody keeps.
class NoticesAfterTyping : public QObject
{
public:
    explicit NoticesAfterTyping(QWidget *window);

    // A message as Dialogs::MsgBox takes it (text, style, title).
    void add(const QString &text, int style, const QString &title);
    void showWaiting();
    void handOverTo(NoticesAfterTyping &other);
    bool waiting() const { return !m_waiting.isEmpty(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Notice
    {
        QString text;
        int style = 0;
        QString title;
    };
    void arm();
    void disarm();
    void timeout();
    bool ofTheWindow(QObject *o) const;
    bool somethingOpenOver() const;

    QPointer<QWidget> m_window;
    QList<Notice> m_waiting;
    QTimer m_timer;
    bool m_typed = false;   // a key reached the window since the timer started
    bool m_watching = false; // the application's keys are watched
    bool m_showing = false;
};
