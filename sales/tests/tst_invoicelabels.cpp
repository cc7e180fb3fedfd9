// Product labels of the lines of a sales document, on both engines: which
// lines each of the three commands hands to the label preview, in which
// order and with which quantities, and that no line stays selected after.
#include "core/CommandRegistry.h"
#include "core/AppContext.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "rendering/ui/LabelCommands.h"
#include "sales/SalesLabels.h"
#include "sales/ui/Invoice.h"
#include "sales/ui/SalesCommands.h"
#include "testsupport/WindowShot.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTableView>
#include <QtTest>

namespace {

// Names given to SharedConnectionFixture by the two window tests; rowsOutsideTheLines works
// without a database and needs none of them.
const QStringList labelWindowViews = {QStringLiteral("PaymentDetaili"), QStringLiteral("InvPay"),
                                      QStringLiteral("PaymentDetailO2"), QStringLiteral("ShippedOrder"),
                                      QStringLiteral("OrderSale0"), QStringLiteral("InvoiceDetailq"),
                                      QStringLiteral("OrderDetailq")};

// Invoice 7: a bolt line (3), a comment line without an item, a nut line (5);
// invoice 8 without lines.
const char *const labelInvoiceRows = R"SQL(
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company');
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, Email) VALUES (12,'C-12','Bob','bob@x.com');
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, SalesPrice)
  VALUES (4,'BOLT','BOLT','BOLT','Bolt',2,10),(5,'NUT','NUT','NUT','Nut',2,1);
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse, CurrKey, ExchangeRate)
  VALUES (7,'INV-7',0,'2024-02-01 00:00:00',12,0,1,1,1),(8,'INV-8',0,'2024-02-01 00:00:00',12,0,1,1,1);
INSERT INTO InvoiceDetail (InvDetKey, InvNomer, InvKey, ProductKey, ProductCode, Description, Quantity, UnitPrice, Extention, Warehouse, Status)
  VALUES (1,'INV-7',7,4,'BOLT','Bolt',3,10,30,1,0),(2,'INV-7',7,0,'','Thank you',0,0,0,1,0),
         (3,'INV-7',7,5,'NUT','Nut',5,1,5,1,0);
)SQL";

struct Handed
{
    int calls = 0;
    Rendering::PreviewRequest request;
    // Starts at the value the test does not expect, so the later comparison with Modal passes only
    // if the opener wrote this field.
    Rendering::LabelWindow how = Rendering::LabelWindow::Modeless;
};

}

// Two tests load an Invoice window, replace Rendering::labelPreviewOpener with a counting lambda
// and trigger the menu actions; the third calls Sales::ProductLabelKeys directly. The registered
// commands and the opener are shared by the whole program, so they are set up once and emptied
// after a test respectively.
class tst_invoicelabels : public QObject
{
    Q_OBJECT

private slots:
    // Global data: Qt Test runs each test function once per engine row, and commands() once per
    // engine for each of its own rows.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
        registerSalesCommands(CommandRegistry::instance(), AppContext::current());
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    // Runs before every data row. The reset comes before the login so that nothing of an earlier
    // session carries over.
    void init() { Module1::CurrentSession.reset(); Module1::CurrentSession.loginAdmin(QStringLiteral("Admin")); }
    // The opener outlives a test, while the lambdas put into it capture locals by reference.
    // Emptying it here also covers a test that left early on a failed check.
    void cleanup() { Rendering::labelPreviewOpener() = {}; }

