#include "platform/ado/FileInUseMark.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ado {

namespace {

// The file's number in its file system, 0 when it cannot be read. The
// device is left out of the name: workstations that reach the folder over
// the network each number the device their own way, the file alike.
quint64 fileNumber(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

// Takes one mark, waiting until `deadline` for a holder of the other kind.
FileInUseMark::Outcome takeOne(const QByteArray &mark, mode_t access, int operation, const QDeadlineTimer &deadline,
                               int *held)
{
    for (;;) {
        int fd = ::open(mark.constData(), O_RDWR | O_CREAT | O_CLOEXEC, access);
        if (fd < 0)
            fd = ::open(mark.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return FileInUseMark::Outcome::NoMark;
        bool locked = false;
        for (;;) {
            if (::flock(fd, operation) == 0) {
                locked = true;
                break;
            }
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK || deadline.hasExpired()) {
                const bool busy = errno == EWOULDBLOCK;
                ::close(fd);
                // A file system without such locks marks nothing.
                return busy ? FileInUseMark::Outcome::Held : FileInUseMark::Outcome::NoMark;
            }
            QThread::msleep(20);
        }
        // The last holder removes the mark when it lets go: a lock taken on
        // a mark that is gone meanwhile marks nothing, and is taken again on
        // the mark now in its place.
        struct stat lockedOn {}, named {};
        if (locked && ::fstat(fd, &lockedOn) == 0 && ::stat(mark.constData(), &named) == 0
            && lockedOn.st_ino == named.st_ino && lockedOn.st_dev == named.st_dev) {
            *held = fd;
            return FileInUseMark::Outcome::Taken;
        }
        ::close(fd);
        if (deadline.hasExpired())
            return FileInUseMark::Outcome::Held;
    }
}

}

FileInUseMark::~FileInUseMark()
{
    release();
}

QString FileInUseMark::path(const QString &databasePath)
{
    return databasePath + QStringLiteral("-inuse");
}

QStringList FileInUseMark::paths(const QString &databasePath)
{
    // Each mark spelled by its folder's own path, so that two spellings of
    // one mark (a relative path, a folder reached by a link) count once: the
    // lock of one would otherwise stand in the way of the other.
    const auto inFolder = [](const QString &folder, const QString &name) {
        const QString own = QFileInfo(folder).canonicalFilePath();
        return (own.isEmpty() ? folder : own) + QLatin1Char('/') + name;
    };
    const QFileInfo given(databasePath);
    QStringList marks{inFolder(given.absolutePath(), path(given.fileName()))};
    const QString canonical = given.canonicalFilePath();
    if (!canonical.isEmpty()) {
        const QFileInfo file(canonical);
        marks << inFolder(file.absolutePath(), path(file.fileName()));
        if (const quint64 number = fileNumber(canonical))
            marks << inFolder(file.absolutePath(), QStringLiteral(".inuse-%1").arg(number));
    }
    // Always in the same order, so that two takers never wait for each
    // other's second mark.
    std::sort(marks.begin(), marks.end());
    marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
    return marks;
}

FileInUseMark::Outcome FileInUseMark::take(const QString &databasePath, Mode mode, int waitMs)
{
    release();
    // The marks may be read and written by whoever may read and write the
    // database file.
    struct stat database {};
    const mode_t access = ::stat(QFile::encodeName(databasePath).constData(), &database) == 0
        ? mode_t(database.st_mode & 0666)
        : mode_t(0600);
    const int operation = (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    const QDeadlineTimer deadline(std::max(0, waitMs));
    for (;;) {
        const QStringList marks = paths(databasePath);
        bool held = false;
        for (const QString &m : marks) {
            Held h;
            h.path = QFile::encodeName(m);
            const Outcome o = takeOne(h.path, access, operation, deadline, &h.fd);
            if (o == Outcome::Taken)
                m_held << h;
            else if (o == Outcome::Held)
                held = true;
            if (held)
                break;
        }
        if (held) {
            release();
            return Outcome::Held;
        }
        if (m_held.isEmpty())
            return Outcome::NoMark;
        // A restore that let go meanwhile put another file under the name:
        // the marks are those of the file now there.
        if (paths(databasePath) == marks)
            return Outcome::Taken;
        release();
        if (deadline.hasExpired())
            return Outcome::Held;
    }
}

void FileInUseMark::release()
{
    for (const Held &h : std::as_const(m_held)) {
        // No other holder left: the mark goes, so that no file stays beside
        // a database that nobody has open.
        if (::flock(h.fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(h.path.constData());
        ::close(h.fd);
    }
    m_held.clear();
}

}
