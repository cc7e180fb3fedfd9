#pragma once

#include <QString>
#include <QVariant>

class QLabel;

// Pictures and other binary data kept in database fields. A routine is given
// the field of the recordset's current row, or nullptr when the recordset is
// missing or at its end; Recordset callers pass
// `rs && !rs->EOF() ? &field value : nullptr`.
namespace Module1 {

// When the file exists and there is a row: the field takes the file's bytes
// and the result is true. Otherwise, or when the file cannot be read, false and
// the field is left alone.
bool SaveFileToField(const QString &path, QVariant *field);

// When there is a row and the field holds more than 2 bytes: the bytes are
// shown as the control's picture and the result is true. A Null, short or
// unreadable picture clears the control and gives false; with no row the
// control is left alone and the result is false.
bool LoadPictureFromField(QLabel *picture, const QVariant *field);

}
