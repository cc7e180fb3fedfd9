#pragma once

#include <QString>

// Zip archives of database backups.
namespace Zip {

// Adds `file` to the archive `archive` as one entry under its bare file name
// (no folder names). An archive that does not exist is created; in an existing
// archive an entry of the same name is replaced and other entries are kept.
// Returns false and fills *error (when given) on failure; the archive is then
// left as it was.
bool zipFile(const QString &archive, const QString &file, QString *error = nullptr);

}
