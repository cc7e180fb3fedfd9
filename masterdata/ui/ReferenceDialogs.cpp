/*
 * Edits one master data record at a time, with a dialog class for each shape of record. The base
 * dialog owns the record, binds controls to columns and writes an edit into the record as soon as
 * it is made; Save on OK stores it. The derived constructors create the controls, and Form_Load
 * then builds the layout, loads the record, fills the lists and shows the row, so it has to run
 * before the dialog appears. While m_loading is set, changes to the controls do not count as the
 * user's. Values without a column binding travel through beforeSave, chosenParent and extra.
 */
#include "masterdata/ui/ReferenceDialogs.h"

#include "core/ExchangeRate.h"
#include "core/Module1.h"
#include "core/TextRoutines.h"
#include "core/ui/FontSettings.h"
#include "core/ui/ListFillers.h"
#include "core/ui/Module1Widgets.h"
#include "masterdata/ExchangeRateHook.h"
#include "masterdata/ui/EditorWidgets.h"
#include "templates/ui/TemplateCombo.h"
#include "platform/Dialogs.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

using MasterData::ReferenceKind;
using MasterData::ReferenceRecord;
using MasterDataUi::isAddNew;
using MasterDataUi::named;

namespace {

// The text a number column shows.
QString shownValue(const QVariant &v)
{
    // Fifteen significant digits hide binary rounding, so 0.1 appears as 0.1, and the C locale
    // gives a decimal point and no grouping whatever the user's settings: 1234.5 stays 1234.5.
    const QVariant t = Module1::NzText(v);
    if (t.typeId() == QMetaType::Double || t.typeId() == QMetaType::Float)
        return QLocale::c().toString(t.toDouble(), 'g', 15);
    return t.toString();
}

}

// ---- the frame every dialog shares --------------------------------------------

ReferenceDialog::ReferenceDialog(ReferenceKind kind, QWidget *parent)
    : QDialog(parent), record(kind), m_tint(new MasterDataUi::FocusTint(this))
{
    setWindowTitle(record.spec().title);
    form = new QGridLayout;
    form->setColumnStretch(1, 1);
    cmdOK = named(new QPushButton(QStringLiteral("&OK"), this), QStringLiteral("cmdOK"));
    cmdCancel = named(new QPushButton(QStringLiteral("&Cancel"), this), QStringLiteral("cmdCancel"));
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

ReferenceDialog::~ReferenceDialog() = default;

// Runs from Form_Load rather than the constructor, because the derived constructors add their rows
// after the base one has finished. The flag lets Form_Load run again: a widget can hold only one
// layout, and the buttons must not be placed twice.
void ReferenceDialog::finishLayout()
{
    if (m_laidOut)
        return;
    m_laidOut = true;
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    outer->addLayout(buttons);
    // OK and Cancel come last in the tab order, after the dialog's own fields.
    QWidget *last = nullptr;
    // The focus chain is a ring, so the walk ends on coming back to the dialog. The buttons were
    // created before the fields and stand ahead of them; the last field that accepts Tab is
    // remembered and the buttons are moved behind it.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (w != cmdOK && w != cmdCancel && isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
            last = w;
    if (last)
        QWidget::setTabOrder(last, cmdOK);
    QWidget::setTabOrder(cmdOK, cmdCancel);
}

void ReferenceDialog::addRow(const QString &caption, QWidget *field, QWidget *after)
{
    // Read once, before the label goes in: adding the label enlarges the grid, and a second
    // rowCount() would put the field one row below its caption.
    const int row = form->rowCount();
    if (!caption.isEmpty()) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(field);
        form->addWidget(label, row, 0);
    }
    form->addWidget(field, row, 1);
    if (after)
        form->addWidget(after, row, 2);
}

// Creates a box bound to a column. The textEdited signal comes from the user's editing, not from
// setText, so showing a row or copying text into a sibling box does not come back through this
// handler.
QLineEdit *ReferenceDialog::lineBox(const QString &name, const QString &column)
{
    auto *box = named(new QLineEdit(this), name);
    m_lines.append({box, column});
    m_tint->watch(box);
    connect(box, &QLineEdit::textEdited, this, [this, box, column](const QString &text) {
        if (m_loading)
            return;
        if (record.isNumeric(column)) {
            double v = 0;
            // Text that ReadNumber refuses is stored as 0, while the box keeps what was typed.
            record.setNumber(column, MasterData::ReadNumber(text, &v) ? v : 0.0);
        } else {
            record.setValue(column, text);
        }
        // Two boxes may show one column (the payment term's discount).
        for (const auto &[other, c] : std::as_const(m_lines))
            if (other != box && c == column)
                other->setText(text);
        changed();
    });
    return box;
}

