// The buying road through the windows: a new vendor typed into the vendor
// editor, two items into the item editor, a purchase order for them (the
// vendor's number typed, items and quantities typed into the grid, one
// quantity typed over), previewed in its layout template and, with "Simple"
// clicked, in the fixed layout, then the order received in part at Main and the rest
// at the van, each time picked from the receipt's order list. After each
// step: the grid and totals on screen, the rows stored, and the stock per
// location as the item editor's "On Hand" drop-down shows it. A fully
// received order is no longer offered to a receipt; the purchase order
// list's button that pays the selected orders says so. The order's fixed
// page and the receipt's e-mailed page print the vendor's address whole.
#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "core/EditorRequests.h"
#include "core/Module1.h"
#include "core/DocumentOutputs.h"
#include "core/Session.h"
#include "encoders/tests/PdfTestTools.h"
#include "items/ui/ItemsCommands.h"
#include "items/ui/ProduDet.h"
#include "lists/ui/InvoiceList.h"
#include "lists/ui/InvoiceList1.h"
#include "mail/ui/MailCommands.h"
#include "mail/ui/SMTPmail.h"
#include "masterdata/ui/CustDet.h"
#include "masterdata/ui/CustomerList1.h"
#include "masterdata/ui/CustomerListN.h"
#include "masterdata/ui/MasterDataCommands.h"
#include "platform/Dialogs.h"
#include "purchasing/POrderDocument.h"
#include "purchasing/ReceiverDocument.h"
#include "purchasing/ui/POrder.h"
#include "purchasing/ui/PurchasingCommands.h"
#include "purchasing/ui/Receiver.h"
#include "rendering/tests/PreviewPages.h"
#include "rendering/ui/PreviewCommands.h"
#include "rendering/ui/frmPreviewNew.h"
#include "testsupport/RoadItemSteps.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"
#include "testsupport/WindowShot.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace roadbuy {

QStringList roadViews()
{
    return viewsWithTheirSources({QStringLiteral("Stock"), QStringLiteral("OnOrder"), QStringLiteral("pAllocated"), QStringLiteral("POrderPay"), QStringLiteral("ReceivPay"),
                                  QStringLiteral("VendorBalance")});
}

using RoadSteps::Answers;
using RoadSteps::cell;
using RoadSteps::listedOnHand;
using RoadSteps::onHandPerLocation;
using RoadSteps::rowShowing;
using RoadSteps::shownColumns;
using RoadSteps::typeBox;
using RoadSteps::typeCell;

// The order numbers the receipt's picker lists; picks `number` when given.
struct OrderPick
{
    QString number;
    QStringList listed;
    bool opened = false;
    void arm()
    {
        QTimer::singleShot(0, [this] {
            for (int i = 0; i < 300; ++i) {
                if (auto *p = qobject_cast<InvoiceList *>(QApplication::activeModalWidget())) {
                    opened = true;
                    QAbstractItemModel *m = p->DataGrid1->model();
                    int found = -1;
                    for (int r = 0; r < m->rowCount(); ++r)
                        for (int c = 0; c < m->columnCount(); ++c)
                            if (m->headerData(c, Qt::Horizontal).toString().endsWith(QLatin1String(" #"))) {
                                listed << m->data(m->index(r, c)).toString().trimmed();
                                if (listed.last() == number)
                                    found = r;
                                break;
                            }
                    if (found >= 0) {
                        RoadSteps::clickCell(p->DataGrid1, found, 1);
                        RoadSteps::click(p->button(QStringLiteral("cmdSelect")));
                    } else {
                        p->reject();
                    }
                    return;
                }
                QCoreApplication::processEvents();
            }
        });
    }
};

// The locations given as (name, full name) rows, one currency and the three
// document states.
void shopRows(const SharedConnectionFixture &fx, const QString &locations)
{
    fx.exec(QStringLiteral("INSERT INTO Warehouse (WarehouseName, FullName) VALUES ") + locations);
    fx.exec(QStringLiteral("INSERT INTO Currencies (CurrCode, ExchangeRate) VALUES ('USD',1)"));
    fx.exec(QStringLiteral("INSERT INTO Status (StatusCode, StatusName) VALUES (0,'Approved'),(1,'Waiting'),(2,'Cancel')"));
}

int itemKey(const SharedConnectionFixture &fx, const QString &code)
{
    return fx.scalar(QStringLiteral("select ProductKey from Product where FullName=?"), {code}).toInt();
}

// The texts of a saved HTML page as a reader sees them, one a line: each tag
// ends a text, blank texts left out.
QStringList htmlTexts(const QString &file)
{
    QFile page(file);
    if (!page.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(page.readAll());
    text.replace(QRegularExpression(QStringLiteral("<[^>]*>")), QStringLiteral("\n"));
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    QStringList shown;
    for (const QString &line : text.split(u'\n'))
        if (!line.trimmed().isEmpty())
            shown << line.trimmed();
    return shown;
}

}

