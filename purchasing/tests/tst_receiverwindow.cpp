// The item receipt window over its document: both modes, the rights that
// show Save, typing into the grid, the keys, closing, the registered editor,
// and pictures of the window (TRO_SHOT_DIR) in its main states.
#include "core/AppContext.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "core/CommandRegistry.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "purchasing/tests/ReceiverFixture.h"
#include "purchasing/ui/PurchasingCommands.h"
#include "purchasing/ui/Receiver.h"
#include "purchasing/ui/ReceiverLineModel.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/WindowShot.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QUrl>
#include <QCheckBox>
#include <QFrame>
#include <QStatusBar>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace Purchasing;
using namespace ReceiverTests;

// Drives the Receiver window against a small sqlite database and checks both what the widgets show
// and what lands in the tables. Qt Test calls init and cleanup around every test and every data
// row, so each starts with an Admin session and an empty list of asked questions. A test builds
// its program folder, connection and rows first, then sets the window's key and mode, and only
// then calls Form_Load, which reads them. Message boxes never wait for a user: a responder records
// their text in m_asked and answers yes/no questions with m_answer.
class TestReceiverWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // These are program-wide settings; the amounts expected below, such as 55.00, are written
        // with two decimals.
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init()
    {
        // Starting from a fresh Admin login keeps the clerk session of saveHiddenWithoutRight out
        // of the tests that follow.
        Module1::CurrentSession.reset();
        Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
        m_asked.clear();
        Dialogs::setResponder([this](const Dialogs::Request &r) {
            m_asked << r.text;
            Dialogs::Answer a;
            // Only the low three bits are compared, so flags above them do not matter. A yes/no
            // question gets m_answer as it stands when the box is raised, which lets a test change
            // the answer between two steps; other boxes get Ok.
            a.result = (r.buttons & 7) == Dialogs::YesNo ? m_answer : Dialogs::Ok;
            return a;
        });
    }
    // Windows are locals of the test functions, so they are destroyed before this runs and
    // anything they ask on the way out still reaches the responder.
    void cleanup() { Dialogs::setResponder({}); }

    void newReceiptWindow();
    void adjustmentHidesVendorControls();
    void saveHiddenWithoutRight();
    void gridEntryAndSave();
    void longReceipt();
    void closeAsksWhenChanged();
    void registeredEditor();
    void paidReceiptLocksVendor_data();
    void paidReceiptLocksVendor();
    void calcTaxEnablesTaxRate();
    void helpOverviewAndF1();

private:
    // Texts of the boxes raised since init, in order. Comparing the whole list proves that nothing
    // else was asked.
    QStringList m_asked;
    // Not reset by init: a value set in one test holds for the next until it is assigned again, so
    // set it before a step that depends on it.
    int m_answer = Dialogs::No;
};

// No key or mode is set here, so this covers what the window does with its defaults.
void TestReceiverWindow::newReceiptWindow()
{
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(QStringLiteral("sqlite"), receiverViews());
    loadReceiverRows(fx);
    Receiver w;
    QVERIFY(w.Form_Load());
    w.resize(1000, 640);
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("Item Receipt"));
    // The number is compared with the document's own value, so the test does not depend on which
    // number a new receipt gets.
    QCOMPARE(w.txtFields[1]->text(), w.doc.headerText("ReceiverNomer"));
    QCOMPARE(w.txtFields[3]->text(), QDate::currentDate().toString("MM/dd/yyyy"));
    QVERIFY(w.cmdUpdate->isVisible());
    // Admin sees Save, but it stays disabled until something changes.
    QVERIFY(!w.cmdUpdate->isEnabled());
    QVERIFY(!w.cmdPrint->isEnabled()); // output is not offered by this window
    QVERIFY(w.txtVendorNomer->isVisible());
    // No Help programs are configured: the entries are not offered.
    QVERIFY(!w.mnuNotepad->isVisible() && !w.mnuCalculator->isVisible());
    // A configured helper program is offered.
    modINI::WriteIniValue(dir.file("Kestrova.ini"), "Programs", "Calculator", "true");
    Receiver withCalculator;
    QVERIFY(withCalculator.mnuCalculator->isVisible() && !withCalculator.mnuNotepad->isVisible());
    // The tester checks the model at once and on its later signals, and reports a broken model
    // rule as a test failure.
    QAbstractItemModelTester tester(w.grdDataGrid->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // A new receipt starts with a single line, the one gridEntryAndSave types its first product
    // code into.
    QCOMPARE(w.grdDataGrid->model()->rowCount(), 1);
    saveWindowShot(&w, "receiver-new");
}

