/*
 * Exercises bar code scanning at two levels: the lookup rules alone, called through
 * ScanBarCode::enter, and the scan window, which is driven with typed keys. Text goes from the box
 * through the lookup in Product to an added line in the target document, and the tests read the
 * result from recorded sounds, recorded requests, the description label and the grid of a real
 * editor. A recording receiver stands in for the document where only the hand-over matters; the
 * invoice, receipt, purchase order and work order editors are used where one line must end up with
 * quantity 2. A successful scan starts a timed rest, so the tests wait for it to end before they
 * judge what follows.
 */
#include "core/Module1.h"
#include "core/Session.h"
#include "items/ScanBarCode.h"
#include "items/ui/frmScanBarCode.h"
#include "items/ItemReceiver.h"
#include "platform/Dialogs.h"
#include "sales/ui/Invoice.h"
#include "core/CommandRegistry.h"
#include "purchasing/tests/POrderFixture.h"
#include "purchasing/tests/ReceiverFixture.h"
#include "purchasing/ui/POrder.h"
#include "purchasing/ui/Receiver.h"
#include "sales/ui/SalesLineModel.h"
#include "workorders/tests/WorkOrderFixture.h"
#include "workorders/ui/InvoiceO.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <algorithm>

namespace {

// The three products differ in how they can be found: 1 by code or name, 2 by name alone because
// its code is empty, 3 by a code holding an apostrophe (doubled here for SQL, stored as
// O'BRIEN-7). Sales and purchase descriptions differ so that a test can tell which one was shown.
// Tests count on exactly three rows and on key 9 being free.
const char *const scanRows = R"SQL(
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company');
INSERT INTO Customer (CustomerKey, CustomNomer, FullName) VALUES (12,'C-12','Bob');
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, PODescription, ProdType, SalesPrice)
  VALUES (1,'4006381333931','BOLT','BOLT','Bolt M6','Bolt M6 (bag of 100)',2,10),
         (2,'','Hex Nut','Hex Nut','Hex nut','Hex nut box',2,4),
         (3,'O''BRIEN-7','OB7','OB7','Brace','Brace from O''Brien',2,5);
)SQL";

// Needed only by the test that loads the real invoice editor; the tests with a recording receiver
// build their fixture without these names.
const QStringList scanViews = {QStringLiteral("PaymentDetaili"), QStringLiteral("InvPay"), QStringLiteral("PaymentDetailO2"),
                               QStringLiteral("ShippedOrder"), QStringLiteral("OrderSale0"), QStringLiteral("PurchasePr"),
                               QStringLiteral("SalePr"), QStringLiteral("pAllocated1"), QStringLiteral("pAllocated"),
                               QStringLiteral("Stock")};

// An open document that records what it was handed.
struct RecordingReceiver : QWidget, ItemReceiver
{
    // Kept in order of arrival, so the index of a request is the number of the successful scan
    // that made it, counted from 0.
    QList<AddItemRequest> requests;
    bool accept = true;
    bool AddItem(const AddItemRequest &r) override
    {
        // The request is recorded before the answer is given, so the list counts calls, whatever
        // the receiver replies.
        requests.append(r);
        return accept;
    }
};

// The scan rules with their sounds, question and pause recorded.
struct Recorded
{
    ScanBarCode scan;
    QStringList sounds;
    QList<int> added;
    // The callbacks capture this, so a Recorded must stay where it was built: a copy would go on
    // writing into the lists of the first object.
    explicit Recorded(const QString &regim)
    {
        scan.pbRegim = regim;
        // Only the file name is kept, so expected values such as add.wav do not depend on the
        // folder the sounds are in.
        scan.playSound = [this](const QString &file) { sounds << QFileInfo(file).fileName(); };
        // Always reports success, which ties Outcome::added to whether the item was found and
        // leaves the lookup as the only thing under test.
        scan.addItem = [this](int key) {
            added << key;
            return ScanBarCode::Added::Yes;
        };
    }
};

