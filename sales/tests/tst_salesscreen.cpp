/*
 * Checks how a template's screen text shapes the sales window. ReadScreenRows turns the
 * comma-separated text into row numbers, on/off values and captions, and TaxSwitchState decides
 * what a tax row means for a new or a stored document; both are tested on plain values. The window
 * tests then store a template, and where needed an invoice, through a SharedConnectionFixture, set
 * the key or the kind on an Invoice, call Form_Load and read back labels, boxes and grid columns.
 * Decimals and commands are set once for the run, while the session is started afresh before each
 * test.
 */
#include "core/CommandRegistry.h"
#include "core/AppContext.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "core/Twips.h"
#include "masterdata/ui/MasterDataCommands.h"
#include "sales/SalesDocument.h"
#include "sales/SalesScreenLayout.h"
#include "sales/ui/Invoice.h"
#include "sales/ui/SalesCommands.h"
#include "sales/ui/SalesLineModel.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace Sales;

namespace {

const QStringList screenViews = {QStringLiteral("PaymentDetaili"), QStringLiteral("InvPay"), QStringLiteral("PaymentDetailO2"),
                                 QStringLiteral("ShippedOrder"), QStringLiteral("OrderSale0")};

// A customer, an item, and invoice 7 (CalcTax clear, prices inc tax as given).
const char *const screenRows = R"SQL(
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company');
INSERT INTO Customer (CustomerKey, CustomNomer, FullName) VALUES (12,'C-12','Bob');
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, ProdType, TaxInv, SalesPrice)
  VALUES (1,'BOLT','BOLT','BOLT',2,1,10);
INSERT INTO Template (PKey, FormName, TemplateName, TemplatePrint, TemplateScreen, Inactive)
  VALUES (40,'Invoice','Screen test','',?,0);
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse, CurrKey, ExchangeRate, TemplateKey, CalcTax, PricesIncTax)
  VALUES (7,'INV-7',0,'2024-02-01 00:00:00',12,0,1,1,1,40,?,?);
)SQL";

// Builds template text in the five-field form that ReadScreenRows takes: {2, 1, "Sold to"} becomes
// "scrHead,check,2,1,Sold to" and a line end. A caption given here must hold no comma, because
// reading cuts it there.
QString screenText(const QList<std::tuple<int, int, QString>> &rows)
{
    QString text;
    for (const auto &[row, value, caption] : rows)
        text += QStringLiteral("scrHead,check,%1,%2,%3\r\n").arg(row).arg(value).arg(caption);
    return text;
}

}

class TestSalesScreen : public QObject
{
    Q_OBJECT
private slots:
    // Global data: each test function runs once per engine row, and the window tests fetch the
    // current engine with TRO_FETCH_GLOBAL_ENGINE.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
        registerSalesCommands(CommandRegistry::instance(), AppContext::current());
        registerMasterDataCommands(CommandRegistry::instance(), AppContext::current());
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    // Qt Test calls init before each test function and each data row, so no test inherits the
    // session of the one before it.
    void init() { Module1::CurrentSession.reset(); Module1::CurrentSession.loginAdmin(QStringLiteral("Admin")); }

    void readRows_data();
    void readRows();
    void taxSwitch_data();
    void taxSwitch();
    void templateOnWindow();
    void shortTextChangesNothing();
    void newDocumentTakesSwitches();
};

// The expected strings have the form row|on|caption, which is how readRows prints each ScreenRow.
void TestSalesScreen::readRows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("caption cut at comma") << "scrHead,check,2,1,Bill to, address" << QStringList{"2|1|Bill to"};
    // The second line has no fifth field, so row 12 takes its own number and value but still
    // carries "FOB" from row 11.
    QTest::newRow("four fields keep the caption before")
        << "scrHead,check,11,1,FOB\r\nscrHead,check,12,0" << QStringList{"11|1|FOB", "12|0|FOB"};
    QTest::newRow("value other than 1 is off") << "scrHead,check,5,2,Date" << QStringList{"5|0|Date"};
    QTest::newRow("row not a number is 0") << "scrHead,check,x,1,Odd" << QStringList{"0|1|Odd"};
    // With the value missing too, nothing of the short line is used: 77 is dropped and row 9 comes
    // out a second time, complete.
    QTest::newRow("three fields carry row and value")
        << "scrHead,check,9,1,Ship Date\r\nscrHead,check,77" << QStringList{"9|1|Ship Date", "9|1|Ship Date"};
    // Two fields are too few to make a row at all, and a line whose first field is not scrHead is
    // passed over. Neither leaves a trace in the row that follows.
    QTest::newRow("short and foreign lines skipped")
        << "scrHead,a\r\npicHead,check,1,1,X\r\nscrHead,check,4,1,No." << QStringList{"4|1|No."};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestSalesScreen::readRows()
{
    QFETCH(QString, text);
    QFETCH(QStringList, rows);
    QStringList got;
    // Flattening each row to one string lets a single list comparison check number, order and
    // content of the rows together.
    for (const ScreenRow &r : ReadScreenRows(text))
        got << QStringLiteral("%1|%2|%3").arg(r.row).arg(r.on ? 1 : 0).arg(r.caption);
    QCOMPARE(got, rows);
}

