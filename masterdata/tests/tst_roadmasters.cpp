// The master-record road: every kind of master record made new and then
// changed through its list, as a user does it. The list's New button opens
// the kind's editor, the name is typed into its box and OK clicked; the row
// must be stored under that name and shown and current in the list at once.
// Then Edit on that row, a new name typed, OK: the row is stored again and
// the list shows the new name, keeps its columns and stays on the row.
#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "core/ui/ListFillers.h"
#include "database/views/ViewCatalogue.h"
#include "items/ui/ItemsCommands.h"
#include "items/ui/ProduDet.h"
#include "masterdata/ui/CustDet.h"
#include "masterdata/ui/CustomerList1.h"
#include "masterdata/ui/MasterDataCommands.h"
#include "masterdata/ui/ReferenceDialogs.h"
#include "platform/Dialogs.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace roadmasters {

// The views the lists of customers, vendors and items read.
QStringList listViews()
{
    return viewsWithTheirSources({QStringLiteral("Stock"), QStringLiteral("pAllocated"), QStringLiteral("OnOrder"),
                                  QStringLiteral("CustomerBalance0"), QStringLiteral("VendorBalance0"),
                                  QStringLiteral("CustomerBalance1"), QStringLiteral("VendorBalance1"),
                                  QStringLiteral("CustomerBalance"), QStringLiteral("VendorBalance"),
                                  QStringLiteral("LastSalePrice2")});
}

using RoadSteps::rowShowing;
using RoadSteps::shownColumns;
using RoadSteps::typeInto;

// What the user does in the editor that opens, by its kind: the name box
// takes the name (a customer also its e-mail address, which customers need).
bool fillEditor(QWidget *w, const QString &name)
{
    if (auto *c = qobject_cast<CustDet *>(w)) {
        typeInto(c->txtFields1.value(1), name);
        if (!c->editor.isVendor())
            typeInto(c->txtFields1.value(17), name.toLower().remove(QLatin1Char(' ')) + QStringLiteral("@example.com"));
        QTest::mouseClick(c->cmdOK, Qt::LeftButton);
        return true;
    }
    if (auto *p = qobject_cast<ProduDet *>(w)) {
        typeInto(p->txtProductName, name);
        QTest::mouseClick(p->cmdOK, Qt::LeftButton);
        return true;
    }
    if (auto *r = qobject_cast<ReferenceDialog *>(w)) {
        if (!r->nameBox)
            return false;
        typeInto(r->nameBox, name);
        QTest::mouseClick(r->cmdOK, Qt::LeftButton);
        return true;
    }
    return false;
}

// Runs the user's part on the modal editor that the next click opens; the
// editor is closed in any case so that a failed save cannot hang the test.
struct EditorUser
{
    QString name;
    QString seen;    // the editor's class
    bool filled = false;
    bool stillOpen = false;
    QPointer<QTimer> timer;
    ~EditorUser() { delete timer; }

    // Polls from the event loop until the editor is shown (its loading may
    // itself let events run before it is modal).
    void arm()
    {
        timer = new QTimer;
        timer->setInterval(5);
        auto tries = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, [this, tries] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w && ++*tries < 1000)
                return;
            timer->stop();
            timer->deleteLater();
            if (!w)
                return;
            seen = QString::fromLatin1(w->metaObject()->className());
            filled = fillEditor(w, name);
            QCoreApplication::processEvents();
            if (QApplication::activeModalWidget() == w) {
                stillOpen = true;
                if (auto *d = qobject_cast<QDialog *>(w))
                    d->done(QDialog::Rejected);
            }
        });
        timer->start();
    }
};

}

using namespace roadmasters;

class TestRoadMasters : public QObject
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

    void newAndEditedThroughTheList_data();
    void newAndEditedThroughTheList();
    void locationMadeInactive_data();
    void locationMadeInactive();
};

