/*
 * Shows a short account summary for one record and, from it, a printable list of that record's
 * movements. The caller sets pbRegim and pbCustomerKey before Form_Load, which fills the value
 * boxes from MasterData::loadActivity. cmdTransactions_Click reuses the name and number from those
 * boxes as the report's heading, so it relies on Form_Load having run. The report travels as HTML
 * into a modal ReportView, where printing and PDF export both end in printTo and so share the same
 * page breaks and margins.
 */
#include "masterdata/ui/CustomData.h"

#include "core/Module1.h"
#include "core/Twips.h"
#include "platform/Dialogs.h"

#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>
#include <memory>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>
#include <exception>

namespace {

// The text can be selected with the mouse, so a phone or account number can be copied although the
// box is only a label. The parent owns the label.
QLabel *valueBox(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(220);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

}

// The window title and the number and invoice captions set here are only starting texts: Form_Load
// replaces them with the wording loadActivity returns. The other captions stay as they are.
CustomData::CustomData(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CustomData"));
    setWindowTitle(QStringLiteral("Customer Balance"));
    auto *grid = new QGridLayout;
    lblName = new QLabel(QStringLiteral("Name:"), this);
    lblNomer = new QLabel(QStringLiteral("Customer Number:"), this);
    lblBalance = new QLabel(QStringLiteral("Account Balance:"), this);
    lblInvoice = new QLabel(QStringLiteral("Last Invoice:"), this);
    lblPayment = new QLabel(QStringLiteral("Last Payment:"), this);
    lblPhone = new QLabel(QStringLiteral("Phone :"), this);
    lName = valueBox(this, "lName");
    lNomer = valueBox(this, "lNomer");
    lBalance = valueBox(this, "lBalance");
    lInvoice = valueBox(this, "lInvoice");
    lPayment = valueBox(this, "lPayment");
    lPhone = valueBox(this, "lPhone");
    // Each pair is one grid row, caption left and value right, so the order here is the order on
    // screen.
    const QList<QPair<QLabel *, QLabel *>> rows = {{lblName, lName},       {lblNomer, lNomer},     {lblBalance, lBalance},
                                                   {lblInvoice, lInvoice}, {lblPayment, lPayment}, {lblPhone, lPhone}};
    for (int r = 0; r < rows.size(); ++r) {
        grid->addWidget(rows.at(r).first, r, 0);
        grid->addWidget(rows.at(r).second, r, 1);
    }
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setDefault(true);
    cmdTransactions = new QPushButton(QStringLiteral("&Transactions"), this);
    cmdTransactions->setObjectName(QStringLiteral("cmdTransactions"));
    // Dialog push buttons are auto-default and would take Enter when focused; turning that off
    // leaves Enter to Close.
    cmdTransactions->setAutoDefault(false);
    // Starts hidden, and Form_Load does not change that.
    cmdTransactions->setVisible(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdTransactions);
    buttons->addStretch(1);
    buttons->addWidget(cmdClose);
    auto *main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addLayout(buttons);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdTransactions, &QPushButton::clicked, this, &CustomData::cmdTransactions_Click);
}

// Errors end here in a message and the method returns nothing, so the caller cannot tell a failed
// load from a good one.
void CustomData::Form_Load()
{
    try {
        // Everything is fetched before the first label changes, so an exception from the load
        // leaves the previous texts whole rather than half replaced.
        const MasterData::Activity a = MasterData::loadActivity(pbRegim, pbCustomerKey);
        setWindowTitle(a.title);
        lblNomer->setText(a.numberLabel);
        lblInvoice->setText(a.documentLabel);
        lName->setText(a.name);
        lNomer->setText(a.number);
        lBalance->setText(a.balance);
        lInvoice->setText(a.lastDocument);
        lPayment->setText(a.lastPayment);
        lPhone->setText(a.phone);
    } catch (const std::exception &) {
        Module1::ShowConnectionErrors();
    }
}

