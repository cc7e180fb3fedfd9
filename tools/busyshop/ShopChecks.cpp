/*
 * Judges a shop database after a run of recorded operations. The stored documents are read once
 * into memory as line signatures, which are compared with the signatures the operations recorded;
 * the other rules are SQL queries that select the rows breaking them. A check returns its findings
 * as text, and an empty list means it passed. The comparison of saves also counts what became of
 * them, so it has to run before the closing note is put together. Nothing else should write to the
 * database meanwhile, since the snapshot and the queries are taken at different moments.
 */
#include "ShopChecks.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <set>

namespace Shop {

namespace {

// A document family: the header table, its key and number, its line table
// and what a line's signature is made of.
struct Family
{
    // These names are pasted into SQL as they stand. Lines are joined to their header by document
    // number (lineNumber = number), while operations and the maps in Stored use the header's key.
    const char *table;
    const char *key;
    const char *number;
    const char *lines;
    const char *lineNumber;
    // The line's parts: item key, quantity, description (or, for payments,
    // what it applies, the document's key, the amount, the notes).
    const char *parts;
    // Chooses paymentLineSignature over lineSignature, and so how the columns of parts are read:
    // four for a payment, three for the rest. The flag and the parts must change together.
    bool payment;
};

const Family kFamilies[] = {
    {"Invoice", "InvKey", "InvNomer", "InvoiceDetail", "InvNomer", "ProductKey, Quantity, Description", false},
    {"SOrder", "InvKey", "InvNomer", "OrderDetail", "InvNomer", "ProductKey, Quantity, Description", false},
    {"POrder", "POrdKey", "POrdNomer", "POrderDetail", "POrdNomer", "ProductKey, Quantity, Description", false},
    {"Receiver", "ReceiverKey", "ReceiverNomer", "ReceiverDetail", "ReceiverNomer", "ProductKey, ToDayReceiv, Description",
     false},
    {"Payment", "PaymentKey", "PaymentNomer", "PaymentDetail", "PaymentNomer", "Payment, InvKey, PaidAmount, Notes", true},
    {"PaymentVen", "PaymentKey", "PaymentNomer", "PaymentDetailVen", "PaymentNomer", "Payment, InvKey, PaidAmount, Notes",
     true},
};

QString L(const char *s)
{
    return QString::fromLatin1(s);
}

QString when(qint64 micros)
{
    // The largest value marks an end that is not known and has no clock time to show. Other values
    // are microseconds since the epoch, cut to milliseconds and shown in local time.
    if (micros == std::numeric_limits<qint64>::max())
        return QStringLiteral("(in doubt)");
    return QDateTime::fromMSecsSinceEpoch(micros / 1000).toString(QStringLiteral("hh:mm:ss.zzz"));
}

QString describe(const Op &o)
{
    // The first arg() call fills %1 to %4 together, the next takes the lowest one left, %5, and
    // the last fills %6 to %8; the order of the calls therefore matters. An operation that did not
    // end has no outcome to show and is called killed.
    return QStringLiteral("%1 %2 of %3 %4 (key %5, %6 %7–%8)")
        .arg(o.op, o.id, o.kind, o.number.isEmpty() ? QStringLiteral("?") : o.number)
        .arg(o.key)
        .arg(o.ended ? o.outcome : QStringLiteral("killed"), when(o.begun), when(o.latestEnd()));
}

// The stored documents of a family: key → the signature of their lines.
struct Stored
{
    // Both this map and lines have an entry for a document without lines, so the presence of a key
    // here is what tells that a document is stored.
    QHash<int, QString> signatures;
    QHash<int, QString> numbers;
    QHash<int, QStringList> lines; // each line's signature
};

Stored readStored(ado::Connection &c, const Family &f)
{
    Stored s;
    // Headers are read before lines, so that a document with no lines still gets its empty entry;
    // the join below would not return it.
    const ado::QueryResult heads = c.query(QStringLiteral("SELECT %1, %2 FROM %3").arg(L(f.key), L(f.number), L(f.table)));
    for (qsizetype i = 0; i < heads.rows; ++i) {
        s.numbers.insert(heads.value(i, 0).toInt(), heads.value(i, 1).toString());
        s.lines.insert(heads.value(i, 0).toInt(), {});
    }
    // Turns "ProductKey, Quantity, Description" into "d.ProductKey, d.Quantity, d.Description", as
    // the header may have columns of the same names. This needs the parts separated by exactly a
    // comma and one space. Lines whose number matches no header drop out here;
    // linesHaveDocuments() finds those.
    const ado::QueryResult r = c.query(QStringLiteral("SELECT h.%1, %2 FROM %3 h JOIN %4 d ON d.%5 = h.%6")
                                           .arg(L(f.key), QString::fromLatin1(f.parts).replace(QStringLiteral(", "), QStringLiteral(", d.")).prepend(QStringLiteral("d.")),
                                                L(f.table), L(f.lines), L(f.lineNumber), L(f.number)));
    for (qsizetype i = 0; i < r.rows; ++i) {
        const int key = r.value(i, 0).toInt();
        // Column 0 is the document's key, so the parts begin at column 1. The conversions must
        // match those used for the recorded operations, or equal lines would get different
        // signatures.
        s.lines[key] << (f.payment ? paymentLineSignature(r.value(i, 1).toString(), r.value(i, 2).toInt(), r.value(i, 3).toDouble(),
                                                          r.value(i, 4).toString())
                                   : lineSignature(r.value(i, 1).toInt(), r.value(i, 2).toDouble(), r.value(i, 3).toString()));
    }
    // A work order's built assembly: its receipt line ("m"), named by the
    // work order's OrdKey.
    if (QLatin1String(f.table) == QLatin1String("Invoice")) {
        // The assembly is added as one more line of the work order, with "built" in place of a
        // description, so a save whose assembly line is missing or has another quantity no longer
        // matches.
        const ado::QueryResult m = c.query(QStringLiteral("SELECT h.InvKey, r.ProductKey, r.ToDayReceiv FROM Invoice h JOIN "
                                                          "ReceiverDetail r ON r.RecDetKey = h.OrdKey WHERE h.TxnType = 2 AND "
                                                          "r.ReceiverNomer = 'm'"));
        for (qsizetype i = 0; i < m.rows; ++i)
            s.lines[m.value(i, 0).toInt()] << lineSignature(m.value(i, 1).toInt(), m.value(i, 2).toDouble(), QStringLiteral("built"));
    }
    // Signatures are made last, when the built lines are in as well.
    for (auto it = s.lines.cbegin(); it != s.lines.cend(); ++it)
        s.signatures.insert(it.key(), signature(it.value()));
    return s;
}

// The header table of the document a payment line applies.
QString appliedTable(const QString &kind)
{
    if (kind == QLatin1String("Invoice"))
        return QStringLiteral("Invoice");
    if (kind == QLatin1String("Order"))
        return QStringLiteral("SOrder");
    if (kind == QLatin1String("Receive"))
        return QStringLiteral("Receiver");
    if (kind == QLatin1String("POrder"))
        return QStringLiteral("POrder");
    // A kind not listed gives an empty table name, for which Checker::stored() answers false.
    return {};
}

// Holds the snapshot and the operations for one pass over the checks. The snapshot is taken in the
// constructor and not refreshed, while rows() asks the database at the time of the call.
class Checker
{
public:
    Checker(ado::Connection &c, const QList<Op> &ops)
        : m_c(c)
        , m_ops(ops)
    {
        // Filed under the header table's name, which is also what an operation's table field is
        // looked up by.
        for (const Family &f : kFamilies)
            m_stored.insert(L(f.table), readStored(c, f));
    }