void TestRoadMasters::newAndEditedThroughTheList_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("editor");
    QTest::newRow("customer") << "Customer" << "Customer" << "CustomNomer" << "CustDet";
    QTest::newRow("vendor") << "Vendor" << "Vendor" << "VendorNomer" << "CustDet";
    QTest::newRow("item") << "Product" << "Product" << "ProductName" << "ProduDet";
    QTest::newRow("customer type") << "CustomerType" << "CustomerType" << "CustomerType" << "frmCustomerType";
    QTest::newRow("vendor type") << "VendorType" << "VendorType" << "VendorType" << "frmVendorType";
    QTest::newRow("job type") << "JobType" << "JobType" << "JobType" << "frmJobType";
    QTest::newRow("tax code") << "CustomerTax" << "SalesTaxCode" << "TaxCode" << "frmSalesTaxCode";
    QTest::newRow("payment terms") << "PaymentTerms" << "PaymentTerms" << "PaymentTerm" << "frmPaymentTerms";
    QTest::newRow("payment method") << "PaymentMethod" << "PaymentMethod" << "PaymentMethod" << "frmPaymentMethod";
    QTest::newRow("location") << "Warehouse" << "Warehouse" << "WarehouseName" << "frmWarehouse";
    QTest::newRow("ship via") << "ShipVia" << "ShipMethod" << "ShippingMethod" << "frmShipVia";
    QTest::newRow("currency") << "Currencies" << "Currencies" << "CurrCode" << "frmCurrency";
}

void TestRoadMasters::newAndEditedThroughTheList()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, editor);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, listViews());
    fx.exec(QStringLiteral("INSERT INTO Warehouse (WarehouseName, FullName) VALUES ('Our Shop', '_Company')"));
    fx.exec(QStringLiteral("INSERT INTO Currencies (CurrCode, ExchangeRate) VALUES ('USD', 1)"));
    // A record of the kind is there before, so that the new one is not the
    // list's only row.
    if (regim != QLatin1String("Warehouse") && regim != QLatin1String("Currencies"))
        fx.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES ('%3')")
                    .arg(table, column, regim == QLatin1String("CustomerTax") ? QStringLiteral("ABC") : QStringLiteral("Abbey Supply")));
    TestSupport::DialogRecorder boxes;
    // Codes as short as their columns hold.
    const bool code = regim == QLatin1String("Currencies") || regim == QLatin1String("CustomerTax");
    const QString first = code ? QStringLiteral("NZD") : QStringLiteral("Harbour Supply");
    const QString second = code ? QStringLiteral("AUD") : QStringLiteral("Harbour Trading");
    auto stored = [&](const QString &name) {
        return fx.scalar(QStringLiteral("select count(*) from %1 where %2 = ?").arg(table, column), {name}).toInt();
    };

    CustomerList1 list;
    list.regim = regim;
    QVERIFY2(list.Form_Load(), qPrintable(boxes.texts().join(u'|')));
    list.resize(900, 500);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const QStringList columnsBefore = shownColumns(list.DataGrid1);

    // New: the editor of the kind, the name typed, OK.
    EditorUser user{first};
    user.arm();
    QTest::mouseClick(list.cmdNew, Qt::LeftButton);
    QCOMPARE(user.seen, editor);
    QVERIFY(user.filled);
    QVERIFY2(!user.stillOpen, qPrintable(QStringLiteral("the new record was not saved: ") + boxes.texts().join(u'|')));
    QVERIFY2(boxes.requests().isEmpty(), qPrintable(boxes.texts().join(u'|')));
    QCOMPARE(stored(first), 1);
    // The list shows it at once and stands on it.
    const int row = rowShowing(list.DataGrid1->model(), first);
    QVERIFY2(row >= 0, qPrintable(QStringLiteral("the new record is not in the list")));
    QCOMPARE(list.currentRow(), row);
    QCOMPARE(shownColumns(list.DataGrid1), columnsBefore);

    // Edit: the same editor on that row, a new name typed, OK.
    EditorUser changer{second};
    changer.arm();
    QTest::mouseClick(list.cmdEdit, Qt::LeftButton);
    QVERIFY2(changer.seen == editor, qPrintable(QStringLiteral("the editor that opened: \"%1\"; messages: %2")
                                                    .arg(changer.seen, boxes.texts().join(u'|'))));
    QVERIFY2(!changer.stillOpen, qPrintable(QStringLiteral("the change was not saved: ") + boxes.texts().join(u'|')));
    QVERIFY2(boxes.requests().isEmpty(), qPrintable(boxes.texts().join(u'|')));
    QCOMPARE(stored(first), 0);
    QCOMPARE(stored(second), 1);
    const int changed = rowShowing(list.DataGrid1->model(), second);
    QVERIFY2(changed >= 0, "the changed record is not in the list");
    QCOMPARE(list.currentRow(), changed);
    QCOMPARE(rowShowing(list.DataGrid1->model(), first), -1);

    // Refresh keeps the columns and the row.
    QTest::mouseClick(list.cmdRefresh, Qt::LeftButton);
    QCOMPARE(shownColumns(list.DataGrid1), columnsBefore);
    QCOMPARE(list.currentRow(), rowShowing(list.DataGrid1->model(), second));
}

