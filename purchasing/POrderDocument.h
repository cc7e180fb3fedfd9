#pragma once

#include "platform/ado/Recordset.h"
#include "purchasing/POrderTotals.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>

// One open purchase order without any window: the header row `rs`, the line
// set `rsD`, the guard flags, and the rules of the header (vendor, taxes,
// currency), the line grid (item entry, groups, the line commands) and the
// totals. The editor window shows it and forwards its controls' events here;
// POrderSave writes it.
//
// Life of an order in the editor:
//   Form_Load   new (next number, one empty line, the company's ship-to,
//               optionally filled from the reorder rows, chosen items or the
//               outstanding lines of another order) or stored (header, lines
//               with their received quantities, paid and received amounts);
//   editing     every change runs CalculateTotals, which marks the order
//               changed (Save on, output off);
//   save        POrderSave checks, writes in one transaction and reloads.
// Nothing reaches the database before the save: both recordsets are edited
// in memory.
namespace Purchasing {

// Positions of the line set's columns; the grid shows them by position.
namespace POLineCol {
enum : int {
    POrdDetKey = 0, POrdKey, ProductCode, Description, Taxable, Quantity, UnitPrice, Extention, Serial, ProductKey,
    POrdNomer, WarehouseName, FullName, ItemType, PrintItemsGroup, Warehouse, Customer, TxnLineID, ToDayReceiv, Count
};
}

// The line query with one ? for the order number. The received quantity of
// each line is one sum over its live receipt lines, so every order line is
// one row however many receipt lines received it.
QString porderLineQuery();

// What a row of Product gives a purchase order line.
struct POItem
{
    int productKey = 0;
    QString fullName;
    QString productName;
    QString poDescription;
    QString invDescription;
    int prodType = 0;
    bool taxPo = false; // "Tax PO": taxes the item's purchase order lines
    double listPrice = 0;
    double yourCost = 0;
    bool holdSales = false;
    bool printItemsGroup = false;
    double componentQuantity = 0; // ProductSet.Quantity of a component row
};

class POrderDocument
{
public:
    // ---- public members of the editor --------------------------------------
    QString pbRegim = QStringLiteral("POrder");
    int pbPOrdKey = -1;
    bool pbNew = true;
    QString pbPOrdNomer;
    int pbVendor = -1;
    QString pbGroup;
    bool pbNeedSave = false;
    bool pbAutoRs1 = false;
    bool pbSelectedItems = false;
    bool pbAutoRs2 = false;
    ado::RecordsetPtr pbRsD;
    bool pbSeparate = false;
    std::array<QString, 5> pbBillAddress;
    // The main window's reorder rows (standing on the current row) for
    // pbAutoRs1; the chosen items' keys and quantities for pbSelectedItems.
    ado::RecordsetPtr reorderRows;
    QList<int> printKeys;
    QList<double> printQuantities;

    ado::RecordsetPtr rs;  // header row
    ado::RecordsetPtr rsD; // line set

    // ---- hooks the window (or a test) sets ------------------------------------
    // A message (OK button); the title may be empty.
    std::function<void(const QString &text, const QString &title)> message;
    // The question before a group header line is replaced; true for Yes.
    std::function<bool()> askDeleteGroup;
    // The quick add of a vendor for a number that matches none: its key, or
    // 0 or less when cancelled.
    std::function<int(const QString &typedNumber)> quickAddVendor;
    // Called whenever the changed state is set.
    std::function<void(bool changed)> changedState;

    // ---- state -----------------------------------------------------------------
    bool FormReady = false;
    bool EditsTracked = false;
    bool GridReady = false;
    bool changed = false;
    bool saveAllowed = true;   // the user's rights allow saving this order
    bool numberLocked = false; // LockNumber of the settings
    // The number the program proposed to a new document, and whether the
    // user typed into the number box since: an untouched proposal that
    // another workstation takes meanwhile is replaced by the next free one.
    QString proposedNumber;
    bool numberTyped = false;
    bool vendorLocked = false; // paid or received: the vendor stays
    QString statusLine;
    QString vendorNumber; // the vendor number box
    QString companyName;  // the company name box
    double paidAmount = 0;
    double receivedAmount = 0;
    QString CurrentForm;
    // The stored key each line's content was loaded from (0 for a line added
    // since), kept through inserts and deletes so that the save can move the
    // receipt lines' links together with the content.
    QList<int> lineOrigin;

    // Loads the order the public members describe. False (nothing loaded)
    // when the connection is lost; a failing query raises ado::Error.
    bool Form_Load();
    void SetChanged(bool value);
    // Reads again what live payments applied to the stored order
    // (paidAmount); a paid order keeps its vendor.
    void refreshPaid();
    // The status line of a paid order, read from the balance due the totals
    // left (run it after them): "already paid" only when nothing is owed.
    void updatePaidStatus();

