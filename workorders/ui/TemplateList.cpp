/*
 * Builds two modal windows, each a read-only grid over a QStandardItemModel that its Form_Load
 * fills from the database. The constructors lay out controls and read nothing, so a caller runs
 * Form_Load before showing a window. The template window keeps each record's key in a hidden first
 * column; its delete button reads the key back from there, asks for confirmation, checks for a
 * refusal, deletes and loads again. The order-line window takes an item key and a document kind
 * from public members, which must be set before loading.
 */
#include "workorders/ui/TemplateList.h"

#include "core/DocumentKind.h"
#include "core/Module1.h"
#include "core/Twips.h"
#include "platform/Dialogs.h"
#include "workorders/OrderLines.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Shared grid set-up: whole rows, one at a time, with no typing into cells. Selecting by row lets
// OKButton_Click take the record from the current row, whichever column was clicked.
QTableView *grid(QWidget *parent, QStandardItemModel *model)
{
    auto *view = new QTableView(parent);
    view->setObjectName(QStringLiteral("DataGrid1"));
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

QStandardItem *cell(const QString &text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *item = new QStandardItem(text);
    item->setTextAlignment(align);
    return item;
}

// A null date gives an empty cell; a stored one loses its time, so 5 March 2024 14:30 shows as
// 03/05/2024.
QString dateText(const QVariant &v)
{
    return v.isNull() ? QString() : v.toDateTime().date().toString(QStringLiteral("MM/dd/yyyy"));
}

QString numberText(const QVariant &v, int decimals)
{
    return QLocale::c().toString(v.toDouble(), 'f', decimals);
}

// Up to 15 significant digits without trailing zeros, so 2.50 shows as "2.5" and 3 as "3". Null
// shows as "0".
QString quantityText(const QVariant &v)
{
    return QLocale::c().toString(v.toDouble(), 'g', 15);
}

}

// ---- templates -----------------------------------------------------------------------

