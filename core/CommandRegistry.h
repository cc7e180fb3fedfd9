#pragma once

#include "core/CommandRights.h"
#include "core/EditorRequests.h"
#include "core/ListKind.h"
#include "core/Session.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <typeindex>
#include <unordered_map>

class AppContext;
class QWidget;

// The per-list menu of the main window as a list kind sets it when its list
// is shown: which of the main window's per-list items show, their captions,
// and the hidden-row button marked for the kind. The main window resets the
// items before a kind sets them; an item a kind leaves alone keeps its state.
class ListMenus
{
public:
    ListMenus(QHash<QString, bool> &visible, QHash<QString, QString> &captions, QString &marked,
              const Module1::UserRights &rights)
        : m_visible(visible), m_captions(captions), m_marked(marked), m_rights(rights)
    {
    }

    const Module1::UserRights &rights() const { return m_rights; }
    bool importAllowed() const { return m_rights.importAllowed(); }
    bool exportAllowed() const { return m_rights.exportAllowed(); }

    void show(const char *item, bool visible = true) { m_visible.insert(QString::fromUtf8(item), visible); }
    // Shows an item whose list routine adds, changes or deletes records only
    // to a user with the rights that routine needs (core/CommandRights),
    // and hides it from anyone else.
    void offer(const char *item, const char *regim, const char *routine)
    {
        show(item, CommandRights::allowed(
                       CommandRights::ofListCommand(QString::fromLatin1(regim), QString::fromLatin1(routine)), m_rights));
    }
    void caption(const char *item, const char *text) { m_captions.insert(QString::fromUtf8(item), QString::fromUtf8(text)); }
    void mark(const char *button) { m_marked = QString::fromUtf8(button); }

    // The list's own menu under the given caption.
    void listMenu(const char *text) { caption("mnuListMenu", text); show("mnuListMenu"); }
    // The accounting package's import and export, as the user's rights allow.
    void accountingExchange()
    {
        if (importAllowed())
            show("mnuImportQB");
        if (exportAllowed())
            show("mnuExportQB");
    }
    // The separator and the csv export and import, as the user's rights allow.
    void csv()
    {
        show("mnuSep");
        if (exportAllowed())
            show("mnuExportCsv");
        if (importAllowed())
            show("mnuImportCsv");
    }
    // Labels in place of the printed document, and the XML export.
    void labels()
    {
        show("mnuViewInvoice", false);
        caption("mnuPrintInvoice", "Label");
        show("mnuPrintInvoice");
        show("mnuExportXML");
    }
    // A reference list (terms, types, methods): its menu, no data, print or view items.
    void reference(const char *text)
    {
        listMenu(text);
        for (const char *n : {"mnuCustomerData", "mnuViewInvoice", "mnuPrintInvoice", "mnuPrintList", "mnuPrintSetup"})
            show(n, false);
        show("mnuSep");
    }
    void printView(const char *print, const char *view)
    {
        caption("mnuPrintInvoice", print);
        caption("mnuViewInvoice", view);
    }

private:
    QHash<QString, bool> &m_visible;
    QHash<QString, QString> &m_captions;
    QString &m_marked;
    const Module1::UserRights &m_rights;
};

// The one place where the main window finds the windows and commands of the
// other subsystems. Each folder registers its own in
// register<Folder>Commands(CommandRegistry &, AppContext &), called once by
// main(); the main window only hosts what was registered. A command nobody
// registered is shown disabled, so nothing offers what does not exist yet.
//
// Three kinds of handler that the folders register:
//  - editors, each with its own request type (core/EditorRequests.h), opened
//    modally for a new or stored record or document;
//  - panels, list windows embedded into the main window's client area;
//  - commands of buttons and menu items: id, place, the list kinds where they
//    show, the right they need, when they are available, and what they run.
//
// Beside them, the command table of the main window's own buttons and menu
// items: each control name is bound to what it runs and to when it is
// available (typically: once the editor, panel or command it leads to is
// registered). A control without a binding runs the registered command of its
// own name. The main window runs and enables every control through this table.
class CommandRegistry
{
public:
    // An editor's opener: creates the editor, stores it in
    // *request.reference when given, sets its members, shows it modally and
    // returns its pbNeedSave.
    template <class Request>
    using Opener = std::function<bool(const Request &)>;

