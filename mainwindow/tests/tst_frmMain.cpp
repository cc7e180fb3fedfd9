/*
 * Drives frmMain without a real database and checks what a user would see: placement, lists,
 * commands, captions and messages. init gives each test a fresh program folder, a dialog recorder
 * and connection hooks that succeed; a test swaps a hook to make it fail. registerLists fills the
 * command registry with fake panels and recorded editors, so a command runs from the control
 * through the registry into m_created and m_opened, where the test reads the outcome. Settings and
 * ini values are written before the window is built, because building it reads them.
 */
#include "testsupport/EditorRecorder.h"
#include "core/Session.h"
#include "core/Startup.h"
#include "core/ui/StatusLine.h"
#include "core/ui/frmWait.h"
#include "core/ui/frmWait2.h"
#include "mainwindow/ui/frmAbout.h"
#include "mainwindow/ui/frmResult.h"
#include "core/CommandRegistry.h"
#include "mainwindow/CreateNew.h"
#include "core/AppContext.h"
#include "mainwindow/MainState.h"
#include "mainwindow/ui/TabStrip.h"
#include "mainwindow/ui/frmMain.h"
#include "platform/Ini.h"
#include "platform/UserStore.h"
#include "platform/ui/ScreenFit.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

namespace {
// With TRO_SHOTS set, a window's picture is kept there for a person to look at.
void keepShot(QWidget *w, const QString &name)
{
    // Without the variable nothing is written. The result of save is ignored, so a folder that
    // cannot be written to does not fail a test.
    const QString dir = qEnvironmentVariable("TRO_SHOTS");
    if (!dir.isEmpty())
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}
}

// A list panel standing in for the document and master lists.
class FakePanel : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Copied from the panel request by the factory, so a test can tell which list the window asked
    // for.
    QString regim;
    int refreshes = 0;
    QStringList calls;
public slots:
    // The factory returns a plain QWidget, so the window can reach these slots only by name
    // through Qt's meta-object. They must stay slots with exactly these names.
    void cmdRefresh_Click() { ++refreshes; }
    void cmdNew_Click() { calls << "cmdNew_Click"; }
    void cmdEdit_Click() { calls << "cmdEdit_Click"; }
    void cmdBatchPrint_Click() { calls << "cmdBatchPrint_Click"; }
};

// Qt Test runs each private slot as a test, except init and cleanup, which it calls around every
// test and every data row, and the _data slots, which supply the rows for the test of the same
// name.
class tst_frmMain : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void loadsWithoutDatabase();
    void firstRunBounds();
    void boundsOfAnotherScreen_data();
    void boundsOfAnotherScreen();
    void maximizedRoundTrip();
    void minimizedKeepsBounds();
    void connectionLost();
    void panelsCreatedOnce();
    void createNewRefresh_data();
    void createNewRefresh();
    void functionKeys();
    void hiddenButtonBlocksCommand();
    void keyPressOpensOneEditor();
    void disabledUntilRegistered();
    void captionFile();
    void tabStrip();
    void render();
    void failedConnectionShowsDisconnected();
    void homeAreasFollowTheirCommands();
    void noProgramFound();
    void commandTable();
    void logoBox();
    void statusLineFits_data();
    void statusLineFits();
    void waitBoxes();

private:
    void registerLists();
    // Editor requests in the order they arrived; no real editor opens.
    QList<TestSupport::OpenedEditor> m_opened;
    // Keyed by regim, so a second panel with the same regim replaces the first entry. The panels
    // are children of the window's widgets and are deleted with them, so the pointers are valid
    // only while that window lives.
    QHash<QString, FakePanel *> m_created;
    // What the recorded editor returns. True stands for a saved record and lets the shown list
    // refresh; false stands for an editor left without saving.
    bool m_needSave = true;
    // Stands in for an opened editor where the caller wants a pointer to one. As a member it
    // outlives the windows that may hold its address.
    QWidget m_editorWidget;
    // Together with m_connects this tells a connection that was tried and failed from one that was
    // never tried.
    int m_checks = 0;
    int m_connects = 0;
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
    std::unique_ptr<TestSupport::DialogRecorder> m_boxes;
};

void tst_frmMain::init()
{
    // Held by pointer so that each test gets new ones; cleanup drops them in the reverse order.
    m_dir = std::make_unique<TestSupport::ProgramDir>();
    m_boxes = std::make_unique<TestSupport::DialogRecorder>();
    AppContext::current().reset();
    // A request to end the program does nothing here, so it cannot stop the test run.
    AppContext::current().shell.endProgram = [] {};
    // Both hooks succeed and count their calls by default. A test that needs a dead connection
    // replaces them after init.
    AppContext::current().database.CheckmConn = [this] { ++m_checks; return true; };
    AppContext::current().database.OpenConnection = [this] { ++m_connects; return true; };
    CommandRegistry::instance().clear();
    Module1::CurrentSession.reset();
    m_opened.clear();
    m_created.clear();
    m_needSave = true;
    m_checks = m_connects = 0;
    // The environment belongs to the whole process, so a value left by one test would reach the
    // next.
    qunsetenv("TRO_SHIP_DIR_SAVED");
}

void tst_frmMain::cleanup()
{
    // The registry and the context outlive a test, but the lambdas stored in them may refer to its
    // local variables. Clearing both here keeps a later test from calling into variables that are
    // gone.
    CommandRegistry::instance().clear();
    AppContext::current().reset();
    m_boxes.reset();
    m_dir.reset();
}

