#pragma once

#include <QString>
#include <QVariant>

#include <array>
#include <functional>

// A customer's or vendor's address as its record keeps it, in parts (lines 1
// to 4, city, state, postal code, country), and as documents print it: five
// lines. One packing for every place that fills or prints a party's whole
// address (the sales editor's bill-to and ship-to, the payment receipts'
// printed and HTML pages), so that an address reads the same on each.
namespace PartyAddress {

// Lines 1 to 4, city, state, postal code, country.
using Parts = std::array<QString, 8>;
using Lines = std::array<QString, 5>;

// The five address lines packed from the parts. Line 1 is always written;
// lines 2 to 4 of the address follow when present; then city and state, each
// on the next line, or added to the last line after ", " once four lines are
// written; the postal code on the next line; the country on the next line, or
// added to the fifth after ", ". A part of blanks only counts as absent.
// Lines after the last one written keep the texts of `previous`.
Lines packAddress(const Parts &parts, const Lines &previous = {});

// The billing columns of a Customer or Vendor row in the order of Parts,
// comma-separated, for a select list.
QString billingColumns();

// The billing address of a Customer or Vendor row, packed; `column` gives a
// column's value by its name (a null value or a missing row reads as "").
Lines billingLines(const std::function<QVariant(const QString &column)> &column);

}
