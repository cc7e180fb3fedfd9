#pragma once

#include "rendering/PageModel.h"

#include <QPointF>
#include <QString>

#include <functional>

class PDFPrinter;

namespace Rendering {

// Writes every page of the page model into a PDF document through the
// project's PDF writer: always A4 portrait in points (a twip value t becomes
// t / 20), texts in the standard fonts, shapes as lines and curves, pictures
// re-encoded as JPEG files, barcodes drawn module by module.
class PdfExport
{
public:
    // Where the work file (Defaut.pdf), the picture file (TempImage.jpg) and
    // the font-metric files are.
    QString workFolder;
    QString fontFolder;
    QString title;        // the document title (empty unless a caller sets it)
    bool landscape = false; // A4 landscape pages instead of portrait
    // Added to every position, twips: the sheet's place of page position (0, 0).
    QPointF origin;

    // Builds the document into pdf (configured, begun, every page drawn, not
    // yet ended). False with *error set when a picture cannot be read or
    // encoded; nothing is written then.
    bool Build(PDFPrinter &pdf, const PageLists &lists, qint32 pageCount, QString *error);

    // Builds the document, asks chooseFile for the target (after building, as
    // the user sees it) and, when a name comes back, writes it there and to
    // the work file. A cancelled choice writes nothing at all. Returns false
    // with *error set on a failure; *written tells whether a file was written.
    bool Export(const PageLists &lists, qint32 pageCount, const std::function<QString()> &chooseFile,
                QString *error, bool *written = nullptr);

    // The file a typed name writes: the name itself when it ends in ".pdf" (any
    // case), else the name with ".pdf" appended ("label.jpg" gives
    // "label.jpg.pdf"), so a PDF never lands under another kind's extension.
    static QString pdfFileName(const QString &typed);

    // The PDF writer's font family of a font name: 2 Times, 1 Courier,
    // 3 Symbol, 0 Helvetica.
    static int FontFamily(const QString &fontName);
    static int FontStyle(bool italic, bool bold, bool underline);

    static void TextElement(PDFPrinter &pdf, const PageText &t);
    static void ShapeElement(PDFPrinter &pdf, const PageShape &s);
    static void PdfBarcodeElement(PDFPrinter &pdf, PageBarcode b);
    bool PictureElement(PDFPrinter &pdf, const PagePicture &p, QString *error);
};

}
