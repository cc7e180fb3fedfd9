#pragma once

#include <QString>

// The main window's status line, for long work outside the windows that
// own it: the text goes to the run context's status line
// (AppContext::shell.showStatus; nowhere without a main window).
namespace Module1 {

// Shows the text in a colour (a stored colour number, blue-green-red) and
// bold or not.
void ShowStatusText(const QString &text, int color, bool bold);
// The text the status line shows ("" without a main window).
QString StatusLineText();

}
