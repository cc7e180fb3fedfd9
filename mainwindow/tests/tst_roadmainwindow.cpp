// The main window's roads as a shop owner walks them, on the program as
// start-up opens it (the demo database of a first run, the administrator
// logged in): File › Security's Help; File › Send… when no program takes
// mail links; the vendor RMA list's Columns; a backup restored while the
// Invoices list is open.
#include "core/AppContext.h"
#include "core/ListKind.h"
#include "core/Module1.h"
#include "database/ui/Security.h"
#include "mainwindow/ui/frmMain.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "testsupport/ControlWalk.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace roadmain {

// A program on the search path that stands for the desktop's own: a shell
// script printing `output`.
void fakeProgram(const QString &folder, const QString &name, const QString &output)
{
    QFile f(folder + QLatin1Char('/') + name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    if (!output.isEmpty())
        f.write("echo '" + output.toUtf8() + "'\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The rows a list panel shows.
int rowsOf(QWidget *panel)
{
    auto *grid = panel ? panel->findChild<QTableView *>(QStringLiteral("DataGrid1")) : nullptr;
    return grid && grid->model() ? grid->model()->rowCount() : -1;
}

}

class TestRoadMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void securityHelpOpensTheHelp_data();
    void securityHelpOpensTheHelp();
    void sendSaysWhenNoProgramTakesMail_data();
    void sendSaysWhenNoProgramTakesMail();
    void vendorRmaListOffersNoColumns();
    void restoreReloadsTheOpenLists();
};

// File › Security, then Help (or F1 in the window): the program's help, as in
// the other windows; with no help file in the program folder the user is
// told so under the window's title.
void TestRoadMainWindow::securityHelpOpensTheHelp_data()
{
    QTest::addColumn<bool>("key");
    QTest::newRow("the Help button") << false;
    QTest::newRow("F1") << true;
}

void TestRoadMainWindow::securityHelpOpensTheHelp()
{
    QFETCH(bool, key);
    ControlWalk::StartedProgram program;
    QVERIFY(program.connectAndLogIn());
    program.watcher->setActive(false);
    TestSupport::DialogRecorder boxes;
    bool shown = false;
    RoadSteps::whenShown<Security>([&](Security *w) {
        shown = true;
        RoadSteps::activate(w);
        // A picture of the window, for a person to look at.
        if (const QString pictures = qEnvironmentVariable("TRO_WINDOW_PICTURES"); !pictures.isEmpty() && !key)
            w->grab().save(pictures + QStringLiteral("/Security.png"));
        if (key)
            QTest::keyClick(RoadSteps::focused(w), Qt::Key_F1);
        else
            QTest::mouseClick(w->cmdHelp, Qt::LeftButton);
        QTest::mouseClick(w->cmdCancel, Qt::LeftButton);
    });
    QVERIFY(ControlWalk::clickMenuItem(program.main.get(), QStringLiteral("File › Security")));
    QVERIFY(shown);
    QCOMPARE(boxes.texts(),
             QStringList{QStringLiteral("Unable to display Help Contents. There is no Help associated with this project.")});
    QCOMPARE(boxes.requests().first().title, QStringLiteral("Security"));
}

// File › Send…: the desktop's link opener starts at once whether or not a
// program takes mail links; when none does, the user is told what to
// install instead of nothing happening.
void TestRoadMainWindow::sendSaysWhenNoProgramTakesMail_data()
{
    QTest::addColumn<QString>("mailProgram");
    QTest::newRow("no mail program") << QString();
    QTest::newRow("a mail program") << QStringLiteral("thunderbird.desktop");
}

void TestRoadMainWindow::sendSaysWhenNoProgramTakesMail()
{
    QFETCH(QString, mailProgram);
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder boxes;
    TestSupport::ProgramStart start;
    // The desktop, as its link tools answer: which program takes mail links.
    const QString bin = dir.file(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    roadmain::fakeProgram(bin, QStringLiteral("xdg-mime"), mailProgram);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toLocal8Bit());
    QStringList opened;
    start.context.shell.openUrl = [&opened](const QUrl &url) {
        opened << url.toString();
        return true;
    };
    {
        frmMain w;
        start.install(w);
        w.resize(1024, 700);
        w.show();
        RoadSteps::activate(&w);
        QVERIFY(ControlWalk::clickMenuItem(&w, QStringLiteral("File › Send...")));
    }
    qputenv("PATH", path);
    if (mailProgram.isEmpty()) {
        QCOMPARE(boxes.requests().size(), 1);
        QCOMPARE(boxes.requests().first().title, QStringLiteral("Send"));
        QVERIFY2(boxes.texts().first().startsWith(QStringLiteral("No program was found to write e-mail to ")),
                 qPrintable(boxes.texts().first()));
        QVERIFY(opened.isEmpty());
    } else {
        QCOMPARE(boxes.texts(), QStringList());
        QCOMPARE(opened.size(), 1);
        QVERIFY2(opened.first().startsWith(QStringLiteral("mailto:")), qPrintable(opened.first()));
    }
}

// The vendor RMA list has no column options: its Columns is disabled rather
// than doing nothing.
void TestRoadMainWindow::vendorRmaListOffersNoColumns()
{
    ControlWalk::StartedProgram program;
    QVERIFY(program.connectAndLogIn());
    frmMain &w = *program.main;
    w.ChangeTab(ListKind::VendorRMA);
    QWidget *panel = w.panel(ListKind::VendorRMA);
    QVERIFY(panel && panel->isVisible());
    auto *columns = panel->findChild<QPushButton *>(QStringLiteral("cmdTemplate"));
    QVERIFY(columns && columns->isVisible());
    QVERIFY2(!columns->isEnabled(), "Columns is enabled on a list without column options");
    // On a list with options it opens them.
    w.ChangeTab(ListKind::Invoices);
    auto *invoiceColumns = w.panel(ListKind::Invoices)->findChild<QPushButton *>(QStringLiteral("cmdTemplate"));
    QVERIFY(invoiceColumns->isEnabled());
    program.watcher->remember();
    QTest::mouseClick(invoiceColumns, Qt::LeftButton);
    QVERIFY2(program.watcher->opened.contains(QStringLiteral("frmListOptions")),
             qPrintable(program.watcher->opened.join(u'|')));
}

// A backup made, then an invoice stored from another workstation and seen
// after Refresh; the backup restored over the database: the open Invoices
// list shows the restored rows at once, without Refresh.
void TestRoadMainWindow::restoreReloadsTheOpenLists()
{
    ControlWalk::StartedProgram program;
    QVERIFY(program.connectAndLogIn());
    frmMain &w = *program.main;
    // The backup and restore show their progress; nothing is closed for them.
    program.watcher->setActive(false);
    QVERIFY(ControlWalk::clickMenuItem(&w, QStringLiteral("Actions › Invoices")));
    QWidget *invoices = w.panel(ListKind::Invoices);
    QVERIFY(invoices && invoices->isVisible());
    const int before = roadmain::rowsOf(invoices);
    QVERIFY(before > 0);

    const QString archive = program.dir.file(QStringLiteral("Shop.zip"));
    const QString database = ProgramFolder::file(QStringLiteral("Invent.idb"));
    {
        TestSupport::DialogRecorder boxes;
        boxes.answer(Dialogs::Ok, archive); // Backup current database As
        QVERIFY(ControlWalk::clickMenuItem(&w, QStringLiteral("File › Backup › Database file")));
        QVERIFY2(QFile::exists(archive), qPrintable(boxes.texts().join(u'|')));
    }

    // Another workstation stores an invoice; Refresh shows it.
    QVERIFY(ControlWalk::clickMenuItem(&w, QStringLiteral("Actions › Invoices")));
    Module1::RequireConnection()->Execute(
        QStringLiteral("INSERT INTO Invoice (InvNomer, TxnType, Status, Date, Total, BalanceDue) "
                       "VALUES ('FROM-ELSEWHERE', 0, 0, '2026-01-05 00:00:00', 10, 10)"));
    QTest::mouseClick(invoices->findChild<QPushButton *>(QStringLiteral("cmdRefresh")), Qt::LeftButton);
    QCOMPARE(roadmain::rowsOf(invoices), before + 1);

    {
        TestSupport::DialogRecorder boxes;
        boxes.answer(Dialogs::Ok, archive);  // Restore  database from backup file
        boxes.answer(Dialogs::Ok, database); // Restore database As
        boxes.answer(Dialogs::Yes);          // replace current database
        QVERIFY(ControlWalk::clickMenuItem(&w, QStringLiteral("File › Restore › Database file")));
        QVERIFY2(boxes.texts().contains(archive + QStringLiteral(" Restored Successfully to ") + database),
                 qPrintable(boxes.texts().join(u'|')));
    }
    // The user goes back to the Invoices list.
    QVERIFY(ControlWalk::clickMenuItem(&w, QStringLiteral("Actions › Invoices")));
    QCOMPARE(w.panel(ListKind::Invoices), invoices);
    QVERIFY(invoices->isVisible());
    QCOMPARE(roadmain::rowsOf(invoices), before);
}

TRO_TEST_MAIN(TestRoadMainWindow)
#include "tst_roadmainwindow.moc"
