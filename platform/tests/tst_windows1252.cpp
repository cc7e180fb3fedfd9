// The Windows-1252 code page against the system's iconv, and the decoding of
// files that may be UTF-8 or Windows-1252.

#include "platform/text/Windows1252.h"
#include "testsupport/TestMain.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

// Each slot compares the code page's functions with an outside reference, with fixed values, or
// with their own inverse, so a wrong table entry shows in more than one place.
class tst_Windows1252 : public QObject
{
    Q_OBJECT
private slots:
    void matchesIconv();
    void unassignedBytes();
    void roundTrip();
    void charactersOutsideTheCodePage();
    void encode();
    void utf8OrWindows1252_data();
    void utf8OrWindows1252();
};

// Every assigned byte decodes to what iconv makes of it.
void tst_Windows1252::matchesIconv()
{
    const QString iconv = QStandardPaths::findExecutable(QStringLiteral("iconv"));
    if (iconv.isEmpty())
        QSKIP("iconv is not installed");
    QByteArray bytes;
    // The control characters below 0x20 are left out, and so is 0x7F, which needs its own test
    // because isAssigned() returns true for it. The five unassigned bytes are checked in
    // unassignedBytes().
    for (int b = 0x20; b <= 0xFF; ++b)
        if (Windows1252::isAssigned(static_cast<unsigned char>(b)) && b != 0x7F)
            bytes.append(char(b));
    QProcess p;
    p.start(iconv, {QStringLiteral("-f"), QStringLiteral("CP1252"), QStringLiteral("-t"), QStringLiteral("UTF-8")});
    QVERIFY(p.waitForStarted());
    p.write(bytes);
    // Tells iconv that its input has ended; without it iconv would wait for more and
    // waitForFinished() would time out.
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(Windows1252::decode(bytes), QString::fromUtf8(p.readAllStandardOutput()));
}

// The five bytes without a character stand for the control character of the
// same value, both ways.
void tst_Windows1252::unassignedBytes()
{
    for (unsigned char b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        QVERIFY(!Windows1252::isAssigned(b));
        QCOMPARE(int(Windows1252::toChar(b)), int(b));
        // toByte() finds these by searching kHigh: 0x0081 stands at index 1, which gives 0x80 + 1.
        QCOMPARE(Windows1252::toByte(char16_t(b)), int(b));
    }
    QVERIFY(Windows1252::isAssigned(0x80));
    QCOMPARE(int(Windows1252::toChar(0x80)), 0x20AC);
}

void tst_Windows1252::roundTrip()
{
    // Holds only while the 32 entries of kHigh differ from each other and none lies in the ranges
    // toByte() returns unchanged.
    for (int b = 0; b <= 0xFF; ++b)
        QCOMPARE(Windows1252::toByte(Windows1252::toChar(static_cast<unsigned char>(b))), b);
}

void tst_Windows1252::charactersOutsideTheCodePage()
{
    QCOMPARE(Windows1252::toByte(u'\u0080'), -1); // the control character whose byte holds the euro sign
    QCOMPARE(Windows1252::toByte(u'\u4E2D'), -1);
    // One past the last character returned unchanged; cut down to a byte it would wrongly become
    // 0x00.
    QCOMPARE(Windows1252::toByte(u'\u0100'), -1);
    QCOMPARE(Windows1252::toByte(u'\u20AC'), 0x80);
    QCOMPARE(Windows1252::toByte(u'\u00FF'), 0xFF);
}

void tst_Windows1252::encode()
{
    QCOMPARE(Windows1252::encode(u"Caf\u00E9 \u20AC"), std::optional<QByteArray>(QByteArray("Caf\xE9 \x80")));
    // Empty text succeeds with an empty array, which differs from the empty optional that means
    // failure.
    QCOMPARE(Windows1252::encode(u""), std::optional<QByteArray>(QByteArray()));
    // One character without a byte fails the whole text, even though "ok " could be encoded.
    QVERIFY(!Windows1252::encode(u"ok \u4E2D"));
}

void tst_Windows1252::utf8OrWindows1252_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain ASCII") << QByteArray("Server=main") << QStringLiteral("Server=main");
    QTest::newRow("UTF-8") << QByteArray("Caf\xC3\xA9 \xE2\x82\xAC") << QStringLiteral("Caf\u00E9 \u20AC");
    QTest::newRow("Windows-1252") << QByteArray("Caf\xE9 \x80") << QStringLiteral("Caf\u00E9 \u20AC");
    QTest::newRow("byte-order mark dropped") << QByteArray("\xEF\xBB\xBFx") << QStringLiteral("x");
    // E2 82 is a euro sign without its last byte AC. The error sends the whole input through
    // Windows-1252: 0xE2 stays U+00E2, and 0x82 is kHigh[2], U+201A.
    QTest::newRow("cut UTF-8 sequence") << QByteArray("ab\xE2\x82") << QStringLiteral("ab\u00E2\u201A");
    QTest::newRow("empty") << QByteArray() << QString();
}

void tst_Windows1252::utf8OrWindows1252()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(Windows1252::decodeUtf8OrWindows1252(bytes), text);
}

TRO_TEST_GUILESS_MAIN(tst_Windows1252)
#include "tst_windows1252.moc"
