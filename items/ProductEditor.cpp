/*
 * Keeps one Product row in memory for an item editor, with its picture and component rows, and
 * stores them together. Load must run first, as it creates the recordset that value, setValue and
 * Calculate work on. Edits stay in that recordset until SaveItem has checked them and written
 * item, picture and components in one transaction; it then reads the row again, so that the next
 * save compares with what is now stored. The free functions supply stock figures, the editor's
 * captions and the stock per location.
 */
#include "items/ProductEditor.h"
#include "platform/ado/Transaction.h"

#include "core/DocumentChanges.h"
#include "core/Lookups.h"
#include "core/Module1.h"
#include "core/Numbering.h"
#include "core/RecordWrite.h"
#include "core/modFunctions.h"
#include "items/BarCodes.h"
#include "items/Departments.h"
#include "items/EditorFieldChecks.h"
#include "items/ItemKinds.h"
#include "items/MissingItems.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"

#include <QDateTime>
#include <QFile>

namespace {

const QString kKey = QStringLiteral("ProductKey");

using EditorFieldChecks::isNull;
using EditorFieldChecks::numericType;

// A Null equals only another Null, so clearing a field or filling an empty one counts as a change.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (isNull(a) || isNull(b))
        return isNull(a) == isNull(b);
    return a == b;
}

}

// ---- stock figures and labels ----------------------------------------------

StockFigures StockFigures::compute(double R, double S, double A, double O, bool nonStock, bool nonDepleting)
{
    // With R 10, S 4 and A 3, 6 are on hand and 3 available. A non-depleting item ignores S and A
    // and shows 10 for both; a non-stock item shows 0 for both. With R 2 and S 5 a non-stock item
    // still shows 0, but onHandRed is set.
    StockFigures f;
    f.onHand = nonStock ? 0 : R - (nonDepleting ? 0 : S);
    f.allocated = A;
    f.onOrder = O;
    f.available = nonStock ? 0 : R - (nonDepleting ? 0 : S + A);
    // Red is tested on the plain movements, without the two flags.
    f.onHandRed = R - S < 0;
    f.allocatedRed = A < 0;
    f.onOrderRed = O < 0;
    f.availableRed = R - S - A < 0;
    return f;
}

// Both statements return the same five columns in the same order, because load reads them by
// position. They differ in placeholders: one for the server, three for SQLite. In the SQLite text
// each order line is cut off at 0 before the sum: 10 ordered with 12 received counts 0, 5 ordered
// with 2 received counts 3, so 3 are on order, not 1.
QString StockFiguresSql(bool server)
{
    if (server)
        return QStringLiteral(
            "SELECT Stock.CustomerKey, Stock.Sum_ToDayReceiv,Stock.Sum_Quantity, pAllocated.sAllocated, "
            "OnOrder.OnOrde FROM (Stock LEFT JOIN OnOrder ON Stock.CustomerKey = OnOrder.ProductKey) "
            "LEFT JOIN pAllocated ON Stock.CustomerKey = pAllocated.ProductKey WHERE Stock.CustomerKey=?");
    // SQLite builds the grouped views OnOrder and pAllocated whole before
    // joining them (seconds on a large file); the same figures for the one
    // item: the allocation as the Stock view computes it per item, and the
    // open purchase quantity of the item's live order lines less what live
    // receipt lines took of each.
    return QStringLiteral(
        "SELECT Stock.CustomerKey, Stock.Sum_ToDayReceiv, Stock.Sum_Quantity, Stock.Allocated AS sAllocated, "
        "(SELECT Sum(CASE WHEN coalesce(POrderDetail.Quantity,0)-coalesce(Taken.Qty,0)<0 THEN 0 "
        "ELSE coalesce(POrderDetail.Quantity,0)-coalesce(Taken.Qty,0) END) "
        "FROM POrderDetail LEFT JOIN (SELECT ReceiverDetail.POrdDetKey, Sum(ReceiverDetail.ToDayReceiv) AS Qty "
        "FROM ReceiverDetail WHERE (ReceiverDetail.Status=0 OR ReceiverDetail.Status IS NULL) "
        "AND ReceiverDetail.POrdDetKey IN (SELECT POrdDetKey FROM POrderDetail WHERE ProductKey=?) "
        "GROUP BY ReceiverDetail.POrdDetKey) AS Taken ON POrderDetail.POrdDetKey=Taken.POrdDetKey "
        "WHERE POrderDetail.ProductKey=? AND (POrderDetail.Status=0 OR POrderDetail.Status IS NULL)) AS OnOrde "
        "FROM Stock WHERE Stock.CustomerKey=?");
}

StockFigures StockFigures::load(int productKey, bool nonStock, bool nonDepleting)
{
    const bool server = Module1::RequireConnection()->engine() == ado::Engine::PostgreSQL;
    // The key is passed once for each placeholder of the chosen statement; a change to either SQL
    // text has to be followed here.
    const ado::QueryResult r = Module1::RequireConnection()->query(
        StockFiguresSql(server), server ? QVariantList{productKey} : QVariantList{productKey, productKey, productKey});
    // An item without a row in Stock gets zero figures rather than an error.
    if (r.rows == 0)
        return compute(0, 0, 0, 0, nonStock, nonDepleting);
    // The outer joins and the Sum give Null for an item without allocations or open orders, hence
    // NzDouble on each figure.
    const auto n = [&r](int c) { return Module1::NzDouble(r.value(0, c)); };
    return compute(n(1), n(2), n(3), n(4), nonStock, nonDepleting);
}

