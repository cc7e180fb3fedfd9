#pragma once

#include "platform/ado/Connection.h"

#include <QString>
#include <QStringList>

// Creates, drops and replaces the saved views of the catalogue on a database
// of either engine, through the program's connection. A database file
// (SQLite) lets a view be dropped while other views read it; they resolve it
// again by name once it is back. A server database (PostgreSQL) refuses
// that, so a view is dropped together with every view that reads it, and
// those that were there are created again afterwards, in catalogue order.
//
// Inside an open transaction every statement runs in a savepoint of its own,
// so that a failed statement does not abort the server's transaction. Each
// routine registers the spelling of every view and view column with the
// connection layer first, so that a server database gives them back in their
// canonical spelling.
namespace ViewInstaller {

// Registers the names of the views and their columns with the connection
// layer (canonical spelling of names the server folds to lower case).
void registerViewNames();

// Whether a view of that name exists (names compared without case).
bool hasView(ado::Connection &c, const QString &name);
// Creates one view of the catalogue with the text of the connection's engine.
bool createView(ado::Connection &c, const QString &name, QString *error = nullptr);
// Creates the views in the order given; stops at the first failure.
bool createViews(ado::Connection &c, const QStringList &names, QString *error = nullptr);
// Creates those of the views that are missing, in the order given.
bool createMissingViews(ado::Connection &c, const QStringList &names, QString *error = nullptr);
// Drops a view when present. On a server database the views that read it go
// with it; `dropped` receives those of them that existed, in creation order.
bool dropView(ado::Connection &c, const QString &name, QStringList *dropped = nullptr, QString *error = nullptr);
// Drops the view when present, creates it again, and on a server database
// creates again every view that was dropped with it.
bool replaceView(ado::Connection &c, const QString &name, QString *error = nullptr);
// Replaces the views in the order given.
bool replaceViews(ado::Connection &c, const QStringList &names, QString *error = nullptr);
// Every view of the catalogue, dropped first when present, in creation
// order: what the template database file and a fresh database hold.
bool installAllViews(ado::Connection &c, QString *error = nullptr);

}
