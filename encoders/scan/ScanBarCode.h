#pragma once

#include <QString>
#include <functional>

// The rules of the barcode scan window without its widgets: each Enter looks
// the scanned text up in the item list (by code as typed, or by name
// trimmed; both bound, never part of the SQL), shows the item's description
// or "Not found!", adds one unit of the item to the open document of the
// window's kind and plays a sound for a success and for a miss. For purchase
// orders and item receipts a code that is not in the item list can become a
// new item on the spot.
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
        bool red = false;       // the description is "Not found!"
        QString description;
    };

    // Adds one unit of the item to the open document of the kind (an existing
    // line of the item first); false when there is no such document or it
    // refused the item. Unset: nothing is added.
    std::function<bool(int productKey)> addItem;
    // Plays a sound file of the program folder without waiting (a missing
    // file is silent).
    std::function<void(const QString &file)> playSound;
    // The question "Do you want to add a new product?" (Yes or No, No the default).
    std::function<bool()> askNewProduct;
    // Opens the item editor for a new item with its bar code preset.
    std::function<void(const QString &barCode)> openNewItem;
    // The pause after each scan that was looked up (0.3 s), which spaces
    // successive scans; the window runs it, tests replace it.
    std::function<void(double seconds)> pause;

    ScanBarCode();

    // Enter in the entry box.
    Outcome enter(const QString &text);

    // The description column shown for a kind: PODescription for purchase
    // orders and item receipts, InvDescription otherwise.
    static QString descriptionColumn(const QString &regim);
    // True for the kinds whose misses may become new items.
    static bool offersNewItem(const QString &regim);
    // True for the kinds that have a receiving editor.
    static bool hasReceiver(const QString &regim);

private:
    struct Item
    {
        bool found = false;
        int key = 0;
        QString description;
    };
    Item lookUp(const QString &text) const;
    void play(const QString &name) const;
};
