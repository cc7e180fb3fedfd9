/*
 * Proposes the next number for each kind of document and the next item code by adding one to the
 * digits that end the newest stored one. The document functions read the newest row by key, pass
 * its number through IncrementNumber and step on while NumberStored finds the candidate in the
 * table. They only read, so a result is a proposal that another workstation can still store first.
 * ReserveWorkOrderNumber differs: it inserts a row with its number before returning it. The
 * document functions go through RequireConnection, so without an open connection they fail with
 * the data layer's error.
 */
#include "core/Numbering.h"
#include "platform/ado/Transaction.h"

#include "core/Lookups.h"
#include "core/Module1.h"
#include "core/TextRoutines.h"

#include <QDate>
#include <QLocale>

namespace Module1 {

namespace {

// Digits of other scripts must not count here, which QChar::isDigit would allow: incrementDigits
// compares with '9' and adds one to the character code, which works for 0 to 9 only.
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A run of decimal digits plus one, in any length ("0999" → "1000", "99" → "100").
QString incrementDigits(QString digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] == u'9') {
            digits[i] = u'0';
        } else {
            // The first digit from the right that is not 9 absorbs the carry, and the nines passed
            // on the way are already 0: "1299" gives "1300".
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
    }
    // Reached when every digit was a 9, so the result is one digit longer; an empty text gives
    // "1".
    return QLatin1Char('1') + digits;
}

// A number written as digits with at least `width` of them (leading zeros).
QString padded(QString digits, qsizetype width)
{
    // Stops before the last digit, so that "000" keeps one "0". A number longer than the width is
    // not shortened by rightJustified.
    qsizetype lead = 0;
    while (lead < digits.size() - 1 && digits[lead] == u'0')
        ++lead;
    digits.remove(0, lead);
    return digits.rightJustified(width, u'0');
}

QString textOf(const QVariant &v) { return v.isValid() ? v.toString() : QString(); }

// How a candidate is shortened, always keeping its right end, where the counting digits are: not
// at all, to 15 characters at each step, or to 10 characters for the first candidate alone.
enum class Cut { None, EveryCandidate15, FirstCandidate10 };

QString applyCut(const QString &candidate, int keep)
{
    return candidate.size() > keep ? candidate.right(keep) : candidate;
}

// Next number of a kind whose numbers carry no suffix.
QString nextNumber(const QString &table, const QString &key, const QString &column, const QString &where,
                   Cut cut)
{
    // Table, column, key and condition go into the statement as text, since placeholders can bind
    // values only; they must be the program's own words, never input.
    ado::Connection &c = *RequireConnection();
    const QString newest = QStringLiteral("select %1 from %2%3 order by %4 desc limit 1")
                                 .arg(column, table, where.isEmpty() ? QString() : QStringLiteral(" where ") + where,
                                      key);
    const ado::QueryResult r = c.query(newest);
    // An empty table starts from "000000", so the first number is "000001".
    const QString last = r.rows > 0 ? textOf(r.value(0, 0)) : QStringLiteral("000000");

    QString candidate = IncrementNumber(last);
    if (cut == Cut::EveryCandidate15)
        candidate = applyCut(candidate, 15);
    else if (cut == Cut::FirstCandidate10)
        candidate = applyCut(candidate, 10);

    // The newest row by key need not hold the highest number, so the candidates after it may be
    // taken already and are stepped over one by one.
    while (NumberStored(table, column, candidate)) {
        candidate = IncrementNumber(candidate);
        if (cut == Cut::EveryCandidate15)
            candidate = applyCut(candidate, 15);
    }
    return candidate;
}

// Sales receipts, work orders and transfers: numbers end in a two-letter
// suffix and must differ from every number of table Invoice.
QString nextSuffixedNumber(int txnType, const QString &suffix)
{
    ado::Connection &c = *RequireConnection();
    const ado::QueryResult r = c.query(
        QStringLiteral("select InvKey,InvNomer from Invoice where TxnType=? order by InvKey desc limit 1"),
        {txnType});
    QString number = r.rows > 0 ? textOf(r.value(0, 1)) : QString();

    // The suffix has to come off before counting, because IncrementNumber looks at the digits at
    // the very end: "000041sr" becomes "000041", then "000042sr". A number without the exact
    // suffix, letter case included, is used whole as the base.
    for (;;) {
        QString base;
        if (number.isEmpty())
            base = QStringLiteral("000000");
        else if (number.endsWith(suffix, Qt::CaseSensitive))
            base = number.chopped(suffix.size());
        else
            base = number;
        const QString candidate = IncrementNumber(base) + suffix;
        // The newest number was looked up within one TxnType, but this check covers the whole
        // table, so a number held by another type is passed over too.
        if (!NumberStored(QStringLiteral("Invoice"), QStringLiteral("InvNomer"), candidate))
            return candidate;
        number = candidate;
    }
}


}

