// The assembling road through the windows. The shop builds a work bench
// WB-60 (sales price 249.00, cost 116.20 before the build) from a top, four
// legs and a vise whose costs add up to 113.00 and whose sales prices add up
// to 225.00. The user types the assembly's code into the work order, takes
// or declines its composition, types components and quantities into the
// grid and saves. Checked after each step: the grid and boxes on screen, the
// stock per location as the item editor's "On Hand" drop-down shows it, and
// the bench's cost and prices as stored. An item that is no assembly asks a
// question that can be cancelled. A transfer moves stock between locations.
#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "core/EditorRequests.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "items/ui/ItemsCommands.h"
#include "items/ui/ProduDet.h"
#include "core/ui/DropDownFrame.h"
#include "masterdata/ui/CustomerList1.h"
#include "masterdata/ui/MasterDataCommands.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "rendering/tests/PreviewPages.h"
#include "rendering/ui/PreviewCommands.h"
#include "templates/store/TemplateStore.h"
#include "testsupport/RoadItemSteps.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"
#include "testsupport/WindowShot.h"
#include "workorders/WorkOrderDocument.h"
#include "workorders/ui/InvoiceO.h"
#include "workorders/ui/WorkOrdersCommands.h"
#include "workorders/ui/dlgYesNo.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace WorkOrders;

namespace roadwork {

QStringList roadViews()
{
    return viewsWithTheirSources({QStringLiteral("Stock"), QStringLiteral("OnOrder"), QStringLiteral("pAllocated"), QStringLiteral("InvPay")});
}

using RoadSteps::Answers;
using RoadSteps::cell;
using RoadSteps::listedOnHand;
using RoadSteps::onHandPerLocation;
using RoadSteps::rowShowing;
using RoadSteps::shownColumns;
using RoadSteps::typeBox;
using RoadSteps::typeCell;

// Locations Main (1) and Back (2); the components received at Main.
const char *const benchRows = R"SQL(
INSERT INTO Warehouse (WarehouseName, FullName) VALUES ('Main','Main'),('Back','Back');
INSERT INTO Status (StatusCode, StatusName) VALUES (0,'Approved'),(1,'Waiting'),(2,'Cancel');
INSERT INTO Currencies (CurrCode, ExchangeRate) VALUES ('USD',1);
INSERT INTO Product (ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, SalesPrice, ListPrice, YourCost, HoldSales)
  VALUES ('TOP','TOP','TOP','Bench top',2,1,85,40,40,0),('LEG','LEG','LEG','Bench leg',2,1,20,10,10,0),
         ('VISE','VISE','VISE','Bench vise',2,1,60,33,33,0),('WB-60','WB-60','WB-60','Work bench',12,1,249,116.2,116.2,0);
INSERT INTO Receiver (ReceiverNomer, TxnType, Date, Status, Warehouse, CurrKey, ExchangeRate)
  VALUES ('R-1',0,'2024-03-01 00:00:00',0,1,1,1);
)SQL";

struct Shop
{
    const SharedConnectionFixture &fx;
    int key(const QString &code) const
    {
        return fx.scalar(QStringLiteral("select ProductKey from Product where FullName=?"), {code}).toInt();
    }
    void load() const
    {
        fx.script(QString::fromLatin1(benchRows));
        const int top = key(QStringLiteral("TOP")), leg = key(QStringLiteral("LEG")), vise = key(QStringLiteral("VISE"));
        const int bench = key(QStringLiteral("WB-60"));
        fx.exec(QStringLiteral("INSERT INTO ProductSet (ProductGroup, Component, Quantity) VALUES (?,?,1),(?,?,4),(?,?,1)"),
                {bench, top, bench, leg, bench, vise});
        fx.exec(QStringLiteral("INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ProductCode, ToDayReceiv, ReceivPrice, "
                               "Costs, ItemType, Warehouse, Status) VALUES ('R-1',?,'TOP',2,40,40,2,1,0),"
                               "('R-1',?,'LEG',8,10,10,2,1,0),('R-1',?,'VISE',2,33,33,2,1,0)"),
                {top, leg, vise});
    }
    // cost|list price|sales price of an item as stored.
    QString prices(const QString &code) const
    {
        const QStringList r = fx.rows(
            QStringLiteral("select YourCost, ListPrice, SalesPrice from Product where FullName='%1'").arg(code));
        if (r.isEmpty())
            return {};
        QStringList out;
        for (const QString &v : r.first().split(QLatin1Char('|')))
            out << QString::number(v.toDouble(), 'f', 2);
        return out.join(QLatin1Char('|'));
    }
};

// "code|quantity|price" of every line with an item.
QStringList gridLines(QTableView *grid)
{
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (!cell(grid, r, WoCol::ProductCode).trimmed().isEmpty())
            out << cell(grid, r, WoCol::ProductCode) + QLatin1Char('|') + cell(grid, r, WoCol::Quantity) + QLatin1Char('|')
                    + cell(grid, r, WoCol::UnitPrice);
    return out;
}

const QString kComposition = QStringLiteral("Do you want to use composition of the inventory assembly");
const QString kSaveComposition = QStringLiteral("Do you want to save composition of the inventory assembly?");

}

using namespace roadwork;

class TestRoadWorkOrders : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
        registerItemsCommands(CommandRegistry::instance(), AppContext::current());
        registerMasterDataCommands(CommandRegistry::instance(), AppContext::current());
        registerWorkOrdersCommands(CommandRegistry::instance(), AppContext::current());
        Rendering::registerRenderingCommands(CommandRegistry::instance(), AppContext::current());
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init()
    {
        RoadSteps::logInAsAdmin();
    }

    void benchBuiltFromItsComposition();
    void benchBuiltFromTypedComponents_data();
    void benchBuiltFromTypedComponents();
    void itemThatIsNoAssemblyCanBeCancelled_data();
    void itemThatIsNoAssemblyCanBeCancelled();
    void transferMovesStock();
    void itemCellLockedBySettings_data();
    void itemCellLockedBySettings();
    void lineWithoutDateOfDatedItem_data();
    void lineWithoutDateOfDatedItem();
    void quantityTypedAfterTabFromTheItem_data();
    void quantityTypedAfterTabFromTheItem();
    void typedNumberKeptWhenLocationsAreChosen_data();
    void typedNumberKeptWhenLocationsAreChosen();
    void outputWaitsForTheFirstSave_data();
    void outputWaitsForTheFirstSave();
    void componentsLeaveTheLocationChosen_data();
    void componentsLeaveTheLocationChosen();
    void componentsFromTheCompositionCheckedAgainstStock_data();
    void componentsFromTheCompositionCheckedAgainstStock();
    void keysTypedAfterTheQuantityKept_data();
    void keysTypedAfterTheQuantityKept();
    void linesTypedAtAPersonsPace_data();
    void linesTypedAtAPersonsPace();
    void previewShowsTheDocument_data();
    void previewShowsTheDocument();
};

