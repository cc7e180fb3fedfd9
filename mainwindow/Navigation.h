#pragma once

#include "core/ListKind.h"

#include <QColor>
#include <QList>
#include <QString>

// The navigation entries of the main window and what each list kind shows.
namespace Navigation {

// Program title as the windows show it.
QString appTitle();
// Title, a blank and "major.minor" of the program version.
QString captionSuffix();
// "major.minor.revision".
QString versionText();

struct Entry
{
    QString caption;
    int kind = 0;
};

// Entries of list 0 ("Actions") or 1 ("Lists") as the list kinds registered
// them, in their order. With captionFile empty the fixed captions are used,
// otherwise each caption is read from section MainForm of that file.
QList<Entry> entries(int list, const QString &captionFile);

// The caption bar colour of a kind; invalid when the kind keeps the bar's colour.
QColor barColour(ListKind::Kind kind);
// A colour given as a platform value (blue, green and red bytes from the high end).
QColor fromBgr(unsigned value);

}
