#pragma once

class AppContext;
class CommandRegistry;

// Connects the main window's seams to the routines of the other subsystems:
// the connection routines and their status line and caption, the settings
// cipher, the schema upgrade run at the first connection, and the database
// commands of the File menu. Start-up calls it once before creating frmMain.
namespace MainWiring {
void connectServices(CommandRegistry &registry, AppContext &context);
}
