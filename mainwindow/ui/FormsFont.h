#pragma once

class frmMain;

namespace FormsFont {

// "Forms Font": the font dialog starts on the user font; a chosen font
// becomes the user font, is written to section Main_Font of Kestrova.ini and
// applied to the main window, whose chosen "Actions" entry is shown again.
// Cancelling changes nothing; an error is shown titled "Error Message".
void run(frmMain *window);

}
