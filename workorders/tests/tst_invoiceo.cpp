// The work order and transfer window: a new document of each kind as the
// main window opens it through the registry, the line grid's model, the
// rights, and screenshots of both kinds (empty, full, long texts) checked
// for clipped controls.
#include "core/AppContext.h"
#include "core/EditorRequests.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "core/CommandRegistry.h"
#include "platform/Ini.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"
#include "workorders/tests/WorkOrderFixture.h"
#include "workorders/ui/InvoiceO.h"
#include "workorders/ui/WorkOrdersCommands.h"
#include "workorders/ui/dlgYesNo.h"
#include "workorders/ui/WorkOrderLineModel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace WorkOrders;
using namespace WorkOrderTests;

namespace {

// Every visible label and button shows its whole text.
QStringList clipped(QWidget *window)
{
    QStringList out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // A control hidden by itself or by a parent inside the window is skipped, whether or not
        // the window itself is on screen.
        if (!w->isVisibleTo(window))
            continue;
        QString text;
        if (auto *l = qobject_cast<QLabel *>(w))
            text = l->text();
        else if (auto *b = qobject_cast<QPushButton *>(w))
            text = b->text();
        else if (auto *c = qobject_cast<QCheckBox *>(w))
            text = c->text();
        else
            continue;
        // The ampersand marks the shortcut letter and takes no width on screen.
        text.remove(QLatin1Char('&'));
        if (text.isEmpty())
            continue;
        // Measures the text as a single line, so a label that wraps is reported when its full text
        // is wider than the label.
        const int advance = w->fontMetrics().horizontalAdvance(text);
        // A label needs the bare text width and a button 8 pixels more for its frame, so a 60
        // pixel text needs a 68 pixel button. A check box goes by its size hint, which includes
        // the indicator.
        const int need = qobject_cast<QLabel *>(w) ? advance
            : qobject_cast<QPushButton *>(w)       ? advance + 8
                                                   : w->sizeHint().width();
        const int room = w->width();
        if (need > room)
            out << w->objectName() + QLatin1Char(':') + text;
    }
    return out;
}

// The pictures are for looking at; no test compares them, and a later run overwrites them.
void shoot(QWidget *w, const QString &name)
{
    w->grab().save(QStringLiteral("/tmp/wo56_%1.png").arg(name));
}

}

// Drives the real InvoiceO window over a seeded database. The test slots share no documents: each
// makes its own program directory, fixture and rows, then sets the window's public fields before
// Form_Load, which reads them.
class TestInvoiceO : public QObject
{
    Q_OBJECT
private slots:
    // Global data: each test function runs once per engine row, and a function with its own table
    // runs each of its rows on each engine.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        // The expected texts, such as "30.00" and "90.00", rest on two decimals.
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
        // The clipping check measures text in pixels, so its result depends on the font.
        QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 9));
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init()
    {
        // Runs before each test row, so the limited clerk login of one test does not carry over
        // into the next.
        Module1::CurrentSession.reset();
        Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    }

    void openedFromTheRegistry_data();
    void openedFromTheRegistry();
    void lineModel();
    void savedTransferWithoutEditRight();
    void captionsFromSettings();
    void newAssemblyThroughTheItemEditor();
    void screenshots();
    void paidWorkOrderLocksCustomer_data();
    void paidWorkOrderLocksCustomer();
};

// No invoice is among the loaded rows, so both kinds start at number 000001, told apart by the
// suffix.
void TestInvoiceO::openedFromTheRegistry_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("number");
    QTest::newRow("work order") << "WorkOrder" << "Work Order" << "000001wo";
    QTest::newRow("transfer") << "Transfer" << "Transfer Order" << "000001tr";
}

