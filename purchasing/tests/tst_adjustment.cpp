// The new inventory adjustment: the on-hand lists (all locations, one
// location, per expiration date, one department), the differences and their
// value, the save into the receipt tables with its refusals, the window and
// the receipt editor reopening a stored adjustment; both engines.
#include "core/Module1.h"
#include "core/Session.h"
#include "platform/Dialogs.h"
#include "purchasing/AdjustmentDocument.h"
#include "purchasing/tests/ReceiverFixture.h"
#include "purchasing/ui/Receiver.h"
#include "purchasing/ui/ReceiverLineModel.h"
#include "purchasing/ui/frmAdjust.h"
#include "platform/Ini.h"
#include "testsupport/WindowShot.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTableView>
#include <QtTest>

using namespace Purchasing;

namespace {

// Besides the receipt rows (R-1: 5 A at location 1): A received at
// location 2 under two expiration dates (4 and 9), a cancelled receipt of
// 100 A that never counts, issues of A (2 at location 1; 1 of the later
// date and 2 without a date at location 2) and a cancelled issue of B; the
// department "Hardware" holds A and B; D is an assembly (kind 12), LABOR a
// service (kind 1).
const char *const adjustmentRows = R"SQL(
INSERT INTO Status (StatusCode, StatusName) VALUES (0,'Approved'),(1,'Waiting'),(2,'Cancel');
UPDATE Product SET KeyCode = 'Hardware' WHERE ProductKey IN (1, 2);
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, YourCost)
  VALUES (5,'D','D','D','Assembly D',12,30),(6,'LABOR','LABOR','LABOR','Labor',1,40);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Vendor, Status, Warehouse, CurrKey, ExchangeRate)
  VALUES (11,'R-2',0,'2024-03-02 00:00:00',7,0,2,1,1),(12,'R-3',0,'2024-03-03 00:00:00',7,2,2,1,1);
INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ProductCode, ToDayReceiv, ReceivPrice, Costs,
                            ItemType, Warehouse, Status, Warranty)
  VALUES (21,'R-2',1,'A',4,10,10,2,2,0,'2025-01-01 00:00:00'),(22,'R-2',1,'A',9,10,10,2,2,0,'2025-06-01 00:00:00'),
         (23,'R-3',1,'A',100,10,10,2,2,2,NULL);
INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Quantity, Warehouse, Status, Warranty)
  VALUES (31,'I-1',1,'A',2,1,0,NULL),(32,'I-2',1,'A',1,2,0,'2025-06-01 00:00:00'),(33,'I-2',1,'A',2,2,0,NULL),
         (34,'I-3',2,'B',1,1,2,NULL);
)SQL";

struct AdjustFixture
{
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx;
    explicit AdjustFixture(const QString &engine) : fx(engine, ReceiverTests::receiverViews())
    {
        ReceiverTests::loadReceiverRows(fx);
        fx.script(QString::fromLatin1(adjustmentRows));
    }
};

struct AdjustDoc
{
    AdjustmentDocument d;
    QStringList messages, titles;
    AdjustDoc()
    {
        d.message = [this](const QString &t, const QString &title) {
            messages << t;
            titles << title;
        };
    }
};

QStringList adjustListed(const AdjustmentDocument &d)
{
    QStringList out;
    for (const AdjustmentRow &r : d.rows)
        out << QStringLiteral("%1 %2%3").arg(r.fullName).arg(r.onHand).arg(
                   r.warranty.isValid() ? QLatin1Char(' ') + r.warranty.toString(Qt::ISODate) : QString());
    return out;
}

// Labels and buttons narrower than their text.
QStringList adjustClipped(QWidget *window)
{
    QStringList names;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        if (auto *b = qobject_cast<QPushButton *>(w)) {
            if (b->width() < b->fontMetrics().horizontalAdvance(b->text().remove(QLatin1Char('&'))) + 4)
                names << b->text();
        } else if (auto *l = qobject_cast<QLabel *>(w)) {
            if (l->width() < l->minimumSizeHint().width())
                names << l->text();
        } else if (auto *c = qobject_cast<QCheckBox *>(w)) {
            if (c->width() < c->minimumSizeHint().width())
                names << c->text();
        }
    }
    return names;
}

