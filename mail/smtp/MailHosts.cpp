/*
 * Checks hosts by their syntax, resolves names, tests whether a host can be reached and finds the
 * mail exchanger of a domain. The syntax tests look at text alone. Name lookups, the TCP test and
 * the wait for a DNS reply start a Qt operation and then run the event loop in
 * MailWait::waitUntil, so other handlers of the program may run before such a call returns.
 * QueryMX builds on these steps: it keeps the resolver settings in config for later calls and
 * leaves the hosts it found in result.
 */
#include "mail/smtp/MailHosts.h"

#include "platform/IcmpEcho.h"

#include <QFile>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTextStream>
#include <QUdpSocket>

#include <cstring>

namespace MailHosts {

const char TopLevelDomainList[] =
    "AERO BIZ COM COOP EDU GOV INFO INT MIL MUSEUM NAME NET ORG PRO AC AD AE AF AG AI AL AM AN AO AQ AR AS "
    "AT AU AW AZ BA BB BD BE BF BG BH BI BJ BM BN BO BR BS BT BV BW BY BZ CA CC CD CF CG CH CI CK CL CM CN CO "
    "CR CU CV CX CY CZ DE DJ DK DM DO DZ EC EE EG EH ER ES ET FI FJ FK FM FO FR GA GD GE GF GG GH GI GL GM GN "
    "GP GQ GR GS GT GU GW GY HK HM HN HR HT HU ID IE IL IM IN IO IQ IR IS IT JE JM JO JP KE KG KH KI KM KN KP "
    "KR KW KY KZ LA LB LC LI LK LR LS LT LU LV LY MA MC MD MG MH MK ML MM MN MO MP MQ MR MS MT MU MV MW MX MY "
    "MZ NA NC NE NF NG NI NL NO NP NR NU NZ OM PA PE PF PG PH PK PL PM PN PR PS PT PW PY QA RE RO RU RW SA SB "
    "SC SD SE SG SH SI SJ SK SL SM SN SO SR ST SV SY SZ TC TD TF TG TH TJ TK TM TN TO TP TR TT TV TW TZ UA UG "
    "UK UM US UY UZ VA VC VE VG VI VN VU WF WS YE YT YU ZA ZM ZW";

bool IsDottedAddress(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        const QString &p = parts[i];
        if (p.isEmpty() || p.size() > 3)
            return false;
        // With digits only and three at most, toInt() below can neither fail nor overflow; signs
        // and blanks are refused here.
        for (const QChar c : p)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        if (p.toInt() > (i == 0 ? 239 : 255))
            return false;
    }
    return true;
}

bool IsValidHostSyntax(const QString &text)
{
    // Upper case matches the spelling of the list and lets the letter test below check A to Z
    // only.
    const QString host = text.trimmed().toUpper();
    if (host.isEmpty())
        return false;
    if (IsDottedAddress(host))
        return true;
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() < 2)
        return false;
    const QString &top = parts.last();
    if (QString::fromLatin1(TopLevelDomainList).contains(top))
        return true;
    // Top-level domains are no longer a fixed list: any label of two or more
    // letters (".online", ".shop") or an internationalised one ("XN--...")
    // may be one, and whether it exists is the name lookup's matter.
    if (top.startsWith(QLatin1String("XN--")) && top.size() > 4)
        return true;
    if (top.size() < 2 || top.size() > 63)
        return false;
    for (const QChar c : top)
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            return false;
    return true;
}

bool IsValidEmailAddress(const QString &address)
{
    const QStringList parts = address.split(QLatin1Char('@'));
    // A second "@" gives three parts and none gives one, so both are refused. The part before the
    // "@" is not examined.
    return parts.size() == 2 && IsValidHostSyntax(parts[1]);
}

quint32 DottedToAddress(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return 0;
    quint8 bytes[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int v = parts[i].toInt(&ok);
        if (!ok || v < 0 || v > 255)
            return 0;
        bytes[i] = quint8(v);
    }
    quint32 value = 0;
    std::memcpy(&value, bytes, 4);
    return value;
}

QList<QHostAddress> lookupAddresses(const QString &name, MailClock &clock, int limitMs)
{
    // A literal address, IPv4 or IPv6, is returned without a lookup or a wait.
    QHostAddress literal;
    if (literal.setAddress(name))
        return {literal};
    // The callback writes to locals of this function. Tying it to context keeps it from running
    // after the function has returned, when those locals are gone.
    QObject context;
    MailWaker waker;
    bool done = false;
    QHostInfo info;
    const int id = QHostInfo::lookupHost(name, &context, [&](const QHostInfo &answer) {
        info = answer;
        done = true;
        waker.wake();
    });
    // On a time-out the lookup is cancelled and the caller gets an empty list, the same as for a
    // failed lookup.
    if (!MailWait::waitUntil(clock, &waker, limitMs, [&] { return done; })) {
        QHostInfo::abortHostLookup(id);
        return {};
    }
    return info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress>{};
}

