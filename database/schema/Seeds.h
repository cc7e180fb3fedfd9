#pragma once

#include "database/schema/SqlRunner.h"

#include <QList>
#include <QStringList>
#include <QVariantList>

// Standard rows of the reference tables. Every routine writes through
// parameterised statements that run unchanged on SQLite and PostgreSQL.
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
bool SeedItemTypes(SqlRunner &db);

// Inserts the seed's rows when its table is empty; a table holding any row is
// left alone. False when the table cannot be counted or an insert fails.
bool seedWhenEmpty(SqlRunner &db, const TableSeed &seed);

bool SeedStatuses(SqlRunner &db);
bool SeedShipMethods(SqlRunner &db);
bool SeedSalesTaxCodes(SqlRunner &db);
bool SeedPaymentTerms(SqlRunner &db);
bool SeedPaymentMethods(SqlRunner &db);
bool SeedJobTypes(SqlRunner &db);
bool SeedJobStatuses(SqlRunner &db);
bool SeedCustomerTypes(SqlRunner &db);
bool SeedComments(SqlRunner &db);

// All ten seed routines in their fixed order; stops at the first failure.
bool seedReferenceTables(SqlRunner &db);

// The upgrade's own rows (see upgradeRows), each only into an empty table,
// and location 1 named "_Company".
bool writeUpgradeRows(SqlRunner &db);

// The INSERT text of a seed with "?" placeholders.
QString insertText(const TableSeed &seed);

}
