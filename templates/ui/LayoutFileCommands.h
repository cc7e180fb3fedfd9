#pragma once

#include "templates/files/LayoutFile.h"

#include <QString>

// The layout designer's file commands: "Save &As" writes the design to a
// .dtm file, "&Import" reads one. Both go through the dialog seam, so the
// designer only hands over its design and shows what comes back.
namespace LayoutFileCommands {

// Asks for the file (proposed name: the designer's section, in the program
// folder), asks before replacing an existing file, and writes it. The path
// written, or empty when the user cancelled or the write failed (the failure
// has been reported).
QString saveAs(const Layout::LayoutDesign &design, const QString &currentForm);

// Asks for the file (proposed: iFile) and reads it for a designer of the
// kind expectedKind. *chosen receives the path chosen (empty on cancel). A
// refusal has been reported; the caller keeps its design unless the result
// is ok, or refusedKind (then the design read before the refusing record
// stands and the file in use is cleared).
LayoutFile::ReadResult import(const QString &iFile, const QString &expectedKind, QString *chosen);

}
