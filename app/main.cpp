#include "core/AppState.h"
#include "core/Startup.h"
#include "items/ui/ItemsCommands.h"
#include "lists/ui/InvoiceList1.h"
#include "mainwindow/ui/MainWiring.h"
#include "mainwindow/ui/MainLogin.h"
#include "mainwindow/ui/frmMain.h"
#include "mainwindow/ui/OverviewPanel.h"
#include "masterdata/ui/MasterDataCommands.h"
#include "platform/ui/DialogWindows.h"
#include "purchasing/ui/PurchasingCommands.h"
#include "rendering/ui/PreviewCommands.h"
#include "mail/ui/MailCommands.h"
#include "sales/ui/SalesCommands.h"
#include "statements/ui/PrintSettingsWindows.h"
#include "workorders/ui/SmallDocumentDialogs.h"

#include <QApplication>

// Start-up: the user font, then the main window, the title, and the window is
// shown without waiting; from then on the program runs on window events.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Dialogs::installWindowPresenter();
    Module1::ReadUserFont();
    MainWiring::connectServices();
    registerItemsCommands();
    registerMasterDataCommands();
    registerSalesCommands();
    registerPurchasingCommands();
    registerWorkOrdersCommands();
    registerMailCommands();
    registerListsCommands();
    registerStatementsCommands();
    registerOverviewPanel();
    Rendering::registerRenderingCommands();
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
    return code;
}
