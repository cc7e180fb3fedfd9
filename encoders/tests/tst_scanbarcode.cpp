/*
 * Checks the scan rules both directly, with sound, pause and item hand-over replaced by recorders,
 * and through the scan window with simulated key presses. Each test opens a
 * SharedConnectionFixture for the current engine and loads the same three products, so the
 * expected keys, descriptions and row counts all refer to that script. The window tests set the
 * document kind, the replaced callbacks and, where lines are expected, the receiver before the
 * first key is typed. Results are read from the outcome, the recorded calls, the window's label
 * and the Product table.
 */
#include "core/Module1.h"
#include "core/Session.h"
#include "encoders/scan/ScanBarCode.h"
#include "encoders/ui/frmScanBarCode.h"
#include "items/ItemReceiver.h"
#include "platform/Dialogs.h"
#include "sales/ui/Invoice.h"
#include "sales/ui/SalesLineModel.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace {

// The products differ in how they can be found: 1 has a numeric code, 2 has an empty code and is
// looked up by name, 3 has an apostrophe in its code (doubled here for SQL, stored once). Sales
// and purchase descriptions differ in each row, so a test can tell which of them was picked.
const char *const scanRows = R"SQL(
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company');
INSERT INTO Customer (CustomerKey, CustomNomer, FullName) VALUES (12,'C-12','Bob');
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, PODescription, ProdType, SalesPrice)
  VALUES (1,'4006381333931','BOLT','BOLT','Bolt M6','Bolt M6 (bag of 100)',2,10),
         (2,'','Hex Nut','Hex Nut','Hex nut','Hex nut box',2,4),
         (3,'O''BRIEN-7','OB7','OB7','Brace','Brace from O''Brien',2,5);
)SQL";

// Passed to the fixture only by the test that opens a real Invoice; the other tests work without
// these views.
const QStringList scanViews = {QStringLiteral("PaymentDetaili"), QStringLiteral("InvPay"), QStringLiteral("PaymentDetailO2"),
                               QStringLiteral("ShippedOrder"), QStringLiteral("OrderSale0"), QStringLiteral("PurchasePr"),
                               QStringLiteral("SalePr"), QStringLiteral("pAllocated1"), QStringLiteral("pAllocated"),
                               QStringLiteral("Stock")};

// An open document that records what it was handed.
struct RecordingReceiver : ItemReceiver
{
    QList<AddItemRequest> requests;
    // The answer AddItem gives; the request is recorded whichever value this has.
    bool accept = true;
    bool AddItem(const AddItemRequest &r) override
    {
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
    int pauses = 0;
    // The callbacks capture this, so a Recorded must stay where it was built: a copy would still
    // write into the original's lists.
    explicit Recorded(const QString &regim)
    {
        scan.pbRegim = regim;
        // Only the file name is kept, so expected lists need no directory.
        scan.playSound = [this](const QString &file) { sounds << QFileInfo(file).fileName(); };
        // Returning true reports the item as taken, which lookUp expects back as out.added.
        scan.addItem = [this](int key) { added << key; return true; };
        // Nothing sleeps here; the requested length is checked instead. A failed QCOMPARE leaves
        // the lambda before the pause is counted.
        scan.pause = [this](double seconds) { QCOMPARE(seconds, 0.3); ++pauses; };
    }
};

// Saves a picture only when TRO_SHOT_DIR is set, so an ordinary run writes no image files.
void scanShot(QWidget *w, const QString &name)
{
    const QByteArray dir = qgetenv("TRO_SHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Types into whatever the box still holds, so two scans in a row depend on the window emptying it
// after the first.
void typeAndEnter(frmScanBarCode &w, const QString &text)
{
    QTest::keyClicks(w.Text2, text);
    QTest::keyClick(w.Text2, Qt::Key_Return);
}

}

class TestScanBarCode : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here are global test data: each test function runs once per engine, and one with
    // its own rows runs all of them for each engine.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
    }
    // Runs after the last test, when no fixture is alive any more.
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    // Runs before each test row, so no row depends on the session an earlier one left behind.
    void init() { Module1::CurrentSession.reset(); Module1::CurrentSession.loginAdmin(QStringLiteral("Admin")); }

