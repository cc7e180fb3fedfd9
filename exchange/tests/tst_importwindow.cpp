// The table import window: a CSV import driven through its options dialog
// (pairs, the missing key pair, Finish Import), the spreadsheet update look
// with the header chooser and the map kept on close, and Add Products with
// the initial receiving; each state is also saved as a picture under /tmp
// for looking at.
#include "core/Module1.h"
#include "exchange/ui/frmImport.h"
#include "exchange/ui/frmImportOptions.h"
#include "platform/Ini.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <xlsxwriter.h>

namespace {

// Draws the widget and its children into a PNG under /tmp, overwriting the picture of an earlier
// run. The result of save is not looked at, so the pictures never decide whether a test passes.
void shoot(QWidget *w, const QString &name)
{
    w->grab().save(QStringLiteral("/tmp/xch70-") + name + QStringLiteral(".png"));
}

// Runs `step` on the options dialog once it is shown.
void whenOptionsShow(frmImport &w, std::function<void(frmImportOptions *)> step)
{
    // Has to be queued before the click that opens the dialog: the checks right after that click
    // expect the step to have run already. The step is captured by value because the parameter is
    // gone when the timer fires, and naming the window as context drops the call if the window is
    // destroyed first.
    QTimer::singleShot(0, &w, [&w, step] {
        // Keeps the event loop turning while it waits. On a timeout the macro returns from this
        // lambda, so the step does not run on a hidden dialog.
        QTRY_VERIFY(w.options->isVisible());
        step(w.options);
    });
}

// Writes a workbook with one sheet, Stock: titles in row 0 and two items below. Widget fills all
// five columns, while Sprocket has a name and a price only, so just one item brings a stock
// quantity and a location.
QString writeBook(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("items.xlsx"));
    // The library takes a plain char path, so the QString is first turned into the encoding the
    // file system uses.
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Stock");
    const char *head[] = {"Name", "Description", "VendorPrice", "On_Hand", "Location"};
    for (int c = 0; c < 5; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), head[c], nullptr);
    worksheet_write_string(ws, 1, 0, "Widget", nullptr);
    worksheet_write_string(ws, 1, 1, "A widget with a rather long description that does not fit its column", nullptr);
    worksheet_write_number(ws, 1, 2, 2.5, nullptr);
    worksheet_write_number(ws, 1, 3, 5, nullptr);
    worksheet_write_string(ws, 1, 4, "Shop", nullptr);
    // Columns 1, 3 and 4 of this row stay unwritten. That is why the initial receiving later
    // speaks of 1 item although 2 were added.
    worksheet_write_string(ws, 2, 0, "Sprocket", nullptr);
    worksheet_write_number(ws, 2, 2, 1.25, nullptr);
    // Closing is what writes the file to disk and frees the workbook with its sheets. The returned
    // path must not be opened before this.
    workbook_close(wb);
    return path;
}

}

class TestImportWindow : public QObject
{
    Q_OBJECT
private slots:
    // Global test data: each test slot below runs once per engine row, and TRO_FETCH_GLOBAL_ENGINE
    // picks up the current row.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase() { Module1::AmountDecimals = 2; }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void csvImportThroughOptions();
    void updateAndAddProducts();
};

