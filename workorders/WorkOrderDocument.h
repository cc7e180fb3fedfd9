#pragma once

#include "core/DocumentKind.h"
#include "core/LineNotices.h"
#include "platform/ado/Recordset.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

// One open work order or transfer without any window.
//
// Both kinds live in the sales tables: the header is an `Invoice` row
// (TxnType 2 work order, 3 transfer) and the lines are `InvoiceDetail` rows
// joined to it by number. The lines are what leaves the header's location:
// a work order's components, a transfer's goods. What arrives is written
// beside them in `ReceiverDetail`:
//
//   work order   one 'm' row (ReceiverNomer "m", ItemType 12): the built
//                assembly at the receiving location; the header's OrdKey
//                holds its RecDetKey (0 until first saved)
//   transfer     one 't' row per line (ReceiverNomer "t", Transfer = InvKey)
//                at the destination location
//
// Stock is never stored, so these rows are the stock movement: WorkOrderSave
// writes lines, arrivals, the assembly's costs and its composition in one
// transaction. Nothing reaches the database before the save: the header row
// `rs` and the line set `rsD` are batch-optimistic and edited in memory.
namespace WorkOrders {

// Positions of the line set's columns; the grid shows them by position.
namespace WoCol {
enum : int {
    InvKey = 0, InvDetKey, ProductCode, Description, Taxable, Quantity, UnitPrice, Extention, ProductKey, InvNomer,
    Serial, Location, Vendor, OrdDetKey, Warehouse, VendorK, ItemType, PrintItemsGroup, Warranty, TxnLineID, Count
};
}

// Line codes beside the item kinds.
namespace WoKind {
enum : int { Subtotal = 6, GroupLine = 7, Discount = 8, Assembly = 12, GroupClose = 77, DiscountPercent = 100 };
}

inline const QString WoGroupLineDescription = QStringLiteral("  *****");
inline const QString WoGroupCloseCode = QStringLiteral("* Subtotal *");
// Numbers under which a new or unnumbered document reads its (absent) lines.
inline const QString WoPlaceholderNew = QStringLiteral("novayanakladnaya");
inline const QString WoPlaceholderStored = QStringLiteral("novayanakladnay");

// The line set's query, with one ? for the document number.
QString workOrderLineQuery();

// What a Product row gives a line.
struct WorkOrderItem
{
    int productKey = 0;
    QString fullName;
    QString invDescription;
    int prodType = 0;
    bool taxInv = false;
    double salesPrice[4] = {0, 0, 0, 0};
    double listPrice = 0;
    double yourCost = 0;
    bool holdSales = false;
    bool printItemsGroup = false;
    bool nonStock = false;      // NonStock or NonDepleting
    double componentQuantity = 0; // ProductSet.Quantity of a member or component
    // The price a price name chooses ("Sales Price 1".."4", "Vendor Price",
    // "Cost"; anything else the first sales price).
    double priceByName(const QString &name) const;
};

// ---- totals ---------------------------------------------------------------------

struct WoTotalsLine
{
    double Quantity = 0;
    double UnitPrice = 0;
    double Extention = 0;
    int ItemType = 0;
    QString Taxable;
    bool operator==(const WoTotalsLine &) const = default;
};

struct WoTotalsHeader
{
    // Read.
    QString DiscountProcText, DiscountText, ShippingText, TaxRateText, TaxRate2Text, TaxText, Tax2Text;
    bool CalcTax = false, TaxShipping = false, CalcTax2 = false, TaxShipping2 = false;
    bool PriceFromAmount = false; // "Calculate Price from Ext." ticked
    double Paid = 0;
    // Written.
    double Discount = 0, SubTotal = 0, Tax = 0, Tax2 = 0, Total = 0, BalanceDue = 0;
    bool discountSet = false, taxSet = false, tax2Set = false;
};

// One pass over the lines (amounts, discount lines, subtotal and group
// closing lines) and the header totals. Line amounts are kept at the amount
// decimals (halves to even), as every stored amount is; the discount and
// the taxes too, so that the totals add up to the cent as shown.
void CalculateWorkOrderTotals(std::vector<WoTotalsLine> &lines, WoTotalsHeader &h, int priceDecimals,
                              int amountDecimals);

// ---- the document ----------------------------------------------------------------

class WorkOrderDocument
{
public:
    // ---- public members of the editor ------------------------------------
    QString pbRegim = QStringLiteral("WorkOrder");
    QString pbGroup;
    int pbInvKey = -1;
    bool pbNew = true;
    QString pbInvNomer;
    int pbCustomer = -1;
    bool pbNeedSave = false;
    bool pbManufacture = false;
    QString pbAssName;
    QString pbAssDescription;
    double pbAssQuantity = 0;
    double pbAssPrice = 0;
    int pbProductKey = 0;
    int pbWarehouseD = 0;

