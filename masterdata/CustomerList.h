#pragma once

#include "platform/ado/Recordset.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// The rules of the customer, vendor and item picker without its window: the
// query of each mode, the column rules, the saved sort, the price level
// handed back, the rights, the search over the loaded rows, the department
// filter and the reference checks before a delete.
//
// Every value that comes from a person or a settings file reaches SQL as a
// bound parameter; a sort read from the settings file is taken only when it
// names one of the list's own columns.
namespace MasterData {

// The six price-visibility switches of section [CompanyForm], each "1" by default.
struct PriceVisibility
{
    int ShowVendorPrice = 1;
    int ShowSalesPrice = 1;
    int ShowSalesPrice2 = 1;
    int ShowSalesPrice3 = 1;
    int ShowSalesPrice4 = 1;
    int ShowSalesPricePO = 1;
    static PriceVisibility read();
};

// How the grid shows one column.
struct ColumnRule
{
    enum Format { Plain, Price, Amount, Quantity };
    bool hidden = false;
    int widthTwips = -1; // -1: the grid's default
    QString caption;     // empty: the field name
    bool right = false;
    Format format = Plain;
};

// A condition of the saved filter: a WHERE text over the list's column names
// with ? for each value, and the values.
struct ListFilter
{
    QString condition;
    QVariantList params;
    bool isEmpty() const { return condition.trimmed().isEmpty(); }
};

// Search over the loaded rows of a list: the row to make current, or -1.
// The fields searched are 1 to the last that shownField accepts, Boolean
// fields never; a text field matches when it contains the text (exact: equals
// it), a numeric field only a numeric text of the same value. With the current
// row on a match the next match is taken, after the last the first.
int findInRows(const ado::RecordsetPtr &rs, const QString &text, bool exact, int currentRow,
               const std::function<bool(int field)> &shownField);
// Row of the record whose CustomerKey is key, or -1; the key of a row, or -1.
int rowOfKeyIn(const ado::RecordsetPtr &rs, int key);
int keyOfRowIn(const ado::RecordsetPtr &rs, int row);

class CustomerList
{
public:
    // Public members of the callers (inputs and outputs).
    QString regim;
    bool pbSelect = true;
    int pbInvKey = -1;
    bool pbOK = false;
    QString pbFullName;
    int pbType = 0;
    int pbLocation = 0;
    int pbInvoiceCustomer = 0;
    QString pbParent;
    int pbCustomer = -1;
    int pbColumn = 0;
    double pbLastPrice = 0;
    QString pbInvNomer;

    bool isItemMode() const;
    QString listName() const;  // "CustomerList", "VendorList", "ProductList", "ProductWList"
    QString section() const { return listName() + QLatin1Char('L'); }
    QString caption(const QString &locationName = {}) const;
    int helpContext() const;

    // The query of one load. previousColumns: the field names of the list
    // shown before this load (the saved SortKey indexes them).
    struct Query
    {
        QString sql;
        QVariantList params;
        QString sortField; // the checked sort column, empty when unsorted
        bool descending = false;
    };
    Query buildQuery(bool server, const QStringList &previousColumns) const;

    // Runs the load: opens `rs` on the shared connection. The filter text is
    // kept between loads.
    void load(const QStringList &previousColumns);
    ado::RecordsetPtr rs;
    ListFilter filter;
    bool filterFixed = false; // pbCustomer or pbType decided the rows: no filter
    PriceVisibility prices;

    // Rebuilds `filter` from the saved filter of the list's section.
    void readSavedFilter();
    using SavedFilterReader = std::function<ListFilter(const QString &section)>;
    // The filter dialog's saved choices of a section as a condition; by
    // default only the department (chkGroup, txtGroup, cmbGroup) counts.
    static void setSavedFilterReader(SavedFilterReader reader);
    static ListFilter departmentFilter(const QString &section);
    // The saved filter of a settings section as a condition.
    static ListFilter savedFilter(const QString &section);

    // The column rules (in order, a later rule overriding an earlier one).
    ColumnRule columnRule(const QString &field) const;
    // When the list opens: a column the user may not see (administrator: none).
    static bool hiddenByRights(const QString &field);

    struct ButtonRights
    {
        bool deleteShown = true;
        bool newShown = true;
        bool listShown = true;
    };
    ButtonRights buttonRights() const;

    // Choosing row (-1: none) from grid column `column`; returns false when
    // nothing was chosen.
    bool choose(int row, int column);
    // The price level handed back for a chosen grid column.
    int adjustedColumn(int column) const;

    // A column-head click: the stored SortKey and SortOrder change.
    void headClick(int column) const;

    // Department chosen in the tree: the section's department keys.
    void setDepartment(const QString &keyCode) const;
    QString departmentText() const;

    // Search over the loaded rows: the row to make current, or -1 for none.
    // shownColumn tells which fields the grid shows.
    int find(const QString &text, int currentRow, const std::function<bool(int field)> &shownColumn) const;

    // Row of the record with that key, or -1.
    int rowOfKey(int key) const;
    int keyOfRow(int row) const;

    // Reasons a record may not be deleted: the message (lines included), or
    // an empty text when nothing refers to it.
    QString deleteBlocker(int key) const;
    // Deletes the record (after deleteBlocker found nothing).
    void deleteRecord(int key) const;
};

}
