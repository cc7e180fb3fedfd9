/*
 * Runs the payment window, which applies one payment by a customer, or to a vendor, to invoices,
 * receipts and orders. The values live in the document object doc, and the widgets only show them:
 * showHeader, showTotals, showParty and refreshGrid copy from the document, while headerBoxLeft,
 * the combo handlers and the line model write back. The constructor builds the widgets once, and
 * Form_Load then fills them and can run again after a save. Two document flags guard the way back:
 * FormReady and EditsTracked are off while the program fills controls, so that filling is not
 * taken for typing. SetChanged turns the edited state into enabled buttons, and closing reads that
 * state from the Save button.
 */
#include "payments/ui/Payment.h"
#include "platform/ui/ScreenFit.h"
#include "platform/ui/FlowLayout.h"

#include "core/Module1.h"
#include "core/Money.h"
#include "core/Twips.h"
#include "core/modFunctions.h"
#include "core/ui/FunctionKeys.h"
#include "core/ui/Calendar.h"
#include "core/ui/FontSettings.h"
#include "core/ui/HelpFile.h"
#include "core/AppContext.h"
#include "core/ui/GridColumns.h"
#include "core/ui/ListFillers.h"
#include "core/ui/Module1Widgets.h"
#include "core/CommandRegistry.h"
#include "payments/PaymentSave.h"
#include "payments/ui/PaymentLineModel.h"
#include "platform/Dialogs.h"
#include "platform/ui/HelperProgramEntries.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "rendering/ui/PreviewCommands.h"
#include "sales/SalesScreenLayout.h"
#include "statements/ui/PrintSettingsWindows.h"
#include "templates/ui/TemplateCombo.h"
#include "templates/ui/frmScreenOptions.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

using namespace Payments;

