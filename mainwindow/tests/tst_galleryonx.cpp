// The gallery's 1024×768 pass on a real X server with a window manager, where
// the title bar and the frame the window manager adds around a window count:
// an X server of its own (Xvfb, on a display number it picks itself, so that
// tests running at once never meet) with a small window manager (openbox),
// and each group of windows in a worker of the gallery (tst_gallery.cpp)
// that runs on that server. tools/install-deps installs both; where they are
// missing or do not start, the pass is skipped and the output says why.
#include "mainwindow/tests/GalleryPasses.h"
#include "testsupport/TestMain.h"
#include "testsupport/XDisplay.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

class TestGalleryOnX : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void framed_data();
    void framed();

private:
    TestSupport::XDisplay m_x;
};

// Starts the X server and the window manager; the pass is skipped, with the
// reason, where they cannot be started.
void TestGalleryOnX::initTestCase()
{
    if (!m_x.start())
        QSKIP(qPrintable(m_x.whyNot() + QStringLiteral("; the 1024x768 gallery pass with window frames did not run")));
    qInfo("X server %s with openbox", qPrintable(m_x.display()));
}

void TestGalleryOnX::cleanupTestCase()
{
    m_x.stop();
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
    QVERIFY2(m_x.running(), "the X server or the window manager has ended");
    QProcess worker;
    // Sizes as on the offscreen screens: 96 dots to the inch, no scaling.
    QProcessEnvironment env = m_x.environment();
    env.insert(QString::fromLatin1(GalleryPasses::screenVariable), GalleryPasses::screenOf(GalleryPasses::onX()));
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
