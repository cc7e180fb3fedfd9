#pragma once

class AppContext;
class CommandRegistry;

#include "workorders/SmallDialogs.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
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

void registerWorkOrdersCommands(CommandRegistry &registry, AppContext &context);
