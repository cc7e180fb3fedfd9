/*
 * Prints, previews and sets page options from the Invoice window and checks the outcome in a PDF
 * file, the ini file and the database. The tests share addPrintInvoice, which stores invoice 1045
 * under key 20. Print and preview go through frmPreviewNew, reached either by the
 * templatePreviewPrepared hook or as the active modal widget. Because those windows block the
 * caller, the code that operates them is queued with a zero timer before or while they open. The
 * hook is shared by the whole program and must be emptied after use.
 */
#include "core/AppContext.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "database/views/ViewCatalogue.h"
#include "encoders/tests/PdfTestTools.h"
#include "core/CommandRegistry.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "rendering/TemplatePreview.h"
#include "rendering/ui/PreviewCommands.h"
#include "rendering/ui/frmPreviewNew.h"
#include "sales/ui/Invoice.h"
#include "sales/ui/SalesCommands.h"
#include "statements/ui/PrintSettingsWindows.h"
#include "templates/defaults/DefaultLayouts.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

namespace {

// The views the editor and the template preview read, with the views they read.
QStringList printViews()
{
    // The names are extended by the views they read themselves, so only those used directly need
    // listing here.
    return viewsWithTheirSources({"PaymentDetaili", "InvPay", "PaymentDetailO2", "ShippedOrder", "OrderSale0", "InvoiceDetailq",
                        "OrderDetailq", "OrderSale", "POrderPay", "ReceivPay", "CustomerBalance", "VendorBalance"});
}

// Invoice 1045 of customer 13 on the default invoice layout, tax 6.5 %
// calculated, with `lines` lines.
void addPrintInvoice(const SharedConnectionFixture &fx, int lines)
{
    fx.script(QStringLiteral(R"SQL(
INSERT INTO Company (CompanyKey, CompanyName, TaxHead, BillingAddress1) VALUES (1,'Tarvik Hardware','4.1.80','14 Harbour Road');
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company');
INSERT INTO Currencies (PKey, CurrCode, CurrSymbol, SymbolPos, ExchangeRate) VALUES (1,'USD','$',0,1);
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName) VALUES (13,'C-13','Ann Baker','Baker Joinery Ltd');
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, Weight) VALUES (1,'BOLT-M8','Hexagon bolt M8','Hexagon bolt M8',0.05);
)SQL"));
    // The layout texts contain line breaks and are bound as parameters instead of being written
    // into the statement.
    fx.exec(QStringLiteral("INSERT INTO Template (PKey, FormName, TemplateName, TemplatePrint, TemplateScreen, Inactive) "
                           "VALUES (1,'Invoice','Standard',?,?,0)"),
            {ModuleSQL::DefaultInvoiceLayout(),
             QStringLiteral("scrHead,check,0,1,Invoice\r\nscrHead,check,26,1,Item\r\nscrHead,check,29,1,Quantity\r\n"
                            "scrHead,check,31,1,Amount\r\nscrHead,check,36,1,Calc Tax\r\n")});
    // The document uses template 1 from above. Its total is 7 per line, from 2 pieces at 3.5, so
    // 80 lines give 560.
    fx.exec(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse, CurrKey, ExchangeRate, "
                           "TemplateKey, Total, TaxRate, CalcTax) VALUES (20,'1045',0,'2024-03-18 00:00:00',13,0,1,1,1,1,?,6.5,1)"),
            {lines * 7.0});
    // Descriptions count from 21, which makes every line recognisable in the printed text: the
    // first of 80 lines ends in 'x 21', the last in 'x 100'.
    for (int i = 1; i <= lines; ++i)
        fx.exec(QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, ProductKey, ProductCode, Description, Quantity, UnitPrice, "
                               "Extention, InvKey, Serial) VALUES ('1045', 1, 'BOLT-M8', ?, 2, 3.5, 7, 20, '')"),
                {QStringLiteral("Hexagon bolt M8 x %1").arg(20 + i)});
}

