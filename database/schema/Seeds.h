#pragma once

#include "platform/ado/Connection.h"

#include <QList>
#include <QStringList>
#include <QVariantList>

// Standard rows of the reference tables. Every routine writes through
// parameterised statements of the program's connection that run unchanged on
// SQLite and PostgreSQL, and throws ado::Error when a statement fails.
namespace Seeds {

// Rows written into one table when it holds none.
struct TableSeed
{
    QString table;
    QStringList columns;
    QList<QVariantList> rows;
};

// The twelve item kinds; a name's position (from 1) is the kind's code.
const QStringList &itemTypeNames();

// The reference seeds in the order they run after the item kinds: Status,
// ShipMethod, SalesTaxCode, PaymentTerms, PaymentMethod, JobType, JobStatus,
// CustomerType, Comments.
const QList<TableSeed> &referenceSeeds();

// Rows the schema upgrade writes itself into empty tables: the home currency,
// the return ticket statuses, the company row and location 1.
const QList<TableSeed> &upgradeRows();

// Writes the twelve kind names into the first twelve rows of ItemType in key
// order, adding rows as needed; rows beyond the twelfth keep their names.
// Runs at every connection, since the positions are the kind codes.
void SeedItemTypes(ado::Connection &db);

// Inserts the seed's rows when its table is empty; a table holding any row is
// left alone. Throws when the table cannot be counted or an insert fails.
void seedWhenEmpty(ado::Connection &db, const TableSeed &seed);

void SeedStatuses(ado::Connection &db);
void SeedShipMethods(ado::Connection &db);
void SeedSalesTaxCodes(ado::Connection &db);
void SeedPaymentTerms(ado::Connection &db);
void SeedPaymentMethods(ado::Connection &db);
void SeedJobTypes(ado::Connection &db);
void SeedJobStatuses(ado::Connection &db);
void SeedCustomerTypes(ado::Connection &db);
void SeedComments(ado::Connection &db);

// All ten seed routines in their fixed order; stops at the first failure.
void seedReferenceTables(ado::Connection &db);

// The upgrade's own rows (see upgradeRows), each only into an empty table,
// and location 1 named "_Company".
void writeUpgradeRows(ado::Connection &db);

// The INSERT text of a seed with "?" placeholders.
QString insertText(const TableSeed &seed);

}
