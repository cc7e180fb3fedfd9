#include "lists/DocumentDelete.h"

#include "core/DocumentKind.h"
#include "core/EventLog.h"
#include "core/Money.h"
#include "core/PaymentLocks.h"
#include "platform/ado/Transaction.h"

#include <QDateTime>
#include <QLocale>
#include <optional>

namespace DocumentDelete {

namespace {

// The header table and its key are the kind's facts (DocumentKindFacts); a
// kind without a table has nothing stored to delete.
struct Kind
{
    DocumentKind kind;
    const char *linesTable; // empty: no lines
    const char *linesNumber;
    const char *sentence; // the refusal while payments apply the document; empty: the general one
};

// What a deletion takes per kind, in the lists' kinds.
const Kind kKinds[] = {
    {DocumentKind::Invoice, "InvoiceDetail", "InvNomer",
     "You can not delete this invoice. You should at first delete appropriate Payments:"},
    {DocumentKind::SaleReceipt, "InvoiceDetail", "InvNomer", ""},
    {DocumentKind::WorkOrder, "InvoiceDetail", "InvNomer", ""},
    {DocumentKind::Transfer, "InvoiceDetail", "InvNomer", ""},
    {DocumentKind::Order, "OrderDetail", "InvNomer",
     "You can not delete this order. You should at first delete appropriate Payments:"},
    {DocumentKind::Estimate, "EstimateDetail", "InvNomer", ""},
    {DocumentKind::POrder, "POrderDetail", "POrdNomer",
     "You can not delete this Purchase order. You should at first delete appropriate Payments:"},
    {DocumentKind::Receiver, "ReceiverDetail", "ReceiverNomer",
     "You can not delete this Receiving List. You should at first delete appropriate Payments:"},
    {DocumentKind::Adjustment, "ReceiverDetail", "ReceiverNomer", ""},
    {DocumentKind::Payment, "PaymentDetail", "PaymentNomer", ""},
    {DocumentKind::PaymentVen, "PaymentDetailVen", "PaymentNomer", ""},
    {DocumentKind::CustomerRMA, "", "", ""},
    {DocumentKind::VendorRMA, "", "", ""},
};

const Kind *kindOf(std::optional<DocumentKind> documentKind)
{
    for (const Kind &k : kKinds)
        if (k.kind == documentKind)
            return &k;
    return nullptr;
}

QString L(const char *text)
{
    return QString::fromLatin1(text);
}

// The payment lines that can apply a document of a header table: every one
// of them goes with the document or keeps it, whatever its status.
struct AppliedLines
{
    const char *lineTable;
    const char *payment; // the lines' Payment
    const char *paymentTable;
    bool vendor;
};

std::optional<AppliedLines> appliedLinesOf(const DocumentKindFacts &facts)
{
    static const struct
    {
        const char *table;
        AppliedLines lines;
    } kApplied[] = {
        {"Invoice", {"PaymentDetail", "Invoice", "Payment", false}},
        {"SOrder", {"PaymentDetail", "Order", "Payment", false}},
        {"Receiver", {"PaymentDetailVen", "Receive", "PaymentVen", true}},
        {"POrder", {"PaymentDetailVen", "POrder", "PaymentVen", true}},
    };
    for (const auto &a : kApplied)
        if (QLatin1String(a.table) == QLatin1String(facts.table))
            return a.lines;
    return std::nullopt;
}

// The payments whose lines apply the document.
QStringList payingNumbers(ado::Connection &c, const AppliedLines &a, int key)
{
    const ado::QueryResult r = c.query(
        QStringLiteral("select distinct PaymentNomer from %1 where Payment=? and InvKey=? order by PaymentNomer").arg(L(a.lineTable)),
        {QString::fromLatin1(a.payment), key});
    QStringList out;
    for (qsizetype i = 0; i < r.rows; ++i)
        out << r.value(i, 0).toString();
    return out;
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
    return kindOf(documentKindFromName(regim)) != nullptr;
}

namespace {

QString listing(const QString &sentence, const ado::QueryResult &r)
{
    if (r.rows == 0)
        return QString();
    QString message = sentence + QStringLiteral("\r\n");
    for (qsizetype i = 0; i < r.rows; ++i) {
        message += QStringLiteral(" Payment # ") + r.value(i, 0).toString() + QStringLiteral(" from: ") + dateText(r.value(i, 1))
                   + QStringLiteral(" Amount: ") + Money::text(r.value(i, 2).toDouble(), 2, QLocale(), false) + QStringLiteral("\r\n");
    }
    return message;
}

// Every payment line applying the document, live or not.
QString appliedListing(const QString &sentence, ado::Connection &c, const AppliedLines &a, int key)
{
    return listing(sentence, c.query(QStringLiteral("select PaymentNomer,Date,PaidAmount from %1 where Payment=? and InvKey=? "
                                                    "order by PayDetKey")
                                         .arg(L(a.lineTable)),
                                     {QString::fromLatin1(a.payment), key}));
}

}

QString paymentLines(const QString &sentence, ado::Connection &connection, const QString &view, int key)
{
    return listing(sentence, connection.query(
                                 QStringLiteral("select PaymentNomer,Date,PaidAmount from ") + view + QStringLiteral(" where InvKey=?"), {key}));
}

Outcome run(ado::Connection &c, const Row &row, const Dialog &dialog)
{
    const std::optional<DocumentKind> documentKind = documentKindFromName(row.regim);
    const Kind *k = kindOf(documentKind);
    if (!k || !*documentKindFacts(k->kind).table)
        return Outcome::GridOnly;
    const DocumentKindFacts &facts = documentKindFacts(k->kind);
    const QString number = row.number.trimmed();

    // Item receipts and adjustments delete their lines by number; the numbers
    // "m" and "t" are the ones work orders and transfers keep their stock
    // lines under, which such a deletion would take with it.
    if ((documentKind == DocumentKind::Receiver || documentKind == DocumentKind::Adjustment)
        && (number.compare(QLatin1String("m"), Qt::CaseInsensitive) == 0
            || number.compare(QLatin1String("t"), Qt::CaseInsensitive) == 0)) {
        dialog.inform(QStringLiteral("This document can not be deleted: its number \"") + number
                      + QStringLiteral("\" is the one that work orders and transfers keep their stock lines under."));
        return Outcome::Refused;
    }

    // Payments that apply the document refuse its deletion, or, for an
    // invoice, go with it when the user says so. The question is asked before
    // the transaction (no lock waits on a person); the transaction reads the
    // lines again and deletes only what the user agreed to.
    const std::optional<AppliedLines> applied = appliedLinesOf(facts);
    const bool takesPayments = documentKind == DocumentKind::Invoice && !row.fromTicket;
    const QString sentence = *k->sentence ? L(k->sentence)
                                          : QStringLiteral("You can not delete this document. You should at first delete "
                                                           "appropriate Payments:");
    QStringList agreed;
    if (applied) {
        const QString message = appliedListing(sentence, c, *applied, row.key);
        if (!message.isEmpty()) {
            if (!takesPayments) {
                dialog.inform(message);
                return Outcome::Refused;
            }
            // The payments the question names, read with it.
            agreed = payingNumbers(c, *applied, row.key);
            if (!dialog.askYesNo(message + QStringLiteral("\r\n Do you want delete all payments associated  with this invoice?")))
                return Outcome::Cancelled;
        }
    }

    if (documentKind == DocumentKind::CustomerRMA) {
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
    if (documentKind == DocumentKind::Invoice && !row.fromTicket) {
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
    // The document first, then its payments, in the one order of every
    // writer of payments (PaymentLocks): a payment saved at the same moment
    // is either stored before the lines are read here, or finds the document
    // gone and is refused.
    if (documentKind == DocumentKind::Payment || documentKind == DocumentKind::PaymentVen) {
        const bool vendor = documentKind == DocumentKind::PaymentVen;
        const QList<PaymentLocks::Applied> documents = PaymentLocks::appliedBy(c, vendor, number);
        PaymentLocks::lock(c, documents, vendor, {number});
        // A line moved meanwhile to a document not yet held.
        PaymentLocks::lock(c, PaymentLocks::appliedBy(c, vendor, number), vendor, {});
    } else {
        PaymentLocks::lockDocument(c, k->kind, row.key);
        for (const WorkOrder &w : std::as_const(workOrders))
            PaymentLocks::lockDocument(c, DocumentKind::WorkOrder, w.key);
    }
    // A work order deleted with the invoice keeps no payment line either.
    if (applied)
        for (const WorkOrder &w : std::as_const(workOrders)) {
            const QString message = appliedListing(QStringLiteral("You can not delete the work order ") + w.number
                                                       + QStringLiteral(". You should at first delete appropriate Payments:"),
                                                   c, *applied, w.key);
            if (!message.isEmpty()) {
                transaction.rollback();
                dialog.inform(message);
                return Outcome::Refused;
            }
        }
    QStringList payments;
    if (applied) {
        payments = payingNumbers(c, *applied, row.key);
        bool asked = true;
        for (const QString &p : std::as_const(payments))
            asked = asked && agreed.contains(p);
        if (!payments.isEmpty() && (!takesPayments || !asked)) {
            const QString message = appliedListing(sentence, c, *applied, row.key);
            transaction.rollback();
            dialog.inform(takesPayments ? QStringLiteral("Payments of this invoice were entered on another workstation "
                                                         "while you were asked. Nothing was deleted.\r\n")
                                              + message
                                        : message);
            return Outcome::Refused;
        }
        PaymentLocks::lock(c, {}, applied->vendor, payments);
    }
    // Only this document's lines of its payments go; a payment that pays
    // other documents too keeps its header and those lines, one left without
    // lines goes.
    for (const QString &p : std::as_const(payments)) {
        c.Execute(QStringLiteral("delete from %1 where PaymentNomer=? and Payment=? and InvKey=?").arg(L(applied->lineTable)),
                  {p, QString::fromLatin1(applied->payment), row.key});
        c.Execute(QStringLiteral("delete from %1 where PaymentNomer=? and not exists (select 1 from %2 where %2.PaymentNomer=?)")
                      .arg(L(applied->paymentTable), L(applied->lineTable)),
                  {p, p});
    }
    for (const WorkOrder &w : std::as_const(workOrders)) {
        c.Execute(QStringLiteral("delete from InvoiceDetail where InvNomer=?"), {w.number});
        if (w.ordKey > 0)
            c.Execute(QStringLiteral("delete from ReceiverDetail where RecDetKey=?"), {w.ordKey});
        c.Execute(QStringLiteral("delete from Invoice where InvKey=?"), {w.key});
    }
    if (documentKind == DocumentKind::WorkOrder) {
        const qint64 ordKey = row.ordKey.toLongLong();
        if (ordKey > 0)
            c.Execute(QStringLiteral("delete from ReceiverDetail where RecDetKey=?"), {ordKey});
    } else if (documentKind == DocumentKind::Transfer) {
        c.Execute(QStringLiteral("delete from ReceiverDetail where Transfer=?"), {row.key});
    }
    c.Execute(QStringLiteral("delete from ") + L(facts.table) + QStringLiteral(" where ") + L(facts.keyColumn) + QStringLiteral("=?"),
              {row.key});
    Module1::writeLogRow(row.regim, number, QStringLiteral("Deleted"));
    if (*k->linesTable)
        c.Execute(QStringLiteral("delete from ") + L(k->linesTable) + QStringLiteral(" where ") + L(k->linesNumber) + QStringLiteral("=?"),
                  {number});
    transaction.commit();
    return Outcome::Deleted;
}

}
