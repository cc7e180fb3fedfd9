#pragma once

#include "core/Session.h"

#include <QString>
#include <vector>

// The rights the commands of the master lists (items, customers, vendors)
// need beyond the right to see the list. A command that adds records of a
// kind needs the kind's New right, one that changes or deletes them its Edit
// right, and an import the import right as well. A merge deletes one record
// and rewrites every document that names it: it needs the kind's Edit right
// and the Edit right of each kind of document it rewrites. A command that
// writes nothing needs nothing here.
//
// The list's menu offers a command only with these rights, and the command
// itself refuses to run without them, however it is reached.
namespace CommandRights {

using Rights = std::vector<Module1::Right::Id>;

// By the list's regim ("Product", "Customer", "Vendor") and the name of the
// list routine the command runs ("MergeProducts", "mnuImport_Click" …), or
// the main window's commands of the item list ("BulkAssemblies",
// "frmRangeEntry").
Rights ofListCommand(const QString &regim, const QString &routine);

// Whether the user holds every right of the list (by default the user
// logged in).
bool allowed(const Rights &rights, const Module1::UserRights &user);
bool allowed(const Rights &rights);
bool listCommandAllowed(const QString &regim, const QString &routine);

// What the shop pays for its items, as a report, list, export or window
// shows it: the item's cost and what is worked out from it (values and
// amounts at cost, profit), or a purchase price (the vendor price, what a
// receipt or purchase order line paid).
enum class Price { None, Cost, Purchase };

// Whether the user may see a price of that sort: a cost needs the Cost
// right, a purchase price the Cost right and the Vendor price right. Every
// place that shows, prints or exports such a figure asks here.
bool priceShown(Price price, const Module1::UserRights &user);
bool priceShown(Price price);

// Whether the user logged in may see costs (the item's cost and what is
// worked out from it).
bool costsShown();

}
