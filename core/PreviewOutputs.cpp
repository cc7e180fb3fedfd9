/*
 * Hands each preview request to the handler registered in the current context. An empty handler
 * leads to a message instead, because calling an empty std::function throws. A false result
 * therefore means either that no print run was sent or that there was no preview.
 */
#include "core/PreviewOutputs.h"

#include "core/AppContext.h"
#include "platform/Dialogs.h"

namespace PreviewOutput {

namespace {

// Looked up at each call and not kept, so a handler registered later takes effect at once.
const PreviewOutputs &previews()
{
    return AppContext::current().previews;
}

void missing(const QString &what)
{
    Dialogs::MsgBox(what + QStringLiteral(" is not available in this program."), Dialogs::Exclamation);
}

}

bool templatePreview(const PreviewRequest &request)
{
    if (!previews().templatePreview) {
        missing(QStringLiteral("The print preview"));
        return false;
    }
    return previews().templatePreview(request);
}

bool fixedPreview(const PreviewRequest &request)
{
    if (!previews().fixedPreview) {
        missing(QStringLiteral("The print preview"));
        return false;
    }
    return previews().fixedPreview(request);
}

void labelPreview(const PreviewRequest &request, LabelWindow how)
{
    if (!previews().labelPreview) {
        missing(QStringLiteral("Printing labels"));
        return;
    }
    previews().labelPreview(request, how);
}

}
