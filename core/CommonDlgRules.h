#pragma once

#include <QString>
#include <QStringList>

// The rules of the common dialog control that do not need a window: the
// chosen file name, the page range of the printer dialog
// and the flag values the callers test.
namespace CommonDlgRules {

// Flag values the control stores in its flags property.
constexpr int OpenFlags = 6148;            // file must exist, path must exist, hide read-only
constexpr int OpenMultiFlags = 530948;     // the same with several files, explorer style
constexpr int SaveFlags = 2054;            // overwrite prompt, path must exist, hide read-only
constexpr int FileChosenFlags = 512;       // flags after a file dialog answered OK
constexpr int FontFlags = 74051;           // screen and printer fonts, effects, size limits

// The error a cancelled file, colour or page dialog raises when CancelError is set.
constexpr int CancelErrorNumber = 32755;
inline QString cancelErrorText() { return QStringLiteral("Cancel was selected."); }
inline QString cancelErrorHelpFile() { return QStringLiteral("cmdlg98.chm"); }

// The chosen path of a file dialog: the text up to its first NUL; when its
// file part has no extension, "." and the default extension are appended
// (nothing is appended for an empty default extension).
QString chosenPath(const QString &returned, const QString &defaultExt);
// The file part of a path (after the last "/" or "\").
QString filePart(const QString &path);

// The page range the printer dialog offers and starts with.
struct PageRange
{
    int fromPage = 1;
    int toPage = 1;
    int minPage = 1;
    int maxPage = 1;
};
PageRange printerPages(int fromPage, int toPage, int minPage, int maxPage);

// Font size in points from the dialog's size in tenths of a point.
int pointSizeFromTenths(int tenths);

}

#include <stdexcept>

namespace CommonDlgRules {

// Raised by a cancelled file, colour or page dialog when CancelError is set:
// number 32755, "Cancel was selected.", the program's name as source and the
// help file "cmdlg98.chm".
class DialogCancelled : public std::runtime_error
{
public:
    explicit DialogCancelled(const QString &source)
        : std::runtime_error("Cancel was selected."), Source(source) {}
    int Number = CancelErrorNumber;
    QString Description = cancelErrorText();
    QString Source;
    QString HelpFile = cancelErrorHelpFile();
};

}
