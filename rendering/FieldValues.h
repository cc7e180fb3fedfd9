#pragma once

#include <QLocale>
#include <QSizeF>
#include <QString>
#include <QVariant>

// Field values of the layout renderers: a value turned into the text a field
// prints, and the size of a label layout.
namespace Rendering {

// The number formats and the regional conventions a value is printed with.
struct ValueFormats
{
    QString PriceFormat;   // "###,##0.00" and the like: prices ("DecimalPrice")
    QString AmountFormat;  // money amounts ("DecimalExt")
    QLocale Locale;        // separators, date forms and month names
};

// A number in a format of the "###,##0.00" kind: group separators when the
// format has a ",", as many decimals as zeros after its ".", the locale's
// separators.
QString FormatNumber(double value, const QString &format, const QLocale &locale);

// True when the value can be read as a date: a date value, or a text in the
// ISO form or in the locale's short or long date form.
bool IsDate(const QVariant &value, const QLocale &locale, QDateTime *out = nullptr);

// A value's own text form: numbers with the locale's decimal point and no
// group separators, up to 15 significant digits; dates in the short date form,
// with the time when it is not midnight; Null and Empty give "".
QString PlainText(const QVariant &value, const QLocale &locale);

// The text a field prints by its format name (compared exactly):
// "DecimalPrice" and "DecimalExt" for numeric values, "Long Date",
// "Short Date" and "Time" (hh:mm:ss) for values that read as dates. Null and
// Empty give ""; any other value, or a format whose condition the value does
// not meet, gives the value's own text form.
QString FormatValue(const QVariant &value, const QString &formatName, const ValueFormats &formats);

// The width and height in twips of a label designed in the footer band of a
// layout text: the largest right and bottom edges of its elements (a line
// counts with its second point only).
QSizeF GetLabelSize(const QString &layoutText);

}
