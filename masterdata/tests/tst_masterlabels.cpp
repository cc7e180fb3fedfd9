// Label commands of the master record lists and of the customer and vendor
// editor, on both engines: what they hand to the label preview (kind, keys,
// names, counts) and how they leave the list; the label template command
// waiting for a layout designer.
#include "core/Module1.h"
#include "core/Session.h"
#include "database/views/ViewCatalogue.h"
#include "core/CommandRegistry.h"
#include "database/RecordsetModel.h"
#include "masterdata/MasterLabels.h"
#include "masterdata/ui/CustDet.h"
#include "masterdata/ui/CustomerList1.h"
#include "core/AppContext.h"
#include "rendering/ui/LabelCommands.h"
#include "rendering/ui/PreviewCommands.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace {

// The window's list selects and the editor read from these views, so the fixture is given their
// names along with the connection. They pass through inCreationOrder, so the order used is the one
// that function returns and not the order typed here.
QStringList labelListViews()
{
    return ModuleSQL::inCreationOrder({QStringLiteral("PurchasePr"), QStringLiteral("SalePr"), QStringLiteral("pAllocated1"),
                                       QStringLiteral("pAllocated"), QStringLiteral("Stock"), QStringLiteral("OnOrdered1"),
                                       QStringLiteral("OnOrder"), QStringLiteral("CustomerTotal"), QStringLiteral("CustomerPaid"),
                                       QStringLiteral("CustomerBalance1"), QStringLiteral("CustomerBalance"),
                                       QStringLiteral("VendorTotal"), QStringLiteral("VendorPaid"),
                                       QStringLiteral("VendorBalance1"), QStringLiteral("VendorBalance")});
}

// Bolts: 10 received, 3 sold (7 on hand); nuts: none; washers: 2.5 received.
const char *const labelListRows = R"SQL(
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company');
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName, Email, CurrKey)
  VALUES (12,'C-12','Bob','Bob Ltd','bob@x.com',1),(13,'C-13','Ann','Ann Ltd','ann@x.com',1);
INSERT INTO Vendor (VendorKey, VendorNomer, FullName, CompanyName, CurrKey) VALUES (21,'Acme','Acme','Acme Inc',1);
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, SalesPrice)
  VALUES (1,'BOLT','BOLT','BOLT','Bolt',2,10),(2,'NUT','NUT','NUT','Nut',2,1),(3,'WASHER','WASHER','WASHER','Washer',2,1);
INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ToDayReceiv, Warehouse, Status)
  VALUES (1,'R-1',1,10,1,0),(2,'R-1',3,2.5,1,0);
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse)
  VALUES (7,'INV-7',0,'2024-02-01 00:00:00',12,0,1);
INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Quantity, UnitPrice, InvKey, Warehouse, Status)
  VALUES (1,'INV-7',1,'BOLT',3,10,7,1,0);
)SQL";

// Stands in for the label preview: while an object of this type lives, a label command ends in the
// lambda below and no preview window opens. The hook is one global function, so two captures must
// not overlap; the second would replace the first, and its destructor would leave no hook at all.
struct LabelCapture
{
    // Tests compare this before the request: request keeps its last content, so only the count
    // tells a new hand-over from an old one.
    int calls = 0;
    Rendering::PreviewRequest request;
    // Starts as Modal, so comparing it with Modal proves something only together with calls.
    Rendering::LabelWindow how = Rendering::LabelWindow::Modal;
    LabelCapture()
    {
        // The lambda holds this, so the object has to stay where it was constructed; a copy or a
        // move would leave the hook writing to the old one.
        Rendering::labelPreviewOpener() = [this](const Rendering::PreviewRequest &r, Rendering::LabelWindow w) {
            ++calls;
            request = r;
            how = w;
        };
    }
    // An empty function takes the hook away before the captured pointer goes stale.
    ~LabelCapture() { Rendering::labelPreviewOpener() = {}; }
};

}

