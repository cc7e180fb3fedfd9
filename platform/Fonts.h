#pragma once

#include <QString>

// The faces the program draws the Windows font names of its layouts and
// windows with. Arial, Times New Roman and Courier New are drawn with the
// metric-compatible Liberation faces (Sans, Serif, Mono) when the named face
// itself is not installed, so that a printed page breaks where the layout
// was measured whatever other fonts the machine has: the choice is the
// program's, not fontconfig's alias order.
namespace Fonts {

// The family to draw `name` with: the name itself when that face is
// installed or has no metric-compatible stand-in, else the Liberation face.
// Needs the application object.
QString family(const QString &name);

// Makes every QFont of the program that names one of the three faces use
// the same choice (windows and dialogs). Run once after the application
// object is made.
void install();

}