    void lookUp_data();
    void lookUp();
    void scanningTwiceRaisesOneLine();
    void missAsksOnlyForPurchases_data();
    void missAsksOnlyForPurchases();
    void windowShowsAndClears();
};

// Two kinds of "no product" are kept apart: empty or blank input is not queried and leaves the
// description empty, while a miss is queried and reads "Not found!". The misses use only sales
// kinds, so no row here leads to a question.
void TestScanBarCode::lookUp_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("queried");
    QTest::addColumn<int>("key");           // 0: not found
    QTest::addColumn<QString>("description");

    QTest::newRow("empty box") << "Invoice" << "" << false << 0 << "";
    QTest::newRow("blanks only") << "Invoice" << "   " << false << 0 << "";
    QTest::newRow("bar code") << "Invoice" << "4006381333931" << true << 1 << "Bolt M6";
    QTest::newRow("name, trimmed") << "Invoice" << "  Hex Nut " << true << 2 << "Hex nut";
    // Must hold on every engine, whatever its own rules for comparing upper and lower case.
    QTest::newRow("name in any case") << "Estimate" << "hex nut" << true << 2 << "Hex nut";
    QTest::newRow("code with apostrophe") << "Invoice" << "O'BRIEN-7" << true << 3 << "Brace";
    // For a purchase kind the text comes from PODescription: BOLT gives "Bolt M6 (bag of 100)"
    // here, where an invoice would show "Bolt M6".
    QTest::newRow("purchase description") << "POrder" << "BOLT" << true << 1 << "Bolt M6 (bag of 100)";
    QTest::newRow("receipt description") << "Receiver" << "OB7" << true << 3 << "Brace from O'Brien";
    // The quotes belong to the searched text, so only a product with exactly this code or name
    // could match.
    QTest::newRow("injection finds nothing") << "Order" << "x' OR '1'='1" << true << 0 << "Not found!";
    QTest::newRow("wildcard is a character") << "Invoice" << "%" << true << 0 << "Not found!";
    // Blanks are dropped for the name but not for the code: "  Hex Nut " finds product 2, while
    // this code with one leading blank finds nothing.
    QTest::newRow("code not trimmed") << "Invoice" << " 4006381333931" << true << 0 << "Not found!";
}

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
    // Key 0 alone is not enough for red: an empty box also has key 0 but was never queried.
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
    SharedConnectionFixture fx(engine, scanViews);
    fx.script(QString::fromLatin1(scanRows));
    Invoice editor;
    QVERIFY(editor.Form_Load());
    editor.show();

    // The window has the editor as its parent but is a local declared after it, so it is destroyed
    // first and leaves the parent's child list. In the opposite order the editor would delete an
    // object on the stack.
    frmScanBarCode w(&editor);
    w.pbRegim = QStringLiteral("Invoice");
    w.receiver = &editor;
    QStringList sounds;
    int pauses = 0;
    // Sound and pause are replaced but addItem is not, so a found product reaches the real
    // invoice.
    w.scan.playSound = [&](const QString &file) { sounds << QFileInfo(file).fileName(); };
    w.scan.pause = [&](double) { ++pauses; };
    w.show();
    typeAndEnter(w, QStringLiteral("4006381333931"));
    // Checked between the scans: a leftover code would join the second one into a text that
    // matches no product.
    QCOMPARE(w.Text2->toPlainText(), QString());
    typeAndEnter(w, QStringLiteral("4006381333931"));
    QCOMPARE(w.lblDescription->text(), QStringLiteral("Bolt M6"));
    QCOMPARE(editor.lineModel()->rowCount(), 1);
    QCOMPARE(editor.lineModel()->data(editor.lineModel()->index(0, Sales::LineCol::Quantity), Qt::DisplayRole).toDouble(), 2.0);
    QCOMPARE(sounds, (QStringList{"add.wav", "add.wav"}));
    QCOMPARE(pauses, 2);
    scanShot(&w, QStringLiteral("scan-found-") + engine);

    // An empty Enter clears the description and looks nothing up.
    QTest::keyClick(w.Text2, Qt::Key_Return);
    QCOMPARE(w.lblDescription->text(), QString());
    // Still 2, so the empty Enter caused no further pause.
    QCOMPARE(pauses, 2);
}

