#pragma once

#include "templates/layout/LayoutText.h"

#include <QImage>
#include <QString>
#include <QStringList>

// The layout designer's database side: the Template row it opens and the
// writing of its design into that row, with the pictures of image elements
// copied into ImageP.
//
// Pictures are stored only as pictures: a file is taken when it decodes as an
// image and is no larger than MaxPictureBytes, and what is stored is the
// decoded picture encoded anew (PNG, or JPEG for a JPEG file), never the
// file's own bytes. Any other file (a text or key file named in a layout
// received from elsewhere) is not copied: its path stays in the layout and the
// user is told.
namespace Designer {

// The largest picture file copied into a layout.
inline constexpr qint64 MaxPictureBytes = 8 * 1024 * 1024;

struct TemplateRow
{
    // The row's key; 0 for a row added on opening and not yet stored.
    qint32 key = 0;
    // False when no row could be opened (no row has the key given): saving
    // then fails with `error`.
    bool found = false;
    QString formName;
    QString templateName;
    QString print;
    QString error;
};

// The row the designer opens:
// - currentForm "CustomerRMA": the row named "RMA template", or a new one of
//   that FormName with the default RMA layout;
// - currentForm "Customer statement": the row named "Customer statement" (its
//   default layout when its layout is empty), or a new one;
// - otherwise a new row of FormName `kind` when isNew, else the row `key`.
// Nothing is stored here; database failures are thrown.
TemplateRow openTemplateRow(const QString &currentForm, qint32 key, bool isNew, const QString &kind);

struct SaveResult
{
    bool ok = false;
    QString error;          // why the save failed (nothing was changed then)
    QStringList notStored;  // pictures left as paths, each with the reason
    QString text;           // the layout text written
};

// Writes the design into the row in one transaction: a new row is inserted
// (and takes its key), each image element whose reference names a picture
// file is copied into ImageP under its image key, and TemplatePrint is set.
// On success the row and the design's image references are updated (the
// references of stored pictures become their keys); on failure the database,
// the row and the design are left as they were. Images whose file is missing
// keep their path silently; files that are no picture, too large or
// unreadable keep their path and are listed in notStored.
SaveResult saveDesign(TemplateRow &row, Layout::LayoutDesign &design);

// The picture of an image element: an image key reads its ImageP row, a path
// the file. A null image when there is none or it cannot be decoded (a WMF
// picture, say), or when a database failure occurs.
QImage loadPicture(const QString &reference);

// The path an image element shows when its file is missing: the program
// folder's "logo.jpg" (the reference is replaced by it).
QString missingPictureFallback();

// Whether a file holds a Windows metafile (shown as a placeholder).
bool isMetafile(const QString &path);

}
