/*
 * Builds the HTML text of stored documents for mailing. FixedLayoutHtml is the general entry: it
 * sends payments and statements to their own builders and the rest to DocumentHtml. There
 * docKindOf turns the kind into table, column names and a line query, and appendDocumentTable
 * reads the header, company, partner and lines for a key and appends rows from top to bottom to
 * one growing string. Settings, fonts and the cache of product comments are made once in
 * DocumentHtml and shared by the tables of the page. FixedColumnHidden supplies the switches that
 * blank single columns and totals.
 */
#include "mail/html/HtmlBlocks.h"
#include "core/DocumentKind.h"
#include "mail/html/HtmlPages.h"
#include "rendering/DocumentReader.h"
#include "rendering/TemplateQueries.h"
#include "statements/PrintSettings.h"

#include <QHash>

#include <array>

// Documents in the fixed layout: the arrangement of the printed fixed layout,
// with captions, switches and fonts from the kind's print settings. One table
// per key, all in one page; a missing document spoils the whole page, so the
// caller never sends part of what was asked for.

namespace {

using namespace HtmlPage;

const QString kDocCrlf = QStringLiteral("\r\n");

// How one kind is stored and which blocks its page has. The table and column names are pasted into
// SQL text, so they must stay fixed literals set by docKindOf.
struct HtmlDocKind
{
    // linesSql takes one parameter, the document number and not the key.
    QString table, keyColumn, numberColumn, partnerColumn, linesSql;
    bool customer = true;
    bool purchase = false;
    bool receipt = false;
    // Whether the header's Serialized field is consulted. When it is and the field is not 0, lines
    // print DescriptionS in place of Description.
    bool serializedColumn = true;
    // Kept in the sales tables: a work order names the assembly it builds, a
    // transfer the locations it moves the lines between.
    bool workOrder = false;
    bool transfer = false;
};

// Fills k for a served kind and returns true; for another kind it returns false and leaves k
// unchanged. Each assignment from braces also puts the flags back to their defaults, so the flags
// have to be set after it.
bool docKindOf(const QString &kind, HtmlDocKind &k)
{
    // A name that is no document kind gives an empty optional, which equals none of the values
    // below and so ends in the last branch.
    const std::optional<DocumentKind> documentKind = documentKindFromName(kind);
    const QString salesLines = QStringLiteral(
        "SELECT InvKey,  InvDetKey, ProductCode,  Description, Taxable,Quantity, UnitPrice, Extention, "
        "ProductKey,InvNomer,Serial,DescriptionS  FROM  %1 where InvNomer =? ORDER BY  InvDetKey");
    if (documentKind == DocumentKind::Order) {
        k = {QStringLiteral("SOrder"), QStringLiteral("InvKey"), QStringLiteral("InvNomer"), QStringLiteral("Customer"),
             salesLines.arg(QStringLiteral("OrderDetailq"))};
    } else if (documentKind == DocumentKind::Invoice || documentKind == DocumentKind::WorkOrder
               || documentKind == DocumentKind::Transfer) {
        // The three kinds share table and line query; the two flags only change the title and add
        // the block below the company address.
        k = {QStringLiteral("Invoice"), QStringLiteral("InvKey"), QStringLiteral("InvNomer"), QStringLiteral("Customer"),
             salesLines.arg(QStringLiteral("InvoiceDetailq"))};
        k.workOrder = documentKind == DocumentKind::WorkOrder;
        k.transfer = documentKind == DocumentKind::Transfer;
    } else if (documentKind == DocumentKind::POrder) {
        // The aliases here and in the receipt query below give the lines the column names the page
        // looks up, such as ToDayReceiv as Quantity and Costs as UnitPrice. A new kind needs the
        // same names, or its cells stay empty.
        k = {QStringLiteral("POrder"), QStringLiteral("POrdKey"), QStringLiteral("POrdNomer"), QStringLiteral("Vendor"),
             QStringLiteral("SELECT POrdKey as InvKey, POrdDetKey, ProductCode,  Description, Taxable,Quantity, UnitPrice, "
                            "Extention, ProductKey,POrdNomer,'' as DescriptionS FROM  POrderDetail where POrdNomer =? "
                            "ORDER BY  POrdDetKey")};
        k.customer = false;
        k.purchase = true;
        k.serializedColumn = false;
    } else if (documentKind == DocumentKind::Receiver) {
        // Ordered by line so that the page lists the lines as they were entered.
        k = {QStringLiteral("Receiver"), QStringLiteral("ReceiverKey"), QStringLiteral("ReceiverNomer"), QStringLiteral("Vendor"),
             QStringLiteral("SELECT RecDetKey, ProductCode,  Description, Taxable,ToDayReceiv as Quantity, Costs as UnitPrice, "
                            "Extention, DescriptionS FROM  ReceiverDetailq where ReceiverNomer =? ORDER BY RecDetKey")};
        // serializedColumn keeps its default of true, since the receipt query selects a real
        // DescriptionS.
        k.customer = false;
        k.receipt = true;
    } else {
        return false;
    }
    return true;
}

// One document's table; false when its row is missing.
bool appendDocumentTable(QString &p, const QString &kind, const HtmlDocKind &k, qint64 key, const Fonts &F,
                         const PrintSettings &s, QHash<QString, QString> &commentsByCode)
{
    // The table is opened before the document is known to exist, so after a false return p holds
    // an unfinished table and must be thrown away.
    p += tableStart(kDocumentWidths);
    const Rows company(QStringLiteral("select CompanyName,BillingAddress1,BillingAddress2, BillingAddress3, "
                                      "BillingAddress4,Phone1 from Company"));
    const Rows doc(QStringLiteral("select * from ") + k.table + QStringLiteral(" where ") + k.keyColumn
                       + QStringLiteral(" = ?"),
                   {key});
    if (doc.isEmpty())
        return false;
    // The document as the printed fixed page reads it: its bill-to lines,
    // paid amount and open balance.
    const Rendering::DocumentReader reader(kind, key);
    // A column that the kind's table does not have reads as an invalid value, which prints as
    // empty text or counts as 0. That lets one layout serve tables with different columns.
    auto d = [&](const char *column) { return doc.first(QLatin1String(column)); };
    // Printed in the heading and also the parameter of the line query, so it is passed on without
    // trimming.
    const QString docNumber = textValue(doc.first(k.numberColumn));
    const bool serialized = k.serializedColumn && number(d("Serialized")) != 0;
    // A work order and a transfer are titled as their window and their
    // printed layout are, unless the kind's settings give a title.
    const QString title = s.label(6, k.workOrder  ? QStringLiteral("Work Order")
                                     : k.transfer ? QStringLiteral("Transfer Order")
                                                  : kind);

    // Each call constructs the kind's PrintSettings anew, so the answers needed inside the line
    // loop are stored before it starts.
    auto hidden = [&](const char *column) { return Module1::FixedColumnHidden(kind, QLatin1String(column)); };
    const QString row = QStringLiteral("<TR><TD COLSPAN=3 NOWRAP VALIGN=TOP>");
    // Opens a bold tag that sideValue closes; the two belong together around a caption.
    const QString sideCaption = QStringLiteral("<TD  colspan=3 valign=center align=right><B>");
    const QString sideValue = QStringLiteral("</B></TD><TD  valign=center align=right>");

    // Title, number and dates stand beside the company address, so without a company row this
    // whole block is left out.
    if (!company.isEmpty()) {
        auto c = [&](const char *column) { return company.first(QLatin1String(column)); };
        p += QStringLiteral("<TR><TD COLSPAN=3 NOWRAP VALIGN=TOP><B>") + F(2, textValue(c("CompanyName")))
             + QStringLiteral("</B></TD>") + kDocCrlf + QStringLiteral("<TD rowspan=3 colspan=3 valign=center align=right>")
             + F(1, title) + QStringLiteral("</TD><TD rowspan=3 valign=center align=right>") + F(1, docNumber)
             + QStringLiteral("</TD></TR>") + kDocCrlf;
        // The title and number cells span three rows and four columns, so this row and the next
        // hold only the three columns on the left.
        p += row + F(2, trimmedText(c("BillingAddress1"))) + QStringLiteral("</TD></TR>") + kDocCrlf;
        p += row + F(2, trimmedText(c("BillingAddress2"))) + QStringLiteral("</TD></TR>") + kDocCrlf;
        p += row + F(2, trimmedText(c("BillingAddress3"))) + QStringLiteral("</TD>") + kDocCrlf + sideCaption
             + F(2, s.label(3, QStringLiteral("Date:"))) + sideValue + F(2, dateValue(d("Date")))
             + QStringLiteral("</TD></TR>") + kDocCrlf;
        // The row is left open here because a purchase order or a receipt adds a caption and a
        // value to it; it is closed after that block.
        p += row + F(2, trimmedText(c("BillingAddress4"))) + QStringLiteral("</TD>") + kDocCrlf;
        if (k.purchase || k.receipt) {
            // The same place shows the expected date of a purchase order or the purchase order
            // number of a receipt. Both use label 26, with a different default text.
            const QString value = k.purchase ? dateValue(d("DateRequired")) : textValue(d("POrdNomer"));
            p += sideCaption
                 + F(2, s.label(26, k.purchase ? QStringLiteral("Expected Date:") : QStringLiteral("Purchase Order #:")))
                 + sideValue + F(2, value) + QStringLiteral("</TD>") + kDocCrlf;
        }
        p += QStringLiteral("</TR>") + kDocCrlf;
        p += row + F(2, QStringLiteral("Phone:  ") + trimmedText(c("Phone1"))) + QStringLiteral("</TD>") + kDocCrlf;
        if (k.receipt)
            p += sideCaption + F(2, s.label(25, QStringLiteral("Date Received:"))) + sideValue
                 + F(2, dateValue(d("DateReceived"))) + QStringLiteral("</TD>") + kDocCrlf;
        p += QStringLiteral("</TR>") + separatorPlain();
    }

    // What a work order builds, or where a transfer moves its lines: the
    // rows of the header's own boxes, under the captions of the window.
    if (k.workOrder || k.transfer) {
        // These boxes are read through the DocumentReader, while the ShipTo lines of a transfer
        // further down come from the table's own row.
        auto h = [&](const char *column) { return reader.value(QLatin1String(column)); };
        // Three columns here and four in rightCaption make up the seven of the table.
        const QString caption = QStringLiteral("<TR><TD COLSPAN=3 VALIGN=TOP><B>");
        const QString rightCaption = QStringLiteral("<TD COLSPAN=4 VALIGN=TOP><B>");
        if (k.workOrder) {
            p += caption + F(2, QStringLiteral("Assembly: ")) + QStringLiteral("</B>") + F(2, trimmedText(h("ProductCode")))
                 + QStringLiteral("</TD>") + kDocCrlf + rightCaption + F(2, QStringLiteral("Location: ")) + QStringLiteral("</B>")
                 + F(2, trimmedText(h("WarehouseNameD"))) + QStringLiteral("</TD></TR>") + kDocCrlf;
            p += QStringLiteral("<TR><TD COLSPAN=7 VALIGN=TOP>") + F(2, trimmedText(h("Description"))) + QStringLiteral("</TD></TR>")
                 + kDocCrlf;
            // A missing quantity prints as 0, because number() converts it first; a missing price
            // stays empty, because unitPrice gets the stored value itself.
            p += caption + F(2, QStringLiteral("Quantity: ")) + QStringLiteral("</B>") + F(2, plainNumber(number(h("ToDayReceiv"))))
                 + QStringLiteral("</TD>") + kDocCrlf + rightCaption + F(2, QStringLiteral("Price: ")) + QStringLiteral("</B>")
                 + F(2, unitPrice(h("UnitPrice"))) + QStringLiteral("</TD></TR>") + kDocCrlf;
        } else {
            p += caption + F(2, QStringLiteral("From Location: ")) + QStringLiteral("</B>") + F(2, trimmedText(h("LocationName")))
                 + QStringLiteral("</TD>") + kDocCrlf + rightCaption + F(2, QStringLiteral("Ship to Location: "))
                 + QStringLiteral("</B>") + F(2, trimmedText(h("WarehouseNameD"))) + QStringLiteral("</TD></TR>") + kDocCrlf;
            // The destination's address lines, as the transfer keeps them.
            for (int n = 1; n <= 4; ++n) {
                // Blank lines are skipped, so the address has no gaps. The lines stand under the
                // destination, behind an empty cell of three columns.
                const QString line = trimmedText(doc.first(QStringLiteral("ShipTo%1").arg(n)));
                if (!line.isEmpty())
                    p += QStringLiteral("<TR><TD COLSPAN=3></TD><TD COLSPAN=4 VALIGN=TOP>") + F(2, line)
                         + QStringLiteral("</TD></TR>") + kDocCrlf;
            }
        }
        p += separatorPlain();
    }

    // A document without a partner key has no partner block.
    const QVariant partnerKey = doc.first(k.partnerColumn);
    // Stays without a result when there is no partner key. first() then returns an invalid value,
    // so the account number further down prints empty instead of failing. The vendor query renames
    // VendorNomer to CustomNomer so both parties are read by the same names.
    Rows partner;
    if (partnerKey.isValid() && !partnerKey.isNull() && !partnerKey.toString().trimmed().isEmpty())
        partner = Rows((k.customer ? QStringLiteral("select CustomNomer,CompanyName,BillingAddress1,BillingAddress2, "
                                                    "BillingAddress3, BillingAddress4,")
                                   : QStringLiteral("select VendorNomer as CustomNomer,CompanyName,BillingAddress1,"
                                                    "BillingAddress2, BillingAddress3, BillingAddress4,"))
                           + Rendering::TemplateQueries::PartyNameColumn()
                           + (k.customer ? QStringLiteral(" from Customer where CustomerKey=?")
                                         : QStringLiteral(" from Vendor where VendorKey=?")),
                       {qint64(number(partnerKey))});
    // The left cells take three columns and the right cells four, which fills the row.
    const QString left = QStringLiteral("<TR><TD COLSPAN=3  VALIGN=TOP>");
    const QString leftBold = QStringLiteral("<TR><TD COLSPAN=3  VALIGN=TOP><B>");
    const QString right = QStringLiteral("<TD  colspan=4 valign=top align=left>");
    const QString rightBold = QStringLiteral("<TD  colspan=4 valign=top align=left><B>");
    if (!partner.isEmpty()) {
        auto pt = [&](const QString &column) { return partner.first(column); };
        // The party by its company name, or by its full name where it has none.
        const QString name = k.customer ? textValue(pt(QStringLiteral("PartyName")))
                                        : s.label(0, QStringLiteral("Vendor: ")) + u' ' + textValue(pt(QStringLiteral("PartyName")));
        // The bill-to lines the printed page prints: the document's own five,
        // and for a receipt, which keeps none, its vendor's whole address.
        const std::array<QString, 5> billTo = reader.billTo();
        // n counts from 1, as the column names ShipTo1 to ShipTo5 do.
        auto shipTo = [&](int n) { return textValue(doc.first(QStringLiteral("ShipTo") + QString::number(n))); };
        p += leftBold + F(2, name) + QStringLiteral("</B></TD>") + kDocCrlf;
        // The first bill-to line shares its row with the caption, which is why the loop below
        // starts at 2. A receipt shows the vendor's invoice number where other kinds show the
        // ship-to address.
        p += leftBold + F(2, QStringLiteral("Bill to: ")) + QStringLiteral("</B>") + F(2, billTo[0])
             + QStringLiteral("</TD>") + kDocCrlf + rightBold
             + F(2, s.label(5, k.receipt ? QStringLiteral("Vendor Invoice:") : QStringLiteral("Ship to: ")))
             + QStringLiteral("</B>") + F(2, k.receipt ? textValue(d("VendorInv")) : shipTo(1))
             + QStringLiteral("</TD></TR>") + kDocCrlf;
        // Lines 2 to 4 always; the fifth where the bill-to or ship-to block
        // has one.
        const bool fifth = !billTo[4].isEmpty() || (!k.receipt && !shipTo(5).trimmed().isEmpty());
        // billTo counts from 0 and n from 1: n = 2 reads billTo[1], and n = 5 reads billTo[4], the
        // last of its five entries.
        for (int n = 2; n <= (fifth ? 5 : 4); ++n) {
            p += left + F(2, billTo[size_t(n - 1)]) + QStringLiteral("</TD>") + kDocCrlf;
            if (k.receipt)
                p += QStringLiteral("</TR>");
            else
                p += right + F(2, shipTo(n)) + QStringLiteral("</TD></TR>") + kDocCrlf;
        }
        p += separatorPlain();
    }

    p += leftBold + F(2, s.label(4, QStringLiteral("Payment Terms: "))) + QStringLiteral("</B>") + F(2, trimmedText(d("Terms")))
         + QStringLiteral("</TD>") + kDocCrlf + rightBold + F(2, QStringLiteral("Account Number:    ")) + QStringLiteral("</B>")
         + F(2, textValue(partner.first(QStringLiteral("CustomNomer")))) + QStringLiteral("</TD></TR>") + kDocCrlf;
    // The reference is the Notes column; the Comments column is printed in the block beside the
    // totals.
    p += leftBold + F(2, s.label(9, QStringLiteral("Reference:"))) + QStringLiteral("</B>") + F(2, trimmedText(d("Notes")))
         + QStringLiteral("</TD>") + kDocCrlf + rightBold + F(2, s.label(2, QStringLiteral("Salesperson:")))
         + QStringLiteral("</B>") + F(2, textValue(d("Salesperson"))) + QStringLiteral("</TD></TR>") + kDocCrlf;
    p += separatorSpaced();

    // Looked up once, as the heading and each line below depend on the same answers.
    const bool noCode = hidden("CODE"), noTax = hidden("TAX"), noExt = hidden("EXT");
    const QString headCell = QStringLiteral("<TD  valign=middle align=center>");
    // The description spans two columns, so the six cells fill 1 + 2 + 1 + 1 + 1 + 1 = 7. A hidden
    // column loses its caption here but keeps its cell, which holds the others in place.
    p += QStringLiteral("<TR>") + headCell + F(3, noCode ? QString() : s.label(30, QStringLiteral("Product Code:")))
         + QStringLiteral("</TD>") + kDocCrlf + QStringLiteral("<TD colspan=2 valign=middle align=center>")
         + F(3, s.label(31, QStringLiteral("Description:"))) + QStringLiteral("</TD>") + kDocCrlf + headCell
         + F(3, noTax ? QString() : s.label(32, QStringLiteral("Tax:"))) + QStringLiteral("</TD>") + kDocCrlf + headCell
         + F(3, s.label(33, QStringLiteral("Quantity:"))) + QStringLiteral("</TD>") + kDocCrlf + headCell
         + F(3, s.label(34, QStringLiteral("Price:"))) + QStringLiteral("</TD>") + kDocCrlf + headCell
         + F(3, noExt ? QString() : s.label(35, QStringLiteral("Extention:"))) + QStringLiteral("</TD></TR>") + kDocCrlf;
    p += separatorTop();

    // Lines are found by the document's number, the value that the queries of docKindOf compare
    // with.
    const Rows lines(k.linesSql, {docNumber});
    const bool useComments = s.isOn(10);
    // Finding the indexes once saves a lookup by name for each cell. A column that the query lacks
    // gives -1, and at() answers that with an invalid value.
    const int colCode = lines.column(QStringLiteral("ProductCode")), colDesc = lines.column(QStringLiteral("Description"));
    const int colDescS = lines.column(QStringLiteral("DescriptionS")), colTaxable = lines.column(QStringLiteral("Taxable"));
    const int colQty = lines.column(QStringLiteral("Quantity")), colPrice = lines.column(QStringLiteral("UnitPrice"));
    const int colExt = lines.column(QStringLiteral("Extention"));
    const QString endCell = QStringLiteral("</TD>") + kDocCrlf;
    const QString rightCell = QStringLiteral("<TD  align=right>");
    // Room for about 900 characters a line, so the string is not moved again and again as it
    // grows. It is an estimate and no limit: a longer line still fits.
    p.reserve(p.size() + lines.count() * 900);
    for (qsizetype i = 0; i < lines.count(); ++i) {
        const QString code = textValue(lines.at(i, colCode));
        QString desc = trimmedText(lines.at(i, serialized ? colDescS : colDesc));
        if (useComments) {
            // The cache outlives this document, so a product that appears on several lines or
            // documents of the page is queried once. A product without comments is stored with an
            // empty text and is not asked for again either.
            auto it = commentsByCode.constFind(code);
            if (it == commentsByCode.constEnd()) {
                const Rows item(QStringLiteral("SELECT  ProductKey, ProductCode,Comments From Product WHERE ProductCode=?"),
                                {code});
                it = commentsByCode.insert(code, textValue(item.first(QStringLiteral("Comments"))));
            }
            // Product comments replace the line's description only when they hold more than
            // blanks.
            if (!it->trimmed().isEmpty())
                desc = *it;
        }
        // The spans keep the row at seven columns. Code and tax shown: 1 + 2 + 1 and three number
        // cells; tax hidden: 1 + 3 and three; code hidden with tax shown: 3 + 1 and three.
        if (!noCode) {
            p += QStringLiteral("<TR><TD  align=left>");
            p += F(6, code);
            p += endCell;
            p += noTax ? QStringLiteral("<TD colspan=3 align=left>") : QStringLiteral("<TD colspan=2 align=left>");
        } else {
            p += QStringLiteral("<TR><TD colspan=3 align=left>");
        }
        p += F(6, desc);
        p += endCell;
        if (!noTax)
            p += QStringLiteral("<TD  align=center>") + F(6, textValue(lines.at(i, colTaxable))) + endCell;
        // A missing quantity prints as 0, while a missing price or extension leaves its cell
        // empty, as those two functions get the stored value unconverted.
        p += rightCell + F(6, plainNumber(number(lines.at(i, colQty)))) + endCell;
        p += rightCell + F(6, unitPrice(lines.at(i, colPrice))) + endCell;
        p += rightCell;
        // The cell is kept with a single space when the extension is hidden, so the row still
        // reaches the last column.
        p += noExt ? QStringLiteral(" ") : F(6, money(lines.at(i, colExt)));
        p += QStringLiteral("</TD></TR>") + kDocCrlf;
    }

    p += separatorTop(7, false);
    p += QStringLiteral("<TR ><TD align=left ><B>") + F(4, s.label(20, QStringLiteral("Comments:"))) + QStringLiteral("</B></TD>")
         + kDocCrlf;
    if (!k.receipt) {
        // Either discount is shown only when it is not 0; a missing value counts as 0. The values
        // print as plain numbers, not in the company's amount format.
        const double dp = number(d("DiscountProc")), disc = number(d("Discount"));
        p += QStringLiteral("<TD></TD><TD colspan=2 align=right><B>")
             + F(4, dp == 0 ? QString() : s.label(11, QStringLiteral("Discount %:"))) + QStringLiteral("</B></TD>");
        if (dp != 0)
            p += QStringLiteral("<TD  align=center>") + F(4, plainNumber(dp)) + QStringLiteral("</TD>");
        p += QStringLiteral("<TD valign=top align=right><B>") + F(4, disc == 0 ? QString() : s.label(12, QStringLiteral("Discount:")))
             + QStringLiteral("</B></TD>");
        if (disc != 0)
            p += QStringLiteral("<TD valign=top align=right>") + F(4, plainNumber(disc)) + QStringLiteral("</TD></TR>");
    } else {
        p += QStringLiteral("</TR>");
    }

    // This cell covers two columns and seven rows: Sub Total, Shipping, two tax rows, Total, Paid
    // Amount and Balance Due. The rows beside it therefore fill only the other five columns, and
    // another totals row would need a larger rowspan.
    p += QStringLiteral("<TR><TD colspan=2 rowspan=7 valign=top>") + F(5, textValue(d("Comments"))) + QStringLiteral("</TD>")
         + kDocCrlf;
    const QString blank3 = QStringLiteral("<TD></TD><TD></TD><TD></TD>");
    const QString capCell = QStringLiteral("<TD valign=top align=right><B>");
    const QString capCell2 = QStringLiteral("<TD  valign=top align=right><B>");
    const QString endCaption = QStringLiteral("</B></TD>");
    // Converts to a number first, so a missing total prints as a zero amount and not as an empty
    // cell.
    auto amount = [&](const char *column) { return money(number(d(column))); };
    if (!k.receipt) {
        p += blank3 + capCell + F(4, s.label(13, QStringLiteral("Sub Total:"))) + endCaption
             + QStringLiteral("<TD valign=top align=right>") + F(4, amount("SubTotal")) + QStringLiteral("</TD></TR>");
        // Hiding shipping empties the caption and drops the amount, but the row is still started,
        // which keeps the count of rows beside the comments.
        const bool noShip = hidden("SHIP");
        p += QStringLiteral("<TR>") + blank3 + capCell + F(4, noShip ? QString() : s.label(14, QStringLiteral("Shipping:")))
             + endCaption;
        if (!noShip)
            p += QStringLiteral("<TD valign=top align=right>") + F(4, amount("Shipping")) + QStringLiteral("</TD></TR>");
        // Writes one tax row: the rate caption over two columns, the rate, the tax caption and the
        // amount, together the five columns left beside the comments. One switch hides both the
        // rate and the amount.
        auto taxRows = [&](const char *switchName, int rateLabel, const QString &rateDefault, const char *rateColumn,
                           int taxLabel, const QString &taxDefault, const char *taxColumn) {
            const bool off = hidden(switchName);
            p += QStringLiteral("<TR><TD colspan=2 valign=top align=right><B>")
                 + F(4, off ? QString() : s.label(rateLabel, rateDefault)) + endCaption;
            if (!off)
                p += QStringLiteral("<TD valign=top align=center>") + F(4, taxRate(number(d(rateColumn))))
                     + QStringLiteral("</TD>");
            p += capCell2 + F(4, off ? QString() : s.label(taxLabel, taxDefault)) + endCaption;
            if (!off)
                p += QStringLiteral("<TD  valign=top align=right>") + F(4, amount(taxColumn)) + QStringLiteral("</TD></TR>");
        };
        // Label 32 is also the heading of the tax column in the lines, so one setting changes both
        // texts.
        taxRows("TAX1", 15, QStringLiteral("Tax Rate %:"), "TaxRate", 32, QStringLiteral("Tax:"), "Tax");
        taxRows("TAX2", 24, QStringLiteral("Tax2 Rate %:"), "TaxRate2", 23, QStringLiteral("Tax2:"), "Tax2");
    } else {
        p += QStringLiteral("</TR>");
    }
    // The one amount that a receipt prints below its lines; the other totals rows are skipped for
    // it.
    const bool noTotal = hidden("TOTAL");
    p += QStringLiteral("<TR>") + blank3 + capCell2 + F(4, noTotal ? QString() : s.label(17, QStringLiteral("Total:")))
         + endCaption;
    if (!noTotal)
        p += QStringLiteral("<TD  valign=top align=right>") + F(4, amount("Total")) + QStringLiteral("</TD></TR>");

    if (!k.receipt) {
        // Two empty cells and a caption over two columns leave one column for the amount, five in
        // all beside the comments.
        const QString lowRow = QStringLiteral("<TR><TD></TD><TD></TD><TD colspan=2 valign=top align=right><B>");
        const bool noPaid = hidden("PAID"), noBalance = hidden("BALANCE");
        p += lowRow + F(4, noPaid ? QString() : s.label(19, QStringLiteral("Paid Amount:"))) + endCaption;
        // The paid amount and the open balance as the printed page reads them.
        if (!noPaid)
            p += QStringLiteral("<TD  valign=top align=right>") + F(4, money(reader.paid())) + QStringLiteral("</TD></TR>");
        p += lowRow + F(4, noBalance ? QString() : s.label(18, QStringLiteral("Balance Due:"))) + endCaption;
        if (!noBalance)
            p += QStringLiteral("<TD  valign=top align=right>") + F(4, money(reader.balanceDue()))
                 + QStringLiteral("</TD></TR>");
    }
    // The rule's row can stay open because documentEnd begins with a row of its own and then
    // closes the table, so the next key starts a fresh one.
    p += separatorTop(7, false);
    p += documentEnd();
    return true;
}

}

