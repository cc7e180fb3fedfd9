/*
 * Builds a dialog that lists stored sales documents and hands back the key of the one picked. The
 * constructor reads the matching records once, copies them into a four-column grid and wires the
 * buttons. Each row carries its document key as hidden data on its first cell, and choose() moves
 * that key into pbInvKey before accepting. A caller runs the dialog and then reads pbInvKey, which
 * stays 0 after Cancel.
 */
#include "sales/ui/DocumentPick.h"

#include "core/Module1.h"
#include "core/TextRoutines.h"
#include "platform/ado/Recordset.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>

DocumentPick::DocumentPick(Sales::SourceKind kind, int customerKey, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("InvoiceList"));
    const QString regim = Sales::sourceRegim(kind);
    setWindowTitle(kind == Sales::SourceKind::Order      ? QStringLiteral("Sales Orders")
                   : kind == Sales::SourceKind::Estimate ? QStringLiteral("Estimates")
                                                         : QStringLiteral("Item Receipts"));
    grdList = new QTableWidget(this);
    grdList->setObjectName(QStringLiteral("grdList"));
    grdList->setColumnCount(4);
    grdList->setHorizontalHeaderLabels({QStringLiteral("Number"), QStringLiteral("Date"),
                                        kind == Sales::SourceKind::Receipt ? QStringLiteral("Vendor")
                                                                           : QStringLiteral("Customer"),
                                        QStringLiteral("Total")});
    grdList->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdList->setSelectionMode(QAbstractItemView::SingleSelection);
    grdList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdList->verticalHeader()->hide();
    grdList->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);

    ado::RecordsetPtr rs = Sales::pickableDocuments(kind, customerKey);
    // The grid keeps items only in rows that exist, so the row count has to be set before the loop
    // fills them.
    grdList->setRowCount(int(rs->RecordCount()));
    int row = 0;
    const QLocale english(QLocale::English);
    // MoveFirst runs only when there is a record; an empty result goes straight to the end test
    // and leaves the grid without rows.
    for (rs->RecordCount() > 0 ? rs->MoveFirst() : void(); !rs->EOF_(); rs->MoveNext(), ++row) {
        auto *number = new QTableWidgetItem(Module1::NzText(rs->value(u"Number")).toString());
        // choose() looks for the key in this column under this role, so the two places must change
        // together.
        number->setData(Qt::UserRole, int(Module1::NzDouble(rs->value(u"DocKey"))));
        grdList->setItem(row, 0, number);
        const QVariant date = rs->value(u"Date");
        grdList->setItem(row, 1, new QTableWidgetItem(date.isNull() ? QString()
                                                                    : date.toDateTime().toString(Module1::DateFormat(true))));
        grdList->setItem(row, 2, new QTableWidgetItem(Module1::NzText(rs->value(u"Party")).toString()));
        // The English locale fixes the separators whatever the system uses: 1234.5 gets a comma
        // for thousands and a point for decimals.
        auto *total = new QTableWidgetItem(
            english.toString(Module1::NzDouble(rs->value(u"Total")), 'f', Module1::AmountDecimals));
        total->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grdList->setItem(row, 3, total);
    }
    grdList->resizeColumnsToContents();
    grdList->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    // With the first row current from the start, Enter right after opening takes the first
    // document listed.
    if (grdList->rowCount() > 0)
        grdList->selectRow(0);
    Q_UNUSED(regim);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setEnabled(grdList->rowCount() > 0);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdOK, &QPushButton::clicked, this, &DocumentPick::choose);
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

// Serves both the OK button and a double click. Without a current row it returns and leaves the
// dialog open.
void DocumentPick::choose()
{
    const int row = grdList->currentRow();
    if (row < 0)
        return;
    // The key is stored before accept(), because accept() ends the dialog and the caller reads
    // pbInvKey next.
    pbInvKey = grdList->item(row, 0)->data(Qt::UserRole).toInt();
    accept();
}
