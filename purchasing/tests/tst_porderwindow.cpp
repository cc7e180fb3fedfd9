// The purchase order window: a new and a long order laid out without
// clipping (pictures under TRO_SHOT_DIR), the commands that wait for other
// parts shown off, typed quantities that are not numbers refused by the
// grid, the rights checked by the Save command whatever runs it, the
// question before closing a changed order, and the editor opened through
// the command registry from the dashboard's reorder rows.
#include "mail/ui/MailCommands.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "core/CommandRegistry.h"
#include "core/AppContext.h"
#include "masterdata/ui/MasterDataCommands.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "items/MissingItems.h"
#include "platform/ado/AdoTypes.h"
#include "purchasing/tests/POrderFixture.h"
#include "purchasing/ui/POrder.h"
#include "purchasing/ui/POrderLineModel.h"
#include "purchasing/ui/PurchasingCommands.h"
#include "testsupport/WindowShot.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace Purchasing;

namespace {

// Labels and buttons narrower than their text.
QStringList clippedControls(const QWidget *window)
{
    // Gives "objectName/text" for each control that is too narrow, so an empty list means that all
    // texts fit and a failing check can print the culprits.
    QStringList names;
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        // Hidden controls are skipped, so the window must be shown before this is called or
        // nothing is measured.
        if (!w->isVisible() || !(qobject_cast<const QLabel *>(w) || qobject_cast<const QPushButton *>(w)))
            continue;
        const auto *button = qobject_cast<const QPushButton *>(w);
        // The "&" that marks a shortcut letter isn't drawn, so "&Save" is measured as "Save", plus
        // 4 pixels of room. text() returns a copy, so the button's own caption stays unchanged.
        // Labels go by their own minimum size hint.
        const int needed = button ? button->fontMetrics().horizontalAdvance(button->text().remove(QLatin1Char('&'))) + 4
                                  : w->minimumSizeHint().width();
        if (w->width() < needed)
            names << w->objectName() + QLatin1Char('/') + (button ? button->text() : qobject_cast<const QLabel *>(w)->text());
    }
    return names;
}

}

// The window tests share one shape: a fresh program directory, a fixture loaded for the current
// engine, then the window itself. The windows are driven through their public controls, and
// results are read from the widgets, the document behind the grid or the database.
class TestPOrderWindow : public QObject
{
    Q_OBJECT
private slots:
    // Data added here is global to the class, so the tests run once per engine row;
    // openedThroughTheRegistry runs once for each pair of engine and data row.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        // The expected texts such as "70.00" and "1.50" depend on these two decimals.
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
        registerMasterDataCommands(CommandRegistry::instance(), AppContext::current());
        registerPurchasingCommands(CommandRegistry::instance(), AppContext::current());
        registerMailCommands(CommandRegistry::instance(), AppContext::current());
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init()
    {
        // Runs before each test. saveRefusedWithoutRight logs in a clerk without rights, and
        // without this reset the tests after it would run as that clerk.
        Module1::CurrentSession.reset();
        Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    }

    void newOrderWindow();
    void longOrderWindow();
    void quantityCellRefusesLetters();
    void saveRefusedWithoutRight();
    void closingAChangedOrderAsks();
    void openedThroughTheRegistry_data();
    void openedThroughTheRegistry();
    void savedThroughTheWindow();
    void helpMenu();
    void newItemsFromTypedAndLoadedLines();
};

