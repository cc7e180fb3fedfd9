/*
 * Builds a batch of new Product rows in memory and stores them together. Load reads the column
 * layout and has to run first, since a row is a value list in that column order. The row commands
 * append behind the last row and make the new row current. A parent link is Sublevel 1 with a
 * ProductKey in Parent, or Sublevel -1 with the 1-based number of an earlier batch row, which has
 * no key yet. SaveAllItems checks the whole batch, has missing components created, then runs
 * writeBatch in one transaction. That writes the items first, because components, pictures and the
 * opening receipt need their keys.
 */
#include "items/MultiEntry.h"
#include "items/InitialReceiving.h"
#include "platform/ado/Transaction.h"

#include "core/Lookups.h"
#include "core/Module1.h"
#include "core/Numbering.h"
#include "core/modFunctions.h"
#include "items/BarCodes.h"
#include "items/Departments.h"
#include "items/EditorFieldChecks.h"
#include "items/ItemKinds.h"
#include "items/MissingItems.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"

#include <QDate>
#include <QDateTime>
#include <QSet>

namespace {

using EditorFieldChecks::isNull;
using EditorFieldChecks::numericType;

QString iniFile()
{
    return ProgramFolder::file(QStringLiteral("Kestrova.ini"));
}

QString text(const QVariant &v)
{
    return Module1::NzText(v).toString();
}

// The cast cuts a fraction toward zero, so 2.9 gives 2. Flags, links and kinds are all read
// through here.
int whole(const QVariant &v)
{
    return int(Module1::NzDouble(v));
}

// Text columns compare without regard to case on both engines.
QString folded(const QString &v)
{
    // Both sides of a comparison have to be folded: the sets below hold folded text, and a lookup
    // with the text as typed would miss.
    return v.toCaseFolded();
}

// Values of a column set, in chunks, that the item table holds already
// (case-folded).
QSet<QString> existingValues(const QString &column, const QStringList &values)
{
    // An empty value list runs no query and gives an empty set, so an "in ()" without marks is
    // never built.
    QSet<QString> found;
    // Each value is one bound parameter, and database engines limit how many a statement may have.
    // 900 values go out as 400, 400 and 100.
    constexpr qsizetype kChunk = 400;
    for (qsizetype start = 0; start < values.size(); start += kChunk) {
        const QStringList part = values.mid(start, kChunk);
        QStringList marks;
        QVariantList params;
        for (const QString &v : part) {
            marks << QStringLiteral("?");
            params << v;
        }
        // The column name is one of two fixed names, never input.
        const ado::QueryResult r = Module1::RequireConnection()->query(
            QStringLiteral("select %1 from Product where %1 in (%2)").arg(column, marks.join(u',')), params);
        for (qsizetype i = 0; i < r.rows; ++i)
            found.insert(folded(r.value(i, 0).toString()));
    }
    return found;
}

// Columns "&Next" and "S&ub" copy for each replicate option.
QStringList copiedColumns(int option, bool sub)
{
    // ItemCode and SubitemOf fall to the default and copy nothing here, because Next works out the
    // code and the parent link itself.
    switch (option) {
    case ReplicateOptions::Description: return {"InvDescription", "PODescription"};
    case ReplicateOptions::Prices:
        // For a sub-item the cost travels with the prices. For a plain next row it has its own
        // option, which is why Cost gives an empty list when sub is true.
        return sub ? QStringList{"YourCost", "ListPrice", "SalesPrice", "SalesPrice2", "SalesPrice3", "SalesPrice4"}
                   : QStringList{"ListPrice", "SalesPrice", "SalesPrice2", "SalesPrice3", "SalesPrice4"};
    case ReplicateOptions::Methods:
        return {"MethodList", "PercentList", "MethodSales", "MethodSales2", "MethodSales3", "MethodSales4",
                "PercentSales", "PercentSales2", "PercentSales3", "PercentSales4"};
    case ReplicateOptions::MinMax: return {"MinQuantity", "MaxQuantity", "TargetQuantity"};
    // The bar code is kept in ProductCode, while the column named BarCode goes with the
    // manufacturer and model option. A copied code must be changed before saving, since
    // SaveAllItems refuses two rows with the same one.
    case ReplicateOptions::BarCode: return {"ProductCode"};
    case ReplicateOptions::Department: return {"KeyCode"};
    case ReplicateOptions::SizeColor: return {"Adjust", "StorageLoc"};
    case ReplicateOptions::ManufacturerModel: return {"BarCode", "Serial"};
    case ReplicateOptions::Tax: return {"TaxInv", "TaxPO"};
    case ReplicateOptions::Cost: return sub ? QStringList{} : QStringList{"YourCost"};
    default: return {};
    }
}

}

// ---- replicate options -------------------------------------------------------

QStringList ReplicateOptions::captions()
{
    return {QStringLiteral("Item code"), QStringLiteral("Description"), QStringLiteral("Prices"),
            QStringLiteral("Method of calculation"), QStringLiteral("Min,Max,Target"), QStringLiteral("Bar code"),
            QStringLiteral("Department"), QStringLiteral("Size,Color"), QStringLiteral("Manufacturer,Model"),
            QStringLiteral("Tax"), QStringLiteral("Cost"), QStringLiteral("Subitem of")};
}

ReplicateOptions ReplicateOptions::read()
{
    ReplicateOptions o;
    // Only "1", with or without blanks around it, switches an option on. A key that is absent
    // reads as "0", so options start switched off.
    for (int i = 0; i < Count; ++i)
        o.check[size_t(i)] = modINI::ReadIniValue(iniFile(), QStringLiteral("ReplicateFields"),
                                                  QStringLiteral("Check%1").arg(i), QStringLiteral("0"))
                                 .trimmed()
            == QLatin1String("1");
    return o;
}

