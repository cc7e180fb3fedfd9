#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace ado {

// The mark that a database file is open: small files beside it that every
// connection of the program to the file holds a shared lock on for as long
// as it has the file open, on any workstation that reaches the file. A
// command that replaces the file whole (a restore) takes the locks
// exclusively, which it gets only while no connection has the file open,
// and holds them while it puts the new file in place; a connection that
// opens the file meanwhile waits for it. The locks are the operating
// system's: a program that stops lets go of them with its process, and a
// mark file left behind holds nothing. The last holder to let go removes a
// mark.
//
// The marks are tied to the file itself, whatever name opens it: one is
// named after the file's own path (symbolic links followed), one after the
// file's number in its folder's file system (so that other names of the
// same file in that folder, hard links, reach it too), and one after the
// path as given, the only mark of earlier versions of the program, so that
// they and this one still see each other when they name the file alike.
class FileInUseMark
{
public:
    enum class Mode { Shared, Exclusive };
    enum class Outcome { Taken, Held, NoMark };

    FileInUseMark() = default;
    ~FileInUseMark();
    FileInUseMark(const FileInUseMark &) = delete;
    FileInUseMark &operator=(const FileInUseMark &) = delete;

    // Takes the marks of the database file at `databasePath`, waiting up to
    // waitMs for a holder of the other kind: Taken; Held when one is still
    // held then; NoMark when no mark can be made there (a folder the program
    // may not write to, where the file cannot be replaced either).
    Outcome take(const QString &databasePath, Mode mode, int waitMs);
    void release();
    bool taken() const { return !m_held.isEmpty(); }

    // The mark named after the path as given (that of earlier versions).
    static QString path(const QString &databasePath);
    // Every mark of the file, in the order they are taken.
    static QStringList paths(const QString &databasePath);

private:
    struct Held
    {
        int fd = -1;
        QByteArray path;
    };
    QList<Held> m_held;
};

}