int adjustRow(const AdjustmentDocument &d, const QString &name)
{
    for (int i = 0; i < d.rows.size(); ++i)
        if (d.rows[i].fullName == name)
            return i;
    return -1;
}

}

class TestAdjustment : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
        Module1::QtyDecimals = 2;
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init()
    {
        Module1::CurrentSession.reset();
        Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
        // A query text formatted with fewer values than it asks for fails.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^QString::arg")));
    }

    void onHandLists_data();
    void onHandLists();
    void onHandFormsAgree_data();
    void onHandFormsAgree();
    void differencesSavedAsReceiptLines();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void windowCountsAndSaves();
    void clerkSeesNoCost();
    void receiptEditorReopensIt();
    void countBelowWhatWasSoldMeanwhile();
};

void TestAdjustment::onHandLists_data()
{
    QTest::addColumn<int>("warehouse");
    QTest::addColumn<QString>("department");
    QTest::addColumn<bool>("expiration");
    QTest::addColumn<QStringList>("rows");
    // Only stock-keeping kinds: KIT (group) and LABOR (service) never show.
    QTest::newRow("all locations") << 0 << QString() << false << QStringList{"A 13", "B 0", "C 0", "D 0"};
    QTest::newRow("location 1") << 1 << QString() << false << QStringList{"A 3", "B 0", "C 0", "D 0"};
    QTest::newRow("location 2") << 2 << QString() << false << QStringList{"A 10", "B 0", "C 0", "D 0"};
    QTest::newRow("department") << 0 << QStringLiteral("Hardware") << false << QStringList{"A 13", "B 0"};
    // Per date: the undated issue comes off the item's first row.
    QTest::newRow("expiration dates at 2") << 2 << QString() << true
                                           << QStringList{"A 2 2025-01-01", "A 8 2025-06-01", "B 0", "C 0", "D 0"};
    QTest::newRow("expiration dates need a location") << 0 << QString() << true
                                                      << QStringList{"A 3", "B 0", "C 0", "D 0"};
}

void TestAdjustment::onHandLists()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, warehouse);
    QFETCH(QString, department);
    QFETCH(bool, expiration);
    AdjustFixture f(engine);
    AdjustDoc a;
    QVERIFY(a.d.Form_Load());
    a.d.warehouse = warehouse;
    a.d.department = department;
    a.d.expiration = expiration;
    a.d.loadOnHand();
    QTEST(adjustListed(a.d), "rows");
    if (expiration)
        QVERIFY(a.d.warehouse > 0);
}

void TestAdjustment::onHandFormsAgree_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("atLocation");
    QTest::addColumn<bool>("withDepartment");
    QTest::newRow("all locations") << 1u << false << false;
    QTest::newRow("one location") << 2u << true << false;
    QTest::newRow("one location, one department") << 3u << true << true;
    QTest::newRow("all locations, one department") << 4u << false << true;
}

