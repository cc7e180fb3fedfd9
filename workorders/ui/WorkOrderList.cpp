/*
 * Shows a list of work orders and opens the chosen one in whatever editor is registered for
 * InvoiceORequest. The dialog knows numbers and keys and does not touch the database;
 * setWorkOrders stores each key with its row, and OKButton_Click passes it to openWorkOrder.
 */
#include "workorders/ui/WorkOrderList.h"

#include "core/CommandRegistry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace WorkOrders {

// Looks the editor up by name, whereas openWorkOrder looks it up by request type, so a
// registration has to satisfy both.
bool workOrderEditorAvailable()
{
    return CommandRegistry::instance().hasEditor(QStringLiteral("InvoiceO"));
}

// True means that an editor was found and called, not that the user saved something in it.
bool openWorkOrder(int invKey, QWidget *owner)
{
    const auto opener = CommandRegistry::instance().editor<InvoiceORequest>();
    if (!opener)
        return false;
    InvoiceORequest request;
    request.pbRegim = QStringLiteral("WorkOrder");
    request.key = invKey;
    request.pbNew = false;
    request.pbManufacture = true;
    request.party = -1;
    request.owner = owner;
    opener(request);
    return true;
}

}

frmWOlist::frmWOlist(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmWOlist"));
    setWindowTitle(QStringLiteral("List of work orders"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    Label1->setBuddy(List1);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Close"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(List1, 1);
    layout->addLayout(buttons);
    resize(360, 260);

    // Without a work-order editor there is nothing to open.
    OKButton->setEnabled(WorkOrders::workOrderEditorAvailable());
    connect(OKButton, &QPushButton::clicked, this, &frmWOlist::OKButton_Click);
    // A double click takes the same path as OK, even when OK is disabled; without an editor
    // openWorkOrder just returns false.
    connect(List1, &QListWidget::itemDoubleClicked, this, &frmWOlist::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void frmWOlist::setWorkOrders(const QList<QPair<QString, int>> &workOrders)
{
    List1->clear();
    for (const auto &[number, key] : workOrders) {
        // Passing List1 as parent both appends the item and gives the list its ownership, so
        // clear() frees it.
        auto *item = new QListWidgetItem(number, List1);
        item->setData(Qt::UserRole, key);
    }
}

void frmWOlist::OKButton_Click()
{
    const QListWidgetItem *item = List1->currentItem();
    // Qt's current item may be unselected, so both are checked and nothing opens without a visible
    // choice.
    if (!item || !item->isSelected())
        return;
    WorkOrders::openWorkOrder(item->data(Qt::UserRole).toInt(), this);
}

#include "moc_WorkOrderList.cpp"