    // Makes one pass: the counters are not reset, so a second call on the same object would add to
    // them and double the note's figures.
    CheckReport run()
    {
        CheckReport report;
        report.checks << qMakePair(QStringLiteral("every save a workstation saw committed survived, or a later save or "
                                                  "deletion superseded it"),
                                   savedChangesKept());
        report.checks << qMakePair(QStringLiteral("no refused or failed save left anything stored"), refusedLeftNothing());
        report.checks << qMakePair(QStringLiteral("every document line belongs to a stored document"), linesHaveDocuments());
        report.checks << qMakePair(QStringLiteral("every payment line applies a stored document"), paymentsApplyDocuments());
        report.checks << qMakePair(QStringLiteral("every line taken from an order names a stored order line of its item"),
                                   orderLinksHold());
        report.checks << qMakePair(QStringLiteral("no order line shows more sold (received) than ordered"), neverMoreThanOrdered());
        report.checks << qMakePair(QStringLiteral("each document's total equals the sum of its lines"), totalsEqualLines());
        report.checks << qMakePair(QStringLiteral("stock equals the documents' sum"), stockEqualsDocuments());
        report.checks << qMakePair(QStringLiteral("balances equal the documents' sum"), balancesEqualDocuments());
        report.checks << qMakePair(QStringLiteral("no refusal or failure in the engine's raw words"), messagesInProgramWords());
        int documents = 0;
        for (const Stored &s : std::as_const(m_stored))
            documents += int(s.signatures.size());
        // The first figure is the sum of the four counters, so lost saves show only as the
        // difference. With 40 stored as saved, 6 superseded, 3 deleted and 1 lost, the note says
        // 50 committed saves and names 49 of them; the lost one is among the findings.
        report.notes << QStringLiteral("%1 committed saves followed: %2 stored as saved, %3 superseded by a later save, %4 "
                                       "deleted after; %5 documents stored at the end")
                            .arg(m_asSaved + m_superseded + m_deleted + m_lost)
                            .arg(m_asSaved)
                            .arg(m_superseded)
                            .arg(m_deleted)
                            .arg(documents);
        return report;
    }

private:
    // An unknown table yields an empty Stored, so the answer is false and nothing is inserted.
    bool stored(const QString &table, int key) const { return m_stored.value(table).signatures.contains(key); }

