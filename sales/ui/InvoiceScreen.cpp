// The screen of the sales editor built from the screen template of the
// document's layout template: which header boxes, totals, switches, buttons
// and grid columns show, under which captions, and the switches a new
// document starts with.

#include "sales/SalesScreenLayout.h"
#include "sales/ui/Invoice.h"
#include "sales/ui/SalesLineModel.h"

#include "core/DocumentKind.h"
#include "core/Module1.h"
#include "core/ui/GridColumns.h"
#include "core/ui/ListFillers.h"
#include "core/ui/Module1Widgets.h"
#include "core/Twips.h"
#include "core/CommandRegistry.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "templates/ui/TemplateCombo.h"
#include "templates/ui/frmScreenOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace Sales;

namespace {

// Ties one template row to widgets by their object names. applyScreenRow looks the names up with
// findChild when the row is applied, so a name that finds no widget is skipped and the rest of the
// row still works.
struct RowControls
{
    const char *caption;            // the control that takes the row's caption ("" for none)
    QList<const char *> shown;      // the controls shown and hidden with the row
    // Only the text of this label is set from here. To be shown and hidden with the row it must
    // also stand in shown, as lblLabels(15) does in row 22.
    const char *percentCaption = ""; // a label that takes the caption followed by "%"
};

// Header, totals and buttons by row; controls by object name.
const QHash<int, RowControls> &rowControls()
{
    // The keys are the row numbers of the template text. applyScreenRow asks this map first, then
    // rowColumns, then switchChecks, and stops at the first hit, so a number entered in two maps
    // would reach only the earlier one. With the caption "VAT", row 22 puts "VAT" on lblLabels(16)
    // and "VAT%" on lblLabels(15).
    static const QHash<int, RowControls> map{
        {0, {"lblCaption", {}}},
        {1, {"lblLabels(60)", {}}},
        {2, {"lblLabels(10)", {"txtFields(28)", "txtFields(27)", "txtFields(26)", "txtFields(25)", "txtFields(30)"}}},
        {3, {"lblLabels(5)", {"txtFields(5)", "txtFields(6)", "txtFields(7)", "txtFields(8)", "txtFields(31)"}}},
        {4, {"lblLabels(1)", {}}},
        {5, {"lblLabels(3)", {"txtFields(3)", "Command1"}}},
        {6, {"lblLabels(57)", {"txtFields(32)", "Command2"}}},
        {7, {"lblLabels(27)", {"txtFields(29)"}}},
        {8, {"lblLabels(25)", {"txtFields(22)", "cmdSOrder"}}},
        {9, {"lblLabels(56)", {"txtFields(33)", "Command3"}}},
        {10, {"lblLabels(4)", {"cmbPaymentTerms"}}},
        {11, {"lblLabels(87)", {"cmbFOB"}}},
        {12, {"lblLabels(44)", {"cmbShipVia"}}},
        {13, {"lblLabels(9)", {"txtFields(9)"}}},
        {14, {"lblLabels(2)", {"cmbSalesPerson"}}},
        {15, {"lblLabels(20)", {"txtFields(19)", "cmbComments"}}},
        {16, {"lblLabels(21)", {"cmbGroup"}}},
        {17, {"lblLabels(70)", {"cmbWarehouse"}}},
        {18, {"lblLabels(22)", {"txtFields(21)"}}},
        {19, {"cmdPaid", {"txtPaid"}}},
        {20, {"lblLabels(13)", {"txtFields(13)"}}},
        {21, {"lblLabels(14)", {"txtFields(14)"}}},
        {22, {"lblLabels(16)", {"lblLabels(15)", "txtFields(16)", "txtFields(15)", "cmbTax(1)", "chkFields(0)", "chkFields(1)"}, "lblLabels(15)"}},
        {23, {"lblLabels(23)", {"lblLabels(24)", "txtFields(23)", "txtFields(24)", "cmbTax(2)", "chkFields(5)", "chkFields(6)"}, "lblLabels(24)"}},
        {24, {"lblLabels(17)", {"txtFields(17)"}}},
        {25, {"lblLabels(18)", {"txtFields(18)"}}},
        {35, {"lblLabels(12)", {"lblLabels(11)", "txtFields(12)", "txtFields(11)"}, "lblLabels(11)"}},
        {44, {"lblLabels(0)", {"lblLabels(26)", "txtFields(35)", "cmbCurrency"}}},
        {50, {"cmdEstimate", {}}},
        {51, {"cmdLoadXML", {}}},
        {52, {"cmdReceiving", {}}},
    };
    return map;
}

// Grid columns by row.
const QHash<int, int> &rowColumns()
{
    // The values serve as column numbers of both the model and the grid view, so they must follow
    // the LineCol order of the line model.
    static const QHash<int, int> map{
        {26, LineCol::ProductCode}, {27, LineCol::Description}, {28, LineCol::Taxable}, {29, LineCol::Quantity},
        {30, LineCol::Price},       {31, LineCol::Amount},      {32, LineCol::Serial},  {33, LineCol::Location},
        {34, LineCol::Vendor},      {42, LineCol::Warranty},    {47, LineCol::Tax},
    };
    return map;
}

// The tax switch rows and their check boxes.
const QHash<int, int> &switchChecks()
{
    // The values are chkFields indexes: 0 and 5 switch the two taxes, 1 and 6 the tax on shipping.
    // Row 48 drives check box 8 but is kept out, because its caption is not taken from the
    // template.
    static const QHash<int, int> map{{36, 0}, {37, 5}, {38, 1}, {39, 6}};
    return map;
}

void setCaptionOf(QWidget *w, const QString &caption)
{
    // Push buttons and check boxes both pass the second cast. A widget of another class, such as a
    // line edit, keeps its text.
    if (auto *l = qobject_cast<QLabel *>(w))
        l->setText(caption);
    else if (auto *b = qobject_cast<QAbstractButton *>(w))
        b->setText(caption);
}

}

