#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// Tables read from files: comma-separated text and the sheets of
// spreadsheet workbooks (.xls through libfreexl, .xlsx from its zip
// entries). Each gives named columns and rows of values: a text, a number
// (double, spreadsheets only) or Null for an empty cell.
namespace TableFiles {

struct Table
{
    QStringList columns;
    QList<QVariantList> rows; // every row has columns.size() values
};

// Files larger than this, and workbook parts that unpack larger, are not read.
constexpr qint64 MaxFileBytes = 256LL * 1024 * 1024;

// Comma-separated text. With header, the first line names the columns,
// verbatim (blanks included; an empty name becomes F<n>); without, the
// first line is data and the columns are F1, F2, ... Fields in double
// quotes may hold commas, line breaks and doubled quotes. UTF-8 (with or
// without a byte order mark) or else Windows-1252. An empty field is Null.
bool readCsv(const QString &path, bool header, Table &out, QString *error = nullptr);
bool readCsvText(const QByteArray &bytes, bool header, Table &out, QString *error = nullptr);

// A text cell as every comma-separated file of the program writes it. Text
// that a spreadsheet would take for a formula (it begins with =, +, -, @, a
// tab or a carriage return) gets a leading apostrophe, the usual mark of
// "text, not a formula"; so does text that already begins with apostrophes
// before such a character, so that reading gives back exactly what was
// written. A plain number ("-5", "+1.25", "-2e3") is left as it is.
QString csvCellText(const QString &text);
// The reverse, applied by readCsv and readCsvText to every field: one
// leading apostrophe is taken from a field that csvCellText marked.
QString csvCellValue(const QString &field);

// The sheet names of a workbook, in workbook order (empty on failure).
QStringList sheetNames(const QString &path, QString *error = nullptr);
// A sheet: its first row names the columns, the rest are the rows.
bool readSheet(const QString &path, const QString &sheet, Table &out, QString *error = nullptr);

}