// The assembly typed, its composition taken: the lines carry the
// components' costs; the save builds one bench at Main, takes the
// components out of Main and leaves the bench's sales price alone.
void TestRoadWorkOrders::benchBuiltFromItsComposition()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadViews());
    Shop shop{fx};
    shop.load();
    Answers answers;
    answers.byText.insert(kComposition, Dialogs::Yes);

    // The item list stays open, standing on the bench, none in stock.
    CustomerList1 items;
    items.regim = QStringLiteral("Product");
    QVERIFY(items.Form_Load());
    items.resize(900, 400);
    items.show();
    const QStringList itemColumns = shownColumns(items.DataGrid1);
    RoadSteps::clickCell(items.DataGrid1, rowShowing(items.DataGrid1->model(), QStringLiteral("WB-60")), 1);
    QCOMPARE(listedOnHand(items, QStringLiteral("WB-60")), QStringLiteral("0"));

    InvoiceO w;
    w.pbRegim = QStringLiteral("WorkOrder");
    w.pbNew = true;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    typeBox(w.txtProductNomer, QStringLiteral("WB-60"), Qt::Key_Tab);
    QCOMPARE(w.txtProductName->text(), QStringLiteral("Work bench"));
    QCOMPARE(w.txtPrice->text(), QStringLiteral("116.20"));
    QVERIFY2(answers.asked.join(u'|').contains(kComposition), qPrintable(answers.asked.join(u'|')));
    QCOMPARE(gridLines(w.grdDataGrid),
             (QStringList{QStringLiteral("TOP|1|40.00"), QStringLiteral("LEG|4|10.00"), QStringLiteral("VISE|1|33.00")}));
    QCOMPARE(w.txtFields[13]->text(), QStringLiteral("113.00"));

    QTest::mouseClick(w.cmdUpdate, Qt::LeftButton);
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(u'|')));
    QVERIFY(!w.cmdUpdate->isEnabled());
    QCOMPARE(shop.prices(QStringLiteral("WB-60")), QStringLiteral("113.00|113.00|249.00"));
    // The open item list shows the bench built and the legs taken, with its
    // columns, still standing on the bench.
    QTRY_COMPARE(listedOnHand(items, QStringLiteral("WB-60")), QStringLiteral("1"));
    QCOMPARE(listedOnHand(items, QStringLiteral("LEG")).section(QLatin1Char(' '), 0, 0), QStringLiteral("4"));
    QCOMPARE(shownColumns(items.DataGrid1), itemColumns);

    // The printed page, through "Print, F3" and its preview: a new work
    // order has its kind's first layout template chosen.
    bool opened = false;
    const QStringList page = PreviewPages::shownBy([&] { QTest::mouseClick(w.cmdPrint, Qt::LeftButton); }, &opened);
    QVERIFY2(opened, qPrintable(answers.asked.join(u'|')));
    // The assembly as the boxes show it, each component line, the total.
    QVERIFY2(PreviewPages::inOrder(page, {w.txtFields[1]->text(), QStringLiteral("WB-60"), QStringLiteral("Work bench"), QStringLiteral("1"),
                                          w.txtPrice->text(), QStringLiteral("Main"), QStringLiteral("TOP"), QStringLiteral("Bench top"),
                                          QStringLiteral("1"), QStringLiteral("40.00"), QStringLiteral("40.00"), QStringLiteral("LEG"),
                                          QStringLiteral("Bench leg"), QStringLiteral("4"), QStringLiteral("10.00"), QStringLiteral("40.00"),
                                          QStringLiteral("VISE"), QStringLiteral("Bench vise"), QStringLiteral("1"), QStringLiteral("33.00"),
                                          QStringLiteral("33.00"), QStringLiteral("Total"), w.txtFields[13]->text()}),
             qPrintable(page.join(u'|')));
    QCOMPARE(w.txtFields[13]->text(), QStringLiteral("113.00"));
    QCOMPARE(fx.rows(QStringLiteral("select ToDayReceiv, Costs, Warehouse from ReceiverDetail where ReceiverNomer='m'")),
             QStringList{QStringLiteral("1|113|1")});
    QCOMPARE(onHandPerLocation(shop.key(QStringLiteral("WB-60"))), QStringList{QStringLiteral("Main|1")});
    QCOMPARE(onHandPerLocation(shop.key(QStringLiteral("LEG"))), QStringList{QStringLiteral("Main|4")});
    QCOMPARE(onHandPerLocation(shop.key(QStringLiteral("TOP"))), QStringList{QStringLiteral("Main|1")});
}

void TestRoadWorkOrders::benchBuiltFromTypedComponents_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("stored");
    QTest::newRow("price box as shown") << QString() << "113.00|113.00|249.00";
    QTest::newRow("new price typed") << "260" << "113.00|113.00|260.00";
}

