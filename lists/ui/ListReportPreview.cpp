/*
 * Opens the page preview for a list report and brings its two ways of failing, a false result and
 * a thrown exception, together in one critical message box.
 */
#include "lists/ui/ListReportPreview.h"

#include "lists/ListReport.h"
#include "platform/Dialogs.h"
#include "rendering/ui/PreviewCommands.h"

#include <exception>

namespace ListReport {

void showPreview(QWidget *owner, const QString &regim, const QString &caption, const ado::RecordsetPtr &rows,
                 const QString &messageTitle)
{
    const Design design = designFor(regim, caption);
    QString why;
    bool shown = false;
    try {
        shown = Rendering::openPagePreview(
            owner, caption,
            [&](Rendering::PageLists &lists, Rendering::PageState &state, QString *reason) {
                return layOut(design, rows, lists, state, reason);
            },
            &why);
    } catch (const std::exception &e) {
        // shown is still false here, so the exception's text takes the same path as a reason given
        // through why.
        why = QString::fromUtf8(e.what());
    }
    if (!shown)
        Dialogs::MsgBox(why.isEmpty() ? QStringLiteral("The list report could not be shown.") : why,
                        int(Dialogs::OkOnly) | Dialogs::Critical, messageTitle);
}

}
