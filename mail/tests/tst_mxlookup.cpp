#include "mail/mxanswer/MxAnswer.h"
#include "mail/smtp/MailHosts.h"
#include "testsupport/TestMain.h"

#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

namespace {

// One answer record for mxReply. The defaults make an MX record (type 15) of preference 10; a test
// sets another type, such as 5 for CNAME, to see how the parser takes it.
struct MxRecordFixture
{
    quint16 type = 15;
    quint16 preference = 10;
    QByteArray exchange; // as written in the record: labels, or a pointer
};

// DNS numbers go out with the high byte first: 15 becomes 00 0F, whatever the byte order of the
// machine.
QByteArray mxU16(quint16 v)
{
    QByteArray b;
    b.append(char(v >> 8));
    b.append(char(v & 0xFF));
    return b;
}

// A reply to our query for domain: header, the question, then the records,
// each with its owner name as a pointer to the question name (offset 12).
QByteArray mxReply(const QString &domain, const QList<MxRecordFixture> &records, int claimedCount = -1)
{
    // The flags 81 80 mark a response without error. The answer count comes from the list unless
    // claimedCount is 0 or more, which lets a test announce more records than follow.
    QByteArray r = mxU16(modMXQuery::QueryId) + QByteArray("\x81\x80", 2) + mxU16(1)
                   + mxU16(quint16(claimedCount >= 0 ? claimedCount : records.size())) + mxU16(0) + mxU16(0);
    // The header is 12 bytes long, so the question name starts at offset 12. The pointers C0 0C in
    // the records depend on this; anything put in between would break them.
    r += modMXQuery::EncodeDnsName(domain) + mxU16(15) + mxU16(1);
    for (const MxRecordFixture &rec : records) {
        const QByteArray rdata = mxU16(rec.preference) + rec.exchange;
        // Type, class 1, a lifetime of 0x0E10 = 3600 seconds, then the data length, which includes
        // the two bytes of preference. The literal starts with zero bytes, so its length has to be
        // given; without it the array would be empty.
        r += QByteArray("\xC0\x0C", 2) + mxU16(rec.type) + mxU16(1) + QByteArray("\0\0\x0E\x10", 4)
             + mxU16(quint16(rdata.size())) + rdata;
    }
    return r;
}

// Writes a name in full, for exchanges that lie outside the question's domain.
QByteArray labels(const QString &name)
{
    return modMXQuery::EncodeDnsName(name);
}

// "mx1" followed by a pointer to the question name's "example.com" (offset 12).
QByteArray compressed(const char *first)
{
    // For mx2 this gives 03 6D 78 32 C0 0C: the length, the letters and the pointer. The pointer
    // ends the name, so no zero byte follows.
    return QByteArray(1, char(qstrlen(first))) + first + QByteArray("\xC0\x0C", 2);
}

}

// A DNS server on 127.0.0.1 that answers MX questions from a table and keeps
// the names it was asked.
class FakeDnsServer : public QObject
{
public:
    QUdpSocket socket;
    QStringList asked;
    // A name that is not in the table gets a proper reply with no records, not silence.
    QHash<QString, QList<MxRecordFixture>> answers;

    FakeDnsServer()
    {
        // Port 0 lets the system choose a free port; a test reads it with localPort() and hands it
        // to the lookup.
        socket.bind(QHostAddress::LocalHost, 0);
        // Server and lookup run in the same thread, so an answer goes out only while the waiting
        // lookup lets events be handled.
        connect(&socket, &QUdpSocket::readyRead, this, [this] {
            // One signal can stand for several datagrams, so all that are pending are read.
            while (socket.hasPendingDatagrams()) {
                const QNetworkDatagram d = socket.receiveDatagram();
                int pos = 12;
                QString name;
                modMXQuery::ReadDnsName(d.data(), pos, name);
                asked << name;
                // The reply carries the fixed QueryId and not the number found in the query, so it
                // fits only as long as the lookup asks with that same identifier. makeReply
                // addresses it to the sender.
                socket.writeDatagram(d.makeReply(mxReply(name, answers.value(name))));
            }
        });
    }
};

class tst_MxLookup : public QObject
{
    Q_OBJECT

private slots:
    void queryBytes();
    void parseAnswers_data();
    void parseAnswers();
    void foreignReplyIsIgnored();
    void subdomainFallsBackToPrimaryDomain_data();
    void subdomainFallsBackToPrimaryDomain();
    void lookupFailures();
    void resolverConfiguration();
    void hostAndAddressTests_data();
    void hostAndAddressTests();
    void dottedToAddress();
};