void ReplicateOptions::write() const
{
    // Cleared options are written as "0" too; otherwise an earlier "1" would stay in the file and
    // be read back.
    for (int i = 0; i < Count; ++i)
        modINI::WriteIniValue(iniFile(), QStringLiteral("ReplicateFields"), QStringLiteral("Check%1").arg(i),
                              check[size_t(i)] ? QStringLiteral("1") : QStringLiteral("0"));
}

// ---- bar code ranges ---------------------------------------------------------

BarCodeRange BarCodeRange::parse(const QString &from, const QString &to)
{
    BarCodeRange r;
    // The last five characters count and the rest is a fixed prefix: "ABC00098" to "ABC00102"
    // gives prefix "ABC", first 98 and last 102. The prefix comes from the first code alone; five
    // characters or fewer leave it empty.
    r.prefix = from.size() > 5 ? from.left(from.size() - 5) : QString();
    r.first = int(modFunctions::ToLongOrZero(from.right(5)));
    r.last = int(modFunctions::ToLongOrZero(to.right(5)));
    // A range typed backwards gives the same codes, and AddRange can count upward from first to
    // last.
    if (r.last < r.first)
        std::swap(r.first, r.last);
    return r;
}

QString BarCodeRange::code(int n) const
{
    // Pads to the five digits parse took off, so 98 with prefix "ABC" gives "ABC00098". The prefix
    // is joined after arg() has run, so a percent sign in it is not taken for a placeholder.
    return prefix + QStringLiteral("%1").arg(n, 5, 10, QChar(u'0'));
}

// ---- the batch ---------------------------------------------------------------

void MultiEntryBatch::Load()
{
    // This recordset supplies the number, names, types and sizes of the columns. The batch rows
    // themselves live in m_rows.
    m_columns = ado::Recordset::create();
    m_columns->Open(QStringLiteral("select * from Product where ProductKey=?"), Module1::RequireConnection(),
                    ado::adOpenKeyset, ado::adLockBatchOptimistic, {pbInvKey});
    m_index.clear();
    m_exact.clear();
    for (int i = 0; i < m_columns->fieldCount(); ++i) {
        // The field number stored in both maps is also the position of the column in a row's
        // values.
        m_index.insert(m_columns->fieldName(i).toLower(), i);
        m_exact.insert(m_columns->fieldName(i), i);
    }
    m_rows.clear();
    m_current = -1;
    pbNeedSave = false;
    savedKeys.clear();
    receiptNumber.clear();
    // Without pbNew the batch stays empty and m_current stays -1, a state the row methods have to
    // cope with.
    if (!pbNew)
        return;
    addRow();
    // These defaults are set before the replicate step, so that the values of a replicated item
    // win over them.
    setValue(QStringLiteral("MethodList"), modFunctions::MethodManual);
    setValue(QStringLiteral("ProductName"), Module1::NextItemCode().left(50));
    setValue(QStringLiteral("ProdType"), pbType > 0 ? pbType : int(ItemKinds::InventoryPart));
    if (pbReplicate > 0) {
        const ado::QueryResult src = Module1::RequireConnection()->query(
            QStringLiteral("select * from Product where ProductKey=?"), {pbReplicate});
        if (src.rows > 0) {
            // Starts at 1 to leave out the key column; the replica gets its own key when it is
            // written. Values are set by name, so the two column orders need not agree.
            for (size_t c = 1; c < src.columns.size(); ++c)
                setValue(src.columns[c].name, src.value(0, int(c)));
            // 45 characters plus the five of "-REPL" keep the code within 50. The suffix sets it
            // apart from the source item, whose full name may not be used twice.
            setValue(QStringLiteral("ProductName"), text(value(QStringLiteral("ProductName"))).left(45) + QStringLiteral("-REPL"));
            const QString bar = text(value(QStringLiteral("ProductCode")));
            // A blank bar code stays blank. With the suffix added it would turn into the bar code
            // "-REPL".
            if (!bar.trimmed().isEmpty())
                setValue(QStringLiteral("ProductCode"), bar.left(45) + QStringLiteral("-REPL"));
            // The replica starts as a top-level item even when its source is a sub-item, so its
            // full name below is just its code.
            setValue(QStringLiteral("Sublevel"), 0);
            setValue(QStringLiteral("Parent"), 0);
        }
    }
    // The full name is held twice, in the row's fullName and in the FullName column. Each method
    // that changes one sets the other as well.
    m_rows[m_current].fullName = text(value(QStringLiteral("ProductName")));
    setValue(QStringLiteral("FullName"), m_rows[m_current].fullName);
}

void MultiEntryBatch::addRow()
{
    Row row;
    const int n = m_columns->fieldCount();
    // Entries not filled below stay invalid QVariants, and writeBatch leaves such columns out of
    // the INSERT. Entry 0, the key, is one of them.
    row.values.resize(n);
    // Every number and flag but the key starts at 0.
    for (int i = 1; i < n; ++i)
        if (numericType(m_columns->fieldType(i)) || m_columns->fieldType(i) == ado::adBoolean)
            row.values[i] = 0;
    m_rows.append(row);
    // The new row has to be current before the defaults are set, as they go to the current row.
    // Callers that still need the old row must note its index before calling.
    m_current = int(m_rows.size()) - 1;
    setValue(QStringLiteral("ProdType"), int(ItemKinds::InventoryPart));
    const modFunctions::PriceDefaults d = modFunctions::ReadPriceDefaults();
    for (int i = 0; i < 5; ++i) {
        setValue(QString::fromLatin1(modFunctions::MethodColumns[i]), d.method[i]);
        setValue(QString::fromLatin1(modFunctions::PercentColumns[i]), d.percent[i]);
    }
}

void MultiEntryBatch::setCurrent(int row)
{
    // A row out of range is ignored and the current row stays as it was.
    if (row >= 0 && row < rowCount())
        m_current = row;
}

