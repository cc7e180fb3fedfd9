// The printed documents of the demo database on their default layouts (every
// kind, the payment receipts, the customer statement and the return ticket)
// and the invoice, sales order, item receipt, payment receipts and statements
// on the fixed arrangement, with five bill-to and five ship-to lines (a
// party's whole address packed into five), long names and a long date: no two
// texts of a page overlap, measured on the page model's text boxes, and the
// exported PDF still reads every name, address line and date whole.
#include "core/Module1.h"
#include "database/schema/DatabaseFile.h"
#include "encoders/tests/PdfTestTools.h"
#include "platform/ProgramFolder.h"
#include "rendering/FixedPreview.h"
#include "rendering/PagePainting.h"
#include "rendering/PdfExport.h"
#include "rendering/TemplatePreview.h"
#include "rendering/TextMeasure.h"
#include "templates/store/TemplateStore.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QFileInfo>
#include <QLocale>
#include <QRectF>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using namespace Rendering;

namespace {

// Where a text's ink stands on its page, in twips: as wide as the text
// measures in its font, one em high. A template text aligns within its box
// (Left .. Left + Width); a fixed text aligned right ends at its Left.
QRectF inkOf(const PageText &t, bool fixed, TextMeasure &m)
{
    m.setFont(t.FontName, t.FontSize, t.Bold, t.Italic);
    const QString text = t.Text.trimmed();
    const double w = m.width(text);
    double x = t.Left;
    if (fixed) {
        if (t.Alignment == 1)
            x = t.Left - w;
    } else if (t.Alignment == 1) {
        x = t.Left + t.Width - w;
    } else if (t.Alignment == 2) {
        x = t.Left + t.Width / 2 - w / 2;
    }
    return QRectF(x, t.Top, w, double(t.FontSize) * 20);
}

// The pairs of texts of a page whose ink overlaps (by more than a hair).
QStringList overlaps(const QList<PageText> &texts, qint32 page, bool fixed)
{
    TextMeasure m;
    QList<QPair<QRectF, QString>> ink;
    for (const PageText &t : texts)
        if (t.Page == page && !t.Text.trimmed().isEmpty())
            ink.append({inkOf(t, fixed, m), t.Text.trimmed()});
    QStringList found;
    for (int i = 0; i < ink.size(); ++i)
        for (int j = i + 1; j < ink.size(); ++j) {
            // A text printed twice on the very same spot prints the same ink.
            if (ink[i] == ink[j])
                continue;
            const QRectF both = ink[i].first.intersected(ink[j].first);
            if (both.width() > 15 && both.height() > 15)
                found << QStringLiteral("\"%1\" overlaps \"%2\"").arg(ink[i].second, ink[j].second);
        }
    return found;
}

// Writes the pages of `p` to the PDF file `target` as the preview's PDF
// command does, with the shipped font metrics.
bool exported(TemplatePreview &p, const QString &target, QString *error)
{
    PdfExport pdf;
    pdf.workFolder = QFileInfo(target).absolutePath();
    const QString metrics = ProgramFolder::shippedFile(QStringLiteral("Helvetica.afm"));
    pdf.fontFolder = metrics.isEmpty() ? QString() : QFileInfo(metrics).absolutePath();
    bool written = false;
    return pdf.Export(p, p.PageCount, [&] { return target; }, error, &written) && written;
}

}

class tst_PrintedOverlap : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void noTextsOverlap_data();
    void noTextsOverlap();
    void defaultLayoutsKeepEveryText_data();
    void defaultLayoutsKeepEveryText();

private:
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
};

