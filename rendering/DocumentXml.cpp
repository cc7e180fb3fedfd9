/*
 * Builds the exchange text of one stored document from the database and can save it to a file.
 * WriteDocumentXml lets buildDocument finish the text first, then writes the file, and turns an
 * exception into a message box and an empty result. buildDocument takes its table, column and
 * element names from kindNames, so one set of queries serves sales and purchase documents, while a
 * transfer has a header query of its own and no party. openRead runs the queries and writeElement
 * wraps their rows.
 */
#include "rendering/DocumentXml.h"

#include "core/DocumentKind.h"
#include "core/Module1.h"
#include "platform/Dialogs.h"
#include "platform/ado/AdoTypes.h"
#include "platform/ado/RecordsetXml.h"

#include <QDate>
#include <QSaveFile>
#include <QXmlStreamWriter>

namespace {

// kindNames fills this by position, so the order of the members and of the values in its braced
// lists must change together. Swapping two strings would still compile and would only show as
// wrong SQL or wrong elements.
struct KindNames
{
    QString headerTable, keyColumn, headerElement, lineTable, lineNumber, lineKey, linesElement, document;
    QString partyColumn, partyTable, partyKey, termColumn;
    // True where the partner is a customer, false where it is a vendor. buildDocument uses it to
    // choose which of the two elements holds this company and which holds the partner.
    bool sales;
};

// Returns false and leaves k as it came in when the kind has no exchange form or the name was not
// recognised, so k may be used only after a true result.
bool kindNames(std::optional<DocumentKind> kind, KindNames &k)
{
    const QString inv = QStringLiteral("InvKey"), nomer = QStringLiteral("InvNomer"), det = QStringLiteral("InvDetKey");
    if (kind == DocumentKind::Invoice || kind == DocumentKind::SaleReceipt || kind == DocumentKind::Transfer) {
        const bool transfer = kind == DocumentKind::Transfer;
        // Sale receipts and transfers share the Invoice and InvoiceDetail tables with invoices. A
        // transfer changes the header element and the document name; a sale receipt is written
        // exactly as an invoice.
        k = {QStringLiteral("Invoice"), inv, transfer ? QStringLiteral("Transfer") : QStringLiteral("Invoice"),
             QStringLiteral("InvoiceDetail"), nomer, det, QStringLiteral("InvoiceDetail"),
             transfer ? QStringLiteral("Transfer") : QStringLiteral("Invoice"), QStringLiteral("Customer"),
             QStringLiteral("Customer"), QStringLiteral("CustomerKey"), QStringLiteral("TermPkey"), true};
        return true;
    }
    if (kind == DocumentKind::Order) {
        k = {QStringLiteral("SOrder"), inv, QStringLiteral("SalesOrder"), QStringLiteral("OrderDetail"), nomer, det,
             QStringLiteral("SOrderDetail"), QStringLiteral("SalesOrder"), QStringLiteral("Customer"),
             QStringLiteral("Customer"), QStringLiteral("CustomerKey"), QStringLiteral("TermPkey"), true};
        return true;
    }
    if (kind == DocumentKind::Estimate) {
        k = {QStringLiteral("Estimate"), inv, QStringLiteral("Estimate"), QStringLiteral("EstimateDetail"), nomer, det,
             QStringLiteral("EstimateDetail"), QStringLiteral("Estimate"), QStringLiteral("Customer"),
             QStringLiteral("Customer"), QStringLiteral("CustomerKey"), QStringLiteral("TermPkey"), true};
        return true;
    }
    if (kind == DocumentKind::POrder) {
        k = {QStringLiteral("POrder"), QStringLiteral("POrdKey"), QStringLiteral("POrder"), QStringLiteral("POrderDetail"),
             QStringLiteral("POrdNomer"), QStringLiteral("POrdDetKey"), QStringLiteral("POrderDetail"),
             QStringLiteral("PurchaseOrder"), QStringLiteral("Vendor"), QStringLiteral("Vendor"),
             QStringLiteral("VendorKey"), QStringLiteral("TermPkey"), false};
        return true;
    }
    if (kind == DocumentKind::Receiver) {
        // The payment terms column is TermsKey here and TermPkey in the other kinds, which is why
        // it is part of KindNames.
        k = {QStringLiteral("Receiver"), QStringLiteral("ReceiverKey"), QStringLiteral("Receiver"),
             QStringLiteral("ReceiverDetail"), QStringLiteral("ReceiverNomer"), QStringLiteral("RecDetKey"),
             QStringLiteral("ReceiverDetail"), QStringLiteral("Receipt"), QStringLiteral("Vendor"),
             QStringLiteral("Vendor"), QStringLiteral("VendorKey"), QStringLiteral("TermsKey"), false};
        return true;
    }
    return false;
}

// Values are bound to the ? marks through params. Table and column names cannot be bound, so the
// callers put them in with arg() from the fixed strings of kindNames.
ado::RecordsetPtr openRead(const QString &sql, const QVariantList &params)
{
    ado::RecordsetPtr rs = ado::Recordset::create();
    rs->Open(sql, Module1::RequireConnection(), ado::adOpenStatic, ado::adLockReadOnly, params);
    return rs;
}

// The reader accepts a child of the root as a rowset when its first child element is the rowset
// itself, so nothing may be written between the start tag and the rows.
void writeElement(QXmlStreamWriter &out, const QString &name, ado::Recordset &rs)
{
    out.writeStartElement(name);
    ado::writeRowsetXml(out, rs);
    out.writeEndElement();
}

// Throws when the kind is unknown or the header row is missing, so the caller gets a whole text or
// none.
QString buildDocument(const QString &kind, int key)
{
    const std::optional<DocumentKind> documentKind = documentKindFromName(kind);
    KindNames k;
    if (!kindNames(documentKind, k))
        throw ado::Error(QStringLiteral("Unknown document kind ") + kind);
    const bool transfer = documentKind == DocumentKind::Transfer;
    const QString h = k.headerTable;
    QString headerSql;
    QString destination;
    if (transfer) {
        // A transfer's destination is the warehouse of its first ReceiverDetail row by RecDetKey.
        // It stands in for the receiving company in the Time element.
        destination = Module1::NzText(Module1::RequireConnection()->scalar(
                                          QStringLiteral("select Warehouse.FullName from ReceiverDetail LEFT JOIN Warehouse "
                                                         "ON ReceiverDetail.Warehouse=Warehouse.PKey "
                                                         "where ReceiverDetail.Transfer=? order by ReceiverDetail.RecDetKey"),
                                          {key}))
                          .toString();
        // The inner select looks up the same destination again so that the header row carries it
        // as WFullName. LIMIT 1 keeps it to a single value when the transfer has several lines.
        headerSql = QStringLiteral("select Invoice.*, Warehouse.FullName AS SourceLocation, "
                                   "(select W.FullName from ReceiverDetail RD LEFT JOIN Warehouse W ON RD.Warehouse=W.PKey "
                                   "where RD.Transfer=Invoice.InvKey order by RD.RecDetKey LIMIT 1) AS WFullName from Invoice "
                                   "LEFT JOIN Warehouse ON Invoice.Warehouse=Warehouse.PKey where Invoice.InvKey=?");
    } else {
        // The opening brackets must match the joins closed below. An order opens three, for party,
        // terms and ship method; a receiver has no ship method join and opens two. The warehouse
        // join stands outside them.
        headerSql = QStringLiteral("select %1.*, %2.FullName AS CustomerName, PaymentTerms.PaymentTerm AS PaymentTerm, ")
                        .arg(h, k.partyTable);
        headerSql += documentKind == DocumentKind::Receiver ? QString()
                                                       : QStringLiteral("ShipMethod.ShippingMethod AS ShippingMethod, ");
        headerSql += QStringLiteral("Warehouse.FullName AS WFullName FROM ((");
        if (documentKind != DocumentKind::Receiver)
            headerSql += QLatin1Char('(');
        headerSql += QStringLiteral("%1 LEFT JOIN %2 ON %1.%3=%2.%4) LEFT JOIN PaymentTerms ON %1.%5=PaymentTerms.PKey) ")
                         .arg(h, k.partyTable, k.partyColumn, k.partyKey, k.termColumn);
        if (documentKind != DocumentKind::Receiver)
            headerSql += QStringLiteral("LEFT JOIN ShipMethod ON %1.ShipMethod=ShipMethod.PKey) ").arg(h);
        headerSql += QStringLiteral("LEFT JOIN Warehouse ON %1.Warehouse=Warehouse.PKey WHERE %1.%2=?").arg(h, k.keyColumn);
    }
    ado::RecordsetPtr header = openRead(headerSql, {key});
    if (header->EOF_())
        throw ado::Error(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                        "Requested operation requires a current record."));
    // The query names the party's full name CustomerName for vendors too, so this line serves
    // purchases as well as sales.
    const QString toCompany = transfer ? destination : Module1::NzText(header->value(u"CustomerName")).toString();
    const QString fromCompany =
        transfer ? Module1::NzText(header->value(u"SourceLocation")).toString() : Module1::CompanyName;
    // Both values are read before the header is written, so nothing below depends on where writing
    // leaves the recordset's current row.
    const QVariant number = header->value(k.lineNumber);
    const QVariant party = transfer ? QVariant() : header->value(k.partyColumn);

