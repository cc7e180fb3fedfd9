// The label wizard's window: loading for an item and for a customer's
// address, the size boxes when they are left, the font command, and the
// Print command sending the sheet to a PDF printer through the preview.
#include "encoders/tests/PdfTestTools.h"
#include "core/ui/StatusLine.h"
#include "encoders/ui/LabelBC.h"
#include "platform/Dialogs.h"
#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "rendering/ui/LabelCommands.h"
#include "rendering/ui/PreviewCommands.h"
#include "rendering/ui/frmPreviewNew.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Saves a picture of the window under /tmp (or TRO_SHOT_DIR) for review.
void shot(QWidget &w, const QString &name)
{
    // The variable is read on each call, so a run can send its pictures elsewhere without a
    // rebuild.
    QByteArray dir = qgetenv("TRO_SHOT_DIR");
    if (dir.isEmpty())
        dir = "/tmp";
    // The result of save() is not looked at: a folder that cannot be written costs the picture,
    // not the test.
    w.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/labelwizard-") + name + QStringLiteral(".png"));
}

// Every shown control lies inside its parent: nothing clipped.
void checkNothingClipped(QWidget &w)
{
    // The search goes through all levels, and each control is measured against its direct parent
    // only. A failed check returns from this helper but not from the calling test, which is marked
    // as failed and carries on.
    for (QWidget *child : w.findChildren<QWidget *>()) {
        // isVisibleTo() leaves out controls that would stay hidden even with the window shown.
        // Child windows are skipped because their geometry is in screen coordinates.
        if (!child->isVisibleTo(&w) || !child->parentWidget() || child->isWindow())
            continue;
        // The status line lays out its own panels.
        if (qobject_cast<StatusLine *>(child->parentWidget()) || (child->parentWidget()->parentWidget()
                                                                  && qobject_cast<StatusLine *>(child->parentWidget()->parentWidget())))
            continue;
        // rect() starts at 0,0 and geometry() is relative to the parent, so the two can be
        // compared directly.
        const QRect inside = child->parentWidget()->rect();
        QVERIFY2(inside.contains(child->geometry()),
                 qPrintable(child->objectName() + QLatin1Char(' ') + child->metaObject()->className()));
    }
}

}

// initTestCase() runs once before the other slots and registers the rendering commands that
// printing needs. Tests that put a function into labelSheetPrepared() must take it out again,
// since it outlives the test.
class tst_labelwizard : public QObject
{
    Q_OBJECT

private slots:
    // The wizard prints its sheet through the rendering windows, as start-up registers them.
    void initTestCase() { Rendering::registerRenderingCommands(CommandRegistry::instance(), AppContext::current()); }

    void loadsAnItem()
    {
        TestSupport::ProgramDir dir;
        LabelBC w;
        // The pb values are set before show(), because the boxes are filled from them by the time
        // the window is on screen.
        w.pbProductCode = QStringLiteral("BOLT-M8");
        w.pbInvDescription = QStringLiteral("Hex bolt M8 x 40, zinc plated, box of one hundred pieces");
        w.pbSalesPrice = QStringLiteral("12.50");
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Label Wizard"));
        QCOMPARE(w.txtDataEnCode->text(), QStringLiteral("BOLT-M8"));
        QCOMPARE(w.txtSalesPrice->text(), QStringLiteral(" 12.50 "));
        QVERIFY(w.optBarCode[6]->isChecked());
        QCOMPARE(w.optBarCode[6]->text(), QStringLiteral("CODE 39"));
        QCOMPARE(w.txtLabelHeight->text(), QStringLiteral("40"));
        QCOMPARE(w.txtQuantity->text(), QStringLiteral("2"));
        QCOMPARE(w.StatusBar1->Stext(), QStringLiteral("Create any label"));
        QVERIFY(!w.design.strDataToEncode.isEmpty());
        // The sample's boxes stand inside the outline.
        const QRect outline = w.Shape1->geometry();
        for (QWidget *box : {static_cast<QWidget *>(w.txtDescription), static_cast<QWidget *>(w.txtSalesPrice),
                             w.pctBarCode})
            QVERIFY2(outline.contains(box->geometry()), qPrintable(box->objectName()));
        checkNothingClipped(w);
        shot(w, QStringLiteral("item"));

        // Without bars, price and code: the sample shrinks to the description.
        w.chkWBarCode->click();
        w.chkWPrice->click();
        w.chkWCode->click();
        QVERIFY(!w.pctBarCode->isVisible());
        QVERIFY(!w.txtSalesPrice->isVisible());
        QVERIFY(!w.txtDataEnCode->isVisible());
        QCOMPARE(w.design.mbBHeight, 0);
        checkNothingClipped(w);
        shot(w, QStringLiteral("item-bare"));
    }