int LabelCount(double onHand)
{
    // At least one label is printed: a stock of 0, -3 or 0.5 gives 1.
    return onHand > 1 ? modFunctions::ToLongOrZero(onHand) : 1;
}

const QList<NumericBox> &SaveNumericBoxes()
{
    // SaveItem checks the boxes in this order and reports the first bad one. The caption goes into
    // the message; two boxes share "Percentage", so the column name is what tells them apart for
    // the focus. Several captions, "Maximum " with its trailing blank among them, are also the
    // keys CaptionsFromScreenTemplate returns.
    static const QList<NumericBox> boxes = {
        {QStringLiteral("ListPrice"), QStringLiteral("Vendor Price:")},
        {QStringLiteral("YourCost"), QStringLiteral("Cost:")},
        {QStringLiteral("PercentSales"), QStringLiteral("Percentage")},
        {QStringLiteral("Weight"), QStringLiteral("Weight")},
        {QStringLiteral("MinQuantity"), QStringLiteral("Minimum")},
        {QStringLiteral("MaxQuantity"), QStringLiteral("Maximum ")},
        {QStringLiteral("TargetQuantity"), QStringLiteral("Target Qty")},
        {QStringLiteral("SalesPrice"), QStringLiteral("Sales Price:")},
        {QStringLiteral("PercentList"), QStringLiteral("Percentage")},
    };
    return boxes;
}

// ---- loading -----------------------------------------------------------------

QVariant ProductEditor::value(const QString &column) const
{
    // Without a loaded row, or for a column the table does not have, the result is an invalid
    // QVariant, so callers can ask for a column without testing for it first.
    return m_item && m_item->fieldIndex(column) >= 0 ? m_item->value(column) : QVariant();
}

void ProductEditor::setValue(const QString &column, const QVariant &v)
{
    // A column the row does not have is passed over silently; copyFrom relies on the same call for
    // every field it copies.
    if (!m_item || m_item->fieldIndex(column) < 0)
        return;
    // A box that shows what a stored row holds changes nothing (an empty box
    // over a Null field is no edit); a new row takes every value given.
    const QVariant old = m_item->value(column);
    // A new row is compared strictly, because writeItem inserts each field that holds a valid
    // value: a 0 given over an empty field has to arrive there as 0.
    if (pbNew ? !sameValue(old, v) : !RecordWrite::sameAsShown(old, v))
        m_item->setValue(column, v);
}

bool ProductEditor::isNumericColumn(const QString &column) const
{
    const int i = m_item ? m_item->fieldIndex(column) : -1;
    return i >= 0 && numericType(m_item->fieldType(i));
}

int ProductEditor::maxLength(const QString &column) const
{
    // 0 is returned for a missing row or column and for every type other than adVarWChar, so it
    // means that no length is known, not a length of zero.
    const int i = m_item ? m_item->fieldIndex(column) : -1;
    if (i < 0 || m_item->fieldType(i) != ado::adVarWChar)
        return 0;
    return m_item->fieldSize(i);
}

void ProductEditor::Load()
{
    // LoadEnd is false while the row is being filled and becomes true just before SelectKind. If
    // loading throws, it stays false.
    LoadEnd = false;
    m_item = ado::Recordset::create();
    // The batch lock keeps edits in the recordset, with the loaded values still at hand as
    // OriginalValue. writeItem needs those to find the changed columns and builds its own SQL from
    // them.
    m_item->Open(QStringLiteral("select * from Product where ProductKey=?"), Module1::RequireConnection(), ado::adOpenKeyset,
                 ado::adLockBatchOptimistic, {pbInvKey});
    if (pbNew) {
        newRow();
    } else if (m_item->EOF_()) {
        // Only a stored item has to be found. For a new one the recordset merely supplies the
        // fields for AddNew.
        throw ado::Error(QStringLiteral("The item is not in the item list any more."));
    }

    // The sub-item state comes from Sublevel, not from Parent. A row with a level but no parent
    // key gets an empty parentText, and SaveItem then refuses it until a parent is chosen.
    subItem = Module1::NzDouble(value(QStringLiteral("Sublevel"))) > 0;
    const int parent = int(Module1::NzDouble(value(QStringLiteral("Parent"))));
    parentText = subItem && parent > 0 ? Module1::GetProductFullName(parent) : QString();
    if (!subItem)
        parentText.clear();

    // pictureBytes holds the stored picture and pictureFile a newly chosen file. With the file
    // name cleared, a save leaves the picture alone unless one is chosen after loading.
    pictureBytes.clear();
    pictureFile.clear();
    if (!pbNew) {
        const QVariant bytes = Module1::RequireConnection()->scalar(
            QStringLiteral("select ImageI from ImageP where ProductKey=? order by PKey"), {pbInvKey});
        if (!isNull(bytes))
            pictureBytes = bytes.toByteArray();
    }

    // A new item has no movements yet, so the database is not asked.
    stock = pbNew ? StockFigures::compute(0, 0, 0, 0, false, false)
                  : StockFigures::load(pbInvKey, Module1::NzBool(value(QStringLiteral("NonStock"))),
                                       Module1::NzBool(value(QStringLiteral("NonDepleting"))));

    // The type selection: items without a valid kind become inventory parts.
    const QString type = QStringLiteral("ProdType");
    // A blank new item takes its kind from pbType. A replicated one has the source's ProdType in
    // its row by now and goes the way of a stored item.
    if (pbNew && pbReplicate <= 0) {
        m_initialKind = pbType > 0 ? pbType : ItemKinds::InventoryPart;
    } else {
        // The replacement kind is set in the row in memory only; the database gets it with the
        // next save.
        if (Module1::NzDouble(value(type)) <= 0)
            setValue(type, int(ItemKinds::InventoryPart));
        m_initialKind = int(Module1::NzDouble(value(type)));
    }
    LoadEnd = true;
    SelectKind(m_initialKind, pbNew && pbReplicate > 0);
}

