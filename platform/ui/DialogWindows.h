#pragma once

// The real message boxes, input boxes and file dialogs behind the one dialog
// seam (platform/Dialogs.h). Start-up installs them once; tests answer the
// seam through a responder instead.
namespace Dialogs {
void installWindowPresenter();
}