void TestPOrderWindow::newOrderWindow()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    // Declared after the directory and the fixture, so it is destroyed first, while both still
    // exist.
    POrder w;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The new order already shows its number; savedThroughTheWindow looks up the saved row by the
    // same PO-32.
    QCOMPARE(w.txtFields[1]->text(), QStringLiteral("PO-32"));
    QCOMPARE(w.txtFields[5]->text(), QStringLiteral("1 Main St"));
    // A new order starts with one empty line, and Save stays off until something is changed.
    QCOMPARE(w.grdDataGrid->model()->rowCount(), 1);
    QVERIFY(!w.cmdUpdate->isEnabled());
    QVERIFY(!w.cmbVendor->isVisible());
    // Waiting for the payment editor and the output commands.
    for (QWidget *c : std::initializer_list<QWidget *>{w.cmdPaid, w.cmdReceived, w.cmdPrint, w.cmdEmail, w.cmdPreview})
        QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
    QVERIFY(!w.mnuPayment->isEnabled());
    QCOMPARE(w.focusWidget(), w.txtVendorNomer);
    saveWindowShot(&w, QStringLiteral("porder_new"));
    QVERIFY2(clippedControls(&w).isEmpty(), qPrintable(clippedControls(&w).join(QLatin1Char(' '))));
    // Larger: the grid takes the room.
    const int gridBefore = w.grdDataGrid->height();
    w.resize(w.width() + 200, w.height() + 200);
    // Lets the layout react to the new size before the grid's height is read again.
    QApplication::processEvents();
    QVERIFY(w.grdDataGrid->height() > gridBefore);
    // F2 on the new order's empty line adds no row.
    QTest::keyClick(&w, Qt::Key_F2);
    QCOMPARE(w.grdDataGrid->model()->rowCount(), 1);
    // Set up before Escape so that a question would be recorded. An untouched order must close
    // without one.
    TestSupport::DialogRecorder recorder;
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
    QCOMPARE(recorder.requests().size(), 0);
}

void TestPOrderWindow::longOrderWindow()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    // The lines go in before the window loads the order. arg() replaces both "%1" marks in the
    // values and the one in the text: for i = 0 it writes quantity 1 and extension 1*10.
    for (int i = 0; i < 40; ++i)
        fx.exec(QStringLiteral("INSERT INTO POrderDetail (POrdNomer, POrdKey, ProductKey, ProductCode, Description, ItemType, "
                               "Quantity, UnitPrice, Extention, Taxable, Warehouse) "
                               "VALUES ('PO-30',30,1,'BOLT','Bolt, long description of line %1',2,%1,10,%1*10,'Y',1)")
                    .arg(i + 1));
    POrder w;
    // The key and the "not new" flag must be set before Form_Load, which decides by them what to
    // load.
    w.pbPOrdKey = 30;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The 40 lines inserted above and five more that the order shows without them.
    QCOMPARE(w.grdDataGrid->model()->rowCount(), 45);
    QCOMPARE(w.txtVendorNomer->text(), QStringLiteral("V-7"));
    QCOMPARE(w.txtCompanyName->text(), QStringLiteral("Acme Supply"));
    QVERIFY(!w.txtVendorNomer->isEnabled()); // received: the vendor stays
    QCOMPARE(w.StatusBar1->text(), QStringLiteral("You already have received under this POrder"));
    QCOMPARE(w.txtFields[18]->text(), QStringLiteral("70.00"));
    // The inserted lines alone add up to 10 x (1 + ... + 40) = 8200, yet the total stays 116.00:
    // opening an order shows the stored amounts and doesn't add up the lines anew.
    QCOMPARE(w.txtFields[17]->text(), QStringLiteral("116.00"));
    // The received column shows each line once with its sum.
    const QAbstractItemModel *m = w.grdDataGrid->model();
    QCOMPARE(m->index(0, POLineCol::ToDayReceiv).data().toString(), QStringLiteral("7"));
    // The kind's default screen template captions the columns.
    QCOMPARE(m->headerData(POLineCol::ProductCode, Qt::Horizontal).toString(), QStringLiteral("Item"));
    saveWindowShot(&w, QStringLiteral("porder_long"));
    QVERIFY2(clippedControls(&w).isEmpty(), qPrintable(clippedControls(&w).join(QLatin1Char(' '))));
    // The texts have to fit at the smallest size the layout asks for as well, not just at the
    // opening size.
    w.resize(w.minimumSizeHint());
    QApplication::processEvents();
    saveWindowShot(&w, QStringLiteral("porder_small"));
    QVERIFY2(clippedControls(&w).isEmpty(), qPrintable(clippedControls(&w).join(QLatin1Char(' '))));
}

