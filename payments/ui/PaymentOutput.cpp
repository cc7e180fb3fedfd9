// What leaves the payment editor as a page (print, preview, e-mail), and the
// screen template, label captions and page options that shape it.

#include "payments/ui/Payment.h"
#include "core/DocumentOutputs.h"

#include "core/Module1.h"
#include "core/Twips.h"
#include "core/ui/GridColumns.h"
#include "core/CommandRegistry.h"
#include "payments/ui/PaymentLineModel.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "rendering/ui/PreviewCommands.h"
#include "sales/SalesScreenLayout.h"
#include "statements/ui/PrintSettingsWindows.h"
#include "templates/ui/TemplateCombo.h"
#include "templates/ui/frmScreenOptions.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

using namespace Payments;

namespace {

QString captionsFile()
{
    return ProgramFolder::file(QStringLiteral("Kestrova.ini"));
}

}

// The previews, the mail and the layout templates know a payment by its
// table: "Payment" for customer payments, "PaymentVen" for vendor payments.
static QString outputKind(const PaymentDocument &doc)
{
    return doc.vendor() ? QStringLiteral("PaymentVen") : QStringLiteral("Payment");
}

// The last entry of the combo does not count as a template. With three entries, indexes 0 and 1
// give true; index 2 and the -1 of an empty selection give false.
bool Payment::templateSelected() const
{
    const int i = cmbTemplate->currentIndex();
    return i >= 0 && i < cmbTemplate->count() - 1;
}

int Payment::selectedTemplateKey() const
{
    return templateSelected() ? cmbTemplate->currentData().toInt() : 0;
}

void Payment::templateChosen()
{
    if (!doc.FormReady)
        return;
    // While FormReady is off, a change of the combo that leads back into this method returns at
    // once.
    doc.FormReady = false;
    try {
        QVariant key = doc.header(QStringLiteral("TemplateKey"));
        const int chosen = Module1::AddNewTemplateFromCombo(cmbTemplate, key, outputKind(doc), 0, 0);
        // The key must be in the header before the next call, because ApplyScreenTemplate reads it
        // from there.
        doc.setHeader(QStringLiteral("TemplateKey"), chosen);
        ApplyScreenTemplate();
        doc.CalculateTotals();
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()));
    }
    // Placed after the catch so that a failure does not leave the form deaf to later choices.
    doc.FormReady = true;
    cmdOptions->setEnabled(screenOptionsAvailable());
    doc.SetChanged(true);
}

void Payment::SetupGridColumns()
{
    // Labels 30 to 35 hold the captions of columns 3 to 8: column 5 takes label 30 + 5 - 3 = 32. A
    // missing label leaves the column's present caption. It is looked up with value(), which does
    // not add an entry to the map.
    for (int c = PayCol::Payment; c <= PayCol::Notes; ++c)
        m_model->setCaption(c, lblLabels.value(30 + c - PayCol::Payment) ? lblLabels[30 + c - PayCol::Payment]->text()
                                                                          : m_model->caption(c));
    for (int c = 0; c < PayCol::Count; ++c)
        grdDataGrid->setColumnHidden(c, !PaymentLineModel::shownColumn(c));
    sizeGridColumns();
}

// Columns 3 to 7 are 1200 twips wide and the notes 2400, or as wide as their
// bold caption when that is wider.
void Payment::sizeGridColumns()
{
    const QFontMetrics bold(grdDataGrid->horizontalHeader()->font());
    for (int c = PayCol::Payment; c <= PayCol::Notes; ++c) {
        const int twips = c == PayCol::Notes ? 2400 : 1200;
        // Pixels plus 16 of room, turned into twips at 15 to the pixel. A caption of 100 pixels
        // needs 116 * 15 = 1740 twips and widens a 1200 column; up to 64 pixels the 1200 are
        // enough.
        const int caption = bold.horizontalAdvance(m_model->caption(c)) + 16;
        Module1::SetGridColumnTwips(grdDataGrid, c, std::max(twips, int(caption * 15)));
    }
}