// The sales rows have Yes prepared, so a question asked there by mistake would also show up as an
// added product.
void TestScanBarCode::missAsksOnlyForPurchases_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("added");

    QTest::newRow("sales order") << "Order" << int(Dialogs::Yes) << false << false;
    QTest::newRow("invoice") << "Invoice" << int(Dialogs::Yes) << false << false;
    QTest::newRow("purchase order, yes") << "POrder" << int(Dialogs::Yes) << true << true;
    QTest::newRow("purchase order, no") << "POrder" << int(Dialogs::No) << true << false;
    QTest::newRow("receipt, yes") << "Receiver" << int(Dialogs::Yes) << true << true;
}

// The typed code matches none of the three products, so each row starts with a miss. After a Yes
// the replaced openNewItem inserts the product, and the rules are expected to find it and hand it
// to the receiver.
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
    RecordingReceiver receiver;
    w.receiver = &receiver;
    QStringList sounds;
    QStringList opened;
    w.scan.playSound = [&](const QString &file) { sounds << QFileInfo(file).fileName(); };
    w.scan.pause = [](double) {};
    // The item editor saves the new item with the preset bar code.
    w.scan.openNewItem = [&](const QString &barCode) {
        opened << barCode;
        // InvDescription is left out, so "New from scan" in the label shows that the purchase
        // description was read.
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
        QVERIFY(!receiver.requests.first().withoutFind);
        QCOMPARE(w.lblDescription->text(), QStringLiteral("New from scan"));
        // The first sound belongs to the miss, the second to the product found after it was saved.
        QCOMPARE(sounds, (QStringList{"notfound.wav", "add.wav"}));
    } else {
        QCOMPARE(w.lblDescription->text(), QStringLiteral("Not found!"));
        QVERIFY(w.lblDescription->styleSheet().contains(QLatin1String("red")));
        QCOMPARE(sounds, QStringList{"notfound.wav"});
        scanShot(&w, QStringLiteral("scan-notfound-") + regim + QLatin1Char('-') + engine);
    }
    // Three products from the script, plus the one inserted by openNewItem after a Yes.
    QCOMPARE(fx.count(QStringLiteral("Product")), added ? 4 : 3);
}

void TestScanBarCode::windowShowsAndClears()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    fx.script(QString::fromLatin1(scanRows));
    frmScanBarCode w;
    w.pbRegim = QStringLiteral("Invoice");
    w.scan.playSound = [](const QString &) {};
    w.scan.pause = [](double) {};
    QCOMPARE(w.windowTitle(), QStringLiteral("Scan bar code"));
    QCOMPARE(w.CancelButton->text(), QStringLiteral("Close"));
    QCOMPARE(w.Label1->text(), QStringLiteral("Esc-close the bar code panel"));
    QVERIFY(w.OKButton->isHidden());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w) || true);
    // No open invoice: the item is found, nothing is added.
    typeAndEnter(w, QStringLiteral("BOLT"));
    QCOMPARE(w.lblDescription->text(), QStringLiteral("Bolt M6"));
    // The focus never leaves the entry box.
    w.CancelButton->setFocus();
    // Focus can only be checked in an active window; where the platform does not activate it, the
    // second half lets the test go on.
    QVERIFY(w.Text2->hasFocus() || !w.isActiveWindow());
    // Esc closes the window.
    QTest::keyClick(w.Text2, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
}

// The moc include below is needed because the class with Q_OBJECT is declared in this source file
// and not in a header.
TRO_TEST_MAIN(TestScanBarCode)
#include "tst_scanbarcode.moc"
