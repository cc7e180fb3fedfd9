// Taking stored orders, estimates and item receipts into the editor's
// document, loading exchange files into it and saving it as one.
#include "core/Module1.h"
#include "core/TextRoutines.h"
#include "rendering/DocumentXml.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "sales/SalesConvert.h"
#include "sales/SalesXmlLoad.h"
#include "lists/ui/InvoiceList.h"
#include "sales/ui/Invoice.h"
#include "sales/ui/SalesLineModel.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using namespace Sales;

namespace {

// The document picker of the kind, for the document's customer, placed with
// its right edge on the editor's and its top under the control that opened it.
int plainDocumentPicker(Invoice *editor, SourceKind kind, int customerKey, int orderKey)
{
    InvoiceList pick(editor);
    pick.regim = sourceRegim(kind);
    pick.pbSelect = true;
    // Receipts are not narrowed to a customer; takeIn passes -1 as their customer key in any case.
    if (kind != SourceKind::Receipt)
        pick.pbCustomer = customerKey;
    if (kind == SourceKind::Order)
        pick.pbInvKey = orderKey;
    // A list that fails to load counts as no choice: takeIn stops at every key below 1.
    if (!pick.Form_Load())
        return -1;
    QWidget *under = kind == SourceKind::Order     ? static_cast<QWidget *>(editor->cmdSOrder)
                     : kind == SourceKind::Receipt ? static_cast<QWidget *>(editor->cmdReceiving)
                                                   : static_cast<QWidget *>(editor->cmdEstimate);
    const QRect frame = editor->frameGeometry();
    // The button's lower left corner is turned into screen coordinates, the same ones
    // frameGeometry uses for the editor.
    const QPoint below = under->mapToGlobal(QPoint(0, under->height()));
    // The larger of the two values keeps a wide list from starting left of the editor. With the
    // editor's frame from 100 to 899, a list 600 wide starts at 299, while one 1000 wide would
    // start at -101 and is put at 100.
    pick.move(std::max(frame.left(), frame.right() - pick.width()), below.y());
    pick.exec();
    return pick.pbInvKey;
}

// Only names the folder. Both the load and the save command call mkpath on it before they open
// their file dialog.
QString xmlFolder()
{
    return ProgramFolder::file(QStringLiteral("XML"));
}

}

// Adds three buttons and the menu item. The buttons get their handlers in wireConversionCommands,
// but the menu item is connected right here, so connecting it there as well would run the command
// twice.
void Invoice::buildConversionCommands(QLayout *lineBar, QMenu *edit)
{
    auto button = [this, lineBar](const QString &name, const QString &text) { return addBarButton(lineBar, name, text); };
    cmdEstimate = button(QStringLiteral("cmdEstimate"), QStringLiteral("From &Estimate"));
    cmdReceiving = button(QStringLiteral("cmdReceiving"), QStringLiteral("From Receiving"));
    cmdLoadXML = button(QStringLiteral("cmdLoadXML"), QStringLiteral("From  &XML file "));
    edit->addSeparator();
    mnuOrder = edit->addAction(QStringLiteral("Corresponding Sale &Order"), this, &Invoice::cmdSOrder_Click);
    mnuOrder->setObjectName(QStringLiteral("mnuOrder"));
    // The item runs what the sales-order button runs, which the screen
    // template may hide: it is enabled while the button shows.
    connect(edit, &QMenu::aboutToShow, this, [this] { mnuOrder->setEnabled(cmdSOrder->isVisibleTo(this)); });
}

// Needs cmdSOrder and cmdXML to exist already, as buildConversionCommands does not create them.
void Invoice::wireConversionCommands()
{
    connect(cmdSOrder, &QPushButton::clicked, this, &Invoice::cmdSOrder_Click);
    connect(cmdEstimate, &QPushButton::clicked, this, &Invoice::cmdEstimate_Click);
    connect(cmdReceiving, &QPushButton::clicked, this, &Invoice::cmdReceiving_Click);
    connect(cmdLoadXML, &QPushButton::clicked, this, &Invoice::cmdLoadXML_Click);
    connect(cmdXML, &QPushButton::clicked, this, &Invoice::cmdXML_Click);
    cmdSOrder->setToolTip(QStringLiteral("Corresponding Sale Order (F4)"));
}

// The button and the menu item both end here. Whether the command is available is checked in
// takeIn, which covers both ways in.
void Invoice::cmdSOrder_Click()
{
    takeIn(SourceKind::Order);
}

void Invoice::cmdEstimate_Click()
{
    takeIn(SourceKind::Estimate);
}

void Invoice::cmdReceiving_Click()
{
    takeIn(SourceKind::Receipt);
}

