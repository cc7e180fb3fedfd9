/*
 * Builds a small modal prompt that passes its result back through public members. The caller runs
 * exec() and reads pbQty only if pbOK is true, since a cancelled prompt does not update the
 * number. An instance used again needs pbOK cleared first, because Escape does not go through the
 * Cancel button's handler.
 */
#include "items/ui/frmAddItem.h"

#include "core/ui/FontSettings.h"
#include "core/modFunctions.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmAddItem::frmAddItem(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddItem"));
    setWindowTitle(QStringLiteral("Add Item:"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    txtQty = new QLineEdit(QStringLiteral("1"), this);
    txtQty->setObjectName(QStringLiteral("txtQty"));
    txtQty->setAlignment(Qt::AlignRight);
    auto *label = new QLabel(QStringLiteral("&Quantity"), this);
    label->setBuddy(txtQty);
    form->addRow(label, txtQty);
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(this);
    cmdOK = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdOK->setDefault(true);
    layout->addWidget(buttons);
    // The text is converted only here, and both members are set before accept() ends exec(), so
    // the caller finds them ready.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        pbQty = modFunctions::ToDoubleOrZero(txtQty->text());
        pbOK = true;
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        pbOK = false;
        reject();
    });
    Module1::ApplyFormFont(this);
    txtQty->selectAll();
    txtQty->setFocus();
}

#include "moc_frmAddItem.cpp"
