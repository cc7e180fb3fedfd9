#pragma once

#include "core/LineNotices.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QWidget;

// What the checks of a line find while lines are being entered (a line's
// stock, its lot, its serial number), told without taking the keyboard or
// the mouse from the window.
//
// A box opened between two keys takes the keys typed after it, and the
// clicks: a person types on and loses them. So a notice is never a box while
// lines are entered:
//
//   tell()         the notice shows in the window's notice strip (strip()),
//                  a line of the window that takes no focus and no click;
//                  the strip shows the latest notice, in its own words, with
//                  its title and the line's item before them
//   showWaiting()  every notice still waiting is shown in one box, at once,
//                  one line each in the order of the lines, the line's item
//                  before its words; the strip empties. A command that must
//                  come after them calls it first (the save, the tender), so
//                  that a warning is always seen in a box before the document
//                  is stored: the strip alone does not count as seen
//   handOverTo()   a dialog over another window closes while notices wait,
//                  and they concern that window (a line the dialog added to
//                  it): they move to that window's strip and wait there
//
// A notice belongs to its line and check (LineNotices): told again, it
// replaces the one before; withdrawn (the line found fine, deleted, or the
// lines read again), it leaves the strip and the box.
//
// Notices still waiting when the window is hidden (closed) are dropped: they
// spoke of lines nobody keeps.
class NoticesAfterTyping : public QObject, public LineNotices
{
public:
    explicit NoticesAfterTyping(QWidget *window);

    void tell(int row, Check check, const QString &item, const QString &text, int style, const QString &title) override;
    void withdraw(int row, Check check) override;
    void linesInserted(int row, int count) override;
    void linesRemoved(int row, int count) override;
    void withdrawAll() override;

    void showWaiting();
    void handOverTo(NoticesAfterTyping &other);
    bool waiting() const { return !m_waiting.isEmpty(); }

    // The strip, a child of the window for its layout to place: hidden while
    // no notice waits. Its height is one line of its font, no more than a
    // status line's, so that it can share a status line's row without
    // moving anything when it shows; a narrow window turns on its word wrap
    // (QLabel::setWordWrap) for two lines.
    QLabel *strip() const { return m_strip; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Notice
    {
        int row = 0;
        Check check = Check::Stock;
        QString item;
        QString text;
        int style = 0;
        QString title;
    };
    void showInStrip();

    QPointer<QWidget> m_window;
    QLabel *m_strip = nullptr;
    // In the order told: the latest last.
    QList<Notice> m_waiting;
};
