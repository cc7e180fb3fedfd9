#pragma once

#include "platform/ado/AdoTypes.h"
#include "platform/ado/BoundValues.h"
#include "platform/ado/CellStore.h"
#include "platform/ado/FileInUseMark.h"
#include "platform/ado/Handles.h"

#include <QHash>
#include <QObject>
#include <QVariant>
#include <array>
#include <functional>
#include <future>
#include <memory>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;
struct pg_result;
class QSocketNotifier;

namespace ado {

class Connection;
using ConnectionPtr = std::shared_ptr<Connection>;

// The raw result of one query, handed to a recordset.
struct ColumnInfo
{
    QString name;          // canonical spelling
    int type = adVarWChar; // DataType
    int definedSize = 0;
    QString baseTable;     // table the column comes from ("" for expressions)
    QString baseColumn;
    unsigned int pgTable = 0; // server: table oid and column number, resolved on first write
    int pgColumn = 0;
};

struct QueryResult
{
    std::vector<ColumnInfo> columns;
    CellStore cells;
    qsizetype rows = 0;
    QVariant value(qsizetype row, int col) const { return cells.get(row, col); }
};

// A query read a page at a time in the order of a unique key
// (Connection::queryPages): `first` reads the first page and ends in a limit
// ("... Order by Key Limit ?"); `next` reads the page after a key
// ("... Where Key > ? Order by Key Limit ?"). Each takes `params`, then
// (`next` only) the key of the last row read, then the page's size.
struct KeyPages
{
    QString first;
    QString next;
    QVariantList params;
    int keyColumn = 0; // the key's column in the rows
    qsizetype firstRows = 200;
    qsizetype pageRows = 2000;
};

// The rows of a query that are not read yet (Connection::queryStream,
// Connection::queryPages): on a database file the statement stays open and
// the rows are read a piece at a time; key pages read the next page when
// asked for more. Before its connection runs any other statement, it calls
// the finisher its reader has set, which reads the rest.
class RowStream : public std::enable_shared_from_this<RowStream>
{
public:
    ~RowStream();
    bool atEnd() const { return !m_stmt && !m_paging; }
    // Appends up to `max` rows (all when max < 0) to the cells; throws Error
    // when the engine fails, and is then at its end.
    void read(CellStore &cells, qsizetype max);
    void setFinisher(std::function<void()> finisher) { m_finisher = std::move(finisher); }

private:
    friend class Connection;
    void readPages(CellStore &cells, qsizetype max);

    Connection *m_conn = nullptr;
    SqliteStatement m_stmt;
    bool m_paging = false;
    KeyPages m_pages;
    QVariant m_lastKey;
    std::vector<bool> m_isDate;
    std::function<void()> m_finisher;
};

// The current row of a query read forward (Connection::readRows). On a
// database file the values come straight from the engine's statement, with
// no result built; on a server from the result the server sent. Each value is
// the one query() gives for that cell: kind() tells which of the typed
// readers applies, and value() gives any cell as query() would.
class RowReader
{
public:
    int columnCount() const { return m_columns; }
    // Null, Int, Double, Text, Date or Boxed (a blob, or any other value).
    CellStore::Kind kind(int col) const;
    qint64 intValue(int col) const;    // for kind Int
    double doubleValue(int col) const; // for kind Double
    QString text(int col) const;       // for kind Text
    QVariant value(int col) const;

private:
    friend class Connection;
    friend class PendingRows;
    bool isDateColumn(int col) const;
    sqlite3_stmt *m_stmt = nullptr;
    const QueryResult *m_result = nullptr;
    qsizetype m_row = 0;
    int m_columns = 0;
    // Per column of a database file: -1 not looked at yet, 0 no date, 1 date
    // (a date-typed column whose ISO texts are read as dates).
    mutable std::vector<signed char> m_date;
};

// A read sent ahead (Connection::sendRows). A server works on it while the
// program goes on; read() waits for its rows and hands them to the reader
// as readRows does. A database file runs the statement when read() is
// called. Any other statement of the connection first takes the rows in (and
// keeps them here for read()), so the connection stays usable meanwhile;
// rows that are never read are dropped. read() runs once.
class PendingRows
{
public:
    void read(const std::function<void(const RowReader &)> &row);

private:
    friend class Connection;
    PendingRows(Connection *conn, QString sql, QVariantList params)
        : m_conn(conn), m_sql(std::move(sql)), m_params(std::move(params))
    {
    }
    Connection *m_conn;
    QString m_sql;
    QVariantList m_params;
    bool m_sent = false;     // on the server's way
    bool m_received = false; // its result is in m_result
    PgResult m_result;
};

// One database connection: a database file (SQLite) or a server database
// (PostgreSQL), chosen by the provider of the connection string.
//
// Connection strings are the program's own keyword=value lists separated by
// ";" (see Module1::BuildConnectionString). Values may be enclosed in ' or "
// with the enclosing character doubled inside. They are parsed here into
// keyword/value pairs that reach the engine one by one: a password is never
// pasted into another string, and no string holding one is ever logged.
//
//   Provider=Microsoft.Jet.OLEDB.4.0  → database file; "Data Source" is its path,
//       "Jet OLEDB:Database Password" the database password checked on open.
//   Provider=sqloledb.1               → server; "Data Source" host (a folder for a
//       local socket; "host,port" or "host:port" for a port), "Initial Catalog" the
//       database, "User ID" and "Password" the login, "Connect Timeout" seconds.
class Connection : public QObject
{
    Q_OBJECT
    friend class RowStream;
    friend class PendingRows;
public:
    Connection();
    ~Connection() override;
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    static ConnectionPtr create() { return std::make_shared<Connection>(); }

