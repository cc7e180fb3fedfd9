#pragma once
// The program as start-up composes it (app/main.cpp), for tests that open the
// windows the way a user meets them: a context of the run, every folder's
// commands, editors and panels registered (MainWiring::registerEverything),
// every window kept on the screen it is shown on,
// and, once the main window exists, the login installed into it with its
// commands (Logout, Security, "Main form Options").

#include "core/AppContext.h"

class frmMain;

namespace TestSupport {

class ProgramStart
{
public:
    // Installs the context and registers everything start-up registers, on
    // an emptied registry; every window is kept on its screen.
    ProgramStart();
    // Empties the registry and removes the context.
    ~ProgramStart();
    ProgramStart(const ProgramStart &) = delete;
    ProgramStart &operator=(const ProgramStart &) = delete;

    // What start-up installs into the main window once it is created: the
    // login, and the run of the administrator until someone logs in.
    void install(frmMain &window);

    AppContext context;
};

}
