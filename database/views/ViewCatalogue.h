#pragma once

#include "platform/ado/AdoTypes.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The saved views of every database: the catalogue of their names, their
// statement text for each engine, the views each one reads, and the lists
// that fix in which order they are created.
//
// Every quantity on hand, on order and allocated and every paid amount and
// balance is read from these views; nothing of the kind is stored. Lists,
// editors, previews and reports select them by name and column, so names,
// columns and column order are an interface: the SQLite text (database
// files) and the PostgreSQL text (server databases) of a view return the same
// rows with the same columns in the same order, except where a view's entry
// says that the two kinds differ on purpose.
namespace ModuleSQL {

struct ViewInfo
{
    QString name;
    QString sqliteText;     // whole CREATE VIEW statement for a database file
    QString postgresText;   // whole CREATE VIEW statement for a server database
    QStringList reads;      // views this one reads (tables are not listed)
    QStringList columns;    // result columns in order, canonical spelling
    bool fromTemplate = false; // a database file must already hold it
};

// Every view in creation order: no view stands before a view it reads.
const QList<ViewInfo> &views();
// Tells the data layer the type of the views' computed quantities and
// amounts (a database file gives them none).
void registerComputedTypes();
// Case-insensitive lookup; nullptr when the name is not a view.
const ViewInfo *view(const QString &name);
// Catalogue names in creation order.
QStringList viewNames();

// The whole CREATE VIEW statement of a view for an engine: the server takes
// the PostgreSQL text, every other engine the SQLite text.
// Empty for an unknown name.
QString ViewText(const QString &name, ado::Engine engine);
QString viewText(const QString &name, ado::Engine engine);

// The Stock view as a source to read every item at once, named Stock in the
// select that reads it ("select Stock.* from " + wholeStockSource(server)):
// on a database file a select of the view's rows and columns that totals
// each line table once, grouped by item, and joins the totals to the items;
// on a server the view's own joins, with the quantity invoiced of the order
// lines read from the invoice lines made from orders only. A read narrowed by
// a condition reads the view instead, which sums the lines of the items asked
// for only.
QString wholeStockSource(bool server);

// The Stock view's rows and columns read item by item from Product:
// "select " + columns + " from " + from, with the item key Product.ProductKey
// (CustomerKey in the rows). Read in the order of the key (or of an index of
// Product), the first rows come before any other item is summed; a condition
// on Product.ProductKey reads the items after a key (pages on a server).
struct StockByItem
{
    QString columns;
    QString from;
};
StockByItem stockByItem(bool server);

// Dependency level: 0 reads tables only, otherwise one more than the highest
// level of the views it reads.
int dependencyLevel(const QString &name);
// Views that read this one, directly or through others, in creation order.
QStringList dependants(const QString &name);
// The given names put in creation order (unknown names are dropped).
QStringList inCreationOrder(const QStringList &names);

// Creation-order lists.
// New server database: every view of the catalogue, in creation order.
QStringList newServerDatabaseViews();
// "Update old Database " command: the views recreated after a successful
// connection, then those recreated whether connected or not.
QStringList updateOldDatabaseConnectedViews();
QStringList updateOldDatabaseAlwaysViews();
// Schema upgrade: the views recreated for stored versions below 2.5.5 (in
// this order), and the views created when missing at the end of the column
// additions (in this order; ReorderReport only on a server database).
QStringList upgradeRecreateBelow255Views();
QStringList upgradeCreateWhenMissingViews(bool server);
// Views a database file must already hold because the upgrade does not
// create them there; the template database file holds every view.
QStringList templateViews();

// Canonical spelling of every name a view returns (view columns and aliases),
// keyed by the lower-case form: PostgreSQL returns unquoted names folded to
// lower case and the recordset restores them from this dictionary. A few
// names are spelled differently by different views (OnHand, onHand, Onhand);
// the dictionary keeps the first, ViewInfo::columns has each view's own.
const QHash<QString, QString> &viewColumnSpellings();

}
