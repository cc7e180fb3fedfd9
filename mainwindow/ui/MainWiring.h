#pragma once

class AppContext;
class CommandRegistry;

// Connects the main window's seams to the routines of the other subsystems:
// the connection routines and their status line and caption, the settings
// cipher, the schema upgrade run at the first connection, and the database
// commands of the File menu. Start-up calls it once before creating frmMain.
namespace MainWiring {
void connectServices(CommandRegistry &registry, AppContext &context);

// Everything the program registers at start-up, in start-up order: the
// services above, then every folder's commands, editors and panels. The
// program and the tests that drive every command call this one list.
void registerEverything(CommandRegistry &registry, AppContext &context);
}
