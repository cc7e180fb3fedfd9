// The lists of a server database read as those of a database file: a fresh
// program process opens an existing, up-to-date database through the
// program's own connection routine (nothing in it has run the schema script
// or made a view) and writes out every document list and master list as the
// grid shows it, with the company's decimals. The server's output must equal
// the file's, row for row and cell for cell.
// This executable is also its own worker: started with TRO_OUTPUTS_WORKER set
// it writes the outputs of the database named there and ends.
#include "core/Module1.h"
#include "database/admin/ServerAdmin.h"
#include "database/schema/DatabaseFile.h"
#include "database/schema/Schema.h"
#include "database/tests/ViewTestDb.h"
#include "database/upgrade/SchemaUpgrade.h"
#include "lists/DocumentListKinds.h"
#include "lists/FilterSettings.h"
#include "lists/ui/InvoiceList1.h"
#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "mainwindow/ui/MainWiring.h"
#include "masterdata/MasterList.h"
#include "masterdata/ui/CustomerList1.h"
#include "platform/ProgramFolder.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTextStream>
#include <QtTest>

#include <cstdio>

namespace {

// The grid as the user sees it: the heads and cells of the shown columns.
void writeGrid(QTextStream &out, const QString &title, QTableView *grid)
{
    const QAbstractItemModel *m = grid->model();
    QStringList heads;
    for (int c = 0; c < m->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            heads << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    out << title << " | " << heads.join(QStringLiteral(" | ")) << '\n';
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            if (!grid->isColumnHidden(c))
                cells << m->data(m->index(r, c), Qt::DisplayRole).toString();
        out << "  " << cells.join(QStringLiteral(" | ")) << '\n';
    }
}

int runWorker(const QString &connString)
{
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder boxes;
    QTextStream out(stdout);
    MainWiring::connectServices(CommandRegistry::instance(), AppContext::current());
    Module1::IsAdmin = true;
    Module1::ConnString = connString;
    if (!Module1::OpenConnection()) {
        std::fprintf(stderr, "no connection: %s\n", qPrintable(boxes.texts().join(QLatin1Char('|'))));
        return 2;
    }
    out << "decimals " << Module1::QtyDecimals << ' ' << Module1::PriceDecimals << ' ' << Module1::AmountDecimals << '\n';
    for (const QString &regim : DocumentListKinds::regims()) {
        if (DocumentListKinds::kind(regim).query.isEmpty())
            continue;
        InvoiceList1 w;
        w.regim = regim;
        w.resize(1200, 600);
        if (!w.Form_Load()) {
            out << regim << " failed: " << boxes.texts().join(QLatin1Char('|')) << '\n';
            continue;
        }
        writeGrid(out, regim, w.DataGrid1);
    }
    for (const MasterData::MasterKind &k : MasterData::masterKinds()) {
        CustomerList1 w;
        w.regim = k.regim;
        w.resize(1200, 600);
        if (!w.Form_Load()) {
            out << k.regim << " failed: " << boxes.texts().join(QLatin1Char('|')) << '\n';
            continue;
        }
        writeGrid(out, k.regim, w.DataGrid1);
    }
    out.flush();
    return 0;
}

// A database of the engine as the program makes a new one (the template
// file, the shipped server script), brought up to date by the upgrade and
// then holding documents of every kind.
struct OutputsDb
{
    explicit OutputsDb(const QString &engine) : server(engine == QLatin1String("postgres"))
    {
        ado::ConnectionPtr c;
        if (server) {
            db = std::make_unique<TestSupport::TestDatabase>(engine, TestSupport::TestDatabase::Bare);
            QFile script(ProgramFolder::shippedFile(QStringLiteral("InvSQL.psw")));
            if (!script.open(QIODevice::ReadOnly))
                throw std::runtime_error("InvSQL.psw is built beside the program");
            c = db->connection();
            ServerAdmin::buildDatabase(*c, QString::fromUtf8(script.readAll()));
            connString = db->connectionString();
        } else {
            const QString path = dir.filePath(QStringLiteral("Outputs.idb"));
            QString error;
            if (!DatabaseFile::createFromTemplate(path, DatabaseFile::defaultPassword(), &error))
                throw std::runtime_error(error.toStdString());
            connString = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Jet OLEDB:Database Password=%2;")
                             .arg(path, DatabaseFile::defaultPassword());
            c = ado::Connection::create();
            c->Open(connString);
        }
        ModuleSQL::ClearSchemaUpgraded();
        ModuleSQL::UpgradeSchemaOn(c);
        ModuleSQL::ClearSchemaUpgraded();
        const QString fixture = ViewTestDb::fixtureSql();
        static const QRegularExpression insert(QStringLiteral("INSERT INTO (\\w+)"));
        QStringList tables;
        for (auto it = insert.globalMatch(fixture); it.hasNext();) {
            const QString t = it.next().captured(1);
            if (!tables.contains(t))
                tables << t;
        }
        for (const QString &t : tables)
            c->executeScript(QStringLiteral("DELETE FROM ") + t);
        // The fixture holds a line whose document is gone, as a database of
        // an older version may: it goes in without the triggers that refuse
        // such a line today, which are made again after it.
        const QList<Schema::Trigger> checks = Schema::lineTriggers(server ? ado::Engine::PostgreSQL : ado::Engine::SQLite);
        for (const Schema::Trigger &t : checks)
            c->executeScript(server ? QStringLiteral("DROP TRIGGER %1 ON %2").arg(t.name, t.table)
                                    : QStringLiteral("DROP TRIGGER %1").arg(t.name));
        c->executeScript(fixture);
        for (const Schema::Trigger &t : checks)
            c->executeScript(t.statements.join(QStringLiteral(";\n")));
        c->executeScript(QStringLiteral("UPDATE Company SET DecimalQty = 3"));
        if (!server)
            c->Close();
    }
    bool server;
    QTemporaryDir dir;
    std::unique_ptr<TestSupport::TestDatabase> db;
    QString connString;
};

QString runOutputs(const QString &connString, QString *error)
{
    QProcess worker;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TRO_OUTPUTS_WORKER"), connString);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    worker.setProcessEnvironment(env);
    worker.start(QCoreApplication::applicationFilePath(), TestSupport::testSelector());
    if (!worker.waitForFinished(120000) || worker.exitCode() != 0) {
        *error = QString::fromUtf8(worker.readAllStandardError());
        return {};
    }
    return QString::fromUtf8(worker.readAllStandardOutput());
}

}

