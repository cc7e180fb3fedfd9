/*
 * Moves customers, vendors and items between the database and files. The CSV export takes its
 * header and its query from the same column tables, so the two stay in step, and streams the rows
 * into one text that is saved at the end. The XML side writes a query's rows as a rowset, reads
 * such a file back into a recordset, and hands that to the table or assembly import. Renaming and
 * both imports load the existing names or keys into memory first, decide row by row from those
 * maps, and commit one transaction at the end, so an exception midway leaves nothing committed.
 */
#include "masterdata/ListFiles.h"

#include "core/Module1.h"
#include "core/NumberRange.h"
#include "database/schema/Schema.h"
#include "items/BarCodes.h"
#include "items/InitialReceiving.h"
#include "masterdata/MasterList.h"
#include "platform/TableFiles.h"
#include "platform/ado/AdoTypes.h"
#include "platform/ado/Connection.h"
#include "platform/ado/RecordsetXml.h"
#include "platform/ado/Transaction.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <stdexcept>

namespace {

const char *const addressColumns[] = {
    "CompanyName", "FirstName", "LastName", "Contact", "BillingAddress1", "BillingAddress2", "BillingAddress3",
    "BillingAddress4", "BillingCity", "BillingState", "BillingCountry", "BillingPostalCode", "ShippAddress1",
    "ShippAddress2", "ShippAddress3", "ShippAddress4", "ShippCity", "ShippState", "ShippCountry", "ShippPostalCode",
    "Phone1", "Phone2", "Email", "Comments", "Salesperson", "FullName", "TemplateKey"};

// Header name and the Product column that fills it.
const std::pair<const char *, const char *> productColumns[] = {
    {"ProductName", "ProductName"}, {"InvDescription", "InvDescription"}, {"PODescription", "PODescription"},
    {"BarCode", "ProductCode"}, {"VendorPrice", "ListPrice"}, {"YourCost", "YourCost"},
    {"SalesPrice", "SalesPrice"}, {"SalesPrice2", "SalesPrice2"}, {"SalesPrice3", "SalesPrice3"},
    {"SalesPrice4", "SalesPrice4"}, {"Weight", "Weight"}, {"Department", "KeyCode"}, {"TaxInv", "TaxInv"},
    {"TaxPo", "TaxPo"}, {"MaxQuantity", "MaxQuantity"}, {"MinQuantity", "MinQuantity"},
    {"TargetQuantity", "TargetQuantity"}, {"Model", "Serial"}, {"Size", "Adjust"}, {"Manufacturer", "BarCode"},
    {"Color", "StorageLoc"}, {"ProdType", "ProdType"}, {"FullName", "FullName"}, {"TemplateKey", "TemplateKey"},
    {"ListId", "ListId"}, {"ProductKey", "ProductKey"}};

// Doubles the inner quotes, so 5" pipe becomes "5"" pipe". The test first spares a copy of the
// text when it holds no quote.
void appendQuoted(QString &out, const QString &text)
{
    out += u'"';
    if (text.contains(u'"'))
        out += QString(text).replace(u'"', QStringLiteral("\"\""));
    else
        out += text;
    out += u'"';
}

// White space alone counts as blank, but the number 0 does not, since its text is "0".
bool blank(const QVariant &v)
{
    return v.isNull() || !v.isValid() || v.toString().trimmed().isEmpty();
}

QString textOf(const QVariant &v)
{
    return v.isNull() || !v.isValid() ? QString() : v.toString();
}

// A number of a file row that no shop holds (NaN, an infinity, beyond the
// amounts documents keep) is refused with its field and row named: each
// engine would store it differently, and the program would read it back as
// another number.
void refuseUnusable(ado::Recordset &rows, qsizetype row, int column)
{
    // The row is counted from 0 here and from 1 in the message. The throw leaves the caller's
    // transaction uncommitted, so rows inserted earlier in the run go too.
    const QVariant v = rows.valueAt(row, column);
    if (NumberRange::refused(v))
        throw ado::Error(QStringLiteral("The field %1 of row %2 holds %3, which is not a usable amount or quantity. "
                                        "Nothing was imported.")
                             .arg(rows.fieldName(column))
                             .arg(row + 1)
                             .arg(NumberRange::shown(v)));
}

}