    // Opens at once; throws Error when the open fails.
    void Open(const QString &connectionString);
    // Starts an open and returns at once: a database file is open (or has
    // failed) on return; a server connection is State() adStateConnecting until
    // stateChanged() reports open or closed (LastOpenError() tells why).
    void OpenAsync(const QString &connectionString);
    // Abandons an open that is still connecting.
    void Cancel();
    void Close();
    int State() const { return m_state; }
    Engine engine() const { return m_engine; }

    // The string the connection was opened with, as given.
    QString ConnectionString() const { return m_connectionString; }

    // Seconds a statement may run (0: no limit); the server's statement_timeout.
    int CommandTimeout() const { return m_commandTimeout; }
    void setCommandTimeout(int seconds);
    // Seconds a statement may wait for a lock that another connection holds
    // (a row, a number series, a database file's write lock) before it stops
    // with lockWaitText(); 0: no limit of its own, the wait lasting up to the
    // command time-out. On a server it is the session's lock_timeout, apart
    // from the command time-out, so that a long report still has its
    // time while a wait behind another workstation's lock does not. On a
    // database file it is the wait for another writer.
    int LockTimeout() const { return m_lockTimeout; }
    void setLockTimeout(int seconds);
    // True for the error of a statement that stopped waiting for another
    // connection's lock.
    static bool isLockWait(const ErrorItem &e);