void tst_frmMain::registerLists()
{
    // One factory serves both registered names, and the request's regim tells the lists apart.
    auto factory = [this](const CommandRegistry::PanelRequest &r) -> QWidget * {
        auto *p = new FakePanel(r.parent);
        p->regim = r.regim;
        m_created.insert(r.regim, p);
        return p;
    };
    // Two names are enough for the many lists the tests open: createNewRefresh finds a panel for
    // kinds 5, 7, 8, 10 and 23 with just these.
    CommandRegistry::instance().registerPanel("InvoiceList1", factory);
    CommandRegistry::instance().registerPanel("CustomerList1", factory);
    TestSupport::recordEditors(CommandRegistry::instance(), [this](const TestSupport::OpenedEditor &r) {
        m_opened << r;
        // The reference is optional. When it is given, the caller's pointer is set before the
        // handler returns, as an editor window would do on opening.
        if (r.reference)
            *r.reference = &m_editorWidget;
        // Read when the editor is opened, not when it is registered, so a test can still change
        // m_needSave after registerLists.
        return m_needSave;
    });
}

void tst_frmMain::loadsWithoutDatabase()
{
    // These fail and count as well. The zero total below shows that building the window does not
    // even try to connect.
    AppContext::current().database.CheckmConn = [this] { ++m_checks; return false; };
    AppContext::current().database.OpenConnection = [this] { ++m_connects; return false; };
    QString configured;
    AppContext::current().database.ConfigureConnection = [&](const QString &t) { configured = t; };
    modINI::WriteIniValue(m_dir->file("Kestrova.ini"), "InventoryMain", "Type", "2");
    // The stored 3 ends up as a page size of 200, so the setting is the number of a choice and not
    // the row count itself.
    modINI::WriteIniValue(m_dir->file("Kestrova.ini"), "CompanyForm", "PageSize", "3");
    frmMain w;
    QCOMPARE(m_checks + m_connects, 0);
    QCOMPARE(configured, QString("2"));
    QCOMPARE(AppContext::current().lists.PageSize, 200);
    // 303 is the number of ListKind::Home, the kind a new window starts with.
    QCOMPARE(w.PrevTabNumber, 303);
    QCOMPARE(w.statusText(), QString("Main form of Reredodid Orozev"));
    QCOMPARE(w.windowTitle(), QString("Home - Tarvik Reredodid Orozev 4.1"));
    // The window is not shown yet, so isVisible would be false for all of its children.
    // isVisibleTo asks whether a child would appear once the window does.
    QVERIFY(w.Picture5->isVisibleTo(&w));
    QVERIFY(!w.Picture2->isVisibleTo(&w));
    QVERIFY(w.List1[0]->isVisibleTo(&w));
    QVERIFY(!w.List1[1]->isVisibleTo(&w));
    QVERIFY(!w.action("mnuListMenu")->isVisible());
    QVERIFY(m_boxes->requests().isEmpty());
}

void tst_frmMain::firstRunBounds()
{
    {
        // This window is gone before other bounds are saved below, so nothing it does on its way
        // out can overwrite them.
        frmMain w;
        QVERIFY(!w.isMaximized());
        // Nothing saved yet: 1024 x 700 centred, or the whole of a smaller screen.
        const QRect avail = w.screen()->availableGeometry();
        QCOMPARE(w.geometry(), MainState::firstStartPixels(avail));
        // The smaller of the two is asked for, so the check also holds on a screen under 1024 x
        // 700.
        QVERIFY(w.width() >= std::min(1024, avail.width()));
        QVERIFY(w.height() >= std::min(700, avail.height()));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        keepShot(&w, "main-first-start");
    }
    // Once saved, the saved place is kept.
    MainState::save(false, false, QRect(1000, 1000, 10500, 6500));
    frmMain again;
    QCOMPARE(again.geometry(), QRect(67, 67, 700, 433));
}

// Bounds saved on a larger screen, or with the window dragged partly off it:
// the window opens whole on this screen, as large as it was where that fits.
void tst_frmMain::boundsOfAnotherScreen_data()
{
    // In twips again. 30000 lies 2000 pixels to the right and 20000 lies 1333 pixels down.
    QTest::addColumn<QRect>("savedTwips");
    QTest::newRow("right of the screen") << QRect(30000, 1000, 10500, 6500);
    QTest::newRow("below the screen") << QRect(1000, 20000, 10500, 6500);
    // 600 pixels left and 400 above the origin with a size of 700 x 433, so just a corner of 100 x
    // 33 pixels would show.
    QTest::newRow("left and above") << QRect(-9000, -6000, 10500, 6500);
    // 1920 x 1080 pixels, which tests the shrinking on a screen smaller than that.
    QTest::newRow("larger than the screen") << QRect(4500, 3000, 28800, 16200);
}

void tst_frmMain::boundsOfAnotherScreen()
{
    QFETCH(QRect, savedTwips);
    // The bounds are applied while the window is built, so they have to be saved first.
    MainState::save(false, false, savedTwips);
    frmMain w;
    const QRect avail = w.screen()->availableGeometry();
    QVERIFY2(avail.contains(w.geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4 on %5x%6")
                                                          .arg(w.x()).arg(w.y()).arg(w.width()).arg(w.height())
                                                          .arg(avail.width()).arg(avail.height())));
    const QSize saved = MainState::toPixels(savedTwips).size();
    // boundedTo limits width and height separately: 1920 x 1080 on an available area of 1280 x
    // 1024 gives 1280 x 1024, not a size in the old proportions.
    QCOMPARE(w.size(), saved.boundedTo(avail.size()));
    // Shown as start-up shows windows, the frame the window system adds is
    // on the screen too.
    ScreenFit::keepWindowsOnScreen();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // frameGeometry includes the title bar and borders, which are known only after the window
    // system has shown the window; hence the wait above.
    QVERIFY(avail.contains(w.frameGeometry()));
}

