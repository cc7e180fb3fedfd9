/*
 * Runs one query when the dialog is built and copies its rows into a read-only grid; no further
 * data is fetched while the dialog is open. Each row carries its order key as hidden data on its
 * first cell, and choose() takes it from there into pbInvKey before closing the dialog.
 */
#include "purchasing/ui/POrderPick.h"

#include "core/Module1.h"
#include "core/TextRoutines.h"
#include "purchasing/PurchaseShared.h"
#include "purchasing/ReceivePOrder.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>

POrderPick::POrderPick(int vendorKey, int currentKey, QWidget *parent) : QDialog(parent), pbCustomer(vendorKey)
{
    setObjectName(QStringLiteral("InvoiceList"));
    setWindowTitle(QStringLiteral("Purchase Orders"));
    grdList = new QTableWidget(this);
    grdList->setObjectName(QStringLiteral("grdList"));
    grdList->setColumnCount(4);
    grdList->setHorizontalHeaderLabels(
        {QStringLiteral("Number"), QStringLiteral("Date"), QStringLiteral("Vendor"), QStringLiteral("Total")});
    grdList->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdList->setSelectionMode(QAbstractItemView::SingleSelection);
    grdList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdList->verticalHeader()->hide();

    const ado::QueryResult r = Purchasing::pickableOrders(vendorKey);
    grdList->setRowCount(int(r.rows));
    const QLocale english(QLocale::English);
    // Row 0 stays the selection when currentKey is not among the rows, as with the default of -1.
    int current = 0;
    for (int row = 0; row < int(r.rows); ++row) {
        const int key = int(Purchasing::poNumber(r.value(row, 0)));
        if (key == currentKey)
            current = row;
        auto *number = new QTableWidgetItem(Purchasing::poText(r.value(row, 1)));
        // The visible number is text from another column of the result, so the key from column 0
        // travels separately in the item's user data.
        number->setData(Qt::UserRole, key);
        grdList->setItem(row, 0, number);
        QVariant date = r.value(row, 2);
        if (date.typeId() == QMetaType::QString) // a database file keeps dates as ISO text
            date = QDateTime::fromString(date.toString(), Qt::ISODate);
        // A missing date, or text that does not parse as one, leaves the cell empty.
        grdList->setItem(row, 1, new QTableWidgetItem(date.isNull() || !date.isValid()
                                                          ? QString()
                                                          : date.toDateTime().toString(Module1::DateFormat(true))));
        grdList->setItem(row, 2, new QTableWidgetItem(Purchasing::poText(r.value(row, 3))));
        // The English locale fixes the separators whatever the system's language: with two
        // decimals, 1234.5 reads 1,234.50.
        auto *total = new QTableWidgetItem(
            english.toString(Purchasing::poNumber(r.value(row, 4)), 'f', Module1::AmountDecimals));
        total->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grdList->setItem(row, 3, total);
    }
    grdList->resizeColumnsToContents();
    grdList->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    if (grdList->rowCount() > 0)
        grdList->selectRow(current);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    // With no orders listed there is nothing to accept, and no cell to double-click either, so OK
    // stays disabled.
    cmdOK->setEnabled(grdList->rowCount() > 0);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdOK, &QPushButton::clicked, this, &POrderPick::choose);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(grdList, &QTableWidget::cellDoubleClicked, this, [this] { choose(); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *main = new QVBoxLayout(this);
    main->addWidget(grdList, 1);
    main->addLayout(buttons);
    resize(560, 360);
}

void POrderPick::choose()
{
    const int row = grdList->currentRow();
    if (row < 0)
        return;
    // Set before accept(), so that the key is in place when exec() returns to the caller.
    pbInvKey = grdList->item(row, 0)->data(Qt::UserRole).toInt();
    accept();
}
