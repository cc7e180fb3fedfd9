#pragma once

#include "rendering/LabelSheet.h"
#include "rendering/ui/PreviewCommands.h"

#include <functional>
#include <optional>

class QComboBox;
class QPrinter;

namespace Rendering {

// How a label preview is shown: modally, or without waiting (the master
// record lists) in a window that deletes itself when closed.
enum class LabelWindow { Modal, Modeless };

// Opens the template preview of labels for the keys of the request: item
// labels (kind "Product") after the label print options, where Cancel opens
// nothing; address labels ("CustomerLabel", "VendorLabel") one per page.
// Every label command of the program comes here.
void openLabelPreview(const PreviewRequest &request, LabelWindow how = LabelWindow::Modal);

// Replaces what openLabelPreview does (tests read the request the commands
// hand over). Empty: the preview opens.
std::function<void(const PreviewRequest &, LabelWindow)> &labelPreviewOpener();

// The label wizard's sheet in the fixed-layout preview (kind "Label"),
// modal: the pages are drawn from the source at every draw. A sheet without
// a page (the label higher than the page, no labels, no bars to print) shows
// why and opens nothing. Returns whether a print run was sent.
// The sheet goes to the printer and paper of pageSetup when given.
bool openLabelSheet(const std::function<LabelSheetSource()> &source, QWidget *owner, QPrinter *pageSetup = nullptr);
// Replaces the preview of openLabelSheet (tests print the sheet or read it).
std::function<bool(frmPreviewNew &)> &labelSheetPrepared();

// The layout designer of label templates, where one is registered under the
// editor name "frmNewProperties". Until then the label template commands
// stay disabled.
bool labelDesignerAvailable();
// Opens the designer for a template of the kind; returns the key it ends on
// (the given key when no designer is registered).
int openLabelDesigner(const QString &kind, int templateKey, QWidget *owner);
// The label template command of an editor: opens the designer for the
// template chosen in the editor's template list (its last entry is no
// template) and shows the user what went wrong. Returns the key the designer
// ended on; nothing when no designer opened.
std::optional<int> openChosenLabelTemplate(QComboBox *templates, const QString &kind, QWidget *owner);

}
