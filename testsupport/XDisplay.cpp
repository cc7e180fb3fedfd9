/*
 * Brings up a separate X screen with Xvfb and runs the openbox window manager on it. start()
 * launches the server first, because the manager needs its display number, and each step that goes
 * wrong leaves through fail(), which keeps the reason and stops what was launched. After a
 * successful start, environment() gives the variables with which a program opens its windows on
 * that screen.
 */
#include "testsupport/XDisplay.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

namespace TestSupport {

void stopProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    // The process is first asked to end and is killed only after 5 s, so a stop can take about 10
    // s at worst.
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

bool XDisplay::fail(const QString &why)
{
    m_whyNot = why;
    stop();
    return false;
}

bool XDisplay::start(const QString &size)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (xvfb.isEmpty() || openbox.isEmpty())
        return fail(QStringLiteral("no X server could be started: Xvfb or openbox is not installed "
                                   "(tools/install-deps installs them)"));
    if (!m_dir.isValid())
        return fail(QStringLiteral("no X server could be started: no temporary folder"));
    // Xvfb picks a free display number and writes it on its output.
    m_server.setStandardErrorFile(m_dir.filePath(QStringLiteral("Xvfb.log")));
    // The display number comes on standard output (descriptor 1), so only the error output goes to
    // the log file. A size of "1024x768" becomes "1024x768x24", the last part being the colour
    // depth.
    m_server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                          size + QStringLiteral("x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!m_server.waitForStarted(10000))
        return fail(QStringLiteral("no X server could be started: Xvfb did not start"));
    QByteArray number;
    QElapsedTimer waited;
    waited.start();
    // The number may arrive in pieces and counts only once its line end is there: "1" followed by
    // "2\n" is display 12, not 1.
    while (!number.endsWith('\n') && waited.elapsed() < 20000 && m_server.state() == QProcess::Running) {
        m_server.waitForReadyRead(500);
        number += m_server.readAllStandardOutput();
    }
    if (!number.endsWith('\n')) {
        QFile log(m_dir.filePath(QStringLiteral("Xvfb.log")));
        const QByteArray said = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
        // Only the last 400 characters of the log go into the reason.
        return fail(QStringLiteral("no X server could be started: Xvfb gave no display (%1)")
                        .arg(QString::fromLocal8Bit(said.trimmed().right(400))));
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
    if (!m_manager.waitForStarted(10000))
        return fail(QStringLiteral("openbox did not start"));
    // The clock starts again, so openbox has 20 s of its own however long Xvfb took.
    waited.restart();
    while (!QFile::exists(ready) && m_manager.state() == QProcess::Running && waited.elapsed() < 20000)
        QThread::msleep(20);
    if (m_manager.state() != QProcess::Running)
        return fail(QStringLiteral("openbox ended at its start"));
    if (!QFile::exists(ready))
        return fail(QStringLiteral("openbox did not start"));
    return true;
}

bool XDisplay::running() const
{
    return m_server.state() == QProcess::Running && m_manager.state() == QProcess::Running;
}

void XDisplay::stop()
{
    // The manager is a client of the server, so it goes first, while its display still exists.
    stopProcess(m_manager);
    stopProcess(m_server);
}

QProcessEnvironment XDisplay::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // A fixed font resolution and no scaling keep window sizes independent of the machine's own
    // settings.
    env.insert(QStringLiteral("QT_FONT_DPI"), QStringLiteral("96"));
    env.insert(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"), QStringLiteral("0"));
    // Without this, a program that prefers Wayland could open on the user's desktop instead.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

}
