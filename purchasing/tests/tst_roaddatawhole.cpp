// Roads that keep the data whole, walked through the windows as start-up
// opens them, on both engines:
//  - a bar code is held by one item only: an item added from a purchase
//    order line whose typed text is another item's bar code gets none, also
//    when another workstation gives that code away while the question
//    "is absent" waits for its answer;
//  - the new adjustment opens without a warning of the text routines;
//  - a purchase order whose total rounds to zero shows "0.00" on screen, on
//    its page (also in the "Total & Currency" field) and in its list.
#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "core/EditorRequests.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "items/ui/ItemsCommands.h"
#include "items/ui/ProduDet.h"
#include "masterdata/ui/CustomerListN.h"
#include "masterdata/ui/MasterDataCommands.h"
#include "platform/Dialogs.h"
#include "purchasing/POrderDocument.h"
#include "purchasing/ui/POrder.h"
#include "purchasing/ui/PurchasingCommands.h"
#include "purchasing/ui/frmAdjust.h"
#include "rendering/tests/PreviewPages.h"
#include "rendering/ui/PreviewCommands.h"
#include "sales/ui/SalesLineModel.h"
#include "templates/defaults/DefaultLayouts.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"
#include "testsupport/WindowShot.h"
#include "workorders/ui/dlgYesNo.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QtTest>

namespace roadwhole {

// The views the item list and the order's stock figures read.
QStringList stockViews()
{
    return viewsWithTheirSources({QStringLiteral("Stock"), QStringLiteral("OnOrder"), QStringLiteral("pAllocated"),
                                  QStringLiteral("POrderPay"), QStringLiteral("ReceivPay"), QStringLiteral("VendorBalance")});
}

void nailShop(const SharedConnectionFixture &fx)
{
    fx.exec(QStringLiteral("INSERT INTO Warehouse (WarehouseName, FullName) VALUES ('Main','Main'),('Van','Van')"));
    fx.exec(QStringLiteral("INSERT INTO Currencies (CurrCode, ExchangeRate) VALUES ('USD',1)"));
    fx.exec(QStringLiteral("INSERT INTO Status (StatusCode, StatusName) VALUES (0,'Approved'),(1,'Waiting'),(2,'Cancel')"));
    fx.exec(QStringLiteral("INSERT INTO Vendor (VendorNomer, CompanyName, FullName) VALUES ('Nail Co','Nail Company','Nail Co')"));
    fx.exec(QStringLiteral("INSERT INTO Product (ProductName, FullName, InvDescription, PODescription, ProdType, YourCost) "
                           "VALUES ('NAILS','NAILS','Nails 40 mm','Nails 40 mm',2,3)"));
}

// Clicks the button of a grid cell (the item list of a line), as the mouse does.
void clickLineButton(QTableView *grid, int row, int column)
{
    const QRect rect = grid->visualRect(grid->model()->index(row, column));
    RoadSteps::click(grid->viewport(), SalesLineDelegate::buttonRect(rect).center());
}

// The bar code of NAILS given in the item editor opened from the item list
// of the purchase order line: the list's row of NAILS clicked, Edit, the
// code typed into "Bar code", OK; the list then closed without a choice.
void giveNailsTheCodeFromTheLineItemList(POrder *w, const QString &code, bool &edited)
{
    RoadSteps::whenShown<CustomerListN>([&](CustomerListN *list) {
        // Closed whatever the steps found, so that none waits for a user.
        struct Closing
        {
            QDialog *d;
            ~Closing()
            {
                RoadSteps::settle();
                if (d->isVisible())
                    d->done(QDialog::Rejected);
            }
        } closing{list};
        RoadSteps::activate(list);
        const int row = RoadSteps::rowShowing(list->DataGrid1->model(), QStringLiteral("NAILS"));
        QVERIFY2(row >= 0, "the item list does not show NAILS");
        RoadSteps::clickCell(list->DataGrid1, row, 1);
        RoadSteps::whenShown<ProduDet>([&](ProduDet *editor) {
            Closing closingEditor{editor};
            RoadSteps::activate(editor);
            QCOMPARE(editor->txtProductName->text(), QStringLiteral("NAILS"));
            RoadSteps::typeInto(editor->txtProductCode, code);
            RoadSteps::click(editor->cmdOK);
            edited = true;
        });
        RoadSteps::click(list->cmdEdit);
        RoadSteps::settle();
        RoadSteps::click(list->cmdClose);
    });
    clickLineButton(w->grdDataGrid, 0, POLineCol::ProductCode);
    RoadSteps::settle();
}

// The default print layout of the purchase order with the field "Total &
// Currency" added to its footer, beside the caption "With currency:", as a
// user adds it in the designer.
QString zeroTotalLayout()
{
    return ModuleSQL::DefaultPOrderLayout()
        + QStringLiteral("picFooter,label,21,1400,5400,288,1500,-2147483643,0,norm,norm,Arial,8,With currency:,,0,data,norm,0\r\n"
                         "picFooter,field,23,1400,7000,288,2500,-2147483643,0,norm,norm,Arial,8,Total & Currency,aTotalCurr,1,,norm,0\r\n");
}

}

