/*
 * Opens the two label previews: one made from a request's keys, and one that draws a label sheet
 * from a source function. Both set up a frmPreviewNew first and then call StartUp, because StartUp
 * lays the pages out from the members set before it. Each has a static hook, empty until assigned,
 * through which a caller can take the place of the preview. openLabelPreview can leave a modeless
 * window behind, while openLabelSheet keeps its window on the stack until the modal run ends.
 */
#include "rendering/ui/LabelCommands.h"

#include "core/CommandRegistry.h"
#include "platform/Dialogs.h"
#include "rendering/LabelSheet.h"
#include "rendering/ui/frmPreviewNew.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPointer>
#include <QPrinter>

#include <cmath>

#include <memory>

namespace Rendering {

std::function<void(const PreviewRequest &, LabelWindow)> &labelPreviewOpener()
{
    static std::function<void(const PreviewRequest &, LabelWindow)> opener;
    return opener;
}

void openLabelPreview(const PreviewRequest &request, LabelWindow how)
{
    // An installed opener takes over completely: no window is made and the print options are not
    // asked here.
    if (labelPreviewOpener()) {
        labelPreviewOpener()(request, how);
        return;
    }
    auto window = std::make_unique<frmPreviewNew>(request.owner);
    window->pbRegim = request.pbRegim;
    window->PrintKeys = request.PrintKeys;
    window->PrintNumbers = request.PrintNumbers;
    window->PrintQuantities = request.PrintQuantities;
    window->ShowQty = request.ShowQty;
    window->pbPrint = false;
    // Cancel in the label print options leaves nothing to show.
    auto cancelled = std::make_shared<bool>(false);
    // Wraps the window's own question so that the answer is known after StartUp. The flag is
    // shared, not a local captured by reference, because a modeless window keeps this function
    // after openLabelPreview has returned.
    window->labelPrintOptions = [ask = window->labelPrintOptions, cancelled] {
        const bool ok = !ask || ask();
        *cancelled = !ok;
        return ok;
    };
    window->StartUp();
    if (*cancelled)
        return;
    if (how == LabelWindow::Modal) {
        window->exec();
        return;
    }
    // Qt deletes the window on close from here on, so the unique_ptr must give it up; otherwise it
    // would be destroyed on return.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window.release()->show();
}

std::function<bool(frmPreviewNew &)> &labelSheetPrepared()
{
    static std::function<bool(frmPreviewNew &)> hook;
    return hook;
}

bool openLabelSheet(const std::function<LabelSheetSource()> &source, QWidget *owner, QPrinter *pageSetup)
{
    frmPreviewNew window(owner);
    if (pageSetup) {
        if (pageSetup->outputFormat() == QPrinter::NativeFormat)
            window.printer().setPrinterName(pageSetup->printerName());
        window.printer().setPageSize(pageSetup->pageLayout().pageSize());
    }
    window.pbRegim = QStringLiteral("Label");
    window.htmlExport = true;
    window.labelSheetSource = source;
    window.layoutOverride = [](frmPreviewNew &w) {
        // The whole sheet of paper: labels are placed from its edge.
        const QRectF paper = w.printer().pageLayout().fullRect(QPageLayout::Inch);
        // Inches to twips: paper 8.5 inches wide gives 8.5 * 1440 = 12240.
        w.PageWidth = qint32(std::lround(paper.width() * 1440));
        w.PageHeight = qint32(std::lround(paper.height() * 1440));
        w.TopMargin = w.LeftMargin = w.BottomMargin = 700;
        w.PageCount = labelSheetGeometry(w.labelSheetSource(), qint32(std::lround(w.PageHeight))).pageCount;
        w.CurrentPage = 1;
        w.EmailVisible = false;
        w.HtmlExportVisible = false;
    };
    window.printer().setPageOrientation(QPageLayout::Portrait);
    const QRectF paper = window.printer().pageLayout().fullRect(QPageLayout::Inch);
    // Counts the pages with the paper height the override will use, so a sheet without pages is
    // reported before StartUp.
    const LabelSheetGeometry sheet = labelSheetGeometry(source(), qint32(std::lround(paper.height() * 1440)));
    if (sheet.pageCount == 0) {
        Dialogs::MsgBox(sheet.problem, Dialogs::Exclamation, QStringLiteral("Label Wizard"));
        return false;
    }
    window.StartUp();
    // A sheet is printed; the page-model exports and the print options of
    // documents have nothing to do with it.
    window.cmdPdf->hide();
    window.cmdPrintOptions->hide();
    window.cmdExport->hide();
    window.cmdEmail->hide();
    if (const auto &prepared = labelSheetPrepared())
        return prepared(window);
    window.exec();
    return window.pbPrinted;
}

}
