/*
 * Detects that a stored document changed after an editor read it, by comparing counters instead of
 * holding a lock while the user types. loaded() takes the counters from the header row, check()
 * compares them without writing, and claim() compares them and raises Revision in one UPDATE,
 * which has to come before the save's other writes in the same transaction. takeStoredPaid() and
 * writeOwn() bring the header row up to date after the editor's own changes, so that a Loaded
 * taken from it afterwards matches the stored row again.
 */
#include "core/DocumentRevision.h"

namespace DocumentRevision {

namespace {

// A column the row lacks reads as 0, so a header selected without its counters is compared as if
// it had been loaded at 0.
qint64 counterOf(const ado::Recordset &header, QLatin1String column)
{
    const int f = header.fieldIndex(QString(column));
    return f < 0 ? 0 : header.value(f).toLongLong();
}

QString table(DocumentKind kind)
{
    return QString::fromLatin1(documentKindFacts(kind).table);
}

QString keyColumn(DocumentKind kind)
{
    return QString::fromLatin1(documentKindFacts(kind).keyColumn);
}

QString documentName(const Loaded &d)
{
    const QString number = d.number.trimmed();
    return number.isEmpty() ? kindWord(d.kind) : kindWord(d.kind) + u' ' + number;
}

// The refusal for the stored row as it is now (`stored` false: it is gone).
QString refusal(const Loaded &d, bool stored, qint64 revision)
{
    const QString name = documentName(d);
    if (!stored)
        return QStringLiteral("%1 was deleted on another workstation after you opened it. Nothing was saved. "
                              "Close it; if it is still needed, enter it again as a new document.")
            .arg(name);
    // Revision is tested before payments, so when both counters moved the user reads about the
    // changed document. The payments text below is what remains when the row exists and its
    // Revision is as loaded.
    if (revision != d.revision)
        return QStringLiteral("%1 was changed on another workstation after you opened it. Nothing was saved, so that "
                              "the other workstation's changes stay as they are. Close it, open it again and enter "
                              "your changes again.")
            .arg(name);
    return QStringLiteral("Payments to %1 were entered, changed or deleted on another workstation after you opened "
                          "it. Nothing was saved. Close it, open it again and enter your changes again.")
        .arg(name);
}

// Called after a claim matched no row, to find out why. It reads Revision alone, since refusal()
// blames the payments whenever that value still equals the loaded one.
QString currentRefusal(ado::Connection &c, const Loaded &d)
{
    const ado::QueryResult r = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                           .arg(RevisionColumn, table(d.kind), keyColumn(d.kind)),
                                       {d.key});
    return refusal(d, r.rows > 0, r.rows > 0 ? r.value(0, 0).toLongLong() : 0);
}

}

bool isCounter(QStringView column)
{
    return column.compare(RevisionColumn, Qt::CaseInsensitive) == 0 || column.compare(PaidColumn, Qt::CaseInsensitive) == 0;
}

