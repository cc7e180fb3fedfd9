#pragma once

class AppContext;
class CommandRegistry;

// Registers the work orders' editors, commands and questions; called once
// from main().
void registerWorkOrdersCommands(CommandRegistry &registry, AppContext &context);