class TestRoadDataWhole : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
        Module1::QtyDecimals = 2;
        registerItemsCommands(CommandRegistry::instance(), AppContext::current());
        registerMasterDataCommands(CommandRegistry::instance(), AppContext::current());
        registerPurchasingCommands(CommandRegistry::instance(), AppContext::current());
        Rendering::registerRenderingCommands(CommandRegistry::instance(), AppContext::current());
        installYesNoQuestion();
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init()
    {
        RoadSteps::logInAsAdmin();
        // A text routine given fewer values than its text asks for writes
        // its warning to the error output: here it fails the test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^QString::arg")));
    }

    void barCodeHeldOnce_data();
    void barCodeHeldOnce();
    void adjustmentOpens();
    void totalRoundingToZero();
};

void TestRoadDataWhole::barCodeHeldOnce_data()
{
    QTest::addColumn<QString>("way");
    // The walk of one user: the code given to NAILS from the line's item
    // list, then the order saved with F9.
    QTest::newRow("given from the line's item list") << QStringLiteral("item list");
    // Another workstation gives NAILS the code while this one's question
    // waits for its answer.
    QTest::newRow("given by another workstation meanwhile") << QStringLiteral("workstation");
}

// ZZBAR1 typed on a purchase order line matches no item. NAILS gets the bar
// code ZZBAR1; the order is saved with F9 and "is absent" answered Yes: the
// item ZZBAR1 is added without a bar code, NAILS keeps its own, and the
// line points to the new item.
void TestRoadDataWhole::barCodeHeldOnce()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, way);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadwhole::stockViews());
    roadwhole::nailShop(fx);
    ado::ConnectionPtr other = fx.db.openAnother();

    QStringList asked, unexpected;
    Dialogs::setResponder([&](const Dialogs::Request &r) {
        asked << r.text;
        Dialogs::Answer a;
        if (r.text.contains(QLatin1String("is absent in the Item list"))) {
            if (way == QLatin1String("workstation"))
                other->Execute(QStringLiteral("UPDATE Product SET ProductCode='ZZBAR1' WHERE FullName='NAILS'"));
            a.result = Dialogs::Yes;
            return a;
        }
        unexpected << r.text;
        a.result = r.kind == Dialogs::Request::Message ? Dialogs::defaultResult(r.buttons | r.defaultButton) : int(Dialogs::Cancel);
        return a;
    });
    struct Reset { ~Reset() { Dialogs::setResponder({}); } } reset;

    POrderRequest request;
    request.pbRegim = QStringLiteral("POrder");
    const bool shown = RoadSteps::inModal<POrder>([&] { CommandRegistry::instance().openEditor(request); }, [&](POrder *w) {
        RoadSteps::typeKeys(w, QStringLiteral("Nail Co"));
        QTest::keyClick(RoadSteps::focused(w), Qt::Key_Tab);
        QTableView *g = w->grdDataGrid;
        RoadSteps::typeCell(g, 0, POLineCol::ProductCode, QStringLiteral("ZZBAR1"), Qt::Key_Tab);
        QCOMPARE(RoadSteps::cell(g, 0, POLineCol::ProductCode), QStringLiteral("ZZBAR1"));
        if (way == QLatin1String("item list")) {
            bool edited = false;
            roadwhole::giveNailsTheCodeFromTheLineItemList(w, QStringLiteral("ZZBAR1"), edited);
            QVERIFY2(edited, "the item editor did not open from the line's item list");
            QCOMPARE(fx.rows(QStringLiteral("select FullName, ProductCode from Product")),
                     QStringList{QStringLiteral("NAILS|ZZBAR1")});
            QCOMPARE(RoadSteps::cell(g, 0, POLineCol::ProductCode), QStringLiteral("ZZBAR1"));
        }
        RoadSteps::typeCell(g, 0, POLineCol::Quantity, QStringLiteral("5"), Qt::Key_Tab);
        RoadSteps::typeCell(g, 0, POLineCol::UnitPrice, QStringLiteral("2"), Qt::Key_Tab);
        QTest::keyClick(RoadSteps::focused(w), Qt::Key_F9);
        RoadSteps::settle();
        QVERIFY2(!w->cmdUpdate->isEnabled(), qPrintable(asked.join(u'|')));
    });
    QVERIFY(shown);
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(u'|')));
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().startsWith(QStringLiteral("The Item:   ZZBAR1\r")), qPrintable(asked.first()));
    QCOMPARE(fx.rows(QStringLiteral("select FullName, coalesce(ProductCode,'') from Product order by ProductKey")),
             (QStringList{QStringLiteral("NAILS|ZZBAR1"), QStringLiteral("ZZBAR1|")}));
    QCOMPARE(fx.rows(QStringLiteral("select d.ProductCode, p.FullName, d.Quantity from POrderDetail d "
                                    "join Product p on p.ProductKey = d.ProductKey")),
             QStringList{QStringLiteral("ZZBAR1|ZZBAR1|5")});
}

