// The payment document and its save: a new payment's defaults, the roads a
// document takes onto a line and the amount that settles it as its balance
// view counts it, the totals, the refusals that write nothing, the stored
// rows read back with the engines' own clients, a failing write that leaves
// nothing, and saves that are killed or race. This executable is also its own
// worker for the process tests: started with TRO_PAY_WORKER set it saves in
// a loop.
#include "core/Module1.h"
#include "core/Money.h"
#include "core/Numbering.h"
#include "core/Session.h"
#include "lists/DocumentDelete.h"
#include "payments/PaymentDocument.h"
#include "payments/PaymentSave.h"
#include "payments/tests/PaymentFixture.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/StatementFailures.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"
#include "testsupport/Workers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QRandomGenerator>
#include <QTextStream>
#include <QtTest>

#include <cstdio>

using namespace Payments;
using namespace PaymentTests;

namespace {

// Joins the rows of both payment sides and the last numbers into one list. Comparing a list taken
// before a save with one taken after it shows whether a refused or failed save wrote to one of
// these tables.
QStringList snapshot(const SharedConnectionFixture &fx)
{
    QStringList all;
    for (const char *t : {"Payment", "PaymentDetail", "PaymentVen", "PaymentDetailVen", "LastNum"})
        all << fx.rows(QStringLiteral("select * from %1").arg(QLatin1String(t)));
    return all;
}

// The worker's whole life: connect, act as one workstation according to kind, report on standard
// output and return the exit code. 2 means the payment did not load, 3 that a save ended in a way
// the mode does not expect, 5 that standard input closed before "go". A kind that no branch names,
// such as "race", reaches the loop at the end.
int runPaymentWorker(const QString &kind, const QString &connString, const QString &dir)
{
    qputenv("TRO_PROGRAM_DIR", dir.toLocal8Bit());
    QTextStream out(stdout);
    // A worker process runs none of the test class's slots, so it repeats what initTestCase and
    // init set up before it opens its own connection.
    Module1::AmountDecimals = 2;
    Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    Module1::mConn = ado::Connection::create();
    Module1::mConn->Open(connString);
    if (kind == QLatin1String("kill")) {
        // P-1 switches between two lines of 2 and three lines of 3.
        for (int i = 0;; ++i) {
            // A fresh Doc on each pass loads P-1 as the previous pass stored it, so the save is an
            // ordinary edit of a stored payment.
            Doc doc(QStringLiteral("Payment"), 1);
            if (!doc.d.Form_Load())
                return 2;
            // Pass 0 asks for 3 lines, pass 1 for 2, and so on. The fixture's P-1 has one line, so
            // the first pass adds two.
            const int lines = i % 2 == 0 ? 3 : 2;
            // Lines are taken off the end, so the indexes of those that remain do not shift.
            while (doc.d.lineCount() > lines)
                doc.d.deleteLine(doc.d.lineCount() - 1);
            while (doc.d.lineCount() < lines)
                doc.d.addLine();
            for (int r = 0; r < lines; ++r) {
                // The amount equals the number of lines, so each stored line tells how many lines
                // belong with it: three lines of 3 make 9, two lines of 2 make 4. A mixture of two
                // saves can then be recognised.
                doc.d.setLineValue(r, PayCol::PaidAmount, lines);
                doc.d.setLineValue(r, PayCol::InvKey, 7);
            }
            doc.d.CalculateTotals();
            // The mode has no normal end. A save that does not succeed stops the process, which
            // the test notices because the worker is no longer running.
            if (doc.save() != PaymentSave::Outcome::Saved) {
                std::fprintf(stderr, "%s\n", qPrintable(doc.messages.join(QLatin1Char(' '))));
                return 3;
            }
            // Qt::endl also flushes. The test waits for this output before it starts the clock for
            // the kill, so the line must not stay in a buffer.
            out << "saved " << i << Qt::endl;
        }
    }
    if (kind == QLatin1String("delete while asked") || kind == QLatin1String("delete at once")) {
        // Invoice 7 deleted from its list, Yes to deleting its payments, when
        // the test says "go". "while asked": the question waits until the
        // other workstation has saved its payment.
        out << "ready" << Qt::endl;
        // fgets blocks until the test writes its line or closes the pipe; a closed pipe ends the
        // worker instead of letting it act alone.
        char line[16] = {};
        if (!std::fgets(line, sizeof line, stdin))
            return 5;
        // Stands for the selected row of the invoice list: the kind of document, its key and the
        // number shown to the user.
        DocumentDelete::Row row;
        row.regim = QStringLiteral("Invoice");
        row.key = 7;
        row.number = QStringLiteral("INV-7");
        QString told;
        DocumentDelete::Dialog dialog;
        // The file "asked" tells the paying worker that the question is open, and "paid" tells
        // this one that the other save is over. The wait ends after 3000 steps of 10 ms, about 30
        // seconds, and then answers Yes all the same, so a lost partner cannot hang the test.
        dialog.askYesNo = [&](const QString &) {
            if (kind == QLatin1String("delete while asked")) {
                QFile(dir + QStringLiteral("/asked")).open(QIODevice::WriteOnly);
                for (int i = 0; i < 3000 && !QFile::exists(dir + QStringLiteral("/paid")); ++i)
                    QThread::msleep(10);
            }
            return true;
        };
        // Only the text before the first line break of the last message is printed below, which
        // keeps the report to one line that the test can compare.
        dialog.inform = [&](const QString &m) { told = m; };
        try {
            const DocumentDelete::Outcome o = DocumentDelete::run(*Module1::mConn, row, dialog);
            if (o == DocumentDelete::Outcome::Deleted)
                out << "deleted" << Qt::endl;
            else
                out << "refused|" << told.section(QStringLiteral("\r\n"), 0, 0) << Qt::endl;
        } catch (const ado::Error &e) {
            // An engine error is reported with exit code 0, so it is the test that rejects it: it
            // accepts "deleted" or "refused|" and shows this text otherwise.
            out << "failed|" << e.description() << Qt::endl;
        }
        return 0;
    }
    if (kind == QLatin1String("pay while asked") || kind == QLatin1String("new payment")
        || kind == QLatin1String("edit P-1")) {
        // A new payment of invoice 7 (W-1), or payment P-1 with its amount
        // typed as 15, saved when the test says "go"; "while asked": once the
        // other workstation's deletion asks its question.
        const bool edit = kind == QLatin1String("edit P-1");
        // Key 1 opens the stored P-1; -1 starts a new payment, which needs the invoice and the
        // customer set before Form_Load to apply the invoice while loading.
        Doc doc(QStringLiteral("Payment"), edit ? 1 : -1);
        if (!edit) {
            doc.d.pbInvKey = 7;
            doc.d.pbCustomer = 12;
        }
        if (!doc.d.Form_Load())
            return 2;
        if (edit) {
            // P-1 drops from 20 to 15, so the new amount fits the invoice's balance and a refusal
            // has to come from the other workstation's deletion.
            doc.d.setLineValue(0, PayCol::PaidAmount, 15.0);
            doc.d.CalculateTotals();
        }
        // Reported only after loading, so the payment holds the invoice as it was before the other
        // process was let go.
        out << "ready" << Qt::endl;
        char line[16] = {};
        if (!std::fgets(line, sizeof line, stdin))
            return 5;
        // Holds the save back until the deletion has asked its question, for at most about 30
        // seconds. The other two modes save at once and leave the order to chance.
        if (kind == QLatin1String("pay while asked"))
            for (int i = 0; i < 3000 && !QFile::exists(dir + QStringLiteral("/asked")); ++i)
                QThread::msleep(10);
        const PaymentSave::Outcome o = doc.save(edit ? QStringLiteral("P-1") : QStringLiteral("W-1"));
        // Written whatever the outcome, once the save has returned. A refused or failed save
        // therefore releases the waiting deletion too.
        QFile(dir + QStringLiteral("/paid")).open(QIODevice::WriteOnly);
        // Refused and failed are kept apart because the tests accept a refusal in the program's
        // words but not an engine error.
        if (o == PaymentSave::Outcome::Saved)
            out << "saved" << Qt::endl;
        else
            out << (o == PaymentSave::Outcome::Refused ? "refused|" : "failed|") << doc.messages.join(u' ') << Qt::endl;
        return 0;
    }
    if (kind == QLatin1String("pay")) {
        // A payment of invoice 7's whole open balance under a typed number,
        // saved when the test says "go" (every workstation has its window
        // filled by then).
        Doc doc;
        doc.d.pbInvKey = 7;
        doc.d.pbCustomer = 12;
        if (!doc.d.Form_Load())
            return 2;
        out << "ready" << Qt::endl;
        char line[16] = {};
        if (!std::fgets(line, sizeof line, stdin))
            return 5;
        // The process id makes the typed numbers of the workers differ. None can be refused for a
        // used number, so the one refusal expected is about the balance.
        const PaymentSave::Outcome o = doc.save(QStringLiteral("W-%1").arg(QCoreApplication::applicationPid()));
        if (o == PaymentSave::Outcome::Saved)
            out << "saved" << Qt::endl;
        else if (o == PaymentSave::Outcome::Refused && doc.titles.value(0) == QLatin1String("Payment Update"))
            out << "refused" << Qt::endl;
        else {
            // A failure, or a refusal with another title, is not a legitimate end of this race;
            // the messages go to the error stream for the test to show.
            std::fprintf(stderr, "%s\n", qPrintable(doc.messages.join(QLatin1Char(' '))));
            return 3;
        }
        return 0;
    }
    if (kind == QLatin1String("proposed")) {
        // New payments under the numbers the program proposes, untouched.
        int saved = 0, renumbered = 0;
        // The 15 saves are the figure writersOnProposedNumbers multiplies by its number of
        // writers.
        for (int n = 0; n < 15; ++n) {
            Doc doc;
            doc.d.pbCustomer = 12;
            if (!doc.d.Form_Load())
                return 2;
            doc.d.setLineValue(0, PayCol::PaidAmount, 1);
            // Copied before the save, because a proposal that was taken meanwhile gives way to
            // another number. The payment's number afterwards is compared with this copy to count
            // how often that happened.
            const QString proposed = doc.d.proposedNumber;
            if (doc.save() != PaymentSave::Outcome::Saved) {
                std::fprintf(stderr, "%s\n", qPrintable(doc.messages.join(QLatin1Char(' '))));
                return 3;
            }
            ++saved;
            if (doc.d.pbPaymentNomer != proposed)
                ++renumbered;
        }
        // Two counts on one line, for example "15 4": all 15 saved, 4 of them under another number
        // than proposed.
        out << saved << ' ' << renumbered << Qt::endl;
        return 0;
    }
    int saved = 0, refused = 0;
    // Each worker runs through the same RACE-1 to RACE-30, so the processes compete for each
    // number and only one can get it.
    for (int n = 1; n <= 30; ++n) {
        Doc doc;
        doc.d.pbCustomer = 12;
        if (!doc.d.Form_Load())
            return 2;
        doc.d.setLineValue(0, PayCol::PaidAmount, 1);
        // Without the mark the number would count as an untouched proposal.
        doc.d.numberTyped = true; // as the window marks a number the user typed
        const PaymentSave::Outcome o = doc.save(QStringLiteral("RACE-%1").arg(n));
        // Only a refusal with the title "Payment Number" counts as losing the race for a number;
        // other refusals end the worker with an error.
        if (o == PaymentSave::Outcome::Saved)
            ++saved;
        else if (o == PaymentSave::Outcome::Refused && doc.titles.value(0) == QLatin1String("Payment Number"))
            ++refused;
        else {
            std::fprintf(stderr, "%s\n", qPrintable(doc.messages.join(QLatin1Char(' '))));
            return 3;
        }
    }
    // The two counts of one worker add up to 30, since the loop either counts an attempt or leaves
    // the function.
    out << saved << ' ' << refused << Qt::endl;
    return 0;
}

}

