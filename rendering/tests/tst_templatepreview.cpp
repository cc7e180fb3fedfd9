// Documents laid out from their print layout text into the page model, on
// both engines: the document loop over the print keys, the head band's page
// moves, the data sources, the item band's page breaks and growing rows, the
// footer's cut lines, the template statement's rows, return tickets and item
// labels on sheets.
#include "core/Module1.h"
#include "core/Money.h"
#include "database/views/ViewCatalogue.h"
#include "platform/Ini.h"
#include "rendering/TemplatePreview.h"
#include "rendering/tests/TestLayouts.h"
#include "templates/catalogue/TemplateFields.h"
#include "templates/defaults/DefaultLayouts.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QtTest>

using namespace Rendering;
using TestLayouts::Text;

namespace {

// The views the record and payments queries read, with the views they read.
QStringList previewViews()
{
    // The list names just the views the queries read directly, and viewsWithTheirSources adds the
    // views those are built on. Each test hands the result to its SharedConnectionFixture, so a
    // test for a kind whose query reads a further view needs that view named here first.
    return viewsWithTheirSources({QStringLiteral("InvPay"), QStringLiteral("OrderSale"), QStringLiteral("POrderPay"),
                        QStringLiteral("ReceivPay"), QStringLiteral("CustomerBalance"), QStringLiteral("VendorBalance"),
                        QStringLiteral("PaymentDetaili")});
}

// The rows differ in ways the tests rely on. Invoice 20 is in currency 2, whose symbol stands
// after the amount, and invoice 21 in currency 1, whose symbol stands before it. Invoice 21 has
// the higher key but the earlier date, so key order and date order differ. Its TemplateKey 77 has
// no template, and the three detail lines have a filled, an empty and a Null Serial.
const char *const previewRows = R"SQL(
INSERT INTO Company (CompanyKey, CompanyName, BillingAddress1, Phone1) VALUES (1,'Tarvik Shop','1 Harbour Rd','555-0100');
INSERT INTO Currencies (PKey, CurrCode, CurrSymbol, SymbolPos, ExchangeRate) VALUES (1,'USD','$',0,1),(2,'EUR','EU',1,1);
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName) VALUES (13,'C-13','Ann','Ann Ltd');
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, Weight) VALUES (1,'BOLT','BOLT','BOLT',2.5),(2,'NUT','NUT','NUT',1);
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, CurrKey, Total, TemplateKey)
  VALUES (20,'1005',0,'2024-01-10 00:00:00',13,0,2,1234.5,1),(21,'1006',0,'2024-01-05 00:00:00',13,0,1,99,77);
INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Description, Quantity, UnitPrice, Extention, InvKey, Serial)
  VALUES (31,'1005',1,'BOLT','Bolt',2,1.5,3,20,'SN1'),(32,'1005',2,'NUT','Nut',3,1,3,20,''),(33,'1006',2,'NUT','Nut',1,99,99,21,NULL);
)SQL";

// Every column a page of a payment, a vendor payment, a return ticket or a
// customer statement reads, filled: customer 13 and vendor 7 (their numbers
// as their full names), an invoice and a receipt of 1,300.00 each paid
// 1,250.50 by payment P-1 of each side (Check, 10.00 more as a deposit), and
// return ticket 60 of the customer that links the invoice.
const char *const catalogueRows = R"SQL(
INSERT INTO Company (CompanyKey, CompanyName, BillingAddress1, BillingAddress2, BillingAddress3, BillingAddress4,
  BillingAddress5, Phone1, Phone2, Email) VALUES (1,'Our Co','O1','O2','O3','O4','O5','555-1','555-2','our@co.example');
INSERT INTO Currencies (PKey, CurrCode, CurrSymbol, SymbolPos, ExchangeRate) VALUES (1,'USD','$',0,1);
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (2,'Back','Back Room');
INSERT INTO PaymentMethod (PKey, PaymentMethod) VALUES (3,'Check');
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName, BillingAddress1, BillingAddress2,
  BillingAddress3, BillingAddress4, Phone1, Phone2, ShippAddress1, ShippAddress2, ShippAddress3, ShippAddress4, Email,
  Web, BillingCity, BillingState, BillingPostalCode, BillingCountry)
  VALUES (13,'C-13','C-13','Ann Ltd','B1','B2','B3','B4','P1','P2','S1','S2','S3','S4','ann@example.com','ann.example',
          'Riga','LV','1010','Latvia');
INSERT INTO Vendor (VendorKey, VendorNomer, FullName, CompanyName, BillingAddress1, BillingAddress2, BillingAddress3,
  BillingAddress4) VALUES (7,'V-7','V-7','Vend Inc','VB1','VB2','VB3','VB4');
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, CurrKey, Total, Comments)
  VALUES (20,'1005',0,'2026-09-23 00:00:00',13,0,1,1300,'Invoice note');
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, Vendor, Status, CurrKey, Total, Date)
  VALUES (53,'R-1',7,0,1,1300,'2026-09-23 00:00:00');
INSERT INTO Payment (PaymentKey, PaymentNomer, Date, DatePaid, Customer, PaidAmount, Total, Deposit, Status, CurrKey,
  PaymentMethod, ExchangeRate, CreditCard, KeyCode, Comments)
  VALUES (40,'P-1','2026-09-24 00:00:00','2026-09-25 00:00:00',13,1260.5,1250.5,10,0,1,3,1,'CHK 100','Counter',
          'Paid at the counter');
INSERT INTO PaymentDetail (PayDetKey, PaymentNomer, InvKey, PaidAmount, InvNomer, Payment, Status, Date, BalanceDue,
  Notes) VALUES (1,'P-1',20,1250.5,'1005','Invoice',0,'2026-09-23 00:00:00',1300,'First part');
INSERT INTO PaymentVen (PaymentKey, PaymentNomer, Date, DatePaid, Customer, PaidAmount, Total, Deposit, Status, CurrKey,
  PaymentMethod, ExchangeRate, CreditCard, KeyCode, Comments)
  VALUES (42,'P-1','2026-09-24 00:00:00','2026-09-25 00:00:00',7,1260.5,1250.5,10,0,1,3,1,'CHK 100','Counter',
          'Paid at the counter');
INSERT INTO PaymentDetailVen (PayDetKey, PaymentNomer, InvKey, PaidAmount, InvNomer, Payment, Date, BalanceDue, Notes)
  VALUES (1,'P-1',53,1250.5,'R-1','Receive','2026-09-23 00:00:00',1300,'First part');
INSERT INTO CustomerRMA (InvKey, InvNomer, Customer, UnderWarranty, IssuedDate, ClosedDate, PurchaseDate, OpenedBy,
  ClosedBy, KeyCode, Warehouse, PurchaseInvoice, FirstName, LastName, CompanyName, ShippAddress1, ShippAddress2,
  ShippCity, ShippState, ShippCountry, ShippPostalCode, Comments)
  VALUES (60,'RMA-1',13,1,'2026-09-20 00:00:00','2026-09-21 00:00:00','2026-09-19 00:00:00','Opener','Closer',
          'Repairs',2,'1005','Ann','Smith','Ann Ltd','A1','A2','Riga','LV','Latvia','1010','Hinge broken');
INSERT INTO CustomerRMAdocs (PKey, RMAkey, DocName, InvKey, Comments) VALUES (1,60,'Sold',20,'Returned whole');
)SQL";

// The usual bands of a document: head 1000, item head 300, items 300, footer 500.
Text documentLayout()
{
    // In main the number is the band's height. In field and label the numbers are top, left,
    // height and width, the first two counted from the band's corner. Invoice 20 with its two
    // lines therefore has its head from 700, column titles from 1700, lines from 2000 and footer
    // from 2600 to 3100, well inside one page.
    return Text()
        .main(QStringLiteral("head"), 1000)
        .main(QStringLiteral("itemhead"), 300)
        .main(QStringLiteral("item"), 300)
        .main(QStringLiteral("footer"), 500)
        .field(QStringLiteral("picHead"), 100, 0, 300, 3000, QStringLiteral("aInvNomer"))
        .label(QStringLiteral("picItemHead"), 0, 0, 300, 2000, QStringLiteral("Description"))
        .field(QStringLiteral("picItem"), 0, 0, 300, 4000, QStringLiteral("dDescription"))
        .label(QStringLiteral("picFooter"), 100, 0, 300, 3000, QStringLiteral("Thank you"));
}

// One preview run: a fresh program folder, recorded message boxes, a page of
// 12000 by 10000 twips (page bottom 9300 with the default margins), English
// number settings.
struct Run
{
    // Members are built in this order and destroyed in reverse, so the program folder and the
    // dialog recorder exist before the preview is constructed and outlast it. Keep the preview
    // last.
    TestSupport::ProgramDir dir;
    // Message boxes raised during a load end up here instead of waiting for a click. Tests that
    // expect a clean run check that requests() is empty, and the others compare texts, titles and
    // icons.
    TestSupport::DialogRecorder dialogs;
    // The object under test. After load its public lists (PageTexts, PageShapes, PagePictures,
    // PageBarcodes) and PageCount hold the finished page model, which the tests read directly.
    TemplatePreview p;

    // The constructor only prepares the preview, and nothing is laid out until load. Between the
    // two a test can still change settings, the period, callbacks or ShowQty.
    explicit Run(const QString &kind = QStringLiteral("Invoice"), QSizeF page = QSizeF(12000, 10000))
    {
        // The kind picks the record query and the templates looked for: it has to match the
        // FormName given to addTemplate unless the document names its template by key.
        p.pbRegim = kind;
        // The page size is captured by value because the callback is kept in the preview and
        // called during load, after this constructor's parameter is gone. The int argument is
        // ignored, so each call gets the same size.
        p.printerPage = [page](int) { return page; };
        // With this locale and the two formats below, 1234.5 in a DecimalExt field reads 1,234.50
        // and January 10, 2024 in a Short Date field reads 1/10/24, whatever the machine's own
        // settings are.
        p.formats.Locale = QLocale(QLocale::English, QLocale::UnitedStates);
        p.formats.AmountFormat = QStringLiteral("###,##0.00");
        p.formats.PriceFormat = QStringLiteral("###,##0.00");
        // A fixed clock makes the aTimeNow field predictable: it prints as "Feb,03 2024 09:05".
        p.now = [] { return QDateTime(QDate(2024, 2, 3), QTime(9, 5)); };
    }
    // Writes one value to the settings file in this run's own program folder. The tests call it
    // before load, since the layout is done by the time load returns. A fresh folder per Run keeps
    // a setting from reaching the next test.
    void setting(const char *section, const char *key, const QString &value)
    {
        modINI::WriteIniValue(dir.file(QStringLiteral("Kestrova.ini")), QLatin1String(section), QLatin1String(key), value);
    }
    // The three lists go together by position: numbers[i] and quantities[i] belong to keys[i].
    // Numbers and quantities may be left out, as many tests do. Form_Load runs the whole layout
    // before it returns, so the page model can be checked right after this call.
    void load(const QList<qint32> &keys, const QStringList &numbers = {}, const QList<double> &quantities = {})
    {
        p.PrintKeys = keys;
        p.PrintNumbers = numbers;
        p.PrintQuantities = quantities;
        p.Form_Load();
    }
    // The text records whose text is t.
    QList<PageText> texts(const QString &t) const
    {
        // The match is exact, including case and blanks, so a text that was wrapped into several
        // records is found only by its single lines. The order is that of PageTexts, and callers
        // use value(0) to get a default record instead of a crash when nothing matched.
        QList<PageText> out;
        for (const PageText &r : p.PageTexts)
            if (r.Text == t)
                out << r;
        return out;
    }
    QStringList textsOfPage(qint32 page) const
    {
        // OnPage yields indexes into PageTexts for the page. Empty texts are dropped, so a field
        // that found no value leaves no gap in the list. Tests that need to see empty records walk
        // PageTexts themselves.
        QStringList out;
        for (qsizetype i : PageLists::OnPage(p.PageTexts, page))
            if (!p.PageTexts[i].Text.isEmpty())
                out << p.PageTexts[i].Text;
        return out;
    }
};

