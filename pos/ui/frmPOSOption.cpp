/*
 * Builds the options dialog in code, fills its boxes from one section of the settings file and
 * writes them back there on OK. Form_Load has to run after the constructor: it fills the combos,
 * sets the ticks and then raises mLoaded, without which the template combo's handler does nothing.
 * Between loading and OK the values live in the controls alone. Two actions do not wait for OK:
 * Font writes its keys as soon as its dialog is confirmed, and a template added through the combo
 * goes straight into the database.
 */
#include "pos/ui/frmPOSOption.h"

#include "core/CommonDlgRules.h"
#include "core/Module1.h"
#include "core/modFunctions.h"
#include "core/ui/CommonDlg.h"
#include "core/ui/FontSettings.h"
#include "core/ui/ListFillers.h"
#include "core/ui/Module1Widgets.h"
#include "lists/ui/Filter.h"
#include "core/CommandRegistry.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "pos/PosReceipt.h"
#include "pos/PosSettings.h"
#include "templates/ui/TemplateCombo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Reads from the same file and section that cmdOK_Click and cmdFont_Click write to, so a saved
// value comes back at the next Form_Load.
QString iniValue(const QString &key, const QString &fallback)
{
    return modINI::ReadIniValue(Pos::PosSettings::iniFile(), Pos::Section, key, fallback);
}

// Turns a stored text into a tick: a number other than zero ticks the box, while zero or a text
// that is not a number leaves it empty. So both "1" and "-1" tick.
bool ticked(const QString &key, const QString &fallback)
{
    const QString v = iniValue(key, fallback).trimmed();
    return modFunctions::IsNumeric(v) && modFunctions::NumericValue(v) != 0;
}

// Gives the text that Form_Load reads back. The three keys it compares with "1" itself depend on
// exactly this form.
QString box(const QCheckBox *c)
{
    return c->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

// Takes the unfiltered colour from the application's palette and not from the button, whose own
// palette may still hold the green of an earlier call. The background fill follows the same flag,
// so the plain look returns when the filter is gone.
void colourFilterButton(QPushButton *b, bool filtered)
{
    QPalette p = b->palette();
    p.setColor(QPalette::Button, filtered ? QColor(0, 0xC0, 0) : QApplication::palette().color(QPalette::Button));
    b->setPalette(p);
    b->setAutoFillBackground(filtered);
}

}

