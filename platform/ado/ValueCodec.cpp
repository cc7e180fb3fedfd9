/*
 * Moves values between QVariant and the two database engines, and fills a QueryResult from what
 * they return. For SQLite, one step is taken first, then the columns are described, the rows are
 * copied into the CellStore, and columns without a declared type get one from the stored values. A
 * server result is already complete, so one pass over the columns and one over the cells is
 * enough. Both readers share the ISO date parser, and both parameter writers share toSqlText.
 */
#include "platform/ado/ValueCodec.h"

#include "platform/ado/SqlDialect.h"

#include <QStringEncoder>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <string>
#include <unordered_map>
#include <utility>

namespace ado::ValueCodec {

namespace {

// Reads exactly n characters as an unsigned number: "07" gives 7, while "1-" gives -1. A valid
// result is never negative, so callers can read several parts and test the signs afterwards.
inline int digits(const char *p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// A server's whole number and decimal texts. The plain forms it sends
// ("-12", "10.5000", "1e+20") are read directly; anything else (a sign "+",
// spaces, "Infinity", a number out of range) is read as QByteArray reads it,
// which gives the same value for the plain forms too, at several times the
// cost (it goes through the locale's number reader).
inline qint64 pgInteger(const char *p, int n)
{
    qint64 v = 0;
    const auto [end, ec] = std::from_chars(p, p + n, v);
    // The end is compared as well because from_chars stops quietly at the first character it
    // cannot use: "12.5" would otherwise pass as 12.
    if (ec == std::errc() && end == p + n)
        return v;
    return QByteArray::fromRawData(p, n).toLongLong();
}

inline double pgDouble(const char *p, int n)
{
    double v = 0;
    const auto [end, ec] = std::from_chars(p, p + n, v);
    if (ec == std::errc() && end == p + n && std::isfinite(v))
        return v;
    return QByteArray::fromRawData(p, n).toDouble();
}

// Expression columns carry no declared type: take it from the first value.
void inferTypesOf(QueryResult &out, const std::vector<bool> &undeclared)
{
    const qsizetype cols = qsizetype(out.columns.size());
    for (qsizetype c = 0; c < cols; ++c) {
        if (!undeclared[c])
            continue;
        ColumnInfo &col = out.columns[c];
        // A column without a declared type and without a value is a computed
        // text, as it would be with one.
        col.type = adVarWChar;
        col.definedSize = 255;
        // The first value found decides alone: 1 followed by 2.5 makes the column adInteger. If
        // the first thousand rows are all null, the text type set above stays.
        for (qsizetype r = 0; r < out.rows && r < 1000; ++r) {
            const CellStore::Kind k = out.cells.kind(r, int(c));
            if (k == CellStore::Null)
                continue;
            const QVariant v = out.cells.get(r, int(c));
            col.definedSize = 0;
            switch (v.typeId()) {
            case QMetaType::Int: case QMetaType::LongLong: col.type = adInteger; break;
            case QMetaType::Double: col.type = adDouble; break;
            case QMetaType::QByteArray: col.type = adLongVarBinary; break;
            case QMetaType::QDateTime: col.type = adDate; break;
            default: col.type = adVarWChar; col.definedSize = 255; break;
            }
            break;
        }
    }
}

}

// Several tests look for a fragment anywhere in the base name and the first hit wins, so their
// order matters. Unknown names end as text, and the size stays 0 for every type but adVarWChar.
int typeFromDeclared(const QByteArray &declaredIn, int *size)
{
    *size = 0;
    const QByteArray declared = declaredIn.trimmed().toLower();
    if (declared.isEmpty())
        return adVarWChar;
    const qsizetype paren = declared.indexOf('(');
    const QByteArray base = (paren >= 0 ? declared.left(paren) : declared).trimmed();
    // Takes the first number inside the parentheses: "varchar(40)" gives 40. "varchar(max)" holds
    // no number and gives 0, so it ends with the default size of 255.
    const int n = paren >= 0 ? declared.mid(paren + 1).split(')').value(0).split(',').value(0).trimmed().toInt() : 0;
    auto has = [&](const char *w) { return base.contains(w); };
    // Has to come before the search for "int", which would also match "smallint", "tinyint" and
    // "int2".
    if (base == "smallint" || base == "tinyint" || base == "byte" || base == "int2")
        return adSmallInt;
    if (has("bit") || base == "yesno" || base == "boolean" || base == "bool" || base == "logical")
        return adBoolean;
    if (has("int") || base == "counter" || base == "long" || base == "autoincrement")
        return adInteger;
    if (has("real") || has("floa") || has("doub") || base == "numeric" || base == "decimal" || base == "money"
        || base == "currency" || base == "single")
        return adDouble;
    if (has("date") || has("time"))
        return adDate;
    if (has("blob") || has("binary") || base == "image" || base == "bytea" || base == "longbinary")
        return adLongVarBinary;
    if (base == "memo" || base == "text" || base == "longtext" || base == "ntext" || base == "clob") {
        if (n > 0) { *size = n; return adVarWChar; }
        return adLongVarWChar;
    }
    *size = n > 0 ? n : 255;
    return adVarWChar;
}

QDateTime parseIsoDateTime(const char *p, int n)
{
    // yyyy-MM-dd[ HH:mm[:ss[.fff…]]] (also with a T)
    if (n < 10 || p[4] != '-' || p[7] != '-')
        return {};
    const int y = digits(p, 4), m = digits(p + 5, 2), d = digits(p + 8, 2);
    int hh = 0, mm = 0, ss = 0, ms = 0;
    if (n >= 16 && (p[10] == ' ' || p[10] == 'T') && p[13] == ':') {
        hh = digits(p + 11, 2);
        mm = digits(p + 14, 2);
        if (n >= 19 && p[16] == ':')
            ss = digits(p + 17, 2);
        if (n >= 21 && p[19] == '.') {
            int k = 20, scale = 100;
            // The scale falls from 100 to 10, 1 and then 0, so ".1234" gives 100 + 20 + 3 + 0 =
            // 123. Digits after the third are cut off, not rounded, and ms cannot pass 999.
            while (k < n && p[k] >= '0' && p[k] <= '9') {
                ms += (p[k] - '0') * scale;
                scale /= 10;
                ++k;
            }
        }
    }
    if (y < 0 || m < 0 || d < 0 || hh < 0 || mm < 0 || ss < 0)
        return {};
    const QDate date(y, m, d);
    const QTime time(hh, mm, ss, ms);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

QString toSqlText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return SqlDialect::isoLiteral(value.toDateTime());
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    case QMetaType::Double:
    case QMetaType::Float:
        // Seventeen significant digits are enough for a double to read back as the same value; 0.1
        // is written as 0.10000000000000001.
        return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return value.toString();
    }
}

// The index counts from 1, as SQLite numbers its parameters. An invalid QVariant is bound as NULL,
// while an empty text or byte array is bound with length zero, which SQLite keeps apart from NULL.
void bindSqlite(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    if (!value.isValid()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
        break;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char: case QMetaType::UChar:
    case QMetaType::Long: case QMetaType::ULong:
        sqlite3_bind_int64(stmt, index, value.toLongLong());
        break;
    case QMetaType::Double: case QMetaType::Float:
        sqlite3_bind_double(stmt, index, value.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite take its own copy during the call; b is gone at the end of
        // this block, before the statement is stepped.
        sqlite3_bind_blob64(stmt, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QString: {
        // A text of a line is short: converted on the stack, the engine
        // copies it.
        const QString s = value.toString();
        char buffer[768];
        // One UTF-16 unit becomes at most three UTF-8 bytes (a surrogate pair takes four for its
        // two units). So 256 units fit the 768 bytes, and 257 go through the heap copy below.
        if (s.size() * 3 <= qsizetype(sizeof buffer)) {
            QStringEncoder encoder(QStringEncoder::Utf8);
            const char *end = encoder.appendToBuffer(buffer, s);
            sqlite3_bind_text64(stmt, index, buffer, sqlite3_uint64(end - buffer), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        const QByteArray t = s.toUtf8();
        sqlite3_bind_text64(stmt, index, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    default: {
        const QByteArray t = toSqlText(value).toUtf8();
        sqlite3_bind_text64(stmt, index, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    }
}

void readSqliteColumns(sqlite3_stmt *stmt, QueryResult &out, SqliteColumns &kinds)
{
    const int cols = sqlite3_column_count(stmt);
    out.columns.resize(cols);
    std::vector<bool> &undeclared = kinds.undeclared;
    std::vector<bool> &isDate = kinds.isDate;
    undeclared.assign(cols, false);
    isDate.assign(cols, false);
    for (int c = 0; c < cols; ++c) {
        ColumnInfo &col = out.columns[c];
        col.name = QString::fromUtf8(sqlite3_column_name(stmt, c));
        const char *decl = sqlite3_column_decltype(stmt, c);
        // SQLite gives a declared type only for a result that is directly a table's column. For an
        // expression it returns null, and the type is settled once rows are stored.
        if (decl) {
            // A schema declares a few dozen types, and a statement run row by
            // row reads its columns on every run: each text is read once.
            thread_local std::unordered_map<std::string, std::pair<int, int>> declaredTypes;
            std::string key(decl);
            auto known = declaredTypes.find(key);
            if (known == declaredTypes.end()) {
                int size = 0;
                const int type = typeFromDeclared(QByteArray(decl), &size);
                // Keeps the cache bounded. Clearing invalidates the iterator, which is harmless
                // because the next statement sets it again.
                if (declaredTypes.size() > 1024)
                    declaredTypes.clear();
                known = declaredTypes.emplace(std::move(key), std::pair<int, int>(type, size)).first;
            }
            col.type = known->second.first;
            col.definedSize = known->second.second;
        } else {
            undeclared[c] = true;
        }
        // The test of decl keeps expression columns out, whatever type they hold at this point, so
        // a date computed by an expression is stored as text.
        isDate[c] = col.type == adDate && decl;
        if (const char *t = sqlite3_column_table_name(stmt, c))
            col.baseTable = QString::fromUtf8(t);
        if (const char *o = sqlite3_column_origin_name(stmt, c))
            col.baseColumn = QString::fromUtf8(o);
    }
    out.cells.reset(cols);
}

int readSqliteRows(sqlite3_stmt *stmt, CellStore &cells, const std::vector<bool> &isDate, qsizetype max, int stepped)
{
    const int cols = int(isDate.size());
    // Each value is read through its sqlite3_value: one call for its type
    // and one for its contents, where the column functions check the
    // statement and the column again on every call. The values are used
    // before the next step only, on the connection's one thread.
    int rc = SQLITE_ROW;
    for (qsizetype n = 0; max < 0 || n < max; ++n) {
        // A step already taken serves the first round only; the -1 set next makes later rounds
        // step for themselves. Stepping at once instead would lose the first row.
        rc = stepped >= 0 ? stepped : sqlite3_step(stmt);
        stepped = -1;
        // The end of the rows and an error both leave the loop here, and the returned code tells
        // them apart.
        if (rc != SQLITE_ROW)
            break;
        // The row starts with its cells unset, so the switch below has to write each one, NULL
        // included.
        const qsizetype row = cells.appendUnsetRow();
        const CellStore::RowCells cell = cells.rowCells(row);
        for (int c = 0; c < cols; ++c) {
            sqlite3_value *v = sqlite3_column_value(stmt, c);
            switch (sqlite3_value_type(v)) {
            case SQLITE_INTEGER:
                cell.setInt(c, sqlite3_value_int64(v));
                break;
            case SQLITE_FLOAT:
                cell.setDouble(c, sqlite3_value_double(v));
                break;
            case SQLITE_TEXT: {
                const char *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
                // Asked for after the text, because sqlite3_value_text may convert the value and
                // the count has to be that of the UTF-8 form.
                const int n = sqlite3_value_bytes(v);
                if (isDate[c]) {
                    const QDateTime dt = parseIsoDateTime(p, n);
                    if (dt.isValid()) {
                        cells.setDate(row, c, dt.date().toJulianDay(), dt.time().msecsSinceStartOfDay());
                        break;
                    }
                }
                if (n <= CellStore::kShortText)
                    cell.setShortText(c, p, n);
                else
                    cells.setText(row, c, p, n);
                break;
            }
            case SQLITE_BLOB: {
                const char *p = static_cast<const char *>(sqlite3_value_blob(v));
                cells.setBoxed(row, c, QByteArray(p, sqlite3_value_bytes(v)));
                break;
            }
            default:
                cell.setNull(c);
                break;
            }
        }
    }
    return rc;
}

// The scan is bounded by out.rows, not by the row count of the cells, so a caller that reads in
// pieces has to set out.rows first.
void inferTypes(QueryResult &out, const std::vector<bool> &undeclared)
{
    inferTypesOf(out, undeclared);
}

void readSqlite(sqlite3_stmt *stmt, QueryResult &out)
{
    // The first step comes before the columns are read: a statement kept
    // prepared is prepared anew there when the schema has changed, and the
    // columns are then those of the new one.
    const int first = sqlite3_step(stmt);
    SqliteColumns kinds;
    readSqliteColumns(stmt, out, kinds);
    readSqliteRows(stmt, out.cells, kinds.isDate, -1, first);
    out.rows = out.cells.rowCount();
    inferTypes(out, kinds.undeclared);
}


// A null value and an empty text both return an empty array, so the caller has to look at isNull.
// Byte arrays go as binary; the rest goes as text.
QByteArray pgParam(const QVariant &value, bool *isNull, bool *binary)
{
    *isNull = !value.isValid();
    *binary = false;
    if (*isNull)
        return {};
    if (value.typeId() == QMetaType::QByteArray) {
        *binary = true;
        return value.toByteArray();
    }
    return toSqlText(value).toUtf8();
}

void readPg(pg_result *res, QueryResult &out, const std::function<QString(const QString &)> &canonical)
{
    const int cols = PQnfields(res);
    const int rows = PQntuples(res);
    out.columns.resize(cols);
    std::vector<Oid> oids(cols);
    for (int c = 0; c < cols; ++c) {
        ColumnInfo &col = out.columns[c];
        if (canonical)
            col.name = canonical(QString::fromUtf8(PQfname(res, c)));
        const Oid oid = PQftype(res, c);
        oids[c] = oid;
        const int mod = PQfmod(res, c);
        // These groups have to agree with those of the cell loop below: a column announced as
        // adDouble gets its cells through setDouble. Type 25 differs only in the announced type;
        // its cells take the default text branch.
        switch (oid) {
        case 16: col.type = adBoolean; break;
        case 17: col.type = adLongVarBinary; break;
        case 21: col.type = adSmallInt; break;
        case 20: case 23: case 26: col.type = adInteger; break;
        case 700: case 701: case 790: case 1700: col.type = adDouble; break;
        case 1082: case 1114: case 1184: col.type = adDate; break;
        case 25: col.type = adLongVarWChar; break;
        default:
            col.type = adVarWChar;
            // The server's modifier for a sized text is its length plus 4, so varchar(50) reports
            // 54 and gives 50. Without a limit it reports -1 and the size is 255.
            col.definedSize = mod > 4 ? mod - 4 : 255;
            break;
        }
        col.pgTable = PQftable(res, c);
        col.pgColumn = PQftablecol(res, c);
    }
    CellStore &cells = out.cells;
    cells.reset(cols);
    for (int r = 0; r < rows; ++r) {
        const qsizetype row = cells.appendRow();
        for (int c = 0; c < cols; ++c) {
            // A null cell stays as appendRow made it, which is why this loop does not start from
            // an unset row as the SQLite reader does.
            if (PQgetisnull(res, r, c))
                continue;
            const char *p = PQgetvalue(res, r, c);
            const int n = PQgetlength(res, r, c);
            switch (oids[c]) {
            case 16: cells.setBoxed(row, c, p[0] == 't'); break;
            case 17: {
                const QByteArray hex = QByteArray::fromRawData(p, n);
                // In the hex form "\x4142" becomes the two bytes "AB". Without the prefix the
                // characters themselves are copied as the bytes.
                cells.setBoxed(row, c, hex.startsWith("\\x") ? QByteArray::fromHex(hex.mid(2)) : QByteArray(p, n));
                break;
            }
            case 20: case 21: case 23: case 26:
                cells.setInt(row, c, pgInteger(p, n));
                break;
            case 700: case 701: case 790: case 1700:
                cells.setDouble(row, c, pgDouble(p, n));
                break;
            case 1082: case 1114: case 1184: {
                const QDateTime dt = parseIsoDateTime(p, n);
                // A value such as "infinity" is shorter than the ten characters a date needs, so
                // it is kept as text instead of being lost.
                if (dt.isValid()) cells.setDate(row, c, dt.date().toJulianDay(), dt.time().msecsSinceStartOfDay());
                else cells.setText(row, c, p, n);
                break;
            }
            default:
                cells.setText(row, c, p, n);
                break;
            }
        }
    }
    out.rows = cells.rowCount();
}

}
