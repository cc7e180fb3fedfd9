// A printed sales document names its customer. An estimate, a sales order
// and an invoice typed for a customer kept under a person's name, without a
// company name ("Jane Carpenter"), and an invoice for a shop with one: each
// saved, then printed on its default layout (Print), previewed on the fixed
// page (Preview: invoices and orders), and saved as HTML from the fixed page
// (Export) and from the editor (File › Save as HTML). Every page names the
// customer where it stands, heads its number with the document's own title
// ("Estimate No." on an estimate), and its PDF reads the same, on both
// engines.
#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "core/EditorRequests.h"
#include "core/Module1.h"
#include "encoders/tests/PdfTestTools.h"
#include "mail/ui/MailCommands.h"
#include "rendering/tests/PreviewPages.h"
#include "rendering/ui/PreviewCommands.h"
#include "rendering/ui/frmPreviewNew.h"
#include "sales/ui/Invoice.h"
#include "sales/ui/SalesCommands.h"
#include "sales/ui/SalesLineModel.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace roadsalesparty {

using namespace Sales;
using namespace RoadSteps;

// One location, one item with ten in stock, and two customers: a shop with a
// company name and a person without one, whose number and full name are her
// name, as the customer editor stores them.
const char *const partyRows = R"SQL(
INSERT INTO Company (CompanyName, BillingAddress1, SMTP) VALUES ('Harbour Tools','1 Quay Street','');
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company');
INSERT INTO SalesTaxCode (PKey, TaxCode, Description, Taxable) VALUES (1,'Non','Non-taxable',0);
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, SalesPrice, YourCost, HoldSales)
  VALUES (1,'WIDGET','WIDGET','WIDGET','Brass widget',2,0,100.75,40,0);
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName, BillingAddress1, BillingCity, SalesTaxCode, CurrKey)
  VALUES (4,'C0004','C0004','Tour Test Shop','12 Harbour Road','Portsmouth',1,1),
         (5,'Jane Carpenter','Jane Carpenter',NULL,'4 Elm Row','Portsmouth',1,1);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Status, Warehouse) VALUES (1,'R-1',0,'2026-01-02 00:00:00',0,1);
INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ProductCode, Description, ToDayReceiv, UnitPrice, Costs, ReceivPrice, Warehouse, Status, ItemType)
  VALUES ('R-1',1,'WIDGET','Brass widget',10,40,40,40,1,0,2);
)SQL";

QStringList partyViews()
{
    return viewsWithTheirSources({QStringLiteral("InvPay"), QStringLiteral("InvPay2"), QStringLiteral("OrderSale"),
                                  QStringLiteral("OrderSale0"), QStringLiteral("ShippedOrder"),
                                  QStringLiteral("CustomerBalance"), QStringLiteral("Stock"),
                                  QStringLiteral("InvoiceDetailq"), QStringLiteral("OrderDetailq")});
}

// The text printed nearest above `caption` in its half of the page (the
// fixed page prints the customer's name one line above "Bill to:"); "" when
// nothing is printed there.
QString printedAbove(const Rendering::PageLists &lists, const QString &caption)
{
    const Rendering::PageText *label = PreviewPages::printed(lists, caption);
    if (!label)
        return {};
    const Rendering::PageText *nearest = nullptr;
    for (const Rendering::PageText &t : lists.PageTexts)
        if (t.Page == label->Page && t.Top < label->Top - 60 && t.Top > label->Top - 600
            && std::abs(t.Left - label->Left) < 3000 && !t.Text.trimmed().isEmpty()
            && (!nearest || t.Top > nearest->Top))
            nearest = &t;
    return nearest ? nearest->Text.trimmed() : QString();
}

// An HTML page's text as a reader sees it: tags and blanks reduced to one
// blank between words.
QString pageText(const QString &file)
{
    QFile page(file);
    if (!page.open(QIODevice::ReadOnly))
        return {};
    QString t = QString::fromUtf8(page.readAll());
    t.replace(QRegularExpression(QStringLiteral("<[^>]*>")), QStringLiteral(" "));
    t.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    return t.simplified();
}