namespace {

// Used both to write and to parse the date boxes, so the two directions must stay on this one
// constant: 5 March 2024 is shown as 03/05/2024 and read back as the same day.
const char *const dateFormat = "MM/dd/yyyy";

// The C locale matches the one headerBoxLeft parses with, so the decimal sign is a point in both
// directions whatever region the user has set.
QString moneyText(double v)
{
    return Money::amountText(v, QLocale::c(), false);
}

// Holds the Simple or Template choice of each mode. The reload step of cmdUpdate_Click writes it
// and Form_Load reads it.
QString kestrova()
{
    return ProgramFolder::file(QStringLiteral("Kestrova.ini"));
}

// Returns the pointer with its own type, so a widget can be created, named and assigned to its
// member in one expression.
template <typename W>
W *named(W *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

// The header boxes: index, column, whether it holds an amount, a date or a number.
struct Box
{
    // Key into txtFields and the number at the end of the box's object name.
    int index;
    // Column of the document's header that the box shows and writes.
    const char *column;
    // Decides both the formatting in showHeader and the parsing in headerBoxLeft, so a new kind
    // needs a branch in each.
    enum Kind { Text, Amount, Date, Number } kind;
};
// Boxes 0, 10 and 11 exist as hidden widgets but have no entry here, so they are neither filled
// nor read back nor given the event filter. A box added to the window takes part in loading and
// saving only once it is listed.
const Box boxes[] = {{1, "PaymentNomer", Box::Text}, {2, "DatePaid", Box::Date},   {3, "Date", Box::Date},
                     {4, "Comments", Box::Text},     {5, "CreditCard", Box::Text}, {6, "Total", Box::Amount},
                     {7, "PaidAmount", Box::Amount}, {8, "Deposit", Box::Amount},  {9, "ExchangeRate", Box::Number}};

// Gives nullptr for an index without an entry. headerBoxLeft tests for that; showTotals does not,
// because it asks only for 6 and 7, which are listed.
const Box *boxInfo(int index)
{
    for (const Box &b : boxes)
        if (b.index == index)
            return &b;
    return nullptr;
}

// Background of the control that has the focus; eventFilter sets it on entry and puts white back
// on exit.
const QColor focusColour(0xC0, 0xFF, 0xFF);

}

// The widgets are built before the document gets its callbacks, since SetChanged touches the
// buttons. The default partyPicker answers -1, which cmdCustomer_Click takes as no choice, so the
// window works without a picker until its owner sets one.
Payment::Payment(QWidget *parent) : QDialog(parent)
{
    // A window larger than a small screen is shrunk onto it when shown.
    ScreenFit::install(this);
    ScreenFit::followWrappedRows(this);
    setObjectName(QStringLiteral("Payment"));
    setSizeGripEnabled(true);
    build();
    doc.message = [this](const QString &text, const QString &title) { report(text, title); };
    doc.changedState = [this](bool changed) { SetChanged(changed); };
    partyPicker = [](QWidget *, const QString &, int) { return -1; };
}

// The grid and its model are children of the window and are deleted by the QWidget base
// destructor, which runs after the members of this class are gone. The model holds a pointer to
// the document, so the view has to be detached while this body runs.
Payment::~Payment()
{
    // The grid lets go of its model while the document still exists.
    hide();
    grdDataGrid->setModel(nullptr);
}

// Creates the widgets with the customer wording; Form_Load later changes texts and values only.
// The order inside matters: the label and box helpers fill lblLabels and txtFields, and the tab
// order and the connections further down look the boxes up there.
void Payment::build()
{
    menuBar = new QMenuBar(this);
    QMenu *file = menuBar->addMenu(QStringLiteral("&File"));
    mnuSave = file->addAction(QStringLiteral("&Save"), this, &Payment::cmdUpdate_Click);
    mnuPageOptions = file->addAction(QStringLiteral("&Page Options"), this, &Payment::mnuPageOptions_Click);
    mnuPreview = file->addAction(QStringLiteral("Pre&view"), this, &Payment::cmdPreview_Click);
    mnuPrint = file->addAction(QStringLiteral("P&rint"), this, &Payment::cmdPrint_Click);
    mnuEmail = file->addAction(QStringLiteral("E&mail"), this, &Payment::cmdEmail_Click);
    file->addSeparator();
    mnuClose = file->addAction(QStringLiteral("&Close"), this, &QDialog::reject);
    mnuEdit = menuBar->addMenu(QStringLiteral("&Edit"));
    mnuCustomerList = mnuEdit->addAction(QStringLiteral("&Customer List"), this, &Payment::cmdCustomer_Click);
    mnuNewItem = mnuEdit->addAction(QStringLiteral("&New Item"), this, &Payment::cmdAdd_Click);
    mnuInvoiceList = mnuEdit->addAction(QStringLiteral("&Invoice List"), this, &Payment::cmdProduct_Click);
    mnuOrderList = mnuEdit->addAction(QStringLiteral("&Order List"), this, &Payment::cmdOrder_Click);
    mnuDelete = mnuEdit->addAction(QStringLiteral("&Delete"), this, &Payment::cmdDelete_Click);
    QMenu *help = menuBar->addMenu(QStringLiteral("&Help"));
    mnuOverview = help->addAction(QStringLiteral("&Overview"), this, [this] { Module1::ShowHelpFile(windowTitle()); });
    mnuNotepad = help->addAction(QStringLiteral("Notepad"));
    mnuCalculator = help->addAction(QStringLiteral("Calculator"));
    // The Help programs are the ones the settings name; none, no entry. A
    // program that does not start is reported.
    for (QAction *a : {mnuNotepad, mnuCalculator})
        HelperPrograms::offer(a);
    // The object name comes from the caption without ampersands and spaces, so "&Customer List"
    // gives mnuCustomerList. It is set once here, so the name stays the same when Form_Load
    // changes that caption to "&Vendor List".
    for (QAction *a : {mnuSave, mnuPageOptions, mnuPreview, mnuPrint, mnuEmail, mnuClose, mnuCustomerList, mnuNewItem,
                       mnuInvoiceList, mnuOrderList, mnuDelete, mnuOverview, mnuNotepad, mnuCalculator})
        a->setObjectName(QLatin1String("mnu") + a->text().remove(QLatin1Char('&')).remove(QLatin1Char(' ')));
    mnuSave->setObjectName(QStringLiteral("mnuSave"));

    // ---- tool bar -------------------------------------------------------------------
    Picture1 = named(new QFrame(this), QStringLiteral("Picture1"));
    cmbStatus = named(new QComboBox(Picture1), QStringLiteral("cmbStatus"));
    cmbTemplate = named(new QComboBox(Picture1), QStringLiteral("cmbTemplate"));
    cmbTemplate->setMinimumContentsLength(22);
    optSimple = named(new QRadioButton(QStringLiteral("Simple"), Picture1), QStringLiteral("optSimple"));
    optTemplate = named(new QRadioButton(QStringLiteral("Template"), Picture1), QStringLiteral("optTemplate"));
    cmdUpdate = named(new QPushButton(QStringLiteral("&Save,F9"), Picture1), QStringLiteral("cmdUpdate"));
    cmdPrint = named(new QPushButton(QStringLiteral("&Print, F3"), Picture1), QStringLiteral("cmdPrint"));
    cmdPreview = named(new QPushButton(QStringLiteral("Pre&view"), Picture1), QStringLiteral("cmdPreview"));
    cmdEmail = named(new QPushButton(QStringLiteral("Email"), Picture1), QStringLiteral("cmdEmail"));
    cmdOptions = named(new QPushButton(QStringLiteral("Op&tions"), Picture1), QStringLiteral("cmdOptions"));
    cmdTemplate = named(new QPushButton(QStringLiteral("Template"), Picture1), QStringLiteral("cmdTemplate"));
    cmdClose = named(new QPushButton(QStringLiteral("&Close"), Picture1), QStringLiteral("cmdClose"));
    // A row that wraps onto a second one in a narrow window, so that every
    // command stays in sight; the status keeps its caption beside it.
    auto *tools = new FlowLayout(Picture1, 6, 3);
    tools->setContentsMargins(4, 2, 4, 2);
    auto *status = new QWidget(Picture1);
    auto *statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->addWidget(new QLabel(QStringLiteral("Status"), status));
    cmbStatus->setParent(status);
    statusRow->addWidget(cmbStatus);
    tools->addWidget(status);
    tools->addWidget(cmbTemplate);
    tools->addWidget(optSimple);
    tools->addWidget(optTemplate);
    for (QPushButton *b : {cmdUpdate, cmdPrint, cmdPreview, cmdEmail, cmdOptions, cmdTemplate, cmdClose}) {
        // A dialog's push buttons are auto-default unless told otherwise, and a focused one would
        // then be clicked by Enter. Switched off, the key reaches keyPressEvent, which moves to
        // the next control.
        b->setAutoDefault(false);
        tools->addWidget(b);
    }

    // ---- header frame ------------------------------------------------------------------
    Frame1 = named(new QFrame(this), QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    // Registers the label under its number, through which Form_Load finds captions 0 and 19 for
    // the vendor wording.
    auto label = [this](int index, const QString &caption, QWidget *parent) {
        QLabel *l = named(new QLabel(caption, parent), QStringLiteral("lblLabels_%1").arg(index));
        lblLabels[index] = l;
        return l;
    };
    // Registers the box under its number. The signal used for box 1 is textEdited, which Qt sends
    // for typing but not for setText, so showing a proposed number does not count as a typed one.
    auto box = [this](int index, QWidget *parent) {
        QLineEdit *e = named(new QLineEdit(parent), QStringLiteral("txtFields_%1").arg(index));
        txtFields[index] = e;
        // A number the user typed is refused when taken; the program's own
        // proposal, untouched, takes the next free number instead.
        if (index == 1)
            connect(e, &QLineEdit::textEdited, this, [this] { doc.numberTyped = true; });
        return e;
    };
    lblCaption = named(new QLabel(QStringLiteral("Payment"), Frame1), QStringLiteral("lblCaption"));
    QFont big = lblCaption->font();
    big.setPointSize(14);
    big.setBold(true);
    lblCaption->setFont(big);
    txtCustomNomer = named(new QLineEdit(Frame1), QStringLiteral("txtCustomNomer"));
    txtCustomNomer->setToolTip(QStringLiteral("Customer ID"));
    txtCompanyName = named(new QLineEdit(Frame1), QStringLiteral("txtCompanyName"));
    txtCompanyName->setReadOnly(true);
    cmdCustomer = named(new QPushButton(QStringLiteral("Customer"), Frame1), QStringLiteral("cmdCustomer"));
    cmdCustomer->setAutoDefault(false);
    cmdCustomer->setToolTip(QStringLiteral("Customers list"));
    cmbPaymentMethod = named(new QComboBox(Frame1), QStringLiteral("cmbPaymentMethod"));
    // Free text is allowed, but NoInsert keeps Enter from adding it to the list. eventFilter keeps
    // an unknown text in m_typedMethod, and the handler of the activated signal hands it to
    // AddNewPaymentMethodFromCombo.
    cmbPaymentMethod->setEditable(true);
    cmbPaymentMethod->setInsertPolicy(QComboBox::NoInsert);
    cmdCalendarPaid = named(new QPushButton(QStringLiteral("..."), Frame1), QStringLiteral("cmdCalendarPaid"));
    cmdCalendar = named(new QPushButton(QStringLiteral("..."), Frame1), QStringLiteral("cmdCalendar"));
    for (QPushButton *b : {cmdCalendarPaid, cmdCalendar}) {
        b->setAutoDefault(false);
        b->setFixedWidth(Twips::toPixels(330));
        b->setToolTip(QStringLiteral("Calendar"));
    }
    auto *head = new QGridLayout(Frame1);
    head->addWidget(lblCaption, 0, 0, 1, 2);
    head->addWidget(label(6, QStringLiteral("Payment Receipt"), Frame1), 0, 2);
    lblLabels[6]->hide(); // the printed title; the page options rename it
    head->addWidget(label(0, QStringLiteral("Customer"), Frame1), 1, 0);
    auto *party = new QHBoxLayout;
    party->addWidget(txtCustomNomer, 1);
    party->addWidget(cmdCustomer);
    head->addLayout(party, 1, 1);
    head->addWidget(txtCompanyName, 2, 1);
    head->addWidget(label(1, QStringLiteral("Number"), Frame1), 1, 2);
    head->addWidget(box(1, Frame1), 1, 3);
    head->addWidget(label(2, QStringLiteral("Date Paid"), Frame1), 2, 2);
    auto *paid = new QHBoxLayout;
    paid->addWidget(box(2, Frame1), 1);
    paid->addWidget(cmdCalendarPaid);
    head->addLayout(paid, 2, 3);
    head->addWidget(label(3, QStringLiteral("Date"), Frame1), 3, 2);
    auto *date = new QHBoxLayout;
    date->addWidget(box(3, Frame1), 1);
    date->addWidget(cmdCalendar);
    head->addLayout(date, 3, 3);
    head->addWidget(label(4, QStringLiteral("Payment Method"), Frame1), 3, 0);
    head->addWidget(cmbPaymentMethod, 3, 1);
    head->addWidget(label(9, QStringLiteral("Reference"), Frame1), 4, 0);
    head->addWidget(box(5, Frame1), 4, 1);
    head->setColumnStretch(1, 3);
    head->setColumnStretch(3, 2);
    // The key box and the bound party key of the header row are not shown.
    box(0, Frame1)->hide();
    box(10, Frame1)->hide();
    box(11, Frame1)->hide();

    // ---- line commands and grid -------------------------------------------------------
    Label1 = named(new QLabel(QStringLiteral("Apply to invoices and orders :"), this), QStringLiteral("Label1"));
    cmdOrder = named(new QPushButton(QStringLiteral("&Orders, F6"), this), QStringLiteral("cmdOrder"));
    cmdDelete = named(new QPushButton(QStringLiteral("&Delete, F8"), this), QStringLiteral("cmdDelete"));
    cmdAdd = named(new QPushButton(QStringLiteral("&Add row, F2"), this), QStringLiteral("cmdAdd"));
    cmdProduct = named(new QPushButton(QStringLiteral("&Invoice list, F4"), this), QStringLiteral("cmdProduct"));
    cmdProduct->setToolTip(QStringLiteral("Invoices list of this customer"));
    auto *lineBar = new QHBoxLayout;
    lineBar->addWidget(Label1);
    lineBar->addStretch();
    for (QPushButton *b : {cmdOrder, cmdDelete, cmdAdd, cmdProduct}) {
        b->setAutoDefault(false);
        lineBar->addWidget(b);
    }
    grdDataGrid = named(new QTableView(this), QStringLiteral("grdDataGrid"));
    // The model works directly on the document, and its row numbers are used as line numbers
    // throughout: currentLine returns a grid row that is passed to the document as it is.
    m_model = new PaymentLineModel(&doc, this);
    grdDataGrid->setModel(m_model);
    grdDataGrid->verticalHeader()->setDefaultSectionSize(Twips::toPixels(250) + 4);
    grdDataGrid->verticalHeader()->setMinimumWidth(Twips::toPixels(200));
    QFont bold = grdDataGrid->horizontalHeader()->font();
    bold.setBold(true);
    grdDataGrid->horizontalHeader()->setFont(bold);
    grdDataGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Moving to a cell does not open its editor; a double click, the edit key or typing does. On a
    // cell that cannot be edited the double click opens the invoice list instead, see the handler
    // below.
    grdDataGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                 | QAbstractItemView::AnyKeyPressed);
    // The window's function keys do what its buttons say, in any cell.
    FunctionKeys::windowFirst(grdDataGrid, this);
    grdDataGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    grdDataGrid->setMinimumHeight(Twips::toPixels(1200));
    SetupGridColumns();

    // ---- group and comments, currency and totals ------------------------------------
    Frame2 = named(new QFrame(this), QStringLiteral("Frame2"));
    Frame2->setFrameShape(QFrame::StyledPanel);
    cmbGroup = named(new QComboBox(Frame2), QStringLiteral("cmbGroup"));
    cmbGroup->setEditable(true);
    cmbGroup->setInsertPolicy(QComboBox::NoInsert);
    auto *groupLayout = new QGridLayout(Frame2);
    groupLayout->addWidget(label(21, QStringLiteral("Group of Payment"), Frame2), 0, 0);
    groupLayout->addWidget(cmbGroup, 0, 1);
    groupLayout->addWidget(label(20, QStringLiteral("Comments"), Frame2), 1, 0, Qt::AlignTop);
    groupLayout->addWidget(box(4, Frame2), 1, 1);
    groupLayout->setColumnStretch(1, 1);

    Frame3 = named(new QFrame(this), QStringLiteral("Frame3"));
    Frame3->setFrameShape(QFrame::StyledPanel);
    cmbCurrency = named(new QComboBox(Frame3), QStringLiteral("cmbCurrency"));
    auto *totals = new QGridLayout(Frame3);
    totals->addWidget(label(5, QStringLiteral("Currency"), Frame3), 0, 0);
    totals->addWidget(cmbCurrency, 0, 1);
    totals->addWidget(label(26, QStringLiteral("Exchange Rate"), Frame3), 1, 0);
    totals->addWidget(box(9, Frame3), 1, 1);
    totals->addWidget(label(17, QStringLiteral("Applied Total:"), Frame3), 0, 2);
    totals->addWidget(box(6, Frame3), 0, 3);
    totals->addWidget(label(19, QStringLiteral("Deposit:"), Frame3), 1, 2);
    totals->addWidget(box(8, Frame3), 1, 3);
    totals->addWidget(label(18, QStringLiteral("Paid Amount:"), Frame3), 2, 2);
    totals->addWidget(box(7, Frame3), 2, 3);
    for (int i : {6, 7, 8, 9})
        txtFields[i]->setAlignment(Qt::AlignRight);
    // The applied total and the paid amount come from the document: headerBoxLeft skips read-only
    // boxes, and showTotals rewrites these two. Of the three amounts only the deposit is typed in.
    txtFields[6]->setReadOnly(true);
    txtFields[7]->setReadOnly(true);
    // Caption holders of the grid columns (the page options rename them).
    const char *const gridCaptions[] = {"Document:", "Number:", "Date:", "Balance Due:", "Applied Amount:", "Notes:"};
    // Labels 30 to 35 belong to no layout and stay hidden; 30 holds "Document:" and 35 holds
    // "Notes:". They only carry the texts.
    for (int i = 0; i < 6; ++i)
        label(30 + i, QLatin1String(gridCaptions[i]), this)->hide();

    StatusBar1 = named(new QStatusBar(this), QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(Twips::toPixels(20));
    bottom->addWidget(Frame2, 1);
    bottom->addWidget(Frame3, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->setContentsMargins(Twips::toPixels(10), 0, Twips::toPixels(20), 0);
    layout->addWidget(Picture1);
    layout->addWidget(Frame1);
    layout->addLayout(lineBar);
    layout->addWidget(grdDataGrid, 1);
    layout->addLayout(bottom);
    layout->addWidget(StatusBar1);

    // ---- tab order -----------------------------------------------------------------------
    QWidget::setTabOrder(cmdCustomer, txtFields[1]);
    // Each call puts its second widget right behind its first, so together they form one chain
    // from the customer button to the deposit box. A new box has to be linked in between two
    // neighbours, or the chain passes it by.
    QWidget::setTabOrder(txtFields[1], txtFields[2]);
    QWidget::setTabOrder(txtFields[2], txtFields[3]);
    QWidget::setTabOrder(txtFields[3], cmbPaymentMethod);
    QWidget::setTabOrder(cmbPaymentMethod, txtFields[5]);
    QWidget::setTabOrder(txtFields[5], grdDataGrid);
    QWidget::setTabOrder(grdDataGrid, cmbGroup);
    QWidget::setTabOrder(cmbGroup, txtFields[4]);
    QWidget::setTabOrder(txtFields[4], cmbCurrency);
    QWidget::setTabOrder(cmbCurrency, txtFields[9]);
    QWidget::setTabOrder(txtFields[9], txtFields[8]);

    // ---- events ---------------------------------------------------------------------------
    connect(cmdUpdate, &QPushButton::clicked, this, &Payment::cmdUpdate_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &Payment::cmdPrint_Click);
    connect(cmdPreview, &QPushButton::clicked, this, &Payment::cmdPreview_Click);
    connect(cmdEmail, &QPushButton::clicked, this, &Payment::cmdEmail_Click);
    connect(cmdOptions, &QPushButton::clicked, this, &Payment::cmdOptions_Click);
    connect(cmdTemplate, &QPushButton::clicked, this, &Payment::cmdTemplate_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdCustomer, &QPushButton::clicked, this, &Payment::cmdCustomer_Click);
    // Sent on Enter and again when the box loses the focus. partyBoxLeft compares the text with
    // the one last shown, so a repeated signal without new typing does nothing.
    connect(txtCustomNomer, &QLineEdit::editingFinished, this, &Payment::partyBoxLeft);
    connect(cmdProduct, &QPushButton::clicked, this, &Payment::cmdProduct_Click);
    connect(cmdOrder, &QPushButton::clicked, this, &Payment::cmdOrder_Click);
    connect(cmdAdd, &QPushButton::clicked, this, &Payment::cmdAdd_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &Payment::cmdDelete_Click);
    connect(cmdCalendarPaid, &QPushButton::clicked, this, [this] { pickDate(2); });
    connect(cmdCalendar, &QPushButton::clicked, this, [this] { pickDate(3); });
    // Only cells the model refuses to edit lead to the document list; on an editable cell the same
    // double click has already started the editor.
    connect(grdDataGrid, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        if (!(m_model->flags(i) & Qt::ItemIsEditable))
            cmdProduct_Click();
    });
    // For a scroll area Qt reports this position relative to the viewport, not to the grid with
    // its headers, hence the mapping through viewport().
    connect(grdDataGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { mnuEdit->popup(grdDataGrid->viewport()->mapToGlobal(p)); });
    // afterEdit has to run first, because the status text, the party and the totals shown after it
    // are read from the document.
    connect(m_model, &PaymentLineModel::edited, this, [this](int row) {
        doc.afterEdit(row);
        StatusBar1->showMessage(doc.statusText);
        showParty();
        showTotals();
    });
    connect(m_model, &PaymentLineModel::editFailed, this, [this](const QString &t) { report(t); });
    // Typing marks the document changed at the first keystroke, while the value itself is taken
    // only when the box is left. The EditsTracked test keeps this from happening while a payment
    // is being loaded.
    for (const Box &b : boxes) {
        QLineEdit *e = txtFields[b.index];
        e->installEventFilter(this);
        connect(e, &QLineEdit::editingFinished, this, [this, i = b.index] { headerBoxLeft(i); });
        connect(e, &QLineEdit::textEdited, this, [this] {
            if (doc.EditsTracked)
                doc.SetChanged(true);
        });
    }
    // activated is sent only for a choice by the user, not when code selects an entry, so filling
    // the list does not write the status back.
    connect(cmbStatus, &QComboBox::activated, this, [this](int) {
        if (!doc.FormReady)
            return;
        doc.setHeader(QStringLiteral("Status"), Module1::ComboSelectedKey(cmbStatus));
        colourStatus();
        doc.SetChanged(true);
    });
    // showHeader runs after a failure too. It selects the currency the document really has, so a
    // refused choice does not stay visible in the list.
    connect(cmbCurrency, &QComboBox::activated, this, [this](int) {
        if (!doc.FormReady || cmbCurrency->currentIndex() < 0)
            return;
        try {
            doc.currencyChosen(Module1::ComboSelectedKey(cmbCurrency));
        } catch (const std::exception &e) {
            report(QString::fromUtf8(e.what()));
        }
        showHeader();
    });
    // key is the method the document has now, and m_typedMethod is the unknown text eventFilter
    // kept when the list lost the focus. The key that comes back is stored, whether it belongs to
    // an existing method or a new one.
    connect(cmbPaymentMethod, &QComboBox::activated, this, [this](int) {
        if (!doc.FormReady)
            return;
        try {
            int key = int(doc.headerNumber(QStringLiteral("PaymentMethod")));
            const int chosen = Module1::AddNewPaymentMethodFromCombo(cmbPaymentMethod, key, m_typedMethod);
            doc.setHeader(QStringLiteral("PaymentMethod"), chosen);
            doc.SetChanged(true);
        } catch (const std::exception &e) {
            report(QString::fromUtf8(e.what()));
        }
    });
    // Unlike activated, this signal comes with each typed character and also when the program
    // changes the text, so the header is written only while EditsTracked is on.
    connect(cmbGroup, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        if (!doc.EditsTracked)
            return;
        doc.setHeader(QStringLiteral("KeyCode"), text);
        doc.SetChanged(true);
    });
    connect(cmbTemplate, &QComboBox::activated, this, [this](int) { templateChosen(); });
    for (QRadioButton *o : {optSimple, optTemplate})
        connect(o, &QRadioButton::clicked, this, [this] {
            if (doc.EditsTracked)
                doc.SetChanged(true);
        });
    for (QWidget *w : {static_cast<QWidget *>(cmbGroup), static_cast<QWidget *>(cmbPaymentMethod),
                       static_cast<QWidget *>(cmbTemplate), static_cast<QWidget *>(cmbStatus)})
        w->installEventFilter(this);
    // The loop over the boxes gave these two the filter already. Qt keeps one entry per filter
    // object, so each event still arrives once.
    txtFields[2]->installEventFilter(this);
    txtFields[3]->installEventFilter(this);
    // This box is not in the boxes table and needs the filter for its double click, which opens
    // the customer or vendor list.
    txtCompanyName->installEventFilter(this);
    resize(Twips::toPixels(10000), Twips::toPixels(8000));
}

// ---- loading -----------------------------------------------------------------

bool Payment::Form_Load()
{
    // Override cursors form a stack, so the one pushed here has to be popped on every way out:
    // after a refused load, in the catch block and at the end.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // Window place and size of the mode.
        QSettings store;
        // The four keys begin with pbRegim, so each mode keeps its own place and size. closeEvent
        // and the reload step of a save write the same keys. Without stored values the window
        // opens at the top of the main window, 500 twips to the right of its left edge.
        store.beginGroup(QStringLiteral("Settings"));
        const QWidget *main = AppContext::current().shell.mainWindow;
        const int top = store.value(pbRegim + QStringLiteral("Top"), main ? main->y() : 0).toInt();
        const int left = store.value(pbRegim + QStringLiteral("Left"), main ? main->x() + Twips::toPixels(500) : 0).toInt();
        const int width = store.value(pbRegim + QStringLiteral("Width"), Twips::toPixels(10000)).toInt();
        const int height = store.value(pbRegim + QStringLiteral("Height"), Twips::toPixels(8000)).toInt();
        move(left, top);
        // A stored size may be too small for the controls, so the width does not go below the
        // layout's minimum and the height not below 6000 twips.
        resize(std::max(width, minimumSizeHint().width()), std::max(height, Twips::toPixels(6000)));

        // The document is asked for its direction before it is loaded, so the mode must have been
        // set on it by then. build supplied the customer wording, and only the vendor case has
        // texts to replace.
        const bool vendor = doc.vendor();
        setWindowTitle(vendor ? QStringLiteral("Payment to Vendor") : QStringLiteral("Payment"));
        if (vendor) {
            cmdCustomer->setToolTip(QStringLiteral("Vendors list"));
            cmdCustomer->setText(QStringLiteral("Vendor"));
            cmdProduct->setText(QStringLiteral("Receiving"));
            cmdProduct->setToolTip(QStringLiteral("Receiving receipts of this vendor"));
            txtCustomNomer->setToolTip(QStringLiteral("Vendor ID"));
            Label1->setText(QStringLiteral("Apply to receipts and purchase orders :"));
            lblLabels[19]->setText(QStringLiteral("Credit:"));
            lblLabels[0]->setText(QStringLiteral("Vendor"));
            mnuCustomerList->setText(QStringLiteral("&Vendor List"));
        }
        // The caller gets false without a message from this method, and the controls below keep
        // what they had.
        if (!doc.Form_Load()) {
            QGuiApplication::restoreOverrideCursor();
            return false;
        }
        txtFields[1]->setReadOnly(doc.numberLocked);
        // Visibility stands for the right to save. While the button is hidden, cmdUpdate_Click
        // returns at once and closeEvent does not ask about unsaved changes.
        cmdUpdate->setVisible(doc.saveAllowed);
        mnuSave->setVisible(doc.saveAllowed);

        // Off while the lists are filled, so the handlers that test it ignore what happens there.
        // The former value is put back afterwards rather than true, which leaves the decision with
        // the document.
        const bool ready = doc.FormReady;
        doc.FormReady = false;
        Module1::FillCurrencyCombo(cmbCurrency);
        QVariant key = doc.headerNumber(QStringLiteral("CurrKey"));
        Module1::SelectComboByKey(cmbCurrency, key);
        Module1::FillStatusCombo(cmbStatus);
        key = doc.headerNumber(QStringLiteral("Status"));
        Module1::SelectComboByKey(cmbStatus, key);
        Module1::FillTemplateCombo(cmbTemplate, pbRegim);
        key = doc.headerNumber(QStringLiteral("TemplateKey"));
        Module1::SelectComboByKey(cmbTemplate, key);
        // A payment without a usable template gets the first one when the list has at least two
        // entries, and that key goes into the header as well. With a single entry or none the list
        // stays without a selection, and the save then passes template key 0.
        if (!templateSelected()) {
            if (cmbTemplate->count() > 1) {
                cmbTemplate->setCurrentIndex(0);
                doc.setHeader(QStringLiteral("TemplateKey"), cmbTemplate->itemData(0));
            } else {
                cmbTemplate->setCurrentIndex(-1);
            }
        }
        Module1::FillGroupCombo(cmbGroup, headerTableOf(pbRegim), QString());
        cmbGroup->setCurrentText(doc.headerText(QStringLiteral("KeyCode")));
        Module1::FillPaymentMethodCombo(cmbPaymentMethod);
        key = doc.headerNumber(QStringLiteral("PaymentMethod"));
        Module1::SelectComboByKey(cmbPaymentMethod, key);
        // A missing entry reads as False. Blanks around the word and its case do not matter, so "
        // TRUE " selects Template, while a value such as "1" or "yes" selects Simple.
        const bool template_ = modINI::ReadIniValue(kestrova(), pbRegim, QStringLiteral("optTemplate"), QStringLiteral("False"))
                                   .trimmed()
                                   .compare(QLatin1String("True"), Qt::CaseInsensitive)
                               == 0;
        optTemplate->setChecked(template_);
        optSimple->setChecked(!template_);
        // The template designer is looked up by name in the command registry; the button is usable
        // only when an editor is registered under it.
        cmdTemplate->setEnabled(CommandRegistry::instance().hasEditor(QLatin1String(TemplateDesignerRequest::editor)));
        cmdOptions->setEnabled(screenOptionsAvailable());
        doc.FormReady = ready;

        const bool edits = doc.EditsTracked;
        doc.EditsTracked = false;
        showHeader();
        doc.EditsTracked = edits;
        colourStatus();
        refreshGrid(0);
        StatusBar1->showMessage(doc.statusText);
        // Comes after the filling, so the buttons end up following the document's own state
        // whatever signals were sent on the way.
        SetChanged(doc.changed);
        Module1::LoadGridColumnWidths(grdDataGrid, pbRegim);
        Module1::ApplyFontSettings(this);
        // The font settings were just applied to the window as a whole, so the title gets its 14
        // points once more. Set before that call, the size could be lost again.
        QFont big = lblCaption->font();
        big.setPointSize(14);
        lblCaption->setFont(big);
    } catch (const std::exception &e) {
        QGuiApplication::restoreOverrideCursor();
        report(QString::fromUtf8(e.what()));
        return false;
    }
    QGuiApplication::restoreOverrideCursor();
    return true;
}

