/*
 * Builds the qbXML text of add and change requests from a local document and finds the package's
 * counterpart of it. PackageIndex::build arranges fetched documents and lines for lookup; what it
 * finds feeds buildChange, which writes the differences, while buildAdd writes the whole document.
 * Both share a Writer, whose changed flag decides whether a change is worth sending. The request
 * itself is not sent here: the caller gets a Request and looks at its send flag. While a header is
 * written, the References callbacks may be called to create missing list entries.
 */
#include "accounting/DocumentRequests.h"

#include "accounting/modQuickBooks.h"
#include "accounting/qbxml/RequestWriter.h"
#include "core/modFunctions.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace QbDocumentExport {

using modQuickBooks::RequestWriter;

namespace {

// Each row gives the kind, the dialog's word, the stems of the request and line elements, the
// header table with its key and number columns, the line table with its key column, and the query
// number. For a sales order the stems "SalesOrder" and "SalesOrderLine" become SalesOrderAddRq and
// SalesOrderLineAdd. Invoices and sales receipts read the same tables. The first row also answers
// kindInfo for an unlisted kind.
const KindInfo kinds[] = {
    {Kind::PurchaseOrder, QStringLiteral("POrder"), QStringLiteral("PurchaseOrder"),
     QStringLiteral("PurchaseOrderLine"), QStringLiteral("POrder"), QStringLiteral("POrdKey"),
     QStringLiteral("POrdNomer"), QStringLiteral("POrderDetail"), QStringLiteral("POrdDetKey"), 22},
    {Kind::ItemReceipt, QStringLiteral("Receiver"), QStringLiteral("ItemReceipt"), QStringLiteral("ItemLine"),
     QStringLiteral("Receiver"), QStringLiteral("ReceiverKey"), QStringLiteral("ReceiverNomer"),
     QStringLiteral("ReceiverDetail"), QStringLiteral("RecDetKey"), 36},
    {Kind::Invoice, QStringLiteral("Invoice"), QStringLiteral("Invoice"), QStringLiteral("InvoiceLine"),
     QStringLiteral("Invoice"), QStringLiteral("InvKey"), QStringLiteral("InvNomer"), QStringLiteral("InvoiceDetail"),
     QStringLiteral("InvDetKey"), 8},
    {Kind::SalesOrder, QStringLiteral("Order"), QStringLiteral("SalesOrder"), QStringLiteral("SalesOrderLine"),
     QStringLiteral("SOrder"), QStringLiteral("InvKey"), QStringLiteral("InvNomer"), QStringLiteral("OrderDetail"),
     QStringLiteral("InvDetKey"), 25},
    {Kind::Estimate, QStringLiteral("Estimate"), QStringLiteral("Estimate"), QStringLiteral("EstimateLine"),
     QStringLiteral("Estimate"), QStringLiteral("InvKey"), QStringLiteral("InvNomer"),
     QStringLiteral("EstimateDetail"), QStringLiteral("InvDetKey"), 32},
    {Kind::SalesReceipt, QStringLiteral("SalesReceipt"), QStringLiteral("SalesReceipt"),
     QStringLiteral("SalesReceiptLine"), QStringLiteral("Invoice"), QStringLiteral("InvKey"),
     QStringLiteral("InvNomer"), QStringLiteral("InvoiceDetail"), QStringLiteral("InvDetKey"), 44},
};

QString dateText(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

bool sameIgnoringCase(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The request being written, and whether a change request holds a change.
struct Writer
{
    explicit Writer(const QString &messageSetId) : w(messageSetId) {}
    RequestWriter w;
    bool changed = false;

    void ref(const QString &element, const QString &fullName)
    {
        w.start(element);
        w.text(QStringLiteral("FullName"), fullName);
        w.end();
    }
    // An address of Addr1 to Addr4: in an add the lines that are not empty,
    // in a change the lines that differ from the package's (case mattering).
    void address(const QString &element, const QString (&lines)[4], const QString *package[4])
    {
        // The element is opened at the first line to be sent, so an address with nothing to send
        // leaves no empty element. If just the third line differs, Addr3 goes alone; in a change,
        // a line emptied locally is sent as empty text.
        bool open = false;
        for (int i = 0; i < 4; ++i) {
            const bool send = package ? lines[i] != *package[i] : !lines[i].isEmpty();
            if (!send)
                continue;
            if (!open) {
                w.start(element);
                open = true;
            }
            w.text(QStringLiteral("Addr") + QString::number(i + 1), lines[i]);
        }
        if (open)
            w.end();
    }
};

// Numbers are the same when the package would read the same text for both:
// 5 and "5.00" are, 0.1 + 0.2 and 0.3 are.
bool sameNumber(double local, double package)
{
    return local == package || plainNumber(local) == plainNumber(package);
}

QString cleaned(const References &refs, const QString &text)
{
    return refs.cleanText ? refs.cleanText(text) : text;
}

void ensureParty(Kind kind, const Document &doc, const References &refs)
{
    // The party must be in the package's list before the document refers to it by name. A blank
    // name is passed over, so no entry is asked for without a name.
    if (doc.partyName.trimmed().isEmpty())
        return;
    if (isSales(kind)) {
        if (refs.customer)
            refs.customer(doc.partyKey, doc.partyName);
    } else if (refs.vendor) {
        refs.vendor(doc.partyKey, doc.partyName);
    }
}

void ensureTerms(const Document &doc, const References &refs)
{
    if (!doc.paymentTerm.trimmed().isEmpty() && refs.terms)
        refs.terms(doc.termKey, doc.paymentTerm);
}

void ensureShipMethod(const Document &doc, const References &refs)
{
    if (!doc.shippingMethod.trimmed().isEmpty() && refs.shipMethod)
        refs.shipMethod(doc.shippingMethod);
}

QString partyElement(Kind kind)
{
    return isSales(kind) ? QStringLiteral("CustomerRef") : QStringLiteral("VendorRef");
}

bool shipDateSent(const QDate &d)
{
    // The last day left out is 2000-12-31, the first one sent 2001-01-01; an invalid date is never
    // sent.
    return d.isValid() && d.year() > 2000;
}

// The header of an add request.
void addHeader(Kind kind, const Document &doc, const References &refs, Writer &out)
{
    // qbXML expects the elements in the order of its schema, so a new field has to go in at its
    // schema position and not simply at the end. Each ensure call comes before the reference that
    // needs it.
    RequestWriter &w = out.w;
    if (!doc.partyName.isEmpty()) {
        ensureParty(kind, doc, refs);
        out.ref(partyElement(kind), doc.partyName);
    }
    if (doc.date.isValid())
        w.text(QStringLiteral("TxnDate"), dateText(doc.date));
    if (!doc.number.isEmpty())
        w.text(QStringLiteral("RefNumber"), doc.number);
    if (kind == Kind::ItemReceipt) {
        if (!doc.memo.isEmpty())
            w.text(QStringLiteral("Memo"), doc.memo);
        return;
    }
    out.address(kind == Kind::PurchaseOrder ? QStringLiteral("VendorAddress") : QStringLiteral("BillAddress"),
                doc.billAddress, nullptr);
    out.address(QStringLiteral("ShipAddress"), doc.shipAddress, nullptr);
    if (kind == Kind::PurchaseOrder) {
        if (!doc.paymentTerm.isEmpty()) {
            ensureTerms(doc, refs);
            out.ref(QStringLiteral("TermsRef"), doc.paymentTerm);
        }
        if (!doc.shippingMethod.isEmpty()) {
            ensureShipMethod(doc, refs);
            out.ref(QStringLiteral("ShipMethodRef"), doc.shippingMethod);
        }
        if (!doc.message.isEmpty())
            w.text(QStringLiteral("VendorMsg"), doc.message);
        if (doc.toBePrinted)
            w.text(QStringLiteral("IsToBePrinted"), QStringLiteral("true"));
        if (!doc.taxItemName.isEmpty())
            out.ref(QStringLiteral("SalesTaxCodeRef"), doc.taxItemName);
        return;
    }
    if (!doc.poNumber.isEmpty())
        w.text(QStringLiteral("PONumber"), doc.poNumber);
    // A sales receipt is paid at once, so it names a payment method where invoices, orders and
    // estimates name their terms.
    if (kind == Kind::SalesReceipt) {
        if (!doc.paymentMethod.isEmpty())
            out.ref(QStringLiteral("PaymentMethodRef"), doc.paymentMethod);
    } else if (!doc.paymentTerm.isEmpty()) {
        ensureTerms(doc, refs);
        out.ref(QStringLiteral("TermsRef"), doc.paymentTerm);
    }
    if (shipDateSent(doc.dateShip))
        w.text(QStringLiteral("ShipDate"), dateText(doc.dateShip));
    if (!doc.shippingMethod.isEmpty()) {
        ensureShipMethod(doc, refs);
        out.ref(QStringLiteral("ShipMethodRef"), doc.shippingMethod);
    }
    if (!doc.taxItemName.isEmpty())
        out.ref(QStringLiteral("ItemSalesTaxRef"), doc.taxItemName);
}

// The header of a change request: the values that differ from the package's.
void changeHeader(Kind kind, const Document &doc, const cInvoice &pkg, const References &refs, Writer &out)
{
    RequestWriter &w = out.w;
    int sent = 0;
    auto text = [&](const QString &element, const QString &value) {
        w.text(element, value);
        ++sent;
    };
    auto ref = [&](const QString &element, const QString &value) {
        out.ref(element, value);
        ++sent;
    };

    ensureParty(kind, doc, refs);
    // The party's name is compared without case; for the number, the memo, the addresses and the
    // terms below, a change of case alone is a difference.
    if (!sameIgnoringCase(doc.partyName, pkg.CustomerRef_FullName))
        ref(partyElement(kind), doc.partyName);
    if (doc.date.isValid() && dateText(doc.date) != pkg.TxnDate)
        text(QStringLiteral("TxnDate"), dateText(doc.date));
    if (doc.number != pkg.RefNumber)
        text(QStringLiteral("RefNumber"), doc.number);
    if (kind == Kind::ItemReceipt) {
        if (doc.memo != pkg.Invoice_Memo)
            text(QStringLiteral("Memo"), doc.memo);
        out.changed = out.changed || sent > 0;
        return;
    }
    const QString *bill[4] = {&pkg.BillAddress_Addr1, &pkg.BillAddress_Addr2, &pkg.BillAddress_Addr3,
                              &pkg.BillAddress_Addr4};
    const QString *ship[4] = {&pkg.ShipAddress_Addr1, &pkg.ShipAddress_Addr2, &pkg.ShipAddress_Addr3,
                              &pkg.ShipAddress_Addr4};
    // Writer::address does not report what it wrote, so the differences are counted here with the
    // same comparison. A row where both addresses differ counts once, which is enough since only
    // sent > 0 is asked.
    for (int i = 0; i < 4; ++i)
        if (doc.billAddress[i] != *bill[i] || doc.shipAddress[i] != *ship[i])
            ++sent;
    out.address(kind == Kind::PurchaseOrder ? QStringLiteral("VendorAddress") : QStringLiteral("BillAddress"),
                doc.billAddress, bill);
    out.address(QStringLiteral("ShipAddress"), doc.shipAddress, ship);

    const QString printed = doc.toBePrinted ? QStringLiteral("true") : QStringLiteral("false");
    if (kind == Kind::PurchaseOrder) {
        ensureTerms(doc, refs);
        if (doc.paymentTerm != pkg.TermsRef_FullName)
            ref(QStringLiteral("TermsRef"), doc.paymentTerm);
        ensureShipMethod(doc, refs);
        if (doc.shippingMethod != pkg.ShipMethodRef_FullName)
            ref(QStringLiteral("ShipMethodRef"), doc.shippingMethod);
        if (doc.message != pkg.CustomerMsgRef_FullName)
            text(QStringLiteral("VendorMsg"), doc.message);
        if (!sameIgnoringCase(printed, pkg.IsToBePrinted))
            text(QStringLiteral("IsToBePrinted"), printed);
        // An order without a sales-tax code keeps the package's: a reference
        // without a name is no code the package could take.
        if (!doc.taxItemName.isEmpty() && doc.taxItemName != pkg.CustomerSalesTaxCodeRef_FullName)
            ref(QStringLiteral("SalesTaxCodeRef"), doc.taxItemName);
        out.changed = out.changed || sent > 0;
        return;
    }
    if (doc.poNumber != pkg.PONumber)
        text(QStringLiteral("PONumber"), doc.poNumber);
    if (kind == Kind::SalesReceipt) {
        // Written whenever it is set, without comparison, so a sales receipt with a payment method
        // always counts as changed.
        if (!doc.paymentMethod.isEmpty())
            ref(QStringLiteral("PaymentMethodRef"), doc.paymentMethod);
    } else {
        ensureTerms(doc, refs);
        if (doc.paymentTerm != pkg.TermsRef_FullName)
            ref(QStringLiteral("TermsRef"), doc.paymentTerm);
    }
    if (shipDateSent(doc.dateShip) && dateText(doc.dateShip) != pkg.ShipDate)
        text(QStringLiteral("ShipDate"), dateText(doc.dateShip));
    ensureShipMethod(doc, refs);
    if (doc.shippingMethod != pkg.ShipMethodRef_FullName)
        ref(QStringLiteral("ShipMethodRef"), doc.shippingMethod);
    if (!doc.taxItemName.isEmpty() && doc.taxItemName != pkg.ItemSalesTaxRef_FullName)
        ref(QStringLiteral("ItemSalesTaxRef"), doc.taxItemName);
    if (!sameIgnoringCase(printed, pkg.IsToBePrinted))
        text(QStringLiteral("IsToBePrinted"), printed);
    out.changed = out.changed || sent > 0;
}

QString rateElement(Kind kind)
{
    return kind == Kind::ItemReceipt ? QStringLiteral("Cost") : QStringLiteral("Rate");
}

// Subtotal lines carry neither quantity nor rate; item receipts know no subtotals.
bool carriesAmounts(Kind kind, const DocumentLine &line)
{
    return kind == Kind::ItemReceipt || line.itemType != 6;
}

void addLine(Kind kind, const QString &element, const DocumentLine &line, const References &refs, RequestWriter &w)
{
    w.start(element);
    if (line.productKey > 0 && !line.productCode.isEmpty()) {
        w.start(QStringLiteral("ItemRef"));
        w.text(QStringLiteral("FullName"), line.itemFullName);
        w.end();
    }
    if (!line.description.isEmpty())
        w.text(QStringLiteral("Desc"), cleaned(refs, line.description));
    if (carriesAmounts(kind, line)) {
        w.text(QStringLiteral("Quantity"), plainNumber(line.quantity));
        w.text(rateElement(kind), plainNumber(line.rate));
    }
    w.end();
}

void changeLine(Kind kind, const QString &element, const DocumentLine &line, const PackageLine *match,
                const References &refs, Writer &out)
{
    RequestWriter &w = out.w;
    // The line is written even if nothing differs, holding only its TxnLineID, because QuickBooks
    // removes lines that a Mod request does not mention. The differences are counted apart in
    // sent, so such lines alone do not make the request worth sending.
    w.start(element);
    const bool amounts = carriesAmounts(kind, line);
    int sent = 0;
    if (match) {
        w.text(QStringLiteral("TxnLineID"), match->txnLineId);
        if (line.productKey > 0 && line.productCode != match->itemName) {
            w.start(QStringLiteral("ItemRef"));
            w.text(QStringLiteral("FullName"), line.itemFullName);
            w.end();
            ++sent;
        }
        // Cleaned before comparing, as the package holds the text in the form it was sent; with
        // the raw text, the cleaning itself would look like a change on each run.
        const QString desc = cleaned(refs, line.description);
        if (desc != match->desc) {
            w.text(QStringLiteral("Desc"), desc);
            ++sent;
        }
        // Numbers compare as the package reads them: 5 equals "5.00".
        if (amounts && !sameNumber(line.quantity, match->quantity)) {
            w.text(QStringLiteral("Quantity"), plainNumber(line.quantity));
            ++sent;
        }
        // Rate 12.5 against the package's "12.50" sends nothing; a rate set to 0 is sent as "0",
        // so a zero can replace an old price.
        if (amounts && !sameNumber(line.rate, match->rate)) {
            w.text(rateElement(kind), plainNumber(line.rate));
            ++sent;
        }
    } else {
        // In qbXML, -1 marks a line to be created. A line without a stored TxnLineID, or with one
        // not found under this document, ends up here.
        w.text(QStringLiteral("TxnLineID"), QStringLiteral("-1"));
        if (line.productKey > 0 && !line.productCode.isEmpty()) {
            w.start(QStringLiteral("ItemRef"));
            w.text(QStringLiteral("FullName"), line.itemFullName);
            w.end();
            ++sent;
        }
        if (!line.description.isEmpty()) {
            w.text(QStringLiteral("Desc"), cleaned(refs, line.description));
            ++sent;
        }
        if (amounts && line.quantity != 0) {
            w.text(QStringLiteral("Quantity"), plainNumber(line.quantity));
            ++sent;
        }
        if (amounts && line.rate != 0) {
            w.text(rateElement(kind), plainNumber(line.rate));
            ++sent;
        }
    }
    w.end();
    out.changed = out.changed || sent > 0;
}

QString emptyRequest(const QString &messageSetId, const QString &element, int counter)
{
    // The body of a change without differences: the ModRq element with its number and nothing
    // inside. buildChange leaves send false for it, so the run does not send it.
    RequestWriter w(messageSetId);
    w.start(element);
    w.attribute(QStringLiteral("requestID"), QString::number(counter));
    return w.finish();
}

}

const KindInfo &kindInfo(Kind kind)
{
    for (const KindInfo &k : kinds)
        if (k.kind == kind)
            return k;
    return kinds[0];
}

std::optional<Kind> kindOfRegim(const QString &regim)
{
    for (const KindInfo &k : kinds)
        if (k.regim == regim)
            return k.kind;
    return std::nullopt;
}

bool isSales(Kind kind)
{
    // Defined by exclusion: a kind added later counts as a sales document unless it is named here.
    return kind != Kind::PurchaseOrder && kind != Kind::ItemReceipt;
}

QString plainNumber(double value)
{
    // NaN and infinity have no decimal text, so they are written as zero.
    if (!std::isfinite(value) || value == 0)
        return QStringLiteral("0");
    // 15 significant digits, written without an exponent.
    const int magnitude = int(std::floor(std::log10(std::fabs(value))));
    // The magnitude is the power of ten of the first digit. For 123.45 it is 2, giving 12 decimals
    // and "123.450000000000"; for 0.3 it is -1, giving 15. From 1e14 on no decimals are left, and
    // the cap of 40 limits the text of tiny values.
    const int decimals = std::clamp(14 - magnitude, 0, 40);
    QString s = QString::number(value, 'f', decimals);
    // Zeros are cut only behind a decimal point: 250000000000000 has none and must keep its zeros,
    // while "1500.00000000000" becomes "1500." and then "1500".
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    // A negative value too small for 40 decimals, such as -1e-50, prints as a row of zeros behind
    // a minus sign and is trimmed to "-0".
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

// The text without blanks around it; no copy when it has none.
static QString trimmedId(const QString &id)
{
    if (id.isEmpty() || (!id.front().isSpace() && !id.back().isSpace()))
        return id;
    return id.trimmed();
}

// A number of the package's answer: plain decimal text read directly, any
// other text as the program reads numbers (not numeric: 0).
static double packageNumber(const QString &text)
{
    bool ok = false;
    // The C locale keeps the reading independent of the user's regional settings, so "12.50" is
    // 12.5 everywhere. An empty text fails here and goes to the fallback.
    const double v = QLocale::c().toDouble(text, &ok);
    return ok ? v : modFunctions::ToDoubleOrZero(text);
}

// ----- package index -----------------------------------------------------------------------------------------------

void PackageIndex::clear()
{
    m_byTxnId.clear();
    m_byNumber.clear();
    m_byRecord.clear();
    m_docs.clear();
    m_lines.clear();
    m_keepDocs.clear();
}

template <class Line, class Id>
void PackageIndex::buildWith(const modQuickBooks::KeyedCollection<cInvoice> &docs,
                             const modQuickBooks::KeyedCollection<Line> &lines, Id lineDocId, bool trimLineIds)
{
    // A rebuild drops the records and lines of the earlier one, so pointers obtained from document
    // or line before must not be used again.
    clear();
    m_trim = trimLineIds;
    // The copy shares ownership of the records, so the raw pointers in m_docs and m_byRecord stay
    // valid when the collection passed in is cleared.
    m_keepDocs = docs;
    m_docs.reserve(docs.count());
    m_byTxnId.reserve(docs.count());
    m_byNumber.reserve(docs.count());
    for (const auto &d : docs) {
        const qsizetype at = m_docs.size();
        m_docs.append(Doc{d.get(), {}});
        m_byRecord.insert(d.get(), at);
        // The first of several documents with the same TxnID or number wins. One without a TxnID
        // cannot be found by document and gets no lines, but its number still makes hasNumber
        // answer true. An empty number is indexed like any other.
        if (!d->TxnID.isEmpty() && !m_byTxnId.contains(d->TxnID))
            m_byTxnId.insert(d->TxnID, at);
        if (!m_byNumber.contains(d->RefNumber))
            m_byNumber.insert(d->RefNumber, at);
    }
    m_lines.reserve(lines.count());
    for (const auto &l : lines) {
        // Documents have to be indexed before the lines, since a line finds its document by TxnID;
        // lines of a document that is not in the index are dropped.
        const auto doc = m_byTxnId.constFind(lineDocId(*l));
        if (doc == m_byTxnId.constEnd())
            continue;
        // The trimmed id is only the key. PackageLine keeps the id as it came, and changeLine
        // sends that form back: " A1 " is found as "A1" but returned with its blanks.
        const QString id = trimLineIds ? trimmedId(l->TxnLineID) : l->TxnLineID;
        if (id.isEmpty())
            continue;
        QHash<QString, qsizetype> &byId = m_docs[*doc].lineById;
        if (byId.contains(id))
            continue;
        byId.insert(id, m_lines.size());
        m_lines.append(PackageLine{l->TxnLineID, l->ItemName, l->Desc, packageNumber(l->Quantity),
                                   packageNumber(l->Rate)});
    }
}

void PackageIndex::build(const modQuickBooks::KeyedCollection<cInvoice> &docs,
                         const modQuickBooks::KeyedCollection<InvoiceItem> &lines, bool trimLineIds)
{
    buildWith(docs, lines, [](const InvoiceItem &l) -> const QString & { return l.InvoiceID; }, trimLineIds);
}

void PackageIndex::build(const modQuickBooks::KeyedCollection<cInvoice> &docs,
                         const modQuickBooks::KeyedCollection<BillItem> &lines, bool trimLineIds)
{
    buildWith(docs, lines, [](const BillItem &l) -> const QString & { return l.BillID; }, trimLineIds);
}

const cInvoice *PackageIndex::document(const QString &txnId) const
{
    if (txnId.isEmpty())
        return nullptr;
    const auto it = m_byTxnId.constFind(txnId);
    return it == m_byTxnId.constEnd() ? nullptr : m_docs.at(*it).record;
}

bool PackageIndex::hasNumber(const QString &refNumber) const
{
    return m_byNumber.contains(refNumber);
}

const PackageLine *PackageIndex::line(const cInvoice *document, const QString &txnLineId) const
{
    if (!document)
        return nullptr;
    const QString id = m_trim ? trimmedId(txnLineId) : txnLineId;
    if (id.isEmpty())
        return nullptr;
    // The record's address is the key, so the caller has to pass the very object that document()
    // returned. A copy of it would find no lines, and buildChange would send every line as new.
    const auto doc = m_byRecord.constFind(document);
    if (doc == m_byRecord.constEnd())
        return nullptr;
    const auto &byId = m_docs.at(*doc).lineById;
    const auto it = byId.constFind(id);
    // The pointer aims into m_lines and lasts until the next build or clear.
    return it == byId.constEnd() ? nullptr : &m_lines.at(*it);
}

// ----- builders ----------------------------------------------------------------------------------------------------

Request buildAdd(Kind kind, const Document &doc, const Counters &counters, const References &refs,
                 const QString &messageSetId)
{
    const KindInfo &info = kindInfo(kind);
    // The number of adds done so far, which the caller raises only after success: the first add
    // gets 0, and a refused one leaves its number to the next. The message set id ends in the same
    // number.
    const int counter = counters.added;
    Request r;
    // An item receipt without lines is not even begun.
    if (kind == Kind::ItemReceipt && doc.lines.isEmpty()) {
        r.noLines = true;
        return r;
    }
    Writer out(messageSetId + QString::number(counter));
    out.w.start(info.word + QStringLiteral("AddRq"));
    out.w.attribute(QStringLiteral("requestID"), QString::number(counter));
    out.w.start(info.word + QStringLiteral("Add"));
    addHeader(kind, doc, refs, out);
    // Sales documents and orders without lines stop after the header, whose
    // references have been made sure of by then.
    if (doc.lines.isEmpty()) {
        r.noLines = true;
        return r;
    }
    const QString element = info.lineWord + QStringLiteral("Add");
    for (const DocumentLine &line : doc.lines)
        addLine(kind, element, line, refs, out.w);
    r.body = out.w.finish();
    r.send = true;
    return r;
}

Request buildChange(Kind kind, const Document &doc, const cInvoice &package, const PackageIndex &index,
                    Counters &counters, const References &refs, const QString &messageSetId)
{
    const KindInfo &info = kindInfo(kind);
    // Raised before use and for each change built, sent or not: the first change has number 1, and
    // one without differences uses up its number.
    const int counter = ++counters.changeRequests;
    const QString setId = messageSetId + QString::number(counter);
    Writer out(setId);
    out.w.start(info.word + QStringLiteral("ModRq"));
    out.w.attribute(QStringLiteral("requestID"), QString::number(counter));
    out.w.start(info.word + QStringLiteral("Mod"));
    // TxnID names the document and EditSequence the revision that was fetched; QuickBooks refuses
    // the change if the document has been edited since.
    out.w.text(QStringLiteral("TxnID"), package.TxnID);
    out.w.text(QStringLiteral("EditSequence"), package.EditSequence);
    changeHeader(kind, doc, package, refs, out);
    const QString element = info.lineWord + QStringLiteral("Mod");
    for (const DocumentLine &line : doc.lines)
        changeLine(kind, element, line, index.line(&package, line.txnLineId), refs, out);
    Request r;
    r.isChange = true;
    if (out.changed) {
        r.body = out.w.finish();
        r.send = true;
    } else {
        r.body = emptyRequest(setId, info.word + QStringLiteral("ModRq"), counter);
    }
    return r;
}

bool unchangedSincePackage(const QDateTime &dateEdit, const QString &timeModified)
{
    // False sends the document on to the full comparison, so one whose save time is unknown is
    // compared instead of skipped.
    if (!dateEdit.isValid())
        return false;
    try {
        // Equal times count as unchanged: saved at 10:00:00 and modified at 10:00:00 is skipped,
        // saved a second later is compared.
        return dateEdit <= modQuickBooks::ParseQbDateTime(timeModified);
    } catch (const modQuickBooks::ConversionError &) {
        return false;
    }
}

}