// Creates the controls, lays them out and connects them, but reads no settings: the boxes stay
// empty until Form_Load. The controls are children of the dialog or of its group box, so Qt
// deletes them with it. The object names repeat the member names, so a control can also be found
// by name.
frmPOSOption::frmPOSOption(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPOSOption"));
    setWindowTitle(QStringLiteral("POS Options"));
    auto combo = [this](const char *name, bool editable) {
        auto *c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setEditable(editable);
        c->setMinimumWidth(220);
        return c;
    };
    auto check = [this](const char *name, const QString &text) {
        auto *c = new QCheckBox(text, this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    auto line = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setAlignment(Qt::AlignRight);
        e->setMaximumWidth(110);
        return e;
    };
    cmbTemplate = combo("cmbTemplate", false);
    cmbWarehouse = combo("cmbWarehouse", false);
    // The one editable combo: a group may be typed that its list does not have, which is why OK
    // saves the text here and a key for the other combos.
    cmbGroup = combo("cmbGroup", true);
    cmbCustomer = combo("cmbCustomer", false);
    chkPreview = check("chkPreview", QStringLiteral("Show Preview before Print"));
    chkDiscount = check("chkDiscount", QStringLiteral("Show Discount"));
    txtDiscount = line("txtDiscount");
    txtAmount = line("txtAmount");
    chkTax = check("chkTax", QStringLiteral("Show Tax"));
    txtTax = line("txtTax");
    chkInclTax = check("chkInclTax", QStringLiteral("Prices include tax  "));
    chkNavigation = check("chkNavigation", QStringLiteral("Increase navigation buttons"));
    chkShowBarCode = check("chkShowBarCode", QStringLiteral("Show Bar Code"));
    chkShowDepartment = check("chkShowDepartment", QStringLiteral("Show Department"));
    chkShowDescription = check("chkShowDescription", QStringLiteral("Show Description"));
    chkCustomer = check("chkCustomer", QStringLiteral("Show the fields Customer and Comments"));
    chkQuantity = check("chkQuantity", QStringLiteral("Allow  enter Quantity after scanning bar codes"));
    chkLogout = check("chkLogout", QStringLiteral("Show  the button Logout"));
    chkRangeEntry = check("chkRangeEntry", QStringLiteral("Show  the button Range Entry"));
    cmdFilter = new QPushButton(QStringLiteral("&Filter"), this);
    cmdFilter->setObjectName(QStringLiteral("cmdFilter"));
    cmdEditTemplate = new QPushButton(QStringLiteral("Edit Template"), this);
    cmdEditTemplate->setObjectName(QStringLiteral("cmdEditTemplate"));
    cmdFont = new QPushButton(QStringLiteral("Font"), this);
    cmdFont->setObjectName(QStringLiteral("cmdFont"));
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Enter is meant for OK. In a QDialog an auto-default button that has the focus takes Enter
    // over, so the loop below switches that off for the other buttons.
    cmdOK->setDefault(true);
    for (QPushButton *b : {cmdFilter, cmdEditTemplate, cmdFont, cmdCancel})
        b->setAutoDefault(false);

    auto *form = new QGridLayout;
    int row = 0;
    // Adds a row with caption and control and moves the shared row counter on, so the rows stand
    // in the order of the calls. The ticks that span three columns use row++ to stay in the same
    // count.
    auto labelled = [&](const QString &text, QWidget *w, QWidget *beside = nullptr) {
        auto *l = new QLabel(text, this);
        l->setBuddy(w);
        form->addWidget(l, row, 0);
        form->addWidget(w, row, 1);
        if (beside)
            form->addWidget(beside, row, 2);
        ++row;
    };
    labelled(QStringLiteral("Template for Receipt"), cmbTemplate, cmdEditTemplate);
    labelled(QStringLiteral("Location of items"), cmbWarehouse);
    labelled(QStringLiteral("Group of receipts"), cmbGroup);
    labelled(QStringLiteral("Default Customer"), cmbCustomer);
    form->addWidget(chkPreview, row++, 0, 1, 3);
    form->addWidget(chkDiscount, row++, 0, 1, 3);
    labelled(QStringLiteral("Discount %"), txtDiscount);
    labelled(QStringLiteral("Use Discount if amount higher than"), txtAmount);
    form->addWidget(chkTax, row++, 0, 1, 3);
    labelled(QStringLiteral("Tax Rate %"), txtTax);
    form->addWidget(chkInclTax, row++, 0, 1, 3);
    // The middle column takes the spare width, so a wider dialog stretches the combos and leaves
    // the captions as they are.
    form->setColumnStretch(1, 1);

    auto *items = new QGroupBox(QStringLiteral("Item List"), this);
    // A layout set on a widget makes that widget the parent of what is added, so the three ticks
    // and the Filter button below move from the dialog into the group box.
    auto *itemsLayout = new QVBoxLayout(items);
    itemsLayout->addWidget(chkShowBarCode);
    itemsLayout->addWidget(chkShowDepartment);
    itemsLayout->addWidget(chkShowDescription);
    itemsLayout->addWidget(cmdFilter, 0, Qt::AlignLeft);

    auto *screen = new QVBoxLayout;
    screen->addWidget(chkNavigation);
    screen->addWidget(chkCustomer);
    screen->addWidget(chkQuantity);
    screen->addWidget(chkLogout);
    screen->addWidget(chkRangeEntry);
    screen->addWidget(items);
    screen->addStretch(1);

    auto *columns = new QHBoxLayout;
    columns->addLayout(form, 3);
    columns->addSpacing(12);
    columns->addLayout(screen, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdFont);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(columns);
    outer->addLayout(buttons);

    // The registry is asked once, here: an editor registered after the dialog was built does not
    // enable the button.
    cmdEditTemplate->setEnabled(CommandRegistry::instance().hasEditor(QLatin1String(TemplateDesignerRequest::editor)));
    // activated comes from a choice by the user, not from setCurrentIndex, so filling the combo or
    // restoring the stored entry does not start the prompt for a new template. It also comes when
    // the current entry is picked again.
    connect(cmbTemplate, &QComboBox::activated, this, [this] { cmbTemplate_Click(); });
    connect(cmdEditTemplate, &QPushButton::clicked, this, &frmPOSOption::cmdEditTemplate_Click);
    connect(cmdFilter, &QPushButton::clicked, this, &frmPOSOption::cmdFilter_Click);
    connect(cmdFont, &QPushButton::clicked, this, &frmPOSOption::cmdFont_Click);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Fills each combo before selecting its stored value, because the selection looks for the key
// among the entries. mLoaded is down meanwhile and goes up as the last step. The fallbacks given
// here are the dialog's defaults, for example a preview that is on and a tax that is off.
void frmPOSOption::Form_Load()
{
    mLoaded = false;
    Module1::FillGroupCombo(cmbGroup, QStringLiteral("Invoice"), QString());
    // The group is stored as text, so it goes into the edit field and needs no matching entry in
    // the list.
    cmbGroup->setEditText(iniValue(QStringLiteral("Group"), QStringLiteral("Cash Sale")));
    Module1::FillWarehouseCombo(cmbWarehouse, 0, false);
    QVariant warehouse = modFunctions::NumericValue(iniValue(QStringLiteral("Warehouse"), QStringLiteral("1")));
    Module1::SelectComboByKey(cmbWarehouse, warehouse);
    Module1::FillTemplateCombo(cmbTemplate, QStringLiteral("SaleReceipt"));
    selectStoredTemplate();
    Module1::FillCustomerCombo(cmbCustomer, 0);
    QVariant customer = modFunctions::NumericValue(iniValue(QStringLiteral("Customer"), QStringLiteral("0")));
    // A stored key that is zero, negative or not in the list leaves the combo empty, and OK then
    // saves 0 for it. The second test clears the combo even if the list has an entry for such a
    // key.
    if (Module1::SelectComboByKey(cmbCustomer, customer) < 0 || customer.toInt() <= 0)
        cmbCustomer->setCurrentIndex(-1);

    chkPreview->setChecked(ticked(QStringLiteral("Preview"), QStringLiteral("1")));
    chkDiscount->setChecked(ticked(QStringLiteral("ShowDiscount"), QStringLiteral("0")));
    txtDiscount->setText(iniValue(QStringLiteral("Discount"), QStringLiteral("0")));
    txtAmount->setText(iniValue(QStringLiteral("AmountDiscount"), QStringLiteral("0")));
    chkTax->setChecked(ticked(QStringLiteral("ShowTax"), QStringLiteral("0")));
    txtTax->setText(iniValue(QStringLiteral("Tax"), QStringLiteral("0")));
    chkInclTax->setChecked(ticked(QStringLiteral("InclTax"), QStringLiteral("0")));
    chkNavigation->setChecked(ticked(QStringLiteral("Navigation"), QStringLiteral("1")));
    chkShowBarCode->setChecked(ticked(QStringLiteral("ShowBarCode"), QStringLiteral("1")));
    chkShowDepartment->setChecked(ticked(QStringLiteral("ShowDepartment"), QStringLiteral("1")));
    chkShowDescription->setChecked(ticked(QStringLiteral("ShowDescription"), QStringLiteral("1")));
    // Compared with the text "1" and not read through ticked, so a stored "-1" leaves this box
    // empty though it would tick the one above. ShowLogout and ShowRangeEntry are read in the same
    // way.
    chkCustomer->setChecked(iniValue(QStringLiteral("ShowCustomer"), QStringLiteral("1")).trimmed() == QLatin1String("1"));
    chkQuantity->setChecked(ticked(QStringLiteral("ShowQuantity"), QStringLiteral("1")));
    chkLogout->setChecked(iniValue(QStringLiteral("ShowLogout"), QStringLiteral("0")).trimmed() == QLatin1String("1"));
    chkRangeEntry->setChecked(iniValue(QStringLiteral("ShowRangeEntry"), QStringLiteral("0")).trimmed() == QLatin1String("1"));

    // The colour shows whether a filter is saved; cmdFilter_Click makes the same test again after
    // its dialog closes.
    colourFilterButton(cmdFilter, !Pos::PosReceipt::savedFilter().isEmpty());
    Module1::ApplyFormFont(this);
    mLoaded = true;
}

// With the focus on Cancel, digits typed or scanned right after opening change none of the boxes.
// Enter still presses OK, because Cancel is not auto-default.
void frmPOSOption::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    cmdCancel->setFocus();
}

// Puts the combo back on the template named in the settings, at loading and when the prompt for a
// new one ends without a new template. A key that is not positive or not in the list gives the
// first entry.
void frmPOSOption::selectStoredTemplate()
{
    // "<Add new>" (the last entry) is never the stored template.
    QVariant key = modFunctions::NumericValue(iniValue(QStringLiteral("Template"), QStringLiteral("0")));
    const int at = key.toInt() > 0 ? Module1::SelectComboByKey(cmbTemplate, key) : -1;
    // With four entries, index 3 is the adding entry: a stored key found at index 2 stays, while
    // -1 or 3 becomes 0. If the adding entry is alone, there is no template to fall back on and
    // the selection is left as it is.
    if ((at < 0 || at == cmbTemplate->count() - 1) && cmbTemplate->count() > 1)
        cmbTemplate->setCurrentIndex(0);
}

// Checks the number boxes before the first write, then stores the keys one by one. It returns true
// only when all of them are stored and the dialog is accepted; otherwise the dialog stays open
// with what the user entered.
bool frmPOSOption::cmdOK_Click()
{
    const QString refusal = Pos::checkNumberBoxes(txtDiscount->text(), txtAmount->text(), txtTax->text());
    if (!refusal.isEmpty()) {
        Dialogs::MsgBox(refusal, Dialogs::Exclamation, QStringLiteral("POS Options"));
        // The refusal is a text and does not tell which box caused it, so the boxes are tested one
        // at a time with "0" in place of the others. With discount 5 and amount "x" the first test
        // passes, the second fails and txtAmount gets the focus. The tax box needs no test, being
        // the one left.
        QLineEdit *wrong = !Pos::checkNumberBoxes(txtDiscount->text(), QStringLiteral("0"), QStringLiteral("0")).isEmpty()
                               ? txtDiscount
                               : (!Pos::checkNumberBoxes(QStringLiteral("0"), txtAmount->text(), QStringLiteral("0")).isEmpty()
                                      ? txtAmount
                                      : txtTax);
        wrong->setFocus();
        wrong->selectAll();
        return false;
    }
    // No selection counts as key 0, which Form_Load reads back as no customer.
    const auto keyOf = [](const QComboBox *c) {
        return c->currentIndex() >= 0 ? c->currentData().toInt() : 0;
    };
    const int warehouse = cmbWarehouse->currentIndex() > 0 ? keyOf(cmbWarehouse) : 1;
    // The key names have to match those that Form_Load reads. The number boxes lose their outer
    // blanks but are otherwise stored as typed.
    const QList<std::pair<QString, QString>> values = {
        {QStringLiteral("Template"), QString::number(keyOf(cmbTemplate))},
        {QStringLiteral("Customer"), QString::number(keyOf(cmbCustomer))},
        {QStringLiteral("Warehouse"), QString::number(warehouse)},
        {QStringLiteral("Group"), cmbGroup->currentText()},
        {QStringLiteral("Preview"), box(chkPreview)},
        {QStringLiteral("ShowDiscount"), box(chkDiscount)},
        {QStringLiteral("Discount"), txtDiscount->text().trimmed()},
        {QStringLiteral("AmountDiscount"), txtAmount->text().trimmed()},
        {QStringLiteral("ShowTax"), box(chkTax)},
        {QStringLiteral("Tax"), txtTax->text().trimmed()},
        {QStringLiteral("InclTax"), box(chkInclTax)},
        {QStringLiteral("Navigation"), box(chkNavigation)},
        {QStringLiteral("ShowBarCode"), box(chkShowBarCode)},
        {QStringLiteral("ShowDepartment"), box(chkShowDepartment)},
        {QStringLiteral("ShowDescription"), box(chkShowDescription)},
        {QStringLiteral("ShowCustomer"), box(chkCustomer)},
        {QStringLiteral("ShowQuantity"), box(chkQuantity)},
        {QStringLiteral("ShowLogout"), box(chkLogout)},
        {QStringLiteral("ShowRangeEntry"), box(chkRangeEntry)},
    };
    // The first write that fails ends the loop. Keys ahead of it in the list are already in the
    // file by then, and another OK writes the whole list again.
    for (const auto &[key, value] : values)
        if (!modINI::WriteIniValue(Pos::PosSettings::iniFile(), Pos::Section, key, value)) {
            Dialogs::MsgBox(QStringLiteral("The settings file %1 cannot be written.").arg(Pos::PosSettings::iniFile()),
                            Dialogs::Critical, QStringLiteral("POS Options"));
            return false;
        }
    accept();
    return true;
}

// Acts on the last entry alone, the one for adding; another choice just stays selected until OK.
// It asks for a name, checks that it is free, inserts the template, refills the combo and selects
// the new entry. The Template setting itself still changes on OK only.
void frmPOSOption::cmbTemplate_Click()
{
    if (!mLoaded || cmbTemplate->currentIndex() != cmbTemplate->count() - 1)
        return;
    try {
        const QString name = Dialogs::InputBox(QStringLiteral("Enter a name  of the new printing template for Sales receipts "),
                                               QStringLiteral("New  Template for cash sale receipts"))
                                 .trimmed();
        // A name that is empty after trimming counts as giving up, and the combo must leave the
        // adding entry, which is no template.
        if (name.isEmpty()) {
            selectStoredTemplate();
            return;
        }
        const ado::ConnectionPtr &conn = Module1::RequireConnection();
        // The count looks at the name alone, so a name held by another kind of template or by an
        // inactive one is refused too.
        if (conn->scalar(QStringLiteral("select count(*) from Template where TemplateName = ?"), {name}).toInt() > 0) {
            Dialogs::MsgBox(QStringLiteral("This  Name is already in use.") + QLatin1Char('\r')
                            + QStringLiteral(" Please use another Name."));
            selectStoredTemplate();
            return;
        }
        // The FormName is the same kind that the refill below asks for.
        conn->Execute(QStringLiteral("INSERT INTO Template (TemplateName, FormName, Inactive) VALUES (?, 'SaleReceipt', 0)"),
                      {name});
        // Keeps this handler quiet while the list is rebuilt. The catch block raises the flag
        // again, since an error in between would otherwise leave the adding entry dead for as long
        // as the dialog is open.
        mLoaded = false;
        Module1::FillTemplateCombo(cmbTemplate, QStringLiteral("SaleReceipt"));
        // MatchFixedString compares the whole text without regard to case.
        cmbTemplate->setCurrentIndex(cmbTemplate->findText(name, Qt::MatchFixedString));
        mLoaded = true;
    } catch (const std::exception &e) {
        mLoaded = true;
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, QStringLiteral("POS Options"));
    }
}

