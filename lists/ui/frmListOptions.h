#pragma once

#include "templates/ListOptions.h"

#include <QDialog>
#include <QMap>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// "List Options": which columns a list shows and what their heads read.
// The rules are ListOptions::Options; the window shows its rows as two
// columns of check boxes with their head boxes.
class frmListOptions : public QDialog
{
    Q_OBJECT
public:
    explicit frmListOptions(QWidget *parent = nullptr);

    ListOptions::Options options;
    QString &pbRegim = options.pbRegim;
    bool &pbNeedSave = options.pbNeedSave;

    QLabel *Label1, *Label2;
    QMap<int, QCheckBox *> Check1;
    QMap<int, QLineEdit *> Text1;
    QPushButton *OKButton, *CancelButton;

    // Reads the options row and shows the list's rows; errors are thrown.
    void Form_Load();
    void Check1_Click(int index);
    void OKButton_Click();

private:
    void showRows();
    void takeRows();
    void placeRows();

    QGridLayout *m_grid = nullptr;
};

// Registers the dialog with the main window as the commands
// "frmListOptions:<form name>" of every list that has column options.
void registerListOptions();
// Shows the dialog modally for a form name; true when OK wrote the options.
bool showListOptions(const QString &formName, QWidget *owner);
