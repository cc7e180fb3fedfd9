#pragma once

#include <QByteArray>
#include <QString>

namespace ado {

// The mark that a database file is open: a small file beside it (its name
// followed by "-inuse") that every connection of the program to the file
// holds a shared lock on for as long as it has the file open, on any
// workstation that reaches the file. A command that replaces the file whole
// (a restore) takes the lock exclusively, which it gets only while no
// connection has the file open, and holds it while it puts the new file in
// place; a connection that opens the file meanwhile waits for it. The lock is
// the operating system's: a program that stops lets go of it with its
// process, and a mark file left behind holds nothing. The last holder to let
// go removes the mark.
class FileInUseMark
{
public:
    enum class Mode { Shared, Exclusive };
    enum class Outcome { Taken, Held, NoMark };

    FileInUseMark() = default;
    ~FileInUseMark();
    FileInUseMark(const FileInUseMark &) = delete;
    FileInUseMark &operator=(const FileInUseMark &) = delete;

    // Takes the mark of the database file at `databasePath`, waiting up to
    // waitMs for a holder of the other kind: Taken; Held when it is still
    // held then; NoMark when no mark can be made there (a folder the program
    // may not write to, where the file cannot be replaced either).
    Outcome take(const QString &databasePath, Mode mode, int waitMs);
    void release();
    bool taken() const { return m_fd >= 0; }

    static QString path(const QString &databasePath);

private:
    int m_fd = -1;
    QByteArray m_path;
};

}
