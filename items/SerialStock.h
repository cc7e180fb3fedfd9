#pragma once

#include "items/PickList.h"
#include "platform/ado/Recordset.h"

#include <QDateTime>
#include <QString>

// Serial numbers and warranty (expiration) dates in stock. A serial number or
// a date marks a batch: the units received under that value. What is left of
// a batch is what was received less the saved issue lines of the same value
// (returns, with a negative quantity, put units back first) less the lines of
// the open document that are not saved yet. The saved lines of the open
// document (its InvKey, when above 0) are left out so nothing counts twice.
//
// `lines` is the open document's line set (fields ProductKey, Quantity,
// Serial, Warranty); it is read through a clone and never moved or changed.
// It may be null when there are no lines.
namespace Module1 {

// The batch returned by EarliestWarrantyLot; all zero when none qualifies.
struct WarrantyBatch
{
    double Quantity = 0;
    QDateTime Warranty;
    int ProductKey = 0;
    int Warehouse = 0;
};

// Day number of a date counted from 30 December 1899, the time of day as the
// fraction; 0 for no date.
double DayNumber(const QDateTime &date);

// The serial numbers of the item with a remaining quantity above 0 at the
// location (all locations for 0 or below); only rows of status 0 count.
void FillSerialList(PickList &list, int productKey, int location, const ado::RecordsetPtr &lines, int invKey);
// Remaining quantity of one serial number; 0 when it has no batch.
double SerialStockQuantity(int productKey, int location, const ado::RecordsetPtr &lines, int invKey,
                           const QString &serial);
// "" when `quantity` units of the serial number may be sold at the location,
// else the part of the message that follows "Product " and the item text.
QString CheckSerialStock(int productKey, const QString &serial, int location, int invKey, double quantity);
// The first dated batch (in date order) with a remaining quantity above 0.
WarrantyBatch EarliestWarrantyLot(int productKey, int location, const ado::RecordsetPtr &lines, int invKey);
// One entry per batch whose remaining quantity is not 0:
// "mm/dd/yyyy hh:mm |   quantity", or "<none>" and fourteen blanks in place of
// the date for a batch without a date. Empty when the item's receipts carry
// no date at all.
void FillWarrantyList(PickList &list, int productKey, int location, const ado::RecordsetPtr &lines, int invKey);
// Remaining quantity of the batch of that date; a date whose day number is
// below 10 stands for the undated batch kept as such a date. 0 when none.
double WarrantyLotQuantity(int productKey, int location, const ado::RecordsetPtr &lines, int invKey,
                           const QDateTime &date);

}