// Sets one tax switch from a template row: TaxSwitchState weighs the row, whether the document is
// new and the value it holds, then the header and the check box take the result.
void Invoice::applyTaxSwitch(int check, bool on, bool isNew)
{
    // For an index without a box, value() gives null and the header stays untouched as well.
    QCheckBox *box = chkFields.value(check);
    if (!box)
        return;
    // The last branch takes whatever is left, so callers may pass only 0, 1, 5, 6 and 8. A further
    // switch needs a branch of its own, or it would write to TaxShipping2.
    const QString column = check == 8 ? QStringLiteral("PricesIncTax")
                         : check == 0 ? QStringLiteral("CalcTax")
                         : check == 5 ? QStringLiteral("CalcTax2")
                         : check == 1 ? QStringLiteral("TaxShipping")
                                      : QStringLiteral("TaxShipping2");
    // An empty newValue means the header keeps its value; otherwise it is written before the box
    // is set, because the box is read back from the header.
    const SwitchState s = TaxSwitchState(on, isNew, Module1::NzBool(doc.header(column)));
    if (s.newValue)
        doc.setHeader(column, *s.newValue ? 1 : 0);
    // setChecked does not emit clicked, the signal chkFields_Click is wired to, so applying a
    // template starts no recalculation from here.
    box->setChecked(Module1::NzBool(doc.header(column)));
    box->setVisible(s.shown);
    box->setEnabled(s.enabled);
}

