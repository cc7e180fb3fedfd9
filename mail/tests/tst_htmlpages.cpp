/*
 * Renders sales documents, orders, receipts, statements and payment receipts from one set of SQL
 * rows and checks the HTML against golden files and against figures worked out by hand. Each test
 * runs once per engine row, opens a fixture, loads the rows through fixtureSql and calls a Module1
 * renderer; some then change rows or print settings and render again. Golden pages go through
 * fileBytes to compareWithGolden, while the address test goes through shownTexts and inOrder.
 * Locale and decimal settings are process-wide and set once in initTestCase, and the expected
 * dates and amounts rest on them.
 */
#include "core/AppState.h"
#include "core/Module1.h"
#include "mail/html/HtmlBlocks.h"
#include "mail/html/HtmlFile.h"
#include "mail/html/HtmlPages.h"
#include "platform/Ini.h"
#include "statements/PrintSettings.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QtTest>

// The pages of every document kind over one small fixture, on both engines:
// each page is compared byte for byte with its golden file (the same file
// for both engines), and the figures the pages compute are checked apart.
namespace {

// Every fixture opened below is given this same list. The names are plain strings, so a misspelt
// one shows up only when the tests run.
const QStringList htmlViews = {"PaymentDetaili", "InvPay", "PaymentDetailO", "OrderSale", "PaymentDetailVenO",
                               "POrderPay", "InvoiceDetailq", "OrderDetailq", "ReceiverDetailq", "PaymentDetailVenR",
                               "ReceivPay"};

// A customer whose name looks like markup, a vendor, an invoice of two
// lines with a 10 % discount, a purchase order with a fixed discount, an
// item receipt, and two payments of the invoice: 100 paid with 60 applied
// and 50 paid with 50 applied. Invoices 2 to 5 are there for the balances:
// one before the period, one waiting (status 1), one without a status and
// one sales receipt.
const char *const htmlRows = R"SQL(
INSERT INTO Company (CompanyKey, CompanyName, BillingAddress1, BillingAddress2, BillingAddress3, BillingAddress4,
  BillingAddress5, Phone1) VALUES (1,'Acme Trading',' 1 Main St ','Springfield','IL 62701','USA','Suite 5','555-0100');
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Main','Main Store');
INSERT INTO PaymentTerms (PKey, PaymentTerm) VALUES (1,'Net 30');
INSERT INTO ShipMethod (PKey, ShippingMethod) VALUES (1,'UPS Ground');
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName, BillingAddress1, BillingAddress2, BillingAddress3,
  BillingAddress4, Phone1) VALUES (1,'C-1','Tom','<b>Tom & Co</b>','9 Elm Rd','Shelbyville','','','555-0199');
INSERT INTO Vendor (VendorKey, VendorNomer, FullName, CompanyName, BillingAddress1, BillingAddress2, BillingAddress3,
  BillingAddress4, Phone1) VALUES (1,'V-1','Bolt','Bolt Supply','4 Dock St','Capital City','','','555-0142');
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, BarCode, Comments)
  VALUES (1,'BOLT','BOLT','BOLT','MFR-1','Hex bolt, zinc'),(2,'NUT','NUT','NUT','MFR-2','   ');