    // Whether the stored lines are what save `o` wrote: the same lines, or
    // for a payment those lines less the ones whose document is gone (a
    // deleted invoice takes its payment lines with it).
    bool explains(const Op &o, const QString &table, int key) const
    {
        // Callers first make sure the document is stored: for a missing key the signature is empty
        // and would equal that of a save without lines.
        const Stored &s = m_stored[table];
        if (s.signatures.value(key) == o.lines)
            return true;
        if (table != QLatin1String("Payment") && table != QLatin1String("PaymentVen"))
            return false;
        // Relies on the form of the signatures: lines parted by ';', and within a payment line the
        // kind first and the applied document's key second, parted by '|'.
        const QStringList wrote = o.lines.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        const QStringList now = s.lines.value(key);
        // A stored line this save did not write rules the save out at once; only missing lines can
        // be excused.
        for (const QString &l : now)
            if (!wrote.contains(l))
                return false;
        for (const QString &l : wrote)
            if (!now.contains(l)) {
                // Say the save wrote lines beginning "Invoice|12|" and "Invoice|15|" and only the
                // first is stored. If invoice 15 is gone, the save still explains the payment; if
                // invoice 15 is stored, its line was lost and the answer is false.
                const QStringList p = l.split(QLatin1Char('|'));
                if (stored(appliedTable(p.value(0)), p.value(1).toInt()))
                    return false;
            }
        return true;
    }

