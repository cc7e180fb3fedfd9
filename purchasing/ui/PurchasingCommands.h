#pragma once

class AppContext;
class CommandRegistry;

// Registers the purchasing editors with the command registry: the purchase
// order editor "POrder" (Create New "Purchase Order", the lists' New and
// open commands, the dashboard's "Create PO", the item list's "New PO") and
// the item receipt editor "Receiver" (Create New, F6, the receipt and
// adjustment lists' New, Edit and double-click).
void registerPurchasingCommands(CommandRegistry &registry, AppContext &context);
