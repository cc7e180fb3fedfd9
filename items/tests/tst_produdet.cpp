// The item editor window: the layout of every item kind (saved as pictures
// for a look and checked for clipped or overlapping controls), the entry
// rules of its boxes, rights, and its place in the main window's commands.

#include "core/AppContext.h"
#include "core/Module1.h"
#include "core/ui/ListFillers.h"
#include "core/Session.h"
#include "items/ItemKinds.h"
#include "items/tests/ItemEditorTestDb.h"
#include "items/tests/WindowChecks.h"
#include "items/ui/ItemsCommands.h"
#include "items/ui/ProduDet.h"
#include "items/ui/frmProductImage.h"
#include "core/CommandRegistry.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QToolButton>
#include <QApplication>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

// These tests work the real window with keys and clicks, then read its editor and the database.
// Where message boxes are expected, or must stay away, a DialogRecorder collects them for
// comparison.
class tst_ProduDet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { ItemEditorTestDb::engineRows(); }
    // The session is global and rightsRefuseAtTheCommand logs a clerk in, so it is reset before
    // and after each run. Otherwise the rights of one test would hide controls in the next.
    void init() { m_dir = std::make_unique<TestSupport::ProgramDir>(); Module1::CurrentSession.reset(); }
    void cleanup() { m_dir.reset(); Module1::CurrentSession.reset(); }
    void cleanupTestCase() { ItemEditorTestDb::Fixture::releaseAll(); }

    void everyKind_data();
    void everyKind();
    void entryRules();
    void rightsRefuseAtTheCommand();
    void saveFromTheWindow();
    void registeredEditor();
    void priceEntry();
    void saveAndCloseStopsAtTheRefusal();
    void pictureViewer();

private:
    // Made anew by init() and dropped by cleanup(), so no two runs share a ProgramDir.
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
};

// One row for each kind. Together with the global engine rows, each kind is opened once on each
// engine that is available.
void tst_ProduDet::everyKind_data()
{
    QTest::addColumn<int>("kind");
    for (int k = 1; k <= 12; ++k)
        QTest::newRow(qPrintable(QStringLiteral("kind %1").arg(k))) << k;
}

void tst_ProduDet::everyKind()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine == QLatin1String("postgres") && !TestSupport::TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    QFETCH(int, kind);
    ItemEditorTestDb::Fixture db(engine);
    const int part = db.item(QStringLiteral("Component with a rather long name"));
    const int key = db.item(QStringLiteral("Item of kind %1").arg(kind), kind);
    // Department and prices are filled in so that the layout is checked with text in the boxes and
    // not with empty ones.
    db.exec(QStringLiteral("UPDATE Product SET KeyCode='Tools:Drills', SalesPrice=1234.5, YourCost=800 WHERE ProductKey=?"), {key});
    if (ItemKinds::hasComponents(kind))
        db.exec(QStringLiteral("INSERT INTO ProductSet (ProductGroup, Component, Quantity) VALUES (?,?,2)"), {key, part});

    ProduDet w;
    w.pbInvKey = key;
    // Key and mode go in before Form_Load, which loads the item by them.
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.show();
    // isVisible() is false for each control as long as its window is hidden, so the window has to
    // be shown before the frames are compared.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The expected values come from the layout table itself. This test proves that the window
    // follows the table, and kindLayouts in the editor's tests proves what the table says.
    const ItemKinds::Layout l = ItemKinds::LayoutOf(kind);
    QCOMPARE(w.fraPrice->isVisible(), l.priceFrame);
    QCOMPARE(w.fraDepartment->isVisible(), l.departmentFrame);
    QCOMPARE(w.fraSize->isVisible(), l.sizeFrame);
    QCOMPARE(w.fraComponents->isVisible(), l.componentFrame);
    QCOMPARE(w.fraTax->isVisible(), l.taxFrame);
    QCOMPARE(w.txtPODescription->isVisible(), l.poDescription);
    QCOMPARE(w.chkSublevel->isVisible(), l.subItem);
    QCOMPARE(w.cmbPaymentMethod->isVisible(), l.paymentMethod);
    QCOMPARE(w.txtUpdatePrice->isVisible(), l.amountPercent);
    QCOMPARE(w.txtTaxAgency->isVisible(), l.taxAgency);
    if (ItemKinds::hasComponents(kind))
        QCOMPARE(w.DataGrid1->model()->rowCount(), 2);   // the stored row and the new-row line
    QCOMPARE(w.cmbKeyCode->currentText(), QStringLiteral("Tools:Drills"));
    QCOMPARE(w.cmbType->currentData().toInt(), kind);
    // Filling the boxes from the stored item must not count as a change by the user.
    QVERIFY(!w.cmdOK->isEnabled());

    // The faults are collected and joined, so one run reports all that were found for a kind.
    const QStringList faults = WindowChecks::layoutFaults(&w);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    // A picture of each kind for a person to look at.
    const QString folder = qEnvironmentVariable("TRO_GRAB_DIR");
    if (!folder.isEmpty() && engine == QLatin1String("sqlite"))
        QVERIFY(w.grab().save(QDir(folder).filePath(QStringLiteral("ProduDet-kind-%1.png").arg(kind, 2, 10, QLatin1Char('0')))));
    w.hide();
}

