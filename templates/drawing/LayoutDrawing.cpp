/*
 * Provides drawing helpers for turned text, a dot grid and turned or mirrored pictures, along with
 * lookups for barcode types and combo entries. The painter functions do nothing unless the painter
 * is active on a device, and they undo their state changes with save and restore. Both text
 * functions end in drawTurned, which leaves the painter moved and turned, so they must wrap it.
 * The picture functions work on QImage alone and need no painter.
 */
#include "templates/drawing/LayoutDrawing.h"

#include "encoders/barcode/clsBarCode.h"

#include <QAbstractItemModel>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QSizeF>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace {

// Rounding of the drawing routines: to the nearest whole number, halves to even.
double roundEven(double v)
{
    return std::nearbyint(v);
}

bool active(const QPainter *painter)
{
    return painter && painter->isActive() && painter->device();
}

// Draws text with its top-left corner at (x, y), turned counter-clockwise.
void drawTurned(QPainter *painter, const QString &text, double x, double y, double degrees)
{
    // Measuring for the painter's device makes the ascent match the resolution the text is drawn
    // at.
    const QFontMetricsF metrics(painter->font(), painter->device());
    painter->translate(x, y);
    painter->rotate(-degrees); // the painter turns clockwise on a y-down surface
    painter->drawText(QPointF(0, metrics.ascent()), text);
}

}