QString GetIPAddress(const QString &host, MailClock &clock)
{
    QString name = host.trimmed();
    if (name.isEmpty())
        name = GetIPHost();
    if (name.isEmpty())
        return {};
    // toIPv4Address() also accepts an IPv4 address mapped into IPv6. Building a new QHostAddress
    // from the number makes the text dotted in that case too, which ConnectTest and EchoTest need
    // for comparing addresses.
    for (const QHostAddress &a : lookupAddresses(name, clock)) {
        bool ok = false;
        const quint32 v4 = a.toIPv4Address(&ok);
        if (ok)
            return QHostAddress(v4).toString();
    }
    return {};
}

QString GetIPHost()
{
    return QHostInfo::localHostName();
}

QString ReverseLookup(const QString &dotted, MailClock &clock)
{
    if (!IsDottedAddress(dotted))
        return {};
    QObject context;
    MailWaker waker;
    bool done = false;
    QString name;
    // Given an address, lookupHost() looks for its name. An answer that merely repeats the address
    // means there is no name, so name stays empty.
    const int id = QHostInfo::lookupHost(dotted, &context, [&](const QHostInfo &answer) {
        if (answer.error() == QHostInfo::NoError && answer.hostName() != dotted)
            name = answer.hostName().left(256).trimmed();
        done = true;
        waker.wake();
    });
    if (!MailWait::waitUntil(clock, &waker, 5000, [&] { return done; }))
        QHostInfo::abortHostLookup(id);
    return name;
}

bool ConnectTest(const QString &host, quint16 port, MailClock &clock, int limitMs, QString &address,
                 qint64 &travelMs)
{
    // A dotted address is used as it stands; any other host is resolved first, and that wait is
    // not part of limitMs or travelMs.
    const QString target = IsDottedAddress(host) ? host : GetIPAddress(host, clock);
    if (target.isEmpty())
        return false;
    QTcpSocket socket;
    MailWaker waker;
    bool failed = false;
    QObject::connect(&socket, &QTcpSocket::connected, &waker, &MailWaker::wake);
    // A refused connection sets failed, which ends the wait at once through the stop function
    // instead of at the time limit.
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &waker, [&] {
        failed = true;
        waker.wake();
    });
    const qint64 start = clock.nowMs();
    socket.connectToHost(target, port);
    const bool ok = MailWait::waitUntil(
        clock, &waker, limitMs, [&] { return socket.state() == QAbstractSocket::ConnectedState; },
        [&] { return failed; });
    travelMs = clock.nowMs() - start;
    // Read before abort(), which closes the connection and clears the peer address.
    if (ok)
        address = socket.peerAddress().toString();
    socket.abort();
    return ok && address == target;
}

Echo EchoTest(const QString &host, quint16 fallbackPort, MailClock &clock)
{
    Echo result;
    const QString target = IsDottedAddress(host) ? host : GetIPAddress(host, clock);
    if (target.isEmpty())
        return result;
    // Codes start at 1 because the reply is cut at a NUL before the comparison below; a zero byte
    // among those sent would make a good echo look different.
    QByteArray sent(32, '\0');
    for (char &c : sent)
        c = char(QRandomGenerator::global()->bounded(1, 256));
    const IcmpEcho::Reply reply = IcmpEcho::send(QHostAddress(target).toIPv4Address(), sent, 255);
    if (reply.outcome == IcmpEcho::Outcome::NotAllowed) {
        qint64 ms = 0;
        // target is already dotted here, so ConnectTest does no second lookup. dataMatch stays
        // false on this path, since no data is echoed.
        result.ok = ConnectTest(target, fallbackPort, clock, 2000, result.address, ms);
        result.travelTime = QString::number(ms);
        result.dataSize = QStringLiteral("0 bytes (this system allows no ICMP echo: a TCP connection to port %1 "
                                         "was tested instead)")
                              .arg(fallbackPort);
        return result;
    }
    if (reply.outcome != IcmpEcho::Outcome::Replied)
        return result;
    result.address = QHostAddress(reply.from).toString();
    result.travelTime = QString::number(reply.travelMs);
    result.dataSize = QString::number(reply.data.size()) + QStringLiteral(" bytes");
    // The data that came back, up to a NUL that follows its first byte.
    QByteArray back = reply.data;
    // A NUL in first place is not cut, so data that begins with one is compared whole.
    if (const qsizetype nul = back.indexOf('\0'); nul > 0)
        back.truncate(nul);
    result.dataMatch = back == sent;
    // An answer from another address, such as a router on the way, fills in the fields but leaves
    // ok false.
    result.ok = result.address == target;
    return result;
}

QString primaryDomainOf(const QString &domain)
{
    const QStringList labels = domain.split(QLatin1Char('.'));
    if (labels.size() < 2)
        return domain;
    return labels[labels.size() - 2] + QLatin1Char('.') + labels.last();
}

