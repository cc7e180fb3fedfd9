/*
 * Runs waits on the Qt event loop instead of blocking the thread. waitUntil tests its condition,
 * deadline and stop function in that order, and yieldSlice handles events between the tests.
 */
#include "mail/smtp/MailClock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

MailClock &defaultMailClock()
{
    static SteadyMailClock clock;
    return clock;
}

namespace MailWait {

void yieldSlice(MailWaker *waker, int sliceMs)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    bool woken = false;
    if (waker)
        QObject::connect(waker, &MailWaker::woken, &loop, [&] {
            woken = true;
            loop.quit();
        });
    timer.start(sliceMs);
    // Events that are already waiting (a reply read, bytes written) run first;
    // a wake-up among them ends the slice at once.
    QCoreApplication::processEvents();
    // quit() has no effect on a loop that is not running yet, so a wake-up or time-out during
    // processEvents() must skip exec().
    if (!woken && timer.isActive())
        loop.exec();
}

void letEventsRun()
{
    QCoreApplication::processEvents();
}

bool waitUntil(MailClock &clock, MailWaker *waker, qint64 ms, const std::function<bool()> &done,
               const std::function<bool()> &stop)
{
    if (ms <= 0)
        return false;
    const qint64 deadline = clock.nowMs() + ms;
    for (;;) {
        // Tested before the deadline, so a condition met in the last slice still counts.
        if (done())
            return true;
        if (clock.nowMs() >= deadline)
            return false;
        if (stop && stop())
            return false;
        yieldSlice(waker);
    }
}

}

#include "moc_MailClock.cpp"
