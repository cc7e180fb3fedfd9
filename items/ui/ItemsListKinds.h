#pragma once

class CommandRegistry;

// Registers the list kinds of items and inventory adjustments: navigation entry, panel, right,
// per-list menu and Create New commands. Called by the folder's own
// registration; idempotent.
void registerItemsListKinds(CommandRegistry &registry);
