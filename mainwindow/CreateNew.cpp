/*
 * Carries out the Create New commands from the entries the command registry supplies. run finds
 * the entry by control name, checks that it may go ahead, then opens an editor or calls a
 * registered command, and finally refreshes the list on screen if the entry names its kind. The
 * function key methods use the same entries, so a key, a button and a menu item lead to one
 * command. The entries are fetched anew for each lookup.
 */
#include "mainwindow/CreateNew.h"

#include "core/CommandRegistry.h"
#include "core/AppContext.h"
#include "platform/Dialogs.h"

#include <QCursor>
#include <QKeySequence>
#include <QGuiApplication>
#include <exception>

namespace {
// Opens the command's editor for a new record or document with the editor's
// own request.
bool openNew(const CreateNew::Command &c, QWidget *owner, QPointer<QWidget> *reference)
{
    const CommandRegistry &registry = CommandRegistry::instance();
    // Takes and returns the caller's own request type, so fields that belong to one type, such as
    // pbManufacture, can still be set on the result. The key of -1, as number and as text, goes
    // with pbNew for a document that has no key yet.
    auto document = [&](auto request) {
        request.pbRegim = c.regim;
        request.key = -1;
        request.keyText = QStringLiteral("-1");
        request.pbNew = true;
        request.party = -1;
        request.owner = owner;
        request.reference = reference;
        return request;
    };
    if (c.editor == QLatin1String(CustDetRequest::editor)) {
        CustDetRequest r;
        r.pbRegim = c.regim;
        r.owner = owner;
        r.reference = reference;
        return registry.openEditor(r);
    }
    if (c.editor == QLatin1String(ProduDetRequest::editor)) {
        ProduDetRequest r;
        r.pbRegim = c.regim;
        r.owner = owner;
        r.reference = reference;
        return registry.openEditor(r);
    }
    if (c.editor == QLatin1String(InvoiceORequest::editor)) {
        InvoiceORequest r = document(InvoiceORequest{});
        r.pbManufacture = c.manufacture;
        return registry.openEditor(r);
    }
    if (c.editor == QLatin1String(POrderRequest::editor))
        return registry.openEditor(document(POrderRequest{}));
    // The other document editors need nothing beyond the document's kind.
    const auto open = registry.documentEditor(c.editor);
    // No opener under this name gives false, which run treats like an editor closed without a need
    // to refresh.
    return open ? open(document(DocumentRequest{})) : false;
}

void refreshIfShown(const CreateNew::Context &context, const QList<int> &kinds)
{
    // With refreshKinds {3, 5} and kind 5 on screen, refresh(5) is called; with kind 7 nothing
    // happens. Without a currentKind callback the kind counts as 0.
    const int shown = context.currentKind ? context.currentKind() : 0;
    if (kinds.contains(shown) && context.refresh)
        context.refresh(shown);
}
}

QList<CreateNew::Command> CreateNew::commands()
{
    return CommandRegistry::instance().createNewEntries();
}

// Returns a copy of the first match, because the list it searches is a temporary.
std::optional<CreateNew::Command> CreateNew::find(const QString &name)
{
    for (const Command &c : commands())
        if (c.names.contains(name))
            return c;
    return std::nullopt;
}

namespace {
// A Create New command that runs a registered command (the point of sale).
bool runCommandEntry(const CreateNew::Command &c, const QString &name, const CreateNew::Context &context)
{
    const auto command = CommandRegistry::instance().command(c.command);
    if (!command || !CommandRegistry::permitted(name))
        return false;
    if (c.gated && context.isVisible && !context.isVisible(c.button))
        return false;
    try {
        command();
    } catch (const std::exception &e) {
        // The command may have set a wait cursor before it threw; it is taken off so that the
        // message box does not appear under it.
        QGuiApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromLocal8Bit(e.what()));
        return false;
    }
    // A plain command reports no result, so the list is refreshed after each run that did not
    // throw, unlike the editor path, which waits for needSave.
    refreshIfShown(context, c.refreshKinds);
    return true;
}
}

bool CreateNew::run(const QString &name, const Context &context)
{
    const std::optional<Command> c = find(name);
    if (!c)
        return false;
    // Branches off before the editor and database checks, which a plain command does not go
    // through here.
    if (!c->command.isEmpty())
        return runCommandEntry(*c, name, context);
    if (!CommandRegistry::permitted(name))
        return false;
    if (!CommandRegistry::instance().hasEditor(c->editor))
        return false;
    try {
        if (!AppContext::current().database.OpenConnection())
            return false;
        if (c->gated && context.isVisible && !context.isVisible(c->button))
            return false;

        QWidget *owner = c->ownerIsMain ? context.owner : nullptr;
        QPointer<QWidget> *reference = c->reference ? c->reference() : nullptr;
        const bool needSave = openNew(*c, owner, reference);
        // Empties the pointer without deleting the editor it pointed to.
        if (c->emptyReferenceAfter && reference)
            reference->clear();
        if (needSave)
            refreshIfShown(context, c->refreshKinds);
        // True even when nothing was saved.
        return true;
    } catch (const std::exception &e) {
        QGuiApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromLocal8Bit(e.what()));
        return false;
    }
}

QString CreateNew::functionKeyCommand(int key, const std::function<bool(const QString &)> &isVisible)
{
    // The main window's own per-list items.
    QString target;
    switch (key) {
    case Qt::Key_F2: target = QStringLiteral("mnuLNew"); break;
    case Qt::Key_F3: target = QStringLiteral("mnuPrintInvoice"); break;
    case Qt::Key_F4: target = QStringLiteral("mnuLEdit"); break;
    default:
        // A Create New command's key runs its button.
        for (const Command &c : commands())
            if (key != 0 && c.functionKey == key) {
                // Entries without a key hold 0, hence the test for a key of 0 above. An entry
                // without a button answers with its first name.
                target = c.button.isEmpty() ? c.names.value(0) : c.button;
                break;
            }
    }
    if (target.isEmpty() || (isVisible && !isVisible(target)))
        return {};
    return target;
}

QList<int> CreateNew::functionKeys()
{
    QList<int> keys = {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4};
    for (const Command &c : commands())
        if (c.functionKey != 0 && !keys.contains(c.functionKey))
            keys.append(c.functionKey);
    return keys;
}

QHash<QString, QString> CreateNew::keyTexts()
{
    QHash<QString, QString> texts = {{QStringLiteral("mnuLNew"), QStringLiteral("F2")},
                                     {QStringLiteral("mnuLEdit"), QStringLiteral("F4")},
                                     {QStringLiteral("mnuPrintInvoice"), QStringLiteral("F3")}};
    for (const Command &c : commands()) {
        if (c.functionKey == 0)
            continue;
        // Portable text is not translated, so Qt::Key_F5 gives "F5" in the same form as the fixed
        // texts above.
        const QString text = QKeySequence(c.functionKey).toString(QKeySequence::PortableText);
        for (const QString &name : c.names)
            if (name != c.button)
                texts.insert(name, text);
    }
    return texts;
}
