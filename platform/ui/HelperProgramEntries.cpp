/*
 * Binds a menu entry to the helper program its text names; the text is read and the visibility set
 * once, so later changes to either setting need another call.
 */
#include "platform/ui/HelperProgramEntries.h"

#include "platform/Dialogs.h"
#include "platform/HelperPrograms.h"

#include <QAction>

namespace HelperPrograms {

void offer(QAction *entry)
{
    const QString helper = entry->text();
    entry->setVisible(!configured(helper).isEmpty());
    QObject::connect(entry, &QAction::triggered, entry, [helper] {
        if (!start(helper))
            Dialogs::MsgBox(QStringLiteral("The program ") + configured(helper) + QStringLiteral(" could not be started."),
                            Dialogs::OkOnly, helper);
    });
}

}
