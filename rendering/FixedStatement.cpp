/*
 * Builds a partner's statement by running sum and list queries and turning the results into texts,
 * lines and a logo on the page lists. The header, the document list, the payment list and the
 * footer are separate routines linked through YCursor: the header and both lists leave in it the
 * height where the next part can start, and that value is meant to come back as the next part's y.
 * DocPage is the page being filled and DocPageNo the number printed on it, so a routine that runs
 * out of room raises DocPage before it places continuation heads. Both lists send their rows
 * through addStatementRow, which returns how many row heights it used so that the caller can
 * advance. The numbered switches are read from the settings again in each routine, so a head and
 * its rows agree only while they use the same numbers.
 */
#include "core/Module1.h"
#include "core/PartyAddress.h"
#include "platform/Dialogs.h"
#include "rendering/FieldValues.h"
#include "rendering/FixedPreview.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <cmath>

#include <exception>
#include <stdexcept>

// Customer and vendor statements in the fixed layout: the header with the
// period and the two balances, the partner's documents of the period with what
// was paid on each, the partner's payments of the period, each list with a
// totals row and continuation heads on new pages, and the free-text footer.
// Only approved rows (status 0) count in the balances; a customer's sales
// receipts, work orders and transfers stay out of everything.

namespace Rendering {

namespace {

// A period text mm/dd/yy as a date: month and day read as whole numbers (0
// when not numeric) and carried over as a calendar does (month 0 is December
// of the year before, day 0 the last day of the month before); a year that is
// not a number is an error.
QDate statementPeriodDate(const QString &text, bool end = false)
{
    // A bound left open (no date chosen for it) reaches back to the first
    // document, or forward past the last one.
    if (text.trimmed().isEmpty())
        return end ? QDate(9999, 12, 31) : QDate(1753, 1, 1);
    // Reads one part as a whole number and gives 0 when it is not one; ok may be null when the
    // caller does not care, as for month and day.
    const auto whole = [](const QString &part, bool *ok) {
        bool good = false;
        const int v = part.trimmed().toInt(&good);
        if (ok)
            *ok = good;
        return good ? v : 0;
    };
    bool yearOk = false;
    int year = whole(text.mid(6, 2), &yearOk);
    // Month and day fall back to 0 and are carried over, but without a year no sensible date is
    // left, so the whole period is refused. Callers that parse the period before placing anything
    // therefore leave no half-drawn statement.
    if (!yearOk)
        throw std::runtime_error("Type mismatch: the statement period \"" + text.toStdString() + "\" has no year");
    // Two-digit years pivot at 30: "29" becomes 2029 and "30" becomes 1930.
    year += year < 30 ? 2000 : 1900;
    const int month = whole(text.mid(0, 2), nullptr);
    const int day = whole(text.mid(3, 2), nullptr);
    // Starting from 1 January and adding months, then days, makes out-of-range parts roll over
    // instead of giving an invalid date. "03/15/24" goes to 1 March and then 14 days on, to 15
    // March 2024; "02/30/23" goes to 1 February plus 29 days, which is 2 March 2023.
    return QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
}

QString statementText(const QVariant &v)
{
    return Module1::NzText(v).toString();
}

bool statementSwitch(const PrintSettings &s, int n)
{
    return s.isOn(n);
}

// Font group k with its bold flag defaulting to bold when the key is missing
// (the heads of continuation pages and of the payment list).
PrintSettings::Font statementHeadFont(const PrintSettings &s, int k)
{
    PrintSettings::Font f = s.font(k, PrintSettings::FontUse::Printed);
    // The control character serves as a default that no real setting is expected to hold, so
    // getting it back means the key is missing. A key that is present, even with a blank value,
    // keeps the bold flag that s.font read.
    if (s.value(QStringLiteral("Font%1Bold").arg(k), QStringLiteral("\x01")) == QStringLiteral("\x01"))
        f.bold = true;
    return f;
}

// Runs a query that returns one aggregate row and gives the named column as a number. An SQL Sum
// over no matching rows is null, not 0, so the value passes through the Nz helpers before it
// enters any arithmetic.
double statementSum(const QString &sql, const QVariantList &params, const QString &column)
{
    const DataSource rows = OpenDataSource(sql, params);
    return rows.hasRow() ? Module1::NzDouble(Module1::NzNumber(rows.value(0, column))) : 0.0;
}

}

// Gathers the settings that hold for a whole list, so they are not read again for each row. The
// column flags come from the caller because the two lists use different switch numbers; switches 5
// (column dividers) and 6 (row rules) are common to both. The cells stay empty here and are filled
// per row.
FixedPreview::StatementRow FixedPreview::statementRowOf(const PrintSettings &s, bool noNumber, bool noComment,
                                                       bool noPaid)
{
    StatementRow row;
    row.font = s.font(6, PrintSettings::FontUse::Printed);
    row.noNumber = noNumber;
    row.noComment = noComment;
    row.noPaid = noPaid;
    row.noColumns = statementSwitch(s, 5);
    row.noRows = statementSwitch(s, 6);
    return row;
}

// An open bound prints as an empty text, so the far-off dates that stand for it in the queries
// never reach the paper. Any other text is parsed as for the queries and can throw when its year
// is not a number.
QString FixedPreview::statementDateText(const QString &period) const
{
    if (period.trimmed().isEmpty())
        return {};
    return FormatValue(QVariant(QDateTime(statementPeriodDate(period), QTime(0, 0))), QStringLiteral("Short Date"),
                       formats);
}

// Gives the width of the text in twips, rounded to a whole number. Blanks at either end are not
// counted. The font is set on the shared m_measure at every call, so the result does not depend on
// what was measured before, but the measurer is left with this font.
qint32 FixedPreview::measuredWidth(const PrintSettings::Font &f, const QString &text)
{
    m_measure.setFont(f.name, float(f.size), f.bold, f.italic);
    return qint32(std::lround(m_measure.width(text.trimmed())));
}

// Prints the page number at the top right, ending at 9600, in size 8 with the name and slant of
// font group 3. It also raises DocPageNo, so it must run exactly once for each page started; a
// second call would skip a number.
void FixedPreview::addStatementPageLabel(const PrintSettings &s, qint32 color, const QString &prefix)
{
    const PrintSettings::Font f3 = s.font(3, PrintSettings::FontUse::Printed);
    PrintSettings::Font f;
    f.name = f3.name;
    f.italic = f3.italic;
    f.size = 8;
    f.color = color;
    DocPageNo += 1;
    addText(f, 9600, 0, prefix + QStringLiteral("      Page ") + FixedNumberText(DocPageNo), true);
}

// Places the header of the first page and the head of the document list. Both period bounds are
// parsed and the balance queries run before the first text is added, because either may throw.
void FixedPreview::CreateStatement(qint32 key)
{
    const PrintSettings s = settings();
    const bool vendor = pbRegim == QLatin1String("Vendor");
    const QDate from = statementPeriodDate(pbDateFrom);
    const QDate to = statementPeriodDate(pbDateTo, true);

    // The balances, before anything is placed: a failing query places nothing.
    const QString docs = vendor ? QStringLiteral("SELECT Sum(Total) AS SumTotal from Receiver WHERE Status=0 AND ")
                                : QStringLiteral("SELECT Sum(Total) AS SumTotal from Invoice WHERE Status=0 and TxnType=0 AND ");
    const QString docPartner = vendor ? QStringLiteral(") AND Vendor=?") : QStringLiteral(") AND Customer=?");
    const QString pays = QStringLiteral("SELECT Sum(Total) AS SumTotal,Sum(PaidAmount) AS SumPaidAmount from ")
        + (vendor ? QStringLiteral("PaymentVen") : QStringLiteral("Payment")) + QStringLiteral(" WHERE Status=0 AND ");
    // Both payment tables hold the partner in a column called Customer, for vendors too; only the
    // document tables differ in the column name.
    const QString payPartner = QStringLiteral(") AND Customer=?");
    const QString sumTotal = QStringLiteral("SumTotal"), sumPaid = QStringLiteral("SumPaidAmount");
    // The opening balance is strictly before the start date, the current one up to and including
    // the end date, so a document dated on the first day belongs to the period and not to the
    // opening. Payments count with PaidAmount, not Total. With documents of 500 before and 300
    // within the period, and payments of 200 before and 100 within, opening is 500 - 200 = 300 and
    // current is 800 - 300 = 500.
    const double opening = statementSum(docs + QStringLiteral("(Date < ?") + docPartner, {from, key}, sumTotal)
        - statementSum(pays + QStringLiteral("(Date < ?") + payPartner, {from, key}, sumPaid);
    const double current = statementSum(docs + QStringLiteral("(Date <= ?") + docPartner, {to, key}, sumTotal)
        - statementSum(pays + QStringLiteral("(Date <= ?") + payPartner, {to, key}, sumPaid);

    const PrintSettings::Font f1 = s.font(1, PrintSettings::FontUse::Printed);
    const PrintSettings::Font f2 = s.font(2, PrintSettings::FontUse::Printed);
    PrintSettings::Font f2b = f2;
    f2b.bold = true;

    // Switch 7 turned on leaves the logo out. Left and Top are absolute here, so the margins are
    // added by hand, unlike the offsets given to addText and addLine.
    if (!statementSwitch(s, 7)) {
        PagePicture p;
        p.Left = float(LeftMargin + 3175);
        p.Top = float(TopMargin + 15);
        p.Width = 1440;
        p.Height = 1440;
        p.Holder = Picture1;
        p.Page = DocPage;
        PagePictures.append(p);
    }
    addText(f1, 5000, 405, s.label(6, QStringLiteral("Statement")));

    // A partner without a company name is shown under the full name.
    QString name = statementText(field(QStringLiteral("CompanyName")));
    if (name.trimmed().isEmpty())
        name = statementText(field(QStringLiteral("FullName"))).trimmed();
    addText(f2b, 3000, 1900, s.label(4, pbRegim) + QStringLiteral(" :  ") + name);
    // The partner's whole address, city, state, postal code and country
    // included, in the lines an invoice prints it in; the balance views carry
    // the address lines only, so the address is read from the partner's own
    // row. Four lines keep their 250 twips; a fifth shares the room down to
    // the phone row, each line an em high.
    const DataSource partner = OpenDataSource(
        QStringLiteral("select ") + PartyAddress::billingColumns()
            + (vendor ? QStringLiteral(" from Vendor where VendorKey = ?") : QStringLiteral(" from Customer where CustomerKey = ?")),
        {key});
    const PartyAddress::Lines address =
        PartyAddress::billingLines([&](const QString &column) { return partner.value(0, column); });
    const bool fifth = !address[4].trimmed().isEmpty();
    // Five lines must end above the phone row at 3150. A point is 20 twips, so for a size 10 font
    // the step is (1000 - 200) / 4 = 200: the lines start at 2150, 2350, 2550, 2750 and 2950, and
    // the last has its 200 twips down to 3150.
    const qint32 addressStep = fifth ? std::min<qint32>(250, (3150 - 2150 - qint32(std::lround(f2.size * 20))) / 4) : 250;
    for (int i = 0; i < (fifth ? 5 : 4); ++i)
        addText(f2, 3000, 2150 + i * addressStep, address[size_t(i)]);
    addText(f2, 3000, 3150, QStringLiteral("Phone: ") + statementText(field(QStringLiteral("Phone1"))));

    // The period: each part moves right by the width of the one before it.
    const QString fromCaption = s.label(0, QStringLiteral("Date from:"));
    const QString toCaption = s.label(1, QStringLiteral("to:"));
    const QString fromText = statementDateText(pbDateFrom), toText = statementDateText(pbDateTo);
    addText(f2b, 4800, 800, fromCaption);
    // The 5100 is the caption's left of 4800 plus a gap of 300, the same gap as between the later
    // parts. With a caption 900 wide, a date 800 wide and a "to:" 250 wide, the parts after the
    // first start at 6000, 7100 and 7650.
    const qint32 fromLeft = 5100 + measuredWidth(f2, fromCaption);
    addText(f2, fromLeft, 800, fromText);
    const qint32 toCaptionLeft = fromLeft + measuredWidth(f2, fromText) + 300;
    addText(f2b, toCaptionLeft, 800, toCaption);
    addText(f2, toCaptionLeft + measuredWidth(f2, toCaption) + 300, 800, toText);

    const QString openingCaption = s.label(2, QStringLiteral("Begining balance:"));
    const QString currentCaption = s.label(3, QStringLiteral("Current balance:"));
    addText(f2b, 4800, 1100, openingCaption);
    addText(f2, 4800 + measuredWidth(f2, openingCaption) + 300, 1100, amountText(opening));
    addText(f2b, 4800, 1400, currentCaption);
    addText(f2, 4800 + measuredWidth(f2, currentCaption) + 300, 1400, amountText(current));

    addLine(0, 1850, 9600, 1850, 2);
    addLine(0, 3400, 9600, 3400, 2);
    addLine(0, 3400, 9600, 3400, 2);
    addLine(0, 3800, 9600, 3800, 2);

    const DataSource company = OpenDataSource(QStringLiteral("select CompanyName,BillingAddress1,BillingAddress2,"
                                                             " BillingAddress3, BillingAddress4,Phone1 from Company"),
                                              {});
    // Without a row in Company the whole sender block is left out. The values are read by
    // position, so the order of the columns in the select must stay name, four address lines,
    // phone.
    if (company.hasRow()) {
        addText(f2b, 50, 350, statementText(company.value(0, 0)));
        for (int i = 0; i < 4; ++i)
            addText(f2, 15, 600 + i * 250, statementText(company.value(0, i + 1)));
        addText(f2, 50, 1600, QStringLiteral("Phone: ") + statementText(company.value(0, 5)));
    }

    // The document list head, always bold on the first page.
    PrintSettings::Font f3 = s.font(3, PrintSettings::FontUse::Printed);
    f3.bold = true;
    // A switch that is on removes its column. These four numbers (0, 4, 1, 2) are the same in
    // CreateStatementInvoiceHeads and CreateStatementInvoices and must change together. A removed
    // column still adds its text, only empty, and the positions of the other columns do not move.
    const bool noNumber = statementSwitch(s, 0), noComment = statementSwitch(s, 4);
    const bool noPaid = statementSwitch(s, 1), noBalance = statementSwitch(s, 2);
    addText(f3, 100, 3450, noNumber ? QString() : s.label(30, QStringLiteral("Date")));
    addLine(1250, 3400, 1250, 3800, 2);
    addText(f3, 2200, 3450,
            noNumber ? QString() : s.label(31, vendor ? QStringLiteral("Receipt #") : QStringLiteral("Invoice #")), true);
    if (!noNumber)
        addLine(2450, 3400, 2450, 3800, 2);
    addText(f3, 2550, 3450, noComment ? QString() : s.label(32, QStringLiteral("Comment")));
    if (!noComment)
        addLine(5160, 3400, 5160, 3800, 2);
    addText(f3, 5260, 3450, s.label(33, QStringLiteral("Total")));
    addLine(6600, 3400, 6600, 3800, 2);
    addText(f3, 6750, 3450, noPaid ? QString() : s.label(34, QStringLiteral("Paid Amount")));
    if (!noPaid)
        addLine(8100, 3400, 8100, 3800, 2);
    addText(f3, 8200, 3450, noBalance ? QString() : s.label(35, QStringLiteral("Balance Due")));

    // This is the lower rule of the list head, the base from which the first document row is
    // counted.
    YCursor = 3800;
}

// Repeats the document list head at the top of a continuation page and numbers that page. The
// caller must have raised DocPage already and must take its new row base from YCursor afterwards,
// which is the lower rule at 650.
void FixedPreview::CreateStatementInvoiceHeads()
{
    const PrintSettings s = settings();
    const PrintSettings::Font f3 = statementHeadFont(s, 3);
    const bool noNumber = statementSwitch(s, 0), noComment = statementSwitch(s, 4);
    const bool noPaid = statementSwitch(s, 1), noBalance = statementSwitch(s, 2);
    addText(f3, 100, 300, s.label(30, QStringLiteral("Date")));
    addText(f3, 2200, 300, noNumber ? QString() : s.label(31, QStringLiteral("Invoice #")), true);
    addText(f3, 2550, 300, noComment ? QString() : s.label(32, QStringLiteral("Comment")));
    addText(f3, 5260, 300, s.label(33, QStringLiteral("Total")));
    addText(f3, 6750, 300, noPaid ? QString() : s.label(34, QStringLiteral("Paid Amount")));
    addText(f3, 8200, 300, noBalance ? QString() : s.label(35, QStringLiteral("Balance Due")));
    addStatementPageLabel(s, f3.color, QString());
    addLine(0, 250, 9750, 250, 2);
    addLine(0, 650, 9750, 650, 2);
    const std::pair<qint32, bool> dividers[] = {{1250, false}, {2450, noNumber}, {5160, noComment}, {6600, false},
                                                {8100, noPaid}};
    // The divider of a removed column is still added, but with equal ends (250 to 250), so it has
    // no length.
    for (const auto &[dx, none] : dividers)
        addLine(dx, 250, dx, none ? 250 : 650, 2);
    YCursor = 650;
}

// Places the payment list head with its texts at p. A p of 300 or more means the head follows the
// document list on the same page; a smaller one, such as the 0 passed on a page break, means the
// top of a new page, where p becomes 350 and the page gets its number. The rules lie 50 above and
// 350 below p: p 5000 gives 4950 and 5350, a continuation gives 300 and 700. YCursor ends at the
// lower rule.
void FixedPreview::CreateStatementPaymentHeads(qint32 p)
{
    const PrintSettings s = settings();
    const bool continuation = p < 300;
    if (continuation)
        p = 350;
    const PrintSettings::Font f3 = statementHeadFont(s, 3);
    const bool noDate = statementSwitch(s, 0), noNumber = statementSwitch(s, 3), noComment = statementSwitch(s, 8);
    const bool noPaid = statementSwitch(s, 9), noDeposit = statementSwitch(s, 10);
    addText(f3, 100, p, noDate ? QString() : s.label(20, QStringLiteral("Date")));
    addText(f3, 1350, p, noNumber ? QString() : s.label(21, QStringLiteral("Payment #")));
    addText(f3, 2550, p, noComment ? QString() : s.label(22, QStringLiteral("Comment")));
    addText(f3, 5260, p, s.label(23, QStringLiteral("Applied Total")));
    addText(f3, 6750, p, noPaid ? QString() : s.label(24, QStringLiteral("Paid Amount")));
    addText(f3, 8200, p, noDeposit ? QString() : s.label(25, QStringLiteral("Deposit")));
    if (continuation) {
        addStatementPageLabel(s, f3.color, QString());
    } else {
        // On a page that already has its number, an empty text takes the label's place and
        // DocPageNo stays as it is.
        PrintSettings::Font none;
        addText(none, 9600, 0, QString(), true);
    }
    addLine(0, p - 50, 9750, p - 50, 2);
    addLine(0, p + 350, 9750, p + 350, 2);
    const std::pair<qint32, bool> dividers[] = {{1250, false}, {2450, noNumber}, {5160, noComment}, {6600, false},
                                                {8100, noPaid}};
    for (const auto &[dx, none] : dividers)
        addLine(dx, p - 50, dx, none ? p - 50 : p + 350, 2);
    YCursor = p + 350;
}

// One row of a statement list at base y, n rows under it: the six texts, the
// row divider and the column dividers; a comment wider than 2700 twips
// continues on a second line. Returns the rows it took (1 or 2).
qint32 FixedPreview::addStatementRow(const StatementRow &row, qint32 y, qint32 n, qint32 h)
{
    const PrintSettings::Font &f6 = row.font;
    const bool noColumns = row.noColumns, noRows = row.noRows;
    // The 50 twips keep the text off the rule above it. With y 3800, n 2 and h 300 the texts sit
    // at 4450.
    const qint32 r = y + 50 + n * h;
    addText(f6, 0, r, row.cells[0]);
    addText(f6, 1300, r, row.cells[1]);
    addText(f6, 2500, r, row.cells[2]);
    // The comment's place is kept as an index, not a reference, because the texts appended next
    // may make the list move its storage.
    const qsizetype commentIndex = PageTexts.size() - 1;
    addText(f6, 6500, r, row.cells[3], true);
    addText(f6, 8000, r, row.cells[4], true);
    addText(f6, 9500, r, row.cells[5], true);

    qint32 rows = 1;
    const QString text = row.cells[2].trimmed();
    const qint32 width = text.isEmpty() ? 0 : measuredWidth(f6, text);
    if (width > 2700) {
        // The first guess assumes that all characters are equally wide: 60 characters measuring
        // 3600 twips give c = 60 * 2700 / 3600 = 45. The search then goes back from there to a
        // semicolon or blank, which stays at the end of the first line. A blank before "#" is
        // passed over, so that "No #12" is not torn apart.
        const qsizetype c = qsizetype(std::floor(double(text.size()) * 2700.0 / double(width)));
        qsizetype k = c;
        for (; k > 0; --k) {
            if (k > text.size())
                continue;
            const QChar ch = text[k - 1];
            if (ch == u';' || (ch == u' ' && !(k < text.size() && text[k] == u'#')))
                break;
        }
        // The comment was already added in full, so its entry is shortened in place and only the
        // remainder becomes a new text, one row lower. When no break is found k is 0: the first
        // line is then empty and the whole comment stands on the second. The remainder is not
        // wrapped again.
        PageTexts[commentIndex].Text = text.left(k);
        addText(f6, row.secondLineLeft, y + 50 + (n + 1) * h, text.mid(k));
        rows = 2;
    }
    // The rule goes under the last line of the row: with y 3800, n 2 and h 300 it is at 4700, or
    // at 5000 for a wrapped comment. Switch 6 shrinks it to no length instead of dropping it.
    const qint32 divider = y + (n + rows) * h;
    addLine(0, divider, noRows ? 0 : 9750, divider, 1);
    if (!noColumns) {
        const qint32 top = y + n * h, bottom = y + (n + 1) * h, bottom2 = y + (n + 2) * h;
        // The dividers of a wrapped row run over both of its lines.
        const std::pair<qint32, bool> dividers[] = {{1250, false}, {2450, row.noNumber}, {5160, row.noComment},
                                                    {6600, false}, {8100, row.noPaid}};
        for (const auto &[dx, none] : dividers)
            addLine(dx, top, dx, none ? top : (rows == 2 ? bottom2 : bottom), 1);
    }
    // The caller must add this to n, or the next row would print over the second line of a wrapped
    // comment.
    return rows;
}

// Lists the partner's documents of the period from y down, breaking pages as needed, and closes
// with the totals row, which prints even when there are no documents. Errors are caught here and
// shown in a message box, so they do not reach the caller; rows placed before the error stay, and
// YCursor keeps the last value it was given.
void FixedPreview::CreateStatementInvoices(qint32 key, qint32 y)
{
    const PrintSettings s = settings();
    const bool vendor = pbRegim == QLatin1String("Vendor");
    const bool noNumber = statementSwitch(s, 0), noComment = statementSwitch(s, 4);
    const bool noPaid = statementSwitch(s, 1), noBalance = statementSwitch(s, 2);
    const PrintSettings::Font f6 = s.font(6, PrintSettings::FontUse::Printed);
    qint32 n = 0;
    double sumTotal = 0, sumPaid = 0;
    try {
        // Both queries take their parameters in the same order (partner, start, end) and give the
        // same column names, so one loop serves customers and vendors. Paid adds up the payment
        // details of a document without a date condition, so it may include payments made after
        // the period. The key as second sort column keeps documents of one day in a steady order.
        const QString sql = vendor
            ? QStringLiteral("SELECT Receiver.ReceiverKey, Receiver.Date, Receiver.ReceiverNomer as InvNomer, Receiver.Total, "
                             "Receiver.Comments, PaymentV.Paid from Receiver LEFT JOIN (SELECT InvKey, Sum(PaidAmount) AS Paid "
                             "from PaymentDetailVenR Group by InvKey) PaymentV ON PaymentV.InvKey = Receiver.ReceiverKey "
                             "Where Receiver.Status=0 AND Receiver.Vendor=? And Receiver.Date>=? AND Receiver.Date<=? "
                             "ORDER BY Receiver.Date, Receiver.ReceiverKey")
            : QStringLiteral("SELECT Invoice.InvKey, Invoice.Date, Invoice.InvNomer, Invoice.Total, Invoice.Comments, "
                             "PaymentI.Paid from Invoice LEFT JOIN (select InvKey, sum(PaidAmount) AS Paid from "
                             "PaymentDetaili Group by InvKey) PaymentI ON PaymentI.InvKey = Invoice.InvKey "
                             "Where Invoice.Customer=? And Invoice.Date>=? AND Invoice.Date<=? "
                             "AND (Invoice.Status=0 Or (Invoice.Status Is Null)) AND Invoice.TxnType=0 "
                             "ORDER BY Invoice.Date, Invoice.InvKey");
        const DataSource rows = OpenDataSource(sql, {key, statementPeriodDate(pbDateFrom), statementPeriodDate(pbDateTo, true)});
        const qint32 h = textHeight(f6) + 100;
        const qint32 bottom = PageBottom();
        StatementRow row = statementRowOf(s, noNumber, noComment, noPaid);
        // With the number column removed, a wrapped comment continues near the left edge instead
        // of under the comment column.
        row.secondLineLeft = noNumber ? 75 : 2500;
        for (qsizetype i = 0; i < qsizetype(rows.rows.size()); ++i) {
            // Asks for room for two rows, since a wrapped comment takes two. Row positions count
            // from the margin, so TopMargin is added before the comparison with the page bottom.
            // With y 3800, h 300, a top margin of 700 and a bottom of 15000, row n = 32 gives
            // 14750 and fits, while n = 33 gives 15050 and starts a new page.
            if (qint64(y) + 50 + qint64(n + 2) * h + TopMargin >= bottom) {
                // The order matters: the page is raised first so that the heads belong to the new
                // one, then y and n restart from the cursor the heads leave.
                DocPage += 1;
                CreateStatementInvoiceHeads();
                y = YCursor;
                n = 0;
            }
            const double total = Module1::NzDouble(Module1::NzNumber(rows.value(i, QStringLiteral("Total"))));
            // The left join gives null for a document with no payment, hence the Nz helpers. Both
            // amounts are read even when their columns are switched off, because the balance and
            // the totals need them.
            const double paid = Module1::NzDouble(Module1::NzNumber(rows.value(i, QStringLiteral("Paid"))));
            row.cells = {dateText(rows.value(i, QStringLiteral("Date"))),
                         noNumber ? QString() : statementText(rows.value(i, QStringLiteral("InvNomer"))),
                         noComment ? QString() : statementText(rows.value(i, QStringLiteral("Comments"))).trimmed(),
                         amountText(total), noPaid ? QString() : amountText(paid),
                         noBalance ? QString() : amountText(total - paid)};
            n += addStatementRow(row, y, n, h);
            sumTotal += total;
            sumPaid += paid;
        }
        // Leaves one row for the totals and a gap of 400 before the next part. With y 3800, h 300
        // and n 5 the totals text is at 5350 and the cursor at 6000.
        YCursor = y + (n + 1) * h + 400;
        PrintSettings::Font bold = f6;
        bold.bold = true;
        const qint32 r = y + 50 + n * h;
        addText(bold, 1500, r, QStringLiteral("Total"));
        addText(bold, 6500, r, amountText(sumTotal), true);
        addText(bold, 8000, r, noPaid ? QString() : amountText(sumPaid), true);
        addText(bold, 9500, r, noBalance ? QString() : amountText(sumTotal - sumPaid), true);
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, QStringLiteral("Preview-Create statement"));
    }
}

