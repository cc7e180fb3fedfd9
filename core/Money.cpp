#include "core/Money.h"

#include "core/Module1.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace Money {

double roundHalfEven(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    const double scale = std::pow(10.0, decimals);
    double scaled = value * scale;
    // The product lands on the half when the decimal form of the value ends
    // in one; a product a few units of the last place off the half is one
    // whose decimal form was meant to be the half.
    const double half = std::floor(scaled) + 0.5;
    if (std::fabs(scaled - half) <= std::fabs(half) * 4 * std::numeric_limits<double>::epsilon())
        scaled = half;
    // nearbyint rounds halves to even in the default rounding mode.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(scaled) / scale;
    std::fesetround(saved);
    return r;
}

QString text(double value, int decimals, const QLocale &locale, bool grouped)
{
    decimals = qMax(0, decimals);
    if (!std::isfinite(value))
        value = 0;
    double r = roundHalfEven(value, decimals);
    if (r == 0)
        r = 0; // no "-0.00"
    QLocale l = locale;
    l.setNumberOptions(grouped ? (l.numberOptions() & ~QLocale::OmitGroupSeparator)
                               : (l.numberOptions() | QLocale::OmitGroupSeparator));
    return l.toString(r, 'f', decimals);
}

QString amountText(double value, const QLocale &locale, bool grouped)
{
    return text(value, Module1::AmountDecimals, locale, grouped);
}

QString amountText(const QVariant &value, const QLocale &locale, bool grouped)
{
    if (!value.isValid() || value.isNull())
        return {};
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok)
        return {};
    return amountText(v, locale, grouped);
}

}
