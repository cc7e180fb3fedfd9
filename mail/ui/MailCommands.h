#pragma once

class AppContext;
class CommandRegistry;

#include <QList>
#include <QString>

class QWidget;

// Sending documents by e-mail: the page of a document, statement or payment
// receipt as an attachment, through the mail send dialog.
namespace Module1 {

// One message with one attachment through the mail send dialog (the
// program's own client, or the mail program when the company options say
// so). True when the message went out or the mail program took it; callers
// set their "e-mailed" mark only then.
// The dialog opens at once over owner (the active window when none is
// given) and never after owner has closed; toName is the recipient's display
// name.
bool SendMail(const QString &to, const QString &body, const QString &subject, const QString &attachment,
              QWidget *owner = nullptr, const QString &toName = QString());

// The page of printKeys of a kind ("Invoice", "Order", "POrder", "Receiver",
// "Payment", "PaymentVen"; "Customer" and "Vendor" statements for the period
// dateFrom to dateTo, mm/dd/yy), written as <kind>.htm to the user's own
// folder and sent to the party of key. Nothing happens for an empty page.
// True when the mail went out.
bool EmailDocument(const QString &kind, qint64 key, const QString &dateFrom, const QString &dateTo,
                   const QList<qint64> &printKeys, QWidget *owner = nullptr);

}

// Start-up wiring: the previews' E-mail command sends through EmailDocument.
void registerMailCommands(CommandRegistry &registry, AppContext &context);
