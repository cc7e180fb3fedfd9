#include "payments/PaymentDocument.h"

#include "core/DocumentKind.h"
#include "core/Lookups.h"
#include "core/Module1.h"
#include "core/Numbering.h"
#include "core/Session.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "platform/ado/AdoTypes.h"

#include <QDate>
#include <QDateTime>

namespace Payments {

namespace {

QString plainText(const QVariant &v)
{
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

bool isBlank(const QVariant &v)
{
    return plainText(v).trimmed().isEmpty();
}

}

bool isVendorMode(const QString &regim)
{
    const std::optional<DocumentKind> documentKind = documentKindFromName(regim);
    return documentKind == DocumentKind::PaymentVen || regim == QLatin1String("PaymentVenOrd");
}

QString headerTableOf(const QString &regim)
{
    return isVendorMode(regim) ? QStringLiteral("PaymentVen") : QStringLiteral("Payment");
}

QString lineTableOf(const QString &regim)
{
    return isVendorMode(regim) ? QStringLiteral("PaymentDetailVen") : QStringLiteral("PaymentDetail");
}

QString paymentLineQuery(const QString &regim)
{
    return QStringLiteral("SELECT PayDetKey,PaymentNomer,InvKey,Payment,InvNomer,Date,BalanceDue,PaidAmount,Notes,"
                          "PaidAmount as OldPaid,Status FROM %1 where PaymentNomer = ? ORDER BY PayDetKey")
        .arg(lineTableOf(regim));
}

qint64 PaymentDocument::paymentKey() const
{
    bool ok = false;
    const qint64 key = pbPaymentKey.trimmed().toLongLong(&ok);
    return ok ? key : -1;
}

// ---- loading ----------------------------------------------------------------

bool PaymentDocument::Form_Load()
{
    FormReady = false;
    EditsTracked = false;
    GridReady = false;
    if (!Module1::CheckmConn()) {
        if (message)
            message(QStringLiteral("Database connection is lost"), QStringLiteral("Payment load"));
        return false;
    }
    const ado::ConnectionPtr conn = Module1::mConn;
    rs = ado::Recordset::create();
    rs->Open(QStringLiteral("select * from %1 where PaymentKey = ?").arg(headerTableOf(pbRegim)), conn, ado::adOpenStatic,
             ado::adLockBatchOptimistic, {paymentKey()});
    const bool blank = pbNew || rs->RecordCount() == 0;
    headerNew = blank;
    if (blank) {
        rs->AddNew();
        for (int f = 1; f < rs->fieldCount(); ++f)
            if (ado::isNumericType(rs->fieldType(f)) || rs->fieldType(f) == ado::adBoolean)
                rs->setValue(f, 0);
        rs->setValue(u"Date", QDateTime::currentDateTime());
        rs->setValue(u"CurrKey", 1);
        rs->setValue(u"ExchangeRate", 1);
        rs->setValue(u"KeyCode", pbGroup);
        if (pbCurrKey > 1) {
            rs->setValue(u"CurrKey", pbCurrKey);
            rs->setValue(u"ExchangeRate", Module1::GetExchangeRate(pbCurrKey));
        }
        if (pbCustomer > 0)
            rs->setValue(u"Customer", pbCustomer);
    }
    numberLocked = modINI::ReadIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), QStringLiteral("CompanyForm"),
                                        QStringLiteral("LockNumber"), QStringLiteral("0"))
                       .trimmed()
                       .toDouble()
                   == 1;

    // A new payment needs the "new" right of its side, a stored one the "edit" right.
    using R = Module1::Right::Id;
    const Module1::UserRights &rights = Module1::CurrentSession.rights;
    if (pbNew)
        saveAllowed = rights.allowed(vendor() ? R::PayNew : R::PaymentNew);
    else
        saveAllowed = rights.allowed(vendor() ? R::PayEdit : R::PaymentEdit);

    const int party = int(headerNumber(QStringLiteral("Customer")));
    partyText = vendor() ? Module1::GetVendorName(party) : Module1::GetCustomerName(party);
    companyName.clear();

    proposedNumber.clear();
    numberTyped = false;
    if (pbNew) {
        if (Module1::NzDouble(conn->scalar(QStringLiteral("select count(*) from LastNum"))) > 0) {
            proposedNumber = vendor() ? Module1::NextPaymentVenNumber() : Module1::NextPaymentNumber();
            setHeader(QStringLiteral("PaymentNomer"), proposedNumber);
        }
        const QDateTime today(QDate::currentDate(), QTime(0, 0));
        setHeader(QStringLiteral("DatePaid"), today);
        setHeader(QStringLiteral("Date"), today);
    }

