// The master-record road: every kind of master record made new and then
// changed through its list, as a user does it. The list's New button opens
// the kind's editor, the name is typed into its box and OK clicked; the row
// must be stored under that name and shown and current in the list at once.
// Then Edit on that row, a new name typed, OK: the row is stored again and
// the list shows the new name, keeps its columns and stays on the row. A
// customer's statement printed from the list reads each value by its caption;
// a vendor's prints the vendor's whole address.
#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "core/ui/ListFillers.h"
#include "database/views/ViewCatalogue.h"
#include "encoders/tests/PdfTestTools.h"
#include "items/ui/ItemsCommands.h"
#include "items/ui/ProduDet.h"
#include "lists/ui/Filter.h"
#include "lists/ui/InvoiceList1.h"
#include "mail/ui/MailCommands.h"
#include "masterdata/ui/CustDet.h"
#include "masterdata/ui/CustomerList1.h"
#include "masterdata/ui/MasterDataCommands.h"
#include "masterdata/ui/ReferenceDialogs.h"
#include "platform/Dialogs.h"
#include "rendering/tests/PreviewPages.h"
#include "rendering/ui/PreviewCommands.h"
#include "rendering/ui/frmPreviewNew.h"
#include "templates/defaults/DefaultLayouts.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLocale>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace roadmasters {

// The views the lists of customers, vendors and items read.
QStringList listViews()
{
    return viewsWithTheirSources({QStringLiteral("Stock"), QStringLiteral("pAllocated"), QStringLiteral("OnOrder"),
                                  QStringLiteral("CustomerBalance0"), QStringLiteral("VendorBalance0"),
                                  QStringLiteral("CustomerBalance1"), QStringLiteral("VendorBalance1"),
                                  QStringLiteral("CustomerBalance"), QStringLiteral("VendorBalance"),
                                  QStringLiteral("LastSalePrice2")});
}

using RoadSteps::rowShowing;
using RoadSteps::shownColumns;
using RoadSteps::typeInto;

// What the user does in the editor that opens, by its kind: the name box
// takes the name (a customer also its e-mail address, which customers need).
bool fillEditor(QWidget *w, const QString &name)
{
    if (auto *c = qobject_cast<CustDet *>(w)) {
        typeInto(c->txtFields1.value(1), name);
        if (!c->editor.isVendor())
            typeInto(c->txtFields1.value(17), name.toLower().remove(QLatin1Char(' ')) + QStringLiteral("@example.com"));
        QTest::mouseClick(c->cmdOK, Qt::LeftButton);
        return true;
    }
    if (auto *p = qobject_cast<ProduDet *>(w)) {
        typeInto(p->txtProductName, name);
        QTest::mouseClick(p->cmdOK, Qt::LeftButton);
        return true;
    }
    if (auto *r = qobject_cast<ReferenceDialog *>(w)) {
        if (!r->nameBox)
            return false;
        typeInto(r->nameBox, name);
        QTest::mouseClick(r->cmdOK, Qt::LeftButton);
        return true;
    }
    return false;
}

// Runs the user's part on the modal editor that the next click opens; the
// editor is closed in any case so that a failed save cannot hang the test.
struct EditorUser
{
    QString name;
    QString seen;    // the editor's class
    bool filled = false;
    bool stillOpen = false;
    QPointer<QTimer> timer;
    ~EditorUser() { delete timer; }

    // Polls from the event loop until the editor is shown (its loading may
    // itself let events run before it is modal).
    void arm()
    {
        timer = new QTimer;
        timer->setInterval(5);
        auto tries = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, [this, tries] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w && ++*tries < 1000)
                return;
            timer->stop();
            timer->deleteLater();
            if (!w)
                return;
            seen = QString::fromLatin1(w->metaObject()->className());
            filled = fillEditor(w, name);
            QCoreApplication::processEvents();
            if (QApplication::activeModalWidget() == w) {
                stillOpen = true;
                if (auto *d = qobject_cast<QDialog *>(w))
                    d->done(QDialog::Rejected);
            }
        });
        timer->start();
    }
};

