// What the purchase order editor shows through the order's screen template,
// and what leaves it: preview, print, e-mail and an HTML file of the stored
// order.

#include "purchasing/ui/POrder.h"
#include "core/DocumentOutputs.h"
#include "purchasing/ui/POrderLineModel.h"

#include "core/Module1.h"
#include "core/TextRoutines.h"
#include "core/Twips.h"
#include "core/ui/GridColumns.h"
#include "core/ui/ListFillers.h"
#include "core/ui/Module1Widgets.h"
#include "core/CommandRegistry.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "purchasing/PurchaseShared.h"
#include "platform/ado/Connection.h"
#include "rendering/ui/PreviewCommands.h"
#include "sales/SalesScreenLayout.h"
#include "templates/ui/TemplateCombo.h"
#include "templates/ui/frmScreenOptions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <stdexcept>
#include <QRadioButton>
#include <QTableView>

using namespace Purchasing;

namespace {

// Ties a template row to the controls it governs. The caption control is itself shown and hidden
// with the row, so shown lists just the extra ones. A percentCaption label gets its text alone and
// must also stand in shown to follow the row's switch.
struct PoRowControls
{
    const char *caption;              // takes the row's caption ("" for none)
    QList<const char *> shown;        // shown and hidden with the row
    const char *percentCaption = "";  // takes the caption followed by "%"
};

// Header, totals and buttons by row; controls by object name.
const QHash<int, PoRowControls> &poRowControls()
{
    // Built on the first call and shared afterwards. A name must match the widget's objectName
    // exactly, since applyScreenRow looks it up with findChild and passes over a name it does not
    // find. Row numbers here must stay apart from those in poRowColumns and from 46, because the
    // first match ends the lookup.
    static const QHash<int, PoRowControls> map{
        {0, {"lblCaption", {}}},
        {1, {"lblLabels(0)", {}}},
        {2, {"lblLabels(7)", {"txtFields(27)", "txtFields(28)", "txtFields(29)", "txtFields(30)", "txtFields(31)"}}},
        {3, {"lblLabels(5)", {"txtFields(5)", "txtFields(6)", "txtFields(7)", "txtFields(8)", "txtFields(32)"}}},
        {4, {"lblLabels(1)", {}}},
        {5, {"lblLabels(3)", {"txtFields(3)", "cmdCalendar3"}}},
        {6, {"lblLabels(26)", {"txtFields(26)", "cmdCalendar26"}}},
        {10, {"lblLabels(4)", {"cmbPaymentTerms"}}},
        {11, {"lblLabels(87)", {"txtFields(4)"}}},
        {12, {"lblLabels(44)", {"cmbShipVia"}}},
        {13, {"lblLabels(9)", {"txtFields(9)"}}},
        {14, {"lblLabels(2)", {"txtFields(2)"}}},
        {15, {"lblLabels(20)", {"txtFields(20)"}}},
        {16, {"lblLabels(21)", {"cmbGroup"}}},
        {17, {"lblLabels(70)", {"cmbWarehouse"}}},
        {18, {"lblLabels(22)", {"txtFields(22)"}}},
        {19, {"cmdPaid", {"txtPaid"}}},
        {20, {"lblLabels(13)", {"txtFields(13)"}}},
        {21, {"lblLabels(14)", {"txtFields(14)"}}},
        {22, {"lblLabels(16)", {"lblLabels(15)", "txtFields(16)", "txtFields(15)", "cmbTax(1)"}, "lblLabels(15)"}},
        {23, {"lblLabels(23)", {"lblLabels(24)", "txtFields(23)", "txtFields(24)", "cmbTax(2)"}, "lblLabels(24)"}},
        {24, {"lblLabels(17)", {"txtFields(17)"}}},
        {25, {"lblLabels(18)", {"txtFields(19)"}}},
        {35, {"lblLabels(12)", {"lblLabels(11)", "txtFields(12)", "txtFields(11)"}, "lblLabels(11)"}},
        {36, {"chkFields(0)", {}}},
        {37, {"chkFields(2)", {}}},
        {38, {"chkFields(1)", {}}},
        {39, {"chkFields(4)", {}}},
        {44, {"lblLabels(10)", {"lblLabels(8)", "txtFields(33)", "cmbCurrency"}}},
    };
    return map;
}

// Grid columns by row.
const QHash<int, int> &poRowColumns()
{
    static const QHash<int, int> map{
        {26, POLineCol::ProductCode}, {27, POLineCol::Description},   {28, POLineCol::Taxable},
        {29, POLineCol::Quantity},    {30, POLineCol::UnitPrice},     {31, POLineCol::Extention},
        {32, POLineCol::Serial},      {33, POLineCol::WarehouseName}, {34, POLineCol::FullName},
        {54, POLineCol::ToDayReceiv},
    };
    return map;
}

// QLabel and QAbstractButton share no setText, hence the two casts; check boxes count as buttons.
// Another kind of widget is left alone, because both casts give null for it.
void poSetCaption(QWidget *w, const QString &caption)
{
    if (auto *l = qobject_cast<QLabel *>(w))
        l->setText(caption);
    else if (auto *b = qobject_cast<QAbstractButton *>(w))
        b->setText(caption);
}

QString poIni()
{
    return ProgramFolder::file(QStringLiteral("Kestrova.ini"));
}

QString poErrorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

}