// Once the preview the next click opens is up: `read` reads its page, its PDF
// command saves the page to `pdf`, its Export (when `html` is given) saves
// the HTML page, and the preview is closed; *shown tells that it opened.
void whenPreviewed(Answers &answers, const QString &pdf, const QString &html, bool *shown,
                   const std::function<void(const Rendering::frmPreviewNew &)> &read)
{
    whenShown<Rendering::frmPreviewNew>([&answers, pdf, html, shown, read](Rendering::frmPreviewNew *p) {
        *shown = true;
        read(*p);
        answers.files << pdf;
        QTest::mouseClick(p->cmdPdf, Qt::LeftButton);
        if (!html.isEmpty()) {
            answers.files << html;
            QTest::mouseClick(p->cmdExport, Qt::LeftButton);
        }
        QTest::mouseClick(p->cmdClose, Qt::LeftButton);
    });
}

// The words a PDF prints on the line of `caption`, right of it, nearest
// first, as many as `value` has; pdftotext reads the file. *tool tells
// whether pdftotext ran.
QString pdfBeside(const QString &pdf, const QString &caption, const QString &value, bool *tool)
{
    const QList<PdfTest::Word> words = PdfTest::pdfWords(pdf, tool);
    const qsizetype at = PdfTest::findPhrase(words, caption);
    if (at < 0)
        return {};
    const PdfTest::Word &last = words[at + caption.split(u' ', Qt::SkipEmptyParts).size() - 1];
    QList<PdfTest::Word> right;
    for (const PdfTest::Word &w : words)
        if (w.page == last.page && std::abs(w.yMin - last.yMin) < 3 && w.xMin > last.xMax)
            right << w;
    std::sort(right.begin(), right.end(), [](const PdfTest::Word &a, const PdfTest::Word &b) { return a.xMin < b.xMin; });
    QStringList out;
    for (qsizetype i = 0; i < right.size() && i < value.split(u' ', Qt::SkipEmptyParts).size(); ++i)
        out << right[i].text;
    return out.join(u' ');
}

// The words a PDF prints on the line just above the first line that prints
// `caption` (within 30 points), left to right, in the caption's half of the
// page.
QString pdfAbove(const QString &pdf, const QString &caption, bool *tool)
{
    const QList<PdfTest::Word> words = PdfTest::pdfWords(pdf, tool);
    const qsizetype at = PdfTest::findPhrase(words, caption);
    if (at < 0)
        return {};
    const PdfTest::Word &c = words[at];
    double line = -1;
    for (const PdfTest::Word &w : words)
        if (w.page == c.page && w.yMin < c.yMin - 2 && w.yMin > c.yMin - 30 && std::abs(w.xMin - c.xMin) < 150)
            line = std::max(line, w.yMin);
    QList<PdfTest::Word> above;
    for (const PdfTest::Word &w : words)
        if (w.page == c.page && line >= 0 && std::abs(w.yMin - line) < 2 && std::abs(w.xMin - c.xMin) < 150)
            above << w;
    std::sort(above.begin(), above.end(), [](const PdfTest::Word &a, const PdfTest::Word &b) { return a.xMin < b.xMin; });
    QStringList out;
    for (const PdfTest::Word &w : above)
        out << w.text;
    return out.join(u' ');
}

class TestRoadSalesParty : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
        registerSalesCommands(CommandRegistry::instance(), AppContext::current());
        Rendering::registerRenderingCommands(CommandRegistry::instance(), AppContext::current());
        registerMailCommands(CommandRegistry::instance(), AppContext::current());
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init()
    {
        logInAsAdmin();
        Module1::CompanySMTP.clear();
    }

    void pagesNameTheCustomer_data();
    void pagesNameTheCustomer();
    void fixedPageAndItsHtmlPrintTheSameBillTo_data();
    void fixedPageAndItsHtmlPrintTheSameBillTo();
};

void TestRoadSalesParty::pagesNameTheCustomer_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("typed");         // what is typed into the customer box
    QTest::addColumn<QString>("name");          // the name the pages print
    QTest::addColumn<QString>("numberCaption"); // the default layout's heading of the number
    QTest::newRow("estimate, a person") << "Estimate" << "Jane Carpenter" << "Jane Carpenter" << "Estimate No.";
    QTest::newRow("sales order, a person") << "Order" << "Jane Carpenter" << "Jane Carpenter" << "Order No.";
    QTest::newRow("invoice, a person") << "Invoice" << "Jane Carpenter" << "Jane Carpenter" << "Invoice No.";
    QTest::newRow("invoice, a shop") << "Invoice" << "C0004" << "Tour Test Shop" << "Invoice No.";
}