// A customer with a five-line address and, in September 2026, two invoices,
// a credit note and a payment applied to the first invoice.
const char *const statementRows = R"SQL(
INSERT INTO Company (CompanyName) VALUES ('Harbour Tools');
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName, BillingAddress1, BillingAddress2, BillingAddress3,
                      BillingCity, BillingState, BillingPostalCode, BillingCountry)
  VALUES (7,'C-7','Baker Joinery and Cabinet Makers Ltd','Baker Joinery and Cabinet Makers Ltd',
          'Unit 7, Mill Lane Industrial Estate','Gate 3, Quay Street','Fareham Business Park','Fareham','Hampshire',
          'PO16 7QT','United Kingdom');
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Total, BalanceDue, CurrKey, ExchangeRate)
  VALUES (101,'INV-101',0,'2026-09-03 00:00:00',7,0,1234.56,1234.56,1,1),
         (102,'INV-102',0,'2026-09-10 00:00:00',7,0,310,310,1,1),
         (103,'CR-103',0,'2026-09-15 00:00:00',7,0,-45.10,-45.10,1,1);
INSERT INTO Payment (PaymentKey, PaymentNomer, Customer, Date, DatePaid, Total, PaidAmount, Deposit, Status, CurrKey, ExchangeRate)
  VALUES (201,'PAY-201',7,'2026-09-20 00:00:00','2026-09-20 00:00:00',500,500,0,0,1,1);
INSERT INTO PaymentDetail (PaymentNomer, InvKey, Payment, InvNomer, PaidAmount, Status)
  VALUES ('PAY-201',101,'Invoice','INV-101',500,0);
)SQL";

// A customer and a vendor kept under a person's name, without a company
// name (their numbers and full names are their names, as the editor stores
// them), each with an address and the default address label layout of a new
// database as their label template; an invoice and a receipt in September
// 2026 for their statements.
const char *const personRows = R"SQL(
INSERT INTO Company (CompanyName, BillingAddress1) VALUES ('Harbour Tools','1 Quay Street');
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName, BillingAddress1, BillingCity, TemplateKey)
  VALUES (8,'Jane Carpenter','Jane Carpenter',NULL,'4 Elm Row','Fareham',31);
INSERT INTO Vendor (VendorKey, VendorNomer, FullName, CompanyName, BillingAddress1, TemplateKey)
  VALUES (9,'Martin Hale','Martin Hale','  ','9 Mill Lane',32);
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Total, BalanceDue, CurrKey, ExchangeRate)
  VALUES (111,'INV-111',0,'2026-09-04 00:00:00',8,0,120,120,1,1);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Vendor, Status, Total, CurrKey, ExchangeRate, Warehouse)
  VALUES (121,'R-121',0,'2026-09-05 00:00:00',9,0,80,1,1,1);
)SQL";

// The cells of every row of an HTML page as Python's HTML parser reads them
// (each cell's text with its blanks closed up), one row a line, the cells
// joined by "|"; none when python3 is not there (*found false).
QStringList htmlRows(const QString &path, bool *found)
{
    static const char *const script = R"PY(
import sys
from html.parser import HTMLParser
class Rows(HTMLParser):
    def __init__(self):
        super().__init__()
        self.rows, self.row, self.cell = [], None, None
    def handle_starttag(self, tag, attrs):
        if tag == 'tr':
            self.row = []
        elif tag in ('td', 'th') and self.row is not None:
            self.cell = []
    def handle_endtag(self, tag):
        if tag in ('td', 'th') and self.cell is not None:
            self.row.append(' '.join(''.join(self.cell).split()))
            self.cell = None
        elif tag == 'tr' and self.row is not None:
            self.rows.append('|'.join(self.row))
            self.row = None
    def handle_data(self, data):
        if self.cell is not None:
            self.cell.append(data)
p = Rows()
p.feed(open(sys.argv[1], encoding='latin-1').read())
p.close()
print('\n'.join(p.rows))
)PY";
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    *found = python.waitForFinished(20000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
    return *found ? QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n')) : QStringList();
}

}

using namespace roadmasters;

