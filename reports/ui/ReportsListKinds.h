#pragma once

class CommandRegistry;

// Registers the list kinds of the report wizard: navigation entry, panel, right,
// per-list menu and Create New commands. Called by the folder's own
// registration; idempotent.
void registerReportsListKinds(CommandRegistry &registry);
