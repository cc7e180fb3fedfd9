/*
 * Lists the payments, receipts or invoices that belong to one document and formats their total. A
 * regim string is turned into a ListMode, and that mode then selects the captions and rights, the
 * query and the way of summing. totalText reads the rows of documentRows by column position, so
 * the SELECT lists and the indexes used there have to change together.
 */
#include "payments/DocumentPayments.h"

#include "core/Lookups.h"
#include "core/Module1.h"

#include <QLocale>

namespace Payments {

namespace {

// lineKind is spliced into the SQL text, so pass only fixed literals as documentRows does; the
// document key is bound to the placeholder instead. Column 3 is the part paid towards this
// document, column 4 the amount of the whole payment. The left joins keep a detail line even when
// its payment or currency row is absent, leaving those columns null.
QString customerPayments(const char *lineKind)
{
    return QStringLiteral(
               "SELECT Payment.PaymentKey,PaymentDetail.PaymentNomer, Payment.DatePaid, PaymentDetail.PaidAmount,"
               "Payment.PaidAmount as Paid,Currencies.CurrCode, Payment.ExchangeRate, Payment.PaymentKind, "
               "PaymentDetail.PayDetKey FROM (PaymentDetail LEFT JOIN Payment ON PaymentDetail.PaymentNomer = "
               "Payment.PaymentNomer) LEFT JOIN Currencies ON Payment.CurrKey = Currencies.PKey WHERE "
               "(PaymentDetail.Status=0 or (PaymentDetail.Status is null)) AND PaymentDetail.Payment='%1' AND "
               "PaymentDetail.InvKey = ? ORDER BY Payment.PaymentKey")
        .arg(QLatin1String(lineKind));
}

// Keeps the column order of customerPayments, so totalText can use the same indexes for both.
QString vendorPayments(const char *lineKind)
{
    return QStringLiteral(
               "SELECT PaymentVen.PaymentKey,PaymentDetailVen.PaymentNomer, PaymentVen.DatePaid, "
               "PaymentDetailVen.PaidAmount,PaymentVen.PaidAmount as Paid,Currencies.CurrCode, PaymentVen.ExchangeRate, "
               "PaymentVen.PaymentKind, PaymentDetailVen.PayDetKey FROM (PaymentDetailVen LEFT JOIN PaymentVen ON "
               "PaymentDetailVen.PaymentNomer = PaymentVen.PaymentNomer) LEFT JOIN Currencies ON PaymentVen.CurrKey = "
               "Currencies.PKey WHERE (PaymentDetailVen.Status=0 or (PaymentDetailVen.Status is null)) AND "
               "PaymentDetailVen.Payment='%1' AND PaymentDetailVen.InvKey = ? ORDER BY PaymentVen.PaymentKey")
        .arg(QLatin1String(lineKind));
}

// The English locale fixes the decimal point whatever the user's settings, and the group commas
// are then removed: 1234.5 becomes "1,234.50" and then "1234.50".
QString twoDecimals(double value)
{
    return QLocale(QLocale::English).toString(value, 'f', 2).remove(QLatin1Char(','));
}

}

// The match is exact and case-sensitive; an empty or unfamiliar string gives Unknown.
ListMode listModeOf(const QString &regim)
{
    if (regim == QLatin1String("Payment"))
        return ListMode::Payment;
    if (regim == QLatin1String("PaymentOrd"))
        return ListMode::PaymentOrd;
    if (regim == QLatin1String("PaymentVen"))
        return ListMode::PaymentVen;
    if (regim == QLatin1String("PaymentVenOrd"))
        return ListMode::PaymentVenOrd;
    if (regim == QLatin1String("Received"))
        return ListMode::Received;
    if (regim == QLatin1String("Sold"))
        return ListMode::Sold;
    return ListMode::Unknown;
}

// Also tells the row shapes apart: payment rows carry an exchange rate in column 6, while Received
// and Sold rows end at column 3.
bool isPaymentMode(ListMode mode)
{
    return mode == ListMode::Payment || mode == ListMode::PaymentOrd || mode == ListMode::PaymentVen
        || mode == ListMode::PaymentVenOrd;
}

ListModeInfo listModeInfo(ListMode mode)
{
    switch (mode) {
    case ListMode::Payment:
        return {QStringLiteral("Payment for the Invoice #:"), QStringLiteral("Paid Total:"), 0x8000,
                Module1::Right::PaymentNew, Module1::Right::PaymentEdit};
    case ListMode::PaymentOrd:
        return {QStringLiteral("Payment for the Order #:"), QStringLiteral("Paid Total:"), 0x8000,
                Module1::Right::PaymentNew, Module1::Right::PaymentEdit};
    case ListMode::PaymentVen:
        return {QStringLiteral("Payment for the Item Receipt #:"), QStringLiteral("Paid Total:"), 0x8000,
                Module1::Right::PayNew, Module1::Right::PayEdit};
    case ListMode::PaymentVenOrd:
        return {QStringLiteral("Payment for the Purchase Order #:"), QStringLiteral("Paid Total:"), 0x8000,
                Module1::Right::PayNew, Module1::Right::PayEdit};
    case ListMode::Received:
        return {QStringLiteral("Received under the POrder #:"), QStringLiteral("Received Total"), 0xC0C000,
                Module1::Right::ReceiveNew, Module1::Right::ReceivingEdit};
    case ListMode::Sold:
        return {QStringLiteral("Sold under the Sales Order #:"), QStringLiteral("Sold Total"), 0x80C0FF,
                Module1::Right::InvoiceNew, Module1::Right::InvoiceEdit};
    case ListMode::Unknown:
        break;
    }
    return {};
}

// Unknown returns a default result before a connection is requested, so no query runs for it.
ado::QueryResult documentRows(ListMode mode, qint64 documentKey)
{
    QString sql;
    switch (mode) {
    case ListMode::Payment: sql = customerPayments("Invoice"); break;
    case ListMode::PaymentOrd: sql = customerPayments("Order"); break;
    case ListMode::PaymentVen: sql = vendorPayments("Receive"); break;
    case ListMode::PaymentVenOrd: sql = vendorPayments("POrder"); break;
    case ListMode::Received:
        sql = QStringLiteral("SELECT Receiver.ReceiverKey, Receiver.ReceiverNomer, Receiver.Date, Receiver.Total from "
                             "Receiver WHERE (Status=0 or (Status is null)) And Receiver.POrdKey = ? ORDER BY ReceiverKey");
        break;
    case ListMode::Sold:
        sql = QStringLiteral("SELECT Invoice.InvKey, Invoice.InvNomer, Invoice.Date, Invoice.Total from Invoice WHERE "
                             "(Status=0 or (Status is null)) And Invoice.TxnType = 0 AND Invoice.OrdKey = ? ORDER BY InvKey");
        break;
    case ListMode::Unknown:
        return {};
    }
    return Module1::RequireConnection()->query(sql, {documentKey});
}

QString totalText(ListMode mode, const ado::QueryResult &rows, int currencyKey, double exchangeRate)
{
    // Received and Sold totals are summed without any rate conversion. With no rows they give
    // "0.00", whereas the payment modes below give an empty string.
    if (!isPaymentMode(mode)) {
        double sum = 0;
        for (qsizetype r = 0; r < rows.rows; ++r)
            sum += Module1::NzDouble(rows.value(r, 3));
        return twoDecimals(sum);
    }
    if (rows.rows == 0)
        return {};
    // A zero rate counts as 1, here and for each payment, which also keeps the division below from
    // dividing by zero.
    const double documentRate = exchangeRate == 0 ? 1 : exchangeRate;
    double sum = 0;
    for (qsizetype r = 0; r < rows.rows; ++r) {
        const double rate = Module1::NzDouble(rows.value(r, 6));
        sum += Module1::NzDouble(rows.value(r, 3)) * (rate == 0 ? 1 : rate);
    }
    // Each amount was multiplied by its own payment's rate, and the sum is divided by the
    // document's rate. For example, 100 at rate 1.5 plus 50 at rate 0 gives 200, and a document
    // rate of 2 shows "100.00". Rounding happens only here, after summing.
    const QString amount = twoDecimals(sum / documentRate);
    int symbolPos = 0;
    QString symbol;
    try {
        symbol = Module1::GetCurrencySymbol(currencyKey, symbolPos);
    } catch (const std::exception &e) {
        // A currency that cannot be read shows the amount alone.
        qWarning("Payments: the currency symbol was not read: %s", e.what());
    }
    if (symbol.isEmpty())
        return amount;
    // A non-zero position puts the symbol after the amount with a space, as in "100.00 $"; zero
    // puts it directly in front, as in "$100.00".
    return symbolPos != 0 ? amount + QLatin1Char(' ') + symbol : symbol + amount;
}

}
