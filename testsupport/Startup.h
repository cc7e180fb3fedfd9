#pragma once

class AppContext;
class frmMain;

// What start-up (app/main.cpp) installs, for tests that open the windows as
// the program does: every folder's commands, editors and panels, every
// window kept on its screen and, once the main window exists, the login with
// the users window, Logout and the captions editor.
namespace TestSupport {

// Clears the command registry and registers everything start-up registers;
// keeps every window on its screen.
// Call before the main window is created: it builds its menus from them.
void registerAsStartup(AppContext &context);

// The login and the commands start-up connects to the main window.
void installOnMainWindow(frmMain *window);

}
