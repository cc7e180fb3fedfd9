/*
 * Reads a loosely typed value as a date and decides whether a click dismisses the picker. No state
 * is kept here, and an unreadable value falls back to the caller's today.
 */
#include "core/CalendarRules.h"

#include <QDateTime>
#include <QLocale>

namespace CalendarRules {

QDate dateOf(const QVariant &value, const QDate &today)
{
    if (!value.isValid() || value.isNull())
        return today;
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().isValid() ? value.toDate() : today;
    case QMetaType::QDateTime:
        return value.toDateTime().isValid() ? value.toDateTime().date() : today;
    default:
        break;
    }
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return today;
    const QString datePart = text.section(QLatin1Char(' '), 0, 0).section(QLatin1Char('T'), 0, 0);
    for (const QString &format : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("M/d/yyyy"), QStringLiteral("M/d/yy")}) {
        QDate d = QDate::fromString(datePart, format);
        if (d.isValid()) {
            // A two-digit year is read as 19yy, so years before 1930 move up a century: 3/5/24
            // becomes 2024, while 3/5/45 stays 1945.
            if (format.endsWith(QLatin1String("yy")) && !format.endsWith(QLatin1String("yyyy")) && d.year() < 1930)
                d = d.addYears(100);
            return d;
        }
    }
    const QDate local = QLocale().toDate(text, QLocale::ShortFormat);
    return local.isValid() ? local : today;
}

bool closesOnClick(const QRect &window, const QPoint &mouse, bool leftButtonDown)
{
    if (!leftButtonDown)
        return false;
    // The edges count as inside: with left 100 and width 200, x from 100 to 300 keeps the picker
    // open.
    return mouse.x() < window.left() || mouse.x() > window.left() + window.width()
        || mouse.y() < window.top() || mouse.y() > window.top() + window.height();
}

}
