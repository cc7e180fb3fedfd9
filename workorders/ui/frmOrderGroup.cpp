/*
 * Asks for an order group and its number prefix and keeps the prefix in an ini file under the
 * group's name. Choosing a group reads its prefix into the text box, and OK writes the pair back
 * and passes it on in pbGroup and pbPrefix. There is no separate loading step: the constructor
 * fills the list itself.
 */
#include "workorders/ui/frmOrderGroup.h"

#include "workorders/ui/NamedControl.h"
#include "core/ui/FontSettings.h"
#include "core/ui/ListFillers.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmOrderGroup::frmOrderGroup(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOrderGroup"));
    setWindowTitle(QStringLiteral("Sales Order group"));
    Combo1 = namedControl(new QComboBox(this), "Combo1");
    Combo1->setEditable(true);
    Combo1->addItems({QStringLiteral("EBay1"), QStringLiteral("EBay2"), QStringLiteral("EBay3")});
    Combo1->setCurrentIndex(0);
    txtPrefix = namedControl(new QLineEdit(this), "txtPrefix");
    cmdOK = namedControl(new QPushButton(QStringLiteral("OK"), this), "cmdOK");
    cmdCancel = namedControl(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancel");
    cmdOK->setDefault(true);
    auto *grid = new QGridLayout(this);
    auto *l1 = new QLabel(QStringLiteral("Sales Order &group:"), this);
    // The buddy makes the label's shortcut work: Alt+G moves to the group list, and Alt+P to the
    // prefix box below.
    l1->setBuddy(Combo1);
    auto *l2 = new QLabel(QStringLiteral("Sales Order Number &prefix"), this);
    l2->setBuddy(txtPrefix);
    grid->addWidget(l1, 0, 0);
    grid->addWidget(Combo1, 0, 1);
    grid->addWidget(l2, 1, 0);
    grid->addWidget(txtPrefix, 1, 1);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(cmdOK, QDialogButtonBox::AcceptRole);
    buttons->addButton(cmdCancel, QDialogButtonBox::RejectRole);
    grid->addWidget(buttons, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    // Connected after the list is filled, so building the window does not read the ini file and
    // the prefix box starts empty. Typing a new name does not by itself change the index, so the
    // prefix shown stays while the user types.
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this] { Combo1_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // pbGroup and pbPrefix keep their values when the window is dismissed, so pbOK has to be
    // checked first.
    connect(this, &QDialog::rejected, this, [this] { pbOK = false; });
}

void frmOrderGroup::Combo1_Click()
{
    // Replaces whatever is in the box, so a prefix typed but not confirmed with OK is lost when
    // another group is chosen.
    txtPrefix->setText(modINI::ReadIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), QStringLiteral("OrderGroup"),
                                            Combo1->currentText(), QString()));
}

void frmOrderGroup::cmdOK_Click()
{
    pbOK = true;
    pbGroup = Combo1->currentText();
    pbPrefix = txtPrefix->text();
    // A blank group cannot serve as a key, so nothing is stored for it, yet the window still
    // closes with pbOK true and the caller receives the blank name. Trimming is only for this
    // test; the name is stored as typed. For example, group EBay1 with prefix A- stores A- under
    // EBay1, and an empty prefix is written as well.
    if (!pbGroup.trimmed().isEmpty())
        modINI::WriteIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), QStringLiteral("OrderGroup"), pbGroup,
                              pbPrefix);
    accept();
}

#include "moc_frmOrderGroup.cpp"