// Copies the header into the listed boxes, the currency list and the party controls. EditsTracked
// is off meanwhile and gets its former value back, not true, because Form_Load calls this with
// tracking already off and must find it so afterwards.
void Payment::showHeader()
{
    const bool edits = doc.EditsTracked;
    doc.EditsTracked = false;
    for (const Box &b : boxes) {
        const QVariant v = doc.header(QLatin1String(b.column));
        QString text;
        switch (b.kind) {
        case Box::Date:
            // A missing date gives an empty box, and headerBoxLeft turns an empty box back into a
            // null value.
            text = v.isNull() || !v.isValid() ? QString() : v.toDateTime().date().toString(QLatin1String(dateFormat));
            break;
        case Box::Amount:
            text = moneyText(Module1::NzDouble(v));
            break;
        case Box::Number:
            // Up to 15 significant digits without padding zeros: a rate of 1.25 is shown as 1.25,
            // and a rate of 1 as 1.
            text = QString::number(Module1::NzDouble(v), 'g', 15);
            break;
        case Box::Text:
            text = v.isNull() || !v.isValid() ? QString() : v.toString();
            break;
        }
        txtFields[b.index]->setText(text);
    }
    QVariant key = doc.headerNumber(QStringLiteral("CurrKey"));
    Module1::SelectComboByKey(cmbCurrency, key);
    showParty();
    doc.EditsTracked = edits;
}

