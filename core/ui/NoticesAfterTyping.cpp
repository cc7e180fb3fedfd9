#include "core/ui/NoticesAfterTyping.h"

#include "platform/Dialogs.h"

#include <QEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace {

// The notice strip: one line of text on the colours of a tool tip, cut with
// an ellipsis where the window is too narrow for it (its tool tip holds every
// notice whole); or, where the window turns on word wrap (a narrow dialog),
// two lines that hold it whole. It asks for no width, so that a long notice
// never widens the window, and for the height of its lines.
class NoticeStrip : public QLabel
{
public:
    explicit NoticeStrip(QWidget *parent) : QLabel(parent)
    {
        setObjectName(QStringLiteral("lblNotice"));
        setFocusPolicy(Qt::NoFocus);
        setTextFormat(Qt::PlainText);
        setTextInteractionFlags(Qt::NoTextInteraction);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setContentsMargins(4, 0, 4, 0);
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::ToolTipBase);
        setForegroundRole(QPalette::ToolTipText);
        hide();
    }

    void setNotice(const QString &whole)
    {
        m_whole = whole;
        fit();
    }
    QString notice() const { return m_whole; }

    QSize sizeHint() const override { return {0, fontMetrics().height() * (wordWrap() ? 2 : 1)}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        fit();
    }
    void changeEvent(QEvent *event) override
    {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange)
            fit();
    }

private:
    void fit()
    {
        setText(wordWrap() ? m_whole : fontMetrics().elidedText(m_whole, Qt::ElideRight, std::max(0, contentsRect().width())));
    }

    QString m_whole;
};

// A notice as one line: its title, then its words.
QString oneLine(const QString &title, const QString &text)
{
    return title.isEmpty() ? text : title + QStringLiteral("  ") + text;
}

}

NoticesAfterTyping::NoticesAfterTyping(QWidget *window)
    : QObject(window), m_window(window), m_strip(new NoticeStrip(window))
{
    if (window)
        window->installEventFilter(this);
}

void NoticesAfterTyping::add(const QString &text, int style, const QString &title)
{
    m_waiting.append({text, style, title});
    showInStrip();
}

void NoticesAfterTyping::showInStrip()
{
    auto *strip = static_cast<NoticeStrip *>(m_strip);
    if (m_waiting.isEmpty()) {
        strip->setNotice(QString());
        strip->setToolTip(QString());
        strip->hide();
        return;
    }
    const Notice &latest = m_waiting.constLast();
    strip->setNotice(oneLine(latest.title, latest.text));
    QStringList all;
    for (const Notice &n : std::as_const(m_waiting))
        all << oneLine(n.title, n.text);
    strip->setToolTip(all.join(QLatin1Char('\n')));
    // Shown without being raised or activated: the focus stays where the
    // user types.
    strip->raise();
    strip->show();
}

void NoticesAfterTyping::showWaiting()
{
    if (m_waiting.isEmpty())
        return;
    // The same notice twice (a line checked again) is told once.
    QList<Notice> notices;
    for (const Notice &n : std::as_const(m_waiting))
        if (!notices.contains(n))
            notices << n;
    // Seen once the box is shown: a notice added meanwhile waits for the next.
    m_waiting.clear();
    showInStrip();

    if (notices.size() == 1) {
        Dialogs::MsgBox(notices.first().text, notices.first().style, notices.first().title);
        return;
    }
    // One box: the common title, or the first one given; each notice on a
    // line of its own, its title before it where the titles differ; the
    // icon of the one that has one.
    QString title;
    bool oneTitle = true;
    int icon = Dialogs::NoIcon;
    for (const Notice &n : std::as_const(notices)) {
        if (title.isEmpty())
            title = n.title;
        oneTitle = oneTitle && n.title == notices.first().title;
        if (icon == Dialogs::NoIcon)
            icon = n.style & 0x70;
    }
    QStringList lines;
    for (const Notice &n : std::as_const(notices))
        lines << (oneTitle ? n.text : oneLine(n.title, n.text));
    Dialogs::MsgBox(lines.join(QLatin1Char('\n')), int(Dialogs::OkOnly) | icon, title);
}

void NoticesAfterTyping::handOverTo(NoticesAfterTyping &other)
{
    const QList<Notice> waiting = std::exchange(m_waiting, {});
    showInStrip();
    for (const Notice &n : waiting)
        other.add(n.text, n.style, n.title);
}

bool NoticesAfterTyping::eventFilter(QObject *watched, QEvent *event)
{
    // The window closed: what waits spoke of its lines. (A window minimized
    // is hidden by the desktop, spontaneously, and keeps them.)
    if (watched == m_window && event->type() == QEvent::Hide && !event->spontaneous()) {
        m_waiting.clear();
        showInStrip();
    }
    return QObject::eventFilter(watched, event);
}