// Mode, key and pbNew go in before Form_Load, and the stored receipt is given a matching TxnType.
void TestReceiverWindow::adjustmentHidesVendorControls()
{
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(QStringLiteral("sqlite"), receiverViews());
    loadReceiverRows(fx);
    fx.exec("UPDATE Receiver SET TxnType = 4");
    Receiver w;
    w.pbRegim = "Adjustment";
    w.pbReceiverKey = 10;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.resize(1000, 640);
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("Adjustment"));
    QCOMPARE(w.Label1->text(), QStringLiteral("Adjustment"));
    // The window must already be shown: isVisible is false for every child of an unshown window,
    // and the loop would then pass without checking anything. The element type is spelled out
    // because the members are of different widget classes.
    for (QWidget *hidden : std::initializer_list<QWidget *>{w.txtVendorNomer, w.txtCompanyName, w.cmdVendor, w.cmbPaymentTerms,
                                                            w.txtFields[5], w.txtFields[7], w.cmdPOrder, w.txtPaid, w.cmdPaid,
                                                            w.txtFields[18], w.lblVendor, w.lblTerms, w.lblBill, w.lblPOrder})
        QVERIFY2(!hidden->isVisible(), qPrintable(hidden->objectName()));
    QCOMPARE(w.grdDataGrid->model()->rowCount(), 1);
    saveWindowShot(&w, "receiver-adjustment");
}

void TestReceiverWindow::saveHiddenWithoutRight()
{
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(QStringLiteral("sqlite"), receiverViews());
    loadReceiverRows(fx);
    // The clerk has an empty set of rights; the login has to come before the window is loaded.
    Module1::CurrentSession.loginUser(3, "clerk", "", Module1::UserRights{});
    Receiver w;
    w.pbReceiverKey = 10;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(!w.cmdUpdate->isVisible());
    // F9 does nothing either.
    const QStringList before = fx.rows("select * from ReceiverDetail");
    // The document is really changed and marked so; otherwise F9 would have nothing to store and
    // the unchanged table would prove nothing.
    w.doc.setLineValue(0, "ToDayReceiv", 9);
    w.doc.SetChanged(true);
    QTest::keyClick(&w, Qt::Key_F9);
    QCOMPARE(fx.rows("select * from ReceiverDetail"), before);
    // With Status 1 the same clerk, still without rights, does get the Save button.
    fx.exec("UPDATE Receiver SET Status = 1");
    Receiver waiting;
    waiting.pbReceiverKey = 10;
    waiting.pbNew = false;
    QVERIFY(waiting.Form_Load());
    waiting.show();
    QVERIFY(waiting.cmdUpdate->isVisible());
    m_answer = Dialogs::Yes; // close without saving
}