    // Puts each committed save with a key in exactly one of four counts: stored as saved,
    // superseded, deleted or lost. Only lost ones can become findings. Times are compared
    // generously, because an operation's recorded begin and end only enclose the moment its commit
    // took effect.
    QStringList savedChangesKept()
    {
        QStringList found;
        // The operations on each stored document, by table and key.
        QHash<QString, QList<const Op *>> byDocument;
        for (const Op &o : m_ops)
            if (o.key > 0)
                byDocument[o.table + QLatin1Char(':') + QString::number(o.key)] << &o;
        for (const Op &s : m_ops) {
            if (s.op != QLatin1String("save") || !s.committed() || s.key <= 0)
                continue;
            // The list includes s itself, which is why the search for a superseding save below
            // leaves &s out.
            const QList<const Op *> &others = byDocument[s.table + QLatin1Char(':') + QString::number(s.key)];
            if (!stored(s.table, s.key)) {
                bool deleted = false;
                // A deletion counts if it may have taken effect after the save. For a save begun
                // at 100, one that ran from 90 to 105 counts, as it could have committed last; one
                // over by 95 does not. A deletion in doubt may have gone through, so it is
                // accepted too.
                for (const Op *d : others)
                    if (d->op == QLatin1String("delete") && (d->committed() || d->inDoubt()) && d->latestEnd() > s.begun)
                        deleted = true;
                // A payment goes with the last document it applied when that
                // document is deleted with its payments.
                if (!deleted && (s.table == QLatin1String("Payment") || s.table == QLatin1String("PaymentVen")))
                    for (const QString &l : s.lines.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                        const QStringList p = l.split(QLatin1Char('|'));
                        if (!stored(appliedTable(p.value(0)), p.value(1).toInt()))
                            deleted = true;
                    }
                if (!deleted) {
                    ++m_lost;
                    found << QStringLiteral("lost: %1 is not in the database, and nothing deleted it after").arg(describe(s));
                } else {
                    ++m_deleted;
                }
                continue;
            }
            // Tried before looking at other saves, so a save whose lines are stored counts as kept
            // even if another save wrote the same lines.
            if (explains(s, s.table, s.key)) {
                ++m_asSaved;
                continue;
            }
            // Another save's lines are stored: it must have ended after this
            // one began (it committed after it, or the two were refused and
            // accepted in the other order only if this one's ended first).
            bool superseded = false;
            // Save A runs from 100 to 120 and B from 110 to 115, and B's lines are stored: B ended
            // after A began, so A is superseded. Had B ended at 90, its lines could not rightly
            // have replaced A's, and A would be lost.
            for (const Op *t : others)
                if (t != &s && t->op == QLatin1String("save") && (t->committed() || t->inDoubt())
                    && t->latestEnd() > s.begun && explains(*t, s.table, s.key))
                    superseded = true;
            if (superseded) {
                ++m_superseded;
                continue;
            }
            ++m_lost;
            // Only for the wording of the finding: this search takes saves of any outcome and any
            // time, and the last that matches is named.
            QString storedBy;
            for (const Op *t : others)
                if (t->op == QLatin1String("save") && explains(*t, s.table, s.key))
                    storedBy = describe(*t);
            // Lines no save wrote: the document is named once, by its first
            // save that they lost.
            if (storedBy.isEmpty() && !m_unexplained.insert(s.table + QLatin1Char(':') + QString::number(s.key)).second)
                continue;
            found << QStringLiteral("lost: %1; the database holds %2")
                         .arg(describe(s), storedBy.isEmpty() ? QStringLiteral("lines no save wrote: ")
                                                                     + m_stored[s.table].signatures.value(s.key)
                                                               : QStringLiteral("the lines of the earlier ") + storedBy);
        }
        return found;
    }

    // Looks for the lines of a refused save among the stored documents of all tables, since a
    // failed save of a new document may have no key to look up. This needs saves with distinct
    // lines: a refused save with the same lines as an accepted one would be reported.
    QStringList refusedLeftNothing()
    {
        QStringList found;
        QHash<QString, QPair<QString, int>> storedSignatures; // signature → table, key
        // Documents without lines are left out, as their empty signature tells nothing about who
        // wrote them. Where documents share a signature, one of them is kept, which is enough to
        // name a place.
        for (auto f = m_stored.cbegin(); f != m_stored.cend(); ++f)
            for (auto it = f.value().signatures.cbegin(); it != f.value().signatures.cend(); ++it)
                if (!it.value().isEmpty())
                    storedSignatures.insert(it.value(), qMakePair(f.key(), it.key()));
        // Only operations that ended are judged: a killed one may have committed before it could
        // report, so finding its lines is no error. Saves of kind "Till" are passed over.
        for (const Op &o : m_ops)
            if (o.op == QLatin1String("save") && o.ended && !o.committed() && !o.lines.isEmpty()
                && o.kind != QLatin1String("Till") && storedSignatures.contains(o.lines)) {
                const auto where = storedSignatures.value(o.lines);
                found << QStringLiteral("%1 is stored as %2 key %3").arg(describe(o), where.first).arg(where.second);
            }
        return found;
    }