// Runs the three commands alike: pick a document, confirm, take it in, redraw the window. Each
// return before takeInDocument leaves the lines and header as they were.
void Invoice::takeIn(SourceKind kind)
{
    // The sales order command belongs to invoices and estimates.
    if (kind == SourceKind::Order && !cmdSOrder->isVisibleTo(this))
        return;
    try {
        if (kind == SourceKind::Estimate && !Module1::ConnectionAlive(QStringLiteral("Invoice Update")))
            return;
        const QVariant customer = doc.header(QStringLiteral("Customer"));
        // -1 stands for no customer: for receipts, and for a header whose customer is still null,
        // which is tested before the value is read as a number.
        const int customerKey = kind == SourceKind::Receipt ? -1
            : customer.isNull()                             ? -1
                                                            : int(doc.headerNumber(QStringLiteral("Customer")));
        const DocumentPicker picker = documentPicker ? documentPicker : DocumentPicker(&plainDocumentPicker);
        const int key = picker(this, kind, customerKey, int(doc.headerNumber(QStringLiteral("OrdKey"))));
        if (key < 1)
            return;
        // The second button, No, is the default, so pressing Enter by habit adds nothing.
        if (Dialogs::MsgBox(sourceQuestion(kind), int(Dialogs::YesNo) | Dialogs::Question | Dialogs::DefaultButton2,
                            QStringLiteral("Add  Order  "))
            != Dialogs::Yes)
            return;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        takeInDocument(doc, kind, key, currentLine());
        QGuiApplication::restoreOverrideCursor();
        showAfterTakeIn();
    } catch (const std::exception &e) {
        // The exception may come when the document is already partly changed, so the window is
        // brought in line with it before the message appears.
        showAfterTakeIn();
        showError(QString::fromUtf8(e.what()), sourceErrorTitle(kind));
    }
}

// The header boxes, lists and grid after the document changed under them.
void Invoice::showAfterTakeIn()
{
    // The former value is put back afterwards instead of a plain true, so a caller that had
    // already switched reacting off finds it still off.
    const bool was = doc.reacting;
    txtCustomNomer->setText(doc.customerNumber);
    // The remembered number follows the box, so the two are equal after a take-in.
    m_customerOnEntry = doc.customerNumber;
    fillCombos();
    doc.reacting = false;
    selectByKey(cmbTaxCustomer, QStringLiteral("TaxCodeCust"));
    selectByKey(cmbCurrency, QStringLiteral("CurrKey"));
    doc.reacting = was;
    m_model->reload();
    showHeader();
    SetChanged(doc.changed);
}

void Invoice::cmdLoadXML_Click()
{
    if (!cmdLoadXML->isVisibleTo(this) || !cmdLoadXML->isEnabled())
        return;
    try {
        QDir().mkpath(xmlFolder());
        const QString path = Dialogs::GetOpenFileName(QStringLiteral("Load ") + pbRegim + QStringLiteral(" from XML file"),
                                                      QStringLiteral("XML Files (*.xml)|*.xml"), xmlFolder());
        if (path.isEmpty())
            return;
        SalesXmlLoader loader(doc);
        // The row and both callbacks are set before loadFile, which is the call that does the
        // work.
        loader.currentRow = currentLine();
        loader.ask = [](const QString &text) { return Module1::AskYesNo(text); };
        loader.message = [](const QString &text, const QString &title, bool critical) {
            // The box must not appear under the wait cursor. The later restore then finds no
            // override cursor left, which Qt accepts without effect.
            QGuiApplication::restoreOverrideCursor();
            Dialogs::MsgBox(text, critical ? int(Dialogs::Critical) : int(Dialogs::OkOnly), title);
        };
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const SalesXmlLoader::Outcome outcome = loader.loadFile(path);
        QGuiApplication::restoreOverrideCursor();
        // A refused file ends the command without redrawing the window.
        if (outcome == SalesXmlLoader::Outcome::Refused)
            return;
        // An empty text leaves the box alone. Key 29 must already be in the map: operator[] would
        // insert a null pointer for a missing key, and setText would be called on it.
        if (!loader.poBoxText.isEmpty())
            txtFields[29]->setText(loader.poBoxText);
        showAfterTakeIn();
        // Has to follow showAfterTakeIn, which fills this box with the document's customer number
        // and would overwrite the loader's text. The remembered number stays the document's, so it
        // can differ from what the box shows.
        txtCustomNomer->setText(loader.customerBoxText);
    } catch (const std::exception &e) {
        // Also reached when the exception came before the wait cursor was set; restoring is
        // harmless then.
        QGuiApplication::restoreOverrideCursor();
        showError(QString::fromUtf8(e.what()), QStringLiteral("Invoice Load XML"));
    }
}

void Invoice::cmdXML_Click()
{
    // The file is written from the kind and key alone, not from the document in the window. It
    // therefore takes a document that has a key and no pending changes; otherwise the command
    // returns silently.
    if (!cmdXML->isVisible() || !cmdXML->isEnabled() || doc.changed || pbInvKey <= 0)
        return;
    try {
        QDir().mkpath(xmlFolder());
        // The kind and the number follow each other without a separator: company AB, kind Order
        // and number 12 propose AB_Order12.xml. The kind is used as it stands, while the other two
        // parts pass through KeepAlphanumeric.
        const QString proposed = xmlFolder() + QLatin1Char('/') + Module1::KeepAlphanumeric(Module1::CompanyName)
            + QLatin1Char('_') + pbRegim + Module1::KeepAlphanumeric(doc.headerText(QStringLiteral("InvNomer")))
            + QStringLiteral(".xml");
        const QString path = Dialogs::GetSaveFileName(QStringLiteral("Save Invoice as XML file"),
                                                      QStringLiteral("XML Files (*.xml)|*.xml"), proposed);
        if (path.isEmpty())
            return;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        Module1::WriteDocumentXml(pbRegim, pbInvKey, path);
        QGuiApplication::restoreOverrideCursor();
    } catch (const std::exception &e) {
        QGuiApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}
