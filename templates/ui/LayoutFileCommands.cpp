/*
 * Runs the dialogs around writing and reading a layout file, and reports failures to the user
 * itself. Callers therefore need only look at the returned path or result.
 */
#include "templates/ui/LayoutFileCommands.h"

#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"

#include <QFileInfo>

namespace LayoutFileCommands {

namespace {

const QString Filter = QStringLiteral("Template Files (*.dtm)|*.dtm|All Files (*.*)|*.*");

}

QString saveAs(const Layout::LayoutDesign &design, const QString &currentForm)
{
    QString path = Dialogs::GetSaveFileName(QStringLiteral("Save Template"), Filter,
                                            ProgramFolder::file(currentForm))
                       .trimmed();
    // An empty path means cancel; one ending in a slash names a folder without a file.
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return {};
    // The suffix is added before the existence check, so that "plan" is tested as "plan.dtm", the
    // file really written.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".dtm");
    // No is the default button, so pressing Enter by reflex keeps the existing file.
    if (QFileInfo::exists(path)
        && Dialogs::MsgBox(QStringLiteral("Are you sure you want to replace existing file?"),
                           Dialogs::YesNo | Dialogs::Question | Dialogs::DefaultButton2,
                           QStringLiteral("Save Template"))
               != Dialogs::Yes)
        return {};
    QString error;
    if (!LayoutFile::write(path, design, &error)) {
        Dialogs::MsgBox(QStringLiteral("The template could not be written to \"%1\": %2").arg(path, error),
                        Dialogs::OkOnly | Dialogs::Exclamation, QStringLiteral("Save Template"));
        return {};
    }
    return path;
}

LayoutFile::ReadResult import(const QString &iFile, const QString &expectedKind, QString *chosen)
{
    const QString path = Dialogs::GetOpenFileName(QStringLiteral("Open Template File"), Filter, iFile);
    // Set before the cancel check, so a cancel empties the caller's path too.
    if (chosen)
        *chosen = path;
    if (path.isEmpty())
        return {};
    LayoutFile::ReadResult r = LayoutFile::read(path, expectedKind);
    if (!r.message.isEmpty())
        Dialogs::MsgBox(r.message);
    return r;
}

}