INSERT INTO Template (PKey, FormName, TemplateName, TemplateScreen) VALUES
 (1,'Invoice','Standard',
  'scrHead,check,0,1,Invoice' || char(13) || char(10) || 'scrHead,check,2,1,Bill to' || char(13) || char(10) ||
  'scrHead,check,3,1,Ship to' || char(13) || char(10) || 'scrHead,check,5,1,Date' || char(13) || char(10) ||
  'scrHead,check,6,1,Due Date' || char(13) || char(10) || 'scrHead,check,7,1,POrder No.' || char(13) || char(10) ||
  'scrHead,check,8,0,Sales Order No.' || char(13) || char(10) || 'scrHead,check,9,1,Ship Date' || char(13) || char(10) ||
  'scrHead,check,10,1,Payment Terms' || char(13) || char(10) || 'scrHead,check,11,1,FOB' || char(13) || char(10) ||
  'scrHead,check,12,1,Ship Via' || char(13) || char(10) || 'scrHead,check,13,1,Reference' || char(13) || char(10) ||
  'scrHead,check,14,1,Sales person' || char(13) || char(10) || 'scrHead,check,15,1,Comments' || char(13) || char(10) ||
  'scrHead,check,19,1,Paid Amount' || char(13) || char(10) || 'scrHead,check,20,1,Subtotal' || char(13) || char(10) ||
  'scrHead,check,21,1,Shipping' || char(13) || char(10) || 'scrHead,check,22,1,Tax' || char(13) || char(10) ||
  'scrHead,check,23,0,Tax2' || char(13) || char(10) || 'scrHead,check,24,1,Total' || char(13) || char(10) ||
  'scrHead,check,25,1,Balance Due' || char(13) || char(10) || 'scrHead,check,26,1,Item' || char(13) || char(10) ||
  'scrHead,check,27,1,Description' || char(13) || char(10) || 'scrHead,check,28,1,Tax' || char(13) || char(10) ||
  'scrHead,check,29,1,Quantity' || char(13) || char(10) || 'scrHead,check,30,1,Price' || char(13) || char(10) ||
  'scrHead,check,31,1,Amount' || char(13) || char(10) || 'scrHead,check,32,1,Serial' || char(13) || char(10) ||
  'scrHead,check,33,0,Location' || char(13) || char(10) || 'scrHead,check,35,1,Discount' || char(13) || char(10) ||
  'scrHead,check,42,1,Expiration' || char(13) || char(10)),
 (2,'POrder','Standard',
  'scrHead,check,0,1,Purchase Order' || char(13) || char(10) || 'scrHead,check,2,1,Bill to' || char(13) || char(10) ||
  'scrHead,check,3,1,Ship to' || char(13) || char(10) || 'scrHead,check,5,1,Date' || char(13) || char(10) ||
  'scrHead,check,6,1,Expected Date' || char(13) || char(10) || 'scrHead,check,10,1,Payment Terms' || char(13) || char(10) ||
  'scrHead,check,12,1,Ship Via' || char(13) || char(10) || 'scrHead,check,20,1,Subtotal' || char(13) || char(10) ||
  'scrHead,check,24,1,Total' || char(13) || char(10) || 'scrHead,check,25,1,Balance Due' || char(13) || char(10) ||
  'scrHead,check,26,1,Item' || char(13) || char(10) || 'scrHead,check,27,1,Description' || char(13) || char(10) ||
  'scrHead,check,28,0,Tax' || char(13) || char(10) || 'scrHead,check,53,1,Manufacturer' || char(13) || char(10) ||
  'scrHead,check,29,1,Quantity' || char(13) || char(10) || 'scrHead,check,30,1,Price' || char(13) || char(10) ||
  'scrHead,check,31,1,Amount' || char(13) || char(10) || 'scrHead,check,35,1,Discount' || char(13) || char(10));
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Status, Customer, Date, DateRequired, DateShip, BillAddress1, BillAddress2,
  ShipTo1, ShipTo2, POrder, FOB, ShipMethod, TermPkey, Terms, Notes, Salesperson, DiscountProc, Discount, SubTotal,
  Shipping, TaxRate, Tax, TaxRate2, Tax2, Total, BalanceDue, Comments, TemplateKey, Serialized, Warehouse)
 VALUES (1,'INV-1',0,0,1,'2026-01-05 00:00:00','2026-02-04 00:00:00','2026-01-06 00:00:00','Tom & Co',' 9 Elm Rd ',
  'Dock 2','Shelbyville','PO-77','Origin',1,1,'Net 30','Job 12','Ann',10,25,250,10,8.25,18.56,0,0,253.56,143.56,
  'Thank you & see you',1,0,1),
  (2,'INV-0',0,0,1,'2025-12-20 00:00:00',NULL,NULL,'','','','','','',NULL,NULL,'','','',0,0,100,0,0,0,0,0,100,100,'',0,0,1),
  (3,'INV-W',0,1,1,'2026-01-03 00:00:00',NULL,NULL,'','','','','','',NULL,NULL,'','','',0,0,7,0,0,0,0,0,7,7,'',0,0,1),
  (4,'INV-N',0,NULL,1,'2026-01-04 00:00:00',NULL,NULL,'','','','','','',NULL,NULL,'','','',0,0,9,0,0,0,0,0,9,9,'',0,0,1),
  (5,'SR-1',1,0,1,'2026-01-04 00:00:00',NULL,NULL,'','','','','','',NULL,NULL,'','','',0,0,11,0,0,0,0,0,11,0,'',0,0,1);
INSERT INTO InvoiceDetail (InvDetKey, InvNomer, InvKey, ProductKey, ProductCode, Description, Taxable, Quantity, UnitPrice,
  Extention, Serial, Warranty, Warehouse) VALUES
  (1,'INV-1',1,1,'BOLT','Bolt M8','Y',2,100,200,'S-100','2027-01-31 00:00:00',1),
  (2,'INV-1',1,2,'NUT','Nut <small> & washer','N',0.5,100,50,NULL,NULL,1);
INSERT INTO POrder (POrdKey, POrdNomer, Vendor, Date, DateRequired, BillAddress1, ShipTo1, ShipMethod, TermPkey, Terms,
  DiscountProc, Discount, SubTotal, Shipping, Total, BalanceDue, Comments, TemplateKey, Status)
 VALUES (1,'PO-1',1,'2026-01-07 00:00:00','2026-01-21 00:00:00','Bolt Supply','Acme Trading',1,1,'Net 30',0,25,100,NULL,
  75,75,'Rush',2,0);
INSERT INTO POrderDetail (POrdDetKey, POrdNomer, POrdKey, ProductKey, ProductCode, Description, Taxable, Quantity, UnitPrice,
  Extention, Warehouse) VALUES (1,'PO-1',1,1,'BOLT','Bolt M8','N',10,10,100,1);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, Vendor, Date, DateReceived, VendorInv, POrdNomer, Terms, Notes,
  Salesperson, Total, Comments, Status, Serialized)
 VALUES (1,'R-1',1,'2026-01-12 00:00:00','2026-01-12 00:00:00','VI-9','PO-1','Net 30','','Bob',40,'Partial delivery',0,0);
INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ProductCode, Description, Taxable, ToDayReceiv, Costs,
  Warehouse) VALUES (1,'R-1',1,'BOLT','Bolt M8','N',4,10,1);
INSERT INTO Payment (PaymentKey, PaymentNomer, Customer, Date, DatePaid, PaidAmount, Total, Deposit, PaymentKind,
  CreditCard, Comments, Status) VALUES
  (1,'P-1',1,'2026-01-10 00:00:00','2026-01-10 00:00:00',100,60,40,'Check','CHK 123','Part now',0),
  (2,'P-2',1,'2026-01-20 00:00:00','2026-01-21 00:00:00',50,50,0,'Cash','','',0);
INSERT INTO PaymentDetail (PayDetKey, PaymentNomer, InvKey, Payment, InvNomer, Date, BalanceDue, PaidAmount, Notes) VALUES
  (1,'P-1',1,'Invoice','INV-1','2026-01-05 00:00:00',253.56,60,'first part'),
  (2,'P-2',1,'Invoice','INV-1','2026-01-05 00:00:00',193.56,50,'');
)SQL";

// The fixture with real CR LF pairs in the screen templates.
QString fixtureSql()
{
    // Matches from the closing quote of one template line to the opening quote of the next, so two
    // SQL literals become one with a real CR LF inside. The \s* also spans the line breaks of the
    // raw string, where a template line continues on the next source line.
    static const QRegularExpression between(QStringLiteral("'\\s*\\|\\|\\s*char\\(13\\)\\s*\\|\\|\\s*char\\(10\\)\\s*\\|\\|\\s*'"));
    // The last line of a template has no literal after it, only the bracket that closes the row.
    // That bracket is part of the match, so the replacement has to put back both the quote and the
    // bracket.
    static const QRegularExpression last(QStringLiteral("'\\s*\\|\\|\\s*char\\(13\\)\\s*\\|\\|\\s*char\\(10\\)\\)"));
    // With both replacements done, no char() call and no || is left in the script, so the engine
    // needs to understand neither. A new template row has to end its lines in the same form, or
    // the expressions will pass over it.
    return QString::fromUtf8(htmlRows).replace(between, QStringLiteral("\r\n")).replace(last, QStringLiteral("\r\n')"));
}

// QFINDTESTDATA gives an empty string when it finds no such file. Opening that fails, and
// compareWithGolden then reports the golden file as missing by its name.
QString goldenPath(const QString &name)
{
    return QFINDTESTDATA("data/" + name);
}

// The page as written to a file (its code page and the closing CR LF).
QByteArray fileBytes(const QString &page)
{
    // The code page is read from the page's own text, so the bytes agree with what the page
    // declares. The CR LF is added here because the page itself stops at </html>, which
    // goldenPages checks before it comes here.
    return HtmlFile::encode(page + "\r\n", HtmlFile::declaredCodePage(page));
}

// The QtTest checks in here return from this helper and not from the test that called it. A caller
// that does more work afterwards would run on past a failure, so this should stay the last step of
// a test.
void compareWithGolden(const QString &page, const QString &name)
{
    const QByteArray bytes = fileBytes(page);
    // Built from the source path and not with goldenPath, which finds only files that already
    // exist. This way a golden file for a new page can be written the first time.
    const QString path = QDir(QFileInfo(QString::fromUtf8(__FILE__)).absolutePath()).filePath("data/" + name);
    // The variable only has to be set; its value is not looked at. Each engine's row writes the
    // file again and then reads it back, so only a later run without the variable holds both
    // engines against one file.
    if (qEnvironmentVariableIsSet("TRO_WRITE_GOLDEN")) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    // The QFile used for writing has gone out of scope by now, which closed it and flushed its
    // data. Reading while it was still open could miss the end of the page.
    QFile f(goldenPath(name));
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable("missing golden file " + name));
    const QByteArray golden = f.readAll();
    if (bytes != golden) {
        const QList<QByteArray> a = bytes.split('\n'), b = golden.split('\n');
        // Stops at the first differing line and counts from 1, as an editor does. Only the lines
        // both sides have are walked; when one side merely goes on longer, the loop finds nothing
        // and the message about lengths is used. Latin-1 shows each byte as one character,
        // whatever the page's code page.
        for (int i = 0; i < qMin(a.size(), b.size()); ++i)
            if (a[i] != b[i])
                QFAIL(qPrintable(QStringLiteral("%1 line %2:\n got: %3\nwant: %4")
                                     .arg(name).arg(i + 1).arg(QString::fromLatin1(a[i]), QString::fromLatin1(b[i]))));
        QFAIL(qPrintable(name + ": lengths differ"));
    }
}

// The texts of a page as a reader sees them, one a line: each tag ends a
// text, the characters written as entities read back, blank texts left out.
QStringList shownTexts(QString page)
{
    // Tags must go before entities are read back. The customer's name is written as &lt;b&gt;Tom
    // &amp; Co&lt;/b&gt;; decoded first, its brackets would look like tags and be stripped, and
    // the name would lose characters a reader sees.
    page.replace(QRegularExpression(QStringLiteral("<[^>]*>")), QStringLiteral("\n"));
    page.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    page.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    // &amp; is read back last. Earlier, a text written as &amp;lt; would turn into &lt; and then
    // into a bracket, decoding it twice.
    page.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    QStringList shown;
    // Line breaks in the page source split texts just as tags do. Entries are trimmed, so a name
    // printed after two blanks compares equal to the bare name.
    for (const QString &text : page.split(u'\n'))
        if (!text.trimmed().isEmpty())
            shown << text.trimmed();
    return shown;
}