bool NumberStored(const QString &table, const QString &column, const QString &number)
{
    const QString sql = QStringLiteral("select %1 from %2 where %1=? limit 1").arg(column, table);
    return RequireConnection()->query(sql, {number}).rows > 0;
}

// The position counts from 1. Without digits at the end it is one past the last character, so
// length - start + 1 is the count of trailing digits in every case, 0 included.
int TrailingDigitsStart(const QString &text)
{
    qsizetype start = text.size();
    while (start > 0 && isAsciiDigit(text[start - 1]))
        --start;
    if (start == text.size() && !text.isEmpty())
        return int(text.size()) + 1;
    return int(start) + 1;
}

QString TakenProposalNote(const QString &proposed, const QString &word, const QString &saved)
{
    // One arg call with all three texts fills the places in a single pass, so a "%2" inside a
    // number is not taken for a place to fill.
    return QStringLiteral("The number %1 was taken by another document meanwhile. This %2 was saved as number %3.")
        .arg(proposed, word, saved);
}

// Keeps the text before the trailing digits and their width: "INV-0999" gives "INV-1000". With no
// digit or just one, the counter is widened to six: "A7" gives "A000008", and an empty or Null
// value gives "000001".
QString IncrementNumber(const QVariant &value)
{
    const QString text = textOf(value);
    const qsizetype length = text.size();
    qsizetype start = TrailingDigitsStart(text);
    qsizetype digits = length - start + 1;
    // At most the last eight digits count; earlier ones join the unchanged head. "1234567890" has
    // length 10, so start becomes 3, and "12" stays in front of "34567891".
    if (digits > 8) {
        digits = 8;
        start = length - 7;
    }
    const QString head = text.left(start - 1);
    const QString tail = text.mid(start - 1);
    const QString next = tail.isEmpty() ? QStringLiteral("1") : incrementDigits(tail);
    return head + padded(next, digits < 2 ? 6 : digits);
}

QString NextInvoiceNumber()
{
    // The newest number comes from rows with TxnType 0, while the check for a free one spans all
    // of Invoice.
    return nextNumber(QStringLiteral("Invoice"), QStringLiteral("InvKey"), QStringLiteral("InvNomer"),
                      QStringLiteral("TxnType=0"), Cut::None);
}

QString NextSOrderNumber()
{
    return nextNumber(QStringLiteral("SOrder"), QStringLiteral("InvKey"), QStringLiteral("InvNomer"), {},
                      Cut::EveryCandidate15);
}

QString NextEstimateNumber()
{
    return nextNumber(QStringLiteral("Estimate"), QStringLiteral("InvKey"), QStringLiteral("InvNomer"), {},
                      Cut::None);
}

QString NextCustomerRMANumber()
{
    return nextNumber(QStringLiteral("CustomerRMA"), QStringLiteral("InvKey"), QStringLiteral("InvNomer"), {},
                      Cut::None);
}

QString NextPOrderNumber()
{
    return nextNumber(QStringLiteral("POrder"), QStringLiteral("POrdKey"), QStringLiteral("POrdNomer"), {},
                      Cut::None);
}

QString NextReceiverNumber()
{
    return nextNumber(QStringLiteral("Receiver"), QStringLiteral("ReceiverKey"), QStringLiteral("ReceiverNomer"),
                      {}, Cut::None);
}

QString NextPaymentNumber()
{
    // With the cut to 10, a newest "PAY-2024-00012" leads to "2024-00013"; if that is taken,
    // "2024-00014" follows without another cut.
    return nextNumber(QStringLiteral("Payment"), QStringLiteral("PaymentKey"), QStringLiteral("PaymentNomer"), {},
                      Cut::FirstCandidate10);
}

QString NextPaymentVenNumber()
{
    return nextNumber(QStringLiteral("PaymentVen"), QStringLiteral("PaymentKey"), QStringLiteral("PaymentNomer"),
                      {}, Cut::FirstCandidate10);
}

