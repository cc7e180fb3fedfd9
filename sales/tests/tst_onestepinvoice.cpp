// Invoicing sales orders in one step: the monthly number, the whole-number
// test of "already invoiced", combining orders, the batch questions, work
// orders for assemblies, the payment, the review, and that a failure inside
// an attempt leaves no row of it.
#include "core/Module1.h"
#include "core/Session.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "sales/OneStepInvoice.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QtTest>

namespace {

// Items: BOLT (1), X (2), Y (3) and the assembly KIT (5, cost 10) of two
// BOLT and one X. Orders of customer 13: SO-A (lines 61 and 64, the second
// of KIT, stored as a plain item), SO-B (line 62) and SO-C (line 63).
const char *const oneStepRows = R"SQL(
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company');
INSERT INTO Customer (CustomerKey, CustomNomer, FullName) VALUES (13,'C-13','Ann Smith');
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, SalesPrice, YourCost)
  VALUES (1,'BOLT','BOLT','BOLT','Bolt',2,1.5,0.5),(2,'X','X','X','Part X',2,4,3),(3,'Y','Y','Y','Part Y',2,5,4),
         (5,'KIT','KIT','KIT','Kit',12,30,10);
INSERT INTO ProductSet (ProductGroup, Component, Quantity) VALUES (5,1,2),(5,2,1);
INSERT INTO SOrder (InvKey, InvNomer, TxnType, Status, Date, Customer, ShipTo1, SubTotal, Total, Shipping, Discount, Tax, Fee,
                    Statement, Note2, Signature, KeyCode, CurrKey, ExchangeRate, Warehouse)
  VALUES (50,'SO-A',0,0,'2015-06-01 00:00:00',13,'Dock 4',33,38,5,0,0,0,'Gift','','Cash','G1',1,1,1),
         (51,'SO-B',0,0,'2015-06-01 00:00:00',13,'',10.125,10.125,0,0,0,0,'Wrap it','','','G1',1,1,1),
         (52,'SO-C',0,0,'2015-06-01 00:00:00',13,'',20.5,20.5,0,0,0,0,'Leave at door','Call first','','G1',1,1,1);
INSERT INTO OrderDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Description, Quantity, UnitPrice, Extention, Taxable, ItemType, InvKey)
  VALUES (61,'SO-A',1,'BOLT','Bolt',2,1.5,3,'Y',2,50),(62,'SO-B',2,'X','Part X',1,10.125,10.125,'Y',2,51),
         (63,'SO-C',3,'Y','Part Y',1,20.5,20.5,'N',2,52),(64,'SO-A',5,'KIT','Kit',1,30,30,'Y',2,50);
)SQL";

void moveKeysOn(const SharedConnectionFixture &fx)
{
    if (!fx.isServer())
        return;
    for (const char *t : {"Invoice|InvKey", "SOrder|InvKey", "InvoiceDetail|InvDetKey", "OrderDetail|InvDetKey",
                          "ReceiverDetail|RecDetKey", "Product|ProductKey", "ProductSet|PKey"}) {
        const QStringList p = QString::fromLatin1(t).split(QLatin1Char('|'));
        fx.scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), 1000)").arg(p[0].toLower(), p[1].toLower()));
    }
}

QStringList attemptRows(const SharedConnectionFixture &fx)
{
    QStringList all;
    for (const char *t : {"Invoice", "InvoiceDetail", "ReceiverDetail", "SOrder", "Payment", "PaymentDetail"})
        all << fx.rows(QStringLiteral("select * from %1").arg(QLatin1String(t)));
    return all;
}

}

class TestOneStepInvoice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void init()
    {
        Module1::AmountDecimals = 2;
        Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
        Module1::ResetBatchQuestions();
        Module1::OneStepEnvironment &env = Module1::oneStepEnvironment();
        env.today = [] { return QDate(2015, 6, 10); };
        env.dateSeparator = [] { return QStringLiteral("/"); };
        env.review = {};
        env.checkpoint = {};
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }

    void monthlyNumber_data();
    void monthlyNumber();
    void alreadyInvoicedComparesWholeNumbers_data();
    void alreadyInvoicedComparesWholeNumbers();
    void combinedOrders();
    void failureLeavesNoRowOfTheAttempt_data();
    void failureLeavesNoRowOfTheAttempt();
    void assemblyBuiltWhereTheInvoiceSellsIt_data();
    void assemblyBuiltWhereTheInvoiceSellsIt();
    void stockAtTheInvoice_data();
    void stockAtTheInvoice();
};

