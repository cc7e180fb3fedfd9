#pragma once

#include "rendering/PageModel.h"

#include <QImage>
#include <QPointF>

#include <array>

class QPainter;

namespace Rendering {

// Draws the elements of the page model onto a painter: the preview's drawing
// surface (a QImage) or a printer. Page positions are twips; the target works
// in twips scaled by the zoom, so a position p lands at p × zoom target twips,
// and target twips become device pixels through the device's resolution
// (twipsPerPixel = 1440 / dots per inch). Font sizes are points × zoom; the
// device's resolution turns them into pixels.
class PagePainter
{
public:
    PagePainter(QPainter &painter, double zoom);

    double zoom() const { return m_zoom; }
    // Device pixels of a target position or size in twips (already zoomed).
    double px(double targetTwips) const { return targetTwips / m_twipsPerPixelX; }
    double py(double targetTwips) const { return targetTwips / m_twipsPerPixelY; }

    // Every text, shape, picture and barcode whose Page is page, in that
    // order and each list in its stored order. A page without elements draws
    // nothing (the caller clears the surface).
    void PaintPage(const PageLists &lists, qint32 page);
    // The same through indexes built once for a run over many pages.
    void PaintPage(const PageLists &lists, const PageIndexes &index, qint32 page);

    void PaintTextElement(const PageText &t);
    void PaintShapeElement(const PageShape &s);
    void PaintPictureElement(const PagePicture &p);
    void PaintBarcodeElement(const PageBarcode &b);

    // The fixed-layout preview's elements: a text whose Alignment 1 makes Left
    // its right end (other alignments draw from Left) and whose FontSize below
    // 3 becomes 8 in the record itself; its character set is the user font's.
    // A line is black, with the pen of a shape.
    void PaintFixedTextElement(PageText &t, qint32 userCharset);
    void PaintLineElement(const PageShape &s);
    // The fixed-layout preview's page: texts, lines, pictures.
    void PaintFixedPage(PageLists &lists, qint32 page, qint32 userCharset);

    // Pen width in device pixels of a line: Int(lineWidth × zoom), at least 1.
    static int PenWidth(float lineWidth, double zoom);

private:
    // A filled rectangle between two corners given in target twips.
    void fill(double x1, double y1, double x2, double y2, const QColor &color);
    // A barcode module: a filled rectangle whose corners are whole pixels.
    void fillModule(double x1, double y1, double x2, double y2, const QColor &color);
    void line(double x1, double y1, double x2, double y2);
    // Text with its top-left corner at a target position.
    void textAt(const QString &text, double x, double y);

    QPainter &m_p;
    double m_zoom;
    double m_twipsPerPixelX;
    double m_twipsPerPixelY;
};

// The computed geometry of a barcode element in page twips (or in points for
// the PDF), shared by the painter and the PDF export.
struct BarcodeGeometry
{
    qint32 type = 0;          // encoder type number
    QString pattern;          // "0"/"1" per module
    QString digits;           // the human-readable code, trimmed
    bool noText = false;
    bool vertical = true;
    double m = 0;             // module width
    double v = 0;             // text band
    double L = 0;             // bar length
    double g = 0;             // guard bar extension
    std::array<double, 40> E{};  // end offsets of the bars
    std::array<bool, 40> guard{}; // bar numbers that are guard bars

    // Encodes the element's data. pdf: units are points (box / 20), m not
    // rounded and v = font size in points.
    static BarcodeGeometry of(const PageBarcode &b, bool pdf);
    // Bar number of every module (index 0 = module 1).
    QList<int> barNumbers() const;
    // Offset of character k (from 1) of the human-readable code along the
    // pattern from the box's start edge, for every character but the first of
    // EAN-13, UPC-A and UPC-E. boxSpan: the box's size along the pattern;
    // leftShift: how far EAN-13's left half moves back; extra: the gap before
    // the last digit of UPC-A and UPC-E.
    double charOffset(int k, double boxSpan, double leftShift, double extra) const;
    // True for EAN-8, EAN-13, UPC-A and UPC-E.
    bool isEanUpc() const { return type == 4 || type == 5 || type == 9 || type == 10; }
};

// One page of the model painted on a white image at a zoom, at the screen's
// 15 twips per pixel (or another resolution): what the preview shows.
// Writes an image as a baseline JPEG file (quality 90, colour halved both
// ways) through the project's encoder, replacing a file of that name. False
// with *error set when it cannot.
bool SaveImageAsJpeg(const QImage &image, const QString &path, QString *error);

QImage RenderPageImage(const PageLists &lists, const PageState &state, qint32 page, double zoom,
                       double twipsPerPixel = 15);
// The same for a page of the fixed layout, painted by its own rules
// (PaintFixedPage): a text's FontSize below 3 becomes 8 in the record.
QImage RenderFixedPageImage(PageLists &lists, const PageState &state, qint32 page, double zoom, qint32 userCharset,
                            double twipsPerPixel = 15);

}
