// The multi-entry editor and the bulk item windows: their layouts (saved as
// pictures for a look when TRO_GRAB_DIR is set, and checked for clipped or
// overlapping controls), the row commands and the save from the window, the
// checks of the range dialog, the replicate options and the commands the
// main window reaches.

#include "core/AppContext.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "items/BulkItemTools.h"
#include "items/ItemKinds.h"
#include "items/MultiEntry.h"
#include "items/tests/ItemEditorTestDb.h"
#include "items/tests/WindowChecks.h"
#include "items/ui/BulkItemWindows.h"
#include "items/ui/ItemsCommands.h"
#include "items/ui/ProduDetMulti.h"
#include "core/CommandRegistry.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace {

void grab(QWidget *w, const QString &name)
{
    const QString folder = qEnvironmentVariable("TRO_GRAB_DIR");
    if (!folder.isEmpty())
        QVERIFY(w->grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
}

void noFaults(QWidget *w)
{
    const QStringList faults = WindowChecks::layoutFaults(w);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

}

class tst_MultiEntryWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { ItemEditorTestDb::engineRows(); }
    void init()
    {
        m_dir = std::make_unique<TestSupport::ProgramDir>();
        Module1::CurrentSession.reset();
        Module1::IsAdmin = true;
    }
    void cleanup()
    {
        m_dir.reset();
        Module1::CurrentSession.reset();
    }
    void cleanupTestCase() { ItemEditorTestDb::Fixture::releaseAll(); }

    void multiEntryKinds_data();
    void multiEntryKinds();
    void multiEntryRows();
    void multiEntryRights();
    void multiEntryCaptions();
    void multiEntryVendorsAndFocus();
    void replicateFields();
    void rangeEntryWindow();
    void repricingWindow();
    void bulkAssembliesWindow();
    void commands();

private:
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
};

void tst_MultiEntryWindows::multiEntryKinds_data()
{
    QTest::addColumn<int>("kind");
    for (int k : {2, 5, 6, 8, 10, 11, 12})
        QTest::newRow(qPrintable(QStringLiteral("kind %1").arg(k))) << k;
}

void tst_MultiEntryWindows::multiEntryKinds()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, kind);
    ItemEditorTestDb::Fixture db(engine);
    const int part = db.item(QStringLiteral("Component with a rather long name"));
    ProduDetMulti w;
    w.pbType = kind;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("Multi entry of new items"));
    QCOMPARE(w.cmbType->currentData().toInt(), kind);
    QVERIFY(!w.cmdOK->isEnabled());
    const ItemKinds::Layout l = ItemKinds::LayoutOf(kind);
    QCOMPARE(w.fraPrice->isVisible(), l.priceFrame);
    QCOMPARE(w.fraTax->isVisible(), l.taxFrame);
    QCOMPARE(w.fraComponents->isVisible(), l.componentFrame || kind == ItemKinds::SalesTaxGroup);
    if (ItemKinds::hasComponents(kind)) {
        w.batch.setComponent(0, 0, part);
        w.showRow();
        QCOMPARE(w.DataGrid1->model()->rowCount(), 2);
    }
    noFaults(&w);
    if (engine == QLatin1String("sqlite"))
        grab(&w, QStringLiteral("ProduDetMulti-kind-%1").arg(kind, 2, 10, QLatin1Char('0')));
    w.hide();
}