void TestPOrderWindow::quantityCellRefusesLetters()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    POrder w;
    w.pbPOrdKey = 30;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    // The window isn't shown in this test; edits go straight to the grid's model, as a cell editor
    // would hand them over.
    QAbstractItemModel *m = w.grdDataGrid->model();
    // A refused text returns false, leaves the 10 in the document and must not count as a change,
    // which is why Save is still off two lines below.
    QVERIFY(!m->setData(m->index(1, POLineCol::Quantity), QStringLiteral("abc")));
    QCOMPARE(w.doc.lineNumber(1, QStringLiteral("Quantity")), 10.0);
    QVERIFY(!w.cmdUpdate->isEnabled());
    // An accepted quantity is recalculated at once: 3 x 0.5 = 1.5 in the document, shown with two
    // decimals in the cell.
    QVERIFY(m->setData(m->index(1, POLineCol::Quantity), QStringLiteral("3")));
    QCOMPARE(w.doc.lineNumber(1, QStringLiteral("Extention")), 1.5);
    QCOMPARE(m->index(1, POLineCol::Extention).data().toString(), QStringLiteral("1.50"));
    QVERIFY(w.cmdUpdate->isEnabled());
    QVERIFY(!m->setData(m->index(1, POLineCol::UnitPrice), QStringLiteral("x1")));
    QCOMPARE(w.doc.lineNumber(1, QStringLiteral("UnitPrice")), 0.5);
    // Runs pending events first, so that a queued refresh of the boxes is done before the text is
    // read.
    QApplication::processEvents();
    QCOMPARE(w.txtFields[13]->text(), QStringLiteral("112.50"));
}

void TestPOrderWindow::saveRefusedWithoutRight()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    // Fresh rights with isAdmin off carry no right to save orders. The login replaces the
    // administrator set by init() and has to come before the window is built, since Form_Load
    // hides Save accordingly.
    Module1::UserRights rights;
    rights.isAdmin = false;
    Module1::CurrentSession.loginUser(5, QStringLiteral("clerk"), QString(), rights);
    // Taken before any attempt, to prove afterwards that no line was written.
    const QStringList before = fx.rows(QStringLiteral("select * from POrderDetail"));
    POrder w;
    w.pbPOrdKey = 30;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(!w.cmdUpdate->isVisible());
    QVERIFY(!w.mnuSave->isVisible());
    QAbstractItemModel *m = w.grdDataGrid->model();
    // Lines can still be edited without the right, so there is a real change that the three
    // attempts below could save.
    QVERIFY(m->setData(m->index(1, POLineCol::Quantity), QStringLiteral("4")));
    TestSupport::DialogRecorder recorder;
    // Three ways to the same command: the shortcut, the menu entry and the direct call. Hiding the
    // button isn't enough, because the last two still reach the save.
    QTest::keyClick(&w, Qt::Key_F9);
    w.mnuSave->trigger();
    w.cmdUpdate_Click();
    QCOMPARE(fx.rows(QStringLiteral("select * from POrderDetail")), before);
    // F9 does nothing for a hidden Save; the menu and the command are refused by the save itself.
    QCOMPARE(recorder.texts(), (QStringList{QStringLiteral("You do not have the right to save this purchase order."),
                                            QStringLiteral("You do not have the right to save this purchase order.")}));
    // The refused change is still pending, so closing asks its question; the answer must be set
    // before close().
    recorder.answer(Dialogs::Yes);
    w.close();
}

