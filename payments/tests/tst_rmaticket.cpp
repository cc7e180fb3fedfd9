// Return tickets: saving a ticket and its links, the link grid over every
// kind of document, making, opening, removing and deleting linked documents,
// on both engines.
#include "core/Module1.h"
#include "core/Session.h"
#include "core/CommandRegistry.h"
#include "payments/RmaTicket.h"
#include "payments/ui/CustomerRMA.h"
#include "payments/tests/PaymentFixture.h"
#include "testsupport/EditorRecorder.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace {

// Customer 12 (Ann), vendor 7 (Acme); ticket 1 "RMA-1" of Ann; documents of
// every kind; invoice 7 has payment P1 applied, invoice 8 has none.
const char *const rmaRows = R"SQL(
DELETE FROM StatusRMA;
INSERT INTO StatusRMA (StatusCode, StatusName) VALUES (0,'Issued'),(1,'Received from customer'),(2,'In Repair'),
  (3,'Returned to vendor'),(4,'Completed'),(5,'Returned to customer'),(6,'Closed');
INSERT INTO Warehouse (PKey, FullName, WarehouseName) VALUES (1,'Main','Main');
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, ShippAddress1, ShippCity) VALUES (12,'C-12','Ann Ltd','1 Hill Rd','Springfield');
INSERT INTO Vendor (VendorKey, VendorNomer, FullName) VALUES (7,'V-7','Acme');
INSERT INTO Product (ProductKey, ProductCode, ProductName, PrefVendorKey) VALUES (1,'WIDGET','Widget',7);
INSERT INTO CustomerRMA (InvKey, InvNomer, IssuedDate, Customer, StatusRMA, Warehouse) VALUES (1,'RMA-1','2024-03-01 00:00:00',12,0,1);
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Status, Customer, Total, Date, OrdKey)
  VALUES (7,'INV-7',0,0,12,10,'2024-03-02 00:00:00',0),(8,'INV-8',0,0,12,25.5,'2024-03-03 00:00:00',0),
         (30,'WO-30',2,0,0,40,'2024-03-04 00:00:00',501),(31,'TR-31',3,0,0,0,'2024-03-05 00:00:00',0);
INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Description, Quantity, UnitPrice)
  VALUES (70,'INV-7',1,'WIDGET','Widget',1,10),(80,'INV-8',1,'WIDGET','Widget',2,12.75),(300,'WO-30',1,'WIDGET','Widget',1,40),
         (310,'TR-31',1,'WIDGET','Widget',1,0);
INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ToDayReceiv, Transfer) VALUES (501,'m',1,1,0),(502,'t',1,1,31),(503,'m',1,1,0);
INSERT INTO SOrder (InvKey, InvNomer, Status, Customer, Total, Date) VALUES (3,'SO-3',0,12,100,'2024-03-06 00:00:00');
INSERT INTO Estimate (InvKey, InvNomer, Status, Customer, Total, Date) VALUES (4,'EST-4',0,12,60,'2024-03-07 00:00:00');
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Status, Vendor, Total, Date) VALUES (10,'R-10',0,0,7,-30,'2024-03-08 00:00:00');
INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ToDayReceiv) VALUES (100,'R-10',1,-1);
INSERT INTO POrder (POrdKey, POrdNomer, Status, Vendor, Total, Date) VALUES (5,'PO-5',0,7,90,'2024-03-09 00:00:00');
INSERT INTO Payment (PaymentKey, PaymentNomer, Customer, Total, Date, DatePaid, Status)
  VALUES (1,'P1',12,10,'2024-03-10 00:00:00','2024-03-10 00:00:00',0);
INSERT INTO PaymentDetail (PayDetKey, PaymentNomer, InvKey, Payment, InvNomer, PaidAmount, Status, Date)
  VALUES (1,'P1',7,'Invoice','INV-7',10,0,'2024-03-10 00:00:00');
INSERT INTO PaymentVen (PaymentKey, PaymentNomer, Customer, Total, Date, Status) VALUES (2,'VP2',7,15,'2024-03-11 00:00:00',0);
)SQL";

// Names the four payment views the ticket tests need; the helper's result also covers what those
// views are built on.
QStringList rmaViews()
{
    return viewsWithTheirSources({QStringLiteral("PaymentDetaili"), QStringLiteral("PaymentDetailO"),
                                  QStringLiteral("PaymentDetailVenO"), QStringLiteral("PaymentDetailVenR")});
}

// Loads the common rows, to be called once on a fresh database before links are added or a window
// is opened.
void loadRma(const SharedConnectionFixture &fx)
{
    fx.script(QString::fromLatin1(rmaRows));
    if (fx.isServer())
        for (const char *t : {"customerrma|invkey", "customerrmadocs|pkey", "invoice|invkey"}) {
            // The rows are inserted with keys of their own, which does not move PostgreSQL's
            // sequences. Setting each sequence to 100 makes the next generated key 101, clear of
            // the loaded keys and of those the tests insert by hand.
            const QStringList p = QString::fromLatin1(t).split(QLatin1Char('|'));
            fx.scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), 100)").arg(p[0], p[1]));
        }
}

// Adds a link row to ticket 1.
void addLink(const SharedConnectionFixture &fx, const QString &name, const QString &column, int key, const QString &also = {})
{
    // Builds the column and value lists side by side. With "TraKey", 31 and "InvKey" it inserts
    // (RMAkey, DocName, TraKey, InvKey) as (1, name, 31, 31): work orders and transfers are rows
    // of Invoice, so their links carry the key twice. The link belongs to the stored ticket, so a
    // window opened earlier does not show it.
    QString cols = QStringLiteral("RMAkey,DocName,") + column;
    QString vals = QStringLiteral("1,'") + name + QStringLiteral("',") + QString::number(key);
    if (!also.isEmpty()) {
        cols += QLatin1Char(',') + also;
        vals += QLatin1Char(',') + QString::number(key);
    }
    fx.exec(QStringLiteral("INSERT INTO CustomerRMAdocs (%1) VALUES (%2)").arg(cols, vals));
}

