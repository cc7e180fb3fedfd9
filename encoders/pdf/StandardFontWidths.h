#pragma once

// Compiled-in advance widths of the 14 standard PDF fonts, used when no metric
// file of the font is found in the font folder.
namespace PdfStandardFonts {
// The 256 widths of a standard font by character code, or nullptr for a name
// that is not one of the 14 standard fonts.
const unsigned short *widths(const char *baseFont);
const char *name(int index);
int count();
}
