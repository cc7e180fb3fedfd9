/*
 * Holds the rows of a query, or rows added by hand, in memory and lets a cursor walk, sort,
 * filter, search and edit them. Clones share the rows in one RecordsetData, while each cursor has
 * its own view, a list of row numbers that m_pos points into. sync reads what a stream still holds
 * back and brings the view up to date with the shared data. An edit runs from beginEdit or AddNew
 * to Update or CancelUpdate and leaves a status on its row, from which writeRows later chooses the
 * statement that goes to the database.
 */
#include "platform/ado/Recordset.h"
#include "platform/ado/Transaction.h"

#include <optional>

#include "platform/ado/Criteria.h"
#include "platform/ado/SqlDialect.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ado {

namespace {

// The order counts: rebuildView takes a status below Deleted as a live row. Deleted still waits to
// be written, while Gone is finished with; its row keeps its place, so that the numbers of the
// rows after it stay valid.
enum RowStatus : quint8 { Unchanged = 0, Modified = 1, New = 2, Deleted = 3, Gone = 4 };

// Folds case unit by unit, so that "Name" and "NAME" land in the same bucket of byName. Different
// names may share a hash too, which is why find compares the names again.
size_t foldedHash(QStringView s)
{
    size_t h = 1469598103934665603ull;
    for (QChar c : s) {
        const char16_t u = c.unicode() < 128 ? char16_t(c.toLower().unicode()) : c.toCaseFolded().unicode();
        h = (h ^ u) * 1099511628211ull;
    }
    return h;
}

// Never returns, so a caller such as currentRow may index the view right after the check.
[[noreturn]] void noCurrentRecord()
{
    throw Error(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                               "Requested operation requires a current record."),
                QStringLiteral("ADODB.Recordset"), 3021);
}

[[noreturn]] void notFound()
{
    throw Error(QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."),
                QStringLiteral("ADODB.Recordset"), 3265);
}

[[noreturn]] void multiStep()
{
    throw Error(QStringLiteral("Multiple-step operation generated errors. Check each status value."),
                QStringLiteral("ADODB.Recordset"), -2147217887);
}

// Decides whether a cell counts as changed when an UPDATE is built. Two Nulls are the same, Null
// and a value are not. Within one type the comparison is exact, so a text changed only in case is
// written; an int 5 and a double 5.0 are the same, since they compare equal and both read "5".
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isValid() != b.isValid())
        return false;
    if (!a.isValid())
        return true;
    if (a.typeId() == b.typeId())
        return a == b;
    return compareValues(a, b) == 0 && a.toString() == b.toString();
}

// True when a value is already what coerce would make of it for the type.
bool heldAsIs(const QVariant &v, int type)
{
    // A false result costs only a pass through coerce: a 64-bit integer or a byte array answers
    // false here even where coerce would leave its value alone.
    switch (type) {
    case adSmallInt: case adInteger: case adBigInt: case adBoolean: return v.typeId() == QMetaType::Int;
    case adSingle: case adDouble: case adCurrency: case adNumeric: return v.typeId() == QMetaType::Double;
    case adDate: return v.typeId() == QMetaType::QDateTime;
    case adVarWChar: case adVarChar: case adLongVarWChar: case adLongVarChar: case adBSTR:
        return v.typeId() == QMetaType::QString;
    default: return false;
    }
}

// A value converted to the field's type, as the field would store it.
QVariant coerce(const QVariant &v, int type)
{
    // Null fits a field of every type and stays Null.
    if (!v.isValid())
        return v;
    switch (type) {
    case adSmallInt: case adInteger: case adBigInt: case adBoolean: {
        // True is held as -1, so a Boolean field contains an integer like the other whole-number
        // types.
        if (v.typeId() == QMetaType::Bool)
            return v.toBool() ? -1 : 0;
        // Text is read with a point as the decimal sign, whatever the locale: " 12.5 " passes,
        // "12,5" and an empty text are refused.
        bool ok = false;
        const double d = v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
        // The bounds keep the cast to qint64 below within its range; NaN would pass both
        // comparisons and is tested on its own.
        if (!ok || std::isnan(d) || d > 9.2e18 || d < -9.2e18)
            multiStep();
        // In the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5
        // becomes 4.
        const qint64 r = qint64(std::nearbyint(d));
        // Values that fit are held as int, the type heldAsIs looks for; 3000000000 stays a 64-bit
        // integer.
        if (r >= std::numeric_limits<int>::min() && r <= std::numeric_limits<int>::max())
            return int(r);
        return qlonglong(r);
    }
    case adSingle: case adDouble: case adCurrency: case adNumeric: {
        if (v.typeId() == QMetaType::Double)
            return v;
        bool ok = false;
        const double d = v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
        if (!ok)
            multiStep();
        return d;
    }
    case adDate: {
        if (v.typeId() == QMetaType::QDateTime)
            return v;
        if (v.typeId() == QMetaType::QDate)
            return QDateTime(v.toDate(), QTime(0, 0));
        const QString s = v.toString().trimmed();
        // A blank text clears the date instead of being refused.
        if (s.isEmpty())
            return QVariant();
        // The Jet reading goes first and ISO is only the fallback, so a text that both accept
        // takes its Jet meaning.
        QDateTime dt = SqlDialect::parseJetDate(s);
        if (!dt.isValid())
            dt = QDateTime::fromString(s, Qt::ISODate);
        if (!dt.isValid())
            multiStep();
        return dt;
    }
    case adLongVarBinary:
        return v.typeId() == QMetaType::QByteArray ? v : QVariant(v.toByteArray());
    case adVarWChar: case adVarChar: case adLongVarWChar: case adLongVarChar: case adBSTR:
        if (v.typeId() == QMetaType::QString)
            return v;
        // Fifteen significant digits hide the binary remainder: 0.30000000000000004 becomes "0.3".
        if (v.typeId() == QMetaType::Double)
            return QString::number(v.toDouble(), 'g', 15);
        return v.toString();
    default:
        return v;
    }
}

}