// The composition declined; the components typed into the grid (each comes
// at its sales price) and the legs' quantity typed over the 1 proposed. The
// bench costs what its components cost, never their sales prices; its sales
// price changes only when the user typed a new one.
void TestRoadWorkOrders::benchBuiltFromTypedComponents()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, price);
    QFETCH(QString, stored);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadViews());
    Shop shop{fx};
    shop.load();
    Answers answers;
    answers.byText.insert(kComposition, Dialogs::No);
    answers.byText.insert(kSaveComposition, Dialogs::No);

    InvoiceO w;
    w.pbRegim = QStringLiteral("WorkOrder");
    w.pbNew = true;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    typeBox(w.txtProductNomer, QStringLiteral("WB-60"), Qt::Key_Tab);
    if (!price.isEmpty())
        typeBox(w.txtPrice, price, Qt::Key_Tab);

    QTableView *g = w.grdDataGrid;
    typeCell(g, 0, WoCol::ProductCode, QStringLiteral("TOP"));
    QCOMPARE(cell(g, 0, WoCol::UnitPrice), QStringLiteral("85.00"));
    QCOMPARE(cell(g, 0, WoCol::Quantity), QStringLiteral("1"));
    QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
    typeCell(g, 1, WoCol::ProductCode, QStringLiteral("LEG"));
    typeCell(g, 1, WoCol::Quantity, QStringLiteral("4"), Qt::Key_Tab);

    QCOMPARE(cell(g, 1, WoCol::Quantity), QStringLiteral("4"));
    QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
    typeCell(g, 2, WoCol::ProductCode, QStringLiteral("VISE"));
    QCOMPARE(gridLines(g),
             (QStringList{QStringLiteral("TOP|1|85.00"), QStringLiteral("LEG|4|20.00"), QStringLiteral("VISE|1|60.00")}));
    QCOMPARE(w.txtFields[13]->text(), QStringLiteral("225.00"));

    QTest::mouseClick(w.cmdUpdate, Qt::LeftButton);
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(u'|')));
    QVERIFY(!w.cmdUpdate->isEnabled());
    QCOMPARE(shop.prices(QStringLiteral("WB-60")), stored);
    QCOMPARE(fx.rows(QStringLiteral("select Costs from ReceiverDetail where ReceiverNomer='m'")),
             QStringList{QStringLiteral("113")});
    QCOMPARE(onHandPerLocation(shop.key(QStringLiteral("LEG"))), QStringList{QStringLiteral("Main|4")});
    QCOMPARE(onHandPerLocation(shop.key(QStringLiteral("WB-60"))), QStringList{QStringLiteral("Main|1")});
}

void TestRoadWorkOrders::itemThatIsNoAssemblyCanBeCancelled_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel") << false;
    QTest::newRow("Escape") << true;
}

// A part's code typed as the assembly: the question offers New Item and
// Quick Add, and a way out that leaves the boxes empty and adds nothing.
void TestRoadWorkOrders::itemThatIsNoAssemblyCanBeCancelled()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, escape);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadViews());
    Shop shop{fx};
    shop.load();
    Answers answers;
    const int items = fx.count(QStringLiteral("Product"));

    InvoiceO w;
    w.pbRegim = QStringLiteral("WorkOrder");
    w.pbNew = true;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QString shownButtons;
    bool answered = false;
    QTimer::singleShot(0, [&] {
        for (int i = 0; i < 200 && !answered; ++i) {
            if (auto *d = qobject_cast<dlgYesNo *>(QApplication::activeModalWidget())) {
                for (QPushButton *b : d->findChildren<QPushButton *>())
                    if (b->isVisible())
                        shownButtons += b->text() + QLatin1Char('|');
                if (escape)
                    QTest::keyClick(d, Qt::Key_Escape);
                else if (d->cmdCancel->isVisible())
                    QTest::mouseClick(d->cmdCancel, Qt::LeftButton);
                else
                    d->reject();
                answered = true;
                return;
            }
            QCoreApplication::processEvents();
        }
    });
    typeBox(w.txtProductNomer, QStringLiteral("LEG"), Qt::Key_Tab);
    QVERIFY(answered);
    QCOMPARE(shownButtons, QStringLiteral("New Item|Quick Add|&Cancel|"));
    QCOMPARE(w.txtProductNomer->text(), QString());
    QCOMPARE(w.pbProductKey, 0);
    QCOMPARE(fx.count(QStringLiteral("Product")), qint64(items));
    QVERIFY2(answers.asked.isEmpty(), qPrintable(answers.asked.join(u'|')));
}

void TestRoadWorkOrders::previewShowsTheDocument_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QString>("option"); // the window's Simple or Template option
    for (const char *regim : {"WorkOrder", "Transfer"})
        for (const char *option : {"optSimple", "optTemplate"})
            QTest::addRow("%s, %s", regim, option) << QString::fromLatin1(regim) << QString::fromLatin1(option);
}

// A stored work order (building two benches) or transfer of a customer,
// opened as its list opens it; the Simple or the Template option clicked,
// then File > Preview: the preview shows the document's number and its
// lines, and no box comes up. Work orders and transfers have no fixed
// layout of their own, so both options lay them out by their template.
void TestRoadWorkOrders::previewShowsTheDocument()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(QString, option);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadViews());
    Shop shop{fx};
    shop.load();
    const bool workOrder = regim == QLatin1String("WorkOrder");
    fx.exec(QStringLiteral("INSERT INTO Customer (CustomNomer, FullName) VALUES ('C-7','Bench Buyers')"));
    const int customer = fx.scalar(QStringLiteral("select CustomerKey from Customer where CustomNomer='C-7'")).toInt();
    fx.exec(QStringLiteral("INSERT INTO Invoice (InvNomer, TxnType, Status, Customer, Date, Warehouse, TemplateKey, ItemLocation) "
                           "VALUES ('D-77',?,0,?,'2024-03-04 00:00:00',1,0,0)"),
            {workOrder ? 2 : 3, customer});
    const int key = fx.scalar(QStringLiteral("select InvKey from Invoice where InvNomer='D-77'")).toInt();
    fx.exec(QStringLiteral("INSERT INTO InvoiceDetail (InvKey, InvNomer, ProductKey, ProductCode, Description, Quantity, "
                           "UnitPrice, Extention, Warehouse, ItemType) VALUES (?,'D-77',?,'LEG','Bench leg',8,10,80,1,2)"),
            {key, shop.key(QStringLiteral("LEG"))});
    Answers answers;

    InvoiceO w;
    w.pbRegim = regim;
    w.pbInvKey = key;
    w.pbNew = false;
    w.pbManufacture = workOrder;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    RoadSteps::activate(&w);
    auto *choice = w.findChild<QRadioButton *>(option);
    QVERIFY(choice);
    RoadSteps::click(choice);
    QVERIFY(choice->isChecked());
    bool opened = false;
    const QStringList page = PreviewPages::shownBy(
        [&] { RoadSteps::menuCommand(&w, QStringLiteral("File"), QStringLiteral("Preview")); }, &opened);
    QVERIFY2(opened, qPrintable(answers.asked.join(u'|')));
    QVERIFY2(answers.asked.isEmpty(), qPrintable(answers.asked.join(u'|')));
    QVERIFY2(PreviewPages::inOrder(page, {QStringLiteral("D-77"), QStringLiteral("LEG"), QStringLiteral("Bench leg"),
                                          QStringLiteral("8")}),
             qPrintable(page.join(u'|')));
}

