#pragma once

#include "workorders/SmallDialogs.h"

#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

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
