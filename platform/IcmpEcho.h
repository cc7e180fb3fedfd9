#pragma once

#include <QByteArray>
#include <QString>

// One ICMP echo (RFC 792): an echo request carrying the caller's data goes to
// an IPv4 address and the matching echo reply is awaited for a limited time.
//
// The request travels on an unprivileged ICMP datagram socket, which Linux
// gives only to the groups that the setting net.ipv4.ping_group_range lists
// (on many systems none). Where the system refuses the socket the outcome
// says so, and the caller chooses what to do instead; the program never asks
// for raw-socket privileges.
namespace IcmpEcho {

enum class Outcome {
    Replied,    // the echo reply came back in time
    TimedOut,   // no reply within the time limit
    NotAllowed, // this system gives the program no ICMP datagram socket
    Failed      // the socket could not send (error tells why)
};

struct Reply
{
    Outcome outcome = Outcome::Failed;
    quint32 from = 0;      // the replying IPv4 address, host byte order
    qint64 travelMs = 0;   // from the request to its reply
    QByteArray data;       // the data that came back
    QString error;         // the system's words for a failure or refusal
};

// Sends one echo request with `data` to `address` (IPv4, host byte order)
// and waits at most limitMs for its reply.
Reply send(quint32 address, const QByteArray &data, int limitMs);

// Whether this system gives the program an ICMP datagram socket; `why`, when
// given, receives the system's words for a refusal.
bool allowed(QString *why = nullptr);

}
