#include "core/Money.h"

#include "core/Module1.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace Money {

namespace {

// The value times 10^decimals; a product a few units of the last place off a
// half is taken as the half its decimal form was meant to be (427.635 is
// kept a hair below the half in binary).
double scaledToHalf(double value, double scale)
{
    double scaled = value * scale;
    const double half = std::floor(scaled) + 0.5;
    if (std::fabs(scaled - half) <= std::fabs(half) * 4 * std::numeric_limits<double>::epsilon())
        scaled = half;
    return scaled;
}

}

double roundHalfEven(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    const double scale = std::pow(10.0, decimals);
    const double scaled = scaledToHalf(value, scale);
    // nearbyint rounds halves to even in the default rounding mode.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(scaled) / scale;
    std::fesetround(saved);
    return r;
}

double roundHalfAway(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    const double scale = std::pow(10.0, decimals);
    return std::round(scaledToHalf(value, scale)) / scale;
}

QString text(double value, int decimals, const QLocale &locale, bool grouped)
{
    decimals = qMax(0, decimals);
    if (!std::isfinite(value))
        value = 0;
    double r = roundHalfAway(value, decimals);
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
