#pragma once

class AppContext;
class CommandRegistry;

// Start-up wiring of the point of sale: the "Point o&f Sale" window (command
// "frmPOS", reached from the main window and the sales-receipt list) and its
// options dialog (command "frmPOSOption", "POS options" and the list's
// Options button). Both need the sales-receipt right where they run.
void registerPosCommands(CommandRegistry &registry, AppContext &context);
