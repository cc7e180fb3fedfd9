// What the item receipt editor shows through the receipt's screen template,
// and what leaves it: preview, print, e-mail and item labels of the stored
// receipt.

#include "purchasing/ui/Receiver.h"
#include "core/DocumentOutputs.h"
#include "purchasing/ui/ReceiverLineModel.h"

#include "core/Module1.h"
#include "core/Twips.h"
#include "core/ui/GridColumns.h"
#include "core/ui/ListFillers.h"
#include "core/ui/Module1Widgets.h"
#include "core/CommandRegistry.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "purchasing/PurchaseShared.h"
#include "rendering/ui/LabelCommands.h"
#include "rendering/ui/PreviewCommands.h"
#include "sales/SalesLabels.h"
#include "sales/SalesScreenLayout.h"
#include "templates/ui/TemplateCombo.h"
#include "templates/ui/frmScreenOptions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>

using namespace Purchasing;

namespace {

// The widgets that one row of a screen template governs. They are held as object names and looked
// up when the row is applied, so a name with no matching widget is simply skipped.
struct RecvRowControls
{
    const char *caption;              // takes the row's caption ("" for none)
    QList<const char *> shown;        // shown and hidden with the row
    const char *percentCaption = "";  // takes the caption followed by "%"
};

// Header, totals and buttons by row; controls by object name.
const QHash<int, RecvRowControls> &recvRowControls()
{
    // The keys are the row numbers of the template text. A widget may stand in two rows:
    // chkFields_0 belongs to the tax row 22 and to its own row 36, so the one applied last
    // decides. With 22 off and a later 36 on, it ends up visible.
    static const QHash<int, RecvRowControls> map{
        {0, {"Label1", {}}},
        // The vendor number box stays whatever the row says; the vendor's
        // name and its picker button go with the label.
        {1, {"lblVendor", {"txtCompanyName", "cmdVendor"}}},
        {2, {"lblTerms", {"cmbPaymentTerms"}}},
        {3, {"lblBill", {"txtFields_5"}}},
        {4, {"lblNumber", {}}},
        {5, {"lblDate", {"txtFields_3", "cmdCalendar3"}}},
        {6, {"lblReceived", {"txtFields_23", "cmdCalendar23"}}},
        {7, {"lblPOrder", {"txtFields_7", "cmdPOrder"}}},
        {8, {"lblReference", {"txtFields_9"}}},
        {15, {"lblComments", {"txtFields_19"}}},
        {16, {"lblGroup", {"cmbGroup"}}},
        {17, {"lblLocation", {"cmbWarehouse"}}},
        {18, {"lblNotes", {"txtFields_21"}}},
        {19, {"cmdPaid", {"txtPaid"}}},
        {20, {"lblSubTotal", {"txtFields_13"}}},
        {21, {"lblShipping", {"txtFields_14"}}},
        {22, {"lblTax", {"lblTaxRate", "txtFields_16", "txtFields_15", "chkFields_0", "chkFields_1"}, "lblTaxRate"}},
        {24, {"lblTotal", {"txtFields_17"}}},
        {25, {"lblBalance", {"txtFields_18"}}},
        {35, {"lblDiscount", {"lblDiscountProc", "txtFields_12", "txtFields_11"}, "lblDiscountProc"}},
        {36, {"chkFields_0", {}}},
        {38, {"chkFields_1", {}}},
        {44, {"lblCurrency", {"lblRate", "txtFields_24", "cmbCurrency"}}},
    };
    return map;
}

// Grid columns by row.
const QHash<int, int> &recvRowColumns()
{
    // These rows govern a grid column instead of widgets. Apart from these and the control rows
    // above, applyScreenRow() knows only row 46.
    static const QHash<int, int> map{
        {26, RecvCol::ProductCode}, {27, RecvCol::Description},   {28, RecvCol::Taxable},  {29, RecvCol::ToDayReceiv},
        {30, RecvCol::ReceivPrice}, {31, RecvCol::Extention},     {32, RecvCol::Serial},   {33, RecvCol::WarehouseName},
        {34, RecvCol::FullName},    {42, RecvCol::Warranty},      {43, RecvCol::Costs},
    };
    return map;
}

// Captions go to labels and also to buttons and check boxes, such as cmdPaid and chkFields_0,
// which share no text setter with QLabel. Another kind of widget, or null, is left alone.
void recvSetCaption(QWidget *w, const QString &caption)
{
    if (auto *l = qobject_cast<QLabel *>(w))
        l->setText(caption);
    else if (auto *b = qobject_cast<QAbstractButton *>(w))
        b->setText(caption);
}

QString recvIni()
{
    return ProgramFolder::file(QStringLiteral("Kestrova.ini"));
}

QString recvText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

}

