#pragma once
// Saves a picture of a window into the folder that TRO_SHOT_DIR names, when
// it names one, so that the windows the tests build can be looked at.

#include <QString>
#include <QWidget>

inline void saveWindowShot(QWidget *w, const QString &name)
{
    const QByteArray dir = qgetenv("TRO_SHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
}
