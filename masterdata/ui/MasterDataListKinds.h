#pragma once

class CommandRegistry;

// Registers the list kinds of the company, parties and reference lists: navigation entry, panel, right,
// per-list menu and Create New commands. Called by the folder's own
// registration; idempotent.
void registerMasterDataListKinds(CommandRegistry &registry);
