#include "payments/PaymentSave.h"

#include "core/DocumentChanges.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "payments/PaymentDocument.h"
#include "platform/ado/Transaction.h"

#include <QDateTime>
#include <QSet>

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
    PaymentDocument &d = m_doc;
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
    const QString number = numberText.trimmed();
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
    {
        const ado::QueryResult r = conn->query(
            QStringLiteral("select PaymentKey, PaymentNomer from %1 where PaymentNomer = ? order by PaymentKey")
                .arg(headerTableOf(d.pbRegim)),
            {number});
        if (r.rows > 0 && (d.pbNew || qint64(Module1::NzDouble(r.value(r.rows - 1, 0))) != ownKey)) {
            refuse(numberInUse(), numberTitle, 1);
            return Outcome::Refused;
        }
    }
    // The open payment as it stands, so that a failed save can give it back.
    const QVariant numberBefore = d.header(QStringLiteral("PaymentNomer"));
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
    try {
        ado::Transaction transaction(*conn);
        write(number);
        transaction.commit();
    } catch (const ado::Error &e) {
        giveBack();
        if (ado::Connection::isUniqueViolation(e.item())) {
            // Another workstation stored this number first.
            conn->clearErrors();
            refuse(numberInUse(), numberTitle, 1);
            return Outcome::Refused;
        }
        refuse(e.description(), QString(), -1);
        return Outcome::Failed;
    } catch (const std::exception &e) {
        giveBack();
        refuse(QString::fromUtf8(e.what()), QString(), -1);
        return Outcome::Failed;
    }
    d.pbPaymentNomer = number;
    d.pbNew = false;
    d.pbNeedSave = true;
    if (reload)
        reload();
    else
        d.Form_Load();
    DocumentChanges::notify(d.vendor() ? QStringList{QStringLiteral("PaymentVen"), QStringLiteral("Receiver"),
                                                     QStringLiteral("POrder")}
                                       : QStringList{QStringLiteral("Payment"), QStringLiteral("Invoice"),
                                                     QStringLiteral("Order")});
    return Outcome::Saved;
}

void PaymentSave::write(const QString &number)
{
    PaymentDocument &d = m_doc;
    const ado::ConnectionPtr conn = Module1::mConn;
    const QString headerTable = headerTableOf(d.pbRegim);
    const QString lineTable = lineTableOf(d.pbRegim);
    const bool isNew = d.pbNew || d.headerNew || d.paymentKey() <= 0;

    // The header row: every column but the key.
    QStringList columns;
    QVariantList values;
    for (int f = 0; f < d.rs->fieldCount(); ++f) {
        const QString name = d.rs->fieldName(f);
        if (name.compare(QLatin1String("PaymentKey"), Qt::CaseInsensitive) == 0)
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
