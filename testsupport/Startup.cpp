/*
 * Fills the shared command registry for tests that open windows and adds the login to a main
 * window.
 */
#include "testsupport/Startup.h"

#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "mainwindow/ui/MainLogin.h"
#include "mainwindow/ui/MainWiring.h"
#include "platform/ui/ScreenFit.h"

namespace TestSupport {

void registerAsStartup(AppContext &context)
{
    CommandRegistry &registry = CommandRegistry::instance();
    // The registry outlives a single test, so earlier entries go first.
    registry.clear();
    MainWiring::registerEverything(registry, context);
    ScreenFit::keepWindowsOnScreen();
}

void installOnMainWindow(frmMain *window)
{
    MainLogin::install(window);
}

}
