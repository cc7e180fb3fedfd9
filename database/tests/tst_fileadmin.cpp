#include "database/admin/FileAdmin.h"
#include "database/schema/DatabaseFile.h"
#include "platform/ProgramFolder.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestSupport.h"
#include "testsupport/ZipFixtures.h"
#include "testsupport/TestMain.h"

#include "platform/Zip.h"
#include "platform/ado/Connection.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include <cstdio>

namespace {

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A small database file made by the independent sqlite3 program.
void makeDatabase(const QString &path, int rows)
{
    QFile::remove(path);
    QCOMPARE(TestSupport::sqlite3(path, QStringLiteral("CREATE TABLE T (K INTEGER PRIMARY KEY, V TEXT);"
                                                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n "
                                                       "WHERE i < %1) INSERT INTO T (V) SELECT printf('row %d', i) FROM n;")
                                            .arg(rows)),
             QString());
}

}

class tst_FileAdmin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }

    // A backup taken while another connection writes is one consistent
    // database under the bare file name; the second backup of the day
    // replaces that entry.
    void backupOfOpenDatabase();
    void restore_data();
    void restore();
    void restoreOverAFileOpenElsewhere_data();
    void restoreOverAFileOpenElsewhere();
    void newFileName();
    void correctDatabase();
};

