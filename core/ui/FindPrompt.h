#pragma once

#include <QString>
#include <functional>

class QWidget;

// The find question of the lists and editors: the text to look for and the
// "Exact match" choice. The shared find dialog installs itself with
// setDialog; until then a small built-in prompt asks, keeping its text for
// the next use.
namespace FindPrompt {

struct Result
{
    bool mbFind = false; // true after Find, false after Cancel
    QString mbSearch;
    bool exact = false;
};

using Dialog = std::function<Result(QWidget *owner)>;
void setDialog(Dialog dialog);
Result ask(QWidget *owner);

}
