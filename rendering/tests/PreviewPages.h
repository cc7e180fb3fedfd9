#pragma once
// The printed page a command shows, read as a user reads the preview: the
// command runs, the preview window it opens is waited for, the texts of all
// its pages are taken and the window is closed.

#include "rendering/PageModel.h"
#include "rendering/ui/frmPreviewNew.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>

#include <cmath>

#include <functional>

namespace PreviewPages {

// The texts of every page of an open preview window, page after page.
inline QStringList texts(const Rendering::frmPreviewNew &p)
{
    QStringList out;
    for (int page = 1; page <= p.PageCount; ++page) {
        Rendering::PageLists scratch;
        const Rendering::PageLists &lists = p.ElementsOf(page, scratch);
        for (qsizetype i : Rendering::PageLists::OnPage(lists.PageTexts, page))
            out << lists.PageTexts[i].Text.trimmed();
    }
    return out;
}

// The texts of an open preview window as it lists them, all its pages
// together.
inline QStringList listed(const Rendering::frmPreviewNew &p)
{
    QStringList out;
    for (qsizetype i = 1; i < p.PageTexts.size(); ++i)
        out << p.PageTexts.at(i).Text.trimmed();
    return out;
}

// Whether the texts hold every one of `wanted` in that order (other texts
// may stand between them), as a printed line or block reads.
inline bool inOrder(const QStringList &texts, const QStringList &wanted)
{
    qsizetype at = 0;
    for (const QString &w : wanted) {
        at = texts.indexOf(w, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

// The text printed on the same line as `caption` and right of it, nearest
// first (a value beside its caption); "" when the caption or its value is
// missing. Read from the page model of every page.
inline QString valueBeside(const Rendering::PageLists &lists, const QString &caption)
{
    const Rendering::PageText *label = nullptr;
    for (const Rendering::PageText &t : lists.PageTexts)
        if (t.Page > 0 && t.Text.trimmed() == caption) {
            label = &t;
            break;
        }
    if (!label)
        return {};
    const Rendering::PageText *nearest = nullptr;
    for (const Rendering::PageText &t : lists.PageTexts)
        if (&t != label && t.Page == label->Page && !t.Text.trimmed().isEmpty() && std::abs(t.Top - label->Top) <= 60
            && t.Left > label->Left && (!nearest || t.Left < nearest->Left))
            nearest = &t;
    return nearest ? nearest->Text.trimmed() : QString();
}

// Runs `command` (a click that opens a preview) and returns the texts of the
// preview's pages; *opened tells whether a preview window was shown.
inline QStringList shownBy(const std::function<void()> &command, bool *opened = nullptr)
{
    QStringList out;
    bool seen = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *p = qobject_cast<Rendering::frmPreviewNew *>(QApplication::activeModalWidget());
        if (!p || !p->isVisible())
            return;
        poll.stop();
        seen = true;
        out = texts(*p);
        p->close();
    });
    poll.start();
    command();
    poll.stop();
    if (opened)
        *opened = seen;
    return out;
}

}