// Replaces the administrator that init logged in by an ordinary user who has just the rights
// listed. Call it before the window is loaded, as the windows here settle their buttons while
// loading.
void loginRmaUser(std::initializer_list<Module1::Right::Id> rights)
{
    Module1::UserRights r;
    r.isAdmin = false;
    for (Module1::Right::Id id : rights)
        r.granted[Module1::Right::index(id)] = true;
    Module1::CurrentSession.loginUser(5, QStringLiteral("clerk"), QString(), r);
}

}

// The tests reach tickets in two ways: through the functions of Rma, to check what is stored, and
// through the CustomerRMA window, to check what the user sees. The window's click handlers are
// mostly called directly, with a picker function or a recording editor in place of the windows
// they would open.
class TestRmaTicket : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        Module1::AmountDecimals = 2;
        Module1::PriceDecimals = 2;
        // Dates in messages are written in the default locale, so it is fixed here to be the same
        // on every machine.
        QLocale::setDefault(QLocale::c());
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init()
    {
        Module1::CurrentSession.reset();
        Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    }
    // Qt Test calls this even after a failed test. Recording editors hold references to local
    // variables of the test that registered them, so none may stay in the registry.
    void cleanup() { CommandRegistry::instance().clear(); }

    void newTicket();
    void issuedDateFromTheCalendar_data();
    void issuedDateFromTheCalendar();
    void saveRefusals_data();
    void saveRefusals();
    void saveTwiceAndLinksInOrder();
    void overtakenTicketIsRefused_data();
    void overtakenTicketIsRefused();
    void statusColours();
    void rights();
    void linkGrid_data();
    void linkGrid();
    void preselectedOption();
    void returnedFromCustomer();
    void unsavableTicketOpensNothing();
    void openLinkedDocument_data();
    void openLinkedDocument();
    void deleteRefused_data();
    void deleteRefused();
    void deleteLinked_data();
    void deleteLinked();
    void removeThenCloseKeepsLink();
    void screenshots();
};

void TestRmaTicket::newTicket()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, rmaViews());
    loadRma(fx);
    CustomerRMA w;
    // The values a caller passes for a new ticket. Other tests below leave both fields alone and
    // get a new ticket too.
    w.pbInvKey = -1;
    w.pbNew = true;
    QVERIFY(w.Form_Load());
    QCOMPARE(w.txtIssued->text(), QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")));
    // The number follows RMA-1 and is padded to six digits. On the server the key sequence stands
    // at 100 by now, so the number is not made from the next key.
    QCOMPARE(w.txtNumber->text(), QStringLiteral("RMA-000002"));
    QCOMPARE(w.cmbStatus->currentText(), QStringLiteral("Issued"));
    QCOMPARE(w.cmbWarehouse->currentIndex(), -1);
    QVERIFY(w.txtCustomer->text().isEmpty());
    QVERIFY(!w.cmdUpdate->isEnabled());
    // Nothing is stored to print yet.
    QVERIFY(!w.cmdPrint->isEnabled());
    // Typing turns Save on, but Print waits for the first save.
    QTest::keyClicks(w.txtFirstName, QStringLiteral("Jo"));
    QVERIFY(w.cmdUpdate->isEnabled());
    QVERIFY(!w.cmdPrint->isEnabled());
    QVERIFY(w.cmdUpdate_Click());
    QVERIFY(w.cmdPrint->isEnabled());
    QVERIFY(!w.cmdUpdate->isEnabled());
    // The save has put the new key into pbInvKey in place of -1. Status 0 is "Issued"; no customer
    // and no warehouse are stored as 0, although the empty warehouse combo has index -1.
    QCOMPARE(fx.rows(QStringLiteral("select FirstName, StatusRMA, Customer, Warehouse from CustomerRMA where InvKey=%1").arg(w.pbInvKey)),
             QStringList{QStringLiteral("Jo|0|0|0")});
}

void TestRmaTicket::issuedDateFromTheCalendar_data()
{
    QTest::addColumn<QString>("pick");
    QTest::newRow("another day") << "another day";
    QTest::newRow("the same day") << "the same day";
}

// A ticket typed and saved, then its Issued date chosen on the calendar of
// the date's button: another day marks the ticket changed, and the first
// click on Save stores it; the day shown taken again changes nothing, and
// Print stays at hand.
void TestRmaTicket::issuedDateFromTheCalendar()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, pick);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, rmaViews());
    loadRma(fx);
    CustomerRMA w;
    w.pbInvKey = -1;
    w.pbNew = true;
    QVERIFY(w.Form_Load());
    w.show();
    // From here on the test acts through simulated clicks and keys, so the order of focus changes
    // and signals is that of a real user.
    RoadSteps::activate(&w);
    RoadSteps::click(w.txtFirstName);
    RoadSteps::typeKeys(&w, QStringLiteral("Jo"));
    RoadSteps::click(w.cmdUpdate);
    RoadSteps::settle();
    // Both parts start from a saved ticket with Save off and Print on; otherwise a change of date
    // could not be told from an earlier edit.
    QVERIFY2(!w.cmdUpdate->isEnabled() && w.cmdPrint->isEnabled(), "the ticket is saved");

    // Built after the save, because the key is not known before it.
    const QString storedDate = QStringLiteral("select IssuedDate from CustomerRMA where InvKey=%1").arg(w.pbInvKey);
    const QDate issued = fx.scalar(storedDate).toDate();
    QVERIFY(issued.isValid());
    // Day 15, or 16 when the ticket was issued on the 15th. Both exist in every month and keep the
    // calendar on the page it opens with.
    const QDate other(issued.year(), issued.month(), issued.day() == 15 ? 16 : 15);
    const bool changes = pick == QLatin1String("another day");
    bool picked = false;
    // Prepared before the click on the button, as the calendar is answered while it is open. It
    // sets picked, so a calendar that never opened is reported as such and not as a date that
    // failed to change.
    RoadSteps::answerCalendar(issued, changes ? other : issued, QStringLiteral("click, OK"), picked);
    RoadSteps::click(w.cmdIssued);
    RoadSteps::settle();
    QVERIFY2(picked, "the calendar did not open");
    if (changes) {
        QVERIFY2(w.cmdUpdate->isEnabled(), "the new date did not mark the ticket changed");
        // One click has to be enough: a click used up by a focus change or by the calendar's
        // closing would leave Save enabled.
        RoadSteps::click(w.cmdUpdate);
        RoadSteps::settle();
        QVERIFY2(!w.cmdUpdate->isEnabled(), "the first click on Save did not save");
        // The day is read back from the database, since the box would show it even if the save had
        // missed it.
        QCOMPARE(fx.scalar(storedDate).toDate(), other);
    } else {
        QVERIFY2(!w.cmdUpdate->isEnabled() && w.cmdPrint->isEnabled(), "the date left as it was marked the ticket changed");
    }
}

