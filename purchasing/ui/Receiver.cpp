/*
 * Edits one item receipt or adjustment: build() creates and connects the controls, Form_Load()
 * fills them from doc, and what the user enters is written back to doc, whose results are then
 * shown again. Callers run Form_Load() before showing the window, and the save gets it as its
 * reload step. doc.FormReady and doc.EditsTracked are the shared gates: while they are false,
 * signals raised by filling the controls are not taken for the user's edits. After lines change in
 * doc, the grid model is reloaded and the totals are shown anew.
 */
#include "purchasing/ui/Receiver.h"
#include "core/ui/CellEditing.h"
#include "core/ui/FunctionKeys.h"
#include "payments/ui/PaymentInv.h"

#include "core/Lookups.h"
#include "core/Module1.h"
#include "core/Money.h"
#include "core/PaidStatus.h"
#include "core/Twips.h"
#include "core/modFunctions.h"
#include "core/ui/Calendar.h"
#include "core/ui/FindPrompt.h"
#include "core/ui/FontSettings.h"
#include "core/ui/GridColumns.h"
#include "core/ui/HelpFile.h"
#include "core/ui/ListFillers.h"
#include "core/ui/Module1Widgets.h"
#include "items/ui/frmScanBarCode.h"
#include "items/MissingItems.h"
#include "items/ui/ProductListN.h"
#include "masterdata/ui/CustomerListN.h"
#include "masterdata/ui/frmQuickAddCust.h"
#include "platform/Dialogs.h"
#include "platform/ui/HelperProgramEntries.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "platform/UserStore.h"
#include "platform/ado/AdoTypes.h"
#include "purchasing/ReceivePOrder.h"
#include "purchasing/ReceiverSave.h"
#include "purchasing/PurchaseXmlLoad.h"
#include "rendering/DocumentXml.h"
#include "lists/ui/InvoiceList.h"
#include "purchasing/ui/ReceiverLineModel.h"
#include "sales/SalesLineCommands.h"
#include "sales/ui/LinePickLists.h"
#include "templates/ui/TemplateCombo.h"
#include "workorders/ui/dlgYesNo.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

using namespace Purchasing;

namespace {

// Header boxes by index and the column each shows.
struct BoxInfo
{
    // Part of the box's object name (txtFields_3) and its key in txtFields. The code branches on
    // it: 3 and 23 are dates, 11, 15 and 24 plain numbers.
    int index;
    // Header column that showHeader() reads and headerBoxLeft() writes back.
    const char *column;
    const char *caption;
    // Money boxes are right-aligned, shown through moneyText() and read back as a number when the
    // user leaves them.
    bool money;
    // A read-only box is filled by the program alone; headerBoxLeft() returns at once for it.
    bool readOnly;
};
// build() makes one line edit for each row here and then looks boxes up by number when it lays
// them out, so removing a row means removing its layout line too. showTotals() uses boxInfo() for
// 12, 13, 16, 17 and 18 without a null test, so these rows have to stay.
const BoxInfo receiverBoxes[] = {
    {1, "ReceiverNomer", "Number", false, false},   {3, "Date", "Date", false, false},
    {5, "VendorInv", "Vendor Bill", false, false},  {7, "POrdNomer", "POrder #", false, true},
    {9, "Notes", "Reference", false, false},        {11, "DiscountProc", "Discount %", false, false},
    {12, "Discount", "Discount", true, false},      {13, "SubTotal", "Subtotal", true, true},
    {14, "Shipping", "Shipping", true, false},      {15, "TaxRate", "Tax rate", false, false},
    {16, "Tax", "Tax", true, false},                {17, "Total", "Total", true, true},
    {18, "BalanceDue", "Balance Due", true, true},  {19, "Comments", "Comments", false, false},
    {21, "Statement", "Notes", false, false},       {23, "DateReceived", "Received", false, false},
    {24, "ExchangeRate", "Rate", false, false},
};
// Used both to show and to parse dates, so what showHeader() writes into a date box is accepted
// unchanged when the box is left.
const char *const dateFormat = "MM/dd/yyyy";

// Finds the table row of a box number, or null for a number that is not in the table;
// headerBoxLeft() relies on the null to ignore such a box.
const BoxInfo *boxInfo(int index)
{
    for (const BoxInfo &b : receiverBoxes)
        if (b.index == index)
            return &b;
    return nullptr;
}

QString moneyText(double v)
{
    return Money::amountText(v, QLocale::c(), false);
}

// Hands the same pointer back, so that a widget can be created, named and assigned in one
// expression.
template<typename W>
W *named(W *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

}

// The order matters: build() creates the controls that the callbacks and connections below use.
// The three callbacks let doc show messages, ask questions and switch buttons without knowing this
// window's controls.
Receiver::Receiver(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Receiver"));
    build();
    doc.message = [this](const QString &text, const QString &title) { report(text, title); };
    // The second button, No, is the default, so pressing Enter without reading does not confirm.
    doc.ask = [](const QString &text, const QString &title) {
        return Dialogs::MsgBox(text, Dialogs::YesNo | Dialogs::Question | Dialogs::DefaultButton2, title) == Dialogs::Yes;
    };
    // Derives the state of the buttons from doc. A new receipt has doc.pbNew set, so payment,
    // print, e-mail, XML and preview stay off; once it is stored with a key above 0 and has no
    // open changes, they come on and Save goes off.
    doc.changedState = [this](bool changed) {
        cmdUpdate->setEnabled(changed);
        mnuSave->setEnabled(changed);
        // The payments and the output of the stored receipt, without unsaved changes.
        const bool stored = !changed && !doc.pbNew && doc.pbReceiverKey > 0;
        cmdPaid->setEnabled(stored && !doc.adjustment());
        // The menu entry copies the button, so the rule for payments is stated once, in the line
        // above.
        mnuPayment->setEnabled(cmdPaid->isEnabled());
        for (QPushButton *b : {cmdPrint, cmdEmail, cmdXML})
            b->setEnabled(stored);
        mnuPrint->setEnabled(stored);
        mnuEmail->setEnabled(stored);
        // A receipt without a vendor has nothing to preview.
        const bool previewable = stored && doc.rs && doc.headerNumber(QStringLiteral("Vendor")) > 0;
        cmdPreview->setEnabled(previewable);
        mnuPreview->setEnabled(previewable);
    };
    connect(cmdPaid, &QPushButton::clicked, this, &Receiver::cmdPaid_Click);
    // A change of the paid amount can lock or release the vendor, so the lock is applied again
    // with each new text of the box.
    connect(txtPaid, &QLineEdit::textChanged, this, &Receiver::applyPaidLock);
    // A passing message ("Saved") gives the line back to the paid note.
    connect(StatusBar1, &QStatusBar::messageChanged, this, [this](const QString &message) {
        if (message.isEmpty() && doc.vendorLocked)
            StatusBar1->showMessage(doc.statusLine);
    });
}

// A paid receipt keeps its vendor: the vendor button, list entry and number
// box are disabled and the status line says why.
void Receiver::applyPaidLock()
{
    const bool locked = doc.vendorLocked;
    txtVendorNomer->setEnabled(!locked);
    cmdVendor->setEnabled(!locked);
    mnuVendorList->setEnabled(!locked);
    // Once the lock is gone, the line is cleared only if it still holds a paid status text;
    // another message, such as the one after a save, is left to run out.
    if (locked)
        StatusBar1->showMessage(doc.statusLine);
    else if (PaidStatus::isStatusLine(StatusBar1->currentMessage(), QStringLiteral("Receiving List")))
        StatusBar1->clearMessage();
}

// The payments of the receipt; when they changed, the paid amount is read
// again and the totals follow (the balance due with them).
void Receiver::cmdPaid_Click()
{
    // The menu entry leads here as well. The button's state stands for the whole condition: a
    // stored receipt without open changes that is not an adjustment.
    if (!cmdPaid->isEnabled())
        return;
    try {
        // The payment window gets the receipt's key, number, vendor, currency and rate before its
        // Form_Load(), and reports through pbNeedSave whether payments changed.
        PaymentInv window(this);
        window.pbRegim = QStringLiteral("PaymentVen");
        window.pbInvKey = doc.pbReceiverKey;
        window.pbInvNomer = doc.headerText(QStringLiteral("ReceiverNomer"));
        window.pbCustomer = int(doc.headerNumber(QStringLiteral("Vendor")));
        window.pbCurrKey = int(doc.headerNumber(QStringLiteral("CurrKey")));
        window.pbExchangeRate = doc.headerNumber(QStringLiteral("ExchangeRate"));
        window.pbNeedSave = false;
        if (!window.Form_Load())
            return;
        window.exec();
        if (window.pbNeedSave) {
            doc.refreshPaid();
            doc.CalculateTotals();
            // Read after the totals, which set the balance due.
            doc.updatePaidStatus();
            txtPaid->setText(moneyText(doc.paidAmount));
            showTotals();
            // Called directly as well, because textChanged stays silent when the new amount reads
            // the same as the old one, while the paid status may still have changed.
            applyPaidLock();
        }
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()));
    }
}

Receiver::~Receiver()
{
    // Hidden while the document still exists: hiding asks the grid's model.
    hide();
}

void Receiver::report(const QString &text, const QString &title)
{
    Dialogs::MsgBox(text, Dialogs::OkOnly, title);
}

// ---- building ------------------------------------------------------------------

