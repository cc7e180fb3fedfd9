#pragma once

#include <QLockFile>
#include <QString>

namespace TestSupport {

// The system setting net.ipv4.ping_group_range, which decides which groups
// may open the ICMP datagram sockets of the echo test. A test of the echo,
// or of what stands in for it, puts the setting in the state it needs for
// its own group where it may change it (as root), and the old value back
// when it ends. A lock file keeps test programs that run side by side from
// changing it at the same time; the lock is held while the object lives.
class PingGroupRange
{
public:
    PingGroupRange();
    ~PingGroupRange();
    PingGroupRange(const PingGroupRange &) = delete;
    PingGroupRange &operator=(const PingGroupRange &) = delete;

    // Lets this process open ICMP datagram sockets (allowed) or not. True
    // when that is the state now; otherwise why() says why it cannot be.
    bool make(bool allowed);
    QString why() const { return m_why; }

private:
    bool write(const QString &value);

    QLockFile m_lock;
    bool m_locked = false;
    QString m_original; // the value found, put back at the end
    bool m_changed = false;
    QString m_why;
};

}
