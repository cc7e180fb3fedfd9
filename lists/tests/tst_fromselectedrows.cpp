// Documents made from the rows picked in a document list: invoices from
// sales orders (with combining), and payments in full of invoices and
// purchase orders, as the user reaches them through the Convert button.
#include "core/AppContext.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "lists/ListModel.h"
#include "lists/ui/InvoiceList1.h"
#include "sales/ui/SalesCommands.h"
#include "core/CommandRegistry.h"
#include "platform/Dialogs.h"
#include "sales/OneStepInvoice.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace {

// The slots pass these through viewsWithTheirSources before the fixture gets them.
const QStringList kConversionViews = {QStringLiteral("OrderSale0"), QStringLiteral("InvPay2"), QStringLiteral("PaymentDetaili2"),
                            QStringLiteral("PaymentDetailO2"), QStringLiteral("ShippedOrder"), QStringLiteral("PaymentDetaili")};

// Orders of customer 13 on one day (SO-A, SO-B, SO-C), one of the next day
// (SO-D) and one without customer on the same day (SO-E).
const char *const conversionOrderRows = R"SQL(
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company');
INSERT INTO Customer (CustomerKey, CustomNomer, FullName) VALUES (13,'C-13','Ann Smith');
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, SalesPrice, YourCost)
  VALUES (1,'BOLT','BOLT','BOLT','Bolt',2,1.5,0.5),(2,'X','X','X','Part X',2,4,3);
INSERT INTO SOrder (InvKey, InvNomer, TxnType, Status, Date, Customer, SubTotal, Total, Shipping, Discount, Tax, Fee,
                    Statement, Note2, Signature, KeyCode, CurrKey, ExchangeRate, Warehouse)
  VALUES (50,'SO-A',0,0,'2015-06-01 00:00:00',13,3,3,0,0,0,0,'','','','G1',1,1,1),
         (51,'SO-B',0,0,'2015-06-01 00:00:00',13,4,4,0,0,0,0,'','','','G1',1,1,1),
         (52,'SO-C',0,0,'2015-06-01 00:00:00',13,1.5,1.5,0,0,0,0,'','','','G1',1,1,1),
         (53,'SO-D',0,0,'2015-06-02 00:00:00',13,4,4,0,0,0,0,'','','','G1',1,1,1),
         (54,'SO-E',0,0,'2015-06-01 00:00:00',NULL,4,4,0,0,0,0,'','','','G1',1,1,1);
INSERT INTO OrderDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Description, Quantity, UnitPrice, Extention, Taxable, ItemType, InvKey)
  VALUES (61,'SO-A',1,'BOLT','Bolt',2,1.5,3,'N',2,50),(62,'SO-B',2,'X','Part X',1,4,4,'N',2,51),
         (63,'SO-C',1,'BOLT','Bolt',1,1.5,1.5,'N',2,52),(64,'SO-D',2,'X','Part X',1,4,4,'N',2,53),
         (65,'SO-E',2,'X','Part X',1,4,4,'N',2,54);
)SQL";

// ConversionAnswers compares this with the whole text of the box, so a change of wording in the
// program makes the answer No and changes the counts in the tests below.
const QString kCombineQuestion = QStringLiteral(
    "You have for one customer several sales orders in one day. Do you want to combine these orders in one invoice?");
const QString kPrintQuestion = QStringLiteral("Do you want to print all these invoices?");

// ConversionAnswers the conversion's boxes by their text: Yes to converting and
// combining, the given answer to printing, No to everything else.
struct ConversionAnswers
{
    // The responder captures this object, so the object has to stay alive for the whole click.
    // Create it after picking rows, so that asked holds the boxes of the conversion alone.
    explicit ConversionAnswers(bool print)
    {
        Dialogs::setResponder([this, print](const Dialogs::Request &r) {
            asked << r.text;
            Dialogs::Answer a;
            // Only the start is compared, because the rest differs by list: "invoices from
            // selected sales orders?" or "payments for selected invoices?".
            if (r.text == kCombineQuestion || r.text.startsWith(QLatin1String("Do you want to create new")))
                a.result = Dialogs::Yes;
            else if (r.text == kPrintQuestion)
                a.result = print ? Dialogs::Yes : Dialogs::No;
            else
                a.result = r.buttons == Dialogs::OkOnly ? int(Dialogs::Ok) : int(Dialogs::No);
            return a;
        });
    }
    // Clears the responder whoever set it, so two of these must not overlap: the first to go would
    // take away the answers of the other.
    ~ConversionAnswers() { Dialogs::setResponder({}); }
    // Texts in the order shown, including plain messages. That is why the last entry can be the
    // closing "Created 2 payments".
    QStringList asked;
};

}