// The database file's form (each item's lines sought) and the server's form
// (every line grouped, the groups joined) give the same rows in the same
// order, each run on the engine at hand, over random items and lines: every
// kind, live, waiting, cancelled and unset statuses, three locations, items
// of equal names (in different letter case), items without lines.
void TestAdjustment::onHandFormsAgree()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(quint32, seed);
    QFETCH(bool, atLocation);
    QFETCH(bool, withDepartment);
    AdjustFixture f(engine);
    QRandomGenerator random(seed);
    const ado::ConnectionPtr c = f.fx.connection();
    const QList<int> kinds = {0, 1, 2, 2, 2, 3, 4, 5, 12};
    const QVariantList statuses = {0, 0, 0, 1, 2, QVariant()};
    // Names equal but for letter case sort together, by key.
    const QStringList spellings = {QStringLiteral("Item %1"), QStringLiteral("ITEM %1"), QStringLiteral("item %1"),
                                   QStringLiteral("Item_%1")};
    c->BeginTrans();
    for (int p = 100; p < 160; ++p)
        c->Execute(QStringLiteral("INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, "
                                  "ProdType, YourCost, KeyCode) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                   {p, QStringLiteral("R%1").arg(p), QStringLiteral("R%1").arg(p),
                    spellings.at(random.bounded(int(spellings.size()))).arg(random.bounded(40)), QStringLiteral("Random %1").arg(p),
                    kinds.at(random.bounded(int(kinds.size()))), random.bounded(10000) / 100.0,
                    random.bounded(2) ? QStringLiteral("Hardware") : QStringLiteral("Garden")});
    for (int l = 0; l < 400; ++l) {
        c->Execute(QStringLiteral("INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ToDayReceiv, "
                                  "Warehouse, Status) VALUES (?, ?, ?, ?, ?, ?)"),
                   {1000 + l, QStringLiteral("RR%1").arg(l / 5), 100 + random.bounded(70), random.bounded(2000) / 100.0,
                    random.bounded(3) + 1, statuses.at(random.bounded(int(statuses.size())))});
        c->Execute(QStringLiteral("INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, Quantity, Warehouse, Status) "
                                  "VALUES (?, ?, ?, ?, ?, ?)"),
                   {1000 + l, QStringLiteral("RI%1").arg(l / 5), 100 + random.bounded(70), random.bounded(800) / 100.0,
                    random.bounded(3) + 1, statuses.at(random.bounded(int(statuses.size())))});
    }
    c->CommitTrans();
    QVariantList params;
    if (atLocation)
        params << 2 << 2;
    if (withDepartment)
        params << QStringLiteral("Hardware");
    const auto listed = [&](ado::Engine form) {
        const ado::QueryResult r = c->query(AdjustmentDocument::onHandQuery(atLocation, withDepartment, form), params);
        QStringList out;
        for (qsizetype i = 0; i < r.rows; ++i) {
            QStringList cells;
            for (int col = 0; col < int(r.columns.size()); ++col)
                cells << (r.value(i, col).typeId() == QMetaType::Double ? QString::number(r.value(i, col).toDouble(), 'f', 6)
                                                                        : r.value(i, col).toString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    };
    const QStringList file = listed(ado::Engine::SQLite);
    QVERIFY(file.size() > 10);
    QCOMPARE(file, listed(ado::Engine::PostgreSQL));
    // Some items hold stock, some are short, some have no line at all.
    int positive = 0, negative = 0, zero = 0;
    for (const QString &row : file) {
        const double onHand = row.section(QLatin1Char('|'), 3, 3).toDouble();
        (onHand > 0 ? positive : onHand < 0 ? negative : zero)++;
    }
    QVERIFY2(positive > 0 && negative > 0 && zero > 0, qPrintable(file.join(QLatin1Char('\n'))));
}

void TestAdjustment::differencesSavedAsReceiptLines()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    AdjustFixture f(engine);
    AdjustDoc a;
    QVERIFY(a.d.Form_Load());
    a.d.warehouse = 2;
    a.d.loadOnHand();
    const int rowA = adjustRow(a.d, QStringLiteral("A"));
    const int rowB = adjustRow(a.d, QStringLiteral("B"));
    a.d.rows[rowA].newQuantity = QStringLiteral("7");
    a.d.rows[rowB].newQuantity = QStringLiteral("0"); // equal: no line
    a.d.rows[adjustRow(a.d, QStringLiteral("C"))].newQuantity = QStringLiteral("abc");
    a.d.CalculateDifferences();
    QCOMPARE(a.d.rows[rowA].difference, QStringLiteral("-3"));
    QCOMPARE(a.d.rows[rowB].difference, QStringLiteral(" 0"));
    QCOMPARE(a.d.rows[adjustRow(a.d, QStringLiteral("C"))].difference, QString());
    QCOMPARE(a.d.total, -27.0); // -3 x cost 9
    a.d.number = QStringLiteral("ADJ-1");
    a.d.memo = QStringLiteral("Counted");
    QCOMPARE(a.d.save(), AdjustmentDocument::Outcome::Saved);
    QVERIFY(a.d.pbNeedSave);
    QVERIFY(a.d.pbReceiverKey > 0);
    QCOMPARE(ReceiverTests::cli(f.fx, QStringLiteral("select TxnType, Warehouse, Statement, cast(Total as integer) from Receiver "
                                                     "where ReceiverNomer = 'ADJ-1'")),
             QStringList{"4|2|Counted|-27"});
    QCOMPARE(ReceiverTests::cli(f.fx, QStringLiteral("select ProductKey, ProductCode, cast(ToDayReceiv as integer), "
                                                     "cast(Received as integer), cast(Extention as integer), "
                                                     "cast(Costs as integer), ItemType, Warehouse, Taxable from ReceiverDetail "
                                                     "where ReceiverNomer = 'ADJ-1'")),
             QStringList{"1|A|-3|10|-27|9|2|2|N"});
    // Stock follows: A at location 2 now counts 7.
    AdjustDoc again;
    QVERIFY(again.d.Form_Load());
    again.d.warehouse = 2;
    again.d.loadOnHand();
    QCOMPARE(again.d.rows[adjustRow(again.d, QStringLiteral("A"))].onHand, 7.0);
    QVERIFY(again.d.number != QStringLiteral("ADJ-1"));
}