QVariant MultiEntryBatch::valueAt(int row, const QString &name) const
{
    const int c = column(name);
    // An unknown column or row gives an invalid QVariant rather than an error, so callers need not
    // check first.
    if (row < 0 || row >= rowCount() || c < 0)
        return {};
    return m_rows[row].values[c];
}

void MultiEntryBatch::setValueAt(int row, const QString &name, const QVariant &v)
{
    const int c = column(name);
    // A value for an unknown column is dropped silently, which lets the copy lists name a column
    // the table does not have.
    if (row < 0 || row >= rowCount() || c < 0)
        return;
    m_rows[row].values[c] = v;
}

bool MultiEntryBatch::hasColumn(const QString &name) const
{
    return column(name) >= 0;
}

bool MultiEntryBatch::isNumericColumn(const QString &name) const
{
    const int c = column(name);
    return c >= 0 && numericType(m_columns->fieldType(c));
}

int MultiEntryBatch::maxLength(const QString &name) const
{
    const int c = column(name);
    // 0 means there is no length to report: the column is unknown or is not of type adVarWChar.
    if (c < 0 || m_columns->fieldType(c) != ado::adVarWChar)
        return 0;
    return m_columns->fieldSize(c);
}

QString MultiEntryBatch::leaveTextBox(const QString &column, const QString &t, bool *beep) const
{
    if (beep)
        *beep = false;
    // The result is the text the box should show. In a numeric column "" becomes "0" silently,
    // "12a" becomes "0" with a beep, and a number stays as typed.
    if (isNumericColumn(column)) {
        if (t.trimmed().isEmpty())
            return QStringLiteral("0");
        if (!modFunctions::IsNumeric(t)) {
            if (beep)
                *beep = true;
            return QStringLiteral("0");
        }
        return t;
    }
    // Text made only of blanks becomes a null string; other text keeps its outer blanks here, and
    // the save trims the item code and bar code.
    return t.trimmed().isEmpty() ? QString() : t;
}

QString MultiEntryBatch::fullNameAt(int row) const
{
    return row >= 0 && row < rowCount() ? m_rows[row].fullName : QString();
}

bool MultiEntryBatch::isSubItem(int row) const
{
    return whole(valueAt(row, QStringLiteral("Sublevel"))) != 0;
}

QString MultiEntryBatch::parentTextAt(int row) const
{
    const int level = whole(valueAt(row, QStringLiteral("Sublevel")));
    const int parent = whole(valueAt(row, QStringLiteral("Parent")));
    // Both kinds of link count from 1, so 0 or less means no parent has been chosen.
    if (parent <= 0)
        return {};
    if (level == 1)
        return Module1::GetProductFullName(parent);
    // Parent is a 1-based row number here: Parent 3 means m_rows[2]. Reading it as a ProductKey
    // would give the name of some unrelated item.
    if (level == -1)
        return fullNameAt(parent - 1);
    return {};
}

void MultiEntryBatch::setSubItem(bool checked)
{
    if (m_current < 0)
        return;
    const QString code = text(value(QStringLiteral("ProductName")));
    // Clearing the tick removes the link at once. Setting it without a parent changes no link,
    // since setParentKey is what stores the parent and the level.
    if (!checked) {
        setValue(QStringLiteral("Parent"), 0);
        setValue(QStringLiteral("Sublevel"), 0);
        m_rows[m_current].fullName = code;
    } else if (whole(value(QStringLiteral("Parent"))) > 0) {
        m_rows[m_current].fullName = parentTextAt(m_current) + u':' + code;
    }
    setValue(QStringLiteral("FullName"), m_rows[m_current].fullName);
}

void MultiEntryBatch::setParentKey(int key)
{
    if (m_current < 0)
        return;
    const QString code = text(value(QStringLiteral("ProductName")));
    if (key <= 0) {
        setValue(QStringLiteral("Parent"), 0);
        setValue(QStringLiteral("Sublevel"), 0);
        m_rows[m_current].fullName = code;
    } else {
        // A parent chosen by key is always a stored item, hence level 1. Links to rows of the
        // batch start in Sub.
        setValue(QStringLiteral("Parent"), key);
        setValue(QStringLiteral("Sublevel"), 1);
        m_rows[m_current].fullName = Module1::GetProductFullName(key) + u':' + code;
    }
    setValue(QStringLiteral("FullName"), m_rows[m_current].fullName);
}

void MultiEntryBatch::itemCodeLeft()
{
    if (m_current < 0)
        return;
    const QString code = text(value(QStringLiteral("ProductName")));
    const QString parent = parentTextAt(m_current);
    // The parent's name goes in front only when both Parent and Sublevel are set; one without the
    // other is treated as no link.
    m_rows[m_current].fullName = whole(value(QStringLiteral("Parent"))) > 0 && isSubItem(m_current)
        ? parent + u':' + code
        : code;
    setValue(QStringLiteral("FullName"), m_rows[m_current].fullName);
    // Pending sub-items carry their parent's name in theirs (parents come first).
    for (int r = m_current + 1; r < rowCount(); ++r) {
        // One pass is enough for any depth, because a row reads the name its parent was just
        // given. With rows "A", "A:B" and "A:B:C", renaming the first to "X" gives "X:B" and then
        // "X:B:C".
        const int p = whole(valueAt(r, QStringLiteral("Parent")));
        // Skips rows without a link into the batch, and links that do not point to an earlier row,
        // whose name would not be up to date yet.
        if (whole(valueAt(r, QStringLiteral("Sublevel"))) != -1 || p < 1 || p - 1 >= r)
            continue;
        m_rows[r].fullName = fullNameAt(p - 1) + u':' + text(valueAt(r, QStringLiteral("ProductName")));
        setValueAt(r, QStringLiteral("FullName"), m_rows[r].fullName);
    }
}

int MultiEntryBatch::componentCount() const
{
    int n = 0;
    for (const Row &r : m_rows)
        n += int(r.components.size());
    return n;
}

