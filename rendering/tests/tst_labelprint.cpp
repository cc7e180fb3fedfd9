// Item labels end to end, on both engines: the label print options (the
// settings they keep, the dialog's OK and Cancel), and the label preview a
// label command opens: how many labels and pages the options give, and
// barcodes that read back with zbarimg from the printed PDF, the exported PDF
// and the page painted at 300 dpi.
#include "core/Module1.h"
#include "encoders/tests/PdfTestTools.h"
#include "platform/Ini.h"
#include "rendering/LabelPrintOptions.h"
#include "rendering/PagePainting.h"
#include "rendering/PdfExport.h"
#include "rendering/tests/TestLayouts.h"
#include "rendering/ui/LabelCommands.h"
#include "rendering/ui/frmLabelPrint.h"
#include "rendering/ui/frmPreviewNew.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace Rendering;

namespace {

// The three products of the Product tests. The requests name them by ProductKey, and the barcode
// checks expect their ProductCode, so a changed key or code has to be changed in those tests as
// well.
const char *const labelItems = R"SQL(
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, SalesPrice) VALUES
 (1,'BOLT01','Bolt M8','Bolt M8',0.25),(2,'NUT02','Nut M8','Nut M8',0.1),(3,'WASHER3','Washer','Washer',0.05);
)SQL";

// A label 3400 twips wide and 1500 high: the item name over a Code 128 of
// its bar code.
QString barcodeLabel()
{
    // The numbers run top, left, height, width. The name takes 0 to 300 from the top and the bar
    // code starts at 350, so the two do not overlap. The bar code ends at 100 + 3300 = 3400 from
    // the left, which is the width that decides how many labels fit in a row.
    return TestLayouts::Text()
        .field(QStringLiteral("picFooter"), 0, 100, 300, 3000, QStringLiteral("aProductName"))
        .barcode(QStringLiteral("picFooter"), 350, 100, 1100, 3300, QStringLiteral("aProductCode"), QString());
}

// Stores the label as the one active template with FormName 'Product', the same word the requests
// put in pbRegim. The layout goes in as a bound value, so quotes or line breaks in it cannot upset
// the SQL.
void addLabelTemplate(const SharedConnectionFixture &fx)
{
    fx.exec(QStringLiteral("INSERT INTO Template (PKey, FormName, TemplateName, TemplatePrint, Inactive) "
                           "VALUES (1,'Product','Shelf label',?,0)"),
            {barcodeLabel()});
}

// Runs step on the modal window of type W once it is up (it polls the event
// loop, as the window opens inside a command). Polling stops when context
// goes.
template <typename W>
void whenModal(QObject *context, const std::function<void(W *)> &step, int tries = 400)
{
    // The first 50 tries (400 down to 351) come with no delay, the rest 5 ms apart, so waiting
    // ends after somewhat under two seconds at the least. Running out of tries is silent: step is
    // then never called, and a caller that needs it must check a value that step sets.
    QTimer::singleShot(tries > 350 ? 0 : 5, context, [context, step, tries] {
        if (auto *w = qobject_cast<W *>(QApplication::activeModalWidget())) {
            // Returning after the step arms no further timer, so step runs at most once for each
            // whenModal call.
            step(w);
            return;
        }
        if (tries > 0)
            whenModal<W>(context, step, tries - 1);
    });
}

QString iniOf(const TestSupport::ProgramDir &dir)
{
    // The dialog is given no path, yet it reads and writes this same file, so a test creates its
    // ProgramDir before it makes a frmLabelPrint or opens a label preview.
    return dir.file(QStringLiteral("Kestrova.ini"));
}