void tst_PrintedOverlap::initTestCase()
{
    // Dates print in one pinned form, whatever the machine's.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    m_dir = std::make_unique<TestSupport::ProgramDir>();
    const QString demo = ProgramFolder::shippedFile(QStringLiteral("Dinvent.ddb"));
    QVERIFY2(!demo.isEmpty(), "Dinvent.ddb is not shipped");
    const QString path = m_dir->file(QStringLiteral("Demo.idb"));
    QVERIFY(DatabaseFile::copyFile(demo, path));
    Module1::ConnString = Module1::BuildConnectionString(QStringLiteral("1"), path, {}, {}, {});
    QVERIFY(Module1::OpenConnection());
    // Five address lines on both blocks of every sales document, and a
    // company name as long as a real one gets.
    for (const char *table : {"Invoice", "SOrder", "Estimate"})
        Module1::mConn->Execute(QStringLiteral(
            "update %1 set BillAddress1='Baker Joinery and Cabinet Makers Ltd', BillAddress2='Unit 7, Mill Lane Industrial Estate',"
            " BillAddress3='Fareham', BillAddress4='Hampshire PO16 7QT', BillAddress5='United Kingdom',"
            " ShipTo1='Baker Joinery Warehouse', ShipTo2='Gate 3, Quay Street', ShipTo3='Portsmouth',"
            " ShipTo4='Hampshire PO1 3AB', ShipTo5='United Kingdom'").arg(QLatin1String(table)));
    Module1::mConn->Execute(QStringLiteral("update Company set CompanyName='Tarvik Hardware and Building Supplies Limited'"));
    // Every document is dated on the longest date of its year in words, and
    // the parties carry long names and five address lines.
    for (const char *table : {"Invoice", "SOrder", "Estimate", "POrder", "Receiver", "Payment", "PaymentVen"})
        Module1::mConn->Execute(QStringLiteral("update %1 set Date='2026-09-23 00:00:00'").arg(QLatin1String(table)));
    Module1::mConn->Execute(QStringLiteral("update Payment set DatePaid='2026-09-23 00:00:00'"));
    Module1::mConn->Execute(QStringLiteral("update PaymentVen set DatePaid='2026-09-23 00:00:00'"));
    Module1::mConn->Execute(QStringLiteral("update CustomerRMA set IssuedDate='2026-09-23 00:00:00'"));
    for (const char *table : {"Customer", "Vendor"})
        Module1::mConn->Execute(QStringLiteral(
            "update %1 set CompanyName='Baker Joinery and Cabinet Makers Ltd', FullName='Baker Joinery and Cabinet Makers Ltd',"
            " BillingAddress1='Unit 7, Mill Lane Industrial Estate', BillingAddress2='Gate 3, Quay Street',"
            " BillingAddress3='Fareham Business Park', BillingAddress4='Hampshire PO16 7QT', BillingCity='Fareham',"
            " BillingState='Hampshire', BillingPostalCode='PO16 7QT', BillingCountry='United Kingdom'")
                                    .arg(QLatin1String(table)));
    // The statement's customer: two invoices, a credit and a payment in the period.
    Module1::mConn->Execute(QStringLiteral(
        "insert into Invoice (InvNomer, TxnType, Date, Customer, Status, Total, BalanceDue, CurrKey, ExchangeRate) values"
        " ('000007',0,'2026-09-23 00:00:00',1,0,1234.56,1234.56,1,1),"
        " ('CR-0008',0,'2026-09-23 00:00:00',1,0,-45.10,-45.10,1,1)"));
}

void tst_PrintedOverlap::cleanupTestCase()
{
    if (Module1::mConn)
        Module1::mConn->Close();
    Module1::mConn.reset();
    Module1::ConfigConnString.clear();
    m_dir.reset();
}