// A new adjustment opened as its list's New opens it, at all locations and
// then at one: the lists show the stock, and nothing is written to the
// error output (init() fails the test on the warning of the text routines).
void TestRoadDataWhole::adjustmentOpens()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadwhole::stockViews());
    roadwhole::nailShop(fx);
    fx.exec(QStringLiteral("INSERT INTO Receiver (ReceiverNomer, TxnType, Status, Warehouse) VALUES ('R-1',0,0,2)"));
    fx.exec(QStringLiteral("INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ProductCode, ToDayReceiv, Warehouse, Status) "
                           "VALUES ('R-1',1,'NAILS',7,2,0)"));
    RoadSteps::Answers answers;
    answers.byText.insert(QStringLiteral("Are you sure you want to close the form without saving?"), Dialogs::Yes);

    ReceiverRequest request;
    request.pbRegim = QStringLiteral("Adjustment");
    request.pbNew = true;
    const bool shown = RoadSteps::inModal<frmAdjust>([&] { CommandRegistry::instance().openEditor(request); }, [&](frmAdjust *w) {
        QTableView *g = w->grdDataGrid;
        const int row = RoadSteps::rowShowing(g->model(), QStringLiteral("NAILS"));
        QVERIFY(row >= 0);
        const int onHand = RoadSteps::columnOf(g->model(), QStringLiteral("On Hand"));
        QCOMPARE(RoadSteps::cell(g, row, onHand), QStringLiteral("7.00"));
        RoadSteps::chooseEntry(w->cmbWarehouse, QStringLiteral("Van"));
        QCOMPARE(RoadSteps::cell(g, RoadSteps::rowShowing(g->model(), QStringLiteral("NAILS")), onHand), QStringLiteral("7.00"));
        RoadSteps::chooseEntry(w->cmbWarehouse, QStringLiteral("Main"));
        saveWindowShot(w, QStringLiteral("roaddatawhole-adjustment"));
        QCOMPARE(RoadSteps::cell(g, RoadSteps::rowShowing(g->model(), QStringLiteral("NAILS")), onHand), QStringLiteral("0.00"));
        RoadSteps::click(w->cmdClose);
    });
    QVERIFY(shown);
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(u'|')));
}

