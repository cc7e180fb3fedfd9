#pragma once

#include <QFrame>

// A drop-down shown below a button: a popup window that closes on Escape and
// on a click outside it, as a combo box's list does, and hands the focus back
// to the window it came from.
class DropDownFrame : public QFrame
{
public:
    explicit DropDownFrame(QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