class TestRoadMasters : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        registerItemsCommands(CommandRegistry::instance(), AppContext::current());
        registerMasterDataCommands(CommandRegistry::instance(), AppContext::current());
        registerListsCommands(CommandRegistry::instance(), AppContext::current());
        Rendering::registerRenderingCommands(CommandRegistry::instance(), AppContext::current());
        registerMailCommands(CommandRegistry::instance(), AppContext::current());
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init()
    {
        RoadSteps::logInAsAdmin();
    }

    void newAndEditedThroughTheList_data();
    void newAndEditedThroughTheList();
    void statementPrintsEachValueByItsCaption();
    void pagesNameAPersonByFullName_data();
    void pagesNameAPersonByFullName();
    void vendorStatementPrintsTheWholeAddress();
    void locationMadeInactive_data();
    void locationMadeInactive();
};

void TestRoadMasters::newAndEditedThroughTheList_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("editor");
    QTest::newRow("customer") << "Customer" << "Customer" << "CustomNomer" << "CustDet";
    QTest::newRow("vendor") << "Vendor" << "Vendor" << "VendorNomer" << "CustDet";
    QTest::newRow("item") << "Product" << "Product" << "ProductName" << "ProduDet";
    QTest::newRow("customer type") << "CustomerType" << "CustomerType" << "CustomerType" << "frmCustomerType";
    QTest::newRow("vendor type") << "VendorType" << "VendorType" << "VendorType" << "frmVendorType";
    QTest::newRow("job type") << "JobType" << "JobType" << "JobType" << "frmJobType";
    QTest::newRow("tax code") << "CustomerTax" << "SalesTaxCode" << "TaxCode" << "frmSalesTaxCode";
    QTest::newRow("payment terms") << "PaymentTerms" << "PaymentTerms" << "PaymentTerm" << "frmPaymentTerms";
    QTest::newRow("payment method") << "PaymentMethod" << "PaymentMethod" << "PaymentMethod" << "frmPaymentMethod";
    QTest::newRow("location") << "Warehouse" << "Warehouse" << "WarehouseName" << "frmWarehouse";
    QTest::newRow("ship via") << "ShipVia" << "ShipMethod" << "ShippingMethod" << "frmShipVia";
    QTest::newRow("currency") << "Currencies" << "Currencies" << "CurrCode" << "frmCurrency";
}

void TestRoadMasters::newAndEditedThroughTheList()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, editor);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, listViews());
    fx.exec(QStringLiteral("INSERT INTO Warehouse (WarehouseName, FullName) VALUES ('Our Shop', '_Company')"));
    fx.exec(QStringLiteral("INSERT INTO Currencies (CurrCode, ExchangeRate) VALUES ('USD', 1)"));
    // A record of the kind is there before, so that the new one is not the
    // list's only row.
    if (regim != QLatin1String("Warehouse") && regim != QLatin1String("Currencies"))
        fx.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES ('%3')")
                    .arg(table, column, regim == QLatin1String("CustomerTax") ? QStringLiteral("ABC") : QStringLiteral("Abbey Supply")));
    TestSupport::DialogRecorder boxes;
    // Codes as short as their columns hold.
    const bool code = regim == QLatin1String("Currencies") || regim == QLatin1String("CustomerTax");
    const QString first = code ? QStringLiteral("NZD") : QStringLiteral("Harbour Supply");
    const QString second = code ? QStringLiteral("AUD") : QStringLiteral("Harbour Trading");
    auto stored = [&](const QString &name) {
        return fx.scalar(QStringLiteral("select count(*) from %1 where %2 = ?").arg(table, column), {name}).toInt();
    };

    CustomerList1 list;
    list.regim = regim;
    QVERIFY2(list.Form_Load(), qPrintable(boxes.texts().join(u'|')));
    list.resize(900, 500);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const QStringList columnsBefore = shownColumns(list.DataGrid1);

    // New: the editor of the kind, the name typed, OK.
    EditorUser user{first};
    user.arm();
    QTest::mouseClick(list.cmdNew, Qt::LeftButton);
    QCOMPARE(user.seen, editor);
    QVERIFY(user.filled);
    QVERIFY2(!user.stillOpen, qPrintable(QStringLiteral("the new record was not saved: ") + boxes.texts().join(u'|')));
    QVERIFY2(boxes.requests().isEmpty(), qPrintable(boxes.texts().join(u'|')));
    QCOMPARE(stored(first), 1);
    // The list shows it at once and stands on it.
    const int row = rowShowing(list.DataGrid1->model(), first);
    QVERIFY2(row >= 0, qPrintable(QStringLiteral("the new record is not in the list")));
    QCOMPARE(list.currentRow(), row);
    QCOMPARE(shownColumns(list.DataGrid1), columnsBefore);

    // Edit: the same editor on that row, a new name typed, OK.
    EditorUser changer{second};
    changer.arm();
    QTest::mouseClick(list.cmdEdit, Qt::LeftButton);
    QVERIFY2(changer.seen == editor, qPrintable(QStringLiteral("the editor that opened: \"%1\"; messages: %2")
                                                    .arg(changer.seen, boxes.texts().join(u'|'))));
    QVERIFY2(!changer.stillOpen, qPrintable(QStringLiteral("the change was not saved: ") + boxes.texts().join(u'|')));
    QVERIFY2(boxes.requests().isEmpty(), qPrintable(boxes.texts().join(u'|')));
    QCOMPARE(stored(first), 0);
    QCOMPARE(stored(second), 1);
    const int changed = rowShowing(list.DataGrid1->model(), second);
    QVERIFY2(changed >= 0, "the changed record is not in the list");
    QCOMPARE(list.currentRow(), changed);
    QCOMPARE(rowShowing(list.DataGrid1->model(), first), -1);

    // Refresh keeps the columns and the row.
    QTest::mouseClick(list.cmdRefresh, Qt::LeftButton);
    QCOMPARE(shownColumns(list.DataGrid1), columnsBefore);
    QCOMPARE(list.currentRow(), rowShowing(list.DataGrid1->model(), second));
}