void TestPOrderWindow::closingAChangedOrderAsks()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    POrder w;
    QVERIFY(w.Form_Load());
    w.show();
    // One added item is enough to mark the order as changed and to switch Save on.
    QVERIFY(w.AddItem(1, false, 2, QString()));
    QVERIFY(w.cmdUpdate->isEnabled());
    TestSupport::DialogRecorder recorder;
    // The answer is given ahead because the question opens and is answered inside the key press.
    // After "No" the window must still be there.
    recorder.answer(Dialogs::No);
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(w.isVisible());
    QCOMPARE(recorder.texts(), QStringList{QStringLiteral("Are you sure you want to close the form without saving?")});
    // Still editable with its totals working.
    QVERIFY(w.AddItem(1, false, 1, QString()));
    // Both added amounts count, 2 and then 1, at 10 each. The refused close has not cut the totals
    // off from the document.
    QCOMPARE(w.txtFields[17]->text(), QStringLiteral("30.00"));
    recorder.answer(Dialogs::Yes);
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
}

void TestPOrderWindow::openedThroughTheRegistry_data()
{
    QTest::addColumn<bool>("reorder");
    QTest::addColumn<QStringList>("codes");
    // The codes are expected in the order of the request: the reorder rows as they were added, the
    // item list by its keys 2 and 1.
    QTest::newRow("dashboard's Create PO") << true << QStringList{"BOLT", "NUT"};
    QTest::newRow("item list's New PO") << false << QStringList{"NUT", "BOLT"};
}

void TestPOrderWindow::openedThroughTheRegistry()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, reorder);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    // The editor is found by the type of its request, so the caller needs no knowledge of the
    // window class.
    const auto open = CommandRegistry::instance().editor<POrderRequest>();
    QVERIFY(open);
    // An in-memory recordset stands for the dashboard's rows. Fields must be appended before Open,
    // and rows are added after it.
    auto rows = ado::Recordset::create();
    for (const char *c : {"PrefVendor", "ItemName", "PODescription"})
        rows->appendField(QLatin1String(c), ado::adVarWChar, 50);
    rows->appendField(QStringLiteral("ListPrice"), ado::adDouble);
    rows->appendField(QStringLiteral("Reord"), ado::adDouble);
    rows->Open();
    for (auto [vendor, item, qty] : {std::tuple{"Acme", "BOLT", 5.0}, std::tuple{"Acme", "NUT", 9.0}}) {
        rows->AddNew();
        rows->setValue(u"PrefVendor", QLatin1String(vendor));
        rows->setValue(u"ItemName", QLatin1String(item));
        rows->setValue(u"ListPrice", 1.0);
        rows->setValue(u"Reord", qty);
        rows->Update();
    }
    // Adding rows leaves the cursor on the last one; without the move a reader starting at the
    // current row would miss BOLT.
    rows->MoveFirst();
    POrderRequest r;
    r.pbRegim = QStringLiteral("POrder");
    r.pbNew = true;
    r.party = 7;
    if (reorder) {
        r.pbAutoRs1 = true;
        r.reorderRows = rows;
    } else {
        r.pbSelectedItems = true;
        // Three parallel lists: the same index means the same item. Key 999 belongs to no item, so
        // that line has to be left out while the other two keep their order, NUT then BOLT.
        r.itemKeys = {2, 999, 1};
        r.itemNames = {QStringLiteral("NUT"), QStringLiteral("gone"), QStringLiteral("BOLT")};
        r.itemQuantities = {4, 1, 6};
    }
    // A QPointer turns null when its widget is destroyed. It must point to the window while the
    // window is open and be empty again after the editor has returned.
    QPointer<QWidget> reference;
    r.reference = &reference;
    QStringList codes;
    bool saveOn = false;
    QString vendor;
    bool referenced = false;
    // open(r) doesn't return until the window is closed, so the window is looked at from a timer.
    // The function tries again every 10 ms until a visible POrder turns up. It only collects
    // values: a failing check in here would leave just the lambda, and the window would stay open.
    std::function<void()> inspect = [&] {
        POrder *w = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<POrder *>(top); p && p->isVisible())
                w = p;
        if (!w) {
            QTimer::singleShot(10, inspect);
            return;
        }
        referenced = reference.data() == w;
        for (int row = 0; row < w->doc.lineCount(); ++row)
            codes << w->doc.lineValue(row, POLineCol::ProductCode).toString();
        saveOn = w->cmdUpdate->isEnabled();
        vendor = w->txtVendorNomer->text();
        w->doc.changed = false; // closes without the question
        // Ends the window, which lets the open(r) call below return.
        w->reject();
    };
    // Must be queued before open(r), because nothing after that call runs while the window is up.
    // The locals captured by reference outlive the window for the same reason.
    QTimer::singleShot(0, inspect);
    // False, because the window was rejected without a save.
    QVERIFY(!open(r));
    QTEST(codes, "codes");
    QVERIFY(saveOn);
    QVERIFY(referenced);
    QCOMPARE(vendor, QStringLiteral("V-7"));
    QVERIFY(reference.isNull());
}

