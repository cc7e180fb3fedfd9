/*
 * Compares a row's changed fields with what the table holds now, before the batch is written.
 * checkStored collects the fields that differ from their loaded values, reads just those columns
 * back by key and throws when one no longer fits. writeChanged and checkStoredRows both go through
 * it. writeChanged opens the transaction itself, while the other two need one from the caller,
 * because the check is worth something only if the write follows inside the same transaction.
 */
#include "core/RecordWrite.h"

#include "platform/ado/Transaction.h"

namespace RecordWrite {

namespace {

bool blank(const QVariant &v)
{
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

// Numbers and booleans count by value, so 0, 0.0 and false pass. Other types must be blank: the
// text "0" gives false.
bool zeroOrBlank(const QVariant &v)
{
    if (blank(v))
        return true;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return !v.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble() == 0;
    default:
        return false;
    }
}

bool equal(const QVariant &a, const QVariant &b)
{
    // Mixed types go through compare, so an integer 5 equals a double 5.0; a pair that has no
    // order counts as different.
    if (a.typeId() == b.typeId())
        return a == b;
    return QVariant::compare(a, b) == QPartialOrdering::Equivalent;
}

// The field as the recordset would hold a value read for it.
QVariant asField(const QVariant &v, int type)
{
    try {
        return ado::Recordset::converted(v, type);
    } catch (const ado::Error &) {
        // A value that does not convert is compared as it was read, so the conversion itself never
        // refuses a save.
        return v;
    }
}

}

bool sameAsShown(const QVariant &a, const QVariant &b)
{
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    if (aNull || bNull) {
        if (aNull && bNull)
            return true;
        // With one side Null the other decides: Null beside 0 is the same, Null beside 5 is not.
        return zeroOrBlank(aNull ? b : a);
    }
    return equal(a, b);
}

QString changedText(const QString &record)
{
    return QStringLiteral("%1 was changed on another workstation after you opened it, in a field you changed too. "
                          "Nothing was saved, so that the other workstation's changes stay as they are; what you "
                          "typed is still here. Close the window, open it again and enter your changes again.")
        .arg(record);
}

QString deletedText(const QString &record)
{
    return QStringLiteral("%1 was deleted on another workstation after you opened it. Nothing was saved. Close the "
                          "window; if it is still needed, enter it again.")
        .arg(record);
}

void checkStored(ado::Connection &connection, ado::Recordset &rs, const QString &table, const QString &keyColumn,
                 const QVariant &key, const QString &record, const QStringList &unchecked)
{
    // Both lists grow together: entry c of changed is the field index of column c in the SELECT
    // below.
    QList<int> changed;
    QStringList names;
    for (int i = 0; i < rs.fieldCount(); ++i) {
        const QString name = rs.fieldName(i);
        if (unchecked.contains(name, Qt::CaseInsensitive))
            continue;
        ado::Field f = rs.Fields(i);
        // What the write will store: every difference from the value loaded.
        const QVariant value = f.Value(), original = f.OriginalValue();
        const bool valueNull = !value.isValid() || value.isNull();
        const bool originalNull = !original.isValid() || original.isNull();
        // Stricter than sameAsShown, since a Null turned into 0 is still written and so has to be
        // checked.
        if (valueNull == originalNull && (valueNull || equal(value, original)))
            continue;
        changed << i;
        // Column names come from the table itself, never from input; they
        // are written as the schema's statements write them, unquoted.
        names << name;
    }
    // No query runs here, so an unchanged row that is gone from the table raises no refusal.
    if (changed.isEmpty())
        return;
    // Only the key is bound; table and keyColumn enter the statement as they are and must be plain
    // schema names.
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                      .arg(names.join(u','), table, keyColumn);
    // On a server the row stays locked until the caller's write; a database
    // file's transaction holds the whole file from its beginning.
    if (connection.engine() == ado::Engine::PostgreSQL)
        sql += QStringLiteral(" FOR UPDATE");
    const ado::QueryResult stored = connection.query(sql, {key});
    if (stored.rows == 0)
        throw ado::Error(deletedText(record), QStringLiteral("Record"));
    for (qsizetype c = 0; c < changed.size(); ++c) {
        ado::Field f = rs.Fields(changed.at(c));
        const QVariant now = asField(stored.value(0, int(c)), rs.fieldType(changed.at(c)));
        // Loaded 10 and now 12: a stored 10 or 12 passes, a stored 11 throws.
        if (!sameAsShown(now, f.OriginalValue()) && !sameAsShown(now, f.Value()))
            throw ado::Error(changedText(record), QStringLiteral("Record"));
    }
}

void checkStoredRows(ado::Connection &connection, ado::Recordset &rs, const QString &table, const QString &keyColumn,
                     const std::function<QString(ado::Recordset &row)> &record, const QStringList &unchecked)
{
    if (rs.RecordCount() == 0)
        return;
    const ado::RecordsetPtr rows = rs.Clone();
    for (rows->MoveFirst(); !rows->EOF_(); rows->MoveNext()) {
        // The loaded key finds the stored row even if the key field was edited since; a row
        // without one is skipped.
        const QVariant key = rows->Fields(keyColumn).OriginalValue();
        if (key.isValid() && !key.isNull())
            checkStored(connection, *rows, table, keyColumn, key, record(*rows), unchecked);
    }
}

void writeChanged(ado::Recordset &rs, const QString &table, const QString &keyColumn, const QString &record,
                  const QStringList &unchecked)
{
    const ado::ConnectionPtr connection = rs.ActiveConnection();
    if (!connection)
        throw ado::closedObjectError(QStringLiteral("ADODB.Recordset"));
    // Begun before the check, so that the row lock taken there lasts through UpdateBatch; a throw
    // leaves before commit.
    ado::Transaction transaction(connection);
    const QVariant key = rs.Fields(keyColumn).OriginalValue();
    if (key.isValid() && !key.isNull())
        checkStored(*connection, rs, table, keyColumn, key, record, unchecked);
    rs.UpdateBatch();
    transaction.commit();
}

}