// ---- screen template ------------------------------------------------------------

void Receiver::applyScreenRow(int row, bool on, const QString &caption)
{
    if (const auto it = recvRowControls().constFind(row); it != recvRowControls().cend()) {
        // The adjustment keeps the vendor, terms, bill, order and payment
        // controls hidden whatever the template says.
        const bool receiptOnly = row == 1 || row == 2 || row == 3 || row == 7 || row == 19 || row == 25;
        // For an adjustment, row 1 switched on in the template still gives false here. Its caption
        // is set all the same, but the controls stay hidden.
        const bool show = on && !(receiptOnly && doc.adjustment());
        for (const char *name : it->shown)
            if (QWidget *w = findChild<QWidget *>(QLatin1String(name)))
                w->setVisible(show);
        if (QWidget *w = findChild<QWidget *>(QLatin1String(it->caption))) {
            recvSetCaption(w, caption);
            w->setVisible(show);
        }
        // The default is an empty string, not null, so testing its first character is enough. For
        // row 22 with the caption "Tax", lblTax reads "Tax" and lblTaxRate reads "Tax%"; its
        // visibility was already set with the row's other widgets.
        if (*it->percentCaption)
            if (QWidget *w = findChild<QWidget *>(QLatin1String(it->percentCaption)))
                recvSetCaption(w, caption + QLatin1Char('%'));
        return;
    }
    if (const auto it = recvRowColumns().constFind(row); it != recvRowColumns().cend()) {
        // setCaptions() replaces the whole table, so the present headings are copied and one is
        // added. Passing only the new one would lose those of the rows applied before.
        QHash<int, QString> captions = m_model->captions();
        captions.insert(*it, caption);
        m_model->setCaptions(captions);
        grdDataGrid->setColumnHidden(*it, !on);
        // Showing the serial or location column is also a switch stored in the document's header,
        // so applying a template can alter the document. The blocker keeps the check box from
        // signalling its handlers while it is brought into line with the header.
        if (row == 32) {
            doc.setHeader(QStringLiteral("Serialized"), on ? 1 : 0);
            const QSignalBlocker quiet(chkFields[2]);
            chkFields[2]->setChecked(on);
        } else if (row == 33) {
            doc.setHeader(QStringLiteral("ItemLocation"), on ? 1 : 0);
            const QSignalBlocker quiet(chkFields[3]);
            chkFields[3]->setChecked(on);
        }
        return;
    }
    // This row has neither a widget nor a column; it only sets a flag. Row numbers not known here
    // are ignored.
    if (row == 46)
        AddRowAfterScan = on;
}

