#pragma once

#include "core/Session.h"
#include "platform/ProgramName.h"

#include <QString>

// State shared by every window for the whole run: the program title and the
// user font read from section Main_Font of Kestrova.ini at start-up. The font
// routines apply these values to the controls of a window when it loads.
namespace Module1 {

inline QString AppTitle = ProgramName::name();

// Empty: every control keeps the face of its design.
inline QString FontName;
// Points; a value above 30 is put back to 8 when a window applies the font.
inline float FontSize = 8;
// Windows font charset number; 1 means "take the charset of the locale".
inline qint32 FontCharset = 1;
// Colour as stored in the settings file: 0x00BBGGRR.
inline qint32 FontForeColor = 0;
inline bool FontBold = false;
inline bool FontItalic = false;

}