void TestOneStepInvoice::monthlyNumber_data()
{
    QTest::addColumn<QStringList>("existing"); // invoice numbers, in key order
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first of the month") << QStringList{QStringLiteral("15/05/00007"), QStringLiteral("1005")}
                                        << "/" << "15/06/00001";
    QTest::newRow("after the newest by key, skipping taken numbers")
        << QStringList{QStringLiteral("15/06/00004"), QStringLiteral("15/06/00003"), QStringLiteral("15/06/00005")}
        << "/" << "15/06/00006";
    QTest::newRow("newest by key, not by number")
        << QStringList{QStringLiteral("15/06/00009"), QStringLiteral("15/06/00002")} << "/" << "15/06/00003";
    QTest::newRow("work orders do not count") << QStringList{QStringLiteral("wo15/06/00008")} << "/" << "15/06/00001";
    QTest::newRow("locale separator") << QStringList{QStringLiteral("15.06/00001")} << "." << "15.06/00002";
}

void TestOneStepInvoice::monthlyNumber()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QStringList, existing);
    QFETCH(QString, separator);
    QFETCH(QString, expected);
    SharedConnectionFixture fx(engine);
    fx.script(QString::fromLatin1(oneStepRows));
    moveKeysOn(fx);
    for (const QString &n : existing)
        fx.exec(QStringLiteral("insert into Invoice (InvNomer, TxnType, Status) values (?, 0, 0)"), {n});
    Module1::oneStepEnvironment().dateSeparator = [separator] { return separator; };
    TestSupport::DialogRecorder recorder;
    recorder.answer(Dialogs::No); // work orders
    recorder.answer(Dialogs::No); // payments
    QString number, combined;
    const int key = Module1::CreateInvoiceFromSOrder(51, number, combined);
    QVERIFY(key > 0);
    QCOMPARE(number, expected);
    QCOMPARE(fx.scalar(QStringLiteral("select InvNomer from Invoice where InvKey=?"), {key}).toString(), expected);
}

void TestOneStepInvoice::alreadyInvoicedComparesWholeNumbers_data()
{
    QTest::addColumn<QString>("ordNomer");
    QTest::addColumn<bool>("invoiced");
    QTest::newRow("alone") << "12" << true;
    QTest::newRow("first") << "12,40" << true;
    QTest::newRow("inside") << "40,12,41" << true;
    QTest::newRow("last") << "40,12" << true;
    QTest::newRow("ends in the number") << "112" << false;
    QTest::newRow("begins with the number") << "120,40" << false;
    QTest::newRow("inside another") << "40,5129,41" << false;
    QTest::newRow("wildcards are plain text") << "1_" << false;
}

void TestOneStepInvoice::alreadyInvoicedComparesWholeNumbers()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, ordNomer);
    QFETCH(bool, invoiced);
    SharedConnectionFixture fx(engine);
    fx.script(QString::fromLatin1(oneStepRows));
    moveKeysOn(fx);
    fx.exec("update SOrder set InvNomer='12' where InvKey=51");
    fx.exec("update OrderDetail set InvNomer='12' where InvNomer='SO-B'");
    fx.exec(QStringLiteral("insert into Invoice (InvNomer, TxnType, Status, OrdNomer) values ('I-77', 0, 0, ?)"), {ordNomer});
    QCOMPARE(Module1::FindInvoiceForOrder(QStringLiteral("12")), invoiced ? QStringLiteral("I-77") : QString());

    const QStringList before = attemptRows(fx);
    TestSupport::DialogRecorder recorder;
    QString number, combined;
    const int key = Module1::CreateInvoiceFromSOrder(51, number, combined);
    if (invoiced) {
        QCOMPARE(key, 0);
        QCOMPARE(recorder.texts(), QStringList{QStringLiteral("You already have the invoice #I-77 for the Sales Order #12")});
        QCOMPARE(attemptRows(fx), before);
    } else {
        QVERIFY(key > 0);
        QCOMPARE(fx.scalar(QStringLiteral("select OrdNomer from Invoice where InvKey=?"), {key}).toString(),
                 QStringLiteral("12"));
    }
}

