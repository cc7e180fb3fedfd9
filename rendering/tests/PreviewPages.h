#pragma once
// The printed page a command shows, read as a user reads the preview: the
// command runs, the preview window it opens is waited for, the texts of all
// its pages are taken and the window is closed.

#include "rendering/PageModel.h"
#include "rendering/ui/frmPreviewNew.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>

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
