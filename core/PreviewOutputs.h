#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// What a caller hands to the previews: the document kind, the print keys
// (with their document numbers and label counts), and how to show it.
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

// How a label preview is shown: modally, or without waiting (the master
// record lists) in a window that deletes itself when closed.
enum class LabelWindow { Modal, Modeless };

// The previews the rendering folder offers the windows below it (the item,
// customer and vendor editors and lists): registered at start-up
// (Rendering::registerRenderingCommands), so the lower windows never include
// the rendering folder.
struct PreviewOutputs
{
    // The template preview, modal; true when a print run was sent.
    std::function<bool(const PreviewRequest &)> templatePreview;
    // The fixed-layout preview, modal; true when a print run was sent.
    std::function<bool(const PreviewRequest &)> fixedPreview;
    // The labels of the request's keys (item labels after the label print
    // options; address labels one per page).
    std::function<void(const PreviewRequest &, LabelWindow)> labelPreview;
};

// The registered previews of the current context. A preview nobody
// registered tells the user it is not available and shows nothing.
namespace PreviewOutput {
bool templatePreview(const PreviewRequest &request);
bool fixedPreview(const PreviewRequest &request);
void labelPreview(const PreviewRequest &request, LabelWindow how = LabelWindow::Modal);
}
