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
        k.menus = [](ListMenus &m) {
            m.show("mnuOverview");
        };
        registry.registerListKind(std::move(k));
    }
}