void tst_MultiEntryWindows::multiEntryRows()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    ItemEditorTestDb::Fixture db(engine);
    db.item(QStringLiteral("TAKEN"));
    TestSupport::DialogRecorder boxes;
    ProduDetMulti w;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.txtProductName->setFocus();
    w.txtProductName->selectAll();
    QTest::keyClicks(w.txtProductName, QStringLiteral("HAMMER-1"));
    QVERIFY(w.cmdOK->isEnabled());
    w.txtStock->setFocus();
    w.txtStock->selectAll();
    QTest::keyClicks(w.txtStock, QStringLiteral("4"));
    QTest::mouseClick(w.cmdNext, Qt::LeftButton);
    QCOMPARE(w.batch.rowCount(), 2);
    QCOMPARE(w.grdItems->model()->rowCount(), 2);
    QCOMPARE(w.grdItems->currentIndex().row(), 1);
    QCOMPARE(w.txtStock->text(), QStringLiteral("0"));
    QTest::keyClicks(w.txtProductName, QStringLiteral("TAKEN"));
    QTest::mouseClick(w.cmdSub, Qt::LeftButton);
    QVERIFY(w.chkSublevel->isChecked());
    QCOMPARE(w.txtParent->text(), QStringLiteral("TAKEN"));
    grab(&w, QStringLiteral("ProduDetMulti-rows"));

    // The refused row becomes current, its code box takes the focus.
    QTest::mouseClick(w.cmdOK, Qt::LeftButton);
    QCOMPARE(boxes.texts(), QStringList{ProductEditorTexts::NameExists});
    QCOMPARE(w.grdItems->currentIndex().row(), 1);
    QCOMPARE(w.txtProductName->text(), QStringLiteral("TAKEN"));
    QVERIFY(w.isVisible());
    // Moving between rows shows each row again.
    w.grdItems->setCurrentIndex(w.grdItems->model()->index(0, 0));
    QCOMPARE(w.txtProductName->text(), QStringLiteral("HAMMER-1"));
    QCOMPARE(w.txtStock->text(), QStringLiteral("4"));
    w.grdItems->setCurrentIndex(w.grdItems->model()->index(1, 0));
    w.txtProductName->selectAll();
    QTest::keyClicks(w.txtProductName, QStringLiteral("SAW-1"));
    w.txtInvDescription->setFocus();
    QCOMPARE(w.batch.fullNameAt(2), QStringLiteral("SAW-1:TAKEN 0001"));

    boxes.clear();
    QTest::mouseClick(w.cmdOKnew, Qt::LeftButton);
    QVERIFY(boxes.texts().isEmpty());
    QCOMPARE(db.rows(QStringLiteral("select FullName from Product order by ProductKey")),
             (QStringList{"TAKEN", "HAMMER-1", "SAW-1", "SAW-1:TAKEN 0001"}));
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from ReceiverDetail")).toInt(), 1);
    // "Save and New": a fresh batch.
    QVERIFY(w.pbNeedSave);
    QCOMPARE(w.batch.rowCount(), 1);
    QVERIFY(!w.cmdOK->isEnabled());
    w.hide();
}

// The item list's column options rename the fields they show; a blank
// head keeps the window's own caption.
void tst_MultiEntryWindows::multiEntryCaptions()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    ItemEditorTestDb::Fixture db(engine);
    db.exec(QStringLiteral("insert into Template (FormName, TemplateScreen) values ('ProductList', ?)"),
            {QStringLiteral("scrHead,check,2,1,Retail\r\nscrHead,check,4,1,\r\nscrHead,check,7,1,Section\r\n"
                            "scrHead,check,13,1,EAN\r\nscrHead,check,22,0,Mass\r\nscrHead,check,19,1,Low\r\n")});
    ProduDetMulti w;
    const QString cost = w.lblCost->text();
    QVERIFY(w.Form_Load());
    QCOMPARE(w.lblPrice[1]->text(), QStringLiteral("Retail"));
    QCOMPARE(w.lblDepartment->text(), QStringLiteral("Section"));
    QCOMPARE(w.lblBarCode->text(), QStringLiteral("EAN"));
    QCOMPARE(w.lblWeight->text(), QStringLiteral("Mass"));
    QCOMPARE(w.lblMinQuantity->text(), QStringLiteral("Low"));
    QCOMPARE(w.lblCost->text(), cost);
    if (qEnvironmentVariableIsSet("TRO_WINDOW_PICTURES")) {
        w.show();
        w.grab().save(qEnvironmentVariable("TRO_WINDOW_PICTURES") + QStringLiteral("/ProduDetMulti-captions-%1.png").arg(engine));
    }
}

