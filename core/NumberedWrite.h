#pragma once
// The writes of a numbered document (sales document, purchase order, item
// receipt, payment, work order) in one transaction. A number the program
// proposed that another workstation stores between the save's own check and
// this commit is replaced by the next free one, and the writes run again (at
// most 100 rounds: each round sees the numbers the others have stored).
//
// After a failed round the document is given back as it was before the
// writes; the user is told why the save stopped, and nothing of the round is
// kept in the database (the transaction rolls back).

#include "platform/ado/Connection.h"
#include "platform/ado/Transaction.h"

#include <QString>

#include <exception>
#include <functional>

namespace NumberedWrite {

enum class Outcome { Written, Refused, Failed };

struct Steps
{
    // Inside the transaction, before the writes: why the save must stop
    // ("" to go on), shown under recheckTitle. Optional.
    std::function<QString()> recheck;
    QString recheckTitle;
    // The writes; a failure throws.
    std::function<void()> write;
    // The document as it stood before the round.
    std::function<void()> giveBack;
    // Takes the next free number when the number was the program's own
    // proposal; false when it was the user's (it is then refused).
    std::function<bool()> renumber;
    // The refusal of a number that stays taken, and its title.
    QString numberTaken, numberTitle;
    // The title of a failed write's message, and its text (by default the
    // error's description).
    QString failTitle;
    std::function<QString(const ado::Error &)> failText;
    // Tells the user: text, title and the box to put the focus on (-1 none).
    std::function<void(const QString &, const QString &, int)> refuse;
};

inline Outcome run(ado::Connection &conn, const Steps &s)
{
    for (int attempt = 1;; ++attempt) {
        try {
            ado::Transaction transaction(conn);
            if (s.recheck) {
                const QString stop = s.recheck();
                if (!stop.isEmpty()) {
                    transaction.rollback();
                    s.giveBack();
                    s.refuse(stop, s.recheckTitle, -1);
                    return Outcome::Refused;
                }
            }
            s.write();
            transaction.commit();
            return Outcome::Written;
        } catch (const ado::Error &e) {
            s.giveBack();
            if (ado::Connection::isUniqueViolation(e.item())) {
                // Another workstation stored the number first; the connection is sound.
                conn.clearErrors();
                if (attempt < 100 && s.renumber())
                    continue;
                s.refuse(s.numberTaken, s.numberTitle, 1);
                return Outcome::Refused;
            }
            s.refuse(s.failText ? s.failText(e) : e.description(), s.failTitle, -1);
            return Outcome::Failed;
        } catch (const std::exception &e) {
            s.giveBack();
            s.refuse(QString::fromUtf8(e.what()), s.failTitle, -1);
            return Outcome::Failed;
        }
    }
}

}
