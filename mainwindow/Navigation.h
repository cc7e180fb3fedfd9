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

// Entries of list 0 ("Actions") or 1 ("Lists"). With captionFile empty the
// fixed captions are used, otherwise each caption is read from section
// MainForm of that file.
QList<Entry> entries(int list, const QString &captionFile);

// The seven Create New buttons whose caption the caption file can change:
// button name, key in the caption file, default when the key is missing.
struct ButtonCaption
{
    const char *button;
    const char *key;
    const char *defaultCaption;
};
const QList<ButtonCaption> &createNewCaptionKeys();

enum class PanelKind { None, Home, Overview, DocumentList, MasterList, ReportWizard, CompanyEditor };

struct Kind
{
    int kind = 0;
    PanelKind panel = PanelKind::None;
    QString mode;           // the panel's regim
    bool customerMinus1 = false;
    QString status;
    bool statusFirstOnly = false;
    QString captionPrefix;
    bool noBorder = false;
};

// The description of a list kind; panel None for a kind that is not known.
Kind kind(int kind);
// Name of the window that serves a panel kind ("InvoiceList1", "CustomerList1" …).
QString panelWindow(PanelKind panel);
// The caption bar colour of a kind; invalid when the kind keeps the bar's colour.
QColor barColour(int kind);
// A colour given as a platform value (blue, green and red bytes from the high end).
QColor fromBgr(unsigned value);

}