using namespace roadbuy;

class TestRoadPurchasing : public QObject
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
        registerPurchasingCommands(CommandRegistry::instance(), AppContext::current());
        Rendering::registerRenderingCommands(CommandRegistry::instance(), AppContext::current());
        registerMailCommands(CommandRegistry::instance(), AppContext::current());
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init()
    {
        RoadSteps::logInAsAdmin();
        Module1::CompanySMTP.clear();
    }

    void vendorItemsOrderAndReceipts();
    void itemAddedFromAnOrderLine();
    void typedVendorKeptWhenTheLocationIsChosen_data();
    void typedVendorKeptWhenTheLocationIsChosen();
    void vendorTypedOrPickedFillsTheWholeHeader_data();
    void vendorTypedOrPickedFillsTheWholeHeader();
    void pagesPrintTheVendorsAddress_data();
    void pagesPrintTheVendorsAddress();
};

void TestRoadPurchasing::vendorItemsOrderAndReceipts()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadViews());
    shopRows(fx, QStringLiteral("('Main','Main'),('Van','Van')"));
    fx.exec(QStringLiteral("INSERT INTO Company (CompanyName) VALUES ('Harbour Tools')"));
    Answers answers;
    answers.byText.insert(QStringLiteral("Are you sure you want to replace records of this Receiving List?"), Dialogs::Yes);
    answers.byText.insert(QStringLiteral("Note the SMTP in settings of the  your Company"), Dialogs::Ok);

    // The vendor, typed into the vendor editor.
    {
        CustDet v;
        v.pbRegim = QStringLiteral("Vendor");
        v.pbNew = true;
        QVERIFY(v.Form_Load());
        v.show();
        typeBox(v.txtFields1.value(1), QStringLiteral("Timber Co"), Qt::Key_Tab);
        typeBox(v.txtFields1.value(0), QStringLiteral("Timber Company Ltd"), Qt::Key_Tab);
        QTest::mouseClick(v.cmdOK, Qt::LeftButton);
        QVERIFY2(answers.asked.isEmpty(), qPrintable(answers.asked.join(u'|')));
        QVERIFY(v.pbNeedSave);
    }
    QCOMPARE(fx.rows(QStringLiteral("select VendorNomer, FullName, CompanyName from Vendor")),
             QStringList{QStringLiteral("Timber Co|Timber Co|Timber Company Ltd")});

    // Two items, typed into the item editor.
    for (const auto &[code, cost] : {std::pair{QStringLiteral("PLANK"), QStringLiteral("4.5")},
                                     std::pair{QStringLiteral("BEAM"), QStringLiteral("12")}}) {
        ProduDet p;
        p.pbInvKey = -1;
        p.pbNew = true;
        QVERIFY(p.Form_Load());
        p.show();
        typeBox(p.txtProductName, code, Qt::Key_Tab);
        typeBox(p.txtYourCost, cost, Qt::Key_Tab);
        QTest::mouseClick(p.cmdOK, Qt::LeftButton);
        QVERIFY2(answers.asked.isEmpty(), qPrintable(answers.asked.join(u'|')));
    }
    const int plank = itemKey(fx, QStringLiteral("PLANK")), beam = itemKey(fx, QStringLiteral("BEAM"));
    QVERIFY(plank > 0 && beam > 0);

    // The item list stays open beside the documents, standing on the planks.
    CustomerList1 items;
    items.regim = QStringLiteral("Product");
    QVERIFY(items.Form_Load());
    items.resize(900, 400);
    items.show();
    const QStringList itemColumns = shownColumns(items.DataGrid1);
    QVERIFY(itemColumns.contains(QStringLiteral("On Hand")));
    RoadSteps::clickCell(items.DataGrid1, rowShowing(items.DataGrid1->model(), QStringLiteral("PLANK")), 1);
    QCOMPARE(listedOnHand(items, QStringLiteral("PLANK")), QStringLiteral("0"));

    // The purchase order: 30 planks typed, then 15 typed over them; 4 beams.
    QString orderNumber;
    {
        POrder w;
        w.pbRegim = QStringLiteral("POrder");
        w.pbNew = true;
        QVERIFY(w.Form_Load());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        typeBox(w.txtVendorNomer, QStringLiteral("Timber Co"), Qt::Key_Tab);
        QCOMPARE(w.txtCompanyName->text(), QStringLiteral("Timber Company Ltd"));
        QTableView *g = w.grdDataGrid;
        typeCell(g, 0, POLineCol::ProductCode, QStringLiteral("PLANK"));
        typeCell(g, 0, POLineCol::Quantity, QStringLiteral("30"));
        QCOMPARE(cell(g, 0, POLineCol::Quantity), QStringLiteral("30"));
        typeCell(g, 0, POLineCol::Quantity, QStringLiteral("15"), Qt::Key_Tab);
        QCOMPARE(cell(g, 0, POLineCol::Quantity), QStringLiteral("15"));
        typeCell(g, 0, POLineCol::UnitPrice, QStringLiteral("4.5"), Qt::Key_Tab);
        if (g->model()->rowCount() < 2)
            QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
        typeCell(g, 1, POLineCol::ProductCode, QStringLiteral("BEAM"));
        typeCell(g, 1, POLineCol::Quantity, QStringLiteral("4"));
        QCOMPARE(cell(g, 1, POLineCol::Quantity), QStringLiteral("4"));
        typeCell(g, 1, POLineCol::UnitPrice, QStringLiteral("12"), Qt::Key_Tab);
        QCOMPARE(w.txtFields[17]->text(), QStringLiteral("115.50"));
        orderNumber = w.txtFields[1]->text();
        QTest::mouseClick(w.cmdUpdate, Qt::LeftButton);
        QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(u'|')));
        QVERIFY(!w.cmdUpdate->isEnabled());

        // The printed page: the vendor, both lines and the total.
        bool opened = false;
        const QStringList page = PreviewPages::shownBy([&] { QTest::mouseClick(w.cmdPreview, Qt::LeftButton); }, &opened);
        QVERIFY(opened);
        const QString printed = page.join(u'|');
        QVERIFY2(PreviewPages::inOrder(page, {QStringLiteral("Timber Co"), QStringLiteral("Timber Company Ltd")}), qPrintable(printed));
        QVERIFY2(PreviewPages::inOrder(page, {QStringLiteral("PLANK"), QStringLiteral("15"), QStringLiteral("4.50"), QStringLiteral("67.50"),
                                             QStringLiteral("BEAM"), QStringLiteral("4"), QStringLiteral("12.00"), QStringLiteral("48.00"),
                                             QStringLiteral("Total:"), QStringLiteral("115.50")}),
                 qPrintable(printed));
        QVERIFY2(!page.contains(QStringLiteral("30")), qPrintable(printed));

        // "Simple" clicked, then Preview: the order in the fixed layout.
        QTest::mouseClick(w.optSimple, Qt::LeftButton, {}, QPoint(4, w.optSimple->height() / 2));
        QVERIFY(w.optSimple->isChecked());
        opened = false;
        const QStringList simple = PreviewPages::shownBy([&] { QTest::mouseClick(w.cmdPreview, Qt::LeftButton); }, &opened);
        QVERIFY2(opened, "Simple, then Preview: no preview opened");
        QVERIFY2(PreviewPages::inOrder(simple, {QStringLiteral("Timber Co"), QStringLiteral("Timber Company Ltd"),
                                               QStringLiteral("PLANK"), QStringLiteral("15"), QStringLiteral("4.50"),
                                               QStringLiteral("67.50"), QStringLiteral("BEAM"), QStringLiteral("4"),
                                               QStringLiteral("12.00"), QStringLiteral("48.00"), QStringLiteral("Total:")})
                     && simple.contains(QStringLiteral("115.50")),
                 qPrintable(simple.join(u'|')));

        // E-mail with no mail server set: that one message, and no page
        // written for the mail.
        const QStringList before = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
        answers.asked.clear();
        QTest::mouseClick(w.cmdEmail, Qt::LeftButton);
        QCOMPARE(answers.asked, QStringList{QStringLiteral("Note the SMTP in settings of the  your Company")});
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name), before);
        const QString pageFile = DocumentOutput::mailPageFile(QStringLiteral("POrder"));
        QVERIFY2(!QFileInfo::exists(pageFile), qPrintable(pageFile + QStringLiteral(" was written")));
        answers.asked.clear();
    }
    QCOMPARE(fx.rows(QStringLiteral("select ProductCode, Quantity, UnitPrice from POrderDetail order by POrdDetKey")),
             (QStringList{QStringLiteral("PLANK|15|4.5"), QStringLiteral("BEAM|4|12")}));

    // The first receipt at Main: 10 planks and every beam.
    auto receive = [&](const QString &location, const QStringList &proposed, const QList<QPair<int, QString>> &typed,
                       const QStringList &printed) {
        Receiver r;
        r.pbRegim = QStringLiteral("Receiver");
        r.pbNew = true;
        QVERIFY(r.Form_Load());
        r.show();
        QVERIFY(QTest::qWaitForWindowExposed(&r));
        typeBox(r.txtVendorNomer, QStringLiteral("Timber Co"), Qt::Key_Tab);
        RoadSteps::chooseEntry(r.cmbWarehouse, location);
        OrderPick pick{orderNumber};
        pick.arm();
        QTest::mouseClick(r.cmdPOrder, Qt::LeftButton);
        QVERIFY(pick.opened);
        QVERIFY2(pick.listed.contains(orderNumber), qPrintable(pick.listed.join(u'|')));
        QTableView *g = r.grdDataGrid;
        QStringList lines;
        for (int row = 0; row < g->model()->rowCount(); ++row)
            if (!cell(g, row, RecvCol::ProductCode).isEmpty())
                lines << cell(g, row, RecvCol::ProductCode) + QLatin1Char('|') + cell(g, row, RecvCol::ToDayReceiv);
        QCOMPARE(lines, proposed);
        for (const auto &[row, qty] : typed) {
            typeCell(g, row, RecvCol::ToDayReceiv, qty, Qt::Key_Tab);
            QCOMPARE(cell(g, row, RecvCol::ToDayReceiv), qty + QStringLiteral(".00"));
        }
        QTest::mouseClick(r.cmdUpdate, Qt::LeftButton);
        QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(u'|')));
        QVERIFY(!r.cmdUpdate->isEnabled());
        bool opened = false;
        const QStringList page = PreviewPages::shownBy([&] { QTest::mouseClick(r.cmdPreview, Qt::LeftButton); }, &opened);
        QVERIFY(opened);
        QVERIFY2(PreviewPages::inOrder(page, printed), qPrintable(page.join(u'|')));
    };
    // The printed receipt: quantity, cost and amount of each line, then the total.
    receive(QStringLiteral("Main"), {QStringLiteral("PLANK|15.00"), QStringLiteral("BEAM|4.00")}, {{0, QStringLiteral("10")}},
            {QStringLiteral("Timber Company Ltd"), QStringLiteral("10"), QStringLiteral("4.50"), QStringLiteral("45.00"),
             QStringLiteral("PLANK"), QStringLiteral("4"), QStringLiteral("12.00"), QStringLiteral("48.00"), QStringLiteral("BEAM"),
             QStringLiteral("Total"), QStringLiteral("93.00")});
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(onHandPerLocation(plank), QStringList{QStringLiteral("Main|10")});
    QCOMPARE(onHandPerLocation(beam), QStringList{QStringLiteral("Main|4")});
    // The open item list shows the new stock, with its columns and its row.
    QTRY_COMPARE(listedOnHand(items, QStringLiteral("PLANK")), QStringLiteral("10"));
    QCOMPARE(shownColumns(items.DataGrid1), itemColumns);

    // The rest, received at the van.
    receive(QStringLiteral("Van"), {QStringLiteral("PLANK|5.00"), QStringLiteral("BEAM|0.00")}, {},
            {QStringLiteral("Timber Company Ltd"), QStringLiteral("5"), QStringLiteral("4.50"), QStringLiteral("22.50"),
             QStringLiteral("PLANK"), QStringLiteral("Total"), QStringLiteral("22.50")});
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(onHandPerLocation(plank), (QStringList{QStringLiteral("Main|10"), QStringLiteral("Van|5")}));
    QTRY_COMPARE(listedOnHand(items, QStringLiteral("PLANK")), QStringLiteral("15"));
    QCOMPARE(shownColumns(items.DataGrid1), itemColumns);
    QCOMPARE(onHandPerLocation(beam), QStringList{QStringLiteral("Main|4")});

    // The order is received in full: a new receipt does not offer it.
    {
        Receiver r;
        r.pbRegim = QStringLiteral("Receiver");
        r.pbNew = true;
        QVERIFY(r.Form_Load());
        r.show();
        typeBox(r.txtVendorNomer, QStringLiteral("Timber Co"), Qt::Key_Tab);
        OrderPick pick{orderNumber};
        pick.arm();
        QTest::mouseClick(r.cmdPOrder, Qt::LeftButton);
        QVERIFY(pick.opened);
        QVERIFY2(!pick.listed.contains(orderNumber), qPrintable(pick.listed.join(u'|')));
        r.SetChanged(false);
    }

    // The purchase order list: its button for the selected orders creates
    // payments and says so.
    {
        InvoiceList1 list;
        list.regim = QStringLiteral("POrder");
        QVERIFY(list.Form_Load());
        list.show();
        QPushButton *pay = list.findChild<QPushButton *>(QStringLiteral("cmdInvoice"));
        QVERIFY(pay);
        QCOMPARE(pay->text(), QStringLiteral("Pa&yments"));
        QCOMPARE(pay->toolTip(), QStringLiteral("Create Payments for POs"));
    }
}

