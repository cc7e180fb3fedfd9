#pragma once

#include "platform/TableFiles.h"
#include "platform/ado/Recordset.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// Rows of a file written into a master table (customers, vendors or items)
// by a key column: import (CSV; rows with a known key are updated, the rest
// added), update (spreadsheet; only rows whose key exists change) and add
// (spreadsheet; every row becomes a new record, a taken key gets "#1", "#2"
// ...). Each run is one transaction: a failure leaves the table as it was.
// A value that does not fit its column (a number column given "12abc")
// keeps its whole row out of the run; the run reports such rows.
namespace Exchange {

// The titles under which the dialog shows the item table's columns.
QString ColumnTitle(const QString &column);
QString ColumnFromTitle(const QString &title);

// A file row left out of a run: its position among the file's rows (from
// 1), the destination column and the value that did not fit.
struct RejectedValue
{
    int row = 0;
    QString column;
    QString value;
};

class TableImport
{
public:
    // ---- set by the caller --------------------------------------------------
    QString pbSQLstring; // destination query: first column the table key, second the number or name
    QString pbFileName;
    QString pbKeyField;  // CustomNomer, VendorNomer or ProductName
    QString pbRegim;     // Customer, Vendor or Product
    int pbUpdXls = 0;    // 0 import (CSV), 1 update (spreadsheet)

    // ---- read state -----------------------------------------------------------
    TableFiles::Table source;
    QStringList sheets;             // update mode
    QStringList columnMap;          // update mode: per source column a column, "Nothing" or ""
    QStringList destinationColumns; // of pbSQLstring, in order

    // Reads the destination's columns (the rows are read by each run).
    // Throws ado::Error.
    void openDestination();
    // Import mode: the CSV file, its first line a header when beginRow >= 2.
    bool loadCsv(const QString &beginRowText, QString *error);
    // Update mode: the workbook's sheets, then one sheet with its remembered map.
    bool loadWorkbook(QString *error);
    bool openSheet(const QString &sheet, QString *error);
    // Update mode: the map entry of a source column; one destination is fed by
    // one column at most (another column with it loses it).
    void mapColumn(int sourceColumn, const QString &title);
    // The grid caption of a source column.
    QString caption(int sourceColumn) const;
    // The settings section of the remembered map.
    QString settingsSection() const { return QStringLiteral("UpdateExcel") + pbRegim; }
    void saveMap() const;
    // The destination column of that name, letter case ignored (the name
    // itself when there is none).
    QString destinationName(const QString &name) const;
    // Update mode: a source column feeds the key column.
    bool keyColumnMapped() const;
    // Titles offered by the update mode's chooser.
    QStringList chooserTitles() const;

    // ---- import mode pairs -----------------------------------------------------
    struct Pair
    {
        QString source;      // "" when not filled
        QString destination; // a destination column
    };
    // One pair per destination column from the second on, each with the
    // first source column of its title (case ignored).
    QList<Pair> initialPairs() const;
    static QString pairText(const Pair &p);

    // ---- runs ---------------------------------------------------------------------
    struct Result
    {
        int added = 0;
        int updated = 0;
        QStringList repeated; // keys that were taken (add)
        QList<RejectedValue> rejected;
        bool ran = false;
    };
    // Called once per file row (position from 1, count); tests may throw.
    std::function<void(int row, int count)> progress;
    // Add: the key for a row without one (prompt lists its values); "" skips it.
    std::function<QString(const QString &prompt)> askKey;

    // Throw ado::Error; the table is then as it was.
    Result runImport(const QList<Pair> &pairs);
    Result runUpdate();
    Result runAdd();

    // The destination columns mapped in update mode, without the key.
    QStringList mappedColumns() const;
    // "\r\n\r\nRows not written ..." for rejected rows ("" for none).
    static QString rejectedText(const QList<RejectedValue> &rejected);
    // The closing messages of the runs, and the refusals without a key column.
    static QString importMessage(const Result &r);
    static QString updateMessage(const Result &r);
    static QString addMessage(const Result &r);
    static QString noKeyPairMessage(const QString &key);
    static QString noKeyColumnMessage(const QString &key);
    // The question before an update or add run.
    QString updateQuestion(const QString &windowCaption) const;

    // The conversion of one value into a destination column: false (and the
    // value untouched) when it cannot be converted.
    struct ColumnType
    {
        int type = 0;
        int size = 0;
    };
    static bool convert(const ColumnType &column, const QVariant &value, QVariant &out);
    // A number as a user writes it: "12.5", "1,234.50", "-3"; false otherwise.
    static bool parseNumber(const QString &text, double &out);
    // The key text of a source value.
    static QString keyText(const QVariant &value);

private:
    QList<ColumnType> m_types;
    int keySource(const QList<Pair> *pairs) const;
    // The destination table when the destination query selects from one
    // table alone, without a condition or an order ("" otherwise).
    QString plainTable() const;
    // columnsOnly: no row is read (when the query selects a whole table),
    // only the columns and their types.
    ado::RecordsetPtr openRows(const QStringList &needed = {}, bool columnsOnly = false) const;
    // The columns an import run reads: the key, the name, the layout and the
    // destinations the pairs fill (and the item descriptions and type).
    QStringList importColumns(const QList<Pair> &pairs) const;
    // Takes the types of the opened destination's columns for the values
    // converted into them.
    void takeTypes(const ado::Recordset &rs);
    // (destination column, source column) of the update and add runs' map.
    QList<QPair<int, int>> mappedLinks(ado::Recordset &rs) const;
    // The import run on a database file: keys found by row number, rows
    // written by bound statements.
    Result importRows(const QList<Pair> &pairs, int keySrc, const QString &table);
    Result importRun(const QList<Pair> &pairs);
    Result updateRun();
    Result addRun();
    // Runs an item run; a bar code the database refuses (another item holds
    // it) ends it with a message that names the code and its file row.
    Result refusingTakenBarCodes(int codeSource, int keySource, bool everyRowNew,
                                 const std::function<Result()> &run) const;
    // The source column that the update and add runs' map sends to a
    // destination column; -1 for none.
    int mappedSource(const QString &column) const;
};

}
