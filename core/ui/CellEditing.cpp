#include "core/ui/CellEditing.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace CellEditing {

bool commitOpenEditor(QAbstractItemView *view)
{
    if (!view)
        return false;
    const QModelIndex at = view->currentIndex();
    if (!at.isValid())
        return false;
    QPointer<QWidget> editor = view->indexWidget(at);
    QAbstractItemDelegate *delegate = view->itemDelegateForIndex(at);
    if (!editor || !delegate || !editor->isVisible())
        return false;
    // The view stores the editor's text through the delegate; the rules
    // after an edit may rebuild the lines, which closes the editor itself.
    emit delegate->commitData(editor);
    if (editor)
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

void commitWhenMenusOpen(QMenuBar *bar, QAbstractItemView *view)
{
    for (QAction *a : bar->actions())
        if (QMenu *m = a->menu())
            QObject::connect(m, &QMenu::aboutToShow, view, [view] { commitOpenEditor(view); });
}

}
