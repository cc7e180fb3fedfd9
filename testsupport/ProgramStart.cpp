#include "testsupport/ProgramStart.h"

// A build of the lower layers only (TRO_TOP_LAYER, the sanitizer run) has no
// main window; the tests it builds start no program.
#ifndef TRO_PARTIAL_TREE
#include "core/CommandRegistry.h"
#include "core/Module1.h"
#include "mainwindow/ui/MainLogin.h"
#include "mainwindow/ui/MainWiring.h"
#include "platform/ui/ScreenFit.h"

namespace TestSupport {

ProgramStart::ProgramStart()
{
    AppContext::install(&context);
    CommandRegistry &registry = CommandRegistry::instance();
    registry.clear();
    MainWiring::registerEverything(registry, context);
    ScreenFit::keepWindowsOnScreen();
}

ProgramStart::~ProgramStart()
{
    CommandRegistry::instance().clear();
    AppContext::install(nullptr);
}

void ProgramStart::install(frmMain &window)
{
    MainLogin::install(&window);
    Module1::IsAdmin = true;
}

}
#endif
