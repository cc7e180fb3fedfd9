#pragma once

#include "core/LineNotices.h"
#include "core/PartyAddress.h"
#include "core/RecordClasses.h"
#include "platform/ado/Recordset.h"
#include "sales/SalesKinds.h"
#include "sales/SalesTotals.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>

// The state of one open sales document (invoice, sales receipt, sales order or
// estimate) without any window: the header row `rs`, the line set `rsD`, the
// loaded, reacting and changed flags, and the rules of the header, the
// customer choice and the line grid. The editor window shows it and forwards
// its controls' events here; the totals, the save, the picker and the output
// commands build on the same object.
//
// Nothing is written to the database until the save: both recordsets are
// opened batch-optimistic and edited in memory.
namespace Sales {

// Positions of the line set's columns; the grid shows them by position. The
// price and amount pair (Price, Amount) holds UnitPrice and Extention, or
// PriceWithTax and AmountWithTax when the document's prices include tax
// (then Price2 and Amount2 hold the net pair).
namespace LineCol {
enum : int {
    InvKey = 0, InvDetKey, ProductCode, Description, Taxable, Quantity, Price, Amount, ProductKey, InvNomer,
    Serial, Location, Vendor, OrdDetKey, Warehouse, VendorK, ItemType, PrintItemsGroup, Warranty, TxnLineID,
    Price2, Tax, Amount2, AllocStatus, Count
};
}

// Line kinds by ItemType besides the item kinds.
namespace LineKind {
enum : int { Subtotal = 6, GroupLine = 7, Discount = 8, GroupClose = 77, Percentage = 100 };
inline const QString GroupLineDescription = QStringLiteral("  *****");
inline const QString GroupCloseCode = QStringLiteral("* Subtotal *");
}

// The line query of a kind, with one ? for the document number.
QString lineQuery(const QString &regim, bool pricesIncTax);

// The five address lines packed from the parts of an address (addr1 … addr4,
// city, state, postal code, country), as the printed pages pack a party's.
using PartyAddress::packAddress;
// A text pasted into the first line of an address block, split at its line
// breaks into at most five lines; a sixth part is appended to the fifth after
// ", ", further parts are dropped. One part when the text has no line break.
QStringList splitPastedAddress(const QString &text);
// A number in its plain shortest form ("2", "2.5").
QString plainNumber(double value);
// True for a text whose link may be opened: an absolute http or https URL
// with a host. Anything else (another scheme, a file, a command) is refused.
bool isOpenableWebLink(const QString &text, QString *url = nullptr);

// What a row of Product gives a line.
struct ItemRow
{
    int productKey = 0;
    QString fullName;
    QString invDescription;
    int prodType = 0;
    bool taxInv = false;
    double salesPrice = 0;
    bool printItemsGroup = false;
    double componentQuantity = 0; // ProductSet.Quantity of a component row
};

class SalesDocument
{
public:
    // Public members of the editor.
    QString pbRegim = QStringLiteral("Invoice");
    int pbInvKey = -1;
    bool pbNew = true;
    int pbCustomer = -1;
    QString pbGroup;
    bool pbRMAInv = false;
    // A new document's location (a Warehouse key) when the caller names one,
    // as a return-merchandise ticket names where its goods are; 0 leaves the
    // company's own location.
    int presetLocation = 0;
    bool pbNeedSave = false;
    QString pbInvNomer;
    // The number the program proposed for a new document ("" for a stored
    // one), and whether the user has typed in the number box since: while
    // the proposal stands untouched, a save that finds it taken by another
    // workstation takes the next free number instead.
    QString proposedNumber;
    bool numberTyped = false;
    int pbStatus = 0;

    ado::RecordsetPtr rs;   // header row
    ado::RecordsetPtr rsD;  // line set

