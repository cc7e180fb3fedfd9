#pragma once

class CommandRegistry;

// Registers the main window's own kinds, the home page and the overview:
// navigation entry, panel and per-list menu. Called by the overview's
// registration; idempotent.
void registerMainListKinds(CommandRegistry &registry);
