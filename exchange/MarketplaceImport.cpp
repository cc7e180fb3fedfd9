#include "exchange/MarketplaceImport.h"

#include "core/ExchangeRate.h"
#include "core/Lookups.h"
#include "core/Module1.h"
#include "core/Money.h"
#include "core/TextRoutines.h"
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
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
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
// reads as "".
struct Row
{
    const QVariantList *values = nullptr;
    int number = 0; // the sale row's place in the file, from 1

    QString operator[](const Column &c) const
    {
        return c.at < 0 ? QString() : Module1::NzText(values->value(c.at)).toString();
    }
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
    QVariantList values;
    values.reserve(int(std::size(columns)) + 1);
    quint64 mask = 0;
    auto set = [&](Column column, const QVariant &value) {
        Q_ASSERT(!(mask >> int(column))); // in the statement's order, each once
        mask |= quint64(1) << int(column);
        values << value;
    };
    set(Column::InvNomer, h.number);
    if (const QDate d = Marketplace::ReadDate(h.saleDate); d.isValid())
        set(Column::Date, d);
    if (const QDate d = Marketplace::ReadDate(h.paidOn); d.isValid())
        set(Column::DateRequired, d);
    set(Column::ShipMethod, h.shipMethod);
    if (const QDate d = Marketplace::ReadDate(h.dispatched); d.isValid())
        set(Column::DateShip, d);
    set(Column::PricesIncTax, h.pricesIncTax ? 1 : 0);
    set(Column::TaxShipping, h.taxShipping ? 1 : 0);
    set(Column::Shipping, amount(h.shipping));
    set(Column::Total, amount(h.total));
    set(Column::Tax, amount(h.tax));
    set(Column::SubTotal, amount(h.total - h.tax - h.shipping));
    set(Column::Customer, h.customer);
    set(Column::CurrKey, h.currency);
    set(Column::ExchangeRate, h.exchangeRate);
    set(Column::BillAddress1, c.BillAddress_Addr1.left(50));
    set(Column::BillAddress2, c.BillAddress_Addr2.left(50));
    set(Column::BillAddress3, joinAddress3(c.BillAddress_Addr3, c.BillAddress_Addr4, c.BillAddress_City, c.BillAddress_State));
    set(Column::BillAddress4, (c.BillAddress_Addr4 + u' ' + c.BillAddress_PostalCode).left(50));
    set(Column::BillAddress5, c.BillAddress_Country.left(50));
    set(Column::ShipTo1, c.ShipAddress_Addr1.left(50));
    set(Column::ShipTo2, c.ShipAddress_Addr2.left(50));
    set(Column::ShipTo3, joinAddress3(c.ShipAddress_Addr3, c.ShipAddress_Addr4, c.ShipAddress_City, c.ShipAddress_State));
    set(Column::ShipTo4, (c.ShipAddress_Addr4 + u' ' + c.ShipAddress_PostalCode).left(50));
    set(Column::ShipTo5, c.ShipAddress_Country.left(50));
    set(Column::KeyCode, h.group);
    set(Column::Warehouse, 1);
    set(Column::CalcTax, 1);
    set(Column::TemplateKey, h.templateKey >= 0 ? h.templateKey : FindTemplateKeyByFormName(QStringLiteral("Order")));
    set(Column::TaxRate, h.vatRate);
    if (!h.notes.isEmpty())
        set(Column::Statement, h.notes.left(40));
    if (!h.paymentMethod.isEmpty())
        set(Column::Signature, h.paymentMethod.left(50));
    if (!h.transactionId.isEmpty())
        set(Column::TxnID, h.transactionId);
    if (!h.paymentTransactionId.isEmpty())
        set(Column::Note2, PaymentServiceTransactionAddress
                         + QString::fromLatin1(QUrl::toPercentEncoding(h.paymentTransactionId)));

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
    if (key > 0) {
        values << key;
        conn->Execute(textOf(Text::Update), values);
        conn->Execute(QStringLiteral("DELETE FROM OrderDetail WHERE InvNomer=?"), {h.number});
        return key;
    }
    if (conn->engine() == ado::Engine::SQLite) {
        conn->Execute(textOf(Text::Insert), values);
        key = int(conn->lastInsertRowId());
    } else {
        key = conn->scalar(textOf(Text::InsertReturning), values).toInt();
    }
    if (key <= 0)
        throw ado::Error(QStringLiteral("Problem with saving of the sales order ") + h.number,
                         QStringLiteral("AddNewSalesOrder"));
    return key;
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
    SalesOrderLine line;
    if (itemKey <= 0 || number.isEmpty())
        return line;
    if (itemType == 0)
        itemType = 2;
    line.extension = amount(quantity * unitPrice);
    line.tax = amount(unitTax * quantity);
    line.priceWithTax = unitPrice + unitTax;
    line.amountWithTax = line.extension + line.tax;
    RequireConnection()->Execute(
        QStringLiteral("INSERT INTO OrderDetail (InvNomer, InvKey, ProductKey, ProductCode, Description, Quantity, "
                       "UnitPrice, Extention, Tax, PriceWithTax, AmountWithTax, Warehouse, Taxable, ItemType, TxnLineID, "
                       "Serial) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        {number, invKey > 0 ? QVariant(invKey) : QVariant(), itemKey, itemName.left(50), description.left(250), quantity,
         unitPrice, line.extension, line.tax, line.priceWithTax, line.amountWithTax, 1, QStringLiteral("Y"), itemType,
         orNull(txnLineId), serial});
    return line;
}