// The rows that a recordset and its clones share. A row is known by its index in cells and status,
// and both must have the same number of rows whenever a method returns. Rows are not taken out one
// by one, only marked, because views, bookmarks and originals hold their numbers.
struct RecordsetData
{
    std::vector<ColumnInfo> columns;
    // Maps the hash of a name to its column. It is a multimap because a join may return one name
    // twice and different names may collide.
    std::unordered_multimap<size_t, int> byName;
    CellStore cells;
    std::vector<quint8, LargeAllocator<quint8>> status;
    // The whole row as it was before its first unwritten change, by row number. New rows have no
    // entry; an entry goes when the row is written or its changes are cancelled.
    std::unordered_map<int, std::vector<QVariant>> originals;
    // Raised when rows leave or the contents are replaced, which makes each view rebuild at its
    // next sync. Appended rows need no new version, since syncRows finds them by the row count.
    quint64 version = 1;
    // Rows of the query not read yet (a database file read a piece at a
    // time), and the error met while the connection read them on its own.
    std::shared_ptr<RowStream> stream;
    // Kept here until throwStreamError hands it to a cursor on these rows.
    std::optional<Error> streamError;

    // Reads up to `max` more rows (all when max < 0).
    void fetch(qsizetype max)
    {
        if (!stream)
            return;
        try {
            stream->read(cells, max);
        } catch (const Error &) {
            // The rows read before the failure stay usable, so status is brought to their number
            // before the error goes on.
            stream.reset();
            status.resize(size_t(cells.rowCount()), Unchanged);
            throw;
        }
        status.resize(size_t(cells.rowCount()), Unchanged);
        // A stream that is still set therefore means that rows may be unread, which isFetching
        // reports.
        if (stream->atEnd())
            stream.reset();
    }

    qsizetype width() const { return qsizetype(columns.size()); }
    // Counts Deleted and Gone rows too; the number a user sees is the size of a view.
    qsizetype rows() const { return qsizetype(status.size()); }
    QVariant at(int row, int col) const { return cells.get(row, col); }
    void set(int row, int col, const QVariant &v) { cells.set(row, col, v); }
    // As set, taking the value over: a text or other boxed value is moved
    // into the cells rather than copied.
    void take(int row, int col, QVariant &&v)
    {
        switch (v.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UInt:
        case QMetaType::Double: cells.set(row, col, v); return;
        default: cells.setBoxed(row, col, std::move(v)); return;
        }
    }
    std::vector<QVariant> rowValues(int row) const
    {
        std::vector<QVariant> out;
        out.reserve(columns.size());
        for (int c = 0; c < int(columns.size()); ++c)
            out.push_back(cells.get(row, c));
        return out;
    }
    void setRowValues(int row, const std::vector<QVariant> &v)
    {
        for (int c = 0; c < int(v.size()); ++c)
            cells.set(row, c, v[size_t(c)]);
    }

    // Must run after each change to columns, or find would answer from the old names.
    void index()
    {
        byName.clear();
        for (int c = 0; c < int(columns.size()); ++c)
            byName.emplace(foldedHash(columns[c].name), c);
    }
    int find(QStringView name) const
    {
        // The range comes in no promised order, so the lowest matching column is picked: with
        // columns ID, Name, id a search for "Id" gives 0. The result is -1 when nothing matches.
        auto [b, e] = byName.equal_range(foldedHash(name));
        int best = -1;
        for (auto it = b; it != e; ++it)
            if (QStringView(columns[it->second].name).compare(name, Qt::CaseInsensitive) == 0
                && (best < 0 || it->second < best))
                best = it->second;
        return best;
    }
    int appendRow()
    {
        // Fields added by appendField do not touch the cells, so their width is set here when it
        // differs from the columns.
        if (cells.columnCount() != int(columns.size()))
            cells.reset(int(columns.size()));
        cells.appendRow();
        status.push_back(New);
        return int(status.size() - 1);
    }
};

// ---- Field --------------------------------------------------------------

QVariant Field::Value() const { return m_rs->value(m_index); }
void Field::setValue(const QVariant &value) const { m_rs->setValue(m_index, value); }
QString Field::Name() const { return m_rs->fieldName(m_index); }
int Field::Type() const { return m_rs->fieldType(m_index); }
int Field::DefinedSize() const { return m_rs->fieldSize(m_index); }

// Bytes for binary data, otherwise the length of the value's text form: the number 12.5 has size
// 4, and Null has size 0.
qint64 Field::ActualSize() const
{
    const QVariant v = Value();
    if (!v.isValid()) return 0;
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray().size();
    return v.toString().size();
}

QVariant Field::OriginalValue() const
{
    // A changed row has its old values saved. Without an entry the row is either New, which had no
    // value before, or untouched, so that its present value is the original one.
    const int row = m_rs->currentRow();
    auto it = m_rs->m_data->originals.find(row);
    if (it != m_rs->m_data->originals.end())
        return it->second[size_t(m_index)];
    return m_rs->m_data->status[size_t(row)] == New ? QVariant() : Value();
}

void Field::AppendChunk(const QByteArray &bytes) const
{
    const int row = m_rs->currentRow();
    auto &started = m_rs->m_chunkStarted;
    // The first chunk of an edit replaces the old value and later ones extend it: chunks "ab" and
    // "cd" leave "abcd", whatever the field held before.
    const bool first = m_rs->m_editMode == adEditNone || std::find(started.begin(), started.end(), m_index) == started.end();
    QByteArray value = first ? QByteArray() : m_rs->m_data->at(row, m_index).toByteArray();
    value += bytes;
    m_rs->setValue(m_index, value);
    // Noted only after setValue, because the first setValue of an edit goes through beginEdit,
    // which empties this list.
    if (first)
        started.push_back(m_index);
}

QByteArray Field::GetChunk(qint64 length) const
{
    const QByteArray all = Value().toByteArray();
    // Each field has its own read offset, starting at 0 and dropped by leaveRow. Ten bytes read
    // four at a time come as 4, 4 and 2, then as an empty part.
    qint64 &offset = m_rs->m_chunkOffset[m_index];
    const QByteArray part = all.mid(offset, length);
    offset += part.size();
    return part;
}

// ---- Recordset ----------------------------------------------------------

Recordset::Recordset() : m_data(std::make_shared<RecordsetData>()) {}
Recordset::~Recordset() = default;

void Recordset::appendField(const QString &name, int type, int definedSize)
{
    // The columns are fixed once the recordset is open, since the cells are laid out for their
    // number.
    if (m_state != adStateClosed)
        throw Error(QStringLiteral("Operation is not allowed when the object is open."), QStringLiteral("ADODB.Fields"), 3705);
    ColumnInfo c;
    c.name = name;
    c.type = type;
    c.definedSize = definedSize;
    m_data->columns.push_back(c);
    m_data->index();
}

