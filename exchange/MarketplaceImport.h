#pragma once

#include "core/RecordClasses.h"
#include "exchange/MarketplaceFile.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The marketplace's sales-history file as sales orders: each sale that is not
// dispatched yet becomes an order (SOrder) with one line (OrderDetail) per
// item row; buyers are found or added as customers, items found by their
// description or added after a question, prices made net of the VAT rate,
// foreign sales given their currency and the exchange rate of the sale date,
// and the postage service made the ship method.
//
// The whole file is one transaction, each order a savepoint inside it: an
// order that cannot be saved, or whose exchange rate cannot be found, is
// rolled back alone and listed in the report; the others stand. Stopping at
// the new-item question keeps what was written before.

// The writers and lookups the import uses; every value is a bound parameter,
// every new row's key comes from its insert. They throw ado::Error.
namespace Module1 {

// Writes the header of an order under its number: a new row, or the row of
// that number replaced (its header columns overwritten, its lines deleted).
// Returns the order's InvKey.
struct SalesOrderHeader
{
    QString number;
    QString saleDate, paidOn, dispatched;   // texts; stored when they read as dates
    int customer = 0;
    double vatRate = 0, tax = 0, shipping = 0, total = 0;
    bool pricesIncTax = true;
    QString group, transactionId, notes, paymentMethod;
    int shipMethod = 0;
    bool taxShipping = false;
    QString paymentTransactionId;
    int currency = 1;
    double exchangeRate = 1;
    // Known by the caller already (saves a query per order): the order
    // layout's template (-1: look it up) and the InvKey of the number (-1:
    // look it up, 0: none).
    int templateKey = -1;
    int existingKey = -1;
};
int AddNewSalesOrder(const SalesOrderHeader &header, const Customer &record);

// Appends a line to the order of that number (nothing for an item key of 0 or
// less or an empty number). itemType 0 is written (and given back) as 2.
struct SalesOrderLine
{
    double extension = 0, tax = 0, priceWithTax = 0, amountWithTax = 0;
};
SalesOrderLine AddNewSalesOrderItem(const QString &number, int itemKey, const QString &itemName,
                                    const QString &description, int &itemType, double quantity, double unitPrice,
                                    double unitTax, const QString &txnLineId, const QString &serial);
// The same for an order whose InvKey the caller holds.
SalesOrderLine AddNewSalesOrderItem(const QString &number, int invKey, int itemKey, const QString &itemName,
                                    const QString &description, int &itemType, double quantity, double unitPrice,
                                    double unitTax, const QString &txnLineId, const QString &serial);

// The key of the customer with the record's e-mail (or, without one, its
// full name), else of a new customer made from the record; 0 for a record
// without a full name.
int AddNewCustomer(const Customer &record);
// The customer by contact; else, when the e-mail holds "@", by e-mail; a
// buyer without a contact by full name. 0 when none.
int FindCustomerByContact(const QString &fullName, const QString &email, const QString &contact);
// The currency of that code, added with the rate given (1 / downloaded rate)
// when missing.
int FindOrAddCurrency(const QString &code, const QString &symbol, double rate);
// The ship method of the text's first 41 characters (the caller's text is
// cut too), added when missing; 0 for a blank text.
int FindOrAddShipMethod(QString &method);

}

namespace Marketplace {

// The working copy's name: "_" and the file's name without "(" and ")".
QString WorkingCopyName(const QString &fileName);

// The exchange rate of a currency on a date from the central bank's service
// at that address: the downloaded rate, none when nothing usable came back.
std::optional<double> DownloadRate(const QString &code, const QDate &date, const QString &service);

struct Rejected
{
    QString number;
    QString reason;
};

struct Result
{
    int imported = 0;
    QList<Rejected> rejected;
    bool cancelled = false;
};

// The questions and hand-overs of a run; tests answer them.
struct Environment
{
    // "You have the sales order #…": true for Yes (new numbers), false for No (replace).
    std::function<bool(const QString &question)> askDuplicate;
    // The new-item question for "<item number>-<name>-<title>": 1 item, 2 assembly, 0 Cancel.
    std::function<int(const QString &itemText)> askNewItem;
    // Opens the item editor on a new assembly so that it gets its components.
    std::function<void(int productKey)> editAssembly;
    // A message that needs no answer (an address field longer than 50 characters).
    std::function<void(const QString &text)> notice;
    // The downloaded rate of a currency for a date; none when there is none.
    std::function<std::optional<double>(const QString &code, const QDate &date)> rate;
    // Called once per file row (position from 1, count).
    std::function<void(int row, int count)> progress;
    QDate today = QDate::currentDate();
};

class SalesImport
{
public:
    QString group;
    QString prefix;
    double vatSetting = 0;     // CompanyForm VAT: replaces the file's rate when above 0
    bool taxShipping = false;  // CompanyForm TaxShipping = 1
    Environment env;

    // Reads VAT and TaxShipping of section CompanyForm of the settings file.
    void readSettings();
    // Imports the rows of a working copy's text (its first line the headers).
    // Throws ado::Error or std::runtime_error for a file it cannot read (a
    // required column missing): nothing is written then.
    Result run(const QString &csvText);

    static QString duplicateQuestion(const QString &number);
    static QString reportText(const Result &result);
};

}
