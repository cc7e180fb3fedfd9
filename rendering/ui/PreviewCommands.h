#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace Rendering {

// What a caller hands to the template preview: the document kind, the print
// keys (with their document numbers and label counts), and how to show it.
struct PreviewRequest
{
    QString pbRegim;
    QList<qint32> PrintKeys;
    QStringList PrintNumbers;
    QList<double> PrintQuantities;
    bool pbPrint = false;
    bool pbFastPrint = false;
    bool pbPrintWithoutPreview = false;
    bool ShowQty = false;
    QString pbDateFrom, pbDateTo;
    QWidget *owner = nullptr;
};

// Lays the documents out, shows the preview modally and returns whether a
// print run was sent (pbPrinted).
bool openTemplatePreview(const PreviewRequest &request);

// The fixed-layout pages of the kind (pbRegim, PrintKeys) in the preview
// window; returns whether a print run was sent.
bool openFixedPreview(const PreviewRequest &request);

// Start-up wiring of the rendering windows: the printer orientation switch
// acts on the default printer settings that new previews start from.
void registerRenderingCommands();

// The default printer settings new previews start from: orientation 1
// portrait, 2 landscape; duplex 1 one-sided.
struct DefaultPrinterSettings
{
    int orientation = 1;
    int duplex = 1;
};
DefaultPrinterSettings &defaultPrinterSettings();

}