void Receiver::build()
{
    // Sizes are in twips, 1/1440 of an inch. At 96 dpi 15 twips make a pixel, so 10500 by 8000 is
    // about 700 by 533 pixels. restoreGeometryFromSettings() uses the same two numbers as its
    // defaults.
    resize(Twips::toPixels(10500), Twips::toPixels(8000));
    setSizeGripEnabled(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);

    // Menus.
    menuBar = named(new QMenuBar(this), QStringLiteral("menuBar"));
    QMenu *file = menuBar->addMenu(QStringLiteral("&File"));
    mnuSave = file->addAction(QStringLiteral("&Save"));
    mnuPageOptions = named(file->addAction(QStringLiteral("&Page Options")), QStringLiteral("mnuPageOptions"));
    mnuPreview = named(file->addAction(QStringLiteral("Previe&w")), QStringLiteral("mnuPreview"));
    mnuPrint = named(file->addAction(QStringLiteral("P&rint")), QStringLiteral("mnuPrint"));
    mnuEmail = named(file->addAction(QStringLiteral("E&mail")), QStringLiteral("mnuEmail"));
    QMenu *labels = file->addMenu(QStringLiteral("Print product labels"));
    labels->setObjectName(QStringLiteral("mnuPrintLabels"));
    mnuPrintSelectedLabels = named(labels->addAction(QStringLiteral("for selected items")), QStringLiteral("mnuPrintSelectedLabels"));
    mnuPrintAllLabels = named(labels->addAction(QStringLiteral("for all items")), QStringLiteral("mnuPrintAllLabels"));
    mnuPrintLabelWithQty = named(labels->addAction(QStringLiteral("with quantity")), QStringLiteral("mnuPrintLabelWithQty"));
    file->addSeparator();
    mnuClose = file->addAction(QStringLiteral("&Close"));
    QMenu *edit = menuBar->addMenu(QStringLiteral("&Edit"));
    mnuVendorList = edit->addAction(QStringLiteral("Vendor List"));
    mnuNewItem = edit->addAction(QStringLiteral("&New Item"));
    mnuFindItem = named(edit->addAction(QStringLiteral("&Find Item")), QStringLiteral("mnuFindItem"));
    mnuDeleteItem = edit->addAction(QStringLiteral("&Delete Item"));
    mnuProductList = edit->addAction(QStringLiteral("&Product List"));
    mnuPayment = named(edit->addAction(QStringLiteral("Pa&yment under the Received")), QStringLiteral("mnuPayment"));
    // Stays off until doc reports its state through changedState, which copies the state of
    // cmdPaid to it.
    mnuPayment->setEnabled(false);
    QMenu *help = menuBar->addMenu(QStringLiteral("&Help"));
    // Overview opens the program's help file, as F1 does.
    mnuOverview = named(help->addAction(QStringLiteral("Overview")), QStringLiteral("mnuOverview"));
    // The title is read when the entry is chosen, since Form_Load() sets it to "Adjustment" or
    // "Item Receipt" later.
    connect(mnuOverview, &QAction::triggered, this, [this] { Module1::ShowHelpFile(windowTitle()); });
    mnuNotepad = help->addAction(QStringLiteral("Notepad"));
    mnuCalculator = help->addAction(QStringLiteral("Calculator"));
    mnuSave->setObjectName(QStringLiteral("mnuSave"));
    mnuClose->setObjectName(QStringLiteral("mnuClose"));
    mnuNotepad->setObjectName(QStringLiteral("mnuNotepad"));
    mnuCalculator->setObjectName(QStringLiteral("mnuCalculator"));
    // The Help programs are the ones the settings name; none, no entry.
    for (QAction *a : {mnuNotepad, mnuCalculator})
        HelperPrograms::offer(a);
    // A QDialog has no menu bar of its own; handing it to the layout places it above the other
    // rows.
    outer->setMenuBar(menuBar);

    // Command bar.
    Picture3 = named(new QFrame(this), QStringLiteral("Picture3"));
    auto *bar = new QHBoxLayout(Picture3);
    bar->setContentsMargins(6, 4, 6, 4);
    Label1 = named(new QLabel(QStringLiteral("Item Receipt"), Picture3), QStringLiteral("Label1"));
    QFont big = Label1->font();
    big.setPointSize(14);
    big.setBold(true);
    Label1->setFont(big);
    cmbStatus = named(new QComboBox(Picture3), QStringLiteral("cmbStatus"));
    cmdClose = named(new QPushButton(QStringLiteral("Close"), Picture3), QStringLiteral("cmdClose"));
    cmdUpdate = named(new QPushButton(QStringLiteral("&Save, F9"), Picture3), QStringLiteral("cmdUpdate"));
    cmdPrint = named(new QPushButton(QStringLiteral("&Print, F3"), Picture3), QStringLiteral("cmdPrint"));
    cmdPreview = named(new QPushButton(QStringLiteral("Previe&w"), Picture3), QStringLiteral("cmdPreview"));
    cmdEmail = named(new QPushButton(QStringLiteral("E&mail"), Picture3), QStringLiteral("cmdEmail"));
    cmdOptions = named(new QPushButton(QStringLiteral("&Options"), Picture3), QStringLiteral("cmdOptions"));
    cmdTemplate = named(new QPushButton(QStringLiteral("&Template"), Picture3), QStringLiteral("cmdTemplate"));
    // Asked once, while the window is built; nothing later in this class changes the button's
    // state.
    cmdTemplate->setEnabled(Module1::TemplateDesignerAvailable());
    for (QPushButton *b : {cmdPrint, cmdPreview, cmdEmail})
        b->setEnabled(false);
    cmbTemplate = named(new QComboBox(Picture3), QStringLiteral("cmbTemplate"));
    // With a fixed minimum length the combo's width does not follow its longest entry, so a long
    // template name cannot push the buttons beside it out of place.
    cmbTemplate->setMinimumContentsLength(12);
    cmbTemplate->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    optTemplate = named(new QRadioButton(QStringLiteral("Template"), Picture3), QStringLiteral("optTemplate"));
    optSimple = named(new QRadioButton(QStringLiteral("Simple"), Picture3), QStringLiteral("optSimple"));
    bar->addWidget(Label1);
    bar->addStretch(1);
    bar->addWidget(new QLabel(QStringLiteral("Status"), Picture3));
    bar->addWidget(cmbStatus);
    cmbStatus->setMinimumContentsLength(9);
    cmbStatus->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmdXML = named(new QPushButton(QStringLiteral("Save &XML"), Picture3), QStringLiteral("cmdXML"));
    cmdLoadXML = named(new QPushButton(QStringLiteral("Add from XML file"), Picture3), QStringLiteral("cmdLoadXML"));
    cmdXML->setEnabled(false);
    for (QPushButton *b : {cmdUpdate, cmdPrint, cmdPreview, cmdEmail, cmdXML, cmdLoadXML, cmdClose}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, and one of them would
        // then be offered as the button that Enter presses.
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    connect(cmdXML, &QPushButton::clicked, this, &Receiver::cmdXML_Click);
    connect(cmdLoadXML, &QPushButton::clicked, this, &Receiver::cmdLoadXML_Click);
    outer->addWidget(Picture3);

    // Header.
    Frame1 = named(new QFrame(this), QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    auto *head = new QGridLayout(Frame1);
    head->setContentsMargins(6, 6, 6, 6);
    head->setHorizontalSpacing(10);
    // The boxes are created in table order with the window as parent; the layouts further down
    // move each one into its frame. They end up in three frames: Frame1 for the header, Frame3 for
    // the totals and Frame4 for comments and notes.
    for (const BoxInfo &b : receiverBoxes) {
        auto *box = named(new QLineEdit(this), QStringLiteral("txtFields_%1").arg(b.index));
        box->setReadOnly(b.readOnly);
        if (b.money || b.index == 11 || b.index == 15 || b.index == 24)
            box->setAlignment(Qt::AlignRight);
        txtFields.insert(b.index, box);
        const int index = b.index;
        // editingFinished comes on Enter and again when the focus leaves, so one entry can arrive
        // twice; headerBoxLeft() drops the second because the value no longer differs. setText()
        // does not raise this signal, which lets the program fill boxes freely.
        connect(box, &QLineEdit::editingFinished, this, [this, index] { headerBoxLeft(index); });
        // A number the user typed is refused when taken; the program's own
        // proposal, untouched, takes the next free number instead.
        if (index == 1)
            connect(box, &QLineEdit::textEdited, this, [this] { doc.numberTyped = true; });
    }
    txtVendorNomer = named(new QLineEdit(Frame1), QStringLiteral("txtVendorNomer"));
    txtCompanyName = named(new QLineEdit(Frame1), QStringLiteral("txtCompanyName"));
    txtCompanyName->setReadOnly(true);
    cmdVendor = named(new QPushButton(QStringLiteral("..."), Frame1), QStringLiteral("cmdVendor"));
    cmdPOrder = named(new QPushButton(QStringLiteral("..."), Frame1), QStringLiteral("cmdPOrder"));
    cmdPOrder->setToolTip(QStringLiteral("Receive a purchase order (F4)"));
    for (QPushButton *b : {cmdVendor, cmdPOrder})
        b->setFixedWidth(28);
    cmbPaymentTerms = named(new QComboBox(Frame1), QStringLiteral("cmbPaymentTerms"));
    cmbCurrency = named(new QComboBox(Frame1), QStringLiteral("cmbCurrency"));
    cmbWarehouse = named(new QComboBox(Frame1), QStringLiteral("cmbWarehouse"));
    // The position in this list ties each check box to its header column: the lists of column
    // names in the toggled handler below and in Form_Load() have to keep the same order, 0 for
    // CalcTax up to 3 for ItemLocation.
    for (int i : {0, 1, 2, 3}) {
        static const char *const captions[] = {"Calc Tax", "Tax shipping", "Serial ", "Location"};
        chkFields.insert(i, named(new QCheckBox(QLatin1String(captions[i]), this), QStringLiteral("chkFields_%1").arg(i)));
    }
    // The buddy makes the letter marked with & in the caption move the focus to the box beside it.
    // The object name is optional and left out for plain captions.
    auto label = [this](const QString &text, QWidget *buddy, const QString &name = QString()) {
        auto *l = new QLabel(text, this);
        if (!name.isEmpty())
            l->setObjectName(name);
        l->setBuddy(buddy);
        return l;
    };
    lblVendor = label(QStringLiteral("&Vendor"), txtVendorNomer, QStringLiteral("lblVendor"));
    lblTerms = label(QStringLiteral("Payment &Terms"), cmbPaymentTerms, QStringLiteral("lblTerms"));
    lblBill = label(QStringLiteral("Vendor &Bill"), txtFields[5], QStringLiteral("lblBill"));
    lblPOrder = label(QStringLiteral("POrder #"), txtFields[7], QStringLiteral("lblPOrder"));
    cmdCalendar3 = named(new QPushButton(QStringLiteral("..."), Frame1), QStringLiteral("cmdCalendar3"));
    cmdCalendar23 = named(new QPushButton(QStringLiteral("..."), Frame1), QStringLiteral("cmdCalendar23"));
    for (QPushButton *b : {cmdCalendar3, cmdCalendar23}) {
        b->setFixedWidth(28);
        b->setAutoDefault(false);
        // Clicking a calendar button leaves the focus where it is, and Tab passes from box to box
        // without stopping on the button.
        b->setFocusPolicy(Qt::NoFocus);
    }
    auto dateRow = [](QLineEdit *box, QPushButton *button) {
        auto *row = new QHBoxLayout;
        row->setSpacing(2);
        row->addWidget(box, 1);
        row->addWidget(button);
        return row;
    };
    auto *vendorRow = new QHBoxLayout;
    vendorRow->addWidget(txtVendorNomer, 1);
    vendorRow->addWidget(cmdVendor);
    vendorRow->addWidget(txtCompanyName, 2);
    head->addWidget(lblVendor, 0, 0);
    head->addLayout(vendorRow, 0, 1, 1, 3);
    head->addWidget(label(QStringLiteral("N&umber"), txtFields[1], QStringLiteral("lblNumber")), 0, 4);
    head->addWidget(txtFields[1], 0, 5);
    head->addWidget(lblBill, 1, 0);
    head->addWidget(txtFields[5], 1, 1);
    head->addWidget(lblPOrder, 1, 2);
    auto *poRow = new QHBoxLayout;
    poRow->addWidget(txtFields[7], 1);
    poRow->addWidget(cmdPOrder);
    head->addLayout(poRow, 1, 3);
    head->addWidget(label(QStringLiteral("&Date"), txtFields[3], QStringLiteral("lblDate")), 1, 4);
    head->addLayout(dateRow(txtFields[3], cmdCalendar3), 1, 5);
    head->addWidget(lblTerms, 2, 0);
    head->addWidget(cmbPaymentTerms, 2, 1);
    head->addWidget(label(QStringLiteral("Curr&ency"), cmbCurrency, QStringLiteral("lblCurrency")), 2, 2);
    auto *rateRow = new QHBoxLayout;
    rateRow->addWidget(cmbCurrency, 1);
    rateRow->addWidget(label(QStringLiteral("Rate"), txtFields[24], QStringLiteral("lblRate")));
    rateRow->addWidget(txtFields[24], 1);
    head->addLayout(rateRow, 2, 3);
    head->addWidget(label(QStringLiteral("Received"), txtFields[23], QStringLiteral("lblReceived")), 2, 4);
    head->addLayout(dateRow(txtFields[23], cmdCalendar23), 2, 5);
    head->addWidget(label(QStringLiteral("&Location"), cmbWarehouse, QStringLiteral("lblLocation")), 3, 0);
    head->addWidget(cmbWarehouse, 3, 1);
    head->addWidget(label(QStringLiteral("Reference"), txtFields[9], QStringLiteral("lblReference")), 3, 2);
    head->addWidget(txtFields[9], 3, 3);
    auto *checks = new QHBoxLayout;
    checks->addWidget(chkFields[2]);
    checks->addWidget(chkFields[3]);
    checks->addStretch(1);
    head->addLayout(checks, 3, 4, 1, 2);
    for (int c : {1, 3, 5})
        head->setColumnStretch(c, 1);
    outer->addWidget(Frame1);

    // Line commands.
    Picture1 = named(new QFrame(this), QStringLiteral("Picture1"));
    auto *lineBar = new QHBoxLayout(Picture1);
    lineBar->setContentsMargins(6, 0, 6, 0);
    cmdAdd = named(new QPushButton(QStringLiteral("&Add row,F2"), Picture1), QStringLiteral("cmdAdd"));
    cmdInsert = named(new QPushButton(QStringLiteral("&Insert, F6"), Picture1), QStringLiteral("cmdInsert"));
    cmdDelete = named(new QPushButton(QStringLiteral("Delete, F8"), Picture1), QStringLiteral("cmdDelete"));
    cmdFind = named(new QPushButton(QStringLiteral("&Find, F7"), Picture1), QStringLiteral("cmdFind"));
    cmdProduct = named(new QPushButton(QStringLiteral("Item list, F4"), Picture1), QStringLiteral("cmdProduct"));
    cmdScanbarcode = named(new QPushButton(QStringLiteral("Scan bar code,F12"), Picture1), QStringLiteral("cmdScanbarcode"));
    for (QPushButton *b : {cmdAdd, cmdInsert, cmdDelete, cmdFind, cmdProduct, cmdScanbarcode}) {
        b->setAutoDefault(false);
        lineBar->addWidget(b);
    }
    lineBar->addStretch(1);
    outer->addWidget(Picture1);

    // Grid.
    grdDataGrid = named(new QTableView(this), QStringLiteral("grdDataGrid"));
    CellEditing::commitWhenMenusOpen(menuBar, grdDataGrid);
    // Model and delegate work on doc itself rather than on a copy. After doc's lines are changed
    // outside the model, the grid has to be told through m_model->reload().
    m_model = new ReceiverLineModel(&doc, this);
    m_delegate = new ReceiverLineDelegate(m_model, this);
    grdDataGrid->setModel(m_model);
    grdDataGrid->setItemDelegate(m_delegate);
    grdDataGrid->verticalHeader()->setDefaultSectionSize(Twips::toPixels(250) + 4);
    grdDataGrid->verticalHeader()->hide();
    grdDataGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grdDataGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                 | QAbstractItemView::AnyKeyPressed);
    // Sets the basic choice of columns. Form_Load() later decides on Serial, WarehouseName and
    // Received again, from the check boxes and from whether this is an adjustment.
    for (int c = 0; c < RecvCol::Count; ++c)
        grdDataGrid->setColumnHidden(c, !ReceiverLineModel::shownColumn(c));
    const QList<QPair<int, int>> widths = {{RecvCol::ProductCode, 1200}, {RecvCol::Description, 2000}, {RecvCol::Taxable, 600},
                                           {RecvCol::ToDayReceiv, 900},  {RecvCol::ReceivPrice, 1100}, {RecvCol::Costs, 1000},
                                           {RecvCol::Extention, 1200},   {RecvCol::WarehouseName, 1000}, {RecvCol::FullName, 1200}};
    for (const auto &w : widths)
        grdDataGrid->setColumnWidth(w.first, Twips::toPixels(w.second));
    grdDataGrid->horizontalHeader()->setStretchLastSection(true);
    outer->addWidget(grdDataGrid, 1);
    connect(m_model, &ReceiverLineModel::edited, this, [this] {
        showTotals();
        // The new row is added from a zero timer: cmdAdd_Click() reloads the model, which should
        // wait until the model has finished the edit that raised this signal. Without
        // AddRowAfterScan the cursor goes on to the quantity of the line just entered.
        if (m_model->moveToQuantity()) {
            // After an item typed in, the template may ask for the next line at once.
            if (AddRowAfterScan)
                QTimer::singleShot(0, this, &Receiver::cmdAdd_Click);
            else
                setCurrentLine(m_model->lastEditedRow(), RecvCol::ToDayReceiv);
        }
    });
    connect(m_model, &ReceiverLineModel::editFailed, this, [this](const QString &t) { report(t); });
    connect(m_delegate, &ReceiverLineDelegate::cellButtonClicked, this, &Receiver::cellButton);
    // Sorting rearranges doc's lines, and refreshGrid() then goes back to the same row number,
    // which may hold another line than before.
    connect(grdDataGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        doc.sortBy(column);
        refreshGrid();
    });

    // Lower part: line boxes, notes frame and totals frame.
    auto *lower = new QHBoxLayout;
    lower->setContentsMargins(6, 0, 6, 0);
    Frame4 = named(new QFrame(this), QStringLiteral("Frame4"));
    Frame4->setFrameShape(QFrame::StyledPanel);
    auto *notes = new QGridLayout(Frame4);
    txtUnitPrice = named(new QLineEdit(Frame4), QStringLiteral("txtUnitPrice"));
    txtOrdered = named(new QLineEdit(Frame4), QStringLiteral("txtOrdered"));
    txtReceived = named(new QLineEdit(Frame4), QStringLiteral("txtReceived"));
    // These three belong to the current line and only inform; the currentChanged handler near the
    // end of build() fills them from UnitPrice, Quantity and Received.
    for (QLineEdit *e : {txtUnitPrice, txtOrdered, txtReceived}) {
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
    }
    // Editable, because a group may be typed freely; the text itself goes into the KeyCode column,
    // not a key from the list.
    cmbGroup = named(new QComboBox(Frame4), QStringLiteral("cmbGroup"));
    cmbGroup->setEditable(true);
    notes->addWidget(label(QStringLiteral("Order Price:"), txtUnitPrice), 0, 0);
    notes->addWidget(txtUnitPrice, 0, 1);
    notes->addWidget(label(QStringLiteral("Ordered:"), txtOrdered), 0, 2);
    notes->addWidget(txtOrdered, 0, 3);
    notes->addWidget(label(QStringLiteral("Already Received:"), txtReceived), 0, 4);
    notes->addWidget(txtReceived, 0, 5);
    notes->addWidget(label(QStringLiteral("&Group"), cmbGroup, QStringLiteral("lblGroup")), 1, 0);
    notes->addWidget(cmbGroup, 1, 1, 1, 2);
    notes->addWidget(label(QStringLiteral("&Comments"), txtFields[19], QStringLiteral("lblComments")), 2, 0);
    notes->addWidget(txtFields[19], 2, 1, 1, 5);
    notes->addWidget(label(QStringLiteral("N&otes"), txtFields[21], QStringLiteral("lblNotes")), 3, 0);
    notes->addWidget(txtFields[21], 3, 1, 1, 5);
    // The layout of the printed receipt and of this window.
    auto *layoutRow = new QHBoxLayout;
    layoutRow->addWidget(cmbTemplate, 1);
    layoutRow->addWidget(optTemplate);
    layoutRow->addWidget(optSimple);
    layoutRow->addWidget(cmdOptions);
    layoutRow->addWidget(cmdTemplate);
    cmdOptions->setAutoDefault(false);
    cmdTemplate->setAutoDefault(false);
    notes->addWidget(label(QStringLiteral("La&yout"), cmbTemplate, QStringLiteral("lblTemplate")), 4, 0);
    notes->addLayout(layoutRow, 4, 1, 1, 5);
    for (int c : {1, 3, 5})
        notes->setColumnStretch(c, 1);
    lower->addWidget(Frame4, 3);

    Frame3 = named(new QFrame(this), QStringLiteral("Frame3"));
    Frame3->setFrameShape(QFrame::StyledPanel);
    // At least 1000 twips; the totals' labels and boxes need more and the layout keeps them whole.
    auto *totals = new QGridLayout(Frame3);
    txtPaid = named(new QLineEdit(Frame3), QStringLiteral("txtPaid"));
    txtPaid->setReadOnly(true);
    txtPaid->setAlignment(Qt::AlignRight);
    cmdPaid = named(new QPushButton(QStringLiteral("Paid "), Frame3), QStringLiteral("cmdPaid"));
    cmdPaid->setEnabled(false);
    lblPaid = new QLabel(QStringLiteral("Paid"), Frame3);
    lblBalance = label(QStringLiteral("Balance Due"), txtFields[18], QStringLiteral("lblBalance"));
    // Two pairs of label and box a row: percentages and their amounts side by side.
    totals->addWidget(label(QStringLiteral("Discount %"), txtFields[11], QStringLiteral("lblDiscountProc")), 0, 0);
    totals->addWidget(txtFields[11], 0, 1);
    totals->addWidget(label(QStringLiteral("Discount"), txtFields[12], QStringLiteral("lblDiscount")), 0, 2);
    totals->addWidget(txtFields[12], 0, 3);
    totals->addWidget(label(QStringLiteral("S&hipping"), txtFields[14], QStringLiteral("lblShipping")), 1, 0);
    totals->addWidget(txtFields[14], 1, 1);
    totals->addWidget(label(QStringLiteral("Subtotal"), txtFields[13], QStringLiteral("lblSubTotal")), 1, 2);
    totals->addWidget(txtFields[13], 1, 3);
    totals->addWidget(label(QStringLiteral("Tax Rate %"), txtFields[15], QStringLiteral("lblTaxRate")), 2, 0);
    totals->addWidget(txtFields[15], 2, 1);
    totals->addWidget(label(QStringLiteral("Ta&x"), txtFields[16], QStringLiteral("lblTax")), 2, 2);
    totals->addWidget(txtFields[16], 2, 3);
    totals->addWidget(chkFields[0], 3, 0);
    totals->addWidget(chkFields[1], 3, 1);
    totals->addWidget(label(QStringLiteral("Total"), txtFields[17], QStringLiteral("lblTotal")), 3, 2);
    totals->addWidget(txtFields[17], 3, 3);
    // The paid button names the paid box.
    lblPaid->hide();
    totals->addWidget(cmdPaid, 4, 0);
    totals->addWidget(txtPaid, 4, 1);
    totals->addWidget(lblBalance, 4, 2);
    totals->addWidget(txtFields[18], 4, 3);
    totals->setColumnStretch(1, 1);
    totals->setColumnStretch(3, 1);
    lower->addWidget(Frame3, 2);
    // The grid takes the height the window gains; the frames below keep theirs.
    for (QFrame *f : {Frame3, Frame4})
        f->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    outer->addLayout(lower);

    StatusBar1 = named(new QStatusBar(this), QStringLiteral("StatusBar1"));
    outer->addWidget(StatusBar1);

    // The number pad over the current Quantity or Price cell.
    pad = new LinePickLists(this);
    pad->cmdDigits->hide();
    connect(pad->cmdDigits, &QPushButton::clicked, this, &Receiver::cmdDigits_Click);
    // The position of a button is its meaning in cmdDig_Click(): 0 to 9 are the digits, 10 is the
    // decimal point and 11 switches the sign.
    for (int i = 0; i < 12; ++i)
        connect(pad->cmdDig[i], &QPushButton::clicked, this, [this, i] { cmdDig_Click(i); });
    connect(pad->cmdDigOK, &QPushButton::clicked, this, [this] {
        pad->frmDigit->hide();
        pad->setPadOpenColour(false);
    });
    // The window's function keys do what its buttons say, in any cell.
    FunctionKeys::windowFirst(grdDataGrid, this);
    // Two filters are needed: keys and focus changes arrive at the grid itself, while a cell
    // editor is added as a child of the viewport.
    grdDataGrid->installEventFilter(this);
    grdDataGrid->viewport()->installEventFilter(this);
    // The number pad writes each digit straight into the line but leaves the totals alone. Moving
    // to another cell catches up once for the whole number; the pad then closes and the button
    // moves to the new cell, if that cell takes one.
    connect(grdDataGrid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (m_digitsChanged) {
            m_digitsChanged = false;
            doc.CalculateTotals();
            showTotals();
        }
        pad->frmDigit->hide();
        pad->setPadOpenColour(false);
        placeDigitButton();
    });
    // The digit button lies on the window at the pixel position of its cell, not inside the grid,
    // so it has to be placed again whenever the grid scrolls.
    connect(grdDataGrid->horizontalScrollBar(), &QScrollBar::valueChanged, this, &Receiver::placeDigitButton);
    connect(grdDataGrid->verticalScrollBar(), &QScrollBar::valueChanged, this, &Receiver::placeDigitButton);

    // Events.
    connect(cmdClose, &QPushButton::clicked, this, &Receiver::reject);
    connect(cmdPrint, &QPushButton::clicked, this, &Receiver::cmdPrint_Click);
    connect(mnuPrint, &QAction::triggered, this, &Receiver::cmdPrint_Click);
    connect(cmdPreview, &QPushButton::clicked, this, &Receiver::cmdPreview_Click);
    connect(mnuPreview, &QAction::triggered, this, &Receiver::cmdPreview_Click);
    connect(cmdEmail, &QPushButton::clicked, this, &Receiver::cmdEmail_Click);
    connect(mnuEmail, &QAction::triggered, this, &Receiver::cmdEmail_Click);
    connect(cmdOptions, &QPushButton::clicked, this, &Receiver::cmdOptions_Click);
    connect(mnuPageOptions, &QAction::triggered, this, &Receiver::mnuPageOptions_Click);
    connect(mnuPrintSelectedLabels, &QAction::triggered, this, [this] { printProductLabels(0); });
    connect(mnuPrintAllLabels, &QAction::triggered, this, [this] { printProductLabels(1); });
    connect(mnuPrintLabelWithQty, &QAction::triggered, this, [this] { printProductLabels(2); });
    connect(cmdFind, &QPushButton::clicked, this, &Receiver::cmdFind_Click);
    connect(mnuFindItem, &QAction::triggered, this, &Receiver::cmdFind_Click);
    connect(mnuPayment, &QAction::triggered, this, &Receiver::cmdPaid_Click);
    connect(cmbTemplate, &QComboBox::activated, this, &Receiver::templateChosen);
    connect(cmdTemplate, &QPushButton::clicked, this, [this] {
        try {
            Module1::OpenChosenTemplateDesigner(cmbTemplate, pbRegim, this);
        } catch (const std::exception &e) {
            // Takes off a wait cursor that may still be set when the designer call throws; with
            // none set, the call does nothing.
            QApplication::restoreOverrideCursor();
            Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::OkOnly | Dialogs::Critical,
                            pbRegim + QStringLiteral(" Template"));
        }
    });
    // clicked comes only from the user, so setting the button in Form_Load() marks nothing. The
    // choice itself goes to the ini file when the receipt is saved, which is why it counts as a
    // change.
    for (QRadioButton *o : {optTemplate, optSimple})
        connect(o, &QRadioButton::clicked, this, [this] {
            if (doc.EditsTracked)
                doc.SetChanged(true);
        });
    connect(cmdCalendar3, &QPushButton::clicked, this, [this] { pickDate(3); });
    connect(cmdCalendar23, &QPushButton::clicked, this, [this] { pickDate(23); });
    // Header boxes and combos show where the focus is; the date boxes open
    // the date picker on a double click or a typed character.
    for (QLineEdit *box : std::as_const(txtFields))
        box->installEventFilter(this);
    // cmbStatus is not in this list, so the focus colour set in eventFilter() does not replace the
    // background that colourStatus() gives it.
    for (QWidget *w : std::initializer_list<QWidget *>{txtVendorNomer, cmbGroup, cmbWarehouse, cmbPaymentTerms, cmbTemplate})
        w->installEventFilter(this);
    cmbWarehouse->setEditable(true);
    // Typed text does not become an entry by itself; locationLeftWithText() and
    // termsLeftWithText() decide what to do with it when the focus leaves.
    cmbWarehouse->setInsertPolicy(QComboBox::NoInsert);
    cmbPaymentTerms->setEditable(true);
    cmbPaymentTerms->setInsertPolicy(QComboBox::NoInsert);
    connect(mnuClose, &QAction::triggered, this, &Receiver::reject);
    connect(cmdUpdate, &QPushButton::clicked, this, &Receiver::cmdUpdate_Click);
    connect(mnuSave, &QAction::triggered, this, &Receiver::cmdUpdate_Click);
    connect(cmdAdd, &QPushButton::clicked, this, &Receiver::cmdAdd_Click);
    connect(mnuNewItem, &QAction::triggered, this, &Receiver::cmdAdd_Click);
    connect(cmdInsert, &QPushButton::clicked, this, &Receiver::cmdInsert_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &Receiver::cmdDelete_Click);
    connect(mnuDeleteItem, &QAction::triggered, this, &Receiver::cmdDelete_Click);
    connect(cmdProduct, &QPushButton::clicked, this, &Receiver::cmdProduct_Click);
    connect(mnuProductList, &QAction::triggered, this, &Receiver::cmdProduct_Click);
    connect(cmdScanbarcode, &QPushButton::clicked, this, &Receiver::cmdScanbarcode_Click);
    connect(cmdPOrder, &QPushButton::clicked, this, &Receiver::cmdPOrder_Click);
    connect(txtVendorNomer, &QLineEdit::editingFinished, this, &Receiver::vendorNumberLeft);
    // Shared by the vendor button, the menu entry and, through the button, F5. The picker returns
    // a key, while vendorNumberLeft() starts from the number in the box, so the number is looked
    // up first and the rest takes the same path as a typed one.
    auto pickVendor = [this] {
        CustomerListN picker(this);
        picker.regim = QStringLiteral("Vendor");
        picker.pbInvKey = doc.headerNumber(QStringLiteral("Vendor")) > 0 ? int(doc.headerNumber(QStringLiteral("Vendor"))) : -1;
        picker.pbSelect = true;
        picker.exec();
        if (picker.pbOK && picker.pbInvKey > 0) {
            txtVendorNomer->setText(QString());
            doc.setHeader(QStringLiteral("Vendor"), picker.pbInvKey);
            const QVariant nomer = Module1::RequireConnection()->scalar(
                QStringLiteral("select VendorNomer from Vendor where VendorKey = ?"), {picker.pbInvKey});
            txtVendorNomer->setText(nomer.toString());
            // setText() raises no editingFinished, so the lookup of name, currency and comments
            // has to be started here.
            vendorNumberLeft();
        }
    };
    connect(cmdVendor, &QPushButton::clicked, this, pickVendor);
    connect(mnuVendorList, &QAction::triggered, this, pickVendor);
    // activated comes only when the user picks an entry, not when the program selects one, so
    // filling the combos does not reach these handlers.
    connect(cmbStatus, &QComboBox::activated, this, [this] {
        if (!doc.FormReady)
            return;
        doc.setHeader(QStringLiteral("Status"), Module1::ComboSelectedKey(cmbStatus));
        colourStatus();
        doc.SetChanged(true);
    });
    // The last entry adds a new location, which the user may give up. Only a key above 0 is
    // stored; afterwards the combo is set from the header, so a cancelled entry falls back to the
    // location the receipt had.
    connect(cmbWarehouse, &QComboBox::activated, this, [this] {
        if (!doc.FormReady)
            return;
        try {
            int key = int(doc.headerNumber(QStringLiteral("Warehouse")));
            const int chosen = Module1::AddNewWarehouseFromCombo(cmbWarehouse, key, 0, QString());
            if (chosen > 0)
                doc.setHeader(QStringLiteral("Warehouse"), chosen);
            QVariant k = doc.header(QStringLiteral("Warehouse"));
            Module1::SelectComboByKey(cmbWarehouse, k);
            doc.SetChanged(true);
        } catch (const std::exception &e) {
            Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::OkOnly | Dialogs::Critical, QStringLiteral("Receiver Warehouse"));
        }
    });
    connect(cmbPaymentTerms, &QComboBox::activated, this, &Receiver::termsChosen);
    connect(cmbCurrency, &QComboBox::activated, this, [this] {
        if (!doc.FormReady || cmbCurrency->currentIndex() < 0)
            return;
        try {
            // doc makes the change of currency; the grid and the header boxes are read from it
            // again afterwards, also after a failure, so that the window shows what doc really
            // holds.
            doc.currencyChosen(Module1::ComboSelectedKey(cmbCurrency));
        } catch (const std::exception &e) {
            report(QString::fromUtf8(e.what()));
        }
        refreshGrid();
        showHeader();
    });
    // This signal also comes when the program sets the text, as Form_Load() does, so the
    // EditsTracked test is what separates typing from loading.
    connect(cmbGroup, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        if (!doc.EditsTracked)
            return;
        doc.setHeader(QStringLiteral("KeyCode"), t);
        doc.SetChanged(true);
    });
    for (int i : {0, 1, 2, 3}) {
        static const char *const columns[] = {"CalcTax", "TaxShipping", "Serialized", "ItemLocation"};
        const QString column = QLatin1String(columns[i]);
        // toggled also comes from setChecked(). While Form_Load() runs, EditsTracked is false and
        // this handler returns, which is why Form_Load() sets the tax box and the hidden columns
        // itself.
        connect(chkFields[i], &QCheckBox::toggled, this, [this, column, i](bool on) {
            if (!doc.EditsTracked)
                return;
            doc.setHeader(column, on ? 1 : 0);
            if (i == 0)
                txtFields[15]->setEnabled(on);
            if (i == 2)
                grdDataGrid->setColumnHidden(RecvCol::Serial, !on);
            if (i == 3)
                grdDataGrid->setColumnHidden(RecvCol::WarehouseName, !on);
            // Comes after setHeader(), so that the totals are worked out with the new setting of
            // the box.
            doc.CalculateTotals();
            showTotals();
        });
    }
    // The second handler of this signal: it keeps doc.currentRow in step with the grid and shows
    // the order price, ordered and received quantities of the line. FormReady holds it back while
    // lines are being loaded or deleted.
    connect(grdDataGrid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &i) {
        if (!doc.FormReady || !i.isValid())
            return;
        doc.currentRow = i.row();
        const QLocale c = QLocale::c();
        txtUnitPrice->setText(c.toString(doc.lineNumber(i.row(), QStringLiteral("UnitPrice")), 'f', Module1::AmountDecimals));
        txtOrdered->setText(c.toString(doc.lineNumber(i.row(), QStringLiteral("Quantity")), 'f', 2));
        txtReceived->setText(c.toString(doc.lineNumber(i.row(), QStringLiteral("Received")), 'f', 2));
    });
    // Without this chain Tab would follow the order in which the controls were created. The
    // read-only totals are left out. Enter moves by the same chain, because keyPressEvent() calls
    // focusNextChild().
    setTabOrder(txtVendorNomer, txtFields[1]);
    setTabOrder(txtFields[1], txtFields[5]);
    setTabOrder(txtFields[5], txtFields[3]);
    setTabOrder(txtFields[3], cmbPaymentTerms);
    setTabOrder(cmbPaymentTerms, cmbCurrency);
    setTabOrder(cmbCurrency, txtFields[24]);
    setTabOrder(txtFields[24], txtFields[23]);
    setTabOrder(txtFields[23], cmbWarehouse);
    setTabOrder(cmbWarehouse, txtFields[9]);
    setTabOrder(txtFields[9], grdDataGrid);
    setTabOrder(grdDataGrid, cmbGroup);
    setTabOrder(cmbGroup, txtFields[19]);
    setTabOrder(txtFields[19], txtFields[21]);
    setTabOrder(txtFields[21], txtFields[11]);
    setTabOrder(txtFields[11], txtFields[12]);
    setTabOrder(txtFields[12], txtFields[14]);
    setTabOrder(txtFields[14], txtFields[15]);
    setTabOrder(txtFields[15], txtFields[16]);
}

