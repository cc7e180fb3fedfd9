/*
 * Writes one payment that settles whatever is still open on an invoice or a purchase order.
 * Customer and vendor payments share the same code: a PaySide value supplies table names, column
 * names, the required right and the numbering function, and the public functions at the end just
 * pick the side. The open amount is the stored total less the sum of live payment lines, rounded
 * to amount decimals. The payment header and its line are then added under one number and sent to
 * the database inside one transaction.
 */
#include "sales/PayInFull.h"
#include "platform/ado/Transaction.h"

#include "core/Lookups.h"
#include "core/Module1.h"
#include "core/Numbering.h"
#include "core/Session.h"
#include "core/modFunctions.h"
#include "platform/Dialogs.h"
#include "platform/ado/AdoTypes.h"
#include "platform/ado/Recordset.h"

#include <QDate>
#include <QDateTime>

namespace Module1 {

namespace {

// The two table sets of a payment.
struct PaySide
{
    // The names below become part of the SQL text, so they must stay constants of this code; keys
    // and numbers are passed as ? parameters instead.
    QString document;     // Invoice, POrder
    QString documentKey;  // InvKey, POrdKey
    QString documentNomer;// InvNomer, POrdNomer
    QString party;        // Customer, Vendor
    QString header;       // Payment, PaymentVen
    QString lines;        // PaymentDetail, PaymentDetailVen
    QString lineKind;     // "Invoice", "POrder"
    Right::Id right;
    QString (*nextNumber)();
};

// The initialisers are positional and the first seven are all strings, so two swapped values would
// still compile and then read or write the wrong table.
const PaySide customerSide{QStringLiteral("Invoice"), QStringLiteral("InvKey"), QStringLiteral("InvNomer"),
                           QStringLiteral("Customer"), QStringLiteral("Payment"), QStringLiteral("PaymentDetail"),
                           QStringLiteral("Invoice"), Right::PaymentNew, &NextPaymentNumber};
const PaySide vendorSide{QStringLiteral("POrder"), QStringLiteral("POrdKey"), QStringLiteral("POrdNomer"),
                         QStringLiteral("Vendor"), QStringLiteral("PaymentVen"), QStringLiteral("PaymentDetailVen"),
                         QStringLiteral("POrder"), Right::PayNew, &NextPaymentVenNumber};

// Applied to the document by live lines of live payments, in the payments'
// amounts (a payment of a document carries the document's currency).
double paidOn(const PaySide &side, int key)
{
    // The line's InvKey holds the document's key on both sides, a purchase order's included, and
    // d.Payment names the kind. A line counts when both it and its header have status 0 or Null;
    // voiding either one reopens the balance.
    const QString sql = QStringLiteral(
        "SELECT Sum(d.PaidAmount) FROM %1 d INNER JOIN %2 h ON d.PaymentNomer=h.PaymentNomer "
        "WHERE d.Payment=? AND d.InvKey=? AND (d.Status=0 OR d.Status IS NULL) AND (h.Status=0 OR h.Status IS NULL)")
                            .arg(side.lines, side.header);
    return NzDouble(RequireConnection()->scalar(sql, {side.lineKind, key}));
}

// A total of 100 with payments of 30 and 20 gives 50. An overpaid document gives a negative
// balance: 100 with 120 paid gives -20.
double balanceDue(const PaySide &side, int key)
{
    const QVariant total = RequireConnection()->scalar(
        QStringLiteral("select Total from %1 where %2=?").arg(side.document, side.documentKey), {key});
    return modFunctions::RoundHalfEven(NzDouble(total) - paidOn(side, key), AmountDecimals);
}

int payInFull(const PaySide &side, int key, const QString &methodName)
{
    // Of the refusals, this is the one that shows a message; the later ones just return 0.
    if (!CurrentSession.rights.allowed(side.right)) {
        Dialogs::MsgBox(QStringLiteral("You do not have the right to add payments."), int(Dialogs::OkOnly) | Dialogs::Exclamation);
        return 0;
    }
    const ado::ConnectionPtr &conn = RequireConnection();
    ado::Recordset doc;
    doc.Open(QStringLiteral("Select * from %1 where %2=?").arg(side.document, side.documentKey), conn,
             ado::adOpenStatic, ado::adLockReadOnly, {key});
    if (doc.EOF_())
        return 0;
    // What is still due, not the whole total: a partly paid document gets the rest.
    const double due = modFunctions::RoundHalfEven(NzDouble(doc.value(u"Total")) - paidOn(side, key), AmountDecimals);
    // Rounding comes before this test, so a remainder smaller than the last amount decimal starts
    // no payment. A document with a negative total ends here too.
    if (due <= 0)
        return 0;

    {
        ado::Transaction transaction(*conn);
        const QString number = side.nextNumber();
        ado::RecordsetPtr head = ado::Recordset::create();
        // This query serves twice: it shows whether the proposed number is already taken, and its
        // empty result receives the new header row.
        head->Open(QStringLiteral("Select * from %1 where PaymentNomer=?").arg(side.header), conn, ado::adOpenStatic,
                   ado::adLockBatchOptimistic, {number});
        if (head->RecordCount() > 0) {
            transaction.rollback();
            return 0;
        }
        const QDateTime today(QDate::currentDate(), QTime(0, 0));
        head->AddNew();
        head->setValue(u"PaymentNomer", number);
        head->setValue(u"DatePaid", today);
        head->setValue(u"Date", today);
        // The party's key goes into the column named Customer on both sides, so a vendor payment
        // keeps its vendor there.
        head->setValue(u"Customer", NzNumber(doc.value(side.party)));
        head->setValue(u"CurrKey", doc.value(u"CurrKey"));
        head->setValue(u"ExchangeRate", doc.value(u"ExchangeRate"));
        head->setValue(u"UserKey", CurrentUserKey);
        head->setValue(u"DateEdit", QDateTime::currentDateTime());
        QString method = methodName;
        if (!method.trimmed().isEmpty())
            head->setValue(u"PaymentMethod", FindOrAddPaymentMethodKey(method));
        head->setValue(u"PaidAmount", due);
        head->setValue(u"Status", 0);
        head->Update();

        ado::Recordset line;
        line.Open(QStringLiteral("Select * from %1 where PaymentNomer=?").arg(side.lines), conn, ado::adOpenStatic,
                  ado::adLockBatchOptimistic, {number});
        line.AddNew();
        line.setValue(u"PaymentNomer", number);
        line.setValue(u"Payment", side.lineKind);
        // paidOn finds this line again through lineKind and this key, which is how the next
        // balance comes out as 0.
        line.setValue(u"InvKey", NzNumber(doc.value(side.documentKey)));
        line.setValue(u"InvNomer", NzText(doc.value(side.documentNomer)));
        line.setValue(u"Date", doc.value(u"Date"));
        line.setValue(u"BalanceDue", due);
        line.setValue(u"PaidAmount", due);
        line.setValue(u"Status", 0);
        line.Update();

        // Update only completes the row in the recordset; UpdateBatch sends it. The line can go
        // before its header because the two are tied by PaymentNomer, not by PaymentKey.
        line.UpdateBatch();
        head->UpdateBatch();
        // Read after UpdateBatch, since the key belongs to a row that has been inserted.
        const int paymentKey = int(NzDouble(head->value(u"PaymentKey")));
        transaction.commit();
        return paymentKey;
    }
}

}

int PayInvoiceInFull(int invKey, const QString &paymentMethod) { return payInFull(customerSide, invKey, paymentMethod); }
int PayPOrderInFull(int pOrdKey, const QString &paymentMethod) { return payInFull(vendorSide, pOrdKey, paymentMethod); }
double InvoiceBalanceDue(int invKey) { return balanceDue(customerSide, invKey); }
double POrderBalanceDue(int pOrdKey) { return balanceDue(vendorSide, pOrdKey); }

}
