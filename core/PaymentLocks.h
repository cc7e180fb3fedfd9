#pragma once

#include "core/DocumentKind.h"
#include "platform/ado/Connection.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One lock order for a document and its payments. Every writer that changes
// payment lines (a payment's save, a list's Delete, an invoice or item
// receipt taking over its order's payments, a cancelled invoice's payments
// deleted) takes, inside its transaction and before its first write:
//
//   1. the documents the lines apply to: invoices, sales orders, item
//      receipts, purchase orders, in that order, each table by key;
//   2. then the payments the lines belong to, customer payments before
//      vendor payments, each by key;
//
// and changes the lines only after both. Two writers that meet on a document
// or a payment then wait for each other instead of each holding what the
// other needs. On a server the rows are locked (SELECT … FOR UPDATE); on a
// database file a transaction holds the file's write lock from its start, so
// nothing is taken there.
namespace PaymentLocks {

// A document a payment line applies: the line's Payment ('Invoice', 'Order',
// 'Receive', 'POrder') and InvKey.
struct Applied
{
    QString kind;
    qint64 key = 0;
    QString number; // the line's InvNomer, for messages
};

// The document kind of a payment line's Payment; none for a kind that names
// no document.
std::optional<DocumentKind> documentOf(const QString &paymentKind);

// The documents the stored lines of a payment apply to (vendor: the vendor
// payment's lines), read by the payment's number.
QList<Applied> appliedBy(ado::Connection &c, bool vendor, const QString &paymentNumber);

// Inside a transaction, before the first write: locks the documents, then
// the payments (by number, customer or vendor side), in the one order.
void lock(ado::Connection &c, const QList<Applied> &documents, bool vendor, const QStringList &paymentNumbers);

// Locks one document of `kind` (any kind with a header table) ahead of its
// payments; for a deletion, which takes the document before it reads what
// applies to it.
void lockDocument(ado::Connection &c, DocumentKind kind, qint64 key);

// Whether the document a line applies is stored (inside the transaction,
// after lock()).
bool stored(ado::Connection &c, const Applied &document);

}
