#pragma once

#include "platform/ado/Connection.h"
#include "purchasing/ReceiverDocument.h"

#include <QList>
#include <QString>
#include <QVariant>

// Receiving a purchase order into an item receipt: the receipt's lines are
// replaced by the order's lines, each proposing what is still to receive.
// Nothing is written here; the receipt's save stores the lines and their
// link to the order (the header's POrdKey and POrdNomer, each line's
// POrdDetKey).
namespace Purchasing {

// One line of an order as a receipt takes it in.
struct OrderLineToReceive
{
    int lineKey = 0;            // POrderDetail.POrdDetKey
    int productKey = 0;
    QString productCode;
    QString description;
    QString taxable;
    int itemType = 0;
    double ordered = 0;         // Quantity
    double unitPrice = 0;       // the order price
    double receivedBefore = 0;  // by other live receipts
    int warehouse = 1;
    QString warehouseName;
    int customer = 0;
    QString customerName;
    QVariant warranty;
    QString serial;
    // What is still to receive: ordered less received before, never below 0.
    double toReceive() const;
};

// The lines of the order numbered `orderNumber` in their order, each with
// the quantity other live receipts (status 0) received of it; the lines of
// the receipt numbered `receiptNumber` are left out of that sum, so that
// receiving the order again from a stored receipt proposes what this
// receipt has not yet taken. Throws ado::Error when the query fails.
QList<OrderLineToReceive> readOrderLinesToReceive(const QString &orderNumber, const QString &receiptNumber);

// The query behind readOrderLinesToReceive: parameters the receipt number,
// then the order number; the same rows on both engines.
QString orderLinesToReceiveQuery(ado::Engine engine);

// The purchase orders a receipt may receive, newest first: with a vendor
// above 0 only that vendor's orders of status 0, otherwise every order.
// Columns: POrdKey, POrdNomer, Date, CompanyName, Total.
ado::QueryResult pickableOrders(int vendorKey);

// Replaces the receipt's header link and lines by the order `pordKey`: the
// vendor, order number and key, tax, discount and shipping of the order;
// one line per order line (the receipt's lines reused from the first, new
// ones added when they run out, the rest blanked so the save drops them).
// Recalculates the totals and marks the receipt changed. Returns false when
// the order does not exist (nothing is changed). Throws ado::Error when a
// query fails.
bool receivePurchaseOrder(ReceiverDocument &doc, int pordKey);

}
