/*
 * Renders statements for a list of customers or vendors as one HTML string, and supplies the date
 * parser and SQL texts behind them. StatementHtml checks the kind and both dates, reads captions
 * and hidden columns once, then adds a complete table for each key. The queries of the two partner
 * kinds differ in tables and columns, but the fields are read under common names, so one rendering
 * path serves both. The header balances sum everything up to a date, while the two lists cover the
 * period alone. CustomerBalanceAtDate stands apart, with its own filters and another payment
 * column, so its figure can differ from the statement's.
 */
#include "mail/html/HtmlBlocks.h"
#include "core/PartyAddress.h"
#include "mail/html/HtmlPages.h"
#include "rendering/TemplateQueries.h"
#include "statements/PrintSettings.h"

#include <QLocale>

#include <stdexcept>

// Statements of customers and vendors for a period: the company block with
// the period and the beginning and current balances, the partner, the
// partner's documents of the period with what was paid on each, and the
// payments of the period, each list with a totals row. Every document and
// payment of the partner counts here, whatever its status; the balances
// subtract the part of each payment applied to documents.

namespace {

using namespace HtmlPage;

const QString kStCrlf = QStringLiteral("\r\n");

// Turns the invalid date that periodDate returns for bad text into an exception, so the callers
// stop before a query is bound to it.
QDate requirePeriodDate(const QString &text)
{
    const QDate d = HtmlPage::periodDate(text);
    if (!d.isValid())
        throw std::invalid_argument(("Not a date: " + text).toStdString());
    return d;
}

}

namespace HtmlPage {

// Reads the month first, then the day, then a year of two or four digits, so 03/15/24 is 15 March
// 2024. The separator may be any character that is not a digit, as long as both are the same. Text
// that does not fit gives an invalid date and no exception.
QDate periodDate(const QString &text)
{
    const QString t = text.trimmed();
    // The length is tested first because positions 2 and 5 must exist before they are read.
    // 03/15-24 fails for its unequal separators.
    if (t.size() < 8 || t[2] != t[5] || t[2].isDigit())
        return {};
    bool okM = false, okD = false, okY = false;
    const int m = t.mid(0, 2).toInt(&okM);
    const int d = t.mid(3, 2).toInt(&okD);
    int y = 0;
    if (t.size() == 8) {
        y = t.mid(6, 2).toInt(&okY);
        // Two-digit years turn at 30: 29 becomes 2029 and 30 becomes 1930.
        y += y < 30 ? 2000 : 1900;
    } else if (t.size() == 10) {
        y = t.mid(6, 4).toInt(&okY);
    }
    // A text of nine characters, or of more than ten, took neither branch above, so okY is still
    // false and it is refused here.
    if (!okM || !okD || !okY)
        return {};
    // QDate checks the calendar itself: 02/30/2024 passes the number tests but still comes out as
    // an invalid date.
    return QDate(y, m, d);
}

// The placeholders are positional, so callers must bind in the right order: date then partner for
// the four sums, partner then both dates for the two lists, the key alone for the partner and
// nothing for the company.
StatementQueries statementQueries(bool vendor)
{
    // Only these fixed names are joined into the SQL text; dates and keys are bound as values.
    const QString docTable = vendor ? QStringLiteral("Receiver") : QStringLiteral("Invoice");
    const QString docPartner = vendor ? QStringLiteral("Vendor") : QStringLiteral("Customer");
    const QString payTable = vendor ? QStringLiteral("PaymentVen") : QStringLiteral("Payment");
    StatementQueries q;
    // The strict comparison keeps documents of the first day out of the beginning balance, as they
    // belong to the period and its list. The sums up to a date use <= so that the last day counts
    // in the current balance.
    q.docSumBefore = QStringLiteral("SELECT Sum(Total) AS SumTotal from ") + docTable
                     + QStringLiteral(" WHERE (Date < ?) AND ") + docPartner + QStringLiteral("=?");
    q.docSumUpTo = QStringLiteral("SELECT Sum(Total) AS SumTotal from ") + docTable
                   + QStringLiteral(" WHERE (Date <= ?) AND ") + docPartner + QStringLiteral("=?");
    // Both payment tables are filtered by a column named Customer, PaymentVen included, so
    // docPartner must not be used here.
    q.paySumBefore = QStringLiteral("SELECT Sum(Total) AS SumTotal from ") + payTable
                     + QStringLiteral(" WHERE (Date < ?) AND Customer=?");
    q.paySumUpTo = QStringLiteral("SELECT Sum(Total) AS SumTotal from ") + payTable
                   + QStringLiteral(" WHERE (Date <= ?) AND Customer=?");
    q.company = QStringLiteral("select CompanyName,BillingAddress1,BillingAddress2, BillingAddress3, "
                               "BillingAddress4,Phone1 from Company");
    // The partner's name as the page prints it (PartyName): its company
    // name, or its full name where it has none; and its whole address.
    q.partner = QStringLiteral("select CompanyName,Phone1,") + PartyAddress::billingColumns() + QLatin1Char(',')
                + Rendering::TemplateQueries::PartyNameColumn()
                + (vendor ? QStringLiteral(" from Vendor where VendorKey = ?")
                          : QStringLiteral(" from Customer where CustomerKey = ?"));
    // Listed by date, then in the order they were entered.
    q.documents =
        vendor ? QStringLiteral("SELECT Receiver.ReceiverKey, Receiver.Date, Receiver.ReceiverNomer as InvNomer,Receiver.Total, "
                                "Receiver.Notes,Sum(PaymentDetailVenR.PaidAmount) AS Paid from Receiver LEFT JOIN "
                                "PaymentDetailVenR ON PaymentDetailVenR.InvKey = Receiver.ReceiverKey WHERE Receiver.Vendor=? "
                                "And Receiver.Date>=? AND Receiver.Date<=? Group by Receiver.ReceiverKey, Receiver.Date, "
                                "Receiver.Vendor, Receiver.ReceiverNomer,Receiver.Total,Receiver.Notes "
                                "ORDER BY Receiver.Date, Receiver.ReceiverKey")
               : QStringLiteral("SELECT Invoice.InvKey, Invoice.Date, Invoice.InvNomer,Invoice.Total, Invoice.Notes,"
                                "Sum(PaymentDetaili.PaidAmount) AS Paid from Invoice LEFT JOIN PaymentDetaili ON "
                                "PaymentDetaili.InvKey = Invoice.InvKey WHERE Invoice.Customer=? And Invoice.Date>=? AND "
                                "Invoice.Date<=? Group by Invoice.InvKey, Invoice.Date, Invoice.Customer, Invoice.InvNomer,"
                                "Invoice.Total,Invoice.Notes ORDER BY Invoice.Date, Invoice.InvKey");
    // All columns are selected, and the page reads Date, PaymentNomer, Comments, Total, PaidAmount
    // and Deposit by name, so both payment tables need them. PaymentKey settles the order of
    // payments made on the same day.
    q.payments = QStringLiteral("SELECT * from ") + payTable
                 + QStringLiteral(" Where Customer=? And Date>=? AND Date<=? ORDER BY Date, PaymentKey");
    return q;
}

}

