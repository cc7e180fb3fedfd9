/*
 * Loads whole tables from a source database into SourceTable values, whose cells are QVariants in
 * column order and whose columns are found by name without regard to case. openSourceFile chooses
 * between the SQLite and the Jet reader by the file's first bytes, while MemorySource serves
 * tables that were put in by hand. The readers turn database Null into an invalid QVariant and
 * failures into ado::Error, so callers need not know which source they have. joinLinesWithLocation
 * works on tables already loaded and therefore needs no SQL from the source.
 */
#include "editionimport/source/SourceDatabase.h"

#include "platform/ado/AdoTypes.h"
#include "platform/ado/Connection.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

#ifdef TRO_HAVE_MDB
#include "editionimport/source/jet/MdbReader.h"
#endif

namespace EditionImport {

int SourceTable::column(const QString &name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A missing column and a row too short to reach it both give an invalid QVariant, the same as a
// Null cell, so the caller cannot tell these cases apart.
QVariant SourceTable::value(const QVariantList &row, const QString &name) const
{
    const int i = column(name);
    return i < 0 || i >= row.size() ? QVariant() : row.at(i);
}

int SourceTable::addColumn(const QString &name)
{
    columns.append(name);
    // Existing rows grow with the column list, so that each position in the list stays valid in
    // the rows.
    for (QVariantList &row : rows)
        row.append(QVariant());
    return int(columns.size()) - 1;
}

// ---- memory -------------------------------------------------------------------

void MemorySource::setTable(const QString &name, const QStringList &columns, std::vector<QVariantList> rows)
{
    SourceTable t;
    t.columns = columns;
    t.rows = std::move(rows);
    // Short rows are filled up with Nulls, because code such as the join below indexes rows by
    // column position without checking their length.
    for (QVariantList &row : t.rows)
        while (row.size() < columns.size())
            row.append(QVariant());
    m_tables.insert(name.toLower(), std::move(t));
}

void MemorySource::addRow(const QString &table, const QVariantList &row)
{
    // operator[] creates an empty table when the name is new, so adding a row also makes the table
    // exist.
    SourceTable &t = m_tables[table.toLower()];
    QVariantList r = row;
    while (r.size() < t.columns.size())
        r.append(QVariant());
    t.rows.push_back(std::move(r));
}

// Adds a row given by column name. Names the table lacks become new columns, and earlier rows get
// Null there. QVariantHash has no fixed order, so several new columns in one call may be added in
// any order.
void MemorySource::addRow(const QString &table, const QVariantHash &values)
{
    SourceTable &t = m_tables[table.toLower()];
    QVariantList row(t.columns.size());
    for (auto it = values.begin(); it != values.end(); ++it) {
        int i = t.column(it.key());
        if (i < 0) {
            i = t.addColumn(it.key());
            // The row being built is not in the table yet, so addColumn did not lengthen it;
            // without this append the assignment below would fall outside the list.
            row.append(QVariant());
        }
        row[i] = it.value();
    }
    t.rows.push_back(std::move(row));
}

bool MemorySource::hasTable(const QString &table) const
{
    return m_tables.contains(table.toLower());
}

SourceTable MemorySource::read(const QString &table) const
{
    auto it = m_tables.constFind(table.toLower());
    if (it == m_tables.constEnd())
        throw ado::Error(QStringLiteral("The source database has no table ") + table + u'.');
    return *it;
}

// ---- database files of this program ------------------------------------------------

struct SqliteSource::Handle
{
    sqlite3 *db = nullptr;
    // Runs also when the SqliteSource constructor throws, since the handle member is complete by
    // then, so a failed open or password check does not leak the connection.
    ~Handle()
    {
        if (db)
            sqlite3_close(db);
    }
};

bool isSqliteFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The header is 16 bytes including its closing zero byte, so the length is given explicitly; a
    // plain C string would stop at 15. A shorter file yields fewer bytes and does not match.
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
}

SqliteSource::SqliteSource(const QString &path, const QString &password)
    : m_handle(std::make_unique<Handle>()), m_path(path)
{
    if (!QFileInfo(path).isFile())
        throw ado::Error(QStringLiteral("Could not find file '") + path + QStringLiteral("'."));
    // The path becomes part of a URI, so characters such as "?", "#" and "%" must be encoded or
    // they would end or alter the file name. Slashes are kept as separators.
    const QByteArray uri = QByteArray("file:") + QUrl::toPercentEncoding(path, "/") + "?mode=ro";
    // SQLite normally hands back a handle even when opening fails; the message is read from it,
    // and Handle closes it.
    if (sqlite3_open_v2(uri.constData(), &m_handle->db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK)
        throw ado::Error(QStringLiteral("The database file ") + path + QStringLiteral(" cannot be opened: ")
                         + QString::fromUtf8(sqlite3_errmsg(m_handle->db)));
    QString why;
    if (!ado::Connection::checkDatabasePassword(m_handle->db, password, &why))
        throw ado::Error(why.isEmpty() ? QStringLiteral("Not a valid password.") : why);
    sqlite3_stmt *st = nullptr;
    // Opening does not yet read the file's contents, so a damaged file may fail only here. The
    // names are gathered once and serve hasTable and read from then on; views count as tables.
    if (sqlite3_prepare_v2(m_handle->db, "select name from sqlite_master where type in ('table','view')", -1, &st,
                           nullptr) != SQLITE_OK)
        throw ado::Error(QStringLiteral("The file ") + path + QStringLiteral(" is not a database file: ")
                         + QString::fromUtf8(sqlite3_errmsg(m_handle->db)));
    while (sqlite3_step(st) == SQLITE_ROW)
        m_tables.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))));
    sqlite3_finalize(st);
}

