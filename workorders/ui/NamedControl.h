#pragma once

#include <QLatin1String>

// Gives a dialog's control its object name (tests and the settings of a
// window find controls by name) and returns it.
template<typename W>
W *namedControl(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}