// QtTest runs each test slot once per engine row, and again for each row of the _data slot that
// bears its name. The tests build their own fixture and rows, so none depends on what an earlier
// one stored. Those about several workstations start this executable again as workers.
class TestPayment : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here are global: QtTest repeats the test slots for each of them, and
    // TRO_FETCH_GLOBAL_ENGINE picks up the current one.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase() { Module1::AmountDecimals = 2; }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    // Runs before each test and each of its data rows. The session is global, so without the new
    // login the clerk of rightCheckedAtSave would stay signed in for the tests after it.
    void init()
    {
        Module1::CurrentSession.reset();
        Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    }

    void newPayment_data();
    void newPayment();
    void storedPayment();
    void applying_data();
    void applying();
    void partyAndLines();
    void totalsAndCurrency();
    void f2Line();
    void payableDocuments_data();
    void payableDocuments();
    void refusals_data();
    void refusals();
    void savedRows_data();
    void savedRows();
    void editingStoredPayment();
    void overtakenPaymentIsRefused_data();
    void overtakenPaymentIsRefused();
    void statusDecidesBalance_data();
    void statusDecidesBalance();
    void rightCheckedAtSave();
    void failedWriteLeavesNothing();
    void failureOfEveryStatement();
    void killedSaveLeavesOnePayment();
    void twoProcessesNeverShareANumber();
    void takenProposal_data();
    void takenProposal();
    void writersOnProposedNumbers();
    void overtakenBalance_data();
    void overtakenBalance();
    void twoWorkstationsPayOneInvoice();
    void appliedDocumentDeleted_data();
    void appliedDocumentDeleted();
    void deletedWhileAskedAndPaid();
    void payAndDeleteAtOnce();
};

// Customer -1 stands for no party given by the caller, and only the row with a party expects it to
// be locked.
void TestPayment::newPayment_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<int>("customer");
    QTest::addColumn<bool>("locked");
    QTest::newRow("customer, no party") << "Payment" << -1 << false;
    QTest::newRow("customer given") << "Payment" << 12 << true;
    QTest::newRow("vendor, no party") << "PaymentVen" << -1 << false;
}

// A new payment: today's dates, the home currency, the next number, one
// empty line, nothing to save yet; a party given by the caller is locked.
void TestPayment::newPayment()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(int, customer);
    QFETCH(bool, locked);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, paymentViews());
    loadPaymentRows(fx);
    Doc doc(regim);
    doc.d.pbCustomer = customer;
    QVERIFY(doc.d.Form_Load());
    const QDate today = QDate::currentDate();
    QCOMPARE(doc.d.header("DatePaid").toDateTime().date(), today);
    QCOMPARE(doc.d.header("Date").toDateTime().date(), today);
    QCOMPARE(doc.d.headerNumber("CurrKey"), 1.0);
    QCOMPARE(doc.d.headerNumber("ExchangeRate"), 1.0);
    // The numbering is asked again after loading and still gives the same number, so opening a new
    // payment proposes a number without using it up.
    QCOMPARE(doc.d.headerText("PaymentNomer"),
             regim == "Payment" ? Module1::NextPaymentNumber() : Module1::NextPaymentVenNumber());
    QVERIFY(!doc.d.headerText("PaymentNomer").isEmpty());
    QCOMPARE(doc.d.lineCount(), 1);
    QVERIFY(!doc.d.lineHasDocument(0));
    // The line carries the header's number from the start, because payment lines are tied to their
    // header by number and not by key.
    QCOMPARE(doc.d.lineText(0, PayCol::PaymentNomer), doc.d.headerText("PaymentNomer"));
    // The defaults do not count as an edit, so a window opened and left alone has nothing to save.
    QVERIFY(!doc.d.changed);
    QCOMPARE(doc.d.partyLocked, locked);
    // A party given by the caller is shown by its full name; partyAndLines shows that one chosen
    // in the window appears by its number instead.
    if (customer > 0)
        QCOMPARE(doc.d.partyText, QStringLiteral("Ann Ltd"));
}

// A stored payment with lines: its party cannot change; a key that is no
// whole number opens a blank payment and touches nothing.
void TestPayment::storedPayment()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, paymentViews());
    loadPaymentRows(fx);
    Doc stored(QStringLiteral("Payment"), 1);
    QVERIFY(stored.d.Form_Load());
    QCOMPARE(stored.d.lineCount(), 1);
    // OldPaid holds what the line had stored when it was loaded, here the 20 of P-1.
    QCOMPARE(stored.d.lineNumber(0, PayCol::OldPaid), 20.0);
    QVERIFY(stored.d.partyLocked);
    QCOMPARE(stored.d.statusText, ConnectedText);
    // A locked party is refused by the return value, and the check after it makes sure that the
    // customer has not changed on the way.
    QVERIFY(!stored.d.partyChosen(13));
    QCOMPARE(stored.d.headerNumber("Customer"), 12.0);

    const QStringList before = snapshot(fx);
    Doc odd;
    // With pbNew false the blank payment cannot be mistaken for a new one, which would show a
    // proposed number and today's date.
    odd.d.pbNew = false;
    // The text begins with a valid key and goes on as SQL. It has to be rejected as a whole:
    // reading the leading 1 would open P-1, and passing the text on would change the query.
    odd.d.pbPaymentKey = QStringLiteral("1 or 1=1; delete from Payment");
    QCOMPARE(odd.d.paymentKey(), qint64(-1));
    QVERIFY(odd.d.Form_Load());
    QVERIFY(odd.d.headerText("PaymentNomer").isEmpty());
    // No date may be held as a null value or as an invalid one; both are accepted.
    QVERIFY(odd.d.header("DatePaid").isNull() || !odd.d.header("DatePaid").isValid());
    QCOMPARE(odd.d.lineCount(), 1);
    QCOMPARE(snapshot(fx), before);
}

