#include "testsupport/TestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

// Each golden page of the HTML page tests opens in a real browser: its own
// parse of the page holds the document tables, and a screenshot shows text
// and rules. Runs where Chromium is installed.
//
// One browser serves every page: it is driven through its debugging protocol
// over a pair of pipes (the browser reads commands from descriptor 3 and
// writes answers to descriptor 4, each message ending in a zero byte). Every
// answer has a time limit, so a browser that does not answer fails the page
// it was asked about instead of holding the test.
class TestHtmlBrowser : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void goldenPagesOpenInBrowser_data();
    void goldenPagesOpenInBrowser();

private:
    // Sends a command (to the page's session when one is attached) and waits
    // for its answer; on failure *error says what did not come.
    QJsonObject call(const QString &method, const QJsonObject &params, QString *error, bool toPage = true);
    bool readMessage(QJsonObject *message, qint64 deadlineMs, QString *error);

    static constexpr int answerLimitMs = 60000;
    QProcess m_browser;
    QTemporaryDir m_profile;
    int m_toBrowser = -1;
    int m_fromBrowser = -1;
    QByteArray m_pending;
    int m_nextId = 1;
    QString m_session;
};

void TestHtmlBrowser::initTestCase()
{
    const QString chromium = "/usr/bin/chromium";
    if (!QFile::exists(chromium))
        QSKIP("chromium is not installed");
    int commands[2];
    int answers[2];
    QVERIFY(::pipe2(commands, O_CLOEXEC) == 0);
    QVERIFY(::pipe2(answers, O_CLOEXEC) == 0);
    m_browser.setChildProcessModifier([commands, answers] {
        ::dup2(commands[0], 3);
        ::dup2(answers[1], 4);
    });
    m_browser.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_browser.start(chromium, {"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                               "--disable-background-networking", "--disable-component-update", "--disable-sync",
                               "--hide-scrollbars", "--remote-debugging-pipe",
                               "--user-data-dir=" + m_profile.path(), "about:blank"});
    ::close(commands[0]);
    ::close(answers[1]);
    m_toBrowser = commands[1];
    m_fromBrowser = answers[0];
    QVERIFY2(m_browser.waitForStarted(answerLimitMs), "Chromium did not start");

    QString error;
    const QJsonObject target = call("Target.createTarget", {{"url", "about:blank"}}, &error, false);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QJsonObject attached = call("Target.attachToTarget",
                                      {{"targetId", target.value("targetId")}, {"flatten", true}}, &error, false);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    m_session = attached.value("sessionId").toString();
    QVERIFY(!m_session.isEmpty());
    call("Emulation.setDeviceMetricsOverride",
         {{"width", 900}, {"height", 700}, {"deviceScaleFactor", 1}, {"mobile", false}}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestHtmlBrowser::cleanupTestCase()
{
    if (m_toBrowser < 0)
        return;
    QString error;
    call("Browser.close", {}, &error, false);
    if (!m_browser.waitForFinished(10000)) {
        m_browser.kill();
        m_browser.waitForFinished(10000);
    }
    ::close(m_toBrowser);
    ::close(m_fromBrowser);
}

bool TestHtmlBrowser::readMessage(QJsonObject *message, qint64 deadlineMs, QString *error)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const int end = m_pending.indexOf('\0');
        if (end >= 0) {
            *message = QJsonDocument::fromJson(m_pending.left(end)).object();
            m_pending.remove(0, end + 1);
            return true;
        }
        const qint64 left = deadlineMs - clock.elapsed();
        if (left <= 0) {
            *error = QStringLiteral("no answer within %1 s").arg(deadlineMs / 1000);
            return false;
        }
        pollfd p{m_fromBrowser, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        char buffer[65536];
        const ssize_t n = ::read(m_fromBrowser, buffer, sizeof buffer);
        if (n <= 0) {
            *error = QStringLiteral("the browser closed its end of the pipe");
            return false;
        }
        m_pending.append(buffer, n);
    }
}

QJsonObject TestHtmlBrowser::call(const QString &method, const QJsonObject &params, QString *error, bool toPage)
{
    const int id = m_nextId++;
    QJsonObject command{{"id", id}, {"method", method}, {"params", params}};
    if (toPage)
        command.insert("sessionId", m_session);
    const QByteArray bytes = QJsonDocument(command).toJson(QJsonDocument::Compact) + '\0';
    if (::write(m_toBrowser, bytes.constData(), size_t(bytes.size())) != bytes.size()) {
        *error = method + QStringLiteral(": the command could not be sent");
        return {};
    }
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        QJsonObject message;
        QString why;
        if (!readMessage(&message, answerLimitMs - clock.elapsed(), &why)) {
            *error = method + QStringLiteral(": ") + why;
            return {};
        }
        if (message.value("id").toInt() != id)
            continue; // an event, or the answer to an earlier command
        if (message.contains("error")) {
            *error = method + QStringLiteral(": ")
                     + QString::fromUtf8(QJsonDocument(message.value("error").toObject()).toJson());
            return {};
        }
        return message.value("result").toObject();
    }
}