    // ---- hooks the window (or a test) sets -----------------------------------
    // Shows a message (OK button); title may be empty.
    std::function<void(const QString &text, const QString &title)> message;
    // The question before a group line is replaced; true for Yes.
    std::function<bool()> askDeleteGroup;
    // Quick add of a customer for a text that matches none: the new key, or -1.
    std::function<int(const QString &typedText)> quickAddCustomer;
    // Called whenever the changed state is set.
    std::function<void(bool changed)> changedState;
    // The document's recalculation (totals); the default derives the line
    // amounts and the group closing lines' sums and sets the changed state.
    std::function<void()> recalculate;
    // The stock check of a line (row, column); none by default.
    std::function<void(int row, int column)> productAbsent;
    // What the checks of a line entered in the grid find (its stock, its
    // lot, its serial number), told line by line, and withdrawn when a check
    // finds the line fine, the line is deleted or the lines are read again.
    // The window shows them where they take neither the keyboard nor the
    // mouse while lines are entered, and in one box before the save. When
    // not set, a notice is shown at once (through `message`, or the dialog
    // seam).
    LineNotices *lineNotices = nullptr;

    // ---- state ----------------------------------------------------------------
    bool loaded = false;
    bool reacting = false;
    bool changed = false;
    bool numberLocked = false;   // LockNumber of the settings
    bool saveAllowed = true;     // the user's rights allow the save
    bool customerLocked = false; // customer preset, paid or shipped
    // The user chose the header's location in this editor: a document taken
    // in keeps it (see takeInDocument).
    bool locationChosen = false;
    // The screen shows the header's location box (the screen template may
    // hide it; the estimate's default screen does).
    bool locationShown = true;
    // The location whose stock the stock check of a line reads: the header's
    // where the screen shows it or where the document takes its lines out
    // of it (invoices, sales receipts); else 0, all locations, so that an
    // estimate or an order never warns about a location it does not show.
    int stockLocation() const;
    QString customerNumber;      // what the customer box shows
    QString statusLine;
    double paidAmount = 0;
    double soldAmount = 0;
    bool soldShown = false;
    bool soldButtonShown = false;
    SalesTotals totals;          // the sums of the last full recalculation
    // The stored key each line's content was loaded from (0 for a line added
    // since), kept through inserts and deletes so that the save can move the
    // links to a line together with its content.
    QList<int> lineOrigin;

    const KindInfo &kind() const { return kindInfo(pbRegim); }

    // Loads the document the public members describe. False (nothing loaded)
    // when the connection is lost; a failing query raises ado::Error.
    bool Form_Load();
    void SetChanged(bool value);
    // Every value of the header and of the lines, in order: what tells
    // whether a command changed the document.
    QVariantList contents() const;

    // ---- header -----------------------------------------------------------------
    QVariant header(const QString &column) const;
    void setHeader(const QString &column, const QVariant &value);
    double headerNumber(const QString &column) const;
    QString headerText(const QString &column) const;
    bool pricesIncTax() const;

    // Bill-to (or ship-to) lines 1 … 5 from a customer record, then the
    // document's discount and currency.
    void FillAddresses(const Customer &record);
    // A text pasted into BillAddress1 (or ShipTo1): the lines it fills.
    void pasteAddress(bool billTo, const QString &text);

    // The customer box was left with `text` (it held `previous` on entry).
    // False when the box was left as it was entered, or blank: nothing
    // changed then.
    bool customerNumberLeft(const QString &text, const QString &previous);
    // The picker chose `key` (0 or less: nothing chosen).
    void customerChosen(int key);
    // The status line of a document with payments: "already paid" only when
    // nothing is owed on it any more.
    QString paidStatusLine() const;
    // A document taken in names customer `key`: the addresses and the
    // customer tax code that choosing that customer fills. The document's
    // discount, currency, exchange rate and prices stay as they are: the
    // lines taken in come at the prices they were stored with.
    void customerTakenIn(int key);
    // Key of the customer with this number, or e-mail when "@" stands at the
    // second character or later; 0 when none.
    static int findCustomer(const QString &text);
    // Customers whose number, full name or company name holds the text
    // (taken literally), by full name: key and the text a list shows.
    static QList<QPair<int, QString>> customersHolding(const QString &text);
    // Offered a list of the customers that hold a typed text no customer
    // number matches, before a quick add: the key chosen, or 0 to go on to
    // the quick add. Unset: the quick add follows at once.
    std::function<int(const QString &typedText, const QList<QPair<int, QString>> &matches)> pickMatchingCustomer;

