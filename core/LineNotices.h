#pragma once

#include <QString>

// What the checks of a document's lines find (a line's stock, its lot, its
// serial number), told line by line to the window that shows it.
//
// A notice belongs to its line and to the check that raised it: the same
// check telling of the same line again replaces what it said before, and a
// check that finds the line fine withdraws it, so that what is shown is what
// the lines are short of now, once per line. Lines are counted by their row;
// a document that inserts or deletes lines says so, and the notices move
// with their lines.
class LineNotices
{
public:
    enum class Check { Stock, Lot, Serial };

    // The check of the line at `row` found this (as Dialogs::MsgBox takes
    // it: text, style, title); `item` names the line's item, or is empty
    // when the words name it.
    virtual void tell(int row, Check check, const QString &item, const QString &text, int style, const QString &title) = 0;
    // The check found the line fine, or the line no longer holds what it
    // checked: what it told of the line is withdrawn.
    virtual void withdraw(int row, Check check) = 0;
    // `count` lines were inserted before `row`: the notices of the lines from
    // `row` on move down with them.
    virtual void linesInserted(int row, int count) = 0;
    // `count` lines were deleted from `row` on: their notices are withdrawn,
    // and those of the lines below move up.
    virtual void linesRemoved(int row, int count) = 0;
    // The lines were read again: every notice is withdrawn.
    virtual void withdrawAll() = 0;

    // Every check of the line at `row` withdrawn (its item changed).
    void withdrawLine(int row)
    {
        for (const Check c : {Check::Stock, Check::Lot, Check::Serial})
            withdraw(row, c);
    }

protected:
    ~LineNotices() = default;
};