void TestAdjustment::refusalsWriteNothing_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("warehouse");
    QTest::addColumn<bool>("right");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("box");
    QTest::newRow("blank number") << QStringLiteral("  ") << 2 << true << QStringLiteral("You must enter a Adjustment Number")
                                  << QString() << 1;
    QTest::newRow("number in use") << QStringLiteral("R-1") << 2 << true
                                   << QStringLiteral("Sorry, but this Item Adjustment Number already exists.\r Try to use a "
                                                     "different Number.")
                                   << QStringLiteral("Adjustment Number") << 1;
    QTest::newRow("reserved number") << QStringLiteral("m") << 2 << true
                                     << QStringLiteral("Sorry, but this Item Adjustment Number is reserved.\r Try to use a "
                                                       "different Number.")
                                     << QStringLiteral("Adjustment Number") << 1;
    QTest::newRow("all locations") << QStringLiteral("ADJ-2") << 0 << true
                                   << QStringLiteral("Please choose the location whose stock you counted before saving the "
                                                     "adjustment.")
                                   << QStringLiteral("Adjustment") << 2;
    QTest::newRow("no right") << QStringLiteral("ADJ-3") << 2 << false
                              << QStringLiteral("You do not have the right to save this adjustment.") << QString() << -1;
}

void TestAdjustment::refusalsWriteNothing()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, number);
    QFETCH(int, warehouse);
    QFETCH(bool, right);
    AdjustFixture f(engine);
    if (!right) {
        Module1::CurrentSession.reset();
        Module1::CurrentSession.rights.isAdmin = false;
    }
    const QStringList before = f.fx.rows(QStringLiteral("select * from ReceiverDetail")) + f.fx.rows("select * from Receiver");
    AdjustDoc a;
    QVERIFY(a.d.Form_Load());
    a.d.warehouse = warehouse;
    a.d.loadOnHand();
    a.d.rows[adjustRow(a.d, QStringLiteral("A"))].newQuantity = QStringLiteral("1");
    a.d.number = number;
    QCOMPARE(a.d.save(), AdjustmentDocument::Outcome::Refused);
    QTEST(a.messages.value(0), "text");
    QTEST(a.titles.value(0), "title");
    QTEST(a.d.focusBox, "box");
    QCOMPARE(a.messages.size(), 1);
    QVERIFY(!a.d.pbNeedSave);
    QCOMPARE(f.fx.rows(QStringLiteral("select * from ReceiverDetail")) + f.fx.rows("select * from Receiver"), before);
}