void Recordset::Open()
{
    m_state = adStateOpen;
    // Rows of a recordset without a query can only come from AddNew, which a read-only lock would
    // refuse.
    if (m_lock == adLockReadOnly)
        m_lock = adLockBatchOptimistic;
    m_data->cells.reset(int(m_data->columns.size()));
    m_data->status.clear();
    m_data->originals.clear();
    // Clones that share this data drop their old row numbers at their next sync.
    ++m_data->version;
    m_pos = 0;
    m_onDeleted = false;
    rebuildView();
}

void Recordset::applyOpen(QueryResult &&result)
{
    // Fresh data rather than a refill: clones made earlier go on with the old rows. Requery does
    // the opposite on purpose.
    auto data = std::make_shared<RecordsetData>();
    data->columns = std::move(result.columns);
    data->cells = std::move(result.cells);
    data->status.assign(size_t(result.rows), Unchanged);
    data->index();
    m_data = std::move(data);
    m_state = adStateOpen;
    m_pos = 0;
    m_onDeleted = false;
    m_editMode = adEditNone;
    m_sort.clear();
    m_sortKeys.clear();
    m_filter.reset();
    m_filterValue = QVariant();
    m_pendingOnly = false;
    rebuildView();
}

void Recordset::openRows(QueryResult &&rows)
{
    // Without a connection Requery and UpdateBatch throw, and Update only closes the edit.
    m_conn.reset();
    m_source.clear();
    m_params.clear();
    if (m_lock == adLockReadOnly)
        m_lock = adLockBatchOptimistic;
    applyOpen(std::move(rows));
}

QVariant Recordset::converted(const QVariant &value, int type)
{
    return coerce(value, type);
}

void Recordset::Open(const QString &source, const ConnectionPtr &connection, int cursorType, int lockType,
                     const QVariantList &params)
{
    // The connection is checked and the query run before any member changes, so a failure leaves
    // the recordset as it was.
    if (!connection || connection->State() != adStateOpen)
        throw closedObjectError(QStringLiteral("ADODB.Recordset"));
    QueryResult result;
    std::shared_ptr<RowStream> stream;
    if (m_initialFetch > 0)
        stream = connection->queryStream(source, params, m_initialFetch, result);
    else
        result = connection->query(source, params);
    m_conn = connection;
    m_source = source;
    m_params = params;
    m_cursorType = cursorType;
    m_lock = lockType;
    applyOpen(std::move(result));
    // Attached only after applyOpen, which replaces m_data and whose rebuildView would read an
    // attached stream to its end.
    if (stream)
        attachStream(stream);
}

void Recordset::OpenPages(const KeyPages &pages, const QString &whole, const ConnectionPtr &connection, int cursorType,
                          int lockType)
{
    if (!connection || connection->State() != adStateOpen)
        throw closedObjectError(QStringLiteral("ADODB.Recordset"));
    QueryResult result;
    const std::shared_ptr<RowStream> stream = connection->queryPages(pages, result);
    m_conn = connection;
    // Requery runs this whole statement and not the pages, so the parameters of the pages must fit
    // it as well.
    m_source = whole;
    m_params = pages.params;
    m_cursorType = cursorType;
    m_lock = lockType;
    applyOpen(std::move(result));
    if (stream)
        attachStream(stream);
}

void Recordset::attachStream(const std::shared_ptr<RowStream> &stream)
{
    // The finisher holds the data weakly: the data owns the stream, and a strong pointer back
    // would keep both alive. Once the data is gone there is nothing left to fill.
    m_data->stream = stream;
    // Another statement of the connection reads the rest first.
    stream->setFinisher([data = std::weak_ptr<RecordsetData>(m_data)] {
        if (const auto d = data.lock()) {
            try {
                d->fetch(-1);
            } catch (const Error &e) {
                // The read was set off by somebody else's statement, which must not fail for it;
                // the error waits for the next use of these rows.
                d->streamError = e;
            }
        }
    });
}

bool Recordset::isFetching() const
{
    return m_data->stream != nullptr;
}

// Gives up the unread rows and keeps those already read. The result tells whether a stream was
// still open.
bool Recordset::endRead()
{
    if (!m_data->stream)
        return false;
    // The stream's statement is finalized with it.
    m_data->stream.reset();
    return true;
}

void Recordset::fetchMore(qsizetype rows)
{
    // An error kept from an earlier read comes out before more rows are asked for.
    throwStreamError();
    m_data->fetch(rows);
}

qsizetype Recordset::fetchedCount() const
{
    // syncRows and not sync, so that counting does not read the rest of the stream. Rows hidden by
    // the filter are not counted.
    syncRows();
    return qsizetype(m_view.size());
}

QVariant Recordset::valueAt(qsizetype position, int col) const
{
    // Reads by position in the view without moving the cursor or fetching rows; a place outside
    // the view or the columns gives Null.
    syncRows();
    if (position < 0 || position >= qsizetype(m_view.size()) || col < 0 || col >= fieldCount())
        return {};
    return m_data->at(m_view[size_t(position)], col);
}

void Recordset::throwStreamError() const
{
    if (m_data->streamError) {
        // Copied and cleared before the throw, so that the error is reported once, to the first
        // cursor that asks, and the rows read so far can be used afterwards.
        const Error e = *m_data->streamError;
        m_data->streamError.reset();
        throw e;
    }
}

void Recordset::Close()
{
    m_state = adStateClosed;
    // A new object instead of clearing the old one, because clones may still be using its rows.
    m_data = std::make_shared<RecordsetData>();
    m_view.clear();
    m_editMode = adEditNone;
}

void Recordset::Requery()
{
    if (!m_conn)
        throw closedObjectError(QStringLiteral("ADODB.Recordset"));
    // Dropped before the query runs: otherwise the finisher could first read to the end rows that
    // are about to be replaced.
    m_data->stream.reset();
    m_data->streamError.reset();
    QueryResult result = m_conn->query(m_source, m_params);
    // Clones share the rows: refill the shared data in place.
    RecordsetData &d = *m_data;
    d.columns = std::move(result.columns);
    d.cells = std::move(result.cells);
    d.status.assign(size_t(result.rows), Unchanged);
    d.originals.clear();
    d.index();
    // Tells the clones that their views are stale. The filter and sort of this cursor stay in
    // force and are applied by rebuildView.
    ++d.version;
    m_pos = 0;
    m_onDeleted = false;
    m_editMode = adEditNone;
    rebuildView();
}