// Whether `wanted` stand in `shown` in their order (other texts between).
bool inOrder(const QStringList &shown, const QStringList &wanted)
{
    // The index from which the next wanted text is searched. For shown {"Bill to:", "x", "Tom &
    // Co"} and wanted {"Bill to:", "Tom & Co"}, the first is found at 0, the search goes on from
    // 1, and the second is found at 2.
    qsizetype at = 0;
    for (const QString &w : wanted) {
        // Compares whole entries, not parts of them: "IL" does not match "IL 62565".
        at = shown.indexOf(w, at);
        if (at < 0)
            return false;
        // Steps past the match, so a text wanted twice must be shown twice. Without it the same
        // entry would satisfy both.
        ++at;
    }
    // An empty list of wanted texts also ends here and counts as found.
    return true;
}

}

// The tests share no members: each one builds its own fixture and renders from it. What they do
// share is the process-wide state set in initTestCase, so a test that changes the locale or a
// Module1 setting would have to put it back.
class TestHtmlPages : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here are global test data, so QtTest runs every test function once for each of
    // them, multiplied by the function's own rows. The tests read the current one with
    // TRO_FETCH_GLOBAL_ENGINE.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        // The default locale would otherwise come from the machine running the tests. Pinned to US
        // English, 5 January 2026 prints as 1/5/26 in a short date, and the expected texts below
        // spell it so.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Two decimals give amounts such as 253.56 and 11.00. These are global variables and must
        // be set before the first page is rendered.
        Module1::AmountDecimals = 2;
        Module1::PriceDecimals = 2;
        Module1::FontCharset = 0;
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }

    void goldenPages_data();
    void goldenPages();
    void salesPageFigures();
    void nothingToRender();
    void documentPageMissingKeySpoilsPage();
    void documentPageUsesItemComments();
    void documentPageHiddenColumns();
    void statementFigures();
    void statementDepositHidden();
    void statementNamesAPerson_data();
    void statementNamesAPerson();
    void pagesPrintTheWholeAddress_data();
    void pagesPrintTheWholeAddress();
    void customerBalanceAtDate_data();
    void customerBalanceAtDate();
};

// Each name needs a branch in goldenPages. One without a branch leaves the page empty and fails
// the check for </html> before any file is compared.
void TestHtmlPages::goldenPages_data()
{
    QTest::addColumn<QString>("name");
    for (const char *n : {"invoice.htm", "porder.htm", "receiver.htm", "statement.htm", "payment.htm", "fixedinvoice.htm"})
        QTest::newRow(n) << QString::fromLatin1(n);
}

void TestHtmlPages::goldenPages()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, name);
    // Declared before the fixture, so it is destroyed after it and stays in place for as long as
    // the fixture exists.
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, htmlViews);
    fx.script(fixtureSql());
    QString page;
    // Invoice 1 is rendered in two ways over these rows: with screen template 1 for invoice.htm,
    // and without a template key through DocumentHtml for fixedinvoice.htm. The two golden files
    // are meant to differ.
    if (name == "invoice.htm")
        page = Module1::SalesDocumentHtml(1, "Invoice", 1);
    else if (name == "porder.htm")
        page = Module1::POrderHtml(2, "POrder", 1);
    else if (name == "receiver.htm")
        page = Module1::DocumentHtml("Receiver", {1});
    else if (name == "fixedinvoice.htm")
        page = Module1::DocumentHtml("Invoice", {1});
    else if (name == "statement.htm")
        page = Module1::StatementHtml("Customer", "01/01/26", "01/31/26", {1});
    else if (name == "payment.htm")
        page = Module1::PaymentReceiptHtml("Payment", {1});
    // Catches an empty page, which the renderers return when there is nothing to show. With
    // TRO_WRITE_GOLDEN set, it also keeps such a page from overwriting a golden file.
    QVERIFY(page.endsWith("</html>"));
    compareWithGolden(page, name);
}