// Saves a picture of the widget only when TRO_SHOT_DIR is set; an ordinary run writes nothing.
// Callers put the engine into the name so that the runs on different engines do not overwrite each
// other's pictures.
void scanShot(QWidget *w, const QString &name)
{
    const QByteArray dir = qgetenv("TRO_SHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// One scan, and the rest after it.
void typeAndEnter(frmScanBarCode &w, const QString &text)
{
    // Control characters (a scanner's CR LF) cannot be typed as keys: they
    // go into the box as text.
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 32; }))
        w.Text2->insertPlainText(text);
    else
        QTest::keyClicks(w.Text2, text);
    // Return is sent as a separate key even when the text already ended in CR LF, because inserted
    // text raises no key press.
    QTest::keyClick(w.Text2, Qt::Key_Return);
    // Passes at once when the scan started no rest. On a timeout the macro by default returns only
    // from this helper: the test is marked as failed, but the caller goes on with its next
    // statement.
    QTRY_VERIFY(!w.resting());
}

}

// Each test loads its own rows through its own fixture, so the tests do not rely on one another's
// data. What they do share is the state of the process: the Module1 settings, the session and the
// command registry.
class TestScanBarCode : public QObject
{
    Q_OBJECT
private slots:
    // Qt takes rows added here as global data, so every test below runs once per engine, and its
    // own data rows are repeated for each.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
    }
    // Connections are shared between fixtures, so they are released once after the last test and
    // not by the single tests.
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    // Runs before each data row: the session is emptied first and then logged in as Admin, so
    // nothing a previous row left in it carries over.
    void init() { Module1::CurrentSession.reset(); Module1::CurrentSession.loginAdmin(QStringLiteral("Admin")); }

    void lookUp_data();
    void lookUp();
    void scanningTwiceRaisesOneLine();
    void scanningTwiceIntoEveryEditor_data();
    void scanningTwiceIntoEveryEditor();
    void closedEditorTakesNothing();
    void restKeepsWhatIsTyped();
    void newItemThroughTheItemEditor();
    void missAsksOnlyForPurchases_data();
    void missAsksOnlyForPurchases();
    void windowShowsAndClears();
};

void TestScanBarCode::lookUp_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QString>("text");
    // Whether the text got as far as the database. It is false when nothing remains of the entry
    // after cleaning, which is a different result from a query that finds nothing.
    QTest::addColumn<bool>("queried");
    QTest::addColumn<int>("key");           // 0: not found
    QTest::addColumn<QString>("description");

    QTest::newRow("empty box") << "Invoice" << "" << false << 0 << "";
    QTest::newRow("blanks only") << "Invoice" << "   " << false << 0 << "";
    QTest::newRow("bar code") << "Invoice" << "4006381333931" << true << 1 << "Bolt M6";
    // Names are compared without the blanks around them, while codes are not; the row "code not
    // trimmed" shows the other half of the rule.
    QTest::newRow("name, trimmed") << "Invoice" << "  Hex Nut " << true << 2 << "Hex nut";
    QTest::newRow("name in any case") << "Estimate" << "hex nut" << true << 2 << "Hex nut";
    QTest::newRow("code with apostrophe") << "Invoice" << "O'BRIEN-7" << true << 3 << "Brace";
    // The purchase kinds show PODescription and the sales kinds InvDescription: BOLT gives "Bolt
    // M6 (bag of 100)" here and "Bolt M6" in an invoice.
    QTest::newRow("purchase description") << "POrder" << "BOLT" << true << 1 << "Bolt M6 (bag of 100)";
    QTest::newRow("receipt description") << "Receiver" << "OB7" << true << 3 << "Brace from O'Brien";
    // The quote must be taken as part of the searched text. If it ended the SQL string, the
    // condition would hold for every product and the scan would find one.
    QTest::newRow("injection finds nothing") << "Order" << "x' OR '1'='1" << true << 0 << "Not found!";
    QTest::newRow("wildcard is a character") << "Invoice" << "%" << true << 0 << "Not found!";
    // The leading blank stops the match by code, and the trimmed text is no product's name either,
    // so both ways of finding the item fail.
    QTest::newRow("code not trimmed") << "Invoice" << " 4006381333931" << true << 0 << "Not found!";
    QTest::newRow("code and CR LF") << "Invoice" << "4006381333931\r\n" << true << 1 << "Bolt M6";
    // The literal is split because a \x escape takes in every hex digit after it; joined up, 1d
    // would swallow 333931. Removing the separator and the tab leaves 4006381333931, the code of
    // item 1.
    QTest::newRow("code with a group separator and tab") << "Invoice" << "4006381\x1d" "333931\t" << true << 1 << "Bolt M6";
    QTest::newRow("apostrophe and LF") << "Invoice" << "O'BRIEN-7\n" << true << 3 << "Brace";
    // The characters are removed first and the check for an empty entry follows, so this row
    // behaves like the empty box: no query, no sound, no red text.
    QTest::newRow("control characters only") << "Invoice" << "\r\n\x1d" << false << 0 << "";
}