// openEditor blocks until the modal window closes, so the checks run from a timer inside the
// window's own event loop and the test goes on only after the window has gone.
void TestInvoiceO::openedFromTheRegistry()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    registerWorkOrdersCommands(CommandRegistry::instance(), AppContext::current());
    QVERIFY(CommandRegistry::instance().hasEditor(QStringLiteral("InvoiceO")));
    // Set once the window was found. Without the final check of this flag, a window that did not
    // open would let the test pass.
    bool checked = false;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *w = qobject_cast<InvoiceO *>(modal);
        // Another modal box would keep openEditor waiting; naming it in the log shows what the
        // test hangs on.
        if (modal && !w)
            qWarning("modal: %s %s", modal->metaObject()->className(), qPrintable(modal->windowTitle()));
        if (!w || checked)
            return;
        // Set and stopped before the checks, because a failed QCOMPARE leaves the lambda at once
        // and a later tick must not start them again.
        checked = true;
        poll.stop();
        // The window closes whatever the checks find.
        struct Closer
        {
            InvoiceO *w;
            // Runs on any way out of the lambda, including a failed check; otherwise the window
            // would stay open and openEditor would not return.
            ~Closer() { w->close(); }
        } closer{w};
        QCOMPARE(AppContext::current().editors.ActiveWorkOrderEditor.data(), w);
        // QTEST compares with the named column of the current data row.
        QTEST(w->windowTitle(), "title");
        QTEST(w->txtFields[1]->text(), "number");
        QCOMPARE(w->txtFields[3]->text(), QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")));
        QCOMPARE(w->cmbWarehouse->currentText(), QStringLiteral("Main"));
        QCOMPARE(w->grdDataGrid->model()->rowCount(), 1);
        QCOMPARE(w->txtQuantity->text(), QStringLiteral("1"));
        QCOMPARE(w->txtPrice->text(), QStringLiteral("0.00"));
        QVERIFY(w->cmdUpdate->isVisible());
        // An untouched new document has nothing to save yet, so the button shows but is disabled.
        QVERIFY(!w->cmdUpdate->isEnabled());
        QVERIFY(!w->cmdPrint->isEnabled());
        // The assembly boxes belong to the work order and field 5 to the transfer; each kind hides
        // the other's.
        QCOMPARE(w->txtProductNomer->isVisible(), regim == QLatin1String("WorkOrder"));
        QCOMPARE(w->txtFields[5]->isVisible(), regim == QLatin1String("Transfer"));
    });
    poll.start();
    InvoiceORequest r;
    r.pbRegim = regim;
    r.pbNew = true;
    // The window was closed without a save, for which openEditor is expected to answer false.
    QVERIFY(!CommandRegistry::instance().openEditor(r));
    QVERIFY(checked);
    QVERIFY(AppContext::current().editors.ActiveWorkOrderEditor.isNull());
}

void TestInvoiceO::lineModel()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    TestSupport::DialogRecorder boxes;
    InvoiceO w;
    w.pbRegim = QStringLiteral("WorkOrder");
    QVERIFY(w.Form_Load());
    w.show();
    QAbstractItemModel *m = w.grdDataGrid->model();
    // Watches the model from here on and turns inconsistent signals or indexes into test failures
    // while the lines are edited and added below.
    QAbstractItemModelTester tester(m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // No item code: Quantity is locked.
    QVERIFY(!(m->flags(m->index(0, WoCol::Quantity)) & Qt::ItemIsEditable));
    QVERIFY(!m->setData(m->index(0, WoCol::Quantity), QStringLiteral("3")));
    // Typing a code fills the line from the item: B has a sales price of 30, shown as 30.00.
    QVERIFY(m->setData(m->index(0, WoCol::ProductCode), QStringLiteral("B")));
    QCOMPARE(m->data(m->index(0, WoCol::UnitPrice)).toString(), QStringLiteral("30.00"));
    // The cursor goes on to the quantity once the edit has ended.
    QTRY_COMPARE(w.grdDataGrid->currentIndex().column(), int(WoCol::Quantity));
    QVERIFY(w.cmdUpdate->isEnabled());
    // Letters in a number cell keep the old value.
    QVERIFY(!m->setData(m->index(0, WoCol::Quantity), QStringLiteral("abc")));
    QVERIFY(m->setData(m->index(0, WoCol::Quantity), QStringLiteral("3")));
    // 3 times 30.00 gives 90.00 on the line, and as it is the sole priced line, the same in total
    // box 13.
    QCOMPARE(m->data(m->index(0, WoCol::Extention)).toString(), QStringLiteral("90.00"));
    QCOMPARE(w.txtFields[13]->text(), QStringLiteral("90.00"));
    // F2: the first empty line from the current one, else a new line.
    w.doc.addLine();
    // The line was added to the document directly, so the window has to be told to show it.
    w.showDocument();
    w.setCurrentLine(0);
    QTest::keyClick(&w, Qt::Key_F2);
    QCOMPARE(w.currentLine(), 1);
    QCOMPARE(m->rowCount(), 2);
    QVERIFY(m->setData(m->index(1, WoCol::ProductCode), QStringLiteral("C")));
    w.setCurrentLine(0);
    QTest::keyClick(&w, Qt::Key_F2);
    QCOMPARE(m->rowCount(), 3);
    QCOMPARE(w.currentLine(), 2);
    // Clears the changed mark so that closing has no unsaved work to ask about.
    w.doc.SetChanged(false);
    w.close();
}

