#pragma once
// Reading a field value of the sales rules: a Null or missing value reads as
// an empty text or as 0.

#include "core/Module1.h"

#include <QString>
#include <QVariant>

namespace Sales {

inline QString text(const QVariant &v)
{
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

inline double number(const QVariant &v)
{
    return Module1::NzDouble(v);
}

}
