#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Archives and listings for tests of backups, checked with the independent
// zip tools where they exist.
namespace TestSupport {

// Writes an archive holding entries of exactly the given names (stored
// without compression), as another program may have written them.
bool writeRawZip(const QString &archive, const QList<QPair<QByteArray, QByteArray>> &entries);

// Writes an archive of one deflated entry: `head` followed by zero bytes up
// to `size` bytes in all (a "zip bomb" when size is large).
bool writeBombZip(const QString &archive, const QByteArray &name, const QByteArray &head, qint64 size);

// The entry names of an archive as the unzip package's lister gives them.
QStringList zipListing(const QString &archive);

// Extracts one entry with the unzip program into folder; false when it fails.
bool unzipEntry(const QString &archive, const QString &entry, const QString &folder);

// Runs the sqlite3 program on a database file and returns its output, trimmed.
QString sqlite3(const QString &database, const QString &sql);

// Every file under root, relative to it, sorted.
QStringList filesUnder(const QString &root);

}