// Applies one template row. The row number decides whether it governs header controls, a grid
// column, a tax switch or a plain option; a number known to none of these is ignored.
void Invoice::applyScreenRow(int row, bool on, const QString &caption, bool isNew)
{
    // The result is empty for a name that is no document kind. An empty optional compares unequal
    // to both kinds below, so such a document counts as one that takes orders.
    const std::optional<DocumentKind> documentKind = documentKindFromName(pbRegim);
    if (const auto it = rowControls().constFind(row); it != rowControls().cend()) {
        // Sales orders and sales receipts take no sales order, whatever the row says.
        const bool takesOrders = documentKind != DocumentKind::Order && documentKind != DocumentKind::SaleReceipt;
        // Cleared before the widgets are touched, so the label, txtFields(22) and cmdSOrder are
        // hidden together.
        if (row == 8 && !takesOrders)
            on = false;
        // Rows that govern a single caption, such as 4 or 50, have an empty list and pass straight
        // on.
        for (const char *name : it->shown)
            if (QWidget *w = findChild<QWidget *>(QLatin1String(name)))
                w->setVisible(on);
        if (*it->caption) {
            if (QWidget *w = findChild<QWidget *>(QLatin1String(it->caption))) {
                setCaptionOf(w, caption);
                w->setVisible(on);
            }
        }
        // Only the text changes; showing and hiding was done in the loop above.
        if (*it->percentCaption)
            if (QWidget *w = findChild<QWidget *>(QLatin1String(it->percentCaption)))
                setCaptionOf(w, caption + QLatin1Char('%'));
        // Has to follow the general caption step, since it replaces the caption the template gave
        // to row 0.
        if (row == 0 && pbRMAInv) {
            lblCaption->setText(QStringLiteral("Return Invoice"));
            StatusBar1->setText(QStringLiteral("You have to use negative Quantities for returned items."));
            StatusBar1->setStyleSheet(QStringLiteral("color: rgb(255,0,0); font-weight: bold;"));
        }
        return;
    }
    if (const auto it = rowColumns().constFind(row); it != rowColumns().cend()) {
        // The model can have fewer columns than LineCol names. Caption and visibility are then
        // skipped, but the header switches below are still set.
        if (*it < m_model->columnCount()) {
            // setCaptions takes the whole set, so the present one is read, extended and handed
            // back; passing just this entry would drop the captions of the rows before it.
            QHash<int, QString> captions = m_model->captions();
            captions.insert(*it, caption);
            m_model->setCaptions(captions);
            grdDataGrid->setColumnHidden(*it, !on);
        }
        // These two header columns also feed check boxes 2 and 7 in showTotals. They are written
        // for new and stored documents alike, unlike the tax switches, which take isNew into
        // account.
        if (row == 32)
            doc.setHeader(QStringLiteral("Serialized"), on ? 1 : 0);
        else if (row == 33)
            doc.setHeader(QStringLiteral("ItemLocation"), on ? 1 : 0);
        else if (row == 47 && !doc.lockedColumns.contains(LineCol::Tax))
            doc.lockedColumns.append(LineCol::Tax);
        return;
    }
    if (const auto it = switchChecks().constFind(row); it != switchChecks().cend()) {
        // The caption goes on after the switch is set; the box is looked up once more because
        // applyTaxSwitch accepts a missing one.
        applyTaxSwitch(*it, on, isNew);
        if (QCheckBox *box = chkFields.value(*it))
            box->setText(caption);
        return;
    }
    switch (row) {
    case 40:
        // A ticked box stays in view even when the row is off, so an option that is in force can
        // still be seen and cleared.
        chkCalcPrice->setVisible(on || chkCalcPrice->isChecked());
        break;
    case 43:
        OnlyStockedLocations = on;
        break;
    case 46:
        AddRowAfterScan = on;
        break;
    case 48:
        // Check box 8 keeps the caption from buildTotals, since the row's caption is not used.
        applyTaxSwitch(8, on, isNew);
        break;
    default:
        break;
    }
}

// Takes only the tax switches and the scan option from the template and leaves captions and grid
// columns alone. ApplyScreenTemplate applies the same rows as part of the whole screen.
void Invoice::ApplyTemplateTaxSwitches()
{
    try {
        const std::optional<QString> text = TemplateScreenText(int(doc.headerNumber(QStringLiteral("TemplateKey"))));
        // A text of up to four characters counts as no layout, the same limit as the test for
        // fewer than five in ApplyScreenTemplate.
        if (!text || text->size() <= 4)
            return;
        for (const ScreenRow &r : ReadScreenRows(*text)) {
            // The map turns the row into its check box, so row 37 sets check box 5.
            if (switchChecks().contains(r.row))
                applyTaxSwitch(switchChecks().value(r.row), r.on, pbNew);
            else if (r.row == 48)
                applyTaxSwitch(8, r.on, pbNew);
            else if (r.row == 46)
                AddRowAfterScan = r.on;
        }
    } catch (const std::exception &e) {
        // Rows applied before the failure stay applied.
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::OkOnly | Dialogs::Critical, QStringLiteral("Invoice SetTemplate"));
    }
}