void tst_MultiEntryWindows::multiEntryRights()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    ItemEditorTestDb::Fixture db(engine);
    Module1::UserRights rights;
    rights.granted[Module1::Right::index(Module1::Right::ProductNew)] = true;
    rights.granted[Module1::Right::index(Module1::Right::SalesPrice)] = true;
    Module1::CurrentSession.loginUser(1, QStringLiteral("clerk"), QString(), rights);
    ProduDetMulti w;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The batch holds new items alone: the right to add items saves it.
    QVERIFY(w.cmdOK->isVisible());
    QVERIFY(!w.txtYourCost->isVisible());
    QVERIFY(!w.Command1->isVisible());
    QVERIFY(w.txtPrice[1]->isVisible());
    QVERIFY(!w.txtStock->isVisible());
    w.hide();

    // Without the right to add items the command refuses, whether or not
    // the user may change items.
    Module1::UserRights editor;
    editor.granted[Module1::Right::index(Module1::Right::ProductEdit)] = true;
    for (const Module1::UserRights &r : {Module1::UserRights{}, editor}) {
        Module1::CurrentSession.loginUser(2, QStringLiteral("viewer"), QString(), r);
        TestSupport::DialogRecorder boxes;
        QVERIFY(!ItemsUi::openMultiEntry(nullptr));
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("You have no right to add items.")});
    }
}

// The preferred vendor list holds the named vendors in number order; a
// choice is saved with the row. The first activation passes the focus
// through the lists without marking the batch changed and ends in the item
// code box; a user without the right sees no vendor list.
void tst_MultiEntryWindows::multiEntryVendorsAndFocus()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    ItemEditorTestDb::Fixture db(engine);
    db.exec(QStringLiteral("delete from Vendor"));
    db.exec(QStringLiteral("INSERT INTO Vendor (VendorKey, VendorNomer, FullName) VALUES "
                           "(31,'V2','Zeta Tools'),(32,'V1','Acme'),(33,'V3','')"));
    ProduDetMulti w;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.Form_Activate();
    QVERIFY(!w.cmdOK->isEnabled());
    QCOMPARE(QApplication::focusWidget() == w.txtProductName || !w.isActiveWindow(), true);
    QCOMPARE(w.cmbPrefVendor->count(), 2);
    QCOMPARE(w.cmbPrefVendor->itemText(0), QStringLiteral("Acme"));
    QCOMPARE(w.cmbPrefVendor->itemData(1).toInt(), 31);
    QVERIFY(w.cmbPrefVendor->isVisible());

    w.txtProductName->selectAll();
    QTest::keyClicks(w.txtProductName, QStringLiteral("DRILL-9"));
    w.cmbPrefVendor->setCurrentIndex(1);
    emit w.cmbPrefVendor->activated(1);
    QVERIFY(w.cmdOK->isEnabled());
    // A second row keeps its own choice; moving back shows the first row's.
    QTest::mouseClick(w.cmdNext, Qt::LeftButton);
    w.txtProductName->selectAll();
    QTest::keyClicks(w.txtProductName, QStringLiteral("DRILL-10"));
    w.cmbPrefVendor->setCurrentIndex(0);
    emit w.cmbPrefVendor->activated(0);
    w.grdItems->setCurrentIndex(w.grdItems->model()->index(0, 0));
    QCOMPARE(w.cmbPrefVendor->currentText(), QStringLiteral("Zeta Tools"));
    grab(&w, QStringLiteral("ProduDetMulti-prefvendor"));
    TestSupport::DialogRecorder boxes;
    QTest::mouseClick(w.cmdOK, Qt::LeftButton);
    QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(QLatin1Char('|'))));
    QCOMPARE(db.rows(QStringLiteral("select ProductName, PrefVendorKey from Product order by ProductKey")).value(0),
             QStringLiteral("DRILL-9|31"));
    QCOMPARE(db.rows(QStringLiteral("select PrefVendorKey from Product order by ProductKey")).value(1), QStringLiteral("32"));

    Module1::UserRights rights;
    rights.granted[Module1::Right::index(Module1::Right::ProductNew)] = true;
    Module1::CurrentSession.loginUser(1, QStringLiteral("clerk"), QString(), rights);
    ProduDetMulti clerk;
    QVERIFY(clerk.Form_Load());
    clerk.show();
    QVERIFY(QTest::qWaitForWindowExposed(&clerk));
    QVERIFY(!clerk.cmbPrefVendor->isVisible());
    QVERIFY(!clerk.lblPrefVendor->isVisible());
    clerk.hide();
}

