// The totals frame of the sales editor: discount, subtotal, shipping, the two
// taxes with their items and switches, fee and total; the option check boxes;
// the tax, customer tax code and currency choices; and the Save command.
#include "sales/ui/Invoice.h"

#include "core/Money.h"

#include "core/Module1.h"
#include "core/Twips.h"
#include "core/ui/GridColumns.h"
#include "core/ui/ListFillers.h"
#include "core/ui/NoticesAfterTyping.h"
#include "core/ui/Module1Widgets.h"
#include "items/MissingItems.h"
#include "items/ui/ProduDet.h"
#include "platform/Dialogs.h"
#include "platform/UserStore.h"
#include "sales/SalesSave.h"
#include "sales/SalesTaxDefaults.h"
#include "sales/SalesTotals.h"
#include "sales/ui/SalesLineModel.h"

#include "workorders/ui/WorkOrderList.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QBoxLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <exception>

using namespace Sales;

namespace {

// Totals boxes and their columns.
const QList<QPair<int, const char *>> totalsColumns = {
    {11, "DiscountProc"}, {12, "Discount"}, {13, "SubTotal"}, {14, "Shipping"}, {15, "TaxRate"}, {16, "Tax"},
    {17, "Total"},        {23, "Tax2"},     {24, "TaxRate2"}, {34, "Fee"},
};
// Check boxes and their columns.
const QList<QPair<int, const char *>> checkColumns = {
    {0, "CalcTax"}, {1, "TaxShipping"}, {2, "Serialized"}, {3, "TOBEPRINTED"}, {4, "Tobeemailed"},
    {5, "CalcTax2"}, {6, "TaxShipping2"}, {7, "ItemLocation"}, {8, "PricesIncTax"}, {9, "ShippingIncTax"},
};
// Starting captions. Template rows 36 to 39 replace those of boxes 0, 5, 1 and 6.
const QMap<int, QString> checkCaptions = {
    {0, QStringLiteral("Calc Tax")},      {1, QStringLiteral("Tax shipping")},   {2, QStringLiteral("Serial ")},
    {3, QStringLiteral("To be printed")}, {4, QStringLiteral("To be e-mailed")}, {5, QStringLiteral("Calc Tax 2")},
    {6, QStringLiteral("Tax shipping 2")}, {7, QStringLiteral("Location ")},     {8, QStringLiteral("Prices inc Tax")},
    {9, QStringLiteral("Shipping inc Tax")},
};

// An index outside the table gives an empty name, so callers must pass one of the check boxes
// listed there.
QString columnOf(int check)
{
    for (const auto &c : checkColumns)
        if (c.first == check)
            return QLatin1String(c.second);
    return {};
}

// Of the boxes in totalsColumns this leaves out 11, 15 and 24, which hold percentages and are
// shown as plain numbers.
bool isAmountBox(int i)
{
    return i == 12 || i == 13 || i == 14 || i == 16 || i == 17 || i == 23 || i == 34;
}

}

