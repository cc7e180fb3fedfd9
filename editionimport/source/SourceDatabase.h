#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

// The database an edition import copies from, read table by table. A row is a
// list of values in the table's column order; a null QVariant is Null. The
// readers never write to the source.
namespace EditionImport {

struct SourceTable
{
    QStringList columns;
    std::vector<QVariantList> rows;

    // Position of a column by name, ignoring case; -1 when there is none.
    int column(const QString &name) const;
    // A value by column name; Null when the table has no such column.
    QVariant value(const QVariantList &row, const QString &name) const;
    // Adds a column to every row (Null), returning its position.
    int addColumn(const QString &name);
};

class SourceDatabase
{
public:
    virtual ~SourceDatabase() = default;
    // True when the source holds a table of that name (any case).
    virtual bool hasTable(const QString &table) const = 0;
    // Every row of a table; throws ado::Error naming the table when the
    // source has no such table or cannot read it.
    virtual SourceTable read(const QString &table) const = 0;
    // What the source is, for messages ("the file …").
    virtual QString describe() const = 0;
    // The first problem of a check of the whole source's structure, "" when
    // it is sound (or the kind of source cannot be checked).
    virtual QString damage() const { return {}; }
};

// Rows held in memory: the source of the tests and benchmarks.
class MemorySource : public SourceDatabase
{
public:
    void setTable(const QString &name, const QStringList &columns, std::vector<QVariantList> rows = {});
    void addRow(const QString &table, const QVariantList &row);
    // Adds a row given by column name; columns the table lacks are added.
    void addRow(const QString &table, const QVariantHash &values);
    bool hasTable(const QString &table) const override;
    SourceTable read(const QString &table) const override;
    QString describe() const override { return QStringLiteral("the test source"); }

private:
    QHash<QString, SourceTable> m_tables; // by lower-case name
};

// A database file of this program (SQLite), opened read-only. The database
// password is checked as when the program opens a database file.
class SqliteSource : public SourceDatabase
{
public:
    // Throws ado::Error when the file cannot be opened or the password is wrong.
    SqliteSource(const QString &path, const QString &password);
    ~SqliteSource() override;
    bool hasTable(const QString &table) const override;
    SourceTable read(const QString &table) const override;
    QString describe() const override { return m_path; }
    // Reads the whole file and checks the structure of every table and index.
    QString damage() const override;

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
    QString m_path;
    QStringList m_tables;
};

// True when the file starts as a database file of this program (SQLite).
bool isSqliteFile(const QString &path);

// Opens a source file: a database file of this program, or a Jet database file
// of the sibling editions (when the program is built with the Jet reader).
// Throws ado::Error when it cannot be opened.
std::unique_ptr<SourceDatabase> openSourceFile(const QString &path, const QString &password);

// Document lines with the storage location of their item and that location's
// key in the source: the lines' columns followed by StorageLoc and LocationKey
// (Null when the item or the location is missing). The join the source would
// do as "lines LEFT JOIN Product LEFT JOIN Location ON StorageLoc = Location";
// names are compared ignoring case, as the engines do.
SourceTable joinLinesWithLocation(const SourceTable &lines, const SourceTable &products, const SourceTable &locations);

}