// Defined here, where Handle is a complete type, as unique_ptr needs that to delete it.
SqliteSource::~SqliteSource() = default;

// Returns the first problem SQLite's quick check reports, or an empty string when it finds none. A
// check that cannot start or breaks off returns SQLite's error message instead.
QString SqliteSource::damage() const
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(m_handle->db, "PRAGMA quick_check(5)", -1, &st, nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(m_handle->db));
    QStringList problems;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const QString line = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        if (line != QLatin1String("ok"))
            problems << line;
    }
    // A step error matters only when no problem row came before it, since just the first entry is
    // returned.
    if (rc != SQLITE_DONE && problems.isEmpty())
        problems << QString::fromUtf8(sqlite3_errmsg(m_handle->db));
    sqlite3_finalize(st);
    return problems.value(0);
}

bool SqliteSource::hasTable(const QString &table) const
{
    return m_tables.contains(table, Qt::CaseInsensitive);
}

SourceTable SqliteSource::read(const QString &table) const
{
    // Only names the file itself lists reach the statement text.
    QString name;
    for (const QString &t : m_tables)
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            name = t;
    if (name.isEmpty())
        throw ado::Error(QStringLiteral("The source database has no table ") + table + u'.');
    // The name is quoted as an identifier with inner double quotes doubled, so names with spaces
    // or reserved words work: a"b becomes "a""b".
    const QByteArray sql = "select * from \"" + name.toUtf8().replace('"', "\"\"") + '"';
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(m_handle->db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        throw ado::Error(QString::fromUtf8(sqlite3_errmsg(m_handle->db)));
    SourceTable out;
    const int n = sqlite3_column_count(st);
    std::vector<bool> isDate(n);
    for (int i = 0; i < n; ++i) {
        out.columns.append(QString::fromUtf8(sqlite3_column_name(st, i)));
        // The declared type is null for a column that is an expression, as can happen in a view;
        // such a column is not treated as a date.
        const char *decl = sqlite3_column_decltype(st, i);
        const QByteArray type = QByteArray(decl ? decl : "").toLower();
        isDate[i] = type.contains("date") || type.contains("time");
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i) {
            // SQLite types each cell, not each column, so the type is asked for again in every row
            // and one column may yield different QVariant types.
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_NULL:
                row.append(QVariant());
                break;
            case SQLITE_INTEGER:
                row.append(QVariant(qlonglong(sqlite3_column_int64(st, i))));
                break;
            case SQLITE_FLOAT:
                row.append(QVariant(sqlite3_column_double(st, i)));
                break;
            case SQLITE_BLOB:
                row.append(QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(st, i)),
                                               sqlite3_column_bytes(st, i))));
                break;
            default: {
                const QString text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)),
                                                       sqlite3_column_bytes(st, i));
                // SQLite has no date type of its own. Text in a column declared as date or time,
                // such as 2001-02-03T04:05:06, becomes a QDateTime; text that does not parse is
                // kept as it is. Numbers in such a column stay numbers.
                if (isDate[i]) {
                    const QDateTime d = QDateTime::fromString(text, Qt::ISODate);
                    row.append(d.isValid() ? QVariant(d) : QVariant(text));
                } else {
                    row.append(QVariant(text));
                }
            }
            }
        }
        out.rows.push_back(std::move(row));
    }
    // The loop also ends on an error, so anything but SQLITE_DONE means the rows are incomplete.
    // The message is copied before the statement is finalized, and the throw comes after, so that
    // the statement is released in both cases.
    const QString error = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(m_handle->db));
    sqlite3_finalize(st);
    if (!error.isEmpty())
        throw ado::Error(error);
    return out;
}

