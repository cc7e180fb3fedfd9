/*
 * Takes row locks for payment writers in one fixed order: document tables in the order of kOrder,
 * then payment rows, each by ascending key. Callers usually collect the documents with appliedBy,
 * lock them, and then ask stored whether a document still exists, since only after the lock can
 * the answer no longer change under them. The locks last until the caller's transaction ends;
 * nothing here begins or commits one.
 */
#include "core/PaymentLocks.h"

#include <QSet>

#include <algorithm>

namespace PaymentLocks {

namespace {

// The documents payments apply to, in the order they are locked.
const DocumentKind kOrder[] = {DocumentKind::Invoice, DocumentKind::Order, DocumentKind::Receiver, DocumentKind::POrder};

// Placeholders for an IN list: 3 gives "?,?,?". For 0 the text is empty and "IN ()" is not valid
// SQL, so callers return first when they have nothing to lock.
QString marks(qsizetype n)
{
    return QStringList(n, QStringLiteral("?")).join(QLatin1Char(','));
}

// Row locks end with their transaction, so outside one they would protect nothing and are not
// taken.
bool server(const ado::Connection &c)
{
    return c.engine() == ado::Engine::PostgreSQL && c.transactionDepth() > 0;
}

void lockKeys(ado::Connection &c, DocumentKind kind, QList<qint64> keys)
{
    std::sort(keys.begin(), keys.end());
    // Several payment lines may apply to one document; its key is sent once.
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    if (keys.isEmpty())
        return;
    const DocumentKindFacts &f = documentKindFacts(kind);
    QVariantList params;
    for (qint64 k : std::as_const(keys))
        params << k;
    // Sorted before locked: the rows are locked in key order.
    c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %1 IN (%3) ORDER BY %1 FOR UPDATE")
                .arg(QLatin1String(f.keyColumn), QLatin1String(f.table), marks(keys.size())),
            params);
}

}

// Blanks around the word and its case are ignored, so " invoice " is an Invoice. Note that the
// stored word for a Receiver is "Receive".
std::optional<DocumentKind> documentOf(const QString &paymentKind)
{
    const QString k = paymentKind.trimmed();
    if (k.compare(QLatin1String("Invoice"), Qt::CaseInsensitive) == 0)
        return DocumentKind::Invoice;
    if (k.compare(QLatin1String("Order"), Qt::CaseInsensitive) == 0)
        return DocumentKind::Order;
    if (k.compare(QLatin1String("Receive"), Qt::CaseInsensitive) == 0)
        return DocumentKind::Receiver;
    if (k.compare(QLatin1String("POrder"), Qt::CaseInsensitive) == 0)
        return DocumentKind::POrder;
    return std::nullopt;
}

QList<Applied> appliedBy(ado::Connection &c, bool vendor, const QString &paymentNumber)
{
    // Lines without a document key are left out. The read itself locks nothing.
    const ado::QueryResult r = c.query(QStringLiteral("SELECT Payment, InvKey, InvNomer FROM %1 WHERE PaymentNomer = ? AND "
                                                      "InvKey > 0 ORDER BY PayDetKey")
                                           .arg(vendor ? QStringLiteral("PaymentDetailVen") : QStringLiteral("PaymentDetail")),
                                       {paymentNumber});
    QList<Applied> out;
    for (qsizetype i = 0; i < r.rows; ++i)
        out << Applied{r.value(i, 0).toString(), r.value(i, 1).toLongLong(), r.value(i, 2).toString()};
    return out;
}

void lock(ado::Connection &c, const QList<Applied> &documents, bool vendor, const QStringList &paymentNumbers)
{
    if (!server(c))
        return;
    // The outer loop runs over the kinds and not over the lines, so the order of the caller's list
    // cannot change the lock order.
    for (const DocumentKind kind : kOrder) {
        QList<qint64> keys;
        for (const Applied &a : documents)
            if (a.key > 0 && documentOf(a.kind) == kind)
                keys << a.key;
        lockKeys(c, kind, keys);
    }
    QStringList numbers;
    for (const QString &n : paymentNumbers)
        if (!n.trimmed().isEmpty())
            numbers << n.trimmed();
    if (numbers.isEmpty())
        return;
    QVariantList params;
    for (const QString &n : std::as_const(numbers))
        params << n;
    c.query(QStringLiteral("SELECT PaymentKey FROM %1 WHERE PaymentNomer IN (%2) ORDER BY PaymentKey FOR UPDATE")
                .arg(vendor ? QStringLiteral("PaymentVen") : QStringLiteral("Payment"), marks(numbers.size())),
            params);
}

void lockDocument(ado::Connection &c, DocumentKind kind, qint64 key)
{
    // A kind without a header table has an empty table name and is passed over.
    if (server(c) && *documentKindFacts(kind).table)
        lockKeys(c, kind, {key});
}

bool stored(ado::Connection &c, const Applied &document)
{
    const std::optional<DocumentKind> kind = documentOf(document.kind);
    // A line that names no document has none that could be missing, so it counts as stored.
    if (!kind || document.key <= 0)
        return true;
    const DocumentKindFacts &f = documentKindFacts(*kind);
    return c.query(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(QLatin1String(f.table), QLatin1String(f.keyColumn)),
                   {document.key})
               .rows
        > 0;
}

}
