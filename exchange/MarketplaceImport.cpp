#include "exchange/MarketplaceImport.h"

#include "core/ExchangeRate.h"
#include "core/Lookups.h"
#include "core/Module1.h"
#include "core/Money.h"
#include "core/TextRoutines.h"
#include "database/schema/TriggersAside.h"
#include "items/BulkItemTools.h"
#include "items/MissingItems.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "platform/TableFiles.h"
#include "platform/ado/AdoTypes.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Transaction.h"
#include "sales/OneStepInvoice.h"
#include "templates/store/TemplateStore.h"

#include <QHash>
#include <QLocale>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace {

int priceDecimals()
{
    return Module1::PriceDecimals > 0 ? Module1::PriceDecimals : 2;
}

int amountDecimals()
{
    return Module1::AmountDecimals > 0 ? Module1::AmountDecimals : 2;
}

double amount(double v)
{
    return Money::roundHalfEven(v, amountDecimals());
}

QVariant orNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}


bool readNumber(const QString &text, double &out)
{
    return Marketplace::ReadNumberText(text, out) == Marketplace::NumberText::Number;
}

// A column the import reads: its header text, and its position in the
// file's rows, found once per file (-1 when the file has no such column).
struct Column
{
    QString name;
    int at = -1;
};

// The columns the import reads.
struct Columns
{
    Column userId, fullName, phone, email, address1, address2, city, county, state, postcode, zip, country, itemNumber,
        title, quantity, price, vatRate, postage, total, paymentMethod, saleDate, paidOn, dispatched, notes,
        paymentTransaction, postageService, deliveryService, transaction, orderId;

    explicit Columns(const QHash<QString, int> &positions)
    {
        const auto find = [&positions](Column &c, const char *name) {
            c.name = QString::fromLatin1(name);
            c.at = positions.value(c.name, -1);
        };
        find(userId, "User ID");
        find(fullName, "Buyer Full name");
        find(phone, "Buyer Phone Number");
        find(email, "Buyer Email");
        find(address1, "Buyer Address 1");
        find(address2, "Buyer Address 2");
        find(city, "Buyer Town/City");
        find(county, "Buyer County");
        find(state, "Buyer State");
        find(postcode, "Buyer Postcode");
        find(zip, "Buyer Zip");
        find(country, "Buyer Country");
        find(itemNumber, "Item Number");
        find(title, "Item Title");
        find(quantity, "Quantity");
        find(price, "Sale Price");
        find(vatRate, "Included VAT Rate");
        find(postage, "Postage and Packaging");
        find(total, "Total Price");
        find(paymentMethod, "Payment Method");
        find(saleDate, "Sale Date");
        find(paidOn, "Paid on Date");
        find(dispatched, "Dispatch Date ");
        find(notes, "Notes to yourself");
        find(paymentTransaction, "PayPal Transaction ID");
        find(postageService, "Postage Service");
        find(deliveryService, "Delivery Service");
        find(transaction, "Transaction ID");
        find(orderId, "Order ID");
    }
};

// A row of the file, read by the columns' positions; a column the file lacks
// reads as "". The texts are views into the file's rows, which live through
// the run.
struct Row
{
    const Marketplace::SalesRows *rows = nullptr;
    int index = 0;
    int number = 0; // the sale row's place in the file, from 1

    QStringView operator[](const Column &c) const { return c.at < 0 ? QStringView() : rows->cell(index, c.at); }
    static bool has(const Column &c) { return c.at >= 0; }
};

QString joinAddress3(const QString &line3, const QString &line4, const QString &city, const QString &state)
{
    QString s = line3;
    if (!city.trimmed().isEmpty() && !line4.trimmed().isEmpty())
        s += QStringLiteral(", ");
    s += city + QStringLiteral(", ") + state;
    return s.left(50);
}

// The address columns of an order header, as the customer record gives them.
struct OrderAddress
{
    QString bill[5];
    QString ship[5];
};

OrderAddress orderAddress(const Customer &c)
{
    return OrderAddress{{c.BillAddress_Addr1.left(50), c.BillAddress_Addr2.left(50),
                         joinAddress3(c.BillAddress_Addr3, c.BillAddress_Addr4, c.BillAddress_City, c.BillAddress_State),
                         (c.BillAddress_Addr4 + u' ' + c.BillAddress_PostalCode).left(50), c.BillAddress_Country.left(50)},
                        {c.ShipAddress_Addr1.left(50), c.ShipAddress_Addr2.left(50),
                         joinAddress3(c.ShipAddress_Addr3, c.ShipAddress_Addr4, c.ShipAddress_City, c.ShipAddress_State),
                         (c.ShipAddress_Addr4 + u' ' + c.ShipAddress_PostalCode).left(50), c.ShipAddress_Country.left(50)}};
}

// The values of an order header as the writer binds them. The texts are
// views that live through the write.
struct HeaderValues
{
    QStringView number;
    QDate saleDate, paidOn, dispatched; // each stored when valid
    int customer = 0;
    double vatRate = 0, tax = 0, shipping = 0, total = 0;
    bool pricesIncTax = true;
    QStringView group, transactionId, notes, paymentMethod, paymentTransactionId;
    int shipMethod = 0;
    bool taxShipping = false;
    int currency = 1;
    double exchangeRate = 1;
    const OrderAddress *address = nullptr;
    int templateKey = 0;
    int existingKey = 0; // the InvKey of an order of that number; 0 for none
};

// The address of the payment service's page of a transaction, the id
// percent-encoded as a URL's query value.
void appendTransactionLink(QString &out, QStringView id)
{
    out += Module1::PaymentServiceTransactionAddress;
    const bool plain = std::all_of(id.begin(), id.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-'
            || u == u'.' || u == u'_' || u == u'~';
    });
    if (plain)
        out += id;
    else
        out += QString::fromLatin1(QUrl::toPercentEncoding(id.toString()));
}