// ---- Jet files of the sibling editions -------------------------------------------------

#ifdef TRO_HAVE_MDB
namespace {

class JetSource : public SourceDatabase
{
public:
    explicit JetSource(const QString &path) : m_path(path)
    {
        char err[512] = {0};
        m_db = tro_mdb_open(QFile::encodeName(path).constData(), err, sizeof err);
        // A throwing constructor does not run the destructor, so tro_mdb_close is not reached with
        // a null handle.
        if (!m_db)
            throw ado::Error(QString::fromUtf8(err));
    }
    ~JetSource() override { tro_mdb_close(m_db); }
    bool hasTable(const QString &table) const override { return tro_mdb_has_table(m_db, table.toUtf8().constData()); }
    QString describe() const override { return m_path; }

    SourceTable read(const QString &table) const override
    {
        // State shared by the three callbacks. They capture nothing, so that they can be passed as
        // plain function pointers, and reach this object through ctx.
        struct Reader
        {
            SourceTable out;
            std::vector<int> kinds;
            QVariantList row;
        } r;
        auto column = [](void *ctx, int, const char *name, int kind) {
            auto *rd = static_cast<Reader *>(ctx);
            rd->out.columns.append(QString::fromUtf8(name));
            rd->kinds.push_back(kind);
        };
        // Converts one cell from text by its column's kind, which the column callback must have
        // recorded before. A null pointer stands for Null, while an empty text is a value.
        auto cell = [](void *ctx, int col, const char *text, int length) {
            auto *rd = static_cast<Reader *>(ctx);
            if (!text) {
                rd->row.append(QVariant());
                return;
            }
            const QString s = QString::fromUtf8(text, length);
            switch (rd->kinds[col]) {
            case TroMdbInteger:
            case TroMdbBool:
                rd->row.append(QVariant(s.toLongLong()));
                break;
            case TroMdbReal:
                rd->row.append(QVariant(s.toDouble()));
                break;
            case TroMdbDate: {
                const QDateTime d = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                rd->row.append(d.isValid() ? QVariant(d) : QVariant(s));
                break;
            }
            default:
                rd->row.append(QVariant(s));
            }
        };
        auto endRow = [](void *ctx) {
            auto *rd = static_cast<Reader *>(ctx);
            rd->out.rows.push_back(std::move(rd->row));
            // A moved-from list has no promised contents, so the next row starts from a new one.
            rd->row = QVariantList();
        };
        char err[512] = {0};
        if (tro_mdb_read(m_db, table.toUtf8().constData(), &r, column, cell, endRow, err, sizeof err) != 0)
            throw ado::Error(QString::fromUtf8(err));
        // r.out is a member of a local, which a plain return would copy, so the move is written
        // out.
        return std::move(r.out);
    }

private:
    QString m_path;
    TroMdb *m_db = nullptr;
};

}
#endif

