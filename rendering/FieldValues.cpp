/*
 * Turns stored values into the text a layout field prints, and measures a label layout.
 * FormatValue picks a form by format name and goes through FormatNumber or IsDate; a value that
 * does not suit its format falls through to PlainText, so it is still printed. GetLabelSize stands
 * apart and reads only the layout text.
 */
#include "rendering/FieldValues.h"

#include "core/Money.h"

#include "core/modFunctions.h"
#include "rendering/LayoutLines.h"

#include <QDateTime>

#include <algorithm>
#include <memory>
#include <cmath>

namespace Rendering {

QString FormatNumber(double value, const QString &format, const QLocale &locale)
{
    // Counting stops at the first character that is not "0": "###,##0.00" gives 2 decimals and
    // "0.0#" gives 1. Without a point there are none.
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    int decimals = 0;
    if (point >= 0)
        for (qsizetype i = point + 1; i < format.size() && format[i] == QLatin1Char('0'); ++i)
            ++decimals;
    // Rounded as every amount is shown (halves to even); a value that rounds
    // to zero prints without a sign.
    return Money::text(value, decimals, locale, format.contains(QLatin1Char(',')));
}

// Leaves *out untouched when the result is false. Numbers are not taken as dates.
bool IsDate(const QVariant &value, const QLocale &locale, QDateTime *out)
{
    QDateTime dt;
    switch (value.typeId()) {
    case QMetaType::QDateTime: dt = value.toDateTime(); break;
    case QMetaType::QDate: dt = QDateTime(value.toDate(), QTime(0, 0)); break;
    // A time alone has no day, so it is placed on 30 December 1899.
    case QMetaType::QTime: dt = QDateTime(QDate(1899, 12, 30), value.toTime()); break;
    case QMetaType::QString: {
        const QString s = value.toString().trimmed();
        if (s.isEmpty())
            return false;
        // The fixed ISO forms are tried before the locale's, so a stored text such as "2024-03-04"
        // reads the same under every regional setting. The first form that gives a valid date
        // wins.
        dt = QDateTime::fromString(s, Qt::ISODate);
        if (!dt.isValid())
            dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(s, Qt::ISODate);
            if (d.isValid())
                dt = QDateTime(d, QTime(0, 0));
        }
        for (QLocale::FormatType f : {QLocale::ShortFormat, QLocale::LongFormat}) {
            if (dt.isValid())
                break;
            dt = locale.toDateTime(s, f);
            if (!dt.isValid()) {
                const QDate d = locale.toDate(s, f);
                if (d.isValid())
                    dt = QDateTime(d, QTime(0, 0));
            }
        }
        break;
    }
    default: return false;
    }
    if (!dt.isValid())
        return false;
    if (out)
        *out = dt;
    return true;
}

QString PlainText(const QVariant &value, const QLocale &locale)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // The options are changed on a copy because the caller's locale is const. Fifteen digits
        // hide binary rounding: 0.1 + 0.2 prints as 0.3.
        QLocale l = locale;
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        return l.toString(value.toDouble(), 'g', 15);
    }
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        QDateTime dt;
        IsDate(value, locale, &dt);
        QString s = locale.toString(dt.date(), QLocale::ShortFormat);
        if (dt.time() != QTime(0, 0))
            s += QLatin1Char(' ') + locale.toString(dt.time(), QLocale::LongFormat);
        return s;
    }
    default: return value.toString();
    }
}

QString FormatValue(const QVariant &value, const QString &formatName, const ValueFormats &formats)
{
    if (!value.isValid() || value.isNull())
        return QString();
    const bool price = formatName == QLatin1String("DecimalPrice");
    if (price || formatName == QLatin1String("DecimalExt")) {
        // A text that is not numeric leaves this branch without a return and reaches PlainText at
        // the end, so "n/a" in a price field prints as "n/a".
        if (modFunctions::IsNumeric(value))
            return FormatNumber(modFunctions::NumericValue(value),
                                price ? formats.PriceFormat : formats.AmountFormat, formats.Locale);
    } else if (formatName == QLatin1String("Long Date") || formatName == QLatin1String("Short Date")
               || formatName == QLatin1String("Time")) {
        QDateTime dt;
        if (IsDate(value, formats.Locale, &dt)) {
            // A date without a time counts as midnight and prints "00:00:00".
            if (formatName == QLatin1String("Time"))
                return dt.time().toString(QStringLiteral("HH:mm:ss"));
            return formats.Locale.toString(dt.date(), formatName == QLatin1String("Long Date")
                                                          ? QLocale::LongFormat
                                                          : QLocale::ShortFormat);
        }
    }
    return PlainText(value, formats.Locale);
}

QSizeF GetLabelSize(const QString &layoutText)
{
    // A field that is no number, or none that fits, counts as 0 here.
    std::unique_ptr<LayoutLines> read;
    // A layout that cannot be read has the size 0 by 0 instead of raising an error.
    try {
        read = std::make_unique<LayoutLines>(layoutText);
    } catch (const RenderError &) {
        return QSizeF(0, 0);
    }
    qint64 right = 0, bottom = 0;
    for (const ElementLine &line : read->band(LayoutLines::Footer)) {
        // Gives 0 for a field that cannot be read, so one bad field does not stop the measuring of
        // the rest.
        struct Numbers
        {
            const ElementLine &line;
            qint32 number(int i) const
            {
                try {
                    return line.number(i);
                } catch (const RenderError &) {
                    return 0;
                }
            }
        } e{line};
        const QString &kind = line.kind;
        if (kind == QLatin1String("line")) {
            // Sums are made in 64 bits because two large 32-bit fields could overflow.
            right = std::max<qint64>(right, qint64(e.number(4)) + e.number(9));
            bottom = std::max<qint64>(bottom, qint64(e.number(3)) + e.number(10));
        } else if (kind == QLatin1String("label") || kind == QLatin1String("field")
                   || kind == QLatin1String("shape") || kind == QLatin1String("image")
                   || kind == QLatin1String("barcode")) {
            // Fields 4 and 6 add up to the right edge, 3 and 5 to the bottom: 200 and 400 give a
            // right edge of 600.
            right = std::max<qint64>(right, qint64(e.number(4)) + e.number(6));
            bottom = std::max<qint64>(bottom, qint64(e.number(3)) + e.number(5));
        }
    }
    return QSizeF(double(right), double(bottom));
}

}