// The stored figures of invoice 1 fit together: lines of 200 and 50 make 250, less the discount of
// 25, plus shipping of 10 and tax of 18.56, gives 253.56. Change one of them in the rows and the
// others, the texts below and the golden files have to follow.
void TestHtmlPages::salesPageFigures()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, htmlViews);
    fx.script(fixtureSql());
    const QString page = Module1::SalesDocumentHtml(1, "Invoice", 1);
    // The cell markup as the page writes it, including the blank after SIZE=. The checks search
    // for exact text, so single and double blanks matter here and in the fragments around it.
    const QString f4 = R"(<FONT FACE="Arial" SIZE= 4>%1</FONT>)";
    // Discount 10 % giving 25, quantities as plain numbers, the tax rate.
    QVERIFY(page.contains("<TD  align=center>" + f4.arg(" 10 %") + "</TD>"));
    // The amount is 10 % of 250. It prints with a blank in front and without decimals, unlike the
    // two-decimal amounts.
    QVERIFY(page.contains("<TD valign=top align=right>" + f4.arg(" 25") + "</TD></TR>"));
    // Quantity 0.5 prints without its leading zero. Both quantities have a blank in front.
    QVERIFY(page.contains(f4.arg(" 2") + "</TD>\r\n") && page.contains(f4.arg(" .5") + "</TD>\r\n"));
    QVERIFY(page.contains(f4.arg("8.250 %")));
    // Paid from the approved payments, balance as stored.
    QVERIFY(page.contains(f4.arg("Paid Amount") + "</B></TD><TD  valign=top align=right>" + f4.arg("110.00")));
    // The 110.00 just checked is the sum of the applied parts, 60 + 50, and not the 150 that was
    // paid. It fits the stored balance: 253.56 - 110 = 143.56.
    QVERIFY(page.contains(f4.arg("143.56")));
    // Values from the database are escaped, never markup.
    QVERIFY(page.contains("&lt;b&gt;Tom &amp; Co&lt;/b&gt;"));
    QVERIFY(page.contains("Nut &lt;small&gt; &amp; washer"));
    // The escaped form could be present together with a raw copy elsewhere on the page, so the raw
    // form is ruled out separately.
    QVERIFY(!page.contains("<b>Tom"));
    // Serial and expiration after the description; none for a line without them.
    QVERIFY(page.contains(f4.arg("Bolt M8 / S-100 / 1/31/27")));
    // The second line has neither a serial nor an expiration, yet the first separator still
    // prints, with nothing after it.
    QVERIFY(page.contains(f4.arg("Nut &lt;small&gt; &amp; washer / ")));

    // A sales receipt gets an invoice's page.
    const QString receipt = Module1::SalesDocumentHtml(1, "SaleReceipt", 5);
    // Document 5 is the Invoice row with TxnType 1 and a total of 11. It is drawn with the
    // invoice's template 1, as there is no other template for it in the rows.
    QVERIFY(receipt.contains(f4.arg("SR-1")) && receipt.contains(f4.arg("11.00")));

    // A sales order shows its paid amount; an estimate never has one.
    fx.exec("INSERT INTO SOrder (InvKey, InvNomer, Customer, Date, Total, BalanceDue, TemplateKey, Status) "
            "VALUES (1,'SO-1',1,'2026-01-02 00:00:00',80,50,1,0)");
    // This line has InvKey 1, just like the two lines that pay invoice 1; only Payment = 'Order'
    // tells them apart. A lookup by key alone would give 60 + 50 + 30 = 140 and not the 30.00
    // expected next.
    fx.exec("INSERT INTO PaymentDetail (PayDetKey, PaymentNomer, InvKey, Payment, InvNomer, PaidAmount) "
            "VALUES (3,'P-2',1,'Order','SO-1',30)");
    QVERIFY(Module1::SalesDocumentHtml(1, "Order", 1).contains(f4.arg("30.00")));
    fx.exec("INSERT INTO Estimate (InvKey, InvNomer, Customer, Date, Total, TemplateKey) "
            "VALUES (1,'E-1',1,'2026-01-02 00:00:00',80,1)");
    const QString estimate = Module1::SalesDocumentHtml(1, "Estimate", 1);
    // Template 1 asks for the paid amount (item 19 is switched on), but for an estimate both
    // caption and value come out empty. The table row itself stays.
    QVERIFY(estimate.contains("<TR><TD></TD><TD></TD><TD colspan=2 valign=top align=right><B>" + f4.arg("")
                              + "</B></TD><TD  valign=top align=right>" + f4.arg("") + "</TD></TR>"));
}

void TestHtmlPages::nothingToRender()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, htmlViews);
    fx.script(fixtureSql());
    // QString compares a null and an empty string as equal, so these checks accept either. The
    // causes differ: template key 0, a kind that is not rendered, a document that does not exist,
    // or a form name that does not belong to the function.
    QCOMPARE(Module1::SalesDocumentHtml(0, "Invoice", 1), QString());
    QCOMPARE(Module1::SalesDocumentHtml(1, "WorkOrder", 1), QString());
    QCOMPARE(Module1::SalesDocumentHtml(1, "Invoice", 99), QString());
    QCOMPARE(Module1::POrderHtml(2, "Invoice", 1), QString());
    QCOMPARE(Module1::DocumentHtml("Estimate", {1}), QString());
    // One missing payment empties the whole result, although payment 1 alone would give a page.
    QCOMPARE(Module1::PaymentReceiptHtml("Payment", {1, 99}), QString());
    QCOMPARE(Module1::StatementHtml("Item", "01/01/26", "01/31/26", {1}), QString());
    // A template key whose row is gone is an error for the caller to show.
    QVERIFY_THROWS_EXCEPTION(std::exception, Module1::SalesDocumentHtml(7, "Invoice", 1));
    // A first date written as year-month-day throws as well; the renderer expects month/day/year.
    QVERIFY_THROWS_EXCEPTION(std::exception, Module1::StatementHtml("Customer", "2026-01-01", "01/31/26", {1}));
    // Without a company row a statement has nothing to show.
    fx.exec("DELETE FROM Company");
    // goldenPages gets a full page from these same arguments, so the deleted company row is the
    // only difference.
    QCOMPARE(Module1::StatementHtml("Customer", "01/01/26", "01/31/26", {1}), QString());
}

