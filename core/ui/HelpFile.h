#pragma once

#include <QString>

namespace Module1 {

// Opens the program's help file (pelura.chm in the program folder) with the
// desktop's program for it; when there is none, or nothing opens it, says
// "Unable to display Help Contents. There is no Help associated with this
// project." in a box with the caller's title.
void ShowHelpFile(const QString &title);

}
