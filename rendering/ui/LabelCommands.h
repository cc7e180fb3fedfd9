#pragma once

#include "rendering/LabelSheet.h"
#include "rendering/ui/PreviewCommands.h"

#include <functional>
#include <optional>

class QComboBox;
class QPrinter;

namespace Rendering {

// How a label preview is shown (core/PreviewOutputs.h).
using ::LabelWindow;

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

}
