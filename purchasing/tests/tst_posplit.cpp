// Splitting a partly received purchase order: which lines move to the new
// order and how much, the numbers proposed and refused, the questions, and
// what the first order keeps when the new one is or is not saved; both
// engines.
#include "core/Module1.h"
#include "core/Session.h"
#include "platform/Dialogs.h"
#include "purchasing/tests/POrderFixture.h"
#include "purchasing/tests/ReceiverFixture.h"
#include "purchasing/ui/POrder.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace Purchasing;

namespace {

// PO-30's NUT 12 line (2 ordered) was received 3 times over; a free-text
// line of 3 was never received.
const char *const splitRows = R"SQL(
INSERT INTO POrderDetail (POrdDetKey, POrdNomer, POrdKey, ProductKey, ProductCode, Description, ItemType, Quantity,
                          UnitPrice, Extention, Taxable, Warehouse, Status)
  VALUES (48,'PO-30',30,0,'','Call before delivery',0,3,0,0,'N',1,0);
INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ProductCode, POrdDetKey, POrdKey, ToDayReceiv,
                            Quantity, Status, Warehouse)
  VALUES (66,'R-50',2,'NUT',45,30,3,2,0,1);
)SQL";

struct SplitFixture
{
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx;
    explicit SplitFixture(const QString &engine) : fx(engine, POrderFixture::views())
    {
        POrderFixture::load(fx);
        fx.script(QString::fromLatin1(splitRows));
    }
};

QStringList splitLines(const POrderDocument &d)
{
    QStringList out;
    for (int row = 0; row < d.lineCount(); ++row)
        out << QStringLiteral("%1 %2 %3")
                   .arg(d.lineValue(row, POLineCol::ProductCode).toString())
                   .arg(d.lineNumber(row, QStringLiteral("Quantity")))
                   .arg(d.lineNumber(row, QStringLiteral("Extention")));
    return out;
}

// Runs `inspect` on the second purchase order window once it shows.
void whenSecondShows(POrder *first, std::function<void(POrder *)> inspect)
{
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [first, inspect, poll] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<POrder *>(top); p && p != first && p->isVisible()) {
                inspect(p);
                return;
            }
        QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(0, *poll);
}

}

class TestPOSplit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init()
    {
        Module1::CurrentSession.reset();
        Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    }

    void outstandingLinesMove();
    void nothingToSplitAsksNothing_data();
    void nothingToSplitAsksNothing();
    void usedNumberRefused();
    void secondOrderSavedOrDropped_data();
    void secondOrderSavedOrDropped();
};

void TestPOSplit::outstandingLinesMove()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SplitFixture f(engine);
    POrderFixture::Doc first(30);
    QVERIFY(first.d.Form_Load());
    const POrderDocument::SplitCounts counts = first.d.splitCounts();
    QCOMPARE(counts.received, 2);    // BOLT 7 of 10, NUT 12 3 of 2
    QCOMPARE(counts.outstanding, 5); // BOLT, NUT, WASHER, LABOR, the free text
    QCOMPARE(first.d.splitNumber(), QStringLiteral("PO-30-2"));

    POrderFixture::Doc second;
    second.d.pbPOrdNomer = QStringLiteral("PO-30-2");
    second.d.pbVendor = 7;
    second.d.pbSeparate = true;
    second.d.pbRsD = first.d.rsD;
    second.d.pbAutoRs2 = true;
    QVERIFY(second.d.Form_Load());
    // Item lines with something to come move it, at the same price; the
    // free-text line and the over-received NUT 12 stay where they are.
    QCOMPARE(splitLines(second.d), (QStringList{"BOLT 3 30", "NUT 10 5", "WASHER 20 4", "LABOR 0.2 6"}));
    QCOMPARE(splitLines(first.d), (QStringList{"BOLT 7 100", "NUT 0 5", "WASHER 0 4", "LABOR 0 6", "NUT 2 1", " 3 0"}));
    QCOMPARE(second.d.lineValue(0, POLineCol::POrdNomer).toString(), QStringLiteral("PO-30-2"));
    QCOMPARE(second.d.headerText("POrdNomer"), QStringLiteral("PO-30-2"));
    QVERIFY(second.d.changed);

    // Both orders saved: the new one holds the outstanding lines, the first
    // one what was received.
    QCOMPARE(second.save(), POrderSave::Outcome::Saved);
    first.d.SetChanged(true);
    QCOMPARE(first.save(), POrderSave::Outcome::Saved);
    QCOMPARE(ReceiverTests::cli(f.fx, QStringLiteral("select ProductCode, cast(Quantity * 10 as integer) from POrderDetail "
                                                     "where POrdNomer = 'PO-30-2' order by POrdDetKey")),
             (QStringList{"BOLT|30", "NUT|100", "WASHER|200", "LABOR|2"}));
    QCOMPARE(ReceiverTests::cli(f.fx, QStringLiteral("select ProductCode, cast(Quantity * 10 as integer) from POrderDetail "
                                                     "where POrdNomer = 'PO-30' order by POrdDetKey")),
             (QStringList{"BOLT|70", "NUT|0", "WASHER|0", "LABOR|0", "NUT|20", "|30"}));
}

void TestPOSplit::nothingToSplitAsksNothing_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("receive"); // extra receipt lines
    QTest::newRow("nothing received") << 31 << QString();
    QTest::newRow("everything received") << 31 << QStringLiteral("(67,'R-50',1,'BOLT',46,31,5,5,0,1)");
}