// ---- view ---------------------------------------------------------------

bool Recordset::visible(int row) const
{
    // Deleted rows are ruled out first, so neither the pending filter nor a criterion can bring
    // them back.
    const quint8 st = m_data->status[size_t(row)];
    if (st == Deleted || st == Gone)
        return false;
    // With the pending filter on, only Modified and New rows are left at this point.
    if (m_pendingOnly && st == Unchanged)
        return false;
    if (m_filter)
        return m_filter->matches([&](int col) { return m_data->at(row, col); });
    return true;
}

void Recordset::rebuildView() const
{
    // A sort, a filter or a new cursor orders every row, so all are read.
    if (m_data->stream)
        m_data->fetch(-1);
    throwStreamError();
    // The current row is remembered by its number, not its position, so that the cursor can follow
    // it to its new place in the view.
    const int keep = (m_pos >= 0 && m_pos < qsizetype(m_view.size())) ? m_view[size_t(m_pos)] : -1;
    const qsizetype n = m_data->rows();
    m_view.clear();
    // With nothing to filter or sort the status alone decides, which spares a call of visible for
    // every row.
    if (!m_filter && !m_pendingOnly && m_data->originals.empty() && m_sortKeys.empty()) {
        m_view.reserve(size_t(n));
        for (int r = 0; r < n; ++r)
            if (m_data->status[size_t(r)] < Deleted)
                m_view.push_back(r);
    } else {
        for (int r = 0; r < n; ++r)
            if (visible(r))
                m_view.push_back(r);
    }
    if (!m_sortKeys.empty()) {
        const RecordsetData &d = *m_data;
        // The first key that differs decides. With the keys City and Name DESC, the rows (Bonn,
        // A), (Bonn, B), (Aachen, C) come out as C, B, A. Rows equal in all keys keep their row
        // order because the sort is stable.
        std::stable_sort(m_view.begin(), m_view.end(), [&](int a, int b) {
            for (const auto &[col, desc] : m_sortKeys) {
                const int c = compareValues(d.at(a, col), d.at(b, col));
                if (c != 0)
                    return desc ? c > 0 : c < 0;
            }
            return false;
        });
    }
    // Both marks are set together: syncRows trusts them to know which rows this view has already
    // judged.
    m_seenRows = n;
    m_seenVersion = m_data->version;
    if (keep >= 0) {
        auto it = std::find(m_view.begin(), m_view.end(), keep);
        if (it != m_view.end())
            m_pos = it - m_view.begin();
    }
    // When the row has left the view the position stays, limited to the range from -1, before the
    // first row, to the size, after the last.
    m_pos = std::clamp<qsizetype>(m_pos, -1, qsizetype(m_view.size()));
}

void Recordset::sync() const
{
    // Whatever needs the rows needs all of them.
    if (m_data->stream)
        m_data->fetch(-1);
    throwStreamError();
    syncRows();
}

void Recordset::syncRows() const
{
    // A new version may mean that rows went away or were replaced, which appending cannot mend.
    if (m_seenVersion != m_data->version) {
        rebuildView();
        return;
    }
    const qsizetype n = m_data->rows();
    // Only rows added since the last look are tested: with 100 seen and 150 present, rows 100 to
    // 149. They join at the end and are not sorted in until the next rebuild.
    for (qsizetype r = m_seenRows; r < n; ++r)
        if (visible(int(r)))
            m_view.push_back(int(r));
    m_seenRows = n;
}

// Turns the position into a row number of the shared data: position 2 in the view {0, 3, 7} is row
// 7. Throws before the first row, after the last and on a deleted row.
int Recordset::currentRow() const
{
    sync();
    if (m_onDeleted || m_pos < 0 || m_pos >= qsizetype(m_view.size()))
        noCurrentRecord();
    return m_view[size_t(m_pos)];
}

void Recordset::requireCurrent() const { currentRow(); }

bool Recordset::EOF_() const
{
    sync();
    return m_pos >= qsizetype(m_view.size());
}

bool Recordset::BOF() const
{
    sync();
    // An empty view counts as before the first row at any position; while m_pos is 0, EOF_ is true
    // there as well.
    return m_pos < 0 || m_view.empty();
}

qsizetype Recordset::RecordCount() const
{
    // The count needs all the rows, so this reads an open stream to its end; fetchedCount does
    // not.
    sync();
    return qsizetype(m_view.size());
}

void Recordset::leaveRow()
{
    // Moving away saves an open edit. Callers run this before they change m_pos, so that a failed
    // write leaves the cursor on the row being edited.
    if (m_editMode != adEditNone)
        Update();
    if (!m_chunkOffset.empty())
        m_chunkOffset.clear();
}

void Recordset::MoveFirst()
{
    leaveRow();
    sync();
    m_onDeleted = false;
    m_pos = 0;
}

void Recordset::MoveLast()
{
    leaveRow();
    sync();
    m_onDeleted = false;
    m_pos = m_view.empty() ? 0 : qsizetype(m_view.size()) - 1;
}

void Recordset::MoveNext()
{
    leaveRow();
    sync();
    // With the view {4, 5, 6} and row 5 deleted at position 1, the view is {4, 6} and position 1
    // already is row 6, so only the flag is cleared.
    if (m_onDeleted) {
        // The rows after the deleted one have moved up into its place.
        m_onDeleted = false;
        return;
    }
    // One step past the last row is allowed and gives EOF; the next step throws.
    if (m_pos >= qsizetype(m_view.size()))
        noCurrentRecord();
    ++m_pos;
}

void Recordset::MovePrevious()
{
    leaveRow();
    sync();
    m_onDeleted = false;
    if (m_pos < 0)
        noCurrentRecord();
    // After a deletion this is right without a special case, since the row before the deleted one
    // has kept its position.
    --m_pos;
}

void Recordset::Move(qsizetype rows)
{
    leaveRow();
    sync();
    // The cursor already stands on the row after the deleted one, so that a move by 2 needs only
    // one more step.
    if (m_onDeleted && rows > 0)
        --rows;
    m_onDeleted = false;
    // A move beyond either end stops there, where MoveNext and MovePrevious would throw on a
    // further step.
    m_pos = std::clamp<qsizetype>(m_pos + rows, -1, qsizetype(m_view.size()));
}

