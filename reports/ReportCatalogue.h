#pragma once

#include "core/CommandRights.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The report wizard's catalogue: the 25 reports of the report list and the
// field lists their column slots offer. Entry numbers of a field list are
// what the settings file stores for a slot, so the order of every list is
// part of that file's format and never changes.
namespace Reports {

// Value types of a field entry, stored and compared exactly as written.
inline const QString TypeStr = QStringLiteral("str");
inline const QString TypeStr2 = QStringLiteral("str2");
inline const QString TypeNum = QStringLiteral("num");
inline const QString TypeNum2 = QStringLiteral("num2");
inline const QString TypeDate = QStringLiteral("date");
inline const QString TypeNull = QStringLiteral("null");

struct ReportField
{
    QString caption;
    QString column;  // column of the report's source
    QString type;    // one of the type texts above
    int width = 0;   // characters
    int option = -1; // item-list column option whose caption replaces the default, -1 none

    friend bool operator==(const ReportField &, const ReportField &) = default;
};

enum class FieldList {
    Inventory,
    InventoryAtLocation,
    Receiving,
    SalesLines,
    SalesOrders,
    AllocatedLines,
    PurchaseOrders,
    OrderedLines,
    Reorder,
    ItemReceipts,
    Invoices,
    Payments,
    PaymentsToVendors,
    Balances,
    VendorBalances,
    Profit,
    Transfers,
    WorkOrders,
    WorkOrderLines,
    SalesReceipts,
    Expiration,
    SerialNumbers,
};

struct ReportInfo
{
    int position = 0;  // position in the report list
    QString name;      // name in the list; also its section of the settings file
    int code = 0;      // report code
    QString source;    // view the report reads (empty for the location report)
    QString header;    // title printed on the report
    int fillerField = 0;
    FieldList fields = FieldList::Inventory;
};

constexpr int SlotCount = 12;
constexpr int CodeInventory = 1;
constexpr int CodeInventoryLocation = 2;

// The 25 reports in list order.
const QList<ReportInfo> &reportList();
// By list position; nullptr outside 0 to 24.
const ReportInfo *reportAt(int position);
// By name as the list shows it; nullptr for an unknown name.
const ReportInfo *reportByName(const QString &name);

// The field list of a report, entry 0 ("Nothing") first. Entries marked with
// an item-list option take the caption given for that option when it is not
// blank after trimming.
QList<ReportField> reportFields(const ReportInfo &report, const QHash<int, QString> &itemCaptions = {});
// The default captions of a field list (no item-list captions).
QList<ReportField> fieldList(FieldList list);

// The item list's column captions from its screen template text: lines
// "scrHead,check,<option>,<shown>,<caption>" with options 0 to 40.
QHash<int, QString> itemListCaptions(const QString &templateScreen);
// The same read from the item list's template on the shared connection.
QHash<int, QString> readItemListCaptions();

// The price a field of a field list shows: the item's cost and what is
// worked out from it, or a purchase price (Price::None for every other
// field).
CommandRights::Price priceOf(FieldList list, const ReportField &field);
// Whether the user may see a field: one that shows a price needs its rights.
bool fieldShown(FieldList list, const ReportField &field, const Module1::UserRights &user);
// Whether the report is offered to the user: the profit report is made of
// costs and needs the cost right.
bool reportShown(const ReportInfo &report, const Module1::UserRights &user);

// The operators a type offers ("All" first); empty for "null".
QStringList operatorsFor(const QString &type);
bool isTextType(const QString &type);
bool isNumberType(const QString &type);

}
