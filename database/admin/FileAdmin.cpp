/*
 * Copies, archives, checks and restores SQLite database files, and repairs links, indexes and
 * views in an open one. A backup makes an online copy in a temporary work folder, verifies it and
 * only then compresses it. A restore unpacks the archive's first entry into such a folder, checks
 * it as a database of this program and renames it over the target while the target is marked as in
 * use. Copying and restoring hand a failure back with a text, whereas RecreateViews throws.
 */
#include "database/admin/FileAdmin.h"

#include "database/upgrade/SchemaUpgrade.h"
#include "database/views/ViewCatalogue.h"
#include "database/views/ViewInstaller.h"
#include "platform/ado/AdoTypes.h"
#include "platform/ado/FileInUseMark.h"
#include "platform/ado/SqliteFunctions.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace FileAdmin {

namespace {

// Owners of the engine's handles: each is closed or finished when its owner
// goes, on every way out.
struct SqliteClose
{
    // The v2 form accepts a connection that still has open statements and frees it once they are
    // finalized, so the order in which the owners go is not critical.
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using SqliteDatabase = std::unique_ptr<sqlite3, SqliteClose>;

struct SqliteFinalize
{
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteFinalize>;

struct SqliteBackupFinish
{
    void operator()(sqlite3_backup *backup) const { sqlite3_backup_finish(backup); }
};
using SqliteBackup = std::unique_ptr<sqlite3_backup, SqliteBackupFinish>;

// Opens a database file; the owner holds the handle even when the open
// failed (the engine then still has one, with the error's text).
SqliteDatabase openSqlite(const QString &path, int flags, int *rc)
{
    sqlite3 *db = nullptr;
    *rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    return SqliteDatabase(db);
}

// Returns false so that a caller can set the text and leave in one statement; a null error pointer
// is accepted.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

bool isDatabaseFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The length is passed explicitly because the header ends in a zero byte, which counts as its
    // sixteenth. An empty file fails here, although the engine would open it as a new, empty
    // database.
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
}

// The tables every database of this program has had since its first schema
// version: a file without them belongs to another program.
const QStringList &requiredTables()
{
    static const QStringList list = {QStringLiteral("Company"), QStringLiteral("Product"),
                                     QStringLiteral("Customer"), QStringLiteral("Invoice"),
                                     QStringLiteral("InvoiceDetail")};
    return list;
}

// Runs one statement and gathers the first column of its rows; false with
// *error set when the engine refuses the statement or the file.
bool firstColumn(sqlite3 *db, const char *sql, QStringList *rows, QString *error, int limit = 100)
{
    sqlite3_stmt *raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    SqliteStatement stmt(raw);
    // rc goes back to SQLITE_OK after each row so that the loop steps again; it ends on
    // SQLITE_DONE or an error. A failed prepare skips the loop and keeps its code for the test
    // below.
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        // Rows beyond the limit are still stepped through, so an error further on is not missed. A
        // Null gives a null pointer, which fromUtf8 turns into an empty text.
        if (rows->size() < limit)
            *rows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), 0)));
        rc = SQLITE_OK;
    }
    stmt.reset();
    if (rc == SQLITE_DONE || rc == SQLITE_OK)
        return true;
    *error = QString::fromUtf8(sqlite3_errmsg(db));
    return false;
}

}

