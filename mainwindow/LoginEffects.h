#pragma once

#include "mainwindow/Navigation.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>

// What a user's login changes in the main window, apart from the window:
// which buttons and menu items are shown, and the entries of the two
// navigation lists. Rights are the Users columns of the user's row.
namespace LoginEffects {

using Rights = QHash<QString, bool>;
using IsVisible = std::function<bool(const QString &name)>;
using SetVisible = std::function<void(const QString &name, bool visible)>;

// Applies the rights to the commands, in the order of the rights table: the
// point-of-sale button, the New and Actions menus, then each item. Items of
// a hidden New or Actions menu keep their state; the AllowNew, AllowOpen and
// AllowImport items are only ever hidden.
void applyUser(const Rights &rights, const IsVisible &isVisible, const SetVisible &setVisible);

// The entries of navigation list 0 or 1 for a user. captionFile empty: the
// fixed captions; otherwise captions read from its section MainForm.
QList<Navigation::Entry> userEntries(int list, const Rights &rights, const IsVisible &isVisible,
                                     const QString &captionFile);

}
