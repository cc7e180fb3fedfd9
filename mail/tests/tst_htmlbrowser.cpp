#include "testsupport/TestMain.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

// Each golden page of the HTML page tests opens in a real browser: its own
// parse of the page holds the document tables, and a screenshot shows text
// and rules. Runs where Chromium is installed.
class TestHtmlBrowser : public QObject
{
    Q_OBJECT
private slots:
    void goldenPagesOpenInBrowser();
};

void TestHtmlBrowser::goldenPagesOpenInBrowser()
{
    const QString chromium = "/usr/bin/chromium";
    if (!QFile::exists(chromium))
        QSKIP("chromium is not installed");
    for (const char *n : {"invoice.htm", "porder.htm", "receiver.htm", "statement.htm", "payment.htm", "fixedinvoice.htm"}) {
        const QString golden = QFINDTESTDATA(QStringLiteral("data/") + QString::fromLatin1(n));
        QVERIFY(!golden.isEmpty());
        QTemporaryDir profile;
        const QStringList common = {"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                                    "--disable-background-networking", "--disable-component-update", "--disable-sync",
                                    "--user-data-dir=" + profile.path()};
        // The browser's own parse of the page: one table per document, with rows.
        QProcess dom;
        dom.start(chromium, common + QStringList{"--dump-dom", QUrl::fromLocalFile(golden).toString()});
        QVERIFY(dom.waitForFinished(60000));
        const QString tree = QString::fromUtf8(dom.readAllStandardOutput());
        QVERIFY2(tree.contains("<table border=\"0\" width=\"100%\">"), n);
        QVERIFY2(tree.count("<tr") >= 10, n);
        QVERIFY2(tree.contains("Acme Trading"), n);
        // A customer named like markup stays text in the browser too.
        QVERIFY2(!tree.contains("<b>Tom"), n);
        // The screenshot shows text and rules, not an empty page.
        const QString shot = profile.filePath("shot.png");
        QProcess png;
        png.start(chromium, common + QStringList{"--screenshot=" + shot, "--window-size=900,700",
                                                 QUrl::fromLocalFile(golden).toString()});
        QVERIFY(png.waitForFinished(60000));
        QImage image(shot);
        QVERIFY2(!image.isNull(), n);
        int dark = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                if (qGray(image.pixel(x, y)) < 128)
                    ++dark;
        QVERIFY2(dark > 500, n);
        if (qEnvironmentVariableIsSet("TRO_KEEP_SHOTS"))
            image.save(QDir::temp().filePath(QString::fromLatin1(n) + ".png"));
    }
}

TRO_TEST_GUILESS_MAIN(TestHtmlBrowser)
#include "tst_htmlbrowser.moc"
