#pragma once

#include "accounting/qbxml/QbCollections.h"
#include "core/RecordClasses.h"
#include "core/SqlCondition.h"

#include <QString>
#include <functional>

// Export of the local lists to the accounting package: items, customers,
// vendors and the simple reference lists (customer and vendor types, payment
// methods, shipping methods, payment terms).
//
// What the package lacks is added; of what it has, only items of kinds 0 to 4
// are changed, with only what differs. The identifier the package gives an
// added or changed record is stored at once in the local row's ListID (bound
// values). A record added in a run is put into its collection as a
// placeholder (Name, FullName and ListID all the record's full name) so that
// the rest of the run finds it by name.
//
// The routines show the package's refusals and the transport's failures
// themselves (Dialogs) and report them through their result; a database error
// passes to the caller as ado::Error. Nothing is rolled back: what the package
// accepted stays accepted, and its id stays stored.
namespace modQuickBooks {

// The package edition chosen in the export dialog.
enum Edition { EditionNone = 0, EditionPro = 1, EditionPremier = 2, EditionSimpleStart = 3 };

// ----- items -------------------------------------------------------------------------------------------------

// Sends the items of view Stock that meet `filter` (all when it is empty),
// ordered by kind. Report mode collects the problems and the closing totals
// line ("Added new n items and updated m items.") in the result; interactive
// mode shows each problem and, unless `quiet`, the totals, and returns "".
// "Error" after an unexpected error (shown with the row query's text).
// The account names are the caller's variables: an item whose own account the
// package knows replaces the name for the items after it.
// `stoppedByUser` (when given) is set when the user answered No to a
// "continue export" question: the whole run ends then, a document run too.
QString ExportItems(const SqlCondition &filter, bool report, QString &incomeAccount, QString &cogsAccount,
                    QString &assetAccount, int edition, bool quiet, bool *stoppedByUser = nullptr);

// Adds the item (its parent first when the package lacks it); true when the
// package accepted it. A fixed asset is never added (false).
bool AddItem(int productKey, QString &incomeAccount, QString &cogsAccount, QString &assetAccount, int edition);

// Changes the package's item `record` to the local row's values where they
// differ: 2 nothing differs (nothing sent), 1 changed and its id stored,
// -1 accepted without an item record back, 0 failure (shown).
int ModifyItem(const Item &record, int productKey, int edition);

// The request word of a kind ("ItemService" …), no edition applied; "" for a
// number outside the table.
QString ItemTypeName(int prodType);
// The request word under which an item of the kind is sent with the edition
// (edition 1: an assembly goes as inventory; edition 3: services, inventory,
// non-inventory and assemblies go as other charges); "ItemService" outside the table.
QString ItemKindWord(int prodType, int edition);

// The package's full name of the account, matched trimmed and without regard
// to case, then by the second colon-separated part; "" when none.
QString FindAccountFullName(const QString &accountName);

// The vendor pick list a sales-tax item without a tax agency asks with (the
// window library installs it): the chosen VendorKey, 0 when nothing was
// picked. Without one nothing is picked.
void setVendorPicker(std::function<int()> picker);

// ----- customers and vendors ---------------------------------------------------------------------------------

// Adds the customer (its parent first when the package lacks it); true when
// the package accepted it (a warning counts), with its id stored.
bool ExportCustomer(int customerKey);
// Adds the vendor; true when the package accepted it, with its id stored.
bool ExportVendor(int vendorKey);

// ----- reference lists ---------------------------------------------------------------------------------------

// Every active local entry of the list that the package lacks (by full name,
// or by name for payment methods) is added; the package's list is dropped
// afterwards so that the next use asks again.
void ExportCustomerTypes();
void ExportVendorTypes();
void ExportPaymentMethods();

// Adds one entry ("CustomerType", "VendorType", "PaymentMethod", "ShipMethod")
// by name; true when the package accepted it (a warning counts).
bool AddListEntry(const QString &listKind, const QString &name);
// Adds the payment terms of the PaymentTerms row; false when there is none or
// the package refused them.
bool ExportTerms(int termsKey);

}

namespace Module1 {

// The text without what the package must not receive: each character is
// taken at its Windows-1252 code (one without a code as "?"); codes 0 to 13,
// the apostrophe and 128 to 191 are dropped, the rest is kept.
QString CleanExportText(const QString &text);

// TaxCode of the SalesTaxCode row, PaymentMethod of the PaymentMethod row,
// CustomerType of the CustomerType row, VendorType of the VendorType row;
// "" for a key of 0 or less or no row.
QString GetTaxCodeName(int pkey);
QString GetPaymentMethodName(int pkey);
QString GetCustomerTypeName(int pkey);
QString GetVendorTypeName(int pkey);

// The position, from 1, of the first record whose FullName (Name), trimmed
// and upper-cased, equals the name so treated; 0 when none does. The
// collection keeps a hash index of its names, so a look-up does not walk it.
template <class T>
qsizetype FindByFullName(const modQuickBooks::KeyedCollection<T> &collection, const QString &name)
{
    return collection.firstWithFullName(name) + 1;
}
template <class T>
qsizetype FindByName(const modQuickBooks::KeyedCollection<T> &collection, const QString &name)
{
    return collection.firstWithName(name) + 1;
}

}
