/*
 * Opens the program's help through the desktop shell; a missing file skips the open attempt, and
 * both failures end in the same information box.
 */
#include "core/ui/HelpFile.h"

#include "core/AppContext.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"

#include <QFileInfo>
#include <QUrl>

namespace Module1 {

void ShowHelpFile(const QString &title)
{
    const QString helpFile = ProgramFolder::file(QStringLiteral("pelura.chm"));
    if (!QFileInfo::exists(helpFile) || !AppContext::current().shell.openUrl(QUrl::fromLocalFile(helpFile)))
        Dialogs::MsgBox(QStringLiteral("Unable to display Help Contents. There is no Help associated with this project."),
                        Dialogs::Information, title);
}

}