// The road names how the document reaches the line: "caller" sets pbInvKey before loading, "list"
// uses documentChosen and "orders" uses orderChosen. The currency is the payment's: 1 has rate 1
// and 2 has rate 2.
void TestPayment::applying_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QString>("road"); // caller, list, orders
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("currency");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("balance"); // the document's balance query after the save
    // Invoice 7 totals 100 and P-1 has paid 20, so 80 is open.
    QTest::newRow("invoice, caller") << "Payment" << "caller" << 7 << 1 << "Invoice" << 80.0
                                     << "select BalanceDue from InvPay where InvKey = 7";
    // Invoice 8 is 100 at rate 2; a payment at rate 1 needs 100 * 2 / 1 = 200 to settle it.
    QTest::newRow("invoice at rate 2, caller") << "Payment" << "caller" << 8 << 1 << "Invoice" << 200.0
                                               << "select BalanceDue from InvPay where InvKey = 8";
    QTest::newRow("invoice at rate 2, list") << "Payment" << "list" << 8 << 1 << "Invoice" << 200.0
                                             << "select BalanceDue from InvPay where InvKey = 8";
    // Invoice and payment are both at rate 2, so the rates cancel out: 100 * 2 / 2 = 100.
    QTest::newRow("invoice at rate 2, payment at rate 2") << "Payment" << "list" << 8 << 2 << "Invoice" << 100.0
                                                          << "select BalanceDue from InvPay where InvKey = 8";
    // The sales order is stored with rate 2, yet 100 and not 200 settles it, because its balance
    // view leaves the rate out. The next row shows the same 100 for a payment at rate 2.
    QTest::newRow("sales order, caller") << "PaymentOrd" << "caller" << 3 << 1 << "Order" << 100.0
                                         << "select BalanceDue from OrderSale where InvKey = 3";
    QTest::newRow("sales order, orders list") << "Payment" << "orders" << 3 << 2 << "Order" << 100.0
                                              << "select BalanceDue from OrderSale where InvKey = 3";
    QTest::newRow("receipt, caller") << "PaymentVen" << "caller" << 10 << 1 << "Receive" << 60.0
                                     << "select BalanceDue from ReceivPay where InvKey = 10";
    QTest::newRow("receipt, list") << "PaymentVen" << "list" << 10 << 1 << "Receive" << 60.0
                                   << "select BalanceDue from ReceivPay where InvKey = 10";
    // Unlike the sales order, a purchase order does count its rate: 100 * 2 = 200 for a payment at
    // rate 1.
    QTest::newRow("purchase order at rate 2, caller") << "PaymentVenOrd" << "caller" << 5 << 1 << "POrder" << 200.0
                                                      << "select BalanceDue from POrderPay where InvKey = 5";
    QTest::newRow("purchase order at rate 2, orders list") << "PaymentVen" << "orders" << 5 << 1 << "POrder" << 200.0
                                                           << "select BalanceDue from POrderPay where InvKey = 5";
}

// Every road applies the whole open balance, converted as the document's
// balance view counts payments, so that saving the payment settles it.
void TestPayment::applying()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(QString, road);
    QFETCH(int, key);
    QFETCH(int, currency);
    QFETCH(QString, kind);
    QFETCH(double, amount);
    QFETCH(QString, balance);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, paymentViews());
    loadPaymentRows(fx);
    Doc doc(regim);
    // Set before Form_Load, because on the caller's road the document is applied, and its amount
    // converted, during the load.
    doc.d.pbCurrKey = currency;
    if (road == "caller")
        doc.d.pbInvKey = key;
    QVERIFY(doc.d.Form_Load());
    // The return value is the index of the line that took the document. 0 means the new payment's
    // empty line was used and none was added.
    if (road == "list")
        QCOMPARE(doc.d.documentChosen(0, key), 0);
    else if (road == "orders")
        QCOMPARE(doc.d.orderChosen(0, key), 0);
    QCOMPARE(doc.d.lineCount(), 1);
    QCOMPARE(doc.d.lineText(0, PayCol::Payment), kind);
    QCOMPARE(doc.d.lineNumber(0, PayCol::InvKey), double(key));
    QCOMPARE(doc.d.lineNumber(0, PayCol::PaidAmount), amount);
    QCOMPARE(doc.d.lineNumber(0, PayCol::BalanceDue), amount);
    QCOMPARE(doc.d.headerNumber("Total"), amount);
    // A new payment with a document already applied does count as changed, unlike the blank one in
    // newPayment, so the proposed payment can be saved without an edit.
    QVERIFY(doc.d.changed);
    QVERIFY(doc.d.partyLocked);
    QVERIFY(!doc.d.partyText.trimmed().isEmpty());
    QCOMPARE(doc.save(), PaymentSave::Outcome::Saved);
    QCOMPARE(doc.messages, QStringList());
    // QCOMPARE compares doubles relative to their size, so against 0.0 only an exact zero passes.
    // A rounding remainder left by the conversion would fail here.
    QCOMPARE(fx.scalar(balance).toDouble(), 0.0);
    // The engine's own client reads the balance too.
    const QStringList shown = cli(fx, QStringLiteral("select round(cast(BalanceDue as numeric), 2) from ")
                                          + balance.mid(balance.indexOf(QLatin1String("from ")) + 5));
    // The client's query reuses what follows "from " in the balance query, such as "InvPay where
    // InvKey = 7". The cast is needed because PostgreSQL rounds to a number of places only for
    // numeric. Checking for one row first keeps shown[0] valid.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].toDouble(), 0.0);
}

// Another customer's invoice makes that customer the party; a second document
// on the current line replaces the first, after Add row both are kept; an
// unknown document changes nothing.
void TestPayment::partyAndLines()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, paymentViews());
    loadPaymentRows(fx);
    Doc doc;
    doc.d.pbCustomer = -1;
    QVERIFY(doc.d.Form_Load());
    QVERIFY(doc.d.partyChosen(12));
    // After a choice in the window the party field shows the customer's number, while the company
    // name is kept in a field of its own.
    QCOMPARE(doc.d.partyText, QStringLiteral("C-12"));
    QCOMPARE(doc.d.companyName, QStringLiteral("Ann Company"));
    // Invoice 9 belongs to Bob. Ann was chosen by hand and no document was applied yet, so the
    // invoice may replace her as the party.
    QCOMPARE(doc.d.documentChosen(0, 9), 0);
    QCOMPARE(doc.d.headerNumber("Customer"), 13.0);
    QCOMPARE(doc.d.partyText, QStringLiteral("Bob"));
    QCOMPARE(doc.d.statusText, ConnectedText);
    // The same line is chosen again, so invoice 7 takes the place of invoice 9 and the party goes
    // back to Ann, although the status text already said connected.
    QCOMPARE(doc.d.documentChosen(0, 7), 0);
    QCOMPARE(doc.d.lineCount(), 1);
    QCOMPARE(doc.d.lineText(0, PayCol::InvNomer), QStringLiteral("INV-7"));
    QCOMPARE(doc.d.headerNumber("Customer"), 12.0);
    // -1 reports that no such document was found; the line still shows INV-7 afterwards.
    QCOMPARE(doc.d.documentChosen(0, 999), -1);
    QCOMPARE(doc.d.lineText(0, PayCol::InvNomer), QStringLiteral("INV-7"));
    // Only an added line lets a second document stand beside the first. Its index, 1, is also what
    // documentChosen then returns.
    const int added = doc.d.addLine();
    QCOMPARE(doc.d.documentChosen(added, 8), 1);
    QCOMPARE(doc.d.lineCount(), 2);
    // 80 for invoice 7 and 200 for invoice 8, which is 100 at rate 2.
    QCOMPARE(doc.d.headerNumber("Total"), 280.0);
    QCOMPARE(doc.save(), PaymentSave::Outcome::Saved);
    // Ordering by key also shows that the lines were inserted in the order of the window. P-1 is
    // left out because it has a line for invoice 7 as well.
    QCOMPARE(cli(fx, "select InvNomer, cast(PaidAmount as integer) from PaymentDetail where PaymentNomer <> 'P-1' "
                     "order by PayDetKey"),
             (QStringList{"INV-7|80", "INV-8|200"}));
}

// Total = Σ applied, paid = Total + deposit; deleting the last line leaves
// the deposit; a currency change leaves the line amounts.
void TestPayment::totalsAndCurrency()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, paymentViews());
    loadPaymentRows(fx);
    Doc doc;
    doc.d.pbInvKey = 7;
    doc.d.pbCustomer = 12;
    QVERIFY(doc.d.Form_Load());
    // The deposit is added to what is paid, not to what is applied: Total stays 80 and PaidAmount
    // becomes 80 + 15 = 95.
    doc.d.depositChanged(15);
    QCOMPARE(doc.d.headerNumber("Total"), 80.0);
    QCOMPARE(doc.d.headerNumber("PaidAmount"), 95.0);
    doc.d.setLineValue(0, PayCol::PaidAmount, 30.5);
    // The paid amount is checked after afterEdit has followed the new cell value: 30.5 + 15 =
    // 45.5.
    doc.d.afterEdit(0);
    QCOMPARE(doc.d.headerNumber("PaidAmount"), 45.5);
    // The header takes the rate of the chosen currency, 2 for EUR. The 30.5 is not converted,
    // since it is an amount the user typed.
    doc.d.currencyChosen(2);
    QCOMPARE(doc.d.headerNumber("CurrKey"), 2.0);
    QCOMPARE(doc.d.headerNumber("ExchangeRate"), 2.0);
    QCOMPARE(doc.d.lineNumber(0, PayCol::PaidAmount), 30.5);
    // -1 instead of a line index: no line is left to move to. The payment may stand without lines,
    // so none is added in its place.
    QCOMPARE(doc.d.deleteLine(0), -1);
    QCOMPARE(doc.d.lineCount(), 0);
    QCOMPARE(doc.d.headerNumber("Total"), 0.0);
    QCOMPARE(doc.d.headerNumber("PaidAmount"), 15.0);
}

