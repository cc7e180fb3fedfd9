#pragma once

#include "platform/ado/AdoTypes.h"
#include "platform/ado/BoundValues.h"

#include <QList>
#include <QString>
#include <QVariantList>

namespace ado {

// Checks of the text values bound to a statement, made alike on both engines
// before anything reaches the engine:
//   - a text holding a NUL character is refused (the server's client library
//     would cut it there and match or store a shorter text; the database file
//     would store it whole);
//   - a text written into a column longer than the column's declared size is
//     refused with a message naming the field (the database file does not
//     enforce sizes, the server's case-insensitive text has none).
// The declared sizes are registered by the schema; columns not registered
// (tables of tests, expressions) are not size-checked.
namespace TextChecks {

// What a "?" placeholder stands for, when the statement shows it: the column
// compared with it or written with it, and for an INSERT or UPDATE the table.
struct Target
{
    QString table;  // only for values written by INSERT … VALUES or UPDATE … SET
    QString column; // "" when the placeholder is part of an expression
};

// One entry per "?" of the text, in order (string literals, quoted names and
// comments are skipped).
QList<Target> parameterTargets(const QString &sql);

// Registers the declared size of a text column (case-insensitive names).
void registerTextSize(const QString &table, const QString &column, int size);
// The routine that registers the sizes of the program's schema: run once,
// before the first value is checked, whatever opened the connection. The
// schema's own code installs it when the program starts.
void setSizeSource(void (*registerAll)());
// The registered size; 0 when none is known.
int textSize(const QString &table, const QString &column);
// Registers a text column without a size limit (a memo), so that a result
// column read from it is reported without a size limit on every engine.
void registerLongText(const QString &table, const QString &column);
bool isLongText(const QString &table, const QString &column);

// The names of the schema's date columns: a database file returns a date
// computed by an expression (a Max of dates in a view) as text, where the
// server returns a timestamp; a result column of such a name is read as a
// date on both.
void registerDateName(const QString &column);
bool isDateName(const QString &column);

// The type of a saved view's computed column (a sum, a difference of sums),
// as the server reports it from the view's expression: a database file
// declares no type for it, and the type would otherwise follow the first
// value read (a whole 0 for an item without movements). A result column of
// that name, computed by an expression and read from a statement that names
// the view, is read with this type on a database file.
void registerComputedType(const QString &view, const QString &column, int type);
// The registered type; 0 when none is. viewsOf: the views with a computed
// type registered for the column name.
int computedType(const QString &view, const QString &column);
QStringList viewsWithComputedType(const QString &column);

// The columns of a table or a saved view as it spells them: the server
// folds them to lower case, and the dictionary of spellings holds one
// spelling for each name (a table's "Salesperson", a view's "SalesPerson").
void registerColumnSpellings(const QString &relation, const QStringList &columns);
// The table's or view's spelling of its column; "" when none is registered.
QString columnSpelling(const QString &relation, const QString &column);

// Throws Error when a value breaks a rule above; `source` is the engine's
// error source. Cheap when no text value is longer than every registered size.
void check(const QString &sql, const QVariantList &params, const QString &source);
void check(const QString &sql, const BoundValues &values, const QString &source);

}

}