void TestHtmlPages::documentPageMissingKeySpoilsPage()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, htmlViews);
    fx.script(fixtureSql());
    const QString one = Module1::DocumentHtml("Invoice", {1});
    // Shows that invoice 1 renders by itself, so the empty result that follows can only come from
    // key 42.
    QVERIFY(one.contains("INV-1"));
    QCOMPARE(Module1::DocumentHtml("Invoice", {1, 42}), QString());
    // Two documents make two tables in one page.
    const QString two = Module1::DocumentHtml("Invoice", {1, 2});
    // Invoice 2 has no detail lines and still gets its own table. Both tables stand inside one
    // html element, so the page frame is written once and not for each document.
    QCOMPARE(two.count("<TABLE "), 2);
    QCOMPARE(two.count("<html>"), 1);
}

void TestHtmlPages::documentPageUsesItemComments()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, htmlViews);
    fx.script(fixtureSql());
    const QString f4 = R"(<FONT FACE="Arial" SIZE= 4>%1</FONT>)";
    QVERIFY(Module1::DocumentHtml("Invoice", {1}).contains(f4.arg("Bolt M8")));
    // Switches the printed text from the invoice line's description to the item's comments. The
    // page rendered just before still had the description, so the setting has to be read anew for
    // each page and not kept from the first.
    modINI::WriteIniValue(PrintSettings::defaultFile(), "Invoice", "Check10", "1");
    const QString page = Module1::DocumentHtml("Invoice", {1});
    QVERIFY(page.contains(f4.arg("Hex bolt, zinc")));
    QVERIFY(!page.contains(f4.arg("Bolt M8")));
    // The second item's comments are three blanks. Taken as they are, they would print an empty
    // description.
    QVERIFY(page.contains(f4.arg("Nut &lt;small&gt; &amp; washer"))); // blank comments keep the description
}

void TestHtmlPages::documentPageHiddenColumns()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, htmlViews);
    fx.script(fixtureSql());
    const QString file = PrintSettings::defaultFile();
    // The value 1 under such a key hides a part of the page; the checks below look for the item
    // code, the tax rate and the shipping caption being gone.
    for (const char *key : {"Check0", "Check1", "Check8", "Check13", "Check14"})
        modINI::WriteIniValue(file, "Invoice", key, "1");
    modINI::WriteIniValue(file, "Invoice", "Check9", "2"); // not 1: the total stays
    modINI::WriteIniValue(file, "Invoice", "Label17", "");  // stored empty: prints empty
    const QString page = Module1::DocumentHtml("Invoice", {1});
    const QString f4 = R"(<FONT FACE="Arial" SIZE= 4>%1</FONT>)";
    // The description takes over the room of the hidden columns through colspan=3, which keeps the
    // cells after it under their headings.
    QVERIFY(page.contains("<TR><TD colspan=3 align=left>" + f4.arg("Bolt M8") + "</TD>\r\n<TD  align=right>"));
    QVERIFY(!page.contains(f4.arg("BOLT")));
    QVERIFY(!page.contains(f4.arg("8.250 %")));
    QVERIFY(!page.contains(f4.arg("Shipping:")));
    // The total's caption is empty because Label17 was stored empty, but the cell and the amount
    // beside it remain. An empty stored label therefore differs from one that was not stored,
    // which keeps its default.
    QVERIFY(page.contains("<TD  valign=top align=right><B>" + f4.arg("") + "</B></TD><TD  valign=top align=right>"
                          + f4.arg("253.56")));
    QVERIFY(Module1::FixedColumnHidden("Invoice", " code "));
    QVERIFY(Module1::FixedColumnHidden("Invoice", "anything else")); // Check1
    // Only the value 1 hides a column. Check9 was stored as 2, so the total still counts as shown.
    QVERIFY(!Module1::FixedColumnHidden("Invoice", "TOTAL"));
}