// A code the item list does not hold, typed into an order line: the save
// offers to add the item, and the item added answered Yes is found by that
// code, as name and as code.
void TestRoadPurchasing::itemAddedFromAnOrderLine()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadViews());
    shopRows(fx, QStringLiteral("('Main','Main')"));
    fx.exec(QStringLiteral("INSERT INTO Vendor (VendorNomer, CompanyName, FullName) VALUES ('Seal Co','Seal Company','Seal Co')"));
    Answers answers;
    answers.byText.insert(QStringLiteral("is absent in the Item list"), Dialogs::Yes);

    POrder w;
    w.pbRegim = QStringLiteral("POrder");
    w.pbNew = true;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    typeBox(w.txtVendorNomer, QStringLiteral("Seal Co"), Qt::Key_Tab);
    QTableView *g = w.grdDataGrid;
    typeCell(g, 0, POLineCol::ProductCode, QStringLiteral("GASKET-9"));
    typeCell(g, 0, POLineCol::Quantity, QStringLiteral("10"), Qt::Key_Tab);
    typeCell(g, 0, POLineCol::UnitPrice, QStringLiteral("3.25"), Qt::Key_Tab);
    QTest::mouseClick(w.cmdUpdate, Qt::LeftButton);
    QCOMPARE(answers.asked.size(), 1);
    QVERIFY2(answers.asked.first().startsWith(QStringLiteral("The Item:   GASKET-9\r")), qPrintable(answers.asked.first()));
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(u'|')));
    QVERIFY(!w.cmdUpdate->isEnabled());
    QCOMPARE(fx.rows(QStringLiteral("select ProductCode, ProductName, FullName, YourCost from Product")),
             QStringList{QStringLiteral("GASKET-9|GASKET-9|GASKET-9|3.25")});
    QCOMPARE(fx.rows(QStringLiteral("select d.ProductCode, d.Quantity from POrderDetail d join Product p "
                                    "on p.ProductKey = d.ProductKey")),
             QStringList{QStringLiteral("GASKET-9|10")});
}