void TestInvoiceO::savedTransferWithoutEditRight()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    // For a transfer, TermPkey holds the destination location: key 2 is Back, which the window
    // shows in its destination combo further down.
    fx.exec("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Warehouse, Status, CurrKey, ExchangeRate, TermPkey) "
            "VALUES (31,'T-1',3,1,0,1,1,2)");
    Module1::UserRights rights;
    // Only the right to make new transfers is granted; it must not be enough to save a stored one.
    rights.granted[Module1::Right::index(Module1::Right::TransferNew)] = true;
    Module1::CurrentSession.loginUser(5, QStringLiteral("clerk"), QString(), rights);
    TestSupport::DialogRecorder boxes;
    InvoiceO w;
    // Deliberately the wrong kind for this document: Form_Load takes the kind from the stored row,
    // and pbRegim is expected to read Transfer afterwards.
    w.pbRegim = QStringLiteral("WorkOrder");
    w.pbInvKey = 31;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.show();
    QCOMPARE(w.pbRegim, QStringLiteral("Transfer"));
    QVERIFY(!w.cmdUpdate->isVisible());
    QCOMPARE(w.cmbWarehouseD->currentText(), QStringLiteral("Back"));
    // F9 reaches the save, which refuses by itself.
    w.doc.SetChanged(true);
    QTest::keyClick(&w, Qt::Key_F9);
    // Comparing the whole list also shows that no other box came up before the refusal.
    QCOMPARE(boxes.texts(), QStringList{"You do not have the right to save this transfer."});
    // Closing asks nothing.
    boxes.clear();
    // The document is still marked as changed, yet without the right to save there is no point in
    // offering it.
    w.close();
    QVERIFY(!w.isVisible());
    QVERIFY(boxes.texts().isEmpty());
}

// The numbered labels read their captions from the kind's settings section
// and write them back on closing.
void TestInvoiceO::captionsFromSettings()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    // The kind's layout template carries no screen template, so no caption
    // of it stands over the settings' captions.
    fx.exec(QStringLiteral("INSERT INTO Template (FormName, TemplateName, Inactive) VALUES ('WorkOrder', 'Plain', 0)"));
    const QString ini = dir.file(QStringLiteral("Kestrova.ini"));
    // Has to be written before Form_Load, which reads the captions.
    modINI::WriteIniValue(ini, QStringLiteral("WorkOrder"), QStringLiteral("Label51"), QStringLiteral("Job Ticket"));
    {
        InvoiceO w;
        w.pbRegim = QStringLiteral("WorkOrder");
        QVERIFY(w.Form_Load());
        QCOMPARE(w.lblLabels[51]->text(), QStringLiteral("Job Ticket"));
        // A label without a key keeps its designed caption, and gets the key.
        const QString designed = w.lblLabels[1]->text();
        QCOMPARE(designed, QStringLiteral("Work Order"));
        w.close();
        // Read after the close, which writes the keys. A key that was not written would come back
        // as the default and fail the comparison.
        QCOMPARE(modINI::ReadIniValue(ini, QStringLiteral("WorkOrder"), QStringLiteral("Label1"), QString()), designed);
    }
    // The transfer's section is its own.
    InvoiceO t;
    t.pbRegim = QStringLiteral("Transfer");
    QVERIFY(t.Form_Load());
    // The caption "Job Ticket" stored under WorkOrder must not show up here.
    QCOMPARE(t.lblLabels[51]->text(), QStringLiteral("Transfer Order"));
    t.close();
}

