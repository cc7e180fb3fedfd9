/*
 * Holds the process-wide objects behind the main window's hooks, open editors and rights, each
 * created at the first call of its instance(). makeDefaults adds the two hooks that need Qt calls;
 * the others keep the defaults of their declarations.
 */
#include "mainwindow/MainServices.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMetaObject>
#include <QUrl>

namespace {
MainServices makeDefaults()
{
    MainServices s;
    s.OpenMailtoLink = [](const QString &address, const QString &subject, const QString &body) {
        QString link = address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)
            ? address : QStringLiteral("mailto:") + address;
        // The first parameter follows "?", the next "&": a body alone gives "?body=", both give
        // "?subject=...&body=...".
        QString sep = QStringLiteral("?");
        if (!subject.isEmpty()) {
            link += sep + QStringLiteral("subject=") + QString::fromUtf8(QUrl::toPercentEncoding(subject));
            sep = QStringLiteral("&");
        }
        if (!body.isEmpty())
            link += sep + QStringLiteral("body=") + QString::fromUtf8(QUrl::toPercentEncoding(body));
        QDesktopServices::openUrl(QUrl(link));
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
    return s;
}
}

MainServices &MainServices::instance()
{
    static MainServices services = makeDefaults();
    return services;
}

void MainServices::reset()
{
    // Assigns into the existing object, so references taken from instance() stay valid, while
    // hooks set earlier are lost.
    instance() = makeDefaults();
}

OpenEditors &OpenEditors::instance()
{
    static OpenEditors editors;
    return editors;
}

MainRights &MainRights::instance()
{
    static MainRights rights;
    return rights;
}