// Records whether a window was ever shown.
class ShowSpy : public QObject
{
public:
    // Stays true once set, so a window that was shown and closed again is still noticed after the
    // print run.
    bool shown = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            shown = true;
        // The event is passed on; returning true would keep it from the window being watched.
        return false;
    }
};

}

// Print and Page Options of the sales editor: the print run reaches a PDF
// file with or without the preview window, and Page Options hands the
// document's tax settings to the print settings dialog.
class TestInvoicePrint : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
        registerSalesCommands(CommandRegistry::instance(), AppContext::current());
        // Needed besides the sales commands because Page Options opens the settings dialog of the
        // statements module.
        registerStatementsCommands(CommandRegistry::instance(), AppContext::current());
    }
    void cleanupTestCase()
    {
        // A second safeguard: printToPdf empties the hook itself, but not when an earlier check
        // has already ended it.
        Rendering::templatePreviewPrepared() = {};
        SharedConnectionFixture::releaseAll();
    }
    void init() { Module1::CurrentSession.reset(); Module1::CurrentSession.loginAdmin(QStringLiteral("Admin")); }

    void printToPdf_data();
    void printToPdf();
    void pageOptionsStoresDefaultsFirst();
    void previewLayoutOfKind_data();
    void previewLayoutOfKind();
};

void TestInvoicePrint::printToPdf_data()
{
    QTest::addColumn<bool>("withoutPreview");
    QTest::newRow("through the preview") << false;
    QTest::newRow("without preview") << true;
}

// Print from the editor into a PDF printer: the page count agrees with the
// layout and pdfinfo, the text with pdftotext; the document is marked
// printed and saved. Without preview no window is ever shown.
void TestInvoicePrint::printToPdf()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, withoutPreview);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, printViews());
    // Enough lines to fill more than one page, which the page count check further down insists on.
    addPrintInvoice(fx, 80);
    // Both data rows write the setting, so neither depends on its default. It has to be in the
    // file before Print is clicked.
    modINI::WriteIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), QStringLiteral("PrintWithoutPreview"),
                          QStringLiteral("Invoice"), withoutPreview ? QStringLiteral("1") : QStringLiteral("0"));
    const QString pdf = dir.file(QStringLiteral("invoice.pdf"));
    ShowSpy spy;
    int dialogs = 0;
    // Called with the preview window once it is prepared. This is the place to redirect its
    // printer to the PDF file and to replace its print dialog, before any printing starts.
    Rendering::templatePreviewPrepared() = [&](Rendering::frmPreviewNew &p) {
        p.printer().setOutputFormat(QPrinter::PdfFormat);
        p.printer().setOutputFileName(pdf);
        p.printer().setPageSize(QPageSize(QPageSize::A4));
        // Stands in for the print dialog: keeps the proposed choice, confirms it and counts the
        // call.
        p.printDialog = [&](QPrinter &, const Rendering::frmPreviewNew::PrintChoice &start) {
            ++dialogs;
            Rendering::frmPreviewNew::PrintChoice c = start;
            c.confirmed = true;
            return c;
        };
        p.installEventFilter(&spy);
        // The preview blocks inside cmdPrint_Click, so printing and closing are queued for its
        // event loop. Without them the test would hang. Passing &p as context drops the call if
        // the window is gone first.
        if (!withoutPreview)
            QTimer::singleShot(0, &p, [&p] {
                p.cmdPrint_Click();
                p.close();
            });
    };
    Invoice w;
    w.pbInvKey = 20;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.show();
    TestSupport::DialogRecorder boxes;
    w.cmdPrint_Click();
    // Emptied before the checks, since a failed check returns at once and the lambda refers to
    // locals of this function.
    Rendering::templatePreviewPrepared() = {};
    QVERIFY2(boxes.requests().isEmpty(), qPrintable(boxes.texts().join(QLatin1Char('|'))));
    // The window appears exactly when the setting is 0.
    QCOMPARE(spy.shown, !withoutPreview);
    // Going through the preview asks once for the print choice; printing directly does not ask.
    QCOMPARE(dialogs, withoutPreview ? 0 : 1);
    QVERIFY(QFile::exists(pdf));

    // The pages the layout gives the document, counted apart from the window.
    Rendering::TemplatePreview layout;
    // The same document laid out without window or printer, giving a page count to hold against
    // the file. The fields must be set before Form_Load.
    layout.pbRegim = QStringLiteral("Invoice");
    layout.PrintKeys = {20};
    layout.PrintNumbers = {QStringLiteral("1045")};
    layout.Form_Load();
    // With a single page the comparison would say nothing about page breaks.
    QVERIFY(layout.PageCount >= 2);
    const PdfTest::ToolResult info = PdfTest::run(QStringLiteral("pdfinfo"), {pdf});
    // Where pdfinfo is not available the rest is skipped, including the text and database checks
    // below.
    PDF_TOOL_OR_SKIP(info, "pdfinfo");
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromLatin1(info.out));
    QVERIFY2(pages.hasMatch(), info.out.constData());
    QCOMPARE(pages.captured(1).toInt(), layout.PageCount);
    const QString text = PdfTest::pdfToText(pdf);
    QVERIFY2(text.contains(QStringLiteral("1045")), qPrintable(text.left(400)));
    QVERIFY(text.contains(QStringLiteral("Hexagon bolt M8 x 21")));
    // The last line has to be there too, so no line was lost at the end of the final page.
    QVERIFY(text.contains(QStringLiteral("Hexagon bolt M8 x 100")));
    // pdftotext ends each page with a form feed, so counting them gives the number of pages a
    // second time.
    QCOMPARE(text.count(QLatin1Char('\f')), layout.PageCount);
    // Read from the table and not from the editor, which shows that the document was saved. A
    // printed document holds 1 here, even though the column name could suggest the opposite.
    QCOMPARE(fx.scalar(QStringLiteral("select TOBEPRINTED from Invoice where InvKey = 20")).toInt(), 1);
}

