#pragma once

#include "core/CommandRegistry.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

// The commands that open an editor for a new record or document (the Create
// New buttons, the "&New" menu and the function keys), apart from any window.
// The folders register them with their list kinds.
//
// Each command: connect; stop when its button is hidden (for the commands
// gated by a button); create the editor through the command registry, keep it
// in its open-editor reference, set its members and show it modally; after it
// closes, refresh the list shown when it is one of the command's kinds and
// the editor reports a save. A command that runs a registered command instead
// of an editor (the point of sale) does not connect first and refreshes the
// list shown after it ends.
class CreateNew
{
public:
    struct Context
    {
        // The own visibility of a button or menu item (as the login left it).
        std::function<bool(const QString &name)> isVisible;
        // The list kind shown now (PrevTabNumber).
        std::function<int()> currentKind;
        // Runs cmdRefresh_Click of the panel of a kind.
        std::function<void(int kind)> refresh;
        QWidget *owner = nullptr;
    };

    using Command = CommandRegistry::CreateNewEntry;

    // The Create New commands the folders registered, by position.
    static QList<Command> commands();
    // The command a button or menu item runs; empty when it is none of these.
    static std::optional<Command> find(const QString &name);

    // Runs a Create New command; true when an editor was shown.
    static bool run(const QString &name, const Context &context);

    // The button or menu item that a function key (Qt::Key_F2 …) runs at this
    // moment, or an empty text when its target is hidden.
    static QString functionKeyCommand(int key, const std::function<bool(const QString &)> &isVisible);
    // The function keys the main window answers: its own (F2, F3, F4) and
    // those of the registered Create New commands.
    static QList<int> functionKeys();
    // The key texts shown beside menu items ("F12" beside "mnuNewInvoice"):
    // the main window's own and those of the Create New commands' menu items.
    static QHash<QString, QString> keyTexts();
};
