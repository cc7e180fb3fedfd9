/*
 * Describes the home page and the overview to the command registry, then ties File menu command
 * names to the rights they need. Each kind is filled in as a plain record and moved into the
 * registry. Several names may share one right, so a sub-menu and its entries are governed
 * together.
 */
#include "mainwindow/ui/MainListKinds.h"

#include "core/CommandRegistry.h"
#include "core/ListKind.h"

void registerMainListKinds(CommandRegistry &registry)
{
    using Info = CommandRegistry::ListKindInfo;
    using K = ListKind::Kind;

    {
        Info k;
        k.kind = K::Home;
        k.list = 0;
        // The step from 10 to 20 leaves numbers free for an entry between the two kinds.
        k.position = 10;
        k.caption = "Home";
        k.captionKey = "Home";
        k.fileCaption = "Home";
        k.forUsers = false;
        k.host = CommandRegistry::Host::Home;
        k.status = "Home";
        k.titlePrefix = "Home - ";
        registry.registerListKind(std::move(k));
    }
    {
        // Each kind is built in its own block, so a record that has been moved from cannot be
        // filled again for the next kind.
        Info k;
        k.kind = K::Overview;
        k.list = 0;
        k.position = 20;
        k.caption = "Overview";
        k.captionKey = "Overview";
        k.fileCaption = "Overview";
        k.forUsers = false;
        k.host = CommandRegistry::Host::Overview;
        k.window = "Overview";
        k.status = "Overview";
        k.titlePrefix = "Overview - ";
        // This is the same mnuOverview menu that the overview panel fills with its four switches,
        // so the name must agree in both places.
        k.menus = [](ListMenus &m) {
            m.show("mnuOverview");
        };
        registry.registerListKind(std::move(k));
    }

    // The main window's own File menu: the rights its sub-menus and database
    // commands need.
    namespace R = Module1::Right;
    // One right covers the whole group: mnuBackupFile and mnuBackupSQL depend on DbBackup just as
    // mnuBackup does.
    for (const char *name : {"mnuBackup", "mnuBackupFile", "mnuBackupSQL"})
        registry.registerRight(QString::fromLatin1(name), R::DbBackup);
    for (const char *name : {"mnuRestore", "mnuRestoreFile", "mnuRestoreSQL"})
        registry.registerRight(QString::fromLatin1(name), R::DbRestore);
    for (const char *name : {"mnuFileNew", "mnuNewSQL"})
        registry.registerRight(QString::fromLatin1(name), R::AllowNew);
    for (const char *name : {"mnuFileOpen", "mnuAccess7", "mnuSQL7"})
        registry.registerRight(QString::fromLatin1(name), R::AllowOpen);
    registry.registerRight(QStringLiteral("mnuImportMorlen"), R::AllowImport);
    registry.registerRight(QStringLiteral("mnuSecurity"), R::Company);
    // File › Company options edits the company's own row, as New › Our Company does.
    registry.registerRight(QStringLiteral("mnuCompanyOptions"), R::Company);
}
