#pragma once

#include "core/DocumentKind.h"
#include "platform/ado/Recordset.h"
#include "purchasing/ReceivingTotals.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

// One open item receipt (or, with pbRegim "Adjustment", a stored inventory
// adjustment) without any window: the header row `rs`, the line set `rsD`,
// the guard flags, the totals with landed costs, and the four ways items
// reach a line (typed code, line picker, AddItem from the search and scan
// windows, groups). The editor window shows it and forwards its controls'
// events here; ReceiverSave writes it.
//
// The receipt's saved lines are the stock it adds, and their landed costs
// (`Costs`, in the receipt's currency) are the layers later item costs are
// taken from. Nothing is written to the database until the save: both
// recordsets are batch-optimistic and edited in memory.
namespace Purchasing {

// Positions of the line set's columns; the grid shows them by position.
namespace RecvCol {
enum : int {
    RecDetKey = 0, ProductKey, ReceiverNomer, ProductCode, Description, Taxable, ToDayReceiv, ReceivPrice, Quantity,
    Received, POrdKey, POrdDetKey, UnitPrice, Costs, Extention, Serial, WarehouseName, FullName, ItemType,
    PrintItemsGroup, Warehouse, Customer, Warranty, TxnLineID, Count
};
}

inline const QString GroupLineDescription = QStringLiteral("  *****");
inline const QString GroupCloseCode = QStringLiteral("* Subtotal *");
// Numbers under which a new or unnumbered receipt reads its (absent) lines.
inline const QString ReceiverPlaceholderNew = QStringLiteral("novayanakladnaya");
inline const QString ReceiverPlaceholderStored = QStringLiteral("novayanakladnay");
inline const QString ReceiverPlaceholderCaller = QStringLiteral("novyireceiverdlja");

// The line set's query, with one ? for the receipt number.
QString receiverLineQuery();
// Numbers a receipt may not carry: lines join their receipt by number, and
// "m" (built assemblies), "t" (transfer arrivals) and the placeholders name
// rows that are no receipt's.
bool isReservedReceiverNumber(const QString &number);

// What a Product row gives a receipt line.
struct ReceiverItem
{
    int productKey = 0;
    QString fullName;
    QString productName;
    QString poDescription;
    QString invDescription;
    int prodType = 0;
    bool taxInv = false;
    bool taxPo = false;
    double salesPrice = 0;
    double listPrice = 0;
    double yourCost = 0;
    bool holdSales = false;
    bool printItemsGroup = false;
    double componentQuantity = 0; // ProductSet.Quantity of a component
};

class ReceiverDocument
{
public:
    // ---- public members of the editor ------------------------------------
    QString pbRegim = QStringLiteral("Receiver");
    QString pbGroup;
    bool pbRMA = false;
    int pbReceiverKey = -1;
    bool pbNew = true;
    QString pbReceiverNomer;
    int pbVendor = -1;
    int pbPOrdKey = -1;
    bool pbNeedSave = false;

    ado::RecordsetPtr rs;  // header row
    ado::RecordsetPtr rsD; // line set

    // ---- hooks the window (or a test) sets ---------------------------------
    // A message with an OK button; the title may be empty.
    std::function<void(const QString &text, const QString &title)> message;
    // A Yes/No question, No by default; false when not set.
    std::function<bool(const QString &text, const QString &title)> ask;
    std::function<void(bool changed)> changedState;

    // ---- state ----------------------------------------------------------------
    bool FormReady = false;
    bool EditsTracked = false;
    bool GridReady = false;
    bool changed = false;
    bool IncludeTaxInCost = false;
    bool numberLocked = false;   // LockNumber of the settings
    // The number the program proposed to a new document, and whether the
    // user typed into the number box since: an untouched proposal that
    // another workstation takes meanwhile is replaced by the next free one.
    QString proposedNumber;
    bool numberTyped = false;
    bool saveAllowed = true;     // the user's rights allow the save
    bool adjustment() const { return documentKindFromName(pbRegim) == DocumentKind::Adjustment; }
    double paidAmount = 0;       // ReceivPay.Paid of the stored receipt
    bool vendorLocked = false;   // paid: the vendor stays
    QString statusLine;          // what the status line says about the receipt
    QString vendorNumber;        // what the vendor boxes show
    QString vendorName;
    // The line the item search and scan windows add to (-1: none).
    int currentRow = -1;