    // Runs one statement with bound parameters (? placeholders) and returns the
    // number of rows it changed. The text is rewritten for the engine.
    qint64 Execute(const QString &sql, const QVariantList &params = {});
    // The same with values of known kinds: no QVariant is read, and the
    // texts reach a database file's engine without a copy of their own. For
    // a statement run for many rows (an import); the text is best passed as
    // the same string object each time (a literal), which finds its kept
    // statement without reading the text again.
    qint64 Execute(const QString &sql, const BoundValues &values);
    // Runs one statement (? placeholders) once for each row of values, in
    // order, as Execute would one after the other, and returns the number of
    // rows they changed in all. On a server every row's statement goes in one
    // round trip (the client library's pipeline): the first that fails throws
    // its error once the rest are answered, and none after it runs; inside a
    // transaction the transaction has then failed, as after any statement;
    // outside one, none of the rows is written. On a database file the kept
    // statement runs row by row. For the lines of a document.
    qint64 executeMany(const QString &sql, const std::vector<QVariantList> &rows);
    // Runs a statement whose first row's first column is a whole number (an
    // INSERT ... RETURNING key) and returns that number; 0 when it returns
    // no row.
    qint64 returnedKey(const QString &sql, const BoundValues &values);
    // Runs a statement and returns its rows.
    QueryResult query(const QString &sql, const QVariantList &params = {});
    // Runs a query and reads its columns and its first `firstRows` rows; on a
    // database file the rest stay in the returned stream (null when every
    // row has been read, and always on a server, which gives the whole result).
    std::shared_ptr<RowStream> queryStream(const QString &sql, const QVariantList &params, qsizetype firstRows,
                                           QueryResult &out);
    // Runs the first page of a query read in key pages (both engines) and
    // reads its columns and rows; the pages after it stay in the returned
    // stream (null when the first page held every row).
    std::shared_ptr<RowStream> queryPages(const KeyPages &pages, QueryResult &out);
    // Reads the rest of an open stream into its reader.
    void finishReading();
    // Runs a query and hands its rows one by one to `row`, forward only, for
    // a reader that turns them into its own values at once: on a database
    // file no result is built. `row` must not use this connection. Throws
    // Error when the statement fails (also after some rows were handed).
    void readRows(const QString &sql, const QVariantList &params, const std::function<void(const RowReader &)> &row);
    // Sends a query ahead: a server starts on it at once and the caller goes
    // on with other work before reading its rows from the returned handle
    // (see PendingRows). Throws Error when it cannot be sent.
    std::shared_ptr<PendingRows> sendRows(const QString &sql, const QVariantList &params);
    // A second connection to the same server database, opened with this
    // one's connection string on first use and closed with this one: a read
    // sent ahead on it (sendRows) runs on the server while this connection
    // writes. It sees what other connections have committed, never this
    // connection's open transaction. Null on a database file. Throws Error
    // when it cannot be opened.
    Connection *beside();
    // What a read beside a database file gave: its rows of numbers, or why
    // it could not run.
    struct NumbersRead
    {
        std::vector<std::vector<double>> rows;
        QString error;
    };
    // On a database file: runs a read of numbers (values bound in order) on
    // a read-only connection of its own to the file, in another thread, while
    // this connection goes on. It sees what is committed, never this
    // connection's open transaction; it gives up at once (with an error)
    // where the file is locked against reading, rather than wait for a lock
    // this connection may hold. An invalid future on a server.
    std::future<NumbersRead> readNumbersBeside(const QString &sql, std::vector<double> values) const;
    // Runs a script of several statements (the program's own table scripts).
    void executeScript(const QString &sql);
    // The first column of the first row, or Null.
    QVariant scalar(const QString &sql, const QVariantList &params = {});

    // A log of every statement text sent to the engine (queries, commands,
    // scripts and transaction control), as given before any rewriting. Off
    // (empty) by default; tests and benchmarks use it to count statements.
    using StatementLog = std::function<void(const QString &sql)>;
    void setStatementLog(StatementLog log) { m_statementLog = std::move(log); }

    // Errors of the last failed statement or open; cleared by a success.
    const QList<ErrorItem> &Errors() const { return m_errors; }
    void clearErrors() { m_errors.clear(); }
    ErrorItem LastOpenError() const { return m_openError; }

    // Transactions; nested calls use savepoints. On a database file the outer
    // transaction takes the write lock when it begins, waiting for another
    // writer up to the command time-out.
    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    int transactionDepth() const { return m_transDepth; }
    // Runs `step` once the outer transaction has been committed, after the
    // commit (so that nothing it does, such as a message box waiting for the
    // user, holds what the transaction locked); dropped when the outer
    // transaction is rolled back or the connection closes. Outside a
    // transaction it runs at once. A step must not throw.
    void afterCommit(std::function<void()> step);
    // Holds, until the outer transaction ends, the lock of a series of
    // document numbers (named by its table): while it is held no other
    // connection that asks for it chooses a number of the series, so a
    // number found free inside the transaction stays free until the commit.
    // On a database file the transaction's write lock holds it already; on a
    // server it is a lock of the transaction (waiting up to the command
    // time-out). Does nothing outside a transaction.
    void lockNumberSeries(const QString &series);

