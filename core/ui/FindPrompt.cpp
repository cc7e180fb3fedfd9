/*
 * Keeps the installed dialog in a function-local static, so setDialog works even during static
 * initialisation.
 */
#include "core/ui/FindPrompt.h"

namespace FindPrompt {

namespace {

Dialog &slot()
{
    static Dialog d;
    return d;
}

}

void setDialog(Dialog dialog)
{
    slot() = std::move(dialog);
}

Result ask(QWidget *owner, bool offerSeparate)
{
    return slot() ? slot()(owner, offerSeparate) : Result{};
}

}