// Writes an order header (see AddNewSalesOrder) and returns its InvKey.
int writeSalesOrder(ado::Connection &conn, const HeaderValues &h)
{
    // The columns an order can set, in the order of the statement; which of
    // them an order sets (the mask) picks the statement text, made once.
    enum class Column {
        InvNomer, Date, DateRequired, ShipMethod, DateShip, PricesIncTax, TaxShipping, Shipping, Total, Tax,
        SubTotal, Customer, CurrKey, ExchangeRate, BillAddress1, BillAddress2, BillAddress3, BillAddress4,
        BillAddress5, ShipTo1, ShipTo2, ShipTo3, ShipTo4, ShipTo5, KeyCode, Warehouse, CalcTax, TemplateKey,
        TaxRate, Statement, Signature, TxnID, Note2
    };
    static const QString columns[] = {
        QStringLiteral("InvNomer"), QStringLiteral("Date"), QStringLiteral("DateRequired"),
        QStringLiteral("ShipMethod"), QStringLiteral("DateShip"), QStringLiteral("PricesIncTax"),
        QStringLiteral("TaxShipping"), QStringLiteral("Shipping"), QStringLiteral("Total"),
        QStringLiteral("Tax"), QStringLiteral("SubTotal"), QStringLiteral("Customer"),
        QStringLiteral("CurrKey"), QStringLiteral("ExchangeRate"), QStringLiteral("BillAddress1"),
        QStringLiteral("BillAddress2"), QStringLiteral("BillAddress3"), QStringLiteral("BillAddress4"),
        QStringLiteral("BillAddress5"), QStringLiteral("ShipTo1"), QStringLiteral("ShipTo2"),
        QStringLiteral("ShipTo3"), QStringLiteral("ShipTo4"), QStringLiteral("ShipTo5"),
        QStringLiteral("KeyCode"), QStringLiteral("Warehouse"), QStringLiteral("CalcTax"),
        QStringLiteral("TemplateKey"), QStringLiteral("TaxRate"), QStringLiteral("Statement"),
        QStringLiteral("Signature"), QStringLiteral("TxnID"), QStringLiteral("Note2")
    };
    // One set of values, refilled for each order.
    thread_local ado::BoundValues values;
    thread_local QString link;
    values.clear();
    values.reserve(int(std::size(columns)) + 1, 512);
    quint64 mask = 0;
    auto set = [&](Column column) -> ado::BoundValues & {
        Q_ASSERT(!(mask >> int(column))); // in the statement's order, each once
        mask |= quint64(1) << int(column);
        return values;
    };
    set(Column::InvNomer).text(h.number);
    if (h.saleDate.isValid())
        set(Column::Date).date(h.saleDate);
    if (h.paidOn.isValid())
        set(Column::DateRequired).date(h.paidOn);
    set(Column::ShipMethod).whole(h.shipMethod);
    if (h.dispatched.isValid())
        set(Column::DateShip).date(h.dispatched);
    set(Column::PricesIncTax).whole(h.pricesIncTax ? 1 : 0);
    set(Column::TaxShipping).whole(h.taxShipping ? 1 : 0);
    set(Column::Shipping).number(amount(h.shipping));
    set(Column::Total).number(amount(h.total));
    set(Column::Tax).number(amount(h.tax));
    set(Column::SubTotal).number(amount(h.total - h.tax - h.shipping));
    set(Column::Customer).whole(h.customer);
    set(Column::CurrKey).whole(h.currency);
    set(Column::ExchangeRate).number(h.exchangeRate);
    const OrderAddress &a = *h.address;
    set(Column::BillAddress1).text(a.bill[0]);
    set(Column::BillAddress2).text(a.bill[1]);
    set(Column::BillAddress3).text(a.bill[2]);
    set(Column::BillAddress4).text(a.bill[3]);
    set(Column::BillAddress5).text(a.bill[4]);
    set(Column::ShipTo1).text(a.ship[0]);
    set(Column::ShipTo2).text(a.ship[1]);
    set(Column::ShipTo3).text(a.ship[2]);
    set(Column::ShipTo4).text(a.ship[3]);
    set(Column::ShipTo5).text(a.ship[4]);
    set(Column::KeyCode).text(h.group);
    set(Column::Warehouse).whole(1);
    set(Column::CalcTax).whole(1);
    set(Column::TemplateKey).whole(h.templateKey);
    set(Column::TaxRate).number(h.vatRate);
    if (!h.notes.isEmpty())
        set(Column::Statement).text(h.notes.left(40));
    if (!h.paymentMethod.isEmpty())
        set(Column::Signature).text(h.paymentMethod.left(50));
    if (!h.transactionId.isEmpty())
        set(Column::TxnID).text(h.transactionId);
    if (!h.paymentTransactionId.isEmpty()) {
        link.clear();
        appendTransactionLink(link, h.paymentTransactionId);
        set(Column::Note2).text(link);
    }

    // A database file gives the new row's key without a result to read; a
    // server returns it from the insert.
    enum class Text { Update, Insert, InsertReturning };
    thread_local QHash<quint64, QString> texts[3];
    auto textOf = [&](Text kind) -> const QString & {
        QHash<quint64, QString> &made = texts[int(kind)];
        auto it = made.find(mask);
        if (it == made.end()) {
            const bool update = kind == Text::Update;
            QStringList names;
            for (int i = 0; i < int(std::size(columns)); ++i)
                if (mask & (quint64(1) << i))
                    names << (update ? columns[i] + QStringLiteral("=?") : columns[i]);
            it = made.insert(mask, update ? QStringLiteral("UPDATE SOrder SET ") + names.join(u',')
                                                + QStringLiteral(" WHERE InvKey=?")
                                          : QStringLiteral("INSERT INTO SOrder (") + names.join(u',')
                                                + QStringLiteral(") VALUES (?") + QStringLiteral(",?").repeated(names.size() - 1)
                                                + (kind == Text::InsertReturning ? QStringLiteral(") RETURNING InvKey")
                                                                                 : QStringLiteral(")")));
        }
        return *it;
    };
    int key = h.existingKey;
    if (key > 0) {
        values.whole(key);
        conn.Execute(textOf(Text::Update), values);
        values.clear();
        values.text(h.number);
        conn.Execute(QStringLiteral("DELETE FROM OrderDetail WHERE InvNomer=?"), values);
        return key;
    }
    if (conn.engine() == ado::Engine::SQLite) {
        conn.Execute(textOf(Text::Insert), values);
        key = int(conn.lastInsertRowId());
    } else {
        key = int(conn.returnedKey(textOf(Text::InsertReturning), values));
    }
    if (key <= 0)
        throw ado::Error(QStringLiteral("Problem with saving of the sales order ") + h.number.toString(),
                         QStringLiteral("AddNewSalesOrder"));
    return key;
}