void tst_MxLookup::queryBytes()
{
    // Identifier 11 DF, the flag asking for recursion, one question, the name, type 15 and class
    // 1. The literal is split because a hex escape takes in all hex digits after it: \x07 followed
    // directly by the e of example would be read as one number. The zero bytes make the length of
    // 29 necessary.
    const QByteArray expected("\x11\xDF\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00"
                              "\x07"
                              "example"
                              "\x03"
                              "com\x00\x00\x0F\x00\x01",
                              29);
    QCOMPARE(modMXQuery::BuildMxQuery(QStringLiteral("example.com")), expected);
}

void tst_MxLookup::parseAnswers_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("best");
    QTest::addColumn<QStringList>("sorted");

    const QString d = QStringLiteral("example.com");
    QTest::newRow("lower preference wins")
        << mxReply(d, {{15, 20, compressed("mx2")}, {15, 5, compressed("mx1")}}) << "mx1.example.com"
        << QStringList{"mx1.example.com", "mx2.example.com"};
    // Hosts of equal preference stay in the order of the reply, so sorting has to be stable.
    QTest::newRow("tie keeps the first")
        << mxReply(d, {{15, 10, compressed("a")}, {15, 10, compressed("b")}}) << "a.example.com"
        << QStringList{"a.example.com", "b.example.com"};
    // A record of another type ends the walk: the MX record after the CNAME is not read.
    QTest::newRow("CNAME first") << mxReply(d, {{5, 0, labels("alias.example.com")}, {15, 1, compressed("mx")}})
                                 << "" << QStringList{};
    QTest::newRow("name in full, then a lower preference")
        << mxReply(d, {{15, 30, labels("mail.provider.net")}, {15, 10, compressed("mx")}}) << "mx.example.com"
        << QStringList{"mx.example.com", "mail.provider.net"};
    // Preferences are unsigned. Read as a signed 16-bit number, 40000 would be -25536 and the
    // backup host would come first.
    QTest::newRow("preference above 32767")
        << mxReply(d, {{15, 40000, compressed("backup")}, {15, 100, compressed("main")}}) << "main.example.com"
        << QStringList{"main.example.com", "backup.example.com"};
    // A null MX names the root, a single zero byte, to say that the domain takes no mail; it must
    // not end up as an empty host.
    QTest::newRow("null MX is skipped") << mxReply(d, {{15, 0, QByteArray(1, '\0')}}) << "" << QStringList{};

    // Hostile replies: the walk stops at the bad record and keeps what it read.
    const QByteArray good = mxReply(d, {{15, 10, compressed("mx")}});
    QTest::newRow("count above the records") << mxReply(d, {{15, 10, compressed("mx")}}, 5) << "mx.example.com"
                                             << QStringList{"mx.example.com"};
    // Three bytes less leave only the length 2 and the letter m of the exchange name.
    QTest::newRow("truncated inside the name") << good.left(good.size() - 3) << "" << QStringList{};
    // One byte less leaves C0, the first half of the pointer.
    QTest::newRow("truncated pointer") << good.left(good.size() - 1) << "" << QStringList{};
    // Here this is 48 - 5 = 43, small enough for the single low byte of a pointer.
    const qsizetype nameAt = good.size() - 5; // the exchange name "\x02mx\xC0\x0C"
    QByteArray selfLoop = good;
    selfLoop[nameAt + 3] = char(0xC0);
    // Offset 43 is the start of this same name, so following the pointer would read mx again and
    // again. The parser has to notice that and give up the record.
    selfLoop[nameAt + 4] = char(nameAt); // points at itself
    QTest::newRow("pointer to itself") << selfLoop << "" << QStringList{};
    QByteArray forward = good;
    forward[nameAt + 4] = char(0x7F); // past the end of the datagram
    QTest::newRow("pointer forward") << forward << "" << QStringList{};
    QByteArray reserved = good;
    // The top two bits 10 mean neither a length (00) nor a pointer (11).
    reserved[nameAt] = char(0x80);
    QTest::newRow("reserved label kind") << reserved << "" << QStringList{};
    QTest::newRow("empty datagram") << QByteArray() << "" << QStringList{};
}