    // A database file that the engine has found damaged: reading goes on, but
    // every later write, script and transaction is refused with one message
    // that names the file, says that nothing was saved and asks for a backup
    // to be restored. The damage is found once per file and run: a connection
    // opened later in the run on the same file (unchanged since) is damaged
    // from the start, without a check and without damageFound.
    bool isDamaged() const { return m_damaged; }
    // Reads the whole database file and checks its structure; throws Error
    // with that message (and marks the connection damaged) when it is not
    // sound. Does nothing on a server database.
    void checkIntegrity();
    // While on, the first statement that would write to a database file runs
    // checkIntegrity() first (once): the schema upgrade turns it on, so that a
    // damaged file is never written to, while an up-to-date file that needs no
    // change is not read through at every start.
    void setVerifyBeforeWrite(bool on);
    // While on (a database file only), a statement that would write and a
    // transaction are not run: each stops with an error before it takes the
    // file's write lock, and heldWrite() turns true (it stays so until
    // holdWrites is called again). The schema upgrade reads each of its steps
    // this way first, so that a start with nothing to change only reads and
    // never waits behind another workstation's save.
    void holdWrites(bool on);
    bool heldWrite() const { return m_heldWrite; }
    bool writesHeld() const { return m_holdWrites; }
    // Checks the structure of a database file in the background (the same
    // check, on a read-only connection of its own), so that opening and the
    // first lists do not wait for a read through the whole file. Until it
    // has answered, the first write waits for it; when it finds damage the
    // connection is marked damaged (every write refused, as above) and
    // damageFound is emitted with the message. Does nothing on a server
    // database, or when the file has been checked since it was opened.
    void startBackgroundCheck();
    // True while that check has not answered yet.
    bool backgroundCheckPending() const { return m_backgroundCheck.valid(); }
    // The message shown for a damaged database file.
    static QString damagedMessage(const QString &path, const QString &engineMessage);

    // Brings the planner's statistics up to date after a change of the schema
    // or of many rows at once (a bounded sample on a database file).
    void refreshStatistics();

    // True for the error of a statement that broke a unique index.
    static bool isUniqueViolation(const ErrorItem &e);

    // Creates on a server database what the program's texts rely on: the
    // case-insensitive text type, isnull(a, b), iif(c, a, b), getdate(), the
    // First/Last aggregates and "+" joining texts. Safe to run again.
    void installServerFunctions();
    // The statements installServerFunctions runs, for the server table script.
    static QString serverFunctionsScript();
    // True when a server database has every one of them (always true on a file).
    bool hasServerFunctions();

    // Database files keep a salted hash of their password in table
    // DatabasePassword (one row, column PwdHash). Sets it on the open file.
    void setDatabasePassword(const QString &password);
    // True when the password opens the file (always for a file without the table).
    // False also when the file could not be read within the busy wait because
    // another connection held its write lock: code (when given) then holds
    // SQLITE_BUSY (or one of its extended codes), else SQLITE_OK.
    static bool checkDatabasePassword(sqlite3 *db, const QString &password, QString *error, int *code = nullptr);

    // Names in their canonical spelling, for result columns the server gives
    // back folded to lower case. Shared by every connection.
    static void registerCanonicalNames(const QStringList &names);
    static QString canonicalName(const QString &lowerName);
    // A list of names in their canonical spelling (the schema's tables and
    // columns, the saved views and their columns), read once at the first
    // lookup: whatever opened the connection, the server's folded names come
    // back spelled as on a database file. Sources are read in the order added.
    using NameSource = QStringList (*)();
    static bool addCanonicalNameSource(NameSource source);

    // Primary key column of a table ("" when it has none).
    QString primaryKey(const QString &table);
    // Fills in base table and column of server result columns.
    void resolveBaseColumns(std::vector<ColumnInfo> &columns);
    // The table and column that column `column` (its number, from 1) of the
    // server relation `relation` reads, followed through views that read
    // views; the relation's own names when it is a table; empty names for a
    // computed column or an unknown relation.
    std::pair<QString, QString> pgColumnOrigin(unsigned int relation, int column);
    // The text of a name as the engine needs it in SQL.
    QString quoteName(const QString &name) const;