// The checks build on each other: the header, the file's structure, the program's tables, and last
// the version, which is read from one of those tables. The first failure ends the check with its
// own text.
bool checkRestoredFile(const QString &path, QString *error)
{
    if (!isDatabaseFile(path))
        return fail(error, QStringLiteral("%1 is not a database file").arg(QFileInfo(path).fileName()));
    const QString name = QFileInfo(path).fileName();
    int rc = SQLITE_OK;
    const SqliteDatabase handle = openSqlite(path, SQLITE_OPEN_READONLY, &rc);
    sqlite3 *db = handle.get();
    if (rc != SQLITE_OK)
        return fail(error, QStringLiteral("%1 cannot be opened: %2").arg(name, QString::fromUtf8(sqlite3_errmsg(db))));
    // The functions of the program's own connection, should an index or a
    // check name one.
    ado::SqliteFunctions::install(db);
    QString why;
    QStringList problems;
    if (!firstColumn(db, "PRAGMA integrity_check(10)", &problems, &why))
        return fail(error, QStringLiteral("%1 is damaged: %2").arg(name, why));
    if (problems != QStringList{QStringLiteral("ok")})
        return fail(error, QStringLiteral("%1 is damaged: %2").arg(name, problems.join(u'\n')));
    QStringList tables;
    // The limit is raised because the default of 100 rows could cut the list short and make
    // present tables look missing.
    if (!firstColumn(db, "SELECT name FROM sqlite_master WHERE type = 'table'", &tables, &why, 100000))
        return fail(error, QStringLiteral("%1 is damaged: %2").arg(name, why));
    QStringList missing;
    for (const QString &t : requiredTables())
        if (!tables.contains(t, Qt::CaseInsensitive))
            missing << t;
    if (!missing.isEmpty())
        return fail(error, QStringLiteral("%1 is not a database of this program: the tables %2 are missing")
                               .arg(name, missing.join(QStringLiteral(", "))));
    // A file written by a later version of the program may hold what this
    // one cannot keep.
    QStringList versions;
    if (!firstColumn(db, "SELECT TaxHead FROM Company", &versions, &why, 1))
        return fail(error, QStringLiteral("%1 is not a database of this program: %2").arg(name, why));
    // A Company table without rows has no version to compare and passes. An equal or older version
    // passes too.
    if (!versions.isEmpty()) {
        const ModuleSQL::SchemaVersion stored = ModuleSQL::ParseVersion(versions.first());
        if (stored.code() > ModuleSQL::ParseVersion(ModuleSQL::ProgramVersion()).code())
            return fail(error, QStringLiteral("%1 was written by a later version of the program (%2); this is %3")
                                   .arg(name, versions.first().trimmed(), ModuleSQL::ProgramVersion()));
    }
    return true;
}

QString openElsewhereText(const QString &database)
{
    return QStringLiteral("The database file %1 is open on another workstation (or in another window of the program), "
                          "so it was not replaced: the file is as it was. Close the program there, or open another "
                          "database there, and restore again.")
        .arg(QDir::toNativeSeparators(database));
}

std::unique_ptr<QTemporaryDir> makeWorkDir(const QString &workFolder, QString *error)
{
    if (!QDir().mkpath(workFolder)) {
        fail(error, QStringLiteral("Cannot create the folder %1").arg(workFolder));
        return {};
    }
    // The six X are replaced by random characters, so two runs do not share a folder.
    // QTemporaryDir deletes the folder with its contents when the owner goes, which clears up the
    // copies on every return of the callers.
    auto dir = std::make_unique<QTemporaryDir>(QDir(workFolder).filePath(QStringLiteral("work-XXXXXX")));
    if (!dir->isValid()) {
        fail(error, QStringLiteral("Cannot create a work folder in %1: %2").arg(workFolder, dir->errorString()));
        return {};
    }
    return dir;
}

