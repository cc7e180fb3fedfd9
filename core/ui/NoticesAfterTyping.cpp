#include "core/ui/NoticesAfterTyping.h"

#include "platform/Dialogs.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace {

// How often a message that waits for a box or list over the window looks
// again whether it has closed.
constexpr int kBlockedPollMs = 50;

}

NoticesAfterTyping::NoticesAfterTyping(QWidget *window) : QObject(window), m_window(window)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &NoticesAfterTyping::timeout);
    if (window)
        window->installEventFilter(this);
}

void NoticesAfterTyping::add(const QString &text, int style, const QString &title)
{
    m_waiting.append({text, style, title});
    // While the messages are being shown, the one added joins them.
    if (!m_showing)
        arm();
}

void NoticesAfterTyping::showWaiting()
{
    disarm();
    if (m_showing)
        return;
    m_showing = true;
    while (!m_waiting.isEmpty()) {
        const Notice n = m_waiting.takeFirst();
        Dialogs::MsgBox(n.text, n.style, n.title);
    }
    m_showing = false;
}

void NoticesAfterTyping::handOverTo(NoticesAfterTyping &other)
{
    disarm();
    const QList<Notice> waiting = std::exchange(m_waiting, {});
    for (const Notice &n : waiting)
        other.add(n.text, n.style, n.title);
}

void NoticesAfterTyping::arm()
{
    if (!m_watching) {
        qApp->installEventFilter(this);
        m_watching = true;
    }
    if (!m_timer.isActive()) {
        m_typed = false;
        // A timer object, not a queued call: the keys already typed arrive
        // before it fires, where a queued call runs ahead of them.
        m_timer.start(0);
    }
}

void NoticesAfterTyping::disarm()
{
    m_timer.stop();
    if (m_watching) {
        qApp->removeEventFilter(this);
        m_watching = false;
    }
}

bool NoticesAfterTyping::ofTheWindow(QObject *o) const
{
    if (!m_window)
        return false;
    if (auto *w = qobject_cast<QWidget *>(o))
        return w->window() == m_window->window();
    if (auto *handle = qobject_cast<QWindow *>(o))
        return handle == m_window->window()->windowHandle();
    return false;
}

bool NoticesAfterTyping::somethingOpenOver() const
{
    if (QApplication::activePopupWidget())
        return true;
    const QWidget *modal = QApplication::activeModalWidget();
    return modal && m_window && modal->window() != m_window->window();
}

void NoticesAfterTyping::timeout()
{
    if (m_waiting.isEmpty() || !m_window) {
        disarm();
        return;
    }
    if (m_typed) {
        m_typed = false;
        m_timer.start(0);
        return;
    }
    if (somethingOpenOver()) {
        m_timer.start(kBlockedPollMs);
        return;
    }
    showWaiting();
}

bool NoticesAfterTyping::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && m_watching && ofTheWindow(watched))
        m_typed = true;
    // The window closed: what waits spoke of its lines. (A window minimized
    // is hidden by the desktop, spontaneously, and keeps them.)
    if (watched == m_window && event->type() == QEvent::Hide && !event->spontaneous()) {
        m_waiting.clear();
        disarm();
    }
    return QObject::eventFilter(watched, event);
}