// Two legs moved from Main to Back: Main shows 6, Back 2.
void TestRoadWorkOrders::transferMovesStock()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadViews());
    Shop shop{fx};
    shop.load();
    Answers answers;

    InvoiceO w;
    w.pbRegim = QStringLiteral("Transfer");
    w.pbNew = true;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    RoadSteps::chooseEntry(w.cmbWarehouseD, QStringLiteral("Back"));
    QTableView *g = w.grdDataGrid;
    typeCell(g, 0, WoCol::ProductCode, QStringLiteral("LEG"));
    typeCell(g, 0, WoCol::Quantity, QStringLiteral("2"), Qt::Key_Tab);
    QCOMPARE(cell(g, 0, WoCol::Quantity), QStringLiteral("2"));
    QTest::mouseClick(w.cmdUpdate, Qt::LeftButton);
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(u'|')));
    QVERIFY(!w.cmdUpdate->isEnabled());
    QCOMPARE(onHandPerLocation(shop.key(QStringLiteral("LEG"))),
             (QStringList{QStringLiteral("Back|2"), QStringLiteral("Main|6")}));
}

void TestRoadWorkOrders::itemCellLockedBySettings_data()
{
    QTest::addColumn<QString>("lock");
    QTest::addColumn<QString>("shown");
    QTest::newRow("LockItemCode=1") << "1" << QString();
    QTest::newRow("LockItemCode=0") << "0" << "TOP";
}

// With LockItemCode of [CompanyForm] set, the work order's layout locks the
// Item column: what the user types into its cell goes nowhere.
void TestRoadWorkOrders::itemCellLockedBySettings()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, lock);
    QFETCH(QString, shown);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadViews());
    Shop shop{fx};
    shop.load();
    Answers answers;
    modINI::WriteIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), QStringLiteral("CompanyForm"),
                          QStringLiteral("LockItemCode"), lock);

    InvoiceO w;
    w.pbRegim = QStringLiteral("WorkOrder");
    w.pbNew = true;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.doc.headerNumber(QStringLiteral("TemplateKey")) > 0);
    QTableView *g = w.grdDataGrid;
    QVERIFY(!g->isColumnHidden(WoCol::ProductCode));
    typeCell(g, 0, WoCol::ProductCode, QStringLiteral("TOP"));
    QCOMPARE(cell(g, 0, WoCol::ProductCode).trimmed(), shown);
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(u'|')));
}

void TestRoadWorkOrders::lineWithoutDateOfDatedItem_data()
{
    QTest::addColumn<QString>("undated");  // units received without an expiration date
    QTest::addColumn<QString>("message");  // "" for none
    QTest::newRow("dated lots only") << "0" << "You have only 0 units of the item 'BOLT' without expiration date.";
    QTest::newRow("one unit without a date") << "1" << "You have only 1 units of the item 'BOLT' without expiration date.";
    QTest::newRow("enough without a date") << "3" << QString();
}

// Bolts received at Main with expiration dates (and some without): a line
// without a date that takes more bolts than came without one says how many
// there are, in the window's notice strip, and no box takes the keys.
void TestRoadWorkOrders::lineWithoutDateOfDatedItem()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, undated);
    QFETCH(QString, message);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadViews());
    Shop shop{fx};
    shop.load();
    fx.exec(QStringLiteral("INSERT INTO Product (ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, SalesPrice, "
                           "YourCost) VALUES ('BOLT','BOLT','BOLT','Bolt',2,1,2,1)"));
    const int bolt = shop.key(QStringLiteral("BOLT"));
    fx.exec(QStringLiteral("INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ProductCode, ToDayReceiv, ReceivPrice, Costs, "
                           "ItemType, Warehouse, Status, Warranty) VALUES ('R-1',?,'BOLT',5,1,1,2,1,0,'2026-06-30 00:00:00')"),
            {bolt});
    if (undated != QLatin1String("0"))
        fx.exec(QStringLiteral("INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ProductCode, ToDayReceiv, ReceivPrice, "
                               "Costs, ItemType, Warehouse, Status) VALUES ('R-1',?,'BOLT',?,1,1,2,1,0)"),
                {bolt, undated.toInt()});
    Answers answers;

    InvoiceO w;
    w.pbRegim = QStringLiteral("WorkOrder");
    w.pbNew = true;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTableView *g = w.grdDataGrid;
    typeCell(g, 0, WoCol::ProductCode, QStringLiteral("BOLT"));
    typeCell(g, 0, WoCol::Quantity, QStringLiteral("2"), Qt::Key_Tab);
    QCOMPARE(cell(g, 0, WoCol::Quantity), QStringLiteral("2"));
    QCOMPARE(RoadSteps::shownNotice(&w), message);
    QCOMPARE(answers.asked, QStringList{});
}

void TestRoadWorkOrders::quantityTypedAfterTabFromTheItem_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("work order") << QStringLiteral("WorkOrder");
    QTest::newRow("transfer") << QStringLiteral("Transfer");
}

// An item's code typed into its cell and left by Tab, then 4 typed and
// Enter: Tab went on to the line's quantity, which now holds 4, and the
// status stayed as it was.
void TestRoadWorkOrders::quantityTypedAfterTabFromTheItem()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, kind);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadViews());
    Shop shop{fx};
    shop.load();
    Answers answers;

    InvoiceO w;
    w.pbRegim = kind;
    w.pbNew = true;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QString status = w.cmbStatus->currentText();
    QTableView *g = w.grdDataGrid;
    typeCell(g, 0, WoCol::ProductCode, QStringLiteral("LEG"), Qt::Key_Tab);
    QCOMPARE(cell(g, 0, WoCol::ProductCode), QStringLiteral("LEG"));
    QVERIFY2(g->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == g,
             qPrintable(QStringLiteral("Tab from the item went to ") + QApplication::focusWidget()->objectName()));
    QCOMPARE(g->currentIndex().column(), int(WoCol::Quantity));
    RoadSteps::typeKeys(g, QStringLiteral("4"));
    QTest::keyClick(RoadSteps::focused(g), Qt::Key_Return);
    RoadSteps::settle();
    QCOMPARE(cell(g, 0, WoCol::Quantity), QStringLiteral("4"));
    QCOMPARE(w.cmbStatus->currentText(), status);
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(u'|')));
}

