#pragma once
// The writes of a numbered document (sales document, purchase order, item
// receipt, payment, work order) in one transaction. A number the program
// proposed is claimed inside the transaction, under the lock of its number
// series: when another workstation has stored it meanwhile, the next free
// number is taken from what is stored then, and no other workstation of the
// program chooses a number of the series until the commit. A number stored
// by a writer that takes no such lock (one typed by hand elsewhere) between
// the claim and the write is replaced the same way in the next round, after
// a short random pause that grows with the rounds (at most 100 rounds).
//
// After a failed round the document is given back as it was before the
// writes; the user is told why the save stopped, and nothing of the round is
// kept in the database (the transaction rolls back). A stored document that
// another workstation saved, paid or deleted since it was loaded is refused
// by the writes' claim (DocumentRevision::claim).

#include "core/DocumentRevision.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/Transaction.h"

#include <QRandomGenerator>
#include <QString>
#include <QThread>

#include <algorithm>
#include <exception>
#include <functional>
#include <initializer_list>
#include <vector>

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
    // Inside the transaction, after the writes and before the commit: why
    // the save must stop ("" to go on), shown under verifyTitle; the writes
    // are then undone. Optional.
    std::function<QString()> verify;
    QString verifyTitle;
    // The document as it stood before the round.
    std::function<void()> giveBack;
    // Takes the next free number when the number was the program's own
    // proposal; false when it was the user's (it is then refused).
    std::function<bool()> renumber;
    // For the program's own proposal: the number series (its header table)
    // whose lock each round holds, and whether another document has stored
    // the document's number by then (it then takes the next free one).
    QString series;
    std::function<bool()> proposalTaken;
    // The refusal of a number that stays taken, and its title.
    QString numberTaken, numberTitle;
    // The title of the refusal of a stored document another workstation
    // saved, paid or deleted meanwhile (failTitle when empty).
    QString overtakenTitle;
    // The title of a failed write's message, and its text (by default the
    // error's description).
    QString failTitle;
    std::function<QString(const ado::Error &)> failText;
    // Tells the user: text, title and the box to put the focus on (-1 none).
    std::function<void(const QString &, const QString &, int)> refuse;
};

// Waits before the next round after a collision: a random pause, longer
// after each round, so that writers that collided do not meet again.
inline void backOff(int attempt)
{
    const int most = 2 << std::min(attempt, 6); // 4 ms after the first round, at most 128 ms
    QThread::msleep(1 + QRandomGenerator::global()->bounded(most));
}

// The text a save shows for an error that stopped it: the save's own form of
// a data error (failText, else the description), or any other error's text.
inline QString failureText(const std::exception &e, const std::function<QString(const ado::Error &)> &failText = {})
{
    if (const auto *error = dynamic_cast<const ado::Error *>(&e))
        return failText ? failText(*error) : error->description();
    return QString::fromUtf8(e.what());
}

// The text a save shows when the document is stored but reading it back
// failed (the server stopped answering, the user cancelled): "Invoice" and
// its number as `document`.
inline QString notReadBackText(const QString &document, const std::exception &e)
{
    return QStringLiteral("The %1 was saved, but it could not be read back: %2\r\nOpen it again to see it as it "
                          "was stored.")
        .arg(document, failureText(e));
}

// Reads a stored document back into its editor. When that fails, the
// document's recordsets are put back as they were (they hold what was
// saved), so that the editor goes on showing it, and the error goes on.
inline void readBack(const std::function<void()> &reload, std::initializer_list<ado::RecordsetPtr *> recordsets)
{
    std::vector<ado::RecordsetPtr> kept;
    for (ado::RecordsetPtr *r : recordsets)
        kept.push_back(*r);
    try {
        reload();
    } catch (...) {
        size_t i = 0;
        for (ado::RecordsetPtr *r : recordsets)
            *r = kept[i++];
        throw;
    }
}

// Runs a numbered save's own steps so that an error they let out (a
// statement of the checks before the writes, or of the reading back after
// them, failing or cancelled on a server that stopped answering) ends in the
// save's message (`tell`): before the writes are committed (`stored` still
// false) the save failed, told as a failed write is (`failText`); after, the
// save stands and the message says that `document()` was saved but could not
// be read back.
template <typename SaveOutcome>
SaveOutcome whole(const std::function<SaveOutcome()> &steps, const bool &stored,
                  const std::function<QString()> &document, const std::function<QString(const ado::Error &)> &failText,
                  const std::function<void(const QString &)> &tell)
{
    try {
        return steps();
    } catch (const std::exception &e) {
        if (stored) {
            tell(notReadBackText(document(), e));
            return SaveOutcome::Saved;
        }
        tell(failureText(e, failText));
        return SaveOutcome::Failed;
    }
}

inline Outcome run(ado::Connection &conn, const Steps &s)
{
    for (int attempt = 1;; ++attempt) {
        try {
            ado::Transaction transaction(conn);
            if (!s.series.isEmpty()) {
                conn.lockNumberSeries(s.series);
                if (s.proposalTaken && s.proposalTaken() && !s.renumber()) {
                    transaction.rollback();
                    s.giveBack();
                    s.refuse(s.numberTaken, s.numberTitle, 1);
                    return Outcome::Refused;
                }
            }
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
            if (s.verify) {
                const QString stop = s.verify();
                if (!stop.isEmpty()) {
                    transaction.rollback();
                    s.giveBack();
                    s.refuse(stop, s.verifyTitle, -1);
                    return Outcome::Refused;
                }
            }
            transaction.commit();
            return Outcome::Written;
        } catch (const DocumentRevision::Overtaken &e) {
            // Rolled back: nothing of the round is stored.
            s.giveBack();
            s.refuse(e.message(), s.overtakenTitle.isEmpty() ? s.failTitle : s.overtakenTitle, -1);
            return Outcome::Refused;
        } catch (const ado::Error &e) {
            s.giveBack();
            if (ado::Connection::isUniqueViolation(e.item())) {
                // Another workstation stored the number first; the connection is sound.
                conn.clearErrors();
                if (attempt < 100 && s.renumber()) {
                    backOff(attempt);
                    continue;
                }
                s.refuse(s.numberTaken, s.numberTitle, 1);
                return Outcome::Refused;
            }
            s.refuse(failureText(e, s.failText), s.failTitle, -1);
            return Outcome::Failed;
        } catch (const std::exception &e) {
            s.giveBack();
            s.refuse(failureText(e), s.failTitle, -1);
            return Outcome::Failed;
        }
    }
}

}