void TestAdjustment::windowCountsAndSaves()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    AdjustFixture f(engine);
    frmAdjust w;
    QVERIFY(w.Form_Load());
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("Adjustment"));
    QCOMPARE(w.cmbWarehouse->itemText(0), QStringLiteral("<All locations>"));
    QVERIFY(!w.cmdUpdate->isEnabled());
    QCOMPARE(w.model()->rowCount(), 4);
    saveWindowShot(&w, QStringLiteral("adjust-all"));
    // Per expiration date: location 1 is taken, the expiration column shows.
    w.chkExpiration->click();
    QVERIFY(!w.grdDataGrid->isColumnHidden(AdjustCol::Warranty));
    QCOMPARE(w.cmbWarehouse->currentText(), QStringLiteral("Main"));
    w.cmbWarehouse->setCurrentIndex(w.cmbWarehouse->findText(QStringLiteral("Back")));
    emit w.cmbWarehouse->activated(w.cmbWarehouse->currentIndex());
    QCOMPARE(w.model()->rowCount(), 5);
    QCOMPARE(w.model()->index(1, AdjustCol::Warranty).data().toString(), QStringLiteral("06/01/2025"));
    saveWindowShot(&w, QStringLiteral("adjust-expiration"));
    const QStringList clipped = adjustClipped(&w);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char(','))));
    // Typing a count: the difference and the total follow, Save is enabled.
    QVERIFY(w.model()->setData(w.model()->index(1, AdjustCol::NewQuantity), QStringLiteral("10"), Qt::EditRole));
    QCOMPARE(w.model()->index(1, AdjustCol::Difference).data().toString(), QStringLiteral(" 2"));
    QCOMPARE(w.txtFields[13]->text(), QStringLiteral("18.00"));
    QVERIFY(w.cmdUpdate->isEnabled());
    QVERIFY(!w.model()->setData(w.model()->index(1, AdjustCol::NewQuantity), QStringLiteral("ten"), Qt::EditRole));
    w.txtFields[1]->setText(QStringLiteral("ADJ-9"));
    w.cmdUpdate->click();
    QVERIFY(!w.isVisible());
    QVERIFY(w.pbNeedSave);
    QCOMPARE(ReceiverTests::cli(f.fx, QStringLiteral("select cast(ToDayReceiv as integer), Warehouse, Warranty is not null "
                                                     "from ReceiverDetail where ReceiverNomer = 'ADJ-9'")),
             QStringList{f.fx.isServer() ? "2|2|t" : "2|2|1"});
}

// A clerk allowed to add adjustments but without the Cost right: the cost
// column and the value worked out from it are not shown, the cost cannot be
// typed, and the adjustment he saves keeps each item's own cost (A: 9).
void TestAdjustment::clerkSeesNoCost()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    AdjustFixture f(engine);
    Module1::UserRights rights;
    rights.isAdmin = false;
    rights.granted[size_t(Module1::Right::index(Module1::Right::AdjustingNew))] = true;
    Module1::CurrentSession.loginUser(5, QStringLiteral("clerk"), QString(), rights);
    frmAdjust w;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(w.cmdUpdate->isVisible());
    w.cmbWarehouse->setCurrentIndex(w.cmbWarehouse->findText(QStringLiteral("Main")));
    emit w.cmbWarehouse->activated(w.cmbWarehouse->currentIndex());
    QVERIFY(w.grdDataGrid->isColumnHidden(AdjustCol::YourCost));
    QVERIFY(!w.txtFields[13]->isVisible());
    const int a = adjustRow(w.doc, QStringLiteral("A"));
    QVERIFY(a >= 0);
    const QModelIndex cost = w.model()->index(a, AdjustCol::YourCost);
    QVERIFY(!cost.data().isValid());
    QVERIFY(!(w.model()->flags(cost) & Qt::ItemIsEditable));
    QVERIFY(!w.model()->setData(cost, QStringLiteral("1"), Qt::EditRole));
    // The count A is given; the value is still not shown.
    QVERIFY(w.model()->setData(w.model()->index(a, AdjustCol::NewQuantity), QStringLiteral("10"), Qt::EditRole));
    QVERIFY(w.txtFields[13]->text().isEmpty());
    w.txtFields[1]->setText(QStringLiteral("ADJ-C"));
    w.cmdUpdate->click();
    QVERIFY(!w.isVisible());
    QCOMPARE(ReceiverTests::cli(f.fx, QStringLiteral("select ProductCode, cast(ReceivPrice * 100 as integer), "
                                                     "cast(Costs * 100 as integer), cast(UnitPrice * 100 as integer) "
                                                     "from ReceiverDetail where ReceiverNomer = 'ADJ-C'")),
             QStringList{"A|900|900|900"});
}