    // What the main window sets on a list panel before loading it.
    struct PanelRequest
    {
        QString window;          // "InvoiceList1", "CustomerList1", "ReportListDin", "Overview", "Company"
        QString regim;
        bool setCustomer = false; // pbCustomer set to -1
        bool noBorder = false;
        QSize size;
        QColor background;
        QWidget *parent = nullptr;
    };
    // Creates the panel as a child of request.parent, not yet shown. The
    // panel's public commands (cmdNew_Click, cmdRefresh_Click …) are
    // invokable methods that the main window calls by name.
    using PanelFactory = std::function<QWidget *(const PanelRequest &)>;

    // Where a command shows.
    enum class Place {
        Menu,        // a menu item of the main window
        Button,      // a button of the main window
        ListMenu,    // the per-list menu and the list panels' buttons
        Hidden,      // reached only from other windows (by its id)
    };

    // A command as its folder registers it.
    struct Command
    {
        QString id;                 // the button or menu item name, or the routine's name
        Place place = Place::Hidden;
        QList<int> kinds;           // list kinds where it shows; empty: not tied to a list
        std::optional<Module1::Right::Id> right;  // the right it needs; none: everyone
        // When it can run now; empty: whenever it is registered.
        std::function<bool()> available;
        std::function<void()> open;
        QString what;               // what it does, in a few words
    };

    // A Create New command: a button of the main window's Create New strip
    // and/or menu items that open an editor for a new record or document.
    struct CreateNewEntry
    {
        QStringList names;        // the button (when there is one) and the menu items running it
        QString button;           // the strip's button; empty: menu items only
        bool gated = false;       // does nothing while the button is hidden
        QString caption;          // the button's caption
        QString captionKey;       // its key in section MainForm of the caption file; empty: fixed
        QString fileCaption;      // the caption when the caption file lacks the key
        int position = 0;         // order in the strip, smallest on top
        QString editor;           // the editor opened for a new record
        QString regim;
        // Instead of an editor: a registered command, run without connecting first.
        QString command;
        QList<int> refreshKinds;  // lists refreshed after a save when shown
        // The open-editor reference the editor is kept in while it shows; empty: none.
        std::function<QPointer<QWidget> *()> reference;
        bool emptyReferenceAfter = false;
        bool manufacture = false;
        bool vendorParty = false; // the party is a vendor (pbVendor), not a customer
        bool textKey = false;     // the key is given as text ("-1")
        bool ownerIsMain = false; // the main window owns the editor
        // The right each of the names needs; a name not listed needs none
        // (the button and the menu item of one entry may differ).
        QHash<QString, Module1::Right::Id> rights;
        // The function key (Qt::Key_F6 …) that runs the button while it is
        // shown; the menu items among the names show the key. 0: none.
        int functionKey = 0;
    };

    // An area of the main window's Home page that opens a list kind (runs the
    // kind's menu item): its label, text, place in the page's grid, and its
    // colour (a stored colour number, blue-green-red).
    struct HomeArea
    {
        QString name;
        QString text;
        int row = 0, column = 0;
        int colour = 0;
    };

    // How the main window hosts a list kind's panel.
    enum class Host {
        Home,      // the main window's own home page
        List,      // a panel in the client area, created once and kept
        Overview,  // the overview page over the client area
        Editor,    // an editor panel in the client area, created anew at every visit
    };