// Rebuilds the screen in a fixed order: the template's rows, the columns that stay hidden, default
// widths, the adjustment's exceptions, and the stored widths at the end. Later steps override
// earlier ones, so moving one changes the result. Errors are shown here and not passed on to the
// caller.
void Receiver::ApplyScreenTemplate()
{
    try {
        const int key = int(doc.headerNumber(QStringLiteral("TemplateKey")));
        // Without a template key the present layout stays. With a key but no screen text, the rows
        // are skipped while the fixed settings below still apply.
        if (key > 0) {
            if (const std::optional<QString> text = Sales::TemplateScreenText(key)) {
                // Everything is hidden and the headings are cleared first, so a column the new
                // template does not mention stays hidden and keeps no heading from the template
                // before.
                for (int c = 0; c < m_model->columnCount(); ++c)
                    grdDataGrid->setColumnHidden(c, true);
                m_model->setCaptions({});
                for (const Sales::ScreenRow &r : Sales::ReadScreenRows(*text)) {
                    applyScreenRow(r.row, r.on, r.caption);
                    // A return to the vendor says so on every line of the template.
                    if (pbRMA) {
                        Label1->setText(QStringLiteral("Return Items "));
                        StatusBar1->showMessage(QStringLiteral("You have to use negative Quantities for returned items."));
                        StatusBar1->setStyleSheet(QStringLiteral("color: rgb(255,0,0); font-weight: bold;"));
                    }
                }
            }
            // The fixed settings of the grid.
            for (int c : {int(RecvCol::RecDetKey), int(RecvCol::ProductKey), int(RecvCol::ReceiverNomer), int(RecvCol::Quantity),
                          int(RecvCol::Received), int(RecvCol::POrdKey), int(RecvCol::POrdDetKey), int(RecvCol::UnitPrice),
                          int(RecvCol::ItemType), int(RecvCol::PrintItemsGroup), int(RecvCol::Warehouse),
                          int(RecvCol::Customer)})
                grdDataGrid->setColumnHidden(c, true);
            // The column is touched only if the model has that many columns.
            if (RecvCol::TxnLineID < m_model->columnCount())
                grdDataGrid->setColumnHidden(RecvCol::TxnLineID, true);
            // Widths are given in twips, 1440 to the inch: 1200 is 80 pixels at 96 dots per inch.
            const QList<QPair<int, int>> widths = {
                {RecvCol::ProductCode, 1640}, {RecvCol::Description, 2800}, {RecvCol::Taxable, 400},
                {RecvCol::ToDayReceiv, 1000}, {RecvCol::ReceivPrice, 1200}, {RecvCol::Extention, 1200},
                {RecvCol::Serial, 1200},      {RecvCol::WarehouseName, 1200}, {RecvCol::FullName, 1200},
                {RecvCol::Warranty, 1000}};
            for (const auto &w : widths)
                grdDataGrid->setColumnWidth(w.first, Twips::toPixels(w.second));
            grdDataGrid->horizontalHeader()->setFont([this] {
                QFont f = grdDataGrid->horizontalHeader()->font();
                f.setBold(true);
                return f;
            }());
        }
        // Must follow the template block, which hides Received among its fixed settings and may
        // give Label1 the caption of row 0.
        if (doc.adjustment()) {
            Label1->setText(QStringLiteral("Adjustment"));
            grdDataGrid->setColumnHidden(RecvCol::Received, false);
            // Wide enough for its heading.
            QFont bold = grdDataGrid->horizontalHeader()->font();
            bold.setBold(true);
            // Measured in bold, as the heading is drawn, with 12 pixels to spare. A plain font
            // would give too small a width and cut the text.
            const int heading = QFontMetrics(bold).horizontalAdvance(QStringLiteral("On Hand(before change)")) + 12;
            grdDataGrid->setColumnWidth(RecvCol::Received, std::max(Twips::toPixels(1000), heading));
        }
        grdDataGrid->viewport()->update();
        // Comes last so that the widths it loads are not overwritten by the defaults above.
        Module1::LoadGridColumnWidths(grdDataGrid, pbRegim);
    } catch (const std::exception &e) {
        Dialogs::MsgBox(recvText(e), Dialogs::OkOnly | Dialogs::Critical, QStringLiteral("Receiver "));
    }
}

// Switches the receipt to the template picked in the combo box. It does nothing until the form is
// ready and a record set is open, which also stops calls that arrive while the form is being
// filled.
void Receiver::templateChosen()
{
    if (!doc.FormReady || !doc.rs)
        return;
    // Off for the length of the switch, so a signal raised by the combo box or the layout on the
    // way returns at the guard above.
    doc.FormReady = false;
    try {
        QVariant key = doc.header(QStringLiteral("TemplateKey"));
        const int chosen = Module1::AddNewTemplateFromCombo(cmbTemplate, key, pbRegim, 0, 0);
        // A result of zero or less leaves the receipt with the template it had, and that one is
        // applied again.
        if (chosen > 0)
            doc.setHeader(QStringLiteral("TemplateKey"), chosen);
        ApplyScreenTemplate();
        doc.CalculateTotals();
        showTotals();
    } catch (const std::exception &e) {
        Dialogs::MsgBox(recvText(e), Dialogs::OkOnly | Dialogs::Critical, QStringLiteral("Receiver "));
    }
    // Placed after the catch so the form becomes ready again after a failure too; left off, every
    // later choice would be ignored.
    doc.FormReady = true;
    doc.SetChanged(true);
}