std::unique_ptr<SourceDatabase> openSourceFile(const QString &path, const QString &password)
{
    if (!QFileInfo(path).isFile())
        throw ado::Error(QStringLiteral("Could not find file '") + path + QStringLiteral("'."));
    // The content decides, not the file extension. The password is used only for SQLite files.
    if (isSqliteFile(path))
        return std::make_unique<SqliteSource>(path, password);
#ifdef TRO_HAVE_MDB
    // libmdb reads a Jet file whatever its database password.
    return std::make_unique<JetSource>(path);
#else
    throw ado::Error(QStringLiteral("This program was built without the reader of Access database files: ") + path
                     + QStringLiteral(" cannot be read."));
#endif
}

// ---- the lines' location join -----------------------------------------------------------

SourceTable joinLinesWithLocation(const SourceTable &lines, const SourceTable &products, const SourceTable &locations)
{
    // Behaves as a left join: each line comes out exactly once, in its order, with two more cells.
    // For a line with ProductKey 7 whose product has StorageLoc "A1", the name "a1" is looked up
    // and, say, key 3 found, so "A1" and 3 are appended. Cells are read with at(), so rows must be
    // as long as their column lists.
    QHash<QString, QVariant> locationKey; // by lower-case name, first wins
    const int locName = locations.column(QStringLiteral("Location"));
    const int locKey = locations.column(QStringLiteral("LocationKey"));
    if (locName >= 0 && locKey >= 0)
        for (const QVariantList &row : locations.rows) {
            const QVariant name = row.at(locName);
            if (!name.isNull() && !locationKey.contains(name.toString().toLower()))
                locationKey.insert(name.toString().toLower(), row.at(locKey));
        }
    QHash<qlonglong, QVariant> storage; // item key → StorageLoc
    const int prodKey = products.column(QStringLiteral("ProductKey"));
    const int prodLoc = products.column(QStringLiteral("StorageLoc"));
    // The first product with a key wins, which keeps duplicates from multiplying lines. Without a
    // StorageLoc column the products are still entered, with Null as their location.
    if (prodKey >= 0)
        for (const QVariantList &row : products.rows)
            if (!row.at(prodKey).isNull() && !storage.contains(row.at(prodKey).toLongLong()))
                storage.insert(row.at(prodKey).toLongLong(), prodLoc >= 0 ? row.at(prodLoc) : QVariant());
    SourceTable out;
    out.columns = lines.columns;
    out.columns << QStringLiteral("StorageLoc") << QStringLiteral("LocationKey");
    const int lineProduct = lines.column(QStringLiteral("ProductKey"));
    out.rows.reserve(lines.rows.size());
    for (const QVariantList &row : lines.rows) {
        QVariantList r = row;
        QVariant loc, key;
        if (lineProduct >= 0 && !row.at(lineProduct).isNull()) {
            auto it = storage.constFind(row.at(lineProduct).toLongLong());
            if (it != storage.constEnd()) {
                // A location name that matches no location is still passed on, with a Null
                // LocationKey. A line without a matching product gets Null in both cells.
                loc = *it;
                if (!loc.isNull())
                    key = locationKey.value(loc.toString().toLower());
            }
        }
        r << loc << key;
        out.rows.push_back(std::move(r));
    }
    return out;
}

}
