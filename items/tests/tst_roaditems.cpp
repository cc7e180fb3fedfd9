// The item road through the windows: an item received at two locations,
// opened in the item editor, its "On Hand" drop-down of quantities per
// location read and left again (Escape, a click outside it), the editor
// then closed as usual; a price typed into the editor shows as a price once
// its box is left, and is stored as typed; and items made in the editor
// appear in the open item list at once, with its On Hand column, before and
// after Refresh.
#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "core/ui/DropDownFrame.h"
#include "database/views/ViewCatalogue.h"
#include "items/ui/ItemsCommands.h"
#include "items/ui/ProduDet.h"
#include "items/ui/ProduDetMulti.h"
#include "items/ui/frmProductImage.h"
#include "masterdata/ui/CustomerList1.h"
#include "masterdata/ui/MasterDataCommands.h"
#include "platform/Dialogs.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace roaditems {

QStringList itemViews()
{
    return viewsWithTheirSources({QStringLiteral("PurchasePr"), QStringLiteral("SalePr"), QStringLiteral("pAllocated1"),
                                  QStringLiteral("pAllocated"), QStringLiteral("OnOrdered1"), QStringLiteral("OnOrder"),
                                  QStringLiteral("Stock"), QStringLiteral("LastSalePrice2")});
}

// The shop: two locations, a bench received 5 at the shop and 3 at the van,
// one sold from the shop.
int loadBench(const SharedConnectionFixture &fx)
{
    fx.exec(QStringLiteral("INSERT INTO Warehouse (WarehouseName, FullName) VALUES ('Our Shop','_Company'),('Van','Van')"));
    fx.exec(QStringLiteral("INSERT INTO Product (ProductCode, ProductName, FullName, InvDescription, ProdType, "
                           "SalesPrice, YourCost, HoldSales) VALUES ('WB-60','WB-60','WB-60','Work bench',2,249,113,0)"));
    const int bench = fx.scalar(QStringLiteral("select ProductKey from Product where FullName='WB-60'")).toInt();
    fx.exec(QStringLiteral("INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ProductCode, ToDayReceiv, Warehouse, "
                           "Status) VALUES ('R-1',?,'WB-60',5,1,0),('R-1',?,'WB-60',3,2,0)"),
            {bench, bench});
    fx.exec(QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, ProductKey, ProductCode, Quantity, Warehouse, Status) "
                         "VALUES ('I-1',?,'WB-60',1,1,0)"),
            {bench});
    return bench;
}

// The item list as the main window shows it.
void showItemList(CustomerList1 &list)
{
    list.regim = QStringLiteral("Product");
    QVERIFY(list.Form_Load());
    list.resize(900, 500);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
}

}

using namespace roaditems;

class TestRoadItems : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        registerItemsCommands(CommandRegistry::instance(), AppContext::current());
        registerMasterDataCommands(CommandRegistry::instance(), AppContext::current());
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init()
    {
        RoadSteps::logInAsAdmin();
    }

    void onHandPerLocationIsLeft_data();
    void onHandPerLocationIsLeft();
    void typedPriceShowsAsAPrice_data();
    void typedPriceShowsAsAPrice();
    void newItemsShowInTheOpenList();
    void multiEntryEnlargesOnlyAPicture();
    void multiEntryPriceShowsAsAPrice();
};

void TestRoadItems::onHandPerLocationIsLeft_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("escape") << "escape";
    QTest::newRow("click outside") << "click";
    QTest::newRow("the button again") << "button";
}

void TestRoadItems::onHandPerLocationIsLeft()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, how);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, itemViews());
    const int bench = loadBench(fx);
    TestSupport::DialogRecorder boxes;

    ProduDet w;
    w.pbInvKey = bench;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    QTest::mouseClick(w.cmdOnLocations, Qt::LeftButton);
    QVERIFY(w.fraLocations->isVisible());
    QCOMPARE(QApplication::activePopupWidget(), static_cast<QWidget *>(w.fraLocations));
    QCOMPARE(RoadSteps::twoColumnRows(w.grdLocations), (QStringList{QStringLiteral("_Company|4"), QStringLiteral("Van|3")}));

    if (how == QLatin1String("escape")) {
        QTest::keyClick(w.grdLocations, Qt::Key_Escape);
    } else if (how == QLatin1String("click")) {
        // A click on the editor beside the drop-down, through the window
        // system as the mouse sends it.
        const QPoint outside = w.fraLocations->mapFromGlobal(w.mapToGlobal(QPoint(5, 5)));
        QTest::mouseClick(w.fraLocations->windowHandle(), Qt::LeftButton, {}, outside);
    } else {
        QTest::mouseClick(w.cmdOnLocations, Qt::LeftButton);
    }
    QTRY_VERIFY(!w.fraLocations->isVisible());
    QCOMPARE(QApplication::activePopupWidget(), nullptr);

    // The editor is usable again and closes on Escape without a question.
    QTest::keyClick(&w, Qt::Key_Escape);
    QTRY_VERIFY(!w.isVisible());
    QVERIFY2(boxes.requests().isEmpty(), qPrintable(boxes.texts().join(u'|')));
}