void TestAdjustment::receiptEditorReopensIt()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    AdjustFixture f(engine);
    AdjustDoc a;
    QVERIFY(a.d.Form_Load());
    a.d.warehouse = 1;
    a.d.loadOnHand();
    a.d.rows[adjustRow(a.d, QStringLiteral("A"))].newQuantity = QStringLiteral("1");
    a.d.number = QStringLiteral("ADJ-4");
    QCOMPARE(a.d.save(), AdjustmentDocument::Outcome::Saved);
    Receiver w;
    w.pbRegim = QStringLiteral("Adjustment");
    w.pbReceiverKey = a.d.pbReceiverKey;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("Adjustment"));
    QCOMPARE(w.doc.lineCount(), 1);
    QCOMPARE(w.doc.lineNumber(0, "ToDayReceiv"), -2.0);
    QVERIFY(!w.grdDataGrid->isColumnHidden(RecvCol::Received));
    QCOMPARE(w.grdDataGrid->model()->headerData(RecvCol::Received, Qt::Horizontal).toString(),
             QStringLiteral("On Hand(before change)"));
    QCOMPARE(w.grdDataGrid->model()->index(0, RecvCol::Received).data().toDouble(), 3.0);
}

// With "Don't allow negative stocks" on, A is counted at Back: 10 listed,
// none found. Meanwhile another workstation sells 3 of them, so the
// difference of -10 would leave Back at -3: the save stores nothing and says
// which line is short and what is left there.
void TestAdjustment::countBelowWhatWasSoldMeanwhile()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    AdjustFixture f(engine);
    QVERIFY(modINI::WriteIniValue(f.dir.file(QStringLiteral("Kestrova.ini")), QStringLiteral("CompanyForm"),
                                  QStringLiteral("NegativeStock"), QStringLiteral("1")));
    AdjustDoc a;
    QVERIFY(a.d.Form_Load());
    a.d.warehouse = 2;
    a.d.loadOnHand();
    const int rowA = adjustRow(a.d, QStringLiteral("A"));
    QCOMPARE(a.d.rows[rowA].onHand, 10.0);
    a.d.rows[rowA].newQuantity = QStringLiteral("0");
    a.d.CalculateDifferences();
    a.d.number = QStringLiteral("ADJ-9");
    f.fx.script("INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Quantity, Warehouse, Status) "
                "VALUES (40,'I-9',1,'A',3,2,0)");
    const QStringList before = f.fx.rows(QStringLiteral("select * from ReceiverDetail")) + f.fx.rows("select * from Receiver");
    QCOMPARE(a.d.save(), AdjustmentDocument::Outcome::Refused);
    QCOMPARE(a.messages, QStringList{QStringLiteral("There is not enough stock to save this adjustment:\nLine %1, A at "
                                                    "Back: 7 left, the adjustment takes 10.\nNothing was saved. Another "
                                                    "workstation may have taken these units since they were entered: "
                                                    "lower the quantity and save again.")
                                         .arg(rowA + 1)});
    QCOMPARE(a.titles, QStringList{QStringLiteral("Product is absent!")});
    QCOMPARE(f.fx.rows(QStringLiteral("select * from ReceiverDetail")) + f.fx.rows("select * from Receiver"), before);
    QVERIFY(a.d.pbNew);
}

TRO_TEST_MAIN(TestAdjustment)

#include "tst_adjustment.moc"