void tst_frmMain::maximizedRoundTrip()
{
    {
        frmMain w;
        w.showMaximized();
        QVERIFY(w.isMaximized());
        // Closing is what stores the state; the next window reads it while it is built.
        w.close();
    }
    QCOMPARE(UserStore::GetSetting("Settings", "Maximized"), QString("1"));
    frmMain again;
    // The second window is never shown, so the maximized flag must already be set by its
    // constructor.
    QVERIFY(again.windowState() & Qt::WindowMaximized);
}

void tst_frmMain::minimizedKeepsBounds()
{
    // In twips: 200 pixels from the left, 100 from the top, 600 x 400 in size.
    UserStore::SaveSetting("Settings", "MainLeft", "3000");
    UserStore::SaveSetting("Settings", "MainTop", "1500");
    UserStore::SaveSetting("Settings", "MainWidth", "9000");
    UserStore::SaveSetting("Settings", "MainHeight", "6000");
    // Starts as 1, so the 0 found after closing proves that the setting was written while the
    // window was minimized. The bounds must come through that same close unchanged, not as the
    // place of the minimized window.
    UserStore::SaveSetting("Settings", "Maximized", "1");
    frmMain w;
    w.showMinimized();
    QVERIFY(w.isMinimized());
    w.close();
    QCOMPARE(UserStore::GetSetting("Settings", "Maximized"), QString("0"));
    QCOMPARE(UserStore::GetSetting("Settings", "MainLeft"), QString("3000"));
    QCOMPARE(UserStore::GetSetting("Settings", "MainWidth"), QString("9000"));
}

void tst_frmMain::connectionLost()
{
    registerLists();
    AppContext::current().database.CheckmConn = [] { return false; };
    frmMain w;
    w.ChangeTab(ListKind::Invoices);
    QCOMPARE(m_boxes->requests().size(), 1);
    const Dialogs::Request r = m_boxes->requests().first();
    QCOMPARE(r.text, QString("Database connection is lost"));
    QCOMPARE(r.title, QString("POrder Update"));
    QCOMPARE(r.icon, int(Dialogs::Critical));
    // The failed switch does not count as a change of list: the number still says Home and no
    // panel was made, although the Home panel is already hidden.
    QCOMPARE(w.PrevTabNumber, 303);
    QVERIFY(m_created.isEmpty());
    QVERIFY(!w.Picture5->isVisibleTo(&w));
    // Home needs no connection.
    m_boxes->clear();
    // The number still stands at Home, and switching to the current kind does nothing. Setting it
    // to 0 makes the next call a real switch.
    w.PrevTabNumber = 0;
    w.ChangeTab(ListKind::Home);
    QVERIFY(m_boxes->requests().isEmpty());
    QVERIFY(w.Picture5->isVisibleTo(&w));
}

void tst_frmMain::panelsCreatedOnce()
{
    registerLists();
    frmMain w;
    w.ChangeTab(ListKind::Invoices);
    QCOMPARE(w.statusText(), QString("Invoice List"));
    QVERIFY(w.windowTitle().startsWith("Invoices - "));
    QCOMPARE(m_created.value("Invoice")->regim, QString("Invoice"));
    // Kept before switching away, so the check below compares the panel itself and would notice a
    // second one made on return.
    FakePanel *invoices = m_created.value("Invoice");
    QVERIFY(w.action("mnuListMenu")->isVisible());
    // Another list has to come between, as a repeated switch to the invoices would be skipped.
    w.ChangeTab(ListKind::Items);
    w.ChangeTab(ListKind::Invoices);
    QCOMPARE(w.panel(8), invoices);
    QCOMPARE(w.statusText(), QString());  // shown only when the list is created
    // The per-list menu runs the panel's own command.
    w.runCommand("mnuLEdit");
    QCOMPARE(invoices->calls, QStringList{"cmdEdit_Click"});
    // The same kind again does nothing, not even a connection check.
    const int checks = m_checks;
    w.ChangeTab(ListKind::Invoices);
    QCOMPARE(m_checks, checks);
}

void tst_frmMain::createNewRefresh_data()
{
    // Each row names a command, the list shown when it runs, whether the editor saves, the regim
    // expected in the editor request and whether the shown list is refreshed once.
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("regim");
    QTest::addColumn<bool>("refreshed");
    QTest::newRow("invoice on invoices") << "cmdnewInvoice" << 8 << true << "Invoice" << true;
    QTest::newRow("invoice on items") << "mnuNewInvoice" << 10 << true << "Invoice" << true;
    // The editor saves here too, but the list of orders is not refreshed for a new invoice.
    QTest::newRow("invoice on orders") << "cmdnewInvoice" << 7 << true << "Invoice" << false;
    // Differs from the first row only in the unsaved editor, and that alone stops the refresh.
    QTest::newRow("invoice not saved") << "cmdnewInvoice" << 8 << false << "Invoice" << false;
    // The menu item and the button open the same editor, yet on the items list only the button
    // refreshes. Merging the two paths would break one of these rows.
    QTest::newRow("menu sales receipt on items") << "mnuNewSalesReceipt" << 10 << true << "SaleReceipt" << false;
    QTest::newRow("button sales receipt on items") << "cmdSaleReceipt" << 10 << true << "SaleReceipt" << true;
    QTest::newRow("vendor payment") << "mnuNewPay" << 5 << true << "PaymentVen" << true;
    QTest::newRow("work order button on invoices") << "cmdNewManufacture" << 8 << true << "WorkOrder" << true;
    QTest::newRow("transfer") << "mnuNewTransfer" << 23 << true << "Transfer" << true;
}

