#pragma once

#include <QString>
#include <functional>

class QWidget;

// The find question of the lists and editors: the text to look for, the
// "Exact match" choice and, where the caller offers it, "Show in separate
// form". The find dialog of the lists installs itself here at start-up
// (setDialog); tests install their own answers. Without a dialog nothing is
// asked and nothing is found.
namespace FindPrompt {

struct Result
{
    bool mbFind = false; // true after Find, false after Cancel
    QString mbSearch;    // "" when the box was blank
    bool exact = false;
    bool separate = false; // "Show in separate form" was left checked
};

// offerSeparate: show "Show in separate form", checked.
using Dialog = std::function<Result(QWidget *owner, bool offerSeparate)>;
void setDialog(Dialog dialog);
Result ask(QWidget *owner, bool offerSeparate = false);

}