// ---- loading --------------------------------------------------------------------

bool Receiver::Form_Load()
{
    // Lets the next SetInitialFocus(false) place the focus again; that method sets the flag, so
    // that further calls leave the focus alone.
    m_showing = false;
    try {
        // doc loads first, since everything below reads from it. A false here ends the load before
        // any control is touched.
        if (!doc.Form_Load())
            return false;
        Module1::ApplyFormFont(this);
        if (!m_showing)
            restoreGeometryFromSettings();
        const bool adjustment = doc.adjustment();
        setWindowTitle(adjustment ? QStringLiteral("Adjustment") : QStringLiteral("Item Receipt"));
        Label1->setText(adjustment ? QStringLiteral("Adjustment") : QStringLiteral("Item Receipt"));
        // An adjustment has no vendor, order or payment. Hiding the controls also switches off
        // their keys: the F5 branch tests whether cmdVendor is visible and cmdPOrder_Click() does
        // the same for its button.
        for (QWidget *w : std::initializer_list<QWidget *>{lblVendor, lblTerms, lblBill, lblPOrder, cmdVendor, txtVendorNomer,
                                                           txtCompanyName, cmbPaymentTerms, txtFields[5], txtFields[7],
                                                           cmdPOrder, cmdPaid, txtPaid, txtFields[18], lblBalance})
            w->setVisible(!adjustment);
        mnuVendorList->setVisible(!adjustment);
        cmdLoadXML->setVisible(!adjustment);
        // Save is offered only where the user's rights allow it; the save checks again.
        cmdUpdate->setVisible(doc.saveAllowed);
        mnuSave->setVisible(doc.saveAllowed);
        txtFields[1]->setReadOnly(doc.numberLocked);

        // Filling the controls below raises signals that would otherwise write back to doc and
        // mark it changed. Both gates open again only at the end, so a load that throws leaves the
        // window taking no edits.
        doc.FormReady = false;
        doc.EditsTracked = false;
        QVariant key;
        // Each combo is filled before its entry is selected, since the key can be found only in a
        // list that is already there. The same order holds for the combos below.
        Module1::FillStatusCombo(cmbStatus);
        key = doc.header(QStringLiteral("Status"));
        Module1::SelectComboByKey(cmbStatus, key);
        colourStatus();
        Module1::FillPaymentTermCombo(cmbPaymentTerms);
        key = doc.header(QStringLiteral("TermsKey"));
        Module1::SelectComboByKey(cmbPaymentTerms, key);
        Module1::FillWarehouseCombo(cmbWarehouse, 0, false);
        key = doc.header(QStringLiteral("Warehouse"));
        Module1::SelectComboByKey(cmbWarehouse, key);
        Module1::FillCurrencyCombo(cmbCurrency);
        key = doc.header(QStringLiteral("CurrKey"));
        Module1::SelectComboByKey(cmbCurrency, key);
        Module1::FillGroupCombo(cmbGroup, QStringLiteral("Receiver"), QString());
        cmbGroup->setCurrentText(doc.headerText(QStringLiteral("KeyCode")));
        Module1::FillTemplateCombo(cmbTemplate, pbRegim);
        key = doc.header(QStringLiteral("TemplateKey"));
        Module1::SelectComboByKey(cmbTemplate, key);
        // The closing "<Add new>" is no chosen template: a receipt without
        // one takes the kind's first.
        if ((cmbTemplate->currentIndex() < 0 || cmbTemplate->currentIndex() == cmbTemplate->count() - 1)
            && cmbTemplate->count() > 1) {
            // With two templates and the closing entry the count is 3 and index 2 counts as no
            // choice, so entry 0 is taken. A count of 1 means there is no template at all, and
            // nothing is selected. The key goes into the header so that it is stored with the
            // receipt.
            cmbTemplate->setCurrentIndex(0);
            doc.setHeader(QStringLiteral("TemplateKey"), cmbTemplate->itemData(0));
        }
        optTemplate->setChecked(true);
        static const char *const columns[] = {"CalcTax", "TaxShipping", "Serialized", "ItemLocation"};
        for (int i : {0, 1, 2, 3})
            chkFields[i]->setChecked(Module1::NzBool(doc.header(QLatin1String(columns[i]))));
        // The tax rate is typed only where "Calc Tax" computes the tax from it.
        txtFields[15]->setEnabled(chkFields[0]->isChecked());
        // The two columns follow their check boxes here because the toggled handler is still held
        // back. Received is a column for adjustments only.
        grdDataGrid->setColumnHidden(RecvCol::Serial, !chkFields[2]->isChecked());
        grdDataGrid->setColumnHidden(RecvCol::WarehouseName, !chkFields[3]->isChecked());
        grdDataGrid->setColumnHidden(RecvCol::Received, !adjustment);
        if (adjustment)
            grdDataGrid->setColumnWidth(RecvCol::Received, Twips::toPixels(1000));
        txtVendorNomer->setText(doc.vendorNumber);
        txtCompanyName->setText(doc.vendorName);
        // Remembers the number on show, so that vendorNumberLeft() can tell passing through the
        // box from typing another vendor.
        m_vendorShown = doc.vendorNumber;
        showHeader();
        m_model->reload();
        ApplyScreenTemplate();
        if (doc.lineCount() > 0)
            setCurrentLine(0, RecvCol::ProductCode);
        doc.FormReady = true;
        doc.EditsTracked = true;
        // Comes last: it discards the mark that a step of the load may have left, such as setting
        // the default template, and brings the buttons into the state of a freshly loaded
        // document.
        SetChanged(false);
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

void Receiver::SetChanged(bool changed)
{
    doc.SetChanged(changed);
}

void Receiver::SetInitialFocus(bool force)
{
    // After the first call the focus stays where the user put it, unless force is set, as it is
    // after a save.
    if (m_showing && !force)
        return;
    m_showing = true;
    // In an adjustment the vendor box is hidden and on a paid receipt it is disabled; the number
    // box gets the focus then.
    if (txtVendorNomer->isVisible() && txtVendorNomer->isEnabled())
        txtVendorNomer->setFocus();
    else
        txtFields[1]->setFocus();
}

// The status combo shows the status: Approved the tool-tip background,
// Waiting light green, Cancel light red.
void Receiver::colourStatus()
{
    QPalette p = cmbStatus->palette();
    const int status = int(doc.headerNumber(QStringLiteral("Status")));
    const QColor colour = status == 1 ? QColor(0xC0, 0xFF, 0xC0)
        : status == 2                 ? QColor(0xFF, 0xC0, 0xC0)
                                      : QApplication::palette().color(QPalette::ToolTipBase);
    // Some styles paint a combo from the Button colour and others from Base, so both are set.
    p.setColor(QPalette::Button, colour);
    p.setColor(QPalette::Base, colour);
    cmbStatus->setPalette(p);
    cmbStatus->setAutoFillBackground(true);
}

void Receiver::showHeader()
{
    for (const BoxInfo &b : receiverBoxes) {
        const QVariant v = doc.header(QLatin1String(b.column));
        QString text;
        // The box number chooses the format: dates as MM/dd/yyyy, money through moneyText(), and
        // percentages and the rate with up to 15 significant digits without trailing zeros, so
        // 8.25 shows as 8.25 and 7 as 7.
        if (b.index == 3 || b.index == 23)
            text = v.isNull() ? QString() : v.toDateTime().date().toString(QLatin1String(dateFormat));
        else if (b.money)
            text = moneyText(Module1::NzDouble(v));
        else if (v.isNull() || !v.isValid())
            text = QString();
        else if (b.index == 11 || b.index == 15 || b.index == 24)
            text = QString::number(v.toDouble(), 'g', 15);
        else
            text = v.toString();
        txtFields[b.index]->setText(text);
    }
    txtPaid->setText(moneyText(doc.paidAmount));
    // Needed even when the paid text stayed the same, since textChanged would not come then but
    // the receipt on show may be another one.
    applyPaidLock();
}

void Receiver::showTotals()
{
    // Rewrites just the amounts that a calculation can change. Number, notes and the other text
    // boxes are left alone, so text still being typed there is not overwritten.
    for (int i : {12, 13, 16, 17, 18})
        txtFields[i]->setText(moneyText(doc.headerNumber(QLatin1String(boxInfo(i)->column))));
    txtFields[14]->setText(moneyText(doc.headerNumber(QStringLiteral("Shipping"))));
}

void Receiver::headerBoxLeft(int index)
{
    // Stops while the program fills the boxes and before a recordset is loaded.
    if (!doc.EditsTracked || !doc.rs)
        return;
    const BoxInfo *b = boxInfo(index);
    if (!b || b->readOnly)
        return;
    QLineEdit *box = txtFields[index];
    const QString column = QLatin1String(b->column);
    // Kept for two uses: to see whether anything changed, and as the former rate that
    // exchangeRateChanged() gets.
    const QVariant old = doc.header(column);
    QVariant value;
    if (index == 3 || index == 23) {
        // Text that is not a full date in this format is refused with a beep and the stored date
        // comes back. That includes an empty box, so a date cannot be removed by clearing it.
        const QDate d = QDate::fromString(box->text().trimmed(), QLatin1String(dateFormat));
        if (!d.isValid()) {
            QApplication::beep();
            box->setText(old.isNull() ? QString() : old.toDateTime().date().toString(QLatin1String(dateFormat)));
            return;
        }
        value = QDateTime(d, QTime(0, 0));
    } else if (b->money || index == 11 || index == 15 || index == 24) {
        QString t = box->text().trimmed();
        // Anything that is not a number counts as 0: typing "abc" as shipping beeps, shows 0 and
        // stores 0.
        if (!modFunctions::IsNumeric(t)) {
            QApplication::beep();
            t = QStringLiteral("0");
            box->setText(t);
        }
        value = t.toDouble();
    } else {
        // Only the receipt number loses its outer blanks, in the box as well as in doc; the other
        // text boxes are stored as typed.
        value = index == 1 ? box->text().trimmed() : box->text();
        if (index == 1)
            box->setText(value.toString());
    }
    // Leaving a box untouched ends here, so walking through the header with Tab does not make the
    // receipt count as changed.
    if (old == value)
        return;
    // A blank box over an empty column is no change.
    if ((old.isNull() || !old.isValid()) && value.typeId() == QMetaType::QString && value.toString().isEmpty())
        return;
    // The header takes the new value before the branches below, since the totals are calculated
    // from the header.
    doc.setHeader(column, value);
    try {
        // The rate is box 24 and affects the lines, so doc gets the old rate to convert from.
        // Boxes 11 to 16 (discount, shipping, tax) only need new totals; the remaining boxes just
        // mark the receipt as changed.
        if (index == 24)
            doc.exchangeRateChanged(Module1::NzDouble(old));
        else if (index >= 11 && index <= 16)
            doc.CalculateTotals();
        else
            doc.SetChanged(true);
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()));
    }
    if (index == 24)
        refreshGrid();
    // Also brings an amount just typed into the form moneyText() gives it.
    showTotals();
}