class tst_masterlabels : public QObject
{
    Q_OBJECT

private slots:
    // Rows added here are global to the test class: QtTest runs each test function once per
    // engine, multiplied by that function's own data rows.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    // The label previews, as start-up registers them.
    void initTestCase() { Rendering::registerRenderingCommands(CommandRegistry::instance(), AppContext::current()); }
    // The fixtures share connections across tests, so these are let go once at the very end and
    // not after a single test.
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    // Runs before each data row. The session is global, so it is reset and logged in again, and a
    // row starts with administrator rights whatever ran before.
    void init() { Module1::CurrentSession.reset(); Module1::CurrentSession.loginAdmin(QStringLiteral("Admin")); }

    void listLabels_data()
    {
        QTest::addColumn<QString>("regim");
        QTest::addColumn<QList<int>>("selectKeys");  // chosen with Select (F5), in this order
        QTest::addColumn<int>("currentKey");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<qint32>>("keys");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<double>>("counts");
        // The expected lists follow the order of choosing (3, 1, 2), not the order of rows. The
        // counts come from stock: washers 2.5, bolts 10 - 3 = 7, and nuts 0, which stay in the job
        // with a zero count and are not dropped.
        QTest::newRow("items: on hand as the count")
            << "Product" << QList<int>{3, 1, 2} << 1 << "Product" << QList<qint32>{3, 1, 2}
            << QStringList{"WASHER", "BOLT", "NUT"} << QList<double>{2.5, 7, 0};
        // With nothing selected the command falls back to the current row, here the bolts with 7
        // on hand.
        QTest::newRow("items: the current row without a selection")
            << "Product" << QList<int>{} << 1 << "Product" << QList<qint32>{1} << QStringList{"BOLT"}
            << QList<double>{7};
        // The current row is customer 12 while 13 was chosen first, so the result shows that the
        // order of selection decides. The names are the FullName values Ann and Bob, not the
        // numbers C-13 and C-12 that the editor prints.
        QTest::newRow("customers count one each")
            << "Customer" << QList<int>{13, 12} << 12 << "CustomerLabel" << QList<qint32>{13, 12}
            << QStringList{"Ann", "Bob"} << QList<double>{1, 1};
        QTest::newRow("vendors")
            << "Vendor" << QList<int>{} << 21 << "VendorLabel" << QList<qint32>{21} << QStringList{"Acme"}
            << QList<double>{1};
    }
    void listLabels()
    {
        // Drives the list window as a user would: load, activate, select rows by key, click Label.
        // Then it compares what the capture received and checks that the window's own state did
        // not move.
        TRO_FETCH_GLOBAL_ENGINE(engine);
        QFETCH(QString, regim);
        QFETCH(QList<int>, selectKeys);
        QFETCH(int, currentKey);
        QFETCH(QString, kind);
        QFETCH(QList<qint32>, keys);
        QFETCH(QStringList, names);
        QFETCH(QList<double>, counts);
        TestSupport::ProgramDir dir;
        TestSupport::DialogRecorder dialogs;
        // Declared before the window, so the window is destroyed first and still has its
        // connection while it closes.
        SharedConnectionFixture fx(engine, labelListViews());
        fx.script(QString::fromLatin1(labelListRows));
        CustomerList1 w;
        w.regim = regim;
        QVERIFY(w.Form_Load());
        w.Form_Activate();
        // isVisibleTo asks whether the button would show if the window did; the window is not
        // shown in this test, so isVisible would be false for any button.
        QVERIFY(w.cmdPrintLabel->isVisibleTo(&w));
        QVERIFY(w.cmdPrintLabel->isEnabled());
        for (int key : selectKeys) {
            // Select works on the current row and then steps on, so the row is set anew before
            // each key. Rows are looked up by key because the list's order is not the order of the
            // keys to choose.
            w.setCurrentRow(w.list.rowOfKey(key));
            w.cmdSelect_Click();
        }
        // The last Select moved the current row on; this puts it where the data row wants it
        // before the state is noted for the comparison below.
        w.setCurrentRow(w.list.rowOfKey(currentKey));
        const QList<int> selectedBefore = w.selectedRows();

        LabelCapture capture;
        w.cmdPrintLabel->click();
        QCOMPARE(capture.calls, 1);
        // The list opens its preview modeless, whereas the customer and vendor editor opens its
        // preview modal (see editorPrint).
        QCOMPARE(capture.how, Rendering::LabelWindow::Modeless);
        QCOMPARE(capture.request.pbRegim, kind);
        QCOMPARE(capture.request.PrintKeys, keys);
        QCOMPARE(capture.request.PrintNumbers, names);
        QCOMPARE(capture.request.PrintQuantities, counts);
        // The list stays where it was, its selection too.
        QCOMPARE(w.currentRow(), w.list.rowOfKey(currentKey));
        QCOMPARE(w.selectedRows(), selectedBefore);
        QVERIFY(dialogs.requests().isEmpty());

        // The main window's "&Print Invoice" runs the command by name.
        QVERIFY(QMetaObject::invokeMethod(&w, "cmdPrintLabel_Click"));
        // invokeMethod finds the slot by its text name and, within one thread, calls it at once,
        // so the count has already risen from 1 to 2 here. Renaming the slot would make the call
        // return false.
        QCOMPARE(capture.calls, 2);
    }