// Unlike textEdited, textChanged also fires for setPlainText, so here the m_loading test is what
// keeps showRow from writing the displayed text back into the record.
QPlainTextEdit *ReferenceDialog::textBox(const QString &name, const QString &column)
{
    auto *box = named(new QPlainTextEdit(this), name);
    box->setTabChangesFocus(true);
    m_texts.append({box, column});
    m_tint->watch(box);
    connect(box, &QPlainTextEdit::textChanged, this, [this, box, column] {
        if (m_loading)
            return;
        record.setValue(column, box->toPlainText());
        changed();
    });
    return box;
}

// With an empty column the box is not bound: a click stores nothing and the base showRow leaves it
// alone, so the derived dialog has to fill it and read it. The subtype, sublocation and subaccount
// ticks work this way. A bound box stores 1 or 0.
QCheckBox *ReferenceDialog::checkBox(const QString &name, const QString &caption, const QString &column)
{
    auto *box = named(new QCheckBox(caption, this), name);
    if (!column.isEmpty()) {
        m_checks.append({box, column});
        connect(box, &QCheckBox::toggled, this, [this, column](bool on) {
            if (m_loading)
                return;
            record.setValue(column, on ? 1 : 0);
            changed();
        });
    }
    return box;
}

// Prepares the dialog for showing. False means that an ado::Error stopped the loading and the user
// has already been told. The lists are filled before showRow, because showRow selects entries in
// them by key.
bool ReferenceDialog::Form_Load()
{
    finishLayout();
    m_loading = true;
    try {
        record.Load();
        if (pbNew && record.spec().newPrefix)
            setWindowTitle(QStringLiteral("New ") + record.spec().title);
        fillLists();
        showRow();
    } catch (const ado::Error &e) {
        // Cleared on this path too, otherwise later edits would be ignored.
        m_loading = false;
        Dialogs::MsgBox(e.description(), Dialogs::Critical, record.spec().title);
        return false;
    }
    // The preset follows showRow, which would otherwise overwrite it with the loaded name. setText
    // does not emit textEdited, so the record has to be given the value separately.
    if (m_hasPreset && nameBox) {
        nameBox->setText(m_preset);
        record.setValue(record.spec().nameColumn, m_preset);
    }
    Module1::ApplyFormFont(this);
    m_loading = false;
    pbOK = false;
    if (nameBox)
        nameBox->setFocus();
    return true;
}

// Works before or after Form_Load. Before it, the text is only kept and Form_Load applies it; once
// the record is loaded, it goes to the box and the record at once. An empty text drops the kept
// preset but leaves the box as it is.
void ReferenceDialog::presetName(const QString &text)
{
    m_preset = text;
    m_hasPreset = !text.isEmpty();
    if (record.isLoaded() && nameBox && m_hasPreset) {
        nameBox->setText(text);
        record.setValue(record.spec().nameColumn, text);
    }
}

void ReferenceDialog::showRow()
{
    for (const auto &[box, column] : std::as_const(m_lines)) {
        box->setText(shownValue(record.value(column)));
        // The limit is only lowered here: a box allowing 32767 characters over a column of 50 goes
        // to 50, while one already set to 3 over a column of 10 keeps 3. A column length of 0 or
        // less changes nothing.
        if (const int n = record.maxLength(column); n > 0 && box->maxLength() > n)
            box->setMaxLength(n);
    }
    for (const auto &[box, column] : std::as_const(m_texts))
        box->setPlainText(record.text(column));
    for (const auto &[box, column] : std::as_const(m_checks))
        box->setChecked(Module1::NzBool(record.value(column)));
}

ReferenceRecord::Parent ReferenceDialog::parentOf(const QCheckBox *tick, const QComboBox *list) const
{
    // Stays unchosen when the tick is off, nothing is selected (index -1), the first entry is
    // selected (index 0) or the entry is the one for adding. Key and name are filled only together
    // with chosen.
    ReferenceRecord::Parent p;
    const int i = list->currentIndex();
    // The first entry of the list cannot be made a parent.
    if (tick->isChecked() && i > 0 && !isAddNew(list, i)) {
        p.chosen = true;
        p.key = list->itemData(i).toInt();
        p.fullName = list->itemText(i);
    }
    return p;
}

// beforeSave comes first, since it copies unbound controls into the record that Save is about to
// store. If saving fails, the outcome's message is shown, the box of the column it names gets the
// focus, and the dialog stays open; accept is reached only after a successful save.
void ReferenceDialog::cmdOK_Click()
{
    beforeSave();
    const MasterData::SaveOutcome out = record.Save(chosenParent(), extra());
    if (!out.saved) {
        Dialogs::MsgBox(out.message, out.critical ? int(Dialogs::Critical) : int(Dialogs::OkOnly), out.title);
        for (const auto &[box, column] : std::as_const(m_lines))
            if (column == out.focus)
                box->setFocus();
        return;
    }
    accept();
}