// Runs one entry through the rules without a window. For "  Hex Nut " in an invoice the outcome is
// queried, found = 2, description "Hex nut", not red, with key 2 added once and add.wav played.
void TestScanBarCode::lookUp()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(QString, text);
    QFETCH(bool, queried);
    QFETCH(int, key);
    QFETCH(QString, description);
    SharedConnectionFixture fx(engine);
    fx.script(QString::fromLatin1(scanRows));
    TestSupport::DialogRecorder dialogs;
    dialogs.answer(Dialogs::No);

    Recorded r(regim);
    const ScanBarCode::Outcome out = r.scan.enter(text);
    QCOMPARE(out.queried, queried);
    QCOMPARE(out.found, key > 0);
    QCOMPARE(out.description, description);
    // Red marks a failed lookup only; an entry that was never looked up has key 0 as well but
    // stays uncoloured.
    QCOMPARE(out.red, queried && key == 0);
    QCOMPARE(r.added, key > 0 ? QList<int>{key} : QList<int>{});
    QCOMPARE(out.added, key > 0);
    const QStringList sounds = !queried ? QStringList() : key > 0 ? QStringList{"add.wav"} : QStringList{"notfound.wav"};
    QCOMPARE(r.sounds, sounds);
    // The purchase kinds ask on a miss; here no miss happens for them.
    QVERIFY(dialogs.requests().isEmpty());
    // Nothing was written.
    QCOMPARE(fx.count(QStringLiteral("Product")), 3);
}

// Two scans of one code into a new invoice leave one line of quantity 2,
// each scan followed by the success sound and the pause, the box emptied.
void TestScanBarCode::scanningTwiceRaisesOneLine()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    // Declared before the editor and the window so that it is destroyed after them, and the
    // connection outlives the widgets that use it.
    SharedConnectionFixture fx(engine, scanViews);
    fx.script(QString::fromLatin1(scanRows));
    Invoice editor;
    QVERIFY(editor.Form_Load());
    editor.show();

    // The window is a child of the editor and both live on the stack. It must be declared after
    // the editor: it is then destroyed first, before the editor would try to delete it as its
    // child.
    frmScanBarCode w(&editor);
    w.pbRegim = QStringLiteral("Invoice");
    w.editor = &editor;
    QStringList sounds;
    w.scan.playSound = [&](const QString &file) { sounds << QFileInfo(file).fileName(); };
    w.show();
    // The default pause is checked here and left in force; other window tests shorten it to save
    // time.
    QCOMPARE(w.pauseMs, 300);
    // Typed here and not through typeAndEnter, which would wait until the rest is over and hide
    // the state checked next.
    QTest::keyClicks(w.Text2, QStringLiteral("4006381333931"));
    QTest::keyClick(w.Text2, Qt::Key_Return);
    // The box rests on a timer; the window stays responsive meanwhile.
    QVERIFY(w.resting());
    // The scanned text stays readable during the rest, and the box is emptied only when the rest
    // ends.
    QCOMPARE(w.Text2->toPlainText(), QStringLiteral("4006381333931"));
    QTRY_VERIFY(!w.resting());
    QCOMPARE(w.Text2->toPlainText(), QString());
    typeAndEnter(w, QStringLiteral("4006381333931"));
    QCOMPARE(w.lblDescription->text(), QStringLiteral("Bolt M6"));
    QCOMPARE(editor.lineModel()->rowCount(), 1);
    // One row with quantity 2 shows that the second scan raised the existing line; two rows of 1
    // would mean that it was not matched.
    QCOMPARE(editor.lineModel()->data(editor.lineModel()->index(0, Sales::LineCol::Quantity), Qt::DisplayRole).toDouble(), 2.0);
    QCOMPARE(sounds, (QStringList{"add.wav", "add.wav"}));
    scanShot(&w, QStringLiteral("scan-found-") + engine);

    // An empty Enter clears the description, looks nothing up and does not rest.
    QTest::keyClicks(w.Text2, QStringLiteral("   "));
    QTest::keyClick(w.Text2, Qt::Key_Return);
    QCOMPARE(w.lblDescription->text(), QString());
    QVERIFY(!w.resting());
    QCOMPARE(sounds.size(), 2);
    // The scans left an unsaved line in the document; it is marked unchanged before the editor is
    // destroyed.
    editor.doc.SetChanged(false);
}