void Receiver::vendorNumberLeft()
{
    const QString text = txtVendorNomer->text();
    if (!doc.EditsTracked || text.trimmed().isEmpty())
        return;
    // Leaving the box with the vendor it shows changes nothing.
    if (text == m_vendorShown && doc.headerNumber(QStringLiteral("Vendor")) > 0)
        return;
    try {
        // Read before the header gets its new vendor; the comparison near the end of the method
        // depends on it. -1 stands for a receipt without a vendor.
        const int previous = doc.header(QStringLiteral("Vendor")).isNull() ? -1 : int(doc.headerNumber(QStringLiteral("Vendor")));
        int key = Module1::FindVendorKeyByNumber(text);
        // No vendor has this number: the quick-add window opens with the typed text already filled
        // in. What happens next depends on whether the user confirms it.
        if (key <= 0) {
            frmQuickAddCust dialog(this);
            dialog.pbRegim = QStringLiteral("Vendor");
            dialog.pbCustomerPhone = text.trimmed();
            dialog.move(pos() + QPoint(Twips::toPixels(50), Twips::toPixels(650)));
            dialog.Form_Load();
            dialog.exec();
            if (dialog.pbOK) {
                doc.setHeader(QStringLiteral("Vendor"), dialog.pbCustomerKey);
                doc.SetChanged(true);
                return;
            }
            // The user added nothing, so the receipt is left without a vendor. The purchase order
            // goes with it, since an order is tied to its vendor.
            doc.setHeader(QStringLiteral("Vendor"), -1);
            txtVendorNomer->clear();
            txtCompanyName->clear();
            doc.setHeader(QStringLiteral("POrdKey"), -1);
            doc.setHeader(QStringLiteral("POrdNomer"), QString());
            txtFields[7]->clear();
            doc.SetChanged(true);
            return;
        }
        doc.setHeader(QStringLiteral("Vendor"), key);
        // The values are read by position below: 0 number, 1 name, 2 salesperson, 3 the flag for
        // the comments, 4 comments, 5 hold, 6 currency. A column added in the middle would shift
        // them.
        const ado::QueryResult v = Module1::RequireConnection()->query(
            QStringLiteral("select VendorNomer,CompanyName, Salesperson,PrintNotesInv,Comments,Hold,CurrKey from Vendor "
                           "where VendorKey = ?"),
            {key});
        if (v.rows > 0) {
            // Only a notice; the vendor is taken all the same.
            if (Module1::NzBool(v.value(0, 5)))
                report(QStringLiteral("This Vendor is placed on inactivite status!"));
            doc.setHeader(QStringLiteral("Salesperson"), v.value(0, 2));
            const int curr = int(Module1::NzDouble(v.value(0, 6)));
            // The receipt switches to the vendor's currency only if the vendor has one and it
            // differs. A vendor with currency 0 or none leaves the receipt's currency as it is.
            if (curr > 0 && curr != int(doc.headerNumber(QStringLiteral("CurrKey")))) {
                QVariant k = curr;
                Module1::SelectComboByKey(cmbCurrency, k);
                doc.currencyChosen(curr);
                refreshGrid();
            }
            // Replaces the receipt's comments with the vendor's, where the vendor's flag asks for
            // it.
            if (Module1::NzBool(v.value(0, 3)))
                doc.setHeader(QStringLiteral("Comments"), v.value(0, 4));
            txtVendorNomer->setText(Module1::NzText(v.value(0, 0)).toString());
            txtCompanyName->setText(Module1::NzText(v.value(0, 1)).toString());
            m_vendorShown = txtVendorNomer->text();
        }
        // When a typed number leads to a different vendor, the reference to the old vendor's order
        // is dropped. The lines already on the receipt stay.
        if (key != previous && doc.headerNumber(QStringLiteral("POrdKey")) > 0) {
            doc.setHeader(QStringLiteral("POrdKey"), -1);
            doc.setHeader(QStringLiteral("POrdNomer"), QString());
        }
        // Brings the changed comments, the order number and the currency's rate into their boxes.
        showHeader();
        doc.SetChanged(true);
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()));
    }
}