// F2 reuses a line without document instead of adding one.
void TestPayment::f2Line()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, paymentViews());
    loadPaymentRows(fx);
    Doc doc;
    QVERIFY(doc.d.Form_Load());
    // The result is the index of a line that can take a document.
    QCOMPARE(doc.d.lineForF2(0), 0);
    QCOMPARE(doc.d.lineForF2(1), 0); // past the end: back to the empty last line
    doc.d.documentChosen(0, 7);
    // The only line now has a document, so there is nothing to reuse, and -1 comes back for the
    // line itself as well as for a position past the end.
    QCOMPARE(doc.d.lineForF2(0), -1);
    QCOMPARE(doc.d.lineForF2(1), -1);
    doc.d.addLine();
    QCOMPARE(doc.d.lineForF2(0), 1);
}

// A party of -1 lists the documents of all parties. The expected order follows the dates: invoice
// 9 of 3 March, then 8 of 2 March, then 7 of 1 March.
void TestPayment::payableDocuments_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<int>("party");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QStringList>("numbers");
    QTest::newRow("invoices of Ann") << "Invoice" << 12 << "InvPay" << QStringList{"INV-8", "INV-7"};
    QTest::newRow("invoices of everyone") << "Invoice" << -1 << "InvPay" << QStringList{"INV-9", "INV-8", "INV-7"};
    QTest::newRow("sales orders") << "Order" << 12 << "OrderSale" << QStringList{"SO-3"};
    QTest::newRow("item receipts") << "Receiver" << 7 << "ReceivPay" << QStringList{"R-10"};
    QTest::newRow("purchase orders") << "POrder" << 7 << "POrderPay" << QStringList{"PO-5"};
}

// The chooser lists a party's live documents, newest first, with the balance
// the document's balance view counts, payments at other rates included.
void TestPayment::payableDocuments()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(int, party);
    QFETCH(QString, view);
    QFETCH(QStringList, numbers);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, paymentViews());
    loadPaymentRows(fx);
    // Payments at rate 2 on every document, one cancelled, one waiting.
    fx.script(QStringLiteral(
        "INSERT INTO Payment (PaymentKey, PaymentNomer, Customer, Status, CurrKey, ExchangeRate) VALUES (5,'P-5',12,0,2,2),(6,'P-6',12,2,1,1);"
        "INSERT INTO PaymentDetail (PaymentNomer, InvKey, Payment, PaidAmount, Status) VALUES ('P-5',8,'Invoice',10,0),"
        "('P-5',3,'Order',10,0),('P-6',7,'Invoice',5,2),('P-5',7,'Invoice',3,1);"
        "INSERT INTO PaymentVen (PaymentKey, PaymentNomer, Customer, Status, CurrKey, ExchangeRate) VALUES (5,'VP-5',7,0,2,2);"
        "INSERT INTO PaymentDetailVen (PaymentNomer, InvKey, Payment, PaidAmount, Status) VALUES ('VP-5',10,'Receive',10,0),"
        "('VP-5',5,'POrder',10,0);"
        "INSERT INTO Invoice (InvKey, InvNomer, TxnType, Status, Customer, Total, Date) VALUES (20,'INV-X',0,2,12,10,'2024-03-09 00:00:00');"));
    // The namespace has to be written out, because inside this class the plain name finds the test
    // slot. The cancelled INV-X belongs to Ann and has the latest date, so it would head the
    // invoice lists if it were not filtered out.
    const ado::QueryResult rows = Payments::payableDocuments(regim, party);
    QStringList shown;
    for (qsizetype r = 0; r < rows.rows; ++r) {
        shown << rows.value(r, 1).toString();
        // Column 0 is the document's key, 1 its number and 5 the balance. The expected value comes
        // from the view itself and not from a fixed figure, so chooser and view are held to the
        // same way of counting.
        const double balance = fx.scalar(QStringLiteral("select BalanceDue from %1 where InvKey = ?").arg(view),
                                         {rows.value(r, 0)}).toDouble();
        // Chooser and view may add the same amounts in a different order, so a tiny floating-point
        // difference is allowed; the message names the document.
        QVERIFY2(qAbs(rows.value(r, 5).toDouble() - balance) < 1e-9, qPrintable(shown.last()));
    }
    // Comparing the whole lists checks the order and catches a document too many as well as one
    // that is missing.
    QCOMPARE(shown, numbers);
}

// Key -1 is a new payment and 2 is the stored P-2 that the test adds. The messages are compared
// character by character, so the double spaces and the single \r belong to the expected text.
void TestPayment::refusals_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<qint64>("key");
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("customer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    const QString used = QStringLiteral("Sorry, but that Payment  Number already exists.\r Try to use a different Number.");
    // A number made of spaces counts as no number.
    QTest::newRow("no number") << "Payment" << qint64(-1) << "  " << 12 << "You must enter a Payment Nomer" << "";
    QTest::newRow("no customer") << "Payment" << qint64(-1) << "N-1" << -1 << "You must enter a  Customer name" << "";
    QTest::newRow("no vendor") << "PaymentVen" << qint64(-1) << "N-1" << -1 << "You must enter a  Vendor name" << "";
    QTest::newRow("new under a used number") << "Payment" << qint64(-1) << "P-1" << 12 << used << "Payment Number";
    // Numbers that differ only in case are the same number, on both engines.
    QTest::newRow("used number in other case") << "Payment" << qint64(-1) << "p-1" << 12 << used << "Payment Number";
    // A stored payment may keep its own number but not take P-1, which belongs to the payment with
    // key 1.
    QTest::newRow("stored under another's number") << "Payment" << qint64(2) << "P-1" << 12 << used << "Payment Number";
}

// A refusal writes nothing and keeps the edits.
void TestPayment::refusals()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(qint64, key);
    QFETCH(QString, number);
    QFETCH(int, customer);
    QFETCH(QString, message);
    QFETCH(QString, title);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, paymentViews());
    loadPaymentRows(fx);
    fx.script(QStringLiteral("INSERT INTO Payment (PaymentKey, PaymentNomer, Customer, Status, CurrKey, ExchangeRate) "
                             "VALUES (2,'P-2',12,0,1,1)"));
    // Taken after P-2 was added, so the test's own insert does not show up as a difference.
    const QStringList before = snapshot(fx);
    Doc doc(regim, key);
    doc.d.pbCustomer = customer;
    QVERIFY(doc.d.Form_Load());
    // Marks the open window with an edit that the refusal must not throw away; it is looked for
    // again at the end.
    doc.d.setLineValue(0, PayCol::Notes, QStringLiteral("kept"));
    QCOMPARE(doc.save(number), PaymentSave::Outcome::Refused);
    // Exactly one message and one title: the save stops at the first reason it finds.
    QCOMPARE(doc.messages, QStringList{message});
    QCOMPARE(doc.titles, QStringList{title});
    QCOMPARE(snapshot(fx), before);
    QCOMPARE(doc.d.lineText(0, PayCol::Notes), QStringLiteral("kept"));
}

void TestPayment::savedRows_data()
{
    QTest::addColumn<QString>("regim");
    QTest::newRow("customer") << "Payment";
    QTest::newRow("vendor") << "PaymentVen";
}

// A new payment without a document keeps its one empty line with the number
// and status; the key comes from the insert; LastNum takes the number; the
// window holds the stored payment afterwards.
void TestPayment::savedRows()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, paymentViews());
    loadPaymentRows(fx);
    // Customer and vendor payments live in separate tables with the same column names, so one test
    // can serve both by choosing the table names.
    const bool vendor = regim == "PaymentVen";
    const QString header = vendor ? "PaymentVen" : "Payment";
    const QString lines = vendor ? "PaymentDetailVen" : "PaymentDetail";
    Doc doc(regim);
    doc.d.pbCustomer = vendor ? 7 : 12;
    QVERIFY(doc.d.Form_Load());
    // Status 1, waiting, is not the default, so finding it on the stored line shows that it was
    // taken over from the header.
    doc.d.setHeader("Status", 1);
    doc.d.depositChanged(25);
    QCOMPARE(doc.save("N-9"), PaymentSave::Outcome::Saved);
    // The key is read with the client, so the comparison after it checks the window against the
    // committed row rather than against its own memory.
    const QString key = cli(fx, QStringLiteral("select PaymentKey from %1 where PaymentNomer = 'N-9'").arg(header)).value(0);
    QCOMPARE(doc.d.pbPaymentKey, key);
    QCOMPARE(doc.d.pbPaymentNomer, QStringLiteral("N-9"));
    QVERIFY(!doc.d.pbNew);
    QVERIFY(doc.d.pbNeedSave);
    QVERIFY(!doc.d.changed);
    // coalesce turns a missing document key into -1, so the check passes whether the line holds
    // null or -1.
    QCOMPARE(cli(fx, QStringLiteral("select PaymentNomer, coalesce(InvKey, -1), Status from %1 where PaymentNomer = 'N-9'")
                         .arg(lines)),
             QStringList{"N-9|-1|1"});
    // Nothing was applied, so the paid amount is the deposit alone: 0 + 25.
    QCOMPARE(cli(fx, QStringLiteral("select cast(PaidAmount as integer), cast(Deposit as integer), Status from %1 "
                                    "where PaymentNomer = 'N-9'")
                         .arg(header)),
             QStringList{"25|25|1"});
    // LastNum has a column for each side, and the save must update the one that belongs to its own
    // kind of payment.
    QCOMPARE(cli(fx, QStringLiteral("select %1 from LastNum").arg(vendor ? "PayVenNomer" : "PaymentNomer")),
             QStringList{"N-9"});
    QCOMPARE(doc.d.lineCount(), 1);
    // The line in the window has received its stored key, so a further save can find the row
    // instead of adding the line again.
    QCOMPARE(doc.d.lineNumber(0, PayCol::PayDetKey) > 0, true);
}