// Refreshes only the two calculated amounts. The deposit is left alone, so calling this after a
// cell edit does not touch what the user has typed there.
void Payment::showTotals()
{
    for (int i : {6, 7})
        txtFields[i]->setText(moneyText(doc.headerNumber(QLatin1String(boxInfo(i)->column))));
}

// m_partyShown remembers the text put into the box, and partyBoxLeft compares against it to tell
// typing from display. It must be set wherever the box is filled. A locked party disables the box,
// the button and the menu entry together, so no way of changing it stays open.
void Payment::showParty()
{
    txtCustomNomer->setText(doc.partyText);
    m_partyShown = doc.partyText;
    txtCompanyName->setText(doc.companyName);
    cmdCustomer->setEnabled(!doc.partyLocked);
    txtCustomNomer->setEnabled(!doc.partyLocked);
    mnuCustomerList->setEnabled(!doc.partyLocked);
}

// Light green for status 1, light red for 2 and the tooltip background for other values. Both
// palette roles are set because which of them a combo box paints its field with depends on the
// style.
void Payment::colourStatus()
{
    const int status = int(doc.headerNumber(QStringLiteral("Status")));
    QPalette p = cmbStatus->palette();
    const QColor colour = status == 1 ? QColor(0xC0, 0xFF, 0xC0)
                        : status == 2 ? QColor(0xFF, 0xC0, 0xC0)
                                      : QApplication::palette().color(QPalette::ToolTipBase);
    p.setColor(QPalette::Base, colour);
    p.setColor(QPalette::Button, colour);
    cmbStatus->setPalette(p);
}

