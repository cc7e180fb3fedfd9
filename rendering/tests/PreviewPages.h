#pragma once
// The printed page a command shows, read as a user reads the preview: the
// command runs, the preview window it opens is waited for, the texts of all
// its pages are taken and the window is closed.

#include "rendering/PageModel.h"
#include "rendering/ui/PreviewCommands.h"
#include "rendering/ui/frmPreviewNew.h"

#include <QApplication>
#include <QMap>
#include <QPageSize>
#include <QPrinter>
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

// The first (or the last) text of the pages that reads `caption`; null
// when none does.
inline const Rendering::PageText *printed(const Rendering::PageLists &lists, const QString &caption, bool last = false)
{
    const Rendering::PageText *found = nullptr;
    for (const Rendering::PageText &t : lists.PageTexts)
        if (t.Page > 0 && t.Text.trimmed() == caption) {
            found = &t;
            if (!last)
                break;
        }
    return found;
}

// The text printed on the same line as `caption` and right of it, nearest
// first (a value beside its caption); "" when the caption or its value is
// missing. Read from the page model of every page.
inline QString valueBeside(const Rendering::PageLists &lists, const QString &caption)
{
    const Rendering::PageText *label = printed(lists, caption);
    if (!label)
        return {};
    const Rendering::PageText *nearest = nullptr;
    for (const Rendering::PageText &t : lists.PageTexts)
        if (&t != label && t.Page == label->Page && !t.Text.trimmed().isEmpty() && std::abs(t.Top - label->Top) <= 60
            && t.Left > label->Left && (!nearest || t.Left < nearest->Left))
            nearest = &t;
    return nearest ? nearest->Text.trimmed() : QString();
}

// The rows printed under a line of column headings (the last line that
// prints headings[0], with the other headings beside it), one text per row:
// the cells joined by "|", each cell the texts whose left edge stands in
// that heading's column (at or right of the heading, left of the next one),
// joined by blanks. Rows whose first cell is empty are left out.
inline QStringList rowsUnder(const Rendering::PageLists &lists, const QStringList &headings)
{
    const Rendering::PageText *first = printed(lists, headings.value(0), true);
    if (!first)
        return {};
    QList<float> lefts;
    for (const QString &h : headings) {
        float left = -1;
        for (const Rendering::PageText &t : lists.PageTexts)
            if (t.Page == first->Page && std::abs(t.Top - first->Top) <= 60 && t.Text.trimmed() == h)
                left = t.Left;
        lefts << left;
    }
    QMap<float, QStringList> rows;
    for (const Rendering::PageText &t : lists.PageTexts) {
        if (t.Page != first->Page || t.Top <= first->Top + 60 || t.Text.trimmed().isEmpty())
            continue;
        int column = -1;
        for (int c = 0; c < lefts.size(); ++c)
            if (lefts[c] >= 0 && lefts[c] <= t.Left + 2 && (column < 0 || lefts[c] > lefts[column]))
                column = c;
        if (column < 0)
            continue;
        QStringList &row = rows[t.Top];
        while (row.size() < headings.size())
            row << QString();
        // A text printed twice on one spot counts once.
        if (!row[column].split(QLatin1Char(' ')).contains(t.Text.trimmed()))
            row[column] = (row[column] + QLatin1Char(' ') + t.Text.trimmed()).trimmed();
    }
    QStringList out;
    for (const QStringList &row : std::as_const(rows))
        if (!row.value(0).isEmpty())
            out << row.join(QLatin1Char('|'));
    return out;
}

// The texts printed under `caption` in its column (left edges within 60
// twips of its own), top to bottom, a text printed twice on one spot once.
inline QStringList valuesUnder(const Rendering::PageLists &lists, const QString &caption)
{
    const Rendering::PageText *label = printed(lists, caption);
    if (!label)
        return {};
    QMap<float, QString> below;
    for (const Rendering::PageText &t : lists.PageTexts)
        if (t.Page == label->Page && t.Top > label->Top + 60 && std::abs(t.Left - label->Left) <= 60
            && !t.Text.trimmed().isEmpty())
            below.insert(t.Top, t.Text.trimmed());
    return below.values();
}

// While it lives, every preview that opens sends its print runs to the PDF
// file `path` (A4) and its print dialog answers as confirmed with the pages
// and copies it starts with, as a user's OK does.
class PrintsToPdf
{
public:
    explicit PrintsToPdf(const QString &path)
    {
        Rendering::templatePreviewPrepared() = [path](Rendering::frmPreviewNew &p) {
            p.printer().setOutputFormat(QPrinter::PdfFormat);
            p.printer().setOutputFileName(path);
            p.printer().setPageSize(QPageSize(QPageSize::A4));
            p.printDialog = [](QPrinter &, const Rendering::frmPreviewNew::PrintChoice &start) {
                Rendering::frmPreviewNew::PrintChoice c = start;
                c.confirmed = true;
                return c;
            };
        };
    }
    ~PrintsToPdf() { Rendering::templatePreviewPrepared() = {}; }
    PrintsToPdf(const PrintsToPdf &) = delete;
    PrintsToPdf &operator=(const PrintsToPdf &) = delete;
};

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
