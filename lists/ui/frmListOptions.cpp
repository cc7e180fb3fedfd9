/*
 * Lets the user choose which columns a list shows and what their heads read. The widgets are built
 * once for every possible row index; showRows then copies the rows of options into them and
 * placeRows lays out just the visible ones. OK runs the other way: takeRows copies the widgets
 * back into options, which then does its own OK step. The form name has to be in pbRegim before
 * Form_Load, and the caller learns the outcome from pbNeedSave. One command per list form name
 * opens the dialog.
 */
#include "lists/ui/frmListOptions.h"

#include "core/Module1.h"
#include "core/ui/FontSettings.h"
#include "core/CommandRegistry.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

frmListOptions::frmListOptions(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmListOptions"));
    setWindowTitle(QStringLiteral("List Options"));
    Label1 = new QLabel(QStringLiteral("Product List Options"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = Label1->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.2);
    Label1->setFont(big);
    Label2 = new QLabel(QStringLiteral("You can show, hide columns and edit column headers."), this);
    Label2->setObjectName(QStringLiteral("Label2"));

    // Two columns of rows, filled again with the shown rows (placeRows).
    auto *grid = new QGridLayout;
    m_grid = grid;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    const QList<int> &indexes = ListOptions::rowIndexes();
    // The first 15 positions go to the left pair of grid columns and the rest to the right pair:
    // position 16 lands in row 1, columns 2 and 3. This is a starting layout, since placeRows lays
    // the grid out again.
    for (int position = 0; position < indexes.size(); ++position) {
        const int i = indexes.at(position);
        auto *check = new QCheckBox(QStringLiteral("Check1"), this);
        check->setObjectName(QStringLiteral("Check1_%1").arg(i));
        check->setMinimumWidth(150);
        auto *text = new QLineEdit(this);
        text->setObjectName(QStringLiteral("Text1_%1").arg(i));
        text->setMinimumWidth(150);
        // Both maps are keyed by the row's own index, not by its position, because Row::index is
        // what the other methods look widgets up by.
        Check1.insert(i, check);
        Text1.insert(i, text);
        grid->addWidget(check, position % 15, position < 15 ? 0 : 2);
        grid->addWidget(text, position % 15, position < 15 ? 1 : 3);
        // clicked fires for the user's clicks but not for setChecked, so showRows has to set the
        // enabled state of the head box itself.
        connect(check, &QCheckBox::clicked, this, [this, i] { Check1_Click(i); });
    }
    grid->setColumnMinimumWidth(1, 150);
    grid->setColumnMinimumWidth(3, 150);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);

    auto *main = new QVBoxLayout(this);
    main->addWidget(Label1);
    main->addWidget(Label2);
    main->addLayout(grid, 1);
    main->addLayout(buttons);

    // The catch keeps an exception from leaving a Qt slot. A failed save never reaches accept, so
    // the dialog stays open with the user's entries.
    connect(OKButton, &QPushButton::clicked, this, [this] {
        try {
            OKButton_Click();
        } catch (const std::exception &e) {
            Dialogs::MsgBox(QString::fromUtf8(e.what()));
        }
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void frmListOptions::Form_Load()
{
    options.Form_Load();
    options.Form_Activate();
    showRows();
    // Runs after the rows are filled in and placed.
    Module1::ApplyFontSettings(this);
}

void frmListOptions::showRows()
{
    Label1->setText(options.title);
    // Hidden rows are filled too, because takeRows later reads every row back from its widgets.
    for (const ListOptions::Row &r : options.rows) {
        QCheckBox *check = Check1.value(r.index);
        QLineEdit *text = Text1.value(r.index);
        check->setText(r.caption);
        check->setChecked(r.checked);
        text->setText(r.head);
        text->setEnabled(r.checked);
        check->setVisible(r.visible);
        text->setVisible(r.visible);
    }
    placeRows();
}

void frmListOptions::placeRows()
{
    // The shown rows in order, half of them on the left, without gaps for
    // the rows the list does not use.
    QList<int> shown;
    for (const ListOptions::Row &r : options.rows)
        if (r.visible)
            shown << r.index;
    // Every pair is taken out of the grid before any is added again, so no widget keeps an old
    // cell. removeWidget neither hides nor deletes: the unused pairs remain children of the
    // dialog, hidden by showRows.
    for (int i : ListOptions::rowIndexes()) {
        m_grid->removeWidget(Check1.value(i));
        m_grid->removeWidget(Text1.value(i));
    }
    // Rounds up, so the left side gets the extra row. With 5 shown rows half is 3: k = 0 to 2 fill
    // rows 0 to 2 on the left, and k = 3 starts again at row 0 in column 2.
    const int half = int(shown.size() + 1) / 2;
    for (int k = 0; k < shown.size(); ++k) {
        const int column = k < half ? 0 : 2;
        m_grid->addWidget(Check1.value(shown.at(k)), k < half ? k : k - half, column);
        m_grid->addWidget(Text1.value(shown.at(k)), k < half ? k : k - half, column + 1);
    }
    // Tab order follows the rows: check box, then its head.
    QWidget *previous = nullptr;
    for (int i : shown) {
        if (previous)
            setTabOrder(previous, Check1.value(i));
        setTabOrder(Check1.value(i), Text1.value(i));
        previous = Text1.value(i);
    }
    // previous is null only when no row is shown; otherwise it is the last head box, and the chain
    // goes on to OK and Cancel.
    if (previous) {
        setTabOrder(previous, OKButton);
        setTabOrder(OKButton, CancelButton);
    }
    adjustSize();
}

// Copies the widgets back into options. Hidden rows come back with the values showRows gave them,
// and the head of an unchecked row is kept although its box is disabled.
void frmListOptions::takeRows()
{
    options.title = Label1->text();
    for (ListOptions::Row &r : options.rows) {
        r.checked = Check1.value(r.index)->isChecked();
        r.head = Text1.value(r.index)->text();
    }
}

void frmListOptions::Check1_Click(int index)
{
    if (QCheckBox *check = Check1.value(index))
        Text1.value(index)->setEnabled(check->isChecked());
}

void frmListOptions::OKButton_Click()
{
    // Must come first, since options knows nothing of the user's edits until they are copied back.
    takeRows();
    options.OKButton_Click();
    accept();
}

// The result of exec is not used: pbNeedSave is a reference into options and tells whether there
// was something to save. Form_Load runs before exec, so when it throws the window is never shown
// and the exception goes to the caller. Without an owner the active window becomes the parent.
bool showListOptions(const QString &formName, QWidget *owner)
{
    frmListOptions dialog(owner ? owner : QApplication::activeWindow());
    dialog.pbRegim = formName;
    dialog.Form_Load();
    dialog.exec();
    return dialog.pbNeedSave;
}

void registerListOptions()
{
    // The form names of the lists with column options; errors of the
    // dialog go to the list that opened it.
    for (const char *name : {"InvoiceList", "OrderList", "EstimateList", "SaleReceiptList", "WorkOrderList", "TransferList",
                             "AdjustmentList", "CustomerRMAList", "POrderList", "ReceiverList", "PaymentList", "PaymentVenList",
                             "ProductList", "CustomerList", "VendorList"}) {
        const QString form = QString::fromLatin1(name);
        // form is captured by value, because the command runs long after this loop has ended.
        CommandRegistry::instance().registerCommand(QStringLiteral("frmListOptions:") + form,
                                                    [form] { showListOptions(form, nullptr); });
    }
}

#include "moc_frmListOptions.cpp"
