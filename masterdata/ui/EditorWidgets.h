#pragma once

#include <QColor>
#include <QComboBox>
#include <QEvent>
#include <QObject>
#include <QPalette>
#include <QString>
#include <QTableView>
#include <QWidget>

#include "core/ui/ListFillers.h"

// Small helpers the record editors share.
namespace MasterDataUi {

// Makes a row of a list grid current and shows it, keeping the current
// column when it is visible, else taking the first visible one.
inline void selectGridRow(QTableView *grid, int row)
{
    QAbstractItemModel *model = grid->model();
    int column = grid->currentIndex().isValid() ? grid->currentIndex().column() : -1;
    if (column < 0 || grid->isColumnHidden(column)) {
        column = 0;
        while (column < model->columnCount() - 1 && grid->isColumnHidden(column))
            ++column;
    }
    grid->setCurrentIndex(model->index(row, column));
    grid->scrollTo(model->index(row, column));
}

// Gives a control its name as object name (tests and styles find it by that).
template<typename W>
W *named(W *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

// A box or list of an editor has a light cyan background while it has the
// focus and a white one otherwise.
class FocusTint : public QObject
{
public:
    using QObject::QObject;
    void watch(QWidget *w)
    {
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            if (auto *w = qobject_cast<QWidget *>(watched)) {
                QPalette pal = w->palette();
                pal.setColor(QPalette::Base,
                             event->type() == QEvent::FocusIn ? QColor(192, 255, 255) : QColor(Qt::white));
                w->setPalette(pal);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// True when index is a combo's last entry "<Add new>".
inline bool isAddNew(const QComboBox *combo, int index)
{
    return index >= 0 && index == combo->count() - 1 && combo->itemText(index) == Module1::AddNewEntry;
}

}