void tst_PrintedOverlap::noTextsOverlap_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("fixed");
    QTest::newRow("invoice") << QStringLiteral("Invoice") << QStringLiteral("Invoice") << QStringLiteral("000003") << false;
    QTest::newRow("sales order") << QStringLiteral("Order") << QStringLiteral("SOrder") << QStringLiteral("000002") << false;
    QTest::newRow("estimate") << QStringLiteral("Estimate") << QStringLiteral("Estimate") << QStringLiteral("000001") << false;
    QTest::newRow("point-of-sale receipt") << QStringLiteral("SaleReceipt") << QStringLiteral("Invoice") << QStringLiteral("000001sr") << false;
    QTest::newRow("fixed invoice") << QStringLiteral("Invoice") << QStringLiteral("Invoice") << QStringLiteral("000003") << true;
    QTest::newRow("fixed sales order") << QStringLiteral("Order") << QStringLiteral("SOrder") << QStringLiteral("000002") << true;
    // A receipt prints its party's address whole: five lines above its phone.
    QTest::newRow("fixed customer payment") << QStringLiteral("Payment") << QStringLiteral("Payment") << QStringLiteral("000001")
                                            << true;
    QTest::newRow("fixed vendor payment") << QStringLiteral("PaymentVen") << QStringLiteral("PaymentVen")
                                          << QStringLiteral("000001") << true;
    // An item receipt prints its vendor's address whole, five lines above the
    // terms; a statement its partner's, five lines above the phone.
    QTest::newRow("fixed item receipt") << QStringLiteral("Receiver") << QStringLiteral("Receiver") << QStringLiteral("000001")
                                        << true;
    QTest::newRow("fixed customer statement") << QStringLiteral("Customer") << QStringLiteral("Customer")
                                              << QStringLiteral("C0001") << true;
    QTest::newRow("fixed vendor statement") << QStringLiteral("Vendor") << QStringLiteral("Vendor") << QStringLiteral("V0001")
                                            << true;
}

// Every default layout of a kind that has one: each text of its pages whole
// and clear of its neighbours, on screen and in the PDF.
void tst_PrintedOverlap::defaultLayoutsKeepEveryText_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("keySql");
    QTest::addColumn<QStringList>("whole"); // texts the PDF must read whole
    const QString name = QStringLiteral("Baker Joinery and Cabinet Makers Ltd");
    const QString date = QLocale(QLocale::English, QLocale::UnitedStates).toString(QDate(2026, 9, 23), QLocale::LongFormat);
    const QStringList address{QStringLiteral("Unit 7, Mill Lane Industrial Estate"), QStringLiteral("Gate 3, Quay Street"),
                              QStringLiteral("Fareham Business Park")};
    QTest::newRow("invoice") << "Invoice" << "select InvKey from Invoice where InvNomer='000003'" << QStringList{date};
    QTest::newRow("sales order") << "Order" << "select InvKey from SOrder where InvNomer='000002'" << QStringList{date};
    QTest::newRow("estimate") << "Estimate" << "select InvKey from Estimate where InvNomer='000001'" << QStringList{date};
    QTest::newRow("point-of-sale receipt") << "SaleReceipt" << "select InvKey from Invoice where InvNomer='000001sr'"
                                           << QStringList{date};
    QTest::newRow("customer payment") << "Payment" << "select PaymentKey from Payment where PaymentNomer='000001'"
                                      << QStringList{date, name} + address;
    QTest::newRow("vendor payment") << "PaymentVen" << "select PaymentKey from PaymentVen where PaymentNomer='000001'"
                                    << QStringList{date, name} + address;
    QTest::newRow("purchase order") << "POrder" << "select POrdKey from POrder where POrdNomer='000001'"
                                    << QStringList{name};
    QTest::newRow("item receipt") << "Receiver" << "select ReceiverKey from Receiver where ReceiverNomer='000001'"
                                  << QStringList{name};
    QTest::newRow("adjustment") << "Adjustment" << "select ReceiverKey from Receiver where TxnType=4" << QStringList();
    QTest::newRow("transfer") << "Transfer" << "select InvKey from Invoice where InvNomer='000001tr'" << QStringList();
    QTest::newRow("work order") << "WorkOrder" << "select InvKey from Invoice where InvNomer='000001wo'" << QStringList();
    QTest::newRow("return ticket") << "CustomerRMA" << "select InvKey from CustomerRMA" << QStringList{date};
    QTest::newRow("customer statement") << "Customer statement" << "select CustomerKey from Customer where CustomerKey=1"
                                        << QStringList{name} + address
                                               + QStringList{QStringLiteral("Fareham, Hampshire PO16 7QT"),
                                                             QStringLiteral("United Kingdom")};
}

