/*
 * Builds one HTML page of payment receipts by appending to a single string. PaymentReceiptHtml
 * checks the kind, loads print settings and fonts once, and calls appendPaymentTable for each key.
 * That function reads the company, the payment, the partner and the applied documents in turn and
 * writes the rows top to bottom, so the order of the appends is the layout. A missing payment row
 * ends the whole page with an empty result, while a missing company or partner only drops its
 * block.
 */
#include "mail/html/HtmlBlocks.h"
#include "core/DocumentKind.h"
#include "core/PartyAddress.h"
#include "mail/html/HtmlPages.h"
#include "rendering/DocumentReader.h"
#include "rendering/TemplateQueries.h"
#include "statements/PrintSettings.h"

// Receipts of customer and vendor payments: the company block with the
// receipt's title, number and dates, the payer or payee with account number,
// kind of payment and amount paid, the reference, the documents the payment
// was applied to, and the comments beside the total and the deposit.

namespace {

using namespace HtmlPage;

const QString kPayCrlf = QStringLiteral("\r\n");

// Appends the receipt of one payment to p. On false, p already holds the start of a table that is
// never closed, so the caller must discard the text.
bool appendPaymentTable(QString &p, const QString &kind, bool vendor, qint64 key, const Fonts &F, const PrintSettings &s)
{
    p += tableStart(kPaymentWidths);
    // The query has no condition, and only its first row is used.
    const Rows company(QStringLiteral("select CompanyName,BillingAddress1,BillingAddress2, BillingAddress3, "
                                      "BillingAddress4,Phone1 from Company"));
    // The table name is put into the text because a placeholder can stand only for a value; it
    // comes from two fixed literals, and the key is bound.
    const Rows pay(QStringLiteral("select * from ") + (vendor ? QStringLiteral("PaymentVen") : QStringLiteral("Payment"))
                       + QStringLiteral(" where PaymentKey = ?"),
                   {key});
    if (pay.isEmpty())
        return false;
    auto v = [&](const char *column) { return pay.first(QLatin1String(column)); };
    // Used twice: printed in the company block and bound as the search value for the applied
    // documents below.
    const QString payNumber = textValue(v("PaymentNomer"));

    // The title, the payment number and both dates stand in the right-hand cells of this block, so
    // without a company row they are left out too.
    if (!company.isEmpty()) {
        auto c = [&](const char *column) { return company.first(QLatin1String(column)); };
        const QString row = QStringLiteral("<TR><TD COLSPAN=3 NOWRAP VALIGN=TOP>");
        const QString sideCaption = QStringLiteral("<TD  colspan=3 valign=center align=right><B>");
        const QString sideValue = QStringLiteral("</B></TD><TD  valign=center align=right>");
        // The title and number cells have rowspan 3 and reach down over the next two address rows.
        // Those rows therefore write only their left cell, and the date cells can begin in the
        // fourth row. Adding or removing a row above the date means changing both rowspans.
        p += QStringLiteral("<TR><TD COLSPAN=3 NOWRAP VALIGN=TOP><B>") + F(2, textValue(c("CompanyName")))
             + QStringLiteral("</B></TD>") + kPayCrlf + QStringLiteral("<TD rowspan=3 colspan=3 valign=center align=right>")
             + F(1, s.label(6, kind)) + QStringLiteral("</TD><TD rowspan=3 valign=center align=right>") + F(1, payNumber)
             + QStringLiteral("</TD></TR>") + kPayCrlf;
        p += row + F(2, trimmedText(c("BillingAddress1"))) + QStringLiteral("</TD></TR>") + kPayCrlf;
        p += row + F(2, trimmedText(c("BillingAddress2"))) + QStringLiteral("</TD></TR>") + kPayCrlf;
        p += row + F(2, trimmedText(c("BillingAddress3"))) + QStringLiteral("</TD>") + kPayCrlf + sideCaption
             + F(2, s.label(3, QStringLiteral("Date:"))) + sideValue + F(2, dateValue(v("Date"))) + QStringLiteral("</TD></TR>")
             + kPayCrlf;
        p += row + F(2, trimmedText(c("BillingAddress4"))) + QStringLiteral("</TD>") + kPayCrlf + sideCaption
             + F(2, s.label(2, QStringLiteral("Date Paid:"))) + sideValue + F(2, dateValue(v("DatePaid")))
             + QStringLiteral("</TD>") + kPayCrlf + QStringLiteral("</TR>") + kPayCrlf;
        p += row + F(2, QStringLiteral("Phone:  ") + trimmedText(c("Phone1"))) + QStringLiteral("</TD>") + kPayCrlf
             + QStringLiteral("</TR>");
        p += separatorPlain();
    }

    // A payment without a partner key has no partner block.
    const QVariant partnerKey = v("Customer");
    // Stays empty without a partner key or a matching row. The account number, the kind of payment
    // and the paid amount sit beside the address, so they disappear with it.
    Rows partner;
    // The vendor query renames VendorNomer to CustomNomer, so the code below reads the account
    // number under one name for both kinds. The key itself is read from the column Customer for
    // vendors as well.
    if (partnerKey.isValid() && !partnerKey.isNull() && !partnerKey.toString().trimmed().isEmpty())
        partner = Rows((vendor ? QStringLiteral("select VendorNomer as CustomNomer,CompanyName,Phone1,")
                               : QStringLiteral("select CustomNomer,CompanyName,Phone1,"))
                           + PartyAddress::billingColumns() + QLatin1Char(',')
                           + Rendering::TemplateQueries::PartyNameColumn()
                           + (vendor ? QStringLiteral(" from Vendor where VendorKey=?")
                                     : QStringLiteral(" from Customer where CustomerKey=?")),
                       {qint64(number(partnerKey))});
    if (!partner.isEmpty()) {
        auto pt = [&](const char *column) { return partner.first(QLatin1String(column)); };
        // The party's whole address in the lines the printed receipt shows.
        const PartyAddress::Lines address =
            PartyAddress::billingLines([&](const QString &column) { return partner.first(column); });
        // Counts lines from 1 while address counts from 0, so line(1) is address[0].
        auto line = [&](int n) { return F(2, address[size_t(n - 1)].trimmed()); };
        const QString left = QStringLiteral("<TR><TD COLSPAN=4  VALIGN=TOP>");
        const QString leftBold = QStringLiteral("<TR><TD COLSPAN=4  VALIGN=TOP><B>");
        // The party by its company name, or by its full name where it has none.
        p += leftBold + F(2, s.label(0, QStringLiteral("Customer: ")) + u' ' + textValue(pt("PartyName")))
             + QStringLiteral("</B></TD>") + kPayCrlf;
        p += leftBold + F(2, QStringLiteral("Bill to: ")) + QStringLiteral("</B>") + line(1)
             + QStringLiteral("</TD>") + kPayCrlf + QStringLiteral("<TD  colspan=2 valign=top align=left><B>")
             + F(2, s.label(5, QStringLiteral("Account Number:"))) + QStringLiteral("</B>")
             + F(2, QStringLiteral("   ") + textValue(pt("CustomNomer"))) + QStringLiteral("</TD></TR>") + kPayCrlf;
        const QString rightBold = QStringLiteral("<TD  colspan=3 valign=top align=left><B>");
        p += left + line(2) + QStringLiteral("</TD>") + kPayCrlf + rightBold
             + F(2, s.label(4, QStringLiteral("Kind of payment:"))) + QStringLiteral("</B>")
             + F(2, QStringLiteral("   ") + Rendering::PaymentKindText(v("PaymentKind"), v("PaymentMethod")))
             + QStringLiteral("</TD></TR>") + kPayCrlf;
        p += left + line(3) + QStringLiteral("</TD>") + kPayCrlf + rightBold
             + F(2, s.label(18, QStringLiteral("Paid Amount:"))) + QStringLiteral("</B>")
             + F(2, QStringLiteral("   ") + money(number(v("PaidAmount")))) + QStringLiteral("</TD></TR>") + kPayCrlf;
        p += left + line(4) + QStringLiteral("</TD></TR>") + kPayCrlf;
        // The fifth address line has nothing beside it, so its row is added only when there is
        // text for it.
        if (!address[4].trimmed().isEmpty())
            p += left + line(5) + QStringLiteral("</TD></TR>") + kPayCrlf;
        p += left + F(2, QStringLiteral("Phone:  ") + trimmedText(pt("Phone1"))) + QStringLiteral("</TD>") + kPayCrlf;
    }

    p += separatorPlain();
    // From here on the rows do not depend on the partner. The reference is the payment's
    // CreditCard column.
    p += QStringLiteral("<TR><TD COLSPAN=7  VALIGN=TOP><B>") + F(2, s.label(9, QStringLiteral("Reference:")))
         + QStringLiteral("</B>") + F(2, trimmedText(v("CreditCard"))) + QStringLiteral("</TD></TR>") + kPayCrlf;
    p += QStringLiteral("<TR><TD COLSPAN=3  VALIGN=TOP><B>") + F(2, QStringLiteral("Payment Application:"))
         + QStringLiteral("</B></TD></TR>") + kPayCrlf;
    p += separatorPlain();

    // A switch that is on hides its column. Switch 0 covers two columns, document and number; the
    // applied amount has no switch and is always shown.
    const bool noDocument = s.isOn(0), noDate = s.isOn(4), noBalance = s.isOn(1), noNotes = s.isOn(2);
    const QString headCell = QStringLiteral("<TD  valign=middle align=center>");
    // A hidden column keeps its heading cell with an empty text, so the columns after it stay in
    // place.
    p += QStringLiteral("<TR>") + headCell + F(3, noDocument ? QString() : s.label(30, QStringLiteral("Document:")))
         + QStringLiteral("</TD>") + kPayCrlf + headCell + F(3, noDocument ? QString() : s.label(31, QStringLiteral("Number:")))
         + QStringLiteral("</TD>") + kPayCrlf + headCell + F(3, noDate ? QString() : s.label(32, QStringLiteral("Date")))
         + QStringLiteral("</TD>") + kPayCrlf + headCell
         + F(3, noBalance ? QString() : s.label(33, QStringLiteral("Balance Due:"))) + QStringLiteral("</TD>") + kPayCrlf
         + headCell + F(3, s.label(34, QStringLiteral("Applied Amount:"))) + QStringLiteral("</TD>") + kPayCrlf
         + QStringLiteral("<TD  colspan=2 valign=middle align=center>")
         + F(3, noNotes ? QString() : s.label(35, QStringLiteral("Notes:"))) + QStringLiteral("</TD></TR>") + kPayCrlf;
    p += separatorTop();

    // The lines are found by the payment number, not by the key that found the payment. PayDetKey
    // gives them a fixed order.
    const Rows lines(QStringLiteral("SELECT   PayDetKey,PaymentNomer,InvKey,Payment, InvNomer, Date,  BalanceDue, PaidAmount,"
                                    "Notes, PaidAmount as OldPaid FROM  ")
                         + (vendor ? QStringLiteral("PaymentDetailVen") : QStringLiteral("PaymentDetail"))
                         + QStringLiteral(" where PaymentNomer =? ORDER BY  PayDetKey"),
                     {payNumber});
    const QString endCell = QStringLiteral("</TD>") + kPayCrlf;
    for (qsizetype i = 0; i < lines.count(); ++i) {
        auto l = [&](const char *column) { return lines.value(i, QLatin1String(column)); };
        // Both branches open the table row and fill exactly two cells. The cells appended after
        // them rely on that.
        if (!noDocument)
            p += QStringLiteral("<TR><TD  align=left>") + F(6, textValue(l("Payment"))) + endCell
                 + QStringLiteral("<TD  align=right>") + F(6, textValue(l("InvNomer"))) + endCell;
        else
            p += QStringLiteral("<TR><TD ></TD><TD></TD>");
        // The conditional binds more loosely than +, so endCell belongs only to the shown case;
        // the hidden case closes its own cell. The balance and notes below work the same way.
        p += noDate ? QStringLiteral("<TD ></TD>") : QStringLiteral("<TD  align=center>") + F(6, dateValue(l("Date"))) + endCell;
        p += noBalance ? QStringLiteral("<TD ></TD>")
                       : QStringLiteral("<TD  align=right>") + F(6, money(number(l("BalanceDue")))) + endCell;
        // This is the amount of the detail line; the PaidAmount in the partner block comes from
        // the payment row.
        p += QStringLiteral("<TD  align=right>") + F(6, money(number(l("PaidAmount")))) + endCell;
        // Either case must close the row. With notes hidden it ends after five cells, without the
        // two columns that the notes would span.
        p += noNotes ? QStringLiteral("</TR>")
                     : QStringLiteral("<TD colspan=2 align=left>") + F(6, textValue(l("Notes"))) + QStringLiteral("</TD></TR>")
                           + kPayCrlf;
    }

    p += separatorTop(7, false);
    // Total is the payment's own column, not a sum of the lines above. The comments cell opens a
    // second row, which is left unclosed so that the deposit cells can follow in it; both branches
    // below end that row.
    p += QStringLiteral("<TR ><TD colspan=3 align=left ><B>") + F(4, s.label(20, QStringLiteral("Comments:")))
         + QStringLiteral("</B></TD>") + kPayCrlf + QStringLiteral("<TD align=right ><B>")
         + F(4, s.label(17, QStringLiteral("Total:"))) + QStringLiteral("</B></TD>") + kPayCrlf
         + QStringLiteral("<TD valign=top align=right>") + F(4, money(number(v("Total")))) + QStringLiteral("</TD></TR>")
         + QStringLiteral("<TR><TD colspan=3 rowspan=5 valign=top>") + F(5, textValue(v("Comments"))) + QStringLiteral("</TD>")
         + kPayCrlf;
    // Any value of the deposit switch but 0 leaves the deposit out.
    if (PrintSettings::leadingNumber(s.value(QStringLiteral("Check3"), QStringLiteral("0"))) == 0)
        p += QStringLiteral("<TD align=right ><B>") + F(4, s.label(19, QStringLiteral("Deposit:"))) + QStringLiteral("</B></TD>")
             + kPayCrlf + QStringLiteral("<TD valign=top align=right>") + F(4, money(number(v("Deposit"))))
             + QStringLiteral("</TD></TR>");
    else
        p += QStringLiteral("</TR>");
    p += separatorTop(7, false);
    p += documentEnd();
    return true;
}

}

namespace Module1 {

QString PaymentReceiptHtml(const QString &kind, const QList<qint64> &printKeys)
{
    const std::optional<DocumentKind> documentKind = documentKindFromName(kind);
    // An unknown kind gives an empty optional, which equals neither value, so the test below
    // rejects it along with the other document kinds.
    const bool vendor = documentKind == DocumentKind::PaymentVen;
    if (!vendor && documentKind != DocumentKind::Payment)
        return {};
    // Settings and fonts depend on the kind alone, so one pair serves all keys.
    const PrintSettings settings(kind);
    const Fonts F(kind);
    QString p = HtmlPage::head();
    // One missing payment empties the whole result: for keys 5 and 9 with no row for 9, the
    // finished receipt of 5 is dropped as well. An empty key list, however, gives a page with head
    // and end but no receipt, not an empty text.
    for (qint64 key : printKeys)
        if (!appendPaymentTable(p, kind, vendor, key, F, settings))
            return {};
    p += pageEnd();
    return p;
}

}