void tst_ProduDet::entryRules()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine == QLatin1String("postgres") && !TestSupport::TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    ItemEditorTestDb::Fixture db(engine);
    TestSupport::DialogRecorder boxes;
    ProduDet w;
    w.pbNew = true;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Index 1 is the first sales price, stored in SalesPrice; index 0 is the vendor price.
    QLineEdit *price = w.txtPrice[1];
    price->setFocus();
    // Selected first, so that the typed letters replace the text in the box and do not join it.
    price->selectAll();
    QTest::keyClicks(price, QStringLiteral("abc"));
    QVERIFY(w.cmdOK->isEnabled());
    // Moving the focus away is what applies the rule for leaving a box: "abc" becomes 0, in the
    // box and in the editor.
    w.txtProductName->setFocus();
    // The 0 shows as a price.
    QCOMPARE(price->text(), QStringLiteral("0.00"));
    QCOMPARE(w.editor.value(QStringLiteral("SalesPrice")).toDouble(), 0.0);

    w.cmbKeyCode->setFocus();
    // The underscore is refused when the list is left, with a single message. The focus then has
    // to come back to the list, which may take a turn of the event loop, hence the comparison that
    // waits.
    w.cmbKeyCode->setEditText(QStringLiteral("Tools_1"));
    w.txtProductName->setFocus();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Don't use the symbol '_ ' in a department name")});
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.cmbKeyCode));
    w.hide();
}

void tst_ProduDet::rightsRefuseAtTheCommand()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine == QLatin1String("postgres") && !TestSupport::TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    ItemEditorTestDb::Fixture db(engine);
    const int key = db.item(QStringLiteral("Bolt"));
    // Three rights to see prices are granted and no others. The login comes before Form_Load, so
    // the window opens with the clerk's rights: cost is shown, while saving, the stock figure and
    // the locations are not.
    Module1::UserRights rights;
    rights.granted[Module1::Right::index(Module1::Right::Cost)] = true;
    rights.granted[Module1::Right::index(Module1::Right::VendorPrice)] = true;
    rights.granted[Module1::Right::index(Module1::Right::SalesPrice)] = true;
    Module1::CurrentSession.loginUser(1, QStringLiteral("clerk"), QString(), rights);
    ProduDet w;
    w.pbInvKey = key;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!w.cmdOK->isVisible());
    QVERIFY(!w.cmdOnLocations->isVisible());
    QVERIFY(!w.lblOnHand->isVisible());
    QVERIFY(w.txtYourCost->isVisible());
    // Typing enables the save button for a user with full rights; here it must stay disabled.
    QTest::keyClicks(w.txtProductName, QStringLiteral("X"));
    QVERIFY(!w.cmdOK->isEnabled());
    // Reached another way, the save is still refused.
    TestSupport::DialogRecorder boxes;
    // Calls the save directly, past the hidden button. The right is tested in the command itself,
    // and the stored name shows that nothing was written.
    QVERIFY(!w.SaveItem());
    QCOMPARE(db.scalar(QStringLiteral("select FullName from Product where ProductKey=?"), {key}).toString(), QStringLiteral("Bolt"));
    w.hide();
}

void tst_ProduDet::saveFromTheWindow()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine == QLatin1String("postgres") && !TestSupport::TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    ItemEditorTestDb::Fixture db(engine);
    // Takes the name that the window will try first, so that the first save is refused.
    db.item(QStringLiteral("Bolt"));
    TestSupport::DialogRecorder boxes;
    ProduDet w;
    w.pbNew = true;
    w.pbType = 10;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.fraTax->isVisible());
    QCOMPARE(w.windowTitle(), QStringLiteral("New Item"));
    // No box is left between setText and SaveItem, so the save must take in the texts as they
    // stand without waiting for a change of focus.
    w.txtProductName->setText(QStringLiteral("Bolt"));
    w.txtTaxRate->setText(QStringLiteral("8.25"));
    QVERIFY(!w.SaveItem());
    QCOMPARE(boxes.requests().last().title, QStringLiteral("Item name"));
    // The refusal puts the user in the box to correct. The same window then saves under another
    // name, without being loaded again.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.txtProductName));
    w.txtProductName->setText(QStringLiteral("City tax"));
    QVERIFY(w.SaveItem());
    QVERIFY(w.pbNeedSave);
    QCOMPARE(w.pbInvNomer, QStringLiteral("City tax"));
    QCOMPARE(db.rows(QStringLiteral("select ProdType, SalesPrice from Product where ProductKey=?"), {w.pbInvKey}),
             QStringList{QStringLiteral("10|8.25")});
    // The box shows the key that the new row was given by the save.
    QCOMPARE(w.txtProductKey->text(), QString::number(w.pbInvKey));
    w.hide();
}