void TestOneStepInvoice::combinedOrders()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    fx.script(QString::fromLatin1(oneStepRows));
    moveKeysOn(fx);
    QList<QPair<int, int>> reviewed;
    Module1::oneStepEnvironment().review = [&](int inv, int wo) { reviewed << qMakePair(inv, wo); };
    TestSupport::DialogRecorder recorder;
    recorder.answer(Dialogs::Yes); // work orders
    recorder.answer(Dialogs::Yes); // payments
    recorder.answer(Dialogs::Yes); // review
    QString number;
    QString combined = QStringLiteral("52,51");
    const int key = Module1::CreateInvoiceFromSOrder(50, number, combined);
    QVERIFY(key > 0);
    QCOMPARE(number, QStringLiteral("15/06/00001"));
    QCOMPARE(combined, QStringLiteral("'SO-C','SO-B'"));
    QCOMPARE(recorder.texts(),
             (QStringList{QStringLiteral("You have assemblies in sales order. Do you want to create Work Orders for all "
                                         "assemblies?"),
                          QStringLiteral(" Do you want to create Payments for all invoices?"),
                          QStringLiteral("You have notes in the sale order #SO-A.Do you need to update invoice for this "
                                         "order?")}));

    // Header: the order's values, the links, today's dates, the amounts of
    // A plus the rounded amounts of B (10.125 → 10.12) and C.
    QCOMPARE(fx.rows(QStringLiteral("select InvNomer, Customer, ShipTo1, OrdKey, OrdNomer, TxnType, Status, KeyCode, "
                                    "Total, SubTotal, Shipping from Invoice where InvKey=%1")
                         .arg(key)),
             QStringList{QStringLiteral("15/06/00001|13|Dock 4|50|SO-A,SO-C,SO-B|0|0|G1|68.62|63.62|5")});
    QCOMPARE(fx.scalar(QStringLiteral("select Date from Invoice where InvKey=?"), {key}).toDate(), QDate(2015, 6, 10));
    // Due on the invoice's date, never before it (the order is of 1 June).
    QCOMPARE(fx.scalar(QStringLiteral("select DateRequired from Invoice where InvKey=?"), {key}).toDate(), QDate(2015, 6, 10));
    QCOMPARE(fx.scalar(QStringLiteral("select DateShip from SOrder where InvKey=50"), {}).toDate(), QDate(2015, 6, 10));
    // Short statements join the invoice's, the notes go to Note2.
    QCOMPARE(fx.scalar(QStringLiteral("select Statement from Invoice where InvKey=?"), {key}).toString(),
             QStringLiteral("Gift Leave at door Wrap it"));
    QCOMPARE(fx.scalar(QStringLiteral("select Note2 from Invoice where InvKey=?"), {key}).toString(),
             QStringLiteral("Call first"));
    // Lines of all three in key order, each linked to its order line; the
    // kit is an assembly now.
    QCOMPARE(fx.rows(QStringLiteral("select ProductCode, Quantity, OrdDetKey, ItemType, InvKey from InvoiceDetail where "
                                    "InvNomer='15/06/00001' order by InvDetKey")),
             (QStringList{QStringLiteral("BOLT|2|61|2|%1").arg(key), QStringLiteral("X|1|62|2|%1").arg(key),
                          QStringLiteral("Y|1|63|2|%1").arg(key), QStringLiteral("KIT|1|64|12|%1").arg(key)}));

    // One work order for the kit: its components, the built kit as an "m"
    // receipt line, the invoice's number in its notes.
    const QString wo = fx.scalar(QStringLiteral("select InvNomer from Invoice where TxnType=2")).toString();
    QVERIFY(wo.startsWith(QStringLiteral("wo")));
    const int woKey = fx.scalar(QStringLiteral("select InvKey from Invoice where TxnType=2")).toInt();
    QCOMPARE(fx.rows(QStringLiteral("select Notes, Total, KeyCode from Invoice where InvKey=%1").arg(woKey)),
             QStringList{QStringLiteral("Invoice:15/06/00001|4|G1")});
    QCOMPARE(fx.rows(QStringLiteral("select ProductCode, Quantity, UnitPrice from InvoiceDetail where InvNomer='%1' "
                                    "order by InvDetKey")
                         .arg(wo)),
             (QStringList{QStringLiteral("BOLT|2|0.5"), QStringLiteral("X|1|3")}));
    QCOMPARE(fx.rows(QStringLiteral("select r.ProductKey, r.ToDayReceiv, r.ItemType from ReceiverDetail r join Invoice w "
                                    "on w.OrdKey=r.RecDetKey where w.InvKey=%1 and r.ReceiverNomer='m'")
                         .arg(woKey)),
             QStringList{QStringLiteral("5|1|12")});
    QCOMPARE(fx.scalar(QStringLiteral("select Comments from Invoice where InvKey=?"), {key}).toString(),
             QStringLiteral("Assembly - Kit:\r\nBolt---2\r\nPart X---1\r\n"));
    // The payment of the whole invoice, with the order's method.
    QCOMPARE(fx.rows(QStringLiteral("select d.InvKey, d.PaidAmount, m.PaymentMethod from PaymentDetail d join Payment p on "
                                    "p.PaymentNomer=d.PaymentNomer join PaymentMethod m on m.PKey=p.PaymentMethod")),
             QStringList{QStringLiteral("%1|68.62|Cash").arg(key)});
    QCOMPARE(reviewed, (QList<QPair<int, int>>{{key, woKey}}));

    // The next order of the batch asks nothing again and is numbered on.
    recorder.clear();
    fx.exec("insert into SOrder (InvKey, InvNomer, TxnType, Status, Date, Customer, Total) "
            "values (53, 'SO-D', 0, 0, '2015-06-02 00:00:00', 13, 30)");
    fx.exec("insert into OrderDetail (InvNomer, ProductKey, ProductCode, Quantity, UnitPrice, Extention, ItemType) "
            "values ('SO-D', 5, 'KIT', 1, 30, 30, 12)");
    QString again;
    QString none;
    QVERIFY(Module1::CreateInvoiceFromSOrder(53, number, none) > 0);
    QCOMPARE(number, QStringLiteral("15/06/00002"));
    QCOMPARE(recorder.texts(), QStringList{});
    QCOMPARE(fx.count(QStringLiteral("Payment")), 2);
    // A combined order already invoiced is left out with the box.
    recorder.clear();
    fx.exec("insert into SOrder (InvKey, InvNomer, TxnType, Status, Date, Customer, Total) "
            "values (54, 'SO-E', 0, 0, '2015-06-02 00:00:00', 13, 1)");
    again = QStringLiteral("51");
    QVERIFY(Module1::CreateInvoiceFromSOrder(54, number, again) > 0);
    QCOMPARE(again, QString());
    QCOMPARE(recorder.texts(),
             QStringList{QStringLiteral("You already have the invoice #15/06/00001 for the Sales Order #SO-B")});
}

