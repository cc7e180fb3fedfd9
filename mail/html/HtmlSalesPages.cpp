/*
 * Builds the full HTML page of one sales or purchase document as a single string, appended from
 * top to bottom. Both public functions lead into buildScreenPage, which first accepts or refuses
 * the kind, then loads the template's check lines and the document's data. From there the blocks
 * ask numbered checks whether a field is shown and under which caption. A field whose check is off
 * usually keeps its cell and loses its text, so the columns hold their places. Row order matters,
 * because some cells of the company block and the comments cell reach down into rows written
 * later.
 */
#include "mail/html/HtmlBlocks.h"
#include "core/DocumentKind.h"
#include "mail/html/HtmlPages.h"
#include "rendering/DocumentReader.h"

#include <QLocale>
#include <QStringList>

#include <array>

#include <stdexcept>

// The pages of invoices, sales orders, estimates and purchase orders shown
// through their screen templates. From top to bottom: the company block with
// the title, number and dates; the partner block (bill to beside ship to);
// the header fields in pairs; the column heads; one row per line; the
// discount row; the comments beside seven rows of totals.

namespace {

using namespace HtmlPage;

// Used both to split the stored template text into check lines and to end lines in the generated
// markup, so changing it for the markup would also change how templates are read.
const QString kCrlf = QStringLiteral("\r\n");

// The checks of one screen template, looked up once each.
class HtmlTemplateChecks
{
public:
    explicit HtmlTemplateChecks(const QStringList &lines) : m_lines(lines) {}
    // Nothing is cached: every call goes through ScreenTemplateCheck again. That is why the checks
    // needed for each document line are copied into booleans before the loop.
    bool on(int n) const
    {
        QString c;
        return Module1::ScreenTemplateCheck(n, m_lines, c);
    }
    // The caption of check n when it is on, else "".
    QString cap(int n) const
    {
        // An empty caption for a check that is off lets callers write the caption cell without a
        // test of their own.
        QString c;
        return Module1::ScreenTemplateCheck(n, m_lines, c) ? c : QString();
    }
    // The caption of check n whether it is on or off ("" without a line).
    QString caption(int n) const
    {
        // The result of the check is ignored and c starts out empty, so a caption survives its
        // check being off. The page title (check 0) and the caption of the document date (check 5)
        // are printed this way.
        QString c;
        Module1::ScreenTemplateCheck(n, m_lines, c);
        return c;
    }

private:
    // Held by value, so it stays valid after the temporary list given to the constructor is gone.
    QStringList m_lines;
};

// Decides in buildScreenPage which kinds are accepted, which rows appear and whether some amounts
// pass through number() before they are formatted.
enum class HtmlScreenKind { Sales, Purchase };

// Gives an empty string when the kind does not fit which, the template key is not positive or the
// document does not exist, but throws std::runtime_error when the template row is missing. Callers
// have to expect both outcomes.
QString buildScreenPage(qint64 templateKey, const QString &kind, qint64 key, HtmlScreenKind which)
{
    const bool purchase = which == HtmlScreenKind::Purchase;
    // An empty optional is unequal to every DocumentKind, so a name without a kind falls into the
    // refusing branches below and needs no test of its own.
    const std::optional<DocumentKind> documentKind = documentKindFromName(kind);
    // The kinds shown through a screen template, and whether the page shows
    // the paid amount (a sales receipt is paid on the spot; an estimate is
    // never paid).
    bool showsPaid = false;
    if (purchase) {
        if (documentKind != DocumentKind::POrder)
            return {};
        showsPaid = true;
    } else if (documentKind == DocumentKind::Invoice || documentKind == DocumentKind::Order) {
        showsPaid = true;
    } else if (documentKind != DocumentKind::SaleReceipt && documentKind != DocumentKind::Estimate) {
        // A purchase order passed in as a sales document ends here too. Sale receipts and
        // estimates go on with showsPaid still false.
        return {};
    }
    // Tested before the query, so a key of zero or less gives an empty page and not the exception
    // below.
    if (templateKey <= 0)
        return {};

    const Rows tpl(QStringLiteral("Select TemplateScreen from Template Where PKey=?"), {templateKey});
    if (tpl.isEmpty())
        throw std::runtime_error("The screen template of the document is missing.");
    const QString screen = textValue(tpl.first(QStringLiteral("TemplateScreen")));
    // Splitting an empty string would give a list with one empty entry, so an empty template text
    // is turned into an empty list explicitly.
    const HtmlTemplateChecks t(screen.isEmpty() ? QStringList() : screen.split(kCrlf));

    // The document as the printed page reads it: header, party, address
    // lines, lines and paid amount.
    const Rendering::DocumentReader document(kind, key);
    // Comes after the template query, so a missing template throws even when the document is
    // missing as well.
    if (!document.exists())
        return {};
    const Rendering::DataSource &company = document.company();
    auto h = [&](const char *column) { return document.value(QLatin1String(column)); };

    const Fonts F(kind);
    QString p = HtmlPage::head();
    p += tableStart(kDocumentWidths);

    const QString docNumber = document.number();
    const QString title = t.caption(0);
    // This piece opens a bold tag that dateValueCell closes, so the two are used as a pair with
    // the caption between them. They span 3 + 1 columns, which with the 3 of the address cell
    // makes the 7 of the table.
    const QString dateCells = QStringLiteral("<TD  colspan=3 valign=center align=right><B>");
    const QString dateValueCell = QStringLiteral("</B></TD><TD  valign=center align=right>");

    if (company.hasRow()) {
        auto c = [&](const char *column) { return company.value(0, QLatin1String(column)); };
        const QString row = QStringLiteral("<TR><TD COLSPAN=3 NOWRAP VALIGN=TOP>");
        p += QStringLiteral("<TR><TD COLSPAN=3 NOWRAP VALIGN=TOP><B>") + F(2, textValue(c("CompanyName")))
             + QStringLiteral("</B></TD>") + kCrlf
             + QStringLiteral("<TD rowspan=2 colspan=3 valign=center align=right>") + F(1, title)
             + QStringLiteral("</TD><TD rowspan=2 valign=center align=right>") + F(1, docNumber)
             + QStringLiteral("</TD></TR>") + kCrlf;
        // The title and number cells above span two rows, so this row writes its left cell alone;
        // the date cells start one row further down.
        p += row + F(2, trimmedText(c("BillingAddress1"))) + QStringLiteral("</TD></TR>") + kCrlf;
        p += row + F(2, trimmedText(c("BillingAddress2"))) + QStringLiteral("</TD>") + dateCells
             + F(2, t.caption(5)) + dateValueCell + F(2, dateValue(h("Date"))) + QStringLiteral("</TD></TR>") + kCrlf;
        p += row + F(2, trimmedText(c("BillingAddress3"))) + QStringLiteral("</TD>");
        // Each branch has to end the table row itself, because the address cell before it leaves
        // the row open. The same holds for the ship date under check 9.
        if (t.on(6))
            p += dateCells + F(2, t.cap(6)) + dateValueCell + F(2, dateValue(h("DateRequired")))
                 + QStringLiteral("</TD></TR>") + kCrlf;
        else
            p += QStringLiteral("</TR>") + kCrlf;
        p += row + F(2, trimmedText(c("BillingAddress4"))) + QStringLiteral("</TD>") + kCrlf;
        // A purchase page ends the company block with a fifth address line. A sales page has the
        // optional ship date beside the fourth line and then the phone number.
        if (purchase) {
            p += QStringLiteral("</TR>") + kCrlf;
            p += row + F(2, trimmedText(c("BillingAddress5"))) + QStringLiteral("</TD>") + kCrlf + QStringLiteral("</TR>");
        } else {
            if (t.on(9))
                p += dateCells + F(2, t.cap(9)) + dateValueCell + F(2, dateValue(h("DateShip")))
                     + QStringLiteral("</TD></TR>") + kCrlf;
            else
                p += QStringLiteral("</TR>") + kCrlf;
            p += row + F(2, QStringLiteral("Phone:  ") + trimmedText(c("Phone1"))) + QStringLiteral("</TD>") + kCrlf
                 + QStringLiteral("</TR>");
        }
        p += separatorPlain();
    }

    const Rendering::DataSource &partner = document.party();
    const QString left = QStringLiteral("<TR><TD COLSPAN=3  VALIGN=TOP>");
    const QString leftBold = QStringLiteral("<TR><TD COLSPAN=3  VALIGN=TOP><B>");
    const QString right = QStringLiteral("<TD  colspan=4 valign=top align=left>");
    const QString rightBold = QStringLiteral("<TD  colspan=4 valign=top align=left><B>");
    if (partner.hasRow()) {
        const bool bill = t.on(2), ship = t.on(3);
        const std::array<QString, 5> billLines = document.billTo(), shipLines = document.shipTo();
        // Lines are counted from 1 here and from 0 in the arrays, so billTo(1) reads index 0. The
        // index is not checked, so n has to stay within 1 to 5.
        auto billTo = [&](int n) { return bill ? billLines[size_t(n - 1)] : QString(); };
        auto shipTo = [&](int n) { return ship ? shipLines[size_t(n - 1)] : QString(); };
        // The party by its company name, or by its full name where it has none.
        p += leftBold + F(2, textValue(document.partyName())) + QStringLiteral("</B></TD>") + kCrlf
             + rightBold + F(2, t.cap(12) + u' ') + QStringLiteral("</B>")
             + F(2, t.on(12) ? trimmedText(h("ShipVia")) : QString()) + QStringLiteral("</TD></TR>") + kCrlf;
        p += leftBold + F(2, t.cap(2) + (purchase ? QStringLiteral(": ") : QStringLiteral(" "))) + QStringLiteral("</B>")
             + F(2, billTo(1)) + QStringLiteral("</TD>") + kCrlf + rightBold + F(2, t.cap(3) + QStringLiteral(": "))
             + QStringLiteral("</B>") + F(2, shipTo(1)) + QStringLiteral("</TD></TR>") + kCrlf;
        for (int n = 2; n <= 5; ++n)
            p += left + F(2, billTo(n)) + QStringLiteral("</TD>") + kCrlf + right + F(2, shipTo(n))
                 + QStringLiteral("</TD></TR>") + kCrlf;
        p += separatorPlain();
    }

    // Check lc governs field lv and check rc governs field rv. With 10 on and 11 off, the payment
    // term appears on the left while the right half keeps its cell with nothing but blanks.
    auto pairRow = [&](int lc, const char *lv, int rc, const char *rv) {
        return leftBold + F(2, t.cap(lc) + u' ') + QStringLiteral("</B>") + F(2, t.on(lc) ? trimmedText(h(lv)) : QString())
               + QStringLiteral("</TD>") + kCrlf + rightBold + F(2, t.cap(rc) + u' ') + QStringLiteral("</B>")
               + F(2, t.on(rc) ? trimmedText(h(rv)) : QString()) + QStringLiteral("</TD></TR>") + kCrlf;
    };
    if (!purchase)
        p += pairRow(7, "POrder", 8, "OrdNomer");
    p += pairRow(10, "PaymentTerm", 11, "FOB");
    p += pairRow(13, "Notes", 14, "Salesperson");
    p += separatorSpaced();

    // Column heads.
    const bool c26 = t.on(26), c27 = t.on(27), c28 = t.on(28), c29 = t.on(29), c30 = t.on(30), c31 = t.on(31);
    // Check 42 is forced off for purchase orders, which removes both the warranty part of the
    // heading and the warranty date in the lines.
    const bool c32 = t.on(32), c33 = t.on(33), c42 = !purchase && t.on(42), c53 = t.on(53);
    // Up to four fields share the description column, and the lines below join them in the same
    // order as this heading: 27, 32, 33, 42. With 27 and 33 on, the heading is those two captions
    // and each line shows Description / StorageLoc.
    QString descHead = t.cap(27);
    if (c32)
        descHead += QStringLiteral(" / ") + t.cap(32);
    if (c33)
        descHead += QStringLiteral(" / ") + t.cap(33);
    if (c42)
        descHead += QStringLiteral(" / ") + t.cap(42);
    const QString headCell = QStringLiteral("<TD  valign=middle align=center>");
    // Six cells are written whatever the checks say, over seven columns, as the description takes
    // two. The cell after it is shared: caption 28 wins, and caption 53 shows only while 28 is
    // off, the same choice the lines make between Taxable and Model.
    p += QStringLiteral("<TR>") + headCell + F(3, t.cap(26)) + QStringLiteral("</TD>") + kCrlf
         + QStringLiteral("<TD colspan=2 valign=middle align=center>") + F(3, descHead) + QStringLiteral("</TD>") + kCrlf
         + headCell + F(3, c28 ? t.cap(28) : t.cap(53)) + QStringLiteral("</TD>") + kCrlf
         + headCell + F(3, t.cap(29)) + QStringLiteral("</TD>") + kCrlf
         + headCell + F(3, t.cap(30)) + QStringLiteral("</TD>") + kCrlf
         + headCell + F(3, t.cap(31)) + QStringLiteral("</TD></TR>") + kCrlf;
    p += separatorTop();

    // Lines.
    const Rendering::DataSource &lines = document.lines();
    // Column positions are found by name once, so the loop reads its cells by index.
    const int colCode = lines.column(QStringLiteral("ProductCode")), colDesc = lines.column(QStringLiteral("Description"));
    const int colSerial = lines.column(QStringLiteral("Serial")), colLoc = lines.column(QStringLiteral("StorageLoc"));
    const int colWarranty = lines.column(QStringLiteral("Warranty")), colTaxable = lines.column(QStringLiteral("Taxable"));
    const int colModel = lines.column(QStringLiteral("Model")), colQty = lines.column(QStringLiteral("Quantity"));
    const int colPrice = lines.column(QStringLiteral("UnitPrice")), colExt = lines.column(QStringLiteral("Extention"));
    const QString codeCell = QStringLiteral("<TR><TD  align=left>");
    const QString desc2 = QStringLiteral("<TD colspan=2 align=left>"), desc3 = QStringLiteral("<TD colspan=3 align=left>");
    const QString centre = QStringLiteral("<TD  align=center>"), rightCell = QStringLiteral("<TD  align=right>");
    const QString endCell = QStringLiteral("</TD>") + kCrlf;
    const qsizetype lineCount = qsizetype(lines.rows.size());
    // An estimate that saves repeated reallocation while the rows are appended: 100 lines ask for
    // 90,000 more characters. Longer rows still fit, since the string can grow past it.
    p.reserve(p.size() + lineCount * 900);
    for (qsizetype i = 0; i < lineCount; ++i) {
        QString desc = c27 ? textValue(lines.value(i, colDesc)) : QString();
        if (c32)
            desc += QStringLiteral(" / ") + textValue(lines.value(i, colSerial));
        if (c33)
            desc += QStringLiteral(" / ") + textValue(lines.value(i, colLoc));
        if (c42) {
            // Without a valid date the separator is left out as well, unlike serial and location,
            // which add theirs whenever their check is on.
            const QDate w = dateOf(lines.value(i, colWarranty));
            if (w.isValid())
                desc += QStringLiteral(" / ") + QLocale().toString(w, QLocale::ShortFormat);
        }
        // With the code cell shown, the row fills seven columns either way: 1 + 2 + 1 + 3 when
        // check 28 or 53 adds its cell, and 1 + 3 + 3 when neither does and the description
        // widens.
        if (c26) {
            p += codeCell;
            p += F(6, textValue(lines.value(i, colCode)));
            p += endCell;
            p += (c28 || c53) ? desc2 : desc3;
        } else {
            p += QStringLiteral("<TR>");
            p += desc3;
        }
        p += F(6, desc);
        p += endCell;
        if (c28) {
            p += centre + F(6, textValue(lines.value(i, colTaxable))) + endCell;
        } else if (c53) {
            p += centre + F(6, textValue(lines.value(i, colModel))) + endCell;
        }
        p += rightCell + F(6, c29 ? plainNumber(number(lines.value(i, colQty))) : QString()) + endCell;
        p += rightCell + F(6, c30 ? unitPrice(number(lines.value(i, colPrice))) : QString()) + endCell;
        p += rightCell;
        p += c31 ? F(6, money(number(lines.value(i, colExt)))) : QStringLiteral(" ");
        p += QStringLiteral("</TD></TR>") + kCrlf;
    }

    // Discount row.
    p += separatorTop(7, false);
    const double discountProc = number(h("DiscountProc"));
    const double discount = number(h("Discount"));
    // The caption of check 15 belongs to the comments cell that opens the next row, so this row
    // serves as its heading too.
    p += QStringLiteral("<TR ><TD align=left ><B>") + F(4, t.cap(15)) + QStringLiteral("</B></TD>") + kCrlf;
    // Check 35 captions both the percentage and the amount. On a purchase page the first caption
    // carries a percent sign, so the text is built anew without it for the second.
    QString discCaption = purchase ? t.cap(35) + QStringLiteral(" %") : t.cap(35);
    if (discountProc == 0)
        discCaption.clear();
    p += QStringLiteral("<TD></TD><TD colspan=2 align=right><B>") + F(4, discCaption) + QStringLiteral("</B></TD>");
    if (discountProc != 0)
        p += QStringLiteral("<TD  align=center>") + F(4, plainNumber(discountProc) + QStringLiteral(" %")) + QStringLiteral("</TD>");
    else if (purchase)
        p += QStringLiteral("<TD  align=center>") + F(4, QStringLiteral(" ")) + QStringLiteral("</TD>");
    discCaption = purchase ? t.cap(35) : discCaption;
    if (discount == 0)
        discCaption.clear();
    p += QStringLiteral("<TD valign=top align=right><B>") + F(4, discCaption) + QStringLiteral("</B></TD>");
    if (discount != 0)
        p += QStringLiteral("<TD valign=top align=right>") + F(4, plainNumber(discount)) + QStringLiteral("</TD></TR>");

    // Comments and totals.
    auto stored = [&](const char *column, bool asNumber) {
        return asNumber ? money(number(h(column))) : money(h(column));
    };
    // Here asNumber only switches off the null test; taxRate gets the same value either way.
    // Without it, a null rate prints a percent sign with no figure.
    auto rate = [&](const char *column, bool asNumber) {
        const QVariant v = h(column);
        if (!asNumber && (!v.isValid() || v.isNull()))
            return QStringLiteral(" %");
        return taxRate(v);
    };
    const QString blank3 = QStringLiteral("<TD></TD><TD></TD><TD></TD>");
    const QString capCell = QStringLiteral("<TD valign=top align=right><B>");
    const QString valCell = QStringLiteral("</B></TD><TD valign=top align=right>");
    const QString capCell2 = QStringLiteral("<TD  valign=top align=right><B>");
    const QString valCell2 = QStringLiteral("</B></TD><TD  valign=top align=right>");
    // The comments cell spans seven rows: subtotal, shipping, two taxes, total, paid and balance.
    // Adding or dropping a totals row means changing that span too, or the columns shift.
    p += QStringLiteral("<TR><TD colspan=2 rowspan=7 valign=top>")
         + F(5, t.on(15) ? textValue(h("Comments")) : QString()) + QStringLiteral("</TD>") + kCrlf + blank3 + capCell
         + F(4, t.cap(20)) + valCell + F(4, t.on(20) ? stored("SubTotal", purchase) : QString()) + QStringLiteral("</TD></TR>");
    p += QStringLiteral("<TR>") + blank3 + capCell + F(4, t.cap(21)) + valCell
         + F(4, t.on(21) ? stored("Shipping", purchase) : QString()) + QStringLiteral("</TD></TR>");
    // Fills the five columns left beside the comments: 2 for the caption, then the rate, an empty
    // cell and the amount.
    auto taxRow = [&](int check, const char *rateColumn, const char *taxColumn, bool asNumber) {
        const bool on = t.on(check);
        return QStringLiteral("<TR><TD colspan=2 valign=top align=right><B>") + F(4, t.cap(check))
               + QStringLiteral("</B></TD><TD valign=top align=center>") + F(4, on ? rate(rateColumn, asNumber) : QString())
               + QStringLiteral("</TD>") + capCell2 + F(4, QString()) + valCell2
               + F(4, on ? stored(taxColumn, asNumber) : QString()) + QStringLiteral("</TD></TR>");
    };
    p += taxRow(22, "TaxRate", "Tax", purchase);
    p += taxRow(23, "TaxRate2", "Tax2", false);
    p += QStringLiteral("<TR>") + blank3 + capCell2 + F(4, t.cap(24)) + valCell2
         + F(4, t.on(24) ? stored("Total", false) : QString()) + QStringLiteral("</TD></TR>");

    // Both texts stay empty unless the kind shows a paid amount, check 19 is on and a payment
    // exists. The row is written regardless, because the comments cell counts on it.
    QString paidCaption, paidAmount;
    if (showsPaid && t.on(19) && document.payments().hasRow()) {
        paidCaption = t.cap(19);
        paidAmount = money(document.paid());
    }
    const QString lowRow = QStringLiteral("<TR><TD></TD><TD></TD><TD colspan=2 valign=top align=right><B>");
    p += lowRow + F(4, paidCaption) + valCell2 + F(4, paidAmount) + QStringLiteral("</TD></TR>");
    p += lowRow + F(4, t.cap(25)) + valCell2 + F(4, t.on(25) ? stored("BalanceDue", purchase) : QString())
         + QStringLiteral("</TD></TR>");
    p += separatorTop(7, false);
    p += documentEnd();
    p += pageEnd();
    return p;
}

}

namespace Module1 {

// Serves invoices, orders, sale receipts and estimates; another kind gives an empty string.
QString SalesDocumentHtml(qint64 templateKey, const QString &kind, qint64 documentKey)
{
    return buildScreenPage(templateKey, kind, documentKey, HtmlScreenKind::Sales);
}

// The kind still has to name a purchase order, since it is checked and also handed to the document
// reader and the fonts.
QString POrderHtml(qint64 templateKey, const QString &kind, qint64 documentKey)
{
    return buildScreenPage(templateKey, kind, documentKey, HtmlScreenKind::Purchase);
}

}
