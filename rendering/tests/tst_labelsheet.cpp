// Label sheets of the label wizard: where the labels go on the paper, what
// each label holds, and the printed sheet read back by independent tools
// (pdfinfo for the pages, pdftoppm at 300 dpi for the measures, zbarimg for
// the bars).
#include "encoders/labels/LabelDesign.h"
#include "encoders/tests/PdfTestTools.h"
#include "rendering/LabelSheet.h"
#include "testsupport/TestMain.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtTest>

using namespace Rendering;

namespace {

// The wizard's values for a code in a symbology option, 60 × 40 mm labels.
LabelSheetSource wizardSheet(const QString &code, int option, const QString &quantity = QStringLiteral("1"),
                             bool twoColumns = false)
{
    // The order matters here: paper size, code, description and price are in place before
    // Form_Load, the option, quantity and columns follow it, and UpdateLabel runs last so that the
    // source is taken from a design that has seen all of them. The size is A4 in twips.
    LabelDesign d;
    d.printableSize = [] { return QSizeF(11906, 16838); };
    d.pbProductCode = code;
    d.pbInvDescription = QStringLiteral("Hex bolt M8");
    d.pbSalesPrice = QStringLiteral("0.25");
    d.Form_Load();
    d.optBarCode = option;
    d.txtQuantity = quantity;
    d.chkTwoCol = twoColumns;
    d.UpdateLabel();
    return LabelSheetSource::from(d);
}

// Fixed widths: ten twips a character per point, so that layouts do not
// depend on the fonts of the machine.
LabelTextWidth fixedWidth()
{
    // The width grows with both length and font size: three characters at size 8 measure 3 * 8 *
    // 10 = 240 twips.
    return [](const LabelFont &f, const QString &text) { return double(text.size()) * f.size * 10; };
}

// Prints pages first to last of the sheet on A4 and returns the path of the PDF. The writer is
// local, so it is gone before a caller hands the file to another tool. An exception from
// PrintLabelSheet passes through to the test.
QString printSheet(const QTemporaryDir &dir, const QString &name, const LabelSheetSource &source, int first, int last,
                   int copies = 1)
{
    const QString path = dir.filePath(name);
    QPdfWriter writer(path);
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::A4));
    PrintLabelSheet(writer, source, first, last, copies);
    return path;
}

// Reads the count from the "Pages:" line of pdfinfo, skipping its six characters. The result is -1
// when there is no such line, which no expected count can equal.
int pdfPages(const QString &path)
{
    const PdfTest::ToolResult r = PdfTest::run(QStringLiteral("pdfinfo"), {path});
    for (const QByteArray &line : r.out.split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// The page rasterised at 300 dpi in grey.
QImage rasterised(const QTemporaryDir &dir, const QString &pdf)
{
    // With -singlefile pdftoppm adds no page number to the stem, and with -gray it writes a .pgm,
    // so the name loaded below is known beforehand. A missing tool or a failed run gives a null
    // image.
    const QString stem = dir.filePath(QStringLiteral("page"));
    const PdfTest::ToolResult r = PdfTest::run(
        QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                                     QStringLiteral("-singlefile"), QStringLiteral("-f"), QStringLiteral("1"),
                                     QStringLiteral("-l"), QStringLiteral("1"), pdf, stem});
    if (!r.found || r.exitCode != 0)
        return {};
    return QImage(stem + QStringLiteral(".pgm"));
}

// The smallest rectangle around all pixels darker than mid-grey, or a null one for a blank page.
// It reads one byte per pixel, so the image must be 8-bit grey; the caller checks the format
// first.
QRect darkBounds(const QImage &image)
{
    QRect r;
    for (int y = 0; y < image.height(); ++y) {
        const uchar *line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            if (line[x] < 128)
                r = r.isNull() ? QRect(x, y, 1, 1) : r.united(QRect(x, y, 1, 1));
    }
    return r;
}

}

// The layout tests compare coordinates in twips with text widths from fixedWidth, so they need
// neither fonts nor tools. The printing tests go through printSheet and measure or decode the
// resulting PDF with external programs.
class tst_labelsheet : public QObject
{
    Q_OBJECT

private slots:
    void geometry_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<bool>("twoColumns");
        QTest::addColumn<int>("labelHeight");   // twips
        QTest::addColumn<double>("margin");     // mm
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("rowHeight");
        QTest::addColumn<int>("rowsPerPage");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("lastPageRows");
        QTest::addColumn<int>("lastPageLabels");