void MultiEntryBatch::setComponent(int row, int componentRow, int productKey)
{
    if (row < 0 || row >= rowCount())
        return;
    QList<ComponentRow> &list = m_rows[row].components;
    // An index equal to the size stands for the blank line behind the last component and appends a
    // new one. Anything beyond that would leave a gap and is ignored.
    if (componentRow < 0 || componentRow > list.size())
        return;
    if (componentRow == list.size()) {
        if (productKey <= 0)
            return;
        list.append(ComponentRow{});
    }
    ComponentRow &c = list[componentRow];
    // Choosing another item for an existing line also puts its quantity back to 1.
    c.quantity = 1;
    if (productKey <= 0) {
        // The line is blanked and not removed, so the indexes of the lines behind it stay valid.
        // writeBatch passes over it because its fullName is empty.
        c = ComponentRow{};
        return;
    }
    c.component = productKey;
    c.productCode = Module1::GetProductCode(productKey);
    c.fullName = Module1::GetProductFullName(productKey);
    c.description = Module1::GetProductDescription(productKey);
}

void MultiEntryBatch::setPicture(int row, const QByteArray &bytes)
{
    if (row >= 0 && row < rowCount())
        m_rows[row].picture = bytes;
}

// ---- row commands ----------------------------------------------------------

void MultiEntryBatch::Next()
{
    if (!isLoaded())
        return;
    const ReplicateOptions o = ReplicateOptions::read();
    // Noted before addRow moves m_current. It is -1 when the batch is empty, which the copy step
    // and the parent link check below.
    const int from = m_current;
    // Numbering goes on from the last row of the batch, not from the current one. Standing on an
    // earlier row therefore does not hand out a code that its successor already has.
    const QString lastCode = m_rows.isEmpty() ? QString() : text(m_rows.last().values[column(QStringLiteral("ProductName"))]);
    addRow();
    const int row = m_current;
    auto copy = [&](const QStringList &columns) {
        for (const QString &c : columns) {
            const QVariant v = valueAt(from, c);
            // With no row to copy from, a ticked option still clears its columns: numbers to 0 and
            // the rest to no value, in place of the defaults addRow gave them.
            if (from < 0)
                setValueAt(row, c, isNumericColumn(c) ? QVariant(0) : QVariant());
            else
                setValueAt(row, c, isNull(v) && isNumericColumn(c) ? QVariant(0) : v);
        }
    };
    // Without this option the code stays empty, and SaveAllItems refuses the row until one is
    // typed.
    if (o.check[ReplicateOptions::ItemCode])
        setValue(QStringLiteral("ProductName"), Module1::IncrementItemCode(lastCode).left(50));
    const QString code = text(value(QStringLiteral("ProductName")));
    m_rows[row].fullName = code;
    if (o.check[ReplicateOptions::Description])
        copy(copiedColumns(ReplicateOptions::Description, false));
    if (o.check[ReplicateOptions::Cost])
        copy(copiedColumns(ReplicateOptions::Cost, false));
    if (o.check[ReplicateOptions::SubitemOf] && from >= 0) {
        const int level = whole(valueAt(from, QStringLiteral("Sublevel")));
        const int parent = whole(valueAt(from, QStringLiteral("Parent")));
        // The new row becomes a sibling under the same parent. A batch link remains valid as it
        // is, because the new row stands behind the source row and so behind the parent too.
        if (level != 0 && parent > 0) {
            setValue(QStringLiteral("Sublevel"), level);
            setValue(QStringLiteral("Parent"), parent);
            m_rows[row].fullName = parentTextAt(row) + u':' + code;
        }
    }
    // Runs over the option numbers from Prices to Tax. The options handled above are called one by
    // one, as they need their own steps or stand outside this range.
    for (int option = ReplicateOptions::Prices; option <= ReplicateOptions::Tax; ++option)
        if (o.check[size_t(option)])
            copy(copiedColumns(option, false));
    // Comes last, since the full name is settled only after the parent link has been copied.
    setValue(QStringLiteral("FullName"), m_rows[row].fullName);
}

bool MultiEntryBatch::Sub()
{
    if (!isLoaded() || m_current < 0)
        return false;
    const ReplicateOptions o = ReplicateOptions::read();
    const int from = m_current;
    // Copied out before addRow, which appends to m_rows and moves the current row to the new one.
    const QString parentName = m_rows[from].fullName;
    const QString parentCode = text(valueAt(from, QStringLiteral("ProductName")));
    addRow();
    const int row = m_current;
    setValue(QStringLiteral("Sublevel"), -1);
    // Row numbers in links count from 1 so that 0 can mean no parent; the first row, index 0, is
    // stored as Parent 1.
    setValue(QStringLiteral("Parent"), from + 1);
    setValue(QStringLiteral("ProductName"), Module1::IncrementItemCode(parentCode).left(50));
    m_rows[row].fullName = parentName + u':' + text(value(QStringLiteral("ProductName")));
    setValue(QStringLiteral("FullName"), m_rows[row].fullName);
    for (int option = ReplicateOptions::Description; option <= ReplicateOptions::Tax; ++option) {
        if (!o.check[size_t(option)])
            continue;
        // YourCost comes along when Prices is ticked, whatever the Cost option says.
        for (const QString &c : copiedColumns(option, true)) {
            const QVariant v = valueAt(from, c);
            setValueAt(row, c, isNull(v) && isNumericColumn(c) ? QVariant(0) : v);
        }
    }
    return true;
}