    // Runs a query that selects offending rows and makes one finding from each. The columns fill
    // the placeholders in order, first column %1, second %2, whatever order the text shows them
    // in, so the query and its text must be changed together.
    QStringList rows(const QString &sql, const QString &text)
    {
        QStringList found;
        const ado::QueryResult r = m_c.query(sql);
        for (qsizetype i = 0; i < r.rows; ++i) {
            QString t = text;
            for (int col = 0; col < int(r.columns.size()); ++col)
                t = t.arg(r.value(i, col).toString());
            found << t;
        }
        return found;
    }

    QStringList linesHaveDocuments()
    {
        QStringList found;
        for (const Family &f : kFamilies) {
            QString extra;
            // Built assemblies ("m") and transfer arrivals ("t") are named
            // the other way round.
            if (QLatin1String(f.lines) == QLatin1String("ReceiverDetail"))
                extra = QStringLiteral(" AND d.ReceiverNomer NOT IN ('m', 't')");
            // The text's own arg() call puts in the table name and writes "%2" and "%1" back as
            // placeholders for rows(). A row of number 1001 and count 3 then reads: 3 line(s) of
            // Invoice "1001" without their document.
            found << rows(QStringLiteral("SELECT d.%1, count(*) FROM %2 d WHERE NOT EXISTS (SELECT 1 FROM %3 h WHERE h.%4 = "
                                         "d.%1)%5 GROUP BY d.%1")
                              .arg(L(f.lineNumber), L(f.lines), L(f.table), L(f.number), extra),
                          QStringLiteral("%1 line(s) of %2 \"%3\" without their document").arg(QStringLiteral("%2"), L(f.table), QStringLiteral("%1")));
        }
        // A built assembly's line is tied to its work order by RecDetKey = OrdKey rather than by
        // number, so it gets a query of its own.
        found << rows(QStringLiteral("SELECT r.RecDetKey, r.ProductKey, r.ToDayReceiv FROM ReceiverDetail r WHERE r.ReceiverNomer = "
                                     "'m' AND NOT EXISTS (SELECT 1 FROM Invoice h WHERE h.TxnType = 2 AND h.OrdKey = r.RecDetKey)"),
                      QStringLiteral("built assembly line %1 (item %2, %3 built) without its work order"));
        return found;
    }

    QStringList paymentsApplyDocuments()
    {
        QStringList found;
        struct Applies
        {
            const char *lines, *payments, *kind, *table, *key;
        };
        // The same pairs of kind and table as in appliedTable(); a new kind of payment line has to
        // be added in both places.
        const Applies applies[] = {
            {"PaymentDetail", "Payment", "Invoice", "Invoice", "InvKey"},
            {"PaymentDetail", "Payment", "Order", "SOrder", "InvKey"},
            {"PaymentDetailVen", "PaymentVen", "Receive", "Receiver", "ReceiverKey"},
            {"PaymentDetailVen", "PaymentVen", "POrder", "POrder", "POrdKey"},
        };
        // Lines with an InvKey of zero or less name no document and are passed over. As in
        // linesHaveDocuments(), the text gets its table name first and keeps %1 to %3 for the row.
        for (const Applies &a : applies)
            found << rows(QStringLiteral("SELECT d.PaymentNomer, d.InvKey, d.PaidAmount FROM %1 d WHERE d.Payment = '%2' AND "
                                         "d.InvKey > 0 AND NOT EXISTS (SELECT 1 FROM %3 h WHERE h.%4 = d.InvKey)")
                              .arg(L(a.lines), L(a.kind), L(a.table), L(a.key)),
                          QStringLiteral("payment %1 applies %2 key %3 (%4), which is not stored")
                              .arg(QStringLiteral("%1"), L(a.table), QStringLiteral("%2"), QStringLiteral("%3")));
        return found;
    }

