#pragma once
// A function that builds a default layout text, as a test data column.

#include <QMetaType>
#include <QString>

using Builder = QString (*)();
Q_DECLARE_METATYPE(Builder)