void TestPOrderWindow::savedThroughTheWindow()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    // A vendor of the home currency without a discount of its own: the
    // discount box holds 0 and the total is the line's.
    fx.exec(QStringLiteral("UPDATE Vendor SET CurrKey=1, CurrBalance=0 WHERE VendorKey=7"));
    POrder w;
    QVERIFY(w.Form_Load());
    w.show();
    w.txtVendorNomer->setText(QStringLiteral("V-7"));
    // setText() doesn't emit editingFinished, so the test sends the signal itself.
    emit w.txtVendorNomer->editingFinished(); // leaving the vendor box looks the vendor up
    QCOMPARE(w.txtCompanyName->text(), QStringLiteral("Acme Supply"));
    QVERIFY(w.AddItem(1, false, 2, QStringLiteral("Cost")));
    // A box still holding letters refuses the save.
    w.txtFields[11]->setText(QStringLiteral("abc"));
    TestSupport::DialogRecorder recorder;
    QTest::keyClick(&w, Qt::Key_F9);
    // The label's caption is the screen template's "Discount" followed by "%".
    QCOMPARE(recorder.texts(), QStringList{QStringLiteral("The Discount%  must be numeric")});
    QCOMPARE(recorder.requests().value(0).title, QStringLiteral("Discount%"));
    // The two orders of the fixture and no third: the refusal came before anything was written.
    QCOMPARE(fx.count(QStringLiteral("POrder")), 2);
    // The refusal puts the user back into the box that has to be corrected.
    QCOMPARE(w.focusWidget(), w.txtFields[11]);
    // Leaving it puts 0 in it, with a beep; then the order is saved.
    emit w.txtFields[11]->editingFinished();
    QCOMPARE(w.txtFields[11]->text(), QStringLiteral("0"));
    // Forgets the first message, so that the check after the second F9 sees new ones alone.
    recorder.clear();
    QTest::keyClick(&w, Qt::Key_F9);
    QVERIFY2(recorder.texts().isEmpty(), qPrintable(recorder.texts().join(QLatin1Char('|'))));
    // pbNeedSave is true after a save that went through, while the Save button goes off again.
    QVERIFY(w.pbNeedSave);
    QVERIFY(!w.cmdUpdate->isEnabled());
    // Two pieces entered with "Cost" come to 12.00, the same in the database and in the box.
    QCOMPARE(fx.scalar(QStringLiteral("select Total from POrder where POrdNomer='PO-32'")).toDouble(), 12.0);
    QCOMPARE(w.txtFields[17]->text(), QStringLiteral("12.00"));
}

