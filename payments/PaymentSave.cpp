#include "payments/PaymentSave.h"

#include "core/DocumentChanges.h"
#include "core/DocumentRevision.h"
#include "core/Module1.h"
#include "core/Money.h"
#include "core/NumberedWrite.h"
#include "core/Numbering.h"
#include "core/PaymentLocks.h"
#include "core/Session.h"
#include "payments/PaymentDocument.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Transaction.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace Payments {

namespace {

const QString numberTitle = QStringLiteral("Payment Number");

QString numberInUse()
{
    return QStringLiteral("Sorry, but that Payment  Number already exists.") + QLatin1Char('\r')
        + QStringLiteral(" Try to use a different Number.");
}

// Inserts a row and returns the key the engine gave it.
qint64 insertRow(const ado::ConnectionPtr &c, const QString &table, const QString &key, const QStringList &columns,
                 const QVariantList &values)
{
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table, columns.join(QLatin1Char(',')),
                                 QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
    if (c->engine() == ado::Engine::PostgreSQL)
        return qint64(Module1::NzDouble(c->scalar(sql + QStringLiteral(" RETURNING ") + key, values)));
    c->Execute(sql, values);
    return c->lastInsertRowId();
}

}

PaymentSave::PaymentSave(PaymentDocument &doc) : m_doc(doc) {}

bool PaymentSave::refuse(const QString &text, const QString &title, int focus)
{
    focusBox = focus;
    if (m_doc.message)
        m_doc.message(text, title);
    return false;
}

PaymentSave::Outcome PaymentSave::run(const QString &numberText, int templateKey)
{
    m_stored = false;
    return NumberedWrite::whole<Outcome>(
        [&] { return runSteps(numberText, templateKey); }, m_stored,
        [this] { return QStringLiteral("Payment ") + m_doc.pbPaymentNomer; }, {},
        [this](const QString &text) { refuse(text, QString(), -1); });
}

