/*
 * Drives a timed progress bar: whenever the box is shown, the bar is emptied and its growth per
 * second is worked out from `period`, then a one-second timer widens it until it spans its frame
 * and the box closes. `period` is read only at that moment, so it has to be set before the box is
 * shown.
 */
#include "core/ui/frmWait.h"

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QTimer>

namespace {
QLabel *waitLabel(QWidget *parent, const char *name, const QString &text = {})
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromUtf8(name));
    return l;
}
}

frmWait::frmWait(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmWait"));
    setWindowTitle(QStringLiteral("Wait"));
    setFixedSize(320, 90);
    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setGeometry(15, 45, 290, 20);
    Shape2 = new QFrame(this);
    Shape2->setObjectName(QStringLiteral("Shape2"));
    Shape2->setAutoFillBackground(true);
    QPalette p = Shape2->palette();
    p.setColor(QPalette::Window, QColor(0x80, 0x80, 0xFF));
    Shape2->setPalette(p);
    Label1 = waitLabel(this, "Label1", QStringLiteral("database import"));
    QFont f(QStringLiteral("Arial"), 12);
    Label1->setFont(f);
    Label1->setGeometry(15, 10, 290, 28);
    Label1->hide();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, &frmWait::Timer1_Timer);
}

void frmWait::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_filled = 0;
    Shape2->setGeometry(Shape1->x(), Shape1->y(), 0, Shape1->height());
    // With the 290-pixel frame, a period of 10 gives 29 pixels a tick, and the tenth tick reaches
    // 290.
    m_step = period > 0 ? qRound(double(Shape1->width()) / period) : 0;
    // window() is used so that the box is centred on the whole window even when the parent is an
    // inner widget.
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    Timer1->start(1000);
}

void frmWait::Timer1_Timer()
{
    m_filled += m_step;
    Shape2->setGeometry(Shape1->x(), Shape1->y(), m_filled, Shape1->height());
    // The test for a positive step keeps a box with period 0 open, its bar staying at width 0.
    if (m_step > 0 && m_filled >= Shape1->width()) {
        Timer1->stop();
        m_filled = 0;
        Shape2->resize(0, Shape1->height());
        close();
    }
}

#include "moc_frmWait.cpp"
