/*
 * Brings the rows of a CSV file or a workbook sheet into a database table, adding new rows,
 * updating found ones, or both. openDestination has to come first: it fills destinationColumns,
 * which the mapping and the narrowed queries look names up in. A file is then loaded into source,
 * and its columns are tied to the table's either by columnMap (runUpdate, runAdd) or by a list of
 * pairs (runImport). Each run finds rows by the text of their key, converts a file row before
 * writing it and commits once at the end; a row with a value that does not fit is left out and
 * reported.
 */
#include "exchange/TableImport.h"

#include "core/Module1.h"
#include "database/schema/Schema.h"
#include "items/BarCodes.h"
#include "items/InitialReceiving.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "platform/ado/AdoTypes.h"
#include "platform/ado/Transaction.h"
#include "templates/store/TemplateStore.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Exchange {

namespace {

// Column name first, shown title second. Some titles are also the names of other columns, so a
// name is translated one step only, never twice: ProductCode shows as "BarCode", while the column
// BarCode shows as "Manufacturer". A column without an entry is its own title.
const QList<QPair<QString, QString>> &titles()
{
    static const QList<QPair<QString, QString>> t{
        {QStringLiteral("ProductCode"), QStringLiteral("BarCode")}, {QStringLiteral("BarCode"), QStringLiteral("Manufacturer")},
        {QStringLiteral("Serial"), QStringLiteral("Model")},        {QStringLiteral("Adjust"), QStringLiteral("Size")},
        {QStringLiteral("StorageLoc"), QStringLiteral("Color")},    {QStringLiteral("KeyCode"), QStringLiteral("Department")},
        {QStringLiteral("ListPrice"), QStringLiteral("VendorPrice")}, {QStringLiteral("ListId"), QStringLiteral("Location")},
        {QStringLiteral("Stock"), QStringLiteral("On_Hand")}};
    return t;
}

QString settingsFile()
{
    return ProgramFolder::file(QStringLiteral("Kestrova.ini"));
}

ado::Error missingColumn(const QString &column)
{
    return ado::Error(QStringLiteral("Item cannot be found in the collection corresponding to the requested name or "
                                     "ordinal: ")
                      + column);
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A type that none of isInteger, isFloat, isDate and the adBoolean test accepts is handled as text
// by convert, so these lists decide how a file value is read and when it is refused.
bool isInteger(int t)
{
    return t == ado::adSmallInt || t == ado::adInteger || t == ado::adBigInt || t == 16 || t == 17 || t == 18 || t == 19
        || t == 21;
}

bool isFloat(int t)
{
    return t == ado::adSingle || t == ado::adDouble || t == ado::adCurrency || t == ado::adNumeric || t == 14 || t == 139;
}

bool isDate(int t)
{
    return t == ado::adDate || t == 133 || t == 134 || t == 135;
}

// Text made of spaces counts as blank too: convert gives 0, false or no date for it, and the
// fill-ins of the runs replace it.
bool blank(const QVariant &v)
{
    return v.isNull() || !v.isValid() || v.toString().trimmed().isEmpty();
}

QString textOf(const QVariant &v)
{
    return Module1::NzText(v).toString();
}

// Row keys of the destination by the key column, for finding rows without a search.
QHash<QString, qsizetype> keyIndex(ado::Recordset &rs, int keyColumn)
{
    QHash<QString, qsizetype> index;
    const qsizetype n = rs.RecordCount();
    index.reserve(n);
    // Positions count from 1, as AbsolutePosition does, while valueAt counts rows from 0, hence p
    // - 1.
    for (qsizetype p = 1; p <= n; ++p) {
        const QString key = textOf(rs.valueAt(p - 1, keyColumn));
        // The first row of a repeated key wins: with "A1" at positions 3 and 8 the index holds 3,
        // and a run leaves row 8 alone. The match is exact, so "a1" is another key.
        if (!index.contains(key))
            index.insert(key, p);
    }
    return index;
}

}

QString ColumnTitle(const QString &column)
{
    for (const auto &p : titles())
        if (p.first.compare(column, Qt::CaseInsensitive) == 0)
            return p.second;
    return column;
}

// The title must match exactly, case included, unlike the name in ColumnTitle. Given "BarCode" it
// returns ProductCode, not the column of that name.
QString ColumnFromTitle(const QString &title)
{
    for (const auto &p : titles())
        if (p.second == title)
            return p.first;
    return title;
}

// ---- conversion -----------------------------------------------------------------------

bool TableImport::parseNumber(const QString &text, double &out)
{
    // The whole text, blanks around it aside: an optional sign, digits (in
    // comma groups of three, or plain), an optional decimal point and
    // digits, at least one digit before the exponent, an optional exponent;
    // read with "." as the decimal point, the commas left out. Read by hand,
    // not by a pattern: a file of 50,000 rows reads several numbers a row.
    const QStringView t = QStringView(text).trimmed();
    const qsizetype n = t.size();
    // Each character written stands for one character of the text, and commas are dropped, so n +
    // 1 places are enough.
    QVarLengthArray<char, 128> plain(n + 1);
    const auto digit = [&t](qsizetype i) { return t[i].unicode() >= u'0' && t[i].unicode() <= u'9'; };
    qsizetype i = 0, length = 0;
    // A minus is copied but a plus is only skipped, because from_chars refuses a leading plus.
    if (i < n && (t[i] == u'+' || t[i] == u'-')) {
        if (t[i] == u'-')
            plain[length++] = '-';
        ++i;
    }
    const qsizetype wholeStart = i;
    while (i < n && digit(i))
        plain[length++] = char(t[i++].unicode());
    const qsizetype wholeDigits = i - wholeStart;
    // Grouping needs one to three digits first and exactly three after each comma: "1,234,567" is
    // copied as 1234567, while "1234,567", "12,34" and "1,2345" are refused. A decimal comma as in
    // "1,5" is refused as well, not read as 15.
    if (i < n && t[i] == u',') {
        if (wholeDigits < 1 || wholeDigits > 3)
            return false;
        while (i < n && t[i] == u',') {
            for (qsizetype k = 1; k <= 3; ++k) {
                if (i + k >= n || !digit(i + k))
                    return false;
                plain[length++] = char(t[i + k].unicode());
            }
            i += 4;
        }
        if (i < n && digit(i))
            return false;
    }
    qsizetype fractionDigits = 0;
    if (i < n && t[i] == u'.') {
        plain[length++] = '.';
        ++i;
        for (; i < n && digit(i); ++fractionDigits)
            plain[length++] = char(t[i++].unicode());
    }
    // "5." and ".5" pass with one digit each; ".", "-" and an empty text end here.
    if (wholeDigits + fractionDigits == 0)
        return false;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        plain[length++] = 'e';
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            plain[length++] = char(t[i++].unicode());
        const qsizetype exponentStart = i;
        while (i < n && digit(i))
            plain[length++] = char(t[i++].unicode());
        if (i == exponentStart)
            return false;
    }
    // Anything left over refuses the whole text, so "12 kg" does not become 12.
    if (i != n)
        return false;
    double d = 0;
    // from_chars takes "." as the decimal point whatever the locale is, and reports "1e999" as out
    // of range. out is set only after this check, so a refused text leaves the caller's value as
    // it was.
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + length, d);
    if (ec != std::errc() || end != plain.data() + length || !std::isfinite(d))
        return false;
    out = d;
    return true;
}