void ProductEditor::newRow()
{
    ado::Recordset &rs = *m_item;
    rs.AddNew();
    // Starts at 1 because field 0 is the key, which the database assigns. The zeros must come
    // before the defaults and the copied values, which overwrite them.
    for (int i = 1; i < rs.fieldCount(); ++i)
        if (numericType(rs.fieldType(i)) || rs.fieldType(i) == ado::adBoolean)
            rs.setValue(i, 0);
    const modFunctions::PriceDefaults d = modFunctions::ReadPriceDefaults();
    for (int i = 0; i < 5; ++i) {
        rs.setValue(QString::fromLatin1(modFunctions::MethodColumns[i]), d.method[i]);
        rs.setValue(QString::fromLatin1(modFunctions::PercentColumns[i]), d.percent[i]);
    }
    // A generated code is cut to 50 characters; a name passed in is taken as it is.
    rs.setValue(u"ProductName", pbNewName.isEmpty() ? Module1::NextItemCode().left(50) : pbNewName);
    if (!pbNewDescription.isEmpty())
        rs.setValue(u"InvDescription", pbNewDescription);
    if (pbNewPrice > 0)
        rs.setValue(u"SalesPrice", pbNewPrice);
    if (pbNewCost > 0)
        rs.setValue(u"YourCost", pbNewCost);
    if (pbReplicate > 0) {
        auto source = ado::Recordset::create();
        source->Open(QStringLiteral("select * from Product where ProductKey=?"), Module1::RequireConnection(), ado::adOpenForwardOnly,
                     ado::adLockReadOnly, {pbReplicate});
        if (!source->EOF_()) {
            // The copy runs last and so replaces the default methods and also the name,
            // description, price and cost passed in. If the source row is gone, those values stay.
            copyFrom(source, 1);
            // The name read here is already the source's, so the new code follows on from it.
            rs.setValue(u"ProductName", Module1::IncrementItemCode(Module1::NzText(value(QStringLiteral("ProductName"))).toString()).left(50));
            // The bar code is emptied because SaveItem refuses one that another item holds.
            if (!Module1::NzText(value(QStringLiteral("ProductCode"))).toString().isEmpty())
                rs.setValue(u"ProductCode", QString());
        }
    }
}

// Every field after the first of the source's row; with DontReplicate set,
// not the external code, the model and the manufacturer.
void ProductEditor::copyFrom(const ado::RecordsetPtr &source, int fromField)
{
    const QString dont = modINI::ReadIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")),
                                              QStringLiteral("CompanyForm"), QStringLiteral("DontReplicate"),
                                              QStringLiteral("0"));
    // Without an entry the default "0" applies and nothing is left out; a text other than 0
    // switches the exclusion on. A field left out keeps what the target row already held.
    const bool exclude = dont.trimmed() != QLatin1String("0");
    for (int i = fromField; i < source->fieldCount(); ++i) {
        const QString name = source->fieldName(i);
        if (exclude && (name.compare(QLatin1String("ListID"), Qt::CaseInsensitive) == 0
                        || name == QLatin1String("Serial") || name == QLatin1String("BarCode")))
            continue;
        // The key is skipped by name as well, whatever fromField is, so the target row does not
        // take over the key of its source.
        if (name.compare(kKey, Qt::CaseInsensitive) == 0)
            continue;
        setValue(name, source->value(i));
    }
}

// Fills two lists from the same rows: m_components, which the user edits, and m_loadedComponents,
// the snapshot writeComponents compares with. The order by PKey has to stay the same as in
// writeComponents, since the lists are compared position by position.
void ProductEditor::openComponents(int groupKey)
{
    m_components.clear();
    m_loadedComponents.clear();
    const ado::QueryResult r = Module1::RequireConnection()->query(
        QStringLiteral("SELECT ProductSet.Pkey, ProductSet.Component,Product.ProductCode,Product.FullName, "
                       "Product.InvDescription, ProductSet.Quantity,ProductSet.ProductGroup FROM ProductSet "
                       "LEFT JOIN Product ON ProductSet.Component = Product.ProductKey WHERE ProductSet.ProductGroup=? "
                       "ORDER BY ProductSet.PKey"),
        {groupKey});
    for (qsizetype row = 0; row < r.rows; ++row) {
        ComponentRow c;
        c.pkey = r.value(row, 0).toInt();
        // The LEFT JOIN keeps a component row whose item no longer exists; its code, name and
        // description are then empty.
        c.component = int(Module1::NzDouble(r.value(row, 1)));
        c.productCode = r.value(row, 2).toString();
        c.fullName = r.value(row, 3).toString();
        c.description = r.value(row, 4).toString();
        c.quantity = Module1::NzDouble(r.value(row, 5));
        m_components.append(c);
        m_loadedComponents.append({c.component, c.quantity});
    }
}