// A stored payment: a deleted line goes, a new one comes, every line takes
// the header's status and number, LastNum stays, its own number passes.
void TestPayment::editingStoredPayment()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, paymentViews());
    loadPaymentRows(fx);
    // X-5 is the number of no payment here, so it would visibly change if the save of a stored
    // payment wrote LastNum.
    fx.exec("UPDATE LastNum SET PaymentNomer = 'X-5'");
    Doc doc(QStringLiteral("Payment"), 1);
    QVERIFY(doc.d.Form_Load());
    doc.d.addLine();
    // The new line is filled before the old one is deleted, so the one save has both a row to
    // remove and a row to add.
    QCOMPARE(doc.d.documentChosen(1, 8), 1);
    doc.d.deleteLine(0);
    // P-1 is in use, but by this very payment, so the check for used numbers has to leave out the
    // payment's own key.
    QCOMPARE(doc.save("P-1"), PaymentSave::Outcome::Saved);
    QCOMPARE(cli(fx, "select InvNomer, cast(PaidAmount as integer), Status from PaymentDetail order by PayDetKey"),
             QStringList{"INV-8|200|0"});
    // The header keeps key 1 and its total follows the remaining line, 200 for invoice 8. A single
    // row shows that the payment was updated and not stored a second time.
    QCOMPARE(cli(fx, "select PaymentKey, cast(Total as integer) from Payment"), QStringList{"1|200"});
    QCOMPARE(cli(fx, "select PaymentNomer from LastNum"), QStringList{"X-5"});
    // Renumbered: the lines follow the header.
    QVERIFY(doc.d.partyLocked);
    // Lines refer to their header by number, so a change of number has to be written to them in
    // the same save or they would belong to no payment.
    QCOMPARE(doc.save("P-1b"), PaymentSave::Outcome::Saved);
    QCOMPARE(cli(fx, "select PaymentNomer from PaymentDetail"), QStringList{"P-1b"});
    // The line that paid 20 of invoice 7 was deleted, so the invoice is open again in full.
    QCOMPARE(fx.scalar("select BalanceDue from InvPay where InvKey = 7").toDouble(), 100.0);
}

// Each row is SQL that the other workstation runs while P-1 is open, with the words the user must
// see afterwards.
void TestPayment::overtakenPaymentIsRefused_data()
{
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("message");
    const QString changed = QStringLiteral("Payment P-1 was changed on another workstation after you opened it. Nothing was "
                                           "saved, so that the other workstation's changes stay as they are. Close it, open "
                                           "it again and enter your changes again.");
    // Only the line changes and the header row is left alone, yet the payment as a whole has to
    // count as changed.
    QTest::newRow("its amount") << "UPDATE PaymentDetail SET PaidAmount = 25 WHERE PayDetKey = 1" << changed;
    QTest::newRow("its line deleted with a cancelled invoice") << "DELETE FROM PaymentDetail WHERE PayDetKey = 1" << changed;
    QTest::newRow("deleted") << "DELETE FROM Payment WHERE PaymentKey = 1; DELETE FROM PaymentDetail WHERE PaymentNomer = 'P-1'"
                             << "Payment P-1 was deleted on another workstation after you opened it. Nothing was saved. "
                                "Close it; if it is still needed, enter it again as a new document.";
    // A payment called P-1 exists again, but with key 2. The open window is tied to key 1, so this
    // is a deletion; going by the number would overwrite a stranger's payment.
    QTest::newRow("deleted, its number taken by a new payment")
        << "DELETE FROM PaymentDetail WHERE PaymentNomer = 'P-1'; DELETE FROM Payment WHERE PaymentKey = 1; INSERT INTO "
           "Payment (PaymentKey, PaymentNomer, Customer, Status) VALUES (2, 'P-1', 12, 0)"
        << "Payment P-1 was deleted on another workstation after you opened it. Nothing was saved. "
           "Close it; if it is still needed, enter it again as a new document.";
}

// Payment P-1 open, its amount typed as 30; another workstation (the
// engine's own client) stores a change of it meanwhile; Save is refused,
// writes nothing (no line of a deleted payment) and keeps the typed amount.
void TestPayment::overtakenPaymentIsRefused()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, other);
    QFETCH(QString, message);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, paymentViews());
    DocumentTriggers triggers(fx);
    loadPaymentRows(fx);
    Doc doc(QStringLiteral("Payment"), 1);
    QVERIFY(doc.d.Form_Load());
    doc.d.setLineValue(0, PayCol::PaidAmount, 30.0);
    doc.d.CalculateTotals();
    // The client is a separate process with its own connection, so its change is committed before
    // the save below begins.
    const QStringList written = cli(fx, other);
    // psql answers an update with a line such as "UPDATE 1" while sqlite3 prints nothing, so only
    // text that begins with "error" means failure.
    QVERIFY2(written.isEmpty() || !written[0].startsWith(QLatin1String("error")), qPrintable(written.join(u' ')));
    // Hides the function of the same name and reads only the customer tables and LastNum.
    const auto snapshot = [&] {
        QStringList all;
        for (const char *t : {"Payment", "PaymentDetail", "LastNum"})
            all << fx.rows(QStringLiteral("select * from %1").arg(QLatin1String(t)));
        return all;
    };
    // Taken after the other workstation's change, because that is the state the refusal has to
    // preserve.
    const QStringList before = snapshot();
    QCOMPARE(doc.save(), PaymentSave::Outcome::Refused);
    QCOMPARE(doc.messages, QStringList{message});
    QCOMPARE(doc.titles, QStringList{QStringLiteral("Payment Update")});
    QCOMPARE(snapshot(), before);
    // Looks for lines whose payment number has no header. Lines are tied by number, so rewriting
    // those of a deleted payment would leave such rows behind.
    QCOMPARE(cli(fx, "select count(*) from PaymentDetail d where not exists (select 1 from Payment p where p.PaymentNomer = "
                     "d.PaymentNomer)"),
             QStringList{"0"});
    QCOMPARE(doc.d.lineNumber(0, PayCol::PaidAmount), 30.0);
}

// The new payment applies the whole 80 in each row. Only status 0 counts against the balance and
// brings it to 0; waiting and cancelled payments leave the 80 open.
void TestPayment::statusDecidesBalance_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<double>("balance");
    QTest::newRow("approved") << 0 << 0.0;
    QTest::newRow("waiting") << 1 << 80.0;
    QTest::newRow("cancel") << 2 << 80.0;
}

void TestPayment::statusDecidesBalance()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, status);
    QFETCH(double, balance);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, paymentViews());
    loadPaymentRows(fx);
    Doc doc;
    doc.d.pbInvKey = 7;
    doc.d.pbCustomer = 12;
    QVERIFY(doc.d.Form_Load());
    // Set after loading, so the invoice is already applied and only the status differs between the
    // rows.
    doc.d.setHeader("Status", status);
    QCOMPARE(doc.save(), PaymentSave::Outcome::Saved);
    QCOMPARE(fx.scalar("select BalanceDue from InvPay where InvKey = 7").toDouble(), balance);
    // distinct gives a single row only when all lines of the new payment agree, and that value
    // must be the header's status, since the lines carry a status of their own.
    QCOMPARE(cli(fx, "select distinct Status from PaymentDetail where PaymentNomer <> 'P-1'"),
             QStringList{QString::number(status)});
}

// The right is checked by the save itself, whatever started it.
void TestPayment::rightCheckedAtSave()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, paymentViews());
    loadPaymentRows(fx);
    Module1::UserRights rights;
    // The clerk gets PaymentEdit and nothing else, which lets the payment open but is not the
    // right that saving a new one asks for.
    rights.granted[Module1::Right::index(Module1::Right::PaymentEdit)] = true;
    Module1::CurrentSession.loginUser(3, QStringLiteral("clerk"), QString(), rights);
    const QStringList before = snapshot(fx);
    Doc doc;
    doc.d.pbCustomer = 12;
    QVERIFY(doc.d.Form_Load());
    // The window can read this flag to disable its Save command. The test calls the save
    // regardless, which is what a shortcut or another caller would do.
    QVERIFY(!doc.d.saveAllowed);
    QCOMPARE(doc.save(), PaymentSave::Outcome::Refused);
    QCOMPARE(doc.messages, QStringList{"You do not have the right to save this payment."});
    QCOMPARE(snapshot(fx), before);
}

