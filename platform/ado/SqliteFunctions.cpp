/*
 * Implements the extra SQL functions as SQLite callbacks and registers them on one connection. The
 * two aggregates share a small per-group slot: a step callback copies a row's value into it, and
 * one final callback hands that copy back and frees it. The scalar functions read their arguments
 * as text, work on them as QString and answer in UTF-8; those that take arguments give NULL for a
 * NULL first argument.
 */
#include "platform/ado/SqliteFunctions.h"

#include <QDateTime>
#include <QString>
#include <sqlite3.h>

namespace ado::SqliteFunctions {

namespace {

// SQLite hands this out as zero-filled memory, so a new group starts with no value and seen false
// without any constructor running.
struct Slot
{
    sqlite3_value *value = nullptr;
    bool seen = false;
};

void lastStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    auto *slot = static_cast<Slot *>(sqlite3_aggregate_context(ctx, sizeof(Slot)));
    if (!slot) return;
    sqlite3_value_free(slot->value);
    // The argument is valid only during this call, so a copy is kept; the previous row's copy is
    // freed first. The last row is the last one SQLite visits.
    slot->value = sqlite3_value_dup(argv[0]);
    slot->seen = true;
}

void firstStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    auto *slot = static_cast<Slot *>(sqlite3_aggregate_context(ctx, sizeof(Slot)));
    // The flag, not the pointer, decides: once a first row was taken, no later row replaces it.
    if (!slot || slot->seen) return;
    slot->value = sqlite3_value_dup(argv[0]);
    slot->seen = true;
}

void slotFinal(sqlite3_context *ctx)
{
    // Size 0 allocates nothing: for a group without rows the slot is null and the result is NULL.
    auto *slot = static_cast<Slot *>(sqlite3_aggregate_context(ctx, 0));
    if (slot && slot->value) {
        sqlite3_result_value(ctx, slot->value);
        sqlite3_value_free(slot->value);
        slot->value = nullptr;
    } else {
        sqlite3_result_null(ctx);
    }
}

void resultText(sqlite3_context *ctx, const QString &s)
{
    const QByteArray b = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which are gone when this function returns.
    sqlite3_result_text64(ctx, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

QString argText(sqlite3_value *v)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

void now(sqlite3_context *ctx, int, sqlite3_value **)
{
    resultText(ctx, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

template<int Part>
void datePart(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    // The first ten characters drop any time: '2024-03-05 14:30:00' gives Month 3. Text that is no
    // ISO date gives NULL.
    const QDate d = QDate::fromString(argText(argv[0]).left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) { sqlite3_result_null(ctx); return; }
    sqlite3_result_int(ctx, Part == 0 ? d.year() : Part == 1 ? d.month() : d.day());
}

void len(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    sqlite3_result_int(ctx, int(argText(argv[0]).size()));
}

template<bool Upper>
void changeCase(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    const QString s = argText(argv[0]);
    resultText(ctx, Upper ? s.toUpper() : s.toLower());
}

void mid(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    const QString s = argText(argv[0]);
    // A start below 1 counts as 1, and QString::mid cuts a long count at the end: Mid('abcdef', 3,
    // 2) gives 'cd'.
    const qsizetype start = qMax<qsizetype>(1, sqlite3_value_int64(argv[1]));
    const qsizetype count = argc > 2 ? qMax<qsizetype>(0, sqlite3_value_int64(argv[2])) : s.size();
    resultText(ctx, s.mid(start - 1, count));
}

}

void install(sqlite3 *db)
{
    const int flags = SQLITE_UTF8;
    // Only functions whose result depends on their arguments alone are marked deterministic; the
    // clock functions must not be, or SQLite could reuse an old result.
    const int pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(db, "Last", 1, flags, nullptr, nullptr, lastStep, slotFinal);
    sqlite3_create_function(db, "First", 1, flags, nullptr, nullptr, firstStep, slotFinal);
    sqlite3_create_function(db, "getdate", 0, flags, nullptr, now, nullptr, nullptr);
    sqlite3_create_function(db, "Now", 0, flags, nullptr, now, nullptr, nullptr);
    sqlite3_create_function(db, "Year", 1, pure, nullptr, datePart<0>, nullptr, nullptr);
    sqlite3_create_function(db, "Month", 1, pure, nullptr, datePart<1>, nullptr, nullptr);
    sqlite3_create_function(db, "Day", 1, pure, nullptr, datePart<2>, nullptr, nullptr);
    sqlite3_create_function(db, "Len", 1, pure, nullptr, len, nullptr, nullptr);
    sqlite3_create_function(db, "UCase", 1, pure, nullptr, changeCase<true>, nullptr, nullptr);
    sqlite3_create_function(db, "LCase", 1, pure, nullptr, changeCase<false>, nullptr, nullptr);
    sqlite3_create_function(db, "Mid", 2, pure, nullptr, mid, nullptr, nullptr);
    sqlite3_create_function(db, "Mid", 3, pure, nullptr, mid, nullptr, nullptr);
}

}