PaymentSave::Outcome PaymentSave::runSteps(const QString &numberText, int templateKey)
{
    PaymentDocument &d = m_doc;
    const bool wasNew = d.pbNew || d.paymentKey() <= 0;
    focusBox = -1;
    if (!Module1::CheckmConn()) {
        refuse(QStringLiteral("Database connection is lost"), QStringLiteral("Payment Update"), -1);
        return Outcome::Failed;
    }
    // The command itself checks the right, whatever button or key ran it.
    if (!d.saveAllowed) {
        refuse(QStringLiteral("You do not have the right to save this payment."), QString(), -1);
        return Outcome::Refused;
    }
    QString number = numberText.trimmed();
    if (number.isEmpty()) {
        refuse(QStringLiteral("You must enter a Payment Nomer"), QString(), 1);
        return Outcome::Refused;
    }
    if (d.partyText.trimmed().isEmpty() || d.headerNumber(QStringLiteral("Customer")) <= 0) {
        refuse(d.vendor() ? QStringLiteral("You must enter a  Vendor name") : QStringLiteral("You must enter a  Customer name"),
               QString(), -1);
        return Outcome::Refused;
    }
    // The placeholder is the number under which a new payment has no lines.
    if (number.compare(PaymentPlaceholder, Qt::CaseInsensitive) == 0) {
        refuse(numberInUse(), numberTitle, 1);
        return Outcome::Refused;
    }
    const ado::ConnectionPtr conn = Module1::mConn;
    const qint64 ownKey = d.paymentKey();
    // The program's own proposal, untouched: when another workstation has
    // taken it meanwhile, the payment takes the next free number.
    const bool ownProposal =
        d.pbNew && !d.numberTyped && !d.proposedNumber.isEmpty() && number == d.proposedNumber.trimmed();
    const QString proposed = number;
    auto nextNumber = [&] {
        return (d.vendor() ? Module1::NextPaymentVenNumber() : Module1::NextPaymentNumber()).trimmed();
    };
    {
        const ado::QueryResult r = conn->query(
            QStringLiteral("select PaymentKey, PaymentNomer from %1 where PaymentNomer = ? order by PaymentKey")
                .arg(headerTableOf(d.pbRegim)),
            {number});
        if (r.rows > 0 && ownProposal) {
            number = nextNumber();
        } else if (r.rows > 0 && (d.pbNew || qint64(Module1::NzDouble(r.value(r.rows - 1, 0))) != ownKey)) {
            // A stored payment deleted on another workstation, whose number a
            // new payment has taken since, is told so.
            const DocumentKind kind = d.vendor() ? DocumentKind::PaymentVen : DocumentKind::Payment;
            const QString loadedNumber = Module1::NzText(d.header(QStringLiteral("PaymentNomer"))).toString().trimmed();
            const QString overtaken =
                wasNew ? QString() : DocumentRevision::check(*conn, DocumentRevision::loaded(kind, ownKey, loadedNumber, *d.rs));
            if (!overtaken.isEmpty())
                refuse(overtaken, QStringLiteral("Payment Update"), -1);
            else
                refuse(numberInUse(), numberTitle, 1);
            return Outcome::Refused;
        }
    }
    // The open payment as it stands, so that a failed save can give it back.
    const QVariant numberBefore = d.header(QStringLiteral("PaymentNomer"));
    m_storedNumber = Module1::NzText(numberBefore).toString().trimmed();
    const QString keyBefore = d.pbPaymentKey;
    const QList<PaymentDocument::Line> linesBefore = d.lines();
    auto giveBack = [&] {
        d.pbPaymentKey = keyBefore;
        d.setHeader(QStringLiteral("PaymentNomer"), numberBefore);
        for (int row = 0; row < linesBefore.size() && row < d.lineCount(); ++row)
            for (int c = 0; c < PayCol::Count; ++c)
                d.setLineValue(row, c, linesBefore[row][c]);
    };
    d.setHeader(QStringLiteral("PaymentNomer"), number);
    if (templateKey > 0)
        d.setHeader(QStringLiteral("TemplateKey"), templateKey);
    d.setHeader(QStringLiteral("UserKey"), Module1::CurrentUserKey);
    d.setHeader(QStringLiteral("DateEdit"), QDateTime::currentDateTime());
    d.CalculateTotals();
    // The writes, in one transaction, again under the next free number when
    // another workstation stores the proposed one first.
    NumberedWrite::Steps steps;
    steps.recheck = [this] {
        const QString gone = lockDocuments();
        return gone.isEmpty() ? overtakenBalance() : gone;
    };
    steps.recheckTitle = QStringLiteral("Payment Update");
    steps.write = [&] { write(number); };
    steps.giveBack = giveBack;
    steps.renumber = [&] {
        if (!ownProposal)
            return false;
        number = nextNumber();
        d.setHeader(QStringLiteral("PaymentNomer"), number);
        return true;
    };
    if (ownProposal) {
        steps.series = headerTableOf(d.pbRegim);
        steps.proposalTaken = [&] {
            return Module1::NumberStored(headerTableOf(d.pbRegim), QStringLiteral("PaymentNomer"), number);
        };
    }
    steps.numberTaken = numberInUse();
    steps.numberTitle = numberTitle;
    steps.overtakenTitle = QStringLiteral("Payment Update");
    steps.refuse = [this](const QString &text, const QString &title, int focus) { refuse(text, title, focus); };
    switch (NumberedWrite::run(*conn, steps)) {
    case NumberedWrite::Outcome::Written: m_stored = true; break;
    case NumberedWrite::Outcome::Refused: return Outcome::Refused;
    case NumberedWrite::Outcome::Failed: return Outcome::Failed;
    }
    if (number != proposed && d.message)
        d.message(Module1::TakenProposalNote(proposed, QStringLiteral("Payment"), number), numberTitle);
    d.pbPaymentNomer = number;
    d.pbNew = false;
    d.pbNeedSave = true;
    NumberedWrite::readBack(reload ? reload : [&d] { d.Form_Load(); }, {&d.rs});
    DocumentChanges::notify(d.vendor() ? QStringList{QStringLiteral("PaymentVen"), QStringLiteral("Receiver"),
                                                     QStringLiteral("POrder")}
                                       : QStringList{QStringLiteral("Payment"), QStringLiteral("Invoice"),
                                                     QStringLiteral("Order")});
    if (wasNew)
        DocumentChanges::added(d.vendor() ? QStringLiteral("PaymentVen") : QStringLiteral("Payment"), d.paymentKey());
    return Outcome::Saved;
}