// ---- screen template ------------------------------------------------------------

void POrder::applyScreenRow(int row, bool on, const QString &caption)
{
    if (const auto it = poRowControls().constFind(row); it != poRowControls().cend()) {
        for (const char *name : it->shown)
            if (QWidget *w = findChild<QWidget *>(QLatin1String(name)))
                w->setVisible(on);
        if (QWidget *w = findChild<QWidget *>(QLatin1String(it->caption))) {
            poSetCaption(w, caption);
            w->setVisible(on);
        }
        // With the caption GST on row 22, lblLabels(16) reads GST and lblLabels(15) reads GST%,
        // while both labels, their two boxes and cmbTax(1) follow the row's switch.
        if (*it->percentCaption)
            if (QWidget *w = findChild<QWidget *>(QLatin1String(it->percentCaption)))
                poSetCaption(w, caption + QLatin1Char('%'));
        return;
    }
    if (const auto it = poRowColumns().constFind(row); it != poRowColumns().cend()) {
        // setCaptions replaces the whole set, so the present captions are copied and extended;
        // passing one alone would lose the headings of the rows applied before.
        QHash<int, QString> captions = m_model->captions();
        captions.insert(*it, caption);
        m_model->setCaptions(captions);
        grdDataGrid->setColumnHidden(*it, !on);
        // The location column's switch is also kept in the order header as 1 or 0, so applying a
        // template can alter the document. cmdOptions_Click compares the contents to notice this.
        if (row == 33)
            doc.setHeader(QStringLiteral("ItemLocation"), on ? 1 : 0);
        return;
    }
    if (row == 46)
        AddRowAfterScan = on;
}

// Works in layers whose order matters: hide the columns, let the template's rows show and caption
// theirs, hide the key columns, and load the widths last. With no template key, or no screen text
// for it, controls and columns stay as they were and just the widths are loaded. A failure is
// shown here and does not reach the caller.
void POrder::ApplyScreenTemplate()
{
    try {
        const int key = int(doc.headerNumber(QStringLiteral("TemplateKey")));
        if (key > 0) {
            if (const std::optional<QString> text = Sales::TemplateScreenText(key)) {
                // Every column hidden first: the template shows the ones it names.
                for (int c = 0; c < m_model->columnCount(); ++c)
                    grdDataGrid->setColumnHidden(c, true);
                for (const Sales::ScreenRow &r : Sales::ReadScreenRows(*text))
                    applyScreenRow(r.row, r.on, r.caption);
                // The fixed settings: keys and codes never show.
                for (int c : {int(POLineCol::POrdDetKey), int(POLineCol::POrdKey), int(POLineCol::ProductKey),
                              int(POLineCol::POrdNomer), int(POLineCol::ItemType), int(POLineCol::PrintItemsGroup),
                              int(POLineCol::Warehouse), int(POLineCol::Customer), int(POLineCol::TxnLineID)})
                    grdDataGrid->setColumnHidden(c, true);
                grdDataGrid->viewport()->update();
            }
        }
        Module1::LoadGridColumnWidths(grdDataGrid, doc.CurrentForm);
    } catch (const std::exception &e) {
        Dialogs::MsgBox(poErrorText(e), Dialogs::OkOnly | Dialogs::Critical, QStringLiteral("POrder "));
    }
}