// Rebuilds the screen in layers: the template rows, then the grid settings no template may change,
// then the loaded column widths. The order matters, as each layer overrides the one before.
void Invoice::ApplyScreenTemplate()
{
    const std::optional<DocumentKind> documentKind = documentKindFromName(pbRegim);
    // The old value is kept instead of assuming true, because cmdSettingPro_Click calls this with
    // reacting already off and needs it to stay off. Both ways out put it back.
    const bool was = doc.reacting;
    doc.reacting = false;
    try {
        const int key = int(doc.headerNumber(QStringLiteral("TemplateKey")));
        // Without a template the rows and the fixed grid settings are skipped; the column widths
        // and locationShown are still handled.
        if (key > 0) {
            const std::optional<QString> text = TemplateScreenText(key);
            // A text that is there but too short leaves the screen as it stands, column widths
            // included. No text at all goes on to the fixed grid settings instead.
            if (text && text->size() < 5) {
                // isHidden tells whether the box itself was hidden, as row 17 does. isVisible
                // would also be false while the window is not yet on screen.
                doc.locationShown = !cmbWarehouse->isHidden();
                doc.reacting = was;
                return;
            }
            if (text) {
                // Starting from all columns hidden means a column the template does not mention
                // stays hidden. Captions and locks are cleared too, so nothing of the previous
                // template is left.
                for (int c = 0; c < m_model->columnCount(); ++c)
                    grdDataGrid->setColumnHidden(c, true);
                m_model->setCaptions({});
                doc.lockedColumns.clear();
                for (const ScreenRow &r : ReadScreenRows(*text))
                    applyScreenRow(r.row, r.on, r.caption, pbNew);
            }
            // The fixed grid settings.
            for (int c : {int(LineCol::InvKey), int(LineCol::InvDetKey), int(LineCol::ProductKey),
                          int(LineCol::InvNomer), int(LineCol::OrdDetKey), int(LineCol::Warehouse),
                          int(LineCol::VendorK), int(LineCol::ItemType), int(LineCol::PrintItemsGroup),
                          int(LineCol::Price2), int(LineCol::Amount2)})
                if (c < m_model->columnCount())
                    grdDataGrid->setColumnHidden(c, true);
            // Widths are in twips, 1440 to the inch, so 1200 is 80 pixels at 96 dpi. They are
            // starting widths, since LoadGridColumnWidths runs later.
            const QList<QPair<int, int>> widths = {
                {LineCol::ProductCode, 1640}, {LineCol::Description, 2500}, {LineCol::Taxable, 400},
                {LineCol::Quantity, 1000},    {LineCol::Price, 1200},       {LineCol::Amount, 1200},
                {LineCol::Serial, 1200},      {LineCol::Location, 1200},    {LineCol::Vendor, 1200},
                {LineCol::Warranty, 1200}};
            for (const auto &cw : widths)
                if (cw.first < m_model->columnCount())
                    grdDataGrid->setColumnWidth(cw.first, Twips::toPixels(cw.second));
            // A missing entry reads as "0", and only the number 1 locks the column.
            const bool lockCode = Module1::NzDouble(modINI::ReadIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")),
                                                                         QStringLiteral("CompanyForm"),
                                                                         QStringLiteral("LockItemCode"), QStringLiteral("0")))
                                  == 1;
            // Removing first leaves one entry when locked and none when not, also when there was
            // no template text and the old list was not cleared.
            doc.lockedColumns.removeAll(int(LineCol::ProductCode));
            if (lockCode)
                doc.lockedColumns.append(LineCol::ProductCode);
            if (!doc.lockedColumns.contains(LineCol::Vendor))
                doc.lockedColumns.append(LineCol::Vendor);
            // This column has no row in rowColumns, so hiding all columns above would leave it
            // hidden; an order has it shown, captioned and locked here.
            if (documentKind == DocumentKind::Order && LineCol::AllocStatus < m_model->columnCount()) {
                QHash<int, QString> captions = m_model->captions();
                captions.insert(LineCol::AllocStatus, QStringLiteral("Status"));
                m_model->setCaptions(captions);
                grdDataGrid->setColumnWidth(LineCol::AllocStatus, Twips::toPixels(900));
                grdDataGrid->setColumnHidden(LineCol::AllocStatus, false);
                if (!doc.lockedColumns.contains(LineCol::AllocStatus))
                    doc.lockedColumns.append(LineCol::AllocStatus);
            }
            grdDataGrid->viewport()->update();
        }
        // Stands outside the key test, so a document without a template gets its widths too.
        Module1::LoadGridColumnWidths(grdDataGrid, pbRegim);
    } catch (const std::exception &e) {
        // After the message control goes on below, so locationShown and reacting are set after a
        // failure as well.
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::OkOnly | Dialogs::Critical, QStringLiteral("Invoice SetTetmplate"));
    }
    // The stock check reads the location the screen shows (all locations
    // when it shows none).
    doc.locationShown = !cmbWarehouse->isHidden();
    doc.reacting = was;
}

