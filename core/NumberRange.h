#pragma once

#include <QString>
#include <QVariant>

#include <cmath>

// The range of the amounts and quantities that documents hold. Money columns
// are binary floating point on both engines; beyond the range of the server
// engines' money type (about 9.2 × 10^14) a figure can no longer be kept to
// the cent, and a value that is not finite (NaN, infinity) is stored
// differently by each engine (NULL, "Inf", 0, 1e308). Neither is ever a
// shop's figure: both are refused wherever a document value comes in and
// again by the save.
namespace NumberRange {

constexpr double Limit = 922337203685477.0;

inline bool usable(double value)
{
    return std::isfinite(value) && std::fabs(value) <= Limit;
}

// A value held as a number that is not usable; text, dates and Null pass.
inline bool refused(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return !usable(value.toDouble());
    default:
        return false;
    }
}

// How a refused value is written in a message: "NaN", "INF", "-1E+308".
inline QString shown(const QVariant &value)
{
    const double d = value.toDouble();
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    return QString::number(d, 'g', 15).toUpper();
}

}
