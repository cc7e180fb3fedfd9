/*
 * Changes which groups the kernel lets open ICMP sockets, and undoes it afterwards. The
 * constructor takes the lock, then reads the old value; make() probes the socket, writes only if
 * the state differs, and probes again. The destructor restores only after a successful write.
 */
#include "testsupport/PingGroupRange.h"

#include "platform/IcmpEcho.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace TestSupport {

namespace {

const QString kRangeFile = QStringLiteral("/proc/sys/net/ipv4/ping_group_range");

}

PingGroupRange::PingGroupRange() : m_lock(QDir::temp().filePath(QStringLiteral("tro-ping-group-range.lock")))
{
    // Zero turns off expiry by age, so a test program holding the lock past Qt's default 30
    // seconds keeps it.
    m_lock.setStaleLockTime(0);
    m_locked = m_lock.lock();
    if (!m_locked)
        return;
    QFile f(kRangeFile);
    // Stays empty when the file cannot be read, which make() takes as no such setting.
    if (f.open(QIODevice::ReadOnly))
        m_original = QString::fromLatin1(f.readAll()).simplified();
}

PingGroupRange::~PingGroupRange()
{
    // m_lock is released after this body, so the old value returns under the lock.
    if (m_changed && !write(m_original))
        qWarning("Could not put net.ipv4.ping_group_range back to \"%s\": %s", qPrintable(m_original),
                 qPrintable(m_why));
}

bool PingGroupRange::make(bool allowed)
{
    QString refusal;
    if (IcmpEcho::allowed(&refusal) == allowed)
        return true;
    if (!m_locked) {
        m_why = QStringLiteral("the lock file ") + m_lock.fileName() + QStringLiteral(" cannot be taken");
        return false;
    }
    // Group 1000 gives "1000 1000".
    const QString group = QString::number(getegid());
    // A range of this group alone opens the sockets to it; "1 0", an empty
    // range, closes them to every group.
    const QString value = allowed ? group + QLatin1Char(' ') + group : QStringLiteral("1 0");
    if (m_original.isEmpty()) {
        m_why = QStringLiteral("this system has no ") + kRangeFile;
        return false;
    }
    if (geteuid() != 0) {
        m_why = QStringLiteral("net.ipv4.ping_group_range is \"") + m_original
            + QStringLiteral("\" and only root may change it");
        if (allowed)
            m_why += QStringLiteral(" (the ICMP socket is refused: ") + refusal + QLatin1Char(')');
        return false;
    }
    if (!write(value))
        return false;
    // Set before the second probe, so the value is restored even if that probe fails.
    m_changed = true;
    if (IcmpEcho::allowed(&refusal) != allowed) {
        m_why = QStringLiteral("net.ipv4.ping_group_range set to \"") + value
            + QStringLiteral("\" does not change what the system allows (") + refusal + QLatin1Char(')');
        return false;
    }
    return true;
}

bool PingGroupRange::write(const QString &value)
{
    QFile f(kRangeFile);
    // Unbuffered, so the kernel's refusal shows in write() itself, not at a later flush.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || f.write(value.toLatin1()) < 0) {
        m_why = QStringLiteral("cannot write ") + kRangeFile + QStringLiteral(": ") + f.errorString();
        return false;
    }
    return true;
}

}
