/*
 * Fills combo boxes and list widgets from database queries and handles the pick of an add-new
 * command in a combo. The combo fillers gather all entries before the control is cleared, so a
 * query that throws leaves the old entries standing. One shared registry of editors decides both
 * whether a list shows the command and what runs when it is picked. The handlers recognise the
 * command by its text and its place at the end of the combo, so nothing may be appended after it.
 * After a save they refill with the same filler and then select by key.
 */
#include "core/ui/ListFillers.h"

#include "core/Lookups.h"
#include "core/Module1.h"
#include "core/ui/Module1Widgets.h"
#include "core/modFunctions.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"

#include <QComboBox>
#include <QHash>
#include <QListWidget>
#include <QLocale>
#include <QRegularExpression>

namespace Module1 {

namespace {

// Group, salesperson and FOB values carry key 0 just as the commands do, so they can only be told
// apart by text, as RestoreGroupFilter does.
struct Entry
{
    QString text;
    int key = 0;
};
using Entries = QList<Entry>;

// Built on first use, so an editor can be registered even during the static initialisation of
// another source file.
QHash<AddNewList, AddNewEditor> &editors()
{
    static QHash<AddNewList, AddNewEditor> registry;
    return registry;
}

// The rows of a query with columns read by name.
class Rows
{
public:
    Rows(const QString &sql, const QVariantList &params = {}) : m_r(RequireConnection()->query(sql, params)) {}
    qsizetype count() const { return m_r.rows; }
    // Callers look a column up once and then read rows by index. Letter case is ignored and the
    // first match wins; a name the result lacks throws before the control is refilled.
    int column(const QString &name) const
    {
        for (size_t i = 0; i < m_r.columns.size(); ++i) {
            if (m_r.columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        }
        throw ado::Error(QStringLiteral("Item cannot be found in the collection corresponding to the requested name "
                                        "or ordinal."));
    }
    QVariant raw(qsizetype row, int col) const { return m_r.value(row, col); }
    QString text(qsizetype row, int col) const { return NzText(raw(row, col)).toString(); }
    int key(qsizetype row, int col) const { return NzNumber(raw(row, col)).toInt(); }
    double number(qsizetype row, int col) const { return NzNumber(raw(row, col)).toDouble(); }

private:
    ado::QueryResult m_r;
};

// Plain addItem calls: measured faster than one bulk insertion followed by
// setting each entry's key (bench_listfillers).
void fill(QComboBox *combo, const Entries &entries)
{
    // Clearing the combo and adding its first entry can each move the current index, so a
    // connected currentIndexChanged slot may run in mid-refill unless signals are blocked.
    combo->clear();
    for (const Entry &e : entries)
        combo->addItem(e.text, e.key);
}

void fill(QListWidget *list, const Entries &entries)
{
    list->clear();
    for (const Entry &e : entries) {
        auto *item = new QListWidgetItem(e.text);
        item->setData(Qt::UserRole, e.key);
        // The list owns the item from here on and deletes it at the next clear().
        list->addItem(item);
    }
}

// One entry per row: text column and key column.
Entries rowsOf(const QString &sql, const QString &textColumn, const QString &keyColumn, int excludedKey = 0,
               int limit = -1)
{
    const Rows rows(sql);
    const int t = rows.column(textColumn);
    const int k = rows.column(keyColumn);
    Entries out;
    // A negative limit means all rows. The limit counts rows read, before the exclusion below, so
    // a full 32000 rows with one excluded give 31999 entries.
    const qsizetype n = limit < 0 ? rows.count() : qMin<qsizetype>(rows.count(), limit);
    // The two spare places are for entries the caller adds, such as the command and its separator.
    out.reserve(n + 2);
    for (qsizetype i = 0; i < n; ++i) {
        const int key = rows.key(i, k);
        // 0 switches the exclusion off rather than excluding a row whose key is 0.
        if (excludedKey != 0 && key == excludedKey)
            continue;
        out.append({rows.text(i, t), key});
    }
    return out;
}

// Call this last when building a combo's entries, since addNewFromCombo accepts the command only
// at the final index.
void appendAddNew(Entries &entries, AddNewList list)
{
    if (AddNewOffered(list))
        entries.append({AddNewEntry, 0});
}

void prependAddNew(Entries &entries, AddNewList list)
{
    if (AddNewOffered(list)) {
        // The separator goes in first so that the command, prepended after it, ends up above it:
        // command, separator, rows.
        entries.prepend({PickListSeparator, 0});
        entries.prepend({AddNewEntry, 0});
    }
}

void fillReference(QComboBox *combo, const QString &sql, const QString &textColumn, const QString &keyColumn,
                   AddNewList list)
{
    Entries entries = rowsOf(sql, textColumn, keyColumn);
    appendAddNew(entries, list);
    fill(combo, entries);
}

// Table names come from the program; anything but a plain name is refused
// before it can reach the SQL text.
const QString &checkedTable(const QString &table)
{
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // SQL parameters cannot stand for a table name, so the name is pasted into the query.
    // "Product" passes, while "2Product" and "Product p" throw.
    if (!plainName.match(table).hasMatch())
        throw ado::Error(QStringLiteral("Invalid table name: %1").arg(table));
    return table;
}

Entries groupEntries(const QString &table, const QString &firstEntry)
{
    const Rows rows(QStringLiteral("SELECT Distinct KeyCode From %1 Order by KeyCode").arg(checkedTable(table)));
    Entries out;
    if (!firstEntry.isEmpty())
        out.append({firstEntry, 0});
    for (qsizetype i = 0; i < rows.count(); ++i) {
        const QString value = rows.raw(i, 0).isValid() ? rows.raw(i, 0).toString() : QString();
        // Trimming serves only this test; the entry keeps the spacing of the stored value, which
        // is why RestoreGroupFilter trims both sides when it compares.
        if (!value.trimmed().isEmpty())
            out.append({value, 0});
    }
    return out;
}

// An empty entry, then the distinct non-empty values of one column.
void fillDistinctWithBlank(QComboBox *combo, const QString &table, const QString &column)
{
    // For column FOB this reads "SELECT FOB From <table> GROUP BY FOB Order by FOB". The column
    // goes in as it is, so pass only fixed names, as the callers below do.
    const Rows rows(QStringLiteral("SELECT %1 From %2 GROUP BY %1 Order by %1").arg(column, checkedTable(table)));
    Entries out{{QString(), 0}};
    for (qsizetype i = 0; i < rows.count(); ++i) {
        const QVariant v = rows.raw(i, 0);
        const QString value = v.isValid() ? v.toString() : QString();
        // An invalid variant has become empty text and is dropped here; unlike in groupEntries, a
        // value made up of blanks is kept.
        if (!value.isEmpty())
            out.append({value, 0});
    }
    fill(combo, out);
}

// The steps every add-new handler shares.
int addNewFromCombo(QComboBox *combo, int &key, AddNewList list, const QString &typedText,
                    const std::function<void()> &refill)
{
    // Starts as the previous key, which is what a cancelled editor makes the function return.
    int result = key;
    const int selected = combo->currentIndex();
    const int last = combo->count() - 1;
    // All conditions are needed: a record that happens to have the command's text elsewhere in the
    // list stays an ordinary entry, and so does a command left over from an editor withdrawn since
    // the list was filled.
    const bool isCommand = selected >= 0 && selected == last && combo->itemText(last) == AddNewEntry
        && AddNewOffered(list);
    // An ordinary pick opens no editor and leaves key untouched; no selection counts as key 0.
    if (!isCommand)
        return selected < 0 ? 0 : combo->itemData(selected, Qt::UserRole).toInt();

    // This is a copy, so the function stays alive even if the registry changes while the editor is
    // open. It cannot be empty, because AddNewOffered was checked above.
    const AddNewEditor editor = editors().value(list);
    const AddNewOutcome outcome = editor(AddNewRequest{combo->window(), typedText});
    int newKey = 0;
    if (list == AddNewList::TaxItem) {
        // For tax items the new key is looked up by the full name the editor reports, not taken
        // from the outcome's key.
        newKey = outcome.saved ? FindProductKeyByFullName(outcome.fullName) : 0;
    } else {
        newKey = outcome.key;
        if (outcome.saved)
            key = newKey;
    }
    if (outcome.saved) {
        // The refill has to come before the selection: the new record is not in the combo until
        // the query has run again, and clearing the combo drops the old selection.
        refill();
        if (newKey > 0)
            key = newKey;
        result = newKey;
    }
    // Runs after a cancel too, to move the combo off the command. With key 5, saving record 12
    // selects and returns 12, while cancelling selects and returns 5.
    QVariant k = key;
    SelectComboByKey(combo, k);
    return result;
}

}

void setAddNewEditor(AddNewList list, AddNewEditor editor)
{
    // Registering again replaces the earlier editor. Lists already filled do not change until
    // their next refill, so register before the windows fill their lists.
    if (editor)
        editors().insert(list, std::move(editor));
    else
        editors().remove(list);
}

// For a list without an editor, value() yields an empty function, which converts to false.
bool AddNewOffered(AddNewList list) { return bool(editors().value(list)); }

// ---- fillers ----------------------------------------------------------------

void FillItemTypeCombo(QComboBox *combo)
{
    // The query has no Order by, so the entries come in whatever order the database returns them.
    fill(combo, rowsOf(QStringLiteral("select * from ItemType"), QStringLiteral("iType"), QStringLiteral("PKey")));
}

void FillReportWarehouseCombo(QComboBox *combo)
{
    // Rows with a key of 0 or less are left out, so 0 cannot stand for a warehouse here. This list
    // never offers the add-new command, even when a warehouse editor is registered.
    fill(combo, rowsOf(QStringLiteral("select * from Warehouse where Inactive=0 and PKey > 0 Order by FullName"),
                       QStringLiteral("FullName"), QStringLiteral("PKey")));
}

void FillStatusRMACombo(QComboBox *combo)
{
    // The status code itself is the item data here, not a PKey, so a value selected or stored
    // through this combo must be a code.
    fill(combo, rowsOf(QStringLiteral("select * from StatusRMA Order by StatusCode"), QStringLiteral("StatusName"),
                       QStringLiteral("StatusCode")));
}

void FillStatusCombo(QComboBox *combo)
{
    // As in FillStatusRMACombo, the item data is the status code.
    fill(combo, rowsOf(QStringLiteral("select * from Status Order by StatusCode"), QStringLiteral("StatusName"),
                       QStringLiteral("StatusCode")));
}

void FillCurrencyCombo(QComboBox *combo)
{
    fill(combo, rowsOf(QStringLiteral("select * from Currencies Order by CurrCode"), QStringLiteral("CurrCode"),
                       QStringLiteral("PKey")));
}

void FillCustomerTypeCombo(QComboBox *combo)
{
    // Sorted by the CustomerType column but showing FullName, so the visible texts need not be in
    // alphabetical order. The job type and vendor type lists do the same.
    fillReference(combo, QStringLiteral("select * from CustomerType where Inactive=0 Order by CustomerType"),
                  QStringLiteral("FullName"), QStringLiteral("PKey"), AddNewList::CustomerType);
}

void FillPaymentMethodCombo(QComboBox *combo)
{
    fillReference(combo,
                  QStringLiteral("select PKey,PaymentMethod from PaymentMethod where Inactive=0 Order by PaymentMethod"),
                  QStringLiteral("PaymentMethod"), QStringLiteral("PKey"), AddNewList::PaymentMethod);
}

void FillPaymentTermCombo(QComboBox *combo)
{
    fillReference(combo,
                  QStringLiteral("select PKey,PaymentTerm from PaymentTerms where Inactive=0 Order by PaymentTerm"),
                  QStringLiteral("PaymentTerm"), QStringLiteral("PKey"), AddNewList::PaymentTerm);
}

void FillJobTypeCombo(QComboBox *combo)
{
    fillReference(combo, QStringLiteral("select * from JobType where Inactive=0 Order by JobType"),
                  QStringLiteral("FullName"), QStringLiteral("PKey"), AddNewList::JobType);
}

void FillShipMethodCombo(QComboBox *combo)
{
    fillReference(combo,
                  QStringLiteral("select PKey,ShippingMethod from ShipMethod where Inactive=0 Order by ShippingMethod"),
                  QStringLiteral("ShippingMethod"), QStringLiteral("PKey"), AddNewList::ShipMethod);
}

void FillCommentsCombo(QComboBox *combo)
{
    // Ordered by key, not alphabetically by the comment text.
    fillReference(combo, QStringLiteral("select PKey,Comments from Comments where Inactive=0 Order by PKey"),
                  QStringLiteral("Comments"), QStringLiteral("PKey"), AddNewList::Comments);
}

void FillVendorTypeCombo(QComboBox *combo)
{
    fillReference(combo, QStringLiteral("select * from VendorType where Inactive=0 Order by VendorType"),
                  QStringLiteral("FullName"), QStringLiteral("PKey"), AddNewList::VendorType);
}

void FillTaxCodeCombo(QComboBox *combo)
{
    fillReference(combo, QStringLiteral("select * from SalesTaxCode where Inactive=0 Order by TaxCode"),
                  QStringLiteral("TaxCode"), QStringLiteral("PKey"), AddNewList::TaxCode);
}

void FillWarehouseCombo(QComboBox *combo, int excludedKey, bool withAll)
{
    // The exclusion is part of the query here, with the key bound as a parameter. Passing 0
    // excludes nothing, since PKey>0 already rules that key out.
    const Rows rows(QStringLiteral("select * from Warehouse where Inactive=0 and PKey>0 and PKey<>? Order by FullName"),
                    {excludedKey});
    const int t = rows.column(QStringLiteral("FullName"));
    const int k = rows.column(QStringLiteral("PKey"));
    Entries entries;
    // In this form key 0 stands for all locations, and the add-new command is left out below, so
    // the two are never in one list.
    if (withAll)
        entries.append({AllLocationsEntry, 0});
    for (qsizetype i = 0; i < rows.count(); ++i)
        entries.append({rows.text(i, t), rows.key(i, k)});
    if (!withAll)
        appendAddNew(entries, AddNewList::Warehouse);
    fill(combo, entries);
}

void FillCustomerCombo(QComboBox *combo, int excludedKey)
{
    // The limit is applied by the query and again by rowsOf. The excluded customer is dropped
    // after reading, so it still uses up one of the rows.
    Entries entries = rowsOf(QStringLiteral("select CustomerKey,FullName from Customer where Hold=0 Order by FullName "
                                            "limit %1").arg(ListRowLimit),
                             QStringLiteral("FullName"), QStringLiteral("CustomerKey"), excludedKey, ListRowLimit);
    appendAddNew(entries, AddNewList::Customer);
    fill(combo, entries);
}

void FillVendorCombo(QComboBox *combo, int excludedKey, bool noAdd)
{
    Entries entries = rowsOf(QStringLiteral("select VendorKey,FullName from Vendor where Hold=0 Order by FullName "
                                            "limit %1").arg(ListRowLimit),
                             QStringLiteral("FullName"), QStringLiteral("VendorKey"), excludedKey, ListRowLimit);
    // noAdd leaves the command out even when a vendor editor is registered.
    if (!noAdd)
        appendAddNew(entries, AddNewList::Vendor);
    fill(combo, entries);
}

void FillWarehousePickList(QListWidget *list)
{
    Entries entries = rowsOf(QStringLiteral("select * from Warehouse where Inactive=0 and PKey>0 Order by FullName"),
                             QStringLiteral("FullName"), QStringLiteral("PKey"));
    // With an editor registered, indexes 0 and 1 are the command and the separator, both with key
    // 0, and the first warehouse is at index 2; without one it is at index 0.
    prependAddNew(entries, AddNewList::Warehouse);
    fill(list, entries);
}

void FillCustomerPickList(QListWidget *list)
{
    // The 0 passed as the excluded key means that no customer is skipped.
    Entries entries = rowsOf(QStringLiteral("select CustomerKey,FullName from Customer where Hold=0 Order by FullName "
                                            "limit %1").arg(ListRowLimit),
                             QStringLiteral("FullName"), QStringLiteral("CustomerKey"), 0, ListRowLimit);
    prependAddNew(entries, AddNewList::Customer);
    fill(list, entries);
}

QString TaxRateText(double rate)
{
    const QLocale locale;
    QString s = locale.toString(rate, 'f', 2);
    // Two decimals at most, one at least: "8.25", "8.5", "8.0".
    if (s.endsWith(u'0'))
        s.chop(1);
    return s;
}

void FillTaxItemCombo(QComboBox *combo, qint16 &nameWidth)
{
    const Rows rows(QStringLiteral("select ProductKey,FullName,ProductCode,InvDescription,SalesPrice from Product "
                                   "where ProdType=10 and HoldSales=0"));
    const int name = rows.column(QStringLiteral("FullName"));
    const int key = rows.column(QStringLiteral("ProductKey"));
    const int price = rows.column(QStringLiteral("SalesPrice"));
    // The first pass finds the longest name, as the padding of every entry depends on it; 10 is
    // the least width, even for an empty list.
    qsizetype width = 10;
    for (qsizetype i = 0; i < rows.count(); ++i)
        width = qMax(width, rows.text(i, name).size());
    // Only the value handed to the caller is capped to fit 16 bits; the padding below uses the
    // full width. It is set before the combo changes, so slots that run during the refill see the
    // new value.
    nameWidth = qint16(qMin<qsizetype>(width, 32767));

    Entries entries;
    for (qsizetype i = 0; i < rows.count(); ++i) {
        const QString fullName = rows.text(i, name);
        // Two blanks for each missing character: at width 10 a name of 6 characters gets 8 blanks
        // and one of 10 gets none. The count cannot be negative, since width is at least the
        // longest name.
        const QString padding(2 * (width - fullName.size()), u' ');
        entries.append({TaxRateText(rows.number(i, price)) + QStringLiteral("% ") + fullName + padding,
                        rows.key(i, key)});
    }
    // The empty entry comes before the command so that the command keeps the last place.
    entries.append({QString(), 0});
    appendAddNew(entries, AddNewList::TaxItem);
    fill(combo, entries);
}

void FillAccountCombo(QComboBox *combo, bool namesOnly)
{
    // IsActive is a small whole number on both engines.
    const Rows rows(QStringLiteral("select * from Account where IsActive<>0 Order by AccountNumber"));
    const int number = rows.column(QStringLiteral("AccountNumber"));
    const int parent = rows.column(QStringLiteral("ParentRef"));
    const int name = rows.column(QStringLiteral("Name"));
    const int key = rows.column(QStringLiteral("PKey"));
    Entries entries;
    for (qsizetype i = 0; i < rows.count(); ++i) {
        // Any text in ParentRef marks a sub-account. Number 1010 named "Petty cash" then shows as
        // "1010: Petty cash", while a top-level 1000 named "Cash" shows as "1000:Cash".
        const QString blank = rows.text(i, parent).isEmpty() ? QString() : QStringLiteral(" ");
        const QString text = namesOnly ? blank + rows.text(i, name)
                                       : rows.text(i, number) + QLatin1Char(':') + blank + rows.text(i, name);
        entries.append({text, rows.key(i, key)});
    }
    fill(combo, entries);
}

void FillGroupCombo(QComboBox *combo, const QString &table, const QString &firstEntry)
{
    // A failed query or a refused table name throws to the caller, while FillGroupList shows it in
    // a box.
    fill(combo, groupEntries(table, firstEntry));
}

void FillGroupList(QListWidget *list, const QString &table, const QString &firstEntry)
{
    list->clear();
    try {
        // The first entry stays in the list even when the query fails.
        if (!firstEntry.isEmpty()) {
            auto *item = new QListWidgetItem(firstEntry);
            item->setData(Qt::UserRole, 0);
            list->addItem(item);
        }
        // The first entry is already in the list, so an empty one is passed to avoid adding it
        // twice.
        Entries entries = groupEntries(table, QString());
        for (const Entry &e : entries) {
            auto *item = new QListWidgetItem(e.text);
            item->setData(Qt::UserRole, e.key);
            list->addItem(item);
        }
    } catch (const std::exception &e) {
        // Nothing is rethrown: after the message the caller carries on with a list that holds at
        // most the first entry. A table name refused by checkedTable ends up here as well.
        const auto *adoError = dynamic_cast<const ado::Error *>(&e);
        Dialogs::MsgBox(adoError ? adoError->description() : QString::fromUtf8(e.what()), Dialogs::Critical,
                        QStringLiteral("FillGroupList"));
    }
}

void FillGroupComboWithBlank(QComboBox *combo, const QString &table)
{
    fillDistinctWithBlank(combo, table, QStringLiteral("KeyCode"));
}

void FillSalespersonCombo(QComboBox *combo, const QString &table)
{
    // The table is the caller's choice but must have a Salesperson column; FillFobCombo needs FOB
    // and FillGroupComboWithBlank needs KeyCode in the same way.
    fillDistinctWithBlank(combo, table, QStringLiteral("Salesperson"));
}

void FillFobCombo(QComboBox *combo, const QString &table)
{
    fillDistinctWithBlank(combo, table, QStringLiteral("FOB"));
}

// ---- add-new handlers ---------------------------------------------------------

int AddNewTaxCodeFromCombo(QComboBox *combo, int &key)
{
    // The handlers differ only in list, typed text and refill. The refill must be the filler that
    // built the combo, or the new entries would not match the old ones.
    return addNewFromCombo(combo, key, AddNewList::TaxCode, QString(), [combo] { FillTaxCodeCombo(combo); });
}

int AddNewPaymentMethodFromCombo(QComboBox *combo, int &key, const QString &typedText)
{
    return addNewFromCombo(combo, key, AddNewList::PaymentMethod, typedText,
                           [combo] { FillPaymentMethodCombo(combo); });
}

int AddNewCommentFromCombo(QComboBox *combo, int &key)
{
    return addNewFromCombo(combo, key, AddNewList::Comments, QString(), [combo] { FillCommentsCombo(combo); });
}

int AddNewShipMethodFromCombo(QComboBox *combo, int &key, const QString &typedText)
{
    return addNewFromCombo(combo, key, AddNewList::ShipMethod, typedText, [combo] { FillShipMethodCombo(combo); });
}

int AddNewPaymentTermFromCombo(QComboBox *combo, int &key, const QString &typedText)
{
    return addNewFromCombo(combo, key, AddNewList::PaymentTerm, typedText,
                           [combo] { FillPaymentTermCombo(combo); });
}

int AddNewCustomerTypeFromCombo(QComboBox *combo, int &key)
{
    return addNewFromCombo(combo, key, AddNewList::CustomerType, QString(), [combo] { FillCustomerTypeCombo(combo); });
}

int AddNewVendorTypeFromCombo(QComboBox *combo, int &key)
{
    return addNewFromCombo(combo, key, AddNewList::VendorType, QString(), [combo] { FillVendorTypeCombo(combo); });
}

int AddNewJobTypeFromCombo(QComboBox *combo, int &key)
{
    return addNewFromCombo(combo, key, AddNewList::JobType, QString(), [combo] { FillJobTypeCombo(combo); });
}

int AddNewWarehouseFromCombo(QComboBox *combo, int &key, int excludedKey, const QString &typedText)
{
    // withAll is false because a list with all locations has no add-new command; the same
    // excludedKey keeps that warehouse out after the refill.
    return addNewFromCombo(combo, key, AddNewList::Warehouse, typedText,
                           [combo, excludedKey] { FillWarehouseCombo(combo, excludedKey, false); });
}

int AddNewCustomerFromCombo(QComboBox *combo, int &key, int excludedKey)
{
    // The new customer is selected from the refilled list, which again leaves out excludedKey and
    // customers on hold.
    return addNewFromCombo(combo, key, AddNewList::Customer, QString(),
                           [combo, excludedKey] { FillCustomerCombo(combo, excludedKey); });
}

int AddNewVendorFromCombo(QComboBox *combo, int &key, int excludedKey)
{
    // noAdd is false, so the command is offered again after the refill.
    return addNewFromCombo(combo, key, AddNewList::Vendor, QString(),
                           [combo, excludedKey] { FillVendorCombo(combo, excludedKey, false); });
}

int AddNewTaxItemFromCombo(QComboBox *combo, int &key, qint16 &nameWidth)
{
    // nameWidth is captured by reference, which holds only because addNewFromCombo calls the
    // refill before it returns; the function must not be stored. A newly saved longer name updates
    // the caller's width.
    return addNewFromCombo(combo, key, AddNewList::TaxItem, QString(),
                           [combo, &nameWidth] { FillTaxItemCombo(combo, nameWidth); });
}

void RestoreGroupFilter(const QString &listKind, QComboBox *groupCombo)
{
    const QString ini = ProgramFolder::file(QStringLiteral("Kestrova.ini"));
    const int chkGroup =
        int(modFunctions::ToDoubleOrZero(modINI::ReadIniValue(ini, listKind, QStringLiteral("chkGroup"), QStringLiteral("0"))));
    const QString txtGroup = modINI::ReadIniValue(ini, listKind, QStringLiteral("txtGroup"), QString());
    const QString cmbGroup = modINI::ReadIniValue(ini, listKind, QStringLiteral("cmbGroup"), QString());
    // Entry 0 is the default, and an empty combo gets -1. Fill the combo before calling this, as
    // only entries already present can be matched.
    groupCombo->setCurrentIndex(groupCombo->count() > 0 ? 0 : -1);
    // Only a switched-on filter with the "=" operator and some text names a single group; any
    // other saved filter leaves entry 0 selected.
    if (chkGroup == 1 && cmbGroup == QLatin1String("=") && !txtGroup.isEmpty()) {
        const QString wanted = txtGroup.trimmed();
        // -1 marks "not found" for the check after the loop. With entries "<All Departments>",
        // "North" and "South", a saved "South " selects index 2, while "West" or "south" matches
        // nothing and falls back to 0.
        groupCombo->setCurrentIndex(-1);
        for (int i = 0; i < groupCombo->count(); ++i) {
            if (groupCombo->itemText(i).trimmed() == wanted) {
                groupCombo->setCurrentIndex(i);
                break;
            }
        }
    }
    if (groupCombo->currentIndex() < 0 && groupCombo->count() > 0)
        groupCombo->setCurrentIndex(0);
}

}
