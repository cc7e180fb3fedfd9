#pragma once

#include "platform/ado/Recordset.h"

#include <QVariant>

// Conversions and lookups shared by every window.
namespace modFunctions {

// Money and price rounding: a number rounded to a count of decimals, halves
// to the even neighbour.
double RoundHalfEven(double value, int decimals);

// True for what counts as a number: Empty/Null-free numeric values, and texts
// that read as a number (C notation or the user's locale, blanks around,
// thousands separators allowed).
bool IsNumeric(const QVariant &value);
// A number's value (0 when it is none).
double NumericValue(const QVariant &value);

// A number rounded to a whole number, halves to even; 0 for Null, blank
// texts and anything that is not a number. Throws ado::Error ("Overflow")
// outside the 32-bit range.
int ToLongOrZero(const QVariant &value);
// A number converted; 0 for Null, blank texts and anything that is not a number.
double ToDoubleOrZero(const QVariant &value);

// Position (from 0) of the first field whose trimmed name equals the trimmed
// name, comparing case; -1 for none, a blank name or no match.
int FieldIndex(const ado::Recordset *rs, const QString &name);
inline int FieldIndex(const ado::RecordsetPtr &rs, const QString &name) { return FieldIndex(rs.get(), name); }

// SelectListByKey, which works on a list control, is in core/ui/modFunctionsWidgets.h.

}