void tst_FileAdmin::backupOfOpenDatabase()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("database files only");
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("Shop.idb"));
    makeDatabase(db, 5000);
    auto writer = ado::Connection::create();
    writer->Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;").arg(ado::Connection::quoteValue(db)));
    writer->BeginTrans();
    writer->Execute(QStringLiteral("INSERT INTO T (V) VALUES ('uncommitted')"));

    const QString archive = dir.filePath(QStringLiteral("backup/Shop20150603.zip"));
    QDir().mkpath(dir.filePath(QStringLiteral("backup")));
    qint64 lastDone = -1, lastTotal = 0;
    QString error;
    QVERIFY2(FileAdmin::backupDatabaseFile(db, archive, dir.filePath(QStringLiteral("TMP")),
                                           [&](qint64 done, qint64 total, const QString &) {
                                               lastDone = done;
                                               lastTotal = total;
                                               return true;
                                           },
                                           &error),
             qPrintable(error));
    writer->RollbackTrans();
    QCOMPARE(TestSupport::zipListing(archive), QStringList{QStringLiteral("Shop.idb")});
    QCOMPARE(QFile::permissions(archive) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    QVERIFY(lastTotal > 0 && lastDone <= lastTotal);
    // The work folder is left empty.
    QCOMPARE(TestSupport::filesUnder(dir.filePath(QStringLiteral("TMP"))), QStringList());

    const QString out = dir.filePath(QStringLiteral("out"));
    QVERIFY(TestSupport::unzipEntry(archive, QStringLiteral("Shop.idb"), out));
    const QString copy = out + QStringLiteral("/Shop.idb");
    QCOMPARE(TestSupport::sqlite3(copy, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    QCOMPARE(TestSupport::sqlite3(copy, QStringLiteral("SELECT COUNT(*) FROM T")), QStringLiteral("5000"));

    // Same day again, after a committed change: one entry, the new content.
    writer->Execute(QStringLiteral("INSERT INTO T (V) VALUES ('later')"));
    QVERIFY2(FileAdmin::backupDatabaseFile(db, archive, dir.filePath(QStringLiteral("TMP")), {}, &error),
             qPrintable(error));
    QCOMPARE(TestSupport::zipListing(archive), QStringList{QStringLiteral("Shop.idb")});
    QVERIFY(TestSupport::unzipEntry(archive, QStringLiteral("Shop.idb"), out));
    QCOMPARE(TestSupport::sqlite3(copy, QStringLiteral("SELECT COUNT(*) FROM T")), QStringLiteral("5001"));

    // A database that is missing, or not a database: an error, no archive.
    const QString failed = dir.filePath(QStringLiteral("failed.zip"));
    QVERIFY(!FileAdmin::backupDatabaseFile(dir.filePath(QStringLiteral("missing.idb")), failed,
                                           dir.filePath(QStringLiteral("TMP")), {}, &error));
    QFile junk(dir.filePath(QStringLiteral("junk.idb")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(8192, 'j'));
    junk.close();
    QVERIFY(!FileAdmin::backupDatabaseFile(junk.fileName(), failed, dir.filePath(QStringLiteral("TMP")), {}, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(failed));

    // A damaged database file (noise over a page of its table) is not
    // archived: the backup says why, and no archive is made.
    writer->Close();
    const int pageSize = TestSupport::sqlite3(db, QStringLiteral("PRAGMA page_size")).toInt();
    const int pages = TestSupport::sqlite3(db, QStringLiteral("PRAGMA page_count")).toInt();
    QVERIFY(pages > 20);
    {
        QFile f(db);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek(qint64(pages / 2) * pageSize));
        QByteArray noise(pageSize, '\0');
        for (int i = 0; i < pageSize; ++i)
            noise[i] = char((i * 131 + 7) ^ 0x5a);
        f.write(noise);
    }
    error.clear();
    QVERIFY(!FileAdmin::backupDatabaseFile(db, failed, dir.filePath(QStringLiteral("TMP")), {}, &error));
    QVERIFY2(error.startsWith(QStringLiteral("The database file %1 is damaged (").arg(db)), qPrintable(error));
    QVERIFY2(error.endsWith(QStringLiteral("Restore the database from an earlier backup copy.")), qPrintable(error));
    QVERIFY(!QFile::exists(failed));
    QCOMPARE(TestSupport::filesUnder(dir.filePath(QStringLiteral("TMP"))), QStringList());
}

void tst_FileAdmin::restore_data()
{
    // Entry names; a "*kind:" prefix gives the entry's content:
    //   *db     a database of this program        *other  another program's database
    //   *trunc  its first 8 KB                    *page2  it with page 2 overwritten
    //   *newer  it, written by a later version    *bomb   its header, then 1 GB of zeros
    // any other entry holds a line of plain text.
    QTest::addColumn<QList<QByteArray>>("entries");
    QTest::addColumn<QString>("message");            // %A archive, %T target
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<QString>("why");                // part of the detail shown on failure
    const QString ok = QStringLiteral("%A Restored Successfully to %T");
    const QString notOk = QStringLiteral("%A Restored Not Successfull ");
    const QString empty = QStringLiteral("Backup file is empty!");
    QTest::newRow("backup") << QList<QByteArray>{"*db:Shop.idb"} << ok << true << QString();
    QTest::newRow("folder and case") << QList<QByteArray>{"*db:old/SHOP.IDB"} << ok << true << QString();
    QTest::newRow("up the tree") << QList<QByteArray>{"*db:../x.idb"} << ok << true << QString();
    QTest::newRow("absolute") << QList<QByteArray>{"*db:/tmp/tro-abs.idb"} << ok << true << QString();
    QTest::newRow("first entry another file") << QList<QByteArray>{"notes.txt", "*db:Shop.idb"} << empty << false
                                              << QString();
    QTest::newRow("not an archive") << QList<QByteArray>{} << empty << false << QString();
    QTest::newRow("not a database") << QList<QByteArray>{"Shop.idb"} << notOk << false
                                    << QStringLiteral("Shop.idb is not a database file");
    QTest::newRow("name only dots") << QList<QByteArray>{"*db:a/.idb/.."} << empty << false << QString();
    QTest::newRow("truncated") << QList<QByteArray>{"*trunc:Shop.idb"} << notOk << false
                               << QStringLiteral("Shop.idb is damaged");
    QTest::newRow("page 2 damaged") << QList<QByteArray>{"*page2:Shop.idb"} << notOk << false
                                    << QStringLiteral("Shop.idb is damaged");
    QTest::newRow("another program's") << QList<QByteArray>{"*other:Shop.idb"} << notOk << false
                                       << QStringLiteral("Shop.idb is not a database of this program: the tables "
                                                         "Company, Product, Customer, Invoice, InvoiceDetail are missing");
    QTest::newRow("later version") << QList<QByteArray>{"*newer:Shop.idb"} << notOk << false
                                   << QStringLiteral("Shop.idb was written by a later version of the program (99.1.00)");
    QTest::newRow("zip bomb") << QList<QByteArray>{"*bomb:Shop.idb"} << notOk << false
                              << QStringLiteral("would expand from");
}

// A restore puts the archive's database in place of the target, or leaves
// the target exactly as it was; nothing is written outside the work folder.
void tst_FileAdmin::restore()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("database files only");
    QFETCH(QList<QByteArray>, entries);
    QFETCH(QString, message);
    QFETCH(bool, replaced);
    QFETCH(QString, why);
    QTemporaryDir dir;
    // A database of this program: the shipped template with a few rows.
    const QString templateFile = ProgramFolder::shippedFile(QStringLiteral("Tinvent.ddb"));
    QVERIFY2(!templateFile.isEmpty(), "Tinvent.ddb is not shipped");
    const QString source = dir.filePath(QStringLiteral("source.idb"));
    QVERIFY(QFile::copy(templateFile, source));
    QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(TestSupport::sqlite3(source, QStringLiteral(
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 300) "
                 "INSERT INTO Product (ProductName) SELECT printf('item %d', i) FROM n;")),
             QString());
    const QByteArray program = contents(source);
    const QString target = dir.filePath(QStringLiteral("data/Invent.idb"));
    QDir().mkpath(dir.filePath(QStringLiteral("data")));
    makeDatabase(target, 3);
    const QByteArray before = contents(target);

    const QString other = dir.filePath(QStringLiteral("other.idb"));
    makeDatabase(other, 10);
    const QString newer = dir.filePath(QStringLiteral("newer.idb"));
    QVERIFY(QFile::copy(source, newer));
    QCOMPARE(TestSupport::sqlite3(newer, QStringLiteral("DELETE FROM Company; "
                                                        "INSERT INTO Company (CompanyNomer, TaxHead) VALUES ('01', '99.1.00');")),
             QString());
    const auto content = [&](const QByteArray &kind) -> QByteArray {
        if (kind == "db")
            return program;
        if (kind == "trunc")
            return program.left(8192);
        if (kind == "page2") {
            const int pageSize = (quint8(program[16]) << 8) | quint8(program[17]);
            QByteArray damaged = program;
            for (int i = 0; i < pageSize; ++i)
                damaged[pageSize + i] = char(0x5A ^ i);
            return damaged;
        }
        if (kind == "other")
            return contents(other);
        if (kind == "newer")
            return contents(newer);
        return QByteArray("plain text, not a database");
    };
    QVERIFY2(program.size() > 3 * 4096, "the program database has fewer pages than the damaged rows need");

    const QString archive = dir.filePath(QStringLiteral("in/Back.zip"));
    QDir().mkpath(dir.filePath(QStringLiteral("in")));
    if (entries.isEmpty()) {
        QFile f(archive);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("PK\x03\x04 broken");
    } else if (entries.first().startsWith("*bomb:")) {
        QVERIFY(TestSupport::writeBombZip(archive, entries.first().mid(6), program.left(4096), 1ll << 30));
    } else {
        QList<QPair<QByteArray, QByteArray>> raw;
        for (const QByteArray &e : std::as_const(entries)) {
            const qsizetype colon = e.indexOf(':');
            if (e.startsWith('*') && colon > 0)
                raw.append({e.mid(colon + 1), content(e.mid(1, colon - 1))});
            else
                raw.append({e, content({})});
        }
        QVERIFY(TestSupport::writeRawZip(archive, raw));
    }

    const QString work = dir.filePath(QStringLiteral("prog/TMP"));
    qint64 written = 0;
    const FileAdmin::RestoreResult r = FileAdmin::restoreDatabaseFile(
        archive, target, work, [&](qint64 done, qint64, const QString &) {
            written = done;
            return true;
        });
    QCOMPARE(r.message, QString(message).replace(QStringLiteral("%A"), archive).replace(QStringLiteral("%T"), target));
    QCOMPARE(r.ok, replaced);
    if (replaced) {
        QCOMPARE(contents(target), program);
    } else {
        QCOMPARE(contents(target), before);
        QVERIFY2(r.detail.contains(why), qPrintable(r.detail));
    }
    // The bomb is refused before a byte of it is written.
    if (entries.value(0).startsWith("*bomb"))
        QCOMPARE(written, 0);
    // Only the archive, the databases and an empty work folder remain.
    QStringList expected = {QStringLiteral("data/Invent.idb"), QStringLiteral("in/Back.zip"),
                            QStringLiteral("newer.idb"), QStringLiteral("other.idb"), QStringLiteral("source.idb")};
    QCOMPARE(TestSupport::filesUnder(dir.path()), expected);
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/tro-abs.idb")));
}

// Another workstation has the database file open (a program process of its
// own, holding its connection): a restore over it is refused with a message
// that says so, and the file stays as it was, so that the other workstation
// is never left with a file that is gone. Once it has closed the file, the
// same restore goes through, and no mark of the file's use stays beside it.
void tst_FileAdmin::restoreOverAFileOpenElsewhere_data()
{
    QTest::addColumn<bool>("restore"); // the restore of a backup; else a new database file made over it
    // How the other workstation names the file: by the same path, by a
    // symbolic link to it, or by another name of the same file (a hard link).
    QTest::addColumn<QString>("name");
    for (const char *name : {"same path", "symbolic link", "hard link"}) {
        QTest::addRow("restore, %s", name) << true << QString::fromLatin1(name);
        QTest::addRow("new database file, %s", name) << false << QString::fromLatin1(name);
    }
}

// Another workstation (a process of its own) has the database file open: a
// restore over it, or a new database file made in its place, is refused and
// leaves the file as it was; once that workstation has closed it, the file
// is replaced.
void tst_FileAdmin::restoreOverAFileOpenElsewhere()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("database files only");
    QFETCH(bool, restore);
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString templateFile = ProgramFolder::shippedFile(QStringLiteral("Tinvent.ddb"));
    QVERIFY2(!templateFile.isEmpty(), "Tinvent.ddb is not shipped");
    const QString source = dir.filePath(QStringLiteral("source.idb"));
    QVERIFY(QFile::copy(templateFile, source));
    QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray program = contents(source);
    const QString archive = dir.filePath(QStringLiteral("Back.zip"));
    QString error;
    QVERIFY2(Zip::zipFile(archive, source, &error), qPrintable(error));
    const QString target = dir.filePath(QStringLiteral("Invent.idb"));
    makeDatabase(target, 3);
    const QByteArray before = contents(target);
    const QString work = dir.filePath(QStringLiteral("TMP"));
    // Replaces the target; its refusal, "" when it was replaced.
    const auto replace = [&]() -> QString {
        if (restore) {
            const FileAdmin::RestoreResult r = FileAdmin::restoreDatabaseFile(archive, target, work);
            if (r.ok)
                return {};
            return r.message == archive + QStringLiteral(" Restored Not Successfull ") ? r.detail
                                                                                       : r.message + r.detail;
        }
        QString why;
        return DatabaseFile::createFromTemplate(target, DatabaseFile::defaultPassword(), &why) ? QString() : why;
    };

    QString opened = target;
    if (name != QLatin1String("same path")) {
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("other"))));
        opened = dir.filePath(name == QLatin1String("hard link") ? QStringLiteral("Shop.idb")
                                                                  : QStringLiteral("other/Shop.idb"));
        const QByteArray from = QFile::encodeName(target), to = QFile::encodeName(opened);
        QCOMPARE(name == QLatin1String("hard link") ? ::link(from.constData(), to.constData())
                                                    : ::symlink(from.constData(), to.constData()),
                 0);
    }
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TRO_FILEADMIN_HOLDER"), opened);
    other.setProcessEnvironment(env);
    other.start(QCoreApplication::applicationFilePath(), TestSupport::testSelector());
    QVERIFY(other.waitForStarted(10000));
    QVERIFY2(other.waitForReadyRead(20000) && other.readLine().trimmed() == "ready",
             other.readAllStandardError().constData());

    QCOMPARE(replace(), QStringLiteral("The database file %1 is open on another workstation (or in another window of "
                                       "the program), so it was not replaced: the file is as it was. Close the program "
                                       "there, or open another database there, and %2.")
                            .arg(target, restore ? QStringLiteral("restore again")
                                                 : QStringLiteral("make the new database file again")));
    QCOMPARE(contents(target), before);
    // The other workstation still reads its own rows.
    QCOMPARE(TestSupport::sqlite3(target, QStringLiteral("SELECT count(*) FROM T;")).trimmed(), QStringLiteral("3"));

    other.write("close\n");
    QVERIFY(other.waitForFinished(20000));
    QCOMPARE(other.exitCode(), 0);
    const QString refused = replace();
    QVERIFY2(refused.isEmpty(), qPrintable(refused));
    if (restore)
        QCOMPARE(contents(target), program);
    else
        QCOMPARE(TestSupport::sqlite3(target, QStringLiteral("SELECT count(*) FROM Warehouse;")).trimmed(), QStringLiteral("1"));
    // No mark of the file's use stays beside it, under any name.
    QStringList marks = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    marks += QDir(dir.filePath(QStringLiteral("other"))).entryList(QDir::Files | QDir::Hidden | QDir::System);
    QVERIFY2(marks.filter(QStringLiteral("inuse")).isEmpty(), qPrintable(marks.join(u',')));
}