// Lays out the window from the template whose key is in the header. Each row of the template's
// text shows or hides a group of widgets or one grid column and gives it a caption. Without a key,
// or without a text for it, widgets and captions stay as they are and only the last step runs.
void Payment::ApplyScreenTemplate()
{
    const int templateKey = int(Module1::NzDouble(doc.header(QStringLiteral("TemplateKey"))));
    if (templateKey > 0) {
        const std::optional<QString> text = Sales::TemplateScreenText(templateKey);
        if (text) {
            // Columns start hidden, so one that the template does not mention stays hidden.
            // Widgets have no such start: those not mentioned keep their present state.
            for (int c = 0; c < PayCol::Count; ++c)
                grdDataGrid->setColumnHidden(c, true);
            const QList<QWidget *> party = {lblLabels[0], txtCustomNomer, cmdCustomer, txtCompanyName};
            for (const Sales::ScreenRow &row : Sales::ReadScreenRows(*text)) {
                QList<QWidget *> shown;
                QLabel *captioned = nullptr;
                int column = -1;
                // The row number of the template selects the widgets, and a label always goes
                // together with its field. Numbers without a case here change nothing.
                switch (row.row) {
                case 0: shown = {lblCaption}; captioned = lblCaption; break;
                case 1: shown = party; captioned = lblLabels[0]; break;
                case 2: shown = {lblLabels[4], cmbPaymentMethod}; captioned = lblLabels[4]; break;
                case 4: shown = {lblLabels[1]}; captioned = lblLabels[1]; break;
                case 5: shown = {lblLabels[3], txtFields[3], cmdCalendar}; captioned = lblLabels[3]; break;
                case 6: shown = {lblLabels[2], txtFields[2], cmdCalendarPaid}; captioned = lblLabels[2]; break;
                case 8: shown = {lblLabels[9], txtFields[5]}; captioned = lblLabels[9]; break;
                case 15: shown = {lblLabels[20], txtFields[4]}; captioned = lblLabels[20]; break;
                case 16: shown = {lblLabels[21], cmbGroup}; captioned = lblLabels[21]; break;
                case 20: shown = {lblLabels[17], txtFields[6]}; captioned = lblLabels[17]; break;
                case 21: shown = {lblLabels[19], txtFields[8]}; captioned = lblLabels[19]; break;
                case 24: shown = {lblLabels[18], txtFields[7]}; captioned = lblLabels[18]; break;
                case 44: shown = {lblLabels[5], lblLabels[26], txtFields[9], cmbCurrency}; captioned = lblLabels[5]; break;
                default:
                    // Rows 26 to 31 stand for grid columns 3 to 8; row 28 gives 3 + 28 - 26 = 5.
                    if (row.row >= 26 && row.row <= 31)
                        column = PayCol::Payment + row.row - 26;
                    break;
                }
                for (QWidget *w : std::as_const(shown))
                    w->setVisible(row.on);
                // The caption is taken over even when the row is switched off.
                if (captioned)
                    captioned->setText(row.caption);
                if (column >= 0) {
                    grdDataGrid->setColumnHidden(column, !row.on);
                    m_model->setCaption(column, row.caption);
                }
            }
        }
        // Comes after the loop because the widths depend on the captions just set.
        sizeGridColumns();
        grdDataGrid->viewport()->update();
    }
    // Must follow sizeGridColumns, which would otherwise overwrite these widths with its defaults.
    Module1::LoadGridColumnWidths(grdDataGrid, pbRegim);
}

// Writes each label's text under the name Label and its number, such as Label30, grouped by
// pbRegim so that the kinds of payment keep separate captions.
void Payment::SaveCaptions()
{
    const QString file = captionsFile();
    for (auto it = lblLabels.constBegin(); it != lblLabels.constEnd(); ++it)
        modINI::WriteIniValue(file, pbRegim, QStringLiteral("Label%1").arg(it.key()), it.value()->text());
}

void Payment::LoadCaptions()
{
    // Each label's present text is the fallback in the loop below, so this default has to be in
    // place first. A caption that was never saved leaves its label unchanged.
    lblLabels[6]->setText(QStringLiteral("Payment Receipt"));
    const QString file = captionsFile();
    for (auto it = lblLabels.constBegin(); it != lblLabels.constEnd(); ++it)
        it.value()->setText(modINI::ReadIniValue(file, pbRegim, QStringLiteral("Label%1").arg(it.key()), it.value()->text()));
    // The button repeats the caption of label 0, so it is set after that label has been read.
    cmdCustomer->setText(lblLabels[0]->text());
}

