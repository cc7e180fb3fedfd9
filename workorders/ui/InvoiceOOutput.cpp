// What the work order and transfer editor shows through the document's screen
// template, and what leaves it: preview, print, e-mail, the print settings,
// the screen-template editor and product labels of the stored document.

#include "workorders/ui/InvoiceO.h"
#include "core/DocumentOutputs.h"
#include "workorders/ui/WorkOrderLineModel.h"

#include "core/Module1.h"
#include "core/Twips.h"
#include "core/ui/GridColumns.h"
#include "core/ui/Module1Widgets.h"
#include "core/CommandRegistry.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "rendering/ui/PreviewCommands.h"
#include "sales/SalesScreenLayout.h"
#include "templates/ui/TemplateCombo.h"
#include "templates/ui/frmScreenOptions.h"

#include <QApplication>
#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

using namespace WorkOrders;

namespace {

QString woOutputError(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// Grid columns by screen-template row.
const QHash<int, int> &woRowColumns()
{
    // Built on the first call and shared afterwards. A row absent from this map has no grid
    // column. Serial (32) and Location (33) do more than show a column: applyScreenRow also writes
    // a header flag for each.
    static const QHash<int, int> map{
        {26, WoCol::ProductCode}, {27, WoCol::Description}, {28, WoCol::Taxable}, {29, WoCol::Quantity},
        {30, WoCol::UnitPrice},   {31, WoCol::Extention},   {32, WoCol::Serial},  {33, WoCol::Location},
        {34, WoCol::Vendor},      {42, WoCol::Warranty},
    };
    return map;
}

}

// ---- screen template ------------------------------------------------------------

void InvoiceO::applyScreenRow(int row, bool on, const QString &caption)
{
    // Header rows: the label that takes the caption, and the controls shown with it.
    struct Controls
    {
        QWidget *label;
        QList<QWidget *> shown;
    };
    // Built anew on each call from the window's current control pointers. The keys here (0 to 20),
    // those of woRowColumns (26 to 34 and 42) and 46 do not overlap, so a row lands in exactly one
    // branch below or is ignored. QMap::value gives null for an index without a control, hence the
    // null checks that follow.
    const QHash<int, Controls> header{
        {0, {lblLabels.value(51), {}}},
        {1, {lblProduct, {}}},
        {2, {lblLabels.value(31), {txtProductName}}},
        {3, {lblLabels.value(32), {txtQuantity}}},
        {4, {lblLabels.value(1), {}}},
        {5, {lblLabels.value(3), {txtFields.value(3), Command1}}},
        {6, {lblLabels.value(33), {txtPrice}}},
        {7, {lblLabels.value(34), {txtTotal}}},
        {8, {lblLabels.value(35), {txtSerial}}},
        {9, {lblCustomer, {}}},
        {10, {lblDestination, {cmbWarehouseD}}},
        {13, {lblLabels.value(9), {txtFields.value(9)}}},
        {15, {lblLabels.value(19), {txtFields.value(19)}}},
        {16, {lblLabels.value(20), {cmbGroup}}},
        {17, {lblLocation, {cmbWarehouse}}},
        {18, {lblLabels.value(21), {txtFields.value(21)}}},
        {20, {lblLabels.value(13), {txtFields.value(13)}}},
    };
    if (const auto it = header.constFind(row); it != header.cend()) {
        // qobject_cast turns a null label into null, so a row whose label is missing still
        // switches its boxes.
        if (auto *l = qobject_cast<QLabel *>(it->label)) {
            l->setText(caption);
            l->setVisible(on);
        }
        for (QWidget *w : it->shown)
            if (w)
                w->setVisible(on);
        return;
    }
    if (const auto it = woRowColumns().constFind(row); it != woRowColumns().cend()) {
        m_model->setCaption(*it, caption);
        grdDataGrid->setColumnHidden(*it, !on);
        // Applying a template changes the document as well as the view. With row 33 switched off,
        // for example, the Location column is hidden and the header's ItemLocation becomes 0;
        // switched on, it becomes 1.
        if (row == 32)
            doc.setHeader(QStringLiteral("Serialized"), on ? 1 : 0);
        else if (row == 33)
            doc.setHeader(QStringLiteral("ItemLocation"), on ? 1 : 0);
        return;
    }
    if (row == 46)
        AddRowAfterScan = on;
}

// Resets what an earlier template left, applies the rows of the chosen one, then lays stored
// column widths over the defaults. It changes header values on the way, so callers that need the
// header boxes current run showHeader afterwards.
void InvoiceO::SetTemplate()
{
    if (!Module1::CheckmConn()) {
        Dialogs::MsgBox(QStringLiteral("Database connection is lost"), Dialogs::Critical, QStringLiteral("Work Order SetTemplate"));
        return;
    }
    try {
        // Cleared before the rows are read, because applyScreenRow sets these for the rows a
        // template names and nothing else would take back a former template's captions or its row
        // 46.
        m_model->clearCaptions();
        AddRowAfterScan = false;
        // Without a template key, or with a key that has no screen text, the columns keep the
        // visibility they have; the stored widths further down are still loaded.
        const int key = int(doc.headerNumber(QStringLiteral("TemplateKey")));
        if (key > 0) {
            if (const std::optional<QString> text = Sales::TemplateScreenText(key)) {
                // Every column hidden first: the template shows the ones it names.
                for (int c = 0; c < WoCol::Count; ++c)
                    grdDataGrid->setColumnHidden(c, true);
                for (const Sales::ScreenRow &r : Sales::ReadScreenRows(*text))
                    applyScreenRow(r.row, r.on, r.caption);
                // Default widths in twips, 1440 to the inch, converted to pixels for the grid.
                // They are set before LoadGridColumnWidths so that the widths kept for this
                // pbRegim have the last word.
                const QList<QPair<int, int>> widths = {
                    {WoCol::ProductCode, 1640}, {WoCol::Description, 2800}, {WoCol::Taxable, 400},
                    {WoCol::Quantity, 1000},    {WoCol::UnitPrice, 1200},   {WoCol::Extention, 1200},
                    {WoCol::Serial, 1200},      {WoCol::Location, 1200},    {WoCol::Vendor, 1200},
                    {WoCol::Warranty, 1000}};
                for (const auto &w : widths)
                    grdDataGrid->setColumnWidth(w.first, Twips::toPixels(w.second));
                // The code is locked when the setting reads as exactly 1; "0" is the fallback for
                // a missing entry. It is read here, so it changes only when a template's screen
                // text was found.
                doc.itemCodeLocked = Module1::NzDouble(modINI::ReadIniValue(
                                         ProgramFolder::file(QStringLiteral("Kestrova.ini")), QStringLiteral("CompanyForm"),
                                         QStringLiteral("LockItemCode"), QStringLiteral("0")))
                    == 1;
                grdDataGrid->viewport()->update();
            }
        }
        // The order matters: fitLocationColumn adjusts columns on top of the widths just loaded,
        // and loading afterwards would undo its work.
        Module1::LoadGridColumnWidths(grdDataGrid, pbRegim);
        fitLocationColumn();
    } catch (const std::exception &e) {
        Dialogs::MsgBox(woOutputError(e), Dialogs::Critical, QStringLiteral("WorkOrder SetTemplate"));
    }
    // Whether the user sees the location the components leave.
    doc.sourceShown = !cmbWarehouse->isHidden();
}

// Reacts to a choice in the template box. Nothing happens until the form is ready and a document
// is loaded, which also keeps the box's own refilling from counting as a choice.
void InvoiceO::templateChosen()
{
    if (!doc.FormReady || !doc.rs)
        return;
    // Lowered while the box and header are rewritten, so that change signals raised on the way
    // come back to the guard above and stop there.
    doc.FormReady = false;
    try {
        QVariant key = doc.header(QStringLiteral("TemplateKey"));
        // A result above 0 becomes the header's TemplateKey. Otherwise the header keeps its key,
        // and SetTemplate applies the former template again.
        const int chosen = Module1::AddNewTemplateFromCombo(cmbTemplate, key, pbRegim, 0, 0);
        if (chosen > 0)
            doc.setHeader(QStringLiteral("TemplateKey"), chosen);
        SetTemplate();
        doc.CalculateTotals();
        showHeader();
    } catch (const std::exception &e) {
        Dialogs::MsgBox(woOutputError(e), Dialogs::Critical, QStringLiteral("WorkOrder SetTemplate"));
    }
    // Placed after the catch so that a failure does not leave the form unready, which would make
    // every later choice return at the guard.
    doc.FormReady = true;
    SetChanged(true);
}

// ---- output -------------------------------------------------------------------------

void InvoiceO::openPreview(const Rendering::PreviewRequest &request, bool templated)
{
    if (previewOpener) {
        previewOpener(request, templated);
        return;
    }
    if (templated)
        Rendering::openTemplatePreview(request);
    else
        Rendering::openFixedPreview(request);
}

// Needs a loaded document with a customer and a stored key. The option buttons decide between the
// template preview and the fixed layout, unlike cmdPrint_Click, which asks for the template
// preview in any case.
void InvoiceO::cmdPreview_Click()
{
    if (!doc.rs || doc.headerNumber(QStringLiteral("Customer")) == 0 || pbInvKey <= 0)
        return;
    const int line = currentLine();
    try {
        Rendering::PreviewRequest request;
        // A manufacturing document is previewed under its kind with "m" appended; cmdPrint_Click
        // passes the kind unchanged.
        request.pbRegim = pbRegim + (pbManufacture ? QStringLiteral("m") : QString());
        request.PrintKeys = {qint32(pbInvKey)};
        request.PrintNumbers = {doc.headerText(QStringLiteral("InvNomer"))};
        request.owner = this;
        openPreview(request, optTemplate->isChecked());
    } catch (const std::exception &e) {
        // An exception can skip the code that would have taken a wait cursor away. Qt ignores this
        // call when no override cursor is set.
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(woOutputError(e), Dialogs::Critical, QStringLiteral("WorkOrder Preview"));
    }
    // Runs after success and failure alike, so the user returns to the line that was current
    // before the preview.
    setCurrentLine(line);
}

void InvoiceO::cmdPrint_Click()
{
    if (!Module1::CheckmConn()) {
        Dialogs::MsgBox(QStringLiteral("Database connection is lost"), Dialogs::Critical, QStringLiteral("WorkOrder Load"));
        return;
    }
    if (pbInvKey <= 0)
        return;
    const int chosen = cmbTemplate->currentIndex();
    // The last entry of the box stands for adding a template, as cmdSettingPro_Click also treats
    // it, and cannot be printed. With four entries, indexes 0 to 2 pass and 3 is refused; -1 means
    // nothing is chosen.
    if (chosen < 0 || chosen == cmbTemplate->count() - 1) {
        Dialogs::MsgBox(QStringLiteral("Select Template"), Dialogs::OkOnly, QStringLiteral("Print"));
        return;
    }
    const int line = currentLine();
    try {
        Rendering::PreviewRequest request;
        request.pbRegim = pbRegim;
        request.PrintKeys = {qint32(pbInvKey)};
        request.PrintNumbers = {doc.headerText(QStringLiteral("InvNomer"))};
        request.owner = this;
        openPreview(request, true);
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(woOutputError(e), Dialogs::Critical, QStringLiteral("WorkOrder Print"));
    }
    setCurrentLine(line);
}

void InvoiceO::cmdEmail_Click()
{
    if (!Module1::CheckmConn()) {
        Dialogs::MsgBox(QStringLiteral("Database connection is lost"), Dialogs::Critical, QStringLiteral("WorkOrder Email"));
        return;
    }
    if (pbInvKey <= 0)
        return;
    try {
        // The key goes in twice, once by itself and once as a list of one.
        DocumentOutput::emailDocument(pbRegim, pbInvKey, QString(), QString(), {qint64(pbInvKey)}, this);
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(woOutputError(e));
    }
}

// Saves the form's settings, opens the options window registered for this document kind, then
// reloads what those options may have changed. If no command is registered under that name, the
// window is skipped and the reload still runs.
void InvoiceO::mnuSettingro_Click()
{
    try {
        doc.SaveFormSettings();
        if (const auto open = CommandRegistry::instance().command(QStringLiteral("frmProperties:") + pbRegim))
            open();
        loadCaptions();
        // Tax defaults come before the totals, which are calculated from the document as it then
        // stands, and the header is shown last.
        doc.LoadTaxDefaults();
        doc.CalculateTotals();
        showHeader();
    } catch (const std::exception &e) {
        Dialogs::MsgBox(woOutputError(e), Dialogs::Critical, QStringLiteral("WorkOrder Setting"));
    }
}

void InvoiceO::cmdSettingPro_Click()
{
    const int chosen = cmbTemplate->currentIndex();
    if (chosen < 0)
        return;
    try {
        frmScreenOptions options(this);
        options.pbRegim = pbRegim;
        // With four entries, index 3 opens the editor for a new template with key -1, while index
        // 1 opens the template whose key is stored in that entry.
        const bool addNew = chosen == cmbTemplate->count() - 1;
        options.pbKey = addNew ? -1 : cmbTemplate->itemData(chosen).toInt();
        options.pbNew = addNew;
        options.exec();
        // The result of the editor is not consulted: the list is refilled after a cancel too. The
        // flag is down meanwhile because refilling moves the box's index, and templateChosen would
        // take that for the user's choice.
        doc.FormReady = false;
        Module1::FillTemplateCombo(cmbTemplate, pbRegim);
        // The selection comes from the document, not from the template just edited, so editing
        // another template does not switch the document to it.
        QVariant key = doc.header(QStringLiteral("TemplateKey"));
        Module1::SelectComboByKey(cmbTemplate, key);
        doc.FormReady = true;
        SetTemplate();
    } catch (const std::exception &e) {
        // The exception may have come while the flag was down; left so, the template box would
        // stop responding.
        doc.FormReady = true;
        Dialogs::MsgBox(woOutputError(e), Dialogs::Critical, QStringLiteral("WorkOrder SettingPro"));
    }
}

void InvoiceO::cmdTemplate_Click()
{
    if (!Module1::CheckmConn()) {
        Dialogs::MsgBox(QStringLiteral("Database connection is lost"), Dialogs::Critical, QStringLiteral("WorkOrder cmdTemplate"));
        return;
    }
    try {
        Module1::OpenChosenTemplateDesigner(cmbTemplate, pbRegim, this);
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(woOutputError(e), Dialogs::Critical, QStringLiteral("Work Order Template"));
    }
}

// Collects grid rows according to the choice, then turns them into one preview request keyed by
// product instead of by document.
void InvoiceO::printLabels(LabelChoice choice)
{
    if (doc.lineCount() == 0)
        return;
    const int line = currentLine();
    try {
        QList<int> rows;
        if (choice == LabelChoice::Selected) {
            // selectedRows lists only rows selected across all their columns. If there are none,
            // the current line stands in for the selection.
            for (const QModelIndex &i : grdDataGrid->selectionModel()->selectedRows())
                rows << i.row();
            if (rows.isEmpty() && line >= 0)
                rows << line;
            // Qt does not promise the selected rows in grid order; sorting makes the labels follow
            // the lines of the document.
            std::sort(rows.begin(), rows.end());
        } else {
            // The two other choices take the same lines, those with a product key. They differ
            // only in ShowQty below.
            for (int r = 0; r < doc.lineCount(); ++r)
                if (doc.lineNumber(r, QStringLiteral("ProductKey")) > 0)
                    rows << r;
        }
        Rendering::PreviewRequest request;
        request.pbRegim = QStringLiteral("Product");
        for (int r : std::as_const(rows)) {
            // Skips a grid row that has no document line behind it.
            if (r < 0 || r >= doc.lineCount())
                continue;
            // The three lists run in parallel: entry n of each belongs to the same line, so a line
            // must be added to all of them or to none. Quantities are filled for every choice, and
            // ShowQty tells the preview whether they count.
            request.PrintKeys << qint32(doc.lineNumber(r, QStringLiteral("ProductKey")));
            request.PrintNumbers << doc.lineText(r, QStringLiteral("ProductCode"));
            request.PrintQuantities << doc.lineNumber(r, QStringLiteral("Quantity"));
        }
        request.ShowQty = choice == LabelChoice::WithQuantity;
        request.owner = this;
        setCurrentLine(line);
        openPreview(request, true);
        grdDataGrid->clearSelection();
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(woOutputError(e));
    }
}
