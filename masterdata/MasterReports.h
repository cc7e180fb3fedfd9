#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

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

// A simple HTML page of a report: title, captions, column heads, rows and
// an optional total line (used by the print and preview windows).
QString reportHtml(const QString &title, const QStringList &captions, const QStringList &heads,
                   const QList<QStringList> &rows, const QList<int> &rightColumns, const QStringList &totalRow = {});

}