    QString text;
    QXmlStreamWriter out(&text);
    out.writeStartElement(QStringLiteral("TarvikInventory"));
    writeElement(out, k.headerElement, *header);
    // Lines are found by the document number, not by the header key: the lineNumber column has the
    // same name in the header and the line table.
    ado::RecordsetPtr lines = openRead(
        QStringLiteral("select %1.*, Product.ProductCode AS BarCode, Product.ProductName AS ProductName, "
                       "Warehouse.FullName AS WFullName FROM (%1 LEFT JOIN Product ON %1.ProductKey=Product.ProductKey) "
                       "LEFT JOIN Warehouse ON %1.Warehouse=Warehouse.PKey WHERE %1.%2=? ORDER BY %1.%3")
            .arg(k.lineTable, k.lineNumber, k.lineKey),
        {Module1::NzText(number)});
    writeElement(out, k.linesElement, *lines);
    if (!transfer) {
        ado::RecordsetPtr company = openRead(
            QStringLiteral("select CompanyName, BillingAddress1, BillingAddress2, BillingAddress3, BillingAddress4, "
                           "BillingAddress5, ShippAddress1, ShippAddress2, ShippAddress3, ShippAddress4, ShippAddress5, "
                           "Phone1, Phone2, Email FROM Company ORDER BY CompanyKey LIMIT 1"),
            {});
        if (!company->EOF_()) {
            // The roles are fixed by the deal, not by who writes the file. On a sale this company
            // is the Vendor and the partner the Customer; on a purchase it is the other way round.
            writeElement(out, k.sales ? QStringLiteral("Vendor") : QStringLiteral("Customer"), *company);
            const int partyKey = int(Module1::NzDouble(party));
            // A party key that reads as 0 or less means no partner is stored, and its element is
            // left out.
            if (partyKey > 0) {
                ado::RecordsetPtr partner = openRead(
                    QStringLiteral("select * from %1 where %2=?").arg(k.partyTable, k.partyKey), {partyKey});
                if (!partner->EOF_())
                    writeElement(out, k.sales ? QStringLiteral("Customer") : QStringLiteral("Vendor"), *partner);
            }
        }
    }
    out.writeStartElement(QStringLiteral("Time"));
    out.writeAttribute(QStringLiteral("Document"), k.document);
    out.writeAttribute(QStringLiteral("Creation"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    out.writeAttribute(QStringLiteral("FromCompany"), fromCompany);
    out.writeAttribute(QStringLiteral("EmailCompany"), Module1::CompanyEmail);
    out.writeAttribute(QStringLiteral("ToCompany"), toCompany);
    out.writeEndElement();
    // Closes the root; the call before it closed Time.
    out.writeEndElement();
    return text;
}

}

namespace Module1 {

QString WriteDocumentXml(const QString &kind, int key, const QString &fileName)
{
    // The text is complete before the file is touched, so a document that cannot be built leaves
    // an existing file as it was.
    try {
        const QString text = buildDocument(kind, key);
        if (!fileName.isEmpty()) {
            // QSaveFile writes to a temporary file and replaces the target in commit(), so a
            // failed write does not leave half a document under the name. No XML declaration is
            // written, so a reader takes the bytes as UTF-8, which toUtf8() provides.
            QSaveFile file(fileName);
            if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
                throw ado::Error(file.errorString());
        }
        return text;
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::OkOnly);
        return {};
    }
}

QString KeepAlphanumeric(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        // The ranges are compared by code instead of with isLetterOrNumber(), which would also
        // keep accented and non-Latin letters. "A-12 é" gives "A12".
        const ushort u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
            out += c;
    }
    return out;
}

}
