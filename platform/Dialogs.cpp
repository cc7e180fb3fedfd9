#include "platform/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

Dialogs::Responder &responder()
{
    static Dialogs::Responder r;
    return r;
}

QString &titleStore()
{
    static QString t = QStringLiteral("Tarvik Reredodid Orozev");
    return t;
}

// Real windows cannot be answered on the offscreen platform (tests and CI):
// there a box without a responder gives its default answer instead of hanging.
bool canShowWindows()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    return QGuiApplication::platformName() != QLatin1String("offscreen")
        && QGuiApplication::platformName() != QLatin1String("minimal");
}

QWidget *parentWindow()
{
    return QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                             : QApplication::activeWindow();
}

Dialogs::Answer ask(const Dialogs::Request &request, const std::function<Dialogs::Answer()> &show)
{
    if (responder())
        return responder()(request);
    if (!canShowWindows()) {
        Dialogs::Answer a;
        if (request.kind == Dialogs::Request::Message)
            a.result = Dialogs::defaultResult(request.buttons | request.defaultButton);
        else
            a.result = Dialogs::Cancel;
        qWarning("Unanswered dialog on a platform without windows: %s | %s",
                 qPrintable(request.title), qPrintable(request.text));
        return a;
    }
    return show();
}

QList<int> buttonsOf(int buttons)
{
    switch (buttons) {
    case Dialogs::OkCancel: return {Dialogs::Ok, Dialogs::Cancel};
    case Dialogs::AbortRetryIgnore: return {Dialogs::Abort, Dialogs::Retry, Dialogs::Ignore};
    case Dialogs::YesNoCancel: return {Dialogs::Yes, Dialogs::No, Dialogs::Cancel};
    case Dialogs::YesNo: return {Dialogs::Yes, Dialogs::No};
    case Dialogs::RetryCancel: return {Dialogs::Retry, Dialogs::Cancel};
    default: return {Dialogs::Ok};
    }
}

QMessageBox::StandardButton standardButton(int result)
{
    switch (result) {
    case Dialogs::Cancel: return QMessageBox::Cancel;
    case Dialogs::Abort: return QMessageBox::Abort;
    case Dialogs::Retry: return QMessageBox::Retry;
    case Dialogs::Ignore: return QMessageBox::Ignore;
    case Dialogs::Yes: return QMessageBox::Yes;
    case Dialogs::No: return QMessageBox::No;
    default: return QMessageBox::Ok;
    }
}

}

namespace Dialogs {

void setResponder(Responder r) { responder() = std::move(r); }
void setDefaultTitle(const QString &title) { titleStore() = title; }
QString defaultTitle() { return titleStore(); }

int defaultResult(int style)
{
    const QList<int> buttons = buttonsOf(style & 7);
    const int index = (style & 0xF00) / 256;
    return buttons.value(index, buttons.first());
}

int MsgBox(const QString &prompt, int style, const QString &title)
{
    Request request;
    request.kind = Request::Message;
    request.text = prompt;
    request.title = title.isEmpty() ? defaultTitle() : title;
    request.buttons = style & 7;
    request.icon = style & 0x70;
    request.defaultButton = style & 0xF00;
    return ask(request, [&] {
        QMessageBox box(parentWindow());
        box.setWindowTitle(request.title);
        box.setText(prompt);
        switch (request.icon) {
        case Critical: box.setIcon(QMessageBox::Critical); break;
        case Question: box.setIcon(QMessageBox::Question); break;
        case Exclamation: box.setIcon(QMessageBox::Warning); break;
        case Information: box.setIcon(QMessageBox::Information); break;
        default: break;
        }
        const QList<int> results = buttonsOf(request.buttons);
        QMessageBox::StandardButtons set;
        for (int r : results)
            set |= standardButton(r);
        box.setStandardButtons(set);
        box.setDefaultButton(standardButton(defaultResult(style)));
        const int chosen = box.exec();
        for (int r : results)
            if (standardButton(r) == chosen)
                return Answer{r, {}};
        return Answer{results.contains(Cancel) ? int(Cancel) : results.first(), {}};
    }).result;
}

QString InputBox(const QString &prompt, const QString &title, const QString &defaultText, bool *cancelled)
{
    Request request;
    request.kind = Request::Input;
    request.text = prompt;
    request.title = title.isEmpty() ? defaultTitle() : title;
    request.defaultText = defaultText;
    const Answer a = ask(request, [&] {
        bool ok = false;
        const QString text = QInputDialog::getText(parentWindow(), request.title, prompt,
                                                   QLineEdit::Normal, defaultText, &ok);
        return Answer{ok ? int(Ok) : int(Cancel), ok ? text : QString()};
    });
    if (cancelled)
        *cancelled = a.result != Ok;
    return a.result == Ok ? a.text : QString();
}

namespace {
QString fileRequest(Request::Kind kind, const QString &title, const QString &filter, const QString &initial)
{
    Request request;
    request.kind = kind;
    request.title = title.isEmpty() ? defaultTitle() : title;
    request.filter = filter;
    request.defaultText = initial;
    const Answer a = ask(request, [&] {
        QString path;
        if (kind == Request::OpenFile)
            path = QFileDialog::getOpenFileName(parentWindow(), request.title, initial, filter);
        else if (kind == Request::SaveFile)
            path = QFileDialog::getSaveFileName(parentWindow(), request.title, initial, filter);
        else
            path = QFileDialog::getExistingDirectory(parentWindow(), request.title, initial);
        return Answer{path.isEmpty() ? int(Cancel) : int(Ok), path};
    });
    return a.result == Ok ? a.text : QString();
}
}

QString GetOpenFileName(const QString &title, const QString &filter, const QString &initial)
{
    return fileRequest(Request::OpenFile, title, filter, initial);
}

QString GetSaveFileName(const QString &title, const QString &filter, const QString &initial)
{
    return fileRequest(Request::SaveFile, title, filter, initial);
}

QString GetFolder(const QString &title, const QString &initial)
{
    return fileRequest(Request::Folder, title, initial, initial);
}

Answer Ask(const Request &request, const std::function<Answer()> &show)
{
    return ask(request, show);
}

}
