#pragma once

#include "platform/ado/Connection.h"
#include "reports/ReportCatalogue.h"

#include <QDate>
#include <QVariant>

#include <array>
#include <vector>

// From the twelve column slots of a report to its rows.
//
// Every typed value goes into the statement as a bound parameter: text as
// text (Like as "%" + value + "%"), numbers parsed strictly (a value that is
// no number counts as 0), dates as date values. The filter text printed on
// the report shows the values as the user typed them.
//
// A grouped report is read as two statements: the groups (the distinct
// values of the grouping column, limited only by the condition of the
// grouping slot) and the rows (every other condition, in sort order); the
// rows are put into their groups here and a group left without rows is
// dropped.
namespace Reports {

struct ReportSlot
{
    int field = 0;                    // entry of the report's field list, 0 "Nothing"
    QString op = QStringLiteral("All"); // operator text
    QString from;                     // first value box
    QString to;                       // second value box
    bool show = false;
    bool sum = false;
};

struct ReportSetup
{
    const ReportInfo *report = nullptr;
    QList<ReportField> fields;
    std::array<ReportSlot, SlotCount> columnSlots;
    int groupSlot = -1;
    int sortSlot = -1;
    int location = 0; // chosen location of the location report, 0 none (every location)

    // The slot's field; the "Nothing" entry for an entry outside the list.
    const ReportField &fieldOf(int slot) const;
    // The setup of a freshly chosen report: slot i on entry i, "All".
    static ReportSetup forReport(const ReportInfo &report, const QHash<int, QString> &itemCaptions = {});
};

// The setup as the user may run it: a slot on a field the user may not see
// (a cost or purchase price without the rights for it) counts as "Nothing":
// no column, condition, filter text, total, grouping or sorting. The entry
// numbers the other slots hold stay as they are, and so does what the
// settings file keeps: a layout saved by one user runs for another with
// what that user may see.
ReportSetup shownTo(const ReportSetup &setup, const Module1::UserRights &user);

// The condition of one slot: SQL with ? placeholders, its values, and the
// piece of the filter text (each piece ends in "; ").
struct Condition
{
    QString sql;
    QVariantList params;
    QString filterPiece;
};

// A date typed in a box ("03/15/2024", "3/15/24", "2024-03-15"); invalid when it is none.
QDate parseDate(const QString &text);
// A number typed in a box, parsed strictly; ok false when it is none.
double parseNumber(const QString &text, bool *ok);

// Text comparisons, grouping and sorting ignore case on both engines (a
// view's computed text column has no case-blind collation of its own on a
// database file).
Condition slotCondition(const ReportField &field, const ReportSlot &slot, ado::Engine engine);

struct QueryPlan
{
    QStringList conditions;   // other slots' conditions, in slot order
    QVariantList params;
    QString groupCondition;   // the grouping slot's condition
    QVariantList groupParams;
    QString sortColumn;
    QString sortTerm;    // the sort column as ORDER BY takes it
    QString filterText;
    bool grouped = false;
    QString groupColumn;
    QString groupCaption;
    QString groupTerm;   // the grouping column as GROUP BY and ORDER BY take it

    QString whereText() const; // " Where a AND b", or ""
};

QueryPlan planQuery(const ReportSetup &setup, ado::Engine engine);

// The stock at one location (every location for key 0): every item of the
// stock-keeping kinds with its Product columns, SumToDayReceiv, SumQuantity,
// OnHandL, IType, CostValueL and the editing user's UserName. Lines count
// when their status is 0 or none.
QString locationStockQuery(int location, QVariantList *params);

// What a report reads from: its view, or the location stock query as a
// derived table named LocStock.
QString reportSource(const ReportSetup &setup, QVariantList *params);

// The rows of a run.
struct ReportData
{
    struct Group
    {
        QVariant value;
        std::vector<qsizetype> rows;
    };

    ado::QueryResult rows;
    bool grouped = false;
    QString groupColumn;
    QString groupCaption;
    std::vector<Group> groups; // grouped only, in grouping order; no empty group
    QString filterText;
    // The Location column of the inventory report, by row ("" for none).
    int locationColumn = -1;
    std::vector<QString> locationText;

    qsizetype rowCount() const { return rows.rows; }
    int column(const QString &name) const;
    QVariant value(qsizetype row, int column) const;
    QVariant value(qsizetype row, const QString &name) const { return value(row, column(name)); }
};

// Runs the report; throws ado::Error when the engine fails.
ReportData runReport(const ReportSetup &setup, const ado::ConnectionPtr &connection);

// The Location column: for each row, the item's quantity at every location
// where it is not 0, "Main: 5, Back: 3" in Warehouse key order.
void fillLocationColumn(ReportData &data, const ado::ConnectionPtr &connection);

// The export query of the CSV file.
struct ExportQuery
{
    enum Status { Ok, NoFields, Empty };
    Status status = NoFields;
    QString sql;
    QVariantList params;
    QStringList columns;
    QStringList captions;
    QString captionLine() const { return captions.join(QLatin1Char(',')); }
};

inline const QString ReportIsEmpty = QStringLiteral("Report is empty");

ExportQuery buildExportQuery(const ReportSetup &setup, ado::Engine engine);

}