    ado::RecordsetPtr rs;  // header row
    ado::RecordsetPtr rsD; // line set

    // ---- the assembly boxes (work orders) -------------------------------------
    QString txtProductNomer, txtProductName, txtQuantity = QStringLiteral("1"), txtPrice, txtSerial, txtExpiration;
    // The price box as the program filled it (the assembly's cost, or the
    // stored unit price): the sales price is written only when it was changed.
    QString priceShown;
    bool priceTyped() const;

    // ---- hooks the window (or a test) sets ---------------------------------
    std::function<void(const QString &text, const QString &title)> message;
    // A Yes/No question, No by default; false when not set.
    std::function<bool(const QString &text, const QString &title)> ask;
    std::function<void(bool changed)> changedState;
    // What the checks of a line find (its stock, its lot), told line by line,
    // and withdrawn when a check finds the line fine, the line is deleted or
    // the lines are read again. The window shows them where they take
    // neither the keyboard nor the mouse while lines are entered, and in one
    // box before the save; `message` when not set.
    LineNotices *lineNotices = nullptr;

    // ---- state ----------------------------------------------------------------
    bool FormReady = false;
    bool EditsTracked = false;
    bool GridReady = false;
    bool changed = false;
    bool numberLocked = false;
    // The screen template locks the Item column (LockItemCode of [CompanyForm]):
    // items come in through the cell button and the pickers only.
    bool itemCodeLocked = false;
    // The number the program proposed to a new document, and whether the
    // user typed into the number box since: an untouched proposal that
    // another workstation takes meanwhile is replaced by the next free one.
    QString proposedNumber;
    bool numberTyped = false;
    bool saveAllowed = true;
    bool PriceFromAmount = false; // "Calculate Price from Ext."
    double paidAmount = 0;
    bool customerLocked = false; // paid: the customer stays
    QString statusLine;          // what the status line says about the document
    int currentRow = -1;
    QString customerName;

    bool transfer() const { return documentKindFromName(pbRegim) == DocumentKind::Transfer; }
    QString caption() const { return transfer() ? QStringLiteral("Transfer Order") : QStringLiteral("Work Order"); }

    // Loads the document the public members describe. False when the
    // connection is lost (nothing loaded); a failing query raises ado::Error.
    bool Form_Load();
    void SetChanged(bool value);
    // Reads again what live payments applied to the stored document
    // (paidAmount) and locks the customer of a paid one.
    void refreshPaid();
    // The status line of a paid document, read from the balance due the
    // totals left (run it after them): "already paid" only when nothing is
    // owed; empty for a document without payments.
    void updatePaidStatus();
    void LoadTaxDefaults();
    void SaveFormSettings() const;