// Saving and output exclude each other: with unsaved changes only Save is enabled, and without
// them only print, preview and e-mail. closeEvent reads the enabled state of Save to decide
// whether to ask, so this method also controls that question.
void Payment::SetChanged(bool changed)
{
    cmdUpdate->setEnabled(changed);
    mnuSave->setEnabled(changed);
    for (QPushButton *b : {cmdPrint, cmdPreview, cmdEmail})
        b->setEnabled(!changed);
    for (QAction *a : {mnuPrint, mnuPreview, mnuEmail})
        a->setEnabled(!changed);
    // The preview shows the stored payment: a new one has none before its
    // first save.
    const bool stored = !changed && doc.paymentKey() > 0;
    // Overrides the loops above for the preview alone. An unchanged payment with key 0 has print
    // and e-mail enabled but no preview; with key 12 it has all three.
    cmdPreview->setEnabled(stored);
    mnuPreview->setEnabled(stored);
}

// A show event can come more than once for the same window, and m_focusSet keeps later ones from
// pulling the focus back to the number box. A save passes force, because the flag is already set
// by then.
void Payment::SetInitialFocus(bool force)
{
    if (m_focusSet && !force)
        return;
    m_focusSet = true;
    txtFields[1]->setFocus();
}

// Reloads the model and selects the nearest existing line: with three lines, row 7 becomes 2 and
// row -1 becomes 0. The test for lines is required, since std::clamp is undefined when its upper
// limit lies below the lower one.
void Payment::refreshGrid(int row)
{
    m_model->reload();
    if (doc.lineCount() > 0)
        setCurrentLine(std::clamp(row, 0, doc.lineCount() - 1));
    showTotals();
}

