#pragma once

#include <QString>

class QFileDialog;
class QMessageBox;
class QWidget;

// The real message boxes, input boxes and file dialogs behind the one dialog
// seam (platform/Dialogs.h). Start-up installs them once; tests answer the
// seam through a responder instead.
namespace Dialogs {
void installWindowPresenter();

// The width a box needs for its title bar to show title whole.
int titleRoom(const QWidget &box, const QString &title);
// Gives a message box (its texts set) at least the width of its title.
void widenForTitle(QMessageBox &box);

struct Request;
// Sets a file dialog up for an open, save or folder request: its title, the
// proposed folder or file, and the file types of the request's filter.
void prepareFileDialog(QFileDialog &dialog, const Request &request);
}