    void loadsACustomerAddress()
    {
        TestSupport::ProgramDir dir;
        LabelBC w;
        w.pbProductCode = QStringLiteral("C-1042");
        // The lines of an address are separated by CR LF, and all five must reach the description
        // box.
        w.pbInvDescription = QStringLiteral("Northwind Trading Company\r\n1200 Harbour Boulevard\r\nSuite 400\r\n"
                                            "Portland, OR 97201\r\nUSA");
        w.pbSalesPrice = QStringLiteral("555-0142");
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.txtSalesPrice->text(), QStringLiteral(" 555-0142 "));
        QVERIFY(w.txtDescription->toPlainText().contains(QStringLiteral("Suite 400")));
        checkNothingClipped(w);
        shot(w, QStringLiteral("customer"));
        // A longer label with two columns.
        w.txtLabelLength->setText(QStringLiteral("80"));
        w.txtLabelHeight->setText(QStringLiteral("50"));
        // Setting the text from code does not count as leaving a box, so the sample is brought up
        // to date by hand.
        w.UpdateLabel();
        checkNothingClipped(w);
        shot(w, QStringLiteral("customer-large"));
    }

    void sizeBoxesWhenLeft()
    {
        TestSupport::ProgramDir dir;
        TestSupport::DialogRecorder boxes;
        LabelBC w;
        w.pbProductCode = QStringLiteral("A1");
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.txtLabelLength->setFocus();
        // Selecting everything first makes the typed digits replace the loaded length instead of
        // adding to it.
        w.txtLabelLength->selectAll();
        QTest::keyClicks(w.txtLabelLength, QStringLiteral("300"));
        // Tab moves the focus away, and that is what triggers the correction and the message.
        QTest::keyClick(w.txtLabelLength, Qt::Key_Tab);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("The too large label")});
        // The printable width depends on the printer of the machine, so the expected limit is
        // computed from it: inches × 1440 gives twips, less 1100, divided by 56.69 twips to the
        // millimetre. An A4 page printable to its edges would give 190.61.
        const double width = w.printer().pageLayout().paintRect(QPageLayout::Inch).width() * 1440;
        QCOMPARE(w.txtLabelLength->text(), QString::number((width - 1100) / (1440 / 25.4), 'f', 2));

        w.txtQuantity->setFocus();
        w.txtQuantity->selectAll();
        QTest::keyClicks(w.txtQuantity, QStringLiteral("3"));
        // The quantity is left while there is still one column, where 3 is allowed. It becomes 4
        // only when the click below turns on the second column.
        w.chkTwoCol->setFocus();
        w.chkTwoCol->click();
        QVERIFY(w.chkTwoCol->isChecked());
        QCOMPARE(w.txtQuantity->text(), QStringLiteral("4"));

        w.txtMargin->setFocus();
        w.txtMargin->selectAll();
        QTest::keyClicks(w.txtMargin, QStringLiteral("x"));
        QTest::keyClick(w.txtMargin, Qt::Key_Tab);
        QCOMPARE(w.txtMargin->text(), QStringLiteral("1"));
        // The corrected margin must reach the design as well as the box.
        QCOMPARE(w.design.mbMargin, 1.0);
    }

    void fontOfTheCurrentBox()
    {
        TestSupport::ProgramDir dir;
        TestSupport::DialogRecorder boxes;
        LabelBC w;
        w.pbProductCode = QStringLiteral("A1");
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The font command works on the box that has the focus, so the price box is chosen first.
        w.txtSalesPrice->setFocus();
        Dialogs::Answer font;
        font.result = Dialogs::Ok;
        // The dialog's answer gives the size in tenths of a point, so 140 is 14 points, and a
        // weight of 700 is bold.
        font.values = {{QStringLiteral("FontName"), QStringLiteral("Courier New")},
                       {QStringLiteral("FontSizeTenths"), 140},
                       {QStringLiteral("Weight"), 700}};
        // The answer is queued before the command runs, because the command asks for it at once.
        boxes.answer(font);
        w.cmdFont_Click();
        QCOMPARE(w.design.priceFont.size, 14.0);
        QVERIFY(w.design.priceFont.bold);
        // The new size changes the layout too: one line of 14 points is 14 × 32 = 448 twips high.
        QCOMPARE(w.design.mbPHeight, 14 * 32);
        // Cancel changes nothing.
        boxes.answer(Dialogs::Cancel);
        w.cmdFont_Click();
        QCOMPARE(w.design.priceFont.size, 14.0);
    }

    // Page Setup: the printer dialog under its own title; Cancel changes nothing.
    void pageSetup()
    {
        TestSupport::ProgramDir dir;
        TestSupport::DialogRecorder boxes;
        LabelBC w;
        w.pbProductCode = QStringLiteral("A1");
        const QString before = w.txtQuantity->text();
        // The window is not shown in this test; click() works on a hidden button as long as it is
        // enabled.
        boxes.answer(Dialogs::Cancel);
        w.cmdPageSetup->click();
        QCOMPARE(boxes.requests().size(), 1);
        QCOMPARE(boxes.requests().at(0).kind, Dialogs::Request::Printer);
        QCOMPARE(boxes.requests().at(0).title, QStringLiteral("Page Setup"));
        QCOMPARE(w.txtQuantity->text(), before);
    }

    // Print: the sheet preview (kind "Label") prints two copies of page 2
    // of a 22-label sheet in two columns to a PDF printer: two pages.
    void printsTheSheet()
    {
        TestSupport::ProgramDir dir;
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("labels.pdf"));
        LabelBC w;
        // EAN 13 is twelve digits and a check digit, and this code has the twelve.
        w.pbProductCode = QStringLiteral("400638133393");
        w.pbInvDescription = QStringLiteral("Hex bolt");
        w.pbSalesPrice = QStringLiteral("0.25");
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.optBarCode[0]->click();
        // 22 is even, so choosing two columns leaves it alone: eleven rows of two labels.
        w.txtQuantity->setText(QStringLiteral("22"));
        w.chkTwoCol->setChecked(true);
        int pageCount = 0;
        bool exportsHidden = false;
        QString kind;
        // The function gets the prepared preview while cmdType_Click() is still running, so the
        // test can inspect and print it without a user. It holds references to local variables and
        // must not outlive them.
        Rendering::labelSheetPrepared() = [&](Rendering::frmPreviewNew &preview) -> bool {
            pageCount = preview.PageCount;
            // isHidden() is used because the preview is not shown yet: isVisible() would be false
            // for every button, while isHidden() is true only for those hidden explicitly.
            exportsHidden = preview.cmdPdf->isHidden() && preview.cmdEmail->isHidden() && preview.cmdExport->isHidden();
            kind = preview.pbRegim;
            preview.printer().setOutputFormat(QPrinter::PdfFormat);
            preview.printer().setOutputFileName(pdf);
            // This stands in for the print dialog. It starts from the choice offered and changes
            // only the page range and the number of copies.
            preview.printDialog = [](QPrinter &, const Rendering::frmPreviewNew::PrintChoice &start) {
                Rendering::frmPreviewNew::PrintChoice c = start;
                c.confirmed = true;
                c.range = true;
                c.from = c.to = 2;
                c.copies = 2;
                return c;
            };
            preview.show();
            preview.cmdPrint_Click();
            return preview.pbPrinted;
        };
        w.cmdType_Click();
        // The function is removed before the checks, because a failing QVERIFY leaves the test at
        // once and would keep references to dead variables in place.
        Rendering::labelSheetPrepared() = {};
        QVERIFY(exportsHidden);
        QCOMPARE(kind, QStringLiteral("Label"));
        // Page 2 can only be printed if the sheet has one.
        QVERIFY(pageCount >= 2);
        const PdfTest::ToolResult r = PdfTest::run(QStringLiteral("pdfinfo"), {pdf});
        PDF_TOOL_OR_SKIP(r, "pdfinfo");
        // One page in two copies must give two pages in the file. The line end in the pattern
        // keeps 20 or 22 from passing as 2.
        QVERIFY2(QString::fromUtf8(r.out).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))), r.out.constData());
    }

    // A label higher than the paper: a message, no preview.
    void noPageNoPreview()
    {
        TestSupport::ProgramDir dir;
        TestSupport::DialogRecorder boxes;
        LabelBC w;
        w.pbProductCode = QStringLiteral("A1");
        // The window is not shown here, so loading is called directly.
        w.Form_Load();
        bool opened = false;
        // The assignment is also the return value, so the function notes that it was reached and
        // answers true.
        Rendering::labelSheetPrepared() = [&](Rendering::frmPreviewNew &) { return opened = true; };
        // 20000 twips are about 353 mm, more than the 297 mm of an A4 page.
        w.design.mbLHeight = 20000;   // as if the page were smaller than the label
        Rendering::openLabelSheet([&] {
            Rendering::LabelSheetSource s = Rendering::LabelSheetSource::from(w.design);
            // The height is set again on the finished source, so it is 20000 whatever from() made
            // of the design.
            s.LH = 20000;
            return s;
        }, &w);
        Rendering::labelSheetPrepared() = {};
        QVERIFY(!opened);
        // Exactly one box is expected: the message about the height, and no further dialog after
        // it.
        QCOMPARE(boxes.requests().size(), 1);
        QVERIFY(boxes.requests().first().text.contains(QStringLiteral("too high")));
    }
};

TRO_TEST_MAIN(tst_labelwizard)
#include "tst_labelwizard.moc"
