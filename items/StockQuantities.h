#pragma once

#include "items/PickList.h"
#include "platform/ado/Recordset.h"

#include <QList>
#include <QString>

// Stock quantities. No quantity on hand is stored: every figure is computed
// from the movement rows, ReceiverDetail adding (ToDayReceiv) and
// InvoiceDetail removing (Quantity). Which rows count differs by figure:
//
//   figure                          receipts counted            issues counted
//   on hand, all locations (Stock)  Status 0/Null, no transfer   Status 0/Null, header TxnType 0-2
//                                   destination
//   per location (pick lists)       every row there              every row there
//   per location, reports           Status below 2 or Null       Status below 2 or Null;
//                                                                none for NonDepleting items
//   per vendor                      Status 0/Null                Status 0/Null
//   allocated                       order lines Status 0/Null,   invoice lines Status 0/Null
//                                   AllocStatus not 'Cancelled'  with OrdDetKey above 0
namespace Module1 {

// Quantity on hand over all locations (view Stock); 0 when the item has no row.
double StockOnHand(int productKey);
// True when the item moves no stock: no such item, NonStock or NonDepleting
// set, or a kind other than 0, 2, 4 and 12.
bool IsNonStockProduct(int productKey);
// Quantity on hand at one location: the receipt rows there less the issue
// rows there whose status is below 2 or none (the sales editors' check of a
// line's location).
double StockOnLocation(int productKey, int location);
// Quantity promised on live sales-order lines less what invoices delivered
// against order lines; may be negative.
double AllocatedQuantity(int productKey);
// Summed quantity of the item on one saved issuing document (Invoice.InvKey);
// 0 for key 0 or no line.
double InvoiceProductQuantity(int invKey, int productKey);
// POrdDetKey of the first line of that purchase order for that item; 0 when
// the number is empty, the key is not above 0 or there is no line.
int POrderLineKey(const QString &pordNomer, int productKey);

// Every item of Product with its quantity at one location (ProductKey,
// On_Location), ordered by ProductKey; approved and waiting lines count,
// cancelled ones do not. The caller closes it.
ado::RecordsetPtr OpenStockOnLocation(int location);

// The item's quantity at each location (every location, inactive ones too,
// in FullName order): every receipt row there less every issue row there,
// whatever their status.
struct LocationQuantity
{
    int PKey = 0;
    QString FullName;
    double Quantity = 0;
};
QList<LocationQuantity> LocationQuantities(int productKey);

// PKey of the first location, in FullName order, holding more than 0 of the
// item, with its FullName in locationName; 0 (name untouched) when none does.
int FirstLocationWithStock(int productKey, QString &locationName);
// The location pick list: "<Item on locations>" (only stocked) or
// "<Add new>", the separator, then "quantity    FullName" per location with
// the location's PKey as item data (all locations, or those with a quantity
// other than 0 when onlyStocked is set).
void FillLocationStockList(PickList &list, int productKey, bool onlyStocked);
// The vendor pick list: an empty entry, then "quantity    vendor name" for
// each vendor whose receipts still hold the item, issues taken from the
// receipts of the vendor they were recorded against first, oldest first.
void FillVendorStockList(PickList &list, int productKey);

}