void ProductEditor::SelectKind(int kind, bool copyReplicate)
{
    m_kind = kind;
    m_componentsOpen = ItemKinds::hasComponents(kind);
    // Only the rows in memory are dropped for a kind without components; ProductSet is not touched
    // here.
    if (!m_componentsOpen) {
        m_components.clear();
        return;
    }
    // A new item has no key yet; -1 is passed so that both lists are still emptied.
    openComponents(pbNew ? -1 : pbInvKey);
    if (copyReplicate && pbReplicate > 0) {
        // A second editor reads the source's rows, so that m_loadedComponents here goes on
        // describing this item's own stored rows. The copies are added after the rows already
        // present: 2 own and 3 copied rows make 5.
        ProductEditor source;
        source.pbInvKey = pbReplicate;
        source.openComponents(pbReplicate);
        for (ComponentRow c : std::as_const(source.m_components)) {
            // The copied row belongs to the source's ProductSet entry, so its key must not come
            // along.
            c.pkey = 0;
            m_components.append(c);
        }
    }
}

void ProductEditor::setComponent(int row, int productKey)
{
    if (row < 0 || row > m_components.size())
        return;
    // The row just past the end is the blank line of the grid: choosing an item there adds a row,
    // choosing none changes nothing.
    if (row == m_components.size()) {
        if (productKey <= 0)
            return;
        m_components.append(ComponentRow{});
    }
    // The reference is taken after the append, which may move the list's elements.
    ComponentRow &c = m_components[row];
    // The quantity goes back to 1 with every choice, so exchanging a component drops a quantity
    // entered before.
    c.quantity = 1;
    // Clearing an existing row empties it but leaves it in the list; writeComponents passes over
    // rows without a name.
    if (productKey <= 0) {
        c.component = 0;
        c.productCode.clear();
        c.fullName.clear();
        c.description.clear();
        return;
    }
    c.component = productKey;
    c.productCode = Module1::GetProductCode(productKey);
    c.fullName = Module1::GetProductFullName(productKey);
    c.description = Module1::GetProductDescription(productKey);
}

void ProductEditor::setParent(int productKey)
{
    if (productKey <= 0) {
        clearParent();
        return;
    }
    // Only the key and the shown name change here. SaveItem works out Sublevel and FullName from
    // them.
    setValue(QStringLiteral("Parent"), productKey);
    parentText = Module1::GetProductFullName(productKey);
}

// subItem is left as it is, so an item still marked as a sub-item cannot be saved until another
// parent is set.
void ProductEditor::clearParent()
{
    setValue(QStringLiteral("Parent"), 0);
    parentText.clear();
}

// Returns the text the box should show and leaves the row unchanged. In a numeric column a blank
// gives "0" quietly, while "abc" gives "0" and sets beep. In a text column mere blanks become an
// empty text; other text keeps its outer blanks. beep may be null.
QString ProductEditor::leaveTextBox(const QString &column, const QString &text, bool *beep) const
{
    if (beep)
        *beep = false;
    if (isNumericColumn(column)) {
        if (text.trimmed().isEmpty())
            return QStringLiteral("0");
        if (!modFunctions::IsNumeric(text)) {
            if (beep)
                *beep = true;
            return QStringLiteral("0");
        }
        return text;
    }
    return text.trimmed().isEmpty() ? QString() : text;
}

// Copies another item into the row already open, which may be a stored one. The key stays, so a
// later save writes the copied values to the open item.
void ProductEditor::Replicate(int sourceKey)
{
    if (sourceKey <= 0 || !m_item)
        return;
    LoadEnd = false;
    auto source = ado::Recordset::create();
    source->Open(QStringLiteral("Select * from Product Where ProductKey=?"), Module1::RequireConnection(), ado::adOpenForwardOnly,
                 ado::adLockReadOnly, {sourceKey});
    if (!source->EOF_()) {
        copyFrom(source, 1);
        // Has to follow copyFrom, since it extends the source's name: "Desk" becomes "Desk_2".
        setValue(QStringLiteral("ProductName"), Module1::NzText(value(QStringLiteral("ProductName"))).toString()
                                                    + QStringLiteral("_2"));
        const QString type = QStringLiteral("ProdType");
        if (Module1::NzDouble(value(type)) <= 0)
            setValue(type, int(ItemKinds::InventoryPart));
        const int kind = int(Module1::NzDouble(value(type)));
        // SelectKind takes the source of the components from pbReplicate, so the member is set for
        // this one call and then put back.
        const int saved = pbReplicate;
        pbReplicate = sourceKey;
        SelectKind(kind, true);
        pbReplicate = saved;
    }
    LoadEnd = true;
}

void ProductEditor::Calculate(const modFunctions::Rounding &rounding)
{
    // The vendor price is honoured, but a zero cost is not computed back from it, unlike in the
    // company-wide recalculation. A price that cannot be computed keeps its value, and the results
    // stay in the row until SaveItem.
    if (m_item)
        modFunctions::CalculateItemPrices(*m_item, true, false, rounding, modFunctions::OnFailure::SkipStep);
}

// ---- saving ------------------------------------------------------------------

QString ProductEditor::fullName(const QString &itemCode) const
{
    // Code "Saw" under parent "Tools" gives "Tools:Saw"; an item that is no sub-item has just its
    // code.
    return subItem ? parentText + u':' + itemCode : itemCode;
}

