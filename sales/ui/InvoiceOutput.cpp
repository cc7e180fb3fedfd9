// What leaves the sales editor as a page: the document mailed as an HTML
// attachment, or saved as an HTML file.

#include "sales/ui/Invoice.h"
#include "core/DocumentKind.h"
#include "core/DocumentOutputs.h"

#include "core/Module1.h"
#include "rendering/DocumentXml.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "rendering/ui/PreviewCommands.h"
#include "rendering/ui/LabelCommands.h"
#include "sales/SalesLabels.h"
#include "platform/ado/Connection.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QComboBox>
#include <QPushButton>
#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTableView>

#include <exception>

namespace {

// The document's page through its layout template; "" when there is none to
// send (no template, a sales receipt, a missing row).
QString documentPage(const Sales::SalesDocument &doc, const QString &regim)
{
    // A sales receipt is turned away before the template is looked at, so it gives an empty page
    // even when its header names one. Callers take a page of fewer than two characters as nothing
    // to send.
    const std::optional<DocumentKind> documentKind = documentKindFromName(regim);
    if (documentKind == DocumentKind::SaleReceipt)
        return {};
    return DocumentOutput::salesPage(qint64(doc.headerNumber(QStringLiteral("TemplateKey"))), regim,
                                      qint64(doc.headerNumber(QStringLiteral("InvKey"))));
}

}

// Mails the document as a page: check the connection and mail settings, build the page, write it
// to a file, find the customer's address, send. The document is marked only after the mail has
// gone, so a failure on the way leaves it as it was.
void Invoice::cmdEmail_Click()
{
    if (!Module1::ConnectionAlive(QStringLiteral("Invoice Email")))
        return;
    // This check has a handler of its own because the wait cursor is not set yet; the handler
    // further down takes that cursor away again.
    try {
        // With no mail server set nothing can go out: say so and write nothing.
        const QString refusal = DocumentOutput::mailRefusal();
        if (!refusal.isEmpty()) {
            Dialogs::MsgBox(refusal);
            return;
        }
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::OkOnly | Dialogs::Critical, QStringLiteral("Invoice Email"));
        return;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const QString page = documentPage(doc, pbRegim);
        // No page means nothing to mail. It ends without a message, but the wait cursor still has
        // to be taken back on this way out.
        if (page.trimmed().size() < 2) {
            QGuiApplication::restoreOverrideCursor();
            return;
        }
        const QString file = DocumentOutput::mailPageFile(pbRegim);
        QString error;
        // A failed write is thrown, so its text reaches the user through the same handler as a
        // database error.
        if (!DocumentOutput::writePage(file, page, &error))
            throw ado::Error(error);
        const ado::QueryResult customer = Module1::RequireConnection()->query(
            QStringLiteral("Select Email, FullName from Customer Where CustomerKey=?"), {doc.headerNumber(QStringLiteral("Customer"))});
        // Without the customer's row there is neither address nor name, so this stops before the
        // mail is made up.
        if (customer.rows == 0)
            throw ado::Error(QStringLiteral("The customer of this document is not in the customer list."));
        const QString email = Module1::NzText(customer.value(0, 0)).toString();
        const QString name = Module1::NzText(customer.value(0, 1)).toString().trimmed();
        // The wait cursor ends here, before sendMail, which gets this window and may need the
        // user.
        QGuiApplication::restoreOverrideCursor();
        const QString number = doc.headerText(QStringLiteral("InvNomer"));
        // For regim Invoice and number 1045 this is "Invoice # 1045". It is passed once with the
        // company name added and once as it is.
        const QString subject = pbRegim + QStringLiteral(" # ") + number;
        // A mail that was not sent ends the command before the header is touched.
        if (!DocumentOutput::sendMail(email, subject + QStringLiteral(" from ") + Module1::CompanyName, subject, file, this, name))
            return;
        doc.setHeader(QStringLiteral("Tobeemailed"), 1);
        // value gives null for a box that was not built, so a layout without it is passed over.
        if (chkFields.value(4))
            chkFields[4]->setChecked(true);
        // The mark is saved at once only where the Update button is on view; elsewhere it stays in
        // the open document.
        if (cmdUpdate->isVisible())
            saveDocument();
    } catch (const std::exception &e) {
        QGuiApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::OkOnly | Dialogs::Critical, QStringLiteral("Invoice Email"));
    }
}