    // A list kind as its folder registers it: its entry in the navigation,
    // the panel that shows it, the right it needs, its per-list menu and the
    // panel routines those menu items run, and its Create New commands.
    struct ListKindInfo
    {
        ListKind::Kind kind = ListKind::None;
        // ---- navigation
        int list = -1;            // 0: "Actions", 1: "Lists", -1: not in the navigation
        int position = 0;         // order in its list, smallest on top
        QString caption;          // the fixed caption (administrator)
        QString userCaption;      // the fixed caption for other users; empty: caption
        QString captionKey;       // key in section MainForm of the caption file; empty: not in it
        QString fileCaption;      // the caption when the file is used and lacks the key
        bool subEntry = false;    // indented under the entry above when read from the file
        bool forUsers = true;     // listed for users other than the administrator
        QString userMenu;         // "Lists" entry for users: shown when this menu item shows
        // ---- the main window's "&Actions" (list 0) or "&Lists" (list 1) menu
        QString menuItem;         // the item's name; empty: no item
        QString menuCaption;
        int menuPosition = 0;     // order in the menu, smallest on top
        // ---- panel
        Host host = Host::List;
        QString window;           // the registered panel ("InvoiceList1" …)
        QString regim;            // the panel's mode
        bool customerMinus1 = false;
        bool noBorder = false;
        QString status;           // status line when shown
        bool statusFirstOnly = false;
        QString titlePrefix;      // window caption before the program's name
        QColor bar;               // caption bar colour; invalid: keeps the bar's colour
        // The panel follows the main window's client area when it resizes
        // (otherwise it keeps the size it was created with).
        bool followsClientArea = false;
        // ---- the main window's Home page: its areas that open this kind
        QList<HomeArea> homeAreas;
        // ---- rights and menus
        // The right the kind needs; its menu item and the other main-window
        // controls that open it (controls) need it too.
        std::optional<Module1::Right::Id> right;
        QStringList controls;
        std::function<void(ListMenus &)> menus;
        QHash<QString, QString> panelCommands; // per-list item -> routine of the panel
        QList<CreateNewEntry> createNew;
    };

    static CommandRegistry &instance();

    // ---- list kinds ---------------------------------------------------------
    // Registers a list kind (a later registration of the kind replaces it) and
    // its Create New commands.
    void registerListKind(ListKindInfo info);
    void withdrawListKind(ListKind::Kind kind);
    // The registration of a kind; nullptr when none.
    const ListKindInfo *listKind(int kind) const;
    // The registered kinds in navigation order.
    QList<const ListKindInfo *> listKinds() const;
    // A Create New command without a list kind of its own.
    void registerCreateNew(CreateNewEntry entry);
    // Every Create New command, by position.
    QList<CreateNewEntry> createNewEntries() const;

    // ---- editors -----------------------------------------------------------
    // Registers the opener of an editor for its own request type; an empty
    // opener withdraws it.
    template <class Request>
    void registerEditor(Opener<Request> opener)
    {
        const QString name = QString::fromLatin1(Request::editor);
        if (!opener) {
            m_editors.remove(name);
            return;
        }
        Editor e{std::type_index(typeid(Request)), std::make_shared<Opener<Request>>(std::move(opener)), {}};
        if constexpr (std::is_base_of_v<DocumentRequest, Request>) {
            // Lists and pickers open a document's editor knowing only its
            // kind and key.
            e.document = [fn = *static_cast<Opener<Request> *>(e.opener.get())](const DocumentRequest &r) {
                Request typed;
                static_cast<DocumentRequest &>(typed) = r;
                return fn(typed);
            };
        }
        m_editors.insert(name, std::move(e));
    }
    // The opener of an editor; empty when its folder registered none.
    template <class Request>
    Opener<Request> editor() const
    {
        const auto it = m_editors.constFind(QString::fromLatin1(Request::editor));
        if (it == m_editors.constEnd() || it->type != std::type_index(typeid(Request)))
            return {};
        return *static_cast<const Opener<Request> *>(it->opener.get());
    }
    // Opens an editor; false when it is not registered or reports no save.
    template <class Request>
    bool openEditor(const Request &request) const
    {
        const auto open = editor<Request>();
        return open ? open(request) : false;
    }
    // The opener of a document editor by its name ("Invoice", "POrder" …),
    // for callers that know the document's kind and key only.
    Opener<DocumentRequest> documentEditor(const QString &name) const
    {
        const auto it = m_editors.constFind(name);
        return it == m_editors.constEnd() ? Opener<DocumentRequest>{} : it->document;
    }
    bool hasEditor(const QString &name) const { return m_editors.contains(name); }
    QStringList editorNames() const { return m_editors.keys(); }

    // ---- rights of controls -------------------------------------------------
    // The right a control of the main window needs that is neither a
    // registered command, a Create New name nor a list kind's control (a
    // sub-menu, a per-list menu item), registered by the folder that owns it.
    void registerRight(const QString &control, Module1::Right::Id right) { m_rights.insert(control, right); }