void TestRoadWorkOrders::typedNumberKeptWhenLocationsAreChosen_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("way");
    for (const char *kind : {"WorkOrder", "Transfer"})
        for (const char *way : {"mouse", "keyboard"})
            QTest::addRow("%s, %s", kind, way) << QString::fromLatin1(kind) << QString::fromLatin1(way);
}

// A new work order or transfer opened as the main window opens it: its
// number typed over the one proposed, then its locations chosen with the
// mouse (a click on each combo and on the entry) or the keyboard (Tab and
// Shift+Tab to each combo, F4, the arrows, Enter). The number typed stays,
// and the saved document carries it.
void TestRoadWorkOrders::typedNumberKeptWhenLocationsAreChosen()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, kind);
    QFETCH(QString, way);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadViews());
    Shop shop{fx};
    shop.load();
    Answers answers;
    answers.byText.insert(kComposition, Dialogs::Yes);
    // The work order's components leave Back, which holds none of them:
    // each line of the composition is warned of.
    answers.byText.insert(QStringLiteral("We have only   0 units of this product"), Dialogs::Ok);

    InvoiceORequest r;
    r.pbRegim = kind;
    const bool shown = RoadSteps::inModal<InvoiceO>([&] { CommandRegistry::instance().openEditor(r); }, [&](InvoiceO *w) {
        QCOMPARE(QApplication::focusWidget(), w->txtFields[1]);
        RoadSteps::typeInto(w->txtFields[1], QStringLiteral("W-1"));
        // The locations the window shows: the destination, and for a
        // transfer the source before the number.
        const bool source = w->cmbWarehouse->isVisible();
        if (way == QLatin1String("mouse")) {
            if (source)
                RoadSteps::chooseEntry(w->cmbWarehouse, QStringLiteral("Main"));
            RoadSteps::chooseEntry(w->cmbWarehouseD, QStringLiteral("Back"));
        } else {
            RoadSteps::tabTo(w->cmbWarehouseD);
            RoadSteps::chooseEntry(w->cmbWarehouseD, QStringLiteral("Back"), QStringLiteral("keyboard"));
            if (source) {
                RoadSteps::tabTo(w->cmbWarehouse, 40, Qt::Key_Backtab);
                RoadSteps::chooseEntry(w->cmbWarehouse, QStringLiteral("Main"), QStringLiteral("keyboard"));
            }
        }
        QCOMPARE(w->txtFields[1]->text(), QStringLiteral("W-1"));
        if (kind == QLatin1String("WorkOrder")) {
            typeBox(w->txtProductNomer, QStringLiteral("WB-60"), Qt::Key_Tab);
        } else {
            typeCell(w->grdDataGrid, 0, WoCol::ProductCode, QStringLiteral("LEG"));
            typeCell(w->grdDataGrid, 0, WoCol::Quantity, QStringLiteral("2"));
        }
        QCOMPARE(w->txtFields[1]->text(), QStringLiteral("W-1"));
        RoadSteps::click(w->cmdUpdate);
        RoadSteps::settle();
        QVERIFY2(!w->cmdUpdate->isEnabled(), qPrintable(answers.asked.join(u'|')));
        QCOMPARE(w->txtFields[1]->text(), QStringLiteral("W-1"));
    });
    QVERIFY(shown);
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(u'|')));
    // The transfer leaves the source chosen; the work order, whose screen
    // hides its own location, takes its components from Back, where the
    // bench goes.
    QCOMPARE(fx.rows(QStringLiteral("select InvNomer, Warehouse from Invoice")),
             QStringList{kind == QLatin1String("WorkOrder") ? QStringLiteral("W-1|2") : QStringLiteral("W-1|1")});
}

// File's Print and E-mail act on the stored document: on a new work order
// or transfer they are disabled until its first save, as the user sees when
// the menu opens; once the transfer is saved they are there.
void TestRoadWorkOrders::outputWaitsForTheFirstSave_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QString>("item");
    for (const char *regim : {"WorkOrder", "Transfer"})
        for (const char *item : {"Print", "Email"})
            QTest::addRow("%s, File > %s", regim, item) << QString::fromLatin1(regim) << QString::fromLatin1(item);
}

void TestRoadWorkOrders::outputWaitsForTheFirstSave()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(QString, item);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadViews());
    Shop shop{fx};
    shop.load();
    Answers answers;

    InvoiceO w;
    w.pbRegim = regim;
    w.pbNew = true;
    w.pbManufacture = regim == QLatin1String("WorkOrder");
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    RoadSteps::activate(&w);
    QAction *a = RoadSteps::openMenu(&w, QStringLiteral("File"), item);
    QVERIFY(a);
    bool enabled = a->isEnabled();
    RoadSteps::closeMenus();
    QVERIFY2(!enabled, qPrintable(QStringLiteral("File > %1 is enabled on a new %2").arg(item, regim)));
    if (regim != QLatin1String("Transfer"))
        return;

    // The transfer saved: its output is at hand.
    const int back = w.cmbWarehouseD->findText(QStringLiteral("Back"));
    QVERIFY(back >= 0);
    w.cmbWarehouseD->setFocus();
    w.cmbWarehouseD->setCurrentIndex(back);
    emit w.cmbWarehouseD->activated(back);
    typeCell(w.grdDataGrid, 0, WoCol::ProductCode, QStringLiteral("LEG"));
    typeCell(w.grdDataGrid, 0, WoCol::Quantity, QStringLiteral("2"), Qt::Key_Tab);
    QTest::mouseClick(w.cmdUpdate, Qt::LeftButton);
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(u'|')));
    QVERIFY(!w.cmdUpdate->isEnabled());
    a = RoadSteps::openMenu(&w, QStringLiteral("File"), item);
    QVERIFY(a);
    enabled = a->isEnabled();
    RoadSteps::closeMenus();
    QVERIFY2(enabled, qPrintable(QStringLiteral("File > %1 is disabled on the saved transfer").arg(item)));
}

