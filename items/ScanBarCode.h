#pragma once

#include <QString>
#include <functional>

// The rules of the barcode scan window without its widgets: each Enter looks
// the scanned text up in the item list (by code, or by name trimmed; both
// bound, never part of the SQL), shows the item's description or "Not
// found!", adds one unit of the item to the open document of the window's
// kind and plays a sound for a success and for a miss. For purchase orders
// and item receipts a code that is not in the item list can become a new
// item on the spot.
//
// A scanner ends its code with CR, LF or both, and some send other control
// characters (group separators); they are no part of the code and are
// dropped before the lookup.
class ScanBarCode
{
public:
    // The document kind the scans go to ("Invoice", "SaleReceipt", "Order",
    // "Estimate", "WorkOrder", "Transfer", "POrder", "Receiver").
    QString pbRegim;

    // What the window shows after a scan.
    struct Outcome
    {
        bool queried = false;   // false: the box was blank and nothing was looked up
        bool found = false;
        bool added = false;     // the document took the item
        bool closed = false;    // the document is no longer open: nothing was added
        bool red = false;       // the description is a miss or a warning
        QString description;
    };

    // What addItem says.
    enum class Added { Yes, Refused, NoDocument };

    // Adds one unit of the item to the open document of the kind (an existing
    // line of the item first). NoDocument when the document was closed, or
    // none was ever given: then nothing is added and the window says so.
    std::function<Added(int productKey)> addItem;
    // Plays a sound file of the program folder without waiting (a beep when
    // it cannot be played).
    std::function<void(const QString &file)> playSound;
    // The question "Do you want to add a new product?" (Yes or No, No the default).
    std::function<bool()> askNewProduct;
    // Opens the item editor for a new item with its bar code preset.
    std::function<void(const QString &barCode)> openNewItem;

    ScanBarCode();

    // Enter in the entry box.
    Outcome enter(const QString &text);

    // The scanned text without control characters (CR, LF, tabs, separators).
    static QString scannedCode(const QString &text);
    // The description column shown for a kind: PODescription for purchase
    // orders and item receipts, InvDescription otherwise.
    static QString descriptionColumn(const QString &regim);
    // True for the kinds whose misses may become new items.
    static bool offersNewItem(const QString &regim);
    // True for the kinds that have a receiving editor.
    static bool hasReceiver(const QString &regim);
    // What the window says when the document was closed before the scan.
    static QString closedText();

private:
    struct Item
    {
        bool found = false;
        int key = 0;
        QString description;
    };
    Item lookUp(const QString &code) const;
    void play(const QString &name) const;
};
