/*
 * Turns loosely typed values into numbers and finds a recordset column by name. One private reader
 * decides what counts as a number; the public functions differ in what they make of it: a yes or
 * no, the number or 0, or a rounded 32-bit integer that throws on overflow.
 */
#include "core/modFunctions.h"
#include "core/Money.h"

#include <QLocale>
#include <cfenv>
#include <cmath>

namespace modFunctions {

double RoundHalfEven(double value, int decimals)
{
    return Money::roundHalfEven(value, decimals);
}

namespace {

bool readNumber(const QVariant &value, double *out)
{
    switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Char: case QMetaType::UChar:
        *out = value.toDouble();
        return true;
    // True counts as -1, unlike the integer 1.
    case QMetaType::Bool:
        *out = value.toBool() ? -1 : 0;
        return true;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString s = value.toString().trimmed();
        if (s.isEmpty())
            return false;
        bool ok = false;
        double d = QLocale::c().toDouble(s, &ok);
        if (!ok)
            d = QLocale::system().toDouble(s, &ok);
        if (!ok) {
            // Reached when neither locale took the text: commas anywhere but at the start are
            // dropped, so "12,34,567" becomes 1234567.
            QLocale c = QLocale::c();
            c.setNumberOptions(QLocale::DefaultNumberOptions);
            d = c.toDouble(QString(s).remove(u','), &ok) ;
            ok = ok && s.contains(u',') && !s.startsWith(u',');
        }
        // Qt reads "inf" and "nan" as numbers; they are refused here.
        if (ok && std::isfinite(d)) {
            *out = d;
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

}

bool IsNumeric(const QVariant &value)
{
    double d;
    return readNumber(value, &d);
}

double NumericValue(const QVariant &value)
{
    double d = 0;
    return readNumber(value, &d) ? d : 0;
}

int ToLongOrZero(const QVariant &value)
{
    double d = 0;
    if (!readNumber(value, &d))
        return 0;
    const double r = std::nearbyint(d); // the default rounding mode: halves to even
    // The limits apply to the rounded value: 2147483647.4 fits, 2147483647.5 throws.
    if (r > 2147483647.0 || r < -2147483648.0)
        throw ado::Error(QStringLiteral("Overflow"), QStringLiteral("modFunctions"), 6);
    return int(r);
}

double ToDoubleOrZero(const QVariant &value)
{
    double d = 0;
    return readNumber(value, &d) ? d : 0;
}

int FieldIndex(const ado::Recordset *rs, const QString &name)
{
    // Blanks around either name are ignored but case counts; with duplicate names the first column
    // wins.
    const QString wanted = name.trimmed();
    if (!rs || wanted.isEmpty())
        return -1;
    for (int i = 0; i < rs->fieldCount(); ++i)
        if (rs->fieldName(i).trimmed() == wanted)
            return i;
    return -1;
}

}