// ---- lines -----------------------------------------------------------------------

int Receiver::currentLine() const
{
    const QModelIndex i = grdDataGrid->currentIndex();
    // -1 means that no cell is current; setCurrentLine() and the line commands test for it.
    return i.isValid() ? i.row() : -1;
}

void Receiver::setCurrentLine(int row, int column)
{
    // Rows outside the grid are ignored, so callers may pass the -1 that an empty grid gives.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // A negative column means "stay in this column". With no current cell the grid reports column
    // -1, and the maximum then gives ProductCode.
    if (column < 0)
        column = std::max(grdDataGrid->currentIndex().column(), int(RecvCol::ProductCode));
    grdDataGrid->setCurrentIndex(m_model->index(row, column));
    // Set here as well, because the currentChanged handler skips it while FormReady is false and
    // does not run at all when the cell is already current.
    doc.currentRow = row;
}

void Receiver::refreshGrid()
{
    // Row and column are read before the reload and set again after it. The row is limited to the
    // last one left: if row 4 was current and three lines remain, row 2 becomes current.
    const int row = currentLine();
    const int column = grdDataGrid->currentIndex().column();
    m_model->reload();
    setCurrentLine(std::min(row, m_model->rowCount() - 1), column);
    showTotals();
}

void Receiver::cmdAdd_Click()
{
    // The open cell's text goes to doc first; the grid is reloaded below, and an editor still open
    // then could lose it.
    CellEditing::commitOpenEditor(grdDataGrid);
    try {
        // An empty last line is taken before a new one is added.
        int row = doc.lineCount() - 1;
        if (row < 0 || !doc.isEmptyLine(row))
            row = doc.addLine();
        refreshGrid();
        setCurrentLine(row, RecvCol::ProductCode);
        grdDataGrid->setFocus();
        doc.SetChanged(true);
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()));
    }
}

