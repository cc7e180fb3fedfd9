#pragma once
// Checks the item editors (one item, many items at once) make of a field's
// value and type before they write it.

#include "platform/ado/AdoTypes.h"

#include <QVariant>

namespace EditorFieldChecks {

// An empty field: no value, or a null one.
inline bool isNull(const QVariant &v)
{
    return v.isNull() || !v.isValid();
}

// The number types whose empty input is written as 0.
inline bool numericType(int type)
{
    return type == ado::adSmallInt || type == ado::adInteger || type == ado::adSingle || type == ado::adDouble
        || type == ado::adCurrency;
}

}
