/*
 * Shows a caption and uses the window title as a sign of activity: a one-second timer appends
 * dashes and starts over from "Wait" once the title is long enough. The text in lblCapt is taken
 * over only when the box is shown, so it has to be set before that.
 */
#include "core/ui/frmWait2.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QLabel *wait2Label(QWidget *parent, const char *name, const QString &text = {})
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromUtf8(name));
    return l;
}
}

frmWait2::frmWait2(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmWait2"));
    setWindowTitle(QStringLiteral("Wait"));
    Label1 = wait2Label(this, "Label1", QStringLiteral("Connecting to QuickBooks"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &frmWait2::Timer1_Timer);
}

void frmWait2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // An empty lblCapt leaves the label's present text standing.
    if (!lblCapt.isEmpty())
        Label1->setText(lblCapt);
    Timer1->start();
    QCoreApplication::processEvents();
}

void frmWait2::Timer1_Timer()
{
    // "Wait" has 4 characters, so 26 ticks bring the title to 30 and the next one resets it.
    if (windowTitle().size() >= 30) {
        setWindowTitle(QStringLiteral("Wait"));
    } else {
        QCoreApplication::processEvents();
        setWindowTitle(windowTitle() + QLatin1Char('-'));
    }
}

#include "moc_frmWait2.cpp"
