#pragma once

class AppContext;
class CommandRegistry;

// Start-up wiring of the exchange windows: the table import with column
// mapping (TableImportRequest, the master lists' CSV import and spreadsheet
// update) and the marketplace sales-history import of the sales-order list
// (SalesHistoryImportRequest).
void registerExchangeCommands(CommandRegistry &registry, AppContext &context);
