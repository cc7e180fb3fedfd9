#pragma once

#include "items/PriceMethods.h"
#include "items/ProductEditor.h"
#include "platform/ado/Recordset.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>

// The rules of the multi-entry item editor ProduDetMulti: a batch of new
// rows of table Product typed one after another and written together.
//
// Every row keeps its own staged components (for groups, assemblies and tax
// groups) and its own staged picture, so deleting a row never moves another
// row's attachments. A row that is a sub-item of another row of the batch
// carries Sublevel -1 and the 1-based position of its parent row in Parent;
// deleting rows renumbers these links. The save checks every row, then writes
// the items, their components, pictures, sub-item links and the opening
// receipt "Initial receiving" in one transaction: a failure or a killed
// process leaves the database as it was.
namespace MultiEntryTexts {
inline const QString Caption = QStringLiteral("Multi entry of new items");
inline const QString SaveErrorTitle = QStringLiteral("Multi entry save");
inline const QString BarCodeTitle = QStringLiteral("Item Bar code");
inline const QString ReceiptKeyCode = QStringLiteral("Initial receiving");
}

// The replicate options (section ReplicateFields of Kestrova.ini, keys
// Check0 … Check11, "1" = copy).
struct ReplicateOptions
{
    enum Option {
        ItemCode, Description, Prices, Methods, MinMax, BarCode, Department, SizeColor, ManufacturerModel, Tax,
        Cost, SubitemOf, Count
    };
    std::array<bool, Count> check{};

    static QStringList captions();
    static ReplicateOptions read();
    void write() const;
};

class MultiEntryBatch
{
public:
    // Public members of the window.
    QString pbRegim = QStringLiteral("Product");
    int pbInvKey = -1;
    bool pbNew = true;
    bool pbNeedSave = false;
    int pbType = 0;
    int pbReplicate = 0;

    // Opens a new batch (pbNew: with its first row). Throws ado::Error.
    void Load();
    bool isLoaded() const { return m_columns != nullptr; }

    // Rows, 0-based here (the window and the links speak of 1-based positions).
    int rowCount() const { return int(m_rows.size()); }
    int current() const { return m_current; }
    void setCurrent(int row);

    QVariant value(const QString &column) const { return valueAt(m_current, column); }
    void setValue(const QString &column, const QVariant &value) { setValueAt(m_current, column, value); }
    QVariant valueAt(int row, const QString &column) const;
    void setValueAt(int row, const QString &column, const QVariant &value);
    bool hasColumn(const QString &column) const;
    bool isNumericColumn(const QString &column) const;
    int maxLength(const QString &column) const;
    // The entry rule of a bound box when it is left (as the item editor's).
    QString leaveTextBox(const QString &column, const QString &text, bool *beep) const;

    // The full name kept for a row, and the parent box of a row.
    QString fullNameAt(int row) const;
    QString parentTextAt(int row) const;
    bool isSubItem(int row) const;
    // "Subitem of" clicked on the current row.
    void setSubItem(bool checked);
    // The parent button chose an item (a key of 0 or below clears the link).
    void setParentKey(int productKey);
    // "Item Code" left: the full name follows the code.
    void itemCodeLeft();

    // Staged rows of a row.
    QList<ComponentRow> &components(int row) { return m_rows[row].components; }
    const QList<ComponentRow> &components(int row) const { return m_rows[row].components; }
    // Every staged component row of the batch (what a sales-tax group shows).
    int componentCount() const;
    void setComponent(int row, int componentRow, int productKey);
    QByteArray picture(int row) const { return row >= 0 && row < rowCount() ? m_rows[row].picture : QByteArray(); }
    void setPicture(int row, const QByteArray &bytes);

    // Row commands.
    void Next();
    bool Sub();
    void DeleteRow();
    struct RangeOutcome
    {
        int added = 0;
        QStringList existing;          // bar codes not added
        QString message;               // the closing message ("" when none)
    };
    RangeOutcome AddRange(const QString &from, const QString &to, const QString &itemName);
    // "C&alculate" on the current row: no "% from vendor price", no back-computing.
    void Calculate(const modFunctions::Rounding &rounding);

    struct SaveInput
    {
        // Texts of the current row's numeric boxes by column.
        QHash<QString, QString> boxTexts;
        bool mayEdit = true;
    };
    struct SaveOutcome
    {
        bool saved = false;
        QString message;
        QString title;
        bool critical = false;
        int row = -1;                  // the refused row (made current)
        QString focus;                 // column of the box that takes the focus
    };
    // Checks every row; then one transaction. Component names that no item
    // holds are offered for creation (Module1::AddMissingComponents) before
    // the transaction starts.
    SaveOutcome SaveAllItems(const SaveInput &input);
    // Called after the items are written and before the commit (tests).
    std::function<void(int written)> afterItemWritten;

    // After a save: the keys of the rows, and the receipt number ("" for none).
    QList<int> savedKeys;
    QString receiptNumber;

private:
    struct Row
    {
        QVariantList values;
        QString fullName;
        QList<ComponentRow> components;
        QByteArray picture;
    };
    void addRow();
    int column(const QString &name) const
    {
        const auto exact = m_exact.constFind(name);
        return exact != m_exact.cend() ? *exact : m_index.value(name.toLower(), -1);
    }
    QString computedFullName(int row, const QList<QString> &names) const;
    void writeBatch(const QList<QString> &fullNames, QList<int> &keys);

    ado::RecordsetPtr m_columns;       // the empty batch query: names, types, sizes
    QHash<QString, int> m_index;       // lower-case column name → index
    QHash<QString, int> m_exact;       // column name as the table spells it → index
    QList<Row> m_rows;
    int m_current = -1;
};

// Range rows: prefix and first/last numbers of two bar codes ("AB00010" →
// "AB", 10); codes of five characters or fewer have no prefix.
struct BarCodeRange
{
    QString prefix;
    int first = 0, last = 0;
    static BarCodeRange parse(const QString &from, const QString &to);
    QString code(int n) const;
};
