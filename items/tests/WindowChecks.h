#pragma once
// Layout checks of the item windows: every visible control inside its
// parent, wide enough for its text and clear of its siblings.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTableView>
#include <QWidget>

namespace WindowChecks {

// Controls that show text or take input, visible in the window.
inline QList<QWidget *> visibleControls(QWidget *window)
{
    QList<QWidget *> out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window) || w->isWindow())
            continue;
        // The parts of grids and of the status line place themselves.
        bool inner = false;
        for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
            inner = inner || qobject_cast<QAbstractItemView *>(p) || p->inherits("StatusLine")
                || qobject_cast<QComboBox *>(p);
        if (inner)
            continue;
        if (qobject_cast<QLabel *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)
            || qobject_cast<QAbstractButton *>(w) || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTableView *>(w))
            out << w;
    }
    return out;
}

// Every visible control lies inside its parent, gets at least the width its
// text needs, and overlaps no visible sibling.
inline QStringList layoutFaults(QWidget *window)
{
    QStringList faults;
    const QList<QWidget *> controls = visibleControls(window);
    for (QWidget *w : controls) {
        QWidget *parent = w->parentWidget();
        if (parent && !parent->rect().contains(w->geometry()))
            faults << QStringLiteral("%1 outside %2").arg(w->objectName(), parent->objectName());
        const bool text = qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w);
        if (text && w->width() < w->minimumSizeHint().width())
            faults << QStringLiteral("%1 clipped (%2 < %3)").arg(w->objectName()).arg(w->width()).arg(w->minimumSizeHint().width());
        if (w->height() < qMin(w->minimumSizeHint().height(), 16))
            faults << QStringLiteral("%1 too low").arg(w->objectName());
        for (QWidget *o : controls)
            if (o != w && o->parentWidget() == parent && o < w && o->geometry().intersects(w->geometry()))
                faults << QStringLiteral("%1 overlaps %2").arg(w->objectName(), o->objectName());
    }
    return faults;
}

}

