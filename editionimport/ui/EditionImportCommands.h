#pragma once

class CommandRegistry;
class AppContext;
namespace EditionImport { struct CommandHost; }

// The File menu's edition-import commands (administrator only).
void registerEditionImportCommands(CommandRegistry &registry, AppContext &context);

namespace EditionImport {
// The host the commands run with in the program: the source login window,
// the new-server-database command, the wait window and the main window.
CommandHost windowHost();
}