namespace Module1 {

// Translates a column name to the number of a print switch, where a switch that is on means
// hidden. Case and outer spaces do not matter: " ship " becomes "SHIP" and asks for switch 14.
bool FixedColumnHidden(const QString &kind, const QString &column)
{
    // Several names share a number, such as PAID and PAY# with 3, so one switch of a kind answers
    // for each name mapped to it.
    static const QHash<QString, int> keys = {
        {QStringLiteral("LOGO"), 7},  {QStringLiteral("TAX"), 1},       {QStringLiteral("PAIDAMOUNT"), 1},
        {QStringLiteral("TAX1"), 13}, {QStringLiteral("TAX2"), 8},      {QStringLiteral("COMMENTR"), 8},
        {QStringLiteral("EXT"), 2},   {QStringLiteral("BALANCEDUE"), 2}, {QStringLiteral("CODE"), 0},
        {QStringLiteral("INV#"), 0},  {QStringLiteral("SHIP"), 14},     {QStringLiteral("PAID"), 3},
        {QStringLiteral("PAY#"), 3},  {QStringLiteral("BALANCE"), 4},   {QStringLiteral("COMMENT"), 4},
        {QStringLiteral("TOTAL"), 9}, {QStringLiteral("APPLAY"), 9},    {QStringLiteral("DEPOSIT"), 10}};
    // A name not in the table falls back to switch 1, the same one that TAX uses, so a misspelt
    // name follows that switch without any error.
    const int n = keys.value(column.trimmed().toUpper(), 1);
    return PrintSettings(kind).isOn(n);
}

bool DocumentHtmlServes(const QString &kind)
{
    // Only the return value counts and k is dropped. Asking docKindOf keeps the list of served
    // kinds in one place.
    HtmlDocKind k;
    return docKindOf(kind, k);
}

// Has to agree with the routing in FixedLayoutHtml: a kind accepted here needs a builder there.
// "Customer" and "Vendor" stand for statements and are compared with exact case.
bool EmailPageServes(const QString &kind)
{
    const std::optional<DocumentKind> documentKind = documentKindFromName(kind);
    return documentKind == DocumentKind::Payment || documentKind == DocumentKind::PaymentVen
        || kind == QLatin1String("Customer") || kind == QLatin1String("Vendor") || DocumentHtmlServes(kind);
}

// Returns an empty text for a kind it does not serve and for a key without a row. An empty key
// list is different: it gives a page with head and end but no table, so a test for empty text does
// not catch it.
QString DocumentHtml(const QString &kind, const QList<qint64> &printKeys)
{
    HtmlDocKind k;
    if (!docKindOf(kind, k))
        return {};
    const PrintSettings settings(kind);
    const Fonts F(kind);
    // Lives for this one call, so comments edited in a product show on the next page built.
    QHash<QString, QString> commentsByCode;
    QString p = HtmlPage::head();
    // Tables follow the order of the keys, and a key given twice is printed twice. The first key
    // that fails drops everything built so far.
    for (qint64 key : printKeys)
        if (!appendDocumentTable(p, kind, k, key, F, settings, commentsByCode))
            return {};
    p += pageEnd();
    return p;
}

// The date range matters only for statements; receipts and documents are chosen by their keys
// alone.
QString FixedLayoutHtml(const QString &kind, const QList<qint64> &printKeys, const QString &dateFrom,
                        const QString &dateTo)
{
    const std::optional<DocumentKind> documentKind = documentKindFromName(kind);
    if (documentKind == DocumentKind::Payment || documentKind == DocumentKind::PaymentVen)
        return PaymentReceiptHtml(kind, printKeys);
    if (kind == QLatin1String("Customer") || kind == QLatin1String("Vendor"))
        return StatementHtml(kind, dateFrom, dateTo, printKeys);
    // Every other kind ends here, and one that docKindOf does not know comes back as an empty
    // text.
    return DocumentHtml(kind, printKeys);
}

}