qsizetype Recordset::AbsolutePosition() const
{
    sync();
    if (m_view.empty() || m_pos >= qsizetype(m_view.size()))
        return adPosEOF;
    if (m_pos < 0)
        return adPosBOF;
    // Positions count from 1 for the caller and from 0 in the view.
    return m_pos + 1;
}

void Recordset::setAbsolutePosition(qsizetype position)
{
    leaveRow();
    sync();
    if (position < 1 || position > qsizetype(m_view.size()))
        throw Error(QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another."),
                    QStringLiteral("ADODB.Recordset"), 3001);
    m_onDeleted = false;
    m_pos = position - 1;
}

QVariant Recordset::Bookmark() const
{
    // The row number itself, so a bookmark outlives a new sort or filter and also works in a
    // clone. Requery refills the rows, after which the number may mean another one.
    return currentRow();
}

void Recordset::setBookmark(const QVariant &bookmark)
{
    leaveRow();
    sync();
    const int row = bookmark.toInt();
    auto it = std::find(m_view.begin(), m_view.end(), row);
    // Validity is tested as well because an invalid value converts to 0, which is the number of a
    // real row. A row hidden by the filter cannot be reached either.
    if (!bookmark.isValid() || it == m_view.end())
        throw Error(QStringLiteral("The bookmark is invalid."), QStringLiteral("ADODB.Recordset"), 3001);
    m_onDeleted = false;
    m_pos = it - m_view.begin();
}

RecordsetPtr Recordset::Clone()
{
    auto c = std::make_shared<Recordset>();
    // Only the rows are shared. The clone has its own view and position, starts on the first row,
    // and takes over neither filter nor sort. Building its view reads an open stream to the end.
    c->m_data = m_data;
    c->m_conn = m_conn;
    c->m_source = m_source;
    c->m_params = m_params;
    c->m_state = m_state;
    c->m_lock = m_lock;
    c->m_cursorType = m_cursorType;
    c->m_pos = 0;
    c->rebuildView();
    return c;
}

void Recordset::setSort(const QString &sort)
{
    // All keys are read before anything changes, so an unknown field throws and leaves the old
    // sort in place. "Name DESC, [City]" gives Name descending, then City ascending; an empty text
    // gives no keys and so the order of the rows.
    std::vector<std::pair<int, bool>> keys;
    for (const QString &part : sort.split(u',', Qt::SkipEmptyParts)) {
        QString item = part.trimmed();
        bool desc = false;
        if (item.endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive)) { desc = true; item.chop(5); }
        else if (item.endsWith(QLatin1String(" ASC"), Qt::CaseInsensitive)) item.chop(4);
        item = item.trimmed();
        // Brackets come off after the direction, since "[City] DESC" ends in a bracket only once
        // DESC is gone.
        if (item.startsWith(u'[') && item.endsWith(u']'))
            item = item.mid(1, item.size() - 2);
        const int col = fieldIndex(item);
        if (col < 0)
            notFound();
        keys.emplace_back(col, desc);
    }
    leaveRow();
    m_sort = sort;
    m_sortKeys = std::move(keys);
    m_onDeleted = false;
    m_pos = 0;
    rebuildView();
}

void Recordset::setFilter(const QVariant &filter)
{
    leaveRow();
    // Parsed into a local first, so that a malformed text throws while the old filter is still in
    // force.
    std::shared_ptr<Criteria> parsed;
    bool pending = false;
    if (filter.typeId() == QMetaType::QString) {
        const QString text = filter.toString().trimmed();
        if (!text.isEmpty())
            parsed = Criteria::parse(text, [this](QStringView n) { return fieldIndex(n); },
                                     [this](int c) { return fieldType(c); });
    } else if (filter.isValid()) {
        // Of the filter constants only the one for pending records has an effect; another number,
        // like an empty text, removes the filter.
        pending = filter.toInt() == adFilterPendingRecords;
    }
    m_filterValue = filter;
    m_filter = std::move(parsed);
    m_pendingOnly = pending;
    m_onDeleted = false;
    m_pos = 0;
    rebuildView();
}

void Recordset::Find(const QString &criterion, qsizetype skip, int direction, const QVariant &start)
{
    // Parsed before leaveRow, so a malformed criterion neither saves an open edit nor moves the
    // cursor.
    auto c = Criteria::parse(criterion, [this](QStringView n) { return fieldIndex(n); },
                             [this](int col) { return fieldType(col); });
    leaveRow();
    if (start.isValid())
        setBookmark(start);
    sync();
    const qsizetype n = qsizetype(m_view.size());
    qsizetype p = m_pos;
    // The position already is that of the row after the deleted one, which uses up one row of the
    // skip.
    if (m_onDeleted && direction == adSearchForward && skip > 0)
        --skip;
    m_onDeleted = false;
    // From before the first or after the last row, the search begins at the end it will walk away
    // from.
    if (p < 0 || p >= n)
        p = direction == adSearchForward ? 0 : n - 1;
    // A skip of 0 tests the current row too; from position 4 a forward skip of 1 begins at 5.
    p += direction == adSearchForward ? skip : -skip;
    const RecordsetData &d = *m_data;
    for (; p >= 0 && p < n; p += direction == adSearchForward ? 1 : -1) {
        const int row = m_view[size_t(p)];
        if (c->matches([&](int col) { return d.at(row, col); })) {
            m_pos = p;
            return;
        }
    }
    // Without a match the cursor ends at EOF, or at BOF when searching backwards, which is how the
    // caller sees the failure.
    m_pos = direction == adSearchForward ? n : -1;
}

// ---- fields -------------------------------------------------------------

int Recordset::fieldCount() const { return int(m_data->columns.size()); }

int Recordset::fieldIndex(QStringView name) const
{
    return m_data->find(name);
}

Field Recordset::Fields(int index)
{
    if (index < 0 || index >= fieldCount())
        notFound();
    // A Field is only this recordset and an index, so it follows the cursor: its value is that of
    // the row current at the time of the call.
    return Field(this, index);
}

Field Recordset::Fields(const QString &name)
{
    const int i = fieldIndex(name);
    if (i < 0)
        notFound();
    return Field(this, i);
}

