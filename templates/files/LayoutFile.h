#pragma once

#include "templates/layout/LayoutText.h"

#include <QString>

// Layout template files (.dtm): one print layout outside the database, its
// records as in the layout text with every text field in double quotes, one
// line each, CR LF line ends, in the Windows-1252 code page (UTF-8 when the
// design holds a character that code page lacks; reading takes either).
//
// A file never changes the database by itself: the designer stores a design
// read from a file only when the user saves it.
namespace LayoutFile {

// Writes the design, replacing the file atomically: a failed write leaves an
// existing file as it was. False with the reason in *error.
bool write(const QString &path, const Layout::LayoutDesign &design, QString *error = nullptr);

struct ReadResult
{
    // The file was read as a layout; design holds it.
    bool ok = false;
    // Shown when not ok (a missing file gives none: the design stays empty).
    QString message;
    Layout::LayoutDesign design;
    // A label designer was given another kind's layout: design holds the
    // records before the refusing one.
    bool refusedKind = false;
};

// Reads a layout file for a designer of the kind expectedKind. Image
// references are always taken as file paths: a reference that is not blank
// and names no existing file (an image key among them) becomes the logo
// picture of the program folder. A file that holds no layout records (no
// kind record, no band record) is refused with a message.
ReadResult read(const QString &path, const QString &expectedKind);

// The settings of the file last saved or read, per designer section of
// Kestrova.ini (key "Template").
QString rememberedFile(const QString &section, const QString &defaultPath);
void rememberFile(const QString &section, const QString &path);
// The file the callers offer by default: program folder + section + ".dtm".
QString defaultFile(const QString &section);

}