    void commands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QList<int>>("selectRows");   // selected in this order
        // Zero-based grid row made current without selecting it; the same row must still be
        // current after the command. Row 0 is BOLT, row 1 the comment, row 2 NUT.
        QTest::addColumn<int>("currentRow");
        QTest::addColumn<QList<qint32>>("keys");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QList<double>>("quantities");
        QTest::addColumn<bool>("showQty");
        // With nothing selected the command falls back to the current line: row 2 gives product
        // key 5, NUT, quantity 5.
        QTest::newRow("selected, none: the current line")
            << "mnuPrintSelectedLabels" << QList<int>{} << 2 << QList<qint32>{5} << QStringList{"NUT"}
            << QList<double>{5} << false;
        // Row 2 is selected before row 0, so NUT comes before BOLT. Sorting by grid position would
        // give {4, 5} and fail here.
        QTest::newRow("selected, in selection order")
            << "mnuPrintSelectedLabels" << QList<int>{2, 0} << 0 << QList<qint32>{5, 4} << QStringList{"NUT", "BOLT"}
            << QList<double>{5, 3} << false;
        // The current line is the comment itself, with product key 0, and it still does not get
        // into the result.
        QTest::newRow("all items skip the comment line")
            << "mnuPrintAllLabels" << QList<int>{} << 1 << QList<qint32>{4, 5} << QStringList{"BOLT", "NUT"}
            << QList<double>{3, 5} << false;
        // Same lines and quantities as for all items; the request differs in ShowQty alone.
        QTest::newRow("with quantity")
            << "mnuPrintLabelWithQty" << QList<int>{} << 0 << QList<qint32>{4, 5} << QStringList{"BOLT", "NUT"}
            << QList<double>{3, 5} << true;
        // The selected row 2 leads and the remaining item line follows. NUT appears once, although
        // it is both selected and part of all items.
        QTest::newRow("all items keep an earlier selection first")
            << "mnuPrintAllLabels" << QList<int>{2} << 2 << QList<qint32>{5, 4} << QStringList{"NUT", "BOLT"}
            << QList<double>{5, 3} << false;
    }
    void commands()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        QFETCH(QString, command);
        QFETCH(QList<int>, selectRows);
        QFETCH(int, currentRow);
        QFETCH(QList<qint32>, keys);
        QFETCH(QStringList, codes);
        QFETCH(QList<double>, quantities);
        QFETCH(bool, showQty);
        TestSupport::ProgramDir dir;
        TestSupport::DialogRecorder dialogs;
        SharedConnectionFixture fx(engine, labelWindowViews);
        fx.script(QString::fromLatin1(labelInvoiceRows));
        Invoice w;
        // The key and the pbNew flag have to be set before Form_Load, which loads the document
        // they describe.
        w.pbInvKey = 7;
        w.pbNew = false;
        QVERIFY(w.Form_Load());
        w.show();
        // The comment line counts as a line, so the row numbers in the data table match the grid
        // rows.
        QCOMPARE(w.doc.lineCount(), 3);

        QItemSelectionModel *selection = w.grdDataGrid->selectionModel();
        const int column = w.grdDataGrid->currentIndex().isValid() ? w.grdDataGrid->currentIndex().column() : 1;
        // Clear moves the current cell and empties the selection without selecting the new cell.
        // Otherwise the rows that expect no selection would start with one.
        selection->setCurrentIndex(w.grdDataGrid->model()->index(currentRow, column), QItemSelectionModel::Clear);
        // Select without Clear adds one row after the other, so the selection grows in the order
        // given by the data row.
        for (int row : selectRows)
            selection->select(w.grdDataGrid->model()->index(row, column),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);

        Handed handed;
        // Takes the place of the real preview, so the request can be inspected and no modal window
        // blocks the test.
        Rendering::labelPreviewOpener() = [&](const Rendering::PreviewRequest &r, Rendering::LabelWindow how) {
            ++handed.calls;
            handed.request = r;
            handed.how = how;
        };
        // The lookup goes by object name, so the names in the data table must equal those of the
        // actions.
        QAction *action = w.findChild<QAction *>(command);
        QVERIFY(action);
        action->trigger();

        QCOMPARE(handed.calls, 1);
        QCOMPARE(handed.how, Rendering::LabelWindow::Modal);
        QCOMPARE(handed.request.pbRegim, QStringLiteral("Product"));
        QCOMPARE(handed.request.PrintKeys, keys);
        QCOMPARE(handed.request.PrintNumbers, codes);
        QCOMPARE(handed.request.PrintQuantities, quantities);
        QCOMPARE(handed.request.ShowQty, showQty);
        QCOMPARE(handed.request.owner, &w);
        // Afterwards no line is selected and the current line is where it was.
        QVERIFY(!selection->hasSelection());
        QCOMPARE(w.grdDataGrid->currentIndex().row(), currentRow);
        // Nothing of the document changed.
        QVERIFY(w.cmdPrint->isEnabled());
    }

    // The submenu of the File menu, and a document without lines.
    void menuAndEmptyDocument()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        TestSupport::ProgramDir dir;
        TestSupport::DialogRecorder dialogs;
        SharedConnectionFixture fx(engine, labelWindowViews);
        fx.script(QString::fromLatin1(labelInvoiceRows));
        Invoice w;
        // Invoice 8 exists but has no detail rows, so there is neither a line to select nor a
        // current line to fall back on.
        w.pbInvKey = 8;
        w.pbNew = false;
        QVERIFY(w.Form_Load());
        w.show();
        auto *submenu = w.findChild<QMenu *>(QStringLiteral("mnuPrintLabels"));
        QVERIFY(submenu);
        QCOMPARE(submenu->title(), QStringLiteral("Print product labels"));
        QStringList captions;
        for (QAction *a : submenu->actions())
            captions << a->text();
        // Comparing the whole list checks the order of the entries as well as their texts.
        QCOMPARE(captions, (QStringList{QStringLiteral("for selected items"), QStringLiteral("for all items"),
                                        QStringLiteral("with quantity")}));
        // Serves the window shots alone: when the parent is not a menu, this block is skipped and
        // the checks below still run.
        if (auto *file = qobject_cast<QMenu *>(submenu->parentWidget())) {
            // popup() returns at once, unlike exec(), so both menus can be open together while
            // they are captured.
            file->popup(w.mapToGlobal(QPoint(0, 0)));
            submenu->popup(file->mapToGlobal(QPoint(file->width(), 0)));
            saveWindowShot(file, QStringLiteral("invoice-file-menu"));
            saveWindowShot(submenu, QStringLiteral("invoice-label-menu"));
            submenu->hide();
            file->hide();
        }
        int calls = 0;
        Rendering::labelPreviewOpener() = [&](const Rendering::PreviewRequest &, Rendering::LabelWindow) { ++calls; };
        for (QAction *a : submenu->actions())
            a->trigger();
        // None of the three commands may open the preview for an empty document, and the next
        // check shows that they do so without a message.
        QCOMPARE(calls, 0);
        QVERIFY(dialogs.requests().isEmpty());
    }

    // The rule itself, for rows a grid can hand that are not lines.
    void rowsOutsideTheLines()
    {
        // No engine is involved in this function, so one run under the sqlite row is enough and
        // the others are skipped.
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("no database");
        const QList<Sales::LabelLine> lines = {{4, QStringLiteral("BOLT"), 3}, {0, QString(), 0}};
        // Row 5 lies outside the two lines and yields an empty entry (key 0, no code, quantity 0);
        // row 0 yields BOLT with 3. The current row 1 adds nothing because there is a selection.
        const Sales::LabelKeys k = Sales::ProductLabelKeys(lines, Sales::LabelChoice::Selected, {5, 0}, 1);
        QCOMPARE(k.PrintKeys, (QList<qint32>{0, 4}));
        QCOMPARE(k.PrintNumbers, (QStringList{QString(), QStringLiteral("BOLT")}));
        QCOMPARE(k.PrintQuantities, (QList<double>{0, 3}));
        QVERIFY(Sales::ProductLabelKeys({}, Sales::LabelChoice::All, {}, -1).PrintKeys.isEmpty());
        // Lines exist here, but with no selection and current row -1 there is nothing to fall back
        // on.
        QVERIFY(Sales::ProductLabelKeys(lines, Sales::LabelChoice::Selected, {}, -1).PrintKeys.isEmpty());
    }
};

TRO_TEST_MAIN(tst_invoicelabels)
#include "tst_invoicelabels.moc"
