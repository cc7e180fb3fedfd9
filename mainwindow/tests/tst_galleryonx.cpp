// The gallery's 1024×768 pass on a real X server with a window manager, where
// the title bar and the frame the window manager adds around a window count:
// an X server of its own (Xvfb, on a display number it picks itself, so that
// tests running at once never meet) with a small window manager (openbox),
// and each group of windows in a worker of the gallery (tst_gallery.cpp)
// that runs on that server. tools/install-deps installs both; where they are
// missing or do not start, the pass is skipped and the output says why.
#include "mainwindow/tests/GalleryPasses.h"
#include "testsupport/TestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Ends a process this test started: asked first, then killed.
void stopProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

}

class TestGalleryOnX : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void framed_data();
    void framed();

private:
    QProcess m_server;
    QProcess m_manager;
    QString m_display;
    QTemporaryDir m_dir;
};

// Starts the X server and the window manager; the pass is skipped, with the
// reason, where they cannot be started.
void TestGalleryOnX::initTestCase()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (xvfb.isEmpty() || openbox.isEmpty())
        QSKIP("no X server could be started: Xvfb or openbox is not installed (tools/install-deps installs them); "
              "the 1024x768 gallery pass with window frames did not run");
    QVERIFY(m_dir.isValid());
    // Xvfb picks a free display number and writes it on its output.
    m_server.setStandardErrorFile(m_dir.filePath(QStringLiteral("Xvfb.log")));
    m_server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                          QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!m_server.waitForStarted(10000))
        QSKIP("no X server could be started: Xvfb did not start; the 1024x768 gallery pass with window frames did not run");
    QByteArray number;
    QElapsedTimer waited;
    waited.start();
    while (!number.endsWith('\n') && waited.elapsed() < 20000 && m_server.state() == QProcess::Running) {
        m_server.waitForReadyRead(500);
        number += m_server.readAllStandardOutput();
    }
    if (!number.endsWith('\n')) {
        QFile log(m_dir.filePath(QStringLiteral("Xvfb.log")));
        log.open(QIODevice::ReadOnly);
        const QByteArray said = log.readAll();
        stopProcess(m_server);
        QSKIP(qPrintable(QStringLiteral("no X server could be started: Xvfb gave no display (%1); the 1024x768 gallery "
                                        "pass with window frames did not run")
                             .arg(QString::fromLocal8Bit(said.trimmed().right(400)))));
    }
    m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

    // The window manager says it has started by making a file.
    const QString ready = m_dir.filePath(QStringLiteral("openbox-ready"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    m_manager.setProcessEnvironment(env);
    m_manager.setProcessChannelMode(QProcess::MergedChannels);
    m_manager.setStandardOutputFile(m_dir.filePath(QStringLiteral("openbox.log")));
    m_manager.start(openbox, {QStringLiteral("--sm-disable"), QStringLiteral("--startup"), QStringLiteral("touch ") + ready});
    QVERIFY2(m_manager.waitForStarted(10000), "openbox did not start");
    QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(ready) || m_manager.state() != QProcess::Running, "openbox did not start",
                              20000);
    QVERIFY2(m_manager.state() == QProcess::Running, "openbox ended at its start");
    qInfo("X server %s with openbox", qPrintable(m_display));
}

void TestGalleryOnX::cleanupTestCase()
{
    stopProcess(m_manager);
    stopProcess(m_server);
}

void TestGalleryOnX::framed_data()
{
    QTest::addColumn<QString>("group");
    for (const QString &group : GalleryPasses::groups())
        QTest::newRow(qPrintable(group)) << group;
}

// A group of windows looked at by a gallery worker on the X server.
void TestGalleryOnX::framed()
{
    QFETCH(QString, group);
    QVERIFY2(m_server.state() == QProcess::Running, "the X server has ended");
    QVERIFY2(m_manager.state() == QProcess::Running, "the window manager has ended");
    QProcess worker;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(GalleryPasses::screenVariable), GalleryPasses::screenOf(GalleryPasses::onX()));
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Sizes as on the offscreen screens: 96 dots to the inch, no scaling.
    env.insert(QStringLiteral("QT_FONT_DPI"), QStringLiteral("96"));
    env.insert(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"), QStringLiteral("0"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    worker.setProcessEnvironment(env);
    worker.setProcessChannelMode(QProcess::MergedChannels);
    worker.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("tst_gallery"), QStringLiteral("shots:") + GalleryPasses::rowOf(GalleryPasses::onX(), group)});
    QVERIFY(worker.waitForStarted(10000));
    QVERIFY(worker.waitForFinished(240000));
    const QByteArray said = worker.readAll();
    QVERIFY2(worker.exitStatus() == QProcess::NormalExit && worker.exitCode() == 0, said.constData());
    QVERIFY2(said.contains("PASS   : TestGallery::shots"), said.constData());
}

TRO_TEST_MAIN(TestGalleryOnX)

#include "tst_galleryonx.moc"