class TestServerOutputs : public QObject
{
    Q_OBJECT
private slots:
    void serverListsReadAsTheFile();
};

void TestServerOutputs::serverListsReadAsTheFile()
{
    if (!TestSupport::TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    std::unique_ptr<OutputsDb> file, server;
    try {
        file = std::make_unique<OutputsDb>(QStringLiteral("sqlite"));
        server = std::make_unique<OutputsDb>(QStringLiteral("postgres"));
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    QString error;
    const QString fromFile = runOutputs(file->connString, &error);
    QVERIFY2(!fromFile.isEmpty(), qPrintable(error));
    const QString fromServer = runOutputs(server->connString, &error);
    QVERIFY2(!fromServer.isEmpty(), qPrintable(error));

    const QStringList a = fromFile.split(QLatin1Char('\n'));
    const QStringList b = fromServer.split(QLatin1Char('\n'));
    QVERIFY2(!fromFile.contains(QStringLiteral(" failed: ")), qPrintable(fromFile));
    QVERIFY2(a.first().startsWith(QStringLiteral("decimals 3 ")), qPrintable(a.first()));
    // Every list with its rows: the invoices alone have several.
    QVERIFY(a.size() > 60);
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        QVERIFY2(a.at(i) == b.at(i), qPrintable(QStringLiteral("line %1\nfile:   %2\nserver: %3").arg(i + 1).arg(a.at(i), b.at(i))));
    QCOMPARE(b.size(), a.size());
}

namespace {

int serverOutputsMain(int argc, char **argv)
{
    const QString worker = qEnvironmentVariable("TRO_OUTPUTS_WORKER");
    if (!worker.isEmpty()) {
        QApplication app(argc, argv);
        app.setAttribute(Qt::AA_Use96Dpi, true);
        try {
            return runWorker(worker);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "error: %s\n", e.what());
            return 4;
        }
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestServerOutputs t;
    return QTest::qExec(&t, argc, argv);
}

}

TRO_TEST_CUSTOM_MAIN(serverOutputsMain)

#include "tst_serveroutputs.moc"
