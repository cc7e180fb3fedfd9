/*
 * Four small dialogs: an about box, a progress bar that closes itself when full, a wait box whose
 * title keeps growing, and a read-only text result. The about box is complete once constructed;
 * the other three read members such as period, lblCapt and pbText in showEvent, so a caller sets
 * those before showing the dialog. Both wait boxes are driven by one-second timers, which tick
 * only while events are being processed, so they stand still while the caller blocks.
 */
#include "mainwindow/ui/Boxes.h"

#include "core/Startup.h"
#include "mainwindow/Navigation.h"
#include "platform/Dialogs.h"
#include "platform/ProgramName.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// The parent owns the label and deletes it. The object name lets the label be found with
// findChild.
QLabel *namedLabel(QWidget *parent, const char *name, const QString &text = {})
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromUtf8(name));
    return l;
}
}

frmAbout::frmAbout(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About ") + Navigation::appTitle());
    lblTitle = namedLabel(this, "lblTitle", Navigation::appTitle());
    QFont f = lblTitle->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    lblTitle->setFont(f);
    lblVersion = namedLabel(this, "lblVersion", versionLabel());
    lblDescription = namedLabel(this, "lblDescription", Navigation::appTitle()
        + QStringLiteral(" is a complete system for manage inventories, sales, purchases and payments."));
    lblDescription->setWordWrap(true);
    lblDisclaimer = namedLabel(this, "lblDisclaimer",
        QStringLiteral("Warning: this program is protected by copyright law. Unauthorized reproduction or "
                       "distribution of this program, or any portion of it, may result in civil and criminal "
                       "penalties."));
    lblDisclaimer->setWordWrap(true);
    Label1 = namedLabel(this, "Label1", QStringLiteral(TRO_WEB_ADDRESS));
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // The address becomes a link here. QLabel does not open links itself by default but emits
    // linkActivated, so the handler below is what starts the browser.
    Label1->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(QStringLiteral(TRO_WEB_ADDRESS)));
    connect(Label1, &QLabel::linkActivated, this, [](const QString &link) { QDesktopServices::openUrl(QUrl(link)); });

    // A branded program shows its own disclaimer and may hide the web address.
    if (Module1::Branding.branded) {
        lblDisclaimer->setText(Module1::Branding.part(1));
        // A label hidden explicitly stays hidden when the dialog is shown, and the layout leaves
        // no gap for it.
        if (Module1::Branding.flag(6))
            Label1->setVisible(false);
    }

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *sys = new QPushButton(QStringLiteral("&System Info..."), this);
    sys->setObjectName(QStringLiteral("cmdSysInfo"));
    connect(sys, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle);
    layout->addWidget(lblVersion);
    layout->addWidget(lblDescription);
    layout->addWidget(Label1);
    layout->addWidget(lblDisclaimer);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(sys);
    layout->addLayout(buttons);
}

QString frmAbout::versionLabel()
{
    return QStringLiteral("Version ") + Navigation::versionText();
}

void frmAbout::cmdSysInfo_Click()
{
    // The desktop's own system information program, when one is installed.
    for (const char *program : {"hardinfo2", "hardinfo", "gnome-system-monitor", "kinfocenter"}) {
        // findExecutable gives an empty path for a program that is not installed. One that is
        // found but does not start is passed over too, so the message appears only after each name
        // has failed.
        const QString path = QStandardPaths::findExecutable(QString::fromUtf8(program));
        if (!path.isEmpty() && QProcess::startDetached(path, {}))
            return;
    }
    Dialogs::MsgBox(QStringLiteral("System Information Is Unavailable At This Time"));
}

// These window flags give a title bar without a close button.
frmWait::frmWait(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmWait"));
    setWindowTitle(QStringLiteral("Wait"));
    setFixedSize(320, 90);
    // Shape1 is the outline and Shape2 the filling. Shape2 is created later, so it lies on top,
    // and no layout is used because one would undo the widths the timer sets.
    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setGeometry(15, 45, 290, 20);
    Shape2 = new QFrame(this);
    Shape2->setObjectName(QStringLiteral("Shape2"));
    // Without this the frame would not paint its palette's window colour and the filling would not
    // show.
    Shape2->setAutoFillBackground(true);
    QPalette p = Shape2->palette();
    p.setColor(QPalette::Window, Navigation::fromBgr(0xFF8080));
    Shape2->setPalette(p);
    Label1 = namedLabel(this, "Label1", QStringLiteral("database import"));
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
    // The pixels added per tick, so period is roughly the seconds until the bar is full: with the
    // width of 290, a period of 10 gives 29 and ten ticks, while 60 gives 4.83, rounded to 5, and
    // 58 ticks. Zero or less gives a step of 0, which also avoids dividing by zero.
    m_step = period > 0 ? qRound(double(Shape1->width()) / period) : 0;
    // Both centres are needed: the parent window's is in screen coordinates, and subtracting this
    // dialog's own half size turns it into the top left corner.
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    Timer1->start(1000);
}

void frmWait::Timer1_Timer()
{
    m_filled += m_step;
    Shape2->setGeometry(Shape1->x(), Shape1->y(), m_filled, Shape1->height());
    // With a step of 0 the bar stays empty and the dialog remains until someone else closes it.
    // Rounding can carry the filling past the outline, hence the comparison with >= and not
    // equality.
    if (m_step > 0 && m_filled >= Shape1->width()) {
        Timer1->stop();
        m_filled = 0;
        Shape2->resize(0, Shape1->height());
        close();
    }
}

frmWait2::frmWait2(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmWait2"));
    setWindowTitle(QStringLiteral("Wait"));
    Label1 = namedLabel(this, "Label1", QStringLiteral("Connecting to QuickBooks"));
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
    // An empty lblCapt leaves the label's present text, at first the one from the constructor.
    if (!lblCapt.isEmpty())
        Label1->setText(lblCapt);
    Timer1->start();
    // Handles waiting events before the caller goes on, so other slots may run inside this call.
    QCoreApplication::processEvents();
}

void frmWait2::Timer1_Timer()
{
    // The title starts at 4 characters and gains a dash each second: after 26 ticks it has 30, and
    // the 27th sets it back. Nothing here ends the cycle, so the caller closes the dialog.
    if (windowTitle().size() >= 30) {
        setWindowTitle(QStringLiteral("Wait"));
    } else {
        QCoreApplication::processEvents();
        setWindowTitle(windowTitle() + QLatin1Char('-'));
    }
}

frmResult::frmResult(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmResult"));
    setWindowTitle(QStringLiteral("Result"));
    Label1 = namedLabel(this, "Label1");
    QFont f = Label1->font();
    f.setBold(true);
    Label1->setFont(f);
    Label1->setWordWrap(true);
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Text1);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(480, 320);
}

void frmResult::showEvent(QShowEvent *event)
{
    // Filled at each show, so one dialog can be reused with new texts; changing the members while
    // it is visible has no effect. Plain text keeps any markup in pbText literal.
    Label1->setText(pbHeader);
    Text1->setPlainText(pbText);
    QDialog::showEvent(event);
}
