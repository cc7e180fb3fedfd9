#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// An X server of a test's own with a small window manager, where windows get
// the title bars and frames a desktop gives them and input comes through the
// server as from a keyboard and a mouse: Xvfb, on a display number it picks
// itself (so that tests running at once never meet), with openbox.
// tools/install-deps installs both.
//
//   TestSupport::XDisplay x;
//   if (!x.start())
//       QSKIP(qPrintable(x.whyNot()));
//   process.setProcessEnvironment(x.environment());   // a program on that display
namespace TestSupport {

class XDisplay
{
public:
    XDisplay() = default;
    ~XDisplay() { stop(); }
    XDisplay(const XDisplay &) = delete;
    XDisplay &operator=(const XDisplay &) = delete;

    // Starts the server (one screen of `size`, "1024x768") and the window
    // manager; false, with whyNot() saying why, where either is missing or
    // does not start.
    bool start(const QString &size = QStringLiteral("1024x768"));
    // Whether both still run.
    bool running() const;
    void stop();

    QString display() const { return m_display; }
    QString whyNot() const { return m_whyNot; }
    // The system environment, for a Qt program on this display with the
    // sizes of the offscreen screens (96 dots to the inch, no scaling).
    QProcessEnvironment environment() const;

private:
    bool fail(const QString &why);

    QProcess m_server;
    QProcess m_manager;
    QString m_display;
    QString m_whyNot;
    QTemporaryDir m_dir;
};

// Ends a process a test started: asked first, then killed.
void stopProcess(QProcess &process);

}
