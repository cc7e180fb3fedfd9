#pragma once

// Registers the purchasing editors with the command registry: the item
// receipt editor "Receiver" (Create New, F6, the receipt and adjustment
// lists' New, Edit and double-click).
void registerPurchasingCommands();
