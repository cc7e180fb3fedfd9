#pragma once

class CommandRegistry;

// Registers the point of sale's Create New button (it runs the registered
// point-of-sale window). Called by the folder's own registration; idempotent.
void registerPosListKinds(CommandRegistry &registry);