void tst_ProduDet::registeredEditor()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("once");
    // The registry is shared by the whole program, so it is emptied first. Only then do the checks
    // below show that registerItemsCommands put the editor there, and that a new tax item is
    // offered once it has run.
    CommandRegistry::instance().clear();
    QVERIFY(!CommandRegistry::instance().isEnabled(QStringLiteral("ProduDet")));
    registerItemsCommands(CommandRegistry::instance(), AppContext::current());
    QVERIFY(CommandRegistry::instance().hasEditor(QStringLiteral("ProduDet")));
    QVERIFY(Module1::AddNewOffered(Module1::AddNewList::TaxItem));
}


// The price frame: Tab goes down the frame as it reads; a typed vendor price
// is only the vendor price (cost is the user's, as typed), and Calculate
// works the methods from the values typed so far.
void tst_ProduDet::priceEntry()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("the window's keys do not depend on the engine");
    ItemEditorTestDb::Fixture db(engine);
    TestSupport::DialogRecorder boxes;
    // A global setting, so the test sets it and does not rely on the value it finds.
    Module1::PriceDecimals = 2;
    ProduDet w;
    w.pbNew = true;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.fraPrice->isVisible());

    // Maps the focused widget to the control that the order names: the line box inside an editable
    // list gives the list, and any other widget gives itself.
    const auto owner = [](QWidget *focus) {
        // An editable list takes the focus in its line box.
        return focus && focus->parentWidget() && qobject_cast<QComboBox *>(focus->parentWidget()) ? focus->parentWidget()
                                                                                                 : focus;
    };
    // The first entry is the starting point, so the loop begins at 1 and presses Tab eight times.
    const QList<QWidget *> order = {w.txtPrice[0], w.cmbMethod[0], w.txtPercent[0], w.txtYourCost, w.cmdCalculate,
                                    w.txtPrice[1], w.cmbMethod[1], w.txtPercent[1], w.txtPrice[2]};
    w.txtPrice[0]->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.txtPrice[0]));
    for (int i = 1; i < order.size(); ++i) {
        // The key goes to whichever widget holds the focus at that moment, so a wrong step is
        // caught at the control where it happens.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(owner(QApplication::focusWidget())->objectName(), order.at(i)->objectName());
    }

    // Vendor price 40, cost 25: level 1 "% from vendor price" 10 % gives 44,
    // level 2 "% Markup from Cost" 20 % gives 30.
    w.txtPrice[0]->setFocus();
    w.txtPrice[0]->selectAll();
    QTest::keyClicks(w.txtPrice[0], QStringLiteral("40"));
    // Looked at before the cost box is touched: a vendor price of 40 must not be copied into the
    // cost, which is still 0.
    QCOMPARE(w.editor.value(QStringLiteral("YourCost")).toDouble(), 0.0);
    w.txtYourCost->setFocus();
    w.txtYourCost->selectAll();
    QTest::keyClicks(w.txtYourCost, QStringLiteral("25"));
    w.cmbMethod[1]->setCurrentText(QStringLiteral("% from vendor price"));
    w.txtPercent[1]->setFocus();
    w.txtPercent[1]->selectAll();
    QTest::keyClicks(w.txtPercent[1], QStringLiteral("10"));
    w.cmbMethod[2]->setCurrentText(QStringLiteral("% Markup from Cost"));
    w.txtPercent[2]->setFocus();
    w.txtPercent[2]->selectAll();
    QTest::keyClicks(w.txtPercent[2], QStringLiteral("20"));
    // click() does not move the focus, so the last percentage box has not been left when the
    // button acts. Its 20 has to count all the same.
    w.cmdCalculate->click();
    QCOMPARE(w.editor.value(QStringLiteral("SalesPrice")).toDouble(), 44.0);
    QCOMPARE(w.editor.value(QStringLiteral("SalesPrice2")).toDouble(), 30.0);
    QCOMPARE(w.txtPrice[1]->text().toDouble(), 44.0);
    // Calculate changes sales prices only; the cost is still the 25 that was typed.
    QCOMPARE(w.editor.value(QStringLiteral("YourCost")).toDouble(), 25.0);
    QVERIFY(boxes.requests().isEmpty());
    w.hide();
}

