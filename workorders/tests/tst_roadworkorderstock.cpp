// A work order's components are checked against the stock of the location
// they leave. The shop builds work benches WB-60 (a top, four legs and a
// vise each) in its "Assembly Workshop", which holds one top, eight legs and
// two vises; the company's own location "Main" holds none. The default
// work-order screen hides the work order's own location, so the components
// leave the Assembly Location chosen. Whether the assembly is typed before
// or after that location is chosen, two benches end up checked against the
// workshop: the top is one short, and is warned of once, its line named;
// what the lines were told of Main while they were checked there is
// withdrawn once the workshop holds enough of them. With "Don't allow
// negative stocks" the top is cut to the one there, and the cut is never
// taken for a change of the bench's composition. Typed at a person's pace,
// on both engines.
#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "core/EditorRequests.h"
#include "core/Module1.h"
#include "items/ui/ItemsCommands.h"
#include "masterdata/ui/MasterDataCommands.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "testsupport/EngineClient.h"
#include "testsupport/RoadItemSteps.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"
#include "testsupport/WindowShot.h"
#include "workorders/WorkOrderDocument.h"
#include "workorders/ui/InvoiceO.h"
#include "workorders/ui/WorkOrdersCommands.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace roadworkstock {

using namespace RoadSteps;
using namespace WorkOrders;

// Main (1) and the Assembly Workshop (2); the components received at the
// workshop only.
const char *const workshopRows = R"SQL(
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Main','Main'),(2,'Assembly Workshop','Assembly Workshop');
INSERT INTO Status (StatusCode, StatusName) VALUES (0,'Approved'),(1,'Waiting'),(2,'Cancel');
INSERT INTO Currencies (PKey, CurrCode, ExchangeRate) VALUES (1,'USD',1);
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, SalesPrice, ListPrice, YourCost, HoldSales)
  VALUES (1,'TOP','TOP','TOP','Bench top',2,1,85,40,40,0),(2,'LEG','LEG','LEG','Bench leg',2,1,20,10,10,0),
         (3,'VISE','VISE','VISE','Bench vise',2,1,60,33,33,0),(4,'WB-60','WB-60','WB-60','Work bench',12,1,249,116.2,116.2,0);
INSERT INTO ProductSet (PKey, ProductGroup, Component, Quantity) VALUES (1,4,1,1),(2,4,2,4),(3,4,3,1);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Status, Warehouse, CurrKey, ExchangeRate)
  VALUES (1,'R-1',0,'2024-03-01 00:00:00',0,2,1,1);
INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ProductCode, ToDayReceiv, ReceivPrice, Costs, ItemType, Warehouse, Status)
  VALUES ('R-1',1,'TOP',1,40,40,2,2,0),('R-1',2,'LEG',8,10,10,2,2,0),('R-1',3,'VISE',2,33,33,2,2,0);
)SQL";

const QString kComposition = QStringLiteral("Do you want to use composition of the inventory assembly");
const QString kSaveComposition = QStringLiteral("Do you want to save composition of the inventory assembly?");

// The stock notice of a line of `item` with `left` of it at the location.
QString absent(const QString &item, int left)
{
    return item + QStringLiteral(": We have only   %1 units of this product").arg(left);
}

QString inTheStrip(const QString &notice)
{
    return QStringLiteral("Product is absent!  ") + notice;
}

// The notices a window's notice strip holds (all of them, as its tool tip
// lists them), in the order of the lines.
QStringList heldNotices(const QWidget *window)
{
    const auto *strip = window->findChild<QLabel *>(QStringLiteral("lblNotice"));
    return strip && strip->isVisible() ? strip->toolTip().split(u'\n') : QStringList();
}

// "code|quantity" of every line with an item.
QStringList lineQuantities(QTableView *grid)
{
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (!cell(grid, r, WoCol::ProductCode).trimmed().isEmpty())
            out << cell(grid, r, WoCol::ProductCode) + QLatin1Char('|') + cell(grid, r, WoCol::Quantity);
    return out;
}

