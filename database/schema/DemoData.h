#pragma once

class QString;

namespace ado {
class Connection;
}

// The demo database: a small trading and assembling business with locations,
// customers, vendors, items of every kind (a group and an assembly with their
// components among them) and a few documents of each kind whose receipt and
// issue lines leave no location with negative stock.
namespace DemoData {

// Fills a freshly created and seeded database file through its connection.
// False on the first failing statement, with its message in *error.
bool fill(ado::Connection &db, QString *error);

}