// Save and Close of an item without a code says why once and stays open:
// no question about closing follows the refusal.
void tst_ProduDet::saveAndCloseStopsAtTheRefusal()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine == QLatin1String("postgres") && !TestSupport::TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    ItemEditorTestDb::Fixture db(engine);
    // Counted at the start, so the checks below compare with this number and not with a fixed one.
    const int before = db.scalar(QStringLiteral("select count(*) from Product")).toInt();
    TestSupport::DialogRecorder boxes;
    ProduDet w;
    w.pbNew = true;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.txtProductName->setFocus();
    w.txtProductName->selectAll();
    QTest::keyClick(w.txtProductName, Qt::Key_Delete);
    // After the Delete the box is empty, and the single space leaves it changed but without a
    // usable name.
    QTest::keyClicks(w.txtProductName, QStringLiteral(" "));
    // click() on a disabled button does nothing, so this check makes sure that the click below
    // really starts a save.
    QVERIFY(w.cmdOK->isEnabled());
    w.cmdOK->click();
    // The whole list is compared, so a second box, such as a question about closing, would fail
    // here.
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("You must enter a Item Name")});
    QVERIFY(w.isVisible());
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from Product")).toInt(), before);
    // Typed right, the same command saves and closes.
    QTest::keyClicks(w.txtProductName, QStringLiteral("Bolt"));
    // Emptied so that the earlier refusal is not counted against the second save, which must raise
    // no box.
    boxes.clear();
    w.cmdOK->click();
    QVERIFY(boxes.requests().isEmpty());
    QVERIFY(!w.isVisible());
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from Product")).toInt(), before + 1);
}

// The stored picture opens enlarged, at its own size, in the picture viewer
// from the magnifier button and by a double click on the picture box; an
// item without a picture offers no viewer.
void tst_ProduDet::pictureViewer()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine == QLatin1String("postgres") && !TestSupport::TestDatabase::serverAvailable())
        QSKIP("TRO_PG_CONNINFO is not set");
    ItemEditorTestDb::Fixture db(engine);
    // PNG keeps width and height, so the size of 300 by 200 can be recognised again in the viewer.
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(picture.save(&buffer, "PNG"));
    const int key = db.item(QStringLiteral("Pictured"));
    const int plain = db.item(QStringLiteral("Plain"));
    db.exec(QStringLiteral("INSERT INTO ImageP (ProductKey, ImageI) VALUES (?,?)"), {key, png});

    QList<QSize> shown;
    // The viewer is modal: the click that opens it does not return until it is closed. The closing
    // step is therefore queued beforehand and runs inside the viewer's own event loop, where it
    // notes the size of the picture and presses Escape.
    const auto closeViewerWhenOpen = [&shown] {
        QTimer::singleShot(0, [&shown] {
            auto *viewer = qobject_cast<frmProductImage *>(QApplication::activeModalWidget());
            // No viewer means no entry in the list, so the count tells later whether one was open.
            if (!viewer)
                return;
            shown << viewer->Image1->pixmap().size();
            QTest::keyClick(viewer, Qt::Key_Escape);
        });
    };
    ProduDet w;
    w.pbInvKey = key;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.cmdIncrease->isVisible() && w.cmdIncrease->isEnabled());
    // The timer fires once, so it is set again before each opening.
    closeViewerWhenOpen();
    QTest::mouseClick(w.cmdIncrease, Qt::LeftButton);
    closeViewerWhenOpen();
    QTest::mouseDClick(w.picImage, Qt::LeftButton);
    // Two entries, one for the button and one for the double click, both in the picture's own
    // size.
    QCOMPARE(shown, (QList<QSize>{QSize(300, 200), QSize(300, 200)}));
    QVERIFY(!w.cmdOK->isEnabled()); // looking changes nothing
    const QStringList faults = WindowChecks::layoutFaults(&w);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    w.hide();

    ProduDet none;
    none.pbInvKey = plain;
    none.pbNew = false;
    QVERIFY(none.Form_Load());
    none.show();
    QVERIFY(!none.cmdIncrease->isEnabled());
    // Queued here too: should a viewer open against the rule, it is closed and counted, and the
    // test fails where it would otherwise hang. processEvents then lets the timer run while the
    // list it writes to still exists.
    closeViewerWhenOpen();
    QTest::mouseDClick(none.picImage, Qt::LeftButton);
    QApplication::processEvents();
    QCOMPARE(shown.size(), 2);
    none.hide();
}

// These tests need real widgets and focus, hence the main with a GUI. The .moc include follows
// because the Q_OBJECT class is declared in this source file.
TRO_TEST_MAIN(tst_ProduDet)
#include "tst_produdet.moc"