void TestRoadPurchasing::typedVendorKeptWhenTheLocationIsChosen_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("mouse") << QStringLiteral("mouse");
    QTest::newRow("keyboard") << QStringLiteral("keyboard");
}

// A new purchase order opened as the main window opens it, its screen
// layout showing the location: the vendor's number typed where the focus
// stands, then the location chosen with the
// mouse (a click on the combo and on the entry) or the keyboard (Tab on to
// the combo, Alt+Down, the arrows, Enter). The vendor typed stays, with its
// company, and the saved order carries both.
void TestRoadPurchasing::typedVendorKeptWhenTheLocationIsChosen()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, way);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadViews());
    shopRows(fx, QStringLiteral("('Main','Main'),('Van','Van')"));
    fx.exec(QStringLiteral("INSERT INTO Vendor (VendorNomer, FullName, CompanyName) VALUES ('Timber Co','Timber Co','Timber Company Ltd')"));
    fx.exec(QStringLiteral("INSERT INTO Product (ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, SalesPrice, YourCost, HoldSales) "
                           "VALUES ('PLANK','PLANK','PLANK','Plank',2,1,9,4.5,0)"));
    // The order's screen layout shows its location.
    fx.exec(QStringLiteral("UPDATE Template SET Inactive=1 WHERE FormName='POrder'"));
    fx.exec(QStringLiteral("INSERT INTO Template (FormName, TemplateName, TemplateScreen, Inactive) VALUES ('POrder','Located',?,0)"),
            {QStringLiteral("scrHead,check,26,1,Item\r\nscrHead,check,29,1,Qty\r\nscrHead,check,17,1,Location\r\n")});
    Answers answers;

    POrderRequest r;
    r.pbRegim = QStringLiteral("POrder");
    const bool shown = RoadSteps::inModal<POrder>([&] { CommandRegistry::instance().openEditor(r); }, [&](POrder *w) {
        QCOMPARE(QApplication::focusWidget(), w->txtVendorNomer);
        RoadSteps::typeKeys(w, QStringLiteral("Timber Co"));
        if (way == QLatin1String("mouse")) {
            RoadSteps::chooseEntry(w->cmbWarehouse, QStringLiteral("Van"));
        } else {
            RoadSteps::tabTo(w->cmbWarehouse);
            RoadSteps::chooseEntry(w->cmbWarehouse, QStringLiteral("Van"), QStringLiteral("keyboard"));
        }
        QCOMPARE(w->txtVendorNomer->text(), QStringLiteral("Timber Co"));
        QCOMPARE(w->txtCompanyName->text(), QStringLiteral("Timber Company Ltd"));
        typeCell(w->grdDataGrid, 0, POLineCol::ProductCode, QStringLiteral("PLANK"));
        RoadSteps::click(w->cmdUpdate);
        RoadSteps::settle();
        QVERIFY2(!w->cmdUpdate->isEnabled(), qPrintable(answers.asked.join(u'|')));
        QCOMPARE(w->txtVendorNomer->text(), QStringLiteral("Timber Co"));
    });
    QVERIFY(shown);
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(u'|')));
    QCOMPARE(fx.rows(QStringLiteral("select v.VendorNomer, w.WarehouseName from POrder p join Vendor v on v.VendorKey = p.Vendor "
                                    "join Warehouse w on w.PKey = p.Warehouse")),
             QStringList{QStringLiteral("Timber Co|Van")});
}

