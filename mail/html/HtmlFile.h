#pragma once

#include <QByteArray>
#include <QString>

// Writing an HTML page to a file: the page and one CR LF, in the Windows code
// page that the page head declares. A character the code page cannot hold is
// written as a numeric character reference (&#NNNN;), never dropped or
// replaced by "?".
namespace HtmlFile {

// The bytes of text in the code page (932, 936, 949, 950, 1250 to 1257).
QByteArray encode(const QString &text, int codePage);
// The code page a page head declares ("charset=windows-NNNN"); 1252 when none.
int declaredCodePage(const QString &page);
// Writes page + CR LF in its declared code page; the file is replaced
// atomically. False (error says why) when it cannot be written.
bool write(const QString &path, const QString &page, QString *error = nullptr);

}