// A purchase order of 0.4 units at -0.01: its total, -0.004, rounds to
// zero. The total box, the printed page (the total and the total with its
// currency) and the order list all show "0.00", on both engines.
void TestRoadDataWhole::totalRoundingToZero()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadwhole::stockViews());
    roadwhole::nailShop(fx);
    // The order's layout, designed by the user: the default screen, and a
    // page with the total and the total with its currency.
    fx.exec(QStringLiteral("INSERT INTO Template (FormName, TemplateName, TemplatePrint, TemplateScreen, Inactive) "
                           "VALUES ('POrder','Totals',?,?,0)"),
            {roadwhole::zeroTotalLayout(), ModuleSQL::DefaultPOrderScreenLayout()});
    RoadSteps::Answers answers;
    answers.byText.insert(QStringLiteral("Are you sure you want to close the form without saving?"), Dialogs::Yes);

    QString typed, saved, stored;
    QStringList page, simple;
    POrderRequest request;
    request.pbRegim = QStringLiteral("POrder");
    const bool shown = RoadSteps::inModal<POrder>([&] { CommandRegistry::instance().openEditor(request); }, [&](POrder *w) {
        RoadSteps::typeKeys(w, QStringLiteral("Nail Co"));
        QTest::keyClick(RoadSteps::focused(w), Qt::Key_Tab);
        QTableView *g = w->grdDataGrid;
        RoadSteps::typeCell(g, 0, POLineCol::ProductCode, QStringLiteral("NAILS"), Qt::Key_Tab);
        RoadSteps::typeCell(g, 0, POLineCol::Quantity, QStringLiteral("0.4"), Qt::Key_Tab);
        RoadSteps::typeCell(g, 0, POLineCol::UnitPrice, QStringLiteral("-0.01"), Qt::Key_Tab);
        typed = RoadSteps::cell(g, 0, POLineCol::Extention) + u'|' + w->txtFields[17]->text();
        RoadSteps::click(w->cmdUpdate);
        RoadSteps::settle();
        QVERIFY2(!w->cmdUpdate->isEnabled(), qPrintable(answers.asked.join(u'|')));
        saved = RoadSteps::cell(g, 0, POLineCol::Extention) + u'|' + w->txtFields[17]->text();
        saveWindowShot(w, QStringLiteral("roaddatawhole-porder-total"));
        stored = fx.scalar(QStringLiteral("select Total from POrder")).toString();
        // The page of the order's layout ("Template"), then the fixed one ("Simple").
        RoadSteps::click(w->optTemplate);
        QVERIFY(w->optTemplate->isChecked());
        bool opened = false;
        page = PreviewPages::shownBy([&] { RoadSteps::click(w->cmdPreview); }, &opened);
        QVERIFY2(opened, "Template, then Preview: no preview opened");
        RoadSteps::click(w->optSimple);
        QVERIFY(w->optSimple->isChecked());
        opened = false;
        simple = PreviewPages::shownBy([&] { RoadSteps::click(w->cmdPreview); }, &opened);
        QVERIFY2(opened, "Simple, then Preview: no preview opened");
    });
    QVERIFY(shown);
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(u'|')));
    // The amount of the line and the total, as typed and once saved; the
    // order holds what the line makes.
    QCOMPARE(typed, QStringLiteral("0.00|0.00"));
    QCOMPARE(saved, QStringLiteral("0.00|0.00"));
    QCOMPARE(stored.toDouble(), -0.004);
    // The order's layout: the line's amount, the totals, and the total with
    // its currency (it has no symbol); the fixed page: its totals.
    const QString printed = page.join(u'|');
    QVERIFY2(PreviewPages::inOrder(page, {QStringLiteral("0.4"), QStringLiteral("Nails 40 mm"), QStringLiteral("-0.01"),
                                         QStringLiteral("0.00"), QStringLiteral("Total"), QStringLiteral("0.00"),
                                         QStringLiteral("With currency:"), QStringLiteral("0.00")}),
             qPrintable(printed));
    QVERIFY2(!page.contains(QStringLiteral("-0.00")), qPrintable(printed));
    QVERIFY2(PreviewPages::inOrder(simple, {QStringLiteral("Total:"), QStringLiteral("0.00")}), qPrintable(simple.join(u'|')));
    QVERIFY2(!simple.contains(QStringLiteral("-0.00")), qPrintable(simple.join(u'|')));
}

TRO_TEST_MAIN_ON_SCREEN(TestRoadDataWhole, "1024x768")

#include "tst_roaddatawhole.moc"
