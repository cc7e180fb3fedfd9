#pragma once

#include <QString>

// The status line of a document that payments were applied to. Such a
// document keeps its party (customer or vendor) whatever is still owed; the
// line says why, in words that fit what is owed: "This Invoice was already
// paid" once nothing is owed on it, "Payments were already applied to this
// Invoice" while some of it still is.
namespace PaidStatus {

// The line of the document named `document` ("Invoice", "Order", "POrder",
// "Receiving List") with that total and balance due (the balance the totals
// give once the payments are in). What is owed is the balance in the
// direction of the total (a return's total and balance are negative), at the
// amounts' decimals (Module1::AmountDecimals) and rounded as the balance box
// shows it (Money::text): nothing owed, or more paid than the total, reads as
// paid.
QString statusLine(const QString &document, double total, double balanceDue);

// Whether `text` is either line of the document named `document`.
bool isStatusLine(const QString &text, const QString &document);

}
