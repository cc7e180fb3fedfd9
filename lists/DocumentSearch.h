#pragma once

#include "core/SqlCondition.h"
#include "platform/ado/Recordset.h"

#include <QDate>
#include <QList>
#include <QString>

// The search of the document lists (their Find command) without widgets.
// The typed text never becomes part of a statement or a filter text: the
// server condition binds it, and the lists held in memory compare it there.
//
//  - A list of at most one row is scanned field by field (every field but
//    the first, numbers compared in the form "0.00").
//  - Otherwise the matching rows are those where any visible, non-Boolean
//    column matches: date columns by equality with a typed m/d/yyyy date,
//    number columns by equality with a typed number, all others by
//    containment (or equality with "Exact match"), ignoring case. On a list
//    held in memory the next match after the current row becomes current,
//    wrapping to the first; a paged server list fetches its pages under the
//    same condition instead.
namespace DocumentSearch {

// A column of the list: its field, data type code and whether the grid shows it.
struct Column
{
    QString name;
    int type = 0;
    bool visible = true;
};

// The type groups the search tells apart.
enum class Group { Boolean, Number, Date, Other };
Group groupOf(int type);

// The columns of a recordset, each visible unless hidden[i] says otherwise.
QList<Column> columnsOf(const ado::Recordset &rs, const QList<bool> &hidden = {});

// The typed text as a date when it splits at "/" into exactly three parts,
// the third of four characters, and reads as month/day/year; else invalid.
QDate typedDate(const QString &text);

// The text a field shows to the small-list scan: numbers (and Booleans)
// as "0.00", everything else as text.
QString scanText(const QVariant &value, int type);

// The scan of a list of at most one row: the row (0) when any field but the
// first matches, else -1.
int scanSmallList(ado::Recordset &rs, const QString &text, bool exact);

// True when one row's values (in column order) meet the search.
bool rowMatches(const QList<Column> &columns, const QList<QVariant> &values, const QString &text, bool exact);

// The rows (0-based, in list order) that meet the search.
QList<int> matchingRows(ado::Recordset &rs, const QList<Column> &columns, const QString &text, bool exact);

// The row a repeated search moves to from `current`: the next match after
// the current row when the current row is a match and not the last one,
// otherwise the first match; -1 when nothing matches.
int nextMatch(const QList<int> &matches, int current);

// The server condition of the search: one term, its pieces joined by OR,
// every typed value bound. Empty when no column can take part.
// "FullName" and "ShipTo4" are compared with their blanks removed (on both
// sides) unless "Exact match" is set.
//
// A column listed in `joined` is a column of another table that the list's
// view joins by key (the party's FullName): its blank-free test runs on that
// table and picks the keys, instead of being worked out again on every
// document row. The rows found and the condition's text form are the same.
struct JoinedColumn
{
    QString column;    // the list's column ("FullName")
    QString keyColumn; // the list's column holding the joined key ("Customer")
    QString table;     // the joined table ("Customer")
    QString tableKey;  // its key column ("CustomerKey")
};
SqlCondition serverCondition(const QList<Column> &columns, const QString &text, bool exact,
                             const QList<JoinedColumn> &joined = {});

}
