#pragma once

#include "items/PriceMethods.h"
#include "items/ProductEditor.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Tools that change many items at once: assemblies from a file of titles,
// items from a range of bar codes, and the repricing of the sales prices.
// Each writes in one transaction: a failure leaves the items as they were.

// Comma-separated values (RFC 4180): fields separated by commas, a field in
// double quotes may hold commas, line breaks and doubled quotes; lines end in
// CR LF, LF or CR. The bytes are UTF-8 (with or without a byte order mark),
// or Windows-1252 when they are not valid UTF-8.
namespace Csv {
QList<QStringList> parse(const QString &text);
QList<QStringList> parseBytes(const QByteArray &bytes);
// Reads a file; false with *error set when it cannot be read.
bool readFile(const QString &path, QList<QStringList> *rows, QString *error);
}

namespace Module {
// A proposed item name for a title: the title trimmed, "&amp;" made "&",
// commas, full stops, semicolons, colons, quotation marks, apostrophes and
// blanks removed, cut to its shortest prefix of 15 to 50 characters that no
// item's FullName holds. Empty when every such prefix is taken.
QString UnusedProductName(const QString &title);
}

namespace BulkAssemblies {
inline const QString Title = QStringLiteral("BulkAssemblies");
inline const QString NoComponents = QStringLiteral("Define components for new assemblies");
inline const QString UpdateQuestion = QStringLiteral(
    "You have some of these titles in your database. Do you want to modify them and assign these components to "
    "existing assemblies?");

struct Input
{
    QStringList titles;               // the first column of every file row
    QList<ComponentRow> components;   // rows with an empty name are left out
    double cost = 0, vendorPrice = 0, salesPrice = 0;
    QString department;               // given to the assemblies when not blank
};
struct Outcome
{
    bool done = false;                // false: nothing was written (message says why)
    int added = 0, changed = 0;
    QString message;
    bool critical = false;
};
// The titles' first column of a file's rows.
QStringList TitlesOf(const QList<QStringList> &rows);
// Creates an assembly for each new title and, when askUpdate answers Yes
// (asked once, before anything is written, when some titles are existing
// items' descriptions), turns those items into assemblies with the same
// components and prices.
Outcome Create(const Input &input, const std::function<bool(const QString &question)> &askUpdate);
QString OutcomeMessage(int added, int changed);
}

namespace RangeEntry {
struct Check
{
    QString message;                  // "" when the boxes are fine
    QString focus;                    // "name", "from" or "to"
};
// The checks of "&OK" in their order (pbRegim "", "Multi" or "POS").
Check Validate(const QString &regim, const QString &itemName, const QString &from, const QString &to);

struct Outcome
{
    int added = 0;
    QString report;                   // the lines of the report box (CR LF after each)
    QString reportLine;               // "It is added N items."
};
// Creates one item per bar code of the range, named itemName + " " + n with
// the next free numbers.
Outcome CreateItems(const QString &itemName, const QString &from, const QString &to);
}

namespace Repricing {
inline const QString AllDepartments = QStringLiteral("All departments");
inline const QString Question = QStringLiteral("Do you want to change all sales prices using  these percents?");
inline const QString Title = QStringLiteral("Repricing");
// (100 + percent) / 100 of a box's text (not a number: 0 %).
double Factor(const QString &percentText);
bool AllUnchanged(const double factors[4]);
// Multiplies the four sales prices of every item of the department and its
// sub-departments (blank or "All departments": every item) by the factors
// and rounds them by the rule; returns the number of items of the set.
// Throws ado::Error; nothing is written then.
int Run(const double factors[4], const QString &department, const modFunctions::Rounding &rounding);
QString DoneMessage(int count);
}