// The slots work on process-wide state (application context, command registry, session, one-step
// environment), which init sets up and cleanup takes down around each of them.
class tst_FromSelectedRows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void init();
    void cleanup();
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }

    void combinesOrdersOfOneCustomerAndDay();
    void printedInvoicesAreMarkedAndShown();
    void currentRowAloneWhenNothingPicked();
    void paymentsForPickedInvoices();

private:
    // Held by pointer so that init can make a new program folder for a slot and cleanup can remove
    // it again.
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
};

void tst_FromSelectedRows::init()
{
    m_dir = std::make_unique<TestSupport::ProgramDir>();
    AppContext::current().reset();
    // Set after the reset, so that the reset cannot undo it.
    AppContext::current().database.CheckmConn = [] { return true; };
    // Emptied before registering, so no command from an earlier slot stays behind.
    CommandRegistry::instance().clear();
    registerListsCommands(CommandRegistry::instance(), AppContext::current());
    registerSalesCommands(CommandRegistry::instance(), AppContext::current());
    Module1::CurrentSession.loginAdmin(QStringLiteral("admin"));
    Module1::AmountDecimals = 2;
    // A fixed day makes the ship date predictable: combinesOrdersOfOneCustomerAndDay looks for
    // exactly this date.
    Module1::oneStepEnvironment().today = [] { return QDate(2015, 6, 10); };
    Module1::oneStepEnvironment().dateSeparator = [] { return QStringLiteral("/"); };
    Module1::oneStepEnvironment().review = {};
    // A slot that expects a preview has to replace this one. QFAIL returns only from the lambda:
    // the slot is marked as failed, but its code runs on.
    InvoiceList1::invoicePreview() = [](InvoiceList1 *, const QList<qint32> &, const QStringList &) {
        QFAIL("no preview expected");
    };
}

// QtTest calls this also when a slot stopped at a failed check, so nothing set by init reaches the
// next slot. The folder goes last, after the state that was set up on top of it.
void tst_FromSelectedRows::cleanup()
{
    Module1::CurrentSession.reset();
    CommandRegistry::instance().clear();
    AppContext::current().reset();
    m_dir.reset();
}

namespace {

// Opens a document list the way the program does: set the kind, load, show, activate. The window
// lives as long as the object, so its buttons may be used until the slot ends.
struct ConversionList
{
    explicit ConversionList(const QString &kind = QStringLiteral("Order"))
    {
        // Has to be set before Form_Load, which loads the list for this kind.
        w.regim = kind;
        w.resize(1000, 500);
        // Kept for the slot to check. A QVERIFY in here would leave only the constructor, and the
        // slot would go on with a list that did not load.
        ok = w.Form_Load();
        w.show();
        w.Form_Activate();
    }
    // Returns -1 when no row has the number. pick uses the result unchecked, so it must be given a
    // number that the list shows.
    int rowOf(const QString &number)
    {
        for (int r = 0; r < w.model()->rowCount(); ++r)
            if (w.model()->value(r, QStringLiteral("InvNomer")).toString() == number)
                return r;
        return -1;
    }
    // Goes by number and not by row, so the slots need not know how the list is sorted. F5
    // switches a pick on and off, so picking the same number twice takes it out again.
    void pick(const QString &number)
    {
        w.DataGrid1->setCurrentIndex(w.model()->index(rowOf(number), 0));
        QTest::keyClick(w.DataGrid1, Qt::Key_F5);
    }
    InvoiceList1 w;
    bool ok = false;
};

}

