#include "lists/DocumentDelete.h"

#include "core/EventLog.h"
#include "core/Money.h"
#include "platform/ado/Transaction.h"

#include <QDateTime>
#include <QLocale>
#include <optional>

namespace DocumentDelete {

namespace {

struct Kind
{
    const char *regim;
    const char *headerTable; // empty: nothing stored to delete
    const char *headerKey;
    const char *linesTable; // empty: no lines
    const char *linesNumber;
    const char *paymentsView; // empty: no payments check
    const char *sentence;
};

// What a deletion takes per kind, in the lists' kinds.
const Kind kKinds[] = {
    {"Invoice", "Invoice", "InvKey", "InvoiceDetail", "InvNomer", "PaymentDetaili",
     "You can not delete this invoice. You should at first delete appropriate Payments:"},
    {"SaleReceipt", "Invoice", "InvKey", "InvoiceDetail", "InvNomer", "", ""},
    {"WorkOrder", "Invoice", "InvKey", "InvoiceDetail", "InvNomer", "", ""},
    {"Transfer", "Invoice", "InvKey", "InvoiceDetail", "InvNomer", "", ""},
    {"Order", "SOrder", "InvKey", "OrderDetail", "InvNomer", "PaymentDetailO",
     "You can not delete this order. You should at first delete appropriate Payments:"},
    {"Estimate", "Estimate", "InvKey", "EstimateDetail", "InvNomer", "", ""},
    {"POrder", "POrder", "POrdKey", "POrderDetail", "POrdNomer", "PaymentDetailVenO",
     "You can not delete this Purchase order. You should at first delete appropriate Payments:"},
    {"Receiver", "Receiver", "ReceiverKey", "ReceiverDetail", "ReceiverNomer", "PaymentDetailVenR",
     "You can not delete this Receiving List. You should at first delete appropriate Payments:"},
    {"Adjustment", "Receiver", "ReceiverKey", "ReceiverDetail", "ReceiverNomer", "", ""},
    {"Payment", "Payment", "PaymentKey", "PaymentDetail", "PaymentNomer", "", ""},
    {"PaymentVen", "PaymentVen", "PaymentKey", "PaymentDetailVen", "PaymentNomer", "", ""},
    {"CustomerRMA", "CustomerRMA", "InvKey", "", "", "", ""},
    {"VendorRMA", "", "", "", "", "", ""},
};

const Kind *kindOf(const QString &regim)
{
    for (const Kind &k : kKinds)
        if (regim == QLatin1String(k.regim))
            return &k;
    return nullptr;
}

QString L(const char *text)
{
    return QString::fromLatin1(text);
}

QString dateText(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    const QDateTime dt = value.toDateTime();
    if (!dt.isValid())
        return value.toString();
    // A date alone shows as a date; a time of day is added when there is one.
    if (dt.time() == QTime(0, 0))
        return QLocale().toString(dt.date(), QLocale::ShortFormat);
    return QLocale().toString(dt, QLocale::ShortFormat);
}

}

bool handles(const QString &regim)
{
    return kindOf(regim) != nullptr;
}

QString paymentLines(const QString &sentence, ado::Connection &connection, const QString &view, int key)
{
    const ado::QueryResult r = connection.query(
        QStringLiteral("select PaymentNomer,Date,PaidAmount from ") + view + QStringLiteral(" where InvKey=?"), {key});
    if (r.rows == 0)
        return QString();
    QString message = sentence + QStringLiteral("\r\n");
    for (qsizetype i = 0; i < r.rows; ++i) {
        message += QStringLiteral(" Payment # ") + r.value(i, 0).toString() + QStringLiteral(" from: ") + dateText(r.value(i, 1))
                   + QStringLiteral(" Amount: ") + Money::text(r.value(i, 2).toDouble(), 2, QLocale(), false) + QStringLiteral("\r\n");
    }
    return message;
}

Outcome run(ado::Connection &c, const Row &row, const Dialog &dialog)
{
    const Kind *k = kindOf(row.regim);
    if (!k || !*k->headerTable)
        return Outcome::GridOnly;
    const QString number = row.number.trimmed();

    // Item receipts and adjustments delete their lines by number; the numbers
    // "m" and "t" are the ones work orders and transfers keep their stock
    // lines under, which such a deletion would take with it.
    if ((row.regim == QLatin1String("Receiver") || row.regim == QLatin1String("Adjustment"))
        && (number.compare(QLatin1String("m"), Qt::CaseInsensitive) == 0
            || number.compare(QLatin1String("t"), Qt::CaseInsensitive) == 0)) {
        dialog.inform(QStringLiteral("This document can not be deleted: its number \"") + number
                      + QStringLiteral("\" is the one that work orders and transfers keep their stock lines under."));
        return Outcome::Refused;
    }

    QStringList payments;
    if (*k->paymentsView) {
        const QString message = paymentLines(L(k->sentence), c, L(k->paymentsView), row.key);
        if (!message.isEmpty()) {
            if (row.regim != QLatin1String("Invoice") || row.fromTicket) {
                dialog.inform(message);
                return Outcome::Refused;
            }
            if (!dialog.askYesNo(message + QStringLiteral("\r\n Do you want delete all payments associated  with this invoice?")))
                return Outcome::Cancelled;
            const ado::QueryResult r = c.query(QStringLiteral("select distinct PaymentNomer from PaymentDetaili where InvKey=?"), {row.key});
            for (qsizetype i = 0; i < r.rows; ++i)
                payments << r.value(i, 0).toString();
        }
    }

    if (row.regim == QLatin1String("CustomerRMA")) {
        const ado::QueryResult r = c.query(QStringLiteral("select DocName from CustomerRMAdocs where RMAKey=? order by PKey"), {row.key});
        if (r.rows > 0 && !r.value(0, 0).toString().trimmed().isEmpty()) {
            dialog.inform(QStringLiteral(
                "You can not delete this RMA ticket. You should at first open this ticket and delete or remove all transactions."));
            return Outcome::Refused;
        }
    }

    // Work orders made for an invoice's assembly lines carry "Invoice:" and
    // the invoice's number in their notes.
    struct WorkOrder
    {
        int key;
        QString number;
        qint64 ordKey;
    };
    QList<WorkOrder> workOrders;
    if (row.regim == QLatin1String("Invoice") && !row.fromTicket) {
        const ado::QueryResult r = c.query(QStringLiteral("select InvKey,InvNomer,OrdKey from Invoice where Notes=? and InvKey<>? order by InvKey"),
                                           {QStringLiteral("Invoice:") + number, row.key});
        if (r.rows > 0) {
            QStringList numbers;
            for (qsizetype i = 0; i < r.rows; ++i)
                numbers << r.value(i, 1).toString();
            const bool several = r.rows > 1;
            const QString prompt = QStringLiteral("You have the work order") + (several ? QStringLiteral("s #") : QStringLiteral(" #"))
                                   + numbers.join(QLatin1Char(',')) + QStringLiteral(" associated with this invoice. Do you want to delete")
                                   + (several ? QStringLiteral(" them?") : QStringLiteral(" it?"));
            if (dialog.askYesNo(prompt))
                for (qsizetype i = 0; i < r.rows; ++i)
                    workOrders << WorkOrder{r.value(i, 0).toInt(), r.value(i, 1).toString(), r.value(i, 2).toLongLong()};
        }
    }

    ado::Transaction transaction(c);
    // Only this invoice's lines of its payments go; a payment that pays other
    // documents too keeps its header and those lines, one left without lines goes.
    for (const QString &p : std::as_const(payments)) {
        c.Execute(QStringLiteral("delete from PaymentDetail where PaymentNomer=? and Payment='Invoice' and InvKey=?"), {p, row.key});
        c.Execute(QStringLiteral("delete from Payment where PaymentNomer=? and not exists "
                                 "(select 1 from PaymentDetail where PaymentDetail.PaymentNomer=?)"),
                  {p, p});
    }
    for (const WorkOrder &w : std::as_const(workOrders)) {
        c.Execute(QStringLiteral("delete from InvoiceDetail where InvNomer=?"), {w.number});
        if (w.ordKey > 0)
            c.Execute(QStringLiteral("delete from ReceiverDetail where RecDetKey=?"), {w.ordKey});
        c.Execute(QStringLiteral("delete from Invoice where InvKey=?"), {w.key});
    }
    if (row.regim == QLatin1String("WorkOrder")) {
        const qint64 ordKey = row.ordKey.toLongLong();
        if (ordKey > 0)
            c.Execute(QStringLiteral("delete from ReceiverDetail where RecDetKey=?"), {ordKey});
    } else if (row.regim == QLatin1String("Transfer")) {
        c.Execute(QStringLiteral("delete from ReceiverDetail where Transfer=?"), {row.key});
    }
    c.Execute(QStringLiteral("delete from ") + L(k->headerTable) + QStringLiteral(" where ") + L(k->headerKey) + QStringLiteral("=?"),
              {row.key});
    Module1::Writelog(row.regim, number, QStringLiteral("Deleted"));
    if (*k->linesTable)
        c.Execute(QStringLiteral("delete from ") + L(k->linesTable) + QStringLiteral(" where ") + L(k->linesNumber) + QStringLiteral("=?"),
                  {number});
    transaction.commit();
    return Outcome::Deleted;
}

}