// The file holds one customer already stored, one new customer and one line without a number, so a
// single import shows an update, an addition and a line counted as neither. The first click is
// refused for want of a key pair and the second one goes through.
void TestImportWindow::csvImportThroughOptions()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir program;
    SharedConnectionFixture fx(engine);
    fx.script(QStringLiteral("INSERT INTO Customer (CustomerKey, CustomNomer, FullName) VALUES (1,'C-1','First');"));
    // The row above was given its key by hand, which does not move the server's sequence. Without
    // this step the first new customer would be given key 1 and collide; after it the next key is
    // 1001.
    if (fx.isServer())
        fx.scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence('customer', 'customerkey'), 1000)"));
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("c.csv"));
    QFile f(csv);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The comma inside the quoted company name must not split the cell. The last line has an empty
    // Number and is missing from both the final counts and the final table.
    f.write("Number,Company,Phone1\nC-1,First Ltd,111\nC-2,\"Second, Inc.\",222\n,Nobody,333\n");
    f.close();

    // Collects the message boxes in the order they appear. It is not cleared between the two
    // rounds, so text 0 belongs to the first click and text 1 to the second.
    TestSupport::DialogRecorder boxes;
    frmImport w;
    // The select list decides which destination fields the options dialog offers: six are selected
    // here, yet it shows five pairs and begins with CustomNomer, not with CustomerKey.
    w.pbSQLstring = QStringLiteral("SELECT CustomerKey,CustomNomer,CompanyName,Phone1,FullName,TemplateKey FROM Customer");
    w.pbKeyField = QStringLiteral("CustomNomer");
    w.pbRegim = QStringLiteral("Customer");
    w.pbFileName = csv;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!w.Combo2->isVisible());
    QCOMPARE(w.windowTitle(), QStringLiteral("Import from csv File"));
    // Three data lines; the title line is not a row but supplies the grid's headings.
    QCOMPARE(w.DataGrid1->model()->rowCount(), 3);
    QCOMPARE(w.DataGrid1->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Company"));
    shoot(&w, QStringLiteral("import-csv"));

    // First round: the key is not paired; the pairs stay for the next round.
    whenOptionsShow(w, [](frmImportOptions *o) {
        // Before any choice a pair exists only where names agree: Phone1 is in both the file and
        // the table, while CustomNomer has an empty left side because the file calls it Number.
        QCOMPARE(o->List1->count(), 5);
        QCOMPARE(o->List1->item(0)->text(), QStringLiteral("-->CustomNomer"));
        QCOMPARE(o->List1->item(2)->text(), QStringLiteral("Phone1-->Phone1"));
        QCOMPARE(o->Label3->text(), QStringLiteral("You must define a source field with unique values for the "
                                                   "destination key field CustomNomer"));
        shoot(o, QStringLiteral("import-options"));
        o->OKButton->click();
    });
    w.cmdImport->click();
    QCOMPARE(boxes.texts().value(0), QStringLiteral("You can not import these records.You have to define a source "
                                                    "field for the key field CustomNomer"));
    // A refused import leaves the window open, which the second round below depends on.
    QVERIFY(w.isVisible());
    whenOptionsShow(w, [](frmImportOptions *o) {
        // The current row of the list tells which pair the source box changes, so it is set before
        // each choice.
        o->List1->setCurrentRow(0);
        o->cmbSource->setCurrentIndex(o->cmbSource->findText(QStringLiteral("Number")));
        // Setting the index from code does not emit activated, which Qt keeps for a choice made by
        // the user. It is emitted by hand so that the dialog takes over the new source.
        emit o->cmbSource->activated(o->cmbSource->currentIndex());
        o->List1->setCurrentRow(1);
        o->cmbSource->setCurrentIndex(o->cmbSource->findText(QStringLiteral("Company")));
        emit o->cmbSource->activated(o->cmbSource->currentIndex());
        QCOMPARE(o->List1->item(0)->text(), QStringLiteral("Number-->CustomNomer"));
        QCOMPARE(frmImportOptions::SourceName(o->List1->item(1)->text()), QStringLiteral("Company"));
        QCOMPARE(frmImportOptions::DestName(o->List1->item(1)->text()), QStringLiteral("CompanyName"));
        o->OKButton->click();
    });
    w.cmdImport->click();
    QCOMPARE(boxes.texts().value(1), QStringLiteral("It was added 1 and updated 1 records."));
    QVERIFY(!w.isVisible()); // the import closes the window
    QCOMPARE(w.pbAdd, 1);
    // C-1 keeps its FullName First because no source was chosen for that field, while the new C-2
    // gets its number as FullName. Phone1 is filled although neither round touched its pair.
    QCOMPARE(fx.rows(QStringLiteral("select CustomNomer, CompanyName, Phone1, FullName from Customer order by CustomNomer")),
             (QStringList{"C-1|First Ltd|111|First", "C-2|Second, Inc.|222|C-2"}));
}

