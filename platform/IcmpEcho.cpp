#include "platform/IcmpEcho.h"

#include <QElapsedTimer>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace IcmpEcho {

namespace echoWire {

// RFC 792: type 8 is an echo request, type 0 its reply; both carry code 0,
// the checksum, an identifier and a sequence number, then the data.
constexpr unsigned char kEchoRequest = 8;
constexpr unsigned char kEchoReply = 0;
constexpr int kHeaderSize = 8;

QByteArray request(quint16 sequence, const QByteArray &data)
{
    QByteArray packet(kHeaderSize, '\0');
    packet[0] = char(kEchoRequest);
    // Identifier and checksum stay 0: on a datagram socket the system puts
    // in the socket's own identifier, computes the checksum, and hands back
    // only the replies that carry that identifier.
    packet[6] = char(sequence >> 8);
    packet[7] = char(sequence & 0xFF);
    return packet + data;
}

// The data of an echo reply to `sequence`; false for anything else (a late
// reply to an earlier request, a message of another type, a short packet).
bool replyData(const unsigned char *bytes, qsizetype size, quint16 sequence, QByteArray &data)
{
    if (size < kHeaderSize || bytes[0] != kEchoReply || bytes[1] != 0)
        return false;
    if ((quint16(bytes[6]) << 8 | bytes[7]) != sequence)
        return false;
    data = QByteArray(reinterpret_cast<const char *>(bytes + kHeaderSize), size - kHeaderSize);
    return true;
}

bool refusal(int error)
{
    return error == EACCES || error == EPERM || error == EPROTONOSUPPORT || error == EAFNOSUPPORT;
}

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The datagram socket, closed when it goes out of scope.
struct Socket
{
    int fd = -1;
    int error = 0;
    Socket()
    {
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (fd < 0)
            error = errno;
    }
    ~Socket()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
};

std::atomic<quint16> nextSequence{1};

}

bool allowed(QString *why)
{
    const echoWire::Socket s;
    if (s.fd < 0 && why)
        *why = echoWire::systemText(s.error);
    return s.fd >= 0;
}

Reply send(quint32 address, const QByteArray &data, int limitMs)
{
    Reply reply;
    const echoWire::Socket s;
    if (s.fd < 0) {
        reply.outcome = echoWire::refusal(s.error) ? Outcome::NotAllowed : Outcome::Failed;
        reply.error = echoWire::systemText(s.error);
        return reply;
    }
    const quint16 sequence = echoWire::nextSequence++;
    const QByteArray packet = echoWire::request(sequence, data);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(address);
    QElapsedTimer clock;
    clock.start();
    if (::sendto(s.fd, packet.constData(), size_t(packet.size()), 0, reinterpret_cast<const sockaddr *>(&to),
                 sizeof to)
        < 0) {
        reply.error = echoWire::systemText(errno);
        return reply;
    }
    unsigned char buffer[2048];
    for (;;) {
        const qint64 left = limitMs - clock.elapsed();
        if (left <= 0) {
            reply.outcome = Outcome::TimedOut;
            return reply;
        }
        pollfd p{s.fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0) {
            reply.error = echoWire::systemText(errno);
            return reply;
        }
        if (ready == 0)
            continue; // the limit is reached: said at the top of the loop
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        const ssize_t n = ::recvfrom(s.fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &fromSize);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            reply.error = echoWire::systemText(errno);
            return reply;
        }
        if (echoWire::replyData(buffer, n, sequence, reply.data)) {
            reply.outcome = Outcome::Replied;
            reply.travelMs = clock.elapsed();
            reply.from = ntohl(from.sin_addr.s_addr);
            return reply;
        }
    }
}

}
