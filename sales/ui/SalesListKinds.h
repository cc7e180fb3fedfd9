#pragma once

class CommandRegistry;

// Registers the list kinds of estimates, sales orders, invoices, sales receipts and customer returns: navigation entry, panel, right,
// per-list menu and Create New commands. Called by the folder's own
// registration; idempotent.
void registerSalesListKinds(CommandRegistry &registry);