    sqlite3 *sqliteHandle() const { return m_db.get(); }
    pg_conn *pgHandle() const { return m_pg.get(); }
    qint64 lastInsertRowId() const;

    // Keyword/value pairs of a connection string (keywords in lower case).
    static QHash<QString, QString> parseConnectionString(const QString &s);
    // A value quoted for a connection string when it needs it.
    static QString quoteValue(const QString &value);

signals:
    void stateChanged(int state);
    // The background check found the database file damaged (the message
    // names the file and asks for a backup to be restored).
    void damageFound(const QString &message);

private:
    struct Target;
    Target parse(const QString &connectionString) const;
    void openFile(const Target &t);
    void startServer(const Target &t, bool async);
    void pollServer();
    void finishServerOpen();
    // Ends the sessions of this server and login that connections of this
    // program gave up.
    void endAbandonedSessions();
    // Marks this connection's session as given up, for the next connection
    // to end.
    void abandonServerSession();
    void failOpen(const ErrorItem &e);
    void setState(int s);
    [[noreturn]] void raise(const ErrorItem &e);
    [[noreturn]] void raiseSqlite(const QString &context);
    [[noreturn]] void raisePg(PgResult res);
    static bool isDamageCode(int code);
    // The message of a command the user cancelled in the wait box.
    QString cancelledText() const;
    // The message of a statement that stopped waiting for another
    // connection's lock.
    QString lockWaitText() const;
    QString lockWaitText(Engine engine) const;
    // Milliseconds a statement on a database file waits for another writer.
    int fileBusyMs() const;
    // Milliseconds a statement on a server waits for another session's lock
    // (0: no limit).
    int serverLockMs() const;
    // The seconds a lock wait lasted, as its message gives them.
    int lockWaitSeconds(Engine engine) const;
    // The message of a server statement that ran out of the command time-out.
    QString commandTimeoutText() const;
    bool m_cancelledByUser = false;
    // The steps waiting for the outer transaction's commit (afterCommit).
    std::vector<std::function<void()>> m_afterCommit;
    bool m_committing = false;
    bool m_beginning = false;
    // A database file's transaction keeps the marks of the documents its
    // triggers raised (table RevisionRaised), removed before its commit.
    bool m_raisedMarks = false;
    ErrorItem sqliteError(const QString &message, int code);
    // Marks the file damaged for this connection and, for the rest of the
    // run, for every connection that opens it.
    void markDamaged(const QString &problem);
    void refuseWhenDamaged();
    void refuseHeldWrite();
    bool m_holdWrites = false;
    bool m_heldWrite = false;
    void beforeWrite();
    void runScript(const QString &sql, bool writes);
    void checkTexts(const QString &sql, const QVariantList &params);
    PgResult waitPg();
    void runPgScript(const QString &sql);
    std::shared_future<void> cancelPg();
    [[noreturn]] void dropServer(const ErrorItem &e);
    void ensureOpen() const;
    void control(const QString &sql);
    void runAfterCommit();
    void beginRaisedMarks();
    SqliteStatement prepareSqlite(const QString &sql, const QVariantList &params);
    // The kept prepared statement of `sql` on a database file (prepared and
    // kept on first use), reset and with `params` bound.
    sqlite3_stmt *keptSqlite(const QString &sql, const QVariantList &params);
    PgResult execPg(const QString &sql, const QVariantList &params);
    void registerSqliteFunctions();
    static void applyFileSettings(sqlite3 *db);
    void optimizeOnClose();

