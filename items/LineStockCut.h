#pragma once

// What a document line that takes stock out keeps when its stock check
// finds less than it asks for: the one rule of the invoice, the sales
// receipt, the work order, the transfer and the till.
//
// With "Don't allow negative stocks" on in the company options, the line
// is cut to what it may take, and never below 0: a location that holds
// less than nothing (stock sold while the option was off) gives the line 0,
// not a negative quantity, which would put stock back and turn the sale
// into a credit. A line that asks for less than nothing (a return) keeps
// its own quantity: it takes nothing out. With the option off, the line
// keeps what it asks for (the check only tells).
namespace LineStockCut {

// True when the company options forbid negative stock.
bool active();

// The quantity the line keeps when it asks for `asked` and `available` is
// what it may take (asked above available): the cut with `cut` true, else
// `asked`.
double kept(double asked, double available, bool cut);

// The same, with the company options read now.
double kept(double asked, double available);

}
