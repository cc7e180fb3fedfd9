#include "platform/ui/ScreenFit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>
#include <QVBoxLayout>

#include <algorithm>

ScrollingBody::ScrollingBody(QWidget *body, QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("scrollingBody"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidget(body);
    // The body keeps the window's background.
    viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);
}

QSize ScrollingBody::sizeHint() const
{
    if (!widget())
        return QScrollArea::sizeHint();
    const int f = 2 * frameWidth();
    return widget()->sizeHint() + QSize(f, f);
}

namespace ScreenFit {

namespace {

const char *const keeperName = "screenFitKeeper";
const char *const frameWatchName = "screenFitFrameWatch";

// The frame (title bar and borders) the window system has put around the
// window; none before the window is first shown, nor, where the window
// system frames its windows, until a little after. Asked of the window
// system each time: what a widget keeps of it may be from before the
// window was framed.
//
// While a window manager slowed by a busy machine has not yet fitted its
// frame to a window just shown, the frame the window system works out can
// be far too wide (a window was fitted into a room 200 pixels narrower than
// the screen and got its controls in a scrolled area it did not need). A
// side of the frame wider than a tenth of the screen is no title bar or
// border: the frame counts as not there yet, and the window is fitted again
// once it is.
QMargins frameOf(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    if (!handle)
        return {};
    const QMargins frame = handle->frameMargins();
    const QScreen *screen = handle->screen() ? handle->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QSize most = screen->availableGeometry().size() / 10;
        if (std::max(frame.left(), frame.right()) > most.width() || std::max(frame.top(), frame.bottom()) > most.height())
            return {};
    }
    return frame;
}

bool framed(const QWidget *window)
{
    return !frameOf(window).isNull();
}

// A window the window system may frame: not a menu, tip or splash, not
// drawn without a frame, neither maximized nor full screen (the window
// system fits those itself).
bool takesFrame(const QWidget *window)
{
    const Qt::WindowType type = window->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen && type != Qt::Desktop
        && !(window->windowFlags() & Qt::FramelessWindowHint)
        && !(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
}

// A window whose controls need more than the screen holds gets its
// controls in a scrolled area (the menu bar stays on top).
void scrollWhenTooLarge(QWidget *window)
{
    QLayout *old = window->layout();
    if (!old || window->findChild<ScrollingBody *>())
        return;
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The room the screen leaves inside the window's frame.
    const QMargins frame = frameOf(window);
    const QSize room = screen->availableGeometry().size()
        - QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize need = old->totalMinimumSize();
    if (need.width() <= room.width() && need.height() <= room.height())
        return;
    QWidget *menu = old->menuBar();
    if (menu)
        old->setMenuBar(nullptr);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("body"));
    body->setLayout(old);
    auto *outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    if (menu)
        outer->setMenuBar(menu);
    auto *area = new ScrollingBody(body, window);
    outer->addWidget(area);
    area->show();
    body->show();
    outer->activate();
}

// Fits a window on its screen: scrolls its controls first when it keeps
// them on the screen that way (install()).
void fit(QWidget *window)
{
    if (window->findChild<QObject *>(QLatin1String(keeperName), Qt::FindDirectChildrenOnly))
        scrollWhenTooLarge(window);
    keepOnScreen(window);
}

// Waits, after a window is first shown, for the window system to frame it,
// and then fits it again, its whole frame counted: a window fitted while
// its frame still counted as nothing would otherwise have its title bar
// added above it or its foot pushed below the screen's edge. Checks a few
// times more after that, in case the window system moves the window once
// more, and then goes. A window manager on a busy machine can take some
// seconds to frame a window: after the first seconds the watch looks less
// often, and a window system that frames nothing (no window manager) is
// given up on after a minute.
class FrameWatch : public QObject
{
public:
    explicit FrameWatch(QWidget *window) : QObject(window), m_window(window)
    {
        setObjectName(QLatin1String(frameWatchName));
        m_timer.setInterval(tick);
        connect(&m_timer, &QTimer::timeout, this, [this] { check(); });
        m_timer.start();
        m_watched.start();
    }

private:
    void check()
    {
        if (!m_window->isVisible() || !takesFrame(m_window) || m_watched.elapsed() > giveUpAfter) {
            deleteLater();
            m_timer.stop();
            return;
        }
        if (!framed(m_window)) {
            if (m_watched.elapsed() > slowAfter)
                setTick(slowTick);
            return;
        }
        setTick(tick);
        const QRect frame = m_window->geometry().marginsAdded(frameOf(m_window));
        if (frame != m_last && m_fits < 3) {
            ++m_fits;
            m_steady = 0;
            fit(m_window);
            m_last = m_window->geometry().marginsAdded(frameOf(m_window));
            return;
        }
        // The frame stayed where it was fitted: done.
        if (++m_steady >= 2) {
            deleteLater();
            m_timer.stop();
        }
    }