// Creates the totals widgets, registers them by index and lays them out in one grid. The tax
// combos, the paid and sold controls, box 18 with its label, label 40 and box 35 are used but not
// created here, so they must exist before the call.
QWidget *Invoice::buildTotals()
{
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame2"));
    auto *g = new QGridLayout(frame);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(2);
    auto box = [this](int i) {
        auto *e = new QLineEdit(this);
        // The name is more than a label: rowControls finds the box by it, so "txtFields(12)" must
        // keep exactly this form.
        e->setObjectName(QStringLiteral("txtFields(%1)").arg(i));
        e->setAlignment(Qt::AlignRight);
        // The events of the box pass through the screen's own event filter first.
        e->installEventFilter(this);
        txtFields.insert(i, e);
        return e;
    };
    auto label = [this](int i, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QStringLiteral("lblLabels(%1)").arg(i));
        lblLabels.insert(i, l);
        return l;
    };
    auto check = [this](int i) {
        auto *c = new QCheckBox(checkCaptions.value(i), this);
        c->setObjectName(QStringLiteral("chkFields(%1)").arg(i));
        chkFields.insert(i, c);
        return c;
    };
    // Gives other methods the way from a box index to its header column; totalsBoxLeft and
    // saveDocument depend on it.
    for (const auto &c : totalsColumns)
        m_boxColumns.insert(c.first, QLatin1String(c.second));

    // Widths are measured in the current font with sample numbers, so the boxes still fit when the
    // font is larger.
    const int rateWidth = fontMetrics().horizontalAdvance(QStringLiteral("000.000")) + 12;
    const int amountWidth = fontMetrics().horizontalAdvance(QStringLiteral("00,000.00")) + 14;
    // Columns: 0 tax item, 1 rate label, 2 rate box, 3 calc switch, 4 shipping
    // switch, 5/6 and 7/8 label and amount.
    auto amount = [g](QWidget *label, QWidget *box, int row, int column) {
        // The box goes one column to the right of its label: a call with row 0 and column 5 fills
        // cells 5 and 6.
        g->addWidget(label, row, column, Qt::AlignRight);
        g->addWidget(box, row, column + 1);
    };
    // The label spans columns 0 and 1, as this row has no tax item in front of the rate.
    g->addWidget(label(11, QStringLiteral("Discount %")), 0, 0, 1, 2, Qt::AlignRight);
    g->addWidget(box(11), 0, 2);
    amount(label(12, QStringLiteral("Discount")), box(12), 0, 5);
    amount(label(13, QStringLiteral("Subtotal")), box(13), 0, 7);
    g->addWidget(cmbTax[1], 1, 0);
    g->addWidget(label(15, QStringLiteral("Tax%")), 1, 1, Qt::AlignRight);
    g->addWidget(box(15), 1, 2);
    g->addWidget(check(0), 1, 3);
    g->addWidget(check(1), 1, 4);
    amount(label(14, QStringLiteral("Shipping")), box(14), 1, 5);
    amount(label(16, QStringLiteral("Tax")), box(16), 1, 7);
    g->addWidget(cmbTax[2], 2, 0);
    g->addWidget(label(24, QStringLiteral("Tax 2 %")), 2, 1, Qt::AlignRight);
    g->addWidget(box(24), 2, 2);
    g->addWidget(check(5), 2, 3);
    g->addWidget(check(6), 2, 4);
    // Kept as a member of its own and not in lblLabels, so SaveTaxDefaults does not collect this
    // caption.
    lblFee = new QLabel(QStringLiteral("Fee"), this);
    lblFee->setObjectName(QStringLiteral("lblFee"));
    amount(lblFee, box(34), 2, 5);
    amount(label(23, QStringLiteral("Tax 2")), box(23), 2, 7);
    // Options of the document.
    chkCalcPrice = new QCheckBox(QStringLiteral("Price=Amnt./ Qty"), this);
    chkCalcPrice->setObjectName(QStringLiteral("chkCalcPrice"));
    auto *options1 = new QHBoxLayout;
    auto *options2 = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{check(9), check(8), chkCalcPrice})
        options1->addWidget(w);
    for (int i : {2, 7, 3, 4})
        options2->addWidget(check(i));
    options1->addStretch(1);
    options2->addStretch(1);
    // The option lines span columns 0 to 4 and so leave the amount columns from 5 on free for the
    // paid and total boxes.
    g->addLayout(options1, 3, 0, 1, 5);
    g->addLayout(options2, 4, 0, 1, 5);
    // Paid, sold, total and balance due join the totals.
    if (auto *frame3 = findChild<QFrame *>(QStringLiteral("Frame3")); frame3 && frame3->layout()) {
        // The widgets leave their old layout before they join the grid. Adding them there makes
        // the totals frame their parent, so hiding Frame3 does not hide them with it.
        for (QWidget *w : std::initializer_list<QWidget *>{cmdPaid, txtPaid, lblLabels[18], txtFields[18], lblLabels[40],
                                                           txtReceived, cmdSold})
            frame3->layout()->removeWidget(w);
        frame3->hide();
    }
    g->addWidget(cmdPaid, 3, 5, Qt::AlignRight);
    g->addWidget(txtPaid, 3, 6);
    amount(label(17, QStringLiteral("Total")), box(17), 3, 7);
    // The received box and its button share a single grid cell, with the box taking the spare
    // width.
    auto *sold = new QHBoxLayout;
    sold->setSpacing(2);
    sold->addWidget(txtReceived, 1);
    sold->addWidget(cmdSold);
    g->addWidget(lblLabels[40], 4, 5, Qt::AlignRight);
    g->addLayout(sold, 4, 6);
    amount(lblLabels[18], txtFields[18], 4, 7);
    QFont bold = txtFields[17]->font();
    bold.setBold(true);
    txtFields[17]->setFont(bold);
    lblLabels[17]->setFont(bold);
    // Rate boxes have a fixed width, while the amount boxes below get just a minimum and can grow
    // with the stretched columns 6 and 8.
    for (int i : {11, 15, 24})
        txtFields[i]->setFixedWidth(rateWidth);
    for (int i : {12, 13, 14, 16, 17, 23, 34, 18})
        txtFields[i]->setMinimumWidth(amountWidth);
    for (QLineEdit *e : {txtPaid, txtReceived})
        e->setMinimumWidth(amountWidth);
    txtFields[35]->setMinimumWidth(rateWidth); // the exchange rate
    // Subtotal and total are results of the calculation and cannot be typed over.
    for (int i : {13, 17})
        txtFields[i]->setReadOnly(true);
    cmbTax[1]->show();
    cmbTax[2]->show();
    // The combos are sized for about seven characters instead of their longest entry, so a long
    // tax item name does not widen the frame.
    for (int i : {1, 2}) {
        cmbTax[i]->setMinimumContentsLength(7);
        cmbTax[i]->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    g->setColumnStretch(0, 1);
    g->setColumnStretch(6, 1);
    g->setColumnStretch(8, 1);
    return frame;
}