// A write that fails half-way leaves the database as it was: no header, no
// line, no last number; the open payment keeps its number.
void TestPayment::failedWriteLeavesNothing()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, paymentViews());
    loadPaymentRows(fx);
    // Drops the trigger when the test ends, also when a failed check returns early. It is declared
    // after the fixture and so destroyed before it, while the connection still exists.
    struct DropTrigger
    {
        const SharedConnectionFixture &fx;
        ~DropTrigger()
        {
            // An exception that leaves a destructor ends the program, so a failed drop is only
            // reported as a warning.
            try {
                fx.script(fx.isServer() ? QStringLiteral("DROP TRIGGER IF EXISTS refuse ON PaymentDetail")
                                        : QStringLiteral("DROP TRIGGER IF EXISTS refuse"));
            } catch (const std::exception &e) {
                qWarning("%s", e.what());
            }
        }
    } dropTrigger{fx};
    // The trigger refuses only the line of invoice 8. The line of invoice 7 comes first and goes
    // in, so at the moment of the error there is something to roll back.
    if (fx.isServer())
        fx.script(QStringLiteral("CREATE OR REPLACE FUNCTION refuse_row() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                                 "'refused by the test'; END $$ LANGUAGE plpgsql;\n"
                                 "CREATE TRIGGER refuse BEFORE INSERT ON PaymentDetail FOR EACH ROW WHEN (NEW.InvKey = 8) "
                                 "EXECUTE FUNCTION refuse_row();"));
    else
        fx.script(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON PaymentDetail WHEN NEW.InvKey = 8 BEGIN "
                                 "SELECT RAISE(ABORT, 'refused by the test'); END;"));
    const QStringList before = snapshot(fx);
    Doc doc;
    doc.d.pbCustomer = 12;
    doc.d.pbInvKey = 7;
    QVERIFY(doc.d.Form_Load());
    // addLine returns the index of the new line, which then takes invoice 8, the one the trigger
    // refuses.
    doc.d.documentChosen(doc.d.addLine(), 8);
    QCOMPARE(doc.save("N-1"), PaymentSave::Outcome::Failed);
    QCOMPARE(doc.messages.size(), 1);
    // The engine's own text has to reach the user; it also shows that the save failed on the
    // trigger and not for another reason.
    QVERIFY2(doc.messages[0].contains("refused by the test"), qPrintable(doc.messages[0]));
    QCOMPARE(snapshot(fx), before);
    // The window must not believe it was stored. With the key still -1 a second attempt inserts
    // the payment again instead of updating a row that does not exist.
    QVERIFY(doc.d.pbNew);
    QCOMPARE(doc.d.pbPaymentKey, QStringLiteral("-1"));
    QCOMPARE(doc.d.lineCount(), 2);
}

// Kills a worker that saves P-1 over and over and checks that what remains is one complete save.
// The rounds share a database, so each worker starts from what the previous kill left.
void TestPayment::killedSaveLeavesOnePayment()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, paymentViews());
    loadPaymentRows(fx);
    // The fixed seed gives the same series of waiting times in each run, though the point a save
    // has reached at the kill still varies.
    QRandomGenerator random(55);
    for (int round = 0; round < 5; ++round) {
        QProcess worker;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TRO_PAY_WORKER", "kill");
        env.insert("TRO_PAY_CONN", fx.db.connectionString());
        env.insert("TRO_PAY_DIR", dir.path());
        worker.setProcessEnvironment(env);
        worker.start(QCoreApplication::applicationFilePath(), TestSupport::testSelector());
        QVERIFY(worker.waitForStarted(10000));
        // The first output means that one save is complete. Before that P-1 still has the
        // fixture's single line of 20, which the check below would reject.
        QVERIFY2(worker.waitForReadyRead(60000), worker.readAllStandardError().constData());
        QElapsedTimer t;
        t.start();
        // Between 5 and 119 ms; the upper bound is not included.
        const int wait = int(random.bounded(5, 120));
        // The output is read while waiting, so the worker does not block on a full pipe and is
        // still saving when it is killed.
        while (t.elapsed() < wait && worker.state() == QProcess::Running)
            worker.waitForReadyRead(wait - int(t.elapsed()));
        // A worker that has stopped by itself met an error, and the kill would then prove nothing.
        QVERIFY2(worker.state() == QProcess::Running, worker.readAllStandardError().constData());
        worker.kill();
        QVERIFY(worker.waitForFinished(10000));
        const QStringList lines = cli(fx, "select cast(PaidAmount as integer) from PaymentDetail where PaymentNomer = 'P-1'");
        // Two lines of 2 or three lines of 3 are the only complete states. Other counts, or
        // amounts of both kinds together, would be half of a save.
        QVERIFY2(lines == QStringList({"2", "2"}) || lines == QStringList({"3", "3", "3"}), qPrintable(lines.join(',')));
        // Header and lines must come from the same save: 2 * 2 = 4 or 3 * 3 = 9.
        QCOMPARE(fx.scalar("select Total from Payment where PaymentKey = 1").toDouble(), lines.size() * lines.size() * 1.0);
    }
}

void TestPayment::twoProcessesNeverShareANumber()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, paymentViews());
    loadPaymentRows(fx);
    // "race" is not among the kinds the worker names, so both processes run its closing loop over
    // the same 30 typed numbers.
    const TestSupport::WorkerRun run = TestSupport::runWorkers(
        2,
        {{"TRO_PAY_WORKER", "race"},
         {"TRO_PAY_CONN", fx.db.connectionString()},
         {"TRO_PAY_DIR", dir.path()}});
    QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
    // Adds up the workers' counts position by position: "18 12" and "12 18" would give 30 saved
    // and 30 refused. How the wins are shared does not matter, only the sums.
    const QList<int> counts = TestSupport::addCounts(run.outputs);
    const int saved = counts.value(0), refused = counts.value(1);
    QCOMPARE(saved, 30);
    QCOMPARE(refused, 30);
    // The workers' own counts are checked against the table: 30 rows with 30 different numbers.
    QCOMPARE(cli(fx, "select count(*), count(distinct PaymentNomer) from Payment where PaymentNomer like 'RACE-%'"),
             QStringList{"30|30"});
    // One line for each stored payment, so the 30 refused attempts left no lines behind under the
    // winners' numbers.
    QCOMPARE(fx.scalar("select count(*) from PaymentDetail where PaymentNomer like 'RACE-%'").toInt(), 30);
}

// Each statement of a new payment's save fails in turn, as one does when the
// user cancels it on a server that stopped answering: the save never lets the
// error out (the window would lose it). Up to the commit it fails in its own
// message and stores nothing; after it the payment stands, stored once, and
// the message says that it was saved.
void TestPayment::failureOfEveryStatement()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    // The callback is first called without a failure to list the statements of a good save, and
    // otherwise with the failure to cause. It builds the fixture anew each time, so each failure
    // meets the same rows and the same proposed number.
    TestSupport::failEachStatement([&](const TestSupport::StatementFailure *failure) -> QStringList {
        SharedConnectionFixture fx(engine, paymentViews());
        loadPaymentRows(fx);
        Doc doc;
        doc.d.pbCustomer = 12;
        // QVERIFY leaves its function with a plain return, which does not compile in one that
        // returns a list; the inner lambda takes the return instead.
        [&] { QVERIFY(doc.d.Form_Load()); }();
        doc.d.setLineValue(0, PayCol::PaidAmount, 1);
        if (!failure)
            return TestSupport::statementsOf(*fx.connection(),
                                             [&] { QCOMPARE(doc.save(), PaymentSave::Outcome::Saved); });
        const QString number = doc.d.proposedNumber;
        // Starts as Refused, which is neither of the two outcomes checked below. If an error
        // escaped from the save, the variable would keep this value and not pass for a result.
        PaymentSave::Outcome outcome = PaymentSave::Outcome::Refused;
        const QString escaped = failure->run(*fx.connection(), [&] { outcome = doc.save(); });
        // The number of payments stored under the proposed number is handed over as well, so the
        // outcome reported to the user can be compared with what the database holds.
        failure->check(escaped, outcome == PaymentSave::Outcome::Saved, outcome == PaymentSave::Outcome::Failed,
                       fx.scalar("select count(*) from Payment where PaymentNomer = ?", {number}).toInt(),
                       doc.messages);
        // Only a failure after the commit has a stored payment to talk about. A check that has
        // already failed also ends here, since messages[0] might then not exist.
        [&] {
            if (!failure->afterCommit || QTest::currentTestFailed())
                return;
            QVERIFY2(doc.messages[0].startsWith(QStringLiteral("The Payment %1 was saved").arg(number)),
                     qPrintable(doc.messages[0]));
            QCOMPARE(doc.d.headerText("PaymentNomer"), number);
        }();
        return {};
    });
}

// Another workstation stores the number the program proposed while the
// payment is open: the untouched proposal gives way to the next free number
// (and the user is told); a number the user typed is refused.
void TestPayment::takenProposal_data()
{
    // The two rows differ only in the flag that tells a typed number from an untouched proposal.
    QTest::addColumn<bool>("typed");
    QTest::newRow("proposal") << false;
    QTest::newRow("typed") << true;
}