void MultiEntryBatch::DeleteRow()
{
    if (m_current < 0 || m_current >= rowCount())
        return;
    // The 1-based number by which links refer to the row, taken while m_current still points to
    // it.
    const int gone = m_current + 1;
    m_rows.removeAt(m_current);
    // Links to rows of the batch follow their rows; a link to the deleted row goes.
    for (int r = 0; r < rowCount(); ++r) {
        // Level 1 links hold a ProductKey. Renumbering them like row numbers would attach the item
        // to another parent.
        if (whole(valueAt(r, QStringLiteral("Sublevel"))) != -1)
            continue;
        const int parent = whole(valueAt(r, QStringLiteral("Parent")));
        // With row 2 deleted, a link to 2 is cleared and its row becomes a top-level item, a link
        // to 3 becomes 2, and a link to 1 stays.
        if (parent == gone) {
            setValueAt(r, QStringLiteral("Sublevel"), 0);
            setValueAt(r, QStringLiteral("Parent"), 0);
            m_rows[r].fullName = text(valueAt(r, QStringLiteral("ProductName")));
            setValueAt(r, QStringLiteral("FullName"), m_rows[r].fullName);
        } else if (parent > gone) {
            setValueAt(r, QStringLiteral("Parent"), parent - 1);
        }
    }
    // After the last row is deleted the new last row is current; in an emptied batch this gives
    // -1.
    if (m_current >= rowCount())
        m_current = rowCount() - 1;
}

MultiEntryBatch::RangeOutcome MultiEntryBatch::AddRange(const QString &from, const QString &to,
                                                        const QString &itemName)
{
    RangeOutcome out;
    if (!isLoaded())
        return out;
    const BarCodeRange range = BarCodeRange::parse(from, to);
    QString base = itemName;
    int counter = 1;
    const QStringList words = itemName.split(u' ', Qt::SkipEmptyParts);
    // A number at the end of the name is where counting starts: "Shirt 7" gives base "Shirt" and
    // counter 7. "Blue shirt" has none, so the whole text is the base and the first name tried is
    // "Blue shirt 0001".
    if (itemName.contains(u' ') && words.size() > 1 && modFunctions::IsNumeric(words.last())) {
        counter = int(modFunctions::ToLongOrZero(words.last()));
        base = words.first();
    }
    const ado::ConnectionPtr &conn = Module1::RequireConnection();
    auto inTable = [&conn](const QString &column, const QString &v) {
        return conn->query(QStringLiteral("select ProductKey from Product where %1=?").arg(column), {v}).rows > 0;
    };
    const int before = m_current;
    for (int n = range.first; n <= range.last; ++n) {
        const QString bar = range.code(n);
        QString name;
        bool marked = false;
        // Raises the counter until the name is free both in the table and in the batch, whose rows
        // are not stored yet.
        for (;;) {
            // At least four digits: 7 gives "0007", while 12345 keeps its five.
            name = base + u' ' + QStringLiteral("%1").arg(counter, 4, 10, QChar(u'0'));
            if (inTable(QStringLiteral("FullName"), name)) {
                ++counter;
                continue;
            }
            bool taken = false;
            // Reset for each name tried, as the scan over the rows starts again from the top.
            marked = false;
            for (const Row &r : std::as_const(m_rows)) {
                if (text(r.values[column(QStringLiteral("FullName"))]).compare(name, Qt::CaseInsensitive) == 0
                    || r.fullName.compare(name, Qt::CaseInsensitive) == 0) {
                    taken = true;
                    break;
                }
                // The scan can stop early at a taken name, before it has seen every bar code. That
                // does no harm: another pass follows, and the pass that finds the name free has
                // gone through all rows.
                if (text(r.values[column(QStringLiteral("ProductCode"))]).compare(bar, Qt::CaseInsensitive) == 0)
                    marked = true;
            }
            if (!taken)
                break;
            ++counter;
        }
        const bool inDatabase = inTable(QStringLiteral("ProductCode"), bar);
        // A bar code in use gets no row and does not use up the name. For 00001 to 00003 with
        // 00002 stored and the name "Shirt 7", the rows are 00001 "Shirt 0007" and 00003 "Shirt
        // 0008".
        if (inDatabase || marked) {
            if (!out.existing.contains(bar))
                out.existing << bar;
            continue;
        }
        addRow();
        setValue(QStringLiteral("ProductCode"), bar);
        for (const char *c : {"ProductName", "FullName", "InvDescription", "PODescription"})
            setValue(QString::fromLatin1(c), name);
        for (const char *c : {"ListPrice", "YourCost", "SalesPrice", "SalesPrice2", "SalesPrice3", "SalesPrice4",
                              "Weight", "MinQuantity", "MaxQuantity", "TargetQuantity"})
            setValue(QString::fromLatin1(c), 0);
        m_rows[m_current].fullName = name;
        ++counter;
        ++out.added;
    }
    if (out.added == 0 && before >= 0)
        m_current = before;
    // Skipped codes are reported even when others were added, and the added rows stay in the
    // batch.
    if (!out.existing.isEmpty())
        out.message = QStringLiteral("The ") + out.existing.join(QStringLiteral(", "))
            + QStringLiteral(" bar codes already exist in the item table");
    return out;
}

void MultiEntryBatch::Calculate(const modFunctions::Rounding &rounding)
{
    if (m_current < 0)
        return;
    modFunctions::ItemPrices p;
    p.cost = value(QStringLiteral("YourCost"));
    p.vendor = value(QStringLiteral("ListPrice"));
    p.vendorMethod = text(value(QStringLiteral("MethodList")));
    p.vendorPercent = value(QStringLiteral("PercentList"));
    for (int i = 0; i < 4; ++i) {
        // Entry 0 of the column arrays is passed over, because the four sales prices use entries 1
        // to 4. The list price and its method are read by name above.
        p.sales[i] = value(QString::fromLatin1(modFunctions::PriceColumns[i + 1]));
        p.salesMethod[i] = text(value(QString::fromLatin1(modFunctions::MethodColumns[i + 1])));
        p.salesPercent[i] = value(QString::fromLatin1(modFunctions::PercentColumns[i + 1]));
    }
    modFunctions::CalculateItemPrices(p, false, false, rounding, modFunctions::OnFailure::SkipStep);
    // Only the five prices are written back; cost, methods and percentages stay as entered.
    setValue(QStringLiteral("ListPrice"), p.vendor);
    for (int i = 0; i < 4; ++i)
        setValue(QString::fromLatin1(modFunctions::PriceColumns[i + 1]), p.sales[i]);
}

