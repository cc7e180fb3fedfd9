// The pages of the payments folder printed as a shop's staff print them: a
// customer payment and a vendor payment typed into the Payment window (the
// document picked from its list, the payment method chosen, the reference
// typed), saved and printed on their default layouts or previewed on the
// fixed ("Simple") page, and a stored return ticket opened from the RMA list
// and printed. The page model, the exported PDF and the HTML page show each
// value beside its caption: the party by its name (a customer without a
// company name by its full name), its account, the payment method by its
// name, the reference; and a linked document's date in the short date form,
// on both engines.
#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "core/Module1.h"
#include "encoders/tests/PdfTestTools.h"
#include "lists/ListModel.h"
#include "lists/ui/InvoiceList.h"
#include "lists/ui/InvoiceList1.h"
#include "mail/ui/MailCommands.h"
#include "payments/ui/CustomerRMA.h"
#include "payments/ui/Payment.h"
#include "payments/ui/PaymentsCommands.h"
#include "rendering/tests/PreviewPages.h"
#include "rendering/ui/PreviewCommands.h"
#include "rendering/ui/frmPreviewNew.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTableView>
#include <QtTest>

#include <functional>

namespace {

// A customer and a vendor whose account numbers are their full names, as the
// customer editor stores them, and a customer kept under a person's name
// without a company name; an open invoice of each customer, a receipt of the
// vendor, two payment methods, and a return ticket of the first customer
// that links its invoice.
const char *const pageRows = R"SQL(
INSERT INTO Company (CompanyName, BillingAddress1) VALUES ('Harbour Tools','1 Quay Street');
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company');
INSERT INTO Currencies (PKey, CurrCode, CurrSymbol, SymbolPos, ExchangeRate) VALUES (1,'USD','$',0,1);
INSERT INTO PaymentMethod (PKey, PaymentMethod) VALUES (1,'Cash'),(2,'Check');
INSERT INTO LastNum (PKey, PaymentNomer, PayVenNomer) VALUES (1,'000000','000000');
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName, BillingAddress1, CurrKey)
  VALUES (4,'C0004','C0004','Tour Test Shop','12 Harbour Road',1);
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName, BillingAddress1, CurrKey)
  VALUES (5,'Jane Carpenter','Jane Carpenter',NULL,'4 Elm Row',1);
INSERT INTO Vendor (VendorKey, VendorNomer, FullName, CompanyName, BillingAddress1, CurrKey)
  VALUES (7,'V0007','V0007','Anchor Supplies','3 Dock Lane',1);
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Total, BalanceDue, CurrKey, ExchangeRate,
  Warehouse) VALUES (1,'000002',0,'2026-09-23 00:00:00',4,0,148.14,148.14,1,1,1),
                    (2,'000003',0,'2026-09-23 00:00:00',5,0,60.5,60.5,1,1,1);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Vendor, Status, Total, CurrKey, ExchangeRate,
  Warehouse) VALUES (1,'R-1',0,'2026-09-22 00:00:00',7,0,80,1,1,1);
INSERT INTO CustomerRMA (InvKey, InvNomer, IssuedDate, Customer, StatusRMA, Warehouse, UnderWarranty)
  VALUES (1,'000001','2026-09-24 00:00:00',4,0,1,1);
INSERT INTO CustomerRMAdocs (PKey, RMAkey, DocName, InvKey, Comments) VALUES (1,1,'Invoice',1,'Sold');
)SQL";

QStringList pageViews()
{
    return viewsWithTheirSources({QStringLiteral("InvPay"), QStringLiteral("InvPay2"), QStringLiteral("PaymentDetaili"),
                                  QStringLiteral("PaymentDetaili2"), QStringLiteral("PaymentDetailO"),
                                  QStringLiteral("PaymentDetailO2"), QStringLiteral("OrderSale"),
                                  QStringLiteral("OrderSale0"), QStringLiteral("ReceivPay"), QStringLiteral("POrderPay"),
                                  QStringLiteral("PaymentApply0"), QStringLiteral("PaymentAppVen0"),
                                  QStringLiteral("CustomerBalance"), QStringLiteral("VendorBalance")});
}

// One road's shop: a fresh program folder, the rows above on the engine's
// database, English dates, the program's questions answered.
struct Shop
{
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx;
    TestSupport::DefaultLocale english{QLocale(QLocale::English, QLocale::UnitedStates)};
    RoadSteps::Answers answers;
    explicit Shop(const QString &engine) : fx(engine, pageViews()) { fx.script(QString::fromLatin1(pageRows)); }
};

