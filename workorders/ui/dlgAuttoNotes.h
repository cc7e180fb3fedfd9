#pragma once

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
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
