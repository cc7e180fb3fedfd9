#pragma once

#include "core/DocumentKind.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QString>
#include <stdexcept>

// Whether the stored document is still the one an editor loaded.
//
// Every document header carries two counters:
//   Revision      grows with every change of the document itself: its save,
//                 a change of its header by any other writer (a status set by
//                 another document's save, an import, the accounting link) and
//                 a change of its stored lines. Database triggers count the
//                 changes that the saves do not count themselves; the output
//                 marks (Tobeprinted, Tobeemailed) are not counted, so that a
//                 list's print run does not stop an open editor's save.
//   PaidRevision  grows with every payment line applied to the document,
//                 changed or removed (invoices, sales receipts, work orders,
//                 transfers, sales orders, purchase orders, item receipts);
//                 counted by triggers on the payment line tables.
// An editor loads both with the header row. Its save first claims the
// document inside its transaction: one UPDATE that raises Revision where both
// counters still hold what was loaded. No row claimed means another
// workstation saved, paid or deleted the document meanwhile: the save writes
// nothing and says so. On a server the claim locks the row, so of two saves
// at the same moment the later one waits for the earlier commit and then
// finds the counter raised; on a database file the write lock orders them.
// An editor that pays its own document (its payments window) takes the new
// PaidRevision with the balance it reads again.
namespace DocumentRevision {

// Constant-initialized: the schema's description, built during the static
// initialization of some programs, names its columns by them.
inline constexpr QLatin1String RevisionColumn("Revision");
inline constexpr QLatin1String PaidColumn("PaidRevision");

// True for the counters, which a save never writes from its header row.
bool isCounter(QStringView column);
// The header tables that carry PaidRevision: those of the documents payments
// apply to, and the estimates, which share the sales documents' layout.
bool hasPaidCounter(const QString &table);

// The save's refusal of a document that was changed, paid or deleted since
// it was loaded: the message names the document and what to do.
class Overtaken : public std::runtime_error
{
public:
    explicit Overtaken(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The word a message names a kind by ("Invoice", "Sales order" …).
QString kindWord(DocumentKind kind);

// What the editor loaded: the document and its counters as read with its
// header row (`header` stands on that row; a counter it lacks reads 0).
struct Loaded
{
    DocumentKind kind = DocumentKind::Invoice;
    qint64 key = 0;
    QString number;
    qint64 revision = 0;
    qint64 paidRevision = 0;
};
Loaded loaded(DocumentKind kind, qint64 key, const QString &number, const ado::Recordset &header);

// Inside the save's transaction, before its writes: claims the document
// (raises its Revision) when it is stored as loaded; throws Overtaken, with
// nothing written, when it is not.
void claim(ado::Connection &c, const Loaded &document);

// Outside a transaction, before a save's first steps (items created on the
// user's consent): the refusal the claim would give now, or "" when the
// document is stored as loaded. The claim still decides.
QString check(ado::Connection &c, const Loaded &document);

// An editor that read its document's payments again (after its payments
// window stored some) takes the stored PaidRevision into its header row.
void takeStoredPaid(ado::Connection &c, DocumentKind kind, qint64 key, ado::Recordset &header);

// An editor's own write to its stored header outside its save (the balance
// due after its payments window): "UPDATE … SET <set> …" with `values` for
// the set's parameters, made only while the document is stored as loaded,
// and the header row's Revision follows it. False, with nothing written,
// when another workstation changed the document meanwhile (its next save is
// refused then).
bool writeOwn(ado::Connection &c, DocumentKind kind, qint64 key, ado::Recordset &header, const QString &set,
              QVariantList values);

}