QString Recordset::fieldName(int index) const
{
    if (index < 0 || index >= fieldCount()) notFound();
    return m_data->columns[size_t(index)].name;
}

int Recordset::fieldType(int index) const
{
    if (index < 0 || index >= fieldCount()) notFound();
    return m_data->columns[size_t(index)].type;
}

int Recordset::fieldSize(int index) const
{
    if (index < 0 || index >= fieldCount()) notFound();
    return m_data->columns[size_t(index)].definedSize;
}

QVariant Recordset::value(int index) const
{
    const RecordsetData &d = *m_data;
    if (index < 0 || index >= d.width())
        notFound();
    // Walking a list reads field after field of a row the view already holds.
    if (m_seenVersion == d.version && m_seenRows == d.rows() && !m_onDeleted && m_pos >= 0
        && m_pos < qsizetype(m_view.size()))
        return d.cells.get(m_view[size_t(m_pos)], index);
    // Reached when the view is stale or no row is current: currentRow brings it up to date or
    // throws.
    return d.at(currentRow(), index);
}

QVariant Recordset::value(QStringView name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        notFound();
    return m_data->at(currentRow(), i);
}

void Recordset::setValue(QStringView name, const QVariant &value)
{
    const int i = fieldIndex(name);
    if (i < 0)
        notFound();
    setValue(i, value);
}

void Recordset::requireUpdatable() const
{
    if (m_lock == adLockReadOnly)
        throw Error(QStringLiteral("Current Recordset does not support updating. This may be a limitation of the provider, or of the selected locktype."),
                    QStringLiteral("ADODB.Recordset"), 3251);
}

void Recordset::beginEdit(int row)
{
    // Further values set in the same row belong to the edit already open, and its saved cells must
    // not be cleared.
    if (m_editMode != adEditNone && m_editRow == row)
        return;
    m_editMode = adEditInProgress;
    m_editRow = row;
    m_editSaved.clear();
    // Remembered before the first write, so that CancelUpdate can tell a row with earlier
    // unwritten changes from a clean one.
    m_editWasUnchanged = m_data->status[size_t(row)] == Unchanged;
    m_chunkStarted.clear();
}

void Recordset::setValue(int index, const QVariant &value)
{
    if (index < 0 || index >= fieldCount())
        notFound();
    requireUpdatable();
    const int row = currentRow();
    // All that can refuse the value comes before beginEdit, so a refused value opens no edit.
    QVariant v = coerce(value, m_data->columns[size_t(index)].type);
    beginEdit(row);
    writeValue(row, index, std::move(v));
}

void Recordset::writeValue(int row, int col, QVariant value)
{
    // Two states are kept for going back. If a field read 5, was updated to 7 in a batch and is
    // now being set to 9, m_editSaved brings back 7 on CancelUpdate, while originals brings back 5
    // on CancelBatch.
    RecordsetData &d = *m_data;
    // Only the cells an edit changes are saved for CancelUpdate, not the
    // whole row: totals that rewrite one cell of every line stay cheap.
    if (m_editMode == adEditInProgress
        && std::none_of(m_editSaved.cbegin(), m_editSaved.cend(), [col](const auto &s) { return s.first == col; }))
        m_editSaved.emplace_back(col, d.at(row, col));
    // The copy must be made before the new value goes in. A Modified row has its copy already, and
    // a New one needs none.
    if (d.status[size_t(row)] == Unchanged) {
        d.originals.emplace(row, d.rowValues(row));
        d.status[size_t(row)] = Modified;
    }
    d.take(row, col, std::move(value));
}

bool Recordset::hasPendingChanges() const
{
    // An edit still open counts as well, since writeValue and AddNew set the status at once. Gone
    // rows have nothing left to write.
    for (quint8 s : m_data->status)
        if (s == Modified || s == New || s == Deleted)
            return true;
    return false;
}

// ---- editing ------------------------------------------------------------

void Recordset::AddNew()
{
    requireUpdatable();
    if (m_state != adStateOpen)
        throw closedObjectError(QStringLiteral("ADODB.Recordset"));
    leaveRow();
    // Reads the rest of an open stream before the row is added, so that the new row really gets
    // the last number.
    sync();
    const int row = m_data->appendRow();
    // A second time, now to let the view take in the new row.
    sync();
    // The new row is current even when a filter would hide it. It is the
    // last row of the data, so it is looked for from the end of the view.
    const auto found = std::find(m_view.rbegin(), m_view.rend(), row);
    if (found == m_view.rend()) {
        m_view.push_back(row);
        m_pos = qsizetype(m_view.size()) - 1;
    } else {
        // Turns the reverse iterator into an index: a match on the last of 5 entries is 5 away
        // from rend, which gives position 4.
        m_pos = qsizetype(m_view.rend() - found) - 1;
    }
    m_onDeleted = false;
    m_editMode = adEditAdd;
    m_editRow = row;
    m_editSaved.clear();
    m_editWasUnchanged = false;
    m_chunkStarted.clear();
}

void Recordset::appendRow(std::vector<QVariant> &&values)
{
    const std::vector<ColumnInfo> &columns = m_data->columns;
    // One value per column is required; an invalid one stands for Null.
    if (values.size() != columns.size())
        throw Error(QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in conflict "
                                   "with one another."),
                    QStringLiteral("ADODB.Recordset"), 3001);
    // Every value is converted before the row is added, so that a refused
    // one adds nothing.
    for (size_t c = 0; c < values.size(); ++c)
        if (values[c].isValid() && !heldAsIs(values[c], columns[c].type))
            values[c] = coerce(values[c], columns[c].type);
    // Saves an edit still open on another row before the new one begins.
    AddNew();
    RecordsetData &d = *m_data;
    const int row = m_editRow;
    // The new row's cells are Null already.
    for (size_t c = 0; c < values.size(); ++c)
        if (values[c].isValid())
            d.take(row, int(c), std::move(values[c]));
    try {
        // With an optimistic lock this writes to the database and may fail; the new row is then
        // dropped again before the error goes on.
        Update();
    } catch (...) {
        CancelUpdate();
        throw;
    }
}

void Recordset::Update()
{
    // With a batch lock, or without a connection, only the edit is closed; the row stays Modified
    // or New until UpdateBatch or CancelBatch.
    if (m_editMode == adEditNone)
        return;
    // A failed write throws before the edit closes, so that the caller can
    // correct or cancel it.
    if (m_lock == adLockOptimistic && m_conn)
        writeRows({m_editRow});
    m_editMode = adEditNone;
    m_editRow = -1;
    m_editSaved.clear();
    m_chunkStarted.clear();
}