    // The LEFT JOIN keeps a line whose order line is gone, with empty order columns, so one query
    // finds both missing order lines and changed items. An inner join would hide the missing ones.
    QStringList orderLinksHold()
    {
        QStringList found;
        found << rows(QStringLiteral("SELECT d.InvNomer, d.OrdDetKey, d.ProductKey, o.ProductKey FROM InvoiceDetail d LEFT JOIN "
                                     "OrderDetail o ON o.InvDetKey = d.OrdDetKey WHERE d.OrdDetKey > 0 AND "
                                     "(o.InvDetKey IS NULL OR o.ProductKey <> d.ProductKey)"),
                      QStringLiteral("invoice %1 has a line of item %3 taken from order line %2, which is gone or now of item %4"));
        found << rows(QStringLiteral("SELECT d.ReceiverNomer, d.POrdDetKey, d.ProductKey, o.ProductKey FROM ReceiverDetail d "
                                     "LEFT JOIN POrderDetail o ON o.POrdDetKey = d.POrdDetKey WHERE d.POrdDetKey > 0 AND "
                                     "(o.POrdDetKey IS NULL OR o.ProductKey <> d.ProductKey)"),
                      QStringLiteral("item receipt %1 has a line of item %3 received from purchase order line %2, which is "
                                     "gone or now of item %4"));
        return found;
    }

    // Adds up what all documents took from one order line, since each may be within the order
    // while their sum is not: 10 ordered, invoices of 6 and 5, makes 11 sold and a finding. Lines
    // with a Status other than 0 or NULL do not count. The 0.0001 allows for sums of
    // floating-point quantities.
    QStringList neverMoreThanOrdered()
    {
        QStringList found;
        found << rows(QStringLiteral("SELECT o.InvNomer, o.InvDetKey, o.Quantity, s.Sold FROM OrderDetail o JOIN (SELECT "
                                     "OrdDetKey, sum(Quantity) AS Sold FROM InvoiceDetail WHERE OrdDetKey > 0 AND (Status = 0 "
                                     "OR Status IS NULL) GROUP BY OrdDetKey) s ON s.OrdDetKey = o.InvDetKey WHERE s.Sold > "
                                     "o.Quantity + 0.0001"),
                      QStringLiteral("sales order %1 line %2: ordered %3, sold %4"));
        found << rows(QStringLiteral("SELECT o.POrdNomer, o.POrdDetKey, o.Quantity, s.Received FROM POrderDetail o JOIN (SELECT "
                                     "POrdDetKey, sum(ToDayReceiv) AS Received FROM ReceiverDetail WHERE POrdDetKey > 0 AND "
                                     "(Status = 0 OR Status IS NULL) GROUP BY POrdDetKey) s ON s.POrdDetKey = o.POrdDetKey "
                                     "WHERE s.Received > o.Quantity + 0.0001"),
                      QStringLiteral("purchase order %1 line %2: ordered %3, received %4"));
        return found;
    }

    QStringList totalsEqualLines()
    {
        QStringList found;
        struct Totals
        {
            // The amount is an SQL expression, not a column name, and must use the alias d that
            // the query below gives the line table.
            const char *table, *number, *lines, *lineNumber, *amount;
        };
        const Totals totals[] = {
            {"Invoice", "InvNomer", "InvoiceDetail", "InvNomer", "d.Quantity * d.UnitPrice"},
            {"SOrder", "InvNomer", "OrderDetail", "InvNomer", "d.Quantity * d.UnitPrice"},
            {"POrder", "POrdNomer", "POrderDetail", "POrdNomer", "d.Quantity * d.UnitPrice"},
            {"Receiver", "ReceiverNomer", "ReceiverDetail", "ReceiverNomer", "d.ToDayReceiv * d.ReceivPrice"},
        };
        // A document of 3 lines may thus be off by 0.005 * 4 = 0.02. One without lines sums to 0
        // and must have a total within 0.005 of it. The cast is there because PostgreSQL's round()
        // with a number of places takes only NUMERIC.
        for (const Totals &t : totals)
            // Each line's amount to the cent, as the documents store them; a
            // total summed before its rounding may differ by half a cent a line.
            found << rows(QStringLiteral("SELECT h.%2, h.Total, coalesce(s.Amount, 0) FROM %1 h LEFT JOIN (SELECT d.%4 AS N, "
                                         "sum(round(CAST(%5 AS NUMERIC), 2)) AS Amount, count(*) AS Lines FROM %3 d GROUP BY "
                                         "d.%4) s ON s.N = h.%2 WHERE abs(coalesce(h.Total, 0) - coalesce(s.Amount, 0)) > "
                                         "0.005 * (coalesce(s.Lines, 0) + 1)")
                              .arg(L(t.table), L(t.number), L(t.lines), L(t.lineNumber), L(t.amount)),
                          QStringLiteral("%1 %2: total %3, its lines %4").arg(L(t.table), QStringLiteral("%1"), QStringLiteral("%2"), QStringLiteral("%3")));
        return found;
    }

