#include "core/AppContext.h"

#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMetaObject>
#include <QProcess>
#include <QStandardPaths>

namespace {
AppContext *installed = nullptr;

// The desktop's link opener starts and returns at once, also when no program
// takes mail links (it then fails where nobody sees it): the desktop is asked
// first which program would take one. Without the tool to ask, the opener
// decides alone.
bool mailProgramKnown()
{
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty())
        return true;
    QProcess p;
    p.start(query, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/mailto")});
    if (!p.waitForFinished(3000)) {
        p.kill();
        p.waitForFinished(1000);
        return true;
    }
    return p.exitStatus() != QProcess::NormalExit || !p.readAllStandardOutput().trimmed().isEmpty();
}

void setDefaultShell(AppContext::Shell &s)
{
    s = AppContext::Shell{};
    s.OpenMailtoLink = [](const QString &address, const QString &subject, const QString &body) {
        QString link = address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)
            ? address : QStringLiteral("mailto:") + address;
        QString sep = QStringLiteral("?");
        if (!subject.isEmpty()) {
            link += sep + QStringLiteral("subject=") + QString::fromUtf8(QUrl::toPercentEncoding(subject));
            sep = QStringLiteral("&");
        }
        if (!body.isEmpty())
            link += sep + QStringLiteral("body=") + QString::fromUtf8(QUrl::toPercentEncoding(body));
        if (!mailProgramKnown() || !AppContext::current().shell.openUrl(QUrl(link)))
            Dialogs::MsgBox(QStringLiteral("No program was found to write e-mail to %1. Install an e-mail program "
                                           "(for example Thunderbird) and the desktop's link opener (package "
                                           "xdg-utils), or write to that address from the e-mail program you use.")
                                .arg(address),
                            Dialogs::Exclamation, QStringLiteral("Send"));
    };
    s.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    s.startProgram = [](const QString &program) {
        const QString path = QStandardPaths::findExecutable(program);
        return !path.isEmpty() && QProcess::startDetached(path, {});
    };
    // Closes the visible top-level windows (the widget application's
    // closeAllWindows slot, reached by name: this layer has no widgets), then
    // ends the event loop.
    s.endProgram = [] {
        QCoreApplication *app = QCoreApplication::instance();
        if (app && app->inherits("QApplication"))
            QMetaObject::invokeMethod(app, "closeAllWindows");
        QCoreApplication::quit();
    };
}
}

AppContext::AppContext()
{
    setDefaultShell(shell);
}

AppContext &AppContext::current()
{
    if (installed)
        return *installed;
    static AppContext fallback;
    return fallback;
}

void AppContext::install(AppContext *context)
{
    installed = context;
}

void AppContext::reset()
{
    database = Database{};
    setDefaultShell(shell);
}