void Payment::mnuPageOptions_Click()
{
    try {
        // Captions are saved before the window opens because LoadCaptions reads them back
        // afterwards; without this, older texts would replace those on screen. SetupGridColumns
        // then carries labels 30 to 35 over to the grid.
        SaveCaptions();
        showPrintSettings(outputKind(doc), this);
        LoadCaptions();
        SetupGridColumns();
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()));
    }
}

// The screen options edit a template after the first one of the combo; with
// the first, or none, the command cannot act and its button is disabled.
bool Payment::screenOptionsAvailable() const
{
    // With four entries in the combo only indexes 1 and 2 qualify: the first is excluded here and
    // the last by templateSelected().
    return cmbTemplate->currentIndex() >= 1 && templateSelected();
}

void Payment::cmdOptions_Click()
{
    if (!screenOptionsAvailable())
        return;
    try {
        frmScreenOptions options(this);
        // Kind, key and mode must be set before Form_Load, and the window is shown only if that
        // succeeds.
        options.pbRegim = outputKind(doc);
        options.pbKey = selectedTemplateKey();
        options.pbNew = false;
        if (options.Form_Load())
            options.exec();
        // Runs however the window was closed, so the screen follows the template's current text.
        ApplyScreenTemplate();
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()));
    }
}

void Payment::cmdTemplate_Click()
{
    if (!cmdTemplate->isEnabled())
        return;
    try {
        TemplateDesignerRequest r;
        // With no template selected the key is 0, and the designer is opened all the same.
        r.pbRegim = outputKind(doc);
        r.key = selectedTemplateKey();
        r.owner = this;
        CommandRegistry::instance().openEditor(r);
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()));
    }
}

void Payment::cmdPrint_Click()
{
    if (!cmdPrint->isEnabled())
        return;
    // This command needs a template, unlike the preview, which also has a fixed form.
    if (!templateSelected()) {
        Dialogs::MsgBox(QStringLiteral("Select Template"), Dialogs::OkOnly, QStringLiteral("Print"));
        return;
    }
    if (!Module1::ConnectionAlive(QStringLiteral("Payment Print")))
        return;
    try {
        Rendering::PreviewRequest request;
        request.pbRegim = outputKind(doc);
        request.PrintKeys = {qint32(doc.paymentKey())};
        request.PrintNumbers = {doc.headerText(QStringLiteral("PaymentNomer"))};
        // Print also goes through the template preview, with pbPrint off just as in
        // cmdPreview_Click.
        request.pbPrint = false;
        request.owner = this;
        Rendering::openTemplatePreview(request);
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()));
    }
}

void Payment::cmdPreview_Click()
{
    // A payment without a customer has nothing to preview, so the command ends silently.
    if (!cmdPreview->isEnabled() || doc.headerNumber(QStringLiteral("Customer")) == 0)
        return;
    // The current line is remembered here and restored at the end, also when the preview fails,
    // because the exception is caught in between.
    const int line = currentLine();
    try {
        Rendering::PreviewRequest request;
        request.pbRegim = outputKind(doc);
        request.PrintKeys = {qint32(doc.paymentKey())};
        request.PrintNumbers = {doc.headerText(QStringLiteral("PaymentNomer"))};
        request.pbPrint = false;
        request.owner = this;
        // The option button decides between the user's template and the fixed form; the request is
        // the same for both.
        if (optTemplate->isChecked())
            Rendering::openTemplatePreview(request);
        else
            Rendering::openFixedPreview(request);
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()));
    }
    setCurrentLine(line);
}

void Payment::cmdEmail_Click()
{
    if (!cmdEmail->isEnabled())
        return;
    if (!Module1::ConnectionAlive(QStringLiteral("Payment Email")))
        return;
    const qint64 key = doc.paymentKey();
    // The payment's key goes in twice, once as the document and once as a list of one.
    DocumentOutput::emailDocument(outputKind(doc), key, QString(), QString(), {key});
}
