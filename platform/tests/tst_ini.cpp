#include "platform/Ini.h"
#include "testsupport/TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

const QString kMissing = QStringLiteral("<no file>");

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Runs a Python snippet with the given arguments; its standard output.
QByteArray python(const QString &code, const QStringList &args, bool *ok)
{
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
    void init() { m_dir.reset(new TestSupport::ProgramDir); }
    void cleanup() { m_dir.reset(); }

    void reading_data()
    {
        QTest::addColumn<QString>("content"); // what the file holds
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("expected");

        const QString longValue = QString(150, QLatin1Char('a')) + QString(100, QLatin1Char('b'));
        QTest::newRow("250 characters give the first 199")
            << "[Main_Font]\nFontName=" + longValue << "Main_Font" << "FontName" << ""
            << longValue.left(199);
        QTest::newRow("199 characters stay whole")
            << "[S]\nK=" + longValue.left(199) << "S" << "K" << "" << longValue.left(199);
        QTest::newRow("apostrophes dropped")
            << "[InventoryMain]\nDatabase='/srv/shop/Invent.idb'" << "InventoryMain" << "Database" << ""
            << "/srv/shop/Invent.idb";
        QTest::newRow("quotation marks dropped")
            << "[S]\nK=\"C:\\Program Files\\x\"" << "S" << "K" << "" << "C:\\Program Files\\x";
        QTest::newRow("one pair only") << "[S]\nK=''x''" << "S" << "K" << "" << "'x'";
        QTest::newRow("unmatched quote kept") << "[S]\nK='x" << "S" << "K" << "" << "'x";
        QTest::newRow("surrounding blanks removed") << "[S]\nK =  two words  " << "S" << "K" << ""
                                                    << "two words";
        QTest::newRow("blanks inside quotes kept") << "[S]\nK=' a '" << "S" << "K" << "" << " a ";
        QTest::newRow("empty value is not missing") << "[S]\nK=" << "S" << "K" << "dflt" << "";
        QTest::newRow("missing file") << kMissing << "S" << "K" << "8" << "8";
        QTest::newRow("missing section") << "[Other]\nK=1" << "S" << "K" << "8" << "8";
        QTest::newRow("missing key") << "[S]\nOther=1" << "S" << "K" << "False" << "False";
        QTest::newRow("key of the next section not taken") << "[S]\n[T]\nK=1" << "S" << "K" << "0" << "0";
        QTest::newRow("section ignores case") << "[main_font]\nFontSize=12" << "MAIN_FONT" << "FontSize"
                                              << "8" << "12";
        QTest::newRow("key ignores case") << "[Main_Font]\nfontsize=12" << "Main_Font" << "FONTSIZE"
                                          << "8" << "12";
        QTest::newRow("first of two equal keys") << "[S]\nK=1\nk=2" << "S" << "K" << "" << "1";
        QTest::newRow("value holding = and ;") << "[S]\nK=a=b;c" << "S" << "K" << "" << "a=b;c";
        QTest::newRow("comment line skipped") << "[S]\n;K=1\nK=2" << "S" << "K" << "" << "2";
        QTest::newRow("CR LF file") << "[S]\r\nK=1\r\n" << "S" << "K" << "" << "1";
        QTest::newRow("UTF-8") << "[S]\nK=Grüße €" << "S" << "K" << "" << "Grüße €";
    }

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
    }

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
        QTest::newRow("adds a section")
            << "[A]\nX=1\n" << "S" << "K" << "v" << "[A]\nX=1\n\n[S]\nK=v\n";
        QTest::newRow("adds a key after the section's keys")
            << "[S]\nA=1\n\n[T]\nB=2\n" << "s" << "K" << "v" << "[S]\nA=1\nK=v\n\n[T]\nB=2\n";
        QTest::newRow("replaces, keeping other keys and sections")
            << "[S]\nA=1\nK=old\nZ=3\n[T]\nK=t\n" << "S" << "k" << "new"
            << "[S]\nA=1\nK=new\nZ=3\n[T]\nK=t\n";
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
        QCOMPARE(QString::fromUtf8(f.readAll()), after);
        QCOMPARE(modINI::ReadIniValue(file, section, key, QStringLiteral("missing")), value);
    }

    void writeFailureIsReported()
    {
        QVERIFY(!modINI::WriteIniValue(m_dir->file(QStringLiteral("no/such/folder/x.ini")),
                                       QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("1")));
    }

    // A file this program writes is read the same by Python's configparser,
    // and a file configparser writes is read the same by this program.
    void independentReaderAgrees()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("python3 is not installed");
        const QString file = m_dir->file(QStringLiteral("Kestrova.ini"));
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
        const QByteArray json = python(QStringLiteral(
            "import configparser,json,sys\n"
            "c=configparser.RawConfigParser()\n"
            "c.optionxform=str\n"
            "c.read(sys.argv[1],encoding='utf-8')\n"
            "print(json.dumps({s+'/'+k:v for s in c.sections() for k,v in c.items(s)}))"),
                                       {file}, &ok);
        QVERIFY(ok);
        const QJsonObject theirs = QJsonDocument::fromJson(json).object();
        QCOMPARE(theirs.size(), entries.size() - 1); // FontSize was replaced
        for (auto it = theirs.begin(); it != theirs.end(); ++it) {
            const QStringList sk = it.key().split(QLatin1Char('/'));
            QCOMPARE(modINI::ReadIniValue(file, sk[0], sk[1], QStringLiteral("missing")),
                     it.value().toString());
        }
        QCOMPARE(theirs.value(QStringLiteral("Main_Font/FontSize")).toString(), QStringLiteral("11"));

        // The other way round.
        const QString theirFile = m_dir->file(QStringLiteral("InvCaption.ini"));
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

private:
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
};

QTEST_GUILESS_MAIN(TestIni)
#include "tst_ini.moc"