void TestSalesScreen::taxSwitch_data()
{
    QTest::addColumn<bool>("rowOn");
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("newValue"); // -1: the document's value stays
    // For a new document the template decides. In this row and the next the stored value is the
    // opposite of the row's, so a result taken from the stored value would fail.
    QTest::newRow("on, new document") << true << true << false << true << true << 1;
    QTest::newRow("off, new document") << false << true << true << false << true << 0;
    // A document that already exists keeps its own value: the row only makes the box visible, and
    // -1 says that nothing is written to the document.
    QTest::newRow("on, stored off stays off") << true << false << false << true << true << -1;
    // The box must not vanish while the stored document still has the tax on, so it is shown but
    // cannot be changed.
    QTest::newRow("off, stored on shows locked") << false << false << true << true << false << -1;
    QTest::newRow("off, stored off hidden") << false << false << false << false << true << -1;
}

void TestSalesScreen::taxSwitch()
{
    QFETCH(bool, rowOn);
    QFETCH(bool, isNew);
    QFETCH(bool, stored);
    QFETCH(bool, shown);
    QFETCH(bool, enabled);
    QFETCH(int, newValue);
    const SwitchState s = TaxSwitchState(rowOn, isNew, stored);
    QCOMPARE(s.shown, shown);
    QCOMPARE(s.enabled, enabled);
    // The new value is optional. An absent one is mapped to -1, which a real 0 or 1 can never
    // equal.
    QCOMPARE(s.newValue.has_value() ? int(*s.newValue) : -1, newValue);
}

// A stored invoice under its template: captions, shown boxes, grid columns,
// the locked Calc Tax of a document that has it while the row is off, the
// tax-inclusive price caption; ticking Serial gives the fixed captions.
void TestSalesScreen::templateOnWindow()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, screenViews);
    // Rows 26, 27, 29, 30 and 31 supply the five column captions checked below. Rows with value 0
    // still carry a caption, which matters for row 36: its box is shown in spite of the 0 and
    // bears the text "Calc VAT".
    const QString text = screenText({{2, 1, QStringLiteral("Sold to")}, {3, 0, QStringLiteral("Ship to")},
                                     {12, 0, QStringLiteral("Ship Via")}, {22, 1, QStringLiteral("VAT")},
                                     {26, 1, QStringLiteral("Code")}, {27, 1, QStringLiteral("What")},
                                     {29, 1, QStringLiteral("Qty")}, {30, 1, QStringLiteral("Price")},
                                     {31, 1, QStringLiteral("Sum")}, {32, 0, QStringLiteral("Serial")},
                                     {36, 0, QStringLiteral("Calc VAT")}});
    // The rows are run one statement at a time because only two of them take parameters. Splitting
    // at the semicolon works as long as no text inside the SQL contains one.
    for (const QString &statement : QString::fromLatin1(screenRows).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // SkipEmptyParts drops only truly empty parts; the line end after the last semicolon
        // survives the split and has to be skipped here.
        if (statement.trimmed().isEmpty())
            continue;
        QVariantList params;
        if (statement.contains(QLatin1String("INSERT INTO Template")))
            params << text;
        else if (statement.contains(QLatin1String("INSERT INTO Invoice")))
            params << 1 << 1;
        // The template gets its screen text, and the invoice gets 1 for both CalcTax and
        // PricesIncTax, in the order of the question marks.
        fx.exec(statement.trimmed(), params);
    }
    Invoice w;
    // Key and mode must be set before Form_Load, which then opens the stored invoice 7 instead of
    // a new document.
    w.pbInvKey = 7;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    // isVisible is true only for children of a window that is itself shown, so the visibility
    // checks below need the window on screen first.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.lblLabels[10]->text(), QStringLiteral("Sold to"));
    QVERIFY(w.txtFields[28]->isVisible());
    QVERIFY(!w.txtFields[5]->isVisible());
    QVERIFY(!w.cmbShipVia->isVisible());
    QCOMPARE(w.lblLabels[15]->text(), QStringLiteral("VAT%"));
    QStringList columns;
    // Collects the captions of the visible columns from left to right. Row 32 is off, so Serial
    // must be missing, and "Price" becomes "Price inc tax" because the invoice has PricesIncTax
    // set.
    for (int c = 0; c < w.grdDataGrid->model()->columnCount(); ++c)
        if (!w.grdDataGrid->isColumnHidden(c))
            columns << w.grdDataGrid->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(columns, (QStringList{"Code", "What", "Qty", "Price inc tax", "Sum"}));
    QCOMPARE(w.doc.headerNumber(QStringLiteral("Serialized")), 0.0);
    // Calc Tax is on in the stored invoice while its row is off: shown, locked.
    QVERIFY(w.chkFields[0]->isVisible());
    QVERIFY(!w.chkFields[0]->isEnabled());
    QVERIFY(w.chkFields[0]->isChecked());
    QCOMPARE(w.chkFields[0]->text(), QStringLiteral("Calc VAT"));
    QVERIFY(!w.cmdUpdate->isEnabled());
    // A picture of the window is written only when TRO_SHOT_DIR is set, so a normal run leaves no
    // file behind.
    if (const QByteArray shots = qgetenv("TRO_SHOT_DIR"); !shots.isEmpty())
        w.grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/invoice-template.png"));

    // The click brings the Serial column back although the template has it off, and the template's
    // "Code" and "Sum" give way to the fixed captions.
    w.chkFields[2]->click();
    QVERIFY(!w.grdDataGrid->isColumnHidden(LineCol::Serial));
    QCOMPARE(w.grdDataGrid->model()->headerData(LineCol::ProductCode, Qt::Horizontal).toString(), QStringLiteral("Product Code:"));
    QCOMPARE(w.grdDataGrid->model()->headerData(LineCol::Amount, Qt::Horizontal).toString(), QStringLiteral("Extention:"));
    // Takes the change mark off again, so the window is destroyed without counting as edited.
    w.SetChanged(false);
}