DnsConfiguration LoadDnsConfiguration(const QString &resolvConf, MailClock &clock, bool reverse)
{
    // A file that cannot be opened is no error: the server list stays empty and the domain comes
    // from the host itself.
    DnsConfiguration c;
    QString domain;
    QString search;
    QFile file(resolvConf);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&file);
        while (!in.atEnd()) {
            const QStringList words = in.readLine().simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (words.size() < 2 || words[0].startsWith(QLatin1Char('#')) || words[0].startsWith(QLatin1Char(';')))
                continue;
            // The last "domain" line counts but only the first "search" line, and of that only its
            // first entry. "domain" wins over "search" wherever the two stand in the file.
            if (words[0] == QLatin1String("nameserver"))
                c.DnsServers << words[1];
            else if (words[0] == QLatin1String("domain"))
                domain = words[1];
            else if (words[0] == QLatin1String("search") && search.isEmpty())
                search = words[1];
        }
    }
    if (domain.isEmpty())
        domain = search;
    if (domain.isEmpty())
        domain = QHostInfo::localDomainName();
    c.DnsServerCount = int(c.DnsServers.size());
    // The closing dot of a fully qualified name would give primaryDomainOf() an empty last label.
    if (domain.endsWith(QLatin1Char('.')))
        domain.chop(1);
    c.DefaultDomain = domain;
    // Last resort: a first server named "ns1.mail.example.org" gives the default domain
    // "mail.example.org". The full name goes on to primaryDomainOf(), which makes it
    // "example.org".
    if (domain.isEmpty() && c.DnsServerCount > 0 && reverse) {
        const QString name = ReverseLookup(c.DnsServers.first(), clock);
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        if (dot >= 0) {
            domain = name;
            c.DefaultDomain = name.mid(dot + 1);
        }
    }
    c.PrimaryDomain = primaryDomainOf(domain);
    return c;
}

QString MxLookup::QueryMX(const QString &domainIn, QString *error)
{
    const auto fail = [&](const char *text) {
        if (error)
            *error = QString::fromLatin1(text);
        return QString();
    };
    QString domain = domainIn;
    for (;;) {
        // Each round starts with an empty result, so hosts of an earlier query never remain after
        // a failure.
        result = {};
        // The settings are read once and kept; the file is read again only while no server is
        // known.
        if (config.DnsServerCount == 0)
            config = LoadDnsConfiguration(resolvConf, *clock);
        if (config.DnsServerCount == 0)
            return fail("No DNS entries found, MX Query cannot contine.");
        if (domain.isEmpty())
            domain = config.DefaultDomain;
        if (domain.size() <= 4)
            return fail("No Valid Domain Specified");
        // After a retry this holds the shortened domain, the one the hosts belong to.
        // ParseMXAnswers leaves this field alone.
        result.QueriedDomain = domain;

        // Only the first server is asked.
        const QList<QHostAddress> servers = lookupAddresses(config.DnsServers.first(), *clock);
        if (servers.isEmpty())
            return {};
        const QHostAddress server = servers.first();
        QUdpSocket socket;
        MailWaker waker;
        QObject::connect(&socket, &QUdpSocket::readyRead, &waker, &MailWaker::wake);
        const QByteArray query = modMXQuery::BuildMxQuery(domain);
        if (socket.writeDatagram(query, server, serverPort) != query.size())
            return fail("Problem sending MX query");

        // One reply: a datagram from the server that answers our question.
        QByteArray reply;
        const auto received = [&] {
            // One readyRead may stand for several datagrams, so the queue is drained until one
            // fits. Datagrams from another sender or with another identifier are dropped and the
            // wait goes on.
            while (socket.hasPendingDatagrams()) {
                const QNetworkDatagram d = socket.receiveDatagram(2048);
                // The tolerant comparison lets an IPv4 sender reported in its IPv6-mapped form
                // match the server's IPv4 address.
                if (d.senderAddress().isEqual(server, QHostAddress::TolerantConversion)
                    && d.senderPort() == serverPort && modMXQuery::ReplyAnswerCount(d.data()) >= 0) {
                    reply = d.data();
                    return true;
                }
            }
            return false;
        };
        if (!MailWait::waitUntil(*clock, &waker, replyLimitMs, received))
            return fail("Problem receiving MX query");

        const int answers = modMXQuery::ReplyAnswerCount(reply);
        // 12 is the length of the DNS header, where the question begins; ReplyAnswerCount has
        // already refused shorter replies.
        if (answers > 0)
            return modMXQuery::ParseMXAnswers(reply, 12, answers, result);
        // No answer: a subdomain of the local domain is asked again without its
        // first label, down to the primary domain.
        const qsizetype at = config.PrimaryDomain.isEmpty() ? -1 : domain.indexOf(config.PrimaryDomain);
        // With the primary domain "example.org", "a.b.example.org" is followed by "b.example.org"
        // and then "example.org", where at is 0 and the search ends. Each round drops a label, so
        // the loop ends. The empty return sets no error text, because the lookup itself worked.
        const qsizetype dot = domain.indexOf(QLatin1Char('.'));
        if (at <= 0 || dot < 0)
            return {};
        domain = domain.mid(dot + 1);
    }
}

}
