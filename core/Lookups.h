#pragma once

#include "core/RecordClasses.h"

#include <QString>
#include <optional>

// Small lookups on the shared connection: a key into a name or value, a name
// or number into a key, a key into a filled record; and the find-or-add
// routines that create a customer, vendor, location, item, payment term or
// payment method on the fly when a document or an import names one that does
// not exist yet. One query per call, nothing cached. Every text reaches the
// database as a bound parameter.
//
// The value, key and record routines raise ado::Error to the calling command
// when a query fails. The find-or-add routines by insert and
// UpdateProductPrices show the connection's error list and give 0 or false.
namespace Module1 {

// ---- values by key ("" or 0 for a key of 0 or less, or no row) -------------

QString GetProductCode(int productKey);
QString GetProductName(int productKey);
QString GetProductDescription(int productKey);
QString GetProductFullName(int productKey);
// For a sales-tax item its rate.
double GetProductSalesPrice(int productKey);
double GetProductCost(int productKey);
int GetProductType(int productKey);
// "Y" when TaxPO is set, "N" when not or when the item does not exist; "" for a key of 0 or less.
QString GetProductTaxPO(int productKey);
QString GetCustomerName(int customerKey);
QString GetVendorName(int vendorKey);
QString GetWarehouseName(int warehouseKey);
QString GetInvoiceNumber(int invKey);
QString GetShipMethodName(int shipMethodKey);
QString GetPaymentTermName(int termKey);
// Any key is queried; 1 when there is no row or the rate is 0 or Null.
double GetExchangeRate(int currencyKey);
// Any key is queried; "" with the position untouched when there is no row.
QString GetCurrencySymbol(int currencyKey, int &symbolPos);
int CountProducts();
// The code (ProductName) of the newest item; "" when there is none.
QString GetNewestProductName();

// ---- keys by text (0 for a blank text or no row) ---------------------------
// The text is looked up as given (untrimmed).

int FindCustomerKeyByNumber(const QString &customNomer);
int FindVendorKeyByNumber(const QString &vendorNomer);
int FindPaymentTermKey(const QString &term);
int FindProductKeyByDescription(const QString &description);
int FindProductKeyByFullName(const QString &fullName);

// The customer (or vendor) of a document: kind "Invoice", "SOrder", "POrder",
// "Receiver", "Payment" or "PaymentVen". -1 for any other kind, no row or an error.
int GetDocumentCustomerKey(const QString &kind, int key);

// ---- records by key (none for a key of 0 or less, or no row) --------------

std::optional<Customer> GetCustomerRecord(int customerKey);
std::optional<vendor> GetVendorRecord(int vendorKey);
// A location as a ship-to address.
std::optional<Customer> GetWarehouseRecord(int warehouseKey);

// ---- find or add ------------------------------------------------------------

// The key of the row whose FullName is the trimmed name; a row with the
// trimmed name in both name columns is added when none exists. 0 on failure.
int FindOrAddCustomerKey(const QString &name);
int FindOrAddVendorKey(const QString &name);
int FindOrAddWarehouseKey(const QString &name);
int FindOrAddProductKey(const QString &name, const QString &description, double cost, int itemType);

// 0 for a blank text; the argument is trimmed in place.
int FindOrAddPaymentTermKey(QString &term);
int FindOrAddPaymentMethodKey(QString &method);

// 0 for a blank name, or when the location is missing and add is false.
int FindWarehouseKeyByName(const QString &name, bool add);
// By full name, or e-mail when it holds an at sign; 0 for a blank name, or when
// none matches and add is false. Added rows take the name as number and full name.
int FindCustomerKeyByNameOrEmail(const QString &name, const QString &email, bool add);
int FindVendorKeyByNameOrEmail(const QString &name, const QString &email, bool add);

// ---- writes ---------------------------------------------------------------

// Sets cost, list price and sales price, and the description when it is not
// empty; false when the item does not exist or the write fails.
bool UpdateProductPrices(int productKey, double cost, double listPrice, double salesPrice,
                         const QString &description);

}
