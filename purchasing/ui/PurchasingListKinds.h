#pragma once

class CommandRegistry;

// Registers the list kinds of purchase orders, item receipts and vendor returns: navigation entry, panel, right,
// per-list menu and Create New commands. Called by the folder's own
// registration; idempotent.
void registerPurchasingListKinds(CommandRegistry &registry);
