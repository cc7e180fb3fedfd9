/*
 * Shows dialog requests as Qt windows and turns what the user did into an Answer.
 * installWindowPresenter() registers a function that picks the window by the request's kind; each
 * window runs modally, so the answer is ready when the call returns. Message boxes translate the
 * Dialogs codes to Qt buttons and back, so callers never see Qt's values. The title and file
 * dialog set-up are separate functions that work on a box without showing it.
 */
#include "platform/ui/DialogWindows.h"

#include "platform/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QGridLayout>
#include <QScreen>
#include <QSpacerItem>

#include <algorithm>

namespace {

// The modal widget comes first: a box parented to a window behind it could end up under the dialog
// in use. Null when no window is active, which leaves the box without a parent.
QWidget *parentWindow()
{
    return QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                             : QApplication::activeWindow();
}

// Dialogs::Ok has no case of its own and is covered by the default, as is an unknown code.
QMessageBox::StandardButton standardButton(int result)
{
    switch (result) {
    case Dialogs::Cancel: return QMessageBox::Cancel;
    case Dialogs::Abort: return QMessageBox::Abort;
    case Dialogs::Retry: return QMessageBox::Retry;
    case Dialogs::Ignore: return QMessageBox::Ignore;
    case Dialogs::Yes: return QMessageBox::Yes;
    case Dialogs::No: return QMessageBox::No;
    default: return QMessageBox::Ok;
    }
}

} // namespace

namespace Dialogs {

int titleRoom(const QWidget &box, const QString &title)
{
    // The title bar draws the title in a bold face of about the window's
    // font, beside the window's icon and its close button.
    QFont bold = box.font();
    bold.setBold(true);
    // The 140 pixels are a fixed allowance for what stands beside the title: a title 300 pixels
    // wide asks for 440.
    return QFontMetrics(bold).horizontalAdvance(title) + 140;
}

void widenForTitle(QMessageBox &box)
{
    // A message box is as wide as its text; a short text under a long title
    // would cut the title, so the box gets at least the title's width (within
    // the screen).
    int room = titleRoom(box, box.windowTitle());
    // On a screen with 1920 usable pixels the width stops at 1728, even if the title is then cut.
    if (const QScreen *screen = box.screen())
        room = std::min(room, screen->availableGeometry().width() * 9 / 10);
    // A message box sizes itself from its layout, so a minimum width set on the box would not
    // hold. An empty row of zero height across all columns widens the layout instead. With another
    // kind of layout the box stays as it is.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

}

namespace {

Dialogs::Answer showMessage(const Dialogs::Request &request)
{
    QMessageBox box(parentWindow());
    box.setWindowTitle(request.title);
    box.setText(request.text);
    switch (request.icon) {
    case Dialogs::Critical: box.setIcon(QMessageBox::Critical); break;
    case Dialogs::Question: box.setIcon(QMessageBox::Question); break;
    case Dialogs::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Dialogs::Information: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    // Used twice: to build the button set and, after exec(), to find the code of the chosen
    // button. It must hold at least one code for the fallback at the end.
    const QList<int> results = Dialogs::buttonResults(request.buttons);
    QMessageBox::StandardButtons set;
    for (int r : results)
        set |= standardButton(r);
    box.setStandardButtons(set);
    box.setDefaultButton(standardButton(Dialogs::defaultResult(request.buttons | request.defaultButton)));
    // Comes last before exec(), since it measures the title and adds its row below what the box
    // already holds.
    Dialogs::widenForTitle(box);
    const int chosen = box.exec();
    for (int r : results)
        if (standardButton(r) == chosen)
            return Dialogs::Answer{r, {}};
    // An outcome that matches none of the offered buttons counts as Cancel if that was offered,
    // otherwise as the first button.
    return Dialogs::Answer{results.contains(Dialogs::Cancel) ? int(Dialogs::Cancel) : results.first(), {}};
}

Dialogs::Answer showInput(const Dialogs::Request &request)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parentWindow(), request.title, request.text, QLineEdit::Normal,
                                               request.defaultText, &ok);
    // The result code tells an empty text that was accepted from a cancelled box; both carry an
    // empty string.
    return Dialogs::Answer{ok ? int(Dialogs::Ok) : int(Dialogs::Cancel), ok ? text : QString()};
}

Dialogs::Answer showFileDialog(const Dialogs::Request &request)
{
    QFileDialog dialog(parentWindow());
    Dialogs::prepareFileDialog(dialog, request);
    // value(0) gives an empty path when nothing is selected, which is then answered as Cancel.
    const QString path = dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    return Dialogs::Answer{path.isEmpty() ? int(Dialogs::Cancel) : int(Dialogs::Ok), path};
}

}

namespace Dialogs {

void prepareFileDialog(QFileDialog &dialog, const Request &request)
{
    dialog.setWindowTitle(request.title);
    if (request.kind == Request::Folder) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setDirectory(request.defaultText);
        return;
    }
    // Saving may name a new file; opening needs one that exists.
    const bool save = request.kind == Request::SaveFile;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The request's filter holds the entries as the dialog shows them.
    const QStringList types = nameFilters(request.filter);
    if (!types.isEmpty())
        dialog.setNameFilters(types);
    // A proposed name: a folder, or a file (with or without its folder).
    const QFileInfo proposed(request.defaultText);
    if (request.defaultText.isEmpty())
        return;
    if (proposed.isDir()) {
        dialog.setDirectory(request.defaultText);
    } else {
        // "/data/Back.zip" opens /data with Back.zip proposed. A bare "Back.zip" leaves the
        // dialog's folder alone, because absolutePath() would give the program's current
        // directory.
        if (request.defaultText.contains(QLatin1Char('/')))
            dialog.setDirectory(proposed.absolutePath());
        dialog.selectFile(proposed.fileName());
    }
}

void installWindowPresenter()
{
    setPresenter([](const Request &request) {
        switch (request.kind) {
        case Request::Message: return showMessage(request);
        case Request::Input: return showInput(request);
        default: return showFileDialog(request);
        }
    });
}

}