void tst_frmMain::createNewRefresh()
{
    QFETCH(QString, command);
    QFETCH(int, shown);
    QFETCH(bool, saved);
    QFETCH(QString, regim);
    QFETCH(bool, refreshed);
    registerLists();
    m_needSave = saved;
    frmMain w;
    // The list must be open first, since the refresh after the command depends on which one is
    // shown.
    w.ChangeTab(ListKind::Kind(shown));
    // The cast gives null when no panel was made or it is of another class, and the check below
    // then stops the test before it is used.
    auto *panel = qobject_cast<FakePanel *>(w.panel(shown));
    QVERIFY(panel);
    w.runCommand(command);
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(m_opened.first().pbRegim, regim);
    // A new record is asked for with key -1 and pbNew set together.
    QCOMPARE(m_opened.first().key, -1);
    QVERIFY(m_opened.first().pbNew);
    // Exactly one refresh is expected, so a doubled one fails as well.
    QCOMPARE(panel->refreshes, refreshed ? 1 : 0);
}

void tst_frmMain::functionKeys()
{
    registerLists();
    frmMain w;
    w.ChangeTab(ListKind::Invoices);
    auto *invoices = qobject_cast<FakePanel *>(w.panel(8));
    w.functionKey(Qt::Key_F12);
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(m_opened.first().editor, QString("Invoice"));
    QCOMPARE(m_opened.first().pbRegim, QString("Invoice"));
    // The address that the recorded editor wrote through its reference arrives in the shared
    // editor state.
    QCOMPARE(AppContext::current().editors.ActiveInvoiceEditor.data(), &m_editorWidget);
    // F12 goes through the same refresh as the button: the recorded editor reported a save.
    QCOMPARE(invoices->refreshes, 1);
    w.functionKey(Qt::Key_F9);
    QCOMPARE(m_opened.last().editor, QString("POrder"));
    // F2 and F3 act on the shown panel instead of opening an editor, and the calls must arrive in
    // this order.
    w.functionKey(Qt::Key_F2);
    w.functionKey(Qt::Key_F3);
    QCOMPARE(invoices->calls, (QStringList{"cmdNew_Click", "cmdBatchPrint_Click"}));
    // After the payment terms list, "Print Invoice" stays hidden on the invoices: F3 does nothing.
    w.ChangeTab(ListKind::PaymentTerms);
    w.ChangeTab(ListKind::Invoices);
    w.functionKey(Qt::Key_F3);
    // Still the two calls from before, so the last F3 did not reach the panel.
    QCOMPARE(invoices->calls.size(), 2);
}

void tst_frmMain::hiddenButtonBlocksCommand()
{
    registerLists();
    frmMain w;
    w.ChangeTab(ListKind::Invoices);
    // Hiding the button also blocks the function key and the menu item for the same editor, while
    // the sales receipt has a button of its own and still opens.
    w.setCommandVisible("cmdnewInvoice", false);
    w.functionKey(Qt::Key_F12);
    w.runCommand("mnuNewInvoice");
    w.cmdSaleReceipt_Click();
    QCOMPARE(m_opened.size(), 1);  // only the sales receipt
    QCOMPARE(m_opened.first().pbRegim, QString("SaleReceipt"));
    w.setCommandVisible("cmdSaleReceipt", false);
    // Blocked now as well: the count of 2 after the estimate leaves no room for another receipt.
    w.cmdSaleReceipt_Click();
    // The menu items without a button work whatever the buttons show.
    w.runCommand("mnuNewEstimate");
    QCOMPARE(m_opened.size(), 2);
    QCOMPARE(m_opened.last().pbRegim, QString("Estimate"));
    // A failed connection stops the command.
    AppContext::current().database.OpenConnection = [] { return false; };
    w.runCommand("mnuNewEstimate");
    QCOMPARE(m_opened.size(), 2);
}

void tst_frmMain::keyPressOpensOneEditor()
{
    registerLists();
    frmMain w;
    int nested = 0;
    // Takes over the Invoice editor from registerLists, so that this handler can press keys while
    // an editor is open.
    TestSupport::recordEditors(CommandRegistry::instance(), [&](const TestSupport::OpenedEditor &r) {
        m_opened << r;
        QDialog editor(&w);
        // Shown modal but without exec, so the handler keeps control and can send keys itself. The
        // dialog is a local and goes before its parent window does.
        editor.setModal(true);
        editor.show();
        // F12 held or pressed again while the editor is open starts nothing.
        QTest::keyClick(&editor, Qt::Key_F12);
        // Called directly as well, because a modal dialog holds back key events for the window and
        // would hide a missing guard inside functionKey.
        w.functionKey(Qt::Key_F12);
        ++nested;
        editor.close();
        return false;
    }, {"Invoice"});
    w.show();
    w.activateWindow();
    // Key presses that act as shortcuts need an active window.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_F12);
    // One request and one pass through the handler: neither inner F12 got through.
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(nested, 1);
}

