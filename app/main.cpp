#include "core/CommandRegistry.h"
#include "core/AppContext.h"
#include "core/AppState.h"
#include "core/Startup.h"
#include "mainwindow/ui/MainWiring.h"
#include "mainwindow/ui/MainLogin.h"
#include "mainwindow/ui/frmMain.h"
#include "platform/Fonts.h"
#include "platform/ui/CommandWaitBox.h"
#include "platform/ui/DialogWindows.h"
#include "platform/ui/ScreenFit.h"

#include <QApplication>

// Start-up: the user font, then the main window, the title, and the window is
// shown without waiting; from then on the program runs on window events.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Fonts::install();
    CommandWaitBox::install();
    Dialogs::installWindowPresenter();
    // A window placed where a larger screen left it is brought onto this one.
    ScreenFit::keepWindowsOnScreen();
    Module1::ReadUserFont();
    // The context of the run: every folder registers its commands, editors
    // and panels with it, and the main window hosts what they registered.
    AppContext context;
    AppContext::install(&context);
    CommandRegistry &registry = CommandRegistry::instance();
    MainWiring::registerEverything(registry, context);
    auto *mainWindow = new frmMain;
    // The login runs from the connection routine at the first connection.
    MainLogin::install(mainWindow);
    Module1::IsAdmin = true;
    Module1::SettleTitle();
    mainWindow->setWindowTitle(Module1::AppTitle);
    mainWindow->ApplyBranding();
    mainWindow->show();
    const int code = app.exec();
    delete mainWindow;
    AppContext::install(nullptr);
    return code;
}
