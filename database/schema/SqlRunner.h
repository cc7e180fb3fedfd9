#pragma once

#include <QString>
#include <QVariantList>

struct sqlite3;

// The little the seed and fill routines need of a database: run one
// statement with bound parameters ("?" placeholders) and count a table's rows.
// Adapters exist for a raw SQLite handle here and for the shared connection.
struct SqlRunner
{
    virtual ~SqlRunner() = default;
    // Runs one statement; false on failure (lastError() tells why).
    virtual bool exec(const QString &sql, const QVariantList &params = {}) = 0;
    // Rows of a table; -1 when it cannot be counted.
    virtual qint64 count(const QString &table) = 0;
    virtual QString lastError() const = 0;
};

// SqlRunner over an open sqlite3 handle (not owned). Values bind by their
// type: null, integers, doubles, byte arrays as blobs, everything else as text.
class SqliteRunner : public SqlRunner
{
public:
    explicit SqliteRunner(sqlite3 *db) : m_db(db) {}
    bool exec(const QString &sql, const QVariantList &params = {}) override;
    qint64 count(const QString &table) override;
    QString lastError() const override { return m_error; }
    // First column of the first row of a query; a null QVariant for no row.
    QVariant scalar(const QString &sql, const QVariantList &params = {});

private:
    sqlite3 *m_db;
    QString m_error;
};