void Receiver::cmdOptions_Click()
{
    try {
        frmScreenOptions options(this);
        options.pbRegim = pbRegim;
        const int chosen = cmbTemplate->currentIndex();
        // The last entry of the list stands for adding a template, and no selection is treated the
        // same way. With four entries, index 3 or -1 asks for a new one with key -1, while 0 to 2
        // open the chosen template.
        const bool addNew = chosen < 0 || chosen == cmbTemplate->count() - 1;
        options.pbKey = addNew ? -1 : cmbTemplate->itemData(chosen).toInt();
        options.pbNew = addNew;
        // The contents and the changed flag are taken before the dialog opens, because applying
        // the template and totalling afterwards can write to the document and set the flag.
        const QVariantList before = Purchasing::documentContents(doc.rs, doc.rsD);
        const bool wasChanged = doc.changed;
        options.exec();
        // Refilling the combo box must not pass for a choice by the user, so templateChosen() is
        // held off until the screen is rebuilt.
        doc.FormReady = false;
        Module1::FillTemplateCombo(cmbTemplate, pbRegim);
        QVariant key = doc.header(QStringLiteral("TemplateKey"));
        Module1::SelectComboByKey(cmbTemplate, key);
        ApplyScreenTemplate();
        doc.CalculateTotals();
        showTotals();
        doc.FormReady = true;
        // The screen built again changes nothing of the document: only what
        // the options changed in it (a switch the document keeps of a column
        // shown, and the totals that follow) asks for a save.
        doc.SetChanged(wasChanged || Purchasing::documentContents(doc.rs, doc.rsD) != before);
    } catch (const std::exception &e) {
        // The failure may have come while the flag was off, so it is set again before the message
        // appears.
        doc.FormReady = true;
        Dialogs::MsgBox(recvText(e), Dialogs::OkOnly | Dialogs::Critical, QStringLiteral("Receiver "));
    }
}

void Receiver::mnuPageOptions_Click()
{
    // Each step goes on after a failing one, which is reported.
    try {
        doc.SaveSettings();
    } catch (const std::exception &e) {
        report(recvText(e));
    }
    try {
        // The properties window is found by name in the registry, one entry for each pbRegim. If
        // none is registered, the step is passed over without a message.
        if (const auto open = CommandRegistry::instance().command(QStringLiteral("frmProperties:") + pbRegim))
            open();
    } catch (const std::exception &e) {
        report(recvText(e));
    }
    try {
        if (doc.rs) {
            doc.LoadTaxDefaults();
            showHeader();
            // The column follows chkFields[2], the box that row 32 of the template also sets. It
            // is read after showHeader() has refreshed the form.
            grdDataGrid->setColumnHidden(RecvCol::Serial, !chkFields[2]->isChecked());
            doc.CalculateTotals();
            showTotals();
        }
    } catch (const std::exception &e) {
        report(recvText(e));
    }
}

// ---- output -------------------------------------------------------------------------

void Receiver::cmdPreview_Click()
{
    // Works from the stored receipt, so one without a key yet is ignored, as is one without a
    // vendor. Printing and e-mailing ask only for the key.
    if (!doc.rs || doc.headerNumber(QStringLiteral("Vendor")) <= 0 || doc.pbReceiverKey <= 0)
        return;
    // The current line is noted before the preview opens and put back at the end, after a failure
    // too.
    const int line = currentLine();
    try {
        Rendering::PreviewRequest request;
        request.pbRegim = pbRegim;
        request.PrintKeys = {qint32(doc.pbReceiverKey)};
        request.PrintNumbers = {doc.headerText(QStringLiteral("ReceiverNomer"))};
        request.pbPrint = false;
        request.owner = this;
        if (optTemplate->isChecked())
            Rendering::openTemplatePreview(request);
        else
            Rendering::openFixedPreview(request);
    } catch (const std::exception &e) {
        // The error may have left a wait cursor set, which would then hang over the message. Qt
        // ignores the call when no override cursor is active.
        QApplication::restoreOverrideCursor();
        report(recvText(e));
    }
    setCurrentLine(line);
}

