#pragma once

class AppContext;
class CommandRegistry;

// Registers the payment editor "Payment" (customer and vendor payments:
// Create New, the payment lists' New, Edit and double-click, the payments of
// one document, the linked payments of a return ticket).
void registerPaymentsCommands(CommandRegistry &registry, AppContext &context);