// Edits made so far sit in the record only and are not stored, because Save is not called on this
// path.
void ReferenceDialog::cmdCancel_Click()
{
    pbOK = false;
    pbText.clear();
    reject();
}

// ---- customer, vendor and job types ---------------------------------------------

frmTypeDialog::frmTypeDialog(ReferenceKind kind, QWidget *parent) : ReferenceDialog(kind, parent)
{
    // One class serves vendor, customer and job types; the title, the name column and the choice
    // of list functions depend on the record's kind.
    const QString caption = record.spec().title;
    Text1 = lineBox(QStringLiteral("Text1"), record.spec().nameColumn);
    nameBox = Text1;
    Check2 = checkBox(QStringLiteral("Check2"), QStringLiteral("&Subtype of"), QString());
    Combo1 = named(new QComboBox(this), QStringLiteral("Combo1"));
    Check1 = checkBox(QStringLiteral("Check1"), QStringLiteral("&Inactive"), QStringLiteral("Inactive"));
    m_tint->watch(Combo1);
    // Puts the shortcut into the caption: a title such as "Vendor Type" becomes "Vendor T&ype". A
    // title without " Type" would pass unchanged and have no shortcut.
    addRow(QString(caption).replace(QStringLiteral(" Type"), QStringLiteral(" T&ype")), Text1);
    // rowCount() opens a fresh row for the tick; once the tick is in, the grid has grown and
    // rowCount() - 1 is that same row, which puts the list beside it.
    form->addWidget(Check2, form->rowCount(), 0);
    form->addWidget(Combo1, form->rowCount() - 1, 1);
    form->addWidget(Check1, form->rowCount(), 1);
    Combo1->setMinimumContentsLength(24);
    connect(Check2, &QCheckBox::toggled, this, [this](bool on) { Combo1->setEnabled(on); });
    connect(Combo1, &QComboBox::activated, this, [this](int index) {
        if (m_loading || !isAddNew(Combo1, index))
            return;
        // "<Add new>" adds a parent type and chooses it.
        int key = 0;
        switch (record.kind()) {
        case ReferenceKind::VendorType: Module1::AddNewVendorTypeFromCombo(Combo1, key); break;
        case ReferenceKind::JobType: Module1::AddNewJobTypeFromCombo(Combo1, key); break;
        default: Module1::AddNewCustomerTypeFromCombo(Combo1, key); break;
        }
        // The list is rebuilt so that a new type is in it before its key is looked up. With a key
        // of 0 or less, or one that is not found, nothing stays selected, which parentOf treats as
        // no parent.
        fillParents();
        QVariant k = key;
        if (key <= 0 || Module1::SelectComboByKey(Combo1, k) < 0)
            Combo1->setCurrentIndex(-1);
    });
}

void frmTypeDialog::fillParents()
{
    // Called during Form_Load with the flag already set, and from the add handler with it clear.
    // Restoring the old value keeps the load from losing its protection halfway.
    const bool was = m_loading;
    m_loading = true;
    switch (record.kind()) {
    case ReferenceKind::VendorType: Module1::FillVendorTypeCombo(Combo1); break;
    case ReferenceKind::JobType: Module1::FillJobTypeCombo(Combo1); break;
    default: Module1::FillCustomerTypeCombo(Combo1); break;
    }
    // A type cannot be its own parent.
    if (!pbNew)
        if (const int own = Combo1->findData(pbKey); own >= 0 && !isAddNew(Combo1, own))
            Combo1->removeItem(own);
    m_loading = was;
}

void frmTypeDialog::fillLists()
{
    fillParents();
}

void frmTypeDialog::showRow()
{
    ReferenceDialog::showRow();
    const int parent = int(Module1::NzDouble(record.value(QStringLiteral("Parent"))));
    Check2->setChecked(parent > 0);
    // Set directly as well, because toggled fires only on a change: with the tick already off and
    // no parent, no signal would come and the list would stay enabled.
    Combo1->setEnabled(parent > 0);
    QVariant k = parent;
    if (parent > 0)
        Module1::SelectComboByKey(Combo1, k);
    else
        Combo1->setCurrentIndex(-1);
}

ReferenceRecord::Parent frmTypeDialog::chosenParent() const
{
    return parentOf(Check2, Combo1);
}

// ---- sales tax code ---------------------------------------------------------------

