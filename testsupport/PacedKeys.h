#pragma once
// Keys and clicks at a person's pace: each key goes to the widget that has
// the focus when it is pressed, and after it the program runs for a while
// before the next one (its timers fire, its queued work runs, a box it opens
// shows), as between two keys a person types. The pauses follow one fixed
// pattern, so that a run does not depend on chance.

#include "testsupport/RoadSteps.h"

#include <QApplication>
#include <QLineEdit>
#include <QString>
#include <QtTest>

namespace RoadSteps {

// The pauses after each key, in turn (milliseconds).
inline int personPause(int n)
{
    static const int pauses[] = {25, 60, 120, 40};
    return pauses[n % 4];
}

// Types `text` key by key at a person's pace.
inline void typePaced(QWidget *fallback, const QString &text)
{
    int n = 0;
    for (const QChar c : text) {
        QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : fallback;
        QTest::keyClicks(to, QString(c));
        QTest::qWait(personPause(n++));
    }
}

// One key (Tab, Enter, F9 …) at a person's pace.
inline void keyPaced(QWidget *fallback, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : fallback;
    QTest::keyClick(to, key, modifiers);
    QTest::qWait(personPause(1));
}

// A box typed into at a person's pace: a click into it (unless the focus
// is there already), what it holds selected, the text typed over it, the box
// left by `leave` (Tab or Enter).
inline void typeBoxPaced(QLineEdit *box, const QString &text, Qt::Key leave)
{
    if (QApplication::focusWidget() != box) {
        click(box);
        QTest::qWait(personPause(0));
    }
    keyPaced(box, Qt::Key_A, Qt::ControlModifier);
    typePaced(box, text);
    keyPaced(box, leave);
}

// A click of the mouse (RoadSteps::click), then a person's pause.
inline void clickPaced(QWidget *w)
{
    click(w);
    QTest::qWait(personPause(2));
}

}