// Copies through the engine's backup interface, not as a plain file, so that a database in use
// still gives a consistent copy. On failure no partial target is left.
bool onlineCopy(const QString &database, const QString &target, const Zip::Progress &progress, QString *error)
{
    if (!QFileInfo(database).isFile())
        return fail(error, QStringLiteral("File not found: %1").arg(database));
    // NewOnly below refuses an existing file, so a leftover has to go first.
    QFile::remove(target);
    {
        // The file is created empty so that its permissions are narrowed to the owner before any
        // data is in it. The engine then opens the empty file as a new database and fills it.
        QFile create(target);
        if (!create.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return fail(error, QStringLiteral("%1: %2").arg(target, create.errorString()));
        create.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    QString text;
    bool ok = false;
    int opened = SQLITE_OK;
    SqliteDatabase source = openSqlite(database, SQLITE_OPEN_READONLY, &opened);
    SqliteDatabase copy;
    if (opened != SQLITE_OK)
        text = QString::fromUtf8(sqlite3_errmsg(source.get()));
    else if (copy = openSqlite(target, SQLITE_OPEN_READWRITE, &opened); opened != SQLITE_OK)
        text = QString::fromUtf8(sqlite3_errmsg(copy.get()));
    else {
        sqlite3 *src = source.get();
        sqlite3 *dst = copy.get();
        sqlite3_busy_timeout(src, 30000);
        SqliteBackup backup(sqlite3_backup_init(dst, "main", src, "main"));
        sqlite3_backup *b = backup.get();
        if (!b) {
            text = QString::fromUtf8(sqlite3_errmsg(dst));
        } else {
            const QString name = QFileInfo(database).fileName();
            int rc = SQLITE_OK;
            int waits = 0;
            for (;;) {
                // 16 MB of 4 KB pages at a time: the source is locked only
                // during a step.
                rc = sqlite3_backup_step(b, 4096);
                // The engine updates both figures during a step, so they are read after it. When
                // another connection changes the source between steps, the copy may start over and
                // `done` drop back.
                const qint64 total = sqlite3_backup_pagecount(b);
                const qint64 done = total - sqlite3_backup_remaining(b);
                // Tested before the progress call, so a database of fewer than 4096 pages is
                // finished in one step without any report.
                if (rc == SQLITE_DONE)
                    break;
                // Another connection holds a lock, so the same step is tried again. `waits` counts
                // over the whole copy and is not reset: 600 pauses of 50 ms allow 30 seconds of
                // sleeping, besides the engine's own busy timeout.
                if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                    if (++waits > 600)
                        break;
                    QThread::msleep(50);
                    continue;
                }
                if (rc != SQLITE_OK)
                    break;
                // A false from the callback cancels. The text is set here so that the engine's
                // wording for the code does not take its place below.
                if (progress && !progress(done, total, name)) {
                    rc = SQLITE_INTERRUPT;
                    text = QStringLiteral("Cancelled");
                    break;
                }
            }
            // The backup is finished while both connections are still open; if it was broken off,
            // the engine rolls back what was written to the copy.
            backup.reset();
            if (rc == SQLITE_DONE)
                ok = true;
            else if (text.isEmpty())
                text = QString::fromUtf8(sqlite3_errstr(rc));
        }
    }
    // Both files are closed before the copy is removed or handed on.
    source.reset();
    copy.reset();
    if (!ok) {
        QFile::remove(target);
        return fail(error, QStringLiteral("%1: %2").arg(database, text));
    }
    return true;
}

bool backupDatabaseFile(const QString &database, const QString &archive, const QString &workFolder,
                        const Zip::Progress &progress, QString *error)
{
    // Must live until zipFile has returned, since the copy to be compressed lies in this folder.
    const auto dir = makeWorkDir(workFolder, error);
    if (!dir)
        return false;
    // The copy is a tenth of the work, compressing it the rest.
    const auto part = [&](qint64 from, qint64 span, const QString &stage) -> Zip::Progress {
        // An empty function is passed on when nobody listens, so the callee's own test skips the
        // reports.
        if (!progress)
            return {};
        return [=](qint64 done, qint64 total, const QString &) {
            // Maps a stage onto a common scale of 1000: halfway through compressing, 100 + 500 *
            // 900 / 1000 gives 550. A total of 0 stays at the start of the stage, which also
            // avoids dividing by zero.
            return progress(from + (total > 0 ? done * span / total : 0), 1000, stage);
        };
    };
    // The copy keeps the database's own file name; a restore asks for ".idb" in the name of the
    // archive's first entry.
    const QString copy = dir->filePath(QFileInfo(database).fileName());
    if (!onlineCopy(database, copy, part(0, 100, QStringLiteral("Create Backup file.Please wait!")), error))
        return false;
    // A damaged file is not archived: a backup of it would later restore the
    // damage over a sound file.
    {
        // The check runs on the copy, so it does not hold up users of the original. quick_check
        // leaves out comparing the indexes with their tables, which makes it faster than the
        // integrity_check done on a restore.
        int rc = SQLITE_OK;
        const SqliteDatabase handle = openSqlite(copy, SQLITE_OPEN_READONLY, &rc);
        QStringList problems;
        QString why;
        if (rc == SQLITE_OK)
            ado::SqliteFunctions::install(handle.get());
        if (rc != SQLITE_OK || !firstColumn(handle.get(), "PRAGMA quick_check(5)", &problems, &why)
            || problems != QStringList{QStringLiteral("ok")}) {
            const QString detail = rc != SQLITE_OK ? QString::fromUtf8(sqlite3_errstr(rc))
                                 : why.isEmpty()   ? problems.join(u'\n')
                                                   : why;
            return fail(error, QStringLiteral("The database file %1 is damaged (%2), so no backup was made of it: a "
                                              "backup must restore a sound database. Restore the database from an "
                                              "earlier backup copy.")
                                   .arg(database, detail));
        }
    }
    return Zip::zipFile(archive, copy, error, part(100, 900, QStringLiteral("Compress Backup file.Please wait!")));
}

// Entries are counted from 1, and only the first one is looked at. An archive without entries, or
// one whose first name lacks the marker in any letter case, gives an empty text.
QString backupEntry(const QString &archive, const QString &marker)
{
    cUnzip u;
    u.setZipFile(archive);
    u.Directory();
    if (u.FileCount() == 0 || !u.FileName(1).contains(marker, Qt::CaseInsensitive))
        return {};
    return u.FileName(1);
}

RestoreResult restoreDatabaseFile(const QString &archive, const QString &target, const QString &workFolder,
                                  const Zip::Progress &progress)
{
    RestoreResult r;
    // Set for failure in advance, so an early return needs to add only the detail; success
    // replaces it at the end.
    r.message = archive + QStringLiteral(" Restored Not Successfull ");
    const auto dir = makeWorkDir(workFolder, &r.detail);
    if (!dir)
        return r;
    cUnzip u;
    u.setZipFile(archive);
    u.Directory();
    if (u.FileCount() == 0 || !u.FileName(1).contains(QLatin1String(".idb"), Qt::CaseInsensitive)) {
        r.message = QStringLiteral("Backup file is empty!");
        r.detail = u.LastError();
        return r;
    }
    // Only the database file is needed: the first entry, by its bare name.
    for (int i = 2; i <= u.FileCount(); ++i)
        u.setFileSelected(i, false);
    u.UnzipFolder = dir->path();
    u.UseFolderNames = false;
    if (progress)
        u.Progress = [&](qint64 done, qint64 total, const QString &) {
            return progress(done, total, QStringLiteral("Decompress Backup file.Please wait!"));
        };
    const QString extracted = u.targetPath(1);
    // An empty target path stops the restore before anything is unpacked. The file itself is
    // looked for as well, so a reported success without a file does not count.
    if (extracted.isEmpty() || !u.Unzip() || !QFileInfo(extracted).isFile()) {
        r.detail = u.LastError();
        return r;
    }
    // The old file is replaced only by a whole database of this program.
    if (!checkRestoredFile(extracted, &r.detail))
        return r;
    // No workstation may have the target open while it is replaced: one
    // that had would go on with the file that is gone and could not save.
    // The mark is held until the new file is in place, so that none opens
    // the old one meanwhile.
    ado::FileInUseMark inUse;
    if (inUse.take(target, ado::FileInUseMark::Mode::Exclusive, 0) == ado::FileInUseMark::Outcome::Held) {
        r.detail = openElsewhereText(target);
        return r;
    }
    // Renamed over the target: the old file stays whole until the new one is
    // complete. The work folder is usually on the target's file system; where
    // it is not, the file is first copied beside the target.
    QFile::setPermissions(extracted, QFile::ReadOwner | QFile::WriteOwner);
    if (::rename(QFile::encodeName(extracted).constData(), QFile::encodeName(target).constData()) != 0) {
        // EXDEV means that the two paths lie on different file systems, which rename cannot cross;
        // only then is the detour by a copy taken. Any other error ends the restore with the old
        // file still in place.
        if (errno != EXDEV) {
            r.detail = QStringLiteral("Cannot replace %1: %2").arg(target, QString::fromLocal8Bit(std::strerror(errno)));
            return r;
        }
        // Lies beside the target so that the second rename stays within one file system and swaps
        // the file in one step.
        const QString partial = target + QStringLiteral(".restore");
        // QFile::copy does not overwrite, so a partial file left by an earlier run would make it
        // fail.
        QFile::remove(partial);
        if (!QFile::copy(extracted, partial)) {
            r.detail = QStringLiteral("Cannot write %1").arg(partial);
            return r;
        }
        QFile::setPermissions(partial, QFile::ReadOwner | QFile::WriteOwner);
        if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
            r.detail = QStringLiteral("Cannot replace %1").arg(target);
            QFile::remove(partial);
            return r;
        }
    }
    // A journal or write-ahead log of the old file must not be applied to the new one.
    QFile::remove(target + QStringLiteral("-journal"));
    QFile::remove(target + QStringLiteral("-wal"));
    QFile::remove(target + QStringLiteral("-shm"));
    r.ok = true;
    r.message = archive + QStringLiteral(" Restored Successfully to ") + target;
    return r;
}

