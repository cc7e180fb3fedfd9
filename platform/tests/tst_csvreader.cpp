// The comma-separated reader that every import of a CSV file stands on
// (TableFiles::CsvReader): quoting, line breaks, byte order mark, the
// apostrophe before formula-like texts, and Python's csv module as an
// independent reader of the same files.

#include "platform/TableFiles.h"
#include "testsupport/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The records of the text: cells joined by "|", a Null cell as "<null>".
QStringList records(const QByteArray &bytes, bool *failed = nullptr)
{
    const QString text = TableFiles::CsvReader::decode(bytes);
    TableFiles::CsvReader reader(text);
    QStringList out;
    while (reader.next()) {
        QStringList cells;
        for (qsizetype i = 0; i < reader.fieldCount(); ++i)
            cells << (reader.isNull(i) ? QStringLiteral("<null>") : reader.field(i).toString());
        out << cells.join(u'|');
    }
    if (failed)
        *failed = reader.failed();
    return out;
}

}

class TestCsvReader : public QObject
{
    Q_OBJECT
private slots:
    void reading_data();
    void reading();
    void endsInsideQuotes();
    void joinedFieldsOfOneRecord();
    void matchesPythonCsv();
};

void TestCsvReader::reading_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("plain") << QByteArray("a,b\r\nc,d\r\n") << QStringList{"a|b", "c|d"};
    QTest::newRow("doubled quotes") << QByteArray("\"say \"\"hi\"\"\",\"\"\"\"\n") << QStringList{"say \"hi\"|\""};
    QTest::newRow("line breaks inside quotes")
        << QByteArray("\"one\r\ntwo\",\"3\n4\",\"5\r6\"\r\nx\n") << QStringList{"one\r\ntwo|3\n4|5\r6", "x"};
    QTest::newRow("CR, LF and CR LF end a record") << QByteArray("a\rb\nc\r\nd") << QStringList{"a", "b", "c", "d"};
    QTest::newRow("blank lines are no records") << QByteArray("a\r\n\r\n\n\rb\r\n") << QStringList{"a", "b"};
    QTest::newRow("empty field Null, quoted empty a text")
        << QByteArray("a,,\"\",\n\"\"\n") << QStringList{"a|<null>||<null>", ""};
    QTest::newRow("text after the closing quote") << QByteArray("\"ab\"cd,e\n") << QStringList{"abcd|e"};
    QTest::newRow("quote inside an unquoted field") << QByteArray("5\" tv,x\"y\"\n") << QStringList{"5\" tv|x\"y\""};
    QTest::newRow("blank before a quote keeps it") << QByteArray(" \"a\",b\n") << QStringList{" \"a\"|b"};
    QTest::newRow("last line without a line break") << QByteArray("a,b\nc,") << QStringList{"a|b", "c|<null>"};
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBFName,\"Caf\xC3\xA9\"\n") << QStringList{"Name|Café"};
    QTest::newRow("windows-1252") << QByteArray("Caf\xE9,\x80\n") << QStringList{"Café|€"};
    // The mark the program's own writer puts before a formula-like text is
    // taken off; a number, and a text that only starts with an apostrophe,
    // read as they stand.
    QTest::newRow("apostrophe before a formula")
        << QByteArray("'=SUM(A1),\"'+1 x\",'@x,'-5,'plain,''=x,'\n") << QStringList{"=SUM(A1)|+1 x|@x|'-5|'plain|'=x|'"};
    QTest::newRow("apostrophe in a joined field") << QByteArray("\"'=\"\"a\"\"\"\n") << QStringList{"=\"a\""};
}

void TestCsvReader::reading()
{
    QFETCH(QByteArray, bytes);
    bool failed = true;
    QTEST(records(bytes, &failed), "expected");
    QVERIFY(!failed);
    // The table reader gives the same cells.
    TableFiles::Table t;
    QVERIFY(TableFiles::readCsvText(bytes, false, t));
    QFETCH(QStringList, expected);
    QCOMPARE(t.rows.size(), expected.size());
    for (qsizetype r = 0; r < t.rows.size(); ++r) {
        const QStringList cells = expected.at(r).split(u'|');
        for (qsizetype c = 0; c < t.columns.size(); ++c) {
            const QVariant v = t.rows.at(r).at(c);
            QCOMPARE(v.isNull() ? QStringLiteral("<null>") : v.toString(), cells.value(c, QStringLiteral("<null>")));
        }
    }
}

// A quote left open is an error, not a shortened file: the reader stops
// after the records before it.
void TestCsvReader::endsInsideQuotes()
{
    bool failed = false;
    QCOMPARE(records("a,b\n\"c,d\nmore", &failed), QStringList{"a|b"});
    QVERIFY(failed);
    TableFiles::Table t;
    QString error;
    QVERIFY(!TableFiles::readCsvText("a\n\"open", true, t, &error));
    QCOMPARE(error, QStringLiteral("The file ends inside a quoted field."));
}

