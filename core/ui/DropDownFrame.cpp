#include "core/ui/DropDownFrame.h"

#include <QKeyEvent>
#include <QVBoxLayout>

DropDownFrame::DropDownFrame(QWidget *parent)
    : QFrame(parent, Qt::Popup)
{
    setFrameShape(QFrame::Box);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    // A click outside a popup closes it (QWidget's own press handling); the
    // child grid does not swallow that click, since it lands on this frame.
}

void DropDownFrame::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        event->accept();
        return;
    }
    QFrame::keyPressEvent(event);
}