    // Stock on hand must be what came in less what went out: 20 received and 6 sold leaves 14.
    // Work order assemblies count as received through their receipt lines, and transfers are left
    // out. Only items 101 to 107 are compared, and they must start from zero, because a starting
    // quantity without a document would show as a difference. Stock holds the item's key in
    // CustomerKey.
    QStringList stockEqualsDocuments()
    {
        return rows(QStringLiteral(
                        "SELECT s.CustomerKey, s.On_Hand, coalesce(r.Received, 0) - coalesce(o.Sold, 0) FROM Stock s "
                        "LEFT JOIN (SELECT ProductKey, sum(ToDayReceiv) AS Received FROM ReceiverDetail WHERE (Status = 0 OR "
                        "Status IS NULL) AND (Transfer = 0 OR Transfer IS NULL) GROUP BY ProductKey) r ON r.ProductKey = "
                        "s.CustomerKey LEFT JOIN (SELECT d.ProductKey, sum(d.Quantity) AS Sold FROM InvoiceDetail d JOIN "
                        "Invoice h ON h.InvNomer = d.InvNomer WHERE (d.Status = 0 OR d.Status IS NULL) AND h.TxnType < 3 GROUP "
                        "BY d.ProductKey) o ON o.ProductKey = s.CustomerKey WHERE s.CustomerKey IN (101, 102, 103, 104, 105, "
                        "106, 107) AND abs(coalesce(s.On_Hand, 0) - (coalesce(r.Received, 0) - coalesce(o.Sold, 0))) > 0.0001"),
                    QStringLiteral("item %1: the Stock list shows %2 on hand, its documents sum to %3"));
    }