// Fields joined from pieces lie in the reader's own buffer, which grows as
// the record is read: every field of the record is whole when the record is
// done, and the next record starts the buffer anew.
void TestCsvReader::joinedFieldsOfOneRecord()
{
    QByteArray line;
    QStringList expected;
    for (int i = 0; i < 200; ++i) {
        const QByteArray piece = QByteArray(i % 37 + 1, char('a' + i % 26));
        line += (i ? "," : "") + ("\"" + piece + "\"\"" + QByteArray::number(i) + "\"");
        expected << QString::fromLatin1(piece + "\"" + QByteArray::number(i));
    }
    const QString text = QString::fromLatin1(line + "\n\"x\"\"y\"\n");
    TableFiles::CsvReader reader(text);
    QVERIFY(reader.next());
    QCOMPARE(reader.fieldCount(), 200);
    for (int i = 0; i < 200; ++i)
        QCOMPARE(reader.field(i).toString(), expected.at(i));
    QVERIFY(reader.next());
    QCOMPARE(reader.field(0).toString(), QStringLiteral("x\"y"));
    QVERIFY(!reader.next());
    QVERIFY(!reader.failed());
}

// Files written as a CSV writer writes them (a field quoted when it holds a
// comma, a quote or a line break, or at random; its quotes doubled), with
// quotes inside unquoted fields, text after a closing quote and every kind
// of line end, read by Python's csv module and by ours.
void TestCsvReader::matchesPythonCsv()
{
    if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
        QSKIP("python3 is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QRandomGenerator random(107);
    const QStringList pieces = {"a", "b c", ",", "\"", "\r\n", "\n", "\r", "é", "€", "1.5", " ", "'x"};
    const QList<QByteArray> ends = {"\r\n", "\n", "\r"};
    const int files = 150;
    QList<QByteArray> written;
    for (int f = 0; f < files; ++f) {
        QByteArray bytes = f % 5 == 0 ? QByteArray("\xEF\xBB\xBF") : QByteArray();
        const int recordCount = 1 + int(random.bounded(8));
        for (int r = 0; r < recordCount; ++r) {
            const int fieldCount = 1 + int(random.bounded(5));
            for (int c = 0; c < fieldCount; ++c) {
                QString field;
                const int n = int(random.bounded(4));
                for (int k = 0; k < n; ++k)
                    field += pieces.at(int(random.bounded(pieces.size())));
                if (field.startsWith(u'\''))
                    field.prepend(u'x'); // no formula mark: its rule is tested above
                const bool special = field.contains(u',') || field.contains(u'"') || field.contains(u'\r')
                    || field.contains(u'\n') || field.startsWith(u' ');
                QByteArray cell;
                if (special || random.bounded(4) == 0) {
                    cell = '"' + field.toUtf8().replace("\"", "\"\"") + '"';
                    if (!special && random.bounded(3) == 0)
                        cell += "tail"; // text after the closing quote
                } else if (random.bounded(4) == 0) {
                    cell = "in\"side"; // a quote inside an unquoted field
                } else {
                    cell = field.toUtf8();
                }
                bytes += (c ? "," : "") + cell;
            }
            // A record of one empty field is a blank line, which neither
            // reader takes as a record.
            bytes += ends.at(int(random.bounded(ends.size())));
        }
        QFile out(dir.filePath(QStringLiteral("%1.csv").arg(f)));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        written << bytes;
    }
    QProcess p;
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import csv, json, sys\n"
                            "out = []\n"
                            "for f in range(int(sys.argv[2])):\n"
                            "    with open('%s/%d.csv' % (sys.argv[1], f), encoding='utf-8-sig', newline='') as h:\n"
                            "        out.append([r for r in csv.reader(h) if r])\n"
                            "print(json.dumps(out))\n"),
             dir.path(), QString::number(files)});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    const QJsonArray oracle = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    QCOMPARE(oracle.size(), files);
    for (int f = 0; f < files; ++f) {
        QStringList theirs;
        for (const QJsonValue &record : oracle.at(f).toArray()) {
            QStringList cells;
            for (const QJsonValue &cell : record.toArray())
                cells << cell.toString();
            theirs << cells.join(u'|');
        }
        QStringList ours = records(written.at(f));
        ours.replaceInStrings(QStringLiteral("<null>"), QString());
        QVERIFY2(ours == theirs, qPrintable(QStringLiteral("file %1: %2").arg(f).arg(QString::fromUtf8(written.at(f)))));
    }
}

TRO_TEST_MAIN(TestCsvReader)
#include "tst_csvreader.moc"