// New document › the customer typed where the editor puts the focus, Tab ›
// WIDGET typed into the first line, Enter, 2, Enter › Save › Print: the
// default layout prints the name after "Customer:" and the number after its
// heading. Preview (invoices and orders): the fixed page prints the name
// above "Bill to:"; its Export and the editor's File › Save as HTML give
// pages that name the customer too.
void TestRoadSalesParty::pagesNameTheCustomer()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, kind);
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(QString, numberCaption);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, partyViews());
    fx.script(QString::fromLatin1(partyRows));
    const TestSupport::DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    Answers answers;
    const bool fixed = kind != QLatin1String("Estimate");
    const QString templatePdf = dir.file(QStringLiteral("template.pdf"));
    const QString fixedPdf = dir.file(QStringLiteral("fixed.pdf"));
    const QString fixedHtml = dir.file(QStringLiteral("fixed.htm"));
    const QString editorHtml = dir.file(QStringLiteral("editor.htm"));
    QString number, customerOnLayout, numberOnLayout, aboveBillTo;
    bool printed = false, previewed = false;

    InvoiceRequest r;
    r.pbRegim = kind;
    r.pbNew = true;
    const bool shown = inModal<Invoice>([&] { CommandRegistry::instance().openEditor(r); }, [&](Invoice *w) {
        QCOMPARE(QApplication::focusWidget(), w->txtCustomNomer);
        typeKeys(w, typed);
        QTest::keyClick(focused(w), Qt::Key_Tab);
        settle();
        QVERIFY(w->doc.headerNumber(QStringLiteral("Customer")) > 0);
        clickCell(w->grdDataGrid, 0, LineCol::ProductCode);
        typeKeys(w->grdDataGrid, QStringLiteral("WIDGET"));
        QTest::keyClick(focused(w->grdDataGrid), Qt::Key_Return);
        settle();
        typeKeys(w->grdDataGrid, QStringLiteral("2"));
        QTest::keyClick(focused(w->grdDataGrid), Qt::Key_Return);
        settle();
        click(w->cmdUpdate);
        settle();
        QVERIFY2(!w->doc.changed, qPrintable(answers.asked.join(u'|')));
        number = w->doc.headerText(QStringLiteral("InvNomer"));

        whenPreviewed(answers, templatePdf, QString(), &printed, [&](const Rendering::frmPreviewNew &p) {
            customerOnLayout = PreviewPages::valueBeside(p, QStringLiteral("Customer:"));
            numberOnLayout = PreviewPages::valueBeside(p, numberCaption);
        });
        click(w->cmdPrint);
        settle();
        if (fixed) {
            whenPreviewed(answers, fixedPdf, fixedHtml, &previewed,
                          [&](const Rendering::frmPreviewNew &p) { aboveBillTo = printedAbove(p, QStringLiteral("Bill to:")); });
            click(w->cmdPreview);
            settle();
        }
        answers.files << editorHtml;
        QVERIFY(w->mnuSaveAsHtml && w->mnuSaveAsHtml->isEnabled());
        w->mnuSaveAsHtml->trigger();
        settle();
        click(w->cmdClose);
    });
    QVERIFY(shown);
    QVERIFY2(printed, qPrintable(answers.asked.join(u'|')));
    QCOMPARE(customerOnLayout, name);
    QCOMPARE(numberOnLayout, number);
    // The PDF reads the same (where pdftotext is installed).
    bool tool = false;
    const QString customerInPdf = pdfBeside(templatePdf, QStringLiteral("Customer:"), name, &tool);
    const QString numberInPdf = pdfBeside(templatePdf, numberCaption, number, &tool);
    if (tool) {
        QCOMPARE(customerInPdf, name);
        QCOMPARE(numberInPdf, number);
    }
    if (fixed) {
        QVERIFY(previewed);
        QCOMPARE(aboveBillTo, name);
        const QString aboveInPdf = pdfAbove(fixedPdf, QStringLiteral("Bill to:"), &tool);
        if (tool)
            QCOMPARE(aboveInPdf, name);
        const QString html = pageText(fixedHtml);
        QVERIFY2(html.contains(name + QStringLiteral(" Bill to:")), qPrintable(html));
    }
    // The editor's page opens its customer block with the name, before the
    // ship-via caption (where the kind shows it) and the bill-to lines.
    const QString html = pageText(editorHtml);
    QVERIFY2(html.contains(QRegularExpression(QStringLiteral("(^| )") + QRegularExpression::escape(name)
                                              + QStringLiteral("( Ship Via)? Bill to "))),
             qPrintable(html));
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(u'|')));
}