void POrder::LoadCaptions()
{
    try {
        const QString ini = poIni();
        // The text now on the label is the default, so a missing key changes nothing. The section
        // is pbRegim and the key carries the label's number, Label5 for lblLabels(5), the same
        // names SaveSettings writes.
        for (auto it = lblLabels.begin(); it != lblLabels.end(); ++it)
            it.value()->setText(modINI::ReadIniValue(ini, doc.pbRegim, QStringLiteral("Label%1").arg(it.key()),
                                                     it.value()->text()));
        // value() is tested first because QMap's [] would insert a null label under 0. The
        // ampersand marks a shortcut letter on the label and has no place in the tool tip: &Vendor
        // gives "Vendor list, F5".
        if (lblLabels.value(0))
            cmdVendor->setToolTip(lblLabels[0]->text().remove(QLatin1Char('&')) + QStringLiteral(" list, F5"));
    } catch (const std::exception &e) {
        // A caption that cannot be read keeps the one shown.
        qWarning("Purchase order: the captions were not read: %s", e.what());
    }
}

// Callers must be ready to catch: the first error text is thrown after the loop and the tax step,
// and later ones are dropped. The tax defaults need an open header row and are skipped without
// one.
void POrder::SaveSettings()
{
    const QString ini = poIni();
    QString failure;
    for (auto it = lblLabels.begin(); it != lblLabels.end(); ++it) {
        try {
            modINI::WriteIniValue(ini, doc.pbRegim, QStringLiteral("Label%1").arg(it.key()), it.value()->text());
        } catch (const std::exception &e) {
            // A key that cannot be written leaves the others; the caller is
            // told once all have been tried.
            if (failure.isEmpty())
                failure = QString::fromUtf8(e.what());
        }
    }
    try {
        if (doc.rs)
            doc.SaveTaxDefaults();
    } catch (const std::exception &e) {
        if (failure.isEmpty())
            failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty())
        throw std::runtime_error(failure.toStdString());
}

void POrder::templateChosen()
{
    // FormReady is both guard and lock here. While the method runs it is false, so a signal from
    // the rebuilt controls that leads back here returns at once.
    if (!doc.FormReady || !doc.rs)
        return;
    doc.FormReady = false;
    try {
        QVariant key = doc.header(QStringLiteral("TemplateKey"));
        const int chosen = Module1::AddNewTemplateFromCombo(cmbTemplate, key, doc.pbRegim, 0, 0);
        if (chosen > 0)
            doc.setHeader(QStringLiteral("TemplateKey"), chosen);
        setupGridColumns();
        ApplyScreenTemplate();
        CalculateTotals();
    } catch (const std::exception &e) {
        Dialogs::MsgBox(poErrorText(e), Dialogs::OkOnly | Dialogs::Critical, QStringLiteral("POrder "));
    }
    // Reached after a failure as well, so that later template choices are not ignored.
    doc.FormReady = true;
    SetChanged(true);
}

void POrder::cmdOptions_Click()
{
    try {
        frmScreenOptions options(this);
        options.pbRegim = doc.pbRegim;
        const int chosen = cmbTemplate->currentIndex();
        // The combo's last entry stands for a new template: of five entries, index 4 and no
        // selection (-1) both give key -1 with pbNew set, while index 3 passes its own key.
        const bool addNew = chosen < 0 || chosen == cmbTemplate->count() - 1;
        options.pbKey = addNew ? -1 : cmbTemplate->itemData(chosen).toInt();
        options.pbNew = addNew;
        // Taken before the dialog runs, together with the changed flag, as the steps below can
        // write to the document.
        const QVariantList before = Purchasing::documentContents(doc.rs, doc.rsD);
        const bool wasChanged = doc.changed;
        options.exec();
        // Refilling the combo and selecting in it would otherwise pass as the user's choice of a
        // template and mark the order changed.
        doc.FormReady = false;
        Module1::FillTemplateCombo(cmbTemplate, doc.pbRegim);
        QVariant key = doc.header(QStringLiteral("TemplateKey"));
        Module1::SelectComboByKey(cmbTemplate, key);
        setupGridColumns();
        ApplyScreenTemplate();
        CalculateTotals();
        doc.FormReady = true;
        // The screen built again changes nothing of the document: only what
        // the options changed in it (a switch the document keeps of a column
        // shown, and the totals that follow) asks for a save.
        SetChanged(wasChanged || Purchasing::documentContents(doc.rs, doc.rsD) != before);
    } catch (const std::exception &e) {
        doc.FormReady = true;
        Dialogs::MsgBox(poErrorText(e), Dialogs::OkOnly | Dialogs::Critical, QStringLiteral("POrder "));
    }
}

