#include "rendering/ui/LabelCommands.h"

#include "mainwindow/CommandRegistry.h"
#include "platform/Dialogs.h"
#include "rendering/ui/frmPreviewNew.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QPointer>

#include <memory>

namespace Rendering {

std::function<void(const PreviewRequest &, LabelWindow)> &labelPreviewOpener()
{
    static std::function<void(const PreviewRequest &, LabelWindow)> opener;
    return opener;
}

void openLabelPreview(const PreviewRequest &request, LabelWindow how)
{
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
    window->setAttribute(Qt::WA_DeleteOnClose);
    window.release()->show();
}

bool labelDesignerAvailable()
{
    return CommandRegistry::instance().hasEditor(QLatin1String(TemplateDesignerRequest::editor));
}

int openLabelDesigner(const QString &kind, int templateKey, QWidget *owner)
{
    const auto designer = CommandRegistry::instance().editor<TemplateDesignerRequest>();
    if (!designer)
        return templateKey;
    int saved = templateKey;
    TemplateDesignerRequest r;
    r.pbRegim = kind;
    r.currentForm = kind;
    r.key = templateKey;
    r.owner = owner;
    // The designer writes the key of the template it saved.
    r.savedKey = &saved;
    designer(r);
    return saved;
}

std::optional<int> openChosenLabelTemplate(QComboBox *templates, const QString &kind, QWidget *owner)
{
    const int chosen = templates->currentIndex();
    if (chosen < 0 || chosen == templates->count() - 1 || !labelDesignerAvailable())
        return std::nullopt;
    try {
        return openLabelDesigner(kind, templates->currentData().toInt(), owner);
    } catch (const std::exception &e) {
        QGuiApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

}
