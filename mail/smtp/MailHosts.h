#pragma once
// Host and address tests of the mail client, name and address resolution,
// the reachability tests of a host, and the mail exchanger lookup over UDP
// (RFC 1035 4.2.1) with the system's resolver settings.
//
// Every network wait runs the event loop (MailClock.h), with a time limit.

#include "mail/mxanswer/MxAnswer.h"
#include "mail/smtp/MailClock.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

namespace MailHosts {

// 257 country and generic codes separated by blanks; the syntax test looks a
// host's last label up in it as a substring.
extern const char TopLevelDomainList[];

// Four dot-separated numbers, the first up to 239 and the others up to 255.
bool IsDottedAddress(const QString &text);
// A dotted address, or two labels or more whose last occurs in the list.
bool IsValidHostSyntax(const QString &text);
// Exactly one "@" and a host part that passes the syntax test.
bool IsValidEmailAddress(const QString &address);
// The address of a.b.c.d in network byte order (bytes a, b, c, d in memory),
// or 0 for any other text.
quint32 DottedToAddress(const QString &text);

// Name lookups that run the event loop while they wait, limitMs at most.
QList<QHostAddress> lookupAddresses(const QString &name, MailClock &clock, int limitMs = 10000);
// The first IPv4 address of host as dotted text (the local host for an empty
// name); empty when there is none.
QString GetIPAddress(const QString &host, MailClock &clock);
// The local host name.
QString GetIPHost();
// The host name of a dotted address; empty when it has none.
QString ReverseLookup(const QString &dotted, MailClock &clock);

// Whether a TCP connection to host and port opens within limitMs. Sets
// address to the dotted address connected to and travelMs to the time taken.
bool ConnectTest(const QString &host, quint16 port, MailClock &clock, int limitMs, QString &address,
                 qint64 &travelMs);

// The echo test of a host (the client's Ping): one ICMP echo of 32 bytes of
// random codes 1 to 255, answered within 255 ms by the host's own address.
// Where the system allows the program no ICMP socket, a TCP connection to
// fallbackPort within 2 s stands in for the echo, and the data size says so.
struct Echo
{
    bool ok = false;
    QString address;    // the address that answered (dotted)
    QString travelTime; // milliseconds, decimal
    QString dataSize;   // "32 bytes" of an echo
    bool dataMatch = false;
};
Echo EchoTest(const QString &host, quint16 fallbackPort, MailClock &clock);

// The resolver settings that the lookup uses.
struct DnsConfiguration
{
    QStringList DnsServers;
    int DnsServerCount = 0;
    QString DefaultDomain;
    QString PrimaryDomain;
};

// Reads the name servers and the domain from a resolver configuration file
// in the form of /etc/resolv.conf ("nameserver", then "domain" or the first
// "search" entry); without a domain there, the host's own DNS domain, then
// the reverse name of the first server. reverse may be empty (no lookup).
DnsConfiguration LoadDnsConfiguration(const QString &resolvConf, MailClock &clock, bool reverse = true);
// The last two labels of a domain (all of it when it has fewer).
QString primaryDomainOf(const QString &domain);

// The mail exchanger lookup of one client.
class MxLookup
{
public:
    QString resolvConf = QStringLiteral("/etc/resolv.conf");
    quint16 serverPort = 53;
    int replyLimitMs = 5000;
    MailClock *clock = &defaultMailClock();

    DnsConfiguration config;
    modMXQuery::MXResult result;

    // The best exchange host of domain (the default domain when empty), or
    // empty. error gets the failure text of a lookup that could not run.
    QString QueryMX(const QString &domain, QString *error);
};

}