// Customers › the customer's row › Statement › the period typed › OK: the
// "Customer statement" page prints the name and the five address lines under
// "Customer", each balance beside its caption, and each transaction's type,
// date, number, amount and balance under its own heading, on the page and in
// the PDF.
void TestRoadMasters::statementPrintsEachValueByItsCaption()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    const TestSupport::DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    SharedConnectionFixture fx(engine, listViews() + viewsWithTheirSources({QStringLiteral("PaymentDetaili")}));
    fx.script(QString::fromLatin1(statementRows));
    RoadSteps::Answers answers;
    const QString pdf = dir.file(QStringLiteral("statement.pdf"));
    answers.files << pdf;

    CustomerList1 list;
    list.regim = QStringLiteral("Customer");
    QVERIFY(list.Form_Load());
    list.resize(900, 500);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const int row = rowShowing(list.DataGrid1->model(), QStringLiteral("Baker Joinery and Cabinet Makers Ltd"));
    QVERIFY(row >= 0);
    RoadSteps::clickCell(list.DataGrid1, row, 1);
    bool asked = false;
    RoadSteps::whenShown<Filter>([&](Filter *period) {
        asked = true;
        RoadSteps::typeBox(period->txtDateFrom, QStringLiteral("2026-09-01"), Qt::Key_Tab);
        RoadSteps::typeInto(period->txtDateTo, QStringLiteral("2026-09-30"));
        QTest::mouseClick(period->cmdOK, Qt::LeftButton);
    });
    QStringList address, rows, besides;
    bool previewed = false;
    RoadSteps::whenShown<Rendering::frmPreviewNew>([&](Rendering::frmPreviewNew *p) {
        previewed = true;
        address = PreviewPages::valuesUnder(*p, QStringLiteral("Customer"));
        rows = PreviewPages::rowsUnder(*p, {QStringLiteral("Transaction type"), QStringLiteral("Date"),
                                            QStringLiteral("Invoice #"), QStringLiteral("Amount"), QStringLiteral("Balance")});
        for (const char *caption : {"Begining balance", "Current balance", "Please Pay:"})
            besides << PreviewPages::valueBeside(*p, QLatin1String(caption));
        QTest::mouseClick(p->cmdPdf, Qt::LeftButton);
        QTest::mouseClick(p->cmdClose, Qt::LeftButton);
    });
    QTest::mouseClick(list.cmdStatement, Qt::LeftButton);
    QVERIFY(asked);
    QVERIFY(previewed);
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(QLatin1Char('|'))));

    const QStringList wantedAddress{QStringLiteral("Baker Joinery and Cabinet Makers Ltd"),
                                    QStringLiteral("Unit 7, Mill Lane Industrial Estate"), QStringLiteral("Gate 3, Quay Street"),
                                    QStringLiteral("Fareham Business Park"), QStringLiteral("Fareham, Hampshire PO16 7QT"),
                                    QStringLiteral("United Kingdom")};
    // Under "Customer": the name and the address, then the table below.
    QCOMPARE(address.mid(0, wantedAddress.size()), wantedAddress);
    QCOMPARE(besides, (QStringList{QStringLiteral("0.00"), QStringLiteral("999.46"), QStringLiteral("999.46")}));
    // The rows in any order (a server lists the invoices as it finds them),
    // each whole.
    const auto date = [](int day) { return QLocale().toString(QDate(2026, 9, day), QLocale::ShortFormat); };
    QStringList wantedRows{QStringLiteral("Invoice|%1|INV-101|1,234.56|734.56").arg(date(3)),
                           QStringLiteral("Invoice|%1|INV-102|310.00|310.00").arg(date(10)),
                           QStringLiteral("Invoice|%1|CR-103|-45.10|-45.10").arg(date(15)),
                           QStringLiteral("Payment|%1|PAY-201|500.00|").arg(date(20))};
    wantedRows.sort();
    rows.sort();
    QCOMPARE(rows, wantedRows);

    // The PDF, read by pdftotext: the same values by the same captions.
    bool tool = false;
    const QList<PdfTest::Word> words = PdfTest::pdfWords(pdf, &tool);
    if (!tool)
        QSKIP("pdftotext is not installed");
    QCOMPARE(PdfTest::wordBeside(words, QStringLiteral("Begining balance")), QStringLiteral("0.00"));
    QCOMPARE(PdfTest::wordBeside(words, QStringLiteral("Current balance")), QStringLiteral("999.46"));
    QCOMPARE(PdfTest::wordBeside(words, QStringLiteral("Please Pay:")), QStringLiteral("999.46"));
    for (const QString &line : wantedAddress)
        QVERIFY2(PdfTest::findPhrase(words, line) >= 0, qPrintable(line));
    QStringList printedRows = PdfTest::rowsUnder(words, {QStringLiteral("Transaction type"), QStringLiteral("Date"),
                                                         QStringLiteral("Invoice #"), QStringLiteral("Amount"),
                                                         QStringLiteral("Balance")});
    printedRows.sort();
    QCOMPARE(printedRows, wantedRows);
}