// A window that a failed step leaves open is closed at once, so that the road
// goes on to report.
auto closedOnFailure(QDialog *window)
{
    return qScopeGuard([window] {
        if (QTest::currentTestFailed())
            window->done(QDialog::Rejected);
    });
}

// Once the preview the next click opens is up: `read` reads its page, its
// PDF command saves the page to `pdf` (the file dialog answered so) and the
// preview is closed; *shown tells that it opened.
void whenPreviewed(RoadSteps::Answers &answers, const QString &pdf, bool *shown,
                   std::function<void(const Rendering::frmPreviewNew &)> read)
{
    RoadSteps::whenShown<Rendering::frmPreviewNew>([&answers, pdf, shown, read](Rendering::frmPreviewNew *p) {
        *shown = true;
        read(*p);
        answers.files << pdf;
        QTest::mouseClick(p->cmdPdf, Qt::LeftButton);
        QTest::mouseClick(p->cmdClose, Qt::LeftButton);
    });
}

}

class TestRoadPaymentPages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
        registerPaymentsCommands(CommandRegistry::instance(), AppContext::current());
        Rendering::registerRenderingCommands(CommandRegistry::instance(), AppContext::current());
        registerListsCommands(CommandRegistry::instance(), AppContext::current());
        registerMailCommands(CommandRegistry::instance(), AppContext::current());
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init() { RoadSteps::logInAsAdmin(); }

    void receiptShowsEachValueByItsCaption_data();
    void receiptShowsEachValueByItsCaption();
    void simplePageNamesThePartyAndTheMethod_data();
    void simplePageNamesThePartyAndTheMethod();
    void simplePagePrintsThePartysWholeAddress_data();
    void simplePagePrintsThePartysWholeAddress();
    void returnTicketPrintsItsDocumentsDates();
};

void TestRoadPaymentPages::receiptShowsEachValueByItsCaption_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("document"); // the number picked in the document list
    QTest::addColumn<QString>("methodCaption");
    QTest::addColumn<QString>("account");
    QTest::newRow("customer payment") << "Payment" << "000002" << "Payment Method" << "C0004";
    QTest::newRow("vendor payment") << "PaymentVen" << "R-1" << "Kind of payment" << "V0007";
}

// Customer (Vendor) Payments › New › the document list (F4) › the invoice
// (receipt) › Select; the payment method walked to in its box, Tab, the
// reference typed › Save › Print: the receipt shows the party's account
// number, the method's name and the reference beside their captions, on the
// page and in its PDF.
void TestRoadPaymentPages::receiptShowsEachValueByItsCaption()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, kind);
    QFETCH(QString, document);
    QFETCH(QString, methodCaption);
    QFETCH(QString, account);
    Shop shop(engine);
    RoadSteps::Answers &answers = shop.answers;
    const QString pdf = shop.dir.file(QStringLiteral("receipt.pdf"));
    const QStringList captions{QStringLiteral("Account Number"), methodCaption, QStringLiteral("Reference:")};
    const QStringList wanted{account, QStringLiteral("Check"), QStringLiteral("CHK-1093")};
    QStringList besides;
    bool printed = false;

    InvoiceList1 payments;
    payments.regim = kind;
    QVERIFY(payments.Form_Load());
    payments.show();
    RoadSteps::whenShown<Payment>([&](Payment *pay) {
        const auto failed = closedOnFailure(pay);
        RoadSteps::whenShown<InvoiceList>([&](InvoiceList *pick) {
            const int row = RoadSteps::rowShowing(pick->model(), document);
            QVERIFY(row >= 0);
            RoadSteps::clickCell(pick->DataGrid1, row, 1);
            QTest::mouseClick(pick->button(QStringLiteral("cmdSelect")), Qt::LeftButton);
        });
        QTest::mouseClick(pay->cmdProduct, Qt::LeftButton);
        QCOMPARE(pay->doc.lineCount(), 1);
        // The method walked to in its box, then Tab to the reference box.
        RoadSteps::walkComboTo(pay->cmbPaymentMethod, QStringLiteral("Check"));
        QTest::keyClick(RoadSteps::focused(pay), Qt::Key_Tab);
        QLineEdit *reference = pay->txtFields.value(5);
        QCOMPARE(QApplication::focusWidget(), reference);
        QTest::keyClicks(reference, QStringLiteral("CHK-1093"));
        QCOMPARE(reference->text(), QStringLiteral("CHK-1093"));
        QTest::mouseClick(pay->cmdUpdate, Qt::LeftButton);
        QVERIFY2(!pay->cmdUpdate->isEnabled(), qPrintable(answers.asked.join(QLatin1Char('|'))));
        whenPreviewed(answers, pdf, &printed, [&](const Rendering::frmPreviewNew &p) {
            for (const QString &caption : captions)
                besides << PreviewPages::valueBeside(p, caption);
        });
        QTest::mouseClick(pay->cmdPrint, Qt::LeftButton);
        QTest::mouseClick(pay->cmdClose, Qt::LeftButton);
    });
    QTest::mouseClick(payments.button(QStringLiteral("cmdNew")), Qt::LeftButton);
    QVERIFY2(printed, qPrintable(answers.asked.join(QLatin1Char('|'))));
    QCOMPARE(besides, wanted);
    bool tool = false;
    const QList<PdfTest::Word> words = PdfTest::pdfWords(pdf, &tool);
    if (!tool)
        QSKIP("pdftotext is not installed");
    QStringList inPdf;
    for (const QString &caption : captions)
        inPdf << PdfTest::wordBeside(words, caption);
    QCOMPARE(inPdf, wanted);
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(QLatin1Char('|'))));
}

