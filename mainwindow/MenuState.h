#pragma once

#include "core/ListKind.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace Module1 { struct UserRights; }

// Visibility and captions of the main window's menu items and buttons, kept
// apart from the widgets so that the per-list menu rules can be driven and
// checked without a window. Items are named by their control names.
class MenuState
{
public:
    MenuState();

    bool isVisible(const QString &name) const { return m_visible.value(name, true); }
    void setVisible(const QString &name, bool visible) { m_visible.insert(name, visible); }
    QString caption(const QString &name) const { return m_caption.value(name); }
    void setCaption(const QString &name, const QString &caption) { m_caption.insert(name, caption); }
    // The hidden-row button marked for the kind last shown (empty for none).
    QString markedButton() const { return m_marked; }

    // Adapts the per-list menu, the report menus and the hidden-row marks to
    // a list kind, as the kind's registration says. Items outside the reset
    // keep their visibility from the previous kind.
    void SetMenusForList(ListKind::Kind kind, const Module1::UserRights &rights);

    // The per-list menu items and menus that this state governs.
    static const QStringList &governedItems();
    // The command of a per-list item that the panel of a kind runs, as the
    // kind's registration says (empty when the item does nothing for that kind).
    static QString panelCommand(const QString &item, ListKind::Kind kind);

private:
    QHash<QString, bool> m_visible;
    QHash<QString, QString> m_caption;
    QString m_marked;
};
