/*
 * Runs cZip and cUnzip on real archives in temporary folders and checks the files and listings
 * they leave behind. Archives made by cZip are read back with the unzip program as well as with
 * cUnzip, so an error shared by both classes would still show. Archives with unusual names or
 * damaged data are built through the raw fixture writer instead. The extraction tests follow one
 * order: set the archive, call Directory() to load the entry list, choose folder and options, then
 * call Unzip().
 */
#include "platform/Zip.h"
#include "testsupport/ZipFixtures.h"
#include "testsupport/TestMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

namespace {

// Creates missing parent folders first. A failed QVERIFY normally returns from this helper only,
// so the calling test is marked as failed but runs on.
void writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Returns a marker instead of an empty array, so that a missing file can't pass for an empty one
// in a comparison.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

QStringList unzipList(const QString &archive)
{
    return TestSupport::zipListing(archive);
}

// Stores the entry names exactly as given, including names that zipping real files would not
// produce.
void rawArchive(const QString &archive, const QList<QPair<QByteArray, QByteArray>> &entries)
{
    QVERIFY(TestSupport::writeRawZip(archive, entries));
}

using TestSupport::filesUnder;

}

// Every test works in a QTemporaryDir of its own, so the tests share no files and may run in any
// order.
class tst_Zip : public QObject
{
    Q_OBJECT

private slots:
    // A full path is stored under its bare name; the same name again replaces
    // its entry; another name is added beside it; unzip agrees.
    void zipAddsAndReplaces()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("deep/folder/Shop.idb"));
        const QString b = dir.filePath(QStringLiteral("Other.txt"));
        writeFileBytes(a, "first");
        writeFileBytes(b, "other");
        const QString archive = dir.filePath(QStringLiteral("Back.zip"));

        cZip z;
        z.ZipFile = archive;
        z.AddFileSpec(a);
        QVERIFY2(z.Zip(), qPrintable(z.LastError()));
        QCOMPARE(unzipList(archive), QStringList{QStringLiteral("Shop.idb")});

        // The second run names only Other.txt; that Shop.idb is still listed at the end shows that
        // entries not named are kept.
        z.ClearFileSpecs();
        z.AddFileSpec(b);
        QCOMPARE(z.FileSpecCount(), 1);
        // Specs are counted from 1 and keep the full path, although the entry is stored under the
        // bare name.
        QCOMPARE(z.FileSpec(1), b);
        QVERIFY(z.Zip());
        // The new content has 14 bytes instead of 5, so an old size or leftover data would show
        // when the entry is read back.
        writeFileBytes(a, "second, longer");
        z.ClearFileSpecs();
        z.AddFileSpec(a);
        QVERIFY(z.Zip());
        QStringList names = unzipList(archive);
        // Sorted because the order of entries in the archive is not part of what is tested.
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("Other.txt"), QStringLiteral("Shop.idb")}));

        QProcess p;
        p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, QStringLiteral("Shop.idb")});
        p.waitForFinished();
        QCOMPARE(p.readAllStandardOutput(), QByteArray("second, longer"));
        QProcess t;
        // Makes unzip read every entry and check its checksum; exit code 0 means that no error was
        // found.
        t.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), archive});
        t.waitForFinished();
        QCOMPARE(t.exitCode(), 0);

        // Delete removes the named entry only.
        z.ClearFileSpecs();
        // The spec is a full path while the archive holds only "Other.txt", so Delete() has to
        // match by the name Zip() would store.
        z.AddFileSpec(b);
        QVERIFY(z.Delete());
        QCOMPARE(unzipList(archive), QStringList{QStringLiteral("Shop.idb")});
    }

    // A folder with recursion and folder names keeps relative entry names.
    void zipFolderNames()
    {
        QTemporaryDir dir;
        writeFileBytes(dir.filePath(QStringLiteral("src/a.txt")), "a");
        writeFileBytes(dir.filePath(QStringLiteral("src/sub/b.txt")), "b");
        cZip z;
        z.ZipFile = dir.filePath(QStringLiteral("f.zip"));
        z.StoreFolderNames = true;
        z.RecurseSubDirs = true;
        // The named folder is not part of the entry names: src/sub/b.txt is stored as sub/b.txt.
        z.AddFileSpec(dir.filePath(QStringLiteral("src")));
        QVERIFY2(z.Zip(), qPrintable(z.LastError()));
        QStringList names = unzipList(z.ZipFile);
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("a.txt"), QStringLiteral("sub/b.txt")}));

        cUnzip u;
        u.setZipFile(z.ZipFile);
        u.Directory();
        QCOMPARE(u.FileCount(), 2);
        // Entries count from 1 and may come in either order. With two entries, 3 - sub is the
        // index of the other one.
        int sub = u.FileName(1) == QLatin1String("b.txt") ? 1 : 2;
        QCOMPARE(u.FileName(sub), QStringLiteral("b.txt"));
        QCOMPARE(u.FileDirectory(sub), QStringLiteral("sub"));
        QCOMPARE(u.FileDirectory(3 - sub), QString());
        QCOMPARE(u.FileSize(sub), 1);
        QVERIFY(u.FileDate(sub).isValid());
        QVERIFY(!u.FileEncrypted(sub));
        // Setting the archive forgets the list.
        u.setZipFile(z.ZipFile);
        QCOMPARE(u.FileCount(), 0);
    }

    // A failed write leaves no archive behind, or an existing one as it was.
    void zipFailureKeepsArchive()
    {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("Back.zip"));
        cZip z;
        z.ZipFile = archive;
        z.AddFileSpec(dir.filePath(QStringLiteral("missing.idb")));
        QVERIFY(!z.Zip());
        QVERIFY(!z.LastError().isEmpty());
        QVERIFY(!QFile::exists(archive));

        // The existing file is no zip archive, so Zip() must fail rather than replace it, even
        // though the file to add is readable.
        writeFileBytes(archive, "not an archive");
        writeFileBytes(dir.filePath(QStringLiteral("a.idb")), "a");
        z.ClearFileSpecs();
        z.AddFileSpec(dir.filePath(QStringLiteral("a.idb")));
        QVERIFY(!z.Zip());
        QCOMPARE(fileBytes(archive), QByteArray("not an archive"));
    }

    // Entry names that point elsewhere never write outside the target folder.
    void extractStaysInside_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("folderNames");
        QTest::addColumn<QString>("expected"); // relative to the target, "" for refused
        // Without folder names only the part after the last separator counts, so the leading ".."
        // has no effect.
        QTest::newRow("up, bare") << QByteArray("../x.idb") << false << "x.idb";
        QTest::newRow("up, folders") << QByteArray("../x.idb") << true << "";
        QTest::newRow("absolute, bare") << QByteArray("/tmp/abs.idb") << false << "abs.idb";
        // The leading slash is dropped and the rest is placed below the target folder.
        QTest::newRow("absolute, folders") << QByteArray("/tmp/abs.idb") << true << "tmp/abs.idb";
        // The first ".." only cancels "a"; the second one leaves the target folder, so the entry
        // is refused.
        QTest::newRow("inner up, folders") << QByteArray("a/../../z.idb") << true << "";
        // Backslashes count as separators too. Taken literally on a system with forward slashes,
        // this would be one odd but valid file name and would be extracted.
        QTest::newRow("backslashes, folders") << QByteArray("..\\..\\w.idb") << true << "";
        // Even with folder names off, the last part is "..", which names no file.
        QTest::newRow("dot dot name") << QByteArray("a/..") << false << "";
        QTest::newRow("plain folder") << QByteArray("a/b/c.idb") << true << "a/b/c.idb";
    }
    void extractStaysInside()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, folderNames);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("evil.zip"));
        rawArchive(archive, {{name, "payload"}});
        // The target lies two levels down, so "../x.idb" would land in out and two steps up in the
        // test folder itself, both of which filesUnder() searches below.
        const QString target = dir.filePath(QStringLiteral("out/TMP"));
        QDir().mkpath(target);

        cUnzip u;
        u.setZipFile(archive);
        u.Directory();
        // A name that will be refused is still listed; the refusal comes only from Unzip().
        QCOMPARE(u.FileCount(), 1);
        u.UnzipFolder = target;
        u.UseFolderNames = folderNames;
        const bool ok = u.Unzip();
        QCOMPARE(ok, !expected.isEmpty());
        // Nothing anywhere in the test folder but the archive and what lies in the target.
        QStringList all = filesUnder(dir.path());
        all.removeAll(QStringLiteral("evil.zip"));
        QCOMPARE(all, expected.isEmpty() ? QStringList{} : QStringList{QStringLiteral("out/TMP/") + expected});
        // Another program may own a file of this name, so only one holding the test's payload
        // counts as a failure.
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/abs.idb")) || fileBytes(QStringLiteral("/tmp/abs.idb")) != "payload");
    }

    // A damaged entry fails the extraction and leaves the file in place alone.
    void damagedEntryKeepsFile()
    {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("bad.zip"));
        const QByteArray payload(4096, 'x');
        rawArchive(archive, {{"Shop.idb", payload}});
        // Flip a byte of the stored data, which ends where the central directory starts.
        QByteArray bytes = fileBytes(archive);
        // 100 bytes before the directory lies well inside the 4096 bytes of payload. If the
        // signature is not found, indexOf() gives -1 and the check below stops the test.
        const qsizetype at = bytes.indexOf("PK\x01\x02") - 100;
        QVERIFY(at > 0);
        // Turns an 'x' (0x78) into '-' (0x2D). All lengths stay the same, so only the entry's
        // checksum gives the damage away.
        bytes[at] = char(bytes[at] ^ 0x55);
        writeFileBytes(archive, bytes);
        const QString target = dir.filePath(QStringLiteral("TMP"));
        writeFileBytes(target + QStringLiteral("/Shop.idb"), "keep me");

        cUnzip u;
        u.setZipFile(archive);
        u.Directory();
        u.UnzipFolder = target;
        QVERIFY(!u.Unzip());
        QVERIFY(!u.LastError().isEmpty());
        QCOMPARE(fileBytes(target + QStringLiteral("/Shop.idb")), QByteArray("keep me"));
        // Also shows that no partly written or temporary file is left beside the old one.
        QCOMPARE(filesUnder(target), QStringList{QStringLiteral("Shop.idb")});
    }

    // Only the selected entries are extracted; progress reaches the total.
    void selectedEntriesAndProgress()
    {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("two.zip"));
        rawArchive(archive, {{"first.idb", QByteArray(3000, 'a')}, {"second.txt", "b"}});
        cUnzip u;
        u.setZipFile(archive);
        u.Directory();
        QCOMPARE(u.FileCount(), 2);
        // Entries are selected once Directory() has listed them, so leaving one out takes an
        // explicit call.
        u.setFileSelected(2, false);
        u.UnzipFolder = dir.filePath(QStringLiteral("TMP"));
        qint64 last = 0, total = 0;
        u.Progress = [&](qint64 done, qint64 all, const QString &) {
            last = done;
            total = all;
            return true;
        };
        QVERIFY(u.Unzip());
        QCOMPARE(filesUnder(u.UnzipFolder), QStringList{QStringLiteral("first.idb")});
        // The total counts only the selected entries: 3000 bytes, not 3001 with second.txt.
        QCOMPARE(total, 3000);
        QCOMPARE(last, 3000);
    }

    // An unreadable archive lists nothing.
    void unreadableArchive()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.zip"));
        // Starts with the letters of a zip signature, so looking at the first two bytes would not
        // be enough.
        writeFileBytes(path, "PK but not really");
        cUnzip u;
        u.setZipFile(path);
        u.Directory();
        QCOMPARE(u.FileCount(), 0);
        u.setZipFile(dir.filePath(QStringLiteral("missing.zip")));
        u.Directory();
        QCOMPARE(u.FileCount(), 0);
    }
};

TRO_TEST_GUILESS_MAIN(tst_Zip)
#include "tst_zip.moc"