// Gives -1 when no cell is current, for instance in an empty grid; callers have to deal with that
// value.
int Payment::currentLine() const
{
    const QModelIndex i = grdDataGrid->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// A row out of range is ignored and the current cell stays. The cursor goes to the applied amount,
// so typing starts there right away.
void Payment::setCurrentLine(int row)
{
    if (row < 0 || row >= doc.lineCount())
        return;
    grdDataGrid->setCurrentIndex(m_model->index(row, PayCol::PaidAmount));
}

// Drops the wait cursor first, so the message is not shown under it. Qt ignores the call when no
// override is active, so report can be used from anywhere.
void Payment::report(const QString &text, const QString &title)
{
    QGuiApplication::restoreOverrideCursor();
    Dialogs::MsgBox(text, Dialogs::OkOnly, title);
}

// ---- header boxes ---------------------------------------------------------------

void Payment::headerBoxLeft(int index)
{
    // Takes one box into the document: parse, compare with the stored value, then store. It is
    // called when a box is left, after a date is picked and for every listed box before a save, so
    // a repeated call with the same text must leave the document unchanged.
    StatusBar1->showMessage(QStringLiteral("   "));
    if (!doc.EditsTracked || !doc.rs)
        return;
    const Box *b = boxInfo(index);
    // Box 6, box 7 and a locked payment number are read-only; their text is never taken as input.
    if (!b || txtFields[index]->isReadOnly())
        return;
    QLineEdit *box = txtFields[index];
    const QString column = QLatin1String(b->column);
    const QVariant old = doc.header(column);
    QVariant value;
    if (b->kind == Box::Date) {
        const QString t = box->text().trimmed();
        const QDate d = QDate::fromString(t, QLatin1String(dateFormat));
        if (t.isEmpty()) {
            value = QVariant();
        } else if (!d.isValid()) {
            // A text such as 13/45/2024 is no date: the box goes back to the stored one and the
            // document is not touched. An emptied box is accepted and clears the date.
            QApplication::beep();
            box->setText(old.isNull() || !old.isValid() ? QString() : old.toDateTime().date().toString(QLatin1String(dateFormat)));
            return;
        } else {
            value = QDateTime(d, QTime(0, 0));
        }
    } else if (b->kind == Box::Amount || b->kind == Box::Number) {
        QString t = box->text().trimmed();
        if (t.isEmpty()) {
            // Empty means zero without a beep; a text that is no number also becomes zero, but
            // with one.
            t = QStringLiteral("0");
        } else if (!modFunctions::IsNumeric(t)) {
            QApplication::beep();
            t = QStringLiteral("0");
        }
        value = QLocale::c().toDouble(t);
        // An amount is shown again in the money format, while a plain number such as the exchange
        // rate keeps the digits as typed.
        box->setText(b->kind == Box::Amount ? moneyText(value.toDouble()) : t);
    } else {
        // Only the payment number loses surrounding blanks. The box is rewritten too, because
        // cmdUpdate_Click passes the text of the box, not the header value, to the save.
        value = index == 1 ? box->text().trimmed() : box->text();
        if (index == 1)
            box->setText(value.toString());
    }
    // Leaving a box without a change must not mark the payment as changed. The second test is for
    // empty dates: two nulls of different types do not compare equal as variants.
    if (old == value || (old.isNull() && value.isNull()))
        return;
    try {
        // The deposit goes through the document's own method instead of a plain header write, and
        // the totals are read back below whichever way was taken.
        if (index == 8) {
            doc.depositChanged(value.toDouble());
        } else {
            doc.setHeader(column, value);
            doc.SetChanged(true);
        }
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()));
    }
    showTotals();
}