class TestRoadWorkOrderStock : public QObject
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
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init() { logInAsAdmin(); }

    void componentsCheckedWhereTheyLeave_data();
    void componentsCheckedWhereTheyLeave();
};

void TestRoadWorkOrderStock::componentsCheckedWhereTheyLeave_data()
{
    QTest::addColumn<bool>("assemblyFirst"); // the assembly typed before the Assembly Location is chosen
    QTest::addColumn<QString>("negativeStock");
    QTest::addColumn<QStringList>("atMain"); // the notices the strip holds before the location is chosen
    QTest::addColumn<QString>("tops");       // the top's line as shown and saved
    QTest::addColumn<QStringList>("topsLeft"); // the tops per location after the save
    const QStringList atMain = {inTheStrip(absent(QStringLiteral("TOP"), 0)), inTheStrip(absent(QStringLiteral("LEG"), 0)),
                                inTheStrip(absent(QStringLiteral("VISE"), 0))};
    QTest::newRow("assembly first, cut to the stock") << true << "1" << atMain << "1" << QStringList();
    QTest::newRow("assembly first") << true << "0" << atMain << "2" << QStringList{QStringLiteral("Assembly Workshop|-1")};
    QTest::newRow("Assembly Location first, cut to the stock") << false << "1" << QStringList() << "1" << QStringList();
    QTest::newRow("Assembly Location first") << false << "0" << QStringList() << "2"
                                             << QStringList{QStringLiteral("Assembly Workshop|-1")};
}