    // The lines join their payment by number.
    m_lines.clear();
    m_storedKeys.clear();
    appliedBalances.clear();
    const QString number = pbNew ? PaymentPlaceholder : headerText(QStringLiteral("PaymentNomer")).trimmed();
    if (!blank) {
        const ado::QueryResult r = conn->query(paymentLineQuery(pbRegim), {number});
        for (qsizetype i = 0; i < r.rows; ++i) {
            Line line(PayCol::Count);
            for (int c = 0; c < PayCol::Count; ++c)
                line[c] = r.value(i, c);
            m_lines << line;
            m_storedKeys << qint64(Module1::NzDouble(line[PayCol::PayDetKey]));
        }
    }
    bool connected = false;
    for (int row = 0; row < lineCount(); ++row)
        connected = connected || lineHasDocument(row);
    lockParty(connected);
    statusText = connected ? ConnectedText : QString();
    if (pbNew || lineCount() == 0)
        addLine();

    GridReady = true;
    CalculateTotals();
    SetChanged(false);
    if (pbCustomer > 0)
        lockParty(true);
    if (pbInvKey > 0 && pbNew && applyCallerDocument()) {
        CalculateTotals();
        SetChanged(true);
        lockParty(true);
    }
    EditsTracked = true;
    FormReady = true;
    return true;
}

void PaymentDocument::SetChanged(bool value)
{
    changed = value;
    if (changedState)
        changedState(value);
}

void PaymentDocument::lockParty(bool locked)
{
    partyLocked = locked || pbCustomer > 0;
}

// ---- header -------------------------------------------------------------------

QVariant PaymentDocument::header(const QString &column) const
{
    return rs && rs->fieldIndex(column) >= 0 ? rs->value(column) : QVariant();
}

void PaymentDocument::setHeader(const QString &column, const QVariant &value)
{
    if (rs && rs->fieldIndex(column) >= 0)
        rs->setValue(column, value);
}

double PaymentDocument::headerNumber(const QString &column) const
{
    return Module1::NzDouble(header(column));
}

QString PaymentDocument::headerText(const QString &column) const
{
    return plainText(header(column));
}

double PaymentDocument::exchangeRate() const
{
    const double rate = headerNumber(QStringLiteral("ExchangeRate"));
    return rate == 0 ? 1 : rate;
}

void PaymentDocument::currencyChosen(int currencyKey)
{
    if (!FormReady || currencyKey <= 0)
        return;
    setHeader(QStringLiteral("CurrKey"), currencyKey);
    setHeader(QStringLiteral("ExchangeRate"), Module1::GetExchangeRate(currencyKey));
    SetChanged(true);
}

bool PaymentDocument::partyChosen(int key)
{
    if (key <= 0 || partyLocked)
        return false;
    setHeader(QStringLiteral("Customer"), key);
    const ado::ConnectionPtr conn = Module1::RequireConnection();
    const ado::QueryResult r =
        vendor() ? conn->query(QStringLiteral("select VendorNomer,CompanyName,CurrKey from Vendor where VendorKey = ?"), {key})
                 : conn->query(QStringLiteral("select CustomNomer,CompanyName,CurrKey from Customer where CustomerKey = ?"), {key});
    if (r.rows > 0) {
        partyText = plainText(r.value(0, 0));
        companyName = plainText(r.value(0, 1));
        const int currency = int(Module1::NzDouble(r.value(0, 2)));
        if (currency > 0 && FormReady)
            currencyChosen(currency);
    }
    SetChanged(true);
    return true;
}

int PaymentDocument::partyNamed(const QString &text) const
{
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return 0;
    const ado::ConnectionPtr conn = Module1::RequireConnection();
    const QString table = vendor() ? QStringLiteral("Vendor") : QStringLiteral("Customer");
    const QString key = vendor() ? QStringLiteral("VendorKey") : QStringLiteral("CustomerKey");
    const QString number = vendor() ? QStringLiteral("VendorNomer") : QStringLiteral("CustomNomer");
    for (const QString &column : {number, QStringLiteral("FullName")}) {
        const int found = int(Module1::NzDouble(
            conn->scalar(QStringLiteral("select min(%1) from %2 where %3 = ?").arg(key, table, column), {typed})));
        if (found > 0)
            return found;
    }
    return 0;
}

void PaymentDocument::depositChanged(double deposit)
{
    setHeader(QStringLiteral("Deposit"), deposit);
    if (!EditsTracked)
        return;
    CalculateTotals();
    SetChanged(true);
}

// ---- lines --------------------------------------------------------------------

QVariant PaymentDocument::lineValue(int row, int column) const
{
    if (row < 0 || row >= lineCount() || column < 0 || column >= PayCol::Count)
        return {};
    return m_lines[row][column];
}