void Recordset::CancelUpdate()
{
    if (m_editMode == adEditNone)
        return;
    RecordsetData &d = *m_data;
    const int row = m_editRow;
    if (m_editMode == adEditAdd) {
        // Marked and not removed, since taking it out would shift row numbers that clones may
        // hold.
        d.status[size_t(row)] = Gone;
        ++d.version;
        sync();
        // The row that was current no longer exists, so the cursor is placed at EOF.
        m_pos = qsizetype(m_view.size());
    } else {
        for (const auto &[col, value] : m_editSaved)
            d.set(row, col, value);
        // Only a row that was clean before this edit becomes clean again; earlier batch changes
        // keep their status and their saved original.
        if (m_editWasUnchanged) {
            d.originals.erase(row);
            d.status[size_t(row)] = Unchanged;
        }
    }
    m_editMode = adEditNone;
    m_editRow = -1;
    m_editSaved.clear();
}

void Recordset::Delete()
{
    requireUpdatable();
    const int row = currentRow();
    if (m_editMode != adEditNone) {
        // A row still being added is not in the database, so cancelling it is all a deletion has
        // to do.
        if (m_editMode == adEditAdd && m_editRow == row) {
            CancelUpdate();
            return;
        }
        Update();
    }
    RecordsetData &d = *m_data;
    const quint8 st = d.status[size_t(row)];
    if (m_lock == adLockOptimistic && m_conn && st != New) {
        // writeRow picks the statement by the status, so it is set before the write and put back
        // when the write fails.
        d.status[size_t(row)] = Deleted;
        try {
            writeRows({row});
        } catch (...) {
            d.status[size_t(row)] = st;
            throw;
        }
        d.status[size_t(row)] = Gone;
        d.originals.erase(row);
    } else if (st == New) {
        // The database never had this row, so no DELETE is due.
        d.status[size_t(row)] = Gone;
    } else {
        if (st == Unchanged)
            d.originals.emplace(row, d.rowValues(row));
        // The saved original supplies the key for the later DELETE and lets CancelBatch bring the
        // row back.
        d.status[size_t(row)] = Deleted;
    }
    // Leave every view at once; this cursor keeps its place on the deleted row.
    ++d.version;
    const qsizetype pos = m_pos;
    m_view.erase(m_view.begin() + pos);
    // This view has just dropped the row itself. Noting the new version prevents a rebuild that
    // would move the cursor; clones do rebuild.
    m_seenVersion = d.version;
    m_pos = pos;
    m_onDeleted = true;
}

void Recordset::CancelBatch()
{
    if (m_editMode != adEditNone)
        CancelUpdate();
    RecordsetData &d = *m_data;
    // Covers Modified and Deleted rows alike, since both have an entry here.
    for (auto &[row, original] : d.originals) {
        d.setRowValues(row, original);
        d.status[size_t(row)] = Unchanged;
    }
    d.originals.clear();
    // Added rows have no earlier state to return to, so they leave.
    for (quint8 &s : d.status)
        if (s == New)
            s = Gone;
    ++d.version;
    m_onDeleted = false;
    m_pos = 0;
    rebuildView();
}

void Recordset::UpdateBatch()
{
    if (m_editMode != adEditNone)
        Update();
    if (!m_conn || m_conn->State() != adStateOpen)
        throw closedObjectError(QStringLiteral("ADODB.Recordset"));
    RecordsetData &d = *m_data;
    // Deletions first (a number freed by a deleted line may be reused by a new
    // one), then changes, then new rows in the order they were added.
    std::vector<int> rows;
    // Rows with the statuses New, Deleted, Modified, Unchanged are written in the order 1, 2, 0,
    // and row 3 is left out.
    for (quint8 pass : {quint8(Deleted), quint8(Modified), quint8(New)})
        for (int r = 0; r < int(d.status.size()); ++r)
            if (d.status[size_t(r)] == pass)
                rows.push_back(r);
    if (rows.empty())
        return;
    writeRows(rows);
}

void Recordset::writeRows(const std::vector<int> &rows)
{
    // These hold for one batch only, as the columns may come from another query the next time.
    m_insertTexts.clear();
    m_keyColumns.clear();
    m_mainTable.clear();
    std::vector<std::tuple<int, int, QVariant>> assignedKeys;
    assignedKeys.reserve(rows.size());
    try {
        ado::Transaction transaction(*m_conn);
        for (int row : rows)
            writeRow(row, assignedKeys);
        transaction.commit();
    } catch (...) {
        // Keys handed out inside the failed transaction are void again.
        for (auto &[row, col, old] : assignedKeys)
            m_data->set(row, col, old);
        throw;
    }
    // Only after the commit: a row marked written earlier would be lost to a second try.
    markWritten(rows);
}

void Recordset::markWritten(const std::vector<int> &rows)
{
    RecordsetData &d = *m_data;
    bool removed = false;
    for (int row : rows) {
        quint8 &st = d.status[size_t(row)];
        if (st == Deleted) { st = Gone; removed = true; }
        else if (st == Modified || st == New) st = Unchanged;
        // From here the values just written are the ones that later changes are compared with.
        d.originals.erase(row);
    }
    // Rows leave a view only when some were deleted or when this cursor shows pending rows alone.
    // Otherwise nothing is rebuilt, and a changed row keeps its place even if its sort value is
    // new.
    if (removed || m_pendingOnly)
        ++d.version;
}