// The text by which file rows and table rows are matched. Fifteen significant digits keep a number
// cell of 1234567 as "1234567", where QString's default of six would give "1.23457e+06" and miss
// the stored key. Text is given back untrimmed.
QString TableImport::keyText(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

// Turns a file value into what the column stores; false means it does not fit, and out is then
// left as it was. Blank is not a misfit: it gives 0, false, no date or an empty text, depending on
// the column's type.
bool TableImport::convert(const ColumnType &column, const QVariant &value, QVariant &out)
{
    const bool isNumber = value.typeId() == QMetaType::Double;
    // A spreadsheet's number cell may hold NaN or an infinity (written as
    // "NAN" or "INF"): no number a shop keeps, and each engine would store
    // it differently. Its row is refused, as a text that is no number is.
    if (isNumber && !std::isfinite(value.toDouble()))
        return false;
    if (isInteger(column.type) || isFloat(column.type)) {
        double d = 0;
        if (isNumber)
            d = value.toDouble();
        else if (!blank(value) && !parseNumber(value.toString(), d))
            return false;
        if (isInteger(column.type)) {
            // The bound lies just under 2^53 (about 9.007e15), up to which a double holds whole
            // numbers exactly, and keeps llround within 64 bits. Halves are rounded away from
            // zero: 2.5 gives 3 and -2.5 gives -3.
            if (std::fabs(d) > 9.0e15)
                return false;
            out = qint64(std::llround(d));
        } else {
            out = d;
        }
        return true;
    }
    if (column.type == ado::adBoolean) {
        double d = 0;
        if (isNumber) {
            out = value.toDouble() != 0;
        } else if (blank(value)) {
            out = false;
        } else {
            // Text is tried as a number first, so "-1" is true and "0" is false. Of the words only
            // True and Yes count as true, in upper or lower case; other text is stored as false
            // and is not refused.
            const QString t = value.toString().trimmed();
            if (parseNumber(t, d))
                out = d != 0;
            else
                out = t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0
                    || t.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0;
        }
        return true;
    }
    if (isDate(column.type)) {
        if (blank(value)) {
            out = QVariant();
            return true;
        }
        if (isNumber) {
            // A spreadsheet's date serial (days since 1899-12-30).
            const double days = value.toDouble();
            // A serial below 1, such as 0.5 (a time without a day), is refused, and so is one
            // above the last day of the year 9999.
            if (days < 1 || days > 2958465)
                return false;
            const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
            out = base.addMSecs(qint64(std::llround(days * 86400000.0)));
            return true;
        }
        const QString t = value.toString().trimmed();
        // The first format that fits the whole text wins. With slashes the month comes first:
        // "3/4/2024" is March 4, and "25/12/2024" fits none of them, so its row is refused.
        for (const QString &f : {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
                                 QStringLiteral("yyyy-MM-dd"), QStringLiteral("M/d/yyyy"), QStringLiteral("M/d/yyyy H:mm")}) {
            const QDateTime dt = QDateTime::fromString(t, f);
            if (dt.isValid()) {
                out = dt;
                return true;
            }
        }
        return false;
    }
    // Text.
    QString t;
    if (isNumber)
        t = QString::number(value.toDouble(), 'g', 15);
    else if (!blank(value))
        t = value.toString();
    // Text that is too long is cut without being reported: 60 characters for a column of size 50
    // keep the first 50. Columns of other text types are not cut.
    const bool sized = column.type == ado::adVarWChar || column.type == ado::adVarChar || column.type == ado::adBSTR;
    if (sized && column.size > 0 && t.size() > column.size)
        t.truncate(column.size);
    out = t;
    return true;
}

// ---- loading ---------------------------------------------------------------------------

namespace {

// Capture 1 is the table and capture 2 the tail with its leading blank: "SELECT * FROM Product
// WHERE Stock > 0" gives "Product" and " WHERE Stock > 0". openRows puts the two back together
// around its own column list.
const QRegularExpression &plainSelect()
{
    static const QRegularExpression plain(
        QStringLiteral("^\\s*select\\s+.+?\\s+from\\s+([A-Za-z_][A-Za-z0-9_]*)(\\s+(where|order\\s+by)\\s.*)?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return plain;
}

}

// The table's name only when the query has no WHERE or ORDER BY, otherwise empty. importRun takes
// its direct path on this answer, since importRows reads the whole table and would ignore a
// condition.
QString TableImport::plainTable() const
{
    const QRegularExpressionMatch m = plainSelect().match(pbSQLstring);
    return m.hasMatch() && m.captured(2).isEmpty() ? m.captured(1) : QString();
}

ado::RecordsetPtr TableImport::openRows(const QStringList &needed, bool columnsOnly) const
{
    // A run reads only the columns it finds, writes or fills in (the table's
    // key and the second column first), so that a wide table is not read
    // whole; a query that is not a plain selection from one table is read
    // as it stands.
    QString sql = pbSQLstring;
    const QRegularExpressionMatch m = plainSelect().match(pbSQLstring);
    if (m.hasMatch() && !needed.isEmpty() && destinationColumns.size() >= 2) {
        // The order of these two matters: the second column stays at position 1 of the result,
        // where importRun and importRows read it to fill an empty FullName. Positions after that
        // can differ from those in destinationColumns.
        QStringList columns{destinationColumns[0], destinationColumns[1]};
        for (const QString &n : needed) {
            const QString c = destinationName(n);
            // Empty map entries, "Nothing" and names the table lacks drop out here, so callers can
            // pass columnMap as it stands. A column that a run cannot do without is checked
            // afterwards by requireColumn.
            if (destinationColumns.contains(c) && !columns.contains(c, Qt::CaseInsensitive))
                columns << c;
        }
        // WHERE 0 = 1 yields the fields and their types without rows. It is added only when the
        // query has no tail of its own; with one, a columnsOnly call runs the query with its tail.
        sql = QStringLiteral("SELECT ") + columns.join(QLatin1Char(',')) + QStringLiteral(" FROM ") + m.captured(1)
            + (columnsOnly && m.captured(2).isEmpty() ? QStringLiteral(" WHERE 0 = 1") : m.captured(2));
    } else if (m.hasMatch() && columnsOnly && m.captured(2).isEmpty()) {
        sql = pbSQLstring.trimmed() + QStringLiteral(" WHERE 0 = 1");
    }
    ado::RecordsetPtr rs = ado::Recordset::create();
    // A static cursor has the row count and the positions that keyIndex and setAbsolutePosition
    // work with; under the batch lock the changes wait for UpdateBatch.
    rs->Open(sql, Module1::RequireConnection(), ado::adOpenStatic, ado::adLockBatchOptimistic);
    return rs;
}

void TableImport::openDestination()
{
    // With no needed columns named, openRows keeps the query's own column list, so its order
    // decides which columns count as first and second from here on.
    ado::RecordsetPtr rs = openRows({}, true);
    destinationColumns.clear();
    m_types.clear();
    for (int i = 0; i < rs->fieldCount(); ++i) {
        destinationColumns << rs->fieldName(i);
        m_types << ColumnType{rs->fieldType(i), rs->fieldSize(i)};
    }
}

bool TableImport::loadCsv(const QString &beginRowText, QString *error)
{
    bool ok = false;
    // Only whether the row is 2 or more is passed on: "2" and "5" give the same flag, and text
    // that is no whole number counts like row 1.
    const int begin = beginRowText.trimmed().toInt(&ok);
    return TableFiles::readCsv(pbFileName, ok && begin >= 2, source, error);
}

bool TableImport::loadWorkbook(QString *error)
{
    sheets = TableFiles::sheetNames(pbFileName, error);
    return !sheets.isEmpty();
}

bool TableImport::openSheet(const QString &sheet, QString *error)
{
    // A blank sheet name fails without setting an error text, so the caller cannot count on one
    // after false.
    if (sheet.trimmed().isEmpty())
        return false;
    if (!TableFiles::readSheet(pbFileName, sheet, source, error))
        return false;
    // Entry n of columnMap is the destination of source column n. The map is rebuilt for each
    // sheet from the settings Field0, Field1 and so on, which saveMap writes.
    columnMap.clear();
    for (int n = 0; n < source.columns.size(); ++n)
        columnMap << modINI::ReadIniValue(settingsFile(), settingsSection(), QStringLiteral("Field%1").arg(n), QString());
    // Defaults apply when nothing is stored for the first column. They set that entry to the key
    // column of the kind of record, and for items the price column too; the other entries keep
    // what was read.
    if (!columnMap.isEmpty() && columnMap[0].isEmpty()) {
        if (pbRegim == QLatin1String("Product")) {
            columnMap[0] = destinationName(QStringLiteral("ProductCode"));
            // The search starts at column 1, so a first column headed "List Price" cannot
            // overwrite the ProductCode entry just set. indexOf gives -1 when the header is
            // missing.
            const int list = int(source.columns.indexOf(QStringLiteral("List Price"), 1));
            if (list > 0)
                columnMap[list] = destinationName(QStringLiteral("ListPrice"));
        } else if (pbRegim == QLatin1String("Customer")) {
            columnMap[0] = destinationName(QStringLiteral("CustomNomer"));
        } else if (pbRegim == QLatin1String("Vendor")) {
            columnMap[0] = destinationName(QStringLiteral("VendorNomer"));
        }
    }
    return true;
}

// A mapped column shows as "header -> title", one set to "Nothing" as "header -> Nothing", and one
// without an entry, or with an entry the table lacks, as the bare header.
QString TableImport::caption(int sourceColumn) const
{
    const QString name = source.columns.value(sourceColumn);
    const QString entry = columnMap.value(sourceColumn);
    if (entry == QLatin1String("Nothing") || destinationColumns.contains(entry, Qt::CaseInsensitive))
        return name + QStringLiteral(" -> ") + ColumnTitle(entry);
    return name;
}

void TableImport::mapColumn(int sourceColumn, const QString &title)
{
    if (sourceColumn < 0 || sourceColumn >= columnMap.size())
        return;
    const QString column = destinationName(ColumnFromTitle(title));
    columnMap[sourceColumn] = column;
    // "Nothing" and the empty entry may stand on several source columns at once, so the others are
    // left alone for them.
    if (column.isEmpty() || column == QLatin1String("Nothing"))
        return;
    // A destination has one source only: if column 2 was mapped to ListPrice and column 5 now
    // takes it, entry 2 is emptied. Two sources would otherwise write the same field, the later
    // one winning.
    for (int i = 0; i < columnMap.size(); ++i)
        if (i != sourceColumn && sameName(columnMap[i], column))
            columnMap[i].clear();
}

void TableImport::saveMap() const
{
    // Empty entries are written as well, so that a mapping the user cleared replaces the one
    // stored earlier.
    for (int n = 0; n < columnMap.size(); ++n)
        modINI::WriteIniValue(settingsFile(), settingsSection(), QStringLiteral("Field%1").arg(n), columnMap[n]);
}

// Gives the name in the table's own spelling, or unchanged when the table has no such column.
// openRows depends on this, because its contains test is case-sensitive.
QString TableImport::destinationName(const QString &name) const
{
    for (const QString &c : destinationColumns)
        if (sameName(c, name))
            return c;
    return name;
}

bool TableImport::keyColumnMapped() const
{
    for (const QString &c : columnMap)
        if (sameName(c, pbKeyField))
            return true;
    return false;
}

// FullName, ProdType and Batch are not offered: the runs fill the first two when they are empty,
// and addRun sets Batch for items. "Nothing" is added last, as the choice that leaves a source
// column out.
QStringList TableImport::chooserTitles() const
{
    QStringList t;
    for (const QString &c : destinationColumns)
        if (!sameName(c, QStringLiteral("FullName")) && !sameName(c, QStringLiteral("ProdType"))
            && !sameName(c, QStringLiteral("Batch")))
            t << ColumnTitle(c);
    t << QStringLiteral("Nothing");
    return t;
}

// The key column is left out because an update finds its rows by it; updateQuestion lists what
// remains as the fields about to change.
QStringList TableImport::mappedColumns() const
{
    QStringList m;
    for (const QString &c : columnMap)
        if (!sameName(c, pbKeyField) && destinationColumns.contains(c, Qt::CaseInsensitive))
            m << c;
    return m;
}

QList<TableImport::Pair> TableImport::initialPairs() const
{
    QList<Pair> pairs;
    // Starts at 1, so the table's first column gets no pair. The other columns get one even
    // without a matching header; its source is then empty and the run passes over it.
    for (int i = 1; i < destinationColumns.size(); ++i) {
        Pair p;
        p.destination = destinationColumns[i];
        const QString title = ColumnTitle(p.destination);
        // Headers are compared with the title, not the column name: a header "Model" is paired
        // with Serial, and "BarCode" with ProductCode. The first matching header is taken.
        for (const QString &s : source.columns)
            if (s.compare(title, Qt::CaseInsensitive) == 0) {
                p.source = s;
                break;
            }
        pairs << p;
    }
    return pairs;
}

QString TableImport::pairText(const Pair &p)
{
    return p.source + QStringLiteral("-->") + ColumnTitle(p.destination);
}

QString TableImport::rejectedText(const QList<RejectedValue> &rejected)
{
    if (rejected.isEmpty())
        return {};
    // The count is of distinct rows, since one row can have several rejected values: two bad
    // values in row 4 and one in row 9 make 2 rows, though three lines follow.
    QString t = QStringLiteral("\r\n\r\n%1 row(s) were not written because a value does not fit its field:")
                    .arg(QSet<int>([&] {
                             QSet<int> s;
                             for (const RejectedValue &r : rejected)
                                 s.insert(r.row);
                             return s;
                         }()).size());
    int shown = 0;
    for (const RejectedValue &r : rejected) {
        // At most 20 values are listed: with 25 the loop stops at the 21st and adds "... and 5
        // more.", which counts values, not rows.
        if (++shown > 20) {
            t += QStringLiteral("\r\n... and %1 more.").arg(rejected.size() - 20);
            break;
        }
        // Title and value go into one arg call, which fills both places in a single pass. With
        // separate calls a "%3" inside the title would be taken for a placeholder.
        t += QStringLiteral("\r\nrow %1, %2: \"%3\"").arg(r.row).arg(ColumnTitle(r.column), r.value);
    }
    return t;
}

QString TableImport::importMessage(const Result &r)
{
    return QStringLiteral("It was added %1 and updated %2 records.").arg(r.added).arg(r.updated) + rejectedText(r.rejected);
}

QString TableImport::updateMessage(const Result &r)
{
    return QStringLiteral("Update %1 records. ").arg(r.updated) + rejectedText(r.rejected);
}

QString TableImport::addMessage(const Result &r)
{
    QString list;
    for (const QString &k : r.repeated)
        list += QStringLiteral(", ") + k;
    return QStringLiteral("Add %1 records. ").arg(r.added) + QStringLiteral("\r\n")
        + QStringLiteral("Repeated %1 records: ").arg(r.repeated.size()) + list + QStringLiteral(" were changed.")
        + rejectedText(r.rejected);
}

QString TableImport::noKeyPairMessage(const QString &key)
{
    return QStringLiteral("You can not import these records.You have to define a source field for the key field ") + key;
}

QString TableImport::noKeyColumnMessage(const QString &key)
{
    return QStringLiteral("The update without destination column  '") + key + QStringLiteral("' is impossible");
}

QString TableImport::updateQuestion(const QString &windowCaption) const
{
    QString t = windowCaption + QStringLiteral(" in the feilds: ") + QStringLiteral("\r\n");
    for (const QString &c : mappedColumns())
        t += c + QStringLiteral("; ") + QStringLiteral("\r\n");
    return t + QStringLiteral(" Continue?");
}

// ---- runs -------------------------------------------------------------------------------

int TableImport::keySource(const QList<Pair> *pairs) const
{
    // When pairs are given only they count; columnMap is used just for a null pointer. The answer
    // is -1 when the key is not mapped, has no source or names a header the file lacks, and a run
    // then returns before it sets ran.
    if (pairs) {
        for (const Pair &p : *pairs)
            if (sameName(p.destination, pbKeyField))
                return p.source.trimmed().isEmpty() ? -1 : int(source.columns.indexOf(p.source.trimmed()));
        return -1;
    }
    for (int i = 0; i < columnMap.size(); ++i)
        if (sameName(columnMap[i], pbKeyField))
            return i;
    return -1;
}

namespace {

// Collects one file row's converted values before anything is written. types has to describe the
// fields of rs in the same order, because both are indexed by the same column number; takeTypes
// sees to that.
struct Writer
{
    ado::Recordset &rs;
    const QList<TableImport::ColumnType> &types;
    // Converts every (destination column, source value); false with the
    // rejected values listed when one does not fit.
    bool convertAll(const QList<QPair<int, QVariant>> &in, QList<QPair<int, QVariant>> &out, int row,
                    QList<RejectedValue> &rejected) const
    {
        bool ok = true;
        out.clear();
        for (const auto &[column, value] : in) {
            QVariant v;
            // The loop goes on after a misfit so that the report names each bad value of the row.
            // out then holds empty entries too and may be used only when the result is true.
            if (!TableImport::convert(types.value(column), value, v)) {
                rejected << RejectedValue{row, rs.fieldName(column), value.toString()};
                ok = false;
            }
            out << qMakePair(column, v);
        }
        return ok;
    }
    // The source row's values for their destination columns (`links` holds
    // (destination, source) pairs), converted as convertAll does.
    bool convertRow(const QVariantList &row, const QList<QPair<int, int>> &links, QList<QPair<int, QVariant>> &out,
                    int line, QList<RejectedValue> &rejected)
    {
        in.clear();
        // A file row shorter than the header gives an empty value here, which convert treats as
        // blank.
        for (const auto &[d, s] : links)
            in << qMakePair(d, row.value(s));
        return convertAll(in, out, line, rejected);
    }
    QList<QPair<int, QVariant>> in; // reused from row to row
};

int requireColumn(ado::Recordset &rs, const QString &name)
{
    const int i = rs.fieldIndex(name);
    if (i < 0)
        throw missingColumn(name);
    return i;
}

// (destination column, source column) of the pairs with a source; a
// destination the table lacks throws.
QList<QPair<int, int>> pairLinks(ado::Recordset &rs, const QList<TableImport::Pair> &pairs, const QStringList &sourceColumns)
{
    QList<QPair<int, int>> links;
    for (const TableImport::Pair &p : pairs) {
        if (p.source.trimmed().isEmpty())
            continue;
        const int s = int(sourceColumns.indexOf(p.source.trimmed()));
        // The destination is checked even when the file lacks the source header, so a wrong table
        // column stops the run while a missing header only leaves its column out.
        const int d = requireColumn(rs, p.destination);
        if (s >= 0)
            links << qMakePair(d, s);
    }
    return links;
}

void itemFillIns(ado::Recordset &rs, bool fullNameFromName)
{
    // Both descriptions are read before either is set, so each is filled from the other's original
    // text. If both are blank, both stay blank.
    const QVariant po = rs.value(u"PODescription"), inv = rs.value(u"InvDescription");
    if (blank(po))
        rs.setValue(u"PODescription", inv);
    if (blank(inv))
        rs.setValue(u"InvDescription", po);
    // updateRun and addRun pass true. importRun passes false because it has already filled
    // FullName from the second column.
    if (fullNameFromName && blank(rs.value(u"FullName")))
        rs.setValue(u"FullName", rs.value(u"ProductName"));
    if (Module1::NzDouble(rs.value(u"ProdType")) == 0)
        rs.setValue(u"ProdType", 2);
}

}

QStringList TableImport::importColumns(const QList<Pair> &pairs) const
{
    // These names have to cover each column importRun and importRows ask requireColumn for. One
    // left out here would be missing from the narrowed query, and the run would throw although the
    // table has it.
    QStringList needed{pbKeyField, QStringLiteral("FullName"), QStringLiteral("TemplateKey")};
    for (const Pair &p : pairs)
        if (!p.source.trimmed().isEmpty())
            needed << p.destination;
    if (pbRegim == QLatin1String("Product"))
        needed << QStringLiteral("PODescription") << QStringLiteral("InvDescription") << QStringLiteral("ProdType");
    return needed;
}

// A narrowed query has other field positions than the full one, so the types are read again from
// the recordset of the run. From then on m_types matches that recordset and no longer
// destinationColumns.
void TableImport::takeTypes(const ado::Recordset &rs)
{
    m_types.clear();
    for (int i = 0; i < rs.fieldCount(); ++i)
        m_types << ColumnType{rs.fieldType(i), rs.fieldSize(i)};
}

QList<QPair<int, int>> TableImport::mappedLinks(ado::Recordset &rs) const
{
    QList<QPair<int, int>> links;
    // Both sizes limit the loop because loadCsv replaces source without rebuilding columnMap. The
    // key column is linked like the others, which is how addRun's changed keys reach the table.
    for (int s = 0; s < columnMap.size() && s < source.columns.size(); ++s)
        if (destinationColumns.contains(columnMap[s], Qt::CaseInsensitive))
            links << qMakePair(requireColumn(rs, columnMap[s]), s);
    return links;
}

// Looks up the bar code and key sources first, since refusingTakenBarCodes needs them only to name
// the file row after a failure.
TableImport::Result TableImport::runImport(const QList<Pair> &pairs)
{
    int codeSource = -1;
    for (const Pair &p : pairs)
        if (sameName(p.destination, QStringLiteral("ProductCode")) && !p.source.trimmed().isEmpty())
            codeSource = int(source.columns.indexOf(p.source.trimmed()));
    return refusingTakenBarCodes(codeSource, keySource(&pairs), false, [&] { return importRun(pairs); });
}

TableImport::Result TableImport::runUpdate()
{
    return refusingTakenBarCodes(mappedSource(QStringLiteral("ProductCode")), keySource(nullptr), false,
                                 [&] { return updateRun(); });
}

TableImport::Result TableImport::runAdd()
{
    return refusingTakenBarCodes(mappedSource(QStringLiteral("ProductCode")), keySource(nullptr), true,
                                 [&] { return addRun(); });
}

int TableImport::mappedSource(const QString &column) const
{
    for (int i = 0; i < columnMap.size(); ++i)
        if (sameName(columnMap[i], column))
            return i;
    return -1;
}

// Does the run and, if it fails on a bar code already taken, replaces that error with one naming
// the code and the file row. Other errors, and those of other kinds of record, pass through
// unchanged.
TableImport::Result TableImport::refusingTakenBarCodes(int codeSource, int keySrc, bool everyRowNew,
                                                       const std::function<Result()> &run) const
{
    try {
        return run();
    } catch (const ado::Error &e) {
        if (pbRegim != QLatin1String("Product") || !ItemBarCodes::isTaken(e))
            throw;
    }
    // The run's transaction is undone. The first file row whose bar code an
    // earlier row gives to another item, or another stored item holds (any
    // item, when every row adds one).
    QString code;
    int at = 0;
    const Schema::Table *product = Schema::table(QStringLiteral("Product"));
    if (codeSource >= 0 && keySrc >= 0 && product && product->column(pbKeyField)) {
        QHash<QString, QString> holder; // folded code → the key of the item holding it
        // The key column's name is taken from the schema, since it becomes part of the SQL text
        // and cannot be a bound value.
        const ado::QueryResult stored = Module1::RequireConnection()->query(
            QStringLiteral("SELECT ProductCode, %1 FROM Product WHERE ProductCode <> ''").arg(product->column(pbKeyField)->name));
        for (qsizetype i = 0; i < stored.rows; ++i)
            holder.insert(textOf(stored.value(i, 0)).toCaseFolded(), textOf(stored.value(i, 1)));
        for (qsizetype r = 0; r < source.rows.size() && code.isEmpty(); ++r) {
            const QString c = keyText(source.rows[r].value(codeSource)).trimmed();
            const QString key = keyText(source.rows[r].value(keySrc));
            if (c.isEmpty())
                continue;
            const auto held = holder.constFind(c.toCaseFolded());
            // If item A1 holds code 500 and file row 3 gives 500 to B2, the result is code 500 and
            // row 3. The same code on A1 itself is no clash unless every row adds an item.
            if (held != holder.constEnd() && (everyRowNew || !sameName(*held, key))) {
                code = c;
                at = int(r + 1);
            }
            // The row's own claim is remembered, so that a later row giving the same code to
            // another key is found as well.
            holder.insert(c.toCaseFolded(), key);
        }
    }
    // With no source for the code or the key, or no clash found, code is still empty and at is 0;
    // the refusal is raised all the same.
    throw ado::Error(ItemBarCodes::importRefusedText(code, at), QStringLiteral("Import"));
}

TableImport::Result TableImport::importRun(const QList<Pair> &pairs)
{
    Result result;
    const int keySrc = keySource(&pairs);
    if (keySrc < 0)
        return result;
    result.ran = true;
    const ado::ConnectionPtr &conn = Module1::RequireConnection();
    // On SQLite a plain selection goes to importRows, which works by rowid. The two paths carry
    // the same rules for keys, fill-ins and counts, so a change to one belongs in the other too.
    if (conn->engine() == ado::Engine::SQLite) {
        const QString table = plainTable();
        if (!table.isEmpty())
            return importRows(pairs, keySrc, table);
    }
    // Declared before any write, so an exception that leaves the method ends the transaction
    // without the commit at the end.
    ado::Transaction transaction(*conn);
    ado::RecordsetPtr rs = openRows(importColumns(pairs));
    takeTypes(*rs);
    const int keyColumn = requireColumn(*rs, pbKeyField);
    const int fullName = requireColumn(*rs, QStringLiteral("FullName"));
    const int templateKey = requireColumn(*rs, QStringLiteral("TemplateKey"));
    const bool items = pbRegim == QLatin1String("Product");
    if (items)
        for (const char *c : {"PODescription", "InvDescription", "ProdType"})
            requireColumn(*rs, QString::fromLatin1(c));
    const QList<QPair<int, int>> links = pairLinks(*rs, pairs, source.columns);
    QHash<QString, qsizetype> index = keyIndex(*rs, keyColumn);
    const QVariant formTemplate = Module1::FindTemplateKeyByFormName(pbRegim);
    Writer w{*rs, m_types};
    QList<QPair<int, QVariant>> out;
    const int count = int(source.rows.size());
    for (int r = 0; r < count; ++r) {
        if (progress)
            progress(r + 1, count);
        const QVariantList &row = source.rows[r];
        const QString key = keyText(row.value(keySrc));
        if (key.isEmpty())
            continue;
        // A row with a misfit is skipped whole, while the rows around it are still written and
        // committed.
        if (!w.convertRow(row, links, out, r + 1, result.rejected))
            continue;
        const auto found = index.constFind(key);
        if (found == index.constEnd()) {
            rs->AddNew();
            // The new row joins the index at once, so a second file row with the same key updates
            // it: a new key that comes twice counts as one added and one updated.
            index.insert(key, rs->AbsolutePosition());
            ++result.added;
        } else {
            rs->setAbsolutePosition(*found);
            ++result.updated;
        }
        for (const auto &[d, v] : std::as_const(out))
            rs->setValue(d, v);
        // Comes after the file's values, so a FullName from the file wins; only a blank one takes
        // the second column of the query.
        if (blank(rs->value(fullName)))
            rs->setValue(fullName, rs->value(1));
        if (Module1::NzDouble(rs->value(templateKey)) == 0)
            rs->setValue(templateKey, formTemplate);
        if (items)
            itemFillIns(*rs, false);
        rs->Update();
    }
    // Update closes the edit of one row; the collected rows go to the database here, before the
    // commit.
    if (result.added + result.updated > 0)
        rs->UpdateBatch();
    transaction.commit();
    return result;
}

TableImport::Result TableImport::importRows(const QList<Pair> &pairs, int keySrc, const QString &table)
{
    // The same run as through a recordset, without building one over the
    // table: one pass reads the keys with their row numbers (and the run's
    // columns of the rows the file names), and each file row is written at
    // once by a bound INSERT or an UPDATE by row number (the connection keeps
    // them prepared) inside the run's transaction. Values go through the
    // conversions a recordset applies; an update writes the columns it
    // changes.
    Result result;
    result.ran = true;
    ado::Connection &conn = *Module1::RequireConnection();
    ado::Transaction transaction(conn);
    const bool items = pbRegim == QLatin1String("Product");
    ado::RecordsetPtr rs = openRows(importColumns(pairs), true);
    const int width = rs->fieldCount();
    takeTypes(*rs);
    const int keyColumn = requireColumn(*rs, pbKeyField);
    const int fullName = requireColumn(*rs, QStringLiteral("FullName"));
    const int templateKey = requireColumn(*rs, QStringLiteral("TemplateKey"));
    int po = -1, inv = -1, prodType = -1;
    if (items) {
        po = requireColumn(*rs, QStringLiteral("PODescription"));
        inv = requireColumn(*rs, QStringLiteral("InvDescription"));
        prodType = requireColumn(*rs, QStringLiteral("ProdType"));
    }
    const QList<QPair<int, int>> links = pairLinks(*rs, pairs, source.columns);
    QStringList names;
    for (int c = 0; c < width; ++c)
        names << conn.quoteName(rs->fieldName(c));
    const QString quotedTable = conn.quoteName(table);

    // Stored and new values both pass through this conversion to the column's type, so that same
    // can compare like with like.
    auto as = [&](int column, const QVariant &v) { return ado::Recordset::converted(v, m_types[column].type); };

    // Key → row number, the first row of a key as the table is read, for
    // the keys the file holds. The run's columns are kept for those rows
    // (the rows it may update) and for the rows it adds under a key that
    // comes again in the file.
    QHash<QString, int> fileKeys; // key → its rows in the file
    fileKeys.reserve(source.rows.size());
    for (const QVariantList &row : std::as_const(source.rows))
        ++fileKeys[keyText(row.value(keySrc))];
    QHash<QString, qint64> index;
    index.reserve(fileKeys.size());
    QHash<qint64, std::vector<QVariant>> current;
    conn.readRows(QStringLiteral("SELECT rowid, ") + names.join(QLatin1Char(',')) + QStringLiteral(" FROM ") + quotedTable,
                  {}, [&](const ado::RowReader &r) {
                      const int k = 1 + keyColumn;
                      const QString key = r.kind(k) == ado::CellStore::Text ? r.text(k) : textOf(r.value(k));
                      // Keeps the first table row of a key, as keyIndex does, and skips rows the
                      // file does not name, so memory grows with the file and not with the table.
                      if (!fileKeys.contains(key) || index.contains(key))
                          return;
                      const qint64 rowid = r.intValue(0);
                      index.insert(key, rowid);
                      std::vector<QVariant> values(static_cast<size_t>(width));
                      // Field 0 of the query is the rowid, so column c of the run is read at 1 +
                      // c.
                      for (int c = 0; c < width; ++c)
                          values[size_t(c)] = as(c, r.value(1 + c));
                      current.insert(rowid, std::move(values));
                  });
    const QVariant formTemplate = Module1::FindTemplateKeyByFormName(pbRegim);
    // Null equals only null, so a change from null to an empty text is written. Values of
    // different types are compared by their text: an int 5 and a 64-bit 5 count as equal.
    auto same = [](const QVariant &a, const QVariant &b) {
        if (a.isNull() || !a.isValid() || b.isNull() || !b.isValid())
            return (a.isNull() || !a.isValid()) == (b.isNull() || !b.isValid());
        return a.typeId() == b.typeId() ? a == b : a.toString() == b.toString();
    };

    Writer w{*rs, m_types};
    QList<QPair<int, QVariant>> out;
    std::vector<QVariant> stored(static_cast<size_t>(width)), now(static_cast<size_t>(width));
    QByteArray shape;
    QHash<QByteArray, QString> insertTexts, updateTexts;
    QVariantList params;
    const int count = int(source.rows.size());
    for (int r = 0; r < count; ++r) {
        if (progress)
            progress(r + 1, count);
        const QVariantList &row = source.rows[r];
        const QString key = keyText(row.value(keySrc));
        if (key.isEmpty())
            continue;
        if (!w.convertRow(row, links, out, r + 1, result.rejected))
            continue;
        const auto found = index.constFind(key);
        const bool adding = found == index.constEnd();
        // A new row starts from empty values, so nothing from the previous file row reaches it and
        // the fill-ins see its gaps.
        std::fill(stored.begin(), stored.end(), QVariant());
        if (!adding) {
            const auto held = current.constFind(*found);
            if (held == current.constEnd())
                throw ado::Error(QStringLiteral("Row cannot be located for updating. Some values may have been changed "
                                                "since it was last read."),
                                 QStringLiteral("ADODB.Recordset"), -2147217864);
            stored = *held;
        }
        // now is the row as it will be and stored the row as it is; the fill-ins work on now, and
        // the difference between the two decides what an update writes.
        now = stored;
        for (const auto &[d, v] : std::as_const(out))
            now[size_t(d)] = as(d, v);
        if (blank(now[size_t(fullName)]))
            now[size_t(fullName)] = as(fullName, now[1]);
        if (Module1::NzDouble(now[size_t(templateKey)]) == 0)
            now[size_t(templateKey)] = as(templateKey, formTemplate);
        if (items) {
            // Copies, because the first assignment below changes the value the second one would
            // otherwise read.
            const QVariant poText = now[size_t(po)], invText = now[size_t(inv)];
            if (blank(poText))
                now[size_t(po)] = as(po, invText);
            if (blank(invText))
                now[size_t(inv)] = as(inv, poText);
            if (Module1::NzDouble(now[size_t(prodType)]) == 0)
                now[size_t(prodType)] = as(prodType, 2);
        }
        // The columns written, as a mask: rows of the same shape share one
        // statement text, built once.
        shape.fill('0', width);
        params.clear();
        if (adding) {
            for (int c = 0; c < width; ++c) {
                const QVariant &v = now[size_t(c)];
                // Empty columns are left out of the INSERT, so the table's own defaults apply to
                // them.
                if (v.isNull() || !v.isValid())
                    continue;
                shape[c] = '1';
                params << v;
            }
            QString &sql = insertTexts[shape];
            // With four columns of which the first and third have values, the mask is "1010" and
            // the text "INSERT INTO t (c0,c2) VALUES (?,?)". params was filled in the same column
            // order, so marks and values agree.
            if (sql.isEmpty()) {
                QStringList columns, marks;
                for (int c = 0; c < width; ++c)
                    if (shape.at(c) == '1') {
                        columns << names[c];
                        marks << QStringLiteral("?");
                    }
                sql = columns.isEmpty() ? QStringLiteral("INSERT INTO ") + quotedTable + QStringLiteral(" DEFAULT VALUES")
                                        : QStringLiteral("INSERT INTO ") + quotedTable + QStringLiteral(" (")
                        + columns.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") + marks.join(QLatin1Char(','))
                        + QLatin1Char(')');
            }
            conn.Execute(sql, params);
            // Has to follow the INSERT directly, before another insert on the connection changes
            // the number.
            const qint64 rowid = conn.lastInsertRowId();
            index.insert(key, rowid);
            // Only a key that comes again in the file will need these values for its update; for
            // the others they are not kept.
            if (fileKeys.value(key) > 1)
                current.insert(rowid, now);
            ++result.added;
            continue;
        }
        // Counted even when nothing differs, so the number means file rows that found their
        // record, as in importRun, not statements executed.
        ++result.updated;
        for (int c = 0; c < width; ++c) {
            if (same(now[size_t(c)], stored[size_t(c)]))
                continue;
            shape[c] = '1';
            params << now[size_t(c)];
        }
        if (params.isEmpty())
            continue;
        // The row number goes last because its mark stands in the WHERE clause after the SET
        // marks. It is added after the empty test, which would otherwise never hold.
        params << *found;
        QString &sql = updateTexts[shape];
        if (sql.isEmpty()) {
            QStringList sets;
            for (int c = 0; c < width; ++c)
                if (shape.at(c) == '1')
                    sets << names[c] + QStringLiteral(" = ?");
            sql = QStringLiteral("UPDATE ") + quotedTable + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
                + QStringLiteral(" WHERE rowid = ?");
        }
        // No row changed means the record is gone; the error ends the run without its commit.
        if (conn.Execute(sql, params) == 0)
            throw ado::Error(QStringLiteral("Row cannot be located for updating. Some values may have been changed "
                                            "since it was last read."),
                             QStringLiteral("ADODB.Recordset"), -2147217864);
        // Keeps the held values current, so that a later file row with this key is compared with
        // what was just written.
        current[*found] = now;
    }
    transaction.commit();
    return result;
}

TableImport::Result TableImport::updateRun()
{
    Result result;
    const int keySrc = keySource(nullptr);
    if (keySrc < 0)
        return result;
    result.ran = true;
    const ado::ConnectionPtr &conn = Module1::RequireConnection();
    ado::Transaction transaction(*conn);
    // The map goes in whole, with its empty and "Nothing" entries, which openRows drops.
    QStringList needed = columnMap;
    needed << pbKeyField;
    if (pbRegim == QLatin1String("Product"))
        needed << QStringList{"ProductName", "FullName", "PODescription", "InvDescription", "ProdType"};
    ado::RecordsetPtr rs = openRows(needed);
    takeTypes(*rs);
    const int keyColumn = requireColumn(*rs, pbKeyField);
    const bool items = pbRegim == QLatin1String("Product");
    if (items)
        for (const char *c : {"ProductName", "FullName", "PODescription", "InvDescription", "ProdType"})
            requireColumn(*rs, QString::fromLatin1(c));
    const QList<QPair<int, int>> links = mappedLinks(*rs);
    // Constant here, unlike in the other runs, because an update adds no rows.
    const QHash<QString, qsizetype> index = keyIndex(*rs, keyColumn);
    Writer w{*rs, m_types};
    QList<QPair<int, QVariant>> out;
    const int count = int(source.rows.size());
    for (int r = 0; r < count; ++r) {
        if (progress)
            progress(r + 1, count);
        const QVariantList &row = source.rows[r];
        const QString key = keyText(row.value(keySrc));
        if (key.trimmed().isEmpty())
            continue;
        const auto found = index.constFind(key);
        // A key the table does not have is passed over without being counted or reported. As the
        // conversion comes later, misfits are listed only for rows that would have been updated.
        if (found == index.constEnd())
            continue;
        if (!w.convertRow(row, links, out, r + 1, result.rejected))
            continue;
        rs->setAbsolutePosition(*found);
        for (const auto &[d, v] : std::as_const(out))
            rs->setValue(d, v);
        if (items)
            itemFillIns(*rs, true);
        rs->Update();
        ++result.updated;
    }
    if (result.updated > 0)
        rs->UpdateBatch();
    transaction.commit();
    return result;
}

// Each file row with a key becomes a new record, even if its key exists already; the key then gets
// a suffix and the original is listed in repeated.
TableImport::Result TableImport::addRun()
{
    Result result;
    const int keySrc = keySource(nullptr);
    if (keySrc < 0)
        return result;
    result.ran = true;
    const ado::ConnectionPtr &conn = Module1::RequireConnection();
    ado::Transaction transaction(*conn);
    QStringList needed = columnMap;
    needed << pbKeyField;
    if (pbRegim == QLatin1String("Product"))
        needed << QStringList{"ProductName", "FullName", "PODescription", "InvDescription", "ProdType", "Batch"};
    else
        needed << QStringList{"FullName", "CustomNomer", "VendorNomer"};
    ado::RecordsetPtr rs = openRows(needed);
    takeTypes(*rs);
    const int keyColumn = requireColumn(*rs, pbKeyField);
    const bool items = pbRegim == QLatin1String("Product");
    if (items)
        for (const char *c : {"ProductName", "FullName", "PODescription", "InvDescription", "ProdType", "Batch"})
            requireColumn(*rs, QString::fromLatin1(c));
    // For customers and vendors this column supplies an empty FullName further down. Both number
    // columns were asked for above, and openRows leaves out the one the table lacks.
    const QString numberColumn = pbRegim == QLatin1String("Customer") ? QStringLiteral("CustomNomer")
        : pbRegim == QLatin1String("Vendor")                         ? QStringLiteral("VendorNomer")
                                                                     : QString();
    const int fullName = numberColumn.isEmpty() ? -1 : requireColumn(*rs, QStringLiteral("FullName"));
    const int number = numberColumn.isEmpty() ? -1 : requireColumn(*rs, numberColumn);
    const QList<QPair<int, int>> links = mappedLinks(*rs);
    QHash<QString, qsizetype> index = keyIndex(*rs, keyColumn);
    Writer w{*rs, m_types};
    QList<QPair<int, QVariant>> out;
    const int count = int(source.rows.size());
    for (int r = 0; r < count; ++r) {
        if (progress)
            progress(r + 1, count);
        // A reference, not a copy: the keys typed in or suffixed below are stored in source and
        // reach the table through the links.
        QVariantList &row = source.rows[r];
        QString key = keyText(row.value(keySrc));
        if (key.trimmed().isEmpty()) {
            QString prompt, joined;
            for (const QVariant &v : std::as_const(row)) {
                prompt += QStringLiteral(" : ") + keyText(v);
                joined += keyText(v);
            }
            // The question is asked only for rows with some content, so empty lines at the end of
            // a sheet pass silently. The prompt shows the row's values, and a blank answer skips
            // the row.
            if (!joined.trimmed().isEmpty() && askKey) {
                key = askKey(prompt);
                row[keySrc] = key;
            }
        }
        if (key.trimmed().isEmpty())
            continue;
        QString added = key;
        const bool taken = index.contains(key);
        if (taken) {
            // Tries "A1#1", "A1#2" and so on until one is free. The index also holds the rows
            // added by this run, so three file rows "A1" on an empty table become "A1", "A1#1" and
            // "A1#2".
            for (int n = 1;; ++n) {
                added = key + QLatin1Char('#') + QString::number(n);
                if (!index.contains(added))
                    break;
            }
            row[keySrc] = added;
        }
        // Converted after the renaming, so a suffixed key is checked against its field like other
        // values. A refused row has not entered the index yet, and its name stays free for the
        // next one.
        if (!w.convertRow(row, links, out, r + 1, result.rejected))
            continue;
        if (taken)
            result.repeated << key;
        rs->AddNew();
        index.insert(added, rs->AbsolutePosition());
        ++result.added;
        for (const auto &[d, v] : std::as_const(out))
            rs->setValue(d, v);
        if (items) {
            itemFillIns(*rs, true);
            // Set after the file's values, so it replaces a Batch that came from the file.
            rs->setValue(u"Batch", InitialReceiving::StagedBatch);
        } else if (blank(rs->value(fullName))) {
            rs->setValue(fullName, rs->value(number));
        }
        rs->Update();
    }
    if (result.added > 0)
        rs->UpdateBatch();
    transaction.commit();
    return result;
}

}
