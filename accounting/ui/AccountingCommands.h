#pragma once

#include <QString>

class AppContext;
class CommandRegistry;

// The accounting link's commands: the import dialog, one command per mode
// ("frmImportQB:Customer", "frmImportQB:Invoice" …), which the list panels
// run from their "Import from QuickBooks" command; and the export dialog
// (QbExportRun::ExportRequest) with one command per kind for its right.
void registerAccountingCommands(CommandRegistry &registry, AppContext &context);

namespace AccountingCommands {

// The id of the import command of a mode.
QString importCommand(const QString &mode);
// The id of the export command of a kind ("frmExport:Invoice" …): registered
// for every kind the export dialog takes, so that the lists can tell whether
// it may run; the dialog itself opens through the ExportRequest editor.
QString exportCommand(const QString &regim);

}