    // Items chosen with the mouse, as a user picks them in the window: a
    // Ctrl+click chooses one row (a second lets it go), a Shift+click every
    // row from the current one; Label prints for every chosen item.
    void labelsForItemsChosenByMouse()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        TestSupport::ProgramDir dir;
        TestSupport::DialogRecorder dialogs;
        SharedConnectionFixture fx(engine, labelListViews());
        fx.script(QString::fromLatin1(labelListRows));
        CustomerList1 w;
        w.regim = QStringLiteral("Product");
        w.resize(1000, 420);
        QVERIFY(w.Form_Load());
        w.Form_Activate();
        w.show();
        // The clicks below use screen geometry, so the window must really be shown and laid out
        // before visualRect gives usable rectangles.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTableView *grid = w.DataGrid1;
        // Takes column 1 because column 0 holds the key and is hidden, which leaves it no
        // rectangle to click. The point is in viewport coordinates, hence the clicks go to
        // grid->viewport().
        const auto centre = [grid](int row) { return grid->visualRect(grid->model()->index(row, 1)).center(); };
        const int bolt = w.list.rowOfKey(1), nut = w.list.rowOfKey(2), washer = w.list.rowOfKey(3);
        QVERIFY(bolt >= 0 && nut >= 0 && washer >= 0);