void Receiver::cmdPrint_Click()
{
    if (!Module1::ConnectionAlive(QStringLiteral("Receiver Print")))
        return;
    if (!doc.rs || doc.pbReceiverKey <= 0)
        return;
    const int chosen = cmbTemplate->currentIndex();
    // The last entry adds a template and has no layout to print, so it is refused just like an
    // empty selection.
    if (chosen < 0 || chosen == cmbTemplate->count() - 1) {
        Dialogs::MsgBox(QStringLiteral("Select Template"), Dialogs::OkOnly, QStringLiteral("Print"));
        return;
    }
    const int line = currentLine();
    try {
        Rendering::PreviewRequest request;
        request.pbRegim = pbRegim;
        request.PrintKeys = {qint32(doc.pbReceiverKey)};
        request.PrintNumbers = {doc.headerText(QStringLiteral("ReceiverNomer"))};
        request.pbPrint = false;
        // Read from the ini file on each print, under the entry named by pbRegim and with "0" as
        // the default. Spaces around the value are dropped; only "1" skips the preview, so "yes"
        // or "true" still opens it.
        request.pbPrintWithoutPreview =
            modINI::ReadIniValue(recvIni(), QStringLiteral("PrintWithoutPreview"), pbRegim, QStringLiteral("0")).trimmed()
            == QLatin1String("1");
        request.owner = this;
        Rendering::openTemplatePreview(request);
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        report(recvText(e));
    }
    setCurrentLine(line);
}

void Receiver::cmdEmail_Click()
{
    if (!Module1::ConnectionAlive(QStringLiteral("Receiver load")))
        return;
    // A receipt not stored yet has no key to send and is passed over without a message.
    if (!doc.rs || doc.pbReceiverKey <= 0)
        return;
    // An adjustment goes out as a receipt.
    DocumentOutput::emailDocument(QStringLiteral("Receiver"), doc.pbReceiverKey, QString(), QString(), {qint64(doc.pbReceiverKey)},
                           this);
}

// Prints item labels for the receipt's lines. Choice 0 takes the selected lines, 1 takes all, and
// any other number takes those with a quantity.
void Receiver::printProductLabels(int choice)
{
    if (doc.lineCount() == 0)
        return;
    try {
        const QModelIndex current = grdDataGrid->currentIndex();
        // A row outside the document's lines counts as no current line, marked by -1.
        const int line = current.isValid() && current.row() < doc.lineCount() ? current.row() : -1;
        QList<int> selected;
        // The selection lists cells, not rows: three selected cells in row 4 must add that row
        // once, or its label would be asked for three times.
        for (const QModelIndex &i : grdDataGrid->selectionModel()->selectedIndexes())
            if (!selected.contains(i.row()))
                selected << i.row();
        QList<Sales::LabelLine> lines;
        lines.reserve(doc.lineCount());
        // Each line is passed on, in grid order, whatever the choice. The selected rows and the
        // current line are positions in this list, so leaving lines out here would shift them.
        for (int row = 0; row < doc.lineCount(); ++row)
            lines << Sales::LabelLine{qint32(doc.lineNumber(row, QStringLiteral("ProductKey"))),
                                      Module1::NzText(doc.lineValue(row, QStringLiteral("ProductCode"))).toString(),
                                      doc.lineNumber(row, QStringLiteral("ToDayReceiv"))};
        const Sales::LabelKeys keys = Sales::ProductLabelKeys(
            lines,
            choice == 0   ? Sales::LabelChoice::Selected
            : choice == 1 ? Sales::LabelChoice::All
                          : Sales::LabelChoice::WithQuantity,
            selected, line);
        Rendering::PreviewRequest request;
        // The request is for products, so its keys are those of the items and not of the receipt.
        request.pbRegim = QStringLiteral("Product");
        request.PrintKeys = keys.PrintKeys;
        request.PrintNumbers = keys.PrintNumbers;
        request.PrintQuantities = keys.PrintQuantities;
        request.ShowQty = keys.ShowQty;
        request.owner = this;
        // The current line is set before the preview opens; the selection that comes with it is
        // cleared afterwards.
        if (line >= 0)
            setCurrentLine(line);
        Rendering::openLabelPreview(request);
        // No line stays selected after a label command.
        grdDataGrid->selectionModel()->clearSelection();
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        // The selection is cleared here as well, because the throw skipped the call above.
        grdDataGrid->selectionModel()->clearSelection();
        report(recvText(e));
    }
}