namespace Module1 {

QString RecordsetToCsv(ado::Recordset &rs, bool header, const QString &nullText)
{
    QString out;
    const int n = rs.fieldCount();
    if (header) {
        for (int i = 0; i < n; ++i) {
            if (i)
                out += u',';
            appendQuoted(out, rs.fieldName(i));
        }
        out += QStringLiteral("\r\n");
    }
    bool first = true;
    // Reading starts at the current row and leaves the recordset at its end, so a second call
    // without moving back yields the header alone. The line break goes before each row but the
    // first; with a header and no rows the text ends in the header's CR LF.
    while (!rs.EOF_()) {
        if (!first)
            out += QStringLiteral("\r\n");
        first = false;
        for (int i = 0; i < n; ++i) {
            if (i)
                out += u',';
            appendQuoted(out, ListFiles::csvText(rs.value(i), nullText));
        }
        rs.MoveNext();
    }
    return out;
}

}

namespace ListFiles {

QString csvText(const QVariant &value, const QString &nullText)
{
    if (value.isNull() || !value.isValid())
        return nullText;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // Whole numbers below 1e15 go through qint64 and come out as plain digits: 12.0 gives 12.
        // The finite and size tests also keep the cast in range. Other values get 15 significant
        // digits, which hides binary noise: 0.30000000000000004 gives 0.3, while 1e15 itself gives
        // 1e+15.
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::Int:
    case QMetaType::LongLong:
        return value.toString();
    default:
        // Text that a spreadsheet would run as a formula is marked as text.
        return TableFiles::csvCellText(value.toString());
    }
}

QStringList exportColumns(const QString &kind)
{
    QStringList names;
    // Some headers differ from the column behind them: BarCode is filled from ProductCode, and
    // Manufacturer from the column named BarCode. Rights are therefore tested on the column name,
    // not on the header.
    if (kind == QLatin1String("Product")) {
        for (const auto &p : productColumns)
            if (!MasterData::MasterList::hiddenByRights(QLatin1String(p.second)))
                names << QString::fromLatin1(p.first);
        return names;
    }
    names << (kind == QLatin1String("Vendor") ? QStringLiteral("VendorNomer") : QStringLiteral("CustomNomer"));
    for (const char *c : addressColumns)
        names << QString::fromLatin1(c);
    return names;
}

QString exportQuery(const QString &kind)
{
    QStringList select;
    if (kind == QLatin1String("Product")) {
        // This loop must keep the order and the rights test of exportColumns. The select has no
        // aliases and exportCsv pairs header and value by position alone, so a difference between
        // the two loops would shift values under the wrong names.
        for (const auto &p : productColumns)
            if (!MasterData::MasterList::hiddenByRights(QLatin1String(p.second)))
                select << QString::fromLatin1(p.second);
        return QStringLiteral("SELECT ") + select.join(u',') + QStringLiteral(" FROM Product ORDER BY ProductKey");
    }
    // For customers and vendors the header names are the column names, so exportColumns serves as
    // the select list. A kind other than Product or Vendor is read from Customer.
    const bool vendor = kind == QLatin1String("Vendor");
    return QStringLiteral("SELECT ") + exportColumns(kind).join(u',') + QStringLiteral(" FROM ")
        + (vendor ? QStringLiteral("Vendor ORDER BY VendorKey") : QStringLiteral("Customer ORDER BY CustomerKey"));
}