// "New Item" of the missing-assembly question opens the item editor for a
// new assembly preset with the header's code, description and price as cost,
// and takes the key the editor saved, whatever name the user gave the item.
void TestInvoiceO::newAssemblyThroughTheItemEditor()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    // Stands for the item the editor saves. The row must exist beforehand, since the window reads
    // the item's name back by key 77.
    fx.exec("INSERT INTO Product (ProductKey, ProductName, FullName, ProdType, SalesPrice, YourCost) "
            "VALUES (77, 'FRAME-RENAMED', 'FRAME-RENAMED', 12, 0, 0)");
    ProduDetRequest seen;
    bool opened = false;
    auto &registry = CommandRegistry::instance();
    // The registry is a singleton that outlives this test, so the opener in place is kept to be
    // put back.
    const auto before = registry.editor<ProduDetRequest>();
    // Replaces the item editor with a recorder: it keeps the request, reports key 77 through the
    // pointer if one was given, and returns true as a saved editor would.
    registry.registerEditor<ProduDetRequest>([&](const ProduDetRequest &r) {
        seen = r;
        opened = true;
        if (r.savedKey)
            *r.savedKey = 77;
        return true;
    });
    struct Restore
    {
        CommandRegistry &registry;
        CommandRegistry::Opener<ProduDetRequest> before;
        // Puts the opener back even when a check fails and returns early. As the recorder refers
        // to locals of this test, it must not stay registered after them; restore is declared
        // later and so destroyed first.
        ~Restore() { registry.registerEditor<ProduDetRequest>(before); }
    } restore{registry, before};

    InvoiceO w;
    w.pbRegim = QStringLiteral("WorkOrder");
    QVERIFY(w.Form_Load());
    w.show();
    QTimer answer;
    answer.setInterval(20);
    // The question is modal and blocks the code that raised it, so the timer must already run when
    // the code box is left. It stops before the click so that the button is pressed once.
    connect(&answer, &QTimer::timeout, this, [&] {
        if (auto *d = qobject_cast<dlgYesNo *>(QApplication::activeModalWidget())) {
            answer.stop();
            d->YesButton->click();
        }
    });
    answer.start();
    // Description and price go in before the code, because leaving the code box raises the
    // question and the request is filled from the header at that moment.
    w.txtProductName->setText(QStringLiteral("Picture frame"));
    w.txtPrice->setText(QStringLiteral("12.50"));
    w.txtProductNomer->setText(QStringLiteral("FRAME"));
    // setText does not emit editingFinished, so leaving the box is signalled by hand. The emit
    // returns once the question and the editor are done, and the checks can follow directly.
    emit w.txtProductNomer->editingFinished();
    QVERIFY(opened);
    // 12 is the product type of an assembly, as ASM has in the loaded rows.
    QCOMPARE(seen.kind, 12);
    QCOMPARE(seen.code, QStringLiteral("FRAME"));
    QCOMPARE(seen.description, QStringLiteral("Picture frame"));
    QCOMPARE(seen.cost, 12.5);
    QVERIFY(seen.pbNew);
    QCOMPARE(w.doc.pbProductKey, 77);
    QCOMPARE(w.txtProductNomer->text(), QStringLiteral("FRAME-RENAMED"));
    w.doc.SetChanged(false);
    w.close();
}

void TestInvoiceO::screenshots()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("The windows look the same on both engines.");
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    TestSupport::DialogRecorder boxes;
    for (const QString regim : {QStringLiteral("WorkOrder"), QStringLiteral("Transfer")}) {
        InvoiceO w;
        w.pbRegim = regim;
        QVERIFY(w.Form_Load());
        w.show();
        // Sizes are measured after the window is exposed, when its layout has been applied.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY2(clipped(&w).isEmpty(), qPrintable(clipped(&w).join(", ")));
        shoot(&w, regim + QStringLiteral("_empty"));
        // Full: many lines, a long description, a group.
        for (int i = 0; i < 30; ++i) {
            // A new document already has one line, so the first item goes on row 0 and the other
            // 29 on added lines; A, B and C take turns, ten of each.
            const int r = i == 0 ? 0 : w.doc.addLine();
            w.doc.itemTyped(r, i % 3 == 0 ? QStringLiteral("A") : i % 3 == 1 ? QStringLiteral("B") : QStringLiteral("C"));
        }
        w.doc.setLineValue(1, QStringLiteral("Description"),
                           QStringLiteral("A very long description of a component that goes on and on past the column"));
        w.doc.itemTyped(w.doc.addLine(), QStringLiteral("KIT"));
        if (regim == QLatin1String("WorkOrder")) {
            // Only a work order has an assembly in its header. The long description is set
            // afterwards, so that it is the text left in the box.
            w.doc.takeAssembly(6);
            w.doc.txtProductName = QStringLiteral("An assembly with a long description for the header box");
        }
        // The changes above went into the document, not the controls, so the window is refreshed
        // before it is measured and grabbed.
        w.showDocument();
        w.resize(1200, 800);
        QVERIFY2(clipped(&w).isEmpty(), qPrintable(clipped(&w).join(", ")));
        shoot(&w, regim + QStringLiteral("_full"));
        // At this size only the picture is taken; clipping is not checked.
        w.resize(700, 500);
        shoot(&w, regim + QStringLiteral("_small"));
        w.doc.SetChanged(false);
        w.close();
    }
}

