#pragma once
// The monotonic clock of the mail client's waits, and the wait itself. A wait
// never blocks the thread: it runs the event loop in slices of at most 10 ms,
// waking at once when a socket handler signals that a flag changed, until its
// condition holds or the clock passes the deadline. Tests hand in a clock of
// their own so that a 40-second time-out passes without 40 seconds of real
// time.

#include <QElapsedTimer>
#include <QObject>

#include <functional>

class MailClock
{
public:
    virtual ~MailClock() = default;
    // Milliseconds on a clock that never goes backwards (midnight and changes
    // of the wall clock do not matter to it).
    virtual qint64 nowMs() = 0;
};

// The system's steady clock.
class SteadyMailClock final : public MailClock
{
public:
    SteadyMailClock() { m_timer.start(); }
    qint64 nowMs() override { return m_timer.elapsed(); }

private:
    QElapsedTimer m_timer;
};

// The process-wide steady clock, used unless a clock is handed in.
MailClock &defaultMailClock();

// Wakes the waits of one client: a handler that sets a flag calls wake().
class MailWaker : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    void wake() { emit woken(); }

signals:
    void woken();
};

namespace MailWait {

// Runs the event loop for at most sliceMs, returning early when waker wakes.
void yieldSlice(MailWaker *waker, int sliceMs = 10);

// Lets the events already pending run once.
void letEventsRun();

// Waits until done() is true (true), or ms pass on the clock or stop() is true
// (false). A wait of 0 ms or less returns false at once.
bool waitUntil(MailClock &clock, MailWaker *waker, qint64 ms, const std::function<bool()> &done,
               const std::function<bool()> &stop = {});

}
