#include "core/CommandRegistry.h"
#include "core/Module1.h"
#include "mainwindow/ui/MainLogin.h"
#include "core/AppContext.h"
#include "mainwindow/ui/MainWiring.h"
#include "mainwindow/ui/frmMain.h"
#include "platform/ProgramFolder.h"
#include "testsupport/TestSupport.h"

#include <QFileInfo>
#include <QtTest>

// The program as start-up wires it: on a first run the demo database is
// copied, and the first command that needs data connects to it, upgrades it
// and shows the company in the caption, without any message box.
class TestStartupWiring : public QObject
{
    Q_OBJECT
private slots:
    void firstRunConnectsToTheDemoDatabase();
};

void TestStartupWiring::firstRunConnectsToTheDemoDatabase()
{
    if (ProgramFolder::shippedFile(QStringLiteral("Dinvent.ddb")).isEmpty())
        QSKIP("the demo database is not built");
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder boxes;
    MainWiring::connectServices(CommandRegistry::instance(), AppContext::current());
    frmMain window;
    MainLogin::install(&window);
    QVERIFY(QFileInfo::exists(dir.file(QStringLiteral("Invent.idb"))));
    QVERIFY(!Module1::mConn);

    QVERIFY(AppContext::current().database.OpenConnection());
    QVERIFY(Module1::mConn);
    QVERIFY2(boxes.requests().isEmpty(), qPrintable(boxes.texts().join(QLatin1String(" | "))));
    QVERIFY2(window.windowTitle().contains(QLatin1String(" of ")), qPrintable(window.windowTitle()));
    QVERIFY(AppContext::current().database.CheckmConn());

    // The demo holds documents: the saved views answer on it.
    auto rs = Module1::OpenRS(QStringLiteral("select count(*) as n from Stock"));
    QVERIFY(rs);
    QVERIFY(Module1::NzDouble(rs->Fields(QStringLiteral("n"))) > 0);
    rs.reset();
    AppContext::current().database.closeConnection();
}

TRO_TEST_MAIN(TestStartupWiring)
#include "tst_startupwiring.moc"
#include "testsupport/TestMain.h"