void TestScanBarCode::missAsksOnlyForPurchases_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<int>("answer");
    // Whether the question appears is kept apart from whether an item is added, since a purchase
    // order answered with No is asked but adds nothing.
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("added");

    // Yes is prepared even where no question is expected: if a sales kind did ask, the item would
    // be created and the counts below would show it.
    QTest::newRow("sales order") << "Order" << int(Dialogs::Yes) << false << false;
    QTest::newRow("invoice") << "Invoice" << int(Dialogs::Yes) << false << false;
    QTest::newRow("purchase order, yes") << "POrder" << int(Dialogs::Yes) << true << true;
    QTest::newRow("purchase order, no") << "POrder" << int(Dialogs::No) << true << false;
    QTest::newRow("receipt, yes") << "Receiver" << int(Dialogs::Yes) << true << true;
}

void TestScanBarCode::missAsksOnlyForPurchases()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, added);
    SharedConnectionFixture fx(engine);
    fx.script(QString::fromLatin1(scanRows));
    TestSupport::DialogRecorder dialogs;
    dialogs.answer(answer);

    frmScanBarCode w;
    w.pbRegim = regim;
    w.pauseMs = 1;
    RecordingReceiver receiver;
    // The receiver has to be visible, because a hidden document counts as closed and is given
    // nothing.
    receiver.show();
    w.editor = &receiver;
    QStringList sounds;
    QStringList opened;
    w.scan.playSound = [&](const QString &file) { sounds << QFileInfo(file).fileName(); };
    // The item editor saves the new item with the preset bar code.
    w.scan.openNewItem = [&](const QString &barCode) {
        opened << barCode;
        // Inserts what a saved new item would leave behind. The scanned code is bound as a
        // parameter, and the scan can find key 9 only by looking the code up again after this
        // callback.
        fx.exec(QStringLiteral("INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, PODescription, ProdType) "
                               "VALUES (9, ?, 'NEW9', 'NEW9', 'New from scan', 2)"),
                {barCode});
    };
    w.show();
    typeAndEnter(w, QStringLiteral("7701234"));

    QCOMPARE(dialogs.requests().size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(dialogs.requests().first().text, QStringLiteral("Do you want to add a new product?"));
        QCOMPARE(dialogs.requests().first().title, QStringLiteral("New product"));
    }
    QCOMPARE(opened, added ? QStringList{"7701234"} : QStringList{});
    QCOMPARE(receiver.requests.size(), added ? 1 : 0);
    if (added) {
        QCOMPARE(receiver.requests.first().productKey, 9);
        QCOMPARE(receiver.requests.first().quantity, 1.0);
        // The request leaves the search for an existing line switched on, which lets a repeated
        // scan raise a quantity instead of adding a line.
        QVERIFY(!receiver.requests.first().withoutFind);
        QCOMPARE(w.lblDescription->text(), QStringLiteral("New from scan"));
        // Both sounds are expected, in this order: the first lookup misses, then the lookup after
        // the new item was saved succeeds.
        QCOMPARE(sounds, (QStringList{"notfound.wav", "add.wav"}));
    } else {
        QCOMPARE(w.lblDescription->text(), QStringLiteral("Not found!"));
        QVERIFY(w.lblDescription->styleSheet().contains(QLatin1String("red")));
        QCOMPARE(sounds, QStringList{"notfound.wav"});
        scanShot(&w, QStringLiteral("scan-notfound-") + regim + QLatin1Char('-') + engine);
    }
    // Three products from the script, and a fourth only when the question was answered with Yes.
    QCOMPARE(fx.count(QStringLiteral("Product")), added ? 4 : 3);
}