// ---- the save ----------------------------------------------------------------

QString MultiEntryBatch::computedFullName(int row, const QList<QString> &names) const
{
    const QString code = text(valueAt(row, QStringLiteral("ProductName"))).trimmed();
    if (!isSubItem(row))
        return code;
    const int level = whole(valueAt(row, QStringLiteral("Sublevel")));
    const int parent = whole(valueAt(row, QStringLiteral("Parent")));
    QString parentName;
    // Prefers the name already worked out for the parent in this save, so a parent code edited
    // since then carries down. The fullName kept in the row is the fallback when that name is not
    // there yet.
    if (level == -1 && parent >= 1 && parent <= rowCount())
        parentName = parent - 1 < names.size() && !names[parent - 1].isEmpty() ? names[parent - 1] : fullNameAt(parent - 1);
    else if (level == 1 && parent > 0)
        parentName = Module1::GetProductFullName(parent);
    return parentName + u':' + code;
}

MultiEntryBatch::SaveOutcome MultiEntryBatch::SaveAllItems(const SaveInput &in)
{
    using namespace ProductEditorTexts;
    SaveOutcome out;
    // Makes the refused row current as well, so that the editor can show it. focus names the
    // column to go to and may be empty.
    auto refuse = [&](int row, const QString &message, const QString &title, const QString &focus) {
        out.row = row;
        out.message = message;
        out.title = title;
        out.focus = focus;
        m_current = row;
        return out;
    };
    // Nothing to save is not reported: saved stays false and the message stays empty.
    if (!isLoaded() || m_rows.isEmpty())
        return out;
    if (!in.mayEdit)
        return refuse(m_current, QStringLiteral("You have no right to change items."), CheckTitle, {});

    try {
        // The names and bar codes every row would get.
        QList<QString> names, bars;
        for (int r = 0; r < rowCount(); ++r) {
            // The list is passed in while it grows. Parents stand before their sub-items, so row 3
            // with Parent 2 finds its parent's new name in names[1].
            names << computedFullName(r, names);
            bars << text(valueAt(r, QStringLiteral("ProductCode"))).trimmed();
        }
        QStringList askNames, askBars;
        for (int r = 0; r < rowCount(); ++r) {
            askNames << names[r].trimmed();
            // Blank bar codes are neither looked up nor compared, so any number of rows may go
            // without one.
            if (!bars[r].isEmpty())
                askBars << bars[r];
        }
        // Two lookups serve the whole batch, in place of two queries for each row.
        const QSet<QString> storedNames = existingValues(QStringLiteral("FullName"), askNames);
        const QSet<QString> storedBars = existingValues(QStringLiteral("ProductCode"), askBars);

        // The checks, row by row; the first refusal stops before anything is written.
        QSet<QString> seenNames, seenBars;
        for (int r = 0; r < rowCount(); ++r) {
            const QString code = text(valueAt(r, QStringLiteral("ProductName"))).trimmed();
            if (code.isEmpty())
                return refuse(r, NoItemName, {}, QStringLiteral("ProductName"));
            if (isSubItem(r) && parentTextAt(r).trimmed().isEmpty())
                return refuse(r, NoParent, {}, QStringLiteral("Parent"));
            const QString name = folded(names[r].trimmed());
            // Checks the item table and the earlier rows of this batch. Names are compared folded,
            // so "Shirt" and "SHIRT" clash.
            if (storedNames.contains(name) || seenNames.contains(name))
                return refuse(r, NameExists, CheckTitle, QStringLiteral("ProductName"));
            seenNames.insert(name);
            if (!bars[r].isEmpty()) {
                const QString bar = folded(bars[r]);
                if (storedBars.contains(bar))
                    return refuse(r, BarCodeExists, CheckTitle, QStringLiteral("ProductCode"));
                // The message is the same as for a stored code; the title tells the user that the
                // clash is inside the batch.
                if (seenBars.contains(bar))
                    return refuse(r, BarCodeExists, MultiEntryTexts::BarCodeTitle, QStringLiteral("ProductCode"));
                seenBars.insert(bar);
            }
            for (const NumericBox &b : SaveNumericBoxes()) {
                if (!isNumericColumn(b.column))
                    continue;
                // Other rows hold numbers already; a text is checked as typed.
                QString t;
                // The boxes of the current row may hold text that is not in the row yet, so what
                // was typed is checked in place of the row's value.
                if (r == m_current && in.boxTexts.contains(b.column))
                    t = in.boxTexts.value(b.column);
                else if (const QVariant v = valueAt(r, b.column); v.typeId() == QMetaType::QString)
                    t = v.toString();
                // Blank text passes here and is stored as 0 below.
                if (!t.trimmed().isEmpty() && !modFunctions::IsNumeric(t))
                    return refuse(r, QStringLiteral("The ") + b.caption + QStringLiteral("  must be numeric"),
                                  b.caption, b.column);
            }
            const QString departmentError = Departments::NameError(text(valueAt(r, QStringLiteral("KeyCode"))));
            if (!departmentError.isEmpty())
                return refuse(r, departmentError, {}, QStringLiteral("KeyCode"));
        }

        // Every row passes: the values the save gives it.
        QDateTime now = QDateTime::currentDateTime();
        // Drops the milliseconds. The time is taken once, so every row of the batch gets the same
        // DateEdit.
        now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
        for (int r = 0; r < rowCount(); ++r) {
            // The typed numbers enter the row only now that all rows have passed; a refusal above
            // leaves the row values as they were.
            if (r == m_current)
                for (auto it = in.boxTexts.cbegin(); it != in.boxTexts.cend(); ++it)
                    if (isNumericColumn(it.key()))
                        setValueAt(r, it.key(), it.value().trimmed().isEmpty() ? 0.0 : modFunctions::NumericValue(it.value()));
            setValueAt(r, QStringLiteral("ProductName"), text(valueAt(r, QStringLiteral("ProductName"))).trimmed());
            setValueAt(r, QStringLiteral("ProductCode"), bars[r]);
            setValueAt(r, QStringLiteral("KeyCode"), text(valueAt(r, QStringLiteral("KeyCode"))));
            setValueAt(r, QStringLiteral("FullName"), names[r]);
            m_rows[r].fullName = names[r];
            // A blank purchase description takes the inventory one. The opening receipt prints
            // from PODescription, so it gets the text as well.
            if (text(valueAt(r, QStringLiteral("PODescription"))).trimmed().isEmpty())
                setValueAt(r, QStringLiteral("PODescription"), valueAt(r, QStringLiteral("InvDescription")));
            setValueAt(r, QStringLiteral("UserKey"), Module1::CurrentUserKey);
            setValueAt(r, QStringLiteral("DateEdit"), now);
        }

        // Components named by text: a row of this batch of that name is
        // linked after the items are written; other names go to the
        // creation of missing items (the user is asked) before the
        // transaction, so no question waits while the database is locked.
        QHash<QString, int> rowOfName;
        // The checks above made the folded names unique, so no row can replace another in this
        // map.
        for (int r = 0; r < rowCount(); ++r)
            rowOfName.insert(folded(names[r]), r);
        // The fields are filled and read back by position below: 0 the name, 1 the key, 2 the
        // description.
        auto missing = ado::Recordset::create();
        missing->appendField(QStringLiteral("FullName"), ado::adVarWChar, 255);
        missing->appendField(QStringLiteral("COMPONENT"), ado::adInteger);
        missing->appendField(QStringLiteral("InvDescription"), ado::adLongVarWChar);
        missing->setLockType(ado::adLockBatchOptimistic);
        missing->Open();
        QList<QPair<int, int>> missingRefs;
        for (int r = 0; r < rowCount(); ++r) {
            for (int c = 0; c < m_rows[r].components.size(); ++c) {
                const ComponentRow &comp = m_rows[r].components[c];
                // A line with a key needs no lookup, a blank one is not written, and one that
                // names a batch row gets its key in writeBatch, once that row has one.
                if (comp.component > 0 || comp.fullName.trimmed().isEmpty() || rowOfName.contains(folded(comp.fullName)))
                    continue;
                missing->AddNew();
                missing->setValue(0, comp.fullName);
                missing->setValue(1, 0);
                missing->setValue(2, comp.description);
                missing->Update();
                // Added in the same order as the records, so that the answers can be read back by
                // walking both side by side.
                missingRefs.append({r, c});
            }
        }
        if (!missingRefs.isEmpty()) {
            // Runs ahead of the transaction, so a rollback of the batch does not take back the
            // items created here.
            Module1::AddMissingComponents(missing);
            missing->MoveFirst();
            for (const auto &[r, c] : std::as_const(missingRefs)) {
                // A declined item comes back without a key. The line then keeps 0, and writeBatch
                // tries its name once more.
                m_rows[r].components[c].component = whole(missing->value(1));
                missing->MoveNext();
            }
        }

        // One transaction for everything that follows.
        ado::ConnectionPtr conn = Module1::RequireConnection();
        QList<int> keys;
        try {
            ado::Transaction transaction(*conn);
            writeBatch(names, keys);
            transaction.commit();
        } catch (...) {
            // writeBatch may have set the number before the failure, for example when the commit
            // itself fails. Without this a receipt that was not stored would be reported.
            receiptNumber.clear();
            throw;
        }
        // Set only after the commit, so savedKeys never lists items of a batch that failed.
        savedKeys = keys;
    } catch (const ado::Error &e) {
        pbNeedSave = false;
        if (ItemBarCodes::isTaken(e)) {
            // Another workstation gave one of the codes to an item after the
            // check: the first row whose code is stored now is refused.
            QStringList bars;
            for (int r = 0; r < rowCount(); ++r)
                bars << text(valueAt(r, QStringLiteral("ProductCode"))).trimmed();
            QStringList asked = bars;
            // Blank codes are left out of the lookup, as in the check before the save.
            asked.removeAll(QString());
            int row = -1;
            try {
                const QSet<QString> stored = existingValues(QStringLiteral("ProductCode"), asked);
                // The second condition ends the loop at the first hit, so the topmost clashing row
                // is the one refused.
                for (int r = 0; r < rowCount() && row < 0; ++r)
                    if (!bars[r].isEmpty() && stored.contains(folded(bars[r])))
                        row = r;
            } catch (const ado::Error &) {
                row = -1; // the codes cannot be read now: the refusal stands on the current row
            }
            // When no stored code is found, the current row is the one refused.
            return refuse(row >= 0 ? row : m_current, BarCodeExists, CheckTitle, QStringLiteral("ProductCode"));
        }
        out.message = e.description();
        out.title = MultiEntryTexts::SaveErrorTitle;
        out.critical = true;
        return out;
    }
    // The flag goes up after a save that went through; Load and a failed write take it down. The
    // refusals from the checks leave it alone.
    pbNeedSave = true;
    out.saved = true;
    return out;
}