// Page Options stores the editor's captions and the document's taxes as the
// kind's defaults before the dialog opens, so the dialog shows them; what
// the dialog writes stays in the file; the open document keeps its taxes.
void TestInvoicePrint::pageOptionsStoresDefaultsFirst()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, printViews());
    addPrintInvoice(fx, 3);
    const QString ini = ProgramFolder::file(QStringLiteral("Kestrova.ini"));
    // Deliberately differs from the document's 6.5. If the dialog showed 3, the editor would not
    // have stored its own rate first.
    modINI::WriteIniValue(ini, QStringLiteral("Invoice"), QStringLiteral("TaxRate"), QStringLiteral("3"));
    Invoice w;
    w.pbInvKey = 20;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(w.mnuSettingro);
    QCOMPARE(w.mnuSettingro->text(), QStringLiteral(" &Page Options"));
    QString title, shownRate, shownCaption;
    bool calcShown = false;
    // Queued before the trigger, because the dialog is modal and trigger() does not return until
    // it is closed.
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<frmProperties *>(QApplication::activeModalWidget());
        // A failure here leaves just the lambda; title then stays empty and the comparison after
        // the trigger fails as well.
        QVERIFY(d);
        title = d->windowTitle();
        shownRate = d->TaxRate[1]->text();
        calcShown = d->CalcTax[1]->isChecked();
        shownCaption = d->boxText(1);
        // A third value, different from both the old default and the document, so that the
        // dialog's own write can be told apart.
        d->TaxRate[1]->setText(QStringLiteral("9"));
        d->setBoxText(17, QStringLiteral("Amount due:"));
        d->cmdOk->click();
    });
    w.mnuSettingro->trigger();
    QCOMPARE(title, QStringLiteral("Invoice Options"));
    QCOMPARE(shownRate, QStringLiteral("6.5"));
    QVERIFY(calcShown);
    // The editor's caption of label 1 went through the file into the dialog.
    QCOMPARE(shownCaption, modINI::ReadIniValue(ini, QStringLiteral("Invoice"), QStringLiteral("Label1"), QStringLiteral("<missing>")));
    QVERIFY(!shownCaption.isEmpty());
    // The rate in the file went from 3 to 6.5 when the dialog opened and to 9 on OK. The editor
    // does not write its values back afterwards.
    QCOMPARE(modINI::ReadIniValue(ini, QStringLiteral("Invoice"), QStringLiteral("TaxRate"), {}), QStringLiteral("9"));
    QCOMPARE(modINI::ReadIniValue(ini, QStringLiteral("Invoice"), QStringLiteral("Label17"), {}), QStringLiteral("Amount due:"));
    // The new default applies to the kind of document, not to the one that is open.
    QCOMPARE(w.doc.headerNumber(QStringLiteral("TaxRate")), 6.5);

    // Cancel: the stored defaults stay as the editor wrote them.
    QTimer::singleShot(0, [&] {
        if (auto *d = qobject_cast<frmProperties *>(QApplication::activeModalWidget()))
            d->cmdCancel->click();
    });
    w.mnuSettingro->trigger();
    // Opening the dialog again replaced the 9 with the document's 6.5, and Cancel does not bring
    // the 9 back.
    QCOMPARE(modINI::ReadIniValue(ini, QStringLiteral("Invoice"), QStringLiteral("TaxRate"), {}), QStringLiteral("6.5"));
    w.SetChanged(false);
}