    // ---- header -----------------------------------------------------------------
    QVariant header(const QString &column) const;
    void setHeader(const QString &column, const QVariant &value);
    double headerNumber(const QString &column) const;
    QString headerText(const QString &column) const;
    int headerWarehouse() const; // the header's location, 1 when none
    // Destination (transfer) or receiving location (work order) chosen:
    // pbWarehouseD, TermPkey and the ship-to lines from the location; the
    // location the components leave too, while it follows (below).
    void destinationChosen(int warehouseKey, bool copyAddress = true);

    // ---- the location a work order's components leave ---------------------------
    // The screen template may hide the location combo (the default work-order
    // screen does). A source the user cannot see is one nobody chose, so the
    // components then leave the receiving location the user chose: a new work
    // order follows it, and so does a stored one whose components left where
    // its assembly went. A stored work order that took its components from
    // elsewhere keeps that location; a source chosen in the combo stays.
    // Transfers always keep their two locations.
    bool sourceShown = true; // the window shows the location combo
    bool sourceFollowsReceiving() const;
    // The user chose the source location in the combo.
    void sourceChosen(int warehouseKey);
    // The location the lines leave, as the save writes it: the receiving
    // location while the source follows it, else the header's (1 when none).
    int sourceLocation() const;

    // ---- lines ------------------------------------------------------------------
    int lineCount() const;
    bool moveTo(int row) const;
    QVariant lineValue(int row, int column) const;
    QVariant lineValue(int row, const QString &column) const;
    double lineNumber(int row, const QString &column) const;
    QString lineText(int row, const QString &column) const;
    void setLineValue(int row, const QString &column, const QVariant &value);
    void setLineValue(int row, int column, const QVariant &value); // a WoCol column
    int addLine();
    // Several WoCol columns of a line, written in one edit of the row.
    using LineValues = QList<QPair<int, QVariant>>;
    void setLineValues(int row, const LineValues &values);
    // A new last line (as addLine) holding the values.
    int addLine(const LineValues &values);
    void insertLineBefore(int row);
    void insertLinesAfter(int row, int count);
    void deleteLine(int row);
    bool isEmptyLine(int row) const;
    bool isGroupEnd(int row) const;
    QPair<int, int> groupBlock(int row) const;
    // Deletes the block or the line at row; the row to stand on after.
    int deleteLineOrGroup(int row);
    // Tax, Quantity, Price and Amount may be edited only on a line with an
    // item code; the item code not while itemCodeLocked.
    bool cellEditable(int row, int column) const;
    void taxEdited(int row, const QString &text);
    // The heading line's quantity changed from `before`: the members follow.
    void groupQuantityEdited(int row, double before);
    // The end of a Quantity cell edit: group scaling, the stock check at the
    // header's location, the expiration check, the totals.
    void quantityEdited(int row, double before);
    // The lot the line takes from holds enough; otherwise the message.
    void CheckExpirationLot(int row);
    // The stock check of a line whose item was just typed or picked waits
    // for the line's quantity: the user goes on to type it, and a warning
    // shown at once would take the first key typed for it and speak of the
    // quantity 1 the line only holds until then. It runs when the quantity
    // is entered (quantityEdited), or for the quantity the line kept when
    // the user leaves the line or saves. The row of that line, or -1.
    int stockCheckWaiting = -1;
    // Runs the stock check that waits, if any; true when it changed the
    // line's quantity (the settings cut it to the stock).
    bool runWaitingStockCheck();
    // An item is about to be entered on `row`: a check still waiting on
    // another line (left straight for this one's item cell) runs now, for
    // the quantity that line kept, so that no line goes unchecked.
    void runStockCheckWaitingElsewhere(int row);
    // The first line after `from` (from the first line when `from` is the
    // last) whose fields hold the text: equal ignoring case when exact, else
    // containing it; numbers are compared as "0.00". -1 when none.
    int findLine(int from, const QString &text, bool exact) const;

    // ---- totals -------------------------------------------------------------------
    void CalculateTotals();

    // ---- item entry ---------------------------------------------------------------
    static bool findItem(const QString &codeOrName, WorkOrderItem &item);
    static bool readItem(int productKey, WorkOrderItem &item);
    static QList<WorkOrderItem> components(int groupKey);
    double converted(double price) const;

