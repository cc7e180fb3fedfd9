/*
 * Forwards each request for a document's page, its HTML file or its mailing to the routine
 * registered in the current AppContext. Every function first tests that its routine is set,
 * because calling an empty std::function throws std::bad_function_call. A gap is answered by
 * return type: functions that return a page or a path throw, those that return bool give false,
 * and mailRefusal gives an empty text.
 */
#include "core/DocumentOutputs.h"

#include "core/AppContext.h"
#include "platform/Dialogs.h"

#include <stdexcept>

namespace DocumentOutput {

namespace {

// Looked up again on every call, so a routine registered later, or another current context, takes
// effect at once.
const DocumentOutputs &outputs()
{
    return AppContext::current().outputs;
}

[[noreturn]] void missing(const char *what)
{
    throw std::runtime_error(std::string(what) + " is not available in this program.");
}

const QString &mailMissing()
{
    static const QString text = QStringLiteral("Sending by e-mail is not available in this program.");
    return text;
}

}

QString salesPage(qint64 templateKey, const QString &kind, qint64 documentKey)
{
    if (!outputs().salesPage)
        missing("The page of a document");
    return outputs().salesPage(templateKey, kind, documentKey);
}

QString purchasePage(qint64 templateKey, const QString &kind, qint64 documentKey)
{
    if (!outputs().purchasePage)
        missing("The page of a document");
    return outputs().purchasePage(templateKey, kind, documentKey);
}

QString mailPageFile(const QString &kind)
{
    if (!outputs().mailPageFile)
        missing("Sending by e-mail");
    return outputs().mailPageFile(kind);
}

bool writePage(const QString &path, const QString &page, QString *error)
{
    if (!outputs().writePage) {
        // The reason goes back through error instead of a message box; a caller that passes null
        // learns only that the write failed.
        if (error)
            *error = QStringLiteral("Writing HTML files is not available in this program.");
        return false;
    }
    return outputs().writePage(path, page, error);
}

QString mailRefusal()
{
    // Without a registered check nothing is refused here; sendMail and emailDocument still report
    // their own missing routine.
    return outputs().mailRefusal ? outputs().mailRefusal() : QString();
}

bool sendMail(const QString &to, const QString &body, const QString &subject, const QString &attachment,
              QWidget *owner, const QString &toName)
{
    if (!outputs().sendMail) {
        Dialogs::MsgBox(mailMissing());
        return false;
    }
    return outputs().sendMail(to, body, subject, attachment, owner, toName);
}

bool emailDocument(const QString &kind, qint64 key, const QString &dateFrom, const QString &dateTo,
                   const QList<qint64> &printKeys, QWidget *owner)
{
    if (!outputs().emailDocument) {
        Dialogs::MsgBox(mailMissing());
        return false;
    }
    return outputs().emailDocument(kind, key, dateFrom, dateTo, printKeys, owner);
}

}