    // Setting a running timer's interval starts it again: only on a change.
    void setTick(int interval)
    {
        if (m_timer.interval() != interval)
            m_timer.setInterval(interval);
    }

    // Milliseconds.
    static constexpr int tick = 15;
    static constexpr int slowTick = 250;
    static constexpr qint64 slowAfter = 5000;
    static constexpr qint64 giveUpAfter = 60000;
    QWidget *m_window;
    QTimer m_timer;
    QElapsedTimer m_watched;
    QRect m_last;
    int m_fits = 0;
    int m_steady = 0;
};

// Fits a window as it is shown, and again once the window system has framed it.
void fitOnShow(QWidget *window)
{
    fit(window);
    if (!framed(window) && takesFrame(window)
        && !window->findChild<QObject *>(QLatin1String(frameWatchName), Qt::FindDirectChildrenOnly))
        new FrameWatch(window);
}

}

void keepOnScreen(QWidget *window)
{
    if (!window)
        return;
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    // The frame the window system adds around the client area.
    const QMargins frame = frameOf(window);
    const int extraW = frame.left() + frame.right();
    const int extraH = frame.top() + frame.bottom();
    const QSize room(avail.width() - extraW, avail.height() - extraH);
    const QSize size = window->size().boundedTo(room);
    if (size != window->size())
        window->resize(size);
    // Where the frame's top left corner goes.
    const QPoint was = window->geometry().topLeft() - QPoint(frame.left(), frame.top());
    QPoint at = was;
    at.setX(std::clamp(at.x(), avail.left(), std::max(avail.left(), avail.right() + 1 - size.width() - extraW)));
    at.setY(std::clamp(at.y(), avail.top(), std::max(avail.top(), avail.bottom() + 1 - size.height() - extraH)));
    if (at == was)
        return;
    if (window->windowHandle())
        // A window shown before: placed by its client area, the frame's
        // size known to the window system.
        window->setGeometry(QRect(at + QPoint(frame.left(), frame.top()), window->size()));
    else
        // Not shown yet: placed by its frame, which the window system puts there.
        window->move(at);
}

namespace {
class Keeper : public QObject
{
public:
    explicit Keeper(QObject *parent) : QObject(parent) { setObjectName(QLatin1String(keeperName)); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            fitOnShow(static_cast<QWidget *>(watched));
        return false;
    }
};
}

void install(QWidget *window)
{
    if (window)
        window->installEventFilter(new Keeper(window));
}

namespace {
// Sees every window of the program as it is shown.
class EveryWindow : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        const Qt::WindowType type = w->windowType();
        if (w->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen
            && !(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            fitOnShow(w);
        return false;
    }
};

class RowsFollower : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) {
            auto *w = static_cast<QWidget *>(watched);
            QLayout *layout = w->layout();
            if (layout && layout->hasHeightForWidth()) {
                const int need = layout->totalMinimumHeightForWidth(w->width());
                if (need != w->minimumHeight())
                    w->setMinimumHeight(need);
            }
        }
        return false;
    }
};
}

void keepWindowsOnScreen()
{
    static EveryWindow *keeper = nullptr;
    if (keeper || !QCoreApplication::instance())
        return;
    keeper = new EveryWindow(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(keeper);
}

void followWrappedRows(QWidget *window)
{
    if (window)
        window->installEventFilter(new RowsFollower(window));
}

}
