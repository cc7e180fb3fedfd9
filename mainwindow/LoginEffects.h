#pragma once

#include "core/Session.h"
#include "mainwindow/Navigation.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// What a user's login changes in the main window, apart from the window:
// which buttons and menu items are shown, and the entries of the two
// navigation lists. Rights are those of the session of the user's login.
namespace LoginEffects {

using Rights = Module1::UserRights;
using IsVisible = std::function<bool(const QString &name)>;
using SetVisible = std::function<void(const QString &name, bool visible)>;

// Applies the rights to the commands, in the order of the rights table: the
// point-of-sale button, the New and Actions menus, then each item. Items of
// a hidden New or Actions menu keep their state; the AllowNew, AllowOpen and
// AllowImport items are only ever hidden.
void applyUser(const Rights &rights, const IsVisible &isVisible, const SetVisible &setVisible);

// Every button, menu and menu item that applyUser may show or hide. All are
// shown in the window's own state, the administrator's view.
const QStringList &governedNames();

// The entries of navigation list 0 or 1 for a user. captionFile empty: the
// fixed captions; otherwise captions read from its section MainForm.
QList<Navigation::Entry> userEntries(int list, const Rights &rights, const IsVisible &isVisible,
                                     const QString &captionFile);

}