void tst_PrintedOverlap::defaultLayoutsKeepEveryText()
{
    QFETCH(QString, kind);
    QFETCH(QString, keySql);
    QFETCH(QStringList, whole);
    const qint32 key = Module1::mConn->scalar(keySql).toInt();
    QVERIFY(key > 0);
    const bool statement = kind == QLatin1String("Customer statement");
    if (statement)
        Templates::ensureStatementTemplate();
    else if (kind == QLatin1String("CustomerRMA"))
        Templates::ensureRmaTemplate(kind);
    else
        Templates::ensureComboDefault(kind);
    const auto laidOut = [&](TemplatePreview &p) {
        p.pbRegim = kind;
        p.PrintKeys = {key};
        p.PrintNumbers = {QString()};
        p.pbDateFrom = QStringLiteral("09/01/26");
        p.pbDateTo = QStringLiteral("09/30/26");
        p.Form_Load();
    };
    TemplatePreview p;
    laidOut(p);
    QVERIFY(p.PageCount >= 1);
    QStringList found;
    for (qint32 page = 1; page <= p.PageCount; ++page)
        found << overlaps(p.PageTexts, page, false);
    const QByteArray shots = qgetenv("TRO_SHOT_DIR");
    if (!shots.isEmpty())
        for (qint32 page = 1; page <= p.PageCount; ++page)
            RenderPageImage(p, p, page, 1.0)
                .save(QString::fromLocal8Bit(shots) + QStringLiteral("/Default_%1_%2.png").arg(kind).arg(page));
    QVERIFY2(found.isEmpty(), qPrintable(QLatin1Char('\n') + found.join(QLatin1Char('\n'))));

    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("page.pdf"));
    QString error;
    QVERIFY2(exported(p, target, &error), qPrintable(error));
    if (!shots.isEmpty())
        QFile::copy(target, QString::fromLocal8Bit(shots) + QStringLiteral("/Default_%1.pdf").arg(kind));
    bool tool = false;
    const QList<PdfTest::Word> words = PdfTest::pdfWords(target, &tool);
    if (!tool)
        QSKIP("pdftotext is not installed");
    for (const QString &text : whole)
        QVERIFY2(PdfTest::findPhrase(words, text) >= 0, qPrintable(QStringLiteral("\"%1\" is not whole on one line").arg(text)));
}

