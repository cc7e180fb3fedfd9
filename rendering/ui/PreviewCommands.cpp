#include "rendering/ui/PreviewCommands.h"

#include "rendering/PrintOptions.h"
#include "rendering/ui/frmPreviewNew.h"

namespace Rendering {

DefaultPrinterSettings &defaultPrinterSettings()
{
    static DefaultPrinterSettings settings;
    return settings;
}

bool openTemplatePreview(const PreviewRequest &request)
{
    frmPreviewNew window(request.owner);
    window.pbRegim = request.pbRegim;
    window.PrintKeys = request.PrintKeys;
    window.PrintNumbers = request.PrintNumbers;
    window.PrintQuantities = request.PrintQuantities;
    window.pbPrint = request.pbPrint;
    window.pbFastPrint = request.pbFastPrint;
    window.pbPrintWithoutPreview = request.pbPrintWithoutPreview;
    window.ShowQty = request.ShowQty;
    window.pbDateFrom = request.pbDateFrom;
    window.pbDateTo = request.pbDateTo;
    window.StartUp();
    window.exec();
    return window.pbPrinted;
}

void registerRenderingCommands()
{
    PrinterControl::SetPrinterOrientation() = [](int duplex, int orientation) {
        defaultPrinterSettings().duplex = duplex;
        defaultPrinterSettings().orientation = orientation;
    };
}

}