void TestRmaTicket::saveRefusals_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    // Three spaces count as no number. The title is left empty here, which makes the test skip
    // comparing it.
    QTest::newRow("blank") << "   " << "You must enter Return ticket Number" << "";
    QTest::newRow("used") << "RMA-1" << QStringLiteral("Sorry, but this Number already exists.\r Try to use a different Number.")
                          << "Number";
    // Numbers are compared without regard to case, so "rma-1" collides with RMA-1, on both
    // engines.
    QTest::newRow("used, other case") << "rma-1"
                                      << QStringLiteral("Sorry, but this Number already exists.\r Try to use a different Number.")
                                      << "Number";
}

void TestRmaTicket::saveRefusals()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, number);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, rmaViews());
    loadRma(fx);
    // The whole table is kept for comparison, so a refused save may neither add a ticket nor touch
    // the existing one.
    const QStringList before = fx.rows(QStringLiteral("select * from CustomerRMA order by InvKey"));
    TestSupport::DialogRecorder dialogs;
    CustomerRMA w;
    QVERIFY(w.Form_Load());
    w.txtNumber->setText(number);
    // The refusal is reported in two ways: by the false that callers act on, and by one message to
    // the user.
    QVERIFY(!w.cmdUpdate_Click());
    QCOMPARE(dialogs.requests().size(), 1);
    QTEST(dialogs.requests().at(0).text, "message");
    QFETCH(QString, title);
    if (!title.isEmpty())
        QCOMPARE(dialogs.requests().at(0).title, title);
    QCOMPARE(fx.rows(QStringLiteral("select * from CustomerRMA order by InvKey")), before);
    // The ticket still counts as new, so that a save with a corrected number would insert it.
    QVERIFY(w.pbNew);
}

void TestRmaTicket::saveTwiceAndLinksInOrder()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, rmaViews());
    loadRma(fx);
    ado::Connection &c = *Module1::RequireConnection();
    Rma::Ticket t = Rma::newTicket(QDate(2024, 5, 1));
    // The quote in the number would break a statement put together from plain text; it has to come
    // back unchanged.
    t.number = QStringLiteral("O'Brien-7");
    t.customer = 12;
    QList<Rma::Link> links;
    // Writes the new key into t, which is what turns the next call into an update of the same row.
    Rma::saveTicket(c, t, links);
    // Key 1 belongs to the loaded ticket.
    QVERIFY(t.key > 1);
    const int key = t.key;
    t.comments = QStringLiteral("second save");
    Rma::Link a, b;
    a.docName = QStringLiteral("first");
    a.invKey = 7;
    b.docName = QStringLiteral("second");
    b.estKey = 4;
    links << a << b;
    // The same t is saved again. It must keep its key and leave two tickets in all, RMA-1 and this
    // one, not three.
    Rma::saveTicket(c, t, links);
    QCOMPARE(t.key, key);
    QCOMPARE(fx.count(QStringLiteral("CustomerRMA")), 2);
    QCOMPARE(fx.rows(QStringLiteral("select InvNomer, Comments from CustomerRMA where InvKey=%1").arg(key)),
             QStringList{QStringLiteral("O'Brien-7|second save")});
    // One link removed and one comment edited: the stored rows follow.
    links.removeFirst();
    // After the removal index 0 is the link called "second".
    links[0].comments = QStringLiteral("call back");
    // The third save of the same objects in a row. Each save has to leave them in step with the
    // stored rows, or this one would be refused as overtaken or would insert the links again.
    Rma::saveTicket(c, t, links);
    // The removed link is gone from the table and not just from the list. The edited one keeps
    // EstKey 4, and the key it does not use is read as 0.
    QCOMPARE(fx.rows(QStringLiteral("select DocName, EstKey, InvKey, Comments from CustomerRMAdocs where RMAkey=%1").arg(key)),
             QStringList{QStringLiteral("second|4|0|call back")});
    QCOMPARE(Rma::readLinks(c, key).size(), 1);
}