void TestReceiverWindow::gridEntryAndSave()
{
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(QStringLiteral("sqlite"), receiverViews());
    loadReceiverRows(fx);
    Receiver w;
    QVERIFY(w.Form_Load());
    w.resize(1000, 640);
    w.show();
    QAbstractItemModel *m = w.grdDataGrid->model();
    QVERIFY(m->setData(m->index(0, RecvCol::ProductCode), "KIT"));
    QCOMPARE(m->rowCount(), 5);
    QCOMPARE(w.txtFields[13]->text(), QStringLiteral("55.00"));
    // Letters in a quantity are refused; the old value stays.
    QVERIFY(!m->setData(m->index(1, RecvCol::ToDayReceiv), "abc"));
    QCOMPARE(m->data(m->index(1, RecvCol::ToDayReceiv)).toString(), QStringLiteral("2.00"));
    QVERIFY(m->setData(m->index(1, RecvCol::ToDayReceiv), "4"));
    QCOMPARE(w.txtFields[13]->text(), QStringLiteral("75.00"));
    QCOMPARE(m->data(m->index(4, RecvCol::Extention)).toString(), QStringLiteral("75.00"));
    // The closing line's Item, Description, Tax and Quantity are locked.
    QVERIFY(!(m->flags(m->index(4, RecvCol::ProductCode)) & Qt::ItemIsEditable));
    QVERIFY(!(m->flags(m->index(4, RecvCol::ToDayReceiv)) & Qt::ItemIsEditable));
    QVERIFY(m->flags(m->index(1, RecvCol::ToDayReceiv)) & Qt::ItemIsEditable);
    w.txtFields[14]->setText("5");
    // setText does not emit editingFinished, so the signal is sent by hand to have the amount
    // taken over: 75.00 + 5 = 80.00.
    emit w.txtFields[14]->editingFinished();
    QCOMPARE(w.txtFields[17]->text(), QStringLiteral("80.00"));
    QVERIFY(w.cmdUpdate->isEnabled());
    saveWindowShot(&w, "receiver-group");
    w.txtFields[1]->setText("W-1");
    QTest::keyClick(&w, Qt::Key_F9);
    // The list has been filling since init, so this also shows that the refused letters raised no
    // box.
    QVERIFY2(m_asked.isEmpty(), qPrintable(m_asked.join('\n')));
    QVERIFY(w.pbNeedSave);
    QVERIFY(!w.cmdUpdate->isEnabled());
    // The total is read from the database as text, where 80 in a real column prints as 80.0.
    QCOMPARE(cli(fx, "select Total from Receiver where ReceiverNomer = 'W-1'"), QStringList{"80.0"});
    // All five lines of the group are stored, the closing line included.
    QCOMPARE(fx.scalar("select count(*) from ReceiverDetail where ReceiverNomer = 'W-1'").toInt(), 5);
    // What shows after the reload is what was stored.
    QCOMPARE(w.txtFields[17]->text(), QStringLiteral("80.00"));
    QCOMPARE(w.txtFields[1]->text(), QStringLiteral("W-1"));
}

void TestReceiverWindow::longReceipt()
{
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(QStringLiteral("sqlite"), receiverViews());
    loadReceiverRows(fx);
    // Lines alternate between products 1 (A) and 2 (B), with quantities 1 to 80 at 10.50; the last
    // one extends to 80 × 10.5 = 840. With the line R-1 already has, the grid shows 81.
    for (int i = 0; i < 80; ++i)
        fx.exec("INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ProductCode, Description, ToDayReceiv, ReceivPrice, "
                "Costs, Extention, ItemType, Taxable, Warehouse, Status) VALUES ('R-1',?,?,?,?,?,?,?,2,'Y',1,0)",
                {i % 2 + 1, i % 2 ? "B" : "A", QStringLiteral("Line %1 of a long receipt").arg(i), i + 1, 10.5, 10.5,
                 (i + 1) * 10.5});
    Receiver w;
    w.pbReceiverKey = 10;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.resize(1000, 640);
    w.show();
    QCOMPARE(w.grdDataGrid->model()->rowCount(), 81);
    w.grdDataGrid->scrollToBottom();
    saveWindowShot(&w, "receiver-long");
    // Smaller, nothing overlaps: the grid shrinks first.
    w.resize(760, 560);
    // Lets the pending layout work run, so the geometry read next belongs to the new size.
    QCoreApplication::processEvents();
    QVERIFY(w.grdDataGrid->height() > 40);
    QVERIFY(w.Frame3->geometry().bottom() < w.StatusBar1->geometry().top());
    saveWindowShot(&w, "receiver-small");
}

void TestReceiverWindow::closeAsksWhenChanged()
{
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(QStringLiteral("sqlite"), receiverViews());
    loadReceiverRows(fx);
    Receiver w;
    QVERIFY(w.Form_Load());
    w.show();
    // An untouched window closes on Escape without a question.
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(m_asked.isEmpty());
    QVERIFY(!w.isVisible());
    Receiver changed;
    QVERIFY(changed.Form_Load());
    changed.show();
    changed.doc.SetChanged(true);
    // Answering No must leave the window open with exactly one question asked; Yes then lets it
    // close.
    m_answer = Dialogs::No;
    QTest::keyClick(&changed, Qt::Key_Escape);
    QCOMPARE(m_asked, QStringList{"Are you sure you want to close the form without saving?"});
    QVERIFY(changed.isVisible());
    m_answer = Dialogs::Yes;
    changed.close();
    QVERIFY(!changed.isVisible());
}