void TestRoadSalesParty::fixedPageAndItsHtmlPrintTheSameBillTo_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("invoice") << "Invoice";
    QTest::newRow("sales order") << "Order";
}

// A customer whose address has a city, a state, a postal code and a
// country. New invoice (sales order) › the customer's number typed where the
// editor puts the focus, Tab › WIDGET, Enter, 2, Enter › Save › Preview: the
// fixed page prints the bill-to lines the document took from the customer,
// city to country included, and so do its PDF and its HTML page (Export),
// each after "Bill to:".
void TestRoadSalesParty::fixedPageAndItsHtmlPrintTheSameBillTo()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, kind);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, partyViews());
    fx.script(QString::fromLatin1(partyRows));
    fx.exec(QStringLiteral("UPDATE Customer SET BillingState='Hampshire', BillingPostalCode='PO1 3AB', "
                           "BillingCountry='United Kingdom' WHERE CustomerKey=4"));
    const QStringList address{QStringLiteral("12 Harbour Road"), QStringLiteral("Portsmouth"), QStringLiteral("Hampshire"),
                              QStringLiteral("PO1 3AB"), QStringLiteral("United Kingdom")};
    const TestSupport::DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    Answers answers;
    const QString pdf = dir.file(QStringLiteral("fixed.pdf"));
    const QString html = dir.file(QStringLiteral("fixed.htm"));
    QStringList page;
    bool previewed = false;

    InvoiceRequest r;
    r.pbRegim = kind;
    r.pbNew = true;
    const bool shown = inModal<Invoice>([&] { CommandRegistry::instance().openEditor(r); }, [&](Invoice *w) {
        QCOMPARE(QApplication::focusWidget(), w->txtCustomNomer);
        typeKeys(w, QStringLiteral("C0004"));
        QTest::keyClick(focused(w), Qt::Key_Tab);
        settle();
        clickCell(w->grdDataGrid, 0, LineCol::ProductCode);
        typeKeys(w->grdDataGrid, QStringLiteral("WIDGET"));
        QTest::keyClick(focused(w->grdDataGrid), Qt::Key_Return);
        settle();
        typeKeys(w->grdDataGrid, QStringLiteral("2"));
        QTest::keyClick(focused(w->grdDataGrid), Qt::Key_Return);
        settle();
        click(w->cmdUpdate);
        settle();
        QVERIFY2(!w->doc.changed, qPrintable(answers.asked.join(u'|')));
        whenPreviewed(answers, pdf, html, &previewed, [&](const Rendering::frmPreviewNew &p) { page = PreviewPages::texts(p); });
        click(w->cmdPreview);
        settle();
        click(w->cmdClose);
    });
    QVERIFY(shown);
    QVERIFY2(previewed, qPrintable(answers.asked.join(u'|')));
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(u'|')));
    QCOMPARE(fx.rows(QStringLiteral("select BillAddress1, BillAddress2, BillAddress3, BillAddress4, BillAddress5 from %1")
                         .arg(kind == QLatin1String("Order") ? QStringLiteral("SOrder") : QStringLiteral("Invoice"))),
             QStringList{address.join(u'|')});
    QVERIFY2(PreviewPages::inOrder(page, QStringList{QStringLiteral("Bill to:")} + address), qPrintable(page.join(u'|')));

    // The HTML page: one text a line, each tag ending a text.
    QFile saved(html);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(saved.readAll());
    text.replace(QRegularExpression(QStringLiteral("<[^>]*>")), QStringLiteral("\n"));
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    QStringList lines;
    for (const QString &line : text.split(u'\n'))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    QVERIFY2(PreviewPages::inOrder(lines, QStringList{QStringLiteral("Bill to:")} + address), qPrintable(lines.join(u'|')));

    // The PDF reads each line whole, one below the other.
    bool tool = false;
    const QList<PdfTest::Word> words = PdfTest::pdfWords(pdf, &tool);
    if (!tool)
        QSKIP("pdftotext is not installed");
    const QString notBelow = PdfTest::firstLineNotBelow(words, address);
    QVERIFY2(notBelow.isEmpty(), qPrintable(notBelow + QStringLiteral(" is not read whole below the line before it")));
}

}

TRO_TEST_MAIN(roadsalesparty::TestRoadSalesParty)
#include "tst_roadsalesparty.moc"