void POrder::mnuPageOptions_Click()
{
    // Each step goes on after a failing one, which is reported.
    try {
        // Captions are written out first, so that LoadCaptions below reads back the present ones
        // plus whatever was altered in the file meanwhile.
        SaveSettings();
    } catch (const std::exception &e) {
        Dialogs::MsgBox(poErrorText(e), Dialogs::OkOnly | Dialogs::Critical, QStringLiteral("POrder "));
    }
    try {
        // The properties window is found in the registry under "frmProperties:" followed by
        // pbRegim. With nothing registered there this step does nothing, and the reload still
        // follows.
        if (const auto open = CommandRegistry::instance().command(QStringLiteral("frmProperties:") + doc.pbRegim))
            open();
    } catch (const std::exception &e) {
        Dialogs::MsgBox(poErrorText(e), Dialogs::OkOnly | Dialogs::Critical, QStringLiteral("POrder "));
    }
    try {
        LoadCaptions();
        setupGridColumns();
        ApplyScreenTemplate();
        // Captions and columns can be refreshed without an open order; the tax defaults, boxes and
        // totals need the header row.
        if (doc.rs) {
            doc.LoadTaxDefaults();
            showHeader();
            CalculateTotals();
        }
    } catch (const std::exception &e) {
        Dialogs::MsgBox(poErrorText(e), Dialogs::OkOnly | Dialogs::Critical, QStringLiteral("POrder "));
    }
}

// ---- output -------------------------------------------------------------------------

void POrder::cmdPreview_Click()
{
    // Output addresses the stored order by its key, so an order without a key or a vendor gets no
    // preview.
    if (!doc.rs || doc.headerNumber(QStringLiteral("Vendor")) <= 0 || doc.pbPOrdKey <= 0)
        return;
    const int line = currentLine();
    try {
        Rendering::PreviewRequest request;
        request.pbRegim = doc.pbRegim;
        request.PrintKeys = {qint32(doc.pbPOrdKey)};
        request.PrintNumbers = {doc.headerText(QStringLiteral("POrdNomer"))};
        request.pbPrint = false;
        request.owner = this;
        if (optTemplate->isChecked())
            Rendering::openTemplatePreview(request);
        else
            Rendering::openFixedPreview(request);
    } catch (const std::exception &e) {
        // Takes off a wait cursor that may still be set after the throw; Qt ignores the call when
        // there is none.
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(poErrorText(e), Dialogs::OkOnly | Dialogs::Critical, QStringLiteral("POrder"));
    }
    // currentLine gives lineCount() when no line is current, so the upper bound skips that case as
    // well as a line that is gone.
    if (line >= 0 && line < doc.lineCount())
        setCurrentLine(line);
}

void POrder::cmdPrint_Click()
{
    if (!Module1::ConnectionAlive(QStringLiteral("POrder Print")))
        return;
    if (!doc.rs || doc.headerNumber(QStringLiteral("Vendor")) <= 0 || doc.pbPOrdKey <= 0)
        return;
    const int chosen = cmbTemplate->currentIndex();
    if (chosen < 0 || chosen == cmbTemplate->count() - 1) {
        Dialogs::MsgBox(QStringLiteral("Select Template"), Dialogs::OkOnly, QStringLiteral("Print"));
        return;
    }
    const int line = currentLine();
    try {
        Rendering::PreviewRequest request;
        request.pbRegim = doc.pbRegim;
        request.PrintKeys = {qint32(doc.pbPOrdKey)};
        request.PrintNumbers = {doc.headerText(QStringLiteral("POrdNomer"))};
        request.pbPrint = false;
        // Set separately for each pbRegim, which is the key within the section
        // PrintWithoutPreview. A missing entry reads as 0, and just the value 1, spaces around it
        // ignored, turns it on.
        request.pbPrintWithoutPreview =
            modINI::ReadIniValue(poIni(), QStringLiteral("PrintWithoutPreview"), doc.pbRegim, QStringLiteral("0")).trimmed()
            == QLatin1String("1");
        request.owner = this;
        if (Rendering::openTemplatePreview(request)) {
            // The mark is stored only for a print run that was sent.
            doc.setHeader(QStringLiteral("Tobeprinted"), 1);
            if (chkFields.value(5))
                chkFields[5]->setChecked(true);
            SetChanged(true);
            // Where the save button is not visible the order is not written here: the mark stays
            // in the header as a pending change, flagged by SetChanged.
            if (cmdUpdate->isVisible())
                saveOrder();
        }
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(poErrorText(e));
    }
    if (line >= 0 && line < doc.lineCount())
        setCurrentLine(line);
}