namespace {

// One value, quoted, onto UTF-8 text: the fast forms of csvText for the
// export's many cells.
void appendCsvValue(QByteArray &out, const QVariant &v)
{
    out += '"';
    // The type decides the form, so the frequent numbers and texts are appended without passing
    // through a QString where possible. The number rules must stay equal to those of csvText. An
    // invalid value leaves an empty pair of quotes.
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        break;
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            out += QByteArray::number(qint64(d));
        else
            out += QByteArray::number(d, 'g', 15);
        break;
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
        out += QByteArray::number(v.toLongLong());
        break;
    case QMetaType::QString: {
        // Text that a spreadsheet would run as a formula is marked as text.
        const QString text = TableFiles::csvCellText(v.toString());
        if (text.contains(u'"'))
            out += QString(text).replace(u'"', QStringLiteral("\"\"")).toUtf8();
        else
            out += text.toUtf8();
        break;
    }
    // Flags, dates and floats take the text of csvText, so the two CSV writers agree on them; a
    // Null leaves the quotes empty.
    default:
        if (!v.isNull()) {
            const QByteArray text = ListFiles::csvText(v, QString()).toUtf8();
            out += text.contains('"') ? QByteArray(text).replace("\"", "\"\"") : text;
        }
    }
    out += '"';
}

}

QByteArray exportCsv(const QString &kind)
{
    const ado::ConnectionPtr &conn = Module1::RequireConnection();
    const QStringList names = exportColumns(kind);
    QByteArray out;
    for (int i = 0; i < names.size(); ++i) {
        if (i)
            out += ',';
        out += '"' + names.at(i).toUtf8() + '"';
    }
    out += "\r\n";
    // The rows a block at a time: a long item list is never held whole.
    constexpr qsizetype block = 4096;
    ado::QueryResult r;
    // The first block arrives in r and the later ones come through the returned stream. The column
    // count is taken once from the first block and holds for the rest.
    std::shared_ptr<ado::RowStream> rest = conn->queryStream(exportQuery(kind), {}, block, r);
    const int columns = int(r.columns.size());
    bool first = true;
    for (;;) {
        // A guess of 12 bytes a cell to cut down on reallocations; longer values still fit because
        // the array grows.
        out.reserve(out.size() + r.rows * columns * 12);
        for (qsizetype row = 0; row < r.rows; ++row) {
            // The flag lives outside the block loop, so the first row of a later block still gets
            // its line break. With 5000 rows, row 4097 opens the second block and is separated
            // like the others.
            if (!first)
                out += "\r\n";
            first = false;
            for (int c = 0; c < columns; ++c) {
                if (c)
                    out += ',';
                appendCsvValue(out, r.value(row, c));
            }
        }
        if (!rest || rest->atEnd())
            break;
        // The cell store is emptied and used again for the next block, and the row count is then
        // taken from what was really read. An empty block ends the loop even if the stream has not
        // yet reported its end.
        r.cells.reset(columns);
        r.rows = 0;
        rest->read(r.cells, block);
        r.rows = r.cells.rowCount();
        if (r.rows == 0)
            break;
    }
    // One line break after the last row; the header of an empty list has its own.
    if (!first)
        out += "\r\n";
    return out;
}

