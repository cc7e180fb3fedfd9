#pragma once

#include <QString>
#include <functional>

class QComboBox;
class QListWidget;
class QWidget;

// Drop-down lists and pick lists filled from the reference tables. Every
// entry carries the row's key as its item data (Qt::UserRole); headings and
// commands ("<Add new>", "<All locations>", the separator, an empty entry)
// carry 0. Every filler clears the control first; rows come in the order of
// the query. A failing query raises ado::Error to the calling window, except
// in FillGroupList, which reports it itself.
//
// "<Add new>" ends a combo box (or, followed by the separator, starts a pick
// list) only when the editor that creates a record of that list is available:
// the subsystem that owns the editor registers it with setAddNewEditor. Until
// then the list offers no "<Add new>" entry (and a pick list no separator);
// callers ask AddNewOffered to know which entries are commands.
namespace Module1 {

inline const QString AddNewEntry = QStringLiteral("<Add new>");
inline const QString AllLocationsEntry = QStringLiteral("<All locations>");
inline const QString PickListSeparator = QStringLiteral("______________________");
// Customer and vendor lists read at most this many rows.
inline constexpr int ListRowLimit = 32000;

// The lists that may offer "<Add new>".
enum class AddNewList {
    CustomerType,
    PaymentMethod,
    PaymentTerm,
    JobType,
    ShipMethod,
    Comments,
    VendorType,
    TaxCode,
    Warehouse,
    Customer,
    Vendor,
    TaxItem,
};

// What the add-new handler hands to the editor it opens (a new instance,
// shown modally, for a new record; the text typed into the combo box goes
// into the editor's name field where it has one).
struct AddNewRequest
{
    QWidget *parent = nullptr;
    QString typedText;
};

// What the editor reports when it closes: whether the record was saved, its
// key, and (for the item editor) the saved item's full name.
struct AddNewOutcome
{
    bool saved = false;
    int key = 0;
    QString fullName;
};

using AddNewEditor = std::function<AddNewOutcome(const AddNewRequest &)>;

// Registers (or with an empty function withdraws) the editor of a list.
void setAddNewEditor(AddNewList list, AddNewEditor editor);
bool AddNewOffered(AddNewList list);

// ---- fillers ----------------------------------------------------------------

void FillItemTypeCombo(QComboBox *combo);
void FillReportWarehouseCombo(QComboBox *combo);
void FillStatusRMACombo(QComboBox *combo);
void FillStatusCombo(QComboBox *combo);
void FillCurrencyCombo(QComboBox *combo);
void FillCustomerTypeCombo(QComboBox *combo);
void FillPaymentMethodCombo(QComboBox *combo);
void FillPaymentTermCombo(QComboBox *combo);
void FillJobTypeCombo(QComboBox *combo);
void FillShipMethodCombo(QComboBox *combo);
void FillCommentsCombo(QComboBox *combo);
void FillVendorTypeCombo(QComboBox *combo);
void FillTaxCodeCombo(QComboBox *combo);
// Active locations but the excluded one; "<All locations>" first when withAll
// is set, otherwise "<Add new>" last.
void FillWarehouseCombo(QComboBox *combo, int excludedKey, bool withAll);
// Customers not on hold, by name, at most ListRowLimit rows read; the excluded key is skipped.
void FillCustomerCombo(QComboBox *combo, int excludedKey);
void FillVendorCombo(QComboBox *combo, int excludedKey, bool noAdd);
void FillWarehousePickList(QListWidget *list);
void FillCustomerPickList(QListWidget *list);
// Sales-tax items as "<rate>% <name padded>", then an empty entry and "<Add new>".
// nameWidth receives the longest name's length (at least 10).
void FillTaxItemCombo(QComboBox *combo, qint16 &nameWidth);
// The rate text of a tax item entry: at most two decimals, at least one ("8.25", "8.0").
QString TaxRateText(double rate);
// Active accounts by number: "number: name" (a blank before a sub-account's
// name); with namesOnly just the (blank and) name.
void FillAccountCombo(QComboBox *combo, bool namesOnly);
// The distinct group (department) texts of a table, blank ones skipped; the
// first entry (such as "<All Departments>") before them when it is not empty.
void FillGroupCombo(QComboBox *combo, const QString &table, const QString &firstEntry);
void FillGroupList(QListWidget *list, const QString &table, const QString &firstEntry);
// An empty entry, then the distinct non-empty values of a column of a table.
void FillGroupComboWithBlank(QComboBox *combo, const QString &table);
void FillSalespersonCombo(QComboBox *combo, const QString &table);
void FillFobCombo(QComboBox *combo, const QString &table);

// ---- add-new handlers ---------------------------------------------------------
// Called when the user picks an entry of a combo box. When the entry is not the
// "<Add new>" command, its key is returned and key stays as it was. Otherwise
// the list's editor opens; when it saves, the combo is refilled and the new
// record selected and returned; when it is cancelled, the previous key is
// selected again and returned.

int AddNewTaxCodeFromCombo(QComboBox *combo, int &key);
int AddNewPaymentMethodFromCombo(QComboBox *combo, int &key, const QString &typedText);
int AddNewShipMethodFromCombo(QComboBox *combo, int &key, const QString &typedText);
int AddNewPaymentTermFromCombo(QComboBox *combo, int &key, const QString &typedText);
int AddNewTaxItemFromCombo(QComboBox *combo, int &key, qint16 &nameWidth);
int AddNewCustomerTypeFromCombo(QComboBox *combo, int &key);
int AddNewVendorTypeFromCombo(QComboBox *combo, int &key);
int AddNewJobTypeFromCombo(QComboBox *combo, int &key);
// The comments list of FillCommentsCombo (the list shows the texts).
int AddNewCommentFromCombo(QComboBox *combo, int &key);
// The location list of FillWarehouseCombo (without "<All locations>").
int AddNewWarehouseFromCombo(QComboBox *combo, int &key, int excludedKey, const QString &typedText);
int AddNewCustomerFromCombo(QComboBox *combo, int &key, int excludedKey);
int AddNewVendorFromCombo(QComboBox *combo, int &key, int excludedKey);

// Selects the group entry that the saved filter of a list kind names (settings
// file Kestrova.ini, section = list kind: chkGroup, cmbGroup, txtGroup), else entry 0.
void RestoreGroupFilter(const QString &listKind, QComboBox *groupCombo);

}
