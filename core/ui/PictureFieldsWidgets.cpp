#include "core/ui/PictureFieldsWidgets.h"

#include <QByteArray>
#include <QLabel>
#include <QPixmap>

namespace Module1 {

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