void TestRoadPaymentPages::simplePageNamesThePartyAndTheMethod_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("document"); // the number picked in the document list
    QTest::addColumn<QString>("party");    // the name printed after "Customer:"
    QTest::newRow("customer payment") << "Payment" << "000002" << "Tour Test Shop";
    QTest::newRow("customer without a company name") << "Payment" << "000003" << "Jane Carpenter";
    QTest::newRow("vendor payment") << "PaymentVen" << "R-1" << "Anchor Supplies";
}

// Customer (Vendor) Payments › New › the document list (F4) › the document ›
// Select; the method "Check" walked to in its box, Tab, the reference typed ›
// Save › Preview (the "Simple" page, the window's first choice): the page
// names the party after "Customer:" (a customer without a company name by
// its full name) and prints "Check" after "Kind of payment:", on the page,
// in its PDF and in its HTML page (Export).
void TestRoadPaymentPages::simplePageNamesThePartyAndTheMethod()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, kind);
    QFETCH(QString, document);
    QFETCH(QString, party);
    Shop shop(engine);
    RoadSteps::Answers &answers = shop.answers;
    const QString pdf = shop.dir.file(QStringLiteral("receipt.pdf"));
    const QString html = shop.dir.file(QStringLiteral("receipt.htm"));
    const QStringList captions{QStringLiteral("Customer:"), QStringLiteral("Kind of payment:")};
    const QStringList wanted{party, QStringLiteral("Check")};
    QStringList besides;
    bool previewed = false;

    InvoiceList1 payments;
    payments.regim = kind;
    QVERIFY(payments.Form_Load());
    payments.show();
    RoadSteps::whenShown<Payment>([&](Payment *pay) {
        const auto failed = closedOnFailure(pay);
        RoadSteps::whenShown<InvoiceList>([&](InvoiceList *pick) {
            const int row = RoadSteps::rowShowing(pick->model(), document);
            QVERIFY(row >= 0);
            RoadSteps::clickCell(pick->DataGrid1, row, 1);
            QTest::mouseClick(pick->button(QStringLiteral("cmdSelect")), Qt::LeftButton);
        });
        QTest::mouseClick(pay->cmdProduct, Qt::LeftButton);
        QCOMPARE(pay->doc.lineCount(), 1);
        QVERIFY(pay->optSimple->isChecked());
        RoadSteps::walkComboTo(pay->cmbPaymentMethod, QStringLiteral("Check"));
        QTest::keyClick(RoadSteps::focused(pay), Qt::Key_Tab);
        QLineEdit *reference = pay->txtFields.value(5);
        QCOMPARE(QApplication::focusWidget(), reference);
        QTest::keyClicks(reference, QStringLiteral("CHK-1093"));
        QTest::mouseClick(pay->cmdUpdate, Qt::LeftButton);
        QVERIFY2(!pay->cmdUpdate->isEnabled(), qPrintable(answers.asked.join(QLatin1Char('|'))));
        RoadSteps::whenShown<Rendering::frmPreviewNew>([&](Rendering::frmPreviewNew *p) {
            previewed = true;
            for (const QString &caption : captions)
                besides << PreviewPages::valueBeside(*p, caption);
            answers.files << pdf << html;
            QTest::mouseClick(p->cmdPdf, Qt::LeftButton);
            QTest::mouseClick(p->cmdExport, Qt::LeftButton);
            QTest::mouseClick(p->cmdClose, Qt::LeftButton);
        });
        QTest::mouseClick(pay->cmdPreview, Qt::LeftButton);
        QTest::mouseClick(pay->cmdClose, Qt::LeftButton);
    });
    QTest::mouseClick(payments.button(QStringLiteral("cmdNew")), Qt::LeftButton);
    QVERIFY2(previewed, qPrintable(answers.asked.join(QLatin1Char('|'))));
    QCOMPARE(besides, wanted);

    // The HTML page reads each value right after its caption.
    QFile page(html);
    QVERIFY2(page.open(QIODevice::ReadOnly), qPrintable(answers.unexpected.join(QLatin1Char('|'))));
    QString text = QString::fromUtf8(page.readAll());
    text.replace(QRegularExpression(QStringLiteral("<[^>]*>")), QStringLiteral(" "));
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    text = text.simplified();
    for (qsizetype i = 0; i < captions.size(); ++i)
        QVERIFY2(text.contains(captions[i] + QLatin1Char(' ') + wanted[i] + QLatin1Char(' ')), qPrintable(text));

    bool tool = false;
    const QList<PdfTest::Word> words = PdfTest::pdfWords(pdf, &tool);
    if (!tool)
        QSKIP("pdftotext is not installed");
    for (qsizetype i = 0; i < captions.size(); ++i)
        QVERIFY2(PdfTest::findPhrase(words, captions[i] + QLatin1Char(' ') + wanted[i]) >= 0,
                 qPrintable(captions[i] + QLatin1Char(' ') + wanted[i]));
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(QLatin1Char('|'))));
}

