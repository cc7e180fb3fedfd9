#include "platform/ui/ScreenFit.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QEvent>
#include <QScrollBar>
#include <QVBoxLayout>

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

void keepOnScreen(QWidget *window)
{
    if (!window)
        return;
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    // The frame the window system adds around the client area.
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    const int extraW = std::max(0, frame.width() - inner.width());
    const int extraH = std::max(0, frame.height() - inner.height());
    const QSize room(avail.width() - extraW, avail.height() - extraH);
    QSize size = window->size().boundedTo(room);
    if (size != window->size())
        window->resize(size);
    QPoint at = window->pos();
    at.setX(std::clamp(at.x(), avail.left(), std::max(avail.left(), avail.right() + 1 - size.width() - extraW)));
    at.setY(std::clamp(at.y(), avail.top(), std::max(avail.top(), avail.bottom() + 1 - size.height() - extraH)));
    if (at != window->pos())
        window->move(at);
}

namespace {
class Keeper : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *window = static_cast<QWidget *>(watched);
            scrollWhenTooLarge(window);
            keepOnScreen(window);
        }
        return false;
    }

    // A window whose controls need more than the screen holds gets its
    // controls in a scrolled area (the menu bar stays on top).
    static void scrollWhenTooLarge(QWidget *window)
    {
        QLayout *old = window->layout();
        if (!old || window->findChild<ScrollingBody *>())
            return;
        QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return;
        const QSize room = screen->availableGeometry().size();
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
            keepOnScreen(w);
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