namespace {
// Key of the first item whose column has the value; 0 when none.
int firstKeyWhere(const QString &column, const QString &value)
{
    // The column name becomes part of the SQL text, so callers must pass a fixed column name; only
    // the value is bound as a parameter.
    const ado::QueryResult r = Module1::RequireConnection()->query(
        QStringLiteral("select ProductKey, FullName from Product where %1=? order by ProductKey").arg(column), {value});
    return r.rows > 0 ? r.value(0, 0).toInt() : 0;
}
}

// Everything that can refuse the save comes before the transaction, so a refusal leaves the item's
// stored row alone. pbNeedSave becomes true after a successful save and false after a database
// error; a refused check leaves it as it was.
ProductEditor::SaveOutcome ProductEditor::SaveItem(const SaveInput &in)
{
    using namespace ProductEditorTexts;
    SaveOutcome out;
    const auto refuse = [&out](const QString &message, const QString &title, const QString &focus) {
        out.message = message;
        out.title = title;
        out.focus = focus;
        return out;
    };
    if (!m_item)
        return refuse(QStringLiteral("Database connection is not"), QStringLiteral("Item Edit"), {});
    if (!in.mayEdit)
        return refuse(QStringLiteral("You have no right to change items."), QStringLiteral("Item name"), {});

    // The trimmed texts serve both the checks and the row, so what was tested is what gets stored.
    const QString code = in.itemCode.trimmed();
    const QString barCode = in.barCode.trimmed();
    const QString full = fullName(code);
    if (code.isEmpty())
        return refuse(NoItemName, {}, QStringLiteral("ProductName"));
    // Without this check the full name would begin with a bare colon, as in ":Saw".
    if (subItem && parentText.trimmed().isEmpty())
        return refuse(NoParent, {}, QStringLiteral("Parent"));

    try {
        // A stored item of that name or bar code other than this one refuses.
        const auto taken = [this](int key) { return key > 0 && (pbNew || key != pbInvKey); };
        // Full names are compared, not codes, so "Tools:Saw" and "Garden:Saw" can exist side by
        // side.
        if (taken(firstKeyWhere(QStringLiteral("FullName"), full)))
            return refuse(NameExists, CheckTitle, QStringLiteral("ProductName"));
        // An empty bar code is not looked up, so many items may go without one.
        if (!barCode.isEmpty() && taken(firstKeyWhere(QStringLiteral("ProductCode"), barCode)))
            return refuse(BarCodeExists, CheckTitle, QStringLiteral("ProductCode"));

        // The numeric boxes; a blank box counts 0, as when it is left.
        QHash<QString, double> numbers;
        // The values are gathered first and put into the row further down. A refusal at a later
        // box therefore leaves the row without the numbers of the earlier ones.
        for (const NumericBox &b : SaveNumericBoxes()) {
            if (!isNumericColumn(b.column))
                continue;
            // The text in the window wins over the row's value; a box the caller did not pass is
            // checked with what the row holds.
            const QString text = in.boxTexts.contains(b.column)
                ? in.boxTexts.value(b.column)
                : Module1::NzText(value(b.column)).toString();
            if (text.trimmed().isEmpty()) {
                numbers.insert(b.column, 0);
            } else if (!modFunctions::IsNumeric(text)) {
                return refuse(QStringLiteral("The ") + b.caption + QStringLiteral("  must be numeric"), b.caption,
                              b.column);
            } else {
                numbers.insert(b.column, modFunctions::NumericValue(text));
            }
        }

        // A department typed with "_" is refused here too, however the
        // window was left.
        const QString departmentError = Departments::NameError(Module1::NzText(value(QStringLiteral("KeyCode"))).toString());
        if (!departmentError.isEmpty())
            return refuse(departmentError, {}, QStringLiteral("KeyCode"));

        // Components named by text only become items first (the user is asked);
        // items created there stay, like items added from a document's lines.
        QList<ComponentRow> rows;
        // The kind being saved and the loaded grid must both have components. Otherwise rows stays
        // empty and the transaction below leaves ProductSet alone.
        if (ItemKinds::hasComponents(in.kind) && m_componentsOpen && !m_components.isEmpty()) {
            rows = m_components;
            // AddMissingComponents takes a recordset, so the rows are copied into one held in
            // memory, with name, key and description as fields 0, 1 and 2.
            auto lines = ado::Recordset::create();
            lines->appendField(QStringLiteral("FullName"), ado::adVarWChar, 255);
            lines->appendField(QStringLiteral("COMPONENT"), ado::adInteger);
            lines->appendField(QStringLiteral("InvDescription"), ado::adLongVarWChar);
            lines->setLockType(ado::adLockBatchOptimistic);
            lines->Open();
            for (const ComponentRow &c : std::as_const(rows)) {
                lines->AddNew();
                lines->setValue(0, c.fullName);
                lines->setValue(1, c.component);
                lines->setValue(2, c.description);
                lines->Update();
            }
            Module1::AddMissingComponents(lines);
            // The keys come back by position: line n belongs to row n, so the lines must keep
            // their order and number during the call.
            lines->MoveFirst();
            for (ComponentRow &c : rows) {
                c.component = int(Module1::NzDouble(lines->value(1)));
                lines->MoveNext();
            }
        }

        // Row values.
        for (auto it = numbers.cbegin(); it != numbers.cend(); ++it)
            setValue(it.key(), it.value());
        setValue(QStringLiteral("ProductName"), code);
        setValue(QStringLiteral("ProductCode"), barCode);
        setValue(QStringLiteral("KeyCode"), Module1::NzText(value(QStringLiteral("KeyCode"))));
        setValue(QStringLiteral("FullName"), full);
        // An item without a purchase description of its own takes over the sales description.
        if (Module1::NzText(value(QStringLiteral("PODescription"))).toString().trimmed().isEmpty())
            setValue(QStringLiteral("PODescription"), value(QStringLiteral("InvDescription")));
        setValue(QStringLiteral("ProdType"), in.kind);
        const int parent = int(Module1::NzDouble(value(QStringLiteral("Parent"))));
        if (subItem && parent > 0) {
            const QVariant level = Module1::RequireConnection()->scalar(
                QStringLiteral("select Sublevel from Product where ProductKey=?"), {parent});
            const bool found = Module1::RequireConnection()->query(QStringLiteral("select ProductKey from Product where ProductKey=?"),
                                                   {parent}).rows > 0;
            // One level below the parent: a parent on level 0 gives 1, a parent on level 2 gives
            // 3. If the parent's row is not found, the level is 1.
            setValue(QStringLiteral("Sublevel"), found ? int(Module1::NzDouble(level)) + 1 : 1);
        } else {
            setValue(QStringLiteral("Sublevel"), 0);
            setValue(QStringLiteral("Parent"), 0);
        }
        setValue(QStringLiteral("UserKey"), Module1::CurrentUserKey);
        QDateTime now = QDateTime::currentDateTime();
        // Drops the milliseconds, so 10:15:30.750 is stored as 10:15:30.
        now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
        setValue(QStringLiteral("DateEdit"), now);
        setValue(QStringLiteral("IncomeAccount"), in.incomeAccount);
        setValue(QStringLiteral("COGSAccount"), in.cogsAccount);
        setValue(QStringLiteral("AssetAccount"), in.assetAccount);

        // One transaction: the item, its picture, its components.
        ado::ConnectionPtr conn = Module1::RequireConnection();
        const int keyBefore = pbInvKey;
        try {
            ado::Transaction transaction(conn);
            // Must come first: for a new item it sets pbInvKey, under which the picture and the
            // components are stored.
            writeItem();
            writePicture();
            if (!rows.isEmpty())
                writeComponents(rows);
            transaction.commit();
        } catch (...) {
            // The key of a new row handed out inside the failed transaction is void.
            if (pbNew) {
                pbInvKey = keyBefore;
                m_item->setValue(0, QVariant());
            }
            throw;
        }
    } catch (const ado::Error &e) {
        // The row in memory keeps the entered values, so the user can correct them and save again.
        pbNeedSave = false;
        // Another workstation gave the bar code to an item after the check.
        if (ItemBarCodes::isTaken(e))
            return refuse(BarCodeExists, CheckTitle, QStringLiteral("ProductCode"));
        out.message = e.description();
        out.title = SaveErrorTitle;
        out.critical = true;
        return out;
    }

    // The item now counts as stored. pbInvKey has to be final here, because the reload and
    // openComponents both read by it, and clearing pictureFile keeps the next save from writing
    // the same picture again.
    pbInvNomer = full;
    pbNeedSave = true;
    pbNew = false;
    pictureFile.clear();
    reloadItem();
    if (m_componentsOpen)
        openComponents(pbInvKey);
    // The open item lists show the item at once.
    DocumentChanges::notify(QStringLiteral("Product"));
    out.saved = true;
    return out;
}

