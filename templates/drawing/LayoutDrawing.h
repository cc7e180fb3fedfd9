#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

class QAbstractItemModel;
class QImage;
class QPainter;
class QSizeF;

// Small routines shared by the layout designer and the template preview: the
// barcode type of a symbology name, rotated text, the designer's dot grid, a
// case-blind search of a list's entries and the turning of a picture.
namespace modFunctions {

// The barcode encoder's type number (clsBarCode::BarEncode) of a symbology
// name of the layout text, in any letter case: "EAN13" 5, "Code39" and
// "Code39s" 3 ... Anything else, blanks around a name included, gives 0.
// Callers ask for a check digit for every name but "Code39s".
int BarcodeTypeCode(QStringView name);

// Draws text with its top-left corner at (x, y), turned counter-clockwise by
// angle degrees about that point, in the painter's font family at the
// painter's point size converted to whole pixels of the painter's device
// (-(20 x points) / twips per pixel, halves to even); weight, italic,
// underline and strike-out are off whatever the painter's font says. The
// painter's font is left as it was. Does nothing without an active painter.
void PrintRotatedText(QPainter *painter, const QString &text, int x, int y, int angle);

// Draws text at (x, y) in the painter's current font turned counter-clockwise
// by angle degrees (taken to tenths, halves to even). True when the text was
// drawn and the painter's font restored; false without an active painter.
bool TextOutRotated(QPainter *painter, const QString &text, int x, int y, double angle);

// The designer's snap grid: fills the area with the painter's background,
// then sets a black point every step units: rows y = 0, step, ... below the
// height; in each row x = step, 2 step, ... up to the first multiple that
// reaches the width. A step below 1 draws no dots. Only the dots inside the
// painter's device are drawn, so a huge area costs no more than the visible one.
void DrawGridDots(QPainter *painter, const QSizeF &size, int step);

// The index of the first entry equal to text when both are trimmed and
// compared ignoring case; -1 when none is or there are no entries.
int FindComboItem(const QStringList &entries, const QString &text);
// The same over column 0 of a list model (a combo box's or list's model).
int FindComboItem(const QAbstractItemModel *model, const QString &text);

// Fills target with source's pixels turned by angle (radians) about the
// centres of the two pictures; one computed quarter serves all four quarters.
// Points that fall outside either picture are skipped.
void RotatePicture(const QImage &source, QImage &target, double angle);

// A picture turned by a quarter turn (width and height swap), pixels copied
// unchanged.
QImage RotateElementPicture(const QImage &picture);
// A mirror copy of a picture: left to right when hFlip, else top to bottom.
QImage RotateImage(const QImage &picture, bool hFlip);

}