// Saves the page that cmdEmail_Click would mail, but to a file the user names. The document itself
// is not changed or marked. With no page to save, the command ends before the file dialog.
void Invoice::mnuSaveAsHtml_Click()
{
    try {
        const QString page = documentPage(doc, pbRegim);
        if (page.trimmed().size() < 2)
            return;
        // The number is cut to letters and digits, as signs such as a slash cannot stand in a file
        // name: regim Invoice with A-10/5 proposes InvoiceA105.
        const QString proposed = pbRegim + Module1::KeepAlphanumeric(doc.headerText(QStringLiteral("InvNomer")));
        QString path = Dialogs::GetSaveFileName(QStringLiteral("Save document as html file"),
                                                QStringLiteral("HTML Files (*.htm)|*.htm"), proposed);
        // An empty path means the dialog was cancelled.
        if (path.isEmpty())
            return;
        // Only a name without any suffix gets one: bill becomes bill.html, while bill.htm stays as
        // typed.
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".html");
        QString error;
        if (!DocumentOutput::writePage(path, page, &error))
            throw ado::Error(error);
    } catch (const std::exception &e) {
        QGuiApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::OkOnly | Dialogs::Critical, QStringLiteral("Invoice SaveHtml"));
    }
}

// Prints the document through its layout template, by way of the preview or straight away as the
// ini file says. Once that succeeds, the document is marked and, where it can be updated, saved.
void Invoice::cmdPrint_Click()
{
    const std::optional<DocumentKind> documentKind = documentKindFromName(pbRegim);
    if (!Module1::ConnectionAlive(QStringLiteral("Invoice Print")))
        return;
    const int chosen = cmbTemplate->currentIndex();
    // The last entry of the box does not count as a template. Of four entries, indexes 0 to 2 go
    // on and index 3 is refused like no choice at all.
    if (chosen < 0 || chosen == cmbTemplate->count() - 1) {
        Dialogs::MsgBox(QStringLiteral("Select Template"), Dialogs::OkOnly, QStringLiteral("Print"));
        return;
    }
    // A sales receipt may be printed without a customer; any other document without one ends here.
    if (doc.headerNumber(QStringLiteral("Customer")) == 0 && documentKind != DocumentKind::SaleReceipt)
        return;
    // Noted first, because saving can reload the grid and lose the current cell.
    const int line = currentLine();
    try {
        Rendering::PreviewRequest request;
        request.pbRegim = pbRegim;
        request.PrintKeys = {qint32(doc.headerNumber(QStringLiteral("InvKey")))};
        request.PrintNumbers = {doc.headerText(QStringLiteral("InvNomer"))};
        request.pbPrint = false;
        // The setting is kept for each kind of document, with pbRegim as the key. Only 1 skips the
        // preview; a missing entry counts as 0.
        request.pbPrintWithoutPreview =
            modINI::ReadIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), QStringLiteral("PrintWithoutPreview"),
                                 pbRegim, QStringLiteral("0")).trimmed() == QLatin1String("1");
        request.owner = this;
        // The mark, its check box and the save depend on this answer. When it is false, the
        // document stays as it was.
        if (Rendering::openTemplatePreview(request)) {
            doc.setHeader(QStringLiteral("TOBEPRINTED"), 1);
            if (chkFields.value(3))
                chkFields[3]->setChecked(true);
            if (cmdUpdate->isVisible())
                saveDocument();
        }
        // The line is checked against the present count, since the lines may have changed by now.
        // The cursor returns to the Item column, whichever column it was in before.
        if (line >= 0 && line < doc.lineCount())
            grdDataGrid->setCurrentIndex(grdDataGrid->model()->index(line, LineCol::ProductCode));
    } catch (const std::exception &e) {
        QGuiApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::OkOnly | Dialogs::Critical, QStringLiteral("Invoice Print"));
    }
}