bool writeExportCsv(const QString &kind, const QString &path, QString *error)
{
    // The whole text is built before the file is opened, so a failing query throws without
    // touching the path.
    const QByteArray bytes = exportCsv(kind);
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit. A failed open,
    // short write or failed commit therefore leaves an older export at the path as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = QStringLiteral("The file %1 cannot be written: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

// ---- renaming -----------------------------------------------------------------------

RenameResult renameItems(const QString &path)
{
    RenameResult result;
    TableFiles::Table file;
    QString why;
    if (!TableFiles::readCsv(path, true, file, &why))
        throw std::runtime_error(why.toStdString());
    // The key must be the last column, as in the item export. A file that passes this test but
    // lacks ProductName counts as correct with 0 items updated.
    if (file.columns.isEmpty() || file.columns.last() != QLatin1String("ProductKey"))
        return result;
    result.correctFile = true;
    const int nameColumn = file.columns.indexOf(QStringLiteral("ProductName"));
    const int keyColumn = int(file.columns.size()) - 1;
    if (nameColumn < 0)
        return result;

    const ado::ConnectionPtr &conn = Module1::RequireConnection();
    ado::Transaction transaction(*conn);
    // The full names before the run, letter case counting; and each item's
    // parent and full name for the sub-items.
    const ado::QueryResult items = conn->query(QStringLiteral("SELECT ProductKey, Parent, FullName FROM Product"));
    QSet<QString> before;
    QHash<int, int> parentOf;
    QHash<int, QString> fullNameOf;
    for (qsizetype i = 0; i < items.rows; ++i) {
        const int key = items.value(i, 0).toInt();
        const QString full = textOf(items.value(i, 2));
        parentOf.insert(key, items.value(i, 1).toInt());
        fullNameOf.insert(key, full);
        if (!full.isEmpty())
            before.insert(full);
    }
    // Rows are taken in file order and fullNameOf is kept current, so a sub-item listed after its
    // parent is built on the parent's new name.
    for (const QVariantList &row : std::as_const(file.rows)) {
        const QString name = textOf(row.value(nameColumn));
        if (name.trimmed().isEmpty())
            continue;
        bool ok = false;
        const int key = textOf(row.value(keyColumn)).trimmed().toInt(&ok);
        if (!ok || !fullNameOf.contains(key))
            continue;
        const int parent = parentOf.value(key);
        // With parent "Shoes" and name "Red" the full name is "Shoes:Red". An item without a
        // parent, or whose parent key is no longer in the table, gets the name alone.
        const QString newFull = parent > 0 && fullNameOf.contains(parent)
            ? fullNameOf.value(parent) + u':' + name
            : name;
        // The set holds the names from before the run and is not updated. An unchanged name is
        // thus skipped and not counted, a change of letter case alone goes through, and a name
        // that another item gave up earlier in this run still counts as taken.
        if (before.contains(newFull))
            continue;
        // Must be read before the map entry is overwritten below, because the sub-items are found
        // by the old name.
        const QString oldFull = fullNameOf.value(key);
        conn->Execute(QStringLiteral("UPDATE Product SET ProductName=?, FullName=? WHERE ProductKey=?"),
                      {name, newFull, key});
        fullNameOf.insert(key, newFull);
        // The sub-items' full names begin with their parent's.
        if (!oldFull.isEmpty()) {
            // The colon keeps "Shoes" from matching "Shoestring". When "Shoes" becomes "Boots",
            // "Shoes:Red:Small" becomes "Boots:Red:Small", so deeper levels follow in the same
            // pass. Only FullName changes for them, and they are not counted in updated.
            const QString prefix = oldFull + u':';
            for (auto it = fullNameOf.begin(); it != fullNameOf.end(); ++it) {
                if (it.key() != key && it.value().startsWith(prefix)) {
                    const QString moved = newFull + u':' + it.value().mid(prefix.size());
                    conn->Execute(QStringLiteral("UPDATE Product SET FullName=? WHERE ProductKey=?"), {moved, it.key()});
                    // Assigning through the iterator changes a value and not a key, so the hash
                    // may be altered while it is walked. Without it later rows would build on
                    // stale names.
                    it.value() = moved;
                }
            }
        }
        ++result.updated;
    }
    transaction.commit();
    return result;
}

QString renameMessage(int updated)
{
    return QStringLiteral("It was updated ") + QString::number(updated) + QStringLiteral(" item codes");
}

// ---- XML rowset files -------------------------------------------------------------------

QString tableExportQuery(const QString &kind)
{
    if (kind == QLatin1String("Product")) {
        // Every column, but those the user's rights hide in the item list.
        const Schema::Table *product = Schema::table(QStringLiteral("Product"));
        QStringList hidden;
        for (const Schema::Column &c : product->columns)
            if (MasterData::MasterList::hiddenByRights(c.name))
                hidden << c.name;
        // On_Hand belongs to Stock and not to Product, so the loop over the Product schema cannot
        // find it and its right is tested separately.
        const bool onHand = !MasterData::MasterList::hiddenByRights(QStringLiteral("On_Hand"));
        if (hidden.isEmpty() && onHand)
            return QStringLiteral(
                "select Product.*,Stock.On_Hand from Product Left join Stock On Product.ProductKey=Stock.CustomerKey "
                "ORDER BY Product.ProductKey");
        QStringList select;
        for (const Schema::Column &c : product->columns)
            if (!hidden.contains(c.name))
                select << QStringLiteral("Product.") + c.name;
        if (onHand)
            select << QStringLiteral("Stock.On_Hand");
        // The left join keeps items that have no Stock row; their On_Hand is Null, which
        // importTable reads as 0.
        return QStringLiteral("select ") + select.join(u',')
            + QStringLiteral(" from Product Left join Stock On Product.ProductKey=Stock.CustomerKey ORDER BY Product.ProductKey");
    }
    if (kind == QLatin1String("Vendor"))
        return QStringLiteral("select * from Vendor ORDER BY VendorKey");
    return QStringLiteral("select * from Customer ORDER BY CustomerKey");
}

QString assemblyExportQuery()
{
    // Product is joined twice, as Product_1 for the assembly's name and as Product for the part's.
    // The left joins keep lines whose item is missing; their name is Null, and importAssemblies
    // passes over such rows.
    return QStringLiteral(
        "SELECT ProductSet.PKey,Product_1.ProductName As AssemblyName, Product.ProductName As PartName,  "
        "ProductSet.Quantity FROM (ProductSet LEFT JOIN Product AS Product_1 ON ProductSet.ProductGroup = "
        "Product_1.ProductKey) LEFT JOIN Product ON ProductSet.Component = Product.ProductKey ORDER BY "
        "Product_1.ProductName, ProductSet.PKey");
}

bool writeRowsetFile(const QString &query, const QString &path)
{
    ado::Recordset rs;
    rs.Open(query, Module1::RequireConnection(), ado::adOpenStatic, ado::adLockReadOnly);
    // Tested before the file is opened, so an empty result leaves an existing file alone.
    if (rs.RecordCount() == 0)
        return false;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("The file %1 cannot be written: %2")
                                     .arg(path, f.errorString())
                                     .toStdString());
    QXmlStreamWriter out(&f);
    out.setAutoFormatting(true);
    out.writeStartDocument();
    ado::writeRowsetXml(out, rs);
    out.writeEndDocument();
    // The writer's own error is tested first: on a failed write the commit is not reached, and
    // QSaveFile drops the temporary file when it is destroyed.
    if (out.hasError() || !f.commit())
        throw std::runtime_error(QStringLiteral("The file %1 cannot be written: %2")
                                     .arg(path, f.errorString())
                                     .toStdString());
    return true;
}

