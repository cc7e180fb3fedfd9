/*
 * Fills the function slots of the application context and of the database settings, so that other
 * code reaches the window, the message boxes and the connection through callbacks. connectServices
 * sets these slots and adds the font and database commands; registerEverything runs it and then
 * passes the same registry and context to every folder's registration. The callbacks look the main
 * window up when they are called, which lets them be installed before it exists.
 */
#include "mainwindow/ui/MainWiring.h"

#include "core/Module1.h"
#include "database/DatabaseSettings.h"
#include "database/ui/frmLoginSQL.h"
#include "database/upgrade/SchemaUpgrade.h"
#include "core/CommandRegistry.h"
#include "mainwindow/ui/DatabaseAdminCommands.h"
#include "core/AppContext.h"
#include "mainwindow/ui/FormsFont.h"
#include "mainwindow/ui/frmMain.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "accounting/ui/AccountingCommands.h"
#include "editionimport/ui/EditionImportCommands.h"
#include "exchange/ui/ExchangeCommands.h"
#include "items/ui/ItemsCommands.h"
#include "lists/ui/InvoiceList1.h"
#include "mail/ui/MailCommands.h"
#include "mainwindow/ui/OverviewPanel.h"
#include "masterdata/ui/MasterDataCommands.h"
#include "payments/ui/PaymentsCommands.h"
#include "pos/ui/PosCommands.h"
#include "purchasing/ui/PurchasingCommands.h"
#include "rendering/ui/PreviewCommands.h"
#include "reports/ui/ReportsCommands.h"
#include "sales/ui/SalesCommands.h"
#include "statements/ui/PrintSettingsWindows.h"
#include "templates/ui/TemplatesCommands.h"
#include "workorders/ui/WorkOrdersCommands.h"

#include <QAction>
#include <QListWidget>

namespace {

// Builds a new set of callbacks for each DatabaseSettings object. Those that act on the window do
// nothing when there is none; the login callback passes whatever it finds as the dialog's parent.
DatabaseSettings::Host databaseHost()
{
    DatabaseSettings::Host host;
    // Both ticks are set on every call, so the one for the database kind no longer in use is
    // cleared by its false value. Either action may be missing and is then skipped.
    host.setChecks = [](bool file, bool server) {
        if (frmMain *w = mainWindowOf(AppContext::current())) {
            if (QAction *a = w->action(QStringLiteral("mnuAccess7")))
                a->setChecked(file);
            if (QAction *a = w->action(QStringLiteral("mnuSQL7")))
                a->setChecked(server);
        }
    };
    host.resetPrevTab = [] {
        if (frmMain *w = mainWindowOf(AppContext::current()))
            w->PrevTabNumber = 0;
    };
    host.showOverview = [] {
        frmMain *w = mainWindowOf(AppContext::current());
        if (!w)
            return;
        // Brings the first list forward the way a press on its tab does, before a row in that list
        // is chosen.
        w->Tabbed_MouseDown(1, 0, 1, 1);
        // The text only has to contain the word, so an entry with more text around it still
        // matches. The first match wins, and without one the current row stays.
        for (int i = 0; i < w->List1[0]->count(); ++i)
            if (w->List1[0]->item(i)->text().contains(QLatin1String("Overview"))) {
                w->List1[0]->setCurrentRow(i);
                break;
            }
    };
    host.showMainForm = [] {
        if (frmMain *w = mainWindowOf(AppContext::current())) {
            w->cmdMainForm_Click();
            w->Tabbed_MouseDown(1, 0, 1, 1);
        }
    };
    host.showLoginSql = [] {
        frmLoginSQL login(mainWindowOf(AppContext::current()));
        return login.showModal();
    };
    return host;
}

}

namespace MainWiring {

// The shell callbacks and the font command keep a reference to the context, so it must live as
// long as any of them can be called.
void connectServices(CommandRegistry &registry, AppContext &context)
{
    // A settings file that cannot be used (a device, a pipe, a huge or binary
    // file, a dangling link) is named to the user once; its defaults apply.
    modINI::setRefusalHandler([](const QString &message) { Dialogs::MsgBox(message, Dialogs::Exclamation); });
    installSchemaUpgradeHook(context);
    context.shell.showStatus = [&context](const QString &text, int color, bool bold) {
        if (frmMain *w = mainWindowOf(context))
            w->setStatusLine(text, color, bold);
    };
    // Without a main window the status text is an empty string, so callers need no window test of
    // their own.
    context.shell.statusText = [&context] {
        frmMain *w = mainWindowOf(context);
        return w ? w->statusText() : QString();
    };
    context.shell.setCaption = [&context](const QString &caption) {
        if (frmMain *w = mainWindowOf(context))
            w->setWindowTitle(caption);
    };

    AppContext &services = context;
    services.database.OpenConnection = [] { return Module1::OpenConnection(); };
    services.database.CheckmConn = [] { return Module1::CheckmConn(); };
    // Tells whether a connection object is held, which does not say that it is open.
    services.database.connectionExists = [] { return Module1::mConn != nullptr; };
    // The connection is closed before the pointer is released. Afterwards mConn is null, so
    // connectionExists answers false and a second call has nothing to close.
    services.database.closeConnection = [] {
        if (Module1::mConn)
            Module1::mConn->Close();
        Module1::mConn.reset();
    };
    services.database.ConfigureConnection = [](const QString &type) { DatabaseSettings(databaseHost()).ConfigureConnection(type); };
    // Any engine other than PostgreSQL counts as a file database, so adding another server engine
    // means changing this test.
    services.database.databaseIsFile = [] { return Module1::DbKind != ado::Engine::PostgreSQL; };
    // The result is read from a shared flag, so it has to be fetched after the routine has
    // returned.
    services.database.newServerDatabase = [] {
        DatabaseAdminCommands::NewServerDatabase();
        return DatabaseAdminCommands::SqlDatabaseCreated;
    };

    // The font command is filled in as a full record because its menu place and description go
    // with it; the short form below takes just an id and an action.
    CommandRegistry::Command font;
    font.id = QStringLiteral("mnuFormsFont");
    font.place = CommandRegistry::Place::Menu;
    font.open = [&context] { FormsFont::run(mainWindowOf(context)); };
    font.what = QStringLiteral("the user font of the windows");
    registry.registerCommand(std::move(font));
    registry.registerCommand(QStringLiteral("mnuAccess7"), [] { DatabaseSettings(databaseHost()).OpenDatabaseFile(); });
    registry.registerCommand(QStringLiteral("mnuSQL7"), [] { DatabaseSettings(databaseHost()).OpenServerDatabase(); });
    DatabaseAdminCommands::registerCommands();
}

// connectServices runs first, so the service callbacks are in place when the folders'
// registrations receive the context.
void registerEverything(CommandRegistry &registry, AppContext &context)
{
    connectServices(registry, context);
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
    // Also brings in the home and overview list kinds, by way of registerMainListKinds.
    registerOverviewPanel(registry, context);
    Rendering::registerRenderingCommands(registry, context);
}

}