// The same sheet is used twice: first to update the stored Widget, then to add both of its rows as
// new items. The second pass has to rename its Widget, since that name is taken.
void TestImportWindow::updateAndAddProducts()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir program;
    SharedConnectionFixture fx(engine);
    // Shop has key 4, not 2, so the warehouse in the receiving line proves that the location was
    // looked up by name.
    fx.script(QStringLiteral(
        "INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Main','Main'),(4,'Shop','Shop');"
        "INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, ProdType, ListPrice, Stock, Batch) "
        "VALUES (1,'111','Widget','Widget',2,1,0,0);"));
    if (fx.isServer())
        fx.scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence('product', 'productkey'), 1000)"));
    QTemporaryDir dir;
    TestSupport::DialogRecorder boxes;
    frmImport w;
    w.pbSQLstring = QStringLiteral("SELECT ProductKey,ProductCode,ProductName,FullName,InvDescription,PODescription,"
                                   "ListPrice,ProdType,Stock,ListId,Batch FROM Product");
    w.pbKeyField = QStringLiteral("ProductName");
    w.pbRegim = QStringLiteral("Product");
    // The update mode, the file and the look are all set before Form_Load, which the window checks
    // below follow. Unlike the CSV case, the sheet box is visible here and shows Stock.
    w.pbUpdXls = 1;
    w.pbFileName = writeBook(dir);
    w.setUpdateLook();
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("Update information about Products from Excel file"));
    QVERIFY(w.Combo2->isVisible());
    QVERIFY(!w.txtBegin->isVisible());
    QVERIFY(w.cmdAdd->isVisible());
    QCOMPARE(w.Combo2->currentText(), QStringLiteral("Stock"));
    QCOMPARE(w.StatusBar1->text(), QStringLiteral("Click on the grid header for change column titles."));
    QCOMPARE(w.DataGrid1->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name -> BarCode"));

    // One title per sheet column, in sheet order, so the index serves as the grid column too. They
    // replace the first guess, which had paired Name with BarCode. Location stands for the ListId
    // field, hence Field4, counted from zero, reads listid in the kept map.
    const QStringList titles{"ProductName", "PODescription", "VendorPrice", "On_Hand", "Location"};
    for (int c = 0; c < titles.size(); ++c) {
        w.DataGrid1_HeadClick(c);
        QVERIFY(w.Combo1->isVisible());
        w.Combo1->setCurrentIndex(w.Combo1->findText(titles[c]));
        // findText gives -1 for a title that is not offered, so this stops the test before an
        // empty choice is announced.
        QVERIFY(w.Combo1->currentIndex() >= 0);
        emit w.Combo1->activated(w.Combo1->currentIndex());
        QVERIFY(!w.Combo1->isVisible());
    }
    QCOMPARE(w.DataGrid1->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("On_Hand -> On_Hand"));
    // Opens the chooser for the picture only. Hiding it without a choice leaves the pair of column
    // 2 as it was.
    w.DataGrid1_HeadClick(2);
    shoot(&w, QStringLiteral("update-chooser"));
    w.Combo1->hide();

    // Answers are queued before the click, because the boxes appear while the click is being
    // handled.
    boxes.answer(Dialogs::Yes); // the update question
    w.cmdImport->click();
    // The list of fields begins with PODescription: ProductName is the key that finds the item and
    // is not named first as a field to change.
    QVERIFY(boxes.texts().value(0).startsWith(
        QStringLiteral("Update information about Products from Excel file in the feilds: \r\nPODescription; ")));
    QCOMPARE(boxes.requests().value(0).title, QStringLiteral("Update"));
    // Of the two sheet rows only Widget is in the table, so Sprocket is not counted.
    QCOMPARE(boxes.texts().value(1), QStringLiteral("Update 1 records. "));
    QVERIFY(w.isVisible());

    // Empties the record, so that the indexes below count from the add question again.
    boxes.clear();
    boxes.answer(Dialogs::Yes); // the add question
    boxes.answer(Dialogs::Ok);  // the add message
    boxes.answer(Dialogs::Yes); // the initial receiving
    w.cmdAdd->click();
    QCOMPARE(boxes.texts().value(1), QStringLiteral("Add 2 records. \r\nRepeated 1 records: , Widget were changed."));
    QCOMPARE(boxes.texts().value(2),
             QStringLiteral("You have initial stocks for 1 items.Do you want to create initial receiving?"));
    QCOMPARE(boxes.texts().value(3), QStringLiteral("Initial receiving is created"));
    QVERIFY(!w.isVisible());
    // The amount is quantity times price, 5 x 2.5 = 12.5. The line carries the changed name
    // Widget#1, so the stock goes to the added item and not to the stored Widget.
    QCOMPARE(fx.rows(QStringLiteral("select d.ProductCode, d.ToDayReceiv, d.Extention, d.Warehouse from ReceiverDetail d "
                                    "join Receiver r on r.ReceiverNomer=d.ReceiverNomer where r.KeyCode='Initial receiving'")),
             QStringList{"Widget#1|5|12.5|4"});
    // The map is kept for the next sheet of items.
    QCOMPARE(modINI::ReadIniValue(program.file(QStringLiteral("Kestrova.ini")), QStringLiteral("UpdateExcelProduct"),
                                  QStringLiteral("Field4"), QString())
                 .toLower(),
             QStringLiteral("listid"));
}

// The moc output is included below because the Q_OBJECT class is declared in this source file;
// without it the program would not link.
TRO_TEST_MAIN(TestImportWindow)
#include "tst_importwindow.moc"