// Stores a layout as an active template. `key` is what an invoice's TemplateKey refers to, and
// `form` is the kind the template serves when it is looked up without a key. Call it before the
// load that should use the layout.
void addTemplate(const SharedConnectionFixture &fx, int key, const QString &form, const QString &layout)
{
    fx.exec(QStringLiteral("INSERT INTO Template (PKey, FormName, TemplateName, TemplatePrint, Inactive) VALUES (?,?,?,?,0)"),
            {key, form, form + QStringLiteral(" layout"), layout});
}

// The picture is 4 by 3, not square, so that a check of its size would also notice width and
// height being swapped. The buffer writes straight into `bytes`, which holds the whole PNG once
// save returns.
QByteArray pngBytes()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}

// The tests share one pattern: fetch the engine of the current global row, open a fixture with the
// views, insert rows and a layout, load a Run and compare the page model with positions worked out
// by hand. Positions are in twips and include the default margin of 700 at the left and top.
// Element 0 of each page list is a placeholder, so real records start at index 1 and expected
// sizes are one higher than the number of elements placed.
class tst_templatepreview : public QObject
{
    Q_OBJECT

private slots:
    // Rows added in initTestCase_data are global in Qt Test: each test function runs once per
    // engine row, multiplied by its own data rows. TRO_FETCH_GLOBAL_ENGINE reads the engine of the
    // current run.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    // AmountDecimals is a program-wide variable, so it is set again before each test and data row.
    // The expected totals with a currency sign, such as $2.68, depend on it being 2.
    void init() { Module1::AmountDecimals = 2; }
    // The fixtures share their connections between tests, so these are let go once, after the last
    // test, and not at the end of each one.
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }

    // Three keys, three cases: invoice 20 finds its own template by key, key 99 has no record and
    // is passed over without a message or a page, and invoice 21 names the absent template 77 and
    // falls back to the template of its kind.
    void documentsRunOnAcrossPages()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        SharedConnectionFixture fx(engine, previewViews());
        fx.script(QString::fromLatin1(previewRows));
        addTemplate(fx, 1, QStringLiteral("Invoice"), documentLayout());

        // Invoice A, a deleted invoice, invoice B whose template is gone.
        Run run;
        // The number 1004 belongs to the absent key 99. It has to stay in the list so that 1006
        // still lines up with key 21.
        run.load({20, 99, 21}, {QStringLiteral("1005"), QStringLiteral("1004"), QStringLiteral("1006")});
        QVERIFY2(run.dialogs.requests().isEmpty(), qPrintable(run.dialogs.texts().join(QLatin1Char('\n'))));
        // Two pages for three keys: a document begins on a page of its own, and the absent record
        // does not use one up.
        QCOMPARE(run.p.PageCount, 2);
        // The texts come in the order they were placed: head, column titles, the lines, footer.
        // The comparison covers the whole page, so a stray or repeated text fails as well as a
        // lost one.
        QCOMPARE(run.textsOfPage(1), (QStringList{QStringLiteral("1005"), QStringLiteral("Description"),
                                                  QStringLiteral("Bolt"), QStringLiteral("Nut"),
                                                  QStringLiteral("Thank you")}));
        QCOMPARE(run.textsOfPage(2), (QStringList{QStringLiteral("1006"), QStringLiteral("Description"),
                                                  QStringLiteral("Nut"), QStringLiteral("Thank you")}));
        // Both documents start at the same place of their own page.
        QCOMPARE(run.texts(QStringLiteral("1006")).first().Top, run.texts(QStringLiteral("1005")).first().Top);
        // Top margin 700 plus the field's top of 100 in the head band.
        QCOMPARE(run.texts(QStringLiteral("1005")).first().Top, 800.0f);
        QCOMPARE(run.texts(QStringLiteral("1005")).first().Left, 700.0f);
        // Laying out the second document must not leave the preview standing on the last page: it
        // opens on page 1.
        QCOMPARE(run.p.CurrentPage, 1);

        // No layout of the kind at all: the message names the document and
        // the next key still renders, from the first page.
        fx.exec(QStringLiteral("UPDATE Template SET FormName = 'Other' WHERE PKey = 1"));
        // Template 1 now belongs to another form, yet invoice 21 still gets it because it names it
        // by key. The key alone decides, and the form is not compared.
        fx.exec(QStringLiteral("UPDATE Invoice SET TemplateKey = 1 WHERE InvKey = 21"));
        // Without a template key the lookup goes by kind, and after the update above no template
        // has the form Invoice. Invoice 20 is thus the one document that raises the message.
        fx.exec(QStringLiteral("UPDATE Invoice SET TemplateKey = NULL WHERE InvKey = 20"));
        Run second;
        second.load({20, 21}, {QStringLiteral("1005"), QStringLiteral("1006")});
        QCOMPARE(second.dialogs.texts(),
                 QStringList{QStringLiteral("You should select or create template for Invoice #1005 before print or "
                                            "preview.Use button <Template>")});
        // The document without a layout takes no page, so invoice 21 lands on page 1 and not on
        // page 2.
        QCOMPARE(second.p.PageCount, 1);
        QVERIFY(second.textsOfPage(1).contains(QStringLiteral("1006")));
    }

    // When none of the keys has a record, the run ends silently with a page count of 0. A caller
    // has to test PageCount, since the lists are not empty even then.
    void aRunWithoutRecordsHasNoPages()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        SharedConnectionFixture fx(engine, previewViews());
        fx.script(QString::fromLatin1(previewRows));
        addTemplate(fx, 1, QStringLiteral("Invoice"), documentLayout());
        Run run;
        run.load({99}, {QStringLiteral("1004")});
        QCOMPARE(run.p.PageCount, 0);
        // Each of the four lists still holds its placeholder at index 0. Code that walks the lists
        // from index 1 therefore works unchanged on a run without pages.
        QCOMPARE(run.p.PageTexts.size(), 1);
        QCOMPARE(run.p.PageShapes.size(), 1);
        QCOMPARE(run.p.PagePictures.size(), 1);
        QCOMPARE(run.p.PageBarcodes.size(), 1);
        QVERIFY(run.dialogs.requests().isEmpty());
    }

    // An element of the head that reaches the page bottom goes whole to the next page, at a height
    // reduced by 9300 and increased by the top margin of 700. Elements that fit stay where they
    // are, even when they come later in the layout, as "Stays" does after "Moved".
    void headElementsMoveToTheNextPage()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        SharedConnectionFixture fx(engine, previewViews());
        fx.script(QString::fromLatin1(previewRows));
        // Page bottom 9300. A label whose bottom edge reaches it (700 + 8700
        // + 300 = 9700), a vertical line from 9000 to 9800, and a field that fits.
        const QString layout = Text()
                                   .main(QStringLiteral("head"), 9000, 11000)
                                   .main(QStringLiteral("itemhead"), 0)
                                   .main(QStringLiteral("item"), 300)
                                   .field(QStringLiteral("picHead"), 100, 0, 300, 3000, QStringLiteral("aInvNomer"))
                                   .label(QStringLiteral("picHead"), 8700, 500, 300, 3000, QStringLiteral("Moved"))
                                   .line(QStringLiteral("picHead"), 8300, 100, 1000, 400, 200, 0, 200, 800)
                                   .label(QStringLiteral("picHead"), 8000, 500, 300, 3000, QStringLiteral("Stays"));
        // The template key is 1, the one invoice 20 carries, so this layout is used without
        // relying on the lookup by kind.
        addTemplate(fx, 1, QStringLiteral("Invoice"), layout);
        Run run;
        run.load({20}, {QStringLiteral("1005")});
        QVERIFY(run.dialogs.requests().isEmpty());

        // value(0) returns an empty record if the label is absent, so the comparison of its page
        // then fails with a readable message instead of an index error.
        const PageText moved = run.texts(QStringLiteral("Moved")).value(0);
        QCOMPARE(moved.Page, 2);
        QCOMPARE(moved.Top, 800.0f); // 9400 − 9300 + 700
        QCOMPARE(run.texts(QStringLiteral("Stays")).value(0).Page, 1);
        // 700 + 8000 = 8700, and the label's bottom edge at 9000 is still above 9300.
        QCOMPARE(run.texts(QStringLiteral("Stays")).value(0).Top, 8700.0f);

        // A page opened for moved elements gets a heading with the document's number and the page.
        // Both the label and the line moved to page 2, yet there is one heading: the first element
        // to arrive opens the page and the next one joins it.
        const QList<PageText> labels = run.texts(QStringLiteral("# 1005   Page 2"));
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels[0].Page, 2);
        // With the head 11000 wide this is 11000 + 700 − 1500 = 10200. The layout has to give the
        // head a width for this figure to come out.
        QCOMPARE(labels[0].Left, 10200.0f); // HeadWidth + LeftMargin − 1500
        QCOMPARE(labels[0].Top, 350.0f);
        QCOMPARE(labels[0].FontSize, 8.0f);

        // One placeholder and one line. A head line is moved in one piece, unlike a footer line,
        // which is cut in two at the page bottom.
        QCOMPARE(run.p.PageShapes.size(), 2);
        const PageShape &line = run.p.PageShapes[1];
        QCOMPARE(line.Page, 2);
        QCOMPARE(line.Y1, 400.0f); // 9000 − 9300 + 700
        QCOMPARE(line.Y2, 1200.0f); // whole: its length of 800 kept
        // Left margin 700, the element's left of 100 and the line's own X of 200. Moving to
        // another page changes the height only, so X stays as it was.
        QCOMPARE(line.X1, 1000.0f);
        QCOMPARE(line.Kind, qint16(PageShape::Line));
        // The head ends at 700 + 9000, past the page bottom: the first line
        // row opens a page of its own after the head's second page.
        QCOMPARE(run.p.PageCount, 3);
        // The page opened for the item rows gets its heading too, with the page number counted on
        // from the head's second page.
        QCOMPARE(run.texts(QStringLiteral("# 1005   Page 3")).size(), 1);
    }

    // The first letter of a field's source selects the record it is read from: here a is the
    // invoice, c the customer and b the company, and the rest is the column. One layout is run on
    // two invoices, so that both positions of the currency symbol are covered.
    void headFieldsReadTheirSources()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        SharedConnectionFixture fx(engine, previewViews());
        fx.script(QString::fromLatin1(previewRows));
        // The key is the ProductKey column, not PKey: the picture element below asks for 1234 and
        // finds this row, whose PKey is 1.
        fx.exec(QStringLiteral("INSERT INTO ImageP (PKey, ProductKey, ImageI) VALUES (1, 1234, ?)"), {pngBytes()});
        const QString layout = Text()
                                   .main(QStringLiteral("head"), 3000, 11000)
                                   .field(QStringLiteral("picHead"), 0, 0, 300, 6000, QStringLiteral("aTotalCurr"))
                                   .field(QStringLiteral("picHead"), 300, 0, 300, 6000, QStringLiteral("cFullName"))
                                   .field(QStringLiteral("picHead"), 600, 0, 300, 6000, QStringLiteral("bCompanyName"))
                                   .field(QStringLiteral("picHead"), 900, 0, 300, 6000, QStringLiteral("aNoSuchColumn"))
                                   .field(QStringLiteral("picHead"), 1200, 0, 300, 6000, QStringLiteral("aDate"),
                                          QStringLiteral("Short Date"))
                                   .barcode(QStringLiteral("picHead"), 1500, 0, 600, 3000, QStringLiteral("aInvNomer"),
                                            QStringLiteral("CONST"))
                                   .barcode(QStringLiteral("picHead"), 1500, 4000, 600, 3000,
                                            QStringLiteral("aNoSuchColumn"), QStringLiteral("CONST"))
                                   .image(QStringLiteral("picHead"), 2100, 0, 500, 500, QStringLiteral("1234"))
                                   .image(QStringLiteral("picHead"), 2100, 600, 500, 500, QStringLiteral("999"));
        addTemplate(fx, 1, QStringLiteral("Invoice"), layout);
        // Invoice 21 pointed at the absent template 77. Now both invoices name the same layout, so
        // their pages can be compared field by field.
        fx.exec(QStringLiteral("UPDATE Invoice SET TemplateKey = 1"));
        // 12345678.90 has eleven characters, one more than the ten an amount is padded to. It
        // shows that a longer amount is printed whole and not cut.
        fx.exec(QStringLiteral("UPDATE Invoice SET Total = 12345678.9 WHERE InvKey = 21"));
        Run run;
        run.load({20, 21});
        QVERIFY(run.dialogs.requests().isEmpty());
        // The total with its currency, alike on both engines: after it for
        // SymbolPos 1 (the amount right-aligned in ten characters), before
        // it otherwise; always with the amount decimals, a long one whole.
        const QStringList page1 = run.textsOfPage(1), page2 = run.textsOfPage(2);
        // "1234.50" has seven characters, so three blanks fill it to ten, and the symbol follows
        // after one more blank. Trimming the text here would hide a change in the padding.
        QCOMPARE(page1.value(0), QStringLiteral("   1234.50 EU"));
        QCOMPARE(page2.value(0), QStringLiteral("$12345678.90"));
        // The unknown column aNoSuchColumn printed an empty text without an error, and textsOfPage
        // leaves it out, so the date follows the company name directly.
        QCOMPARE(page1.mid(1), (QStringList{QStringLiteral("Ann"), QStringLiteral("Tarvik Shop"),
                                            QStringLiteral("1/10/24")}));
        // The placeholder and two barcodes for each of the two invoices, 1 + 2 × 2 = 5. The
        // pictures below add up the same way.
        QCOMPARE(run.p.PageBarcodes.size(), 5);
        QCOMPARE(run.p.PageBarcodes[1].Data, QStringLiteral("1005"));
        // The second barcode's source column does not exist, so the constant given in the layout
        // is encoded instead. The first has the same constant, but its column has a value and that
        // wins.
        QCOMPARE(run.p.PageBarcodes[2].Data, QStringLiteral("CONST"));
        QCOMPARE(run.p.PageBarcodes[1].Symbology, QStringLiteral("Code128"));
        QCOMPARE(run.p.PageBarcodes[1].Top, 2200.0f);
        QCOMPARE(run.p.PagePictures.size(), 5);
        // The stored picture is decoded and held in memory. FilePath, checked two lines below,
        // stays empty because this picture comes from the database and not from a file.
        QVERIFY(run.p.PagePictures[1].Holder);
        QCOMPARE(run.p.PagePictures[1].Holder->size(), QSize(4, 3));
        QVERIFY(run.p.PagePictures[1].FilePath.isEmpty());
        QVERIFY(!run.p.PagePictures[2].Holder); // no stored picture of that key: an empty box
        QCOMPARE(run.p.PagePictures[2].Width, 500.0f);
    }

    // The rows sit around the rounding edges. 2.675 is stored in binary a little below its written
    // value, so rounding the raw number would give 2.67, while 2.68 is wanted. 1234567.125 is an
    // exact half and goes up to .13. −0.005 goes away from zero and keeps its sign after the
    // symbol, but −0.004 becomes 0.00 and must lose the sign.
    void totalWithCurrencyReadsAsTheScreens_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("printed");
        QTest::newRow("a small negative total") << -0.004 << QStringLiteral("$0.00");
        QTest::newRow("a negative zero") << -0.0 << QStringLiteral("$0.00");
        QTest::newRow("a small positive total") << 0.004 << QStringLiteral("$0.00");
        QTest::newRow("a negative half cent") << -0.005 << QStringLiteral("$-0.01");
        QTest::newRow("a half cent below in binary") << 2.675 << QStringLiteral("$2.68");
        QTest::newRow("a long total") << 1234567.125 << QStringLiteral("$1234567.13");
    }

    // The total with its currency reads as the editors show the total, on
    // both engines: rounded half away from zero, and a total that rounds to
    // zero without a sign.
    void totalWithCurrencyReadsAsTheScreens()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        QFETCH(double, total);
        QFETCH(QString, printed);
        SharedConnectionFixture fx(engine, previewViews());
        fx.script(QString::fromLatin1(previewRows));
        addTemplate(fx, 1, QStringLiteral("Invoice"),
                    Text().main(QStringLiteral("head"), 600, 11000)
                        .field(QStringLiteral("picHead"), 0, 0, 300, 6000, QStringLiteral("aTotalCurr")));
        // Invoice 21 is in currency 1, whose symbol stands before the amount, so the printed text
        // is "$" followed directly by the figure.
        fx.exec(QStringLiteral("UPDATE Invoice SET TemplateKey = 1, Total = ? WHERE InvKey = 21"), {total});
        Run run;
        run.load({21});
        QVERIFY(run.dialogs.requests().isEmpty());
        QCOMPARE(run.textsOfPage(1).value(0), printed);
        // Dropping the one-character symbol leaves the bare amount, which must equal what
        // Money::amountText makes of the same number. This ties the table of expected texts to the
        // shared amount routine: if its rounding changes, the test fails here even when the print
        // has followed.
        QCOMPARE(printed.mid(1), Money::amountText(total, QLocale::c(), false));
    }

    // Checks where a table of item rows is broken and what the new page repeats: the column titles
    // and a page heading, but not the head band. Fifteen rows of equal height are used so that the
    // breaking row ends exactly on the page bottom.
    void itemRowsBreakAtThePageBottom()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        SharedConnectionFixture fx(engine, previewViews());
        fx.script(QString::fromLatin1(previewRows));
        // The new lines get keys from 100 to 114, and the delete after the loop takes away the
        // seeded lines, whose keys are below 100. What remains are "Row 1" to "Row 15" of invoice
        // 20.
        for (int i = 0; i < 15; ++i)
            fx.exec(QStringLiteral("INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, Description, Quantity, InvKey) "
                                   "VALUES (?, '1005', 1, ?, 1, 20)"),
                    {100 + i, QStringLiteral("Row %1").arg(i + 1)});
        fx.exec(QStringLiteral("DELETE FROM InvoiceDetail WHERE InvDetKey < 100"));
        // Rows start at 700 + 1800 + 300 = 2800 and are 500 high: the 13th
        // row (top 8800) would end exactly at the page bottom of 9300.
        const QString layout = Text()
                                   .main(QStringLiteral("head"), 1800, 11000)
                                   .main(QStringLiteral("itemhead"), 300)
                                   .main(QStringLiteral("item"), 500)
                                   .field(QStringLiteral("picHead"), 100, 0, 300, 3000, QStringLiteral("aInvNomer"))
                                   .label(QStringLiteral("picItemHead"), 0, 0, 300, 2000, QStringLiteral("Item"))
                                   .field(QStringLiteral("picItem"), 0, 0, 300, 4000, QStringLiteral("dDescription"));
        addTemplate(fx, 1, QStringLiteral("Invoice"), layout);
        Run run;
        run.load({20});
        QCOMPARE(run.p.PageCount, 2);
        // The rows start at 2800, so the twelfth stands at 2800 + 11 × 500 = 8300 and ends at
        // 8800, inside the page.
        QCOMPARE(run.texts(QStringLiteral("Row 12")).value(0).Top, 8300.0f);
        QCOMPARE(run.texts(QStringLiteral("Row 12")).value(0).Page, 1);
        const PageText row13 = run.texts(QStringLiteral("Row 13")).value(0);
        // An item row whose lower edge touches the page bottom already moves on: 8800 + 500 = 9300
        // is enough. Labels on sheets follow the other rule, and there one that ends exactly at
        // the bottom stays.
        QCOMPARE(row13.Page, 2);
        QCOMPARE(row13.Top, 1000.0f); // TopMargin + ItemHeadHeight
        // 1000 + 500: after a break the rows go on at their usual distance below the repeated
        // column titles.
        QCOMPARE(run.texts(QStringLiteral("Row 14")).value(0).Top, 1500.0f);

        const QList<PageText> heads = run.texts(QStringLiteral("Item"));
        QCOMPARE(heads.size(), 2);
        // The first titles stand below the head band at 700 + 1800 = 2500. On page 2 there is no
        // head band, so they stand at the top margin.
        QCOMPARE(heads[0].Top, 2500.0f);
        QCOMPARE(heads[1].Page, 2);
        QCOMPARE(heads[1].Top, 700.0f);
        QCOMPARE(run.texts(QStringLiteral("1005")).size(), 1); // the head band is not repeated
        QCOMPARE(run.texts(QStringLiteral("# 1005   Page 2")).size(), 1);
        QCOMPARE(run.texts(QStringLiteral("# 1005   Page 2")).value(0).Page, 2);

        // The layout leaves a small trace file in the program folder. It is opened without text
        // mode, so the carriage returns stay in the bytes and the comparison below covers the line
        // ends too.
        QFile trace(run.dir.file(QStringLiteral("invoiceprn.txt")));
        QVERIFY(trace.open(QIODevice::ReadOnly));
        // The first line is written at the break: row 13, the top of 8800 it would have had, its
        // height, the page height and the bottom margin. 8800 + 500 is compared with 10000 − 700.
        // The second line gives the final page numbers. The wording is compared literally, so a
        // change to the trace has to be made here as well.
        QCOMPARE(QString::fromUtf8(trace.readAll()),
                 QStringLiteral("13  sMe=8800 ItemHeight=500 ReportHeight=10000 BottomMargin=700\r\n"
                                "lPageMax=2 invPage=2\r\n"));
    }

    // `lines` is 0 when the text stays one record, and otherwise the number of line records made
    // from it. `growth` is what the row gains over its 400. Lines stand 30 times the font size
    // apart: at 8 points three lines need 720, more than the box of 300, and the row gains 480,
    // the two lines after the first. At 3 points two lines need 180, fit the box and add nothing.
    void wrappedLineFieldsMakeTheirRowTaller_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("growth");
        QTest::newRow("three lines at 8 points") << 8 << QStringLiteral("Bolt\r\nM8 x 40\r\nzinc plated") << 3 << 480;
        QTest::newRow("two lines at 3 points") << 3 << QStringLiteral("Bolt\r\nM8") << 2 << 0;
        QTest::newRow("one line") << 8 << QStringLiteral("Bolt") << 0 << 0;
    }
    // A line text that does not fit its box pushes the following rows down, but not its neighbours
    // in the same row. The test measures this by the top of the second row, whose description is
    // replaced by "Second" so it can be found.
    void wrappedLineFieldsMakeTheirRowTaller()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        QFETCH(int, size);
        QFETCH(QString, description);
        QFETCH(int, lines);
        QFETCH(int, growth);
        SharedConnectionFixture fx(engine, previewViews());
        fx.script(QString::fromLatin1(previewRows));
        fx.exec(QStringLiteral("UPDATE InvoiceDetail SET Description = ? WHERE InvDetKey = 31"), {description});
        fx.exec(QStringLiteral("UPDATE InvoiceDetail SET Description = 'Second' WHERE InvDetKey = 32"));
        const QString layout = Text()
                                   .main(QStringLiteral("head"), 1000)
                                   .main(QStringLiteral("itemhead"), 300)
                                   .main(QStringLiteral("item"), 400)
                                   .field(QStringLiteral("picItem"), 50, 0, 300, 2500, QStringLiteral("dDescription"),
                                          QString(), size)
                                   .field(QStringLiteral("picItem"), 50, 3000, 300, 1500, QStringLiteral("dQuantity"));
        addTemplate(fx, 1, QStringLiteral("Invoice"), layout);
        Run run;
        run.load({20});
        // First row at 700 + 1000 + 300 = 2000; its field at 2050.
        qsizetype field = -1;
        // The field is looked up by its place and not by its text, because a wrapped field's own
        // record is emptied. The search starts at 1 to pass over the placeholder.
        for (qsizetype i = 1; i < run.p.PageTexts.size(); ++i)
            if (run.p.PageTexts[i].Top == 2050.0f && run.p.PageTexts[i].Left == 700.0f) {
                field = i;
                break;
            }
        QVERIFY(field > 0);
        if (lines == 0) {
            QCOMPARE(run.p.PageTexts[field].Text, description);
        } else {
            // The field's own record stays in the list with an empty text, and the records of its
            // lines follow it directly. That is why they can be reached as field + 1, field + 2
            // and so on.
            QCOMPARE(run.p.PageTexts[field].Text, QString());
            // At 8 points the three lines stand at 2050, 2290 and 2530. Only the tops are compared
            // here, and the first equals the field's own top.
            for (int l = 0; l < lines; ++l)
                QCOMPARE(run.p.PageTexts[field + 1 + l].Top, 2050.0f + float(l * 30 * size));
        }
        // The second row begins one row height lower plus the growth: 2450 for a single line, and
        // 2450 + 480 = 2930 for three lines at 8 points.
        QCOMPARE(run.texts(QStringLiteral("Second")).value(0).Top, 2050.0f + 400 + float(growth));
        // Elements of the same row keep their places.
        QCOMPARE(run.texts(QStringLiteral("2")).value(0).Top, 2050.0f);
    }

    // A text of the head or the footer prints every line it flows into, also
    // the lines below its box: the copies of a multi-line label stack, a
    // carriage return and line feed start a line, a long date wraps whole.
    void headAndFooterTextsPrintEveryLine_data()
    {
        // For a label the `text` column is the label's own text, and for a field `kind` is the
        // source and `text` goes into the invoice's Comments. The broken bar U+00A6 separates the
        // lines of a label. In the date row the first part keeps its blank after the comma, since
        // the wrap does not trim it, and the expected text has to have it too.
        QTest::addColumn<QString>("band");
        QTest::addColumn<QString>("kind");  // "label" or a field's source
        QTest::addColumn<QString>("text");  // the label's text, or the comment stored
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("lines");
        const QStringList stacked{QStringLiteral("L1"), QStringLiteral("L2"), QStringLiteral("L3")};
        QTest::newRow("multi-line label in the head") << "picHead" << "label" << QString::fromUtf8("L1\u00a6L2\u00a6L3")
                                                      << "" << 3000 << stacked;
        QTest::newRow("multi-line label in the footer") << "picFooter" << "label" << QString::fromUtf8("L1\u00a6L2\u00a6L3")
                                                        << "" << 3000 << stacked;
        QTest::newRow("comment of two lines") << "picFooter" << "aComments" << "First line\r\nSecond line" << "" << 3000
                                              << QStringList{QStringLiteral("First line"), QStringLiteral("Second line")};
        QTest::newRow("long date in a narrow box") << "picHead" << "aDate" << "" << "Long Date" << 1500
                                                   << QStringList{QStringLiteral("Wednesday, "),
                                                                  QStringLiteral("January 10, 2024")};
    }
    // Both bands and both kinds of element go through one test: the lines are found by their text
    // first, then their spacing is measured. The font size is 8, so the box of 240 holds one line
    // and the others must print below it.
    void headAndFooterTextsPrintEveryLine()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        QFETCH(QString, band);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(int, width);
        QFETCH(QStringList, lines);
        SharedConnectionFixture fx(engine, previewViews());
        fx.script(QString::fromLatin1(previewRows));
        // This is stored in each data row, also for labels and the date, where no field of the
        // layout reads Comments and it has no effect.
        fx.exec(QStringLiteral("UPDATE Invoice SET Comments = ? WHERE InvKey = 20"), {text});
        Text layout = Text()
                          .main(QStringLiteral("head"), 1000)
                          .main(QStringLiteral("itemhead"), 300)
                          .main(QStringLiteral("item"), 300)
                          .main(QStringLiteral("footer"), 1000);
        // A box one line high.
        if (kind == QLatin1String("label"))
            layout.label(band, 100, 0, 240, width, text);
        else
            layout.field(band, 100, 0, 240, width, kind, format);
        addTemplate(fx, 1, QStringLiteral("Invoice"), layout);
        Run run;
        run.load({20}, {QStringLiteral("1005")});
        QVERIFY2(run.dialogs.requests().isEmpty(), qPrintable(run.dialogs.texts().join(QLatin1Char('\n'))));
        QList<PageText> printed;
        for (const QString &line : lines) {
            const QList<PageText> found = run.texts(line);
            // Exactly one record is wanted per line. Zero means that the line was cut or wrapped
            // elsewhere, and two that it was printed twice. The message shows the page's texts, so
            // the difference can be seen without a debugger.
            QVERIFY2(found.size() == 1, qPrintable(line + QStringLiteral(" | ") + run.textsOfPage(1).join(QLatin1Char('|'))));
            printed << found.first();
        }
        // The lines stand one under the other, 30 times the font size apart.
        for (qsizetype i = 1; i < printed.size(); ++i) {
            QCOMPARE(printed[i].Left, printed[0].Left);
            QCOMPARE(printed[i].Top - printed[i - 1].Top, 240.0f);
            QCOMPARE(printed[i].Page, 1);
        }
    }

    // The dDescriptionS field joins a line's description and its serial number, and only when
    // there is one: invoice 20 has a filled and an empty serial, invoice 21 a Null. The weight and
    // quantity fields are checked along with it, per line and as footer totals.
    void lineDescriptionsCarryTheSerialNumber()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        SharedConnectionFixture fx(engine, previewViews());
        fx.script(QString::fromLatin1(previewRows));
        const QString layout = Text()
                                   .main(QStringLiteral("head"), 1000)
                                   .main(QStringLiteral("itemhead"), 300)
                                   .main(QStringLiteral("item"), 300)
                                   .main(QStringLiteral("footer"), 600)
                                   .field(QStringLiteral("picItem"), 0, 0, 300, 6000, QStringLiteral("dDescriptionS"))
                                   .field(QStringLiteral("picItem"), 0, 6000, 300, 2000, QStringLiteral("dTotalWeight"),
                                          QStringLiteral("DecimalExt"))
                                   .field(QStringLiteral("picFooter"), 0, 0, 300, 3000, QStringLiteral("wTotalWeight"),
                                          QStringLiteral("DecimalExt"))
                                   .field(QStringLiteral("picFooter"), 300, 0, 300, 3000,
                                          QStringLiteral("qTotalQuantity"), QStringLiteral("DecimalExt"));
        addTemplate(fx, 1, QStringLiteral("Invoice"), layout);
        fx.exec(QStringLiteral("UPDATE Invoice SET TemplateKey = 1"));
        Run run;
        run.load({20, 21});
        // The two engines put the text together with different separators, a semicolon on a
        // database file and just a blank on a server. Both forms are expected as they are.
        const QString serial = fx.isServer() ? QStringLiteral("Bolt Serial #SN1") : QStringLiteral("Bolt; Serial #SN1");
        // A line's weight is its quantity times the product's weight: 2 × 2.5 = 5.00 and 3 × 1 =
        // 3.00. The footer adds them up to 8.00, and the quantities to 2 + 3 = 5.00.
        QCOMPARE(run.textsOfPage(1), (QStringList{serial, QStringLiteral("5.00"), QStringLiteral("Nut"),
                                                  QStringLiteral("3.00"), QStringLiteral("8.00"),
                                                  QStringLiteral("5.00")}));
        // A Null serial number leaves the description as it is.
        QCOMPARE(run.textsOfPage(2), (QStringList{QStringLiteral("Nut"), QStringLiteral("1.00"),
                                                  QStringLiteral("1.00"), QStringLiteral("1.00")}));
    }

    // The WholeDoc setting decides where the footer begins: right after the last line, or low
    // enough for the band to end at the page bottom.
    void footerCutsLinesAtThePageBottom_data()
    {
        QTest::addColumn<bool>("wholeDoc");
        QTest::newRow("after the lines") << false;
        QTest::newRow("fill whole page") << true;
    }
    // A footer line that crosses the page bottom is cut there and goes on at the top margin of the
    // next page, while the head band moves such a line whole. The same layout is run with both
    // footer positions, so the line crosses the bottom in one case and lies entirely beyond it in
    // the other.
    void footerCutsLinesAtThePageBottom()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        QFETCH(bool, wholeDoc);
        SharedConnectionFixture fx(engine, previewViews());
        fx.script(QString::fromLatin1(previewRows));
        // Lines end at 700 + 1000 + 300 + 2 × 300 = 2600. The footer's line
        // runs from 300 above the page bottom (9300) to 200 below it.
        const QString layout = Text()
                                   .main(QStringLiteral("head"), 1000, 11000)
                                   .main(QStringLiteral("itemhead"), 300)
                                   .main(QStringLiteral("item"), 300)
                                   .main(QStringLiteral("footer"), 1500)
                                   .field(QStringLiteral("picHead"), 0, 0, 300, 3000, QStringLiteral("aInvNomer"))
                                   .field(QStringLiteral("picItem"), 0, 0, 300, 3000, QStringLiteral("dDescription"))
                                   .shape(QStringLiteral("picFooter"), 0, 0, 1500, 5000)
                                   .line(QStringLiteral("picFooter"), 6400, 100, 600, 300, 100, 0, 100, 500)
                                   .field(QStringLiteral("picFooter"), 100, 0, 300, 3000, QStringLiteral("aTimeNow"));
        addTemplate(fx, 1, QStringLiteral("Invoice"), layout);
        Run run;
        // The setting is written before load and in both cases, so the test does not lean on a
        // default.
        run.setting("Printer", "WholeDoc", wholeDoc ? QStringLiteral("True") : QStringLiteral("False"));
        run.load({20});
        QVERIFY(run.dialogs.requests().isEmpty());
        // Without the placeholder, index 0 is the footer's rectangle and the pieces of the line
        // follow in the order they were placed.
        const QList<PageShape> shapes = run.p.PageShapes.mid(1);
        if (!wholeDoc) {
            // The rectangle and the two parts of the one line. The rectangle spans 2600 to 2600 +
            // 1500 = 4100 and needs no cut.
            QCOMPARE(shapes.size(), 3);
            QCOMPARE(shapes[0].Y1, 2600.0f);
            QCOMPARE(shapes[0].Y2, 4100.0f);
            QCOMPARE(shapes[0].Kind, qint16(PageShape::Rectangle));
            // The line: to the page bottom, and its last 200 from the top margin of page 2.
            QCOMPARE(shapes[1].Y1, 9000.0f);
            // The line begins at 2600 + 6400 = 9000 and is 500 long. The part on page 1 takes 300,
            // and the part on page 2 the remaining 200, from 700 to 900.
            QCOMPARE(shapes[1].Y2, 9300.0f);
            QCOMPARE(shapes[1].Page, 1);
            QCOMPARE(shapes[2].Y1, 700.0f);
            QCOMPARE(shapes[2].Y2, 900.0f);
            QCOMPARE(shapes[2].Page, 2);
            QCOMPARE(shapes[2].X1, shapes[1].X1);
            QCOMPARE(run.p.PageCount, 2);
            QCOMPARE(run.texts(QStringLiteral("# 1005   Page 2")).size(), 1);
            // The footer's text is printed once: the new page opened for the rest of the line does
            // not repeat the band.
            QCOMPARE(run.texts(QStringLiteral("Feb,03 2024 09:05")).size(), 1);
        } else {
            // The footer band's bottom lies on the page bottom.
            QCOMPARE(shapes[0].Y1, 7800.0f);
            QCOMPARE(shapes[0].Y2, 9300.0f);
            QCOMPARE(shapes[0].Page, 1);
            // The line now starts at 7800 + 6400 = 14200, far past 9300, so a second page is
            // needed although the band itself ends on page 1.
            QCOMPARE(run.p.PageCount, 2); // its line still reaches below the bottom
        }
    }

    // A statement for January 2024 lists the invoices of the period, then the payments, and its
    // footer gives the balance before the period, the balance at its end and the difference. The
    // figures have to agree with the seeded rows inside and outside the period.
    void statementListsInvoicesThenPayments()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        SharedConnectionFixture fx(engine, previewViews());
        fx.script(QString::fromLatin1(previewRows));
        // Each added row tests one rule. Invoice 0990 and payment P-0 lie before the period, so
        // they count in the opening balance but get no row. Invoice 1007 lies inside it but has
        // Status 1, and is in neither the rows nor the sums. Payment P-1 is the one payment to be
        // listed.
        fx.script(QStringLiteral(
            "INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Total) VALUES "
            "(30,'0990',0,'2023-12-20 00:00:00',13,0,300),(31,'1007',0,'2024-01-07 00:00:00',13,1,700);"
            "INSERT INTO Payment (PaymentKey, PaymentNomer, Date, DatePaid, Customer, PaidAmount, Total, Status) VALUES "
            "(40,'P-1','2024-01-20 00:00:00','2024-01-20 00:00:00',13,250,250,0),"
            "(41,'P-0','2023-12-25 00:00:00','2023-12-25 00:00:00',13,50,50,0);"));
        fx.exec(QStringLiteral("UPDATE Invoice SET Total = 1000 WHERE InvKey = 20"));
        fx.exec(QStringLiteral("UPDATE Invoice SET Total = 500 WHERE InvKey = 21"));
        const QString layout = Text()
                                   .main(QStringLiteral("head"), 1000, 11000)
                                   .main(QStringLiteral("itemhead"), 300)
                                   .main(QStringLiteral("item"), 300)
                                   .main(QStringLiteral("footer"), 900)
                                   .field(QStringLiteral("picHead"), 0, 0, 300, 3000, QStringLiteral("cCityState"))
                                   .field(QStringLiteral("picHead"), 300, 0, 300, 3000, QStringLiteral("mDateFrom"))
                                   .field(QStringLiteral("picItem"), 0, 0, 300, 1500, QStringLiteral("dTransactionType"))
                                   .field(QStringLiteral("picItem"), 0, 1500, 300, 1500, QStringLiteral("dInvNomer"))
                                   .field(QStringLiteral("picItem"), 0, 3000, 300, 1500, QStringLiteral("dDate"),
                                          QStringLiteral("Short Date"))
                                   .field(QStringLiteral("picItem"), 0, 4500, 300, 1500, QStringLiteral("dTotal"),
                                          QStringLiteral("DecimalExt"))
                                   .field(QStringLiteral("picItem"), 0, 6000, 300, 1500, QStringLiteral("dBalanceDue"),
                                          QStringLiteral("DecimalExt"))
                                   .field(QStringLiteral("picFooter"), 0, 0, 300, 3000, QStringLiteral("mCustomerBalance"))
                                   .field(QStringLiteral("picFooter"), 300, 0, 300, 3000, QStringLiteral("mCurrentBalance"))
                                   .field(QStringLiteral("picFooter"), 600, 0, 300, 3000, QStringLiteral("mPleasePay"));
        addTemplate(fx, 5, QStringLiteral("Customer statement"), layout);
        fx.exec(QStringLiteral("UPDATE Customer SET BillingCity = 'Riga', BillingState = 'LV', BillingPostalCode = '1010'"));
        Run run(QStringLiteral("Customer statement"));
        // The period is given as text in month, day, year order. The mDateFrom field prints it
        // back unchanged, as 01/01/24.
        run.p.pbDateFrom = QStringLiteral("01/01/24");
        run.p.pbDateTo = QStringLiteral("01/31/24");
        run.load({13});
        QVERIFY2(run.dialogs.requests().isEmpty(), qPrintable(run.dialogs.texts().join(QLatin1Char('\n'))));

        // Rows by their top: two invoices (by date on a database file), then the payment.
        QMap<float, QStringList> rows;
        for (qsizetype i = 1; i < run.p.PageTexts.size(); ++i) {
            const PageText &t = run.p.PageTexts[i];
            if (t.Top >= 2000 && t.Top < 2900)
                rows[t.Top] << t.Text;
        }
        QCOMPARE(rows.size(), 3);
        QStringList invoices = {rows.values()[0].join(QLatin1Char('|')), rows.values()[1].join(QLatin1Char('|'))};
        const QStringList expected = {QStringLiteral("Invoice|1006|1/5/24|500.00|500.00"),
                                      QStringLiteral("Invoice|1005|1/10/24|1,000.00|1,000.00")};
        // On a server the order of the two invoices is left open, so the found rows are sorted as
        // text, which puts 1005 before 1006. The expected list is turned round to match. On a
        // database file the order by date is checked as it stands.
        if (fx.isServer())
            invoices.sort();
        const QStringList want = fx.isServer() ? QStringList{expected[1], expected[0]} : expected;
        QCOMPARE(invoices, want);
        // A payment has no balance due, so the last column is an empty text. It still takes its
        // place in the row.
        QCOMPARE(rows.values()[2], (QStringList{QStringLiteral("Payment"), QStringLiteral("P-1"),
                                                QStringLiteral("1/20/24"), QStringLiteral("250.00"), QString()}));
        // Opening 300 − 50, closing 300 + 1000 + 500 − 300, and their difference.
        QCOMPARE(run.textsOfPage(1).mid(0, 2), (QStringList{QStringLiteral("Riga, LV 1010"), QStringLiteral("01/01/24")}));
        // The last three texts are the footer's: 300 − 50 = 250, then 250 + 1000 + 500 − 250 =
        // 1500, and 1500 − 250 = 1250.
        QCOMPARE(run.textsOfPage(1).mid(run.textsOfPage(1).size() - 3),
                 (QStringList{QStringLiteral("250.00"), QStringLiteral("1,500.00"), QStringLiteral("1,250.00")}));
        // The difference is also kept on the preview as a number, for use without reading it back
        // from the printed text.
        QCOMPARE(run.p.BalanceDue, 1250.0);
    }

    // A return ticket's rows come from its linked documents, and the link decides what kind a row
    // is: one with an invoice key prints as "Invoice", one with a payment key as "Customer
    // Payment". Number, company and total are then read from the linked record.
    void returnTicketsListTheirLinkedDocuments()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        SharedConnectionFixture fx(engine, previewViews());
        fx.script(QString::fromLatin1(previewRows));
        // In each link the key that does not apply is 0. The DocName values x and y appear nowhere
        // in the expected page, which shows that the printed type does not come from that column.
        fx.script(QStringLiteral(
            "INSERT INTO CustomerRMA (InvKey, InvNomer, Customer, UnderWarranty) VALUES (60,'R-1',13,1);"
            "INSERT INTO Payment (PaymentKey, PaymentNomer, Date, Customer, PaidAmount, Total, Status) VALUES "
            "(40,'P-1','2024-01-20 00:00:00',13,250,250,0);"
            "INSERT INTO CustomerRMAdocs (PKey, RMAkey, DocName, InvKey, PayKey) VALUES (1,60,'x',20,0),(2,60,'y',0,40);"));
        const QString layout = Text()
                                   .main(QStringLiteral("head"), 1000)
                                   .main(QStringLiteral("itemhead"), 300)
                                   .main(QStringLiteral("item"), 300)
                                   .field(QStringLiteral("picHead"), 0, 0, 300, 3000, QStringLiteral("aWarranty"))
                                   .field(QStringLiteral("picItem"), 0, 0, 300, 2000, QStringLiteral("dDocN"))
                                   .field(QStringLiteral("picItem"), 0, 2000, 300, 1500, QStringLiteral("dDocNumber"))
                                   .field(QStringLiteral("picItem"), 0, 3500, 300, 1500, QStringLiteral("dCompany"))
                                   .field(QStringLiteral("picItem"), 0, 5000, 300, 1500, QStringLiteral("dDocTotal"),
                                          QStringLiteral("DecimalExt"));
        addTemplate(fx, 1, QStringLiteral("CustomerRMA"), layout);
        Run run(QStringLiteral("CustomerRMA"));
        run.load({60});
        QVERIFY2(run.dialogs.requests().isEmpty(), qPrintable(run.dialogs.texts().join(QLatin1Char('\n'))));
        // The warranty flag 1 prints as "yes". The company column shows "Ann", the customer's
        // FullName, and not the company name "Ann Ltd".
        QCOMPARE(run.textsOfPage(1),
                 (QStringList{QStringLiteral("yes"), QStringLiteral("Invoice"), QStringLiteral("1005"),
                              QStringLiteral("Ann"), QStringLiteral("1,234.50"), QStringLiteral("Customer Payment"),
                              QStringLiteral("P-1"), QStringLiteral("Ann"), QStringLiteral("250.00")}));
    }

    // With both one-at-a-time settings off, labels fill the sheet from left to right, then row by
    // row, and the next item goes on where the last one stopped. The quantities 2 and 3 give five
    // labels of two fields each, so ten text records are expected.
    void labelSheetsFillRowsAcrossItems()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        SharedConnectionFixture fx(engine, previewViews());
        fx.script(QString::fromLatin1(previewRows));
        // A label layout puts its elements in picFooter and needs no head or item band. The
        // label's size comes from its elements here: 3000 wide and 300 + 300 = 600 high.
        const QString layout = Text()
                                   .field(QStringLiteral("picFooter"), 0, 0, 300, 3000, QStringLiteral("aProductCode"))
                                   .field(QStringLiteral("picFooter"), 300, 0, 300, 3000, QStringLiteral("bCompanyName"));
        addTemplate(fx, 1, QStringLiteral("Product"), layout);
        Run run(QStringLiteral("Product"), QSizeF(11000, 10000));
        run.setting("LabelPrint", "PrintOne", QStringLiteral("0"));
        run.setting("LabelPrint", "PrintForEach", QStringLiteral("0"));
        bool asked = false;
        // The preview asks for the label options through this callback before it places anything.
        // True goes on, and false ends the run. The flag proves that it was called.
        run.p.labelPrintOptions = [&asked] { asked = true; return true; };
        run.load({1, 2}, {}, {2, 3});
        QVERIFY(asked);
        QList<QPointF> places;
        QStringList codes;
        // The placeholder is skipped and empty texts are kept, so places and codes stay in step:
        // two entries per label, the product code and the field below it.
        for (const PageText &t : run.p.PageTexts.mid(1)) {
            places << QPointF(t.Left, t.Top);
            codes << t.Text;
        }
        // Labels 3000 wide from 700: 700, 3700, 6700; 9700 is not below 11000 − 3000.
        QCOMPARE(places, (QList<QPointF>{{700, 700}, {700, 1000}, {3700, 700}, {3700, 1000}, {6700, 700},
                                         {6700, 1000}, {700, 1300}, {700, 1600}, {3700, 1300}, {3700, 1600}}));
        // The third label of the first row is already a NUT: an item does not begin a new row. The
        // second field is empty on these labels, but its record is still placed.
        QCOMPARE(codes, (QStringList{QStringLiteral("BOLT"), QString(), QStringLiteral("BOLT"), QString(),
                                     QStringLiteral("NUT"), QString(), QStringLiteral("NUT"), QString(),
                                     QStringLiteral("NUT"), QString()}));
        QCOMPARE(run.p.PageCount, 1);
        // The cursor is left where a sixth label would go: the third place of the second row, at
        // 700 + 600 = 1300 from the top.
        QCOMPARE(run.p.LabelCursorX, 6700.0f);
        QCOMPARE(run.p.LabelCursorY, 1300.0f);

        // Cancelling the label options renders nothing.
        Run cancelled(QStringLiteral("Product"));
        cancelled.p.labelPrintOptions = [] { return false; };
        cancelled.load({1});
        // A cancelled run leaves the same state as one without records: no pages, and just the
        // placeholder in the list.
        QCOMPARE(cancelled.p.PageCount, 0);
        QCOMPARE(cancelled.p.PageTexts.size(), 1);
    }

    // Four labels fill the sheet and the fifth opens page 2 at the top left corner. Across, a
    // label may start while its left edge is below 11000 − 5000 = 6000, so 700 and 5700 fit and
    // 10700 does not.
    void labelSheetsStartNewPages()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        SharedConnectionFixture fx(engine, previewViews());
        fx.script(QString::fromLatin1(previewRows));
        // Labels 5000 × 4300: two per row, two rows fill the page (700 + 8600 = 9300).
        const QString layout = Text().field(QStringLiteral("picFooter"), 0, 0, 4300, 5000, QStringLiteral("aProductCode"));
        addTemplate(fx, 1, QStringLiteral("Product"), layout);
        Run run(QStringLiteral("Product"), QSizeF(11000, 10000));
        run.setting("LabelPrint", "PrintOne", QStringLiteral("0"));
        run.setting("LabelPrint", "PrintForEach", QStringLiteral("0"));
        // Four labels of the first product and one of the second: the page changes exactly where
        // the item does, and the new item begins at the first place of the new sheet.
        run.load({1, 2}, {}, {4, 1});
        QList<qint32> pages;
        QList<QPointF> places;
        for (const PageText &t : run.p.PageTexts.mid(1)) {
            pages << t.Page;
            places << QPointF(t.Left, t.Top);
        }
        QCOMPARE(pages, (QList<qint32>{1, 1, 1, 1, 2}));
        QCOMPARE(places.last(), QPointF(700, 700));
        QCOMPARE(places[3], QPointF(5700, 5000)); // the label ending exactly at the page bottom stays
        QCOMPARE(run.p.PageCount, 2);
    }

    // The quantity field needs both ShowQty and a quantity other than 0. A whole number is printed
    // without decimals, as "12".
    void labelQuantities_data()
    {
        QTest::addColumn<bool>("showQty");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("shown");
        QTest::newRow("shown") << true << 12.0 << QStringLiteral("12");
        QTest::newRow("not asked for") << false << 12.0 << QString();
        QTest::newRow("nothing to show") << true << 0.0 << QString();
    }
    // Without the LabelPrint settings the quantity is only something to print: 12 pieces still
    // give one label on one page. That is why the list is expected to hold two records, the
    // placeholder and this one text, even when the text is empty.
    void labelQuantities()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        QFETCH(bool, showQty);
        QFETCH(double, quantity);
        QFETCH(QString, shown);
        SharedConnectionFixture fx(engine, previewViews());
        fx.script(QString::fromLatin1(previewRows));
        const QString layout = Text().field(QStringLiteral("picFooter"), 0, 0, 300, 3000, QStringLiteral("dQuantity"));
        addTemplate(fx, 1, QStringLiteral("Product"), layout);
        Run run(QStringLiteral("Product"));
        // ShowQty is read while the labels are laid out, so it is set before load.
        run.p.ShowQty = showQty;
        run.load({1}, {}, {quantity});
        // One label per page and one label per item by default.
        QCOMPARE(run.p.PageCount, 1);
        QCOMPARE(run.p.PageTexts.size(), 2);
        QCOMPARE(run.p.PageTexts[1].Text, shown);
        QCOMPARE(run.p.PageTexts[1].Left, 700.0f);
        QCOMPARE(run.p.PageTexts[1].Top, 700.0f);
    }

    // Address labels do not share a sheet: each key begins a new page at the top margin. Field
    // prefix a is the addressee here, and b the program's own company.
    void addressLabelsTakeOnePageEach()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        SharedConnectionFixture fx(engine, previewViews());
        fx.script(QString::fromLatin1(previewRows));
        fx.exec(QStringLiteral("INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName) VALUES (14,'C-14','Bo','Bo AB')"));
        const QString layout = Text()
                                   .main(QStringLiteral("footer"), 1500)
                                   .field(QStringLiteral("picFooter"), 0, 0, 300, 3000, QStringLiteral("aCompanyName"))
                                   .field(QStringLiteral("picFooter"), 300, 0, 300, 3000, QStringLiteral("bCompanyName"))
                                   .field(QStringLiteral("picFooter"), 600, 0, 300, 3000, QStringLiteral("bPhone1"))
                                   .field(QStringLiteral("picFooter"), 900, 0, 300, 3000, QStringLiteral("bEmail"));
        addTemplate(fx, 1, QStringLiteral("CustomerLabel"), layout);
        Run run(QStringLiteral("CustomerLabel"));
        // If the setting applied to labels, the band of 1500 would be pushed down to 9300 − 1500 =
        // 7800. The top of 700 checked below shows that it is ignored.
        run.setting("Printer", "WholeDoc", QStringLiteral("True")); // not for labels
        run.load({13, 14});
        QCOMPARE(run.p.PageCount, 2);
        // The address labels' company row has the first phone and no e-mail.
        QCOMPARE(run.textsOfPage(1), (QStringList{QStringLiteral("Ann Ltd"), QStringLiteral("Tarvik Shop"),
                                                  QStringLiteral("555-0100")}));
        QCOMPARE(run.textsOfPage(2).value(0), QStringLiteral("Bo AB"));
        QCOMPARE(run.texts(QStringLiteral("Bo AB")).value(0).Top, 700.0f);
        // The second page belongs to another addressee and is no continuation, so it must not have
        // a page heading.
        QVERIFY(run.texts(QStringLiteral("# 1005   Page 2")).isEmpty());
    }

    // For each kind the listed texts are chosen to show that its head record, its party and its
    // lines were read, as far as the kind has them. The "60" of the invoice is the sum paid on it,
    // taken from the payment's detail row, and the "2" of the receipt is its ToDayReceiv quantity.
    // A vendor label prints just the footer band, so the company name is all it can show.
    void everyKindReadsItsRows_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("Invoice") << "Invoice" << 20 << QStringList{"1005", "Ann Ltd", "60", "Bolt", "Tarvik Shop"};
        QTest::newRow("Invoicem") << "Invoicem" << 20 << QStringList{"1005", "Ann Ltd", "Bolt"};
        QTest::newRow("SaleReceipt") << "SaleReceipt" << 20 << QStringList{"1005", "Ann Ltd", "Bolt"};
        QTest::newRow("Order") << "Order" << 50 << QStringList{"SO-1", "Ann Ltd", "Order line"};
        QTest::newRow("Estimate") << "Estimate" << 51 << QStringList{"E-1", "Ann Ltd", "Estimate line"};
        QTest::newRow("POrder") << "POrder" << 52 << QStringList{"PO-1", "Vend Inc", "PO line"};
        QTest::newRow("Receiver") << "Receiver" << 53 << QStringList{"R-1", "Vend Inc", "Receipt line", "2"};
        QTest::newRow("Adjustment") << "Adjustment" << 53 << QStringList{"R-1", "Receipt line"};
        QTest::newRow("WorkOrder") << "WorkOrder" << 54 << QStringList{"W-1", "Work line"};
        QTest::newRow("Transfer") << "Transfer" << 55 << QStringList{"T-1", "Moved line"};
        QTest::newRow("Payment") << "Payment" << 40 << QStringList{"P-1", "Ann Ltd", "1005"};
        QTest::newRow("PaymentVen") << "PaymentVen" << 42 << QStringList{"PV-1", "Vend Inc", "R-1"};
        QTest::newRow("VendorLabel") << "VendorLabel" << 7 << QStringList{"Tarvik Shop"};
    }
    // One layout serves all the kinds in the table. A failure thus points at a kind's query or at
    // a column name it should deliver, and not at a difference between layouts.
    void everyKindReadsItsRows()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        QFETCH(QString, kind);
        QFETCH(int, key);
        QFETCH(QStringList, shown);
        SharedConnectionFixture fx(engine, previewViews());
        fx.script(QString::fromLatin1(previewRows));
        // A work order and a transfer are stored as invoices, told apart by TxnType 3 and 2, and
        // an adjustment reads the same Receiver row 53 as the receipt. The detail texts differ
        // from kind to kind, so lines taken from the wrong table would be noticed.
        fx.script(QStringLiteral(
            "INSERT INTO Vendor (VendorKey, VendorNomer, FullName, CompanyName) VALUES (7,'V-7','Vend','Vend Inc');"
            "INSERT INTO PaymentMethod (PKey, PaymentMethod) VALUES (1,'Cash');"
            "INSERT INTO SOrder (InvKey, InvNomer, Customer, Status, CurrKey, Total) VALUES (50,'SO-1',13,0,1,10);"
            "INSERT INTO OrderDetail (InvDetKey, InvNomer, InvKey, Description, Quantity) VALUES (1,'SO-1',50,'Order line',1);"
            "INSERT INTO Estimate (InvKey, InvNomer, Customer, Status, CurrKey, Total) VALUES (51,'E-1',13,0,1,10);"
            "INSERT INTO EstimateDetail (InvDetKey, InvNomer, InvKey, Description, Quantity) VALUES (1,'E-1',51,'Estimate line',1);"
            "INSERT INTO POrder (POrdKey, POrdNomer, Vendor, Status, CurrKey, Total) VALUES (52,'PO-1',7,0,1,10);"
            "INSERT INTO POrderDetail (POrdDetKey, POrdNomer, POrdKey, Description, Quantity, Customer) VALUES (1,'PO-1',52,'PO line',1,13);"
            "INSERT INTO Receiver (ReceiverKey, ReceiverNomer, Vendor, Status, CurrKey, Total) VALUES (53,'R-1',7,0,1,10);"
            "INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, Description, ToDayReceiv, Costs) VALUES (81,'R-1','Receipt line',2,3);"
            "INSERT INTO Invoice (InvKey, InvNomer, TxnType, Status, OrdKey, Warehouse, TermPKey) VALUES (54,'W-1',3,0,81,0,0),(55,'T-1',2,0,0,0,0);"
            "INSERT INTO InvoiceDetail (InvDetKey, InvNomer, InvKey, Description, Quantity) VALUES (90,'W-1',54,'Work line',1),(91,'T-1',55,'Moved line',1);"
            "INSERT INTO Payment (PaymentKey, PaymentNomer, Date, Customer, PaidAmount, Total, Status, CurrKey, PaymentMethod, ExchangeRate) "
            "VALUES (40,'P-1','2024-01-20 00:00:00',13,60,60,0,1,1,1);"
            "INSERT INTO PaymentDetail (PayDetKey, PaymentNomer, InvKey, PaidAmount, InvNomer, Payment, Status) "
            "VALUES (1,'P-1',20,60,'1005','Invoice',0);"
            "INSERT INTO PaymentVen (PaymentKey, PaymentNomer, Customer, PaidAmount, Total, Status, CurrKey) VALUES (42,'PV-1',7,5,5,0,1);"
            "INSERT INTO PaymentDetailVen (PayDetKey, PaymentNomer, InvKey, PaidAmount, InvNomer) VALUES (1,'PV-1',53,5,'R-1');"));
        // Each kind keeps its number in a column of another name, so the layout has a field for
        // each of them. Those that the current kind lacks print empty and are skipped by
        // textsOfPage.
        const QString layout = Text()
                                   .main(QStringLiteral("head"), 2000)
                                   .main(QStringLiteral("itemhead"), 300)
                                   .main(QStringLiteral("item"), 300)
                                   .main(QStringLiteral("footer"), 300)
                                   .field(QStringLiteral("picHead"), 0, 0, 300, 3000, QStringLiteral("aInvNomer"))
                                   .field(QStringLiteral("picHead"), 0, 3000, 300, 3000, QStringLiteral("aPOrdNomer"))
                                   .field(QStringLiteral("picHead"), 0, 6000, 300, 3000, QStringLiteral("aReceiverNomer"))
                                   .field(QStringLiteral("picHead"), 300, 0, 300, 3000, QStringLiteral("aPaymentNomer"))
                                   .field(QStringLiteral("picHead"), 300, 3000, 300, 3000, QStringLiteral("cCompanyName"))
                                   .field(QStringLiteral("picHead"), 300, 6000, 300, 3000, QStringLiteral("pPaid"))
                                   .field(QStringLiteral("picItem"), 0, 0, 300, 3000, QStringLiteral("dDescription"))
                                   .field(QStringLiteral("picItem"), 0, 3000, 300, 3000, QStringLiteral("dInvNomer"))
                                   .field(QStringLiteral("picItem"), 0, 6000, 300, 3000, QStringLiteral("dQuantity"))
                                   .field(QStringLiteral("picFooter"), 0, 0, 300, 3000, QStringLiteral("bCompanyName"));
        addTemplate(fx, 1, kind, layout);
        Run run(kind);
        run.load({key}, {QStringLiteral("N")});
        QVERIFY2(run.dialogs.requests().isEmpty(), qPrintable(run.dialogs.texts().join(QLatin1Char('\n'))));
        QCOMPARE(run.p.PageCount, 1);
        const QStringList page = run.textsOfPage(1);
        // Only the presence of the texts is checked, not their order or place, because the kinds
        // fill different fields of the shared layout.
        for (const QString &t : shown)
            QVERIFY2(page.contains(t), qPrintable(t + QStringLiteral(" in ") + page.join(QLatin1Char('|'))));
    }

    void statementKindsRunTheStatementRoutines()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        SharedConnectionFixture fx(engine, previewViews());
        fx.script(QString::fromLatin1(previewRows));
        addTemplate(fx, 1, QStringLiteral("Customer"), documentLayout());
        Run run(QStringLiteral("Customer"));
        QStringList calls;
        auto &r = run.p.statementRoutines;
        // The head routine is the one that sets the page count from DocPage. It is called with
        // DocPage already at 1.
        r.CreateStatement = [&](TemplatePreview &p, qint32 key) {
            calls << QStringLiteral("head %1 page %2").arg(key).arg(p.DocPage);
            p.PageCount = p.DocPage;
        };
        // This plays invoices running over to a second page: it raises DocPage and leaves the next
        // free height in StatementY. The payments and the footer must then be called with 1500 and
        // not with the old height.
        r.CreateStatementInvoices = [&](TemplatePreview &p, qint32 customer, float y) {
            calls << QStringLiteral("invoices %1 %2").arg(customer).arg(y);
            p.DocPage += 1; // a second page of invoices
            p.StatementY = 1500;
        };
        r.CreateStatementPayments = [&](TemplatePreview &, qint32 customer, float y) {
            calls << QStringLiteral("payments %1 %2").arg(customer).arg(y);
        };
        r.CreateStatementFooter = [&](TemplatePreview &, float y) { calls << QStringLiteral("footer %1").arg(y); };
        // Key 99 has no customer, so none of the routines is called for it, and the recorded list
        // shows one set of calls only.
        run.load({13, 99});
        QCOMPARE(calls, (QStringList{QStringLiteral("head 13 page 1"), QStringLiteral("invoices 13 3800"),
                                     QStringLiteral("payments 13 1500"), QStringLiteral("footer 1500")}));
        // The head routine set the count to 1, and the page added later by the invoices has to be
        // taken in as well: the final count follows DocPage.
        QCOMPARE(run.p.PageCount, 2);
    }

    // An error in one band is shown in a message and ends that band, not the run. Two broken
    // layouts are used because the head band and the item head report under different titles. An
    // unknown kind is the other case: it ends the loading as a whole.
    void failuresAreReported()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        SharedConnectionFixture fx(engine, previewViews());
        fx.script(QString::fromLatin1(previewRows));
        // A head element whose top is beyond any number: the head band stops
        // with the error, keeps what it placed, and the next document renders.
        const QString broken = Text()
                                   .main(QStringLiteral("head"), 1000)
                                   .field(QStringLiteral("picHead"), 0, 0, 300, 3000, QStringLiteral("aInvNomer"))
                                   .text()
                                   .replace(QStringLiteral("picHead,field,1,0,"), QStringLiteral("picHead,field,1,0,"))
            + QStringLiteral("picHead,label,2,99999999999,0,300,3000,0,0,norm,norm,Arial,8,Lost,,0,data,norm,0\r\n");
        // Here the left position is too large, in an element of the item head, while the layout
        // above has it in the top position of a head element. Both lines are appended as raw
        // layout text after the builder's output.
        const QString itemHead = Text()
                                     .main(QStringLiteral("head"), 1000)
                                     .field(QStringLiteral("picHead"), 0, 0, 300, 3000, QStringLiteral("aInvNomer"))
                                     .text()
            + QStringLiteral("picItemHead,label,2,0,99999999999,300,3000,0,0,norm,norm,Arial,8,Lost,,0,data,norm,0\r\n");
        addTemplate(fx, 1, QStringLiteral("Invoice"), broken);
        addTemplate(fx, 2, QStringLiteral("Other"), itemHead);
        // Invoice 21 is sent to the second broken layout by key, so one run goes through both
        // failures, one per document.
        fx.exec(QStringLiteral("UPDATE Invoice SET TemplateKey = 2 WHERE InvKey = 21"));
        Run run;
        run.load({20, 21});
        // Both documents report the same text. Only the titles tell the bands apart: the default
        // title for the head band, and the routine's name for the item head.
        QCOMPARE(run.dialogs.texts(), (QStringList{QStringLiteral("Overflow"), QStringLiteral("Overflow")}));
        QCOMPARE(run.dialogs.requests()[0].title, Dialogs::defaultTitle());
        QCOMPARE(run.dialogs.requests()[1].title, QStringLiteral("Preview CreateInvoiceItemHead"));
        QCOMPARE(run.dialogs.requests()[1].icon, int(Dialogs::Critical));
        // The number field stands before the broken label in the layout and was placed before the
        // error came, so it stays on the page.
        QCOMPARE(run.textsOfPage(1), QStringList{QStringLiteral("1005")});
        QCOMPARE(run.textsOfPage(2), QStringList{QStringLiteral("1006")});
        QCOMPARE(run.p.PageCount, 2);

        // A kind without a record query ends the loading.
        Run unknown(QStringLiteral("Memo"));
        unknown.load({20});
        QCOMPARE(unknown.dialogs.requests().size(), 1);
        QCOMPARE(unknown.dialogs.requests()[0].title, QStringLiteral("Preview load"));
        QCOMPARE(unknown.p.PageCount, 0);
    }

    // Every field the catalogue offers for a payment, a vendor payment, a
    // return ticket and a customer statement, in each band it is offered in:
    // with every column of the document filled, each prints a text, and the
    // dates and amounts print the same on both engines, in the field's format
    // or, without one, a date in the short form.
    void everyCatalogueFieldPrints_data()
    {
        // Each entry reads caption, bar, format, equals sign, text, and the format is empty for a
        // field without one. The catalogue has fields with the same caption and different formats,
        // so both are needed to name a field.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("printed"); // "caption|format=text" of the first document row
        // The seeded payments of both sides have the same figures, so one list serves both kinds.
        // The dates differ by a day each: the linked document on the 23rd, the payment on the
        // 24th, paid on the 25th. A date read from the wrong column therefore prints a different
        // day.
        const QStringList payment{"Date|Long Date=Thursday, September 24, 2026",
                                  "Date Paid|Long Date=Friday, September 25, 2026", "Payment Method|=Check",
                                  "Payment method|=Check", "Applied Total|DecimalExt=1,250.50",
                                  "Paid Amount|DecimalExt=1,260.50", "Total & Currency|=$1250.50", "Exchange Rate|=1",
                                  "Date|=9/23/26", "Balance Due|DecimalExt=1,300.00",
                                  "Applied Amount|DecimalExt=1,250.50"};
        QTest::newRow("Payment") << "Payment" << 40
                                 << payment + QStringList{"Customer|=C-13", "Customer #|=C-13",
                                                          "Deposit|DecimalExt=10.00", "Customer Company Name|=Ann Ltd",
                                                          "Document|=Invoice"};
        // The caption "Customer #" is offered for vendor payments too, and prints the vendor's
        // number there.
        QTest::newRow("PaymentVen") << "PaymentVen" << 42
                                    << payment + QStringList{"Vendor|=V-7", "Customer #|=V-7",
                                                             "Credit|DecimalExt=10.00", "Vendor Company Name|=Vend Inc",
                                                             "Document|=Receive"};
        QTest::newRow("CustomerRMA") << "CustomerRMA" << 60
                                     << QStringList{"Issued Date|Long Date=Sunday, September 20, 2026",
                                                    "Issued Date|Short Date=9/20/26", "Closed Date|Short Date=9/21/26",
                                                    "Purchase Date|Short Date=9/19/26", "Location|=Back Room",
                                                    "Under Warranty|=yes", "Customer|=C-13", "Type|=Invoice",
                                                    "Date|=9/23/26", "Company|=C-13", "Total|DecimalExt=1,300.00"};
        // The invoice's balance is 1300 − 1250.50 = 49.50, from the amount applied to it. The
        // current balance is 1300 − 1260.50 = 39.50, because the deposit of 10.00 in the payment
        // counts there too. Nothing lies before the period, so the sum to pay is the same.
        QTest::newRow("Customer statement")
            << "Customer statement" << 13
            << QStringList{"Customer|=C-13", "City/State/Zip|=Riga, LV 1010", "Date from|=09/01/26",
                           "Transaction Type|=Invoice", "Date|=9/23/26", "Balance Due|DecimalExt=49.50",
                           "Total|DecimalExt=1,300.00", "Paid|DecimalExt=1,250.50",
                           "Current balance|DecimalExt=39.50", "Please Pay|DecimalExt=39.50"};
    }
    // The layout is built from the catalogue itself, so a field added there is tested without a
    // change here, as long as catalogueRows fills the column it reads. The texts are matched to
    // the fields purely by position, which the following steps take care to keep.
    void everyCatalogueFieldPrints()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        QFETCH(QString, kind);
        QFETCH(int, key);
        QFETCH(QStringList, printed);
        SharedConnectionFixture fx(engine, previewViews());
        fx.script(QString::fromLatin1(catalogueRows));
        // Each catalogue field on a line of its own, wide enough for one line.
        TemplateFieldCatalogue catalogue;
        QVERIFY(catalogue.load(kind));
        Text layout;
        // The fields stand 300 apart, so the item bands have room for ten fields and the head and
        // the footer for 66 each. A catalogue that outgrows this needs higher bands.
        layout.main(QStringLiteral("head"), 20000).main(QStringLiteral("itemhead"), 3000);
        layout.main(QStringLiteral("item"), 3000).main(QStringLiteral("footer"), 20000);
        // Holds pointers into the catalogue's lists, in the order the fields are added to the
        // layout. The catalogue must stay alive and unchanged until the comparison at the end.
        QList<const TemplateField *> fields;
        const auto place = [&](const TemplateFieldList &list, const QString &band) {
            // These lists count from 1, so the loop runs up to and including count(), and i − 1
            // gives the row's height in the band.
            for (int i = 1; i <= list.count(); ++i) {
                layout.field(band, (i - 1) * 300, 0, 300, 9000, list[i].fieldId, list[i].format);
                fields << &list[i];
            }
        };
        place(catalogue.HeadFields, QStringLiteral("picHead"));
        place(catalogue.ItemHeadFields, QStringLiteral("picItemHead"));
        // itemFirst and itemEnd mark the item fields within `fields`. The calls must stay in the
        // order head, item head, items, footer, as the texts are printed in that order.
        const qsizetype itemFirst = fields.size();
        place(catalogue.ItemFields, QStringLiteral("picItem"));
        const qsizetype itemEnd = fields.size();
        place(catalogue.FooterFields, QStringLiteral("picFooter"));
        addTemplate(fx, 1, kind, layout);
        // The page is 200000 high so that no band reaches the bottom. A break would repeat the
        // item head and upset the matching by position.
        Run run(kind, QSizeF(12000, 200000));
        run.p.pbDateFrom = QStringLiteral("09/01/26");
        run.p.pbDateTo = QStringLiteral("09/30/26");
        run.load({key});
        QVERIFY2(run.dialogs.requests().isEmpty(), qPrintable(run.dialogs.texts().join(QLatin1Char('\n'))));

        // One text per field in layout order, the item band once per row (the
        // rows after the first left out: a statement's payment row leaves its
        // invoice columns empty).
        QStringList texts;
        // The width of 9000 marks the texts made from the fields above and leaves out the
        // placeholder. Empty texts are kept on purpose: dropping one would shift each later text
        // to the wrong field.
        for (const PageText &t : run.p.PageTexts)
            if (t.Width == 9000)
                texts << t.Text;
        const qsizetype perRow = itemEnd - itemFirst;
        // Texts outside the item band appear once, and the rest is divided by the fields per row.
        // With 30 fields, 8 of them in the item band, 38 texts give (38 − 22) / 8 = 2 rows.
        // Without item fields the count is taken as 1, which also avoids a division by zero.
        const qsizetype rows = perRow > 0 ? (texts.size() - (fields.size() - perRow)) / perRow : 1;
        QVERIFY(rows >= 1);
        // The first row ends just before itemEnd, so the further rows start there. With one row
        // nothing is removed. After this, texts[i] belongs to fields[i], and the size check below
        // confirms it.
        texts.remove(itemEnd, (rows - 1) * perRow);
        QCOMPARE(texts.size(), fields.size());
        QStringList empty, wrong;
        // Failures are collected and reported together, so one run names the fields that printed
        // nothing and those that printed something else.
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const QString id = fields[i]->caption + QLatin1Char('|') + fields[i]->format;
            if (texts[i].trimmed().isEmpty())
                empty << id;
            // The equals sign is part of the prefix, so an entry for "Date|" is not taken for one
            // of "Date|Long Date". An entry applies to each field with that caption and format, in
            // whichever band it stands.
            for (const QString &want : printed)
                if (want.startsWith(id + QLatin1Char('=')) && want.mid(id.size() + 1) != texts[i])
                    wrong << id + QStringLiteral(" printed \"") + texts[i] + QStringLiteral("\", not \"")
                             + want.mid(id.size() + 1) + QLatin1Char('"');
        }
        QVERIFY2(empty.isEmpty(), qPrintable(QStringLiteral("printed nothing: ") + empty.join(QStringLiteral(", "))));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

    // Only texts from the seeded rows are expected, not captions of the layout, so wording or
    // places in the default layout can change without touching this table.
    void defaultLayoutsRender_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("invoice") << QStringLiteral("Invoice") << 20
                                 << QStringList{QStringLiteral("1005"), QStringLiteral("Tarvik Shop"),
                                                QStringLiteral("Ann Ltd"), QStringLiteral("Bolt"), QStringLiteral("Nut")};
    }
    // Runs the program's own default invoice layout instead of one built for the test. The layout
    // has to be readable without a message, fit a two-line invoice on a page of 12000 by 10000,
    // and show the number, the company, the customer and both lines.
    void defaultLayoutsRender()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        QFETCH(QString, kind);
        QFETCH(int, key);
        QFETCH(QStringList, shown);
        SharedConnectionFixture fx(engine, previewViews());
        fx.script(QString::fromLatin1(previewRows));
        // Stored under key 1, the one invoice 20 names, so the default layout is the one used.
        addTemplate(fx, 1, QStringLiteral("Invoice"), ModuleSQL::DefaultInvoiceLayout());
        Run run(kind);
        run.load({key});
        QVERIFY2(run.dialogs.requests().isEmpty(), qPrintable(run.dialogs.texts().join(QLatin1Char('\n'))));
        QCOMPARE(run.p.PageCount, 1);
        QStringList all;
        for (const PageText &t : run.p.PageTexts)
            all << t.Text;
        // `all` has the texts in full, and contains compares whole entries. A description that was
        // wrapped or joined with other words would not be found.
        for (const QString &s : shown)
            QVERIFY2(all.contains(s), qPrintable(s + QStringLiteral(" in ") + all.join(QLatin1Char('|'))));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its moc output
// has to be included here, after the class.
TRO_TEST_MAIN(tst_templatepreview)
#include "tst_templatepreview.moc"