// A screen text shorter than five characters leaves the screen as the
// editor built it, the grid's widths included.
void TestSalesScreen::shortTextChangesNothing()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, screenViews);
    for (const QString &statement : QString::fromLatin1(screenRows).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (statement.trimmed().isEmpty())
            continue;
        QVariantList params;
        // Three characters, below the limit of five, so the text is not applied at all. With
        // CalcTax and PricesIncTax at 0 the invoice adds no tax effects either.
        if (statement.contains(QLatin1String("INSERT INTO Template")))
            params << QStringLiteral("abc");
        else if (statement.contains(QLatin1String("INSERT INTO Invoice")))
            params << 0 << 0;
        fx.exec(statement.trimmed(), params);
    }
    Invoice w;
    w.pbInvKey = 7;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    QCOMPARE(w.lblLabels[10]->text(), QStringLiteral("Bill to:"));
    QCOMPARE(w.grdDataGrid->model()->headerData(LineCol::ProductCode, Qt::Horizontal).toString(), QStringLiteral("Item"));
    // The layout's widths are in twips, so the expected width goes through the same conversion to
    // pixels.
    QCOMPARE(w.grdDataGrid->columnWidth(LineCol::ProductCode), Twips::toPixels(1640));
    QVERIFY(w.grdDataGrid->isColumnHidden(LineCol::Serial));
}

// A new document starts with the template's tax switches; a new sales order
// always shows its Status column, 900 twips wide.
void TestSalesScreen::newDocumentTakesSwitches()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, screenViews);
    // One template per kind of document; the two texts fill the question marks in order, so 41
    // gets the tax switches and 42 the column rows.
    fx.exec(QStringLiteral("INSERT INTO Template (PKey, FormName, TemplateName, TemplatePrint, TemplateScreen, Inactive) "
                           "VALUES (41,'Invoice','A',' ',?,0), (42,'Order','B',' ',?,0)"),
            {screenText({{36, 1, QStringLiteral("Calc Tax")}, {38, 0, QStringLiteral("Tax shipping")},
                         {48, 1, QStringLiteral("Price include Tax")}}),
             screenText({{26, 1, QStringLiteral("Item")}, {31, 0, QStringLiteral("Amount")}})});
    Invoice invoice;
    // Only the kind is set, no key: the form then starts a new document, and the kind selects the
    // template by FormName, here 41.
    invoice.pbRegim = QStringLiteral("Invoice");
    QVERIFY(invoice.Form_Load());
    QCOMPARE(invoice.doc.headerNumber(QStringLiteral("TemplateKey")), 41.0);
    QCOMPARE(invoice.doc.headerNumber(QStringLiteral("CalcTax")), 1.0);
    QCOMPARE(invoice.doc.headerNumber(QStringLiteral("TaxShipping")), 0.0);
    QCOMPARE(invoice.doc.headerNumber(QStringLiteral("PricesIncTax")), 1.0);
    QVERIFY(invoice.chkFields[0]->isChecked());
    // This window is never shown, so isVisible would be false for any child. isVisibleTo asks
    // instead whether the box would appear together with the window.
    QVERIFY(!invoice.chkFields[1]->isVisibleTo(&invoice));

    Invoice order;
    order.pbRegim = QStringLiteral("Order");
    QVERIFY(order.Form_Load());
    // Template 42 names only rows 26 and 31, so the Status column appears without a row of its
    // own, while row 31 with value 0 hides Amount.
    QVERIFY(!order.grdDataGrid->isColumnHidden(LineCol::AllocStatus));
    QCOMPARE(order.grdDataGrid->model()->headerData(LineCol::AllocStatus, Qt::Horizontal).toString(), QStringLiteral("Status"));
    QCOMPARE(order.grdDataGrid->columnWidth(LineCol::AllocStatus), Twips::toPixels(900));
    QVERIFY(order.grdDataGrid->isColumnHidden(LineCol::Amount));
}

// The test class is declared in this source file, so the moc output has to be included after it.
TRO_TEST_MAIN(TestSalesScreen)
#include "tst_salesscreen.moc"