double PaymentDocument::lineNumber(int row, int column) const
{
    return Module1::NzDouble(lineValue(row, column));
}

QString PaymentDocument::lineText(int row, int column) const
{
    return plainText(lineValue(row, column));
}

void PaymentDocument::setLineValue(int row, int column, const QVariant &value)
{
    if (row < 0 || row >= lineCount() || column < 0 || column >= PayCol::Count)
        return;
    m_lines[row][column] = value;
}

int PaymentDocument::addLine()
{
    Line line(PayCol::Count);
    line[PayCol::PaymentNomer] = header(QStringLiteral("PaymentNomer"));
    m_lines << line;
    return lineCount() - 1;
}

int PaymentDocument::deleteLine(int row)
{
    if (row < 0 || row >= lineCount())
        return row;
    m_lines.removeAt(row);
    CalculateTotals();
    SetChanged(true);
    if (lineCount() == 0)
        return -1;
    return std::min(row, lineCount() - 1);
}

bool PaymentDocument::lineHasDocument(int row) const
{
    const QVariant key = lineValue(row, PayCol::InvKey);
    return key.isValid() && !key.isNull();
}

int PaymentDocument::lineForF2(int currentRow) const
{
    if (lineCount() == 0)
        return -1;
    if (currentRow >= lineCount()) {
        const int last = lineCount() - 1;
        return isBlank(lineValue(last, PayCol::InvNomer)) ? last : -1;
    }
    for (int row = std::max(currentRow, 0); row < lineCount(); ++row)
        if (isBlank(lineValue(row, PayCol::InvNomer)))
            return row;
    return -1;
}

double PaymentDocument::settlingAmount(double balance, double documentRate, bool convert) const
{
    if (!convert)
        return balance;
    const double docRate = documentRate == 0 ? 1 : documentRate;
    return balance * docRate / exchangeRate();
}

int PaymentDocument::applyDocument(int row, int key, Source source, bool takeParty)
{
    const bool order = source == Source::Order;
    QString view, kind;
    if (vendor()) {
        view = order ? QStringLiteral("POrderPay") : QStringLiteral("ReceivPay");
        kind = order ? QStringLiteral("POrder") : QStringLiteral("Receive");
    } else {
        view = order ? QStringLiteral("OrderSale") : QStringLiteral("InvPay");
        kind = order ? QStringLiteral("Order") : QStringLiteral("Invoice");
    }
    // A sales order's balance view counts its payments as they stand; the
    // other views count them at the payment's rate over the document's.
    const bool convert = vendor() || !order;
    const QString rate = convert ? QStringLiteral("ExchangeRate") : QStringLiteral("1 AS ExchangeRate");
    const ado::QueryResult r = Module1::RequireConnection()->query(
        QStringLiteral("select InvKey,InvNomer,Date,BalanceDue,%1,Customer from %2 where InvKey = ?").arg(rate, view), {key});
    if (r.rows == 0)
        return -1;
    if (row < 0 || row >= lineCount())
        row = addLine();
    const int party = int(Module1::NzDouble(r.value(0, 5)));
    if (takeParty && party > 0 && party != int(headerNumber(QStringLiteral("Customer")))) {
        setHeader(QStringLiteral("Customer"), party);
        partyText = vendor() ? Module1::GetVendorName(party) : Module1::GetCustomerName(party);
        companyName.clear();
    }
    if (headerNumber(QStringLiteral("ExchangeRate")) == 0)
        setHeader(QStringLiteral("ExchangeRate"), 1);
    appliedBalances.insert(kind + u':' + QString::number(key), Module1::NzDouble(r.value(0, 3)));
    const double amount = settlingAmount(Module1::NzDouble(r.value(0, 3)), Module1::NzDouble(r.value(0, 4)), convert);
    setLineValue(row, PayCol::PaymentNomer, header(QStringLiteral("PaymentNomer")));
    setLineValue(row, PayCol::Payment, kind);
    setLineValue(row, PayCol::InvKey, key);
    setLineValue(row, PayCol::InvNomer, r.value(0, 1));
    setLineValue(row, PayCol::Date, r.value(0, 2));
    setLineValue(row, PayCol::BalanceDue, amount);
    setLineValue(row, PayCol::PaidAmount, amount);
    return row;
}

bool PaymentDocument::applyCallerDocument()
{
    if (pbInvKey <= 0)
        return false;
    const bool order = pbRegim == QLatin1String("PaymentOrd") || pbRegim == QLatin1String("PaymentVenOrd");
    const int row = applyDocument(lineCount() > 0 ? 0 : -1, pbInvKey, order ? Source::Order : Source::Invoice, true);
    if (row < 0)
        return false;
    setHeader(QStringLiteral("PaidAmount"), lineValue(row, PayCol::PaidAmount));
    return true;
}