void TestRoadMasters::locationMadeInactive_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("mouse") << QStringLiteral("mouse");
    QTest::newRow("keyboard") << QStringLiteral("keyboard");
}

// Company & Locations, a location's row, Edit, "Inactive" ticked, OK: with
// the mouse (a click on each), or the keyboard (Alt+E, Tab on to the box,
// Space, Enter). The location is stored inactive, and the location lists of
// the documents no longer offer it.
void TestRoadMasters::locationMadeInactive()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, way);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, listViews());
    fx.exec(QStringLiteral("INSERT INTO Warehouse (WarehouseName, FullName) VALUES ('Our Shop', '_Company'), ('Back', 'Back')"));
    TestSupport::DialogRecorder boxes;
    const bool mouse = way == QLatin1String("mouse");

    CustomerList1 list;
    list.regim = QStringLiteral("Warehouse");
    QVERIFY(list.Form_Load());
    list.resize(900, 500);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    RoadSteps::activate(&list);
    const int row = rowShowing(list.DataGrid1->model(), QStringLiteral("Back"));
    QVERIFY(row >= 0);
    RoadSteps::clickCell(list.DataGrid1, row, 1);
    QCOMPARE(list.currentRow(), row);

    bool ticked = false;
    const auto edit = [&](frmWarehouse *d) {
        QCOMPARE(d->Text1[0]->text(), QStringLiteral("Back"));
        if (mouse) {
            RoadSteps::click(d->Check1);
        } else {
            RoadSteps::tabTo(d->Check1);
            QTest::keyClick(d->Check1, Qt::Key_Space);
        }
        ticked = d->Check1->isChecked();
        if (mouse)
            RoadSteps::click(d->cmdOK);
        else
            QTest::keyClick(RoadSteps::focused(d), Qt::Key_Return);
    };
    QVERIFY(RoadSteps::inModal<frmWarehouse>(
        [&] {
            if (mouse) {
                RoadSteps::click(list.cmdEdit);
            } else {
                RoadSteps::tabTo(list.cmdEdit);
                QTest::keyClick(list.cmdEdit, Qt::Key_Space);
            }
        },
        edit));
    QVERIFY(ticked);
    QVERIFY2(boxes.requests().isEmpty(), qPrintable(boxes.texts().join(u'|')));
    QCOMPARE(fx.scalar(QStringLiteral("select Inactive from Warehouse where WarehouseName='Back'")).toInt(), 1);
    QComboBox offered;
    Module1::FillWarehouseCombo(&offered, 0, false);
    QCOMPARE(offered.findText(QStringLiteral("Back")), -1);
    QVERIFY(offered.findText(QStringLiteral("_Company")) >= 0);
}

TRO_TEST_MAIN(TestRoadMasters)

#include "tst_roadmasters.moc"