void TestInvoiceO::paidWorkOrderLocksCustomer_data()
{
    QTest::addColumn<double>("paid");
    QTest::addColumn<int>("status"); // of the payment line: 2 is cancelled
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("balance"); // the balance due box
    QTest::addColumn<QString>("line");    // the status line
    // The order totals 120.00. A payment of 40 leaves 80.00 and one of 120 leaves 0.00, while a
    // cancelled payment of 40 does not count, so the balance stays 120.00 and the customer stays
    // free.
    QTest::newRow("unpaid") << 0.0 << 0 << false << "120.00" << "";
    QTest::newRow("paid in part") << 40.0 << 0 << true << "80.00" << "Payments were already applied to this Invoice";
    QTest::newRow("paid in full") << 120.0 << 0 << true << "0.00" << "This Invoice was already paid";
    QTest::newRow("cancelled payment") << 40.0 << 2 << false << "120.00" << "";
}

// A work order of 120.00 that a live customer payment was applied to keeps
// its customer: the button, the name box and the list entry are disabled, F5
// opens no picker, and the status line says why, in words that say whether
// anything is still owed.
void TestInvoiceO::paidWorkOrderLocksCustomer()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(double, paid);
    QFETCH(int, status);
    QFETCH(bool, locked);
    QFETCH(QString, balance);
    QFETCH(QString, line);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    // BalanceDue is stored as 120 in every case, so a balance of 80.00 or 0.00 in the window has
    // to come from the payment line.
    fx.script("INSERT INTO Customer (CustomerKey, CustomNomer, CompanyName, FullName) VALUES (9,'C-9','Bolt Ltd','Bolt Ltd');"
              "INSERT INTO Invoice (InvKey, InvNomer, TxnType, Customer, Warehouse, Status, CurrKey, ExchangeRate, SubTotal, "
              "Total, BalanceDue) VALUES (31,'W-1',2,9,1,0,1,1,120,120,120);"
              "INSERT INTO InvoiceDetail (InvNomer, ProductKey, ProductCode, Description, Taxable, Quantity, UnitPrice, "
              "Extention, Warehouse, Status, ItemType) VALUES ('W-1',4,'SRV','Service','N',1,120,120,1,0,1)");
    // The unpaid case has no payment line at all, unlike the cancelled one, which has a line that
    // must be ignored.
    if (paid != 0)
        fx.exec(QStringLiteral("INSERT INTO PaymentDetail (PaymentNomer, InvKey, Payment, PaidAmount, InvNomer, Status) "
                               "VALUES ('P-1',31,'Invoice',%1,'W-1',%2)")
                    .arg(paid)
                    .arg(status));
    TestSupport::DialogRecorder boxes;
    InvoiceO w;
    w.pbRegim = QStringLiteral("WorkOrder");
    w.pbInvKey = 31;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.show();
    // The paid box counts live payments only: the cancelled 40 shows as 0.00.
    QCOMPARE(w.txtPaid->text(), QLocale::c().toString(locked ? paid : 0.0, 'f', 2));
    QCOMPARE(w.txtCustomNomer->text(), QStringLiteral("Bolt Ltd"));
    QCOMPARE(w.cmdCustomer->isEnabled(), !locked);
    QCOMPARE(w.txtCustomNomer->isEnabled(), !locked);
    QCOMPARE(w.mnuCustomerList->isEnabled(), !locked);
    QCOMPARE(w.StatusBar1->currentMessage(), line);
    QCOMPARE(w.txtFields[18]->text(), balance);
    if (locked) {
        // F5 would open the customer picker modally; on a paid order it opens nothing.
        QTest::keyClick(&w, Qt::Key_F5);
        // The order still belongs to customer 9, and no message box came up in place of the
        // picker.
        QCOMPARE(w.doc.headerNumber(QStringLiteral("Customer")), 9.0);
        QVERIFY(boxes.texts().isEmpty());
        // The row's name becomes part of the file name with underscores for spaces, so "paid in
        // part" ends in paid_paid_in_part.
        shoot(&w, QStringLiteral("paid_") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
    }
}

TRO_TEST_MAIN(TestInvoiceO)

#include "tst_invoiceo.moc"