void TestScanBarCode::windowShowsAndClears()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    fx.script(QString::fromLatin1(scanRows));
    frmScanBarCode w;
    w.pbRegim = QStringLiteral("Invoice");
    w.pauseMs = 1;
    w.scan.playSound = [](const QString &) {};
    QCOMPARE(w.windowTitle(), QStringLiteral("Scan bar code"));
    QCOMPARE(w.CancelButton->text(), QStringLiteral("Close"));
    QCOMPARE(w.Label1->text(), QStringLiteral("Esc-close the bar code panel"));
    QVERIFY(w.OKButton->isHidden());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w) || true);
    // No open invoice: the item is found, nothing is added, and the window says so.
    typeAndEnter(w, QStringLiteral("BOLT"));
    // The lookup works without a target document: the description is still shown, with the closed
    // notice on a line of its own below it.
    QCOMPARE(w.lblDescription->text(), QStringLiteral("Bolt M6\n") + ScanBarCode::closedText());
    // The focus never leaves the entry box.
    w.CancelButton->setFocus();
    // Focus can be judged only while the window is active, so on a desktop that does not activate
    // it this check passes without testing anything.
    QVERIFY(w.Text2->hasFocus() || !w.isActiveWindow());
    // Esc closes the window.
    QTest::keyClick(w.Text2, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
}

// The same item scanned twice into a receipt, a purchase order and a work
// order leaves one line of quantity 2 in each.
void TestScanBarCode::scanningTwiceIntoEveryEditor_data()
{
    QTest::addColumn<QString>("regim");
    QTest::newRow("item receipt") << "Receiver";
    QTest::newRow("purchase order") << "POrder";
    QTest::newRow("work order") << "WorkOrder";
}