void TestOneStepInvoice::failureLeavesNoRowOfTheAttempt_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("after the header") << "header";
    QTest::newRow("after the work order") << "work order";
    QTest::newRow("after the lines") << "lines";
}

void TestOneStepInvoice::failureLeavesNoRowOfTheAttempt()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, step);
    SharedConnectionFixture fx(engine);
    fx.script(QString::fromLatin1(oneStepRows));
    moveKeysOn(fx);
    const QStringList before = attemptRows(fx);
    Module1::oneStepEnvironment().checkpoint = [step](const QString &at) {
        if (at == step)
            throw ado::Error(QStringLiteral("disk full"));
    };
    TestSupport::DialogRecorder recorder;
    recorder.answer(Dialogs::Yes); // work orders
    QString number, combined = QStringLiteral("51");
    if (step == QLatin1String("work order")) {
        // The work order's own failure is shown and leaves none of its rows;
        // the invoice is still made.
        const int key = Module1::CreateInvoiceFromSOrder(50, number, combined);
        QVERIFY(key > 0);
        QCOMPARE(recorder.requests().value(1).title, QStringLiteral("AddNewWorkOrder"));
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from Invoice where TxnType=2")).toInt(), 0);
        QCOMPARE(fx.count(QStringLiteral("ReceiverDetail")), 0);
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from InvoiceDetail where InvNomer like 'wo%'")).toInt(), 0);
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from InvoiceDetail where InvKey=?"), {key}).toInt(), 3);
        return;
    }
    QVERIFY_THROWS_EXCEPTION(ado::Error, Module1::CreateInvoiceFromSOrder(50, number, combined));
    QCOMPARE(attemptRows(fx), before);
    // Once the fault is gone the same order is invoiced under the first number.
    Module1::oneStepEnvironment().checkpoint = {};
    recorder.answer(Dialogs::No);
    combined.clear();
    QVERIFY(Module1::CreateInvoiceFromSOrder(50, number, combined) > 0);
    QCOMPARE(number, QStringLiteral("15/06/00001"));
}