// Only the month and the two-digit year enter the name, so every day of a month gives the same
// one.
QString newFileName(const QDate &today)
{
    return QStringLiteral("Invent") + today.toString(QStringLiteral("MMyy")) + QStringLiteral(".idb");
}

const QList<QPair<QString, QString>> &checkedIndexes()
{
    // Built on the first call and shared afterwards, which is why a reference can be returned.
    static const QList<QPair<QString, QString>> list = [] {
        QList<QPair<QString, QString>> l;
        const auto add = [&](const QString &table, const QStringList &columns) {
            for (const QString &c : columns)
                l.append({table, c});
        };
        const QStringList docs = {QStringLiteral("InvNomer"), QStringLiteral("Date"), QStringLiteral("Customer"),
                                  QStringLiteral("KeyCode"), QStringLiteral("Status"), QStringLiteral("CurrKey")};
        add(QStringLiteral("SOrder"), docs);
        // Invoice has the six document columns and OrdKey besides; the last of these pairs becomes
        // the index Ind_Invoice_OrdKey in CorrectDatabase.
        add(QStringLiteral("Invoice"), docs + QStringList{QStringLiteral("OrdKey")});
        add(QStringLiteral("Estimate"), docs);
        add(QStringLiteral("PaymentDetail"),
            {QStringLiteral("PaymentNomer"), QStringLiteral("InvKey"), QStringLiteral("Payment")});
        add(QStringLiteral("Status"), {QStringLiteral("StatusCode")});
        return l;
    }();
    return list;
}