void TestRoadWorkOrders::componentsLeaveTheLocationChosen_data()
{
    QTest::addColumn<bool>("sourceShown");   // the stored screen template shows "Item Location"
    QTest::addColumn<QString>("source");     // chosen in the shown location combo ("" none)
    QTest::addColumn<QString>("receiving");  // the Assembly Location chosen
    QTest::addColumn<bool>("receivingFirst"); // chosen before the assembly is typed
    QTest::addColumn<QString>("leftFrom");   // where the components come from
    QTest::newRow("source hidden, Assembly Location first") << false << QString() << "Back" << true << "Back";
    QTest::newRow("source hidden, Assembly Location last") << false << QString() << "Back" << false << "Back";
    QTest::newRow("source shown and chosen") << true << "Back" << "Main" << true << "Back";
}

// A new work order opened as the main window's New opens it: the Assembly
// Location chosen, WB-60 typed and its composition taken, 2 benches typed,
// F9. The benches enter the Assembly Location; the components leave the
// location the user chose: the Assembly Location while the screen hides the
// work order's own location combo, the one chosen there when it shows. The
// stock per location reads so in the item editor, and the work order opened
// again with its Location column ticked names that location on every line.
void TestRoadWorkOrders::componentsLeaveTheLocationChosen()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, sourceShown);
    QFETCH(QString, source);
    QFETCH(QString, receiving);
    QFETCH(bool, receivingFirst);
    QFETCH(QString, leftFrom);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadViews());
    Shop shop{fx};
    shop.load();
    // Enough for two benches at Back too.
    fx.exec(QStringLiteral("INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ProductCode, ToDayReceiv, ReceivPrice, Costs, "
                           "ItemType, Warehouse, Status) VALUES ('R-1',?,'TOP',2,40,40,2,2,0),('R-1',?,'LEG',8,10,10,2,2,0),"
                           "('R-1',?,'VISE',2,33,33,2,2,0)"),
            {shop.key(QStringLiteral("TOP")), shop.key(QStringLiteral("LEG")), shop.key(QStringLiteral("VISE"))});
    if (sourceShown) {
        // A work-order screen template stored with "Item Location" shown.
        QVERIFY(!Templates::comboTemplates(QStringLiteral("WorkOrder")).isEmpty());
        fx.exec(QStringLiteral("UPDATE Template SET TemplateScreen = replace(TemplateScreen, 'scrHead,check,17,0,', "
                               "'scrHead,check,17,1,') WHERE FormName = 'WorkOrder'"));
    }
    Answers answers;
    answers.byText.insert(kComposition, Dialogs::Yes);

    InvoiceORequest r;
    r.pbRegim = QStringLiteral("WorkOrder");
    r.pbManufacture = true;
    bool shown = RoadSteps::inModal<InvoiceO>([&] { CommandRegistry::instance().openEditor(r); }, [&](InvoiceO *w) {
        QCOMPARE(w->cmbWarehouse->isVisible(), sourceShown);
        if (!source.isEmpty())
            RoadSteps::chooseEntry(w->cmbWarehouse, source);
        if (receivingFirst)
            RoadSteps::chooseEntry(w->cmbWarehouseD, receiving);
        typeBox(w->txtProductNomer, QStringLiteral("WB-60"), Qt::Key_Tab);
        typeBox(w->txtQuantity, QStringLiteral("2"), Qt::Key_Tab);
        QCOMPARE(gridLines(w->grdDataGrid),
                 (QStringList{QStringLiteral("TOP|2|40.00"), QStringLiteral("LEG|8|10.00"), QStringLiteral("VISE|2|33.00")}));
        if (!receivingFirst)
            RoadSteps::chooseEntry(w->cmbWarehouseD, receiving);
        QTest::keyClick(RoadSteps::focused(w), Qt::Key_F9);
        RoadSteps::settle();
        QVERIFY2(!w->cmdUpdate->isEnabled(), qPrintable(answers.asked.join(u'|')));
    });
    QVERIFY(shown);
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(u'|')));
    const QString other = leftFrom == QLatin1String("Main") ? QStringLiteral("Back") : QStringLiteral("Main");
    QCOMPARE(onHandPerLocation(shop.key(QStringLiteral("WB-60"))), QStringList{receiving + QStringLiteral("|2")});
    // Emptied where they were taken from (the drop-down lists no empty
    // location), untouched at the other location.
    for (const auto &[code, received] : {std::pair{"TOP", "2"}, std::pair{"LEG", "8"}, std::pair{"VISE", "2"}})
        QCOMPARE(onHandPerLocation(shop.key(QLatin1String(code))),
                 QStringList{other + QLatin1Char('|') + QLatin1String(received)});

    // Opened again from its list's key, the Location box ticked.
    const int key = fx.scalar(QStringLiteral("select InvKey from Invoice")).toInt();
    InvoiceORequest again;
    again.pbRegim = QStringLiteral("WorkOrder");
    again.key = key;
    again.pbNew = false;
    again.pbManufacture = true;
    shown = RoadSteps::inModal<InvoiceO>([&] { CommandRegistry::instance().openEditor(again); }, [&](InvoiceO *w) {
        QCOMPARE(w->cmbWarehouseD->currentText(), receiving);
        RoadSteps::click(w->chkFields[3]);
        QVERIFY(!w->grdDataGrid->isColumnHidden(WoCol::Location));
        QStringList locations;
        for (int row = 0; row < w->grdDataGrid->model()->rowCount(); ++row)
            if (!cell(w->grdDataGrid, row, WoCol::ProductCode).trimmed().isEmpty())
                locations << cell(w->grdDataGrid, row, WoCol::Location);
        QCOMPARE(locations, QStringList(3, leftFrom));
    });
    QVERIFY(shown);
}

void TestRoadWorkOrders::componentsFromTheCompositionCheckedAgainstStock_data()
{
    QTest::addColumn<QString>("build");
    QTest::addColumn<QString>("negativeStock");
    QTest::addColumn<QString>("shortOf");
    QTest::addColumn<QString>("warned");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("left");
    // No vise at all: the composition, at one bench, wants one.
    QTest::newRow("composition, no vise, cut to the stock") << "1" << "1" << "VISE" << "0" << "VISE|0|33.00" << QStringList();
    QTest::newRow("composition, no vise") << "1" << "0" << "VISE" << "0" << "VISE|1|33.00" << QStringList{"Main|-1"};
    // Two tops on hand: five benches, typed after the composition, want five.
    QTest::newRow("5 benches typed, cut to the stock") << "5" << "1" << "TOP" << "2" << "TOP|2|40.00" << QStringList();
    QTest::newRow("5 benches typed") << "5" << "0" << "TOP" << "2" << "TOP|5|40.00" << QStringList{"Main|-3"};
}

