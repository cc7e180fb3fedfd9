#pragma once

#include "rendering/LabelPrintOptions.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Rendering {

// "Printing bar code labels": asks how item labels are laid out (one on a
// page or several on a sheet) and how many each item gets (the same number
// or its own count), and keeps the answers in section LabelPrint of
// Kestrova.ini (LabelPrintOptions). pbOK tells whether it closed with OK.
class frmLabelPrint : public QDialog
{
    Q_OBJECT

public:
    explicit frmLabelPrint(QWidget *parent = nullptr);

    bool pbOK = false;

    // Shows the options from the settings file.
    void Form_Load();
    void OKButton_Click();
    void CancelButton_Click();

    // Shows the dialog modally over owner; true when closed with OK.
    static bool ask(QWidget *owner);

    QRadioButton *optPrintOne = nullptr;
    QRadioButton *optPrintSeveral = nullptr;
    QRadioButton *optPrintForEach = nullptr;
    QLineEdit *txtQuantity = nullptr;
    QLabel *Label1 = nullptr;
    QRadioButton *optPrintOnHand = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

protected:
    void reject() override;
};

}