namespace modFunctions {

int BarcodeTypeCode(QStringView name)
{
    qint32 type = 0;
    // An unknown name gives 0, whatever the lookup may have left in type.
    return clsBarCode::typeForName(name, &type, nullptr) ? type : 0;
}

void PrintRotatedText(QPainter *painter, const QString &text, int x, int y, int angle)
{
    if (!active(painter))
        return;
    // pointSizeF is negative for a font set in pixels, so the size is then worked out from the
    // resolution: 16 pixels at 96 dpi are 12 points.
    const double points = painter->font().pointSizeF() > 0 ? painter->font().pointSizeF()
                                                            : painter->font().pixelSize() * 72.0 / painter->device()->logicalDpiY();
    const double twipsPerPixel = 1440.0 / std::max(1, painter->device()->logicalDpiY());
    // At 96 dpi a pixel is 15 twips, so 12 points (240 twips) become 16 pixels.
    const double height = roundEven(20.0 * points / twipsPerPixel);
    // Only the family and the size carry over; bold, italic, underline and strike-out of the
    // painter's font are dropped for this text.
    QFont font(painter->font().family());
    font.setPixelSize(int(std::clamp(height, 1.0, 32767.0)));
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    painter->save();
    painter->setFont(font);
    drawTurned(painter, text, x, y, angle);
    painter->restore();
}

bool TextOutRotated(QPainter *painter, const QString &text, int x, int y, double angle)
{
    if (!active(painter) || !std::isfinite(angle))
        return false;
    // The angle is kept to a tenth of a degree: 12.34 is drawn as 12.3.
    const double tenths = roundEven(angle * 10.0);
    const QFont before = painter->font();
    painter->save();
    drawTurned(painter, text, x, y, tenths / 10.0);
    painter->restore();
    // True means that the restore brought back the font the painter had on entry.
    return painter->font() == before;
}

void DrawGridDots(QPainter *painter, const QSizeF &size, int step)
{
    if (!active(painter) || !size.isValid())
        return;
    const QRectF area(QPointF(0, 0), size);
    painter->fillRect(area, painter->background());
    // The background is already filled at this point, so a step below 1 gives a plain area without
    // dots.
    if (step < 1)
        return;
    // Only the dots that can reach the device are drawn: a band many times
    // larger than the screen costs no more than the part that shows.
    bool invertible = false;
    const QTransform toLogical = painter->transform().inverted(&invertible);
    QRectF visible = area;
    // A transform that cannot be inverted leaves the whole area as the visible part. Otherwise the
    // device rectangle is widened by one step, so that dots at its edge are not lost.
    if (invertible) {
        const QRectF device(0, 0, painter->device()->width(), painter->device()->height());
        visible = area & toLogical.mapRect(device).adjusted(-step, -step, step, step);
    }
    if (visible.isEmpty())
        return;
    painter->save();
    painter->setPen(QPen(Qt::black, 0)); // one device pixel per dot
    // Rows y = 0, step, ... below the height; in each row the dots at
    // x = step, 2 step, ... up to the first multiple that reaches the width.
    const double s = step;
    const qint64 lastColumn = qint64(std::ceil(size.width() / s));
    const qint64 firstRow = std::max<qint64>(0, qint64(std::ceil(visible.top() / s)));
    // Columns start at 1, so no dot stands on the left edge, whereas row 0 is drawn.
    const qint64 firstColumn = std::max<qint64>(1, qint64(std::ceil(visible.left() / s)));
    // The visible part never reaches past the area. With width 100 and step 30, lastColumn is 4
    // but the right edge limits this to 3, so the last dot stands at 90.
    const qint64 endColumn = std::min<qint64>(lastColumn, qint64(std::floor(visible.right() / s)));
    QVarLengthArray<QPointF, 512> row;
    for (qint64 r = firstRow; r * s < size.height() && r * s <= visible.bottom(); ++r) {
        row.clear();
        for (qint64 c = firstColumn; c <= endColumn; ++c)
            row.append(QPointF(c * s, r * s));
        if (!row.isEmpty())
            painter->drawPoints(row.constData(), int(row.size()));
    }
    painter->restore();
}

int FindComboItem(const QStringList &entries, const QString &text)
{
    // Case and outer blanks are ignored on both sides, and the first match wins. Blank text
    // therefore finds the first blank entry.
    const QString wanted = text.trimmed().toUpper();
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (entries.at(i).trimmed().toUpper() == wanted)
            return int(i);
    return -1;
}

int FindComboItem(const QAbstractItemModel *model, const QString &text)
{
    if (!model)
        return -1;
    const QString wanted = text.trimmed().toUpper();
    // Only column 0 of the top-level rows is searched.
    const int rows = model->rowCount();
    for (int i = 0; i < rows; ++i)
        if (model->data(model->index(i, 0), Qt::DisplayRole).toString().trimmed().toUpper() == wanted)
            return i;
    return -1;
}

void RotatePicture(const QImage &source, QImage &target, double angle)
{
    // The target must already have its size, as it is never resized here.
    if (source.isNull() || target.isNull() || !std::isfinite(angle))
        return;
    // In an indexed image setPixel takes a table index, not a colour, so the target is first
    // brought to 32 bits.
    if (target.depth() != 32)
        target = target.convertToFormat(QImage::Format_ARGB32);
    const int cx = int(roundEven(source.width() / 2.0));
    const int cy = int(roundEven(source.height() / 2.0));
    const int tx = int(roundEven(target.width() / 2.0));
    const int ty = int(roundEven(target.height() / 2.0));
    const int n = std::max(target.width(), target.height());
    const int limit = int(roundEven(n / 2.0 - 1));
    // Target pixels without a matching source point keep what they held, so the caller decides the
    // background by filling the target beforehand.
    const auto copy = [&](int sx, int sy, int px, int py) {
        // A point outside the source has no colour and sets nothing.
        if (source.valid(sx, sy) && target.valid(px, py))
            target.setPixel(px, py, source.pixel(sx, sy));
    };
    // Walks the target and fetches a source point for each pixel, which avoids the holes that
    // pushing source pixels would leave. One quadrant is computed, and quarter turns of the offset
    // (dx, dy) serve the other three. The angle is in radians: at a quarter turn, j = 10 and i = 0
    // give dx = 0 and dy = 10, so the point below the source centre lands to the right, a
    // counter-clockwise turn.
    for (int j = 0; j <= limit; ++j) {
        for (int i = 0; i <= limit; ++i) {
            // A quarter circle stands in for the arctangent where j = 0 would divide by zero.
            const double theta = j == 0 ? 1.5707964 : std::atan(double(i) / j);
            const double r = roundEven(std::sqrt(double(j) * j + double(i) * i));
            const int dx = int(roundEven(r * std::cos(theta + angle)));
            const int dy = int(roundEven(r * std::sin(theta + angle)));
            copy(cx + dx, cy + dy, tx + j, ty + i);
            copy(cx - dx, cy - dy, tx - j, ty - i);
            copy(cx + dy, cy - dx, tx + i, ty - j);
            copy(cx - dy, cy + dx, tx - i, ty + j);
        }
    }
}

QImage RotateElementPicture(const QImage &picture)
{
    if (picture.isNull())
        return {};
    // Positive angles turn clockwise on a y-down image, and width and height change places.
    return picture.transformed(QTransform().rotate(90));
}

QImage RotateImage(const QImage &picture, bool hFlip)
{
    if (picture.isNull())
        return {};
    // Exactly one mirroring takes place: left to right when hFlip is set, otherwise top to bottom.
    return picture.mirrored(hFlip, !hFlip);
}

}