void Receiver::cmdInsert_Click()
{
    CellEditing::commitOpenEditor(grdDataGrid);
    try {
        // With no current cell the new line goes in at the top. The inserted line takes the row
        // number of the one it pushes down, so the same number then leads to it.
        const int row = std::max(currentLine(), 0);
        doc.insertLineBefore(row);
        refreshGrid();
        setCurrentLine(row, RecvCol::ProductCode);
        doc.SetChanged(true);
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, QStringLiteral("Receiver "));
    }
}

void Receiver::cmdDelete_Click()
{
    CellEditing::commitOpenEditor(grdDataGrid);
    const int row = currentLine();
    if (row < 0 || row >= doc.lineCount())
        return;
    // Holds back the currentChanged handler, which would otherwise read lines while they are being
    // removed.
    doc.FormReady = false;
    try {
        // The opening and the closing line of a group stand for the whole group, so the question
        // names its members. Any other line is asked about on its own.
        const int type = int(doc.lineNumber(row, QStringLiteral("ItemType")));
        bool yes;
        if (type == RecvKind::GroupLine || type == RecvKind::GroupClose)
            yes = doc.ask(QStringLiteral("Delete this group and all of its member items from the transaction?"),
                          QStringLiteral("Delete"));
        else
            yes = Module1::AskYesNo(QStringLiteral("Are you sure you want to delete this row?"), QStringLiteral("Delete row"));
        if (yes) {
            // Returns the row to stand on afterwards; if no line is left, setCurrentLine() ignores
            // it.
            const int stand = doc.deleteLineOrGroup(row);
            m_model->reload();
            // Opened before the move, so that the handler shows the order price and quantities of
            // the line now current.
            doc.FormReady = true;
            setCurrentLine(stand);
            showTotals();
            grdDataGrid->setFocus();
        }
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()));
    }
    // Reached after a "no" and after an exception too; otherwise the handlers of the window would
    // stay switched off.
    doc.FormReady = true;
}

void Receiver::cellButton(int row, int column)
{
    // The clicked cell becomes current first, because ShowProductList() works on the current line
    // and not on a row passed to it.
    setCurrentLine(row, column);
    if (column == RecvCol::ProductCode || column == RecvCol::Description) {
        ShowProductList();
    } else if (column == RecvCol::Taxable) {
        // Only "N" counts as untaxed. An empty value counts as taxed, so the first click on it
        // gives "N" and the next one "Y".
        const bool taxed = doc.lineText(row, QStringLiteral("Taxable")) != QLatin1String("N");
        doc.taxEdited(row, taxed ? QStringLiteral("N") : QStringLiteral("Y"));
        refreshGrid();
    } else if (column == RecvCol::WarehouseName) {
        // The line's location: the active locations by name.
        QMenu menu(this);
        Module1::RequireConnection();
        const ado::QueryResult r = Module1::RequireConnection()->query(
            QStringLiteral("select PKey, FullName from Warehouse where Inactive = 0 or Inactive is null order by FullName"));
        for (qsizetype i = 0; i < r.rows; ++i) {
            QAction *a = menu.addAction(r.value(i, 1).toString());
            a->setData(r.value(i, 0));
        }
        const QRect cell = grdDataGrid->visualRect(m_model->index(row, column));
        // The menu opens at the lower left corner of the cell. exec() returns null when it is
        // closed without a choice, and the line then keeps its location.
        if (QAction *chosen = menu.exec(grdDataGrid->viewport()->mapToGlobal(cell.bottomLeft()))) {
            doc.locationChosen(row, chosen->data().toInt(), chosen->text());
            refreshGrid();
        }
    } else if (column == RecvCol::FullName) {
        CustomerListN picker(this);
        picker.regim = QStringLiteral("Customer");
        const int current = int(doc.lineNumber(row, QStringLiteral("Customer")));
        picker.pbInvKey = current > 0 ? current : -1;
        picker.pbSelect = true;
        picker.exec();
        if (picker.pbOK && picker.pbInvKey > 0) {
            // The line holds both the customer's key and the name the grid shows, so the two are
            // written together.
            doc.setLineValue(row, QStringLiteral("Customer"), picker.pbInvKey);
            doc.setLineValue(row, QStringLiteral("FullName"), Module1::GetCustomerName(picker.pbInvKey));
            doc.SetChanged(true);
            refreshGrid();
        }
    }
}

void Receiver::ShowProductList()
{
    try {
        const int row = currentLine();
        CustomerListN picker(this);
        const int key = row >= 0 ? int(doc.lineNumber(row, QStringLiteral("ProductKey"))) : 0;
        // A line without an item passes -1, so the picker has no item to start from.
        picker.pbInvKey = key > 0 ? key : -1;
        picker.pbSelect = true;
        picker.regim = QStringLiteral("Product");
        picker.pbParent = QStringLiteral("Receiver");
        // While the header's location combo is visible its location holds for the whole receipt;
        // otherwise the line's own location is used.
        picker.pbLocation = cmbWarehouse->isVisible() ? int(doc.headerNumber(QStringLiteral("Warehouse")))
                                                      : int(doc.lineNumber(row, QStringLiteral("Warehouse")));
        picker.exec();
        if (!picker.pbOK || picker.pbInvKey <= 0)
            return;
        const int location = cmbWarehouse->isVisible() ? Module1::ComboSelectedKey(cmbWarehouse) : -1;
        // doc fills the line and leaves in doc.currentRow the one to go on with, so that is read
        // after the call instead of reusing row.
        doc.itemPicked(row, picker.pbInvKey, location);
        refreshGrid();
        setCurrentLine(doc.currentRow, RecvCol::ToDayReceiv);
        grdDataGrid->setFocus();
    } catch (const std::exception &e) {
        // doc may have filled part of the line before the error, so the grid is brought back in
        // step before the message appears.
        m_model->reload();
        report(QString::fromUtf8(e.what()));
    }
}

void Receiver::cmdProduct_Click()
{
    try {
        ProductListN w(this);
        w.pbRegim = pbRegim;
        const bool located = cmbWarehouse->isVisible();
        w.pbLocation = located ? int(doc.headerNumber(QStringLiteral("Warehouse"))) : 0;
        w.pbLocationName = located ? cmbWarehouse->currentText() : QString();
        // The item window gets this editor as the receiver of chosen items, which then arrive
        // through AddItem(). The lambda ignores its argument: there is only this one target.
        w.receiverFor = [this](const QString &) -> ItemReceiver * { return this; };
        w.exec();
        grdDataGrid->setFocus();
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()));
    }
}

void Receiver::cmdScanbarcode_Click()
{
    frmScanBarCode window(this);
    window.pbRegim = QStringLiteral("Receiver");
    window.showFor(this, 1200);
}

bool Receiver::AddItem(const AddItemRequest &request)
{
    // doc places the item relative to its current row, so it is given the grid's position first
    // and may move it; the grid follows below only if something was added.
    doc.currentRow = currentLine();
    const bool added = doc.AddItem(request.productKey, request.withoutFind, request.quantity, request.priceCaption);
    if (added) {
        m_model->reload();
        setCurrentLine(doc.currentRow, RecvCol::ToDayReceiv);
        showTotals();
    }
    return added;
}

// ---- receiving a purchase order ----------------------------------------------------------

namespace {

// The purchase order picker of the receipt's vendor, placed under the order number box.
int plainOrderPicker(Receiver *editor, int vendorKey, int pordKey)
{
    // Used when no orderPicker is set. Returns the key of the chosen order, or -1 if the list
    // cannot be loaded; the caller takes anything below 1 as no choice.
    InvoiceList pick(editor);
    pick.regim = QStringLiteral("POrder");
    pick.pbSelect = true;
    pick.pbCustomer = vendorKey;
    pick.pbInvKey = pordKey;
    // Only orders with something left to receive (an item line ordered above
    // what the receipts of it hold), and the order this receipt already names.
    pick.pbCondition = QStringLiteral("(InvKey = %1 OR EXISTS (SELECT 1 FROM POrderDetail d WHERE d.POrdNomer = "
                                      "POrderPay.InvNomer AND d.ProductKey > 0 AND d.Quantity > COALESCE((SELECT "
                                      "SUM(r.ToDayReceiv) FROM ReceiverDetail r WHERE r.POrdDetKey = d.POrdDetKey), 0)))")
                           .arg(pordKey);
    if (!pick.Form_Load())
        return -1;
    const QPoint below = editor->txtFields[7]->mapToGlobal(QPoint(0, editor->txtFields[7]->height()));
    pick.move(below);
    pick.exec();
    return pick.pbInvKey;
}

}

void Receiver::cmdPOrder_Click()
{
    // F4 in the order number box comes here without the button, so its state is tested again; on
    // an adjustment the button is hidden.
    if (!cmdPOrder->isVisible() || !cmdPOrder->isEnabled())
        return;
    try {
        const QVariant vendor = doc.header(QStringLiteral("Vendor"));
        const int vendorKey = vendor.isNull() ? -1 : int(doc.headerNumber(QStringLiteral("Vendor")));
        const int current = int(doc.headerNumber(QStringLiteral("POrdKey")));
        // orderPicker, if set, takes the place of the built-in list; it gets the same vendor and
        // current order and has to return a key in the same way.
        const int key = orderPicker ? orderPicker(this, vendorKey, current) : plainOrderPicker(this, vendorKey, current);
        if (key < 1)
            return;
        // Receiving an order replaces the lines already entered, so the user has to agree, and No
        // is the default answer.
        if (Dialogs::MsgBox(QStringLiteral("Are you sure you want to replace records of this Receiving List?"),
                            int(Dialogs::YesNo) | Dialogs::Question | Dialogs::DefaultButton2,
                            QStringLiteral("Replace POrder  "))
            != Dialogs::Yes)
            return;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // The wait cursor is set just before and taken off on both ways out: here, ahead of any
        // message, and in the handler below if the call throws.
        const bool found = Purchasing::receivePurchaseOrder(doc, key);
        QGuiApplication::restoreOverrideCursor();
        if (!found) {
            report(QStringLiteral("This purchase order no longer exists."), QStringLiteral("Replace POrder  "));
            return;
        }
        // The boxes are now filled by the program, so edit tracking is off meanwhile. The former
        // state is put back instead of simply true, since this may have been called while tracking
        // was off.
        const bool tracked = doc.EditsTracked;
        doc.EditsTracked = false;
        txtVendorNomer->setText(doc.vendorNumber);
        txtCompanyName->setText(doc.vendorName);
        m_vendorShown = doc.vendorNumber;
        showHeader();
        m_model->reload();
        if (doc.lineCount() > 0)
            setCurrentLine(0, RecvCol::ToDayReceiv);
        showTotals();
        doc.EditsTracked = tracked;
        // The new contents exist only in this window until they are saved.
        SetChanged(true);
    } catch (const std::exception &e) {
        QGuiApplication::restoreOverrideCursor();
        report(QString::fromUtf8(e.what()));
    }
}

// ---- save and close ------------------------------------------------------------------

void Receiver::cmdUpdate_Click()
{
    // What is typed into an open cell is part of what is saved.
    CellEditing::commitOpenEditor(grdDataGrid);
    // The command checks for itself whether it may run (F9 too).
    if (!cmdUpdate->isVisible() || !cmdUpdate->isEnabled())
        return;
    // A box still being edited gives its value first.
    if (QLineEdit *box = qobject_cast<QLineEdit *>(focusWidget()))
        for (auto it = txtFields.begin(); it != txtFields.end(); ++it)
            if (it.value() == box)
                headerBoxLeft(it.key());
    // The save works on doc and reaches back into the window only through the three callbacks
    // below, which have to be set before run().
    ReceiverSave save(doc);
    // The template choice goes to the program's ini file under the name in pbRegim, next to the
    // column widths and doc's own settings.
    save.storeSettings = [this] {
        doc.SaveSettings();
        Module1::SaveGridColumnWidths(grdDataGrid, pbRegim);
        modINI::WriteIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), pbRegim, QStringLiteral("optTemplate"),
                              optTemplate->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
    };
    save.addMissingProducts = [this] {
        Module1::AddMissingProducts(doc.rsD, QStringLiteral("YourCost"), QStringLiteral("Costs"), true);
    };
    // Loads the stored receipt through the same path as opening it, which also clears the changed
    // mark and sets the buttons anew.
    save.reload = [this] { Form_Load(); };
    ReceiverSaveRequest request;
    request.numberText = txtFields[1]->text();
    const ReceiverSave::Outcome outcome = save.run(request);
    if (outcome == ReceiverSave::Outcome::Saved) {
        SetInitialFocus(true);
        // After 3000 milliseconds the message goes away, and the handler set in the constructor
        // puts the paid note back if the vendor is locked.
        StatusBar1->showMessage(QStringLiteral("Saved"), 3000);
    } else if (save.focusBox == 1) {
        txtFields[1]->setFocus();
    }
}

