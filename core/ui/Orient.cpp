/*
 * Applies page orientation and duplex to the given printer object; a code outside the handled ones
 * leaves its setting unchanged.
 */
#include "core/ui/Orient.h"

#include <QPageLayout>
#include <QPrinter>

namespace Orient {

void SetPrinterOrientation(QPrinter &printer, int duplex, int orientation)
{
    // Native output without a printer name has no printer to set; other output formats go on
    // without a name.
    if (printer.printerName().isEmpty() && printer.outputFormat() == QPrinter::NativeFormat)
        return;
    if (orientation == 1)
        printer.setPageOrientation(QPageLayout::Portrait);
    else if (orientation == 2)
        printer.setPageOrientation(QPageLayout::Landscape);
    switch (duplex) {
    case 1: printer.setDuplex(QPrinter::DuplexNone); break;
    case 2: printer.setDuplex(QPrinter::DuplexLongSide); break;
    case 3: printer.setDuplex(QPrinter::DuplexShortSide); break;
    default: break;
    }
}

}