void TestOneStepInvoice::assemblyBuiltWhereTheInvoiceSellsIt_data()
{
    QTest::addColumn<QVariant>("orderLocation"); // the order's Warehouse
    QTest::addColumn<int>("perLine");            // the order's ItemLocation
    QTest::addColumn<QVariant>("lineLocation");  // Warehouse of the order's lines
    QTest::addColumn<int>("builtAt");            // the work order's location
    QTest::addColumn<QStringList>("stock");      // item|location|quantity afterwards
    const QVariant none(QMetaType::fromType<int>());
    QTest::newRow("order at Back Room")
        << QVariant(2) << 0 << QVariant(2) << 2
        << QStringList{"BOLT|_Company|10", "BOLT|Back Room|6", "X|_Company|5",
                       "X|Back Room|4", "KIT|_Company|0", "KIT|Back Room|0"};
    QTest::newRow("locations per line, the lines at Back Room")
        << QVariant(1) << 1 << QVariant(2) << 2
        << QStringList{"BOLT|_Company|10", "BOLT|Back Room|6", "X|_Company|5",
                       "X|Back Room|4", "KIT|_Company|0", "KIT|Back Room|0"};
    QTest::newRow("order at location 0, the lines at _Company")
        << QVariant(0) << 0 << QVariant(1) << 1
        << QStringList{"BOLT|_Company|6", "BOLT|Back Room|10", "X|_Company|4",
                       "X|Back Room|5", "KIT|_Company|0", "KIT|Back Room|0"};
    // Lines without a location are sold from none; the kit is built at
    // the company's own location, as before.
    QTest::newRow("no location at all")
        << none << 0 << none << 1
        << QStringList{"BOLT|_Company|8", "BOLT|Back Room|10", "X|_Company|4",
                       "X|Back Room|5", "KIT|_Company|1", "KIT|Back Room|0"};
}

