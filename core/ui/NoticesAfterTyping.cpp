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

// A notice as one line: its title (when asked for), the line's item, then
// its words.
QString oneLine(const QString &title, const QString &item, const QString &text)
{
    QString line = item.isEmpty() ? text : item + QStringLiteral(": ") + text;
    return title.isEmpty() ? line : title + QStringLiteral("  ") + line;
}

}

NoticesAfterTyping::NoticesAfterTyping(QWidget *window)
    : QObject(window), m_window(window), m_strip(new NoticeStrip(window))
{
    if (window)
        window->installEventFilter(this);
}

void NoticesAfterTyping::tell(int row, Check check, const QString &item, const QString &text, int style,
                              const QString &title)
{
    // What the check said of the line before is replaced: the latest is last.
    m_waiting.removeIf([&](const Notice &n) { return n.row == row && n.check == check; });
    m_waiting.append({row, check, item.trimmed(), text, style, title});
    showInStrip();
}

void NoticesAfterTyping::withdraw(int row, Check check)
{
    if (m_waiting.removeIf([&](const Notice &n) { return n.row == row && n.check == check; }) > 0)
        showInStrip();
}

void NoticesAfterTyping::linesInserted(int row, int count)
{
    for (Notice &n : m_waiting)
        if (n.row >= row)
            n.row += count;
}

void NoticesAfterTyping::linesRemoved(int row, int count)
{
    const qsizetype removed = m_waiting.removeIf([&](const Notice &n) { return n.row >= row && n.row < row + count; });
    for (Notice &n : m_waiting)
        if (n.row >= row + count)
            n.row -= count;
    if (removed > 0)
        showInStrip();
}

void NoticesAfterTyping::withdrawAll()
{
    if (m_waiting.isEmpty())
        return;
    m_waiting.clear();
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
    strip->setNotice(oneLine(latest.title, latest.item, latest.text));
    QList<Notice> byLine = m_waiting;
    std::stable_sort(byLine.begin(), byLine.end(), [](const Notice &a, const Notice &b) { return a.row < b.row; });
    QStringList all;
    for (const Notice &n : std::as_const(byLine))
        all << oneLine(n.title, n.item, n.text);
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
    // In the order of the lines, as the grid shows them.
    QList<Notice> notices = std::exchange(m_waiting, {});
    std::stable_sort(notices.begin(), notices.end(), [](const Notice &a, const Notice &b) { return a.row < b.row; });
    // Seen once the box is shown: a notice told meanwhile waits for the next.
    showInStrip();

    // One box: the common title, or the first one given; each notice on a
    // line of its own, the line's item before it, its title too where the
    // titles differ; the icon of the one that has one. Two lines that read
    // alike (two lines of one item short alike) are told once.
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
    for (const Notice &n : std::as_const(notices)) {
        const QString line = oneLine(oneTitle ? QString() : n.title, n.item, n.text);
        if (!lines.contains(line))
            lines << line;
    }
    Dialogs::MsgBox(lines.join(QLatin1Char('\n')), int(Dialogs::OkOnly) | icon, title);
}

void NoticesAfterTyping::handOverTo(NoticesAfterTyping &other)
{
    const QList<Notice> waiting = std::exchange(m_waiting, {});
    showInStrip();
    for (const Notice &n : waiting)
        other.tell(n.row, n.check, n.item, n.text, n.style, n.title);
}

bool NoticesAfterTyping::eventFilter(QObject *watched, QEvent *event)
{
    // The window closed: what waits spoke of its lines. (A window minimized
    // is hidden by the desktop, spontaneously, and keeps them.)
    if (watched == m_window && event->type() == QEvent::Hide && !event->spontaneous())
        withdrawAll();
    return QObject::eventFilter(watched, event);
}