void TestRmaTicket::overtakenTicketIsRefused_data()
{
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("message");
    const QString changed = QStringLiteral("Return ticket RMA-1 was changed on another workstation after you opened it. "
                                           "Nothing was saved, so that the other workstation's changes stay as they are. "
                                           "Close it, open it again and enter your changes again.");
    QTest::newRow("its comments") << "UPDATE CustomerRMA SET Comments = 'by phone' WHERE InvKey = 1" << changed;
    // The ticket's own row stays untouched here: a link added elsewhere is enough to make the
    // opened ticket out of date.
    QTest::newRow("a document linked") << "INSERT INTO CustomerRMAdocs (RMAkey, DocName, InvKey, SOrdKey, RecKey, POrdKey, "
                                          "EstKey, TraKey, WorKey, PayKey, PayVKey) VALUES (1, 'Sales Order', 0, 3, 0, 0, "
                                          "0, 0, 0, 0, 0)"
                                       << changed;
    QTest::newRow("deleted") << "DELETE FROM CustomerRMAdocs WHERE RMAkey = 1; DELETE FROM CustomerRMA WHERE InvKey = 1"
                             << "Return ticket RMA-1 was deleted on another workstation after you opened it. Nothing was "
                                "saved. Close it; if it is still needed, enter it again as a new document.";
    // The number exists again, but on a ticket with key 77. The opened ticket must be recognised
    // by its key, or this save would overwrite somebody else's ticket.
    QTest::newRow("deleted, its number taken by a new ticket")
        << "DELETE FROM CustomerRMAdocs WHERE RMAkey = 1; DELETE FROM CustomerRMA WHERE InvKey = 1; INSERT INTO CustomerRMA "
           "(InvKey, InvNomer, StatusRMA, Customer) VALUES (77, 'RMA-1', 0, 1)"
        << "Return ticket RMA-1 was deleted on another workstation after you opened it. Nothing was "
           "saved. Close it; if it is still needed, enter it again as a new document.";
}

// Ticket RMA-1 open, its comments typed; another workstation (the engine's
// own client) stores a change of it meanwhile; the save is refused with a
// message that names the ticket, and writes nothing.
void TestRmaTicket::overtakenTicketIsRefused()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, other);
    QFETCH(QString, message);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, rmaViews());
    // In place before the rows are loaded, and so also before the other client writes.
    DocumentTriggers triggers(fx);
    loadRma(fx);
    ado::Connection &c = *Module1::RequireConnection();
    // Ticket and links are read together as the window would on opening; they are the state that
    // the save later compares with the database.
    std::optional<Rma::Ticket> t = Rma::loadTicket(c, 1);
    QVERIFY(t);
    QList<Rma::Link> links = Rma::readLinks(c, 1);
    t->comments = QStringLiteral("typed here");
    // Goes through a separate client program, so the change is already stored before the save
    // below starts, and nothing in this program knows of it.
    const QStringList written = PaymentTests::cli(fx, other);
    // A client that printed an error changed nothing, and the test would then wait for a refusal
    // that has no cause.
    QVERIFY2(written.isEmpty() || !written[0].startsWith(QLatin1String("error")), qPrintable(written.join(u' ')));
    const QString tickets = QStringLiteral("select * from CustomerRMA");
    const QString docs = QStringLiteral("select * from CustomerRMAdocs order by PKey");
    // Taken after the other client's change, so the comparison at the end shows both that the
    // change has survived and that nothing of this ticket was written.
    const QStringList before = fx.rows(tickets) + fx.rows(docs);
    QString refusal;
    // saveTicket refuses by throwing. If it does not throw, refusal stays empty and the comparison
    // with the message fails.
    try {
        Rma::saveTicket(c, *t, links);
    } catch (const std::exception &e) {
        refusal = QString::fromUtf8(e.what());
    }
    QCOMPARE(refusal, message);
    QCOMPARE(fx.rows(tickets) + fx.rows(docs), before);
    // What the user typed stays in the ticket, so it can still be read and entered again.
    QCOMPARE(t->comments, QStringLiteral("typed here"));
}

void TestRmaTicket::statusColours()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, rmaViews());
    loadRma(fx);
    CustomerRMA w;
    w.pbInvKey = 1;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    // Picks a status by its code, not by its row in the list. setCurrentIndex does not emit
    // activated, which Qt keeps for choices of the user, so the signal is sent by hand.
    const auto choose = [&w](int code) {
        w.cmbStatus->setCurrentIndex(w.cmbStatus->findData(code));
        emit w.cmbStatus->activated(w.cmbStatus->currentIndex());
        return w.cmbStatus->palette().color(QPalette::Base);
    };
    // Closed is shown on light green and Received from customer on light red. The second call also
    // shows that the first colour does not stick.
    QCOMPARE(choose(6), QColor(192, 255, 192));
    QCOMPARE(choose(1), QColor(255, 192, 192));
    // The choice has reached the ticket itself and counts as an edit.
    QCOMPARE(w.ticket().status, 1);
    QVERIFY(w.cmdUpdate->isEnabled());
}

void TestRmaTicket::rights()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, rmaViews());
    loadRma(fx);
    // This user may create tickets but not edit them.
    loginRmaUser({Module1::Right::RMANew});
    CustomerRMA w;
    w.pbInvKey = 1;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    // isHidden is asked because the window is never shown: isVisible would be false for all the
    // buttons, hidden on purpose or not.
    for (QPushButton *b : {w.cmdUpdate, w.cmdNewTransaction, w.cmdEditTransaction, w.cmdRemove, w.cmdDeleteTransaction})
        QVERIFY2(b->isHidden(), qPrintable(b->objectName()));
    // The same user gets a usable Save on a new ticket, so the right is judged by the state of the
    // ticket and not once for all windows.
    CustomerRMA fresh;
    QVERIFY(fresh.Form_Load());
    QVERIFY(!fresh.cmdUpdate->isHidden());
}

