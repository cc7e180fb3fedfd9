#pragma once

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// How the record editors (company options, customers and vendors, items,
// the reference records, users) store a record another workstation may
// have open too: only the fields this workstation changed are written, and
// each of them only while the stored field still holds the value this
// workstation loaded. A field another workstation changed meanwhile refuses
// the save with nothing written and the edits kept; fields changed there
// that this workstation left alone keep the other workstation's values.
namespace RecordWrite {

// True when a box shows the two values alike: equal, or both blank (Null,
// an empty text, or Null beside a zero number or an unticked box). A record
// editor passes over such a value: setting a box's text of "" over a Null
// field is no change of the field.
bool sameAsShown(const QVariant &a, const QVariant &b);

// The refusals, `record` naming the record ("The company options",
// "Customer Smith", …).
QString changedText(const QString &record);
QString deletedText(const QString &record);

// Checks the changed fields of the recordset's current row (a stored row,
// not one added) against the stored row of `table` whose `keyColumn` is
// `key`: throws ado::Error with the refusal when the row is gone, or when
// a changed field's stored value is neither the value loaded nor the value
// now written. Fields in `unchecked` (what every save stamps: user, date)
// are not compared. Runs inside the caller's transaction; on a server the
// row stays locked until it ends, so the write that follows is the one the
// check allowed.
void checkStored(ado::Connection &connection, ado::Recordset &rs, const QString &table, const QString &keyColumn,
                 const QVariant &key, const QString &record, const QStringList &unchecked = {});

// checkStored for every stored row of the recordset (rows added are not
// checked, rows deleted are deleted whatever is stored); `record` names a
// row by its values. The recordset's own cursor does not move.
void checkStoredRows(ado::Connection &connection, ado::Recordset &rs, const QString &table, const QString &keyColumn,
                     const std::function<QString(ado::Recordset &row)> &record, const QStringList &unchecked = {});

// The current row's changes written in one transaction after checkStored
// (a new row is written as it is). A refusal or a failure writes nothing
// and keeps the edits waiting.
void writeChanged(ado::Recordset &rs, const QString &table, const QString &keyColumn, const QString &record,
                  const QStringList &unchecked = {});

}
