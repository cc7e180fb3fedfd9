#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>

// Money amounts: one rounding and one text for every place that stores or
// shows an amount (editors, lists, printed pages, HTML pages, exports), so
// that a stored amount reads the same everywhere, to the cent.
namespace Money {

// The value at the given decimals, halves to even. A value whose decimal
// form ends in an exact half (427.635) counts as the half even where its
// binary form lies a hair below it.
double roundHalfEven(double value, int decimals);

// The value at the given decimals, halves away from zero, as a number format
// shows it (the same near-half rule as above).
double roundHalfAway(double value, int decimals);

// The value rounded as a number format shows it (halves away from zero) and
// written with exactly `decimals` decimals, with the locale's group
// separators when `grouped`; never "-0.00". Stored amounts are already at the
// amount decimals (halves to even), so they show as stored.
QString text(double value, int decimals, const QLocale &locale = QLocale(), bool grouped = true);

// An amount at the company's amount decimals (Module1::AmountDecimals).
QString amountText(double value, const QLocale &locale = QLocale(), bool grouped = true);
// The same for a stored value: Null, empty or non-numeric text give "".
QString amountText(const QVariant &value, const QLocale &locale = QLocale(), bool grouped = true);

}
