#pragma once

#include "accounting/qbxml/QbCollections.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The add and change requests that send a local document to the accounting
// package: purchase orders, item receipts, and the four sales documents
// (invoices, sales orders, estimates, sales receipts).
//
// A document the package does not hold goes as an add request with all its
// lines. A document the package holds goes as a change request carrying only
// the header values that differ from the package's copy, and every local line:
// a line the package knows (matched by its TxnLineID) with its TxnLineID and
// the values that differ, a line it does not know with TxnLineID "-1" and its
// values. A change request in which nothing differs is not to be sent.
//
// The builders work on documents already read from the database (Document
// with its lines, the item's kind and full name filled in) and on the
// package's documents through a PackageIndex, so matching costs one hash look
// up per document and per line. References (customer or vendor, payment terms,
// shipping method) are made sure of through References just before their
// element is written: the package must know them before it accepts the
// document.
namespace QbDocumentExport {

enum class Kind { PurchaseOrder, ItemReceipt, Invoice, SalesOrder, Estimate, SalesReceipt };

// What differs between the kinds: names of the request elements, of the local
// tables and of the package's query.
struct KindInfo
{
    Kind kind;
    QString regim;       // the export dialog's kind
    QString word;        // request elements: word + "AddRq", word + "Mod" …
    QString lineWord;    // line elements: lineWord + "Add" / "Mod"
    QString headerTable; // receives the returned TxnID
    QString keyColumn;
    QString numberColumn;
    QString lineTable;
    QString lineOrder; // the line table's key, the lines' order
    int queryKind;     // the package's documents of the kind, with their lines
};
const KindInfo &kindInfo(Kind kind);
// The kind of an export dialog's `pbRegim`; none for a kind that is no document.
std::optional<Kind> kindOfRegim(const QString &regim);
bool isSales(Kind kind);

// One line of a local document.
struct DocumentLine
{
    int productKey = 0;
    QString productCode;
    QString description;
    QString taxable;
    QString txnLineId;
    double quantity = 0; // ToDayReceiv on an item receipt
    double rate = 0;     // UnitPrice; ReceivPrice (the cost) on an item receipt
    double unitPrice = 0; // item receipts: the sales price a created item gets
    double costs = 0;     // item receipts: the cost a created item gets
    // From the item list: the item's kind (0 without item) and full name.
    int itemType = 0;
    QString itemFullName;
};

// The header of a local document, with the values every kind may send.
struct Document
{
    int key = 0;
    QString number;
    QString txnId;
    QDateTime dateEdit; // invalid when the document has none
    QDate date;         // invalid when Null
    int partyKey = 0;   // customer or vendor
    QString partyName;  // customer's FullName, vendor's name
    QString billAddress[4];
    QString shipAddress[4];
    QString poNumber;       // sales: the customer's order number
    QString paymentTerm;    // name of the payment terms
    int termKey = 0;
    QString paymentMethod;  // sales receipts: the Terms column
    QDate dateShip;
    QString shippingMethod;
    QString taxItemName;    // sales: name of the sales-tax item; orders: its code
    int taxItemKey = 0;     // sales: the sales-tax item (TaxCode)
    bool toBePrinted = false;
    QString message;        // purchase orders: Comments, sent as the vendor message
    QString memo;           // item receipts: Statement
    QList<DocumentLine> lines;
};

// A line of a package document, its numbers read once.
struct PackageLine
{
    QString txnLineId;
    QString itemName;
    QString desc;
    double quantity = 0;
    double rate = 0;
};

// The package's documents of one kind, found by TxnID (exact text) and by
// RefNumber (exact text), and each document's lines by TxnLineID.
class PackageIndex
{
public:
    // Sales documents and purchase orders (lines of InvoiceItem), item
    // receipts (lines of BillItem). `trimLineIds`: line ids match trimmed.
    void build(const modQuickBooks::KeyedCollection<cInvoice> &docs,
               const modQuickBooks::KeyedCollection<InvoiceItem> &lines, bool trimLineIds);
    void build(const modQuickBooks::KeyedCollection<cInvoice> &docs,
               const modQuickBooks::KeyedCollection<BillItem> &lines, bool trimLineIds);
    void clear();

    // The first document of that TxnID; none for an empty id.
    const cInvoice *document(const QString &txnId) const;
    bool hasNumber(const QString &refNumber) const;
    // The first line of the document whose TxnLineID equals the id; none for
    // an empty id.
    const PackageLine *line(const cInvoice *document, const QString &txnLineId) const;
    bool trimsLineIds() const { return m_trim; }

private:
    struct Doc
    {
        const cInvoice *record = nullptr;
        QHash<QString, qsizetype> lineById; // into m_lines
    };
    template <class Line, class Id>
    void buildWith(const modQuickBooks::KeyedCollection<cInvoice> &docs,
                   const modQuickBooks::KeyedCollection<Line> &lines, Id lineDocId, bool trimLineIds);

    QHash<QString, qsizetype> m_byTxnId; // into m_docs
    QHash<QString, qsizetype> m_byNumber;
    QHash<const cInvoice *, qsizetype> m_byRecord;
    QList<Doc> m_docs;
    QList<PackageLine> m_lines;
    modQuickBooks::KeyedCollection<cInvoice> m_keepDocs; // the records stay alive while indexed
    bool m_trim = false;
};

// Makes sure the package knows what a document refers to, just before the
// reference element is written. Each function may export the record and add
// a placeholder to its list; an empty function does nothing.
struct References
{
    std::function<void(int customerKey, const QString &fullName)> customer;
    std::function<void(int vendorKey, const QString &name)> vendor;
    std::function<void(int termsKey, const QString &name)> terms;
    std::function<void(const QString &name)> shipMethod;
    // The description as the package takes it (characters it refuses left out).
    std::function<QString(const QString &)> cleanText;
};

// The run's counters: documents added and updated (answered with an id), and
// change requests built.
struct Counters
{
    int added = 0;
    int updated = 0;
    int changeRequests = 0;
};

// A request body (without the prolog) and whether it is to be sent.
struct Request
{
    QString body;
    bool send = false;
    // An add request of a document without lines (not to be sent).
    bool noLines = false;
    bool isChange = false;
};

// The number as the package reads it: a point, no thousands separator, at
// most 15 significant digits, no trailing zeros ("2", "19.99", "0.125").
QString plainNumber(double value);

// The add request of the document; the counter is counters.added.
Request buildAdd(Kind kind, const Document &doc, const Counters &counters, const References &refs,
                 const QString &messageSetId);
// The change request against the package's copy. counters.changeRequests
// grows by one first and is the request's counter.
Request buildChange(Kind kind, const Document &doc, const cInvoice &package, const PackageIndex &index,
                    Counters &counters, const References &refs, const QString &messageSetId);

// Whether a document the package holds is left alone: its DateEdit is not
// later than the package's TimeModified. A document without DateEdit, or a
// package time that is no date, is never skipped.
bool unchangedSincePackage(const QDateTime &dateEdit, const QString &timeModified);

}
