#pragma once

#include <QString>
#include <QVariant>

// Pictures and other binary data kept in database fields. A routine is given
// the field of the recordset's current row, or nullptr when the recordset is
// missing or at its end; Recordset callers pass
// `rs && !rs->EOF() ? &field value : nullptr`.
namespace Module1 {

// When the file exists and there is a row: the field takes the file's bytes
// and the result is true. Otherwise, or when the file cannot be read, false and
// the field is left alone.
bool SaveFileToField(const QString &path, QVariant *field);

// LoadPictureFromField, which shows a picture in a control, is in core/ui/PictureFieldsWidgets.h.

}
