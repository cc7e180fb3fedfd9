/*
 * Fills one list kind record describing how the report wizard is reached and labelled, then hands
 * it to the registry.
 */
#include "reports/ui/ReportsListKinds.h"

#include "core/CommandRegistry.h"
#include "core/ListKind.h"

#include <QColor>

void registerReportsListKinds(CommandRegistry &registry)
{
    using Info = CommandRegistry::ListKindInfo;
    using K = ListKind::Kind;
    namespace R = Module1::Right;

    {
        Info k;
        k.kind = K::Reports;
        k.followsClientArea = true;
        k.homeAreas = {{"lblReports", "Reports", 4, 3, 0x800080}};
        k.list = 0;
        k.position = 150;
        k.caption = "Reports";
        k.captionKey = "Reports";
        k.fileCaption = "Reports";
        k.menuItem = "mnuListReports";
        k.menuCaption = "Repor&ts";
        k.menuPosition = 130;
        // Must equal the name passed to registerPanel in registerReportsCommands, which builds the
        // widget.
        k.window = "ReportListDin";
        k.status = "Report Wizard";
        k.titlePrefix = "Report Wizard - ";
        // The same purple as the 0x800080 in homeAreas: hex 80 is 128, so red 128, green 0, blue
        // 128.
        k.bar = QColor(128, 0, 128);
        k.right = R::Report;
        k.menus = [](ListMenus &m) {
            m.mark("cmdReports");
            m.show("mnuReport");
            m.show("mnuFonts");
        };
        // The record is moved from here, so set every field before this call.
        registry.registerListKind(std::move(k));
    }
}