void tst_frmMain::disabledUntilRegistered()
{
    // Built while the registry is still empty, so whatever needs an editor or a list starts
    // disabled.
    frmMain w;
    QVERIFY(!w.action("mnuNewInvoice")->isEnabled());
    QVERIFY(!w.findChild<QPushButton *>("cmdnewInvoice")->isEnabled());
    QVERIFY(!w.action("mnuListInvoices")->isEnabled());
    QVERIFY(!w.action("mnuFileNew")->isEnabled());
    // Row 7 is the invoices entry and needs a registered panel; row 0 works with nothing
    // registered.
    QVERIFY(!(w.List1[0]->item(7)->flags() & Qt::ItemIsEnabled));
    QVERIFY(w.List1[0]->item(0)->flags() & Qt::ItemIsEnabled);
    w.functionKey(Qt::Key_F12);
    QVERIFY(m_opened.isEmpty());
    registerLists();
    CommandRegistry::instance().registerCommand("mnuFileNew", [] {});
    // The controls take their state from the registry in this call, so it has to follow the
    // registrations.
    w.refreshEnabled();
    QVERIFY(w.action("mnuNewInvoice")->isEnabled());
    QVERIFY(w.action("mnuListInvoices")->isEnabled());
    QVERIFY(w.action("mnuFileNew")->isEnabled());
    QVERIFY(w.List1[0]->item(7)->flags() & Qt::ItemIsEnabled);
}

void tst_frmMain::captionFile()
{
    // Written before the window is built, as the captions are read then.
    modINI::WriteIniValue(m_dir->file("InvCaption.ini"), "MainForm", "InvoiceNew", "New bill");
    modINI::WriteIniValue(m_dir->file("InvCaption.ini"), "MainForm", "Items", "Goods");
    frmMain w;
    QCOMPARE(w.findChild<QPushButton *>("cmdnewInvoice")->text(), QString("New bill"));
    // A key missing from the file keeps the built-in text.
    QCOMPARE(w.findChild<QPushButton *>("cmdNewOrder")->text(), QString("Sales Order, F11"));
    QCOMPARE(w.findChild<QPushButton *>("cmdSaleReceipt")->text(), QString("Sales Receipt"));
    // The ampersand is part of the text: Qt underlines the letter after it and makes Alt+F press
    // the button.
    QCOMPARE(w.findChild<QPushButton *>("cmdPOS")->text(), QString("Point o&f Sale"));
    QCOMPARE(w.List1[1]->item(0)->text(), QString("Goods"));
    QCOMPARE(w.List1[1]->item(12)->text(), QString("  Currencies"));
}

void tst_frmMain::tabStrip()
{
    registerLists();
    const QString ini = m_dir->file("Kestrova.ini");
    // The row remembered for the second tab; switching to that tab is expected to open it.
    modINI::WriteIniValue(ini, "InventoryMain", "List", "3");
    frmMain w;
    w.resize(900, 600);
    // The mouse handler takes twips, so the pixel width is converted. Three quarters of the width
    // is the middle of the second of two tabs.
    const int width = w.Tabbed->width() * MainState::TwipsPerPixel;
    // A height of 600 twips is 40 pixels, under the tabs; 100 twips is about 7 pixels and hits
    // them.
    w.Tabbed_MouseDown(1, 0, width * 3 / 4, 600);  // below the tabs: nothing
    QVERIFY(w.List1[0]->isVisibleTo(&w));
    w.Tabbed_MouseDown(1, 0, width * 3 / 4, 100);
    QVERIFY(w.List1[1]->isVisibleTo(&w));
    QVERIFY(!w.List1[0]->isVisibleTo(&w));
    // Row 3 of the second tab is the customers list, kind 6. Opening it stores the tab under Panel
    // and leaves List at 3.
    QCOMPARE(w.PrevTabNumber, 6);
    QCOMPARE(w.Label5->text(), QString("Customers"));
    QCOMPARE(modINI::ReadIniValue(ini, "InventoryMain", "Panel", ""), QString("1"));
    QCOMPARE(modINI::ReadIniValue(ini, "InventoryMain", "List", ""), QString("3"));
    // The Actions menu item switches back to the Actions tab and opens its entry.
    w.runCommand("mnuListInvoices");
    QVERIFY(w.List1[0]->isVisibleTo(&w));
    QCOMPARE(w.PrevTabNumber, 8);
    QCOMPARE(modINI::ReadIniValue(ini, "InventoryMain", "Action", ""), QString("7"));
    // A Home panel area opens its list through its menu item.
    w.ChangeTab(ListKind::Home);
    QTest::mouseClick(w.findChild<QLabel *>("lblCustomer"), Qt::LeftButton);
    QCOMPARE(w.PrevTabNumber, 6);
    // The customers belong to the second tab, so the click also brings that tab forward.
    QVERIFY(w.List1[1]->isVisibleTo(&w));
    // ... but not when the login hid that menu item.
    w.ChangeTab(ListKind::Home);
    w.setCommandVisible("mnuListInvoices", false);
    QTest::mouseClick(w.findChild<QLabel *>("lblInvoice"), Qt::LeftButton);
    QCOMPARE(w.PrevTabNumber, 303);
    // Items connect on the way; a failed connection stores nothing.
    AppContext::current().database.OpenConnection = [] { return false; };
    w.runCommand("mnuListProduct");
    QCOMPARE(w.PrevTabNumber, 10);
    QCOMPARE(modINI::ReadIniValue(ini, "InventoryMain", "List", ""), QString("3"));
}