void tst_MxLookup::parseAnswers()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, best);
    QFETCH(QStringList, sorted);
    modMXQuery::MXResult result;
    // The count is taken from bytes 6 and 7 of the header, so a false one reaches the parser.
    // Replies too short to hold it are walked with a count of 1, which makes the parser meet the
    // missing data itself.
    const int count = reply.size() >= 8 ? (quint8(reply[6]) << 8 | quint8(reply[7])) : 1;
    // The walk starts at offset 12, at the question. The best host is returned, and the sorted
    // list is filled into result.
    QCOMPARE(modMXQuery::ParseMXAnswers(reply, 12, count, result), best);
    QStringList hosts;
    for (const auto &h : result.MXHosts)
        hosts << h.Host;
    QCOMPARE(hosts, sorted);
    QCOMPARE(result.MXHostCount, int(sorted.size()));
}

void tst_MxLookup::foreignReplyIsIgnored()
{
    QByteArray reply = mxReply(QStringLiteral("example.com"), {{15, 10, compressed("mx")}});
    QCOMPARE(modMXQuery::ReplyAnswerCount(reply), 1);
    // The identifier 11 DF becomes 11 00, so the reply belongs to some other query.
    reply[1] = 0x00; // another identifier
    QCOMPARE(modMXQuery::ReplyAnswerCount(reply), -1);
    // A query has the right identifier but not the response flag, and is refused as well.
    QCOMPARE(modMXQuery::ReplyAnswerCount(modMXQuery::BuildMxQuery(QStringLiteral("example.com"))), -1);
}

// Within the primary domain the lookup drops one label at a time until a name has an answer or the
// primary domain is reached. A domain outside it is asked once, and an empty one stands for
// DefaultDomain.
void tst_MxLookup::subdomainFallsBackToPrimaryDomain_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QString>("host");
    QTest::newRow("inside the local domain")
        << "a.b.tarvik.example" << QStringList{"a.b.tarvik.example", "b.tarvik.example", "tarvik.example"}
        << "mx.tarvik.example";
    QTest::newRow("outside, asked once") << "shop.other.org" << QStringList{"shop.other.org"} << "";
    QTest::newRow("empty is the default domain") << "" << QStringList{"office.tarvik.example", "tarvik.example"}
                                                 << "mx.tarvik.example";
}

void tst_MxLookup::subdomainFallsBackToPrimaryDomain()
{
    QFETCH(QString, domain);
    QFETCH(QStringList, asked);
    QFETCH(QString, host);
    FakeDnsServer dns;
    dns.answers.insert(QStringLiteral("tarvik.example"), {{15, 10, compressed("mx")}});
    MailHosts::MxLookup mx;
    mx.serverPort = dns.socket.localPort();
    // The configuration is filled in here; the list of servers and their count are separate fields
    // and have to agree.
    mx.config.DnsServers = {QStringLiteral("127.0.0.1")};
    mx.config.DnsServerCount = 1;
    mx.config.DefaultDomain = QStringLiteral("office.tarvik.example");
    mx.config.PrimaryDomain = QStringLiteral("tarvik.example");
    QString error;
    QCOMPARE(mx.QueryMX(domain, &error), host);
    // This holds for the row without a host too: a reply with no MX records is not an error.
    QCOMPARE(error, QString());
    QCOMPARE(dns.asked, asked);
}

void tst_MxLookup::lookupFailures()
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("resolv.conf"));
    QFile f(empty);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file can be read but has no nameserver line; a domain alone is not enough for a query.
    f.write("# no servers\ndomain tarvik.example\n");
    f.close();

    MailHosts::MxLookup none;
    none.resolvConf = empty;
    QString error;
    QCOMPARE(none.QueryMX(QStringLiteral("example.com"), &error), QString());
    QCOMPARE(error, QStringLiteral("No DNS entries found, MX Query cannot contine."));

    MailHosts::MxLookup mx;
    mx.config.DnsServers = {QStringLiteral("127.0.0.1")};
    mx.config.DnsServerCount = 1;
    error.clear();
    // The name is refused with its own message. No server port has been set yet, so the refusal
    // must not depend on an answer.
    QCOMPARE(mx.QueryMX(QStringLiteral("a.de"), &error), QString());
    QCOMPARE(error, QStringLiteral("No Valid Domain Specified"));

    // A server that never answers: the wait ends at its limit.
    QUdpSocket silent;
    // The socket is bound but never read. The system accepts the query, so no "port unreachable"
    // comes back and only the limit of 300 ms ends the wait.
    QVERIFY(silent.bind(QHostAddress::LocalHost, 0));
    mx.serverPort = silent.localPort();
    mx.replyLimitMs = 300;
    error.clear();
    QCOMPARE(mx.QueryMX(QStringLiteral("ab.de.example"), &error), QString());
    QCOMPARE(error, QStringLiteral("Problem receiving MX query"));
}