QString PaymentSave::lockDocuments()
{
    PaymentDocument &d = m_doc;
    ado::Connection &c = *Module1::mConn;
    const bool isNew = d.pbNew || d.headerNew || d.paymentKey() <= 0;
    // The documents of the stored lines: a line that goes or changes changes
    // what they were paid.
    QList<PaymentLocks::Applied> documents;
    QHash<qint64, QPair<QString, qint64>> storedLines; // PayDetKey → the document it applies as stored
    if (!isNew) {
        const ado::QueryResult r = c.query(
            QStringLiteral("SELECT PayDetKey, Payment, InvKey, InvNomer FROM %1 WHERE PaymentNomer = ?").arg(lineTableOf(d.pbRegim)),
            {m_storedNumber});
        for (qsizetype i = 0; i < r.rows; ++i) {
            const PaymentLocks::Applied a{r.value(i, 1).toString(), r.value(i, 2).toLongLong(), r.value(i, 3).toString()};
            storedLines.insert(r.value(i, 0).toLongLong(), {a.kind.trimmed().toLower(), a.key});
            documents << a;
        }
    }
    QList<PaymentLocks::Applied> lines;
    for (int row = 0; row < d.lineCount(); ++row) {
        const PaymentLocks::Applied a{Module1::NzText(d.lineValue(row, PayCol::Payment)).toString(),
                                      qint64(d.lineNumber(row, PayCol::InvKey)),
                                      Module1::NzText(d.lineValue(row, PayCol::InvNomer)).toString().trimmed()};
        lines << a;
        documents << a;
    }
    PaymentLocks::lock(c, documents, d.vendor(), isNew ? QStringList() : QStringList{m_storedNumber});
    // A document applied since the line was stored (or by a new line) must
    // still be stored: another workstation may have deleted it meanwhile.
    const QList<qint64> keys = d.storedKeys();
    for (int row = 0; row < lines.size(); ++row) {
        const PaymentLocks::Applied &a = lines[row];
        const std::optional<DocumentKind> kind = PaymentLocks::documentOf(a.kind);
        if (!kind || a.key <= 0)
            continue;
        const qint64 lineKey = qint64(d.lineNumber(row, PayCol::PayDetKey));
        if (lineKey > 0 && keys.contains(lineKey)
            && storedLines.value(lineKey) == QPair<QString, qint64>(a.kind.trimmed().toLower(), a.key))
            continue;
        if (!PaymentLocks::stored(c, a))
            return QStringLiteral("%1 %2 was deleted on another workstation after it was applied to this payment. "
                                  "Nothing was saved. Delete its line from the payment and save again.")
                .arg(DocumentRevision::kindWord(*kind), a.number);
    }
    return {};
}

QString PaymentSave::overtakenBalance()
{
    PaymentDocument &d = m_doc;
    const ado::ConnectionPtr conn = Module1::mConn;
    struct Source
    {
        const char *kind, *view, *word;
        bool convert;
    };
    static const Source sources[] = {
        {"Invoice", "InvPay", "Invoice", true},
        {"Order", "OrderSale", "Sales order", false},
        {"Receive", "ReceivPay", "Item receipt", true},
        {"POrder", "POrderPay", "Purchase order", true},
    };
    const QSet<qint64> stored(d.storedKeys().begin(), d.storedKeys().end());
    // Amounts agree to half the smallest unit shown.
    const double cent = 0.5 / std::pow(10.0, std::max(0, Module1::AmountDecimals));
    for (int row = 0; row < d.lineCount(); ++row) {
        const qint64 lineKey = qint64(d.lineNumber(row, PayCol::PayDetKey));
        const qint64 documentKey = qint64(d.lineNumber(row, PayCol::InvKey));
        if (documentKey <= 0 || (lineKey > 0 && stored.contains(lineKey)))
            continue;
        const QString kind = Module1::NzText(d.lineValue(row, PayCol::Payment)).toString().trimmed();
        const Source *s = nullptr;
        for (const Source &c : sources)
            if (kind.compare(QLatin1String(c.kind), Qt::CaseInsensitive) == 0)
                s = &c;
        // Only a document applied since the payment was loaded has a balance
        // the window showed.
        const QString applied = QLatin1String(s ? s->kind : "") + u':' + QString::number(documentKey);
        if (!s || !d.appliedBalances.contains(applied))
            continue;
        // The document's row is locked until the commit (lockDocuments): a
        // payment saved on another workstation waits for it and then reads
        // this one's lines.
        const QString rate = s->convert ? QStringLiteral("ExchangeRate") : QStringLiteral("1 AS ExchangeRate");
        const ado::QueryResult r = conn->query(
            QStringLiteral("select BalanceDue, %1 from %2 where InvKey = ?").arg(rate, QLatin1String(s->view)), {documentKey});
        if (r.rows == 0)
            continue;
        const double documentRate = Module1::NzDouble(r.value(0, 1));
        const double seen = d.settlingAmount(d.appliedBalances.value(applied), documentRate, s->convert);
        const double now = d.settlingAmount(Module1::NzDouble(r.value(0, 0)), documentRate, s->convert);
        const double paid = d.lineNumber(row, PayCol::PaidAmount);
        // Only an amount that fitted the balance the window showed can be
        // overtaken; more than that was typed so, and is kept as typed.
        if (paid <= 0 || paid > seen + cent)
            continue;
        if (now < seen - cent && paid > now + cent) {
            const QString number = Module1::NzText(d.lineValue(row, PayCol::InvNomer)).toString().trimmed();
            return QStringLiteral("%1 %2 was paid on another workstation while this payment was open: its balance due "
                                  "is now %3, not %4. The payment was not saved; apply the document again to see what "
                                  "is still due.")
                .arg(QLatin1String(s->word), number, Money::amountText(now), Money::amountText(seen));
        }
    }
    return {};
}

