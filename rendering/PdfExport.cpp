/*
 * Draws the page model's texts, shapes, pictures and barcodes into a PDFPrinter. Export calls
 * Build first, asks for the target name only once Build has succeeded, and then hands the name to
 * PDFEndDoc. Build configures and begins the document, then goes through the pages in order and
 * draws texts, shapes, pictures and barcodes in that sequence, so a later kind lies over an
 * earlier one. It adds origin to copies of the records, still in twips; the element methods then
 * divide by 20 to get points.
 */
#include "rendering/PdfExport.h"

#include "encoders/pdf/PDFPrinter.h"
#include "rendering/PagePainting.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <cmath>

namespace Rendering {

int PdfExport::FontFamily(const QString &fontName)
{
    // The name is raised to capitals so that the tests match any case and longer names: "Times New
    // Roman" gives 2, while "Arial" matches nothing and falls through to 0.
    const QString name = fontName.toUpper();
    if (name.contains(QLatin1String("TIMES")))
        return 2;
    if (name.contains(QLatin1String("COURIER")))
        return 1;
    if (name.contains(QLatin1String("SYMBOL")))
        return 3;
    return 0;
}

int PdfExport::FontStyle(bool italic, bool bold, bool underline)
{
    // The styles add up as bit flags, so bold with underline gives 2 + 4 = 6, and the 2 that Build
    // passes to PDFSetFont means bold.
    return (italic ? 1 : 0) + (bold ? 2 : 0) + (underline ? 4 : 0);
}

void PdfExport::TextElement(PDFPrinter &pdf, const PageText &t)
{
    // Halves round to the even number in the default rounding mode, so 8.5 gives 8 and 9.5 gives
    // 10. The rounded size is also added to the top below: Top 200 with size 10 puts the text at
    // 10 + 10 = 20 points.
    const int size = int(std::nearbyint(t.FontSize));
    pdf.PDFSetFont(FontFamily(t.FontName), size, FontStyle(t.Italic, t.Bold, t.Underline));
    pdf.PDFSetTextColor(t.ForeColor);
    pdf.PDFTextOut(t.Text, t.Left / 20.0, t.Top / 20.0 + size, t.Alignment, t.Width / 20.0f);
}

void PdfExport::ShapeElement(PDFPrinter &pdf, const PageShape &s)
{
    const double x1 = s.X1 / 20.0, y1 = s.Y1 / 20.0, x2 = s.X2 / 20.0, y2 = s.Y2 / 20.0;
    pdf.PDFSetLineStyle(0);
    // A width of 0 still gives a visible line of 0.5; other widths are halved, so 2 gives 1.
    pdf.PDFSetLineWidth(s.LineWidth == 0 ? 0.5 : s.LineWidth / 2.0);
    pdf.PDFSetLineColor(s.Color);
    switch (s.Kind) {
    case PageShape::Line:
        pdf.PDFDrawLine(x1, y1, x2, y2);
        break;
    case PageShape::Rectangle:
        // Four separate lines leave whatever was drawn inside the rectangle untouched.
        pdf.PDFDrawLine(x1, y1, x2, y1);
        pdf.PDFDrawLine(x2, y1, x2, y2);
        pdf.PDFDrawLine(x1, y2, x2, y2);
        pdf.PDFDrawLine(x1, y1, x1, y2);
        break;
    case PageShape::RoundedRectangle: {
        pdf.PDFSetDrawMode(2);
        // The corner size depends on the height alone: a shape 120 points high gets corners of 10,
        // and the straight sides stop that far from each corner.
        const double e = std::abs(y2 - y1) / 12;
        pdf.PDFDrawLine(x1 + e, y1, x2 - e, y1);
        pdf.PDFDrawLine(x1 + e, y2, x2 - e, y2);
        pdf.PDFDrawLine(x1, y1 + e, x1, y2 - e);
        pdf.PDFDrawLine(x2, y1 + e, x2, y2 - e);
        pdf.PDFSetDrawColor(0xFFFFFF);
        // These place the inner curve points. With e = 10, f is 1.4 and g is 5, so the top left
        // corner runs from (x1, y1 + 10) through (x1 + 1.4, y1 + 5) and (x1 + 5, y1 + 1.4) to (x1
        // + 10, y1).
        const double f = 0.14 * e, g = 0.5 * e;
        pdf.PDFDrawCurve4(x1, y1 + e, x1 + f, y1 + g, x1 + g, y1 + f, x1 + e, y1);
        pdf.PDFDrawCurve4(x2 - e, y1, x2 - g, y1 + f, x2 - f, y1 + g, x2, y1 + e);
        pdf.PDFDrawCurve4(x1, y2 - e, x1 + f, y2 - g, x1 + g, y2 - f, x1 + e, y2);
        pdf.PDFDrawCurve4(x2 - e, y2, x2 - g, y2 - 0.29 * e, x2 - f, y2 - g, x2, y2 - e);
        break;
    }
    default:
        break;
    }
}

void PdfExport::PdfBarcodeElement(PDFPrinter &pdf, PageBarcode b)
{
    // The record came by value, so replacing a negative colour with 0 does not reach the caller's
    // list.
    if (b.ForeColor < 1)
        b.ForeColor = 0;
    const double x = b.Left / 20.0, y = b.Top / 20.0, w = b.Width / 20.0, h = b.Height / 20.0;
    // A white rectangle over the whole box comes first and covers texts and shapes drawn there
    // earlier; the modules must follow it.
    pdf.PDFSetLineColor(0xFFFFFF);
    pdf.PDFSetDrawColor(0xFFFFFF);
    pdf.PDFSetDrawMode(2);
    pdf.PDFDrawRectangle(x, y, w, h);
    pdf.PDFSetLineColor(b.ForeColor);
    pdf.PDFSetDrawColor(b.ForeColor);

    const BarcodeGeometry g = BarcodeGeometry::of(b, true);
    const QList<int> numbers = g.barNumbers();
    bool lastDark = false;
    for (qsizetype idx = 0; idx < g.pattern.size(); ++idx) {
        // Modules count from 1. Upright codes advance to the right, with a module width of 2 at x
        // + 1, x + 3 and so on; the others climb from the bottom edge, so module i starts at y + h
        // - 2i + 1.
        const double i = double(idx + 1);
        const bool dark = g.pattern[idx] == QLatin1Char('1');
        // Colours change only where a run of dark or light modules changes.
        if (idx == 0 || dark != lastDark) {
            pdf.PDFSetDrawColor(dark ? 0 : 0xFFFFFF);
            pdf.PDFSetLineColor(dark ? 0 : 0xFFFFFF);
            lastDark = dark;
        }
        const int n = numbers[idx];
        // The test n < 40 stands first so that guard is indexed only with numbers below 40.
        // Modules of guard bars are drawn longer by g.g.
        const double extra = n < 40 && g.guard[size_t(n)] ? g.g : 0;
        if (g.vertical)
            pdf.PDFDrawRectangle(x + g.m * (i - 1) + 1, y, g.m, g.L + extra);
        else
            pdf.PDFDrawRectangle(x, y + h - g.m * i + 1, g.L + extra, g.m);
    }
    if (!g.vertical || g.noText || g.digits.isEmpty())
        return;

    const double s = b.FontSize;
    pdf.PDFSetFont(FontFamily(b.FontName), int(std::nearbyint(s)), FontStyle(b.Italic, b.Bold, b.Underline));
    pdf.PDFSetTextColor(b.ForeColor);
    const bool firstApart = g.type == 5 || g.type == 9 || g.type == 10;
    for (int k = 1; k <= int(g.digits.size()); ++k) {
        // For these three types the first digit stands left of the bars: with font size 10 it goes
        // 3.5 points before x.
        const double cx = firstApart && k == 1 ? x - 0.35 * s : g.charOffset(k, w, 1, 0.4 * s) + x;
        pdf.PDFTextOut(g.digits.mid(k - 1, 1), cx, y + g.L + s, 0, 0);
    }
}

bool PdfExport::PictureElement(PDFPrinter &pdf, const PagePicture &p, QString *error)
{
    // A record without a path draws nothing and counts as success, so it does not stop the export.
    if (p.FilePath.isEmpty())
        return true;
    QImageReader reader(p.FilePath);
    // Applies the orientation stored in the image's metadata; without it a turned photo would come
    // out on its side.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) {
        *error = QStringLiteral("The picture %1 cannot be read: %2").arg(p.FilePath, reader.errorString());
        return false;
    }
    // Each picture uses the same file name, so the file is written anew just before the PDFImage
    // call that takes it.
    const QString temp = QDir(workFolder).filePath(QStringLiteral("TempImage.jpg"));
    if (!SaveImageAsJpeg(image, temp, error))
        return false;
    pdf.PDFImage(temp, p.Left / 20.0, p.Top / 20.0, p.Width / 20.0, p.Height / 20.0, QString());
    return true;
}