    // ---- routines ----------------------------------------------------------
    // A set of routines a folder offers the folders below it: the lower
    // folder declares the struct (its std::function members) and calls it,
    // the upper folder registers it from its register<Folder>Commands. A
    // later registration replaces the earlier one.
    template <class Routines>
    void registerRoutines(Routines routines)
    {
        m_routines.insert_or_assign(std::type_index(typeid(Routines)), std::make_shared<Routines>(std::move(routines)));
    }
    // The registered routines of that struct; nullptr when no folder registered them.
    template <class Routines>
    const Routines *routines() const
    {
        const auto it = m_routines.find(std::type_index(typeid(Routines)));
        return it == m_routines.end() ? nullptr : static_cast<const Routines *>(it->second.get());
    }

    // ---- panels ------------------------------------------------------------
    void registerPanel(const QString &name, PanelFactory factory) { m_panels.insert(name, std::move(factory)); }
    bool hasPanel(const QString &name) const { return m_panels.contains(name); }
    PanelFactory panel(const QString &name) const { return m_panels.value(name); }

    // ---- commands ----------------------------------------------------------
    // Registers a command; a later registration of the id replaces it, one
    // without an open function withdraws it.
    void registerCommand(Command command);
    // A command with no place, list kinds or right: a routine other windows run by id.
    void registerCommand(const QString &id, std::function<void()> open)
    {
        Command c;
        c.id = id;
        c.open = std::move(open);
        registerCommand(std::move(c));
    }
    bool hasCommand(const QString &id) const { return m_commands.contains(id); }
    const Command *findCommand(const QString &id) const
    {
        const auto it = m_commands.constFind(id);
        return it == m_commands.constEnd() ? nullptr : &*it;
    }
    std::function<void()> command(const QString &id) const
    {
        const Command *c = findCommand(id);
        return c ? c->open : std::function<void()>{};
    }
    QList<Command> commands() const { return m_commands.values(); }
    bool isEnabled(const QString &name) const { return hasEditor(name) || hasPanel(name) || hasCommand(name); }

    // ---- rights --------------------------------------------------------------
    // The right a button, menu item or registered command needs (none for
    // none), and the one a list kind needs. The main window checks them where
    // a command runs, whatever reached it (button, menu, function key,
    // double-click).
    static std::optional<Module1::Right::Id> rightOf(const QString &name);
    static std::optional<Module1::Right::Id> rightOfKind(ListKind::Kind kind);
    // True when the user logged in may run the command or open the list kind.
    static bool permitted(const QString &name);
    static bool kindPermitted(ListKind::Kind kind);

    // ---- the command table of the main window's controls ----------------
    struct Binding
    {
        std::function<void()> run;
        // Empty: available whenever it is bound.
        std::function<bool()> available;
        const void *owner = nullptr;
    };
    // Binds a button or menu item; a later binding of the name replaces it.
    void bind(const QString &control, std::function<void()> run, std::function<bool()> available = {},
              const void *owner = nullptr);
    // Forgets the bindings an owner made (the main window, when it goes).
    void unbind(const void *owner);
    bool isBound(const QString &control) const { return m_bindings.contains(control); }
    // True when the control does something now: its binding's condition, or
    // for an unbound control a registered plain command of its name.
    bool isAvailable(const QString &control) const;
    // Runs the control's binding, or the plain command of its name; false
    // when there is neither or it is not available. Rights are the caller's
    // to check (permitted).
    bool run(const QString &control) const;

    // Forgets every editor, panel, routine and command handler (tests); the bindings
    // stay with their owner.
    void clear();

private:
    struct Editor
    {
        std::type_index type;
        std::shared_ptr<void> opener;
        Opener<DocumentRequest> document;
    };
    QHash<QString, Binding> m_bindings;
    QHash<QString, Editor> m_editors;
    QHash<QString, PanelFactory> m_panels;
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_routines;
    QHash<QString, Module1::Right::Id> m_rights;
    QHash<QString, Command> m_commands;
    QHash<int, ListKindInfo> m_kinds;
    QList<CreateNewEntry> m_createNew;
};