int PaymentDocument::documentChosen(int row, int key)
{
    if (key <= 0)
        return -1;
    const int placed = applyDocument(row, key, Source::Invoice, true);
    if (placed >= 0)
        afterEdit(placed);
    return placed;
}

int PaymentDocument::orderChosen(int row, int key)
{
    if (key <= 0)
        return -1;
    const int placed = applyDocument(row, key, Source::Order, true);
    if (placed >= 0)
        afterEdit(placed);
    return placed;
}

void PaymentDocument::afterEdit(int row)
{
    if (row < 0 || row >= lineCount())
        return;
    if (lineHasDocument(row)) {
        lockParty(true);
        statusText = ConnectedText;
    }
    CalculateTotals();
    SetChanged(true);
}

void PaymentDocument::CalculateTotals()
{
    if (!GridReady || !rs)
        return;
    GridReady = false;
    double sum = 0;
    for (int row = 0; row < lineCount(); ++row)
        sum += lineNumber(row, PayCol::PaidAmount);
    setHeader(QStringLiteral("Total"), sum);
    setHeader(QStringLiteral("PaidAmount"), sum + headerNumber(QStringLiteral("Deposit")));
    GridReady = true;
}

}

namespace Payments {

ado::QueryResult payableDocuments(const QString &regim, int party, int limit)
{
    const std::optional<DocumentKind> documentKind = documentKindFromName(regim);
    // The balances as the documents' balance views count them, read per
    // document through the payment lines' InvKey index, so that the list of
    // one party costs its own documents only, not every payment line.
    struct Source
    {
        const char *table, *key, *number, *partyColumn, *partyTable, *partyKey, *lines, *header, *kind, *where;
        bool convert;
    };
    static const Source invoice{"Invoice", "InvKey", "InvNomer", "Customer", "Customer", "CustomerKey", "PaymentDetail",
                                "Payment", "Invoice", "Invoice.TxnType=0", true};
    static const Source receipt{"Receiver", "ReceiverKey", "ReceiverNomer", "Vendor", "Vendor", "VendorKey",
                                "PaymentDetailVen", "PaymentVen", "Receive", "Receiver.TxnType<>4", true};
    static const Source order{"SOrder", "InvKey", "InvNomer", "Customer", "Customer", "CustomerKey", "PaymentDetail",
                              "Payment", "Order", "1=1", false};
    static const Source porder{"POrder", "POrdKey", "POrdNomer", "Vendor", "Vendor", "VendorKey", "PaymentDetailVen",
                               "PaymentVen", "POrder", "1=1", true};
    const Source &s = documentKind == DocumentKind::Receiver ? receipt
                    : documentKind == DocumentKind::Order    ? order
                    : documentKind == DocumentKind::POrder   ? porder
                                                         : invoice;
    const QString t = QLatin1String(s.table);
    const QString rate = s.convert ? QStringLiteral("*h.ExchangeRate") : QString();
    const QString divisor = s.convert ? QStringLiteral("/(CASE WHEN %1.ExchangeRate IS NULL OR %1.ExchangeRate=0 THEN 1 "
                                                       "ELSE %1.ExchangeRate END)")
                                            .arg(t)
                                      : QString();
    QString sql = QStringLiteral(
                      "SELECT %1.%2, %1.%3, %1.Date, %4.FullName AS Party, %1.Total, "
                      "coalesce(%1.Total,0)-coalesce((SELECT Sum(d.PaidAmount%5) FROM %6 d LEFT JOIN %7 h ON "
                      "d.PaymentNomer=h.PaymentNomer WHERE d.InvKey=%1.%2 AND d.Payment='%8' AND (d.Status=0 OR d.Status IS NULL) "
                      "AND (h.Status=0 OR h.Status IS NULL)),0)%9 AS BalanceDue "
                      "FROM %1 LEFT JOIN %4 ON %1.%10=%4.%11 WHERE %12 AND (%1.Status=0 OR %1.Status IS NULL)")
                      .arg(t, QLatin1String(s.key), QLatin1String(s.number), QLatin1String(s.partyTable), rate,
                           QLatin1String(s.lines), QLatin1String(s.header), QLatin1String(s.kind), divisor)
                      .arg(QLatin1String(s.partyColumn), QLatin1String(s.partyKey), QLatin1String(s.where));
    QVariantList values;
    if (party > 0) {
        sql += QStringLiteral(" AND %1.%2 = ?").arg(t, QLatin1String(s.partyColumn));
        values << party;
    }
    sql += QStringLiteral(" ORDER BY %1.Date DESC, %1.%2 DESC LIMIT %3").arg(t, QLatin1String(s.key)).arg(limit);
    return Module1::RequireConnection()->query(sql, values);
}

}
