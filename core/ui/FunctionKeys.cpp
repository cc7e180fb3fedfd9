#include "core/ui/FunctionKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QChildEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>

namespace FunctionKeys {

namespace {

class Filter : public QObject
{
public:
    Filter(QAbstractItemView *grid, QWidget *window) : QObject(grid), m_grid(grid), m_window(window)
    {
        grid->installEventFilter(this);
        grid->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_grid || !m_window)
            return false;
        // A cell editor opens as a child of the viewport: it is watched too,
        // so that an editor that would take a function key never sees it.
        if (event->type() == QEvent::ChildAdded && watched == m_grid->viewport()) {
            QObject *child = static_cast<QChildEvent *>(event)->child();
            if (child->isWidgetType() && child != this)
                child->installEventFilter(this);
            return false;
        }
        if (event->type() != QEvent::KeyPress || watched == m_grid->viewport())
            return false;
        // A key an open cell editor did not take goes on to the viewport and
        // the grid: the window was asked already, in the editor.
        if (watched == m_grid) {
            QWidget *focus = QApplication::focusWidget();
            if (focus && focus != m_grid && m_grid->viewport()->isAncestorOf(focus))
                return false;
        }
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() < Qt::Key_F1 || key->key() > Qt::Key_F12)
            return false;
        // The key reaches the window as if nothing below it had taken it;
        // the window's key handler keeps it when it does something with it.
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                       key->nativeModifiers(), key->text(), key->isAutoRepeat(), quint16(key->count()));
        copy.setAccepted(true);
        QCoreApplication::sendEvent(m_window, &copy);
        return copy.isAccepted();
    }

private:
    QPointer<QAbstractItemView> m_grid;
    QPointer<QWidget> m_window;
};

}

void windowFirst(QAbstractItemView *grid, QWidget *window)
{
    if (grid && window)
        new Filter(grid, window);
}

}
