#pragma once

class CommandRegistry;

// Registers the list kinds of work orders and transfers: navigation entry, panel, right,
// per-list menu and Create New commands. Called by the folder's own
// registration; idempotent.
void registerWorkOrdersListKinds(CommandRegistry &registry);