void TestHtmlPages::statementFigures()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, htmlViews);
    fx.script(fixtureSql());
    // The period starts on the day of invoice 1 itself, so that invoice belongs to the period and
    // not to the beginning balance.
    const QString page = Module1::StatementHtml("Customer", "01/05/26", "01/31/26", {1});
    const QString f4 = R"(<FONT FACE="Arial" SIZE= 4>%1</FONT>)";
    // The period in the pinned locale's short dates.
    QVERIFY(page.contains(f4.arg("1/5/26")));
    // The default caption " to: " keeps its trailing blank; the date follows
    // after the page's own blank.
    QVERIFY(page.contains(f4.arg(" to:  1/31/26")));
    // Beginning: every document before the first date (7 + 9 + 11 + 100).
    // Current: every document up to the last date less the applied parts (60 + 50).
    QVERIFY(page.contains(f4.arg("127.00")));
    // The beginning balance of 127 plus invoice 1 at 253.56 makes 380.56; less the applied 110
    // that is 270.56. Waiting documents and the sales receipt count here, unlike in
    // CustomerBalanceAtDate.
    QVERIFY(page.contains(f4.arg("270.56")));
    // The invoice paid by two payment lines, and the payment totals 110 / 150 / 40.
    QVERIFY(page.contains("<TD  align=right>" + f4.arg("110.00") + "</TD>\r\n<TD  align=right>" + f4.arg("143.56")));
    // The totals are applied 60 + 50, paid 100 + 50 and deposit 40 + 0. The totals row has one
    // blank after TD where the detail rows have two.
    QVERIFY(page.contains("<TD align=right><B>110.00</B></TD>\r\n<TD align=right><B>150.00</B></TD>\r\n"
                          "<TD align=right><B>40.00</B></TD></TR>"));
    // A payment dated on the first date is listed but not in the beginning balance.
    fx.exec("UPDATE Payment SET Date='2026-01-05 00:00:00' WHERE PaymentKey=1");
    // If the payment counted as made before the period, the beginning balance would drop to 127 -
    // 60 = 67. Expecting 127.00 again pins the comparison as strictly before the first date.
    const QString moved = Module1::StatementHtml("Customer", "01/05/26", "01/31/26", {1});
    QVERIFY(moved.contains(f4.arg("127.00")) && moved.contains(f4.arg("P-1")));
    // A vendor's statement lists its receipts and its vendor payments.
    const QString vendor = Module1::StatementHtml("Vendor", "01/01/26", "01/31/26", {1});
    QVERIFY(vendor.contains(f4.arg("R-1")) && vendor.contains(f4.arg("Invoice #")));
    QVERIFY(vendor.contains(f4.arg("  Bolt Supply")));
}

void TestHtmlPages::statementDepositHidden()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, htmlViews);
    fx.script(fixtureSql());
    // The same key means something else in each section: under Invoice, Check10 switches to the
    // item comments, while under Customer it hides the deposit.
    modINI::WriteIniValue(PrintSettings::defaultFile(), "Customer", "Check10", "1");
    const QString page = Module1::StatementHtml("Customer", "01/01/26", "01/31/26", {1});
    const QString f4 = R"(<FONT FACE="Arial" SIZE= 4>%1</FONT>)";
    // The deposit cells stay, empty: each payment row ends in an empty cell.
    QVERIFY(page.contains("<TD  align=right>" + f4.arg("100.00") + "</TD>\r\n<TD  align=right></TD></TR>"));
    QVERIFY(page.contains("<TD align=right><B>150.00</B></TD>\r\n<TD align=right><B></B></TD></TR>"));
    QVERIFY(!page.contains(f4.arg("Deposit")));
    // One empty cell for each of the two payments. The totals row is not counted, as its markup
    // has a single blank and bold tags.
    QCOMPARE(page.count("<TD  align=right></TD></TR>"), 2);
}

void TestHtmlPages::statementNamesAPerson_data()
{
    QTest::addColumn<QString>("kind");
    // Pasted into the UPDATE as it stands, so a text has to bring its own quotes while NULL goes
    // without them.
    QTest::addColumn<QString>("companyName"); // SQL value of the partner's company name
    QTest::addColumn<QString>("name");        // printed after "Customer: "
    QTest::newRow("customer, no company name") << "Customer" << "NULL" << "Tom";
    QTest::newRow("vendor, blank company name") << "Vendor" << "'   '" << "Bolt";
    QTest::newRow("vendor, company name") << "Vendor" << "'Bolt Supply'" << "Bolt Supply";
}

// The partner block names a partner kept under a person's name (no company
// name) by its full name, and a company by its company name.
void TestHtmlPages::statementNamesAPerson()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, kind);
    QFETCH(QString, companyName);
    QFETCH(QString, name);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, htmlViews);
    fx.script(fixtureSql());
    // The kind serves as the table name too. There is no WHERE, which is enough because the rows
    // hold one customer and one vendor.
    fx.exec(QStringLiteral("UPDATE %1 SET CompanyName = %2").arg(kind, companyName));
    const QString page = Module1::StatementHtml(kind, "01/01/26", "01/31/26", {1});
    const QString f4 = R"(<FONT FACE="Arial" SIZE= 4>%1</FONT>)";
    // The caption reads "Customer: " on a vendor's statement too, and two blanks stand before the
    // name.
    QVERIFY2(page.contains("<B>" + f4.arg("Customer: ") + "</B></TD><TD colspan=4>" + f4.arg("  " + name) + "</TD></TR>"),
             qPrintable(page));
}