// The fixed column is the expected value of the preview's htmlExport flag.
void TestInvoicePrint::previewLayoutOfKind_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<bool>("fixed");
    QTest::newRow("invoice: the fixed layout") << "Invoice" << true;
    QTest::newRow("estimate: its layout template") << "Estimate" << false;
}

// Preview shows an invoice in the fixed layout of its kind whatever template
// it has; an estimate, which has no fixed layout, in its own template.
void TestInvoicePrint::previewLayoutOfKind()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(bool, fixed);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, printViews());
    addPrintInvoice(fx, 2);
    // The estimate has the same key 20 as the invoice, so both rows can use one pbInvKey and regim
    // alone decides which document is loaded.
    fx.exec(QStringLiteral("INSERT INTO Estimate (InvKey, InvNomer, Customer, Date, Total, TemplateKey, Warehouse, CurrKey, ExchangeRate) "
                           "VALUES (20,'E-7',13,'2024-03-18 00:00:00',7,2,1,1,1)"));
    fx.exec(QStringLiteral("INSERT INTO EstimateDetail (InvNomer, ProductKey, ProductCode, Description, Quantity, UnitPrice, Extention, InvKey) "
                           "VALUES ('E-7', 1, 'BOLT-M8', 'Hexagon bolt M8', 2, 3.5, 7, 20)"));
    // Holds the same layout text as the invoice's template, so the two rows differ in the kind of
    // document and not in the layout stored for it.
    fx.exec(QStringLiteral("INSERT INTO Template (PKey, FormName, TemplateName, TemplatePrint, Inactive) VALUES (2,'Estimate','Standard',?,0)"),
            {ModuleSQL::DefaultInvoiceLayout()});
    Invoice w;
    // One window class serves both kinds. The kind must be set before Form_Load, like the key.
    w.pbRegim = regim;
    w.pbInvKey = 20;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.show();
    // Records that the preview really opened. For the estimate false is the expected flag, and
    // wasFixed starts as false, so without this the row would pass with no window at all.
    bool seen = false, wasFixed = false;
    int pages = 0;
    // Queued first, because cmdPreview_Click does not return while the preview is open; closing it
    // at the end lets the test go on.
    QTimer::singleShot(0, [&] {
        auto *p = qobject_cast<Rendering::frmPreviewNew *>(QApplication::activeModalWidget());
        QVERIFY(p);
        seen = true;
        wasFixed = p->htmlExport;
        pages = p->PageCount;
        p->close();
    });
    TestSupport::DialogRecorder boxes;
    w.cmdPreview_Click();
    QVERIFY(seen);
    QCOMPARE(wasFixed, fixed);
    QVERIFY(pages >= 1);
    // On failure the message lists the texts of the boxes that came up.
    QVERIFY2(boxes.requests().isEmpty(), qPrintable(boxes.texts().join(QLatin1Char('|'))));
}

TRO_TEST_MAIN(TestInvoicePrint)
#include "tst_invoiceprint.moc"