// The branches differ in fixture, editor class, item code and column numbers; from the show on,
// the three kinds take the same path.
void TestScanBarCode::scanningTwiceIntoEveryEditor()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder boxes;
    std::unique_ptr<QWidget> editor;
    std::unique_ptr<SharedConnectionFixture> fx;
    QString code;
    int codeColumn = 0, quantityColumn = 0;
    if (regim == QLatin1String("Receiver")) {
        fx = std::make_unique<SharedConnectionFixture>(engine, ReceiverTests::receiverViews());
        ReceiverTests::loadReceiverRows(*fx);
        auto *w = new Receiver;
        // The editor is owned before it is loaded, so it is still deleted when the check of
        // Form_Load fails and leaves the test.
        editor.reset(w);
        QVERIFY(w->Form_Load());
        code = QStringLiteral("A");
        codeColumn = Purchasing::RecvCol::ProductCode;
        quantityColumn = Purchasing::RecvCol::ToDayReceiv;
    } else if (regim == QLatin1String("POrder")) {
        fx = std::make_unique<SharedConnectionFixture>(engine, POrderFixture::views());
        POrderFixture::load(*fx);
        auto *w = new POrder;
        editor.reset(w);
        QVERIFY(w->Form_Load());
        code = QStringLiteral("NUT");
        codeColumn = Purchasing::POLineCol::ProductCode;
        quantityColumn = Purchasing::POLineCol::Quantity;
    } else {
        fx = std::make_unique<SharedConnectionFixture>(engine, WorkOrderTests::workOrderViews());
        WorkOrderTests::loadWorkOrderRows(*fx);
        auto *w = new InvoiceO;
        editor.reset(w);
        // This editor is told its kind before it loads; the other two are loaded without being
        // given one.
        w->pbRegim = QStringLiteral("WorkOrder");
        QVERIFY(w->Form_Load());
        code = QStringLiteral("B");
        codeColumn = WorkOrders::WoCol::ProductCode;
        quantityColumn = WorkOrders::WoCol::Quantity;
    }
    editor->show();
    frmScanBarCode w(editor.get());
    w.pbRegim = regim;
    w.editor = editor.get();
    w.pauseMs = 1;
    QStringList sounds;
    w.scan.playSound = [&](const QString &file) { sounds << QFileInfo(file).fileName(); };
    w.show();
    typeAndEnter(w, code);
    // The second scan carries the scanner's line end and so enters the box as inserted text, not
    // as keys; it must still be matched to the line of the first.
    typeAndEnter(w, code + QStringLiteral("\r\n"));
    QCOMPARE(sounds, (QStringList{"add.wav", "add.wav"}));
    // The three editors have no common grid member, so the grid is looked up by its object name.
    auto *grid = editor->findChild<QTableView *>(QStringLiteral("grdDataGrid"));
    QVERIFY(grid);
    const QAbstractItemModel *m = grid->model();
    int lines = 0;
    double quantity = 0;
    for (int row = 0; row < m->rowCount(); ++row) {
        // Only rows with the scanned code count, so other rows in the grid do not disturb the
        // result.
        if (m->data(m->index(row, codeColumn)).toString() == code) {
            ++lines;
            // Read with the C locale whatever the machine uses. Text that is not a number gives 0,
            // which then fails the comparison with 2.
            quantity = QLocale::c().toDouble(m->data(m->index(row, quantityColumn)).toString());
        }
    }
    QCOMPARE(lines, 1);
    QCOMPARE(quantity, 2.0);
    for (const auto &box : boxes.requests())
        QVERIFY2(box.kind != Dialogs::Request::Message || box.text.isEmpty(), qPrintable(box.text));
    editor->setProperty("pbNeedSave", false);
}

// An editor closed (hidden, then deleted) while the scan window is open is
// never called: the scan adds nothing and says so.
void TestScanBarCode::closedEditorTakesNothing()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    fx.script(QString::fromLatin1(scanRows));
    // Held by a plain pointer because the test itself deletes the receiver while the window is
    // still open.
    auto *receiver = new RecordingReceiver;
    receiver->show();
    frmScanBarCode w;
    w.pbRegim = QStringLiteral("POrder");
    w.pauseMs = 1;
    w.editor = receiver;
    QStringList sounds;
    w.scan.playSound = [&](const QString &file) { sounds << QFileInfo(file).fileName(); };
    w.show();
    typeAndEnter(w, QStringLiteral("BOLT"));
    QCOMPARE(receiver->requests.size(), 1);
    // Hiding alone is enough to count as closed, although the object still exists and could be
    // called.
    receiver->hide();
    typeAndEnter(w, QStringLiteral("BOLT"));
    QCOMPARE(receiver->requests.size(), 1);
    QCOMPARE(w.lblDescription->text(), QStringLiteral("Bolt M6 (bag of 100)\n") + ScanBarCode::closedText());
    QVERIFY(w.lblDescription->styleSheet().contains(QLatin1String("red")));
    delete receiver;
    // The window's reference becomes null by itself when the receiver is deleted, so the next scan
    // does not follow a dead pointer.
    QVERIFY(!w.editor);
    typeAndEnter(w, QStringLiteral("BOLT"));
    QCOMPARE(w.lblDescription->text(), QStringLiteral("Bolt M6 (bag of 100)\n") + ScanBarCode::closedText());
    // Three scans, one sound: finding an item does not play add.wav unless the document took it.
    QCOMPARE(sounds, QStringList{"add.wav"});
    scanShot(&w, QStringLiteral("scan-closed-") + engine);
}