// Shows the document without marking or saving it. A document with no customer is not previewed,
// and here that holds for a sales receipt too.
void Invoice::cmdPreview_Click()
{
    const std::optional<DocumentKind> documentKind = documentKindFromName(pbRegim);
    if (doc.headerNumber(QStringLiteral("Customer")) == 0)
        return;
    const int line = currentLine();
    try {
        Rendering::PreviewRequest request;
        request.pbRegim = pbRegim;
        request.PrintKeys = {qint32(doc.headerNumber(QStringLiteral("InvKey")))};
        request.pbPrint = false;
        request.owner = this;
        // The fixed layouts are those of invoices and sales orders; an
        // estimate or a sales receipt is previewed in its own layout template.
        if (documentKind == DocumentKind::Estimate || documentKind == DocumentKind::SaleReceipt) {
            // The number goes along only with the template preview; the fixed layouts get just the
            // key.
            request.PrintNumbers = {doc.headerText(QStringLiteral("InvNomer"))};
            Rendering::openTemplatePreview(request);
        } else {
            Rendering::openFixedPreview(request);
        }
        if (line >= 0 && line < doc.lineCount())
            grdDataGrid->setCurrentIndex(grdDataGrid->model()->index(line, LineCol::ProductCode));
    } catch (const std::exception &e) {
        QGuiApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

// ---- product labels of the lines -----------------------------------------------

void Invoice::buildLabelMenu(QMenu *file)
{
    QMenu *labels = file->addMenu(QStringLiteral("Print product labels"));
    labels->setObjectName(QStringLiteral("mnuPrintLabels"));
    mnuPrintSelectedLabels = labels->addAction(QStringLiteral("for selected items"), this,
                                               &Invoice::mnuPrintSelectedLabels_Click);
    mnuPrintSelectedLabels->setObjectName(QStringLiteral("mnuPrintSelectedLabels"));
    mnuPrintAllLabels = labels->addAction(QStringLiteral("for all items"), this, &Invoice::mnuPrintAllLabels_Click);
    mnuPrintAllLabels->setObjectName(QStringLiteral("mnuPrintAllLabels"));
    mnuPrintLabelWithQty = labels->addAction(QStringLiteral("with quantity"), this, &Invoice::mnuPrintLabelWithQty_Click);
    mnuPrintLabelWithQty->setObjectName(QStringLiteral("mnuPrintLabelWithQty"));
}

void Invoice::mnuPrintSelectedLabels_Click()
{
    printProductLabels(int(Sales::LabelChoice::Selected));
}

void Invoice::mnuPrintAllLabels_Click()
{
    printProductLabels(int(Sales::LabelChoice::All));
}

void Invoice::mnuPrintLabelWithQty_Click()
{
    printProductLabels(int(Sales::LabelChoice::WithQuantity));
}

// Collects the lines and the selection, lets ProductLabelKeys decide which products get labels and
// how many, and opens the label preview with the result. The choice arrives as an int and is
// turned back into a LabelChoice below.
void Invoice::printProductLabels(int choice)
{
    if (doc.lineCount() == 0)
        return;
    try {
        const QModelIndex current = grdDataGrid->currentIndex();
        // No current cell gives -1 here, not the first line as currentLine would, so no line is
        // taken as current that the user did not pick.
        const int line = current.isValid() && current.row() < doc.lineCount() ? current.row() : -1;
        // The selected rows, in the order the selection holds them.
        QList<int> selected;
        // The selection lists cells, not rows, so a row with five selected cells would come up
        // five times. Cells in rows 2, 2 and 0 give 2, 0.
        for (const QModelIndex &i : grdDataGrid->selectionModel()->selectedIndexes())
            if (!selected.contains(i.row()))
                selected << i.row();
        QList<Sales::LabelLine> lines;
        lines.reserve(doc.lineCount());
        // All lines go in, in document order, because the selected rows and the current line are
        // positions in this list.
        for (int row = 0; row < doc.lineCount(); ++row)
            lines << Sales::LabelLine{qint32(Module1::NzDouble(doc.lineValue(row, QStringLiteral("ProductKey")))),
                                      Module1::NzText(doc.lineValue(row, QStringLiteral("ProductCode"))).toString(),
                                      Module1::NzDouble(doc.lineValue(row, QStringLiteral("Quantity")))};
        const Sales::LabelKeys keys =
            Sales::ProductLabelKeys(lines, Sales::LabelChoice(choice), selected, line);

        Rendering::PreviewRequest request;
        request.pbRegim = QStringLiteral("Product");
        request.PrintKeys = keys.PrintKeys;
        request.PrintNumbers = keys.PrintNumbers;
        request.PrintQuantities = keys.PrintQuantities;
        request.ShowQty = keys.ShowQty;
        request.owner = this;
        Rendering::openLabelPreview(request);

        // Goes back to the line in the column the cursor is in now. Setting the current cell can
        // also select it, which is why the selection is cleared after this and not before.
        if (line >= 0)
            grdDataGrid->setCurrentIndex(grdDataGrid->model()->index(line, grdDataGrid->currentIndex().isValid()
                                                                               ? grdDataGrid->currentIndex().column()
                                                                               : int(LineCol::ProductCode)));
        // No line stays selected after a label command.
        grdDataGrid->selectionModel()->clearSelection();
    } catch (const std::exception &e) {
        // After an error the selection is cleared as well, so the command leaves the grid in the
        // same state however it ends.
        QGuiApplication::restoreOverrideCursor();
        grdDataGrid->selectionModel()->clearSelection();
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::OkOnly, QString());
    }
}