void TestRoadPaymentPages::simplePagePrintsThePartysWholeAddress_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("document"); // the number picked in the document list
    QTest::addColumn<QString>("party"); // the party's table
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("address");
    QTest::newRow("customer payment") << "Payment" << "000002" << "Customer" << 4
                                      << QStringList{"12 Harbour Road", "Portsmouth", "Hampshire", "PO1 3AB", "United Kingdom"};
    QTest::newRow("vendor payment") << "PaymentVen" << "R-1" << "Vendor" << 7
                                    << QStringList{"3 Dock Lane", "Dayton", "OH", "45402", "USA"};
}

// A party whose address has a city, a state, a postal code and a country:
// Customer (Vendor) Payments › New › the document list (F4) › the document ›
// Select › Save › Preview (the "Simple" page): the page prints the party's
// whole address under "Bill to:", line by line as an invoice does, and so do
// its PDF and its HTML page (Export).
void TestRoadPaymentPages::simplePagePrintsThePartysWholeAddress()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, kind);
    QFETCH(QString, document);
    QFETCH(QString, party);
    QFETCH(int, key);
    QFETCH(QStringList, address);
    Shop shop(engine);
    shop.fx.exec(QStringLiteral("UPDATE %1 SET BillingCity=?, BillingState=?, BillingPostalCode=?, BillingCountry=? "
                                "WHERE %1Key=?")
                     .arg(party),
                 {address[1], address[2], address[3], address[4], key});
    RoadSteps::Answers &answers = shop.answers;
    const QString pdf = shop.dir.file(QStringLiteral("receipt.pdf"));
    const QString html = shop.dir.file(QStringLiteral("receipt.htm"));
    QStringList page;
    bool previewed = false;

    InvoiceList1 payments;
    payments.regim = kind;
    QVERIFY(payments.Form_Load());
    payments.show();
    RoadSteps::whenShown<Payment>([&](Payment *pay) {
        const auto failed = closedOnFailure(pay);
        RoadSteps::whenShown<InvoiceList>([&](InvoiceList *pick) {
            const int row = RoadSteps::rowShowing(pick->model(), document);
            QVERIFY(row >= 0);
            RoadSteps::clickCell(pick->DataGrid1, row, 1);
            QTest::mouseClick(pick->button(QStringLiteral("cmdSelect")), Qt::LeftButton);
        });
        QTest::mouseClick(pay->cmdProduct, Qt::LeftButton);
        QCOMPARE(pay->doc.lineCount(), 1);
        QVERIFY(pay->optSimple->isChecked());
        QTest::mouseClick(pay->cmdUpdate, Qt::LeftButton);
        QVERIFY2(!pay->cmdUpdate->isEnabled(), qPrintable(answers.asked.join(QLatin1Char('|'))));
        RoadSteps::whenShown<Rendering::frmPreviewNew>([&](Rendering::frmPreviewNew *p) {
            previewed = true;
            page = PreviewPages::texts(*p);
            answers.files << pdf << html;
            QTest::mouseClick(p->cmdPdf, Qt::LeftButton);
            QTest::mouseClick(p->cmdExport, Qt::LeftButton);
            QTest::mouseClick(p->cmdClose, Qt::LeftButton);
        });
        QTest::mouseClick(pay->cmdPreview, Qt::LeftButton);
        QTest::mouseClick(pay->cmdClose, Qt::LeftButton);
    });
    QTest::mouseClick(payments.button(QStringLiteral("cmdNew")), Qt::LeftButton);
    QVERIFY2(previewed, qPrintable(answers.asked.join(QLatin1Char('|'))));
    QVERIFY2(PreviewPages::inOrder(page, QStringList{QStringLiteral("Bill to:")} + address), qPrintable(page.join(u'|')));

    // The HTML page: the same lines after "Bill to:".
    QFile saved(html);
    QVERIFY2(saved.open(QIODevice::ReadOnly), qPrintable(answers.unexpected.join(QLatin1Char('|'))));
    QString text = QString::fromUtf8(saved.readAll());
    text.replace(QRegularExpression(QStringLiteral("<[^>]*>")), QStringLiteral("\n"));
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    QStringList shown;
    for (const QString &line : text.split(u'\n'))
        if (!line.trimmed().isEmpty())
            shown << line.trimmed();
    QVERIFY2(PreviewPages::inOrder(shown, QStringList{QStringLiteral("Bill to:")} + address), qPrintable(shown.join(u'|')));

    // The PDF reads each line whole, one below the other.
    bool tool = false;
    const QList<PdfTest::Word> words = PdfTest::pdfWords(pdf, &tool);
    if (!tool)
        QSKIP("pdftotext is not installed");
    const QString notBelow = PdfTest::firstLineNotBelow(words, address);
    QVERIFY2(notBelow.isEmpty(), qPrintable(notBelow + QStringLiteral(" is not read whole below the line before it")));
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(QLatin1Char('|'))));
}