void Receiver::keyPressEvent(QKeyEvent *event)
{
    // Keys handled here do not go on to QDialog, even where their command is not available at the
    // moment. Commands that test their own state are called directly; for the others the test
    // stands in the branch.
    switch (event->key()) {
    case Qt::Key_F1:
        mnuOverview->trigger();
        return;
    case Qt::Key_F2:
        cmdAdd_Click();
        return;
    case Qt::Key_F3:
        if (cmdPrint->isEnabled())
            cmdPrint_Click();
        return;
    case Qt::Key_F7:
        if (cmdFind->isVisible())
            cmdFind_Click();
        return;
    case Qt::Key_F11:
        if (cmdEmail->isEnabled())
            cmdEmail_Click();
        return;
    case Qt::Key_F4:
        // F4 has two meanings: in the order number box it picks a purchase order, anywhere else it
        // opens the item list.
        if (focusWidget() == txtFields[7])
            cmdPOrder_Click();
        else
            cmdProduct_Click();
        return;
    case Qt::Key_F5:
        if (cmdVendor->isVisible())
            cmdVendor->click();
        return;
    case Qt::Key_F6:
        cmdInsert_Click();
        return;
    case Qt::Key_F8:
        cmdDelete_Click();
        return;
    case Qt::Key_F9:
        cmdUpdate_Click();
        return;
    case Qt::Key_F12:
        // Scanning needs a line to work on. The cursor goes to the product code first, on the
        // current line or on the first one if none is current.
        if (doc.lineCount() > 0) {
            setCurrentLine(std::max(currentLine(), 0), RecvCol::ProductCode);
            grdDataGrid->setFocus();
            cmdScanbarcode_Click();
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter moves on; it never closes the editor.
        focusNextChild();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void Receiver::reject()
{
    // Escape, the Close button and the menu entry come through here, so each of them meets the
    // question about unsaved changes in closeEvent().
    close();
}

void Receiver::closeEvent(QCloseEvent *event)
{
    // Comes before the test of doc.changed, so that a value still in an open cell counts as a
    // change.
    CellEditing::commitOpenEditor(grdDataGrid);
    // Asks only if there is something to save and the user is allowed to save it. Refusing keeps
    // the window open and nothing is stored.
    if (doc.changed && cmdUpdate->isVisible() && !Module1::ConfirmCloseWithoutSave()) {
        event->ignore();
        return;
    }
    storeGeometry();
    try {
        doc.SaveSettings();
        Module1::SaveGridColumnWidths(grdDataGrid, pbRegim);
    } catch (const std::exception &e) {
        // The window closes anyway; its settings are not kept.
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Exclamation, QStringLiteral("Receiver"));
    }
    // From here on, signals raised while the window goes away are not taken for edits.
    doc.EditsTracked = false;
    doc.GridReady = false;
    pbVendor = -1;
    pbNew = false;
    event->accept();
    // Ends exec(). The base done() is called directly because QDialog::closeEvent() would call
    // reject(), which leads back to close() and into this method again.
    QDialog::done(QDialog::Rejected);
}

// ---- header controls ----------------------------------------------------------------

namespace {

const QColor receiverFocusColour(0xC0, 0xFF, 0xFF);

// True only if the recordset has the column and its type is a date. Without a recordset or the
// column the index stays -1 and the answer is false.
bool receiverDateColumn(const ado::RecordsetPtr &rs, const QString &column)
{
    const int f = rs ? rs->fieldIndex(column) : -1;
    if (f < 0)
        return false;
    const int type = rs->fieldType(f);
    return type == ado::adDate;
}

}

bool Receiver::eventFilter(QObject *watched, QEvent *event)
{
    if (grdDataGrid && watched == grdDataGrid->viewport()) {
        // A cell editor opening (by typing or a double click) hides the
        // digit button, which would otherwise cover what is typed.
        if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent *>(event)->child()->isWidgetType() && pad)
            pad->cmdDigits->hide();
        // The event is only observed; false passes it on to the viewport.
        return false;
    }
    if (watched == grdDataGrid) {
        // A key in the grid or the grid taking the focus closes the pad.
        if (event->type() == QEvent::KeyPress)
            hideDigitPad(false);
        else if (event->type() == QEvent::FocusIn)
            pad->frmDigit->hide();
        return QDialog::eventFilter(watched, event);
    }
    auto *w = qobject_cast<QWidget *>(watched);
    auto *box = qobject_cast<QLineEdit *>(watched);
    // -1 for controls that are not header boxes, such as the vendor number and the combos. They
    // pass the tests against 13, 17 and 18 below and so get the focus colour as well.
    const int index = box ? txtFields.key(box, -1) : -1;
    if (event->type() == QEvent::FocusIn && w) {
        // Text remembered from an earlier visit must not be offered for the next new entry.
        if (watched == cmbPaymentTerms)
            m_typedTerms.clear();
        // Kept so that leaving the combo without any entry selected can bring the former template
        // back.
        if (watched == cmbTemplate)
            m_templateIndex = cmbTemplate->currentIndex();
        hideDigitPad(false);
        // The totals boxes keep their colour.
        if (index != 13 && index != 17 && index != 18) {
            QPalette p = w->palette();
            p.setColor(QPalette::Base, receiverFocusColour);
            w->setPalette(p);
        }
    } else if (event->type() == QEvent::FocusOut && w) {
        // The same three boxes are left out as on entry, otherwise leaving them would turn their
        // background white.
        if (index != 13 && index != 17 && index != 18) {
            QPalette p = w->palette();
            p.setColor(QPalette::Base, Qt::white);
            w->setPalette(p);
        }
        if (watched == cmbWarehouse)
            locationLeftWithText();
        else if (watched == cmbPaymentTerms)
            termsLeftWithText();
        else if (watched == cmbTemplate && cmbTemplate->currentIndex() < 0)
            cmbTemplate->setCurrentIndex(m_templateIndex);
    } else if ((index == 3 || index == 23) && !box->isReadOnly()) {
        // The event ends here, so the double click does not also select text in the box.
        if (event->type() == QEvent::MouseButtonDblClick) {
            pickDate(index);
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            // A typed character (a letter, a digit or a sign) opens the
            // picker, as in the purchase order's date boxes; Space, the
            // moving and deleting keys and the function keys do not.
            if (!k->text().isEmpty() && k->text().at(0).isPrint() && k->key() != Qt::Key_Space) {
                pickDate(index);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Receiver::pickDate(int index)
{
    QLineEdit *box = txtFields.value(index);
    // value() gives null for a number without a box. A hidden box has no place on the screen to
    // open the picker at.
    if (!box || !box->isVisible() || !doc.rs)
        return;
    try {
        const QString column = index == 3 ? QStringLiteral("Date") : QStringLiteral("DateReceived");
        if (!receiverDateColumn(doc.rs, column))
            return;
        Calendar picker(this);
        // If the box holds no valid date, the calendar opens on today.
        const QDate shown = QDate::fromString(box->text().trimmed(), QLatin1String(dateFormat));
        picker.setTekDate(shown.isValid() ? QVariant(shown) : QVariant(QDate::currentDate()));
        // Below the box, kept inside the editor's right edge and on the screen.
        QPoint at = box->mapToGlobal(QPoint(0, box->height()));
        const int right = mapToGlobal(QPoint(width(), 0)).x();
        // Example: the editor's right edge is at 1000, the box starts at 850 and the picker is 250
        // wide. 850 + 250 is 1100, so the picker moves left by its width, to 600.
        if (at.x() + picker.width() > right)
            at.rx() -= picker.width();
        if (const QScreen *screen = this->screen()) {
            const QRect area = screen->availableGeometry();
            // No room below the box: the picker's lower edge then meets the top of the box.
            if (at.y() + picker.height() > area.bottom())
                at.ry() = box->mapToGlobal(QPoint(0, 0)).y() - picker.height();
        }
        picker.move(at);
        picker.exec();
        if (!picker.flag)
            return;
        const QDate chosen = picker.TekDate();
        box->setText(chosen.toString(QLatin1String(dateFormat)));
        // Text set by the program raises no editingFinished, so the date is stored by the same
        // method that takes typed ones.
        headerBoxLeft(index);
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()));
    }
}

// A location typed into the combo that is not in the list: added through the
// location editor or at once, or the text is taken back.
void Receiver::locationLeftWithText()
{
    const QString text = cmbWarehouse->currentText().trimmed();
    if (!doc.rs || !doc.EditsTracked)
        return;
    // An emptied box is a valid answer: the receipt then has no location, stored as 0.
    if (text.isEmpty()) {
        doc.setHeader(QStringLiteral("Warehouse"), 0);
        doc.SetChanged(true);
        return;
    }
    if (!doc.FormReady)
        return;
    // MatchFixedString ignores case, so "main" finds "Main". The last entry, which adds a new
    // location, is left out by comparing with count() - 1.
    const int listed = cmbWarehouse->findText(text, Qt::MatchFixedString);
    if (listed >= 0 && listed < cmbWarehouse->count() - 1) {
        // A listed name typed in full is that location.
        if (listed != cmbWarehouse->currentIndex() || Module1::ComboSelectedKey(cmbWarehouse) != int(doc.headerNumber(QStringLiteral("Warehouse")))) {
            cmbWarehouse->setCurrentIndex(listed);
            doc.setHeader(QStringLiteral("Warehouse"), Module1::ComboSelectedKey(cmbWarehouse));
            doc.SetChanged(true);
        }
        return;
    }
    // The dialogs below take the focus and give it back, which can bring this method up again for
    // the same text; the FormReady test above then ends that second call.
    doc.FormReady = false;
    try {
        Dialogs::Request question;
        question.text = QStringLiteral("Location is not in the Location list. To automatically add Location click Quick "
                                       "Add. To enter the detailed Location information click New Location");
        question.title = QStringLiteral("Yes or No");
        question.buttons = Dialogs::YesNoCancel; // Yes: New Location, No: Quick Add, Cancel: closed
        question.icon = Dialogs::Question;
        question.values.insert(QStringLiteral("Yes"), QStringLiteral("New Location"));
        question.values.insert(QStringLiteral("No"), QStringLiteral("Quick Add"));
        // The dialog object is shared, so its design is restored before use and again afterwards;
        // otherwise the captions and hidden buttons set here would turn up for its next user.
        const Dialogs::Answer answer = Dialogs::Ask(question, [&] {
            dlgYesNo &d = dlgYesNo::shared();
            d.restoreDesign();
            d.Msg->setText(question.text);
            d.YesButton->setText(QStringLiteral("New Location"));
            d.cmdOnlyAddNew->setText(QStringLiteral("Quick Add"));
            d.cmdOnlyAddNew->show();
            d.NoButton->hide();
            d.chkNotAsk->hide();
            d.pbOnlyAdd = false;
            d.Form_Load();
            d.exec();
            Dialogs::Answer a;
            // Turns the dialog's two flags into one answer: answ means New Location, pbOnlyAdd
            // means Quick Add, and neither means that the question was cancelled.
            a.result = d.answ ? Dialogs::Yes : d.pbOnlyAdd ? Dialogs::No : Dialogs::Cancel;
            d.pbOnlyAdd = false;
            d.restoreDesign();
            return a;
        });
        int key = 0;
        if (answer.result == Dialogs::Yes) {
            // The location editor with its name box preset to the typed text.
            Module1::FillWarehouseCombo(cmbWarehouse, 0, false);
            // Filling the combo again drops the typed text, and its last entry is the one that
            // adds a location, so selecting it makes the call below open the editor.
            cmbWarehouse->setCurrentIndex(cmbWarehouse->count() - 1);
            int current = int(doc.headerNumber(QStringLiteral("Warehouse")));
            key = Module1::AddNewWarehouseFromCombo(cmbWarehouse, current, 0, text);
            // Getting the former key back means that no location was created, which is treated
            // like a cancel.
            if (key == current)
                key = 0;
        } else if (answer.result == Dialogs::No) {
            key = Module1::FindOrAddWarehouseKey(text);
        }
        // The list is read again before the selection, since a location added just now is not in
        // the old one.
        Module1::FillWarehouseCombo(cmbWarehouse, 0, false);
        if (key > 0) {
            doc.setHeader(QStringLiteral("Warehouse"), key);
            QVariant k = key;
            Module1::SelectComboByKey(cmbWarehouse, k);
            doc.SetChanged(true);
        } else {
            // Nothing added: the text goes and the combo keeps the focus.
            QVariant k = doc.header(QStringLiteral("Warehouse"));
            Module1::SelectComboByKey(cmbWarehouse, k);
            cmbWarehouse->setEditText(QString());
            // The method runs while the focus is leaving the combo, so a direct setFocus() could
            // be undone by the move in progress. The zero timer asks for it afterwards, and it
            // lapses if the combo is gone by then.
            QTimer::singleShot(0, cmbWarehouse, [this] { cmbWarehouse->setFocus(); });
        }
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::OkOnly | Dialogs::Critical, QStringLiteral("Receiver "));
    }
    // Also reached after an exception, so that the window takes edits again.
    doc.FormReady = true;
}

void Receiver::termsChosen()
{
    if (!doc.FormReady || !doc.rs)
        return;
    try {
        int key = int(doc.headerNumber(QStringLiteral("TermsKey")));
        // Taken and cleared in one go: the typed text serves for one new entry and is not offered
        // again the next time an entry is picked.
        const QString typed = m_typedTerms;
        m_typedTerms.clear();
        doc.setHeader(QStringLiteral("TermsKey"), Module1::AddNewPaymentTermFromCombo(cmbPaymentTerms, key, typed));
        doc.SetChanged(true);
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()));
    }
}

