#pragma once

#include "platform/ado/Recordset.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// The files of the master lists (customers, vendors, items): the CSV export
// that the table import reads back, the renaming of items from such a file,
// and the XML rowset files of a whole table or of the assembly components.
// Every value read from a file reaches the database as a bound parameter;
// each run that writes is one transaction.
namespace Module1 {

// The rows of rs from its current position as CSV text: with header the
// column names in double quotes, then every value in double quotes with its
// quotes doubled (Null as nullText), values separated by commas, rows by
// CR LF, no line break after the last row. Numbers are written with a point
// and flags as the numbers stored; dates as "yyyy-MM-dd HH:mm:ss". The
// recordset itself is not changed.
QString RecordsetToCsv(ado::Recordset &rs, bool header, const QString &nullText);

}

namespace ListFiles {

// One value as the CSV export writes it inside its quotes (quotes not yet
// doubled); text that a spreadsheet would run as a formula is marked with a
// leading apostrophe (TableFiles::csvCellText), which the import takes off.
QString csvText(const QVariant &value, const QString &nullText);

// ---- CSV export -------------------------------------------------------------

// The header names of a kind's export ("Customer", "Vendor" or "Product");
// the item columns the user's rights hide in the item list are left out.
QStringList exportColumns(const QString &kind);
// The query that reads them, the columns in that order.
QString exportQuery(const QString &kind);
// The export file's text of the kind's whole table, followed by one CR LF.
QByteArray exportCsv(const QString &kind);
// Writes it to path; false with *error set when the file cannot be written.
bool writeExportCsv(const QString &kind, const QString &path, QString *error);

// ---- renaming items ----------------------------------------------------------

inline const QString NotCorrectCsv = QStringLiteral("It's not a correct csv file");
struct RenameResult
{
    bool correctFile = false;   // false: the file's last column is not ProductKey (nothing changed)
    int updated = 0;
};
// Renames the items of a CSV file whose last column is ProductKey: each row's
// ProductName becomes the item's name, and its FullName the name (for a
// sub-item the parent's FullName, ":" and the name; the sub-items of a
// renamed item follow). A row whose new FullName some item already had
// before the run, with a blank name, or with a key that is no number or no
// item is skipped. One transaction; throws ado::Error (nothing changed then)
// or std::runtime_error when the file cannot be read.
RenameResult renameItems(const QString &path);
QString renameMessage(int updated);

// ---- XML rowset files ------------------------------------------------------------

inline const QString TableEmpty = QStringLiteral("The table is empty!");
inline const QString WrongXml = QStringLiteral("Wrong XML file!");
inline const QString EmptyXml = QStringLiteral("The XML file is empty!");
inline const QString ReceivingQuestion =
    QStringLiteral("You have stocks for  items.Do you want to create initial receiving?");

// The rows a table file holds: every column of the kind's table (items with
// their quantity on hand as On_Hand, without the columns the user's rights
// hide in the item list).
QString tableExportQuery(const QString &kind);
// One row per component line: PKey, AssemblyName, PartName, Quantity.
QString assemblyExportQuery();
// Writes the rows of the query as a rowset file. False without rows (no
// file is written then); throws ado::Error or std::runtime_error.
bool writeRowsetFile(const QString &query, const QString &path);

enum class ReadOutcome { Read, Wrong, Empty };
// Reads a rowset file: Wrong when it is no well-formed rowset (or declares a
// document type, or passes the size limit), Empty without rows.
ReadOutcome readRowsetFile(const QString &path, ado::RecordsetPtr &rows);
constexpr qint64 MaxRowsetFileBytes = 64ll * 1024 * 1024;

// True when a table file suits the kind: its first column's name holds the
// kind, letter case counting ("CustomerKey" holds "Customer").
bool suitsKind(ado::Recordset &rows, const QString &kind);

struct ImportResult
{
    int added = 0;
    bool stockColumn = false;   // the file had On_Hand (items)
};
// Adds the file rows the table lacks (items by ProductName, customers and
// vendors by the value of the file's second column against the table's
// second column), copying the file's columns of the same names except the
// table's key. Items: On_Hand becomes the new item's Stock, and an item with
// a stock is staged for the initial receiving (Batch -99, its location in
// ListId). One transaction; throws ado::Error (nothing added then).
ImportResult importTable(const QString &kind, ado::Recordset &rows, const std::function<void(int, int)> &progress = {});

struct AssemblyResult
{
    int found = 0;    // rows whose assembly exists (the status count)
    int added = 0;    // component lines written
};
// Adds a ProductSet line for every file row whose assembly and part are
// items; a file imported twice adds its lines twice. One transaction.
AssemblyResult importAssemblies(ado::Recordset &rows, const std::function<void(int, int)> &progress = {});

QString importQuestion(int rows);

}
