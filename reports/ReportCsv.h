#pragma once

#include "platform/ado/Connection.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

// The rows of a report as a comma-separated text file: the captions line, one
// line per row, each ending in CR LF, and one more CR LF at the end. A value
// that holds a comma, a double quote, CR or LF is written in double quotes
// with its quotes doubled, so that it stays in its own column and row; every
// other value stands as it is.
namespace Reports {

// A cell's text: Null as nothing, numbers with a point and no grouping,
// dates in the windows' date form (with the time when it is not midnight).
QString cellText(const QVariant &value);
// A field as the file holds it (quoted only when it must be); text that a
// spreadsheet would run as a formula is marked with a leading apostrophe
// (TableFiles::csvCellText).
QString csvField(const QString &text);
// The whole text of the file.
QByteArray csvText(const QStringList &captions, const ado::QueryResult &rows);
// Writes text beside the target and renames it over the target, so a
// failure leaves an existing file as it was. False with *error on failure.
bool writeCsvFile(const QString &path, const QByteArray &text, QString *error);
// The same for the captions and rows, written a piece at a time.
bool writeCsvFile(const QString &path, const QStringList &captions, const ado::QueryResult &rows, QString *error);

}
