#pragma once

#include <QDate>
#include <QRect>
#include <QString>
#include <functional>

// Position of the main window in the per-user store, the files the main window
// touches by itself (first-run demo copy, automatic backup at exit) and the
// order of the steps at exit.
namespace MainState {

// Window positions are stored in twips, 15 to a pixel.
constexpr int TwipsPerPixel = 15;

struct Bounds
{
    bool maximized = false;
    QRect twips{1000, 1000, 10500, 6500};
    // False until the window's size has been saved once (the first start).
    bool stored = false;
};

// The main window at its first start: 1024 x 700 pixels, where the Home
// page, the navigation and a list are usable, or the whole of a smaller
// screen area; centred on that area.
QRect firstStartPixels(const QRect &available);

// Reads Maximized, MainLeft, MainTop, MainWidth and MainHeight of section
// "Settings"; a missing or non-numeric bound gives its default.
Bounds restore();
// Saves the bounds unless minimized, then Maximized "1" or "0".
void save(bool minimized, bool maximized, const QRect &twips);

QRect toPixels(const QRect &twips);
QRect toTwips(const QRect &pixels);

// Settings file of the program.
QString settingsFile();

// Copies the shipped demo database to Invent.idb in the program folder when
// that file is missing. Never fails visibly.
void CopyDemoDatabase();
// What to tell the user when the program folder named by TRO_PROGRAM_DIR
// cannot be written and the user's data folder is used instead; "" when the
// program folder is the one asked for.
QString ProgramFolderNotice();

// Archive name of the automatic backup: the folder and name stem of
// FileBackup, the date as yyyymmdd and ".zip".
QString autoBackupArchive(const QString &fileBackup, const QDate &date);

// The automatic backup at exit: zips the database file into the archive named
// after FileBackup and the date. Does nothing without FileBackup or without a
// database file; a failure shows its description.
void AutoBackupDatabase(const QDate &today);

// What the exit sequence needs of the window.
struct ExitWindow
{
    bool minimized = false;
    bool maximized = false;
    QRect twips;
    std::function<void(const QString &)> setCaption;
};

// Unloading the main window, each step going on after an error: remove the
// wheel hooks, release the dashboard recordsets, close the connection, save
// the position, and back up a database file when AutoBackup is "1".
void runExit(const ExitWindow &window, const QDate &today);

}