void Recordset::writeRow(int row, std::vector<std::tuple<int, int, QVariant>> &assignedKeys)
{
    RecordsetData &d = *m_data;
    std::vector<ColumnInfo> &cols = d.columns;
    // The base table and column of each result column are needed by everything below.
    m_conn->resolveBaseColumns(cols);
    const quint8 st = d.status[size_t(row)];
    const int width = int(cols.size());

    // Table and key columns are the same for every row of a batch: found
    // once per batch.
    if (m_mainTable.isEmpty()) {
        for (const ColumnInfo &c : cols)
            if (!c.baseTable.isEmpty() && !c.baseColumn.isEmpty()) { m_mainTable = c.baseTable; break; }
    }
    const QString mainTable = m_mainTable;
    if (mainTable.isEmpty())
        throw Error(QStringLiteral("Insufficient base table information for updating or refreshing."),
                    QStringLiteral("ADODB.Recordset"), kUnspecifiedError);

    // Gives the result column that holds the table's primary key, and the key's name. It is -1
    // when the table has no such key or the query did not select it. Both answers are remembered,
    // so the connection is asked once per table and batch.
    auto keyColumn = [&](const QString &table, QString *keyName) {
        auto known = m_keyColumns.constFind(table);
        if (known == m_keyColumns.constEnd()) {
            const QString name = m_conn->primaryKey(table);
            int column = -1;
            for (int c = 0; c < width && !name.isEmpty(); ++c)
                if (cols[size_t(c)].baseTable == table && cols[size_t(c)].baseColumn.compare(name, Qt::CaseInsensitive) == 0) {
                    column = c;
                    break;
                }
            known = m_keyColumns.insert(table, {name, column});
        }
        *keyName = known->first;
        return known->first.isEmpty() ? -1 : known->second;
    };
    // The database still has the values from before the change. When a key was edited from 5 to 8,
    // the row must be looked for under 5.
    auto original = [&](int col) -> QVariant {
        auto it = d.originals.find(row);
        return it != d.originals.end() ? it->second[size_t(col)] : d.at(row, col);
    };
    auto insufficientKey = [] {
        throw Error(QStringLiteral("Insufficient key column information for updating or refreshing."),
                    QStringLiteral("ADODB.Recordset"), kUnspecifiedError);
    };

    if (st == Deleted) {
        QString key;
        const int kc = keyColumn(mainTable, &key);
        if (kc < 0) insufficientKey();
        const qint64 n = m_conn->Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                                             .arg(m_conn->quoteName(mainTable), m_conn->quoteName(key)),
                                         {original(kc)});
        // No row has this key any more, so it was removed or given another key meanwhile. The
        // throw ends the whole batch.
        if (n == 0)
            throw Error(QStringLiteral("Row cannot be located for updating. Some values may have been changed since it was last read."),
                        QStringLiteral("ADODB.Recordset"), -2147217864);
        return;
    }

    if (st == New) {
        QString key;
        const int kc = keyColumn(mainTable, &key);
        // The columns given a value; rows of a batch that fill the same
        // columns share one statement text, built once.
        QByteArray shape(width, '0');
        QVariantList params;
        params.reserve(width);
        for (int c = 0; c < width; ++c) {
            const ColumnInfo &ci = cols[size_t(c)];
            // Null cells are left out, so the database fills in its defaults and the automatic
            // key. Columns of joined tables are left out as well.
            if (ci.baseTable != mainTable || ci.baseColumn.isEmpty() || d.cells.kind(row, c) == CellStore::Null)
                continue;
            // With the columns ID, Name, City and no ID given, the shape is "011" and the
            // statement names Name and City with two marks. The parameters are added in the same
            // column order.
            shape[c] = '1';
            params << d.at(row, c);
        }
        QString &sql = m_insertTexts[shape];
        if (sql.isEmpty()) {
            QStringList names, marks;
            for (int c = 0; c < width; ++c) {
                if (shape.at(c) != '1')
                    continue;
                names << m_conn->quoteName(cols[size_t(c)].baseColumn);
                marks << QStringLiteral("?");
            }
            sql = names.isEmpty()
                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_conn->quoteName(mainTable))
                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(m_conn->quoteName(mainTable), names.join(u','), marks.join(u','));
        }
        // PostgreSQL returns the key from the INSERT itself, so it is read back even when the row
        // brought its own.
        if (kc >= 0 && m_conn->engine() == Engine::PostgreSQL) {
            const QVariant k = m_conn->scalar(sql + QStringLiteral(" RETURNING ") + m_conn->quoteName(key), params);
            // The old value is noted before it is overwritten, so that writeRows can put it back
            // if a later row fails.
            assignedKeys.emplace_back(row, kc, d.at(row, kc));
            d.set(row, kc, k);
        } else {
            m_conn->Execute(sql, params);
            // A key that the row brought along is kept; only a missing one is taken from the
            // connection.
            if (kc >= 0 && d.cells.kind(row, kc) == CellStore::Null) {
                assignedKeys.emplace_back(row, kc, d.at(row, kc));
                const qint64 id = m_conn->lastInsertRowId();
                // Held as int where it fits, the same form coerce gives to whole numbers.
                d.set(row, kc, id <= std::numeric_limits<int>::max() ? QVariant(int(id)) : QVariant(qlonglong(id)));
            }
        }
        return;
    }

    // Modified: every base table whose columns changed, by its key.
    QStringList tables;
    // Compares with the original and not with the status alone: a value changed and then set back
    // asks for no statement, and a row with no real change writes nothing.
    for (int c = 0; c < width; ++c) {
        const ColumnInfo &ci = cols[size_t(c)];
        if (!ci.baseTable.isEmpty() && !ci.baseColumn.isEmpty() && !sameValue(d.at(row, c), original(c))
            && !tables.contains(ci.baseTable))
            tables << ci.baseTable;
    }
    // A joined row can touch several tables, and each gets its own UPDATE with its own key. All
    // keys are looked up in the original values, so the order of the tables does not matter.
    for (const QString &table : tables) {
        QString key;
        const int kc = keyColumn(table, &key);
        if (kc < 0) insufficientKey();
        QStringList sets;
        QVariantList params;
        for (int c = 0; c < width; ++c) {
            const ColumnInfo &ci = cols[size_t(c)];
            if (ci.baseTable != table || ci.baseColumn.isEmpty() || sameValue(d.at(row, c), original(c)))
                continue;
            sets << m_conn->quoteName(ci.baseColumn) + QStringLiteral(" = ?");
            params << d.at(row, c);
        }
        // Added last because the mark of the WHERE clause comes after those of the SET list.
        params << original(kc);
        const qint64 n = m_conn->Execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                             .arg(m_conn->quoteName(table), sets.join(QStringLiteral(", ")), m_conn->quoteName(key)),
                                         params);
        // As with a deletion, a key that matches no row ends the batch, so that a change is not
        // lost without notice.
        if (n == 0)
            throw Error(QStringLiteral("Row cannot be located for updating. Some values may have been changed since it was last read."),
                        QStringLiteral("ADODB.Recordset"), -2147217864);
    }
}

}