QString NextSaleReceiptNumber() { return nextSuffixedNumber(1, QStringLiteral("sr")); }
QString NextWorkOrderNumber() { return nextSuffixedNumber(2, QStringLiteral("wo")); }
QString NextTransferNumber() { return nextSuffixedNumber(3, QStringLiteral("tr")); }

// March 2025 with "/" as separator gives "wo25/03". The separator is part of the stored number, so
// after a change of it the month's earlier numbers no longer match the prefix and counting starts
// again at 1.
QString WorkOrderMonthPrefix(const QDate &date)
{
    const QString sep = Module1::DateSeparator();
    return QStringLiteral("wo") + date.toString(QStringLiteral("yy")) + sep + date.toString(QStringLiteral("MM"));
}

QString ReserveWorkOrderNumber()
{
    ado::Connection &c = *RequireConnection();
    const QString prefix = WorkOrderMonthPrefix(QDate::currentDate());

    // The number is taken and its row inserted in one transaction (a
    // savepoint inside the caller's). On a database file the transaction holds
    // the write lock, so no other workstation takes a number in between; on a
    // server two workstations may find the same number, the unique index lets
    // only one of them insert it, and the other takes the next one.
    for (int attempt = 1;; ++attempt) {
        // The transaction lives inside the try block, so leaving it by an error destroys it before
        // the handler runs, and the next round begins a new one and reads the newest number again.
        try {
            ado::Transaction transaction(c);
            // The month's numbers, newest first; the prefix is the program's own text.
            const ado::QueryResult r = c.query(
                QStringLiteral("select InvNomer from Invoice where InvNomer like ? Order by InvKey desc limit 1"),
                {prefix + QLatin1Char('%')});
            int k = 0;
            if (r.rows > 0) {
                bool ok = false;
                // The counter is the last five characters: "wo25/03/00007" gives 7, and the loop
                // below then tries "wo25/03/00008". No row for the month, or an ending that is not
                // a number, starts from 0.
                const int n = textOf(r.value(0, 0)).right(5).toInt(&ok);
                k = ok ? n : 0;
            }

            QString candidate;
            do {
                ++k;
                candidate = prefix + QLatin1Char('/') + QString::number(k).rightJustified(5, u'0');
            } while (NumberStored(QStringLiteral("Invoice"), QStringLiteral("InvNomer"), candidate));

            // The row holds just the number at this point; storing it is what reserves the number.
            // Inside a caller's transaction the reservation lasts only if that transaction
            // commits.
            c.Execute(QStringLiteral("insert into Invoice (InvNomer) values (?)"), {candidate});
            transaction.commit();
            return candidate;
        } catch (const ado::Error &e) {
            // The transaction is rolled back by now; a number another
            // workstation took first is tried again with the next one.
            if (!ado::Connection::isUniqueViolation(e.item()) || attempt >= 1000)
                throw;
        }
    }
}

// A code that does not end in a digit gets " 0" first, so there is always something to count:
// "BOX" gives "BOX 0001". A single digit widens to four, "BOX7" to "BOX0008", while "BOX19" keeps
// its width and gives "BOX20".
QString IncrementItemCode(const QString &code)
{
    QString text = code;
    if (text.isEmpty() || !isAsciiDigit(text.back()))
        text += QStringLiteral(" 0");
    const qsizetype start = TrailingDigitsStart(text);
    const qsizetype digits = text.size() - start + 1;
    const QString head = text.left(start - 1);
    const QString tail = text.mid(start - 1);
    return head + padded(incrementDigits(tail), digits < 2 ? 4 : digits);
}

QString NextItemCode()
{
    try {
        const QString code = GetNewestProductName();
        const qsizetype start = code.isEmpty() ? 1 : TrailingDigitsStart(code);
        const qsizetype digits = code.isEmpty() ? 0 : code.size() - start + 1;
        // Without a newest code, or with one that does not end in a digit, there is nothing to
        // continue and the proposal is empty.
        if (digits == 0)
            return {};
        if (digits > 9) {
            bool ok = false;
            const qint64 first = code.left(9).toLongLong(&ok);
            return QString::number((ok ? first : 0) + 1);
        }
        const QString head = code.left(start - 1);
        const QString tail = code.mid(start - 1);
        return head + padded(incrementDigits(tail), digits == 1 ? 4 : digits);
    } catch (...) {
        // A proposal is a convenience, so any error on the way, a failed lookup included, ends as
        // an empty text and does not reach the caller.
        return {};
    }
}

}
