/*
 * Tests the exchange rate download against a WebServer on the local machine that sends prepared
 * answers, and separately the request address and the conversion from twips. The download tests
 * pass server.base() as the address, so no outside service is contacted. DownloadExchangeRate
 * returns the rate, replaces the currency code with the series name and puts a message in error,
 * and the tests compare all three.
 */
#include "core/ExchangeRate.h"
#include "core/Twips.h"
#include "testsupport/TestMain.h"
#include "testsupport/WebServer.h"

#include <QElapsedTimer>
#include <QtTest>

class tst_ExchangeRate : public QObject
{
    Q_OBJECT

private slots:
    void download_data();
    void download();
    void noAnswerWithinLimit();
    void requestUrl();
    void twipsToUnit_data();
    void twipsToUnit();
};

void tst_ExchangeRate::download_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("series");
    QTest::addColumn<bool>("failed");
    // The header has a comma and a line end like a data line, so a download that doesn't skip it
    // would take its text for a rate.
    const QByteArray header = "DATE,XUDLBK47\r\n";
    // Two days are sent and the later line counts: 5.7543, not 5.7123.
    QTest::newRow("rate of the last day") << "PLN"
        << WebServer::ok(header + "01 Jun 2015,5.7123\r\n02 Jun 2015,5.7543\r\n") << 5.7543 << "BK47" << false;
    QTest::newRow("header only") << "PLN" << WebServer::ok(header) << 1.0 << "BK47" << true;
    QTest::newRow("empty body") << "USD" << WebServer::ok("") << 1.0 << "USS" << true;
    QTest::newRow("euro") << "EURO" << WebServer::ok("DATE,XUDLERS\r\n03 Jun 2015,1.3644\r\n") << 1.3644 << "ERS" << false;
    QTest::newRow("EUR") << "EUR" << WebServer::ok("DATE,XUDLERS\r\n03 Jun 2015,1.3644\r\n") << 1.3644 << "ERS" << false;
    // The header differs from the real one here, which shows that its wording doesn't matter.
    QTest::newRow("AUD") << "AUD" << WebServer::ok("D,X\r\n03 Jun 2015,1.99\r\n") << 1.99 << "ADS" << false;
    QTest::newRow("other code kept") << "CHF" << WebServer::ok("D,X\r\n03 Jun 2015,1.43\r\n") << 1.43 << "CHF" << false;
    QTest::newRow("not a number") << "PLN" << WebServer::ok(header + "02 Jun 2015,n/a\r\n") << 0.0 << "BK47" << true;
    // The whole field has to be a number: "5.75abc" gives 0 and a message, not 5.75.
    QTest::newRow("number with junk") << "PLN" << WebServer::ok(header + "02 Jun 2015,5.75abc\r\n") << 0.0 << "BK47" << true;
    // With nothing before the comma the line is no data line, so the result is 1 although 5.75
    // follows.
    QTest::newRow("comma first") << "PLN" << WebServer::ok(header + ",5.75\r\n") << 1.0 << "BK47" << true;
    // A last line without its line end is not accepted, even though 5.75 looks complete.
    QTest::newRow("no line end at the end") << "PLN" << WebServer::ok(header + "02 Jun 2015,5.75") << 1.0 << "BK47" << true;
    // The length of 16 matches the body (8 + 5 + 3 bytes), so the answer is complete and the
    // failure doesn't come from missing data.
    QTest::newRow("server error") << "PLN"
        << QByteArray("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 16\r\nConnection: close\r\n\r\nDATE,X\r\nA,9\r\nB,9")
        << 1.0 << "BK47" << true;
}

