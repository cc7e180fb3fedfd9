#pragma once

class QWidget;

// The user font chosen in the main window (Module1::FontName … FontItalic,
// core/AppState.h) applied to the controls of a window when it loads.
//
// Qt fonts carry no charset: Unicode text finds its glyphs through font
// fallback, so the charset value only steers the face chosen at start-up and
// is not applied to controls here.
namespace Module1 {

// Editors, list windows and the main window: face; size when it lies strictly
// between 7 and 30 points (a stored size above 30 is first put back to 8);
// text boxes also take colour, bold and italic; grids take colour and a bold
// header in the same face and size. Controls keep their place and width.
void ApplyFontSettings(QWidget *window);

// Dialogs and small windows: the face only (grid headers too).
void ApplyFormFont(QWidget *window);

}