void tst_MxLookup::resolverConfiguration()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("resolv.conf"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Servers are kept in the order of the file, comment and options lines are passed over, and
    // the first name after search becomes the default domain.
    f.write("# written by hand\nnameserver 127.0.0.1\nsearch office.tarvik.example other.example\n"
            "nameserver 127.0.0.2\noptions edns0\n");
    f.close();
    const MailHosts::DnsConfiguration c = MailHosts::LoadDnsConfiguration(path, defaultMailClock(), false);
    QCOMPARE(c.DnsServers, (QStringList{"127.0.0.1", "127.0.0.2"}));
    QCOMPARE(c.DnsServerCount, 2);
    QCOMPARE(c.DefaultDomain, QStringLiteral("office.tarvik.example"));
    QCOMPARE(c.PrimaryDomain, QStringLiteral("tarvik.example"));
    // A name of one label has nothing to drop and comes back unchanged.
    QCOMPARE(MailHosts::primaryDomainOf(QStringLiteral("local")), QStringLiteral("local"));
}

void tst_MxLookup::hostAndAddressTests_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("passes");
    QTest::newRow("host com") << "host" << "smtp.example.com" << true;
    QTest::newRow("host country") << "host" << "mail.shop.de" << true;
    // The last label need not be a known code; a single letter passes.
    QTest::newRow("one letter inside a code") << "host" << "mail.c" << true;
    QTest::newRow("one label") << "host" << "localhost" << false;
    QTest::newRow("newer top-level domain") << "host" << "mail.shop.online" << true;
    // An xn-- label may hold digits, while an ordinary last label such as c0m may not.
    QTest::newRow("internationalised top-level domain") << "host" << "mail.shop.xn--p1ai" << true;
    QTest::newRow("top-level label with a digit") << "host" << "mail.shop.c0m" << false;
    QTest::newRow("dotted") << "host" << "192.168.1.20" << true;
    QTest::newRow("dotted 239") << "host" << "239.1.1.1" << true;
    // As a host, the first number may go up to 239; addresses from 240 on are reserved.
    QTest::newRow("dotted 240") << "host" << "240.1.1.1" << false;
    QTest::newRow("dotted 256") << "dotted" << "10.256.1.1" << false;
    QTest::newRow("three numbers") << "dotted" << "10.1.1" << false;
    QTest::newRow("address") << "email" << "ann@shop.example.com" << true;
    QTest::newRow("address at a newer top-level domain") << "email" << "ann@shop.example.store" << true;
    QTest::newRow("two at signs") << "email" << "ann@x@shop.com" << false;
    // The local part is not examined: nothing before the at sign still passes, but a second at
    // sign does not.
    QTest::newRow("empty local part") << "email" << "@shop.com" << true;
    QTest::newRow("no at sign") << "email" << "shop.com" << false;
}

void tst_MxLookup::hostAndAddressTests()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(bool, passes);
    if (kind == QLatin1String("host"))
        QCOMPARE(MailHosts::IsValidHostSyntax(text), passes);
    else if (kind == QLatin1String("dotted"))
        QCOMPARE(MailHosts::IsDottedAddress(text), passes);
    else
        QCOMPARE(MailHosts::IsValidEmailAddress(text), passes);
}

void tst_MxLookup::dottedToAddress()
{
    const quint32 a = MailHosts::DottedToAddress(QStringLiteral("192.168.1.20"));
    // The bytes are looked at in memory, because the address is kept in network order: the first
    // number comes first on any machine.
    const auto *bytes = reinterpret_cast<const quint8 *>(&a);
    QCOMPARE(bytes[0], quint8(192));
    QCOMPARE(bytes[3], quint8(20));
    // A host name gives 0; this function does not look names up.
    QCOMPARE(MailHosts::DottedToAddress(QStringLiteral("mail.example.com")), quint32(0));
    QCOMPARE(MailHosts::GetIPAddress(QStringLiteral("127.0.0.1"), defaultMailClock()), QStringLiteral("127.0.0.1"));
    QVERIFY(!MailHosts::GetIPAddress(QString(), defaultMailClock()).isEmpty());
}

TRO_TEST_GUILESS_MAIN(tst_MxLookup)
#include "tst_mxlookup.moc"