// Help: "&Ovreview" (and F1) opens the program's help; "Notepad" and
// "Calculator" start the programs the settings name and are offered only
// where one is named.
void TestPOrderWindow::helpMenu()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    QList<QUrl> opened;
    // The shell belongs to the shared AppContext. The replacement refers to the local list
    // "opened", so the former function is put back at the end of the test.
    const auto savedOpen = AppContext::current().shell.openUrl;
    AppContext::current().shell.openUrl = [&opened](const QUrl &u) {
        opened << u;
        return true;
    };
    TestSupport::DialogRecorder boxes;
    {
        POrder w;
        QVERIFY(w.Form_Load());
        w.show();
        QCOMPARE(w.mnuOverview->text(), QStringLiteral("&Ovreview"));
        QVERIFY(w.mnuOverview->isEnabled() && w.mnuOverview->isVisible());
        QVERIFY(!w.mnuNotepad->isVisible() && !w.mnuCalculator->isVisible());
        w.mnuOverview->trigger();
        // The program directory has no help file yet, so the menu shows the message instead of
        // opening anything.
        QCOMPARE(boxes.texts(), QStringList{"Unable to display Help Contents. There is no Help associated with this project."});
        // An empty file will do: the command needs the file to exist and passes its path on
        // without reading it.
        QFile help(dir.file("pelura.chm"));
        QVERIFY(help.open(QIODevice::WriteOnly));
        help.close();
        boxes.clear();
        w.mnuOverview->trigger();
        // Sent to a text box and not to the window, since F1 has to work from wherever the focus
        // is. The menu and the key give one opening each, hence the same address twice.
        QTest::keyClick(w.txtFields[1], Qt::Key_F1);
        QCOMPARE(opened, (QList<QUrl>{QUrl::fromLocalFile(dir.file("pelura.chm")), QUrl::fromLocalFile(dir.file("pelura.chm"))}));
        QVERIFY(boxes.texts().isEmpty());
        QVERIFY(w.isVisible());
    }
    // Named programs are offered and started; one that cannot start says so.
    modINI::WriteIniValue(dir.file("Kestrova.ini"), "Programs", "Calculator", "true");
    modINI::WriteIniValue(dir.file("Kestrova.ini"), "Programs", "Notepad", dir.file("no-such-editor"));
    POrder w;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(w.mnuNotepad->isVisible() && w.mnuCalculator->isVisible());
    w.mnuCalculator->trigger();
    QVERIFY(boxes.texts().isEmpty());
    w.mnuNotepad->trigger();
    QCOMPARE(boxes.texts(), QStringList{"The program " + dir.file("no-such-editor") + " could not be started."});
    AppContext::current().shell.openUrl = savedOpen;
}

