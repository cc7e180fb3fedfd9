#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

// The shared question window: a message with Yes and No, and as a caller
// arranges it a check box "Add records without question" and the buttons
// "Add new only", "Update all" and "Cancel". Closing it by its title bar
// leaves every member as it was set (answ false from loading).
class dlgYesNo : public QDialog
{
    Q_OBJECT
public:
    explicit dlgYesNo(QWidget *parent = nullptr);

    bool answ = false;
    int cNotAsk = 0;
    bool pbOnlyAdd = false;
    bool pbUpdateAll = false;
    bool pbCancel = false;

    QLabel *Msg;
    QPushButton *YesButton, *NoButton, *cmdOnlyAddNew, *cmdUpdateAll, *cmdCancel;
    QCheckBox *chkNotAsk;

    // answ false, the user font; the controls as the caller set them.
    void Form_Load();
    // The one instance the program shares; its controls return to their
    // designed state (Yes, No and the check box shown, the others hidden).
    static dlgYesNo &shared();
    void restoreDesign();
};

// The missing-item question of the item list through dlgYesNo: the message,
// the check box shown. A test's dialog responder answers it as a Yes/No box
// titled "Yes or No" whose values carry "cNotAsk".
void installYesNoQuestion();
