/*
 * Runs one SQL statement at a time on a borrowed sqlite3 handle. exec and scalar both prepare the
 * text, bind the values through bindAll, step and finalize, so no statement outlives a call; count
 * is built on scalar. Failures come back as return values, not as exceptions, and exec also keeps
 * SQLite's message in m_error.
 */
#include "database/schema/SqlRunner.h"

#include <sqlite3.h>

namespace {

bool bindAll(sqlite3_stmt *st, const QVariantList &params)
{
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &v = params.at(i);
        int rc = SQLITE_OK;
        // SQLite numbers parameters from 1. A value too many fails with a range error; a
        // placeholder without a value stays NULL.
        const int at = i + 1;
        // Tested before the type, since a typed null would otherwise be bound as a value, an Int
        // as 0.
        if (v.isNull()) {
            rc = sqlite3_bind_null(st, at);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::Short:
                rc = sqlite3_bind_int64(st, at, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(st, at, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, which it must because b is gone
                // before the statement is stepped.
                rc = sqlite3_bind_blob(st, at, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray t = v.toString().toUtf8();
                rc = sqlite3_bind_text(st, at, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
            }
        }
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

} // namespace

bool SqliteRunner::exec(const QString &sql, const QVariantList &params)
{
    sqlite3_stmt *st = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(st);
        return false;
    }
    if (!bindAll(st, params)) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(st);
        return false;
    }
    int rc;
    // Rows are discarded, but stepping has to go on until SQLITE_DONE for the statement to finish.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    const bool ok = rc == SQLITE_DONE;
    m_error = ok ? QString() : QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_finalize(st);
    return ok;
}

QVariant SqliteRunner::scalar(const QString &sql, const QVariantList &params)
{
    sqlite3_stmt *st = nullptr;
    const QByteArray text = sql.toUtf8();
    QVariant out;
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK || !bindAll(st, params)) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(st);
        return out;
    }
    if (sqlite3_step(st) == SQLITE_ROW) {
        switch (sqlite3_column_type(st, 0)) {
        case SQLITE_INTEGER:
            out = qint64(sqlite3_column_int64(st, 0));
            break;
        case SQLITE_FLOAT:
            out = sqlite3_column_double(st, 0);
            break;
        case SQLITE_NULL:
            break;
        case SQLITE_BLOB:
            // The bytes belong to the statement, so they are copied before sqlite3_finalize.
            out = QByteArray(static_cast<const char *>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
            break;
        default:
            out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0));
        }
    }
    sqlite3_finalize(st);
    return out;
}

qint64 SqliteRunner::count(const QString &table)
{
    // The table name comes from the program's own list of tables, never from input.
    const QVariant v = scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table);
    // COUNT(*) itself yields no NULL, so a null value means that the query failed; 0 is an empty
    // table.
    return v.isNull() ? -1 : v.toLongLong();
}
