#pragma once

#include <QProcess>
#include <QString>

// Another workstation stopped in the middle of its work and keeping what it
// locked: a process of the database's own command-line client (sqlite3 for a
// database file, psql for a server database) that runs statements in a
// transaction and leaves it open until release() or the object goes.
//
//   TestSupport::OtherWorkstation other;
//   QVERIFY2(other.holdFile(path), qPrintable(other.error()));
//   ... // every connection to the file waits for its lock
//   other.release();
namespace TestSupport {

class OtherWorkstation
{
public:
    OtherWorkstation() = default;
    ~OtherWorkstation();
    OtherWorkstation(const OtherWorkstation &) = delete;
    OtherWorkstation &operator=(const OtherWorkstation &) = delete;

    // What the other workstation was doing on a database file when it stopped.
    enum class FileHold {
        Commit, // inside its commit: the file's exclusive lock (no other connection reads or writes)
        Save,   // in the middle of a save, before its commit: the write lock (others read, none writes)
        Read,   // reading: a read lock (others read and write, but no save commits)
    };
    // Takes the database file's lock of that kind and runs the statements
    // (inside the transaction). True once the lock is seen held, false
    // (error() says why) when it is not within 10 seconds.
    bool holdFile(const QString &path, const QString &statements = {}, FileHold hold = FileHold::Commit);
    // Runs the statements in a transaction on the server database of that
    // name (on TRO_PG_CONNINFO's server). True once they have all run and the
    // session waits inside its transaction.
    bool holdServer(const QString &database, const QString &statements);
    // Ends the transaction (committing it) and the process; returns once the
    // process has ended.
    void release();
    QString error() const { return m_error; }

private:
    bool start(const QString &program, const QStringList &arguments, const QByteArray &script);
    bool fail(const QString &why);

    QProcess m_process;
    QString m_error;
};

}