// Hands the key of the selected template to the registered designer, with this dialog as the
// owner. Without a selection, or on the adding entry, there is no template to open and nothing
// happens.
void frmPOSOption::cmdEditTemplate_Click()
{
    const int chosen = cmbTemplate->currentIndex();
    if (chosen < 0 || chosen == cmbTemplate->count() - 1)
        return;
    TemplateDesignerRequest r;
    r.pbRegim = QStringLiteral("Sale Receipt");
    r.currentForm = r.pbRegim;
    r.catalogueKind = QStringLiteral("SaleReceipt");
    r.key = cmbTemplate->currentData().toInt();
    r.owner = this;
    CommandRegistry::instance().openEditor(r);
    // Takes one override cursor off, in case opening the editor left a wait cursor; Qt does
    // nothing when none is set.
    QApplication::restoreOverrideCursor();
}

// exec returns when the filter dialog closes, and the button's colour is then taken from the saved
// filter, whichever way the dialog was left.
void frmPOSOption::cmdFilter_Click()
{
    Filter dialog(QStringLiteral("ProductListPOS"), this);
    dialog.Form_Load();
    dialog.exec();
    colourFilterButton(cmdFilter, !Pos::PosReceipt::savedFilter().isEmpty());
}

// Fills the font dialog from the settings and stores the choice at once. With CancelError on, a
// cancel can arrive as the DialogCancelled exception; the test of flags covers a return without
// one. The new font is not applied to this dialog here.
void frmPOSOption::cmdFont_Click()
{
    try {
        CommonDlg dlg(this);
        dlg.CancelError = true;
        // Bold and italic are kept as the words True and False, unlike the 1 and 0 of the tick
        // boxes. Case does not matter, and a different text counts as off.
        dlg.FontBold = iniValue(QStringLiteral("FontBold"), QStringLiteral("False")).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
        dlg.FontItalic = iniValue(QStringLiteral("FontItalic"), QStringLiteral("False")).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
        // With no stored name the application's font is offered, and Arial when that is empty as
        // well.
        dlg.FontName = iniValue(QStringLiteral("FontName"), Module1::FontName.isEmpty() ? QStringLiteral("Arial") : Module1::FontName);
        // The size is cut to a whole number: a stored 8.25 is offered as 8.
        dlg.FontSize = int(modFunctions::NumericValue(iniValue(QStringLiteral("FontSize"), QStringLiteral("8"))));
        dlg.FontCharSet = int(modFunctions::NumericValue(iniValue(QStringLiteral("FontCharset"), QStringLiteral("1"))));
        dlg.FontColor = qint32(modFunctions::NumericValue(iniValue(QStringLiteral("ForeColor"), QStringLiteral("0"))));
        dlg.hOwner = this;
        dlg.ShowFont();
        if (dlg.flags == 0)
            return; // cancelled: nothing is written
        const auto write = [](const QString &key, const QString &value) {
            modINI::WriteIniValue(Pos::PosSettings::iniFile(), Pos::Section, key, value);
        };
        write(QStringLiteral("FontName"), dlg.FontName);
        write(QStringLiteral("FontSize"), QString::number(dlg.FontSize));
        write(QStringLiteral("FontCharset"), QString::number(dlg.FontCharSet));
        write(QStringLiteral("ForeColor"), QString::number(dlg.FontColor));
        write(QStringLiteral("FontBold"), dlg.FontBold ? QStringLiteral("True") : QStringLiteral("False"));
        write(QStringLiteral("FontItalic"), dlg.FontItalic ? QStringLiteral("True") : QStringLiteral("False"));
    } catch (const CommonDlgRules::DialogCancelled &) {
        // Cancelled: nothing is written.
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::OkOnly, QStringLiteral("Error Message"));
    }
}

#include "moc_frmPOSOption.cpp"
