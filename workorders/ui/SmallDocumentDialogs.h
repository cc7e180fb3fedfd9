#pragma once

class AppContext;
class CommandRegistry;

#include "workorders/SmallDialogs.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The automatic-note box: a note of Company.AutoNote and a date; OK returns
// "<note> <short date>".
class dlgAuttoNotes : public QDialog
{
    Q_OBJECT
public:
    explicit dlgAuttoNotes(QWidget *parent = nullptr);

    QString pbResult;
    bool pbOK = false;

    QLabel *Label1;
    QComboBox *cmbNote;
    QDateEdit *DTPicker1;
    QPushButton *cmdOK, *cmdCancel;

    // Fills the note list (the first note chosen) and sets today's date.
    void Form_Load();
};

// The editor of one standard comment text (table Comments).
class frmComments : public QDialog
{
    Q_OBJECT
public:
    explicit frmComments(QWidget *parent = nullptr);

    int &pbKey = m_record.pbKey;
    bool &pbNew = m_record.pbNew;
    bool pbOK = false;
    QString pbText;

    QPlainTextEdit *txtComments;
    QCheckBox *chkInactive;
    QPushButton *cmdOK, *cmdCancel;

    // Reads the comment (or starts a new one); false when it could not be read.
    bool Form_Load();
    void cmdOK_Click();

private:
    WorkOrders::CommentRecord m_record;
};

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

// The order-group prompt of the marketplace imports: a group and its number
// prefix, remembered per group in section OrderGroup of Kestrova.ini.
class frmOrderGroup : public QDialog
{
    Q_OBJECT
public:
    explicit frmOrderGroup(QWidget *parent = nullptr);

    QString pbGroup;
    QString pbPrefix;
    bool pbOK = false;

    QComboBox *Combo1;
    QLineEdit *txtPrefix;
    QPushButton *cmdOK, *cmdCancel;

    void Combo1_Click();
    void cmdOK_Click();
};

void registerWorkOrdersCommands(CommandRegistry &registry, AppContext &context);