bool PdfExport::Build(PDFPrinter &pdf, const PageLists &lists, qint32 pageCount, QString *error)
{
    pdf.PDFTitle(title);
    pdf.PDFFileName(QDir(workFolder).filePath(QStringLiteral("Defaut.pdf")));
    if (!fontFolder.isEmpty())
        pdf.PDFLoadAfm(fontFolder);
    pdf.PDFConfirm(false);
    pdf.PDFView(true);
    pdf.PDFFormatPage(0);
    pdf.PDFOrientation(landscape ? 0 : 1);
    pdf.PDFSetUnit(0);
    pdf.PDFSetZoomMode(1);
    pdf.PDFSetLayoutMode(3);
    pdf.PDFUseOutlines(false);
    pdf.PDFUseThumbs(false);
    pdf.PDFBeginDoc();
    pdf.PDFSetFont(0, 15, 2);
    pdf.PDFSetTextColor(0);

    const float dx = float(origin.x()), dy = float(origin.y());
    const bool moved = dx != 0 || dy != 0;
    // Pages laid out by a source come one at a time into scratch, which then
    // holds that page alone; the lists' own elements are found through
    // indexes built once.
    const PageIndexes index(lists, lists.Source ? 0 : pageCount);
    PageLists scratch;
    std::vector<qsizetype> all[4];
    // Record 0 is skipped: a list of size 4 gives 1, 2, 3, and a size of 0 or 1 gives none. The
    // returned span points into out, so each kind has its own vector in all, which must stay
    // unchanged while the page is drawn.
    const auto everyRecord = [](std::vector<qsizetype> &out, qsizetype size) -> std::span<const qsizetype> {
        out.resize(size_t(std::max<qsizetype>(size - 1, 0)));
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = qsizetype(i) + 1;
        return out;
    };
    for (qint32 page = 1; page <= pageCount; ++page) {
        // Page 1 is drawn straight after PDFBeginDoc; the last page is left unended when Build
        // returns.
        if (page > 1) {
            pdf.PDFEndPage();
            pdf.PDFNewPage();
        }
        const PageLists &l = lists.ElementsOf(page, scratch);
        const bool sourced = bool(lists.Source);
        const std::span<const qsizetype> texts = sourced ? everyRecord(all[0], l.PageTexts.size()) : index.texts.onPage(page);
        const std::span<const qsizetype> shapes = sourced ? everyRecord(all[1], l.PageShapes.size()) : index.shapes.onPage(page);
        const std::span<const qsizetype> pictures
            = sourced ? everyRecord(all[2], l.PagePictures.size()) : index.pictures.onPage(page);
        const std::span<const qsizetype> barcodes
            = sourced ? everyRecord(all[3], l.PageBarcodes.size()) : index.barcodes.onPage(page);
        for (qsizetype i : texts) {
            if (!moved) {
                TextElement(pdf, l.PageTexts[i]);
                continue;
            }
            PageText t = l.PageTexts[i];
            t.Left += dx;
            t.Top += dy;
            TextElement(pdf, t);
        }
        for (qsizetype i : shapes) {
            PageShape s = l.PageShapes[i];
            s.X1 += dx;
            s.X2 += dx;
            s.Y1 += dy;
            s.Y2 += dy;
            ShapeElement(pdf, s);
        }
        for (qsizetype i : pictures) {
            PagePicture p = l.PagePictures[i];
            p.Left += dx;
            p.Top += dy;
            if (!PictureElement(pdf, p, error))
                return false;
        }
        for (qsizetype i : barcodes) {
            PageBarcode b = l.PageBarcodes[i];
            b.Left += dx;
            b.Top += dy;
            PdfBarcodeElement(pdf, b);
        }
    }
    return true;
}

QString PdfExport::pdfFileName(const QString &typed)
{
    // "Report.PDF" is kept as typed. A bare ".pdf" has an empty base name and becomes ".pdf.pdf".
    if (typed.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) && QFileInfo(typed).completeBaseName().size() > 0)
        return typed;
    return typed + QStringLiteral(".pdf");
}

bool PdfExport::Export(const PageLists &lists, qint32 pageCount, const std::function<QString()> &chooseFile,
                       QString *error, bool *written)
{
    // Cleared before anything can fail, so a failed or cancelled export leaves it false. written
    // may be null, but error is written to without a test and must not be.
    if (written)
        *written = false;
    PDFPrinter pdf;
    if (!Build(pdf, lists, pageCount, error))
        return false;
    // A missing chooseFile acts like a cancelled choice: the result is true and *written stays
    // false.
    QString target = chooseFile ? chooseFile() : QString();
    if (target.isEmpty())
        return true;
    target = pdfFileName(target);
    if (!pdf.PDFEndDoc(target, false)) {
        *error = pdf.lastError();
        return false;
    }
    if (written)
        *written = true;
    return true;
}

}