int AddNewCustomer(const Customer &r)
{
    const QString fullName = r.FullName.trimmed();
    if (fullName.isEmpty())
        return 0;
    const ado::ConnectionPtr &conn = RequireConnection();
    const QString email = r.Email.trimmed();
    const QVariant found = email.isEmpty()
        ? conn->scalar(QStringLiteral("SELECT CustomerKey FROM Customer WHERE FullName=? ORDER BY CustomerKey"), {fullName})
        : conn->scalar(QStringLiteral("SELECT CustomerKey FROM Customer WHERE Email=? ORDER BY CustomerKey"), {email});
    if (!found.isNull() && found.toInt() > 0)
        return found.toInt();
    const int key =
        conn->scalar(QStringLiteral("INSERT INTO Customer (CustomNomer, FullName, CompanyName, Contact, Email, Phone1, "
                                    "BillingAddress1, BillingAddress2, BillingAddress3, BillingAddress4, BillingCity, "
                                    "BillingState, BillingCountry, BillingPostalCode, ShippAddress1, ShippAddress2, "
                                    "ShippAddress3, ShippAddress4, ShippCity, ShippState, ShippCountry, ShippPostalCode) "
                                    "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?) RETURNING CustomerKey"),
                     {fullName.left(50), fullName, orNull(r.CompanyName), orNull(r.Contact), orNull(r.Email),
                      orNull(r.Phone), orNull(r.BillAddress_Addr1), orNull(r.BillAddress_Addr2),
                      orNull(r.BillAddress_Addr3), orNull(r.BillAddress_Addr4), orNull(r.BillAddress_City),
                      orNull(r.BillAddress_State), orNull(r.BillAddress_Country), orNull(r.BillAddress_PostalCode),
                      orNull(r.ShipAddress_Addr1), orNull(r.ShipAddress_Addr2), orNull(r.ShipAddress_Addr3),
                      orNull(r.ShipAddress_Addr4), orNull(r.ShipAddress_City), orNull(r.ShipAddress_State),
                      orNull(r.ShipAddress_Country), orNull(r.ShipAddress_PostalCode)})
            .toInt();
    if (key <= 0)
        throw ado::Error(QStringLiteral("Problem with saving of the customer ") + fullName,
                         QStringLiteral("AddNewCustomer"));
    return key;
}