void CustomData::cmdTransactions_Click()
{
    try {
        const MasterData::Movements m = MasterData::itemTransactions(pbCustomerKey);
        QList<QStringList> rows;
        for (const MasterData::Movement &r : m.rows) {
            const QString date = r.date.isNull() || !r.date.isValid() ? QString()
                                                                      : r.date.toDateTime().date().toString(Module1::DateFormat(false));
            // A heading row carries only the party, in the third of five cells, to keep the
            // columns aligned. In other rows a null price stays blank, while a price of 0 prints
            // as 0.00.
            rows << (r.heading ? QStringList{QString(), QString(), r.party, QString(), QString()}
                               : QStringList{r.number, date, r.party, QString::number(r.quantity),
                                             r.price.isNull() ? QString() : QString::number(r.price.toDouble(), 'f', 2)});
        }
        // The closing row puts m.total in the fourth cell, under Quantity, and leaves Price empty.
        const QString html = MasterData::reportHtml(QStringLiteral("Transactions"), {lName->text(), lNomer->text()},
                                                    {QStringLiteral("Number."), QStringLiteral("Date"), QStringLiteral("Customer/Vendor"),
                                                     QStringLiteral("Quantity"), QStringLiteral("Price")},
                                                    rows, {3, 4}, {QString(), QString(), QStringLiteral("Total:"), QString::number(m.total), QString()});
        // The view lives on the stack: exec blocks until it is closed, and it is destroyed before
        // its parent. Its title also becomes the suggested file name, Transactions.pdf.
        ReportView view(QStringLiteral("Transactions"), html, this);
        view.exec();
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

ReportView::ReportView(const QString &title, const QString &html, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ReportView"));
    setWindowTitle(title);
    page = new QTextBrowser(this);
    page->setObjectName(QStringLiteral("page"));
    page->setHtml(html);
    cmdPrint = new QPushButton(QStringLiteral("&Print..."), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPdf = new QPushButton(QStringLiteral("Save as P&DF..."), this);
    cmdPdf->setObjectName(QStringLiteral("cmdPdf"));
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdPdf);
    buttons->addStretch(1);
    buttons->addWidget(cmdClose);
    auto *main = new QVBoxLayout(this);
    main->addWidget(page, 1);
    main->addLayout(buttons);
    resize(800, 600);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdPrint, &QPushButton::clicked, this, [this] {
        // A fresh printer for each click; the dialog writes the user's choices into it, and
        // printTo then reads paper, margins and resolution from it.
        QPrinter printer;
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() == QDialog::Accepted)
            printTo(printer);
    });
    connect(cmdPdf, &QPushButton::clicked, this, [this] {
        const QString path = Dialogs::GetSaveFileName(QStringLiteral("Save as PDF"), QStringLiteral("PDF files (*.pdf)"),
                                                       windowTitle() + QStringLiteral(".pdf"));
        // An empty path ends the action without a message.
        if (!path.isEmpty() && !savePdf(path))
            Dialogs::MsgBox(QStringLiteral("The file could not be written: ") + path);
    });
}

bool ReportView::savePdf(const QString &path) const
{
    QPrinter printer(QPrinter::HighResolution);
    // Set explicitly so that a path without the .pdf suffix still yields a PDF.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageOrientation(QPageLayout::Portrait);
    printTo(printer);
    // printTo returns no result, so success is judged from the file: a missing or empty one gives
    // false.
    return QFileInfo(path).size() > 0;
}

// Lays the document out as one tall strip cut into body-high slices, and draws one slice on each
// sheet.
void ReportView::printTo(QPrinter &printer) const
{
    // The page broken to the printer's paper, each sheet with "Page n" below
    // its body; the table heads repeat on every sheet.
    std::unique_ptr<QTextDocument> doc(page->document()->clone());
    // Text is measured with the printer's metrics instead of the screen's. Working on a clone
    // keeps this and the new page size away from the document on display.
    doc->documentLayout()->setPaintDevice(&printer);
    // The page keeps the documents' margin from every edge of the sheet:
    // what the printer's own margin lacks is added inside it.
    const int dpi = printer.resolution();
    const QRectF area = printer.pageLayout().paintRectPixels(dpi);
    // There are 1440 twips to the inch, so a margin of 720 twips at 600 dpi would be 300 pixels.
    const QMarginsF extra = Twips::marginsBeyondPrinter(printer.pageLayout().fullRectPixels(dpi), area,
                                                        dpi * Twips::sheetMargin / 1440.0);
    // A strip of 0.4 inch, 240 pixels at 600 dpi, is taken off the body height for the page
    // number.
    const double footer = dpi * 0.4;
    const QSizeF body(area.width() - extra.left() - extra.right(), area.height() - extra.top() - extra.bottom() - footer);
    doc->setPageSize(body);
    // Counted only after setPageSize, because the breaks depend on the body size.
    const int pages = doc->pageCount();
    QPainter painter(&printer);
    // If painting could not start on the printer, nothing is drawn.
    if (!painter.isActive())
        return;
    painter.translate(extra.left(), extra.top());
    QFont small = painter.font();
    small.setPointSizeF(8);
    for (int p = 0; p < pages; ++p) {
        // The painter has already opened the first sheet, so a new one is needed only from the
        // second on.
        if (p > 0)
            printer.newPage();
        painter.save();
        // Moves slice p up to the top of the body: with a body 1000 high, p = 2 brings 2000 to
        // 3000 onto 0 to 1000. The clip uses the same document coordinates, which keeps
        // neighbouring slices off the sheet.
        painter.translate(0, -p * body.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, p * body.height(), body.width(), body.height());
        painter.setClipRect(context.clip);
        doc->documentLayout()->draw(&painter, context);
        // Drops the shift and the clip before the footer is drawn; it lies below the body and
        // would otherwise be cut away.
        painter.restore();
        painter.setFont(small);
        painter.drawText(QRectF(0, body.height(), body.width(), footer), Qt::AlignCenter, QStringLiteral("Page %1").arg(p + 1));
    }
}

#include "moc_CustomData.cpp"