void TestRoadMasters::pagesNameAPersonByFullName_data()
{
    QTest::addColumn<QString>("regim");   // the list
    QTest::addColumn<QString>("command"); // the list's button
    QTest::addColumn<QString>("name");    // the person, no company name
    QTest::addColumn<QString>("address"); // the first address line, printed below the name
    QTest::newRow("customer statement") << "Customer" << "cmdStatement" << "Jane Carpenter" << "4 Elm Row";
    QTest::newRow("customer label") << "Customer" << "cmdPrintLabel" << "Jane Carpenter" << "4 Elm Row";
    QTest::newRow("vendor label") << "Vendor" << "cmdPrintLabel" << "Martin Hale" << "9 Mill Lane";
    QTest::newRow("vendor statement") << "Vendor" << "cmdStatement" << "Martin Hale" << "9 Mill Lane";
}

// Customers (Vendors) › the person's row › Statement, the period typed, OK;
// or › Label. A customer or vendor kept under a person's name has no company
// name: the page names it by its full name where its name belongs, above its
// address (the customer statement's default layout under "Customer", the
// address label's first line, the vendor's fixed statement after "Vendor"),
// on the page and in its PDF (pdftotext). The vendor statement's HTML page
// (Export to html), read by an HTML parser, names it after "Customer:".
void TestRoadMasters::pagesNameAPersonByFullName()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(QString, command);
    QFETCH(QString, name);
    QFETCH(QString, address);
    TestSupport::ProgramDir dir;
    const TestSupport::DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    SharedConnectionFixture fx(engine, listViews() + viewsWithTheirSources({QStringLiteral("PaymentDetaili"),
                                                                            QStringLiteral("PaymentDetailVenR")}));
    fx.script(QString::fromLatin1(personRows));
    fx.exec(QStringLiteral("INSERT INTO Template (PKey, FormName, TemplateName, TemplatePrint, Inactive) VALUES "
                           "(31,'Customer','Customer Label Template',?,0), (32,'Vendor','Vendor Label Template',?,0)"),
            {ModuleSQL::DefaultCustomerLabelLayout(), ModuleSQL::DefaultVendorLabelLayout()});
    RoadSteps::Answers answers;
    const QString pdf = dir.file(QStringLiteral("page.pdf"));
    const QString html = dir.file(QStringLiteral("page.htm"));
    const bool statement = command == QLatin1String("cmdStatement");
    const bool fixedPage = statement && regim == QLatin1String("Vendor");

    CustomerList1 list;
    list.regim = regim;
    QVERIFY(list.Form_Load());
    list.resize(900, 500);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const int row = rowShowing(list.DataGrid1->model(), name);
    QVERIFY(row >= 0);
    RoadSteps::clickCell(list.DataGrid1, row, 1);
    bool asked = false;
    if (statement)
        RoadSteps::whenShown<Filter>([&](Filter *period) {
            asked = true;
            RoadSteps::typeBox(period->txtDateFrom, QStringLiteral("2026-09-01"), Qt::Key_Tab);
            RoadSteps::typeInto(period->txtDateTo, QStringLiteral("2026-09-30"));
            QTest::mouseClick(period->cmdOK, Qt::LeftButton);
        });
    // The page's texts from the top down, each with its left edge; the name
    // as the page prints it.
    QList<Rendering::PageText> texts;
    bool previewed = false;
    RoadSteps::whenShown<Rendering::frmPreviewNew>([&](Rendering::frmPreviewNew *p) {
        previewed = true;
        for (const Rendering::PageText &t : std::as_const(p->PageTexts))
            if (t.Page == 1 && !t.Text.trimmed().isEmpty())
                texts << t;
        answers.files << pdf;
        QTest::mouseClick(p->cmdPdf, Qt::LeftButton);
        if (fixedPage) {
            answers.files << html;
            QTest::mouseClick(p->cmdExport, Qt::LeftButton);
        }
        QTest::mouseClick(p->cmdClose, Qt::LeftButton);
    });
    QTest::mouseClick(list.findChild<QPushButton *>(command), Qt::LeftButton);
    QTRY_VERIFY(previewed);
    QCOMPARE(asked, statement);
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(QLatin1Char('|'))));

    // On the page: the text in the name's place, the nearest above the
    // first address line at the same left edge (the fixed statement prints
    // its caption and the name as one text).
    const auto at = std::find_if(texts.cbegin(), texts.cend(),
                                 [&](const Rendering::PageText &t) { return t.Text.trimmed() == address; });
    QVERIFY2(at != texts.cend(), qPrintable(address + QStringLiteral(" is not printed")));
    const Rendering::PageText *above = nullptr;
    for (const Rendering::PageText &t : std::as_const(texts))
        if (t.Top < at->Top && std::abs(t.Left - at->Left) <= 60 && (!above || t.Top > above->Top))
            above = &t;
    QVERIFY2(above, "nothing is printed above the address");
    const QString printed = above->Text.trimmed();
    if (fixedPage)
        QVERIFY2(printed.endsWith(QStringLiteral(":  ") + name), qPrintable(printed));
    else
        QCOMPARE(printed, name);

    bool tool = false;
    const QList<PdfTest::Word> words = PdfTest::pdfWords(pdf, &tool);
    if (tool) {
        const qsizetype n = PdfTest::findPhrase(words, name), a = PdfTest::findPhrase(words, address);
        QVERIFY2(n >= 0 && a >= 0 && words[n].yMin < words[a].yMin, qPrintable(PdfTest::pdfToText(pdf)));
    }
    if (!fixedPage) {
        if (!tool)
            QSKIP("pdftotext is not installed");
        return;
    }

    // The HTML page: the row of the partner's caption names the vendor.
    QVERIFY2(QFile::exists(html), qPrintable(answers.asked.join(QLatin1Char('|'))));
    bool parsed = false;
    const QStringList rows = htmlRows(html, &parsed);
    if (!parsed)
        QSKIP("python3 is not installed");
    const auto partner = std::find_if(rows.cbegin(), rows.cend(),
                                      [](const QString &r) { return r.split(QLatin1Char('|')).contains(QStringLiteral("Customer:")); });
    QVERIFY2(partner != rows.cend(), qPrintable(rows.join(QLatin1Char('\n'))));
    const QStringList cells = partner->split(QLatin1Char('|'));
    QCOMPARE(cells.value(cells.indexOf(QStringLiteral("Customer:")) + 1), name);
    if (!tool)
        QSKIP("pdftotext is not installed");
}