void TestHtmlBrowser::goldenPagesOpenInBrowser_data()
{
    QTest::addColumn<QString>("page");
    for (const char *n : {"invoice.htm", "porder.htm", "receiver.htm", "statement.htm", "payment.htm", "fixedinvoice.htm"})
        QTest::newRow(n) << QString::fromLatin1(n);
}

void TestHtmlBrowser::goldenPagesOpenInBrowser()
{
    QFETCH(QString, page);
    const QString golden = QFINDTESTDATA(QStringLiteral("data/") + page);
    QVERIFY(!golden.isEmpty());
    QString error;
    call("Page.navigate", {{"url", QUrl::fromLocalFile(golden).toString()}}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Loaded when the document says so (a local file with no scripts).
    QElapsedTimer loading;
    loading.start();
    for (;;) {
        const QJsonObject state = call("Runtime.evaluate",
                                       {{"expression", "document.readyState + ' ' + location.href"}, {"returnByValue", true}},
                                       &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QString value = state.value("result").toObject().value("value").toString();
        if (value.startsWith(QLatin1String("complete ")) && value.endsWith(page))
            break;
        QVERIFY2(loading.elapsed() < answerLimitMs, qPrintable(page + QStringLiteral(" did not finish loading: ") + value));
        QTest::qWait(20);
    }

    // The browser's own parse of the page: one table per document, with rows.
    const QJsonObject dom = call("Runtime.evaluate",
                                 {{"expression", "document.documentElement.outerHTML"}, {"returnByValue", true}}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString tree = dom.value("result").toObject().value("value").toString();
    QVERIFY2(tree.contains("<table border=\"0\" width=\"100%\">"), qPrintable(page));
    QVERIFY2(tree.count("<tr") >= 10, qPrintable(page));
    QVERIFY2(tree.contains("Acme Trading"), qPrintable(page));
    // A customer named like markup stays text in the browser too.
    QVERIFY2(!tree.contains("<b>Tom"), qPrintable(page));

    // The screenshot shows text and rules, not an empty page.
    const QJsonObject shot = call("Page.captureScreenshot", {{"format", "png"}}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QImage image = QImage::fromData(QByteArray::fromBase64(shot.value("data").toString().toLatin1()), "PNG");
    QVERIFY2(!image.isNull(), qPrintable(page));
    QCOMPARE(image.size(), QSize(900, 700));
    int dark = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (qGray(image.pixel(x, y)) < 128)
                ++dark;
    QVERIFY2(dark > 500, qPrintable(page));
    if (qEnvironmentVariableIsSet("TRO_KEEP_SHOTS"))
        image.save(QDir::temp().filePath(page + ".png"));
}

TRO_TEST_GUILESS_MAIN(TestHtmlBrowser)
#include "tst_htmlbrowser.moc"
