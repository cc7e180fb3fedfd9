#pragma once

#include <QScrollArea>

// A window whose controls need more room than a small screen has scrolls
// them rather than running off the screen or squeezing them over each other.

// A scroll area that asks for the whole size of what it holds (a plain
// QScrollArea asks for a small fixed size), so that the window around it
// takes that size where the screen allows and scrolls where it does not.
class ScrollingBody : public QScrollArea
{
public:
    explicit ScrollingBody(QWidget *body, QWidget *parent = nullptr);
    QSize sizeHint() const override;
};

namespace ScreenFit {
// Shrinks a top-level window (and moves it) so that it lies on the available
// part of its screen (panels left out), frame included as far as the window
// system has framed the window yet.
void keepOnScreen(QWidget *window);
// Keeps the window on its screen each time it is shown, and again once the
// window system has put its frame (title bar and borders) around it; its
// controls scroll when they need more than the screen leaves.
void install(QWidget *window);
// Keeps every window of the program on its screen each time it is shown,
// and again once the window system has framed it, wherever a position or
// size saved on another screen would put it. Start-up calls it once.
void keepWindowsOnScreen();
// Keeps a window at least as tall as its layout needs at the window's
// width: a row of controls that wraps onto further rows (FlowLayout) when
// the window is made narrower makes the window taller rather than lying
// over the controls below it.
void followWrappedRows(QWidget *window);
}