void TestPayment::takenProposal()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, typed);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, paymentViews());
    loadPaymentRows(fx);
    Doc doc;
    doc.d.pbCustomer = 12;
    QVERIFY(doc.d.Form_Load());
    const QString proposed = doc.d.proposedNumber;
    QVERIFY(!proposed.isEmpty());
    doc.d.setLineValue(0, PayCol::PaidAmount, 1);
    doc.d.numberTyped = typed;
    // The other workstation's payment gets the very number this window shows, and it is stored
    // before the save checks the number.
    fx.exec("INSERT INTO Payment (PaymentNomer, Customer) VALUES (?,12)", {proposed});
    // Counted after that insert, so an unchanged count means that the refused payment added no
    // row.
    const int before = fx.scalar("select count(*) from Payment").toInt();
    const PaymentSave::Outcome o = doc.save();
    // Holds for both rows: the number belongs to the other workstation's payment alone, whichever
    // way the save ended.
    QCOMPARE(fx.scalar("select count(*) from Payment where PaymentNomer = ?", {proposed}).toInt(), 1);
    if (typed) {
        QCOMPARE(o, PaymentSave::Outcome::Refused);
        QCOMPARE(doc.titles, QStringList{"Payment Number"});
        QCOMPARE(fx.scalar("select count(*) from Payment").toInt(), before);
        return;
    }
    QCOMPARE(o, PaymentSave::Outcome::Saved);
    const QString saved = doc.d.pbPaymentNomer;
    QVERIFY(saved != proposed);
    // The user has seen the old number on the screen, so the one message names both the taken
    // number and the one used instead.
    QCOMPARE(doc.messages, QStringList{Module1::TakenProposalNote(proposed, QStringLiteral("Payment"), saved)});
    QCOMPARE(fx.scalar("select count(*) from Payment where PaymentNomer = ?", {saved}).toInt(), 1);
}

// Several workstations (TRO_SAVE_WRITERS, at least 3) saving new payments
// under the proposed numbers at once: none is refused, no number is used twice.
void TestPayment::writersOnProposedNumbers()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, paymentViews());
    loadPaymentRows(fx);
    // The fixture's P-1 is already there, so the count afterwards is measured from here.
    const int before = fx.scalar("select count(*) from Payment").toInt();
    const TestSupport::ProposedNumbersRun run = TestSupport::runProposedNumberWriters(
        3,
        {{"TRO_PAY_WORKER", "proposed"},
         {"TRO_PAY_CONN", fx.db.connectionString()},
         {"TRO_PAY_DIR", dir.path()}});
    QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
    const int writers = run.writers, saved = run.saved;
    // Each writer attempts 15 payments. A refusal would end its process with an error, so the sum
    // also shows that none gave up.
    QCOMPARE(saved, 15 * writers);
    QCOMPARE(fx.scalar("select count(*) from Payment").toInt(), before + 15 * writers);
    // Taken over the whole table, so a new payment that repeated the fixture's P-1 would be found
    // too.
    QCOMPARE(cli(fx, "select count(*) - count(distinct PaymentNomer) from Payment"), QStringList{"0"});
}

// Invoice 7 (100, 20 paid: 80 due) is open in a new payment while another
// payment of it is saved: an amount that fitted the balance the window
// showed but no longer fits is refused and nothing is written; an amount
// that still fits, or one typed above the balance shown, is saved.
void TestPayment::overtakenBalance_data()
{
    // applied is typed in the window under test and other is what the second payment takes first.
    // With 30 gone, 50 is left: 40 fits, while 60 and 80 fitted the 80 shown but not the 50. 120
    // was already above the 80 shown, so the user meant to overpay and the change does not matter.
    QTest::addColumn<double>("applied");
    QTest::addColumn<double>("other");
    QTest::addColumn<bool>("saved");
    QTest::newRow("nobody else") << 80.0 << 0.0 << true;
    QTest::newRow("whole balance, other paid") << 80.0 << 30.0 << false;
    QTest::newRow("part still fits") << 40.0 << 30.0 << true;
    QTest::newRow("part no longer fits") << 60.0 << 30.0 << false;
    QTest::newRow("typed above the balance") << 120.0 << 30.0 << true;
}

void TestPayment::overtakenBalance()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(double, applied);
    QFETCH(double, other);
    QFETCH(bool, saved);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, paymentViews());
    loadPaymentRows(fx);
    Doc doc;
    doc.d.pbInvKey = 7;
    doc.d.pbCustomer = 12;
    QVERIFY(doc.d.Form_Load());
    QCOMPARE(doc.d.lineNumber(0, PayCol::BalanceDue), 80.0);
    doc.d.setLineValue(0, PayCol::PaidAmount, applied);
    doc.d.afterEdit(0);
    // In the row "nobody else" the amount is 0 and no second payment is made, which shows that the
    // whole balance can be saved when nothing has changed.
    if (other > 0) {
        // The other workstation's payment.
        Doc second;
        second.d.pbInvKey = 7;
        second.d.pbCustomer = 12;
        QVERIFY(second.d.Form_Load());
        // The second payment loads the same 80 and takes only part of it. It is stored completely
        // before the first one is saved, so no chance is involved here.
        second.d.setLineValue(0, PayCol::PaidAmount, other);
        second.d.afterEdit(0);
        QCOMPARE(second.save("B-1"), PaymentSave::Outcome::Saved);
    }
    const QStringList before = snapshot(fx);
    const PaymentSave::Outcome o = doc.save("A-1");
    if (saved) {
        QCOMPARE(o, PaymentSave::Outcome::Saved);
        // 20 from P-1 plus both payments: 20 + 30 + 40 = 90 when the part fits, and 20 + 30 + 120
        // = 170 for the overpayment.
        QCOMPARE(fx.scalar("select sum(PaidAmount) from PaymentDetail where InvKey = 7").toDouble(), 20 + other + applied);
        return;
    }
    QCOMPARE(o, PaymentSave::Outcome::Refused);
    QCOMPARE(doc.titles, QStringList{"Payment Update"});
    // The message gives both figures, here 50 now due against the 80 the window showed. Both are
    // formatted by Money::amountText, as the expected text does.
    QCOMPARE(doc.messages,
             QStringList{QStringLiteral("Invoice INV-7 was paid on another workstation while this payment was open: its "
                                        "balance due is now %1, not %2. The payment was not saved; apply the document "
                                        "again to see what is still due.")
                             .arg(Money::amountText(80 - other), Money::amountText(80.0))});
    QCOMPARE(snapshot(fx), before);
    QVERIFY(doc.d.pbNew);
    // The typed amount stays in the line, so the user can see it while deciding what to apply
    // instead.
    QCOMPARE(doc.d.lineNumber(0, PayCol::PaidAmount), applied);
}

// Two workstations pay invoice 7's open balance (80) at the same moment
// under numbers the users typed: one payment is saved, the other refused,
// and the invoice is paid once.
void TestPayment::twoWorkstationsPayOneInvoice()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, paymentViews());
    loadPaymentRows(fx);
    // Both workers load the invoice with 80 due before either saves, so each of them would settle
    // it if it were alone.
    const TestSupport::WorkerRun run = TestSupport::runWorkersTogether(
        2,
        {{"TRO_PAY_WORKER", "pay"},
         {"TRO_PAY_CONN", fx.db.connectionString()},
         {"TRO_PAY_DIR", dir.path()}});
    QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
    QStringList outcomes;
    for (const QString &out : run.outputs)
        outcomes << out.trimmed();
    // Either worker may win, so the outcomes are sorted before they are compared.
    outcomes.sort();
    QCOMPARE(outcomes, (QStringList{"refused", "saved"}));
    // 20 from P-1 and 80 from the winner. Had both been stored, the sum would be 180.
    QCOMPARE(fx.scalar("select sum(PaidAmount) from PaymentDetail where InvKey = 7").toDouble(), 100.0);
}

// Covers the four kinds of document, each named in the message by its own words. remove is plain
// SQL, so it deletes the document without the program's question about payments.
void TestPayment::appliedDocumentDeleted_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<qint64>("payment"); // -1: a new payment
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("remove"); // the other workstation's deletion
    QTest::addColumn<QString>("message");
    const QString tail = QStringLiteral(" was deleted on another workstation after it was applied to this payment. Nothing "
                                        "was saved. Delete its line from the payment and save again.");
    QTest::newRow("invoice, new payment")
        << "Payment" << qint64(-1) << 8 << "DELETE FROM Invoice WHERE InvKey = 8" << "Invoice INV-8" + tail;
    // Here P-1 keeps its line for invoice 7, which still exists. Only the added line applies a
    // missing document, and the message has to name that one.
    QTest::newRow("invoice, line added to a stored payment")
        << "Payment" << qint64(1) << 8 << "DELETE FROM Invoice WHERE InvKey = 8" << "Invoice INV-8" + tail;
    QTest::newRow("sales order") << "PaymentOrd" << qint64(-1) << 3 << "DELETE FROM SOrder WHERE InvKey = 3"
                                 << "Sales order SO-3" + tail;
    QTest::newRow("item receipt") << "PaymentVen" << qint64(-1) << 10 << "DELETE FROM Receiver WHERE ReceiverKey = 10"
                                  << "Item receipt R-10" + tail;
    QTest::newRow("purchase order") << "PaymentVenOrd" << qint64(-1) << 5 << "DELETE FROM POrder WHERE POrdKey = 5"
                                    << "Purchase order PO-5" + tail;
}

