#pragma once

#include <QDate>
#include <QPoint>
#include <QRect>
#include <QVariant>

// Rules of the date picker that need no window.
namespace CalendarRules {

// The date a written TekDate value stands for: a date, a date-time or a text
// that reads as a date gives that date; Null, an empty text or a text that is
// no date gives today.
QDate dateOf(const QVariant &value, const QDate &today);

// True when the left button is down and the mouse lies outside the window's
// rectangle (screen pixels): the picker then closes as Cancel.
bool closesOnClick(const QRect &window, const QPoint &mouse, bool leftButtonDown);

}
