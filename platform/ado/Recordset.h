#pragma once

#include "platform/ado/AdoTypes.h"
#include "platform/ado/Connection.h"
#include "platform/ado/LargeMemory.h"

#include <QByteArray>
#include <QHash>
#include <QVariant>
#include <memory>
#include <unordered_map>
#include <vector>

namespace ado {

class Recordset;
using RecordsetPtr = std::shared_ptr<Recordset>;
struct RecordsetData;
class Criteria;

// One field of the current row of a recordset.
class Field
{
public:
    Field(Recordset *rs, int index) : m_rs(rs), m_index(index) {}
    QVariant Value() const;
    void setValue(const QVariant &value) const;
    const Field &operator=(const QVariant &value) const { setValue(value); return *this; }
    operator QVariant() const { return Value(); }
    QVariant OriginalValue() const;
    QString Name() const;
    int Type() const;
    int DefinedSize() const;
    qint64 ActualSize() const;
    // Binary values in pieces: AppendChunk adds to the value (the first call
    // of an edit replaces it); GetChunk reads on from where the last call stopped.
    void AppendChunk(const QByteArray &bytes) const;
    QByteArray GetChunk(qint64 length) const;
    int index() const { return m_index; }

private:
    Recordset *m_rs;
    int m_index;
};

// A client-side recordset: the whole result is read into memory at Open and
// navigated, filtered, sorted and edited there.
//
// Locking decides when edits reach the database:
//   adLockReadOnly         no edits.
//   adLockOptimistic       Update (or moving off an edited row) writes the row at once;
//                          Delete deletes at once.
//   adLockBatchOptimistic  edits, new rows and deletions are kept as pending
//                          changes; UpdateBatch writes them all in one
//                          transaction (all or nothing), CancelBatch drops them.
//
// Writing goes to the base tables the columns came from, addressed by the
// table's primary key: new rows and deletions go to the table of the first
// column that has one, updates to every table whose columns changed. After an
// insert the engine-assigned key is in its field.
//
// Rows live in one array shared with clones (Clone gives the same rows with a
// cursor of its own); each cursor keeps its own ordered view of row numbers,
// so Sort and Filter never copy values. Deleted rows leave every view at once.
//
// Navigation follows ADO: BOF before the first row, EOF after the last; a
// deleted row stays current until the cursor moves. EOF is spelled EOF_()
// because of the C library's macro.
class Recordset
{
public:
    Recordset();
    ~Recordset();
    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;
    static RecordsetPtr create() { return std::make_shared<Recordset>(); }

    // Builds a recordset without a source: append fields, then Open().
    void appendField(const QString &name, int type, int definedSize = 0);
    void Open();
    // Runs the text (with bound parameters for ? placeholders) and holds its rows.
    void Open(const QString &source, const ConnectionPtr &connection, int cursorType = adOpenForwardOnly,
              int lockType = adLockReadOnly, const QVariantList &params = {});
    void Close();
    int State() const { return m_state; }
    QString Source() const { return m_source; }
    int LockType() const { return m_lock; }
    void setLockType(int lock) { m_lock = lock; }
    int CursorType() const { return m_cursorType; }

    // Detach (nullptr) and re-attach the connection for disconnected editing.
    ConnectionPtr ActiveConnection() const { return m_conn; }
    void setActiveConnection(const ConnectionPtr &connection) { m_conn = connection; }

    // Reading a large result a piece at a time (database files; a server
    // gives its whole result). With an initial fetch size set, Open reads that
    // many rows and leaves the rest to fetchMore; anything that needs every
    // row (RecordCount, moving past the rows read, Sort, Filter, Find, edits)
    // reads the rest first, and so does any other statement of the connection.
    void setInitialFetchSize(qsizetype rows) { m_initialFetch = rows; }
    // Opens the rows of a query read in key pages (both engines): the first
    // page at once, the next ones as fetchMore asks for them; as with an
    // initial fetch size, whatever needs every row reads the pages left
    // first. `whole` is the same rows in one statement (Requery reads it).
    void OpenPages(const KeyPages &pages, const QString &whole, const ConnectionPtr &connection, int cursorType,
                   int lockType);
    bool isFetching() const;
    void fetchMore(qsizetype rows);
    // Ends a read still in progress: the rows and columns read so far stay,
    // the rest are never read, and the connection's next statement does not
    // read them first. True when rows were left unread.
    bool endRead();
    // Rows of this cursor's order read so far, and a value of one of them by
    // position (from 0) without moving the cursor or reading more rows.
    qsizetype fetchedCount() const;
    QVariant valueAt(qsizetype position, int column) const;

