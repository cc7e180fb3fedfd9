/*
 * Copies a file's bytes into a field, assigning only once the read has succeeded.
 */
#include "core/PictureFields.h"

#include <QFile>

namespace Module1 {

bool SaveFileToField(const QString &path, QVariant *field)
{
    if (!field || path.isEmpty())
        return false;
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // readAll does not signal failure by its result; a broken read shows only here.
    if (file.error() != QFileDevice::NoError)
        return false;
    *field = QVariant(bytes);
    return true;
}

}