        // 40 mm labels with a 5 mm gap: 2268 + 283 = 2551 twips a row; paper
        // of 16,834 twips less two margins of 700 holds 6 rows.
        QTest::newRow("10 in two columns") << "10" << true << 2268 << 5.0 << 5 << 2551 << 6 << 1 << 5 << 10;
        // 22 labels make 11 rows: 6 fill the first page and 5 are left for the second, which is 10
        // labels.
        QTest::newRow("22 in two columns") << "22" << true << 2268 << 5.0 << 11 << 2551 << 6 << 2 << 5 << 10;
        // A quantity that cannot be read as a number counts as two labels, not as none.
        QTest::newRow("quantity not a number") << "abc" << false << 2268 << 5.0 << 2 << 2551 << 6 << 1 << 2 << 2;
        // Seven labels need four rows, the last one half empty, so the label count is not simply
        // rows times columns.
        QTest::newRow("odd count in two columns") << "7" << true << 2268 << 5.0 << 4 << 2551 << 6 << 1 << 4 << 7;
        QTest::newRow("13 in one column") << "13" << false << 2268 << 5.0 << 13 << 2551 << 6 << 3 << 1 << 1;
        // A row of 16000 + 283 twips is higher than the 15434 between the margins. The rows are
        // still counted, but there are no pages.
        QTest::newRow("no row fits") << "4" << false << 16000 << 5.0 << 4 << 16283 << 0 << 0 << 0 << 0;
        QTest::newRow("quantity 0") << "0" << false << 2268 << 5.0 << 0 << 2551 << 6 << 0 << 0 << 0;
    }
    void geometry()
    {
        QFETCH(QString, quantity);
        QFETCH(bool, twoColumns);
        QFETCH(int, labelHeight);
        QFETCH(double, margin);
        QFETCH(int, rows);
        QFETCH(int, rowHeight);
        QFETCH(int, rowsPerPage);
        QFETCH(int, pages);
        QFETCH(int, lastPageRows);
        QFETCH(int, lastPageLabels);
        LabelSheetSource s = wizardSheet(QStringLiteral("ABC"), 6, quantity, twoColumns);
        // Height and gap are replaced after the wizard has built the source, so the geometry has
        // to be worked out from these fields and not from values kept from the design.
        s.LH = labelHeight;
        s.marginMm = margin;
        const LabelSheetGeometry g = labelSheetGeometry(s, 16834);
        QCOMPARE(g.rows, rows);
        QCOMPARE(g.rowHeight, rowHeight);
        QCOMPARE(g.rowsPerPage, rowsPerPage);
        QCOMPARE(g.pageCount, pages);
        // The problem text and the page count go together: a sheet without pages must give a
        // reason, and one with pages must give none.
        QCOMPARE(g.problem.isEmpty(), pages > 0);
        // Page numbers start at 1, rows and columns at 0. With six rows the last one starts at 700
        // + 5 * 2551 = 13455 and ends, gap included, at 16006, within the limit of 16134.
        if (pages > 0) {
            QCOMPARE(g.rowsOnPage(pages), lastPageRows);
            QCOMPARE(g.labelsOnPage(pages), lastPageLabels);
            if (pages > 1)
                QCOMPARE(g.rowsOnPage(1), rowsPerPage);
            // The last row ends above the bottom margin.
            QVERIFY(g.labelAt(g.rowsOnPage(1) - 1, 0).y() + s.LH + g.gap <= 16834 - 700);
        }
        // A page past the end has no rows. For a sheet without pages that is page 1 itself.
        QCOMPARE(g.rowsOnPage(pages + 1), 0);
        // Drawing a page of a sheet without pages draws nothing.
        QCOMPARE(layoutLabelPage(s, g, 1, 1.0, 2, fixedWidth()).labels.size(), qsizetype(g.labelsOnPage(1)));
    }

    void labelsStandInRowsAndColumns()
    {
        const LabelSheetSource s = wizardSheet(QStringLiteral("ABC"), 6, QStringLiteral("4"), true);
        const LabelSheetGeometry g = labelSheetGeometry(s, 16834);
        const LabelPageLayout page = layoutLabelPage(s, g, 1, 1.0, 2, fixedWidth());
        // Labels run along the row first, so index 1 is the right-hand neighbour and index 2
        // starts the second row. The column step is the label width of 3402 twips (60 mm) plus the
        // gap of 283.
        QCOMPARE(page.labels.size(), 4);
        QCOMPARE(page.labels[0].origin, QPoint(700, 700));
        QCOMPARE(page.labels[1].origin, QPoint(700 + 3402 + 283, 700));
        QCOMPARE(page.labels[2].origin, QPoint(700, 700 + 2551));
        QCOMPARE(page.labels[0].outlineRect, QRect(700, 700, 3402, 2268));
    }

    void emptyPatternDrawsNoPage()
    {
        LabelSheetSource s = wizardSheet(QStringLiteral("ABC"), 6);
        s.pattern.clear();
        const LabelSheetGeometry g = labelSheetGeometry(s, 16834);
        QCOMPARE(g.pageCount, 0);
        QVERIFY(!g.problem.isEmpty());
        // Without bars the empty pattern does not matter, and nothing divides by it.
        s.noBars = true;
        // The wizard sheet has a quantity of 1, so one page is expected as soon as the pattern no
        // longer counts.
        QCOMPARE(labelSheetGeometry(s, 16834).pageCount, 1);
        const LabelPageLayout::Label label = layoutLabel(s, QPoint(0, 0), fixedWidth());
        QVERIFY(label.bars.isEmpty());
        QTemporaryDir dir;
        // The bars are switched on again, so the sheet is back to having no pages; printing it
        // must throw instead of leaving an empty PDF as if it had worked.
        s.noBars = false;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, printSheet(dir, QStringLiteral("none.pdf"), s, 1, 1));
    }

    void withoutShapeDropsOnlyOutlines()
    {
        LabelSheetSource s = wizardSheet(QStringLiteral("ABC"), 6);
        const auto with = layoutLabel(s, QPoint(700, 700), fixedWidth());
        s.noShape = true;
        const auto without = layoutLabel(s, QPoint(700, 700), fixedWidth());
        QVERIFY(with.outline);
        QVERIFY(!without.outline);
        QCOMPARE(without.texts.size(), with.texts.size());
        QCOMPARE(without.bars.size(), with.bars.size());
        // Equal counts alone would not notice a layout that moves up when the outline goes, so
        // each text's position is compared as well.
        for (int i = 0; i < with.texts.size(); ++i)
            QCOMPARE(QPoint(without.texts[i].x, without.texts[i].y), QPoint(with.texts[i].x, with.texts[i].y));
    }

    void withoutPriceKeepsItsHeight()
    {
        LabelSheetSource s = wizardSheet(QStringLiteral("ABC"), 6);
        const auto with = layoutLabel(s, QPoint(0, 0), fixedWidth());
        s.noPrice = true;
        const auto without = layoutLabel(s, QPoint(0, 0), fixedWidth());
        // The bars keep their start, so the space of the price stays reserved, and exactly one
        // text is missing.
        QCOMPARE(without.bars.first().y1, with.bars.first().y1);
        QCOMPARE(without.texts.size(), with.texts.size() - 1);
        // The price printed is the box's text trimmed.
        bool priceFound = false;
        for (const auto &t : with.texts)
            priceFound = priceFound || t.text == QLatin1String("0.25");
        QVERIFY(priceFound);
    }

    void descriptionIsCutToTheLabelWidth()
    {
        LabelSheetSource s = wizardSheet(QStringLiteral("ABC"), 6);
        s.description = QStringLiteral("  Stainless steel hex bolt with nut and washer, M8 x 40  ");
        const auto label = layoutLabel(s, QPoint(0, 0), fixedWidth());
        // The text keeps 283 twips free on both sides: on a label 3402 twips wide that leaves
        // 2836.
        const qint32 room = s.LW - 2 * 283;
        int lines = 0;
        for (const auto &t : label.texts) {
            // The description has no mark of its own in the layout, so its lines are picked out by
            // font size, by standing more than 256 twips above the bars, and by having more than
            // one character.
            if (t.font.size == s.descriptionFont.size && t.y < label.bars.first().y1 - 256 && t.text.size() > 1) {
                QVERIFY2(t.text.size() * s.descriptionFont.size * 10 <= room, qPrintable(t.text));
                // Lines are 32 twips apart per point of font size and start at 283: at size 8 they
                // would stand at 283, 539 and 795.
                QCOMPARE(t.y, 283 + lines * qint32(s.descriptionFont.size * 32));
                ++lines;
            }
        }
        // Without this a description that was not wrapped, or not found by the filter, would pass
        // the loop unchecked.
        QVERIFY(lines >= 2);
    }

    void zoomDoublesEverything()
    {
        const LabelSheetSource s = wizardSheet(QStringLiteral("ABC"), 6);
        const LabelSheetGeometry g = labelSheetGeometry(s, 16834);
        const LabelPageLayout one = layoutLabelPage(s, g, 1, 1.0, 2, fixedWidth());
        const LabelPageLayout two = layoutLabelPage(s, g, 1, 2.0, 2, fixedWidth());
        QCOMPARE(one.penWidth, 2);
        QCOMPARE(two.penWidth, 4);
        // 2 * 0.25 is half a pixel, which is raised to 1 so that the outline does not vanish at
        // small zooms.
        QCOMPARE(layoutLabelPage(s, g, 1, 0.25, 2, fixedWidth()).penWidth, 1);
        const auto &a = one.labels.first(), &b = two.labels.first();
        QCOMPARE(b.outlineRect, QRect(a.outlineRect.x() * 2, a.outlineRect.y() * 2, a.outlineRect.width() * 2,
                                      a.outlineRect.height() * 2));
        QCOMPARE(b.texts.size(), a.texts.size());
        for (int i = 0; i < a.texts.size(); ++i) {
            QCOMPARE(b.texts[i].x, a.texts[i].x * 2);
            QCOMPARE(b.texts[i].y, a.texts[i].y * 2);
            QCOMPARE(b.texts[i].font.size, a.texts[i].font.size * 2);
        }
        QCOMPARE(b.bars.first().x1, a.bars.first().x1 * 2);
    }

    // EAN-13: the first digit left of the bars, the two groups of six under
    // their halves, the guard bars 10 % longer.
    void ean13Digits()
    {
        const LabelSheetSource s = wizardSheet(QStringLiteral("400638133393"), 0);
        // The code has twelve digits and the check digit is added: the weighted sum is 89, so 1
        // completes it to 90.
        QCOMPARE(s.digits, QStringLiteral("4006381333931"));
        const auto label = layoutLabel(s, QPoint(0, 0), fixedWidth());
        // Two bars for each of the three guards and two for each of the twelve coded digits give 6
        // + 24 = 30. Bars 0 and 1 are the left guard, 14 and 15 the centre, 28 and 29 the right
        // guard.
        QCOMPARE(label.bars.size(), 30);
        QList<LabelPageLayout::Text> digits;
        // Bar 2 is the first bar of ordinary length, and the digits start at its lower end. That
        // tells them apart from the description and the price.
        for (const auto &t : label.texts)
            if (t.y == label.bars[2].y2)
                digits.append(t);
        QCOMPARE(digits.size(), 13);
        const qint32 firstBar = label.bars[0].x1, centre = label.bars[14].x1, centreEnd = label.bars[15].x2;
        const qint32 endGuard = label.bars[28].x1;
        QVERIFY(digits[0].x < firstBar);
        for (int k = 1; k <= 6; ++k)
            QVERIFY2(digits[k].x >= firstBar && digits[k].x < centre, qPrintable(QString::number(k)));
        for (int k = 7; k <= 12; ++k)
            QVERIFY2(digits[k].x >= centreEnd - 40 && digits[k].x < endGuard, qPrintable(QString::number(k)));
        const qint32 extension = qint32(std::lround(s.BH * 0.1));
        for (int bar : {0, 1, 14, 15, 28, 29})
            QCOMPARE(label.bars[bar].y2, label.bars[2].y2 + extension);
        QVERIFY(label.bars[0].extended && !label.bars[2].extended);
    }

    void printedPages_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("copies");
        QTest::addColumn<int>("pages");
        // A last page beyond the sheet is cut to the pages there are, so 99 prints two.
        QTest::newRow("whole sheet") << "22" << 1 << 99 << 1 << 2;
        QTest::newRow("second page") << "22" << 2 << 2 << 1 << 1;
        // The copies multiply the page range inside one PDF: two pages twice are four.
        QTest::newRow("two copies") << "22" << 1 << 2 << 2 << 4;
        QTest::newRow("one page, three copies") << "4" << 1 << 1 << 3 << 3;
    }
    void printedPages()
    {
        QFETCH(QString, quantity);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, copies);
        QFETCH(int, pages);
        QTemporaryDir dir;
        const QString pdf =
            printSheet(dir, QStringLiteral("sheet.pdf"), wizardSheet(QStringLiteral("ABC"), 6, quantity, true), first,
                       last, copies);
        // This run serves the check for a missing tool. pdfPages alone would return -1 there,
        // which would look like a wrong page count.
        const PdfTest::ToolResult r = PdfTest::run(QStringLiteral("pdfinfo"), {pdf});
        PDF_TOOL_OR_SKIP(r, "pdfinfo");
        QCOMPARE(pdfPages(pdf), pages);
    }

    // Printed, rasterised at 300 dpi and read back: the label is 60 × 40 mm
    // and its bars decode to the wizard's code.
    void printedLabelsScan_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("decoded");
        QTest::addColumn<QStringList>("options");
        // EAN and UPC codes go in without their check digit and come back with it, so the decoded
        // text is one digit longer than the code.
        QTest::newRow("EAN-13") << 0 << "400638133393" << "4006381333931" << QStringList();
        QTest::newRow("EAN-8") << 1 << "9638507" << "96385074" << QStringList();
        // zbarimg reports UPC-A as EAN-13 with a leading zero unless that symbology is switched
        // on.
        QTest::newRow("UPC-A") << 2 << "03600029145" << "036000291452" << QStringList{QStringLiteral("-Supca.enable")};
        QTest::newRow("Code 128") << 7 << "Bolt-M8 x40" << "Bolt-M8 x40" << QStringList();
        QTest::newRow("Code 39") << 6 << "BOLT-42" << "BOLT-42" << QStringList();
        QTest::newRow("Code 39 s") << 11 << "BOLT42" << "BOLT42" << QStringList();
    }
    void printedLabelsScan()
    {
        QFETCH(int, option);
        QFETCH(QString, code);
        QFETCH(QString, decoded);
        QFETCH(QStringList, options);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
            QSKIP("pdftoppm or zbarimg is not installed");
        QTemporaryDir dir;
        const LabelSheetSource s = wizardSheet(code, option);
        const QString pdf = printSheet(dir, QStringLiteral("label.pdf"), s, 1, 1);
        PDF_QPDF_CHECK(pdf);
        const QImage page = rasterised(dir, pdf);
        QVERIFY(!page.isNull());
        // darkBounds takes each byte as a grey value, so any other format would give meaningless
        // bounds.
        QCOMPARE(page.format(), QImage::Format_Grayscale8);
        // The outline: 60 × 40 mm at 300 dpi is 708.7 × 472.4 pixels.
        const QRect outline = darkBounds(page);
        // The bounds enclose everything dark on the page. They match the label's size as long as
        // no text or bar sticks out of the outline; two pixels are left for line thickness and
        // rounding.
        QVERIFY2(std::abs(outline.width() - 709) <= 2, qPrintable(QString::number(outline.width())));
        QVERIFY2(std::abs(outline.height() - 472) <= 2, qPrintable(QString::number(outline.height())));
        // 700 twips from the paper's edge: 145.8 pixels.
        QVERIFY2(std::abs(outline.left() - 146) <= 2, qPrintable(QString::number(outline.left())));

        // Only the label, so that the outline is the only frame around the bars.
        const QString png = dir.filePath(QStringLiteral("label.png"));
        // Twenty white pixels are kept around the outline, so the frame does not touch the edge of
        // the picture.
        QVERIFY(page.copy(outline.adjusted(-20, -20, 20, 20)).save(png));
        // With --raw the output is the bare data without the symbology's name, so it can be
        // compared with the code directly.
        QStringList args{QStringLiteral("--raw"), QStringLiteral("-q")};
        args << options << png;
        const PdfTest::ToolResult r = PdfTest::run(QStringLiteral("zbarimg"), args);
        QCOMPARE(QString::fromUtf8(r.out).trimmed(), decoded);
    }
};

// The moc output is included after this because the class with Q_OBJECT is declared in a .cpp file
// and not in a header.
TRO_TEST_MAIN(tst_labelsheet)
#include "tst_labelsheet.moc"
