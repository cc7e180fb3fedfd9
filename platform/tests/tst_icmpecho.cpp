// One ICMP echo to the loopback address: the reply comes from the address
// asked, with the data sent. Where the system refuses the program an ICMP
// socket, the echo says so rather than failing. Each case puts the system's
// setting for ICMP sockets in the state it needs while it runs, where the
// test may (as root); elsewhere it is skipped with the reason.
#include "platform/IcmpEcho.h"
#include "testsupport/PingGroupRange.h"
#include "testsupport/TestMain.h"

#include <QtTest>

class TestIcmpEcho : public QObject
{
    Q_OBJECT
private slots:
    void echoOfLoopback_data();
    void echoOfLoopback();
    void refusedSocket();
};

void TestIcmpEcho::echoOfLoopback_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("32 bytes of codes 1 to 255") << QByteArray("\x01\x7f\x80\xff abcdefghijklmnopqrstuvwxyz.", 32);
    QTest::newRow("odd length, with NUL bytes") << QByteArray("\0x\0y\0", 5);
    QTest::newRow("no data") << QByteArray();
}

void TestIcmpEcho::echoOfLoopback()
{
    QFETCH(QByteArray, data);
    TestSupport::PingGroupRange range;
    if (!range.make(true))
        QSKIP(qPrintable(QStringLiteral("no ICMP datagram socket here: ") + range.why()));
    const quint32 loopback = 0x7F000001;
    // Two in a row: the second reply is matched to its own request.
    for (int i = 0; i < 2; ++i) {
        const IcmpEcho::Reply reply = IcmpEcho::send(loopback, data, 255);
        QVERIFY2(reply.outcome == IcmpEcho::Outcome::Replied, qPrintable(reply.error));
        QCOMPARE(reply.from, loopback);
        QCOMPARE(reply.data, data);
        QVERIFY(reply.travelMs >= 0 && reply.travelMs <= 255);
    }
}

void TestIcmpEcho::refusedSocket()
{
    TestSupport::PingGroupRange range;
    if (!range.make(false))
        QSKIP(qPrintable(QStringLiteral("ICMP datagram sockets cannot be refused here: ") + range.why()));
    QString why;
    QVERIFY(!IcmpEcho::allowed(&why));
    QVERIFY(!why.isEmpty());
    const IcmpEcho::Reply reply = IcmpEcho::send(0x7F000001, QByteArray("x"), 255);
    QCOMPARE(int(reply.outcome), int(IcmpEcho::Outcome::NotAllowed));
    QCOMPARE(reply.error, why);
    QVERIFY(reply.data.isEmpty());
}

TRO_TEST_GUILESS_MAIN(TestIcmpEcho)
#include "tst_icmpecho.moc"
