/*
 * Turns every message, input and file dialog into a Request and passes it through ask(). An
 * installed responder answers first; failing that, a program that cannot show windows gets a
 * default answer, and otherwise the dialog's own show function or the presenter opens it. The
 * responder, presenter and default title are shared by the whole process. The public functions
 * then reduce the Answer to a button code or a text.
 */
#include "platform/Dialogs.h"
#include "platform/ProgramName.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace {

Dialogs::Responder &responder()
{
    static Dialogs::Responder r;
    return r;
}

Dialogs::Responder &presenter()
{
    static Dialogs::Responder p;
    return p;
}

QString &titleStore()
{
    // The program name is only the starting value, read on first use; setDefaultTitle() replaces
    // it.
    static QString t = ProgramName::name();
    return t;
}

// Real windows cannot be answered on the offscreen platform (tests and CI):
// there a box without a responder gives its default answer instead of hanging.
// So does a box of a program that installed no presenter (no windows).
bool canShowWindows()
{
    // The class is compared by name, so this code needs nothing from the widgets library.
    if (!presenter() || !QCoreApplication::instance()
        || !QCoreApplication::instance()->inherits("QApplication"))
        return false;
    return QGuiApplication::platformName() != QLatin1String("offscreen")
        && QGuiApplication::platformName() != QLatin1String("minimal");
}

// show (when given) opens the window of a dialog the presenter does not know.
Dialogs::Answer ask(const Dialogs::Request &request, const std::function<Dialogs::Answer()> &show = {})
{
    // Comes before the window check, so a responder works on the offscreen platform too. The show
    // function is then not called.
    if (responder())
        return responder()(request);
    if (!canShowWindows()) {
        Dialogs::Answer a;
        // Only a message box has a default button to fall back on; any other dialog counts as
        // cancelled.
        if (request.kind == Dialogs::Request::Message)
            a.result = Dialogs::defaultResult(request.buttons | request.defaultButton);
        else
            a.result = Dialogs::Cancel;
        qWarning("Unanswered dialog on a platform without windows: %s | %s",
                 qPrintable(request.title), qPrintable(request.text));
        return a;
    }
    // A presenter is certain to exist here, because canShowWindows() is false without one. That
    // holds even for a dialog that brings its own show function.
    return show ? show() : presenter()(request);
}

}

namespace Dialogs {

void setResponder(Responder r) { responder() = std::move(r); }
void setPresenter(Responder p) { presenter() = std::move(p); }
void setDefaultTitle(const QString &title) { titleStore() = title; }
QString defaultTitle() { return titleStore(); }

QList<int> buttonResults(int buttons)
{
    switch (buttons) {
    case OkCancel: return {Ok, Cancel};
    case AbortRetryIgnore: return {Abort, Retry, Ignore};
    case YesNoCancel: return {Yes, No, Cancel};
    case YesNo: return {Yes, No};
    case RetryCancel: return {Retry, Cancel};
    // Covers OkOnly and the codes 6 and 7, which name no button set. The list is therefore never
    // empty, and defaultResult() can rely on first().
    default: return {Ok};
    }
}

int defaultResult(int style)
{
    const QList<int> buttons = buttonResults(style & 7);
    // YesNoCancel with DefaultButton2 is 3 + 256 = 259: the set is 3, the index 256 / 256 = 1, and
    // the result No. An index past the last button, such as DefaultButton3 on an OkOnly box, gives
    // the first one.
    const int index = (style & 0xF00) / 256;
    return buttons.value(index, buttons.first());
}

int MsgBox(const QString &prompt, int style, const QString &title)
{
    Request request;
    request.kind = Request::Message;
    request.text = prompt;
    request.title = title.isEmpty() ? defaultTitle() : title;
    // The masks take the sum apart again. YesNo, Question and DefaultButton2 add up to 292, which
    // gives buttons 4, icon 32 and default button 256.
    request.buttons = style & 7;
    request.icon = style & 0x70;
    request.defaultButton = style & 0xF00;
    return ask(request).result;
}

QString InputBox(const QString &prompt, const QString &title, const QString &defaultText, bool *cancelled)
{
    Request request;
    request.kind = Request::Input;
    request.text = prompt;
    request.title = title.isEmpty() ? defaultTitle() : title;
    request.defaultText = defaultText;
    const Answer a = ask(request);
    // An empty text is returned both for Cancel and for OK on an empty box; this flag is the only
    // way to tell them apart.
    if (cancelled)
        *cancelled = a.result != Ok;
    return a.result == Ok ? a.text : QString();
}

QStringList nameFilters(const QString &filter)
{
    if (!filter.contains(QLatin1Char('|')))
        return filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    QStringList entries;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Steps over whole pairs, so a last part without a partner, such as the empty one after a
    // closing "|", is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        // "*.bmp;*.jpg" becomes "*.bmp *.jpg", the form Qt's file dialogs read within the
        // brackets.
        const QString patterns = QString(parts.at(i + 1)).replace(QLatin1Char(';'), QLatin1Char(' ')).simplified();
        if (patterns.isEmpty())
            continue;
        const QString bracketed = QLatin1Char('(') + patterns + QLatin1Char(')');
        // "Zip Files (*.zip)" already ends with "(*.zip)" and is kept, so the patterns do not
        // appear twice.
        entries << (description.endsWith(bracketed) ? description : description + QLatin1Char(' ') + bracketed);
    }
    return entries;
}

namespace {
QString fileRequest(Request::Kind kind, const QString &title, const QString &filter, const QString &initial)
{
    Request request;
    request.kind = kind;
    request.title = title.isEmpty() ? defaultTitle() : title;
    request.filter = nameFilters(filter).join(QStringLiteral(";;"));
    request.defaultText = initial;
    const Answer a = ask(request);
    // A path that came with any result other than Ok is discarded.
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
    // The empty filter yields no entries, so the request carries an empty filter text.
    return fileRequest(Request::Folder, title, {}, initial);
}

Answer Ask(const Request &request, const std::function<Answer()> &show)
{
    // With an empty show function the request goes to the presenter instead.
    return ask(request, show);
}

}
