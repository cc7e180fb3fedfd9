#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// What the master record list shows besides its rows: the balance and last
// activity of a customer, vendor or item, the item's movements, the
// inventory report and the quantities of a new purchase order.
namespace MasterData {

// The balance popup's boxes.
struct Activity
{
    QString title = QStringLiteral("Customer Balance");
    QString numberLabel = QStringLiteral("Customer Number:");
    QString documentLabel = QStringLiteral("Last Invoice:");
    QString name, number, balance, lastDocument, lastPayment, phone;
    bool found = false;
};
// "Number: " + number + four blanks + date as mm/dd/yy.
QString activityEntry(const QVariant &number, const QVariant &date);
// The popup of a mode ("Customer", "InvoiceList", "Payment", "SOrderList",
// "POrderList", "Vendor", "ReceiverList", "PaymentVen", "Product") and key.
Activity loadActivity(const QString &mode, int key);

// One row of the item transactions report.
struct Movement
{
    QString number;
    QVariant date;
    QString party;
    double quantity = 0;
    QVariant price;
    bool heading = false;
};
struct Movements
{
    QList<Movement> rows;
    double total = 0; // the item's net movement
};
Movements itemTransactions(int productKey);

// The inventory report of the items a filter keeps.
struct InventoryRow
{
    int key = 0;
    QString item, description;
    double onHand = 0;   // the list's on hand, or the one at the end date
    double received = 0, sold = 0, used = 0, made = 0;
    double cost = 0;     // the item's cost
    double costValue = 0;
    // The movements at the item's cost.
    double receivedValue() const { return received * cost; }
    double soldValue() const { return sold * cost; }
    double usedValue() const { return used * cost; }
    double madeValue() const { return made * cost; }
};
struct InventoryReport
{
    QList<InventoryRow> rows;
    QString fromCaption, toCaption, filterCaption;
};
// The rows the filter would give (the report asks above 5,000).
qsizetype inventoryCount(const QString &condition, const QVariantList &params);
constexpr int inventoryAskAbove = 5000;
QString inventoryQuestion(qsizetype count);
// The sums run from `from` and up to `to` where they are valid dates.
InventoryReport inventoryReport(const QString &condition, const QVariantList &params, const QDate &from, const QDate &to);

// A new purchase order from chosen items: per item key, name and quantity
// (target less on hand when above 0, else 1) and the vendor of the first
// item whose preferred vendor is known.
struct OrderLine
{
    int key = 0;
    QString name;
    double quantity = 0;
};
struct NewOrder
{
    int vendor = 0;
    QList<OrderLine> lines;
};
NewOrder newPurchaseOrder(const QList<int> &productKeys);

// The rows a print, statement or purchase-order command of the list works
// on: the chosen rows in the order they were chosen, or, when none is
// chosen, the current row (none when it is past the last row). Rows
// outside the list stay in the result as -1: their print-key entries keep
// 0, "" and 0.
QList<int> commandRows(const QList<int> &chosen, int currentRow, int rowCount);

// The print-key arrays a preview or document is handed.
struct PrintKeys
{
    QList<qint32> keys;
    QStringList numbers;
    QList<double> quantities;
};
// One entry per command row: key, name and quantity read by the callers
// (row -1 gives 0, "" and 0).
PrintKeys printKeys(const QList<int> &rows, const std::function<qint32(int)> &key,
                    const std::function<QString(int)> &name, const std::function<double(int)> &quantity);

// The printed list of customers, vendors or items: title the window
// caption; customers and vendors list name, company, phone and balance with
// the total of the balances; items list name, description, on hand and
// sales price without a total (a column the user's rights hide in the list
// is not printed). value(row, field) reads the list's rows as it shows them. The detail rows take the user font (family, points).
QString printListHtml(const QString &regim, const QString &caption, int rowCount,
                      const std::function<QVariant(int, const QString &)> &value, const QString &fontFamily = {},
                      double fontPoints = 0);

// The inventory report page: each item's quantities with their cost values
// below them, and the totals of the values.
// With `costs` false (a user without the right to see costs) the page
// shows the quantities alone: no values at cost, no "Cost Value", no totals.
QString inventoryReportHtml(const InventoryReport &report, bool costs = true);

// A simple HTML page of a report: title, captions, column heads, rows and
// an optional total line (used by the print and preview windows).
QString reportHtml(const QString &title, const QStringList &captions, const QStringList &heads,
                   const QList<QStringList> &rows, const QList<int> &rightColumns, const QStringList &totalRow = {},
                   const QString &detailStyle = {});

}