    // ---- header ------------------------------------------------------------------
    QVariant header(const QString &column) const;
    void setHeader(const QString &column, const QVariant &value);
    double headerNumber(const QString &column) const;
    QString headerText(const QString &column) const;

    // The vendor number box was left with `text` (it held `previous` on entry):
    // the vendor of that number, or the one the quick add creates for it, is
    // taken as vendorChosen takes it.
    void vendorNumberLeft(const QString &text, const QString &previous);
    // The vendor `key` taken (0 or less: nothing chosen): its bill-to
    // address, discount, salesperson, terms, notes and currency.
    void vendorChosen(int key);
    // A tax item chosen in tax combo 1 or 2 (0 for the empty entry).
    void taxChosen(int which, int itemKey);
    // A currency chosen: its rate, the amounts rescaled, the totals.
    // A payment term chosen (the vendor's, or in the terms box): its key
    // and its text.
    void termChosen(int termKey);
    void currencyChosen(int currencyKey);
    // The exchange-rate box was left; oldRate is the rate it held on entry.
    void exchangeRateLeft(double oldRate);
    // A location chosen in the header: its ship-to address when it has one.
    void warehouseChosen(int warehouseKey);

    // ---- totals --------------------------------------------------------------------
    void CalculateTotals();
    void LoadTaxDefaults();
    void RescaleAmounts(double factor);
    // The kind's tax settings become the defaults of new orders.
    void SaveTaxDefaults() const;

    // ---- lines ----------------------------------------------------------------------
    int lineCount() const;
    bool moveTo(int row) const;
    QVariant lineValue(int row, int column) const;
    QVariant lineValue(int row, const QString &column) const;
    double lineNumber(int row, const QString &column) const;
    void setLineValue(int row, const QString &column, const QVariant &value);
    int addLine();
    void insertLinesAfter(int row, int count);
    void insertLineBefore(int row);
    void deleteLine(int row);
    bool isGroupLine(int row) const;
    bool isGroupEnd(int row) const;

    static bool readItem(int productKey, POItem &item);
    static bool findItemByCode(const QString &code, POItem &item);
    static QList<POItem> groupComponents(int groupKey);

    // ---- item entry -------------------------------------------------------------
    enum class EntryOutcome { Kept, Unmatched, Filled };
    // The Item cell of `row` was edited to `text`. Kept: a group header the
    // user did not want replaced (its name is back in the cell).
    EntryOutcome itemEdited(int row, const QString &text);
    // The inline picker chose `productKey` for `row` (row == lineCount():
    // a new line). False when nothing changed.
    bool fillFromPicker(int row, int productKey);
    // AddItem of the item list window and the scan dialog. currentRow is the
    // grid's current row (lineCount() for its new-row line).
    bool AddItem(int productKey, bool withoutFind, double quantity, const QString &priceKind, int &currentRow);
    // The quantity of a group header line changed from oldQuantity.
    void groupQuantityEdited(int row, double oldQuantity);
    // Deletes the lines of the group whose header is `row`, through its
    // group-end line; the header stays.
    void removeGroup(int row);

    // ---- line commands ----------------------------------------------------------
    int addRow();
    // F2: the first empty line from `current` on (the last line when current
    // is past the end), else a new row; the row that becomes current.
    int addRowReusingEmpty(int current);
    int insertRow(int row);
    // Deletes row; the row that becomes current, or -1 when there was none.
    int deleteRow(int row);
    // From the row after `row`; the matching row or -1.
    int findRow(const QString &search, bool exact, int row) const;
    void taxEdited(int row, const QString &text);
    void taxFlipped(int row);
    void taxChosenFromList(int row, int entry);
    // The digit pad wrote value into column 5 (quantity) or 6 (price).
    void padWrite(int row, int column, double value);
    void chooseLineWarehouse(int row, int key, const QString &name);
    void chooseLineCustomer(int row, int key);
    // Locked cells of a line (the group-end line).
    bool cellLocked(int row, int column) const;
    bool cellHasButton(int row, int column) const;

    // ---- splitting -----------------------------------------------------------------
    // Lines received in part or whole (received above 0) and lines with
    // something still to come (quantity above 0 and above what was received).
    struct SplitCounts
    {
        int received = 0;
        int outstanding = 0;
    };
    SplitCounts splitCounts() const;
    // The number proposed for the order of what is not yet received.
    QString splitNumber() const;
    // True when a stored order already carries `number`.
    static bool orderNumberExists(const QString &number);

private:
    void writeItemLine(int row, const POItem &item, double quantity, double price);
    void expandGroup(int row, const POItem &group);
    void unmatchedLine(int row);
    void loadVendorBoxes();
    void fillFromReorderRows();
    void fillFromSelectedItems();
    void copyOutstandingLines();
    POTotalsHeader totalsHeader() const;
    void writeTotalsHeader(const POTotalsHeader &h);
    double itemPrice(const POItem &item, const QString &priceKind = QString()) const;
};

}