ReadOutcome readRowsetFile(const QString &path, ado::RecordsetPtr &rows)
{
    QFile f(path);
    // A file of exactly the limit is still accepted.
    if (!f.open(QIODevice::ReadOnly) || f.size() > MaxRowsetFileBytes)
        return ReadOutcome::Wrong;
    // The read is capped as well, so memory stays bounded even if the file grows after its size
    // was tested.
    QXmlStreamReader in(f.read(MaxRowsetFileBytes + 1));
    try {
        while (!in.atEnd()) {
            const auto t = in.readNext();
            // A document type comes before the root element, so it is met here before the rowset
            // reader sees any content, and entities declared in it are never used.
            if (t == QXmlStreamReader::DTD)
                return ReadOutcome::Wrong;
            if (t == QXmlStreamReader::StartElement) {
                if (in.name() != u"xml")
                    return ReadOutcome::Wrong;
                rows = ado::readRowsetXml(in);
                // The rest of the document is read through to its end, so broken markup after the
                // rowset sets hasError and the file is refused rather than half accepted.
                while (!in.atEnd())
                    if (in.readNext() == QXmlStreamReader::DTD)
                        return ReadOutcome::Wrong;
                if (in.hasError() || !rows)
                    return ReadOutcome::Wrong;
                return rows->RecordCount() == 0 ? ReadOutcome::Empty : ReadOutcome::Read;
            }
        }
    } catch (const ado::Error &) {
        return ReadOutcome::Wrong;
    }
    return ReadOutcome::Wrong;
}