// A work order opened as the main window's New opens it; WB-60 typed, its
// composition taken, the number of benches typed and the order saved with
// F9. A component the shop holds too few of is warned of in the window's
// notice strip, as one typed into the grid is, and in a box before the
// save, and cut to the stock when the settings say so: its stock at Main, read back after the save, then never falls
// below nothing.
void TestRoadWorkOrders::componentsFromTheCompositionCheckedAgainstStock()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, build);
    QFETCH(QString, negativeStock);
    QFETCH(QString, shortOf);
    QFETCH(QString, warned);
    QFETCH(QString, line);
    QFETCH(QStringList, left);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadViews());
    Shop shop{fx};
    shop.load();
    // Plenty of everything but what the row is short of: no vise at all, or
    // the two tops received.
    if (shortOf == QLatin1String("VISE"))
        fx.exec(QStringLiteral("DELETE FROM ReceiverDetail WHERE ProductCode = 'VISE'"));
    for (const char *code : {"TOP", "LEG", "VISE"})
        if (shortOf != QLatin1String(code))
            fx.exec(QStringLiteral("INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ProductCode, ToDayReceiv, ReceivPrice, "
                                   "Costs, ItemType, Warehouse, Status) VALUES ('R-1',?,?,100,10,10,2,1,0)"),
                    {shop.key(QLatin1String(code)), QLatin1String(code)});
    modINI::WriteIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), QStringLiteral("CompanyForm"),
                          QStringLiteral("NegativeStock"), negativeStock);
    // The short line named before the warning's words.
    const QString absent = shortOf + QStringLiteral(": We have only   %1 units of this product").arg(warned);
    Answers answers;
    answers.byText.insert(kComposition, Dialogs::Yes);
    answers.byText.insert(kSaveComposition, Dialogs::No);
    answers.byText.insert(absent, Dialogs::Ok);

    InvoiceORequest r;
    r.pbRegim = QStringLiteral("WorkOrder");
    r.pbManufacture = true;
    QStringList askedBeforeTheSave;
    QString shownBeforeTheSave;
    const bool shown = RoadSteps::inModal<InvoiceO>([&] { CommandRegistry::instance().openEditor(r); }, [&](InvoiceO *w) {
        typeBox(w->txtProductNomer, QStringLiteral("WB-60"), Qt::Key_Tab);
        if (build != QLatin1String("1"))
            typeBox(w->txtQuantity, build, Qt::Key_Tab);
        RoadSteps::settle();
        QVERIFY2(gridLines(w->grdDataGrid).contains(line), qPrintable(gridLines(w->grdDataGrid).join(u' ')));
        askedBeforeTheSave = answers.asked;
        shownBeforeTheSave = RoadSteps::shownNotice(w);
        QTest::keyClick(RoadSteps::focused(w), Qt::Key_F9);
        RoadSteps::settle();
        QVERIFY2(!w->cmdUpdate->isEnabled(), qPrintable(answers.asked.join(u'|')));
    });
    QVERIFY(shown);
    QCOMPARE(askedBeforeTheSave.filter(QStringLiteral("units of this product")), QStringList());
    QCOMPARE(shownBeforeTheSave, QStringLiteral("Product is absent!  ") + absent);
    QCOMPARE(answers.asked.filter(QStringLiteral("units of this product")), QStringList{absent});
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(u'|')));
    QCOMPARE(fx.rows(QStringLiteral("select Quantity from InvoiceDetail where ProductCode = '%1'").arg(shortOf)),
             QStringList{line.section(QLatin1Char('|'), 1, 1)});
    QCOMPARE(onHandPerLocation(shop.key(shortOf)), left);
    QCOMPARE(onHandPerLocation(shop.key(QStringLiteral("WB-60"))), QStringList{QStringLiteral("Main|") + build});
}

void TestRoadWorkOrders::keysTypedAfterTheQuantityKept_data()
{
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("negativeStock");
    QTest::addColumn<QString>("kept");
    QTest::newRow("a price") << "price" << "0" << "9";
    QTest::newRow("a price, cut to the stock") << "price" << "1" << "8";
    QTest::newRow("the next item, cut to the stock") << "next item" << "1" << "8";
}

