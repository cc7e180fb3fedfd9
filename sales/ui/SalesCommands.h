#pragma once

class AppContext;
class CommandRegistry;

// Registers the sales editor with the main window's command registry: the
// Create New commands of invoices, sales receipts, sales orders and
// estimates, their function keys and New menu entries open it.
void registerSalesCommands(CommandRegistry &registry, AppContext &context);