// Lists the partner's payments of the period in the same way as the documents, with its own
// switches (3, 8, 9, 10). There is no catch around the routine, so a failing query goes to the
// caller; it runs before the heads, which are then not placed.
void FixedPreview::CreateStatementPayments(qint32 key, qint32 y)
{
    const PrintSettings s = settings();
    const bool vendor = pbRegim == QLatin1String("Vendor");
    const bool noNumber = statementSwitch(s, 3), noComment = statementSwitch(s, 8);
    const bool noPaid = statementSwitch(s, 9), noDeposit = statementSwitch(s, 10);
    const DataSource rows = OpenDataSource(
        QStringLiteral("SELECT *  from ") + (vendor ? QStringLiteral("PaymentVen") : QStringLiteral("Payment"))
            + QStringLiteral("  Where Status=0 And Customer=? And Date>=? AND Date<=? ORDER BY Date, PaymentKey"),
        {key, statementPeriodDate(pbDateFrom), statementPeriodDate(pbDateTo, true)});
    CreateStatementPaymentHeads(y);
    // The head's lower rule lies 350 below the given y, so this equals YCursor as long as y is at
    // least 300. For a smaller y the head would move to its continuation position and the two
    // would differ.
    y += 350;
    const PrintSettings::Font f6 = s.font(6, PrintSettings::FontUse::Printed);
    const qint32 h = textHeight(f6) + 100;
    const qint32 bottom = PageBottom();
    StatementRow row = statementRowOf(s, noNumber, noComment, noPaid);
    qint32 n = 0;
    double sumTotal = 0, sumPaid = 0;
    // A value that cannot be read leaves its cell blank; the rest goes on.
    const auto cell = [](const std::function<QString()> &f) {
        try {
            return f();
        } catch (const std::exception &) {
            return QString();
        }
    };
    for (qsizetype i = 0; i < qsizetype(rows.rows.size()); ++i) {
        if (qint64(y) + 50 + qint64(n + 2) * h + TopMargin >= bottom) {
            DocPage += 1;
            CreateStatementPaymentHeads(0);
            y = YCursor;
            n = 0;
        }
        // A payment without a deposit value gets a blank cell instead of a formatted zero.
        const QVariant depositValue = rows.value(i, QStringLiteral("Deposit"));
        row.cells = {dateText(rows.value(i, QStringLiteral("Date"))),
                     noNumber ? QString() : cell([&] { return statementText(rows.value(i, QStringLiteral("PaymentNomer"))); }),
                     noComment ? QString()
                               : cell([&] { return statementText(rows.value(i, QStringLiteral("Comments"))).trimmed(); }),
                     amountText(rows.value(i, QStringLiteral("Total"))),
                     noPaid ? QString() : cell([&] { return amountText(rows.value(i, QStringLiteral("PaidAmount"))); }),
                     noDeposit || statementText(depositValue).isEmpty() ? QString() : amountText(depositValue)};
        n += addStatementRow(row, y, n, h);
        sumTotal += Module1::NzDouble(Module1::NzNumber(rows.value(i, QStringLiteral("Total"))));
        sumPaid += Module1::NzDouble(Module1::NzNumber(rows.value(i, QStringLiteral("PaidAmount"))));
    }
    YCursor = y + (n + 1) * h + 400;
    PrintSettings::Font bold = f6;
    bold.bold = true;
    const qint32 r = y + 50 + n * h;
    addText(bold, 1500, r, QStringLiteral("Total"));
    addText(bold, 6500, r, amountText(sumTotal), true);
    addText(bold, 8000, r, noPaid ? QString() : amountText(sumPaid), true);
    // The deposit total is what was paid beyond the applied total, not a sum of the Deposit
    // column: 500 paid with 450 applied gives 50.
    addText(bold, 9500, r, noDeposit ? QString() : amountText(sumPaid - sumTotal), true);
}