void TestRoadItems::typedPriceShowsAsAPrice_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("stored");
    QTest::newRow("sales price") << "txtSalesPrice" << "SalesPrice" << "8" << "8.00" << 8.0;
    QTest::newRow("cost") << "txtYourCost" << "YourCost" << "8.5" << "8.50" << 8.5;
    QTest::newRow("vendor price") << "txtListPrice" << "ListPrice" << "12" << "12.00" << 12.0;
    QTest::newRow("sales price 4") << "txtSalesPrice4" << "SalesPrice4" << "3.1" << "3.10" << 3.1;
    // Not a number: 0, with a beep.
    QTest::newRow("no number") << "txtSalesPrice" << "SalesPrice" << "abc" << "0.00" << 0.0;
}

// A price typed into the item editor over the stored one and left by Tab
// shows in the price format, as the stored prices do; saved, the price
// typed is stored, and the editor opened again shows it alike.
void TestRoadItems::typedPriceShowsAsAPrice()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, box);
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(double, stored);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, itemViews());
    const int bench = loadBench(fx);
    TestSupport::DialogRecorder boxes;

    ProduDet w;
    w.pbInvKey = bench;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *price = w.findChild<QLineEdit *>(box);
    QVERIFY(price && price->isVisible());
    RoadSteps::typeBox(price, typed, Qt::Key_Tab);
    QVERIFY(price != QApplication::focusWidget());
    QCOMPARE(price->text(), shown);

    RoadSteps::click(w.cmdOK);
    QTRY_VERIFY(!w.isVisible());
    QVERIFY2(boxes.requests().isEmpty(), qPrintable(boxes.texts().join(u'|')));
    QCOMPARE(fx.scalar(QStringLiteral("select %1 from Product where ProductKey=?").arg(column), {bench}).toDouble(), stored);

    ProduDet again;
    again.pbInvKey = bench;
    again.pbNew = false;
    QVERIFY(again.Form_Load());
    QCOMPARE(again.findChild<QLineEdit *>(box)->text(), shown);
}

// Items made in the item editor, from the item list's New and from a
// window elsewhere, show in the open list without Refresh; Refresh keeps
// the On Hand column.
void TestRoadItems::newItemsShowInTheOpenList()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, itemViews());
    loadBench(fx);
    TestSupport::DialogRecorder boxes;

    CustomerList1 list;
    showItemList(list);
    if (QTest::currentTestFailed())
        return;
    const int onHand = RoadSteps::columnOf(list.DataGrid1->model(), QStringLiteral("On Hand"));
    QVERIFY(onHand >= 0);
    QVERIFY(!list.DataGrid1->isColumnHidden(onHand));
    QCOMPARE(list.DataGrid1->model()->rowCount(), 1);

    // An item made in the item editor opened elsewhere (the main window's
    // "Create New" item, a document's quick add).
    {
        bool typed = false;
        QTimer::singleShot(0, [&] {
            for (int i = 0; i < 200 && !typed; ++i) {
                if (auto *w = qobject_cast<ProduDet *>(QApplication::activeModalWidget())) {
                    w->txtProductName->setFocus();
                    QTest::keyClicks(w->txtProductName, QStringLiteral("VISE-4"));
                    QTest::mouseClick(w->cmdOK, Qt::LeftButton);
                    typed = true;
                    if (QApplication::activeModalWidget() == w)
                        w->done(QDialog::Rejected);
                    return;
                }
                QCoreApplication::processEvents();
            }
        });
        ItemsUi::ItemEditorRequest request;
        ItemsUi::openItemEditor(request);
        QVERIFY(typed);
        QVERIFY2(boxes.requests().isEmpty(), qPrintable(boxes.texts().join(u'|')));
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from Product where FullName='VISE-4'")).toInt(), 1);
    }
    QApplication::processEvents();
    QTRY_COMPARE(list.DataGrid1->model()->rowCount(), 2);
    QVERIFY(!list.DataGrid1->isColumnHidden(RoadSteps::columnOf(list.DataGrid1->model(), QStringLiteral("On Hand"))));

    QTest::mouseClick(list.cmdRefresh, Qt::LeftButton);
    QCOMPARE(list.DataGrid1->model()->rowCount(), 2);
    const int afterRefresh = RoadSteps::columnOf(list.DataGrid1->model(), QStringLiteral("On Hand"));
    QVERIFY(afterRefresh >= 0);
    QVERIFY2(!list.DataGrid1->isColumnHidden(afterRefresh), "Refresh hid the On Hand column");
}

