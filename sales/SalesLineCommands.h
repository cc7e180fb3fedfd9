#pragma once

#include "sales/SalesDocument.h"

#include <QString>
#include <QVariant>
#include <functional>

// The line commands of a sales document without a window: adding items from
// the item list, the scan window and the picker beside a line; the stock
// check of a line; the choices of the line pick lists; the digit pad; add,
// insert, delete (a group as a whole) and find. The editor window keeps the
// grid's current row in `currentRow` and shows what these return.
//
// Messages and questions go through the dialog seam (platform/Dialogs), so a
// test answers them and reads their exact texts.
namespace Sales {

// What AddItem and the picker read of an item.
struct ItemPrices
{
    ItemRow row;
    double salesPrice2 = 0;
    double salesPrice3 = 0;
    double salesPrice4 = 0;
    bool holdSales = false;
};

// The unit price that AddItem takes from an item's row (before the currency
// conversion): by PriceInd, or by the price's name when PriceInd is below 1.
double priceByIndex(const ItemPrices &item, const QString &price, int priceInd, double selPrice);
// The unit price the picker beside a line takes: by the picker's column
// (9 or 29 price 2, 10 or 30 price 3, 11 or 31 price 4, 12 the customer's
// last price), else the sales price.
double priceByPickerColumn(const ItemPrices &item, int column, double lastPrice);

// A warranty list entry: its date (first 16 characters, "MM/dd/yyyy hh:mm"),
// a null value for "<none>", an invalid QVariant for anything else.
QVariant warrantyFromEntry(const QString &entry);

// "We have only  " + the number as a classic Str() gives it (a leading blank
// unless negative) + " units of this product".
QString absentMessage(double available);

// The on-screen digit pad: the typed text and the number it stands for.
class DigitPad
{
public:
    QString typed;
    double value = 0;
    bool typedFlag = false;
    void open()
    {
        typed.clear();
        value = 0;
    }
    // Keys 0-9 are digits, 10 the point, 11 the sign; returns the new value.
    double press(int key);
};

class LineCommands
{
public:
    explicit LineCommands(SalesDocument &document) : doc(document) {}

    SalesDocument &doc;
    // The grid's current row; lineCount() stands for the placeholder row of a new line.
    int currentRow = 0;
    DigitPad pad;

    static bool readItem(int productKey, ItemPrices &item);
    static QList<ItemPrices> readComponents(int groupKey);

    // Invoice.AddItem: true when a line was added or changed.
    bool AddItem(int prodKey, bool withoutFind, double qty, const QString &price, int priceInd, double selPrice);

    // The picker beside the current line chose `prodKey` from column
    // `pickerColumn`. False when nothing changed (a group line kept after No).
    // The inactive warning and the group question go through the dialog seam.
    bool fillFromPicker(int prodKey, int pickerColumn, double lastPrice);

    // Invoice.ProductAbsent for the current line: returns true when the
    // line wants more than the stock (the message was shown, or handed to
    // the document's lineNotices); a line found fine has its notice withdrawn.
    bool ProductAbsent(int row, int column, int location);

    // The location of the Serial and Warranty pick lists of a line.
    int serialLocation(int row) const;

    // Choices of the pick lists.
    void chooseTaxable(int row, int entry);
    void chooseSerial(int row, const QString &serial);
    void chooseWarranty(int row, const QString &entry);
    void chooseWarehouse(int row, int warehouseKey);
    void chooseVendor(int row, int entry, int vendorKey);
    // The allocation list: AllocStatus; for "Shipped" or "Part.Shipped" the
    // invoice number asked through askNumber. A found invoice line is kept in
    // doc.allocationLinks for the save to write.
    void chooseAllocated(int row, const QString &entry, const std::function<QString()> &askNumber);

    // The digit pad wrote `value` into column 5 (quantity) or 6 (price).
    void padWrite(int row, int column, double value, int location);

    // Add row: a blank line at the end; its row.
    int addRow();
    // Insert: a blank line above row; the row that becomes current.
    int insertRow(int row);
    // Delete, after the line's questions (allocated stock, kit lines); the row that becomes current, or -1
    // when nothing was done (no line, or the placeholder row).
    int deleteRow(int row);
    // Find from the line after `row`; the matching row or -1.
    int findRow(const QString &search, bool exact, int row) const;

    void recalculate();

private:
    void fillWithPrice(int row, const ItemPrices &item, double quantity, double price);
    bool lineEmpty(int row) const;
};

}
