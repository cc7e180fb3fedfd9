/*
 * Builds a dialog that offers the documents found for one kind and party, and hands back the key
 * of the one picked. The constructor does all the loading: it reads the rows once, copies them
 * into table items and hides each document's key in its number item. choose() serves both OK and a
 * double click; it moves the key of the current row into pbInvKey and accepts. Cancel only
 * rejects, so pbInvKey keeps its -1 and the caller can read it once the dialog has closed.
 */
#include "payments/ui/PaymentDocumentPick.h"

#include "core/Module1.h"
#include "payments/PaymentDocument.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>

PaymentDocumentPick::PaymentDocumentPick(const QString &regim, int party, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("InvoiceList"));
    // A kind that matches none of the three names is titled as invoices, and its party column is
    // headed Customer.
    setWindowTitle(regim == QLatin1String("Receiver") ? QStringLiteral("Item Receipts")
                   : regim == QLatin1String("Order")  ? QStringLiteral("Sales Orders")
                   : regim == QLatin1String("POrder") ? QStringLiteral("Purchase Orders")
                                                      : QStringLiteral("Invoices"));
    const bool vendor = regim == QLatin1String("Receiver") || regim == QLatin1String("POrder");
    grdList = new QTableWidget(this);
    grdList->setObjectName(QStringLiteral("grdList"));
    grdList->setColumnCount(5);
    grdList->setHorizontalHeaderLabels({QStringLiteral("Number"), QStringLiteral("Date"),
                                        vendor ? QStringLiteral("Vendor") : QStringLiteral("Customer"),
                                        QStringLiteral("Total"), QStringLiteral("Balance Due")});
    grdList->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdList->setSelectionMode(QAbstractItemView::SingleSelection);
    grdList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdList->verticalHeader()->hide();

    const ado::QueryResult rows = Payments::payableDocuments(regim, party);
    grdList->setRowCount(int(rows.rows));
    const QLocale c = QLocale::c();
    for (int row = 0; row < rows.rows; ++row) {
        auto *number = new QTableWidgetItem(Module1::NzText(rows.value(row, 1)).toString());
        // Result column 0 is the key and gets no table column of its own; choose() reads it back
        // from this role. The table therefore runs one column behind the result: number is 1 in
        // the result and 0 here.
        number->setData(Qt::UserRole, int(Module1::NzDouble(rows.value(row, 0))));
        grdList->setItem(row, 0, number);
        // A missing date gives an empty cell.
        const QVariant date = rows.value(row, 2);
        grdList->setItem(row, 1, new QTableWidgetItem(date.isNull() || !date.isValid()
                                                          ? QString()
                                                          : date.toDateTime().date().toString(QStringLiteral("MM/dd/yyyy"))));
        grdList->setItem(row, 2, new QTableWidgetItem(Module1::NzText(rows.value(row, 3)).toString()));
        // The same shift by one applies: table columns 3 and 4 take result columns 4 and 5.
        for (int col : {3, 4}) {
            auto *amount = new QTableWidgetItem(c.toString(Module1::NzDouble(rows.value(row, col + 1)), 'f',
                                                           Module1::AmountDecimals));
            amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grdList->setItem(row, col, amount);
        }
    }
    grdList->resizeColumnsToContents();
    grdList->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    // With a row selected from the start, the default OK button has something to choose at once.
    if (grdList->rowCount() > 0)
        grdList->selectRow(0);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setEnabled(grdList->rowCount() > 0);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdOK, &QPushButton::clicked, this, &PaymentDocumentPick::choose);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(grdList, &QTableWidget::cellDoubleClicked, this, [this] { choose(); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *main = new QVBoxLayout(this);
    main->addWidget(grdList, 1);
    main->addLayout(buttons);
    resize(640, 360);
}

void PaymentDocumentPick::choose()
{
    const int row = grdList->currentRow();
    // Without a current row the dialog stays open and pbInvKey is untouched.
    if (row < 0)
        return;
    // The key has to be stored before accept(), which closes the dialog and lets the caller go on.
    pbInvKey = grdList->item(row, 0)->data(Qt::UserRole).toInt();
    accept();
}
