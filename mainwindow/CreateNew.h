#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// The commands that open an editor for a new record or document (the Create
// New buttons, the "&New" menu and the function keys), apart from any window.
//
// Each command: connect; stop when its button is hidden (for the commands
// tied to a button); create the editor through the command registry, keep it
// in its open-editor reference, set its members and show it modally; after it
// closes, refresh the list shown when it is one of the command's kinds and
// the editor reports a save.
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

    struct Command
    {
        QStringList names;        // button and menu item running it
        QString editor;
        QString regim;
        QString button;           // the button whose visibility gates it; empty: none
        QList<int> refreshKinds;
        int reference = -1;       // which open-editor reference (see cpp); -1 none
        bool emptyReferenceAfter = false;
        bool manufacture = false;
        bool vendorParty = false; // sets pbVendor rather than pbCustomer
        bool textKey = false;     // pbPaymentKey "-1"
        bool ownerIsMain = false;
    };

    static const QList<Command> &commands();
    // The command a button or menu item runs; nullptr when it is none of these.
    static const Command *find(const QString &name);

    // Runs a Create New command; true when an editor was shown.
    static bool run(const QString &name, const Context &context);

    // The point-of-sale button: shows the point-of-sale window without
    // connecting, then refreshes the sales receipts or item list.
    static bool runPOS(const Context &context);

    // The button or menu item that a function key (Qt::Key_F2 …) runs at this
    // moment, or an empty text when its target is hidden.
    static QString functionKeyCommand(int key, const std::function<bool(const QString &)> &isVisible);
};