void PaymentSave::write(const QString &number)
{
    PaymentDocument &d = m_doc;
    const ado::ConnectionPtr conn = Module1::mConn;
    const QString headerTable = headerTableOf(d.pbRegim);
    const QString lineTable = lineTableOf(d.pbRegim);
    const bool isNew = d.pbNew || d.headerNew || d.paymentKey() <= 0;

    // A stored payment is written only while it is stored as loaded.
    if (!isNew)
        DocumentRevision::claim(*conn, DocumentRevision::loaded(d.vendor() ? DocumentKind::PaymentVen : DocumentKind::Payment,
                                                                d.paymentKey(), m_storedNumber, *d.rs));

    // The header row: every column but the key and the counters.
    QStringList columns;
    QVariantList values;
    for (int f = 0; f < d.rs->fieldCount(); ++f) {
        const QString name = d.rs->fieldName(f);
        if (name.compare(QLatin1String("PaymentKey"), Qt::CaseInsensitive) == 0 || DocumentRevision::isCounter(name))
            continue;
        const QVariant v = d.rs->value(f);
        if (isNew && (!v.isValid() || v.isNull()))
            continue; // the table's default
        columns << name;
        values << v;
    }
    if (isNew) {
        d.pbPaymentKey = QString::number(insertRow(conn, headerTable, QStringLiteral("PaymentKey"), columns, values));
    } else {
        QStringList set;
        for (const QString &c : std::as_const(columns))
            set << c + QStringLiteral("=?");
        values << d.paymentKey();
        conn->Execute(QStringLiteral("UPDATE %1 SET %2 WHERE PaymentKey=?").arg(headerTable, set.join(QLatin1Char(','))),
                      values);
    }

    // The lines, each with the payment's number and status; a line without
    // a document is stored too.
    const int status = int(d.headerNumber(QStringLiteral("Status")));
    const QStringList lineColumns = {QStringLiteral("PaymentNomer"), QStringLiteral("InvKey"),   QStringLiteral("Payment"),
                                     QStringLiteral("InvNomer"),     QStringLiteral("Date"),     QStringLiteral("BalanceDue"),
                                     QStringLiteral("PaidAmount"),   QStringLiteral("Notes"),    QStringLiteral("Status")};
    QStringList set;
    for (const QString &c : lineColumns)
        set << c + QStringLiteral("=?");
    const QString update = QStringLiteral("UPDATE %1 SET %2 WHERE PayDetKey=?").arg(lineTable, set.join(QLatin1Char(',')));
    const QSet<qint64> stored(d.storedKeys().begin(), d.storedKeys().end());
    QSet<qint64> kept;
    for (int row = 0; row < d.lineCount(); ++row) {
        d.setLineValue(row, PayCol::PaymentNomer, number);
        d.setLineValue(row, PayCol::Status, status);
        const QVariantList v = {number,
                                d.lineValue(row, PayCol::InvKey),
                                d.lineValue(row, PayCol::Payment),
                                d.lineValue(row, PayCol::InvNomer),
                                d.lineValue(row, PayCol::Date),
                                d.lineValue(row, PayCol::BalanceDue),
                                d.lineNumber(row, PayCol::PaidAmount),
                                d.lineValue(row, PayCol::Notes),
                                status};
        const qint64 key = qint64(d.lineNumber(row, PayCol::PayDetKey));
        if (key > 0 && stored.contains(key) && !isNew) {
            QVariantList u = v;
            u << key;
            conn->Execute(update, u);
            kept.insert(key);
        } else {
            insertRow(conn, lineTable, QStringLiteral("PayDetKey"), lineColumns, v);
        }
    }
    for (const qint64 key : d.storedKeys())
        if (!kept.contains(key))
            conn->Execute(QStringLiteral("DELETE FROM %1 WHERE PayDetKey=?").arg(lineTable), {key});

    // A new payment's number is the last one given.
    if (isNew) {
        const QString column = d.vendor() ? QStringLiteral("PayVenNomer") : QStringLiteral("PaymentNomer");
        if (Module1::NzDouble(conn->scalar(QStringLiteral("select count(*) from LastNum"))) == 0)
            conn->Execute(QStringLiteral("INSERT INTO LastNum (%1) VALUES (?)").arg(column), {number});
        else
            conn->Execute(QStringLiteral("UPDATE LastNum SET %1=?").arg(column), {number});
    }
}

}
