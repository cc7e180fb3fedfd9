#pragma once

class AppContext;
class CommandRegistry;

// Registers the report wizard "ReportListDin", the window of the main
// window's report panel.
void registerReportsCommands(CommandRegistry &registry, AppContext &context);