// Saving an order with lines that name no item creates the items, with
// consent: a typed line gives its text (name and code) and price; a line
// loaded from a document file ("nbr" and the sender's code) gives the
// sender's code instead, and no code when another item already has it.
void TestPOrderWindow::newItemsFromTypedAndLoadedLines()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, POrderFixture::views());
    POrderFixture::load(fx);
    // The code of an existing product, read from the data so that the clash below holds whatever
    // the fixture calls it.
    const QString takenCode = fx.scalar(QStringLiteral("select ProductCode from Product where ProductKey=1")).toString();
    QVERIFY(!takenCode.isEmpty());
    QStringList asked;
    // Stands in for the question to the user: notes the text and agrees each time. It holds a
    // reference to the local list, so it is taken out again right after the save.
    Module1::setYesNoQuestion([&asked](const QString &msg) {
        asked << msg;
        return Module1::YesNoAnswer{true, 0};
    });
    POrder w;
    QVERIFY(w.Form_Load());
    w.show();
    w.txtVendorNomer->setText(QStringLiteral("V-7"));
    emit w.txtVendorNomer->editingFinished();
    struct Line
    {
        const char *name, *description, *txnLineId;
        double price;
    };
    // Three cases for the new item's code. No id: the typed name is the code. "nbrGASKET-9": the
    // part after "nbr", GASKET-9. "nbr" with nothing behind it: back to the name, Spacer.
    const Line lines[] = {{"Washer kit", "Washers, assorted", "", 1.5},
                          {"Gasket", "Gasket 9 mm", "nbrGASKET-9", 3.25},
                          {"Spacer", "Spacer 4 mm", "nbr", 0.4}};
    for (int i = 0; i < 3; ++i) {
        const int row = i == 0 ? 0 : w.doc.addLine();
        // Key 0 means the line names no item yet, which is what makes the save offer to create
        // one.
        w.doc.setLineValue(row, QStringLiteral("ProductKey"), 0);
        w.doc.setLineValue(row, QStringLiteral("ProductCode"), QString::fromLatin1(lines[i].name));
        w.doc.setLineValue(row, QStringLiteral("Description"), QString::fromLatin1(lines[i].description));
        w.doc.setLineValue(row, QStringLiteral("Quantity"), 2);
        w.doc.setLineValue(row, QStringLiteral("UnitPrice"), lines[i].price);
        w.doc.setLineValue(row, QStringLiteral("Taxable"), QStringLiteral("Y"));
        w.doc.setLineValue(row, QStringLiteral("ItemType"), 2);
        w.doc.setLineValue(row, QStringLiteral("TxnLineID"), QString::fromLatin1(lines[i].txnLineId));
    }
    // A fourth line from a file whose code another item already has.
    const int taken = w.doc.addLine();
    w.doc.setLineValue(taken, QStringLiteral("ProductKey"), 0);
    w.doc.setLineValue(taken, QStringLiteral("ProductCode"), QStringLiteral("Clip"));
    w.doc.setLineValue(taken, QStringLiteral("Description"), QStringLiteral("Clip"));
    w.doc.setLineValue(taken, QStringLiteral("Quantity"), 1);
    w.doc.setLineValue(taken, QStringLiteral("UnitPrice"), 2);
    w.doc.setLineValue(taken, QStringLiteral("ItemType"), 2);
    // The sender's code equals that of product 1. The item is still to be created, but with an
    // empty code so that no two items share one.
    w.doc.setLineValue(taken, QStringLiteral("TxnLineID"), QStringLiteral("nbr") + takenCode);
    // The values were set in the document directly, past the grid, so the totals and the changed
    // mark must be brought up to date by hand. With the mark missing, Save would be off and the
    // click below would do nothing.
    w.doc.CalculateTotals();
    w.SetChanged(true);
    TestSupport::DialogRecorder boxes;
    QTest::mouseClick(w.cmdUpdate, Qt::LeftButton);
    Module1::setYesNoQuestion({});
    QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(QLatin1Char('|'))));
    // One question for each of the four lines without an item.
    QCOMPARE(asked.size(), 4);
    QVERIFY(asked[1].startsWith(QStringLiteral("The Item:   Gasket\rDescription - Gasket 9 mm;")));
    // Ordered by key, that is in the order of creation, which follows the lines. coalesce turns a
    // null code into an empty text, so Clip reads "Clip|Clip||Clip" whether its code is null or
    // empty.
    QCOMPARE(fx.rows(QStringLiteral("select FullName, ProductName, coalesce(ProductCode,''), PODescription, YourCost, ProdType from Product "
                                    "where FullName in ('Washer kit','Gasket','Spacer','Clip') order by ProductKey")),
             (QStringList{"Washer kit|Washer kit|Washer kit|Washers, assorted|1.5|2", "Gasket|Gasket|GASKET-9|Gasket 9 mm|3.25|2",
                          "Spacer|Spacer|Spacer|Spacer 4 mm|0.4|2", "Clip|Clip||Clip|2|2"}));
    // Every saved line points to its new item.
    QCOMPARE(fx.scalar(QStringLiteral("select count(*) from POrderDetail d join Product p on p.ProductKey=d.ProductKey "
                                      "where d.POrdNomer='PO-32'")).toInt(), 4);
}

TRO_TEST_MAIN(TestPOrderWindow)
#include "tst_porderwindow.moc"
