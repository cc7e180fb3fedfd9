#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;
namespace ado {
class Recordset;
}

// The one place where the main window finds the windows and commands of the
// other subsystems. Every name the main window uses is listed with the
// subsystem that provides it; a command is enabled only once its subsystem
// has registered a handler, so nothing offers what does not exist yet.
//
// Three kinds of handler that the subsystems register:
//  - editors, opened modally for a new record or document (Create New);
//  - panels, list windows embedded into the main window's client area;
//  - plain commands of menu items.
//
// Beside them, the command table of the main window's own buttons and menu
// items: each control name is bound to what it runs and to when it is
// available (typically: once the editor, panel or command it leads to is
// registered). A control without a binding runs the plain command of its own
// name. The main window runs and enables every control through this table.
class CommandRegistry
{
public:
    // What a Create New command hands to an editor before showing it modally.
    struct EditorRequest
    {
        QString editor;          // "Invoice", "POrder", "Receiver", "Payment", "InvoiceO", "CustomerRMA", "CustDet", "ProduDet"
        QString pbRegim;
        int key = -1;            // pbInvKey, pbPOrdKey or pbReceiverKey
        QString keyText;         // pbPaymentKey (a text)
        bool pbNew = true;
        bool pbManufacture = false;
        bool pbAutoRs1 = false;  // a purchase order filled from the dashboard's reorder rows
        // The dashboard's reorder rows, standing on the current row (pbAutoRs1).
        std::shared_ptr<ado::Recordset> reorderRows;
        QString barCode;         // a new item's bar code (pbBarCode of the item editor)
        int party = -1;          // pbCustomer or pbVendor
        // A purchase order started from chosen items (pbSelectedItems): one
        // line per key with its name and quantity, in this order.
        bool pbSelectedItems = false;
        QList<int> itemKeys;
        QStringList itemNames;
        QList<double> itemQuantities;
        QWidget *owner = nullptr;
        // Where the command keeps the editor while it is open (may be null).
        QPointer<QWidget> *reference = nullptr;
    };
    // Creates the editor, stores it in *request.reference when given, sets
    // its members, shows it modally and returns its pbNeedSave.
    using EditorOpener = std::function<bool(const EditorRequest &)>;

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

    struct Known
    {
        QString name;
        int subsystem;
        QString what;
    };

    static CommandRegistry &instance();

    // Every name the main window uses, with the providing subsystem.
    static const QList<Known> &known();
    static int subsystemOf(const QString &name);

    // An empty opener withdraws the editor.
    void registerEditor(const QString &name, EditorOpener opener)
    {
        if (opener)
            m_editors.insert(name, std::move(opener));
        else
            m_editors.remove(name);
    }
    void registerPanel(const QString &name, PanelFactory factory) { m_panels.insert(name, std::move(factory)); }
    void registerCommand(const QString &name, std::function<void()> command) { m_commands.insert(name, std::move(command)); }

    bool hasEditor(const QString &name) const { return m_editors.contains(name); }
    bool hasPanel(const QString &name) const { return m_panels.contains(name); }
    bool hasCommand(const QString &name) const { return m_commands.contains(name); }
    bool isEnabled(const QString &name) const { return hasEditor(name) || hasPanel(name) || hasCommand(name); }

    EditorOpener editor(const QString &name) const { return m_editors.value(name); }
    PanelFactory panel(const QString &name) const { return m_panels.value(name); }
    std::function<void()> command(const QString &name) const { return m_commands.value(name); }

    // The Users rights column a button or menu item needs ("" for none), and
    // the one a list kind needs. The main window checks them where a command
    // runs, whatever reached it (button, menu, function key, double-click).
    static QString rightOf(const QString &name);
    static QString rightOfKind(int kind);
    // True when the user logged in may run the command or open the list kind.
    static bool permitted(const QString &name);
    static bool kindPermitted(int kind);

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

    // Forgets every editor, panel and command handler (tests); the bindings
    // stay with their owner.
    void clear();

private:
    QHash<QString, Binding> m_bindings;
    QHash<QString, EditorOpener> m_editors;
    QHash<QString, PanelFactory> m_panels;
    QHash<QString, std::function<void()>> m_commands;
};