// Three picked orders of one customer and day: the second asks once, the
// third twice; all Yes make one invoice of all three, and the joined orders
// are shipped today. The next day's order and the order without customer
// get invoices of their own.
void tst_FromSelectedRows::combinesOrdersOfOneCustomerAndDay()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, viewsWithTheirSources(kConversionViews));
    fx.script(QString::fromLatin1(conversionOrderRows));
    ConversionList l;
    QVERIFY(l.ok);
    QPushButton *convert = l.w.button(QStringLiteral("cmdInvoice"));
    QVERIFY(convert->isEnabled() && !convert->isHidden());
    // The order is mixed on purpose: orders that belong together are not neighbours. Questions per
    // pick are SO-A 0, SO-E 0 (no customer), SO-B 1, SO-D 0 (other day) and SO-C 2, which gives
    // the 3 counted below.
    for (const char *n : {"SO-A", "SO-E", "SO-B", "SO-D", "SO-C"})
        l.pick(QString::fromLatin1(n));
    QCOMPARE(l.w.selectedRows().size(), 5);
    ConversionAnswers answers(false);
    convert->click();
    QCOMPARE(answers.asked.count(kCombineQuestion), 3);
    // Printing is asked once for the whole run, not once per invoice.
    QCOMPARE(answers.asked.count(kPrintQuestion), 1);
    // Five orders make three invoices. OrdNomer of the combined one lists its orders in the order
    // they were picked.
    QCOMPARE(fx.rows(QStringLiteral("select OrdNomer from Invoice order by OrdNomer")),
             (QStringList{QStringLiteral("SO-A,SO-B,SO-C"), QStringLiteral("SO-D"), QStringLiteral("SO-E")}));
    // Only the two orders that joined another one's invoice are looked at. The date is the fixed
    // day from init, stored at midnight.
    QCOMPARE(fx.scalar(QStringLiteral("select count(*) from SOrder where InvNomer in ('SO-B','SO-C') and DateShip=?"),
                       {QDateTime(QDate(2015, 6, 10), QTime(0, 0))})
                 .toInt(),
             2);
    // The picks are used up.
    QVERIFY(l.w.selectedRows().isEmpty());
    // Printing was answered with No, so no invoice is marked for it.
    QCOMPARE(fx.scalar(QStringLiteral("select count(*) from Invoice where Tobeprinted=1")).toInt(), 0);
}

void tst_FromSelectedRows::printedInvoicesAreMarkedAndShown()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, viewsWithTheirSources(kConversionViews));
    fx.script(QString::fromLatin1(conversionOrderRows));
    ConversionList l;
    QVERIFY(l.ok);
    // The order of picking fixes the slots handed to the preview: SO-D is 0, SO-A is 1 and SO-B is
    // 2.
    l.pick(QStringLiteral("SO-D"));
    l.pick(QStringLiteral("SO-A"));
    l.pick(QStringLiteral("SO-B"));
    QList<qint32> shownKeys;
    QStringList shownNumbers;
    // Replaces the failing preview from init. It writes to locals of this slot, so it must not be
    // called after the slot ends; init puts the failing one back before the next slot.
    InvoiceList1::invoicePreview() = [&](InvoiceList1 *, const QList<qint32> &keys, const QStringList &numbers) {
        shownKeys = keys;
        shownNumbers = numbers;
    };
    ConversionAnswers answers(true);
    l.w.button(QStringLiteral("cmdInvoice"))->click();
    // SO-B joined SO-A's invoice: its slot holds nothing.
    QCOMPARE(shownKeys.size(), 3);
    QVERIFY(shownKeys.at(0) > 0 && shownKeys.at(1) > 0);
    QCOMPARE(shownKeys.at(2), 0);
    QCOMPARE(fx.scalar(QStringLiteral("select OrdNomer from Invoice where InvKey=?"), {shownKeys.at(0)}).toString(),
             QStringLiteral("SO-D"));
    // Keys and numbers run in parallel: the same position in both lists means the same invoice.
    QCOMPARE(fx.scalar(QStringLiteral("select InvNomer from Invoice where InvKey=?"), {shownKeys.at(1)}).toString(),
             shownNumbers.at(1));
    // Three orders were picked but two invoices made, and both carry the mark.
    QCOMPARE(fx.scalar(QStringLiteral("select count(*) from Invoice where Tobeprinted=1")).toInt(), 2);
}