// Lets the user choose a date for box 2 or 3. The calendar button, a double click and typing into
// the box lead here, so the checks on the box are made in this one place.
void Payment::pickDate(int index)
{
    QLineEdit *box = txtFields[index];
    if (box->isReadOnly() || !box->isVisible())
        return;
    Calendar picker(this);
    const QDate shown = QDate::fromString(box->text().trimmed(), QLatin1String(dateFormat));
    // Starts at the date in the box, or at today when the text is empty or cannot be read.
    picker.setTekDate(shown.isValid() ? QDateTime(shown, QTime(0, 0)) : QDateTime(QDate::currentDate(), QTime(0, 0)));
    QPoint at = box->mapToGlobal(QPoint(0, box->height()));
    const int right = mapToGlobal(QPoint(width(), 0)).x();
    // The picker opens under the left edge of the box. If it would pass the right edge of the
    // window, it moves left by its own width: at 900 with a width of 250 and a window ending at
    // 1000, it goes to 650.
    if (at.x() + picker.sizeHint().width() > right)
        at.setX(at.x() - picker.sizeHint().width());
    picker.move(at);
    picker.exec();
    if (!picker.flag)
        return;
    box->setText(picker.TekDate().toString(QLatin1String(dateFormat)));
    // setText does not send editingFinished, so the new date has to be handed over explicitly.
    headerBoxLeft(index);
}

// Watches the focus, double clicks and keys of the boxes and lists. It swallows only the key that
// opens the date picker; other events go on to the base class, so the controls still handle them.
bool Payment::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return QDialog::eventFilter(watched, event);
    // These four keep their own background: two calculated amounts, the status list, whose colour
    // tells the status, and the company name.
    const bool tinted = widget != txtFields.value(6) && widget != txtFields.value(7) && widget != cmbStatus
                     && widget != txtCompanyName;
    if (event->type() == QEvent::FocusIn && tinted) {
        QPalette p = widget->palette();
        p.setColor(QPalette::Base, focusColour);
        widget->setPalette(p);
        if (widget == cmbPaymentMethod)
            m_typedMethod.clear();
        if (widget == cmbTemplate)
            m_templateIndexOnFocus = cmbTemplate->currentIndex();
    } else if (event->type() == QEvent::FocusOut && tinted) {
        QPalette p = widget->palette();
        p.setColor(QPalette::Base, Qt::white);
        widget->setPalette(p);
        if (widget == cmbPaymentMethod && cmbPaymentMethod->findText(cmbPaymentMethod->currentText()) < 0
            && !cmbPaymentMethod->currentText().isEmpty() && doc.FormReady) {
            // findText compares exactly and with case, so "cash" counts as unknown when the list
            // has "Cash". The text is saved before the list returns to its first entry, as that
            // selection overwrites it.
            m_typedMethod = cmbPaymentMethod->currentText();
            cmbPaymentMethod->setCurrentIndex(0);
        }
        if (widget == cmbTemplate && cmbTemplate->currentIndex() < 0)
            cmbTemplate->setCurrentIndex(m_templateIndexOnFocus);
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        if (widget == txtFields.value(2))
            pickDate(2);
        else if (widget == txtFields.value(3))
            pickDate(3);
        else if (widget == txtCompanyName)
            cmdCustomer_Click();
    } else if (event->type() == QEvent::KeyPress && (widget == txtFields.value(2) || widget == txtFields.value(3))) {
        // Typing into a date box opens the date picker; moving keys and
        // editing keys do not.
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only keys that produce a printable character open the picker: a 5 does, whereas Tab, the
        // arrows, Backspace and Ctrl+C go to the box.
        if (!key->text().isEmpty() && key->text().at(0).isPrint() && !(key->modifiers() & Qt::ControlModifier)) {
            pickDate(widget == txtFields.value(2) ? 2 : 3);
            // The key counts as handled, so its character does not end up in the box next to the
            // chosen date.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- party and documents -------------------------------------------------------

void Payment::cmdCustomer_Click()
{
    // A double click on the company name comes here without going through the button, so the lock
    // is tested again.
    if (!cmdCustomer->isEnabled() || doc.partyLocked)
        return;
    try {
        const int key = partyPicker ? partyPicker(this, doc.vendor() ? QStringLiteral("Vendor") : QStringLiteral("Customer"),
                                                  int(doc.headerNumber(QStringLiteral("Customer"))))
                                    : -1;
        if (key <= 0)
            return;
        // The whole header is shown again, not just the party, since the document may have
        // adjusted other values to it.
        doc.partyChosen(key);
        showHeader();
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()));
    }
}

// The party box left after typing: the customer (vendor) whose number or
// name was typed becomes the payment's party, as the picker's choice does.
// A text that names none is taken back, and the user is told how to choose.
void Payment::partyBoxLeft()
{
    // Runs for each editingFinished; the comparison with m_partyShown lets it go on only when the
    // text differs from the party on display.
    const QString typed = txtCustomNomer->text();
    if (!doc.EditsTracked || doc.partyLocked || typed == m_partyShown)
        return;
    try {
        const int key = doc.partyNamed(typed);
        if (key > 0 && doc.partyChosen(key)) {
            showHeader();
            return;
        }
    } catch (const std::exception &e) {
        // The old party is put back before the message opens. The message takes the focus, and
        // losing it can send editingFinished again; by then the text equals m_partyShown and that
        // second call ends at once. The same order is kept below for an unknown name.
        showParty();
        report(QString::fromUtf8(e.what()));
        return;
    }
    showParty();
    if (typed.trimmed().isEmpty())
        return;
    const QString party = doc.vendor() ? QStringLiteral("vendor") : QStringLiteral("customer");
    // The arguments are filled in by a single arg call, so a percent sign with a digit in the
    // typed text is not mistaken for a place marker. The button's own caption is used, which
    // Form_Load changes for vendors.
    Dialogs::MsgBox(QStringLiteral("No %1 has the number or name \"%2\". Choose the %1 with the %3 button (F5).")
                        .arg(party, typed.trimmed(), cmdCustomer->text()),
                    Dialogs::OkOnly | Dialogs::Information, windowTitle());
}

// Puts an invoice or a receipt on the current line. The choice needs a line to go to, so an empty
// payment gets one first, and without a current cell row 0 is used.
void Payment::cmdProduct_Click()
{
    if (!cmdProduct->isVisible() || !cmdProduct->isEnabled() || !documentPicker)
        return;
    try {
        if (doc.lineCount() == 0)
            doc.addLine();
        int row = currentLine();
        if (row < 0)
            row = 0;
        // Shows a line just added and makes it current before the picker opens over the window.
        refreshGrid(row);
        const int key = documentPicker(this, doc.vendor() ? QStringLiteral("Receiver") : QStringLiteral("Invoice"),
                                       int(doc.headerNumber(QStringLiteral("Customer"))));
        if (key < 0)
            return;
        // The answer is the row that now holds the document, which need not be the row passed in,
        // so the grid moves there. A negative answer means nothing was placed and the display
        // stays as it is.
        const int placed = doc.documentChosen(row, key);
        if (placed < 0)
            return;
        refreshGrid(placed);
        showHeader();
        StatusBar1->showMessage(doc.statusText);
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()));
    }
}

// Works like cmdProduct_Click but adds no line beforehand: with an empty grid orderChosen receives
// row -1 and answers with the row to show.
void Payment::cmdOrder_Click()
{
    if (!cmdOrder->isVisible() || !documentPicker)
        return;
    try {
        const int row = currentLine();
        const int key = documentPicker(this, doc.vendor() ? QStringLiteral("POrder") : QStringLiteral("Order"),
                                       int(doc.headerNumber(QStringLiteral("Customer"))));
        if (key <= 0)
            return;
        const int placed = doc.orderChosen(row, key);
        if (placed < 0)
            return;
        refreshGrid(placed);
        showHeader();
        StatusBar1->showMessage(doc.statusText);
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()));
    }
}