// A work order for WB-60 without its composition; LEG (eight on hand) typed
// into the first line and nine typed over the 1 proposed. Right behind the
// key that leaves the quantity, as a quick typist does, come the line's
// price 4.5 (after Tab) or the next line's item TOP (after F2). What was
// typed ahead lands where it was typed; the stock warning shows in the
// window's notice strip, and in a box before the save, once. The save stores the typed
// price and the quantity the settings leave, and the legs at Main follow.
void TestRoadWorkOrders::keysTypedAfterTheQuantityKept()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, next);
    QFETCH(QString, negativeStock);
    QFETCH(QString, kept);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadViews());
    Shop shop{fx};
    shop.load();
    modINI::WriteIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), QStringLiteral("CompanyForm"),
                          QStringLiteral("NegativeStock"), negativeStock);
    const QString absent = QStringLiteral("LEG: We have only   8 units of this product");
    Answers answers;
    answers.byText.insert(kComposition, Dialogs::No);
    answers.byText.insert(kSaveComposition, Dialogs::No);
    answers.onScreen << absent;
    const bool price = next == QLatin1String("price");

    InvoiceORequest r;
    r.pbRegim = QStringLiteral("WorkOrder");
    r.pbManufacture = true;
    const bool shown = RoadSteps::inModal<InvoiceO>([&] { CommandRegistry::instance().openEditor(r); }, [&](InvoiceO *w) {
        typeBox(w->txtProductNomer, QStringLiteral("WB-60"), Qt::Key_Tab);
        QTableView *g = w->grdDataGrid;
        typeCell(g, 0, WoCol::ProductCode, QStringLiteral("LEG"), Qt::Key_Tab);
        QCOMPARE(g->currentIndex(), g->model()->index(0, WoCol::Quantity));
        RoadSteps::typeKeys(g, QStringLiteral("9"));
        RoadSteps::typeAhead(w, price ? QStringLiteral("4.5") : QStringLiteral("TOP"));
        QTest::keyClick(RoadSteps::focused(g), price ? Qt::Key_Tab : Qt::Key_F2);
        // What was typed ahead reaches the cell it was typed into, whose
        // editor stays open: nothing takes the focus from it.
        const auto typing = [g] {
            auto *editing = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            return editing && g->viewport()->isAncestorOf(editing) ? editing->text() : QString();
        };
        QTRY_COMPARE(typing(), price ? QStringLiteral("4.5") : QStringLiteral("TOP"));
        RoadSteps::settle();
        QCOMPARE(RoadSteps::shownNotice(w), QStringLiteral("Product is absent!  ") + absent);
        QCOMPARE(answers.asked.filter(QStringLiteral("units of this product")), QStringList());
        QCOMPARE(cell(g, 0, WoCol::Quantity), kept);
        QCOMPARE(g->currentIndex(), price ? g->model()->index(0, WoCol::UnitPrice) : g->model()->index(1, WoCol::ProductCode));
        saveWindowShot(w, QStringLiteral("wo-typed-ahead-")
                              + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
        QTest::keyClick(RoadSteps::focused(w), Qt::Key_F9);
        RoadSteps::settle();
        QVERIFY2(!w->cmdUpdate->isEnabled(), qPrintable(answers.asked.join(u'|')));
    });
    QVERIFY(shown);
    QCOMPARE(answers.asked.filter(QStringLiteral("units of this product")), QStringList{absent});
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(u'|')));
    QCOMPARE(fx.rows(QStringLiteral("select Quantity, UnitPrice from InvoiceDetail where ProductCode = 'LEG'")),
             QStringList{kept + (price ? QStringLiteral("|4.5") : QStringLiteral("|20"))});
    const QString legsLeft = QString::number(8 - kept.toInt());
    QCOMPARE(onHandPerLocation(shop.key(QStringLiteral("LEG"))),
             legsLeft == QLatin1String("0") ? QStringList() : QStringList{QStringLiteral("Main|") + legsLeft});
}

void TestRoadWorkOrders::linesTypedAtAPersonsPace_data()
{
    QTest::addColumn<QString>("negativeStock");
    QTest::addColumn<QString>("kept");
    QTest::newRow("negative stock allowed") << "0" << "9";
    QTest::newRow("cut to the stock") << "1" << "8";
}

// A work order for WB-60 without its composition; two lines typed as a
// person types them, a key or a click at a time with pauses between: a
// click on the first item cell, LEG (eight on hand), Tab, 9, Tab, its price
// 4.5, F2 for a new line, TOP, Tab, 1, Tab; then F9, and Enter for the box
// the save shows. The stock notice of the legs shows in the window's notice
// strip and takes no key: both lines are there as typed (the legs cut to the
// stock when the settings say so), and the notice is shown once, in the box
// before the save, which stores both lines.
void TestRoadWorkOrders::linesTypedAtAPersonsPace()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, negativeStock);
    QFETCH(QString, kept);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadViews());
    Shop shop{fx};
    shop.load();
    modINI::WriteIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), QStringLiteral("CompanyForm"),
                          QStringLiteral("NegativeStock"), negativeStock);
    const QString absent = QStringLiteral("LEG: We have only   8 units of this product");
    Answers answers;
    answers.byText.insert(kComposition, Dialogs::No);
    answers.byText.insert(kSaveComposition, Dialogs::No);
    answers.byHand << absent;

    InvoiceORequest r;
    r.pbRegim = QStringLiteral("WorkOrder");
    r.pbManufacture = true;
    QString shownBeforeTheSave;
    QStringList askedBeforeTheSave, linesBeforeTheSave;
    bool saved = false;
    const bool shown = RoadSteps::inModal<InvoiceO>([&] { CommandRegistry::instance().openEditor(r); }, [&](InvoiceO *w) {
        typeBox(w->txtProductNomer, QStringLiteral("WB-60"), Qt::Key_Tab);
        RoadSteps::settle();
        QTableView *g = w->grdDataGrid;
        RoadSteps::Person person;
        person.clickCell(g, 0, WoCol::ProductCode)
            .type(QStringLiteral("LEG"))
            .key(Qt::Key_Tab)
            .type(QStringLiteral("9"))
            .key(Qt::Key_Tab)
            .type(QStringLiteral("4.5"))
            .key(Qt::Key_F2)
            .type(QStringLiteral("TOP"))
            .key(Qt::Key_Tab)
            .type(QStringLiteral("1"))
            .key(Qt::Key_Tab)
            .then([&] {
                shownBeforeTheSave = RoadSteps::shownNotice(w);
                askedBeforeTheSave = answers.asked;
                linesBeforeTheSave = gridLines(g);
                saveWindowShot(w, QStringLiteral("wo-notice-") + negativeStock);
            })
            .key(Qt::Key_F9)
            .looksFor<QMessageBox>()
            .key(Qt::Key_Return);
        person.act();
        RoadSteps::settle();
        saved = !w->cmdUpdate->isEnabled();
    });
    QVERIFY(shown);
    QCOMPARE(askedBeforeTheSave.filter(QStringLiteral("units of this product")), QStringList());
    QCOMPARE(shownBeforeTheSave, QStringLiteral("Product is absent!  ") + absent);
    QCOMPARE(linesBeforeTheSave.size(), 2);
    QCOMPARE(linesBeforeTheSave.value(0), QStringLiteral("LEG|") + kept + QStringLiteral("|4.50"));
    QCOMPARE(linesBeforeTheSave.value(1).section(QLatin1Char('|'), 0, 1), QStringLiteral("TOP|1"));
    QCOMPARE(answers.asked.filter(QStringLiteral("units of this product")), QStringList{absent});
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(u'|')));
    QVERIFY2(saved, qPrintable(answers.asked.join(u'|')));
    QCOMPARE(fx.rows(QStringLiteral("select ProductCode, Quantity from InvoiceDetail where ProductCode in ('LEG','TOP') "
                                    "order by ProductCode")),
             (QStringList{QStringLiteral("LEG|") + kept, QStringLiteral("TOP|1")}));
    QCOMPARE(fx.rows(QStringLiteral("select UnitPrice from InvoiceDetail where ProductCode = 'LEG'")), QStringList{"4.5"});
}

TRO_TEST_MAIN(TestRoadWorkOrders)

#include "tst_roadworkorders.moc"
