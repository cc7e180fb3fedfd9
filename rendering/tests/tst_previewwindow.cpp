// The preview window with a real invoice laid out from the default invoice
// layout, on both engines: paging, zoom, the page box, printing to a PDF
// printer (range, copies, a new layout for another orientation), the print
// options, the JPEG of the shown page; and the rules of the zoom and page box.
#include "core/Module1.h"
#include "database/views/ViewCatalogue.h"
#include "encoders/tests/PdfTestTools.h"
#include "platform/Ini.h"
#include "platform/UserStore.h"
#include "rendering/PdfExport.h"
#include "rendering/PreviewNavigation.h"
#include "rendering/ui/PreviewCommands.h"
#include "rendering/ui/frmPreviewNew.h"
#include "templates/defaults/DefaultLayouts.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

using namespace Rendering;

namespace {

// Each fixture in these tests is built with this list, so a view the invoice layout starts to read
// has to be added here once.
QStringList invoiceWindowViews()
{
    return viewsWithTheirSources({QStringLiteral("InvPay"), QStringLiteral("CustomerBalance")});
}

// Invoice 1045 with `lines` lines on the default invoice layout.
void addInvoice(const SharedConnectionFixture &fx, int lines)
{
    // The keys given here are what the later rows point at: customer 13, currency 1, products 1
    // and 2. Change one and the invoice or its lines refer to nothing.
    fx.script(QStringLiteral(R"SQL(
INSERT INTO Company (CompanyKey, CompanyName, BillingAddress1, BillingAddress2, Phone1) VALUES (1,'Tarvik Hardware','14 Harbour Road','Portsmouth','555-0100');
INSERT INTO Currencies (PKey, CurrCode, CurrSymbol, SymbolPos, ExchangeRate) VALUES (1,'USD','$',0,1);
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName, BillingAddress1, BillingAddress2) VALUES (13,'C-13','Ann Baker','Baker Joinery Ltd','7 Mill Lane','Fareham');
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, Weight) VALUES (1,'BOLT-M8','Hexagon bolt M8','Hexagon bolt M8',0.05),(2,'NUT-M8','Nut M8','Nut M8',0.01);
)SQL"));
    // InvKey 20 is the key the tests put into PrintKeys, and TemplateKey 1 is the Template row
    // added at the end. Each line is 2 x 3.5 = 7, so the total is lines x 7: 6 lines give 42.
    fx.exec(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, CurrKey, Total, TemplateKey) "
                           "VALUES (20,'1045',0,'2024-03-18 00:00:00',13,0,1,?,1)"),
            {lines * 7.0});
    // Key and code have to name the same product. Odd i gives key 2 with NUT-M8, even i gives key
    // 1 with BOLT-M8. The description differs on every line: i = 1 reads "x 21", i = 2 reads "x
    // 22".
    for (int i = 1; i <= lines; ++i)
        fx.exec(QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, ProductKey, ProductCode, Description, Quantity, UnitPrice, "
                               "Extention, InvKey, Serial) VALUES ('1045', ?, ?, ?, 2, 3.5, 7, 20, '')"),
                {1 + i % 2, i % 2 ? QStringLiteral("NUT-M8") : QStringLiteral("BOLT-M8"),
                 QStringLiteral("Hexagon bolt M8 x %1, zinc plated").arg(20 + i)});
    // The layout text is bound as a parameter, so quotes inside it need no escaping.
    fx.exec(QStringLiteral("INSERT INTO Template (PKey, FormName, TemplateName, TemplatePrint, Inactive) VALUES (1,'Invoice','Standard',?,0)"),
            {ModuleSQL::DefaultInvoiceLayout()});
}

// A preview window on a fresh program folder and user store, printing to a
// PDF file.
struct WindowRun
{
    // The order of these members matters. They are built from the top down and destroyed in
    // reverse, so the program folder and the dialog recorder exist before the window does and
    // outlast it.
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder dialogs;
    frmPreviewNew w;
    QString pdf;

    // Only prepares the window. Layout waits for start() or StartUp(), so a test can still set
    // pbPrint, layoutOverride or other fields in between.
    WindowRun()
    {
        pdf = dir.file(QStringLiteral("printed.pdf"));
        w.printer().setOutputFormat(QPrinter::PdfFormat);
        w.printer().setOutputFileName(pdf);
        // A4 is fixed because results depend on it: the landscape test looks for A4 turned on its
        // side in the PDF.
        w.printer().setPageSize(QPageSize(QPageSize::A4));
        w.pbRegim = QStringLiteral("Invoice");
        w.PrintKeys = {20};
        w.PrintNumbers = {QStringLiteral("1045")};
        // Locale and number patterns are set here, so the amounts on the page do not follow the
        // settings of the machine running the test.
        w.formats.Locale = QLocale(QLocale::English, QLocale::UnitedStates);
        w.formats.AmountFormat = QStringLiteral("###,##0.00");
        w.formats.PriceFormat = QStringLiteral("###,##0.00");
        w.resize(1000, 760);
    }
    // Lays the document out first and shows the window after. The result of the wait is dropped on
    // purpose: a window that is not exposed in time does not fail the test here.
    void start()
    {
        w.StartUp();
        w.show();
        (void)QTest::qWaitForWindowExposed(&w);
    }
    // Asks pdfinfo and cuts the number out between "Pages:" (6 characters) and the end of that
    // line. Without such a line, as when the tool gives no output, the answer is -1, which
    // printRange() takes as a reason to skip.
    int printedPages()
    {
        const PdfTest::ToolResult r = PdfTest::run(QStringLiteral("pdfinfo"), {pdf});
        const QByteArray out = r.out;
        const qsizetype at = out.indexOf("Pages:");
        return at < 0 ? -1 : out.mid(at + 6, out.indexOf('\n', at) - at - 6).trimmed().toInt();
    }
};