// Ten bolts and five of part X at each location. Order SO-A (two bolts and a
// kit of two bolts and one X) invoiced in one step, work orders wanted: the
// kit is built where the invoice sells it from, from components there, so
// that location neither gains nor loses kits and no other location moves.
void TestOneStepInvoice::assemblyBuiltWhereTheInvoiceSellsIt()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QVariant, orderLocation);
    QFETCH(int, perLine);
    QFETCH(QVariant, lineLocation);
    QFETCH(int, builtAt);
    QFETCH(QStringList, stock);
    SharedConnectionFixture fx(engine);
    fx.script(QString::fromLatin1(oneStepRows));
    moveKeysOn(fx);
    fx.script(QStringLiteral(R"SQL(
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (2,'Back Room','Back Room');
INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ProductCode, ToDayReceiv, Warehouse, Status, ItemType)
  VALUES ('R-1',1,'BOLT',10,1,0,2),('R-1',2,'X',5,1,0,2),('R-2',1,'BOLT',10,2,0,2),('R-2',2,'X',5,2,0,2);
)SQL"));
    fx.exec(QStringLiteral("update SOrder set Warehouse=?, ItemLocation=? where InvKey=50"), {orderLocation, perLine});
    fx.exec(QStringLiteral("update OrderDetail set Warehouse=? where InvNomer='SO-A'"), {lineLocation});
    TestSupport::DialogRecorder recorder;
    recorder.answer(Dialogs::Yes); // work orders
    recorder.answer(Dialogs::No);  // payments
    QString number, combined;
    const int key = Module1::CreateInvoiceFromSOrder(50, number, combined);
    QVERIFY(key > 0);
    QCOMPARE(recorder.texts().value(0),
             QStringLiteral("You have assemblies in sales order. Do you want to create Work Orders for all assemblies?"));
    // The invoice keeps the order's location (none read as 0).
    QCOMPARE(fx.rows(QStringLiteral("select coalesce(Warehouse, 0) from Invoice where InvKey=%1").arg(key)),
             QStringList{QString::number(orderLocation.toInt())});
    // Stock per item and location: every receipt row there less every issue
    // row there.
    QCOMPARE(fx.rows(QStringLiteral(
                 "select p.ProductCode, w.FullName, "
                 "(select coalesce(sum(r.ToDayReceiv), 0) from ReceiverDetail r where r.ProductKey=p.ProductKey and "
                 "r.Warehouse=w.PKey) - (select coalesce(sum(d.Quantity), 0) from InvoiceDetail d where "
                 "d.ProductKey=p.ProductKey and d.Warehouse=w.PKey) from Product p, Warehouse w "
                 "where p.ProductKey in (1, 2, 5) order by p.ProductKey, w.PKey")),
             stock);
    // The work order, its component lines and the built kit at one location.
    const QString at = QString::number(builtAt);
    QCOMPARE(fx.rows(QStringLiteral("select w.Warehouse, r.Warehouse, r.ProductKey, r.ToDayReceiv from Invoice w join "
                                    "ReceiverDetail r on r.RecDetKey=w.OrdKey where w.TxnType=2 and r.ReceiverNomer='m'")),
             QStringList{at + QLatin1Char('|') + at + QStringLiteral("|5|1")});
    QCOMPARE(fx.rows(QStringLiteral("select d.ProductCode, d.Warehouse from InvoiceDetail d join Invoice w on "
                                    "w.InvNomer=d.InvNomer where w.TxnType=2 order by d.InvDetKey")),
             (QStringList{QStringLiteral("BOLT|") + at, QStringLiteral("X|") + at}));
}

void TestOneStepInvoice::stockAtTheInvoice_data()
{
    QTest::addColumn<int>("received"); // of Y at the company's location
    QTest::addColumn<bool>("invoiced");
    QTest::newRow("nothing on hand") << 0 << false;
    QTest::newRow("the one sold") << 1 << true;
}

// With "Don't allow negative stocks" on, an order invoiced in one step is
// checked as any invoice is at its save: one whose line takes more than its
// location holds is not invoiced, the message says which order, item and
// location and what is left, and no row of the attempt stays.
void TestOneStepInvoice::stockAtTheInvoice()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, received);
    QFETCH(bool, invoiced);
    TestSupport::ProgramDir dir;
    QVERIFY(modINI::WriteIniValue(dir.file(QStringLiteral("Kestrova.ini")), QStringLiteral("CompanyForm"),
                                  QStringLiteral("NegativeStock"), QStringLiteral("1")));
    SharedConnectionFixture fx(engine);
    fx.script(QString::fromLatin1(oneStepRows));
    moveKeysOn(fx);
    if (received > 0)
        fx.exec(QStringLiteral("INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ProductCode, ToDayReceiv, Warehouse, "
                               "Status) VALUES ('R-1', 3, 'Y', ?, 1, 0)"),
                {received});
    const QStringList before = attemptRows(fx);
    TestSupport::DialogRecorder recorder;
    recorder.answer(Dialogs::No); // payments
    QString number, combined;
    const int key = Module1::CreateInvoiceFromSOrder(52, number, combined);
    if (invoiced) {
        QVERIFY(key > 0);
        QCOMPARE(fx.scalar(QStringLiteral("select sum(Quantity) from InvoiceDetail where ProductKey = 3")).toDouble(), 1.0);
        return;
    }
    QCOMPARE(key, 0);
    QCOMPARE(recorder.requests().value(0).text,
             QStringLiteral("Sales order #SO-C was not invoiced. There is not enough stock to save this invoice:\nY at "
                            "_Company: 0 left, the invoice takes 1.\nNothing was saved. Another workstation may have "
                            "taken these units since they were entered: lower the quantity and save again."));
    QCOMPARE(recorder.requests().value(0).title, QStringLiteral("Product is absent!"));
    QCOMPARE(attemptRows(fx), before);
}

TRO_TEST_GUILESS_MAIN(TestOneStepInvoice)
#include "tst_onestepinvoice.moc"