void TestRoadPurchasing::vendorTypedOrPickedFillsTheWholeHeader_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("terms"); // chosen in the terms box afterwards ("": the vendor's)
    QTest::newRow("number typed, Tab") << QStringLiteral("Tab") << QString();
    QTest::newRow("number typed, Enter") << QStringLiteral("Enter") << QString();
    QTest::newRow("picked with ...") << QStringLiteral("picked") << QString();
    QTest::newRow("number typed, other terms chosen") << QStringLiteral("Tab") << QStringLiteral("Due on receipt");
}

// A new purchase order opened as the main window opens it; the vendor taken
// by its number typed where the focus stands and left with Tab or Enter, or
// picked from the vendor list ("..."). Either way the order takes the
// vendor's bill-to address, terms, discount, currency, salesperson and
// notes: the boxes show them, the saved row holds them (the terms by key and
// by name) and the fixed page ("Simple") prints the address under the
// vendor's name and the terms.
void TestRoadPurchasing::vendorTypedOrPickedFillsTheWholeHeader()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, way);
    QFETCH(QString, terms);
    TestSupport::ProgramDir dir;
    // The views of the order and of the vendor list.
    SharedConnectionFixture fx(engine, roadViews() + viewsWithTheirSources({QStringLiteral("VendorBalance0")}));
    shopRows(fx, QStringLiteral("('Main','Main')"));
    fx.exec(QStringLiteral("INSERT INTO Currencies (CurrCode, ExchangeRate) VALUES ('EUR',1)"));
    fx.exec(QStringLiteral("INSERT INTO PaymentTerms (PaymentTerm) VALUES ('Due on receipt'),('Net 30')"));
    const int net30 = fx.scalar(QStringLiteral("select PKey from PaymentTerms where PaymentTerm='Net 30'")).toInt();
    const int euro = fx.scalar(QStringLiteral("select PKey from Currencies where CurrCode='EUR'")).toInt();
    fx.exec(QStringLiteral("INSERT INTO Vendor (VendorNomer, FullName, CompanyName, BillingAddress1, BillingAddress2, "
                           "BillingCity, BillingState, BillingPostalCode, BillingCountry, Terms, CurrBalance, CurrKey, "
                           "Salesperson, PrintNotesSt, Comments) VALUES ('Timber Co','Timber Co','Timber Company Ltd',"
                           "'12 Mill Road','Gate 2','Dayton','OH','45402','USA',?,5,?,'Rita',1,'Deliver to the back door')"),
            {net30, euro});
    fx.exec(QStringLiteral("INSERT INTO Product (ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, SalesPrice, YourCost, HoldSales) "
                           "VALUES ('PLANK','PLANK','PLANK','Plank',2,1,9,4.5,0)"));
    Answers answers;

    QStringList shown, page;
    POrderRequest r;
    r.pbRegim = QStringLiteral("POrder");
    const bool opened = RoadSteps::inModal<POrder>([&] { CommandRegistry::instance().openEditor(r); }, [&](POrder *w) {
        QCOMPARE(QApplication::focusWidget(), w->txtVendorNomer);
        if (way == QLatin1String("picked")) {
            bool picked = false;
            RoadSteps::whenShown<CustomerListN>([&](CustomerListN *list) {
                // Closed whatever the steps found, so that none waits for a user.
                const auto closing = qScopeGuard([list] {
                    RoadSteps::settle();
                    if (list->isVisible())
                        list->done(QDialog::Rejected);
                });
                RoadSteps::activate(list);
                const int row = rowShowing(list->DataGrid1->model(), QStringLiteral("Timber Co"));
                QVERIFY2(row >= 0, "the vendor list does not show Timber Co");
                RoadSteps::clickCell(list->DataGrid1, row, 1);
                RoadSteps::click(list->cmdSelect);
                picked = true;
            });
            RoadSteps::click(w->cmdVendor);
            RoadSteps::settle();
            QVERIFY2(picked, "the vendor list did not open");
        } else {
            RoadSteps::typeKeys(w, QStringLiteral("Timber Co"));
            QTest::keyClick(RoadSteps::focused(w), way == QLatin1String("Tab") ? Qt::Key_Tab : Qt::Key_Return);
            RoadSteps::settle();
        }
        saveWindowShot(w, QStringLiteral("roadpurchasing-vendor-") + way);
        shown << w->txtVendorNomer->text() << w->txtCompanyName->text();
        for (int box : {30, 29, 28, 27, 31})
            shown << w->txtFields[box]->text();
        shown << w->cmbPaymentTerms->currentText() << w->cmbCurrency->currentText() << w->txtFields[2]->text();
        if (!terms.isEmpty())
            RoadSteps::chooseEntry(w->cmbPaymentTerms, terms);
        typeCell(w->grdDataGrid, 0, POLineCol::ProductCode, QStringLiteral("PLANK"));
        typeCell(w->grdDataGrid, 0, POLineCol::Quantity, QStringLiteral("10"), Qt::Key_Tab);
        RoadSteps::click(w->cmdUpdate);
        RoadSteps::settle();
        QVERIFY2(!w->cmdUpdate->isEnabled(), qPrintable(answers.asked.join(u'|')));
        RoadSteps::click(w->optSimple);
        QVERIFY(w->optSimple->isChecked());
        bool previewed = false;
        page = PreviewPages::shownBy([&] { RoadSteps::click(w->cmdPreview); }, &previewed);
        QVERIFY2(previewed, "Simple, then Preview: no preview opened");
    });
    QVERIFY(opened);
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(u'|')));
    QCOMPARE(shown, (QStringList{QStringLiteral("Timber Co"), QStringLiteral("Timber Company Ltd"), QStringLiteral("12 Mill Road"),
                                 QStringLiteral("Gate 2"), QString(), QStringLiteral("Dayton"), QStringLiteral("OH USA 45402"),
                                 QStringLiteral("Net 30"), QStringLiteral("EUR"), QStringLiteral("Rita")}));
    const QString term = terms.isEmpty() ? QStringLiteral("Net 30") : terms;
    const int termKey = fx.scalar(QStringLiteral("select PKey from PaymentTerms where PaymentTerm='%1'").arg(term)).toInt();
    QCOMPARE(fx.rows(QStringLiteral("select v.VendorNomer, p.BillAddress1, p.BillAddress2, p.BillAddress4, p.BillAddress5, "
                                    "p.TermPkey, p.Terms, p.DiscountProc, p.CurrKey, p.Salesperson, p.Comments "
                                    "from POrder p join Vendor v on v.VendorKey = p.Vendor")),
             QStringList{QStringLiteral("Timber Co|12 Mill Road|Gate 2|Dayton|OH USA 45402|%1|%2|5|%3|Rita|Deliver to the back door")
                             .arg(termKey)
                             .arg(term)
                             .arg(euro)});
    QVERIFY2(PreviewPages::inOrder(page, {QStringLiteral("Timber Company Ltd"), QStringLiteral("12 Mill Road"),
                                         QStringLiteral("Gate 2"), QStringLiteral("Dayton"), QStringLiteral("OH USA 45402")}),
             qPrintable(page.join(u'|')));
    // The vendor's terms, on the page beside "Payment Terms:".
    QVERIFY2(PreviewPages::inOrder(page, {QStringLiteral("Payment Terms:"), term}),
             qPrintable(page.join(u'|')));
}

