#include "core/CommandRegistry.h"
#include "core/AppContext.h"
#include "core/AppState.h"
#include "core/Startup.h"
#include "accounting/ui/AccountingCommands.h"
#include "editionimport/ui/EditionImportCommands.h"
#include "exchange/ui/ExchangeCommands.h"
#include "items/ui/ItemsCommands.h"
#include "lists/ui/InvoiceList1.h"
#include "mainwindow/ui/MainWiring.h"
#include "mainwindow/ui/MainLogin.h"
#include "mainwindow/ui/frmMain.h"
#include "mainwindow/ui/OverviewPanel.h"
#include "masterdata/ui/MasterDataCommands.h"
#include "platform/Fonts.h"
#include "platform/ui/CommandWaitBox.h"
#include "platform/ui/DialogWindows.h"
#include "payments/ui/PaymentsCommands.h"
#include "pos/ui/PosCommands.h"
#include "purchasing/ui/PurchasingCommands.h"
#include "reports/ui/ReportsCommands.h"
#include "rendering/ui/PreviewCommands.h"
#include "mail/ui/MailCommands.h"
#include "sales/ui/SalesCommands.h"
#include "statements/ui/PrintSettingsWindows.h"
#include "templates/ui/TemplatesCommands.h"
#include "workorders/ui/WorkOrdersCommands.h"

#include <QApplication>

// Start-up: the user font, then the main window, the title, and the window is
// shown without waiting; from then on the program runs on window events.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Fonts::install();
    CommandWaitBox::install();
    Dialogs::installWindowPresenter();
    Module1::ReadUserFont();
    // The context of the run: every folder registers its commands, editors
    // and panels with it, and the main window hosts what they registered.
    AppContext context;
    AppContext::install(&context);
    CommandRegistry &registry = CommandRegistry::instance();
    MainWiring::connectServices(registry, context);
    registerItemsCommands(registry, context);
    registerMasterDataCommands(registry, context);
    registerSalesCommands(registry, context);
    registerPurchasingCommands(registry, context);
    registerPaymentsCommands(registry, context);
    registerWorkOrdersCommands(registry, context);
    registerPosCommands(registry, context);
    registerMailCommands(registry, context);
    registerListsCommands(registry, context);
    registerAccountingCommands(registry, context);
    registerStatementsCommands(registry, context);
    registerReportsCommands(registry, context);
    registerTemplatesCommands(registry, context);
    registerExchangeCommands(registry, context);
    registerEditionImportCommands(registry, context);
    registerOverviewPanel(registry, context);
    Rendering::registerRenderingCommands(registry, context);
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