// Connects the totals widgets to their handlers and sets the tab order. Needs the boxes from
// buildTotals and the customer tax, currency and cmdUpdate controls to be in place.
void Invoice::wireTotals()
{
    // Every recalculation the document runs (grid edits, items added) shows
    // the new totals.
    doc.recalculate = [this] {
        // Unlike Recalculate, this neither reloads the grid nor marks the document changed; both
        // are left to whoever asked for it.
        recalculateDocument(doc, doc.totals);
        showTotals();
    };
    // Connected to clicked, which setChecked does not emit, so showTotals can set the boxes from
    // the header without running chkFields_Click.
    for (auto it = chkFields.begin(); it != chkFields.end(); ++it) {
        // Copied because the lambda outlives the loop and its iterator.
        const int index = it.key();
        connect(it.value(), &QCheckBox::clicked, this, [this, index] { chkFields_Click(index); });
        it.value()->installEventFilter(this);
    }
    connect(chkCalcPrice, &QCheckBox::clicked, this, [this](bool on) {
        if (!doc.loaded || !doc.reacting)
            return;
        // The option is stored as "Y" or a single blank in the Payment column; showTotals trims
        // the text and compares it with "Y", so the blank reads as off.
        doc.setHeader(QStringLiteral("Payment"), on ? QStringLiteral("Y") : QStringLiteral(" "));
        Recalculate();
    });
    // activated comes from a choice by the user and not from setting the index in code, so filling
    // or selecting in a combo does not count as a choice.
    for (int i : {1, 2})
        connect(cmbTax[i], &QComboBox::activated, this, [this, i](int) { cmbTax_Click(i); });
    connect(cmbTaxCustomer, &QComboBox::activated, this, [this](int) { cmbTaxCustomer_Click(); });
    connect(cmbCurrency, &QComboBox::activated, this, [this](int) { cmbCurrency_Click(); });

    const QList<QWidget *> order = {txtFields[35], txtFields[11], txtFields[12], txtFields[14], cmbTax[1],
                                    txtFields[15],  chkFields[0],  chkFields[1],  txtFields[16], cmbTax[2],
                                    txtFields[24],  chkFields[5],  chkFields[6],  txtFields[23], txtFields[34],
                                    chkFields[9],   chkFields[8],  chkCalcPrice,  chkFields[2],  chkFields[7],
                                    chkFields[3],   chkFields[4],  cmdUpdate};
    // Each call links a neighbouring pair, so the chain must be built from front to back. A widget
    // added to the list gets its place by position alone.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// Copies the header values into the boxes and calculates nothing itself, so it must follow the
// calculation whose results it shows.
void Invoice::showTotals()
{
    // Lets the method be called before a document is open or the boxes are built.
    if (!doc.rs || chkFields.isEmpty())
        return;
    // The amounts are formatted for English whatever the system's regional settings are.
    const QLocale english(QLocale::English);
    for (const auto &c : totalsColumns) {
        QLineEdit *e = txtFields.value(c.first);
        // The box being typed in is left alone, or a recalculation would overwrite the entry. It
        // catches up at the next call after the focus has moved.
        if (!e || e->hasFocus())
            continue;
        const double v = doc.headerNumber(QLatin1String(c.second));
        // Fifteen digits drop the rounding noise of a double: 8.25 shows as "8.25", and 0.1 + 0.2
        // as "0.3".
        const QString t = isAmountBox(c.first) ? Money::amountText(v, english)
                                               : QString::number(v, 'g', 15);
        // Setting an equal text would still move the cursor and drop the selection.
        if (e->text() != t)
            e->setText(t);
    }
    // The balance due follows the same total at every recalculation.
    if (QLineEdit *balance = txtFields.value(18)) {
        const QString t = Money::amountText(doc.headerNumber(QStringLiteral("BalanceDue")), english);
        if (balance->text() != t)
            balance->setText(t);
    }
    for (const auto &c : checkColumns)
        chkFields[c.first]->setChecked(Module1::NzBool(doc.header(QLatin1String(c.second))));
    const bool priceFromAmount = doc.headerText(QStringLiteral("Payment")).trimmed() == QLatin1String("Y");
    chkCalcPrice->setChecked(priceFromAmount);
    // A rate can be typed only while its tax is calculated, so box 15 follows switch 0 and box 24
    // follows switch 5.
    txtFields[15]->setEnabled(chkFields[0]->isChecked());
    txtFields[24]->setEnabled(chkFields[5]->isChecked());
    // The header location and the Location switch of the lines exclude each other: ticking box 7
    // closes the warehouse combo.
    cmbWarehouse->setEnabled(!chkFields[7]->isChecked());
}

// Full recalculation by the user's action: document, grid and totals boxes. It marks the document
// changed in any case, so a caller that must keep the old mark has to set it again, as
// cmdSettingPro_Click does.
void Invoice::Recalculate()
{
    try {
        recalculateDocument(doc, doc.totals);
    } catch (const std::exception &e) {
        // The message would otherwise appear under a wait cursor. The steps below still run, so
        // the screen shows whatever the document now holds.
        QGuiApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
    // The grid is reloaded before the totals are shown, so the lines and the boxes show the same
    // calculation.
    m_model->reload();
    showTotals();
    SetChanged(true);
}

// The smaller step for changes in the totals boxes: it runs the totals calculation alone, without
// reloading the grid or marking the document changed.
void Invoice::CalculateTotals()
{
    try {
        calculateDocumentTotals(doc, doc.totals);
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, QStringLiteral("Invoice "));
    }
    showTotals();
}

// A header box was left: the totals follow the amounts and rates.
void Invoice::totalsBoxLeft(int index, double before)
{
    // The header must hold the new value already when this is called; before is the value from
    // before the edit.
    const double now = doc.headerNumber(m_boxColumns.value(index));
    if (now == before)
        return;
    if (index == 35) {
        // A new rate converts the amounts by old rate / new rate, then
        // recalculates, and marks the document changed. Leaving the box with
        // the rate it had changes nothing, so a saved document's commands
        // still answer the click that left it.
        exchangeRateChanged(doc, before);
        m_model->reload();
        showTotals();
        SetChanged(true);
        return;
    }
    // A new rate first reaches the tax of the lines and then the whole document. In the other
    // order the totals would be built on line taxes of the old rate.
    if (index == 15 || index == 24) {
        recalcDocumentLineTaxes(doc, doc.totals);
        Recalculate();
    } else if (index == 11 || index == 12 || index == 14 || index == 16 || index == 23 || index == 34) {
        // Discount, shipping, the tax amounts and the fee need only the totals. Boxes 13 and 17
        // are missing from the list because they are read-only.
        CalculateTotals();
    }
}

// Recalculate ends in showTotals, which sets box 0 from the header, so the rate box follows the
// stored switch.
void Invoice::chkFields_KeyPress()
{
    try {
        Recalculate();
        txtFields[15]->setEnabled(chkFields[0]->isChecked());
    } catch (const std::exception &e) {
        QGuiApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

// Stores the switch in the header first, then does what that switch calls for: saving and
// reopening, showing a column or recalculating. mnuSettingro_Click also calls it directly with 2.
void Invoice::chkFields_Click(int index)
{
    // Ignores calls while a document is still loading or the screen is being rebuilt.
    if (!doc.loaded || !doc.reacting)
        return;
    try {
        QCheckBox *c = chkFields[index];
        // Must come before the recalculation, which ends by setting the boxes from the header; an
        // unsaved tick would be undone there.
        doc.setHeader(columnOf(index), c->isChecked() ? 1 : 0);
        if (index == 8) {
            // The document is stored and opened again with the other price
            // pair; a refused save leaves the prices as they were.
            SetChanged(true);
            if (!cmdUpdate->isVisible() || !saveDocument()) {
                // Undoes both sides of the switch. After a refused tick the box is still checked,
                // so 0 goes to the header and then the box is cleared. The header comes first
                // because its value is read from the box before that is turned.
                doc.setHeader(columnOf(index), c->isChecked() ? 0 : 1);
                c->setChecked(!c->isChecked());
            }
            // Leaves before the SetChanged at the end, since a successful save has just cleared
            // the mark. After a refused one the mark set above remains.
            return;
        }
        // With lines in the document, turning the tax off clears the stored amount before the
        // recalculation further down.
        if (index == 0 && !c->isChecked() && doc.lineCount() > 0)
            doc.setHeader(QStringLiteral("Tax"), 0);
        if (index == 2 || index == 7) {
            const int column = index == 2 ? LineCol::Serial : LineCol::Location;
            grdDataGrid->setColumnHidden(column, !c->isChecked());
            // Runs only when a box is ticked and the grid has more than nine columns. It sets both
            // the Serial and the Location column from their boxes.
            if (c->isChecked() && m_model->columnCount() > 9)
                ApplyFixedGridLayout();
            if (index == 7)
                cmbWarehouse->setEnabled(!c->isChecked());
        }
        txtFields[15]->setEnabled(chkFields[0]->isChecked());
        txtFields[24]->setEnabled(chkFields[5]->isChecked());
        // Only the switches that bear on tax recalculate; 2, 3, 4 and 7 just mark the document
        // changed.
        if (index == 0 || index == 1 || index == 5 || index == 6 || index == 9)
            Recalculate();
        SetChanged(true);
    } catch (const std::exception &e) {
        QGuiApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

// Handles a choice in either tax combo, where index 1 or 2 names the tax. The last entry opens an
// item form for a new tax item; any other entry is taken by its key. Both ways end in a
// recalculation.
void Invoice::cmbTax_Click(int index)
{
    QComboBox *combo = cmbTax[index];
    if (!doc.reacting || combo->currentIndex() < 0)
        return;
    const QString codeColumn = index == 2 ? QStringLiteral("TaxCode2") : QStringLiteral("TaxCode");
    try {
        // Both the position and the text must match, so an ordinary last item is not taken for the
        // add entry.
        if (combo->currentIndex() == combo->count() - 1 && combo->currentText() == Module1::AddNewEntry) {
            ProduDet item(this);
            item.pbInvKey = -1;
            item.pbNew = true;
            // The flag doubles as the answer of the form: false going in, and read after exec to
            // learn whether the item was stored.
            item.pbNeedSave = false;
            item.pbCustomer = -1;
            item.pbType = 10;
            // Name and rate typed into the combo are carried over to the new item. A rate that is
            // no number becomes 0.
            item.pbNewName = m_taxTypedText;
            item.pbNewPrice = m_taxTypedRate.toDouble();
            bool saved = false;
            int key = 0;
            // When the form cannot load, saved stays false and the case is treated like a
            // cancelled entry.
            if (item.Form_Load()) {
                item.cmdOK->setEnabled(false);
                item.exec();
                saved = item.pbNeedSave;
                key = item.pbInvKey;
            }
            // Cleared whatever the answer, so the next new item does not start with this text.
            m_taxTypedText.clear();
            m_taxTypedRate.clear();
            // Off while the combo is filled and selected by code, and on again once it shows the
            // stored item.
            doc.reacting = false;
            if (saved) {
                qint16 width = 0;
                Module1::FillTaxItemCombo(combo, width);
                // Without a usable key the item the document already had stays: with key 0 and a
                // stored code of 12, item 12 is chosen again.
                taxItemChosen(doc, index, key > 0 ? key : int(doc.headerNumber(codeColumn)));
            } else {
                // A cancelled entry leaves no tax item: the typed text goes and the choice is 0.
                combo->setEditText(QString());
                taxItemChosen(doc, index, 0);
            }
            // Read back from the header, so the combo shows what the document holds and not what
            // was clicked.
            QVariant k = doc.header(codeColumn);
            Module1::SelectComboByKey(combo, k);
            doc.reacting = true;
        } else {
            // An entry without item data gives 0, the same value as a cancelled entry.
            taxItemChosen(doc, index, combo->currentData().toInt());
            combo->setToolTip(combo->currentText());
        }
        // The new rate counts at once: the tax and total boxes never show
        // the amounts of the previous rate.
        Recalculate();
    } catch (const std::exception &e) {
        // The failure may have come between switching reacting off and on; left off, the combos
        // would stop answering.
        doc.reacting = true;
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, QStringLiteral("Invoice cmbTax"));
    }
}

void Invoice::cmbTaxCustomer_Click()
{
    if (!doc.reacting)
        return;
    try {
        // The present code goes in with the combo, and the code to use comes back as the result.
        int key = int(doc.headerNumber(QStringLiteral("TaxCodeCust")));
        const int chosen = Module1::AddNewTaxCodeFromCombo(cmbTaxCustomer, key);
        // Passes on whether the switch of the second tax is on screen. applyTaxSwitch sets that
        // visibility from the template.
        customerTaxCodeChosen(doc, chosen, cmbTaxCustomer->currentText(), chkFields[5]->isVisible());
        Recalculate();
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, QStringLiteral("Invoice TaxCustomer"));
    }
}

// After the currency change the whole header is shown again, not just the totals, and the grid is
// reloaded.
void Invoice::cmbCurrency_Click()
{
    if (!doc.reacting || cmbCurrency->currentIndex() < 0)
        return;
    try {
        currencyChosen(doc, cmbCurrency->currentData().toInt());
        m_model->reload();
        showHeader();
        SetChanged(true);
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, QStringLiteral("Invoice Currency"));
    }
}

// Gathers the captions now on the labels, by label number, and hands them over with the document
// for storing.
void Invoice::SaveTaxDefaults()
{
    if (!doc.rs)
        return;
    try {
        QMap<int, QString> captions;
        for (auto it = lblLabels.begin(); it != lblLabels.end(); ++it)
            captions.insert(it.key(), it.value()->text());
        // The Sales:: is needed: without it the name would mean this method, which hides the free
        // function.
        Sales::SaveTaxDefaults(doc, captions);
    } catch (const std::exception &e) {
        QGuiApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

void Invoice::storeGeometry()
{
    // A minimised window has no useful position or size, so the stored ones are kept.
    if (isMinimized())
        return;
    const QRect g = geometry();
    // Each setting name starts with the document's own name, so each kind of document keeps its
    // own window place. Values are stored in twips: 800 pixels are 12000 at 96 dpi.
    const QList<QPair<const char *, int>> keys = {{"Top", g.y()}, {"Left", g.x()}, {"Width", g.width()}, {"Height", g.height()}};
    for (const auto &k : keys)
        UserStore::SaveSetting(QStringLiteral("Settings"), pbRegim + QLatin1String(k.first),
                               QString::number(Twips::fromPixels(k.second)));
}

// Finishes the waiting checks, gathers what the screen holds into a request and lets SalesSave
// store it; questions and screen work come back through callbacks. Returns true only when the
// document was stored, which chkFields_Click relies on to undo a price switch.
bool Invoice::saveDocument()
{
    // Refuses without a message, so the caller must cope with a plain false.
    if (!doc.saveAllowed)
        return false;
    // A line whose quantity was never typed is checked for the quantity it kept.
    runWaitingStockCheck();
    // What the checks found is seen before the document is stored.
    m_lineNotices->showWaiting();
    SaveRequest request;
    request.numberText = txtFields[1]->text();
    request.customerText = txtCustomNomer->text();
    for (auto it = txtFields.begin(); it != txtFields.end(); ++it) {
        // Passes on only boxes 4 to 20 that have a header column and are marked as changed. Box 12
        // with a typed discount goes along; an untouched one does not.
        const int i = it.key();
        // Boxes left after an edit hold their column's value already; a box
        // still being edited holds what the user typed.
        if (i < 3 || i > 20 || !m_boxColumns.contains(i) || i == 3 || !it.value()->property("changed").toBool())
            continue;
        const QLabel *caption = lblLabels.value(i);
        // A box being edited holds what the user typed; others show the header.
        request.boxes << SaveRequest::Box{i, caption ? caption->text() : QString(), it.value()->text(), m_boxColumns.value(i)};
    }
    // Blanks alone count as empty, both for the location and for the sales order.
    request.locationBlank = cmbWarehouse->currentText().trimmed().isEmpty();
    request.salesOrderBlank = txtFields[22]->text().trimmed().isEmpty();

    // Remembered because storing can load the document again, which loses the current cell. It is
    // -1 when no cell is current.
    const int currentRow = grdDataGrid->currentIndex().row();
    // SalesSave gets the document alone, so the callbacks below are its way to the screen. They
    // must be set before run is called.
    SalesSave s(doc);
    s.ask = [](const QString &text, const QString &title) {
        // The title picks out this question, so it must match to the letter, both trailing blanks
        // included. Its default button is the second one, No, so pressing Enter does not agree by
        // accident.
        if (title == QLatin1String("Edit Payment  "))
            return Dialogs::MsgBox(text, Dialogs::YesNo | Dialogs::Question | Dialogs::DefaultButton2, title) == Dialogs::Yes;
        return Module1::AskYesNo(text, title);
    };
    // Captions with tax defaults, column widths and window place are stored together, when
    // SalesSave asks for it.
    s.storeSettings = [this] {
        SaveTaxDefaults();
        Module1::SaveGridColumnWidths(grdDataGrid, pbRegim);
        storeGeometry();
    };
    s.addMissingProducts = [this] {
        Module1::AddMissingProducts(doc.rsD, QStringLiteral("SalesPrice"), QStringLiteral("UnitPrice"), true);
    };
    // Loads the whole form again from within run, so the grid may have other rows when control
    // returns to this method.
    s.reload = [this] { Form_Load(); };
    s.relatedWorkOrders = [this](const QList<QPair<QString, int>> &list) {
        // One work order: offered for change in its editor. Several: the
        // list of work orders, from which each opens. Without a work-order
        // editor the numbers are only named.
        if (!WorkOrders::workOrderEditorAvailable()) {
            // Each pair holds the number shown to the user first and the key that opens the work
            // order second.
            QStringList numbers;
            for (const auto &w : list)
                numbers << w.first;
            Dialogs::MsgBox(QStringLiteral("You have the related work orders with this invoice.")
                                + QStringLiteral("\r\n") + numbers.join(QStringLiteral(", ")),
                            Dialogs::OkOnly, QString());
            return;
        }
        // Declining the question leaves the work order as it is and does not open the list.
        if (list.size() == 1) {
            if (Module1::AskYesNo(QStringLiteral("You have the related work order #") + list[0].first
                                      + QStringLiteral(" with this invoice.Do you want to change this work order?"),
                                  QStringLiteral("Yes or not")))
                WorkOrders::openWorkOrder(list[0].second, this);
            return;
        }
        frmWOlist window(this);
        window.setWorkOrders(list);
        window.Label1->setText(QStringLiteral("You have the related work orders with this invoice. You can edit them."));
        window.exec();
    };
    // From here each way out must restore the cursor once: the catch block does it for a failure,
    // the line after it for a normal return.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    SalesSave::Outcome outcome;
    try {
        outcome = s.run(request);
    } catch (const std::exception &e) {
        QGuiApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, QStringLiteral("Invoice Update"));
        // Leaves the grid and header as they are; only a save that was refused without an
        // exception shows them again.
        return false;
    }
    QGuiApplication::restoreOverrideCursor();
    // Any outcome but Saved ends here. The screen is shown again from the document, and the focus
    // goes to the box that needs attention.
    if (outcome != SalesSave::Outcome::Saved) {
        m_model->reload();
        showHeader();
        // -2 stands for the customer number, which is not in txtFields; other values are indexes
        // of that map. A value found in neither leaves the focus where it is.
        if (s.focusBox == -2)
            txtCustomNomer->setFocus();
        else if (txtFields.contains(s.focusBox))
            txtFields[s.focusBox]->setFocus();
        return false;
    }
    // Goes back to the row only if it still exists: row 7 in a grid of five lines is dropped.
    if (currentRow >= 0 && currentRow < m_model->rowCount())
        grdDataGrid->setCurrentIndex(m_model->index(currentRow, LineCol::ProductCode));
    SetInitialFocus(true);
    // Comes last, so a change mark set while the form was reloaded or the focus moved does not
    // stay on a document just stored.
    SetChanged(false);
    return true;
}
