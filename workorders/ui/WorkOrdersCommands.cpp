/*
 * Connects the work-order windows to the rest of the program at start-up by registering handlers
 * under a command name, a request type or an add-new list. Each handler builds its dialog on the
 * stack, sets its inputs, loads it, runs it modally and copies out the result before the dialog is
 * destroyed.
 */
#include "workorders/ui/WorkOrdersCommands.h"

#include "core/EditorRequests.h"
#include "core/ui/ListFillers.h"
#include "core/CommandRegistry.h"
#include "workorders/ui/InvoiceO.h"
#include "workorders/ui/TemplateList.h"
#include "workorders/ui/dlgYesNo.h"
#include "workorders/ui/frmComments.h"

#include <QApplication>
#include <QPlainTextEdit>

void registerWorkOrdersCommands(CommandRegistry &registry, AppContext &context)
{
    installYesNoQuestion();
    registerWorkOrderEditor(registry, context);
    // The main window's "Templates".
    registry.registerCommand(QStringLiteral("frmTemplateList"), [] {
        frmTemplateList window(QApplication::activeWindow());
        if (window.Form_Load())
            window.exec();
    });
    // The item editor's Allocated and On Order.
    registry.registerEditor<OrderLinesRequest>([](const OrderLinesRequest &r) {
        frmSalesOrders window(r.owner);
        window.pbProductKey = r.productKey;
        window.pbRegim = r.pbRegim;
        // The result is not tested: after a failed read the window still opens, with an empty
        // grid.
        window.Form_Load();
        window.exec();
        // Always false, as this window saves nothing; the comment editor below returns pbOK
        // instead.
        return false;
    });
    // The comments reference list edits its rows here.
    registry.registerEditor<CommentRequest>([](const CommentRequest &r) {
        frmComments editor(r.owner);
        // The key and the new flag must be in place before Form_Load, which works from them.
        editor.pbKey = r.pbNew ? 0 : r.key;
        editor.pbNew = r.pbNew;
        editor.pbOK = false;
        if (!editor.Form_Load())
            return false;
        editor.exec();
        return editor.pbOK;
    });
    Module1::setAddNewEditor(Module1::AddNewList::Comments, [](const Module1::AddNewRequest &request) {
        frmComments editor(request.parent);
        editor.pbNew = true;
        editor.pbKey = 0;
        Module1::AddNewOutcome outcome;
        if (!editor.Form_Load())
            return outcome;
        if (!request.typedText.isEmpty())
            editor.txtComments->setPlainText(request.typedText);
        editor.exec();
        // Key and text are copied even after a cancel, so the caller has to look at saved first.
        outcome.saved = editor.pbOK;
        outcome.key = editor.pbKey;
        outcome.fullName = editor.pbText;
        return outcome;
    });
}