void TestRoadPurchasing::pagesPrintTheVendorsAddress_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QStringList>("address"); // under the vendor's name
    // The order prints the bill-to lines it took from the vendor and keeps;
    // a receipt keeps none and prints the vendor's whole address, packed as
    // an invoice packs a customer's.
    QTest::newRow("purchase order, fixed page") << "POrder"
                                                << QStringList{"12 Mill Road", "Gate 2", "Dayton", "OH USA 45402"};
    QTest::newRow("item receipt, e-mailed page")
        << "Receiver" << QStringList{"12 Mill Road", "Gate 2", "Dayton", "OH", "45402, USA"};
}

// A vendor whose address has a city, a state, a postal code and a country.
// New purchase order (item receipt) › the vendor's number typed where the
// focus stands, Tab › PLANK and 10 typed into the first line › Save.
// The order › Simple › Preview: the fixed page prints the address under the
// vendor's name, line by line, its PDF reads each line whole, one below the
// other, and its HTML page (Export) prints the same lines after "Bill to:".
// The receipt › E-mail: the page written for the mail prints the vendor's
// whole address after "Bill to:" (the mail dialog is cancelled).
void TestRoadPurchasing::pagesPrintTheVendorsAddress()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(QStringList, address);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadViews() + viewsWithTheirSources({QStringLiteral("ReceiverDetailq")}));
    shopRows(fx, QStringLiteral("('Main','Main')"));
    fx.exec(QStringLiteral("INSERT INTO Company (CompanyName) VALUES ('Harbour Tools')"));
    fx.exec(QStringLiteral("INSERT INTO Vendor (VendorNomer, FullName, CompanyName, BillingAddress1, BillingAddress2, "
                           "BillingCity, BillingState, BillingPostalCode, BillingCountry, Email) VALUES ('Timber Co',"
                           "'Timber Co','Timber Company Ltd','12 Mill Road','Gate 2','Dayton','OH','45402','USA',"
                           "'sales@timber.example.com')"));
    fx.exec(QStringLiteral("INSERT INTO Product (ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, "
                           "SalesPrice, YourCost, HoldSales) VALUES ('PLANK','PLANK','PLANK','Plank',2,1,9,4.5,0)"));
    // A mail server is set, so that E-mail writes its page and opens the mail dialog.
    Module1::CompanySMTP = QStringLiteral("127.0.0.1");
    Module1::CompanyEmail = QStringLiteral("shop@example.com");
    Answers answers;
    const QString pdf = dir.file(QStringLiteral("page.pdf"));
    QString html = dir.file(QStringLiteral("page.htm"));
    const bool receipt = regim == QLatin1String("Receiver");
    QStringList page;
    bool shown = false;

    const auto walk = [&](QDialog *w) {
        QCOMPARE(QApplication::focusWidget(), w->findChild<QLineEdit *>(QStringLiteral("txtVendorNomer")));
        RoadSteps::typeKeys(w, QStringLiteral("Timber Co"));
        QTest::keyClick(RoadSteps::focused(w), Qt::Key_Tab);
        RoadSteps::settle();
        auto *grid = w->findChild<QTableView *>(QStringLiteral("grdDataGrid"));
        RoadSteps::clickCell(grid, 0, receipt ? int(Purchasing::RecvCol::ProductCode) : int(POLineCol::ProductCode));
        RoadSteps::typeKeys(grid, QStringLiteral("PLANK"));
        QTest::keyClick(RoadSteps::focused(grid), Qt::Key_Return);
        RoadSteps::settle();
        RoadSteps::typeKeys(grid, QStringLiteral("10"));
        QTest::keyClick(RoadSteps::focused(grid), Qt::Key_Return);
        RoadSteps::settle();
        auto *save = w->findChild<QPushButton *>(QStringLiteral("cmdUpdate"));
        RoadSteps::click(save);
        RoadSteps::settle();
        QVERIFY2(!save->isEnabled(), qPrintable(answers.asked.join(u'|')));
        if (receipt) {
            RoadSteps::whenShown<SMTPmail>([&](SMTPmail *mail) {
                shown = true;
                html = mail->txtAttach->text();
                RoadSteps::click(mail->CancelButton);
            });
            RoadSteps::click(w->findChild<QPushButton *>(QStringLiteral("cmdEmail")));
        } else {
            auto *simple = w->findChild<QRadioButton *>(QStringLiteral("optSimple"));
            RoadSteps::click(simple);
            QVERIFY(simple->isChecked());
            RoadSteps::whenShown<Rendering::frmPreviewNew>([&](Rendering::frmPreviewNew *p) {
                shown = true;
                page = PreviewPages::texts(*p);
                answers.files << pdf << html;
                QTest::mouseClick(p->cmdPdf, Qt::LeftButton);
                QTest::mouseClick(p->cmdExport, Qt::LeftButton);
                QTest::mouseClick(p->cmdClose, Qt::LeftButton);
            });
            RoadSteps::click(w->findChild<QPushButton *>(QStringLiteral("cmdPreview")));
        }
        RoadSteps::settle();
        RoadSteps::click(w->findChild<QPushButton *>(QStringLiteral("cmdClose")));
    };
    bool opened = false;
    if (receipt) {
        ReceiverRequest r;
        r.pbRegim = regim;
        opened = RoadSteps::inModal<Receiver>([&] { CommandRegistry::instance().openEditor(r); }, walk);
    } else {
        POrderRequest r;
        r.pbRegim = regim;
        opened = RoadSteps::inModal<POrder>([&] { CommandRegistry::instance().openEditor(r); }, walk);
    }
    QVERIFY(opened);
    QVERIFY2(shown, qPrintable(answers.asked.join(u'|')));
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(u'|')));

    // The HTML page: the lines after "Bill to:".
    const QStringList texts = htmlTexts(html);
    QVERIFY2(PreviewPages::inOrder(texts, QStringList{QStringLiteral("Bill to:")} + address), qPrintable(texts.join(u'|')));
    if (receipt)
        return;

    // The fixed page, and its PDF: each line whole, one below the other.
    QVERIFY2(PreviewPages::inOrder(page, QStringList{QStringLiteral("Timber Company Ltd")} + address), qPrintable(page.join(u'|')));
    bool tool = false;
    const QList<PdfTest::Word> words = PdfTest::pdfWords(pdf, &tool);
    if (!tool)
        QSKIP("pdftotext is not installed");
    const QString notBelow = PdfTest::firstLineNotBelow(words, address);
    QVERIFY2(notBelow.isEmpty(), qPrintable(notBelow + QStringLiteral(" is not read whole below the line before it")));
}

TRO_TEST_MAIN(TestRoadPurchasing)

#include "tst_roadpurchasing.moc"