// A vendor whose address has a city, a state, a postal code and a country.
// Vendors › the vendor's row › Statement, the period typed, OK: the fixed
// statement prints the vendor's whole address under its name, line by line
// as an invoice packs it, above its phone; the PDF reads each line whole, one
// below the other, and the HTML page (Export to html), read by an HTML
// parser, gives each line a row of its own after the vendor's name.
void TestRoadMasters::vendorStatementPrintsTheWholeAddress()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    const TestSupport::DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    SharedConnectionFixture fx(engine, listViews() + viewsWithTheirSources({QStringLiteral("PaymentDetaili"),
                                                                            QStringLiteral("PaymentDetailVenR")}));
    fx.script(QString::fromLatin1(personRows));
    fx.exec(QStringLiteral("UPDATE Vendor SET BillingCity='Fareham', BillingState='Hampshire', BillingPostalCode='PO16 7QT', "
                           "BillingCountry='United Kingdom', Phone1='01329 555 010' WHERE VendorKey=9"));
    const QStringList address{QStringLiteral("9 Mill Lane"), QStringLiteral("Fareham"), QStringLiteral("Hampshire"),
                              QStringLiteral("PO16 7QT"), QStringLiteral("United Kingdom")};
    RoadSteps::Answers answers;
    const QString pdf = dir.file(QStringLiteral("statement.pdf"));
    const QString html = dir.file(QStringLiteral("statement.htm"));

    CustomerList1 list;
    list.regim = QStringLiteral("Vendor");
    QVERIFY(list.Form_Load());
    list.resize(900, 500);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const int row = rowShowing(list.DataGrid1->model(), QStringLiteral("Martin Hale"));
    QVERIFY(row >= 0);
    RoadSteps::clickCell(list.DataGrid1, row, 1);
    bool asked = false, previewed = false;
    RoadSteps::whenShown<Filter>([&](Filter *period) {
        asked = true;
        RoadSteps::typeBox(period->txtDateFrom, QStringLiteral("2026-09-01"), Qt::Key_Tab);
        RoadSteps::typeInto(period->txtDateTo, QStringLiteral("2026-09-30"));
        QTest::mouseClick(period->cmdOK, Qt::LeftButton);
    });
    QStringList page;
    RoadSteps::whenShown<Rendering::frmPreviewNew>([&](Rendering::frmPreviewNew *p) {
        previewed = true;
        page = PreviewPages::texts(*p);
        answers.files << pdf << html;
        QTest::mouseClick(p->cmdPdf, Qt::LeftButton);
        QTest::mouseClick(p->cmdExport, Qt::LeftButton);
        QTest::mouseClick(p->cmdClose, Qt::LeftButton);
    });
    QTest::mouseClick(list.cmdStatement, Qt::LeftButton);
    QTRY_VERIFY(previewed);
    QVERIFY(asked);
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(QLatin1Char('|'))));
    QVERIFY2(PreviewPages::inOrder(page, QStringList{QStringLiteral("Vendor :  Martin Hale")} + address
                                             + QStringList{QStringLiteral("Phone: 01329 555 010")}),
             qPrintable(page.join(QLatin1Char('|'))));

    // The HTML page: after the row that names the vendor, a row for each line.
    QVERIFY2(QFile::exists(html), qPrintable(answers.asked.join(QLatin1Char('|'))));
    bool parsed = false;
    const QStringList rows = htmlRows(html, &parsed);
    if (parsed) {
        const auto partner = std::find_if(rows.cbegin(), rows.cend(), [](const QString &r) {
            return r.split(QLatin1Char('|')).contains(QStringLiteral("Customer:"));
        });
        QVERIFY2(partner != rows.cend(), qPrintable(rows.join(QLatin1Char('\n'))));
        QStringList below;
        for (auto it = partner + 1; it != rows.cend() && below.size() < address.size() + 1; ++it)
            below << it->split(QLatin1Char('|'), Qt::SkipEmptyParts).join(QLatin1Char('|'));
        QCOMPARE(below, address + QStringList{QStringLiteral("01329 555 010")});
    }

    // The PDF reads each line whole, one below the other.
    bool tool = false;
    const QList<PdfTest::Word> words = PdfTest::pdfWords(pdf, &tool);
    if (!tool)
        QSKIP("pdftotext is not installed");
    const QString notBelow = PdfTest::firstLineNotBelow(words, address);
    QVERIFY2(notBelow.isEmpty(), qPrintable(notBelow + QStringLiteral(" is not read whole below the line before it")));
    if (!parsed)
        QSKIP("python3 is not installed");
}