    // Fields
    int fieldCount() const;
    Field Fields(int index);
    Field Fields(const QString &name);
    Field operator[](const QString &name) { return Fields(name); }
    Field operator[](int index) { return Fields(index); }
    // Position of a field by name ignoring case; -1 when there is none.
    int fieldIndex(QStringView name) const;
    QVariant value(int index) const;
    QVariant value(QStringView name) const;
    void setValue(int index, const QVariant &value);
    void setValue(QStringView name, const QVariant &value);
    QString fieldName(int index) const;
    int fieldType(int index) const;
    int fieldSize(int index) const;

    // Navigation
    bool EOF_() const;
    bool BOF() const;
    qsizetype RecordCount() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    void Move(qsizetype rows);
    qsizetype AbsolutePosition() const;
    void setAbsolutePosition(qsizetype position);
    QVariant Bookmark() const;
    void setBookmark(const QVariant &bookmark);
    RecordsetPtr Clone();

    // "Field [ASC|DESC], …"; "" for the natural order. Read back as set.
    QString Sort() const { return m_sort; }
    void setSort(const QString &sort);
    // A criteria text ("Field = 'x' AND Qty > 2", Like '*x*', #date#, = Null),
    // adFilterNone (0 or "") or adFilterPendingRecords.
    QVariant Filter() const { return m_filterValue; }
    void setFilter(const QVariant &filter);
    // Moves to the next row (from the current one, after skipping `skip` rows)
    // that meets one criterion; EOF (BOF searching backwards) when none does.
    void Find(const QString &criterion, qsizetype skip = 0, int direction = adSearchForward,
              const QVariant &start = {});

    // Editing
    int EditMode() const { return m_editMode; }
    void AddNew();
    void Update();
    void CancelUpdate();
    void Delete();
    void UpdateBatch();
    void CancelBatch();
    void Requery();
    // True when rows wait for UpdateBatch.
    bool hasPendingChanges() const;
    // Adds a row at the end holding one value per field, in field order (an
    // invalid QVariant is Null), each converted to its field's type as
    // setValue converts it and moved into the row, not copied. The row is
    // new, as if added by AddNew, set field by field and Update (with
    // adLockOptimistic it is written at once), and becomes the current row.
    // A wrong number of values, a value its field cannot hold or a failed
    // write is refused with an error and leaves no row behind.
    void appendRow(std::vector<QVariant> &&values);
    // Opens a rowset of its own (no connection, edited in batch) over rows
    // already read, such as a rowset loaded from a file: its fields are the
    // rows' columns and the rows are as read, not new rows waiting to be
    // written. The first row is current.
    void openRows(QueryResult &&rows);
    // A value converted to a field type as setValue converts it; throws Error
    // when a field of that type cannot hold it.
    static QVariant converted(const QVariant &value, int type);

private:
    friend class Field;
    void sync() const;
    void syncRows() const;
    void throwStreamError() const;
    void attachStream(const std::shared_ptr<RowStream> &stream);
    void rebuildView() const;
    bool visible(int row) const;
    int currentRow() const;
    void requireCurrent() const;
    void requireUpdatable() const;
    void beginEdit(int row);
    void writeValue(int row, int col, QVariant value);
    void leaveRow();
    void writeRows(const std::vector<int> &rows);
    void writeRow(int row, std::vector<std::tuple<int, int, QVariant>> &assignedKeys);
    void markWritten(const std::vector<int> &rows);
    void applyOpen(QueryResult &&result);

    std::shared_ptr<RecordsetData> m_data;
    ConnectionPtr m_conn;
    QString m_source;
    QVariantList m_params;
    int m_state = adStateClosed;
    int m_lock = adLockReadOnly;
    int m_cursorType = adOpenForwardOnly;
    qsizetype m_initialFetch = 0;

    // cursor
    mutable std::vector<int, LargeAllocator<int>> m_view;
    mutable qsizetype m_seenRows = 0;
    mutable quint64 m_seenVersion = 0;
    mutable qsizetype m_pos = 0;
    mutable bool m_onDeleted = false;
    QString m_sort;
    std::vector<std::pair<int, bool>> m_sortKeys;
    QVariant m_filterValue;
    std::shared_ptr<Criteria> m_filter;
    bool m_pendingOnly = false;
    int m_editMode = adEditNone;
    int m_editRow = -1;
    // Cells changed by the current edit of a row that is not new, with their
    // values from before it (the first write of a cell saves it), for CancelUpdate.
    std::vector<std::pair<int, QVariant>> m_editSaved;
    bool m_editWasUnchanged = false;
    std::unordered_map<int, qint64> m_chunkOffset;
    // While writing rows: INSERT text by filled columns, key column by table
    // (name and position), and the table new rows go to.
    QHash<QByteArray, QString> m_insertTexts;
    QHash<QString, std::pair<QString, int>> m_keyColumns;
    QString m_mainTable;
    std::vector<int> m_chunkStarted;
};

}