// Lays the grid out from the check boxes and fixed captions instead of a template. chkFields_Click
// calls it when the Serial or Location box is ticked.
void Invoice::ApplyFixedGridLayout()
{
    // Takes off one override cursor; Qt ignores the call when none is set.
    QGuiApplication::restoreOverrideCursor();
    try {
        for (int c : {int(LineCol::InvDetKey), int(LineCol::InvKey), int(LineCol::ProductKey), int(LineCol::InvNomer),
                      int(LineCol::Vendor), int(LineCol::OrdDetKey), int(LineCol::Warehouse), int(LineCol::VendorK),
                      int(LineCol::TxnLineID)})
            if (c < m_model->columnCount())
                grdDataGrid->setColumnHidden(c, true);
        // Boxes 2 and 7 must exist by now, so buildTotals has to run first. The two columns follow
        // the ticks whatever the template said.
        grdDataGrid->setColumnHidden(LineCol::Serial, !chkFields[2]->isChecked());
        grdDataGrid->setColumnHidden(LineCol::Location, !chkFields[7]->isChecked());
        const QList<QPair<int, int>> widths = {{LineCol::ProductCode, 1640}, {LineCol::Description, 2800},
                                               {LineCol::Taxable, 400},      {LineCol::Quantity, 1000},
                                               {LineCol::Price, 1200},       {LineCol::Amount, 1200},
                                               {LineCol::Serial, 1200},      {LineCol::Location, 1200}};
        for (const auto &cw : widths)
            grdDataGrid->setColumnWidth(cw.first, Twips::toPixels(cw.second));
        // The present captions are extended, so columns not named below, such as Serial, keep
        // theirs.
        QHash<int, QString> captions = m_model->captions();
        captions.insert(LineCol::ProductCode, QStringLiteral("Product Code:"));
        captions.insert(LineCol::Description, QStringLiteral("Description:"));
        captions.insert(LineCol::Taxable, QStringLiteral("Tax:"));
        captions.insert(LineCol::Quantity, QStringLiteral("Quantity:"));
        captions.insert(LineCol::Price, QStringLiteral("Price:"));
        captions.insert(LineCol::Amount, QStringLiteral("Extention:"));
        m_model->setCaptions(captions);
        grdDataGrid->viewport()->update();
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

// Opens the template options for the chosen entry, then fills the combo again, rebuilds the screen
// and recalculates, and finally works out whether the document really changed.
void Invoice::cmdSettingPro_Click()
{
    const int selected = cmbTemplate->currentIndex();
    if (selected < 0)
        return;
    try {
        frmScreenOptions options(this);
        options.pbRegim = pbRegim;
        // The last entry of the combo stands for adding a template and is passed on as key -1; any
        // other entry carries its template key as item data.
        const bool addNew = selected == cmbTemplate->count() - 1;
        options.pbKey = addNew ? -1 : cmbTemplate->itemData(selected).toInt();
        options.pbNew = addNew;
        // Recalculate marks the document changed in any case, so the contents and the mark are
        // kept now and compared at the end.
        const QVariantList before = doc.contents();
        const bool wasChanged = doc.changed;
        options.exec();
        // Stays off until the combo, screen and totals are in step again, so that handlers which
        // test it do not take the rebuilding for the user's choice.
        doc.reacting = false;
        Module1::FillTemplateCombo(cmbTemplate, pbRegim);
        QVariant key = doc.header(QStringLiteral("TemplateKey"));
        // The selection goes by key, since a position in the old list need not fit the newly
        // filled one.
        Module1::SelectComboByKey(cmbTemplate, key);
        ApplyScreenTemplate();
        Recalculate();
        doc.reacting = true;
        // The screen built again changes nothing of the document: only what
        // the options changed in it (the Serial and Location switches, a new
        // document's tax switches and the totals that follow) asks for a save.
        SetChanged(wasChanged || doc.contents() != before);
    } catch (const std::exception &e) {
        // The failure may come while reacting is off. Left so, the check box, tax and currency
        // handlers would return at once from then on.
        doc.reacting = true;
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::OkOnly | Dialogs::Critical, QStringLiteral("Invoice "));
    }
}

// Stores the tax defaults before the properties open, then brings the grid and totals in line with
// the check boxes.
void Invoice::mnuSettingro_Click()
{
    try {
        SaveTaxDefaults();
        // The command name ends in the document's own name, so each kind can register its own
        // form. When none is registered, the steps below still run.
        if (const auto open = CommandRegistry::instance().command(QStringLiteral("frmProperties:") + pbRegim))
            open();
        // Runs the Serial box handler as if it had been clicked, without changing the tick: the
        // header and the column are set from the box again. It does nothing until the document is
        // loaded.
        chkFields_Click(2);
        Recalculate();
    } catch (const std::exception &e) {
        QGuiApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::OkOnly | Dialogs::Critical, QStringLiteral("Invoice "));
    }
}