frmSalesTaxCode::frmSalesTaxCode(QWidget *parent) : ReferenceDialog(ReferenceKind::SalesTaxCode, parent)
{
    Text1 = lineBox(QStringLiteral("Text1"), QStringLiteral("TaxCode"));
    Text1->setMaxLength(3);
    Text1->setAlignment(Qt::AlignCenter);
    Text1->setMaximumWidth(Text1->fontMetrics().horizontalAdvance(QStringLiteral("WWWWWW")) + 16);
    nameBox = Text1;
    Text2 = lineBox(QStringLiteral("Text2"), QStringLiteral("Description"));
    Text2->setMaxLength(50);
    Check1 = checkBox(QStringLiteral("Check1"), QStringLiteral("T&axable"), QStringLiteral("Taxable"));
    Check2 = checkBox(QStringLiteral("Check2"), QStringLiteral("&Inactive"), QStringLiteral("InActive"));
    addRow(QStringLiteral("Sales &Tax Code"), Text1);
    addRow(QStringLiteral("&Description"), Text2);
    form->addWidget(Check1, form->rowCount(), 1);
    form->addWidget(Check2, form->rowCount(), 1);
    Text2->setMinimumWidth(Text2->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40);
}

void frmSalesTaxCode::showRow()
{
    ReferenceDialog::showRow();
    // Set again after the base has adjusted the boxes, so the limits are 3 and 50 whatever lengths
    // the record reports.
    Text1->setMaxLength(3);
    Text2->setMaxLength(50);
}

// ---- payment terms -----------------------------------------------------------------