// The expected lines are compared after shownTexts, so they are written trimmed and unescaped: the
// stored ' 9 Elm Rd ' is expected as "9 Elm Rd", and "Tom & Co" with a plain ampersand.
void TestHtmlPages::pagesPrintTheWholeAddress_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("update");   // what the address holds
    QTest::addColumn<QString>("caption");  // the caption the lines follow
    QTest::addColumn<QStringList>("lines"); // the address lines, in order
    // Shared by the item receipt and the vendor statement. Two filled address lines plus city,
    // state, postal code and country make six parts, expected as five texts with the last two
    // joined: "62701, USA".
    const QString vendor = QStringLiteral("UPDATE Vendor SET BillingCity='Springfield', BillingState='IL', "
                                          "BillingPostalCode='62701', BillingCountry='USA' WHERE VendorKey=1");
    QTest::newRow("invoice: its own bill-to lines")
        << "Invoice"
        << "UPDATE Invoice SET BillAddress3='Shelbyville', BillAddress4='IL 62565', BillAddress5='USA' WHERE InvKey=1"
        << "Bill to:" << QStringList{"Tom & Co", "9 Elm Rd", "Shelbyville", "IL 62565", "USA"};
    QTest::newRow("invoice: its own five ship-to lines")
        << "Invoice"
        << "UPDATE Invoice SET ShipTo3='Gate 4', ShipTo4='Springfield IL 62701', ShipTo5='USA' WHERE InvKey=1"
        << "Ship to:" << QStringList{"Dock 2", "Shelbyville", "Gate 4", "Springfield IL 62701", "USA"};
    // BillAddress3 is not set, which leaves a gap in the middle. The fourth and fifth lines must
    // still print after it.
    QTest::newRow("purchase order: its own bill-to lines")
        << "POrder"
        << "UPDATE POrder SET BillAddress2='4 Dock St', BillAddress4='Capital City', BillAddress5='CA 90001 USA' "
           "WHERE POrdKey=1"
        << "Bill to:" << QStringList{"Bolt Supply", "4 Dock St", "Capital City", "CA 90001 USA"};
    QTest::newRow("item receipt: the vendor's whole address")
        << "Receiver" << vendor << "Bill to:" << QStringList{"4 Dock St", "Capital City", "Springfield", "IL", "62701, USA"};
    // No country is set here, so the postal code stands alone. The telephone number is expected
    // after the address.
    QTest::newRow("customer statement")
        << "Customer"
        << "UPDATE Customer SET BillingCity='Springfield', BillingState='IL', BillingPostalCode='62565' WHERE CustomerKey=1"
        << "Customer:" << QStringList{"9 Elm Rd", "Shelbyville", "Springfield", "IL", "62565", "555-0199"};
    QTest::newRow("vendor statement")
        << "Vendor" << vendor << "Customer:"
        << QStringList{"4 Dock St", "Capital City", "Springfield", "IL", "62701, USA", "555-0142"};
}

// The HTML page of a document prints the bill-to and ship-to lines its
// printed fixed page prints: the document's own five, and for an item
// receipt, which keeps none, the vendor's whole address. A statement prints
// the partner's whole address. A whole address is packed as an invoice packs
// it: lines 1 to 4, then city, state, postal code and country.
void TestHtmlPages::pagesPrintTheWholeAddress()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, kind);
    QFETCH(QString, update);
    QFETCH(QString, caption);
    QFETCH(QStringList, lines);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, htmlViews);
    fx.script(fixtureSql());
    fx.exec(update);
    // Customer and Vendor name a partner and need a period; the other kinds name a document. The
    // purchase order goes through DocumentHtml here, not through the template page of POrderHtml.
    const bool statement = kind == QLatin1String("Customer") || kind == QLatin1String("Vendor");
    const QString page = statement ? Module1::StatementHtml(kind, "01/01/26", "01/31/26", {1})
                                   : Module1::DocumentHtml(kind, {1});
    const QStringList shown = shownTexts(page);
    // The caption is put in front of the lines, so a match above it on the page does not count.
    // Other texts may stand between the lines, so this checks their order and not that they are
    // adjacent. A failure prints every text of the page.
    QVERIFY2(inOrder(shown, QStringList{caption} + lines), qPrintable(shown.join(u'|')));
}

void TestHtmlPages::customerBalanceAtDate_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("inclusive");
    QTest::addColumn<double>("balance");
    // The second column decides whether documents dated on the day itself count. Without them only
    // invoice 2 is left, with 100; with them invoice 1 adds 253.56, which makes 353.56.
    QTest::newRow("before the invoice's day") << "01/05/26" << false << 100.0;
    QTest::newRow("on the invoice's day") << "01/05/26" << true << 353.56;
    // The payment of 100 with 60 applied lowers the balance by 100.
    QTest::newRow("after the first payment") << "01/10/26" << true << 253.56;
    // The full amounts paid are taken off, 353.56 - 100 - 50 = 203.56, where the statement takes
    // off only the applied 60 and 50.
    QTest::newRow("after both payments") << "01/31/26" << true << 203.56;
    QTest::newRow("four-digit year") << "01/31/2026" << true << 203.56;
    // The oldest document is from December 2025, so nothing counts yet and the balance is zero,
    // not an error.
    QTest::newRow("before everything") << "01/01/20" << true << 0.0;
}

// Balances are compared as whole cents. Sums of doubles such as 100 + 253.56 may differ from the
// written value in their last binary digits, and a direct comparison would fail on that.
void TestHtmlPages::customerBalanceAtDate()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, date);
    QFETCH(bool, inclusive);
    QFETCH(double, balance);
    SharedConnectionFixture fx(engine, htmlViews);
    fx.script(fixtureSql());
    // Waiting (1), status-less invoices and the sales receipt never count.
    QCOMPARE(qRound64(Module1::CustomerBalanceAtDate(1, date, inclusive) * 100), qRound64(balance * 100));
}

// TestHtmlPages is declared with Q_OBJECT in a .cpp file, so the moc output has to be included
// after the class. Without that include its meta-object code would be missing when the program is
// linked.
TRO_TEST_MAIN(TestHtmlPages)
#include "tst_htmlpages.moc"