void TestRmaTicket::linkGrid_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("also");
    QTest::addColumn<QString>("shown"); // type|number|date|company|total
    QTest::newRow("invoice") << "InvKey" << 8 << "" << "Invoice|INV-8|2024-03-03|Ann Ltd|25.50";
    // The work order has customer 0, so its company stays blank.
    QTest::newRow("work order") << "WorKey" << 30 << "InvKey" << "Work Order|WO-30|2024-03-04||40.00";
    QTest::newRow("transfer") << "TraKey" << 31 << "InvKey" << "Transfer|TR-31|2024-03-05||0.00";
    QTest::newRow("sales order") << "SOrdKey" << 3 << "" << "Sales order|SO-3|2024-03-06|Ann Ltd|100.00";
    QTest::newRow("estimate") << "EstKey" << 4 << "" << "Estimate|EST-4|2024-03-07|Ann Ltd|60.00";
    // A receipt shows the vendor as its company; a return to the vendor has a negative total, and
    // the sign is kept.
    QTest::newRow("receipt") << "RecKey" << 10 << "" << "Receiving|R-10|2024-03-08|Acme|-30.00";
    QTest::newRow("purchase order") << "POrdKey" << 5 << "" << "POrder|PO-5|2024-03-09|Acme|90.00";
    QTest::newRow("customer payment") << "PayKey" << 1 << "" << "Customer Payment|P1|2024-03-10|Ann Ltd|10.00";
    QTest::newRow("vendor payment") << "PayVKey" << 2 << "" << "Payment to Vendor|VP2|2024-03-11|Acme|15.00";
    // A link without a key still has its row in the grid, with every cell blank, the total
    // included.
    QTest::newRow("no key") << "InvKey" << 0 << "" << "||||";
}

void TestRmaTicket::linkGrid()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, column);
    QFETCH(int, key);
    QFETCH(QString, also);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, rmaViews());
    loadRma(fx);
    // Added before Form_Load, which reads the links.
    addLink(fx, QStringLiteral("L"), column, key, also);
    CustomerRMA w;
    w.pbInvKey = 1;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    QCOMPARE(w.links().size(), 1);
    const Rma::Link &l = w.links().at(0);
    // A null date becomes an empty text, which the row without a key expects.
    const QString date = l.docDate.isNull() ? QString() : l.docDate.toDate().toString(Qt::ISODate);
    const auto *model = w.grdDataGrid->model();
    // Four parts come from the link, but the total is taken from column 7 of the grid, so its
    // formatting is checked as well: 25.5 has to appear as 25.50.
    QTEST(QStringList({l.docN, l.docNumber, date, l.company, model->index(0, 7).data().toString()}).join(QLatin1Char('|')),
          "shown");
}

void TestRmaTicket::preselectedOption()
{
    // The suggested option is one more than the number of links, so 0 links give 1, 3 give 4 and 7
    // give 8. With 8 links there is no further option, and the second argument is returned.
    QCOMPARE(Rma::preselectedOption(0, 5), 1);
    QCOMPARE(Rma::preselectedOption(3, 5), 4);
    QCOMPARE(Rma::preselectedOption(7, 5), 8);
    QCOMPARE(Rma::preselectedOption(8, 5), 5);
    // The group is "RMA #" with at most the last 19 characters of the number: of 26 letters the
    // first seven, A to G, are dropped. Spaces around a short number go too.
    QCOMPARE(Rma::groupOf(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")), QStringLiteral("RMA #HIJKLMNOPQRSTUVWXYZ"));
    QCOMPARE(Rma::groupOf(QStringLiteral(" 12 ")), QStringLiteral("RMA #12"));

    // The window asks with that option: none for a ticket without links,
    // option 4 with three links; Cancel changes nothing.
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, rmaViews());
    loadRma(fx);
    CustomerRMA w;
    w.pbInvKey = 1;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    QList<int> asked;
    // Notes the option the window suggests and returns -1, which stands for Cancel.
    w.transactionPicker = [&asked](QWidget *, int preselected) {
        asked << preselected;
        return -1;
    };
    w.cmdNewTransaction_Click();
    // Invoices 7 and 8 and sales order 3 become three links.
    for (int k : {7, 8, 3})
        addLink(fx, QStringLiteral("L"), k == 3 ? QStringLiteral("SOrdKey") : QStringLiteral("InvKey"), k);
    // A second window is needed because the first has read its links before these were added.
    CustomerRMA three;
    three.pbInvKey = 1;
    three.pbNew = false;
    QVERIFY(three.Form_Load());
    three.transactionPicker = w.transactionPicker;
    three.cmdNewTransaction_Click();
    QCOMPARE(asked, (QList<int>{1, 4}));
    // The three added above and no more: neither cancelled choice has stored a link.
    QCOMPARE(fx.count(QStringLiteral("CustomerRMAdocs")), 3);

    // The dialog itself: the option preselected, OK returns it, Cancel -1.
    frmRMAtransaction d;
    d.pbOption = 4;
    // exec() blocks, so the click is queued first and runs as soon as the dialog's own event loop
    // starts.
    QTimer::singleShot(0, &d, [&d] { d.OKButton->click(); });
    d.exec();
    QCOMPARE(d.pbTransaction, 4);
    // The same dialog is used again, so Cancel has to replace the 4 left from the first round.
    QTimer::singleShot(0, &d, [&d] { d.CancelButton->click(); });
    d.exec();
    QCOMPARE(d.pbTransaction, -1);
}

void TestRmaTicket::returnedFromCustomer()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, rmaViews());
    loadRma(fx);
    QList<TestSupport::OpenedEditor> opened;
    // Plays the user who saves a return invoice in the editor: it stores the invoice and its line,
    // reports the invoice's key and number through saved, and returns true.
    TestSupport::recordEditors(CommandRegistry::instance(), [&](const TestSupport::OpenedEditor &r) {
        opened << r;
        // The return invoice the user saves: key 40 with one line.
        fx.exec(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Status, Customer, Total, KeyCode) "
                               "VALUES (40,'RET-40',0,0,12,-10,?)"),
                {r.pbGroup});
        fx.exec(QStringLiteral("INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Description, Quantity, "
                               "UnitPrice) VALUES (400,'RET-40',1,'WIDGET','Widget back',-1,10)"));
        // The place for the answer is a pointer and may be empty when the caller wants none.
        if (r.saved)
            *r.saved = {40, QStringLiteral("40"), QStringLiteral("RET-40"), false};
        return true;
    });
    CustomerRMA w;
    QVERIFY(w.Form_Load());
    // 26 characters, so that the group has to be shortened to its last 19.
    w.txtNumber->setText(QStringLiteral("RMA-0001234567890123456789"));
    // Option 1 stands for the document returned from the customer.
    w.transactionPicker = [](QWidget *, int) { return 1; };
    w.cmdNewTransaction_Click();
    // The ticket was saved first, then the invoice opened as a return for the ticket's group.
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0].editor, QStringLiteral("Invoice"));
    QCOMPARE(opened[0].pbRegim, QStringLiteral("Invoice"));
    QVERIFY(opened[0].pbRMA);
    QVERIFY(opened[0].pbNew);
    // The first seven characters, "RMA-000", are dropped. The handler stored this group with the
    // invoice as its KeyCode.
    QCOMPARE(opened[0].pbGroup, QStringLiteral("RMA #1234567890123456789"));
    // The link needs the ticket's key, so the new ticket has to be saved before the editor opens.
    QVERIFY(w.ticket().key > 1);
    QVERIFY(w.pbNeedSave);
    QVERIFY(!w.pbNew);
    // The caller's number field now names the document just made, not the ticket.
    QCOMPARE(w.pbInvNomer, QStringLiteral("RET-40"));
    QCOMPARE(w.links().size(), 1);
    QCOMPARE(w.links()[0].docName, QStringLiteral("Returned from Customer"));
    QCOMPARE(w.links()[0].docN, QStringLiteral("Invoice"));
    QCOMPARE(w.links()[0].docNumber, QStringLiteral("RET-40"));
    // The link is already stored, although Save was not clicked after the editor came back.
    QCOMPARE(fx.rows(QStringLiteral("select RMAkey, DocName, InvKey from CustomerRMAdocs")),
             QStringList{QStringLiteral("%1|Returned from Customer|40").arg(w.ticket().key)});
    // This grid lists the goods on the returned documents. The vendor in column 5 is not part of
    // the invoice line inserted above; Acme is the preferred vendor of the product.
    const auto *returned = w.grdReturned->model();
    QCOMPARE(returned->rowCount(), 1);
    QCOMPARE(returned->index(0, 1).data().toString(), QStringLiteral("WIDGET"));
    QCOMPARE(returned->index(0, 2).data().toString(), QStringLiteral("Widget back"));
    QCOMPARE(returned->index(0, 4).data().toString(), QStringLiteral("10.00"));
    QCOMPARE(returned->index(0, 5).data().toString(), QStringLiteral("Acme"));
}