        LabelCapture capture;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, centre(washer));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, centre(bolt));
        // The selection keeps the order of the clicks, washer before bolt, and the labels below
        // follow it as 3, 1. The Ctrl+click also moves the current row, so it ends on the bolt.
        QCOMPARE(w.selectedRows(), (QList<int>{washer, bolt}));
        QCOMPARE(w.currentRow(), bolt);
        QTest::mouseClick(w.cmdPrintLabel, Qt::LeftButton);
        QCOMPARE(capture.calls, 1);
        QCOMPARE(capture.request.PrintKeys, (QList<qint32>{3, 1}));
        QCOMPARE(capture.request.PrintNumbers, (QStringList{"WASHER", "BOLT"}));

        // A second Ctrl+click lets a row go; a plain click chooses nothing.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, centre(washer));
        // This plain click makes the nut the current row but neither adds it to the selection nor
        // clears the selection, so the bolt remains chosen and the label is printed for key 1, not
        // for the current row.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre(nut));
        QCOMPARE(w.selectedRows(), QList<int>{bolt});
        QTest::mouseClick(w.cmdPrintLabel, Qt::LeftButton);
        QCOMPARE(capture.request.PrintKeys, QList<qint32>{1});

        // Shift+click: every row from the current one to the clicked one.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre(0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, centre(2));
        // Rows 0 to 2 are the whole item list. The bolt was already chosen before the range, and
        // still the result is three rows, without a duplicate. Only size and membership are
        // compared from here on, so the order within a range is left open.
        QCOMPARE(w.selectedRows().size(), 3);
        QTest::mouseClick(w.cmdPrintLabel, Qt::LeftButton);
        // One call for each of the three clicks on the Label button in this test.
        QCOMPARE(capture.calls, 3);
        QCOMPARE(capture.request.PrintKeys.size(), 3);
        QVERIFY(capture.request.PrintKeys.contains(2) && capture.request.PrintKeys.contains(3));
        QVERIFY(dialogs.requests().isEmpty());
    }

    // An empty list, a list without labels and a lost connection hand nothing.
    void nothingToLabel()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        TestSupport::ProgramDir dir;
        TestSupport::DialogRecorder dialogs;
        SharedConnectionFixture fx(engine, labelListViews());
        LabelCapture capture;
        // Loaded before the script has run, so the customer table is still empty and there is no
        // current row to fall back on.
        CustomerList1 empty;
        empty.regim = QStringLiteral("Customer");
        QVERIFY(empty.Form_Load());
        // Calls the slot directly and not the button, so the handler itself must cope with an
        // empty list whatever state the button is in.
        empty.cmdPrintLabel_Click();
        QCOMPARE(capture.calls, 0);

        fx.script(QString::fromLatin1(labelListRows));
        CustomerList1 terms;
        terms.regim = QStringLiteral("Warehouse");
        QVERIFY(terms.Form_Load());
        // A location list has no label kind, so its button is hidden. The slot can still be
        // reached by name, as the main window does, and therefore has to do nothing as well.
        QVERIFY(!terms.cmdPrintLabel->isVisibleTo(&terms));
        terms.cmdPrintLabel_Click();
        QCOMPARE(capture.calls, 0);
        QVERIFY(dialogs.requests().isEmpty());

        // An empty kind is the answer for a list that has no labels.
        QCOMPARE(MasterData::labelKind(QStringLiteral("PaymentTerms")), QString());
        // The job covers 2 rows and is asked for rows 4 and 0. Row 4 lies outside, so it yields
        // key 0, an empty name and count 0; row 0 goes through the callback and yields 0 + 10 =
        // 10, X and 3. The three lists thus keep equal length and order even with a bad row.
        const MasterData::LabelJob outside = MasterData::labelJob(
            QStringLiteral("Product"), {4, 0}, 0, 2, [](int row) { return MasterData::LabelRow{row + 10, QStringLiteral("X"), 3}; });
        QCOMPARE(outside.PrintKeys, (QList<qint32>{0, 10}));
        QCOMPARE(outside.PrintNumbers, (QStringList{QString(), QStringLiteral("X")}));
        QCOMPARE(outside.PrintQuantities, (QList<double>{0, 3}));
    }

    void editorPrint_data()
    {
        QTest::addColumn<QString>("regim");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("number");
        // The editor hands over the customer's number C-13, where the list hands over the full
        // name Ann for the same record.
        QTest::newRow("customer") << "Customer" << 13 << "CustomerLabel" << "C-13";
        QTest::newRow("vendor") << "Vendor" << 21 << "VendorLabel" << "Acme";
    }
    // "&Print" of the customer and vendor editor: the record's own label.
    void editorPrint()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        QFETCH(QString, regim);
        QFETCH(int, key);
        QFETCH(QString, kind);
        QFETCH(QString, number);
        TestSupport::ProgramDir dir;
        TestSupport::DialogRecorder dialogs;
        SharedConnectionFixture fx(engine, labelListViews());
        fx.script(QString::fromLatin1(labelListRows));
        LabelCapture capture;
        CustDet w;
        // The mode, the key and the new flag are set before Form_Load, which decides from them
        // which record to show.
        w.pbRegim = regim;
        w.pbInvKey = key;
        w.pbNew = false;
        QVERIFY(w.Form_Load());
        QVERIFY(w.cmdPrint->isEnabled());
        w.cmdPrint->click();
        // Checked before the window mode, because a capture that was not called would report Modal
        // too.
        QCOMPARE(capture.calls, 1);
        QCOMPARE(capture.how, Rendering::LabelWindow::Modal);
        QCOMPARE(capture.request.pbRegim, kind);
        QCOMPARE(capture.request.PrintKeys, QList<qint32>{key});
        QCOMPARE(capture.request.PrintNumbers, QStringList{number});
        // The modal preview is given the editor as its owner; the comparison is by address, so it
        // must be this very window.
        QCOMPARE(capture.request.owner, &w);

        // A new record, not stored yet, has no label.
        CustDet blank;
        blank.pbRegim = regim;
        // Key -1 together with pbNew stands for a record that has no row in the table yet.
        blank.pbInvKey = -1;
        blank.pbNew = true;
        QVERIFY(blank.Form_Load());
        blank.cmdPrint->click();
        // Still the one call from the stored record above; the click on the blank editor added
        // none.
        QCOMPARE(capture.calls, 1);
    }

    // "Label Template" waits for a layout designer; once one is registered
    // it opens the chosen template (the editor lists the templates of its
    // mode) for the address label kind.
    void labelTemplateWaitsForDesigner()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        TestSupport::ProgramDir dir;
        TestSupport::DialogRecorder dialogs;
        SharedConnectionFixture fx(engine, labelListViews());
        fx.script(QString::fromLatin1(labelListRows));
        // Two templates under the form name Customer, so the test can tell the one chosen (6) from
        // the one the designer reports back (5).
        fx.script(QStringLiteral("INSERT INTO Template (PKey, FormName, TemplateName, TemplatePrint, Inactive) VALUES "
                                 "(5,'Customer','Small','',0),(6,'Customer','Large','',0);"));
        {
            // Opened before a designer is registered, and closed by the block's end. The second
            // editor below is created after registering, so its button is judged with the designer
            // present.
            CustDet w;
            w.pbRegim = QStringLiteral("Customer");
            w.pbInvKey = 13;
            w.pbNew = false;
            QVERIFY(w.Form_Load());
            QVERIFY(!w.cmdLabelTemplate->isEnabled());
        }
        QStringList opened;
        // The designer ends on the other template.
        CommandRegistry::instance().registerEditor<TemplateDesignerRequest>(
            [&](const TemplateDesignerRequest &r) {
                // Notes kind and key as one text, for example CustomerLabel:6, so a single list
                // shows what was opened and how often.
                opened << r.pbRegim + QLatin1Char(':') + QString::number(r.key);
                // The out pointer may be null, so it is checked before writing. The handler
                // returns false, yet the editor still takes over the key written here, as the
                // comparisons after the click show.
                if (r.savedKey)
                    *r.savedKey = 5;
                return false;
            });
        CustDet w;
        w.pbRegim = QStringLiteral("Customer");
        w.pbInvKey = 13;
        w.pbNew = false;
        QVERIFY(w.Form_Load());
        QVERIFY(w.cmdLabelTemplate->isEnabled());
        // The entry is found by the template key stored as item data, so its position in the box
        // does not matter.
        w.cmbTemplate->setCurrentIndex(w.cmbTemplate->findData(6));
        // Choosing an entry this way leaves OK disabled; it is the template key coming back from
        // the designer that turns the record into a changed one below.
        QVERIFY(!w.cmdOK->isEnabled());
        w.cmdLabelTemplate->click();
        QCOMPARE(w.cmbTemplate->currentData().toInt(), 5);
        // The returned key must reach the record being edited and not just the box, or saving
        // would keep the earlier template.
        QCOMPARE(int(Module1::NzDouble(w.editor.value(QStringLiteral("TemplateKey")))), 5);
        QVERIFY(w.cmdOK->isEnabled());
        // "<Add new>" chosen: nothing opens.
        w.cmbTemplate->setCurrentIndex(w.cmbTemplate->count() - 1);
        w.cmdLabelTemplate->click();
        // An empty handler removes the designer again. The registry is global, and the run on the
        // next engine begins by expecting the button to be disabled.
        CommandRegistry::instance().registerEditor<TemplateDesignerRequest>({});
        // One entry although the button was clicked twice: the second click had the add entry
        // chosen. The mode Customer has become the kind CustomerLabel, and the key is 6, the
        // choice at the time of the click, not the 5 written back later.
        QCOMPARE(opened, QStringList{QStringLiteral("CustomerLabel:6")});
    }
};

TRO_TEST_MAIN(tst_masterlabels)
#include "tst_masterlabels.moc"
