#pragma once

#include "platform/ado/Connection.h"

#include <QString>

// The small lists of the work-order subsystem that read the database
// without a window: the open order lines of one item, and the checks
// that keep a layout template in use from being deleted.
namespace WorkOrders {

// The open lines of one item: with purchase false the lines of approved
// sales orders still to invoice (columns Sales_Order, Date, Allocated,
// Price), with purchase true the live purchase-order lines still to
// receive (POrdNomer, Date, OnOrdered, UnitPrice, DateRequired).
QString orderLinesSql(bool purchase);
ado::QueryResult openOrderLines(ado::Connection &connection, int productKey, bool purchase);

// Why the template of this key and form name may not be deleted: a
// protected kind ("RMA" forms and lists) or the first table that uses it,
// with the number of its rows that do. Empty when it may go.
QString templateDeleteRefusal(ado::Connection &connection, int templateKey, const QString &formName);

}
