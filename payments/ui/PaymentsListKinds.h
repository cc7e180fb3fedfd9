#pragma once

class CommandRegistry;

// Registers the list kinds of customer and vendor payments: navigation entry, panel, right,
// per-list menu and Create New commands. Called by the folder's own
// registration; idempotent.
void registerPaymentsListKinds(CommandRegistry &registry);
