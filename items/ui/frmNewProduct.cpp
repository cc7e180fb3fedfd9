/*
 * Asks a three-way question about one item name and leaves the answer in pbOK. The caller sets
 * ItemName before exec(); showing the dialog builds the question from it and clears the last
 * answer. Each button then stores its number and closes the dialog.
 */
#include "items/ui/frmNewProduct.h"

#include "core/ui/FontSettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmNewProduct::frmNewProduct(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNewProduct"));
    setWindowTitle(QStringLiteral("New Product or Assembly"));
    lblText = new QLabel(this);
    lblText->setObjectName(QStringLiteral("lblText"));
    lblText->setWordWrap(true);
    lblText->setMinimumWidth(360);
    cmdItem = new QPushButton(QStringLiteral("Add a new item"), this);
    cmdItem->setObjectName(QStringLiteral("cmdItem"));
    cmdAssembly = new QPushButton(QStringLiteral("Add a  new assemblies"), this);
    cmdAssembly->setObjectName(QStringLiteral("cmdAssembly"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdItem->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdItem);
    buttons->addWidget(cmdAssembly);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblText, 1);
    layout->addLayout(buttons);
    // exec() reports just accepted or rejected, so pbOK is what tells 1 from 2; both of those
    // accept, and 0 rejects.
    auto answer = [this](int value) {
        pbOK = value;
        value ? accept() : reject();
    };
    connect(cmdItem, &QPushButton::clicked, this, [answer] { answer(1); });
    connect(cmdAssembly, &QPushButton::clicked, this, [answer] { answer(2); });
    connect(cmdCancel, &QPushButton::clicked, this, [answer] { answer(0); });
    Module1::ApplyFormFont(this);
}

QString frmNewProduct::questionText(const QString &itemName)
{
    return QStringLiteral("Do you want to add the new item ") + itemName + QStringLiteral(" in your item list? ");
}

void frmNewProduct::showEvent(QShowEvent *event)
{
    // Escape and the title bar close the dialog without passing through the buttons' lambda, so a
    // dialog shown again would otherwise still report the earlier answer, such as 2.
    pbOK = 0;
    lblText->setText(questionText(ItemName));
    QDialog::showEvent(event);
}

#include "moc_frmNewProduct.cpp"
