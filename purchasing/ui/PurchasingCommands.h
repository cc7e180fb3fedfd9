#pragma once

// Registers the windows of the purchasing folder with the main window's
// command registry: the purchase order editor (Create New "Purchase Order",
// the lists' New and open commands, the dashboard's "Create PO", the item
// list's "New PO").
void registerPurchasingCommands();