// A new work order opened as the main window's New opens it. WB-60 typed
// into "Manufactured product" and Tab, its composition taken (Yes), 2 typed
// as the quantity to build and Tab, the Assembly Location chosen with the
// mouse, before the assembly or after the quantity; then F9. Typed first,
// the assembly's components are checked at Main, where the work order
// would take them from then, and the strip holds a notice of each line; the
// quantity to build adds none; the Assembly Location chosen checks them
// again at the workshop, each line cut before getting back its composition
// quantity as far as the workshop holds it, and what Main's check told of
// the lines the workshop holds enough of is withdrawn. The box at the save
// tells only the top, once; the save asks nothing about the composition,
// takes the components out of the workshop and builds the benches there;
// the bench's composition stays one top, four legs and one vise.
void TestRoadWorkOrderStock::componentsCheckedWhereTheyLeave()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, assemblyFirst);
    QFETCH(QString, negativeStock);
    QFETCH(QStringList, atMain);
    QFETCH(QString, tops);
    QFETCH(QStringList, topsLeft);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, viewsWithTheirSources({QStringLiteral("Stock"), QStringLiteral("OnOrder"),
                                                              QStringLiteral("pAllocated"), QStringLiteral("InvPay")}));
    fx.script(QString::fromLatin1(workshopRows));
    modINI::WriteIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), QStringLiteral("CompanyForm"),
                          QStringLiteral("NegativeStock"), negativeStock);
    Answers answers;
    answers.byText.insert(kComposition, Dialogs::Yes);
    // Asked, Yes would store what the lines hold as the composition.
    answers.byText.insert(kSaveComposition, Dialogs::Yes);
    // The box of the notices at the save.
    answers.byText.insert(QStringLiteral("units of this product"), Dialogs::Ok);
    const QStringList built = {QStringLiteral("TOP|") + tops, QStringLiteral("LEG|8"), QStringLiteral("VISE|2")};
    const QString topShort = absent(QStringLiteral("TOP"), 1);

    InvoiceORequest r;
    r.pbRegim = QStringLiteral("WorkOrder");
    r.pbManufacture = true;
    QStringList shownBeforeTheLocation, heldBeforeTheLocation, shownBeforeTheSave, heldBeforeTheSave;
    QString assemblyName;
    const bool shown = inModal<InvoiceO>([&] { CommandRegistry::instance().openEditor(r); }, [&](InvoiceO *w) {
        QVERIFY(!w->cmbWarehouse->isVisible());
        Person person;
        if (!assemblyFirst)
            person.chooseEntry(w->cmbWarehouseD, QStringLiteral("Assembly Workshop"));
        person.click(w->txtProductNomer)
            .key(Qt::Key_A, Qt::ControlModifier)
            .type(QStringLiteral("WB-60"))
            .key(Qt::Key_Tab)
            .then([&] { assemblyName = w->txtProductName->text(); })
            .click(w->txtQuantity)
            .key(Qt::Key_A, Qt::ControlModifier)
            .type(QStringLiteral("2"))
            .key(Qt::Key_Tab);
        if (assemblyFirst)
            person
                .then([&] {
                    shownBeforeTheLocation = lineQuantities(w->grdDataGrid);
                    heldBeforeTheLocation = heldNotices(w);
                })
                .chooseEntry(w->cmbWarehouseD, QStringLiteral("Assembly Workshop"));
        person
            .then([&] {
                shownBeforeTheSave = lineQuantities(w->grdDataGrid);
                heldBeforeTheSave = heldNotices(w);
                saveWindowShot(w, QStringLiteral("wo-stock-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
            })
            .key(Qt::Key_F9)
            .act();
        settle();
        QVERIFY2(!w->cmdUpdate->isEnabled(), qPrintable(answers.asked.join(u'|')));
        QCOMPARE(lineQuantities(w->grdDataGrid), built);
    });
    QVERIFY(shown);
    QCOMPARE(assemblyName, QStringLiteral("Work bench"));
    if (assemblyFirst) {
        QCOMPARE(shownBeforeTheLocation, negativeStock == QLatin1String("1")
                                             ? (QStringList{QStringLiteral("TOP|0"), QStringLiteral("LEG|0"),
                                                            QStringLiteral("VISE|0")})
                                             : (QStringList{QStringLiteral("TOP|2"), QStringLiteral("LEG|8"),
                                                            QStringLiteral("VISE|2")}));
        QCOMPARE(heldBeforeTheLocation, atMain);
    }
    QCOMPARE(shownBeforeTheSave, built);
    // What is short where the components leave, once per line: the top.
    QCOMPARE(heldBeforeTheSave, QStringList{inTheStrip(topShort)});
    QCOMPARE(answers.asked.filter(QStringLiteral("units of this product")), QStringList{topShort});
    QVERIFY2(!answers.asked.contains(kSaveComposition), qPrintable(answers.asked.join(u'|')));
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(u'|')));
    // The components leave the workshop, where the benches are built.
    // As the engine's own client reads them, quantities in hundredths.
    QCOMPARE(TestSupport::clientRows(fx, QStringLiteral("select ProductCode, cast(round(Quantity*100) as integer), Warehouse "
                                                        "from InvoiceDetail order by InvDetKey")),
             (QStringList{QStringLiteral("TOP|%1|2").arg(tops.toInt() * 100), QStringLiteral("LEG|800|2"),
                          QStringLiteral("VISE|200|2")}));
    QCOMPARE(TestSupport::clientRows(fx, QStringLiteral("select cast(round(ToDayReceiv*100) as integer), Warehouse from "
                                                        "ReceiverDetail where ReceiverNomer='m'")),
             QStringList{QStringLiteral("200|2")});
    QCOMPARE(TestSupport::clientRows(fx, QStringLiteral("select Component, cast(round(Quantity*100) as integer) from "
                                                        "ProductSet where ProductGroup=4 order by PKey")),
             (QStringList{QStringLiteral("1|100"), QStringLiteral("2|400"), QStringLiteral("3|100")}));
    QCOMPARE(onHandPerLocation(1), topsLeft);
    QCOMPARE(onHandPerLocation(4), QStringList{QStringLiteral("Assembly Workshop|2")});
}

}

TRO_TEST_MAIN(roadworkstock::TestRoadWorkOrderStock)

#include "tst_roadworkorderstock.moc"
