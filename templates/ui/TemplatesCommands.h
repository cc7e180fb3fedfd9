#pragma once

class AppContext;
class CommandRegistry;

// Registers the layout designer as the editor of TemplateDesignerRequest:
// every template command of the editors and lists opens it through that
// request.
void registerTemplatesCommands(CommandRegistry &registry, AppContext &context);