// Works in a fixed order: the affected orders are collected while the wrong links still lead to
// them, refresh is called for each, then the links are cut and absent indexes are added. The
// result has one line per order number and is empty when none was found.
QString CorrectDatabase(ado::Connection &c, const std::function<void(int)> &refresh,
                        const std::function<void(const QString &)> &step)
{
    // Invoice lines linked to a sales-order line of another item.
    static const QString wrongLinks = QStringLiteral(
        "SELECT InvoiceDetail.InvDetKey, SOrder.InvNomer, SOrder.InvKey FROM InvoiceDetail "
        "LEFT JOIN Invoice ON InvoiceDetail.InvNomer = Invoice.InvNomer "
        "LEFT JOIN OrderDetail ON InvoiceDetail.OrdDetKey = OrderDetail.InvDetKey "
        "LEFT JOIN SOrder ON OrderDetail.InvNomer = SOrder.InvNomer "
        "WHERE InvoiceDetail.ProductKey <> OrderDetail.ProductKey ORDER BY InvoiceDetail.InvDetKey");
    const auto say = [&](const QString &text) {
        if (step)
            step(text);
    };

    say(QStringLiteral("Sales orders"));
    QStringList orders;
    QList<int> keys;
    {
        // A line without a matching order line has a Null ProductKey on that side, so the <> is
        // not true and the query leaves it out.
        const ado::QueryResult r = c.query(wrongLinks);
        QSet<QString> seen;
        for (qsizetype i = 0; i < r.rows; ++i) {
            const QString nomer = r.value(i, 1).toString();
            // One order can have several wrong lines but is refreshed and reported once. Lines
            // whose order line leads to no sales order have an empty number and are passed over
            // here.
            if (nomer.isEmpty() || seen.contains(nomer))
                continue;
            seen.insert(nomer);
            orders << nomer;
            // `orders` and `keys` grow together, so one index serves both below.
            keys << r.value(i, 2).toInt();
        }
    }
    QString report;
    for (qsizetype i = 0; i < orders.size(); ++i) {
        say(QStringLiteral("Sales order ") + orders.at(i));
        if (refresh)
            refresh(keys.at(i));
        report += orders.at(i) + QStringLiteral("\r\n");
    }

    // Cut the wrong links now that the statuses are recomputed.
    {
        // Queried again because the refresh calls ran in between, and because this list also takes
        // in the lines without an order number that were passed over above.
        const ado::QueryResult r = c.query(wrongLinks);
        QStringList list;
        for (qsizetype i = 0; i < r.rows; ++i) {
            const qint64 key = r.value(i, 0).toLongLong();
            if (key > 0)
                list << QString::number(key);
        }
        // Sent in portions to keep each statement short: 1200 keys go out as 500, 500 and 200,
        // since mid() stops at the end of the list.
        for (qsizetype from = 0; from < list.size(); from += 500)
            c.Execute(QStringLiteral("UPDATE InvoiceDetail SET OrdDetKey = 0 WHERE InvDetKey IN (%1)")
                          .arg(list.mid(from, 500).join(u',')));
    }

    // The index functions are given a shared pointer, but the connection belongs to the caller, so
    // the deleter does nothing. The pointer is valid only as long as the caller's connection.
    auto shared = std::shared_ptr<ado::Connection>(&c, [](ado::Connection *) {});
    for (const auto &[table, column] : checkedIndexes()) {
        const QString name = QStringLiteral("Ind_") + table + u'_' + column;
        // An index that exists is left as it is, so a repeated run creates only those still
        // absent.
        if (ModuleSQL::IndexExists(shared, table, name))
            continue;
        say(QStringLiteral("Index ") + name);
        ModuleSQL::CreateIndex(shared, table, name, column);
    }
    return report;
}

void RecreateViews(ado::Connection &c)
{
    const QStringList views = ModuleSQL::updateOldDatabaseConnectedViews()
                              + ModuleSQL::updateOldDatabaseAlwaysViews();
    for (const QString &v : views) {
        QString error;
        // The first view that cannot be replaced ends the run, and those after it in the list are
        // not touched.
        if (!ViewInstaller::replaceView(c, v, &error))
            throw ado::Error(error);
    }
}

}