// Writes only the columns that matter: for a new item those holding a valid value, so the others
// get the database's defaults; for a stored one those that differ from OriginalValue. Needs the
// transaction of SaveItem around it.
void ProductEditor::writeItem()
{
    ado::ConnectionPtr conn = Module1::RequireConnection();
    ado::Recordset &rs = *m_item;
    QStringList names;
    QVariantList params;
    for (int i = 1; i < rs.fieldCount(); ++i) {
        const QVariant v = rs.value(i);
        if (pbNew ? !v.isValid() : sameValue(v, rs.Fields(i).OriginalValue()))
            continue;
        // Column names come from the table itself, never from input.
        names << rs.fieldName(i);
        params << v;
    }
    if (pbNew) {
        QStringList marks;
        for (qsizetype i = 0; i < names.size(); ++i)
            marks << QStringLiteral("?");
        QString sql = QStringLiteral("INSERT INTO Product (%1) VALUES (%2)").arg(names.join(u','), marks.join(u','));
        // PostgreSQL returns the new key from the INSERT itself, while SQLite is asked for the
        // last inserted row id on the same connection.
        if (conn->engine() == ado::Engine::PostgreSQL) {
            pbInvKey = conn->scalar(sql + QStringLiteral(" RETURNING ProductKey"), params).toInt();
        } else {
            conn->Execute(sql, params);
            pbInvKey = int(conn->lastInsertRowId());
        }
        rs.setValue(0, pbInvKey);
        return;
    }
    // An UPDATE without a single column after SET would not be valid SQL.
    if (names.isEmpty())
        return;
    // Each field changed here only while it still holds what was loaded
    // (the user and date of the edit are this save's own).
    const QString loaded = Module1::NzText(rs.Fields(QStringLiteral("FullName")).OriginalValue()).toString();
    RecordWrite::checkStored(*conn, rs, QStringLiteral("Product"), kKey, pbInvKey,
                             loaded.isEmpty() ? QStringLiteral("The item") : QStringLiteral("Item \"%1\"").arg(loaded),
                             {QStringLiteral("UserKey"), QStringLiteral("DateEdit")});
    QStringList sets;
    for (const QString &n : std::as_const(names))
        sets << n + QStringLiteral("=?");
    // The key goes last, matching the placeholder in the WHERE clause after those of the columns.
    // No row updated means the item is gone, and the exception keeps SaveItem from committing.
    params << pbInvKey;
    if (conn->Execute(QStringLiteral("UPDATE Product SET %1 WHERE ProductKey=?").arg(sets.join(u',')), params) == 0)
        throw ado::Error(QStringLiteral("Row cannot be located for updating. Some values may have been changed since it was last read."));
}

