#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>

// The one seam through which every message box, input box and file dialog of
// the program passes. Styles, icons and results keep the numeric codes of the
// classic message-box call, so a caller writes
//   Dialogs::MsgBox(text, Dialogs::YesNo | Dialogs::Question | Dialogs::DefaultButton2, title)
// A test installs a responder that reads the exact request and answers it.
namespace Dialogs {

enum Buttons { OkOnly = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
enum Icon { NoIcon = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };
enum DefaultButton { DefaultButton1 = 0, DefaultButton2 = 256, DefaultButton3 = 512 };
enum Result { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// A style adds a button set, an icon and a default button: the sum of their
// codes. These make the sum of two different kinds an int, as the style
// arguments are, rather than arithmetic between enumerations.
constexpr int operator|(Buttons b, Icon i) { return int(b) | int(i); }
constexpr int operator|(Buttons b, DefaultButton d) { return int(b) | int(d); }
constexpr int operator|(Icon i, DefaultButton d) { return int(i) | int(d); }

struct Request
{
    enum Kind { Message, Input, OpenFile, SaveFile, Folder, Color, Font, Printer, PageSetup };
    Kind kind = Message;
    QString text;        // prompt of a message or input box
    QString title;       // the title shown (the program title when none was given)
    int buttons = OkOnly;
    int icon = NoIcon;
    int defaultButton = DefaultButton1;
    QString defaultText; // input box default, or initial file name / folder
    QString filter;      // file dialog filter
    QVariantMap values;  // what a colour, font, printer or page dialog starts with
};

struct Answer
{
    int result = Ok;     // a Result for message boxes; Ok or Cancel for the others
    QString text;        // input text or chosen path
    QVariantMap values;  // what a colour, font, printer or page dialog chose
};

using Responder = std::function<Answer(const Request &)>;

// Installs the test responder (an empty function restores the real dialogs).
void setResponder(Responder responder);

// Installs what shows the real dialogs: the program's window library sets it
// at start-up (platform/ui/DialogWindows.h). A request that meets neither a
// responder nor a presenter, or that comes where no window can be shown
// (no widget application, the offscreen platform), gets its default answer.
void setPresenter(Responder presenter);

// The title a box shows when its caller gives none.
void setDefaultTitle(const QString &title);
QString defaultTitle();

// The button of a style that a box gives when it is dismissed with Escape or
// answered by default (used when no window can be shown).
int defaultResult(int style);
// The results of the buttons of a button set (style & 7), in button order.
QList<int> buttonResults(int buttons);

int MsgBox(const QString &prompt, int style = OkOnly, const QString &title = {});
// Returns the typed text; *cancelled (when given) tells Cancel from an empty entry.
QString InputBox(const QString &prompt, const QString &title = {}, const QString &defaultText = {},
                 bool *cancelled = nullptr);
// The file types a file dialog offers for a filter text of the common
// dialog's form, pairs of a description and its patterns all separated by
// "|" ("Zip Files (*.zip)|*.zip|Image Files |*.bmp;*.jpg"): one entry per
// pair, as the desktop's file dialogs show them, the description followed by
// its patterns in brackets ("Zip Files (*.zip)", "Image Files (*.bmp *.jpg)").
// A description that already ends with its patterns in brackets is kept as
// it stands; a pair without a pattern is left out. A text without "|" is
// taken as entries of that form already, separated by ";;".
QStringList nameFilters(const QString &filter);

// Return the chosen path, or an empty text when cancelled. The filter is a
// filter text as nameFilters() reads it; the request carries its entries
// separated by ";;", as the dialog shows them.
QString GetOpenFileName(const QString &title, const QString &filter, const QString &initial = {});
QString GetSaveFileName(const QString &title, const QString &filter, const QString &initial = {});
QString GetFolder(const QString &title, const QString &initial = {});

// Any other dialog: the responder answers the request when one is installed;
// otherwise show() opens the real dialog (a platform without windows gives
// Cancel).
Answer Ask(const Request &request, const std::function<Answer()> &show);

}
