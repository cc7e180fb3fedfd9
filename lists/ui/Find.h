#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The small find dialog of the lists and editors: the text to look for,
// "Exact match" and, where the caller offers it, "Show in separate form".
// A new dialog is made for every search, so the text box starts empty; it
// stays alive after Find so that the caller can read its members.
class Find : public QDialog
{
    Q_OBJECT
public:
    explicit Find(QWidget *owner = nullptr);

    // True after Find, false after load and Cancel.
    bool mbFind = false;
    // The text read at Find ("" when the box is blank).
    QString mbSearch;
    // In: set before Form_Load to offer "Show in separate form"; out: that
    // box's state at Find.
    bool mbSeparate = false;

    QLineEdit *txtFind;
    QPushButton *cmdFind;
    QPushButton *cmdCancel;
    QCheckBox *chkExact;
    QCheckBox *chkShowSeparate;

    bool exactMatch() const;

    void Form_Load();
    void cmdFind_Click();
    void cmdCancel_Click();

    // Loads the dialog, centres it on its owner and shows it modally.
    void run();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;
};