void TestReceiverWindow::registeredEditor()
{
    // The registry is shared by the whole process, so it is emptied first to show that the
    // registration call is what adds the editor.
    CommandRegistry::instance().clear();
    QVERIFY(!CommandRegistry::instance().hasEditor("Receiver"));
    registerPurchasingCommands(CommandRegistry::instance(), AppContext::current());
    QVERIFY(CommandRegistry::instance().hasEditor("Receiver"));
}


void TestReceiverWindow::paidReceiptLocksVendor_data()
{
    QTest::addColumn<double>("paid");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("balance"); // the balance due box
    QTest::addColumn<QString>("status");
    const QString applied = QStringLiteral("Payments were already applied to this Receiving List");
    // Balance is 50 less the paid amount: 50 - 30 = 20, and 50 - (-5) = 55 for the refund. The
    // refund row shows that any amount other than zero locks the vendor, not just a positive one.
    QTest::newRow("unpaid") << 0.0 << false << "50.00" << "";
    QTest::newRow("paid in part") << 30.0 << true << "20.00" << applied;
    QTest::newRow("refund") << -5.0 << true << "55.00" << applied;
    QTest::newRow("paid in full") << 50.0 << true << "0.00" << "This Receiving List was already paid";
}

// A receipt of 50.00, saved before a live vendor payment was applied to it,
// keeps its vendor: the vendor button, the Vendor List entry and the number
// box are disabled, F5 opens nothing, and the status line says why, in words
// that say whether anything is still owed; the balance due is the total less
// what is paid.
void TestReceiverWindow::paidReceiptLocksVendor()
{
    QFETCH(double, paid);
    QFETCH(bool, locked);
    QFETCH(QString, balance);
    QFETCH(QString, status);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(QStringLiteral("sqlite"), receiverViews());
    loadReceiverRows(fx);
    // The stored BalanceDue stays 50 even when a payment is added below, so a box showing 20.00
    // cannot have come from this column.
    fx.exec("UPDATE Receiver SET SubTotal = 50, Total = 50, BalanceDue = 50 WHERE ReceiverKey = 10");
    // The unpaid row gets no payment records at all. Otherwise arg fills both %1 places with the
    // same amount, and InvKey 10 ties the payment to this receipt.
    if (paid != 0)
        fx.script(QStringLiteral("INSERT INTO PaymentVen (PaymentKey, PaymentNomer, Customer, PaidAmount, Status, CurrKey, "
                                 "ExchangeRate) VALUES (70,'P-1',7,%1,0,1,1);"
                                 "INSERT INTO PaymentDetailVen (PaymentNomer, InvKey, Payment, PaidAmount, InvNomer, Status) "
                                 "VALUES ('P-1',10,'Receive',%1,'R-1',0)")
                      .arg(paid));
    Receiver w;
    w.pbReceiverKey = 10;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.resize(1000, 640);
    w.show();
    QCOMPARE(w.txtPaid->text(), QLocale::c().toString(paid, 'f', 2));
    QCOMPARE(w.cmdVendor->isEnabled(), !locked);
    QCOMPARE(w.txtVendorNomer->isEnabled(), !locked);
    QCOMPARE(w.mnuVendorList->isEnabled(), !locked);
    QCOMPARE(w.StatusBar1->currentMessage(), status);
    QCOMPARE(w.txtFields[18]->text(), balance);
    QCOMPARE(w.txtVendorNomer->text(), QStringLiteral("V-7"));
    if (locked) {
        // The locked vendor box neither takes typing nor opens the picker on F5.
        QTest::keyClick(&w, Qt::Key_F5);
        // The receipt window may itself be the active modal widget, so that is accepted; any other
        // would be an opened picker.
        QVERIFY(QApplication::activeModalWidget() == nullptr || QApplication::activeModalWidget() == &w);
        QCOMPARE(w.doc.headerNumber("Vendor"), 7.0);
        saveWindowShot(&w, "receiver-paid");
    }
}

