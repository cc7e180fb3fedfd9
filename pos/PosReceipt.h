#pragma once

#include "core/LineNotices.h"
#include "core/SqlCondition.h"
#include "pos/PosSettings.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The sale rung up on the point-of-sale window, without any window: the item
// list the cashier picks from, the receipt's lines, the totals, and the save.
//
// Life of a sale:
//   1. ringing up: pbInvKey -5, pbNew true, pbInvNomer the placeholder; the
//      lines live only here (AddItem, changeQuantity, the range entry);
//   2. the receipt command drops the lines of quantity 0 (an empty receipt
//      starts the next sale), totals, and asks for the payment;
//   3. save(): one transaction takes the next sales-receipt number, writes the
//      Invoice row (its key comes from the insert) and every line; a number
//      another till stored meanwhile makes it take the next one;
//   4. NewReceipt(): the next sale, with the default customer again.
// Nothing of a sale is written before step 3, and step 3 writes all or nothing.
namespace Pos {

// The number member of a sale being rung up; no stored receipt bears it.
inline const QString PlaceholderNumber = QStringLiteral("novayanakladnaya");

// One row of the item list.
struct PosItem
{
    int ProductKey = 0;
    QString KeyCode;
    QString FullName;
    QString InvDescription;
    double SalesPrice = 0;
    QString ProductCode;
    int ProdType = 0;
    QString Taxable; // "Y" or "N"
};

// Positions of the item list's columns as the grid shows them.
namespace ItemCol {
enum : int { ProductKey = 0, KeyCode, FullName, InvDescription, SalesPrice, ProductCode, ProdType, Taxable, Count };
}

// One line of the receipt. ProductCode holds the item's name.
struct PosLine
{
    QString ProductCode;
    QString Description;
    QString Taxable;
    double Quantity = 0;
    double UnitPrice = 0;
    double Extention = 0;
    int ProductKey = 0;
    int Warehouse = 0;
    int ItemType = 0;
    double PriceWithTax = 0;
    double Tax = 0;
    double AmountWithTax = 0;
    bool taxable() const { return Taxable.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0; }
};

class PosReceipt
{
public:
    // ---- public members of the window ----------------------------------------
    int pbInvKey = -5;
    bool pbNew = true;
    QString pbInvNomer = PlaceholderNumber;
    double mQty = 1;

    PosSettings settings;
    int mCustomerKey = 0;
    // The comments box (saved when the customer fields are shown).
    QString comments;

    // The receipt's tax flags and rates.
    bool mPricesIncTax = false, mCalcTax = false, mCalcTax2 = false;
    double mTaxRate = 0, mTaxRate2 = 0;

    // Totals of the last TotalSum.
    double mLineSum = 0, mTaxableSum = 0, mSubtotal = 0, mDiscountAmount = 0, mDiscountProc = 0, mTaxAmount = 0,
           mTotal = 0;
    QString mComments;

    // The item list and its order.
    SqlCondition mFilter;
    int mSortColumn = 0;
    QString mSortOrder;
    std::vector<PosItem> items;
    int currentItem = -1;

    QList<PosLine> lines;

    // Called after the item list was read again (the window resets its model).
    std::function<void()> itemsReset;
    // Called after the lines changed (count or values).
    std::function<void()> linesChanged;
    // What the stock check of a line finds, told line by line, and withdrawn
    // when a check finds the line fine, the line is dropped or the next sale
    // begins. The window shows them where they take neither the keyboard nor
    // the mouse while items are entered, and in one box before the tender;
    // shown at once when not set.
    LineNotices *lineNotices = nullptr;

    // Takes the settings: location, tax mode, customer.
    void applySettings(const PosSettings &s);
    // Reads the item list: from Product, or from the Stock view under the
    // filter when one is set, in the order of the last sort.
    void loadItems();
    // The item filter the user last chose for the point of sale, built from
    // its saved choices without writing anything.
    static SqlCondition savedFilter();
    // The distinct non-blank departments of the items, in order.
    static QStringList departments();

    // A click on the item list's header: columns 1 to 5 sort ascending, or
    // descending when the same column was sorted ascending last; any other
    // column sorts by department. The filter stays.
    void sortBy(int column);
    // Jumps to the first item of a department at or after the current row
    // (then from the top); false (position kept) when it has none. With
    // resort, a list sorted by a column after the department is first sorted
    // by department.
    bool jumpToDepartment(const QString &department, bool resort);
    // Finds a text in the item list, starting after the current row and
    // wrapping once: the row found (made current), or -1.
    int find(const QString &text, bool exact);
    // The text the find compares for a column of an item row.
    static QString findText(const PosItem &item, int column);
    // Item rows whose bar code lies between from and to; each is added once.
    void rangeEntry(const QString &from, const QString &to);

    // The item with this bar code becomes current; its name is returned, its
    // key and description set. Not found: key 0, "" for both.
    QString GetItem(const QString &code, int &key, QString &description);
    // Adds quantity of the item (key 0: the current item; quantity 0: mQty).
    void AddItem(double &quantity, int &key);
    // Sets the quantity of a line after the stock check.
    void changeQuantity(int row, double quantity);
    // The stock check of the line at `row` for a quantity: the message when
    // the location holds less (through lineNotices when set), and the
    // quantity cut to the stock when the company does not allow negative
    // stock. Items that move no stock pass.
    double checkStock(int row, double quantity);

    // Line amounts and totals.
    void TotalSum();

    // ---- the receipt command --------------------------------------------------
    // Drops the lines of quantity 0; true when lines remain.
    bool dropZeroLines();

    enum class SaveOutcome { Saved, NumberTaken, Failed, StockShort };
    // Writes the receipt in one transaction; on Failed, error holds the
    // description and nothing is written. With negative stock refused, a
    // line that takes more than its location holds at that moment stops the
    // save (StockShort, error naming the line and what is left): nothing is
    // written and the receipt stays as it was.
    SaveOutcome save(double payment, double change, QString *error = nullptr);
    // Called inside the save's transaction after the header row was written
    // (tests stop a save there).
    std::function<void(int attempt)> afterHeaderWritten;

    // The next sale: no lines, zero totals, the default customer.
    void NewReceipt();

    // The sound files.
    static QString addSound();
    static QString notFoundSound();

private:
    int rowOfKey(int key) const;
    void indexItems();
    QString itemQuery(QVariantList *params) const;
    void emitLines() const
    {
        if (linesChanged)
            linesChanged();
    }

    QHash<int, int> m_rowOfKey;
    QHash<QString, QList<int>> m_rowsOfCode;
};

// The order of the item list for a sort column and direction ("asc"/"desc").
QString itemOrder(int column, const QString &order);

}