void tst_FromSelectedRows::currentRowAloneWhenNothingPicked()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, viewsWithTheirSources(kConversionViews));
    fx.script(QString::fromLatin1(conversionOrderRows));
    ConversionList l;
    QVERIFY(l.ok);
    // Makes the row current without F5, so the list of picked rows stays empty and the button
    // falls back to the current row.
    l.w.DataGrid1->setCurrentIndex(l.w.model()->index(l.rowOf(QStringLiteral("SO-C")), 0));
    {
        // No to the first question: nothing is made.
        TestSupport::DialogRecorder boxes;
        // The recorder lives only in this block, so it is gone before ConversionAnswers sets its
        // own responder.
        boxes.answer(Dialogs::No);
        l.w.button(QStringLiteral("cmdInvoice"))->click();
        // One box in all: after No neither combining nor printing is asked.
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Do you want to create new invoices from selected sales orders?")});
        QCOMPARE(fx.count(QStringLiteral("Invoice")), 0);
    }
    ConversionAnswers answers(false);
    // Set again, so that the second run does not depend on where the first one left the cursor.
    l.w.DataGrid1->setCurrentIndex(l.w.model()->index(l.rowOf(QStringLiteral("SO-C")), 0));
    l.w.button(QStringLiteral("cmdInvoice"))->click();
    // A single order has no other to be combined with.
    QCOMPARE(answers.asked.count(kCombineQuestion), 0);
    QCOMPARE(fx.rows(QStringLiteral("select OrdNomer from Invoice")), QStringList{QStringLiteral("SO-C")});
}

// Invoices with balances 0, 10 and 20: two payments of what is due, and the
// message counts them.
void tst_FromSelectedRows::paymentsForPickedInvoices()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, viewsWithTheirSources(kConversionViews));
    fx.exec(QStringLiteral("INSERT INTO Customer (CustomerKey, CustomNomer, FullName) VALUES (13,'C-13','Ann Smith')"));
    // Makes I-0, I-1 and I-2 with totals 0, 10 and 20. Nothing is paid yet, so the total is what
    // is due.
    for (int i = 0; i < 3; ++i)
        fx.exec(QStringLiteral("INSERT INTO Invoice (InvNomer, TxnType, Date, Customer, Status, Total, CurrKey, ExchangeRate) "
                               "VALUES (?,0,?,13,0,?,1,1)"),
                {QStringLiteral("I-%1").arg(i), QDateTime(QDate(2015, 6, 1), QTime(0, 0)), i * 10});
    // The same button makes payments when the list holds invoices; the tooltip tells the two uses
    // apart.
    ConversionList l(QStringLiteral("Invoice"));
    QVERIFY(l.ok);
    QCOMPARE(l.w.button(QStringLiteral("cmdInvoice"))->toolTip(), QStringLiteral("Create Payments for invoices"));
    for (const char *n : {"I-0", "I-1", "I-2"})
        l.pick(QString::fromLatin1(n));
    ConversionAnswers answers(false);
    l.w.button(QStringLiteral("cmdInvoice"))->click();
    QVERIFY(answers.asked.contains(QStringLiteral("Do you want to create new payments for selected invoices?")));
    // I-0 has nothing due and is passed over without a message of its own, so three picks give two
    // payments.
    QCOMPARE(answers.asked.last(), QStringLiteral("Created 2 payments"));
    QCOMPARE(fx.count(QStringLiteral("Payment")), 2);
    QCOMPARE(fx.rows(QStringLiteral("select PaidAmount from PaymentDetail order by PaidAmount")).size(), 2);
    // 10 + 20: each invoice is paid in full, with one detail row per payment.
    QCOMPARE(fx.scalar(QStringLiteral("select sum(PaidAmount) from PaymentDetail")).toDouble(), 30.0);
    // Nothing is due any more: a second run writes none.
    for (const char *n : {"I-1", "I-2"})
        l.pick(QString::fromLatin1(n));
    // Both invoices are now paid in full. The run still ends with its message, counting 0, and the
    // number of stored payments stays at 2.
    l.w.button(QStringLiteral("cmdInvoice"))->click();
    QCOMPARE(answers.asked.last(), QStringLiteral("Created 0 payments"));
    QCOMPARE(fx.count(QStringLiteral("Payment")), 2);
}

TRO_TEST_MAIN(tst_FromSelectedRows)
#include "tst_fromselectedrows.moc"
