#pragma once

#include "platform/ado/Connection.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

// The stock check of a save while "Don't allow negative stocks" is on in the
// company options (CompanyForm/NegativeStock a number other than 0).
//
// The quantity check while a line is entered looks at the stock as it was
// then; two workstations may both have seen the last units. So every save
// that takes stock out checks again inside its own transaction, once its
// rows are written and before the commit:
//
//   1. before the writes, the document's stock rows as stored are read
//      (readStored): what it already took out of each item at each location;
//   2. after the writes, its rows as they now stand (verify): where the save
//      takes more of a kept item out of a location than the document had
//      taken, the stock there, now counting this save, must not be below 0.
//
// Stock rows are the issue rows of InvoiceDetail (Quantity out) and the
// receipt rows of ReceiverDetail (ToDayReceiv in, negative for a return or an
// adjustment that lowers stock); the stock at a location counts those whose
// status is below 2 or none, as the quantity check of the editors does. Items
// that keep no stock (NonStock, NonDepleting, kinds other than 0, 2, 4 and
// 12) are not checked.
//
// Two saves at once cannot both take the last units: on a database file the
// save's transaction holds the file's write lock, so the second save reads
// the stock only once the first has committed; on a server database verify
// takes a lock of the transaction on each item the save takes more of, in
// the order of the item keys, before it reads the stock, so the second save
// reads it once the first has committed.
//
// The check costs a save a few statements however many lines it has: the
// kinds of the items (on a server with the locks) and the stock of every
// place it checks are each one statement (on a database file the stock of
// up to a thousand places at a time), which returns only the places left
// below 0.
namespace SaveStockCheck {

// Where a document keeps its stock rows: a condition on InvoiceDetail
// (issues) or ReceiverDetail (receipts), of the program's own text, with
// bound values.
struct Rows
{
    enum Kind { Issues, Receipts };
    Kind kind = Issues;
    QString where;
    QVariantList params;
};
Rows issues(const QString &where, const QVariantList &params);
Rows receipts(const QString &where, const QVariantList &params);

// True when the company options forbid negative stock.
bool negativeStockRefused();

// The title of the refusal.
QString title();

class Check
{
public:
    // `document` names the document in the message ("invoice", "transfer"
    // …). An inactive check reads and refuses nothing.
    Check(bool active, QString document);
    bool active() const { return m_active; }

    // What stock rows take out of each place: item key, location key →
    // quantity (a receipt row counts its quantity received as taken out
    // below 0).
    using Place = QPair<int, int>;
    using Taken = QHash<Place, double>;
    // Adds one stock row to `taken` as the check counts it: only a row of an
    // item (key above 0) whose status is below 2 or none.
    static void addRow(Taken &taken, const QVariant &item, const QVariant &location, const QVariant &quantity,
                       const QVariant &status);

    // Inside the save's transaction, before its writes.
    void readStored(ado::Connection &c, const QList<Rows> &rows);
    // Inside the transaction, after the writes: "" when the save may stand,
    // else the refusal, naming each short line (item and location) and what
    // is left there.
    QString verify(ado::Connection &c, const QList<Rows> &rows);

    // The same for a save that reads its document's stored rows itself,
    // inside its transaction before it writes them, and writes every row of
    // the document: what the stored rows took out (instead of readStored),
    // then, after the writes, what the rows it wrote take out (instead of
    // verify reading them again).
    void setStored(Taken stored);
    QString verifyTaken(ado::Connection &c, const Taken &now);
    // For such a save that knows what its rows take out before it writes
    // them (after setStored and after its first write, before the lines):
    // takes the locks and sends the read of the stock ahead, to run while
    // this connection writes, summing the committed rows: on a server on a
    // second connection to the server (ado::Connection::beside), on a
    // database file on a read-only connection of its own in another thread
    // (ado::Connection::readNumbersBeside). verifyTaken, given the same
    // rows, then takes its answer; should that read fail, it reads the stock
    // after the writes as without it.
    void sendAhead(ado::Connection &c, const Taken &now);
    // Drops what sendAhead sent (for a save that starts its writes again).
    void forgetAhead();

    // The line of the document (from 1) that takes the item out at the
    // location, for the message; 0 when none.
    std::function<int(int productKey, int location)> lineOf;

private:
    // Where a save takes out more than its document had taken: place →
    // the quantity beyond, in item, then location order.
    using More = QMap<Place, double>;
    static Taken taken(ado::Connection &c, const QList<Rows> &rows);
    More moreOf(const Taken &now) const;
    // Leaves in `more` the items that keep stock (on a server locking them).
    static void keepKept(ado::Connection &c, More &more);
    // The places of `more` left below 0, read after the writes.
    static QHash<Place, double> shortAfterWrites(ado::Connection &c, const More &more);

    bool m_active;
    QString m_document;
    Taken m_stored;
    // What sendAhead did: nothing, found nothing to check, took the locks
    // only, or took them and sent the read.
    enum class Ahead { None, NothingToCheck, Locked, Sent, SentToFile };
    Ahead m_ahead = Ahead::None;
    Taken m_aheadNow;
    More m_aheadMore;
    std::shared_ptr<ado::PendingRows> m_aheadRows;
    std::future<ado::Connection::NumbersRead> m_aheadFile;
};

}