void TestRmaTicket::unsavableTicketOpensNothing()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, rmaViews());
    loadRma(fx);
    int opened = 0;
    TestSupport::recordEditors(CommandRegistry::instance(), [&](const TestSupport::OpenedEditor &) {
        ++opened;
        return true;
    });
    TestSupport::DialogRecorder dialogs;
    CustomerRMA w;
    QVERIFY(w.Form_Load());
    // Without a number the ticket can't be saved, and so it has no key a document could be linked
    // to.
    w.txtNumber->clear();
    w.transactionPicker = [](QWidget *, int) { return 7; };
    w.cmdNewTransaction_Click();
    // The save is tried before the editor opens, so a refusal costs the user nothing typed there,
    // and no document is left without a ticket.
    QCOMPARE(opened, 0);
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("You must enter Return ticket Number")});
    QCOMPARE(fx.count(QStringLiteral("CustomerRMA")), 1);
    QCOMPARE(fx.count(QStringLiteral("CustomerRMAdocs")), 0);
}

void TestRmaTicket::openLinkedDocument_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("also");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("regim");
    QTest::addColumn<bool>("returnDocument");
    // Work orders and transfers share one editor and differ by mode. The key expected is that of
    // the document, whichever column of the link holds it.
    QTest::newRow("work order") << "Work Order" << "WorKey" << 30 << "InvKey" << "InvoiceO" << "WorkOrder" << false;
    QTest::newRow("transfer") << "Transfer for repair" << "TraKey" << 31 << "InvKey" << "InvoiceO" << "Transfer" << false;
    // The linked invoice and the linked item receipt open as return documents; the other kinds
    // must not carry that mark.
    QTest::newRow("return invoice") << "Returned from Customer" << "InvKey" << 8 << "" << "Invoice" << "Invoice" << true;
    // An estimate uses the sales editor too, told apart from an invoice by its mode.
    QTest::newRow("estimate") << "Repair Estimate" << "EstKey" << 4 << "" << "Invoice" << "Estimate" << false;
    QTest::newRow("return to vendor") << "Returned to Vendor" << "RecKey" << 10 << "" << "Receiver" << "Receiver" << true;
    QTest::newRow("vendor payment") << "Payment to vendor" << "PayVKey" << 2 << "" << "Payment" << "PaymentVen" << false;
    QTest::newRow("no key") << "Nothing" << "InvKey" << 0 << "" << "" << "" << false;
}

