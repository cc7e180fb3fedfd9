/*
 * Builds the About dialog and starts the desktop's system information program on request. The
 * constructor first fills the labels with the default texts, then lets branding replace the
 * disclaimer or hide the web link, and lays the widgets out at the end. The version text comes
 * from a static method, so it can be had without opening the dialog.
 */
#include "mainwindow/ui/frmAbout.h"

#include "core/Startup.h"
#include "mainwindow/Navigation.h"
#include "platform/Dialogs.h"
#include "platform/ProgramName.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// The parent owns the label, so nobody deletes it by hand; the object name is what findChild and
// style sheets can find it by.
QLabel *aboutLabel(QWidget *parent, const char *name, const QString &text = {})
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
    lblTitle = aboutLabel(this, "lblTitle", Navigation::appTitle());
    QFont f = lblTitle->font();
    f.setBold(true);
    // The title is four points larger than the dialog's own font: a 10-point font gives 14.
    f.setPointSize(f.pointSize() + 4);
    lblTitle->setFont(f);
    lblVersion = aboutLabel(this, "lblVersion", versionLabel());
    lblDescription = aboutLabel(this, "lblDescription", Navigation::appTitle()
        + QStringLiteral(" is a complete system for manage inventories, sales, purchases and payments."));
    lblDescription->setWordWrap(true);
    lblDisclaimer = aboutLabel(this, "lblDisclaimer",
        QStringLiteral("Warning: this program is protected by copyright law. Unauthorized reproduction or "
                       "distribution of this program, or any portion of it, may result in civil and criminal "
                       "penalties."));
    lblDisclaimer->setWordWrap(true);
    Label1 = aboutLabel(this, "Label1", QStringLiteral(TRO_WEB_ADDRESS));
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // Both %1 places take the same address, so the text and the link target are equal.
    // linkActivated needs this anchor; the plain text set above has no link to activate.
    Label1->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(QStringLiteral(TRO_WEB_ADDRESS)));
    connect(Label1, &QLabel::linkActivated, this, [](const QString &link) { QDesktopServices::openUrl(QUrl(link)); });

    // A branded program shows its own disclaimer and may hide the web address.
    if (Module1::Branding.branded) {
        lblDisclaimer->setText(Module1::Branding.part(1));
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
        const QString path = QStandardPaths::findExecutable(QString::fromUtf8(program));
        // An empty path means not installed. A program that is installed but fails to start also
        // lets the loop try the next one, and the message shows only when none of the four
        // started.
        if (!path.isEmpty() && QProcess::startDetached(path, {}))
            return;
    }
    Dialogs::MsgBox(QStringLiteral("System Information Is Unavailable At This Time"));
}

#include "moc_frmAbout.cpp"