void tst_MultiEntryWindows::replicateFields()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("no database");
    frmReplicateFields w;
    QCOMPARE(w.Check1.size(), 12);
    QCOMPARE(w.Check1[11]->text(), QStringLiteral("Subitem of"));
    w.Check1[0]->setChecked(true);
    w.Check1[10]->setChecked(true);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    noFaults(&w);
    grab(&w, QStringLiteral("frmReplicateFields"));
    QTest::mouseClick(w.cmdOK, Qt::LeftButton);
    const ReplicateOptions o = ReplicateOptions::read();
    QVERIFY(o.check[ReplicateOptions::ItemCode]);
    QVERIFY(o.check[ReplicateOptions::Cost]);
    QVERIFY(!o.check[ReplicateOptions::Prices]);
    frmReplicateFields again;
    QVERIFY(again.Check1[10]->isChecked());
    again.Check1[10]->setChecked(false);
    QTest::mouseClick(again.cmdCancel, Qt::LeftButton);
    QVERIFY(ReplicateOptions::read().check[ReplicateOptions::Cost]);
}

void tst_MultiEntryWindows::rangeEntryWindow()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    ItemEditorTestDb::Fixture db(engine);
    TestSupport::DialogRecorder boxes;
    frmRangeEntry w;
    w.Form_Load();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.cmdOK, Qt::LeftButton);
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Enter a name")});
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.txtItemName));
    w.txtItemName->setText(QStringLiteral("Bolt"));
    w.txtFrom->setText(QStringLiteral("A00010"));
    w.txtTo->setText(QStringLiteral("A00012"));
    QTest::mouseClick(w.cmdOK, Qt::LeftButton);
    QCOMPARE(w.lblReport->text(), QStringLiteral("It is added 3 items."));
    QVERIFY(w.txtReport->isVisible());
    QVERIFY(w.isVisible());
    noFaults(&w);
    if (engine == QLatin1String("sqlite"))
        grab(&w, QStringLiteral("frmRangeEntry-report"));
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from Product")).toInt(), 3);
    w.hide();

    // For the point of sale: no name, any codes, handed back.
    frmRangeEntry pos;
    pos.pbRegim = QStringLiteral("POS");
    pos.Form_Load();
    pos.show();
    QVERIFY(!pos.txtItemName->isVisible());
    pos.txtFrom->setText(QStringLiteral("XYZ"));
    pos.txtTo->setText(QStringLiteral("XYZ2"));
    QTest::mouseClick(pos.cmdOK, Qt::LeftButton);
    QVERIFY(pos.pbOK);
    QCOMPARE(pos.pbTo, QStringLiteral("XYZ2"));
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from Product")).toInt(), 3);
}

void tst_MultiEntryWindows::repricingWindow()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    ItemEditorTestDb::Fixture db(engine);
    const int key = db.item(QStringLiteral("Hammer"));
    db.exec(QStringLiteral("update Product set SalesPrice=10, KeyCode='Tools' where ProductKey=?"), {key});
    TestSupport::DialogRecorder boxes;
    frmRepricing w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.txtDepartment->text(), QStringLiteral("All departments"));
    noFaults(&w);
    if (engine == QLatin1String("sqlite"))
        grab(&w, QStringLiteral("frmRepricing"));
    // All four at 0: nothing happens, nothing is asked.
    QTest::mouseClick(w.cmdChange, Qt::LeftButton);
    QVERIFY(boxes.requests().isEmpty());
    QVERIFY(w.isVisible());
    w.txtPercent[0]->setText(QStringLiteral("10"));
    boxes.answer(Dialogs::Yes);
    QTest::mouseClick(w.cmdChange, Qt::LeftButton);
    QCOMPARE(boxes.texts(), (QStringList{Repricing::Question, QStringLiteral("Sales prices for  1 items were changed")}));
    QCOMPARE(db.scalar(QStringLiteral("select SalesPrice from Product where ProductKey=?"), {key}).toDouble(), 11.0);
    QVERIFY(!w.isVisible());
}

