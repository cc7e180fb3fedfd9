#pragma once

#include <QString>

class AppContext;
class CommandRegistry;

// The accounting link's commands: the import dialog, one command per mode
// ("frmImportQB:Customer", "frmImportQB:Invoice" …), which the list panels
// run from their "Import from QuickBooks" command.
void registerAccountingCommands(CommandRegistry &registry, AppContext &context);

namespace AccountingCommands {

// The id of the import command of a mode.
QString importCommand(const QString &mode);

}