void MultiEntryBatch::writeBatch(const QList<QString> &names, QList<int> &keys)
{
    ado::ConnectionPtr conn = Module1::RequireConnection();
    const bool server = conn->engine() == ado::Engine::PostgreSQL;
    const int width = m_columns->fieldCount();
    const int cSublevel = column(QStringLiteral("Sublevel"));
    const int cParent = column(QStringLiteral("Parent"));
    // From here on keys[r] is the key of m_rows[r], and all later steps rely on that. Each pass of
    // the loop must add exactly one key.
    keys.clear();
    keys.reserve(rowCount());

    // The items; a sub-item of a row of the batch links to its parent's new
    // key (the parent row always comes first: "S&ub" adds behind it).
    QList<int> pendingLinks;
    QHash<QByteArray, QString> statements;
    for (int r = 0; r < rowCount(); ++r) {
        // Works on a copy, so the row keeps its batch link. After a failed transaction the batch
        // can be saved again, with the link resolved to the new key.
        QVariantList values = m_rows[r].values;
        if (whole(values[cSublevel]) == -1) {
            const int parent = whole(values[cParent]);
            // keys holds one entry for each row written so far, so this asks whether the parent
            // already has its key. Row 3 with Parent 1 finds it in keys[0].
            if (parent >= 1 && parent - 1 < keys.size()) {
                values[cSublevel] = 1;
                values[cParent] = keys[parent - 1];
            } else {
                pendingLinks << r;
            }
        }
        // One statement text per set of columns given (rows mostly share one).
        QByteArray given(width, '0');
        QVariantList params;
        params.reserve(width);
        // Marks each column that has a value, for example "01010" for columns 1 and 3 of 5. The
        // parameters are gathered in the same ascending order in which the statement lists its
        // columns; the two orders have to match.
        for (int i = 1; i < width; ++i) {
            if (!values[i].isValid())
                continue;
            given[i] = '1';
            params << values[i];
        }
        QString &sql = statements[given];
        // Looking up a new pattern adds an empty text to the hash, so empty means the statement
        // has not been built yet.
        if (sql.isEmpty()) {
            QStringList cols, marks;
            for (int i = 1; i < width; ++i) {
                if (given[i] != '1')
                    continue;
                // Column names come from the table itself, never from input.
                cols << m_columns->fieldName(i);
                marks << QStringLiteral("?");
            }
            sql = QStringLiteral("INSERT INTO Product (%1) VALUES (%2)").arg(cols.join(u','), marks.join(u','));
            if (server)
                sql += QStringLiteral(" RETURNING ProductKey");
        }
        int key;
        // PostgreSQL returns the new key from the INSERT itself. Otherwise it is read from the
        // connection right after the insert, before another insert can replace it.
        if (server) {
            key = conn->scalar(sql, params).toInt();
        } else {
            conn->Execute(sql, params);
            key = int(conn->lastInsertRowId());
        }
        keys << key;
        // An optional hook that gets the number of rows written so far; it runs inside the
        // transaction.
        if (afterItemWritten)
            afterItemWritten(r + 1);
    }
    // By now every row has a key, so links that could not be resolved in row order are set with a
    // separate update.
    for (int r : std::as_const(pendingLinks)) {
        const int parent = whole(m_rows[r].values[cParent]);
        if (parent >= 1 && parent <= keys.size())
            conn->Execute(QStringLiteral("Update Product Set Sublevel=1,Parent=? where ProductKey=?"),
                          {keys[parent - 1], keys[r]});
    }

    // Components: a name typed for a row of this batch takes that row's key;
    // a name no item holds (the user declined to create it) keeps 0.
    QHash<QString, int> rowOfName;
    for (int r = 0; r < names.size(); ++r)
        rowOfName.insert(folded(names[r]), r);
    for (int r = 0; r < rowCount(); ++r) {
        for (const ComponentRow &c : std::as_const(m_rows[r].components)) {
            // Lines that were cleared in the editor have no name and are left out.
            if (c.fullName.isEmpty())
                continue;
            int component = c.component;
            if (component <= 0) {
                // A row of this batch comes first; only a name the batch does not have is looked
                // up among the stored items.
                const int batchRow = rowOfName.value(folded(c.fullName), -1);
                component = batchRow >= 0 ? keys[batchRow] : Module1::FindProductKeyByFullName(c.fullName);
            }
            conn->Execute(QStringLiteral("INSERT INTO ProductSet (ProductGroup, Component, Quantity) VALUES (?,?,?)"),
                          {keys[r], component, c.quantity});
        }
    }

    // Pictures.
    for (int r = 0; r < rowCount(); ++r)
        if (!m_rows[r].picture.isEmpty())
            conn->Execute(QStringLiteral("INSERT INTO ImageP (ProductKey, ImageI) VALUES (?,?)"),
                          {keys[r], m_rows[r].picture});

    // The opening receipt: stock kinds with a quantity, all at location 1.
    struct Line { int row; double qty; };
    QList<Line> lines;
    for (int r = 0; r < rowCount(); ++r) {
        const int kind = whole(valueAt(r, QStringLiteral("ProdType")));
        const double qty = Module1::NzDouble(valueAt(r, QStringLiteral("Stock")));
        // The test is for not 0, so a negative quantity gets a receipt line too.
        if ((kind < 6 || kind == ItemKinds::InventoryAssembly) && qty != 0)
            lines.append({r, qty});
    }
    // Cleared before the early return, so a save without opening stock does not keep the number of
    // an earlier one.
    receiptNumber.clear();
    if (lines.isEmpty())
        return;
    QList<InitialReceiving::Line> receipt;
    for (const Line &l : std::as_const(lines)) {
        InitialReceiving::Line r;
        r.productKey = keys[l.row];
        // The receipt's product code is the item code from ProductName, not the ProductCode
        // column, which holds the bar code.
        r.productCode = Module1::NzText(valueAt(l.row, QStringLiteral("ProductName"))).toString();
        r.description = Module1::NzText(valueAt(l.row, QStringLiteral("PODescription"))).toString();
        r.quantity = l.qty;
        // Both price fields take the list price, while the item's own cost goes into cost.
        r.unitPrice = r.receivPrice = Module1::NzDouble(valueAt(l.row, QStringLiteral("ListPrice")));
        r.cost = Module1::NzDouble(valueAt(l.row, QStringLiteral("YourCost")));
        r.warehouse = 1;
        receipt << r;
    }
    // Has to come after the items, because the receipt lines refer to them by their new keys.
    const QString number = InitialReceiving::write(receipt);
    receiptNumber = number;
}