// The symbols zbarimg reads in an image file, sorted.
QStringList decoded(const PdfTest::ToolResult &r)
{
    // zbarimg prints a line for each symbol, its type before the data, as in "CODE-128:NUT02". The
    // order follows how the image was scanned, not the labels, hence the sorting; lists compared
    // with this result must be written in sorted order too.
    QStringList symbols = QString::fromLatin1(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    symbols.sort();
    return symbols;
}

void saveLabelShot(QWidget &w, const QString &name)
{
    // Pictures are kept only when TRO_SCREENSHOT_DIR names a folder. An ordinary run leaves here
    // without writing, and no test result depends on the picture.
    const QString folder = qEnvironmentVariable("TRO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    w.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}

// Each test sets up its own program folder, and those that open previews also fill a database
// through SharedConnectionFixture. Opening a preview blocks until its windows are closed, so the
// steps for them are queued with whenModal beforehand, leave what they saw in local variables, and
// are checked after the command returns. Tests that touch only settings or the dialog run for the
// sqlite row alone, as a second engine would repeat them unchanged.
class tst_labelprint : public QObject
{
    Q_OBJECT

private slots:
    // Global rows: every test below runs once for each engine row, with its own data rows inside
    // that, and fetches the row as "engine".
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }

    // What the options read back from the settings file.
    void storedOptions_data()
    {
        // The first three columns are the texts put in the file, the last three what load must
        // give. The quantity is expected as text, because loading keeps it as it stands.
        QTest::addColumn<QString>("printOne");
        QTest::addColumn<QString>("printForEach");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<bool>("onePerPage");
        QTest::addColumn<bool>("forEach");
        QTest::addColumn<QString>("shown");
        // With nothing stored the options are one label a page, a number for each item, and a
        // quantity of 1.
        QTest::newRow("no section") << QString() << QString() << QString() << true << true << "1";
        QTest::newRow("several, on hand") << "0" << "0" << "5" << false << false << "5";
        // Only "1" selects the first option of a pair in these rows; "yes" and "2" count as not
        // chosen, just like "0". The quantity "abc" comes through unchanged, since it is put right
        // on OK and not on loading.
        QTest::newRow("other texts choose the other option") << "yes" << "2" << "abc" << false << false << "abc";
        QTest::newRow("one, for each") << "1" << "1" << "12" << true << true << "12";
    }
    void storedOptions()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("settings only");
        QFETCH(QString, printOne);
        QFETCH(QString, printForEach);
        QFETCH(QString, quantity);
        QFETCH(bool, onePerPage);
        QFETCH(bool, forEach);
        QFETCH(QString, shown);
        TestSupport::ProgramDir dir;
        // An empty printOne stands for a file without the section, so none of the three keys is
        // written then.
        if (!printOne.isEmpty()) {
            modINI::WriteIniValue(iniOf(dir), QStringLiteral("LabelPrint"), QStringLiteral("PrintOne"), printOne);
            modINI::WriteIniValue(iniOf(dir), QStringLiteral("LabelPrint"), QStringLiteral("PrintForEach"), printForEach);
            modINI::WriteIniValue(iniOf(dir), QStringLiteral("LabelPrint"), QStringLiteral("Quantity"), quantity);
        }
        const LabelPrintOptions o = LabelPrintOptions::load(iniOf(dir));
        QCOMPARE(o.printOne, onePerPage);
        QCOMPARE(o.printForEach, forEach);
        QCOMPARE(o.quantity, shown);

        // The dialog shows the same.
        frmLabelPrint d;
        // Both buttons of each pair are checked, so a dialog that leaves a pair with neither or
        // both chosen fails here.
        QCOMPARE(d.optPrintOne->isChecked(), onePerPage);
        QCOMPARE(d.optPrintSeveral->isChecked(), !onePerPage);
        QCOMPARE(d.optPrintForEach->isChecked(), forEach);
        QCOMPARE(d.optPrintOnHand->isChecked(), !forEach);
        QCOMPARE(d.txtQuantity->text(), shown);
    }

    void typedQuantity_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // Text that gives no usable count is stored as 1, so a bad entry still prints one label of
        // each item. The good ones are stored as plain whole numbers, without the blanks around
        // them.
        QTest::newRow("whole") << "12" << "12";
        QTest::newRow("not a number") << "abc" << "1";
        QTest::newRow("zero") << "0" << "1";
        QTest::newRow("empty") << "" << "1";
        // A fraction is rounded, not cut off: 2.6 becomes 3, where cutting would give 2.
        QTest::newRow("rounded") << "2.6" << "3";
        QTest::newRow("blanks") << " 4 " << "4";
        QTest::newRow("negative") << "-3" << "1";
        // 99999999999 is above 2147483647, the largest 32-bit signed number. It falls back to 1
        // like other bad input and is not reduced to the largest count.
        QTest::newRow("beyond a count") << "99999999999" << "1";
    }
    // OK writes the three keys in order; crudini reads them back.
    void typedQuantity()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("settings only");
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        TestSupport::ProgramDir dir;
        frmLabelPrint d;
        // Both choices are the opposite of what an empty settings file gives, so the two "0"
        // values expected below can only come from what was set here.
        d.optPrintSeveral->setChecked(true);
        d.optPrintOnHand->setChecked(true);
        d.txtQuantity->setText(typed);
        d.OKButton->click();
        QVERIFY(d.pbOK);
        // The raw file is searched first, apart from how any INI reader sees it. indexOf gives -1
        // for a key that is missing; the exact key list compared below covers that case.
        QFile f(iniOf(dir));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY2(text.indexOf("PrintOne") < text.indexOf("PrintForEach")
                     && text.indexOf("PrintForEach") < text.indexOf("Quantity"),
                 text.constData());
        // The section's keys in order with their values, in one reading:
        // "[ LabelPrint ] key = value" a line.
        const PdfTest::ToolResult r =
            PdfTest::run(QStringLiteral("crudini"),
                         {QStringLiteral("--get"), QStringLiteral("--format=lines"), iniOf(dir), QStringLiteral("LabelPrint")});
        PDF_TOOL_OR_SKIP(r, "crudini");
        // The blank after the equals sign is optional, so a key with an empty value still matches
        // and shows up as a wrong value rather than as an unreadable line.
        static const QRegularExpression entry(QStringLiteral("^\\[ LabelPrint \\] (\\S+) = ?(.*)$"));
        // The list keeps the order of the keys and would show a duplicate; the hash has no order
        // and serves only to look up values.
        QStringList keys;
        QHash<QString, QString> values;
        for (const QString &line : QString::fromLatin1(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch m = entry.match(line);
            QVERIFY2(m.hasMatch(), qPrintable(line));
            keys << m.captured(1);
            values.insert(m.captured(1), m.captured(2).trimmed());
        }
        QCOMPARE(keys, (QStringList{QStringLiteral("PrintOne"), QStringLiteral("PrintForEach"), QStringLiteral("Quantity")}));
        QCOMPARE(values.value(QStringLiteral("PrintOne")), QStringLiteral("0"));
        QCOMPARE(values.value(QStringLiteral("PrintForEach")), QStringLiteral("0"));
        QCOMPARE(values.value(QStringLiteral("Quantity")), stored);
    }

    // Cancel and Escape write nothing, whatever was changed.
    void cancelKeepsSettings()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("settings only");
        TestSupport::ProgramDir dir;
        // One key is stored first so that there is a file to compare. A dialog that wrote its
        // changes, or merely added the two other keys, would alter its bytes.
        modINI::WriteIniValue(iniOf(dir), QStringLiteral("LabelPrint"), QStringLiteral("Quantity"), QStringLiteral("3"));
        QFile f(iniOf(dir));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        // Closed so that the later open reads from the start and sees the file as it is after both
        // dialogs.
        f.close();
        {
            frmLabelPrint d;
            d.optPrintSeveral->setChecked(true);
            d.txtQuantity->setText(QStringLiteral("9"));
            d.CancelButton->click();
            QVERIFY(!d.pbOK);
        }
        {
            // A second dialog with a change of its own, this time shown, because the test also
            // checks that Escape takes the window away.
            frmLabelPrint d;
            d.show();
            d.optPrintOnHand->setChecked(true);
            QTest::keyClick(&d, Qt::Key_Escape);
            QVERIFY(!d.pbOK);
            QVERIFY(!d.isVisible());
        }
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    // The dialog as a user sees it: every control inside, Enter takes OK.
    void dialogLooks()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine != QLatin1String("sqlite"))
            QSKIP("window only");
        TestSupport::ProgramDir dir;
        frmLabelPrint d;
        d.show();
        // Positions and sizes are final only once the window is laid out and on screen, so the
        // measuring below waits for that.
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.windowTitle(), QStringLiteral("Printing bar code labels"));
        for (QWidget *w : std::initializer_list<QWidget *>{d.optPrintOne, d.optPrintSeveral, d.optPrintForEach,
                                                            d.txtQuantity, d.Label1, d.optPrintOnHand, d.OKButton,
                                                            d.CancelButton}) {
            // The control's corner is mapped into the dialog because a control may sit inside
            // another widget, where its own position would be relative to that one.
            const QRect r(w->mapTo(&d, QPoint(0, 0)), w->size());
            QVERIFY2(d.rect().contains(r), qPrintable(w->objectName()));
            // A control narrower than its minimum size hint would cut off its caption, even though
            // it lies inside the dialog.
            QVERIFY2(w->width() >= w->minimumSizeHint().width(), qPrintable(w->objectName()));
        }
        saveLabelShot(d, QStringLiteral("frmLabelPrint"));
        // The key goes to the quantity box and not to a button, so this shows that Return while
        // typing a number reaches OK.
        d.txtQuantity->setFocus();
        QTest::keyClick(d.txtQuantity, Qt::Key_Return);
        QVERIFY(d.pbOK);
    }

    // Labels and pages as the options choose them, through the dialog and the
    // preview window a label command opens.
    void labelsPerOptions_data()
    {
        // quantity is what is typed in the dialog and counts are the amounts on hand passed in the
        // request, one for each key. Each row gives both, with values that differ, so using the
        // wrong one changes the number of labels.
        QTest::addColumn<bool>("onePerPage");
        QTest::addColumn<bool>("forEach");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QList<double>>("counts");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("labels");
        // A4 less margins: 11906 wide, so three labels 3400 wide to a row.
        QTest::newRow("one a page, 2 each") << true << true << "2" << QList<double>{5, 1} << 4 << 4;
        // 2 labels for each of 2 items make 4, and the counts 5 and 1 are ignored. Three labels
        // take 3 * 3400 = 10200 of the width and a fourth would need 13600, so the sheet has a row
        // of three and a row of one, still on one page.
        QTest::newRow("sheet, 2 each") << false << true << "2" << QList<double>{5, 1} << 1 << 4;
        QTest::newRow("sheet, on hand") << false << false << "9" << QList<double>{3, 1} << 1 << 4;
        // An item with none on hand gets no label and no empty page: 3 + 0 gives 3 labels on 3
        // pages.
        QTest::newRow("one a page, on hand") << true << false << "1" << QList<double>{3, 0} << 3 << 3;
        // Amounts on hand are rounded and negative ones count as none: 2.6 gives 3 and -4 gives 0,
        // so 3 labels in one row.
        QTest::newRow("on hand rounded") << false << false << "1" << QList<double>{2.6, -4} << 1 << 3;
    }
    void labelsPerOptions()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        QFETCH(bool, onePerPage);
        QFETCH(bool, forEach);
        QFETCH(QString, quantity);
        QFETCH(QList<double>, counts);
        QFETCH(int, pages);
        QFETCH(int, labels);
        TestSupport::ProgramDir dir;
        TestSupport::DialogRecorder dialogs;
        QObject context;
        SharedConnectionFixture fx(engine);
        fx.script(QString::fromLatin1(labelItems));
        addLabelTemplate(fx);

        bool asked = false;
        int shownPages = -1;
        QStringList codes;
        // Queued before openLabelPreview, which does not return until the windows are closed. The
        // step for the preview is in turn queued before OK is clicked, because the preview opens
        // inside the same command and leaves no later chance.
        whenModal<frmLabelPrint>(&context, [&](frmLabelPrint *d) {
            asked = true;
            (onePerPage ? d->optPrintOne : d->optPrintSeveral)->setChecked(true);
            (forEach ? d->optPrintForEach : d->optPrintOnHand)->setChecked(true);
            d->txtQuantity->setText(quantity);
            whenModal<frmPreviewNew>(&context, [&](frmPreviewNew *p) {
                // Everything the checks need is copied out here, while the window is surely alive.
                shownPages = p->PageCount;
                // Entries are counted from 1; the one at index 0 is no label and would make the
                // number of codes one too high.
                for (qsizetype i = 1; i < p->PageBarcodes.size(); ++i)
                    codes << p->PageBarcodes[i].Data;
                // Closing the preview is what lets openLabelPreview return to the test.
                p->close();
            });
            d->OKButton->click();
        });
        PreviewRequest request;
        request.pbRegim = QStringLiteral("Product");
        request.PrintKeys = {1, 2};
        request.PrintNumbers = {QStringLiteral("Bolt M8"), QStringLiteral("Nut M8")};
        request.PrintQuantities = counts;
        openLabelPreview(request);
        QVERIFY(asked);
        QCOMPARE(shownPages, pages);
        // This comes before codes.first(), which must not be called on an empty list. The first
        // code then shows that labels follow the order of PrintKeys.
        QCOMPARE(codes.size(), labels);
        QCOMPARE(codes.first(), QStringLiteral("BOLT01"));
    }

    // Cancel in the options opens no preview at all.
    void cancelOpensNothing()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        TestSupport::ProgramDir dir;
        TestSupport::DialogRecorder dialogs;
        QObject context;
        SharedConnectionFixture fx(engine);
        fx.script(QString::fromLatin1(labelItems));
        addLabelTemplate(fx);
        bool previewShown = false;
        whenModal<frmLabelPrint>(&context, [&](frmLabelPrint *d) {
            // Were a preview to open after all, it is closed and noted.
            whenModal<frmPreviewNew>(&context, [&](frmPreviewNew *p) {
                previewShown = true;
                p->close();
            });
            d->CancelButton->click();
        });
        PreviewRequest request;
        request.pbRegim = QStringLiteral("Product");
        request.PrintKeys = {1};
        request.PrintQuantities = {1};
        openLabelPreview(request);
        QVERIFY(!previewShown);
        // The step above sees only a modal preview. Going through the top-level windows also finds
        // one that was opened without waiting or is hidden.
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<frmPreviewNew *>(w));
        // No settings were stored beforehand, so the file must still be absent: neither showing
        // the dialog nor cancelling it may create it.
        QVERIFY(!QFile::exists(iniOf(dir)));
    }

    // A sheet of labels printed and exported: zbarimg reads every bar code
    // of the page back, at 300 dpi, from the printer's PDF, the program's own
    // PDF and the painted page.
    void barcodesReadBack()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        TestSupport::ProgramDir dir;
        TestSupport::DialogRecorder dialogs;
        QObject context;
        SharedConnectionFixture fx(engine);
        fx.script(QString::fromLatin1(labelItems));
        addLabelTemplate(fx);
        // Stored "0" for both choices means several labels to a page and amounts on hand, so the
        // dialog opens with the right answers and the step only has to click OK.
        modINI::WriteIniValue(iniOf(dir), QStringLiteral("LabelPrint"), QStringLiteral("PrintOne"), QStringLiteral("0"));
        modINI::WriteIniValue(iniOf(dir), QStringLiteral("LabelPrint"), QStringLiteral("PrintForEach"), QStringLiteral("0"));
        QTemporaryDir out;
        const QString printed = out.filePath(QStringLiteral("printed.pdf"));
        const QString exported = out.filePath(QStringLiteral("labels"));
        QImage page;
        qint32 pageCount = 0;
        int barcodesOnPage = 0;
        int askedAgain = 0;
        whenModal<frmLabelPrint>(&context, [&](frmLabelPrint *d) {
            whenModal<frmPreviewNew>(&context, [&](frmPreviewNew *p) {
                pageCount = p->PageCount;
                // Counted on page 1 alone, as the later decoding also looks at the first page
                // only.
                barcodesOnPage = int(PageLists::OnPage(p->PageBarcodes, 1).size());
                // A new layout of the open window (another printer page)
                // keeps the answers and asks nothing.
                whenModal<frmLabelPrint>(&context, [&](frmLabelPrint *again) {
                    ++askedAgain;
                    again->CancelButton->click();
                });
                // Were the options asked again, their dialog would block inside this call. The
                // step queued just before cancels it and counts it, so the test fails on
                // askedAgain instead of hanging.
                p->Form_Load();
                QCOMPARE(p->PageCount, pageCount);
                saveLabelShot(*p, QStringLiteral("label-preview"));
                // Printing goes to a PDF file through the window's own printer object, so the test
                // needs no real printer.
                p->printer().setOutputFormat(QPrinter::PdfFormat);
                p->printer().setOutputFileName(printed);
                p->PrintPages(1, p->PageCount);
                PdfExport pdf;
                pdf.workFolder = out.path();
                QString error;
                // The callback supplies the file name without an extension; the file is looked for
                // below with ".pdf" added.
                pdf.Export(*p, p->PageCount, [&] { return exported; }, &error);
                // The page is painted from the open window's content, so this has to come before
                // close.
                page = RenderPageImage(*p, *p, 1, 1.0, 4.8);
                p->close();
            });
            d->OKButton->click();
        });
        PreviewRequest request;
        request.pbRegim = QStringLiteral("Product");
        request.PrintKeys = {1, 2, 3};
        // 2 + 1 + 1 = 4 labels, three in the first row and one in the second, hence one page with
        // four bar codes.
        request.PrintQuantities = {2, 1, 1};
        openLabelPreview(request);
        QCOMPARE(pageCount, 1);
        QCOMPARE(barcodesOnPage, 4);
        QCOMPARE(askedAgain, 0);
        // zbarimg names each distinct symbol of an image once.
        const QStringList expected = {QStringLiteral("CODE-128:BOLT01"), QStringLiteral("CODE-128:NUT02"),
                                      QStringLiteral("CODE-128:WASHER3")};

        const QString painted = out.filePath(QStringLiteral("painted.png"));
        QVERIFY(page.save(painted));
        if (qEnvironmentVariableIsSet("TRO_SCREENSHOT_DIR"))
            page.save(qEnvironmentVariable("TRO_SCREENSHOT_DIR") + QStringLiteral("/label-sheet-300dpi.png"));
        const PdfTest::ToolResult fromImage = PdfTest::run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), painted});
        PDF_TOOL_OR_SKIP(fromImage, "zbarimg");
        QVERIFY2(decoded(fromImage) == expected, qPrintable(decoded(fromImage).join(QLatin1Char(','))));

        // The printer's PDF and the exported one go through the same steps: the file exists, its
        // structure passes, its page is turned into a picture, the bar codes decode and the text
        // can be extracted.
        for (const QString &pdf : {printed, exported + QStringLiteral(".pdf")}) {
            QVERIFY2(QFile::exists(pdf), qPrintable(pdf));
            PDF_QPDF_CHECK(pdf);
            const QString png = pdf + QStringLiteral("-page");
            // With -singlefile pdftoppm adds only ".png" to the given name and no page number, so
            // the picture's name is known in advance.
            const PdfTest::ToolResult raster = PdfTest::run(
                QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                             QStringLiteral("-singlefile"), QStringLiteral("-f"), QStringLiteral("1"),
                                             QStringLiteral("-l"), QStringLiteral("1"), pdf, png});
            PDF_TOOL_OR_SKIP(raster, "pdftoppm");
            QCOMPARE(raster.exitCode, 0);
            const PdfTest::ToolResult r =
                PdfTest::run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), png + QStringLiteral(".png")});
            QVERIFY2(decoded(r) == expected, qPrintable(pdf + QLatin1Char(' ') + decoded(r).join(QLatin1Char(','))));
            // The picture shows only that the bars are right. This checks that the item name is in
            // the PDF as real text, taken from the last item so that the end of the sheet is
            // covered.
            QVERIFY(PdfTest::pdfToText(pdf).contains(QLatin1String("Washer")));
        }
    }

    // Address labels ask nothing: one label a page for each key.
    void addressLabelsAskNothing()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        TestSupport::ProgramDir dir;
        TestSupport::DialogRecorder dialogs;
        QObject context;
        SharedConnectionFixture fx(engine);
        fx.script(QStringLiteral(
            "INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName) VALUES (13,'C-13','Ann','Ann Ltd'),"
            "(14,'C-14','Bob','Bob Ltd');"));
        // FormName must equal the pbRegim of the request below for the template to belong to it.
        fx.exec(QStringLiteral("INSERT INTO Template (PKey, FormName, TemplateName, TemplatePrint, Inactive) "
                               "VALUES (1,'CustomerLabel','Address',?,0)"),
                {TestLayouts::Text()
                     .main(QStringLiteral("footer"), 600)
                     .field(QStringLiteral("picFooter"), 0, 0, 300, 3000, QStringLiteral("aCompanyName"))
                     .text()});
        QString firstModal;
        QStringList texts;
        // Waiting for QDialog rather than one window type catches whichever dialog comes first. If
        // the options were asked, their name would be recorded in firstModal and the comparison
        // below would fail.
        whenModal<QDialog>(&context, [&](QDialog *w) {
            firstModal = w->objectName();
            if (auto *p = qobject_cast<frmPreviewNew *>(w)) {
                // Each text is noted with its page, as in "2:Bob Ltd", so the comparison proves
                // both the wording and that every key has its own page. Going through a const view
                // avoids a needless copy of the list.
                for (const PageText &t : std::as_const(p->PageTexts))
                    if (!t.Text.isEmpty())
                        texts << QString::number(t.Page) + QLatin1Char(':') + t.Text;
            }
            w->close();
        });
        PreviewRequest request;
        request.pbRegim = QStringLiteral("CustomerLabel");
        request.PrintKeys = {13, 14};
        openLabelPreview(request);
        QCOMPARE(firstModal, QStringLiteral("frmPreviewNew"));
        QCOMPARE(texts, (QStringList{QStringLiteral("1:Ann Ltd"), QStringLiteral("2:Bob Ltd")}));

        // Without waiting (the master lists): the window stays open after
        // the command returns and goes when it is closed.
        openLabelPreview(request, LabelWindow::Modeless);
        QPointer<frmPreviewNew> open;
        // A modeless window is not the active modal one, so it is looked for among the top-level
        // windows. Only a visible one counts, as the preview closed earlier may not have been
        // deleted yet.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<frmPreviewNew *>(w); p && p->isVisible())
                open = p;
        QVERIFY(open);
        QVERIFY(!open->isModal());
        QCOMPARE(open->PageCount, 2);
        open->close();
        // QPointer turns null when the window is deleted, not when it is hidden. Deletion may wait
        // for the event loop, so the check is repeated while events run.
        QTRY_VERIFY(!open);
    }
};

TRO_TEST_MAIN(tst_labelprint)
#include "tst_labelprint.moc"