    // ---- lines --------------------------------------------------------------------
    int lineCount() const;
    // Makes row (from 0) the line set's current line; false when there is none.
    bool moveTo(int row) const;
    QVariant lineValue(int row, int column) const;
    QVariant lineValue(int row, const QString &column) const;
    void setLineValue(int row, const QString &column, const QVariant &value);
    // A blank line at the end; its row.
    int addLine();
    // `count` blank lines after row; the lines below move down.
    void insertLinesAfter(int row, int count);
    void deleteLine(int row);

    bool isGroupLine(int row) const { return lineNumber(row, QStringLiteral("ItemType")) == double(LineKind::GroupLine); }
    bool isGroupClose(int row) const { return lineNumber(row, QStringLiteral("ItemType")) == double(LineKind::GroupClose); }
    // Row of the first group closing line below row, or -1.
    int groupCloseBelow(int row) const;

    // Item rows by a typed code (ProductCode or ProductName), first match only.
    static bool findItem(const QString &code, ItemRow &item);
    static QList<ItemRow> groupComponents(int groupKey);

    // Fills row from an item (steps shared by every way of adding items);
    // a group item is expanded below it. price < 0 takes SalesPrice.
    void fillLine(int row, const ItemRow &item, double quantity, double price = -1);
    void expandGroup(int row, const ItemRow &group);
    // The line becomes a cleared line; an unmatched line keeps `code`.
    void clearLine(int row, const QString &code = QString());

    // After-edit rules of the grid. itemEdited returns true when the current
    // cell should move to the line's Quantity.
    enum class ItemOutcome { Kept, Cleared, Unmatched, Filled };
    ItemOutcome itemEdited(int row, const QString &text);
    void taxEdited(int row, const QString &text);
    void priceEdited(int row);
    void quantityEdited(int row, double previousQuantity);

    // The stock check of a line whose item was just entered waits for the
    // line's quantity: the user goes on to type it, and a warning shown at
    // once would take the first key typed for it and speak of the quantity 1
    // the line only holds until then. It runs when the quantity is entered
    // (quantityEdited), or for the quantity the line kept when the user
    // leaves the line or saves. The row of that line, or -1.
    int stockCheckWaiting = -1;
    // Runs the stock check that waits, if any; true when it changed the
    // line's quantity (the settings cut it to the stock).
    bool runWaitingStockCheck();
    // An item is about to be entered on `row`: a check still waiting on
    // another line (left straight for this one's item cell) runs now, for
    // the quantity that line kept, so that no line goes unchecked.
    void runStockCheckWaitingElsewhere(int row);
    // Lines inserted at `row` (the lines from there on move down `count`
    // rows), or the line at `row` deleted: the line whose check waits keeps it.
    void linesInserted(int row, int count);
    void lineDeleted(int row);
    // A cell that the user may not type into on this line.
    bool cellLocked(int row, int column) const;
    // Reads again what was paid on the document (paidAmount).
    void refreshPaid();
    // Columns the screen layout locks (the item code, the tax amount).
    QList<int> lockedColumns;
    bool cellHasButton(int row, int column) const;

    // The default recalculation (see recalculate).
    void recalculateLines();

    // ---- order lines linked to invoice lines --------------------------------------
    // A sales-order line marked shipped with an invoice line found for it:
    // the save sets that invoice line's OrdDetKey to the order line's
    // InvDetKey (orderLine is the order line's bookmark in rsD).
    struct AllocationLink
    {
        QVariant orderLine;
        int invoiceLineKey = 0;
    };
    QList<AllocationLink> allocationLinks;

private:
    double lineNumber(int row, const QString &column) const;
    void runRecalculate();
    void afterCustomer(int key, const Customer &record);
    // The five bill-to and five ship-to lines from a customer record.
    void fillAddressLines(const Customer &record);
    // Everything choosing customer `key` gives the document, whichever way it
    // is chosen: typed into the box, picked from the list, or handed over by
    // the caller with the new document.
    void takeCustomer(int key, bool warnInactive);
    void takeCustomerTerms(int termKey, const QString &termText);
    void takeCustomerSalesTax(int taxItem);
};

}
