/*
 * Registers the wizard's list kind at once, but leaves building the widget to a callback that
 * makes a new one per panel request.
 */
#include "reports/ui/ReportsCommands.h"
#include "reports/ui/ReportsListKinds.h"

#include "core/CommandRegistry.h"
#include "reports/ui/ReportListDin.h"

#include <QPalette>

void registerReportsCommands(CommandRegistry &registry, AppContext &)
{
    registerReportsListKinds(registry);
    registry.registerPanel(QStringLiteral("ReportListDin"), [](const CommandRegistry::PanelRequest &request) -> QWidget * {
        auto *w = new ReportListDin(request.parent);
        if (request.background.isValid()) {
            QPalette p = w->palette();
            p.setColor(QPalette::Window, request.background);
            w->setPalette(p);
            // A plain child widget paints its Window colour only with auto-fill on.
            w->setAutoFillBackground(true);
        }
        return w;
    });
}
