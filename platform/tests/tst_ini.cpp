/*
 * Checks how settings files are read, written and refused, and which permissions they and the
 * backup archive end up with. Tests put raw bytes on disk with small helpers, call the modINI
 * functions on that path, and compare the returned value, the file's bytes or its mode. A fresh
 * program folder is made before a test or data row runs and removed afterwards, so no settings
 * file carries over. Python's configparser serves as a second opinion on the format, and a scoped
 * collector gathers the messages about files that are refused.
 */
#include "platform/Ini.h"
#include "platform/IniValues.h"
#include "platform/Zip.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Stands in the content columns for a file that is not created at all, which is a different case
// from an empty file.
const QString kMissing = QStringLiteral("<no file>");

// A failing QVERIFY here leaves only this helper; the calling test is marked failed but runs on.
// The file is closed on return, so the bytes are on disk before the caller reads them.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Mode 0600 as Qt reports it. For a file that belongs to the running user, QFile::permissions sets
// the User bits along with the Owner bits, so both are needed for an exact comparison.
QFileDevice::Permissions ownerOnly()
{
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
}

// Mode 0644: the owner's bits plus reading for the group and for others.
QFileDevice::Permissions worldReadable()
{
    return ownerOnly() | QFileDevice::ReadGroup | QFileDevice::ReadOther;
}

// The marker keeps a file that cannot be opened apart from one that is empty, so a comparison with
// expected bytes fails visibly.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Collects the refusal messages of the settings files for one test.
struct Refusals
{
    QStringList messages;
    Refusals()
    {
        // The handler holds this object's address, so the object has to stay where it was built
        // for as long as the handler is installed.
        modINI::setRefusalHandler([this](const QString &m) { messages << m; });
    }
    // Removing the handler in the destructor also covers a test that returns early on a failed
    // check.
    ~Refusals() { modINI::setRefusalHandler({}); }
};

// Runs a Python snippet with the given arguments; its standard output.
QByteArray python(const QString &code, const QStringList &args, bool *ok)
{
    // The arguments go to the interpreter directly, without a shell, and appear in the snippet
    // from sys.argv[1] on. ok becomes true only when the process ended within 30 seconds, did not
    // crash and returned 0; otherwise its error output goes to the test log.
    QProcess p;
    p.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), code} + args);
    *ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!*ok)
        qWarning() << p.readAllStandardError();
    return p.readAllStandardOutput();
}

}