namespace Module1 {

// An unknown kind gives an empty string before the dates are looked at, and the comparison minds
// upper and lower case. A bad date throws std::invalid_argument. With no keys the result is a page
// without tables.
QString StatementHtml(const QString &kind, const QString &dateFrom, const QString &dateTo,
                      const QList<qint64> &printKeys)
{
    const bool vendor = kind == QLatin1String("Vendor");
    if (!vendor && kind != QLatin1String("Customer"))
        return {};
    const QDate d1 = requirePeriodDate(dateFrom), d2 = requirePeriodDate(dateTo);
    const HtmlPage::StatementQueries q = HtmlPage::statementQueries(vendor);

    const PrintSettings s(kind);
    auto hidden = [&](const char *column) { return FixedColumnHidden(kind, QLatin1String(column)); };
    const Fonts F(kind);

    // The captions and switches are the same for every key: read them once.
    const QString title = s.label(6, kind);
    const QString fromCaption = s.label(0, QStringLiteral("Date from: "));
    const QString toCaption = s.label(1, QStringLiteral(" to: "));
    const QString beginCaption = s.label(2, QStringLiteral("Begining balance:"));
    const QString currentCaption = s.label(3, QStringLiteral("Current balance:"));
    const QString partnerCaption = s.label(4, QStringLiteral("Customer: "));
    // A hidden column loses its heading, its texts and its total but keeps its cells, so the grid
    // stays six columns wide. Date and Total have no switch in either list.
    const bool noInv = hidden("INV#"), noComment = hidden("COMMENT"), noPaidAmount = hidden("PAIDAMOUNT"),
               noBalance = hidden("BALANCEDUE");
    const std::array<QString, 6> docHeads = {
        s.label(30, QStringLiteral("Date")), noInv ? QString() : s.label(31, QStringLiteral("Invoice #")),
        noComment ? QString() : s.label(32, QStringLiteral("Comment")), s.label(33, QStringLiteral("Total")),
        noPaidAmount ? QString() : s.label(34, QStringLiteral("Paid Amount")),
        noBalance ? QString() : s.label(35, QStringLiteral("Balance Due"))};
    const bool noPay = hidden("PAY#"), noPayComment = hidden("COMMENTR"), noApplied = hidden("APPLAY"),
               noDeposit = hidden("DEPOSIT");
    // Captions, shown flags and cell values are matched by position alone: caption 23 stands over
    // Total, 24 over PaidAmount and 25 over Deposit. Moving one means moving the others in the
    // call of listRow as well.
    const std::array<QString, 6> payHeads = {
        s.label(20, QStringLiteral("Date")), noPay ? QString() : s.label(21, QStringLiteral("Payment #")),
        noPayComment ? QString() : s.label(22, QStringLiteral("Comment")), s.label(23, QStringLiteral("Applied Total")),
        noApplied ? QString() : s.label(24, QStringLiteral("Paid Amount")),
        noDeposit ? QString() : s.label(25, QStringLiteral("Deposit"))};
    // Written from the parsed dates in the short format of the locale, so the page may show the
    // period differently from the text passed in.
    const QString periodFrom = QLocale().toString(d1, QLocale::ShortFormat);
    const QString periodTo = QLocale().toString(d2, QLocale::ShortFormat);

    QString p = HtmlPage::head();
    for (qint64 key : printKeys) {
        // Binds the date before the key, as the sum queries expect. A sum without grouping returns
        // one row even when nothing matches, with a null SumTotal.
        auto sum = [&](const QString &sql, const QDate &d) {
            return number(Rows(sql, {d, key}).first(QStringLiteral("SumTotal")));
        };
        // With documents of 500 and payments of 200 before the first day, the beginning balance is
        // 300. If the period adds 100 in documents and 50 in payments, the current balance is 600
        // - 250 = 350. It is summed anew from the start, not carried on from the beginning
        // balance.
        const double beginning = sum(q.docSumBefore, d1) - sum(q.paySumBefore, d1);
        const double current = sum(q.docSumUpTo, d2) - sum(q.paySumUpTo, d2);

        p += tableStart(kStatementWidths);
        const Rows company(q.company);
        // Ends the whole call, so tables already built for earlier keys are dropped as well.
        if (company.isEmpty())
            return {};
        auto c = [&](const char *column) { return company.first(QLatin1String(column)); };
        const QString row = QStringLiteral("<TR><TD COLSPAN=3 NOWRAP VALIGN=TOP>");
        // The title spans three rows, so the next two write only their address cell, and the
        // period captions start beside the third address line.
        p += QStringLiteral("<TR><TD COLSPAN=3 NOWRAP VALIGN=TOP><B>") + F(2, textValue(c("CompanyName")))
             + QStringLiteral("</B></TD>") + kStCrlf + QStringLiteral("<TD rowspan=3 colspan=3 valign=center align=right>")
             + F(1, title) + QStringLiteral("</TD></TR>") + kStCrlf;
        p += row + F(2, trimmedText(c("BillingAddress1"))) + QStringLiteral("</TD></TR>") + kStCrlf;
        p += row + F(2, trimmedText(c("BillingAddress2"))) + QStringLiteral("</TD></TR>") + kStCrlf;
        // The right half is three cells here: the first caption, the start date, and one cell that
        // holds the second caption together with the end date.
        p += row + F(2, trimmedText(c("BillingAddress3"))) + QStringLiteral("</TD>") + kStCrlf
             + QStringLiteral("<TD  colspan=1 valign=center align=left><B>") + F(2, fromCaption)
             + QStringLiteral("</B></TD><TD  valign=center align=right>") + F(2, periodFrom) + QStringLiteral("</TD>") + kStCrlf
             + QStringLiteral("<TD  colspan=1 valign=center align=right>")
             + F(2, toCaption + u' ' + periodTo) + QStringLiteral("</TD></TR>") + kStCrlf;
        // Caption and value take 2 + 1 columns, the right half of the six. The pair is shared by
        // the beginning and current balance rows.
        const QString balanceCaption = QStringLiteral("<TD  colspan=2 valign=center align=left><B>");
        const QString balanceValue = QStringLiteral("</B></TD><TD  valign=center align=right>");
        p += row + F(2, trimmedText(c("BillingAddress4"))) + QStringLiteral("</TD>") + kStCrlf + balanceCaption
             + F(2, beginCaption) + balanceValue + F(2, money(beginning))
             + QStringLiteral("</TD>") + kStCrlf + QStringLiteral("</TR>") + kStCrlf;
        p += row + F(2, QStringLiteral("Phone:  ") + trimmedText(c("Phone1"))) + QStringLiteral("</TD>") + kStCrlf
             + balanceCaption + F(2, currentCaption) + balanceValue + F(2, money(current))
             + QStringLiteral("</TD>") + kStCrlf + QStringLiteral("</TR>");
        p += separatorPlain(6);

        const Rows partner(q.partner, {key});
        p += QStringLiteral("<TR><TD COLSPAN=1  VALIGN=TOP></TD><TD colspan=1><B>") + F(2, partnerCaption)
             + QStringLiteral("</B></TD><TD colspan=4>") + F(2, QStringLiteral("  ") + textValue(partner.first(QStringLiteral("PartyName"))))
             + QStringLiteral("</TD></TR>") + kStCrlf;
        // The partner's whole address in the lines an invoice prints it in
        // (a row for the fifth only where there is one), then its phone.
        const PartyAddress::Lines address =
            PartyAddress::billingLines([&](const QString &column) { return partner.first(column); });
        QStringList partnerRows;
        // The first four lines get a row even when blank. A partner with two filled lines
        // therefore still takes five rows: four for the address and one for the phone.
        for (size_t i = 0; i < address.size(); ++i)
            if (i < 4 || !address[i].trimmed().isEmpty())
                partnerRows << address[i].trimmed();
        partnerRows << trimmedText(partner.first(QStringLiteral("Phone1")));
        // as_const keeps the range loop from detaching the list, which is not changed here.
        for (const QString &text : std::as_const(partnerRows))
            p += QStringLiteral("<TR><TD COLSPAN=2  VALIGN=TOP></TD><TD colspan=4>") + F(2, text) + QStringLiteral("</TD></TR>")
                 + kStCrlf;
        p += separatorPlain(6);
        p += separatorSpaced(6);

        const QString headCell = QStringLiteral("<TD  valign=middle align=center>");
        auto headRow = [&](const std::array<QString, 6> &heads) {
            return QStringLiteral("<TR>") + headCell + F(3, heads[0]) + QStringLiteral("</TD>") + kStCrlf
                   + QStringLiteral("<TD colspan=1 valign=middle align=center>") + F(3, heads[1]) + QStringLiteral("</TD>")
                   + kStCrlf + headCell + F(3, heads[2]) + QStringLiteral("</TD>") + kStCrlf + headCell + F(3, heads[3])
                   + QStringLiteral("</TD>") + kStCrlf + headCell + F(3, heads[4]) + QStringLiteral("</TD>") + kStCrlf
                   + headCell + F(3, heads[5]) + QStringLiteral("</TD></TR>") + kStCrlf;
        };
        // The last two amounts arrive as finished text so that a caller can pass an empty string
        // for a hidden column. The first is a number, because the Total column is always shown.
        auto totalsRow = [&](double total, const QString &paid, const QString &rest) {
            return separatorTop(6, false) + QStringLiteral("<TR><TD colspan=2 align=right><B>Total:</B></TD><TD></TD>") + kStCrlf
                   + QStringLiteral("<TD align=right><B>") + money(total) + QStringLiteral("</B></TD>") + kStCrlf
                   + QStringLiteral("<TD align=right><B>") + paid + QStringLiteral("</B></TD>") + kStCrlf
                   + QStringLiteral("<TD align=right><B>") + rest + QStringLiteral("</B></TD></TR>") + kStCrlf;
        };
        // One list row; a hidden cell keeps its tags and loses its text.
        auto listRow = [&](int group, const std::array<QString, 6> &cells, const std::array<bool, 6> &shown) {
            // Alignment by position: the date centred, two texts to the left, three amounts to the
            // right. Both lists share it, so their columns must keep this pattern.
            static const char *const starts[6] = {"<TD  align=center>", "<TD  align=left>", "<TD  align=left>",
                                                  "<TD  align=right>", "<TD  align=right>", "<TD  align=right>"};
            QString r = QStringLiteral("<TR>");
            for (int i = 0; i < 6; ++i) {
                r += QLatin1String(starts[i]);
                if (shown[size_t(i)])
                    r += F(group, cells[size_t(i)]);
                r += i == 5 ? QStringLiteral("</TD></TR>") : QStringLiteral("</TD>");
                r += kStCrlf;
            }
            return r;
        };

        p += headRow(docHeads);
        p += separatorTop(6);
        // The left join keeps documents without payments, with a null Paid. Paid adds up the
        // payment details of a document with no condition on their date, so it can include a
        // payment made after the period.
        const Rows docs(q.documents, {key, d1, d2});
        double docTotal = 0, docPaid = 0;
        for (qsizetype i = 0; i < docs.count(); ++i) {
            const double total = number(docs.value(i, QStringLiteral("Total")));
            const double paid = number(docs.value(i, QStringLiteral("Paid")));
            // The balance is worked out here and not read from the document: a total of 100 with
            // 40 paid shows 60.
            p += listRow(6,
                         {shortDate(docs.value(i, QStringLiteral("Date"))), textValue(docs.value(i, QStringLiteral("InvNomer"))),
                          textValue(docs.value(i, QStringLiteral("Notes"))), money(total), money(paid), money(total - paid)},
                         {true, !noInv, !noComment, true, !noPaidAmount, !noBalance});
            // The sums add the numbers themselves and not the formatted texts, so rounding for
            // display does not build up in the totals row.
            docTotal += total;
            docPaid += paid;
        }
        // These totals cover the listed documents only and need not match the header: the balance
        // here takes off what was paid on these documents, while the current balance takes off
        // payments by their own date.
        p += totalsRow(docTotal, noPaidAmount ? QString() : money(docPaid), noBalance ? QString() : money(docTotal - docPaid));
        p += separatorTop(6);
        p += separatorTop(6);

        p += headRow(payHeads);
        p += separatorTop(6);
        const Rows pays(q.payments, {key, d1, d2});
        double payTotal = 0, payPaid = 0;
        for (qsizetype i = 0; i < pays.count(); ++i) {
            const double total = number(pays.value(i, QStringLiteral("Total")));
            const double paid = number(pays.value(i, QStringLiteral("PaidAmount")));
            p += listRow(5,
                         {shortDate(pays.value(i, QStringLiteral("Date"))), textValue(pays.value(i, QStringLiteral("PaymentNomer"))),
                          textValue(pays.value(i, QStringLiteral("Comments"))), money(total), money(paid),
                          money(number(pays.value(i, QStringLiteral("Deposit"))))},
                         {true, !noPay, !noPayComment, true, !noApplied, !noDeposit});
            payTotal += total;
            payPaid += paid;
        }
        // The deposit total is derived, not added up from the Deposit cells: 100 paid with 80
        // applied gives 20. It agrees with the cells above as long as each Deposit equals
        // PaidAmount less Total.
        p += totalsRow(payTotal, noApplied ? QString() : money(payPaid), noDeposit ? QString() : money(payPaid - payTotal));
        p += separatorTop(6);
        p += separatorTop(6, false);
        // Closes the table of this key. The page head and pageEnd are written once, outside the
        // loop, around the tables of all keys.
        p += documentEnd();
    }
    p += pageEnd();
    return p;
}

// Counts only invoices with Status 0 and TxnType 0 and payments with Status 0, and subtracts
// PaidAmount where the statement subtracts Total. An invoice of 100 and a payment with PaidAmount
// 120 and Total 100 give -20 here but 0 by the statement's sums. Text that is not a date throws
// std::invalid_argument.
double CustomerBalanceAtDate(qint64 customerKey, const QString &date, bool inclusive)
{
    const QDate d = requirePeriodDate(date);
    // An operator cannot be a bound value, so one of two fixed texts is joined into the SQL. With
    // inclusive false the balance is the one before the given day begins; with true that day
    // counts as well.
    const QString cmp = inclusive ? QStringLiteral("<=") : QStringLiteral("<");
    const Rows invoices(QStringLiteral("SELECT Sum(Total) AS SumTotal from Invoice WHERE Status=0 and TxnType=0  AND (Date ")
                            + cmp + QStringLiteral(" ?) AND Customer=?"),
                        {d, customerKey});
    const Rows payments(QStringLiteral("SELECT Sum(Total) AS SumTotal,Sum(PaidAmount) AS SumPaidAmount from Payment "
                                       "WHERE Status=0 AND (Date ")
                            + cmp + QStringLiteral(" ?) AND Customer=?"),
                        {d, customerKey});
    // A negative result means that the payments exceed the invoices.
    return number(invoices.first(QStringLiteral("SumTotal"))) - number(payments.first(QStringLiteral("SumPaidAmount")));
}

}