void TestRmaTicket::openLinkedDocument()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, name);
    QFETCH(QString, column);
    QFETCH(int, key);
    QFETCH(QString, also);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, rmaViews());
    loadRma(fx);
    addLink(fx, name, column, key, also);
    QList<TestSupport::OpenedEditor> opened;
    // Records every kind of editor, as the data rows cover several, and returns false because
    // nothing is saved in them.
    TestSupport::recordEditors(CommandRegistry::instance(), [&](const TestSupport::OpenedEditor &r) {
        opened << r;
        return false;
    });
    CustomerRMA w;
    w.pbInvKey = 1;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    // The command works on the current row, so one has to be chosen first.
    w.grdDataGrid->setCurrentIndex(w.grdDataGrid->model()->index(0, 2));
    w.cmdEditTransaction_Click();
    QFETCH(QString, editor);
    // For a link without a key the command must end quietly, without opening an empty editor.
    if (editor.isEmpty()) {
        QVERIFY(opened.isEmpty());
        return;
    }
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0].editor, editor);
    QTEST(opened[0].pbRegim, "regim");
    QCOMPARE(opened[0].key, key);
    QVERIFY(!opened[0].pbNew);
    QTEST(opened[0].pbRMA, "returnDocument");
}

void TestRmaTicket::deleteRefused_data()
{
    QTest::addColumn<bool>("withInvoiceRight");
    QTest::newRow("payment applied") << true;
    QTest::newRow("no invoice-edit right") << false;
}

void TestRmaTicket::deleteRefused()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, withInvoiceRight);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, rmaViews());
    loadRma(fx);
    // Each case has one reason for refusal: invoice 7 has payment P1 but the user may edit
    // invoices, while invoice 8 has no payment but the user lacks the right.
    addLink(fx, QStringLiteral("Returned from Customer"), QStringLiteral("InvKey"), withInvoiceRight ? 7 : 8);
    if (withInvoiceRight)
        loginRmaUser({Module1::Right::RMAEdit, Module1::Right::InvoiceEdit});
    else
        loginRmaUser({Module1::Right::RMAEdit});
    const QString snapshot = QStringLiteral("select InvKey from Invoice order by InvKey");
    const QStringList before = fx.rows(snapshot);
    TestSupport::DialogRecorder dialogs;
    // Confirms the deletion, so that the refusal comes from the program and not from the user.
    dialogs.answer(Dialogs::Yes);
    CustomerRMA w;
    w.pbInvKey = 1;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.grdDataGrid->setCurrentIndex(w.grdDataGrid->model()->index(0, 2));
    w.cmdDeleteTransaction_Click();
    // The question comes first and the refusal second, for the missing right as well as for the
    // payment.
    QCOMPARE(dialogs.requests().size(), 2);
    QCOMPARE(dialogs.requests()[0].text,
             QStringLiteral("Are you sure you want to delete this transaction? You will not be able to restore this Invoice"));
    QCOMPARE(dialogs.requests()[0].title, QStringLiteral("RMA transactions"));
    // The payment message names each payment in the way, with its date in the default locale, so
    // the expected text is built with the same format.
    if (withInvoiceRight)
        QCOMPARE(dialogs.requests()[1].text,
                 QStringLiteral("You can not delete this invoice. You should at first delete appropriate Payments:\r\n"
                                " Payment # P1 from: %1 Amount: 10.00\r\n")
                     .arg(QLocale().toString(QDate(2024, 3, 10), QLocale::ShortFormat)));
    else
        QCOMPARE(dialogs.requests()[1].text, QStringLiteral("You are not allowed to delete this Invoice."));
    // Invoice, link and list stay as they were, and nothing is logged for a deletion that did not
    // happen.
    QCOMPARE(fx.rows(snapshot), before);
    QCOMPARE(fx.count(QStringLiteral("CustomerRMAdocs")), 1);
    QCOMPARE(fx.count(QStringLiteral("LogEvent")), 0);
    QCOMPARE(w.links().size(), 1);
}

void TestRmaTicket::deleteLinked_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("also");
    QTest::addColumn<QString>("gone");   // a query that counts what must be gone
    QTest::addColumn<QString>("kept");   // a query that counts what must stay
    QTest::addColumn<QString>("logKind");
    QTest::newRow("work order") << "WorKey" << 30 << "InvKey"
                                << "select count(*) from Invoice where InvKey=30 or exists (select 1 from ReceiverDetail where RecDetKey=501) or exists (select 1 from InvoiceDetail where InvNomer='WO-30')"
                                << "select count(*) from ReceiverDetail where RecDetKey in (502,503)" << "WorkOrder";
    QTest::newRow("transfer") << "TraKey" << 31 << "InvKey"
                              << "select count(*) from Invoice where InvKey=31 or exists (select 1 from ReceiverDetail where Transfer=31)"
                              << "select count(*) from ReceiverDetail where RecDetKey in (501,503)" << "Transfer";
    // Checks the lines of the deleted invoice, and that invoices 7 and 30 are left alone.
    QTest::newRow("invoice without payments") << "InvKey" << 8 << ""
                                              << "select count(*) from InvoiceDetail where InvNomer='INV-8'"
                                              << "select count(*) from Invoice where InvKey in (7,30)" << "Invoice";
    QTest::newRow("item receipt") << "RecKey" << 10 << ""
                                  << "select count(*) from ReceiverDetail where ReceiverNomer='R-10'"
                                  << "select count(*) from ReceiverDetail where ReceiverNomer in ('m','t')" << "Receiver";
    QTest::newRow("estimate") << "EstKey" << 4 << "" << "select count(*) from Estimate"
                              << "select count(*) from SOrder" << "Estimate";
}

