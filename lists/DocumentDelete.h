#pragma once

#include "platform/ado/Connection.h"

#include <QString>
#include <QVariant>
#include <functional>

// Deleting one document from its list: the kind's checks and cascades, all
// in one transaction with bound values, and one "Deleted" row in the event log.
namespace DocumentDelete {

// The list row the command works on.
struct Row
{
    QString regim;  // the list's kind
    int key = 0;    // InvKey of the row (the header's key of the kind)
    QString number; // InvNomer of the row
    QVariant ordKey; // work orders: RecDetKey of the built assembly's receipt line
    // Deleted from a return ticket: a document with payments applied is
    // refused (an invoice too), and an invoice's work orders are left alone.
    bool fromTicket = false;
};

// The questions and messages of the deletion; the window answers them.
struct Dialog
{
    // Yes/No question under the title "Yes or not"; true for Yes.
    std::function<bool(const QString &prompt)> askYesNo;
    // A refusal shown in an OK box without title.
    std::function<void(const QString &message)> inform;
};

enum class Outcome {
    Deleted,   // the document and what it named are gone
    GridOnly,  // the kind has nothing stored to delete: only the grid row goes
    Refused,   // a check refused; nothing deleted
    Cancelled, // the user said No; nothing deleted
};

// Whether the kind is one a list deletes from.
bool handles(const QString &regim);

// Runs the kind's checks and deletes the document on the connection. Every
// statement runs in one transaction: an error rolls all of it back and is
// thrown to the caller.
Outcome run(ado::Connection &connection, const Row &row, const Dialog &dialog);

// The text listing a document's payments, as the refusal and the question show it.
QString paymentLines(const QString &sentence, ado::Connection &connection, const QString &view, int key);

}
