#pragma once

#include <QVariant>

class QLabel;

// The picture routine of PictureFields that shows a field in a control.
namespace Module1 {

// When there is a row and the field holds more than 2 bytes: the bytes are
// shown as the control's picture and the result is true. A Null, short or
// unreadable picture clears the control and gives false; with no row the
// control is left alone and the result is false.
bool LoadPictureFromField(QLabel *picture, const QVariant *field);

}