bool hasPaidCounter(const QString &t)
{
    for (const char *name : {"Invoice", "SOrder", "Estimate", "POrder", "Receiver"})
        if (t.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// what() carries the message as UTF-8 for general handlers, while m_message keeps the QString for
// display.
Overtaken::Overtaken(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}

QString kindWord(DocumentKind kind)
{
    switch (kind) {
    case DocumentKind::Invoice: return QStringLiteral("Invoice");
    case DocumentKind::SaleReceipt: return QStringLiteral("Sales receipt");
    case DocumentKind::WorkOrder: return QStringLiteral("Work order");
    case DocumentKind::Transfer: return QStringLiteral("Transfer");
    case DocumentKind::Order: return QStringLiteral("Sales order");
    case DocumentKind::Estimate: return QStringLiteral("Estimate");
    case DocumentKind::CustomerRMA: return QStringLiteral("Return ticket");
    case DocumentKind::VendorRMA: return QStringLiteral("Vendor return");
    case DocumentKind::POrder: return QStringLiteral("Purchase order");
    case DocumentKind::Receiver: return QStringLiteral("Item receipt");
    case DocumentKind::Adjustment: return QStringLiteral("Adjustment");
    case DocumentKind::Payment: return QStringLiteral("Payment");
    case DocumentKind::PaymentVen: return QStringLiteral("Vendor payment");
    }
    // Reached only by a value outside the listed kinds. The switch has no default, so compilers
    // can warn when a new kind lacks its word.
    return QStringLiteral("Document");
}

Loaded loaded(DocumentKind kind, qint64 key, const QString &number, const ado::Recordset &header)
{
    Loaded d;
    d.kind = kind;
    d.key = key;
    d.number = number;
    d.revision = counterOf(header, RevisionColumn);
    d.paidRevision = counterOf(header, PaidColumn);
    return d;
}

void claim(ado::Connection &c, const Loaded &d)
{
    const QString t = table(d.kind);
    // Test and raise are one statement, so no other write can slip in between. With Revision
    // loaded as 7 the row goes to 8; a second editor that also loaded 7 then matches no row and is
    // refused.
    QString sql = QStringLiteral("UPDATE %1 SET %2 = %2 + 1 WHERE %3 = ? AND %2 = ?").arg(t, RevisionColumn, keyColumn(d.kind));
    QVariantList params{d.key, d.revision};
    if (hasPaidCounter(t)) {
        sql += QStringLiteral(" AND %1 = ?").arg(PaidColumn);
        params << d.paidRevision;
    }
    if (c.Execute(sql, params) == 1)
        return;
    throw Overtaken(currentRefusal(c, d));
}

QString check(ado::Connection &c, const Loaded &d)
{
    const QString t = table(d.kind);
    const bool paid = hasPaidCounter(t);
    // A table without PaidRevision would make the query fail on that column, so Revision is
    // selected twice there and the second value is ignored.
    const ado::QueryResult r = c.query(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?")
                                           .arg(RevisionColumn, paid ? PaidColumn : RevisionColumn, t, keyColumn(d.kind)),
                                       {d.key});
    if (r.rows == 0)
        return refusal(d, false, 0);
    const qint64 revision = r.value(0, 0).toLongLong();
    if (revision != d.revision || (paid && r.value(0, 1).toLongLong() != d.paidRevision))
        return refusal(d, true, revision);
    return {};
}

void takeStoredPaid(ado::Connection &c, DocumentKind kind, qint64 key, ado::Recordset &header)
{
    const QString t = table(kind);
    // Returns early when the table has no such counter or the header row was read without the
    // column, as there is then nothing to update.
    if (!hasPaidCounter(t) || header.fieldIndex(QString(PaidColumn)) < 0)
        return;
    const ado::QueryResult r =
        c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(PaidColumn, t, keyColumn(kind)), {key});
    // Set only when it differs: reading the payments of a document just
    // loaded changes nothing in its header row.
    if (r.rows > 0 && r.value(0, 0).toLongLong() != counterOf(header, PaidColumn))
        header.setValue(QString(PaidColumn), r.value(0, 0).toLongLong());
}

bool writeOwn(ado::Connection &c, DocumentKind kind, qint64 key, ado::Recordset &header, const QString &set,
              QVariantList values)
{
    const qint64 revision = counterOf(header, RevisionColumn);
    // The order follows the placeholders in the statement: those inside set come first, then the
    // key, then the loaded revision.
    values << key << revision;
    // set becomes part of the SQL text, so data belongs in values and not in set. Only Revision is
    // compared, which lets the write go through after PaidRevision has grown.
    const qint64 rows = c.Execute(QStringLiteral("UPDATE %1 SET %2, %3 = %3 + 1 WHERE %4 = ? AND %3 = ?")
                                      .arg(table(kind), set, RevisionColumn, keyColumn(kind)),
                                  values);
    if (rows != 1)
        return false;
    // The row in memory follows the stored one, for example from 7 to 8; otherwise the editor's
    // next claim would be refused because of its own write.
    if (header.fieldIndex(QString(RevisionColumn)) >= 0)
        header.setValue(QString(RevisionColumn), revision + 1);
    return true;
}

}
