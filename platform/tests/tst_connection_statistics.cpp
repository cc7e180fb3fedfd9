// The planner's statistics of a database file: a connection that searched a
// table by an index without statistics leaves them in the file when it
// closes (read back with the sqlite3 tool), and refreshStatistics gives them
// for every index at once.
#include "platform/ado/Connection.h"
#include "testsupport/TestMain.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A database file with a table of lines searched by item.
QString makeLinesFile(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("stats.idb"));
    QFile(path).open(QIODevice::WriteOnly); // an empty file is an empty database file
    ado::Connection c;
    c.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;").arg(ado::Connection::quoteValue(path)));
    c.executeScript(QStringLiteral("CREATE TABLE Lines (LineKey INTEGER PRIMARY KEY, Item INTEGER, Qty DOUBLE);"
                                   "CREATE INDEX Lines_Item ON Lines (Item)"));
    c.BeginTrans();
    for (int i = 0; i < 2000; ++i)
        c.Execute(QStringLiteral("INSERT INTO Lines (Item, Qty) VALUES (?, ?)"), {i % 50, 1.0});
    c.CommitTrans();
    return path;
}

// sqlite_stat1 rows of an index, read by the sqlite3 tool; -1 without the tool.
int statRows(const QString &path, const QString &index)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (tool.isEmpty())
        return -1;
    QProcess p;
    p.start(tool, {path, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name='sqlite_stat1';"
                                        "SELECT count(*) FROM sqlite_stat1 WHERE idx='%1';").arg(index)});
    p.waitForFinished();
    const QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (out.value(0) == QLatin1String("0"))
        return 0; // no statistics table at all
    return out.value(1).toInt();
}

}

class tst_ConnectionStatistics : public QObject
{
    Q_OBJECT
private slots:
    void closeLeavesStatisticsOfSearchedTables();
    void refreshStatisticsCoversEveryIndex();
};

void tst_ConnectionStatistics::closeLeavesStatisticsOfSearchedTables()
{
    QTemporaryDir dir;
    const QString path = makeLinesFile(dir);
    if (statRows(path, QStringLiteral("Lines_Item")) < 0)
        QSKIP("the sqlite3 tool is not installed");
    QCOMPARE(statRows(path, QStringLiteral("Lines_Item")), 0);
    {
        ado::Connection c;
        c.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;").arg(ado::Connection::quoteValue(path)));
        QCOMPARE(c.scalar(QStringLiteral("SELECT Sum(Qty) FROM Lines WHERE Item = ?"), {7}).toDouble(), 40.0);
        // Still open: nothing written yet.
        QCOMPARE(statRows(path, QStringLiteral("Lines_Item")), 0);
        c.Close();
    }
    QCOMPARE(statRows(path, QStringLiteral("Lines_Item")), 1);
}

void tst_ConnectionStatistics::refreshStatisticsCoversEveryIndex()
{
    QTemporaryDir dir;
    const QString path = makeLinesFile(dir);
    if (statRows(path, QStringLiteral("Lines_Item")) < 0)
        QSKIP("the sqlite3 tool is not installed");
    auto c = ado::Connection::create();
    c->Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;").arg(ado::Connection::quoteValue(path)));
    c->refreshStatistics();
    QCOMPARE(statRows(path, QStringLiteral("Lines_Item")), 1);
    // The planner reads them at once: item is a selective search.
    QCOMPARE(c->scalar(QStringLiteral("SELECT Sum(Qty) FROM Lines WHERE Item = ?"), {3}).toDouble(), 40.0);
}

TRO_TEST_GUILESS_MAIN(tst_ConnectionStatistics)
#include "tst_connection_statistics.moc"