void tst_PrintedOverlap::noTextsOverlap()
{
    QFETCH(QString, kind);
    QFETCH(QString, table);
    QFETCH(QString, number);
    QFETCH(bool, fixed);
    // The key of the document (the party of a statement) by its number.
    QString keySql = QStringLiteral("select InvKey from %1 where InvNomer=?");
    if (table.startsWith(QLatin1String("Payment")))
        keySql = QStringLiteral("select PaymentKey from %1 where PaymentNomer=?");
    else if (table == QLatin1String("Receiver"))
        keySql = QStringLiteral("select ReceiverKey from %1 where ReceiverNomer=?");
    else if (table == QLatin1String("Customer"))
        keySql = QStringLiteral("select CustomerKey from %1 where CustomNomer=?");
    else if (table == QLatin1String("Vendor"))
        keySql = QStringLiteral("select VendorKey from %1 where VendorNomer=?");
    const qint32 key = Module1::mConn->scalar(keySql.arg(table), {number}).toInt();
    QVERIFY(key > 0);
    QList<PageText> texts;
    qint32 pages = 0;
    if (fixed) {
        FixedPreview p;
        p.pbRegim = kind;
        p.printerPaper = [] { return QSizeF(11906, 16838); };
        p.PrintKeys = {key};
        p.pbDateFrom = QStringLiteral("09/01/26");
        p.pbDateTo = QStringLiteral("09/30/26");
        p.Form_Load();
        texts = p.PageTexts;
        pages = p.PageCount;
        // Pictures of the pages for a person to look at.
        const QByteArray shots = qgetenv("TRO_SHOT_DIR");
        if (!shots.isEmpty())
            for (qint32 page = 1; page <= p.PageCount; ++page)
                RenderPageImage(p, p, page, 1.0)
                    .save(QString::fromLocal8Bit(shots) + QStringLiteral("/Fixed_%1_%2.png").arg(kind).arg(page));
    } else {
        Templates::ensureComboDefault(kind);
        TemplatePreview p;
        p.pbRegim = kind;
        p.PrintKeys = {key};
        p.PrintNumbers = {number};
        p.Form_Load();
        texts = p.PageTexts;
        pages = p.PageCount;
    }
    QVERIFY(pages >= 1);
    bool addressShown = false;
    for (const PageText &t : texts)
        addressShown |= t.Text.contains(QLatin1String("United Kingdom"));
    // The receipt's layout prints no address blocks.
    if (kind != QLatin1String("SaleReceipt"))
        QVERIFY2(addressShown, "the fifth address line is not printed");
    QStringList found;
    for (qint32 page = 1; page <= pages; ++page)
        found << overlaps(texts, page, fixed);
    QVERIFY2(found.isEmpty(), qPrintable(QLatin1Char('\n') + found.join(QLatin1Char('\n'))));
    if (fixed)
        return;

    // Pictures of the pages for a person to look at.
    const QByteArray shots = qgetenv("TRO_SHOT_DIR");
    if (!shots.isEmpty()) {
        TemplatePreview p;
        p.pbRegim = kind;
        p.PrintKeys = {key};
        p.PrintNumbers = {number};
        p.Form_Load();
        for (qint32 page = 1; page <= p.PageCount; ++page)
            RenderPageImage(p, p, page, 1.0)
                .save(QString::fromLocal8Bit(shots) + QStringLiteral("/Printed_%1_%2.png").arg(kind).arg(page));
    }

    // The exported PDF reads every name and address line whole: nothing the
    // layout has room for is cut.
    TemplatePreview p;
    p.pbRegim = kind;
    p.PrintKeys = {key};
    p.PrintNumbers = {number};
    p.Form_Load();
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("page.pdf"));
    QString error;
    QVERIFY2(exported(p, target, &error), qPrintable(error));
    bool tool = false;
    const QString text = PdfTest::pdfToText(target, &tool).simplified();
    if (!tool)
        QSKIP("pdftotext is not installed");
    QStringList expected{QStringLiteral("Tarvik Hardware and Building Supplies Limited")};
    expected << Module1::mConn
                    ->scalar(QStringLiteral("select c.CompanyName from Customer c, %1 d where c.CustomerKey=d.Customer and d.InvKey=?")
                                 .arg(table),
                             {key})
                    .toString();
    QVERIFY(!expected.last().isEmpty());
    if (kind != QLatin1String("SaleReceipt"))
        expected << QStringLiteral("Baker Joinery Warehouse") << QStringLiteral("Gate 3, Quay Street") << QStringLiteral("Portsmouth")
                 << QStringLiteral("Hampshire PO1 3AB") << QStringLiteral("United Kingdom");
    if (kind == QLatin1String("Invoice"))
        expected << QStringLiteral("Baker Joinery and Cabinet Makers Ltd") << QStringLiteral("Unit 7, Mill Lane Industrial Estate")
                 << QStringLiteral("Fareham") << QStringLiteral("Hampshire PO16 7QT");
    for (const QString &line : expected)
        QVERIFY2(text.contains(line), qPrintable(QStringLiteral("\"%1\" is not whole on the page: %2").arg(line, text)));
}

TRO_TEST_MAIN(tst_PrintedOverlap)
#include "tst_printedoverlap.moc"