// A payment applies a document; another workstation deletes the document
// before the payment is saved: the save is refused in the program's words,
// writes nothing, and the window keeps what was typed.
void TestPayment::appliedDocumentDeleted()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(qint64, payment);
    QFETCH(int, key);
    QFETCH(QString, remove);
    QFETCH(QString, message);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, paymentViews());
    loadPaymentRows(fx);
    Doc doc(regim, payment);
    // A new payment takes the document while loading; a stored one gets it on an added line, after
    // its own lines have been loaded.
    if (payment < 0)
        doc.d.pbInvKey = key;
    QVERIFY(doc.d.Form_Load());
    if (payment > 0) {
        doc.d.addLine();
        QCOMPARE(doc.d.documentChosen(doc.d.lineCount() - 1, key), doc.d.lineCount() - 1);
    }
    const int row = doc.d.lineCount() - 1;
    QCOMPARE(doc.d.lineNumber(row, PayCol::InvKey), double(key));
    // 12.5 is below the balance of each of the documents used here, so the refusal cannot be about
    // the amount.
    doc.d.setLineValue(row, PayCol::PaidAmount, 12.5);
    doc.d.setLineValue(row, PayCol::Notes, QStringLiteral("typed"));
    doc.d.CalculateTotals();
    // Deleted through another connection after the document was applied, so the open payment still
    // shows it.
    const QStringList written = cli(fx, remove);
    QVERIFY2(written.isEmpty() || !written[0].startsWith(QLatin1String("error")), qPrintable(written.join(u' ')));
    const QStringList before = snapshot(fx);
    QCOMPARE(doc.save(payment > 0 ? QStringLiteral("P-1") : QStringLiteral("N-1")), PaymentSave::Outcome::Refused);
    QCOMPARE(doc.messages, QStringList{message});
    QCOMPARE(doc.titles, QStringList{QStringLiteral("Payment Update")});
    QCOMPARE(snapshot(fx), before);
    // A refused new payment is still new and a stored one still stored, so the user can delete the
    // line and save the same window again.
    QCOMPARE(doc.d.pbNew, payment < 0);
    QCOMPARE(doc.d.lineCount(), row + 1);
    QCOMPARE(doc.d.lineNumber(row, PayCol::PaidAmount), 12.5);
    QCOMPARE(doc.d.lineText(row, PayCol::Notes), QStringLiteral("typed"));
}

namespace {

// The payment lines, read by the engine's own client, that apply a document
// that is not stored.
QStringList linesOfMissingDocuments(const SharedConnectionFixture &fx)
{
    // Covers the two kinds a customer payment can apply, invoices and sales orders. A line without
    // a document has neither kind and is not counted.
    return cli(fx, "select PaymentNomer, InvKey from PaymentDetail d where (Payment = 'Invoice' and not exists (select 1 "
                   "from Invoice i where i.InvKey = d.InvKey)) or (Payment = 'Order' and not exists (select 1 from SOrder o "
                   "where o.InvKey = d.InvKey)) order by 1");
}

}

// One workstation deletes invoice 7 from its list and is asked about its
// payment P-1; while the question is open another workstation saves a new
// payment of invoice 7. The deletion then deletes nothing and says why; no
// payment line is left applying a deleted invoice.
void TestPayment::deletedWhileAskedAndPaid()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, paymentViews());
    DocumentTriggers triggers(fx);
    loadPaymentRows(fx);
    // Both workers share the connection and the directory. The directory matters here, because the
    // files "asked" and "paid" through which they wait for each other are created in it.
    const TestSupport::WorkerEnvironment common = {{"TRO_PAY_CONN", fx.db.connectionString()}, {"TRO_PAY_DIR", dir.path()}};
    // The order of the two environments is the order of the outputs: 0 is the deletion, 1 the
    // payment.
    const TestSupport::WorkerRun run = TestSupport::runWorkersTogether(
        {common + TestSupport::WorkerEnvironment{{"TRO_PAY_WORKER", "delete while asked"}},
         common + TestSupport::WorkerEnvironment{{"TRO_PAY_WORKER", "pay while asked"}}});
    QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
    // The payment is checked first. If it had not been saved, the deletion would have had no
    // reason to refuse.
    QCOMPARE(run.outputs.value(1).trimmed(), QStringLiteral("saved"));
    // The user said Yes to deleting P-1 only. W-1 was entered after the question was put, so that
    // answer does not cover it and the deletion has to stop.
    QCOMPARE(run.outputs.value(0).trimmed(),
             QStringLiteral("refused|Payments of this invoice were entered on another workstation while you were asked. "
                            "Nothing was deleted."));
    QCOMPARE(cli(fx, "select InvNomer from Invoice where InvKey = 7"), QStringList{"INV-7"});
    // P-1 is still there as well: its deletion, already agreed to, did not go ahead on its own.
    QCOMPARE(cli(fx, "select PaymentNomer from PaymentDetail where InvKey = 7 order by 1"), (QStringList{"P-1", "W-1"}));
    QCOMPARE(linesOfMissingDocuments(fx), QStringList());
}

// Two workstations at the same moment, round after round: one deletes
// invoice 7 from its list (Yes to deleting its payments), the other saves
// payment P-1 with a changed amount on its invoice 7 line, or a new payment
// of invoice 7. Each ends saved, deleted or refused in the program's words
// (never the engine's own, a deadlock among them), and no payment line
// applies a deleted invoice.
void TestPayment::payAndDeleteAtOnce()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    // Even rounds edit P-1 and odd ones enter a new payment, three of each. Each round has its own
    // fixture and rows, since a deletion that wins removes invoice 7.
    for (int round = 0; round < 6; ++round) {
        TestSupport::ProgramDir dir;
        SharedConnectionFixture fx(engine, paymentViews());
        DocumentTriggers triggers(fx);
        loadPaymentRows(fx);
        const QString payer = round % 2 == 0 ? QStringLiteral("edit P-1") : QStringLiteral("new payment");
        const TestSupport::WorkerEnvironment common = {{"TRO_PAY_CONN", fx.db.connectionString()}, {"TRO_PAY_DIR", dir.path()}};
        const TestSupport::WorkerRun run = TestSupport::runWorkersTogether(
            {common + TestSupport::WorkerEnvironment{{"TRO_PAY_WORKER", "delete at once"}},
             common + TestSupport::WorkerEnvironment{{"TRO_PAY_WORKER", payer}}});
        QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
        const QString deleted = run.outputs.value(0).trimmed(), paid = run.outputs.value(1).trimmed();
        // "failed|" is left out on purpose: it would mean that an engine error had come through to
        // the user.
        QVERIFY2(deleted == QLatin1String("deleted") || deleted.startsWith(QLatin1String("refused|")), qPrintable(deleted));
        QVERIFY2(paid == QLatin1String("saved") || paid.startsWith(QLatin1String("refused|")), qPrintable(paid));
        // A refusal may carry text from the engine, so refused outcomes are searched for its words
        // as well.
        for (const QString &out : {deleted, paid})
            QVERIFY2(!out.contains(QLatin1String("deadlock")) && !out.contains(QLatin1String("could not serialize")),
                     qPrintable(out));
        QCOMPARE(linesOfMissingDocuments(fx), QStringList());
        // A deletion that went through took the payments along and leaves no line. Otherwise P-1
        // has its line, edited or not, which makes 1; a new payment that was saved adds W-1 and
        // makes 2.
        QCOMPARE(cli(fx, "select count(*) from PaymentDetail where InvKey = 7"),
                 QStringList{deleted == QLatin1String("deleted") ? "0" : paid == QLatin1String("saved") && payer == QLatin1String("new payment") ? "2" : "1"});
    }
}

namespace {

// Decides by the environment whether this process is a worker or the test program. The worker
// branch comes before the test object is made, so a worker never runs the tests, which would start
// workers again.
int paymentMain(int argc, char **argv)
{
    const QString worker = qEnvironmentVariable("TRO_PAY_WORKER");
    // Needed in both roles: the tests start this executable by its applicationFilePath, and a
    // worker's saves run inside a Qt application too.
    QCoreApplication app(argc, argv);
    if (!worker.isEmpty()) {
        // An error that no mode handles itself, such as a failed connection, is printed and
        // becomes exit code 4, so the test can show the text instead of a bare crash.
        try {
            return runPaymentWorker(worker, qEnvironmentVariable("TRO_PAY_CONN"), qEnvironmentVariable("TRO_PAY_DIR"));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "error: %s\n", e.what());
            return 4;
        }
    }
    TestPayment t;
    return QTest::qExec(&t, argc, argv);
}

}

// A main of its own is needed because the worker role must be settled before QtTest takes over.
TRO_TEST_CUSTOM_MAIN(paymentMain)

#include "tst_payment.moc"