// The multi-entry editor from the item list's Multi: "+" (the picture
// enlarged) is disabled while the row has no picture; once a picture is
// chosen with Image it shows it in the picture viewer.
void TestRoadItems::multiEntryEnlargesOnlyAPicture()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, itemViews());
    loadBench(fx);
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString file = dir.file(QStringLiteral("bench.png"));
    QVERIFY(picture.save(file, "PNG"));
    TestSupport::DialogRecorder boxes;

    CustomerList1 list;
    showItemList(list);
    if (QTest::currentTestFailed())
        return;
    bool shown = false, enabledWithout = true, enabledWith = false;
    QSize enlarged;
    RoadSteps::whenShown<ProduDetMulti>([&](ProduDetMulti *w) {
        shown = true;
        enabledWithout = w->cmdIncrease->isEnabled();
        boxes.answer(Dialogs::Ok, file); // the picture chosen in the open dialog
        QTest::mouseClick(w->cmdImage, Qt::LeftButton);
        enabledWith = w->cmdIncrease->isEnabled();
        RoadSteps::whenShown<frmProductImage>([&](frmProductImage *viewer) {
            enlarged = viewer->Image1->pixmap().size();
            QTest::keyClick(viewer, Qt::Key_Escape);
        });
        if (enabledWith)
            QTest::mouseClick(w->cmdIncrease, Qt::LeftButton);
        boxes.answer(Dialogs::Yes); // closed without saving
        w->close();
        if (w->isVisible())
            w->done(QDialog::Rejected);
    });
    QTest::mouseClick(list.cmdMulti, Qt::LeftButton);
    QVERIFY(shown);
    QVERIFY2(!enabledWithout, "\"+\" is enabled on a row without a picture");
    QVERIFY2(enabledWith, "\"+\" stays disabled with the chosen picture");
    QCOMPARE(enlarged, QSize(120, 80));
}

// The multi-entry editor from the item list's Multi: a price typed into its
// row and left by Tab shows in the price format too.
void TestRoadItems::multiEntryPriceShowsAsAPrice()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, itemViews());
    loadBench(fx);
    TestSupport::DialogRecorder boxes;

    CustomerList1 list;
    showItemList(list);
    if (QTest::currentTestFailed())
        return;
    bool shown = false;
    QString cost, sales;
    RoadSteps::whenShown<ProduDetMulti>([&](ProduDetMulti *w) {
        shown = true;
        RoadSteps::activate(w);
        auto *costBox = w->findChild<QLineEdit *>(QStringLiteral("txtYourCost"));
        auto *salesBox = w->findChild<QLineEdit *>(QStringLiteral("txtSalesPrice"));
        if (costBox && salesBox && costBox->isVisible()) {
            RoadSteps::typeBox(costBox, QStringLiteral("4.5"), Qt::Key_Tab);
            cost = costBox->text();
            RoadSteps::typeBox(salesBox, QStringLiteral("8"), Qt::Key_Tab);
            sales = salesBox->text();
        }
        boxes.answer(Dialogs::Yes); // closed without saving
        w->close();
        if (w->isVisible())
            w->done(QDialog::Rejected);
    });
    QTest::mouseClick(list.cmdMulti, Qt::LeftButton);
    QVERIFY(shown);
    QCOMPARE(cost, QStringLiteral("4.50"));
    QCOMPARE(sales, QStringLiteral("8.00"));
}

TRO_TEST_MAIN(TestRoadItems)

#include "tst_roaditems.moc"
