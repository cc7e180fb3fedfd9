#pragma once

#include <QString>
#include <functional>

// The save of a payment. Order of work:
//
//   1. checks that can refuse and write nothing: connection, the user's
//      right, number given, party given, number not another payment's;
//   2. one transaction: the header (a new row's key from the insert), the
//      lines (each with the payment's number and status; lines no longer
//      held are deleted), LastNum for a new payment;
//   3. the reload of the stored payment and the lists of the kind told.
//
// A refusal or a failure in 2 leaves the database as it was and the open
// payment as the user left it. Inside the transaction, with the documents'
// rows locked on a server (a database file is under its write lock), each
// document newly applied is read again: when another workstation's payment
// has lowered its open balance since the line was filled, so that an amount
// that fitted the balance the window showed no longer fits, the save is
// refused. An amount typed above the balance the window showed is stored as
// typed, as before. A document a line applies since it was stored (or a new
// line's) that another workstation deleted meanwhile refuses the save too,
// and the window keeps what was typed. The unique index on PaymentNomer stops two
// workstations from storing one number twice: the later save is refused
// with the same message as a number found in use.
namespace Payments {

class PaymentDocument;

class PaymentSave
{
public:
    explicit PaymentSave(PaymentDocument &doc);

    enum class Outcome { Saved, Refused, Failed };

    // Reloads the payment after the save; the default runs Form_Load.
    std::function<void()> reload;

    // numberText: the number box; templateKey: the template chosen (0 none).
    // Any error ends in the save's own message: before the document is
    // stored the save failed and nothing of it was written; once stored, the
    // save stands and the message says that reading it back failed.
    Outcome run(const QString &numberText, int templateKey = 0);

    // After a refusal: 1 the number box; -1 none.
    int focusBox = -1;

private:
    Outcome runSteps(const QString &numberText, int templateKey);
    bool refuse(const QString &text, const QString &title, int focus);
    void write(const QString &number);
    // Locks the documents the payment's lines apply (as stored and as they
    // stand), then the payment, in the one order of PaymentLocks; the refusal
    // for a document applied since its line was stored that another
    // workstation deleted meanwhile; empty when there is none.
    QString lockDocuments();
    // The refusal for a newly applied document whose open balance another
    // payment has lowered meanwhile; empty when there is none.
    QString overtakenBalance();

    PaymentDocument &m_doc;
    bool m_stored = false; // the writes of this save are committed
    QString m_storedNumber; // the payment's number as it is stored
};

}
