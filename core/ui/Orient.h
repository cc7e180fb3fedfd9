#pragma once

class QPrinter;

// The orientation and duplex setting of the program's printer. Only the
// program's own printer object changes; the printer's stored defaults, which
// other programs use, are left alone.
namespace Orient {
// duplex: 1 one-sided, 2 long edge, 3 short edge; orientation: 1 portrait,
// 2 landscape (any other value leaves the orientation as it is).
void SetPrinterOrientation(QPrinter &printer, int duplex, int orientation);
}