// Terms typed that match no entry are remembered and the first entry is
// chosen: "<Add new>" when the list is empty, which opens the editor with
// the typed text.
void Receiver::termsLeftWithText()
{
    const QString text = cmbPaymentTerms->currentText();
    if (!doc.FormReady || text.trimmed().isEmpty() || cmbPaymentTerms->count() == 0
        || cmbPaymentTerms->findText(text, Qt::MatchFixedString) >= 0)
        return;
    m_typedTerms = text;
    // setCurrentIndex() does not raise activated, so termsChosen() is called directly after it.
    cmbPaymentTerms->setCurrentIndex(0);
    termsChosen();
}

void Receiver::restoreGeometryFromSettings()
{
    QWidget *mainWindow = parentWidget() ? parentWidget()->window() : nullptr;
    // Without stored values the window opens level with the main window and 500 twips to its
    // right, about 33 pixels at 96 dpi. Without a parent its own position is used.
    const int defTop = mainWindow ? Twips::fromPixels(mainWindow->y()) : Twips::fromPixels(y());
    const int defLeft = mainWindow ? Twips::fromPixels(mainWindow->x()) + 500 : Twips::fromPixels(x());
    // The name in pbRegim comes before the key, as in "ReceiverWidth", so each kind of document
    // keeps its own geometry. A stored text that is not a number gives the default.
    auto setting = [this](const char *key, int def) {
        bool ok = false;
        const double v = UserStore::GetSetting(QStringLiteral("Settings"), pbRegim + QLatin1String(key), QString::number(def))
                             .toDouble(&ok);
        return ok ? int(v) : def;
    };
    // A stored size smaller than the controls need is raised to the minimum, so that nothing is
    // cut off.
    const int w = std::max(Twips::toPixels(setting("Width", 10500)), minimumSizeHint().width());
    const int h = std::max(Twips::toPixels(setting("Height", 8000)), minimumSizeHint().height());
    resize(w, h);
    move(Twips::toPixels(setting("Left", defLeft)), Twips::toPixels(setting("Top", defTop)));
}

void Receiver::storeGeometry()
{
    // The geometry of a minimized window is not worth keeping; the values stored earlier stay.
    if (isMinimized())
        return;
    const QRect g = geometry();
    UserStore::SaveSetting(QStringLiteral("Settings"), pbRegim + QLatin1String("Top"), QString::number(Twips::fromPixels(g.y())));
    UserStore::SaveSetting(QStringLiteral("Settings"), pbRegim + QLatin1String("Left"), QString::number(Twips::fromPixels(g.x())));
    UserStore::SaveSetting(QStringLiteral("Settings"), pbRegim + QLatin1String("Width"), QString::number(Twips::fromPixels(g.width())));
    UserStore::SaveSetting(QStringLiteral("Settings"), pbRegim + QLatin1String("Height"), QString::number(Twips::fromPixels(g.height())));
}

void Receiver::cmdFind_Click()
{
    const FindPrompt::Result f = FindPrompt::ask(this);
    if (!f.mbFind || f.mbSearch.trimmed().isEmpty())
        return;
    try {
        // The current line goes along with the search text. A result below 0 means no match; the
        // cursor then stays where it is and a beep tells the user.
        const int row = doc.findRow(f.mbSearch, f.exact, currentLine());
        if (row < 0) {
            QApplication::beep();
            return;
        }
        setCurrentLine(row);
        grdDataGrid->setFocus();
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()));
    }
}

// ---- number pad ------------------------------------------------------------------------

void Receiver::placeDigitButton()
{
    const QModelIndex i = grdDataGrid->currentIndex();
    // The button belongs only on the quantity and price cells of an existing line that may be
    // edited.
    const bool padCell = i.isValid() && (i.column() == RecvCol::ToDayReceiv || i.column() == RecvCol::ReceivPrice)
        && i.row() < doc.lineCount() && grdDataGrid->isVisible() && !m_model->cellLocked(i.row(), i.column());
    if (!padCell) {
        pad->cmdDigits->hide();
        return;
    }
    const QRect cell = grdDataGrid->visualRect(i);
    // The cell's rectangle is in the coordinates of the viewport, while the button is placed in
    // those of the window, hence the mapping.
    const QPoint at = grdDataGrid->viewport()->mapTo(this, cell.topLeft());
    pad->cmdDigits->setGeometry(at.x(), at.y(), cell.height() + 6, cell.height());
    pad->setPadOpenColour(false);
    pad->cmdDigits->show();
    pad->cmdDigits->raise();
    // The next digit starts a new number: after "12" in one cell, pressing 3 in the next one gives
    // 3 and not 123.
    m_padTyped.clear();
}

void Receiver::hideDigitPad(bool keepButton)
{
    if (!pad)
        return;
    pad->frmDigit->hide();
    // With keepButton only the pad closes and the button stays on its cell.
    if (!keepButton)
        pad->cmdDigits->hide();
    pad->setPadOpenColour(false);
}

void Receiver::cmdDigits_Click()
{
    QFrame *frame = pad->frmDigit;
    // The button works as a switch: the first click opens the pad and returns, the second runs the
    // rest of the method, which closes it.
    if (!frame->isVisible()) {
        const QRect b = pad->cmdDigits->geometry();
        int y = b.bottom() + 1;
        // Example: the window is 500 high, the pad 150 and the button ends at 420. 421 + 150 is
        // 571, too low, so the pad opens above the button instead.
        if (y + frame->height() > height())
            y = b.top() - frame->height();
        // Keeps the pad between the left and right edges of the window, even when the cell lies at
        // the far right.
        frame->move(std::max(0, std::min(b.left(), width() - frame->width())), y);
        frame->show();
        frame->raise();
        m_padTyped.clear();
        m_padValue = 0;
        pad->setPadOpenColour(true);
        return;
    }
    const int row = currentLine();
    frame->hide();
    pad->setPadOpenColour(false);
    // Closing the pad catches up with the totals that were left out while digits were entered.
    if (m_digitsChanged) {
        m_digitsChanged = false;
        doc.CalculateTotals();
        showTotals();
    }
    grdDataGrid->setFocus();
    if (row >= 0)
        setCurrentLine(row);
    placeDigitButton();
}

void Receiver::cmdDig_Click(int key)
{
    const QModelIndex i = grdDataGrid->currentIndex();
    if (!i.isValid() || i.row() >= doc.lineCount())
        return;
    try {
        // The number is built up as text. Keys 1, 2, 10 and 5 give "12.5"; key 11 puts a minus in
        // front, and pressed again removes it.
        if (key <= 9)
            m_padTyped += QString::number(key);
        else if (key == 10)
            m_padTyped += QLatin1Char('.');
        else if (m_padTyped.startsWith(QLatin1Char('-')))
            m_padTyped.remove(0, 1);
        else
            m_padTyped.prepend(QLatin1Char('-'));
        m_padValue = modFunctions::ToDoubleOrZero(m_padTyped);
        // Each key writes the number so far into the line at once, so the cell follows the typing.
        // The totals wait for m_digitsChanged to be handled when the pad closes or the cell
        // changes.
        doc.padWrite(i.row(), i.column(), m_padValue);
        m_digitsChanged = true;
        // The whole row is announced as changed, not only the cell, because other columns of the
        // line can depend on quantity or price.
        emit m_model->dataChanged(m_model->index(i.row(), 0), m_model->index(i.row(), m_model->columnCount() - 1));
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()));
    }
}

// ---- document exchange files -------------------------------------------------------

// An adjustment is written as a receipt; its proposed name says "Adjustment".
void Receiver::cmdXML_Click()
{
    // The file is written from the stored receipt by its key, so a receipt that is new or has open
    // changes is refused: the file would not match the window.
    if (!cmdXML->isEnabled() || doc.changed || doc.pbNew || doc.pbReceiverKey <= 0)
        return;
    try {
        const QString folder = ProgramFolder::file(QStringLiteral("XML"));
        QDir().mkpath(folder);
        // The proposed name is the company, an underscore, the kind of document and its number.
        // Company and number go through KeepAlphanumeric(), since both may hold characters that a
        // file name cannot.
        const QString proposed = folder + QLatin1Char('/') + Module1::KeepAlphanumeric(Module1::CompanyName) + QLatin1Char('_')
            + doc.pbRegim + Module1::KeepAlphanumeric(doc.headerText(QStringLiteral("ReceiverNomer")))
            + QStringLiteral(".xml");
        const QString path = Dialogs::GetSaveFileName(QStringLiteral("Save Receiving Receipt as XML file"),
                                                      QStringLiteral("XML Files (*.xml)|*.xml"), proposed);
        if (path.isEmpty())
            return;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        Module1::WriteDocumentXml(QStringLiteral("Receiver"), doc.pbReceiverKey, path);
        QGuiApplication::restoreOverrideCursor();
    } catch (const std::exception &e) {
        QGuiApplication::restoreOverrideCursor();
        report(QString::fromUtf8(e.what()));
    }
}

void Receiver::cmdLoadXML_Click()
{
    // isVisibleTo() asks whether the button would show with this window, so it also answers
    // correctly before the window itself is on the screen.
    if (!cmdLoadXML->isVisibleTo(this) || !cmdLoadXML->isEnabled() || doc.adjustment())
        return;
    Purchasing::PurchaseXmlLoader loader(doc);
    try {
        const QString folder = ProgramFolder::file(QStringLiteral("XML"));
        QDir().mkpath(folder);
        const QString path =
            Dialogs::GetOpenFileName(loader.dialogTitle(), QStringLiteral("XML Files (*.xml)|*.xml"), folder);
        if (path.isEmpty())
            return;
        loader.ask = [](const QString &text) { return Module1::AskYesNo(text); };
        loader.message = [](const QString &text, const QString &title, bool critical) {
            // A message during the load needs the normal cursor. The restore after loadFile() then
            // finds nothing left to take off, which does no harm.
            QGuiApplication::restoreOverrideCursor();
            Dialogs::MsgBox(text, critical ? int(Dialogs::Critical) : int(Dialogs::OkOnly), title);
        };
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const auto outcome = loader.loadFile(path);
        QGuiApplication::restoreOverrideCursor();
        // A refused file ends the command with the window as it was; the other outcomes go on to
        // the display below.
        if (outcome == Purchasing::PurchaseXmlLoader::Outcome::Refused)
            return;
    } catch (const std::exception &e) {
        QGuiApplication::restoreOverrideCursor();
        report(QString::fromUtf8(e.what()));
    }
    // What was filled, also before a failure, is shown.
    const bool tracked = doc.EditsTracked;
    // The controls are filled by the program from here on. Tracking is off until the end and then
    // gets its former state back.
    doc.EditsTracked = false;
    QVariant key;
    // Terms and locations are read again before selecting, so that an entry the load may have
    // added can be found.
    Module1::FillPaymentTermCombo(cmbPaymentTerms);
    key = doc.header(QStringLiteral("TermsKey"));
    Module1::SelectComboByKey(cmbPaymentTerms, key);
    Module1::FillWarehouseCombo(cmbWarehouse, 0, false);
    key = doc.header(QStringLiteral("Warehouse"));
    Module1::SelectComboByKey(cmbWarehouse, key);
    txtVendorNomer->setText(doc.vendorNumber);
    m_vendorShown = doc.vendorNumber;
    showHeader();
    m_model->reload();
    showTotals();
    doc.EditsTracked = tracked;
    // Leaves the mark as the load set it, but passes it through SetChanged() so that the buttons
    // are brought into line with the filled receipt.
    SetChanged(doc.changed);
}

#include "moc_Receiver.cpp"
