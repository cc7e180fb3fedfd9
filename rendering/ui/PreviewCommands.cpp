#include "rendering/ui/PreviewCommands.h"

#include "core/AppContext.h"
#include "rendering/ui/LabelCommands.h"
#include "core/CommandRegistry.h"
#include "encoders/ui/LabelBC.h"

#include "rendering/PrintOptions.h"
#include "rendering/FixedPreview.h"
#include "rendering/ui/frmPreviewNew.h"

namespace Rendering {

DefaultPrinterSettings &defaultPrinterSettings()
{
    static DefaultPrinterSettings settings;
    return settings;
}

std::function<void(frmPreviewNew &)> &templatePreviewPrepared()
{
    static std::function<void(frmPreviewNew &)> hook;
    return hook;
}

namespace {

// The kind the pages are laid out for. A work order that builds an assembly
// is handed over as "WorkOrderm"; it is laid out, titled and found in the
// layout templates as the work order it is.
QString laidOutKind(const QString &kind)
{
    return kind == QLatin1String("WorkOrderm") ? QStringLiteral("WorkOrder") : kind;
}

}

bool openTemplatePreview(const PreviewRequest &request)
{
    frmPreviewNew window(request.owner);
    window.pbRegim = laidOutKind(request.pbRegim);
    window.PrintKeys = request.PrintKeys;
    window.PrintNumbers = request.PrintNumbers;
    window.PrintQuantities = request.PrintQuantities;
    window.pbPrint = request.pbPrint;
    window.pbFastPrint = request.pbFastPrint;
    window.pbPrintWithoutPreview = request.pbPrintWithoutPreview;
    window.ShowQty = request.ShowQty;
    window.pbDateFrom = request.pbDateFrom;
    window.pbDateTo = request.pbDateTo;
    if (const auto &prepared = templatePreviewPrepared())
        prepared(window);
    window.StartUp();
    // Printing at once never shows the window: a fast print has run inside
    // StartUp; a print with the dialog asks for the printer and ends.
    if (window.pbPrint) {
        if (!window.pbFastPrint) {
            window.FirstActivation = false;
            window.cmdPrint_Click();
        }
        return window.pbPrinted;
    }
    if (window.pbPrintWithoutPreview) {
        window.PrintWithoutPreview();
        return window.pbPrinted;
    }
    window.exec();
    return window.pbPrinted;
}

bool openFixedPreview(const PreviewRequest &request)
{
    // A kind without a fixed layout would show empty pages: its layout
    // template lays it out.
    if (!FixedPreview::laysOut(laidOutKind(request.pbRegim)))
        return openTemplatePreview(request);
    frmPreviewNew window(request.owner);
    window.pbRegim = laidOutKind(request.pbRegim);
    window.PrintKeys = request.PrintKeys;
    window.PrintNumbers = request.PrintNumbers;
    window.pbPrint = request.pbPrint;
    window.pbDateFrom = request.pbDateFrom;
    window.pbDateTo = request.pbDateTo;
    window.htmlExport = true;
    window.fixedLayout = true;
    window.layoutOverride = [](frmPreviewNew &w) {
        FixedPreview fixed;
        fixed.pbRegim = w.pbRegim;
        fixed.PrintKeys = w.PrintKeys;
        fixed.pbDateFrom = w.pbDateFrom;
        fixed.pbDateTo = w.pbDateTo;
        if (w.printerPage)
            fixed.printerPaper = [&w] { return w.printerPage(1); };
        fixed.Form_Load();
        static_cast<PageLists &>(w) = static_cast<const PageLists &>(fixed);
        static_cast<PageState &>(w) = static_cast<const PageState &>(fixed);
        w.EmailVisible = fixed.EmailVisible;
        w.HtmlExportVisible = fixed.HtmlExportVisible;
    };
    if (const auto &prepared = templatePreviewPrepared())
        prepared(window);
    window.StartUp();
    window.exec();
    return window.pbPrinted;
}

frmPreviewNew *showTemplatePreview(const PreviewRequest &request)
{
    auto *window = new frmPreviewNew(request.owner);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->pbRegim = laidOutKind(request.pbRegim);
    window->PrintKeys = request.PrintKeys;
    window->PrintNumbers = request.PrintNumbers;
    window->PrintQuantities = request.PrintQuantities;
    window->ShowQty = request.ShowQty;
    window->pbDateFrom = request.pbDateFrom;
    window->pbDateTo = request.pbDateTo;
    if (const auto &prepared = templatePreviewPrepared())
        prepared(*window);
    window->StartUp();
    window->setModal(false);
    window->show();
    return window;
}

bool openPagePreview(QWidget *owner, const QString &title,
                     const std::function<bool(PageLists &, PageState &, QString *)> &layOut, QString *why)
{
    frmPreviewNew window(owner);
    // The window's place is kept under one name for every list report.
    window.pbRegim = QStringLiteral("ListReport");
    window.htmlExport = true;
    window.EmailVisible = false;
    window.HtmlExportVisible = false;
    bool laidOut = false;
    window.layoutOverride = [&](frmPreviewNew &w) {
        const QSizeF paper = w.printerPage ? w.printerPage(1) : QSizeF(11906, 16838);
        w.PageWidth = qint32(paper.width());
        w.PageHeight = qint32(paper.height());
        w.LeftMargin = w.TopMargin = w.BottomMargin = 700;
        w.ZoomFactor = 1;
        laidOut = layOut(w, w, why);
    };
    if (const auto &prepared = templatePreviewPrepared())
        prepared(window);
    window.StartUp();
    if (!laidOut)
        return false;
    window.setWindowTitle(QStringLiteral("Preview - %1").arg(title));
    window.exec();
    return true;
}

void registerRenderingCommands(CommandRegistry &registry, AppContext &context)
{
    // The previews the item, customer and vendor windows open.
    context.previews.templatePreview = [](const PreviewRequest &r) { return openTemplatePreview(r); };
    context.previews.fixedPreview = [](const PreviewRequest &r) { return openFixedPreview(r); };
    context.previews.labelPreview = [](const PreviewRequest &r, LabelWindow how) { openLabelPreview(r, how); };
    // The label wizard's sheet: drawn from the wizard's design at every draw.
    registry.registerEditor<LabelSheetRequest>([](const LabelSheetRequest &r) {
        const LabelDesign *design = r.design;
        return openLabelSheet([design] { return LabelSheetSource::from(*design); }, r.owner, r.pageSetup);
    });
    PrinterControl::SetPrinterOrientation() = [](int duplex, int orientation) {
        defaultPrinterSettings().duplex = duplex;
        defaultPrinterSettings().orientation = orientation;
    };
}

}
