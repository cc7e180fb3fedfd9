#include "platform/ado/FileInUseMark.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ado {

FileInUseMark::~FileInUseMark()
{
    release();
}

QString FileInUseMark::path(const QString &databasePath)
{
    return databasePath + QStringLiteral("-inuse");
}

FileInUseMark::Outcome FileInUseMark::take(const QString &databasePath, Mode mode, int waitMs)
{
    release();
    const QByteArray mark = QFile::encodeName(path(databasePath));
    // The mark may be read and written by whoever may read and write the
    // database file.
    struct stat database {};
    const mode_t access = ::stat(QFile::encodeName(databasePath).constData(), &database) == 0
        ? mode_t(database.st_mode & 0666)
        : mode_t(0600);
    const int operation = (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    const QDeadlineTimer deadline(std::max(0, waitMs));
    for (;;) {
        int fd = ::open(mark.constData(), O_RDWR | O_CREAT | O_CLOEXEC, access);
        if (fd < 0)
            fd = ::open(mark.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return Outcome::NoMark;
        bool locked = false;
        for (;;) {
            if (::flock(fd, operation) == 0) {
                locked = true;
                break;
            }
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK || deadline.hasExpired()) {
                const bool held = errno == EWOULDBLOCK;
                ::close(fd);
                // A file system without such locks marks nothing.
                return held ? Outcome::Held : Outcome::NoMark;
            }
            QThread::msleep(20);
        }
        // The last holder removes the mark when it lets go: a lock taken on
        // a mark that is gone meanwhile marks nothing, and is taken again on
        // the mark now in its place.
        struct stat held {}, named {};
        if (locked && ::fstat(fd, &held) == 0 && ::stat(mark.constData(), &named) == 0 && held.st_ino == named.st_ino
            && held.st_dev == named.st_dev) {
            m_fd = fd;
            m_path = mark;
            return Outcome::Taken;
        }
        ::close(fd);
        if (deadline.hasExpired())
            return Outcome::Held;
    }
}

void FileInUseMark::release()
{
    if (m_fd < 0)
        return;
    // No other holder left: the mark goes, so that no file stays beside a
    // database that nobody has open.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
        ::unlink(m_path.constData());
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

}