void tst_FileAdmin::newFileName()
{
    QCOMPARE(FileAdmin::newFileName(QDate(2015, 6, 3)), QStringLiteral("Invent0615.idb"));
    QCOMPARE(FileAdmin::newFileName(QDate(2026, 12, 31)), QStringLiteral("Invent1226.idb"));
}

// Orders whose lines are linked to invoice lines of another item are
// recomputed (in the order first met, each once), then those links are cut;
// the checked indexes exist afterwards; a second run finds nothing.
void tst_FileAdmin::correctDatabase()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    fx.script(QStringLiteral(
        "INSERT INTO SOrder (InvKey, InvNomer, TxnType, Date, Status) VALUES (7,'SO-7',0,'2024-01-01 00:00:00',0),"
        "(3,'SO-3',0,'2024-01-01 00:00:00',0),(9,'SO-9',0,'2024-01-01 00:00:00',0);"
        "INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Status) VALUES (1,'INV-1',0,'2024-02-01 00:00:00',0);"
        "INSERT INTO OrderDetail (InvDetKey, InvNomer, ProductKey, Quantity) VALUES "
        "(70,'SO-7',1,1),(71,'SO-7',2,1),(30,'SO-3',1,1),(90,'SO-9',1,1);"
        // 10 and 11: wrong item, order SO-7 (twice); 12: wrong item, SO-3;
        // 13: right item; 14: no order line.
        "INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, Quantity, OrdDetKey) VALUES "
        "(10,'INV-1',5,1,70),(11,'INV-1',5,1,71),(12,'INV-1',6,1,30),(13,'INV-1',1,1,90),(14,'INV-1',1,1,0);"));
    auto c = fx.connection();
    const QString indexQuery = fx.isServer()
        ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema() AND indexname LIKE 'ind\\_%'")
        : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'Ind\\_%' ESCAPE '\\'");
    const auto indexNames = [&] {
        QStringList names = fx.rows(indexQuery);
        for (QString &n : names)
            n = n.toLower();
        return names;
    };
    const QStringList before = indexNames();
    // Two of the checked indexes missing, as in an older database.
    c->executeScript(QStringLiteral("DROP INDEX IF EXISTS Ind_Invoice_InvNomer"));
    c->executeScript(QStringLiteral("DROP INDEX IF EXISTS Ind_Status_StatusCode"));
    QList<int> refreshed;
    QList<QString> linksSeen;
    const QString report = FileAdmin::CorrectDatabase(*c, [&](int key) {
        refreshed << key;
        // The links are still in place while the statuses are recomputed.
        linksSeen << fx.rows(QStringLiteral("SELECT OrdDetKey FROM InvoiceDetail WHERE InvDetKey = 10")).join(u',');
    });
    QCOMPARE(report, QStringLiteral("SO-7\r\nSO-3\r\n"));
    QCOMPARE(refreshed, (QList<int>{7, 3}));
    QCOMPARE(linksSeen, (QList<QString>{QStringLiteral("70"), QStringLiteral("70")}));
    QCOMPARE(fx.rows(QStringLiteral("SELECT InvDetKey, OrdDetKey FROM InvoiceDetail ORDER BY InvDetKey")),
             (QStringList{"10|0", "11|0", "12|0", "13|90", "14|0"}));

    const QStringList names = indexNames();
    for (const auto &[table, column] : FileAdmin::checkedIndexes())
        QVERIFY2(names.contains((QStringLiteral("Ind_") + table + u'_' + column).toLower()),
                 qPrintable(table + u'.' + column));
    QCOMPARE(FileAdmin::checkedIndexes().size(), 23);

    refreshed.clear();
    QCOMPARE(FileAdmin::CorrectDatabase(*c, [&](int key) { refreshed << key; }), QString());
    QVERIFY(refreshed.isEmpty());

    // Leave the shared schema as it was.
    for (const QString &name : indexNames())
        if (!before.contains(name))
            c->executeScript(QStringLiteral("DROP INDEX ") + name);
}

namespace {

// The other workstation of restoreOverAFileOpenElsewhere: opens the database
// file as the program does, says "ready", and closes it when told.
int holdDatabase(const QString &path)
{
    auto c = ado::Connection::create();
    try {
        c->Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + ado::Connection::quoteValue(path));
        c->scalar(QStringLiteral("SELECT count(*) FROM T"));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    char line[16] = {};
    if (!std::fgets(line, sizeof line, stdin))
        return 3;
    c->Close();
    return 0;
}

int fileAdminMain(int argc, char **argv)
{
    const QString holder = qEnvironmentVariable("TRO_FILEADMIN_HOLDER");
    if (!holder.isEmpty()) {
        QCoreApplication app(argc, argv);
        return holdDatabase(holder);
    }
    QCoreApplication app(argc, argv);
    tst_FileAdmin t;
    return QTest::qExec(&t, argc, argv);
}

}

TRO_TEST_CUSTOM_MAIN(fileAdminMain)
#include "tst_fileadmin.moc"