// Prints the free text of label 17 between two rules. It starts a new page at 300 when fewer than
// 1940 twips are left below y, and only then gives the page a number, led by label 6 or the kind's
// name.
void FixedPreview::CreateStatementFooter(qint32 y)
{
    const PrintSettings s = settings();
    const PrintSettings::Font f4 = s.font(4, PrintSettings::FontUse::Printed);
    if (qint64(y) + 1940 + TopMargin >= PageBottom()) {
        DocPage += 1;
        y = 300;
        YCursor = 300;
        addStatementPageLabel(s, f4.color, s.label(6, pbRegim) + QStringLiteral(" # "));
    }
    const QString text = s.label(17, QStringLiteral(" "));
    addText(f4, 0, y + 450, text);
    // Remembers the entry just added at y + 450. That place holds for a text that fits in 3300
    // twips; a longer one gets this entry rewritten as its first line.
    const qsizetype first = PageTexts.size() - 1;
    const qint32 m = textHeight(f4) + 60;
    qint32 o = 0;
    const qint32 width = measuredWidth(f4, text);
    if (width > 3300) {
        QString rest = text;
        // The length of a line is worked out once from the average character width: 100 characters
        // measuring 6600 twips give 50 for every line. Each pass cuts after the last blank, comma
        // or semicolon within that length.
        const qsizetype c = qsizetype(std::floor(double(text.size()) * 3300.0 / double(width)));
        o = 1;
        bool firstLine = true;
        while (c < rest.size()) {
            qsizetype k = c;
            for (; k >= 1; --k) {
                const QChar ch = rest[k - 1];
                if (ch == u' ' || ch == u',' || ch == u';')
                    break;
            }
            // With no break in reach the text is cut hard. Taking at least one character makes
            // rest shorter on every pass, so the loop ends even when c is 0.
            if (k < 1)
                k = std::max<qsizetype>(c - 1, 1);
            const QString piece = rest.left(k);
            if (firstLine) {
                PageTexts[first].Text = piece;
                // Top is written directly into the entry, so TopMargin has to be added here, which
                // addText otherwise takes care of. The first line moves from 450 to one line
                // height under the rule.
                PageTexts[first].Top = float(TopMargin + y + o * m);
                firstLine = false;
            } else {
                addText(f4, 0, y + o * m, piece);
            }
            rest = rest.mid(k);
            o += 1;
        }
        // The remainder is printed only while its line starts less than 2000 twips below the upper
        // rule.
        if (o * m < 2000)
            addText(f4, 0, y + o * m, rest);
    }
    addLine(0, y, 9600, y, 2);
    // The lower rule is 1000 below the upper one unless the text reaches further. At a line height
    // of 260, a last line o = 3 starts at 780 and keeps 1000, while o = 4 starts at 1040 and moves
    // the rule to 5 * 260 = 1300.
    const qint32 lower = o * m > 1000 ? (o + 1) * m : 1000;
    addLine(0, y + lower, 9600, y + lower, 2);
}

}