void tst_frmMain::render()
{
    // Use the shipped demo database when the build produced one.
    frmMain w;
    w.resize(1000, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QImage image = w.grab().toImage();
    QVERIFY(!image.isNull());
    // A set keeps each colour once, so its size is the number of different colours. Looking at
    // every fourth pixel both ways is enough for a whole window.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            colours.insert(image.pixel(x, y));
    QVERIFY2(colours.size() > 8, "the window renders blank");
    keepShot(&w, "main-home");
    QVERIFY(w.List1[0]->count() > 0);
    QVERIFY(w.List1[1]->count() > 0);
    QVERIFY(w.Picture5->isVisible());
    QVERIFY(w.Picture5->width() > 100 && w.Picture5->height() > 100);
    QVERIFY(w.findChild<QLabel *>("lblInvoice")->isVisible());
    // The navigation column shows its entries.
    const QImage nav = w.List1[0]->grab().toImage();
    QSet<QRgb> navColours;
    for (int y = 0; y < nav.height(); ++y)
        for (int x = 0; x < nav.width(); ++x)
            navColours.insert(nav.pixel(x, y));
    QVERIFY(navColours.size() > 2);
}

// A switch whose connection fails shows the disconnected state, not the
// look of a list that opened, until a connection succeeds.
void tst_frmMain::failedConnectionShowsDisconnected()
{
    registerLists();
    // The hook holds this by reference, so changing it later brings the database back without
    // replacing the hook.
    bool connects = false;
    AppContext::current().database.CheckmConn = [&] { return connects; };
    frmMain w;
    // Taken before the failed switch, to show that the bar changes to a third colour: neither the
    // starting one nor that of the invoices.
    const QColor startColour = w.Picture3->palette().color(QPalette::Window);
    w.runCommand("mnuListInvoices");
    QCOMPARE(w.statusText(), QString("Not connect with Database"));
    QCOMPARE(w.Label5->text(), QString("Not connect with Database"));
    const QColor bar = w.Picture3->palette().color(QPalette::Window);
    QVERIFY(bar != Navigation::barColour(ListKind::Invoices));
    QVERIFY(bar != startColour);
    w.resize(1000, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    keepShot(&w, "main-disconnected");
    // The kind stays at Home and no panel is left behind, so a later try is not mistaken for a
    // repeated switch.
    QCOMPARE(w.PrevTabNumber, int(ListKind::Home));
    QVERIFY(!w.panel(ListKind::Invoices));
    // Once the database answers, the list opens as usual.
    connects = true;
    w.runCommand("mnuListCustomer");
    QCOMPARE(w.PrevTabNumber, int(ListKind::Customers));
    QCOMPARE(w.Label5->text(), QString("Customers"));
    QCOMPARE(w.Picture3->palette().color(QPalette::Window), Navigation::barColour(ListKind::Customers));
    QCOMPARE(w.statusText(), QString("Customer:Job List"));
}

// The Home panel's areas run their list command through the command table,
// and are disabled while that command is not available.
void tst_frmMain::homeAreasFollowTheirCommands()
{
    frmMain w;
    // An empty list would let the loop below pass without checking anything.
    QVERIFY(!w.homeAreas().isEmpty());
    for (const frmMain::HomeArea &a : w.homeAreas())
        QVERIFY2(!a.label->isEnabled(), qPrintable(a.label->objectName()));
    // A click on a disabled area must not start its command.
    QTest::mouseClick(w.findChild<QLabel *>("lblInvoice"), Qt::LeftButton);
    QCOMPARE(w.PrevTabNumber, int(ListKind::Home));
    registerLists();
    w.refreshEnabled();
    auto *invoices = w.findChild<QLabel *>("lblInvoice");
    QVERIFY(invoices->isEnabled());
    // The report wizard is not there yet.
    QVERIFY(!w.findChild<QLabel *>("lblReports")->isEnabled());
    QTest::mouseClick(invoices, Qt::LeftButton);
    QCOMPARE(w.PrevTabNumber, int(ListKind::Invoices));
    QCOMPARE(w.Label5->text(), QString("Invoices"));
    // Hidden by a login: disabled.
    w.setCommandVisible("mnuListInvoices", false);
    w.refreshEnabled();
    QVERIFY(!invoices->isEnabled());
    // Drawn greyed when disabled.
    w.resize(1000, 700);
    // The invoices are shown at this point, and the areas lie on the Home panel.
    w.ChangeTab(ListKind::Home);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QImage off = invoices->grab().toImage();
    const QImage on = w.findChild<QLabel *>("lblCustomer")->grab().toImage();
    // Counts pixels with a strong colour. Qt's saturation runs from 0 to 255 and any grey has 0,
    // so an area drawn greyed must give no pixel above 80.
    auto saturated = [](const QImage &image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += QColor(image.pixel(x, y)).saturation() > 80;
        return n;
    };
    keepShot(&w, "main-home-areas");
    QCOMPARE(saturated(off), 0);
    // Proves that an enabled area does have colour; without it the zero above could come from a
    // picture that never had any.
    QVERIFY(saturated(on) > 0);
}

// Notepad, Calculator and mail to support say when nothing can do the job.
void tst_frmMain::noProgramFound()
{
    QStringList tried;
    // Refuses every program but notes its name, so the test can see what was looked for.
    AppContext::current().shell.startProgram = [&](const QString &p) { tried << p; return false; };
    AppContext::current().shell.openUrl = [](const QUrl &) { return false; };
    frmMain w;
    w.runCommand("mnuNotepad");
    // A name that was tried must also appear in the message, so that the user knows what to
    // install.
    QVERIFY(tried.contains("gedit"));
    QCOMPARE(m_boxes->requests().size(), 1);
    QCOMPARE(m_boxes->requests().last().title, QString("Notepad"));
    QVERIFY(m_boxes->requests().last().text.contains("No text editor was found"));
    QVERIFY(m_boxes->requests().last().text.contains("gedit"));
    w.runCommand("mnuCalculator");
    QCOMPARE(m_boxes->requests().last().title, QString("Calculator"));
    w.runCommand("mnuSend");
    // One box for each of the three commands, not one for each program tried.
    QCOMPARE(m_boxes->requests().size(), 3);
    QCOMPARE(m_boxes->requests().last().title, QString("Send"));
    QVERIFY(m_boxes->requests().last().text.contains("support@tarvik.example"));
    QVERIFY(m_boxes->requests().last().text.contains("xdg-utils"));
    // A program that starts: no box.
    AppContext::current().shell.startProgram = [](const QString &p) { return p == "kate"; };
    w.runCommand("mnuNotepad");
    QCOMPARE(m_boxes->requests().size(), 3);
}

// The window's controls run through the command table: another window's
// registration makes a control available, and the table forgets the window
// when it goes.
void tst_frmMain::commandTable()
{
    CommandRegistry &reg = CommandRegistry::instance();
    {
        frmMain w;
        // Bound means that the window has tied the name to a command. No editor is registered
        // here, so that is separate from being available.
        QVERIFY(reg.isBound("mnuNewInvoice"));
        QVERIFY(reg.isBound("mnuListInvoices"));
        QVERIFY(!reg.isAvailable("mnuTemplates"));
        int templates = 0;
        // The menu item is bound to this other name. The registry reports it as available at once,
        // while the visible control follows after refreshEnabled.
        reg.registerCommand("frmTemplateList", [&] { ++templates; });
        QVERIFY(reg.isAvailable("mnuTemplates"));
        w.refreshEnabled();
        QVERIFY(w.action("mnuTemplates")->isEnabled());
        w.runCommand("mnuTemplates");
        QCOMPARE(templates, 1);
        // A control bound to nothing runs the command of its own name.
        int corrected = 0;
        reg.registerCommand("mnuCorrect", [&] { ++corrected; });
        w.refreshEnabled();
        QVERIFY(w.action("mnuCorrect")->isEnabled());
        // Triggering a disabled action does nothing in Qt, so the refresh above is needed for the
        // count to rise.
        w.action("mnuCorrect")->trigger();
        QCOMPARE(corrected, 1);
        // An editor registered by another window enables its Create New button.
        QVERIFY(!w.findChild<QPushButton *>("cmdNewProduct")->isEnabled());
        // Registers this editor alone; the handler returns false as if nothing was saved.
        TestSupport::recordEditors(reg, [&](const TestSupport::OpenedEditor &r) { m_opened << r; return false; }, {"ProduDet"});
        w.refreshEnabled();
        QVERIFY(w.findChild<QPushButton *>("cmdNewProduct")->isEnabled());
        w.findChild<QPushButton *>("cmdNewProduct")->click();
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.first().editor, QString("ProduDet"));
    }
    // The block has ended and the window is destroyed. Its bindings must be gone with it, and run
    // must answer false instead of calling into a deleted window.
    QVERIFY(!reg.isBound("mnuNewInvoice"));
    QVERIFY(!reg.run("mnuNewInvoice"));
}

// The logo box shows the branding's logo or nothing.
void tst_frmMain::logoBox()
{
    {
        frmMain w;
        w.resize(1000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Without branding the logo is hidden and also has no size, so it takes no room.
        w.ApplyBranding();
        QVERIFY(!w.imgLogo->isVisible());
        QVERIFY(w.imgLogo->size().isEmpty());
        QVERIFY(w.imgLogo->grab().isNull());
        if (qEnvironmentVariableIsSet("TRO_WINDOW_PICTURES"))
            w.grab().save(qEnvironmentVariable("TRO_WINDOW_PICTURES") + QStringLiteral("/frmMain-Home-no-logo.png"));
    }
    // A plain colour in a known size, so that one pixel and the size are enough to recognise it.
    // The file goes into the program folder and is named without a path.
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(QColor(200, 10, 10));
    QVERIFY(logo.save(m_dir->file("logo.png")));
    Module1::Branding.branded = true;
    // The fourth part names the logo file.
    Module1::Branding.parts = QStringList{"Shop", "", "", "logo.png", "", "", "0", "0", ""};
    frmMain w;
    w.resize(1000, 700);
    w.ApplyBranding();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The branding is global and a failing check leaves the test at once, so it is put back before
    // the checks that follow.
    Module1::Branding = Module1::BrandingInfo{};
    QVERIFY(w.imgLogo->isVisible());
    QCOMPARE(w.imgLogo->size(), QSize(40, 20));
    const QImage shown = w.grab().toImage();
    // The middle of the 40 x 20 logo in the window's own coordinates, because the pixel is read
    // from a picture of the whole window.
    const QPoint at = w.imgLogo->mapTo(&w, QPoint(20, 10));
    QCOMPARE(QColor(shown.pixel(at)), QColor(200, 10, 10));
    QVERIFY(w.imgLogo->x() >= w.Picture1->width());
    // Home's tiles lie below the logo: it covers none of them.
    const QRect logoBox(w.imgLogo->mapTo(&w, QPoint(0, 0)), w.imgLogo->size());
    int tiles = 0;
    for (QLabel *tile : w.Picture5->findChildren<QLabel *>())
        if (tile->property("homeCommand").isValid() && tile->isVisible()) {
            ++tiles;
            const QRect box(tile->mapTo(&w, QPoint(0, 0)), tile->size());
            QVERIFY2(!box.intersects(logoBox), qPrintable(tile->text()));
        }
    // Without this a panel with no tiles would pass the overlap check.
    QVERIFY(tiles > 0);
    if (qEnvironmentVariableIsSet("TRO_WINDOW_PICTURES"))
        w.grab().save(qEnvironmentVariable("TRO_WINDOW_PICTURES") + QStringLiteral("/frmMain-Home-logo.png"));
}

void tst_frmMain::statusLineFits_data()
{
    QTest::addColumn<int>("points");
    // 0 means that the font is left alone, as Qt takes no point size of zero.
    QTest::newRow("default font") << 0;
    QTest::newRow("12 points") << 12;
    QTest::newRow("20 points") << 20;
}

// The status text is not cut at the default font or a larger one.
void tst_frmMain::statusLineFits()
{
    QFETCH(int, points);
    frmMain w;
    if (points > 0) {
        QFont f = w.font();
        f.setPointSize(points);
        // Set before the text and before showing, so the status line is laid out with the larger
        // font.
        w.setFont(f);
    }
    // The last letters reach below the base line, where a label that is too low would cut them.
    // The colour 255 is drawn red, which the search for ink relies on.
    w.setStatusLine("Connecting to database Wait gjpqy", 255, true);
    w.resize(1000, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *label = w.StatusBar1->findChild<QLabel *>("Label1");
    QVERIFY(label);
    const QFontMetrics fm(label->font());
    QVERIFY2(label->height() >= fm.height(),
             qPrintable(QString("label %1 px, text %2 px").arg(label->height()).arg(fm.height())));
    // The label lies within its panel's height, the panel within the control.
    const QRect inPanel = label->geometry();
    // QRect's bottom is the last row inside it: a label at 0 with a height of 20 ends at 19, so it
    // must be less than the panel's height.
    QVERIFY2(inPanel.top() >= 0 && inPanel.bottom() < label->parentWidget()->height(),
             qPrintable(QString("label %1..%2 in a panel %3 high").arg(inPanel.top()).arg(inPanel.bottom())
                            .arg(label->parentWidget()->height())));
    QVERIFY(w.StatusBar1->rect().contains(label->parentWidget()->geometry()));
    QVERIFY(w.StatusBar1->isVisible());
    QVERIFY(w.StatusBar1->geometry().bottom() < w.height());
    // The text's lowest row of ink is painted inside the label.
    const QImage image = label->grab().toImage();
    // Rows are read from the top, so the last match is the lowest row with ink; -1 means that no
    // red was found.
    int lastInk = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qRed(image.pixel(x, y)) > 150 && qGreen(image.pixel(x, y)) < 100)
                lastInk = y;
    keepShot(&w, QStringLiteral("main-status-%1pt").arg(points));
    QVERIFY(lastInk > 0);
    // The last row must stay free: in a label 20 pixels high, ink may reach row 18 at most.
    QVERIFY2(lastInk < image.height() - 1, "the text touches the label's lower edge");
}

void tst_frmMain::waitBoxes()
{
    frmWait2 wait2;
    wait2.show();
    QCOMPARE(wait2.Label1->text(), QString("Connecting to QuickBooks"));
    // The timer's handler is called by hand, and no event loop runs in between, so real ticks
    // cannot add to the count. The title gains a dash per call up to 26, and the next call starts
    // over.
    for (int i = 0; i < 26; ++i)
        wait2.Timer1_Timer();
    QCOMPARE(wait2.windowTitle(), QString("Wait") + QString(26, '-'));
    wait2.Timer1_Timer();
    QCOMPARE(wait2.windowTitle(), QString("Wait"));
    wait2.close();
    frmWait2 report;
    // Set before show, which puts it on the label; left alone, the box shows its built-in text.
    report.lblCapt = "Creating the inventory report";
    report.show();
    QCOMPARE(report.Label1->text(), QString("Creating the inventory report"));

    frmWait wait;
    wait.period = 4;
    wait.show();
    // The bar grows by its width divided by the period: a width of 100 with a period of 4 gives
    // steps of 25. After four ticks the box closes by itself.
    QCOMPARE(wait.step(), qRound(wait.Shape1->width() / 4.0));
    for (int i = 0; i < 4; ++i)
        wait.Timer1_Timer();
    QVERIFY(!wait.isVisible());

    frmResult result;
    // Both texts are handed over before show, which fills the controls.
    result.pbHeader = "Heading";
    result.pbText = "line 1\nline 2";
    result.show();
    QCOMPARE(result.Label1->text(), QString("Heading"));
    QCOMPARE(result.Text1->toPlainText(), QString("line 1\nline 2"));

    // This one is never shown, so its texts must be in place when the constructor ends.
    frmAbout about;
    QCOMPARE(about.windowTitle(), QString("About Tarvik Reredodid Orozev"));
    QCOMPARE(about.lblVersion->text(), QString("Version 4.1.80"));
    QVERIFY(about.lblDescription->text().endsWith(" is a complete system for manage inventories, sales, purchases and payments."));
}

// The moc file is included after this because the classes with Q_OBJECT are defined in the source
// file itself and not in a header.
TRO_TEST_MAIN(tst_frmMain)
#include "tst_frmMain.moc"
