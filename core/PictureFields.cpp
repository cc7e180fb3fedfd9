#include "core/PictureFields.h"

#include <QFile>
#include <QLabel>
#include <QPixmap>

namespace Module1 {

bool SaveFileToField(const QString &path, QVariant *field)
{
    if (!field || path.isEmpty())
        return false;
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    *field = QVariant(bytes);
    return true;
}

bool LoadPictureFromField(QLabel *picture, const QVariant *field)
{
    if (!field)
        return false;
    // The picture is decoded in memory: no temporary file in a shared folder.
    const QByteArray bytes = field->isNull() ? QByteArray() : field->toByteArray();
    QPixmap pixmap;
    if (bytes.size() > 2 && pixmap.loadFromData(bytes)) {
        if (picture)
            picture->setPixmap(pixmap);
        return true;
    }
    // Neither a short value nor a broken picture may leave the previous
    // record's picture on show.
    if (picture)
        picture->clear();
    return false;
}

}