// "Calc Tax" decides whether the tax rate is typed: the rate box follows the
// check box at opening and on every click.
void TestReceiverWindow::calcTaxEnablesTaxRate()
{
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(QStringLiteral("sqlite"), receiverViews());
    loadReceiverRows(fx);
    fx.exec("UPDATE Receiver SET CalcTax = 1, TaxRate = 8");
    Receiver w;
    w.pbReceiverKey = 10;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.resize(1000, 640);
    w.show();
    QCheckBox *calcTax = w.chkFields[0];
    QCOMPARE(calcTax->text(), QStringLiteral("Calculate Tax"));
    QVERIFY(calcTax->isChecked());
    QVERIFY(w.txtFields[15]->isEnabled());
    // The click goes near the left edge, onto the box itself, because the middle of a wide check
    // box can lie outside its clickable part.
    QTest::mouseClick(calcTax, Qt::LeftButton, {}, QPoint(8, calcTax->height() / 2));
    QVERIFY(!calcTax->isChecked());
    QVERIFY(!w.txtFields[15]->isEnabled());
    // Clicking the check box counts as a change, so Save becomes available.
    QVERIFY(w.cmdUpdate->isEnabled());
    calcTax->setFocus();
    QTest::keyClick(calcTax, Qt::Key_Space);
    QVERIFY(calcTax->isChecked());
    QVERIFY(w.txtFields[15]->isEnabled());

    // TaxRate keeps its 8, so the disabled box follows from CalcTax and not from an empty rate.
    // isEnabled needs no shown window.
    fx.exec("UPDATE Receiver SET CalcTax = 0");
    Receiver off;
    off.pbReceiverKey = 10;
    off.pbNew = false;
    QVERIFY(off.Form_Load());
    QVERIFY(!off.txtFields[15]->isEnabled());
}

// Help › Overview and F1, wherever the user is typing, open the program's
// help file; without one, a box says so.
void TestReceiverWindow::helpOverviewAndF1()
{
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(QStringLiteral("sqlite"), receiverViews());
    loadReceiverRows(fx);
    QList<QUrl> opened;
    const auto savedOpen = AppContext::current().shell.openUrl;
    // Records the addresses and reports success, so no real viewer starts during the test.
    AppContext::current().shell.openUrl = [&opened](const QUrl &u) {
        opened << u;
        return true;
    };
    Receiver w;
    w.pbRegim = QStringLiteral("Receiver");
    w.pbNew = true;
    QVERIFY(w.Form_Load());
    w.show();
    // The focus checks below need a window that is on screen and active.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    RoadSteps::activate(&w);
    // F1 in the vendor box, clicked into: no help file yet.
    QTest::mouseClick(w.txtVendorNomer, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.txtVendorNomer));
    QTest::keyClick(w.txtVendorNomer, Qt::Key_F1);
    QCOMPARE(m_asked, QStringList{"Unable to display Help Contents. There is no Help associated with this project."});
    QFile help(dir.file("pelura.chm"));
    // An empty file is enough, since only its presence matters. It appears while the window is
    // open, so the window has to look for it at each request.
    QVERIFY(help.open(QIODevice::WriteOnly));
    help.close();
    // Drops the message about missing help, so the empty list checked at the end speaks for the
    // later requests only.
    m_asked.clear();
    // F1 in a cell of the grid, then Help › Overview.
    RoadSteps::clickCell(w.grdDataGrid, 0, RecvCol::Description);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.grdDataGrid));
    QTest::keyClick(w.grdDataGrid, Qt::Key_F1);
    // No helper programs are configured in this folder, so Overview is the only entry shown.
    QCOMPARE(RoadSteps::shownMenuItems(&w, QStringLiteral("Help")), QStringList{QStringLiteral("Overview")});
    QVERIFY(RoadSteps::chooseFromTheMenu(&w, QStringLiteral("Help"), QStringLiteral("Overview")));
    const QUrl file = QUrl::fromLocalFile(dir.file("pelura.chm"));
    // One opening comes from F1 in the grid and one from the menu, both for the same file.
    QCOMPARE(opened, (QList<QUrl>{file, file}));
    QVERIFY2(m_asked.isEmpty(), qPrintable(m_asked.join(u'|')));
    QVERIFY(w.isVisible());
    // The opener is shared by the program, and the recording one refers to a local list that ends
    // with this function.
    AppContext::current().shell.openUrl = savedOpen;
}

TRO_TEST_MAIN(TestReceiverWindow)

#include "tst_receiverwindow.moc"