// The document adds the line first and names its row; refreshGrid then reloads the model, without
// which the grid would not know the new row.
void Payment::cmdAdd_Click()
{
    const int row = doc.addLine();
    doc.SetChanged(true);
    refreshGrid(row);
    grdDataGrid->setFocus();
}

// Goes to the line the document proposes and adds a new one only when it proposes none, shown by a
// negative row. With lines but no current cell the question is asked from row 0; with no lines it
// is asked from -1.
void Payment::F2()
{
    if (!cmdAdd->isVisible() || !grdDataGrid->isVisible())
        return;
    const int current = currentLine();
    const int row = doc.lineForF2(current < 0 && doc.lineCount() > 0 ? 0 : current);
    if (row < 0) {
        cmdAdd_Click();
        return;
    }
    setCurrentLine(row);
    grdDataGrid->setFocus();
}

void Payment::cmdDelete_Click()
{
    if (!cmdDelete->isVisible())
        return;
    const int row = currentLine();
    if (row < 0 || row >= doc.lineCount())
        return;
    try {
        // deleteLine names the row to go to next. refreshGrid limits it to the lines left, so
        // removing the last one of three cannot leave the cursor on a row that is gone.
        const int next = doc.deleteLine(row);
        refreshGrid(next);
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()));
    }
}

// ---- save -----------------------------------------------------------------------------

void Payment::cmdUpdate_Click()
{
    // The button, the menu entry and F9 all come through here, so this test stops a save without
    // changes or without the right to save.
    if (!cmdUpdate->isVisible() || !cmdUpdate->isEnabled())
        return;
    // Pending edits of a box or a cell count.
    if (QWidget *f = focusWidget())
        f->clearFocus();
    // Boxes whose value the document already has are left as they are, so going through the whole
    // table only picks up what is still pending.
    for (const Box &b : boxes)
        headerBoxLeft(b.index);
    PaymentSave save(doc);
    // The choice of layout and the window's place are written before Form_Load, because Form_Load
    // reads both back. In the other order the window would jump to its old place and the radio
    // buttons to their old state after a save.
    save.reload = [this] {
        modINI::WriteIniValue(kestrova(), pbRegim, QStringLiteral("optTemplate"),
                              optTemplate->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
        // A minimised window has no useful place or size to keep, so the values stored earlier
        // stay.
        if (!isMinimized()) {
            QSettings store;
            store.beginGroup(QStringLiteral("Settings"));
            store.setValue(pbRegim + QStringLiteral("Top"), y());
            store.setValue(pbRegim + QStringLiteral("Left"), x());
            store.setValue(pbRegim + QStringLiteral("Width"), width());
            store.setValue(pbRegim + QStringLiteral("Height"), height());
        }
        Form_Load();
        SetInitialFocus(true);
    };
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Passes the number as it stands in the box, and 0 as the template key when none is selected.
    const PaymentSave::Outcome outcome = save.run(txtFields[1]->text(), templateSelected() ? selectedTemplateKey() : 0);
    QGuiApplication::restoreOverrideCursor();
    // focusBox 1 says that the payment number stopped the save, so the user is taken straight to
    // it.
    if (outcome != PaymentSave::Outcome::Saved && save.focusBox == 1)
        txtFields[1]->setFocus();
    if (outcome == PaymentSave::Outcome::Saved) {
        // The grid was reloaded with the stored lines; the last one is current.
        refreshGrid(doc.lineCount() - 1);
    }
}

// ---- keys and closing ----------------------------------------------------------------

void Payment::keyPressEvent(QKeyEvent *event)
{
    // A key follows the state of its button: F3 does nothing while changes are unsaved, and F9
    // does nothing while there are none.
    auto usable = [](QWidget *w) { return w->isVisible() && w->isEnabled(); };
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape takes the same way as the Close button, so it also asks about unsaved changes.
        reject();
        return;
    case Qt::Key_F2:
        F2();
        return;
    case Qt::Key_F3:
        if (usable(cmdPrint))
            cmdPrint_Click();
        return;
    case Qt::Key_F4:
        if (usable(cmdProduct))
            cmdProduct_Click();
        return;
    case Qt::Key_F5:
        if (usable(cmdCustomer))
            cmdCustomer_Click();
        return;
    case Qt::Key_F6:
        if (cmdOrder->isVisible())
            cmdOrder_Click();
        return;
    case Qt::Key_F8:
        if (cmdDelete->isVisible())
            cmdDelete_Click();
        return;
    case Qt::Key_F9:
        if (usable(cmdUpdate))
            cmdUpdate_Click();
        return;
    case Qt::Key_F11:
        if (usable(cmdEmail))
            cmdEmail_Click();
        return;
    // Jumps into the grid from elsewhere in the window, provided there is a line to stand on.
    case Qt::Key_F12:
        if (grdDataGrid->isVisible() && doc.lineCount() > 0)
            grdDataGrid->setFocus();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter moves on instead of closing the window.
        focusNextChild();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void Payment::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    SetInitialFocus(false);
}

// QDialog::reject alone would hide the window without a close event. Going through close sends
// Escape, the Close button and the menu entry to closeEvent, with its question and its saving of
// the window's place.
void Payment::reject()
{
    close();
}

void Payment::closeEvent(QCloseEvent *event)
{
    // QDialog's own close handling calls reject, which closes again from within this method. The
    // flag lets that inner pass through without a second question or a second round of saving.
    if (m_closing) {
        QDialog::closeEvent(event);
        return;
    }
    // Comes before the question, so the column widths are kept even when the user decides to stay.
    Module1::SaveGridColumnWidths(grdDataGrid, pbRegim);
    if (cmdUpdate->isEnabled() && cmdUpdate->isVisible() && !Module1::ConfirmCloseWithoutSave()) {
        event->ignore();
        return;
    }
    // Set only after the user has agreed; a cancelled close leaves it off, and the next attempt
    // asks again.
    m_closing = true;
    try {
        SaveCaptions();
    } catch (const std::exception &e) {
        // The window closes anyway; its captions are not kept.
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Exclamation, windowTitle());
    }
    if (!isMinimized()) {
        QSettings store;
        store.beginGroup(QStringLiteral("Settings"));
        store.setValue(pbRegim + QStringLiteral("Top"), y());
        store.setValue(pbRegim + QStringLiteral("Left"), x());
        store.setValue(pbRegim + QStringLiteral("Width"), width());
        store.setValue(pbRegim + QStringLiteral("Height"), height());
    }
    doc.GridReady = false;
    pbInvKey = -1;
    pbCustomer = -1;
    pbNew = false;
    QDialog::closeEvent(event);
    // Ends a running exec(). The result is Rejected after a successful save as well, so a caller
    // cannot learn from it whether the payment was stored.
    done(QDialog::Rejected);
}

#include "moc_Payment.cpp"
