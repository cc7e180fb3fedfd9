#pragma once

class AppContext;
class CommandRegistry;

#include "core/PreviewOutputs.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace Rendering {

class frmPreviewNew;

// What a caller hands to the previews (core/PreviewOutputs.h).
using ::PreviewRequest;

// Lays the documents out, shows the preview modally and returns whether a
// print run was sent (pbPrinted). With pbPrintWithoutPreview (and not
// pbPrint) the pages go to the printer at once, all pages, one copy, and no
// window is shown.
bool openTemplatePreview(const PreviewRequest &request);

// Called with every preview that openTemplatePreview and openFixedPreview
// make, once its members are set and before it lays out: lets a test send the
// print run to a PDF file and answer the print dialog. Empty in the program.
std::function<void(frmPreviewNew &)> &templatePreviewPrepared();

// The template preview as a window of its own that the caller does not wait
// for (batch printing from a list); it deletes itself when closed.
frmPreviewNew *showTemplatePreview(const PreviewRequest &request);

// Pages that the caller lays out (a list report) in the preview window, shown
// modally; the preview's paper size, margins of 700 twips. Returns false, and
// shows no window, when layOut fails (its reason in *why).
struct PageLists;
struct PageState;
bool openPagePreview(QWidget *owner, const QString &title,
                     const std::function<bool(PageLists &, PageState &, QString *)> &layOut, QString *why);

// The fixed-layout pages of the kind (pbRegim, PrintKeys) in the preview
// window; returns whether a print run was sent.
bool openFixedPreview(const PreviewRequest &request);

// Start-up wiring of the rendering windows: the printer orientation switch
// acts on the default printer settings that new previews start from.
void registerRenderingCommands(CommandRegistry &registry, AppContext &context);

// The default printer settings new previews start from: orientation 1
// portrait, 2 landscape; duplex 1 one-sided.
struct DefaultPrinterSettings
{
    int orientation = 1;
    int duplex = 1;
};
DefaultPrinterSettings &defaultPrinterSettings();

}
