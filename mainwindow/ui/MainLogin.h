#pragma once

class frmMain;

// Connects the login, the users window and the captions editor to the main
// window: installs the login into the connection routine, makes a user's
// login hide the commands the user may not use and rebuild the navigation
// lists, and registers the Logout, Security and "Main form Options" commands.
namespace MainLogin {
void install(frmMain *window);
}