    enum class ItemOutcome { Kept, Cleared, Unmatched, Filled };
    // The Item cell was left with text.
    ItemOutcome itemTyped(int row, const QString &text);
    // The line picker chose key for row; false when nothing changed.
    bool itemPicked(int row, int productKey);
    // The search and scan windows' entry point.
    bool AddItem(int productKey, bool withoutFind, double quantity, const QString &priceName);

    // ---- stock checks -------------------------------------------------------------
    // Quantity of the item at a location (all locations for 0 or below):
    // approved and waiting rows count, cancelled ones do not.
    double onHandAt(int productKey, int location) const;
    // The location the serial and expiration lists of a line look at; false
    // for a line without an item.
    bool lineLocation(int row, int &location) const;
    // The location a line's stock leaves, which its stock check reads: its
    // own location when the document keeps one per line (and the line has
    // one), else sourceLocation().
    int stockLocation(int row) const;
    // May change the line's quantity (NegativeStock).
    void CheckLineStock(int row, int location);
    // The stock check of every line with an item where its stock leaves, as
    // a quantity typed into it gets: the lines filled from the assembly's
    // composition, scaled with its build quantity or moved to another
    // location are checked (and cut to the stock when the settings say so)
    // like typed ones. A line is told about a shortage once: a check that
    // finds the same shortage at the same location again keeps quiet.
    void checkLinesStock();
    // The quantity a line holds for the assembly's composition: the one the
    // stock check cut it from, else its quantity. A cut to the stock is no
    // change of the composition.
    double compositionQuantity(int row) const;
    bool ConfirmExistingAtLocation(int row, int location);

    // ---- the assembly ---------------------------------------------------------------
    // Leaving the item code box: true when an assembly of that code or name
    // was found (the boxes filled); false when none: pbProductKey 0, and the
    // window offers to create it.
    bool assemblyLookup(const QString &text);
    // The boxes from an assembly's row (picker, new item).
    bool takeAssembly(int productKey);
    // Fills the lines from the composition; the number of lines made.
    int SostavAssembly(int assemblyKey, double quantity);
    // Leaving the quantity box: the lines follow the new build quantity.
    void scaleLines(const QString &before, const QString &after);
    // The lines that make up a composition: those with an item, no group ends.
    QList<QPair<int, double>> compositionLines(double quantity) const;
    bool compositionDiffers(int assemblyKey, double quantity) const;
    double buildQuantity() const;

private:
    bool sourceUnchosen = false; // set by Form_Load, cleared by sourceChosen
    // What the stock check left on a line: the quantity it cut the line from
    // (the one the user or the composition gave it), and the shortage it
    // last told about (where, and the text). Kept by row, and moved with the
    // line when lines are inserted or deleted above it.
    struct StockMark
    {
        std::optional<double> cutFrom;
        int toldAt = 0;
        QString told;
    };
    QMap<int, StockMark> stockMarks;
    void shiftStockMarks(int from, int by);
    // The stock check of a line; a shortage already told for this line at
    // this location is not told again when quietRepeat is set.
    void checkLineStock(int row, int location, bool quietRepeat);
    // The lines' stock leaves another location now: each line cut to the
    // stock before gets back the quantity it was cut from, and every line is
    // checked where its stock now leaves.
    void stockSourceChanged();
    void fillLine(int row, const WorkOrderItem &item, double price, double quantity);
    void expandGroup(int row, const WorkOrderItem &group, bool picker);
    void clearLine(int row);
    bool replaceGroupAt(int row);
    double othersQuantity(int row, int productKey) const;
    void tellAboutLine(int row, LineNotices::Check check, const QString &text, const QString &title);
    void lineFine(int row, LineNotices::Check check);
};

bool isNegativeStockOn();
bool isExistedProductOn();

}