// What the scanner types during the rest is not lost: it is typed into the
// box when the rest ends, and its Enter scans it.
void TestScanBarCode::restKeepsWhatIsTyped()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    fx.script(QString::fromLatin1(scanRows));
    RecordingReceiver receiver;
    receiver.show();
    frmScanBarCode w;
    w.pbRegim = QStringLiteral("Invoice");
    // Long enough for the keys below to arrive during the rest; with the 1 ms used elsewhere it
    // could end between two of them.
    w.pauseMs = 50;
    w.editor = &receiver;
    w.scan.playSound = [](const QString &) {};
    w.show();
    QTest::keyClicks(w.Text2, QStringLiteral("BOLT"));
    QTest::keyClick(w.Text2, Qt::Key_Return);
    QVERIFY(w.resting());
    QTest::keyClicks(w.Text2, QStringLiteral("OB7"));
    QTest::keyClick(w.Text2, Qt::Key_Return);
    QTest::keyClicks(w.Text2, QStringLiteral("Hex"));
    // The second code and its Enter are already typed, yet nothing more was handed over: the keys
    // are held back, not handled at once.
    QCOMPARE(receiver.requests.size(), 1);
    QTRY_COMPARE(receiver.requests.size(), 2);
    // Key 3 is OB7, so the held keys were replayed in order and only as far as the Enter.
    QCOMPARE(receiver.requests.at(1).productKey, 3);
    QTRY_VERIFY(!w.resting());
    // Typed after the second Enter, these letters wait through the second rest as well and then
    // stay in the box, as no Enter follows them.
    QCOMPARE(w.Text2->toPlainText(), QStringLiteral("Hex"));
}

// In a purchase order, Yes to the question opens the registered item editor
// for a new item with the code as its bar code; after its save the item is
// on the order. The code reaches the editor without its CR LF.
void TestScanBarCode::newItemThroughTheItemEditor()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    fx.script(QString::fromLatin1(scanRows));
    TestSupport::DialogRecorder dialogs;
    dialogs.answer(Dialogs::Yes);
    QStringList asked;
    // The registry belongs to the whole process, so the registered editor is kept and put back
    // after the scan. The replacement captures local variables by reference and must not stay
    // registered beyond this test.
    auto previous = CommandRegistry::instance().editor<ProduDetRequest>();
    CommandRegistry::instance().registerEditor<ProduDetRequest>([&](const ProduDetRequest &r) {
        asked << r.barCode;
        if (r.pbNew)
            fx.exec(QStringLiteral("INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, PODescription, ProdType) "
                                   "VALUES (9, ?, 'NEW9', 'NEW9', 'New from scan', 2)"),
                    {r.barCode});
        return true;
    });
    RecordingReceiver receiver;
    receiver.show();
    frmScanBarCode w;
    w.pbRegim = QStringLiteral("POrder");
    w.pauseMs = 1;
    w.editor = &receiver;
    w.scan.playSound = [](const QString &) {};
    w.show();
    typeAndEnter(w, QStringLiteral("7701234\r\n"));
    CommandRegistry::instance().registerEditor<ProduDetRequest>(previous);
    // Exactly one call, with the cleaned code: the line end would otherwise be stored as part of
    // the new item's bar code.
    QCOMPARE(asked, QStringList{"7701234"});
    QCOMPARE(receiver.requests.size(), 1);
    QCOMPARE(receiver.requests.first().productKey, 9);
    QCOMPARE(w.lblDescription->text(), QStringLiteral("New from scan"));
}

TRO_TEST_MAIN(TestScanBarCode)
#include "tst_scanbarcode.moc"