void TestRoadMasters::locationMadeInactive_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("mouse") << QStringLiteral("mouse");
    QTest::newRow("keyboard") << QStringLiteral("keyboard");
}

// Company & Locations, a location's row, Edit, "Inactive" ticked, OK: with
// the mouse (a click on each), or the keyboard (Alt+E, Tab on to the box,
// Space, Enter). The location is stored inactive, and the location lists of
// the documents no longer offer it.
void TestRoadMasters::locationMadeInactive()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, way);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, listViews());
    fx.exec(QStringLiteral("INSERT INTO Warehouse (WarehouseName, FullName) VALUES ('Our Shop', '_Company'), ('Back', 'Back')"));
    TestSupport::DialogRecorder boxes;
    const bool mouse = way == QLatin1String("mouse");

    CustomerList1 list;
    list.regim = QStringLiteral("Warehouse");
    QVERIFY(list.Form_Load());
    list.resize(900, 500);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    RoadSteps::activate(&list);
    const int row = rowShowing(list.DataGrid1->model(), QStringLiteral("Back"));
    QVERIFY(row >= 0);
    RoadSteps::clickCell(list.DataGrid1, row, 1);
    QCOMPARE(list.currentRow(), row);

    bool ticked = false;
    const auto edit = [&](frmWarehouse *d) {
        QCOMPARE(d->Text1[0]->text(), QStringLiteral("Back"));
        if (mouse) {
            RoadSteps::click(d->Check1);
        } else {
            RoadSteps::tabTo(d->Check1);
            QTest::keyClick(d->Check1, Qt::Key_Space);
        }
        ticked = d->Check1->isChecked();
        if (mouse)
            RoadSteps::click(d->cmdOK);
        else
            QTest::keyClick(RoadSteps::focused(d), Qt::Key_Return);
    };
    QVERIFY(RoadSteps::inModal<frmWarehouse>(
        [&] {
            if (mouse) {
                RoadSteps::click(list.cmdEdit);
            } else {
                RoadSteps::tabTo(list.cmdEdit);
                QTest::keyClick(list.cmdEdit, Qt::Key_Space);
            }
        },
        edit));
    QVERIFY(ticked);
    QVERIFY2(boxes.requests().isEmpty(), qPrintable(boxes.texts().join(u'|')));
    QCOMPARE(fx.scalar(QStringLiteral("select Inactive from Warehouse where WarehouseName='Back'")).toInt(), 1);
    QComboBox offered;
    Module1::FillWarehouseCombo(&offered, 0, false);
    QCOMPARE(offered.findText(QStringLiteral("Back")), -1);
    QVERIFY(offered.findText(QStringLiteral("_Company")) >= 0);
}

TRO_TEST_MAIN(TestRoadMasters)

#include "tst_roadmasters.moc"
