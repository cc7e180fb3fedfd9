/*
 * Keeps what the folders register in tables keyed by name, kind or type, and answers the main
 * window from them. A control is looked up first among the bindings and, only when it has none,
 * among the registered commands. Running a control does not check rights, so callers ask
 * permitted() or kindPermitted() before run(). The rights functions are static and read the shared
 * instance() and the current session, whichever registry the caller holds.
 */
#include "core/CommandRegistry.h"

#include "core/Session.h"
#include "core/ListKind.h"

#include <algorithm>

namespace R = Module1::Right;

CommandRegistry &CommandRegistry::instance()
{
    static CommandRegistry registry;
    return registry;
}

// List kinds, Create New entries and rights added by registerRight() stay registered too.
void CommandRegistry::clear()
{
    m_editors.clear();
    m_panels.clear();
    m_routines.clear();
    m_commands.clear();
}

void CommandRegistry::bind(const QString &control, std::function<void()> run, std::function<bool()> available,
                           const void *owner)
{
    m_bindings.insert(control, Binding{std::move(run), std::move(available), owner});
}

// Passing nullptr removes the bindings made without an owner.
void CommandRegistry::unbind(const void *owner)
{
    for (auto it = m_bindings.begin(); it != m_bindings.end();)
        it = it->owner == owner ? m_bindings.erase(it) : std::next(it);
}

void CommandRegistry::registerCommand(Command command)
{
    if (!command.open) {
        m_commands.remove(command.id);
        return;
    }
    // The id is copied out because the command holding it is moved from in the next statement.
    const QString id = command.id;
    m_commands.insert(id, std::move(command));
}

bool CommandRegistry::isAvailable(const QString &control) const
{
    const auto it = m_bindings.constFind(control);
    if (it == m_bindings.constEnd()) {
        const Command *c = findCommand(control);
        return c && (!c->available || c->available());
    }
    return !it->available || it->available();
}

bool CommandRegistry::run(const QString &control) const
{
    const auto it = m_bindings.constFind(control);
    if (it == m_bindings.constEnd()) {
        const Command *c = findCommand(control);
        if (!c || (c->available && !c->available()))
            return false;
        // A copy: the command may replace registrations while it runs.
        const auto open = c->open;
        open();
        return true;
    }
    // A binding that is not available ends the call here; a command of the same name is not tried
    // in its place.
    if (it->available && !it->available())
        return false;
    // Copied as above, since the routine may bind or unbind controls, its own included, and so
    // destroy the stored function.
    const auto run = it->run;
    run();
    return true;
}

void CommandRegistry::registerListKind(ListKindInfo info)
{
    // The old registration goes first so that Create New entries the new one no longer lists
    // disappear with it.
    withdrawListKind(info.kind);
    for (const CreateNewEntry &e : info.createNew)
        registerCreateNew(e);
    m_kinds.insert(info.kind, std::move(info));
}

void CommandRegistry::withdrawListKind(ListKind::Kind kind)
{
    const auto it = m_kinds.constFind(kind);
    if (it == m_kinds.constEnd())
        return;
    for (const CreateNewEntry &e : it->createNew)
        m_createNew.removeIf([&e](const CreateNewEntry &c) { return c.names == e.names; });
    // Removed last, because the loop above reads the entries through an iterator into this table.
    m_kinds.remove(kind);
}

const CommandRegistry::ListKindInfo *CommandRegistry::listKind(int kind) const
{
    const auto it = m_kinds.constFind(kind);
    return it == m_kinds.constEnd() ? nullptr : &*it;
}

// The pointers lead into the registry's own table, so use them before kinds are registered or
// withdrawn again. Kinds outside the navigation (list -1) come first.
QList<const CommandRegistry::ListKindInfo *> CommandRegistry::listKinds() const
{
    QList<const ListKindInfo *> out;
    for (const ListKindInfo &k : m_kinds)
        out.append(&k);
    std::sort(out.begin(), out.end(), [](const ListKindInfo *a, const ListKindInfo *b) {
        if (a->list != b->list)
            return a->list < b->list;
        if (a->position != b->position)
            return a->position < b->position;
        // The hash has no fixed order, so the kind number settles ties.
        return a->kind < b->kind;
    });
    return out;
}

void CommandRegistry::registerCreateNew(CreateNewEntry entry)
{
    // A later registration of the same names replaces the earlier one.
    m_createNew.removeIf([&entry](const CreateNewEntry &c) { return c.names == entry.names; });
    m_createNew.append(std::move(entry));
}

QList<CommandRegistry::CreateNewEntry> CommandRegistry::createNewEntries() const
{
    QList<CreateNewEntry> out = m_createNew;
    // The stable sort keeps entries of equal position in the order they were registered.
    std::stable_sort(out.begin(), out.end(),
                     [](const CreateNewEntry &a, const CreateNewEntry &b) { return a.position < b.position; });
    return out;
}

// The first source that knows the name decides, with one exception: a command without a right lets
// the search go on. A Create New name with no right listed ends it with none.
std::optional<Module1::Right::Id> CommandRegistry::rightOf(const QString &name)
{
    const CommandRegistry &r = instance();
    // A registered command states its own right.
    if (const Command *c = r.findCommand(name); c && c->right)
        return c->right;
    // A Create New button or menu item: the right its entry gives the name.
    for (const CreateNewEntry &e : r.m_createNew)
        if (e.names.contains(name))
            return e.rights.contains(name) ? std::optional<R::Id>(e.rights.value(name)) : std::nullopt;
    // A list kind's menu item and the other controls that open the kind.
    for (const ListKindInfo &k : r.m_kinds)
        if ((!k.menuItem.isEmpty() && k.menuItem == name) || k.controls.contains(name))
            return k.right;
    const auto it = r.m_rights.constFind(name);
    if (it == r.m_rights.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<Module1::Right::Id> CommandRegistry::rightOfKind(ListKind::Kind kind)
{
    const ListKindInfo *info = instance().listKind(kind);
    return info ? info->right : std::nullopt;
}

// A name without a known right is permitted, including one nobody registered.
bool CommandRegistry::permitted(const QString &name)
{
    const auto right = rightOf(name);
    return !right || Module1::CurrentSession.rights.allowed(*right);
}

bool CommandRegistry::kindPermitted(ListKind::Kind kind)
{
    const auto right = rightOfKind(kind);
    return !right || Module1::CurrentSession.rights.allowed(*right);
}