void tst_MultiEntryWindows::bulkAssembliesWindow()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    ItemEditorTestDb::Fixture db(engine);
    const int screw = db.item(QStringLiteral("Screw"));
    QFile f(m_dir->file(QStringLiteral("AssemblyList.csv")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("\"Garden bench, oak\"\nKitchen table with a very long title that needs room\n");
    f.close();
    TestSupport::DialogRecorder boxes;
    frmBulkAssemblies w;
    w.pbFile = f.fileName();
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.grdTitles->model()->rowCount(), 2);
    QCOMPARE(w.grdTitles->model()->index(0, 0).data().toString(), QStringLiteral("Garden bench, oak"));
    QTest::mouseClick(w.cmdCreate, Qt::LeftButton);
    QCOMPARE(boxes.texts(), QStringList{BulkAssemblies::NoComponents});
    QVERIFY(w.grdComponents->model()->setData(w.grdComponents->model()->index(0, 0), QStringLiteral("Screw")));
    QVERIFY(w.grdComponents->model()->setData(w.grdComponents->model()->index(0, 2), 3));
    // A price that is no number counts 0 and the box shows the 0 once left.
    w.txtCost->setText(QStringLiteral("abc"));
    emit w.txtCost->editingFinished();
    QCOMPARE(w.txtCost->text(), QStringLiteral("0.00"));
    w.txtVendorPrice->setText(QStringLiteral("12.5"));
    emit w.txtVendorPrice->editingFinished();
    QCOMPARE(w.txtVendorPrice->text(), QStringLiteral("12.5"));
    w.txtSalesPrice->setText(QStringLiteral("99.50"));
    noFaults(&w);
    if (engine == QLatin1String("sqlite"))
        grab(&w, QStringLiteral("frmBulkAssemblies"));
    boxes.clear();
    QTest::mouseClick(w.cmdCreate, Qt::LeftButton);
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("2 assemblies have been added.")});
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from ProductSet where Component=? and Quantity=3"), {screw}).toInt(), 2);
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from Product where ProdType=12 and SalesPrice=99.5")).toInt(), 2);
}

void tst_MultiEntryWindows::commands()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("no database");
    CommandRegistry::instance().clear();
    registerItemsCommands(CommandRegistry::instance(), AppContext::current());
    for (const char *name : {"ProduDetMulti"})
        QVERIFY(CommandRegistry::instance().hasEditor(QString::fromLatin1(name)));
    for (const char *name : {"frmRangeEntry", "frmRepricing", "BulkAssemblies"})
        QVERIFY2(CommandRegistry::instance().hasCommand(QString::fromLatin1(name)), name);
    // A missing title file is refused before anything opens.
    TestSupport::DialogRecorder boxes;
    boxes.answer(Dialogs::Ok, m_dir->file(QStringLiteral("none.csv")));
    QVERIFY(!ItemsUi::runBulkAssemblies(nullptr));
    QCOMPARE(boxes.texts().last(), QStringLiteral("File is not exist!"));
    // The question before a file is read: a question, No as the default;
    // No opens nothing.
    QFile titles(m_dir->file(QStringLiteral("titles.csv")));
    QVERIFY(titles.open(QIODevice::WriteOnly));
    titles.write("Title\r\nBlue lamp\r\n");
    titles.close();
    boxes.clear();
    boxes.answer(Dialogs::Ok, titles.fileName());
    boxes.answer(Dialogs::No);
    QVERIFY(!ItemsUi::runBulkAssemblies(nullptr));
    QCOMPARE(boxes.requests().size(), 2);
    const Dialogs::Request &question = boxes.requests().at(1);
    QCOMPARE(question.text, QStringLiteral("Are you sure you want to create new assemblies with titles from this csv file?"));
    QCOMPARE(question.title, QStringLiteral("Import"));
    QCOMPARE(question.buttons, int(Dialogs::YesNo));
    QCOMPARE(question.icon, int(Dialogs::Question));
    QCOMPARE(question.defaultButton, int(Dialogs::DefaultButton2));
    CommandRegistry::instance().clear();
}

TRO_TEST_MAIN(tst_MultiEntryWindows)
#include "tst_multientrywindows.moc"