bool suitsKind(ado::Recordset &rows, const QString &kind)
{
    // A substring test on the first column alone, so it depends on the key leading the exported
    // columns. An assembly file, which begins with PKey, suits none of the three kinds.
    return rows.fieldCount() > 0 && rows.fieldName(0).contains(kind, Qt::CaseSensitive);
}

ImportResult importTable(const QString &kind, ado::Recordset &rows, const std::function<void(int, int)> &progress)
{
    ImportResult result;
    const ado::ConnectionPtr &conn = Module1::RequireConnection();
    const bool items = kind == QLatin1String("Product");
    const QString table = items ? QStringLiteral("Product") : kind == QLatin1String("Vendor") ? QStringLiteral("Vendor")
                                                                                              : QStringLiteral("Customer");
    ado::Transaction transaction(*conn);
    // The table's columns in their order: the first is the key.
    const ado::QueryResult shape = conn->query(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE 1=0"));
    QHash<QString, QString> tableColumns; // lower-case name → name
    QStringList order;
    for (const ado::ColumnInfo &c : shape.columns)
        order << c.name;
    // Starting at 1 leaves the key out, so a key value in the file is not copied and the new row
    // gets its own.
    for (int i = 1; i < order.size(); ++i)
        tableColumns.insert(order.at(i).toLower(), order.at(i));
    const QString keyColumn = order.value(0);
    const QString matchColumn = items ? QStringLiteral("ProductName") : order.value(1);

    // The values already in the table (letter case ignored, as the engine compares).
    QSet<QString> present;
    {
        const ado::QueryResult r = conn->query(QStringLiteral("SELECT ") + matchColumn + QStringLiteral(" FROM ") + table);
        for (qsizetype i = 0; i < r.rows; ++i)
            present.insert(textOf(r.value(i, 0)).toCaseFolded());
    }
    // Items are matched by name wherever that column stands in the file; customers and vendors by
    // position, so their second file column must hold the value of the table's second column.
    const int fileMatch = items ? rows.fieldIndex(u"ProductName") : 1;
    const int onHand = items ? rows.fieldIndex(u"On_Hand") : -1;
    result.stockColumn = onHand >= 0;

    // The file columns copied, with the table column each fills.
    QList<std::pair<int, QString>> copied;
    for (int c = 1; c < rows.fieldCount(); ++c) {
        const QString name = rows.fieldName(c).toLower();
        if (!tableColumns.contains(name) || name == keyColumn.toLower())
            continue;
        // With On_Hand in the file both columns are set from it further down; copying them too
        // would name them twice in the INSERT.
        if (onHand >= 0 && (name == QLatin1String("stock") || name == QLatin1String("batch")))
            continue;
        copied << std::pair{c, tableColumns.value(name)};
    }

    const qsizetype count = rows.RecordCount();
    for (qsizetype p = 0; p < count; ++p) {
        if (progress)
            progress(int(p + 1), int(count));
        // An item file without ProductName cannot be matched, so nothing is added.
        if (fileMatch < 0)
            break;
        const QVariant match = rows.valueAt(p, fileMatch);
        if (items && blank(match))
            continue;
        const QString folded = textOf(match).toCaseFolded();
        if (present.contains(folded))
            continue;
        QStringList names;
        QVariantList values;
        for (const auto &[c, column] : std::as_const(copied)) {
            // Only rows about to be added and columns really copied are tested, so a bad number in
            // a row the table already has does not stop the import.
            refuseUnusable(rows, p, c);
            const QVariant v = rows.valueAt(p, c);
            // A Null cell is left out of the statement, which lets the column's default apply.
            if (v.isNull() || !v.isValid())
                continue;
            names << column;
            values << v;
        }
        if (onHand >= 0) {
            refuseUnusable(rows, p, onHand);
            const QVariant q = rows.valueAt(p, onHand);
            const double stock = blank(q) ? 0 : Module1::NzDouble(q);
            names << QStringLiteral("Stock") << QStringLiteral("Batch");
            // On_Hand 5 gives Stock 5 and the staged batch; a blank or 0 gives Stock 0 and Batch
            // 0, so the item is not staged. A negative stock is staged as well.
            values << stock << (stock != 0 ? InitialReceiving::StagedBatch : 0);
        }
        if (names.isEmpty())
            continue;
        // One mark for each column: three names give "?,?,?". The empty list was passed over
        // above, so the count is at least 1.
        QString marks = QStringLiteral("?");
        marks += QStringLiteral(",?").repeated(names.size() - 1);
        try {
            conn->Execute(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(u',')
                              + QStringLiteral(") VALUES (") + marks + u')',
                          values);
        } catch (const ado::Error &e) {
            // An item whose bar code another item holds: the run is undone.
            if (!items || !ItemBarCodes::isTaken(e))
                throw;
            // Names and values are appended in pairs, so the index of the column name also finds
            // its value. An item imported without a bar code gives an empty text.
            const qsizetype code = names.indexOf(QStringLiteral("ProductCode"));
            throw ado::Error(ItemBarCodes::importRefusedText(code >= 0 ? textOf(values.at(code)) : QString(), int(p + 1)),
                             QStringLiteral("Import"));
        }
        // Recorded at once, so a second file row with the same value, letter case aside, is
        // skipped instead of added twice.
        present.insert(folded);
        ++result.added;
    }
    transaction.commit();
    return result;
}

AssemblyResult importAssemblies(ado::Recordset &rows, const std::function<void(int, int)> &progress)
{
    AssemblyResult result;
    const ado::ConnectionPtr &conn = Module1::RequireConnection();
    ado::Transaction transaction(*conn);
    // The first item of each name, as a search from the first item finds it.
    QHash<QString, int> keys;
    const ado::QueryResult r =
        conn->query(QStringLiteral("SELECT ProductKey, ProductName FROM Product ORDER BY ProductKey"));
    for (qsizetype i = 0; i < r.rows; ++i) {
        const QString name = textOf(r.value(i, 1)).toCaseFolded();
        // The query is ordered by key and the first entry stays: with "Bolt" as item 4 and "bolt"
        // as item 9, the name leads to 4.
        if (!keys.contains(name))
            keys.insert(name, r.value(i, 0).toInt());
    }
    const int assembly = rows.fieldIndex(u"AssemblyName");
    const int part = rows.fieldIndex(u"PartName");
    const int quantity = rows.fieldIndex(u"Quantity");
    if (assembly < 0 || part < 0)
        throw ado::Error(QStringLiteral("The file has no AssemblyName and PartName columns."));
    const qsizetype count = rows.RecordCount();
    for (qsizetype p = 0; p < count; ++p) {
        if (progress)
            progress(int(p + 1), int(count));
        const QVariant a = rows.valueAt(p, assembly), b = rows.valueAt(p, part);
        if (blank(a) || blank(b))
            continue;
        const auto group = keys.constFind(textOf(a).toCaseFolded());
        if (group == keys.constEnd())
            continue;
        // Counted before the part is looked up, so after a full run found minus added is the
        // number of rows whose part is no known item.
        ++result.found;
        const auto component = keys.constFind(textOf(b).toCaseFolded());
        if (component == keys.constEnd())
            continue;
        if (quantity >= 0)
            refuseUnusable(rows, p, quantity);
        // A missing Quantity column and a blank cell are both stored as 0.
        const QVariant q = quantity >= 0 ? rows.valueAt(p, quantity) : QVariant();
        conn->Execute(QStringLiteral("INSERT INTO ProductSet (ProductGroup, Component, Quantity) VALUES (?,?,?)"),
                      {*group, *component, blank(q) ? QVariant(0.0) : QVariant(Module1::NzDouble(q))});
        ++result.added;
    }
    transaction.commit();
    return result;
}

QString importQuestion(int rows)
{
    return QStringLiteral("Do you want to import ") + QString::number(rows) + QStringLiteral(" records?");
}

}