    QString m_connectionString;
    std::shared_ptr<Connection> m_beside;
    QString m_path; // the database file
    FileInUseMark m_inUse; // held while the file is open
    bool m_damaged = false;
    QString m_damageProblem; // what the engine found, while m_damaged
    bool m_verifyBeforeWrite = false;
    bool m_verified = false;
    bool m_checkedSinceOpen = false;
    // The background check's answer: the first problem found, "" when sound.
    std::shared_future<QString> m_backgroundCheck;
    void takeBackgroundCheck(bool wait);
    Engine m_engine = Engine::None;
    int m_state = adStateClosed;
    int m_commandTimeout = 30;
    int m_lockTimeout = 0;
    int m_transDepth = 0;
    QList<ErrorItem> m_errors;
    StatementLog m_statementLog;
    std::weak_ptr<RowStream> m_openStream;
    ErrorItem m_openError;
    SqliteHandle m_db;
    PgHandle m_pg;
    // The server, port and login of a server connection, and its session
    // there: process number and start time.
    QString m_serverLogin;
    struct PgSession
    {
        int pid = 0;
        QString started;
    } m_pgSession;
    std::unique_ptr<QSocketNotifier> m_readNotifier;
    std::unique_ptr<QSocketNotifier> m_writeNotifier;
    QHash<QString, QString> m_keyCache;
    // Prepared statements of Execute, reused while the same texts come again
    // (a batch writes the same INSERT for every new row).
    std::unordered_map<QString, SqliteStatement> m_statements;
    std::unordered_map<QString, SqliteStatement>::iterator m_lastStatement = m_statements.end();
    QString m_lastText; // the text of m_lastStatement, as last passed
    void clearStatements();
    // Prepared statements of the BoundValues Execute on a database file, by
    // text; the last few used are found by the text object they were passed
    // as, without hashing the text (an import alternates a few statements).
    std::unordered_map<QString, SqliteStatement> m_boundStatements;
    struct RecentStatement
    {
        QString text;
        sqlite3_stmt *stmt = nullptr;
    };
    std::array<RecentStatement, 4> m_recentBound;
    size_t m_recentNext = 0;
    // The texts of the values being bound, as the engine takes them.
    QByteArray m_boundText;
    std::vector<BoundValues::Place> m_boundAt;
    void checkTexts(const QString &sql, const BoundValues &values);
    // The kept statement of `sql` with the values bound (database file);
    // the texts are bound where they lie in m_boundText, until the
    // statement's bindings are cleared after its run.
    sqlite3_stmt *bindSqlite(const QString &sql, const BoundValues &values);
    PgResult execPgBound(const QString &sql, const BoundValues &values);
    PgResult execPgParams(const QString &sql, const std::vector<const char *> &values, const std::vector<int> &lengths,
                          const std::vector<int> &formats);
    // Named prepared statements of the server connection, by statement text
    // as given. A text is prepared the second time it comes (a one-off list
    // query is not); the server then parses and plans it once. The names
    // live as long as the server session: the cache is emptied when the
    // connection closes or is lost, and after a change of the schema.
    struct PgStatement
    {
        QByteArray name; // empty while the text has been seen only once
        QByteArray text; // rewritten for the server
    };
    std::unordered_map<QString, PgStatement> m_pgStatements;
    quint64 m_pgStatementSerial = 0;
    bool m_pgDeallocate = false; // names of a forgotten cache still live on the server
    // Savepoint releases of the server connection not sent yet. A run of
    // records releases each record's savepoint and opens the next one's at
    // once: the release goes to the server with the next command, in the
    // same round trip when that command is the next savepoint or the commit.
    // Rolling back past them makes them moot.
    QString m_pgPendingRelease;
    void sendPendingRelease();
    void forgetPgStatements(bool sessionEnds);
    PgResult sendPg(const QByteArray &text, const QByteArray &name, const std::vector<const char *> &values,
                    const std::vector<int> &lengths, const std::vector<int> &formats);
    QHash<quint64, std::pair<QString, QString>> m_pgColumnCache;
    // Relation and column number → the table column it reads (pgColumnOrigin).
    QHash<quint64, std::pair<QString, QString>> m_pgOriginCache;
    // The read sent ahead whose result the server has not been waited for.
    std::weak_ptr<PendingRows> m_pendingRows;
    bool m_pendingSent = false;
    // Waits for the result of the read sent ahead, if any, and hands it to
    // its handle (dropped when the handle is gone).
    void settlePending();
    // Hands the rows of a server's result to a reader of readRows.
    void handRows(PgResult res, const std::function<void(const RowReader &)> &row);
};

}