class TestIni : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before a test function and again before each of its data rows. Because
    // cleanup() has already destroyed the previous folder, two ProgramDir objects never exist at
    // once; reset() alone would build the new one before dropping the old.
    void init() { m_dir.reset(new TestSupport::ProgramDir); }
    void cleanup() { m_dir.reset(); }

    // The rows state the reading rules one at a time: the content of the file, what is asked for,
    // the fallback, and the value that must come back.
    void reading_data()
    {
        QTest::addColumn<QString>("content"); // what the file holds
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("expected");

        // The change of letter shows where the cut falls: the first 199 of the 250 characters are
        // 150 times a and 49 times b.
        const QString longValue = QString(150, QLatin1Char('a')) + QString(100, QLatin1Char('b'));
        QTest::newRow("250 characters give the first 199")
            << "[Main_Font]\nFontName=" + longValue << "Main_Font" << "FontName" << ""
            << longValue.left(199);
        // The upper limit itself: 199 characters fit without losing one.
        QTest::newRow("199 characters stay whole")
            << "[S]\nK=" + longValue.left(199) << "S" << "K" << "" << longValue.left(199);
        QTest::newRow("apostrophes dropped")
            << "[InventoryMain]\nDatabase='/srv/shop/Invent.idb'" << "InventoryMain" << "Database" << ""
            << "/srv/shop/Invent.idb";
        QTest::newRow("quotation marks dropped")
            << "[S]\nK=\"C:\\Program Files\\x\"" << "S" << "K" << "" << "C:\\Program Files\\x";
        // Only the outermost quotes go, so ''x'' comes back as 'x'.
        QTest::newRow("one pair only") << "[S]\nK=''x''" << "S" << "K" << "" << "'x'";
        QTest::newRow("unmatched quote kept") << "[S]\nK='x" << "S" << "K" << "" << "'x";
        QTest::newRow("surrounding blanks removed") << "[S]\nK =  two words  " << "S" << "K" << ""
                                                    << "two words";
        // Blanks are trimmed outside the quotes before the quotes are dropped; those inside
        // survive, which is how a stored value can keep them.
        QTest::newRow("blanks inside quotes kept") << "[S]\nK=' a '" << "S" << "K" << "" << " a ";
        // The fallback stands in for a key that is absent. A key with nothing after the equals
        // sign is present and gives an empty string.
        QTest::newRow("empty value is not missing") << "[S]\nK=" << "S" << "K" << "dflt" << "";
        QTest::newRow("missing file") << kMissing << "S" << "K" << "8" << "8";
        QTest::newRow("missing section") << "[Other]\nK=1" << "S" << "K" << "8" << "8";
        QTest::newRow("missing key") << "[S]\nOther=1" << "S" << "K" << "False" << "False";
        // The search for a key ends at the next section header, so K=1 under [T] does not answer
        // for [S].
        QTest::newRow("key of the next section not taken") << "[S]\n[T]\nK=1" << "S" << "K" << "0" << "0";
        QTest::newRow("section ignores case") << "[main_font]\nFontSize=12" << "MAIN_FONT" << "FontSize"
                                              << "8" << "12";
        QTest::newRow("key ignores case") << "[Main_Font]\nfontsize=12" << "Main_Font" << "FONTSIZE"
                                          << "8" << "12";
        // K and k are the same key, and the earlier line wins.
        QTest::newRow("first of two equal keys") << "[S]\nK=1\nk=2" << "S" << "K" << "" << "1";
        // The line is split at its first equals sign only, and a semicolon starts a comment at the
        // head of a line, not within a value.
        QTest::newRow("value holding = and ;") << "[S]\nK=a=b;c" << "S" << "K" << "" << "a=b;c";
        QTest::newRow("comment line skipped") << "[S]\n;K=1\nK=2" << "S" << "K" << "" << "2";
        QTest::newRow("CR LF file") << "[S]\r\nK=1\r\n" << "S" << "K" << "" << "1";
        QTest::newRow("UTF-8") << "[S]\nK=Grüße €" << "S" << "K" << "" << "Grüße €";
        // Captions whose default ends in a blank keep it; a stored value is
        // read without its surrounding blanks.
        QTest::newRow("default keeps its trailing blank") << kMissing << "S" << "K" << "Customer: " << "Customer: ";
        QTest::newRow("default keeps both blanks") << "[S]\nOther=1" << "S" << "K" << " to: " << " to: ";
        QTest::newRow("stored value trimmed") << "[S]\nK=Vendor: " << "S" << "K" << "" << "Vendor:";
    }

    // Runs a row through the single read and then through the read of several keys. The neighbours
    // asked for are Other and FontSize, so some rows find them in the file and others get their
    // fallbacks. In the rows that ask for FontSize itself, the same key is requested twice and
    // both places must give 12.
    void reading()
    {
        QFETCH(QString, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, fallback);
        QFETCH(QString, expected);
        const QString file = m_dir->file(QStringLiteral("Kestrova.ini"));
        if (content != kMissing)
            writeBytes(file, content.toUtf8());
        QCOMPARE(modINI::ReadIniValue(file, section, key, fallback), expected);
        // Several keys from one reading give what each read alone gives,
        // whatever stands before or after the key asked for.
        QCOMPARE(modINI::ReadIniValues(file, section, {QStringLiteral("Other"), key, QStringLiteral("FontSize")},
                                       {QStringLiteral("o"), fallback, QStringLiteral("f")}),
                 (QStringList{modINI::ReadIniValue(file, section, QStringLiteral("Other"), QStringLiteral("o")), expected,
                              modINI::ReadIniValue(file, section, QStringLiteral("FontSize"), QStringLiteral("f"))}));
    }

    // The bytes FC and 80 do not form valid UTF-8 here, so the reader has to fall back to the
    // Windows code page. The euro sign tells that page from Latin-1, where 80 is a control
    // character.
    void olderFileInWindowsCodePage()
    {
        const QString file = m_dir->file(QStringLiteral("Kestrova.ini"));
        writeBytes(file, "[S]\r\nK=M\xfcller \x80\r\n");
        QCOMPARE(modINI::ReadIniValue(file, QStringLiteral("S"), QStringLiteral("K"), QString()),
                 QStringLiteral("Müller €"));
    }

    void writing_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("after");

        QTest::newRow("creates the file") << kMissing << "S" << "K" << "1" << "[S]\nK=1\n";
        // A new section goes to the end of the file, with one blank line before its header.
        QTest::newRow("adds a section")
            << "[A]\nX=1\n" << "S" << "K" << "v" << "[A]\nX=1\n\n[S]\nK=v\n";
        // The key is put after A=1 and before the blank line that parts the sections. Asking for s
        // finds [S], and the header keeps its own spelling.
        QTest::newRow("adds a key after the section's keys")
            << "[S]\nA=1\n\n[T]\nB=2\n" << "s" << "K" << "v" << "[S]\nA=1\nK=v\n\n[T]\nB=2\n";
        // The lookup ignores case, but the line keeps the K already in the file. The K of [T] must
        // stay as it is.
        QTest::newRow("replaces, keeping other keys and sections")
            << "[S]\nA=1\nK=old\nZ=3\n[T]\nK=t\n" << "S" << "k" << "new"
            << "[S]\nA=1\nK=new\nZ=3\n[T]\nK=t\n";
        // The replaced line ends in CR LF like the lines around it, so the file does not end up
        // with mixed line endings.
        QTest::newRow("keeps comments and CR LF")
            << "; settings\r\n[S]\r\nK=1\r\n" << "S" << "K" << "2" << "; settings\r\n[S]\r\nK=2\r\n";
    }

    void writing()
    {
        QFETCH(QString, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, after);
        const QString file = m_dir->file(QStringLiteral("VerezaVi.ini"));
        if (before != kMissing)
            writeBytes(file, before.toUtf8());
        QVERIFY(modINI::WriteIniValue(file, section, key, value));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The whole file is compared, so a stray blank line or a changed line ending fails as
        // well.
        QCOMPARE(QString::fromUtf8(f.readAll()), after);
        // The fallback differs from the values written, so a key that was not stored cannot pass
        // for one that was.
        QCOMPARE(modINI::ReadIniValue(file, section, key, QStringLiteral("missing")), value);
    }

    // Writing the value a key already holds leaves the file alone (the same
    // file, not a replacement); a changed value replaces it.
    void unchangedValueIsNotRewritten()
    {
        const QString file = m_dir->file(QStringLiteral("Kestrova.ini"));
        writeBytes(file, QByteArray("[Invoice]\nTaxRate=7\n"));
        // The inode number identifies the file itself, not its name, so it shows whether the name
        // now leads to another file. Zero stands for a failed stat and is ruled out just below.
        const auto inode = [&] {
            struct stat st {};
            return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : ino_t(0);
        };
        const ino_t before = inode();
        QVERIFY(before != 0);
        QVERIFY(modINI::WriteIniValue(file, QStringLiteral("Invoice"), QStringLiteral("TaxRate"), QStringLiteral("7")));
        QCOMPARE(inode(), before);
        QVERIFY(modINI::WriteIniValue(file, QStringLiteral("Invoice"), QStringLiteral("TaxRate"), QStringLiteral("8")));
        QVERIFY(inode() != before);
        QCOMPARE(modINI::ReadIniValue(file, QStringLiteral("Invoice"), QStringLiteral("TaxRate"), {}), QStringLiteral("8"));
    }

    // Folders missing from the path are not created on the way; the write returns false.
    void writeFailureIsReported()
    {
        QVERIFY(!modINI::WriteIniValue(m_dir->file(QStringLiteral("no/such/folder/x.ini")),
                                       QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("1")));
    }

    // A file this program writes is read the same by Python's configparser,
    // and a file configparser writes is read the same by this program.
    void independentReaderAgrees()
    {
        // The comparison needs an outside interpreter, so without one the test is skipped instead
        // of failing.
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("python3 is not installed");
        const QString file = m_dir->file(QStringLiteral("Kestrova.ini"));
        // FontSize occurs twice, so the second write has to replace the first. The Formula value
        // holds an equals sign, a semicolon, a percent sign and a hash, which a reader might take
        // for syntax.
        const QList<std::array<QString, 3>> entries = {
            {QStringLiteral("Main_Font"), QStringLiteral("FontName"), QStringLiteral("DejaVu Sans")},
            {QStringLiteral("Main_Font"), QStringLiteral("FontSize"), QStringLiteral("9.5")},
            {QStringLiteral("InventoryMain"), QStringLiteral("Database"), QStringLiteral("/srv/shop/Invent.idb")},
            {QStringLiteral("InventoryMain"), QStringLiteral("Password"), QStringLiteral("!a1b2c3d>")},
            {QStringLiteral("CompanyForm"), QStringLiteral("Formula"), QStringLiteral("a=b; c%d #e")},
            {QStringLiteral("CompanyForm"), QStringLiteral("Empty"), QString()},
            {QStringLiteral("GridColumnInvoice"), QStringLiteral("Column0"), QStringLiteral("1500")},
            {QStringLiteral("Main_Font"), QStringLiteral("FontSize"), QStringLiteral("11")},
            {QStringLiteral("Text"), QStringLiteral("Name"), QStringLiteral("Grüße € 東京")},
        };
        for (const auto &e : entries)
            QVERIFY(modINI::WriteIniValue(file, e[0], e[1], e[2]));

        bool ok = false;
        // RawConfigParser leaves the percent sign alone, where the plain parser would try to
        // expand it. Setting optionxform to str keeps the case of the keys; by default they would
        // be turned to lower case and Main_Font/FontSize would not be found.
        const QByteArray json = python(QStringLiteral(
            "import configparser,json,sys\n"
            "c=configparser.RawConfigParser()\n"
            "c.optionxform=str\n"
            "c.read(sys.argv[1],encoding='utf-8')\n"
            "print(json.dumps({s+'/'+k:v for s in c.sections() for k,v in c.items(s)}))"),
                                       {file}, &ok);
        QVERIFY(ok);
        const QJsonObject theirs = QJsonDocument::fromJson(json).object();
        // Nine writes leave eight keys.
        QCOMPARE(theirs.size(), entries.size() - 1); // FontSize was replaced
        for (auto it = theirs.begin(); it != theirs.end(); ++it) {
            // The snippet joined section and key with a slash, and none of the names used here
            // contains one, so the split gives exactly two parts.
            const QStringList sk = it.key().split(QLatin1Char('/'));
            QCOMPARE(modINI::ReadIniValue(file, sk[0], sk[1], QStringLiteral("missing")),
                     it.value().toString());
        }
        QCOMPARE(theirs.value(QStringLiteral("Main_Font/FontSize")).toString(), QStringLiteral("11"));

        // The other way round.
        const QString theirFile = m_dir->file(QStringLiteral("InvCaption.ini"));
        // configparser writes a blank on either side of the equals sign, so these values come back
        // right only if the reader trims them. The value v=1 also checks that the second equals
        // sign stays in the value.
        python(QStringLiteral(
            "import configparser,sys\n"
            "c=configparser.RawConfigParser()\n"
            "c.optionxform=str\n"
            "c['Captions']={'Invoice':'Sales invoices','Path':'/home/a b/x.csv'}\n"
            "c['Other']={'Key':'v=1'}\n"
            "c.write(open(sys.argv[1],'w',encoding='utf-8'))"),
               {theirFile}, &ok);
        QVERIFY(ok);
        QCOMPARE(modINI::ReadIniValue(theirFile, QStringLiteral("captions"), QStringLiteral("invoice"), {}),
                 QStringLiteral("Sales invoices"));
        QCOMPARE(modINI::ReadIniValue(theirFile, QStringLiteral("Captions"), QStringLiteral("Path"), {}),
                 QStringLiteral("/home/a b/x.csv"));
        QCOMPARE(modINI::ReadIniValue(theirFile, QStringLiteral("Other"), QStringLiteral("Key"), {}),
                 QStringLiteral("v=1"));
    }

    // A settings file that is a link to a regular file elsewhere is written
    // there in place of the link: the link stays, the target keeps its mode
    // and owner and the other keys.
    void linkToRegularFile()
    {
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("shared.ini"));
        writeBytes(target, "[InventoryMain]\nType=1\n");
        // Mode 0664 differs from the owner-only mode of a newly created settings file, so a target
        // that was swapped for a new file without its mode restored would show.
        QVERIFY(QFile::setPermissions(target, worldReadable() | QFileDevice::WriteGroup));
        // Run as the superuser, the file belongs to somebody else, as a
        // shared file would.
        if (::geteuid() == 0)
            QCOMPARE(::chown(QFile::encodeName(target).constData(), 65534, 65534), 0);
        const QString link = m_dir->file(QStringLiteral("Kestrova.ini"));
        QVERIFY(QFile::link(target, link));
        // Taken after the mode and owner are set, so the later comparison is with the state the
        // write found.
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &before), 0);

        Refusals refusals;
        QVERIFY(modINI::WriteIniValue(link, QStringLiteral("InventoryMain"), QStringLiteral("Database"),
                                      QStringLiteral("/srv/a.idb")));
        // QFileInfo looks at the link itself here, so this fails if the write put a regular file
        // in its place.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(contents(target), QByteArray("[InventoryMain]\nType=1\nDatabase=/srv/a.idb\n"));
        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &after), 0);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        QCOMPARE(modINI::ReadIniValue(link, QStringLiteral("InventoryMain"), QStringLiteral("Type"), {}),
                 QStringLiteral("1"));
        // A link alone is no reason for refusal; what counts is the file it leads to.
        QVERIFY(refusals.messages.isEmpty());
    }

    // Names that are not regular text files of a sane size: reading gives the
    // defaults at once, writing leaves them as they are, and one message names
    // the file.
    void refusedFiles_data()
    {
        // The kind picks how refusedFiles() sets up the path, and the reason is the exact text
        // that must appear in the message.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("link to nothing") << "dangling" << "it is a link to a file that does not exist";
        QTest::newRow("link to /dev/zero") << "zero" << "it is not a regular file";
        QTest::newRow("link to /dev/urandom") << "urandom" << "it is not a regular file";
        QTest::newRow("named pipe") << "fifo" << "it is not a regular file";
        QTest::newRow("link to a pipe") << "fifolink" << "it is not a regular file";
        QTest::newRow("link to a folder") << "folder" << "it is not a regular file";
        QTest::newRow("25 MB file") << "huge" << "it is larger than 1 MB";
        QTest::newRow("link to a binary file") << "binary" << "it is not a text file";
    }
    void refusedFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir elsewhere;
        const QString file = m_dir->file(QStringLiteral("Kestrova.ini"));
        const QString target = elsewhere.filePath(QStringLiteral("target"));
        QByteArray targetBytes;
        if (kind == QLatin1String("dangling")) {
            QVERIFY(QFile::link(target, file));
        } else if (kind == QLatin1String("zero") || kind == QLatin1String("urandom")) {
            // The kind doubles as the device's name: zero gives /dev/zero. Reading such a device
            // to its end would never finish.
            QVERIFY(QFile::link(QStringLiteral("/dev/") + kind, file));
        } else if (kind == QLatin1String("fifo")) {
            // A plain open of a pipe for reading waits for a writer, and none ever comes here, so
            // the reader has to notice what the file is without waiting.
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        } else if (kind == QLatin1String("fifolink")) {
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
            QVERIFY(QFile::link(target, file));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(target));
            QVERIFY(QFile::link(target, file));
        } else if (kind == QLatin1String("huge")) {
            // The file starts with a valid section holding Type=2, well before the size limit.
            // Getting the fallback 0 below therefore shows that the file was refused as a whole
            // and not read in part.
            targetBytes = "[InventoryMain]\nType=2\n;" + QByteArray(25 * 1024 * 1024, 'x') + "\n";
            writeBytes(file, targetBytes);
        } else if (kind == QLatin1String("binary")) {
            static const char png[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR[InventoryMain]\nType=2\n\xff\xfe";
            // The length is given because the data holds NUL bytes, at which a plain conversion
            // would stop. Subtracting 1 drops only the terminator that the compiler adds to the
            // literal.
            targetBytes = QByteArray(png, sizeof png - 1);
            writeBytes(target, targetBytes);
            QVERIFY(QFile::link(target, file));
        }

        // Installed after the set-up, so it collects only what the calls below report.
        Refusals refusals;
        // The clock covers the reads, both writes and the deletion together; five seconds leaves
        // room for a slow machine but not for reading something endless.
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(modINI::ReadIniValue(file, QStringLiteral("InventoryMain"), QStringLiteral("Type"), QStringLiteral("0")),
                 QStringLiteral("0"));
        QVERIFY(modINI::ReadIniKeys(file, QStringLiteral("InventoryMain")).isEmpty());
        QVERIFY(!modINI::WriteIniValue(file, QStringLiteral("InventoryMain"), QStringLiteral("Type"), QStringLiteral("1")));
        // Storing a secret has to be refused just like a plain value, as it goes to the same file.
        QVERIFY(!modINI::WriteIniSecret(file, QStringLiteral("InventoryMain"), QStringLiteral("Password"), QStringLiteral("x")));
        // A link to nothing has no section to delete.
        QCOMPARE(modINI::DeleteIniSection(file, QStringLiteral("InventoryMain")), kind == QLatin1String("dangling"));
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));

        // One message for the file, naming it and saying why.
        QCOMPARE(refusals.messages.size(), 1);
        // The message names the path the program was given, not the target of a link. Both places
        // are filled by one arg() call, so a percent sign in the path is not taken for a marker.
        QCOMPARE(refusals.messages.first(),
                 QStringLiteral("The settings file %1 is not used: %2. The default settings are kept.").arg(file, reason));
        // Nothing was created or changed.
        if (kind == QLatin1String("dangling"))
            QVERIFY(!QFileInfo::exists(target));
        // Only the huge and binary kinds set these bytes. The huge file lies at the settings path
        // itself, the binary one behind the link.
        if (!targetBytes.isEmpty())
            QCOMPARE(contents(kind == QLatin1String("huge") ? file : target), targetBytes);
        // The pipe has to be there still as a pipe; a write that replaced it would have left a
        // regular file.
        if (kind == QLatin1String("fifo"))
            QVERIFY(!QFileInfo(file).isFile() && QFileInfo(file).exists());
    }

    // A settings file the program creates is its owner's alone; an existing
    // file keeps its mode for plain values and is tightened to its owner's
    // alone when a secret is written into it.
    void fileModes()
    {
        // This name does not exist yet, so the mode checked is the one the write itself chose.
        const QString created = m_dir->file(QStringLiteral("New.ini"));
        QVERIFY(modINI::WriteIniValue(created, QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("1")));
        QCOMPARE(QFile::permissions(created), ownerOnly());

        const QString file = m_dir->file(QStringLiteral("Kestrova.ini"));
        writeBytes(file, "[InventoryMain]\nType=2\n");
        QVERIFY(QFile::setPermissions(file, worldReadable()));
        QVERIFY(modINI::WriteIniValue(file, QStringLiteral("InventoryMain"), QStringLiteral("Server"), QStringLiteral("db1")));
        // The plain write kept 0644, so people who could read the file before still can.
        QCOMPARE(QFile::permissions(file), worldReadable());
        QVERIFY(modINI::WriteIniSecret(file, QStringLiteral("InventoryMain"), QStringLiteral("Password"), QStringLiteral("!a1b2")));
        // Mode 0644 has become 0600 because the file now holds a password.
        QCOMPARE(QFile::permissions(file), ownerOnly());
        QCOMPARE(modINI::ReadIniValue(file, QStringLiteral("InventoryMain"), QStringLiteral("Password"), {}),
                 QStringLiteral("!a1b2"));
        // The value stored before the secret must survive the write that narrowed the mode.
        QCOMPARE(modINI::ReadIniValue(file, QStringLiteral("InventoryMain"), QStringLiteral("Server"), {}),
                 QStringLiteral("db1"));
    }

    // The backup archive holds the database: it is its owner's alone, whether
    // new or an older archive that others could read.
    void backupArchiveMode()
    {
        // The content need not be a real database, as only the archive's mode and the result of
        // the call are checked.
        const QString db = m_dir->file(QStringLiteral("Shop.idb"));
        writeBytes(db, "database pages");
        QVERIFY(QFile::setPermissions(db, ownerOnly()));
        const QString archive = m_dir->file(QStringLiteral("Back.zip"));
        QString error;
        QVERIFY2(Zip::zipFile(archive, db, &error), qPrintable(error));
        QCOMPARE(QFile::permissions(archive), ownerOnly());

        // The archive from the first run is opened up to 0644, so the second run meets an existing
        // file with wider permissions and must narrow them again.
        QVERIFY(QFile::setPermissions(archive, worldReadable()));
        QVERIFY2(Zip::zipFile(archive, db, &error), qPrintable(error));
        QCOMPARE(QFile::permissions(archive), ownerOnly());

        // A failed backup leaves no empty archive behind.
        const QString failed = m_dir->file(QStringLiteral("Failed.zip"));
        // The source does not exist, so the call returns false, and the check after it makes sure
        // that nobody finds an archive and takes it for a backup.
        QVERIFY(!Zip::zipFile(failed, m_dir->file(QStringLiteral("missing.idb")), &error));
        QVERIFY(!QFile::exists(failed));
    }

private:
    // Holds a folder only between init() and cleanup(); outside a running test it is null.
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in this source
// file, not in a header; without it the class's meta-object code would be missing.
TRO_TEST_GUILESS_MAIN(TestIni)
#include "tst_ini.moc"