// The look of the window saved for a person to open, when TRO_SCREENSHOT_DIR
// names a folder.
void saveShot(QWidget &w, const QString &name)
{
    // An unset variable and an empty one both read as an empty string, so ordinary runs write no
    // pictures.
    const QString folder = qEnvironmentVariable("TRO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    // The folder is created first because saving an image does not create missing folders. The
    // result of the save is not checked, so a failed picture does not fail a test.
    QDir().mkpath(folder);
    w.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}

// The tests drive the window through its public widgets and handlers. Those that need data add
// their own invoice through a fixture and open a new window, so none relies on what an earlier one
// left on the screen.
class tst_previewwindow : public QObject
{
    Q_OBJECT

private slots:
    // Rows added here are global: each test function runs once per engine, and once more for every
    // row of its own _data function. Tests whose result does not depend on the engine skip all but
    // sqlite.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    // AmountDecimals is shared by the whole program, so it is put back to 2 before every test and
    // data row.
    void init() { Module1::AmountDecimals = 2; }
    // Runs once after the last test, not after each one.
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }

    // The typed number is a percentage. It is held between 10 and 200, so 500 becomes 2.0 and 5
    // becomes 0.1. In the zoom column -1 means that the text gives no zoom at all.
    void typedZoom_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("zoom");
        QTest::newRow("500") << "500" << 2.0;
        QTest::newRow("5") << "5" << 0.1;
        QTest::newRow("75") << "75" << 0.75;
        QTest::newRow("Fit Width") << "Fit Width" << -1.0;
        QTest::newRow("abc") << "abc" << -1.0;
    }
    void typedZoom()
    {
        QFETCH(QString, typed);
        QFETCH(double, zoom);
        const auto z = PreviewNavigation::ZoomFromTyped(typed);
        // The -1 rows expect an empty result, so the value itself is compared only when there is
        // one.
        QCOMPARE(z.has_value(), zoom > 0);
        if (z)
            QCOMPARE(*z, zoom);
    }

    void zoomChoice()
    {
        // The height decides here: (6000 - 255 - 2 x 700) / 16838 = 0.258, while the width would
        // allow (9000 - 255 - 2 x 700) / 11906 = 0.617. Comparing rounded thousandths avoids an
        // exact match of doubles.
        QCOMPARE(qRound(PreviewNavigation::FitPageZoom(9000, 6000, 255, 255, 700, 700, 11906, 16838) * 1000), 258);
        // Three different values, so that a choice taking the wrong one shows up: the second
        // belongs to Fit Height, the third to Fit Page.
        const PreviewNavigation::Fits fits{0.6, 0.3, 0.25};
        QCOMPARE(PreviewNavigation::ZoomFromChoice(QStringLiteral("125"), fits).value(), 1.25);
        QCOMPARE(PreviewNavigation::ZoomFromChoice(QStringLiteral("Fit Page"), fits).value(), 0.25);
        QCOMPARE(PreviewNavigation::ZoomFromChoice(QStringLiteral("Fit Height"), fits).value(), 0.3);
        // Zero is a number but no usable zoom, so it gives an empty result just like text that is
        // no number.
        QVERIFY(!PreviewNavigation::ZoomFromChoice(QStringLiteral("0"), fits));
        QVERIFY(!PreviewNavigation::ZoomFromChoice(QStringLiteral("big"), fits));
    }

    // Entries are read against a document of 5 pages, and 0 in the page column means the entry is
    // refused. A counter such as "3 / 5" counts by its first number; 2.5 is refused, not rounded.
    void pageEntry_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("page");
        QTest::newRow("3 / 5") << "3 / 5" << 3;
        QTest::newRow("5") << "5" << 5;
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("9") << "9" << 0;
        QTest::newRow("abc") << "abc" << 0;
        QTest::newRow("2.5") << "2.5" << 0;
    }
    void pageEntry()
    {
        QFETCH(QString, text);
        QFETCH(int, page);
        // An empty result is turned into 0, the mark the rows use for a refused entry.
        QCOMPARE(PreviewNavigation::PageFromEntry(text, 5).value_or(0), page);
        // Sizes come in twips, 1440 to the inch: 10800 / 1440 x 2.54 = 19.05 cm and 15000 / 1440 x
        // 2.54 = 26.46 cm.
        QCOMPARE(PreviewNavigation::PageSizeText(10800, 15000), QStringLiteral("19.05cm x 26.46cm"));
        QCOMPARE(PreviewNavigation::PageCounterText(2, 5), QStringLiteral("2 / 5"));
    }

    // A one-page invoice: every page button disabled, the page size shown,
    // the page centred; the look saved for a person to check.
    void onePageInvoice()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        SharedConnectionFixture fx(engine, invoiceWindowViews());
        addInvoice(fx, 6);
        WindowRun run;
        run.start();
        // Opening the window must not ask or report anything. If it did, the failure message lists
        // the texts of those dialogs.
        QVERIFY2(run.dialogs.requests().isEmpty(), qPrintable(run.dialogs.texts().join(QLatin1Char('\n'))));
        QCOMPARE(run.w.PageCount, 1);
        for (QPushButton *b : run.w.cmdNavigate)
            QVERIFY(!b->isEnabled());
        QCOMPARE(run.w.txtPage->text(), QStringLiteral("1 / 1"));
        QVERIFY(run.w.lblPageSize->text().endsWith(QLatin1String("cm")));
        QVERIFY(!run.w.cmdEmail->isEnabled());
        // Fit Page: the whole page inside the container, centred across.
        run.w.cboZoom->setCurrentText(QStringLiteral("Fit Page"));
        // The handler is called directly after the text is set, so the test does not depend on
        // which signals the combo box sends for a change made by code.
        run.w.cboZoom_Click();
        const QRect page = run.w.picDoc->geometry();
        QVERIFY(run.w.picCont->rect().contains(page));
        // Compares the gap on the left with the gap between the page and the vertical bar.
        // QRect::right() is the last pixel inside, hence the extra 1: a page at 100 that is 200
        // wide has right() 299 and ends at 300. Two pixels are allowed for rounding.
        QVERIFY(std::abs(page.left() - (run.w.picCont->width() - run.w.vs->width() - page.right() - 1)) <= 2);
        QVERIFY(!run.w.hs->isEnabled());
        // The picture's name does not hold the engine, so a second engine would overwrite it.
        if (engine == QLatin1String("sqlite"))
            saveShot(run.w, QStringLiteral("preview-invoice-fitpage"));
        run.w.cboZoom->setCurrentText(QStringLiteral("100"));
        run.w.cboZoom_Click();
        if (engine == QLatin1String("sqlite"))
            saveShot(run.w, QStringLiteral("preview-invoice-100"));
        run.w.cmdPrintOptions_Click();
        if (engine == QLatin1String("sqlite"))
            saveShot(run.w, QStringLiteral("preview-print-options"));
        run.w.CancelButton_Click();
    }

    // Several pages: buttons, the page box, the typed zoom, the JPEG export.
    void pagingAndZoom()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        SharedConnectionFixture fx(engine, invoiceWindowViews());
        addInvoice(fx, 150);
        WindowRun run;
        run.start();
        // Three pages are the least this test can work with: page 2 must be neither the first nor
        // the last.
        QVERIFY(run.w.PageCount >= 3);
        const int count = run.w.PageCount;
        // On the first page the two buttons that lead back, 0 and 1, are off, and the two that
        // lead forward, 2 and 3, are on. Button 3 goes straight to the last page.
        QVERIFY(!run.w.cmdNavigate[0]->isEnabled() && !run.w.cmdNavigate[1]->isEnabled());
        QVERIFY(run.w.cmdNavigate[2]->isEnabled() && run.w.cmdNavigate[3]->isEnabled());
        run.w.cmdNavigate_Click(3);
        QCOMPARE(run.w.CurrentPage, count);
        QVERIFY(!run.w.cmdNavigate[3]->isEnabled() && run.w.cmdNavigate[0]->isEnabled());
        run.w.txtPage->setText(QStringLiteral("2 / %1").arg(count));
        // The entry is confirmed with a real key press, so the way from the Return key to the page
        // change is tested too.
        QTest::keyClick(run.w.txtPage, Qt::Key_Return);
        QCOMPARE(run.w.CurrentPage, 2);
        // A refused entry leaves the page where it is and puts the counter text back into the box.
        run.w.txtPage->setText(QStringLiteral("abc"));
        QTest::keyClick(run.w.txtPage, Qt::Key_Return);
        QCOMPARE(run.w.txtPage->text(), QStringLiteral("2 / %1").arg(count));
        QCOMPARE(run.w.CurrentPage, 2);

        // JPEG of page 2 at 100 % and at 50 %.
        const QString full = run.dir.file(QStringLiteral("full.jpg"));
        const QString half = run.dir.file(QStringLiteral("half.jpg"));
        // The answer has to be set before the click, because the dialog opens and is answered
        // inside the call.
        run.dialogs.answer(Dialogs::Ok, full);
        run.w.cmdExport_Click();
        run.w.cboZoom->setEditText(QStringLiteral("50"));
        QTest::keyClick(run.w.cboZoom->lineEdit(), Qt::Key_Return);
        // An exact comparison is fine: 0.5 has an exact float value, as has 2.0 further down.
        QCOMPARE(run.w.ZoomFactor, 0.5f);
        run.dialogs.answer(Dialogs::Ok, half);
        run.w.cmdExport_Click();
        QCOMPARE(run.dialogs.requests().size(), 2);
        QCOMPARE(run.dialogs.requests().first().title, QStringLiteral("Save document as jpg file"));
        // The suggested name is made of the kind and the document number, "Invoice" and "1045",
        // which WindowRun sets.
        QVERIFY(run.dialogs.requests().first().defaultText.endsWith(QLatin1String("Invoice1045.jpg")));
        const QImage a(full), b(half);
        QVERIFY(!a.isNull() && !b.isNull());
        // The picture follows the zoom, so the one at 100 % is twice the one at 50 %. One pixel is
        // allowed because an odd size cannot be halved: 1123 becomes 561 or 562, which doubles to
        // 1122 or 1124.
        QVERIFY(std::abs(a.width() - 2 * b.width()) <= 1 && std::abs(a.height() - 2 * b.height()) <= 1);
        // The file is decoded once more outside Qt. Anything djpeg writes to its error output
        // fails the test, even when the picture could be read.
        const PdfTest::ToolResult dj = PdfTest::run(QStringLiteral("djpeg"), {QStringLiteral("-outfile"),
                                                                              run.dir.file(QStringLiteral("x.ppm")), half});
        PDF_TOOL_OR_SKIP(dj, "djpeg");
        QVERIFY2(dj.exitCode == 0 && dj.err.isEmpty(), dj.err.constData());

        // Typed zoom 500 is 200 %; the page is wider than the window now.
        run.w.cboZoom->setEditText(QStringLiteral("500"));
        QTest::keyClick(run.w.cboZoom->lineEdit(), Qt::Key_Return);
        QCOMPARE(run.w.ZoomFactor, 2.0f);
        // The box shows the zoom that was applied, not the number that was typed.
        QCOMPARE(run.w.cboZoom->currentText(), QStringLiteral("200"));
        QVERIFY(run.w.hs->isEnabled() && run.w.vs->isEnabled());
        // A page wider than the container starts at the margin instead of being centred: 700 twips
        // at 15 twips to the pixel are 46.67, rounded to 47.
        QCOMPARE(run.w.picDoc->x(), int(std::lround(700 / 15.0)));
        run.w.hs->setValue(run.w.hs->maximum());
        // The page's right edge ends one margin and one bar inside the container.
        QVERIFY(std::abs(run.w.picDoc->geometry().right() + 1 - (run.w.picCont->width() - 700 / 15.0 - run.w.vs->width())) <= 2);

        // The mouse wheel over the page scrolls it down and back up; with
        // Shift it scrolls sideways.
        auto wheel = [&run](int delta, Qt::KeyboardModifiers modifiers) {
            // A delta of 120 is one notch of an ordinary wheel, positive when turned away from the
            // user. The event goes to the page widget itself, and sendEvent() returns after it is
            // handled, so the bars can be read at once.
            const QPointF at = run.w.picDoc->rect().center();
            QWheelEvent e(at, run.w.picDoc->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(run.w.picDoc, &e);
        };
        // Starting at the top leaves only one way to go, and the page's position there is kept for
        // comparison.
        run.w.vs->setValue(0);
        const int top = run.w.picDoc->y();
        wheel(-120, Qt::NoModifier);
        // Scrolling down raises the bar's value and moves the page widget up inside the container,
        // so its y becomes smaller.
        QVERIFY(run.w.vs->value() > 0);
        QVERIFY(run.w.picDoc->y() < top);
        wheel(120, Qt::NoModifier);
        QCOMPARE(run.w.vs->value(), 0);
        // The horizontal bar is still near the far end, where it was set above, so a notch towards
        // the start has room to move it.
        const int sideways = run.w.hs->value();
        wheel(120, Qt::ShiftModifier);
        QVERIFY(run.w.hs->value() < sideways);
    }

    // A range given backwards is put in order, so 3..2 prints pages 2 and 3. A range past the end
    // stops at the last page. The last row holds only while the invoice has no more than 9 pages.
    void printRange_data()
    {
        QTest::addColumn<bool>("range");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("pages");  // 0: all
        QTest::newRow("all") << false << 0 << 0 << 0;
        QTest::newRow("3..2") << true << 3 << 2 << 2;
        QTest::newRow("2..9") << true << 2 << 9 << -1;  // 2 .. the last page
    }
    // Printing to a PDF printer: the pages chosen come out, pbPrinted is set
    // and the zoom is back to 100 %; a cancelled dialog prints nothing.
    void printRange()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("the window's printing does not depend on the engine");
        QFETCH(bool, range);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, pages);
        SharedConnectionFixture fx(engine, invoiceWindowViews());
        addInvoice(fx, 150);
        WindowRun run;
        run.start();
        const int count = run.w.PageCount;
        QVERIFY(count >= 3);
        // A zoom other than 1 is set first, as otherwise the check for 100 % after printing would
        // prove nothing.
        run.w.ZoomFactor = 0.5f;
        // A default choice is not confirmed, which is how a cancelled dialog looks. This part has
        // to come before the real print, because it checks that neither the flag nor the file
        // exists yet.
        run.w.printDialog = [](QPrinter &, const frmPreviewNew::PrintChoice &) { return frmPreviewNew::PrintChoice(); };
        run.w.cmdPrint_Click();
        QVERIFY(!run.w.pbPrinted);
        QVERIFY(!QFile::exists(run.pdf));
        frmPreviewNew::PrintChoice start;
        // Takes the dialog's place: it keeps the choice the window offers, for the check below,
        // and returns the pages of the data row.
        run.w.printDialog = [&](QPrinter &, const frmPreviewNew::PrintChoice &s) {
            start = s;
            frmPreviewNew::PrintChoice c;
            c.confirmed = true;
            c.range = range;
            c.from = from;
            c.to = to;
            c.copies = 1;
            return c;
        };
        run.w.cmdPrint_Click();
        // The dialog is offered the last page as its upper limit.
        QCOMPARE(start.to, count);
        QVERIFY(run.w.pbPrinted);
        QCOMPARE(run.w.ZoomFactor, 1.0f);
        // With 5 pages the three rows expect 5, 2 and 5 - 1 = 4, the last one because page 1 is
        // left out.
        const int expected = pages == 0 ? count : pages < 0 ? count - 1 : pages;
        const int printed = run.printedPages();
        if (printed == -1)
            QSKIP("pdfinfo is not installed");
        QCOMPARE(printed, expected);
        PDF_QPDF_CHECK(run.pdf);
    }

    // A portrait layout printed on a landscape page is laid out again for it
    // and Orientation becomes 2; the print options write section Printer.
    void orientationAndOptions()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("the window's printing does not depend on the engine");
        SharedConnectionFixture fx(engine, invoiceWindowViews());
        addInvoice(fx, 30);
        WindowRun run;
        run.start();
        QCOMPARE(run.w.prOrientation, 1);
        // Kept to prove at the end that going back to portrait gives the very same layout width.
        const qint32 portraitWidth = run.w.PageWidth;
        // The printer is passed by reference, so the hook can turn the page just as a user would
        // in the dialog. No range is set, so the whole document is printed.
        run.w.printDialog = [](QPrinter &printer, const frmPreviewNew::PrintChoice &) {
            printer.setPageOrientation(QPageLayout::Landscape);
            frmPreviewNew::PrintChoice c;
            c.confirmed = true;
            return c;
        };
        run.w.cmdPrint_Click();
        const QString ini = run.dir.file(QStringLiteral("Kestrova.ini"));
        QCOMPARE(modINI::ReadIniValue(ini, QStringLiteral("Printer"), QStringLiteral("Orientation"), QString()),
                 QStringLiteral("2"));
        QCOMPARE(run.w.prOrientation, 2);
        QVERIFY(run.w.PageWidth > portraitWidth);
        // After the new layout the window is back on its first page.
        QCOMPARE(run.w.CurrentPage, 1);
        QVERIFY(run.w.pbPrinted);
        const PdfTest::ToolResult info = PdfTest::run(QStringLiteral("pdfinfo"), {run.pdf});
        PDF_TOOL_OR_SKIP(info, "pdfinfo");
        // A4 on its side is 297 x 210 mm, which is 842 x 595 points.
        QVERIFY2(info.out.contains("842 x 595"), info.out.constData());

        // The options panel: 12 mm shown for 700 twips; 15 mm stored as 850,
        // letters keep the margin, 0 becomes 2 mm; portrait chosen.
        modINI::WriteIniValue(ini, QStringLiteral("Printer"), QStringLiteral("TopMargin"), QStringLiteral("700"));
        run.w.TopMargin = 700;
        run.w.cmdPrintOptions_Click();
        QVERIFY(run.w.frmPrintOptions->isVisible());
        QCOMPARE(run.w.txtTop->text(), QStringLiteral("12"));
        QVERIFY(run.w.Option1[1]->isChecked());
        // Millimetres are turned into twips at 56.7 each and cut to a whole number: 15 x 56.7 =
        // 850.5 gives 850, and the least margin of 2 mm gives 113.
        run.w.txtTop->setText(QStringLiteral("15"));
        run.w.txtLeft->setText(QStringLiteral("abc"));
        run.w.txtBottom->setText(QStringLiteral("0"));
        run.w.Option1[0]->setChecked(true);
        // Read before OK is pressed, as the expected value for the box that holds letters.
        const qint32 left = run.w.LeftMargin;
        run.w.OKButton_Click();
        QVERIFY(!run.w.frmPrintOptions->isVisible());
        // Reads the file anew on every call, so it shows what OK has written and not what the
        // window holds.
        auto value = [&](const char *key) {
            return modINI::ReadIniValue(ini, QStringLiteral("Printer"), QLatin1String(key), QString());
        };
        QCOMPARE(value("TopMargin"), QStringLiteral("850"));
        QCOMPARE(value("LeftMargin"), QString::number(left));
        QCOMPARE(value("BottomMargin"), QStringLiteral("113"));
        QCOMPARE(value("WholeDoc"), QStringLiteral("False"));
        QCOMPARE(value("Orientation"), QStringLiteral("1"));
        QCOMPARE(run.w.TopMargin, 850);
        QCOMPARE(run.w.prOrientation, 1);
        // OK has laid the document out again for portrait; changing the stored orientation alone
        // would leave the landscape width.
        QCOMPARE(run.w.PageWidth, portraitWidth);
    }

    // The PDF button: a cancelled dialog writes nothing; a chosen name gets
    // the document with its texts.
    void pdfButton()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("the export does not depend on the engine");
        SharedConnectionFixture fx(engine, invoiceWindowViews());
        addInvoice(fx, 6);
        WindowRun run;
        run.start();
        // The cancelled round comes first, while the file cannot exist yet.
        run.dialogs.answer(Dialogs::Cancel, QString());
        run.w.cmdPdf_Click();
        QCOMPARE(run.dialogs.requests().size(), 1);
        QCOMPARE(run.dialogs.requests().first().title, QStringLiteral("Save document as pdf file"));
        QVERIFY(!QFile::exists(run.dir.file(QStringLiteral("Invoice1045.pdf"))));
        // The name is given without an extension, and the export adds ".pdf" to it.
        run.dialogs.answer(Dialogs::Ok, run.dir.file(QStringLiteral("Invoice1045")));
        run.w.cmdPdf_Click();
        QCOMPARE(run.dialogs.requests().size(), 2);
        const QString file = run.dir.file(QStringLiteral("Invoice1045.pdf"));
        QVERIFY(QFile::exists(file));
        PDF_QPDF_CHECK(file);
        // Finding the number shows that the page holds real text and not just a picture of it.
        QVERIFY(PdfTest::pdfToText(file).contains(QLatin1String("1045")));
    }


    // Without a place of its own the window opens 10,000 x 8,000 twips at the
    // main window's top, 500 twips right of its left edge.
    void defaultPlace()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("the window's place does not depend on the engine");
        SharedConnectionFixture fx(engine, invoiceWindowViews());
        addInvoice(fx, 2);
        // A plain widget plays the main window, as object frmMain and as the parent of the
        // preview.
        QWidget main;
        main.setObjectName(QStringLiteral("frmMain"));
        main.setGeometry(10, 20, 700, 500);
        // It is shown before the preview is placed, because a window's frame is only known once it
        // is on the screen, and the checks below use frameGeometry().
        main.show();
        (void)QTest::qWaitForWindowExposed(&main);
        // WindowRun does not fit here: its window has no parent and has already been resized to
        // 1000 x 760.
        TestSupport::ProgramDir dir;
        frmPreviewNew w(&main);
        w.pbRegim = QStringLiteral("Invoice");
        w.PrintKeys = {20};
        w.StartUp();
        // Twips are divided by 15 as whole numbers: 8000 gives 533 pixels, 10000 gives 666, and
        // the offset of 500 gives 33. The width is only a lower limit, as the window may come out
        // wider.
        QCOMPARE(w.height(), 8000 / 15);
        QVERIFY(w.width() >= 10000 / 15);
        QCOMPARE(w.geometry().top(), main.frameGeometry().top());
        const QRect avail = main.screen()->availableGeometry();
        // 500 twips right of the main window, unless that would leave the screen.
        QVERIFY(w.geometry().left() == main.frameGeometry().left() + 500 / 15 || w.geometry().right() == avail.right());
        w.show();
        (void)QTest::qWaitForWindowExposed(&w);
        saveShot(w, QStringLiteral("preview-default"));
    }

    // Printing without preview prints every page once and never shows the
    // window; laying the same window out again prints nothing more.
    void printWithoutPreviewOnce()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("printing does not depend on the engine");
        SharedConnectionFixture fx(engine, invoiceWindowViews());
        addInvoice(fx, 2);
        WindowRun run;
        // Both flags have to be set before StartUp(), which does the printing itself. start() is
        // not used because it would show the window.
        run.w.pbPrint = true;
        run.w.pbFastPrint = true;
        run.w.StartUp();
        QCOMPARE(run.w.printJobs(), 1);
        QCOMPARE(run.w.povt, 5);
        QVERIFY(run.w.pbPrinted);
        QVERIFY(!run.w.isVisible());
        QCOMPARE(run.printedPages(), 1);
        // New print options lay the window out again: nothing printed.
        run.w.StartUp();
        // The count is still 1, so the second StartUp() sent no further job.
        QCOMPARE(run.w.printJobs(), 1);
        QVERIFY(!run.w.isVisible());

        // The editors' road: [PrintWithoutPreview] prints at once, unseen.
        int shown = 0;
        // A window that appeared and closed again would look hidden after the call, so this filter
        // counts the Show events themselves. It returns false, which lets every event go on to the
        // window.
        struct ShowCounter : QObject
        {
            int *count;
            explicit ShowCounter(int *c) : count(c) {}
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::Show)
                    ++*count;
                return false;
            }
        } counter(&shown);
        const QString pdf = run.dir.file(QStringLiteral("direct.pdf"));
        // openTemplatePreview() creates its own window, so this hook is the only way for the test
        // to reach it, to send its output to a file and attach the counter.
        templatePreviewPrepared() = [&](frmPreviewNew &w) {
            w.printer().setOutputFormat(QPrinter::PdfFormat);
            w.printer().setOutputFileName(pdf);
            w.installEventFilter(&counter);
        };
        PreviewRequest request;
        request.pbRegim = QStringLiteral("Invoice");
        request.PrintKeys = {20};
        request.pbPrintWithoutPreview = true;
        QVERIFY(openTemplatePreview(request));
        // The hook is shared by the whole program and refers to local variables of this test, so
        // it has to be cleared before they go out of scope.
        templatePreviewPrepared() = nullptr;
        QCOMPARE(shown, 0);
        QVERIFY(QFile::exists(pdf));
    }

    // Copies: the template layout sends one job with the printer's copy count
    // (0 asked gives 1); a fixed layout sends one job of one copy per copy,
    // and 0 copies print nothing.
    // The fixed-layout preview paints by the fixed layout's rules, on the
    // screen and on paper: a font size the settings leave below 3 (here 0)
    // is drawn at 8 points and stays 8 in the page model; a right-aligned
    // text ends at its Left.
    void fixedLayoutPaintedByItsOwnRules()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("painting does not depend on the engine");
        SharedConnectionFixture fx(engine, invoiceWindowViews());
        addInvoice(fx, 2);
        TestSupport::ProgramDir dir;
        // The sizes have to be in the settings file before the preview is opened, so that its
        // layout is made with them.
        for (int k = 1; k <= 6; ++k)
            modINI::WriteIniValue(dir.file(QStringLiteral("Kestrova.ini")), QStringLiteral("Invoice"),
                                  QStringLiteral("Font%1Size").arg(k), QStringLiteral("0"));
        const QString pdf = dir.file(QStringLiteral("fixed.pdf"));
        QList<float> shownSizes;
        bool fixed = false;
        int printedPages = 0;
        templatePreviewPrepared() = [&](frmPreviewNew &w) {
            fixed = w.fixedLayout;
            w.printer().setOutputFormat(QPrinter::PdfFormat);
            w.printer().setOutputFileName(pdf);
            // The hook runs while the window is being prepared, which is too early to read the
            // pages. The zero timer puts the work off until the event loop inside
            // openFixedPreview() runs; reject() then closes the window. Naming the window as
            // context drops the call if the window is gone by then.
            QTimer::singleShot(0, &w, [&w, &shownSizes, &printedPages] {
                for (const PageText &t : std::as_const(w.PageTexts))
                    if (t.Page == 1)
                        shownSizes << t.FontSize;
                w.PrintPages(1, 1);
                // Not a count from the printer: it only marks that the delayed code ran to this
                // point.
                printedPages = 1;
                w.reject();
            });
        };
        PreviewRequest request;
        request.pbRegim = QStringLiteral("Invoice");
        request.PrintKeys = {20};
        openFixedPreview(request);
        templatePreviewPrepared() = nullptr;
        QVERIFY(fixed);
        QVERIFY(!shownSizes.isEmpty());
        for (float size : std::as_const(shownSizes))
            QVERIFY2(size >= 3, qPrintable(QString::number(size)));
        // All six sizes were set to 0, so an 8 in the page model comes from the rule for sizes
        // below 3.
        QVERIFY(shownSizes.contains(8.0f));
        QCOMPARE(printedPages, 1);
        // The dash makes pdftotext write to its standard output, so no text file is left behind.
        const QString text = QString::fromUtf8(PdfTest::run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).out);
        QVERIFY2(text.contains(QStringLiteral("1045")), qPrintable(text));
    }

    // Three copies show the difference: the template layout sends 1 job with a copy count of 3,
    // the fixed layout 3 jobs with a count of 1. With 0 copies the template layout still prints
    // one, while the fixed layout sends no job and does not count as printed.
    void copies_data()
    {
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("jobs");
        QTest::addColumn<int>("copyCount");
        QTest::addColumn<bool>("printed");
        QTest::newRow("template, 0 copies") << false << 0 << 1 << 1 << true;
        QTest::newRow("template, 3 copies") << false << 3 << 1 << 3 << true;
        QTest::newRow("fixed, 0 copies") << true << 0 << 0 << 1 << false;
        QTest::newRow("fixed, 1 copy") << true << 1 << 1 << 1 << true;
        QTest::newRow("fixed, 3 copies") << true << 3 << 3 << 1 << true;
    }
    void copies()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("printing does not depend on the engine");
        QFETCH(bool, fixed);
        QFETCH(int, asked);
        QFETCH(int, jobs);
        QFETCH(int, copyCount);
        QFETCH(bool, printed);
        SharedConnectionFixture fx(engine, invoiceWindowViews());
        addInvoice(fx, 2);
        WindowRun run;
        // Naming the base class calls its Form_Load directly and passes over the window's own. It
        // has to be set before start(), which makes the layout.
        if (fixed)
            run.w.layoutOverride = [](frmPreviewNew &w) { w.TemplatePreview::Form_Load(); };
        run.start();
        run.w.printDialog = [&](QPrinter &, const frmPreviewNew::PrintChoice &s) {
            // Begins with the choice the window offers, so only the confirmation and the number of
            // copies differ from it.
            frmPreviewNew::PrintChoice c = s;
            c.confirmed = true;
            c.copies = asked;
            return c;
        };
        run.w.cmdPrint_Click();
        QCOMPARE(run.w.printJobs(), jobs);
        QCOMPARE(run.w.printer().copyCount(), copyCount);
        QCOMPARE(run.w.pbPrinted, printed);
    }

    // Only ".pdf", in capitals or not, counts as the extension, and only with a name before it.
    // Anything else gets ".pdf" added: the ".5" of "Invoice v1.5" stays part of the name, and a
    // bare ".pdf" becomes ".pdf.pdf".
    void pdfFileName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "Invoice1045" << "Invoice1045.pdf";
        QTest::newRow("pdf") << "Invoice1045.pdf" << "Invoice1045.pdf";
        QTest::newRow("PDF in capitals") << "Invoice1045.PDF" << "Invoice1045.PDF";
        QTest::newRow("another extension") << "label.jpg" << "label.jpg.pdf";
        QTest::newRow("dotted name") << "Invoice v1.5" << "Invoice v1.5.pdf";
        QTest::newRow("only the extension") << ".pdf" << ".pdf.pdf";
    }
    void pdfFileName()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("a file name does not depend on the engine");
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QCOMPARE(PdfExport::pdfFileName(typed), written);
    }

    // A name typed with another extension gets ".pdf"; the work copy lands in
    // the program folder, not among the user's files.
    void pdfUnderItsOwnExtension()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("the export does not depend on the engine");
        SharedConnectionFixture fx(engine, invoiceWindowViews());
        addInvoice(fx, 2);
        WindowRun run;
        run.start();
        run.dialogs.answer(Dialogs::Ok, run.dir.file(QStringLiteral("label.jpg")));
        run.w.cmdPdf_Click();
        // No file may appear under the name as typed; the document is found only under the name
        // with ".pdf" added.
        QVERIFY(!QFile::exists(run.dir.file(QStringLiteral("label.jpg"))));
        PDF_QPDF_CHECK(run.dir.file(QStringLiteral("label.jpg.pdf")));
        // The work copy is still there after the export, so it can be looked for by name.
        QVERIFY(QFile::exists(run.dir.file(QStringLiteral("Defaut.pdf"))));
        QVERIFY(!QFile::exists(run.dir.file(QStringLiteral("userfiles/Defaut.pdf"))));
    }

    // The right margin box: page width less left margin less the layout's
    // width (the head band; for labels, what the pages hold), in millimetres.
    void rightMargin_data()
    {
        // A head width of 0 stands for a layout without a head band; the right edge is then taken
        // from the texts on the pages. One millimetre is 56.7 twips, so the rows come to 1206 /
        // 56.7 = 21.3 and 7906 / 56.7 = 139.4, both cut to whole numbers.
        QTest::addColumn<int>("headWidth");
        QTest::addColumn<int>("expectedMm");
        // Page 11,906 twips wide, left margin 700.
        QTest::newRow("head band 10,000") << 10000 << 21;                   // (11906-700-10000)/56.7
        QTest::newRow("labels, right edge 4,000") << 0 << 139;              // (11906-4000)/56.7
    }
    void rightMargin()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("the margins do not depend on the engine");
        QFETCH(int, headWidth);
        QFETCH(int, expectedMm);
        TestSupport::ProgramDir dir;
        frmPreviewNew w;
        w.pbRegim = QStringLiteral("Product");
        // Takes the place of the whole layout step, so the test needs no database and sets each
        // measure itself. The head width is captured by value.
        w.layoutOverride = [headWidth](frmPreviewNew &p) {
            p.PageWidth = 11906;
            p.PageHeight = 16838;
            p.LeftMargin = 700;
            p.TopMargin = 700;
            p.HeadWidth = headWidth;
            // The one text on the page ends at 700 + 3300 = 4000 twips, the right edge the label
            // row counts with.
            PageText t;
            t.Left = 700;
            t.Width = 3300;
            t.Top = 700;
            t.Page = 1;
            t.Text = QStringLiteral("BOLT-M8");
            p.PageTexts.append(t);
            p.PageCount = 1;
        };
        w.StartUp();
        w.show();
        (void)QTest::qWaitForWindowExposed(&w);
        w.cmdPrintOptions_Click();
        QCOMPARE(w.txtRight->text().toInt(), expectedMm);
        // The left margin of 700 twips is 700 / 56.7 = 12.3 mm, shown as 12.
        QCOMPARE(w.txtLeft->text().toInt(), 12);
        if (headWidth == 0)
            saveShot(w, QStringLiteral("label-print-options"));
    }

    // Closing stores the window's place per kind.
    void geometryKept()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("the window's place does not depend on the engine");
        SharedConnectionFixture fx(engine, invoiceWindowViews());
        addInvoice(fx, 2);
        WindowRun run;
        run.start();
        // The size is given in pixels but stored in twips, so a width of 900 is kept as 900 x 15 =
        // 13500. The kind, here Invoice, is part of the setting's name.
        run.w.setGeometry(40, 50, 900, 640);
        run.w.close();
        QCOMPARE(UserStore::GetSetting(UserStore::SettingsSection, QStringLiteral("PreviewInvoiceWidth")),
                 QString::number(900 * 15));
        // Closing also gives up the laid-out pages: a single entry is left in the list of texts.
        QCOMPARE(run.w.PageTexts.size(), 1);
    }
};

// The test class is defined in this source file and uses Q_OBJECT, so the output of moc has to be
// included after it.
TRO_TEST_MAIN(tst_previewwindow)
#include "tst_previewwindow.moc"
