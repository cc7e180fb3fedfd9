#include "core/Money.h"

#include "core/Module1.h"

#include <iterator>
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

// 10^decimals: the powers a document uses come from a table (the same exact
// values), since totals round every line several times.
double powerOfTen(int decimals)
{
    static constexpr double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (decimals >= 0 && decimals < int(std::size(powers)))
        return powers[decimals];
    return std::pow(10.0, decimals);
}

}

double roundHalfEven(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    const double scale = powerOfTen(decimals);
    const double scaled = scaledToHalf(value, scale);
    // Nearest, and a half to the even neighbour: std::round takes a half
    // away from zero whatever the rounding mode, so an exact half is taken
    // as twice the nearest of its half (both steps exact in binary).
    double r = std::round(scaled);
    if (std::fabs(scaled - std::trunc(scaled)) == 0.5)
        r = 2 * std::round(scaled / 2);
    return r / scale;
}

double roundHalfAway(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    const double scale = powerOfTen(decimals);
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