frmPaymentTerms::frmPaymentTerms(QWidget *parent) : ReferenceDialog(ReferenceKind::PaymentTerms, parent)
{
    struct Box
    {
        const char *column;
        const char *before;
        const char *after;
    };
    // The index is the box number used throughout the class: 0 is the name, 1 to 3 belong to the
    // standard terms and 4 to 7 to the date-driven ones. DiscountPct appears twice, as 2 and 6;
    // lineBox keeps the two in step, so 5 typed in one also shows in the other.
    static const Box boxes[8] = {
        {"PaymentTerm", "&Payment Terms", ""},
        {"StdDueDays", "&Net due in", "days"},
        {"DiscountPct", "Discount percantage is", "%"},
        {"StdDiscountDays", "Discount if paid &within", "days"},
        {"DueNextMonthDays", "Due the next month if issued within", "days of due date"},
        {"DayOfMonthDue", "Net due &before the", "th day of month"},
        {"DiscountPct", "Discount percantage is", "%"},
        {"DiscountDayOfMonth", "Discount if paid before the", "th day of month"},
    };
    for (int i = 0; i < 8; ++i) {
        Text1[i] = lineBox(QStringLiteral("Text1_%1").arg(i), QLatin1String(boxes[i].column));
        Label1[i] = named(new QLabel(QLatin1String(boxes[i].before), this), QStringLiteral("Label1_%1").arg(i));
        Label1[i]->setBuddy(Text1[i]);
        if (i > 0) {
            Text1[i]->setAlignment(Qt::AlignRight);
            Text1[i]->setMaximumWidth(Text1[i]->fontMetrics().horizontalAdvance(QStringLiteral("00000000")) + 12);
        }
    }
    nameBox = Text1[0];
    Option1[0] = named(new QRadioButton(QStringLiteral("&Standard"), this), QStringLiteral("Option1_0"));
    Option1[1] = named(new QRadioButton(QStringLiteral("&Date Driven"), this), QStringLiteral("Option1_1"));
    // The radio buttons end up inside two different group boxes, and Qt makes them exclude each
    // other by themselves only within one parent. The button group is what lets choosing one clear
    // the other.
    auto *group = new QButtonGroup(this);
    group->addButton(Option1[0]);
    group->addButton(Option1[1]);
    Check1 = checkBox(QStringLiteral("Check1"), QStringLiteral("Term is &inactive"), QStringLiteral("InActive"));

    form->addWidget(Label1[0], 0, 0);
    form->addWidget(Text1[0], 0, 1, 1, 2);
    auto placeBox = [this](int i, QGridLayout *grid, int row, const char *after) {
        grid->addWidget(Label1[i], row, 0);
        grid->addWidget(Text1[i], row, 1);
        grid->addWidget(new QLabel(QLatin1String(after), this), row, 2);
    };
    auto *standard = new QGroupBox(this);
    auto *sg = new QGridLayout(standard);
    sg->addWidget(Option1[0], 0, 0, 1, 3);
    placeBox(1, sg, 1, boxes[1].after);
    placeBox(2, sg, 2, boxes[2].after);
    placeBox(3, sg, 3, boxes[3].after);
    sg->setColumnStretch(2, 1);
    auto *dated = new QGroupBox(this);
    auto *dg = new QGridLayout(dated);
    dg->addWidget(Option1[1], 0, 0, 1, 3);
    placeBox(5, dg, 1, boxes[5].after);
    placeBox(4, dg, 2, boxes[4].after);
    placeBox(7, dg, 3, boxes[7].after);
    placeBox(6, dg, 4, boxes[6].after);
    dg->setColumnStretch(2, 1);
    form->addWidget(standard, 1, 0, 1, 3);
    form->addWidget(dated, 2, 0, 1, 3);
    form->addWidget(Check1, 3, 0, 1, 3);
    // The date-driven boxes stand on screen as 5, 4, 7, 6, not in index order, and the tab order
    // follows the screen.
    const QList<QWidget *> order = {Text1[0], Option1[0], Text1[1], Text1[2], Text1[3], Option1[1], Text1[5],
                                    Text1[4], Text1[7], Text1[6], Check1};
    for (int i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
    // One connection is enough: the buttons exclude each other, so a switch in either direction
    // toggles the first.
    connect(Option1[0], &QRadioButton::toggled, this, [this] {
        Option1_Click();
        if (!m_loading)
            changed();
    });
}

// Greys out the set that does not apply: with Standard chosen, boxes 1 to 3 are open and 4 to 7
// closed, otherwise the reverse. Closed boxes keep their text, and their values stay in the
// record.
void frmPaymentTerms::Option1_Click()
{
    const bool standard = Option1[0]->isChecked();
    for (int i = 1; i <= 7; ++i) {
        const bool on = i <= 3 ? standard : !standard;
        Text1[i]->setEnabled(on);
        Label1[i]->setEnabled(on);
    }
}

void frmPaymentTerms::showRow()
{
    ReferenceDialog::showRow();
    const bool dated = Module1::NzBool(record.value(QStringLiteral("DateDriven")));
    Option1[dated ? 1 : 0]->setChecked(true);
    // Needed for a date-driven term: on a fresh dialog the first button is already off, so
    // checking the second brings no toggled signal from it, and boxes 1 to 3 would stay enabled.
    Option1_Click();
}

// The radio buttons have no column binding, so the choice enters the record here, immediately
// before Save.
void frmPaymentTerms::beforeSave()
{
    record.setValue(QStringLiteral("DateDriven"), Option1[1]->isChecked() ? 1 : 0);
}

// ---- payment method ------------------------------------------------------------------

frmPaymentMethod::frmPaymentMethod(QWidget *parent) : ReferenceDialog(ReferenceKind::PaymentMethod, parent)
{
    Text1 = lineBox(QStringLiteral("Text1"), QStringLiteral("PaymentMethod"));
    nameBox = Text1;
    Combo1 = named(new QComboBox(this), QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    // Filled before currentTextChanged is connected, as adding to an empty list selects its first
    // entry and would report Cash as a change.
    Combo1->addItems({QStringLiteral("Cash"), QStringLiteral("Check"), QStringLiteral("American Express"),
                      QStringLiteral("Discover"), QStringLiteral("Master Card"), QStringLiteral("Visa"),
                      QStringLiteral("Other")});
    m_tint->watch(Combo1);
    Check1 = checkBox(QStringLiteral("Check1"), QStringLiteral("&Inactive"), QStringLiteral("Inactive"));
    addRow(QStringLiteral("Payment &Method "), Text1);
    addRow(QStringLiteral("Payment &Type"), Combo1);
    form->addWidget(Check1, form->rowCount(), 1);
    // The type is stored as chosen or typed.
    connect(Combo1, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        if (!m_loading)
            record.setValue(QStringLiteral("PaymentType"), text);
    });
}

void frmPaymentMethod::showRow()
{
    ReferenceDialog::showRow();
    // Clearing the selection and then setting the text shows any stored type, including one that
    // is not among the choices.
    Combo1->setCurrentIndex(-1);
    Combo1->setEditText(record.text(QStringLiteral("PaymentType")));
}

// ---- location ---------------------------------------------------------------------------

frmWarehouse::frmWarehouse(QWidget *parent) : ReferenceDialog(ReferenceKind::Warehouse, parent)
{
    static const char *const columns[7] = {"WarehouseName", "Address1", "Address2", "Address3",
                                           "Address4",      "Phone",    "Comments"};
    for (int i = 0; i < 7; ++i)
        Text1[i] = lineBox(QStringLiteral("Text1_%1").arg(i), QLatin1String(columns[i]));
    nameBox = Text1[0];
    // Left unbound: showRow reads the Inactive column into it and beforeSave writes it back.
    Check1 = checkBox(QStringLiteral("Check1"), QStringLiteral("&Inactive"), QString());
    Check2 = checkBox(QStringLiteral("Check2"), QStringLiteral("&Sublocation of"), QString());
    Combo1 = named(new QComboBox(this), QStringLiteral("Combo1"));
    Combo1->setMinimumContentsLength(24);
    m_tint->watch(Combo1);
    addRow(QStringLiteral("&Name"), Text1[0]);
    form->addWidget(Check2, form->rowCount(), 0);
    form->addWidget(Combo1, form->rowCount() - 1, 1);
    addRow(QStringLiteral("&Address"), Text1[1]);
    for (int i = 2; i <= 4; ++i)
        addRow(QString(), Text1[i]);
    addRow(QStringLiteral("&Phone"), Text1[5]);
    addRow(QStringLiteral("Co&mments"), Text1[6]);
    form->addWidget(Check1, form->rowCount(), 1);
    const QList<QWidget *> order = {Text1[0], Check2, Combo1, Text1[1], Text1[2], Text1[3],
                                    Text1[4], Text1[5], Text1[6], Check1};
    for (int i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
    connect(Check2, &QCheckBox::toggled, this, [this](bool on) { Combo1->setEnabled(on); });
    connect(Combo1, &QComboBox::activated, this, [this](int index) {
        if (m_loading || !isAddNew(Combo1, index))
            return;
        // The location being edited is passed along by its key, or 0 when it is new. If key is
        // still 0 or less after the call, nothing stays selected and the location gets no parent.
        int key = 0;
        Module1::AddNewWarehouseFromCombo(Combo1, key, pbNew ? 0 : pbKey, QString());
        if (key <= 0)
            Combo1->setCurrentIndex(-1);
    });
}

void frmWarehouse::fillLists()
{
    Module1::FillWarehouseCombo(Combo1, pbNew ? 0 : pbKey, false);
}

void frmWarehouse::showRow()
{
    ReferenceDialog::showRow();
    Check1->setChecked(Module1::NzBool(record.value(QStringLiteral("Inactive"))));
    const int parent = int(Module1::NzDouble(record.value(QStringLiteral("Parent"))));
    Check2->setChecked(parent > 0);
    Combo1->setEnabled(parent > 0);
    QVariant k = parent;
    if (parent > 0)
        Module1::SelectComboByKey(Combo1, k);
    else
        Combo1->setCurrentIndex(-1);
}

ReferenceRecord::Parent frmWarehouse::chosenParent() const
{
    return parentOf(Check2, Combo1);
}

void frmWarehouse::beforeSave()
{
    record.setValue(QStringLiteral("Inactive"), Check1->isChecked() ? 1 : 0);
}

// ---- shipping method ----------------------------------------------------------------------

frmShipVia::frmShipVia(QWidget *parent) : ReferenceDialog(ReferenceKind::ShipVia, parent)
{
    Text1 = lineBox(QStringLiteral("Text1"), QStringLiteral("ShippingMethod"));
    nameBox = Text1;
    Check1 = checkBox(QStringLiteral("Check1"), QStringLiteral("&Inactive"), QStringLiteral("Inactive"));
    cmbTemplate = named(new QComboBox(this), QStringLiteral("cmbTemplate"));
    cmbTemplate->setMinimumContentsLength(20);
    m_tint->watch(cmbTemplate);
    addRow(QStringLiteral("&Shipping Method "), Text1);
    addRow(QStringLiteral("Assigned invoice &template"), cmbTemplate);
    form->addWidget(Check1, form->rowCount(), 1);
    // Runs for every choice the user makes, not just the adding one. The current template key is
    // passed in, and whatever comes back is stored in the record.
    connect(cmbTemplate, &QComboBox::activated, this, [this](int) {
        if (m_loading)
            return;
        // "<Add new>" opens the screen options editor for a new invoice template.
        QVariant current = record.value(QStringLiteral("TemplateKey"));
        record.setValue(QStringLiteral("TemplateKey"),
                        Module1::AddNewTemplateFromCombo(cmbTemplate, current, QStringLiteral("Invoice"), 0, 0));
    });
}

void frmShipVia::fillLists()
{
    Module1::FillTemplateCombo(cmbTemplate, QStringLiteral("Invoice"));
}

void frmShipVia::showRow()
{
    ReferenceDialog::showRow();
    QVariant k = record.value(QStringLiteral("TemplateKey"));
    Module1::SelectComboByKey(cmbTemplate, k);
}

// ---- currency --------------------------------------------------------------------------------

frmCurrency::frmCurrency(QWidget *parent) : ReferenceDialog(ReferenceKind::Currency, parent)
{
    static const char *const columns[4] = {"CurrName", "CurrCode", "CurrSymbol", "ExchangeRate"};
    static const char *const captions[4] = {"Currency &name", "Currency co&de", "Currency s&ymbol",
                                            "E&xchange Rate"};
    for (int i = 0; i < 4; ++i)
        txtField[i] = lineBox(QStringLiteral("txtField_%1").arg(i), QLatin1String(columns[i]));
    // The code, not the name in box 0, is this dialog's name box, so it gets the first focus and
    // any preset text.
    nameBox = txtField[1];
    txtField[1]->setMaxLength(10);
    txtField[2]->setMaxLength(10);
    txtField[3]->setAlignment(Qt::AlignRight);
    txtComments = textBox(QStringLiteral("txtField_4"), QStringLiteral("Comments"));
    txtComments->setMaximumHeight(txtComments->fontMetrics().lineSpacing() * 4 + 12);
    cmbSymbolPos = named(new QComboBox(this), QStringLiteral("cmbSymbolPos"));
    cmbSymbolPos->addItems({QStringLiteral("Leading"), QStringLiteral("Trailing")});
    m_tint->watch(cmbSymbolPos);
    cmdGetRate = named(new QPushButton(QStringLiteral("&Get rate"), this), QStringLiteral("cmdGetRate"));
    // Otherwise the button would become the default one while it has the focus, and Enter would
    // fetch a rate instead of pressing OK.
    cmdGetRate->setAutoDefault(false);
    for (int i = 0; i < 3; ++i)
        addRow(QLatin1String(captions[i]), txtField[i]);
    addRow(QStringLiteral("Symbol &position"), cmbSymbolPos);
    addRow(QLatin1String(captions[3]), txtField[3], cmdGetRate);
    addRow(QStringLiteral("Co&mments:"), txtComments);
    txtField[0]->setMinimumWidth(txtField[0]->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 36);
    const QList<QWidget *> order = {txtField[0], txtField[1], txtField[2], cmbSymbolPos, txtField[3], cmdGetRate,
                                    txtComments};
    for (int i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
    connect(cmdGetRate, &QPushButton::clicked, this, [this] { cmdGetRate_Click(); });
}

void frmCurrency::showRow()
{
    ReferenceDialog::showRow();
    txtField[1]->setMaxLength(10);
    txtField[2]->setMaxLength(10);
    // Index 0 is Leading and 1 is Trailing; a stored value other than 1 is shown as Leading.
    cmbSymbolPos->setCurrentIndex(Module1::NzDouble(record.value(QStringLiteral("SymbolPos"))) == 1 ? 1 : 0);
    // The home currency's rate and comments are fixed.
    const bool home = !pbNew && Module1::NzDouble(record.value(QStringLiteral("PKey"))) == 1;
    // The home currency is recognised by PKey 1; a new record is not taken for it whatever its
    // key.
    txtField[3]->setEnabled(!home);
    txtComments->setEnabled(!home);
    cmdGetRate->setEnabled(bool(MasterData::exchangeRateDownloader()));
}

MasterData::ReferenceRecord::Extra frmCurrency::extra() const
{
    MasterData::ReferenceRecord::Extra e;
    // The rate is handed over as typed, besides the value lineBox has put into the record, where
    // unreadable text in a numeric column has already become 0.
    e.rateText = txtField[3]->text();
    e.symbolPos = cmbSymbolPos->currentIndex() == 1 ? 1 : 0;
    return e;
}

void frmCurrency::cmdGetRate_Click()
{
    const MasterData::ExchangeRateDownloader &download = MasterData::exchangeRateDownloader();
    if (!download)
        return;
    QString series = MasterData::ExchangeRateSeries;
    QString error;
    const double rate = download(series, QDate::currentDate(), &error);
    // The error text decides, not the number. A fetched rate is only displayed, in the user's own
    // number format; the rate box and the record keep their values.
    if (!error.isEmpty())
        Dialogs::MsgBox(Module1::ExchangeRateFailure(error), Dialogs::Exclamation, QStringLiteral("Get rate"));
    else
        Dialogs::MsgBox(QLocale().toString(rate, 'g', 15));
}

// ---- account ------------------------------------------------------------------------------------

frmAccount::frmAccount(QWidget *parent) : ReferenceDialog(ReferenceKind::Account, parent)
{
    // Account type and parent account are editable lists without a column binding; their text
    // reaches Save through extra().
    cmbAccType = named(new QComboBox(this), QStringLiteral("cmbAccType"));
    cmbAccType->setEditable(true);
    cmbAccType->setInsertPolicy(QComboBox::NoInsert);
    Text1[1] = lineBox(QStringLiteral("Text1_1"), QStringLiteral("AccountNumber"));
    Text1[0] = lineBox(QStringLiteral("Text1_0"), QStringLiteral("Name"));
    nameBox = Text1[1];
    chkSubAcc = checkBox(QStringLiteral("chkSubAcc"), QStringLiteral("&Subaccount of"), QString());
    cmbAccount = named(new QComboBox(this), QStringLiteral("cmbAccount"));
    cmbAccount->setEditable(true);
    cmbAccount->setInsertPolicy(QComboBox::NoInsert);
    cmbAccount->setMinimumContentsLength(24);
    Description = textBox(QStringLiteral("Text1_2"), QStringLiteral("Description"));
    Description->setMaximumHeight(Description->fontMetrics().lineSpacing() * 5 + 12);
    Check2 = checkBox(QStringLiteral("Check2"), QStringLiteral("Account is &inactive"), QString());
    for (QWidget *w : {static_cast<QWidget *>(cmbAccType), static_cast<QWidget *>(cmbAccount)})
        m_tint->watch(w);
    addRow(QStringLiteral("Account &type"), cmbAccType);
    addRow(QStringLiteral("Account N&umber"), Text1[1]);
    addRow(QStringLiteral("Account &Name"), Text1[0]);
    form->addWidget(chkSubAcc, form->rowCount(), 0);
    form->addWidget(cmbAccount, form->rowCount() - 1, 1);
    addRow(QStringLiteral("&Description"), Description);
    form->addWidget(Check2, form->rowCount(), 1);
    // The controls connected to this only report that something changed; their values are
    // collected on OK by extra() and beforeSave().
    auto markChanged = [this] {
        if (!m_loading)
            changed();
    };
    connect(cmbAccType, &QComboBox::currentTextChanged, this, markChanged);
    connect(cmbAccount, &QComboBox::currentTextChanged, this, markChanged);
    connect(Check2, &QCheckBox::toggled, this, markChanged);
    connect(chkSubAcc, &QCheckBox::toggled, this, [this](bool on) {
        cmbAccount->setEnabled(on);
        // Unticking empties the parent text, so extra() does not hand over a leftover parent.
        if (!on)
            cmbAccount->setEditText(QString());
        if (!m_loading)
            changed();
    });
}

void frmAccount::fillLists()
{
    Module1::FillAccountCombo(cmbAccount, true);
    cmbAccType->clear();
    cmbAccType->addItems(MasterData::AccountTypeChoices());
}

void frmAccount::showRow()
{
    ReferenceDialog::showRow();
    const QString type = record.text(QStringLiteral("AccountType"));
    cmbAccType->setCurrentIndex(-1);
    // The type is displayed in split form, and extra() hands over the text as displayed, not as
    // stored.
    cmbAccType->setEditText(type.isEmpty() ? QString() : modFunctions::SplitCamelCase(type));
    // The tick is the reverse of the column: IsActive 1 shows as unticked, and beforeSave turns it
    // round again.
    Check2->setChecked(!Module1::NzBool(record.value(QStringLiteral("IsActive"))));
    const QString parentRef = record.text(QStringLiteral("ParentRef"));
    chkSubAcc->setChecked(!parentRef.isEmpty());
    cmbAccount->setEnabled(!parentRef.isEmpty());
    cmbAccount->setCurrentIndex(-1);
    cmbAccount->setEditText(parentRef);
    // OK waits for the first edit. Signals raised while loading are held back by m_loading and do
    // not reach changed(), which enables it.
    cmdOK->setEnabled(false);
}

MasterData::ReferenceRecord::Extra frmAccount::extra() const
{
    MasterData::ReferenceRecord::Extra e;
    e.accountType = cmbAccType->currentText();
    e.accountSubaccount = chkSubAcc->isChecked();
    e.accountParent = cmbAccount->currentText();
    return e;
}

void frmAccount::beforeSave()
{
    record.setValue(QStringLiteral("IsActive"), Check2->isChecked() ? 0 : 1);
}

// Called by the base's handlers for bound controls as well as by those connected in the
// constructor. One edit is enough, and taking it back does not disable OK again.
void frmAccount::changed()
{
    cmdOK->setEnabled(true);
}

void frmAccount::showEvent(QShowEvent *event)
{
    ReferenceDialog::showEvent(event);
    // Requested on each showing, after the base has handled the event, so the account number has
    // the focus when the dialog appears.
    Text1[1]->setFocus();
}

#include "moc_ReferenceDialogs.cpp"