int FindCustomerByContact(const QString &fullName, const QString &email, const QString &contact)
{
    const ado::ConnectionPtr &conn = RequireConnection();
    auto find = [&](const char *column, const QString &value) {
        const QVariant v = conn->scalar(QStringLiteral("SELECT CustomerKey FROM Customer WHERE ") + QLatin1String(column)
                                            + QStringLiteral("=? ORDER BY CustomerKey"),
                                        {value});
        return v.isNull() ? 0 : v.toInt();
    };
    int key = 0;
    if (!contact.isEmpty())
        key = find("Contact", contact);
    if (key == 0 && email.contains(u'@'))
        key = find("Email", email);
    if (key == 0 && contact.isEmpty() && !fullName.trimmed().isEmpty())
        key = find("FullName", fullName);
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

// One item row of an order, as read and resolved.
struct ItemRow
{
    int key = 0;
    QString name, title, serial, txn;
    int type = 0;
    double quantity = 0, price = 0, unitTax = 0;
};

class Run
{
public:
    Run(SalesImport &import, const SalesHistory &file)
        : im(import), history(file), table(file.table), column(file.columns)
    {
    }

    Result go();

private:
    enum class ItemOutcome { Found, Skipped, Cancel };
    ItemOutcome resolveItem(const Row &row, ItemRow &item, bool orderRow);
    void vat(const Row &row);
    int customerOf(const Row &row, const QString &number, Customer &record);
    void importOrder(const QList<int> &rows, const QString &number);

    SalesImport &im;
    const SalesHistory &history;
    const TableFiles::Table &table;
    const Columns column;
    Result result;
    double r = 0;                     // the VAT rate in percent
    enum class Decision { None, Replace, Renumber } decision = Decision::None;
    int suffix = 0;
    bool stop = false;
    QHash<QString, std::optional<double>> rates;
    // What the run has looked up; emptied whenever an order is rolled back,
    // since what it added is gone then.
    struct ItemInfo
    {
        int key = 0, type = 0; // key 0: no item has the description
        QString name;
    };
    // The items by description, under the title as the file spells it: each
    // title is sought once, through the description index, and the first
    // item (lowest key) of that description is taken, compared as the
    // engine compares texts (without regard to case).
    QHash<QString, ItemInfo> itemsByTitle;
    ItemInfo itemByTitle(const QString &title)
    {
        if (title.isEmpty())
            return {};
        if (const auto known = itemsByTitle.constFind(title); known != itemsByTitle.constEnd())
            return *known;
        const ado::QueryResult r = Module1::RequireConnection()->query(
            QStringLiteral("SELECT ProductKey, ProdType, ProductName FROM Product WHERE InvDescription=? "
                           "ORDER BY ProductKey LIMIT 1"),
            {title});
        ItemInfo info;
        if (r.rows > 0)
            info = ItemInfo{r.value(0, 0).toInt(), r.value(0, 1).toInt(), Module1::NzText(r.value(0, 2)).toString()};
        put(itemsByTitle, title, info);
        return info;
    }
    QHash<QString, int> customersByBuyer;
    QHash<int, Customer> customerRecords;
    QHash<QString, int> shipMethods;
    QHash<QString, int> currencies;
    int templateKey = 0;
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
    void rollBackLookups()
    {
        for (auto it = undo.rbegin(); it != undo.rend(); ++it)
            (*it)();
        undo.clear();
    }
    int shipMethod(QString text)
    {
        const auto it = shipMethods.constFind(text);
        if (it != shipMethods.constEnd())
            return *it;
        const QString original = text;
        const int key = Module1::FindOrAddShipMethod(text);
        put(shipMethods, original, key);
        return key;
    }
};

// A value that is out of range or only partly a number refuses its order,
// naming the row and the column in the report at the end.
[[noreturn]] void refuseValue(const Row &row, const Column &column)
{
    throw ado::Error(QStringLiteral("row %1, %2: \"%3\" is not a number up to 99,999,999,999")
                         .arg(row.number)
                         .arg(column.name, row[column]));
}

double moneyOf(const Row &row, const Column &column, QString *symbol = nullptr)
{
    bool ok = true;
    const double v = Module::MoneyTextToNumber(row[column], symbol, &ok);
    if (!ok)
        refuseValue(row, column);
    return v;
}

// A blank quantity reads as 0.
double quantityOf(const Row &row, const Column &column)
{
    const QString text = row[column];
    double q = 0;
    if (text.trimmed().isEmpty())
        return 0;
    if (!readNumber(text, q))
        refuseValue(row, column);
    return q;
}

void Run::vat(const Row &row)
{
    if (!row.has(column.vatRate))
        return;
    double v = 0;
    if (!readNumber(QString(row[column.vatRate]).remove(u'%'), v))
        v = 0;
    r = im.vatSetting > 0 ? im.vatSetting : v;
}

Run::ItemOutcome Run::resolveItem(const Row &row, ItemRow &item, bool orderRow)
{
    item.serial = Module1::DecodeXmlEntities(row[column.itemNumber].left(50));
    item.title = Module1::DecodeXmlEntities(row[column.title]);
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
        QString name = Module::UnusedProductName(item.title);
        const int answer = im.env.askNewItem
            ? im.env.askNewItem(item.serial + u'-' + name + u'-' + item.title)
            : 0;
        if (answer == 0)
            return ItemOutcome::Cancel;
        const int kind = answer == 2 ? 12 : 2;
        QString stored = name;
        item.key = Module1::AddNewProduct(stored, item.title, item.price, QStringLiteral("Y"), item.price,
                                          QStringLiteral("Y"), item.price, kind, item.serial);
        if (item.key <= 0)
            throw ado::Error(QStringLiteral("The item \"") + item.title + QStringLiteral("\" could not be added."));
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
        put(itemsByTitle, item.title, ItemInfo{item.key, item.type, item.name});
    return ItemOutcome::Found;
}

int Run::customerOf(const Row &row, const QString &number, Customer &record)
{
    const QString fullName = Module1::CapitalizeWords(Module1::DecodeXmlEntities(row[column.fullName]));
    const QString email = row[column.email];
    const QString contact = row[column.userId];
    const QString buyer = fullName + u'\x1f' + email + u'\x1f' + contact;
    int found = customersByBuyer.value(buyer, -1);
    if (found < 0) {
        found = Module1::FindCustomerByContact(fullName, email, contact);
        put(customersByBuyer, buyer, found);
    }
    if (found > 0) {
        auto known = customerRecords.constFind(found);
        if (known == customerRecords.constEnd()) {
            const std::optional<Customer> c = Module1::GetCustomerRecord(found);
            put(customerRecords, found, c ? *c : Customer());
            known = customerRecords.constFind(found);
        }
        record = *known;
    }
    if (!fullName.isEmpty())
        record.FullName = fullName;
    if (!email.isEmpty())
        record.Email = email;
    if (!contact.isEmpty())
        record.Contact = contact;
    const QString phone = row[column.phone];
    if (!phone.isEmpty())
        record.Phone = phone;

    enum Kind { Words, Upper, AsIs };
    struct Field
    {
        Column Columns::*column;
        Kind kind;
        QString Customer::*bill;
        QString Customer::*ship;
    };
    static const Field fields[] = {
        {&Columns::address1, Words, &Customer::BillAddress_Addr1, &Customer::ShipAddress_Addr1},
        {&Columns::address2, Words, &Customer::BillAddress_Addr2, &Customer::ShipAddress_Addr2},
        {&Columns::city, Words, &Customer::BillAddress_City, &Customer::ShipAddress_City},
        {&Columns::county, Words, &Customer::BillAddress_State, &Customer::ShipAddress_State},
        {&Columns::state, Words, &Customer::BillAddress_State, &Customer::ShipAddress_State},
        {&Columns::country, Words, &Customer::BillAddress_Country, &Customer::ShipAddress_Country},
        {&Columns::postcode, Upper, &Customer::BillAddress_PostalCode, &Customer::ShipAddress_PostalCode},
        {&Columns::zip, AsIs, &Customer::BillAddress_PostalCode, &Customer::ShipAddress_PostalCode},
    };
    for (const Field &f : fields) {
        const Column &c = column.*(f.column);
        const QString v = row[c];
        if (v.isEmpty())
            continue;
        if (v.size() > 50 && im.env.notice)
            im.env.notice(QStringLiteral("The ") + c.name + QStringLiteral(" more than 50 symbols.Check the order #")
                          + number);
        const QString shaped = f.kind == Words ? Module1::CapitalizeWords(v).left(50)
                             : f.kind == Upper ? v.toUpper().left(50)
                                               : v.left(50);
        record.*(f.bill) = Module1::DecodeXmlEntities(shaped);
        record.*(f.ship) = Module1::DecodeXmlEntities(shaped);
    }
    if (found > 0)
        return found;
    const int added = Module1::AddNewCustomer(record);
    put(customersByBuyer, buyer, added);
    return added;
}

void Run::importOrder(const QList<int> &rowsOfOrder, const QString &number)
{
    const ado::ConnectionPtr &conn = Module1::RequireConnection();
    auto savepoint = std::make_unique<ado::Transaction>(*conn);
    undo.clear();
    QString orderEntry;              // the number this order entered in `orders`
    std::optional<int> orderBefore;  // and what that entry held before
    const Row first{&table.rows.at(rowsOfOrder.first()), rowsOfOrder.first() + 1};
    try {
        // The currency first: an order whose rate cannot be found is not asked about.
        QString symbol;
        const QString salePrice = first[column.price];
        double price = salePrice.isEmpty() ? 0 : moneyOf(first, column.price, &symbol);
        symbol = symbol.trimmed();
        QString code;
        if (symbol == QLatin1String("AU $") || symbol == QLatin1String("AU"))
            code = QStringLiteral("AUD");
        else if (symbol == QLatin1String("EUR"))
            code = QStringLiteral("EUR");
        else if (symbol == QLatin1String("US $") || symbol == QLatin1String("US"))
            code = QStringLiteral("USD");
        else if (symbol == QLatin1String("PLN"))
            code = QStringLiteral("PLN");
        int currency = 1;
        double exchangeRate = 1;
        if (!code.isEmpty()) {
            const QDate saleDate = ReadDate(first[column.saleDate]);
            const QDate rateDate = saleDate.isValid() ? saleDate : im.env.today;
            const QString cacheKey = code + u'|' + rateDate.toString(Qt::ISODate);
            if (!rates.contains(cacheKey))
                rates.insert(cacheKey, im.env.rate ? im.env.rate(code, rateDate) : std::nullopt);
            const std::optional<double> d = rates.value(cacheKey);
            if (!d || !(*d > 0)) {
                result.rejected << Rejected{number, QStringLiteral("no exchange rate of %1 for %2 was found")
                                                        .arg(code, QLocale::c().toString(rateDate, QStringLiteral("dd MMM yyyy")))};
                return; // nothing was written yet
            }
            exchangeRate = Money::roundHalfEven(1 / *d, 5);
            currency = currencies.value(code, 0);
            if (currency <= 0) {
                currency = Module1::FindOrAddCurrency(code, symbol, exchangeRate);
                put(currencies, code, currency);
            }
        }

        Customer record;
        const int customer = customerOf(first, number, record);

        // The items, in the file's order; Cancel stops the file here.
        QList<ItemRow> items;
        double orderRate = r; // the header's rate: the one of the order's first row
        for (int i = 0; i < rowsOfOrder.size(); ++i) {
            const Row row{&table.rows.at(rowsOfOrder.at(i)), rowsOfOrder.at(i) + 1};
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
                    rollBackLookups();
                    return;
                }
                break;
            }
            if (o == ItemOutcome::Found)
                items << item;
        }

        QString postage = first[column.postageService];
        int method = postage.isEmpty() ? 0 : shipMethod(postage);
        QString delivery = first[column.deliveryService];
        if (!delivery.isEmpty())
            method = shipMethod(delivery);

        QString transaction = first[column.transaction];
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

        Module1::SalesOrderHeader h;
        h.number = used;
        h.saleDate = first[column.saleDate];
        h.paidOn = first[column.paidOn];
        h.dispatched = first[column.dispatched];
        h.customer = customer;
        h.vatRate = orderRate;
        h.shipping = moneyOf(first, column.postage);
        if (im.taxShipping && orderRate != 0)
            h.shipping = Money::roundHalfEven(h.shipping / ((100 + orderRate) / 100), priceDecimals());
        h.total = moneyOf(first, column.total);
        h.group = im.group;
        h.transactionId = transaction;
        h.notes = Module1::DecodeXmlEntities(first[column.notes]);
        h.paymentMethod = first[column.paymentMethod];
        h.shipMethod = method;
        h.taxShipping = im.taxShipping;
        h.paymentTransactionId = first[column.paymentTransaction];
        h.currency = currency;
        h.exchangeRate = exchangeRate;
        // The header's tax: the lines' taxes, and the shipping's when it is taxed.
        double tax = 0;
        for (const ItemRow &i : std::as_const(items))
            tax += amount(i.unitTax * i.quantity);
        if (im.taxShipping)
            tax += amount(h.shipping * orderRate / 100);
        h.tax = amount(tax);
        h.templateKey = templateKey;
        h.existingKey = existingKey;
        const int invKey = Module1::AddNewSalesOrder(h, record);
        const QString folded = used.toCaseFolded();
        if (const auto known = orders.constFind(folded); known != orders.constEnd())
            orderBefore = *known;
        orderEntry = folded;
        orders.insert(folded, invKey);
        for (ItemRow &i : items)
            Module1::AddNewSalesOrderItem(used, invKey, i.key, i.name, i.title, i.type, i.quantity, i.price, i.unitTax,
                                          i.txn, i.serial);
        savepoint->commit();
        ++result.imported;
    } catch (const ado::Error &e) {
        savepoint.reset();
        rollBackLookups();
        if (!orderEntry.isEmpty()) {
            if (orderBefore)
                orders.insert(orderEntry, *orderBefore);
            else
                orders.remove(orderEntry);
        }
        result.rejected << Rejected{number, e.description()};
    }
}

Result Run::go()
{
    const ado::ConnectionPtr &conn = Module1::RequireConnection();
    ado::Transaction transaction(*conn);
    templateKey = Module1::FindTemplateKeyByFormName(QStringLiteral("Order"));
    // Read before the first order, so that no order's rollback takes them out.
    orderKey(QString());
    const int count = int(table.rows.size());
    int seen = 0;
    auto progressTo = [&](int rows) {
        for (; seen < rows; ++seen)
            if (im.env.progress)
                im.env.progress(seen + 1, count);
    };
    for (const OrderRows &order : history.orders) {
        progressTo(order.rowsSeen);
        importOrder(order.rows, order.number);
        if (stop)
            break;
    }
    if (!stop)
        progressTo(count);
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