frmTemplateList::frmTemplateList(QWidget *parent) : QDialog(parent), m_model(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("frmTemplateList"));
    setWindowTitle(QStringLiteral("Templates"));
    DataGrid1 = grid(this, m_model);
    OKButton = new QPushButton(QStringLiteral("&Delete Template"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    CancelButton = new QPushButton(QStringLiteral("Close"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DataGrid1, 1);
    layout->addLayout(buttons);
    resize(Twips::toPixels(5600), 360);
    connect(OKButton, &QPushButton::clicked, this, &frmTemplateList::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

bool frmTemplateList::Form_Load()
{
    try {
        // The query runs before the model is cleared, so when it fails the rows already on screen
        // stay.
        const ado::QueryResult r = Module1::RequireConnection()->query(
            QStringLiteral("SELECT PKey, TemplateName, FormName FROM Template ORDER BY FormName, TemplateName"));
        // Clearing drops the headings and columns as well as the rows, so the labels, the hidden
        // key column and the widths are all set again on each load.
        m_model->clear();
        m_model->setHorizontalHeaderLabels({QStringLiteral("PKey"), QStringLiteral("Template"), QStringLiteral("Document")});
        for (qsizetype i = 0; i < r.rows; ++i)
            m_model->appendRow({cell(r.value(i, 0).toString()), cell(r.value(i, 1).toString()),
                                cell(r.value(i, 2).toString())});
        // Hidden, but needed: OKButton_Click reads PKey from column 0 and the document name from
        // column 2, so the order of the selected fields must match those positions.
        DataGrid1->setColumnHidden(0, true);
        DataGrid1->setColumnWidth(1, Twips::toPixels(3000));
        DataGrid1->setColumnWidth(2, Twips::toPixels(2000));
        if (m_model->rowCount() > 0)
            DataGrid1->selectRow(0);
        // With no rows there is nothing to delete, so the button goes off until a later load finds
        // some.
        OKButton->setEnabled(m_model->rowCount() > 0);
        return true;
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, QStringLiteral("Templates"));
        return false;
    }
}

// Deletes the current template after a confirmation and a check. Answering No, a refusal or an
// exception each leave the list as it was; a successful delete reloads it.
void frmTemplateList::OKButton_Click()
{
    const QModelIndex current = DataGrid1->currentIndex();
    if (!current.isValid())
        return;
    const int key = m_model->item(current.row(), 0)->text().toInt();
    const QString form = m_model->item(current.row(), 2)->text();
    // DefaultButton2 puts the default on No, so a stray Enter does not delete.
    if (Dialogs::MsgBox(QStringLiteral("Do you really want to delete this template?"),
                        int(Dialogs::YesNo) | Dialogs::Question | Dialogs::DefaultButton2)
        != Dialogs::Yes)
        return;
    try {
        const ado::ConnectionPtr &c = Module1::RequireConnection();
        // Asked before the DELETE: a text that is not empty is the reason the template must stay,
        // and it is shown to the user instead of deleting.
        const QString refusal = WorkOrders::templateDeleteRefusal(*c, key, form);
        if (!refusal.isEmpty()) {
            Dialogs::MsgBox(refusal, Dialogs::Exclamation);
            return;
        }
        c->Execute(QStringLiteral("DELETE FROM Template WHERE PKey=?"), {key});
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, QStringLiteral("Templates"));
        return;
    }
    Form_Load();
    // The index is stale after the reload, but its stored row number still serves to select a
    // neighbour. Deleting row 4 of five leaves rows 0 to 3, and qMin(4, 3) selects row 3. On an
    // emptied list the result is -1, which selects nothing.
    DataGrid1->selectRow(qMin(current.row(), m_model->rowCount() - 1));
}

// ---- order lines of an item -----------------------------------------------------------

frmSalesOrders::frmSalesOrders(QWidget *parent) : QDialog(parent), m_model(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("frmSalesOrders"));
    setWindowTitle(QStringLiteral("Sales orders"));
    DataGrid1 = grid(this, m_model);
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DataGrid1, 1);
    layout->addLayout(buttons);
    resize(Twips::toPixels(7800), 300);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// Loads the lines of pbProductKey. Since pbRegim picks the title, the query and the columns, the
// same window serves purchases and sales.
bool frmSalesOrders::Form_Load()
{
    const std::optional<DocumentKind> documentKind = documentKindFromName(pbRegim);
    // An unknown or empty kind name gives an empty optional, which never equals POrder, so it
    // falls to the sales side.
    const bool purchase = documentKind == DocumentKind::POrder;
    setWindowTitle(purchase ? QStringLiteral("Purchase orders") : QStringLiteral("Sales orders"));
    // Cleared before the query, unlike the template list: after a failed read the grid is empty
    // rather than showing another item's lines.
    m_model->clear();
    try {
        const ado::QueryResult r = WorkOrders::openOrderLines(*Module1::RequireConnection(), pbProductKey, purchase);
        m_model->setHorizontalHeaderLabels(
            purchase ? QStringList{QStringLiteral("POrdNomer"), QStringLiteral("Date"), QStringLiteral("OnOrdered"),
                                   QStringLiteral("UnitPrice"), QStringLiteral("DateRequired")}
                     // The order number's column is named for its heading: the
                     // heading shows the name's words.
                     : QStringList{QStringLiteral("Sales Order"), QStringLiteral("Date"), QStringLiteral("Allocated"),
                                   QStringLiteral("Price")});
        const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
        for (qsizetype i = 0; i < r.rows; ++i) {
            QList<QStandardItem *> row{cell(r.value(i, 0).toString()), cell(dateText(r.value(i, 1))),
                                       cell(quantityText(r.value(i, 2)), right),
                                       cell(numberText(r.value(i, 3), Module1::PriceDecimals), right)};
            // Purchase rows carry a fifth value, the required date, to match their fifth heading;
            // sales rows stop at four.
            if (purchase)
                row << cell(dateText(r.value(i, 4)));
            m_model->appendRow(row);
        }
        // The designed widths, widened where a heading or value needs more.
        DataGrid1->resizeColumnsToContents();
        // Minimum widths in twips for the four columns both kinds share. The fifth purchase column
        // needs none, as grid() stretches the last section over the remaining room.
        const int designed[] = {1500, 1000, 800, 800};
        for (int c = 0; c < 4; ++c)
            DataGrid1->setColumnWidth(c, qMax(DataGrid1->columnWidth(c), Twips::toPixels(designed[c])));
        return true;
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Information, QStringLiteral("frmSalesOrder"));
        return false;
    }
}

#include "moc_TemplateList.cpp"