// The request names the series of the currency; the rate is read from the
// answer's last data line; anything unusable gives 1 (or 0 for a rate that
// is not a number) and says what failed.
void tst_ExchangeRate::download()
{
    QFETCH(QString, code);
    QFETCH(QByteArray, answer);
    QFETCH(double, rate);
    QFETCH(QString, series);
    QFETCH(bool, failed);
    WebServer server;
    server.answer = answer;
    QString error;
    // code is changed by this call; the next line checks that, for example, PLN has become BK47.
    QCOMPARE(Module1::DownloadExchangeRate(code, QDate(2015, 6, 3), server.base(), 5000, &error), rate);
    QCOMPARE(code, series);
    // The closing "&" makes sure that the series name ends there and is not just the start of a
    // longer one.
    QVERIFY(server.request.contains("SeriesCodes=XUDL" + series.toLatin1() + "&"));
    QCOMPARE(error.isEmpty(), !failed);
    // A failure names the server, or the series it has no usable rate of.
    if (failed)
        QVERIFY2(error.contains(QLatin1String("127.0.0.1")) || error.contains(QLatin1String("XUDL") + series),
                 qPrintable(error));
}

// A server that never answers: the routine gives up at its limit with a
// message, and the event loop kept running meanwhile.
void tst_ExchangeRate::noAnswerWithinLimit()
{
    WebServer server;
    QString code = QStringLiteral("PLN");
    QString error;
    int ticks = 0;
    QTimer ticker;
    // The timer can tick only while events are processed. At 20 ms a wait of 300 ms allows about
    // 15 ticks; asking for more than 3 leaves room for a slow machine.
    connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
    ticker.start(20);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(Module1::DownloadExchangeRate(code, QDate(2015, 6, 3), server.base(), 300, &error), 1.0);
    QVERIFY(clock.elapsed() < 5000);
    QVERIFY(ticks > 3);
    QVERIFY2(error.contains(QLatin1String("No answer from 127.0.0.1")), qPrintable(error));

    // Nobody listening at all.
    const quint16 port = server.server.serverPort();
    server.server.close();
    // Set again because the first call replaced the currency code with its series.
    code = QStringLiteral("USD");
    QCOMPARE(Module1::DownloadExchangeRate(code, QDate(2015, 6, 3), QStringLiteral("http://127.0.0.1:%1").arg(port),
                                           2000, &error),
             1.0);
    QVERIFY(!error.isEmpty());
}

void tst_ExchangeRate::requestUrl()
{
    // The range starts seven days before the date asked for, 27 May for 3 June, so the last line
    // of an answer may belong to an earlier day.
    const QUrl url = Module1::ExchangeRateUrl(QStringLiteral("BK47"), QDate(2015, 6, 3));
    QCOMPARE(url.scheme(), QStringLiteral("https"));
    QCOMPARE(url.path(), QStringLiteral("/boeapps/iadb/fromshowcolumns.asp"));
    // Compared fully decoded, so it doesn't matter whether the slashes in the dates are
    // percent-encoded.
    QCOMPARE(url.query(QUrl::FullyDecoded),
             QStringLiteral("csv.x=yes&Datefrom=27/May/2015&Dateto=03/Jun/2015&SeriesCodes=XUDLBK47&CSVF=TN"
                            "&UsingCodes=Y&VPD=Y&VFD=N"));
}

void tst_ExchangeRate::twipsToUnit_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("twips");
    QTest::addColumn<float>("expected");
    // 567 twips make a centimetre and 1440 an inch: 1134 / 567 = 2 and 720 / 1440 = 0.5. "Inch"
    // and "MM" show that case is ignored, and an unknown unit gives 0.
    QTest::newRow("cm") << "cm" << 1134.0 << 2.0f;
    QTest::newRow("pt is unknown") << "pt" << 20.0 << 0.0f;
    QTest::newRow("inch") << "Inch" << 720.0 << 0.5f;
    QTest::newRow("mm") << "MM" << 567.0 << 10.0f;
    QTest::newRow("twip") << "twip" << 77.0 << 77.0f;
}

void tst_ExchangeRate::twipsToUnit()
{
    QFETCH(QString, unit);
    QFETCH(double, twips);
    QFETCH(float, expected);
    QCOMPARE(modMain::TwipsToUnit(unit, twips), expected);
}

TRO_TEST_GUILESS_MAIN(tst_ExchangeRate)
#include "tst_exchangerate.moc"