// The stored picture stays as it is when no file was chosen or the file cannot be opened.
void ProductEditor::writePicture()
{
    if (pictureFile.isEmpty())
        return;
    QFile f(pictureFile);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = f.readAll();
    ado::ConnectionPtr conn = Module1::RequireConnection();
    // An UPDATE that meets no row means the item has no picture yet, so one is inserted. The two
    // statements take key and bytes in opposite order.
    if (conn->Execute(QStringLiteral("UPDATE ImageP SET ImageI=? WHERE ProductKey=?"), {bytes, pbInvKey}) == 0)
        conn->Execute(QStringLiteral("INSERT INTO ImageP (ProductKey, ImageI) VALUES (?,?)"), {pbInvKey, bytes});
    pictureBytes = bytes;
}

// Grid rows with a name overwrite the stored rows in order; new rows are
// added when the stored ones are used up; stored rows left over are deleted.
void ProductEditor::writeComponents(const QList<ComponentRow> &rows)
{
    // Components left as they were read are not written: what another
    // workstation stored meanwhile stays.
    QList<QPair<int, double>> wanted;
    // Builds the same pairs of component and quantity as the snapshot, leaving out rows without a
    // name. Order counts in the comparison, so two rows that changed places are a change.
    for (const ComponentRow &c : rows)
        if (!c.fullName.isEmpty())
            wanted.append({c.component, c.quantity});
    if (!pbNew && wanted == m_loadedComponents)
        return;
    ado::ConnectionPtr conn = Module1::RequireConnection();
    // On a server the item's row is locked first, so that two saves of its
    // components take turns; a database file's transaction holds the file.
    if (!pbNew && conn->engine() == ado::Engine::PostgreSQL)
        conn->query(QStringLiteral("SELECT ProductKey FROM Product WHERE ProductKey=? FOR UPDATE"), {pbInvKey});
    // Read after the lock, so that the comparison below sees what a save that went first has
    // committed.
    const ado::QueryResult stored = conn->query(
        QStringLiteral("SELECT PKey, ProductGroup, Component, Quantity from ProductSet where ProductGroup=? ORDER BY PKey"),
        {pbInvKey});
    if (!pbNew) {
        QList<QPair<int, double>> now;
        for (qsizetype s = 0; s < stored.rows; ++s)
            now.append({int(Module1::NzDouble(stored.value(s, 2))), Module1::NzDouble(stored.value(s, 3))});
        // Changed here and on another workstation since it was read.
        if (now != m_loadedComponents) {
            const QString loaded = Module1::NzText(m_item->Fields(QStringLiteral("FullName")).OriginalValue()).toString();
            throw ado::Error(RecordWrite::changedText(loaded.isEmpty() ? QStringLiteral("The item")
                                                                       : QStringLiteral("Item \"%1\"").arg(loaded)),
                             QStringLiteral("Record"));
        }
    }
    // With three stored rows and two named grid rows, the first two are reused and the third is
    // deleted. With one stored row and three in the grid, one is reused and two are inserted.
    qsizetype next = 0;
    for (const ComponentRow &c : rows) {
        if (c.fullName.isEmpty())
            continue;
        if (next < stored.rows) {
            const qsizetype s = next++;
            if (stored.value(s, 1).toInt() == pbInvKey && stored.value(s, 2).toInt() == c.component
                && !isNull(stored.value(s, 3)) && stored.value(s, 3).toDouble() == c.quantity)
                continue;
            conn->Execute(QStringLiteral("UPDATE ProductSet SET ProductGroup=?, Component=?, Quantity=? WHERE PKey=?"),
                          {pbInvKey, c.component, c.quantity, stored.value(s, 0)});
        } else {
            conn->Execute(QStringLiteral("INSERT INTO ProductSet (ProductGroup, Component, Quantity) VALUES (?,?,?)"),
                          {pbInvKey, c.component, c.quantity});
        }
    }
    // next now stands at the first stored row that no grid row has used.
    for (; next < stored.rows; ++next)
        conn->Execute(QStringLiteral("DELETE FROM ProductSet WHERE PKey=?"), {stored.value(next, 0)});
}

// A fresh recordset is needed so that OriginalValue gives the values just stored; with the old
// one, the next save would compare with the state before this one.
void ProductEditor::reloadItem()
{
    m_item = ado::Recordset::create();
    m_item->Open(QStringLiteral("select * from Product where ProductKey=?"), Module1::RequireConnection(), ado::adOpenKeyset,
                 ado::adLockBatchOptimistic, {pbInvKey});
}