// RMA › the ticket › Edit › Print: the linked invoice's row reads its date in
// the short date form under "Date", on the page and in its PDF.
void TestRoadPaymentPages::returnTicketPrintsItsDocumentsDates()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    Shop shop(engine);
    RoadSteps::Answers &answers = shop.answers;
    const QString pdf = shop.dir.file(QStringLiteral("ticket.pdf"));
    const QStringList headings{QStringLiteral("Transaction"), QStringLiteral("Type"), QStringLiteral("Number"),
                               QStringLiteral("Date"), QStringLiteral("Company"), QStringLiteral("Total"),
                               QStringLiteral("Comments")};
    const QString wanted = QStringLiteral("Invoice|Invoice|000002|9/23/26|C0004|148.14|Sold");
    QStringList rows;
    bool printed = false;

    InvoiceList1 tickets;
    tickets.regim = QStringLiteral("CustomerRMA");
    QVERIFY(tickets.Form_Load());
    tickets.show();
    const int row = RoadSteps::rowShowing(tickets.DataGrid1->model(), QStringLiteral("000001"));
    QVERIFY(row >= 0);
    RoadSteps::clickCell(tickets.DataGrid1, row, 1);
    RoadSteps::whenShown<CustomerRMA>([&](CustomerRMA *ticket) {
        const auto failed = closedOnFailure(ticket);
        whenPreviewed(answers, pdf, &printed,
                      [&](const Rendering::frmPreviewNew &p) { rows = PreviewPages::rowsUnder(p, headings); });
        QTest::mouseClick(ticket->cmdPrint, Qt::LeftButton);
        QTest::mouseClick(ticket->cmdClose, Qt::LeftButton);
    });
    QTest::mouseClick(tickets.button(QStringLiteral("cmdEdit")), Qt::LeftButton);
    QVERIFY2(printed, qPrintable(answers.asked.join(QLatin1Char('|'))));
    QCOMPARE(rows, QStringList{wanted});
    bool tool = false;
    const QList<PdfTest::Word> words = PdfTest::pdfWords(pdf, &tool);
    if (!tool)
        QSKIP("pdftotext is not installed");
    QCOMPARE(PdfTest::rowsUnder(words, headings), QStringList{wanted});
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(QLatin1Char('|'))));
}

TRO_TEST_MAIN(TestRoadPaymentPages)
#include "tst_roadpaymentpages.moc"