void POrder::cmdEmail_Click()
{
    if (!doc.rs || doc.pbPOrdKey <= 0)
        return;
    try {
        // With no mail server set nothing can go out: say so and write nothing.
        const QString refusal = DocumentOutput::mailRefusal();
        if (!refusal.isEmpty()) {
            Dialogs::MsgBox(refusal);
            return;
        }
    } catch (const std::exception &e) {
        Dialogs::MsgBox(poErrorText(e));
        return;
    }
    // From here each way out has to take the wait cursor off again: the empty page, the normal
    // path before the mail step, and the catch block.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const QString page = DocumentOutput::purchasePage(qint64(doc.headerNumber(QStringLiteral("TemplateKey"))), doc.CurrentForm,
                                                 qint64(doc.pbPOrdKey));
        if (page.trimmed().size() < 2) {
            QApplication::restoreOverrideCursor();
            return;
        }
        const QString file = DocumentOutput::mailPageFile(doc.CurrentForm);
        QString error;
        // Throwing joins this failure with the others in the catch block. An empty file name
        // leaves error empty, and the fallback text is used then.
        if (file.isEmpty() || !DocumentOutput::writePage(file, page, &error))
            throw ado::Error(error.isEmpty() ? QStringLiteral("The page of the order cannot be written.") : error);
        // A vendor row that is gone leaves the address empty; the user types it.
        const ado::QueryResult vendor = Module1::RequireConnection()->query(
            QStringLiteral("Select Email, CompanyName from Vendor Where VendorKey=?"), {doc.headerNumber(QStringLiteral("Vendor"))});
        const QString email = vendor.rows > 0 ? Module1::NzText(vendor.value(0, 0)).toString() : QString();
        const QString name = vendor.rows > 0 ? Module1::NzText(vendor.value(0, 1)).toString().trimmed() : QString();
        QApplication::restoreOverrideCursor();
        const QString subject = doc.CurrentForm + QStringLiteral(" # ") + doc.headerText(QStringLiteral("POrdNomer"));
        // With CurrentForm PO and number 1042, the first subject is "PO # 1042 from" and the
        // company name, and the short "PO # 1042" is passed as well. A false result ends the
        // command with the order unmarked and unsaved.
        if (!DocumentOutput::sendMail(email, subject + QStringLiteral(" from ") + Module1::CompanyName, subject, file, this, name))
            return;
        // The mark is stored only once the mail went out.
        doc.setHeader(QStringLiteral("Tobeemailed"), 1);
        if (chkFields.value(3))
            chkFields[3]->setChecked(true);
        SetChanged(true);
        if (cmdUpdate->isVisible())
            saveOrder();
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(poErrorText(e));
    }
}

// Gets its page the same way as cmdEmail_Click, but leaves the document untouched: no mark is set
// and the order is not saved.
void POrder::mnuSaveAsHtml_Click()
{
    if (!doc.rs || doc.pbPOrdKey <= 0)
        return;
    try {
        const QString page = DocumentOutput::purchasePage(qint64(doc.headerNumber(QStringLiteral("TemplateKey"))), doc.CurrentForm,
                                                 qint64(doc.pbPOrdKey));
        if (page.trimmed().size() < 2)
            return;
        const QString proposed = Module1::MakeSafeFileName(doc.CurrentForm + doc.headerText(QStringLiteral("POrdNomer")));
        QString path = Dialogs::GetSaveFileName(QStringLiteral("Save document as html file"),
                                                QStringLiteral("HTML Files (*.htm)|*.htm"), proposed);
        if (path.isEmpty())
            return;
        // A suffix is added when the name has none: PO1042 becomes PO1042.htm, while PO1042.html,
        // or a name with another suffix, is kept as typed.
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".htm");
        QString error;
        if (!DocumentOutput::writePage(path, page, &error))
            throw ado::Error(error);
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(poErrorText(e));
    }
}