void TestRmaTicket::deleteLinked()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, column);
    QFETCH(int, key);
    QFETCH(QString, also);
    QFETCH(QString, gone);
    QFETCH(QString, kept);
    QFETCH(QString, logKind);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, rmaViews());
    loadRma(fx);
    // This link comes first so that the doomed one is row 1: deleting by a wrong row would take
    // the sales order's link instead.
    addLink(fx, QStringLiteral("first"), QStringLiteral("SOrdKey"), 3);
    addLink(fx, QStringLiteral("doomed"), column, key, also);
    // Counted before the deletion, so the data rows need no number for what must stay.
    const qint64 keptBefore = fx.scalar(kept).toLongLong();
    TestSupport::DialogRecorder dialogs;
    dialogs.answer(Dialogs::Yes);
    CustomerRMA w;
    w.pbInvKey = 1;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    // An edit not yet saved, to show that the deletion does not lose it.
    w.txtFirstName->setText(QStringLiteral("Edited"));
    w.grdDataGrid->setCurrentIndex(w.grdDataGrid->model()->index(1, 2));
    w.cmdDeleteTransaction_Click();
    QCOMPARE(dialogs.requests().size(), 1);
    QCOMPARE(fx.scalar(gone).toLongLong(), 0);
    QCOMPARE(fx.scalar(kept).toLongLong(), keptBefore);
    QCOMPARE(fx.rows(QStringLiteral("select DocName from CustomerRMAdocs")), QStringList{QStringLiteral("first")});
    // One entry is logged, under the kind of the document, and none for the ticket.
    QCOMPARE(fx.rows(QStringLiteral("select DocType, UserAction from LogEvent")), QStringList{logKind + QStringLiteral("|Deleted")});
    // The ticket was saved with the deletion.
    QCOMPARE(fx.rows(QStringLiteral("select FirstName from CustomerRMA where InvKey=1")), QStringList{QStringLiteral("Edited")});
    QCOMPARE(w.links().size(), 1);
    // The deletion has already changed the database, so the caller must read again, and there is
    // nothing left to save.
    QVERIFY(w.pbNeedSave);
    QVERIFY(!w.cmdUpdate->isEnabled());
}

void TestRmaTicket::removeThenCloseKeepsLink()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, rmaViews());
    loadRma(fx);
    addLink(fx, QStringLiteral("keep me"), QStringLiteral("InvKey"), 8);
    TestSupport::DialogRecorder dialogs;
    // Answers are used in the order they are queued, so the removal is confirmed first and the
    // closing second.
    dialogs.answer(Dialogs::Yes); // remove from the ticket
    dialogs.answer(Dialogs::Yes); // close without saving
    CustomerRMA w;
    w.pbInvKey = 1;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.grdDataGrid->setCurrentIndex(w.grdDataGrid->model()->index(0, 2));
    // Takes the link out of the window's list; the stored row would go with the next save.
    w.cmdRemove_Click();
    QCOMPARE(dialogs.requests()[0].text,
             QStringLiteral("Are you sure you want to remove this record from RMA ticket? The transaction is not delete."));
    QVERIFY(w.links().isEmpty());
    // The removal counts as an edit, which is why closing asks the second question.
    QVERIFY(w.cmdUpdate->isEnabled());
    w.show();
    w.close();
    QCOMPARE(dialogs.requests().size(), 2);
    // Closing without saving gives up the removal, so the link is still in the table, and removing
    // a link never touches the document itself.
    QCOMPARE(fx.rows(QStringLiteral("select DocName, InvKey from CustomerRMAdocs")), QStringList{QStringLiteral("keep me|8")});
    QCOMPARE(fx.count(QStringLiteral("Invoice")), 4);
}

// A ticket with ten links and a long comment, and a new one, grabbed for a
// look (written under /tmp); every link row and the headings fit.
void TestRmaTicket::screenshots()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("one engine is enough for the picture");
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, rmaViews());
    loadRma(fx);
    // The comment is one sentence repeated four times, long enough to show how the box deals with
    // more text than fits in a line.
    fx.exec(QStringLiteral("UPDATE CustomerRMA SET Comments=?, ShippAddress1='1 Hill Rd', ShippCity='Springfield', "
                           "FirstName='Ann', LastName='Lee', KeyCode='Warranty returns'"),
            {QStringLiteral("The customer reports that the widget stops after ten minutes of use; ").repeated(4)});
    // Every key column a link can have is used at least once; InvKey appears twice, for goods
    // coming in and going back.
    const struct { const char *name, *column; int key; const char *also; } rows[] = {
        {"Returned from Customer", "InvKey", 8, ""}, {"Returned to Vendor", "RecKey", 10, ""},
        {"Transfer for repair", "TraKey", 31, "InvKey"}, {"Repair Estimate", "EstKey", 4, ""},
        {"Sales Order", "SOrdKey", 3, ""}, {"Work Order", "WorKey", 30, "InvKey"},
        {"Customer Payment", "PayKey", 1, ""}, {"Payment to vendor", "PayVKey", 2, ""},
        {"Returned to Customer", "InvKey", 7, ""}, {"Ordered", "POrdKey", 5, ""}};
    for (const auto &r : rows)
        addLink(fx, QString::fromLatin1(r.name), QString::fromLatin1(r.column), r.key, QString::fromLatin1(r.also));
    CustomerRMA w;
    w.pbInvKey = 1;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    // A fixed size, so that the column widths checked below do not depend on the screen.
    w.resize(1000, 760);
    w.show();
    // The columns have their final widths after the window has been laid out and is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.grdDataGrid->model()->rowCount(), 10);
    w.grab().save(QStringLiteral("/tmp/rma58_ticket_ten_links.png"));
    // Every heading of a shown column is wide enough for its text.
    const QHeaderView *h = w.grdDataGrid->horizontalHeader();
    // Starts at 2 because the first two columns are not among those shown.
    for (int c = 2; c < 9; ++c) {
        const QString text = w.grdDataGrid->model()->headerData(c, Qt::Horizontal).toString();
        QVERIFY2(h->sectionSize(c) >= h->fontMetrics().horizontalAdvance(text), qPrintable(text));
    }
    CustomerRMA fresh;
    QVERIFY(fresh.Form_Load());
    fresh.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fresh));
    fresh.grab().save(QStringLiteral("/tmp/rma58_ticket_new.png"));
    // Nothing was edited in either window, so both close without a question.
    fresh.close();
    w.close();
}

TRO_TEST_MAIN(TestRmaTicket)
#include "tst_rmaticket.moc"
