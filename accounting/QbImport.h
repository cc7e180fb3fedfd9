#pragma once

#include "core/RecordClasses.h"

#include <QString>
#include <functional>

// Import of the accounting package's lists, master records and documents into
// the local tables.
//
// Every import matches a package record with a local row by the package's
// identifier (ListID, TxnID) first and by name or number second; a row found by
// name is relinked to the package's record. A linked row whose DateEdit is the
// same as or later than the record's TimeModified is left alone (the result is
// -1); a written row takes TimeModified, at whole seconds, as its DateEdit.
// Records that another record refers to and that are missing locally are added
// as bare rows holding the identifier and the name (the lookups below).
//
// Every value reaches the database as a bound parameter; a new row's key comes
// from its insert. The routines throw ado::Error on a database error, except
// where said: the caller (the import run) keeps one transaction for a whole
// run and a savepoint per record, so a record that fails leaves nothing behind.
namespace modQuickBooks {

// Sends the query of a kind (dates only for the dated kinds) and reads its answer
// into the collections, which are emptied first. True when the answer was read;
// an answer that found nothing (status 1) counts, with the collections empty.
// The response text is handed back when asked for.
bool QueryAndParse(int kind, QString from = {}, QString to = {}, QString *response = nullptr);

// ----- reference lists ---------------------------------------------------------------------------------------
// Each queries its list, writes it and, when `report` is set, ends with the
// count message ("Reredodid orozev imported new n and updated m …").

void ImportPaymentMethods(bool report);
void ImportShipMethods(bool report);
void ImportCustomerMessages(bool report);
void ImportVendorTypes(bool report);
void ImportCustomerTypes(bool report);
void ImportJobTypes(bool report);
// True when the import ran through; false when its request failed or an error
// occurred (then nothing of it is written and, with `report`, "Can't make
// SalesTaxCodeQuery" is shown).
bool ImportSalesTaxCodes(bool report);
// The second way to the same list, used when the first fails.
void ImportTaxCodes(bool report);
// Both steps: the second only when the first fails.
void ImportTaxCodeList(bool report);
void ImportAccounts(bool report);
void ImportTerms(bool report);
// The accounts as the item import brings them in: silent, through
// LoadAccounts, keeping every account code that is not blank.
void ImportAccountsForItems();

// ----- customers, vendors, items -------------------------------------------------------------------------------
// 1 written, -1 unchanged (nothing written), 0 skipped (no name).

int ImportCustomer(const Customer &record);
// Catches its own errors: shows the error and gives 0.
int ImportVendor(const vendor &record);
int ImportItem(const Item &record);
// The components of a group or assembly item from colItemComponents.
void ImportItemComponents(const QString &listId);

// Every customer (vendor, item) of the package, with the lists they refer to
// first; silent.
void ImportAllCustomers();
void ImportAllVendors();
void ImportAllItems();

// ----- documents -----------------------------------------------------------------------------------------------
// 1 written, -1 unchanged.

// kind: "" invoice, "SalesReceipt", "SOrder" or "Estimate".
int ImportSalesDocument(const cInvoice &record, const QString &kind);
int ImportPurchaseOrder(const cInvoice &record);
// adjustment: an inventory adjustment (TxnType 4), else a bill or item receipt.
int ImportReceiverDocument(const cInvoice &record, bool adjustment);

// The five address lines of a document from the package's address parts.
struct AddressLines
{
    QString line[5];
};
AddressLines AddressLayout(const QString &addr1, const QString &addr2, const QString &addr3, const QString &addr4,
                           const QString &city, const QString &state, const QString &postalCode,
                           const QString &country);

// The number a document gets: its reference, or the next free one of the
// "000002-ref" (or "000001", "000001sr") series. `taken` tells whether
// another row of the table holds a number.
QString FreeDocumentNumber(const QString &refNumber, bool salesReceipt,
                           const std::function<bool(const QString &)> &taken);

}

// Local keys of the package's references (the identifier and, where given, the
// name): 0 for a blank identifier; a missing row is added when a name is given.
namespace Module1 {

int CustomerKeyByListID(const QString &listId, const QString &name);
int VendorKeyByListID(const QString &listId, const QString &name);
int ProductKeyByListID(const QString &listId, const QString &name);
// The item's ProdType; 0 for a blank identifier or no row. Only reads.
int ItemTypeByListID(const QString &listId);

int TaxCodeKeyByListID(const QString &listId, const QString &name);
int JobTypeKeyByListID(const QString &listId, const QString &name);
int TermsKeyByListID(const QString &listId, const QString &name);
int VendorTypeKeyByListID(const QString &listId, const QString &name);
int CustomerTypeKeyByListID(const QString &listId, const QString &name);
// Never adds or changes a row.
int AccountKeyByListID(const QString &fullName, const QString &listId);
// 0 for an empty text; the row of that status, added when missing.
int FindOrAddJobStatusKey(const QString &status);

}
