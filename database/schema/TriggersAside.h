#pragma once
// The document triggers of some tables set aside for a bulk write inside a
// transaction, and what they would have done, done for the whole write at
// once when it ends (settle()).
//
// An import writes thousands of documents with their lines; the triggers
// check every line and look at its document's counter line by line, which
// cost an import about as much as its own writing. Set aside, the import
// writes bare rows; settle() makes the triggers again and then, in a few
// set-wise statements:
//   - refuses the write (throws, with the triggers' own words) when a line
//     written meanwhile has no document, unless the lines are taken as they
//     come (a copy of an old database keeps the lines its documents lost);
//   - raises the Revision, once in the transaction, of every document stored
//     before the write that got new lines, that a new document or line names
//     (an order taken into an invoice, a purchase order received), or that
//     the writer says it changed (changed()); and the PaidRevision of every
//     document stored before that a new payment line applies. Raised through
//     the triggers made again, so the return tickets that show them follow.
// A document the write added is new to every editor and is not raised.
//
// Nobody else writes the tables meanwhile: a database file is locked whole
// for the transaction, and on a server the triggers are disabled in the
// transaction, which holds a lock on each table that lets others read it but
// makes their writes wait for the commit. A rollback puts the triggers back
// as they were; so does the end of the transaction without settle() on a
// server, but on a database file settle() must come before the commit.
//
// Only the triggers the database has are set aside and made again, as they
// are stored. A writer that changes stored documents in place (a merge into
// a database that has them) may set aside only the line checks (Set::
// LineChecks): the counting triggers then stay and count as the rows come,
// and settle() makes the checks again and checks the lines as asked.

#include "platform/ado/Connection.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

namespace Schema {

class TriggersAside
{
public:
    enum class Lines { MustHaveDocument, AsTheyCome };
    enum class Set { Documents, LineChecks };

    // `tables`: the tables the write touches (their document triggers are
    // set aside); empty for every table that has them. Must run inside a
    // transaction, before the write reads the tables.
    TriggersAside(ado::Connection &connection, const QStringList &tables, Lines lines, Set set = Set::Documents);
    TriggersAside(const TriggersAside &) = delete;
    TriggersAside &operator=(const TriggersAside &) = delete;

    // A document stored before the write that the write changed otherwise
    // than by adding lines (its header updated, lines deleted).
    void changed(const QString &header, qint64 key);

    // Makes the triggers again, then checks and raises as above. Throws
    // ado::Error (nothing of the write may then be committed).
    void settle();

    // The triggers set aside (none: the database keeps no counters).
    qsizetype count() const { return m_aside.size(); }

private:
    struct Aside
    {
        QString name;
        QString table;
        QString text; // a database file's stored statement
    };
    bool involves(const QString &table) const;

    ado::Connection &m_c;
    QSet<QString> m_tables; // lower case; empty for all
    Lines m_lines;
    Set m_set;
    QList<Aside> m_aside;
    QHash<QString, qint64> m_before; // table (lower case) → its largest key before the write
    QHash<QString, QSet<qint64>> m_changed;
    bool m_settled = false;
};

}