void TestPOSplit::nothingToSplitAsksNothing()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, order);
    QFETCH(QString, receive);
    SplitFixture f(engine);
    if (!receive.isEmpty())
        f.fx.script(QStringLiteral("INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ProductCode, "
                                   "POrdDetKey, POrdKey, ToDayReceiv, Quantity, Status, Warehouse) VALUES ")
                    + receive + QLatin1Char(';'));
    POrder w;
    w.pbPOrdKey = order;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    TestSupport::DialogRecorder recorder;
    w.mnuSeparatePO_Click();
    QVERIFY(recorder.texts().isEmpty());
    QVERIFY(!w.doc.changed);
    // The Edit menu offers the command only when it can run.
    QMenu *edit = w.menuBar->findChild<QMenu *>(QStringLiteral("mnuEdit"));
    QVERIFY(edit);
    emit edit->aboutToShow();
    QVERIFY(!w.mnuSeparate->isEnabled());
}

void TestPOSplit::usedNumberRefused()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SplitFixture f(engine);
    POrder w;
    w.pbPOrdKey = 30;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    QMenu *edit = w.menuBar->findChild<QMenu *>(QStringLiteral("mnuEdit"));
    emit edit->aboutToShow();
    QVERIFY(w.mnuSeparate->isEnabled());
    TestSupport::DialogRecorder recorder;
    recorder.answer(Dialogs::Yes);
    recorder.answer(Dialogs::Ok, QStringLiteral("PO-31"));
    w.mnuSeparatePO_Click();
    QCOMPARE(recorder.texts(), (QStringList{"Do you want to create a new separate Purchase Order  for not received products in "
                                            "this PO?",
                                            "The number of the new Purchase Order:",
                                            "Sorry, but the POrder  Number PO-31 already exists."}));
    QCOMPARE(recorder.requests().at(1).title, QStringLiteral("New Purchase Order for not received items"));
    QCOMPARE(recorder.requests().at(1).defaultText, QStringLiteral("PO-30-2"));
    QCOMPARE(w.doc.lineNumber(0, "Quantity"), 10.0);
    QVERIFY(!w.doc.changed);

    // No to the question, or an empty number: nothing either.
    recorder.clear();
    recorder.answer(Dialogs::No);
    w.mnuSeparatePO_Click();
    recorder.answer(Dialogs::Yes);
    recorder.answer(Dialogs::Ok, QString());
    w.mnuSeparatePO_Click();
    QCOMPARE(recorder.requests().size(), 3);
    QVERIFY(!w.doc.changed);
}

void TestPOSplit::secondOrderSavedOrDropped_data()
{
    QTest::addColumn<bool>("saveSecond");
    QTest::newRow("new order saved") << true;
    QTest::newRow("new order closed unsaved") << false;
}

void TestPOSplit::secondOrderSavedOrDropped()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, saveSecond);
    SplitFixture f(engine);
    POrder w;
    w.pbPOrdKey = 30;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.show();
    TestSupport::DialogRecorder recorder;
    recorder.answer(Dialogs::Yes);
    recorder.answer(Dialogs::Ok, QStringLiteral("PO-30-2"));
    if (!saveSecond)
        recorder.answer(Dialogs::Yes); // close without saving
    QStringList secondLines;
    QPoint offset;
    bool secondSaved = false;
    whenSecondShows(&w, [&](POrder *second) {
        secondLines = splitLines(second->doc);
        offset = second->pos() - w.pos();
        if (saveSecond) {
            second->cmdUpdate->click();
            // Saved, the new order is an ordinary stored one: nothing to ask.
            secondSaved = !second->cmdUpdate->isEnabled();
        }
        second->close();
    });
    w.mnuSeparatePO_Click();
    QCOMPARE(secondLines, (QStringList{"BOLT 3 30", "NUT 10 5", "WASHER 20 4", "LABOR 0.2 6"}));
    // The second order opens offset from the first, unless the screen has no
    // room for an editor beside the first (then it is fitted onto the screen).
    const QRect screen = w.screen()->availableGeometry();
    if (w.frameGeometry().width() + 100 < screen.width() && w.frameGeometry().height() + 100 < screen.height())
        QVERIFY(offset.x() > 0 && offset.y() > 0);
    const QStringList stored = ReceiverTests::cli(f.fx, QStringLiteral("select count(*) from POrder where POrdNomer = 'PO-30-2'"));
    if (saveSecond) {
        QVERIFY(secondSaved);
        QCOMPARE(stored, QStringList{"1"});
        QCOMPARE(w.doc.lineNumber(0, "Quantity"), 7.0);
        QCOMPARE(w.doc.lineNumber(0, "Extention"), 70.0);
        QVERIFY(w.doc.changed);
        QVERIFY(w.cmdUpdate->isEnabled());
    } else {
        // Nothing was split: the first order keeps its quantities.
        QCOMPARE(stored, QStringList{"0"});
        QCOMPARE(w.doc.lineNumber(0, "Quantity"), 10.0);
        QCOMPARE(w.doc.lineNumber(1, "Quantity"), 10.0);
        QVERIFY(!w.doc.changed);
    }
    w.doc.changed = false;
    w.close();
}

TRO_TEST_MAIN(TestPOSplit)

#include "tst_posplit.moc"