// ---- captions and locations ---------------------------------------------------

QHash<QString, QString> CaptionsFromScreenTemplate(const QString &text, bool hasSalesPrice2, bool hasSalesPrice3,
                                                   bool hasSalesPrice4)
{
    // Maps the editor's standard captions to the captions of the template. A line
    // "scrHead,check,4,x,Our cost" has index 4 and fifth field "Our cost", so "Cost:" is to be
    // shown as "Our cost". Captions without an entry keep their standard text.
    QHash<QString, QString> captions;
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    for (const QString &line : lines) {
        // The two leading fields alone take 13 characters, so no usable line is lost here.
        if (line.size() <= 10)
            continue;
        const QStringList f = line.split(u',');
        if (f.size() < 2 || f[0] != QLatin1String("scrHead") || f[1] != QLatin1String("check"))
            continue;
        // Missing fields count as empty. An index that is no number becomes 0, which no case
        // handles, and so gives no entry.
        const QString index = f.size() > 3 ? f[2] : QString();
        const QString caption = f.size() > 4 ? f[4] : QString();
        if (caption.trimmed().isEmpty())
            continue;
        QString target;
        switch (index.trimmed().toInt()) {
        case 2: target = QStringLiteral("Sales Price:"); break;
        case 3: target = QStringLiteral("Vendor Price:"); break;
        case 4: target = QStringLiteral("Cost:"); break;
        // Here, as in cases 24 and 25, one particular text ("Type", "Allocated", "Check1") counts
        // as no caption of its own and gives no entry.
        case 6:
            if (caption != QLatin1String("Type") && hasSalesPrice2)
                target = QStringLiteral("Sales Price 4:");
            break;
        case 7: target = QStringLiteral("Department"); break;
        case 13: target = QStringLiteral("Bar code"); break;
        case 15: target = QStringLiteral("Color"); break;
        case 16: target = QStringLiteral("Size"); break;
        case 17: target = QStringLiteral("Manufacturer"); break;
        case 18: target = QStringLiteral("Model"); break;
        case 19: target = QStringLiteral("Minimum"); break;
        case 20: target = QStringLiteral("Maximum "); break;
        case 21: target = QStringLiteral("Target Qty"); break;
        case 22: target = QStringLiteral("Weight"); break;
        case 23: target = QStringLiteral("Pref Vendor"); break;
        case 24:
            if (caption != QLatin1String("Allocated") && hasSalesPrice3)
                target = QStringLiteral("Sales Price 3:");
            break;
        case 25:
            if (caption != QLatin1String("Check1") && hasSalesPrice4)
                target = QStringLiteral("Sales Price 2:");
            break;
        default: break;
        }
        // If two lines lead to the same caption, the later one replaces the earlier.
        if (!target.isEmpty())
            captions.insert(target, caption);
    }
    return captions;
}

QHash<QString, QString> LoadEditorCaptions()
{
    const ado::QueryResult r = Module1::RequireConnection()->query(
        QStringLiteral("Select TemplateScreen from Template Where Template.FormName='ProductList'"));
    // Without a template for the list the result is empty and the standard captions stay.
    if (r.rows == 0)
        return {};
    // The optional price columns are part of every schema this program builds.
    return CaptionsFromScreenTemplate(r.value(0, 0).toString(), true, true, true);
}

// Received less invoiced quantity of one item for each location, counting only lines with status 0
// or Null. With 12 in and 5 out a location shows 7; a balance of 0 is left out, a negative one is
// listed.
ado::RecordsetPtr OpenLocationStock(int productKey)
{
    auto rs = ado::Recordset::create();
    // Each side is summed before the join; joined line by line, two receipts and three invoice
    // lines would be counted several times over. The coalesce calls matter for a location with
    // receipts only: 12 less Null is Null, and the <>0 test would drop it.
    rs->Open(QStringLiteral(
        "SELECT Warehouse.PKey,Warehouse.FullName, coalesce(LocReceiv.SumToDayReceiv,0)-coalesce(LocOut.SumQuantity,0) As On_Hand "
        "FROM (Warehouse LEFT JOIN (SELECT Sum(ReceiverDetail.ToDayReceiv) AS SumToDayReceiv, ReceiverDetail.Warehouse "
        "from ReceiverDetail Where (ReceiverDetail.Status=0 OR ReceiverDetail.Status is null) AND ReceiverDetail.ProductKey=? "
        "GROUP BY ReceiverDetail.Warehouse) as LocReceiv ON Warehouse.PKey = LocReceiv.Warehouse) "
        "LEFT JOIN (SELECT Sum(InvoiceDetail.Quantity) AS SumQuantity, InvoiceDetail.Warehouse from InvoiceDetail "
        "Where (InvoiceDetail.Status=0 OR InvoiceDetail.Status is null) AND InvoiceDetail.ProductKey=? "
        "GROUP BY InvoiceDetail.Warehouse) as LocOut ON Warehouse.PKey = LocOut.Warehouse "
        "Where (coalesce(LocReceiv.SumToDayReceiv,0)-coalesce(LocOut.SumQuantity,0))<>0 "
        "Order by Warehouse.FullName"),
             Module1::RequireConnection(), ado::adOpenForwardOnly, ado::adLockReadOnly, {productKey, productKey});
    return rs;
}