    QStringList balancesEqualDocuments()
    {
        QStringList found;
        // Takes payment lines applied to the invoice, with both the line and its payment in force
        // (Status 0 or NULL). A total of 100 with 30 paid must show 70 due; 70.01 is already a
        // finding, as the tolerance is half a cent.
        found << rows(QStringLiteral(
                          "SELECT v.InvNomer, v.BalanceDue, coalesce(h.Total, 0) - coalesce(p.Paid, 0) FROM InvPay v JOIN Invoice h "
                          "ON h.InvKey = v.InvKey LEFT JOIN (SELECT d.InvKey, sum(d.PaidAmount) AS Paid FROM PaymentDetail d "
                          "JOIN Payment p ON p.PaymentNomer = d.PaymentNomer WHERE d.Payment = 'Invoice' AND (d.Status = 0 OR "
                          "d.Status IS NULL) AND (p.Status = 0 OR p.Status IS NULL) GROUP BY d.InvKey) p ON p.InvKey = v.InvKey "
                          "WHERE abs(coalesce(v.BalanceDue, 0) - (coalesce(h.Total, 0) - coalesce(p.Paid, 0))) > 0.005"),
                      QStringLiteral("invoice %1: balance due %2, its total less its payment lines %3"));
        // Here payments are taken whole from their headers, not line by line, so money applied to
        // orders or to nothing also lowers the customer's balance. Only invoices of TxnType 0
        // raise it.
        found << rows(QStringLiteral(
                          "SELECT b.CustomerKey, b.BalanceDue, coalesce(i.Total, 0) - coalesce(p.Paid, 0) FROM CustomerBalance b "
                          "LEFT JOIN (SELECT Customer, sum(Total) AS Total FROM Invoice WHERE TxnType = 0 AND (Status = 0 OR "
                          "Status IS NULL) GROUP BY Customer) i ON i.Customer = b.CustomerKey LEFT JOIN (SELECT Customer, "
                          "sum(PaidAmount) AS Paid FROM Payment WHERE Status = 0 OR Status IS NULL GROUP BY Customer) p ON "
                          "p.Customer = b.CustomerKey WHERE abs(coalesce(b.BalanceDue, 0) - (coalesce(i.Total, 0) - "
                          "coalesce(p.Paid, 0))) > 0.005"),
                      QStringLiteral("customer %1: balance %2, invoices less payments %3"));
        // The vendor's side of the same sum, with item receipts in place of invoices.
        // VendorBalance and PaymentVen hold the vendor's key in CustomerKey and Customer.
        found << rows(QStringLiteral(
                          "SELECT b.CustomerKey, b.BalanceDue, coalesce(i.Total, 0) - coalesce(p.Paid, 0) FROM VendorBalance b "
                          "LEFT JOIN (SELECT Vendor, sum(Total) AS Total FROM Receiver WHERE Status = 0 GROUP BY Vendor) i ON "
                          "i.Vendor = b.CustomerKey LEFT JOIN (SELECT Customer, sum(PaidAmount) AS Paid FROM PaymentVen WHERE "
                          "Status = 0 OR Status IS NULL GROUP BY Customer) p ON p.Customer = b.CustomerKey WHERE "
                          "abs(coalesce(b.BalanceDue, 0) - (coalesce(i.Total, 0) - coalesce(p.Paid, 0))) > 0.005"),
                      QStringLiteral("vendor %1: balance %2, item receipts less payments %3"));
        return found;
    }

    // Reads only operations that ended without committing, as their messages are what a user would
    // have been shown.
    QStringList messagesInProgramWords()
    {
        // The engines' own words for a deadlock, a serialisation failure, a
        // busy database file, and the number refusal of a document that
        // was deleted (its number taken since) instead of "deleted on
        // another workstation".
        static const char *const raw[] = {"deadlock detected", "could not serialize", "database is locked",
                                          "SQLITE_BUSY", "duplicate key value", "UNIQUE constraint failed"};
        QStringList found;
        for (const Op &o : m_ops) {
            if (!o.ended || o.committed())
                continue;
            // One finding per operation is enough, so the first phrase that matches ends the
            // search. The message is cut to 300 characters to keep the report readable.
            for (const char *r : raw)
                if (o.message.contains(QLatin1String(r), Qt::CaseInsensitive)) {
                    found << QStringLiteral("%1: %2").arg(describe(o), o.message.left(300));
                    break;
                }
            // A key above zero means the save was changing an existing document. If that document
            // is no longer stored, a complaint about its number hides the real cause, its
            // deletion. When the document is still stored, the same message is accepted as a true
            // refusal.
            if (o.op == QLatin1String("save") && o.key > 0 && o.message.contains(QLatin1String("Number already exists"))
                && !stored(o.table, o.key))
                found << QStringLiteral("%1 (a document deleted meanwhile) was refused as \"Number already exists\"").arg(describe(o));
        }
        return found;
    }

    // Set by savedChangesKept() alone and read by run() for the note.
    int m_asSaved = 0, m_superseded = 0, m_deleted = 0, m_lost = 0;
    // Documents already reported as holding lines no save wrote, as "table:key". A std::set,
    // because its insert() tells whether the entry is new.
    std::set<QString> m_unexplained;
    // The connection and the operations are referred to, not copied, so both must outlive the
    // checker.
    ado::Connection &m_c;
    const QList<Op> &m_ops;
    QHash<QString, Stored> m_stored;
};

}

// A new Checker for each call means a fresh snapshot and counters at zero. Call it once the
// operations are over, or changes still under way would show up as differences.
CheckReport runChecks(ado::Connection &c, const QList<Op> &ops)
{
    Checker checker(c, ops);
    return checker.run();
}

}