// Appends an order line (see AddNewSalesOrderItem); the texts are views
// that live through the write.
Module1::SalesOrderLine writeSalesOrderLine(ado::Connection &conn, QStringView number, int invKey, int itemKey,
                                            QStringView itemName, QStringView description, int &itemType,
                                            double quantity, double unitPrice, double unitTax, QStringView txnLineId,
                                            QStringView serial)
{
    Module1::SalesOrderLine line;
    if (itemKey <= 0 || number.isEmpty())
        return line;
    if (itemType == 0)
        itemType = 2;
    line.extension = amount(quantity * unitPrice);
    line.tax = amount(unitTax * quantity);
    line.priceWithTax = unitPrice + unitTax;
    line.amountWithTax = line.extension + line.tax;
    thread_local ado::BoundValues values;
    values.clear();
    values.reserve(16, 256);
    values.text(number);
    if (invKey > 0)
        values.whole(invKey);
    else
        values.null();
    values.whole(itemKey)
        .text(itemName.left(50))
        .text(description.left(250))
        .number(quantity)
        .number(unitPrice)
        .number(line.extension)
        .number(line.tax)
        .number(line.priceWithTax)
        .number(line.amountWithTax)
        .whole(1)
        .text(u"Y")
        .whole(itemType)
        .textOrNull(txnLineId)
        .text(serial);
    conn.Execute(QStringLiteral("INSERT INTO OrderDetail (InvNomer, InvKey, ProductKey, ProductCode, Description, "
                                "Quantity, UnitPrice, Extention, Tax, PriceWithTax, AmountWithTax, Warehouse, Taxable, "
                                "ItemType, TxnLineID, Serial) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                 values);
    return line;
}

// The key of the first customer a lookup of one value finds; 0 for none.
int firstCustomer(const QString &sql, const QString &value)
{
    int key = 0;
    Module1::RequireConnection()->readRows(sql, {value}, [&key](const ado::RowReader &r) { key = r.value(0).toInt(); });
    return key;
}

// AddNewCustomer; `inserted` tells whether the customer was added (not
// found by its e-mail or full name).
int addCustomer(const Customer &r, bool &inserted)
{
    inserted = false;
    const QString fullName = r.FullName.trimmed();
    if (fullName.isEmpty())
        return 0;
    const ado::ConnectionPtr &conn = Module1::RequireConnection();
    const QString email = r.Email.trimmed();
    const int found = email.isEmpty()
        ? firstCustomer(QStringLiteral("SELECT CustomerKey FROM Customer WHERE FullName=? ORDER BY CustomerKey LIMIT 1"),
                        fullName)
        : firstCustomer(QStringLiteral("SELECT CustomerKey FROM Customer WHERE Email=? ORDER BY CustomerKey LIMIT 1"), email);
    if (found > 0)
        return found;
    ado::BoundValues values;
    values.reserve(22, 512);
    values.text(QStringView(fullName).left(50))
        .text(fullName)
        .textOrNull(r.CompanyName)
        .textOrNull(r.Contact)
        .textOrNull(r.Email)
        .textOrNull(r.Phone)
        .textOrNull(r.BillAddress_Addr1)
        .textOrNull(r.BillAddress_Addr2)
        .textOrNull(r.BillAddress_Addr3)
        .textOrNull(r.BillAddress_Addr4)
        .textOrNull(r.BillAddress_City)
        .textOrNull(r.BillAddress_State)
        .textOrNull(r.BillAddress_Country)
        .textOrNull(r.BillAddress_PostalCode)
        .textOrNull(r.ShipAddress_Addr1)
        .textOrNull(r.ShipAddress_Addr2)
        .textOrNull(r.ShipAddress_Addr3)
        .textOrNull(r.ShipAddress_Addr4)
        .textOrNull(r.ShipAddress_City)
        .textOrNull(r.ShipAddress_State)
        .textOrNull(r.ShipAddress_Country)
        .textOrNull(r.ShipAddress_PostalCode);
    // A database file gives the new row's key without a result to read; a
    // server returns it from the insert.
    static const QString insert = QStringLiteral(
        "INSERT INTO Customer (CustomNomer, FullName, CompanyName, Contact, Email, Phone1, BillingAddress1, "
        "BillingAddress2, BillingAddress3, BillingAddress4, BillingCity, BillingState, BillingCountry, "
        "BillingPostalCode, ShippAddress1, ShippAddress2, ShippAddress3, ShippAddress4, ShippCity, ShippState, "
        "ShippCountry, ShippPostalCode) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    static const QString insertReturning = insert + QStringLiteral(" RETURNING CustomerKey");
    int key = 0;
    if (conn->engine() == ado::Engine::SQLite) {
        conn->Execute(insert, values);
        key = int(conn->lastInsertRowId());
    } else {
        key = int(conn->returnedKey(insertReturning, values));
    }
    if (key <= 0)
        throw ado::Error(QStringLiteral("Problem with saving of the customer ") + fullName,
                         QStringLiteral("AddNewCustomer"));
    inserted = true;
    return key;
}

}

// ---- writers and lookups ------------------------------------------------------------

namespace Module1 {

int AddNewSalesOrder(const SalesOrderHeader &h, const Customer &c)
{
    const ado::ConnectionPtr &conn = RequireConnection();
    int key = h.existingKey;
    if (key < 0) {
        const QVariant existing =
            conn->scalar(QStringLiteral("SELECT InvKey FROM SOrder WHERE InvNomer=? ORDER BY InvKey"), {h.number});
        key = existing.isNull() ? 0 : existing.toInt();
    }
    const OrderAddress address = orderAddress(c);
    HeaderValues v;
    v.number = h.number;
    v.saleDate = Marketplace::ReadDate(h.saleDate);
    v.paidOn = Marketplace::ReadDate(h.paidOn);
    v.dispatched = Marketplace::ReadDate(h.dispatched);
    v.customer = h.customer;
    v.vatRate = h.vatRate;
    v.tax = h.tax;
    v.shipping = h.shipping;
    v.total = h.total;
    v.pricesIncTax = h.pricesIncTax;
    v.group = h.group;
    v.transactionId = h.transactionId;
    v.notes = h.notes;
    v.paymentMethod = h.paymentMethod;
    v.shipMethod = h.shipMethod;
    v.taxShipping = h.taxShipping;
    v.paymentTransactionId = h.paymentTransactionId;
    v.currency = h.currency;
    v.exchangeRate = h.exchangeRate;
    v.address = &address;
    v.templateKey = h.templateKey >= 0 ? h.templateKey : FindTemplateKeyByFormName(QStringLiteral("Order"));
    v.existingKey = key;
    return writeSalesOrder(*conn, v);
}

SalesOrderLine AddNewSalesOrderItem(const QString &number, int itemKey, const QString &itemName,
                                    const QString &description, int &itemType, double quantity, double unitPrice,
                                    double unitTax, const QString &txnLineId, const QString &serial)
{
    if (itemKey <= 0 || number.isEmpty())
        return {};
    const QVariant invKey = RequireConnection()->scalar(
        QStringLiteral("SELECT InvKey FROM SOrder WHERE InvNomer=? ORDER BY InvKey"), {number});
    return AddNewSalesOrderItem(number, invKey.isNull() ? 0 : invKey.toInt(), itemKey, itemName, description, itemType,
                                quantity, unitPrice, unitTax, txnLineId, serial);
}

SalesOrderLine AddNewSalesOrderItem(const QString &number, int invKey, int itemKey, const QString &itemName,
                                    const QString &description, int &itemType, double quantity, double unitPrice,
                                    double unitTax, const QString &txnLineId, const QString &serial)
{
    if (itemKey <= 0 || number.isEmpty())
        return {};
    return writeSalesOrderLine(*RequireConnection(), number, invKey, itemKey, itemName, description, itemType, quantity,
                               unitPrice, unitTax, txnLineId, serial);
}

int AddNewCustomer(const Customer &r)
{
    bool inserted = false;
    return addCustomer(r, inserted);
}

int FindCustomerByContact(const QString &fullName, const QString &email, const QString &contact)
{
    int key = 0;
    if (!contact.isEmpty())
        key = firstCustomer(QStringLiteral("SELECT CustomerKey FROM Customer WHERE Contact=? ORDER BY CustomerKey LIMIT 1"),
                            contact);
    if (key == 0 && email.contains(u'@'))
        key = firstCustomer(QStringLiteral("SELECT CustomerKey FROM Customer WHERE Email=? ORDER BY CustomerKey LIMIT 1"),
                            email);
    if (key == 0 && contact.isEmpty() && !fullName.trimmed().isEmpty())
        key = firstCustomer(
            QStringLiteral("SELECT CustomerKey FROM Customer WHERE FullName=? ORDER BY CustomerKey LIMIT 1"), fullName);
    return key;
}

int FindOrAddCurrency(const QString &code, const QString &symbol, double rate)
{
    const ado::ConnectionPtr &conn = RequireConnection();
    const QVariant found = conn->scalar(QStringLiteral("SELECT PKey FROM Currencies WHERE CurrCode=? ORDER BY PKey"), {code});
    if (!found.isNull() && found.toInt() > 0)
        return found.toInt();
    return conn
        ->scalar(QStringLiteral("INSERT INTO Currencies (CurrCode, CurrName, ExchangeRate, CurrSymbol) VALUES (?,?,?,?) "
                                "RETURNING PKey"),
                 {code, code, rate, orNull(symbol)})
        .toInt();
}

int FindOrAddShipMethod(QString &method)
{
    if (method.trimmed().isEmpty())
        return 0;
    method = method.left(41);
    const ado::ConnectionPtr &conn = RequireConnection();
    const QVariant found =
        conn->scalar(QStringLiteral("SELECT PKey FROM ShipMethod WHERE ShippingMethod=? ORDER BY PKey"), {method});
    if (!found.isNull() && found.toInt() > 0)
        return found.toInt();
    return conn->scalar(QStringLiteral("INSERT INTO ShipMethod (ShippingMethod) VALUES (?) RETURNING PKey"), {method})
        .toInt();
}


}


// ---- the import ------------------------------------------------------------------------

namespace Marketplace {

QString WorkingCopyName(const QString &fileName)
{
    QString name = fileName;
    name.remove(u'(').remove(u')');
    return u'_' + name;
}


std::optional<double> DownloadRate(const QString &code, const QDate &date, const QString &service)
{
    QString error;
    const QString answer = Module1::HttpGetText(Module1::ExchangeRateUrl(Module1::ExchangeRateSuffix(code), date, service),
                                                Module1::ExchangeRateTimeLimitMs, &error);
    if (!error.isEmpty())
        return std::nullopt;
    // The rate stands on the line before the last; an answer without one
    // (only the header) has no rate.
    const QStringList parts = answer.split(QStringLiteral("\r\n"));
    if (parts.size() <= 2 || parts.at(parts.size() - 2).indexOf(u',', 1) < 1)
        return std::nullopt;
    const double d = Module1::ExchangeRateFromAnswer(answer);
    if (!(d > 0))
        return std::nullopt;
    return d;
}

void SalesImport::readSettings()
{
    const QString ini = ProgramFolder::file(QStringLiteral("Kestrova.ini"));
    bool ok = false;
    const double vat = modINI::ReadIniValue(ini, QStringLiteral("CompanyForm"), QStringLiteral("VAT"), QStringLiteral("0"))
                           .trimmed()
                           .toDouble(&ok);
    vatSetting = ok ? vat : 0;
    taxShipping = modINI::ReadIniValue(ini, QStringLiteral("CompanyForm"), QStringLiteral("TaxShipping"),
                                       QStringLiteral("0"))
                      .trimmed()
                  == QLatin1String("1");
}

QString SalesImport::duplicateQuestion(const QString &number)
{
    return QStringLiteral("You have the sales order #") + number
        + QStringLiteral(" in the database. If you import orders from another EBAY account click YES and program will "
                         "add these orders with new numbers. If you want to replace existed orders click NO");
}

QString SalesImport::reportText(const Result &result)
{
    QString text = QString::number(result.imported) + QStringLiteral(" sales orders  have been imported");
    if (!result.rejected.isEmpty()) {
        text += QStringLiteral("\n\nThese orders were not imported:");
        for (const Rejected &r : result.rejected)
            text += QStringLiteral("\n#") + r.number + QStringLiteral(": ") + r.reason;
    }
    return text;
}

namespace {

// Lookups by a text of the file: the key is a view into the file's rows (or
// into a text the run keeps), which live through the run; no string is made
// to look a text up.
struct ViewHash
{
    using is_transparent = void;
    size_t operator()(QStringView v) const noexcept { return qHash(v); }
};
struct ViewEqual
{
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
};
template <typename V>
using ByText = std::unordered_map<QStringView, V, ViewHash, ViewEqual>;

// One item row of an order, as read and resolved. The texts are views into
// the file's rows or into texts the run keeps.
struct ItemRow
{
    int key = 0;
    QString name;
    QStringView title, serial, txn;
    int type = 0;
    double quantity = 0, price = 0, unitTax = 0;
};

// A money text as read: the number, the text before it (the currency
// symbol) and the currency code that symbol stands for, or that the text is
// refused.
struct MoneyText
{
    double value = 0;
    bool ok = true;
    QString symbol;
    QString code; // "" for the home currency
};

// A whole text read as a number.
struct NumberRead
{
    NumberText read = NumberText::None;
    double value = 0;
};

// The columns that describe a buyer, in the order of a buyer's cells.
enum BuyerCell { FullName, Email, Contact, Phone, Address1, Address2, City, County, State, Postcode, Zip, Country, BuyerCellCount };
using BuyerCells = std::array<QStringView, BuyerCellCount>;

struct BuyerCellsHash
{
    size_t operator()(const BuyerCells &cells) const noexcept
    {
        size_t h = 0;
        for (const QStringView &c : cells)
            h = h * 31 + qHash(c);
        return h;
    }
};

// What a buyer's cells give, worked out once for each distinct set of cells.
struct Buyer
{
    QString fullName, email, contact, phone;
    int lookup = 0; // the customer lookup of full name, e-mail and contact
    // The address values (capitalised, upper-cased or as they are, cut to 50
    // characters), in the order of the address fields; unset for an empty cell.
    std::array<std::optional<QString>, 8> address;
    std::vector<int> tooLong; // the address fields longer than 50 characters
};

class Run
{
public:
    Run(SalesImport &import, const SalesHistory &file) : im(import), history(file), rows(file.rows), column(file.columns)
    {
    }

    Result go();

private:
    enum class ItemOutcome { Found, Skipped, Cancel };
    ItemOutcome resolveItem(const Row &row, ItemRow &item, bool orderRow);
    void vat(const Row &row);
    int customerOf(const Row &row, const QString &number, const OrderAddress *&address);
    // Imports an order. Alone: in a savepoint of its own, a failure rolled
    // back and listed. In the group: in the group's savepoint, a failure
    // left to the caller (false), which rolls the group back.
    enum class Mode { Alone, InGroup };
    bool importOrder(const OrderRows &order, Mode mode);
    // Whether importing the order asks the user something (a new item, the
    // duplicate numbers): such an order is imported alone.
    bool asksQuestions(const OrderRows &order);
    void openGroup(int first);
    void closeGroup();
    void rollBackGroup();

    const MoneyText &money(QStringView text);
    double moneyOf(const Row &row, const Column &column, const MoneyText **read = nullptr);
    double quantityOf(const Row &row, const Column &column);
    const NumberRead &number(QStringView text);
    QDate dateOf(QStringView text);
    QStringView decoded(QStringView text);
    [[noreturn]] void refuseValue(const Row &row, const Column &column);

    SalesImport &im;
    const SalesHistory &history;
    const SalesRows &rows;
    const Columns column;
    Result result;
    double r = 0;                     // the VAT rate in percent
    enum class Decision { None, Replace, Renumber } decision = Decision::None;
    int suffix = 0;
    bool stop = false;
    int templateKey = 0;

    // The orders imported together in one savepoint (see go()), and what
    // the run held when the group began.
    static constexpr int kGroupOrders = 100;
    std::unique_ptr<ado::Transaction> group;
    // The sales order triggers, set aside for the run (see go()).
    std::unique_ptr<Schema::TriggersAside> aside;
    int groupFirst = 0; // the group's first order (in history.orders)
    int groupOrders = 0;
    struct Saved
    {
        double r = 0;
        Decision decision = Decision::None;
        int suffix = 0;
        Result result;
    } groupState;
    bool replaying = false; // importing again the orders of a group rolled back

    // What the file's texts read as, worked out once per distinct text.
    ByText<MoneyText> moneyTexts;
    ByText<NumberRead> numberTexts;
    ByText<NumberRead> vatTexts;
    ByText<QDate> dateTexts;
    ByText<QString> decodedTexts; // texts with entities, decoded
    std::unordered_map<BuyerCells, int, BuyerCellsHash> buyerOfCells;
    std::vector<Buyer> buyers;
    QHash<QString, int> lookupOfKey; // full name, e-mail and contact joined: the lookup's number

    QHash<QPair<QString, qint64>, std::optional<double>> rates; // by currency code and day

    // What the run has looked up in the database; what an order added is
    // taken out again when the order is rolled back, since its rows are gone.
    struct ItemInfo
    {
        int key = 0, type = 0; // key 0: no item has the description
        QString name;
    };
    // The items by description, under the title as the file spells it: each
    // title is sought once, through the description index, and the first
    // item (lowest key) of that description is taken, compared as the
    // engine compares texts (without regard to case).
    std::unordered_map<QString, ItemInfo, ViewHash, ViewEqual> itemsByTitle; // looked up by a view
    ItemInfo itemByTitle(QStringView title);
    QHash<int, int> customersByLookup;       // the buyer's customer (0: none)
    QHash<int, Customer> customerRecords;    // by customer key
    // By buyer and customer key; a map whose values stay where they are
    // while others are added, since an order holds on to its address.
    std::unordered_map<quint64, OrderAddress> addresses;
    QHash<QString, int> shipMethods;
    QHash<QString, int> currencies;
    // The orders whose numbers begin with the prefix, by number (letter case
    // ignored, as the engine compares): one read instead of a search per order.
    QHash<QString, int> orders;
    bool ordersLoaded = false;
    int orderKey(const QString &number)
    {
        if (!ordersLoaded) {
            const ado::QueryResult r = Module1::RequireConnection()->query(
                QStringLiteral("SELECT InvNomer, InvKey FROM SOrder WHERE InvNomer LIKE ? ORDER BY InvKey"),
                {im.prefix + u'%'});
            for (qsizetype i = 0; i < r.rows; ++i) {
                const QString n = Module1::NzText(r.value(i, 0)).toString().toCaseFolded();
                if (!orders.contains(n))
                    orders.insert(n, r.value(i, 1).toInt());
            }
            ordersLoaded = true;
        }
        return orders.value(number.toCaseFolded(), 0);
    }
    // What the current order added to the lookups above, undone when the
    // order is rolled back (its rows are gone then). Only the entries the
    // order touched are remembered, so an order costs the same however much
    // the run has looked up before it. The order numbers are handled apart
    // (see importOrder).
    std::vector<std::function<void()>> undo;
    template <typename K, typename V>
    void put(QHash<K, V> &hash, const K &key, const V &value)
    {
        if (const auto it = hash.constFind(key); it != hash.constEnd())
            undo.push_back([&hash, key, old = *it] { hash.insert(key, old); });
        else
            undo.push_back([&hash, key] { hash.remove(key); });
        hash.insert(key, value);
    }
    template <typename K, typename V, typename... Rest>
    void put(std::unordered_map<K, V, Rest...> &map, const K &key, const V &value)
    {
        if (const auto it = map.find(key); it != map.end())
            undo.push_back([&map, key, old = it->second] { map.insert_or_assign(key, old); });
        else
            undo.push_back([&map, key] { map.erase(key); });
        map.insert_or_assign(key, value);
    }
    // Undoes the entries from `mark` on (all by default).
    void rollBackLookups(size_t mark = 0)
    {
        while (undo.size() > mark) {
            undo.back()();
            undo.pop_back();
        }
    }
    int shipMethod(QStringView text)
    {
        const QString original = text.toString();
        const auto it = shipMethods.constFind(original);
        if (it != shipMethods.constEnd())
            return *it;
        QString cut = original;
        const int key = Module1::FindOrAddShipMethod(cut);
        put(shipMethods, original, key);
        return key;
    }
};

const MoneyText &Run::money(QStringView text)
{
    auto it = moneyTexts.find(text);
    if (it == moneyTexts.end()) {
        MoneyText m;
        m.value = Module::MoneyTextToNumber(text.toString(), &m.symbol, &m.ok);
        const QString symbol = m.symbol.trimmed();
        if (symbol == QLatin1String("AU $") || symbol == QLatin1String("AU"))
            m.code = QStringLiteral("AUD");
        else if (symbol == QLatin1String("EUR"))
            m.code = QStringLiteral("EUR");
        else if (symbol == QLatin1String("US $") || symbol == QLatin1String("US"))
            m.code = QStringLiteral("USD");
        else if (symbol == QLatin1String("PLN"))
            m.code = QStringLiteral("PLN");
        m.symbol = symbol;
        it = moneyTexts.emplace(text, std::move(m)).first;
    }
    return it->second;
}

const NumberRead &Run::number(QStringView text)
{
    auto it = numberTexts.find(text);
    if (it == numberTexts.end()) {
        NumberRead n;
        n.read = Marketplace::ReadNumberText(text.toString(), n.value);
        it = numberTexts.emplace(text, n).first;
    }
    return it->second;
}

QDate Run::dateOf(QStringView text)
{
    auto it = dateTexts.find(text);
    if (it == dateTexts.end())
        it = dateTexts.emplace(text, ReadDate(text.toString())).first;
    return it->second;
}

// The text with its entities decoded: the text itself when it has none.
QStringView Run::decoded(QStringView text)
{
    if (!text.contains(u'&'))
        return text;
    auto it = decodedTexts.find(text);
    if (it == decodedTexts.end())
        it = decodedTexts.emplace(text, Module1::DecodeXmlEntities(text.toString())).first;
    return it->second;
}

// A value that is out of range or only partly a number refuses its order,
// naming the row and the column in the report at the end.
void Run::refuseValue(const Row &row, const Column &column)
{
    throw ado::Error(QStringLiteral("row %1, %2: \"%3\" is not a number up to 99,999,999,999")
                         .arg(row.number)
                         .arg(column.name, row[column]));
}

double Run::moneyOf(const Row &row, const Column &column, const MoneyText **read)
{
    const MoneyText &m = money(row[column]);
    if (!m.ok)
        refuseValue(row, column);
    if (read)
        *read = &m;
    return m.value;
}

// A blank quantity reads as 0.
double Run::quantityOf(const Row &row, const Column &column)
{
    const QStringView text = row[column];
    if (text.trimmed().isEmpty())
        return 0;
    const NumberRead &n = number(text);
    if (n.read != NumberText::Number)
        refuseValue(row, column);
    return n.value;
}

void Run::vat(const Row &row)
{
    if (!row.has(column.vatRate))
        return;
    const QStringView text = row[column.vatRate];
    auto it = vatTexts.find(text);
    if (it == vatTexts.end()) {
        NumberRead n;
        if (!readNumber(text.toString().remove(u'%'), n.value))
            n.value = 0;
        it = vatTexts.emplace(text, n).first;
    }
    r = im.vatSetting > 0 ? im.vatSetting : it->second.value;
}

Run::ItemInfo Run::itemByTitle(QStringView title)
{
    if (title.isEmpty())
        return {};
    if (const auto known = itemsByTitle.find(title); known != itemsByTitle.end())
        return known->second;
    const QString key = title.toString();
    ItemInfo info;
    Module1::RequireConnection()->readRows(
        QStringLiteral("SELECT ProductKey, ProdType, ProductName FROM Product WHERE InvDescription=? "
                       "ORDER BY ProductKey LIMIT 1"),
        {key}, [&info](const ado::RowReader &r) {
            info = ItemInfo{r.value(0).toInt(), r.value(1).toInt(), Module1::NzText(r.value(2)).toString()};
        });
    put(itemsByTitle, key, info);
    return info;
}

Run::ItemOutcome Run::resolveItem(const Row &row, ItemRow &item, bool orderRow)
{
    item.serial = decoded(row[column.itemNumber].left(50));
    item.title = decoded(row[column.title]);
    item.quantity = quantityOf(row, column.quantity);
    item.txn = row[column.transaction];
    if (!orderRow)
        item.price = moneyOf(row, column.price);
    vat(row);
    if (r != 0)
        item.price = Money::roundHalfEven(item.price / ((100 + r) / 100), priceDecimals());
    item.unitTax = Money::roundHalfEven(item.price * r / 100, priceDecimals());

    if (const ItemInfo known = itemByTitle(item.title); known.key > 0) {
        item.key = known.key;
        item.type = known.type;
        item.name = known.name;
        return ItemOutcome::Found;
    }
    item.key = 0;
    if (!item.serial.isEmpty()) {
        const QString title = item.title.toString();
        const QString serial = item.serial.toString();
        QString name = Module::UnusedProductName(title);
        const int answer = im.env.askNewItem ? im.env.askNewItem(serial + u'-' + name + u'-' + title) : 0;
        if (answer == 0)
            return ItemOutcome::Cancel;
        const int kind = answer == 2 ? 12 : 2;
        QString stored = name;
        item.key = Module1::AddNewProduct(stored, title, item.price, QStringLiteral("Y"), item.price, QStringLiteral("Y"),
                                          item.price, kind, serial);
        if (item.key <= 0)
            throw ado::Error(QStringLiteral("The item \"") + title + QStringLiteral("\" could not be added."));
        if (answer == 2 && im.env.editAssembly) {
            im.env.editAssembly(item.key);
            const int again = Module1::FindProductKeyByFullName(stored);
            if (again > 0)
                item.key = again;
        }
    }
    if (item.key <= 0)
        return ItemOutcome::Skipped;
    item.type = Module1::GetProductType(item.key);
    item.name = Module1::GetProductName(item.key);
    if (!item.title.isEmpty())
        put(itemsByTitle, item.title.toString(), ItemInfo{item.key, item.type, item.name});
    return ItemOutcome::Found;
}

// The order's customer: found by the buyer's contact (or e-mail, or full
// name), else added from the buyer's cells; and the order's address
// columns, from the customer's record with the buyer's cells put over it.
int Run::customerOf(const Row &row, const QString &number, const OrderAddress *&address)
{
    enum Kind { Words, Upper, AsIs };
    struct Field
    {
        Column Columns::*column;
        BuyerCell cell;
        Kind kind;
        QString Customer::*bill;
        QString Customer::*ship;
    };
    static const Field fields[] = {
        {&Columns::address1, Address1, Words, &Customer::BillAddress_Addr1, &Customer::ShipAddress_Addr1},
        {&Columns::address2, Address2, Words, &Customer::BillAddress_Addr2, &Customer::ShipAddress_Addr2},
        {&Columns::city, City, Words, &Customer::BillAddress_City, &Customer::ShipAddress_City},
        {&Columns::county, County, Words, &Customer::BillAddress_State, &Customer::ShipAddress_State},
        {&Columns::state, State, Words, &Customer::BillAddress_State, &Customer::ShipAddress_State},
        {&Columns::country, Country, Words, &Customer::BillAddress_Country, &Customer::ShipAddress_Country},
        {&Columns::postcode, Postcode, Upper, &Customer::BillAddress_PostalCode, &Customer::ShipAddress_PostalCode},
        {&Columns::zip, Zip, AsIs, &Customer::BillAddress_PostalCode, &Customer::ShipAddress_PostalCode},
    };

    // The buyer of these cells, worked out the first time they come.
    BuyerCells cells;
    cells[FullName] = row[column.fullName];
    cells[Email] = row[column.email];
    cells[Contact] = row[column.userId];
    cells[Phone] = row[column.phone];
    for (const Field &f : fields)
        cells[f.cell] = row[column.*(f.column)];
    auto known = buyerOfCells.find(cells);
    if (known == buyerOfCells.end()) {
        Buyer b;
        b.fullName = Module1::CapitalizeWords(decoded(cells[FullName]).toString());
        b.email = cells[Email].toString();
        b.contact = cells[Contact].toString();
        b.phone = cells[Phone].toString();
        const QString lookupKey = b.fullName + u'\x1f' + b.email + u'\x1f' + b.contact;
        b.lookup = lookupOfKey.value(lookupKey, int(lookupOfKey.size()));
        lookupOfKey.insert(lookupKey, b.lookup);
        for (size_t i = 0; i < std::size(fields); ++i) {
            const Field &f = fields[i];
            const QStringView v = cells[f.cell];
            if (v.isEmpty())
                continue;
            if (v.size() > 50)
                b.tooLong.push_back(int(i));
            const QString shaped = f.kind == Words ? Module1::CapitalizeWords(v.toString()).left(50)
                                 : f.kind == Upper ? v.toString().toUpper().left(50)
                                                   : v.left(50).toString();
            b.address[i] = Module1::DecodeXmlEntities(shaped);
        }
        buyers.push_back(std::move(b));
        known = buyerOfCells.emplace(cells, int(buyers.size()) - 1).first;
    }
    const int buyerIndex = known->second;
    const Buyer &buyer = buyers[size_t(buyerIndex)];
    // The notices of an order imported again were given the first time.
    if (im.env.notice && !replaying)
        for (const int i : buyer.tooLong)
            im.env.notice(QStringLiteral("The ") + (column.*(fields[i].column)).name
                          + QStringLiteral(" more than 50 symbols.Check the order #") + number);

    // The customer record with the buyer's cells put over it.
    auto recordOf = [&](int customer) {
        Customer record;
        if (customer > 0) {
            auto stored = customerRecords.constFind(customer);
            if (stored == customerRecords.constEnd()) {
                const std::optional<Customer> c = Module1::GetCustomerRecord(customer);
                put(customerRecords, customer, c ? *c : Customer());
                stored = customerRecords.constFind(customer);
            }
            record = *stored;
        }
        if (!buyer.fullName.isEmpty())
            record.FullName = buyer.fullName;
        if (!buyer.email.isEmpty())
            record.Email = buyer.email;
        if (!buyer.contact.isEmpty())
            record.Contact = buyer.contact;
        if (!buyer.phone.isEmpty())
            record.Phone = buyer.phone;
        for (size_t i = 0; i < std::size(fields); ++i)
            if (buyer.address[i]) {
                record.*(fields[i].bill) = *buyer.address[i];
                record.*(fields[i].ship) = *buyer.address[i];
            }
        return record;
    };
    auto addressOf = [&](int customer, const Customer *record) {
        const quint64 key = (quint64(quint32(buyerIndex)) << 32) | quint32(customer);
        auto it = addresses.find(key);
        if (it == addresses.end()) {
            put(addresses, key, orderAddress(record ? *record : recordOf(customer)));
            it = addresses.find(key);
        }
        address = &it->second;
    };

    int found = customersByLookup.value(buyer.lookup, -1);
    if (found < 0) {
        found = Module1::FindCustomerByContact(buyer.fullName, buyer.email, buyer.contact);
        put(customersByLookup, buyer.lookup, found);
    }
    if (found > 0) {
        addressOf(found, nullptr);
        return found;
    }
    // A new customer, from the buyer's cells alone.
    const Customer record = recordOf(0);
    addressOf(0, &record);
    bool inserted = false;
    const int added = addCustomer(record, inserted);
    put(customersByLookup, buyer.lookup, added);
    // The customer just added holds the buyer's cells: its record with them
    // put over it gives the same address, without reading it back.
    if (inserted)
        put(addresses, (quint64(quint32(buyerIndex)) << 32) | quint32(added), *address);
    return added;
}

bool Run::importOrder(const OrderRows &order, Mode mode)
{
    const QList<int> &rowsOfOrder = order.rows;
    const QString &number = order.number;
    const ado::ConnectionPtr &conn = Module1::RequireConnection();
    std::unique_ptr<ado::Transaction> savepoint;
    if (mode == Mode::Alone)
        savepoint = std::make_unique<ado::Transaction>(*conn);
    const size_t mark = undo.size();
    const Row first{&rows, rowsOfOrder.first(), rowsOfOrder.first() + 1};
    try {
        // The currency first: an order whose rate cannot be found is not asked about.
        const MoneyText *sale = nullptr;
        const double price = first[column.price].isEmpty() ? 0 : moneyOf(first, column.price, &sale);
        int currency = 1;
        double exchangeRate = 1;
        if (sale && !sale->code.isEmpty()) {
            const QString &code = sale->code;
            const QDate saleDate = dateOf(first[column.saleDate]);
            const QDate rateDate = saleDate.isValid() ? saleDate : im.env.today;
            const QPair<QString, qint64> rateKey{code, rateDate.toJulianDay()};
            auto known = rates.constFind(rateKey);
            if (known == rates.constEnd())
                known = rates.insert(rateKey, im.env.rate ? im.env.rate(code, rateDate) : std::nullopt);
            const std::optional<double> d = *known;
            if (!d || !(*d > 0)) {
                result.rejected << Rejected{number, QStringLiteral("no exchange rate of %1 for %2 was found")
                                                        .arg(code, QLocale::c().toString(rateDate, QStringLiteral("dd MMM yyyy")))};
                return true; // nothing was written yet
            }
            exchangeRate = Money::roundHalfEven(1 / *d, 5);
            currency = currencies.value(code, 0);
            if (currency <= 0) {
                currency = Module1::FindOrAddCurrency(code, sale->symbol, exchangeRate);
                put(currencies, code, currency);
            }
        }

        const OrderAddress *address = nullptr;
        const int customer = customerOf(first, number, address);

        // The items, in the file's order; Cancel stops the file here.
        std::vector<ItemRow> items;
        items.reserve(size_t(rowsOfOrder.size()));
        double orderRate = r; // the header's rate: the one of the order's first row
        for (int i = 0; i < rowsOfOrder.size(); ++i) {
            const Row row{&rows, rowsOfOrder.at(i), rowsOfOrder.at(i) + 1};
            ItemRow item;
            item.price = price;
            const ItemOutcome o = resolveItem(row, item, i == 0);
            if (i == 0)
                orderRate = r;
            if (o == ItemOutcome::Cancel) {
                stop = true;
                result.cancelled = true;
                if (i == 0) {
                    savepoint.reset(); // nothing of this order is written
                    rollBackLookups(mark);
                    return true;
                }
                break;
            }
            if (o == ItemOutcome::Found)
                items.push_back(std::move(item));
        }

        const QStringView postage = first[column.postageService];
        int method = postage.isEmpty() ? 0 : shipMethod(postage);
        const QStringView delivery = first[column.deliveryService];
        if (!delivery.isEmpty())
            method = shipMethod(delivery);

        QStringView transaction = first[column.transaction];
        if (transaction.isEmpty())
            transaction = first[column.orderId];

        int existingKey = 0;
        if (decision == Decision::None) {
            existingKey = orderKey(number);
            if (existingKey > 0) {
                if (im.env.askDuplicate && im.env.askDuplicate(SalesImport::duplicateQuestion(number))) {
                    suffix = 1001;
                    for (int i = 2; i <= 1000; ++i)
                        if (orderKey(number + u'_' + QString::number(i)) == 0) {
                            suffix = i;
                            break;
                        }
                    decision = Decision::Renumber;
                } else {
                    decision = Decision::Replace;
                }
            }
        }
        const QString used = decision == Decision::Renumber ? number + u'_' + QString::number(suffix) : number;
        existingKey = orderKey(used);

        HeaderValues h;
        h.number = used;
        h.saleDate = dateOf(first[column.saleDate]);
        h.paidOn = dateOf(first[column.paidOn]);
        h.dispatched = dateOf(first[column.dispatched]);
        h.customer = customer;
        h.vatRate = orderRate;
        h.shipping = moneyOf(first, column.postage);
        if (im.taxShipping && orderRate != 0)
            h.shipping = Money::roundHalfEven(h.shipping / ((100 + orderRate) / 100), priceDecimals());
        h.total = moneyOf(first, column.total);
        h.group = im.group;
        h.transactionId = transaction;
        h.notes = decoded(first[column.notes]);
        h.paymentMethod = first[column.paymentMethod];
        h.shipMethod = method;
        h.taxShipping = im.taxShipping;
        h.paymentTransactionId = first[column.paymentTransaction];
        h.currency = currency;
        h.exchangeRate = exchangeRate;
        h.address = address;
        // The header's tax: the lines' taxes, and the shipping's when it is taxed.
        double tax = 0;
        for (const ItemRow &i : items)
            tax += amount(i.unitTax * i.quantity);
        if (im.taxShipping)
            tax += amount(h.shipping * orderRate / 100);
        h.tax = amount(tax);
        h.templateKey = templateKey;
        h.existingKey = existingKey;
        const int invKey = writeSalesOrder(*conn, h);
        if (existingKey > 0 && aside)
            aside->changed(QStringLiteral("SOrder"), existingKey); // replaced: its header and lines
        put(orders, used.toCaseFolded(), invKey);
        for (ItemRow &i : items)
            writeSalesOrderLine(*conn, used, invKey, i.key, i.name, i.title, i.type, i.quantity, i.price, i.unitTax,
                                i.txn, i.serial);
        if (savepoint)
            savepoint->commit();
        ++result.imported;
    } catch (const ado::Error &e) {
        if (mode == Mode::InGroup)
            return false;
        savepoint.reset();
        rollBackLookups(mark);
        result.rejected << Rejected{number, e.description()};
    }
    // What an order alone added stands now: nothing will undo it.
    if (mode == Mode::Alone && !group)
        undo.resize(mark);
    return true;
}

bool Run::asksQuestions(const OrderRows &order)
{
    if (decision == Decision::None && orderKey(order.number) > 0)
        return true;
    for (const int at : order.rows) {
        const Row row{&rows, at, at + 1};
        if (!decoded(row[column.itemNumber].left(50)).isEmpty() && itemByTitle(decoded(row[column.title])).key <= 0)
            return true;
    }
    return false;
}

void Run::openGroup(int first)
{
    group = std::make_unique<ado::Transaction>(*Module1::RequireConnection());
    groupFirst = first;
    groupOrders = 0;
    groupState = Saved{r, decision, suffix, result};
    undo.clear();
}

void Run::closeGroup()
{
    if (!group)
        return;
    group->commit();
    group.reset();
    undo.clear();
}

void Run::rollBackGroup()
{
    group.reset(); // rolled back
    rollBackLookups();
    r = groupState.r;
    decision = groupState.decision;
    suffix = groupState.suffix;
    result = groupState.result;
}


// The orders are imported in groups, each group in one savepoint: a
// savepoint keeps a copy of every page it changes, and the pages a run of
// orders changes are mostly the same few (the last pages of the tables and
// their indexes), copied once per group instead of once per order. An order
// that fails rolls its group back; the group's orders before it are then
// imported again each alone, and so is the failing order, so that it leaves
// nothing and the others stand, as when every order has a savepoint of its
// own. An order that asks the user something is imported alone, outside any
// group, so that nothing is asked twice.
Result Run::go()
{
    const ado::ConnectionPtr &conn = Module1::RequireConnection();
    ado::Transaction transaction(*conn);
    // The orders' document triggers are set aside for the run: they would
    // check and look at every line's order, one line at a time. The run's
    // lines belong to the orders it writes just before them; the orders it
    // replaces are raised once when it ends, before the commit.
    aside = std::make_unique<Schema::TriggersAside>(*conn, QStringList{QStringLiteral("SOrder"), QStringLiteral("OrderDetail")},
                                                    Schema::TriggersAside::Lines::MustHaveDocument);
    templateKey = Module1::FindTemplateKeyByFormName(QStringLiteral("Order"));
    // Read before the first order, so that no order's rollback takes them out.
    orderKey(QString());
    const int count = int(rows.rowCount());
    int seen = 0;
    auto progressTo = [&](int rows) {
        for (; seen < rows; ++seen)
            if (im.env.progress)
                im.env.progress(seen + 1, count);
    };
    const QList<OrderRows> &list = history.orders;
    for (int i = 0; i < list.size() && !stop; ++i) {
        progressTo(list.at(i).rowsSeen);
        if (asksQuestions(list.at(i))) {
            closeGroup();
            importOrder(list.at(i), Mode::Alone);
            continue;
        }
        if (!group)
            openGroup(i);
        if (importOrder(list.at(i), Mode::InGroup)) {
            if (++groupOrders == kGroupOrders)
                closeGroup();
            continue;
        }
        const int first = groupFirst;
        rollBackGroup();
        replaying = true;
        for (int j = first; j <= i && !stop; ++j)
            importOrder(list.at(j), Mode::Alone);
        replaying = false;
    }
    closeGroup();
    if (!stop)
        progressTo(count);
    aside->settle();
    transaction.commit();
    return result;
}

}

Result SalesImport::run(const QString &csvText)
{
    const SalesHistory file = ReadSalesHistory(csvText, prefix);
    Run run(*this, file);
    return run.go();
}

}
