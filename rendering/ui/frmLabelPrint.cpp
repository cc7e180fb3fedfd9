/*
 * Builds the dialog that asks how item labels are printed and keeps the answers in the settings
 * file between runs. The constructor creates the controls and ends with Form_Load, which fills
 * them from LabelPrintOptions; OK writes them back through the same type. Escape, the close box
 * and the Cancel button end in one handler, so pbOK tells the caller how the dialog was left.
 */
#include "rendering/ui/frmLabelPrint.h"

#include "platform/ProgramFolder.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace Rendering {

namespace {

QString labelSettingsFile()
{
    return ProgramFolder::file(QStringLiteral("Kestrova.ini"));
}

// Names a new control and returns it with its own type, so that it can be created, named and
// stored in one expression.
template <typename W>
W *namedControl(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

}

frmLabelPrint::frmLabelPrint(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmLabelPrint"));
    setWindowTitle(QStringLiteral("Printing bar code labels"));
    setModal(true);

    optPrintOne = namedControl(new QRadioButton(QStringLiteral("Print one label on a  page"), this), "optPrintOne");
    optPrintSeveral =
        namedControl(new QRadioButton(QStringLiteral("Page several labels on a page"), this), "optPrintSeveral");
    // The groups are needed for exclusivity only; they place nothing. With one group for the page
    // choice and one for the count choice, a button can be checked in each.
    auto *pageGroup = new QButtonGroup(this);
    pageGroup->addButton(optPrintOne);
    pageGroup->addButton(optPrintSeveral);

    // The count choice sits in a panel of its own: a second option group.
    auto *panel = namedControl(new QFrame(this), "Frame1");
    panel->setFrameShape(QFrame::StyledPanel);
    optPrintForEach = namedControl(new QRadioButton(QStringLiteral("Print for each item the "), panel), "optPrintForEach");
    txtQuantity = namedControl(new QLineEdit(panel), "txtQuantity");
    txtQuantity->setAlignment(Qt::AlignRight);
    // Room for seven digits in the current font plus 12 pixels for the frame; it limits the width,
    // not the number of characters typed.
    txtQuantity->setMaximumWidth(txtQuantity->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    Label1 = namedControl(new QLabel(QStringLiteral("labels"), panel), "Label1");
    optPrintOnHand = namedControl(
        new QRadioButton(QStringLiteral("Print the on hand(quantity) amount labels for each item"), panel), "optPrintOnHand");
    auto *countGroup = new QButtonGroup(this);
    countGroup->addButton(optPrintForEach);
    countGroup->addButton(optPrintOnHand);

    auto *forEachRow = new QHBoxLayout;
    forEachRow->addWidget(optPrintForEach);
    forEachRow->addWidget(txtQuantity);
    forEachRow->addWidget(Label1);
    forEachRow->addStretch(1);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->addLayout(forEachRow);
    panelLayout->addWidget(optPrintOnHand);

    OKButton = namedControl(new QPushButton(QStringLiteral("OK"), this), "OKButton");
    CancelButton = namedControl(new QPushButton(QStringLiteral("Cancel"), this), "CancelButton");
    OKButton->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);

    auto *main = new QVBoxLayout(this);
    main->addWidget(optPrintOne);
    main->addWidget(optPrintSeveral);
    main->addWidget(panel);
    main->addLayout(buttons);
    // The dialog takes the size its contents need and cannot be resized by the user.
    main->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(optPrintOne, optPrintSeveral);
    setTabOrder(optPrintSeveral, optPrintForEach);
    setTabOrder(optPrintForEach, txtQuantity);
    setTabOrder(txtQuantity, optPrintOnHand);
    setTabOrder(optPrintOnHand, OKButton);
    setTabOrder(OKButton, CancelButton);

    connect(OKButton, &QPushButton::clicked, this, &frmLabelPrint::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &frmLabelPrint::CancelButton_Click);
    // Comes last because it writes to the controls created above.
    Form_Load();
}

void frmLabelPrint::Form_Load()
{
    const LabelPrintOptions o = LabelPrintOptions::load(labelSettingsFile());
    (o.printOne ? optPrintOne : optPrintSeveral)->setChecked(true);
    (o.printForEach ? optPrintForEach : optPrintOnHand)->setChecked(true);
    txtQuantity->setText(o.quantity);
}

void frmLabelPrint::OKButton_Click()
{
    // The quantity goes to the file as the text typed; it is not checked or converted here.
    LabelPrintOptions o;
    o.printOne = optPrintOne->isChecked();
    o.printForEach = optPrintForEach->isChecked();
    o.quantity = txtQuantity->text();
    o.save(labelSettingsFile());
    pbOK = true;
    accept();
}

void frmLabelPrint::CancelButton_Click()
{
    pbOK = false;
    // Calls the base class by name: the override of reject() calls this method, so a plain
    // reject() would recurse without end.
    QDialog::reject();
}

// QDialog calls this for Escape and the close box, which therefore count as Cancel and save
// nothing.
void frmLabelPrint::reject()
{
    CancelButton_Click();
}

bool frmLabelPrint::ask(QWidget *owner)
{
    // The dialog lives on the stack, so pbOK can still be read after exec() has returned and the
    // window is hidden.
    frmLabelPrint dialog(owner);
    dialog.exec();
    return dialog.pbOK;
}

}

#include "moc_frmLabelPrint.cpp"