    // Loads the receipt the public members describe. False when the
    // connection is lost (nothing loaded); a failing query raises ado::Error.
    bool Form_Load();
    void SetChanged(bool value);
    // TaxRate, CalcTax and TaxShipping of the kind's settings section.
    void LoadTaxDefaults();
    void SaveSettings() const;

    // ---- header -----------------------------------------------------------------
    QVariant header(const QString &column) const;
    void setHeader(const QString &column, const QVariant &value);
    double headerNumber(const QString &column) const;
    QString headerText(const QString &column) const;
    double exchangeRate() const;   // the rate entry converts by (1 for the home currency)
    // A currency chosen in the currency combo, a rate typed into its box.
    void currencyChosen(int currencyKey);
    void exchangeRateChanged(double oldRate);
    // Reads again what live payments applied to the stored receipt
    // (paidAmount) and locks the vendor of a paid one.
    void refreshPaid();
    // The status line of a paid receipt, read from the balance due the
    // totals left (run it after them): "already paid" only when nothing is
    // owed; empty for a receipt without payments.
    void updatePaidStatus();

    // ---- lines ------------------------------------------------------------------
    int lineCount() const;
    bool moveTo(int row) const;
    QVariant lineValue(int row, int column) const;
    QVariant lineValue(int row, const QString &column) const;
    // The first line after row (wrapping to the first line only when row is
    // the last) one of whose fields but the key holds the search text:
    // numbers as "0.00", everything else as its text; exact compares the
    // whole text, otherwise the text contains it, letter case ignored.
    // -1 when no line does.
    int findRow(const QString &search, bool exact, int row) const;
    // A value of the number pad into the quantity or the price of a line;
    // the amount follows (quantity x price), the totals wait for the caller.
    void padWrite(int row, int column, double value);
    double lineNumber(int row, const QString &column) const;
    QString lineText(int row, const QString &column) const;
    void setLineValue(int row, const QString &column, const QVariant &value);
    // A blank line at the end, as the Add row command makes it; its row.
    int addLine();
    // One blank line in front of row; the lines below move down.
    void insertLineBefore(int row);
    // `count` blank lines after row.
    void insertLinesAfter(int row, int count);
    void deleteLine(int row);
    bool isEmptyLine(int row) const;
    // The rows a group block at row spans (header to subtotal line), from
    // either end; {row, row} when row is no group end.
    QPair<int, int> groupBlock(int row) const;
    // Deletes the block or the line at row; the row to stand on after.
    int deleteLineOrGroup(int row);
    // A click on a column head: the lines sorted by that column's field,
    // ascending, then descending on the next click, and so on.
    void sortBy(int column);
    // The tax cell's text made "Y" or "N".
    void taxEdited(int row, const QString &text);
    // A location chosen from the line's location list; false when the stock
    // question was answered No and the line was emptied.
    bool locationChosen(int row, int warehouseKey, const QString &name);

    // ---- totals -------------------------------------------------------------------
    void CalculateTotals();
    void RescaleAmounts(double factor);
    std::vector<ReceivingLine> readTotalsLines() const;
    ReceivingHeader readTotalsHeader() const;

    // ---- item entry ---------------------------------------------------------------
    static bool findItem(const QString &codeOrName, ReceiverItem &item);
    static bool readItem(int productKey, ReceiverItem &item);
    static QList<ReceiverItem> groupComponents(int groupKey);
    // A price of the item list in the receipt's currency.
    double converted(double price) const;

    enum class ItemOutcome { Kept, Cleared, Unmatched, Filled };
    // The Item cell was left with text (typed road).
    ItemOutcome itemTyped(int row, const QString &text);
    // The line picker chose key for row (-1 or past the end: a new line).
    // False when nothing changed.
    bool itemPicked(int row, int productKey, int headerLocation = -1);
    // The search and scan windows' entry point.
    bool AddItem(int productKey, bool withoutFind, double quantity, const QString &priceKind);
    // True when entry may go on: the item of row's Item cell has no stock at
    // location, or the user agrees to add to it.
    bool ConfirmExistingStock(int row, int location);
    // ExistedProduct of the settings is 1.
    static bool existingStockQuestionOn();

private:
    void fillLine(int row, const ReceiverItem &item, bool picker);
    void expandGroup(int row, const ReceiverItem &group, bool picker);
    void clearLine(int row);
    void emptyLine(int row);
    bool replaceGroupAt(int row);
    void writeTotals(const std::vector<ReceivingLine> &before, const std::vector<ReceivingLine> &after,
                     const ReceivingHeader &h);
};

}
