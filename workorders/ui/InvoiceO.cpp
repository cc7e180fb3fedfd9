/*
 * Drives the modal editor for one work order or transfer. The widgets are a view of the document
 * object: Form_Load fills them from it, edits go back into it as boxes and cells are left, and its
 * recalculated totals are then shown again. Two document flags steer this traffic, FormReady and
 * EditsTracked; they are off while the window is filled, so that the filling is not taken for
 * typing. Saving first gathers what is still being typed, then hands the document to
 * WorkOrderSave, which may load the window anew. The function at the end registers the editor and
 * runs it.
 */
#include "workorders/ui/InvoiceO.h"
#include "core/ui/CellEditing.h"
#include "core/ui/FunctionKeys.h"
#include "workorders/ui/WorkOrdersListKinds.h"

#include "core/AppContext.h"
#include "core/EditorRequests.h"
#include "core/Lookups.h"
#include "core/Module1.h"
#include "core/Money.h"
#include "core/PaidStatus.h"
#include "core/Twips.h"
#include "core/modFunctions.h"
#include "core/ui/Calendar.h"
#include "core/ui/FontSettings.h"
#include "core/ui/GridColumns.h"
#include "core/ui/HelpFile.h"
#include "core/ui/ListFillers.h"
#include "core/ui/NoticesAfterTyping.h"
#include "core/ui/Module1Widgets.h"
#include "items/ui/frmScanBarCode.h"
#include "items/MissingItems.h"
#include "items/PickList.h"
#include "items/SerialStock.h"
#include "items/ui/ProductListN.h"
#include "lists/ui/Find.h"
#include "lists/ui/InvoiceList.h"
#include "core/CommandRegistry.h"
#include "masterdata/ui/CustomerListN.h"
#include "payments/ui/PaymentInv.h"
#include "platform/Dialogs.h"
#include "platform/ui/HelperProgramEntries.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "platform/UserStore.h"
#include "sales/ui/SalesLineModel.h"
#include "templates/ui/TemplateCombo.h"
#include "workorders/SalesOrderIntake.h"
#include "workorders/TransferXmlLoad.h"
#include "rendering/DocumentXml.h"
#include "workorders/WorkOrderSave.h"
#include "workorders/ui/dlgYesNo.h"
#include "workorders/ui/WorkOrderLineModel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QTimer>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QPointer>
#include <QVBoxLayout>

using namespace WorkOrders;

namespace {

// Describes one numbered header box. The same row drives creating the box, showing its column,
// taking typed text back and handing numbers to the save, so a new box needs a row here and a
// place in a layout.
struct BoxInfo
{
    // Key of the box in txtFields and, where the box has a label of its own, of that label in
    // lblLabels; it also ends the object name, as in txtFields_13.
    int index;
    const char *column;
    // Names the box in the save request when no label carries its index. The discount amount, 12,
    // shares the row of label 11, so it is reported by this caption.
    const char *caption;
    // Shown through Money::amountText; the rows marked so are marked as numbers too.
    bool money;
    // Calculated boxes: headerBoxLeft ignores them and the save request leaves them out.
    bool readOnly;
    // Right-aligned, parsed as a number when left, and followed by a new calculation of the totals
    // instead of a plain change mark.
    bool number;
};
// The gaps in the numbering are not all free: 2, 4, 10 and 20 belong to labels of widgets outside
// this table, and labels and boxes share one set of numbers.
const BoxInfo woBoxes[] = {
    {1, "InvNomer", "Number", false, false, false},     {3, "Date", "Date", false, false, false},
    {5, "ShipTo1", "Ship to:", false, false, false},      {6, "ShipTo2", "", false, false, false},
    {7, "ShipTo3", "", false, false, false},              {8, "ShipTo4", "", false, false, false},
    {9, "Notes", "Reference", false, false, false},       {11, "DiscountProc", "Discount %", false, false, true},
    {12, "Discount", "Discount", true, false, true},      {13, "SubTotal", "Total", true, true, true},
    {14, "Shipping", "Shipping", true, false, true},      {15, "TaxRate", "Tax Rate %:", false, false, true},
    {16, "Tax", "Tax:", true, false, true},               {17, "Total", "Total", true, true, true},
    {18, "BalanceDue", "Balance Due", true, true, true},  {19, "Comments", "Comments", false, false, false},
    {21, "Statement", "Memo", false, false, false},       {23, "Tax2", "Tax2:", true, false, true},
    {24, "TaxRate2", "Tax2 Rate %:", false, false, true},
};
// Used both to show and to parse, so a date written by showHeader reads back as the same day in
// headerBoxLeft and pickDate.
const char *const woDateFormat = "MM/dd/yyyy";

// Gives null for an index outside the table. headerBoxLeft tests for that; showTotals does not, so
// the indexes it lists must keep their rows.
const BoxInfo *woBox(int index)
{
    for (const BoxInfo &b : woBoxes)
        if (b.index == index)
            return &b;
    return nullptr;
}

QString priceText(double v)
{
    return Money::text(v, Module1::PriceDecimals);
}

// A number typed into a box or shown there (with group separators).
double boxNumber(const QString &text)
{
    return modFunctions::ToDoubleOrZero(text.trimmed());
}

// Returns the pointer it was given with its own type, so a widget can be created, named and
// assigned in one expression.
template<typename W>
W *named(W *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

// A Yes/No question with No as the default.
bool askNoDefault(const QString &text, const QString &title)
{
    // The second button is No, so Enter pressed by habit declines. Whatever comes back other than
    // Yes counts as No.
    return Dialogs::MsgBox(text, Dialogs::YesNo | Dialogs::Question | Dialogs::DefaultButton2, title) == Dialogs::Yes;
}

}

// The widgets are built before the document's callbacks are set, because the callbacks use the
// buttons and menu entries, and the notice strip handed to the document is created in build().
InvoiceO::InvoiceO(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("InvoiceO"));
    build();
    doc.message = [this](const QString &text, const QString &title) { report(text, title); };
    // A check runs when a cell or box is left, inside the key that left it:
    // what it finds shows in the window's notice strip, and the keys typed
    // behind that key go on into the window.
    doc.lineNotices = m_lineNotices;
    // The title doubles as a switch: the text "Yes or not" selects the Module1 question and is not
    // itself shown as a title, while other titles get the question with No as default.
    doc.ask = [](const QString &text, const QString &title) {
        if (title == QLatin1String("Yes or not"))
            return Module1::AskYesNo(text, QString());
        return askNoDefault(text, title);
    };
    // Keeps the buttons in step with the changed flag. Saving needs a change; the commands that
    // read the stored record need the opposite and a key above zero, so an untouched new document
    // still cannot be printed.
    doc.changedState = [this](bool changed) {
        cmdUpdate->setEnabled(changed);
        mnuSave->setEnabled(changed);
        // The paid amount belongs to the stored document.
        cmdPaid->setEnabled(!changed && pbInvKey > 0);
        // Output shows the stored document.
        cmdPrint->setEnabled(!changed && pbInvKey > 0);
        cmdSaveXML->setEnabled(!changed && pbInvKey > 0);
        enableMenuCommands();
    };
}

InvoiceO::~InvoiceO()
{
    // Hidden while the document still exists: hiding asks the grid's model.
    hide();
}

void InvoiceO::report(const QString &text, const QString &title)
{
    Dialogs::MsgBox(text, Dialogs::OkOnly, title);
}

// ---- building ------------------------------------------------------------------

void InvoiceO::build()
{
    // The order of building matters: the header boxes exist before the labels that name them as
    // buddies, and the grid has its model before its selection signals are connected. Form_Load
    // replaces this size with the stored one and uses the same two figures as its defaults.
    resize(Twips::toPixels(12000), Twips::toPixels(9000));
    setSizeGripEnabled(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);

    // Menus.
    menuBar = named(new QMenuBar(this), QStringLiteral("menuBar"));
    QMenu *file = menuBar->addMenu(QStringLiteral("&File"));
    mnuSave = file->addAction(QStringLiteral("&Save"));
    // The shortcut works only while the action is enabled. With Save disabled, F9 falls through to
    // keyPressEvent, which runs the same save.
    mnuSave->setShortcut(Qt::Key_F9);
    mnuPageOptions = file->addAction(QStringLiteral(" &Page Options"));
    mnuPreview = file->addAction(QStringLiteral("Pre&view"));
    mnuPrint = file->addAction(QStringLiteral("P&rint"));
    mnuEmail = file->addAction(QStringLiteral("E&mail"));
    QMenu *labels = file->addMenu(QStringLiteral("Print product labels"));
    mnuLabels = labels->menuAction();
    mnuLabelsSelected = labels->addAction(QStringLiteral("for selected items"));
    mnuLabelsAll = labels->addAction(QStringLiteral("for all tems"));
    mnuLabelsQty = labels->addAction(QStringLiteral("with quantity"));
    // F3 exists only as this shortcut. keyPressEvent has no case for it, so the key does nothing
    // here while the Print entry is disabled.
    mnuPrint->setShortcut(Qt::Key_F3);
    file->addSeparator();
    mnuClose = file->addAction(QStringLiteral("&Close"));
    mnuEdit = menuBar->addMenu(QStringLiteral("&Edit"));
    mnuNewRow = mnuEdit->addAction(QStringLiteral("&New row"));
    mnuProductList = mnuEdit->addAction(QStringLiteral("&Product List"));
    mnuFindItem = mnuEdit->addAction(QStringLiteral("&Find Item"));
    mnuDeleteItem = mnuEdit->addAction(QStringLiteral("&Delete Item"));
    mnuEdit->addSeparator();
    mnuCustomerList = mnuEdit->addAction(QStringLiteral("&Customer List"));
    mnuPayment = mnuEdit->addAction(QStringLiteral("Pa&yment under the Invoice"));
    mnuSaleOrder = mnuEdit->addAction(QStringLiteral("Corresponding Sale &Order"));
    QMenu *help = menuBar->addMenu(QStringLiteral("&Help"));
    mnuOverview = help->addAction(QStringLiteral("&Overview"));
    mnuNotepad = help->addAction(QStringLiteral("Notepad"));
    mnuCalculator = help->addAction(QStringLiteral("Calculator"));
    // Object names are made from the captions without ampersands and spaces: "&New row" becomes
    // mnuNewrow. Changing a caption therefore changes the name by which the action can be looked
    // up.
    for (QAction *a : {mnuSave, mnuClose, mnuNewRow, mnuProductList, mnuFindItem, mnuDeleteItem, mnuCustomerList,
                       mnuPayment, mnuSaleOrder, mnuNotepad, mnuCalculator, mnuOverview, mnuPrint})
        a->setObjectName(a->text().remove(QLatin1Char('&')).remove(QLatin1Char(' ')).prepend(QStringLiteral("mnu")));
    for (QAction *a : {mnuNotepad, mnuCalculator})
        HelperPrograms::offer(a);
    // The title is read when the entry is chosen, not now, because arrangeForKind sets it later
    // according to the kind of document.
    connect(mnuOverview, &QAction::triggered, this, [this] { Module1::ShowHelpFile(windowTitle()); });
    outer->setMenuBar(menuBar);
    // A menu shows its output commands as the document stands when it opens.
    for (QAction *a : menuBar->actions())
        if (QMenu *m = a->menu())
            connect(m, &QMenu::aboutToShow, this, &InvoiceO::enableMenuCommands);

    // Creates a label, ties its mnemonic to the buddy widget and, given an index, records it in
    // lblLabels. Only recorded labels are read from and written to the settings file; without an
    // index, as for "Status", the caption stays as written here.
    auto label = [this](const QString &text, QWidget *buddy, int index = -1) {
        auto *l = new QLabel(text, this);
        if (index >= 0) {
            l->setObjectName(QStringLiteral("lblLabels_%1").arg(index));
            lblLabels.insert(index, l);
        }
        if (buddy)
            l->setBuddy(buddy);
        return l;
    };

    // Command bar.
    Picture3 = named(new QFrame(this), QStringLiteral("Picture3"));
    auto *bar = new QHBoxLayout(Picture3);
    bar->setContentsMargins(6, 4, 6, 4);
    QLabel *title = label(QStringLiteral("Work Order"), nullptr, 51);
    QFont big = title->font();
    big.setPointSize(14);
    big.setBold(true);
    title->setFont(big);
    cmbStatus = named(new QComboBox(Picture3), QStringLiteral("cmbStatus"));
    cmdUpdate = named(new QPushButton(QStringLiteral("&Save,F9"), Picture3), QStringLiteral("cmdUpdate"));
    cmdPrint = named(new QPushButton(QStringLiteral("P&rint,F3"), Picture3), QStringLiteral("cmdPrint"));
    cmdTemplate = named(new QPushButton(QStringLiteral("&Template"), Picture3), QStringLiteral("cmdTemplate"));
    // Set once here; the button follows whether a template designer is available when the window
    // is built.
    cmdTemplate->setEnabled(Module1::TemplateDesignerAvailable());
    cmdOptions = named(new QPushButton(QStringLiteral("&Options"), Picture3), QStringLiteral("cmdOptions"));
    cmdSaveXML = named(new QPushButton(QStringLiteral("Save XML"), Picture3), QStringLiteral("cmdSaveXML"));
    cmdLoadXML = named(new QPushButton(QStringLiteral("&Load from XML file"), Picture3), QStringLiteral("cmdLoadXML"));
    cmdClose = named(new QPushButton(QStringLiteral("&Close"), Picture3), QStringLiteral("cmdClose"));
    // Save XML writes the stored transfer: off until it is saved.
    cmdSaveXML->setEnabled(false);
    bar->addWidget(title);
    bar->addStretch(1);
    bar->addWidget(label(QStringLiteral("Status"), cmbStatus));
    bar->addWidget(cmbStatus);
    // The two XML buttons are left out of this row; they move to the line bar further down.
    for (QPushButton *b : {cmdUpdate, cmdPrint, cmdTemplate, cmdOptions, cmdClose}) {
        // Push buttons in a QDialog are auto-default, so Enter in a box would press one of them.
        // keyPressEvent uses Enter to move to the next field instead.
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    outer->addWidget(Picture3);

    // Header.
    Frame1 = named(new QFrame(this), QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    auto *head = new QGridLayout(Frame1);
    head->setContentsMargins(6, 6, 6, 6);
    head->setHorizontalSpacing(8);
    head->setVerticalSpacing(4);
    // One line edit for each table row. They start as children of the dialog and pass to a frame
    // when its layout takes them.
    for (const BoxInfo &b : woBoxes) {
        auto *box = named(new QLineEdit(this), QStringLiteral("txtFields_%1").arg(b.index));
        box->setReadOnly(b.readOnly);
        if (b.number)
            box->setAlignment(Qt::AlignRight);
        txtFields.insert(b.index, box);
        const int index = b.index;
        // This signal can come more than once for one edit, on Enter and again when the focus
        // goes. That does no harm, because headerBoxLeft returns when the value equals the stored
        // one.
        connect(box, &QLineEdit::editingFinished, this, [this, index] { headerBoxLeft(index); });
        // A number the user typed is refused when taken; the program's own
        // proposal, untouched, takes the next free number instead.
        if (index == 1)
            connect(box, &QLineEdit::textEdited, this, [this] { doc.numberTyped = true; });
    }
    cmbWarehouse = named(new QComboBox(Frame1), QStringLiteral("cmbWarehouse"));
    cmbWarehouseD = named(new QComboBox(Frame1), QStringLiteral("cmbWarehouseD"));
    cmbTemplate = named(new QComboBox(Frame1), QStringLiteral("cmbTemplate"));
    txtCustomNomer = named(new QLineEdit(Frame1), QStringLiteral("txtCustomNomer"));
    // The name is only displayed; the customer changes through the picker behind cmdCustomer or
    // through a sales order taken in.
    txtCustomNomer->setReadOnly(true);
    cmdCustomer = named(new QPushButton(QStringLiteral("..."), Frame1), QStringLiteral("cmdCustomer"));
    Command1 = named(new QPushButton(QStringLiteral("..."), Frame1), QStringLiteral("Command1"));
    Command2 = named(new QPushButton(QStringLiteral("..."), Frame1), QStringLiteral("Command2"));
    cmdProductM = named(new QPushButton(QStringLiteral("..."), Frame1), QStringLiteral("cmdProductM"));
    for (QPushButton *b : {cmdCustomer, Command1, Command2, cmdProductM}) {
        b->setFixedWidth(28);
        b->setAutoDefault(false);
    }
    txtProductNomer = named(new QLineEdit(Frame1), QStringLiteral("txtProductNomer"));
    txtProductName = named(new QLineEdit(Frame1), QStringLiteral("txtProductName"));
    txtQuantity = named(new QLineEdit(Frame1), QStringLiteral("txtQuantity"));
    txtPrice = named(new QLineEdit(Frame1), QStringLiteral("txtPrice"));
    txtTotal = named(new QLineEdit(Frame1), QStringLiteral("txtTotal"));
    txtTotal->setReadOnly(true);
    txtSerial = named(new QLineEdit(Frame1), QStringLiteral("txtSerial"));
    txtExpiration = named(new QLineEdit(Frame1), QStringLiteral("txtExpiration"));
    for (QLineEdit *e : {txtQuantity, txtPrice, txtTotal})
        e->setAlignment(Qt::AlignRight);
    // eventFilter notes the text of these two boxes as they gain the focus; productNomerLeft and
    // quantityLeft compare with it to see whether anything was changed.
    for (QLineEdit *e : {txtProductNomer, txtQuantity})
        e->installEventFilter(this);
    // For the double-click that opens the assembly picker; the date box on the next line opens its
    // calendar the same way.
    txtProductName->installEventFilter(this);
    txtFields[3]->installEventFilter(this);

    lblLocation = label(QStringLiteral("&Location"), cmbWarehouse, 2);
    lblDestination = label(QStringLiteral("Receiving &location"), cmbWarehouseD, 4);
    lblProduct = label(QStringLiteral("&Manufactured product"), txtProductNomer, 30);
    lblCustomer = label(QStringLiteral("For Customer:Job"), txtCustomNomer, 10);
    lblExpiration = label(QStringLiteral("Assembly Expiration Date"), txtExpiration, 37);
    lblLabels.insert(1, label(QStringLiteral("Work Order"), txtFields[1], 1));

    // Row 0: location, number; row 1: destination, date; row 2: reference,
    // customer; then the assembly rows or the ship-to lines.
    head->addWidget(lblLocation, 0, 0);
    head->addWidget(cmbWarehouse, 0, 1);
    head->addWidget(lblLabels[1], 0, 2);
    head->addWidget(txtFields[1], 0, 3);
    head->addWidget(lblDestination, 1, 0);
    head->addWidget(cmbWarehouseD, 1, 1);
    head->addWidget(label(QStringLiteral("&Date"), txtFields[3], 3), 1, 2);
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(txtFields[3], 1);
    dateRow->addWidget(Command1);
    head->addLayout(dateRow, 1, 3);
    head->addWidget(label(QStringLiteral("&Reference"), txtFields[9], 9), 2, 0);
    head->addWidget(txtFields[9], 2, 1);
    head->addWidget(lblCustomer, 2, 2);
    auto *customerRow = new QHBoxLayout;
    customerRow->addWidget(txtCustomNomer, 1);
    customerRow->addWidget(cmdCustomer);
    head->addLayout(customerRow, 2, 3);
    // The assembly rows 3 and 4 and the ship-to rows 5 and 6 are both in the grid. arrangeForKind
    // hides one set, and rows with nothing visible take up no height.
    head->addWidget(lblProduct, 3, 0);
    auto *productRow = new QHBoxLayout;
    productRow->addWidget(txtProductNomer, 1);
    productRow->addWidget(cmdProductM);
    head->addLayout(productRow, 3, 1);
    head->addWidget(label(QStringLiteral("Description"), txtProductName, 31), 3, 2);
    head->addWidget(txtProductName, 3, 3);
    auto *assemblyRow = new QHBoxLayout;
    assemblyRow->setSpacing(6);
    assemblyRow->addWidget(label(QStringLiteral("&Quantity"), txtQuantity, 32));
    assemblyRow->addWidget(txtQuantity, 1);
    assemblyRow->addWidget(label(QStringLiteral("&Price"), txtPrice, 33));
    assemblyRow->addWidget(txtPrice, 1);
    assemblyRow->addWidget(label(QStringLiteral("Total"), txtTotal, 34));
    assemblyRow->addWidget(txtTotal, 1);
    head->addLayout(assemblyRow, 4, 0, 1, 2);
    auto *serialRow = new QHBoxLayout;
    serialRow->setSpacing(6);
    serialRow->addWidget(label(QStringLiteral("Serial "), txtSerial, 35));
    serialRow->addWidget(txtSerial, 1);
    serialRow->addWidget(lblExpiration);
    serialRow->addWidget(txtExpiration, 1);
    serialRow->addWidget(Command2);
    head->addLayout(serialRow, 4, 2, 1, 2);
    head->addWidget(label(QStringLiteral("Ship to:"), txtFields[5], 5), 5, 0);
    head->addWidget(txtFields[5], 5, 1);
    head->addWidget(txtFields[6], 5, 2, 1, 2);
    head->addWidget(txtFields[7], 6, 1);
    head->addWidget(txtFields[8], 6, 2, 1, 2);
    for (int c : {1, 3})
        head->setColumnStretch(c, 1);
    outer->addWidget(Frame1);

    // Line commands.
    Picture1 = named(new QFrame(this), QStringLiteral("Picture1"));
    auto *lineBar = new QHBoxLayout(Picture1);
    lineBar->setContentsMargins(6, 0, 6, 0);
    // The button appends a line each time, while F2 goes through nextEmptyLine and first looks for
    // an empty line to reuse.
    cmdAdd = named(new QPushButton(QStringLiteral("&Add row, F2"), Picture1), QStringLiteral("cmdAdd"));
    cmdInsert = named(new QPushButton(QStringLiteral("&Insert, F6"), Picture1), QStringLiteral("cmdInsert"));
    cmdDelete = named(new QPushButton(QStringLiteral("&Delete, F8"), Picture1), QStringLiteral("cmdDelete"));
    cmdFind = named(new QPushButton(QStringLiteral("&Find, F7"), Picture1), QStringLiteral("cmdFind"));
    cmdProduct = named(new QPushButton(QStringLiteral("Item list, F4"), Picture1), QStringLiteral("cmdProduct"));
    cmdScanbarcode = named(new QPushButton(QStringLiteral("Scan bar code,F12"), Picture1), QStringLiteral("cmdScanbarcode"));
    for (QPushButton *b : {cmdAdd, cmdInsert, cmdDelete, cmdFind, cmdProduct, cmdScanbarcode}) {
        b->setAutoDefault(false);
        lineBar->addWidget(b);
    }
    lineBar->addStretch(1);
    // Created with the command bar but placed here, beside the line commands. arrangeForKind shows
    // them for transfers only.
    for (QPushButton *b : {cmdSaveXML, cmdLoadXML}) {
        b->setParent(Picture1);
        b->setAutoDefault(false);
        lineBar->addWidget(b);
    }
    outer->addWidget(Picture1);

    // Grid.
    grdDataGrid = named(new QTableView(this), QStringLiteral("grdDataGrid"));
    CellEditing::commitWhenMenusOpen(menuBar, grdDataGrid);
    // The model works on the document by address, so the document has to exist as long as the grid
    // may ask for cells; the destructor hides the window for that reason.
    m_model = new WorkOrderLineModel(&doc, this);
    // The delegate does not know the columns itself; it asks the model, cell by cell, whether to
    // offer a button.
    m_delegate = new SalesLineDelegate([this](int row, int column) { return m_model->cellHasButton(row, column); }, this);
    grdDataGrid->setModel(m_model);
    grdDataGrid->setItemDelegate(m_delegate);
    grdDataGrid->verticalHeader()->setDefaultSectionSize(Twips::toPixels(250) + 4);
    grdDataGrid->verticalHeader()->hide();
    grdDataGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grdDataGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Moving onto a cell does not open it. An editor opens on a double-click, the platform's edit
    // key or the first typed character, so the arrow keys stay free for moving about.
    grdDataGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                 | QAbstractItemView::AnyKeyPressed);
    grdDataGrid->horizontalHeader()->setStretchLastSection(true);
    // The window's function keys do what its buttons say, in any cell.
    FunctionKeys::windowFirst(grdDataGrid, this);
    // Besides the function keys forwarded above, eventFilter handles F8 pressed in the grid.
    grdDataGrid->installEventFilter(this);
    outer->addWidget(grdDataGrid, 1);
    // Runs after a cell's value has been taken. Totals are shown at once, but cursor moves wait
    // for a zero timer, since the model is still inside its own signal and cmdAdd_Click reloads
    // it.
    connect(m_model, &WorkOrderLineModel::edited, this, [this] {
        showTotals();
        if (m_model->moveToQuantity()) {
            if (AddRowAfterScan) {
                QTimer::singleShot(0, this, &InvoiceO::cmdAdd_Click);
            } else {
                // Once the cell is left (Tab, Enter, a click), so that the
                // key that left it does not carry the cursor on past the
                // quantity; a command that went to another line since (Add
                // row, a click there) keeps the cursor there.
                const int row = m_model->lastEditedRow();
                const QModelIndex at = grdDataGrid->currentIndex();
                const int line = at.isValid() ? at.row() : row;
                QTimer::singleShot(0, this, [this, row, line] {
                    const QModelIndex now = grdDataGrid->currentIndex();
                    if (!now.isValid() || now.row() == line)
                        setCurrentLine(row, WoCol::Quantity);
                });
            }
        }
    });
    // A cell of another line left: a check waiting on a line the user left
    // runs once the cursor has settled.
    connect(m_delegate, &QAbstractItemDelegate::closeEditor, this, [this] {
        // A value of zero or more is the line whose check is pending; a negative one means that
        // nothing waits.
        if (doc.stockCheckWaiting >= 0)
            QTimer::singleShot(0, this, &InvoiceO::stockCheckOnLeaving);
    });
    connect(m_model, &WorkOrderLineModel::editFailed, this, [this](const QString &t) { report(t); });
    connect(m_delegate, &SalesLineDelegate::cellButtonClicked, this, &InvoiceO::cellButton);
    // An editable code cell opens its own editor on a double-click, so the item list comes up only
    // where typing is not possible.
    connect(grdDataGrid, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.column() == WoCol::ProductCode && !(m_model->flags(i) & Qt::ItemIsEditable))
            cmdProduct_Click();
    });

    // Lower part: group and notes frame, totals frame.
    auto *lower = new QHBoxLayout;
    lower->setContentsMargins(6, 0, 6, 0);
    Frame4 = named(new QFrame(this), QStringLiteral("Frame4"));
    Frame4->setFrameShape(QFrame::StyledPanel);
    auto *notes = new QGridLayout(Frame4);
    cmbGroup = named(new QComboBox(Frame4), QStringLiteral("cmbGroup"));
    cmbGroup->setEditable(true);
    // The position is the check box index. The column lists in the signal setup and in Form_Load
    // use the same order, and the handlers test for 0 to 3, so the three lists must change
    // together.
    static const char *const checkCaptions[] = {"Calc Tax", "Tax shipping", "Serial", "Location"};
    for (int i : {0, 1, 2, 3})
        chkFields.insert(i, named(new QCheckBox(QLatin1String(checkCaptions[i]), this), QStringLiteral("chkFields_%1").arg(i)));
    optSimple = named(new QRadioButton(QStringLiteral("Simple"), Frame4), QStringLiteral("optSimple"));
    optTemplate = named(new QRadioButton(QStringLiteral("Template"), Frame4), QStringLiteral("optTemplate"));
    // Checked before the toggled signals are connected, so this first choice does not reach the
    // handler that marks the document changed.
    optSimple->setChecked(true);
    notes->addWidget(label(QStringLiteral("&Group"), cmbGroup, 20), 0, 0);
    notes->addWidget(cmbGroup, 0, 1);
    notes->addWidget(label(QStringLiteral("Template"), cmbTemplate, 40), 0, 2);
    notes->addWidget(cmbTemplate, 0, 3);
    notes->addWidget(label(QStringLiteral("C&omments"), txtFields[19], 19), 1, 0);
    notes->addWidget(txtFields[19], 1, 1, 1, 3);
    notes->addWidget(label(QStringLiteral("Me&mo"), txtFields[21], 21), 2, 0);
    notes->addWidget(txtFields[21], 2, 1, 1, 3);
    auto *checks = new QHBoxLayout;
    checks->addWidget(chkFields[2]);
    checks->addWidget(chkFields[3]);
    checks->addStretch(1);
    checks->addWidget(optSimple);
    checks->addWidget(optTemplate);
    notes->addLayout(checks, 3, 0, 1, 4);
    notes->setColumnStretch(1, 1);
    notes->setColumnStretch(3, 1);
    lower->addWidget(Frame4, 3, Qt::AlignTop);

    Frame3 = named(new QFrame(this), QStringLiteral("Frame3"));
    Frame3->setFrameShape(QFrame::StyledPanel);
    Frame3->setMinimumWidth(Twips::toPixels(1000));
    auto *totals = new QGridLayout(Frame3);
    totals->setVerticalSpacing(4);
    txtPaid = named(new QLineEdit(Frame3), QStringLiteral("txtPaid"));
    txtPaid->setReadOnly(true);
    txtPaid->setAlignment(Qt::AlignRight);
    cmdPaid = named(new QPushButton(QStringLiteral("Paid &Amount"), Frame3), QStringLiteral("cmdPaid"));
    cmdPaid->setAutoDefault(false);
    chkCalcPrice = named(new QCheckBox(QStringLiteral("Calculate Price from Ext."), Frame3), QStringLiteral("chkCalcPrice"));
    // Left: the lines' total and what is added to it; right: what is due.
    totals->addWidget(label(QStringLiteral("Total"), txtFields[13], 13), 0, 0);
    totals->addWidget(txtFields[13], 0, 2);
    totals->addWidget(label(QStringLiteral("Discount %"), txtFields[11], 11), 1, 0);
    totals->addWidget(txtFields[11], 1, 1);
    totals->addWidget(txtFields[12], 1, 2);
    totals->addWidget(label(QStringLiteral("Tax Rate %:"), txtFields[15], 15), 2, 0);
    totals->addWidget(txtFields[15], 2, 1);
    totals->addWidget(txtFields[16], 2, 2);
    totals->addWidget(label(QStringLiteral("Tax2 Rate %:"), txtFields[24], 24), 3, 0);
    totals->addWidget(txtFields[24], 3, 1);
    totals->addWidget(txtFields[23], 3, 2);
    totals->addWidget(label(QStringLiteral("S&hipping"), txtFields[14], 14), 0, 4);
    totals->addWidget(txtFields[14], 0, 5);
    totals->addWidget(label(QStringLiteral("Total"), txtFields[17], 17), 1, 4);
    totals->addWidget(txtFields[17], 1, 5);
    totals->addWidget(cmdPaid, 2, 4);
    totals->addWidget(txtPaid, 2, 5);
    totals->addWidget(label(QStringLiteral("Balance Due"), txtFields[18], 18), 3, 4);
    totals->addWidget(txtFields[18], 3, 5);
    auto *switches = new QHBoxLayout;
    switches->addWidget(chkFields[0]);
    switches->addWidget(chkFields[1]);
    switches->addStretch(1);
    switches->addWidget(chkCalcPrice);
    totals->addLayout(switches, 4, 0, 1, 6);
    totals->setColumnMinimumWidth(3, 12);
    for (int c : {1, 2, 5})
        totals->setColumnStretch(c, 1);
    lower->addWidget(Frame3, 4, Qt::AlignTop);
    for (QFrame *f : {Frame3, Frame4})
        f->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    outer->addLayout(lower);

    StatusBar1 = named(new QStatusBar(this), QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // The notices of the lines show beside the status line, in its row: the
    // row keeps its height when one shows, so nothing the user aims at moves.
    m_lineNotices = new NoticesAfterTyping(this);
    auto *statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(0, 0, 6, 0);
    statusRow->addWidget(StatusBar1, 1);
    statusRow->addWidget(m_lineNotices->strip(), 1);
    outer->addLayout(statusRow);

    // Events.
    connect(cmdClose, &QPushButton::clicked, this, &InvoiceO::reject);
    connect(mnuClose, &QAction::triggered, this, &InvoiceO::reject);
    connect(cmdUpdate, &QPushButton::clicked, this, &InvoiceO::cmdUpdate_Click);
    connect(mnuSave, &QAction::triggered, this, &InvoiceO::cmdUpdate_Click);
    connect(cmdAdd, &QPushButton::clicked, this, &InvoiceO::cmdAdd_Click);
    connect(mnuNewRow, &QAction::triggered, this, &InvoiceO::cmdAdd_Click);
    connect(cmdInsert, &QPushButton::clicked, this, &InvoiceO::cmdInsert_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &InvoiceO::cmdDelete_Click);
    connect(mnuDeleteItem, &QAction::triggered, this, &InvoiceO::cmdDelete_Click);
    connect(cmdFind, &QPushButton::clicked, this, &InvoiceO::cmdFind_Click);
    connect(mnuFindItem, &QAction::triggered, this, &InvoiceO::cmdFind_Click);
    connect(cmdProduct, &QPushButton::clicked, this, &InvoiceO::cmdProduct_Click);
    connect(mnuProductList, &QAction::triggered, this, &InvoiceO::cmdProduct_Click);
    connect(cmdScanbarcode, &QPushButton::clicked, this, &InvoiceO::cmdScanbarcode_Click);
    connect(cmdCustomer, &QPushButton::clicked, this, &InvoiceO::cmdCustomer_Click);
    // Unlike textEdited, this signal also follows setText, so the customer lock is looked at again
    // whenever a refreshed paid amount changes the text.
    connect(txtPaid, &QLineEdit::textChanged, this, &InvoiceO::applyPaidLock);
    // A passing message ("Saved") gives the line back to the paid note.
    connect(StatusBar1, &QStatusBar::messageChanged, this, [this](const QString &message) {
        if (message.isEmpty() && doc.customerLocked)
            StatusBar1->showMessage(doc.statusLine);
    });
    connect(mnuCustomerList, &QAction::triggered, this, &InvoiceO::cmdCustomer_Click);
    connect(cmdProductM, &QPushButton::clicked, this, &InvoiceO::cmdProductM_Click);
    connect(cmdPaid, &QPushButton::clicked, this, &InvoiceO::cmdPaid_Click);
    connect(cmdSaveXML, &QPushButton::clicked, this, &InvoiceO::cmdXML_Click);
    connect(cmdLoadXML, &QPushButton::clicked, this, &InvoiceO::cmdLoadXML_Click);
    connect(mnuPayment, &QAction::triggered, this, &InvoiceO::cmdPaid_Click);
    connect(mnuSaleOrder, &QAction::triggered, this, &InvoiceO::cmdSOrder_Click);
    connect(mnuPreview, &QAction::triggered, this, &InvoiceO::cmdPreview_Click);
    connect(mnuPrint, &QAction::triggered, this, &InvoiceO::cmdPrint_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &InvoiceO::cmdPrint_Click);
    connect(mnuEmail, &QAction::triggered, this, &InvoiceO::cmdEmail_Click);
    connect(mnuPageOptions, &QAction::triggered, this, &InvoiceO::mnuSettingro_Click);
    connect(cmdTemplate, &QPushButton::clicked, this, &InvoiceO::cmdTemplate_Click);
    connect(cmdOptions, &QPushButton::clicked, this, &InvoiceO::cmdSettingPro_Click);
    connect(mnuLabelsSelected, &QAction::triggered, this, [this] { printLabels(LabelChoice::Selected); });
    connect(mnuLabelsAll, &QAction::triggered, this, [this] { printLabels(LabelChoice::All); });
    connect(mnuLabelsQty, &QAction::triggered, this, [this] { printLabels(LabelChoice::WithQuantity); });
    // The activated signal comes only from a choice made by the user. Filling the combo or setting
    // its index in code does not call templateChosen.
    connect(cmbTemplate, &QComboBox::activated, this, &InvoiceO::templateChosen);
    // A switch toggles both radio buttons, one off and one on. Testing for the one that went on
    // marks the document once, and the two flags keep the choice made by Form_Load from counting.
    for (QRadioButton *o : {optSimple, optTemplate})
        connect(o, &QRadioButton::toggled, this, [this](bool on) {
            if (on && doc.FormReady && doc.EditsTracked)
                SetChanged(true);
        });
    connect(Command1, &QPushButton::clicked, this, [this] { pickDate(txtFields[3], false); });
    connect(Command2, &QPushButton::clicked, this, [this] { pickDate(txtExpiration, true); });
    connect(txtProductNomer, &QLineEdit::editingFinished, this, &InvoiceO::productNomerLeft);
    connect(txtQuantity, &QLineEdit::editingFinished, this, &InvoiceO::quantityLeft);
    // Ties one box to one text member of the document, which bears the same name as the widget.
    // Since textEdited leaves out setText, showAssembly can fill the boxes without marking a
    // change.
    auto assemblyText = [this](QString WorkOrderDocument::*member, QLineEdit *box) {
        connect(box, &QLineEdit::textEdited, this, [this, member, box](const QString &t) {
            doc.*member = t;
            // Only the displayed product of the two boxes follows each keystroke, as 3 times 12.50
            // gives 37.50. The component lines wait until the quantity box is left.
            if (box == txtQuantity || box == txtPrice)
                txtTotal->setText(Money::amountText(boxNumber(txtQuantity->text()) * boxNumber(txtPrice->text())));
            if (doc.EditsTracked)
                doc.SetChanged(true);
        });
    };
    assemblyText(&WorkOrderDocument::txtProductNomer, txtProductNomer);
    assemblyText(&WorkOrderDocument::txtProductName, txtProductName);
    assemblyText(&WorkOrderDocument::txtQuantity, txtQuantity);
    assemblyText(&WorkOrderDocument::txtPrice, txtPrice);
    assemblyText(&WorkOrderDocument::txtSerial, txtSerial);
    assemblyText(&WorkOrderDocument::txtExpiration, txtExpiration);
    connect(cmbStatus, &QComboBox::activated, this, [this] {
        if (!doc.FormReady)
            return;
        // Stored before colourStatus is called, because that method reads the status back from the
        // header and not from the combo.
        doc.setHeader(QStringLiteral("Status"), Module1::ComboSelectedKey(cmbStatus));
        colourStatus();
        doc.SetChanged(true);
    });
    // The document takes the new source location first and the grid is read again afterwards,
    // because the choice can change what the lines show.
    connect(cmbWarehouse, &QComboBox::activated, this, [this] {
        if (!doc.FormReady)
            return;
        try {
            int key = int(doc.headerNumber(QStringLiteral("Warehouse")));
            doc.sourceChosen(Module1::AddNewWarehouseFromCombo(cmbWarehouse, key, 0, QString()));
            // The lines were checked where they now leave.
            refreshGrid();
        } catch (const std::exception &e) {
            Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, QStringLiteral("WorkOrder Warehouse"));
        }
    });
    connect(cmbWarehouseD, &QComboBox::activated, this, [this] {
        if (!doc.FormReady)
            return;
        try {
            int key = doc.pbWarehouseD;
            const int chosen = Module1::AddNewWarehouseFromCombo(cmbWarehouseD, key, 0, QString());
            // Must come before the test below: whether the components are taken from the receiving
            // location is asked of the document with the new destination already in it.
            doc.destinationChosen(chosen);
            if (doc.sourceFollowsReceiving()) {
                // The hidden source combo shows where the components now
                // come from (a location just added included).
                QVariant source = doc.header(QStringLiteral("Warehouse"));
                Module1::FillWarehouseCombo(cmbWarehouse, 0, false);
                Module1::SelectComboByKey(cmbWarehouse, source);
            }
            showHeader();
            refreshGrid();
        } catch (const std::exception &e) {
            Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, QStringLiteral("Work Order Warehouse"));
        }
    });
    // This signal also comes when code sets the text, so the EditsTracked test is what keeps
    // Form_Load from writing the group back and marking a change.
    connect(cmbGroup, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        if (!doc.EditsTracked)
            return;
        doc.setHeader(QStringLiteral("KeyCode"), t);
        doc.SetChanged(true);
    });
    static const char *const checkColumns[] = {"CalcTax", "TaxShipping", "Serialized", "ItemLocation"};
    for (int i : {0, 1, 2, 3}) {
        const QString column = QLatin1String(checkColumns[i]);
        // The toggled signal also follows setChecked, hence the guard. Form_Load, which runs with
        // tracking off, has to hide the columns and enable the tax rate box itself.
        connect(chkFields[i], &QCheckBox::toggled, this, [this, column, i](bool on) {
            if (!doc.EditsTracked)
                return;
            doc.setHeader(column, on ? 1 : 0);
            if (i == 2)
                grdDataGrid->setColumnHidden(WoCol::Serial, !on);
            if (i == 3)
                grdDataGrid->setColumnHidden(WoCol::Location, !on);
            if (i == 0)
                txtFields[15]->setEnabled(on);
            try {
                // The first two boxes, tax and taxed shipping, enter into the sums. The other two
                // only show or hide a column, so a change mark is enough for them.
                if (i <= 1)
                    doc.CalculateTotals();
                else
                    doc.SetChanged(true);
            } catch (const std::exception &e) {
                report(QString::fromUtf8(e.what()));
            }
            showTotals();
        });
    }
    // There is no tracking guard here, so the handler also runs when Form_Load sets the box to
    // another state. What it stores then is the value the box was just given from the document.
    connect(chkCalcPrice, &QCheckBox::toggled, this, [this](bool on) {
        doc.PriceFromAmount = on;
        try {
            doc.CalculateTotals();
        } catch (const std::exception &e) {
            report(QString::fromUtf8(e.what()));
        }
        refreshGrid();
    });
    // Connected to the selection model that setModel created. Giving the grid another model would
    // bring a new selection model without this connection.
    connect(grdDataGrid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &i) {
        // While FormReady is off, as during a delete, cursor moves caused by the reload do not
        // overwrite the document's current row.
        if (doc.FormReady && i.isValid())
            doc.currentRow = i.row();
        if (doc.stockCheckWaiting >= 0)
            QTimer::singleShot(0, this, &InvoiceO::stockCheckOnLeaving);
    });
    // Tab order: header, grid, notes, totals.
    QWidget *order[] = {cmbWarehouse,    txtFields[1], cmbWarehouseD,  txtFields[3],   txtFields[9],  txtCustomNomer,
                        txtProductNomer, txtProductName, txtQuantity,  txtPrice,       txtSerial,     txtExpiration,
                        txtFields[5],    txtFields[6],  txtFields[7],   txtFields[8],   grdDataGrid,   cmbGroup,
                        txtFields[19],   txtFields[21], txtFields[11],  txtFields[12],  txtFields[14], txtFields[15],
                        txtFields[16],   txtFields[24], txtFields[23]};
    // Each call links two neighbours, so the array's order is the tab order; a new input box needs
    // a place in the array to be reached in sequence.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// Transfers show the destination and ship-to lines; work orders the assembly.
void InvoiceO::arrangeForKind()
{
    // Form_Load calls this before loadCaptions, so the captions set here serve as the defaults for
    // labels that have no entry in the settings file.
    const bool t = doc.transfer();
    setWindowTitle(doc.caption());
    lblLabels[51]->setText(doc.caption());
    lblLabels[1]->setText(doc.caption());
    lblLocation->setText(t ? QStringLiteral("Source &Location") : QStringLiteral("&Location"));
    lblDestination->setText(t ? QStringLiteral("Destination &Location") : QStringLiteral("Receiving &location"));
    // These widgets belong to the product being built and its customer, which a transfer does not
    // use.
    for (QWidget *w : std::initializer_list<QWidget *>{lblProduct, txtProductNomer, cmdProductM, txtProductName, txtQuantity,
                                                       txtPrice, txtTotal, txtSerial, lblCustomer, txtCustomNomer, cmdCustomer,
                                                       lblExpiration, txtExpiration, Command2, lblLabels[31], lblLabels[32],
                                                       lblLabels[33], lblLabels[34], lblLabels[35]})
        w->setVisible(!t);
    for (QWidget *w : std::initializer_list<QWidget *>{lblLabels[5], txtFields[5], txtFields[6], txtFields[7], txtFields[8],
                                                       cmdSaveXML, cmdLoadXML})
        w->setVisible(t);
    mnuCustomerList->setVisible(!t);
}

// The numbered labels take their captions from the kind's section of the
// settings file (keys "Label" + index), their designed captions by default;
// closing and saving write them back, so a caption changed there stays.
void InvoiceO::loadCaptions()
{
    const QString file = ProgramFolder::file(QStringLiteral("Kestrova.ini"));
    // With pbRegim "WorkOrder", the label with index 13 is looked up as Label13 in the section
    // WorkOrder. The text it shows at the moment is the fallback.
    for (auto it = lblLabels.begin(); it != lblLabels.end(); ++it)
        it.value()->setText(
            modINI::ReadIniValue(file, pbRegim, QStringLiteral("Label%1").arg(it.key()), it.value()->text()));
}

// Writes every numbered caption, changed or not. From then on the file's text is what loadCaptions
// finds, so a new caption written in build() does not show where an entry already exists.
void InvoiceO::saveCaptions() const
{
    const QString file = ProgramFolder::file(QStringLiteral("Kestrova.ini"));
    for (auto it = lblLabels.begin(); it != lblLabels.end(); ++it)
        modINI::WriteIniValue(file, pbRegim, QStringLiteral("Label%1").arg(it.key()), it.value()->text());
}

// ---- loading --------------------------------------------------------------------

bool InvoiceO::Form_Load()
{
    // Form_Load serves both the first opening and the reload after a save. It returns false when
    // the document cannot be loaded or a step throws, and the window must not be shown then.
    // Clearing m_showing lets SetInitialFocus act again.
    m_showing = false;
    try {
        if (!doc.Form_Load())
            return false;
        Module1::ApplyFormFont(this);
        arrangeForKind();
        loadCaptions();
        // More than appearance: closeEvent takes a hidden Save button to mean that there are no
        // changes the user could save, and then closes without asking.
        cmdUpdate->setVisible(doc.saveAllowed);
        mnuSave->setVisible(doc.saveAllowed);
        mnuSave->setEnabled(doc.saveAllowed && doc.changed);
        txtFields[1]->setReadOnly(doc.numberLocked);
        {
            // Position and size are kept per kind, under pbRegim plus the word, such as
            // WorkOrderWidth. The main window's corner is only the starting point for defaults.
            const QRect main = parentWidget() ? parentWidget()->window()->geometry() : QRect(0, 0, 0, 0);
            auto get = [this](const char *key, int fallback) {
                return UserStore::GetSetting(UserStore::SettingsSection, pbRegim + QLatin1String(key), QString::number(fallback))
                    .toInt();
            };
            const int w = get("Width", Twips::toPixels(12000));
            const int h = get("Height", Twips::toPixels(9000));
            // Keeps the window usable when the stored size is very small: a stored width of 120
            // opens at 400.
            resize(std::max(w, 400), std::max(h, 300));
            if (parentWidget())
                move(get("Left", main.left() + Twips::toPixels(500)), get("Top", main.top()));
        }

        // Both flags go off before the first combo is filled, because setting check boxes and the
        // group text fires handlers that would otherwise write into the document and mark it
        // changed. They come on again at the very end.
        doc.FormReady = false;
        doc.EditsTracked = false;
        QVariant key;
        Module1::FillStatusCombo(cmbStatus);
        key = doc.header(QStringLiteral("Status"));
        Module1::SelectComboByKey(cmbStatus, key);
        colourStatus();
        Module1::FillWarehouseCombo(cmbWarehouse, 0, false);
        key = doc.header(QStringLiteral("Warehouse"));
        Module1::SelectComboByKey(cmbWarehouse, key);
        Module1::FillWarehouseCombo(cmbWarehouseD, 0, false);
        key = doc.pbWarehouseD;
        // No destination chosen yet leaves the combo blank instead of showing the first location
        // as if it had been picked.
        if (doc.pbWarehouseD > 0)
            Module1::SelectComboByKey(cmbWarehouseD, key);
        else
            cmbWarehouseD->setCurrentIndex(-1);
        Module1::FillTemplateCombo(cmbTemplate, pbRegim);
        key = doc.header(QStringLiteral("TemplateKey"));
        if (Module1::NzNumber(key).toInt() > 0)
            Module1::SelectComboByKey(cmbTemplate, key);
        else
            cmbTemplate->setCurrentIndex(-1);
        // A document without a template of its own takes the first one, so
        // that Print has a layout to use ("<Add new>" stays last).
        if (cmbTemplate->currentIndex() < 0 && cmbTemplate->count() > 1) {
            // Setting the index in code does not raise the activated signal, so the header column
            // is written by hand. SetChanged(false) at the end keeps this choice from showing as
            // an unsaved change.
            cmbTemplate->setCurrentIndex(0);
            doc.setHeader(QStringLiteral("TemplateKey"), cmbTemplate->itemData(0));
        }
        (modINI::ReadIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), pbRegim, QStringLiteral("optTemplate"),
                              QStringLiteral("False"))
                 .trimmed()
                 .compare(QLatin1String("True"), Qt::CaseInsensitive)
                 == 0
             ? optTemplate
             : optSimple)
            ->setChecked(true);
        Module1::FillGroupCombo(cmbGroup, QStringLiteral("Invoice"), QString());
        // The combo is editable, so a stored group that is not in the list still shows as text.
        cmbGroup->setCurrentText(doc.headerText(QStringLiteral("KeyCode")));
        static const char *const columns[] = {"CalcTax", "TaxShipping", "Serialized", "ItemLocation"};
        for (int i : {0, 1, 2, 3})
            chkFields[i]->setChecked(Module1::NzBool(doc.header(QLatin1String(columns[i]))));
        // Done by hand because the check box handler returns early while tracking is off.
        txtFields[15]->setEnabled(chkFields[0]->isChecked());
        chkCalcPrice->setChecked(doc.PriceFromAmount);
        txtCustomNomer->setText(doc.customerName);
        showHeader();
        showAssembly();
        m_model->reload();
        // Sets the visibility of every column afresh, so the serial and location settings below
        // must come after it or they would be undone.
        for (int c = 0; c < WoCol::Count; ++c)
            grdDataGrid->setColumnHidden(c, WorkOrderLineModel::caption(c).isEmpty() || c == WoCol::Vendor);
        grdDataGrid->setColumnHidden(WoCol::Serial, !chkFields[2]->isChecked());
        grdDataGrid->setColumnHidden(WoCol::Location, !chkFields[3]->isChecked());
        // Default widths in twips. The stored widths are applied after them and win;
        // fitLocationColumn comes last and only widens.
        const QList<QPair<int, int>> widths = {{WoCol::ProductCode, 1640}, {WoCol::Description, 2800}, {WoCol::Taxable, 600},
                                               {WoCol::Quantity, 1000},    {WoCol::UnitPrice, 1200},   {WoCol::Extention, 1200},
                                               {WoCol::Serial, 1200},      {WoCol::Location, 1200},    {WoCol::Warranty, 1000}};
        for (const auto &w : widths)
            grdDataGrid->setColumnWidth(w.first, Twips::toPixels(w.second));
        Module1::LoadGridColumnWidths(grdDataGrid, pbRegim);
        SetTemplate();
        fitLocationColumn();
        if (doc.lineCount() > 0)
            setCurrentLine(0, WoCol::ProductCode);
        doc.FormReady = true;
        doc.EditsTracked = true;
        // Comes last, so that whatever was marked during the filling is cleared and the buttons
        // start from an unchanged document.
        SetChanged(false);
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

// Writes header, assembly and lines from the document into the window. The status, location and
// template combos are not touched, so a caller that changed those has to refill them itself.
void InvoiceO::showDocument()
{
    showHeader();
    showAssembly();
    refreshGrid();
}

void InvoiceO::SetChanged(bool changed)
{
    doc.SetChanged(changed);
}

void InvoiceO::enableMenuCommands()
{
    // Depends on the record being stored, not on the changed flag. Preview also needs a customer
    // in the header.
    const bool stored = pbInvKey > 0;
    for (QAction *a : {mnuPrint, mnuEmail, mnuPayment})
        a->setEnabled(stored);
    mnuPreview->setEnabled(stored && doc.headerNumber(QStringLiteral("Customer")) != 0);
}

void InvoiceO::SetInitialFocus(bool force)
{
    // Sets the focus once per load. After a save the call is forced, since the window is already
    // showing and the focus should return to the number.
    if (m_showing && !force)
        return;
    m_showing = true;
    txtFields[1]->setFocus();
}

void InvoiceO::colourStatus()
{
    // Starts from the combo's present palette and replaces two roles. The colour for other
    // statuses comes from the application's palette, so leaving status 1 or 2 also removes the
    // tint.
    QPalette p = cmbStatus->palette();
    const int status = int(doc.headerNumber(QStringLiteral("Status")));
    const QColor colour = status == 1 ? QColor(0xC0, 0xFF, 0xC0)
        : status == 2                 ? QColor(0xFF, 0xC0, 0xC0)
                                      : QApplication::palette().color(QPalette::ToolTipBase);
    // Styles may paint a combo with either the button or the base colour, so both are set.
    p.setColor(QPalette::Button, colour);
    p.setColor(QPalette::Base, colour);
    cmbStatus->setPalette(p);
    cmbStatus->setAutoFillBackground(true);
}

void InvoiceO::showHeader()
{
    for (const BoxInfo &b : woBoxes) {
        // The tests run in order: date, money, empty value, plain number, text. An empty money
        // column therefore still goes through the amount format, while an empty rate shows an
        // empty box.
        const QVariant v = doc.header(QLatin1String(b.column));
        QString text;
        // Plain numbers are written with up to 15 significant digits, which shows 8.25 as 8.25 and
        // 0.1 without stray binary digits.
        if (b.index == 3)
            text = v.isNull() ? QString() : v.toDateTime().date().toString(QLatin1String(woDateFormat));
        else if (b.money)
            text = Money::amountText(Module1::NzDouble(v));
        else if (!v.isValid() || v.isNull())
            text = QString();
        else if (b.number)
            text = QString::number(v.toDouble(), 'g', 15);
        else
            text = v.toString();
        // Setting the text does not raise editingFinished, so showing a value does not send it
        // back through headerBoxLeft.
        txtFields[b.index]->setText(text);
    }
    txtPaid->setText(Money::amountText(doc.paidAmount));
    // Called directly as well, because the signal from txtPaid comes only when the amount's text
    // differs, while the lock may have changed under the same amount.
    applyPaidLock();
}

// A paid document keeps its customer: the customer button, list entry and
// name box are disabled and the status line says why.
void InvoiceO::applyPaidLock()
{
    // On unlocking, only a paid note is removed from the status bar; a passing message such as
    // "Saved" runs out its own time.
    const bool locked = doc.customerLocked;
    txtCustomNomer->setEnabled(!locked);
    cmdCustomer->setEnabled(!locked);
    mnuCustomerList->setEnabled(!locked);
    if (locked)
        StatusBar1->showMessage(doc.statusLine);
    else if (PaidStatus::isStatusLine(StatusBar1->currentMessage(), QStringLiteral("Invoice")))
        StatusBar1->clearMessage();
}

void InvoiceO::showAssembly()
{
    txtProductNomer->setText(doc.txtProductNomer);
    txtProductName->setText(doc.txtProductName);
    txtQuantity->setText(doc.txtQuantity);
    txtPrice->setText(doc.txtPrice);
    txtSerial->setText(doc.txtSerial);
    txtExpiration->setText(doc.txtExpiration);
    // The product is worked out for display from the document's two texts each time; no document
    // member for it is read here.
    txtTotal->setText(Money::amountText(boxNumber(doc.txtQuantity) * boxNumber(doc.txtPrice)));
}

void InvoiceO::showTotals()
{
    // Covers the amounts a calculation can change. The rates, 11, 15 and 24, and the shipping
    // amount, 14, are left as the user typed them.
    for (int i : {12, 13, 16, 17, 18, 23})
        txtFields[i]->setText(Money::amountText(doc.headerNumber(QLatin1String(woBox(i)->column))));
}

void InvoiceO::headerBoxLeft(int index)
{
    // Nothing is taken back while the window is being filled or without a header record.
    // cmdUpdate_Click and pickDate call this method directly too, so it must not rely on the box
    // having lost the focus.
    if (!doc.EditsTracked || !doc.rs)
        return;
    const BoxInfo *b = woBox(index);
    if (!b || b->readOnly)
        return;
    QLineEdit *box = txtFields[index];
    const QString column = QLatin1String(b->column);
    const QVariant old = doc.header(column);
    QVariant value;
    if (index == 3) {
        const QDate d = QDate::fromString(box->text().trimmed(), QLatin1String(woDateFormat));
        // A date that does not parse is not stored: the user hears a beep and the box returns to
        // the header's date, or to empty when there is none.
        if (!d.isValid()) {
            QApplication::beep();
            box->setText(old.isNull() ? QString() : old.toDateTime().date().toString(QLatin1String(woDateFormat)));
            return;
        }
        value = QDateTime(d, QTime(0, 0));
    } else if (b->number) {
        QString t = box->text().trimmed();
        // Text that is no number becomes 0 in the box as well as in the value, so the calculation
        // and the screen agree.
        if (!modFunctions::IsNumeric(t)) {
            QApplication::beep();
            t = QStringLiteral("0");
            box->setText(t);
        }
        value = QLocale::c().toDouble(t);
    } else {
        // Only the document number loses its outer spaces; the other texts are kept exactly as
        // typed.
        value = index == 1 ? box->text().trimmed() : box->text();
        if (index == 1)
            box->setText(value.toString());
    }
    // A box left as it shows its column changes nothing: an empty text box
    // over an empty column, a number box over the same number.
    const bool same = b->number ? Module1::NzDouble(old) == value.toDouble()
                      : index == 3 ? old.toDateTime() == value.toDateTime()
                                   : old.toString() == value.toString();
    // Merely tabbing through the header must not mark the document changed. Numbers are compared
    // by value, so 8.250 typed over 8.25 counts as the same.
    if (same)
        return;
    doc.setHeader(column, value);
    try {
        if (b->number)
            doc.CalculateTotals();
        else
            doc.SetChanged(true);
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()));
    }
    showTotals();
}

// ---- the assembly -------------------------------------------------------------------

void InvoiceO::productNomerLeft()
{
    // Turns a typed product code into the assembly to be built. A known code is taken at once; an
    // unknown one leads to a question whose answer opens the item editor, adds the item quickly or
    // empties the boxes. The document gets the text before the tests, so it holds what the box
    // shows even when nothing is looked up.
    const QString text = txtProductNomer->text();
    doc.txtProductNomer = text;
    if (!doc.EditsTracked || text == m_productBefore || text.trimmed().isEmpty())
        return;
    // Noted before any dialog opens. The question takes the focus from the box, which can raise
    // editingFinished again; the second call then finds the text unchanged and returns.
    m_productBefore = text;
    try {
        if (doc.assemblyLookup(text)) {
            showAssembly();
            // Read from the box and not from the typed text, since the lookup may have replaced it
            // with the item's own spelling.
            m_productBefore = txtProductNomer->text();
            takeComposition();
            return;
        }
        // One dialog instance is shared, so its design is restored before use and again
        // afterwards; otherwise the captions and hidden buttons set here would appear in the next
        // question.
        dlgYesNo &ask = dlgYesNo::shared();
        ask.restoreDesign();
        ask.Msg->setText(QStringLiteral("The Inventory Assembly '") + text
                         + QStringLiteral("'  is not in the Item list. To automatically add this Inventory Assembly click the "
                                          "button \"Quick Add\". To enter the detailed Item information click the button "
                                          "\"New Item\"."));
        ask.YesButton->setText(QStringLiteral("New Item"));
        ask.cmdOnlyAddNew->setText(QStringLiteral("Quick Add"));
        ask.cmdOnlyAddNew->show();
        ask.NoButton->hide();
        ask.chkNotAsk->hide();
        // Neither: Cancel (or Escape) leaves the assembly boxes empty.
        ask.cmdCancel->show();
        // Both answers are reset first, because a closed dialog that was not answered would still
        // hold those of its previous use.
        ask.answ = false;
        ask.pbOnlyAdd = false;
        ask.exec();
        // The answers are copied before restoreDesign puts the shared dialog back.
        const bool newItem = ask.answ;
        const bool quickAdd = ask.pbOnlyAdd;
        ask.restoreDesign();
        // Stays 0 when neither button was used or no item came about, which leads to the emptying
        // at the end.
        int key = 0;
        if (newItem) {
            // A new inventory assembly, preset with what the header holds.
            ProduDetRequest request;
            request.owner = this;
            request.kind = WoKind::Assembly;
            request.code = text.trimmed();
            request.description = txtProductName->text();
            request.cost = boxNumber(txtPrice->text());
            int saved = 0;
            // The editor reports the new key through this pointer. It points at a local variable,
            // so the item must be saved before open(request) returns.
            request.savedKey = &saved;
            // Empty when no editor is registered for this request; the key then stays 0 as if the
            // question had been cancelled.
            const auto open = CommandRegistry::instance().editor<ProduDetRequest>();
            if (open && open(request))
                key = saved;
        } else if (quickAdd) {
            // The price box is passed on as the item's cost. The function may return an existing
            // item, which is why the kind is checked next.
            key = Module1::FindOrAddProductKey(text.trimmed(), txtProductName->text(), boxNumber(txtPrice->text()),
                                               WoKind::Assembly);
            // A name that is another kind's item is no assembly.
            if (key > 0
                && int(Module1::NzDouble(Module1::RequireConnection()->scalar(
                       QStringLiteral("select ProdType from Product where ProductKey = ?"), {key})))
                    != WoKind::Assembly) {
                report(QStringLiteral("The item '") + text.trimmed()
                       + QStringLiteral("' exists and is not an Inventory Assembly."));
                key = 0;
            }
        }
        if (key > 0 && doc.takeAssembly(key)) {
            showAssembly();
            m_productBefore = txtProductNomer->text();
            takeComposition();
            return;
        }
        // Reached without a usable key or when the document refuses the item. Code and description
        // are emptied; quantity and price keep what was typed.
        doc.pbProductKey = 0;
        doc.txtProductNomer.clear();
        doc.txtProductName.clear();
        showAssembly();
        // With the remembered text empty, typing the same unknown code again asks again instead of
        // being taken as unchanged.
        m_productBefore.clear();
        txtProductNomer->setFocus();
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, QStringLiteral("WorkOrder ProductNomer"));
    }
}

// The chosen assembly's components become the lines when the user agrees
// (the question is the document's), for one unit built.
void InvoiceO::takeComposition()
{
    // Sets the starting point for quantityLeft, so leaving the quantity box untouched after this
    // does not scale the new lines.
    m_quantityBefore = txtQuantity->text();
    doc.SostavAssembly(doc.pbProductKey, 1);
    refreshGrid();
    doc.SetChanged(true);
}

void InvoiceO::quantityLeft()
{
    const QString now = txtQuantity->text();
    doc.txtQuantity = now;
    if (!doc.EditsTracked || now == m_quantityBefore)
        return;
    try {
        // The document gets the old and the new text, say 2 and 6, and adjusts the lines from one
        // to the other. The lines are thus scaled from their present state and not recomputed from
        // the assembly.
        doc.scaleLines(m_quantityBefore, now);
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()));
    }
    // Must follow the scaling, which needs the old text. It also stops a repeated editingFinished
    // from scaling the lines twice.
    m_quantityBefore = now;
    refreshGrid();
}

void InvoiceO::cmdProductM_Click()
{
    if (!Module1::ConnectionAlive(QStringLiteral("WorkOrder Product")))
        return;
    try {
        CustomerListN picker(this);
        picker.regim = QStringLiteral("Product");
        picker.pbType = WoKind::Assembly;
        // The picker gets -1 when the document has no assembly yet, and otherwise the key of the
        // present one.
        picker.pbInvKey = doc.pbProductKey > 0 ? doc.pbProductKey : -1;
        picker.pbSelect = true;
        picker.move(mapToGlobal(txtProductNomer->geometry().bottomLeft()));
        picker.exec();
        if (!picker.pbOK || picker.pbInvKey <= 0)
            return;
        // If the document refuses the picked item, the boxes and lines stay as they were.
        if (!doc.takeAssembly(picker.pbInvKey))
            return;
        showAssembly();
        // Remembered so that leaving the code box afterwards does not look the same assembly up a
        // second time and ask about its components again.
        m_productBefore = txtProductNomer->text();
        takeComposition();
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()));
    }
}

void InvoiceO::pickDate(QLineEdit *box, bool withTime)
{
    Calendar calendar(this);
    // The first ten characters are the date part of both forms, with or without a time, so one
    // format can parse the header date and the expiration date.
    const QDate current = QDate::fromString(box->text().trimmed().left(10), QLatin1String(woDateFormat));
    calendar.setTekDate(current.isValid() ? current : QDate::currentDate());
    QPoint at = box->mapToGlobal(QPoint(0, box->height()));
    if (const QScreen *screen = box->screen()) {
        const QRect area = screen->availableGeometry();
        // Keeps the calendar inside the screen's usable area: with a right edge at 1919 and a
        // calendar 250 wide, its left side goes no further than 1669.
        at.setX(std::min(at.x(), area.right() - calendar.width()));
        at.setY(std::min(at.y(), area.bottom() - calendar.height()));
    }
    calendar.move(at);
    calendar.exec();
    if (!calendar.flag)
        return;
    // The expiration box carries a time, which is 00:00 for a picked day.
    const QString text = withTime ? QDateTime(calendar.TekDate(), QTime(0, 0)).toString(QStringLiteral("MM/dd/yyyy hh:mm"))
                                  : calendar.TekDate().toString(QLatin1String(woDateFormat));
    box->setText(text);
    // setText does not raise textEdited, so the expiration date has to be put into the document
    // here. The header date goes through headerBoxLeft, which parses and stores it as if it had
    // been typed.
    if (box == txtExpiration) {
        doc.txtExpiration = text;
        doc.SetChanged(true);
    } else {
        headerBoxLeft(3);
    }
}

// ---- lines -----------------------------------------------------------------------

int InvoiceO::currentLine() const
{
    // Gives -1 when the grid has no current cell; callers must allow for that.
    const QModelIndex i = grdDataGrid->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void InvoiceO::setCurrentLine(int row, int column)
{
    // A row outside the grid is ignored, so callers may pass -1 or the result of a delete that
    // left no lines.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // A negative column means staying in the present one. Without a current cell that would be -1,
    // which the lower bound turns into the product code column.
    if (column < 0)
        column = std::max(grdDataGrid->currentIndex().column(), int(WoCol::ProductCode));
    grdDataGrid->setCurrentIndex(m_model->index(row, column));
    // Set here as well as in the selection handler, because that handler is silent while FormReady
    // is off and when the cell was already current.
    doc.currentRow = row;
}

void InvoiceO::refreshGrid()
{
    const int row = currentLine();
    const int column = grdDataGrid->currentIndex().column();
    m_model->reload();
    setCurrentLine(std::min(row, m_model->rowCount() - 1), column);
    showTotals();
}

void InvoiceO::stockCheckOnLeaving()
{
    // Reached by zero timers, of which several can be queued for one move, so the state is read
    // afresh. After the first has run the check, the others find nothing waiting.
    const int waiting = doc.stockCheckWaiting;
    const QModelIndex at = grdDataGrid->currentIndex();
    // Still on that line, or typing into a cell of another one (the check
    // follows when that cell is left): it goes on waiting.
    if (waiting < 0 || !at.isValid() || at.row() == waiting || grdDataGrid->indexWidget(at))
        return;
    runWaitingStockCheck();
}

void InvoiceO::runWaitingStockCheck()
{
    // The save calls this directly, without the cursor tests of stockCheckOnLeaving, so a pending
    // check runs even while the cursor is still on its line.
    if (doc.stockCheckWaiting < 0)
        return;
    try {
        if (doc.runWaitingStockCheck()) {
            m_model->refresh();
            showTotals();
        }
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()));
    }
}

void InvoiceO::fitLocationColumn()
{
    // The names the location pick list offers, and those the lines hold.
    QStringList names;
    // Takes in locations without an inactive mark at all, the same choice the cell's menu offers.
    // The lines are added because they may hold a location that has since become inactive.
    const ado::QueryResult r = Module1::RequireConnection()->query(
        QStringLiteral("select FullName from Warehouse where Inactive = 0 or Inactive is null"));
    for (qsizetype i = 0; i < r.rows; ++i)
        names << r.value(i, 0).toString();
    for (int row = 0; row < doc.lineCount(); ++row)
        names << Module1::NzText(doc.lineValue(row, QStringLiteral("Location"))).toString();
    const QFontMetrics metrics(grdDataGrid->font());
    // The room an item view leaves beside the text, one focus margin and a pixel on either side.
    const int margins = 2 * (grdDataGrid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grdDataGrid) + 1);
    // Measured on a sample cell of the real row height, so the button's width follows the font and
    // style in use.
    const int button = SalesLineDelegate::buttonRect(QRect(0, 0, 100, grdDataGrid->verticalHeader()->defaultSectionSize())).width();
    const auto atLeast = [&](int column, const QStringList &texts) {
        int widest = 0;
        for (const QString &text : texts)
            widest = std::max(widest, metrics.horizontalAdvance(text));
        // A widest name of 120 with margins of 6 and a button of 18 needs 146. A column of 100
        // grows to that and one of 200 is left alone, so a wider column set by the user is kept.
        const int need = widest + margins + button + 2;
        if (grdDataGrid->columnWidth(column) < need)
            grdDataGrid->setColumnWidth(column, need);
    };
    atLeast(WoCol::Location, names);
    // The tax flag beside its button too.
    atLeast(WoCol::Taxable, {QStringLiteral("Y"), QStringLiteral("N")});
}

void InvoiceO::nextEmptyLine()
{
    // The open cell is committed first; a code still being typed would otherwise make its line
    // look empty.
    CellEditing::commitOpenEditor(grdDataGrid);
    // F2 goes to the first empty line from the current one before adding another.
    const int from = currentLine();
    if (from >= 0) {
        // The search includes the current line and runs to the last one without starting again at
        // the top. Empty lines above the cursor are not found.
        for (int r = from; r < doc.lineCount(); ++r) {
            if (doc.lineNumber(r, QStringLiteral("ProductKey")) <= 0
                && doc.lineText(r, QStringLiteral("ProductCode")).trimmed().isEmpty()) {
                setCurrentLine(r, WoCol::ProductCode);
                grdDataGrid->setFocus();
                return;
            }
        }
    }
    cmdAdd_Click();
}

void InvoiceO::cmdAdd_Click()
{
    // An open editor belongs to a cell of the present lines, so its text is taken before the
    // reload moves or replaces them.
    CellEditing::commitOpenEditor(grdDataGrid);
    try {
        const int row = doc.addLine();
        // refreshGrid puts the cursor back on the old line, so the move to the new line has to
        // follow it.
        refreshGrid();
        setCurrentLine(row, WoCol::ProductCode);
        grdDataGrid->setFocus();
        doc.SetChanged(true);
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()));
    }
}

void InvoiceO::cmdInsert_Click()
{
    CellEditing::commitOpenEditor(grdDataGrid);
    try {
        // Without a current line the new one goes in front of the first. The inserted line takes
        // over this index, so the cursor is set to the same row afterwards.
        const int row = std::max(currentLine(), 0);
        doc.insertLineBefore(row);
        refreshGrid();
        setCurrentLine(row, WoCol::ProductCode);
        doc.SetChanged(true);
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, QStringLiteral("WorkOrder Insert"));
    }
}

void InvoiceO::cmdDelete_Click()
{
    CellEditing::commitOpenEditor(grdDataGrid);
    const int row = currentLine();
    if (row < 0 || row >= doc.lineCount())
        return;
    // Off while rows disappear, so the selection handler does not set the document's current row
    // from a passing cursor position. The last statement turns it on again, also after an
    // exception.
    doc.FormReady = false;
    try {
        bool yes;
        // A line that ends a group stands for all of its members, so the question says so and has
        // No as its default.
        if (doc.isGroupEnd(row))
            yes = askNoDefault(QStringLiteral("Delete this group and all of its member items from the transaction?"),
                               QStringLiteral("Delete"));
        else
            yes = Module1::AskYesNo(QStringLiteral("Are you sure you want to delete this row?"), QStringLiteral("Delete row"));
        if (yes) {
            // The document returns the line to stand on next. After the last line is gone,
            // setCurrentLine ignores it.
            const int stand = doc.deleteLineOrGroup(row);
            m_model->reload();
            setCurrentLine(stand);
            grdDataGrid->setFocus();
        } else {
            doc.FormReady = true;
            doc.CalculateTotals();
        }
        showTotals();
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()));
    }
    doc.FormReady = true;
}

void InvoiceO::cmdFind_Click()
{
    try {
        Find find(this);
        find.run();
        if (!find.mbFind || find.mbSearch.trimmed().isEmpty())
            return;
        // The search starts from the current line, or gets -1 when there is none. A miss only
        // beeps and leaves the cursor where it was.
        const int found = doc.findLine(currentLine(), find.mbSearch, find.exactMatch());
        if (found < 0) {
            QApplication::beep();
            return;
        }
        setCurrentLine(found);
        grdDataGrid->setFocus();
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()));
    }
}

void InvoiceO::cellButton(int row, int column)
{
    // The button can belong to a line other than the current one. Making it current first matters
    // for ShowProductList, which asks for the current line itself.
    setCurrentLine(row, column);
    try {
        QMenu menu(this);
        const QRect cell = grdDataGrid->visualRect(m_model->index(row, column));
        const QPoint at = grdDataGrid->viewport()->mapToGlobal(cell.bottomLeft());
        if (column == WoCol::ProductCode || column == WoCol::Description) {
            ShowProductList();
        } else if (column == WoCol::Taxable) {
            menu.addAction(QStringLiteral("Yes"))->setData(QStringLiteral("Y"));
            menu.addAction(QStringLiteral("No"))->setData(QStringLiteral("N"));
            // A menu closed without a choice returns null, and the line stays unmarked and
            // unchanged.
            if (QAction *a = menu.exec(at)) {
                doc.taxEdited(row, a->data().toString());
                doc.SetChanged(true);
                refreshGrid();
            }
        } else if (column == WoCol::Location) {
            const ado::QueryResult r = Module1::RequireConnection()->query(
                QStringLiteral("select PKey, FullName from Warehouse where Inactive = 0 or Inactive is null order by FullName"));
            for (qsizetype i = 0; i < r.rows; ++i)
                menu.addAction(r.value(i, 1).toString())->setData(r.value(i, 0));
            if (QAction *a = menu.exec(at)) {
                // Key and name are stored together: the key is what the line refers to, the name
                // what the grid shows. Setting one alone would let them drift apart.
                doc.setLineValue(row, QStringLiteral("Warehouse"), a->data().toInt());
                doc.setLineValue(row, QStringLiteral("Location"), a->text());
                doc.SetChanged(true);
                doc.CalculateTotals();
                refreshGrid();
            }
        } else if (column == WoCol::Serial || column == WoCol::Warranty) {
            int location = 0;
            // Serial numbers and warranty dates are listed for one item at one location, so
            // without a location for the line there is nothing to offer.
            if (!doc.lineLocation(row, location))
                return;
            const int key = int(doc.lineNumber(row, QStringLiteral("ProductKey")));
            PickList list;
            if (column == WoCol::Serial)
                Module1::FillSerialList(list, key, location, doc.rsD, std::max(0, pbInvKey));
            else
                Module1::FillWarrantyList(list, key, location, doc.rsD, std::max(0, pbInvKey));
            for (const PickList::Entry &e : list.entries())
                menu.addAction(e.text);
            // With no dates in stock to choose from, a calendar lets the user enter one freely. An
            // empty serial list has no such substitute.
            if (column == WoCol::Warranty && list.count() == 0) {
                Calendar calendar(this);
                const QVariant w = doc.lineValue(row, QStringLiteral("Warranty"));
                calendar.setTekDate(w.isNull() ? QDate::currentDate() : w.toDate());
                calendar.move(at);
                calendar.exec();
                // The date shown taken again changes nothing.
                if (calendar.flag && (w.isNull() || w.toDate() != calendar.TekDate())) {
                    doc.setLineValue(row, QStringLiteral("Warranty"), QDateTime(calendar.TekDate(), QTime(0, 0)));
                    doc.SetChanged(true);
                    refreshGrid();
                }
                return;
            }
            QAction *a = menu.exec(at);
            if (!a)
                return;
            const QString t = a->text();
            if (column == WoCol::Serial) {
                doc.setLineValue(row, QStringLiteral("Serial"), t);
                doc.SetChanged(true);
            } else if (t.startsWith(QLatin1String("<none>"))) {
                doc.setLineValue(row, QStringLiteral("Warranty"), QVariant());
            } else if (!t.isEmpty() && t.at(0).isDigit()) {
                doc.setLineValue(row, QStringLiteral("Warranty"),
                                 QDateTime::fromString(t.left(16), QStringLiteral("MM/dd/yyyy hh:mm")));
                doc.SetChanged(true);
            }
            refreshGrid();
        }
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, QStringLiteral("WorkOrder DataGrid"));
    }
}

void InvoiceO::ShowProductList()
{
    try {
        const int row = currentLine();
        CustomerListN picker(this);
        const int key = row >= 0 ? int(doc.lineNumber(row, QStringLiteral("ProductKey"))) : 0;
        // The line's item is given to the picker as the present choice; -1 stands for a line
        // without one.
        picker.pbInvKey = key > 0 ? key : -1;
        picker.pbType = 0;
        picker.pbSelect = true;
        picker.regim = QStringLiteral("Product");
        picker.pbParent = QStringLiteral("Receiver");
        // When the source combo is hidden there is no single source for the user to see, so the
        // line's own location is used instead of the header's.
        picker.pbLocation = cmbWarehouse->isVisible() ? int(doc.headerNumber(QStringLiteral("Warehouse")))
                                                      : int(doc.lineNumber(row, QStringLiteral("Warehouse")));
        picker.exec();
        if (!picker.pbOK || picker.pbInvKey <= 0)
            return;
        doc.itemPicked(row, picker.pbInvKey);
        refreshGrid();
        // Uses the document's current row and not the row noted above, as taking the item may have
        // moved it.
        setCurrentLine(doc.currentRow, WoCol::Quantity);
        grdDataGrid->setFocus();
    } catch (const std::exception &e) {
        // The failure may have come while the flag was off; leaving it off would silence the
        // location and status handlers.
        doc.FormReady = true;
        m_model->reload();
        report(QString::fromUtf8(e.what()));
    }
}

// Differs from ShowProductList, which fills one line with one chosen item. This window stays open
// and adds items through AddItem as they are picked.
void InvoiceO::cmdProduct_Click()
{
    try {
        ProductListN w(this);
        w.pbRegim = pbRegim;
        w.pbLocation = int(doc.headerNumber(QStringLiteral("Warehouse")));
        w.pbLocationName = cmbWarehouse->currentText();
        // The window asks for its receiver through this function and gets this editor whatever
        // name it passes.
        w.receiverFor = [this](const QString &) -> ItemReceiver * { return this; };
        w.exec();
        grdDataGrid->setFocus();
    } catch (const std::exception &e) {
        report(QString::fromUtf8(e.what()));
    }
}

void InvoiceO::cmdScanbarcode_Click()
{
    frmScanBarCode window(this);
    window.pbRegim = pbRegim;
    window.showFor(this, 1500);
}

bool InvoiceO::AddItem(const AddItemRequest &request)
{
    // The document works from its own current row, so it is first brought in line with the grid;
    // after the call the grid follows the row the document settled on.
    doc.currentRow = currentLine();
    const bool added = doc.AddItem(request.productKey, request.withoutFind, request.quantity, request.priceCaption);
    // A refused item leaves the grid and cursor alone, and the caller learns of it from the return
    // value.
    if (added) {
        m_model->reload();
        setCurrentLine(doc.currentRow, WoCol::Quantity);
        showTotals();
    }
    return added;
}

void InvoiceO::cmdCustomer_Click()
{
    // F5 arrives here without regard to the button, so the cases in which the button is hidden or
    // disabled have to be tested again.
    if (doc.transfer() || doc.customerLocked)
        return;
    try {
        CustomerListN picker(this);
        picker.regim = QStringLiteral("Customer");
        const int current = int(doc.headerNumber(QStringLiteral("Customer")));
        picker.pbInvKey = current > 0 ? current : -1;
        picker.pbSelect = true;
        picker.exec();
        if (picker.pbOK && picker.pbInvKey > 0) {
            // The customer is kept in the header column and in a document member, which must be
            // set together. The name box is only a display of the key.
            doc.setHeader(QStringLiteral("Customer"), picker.pbInvKey);
            doc.pbCustomer = picker.pbInvKey;
            txtCustomNomer->setText(Module1::GetCustomerName(picker.pbInvKey));
            doc.SetChanged(true);
        }
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, QStringLiteral("WorkOrder Customer"));
    }
}

void InvoiceO::cmdSOrder_Click()
{
    const QString title = QStringLiteral("WorkOrder cmdSOrder");
    try {
        // A work order's OrdKey is its built assembly's stock row, not an order.
        const int preset = doc.transfer() ? int(doc.headerNumber(QStringLiteral("OrdKey"))) : -1;
        const QVariant customer = doc.header(QStringLiteral("Customer"));
        // An empty customer becomes -1, so the order list is not told of a particular customer.
        const int party = customer.isNull() ? -1 : customer.toInt();
        int key = -1;
        // A picker function set from outside takes the place of the list window. Both give back a
        // key, and a value below 1 ends the command.
        if (orderPicker) {
            key = orderPicker(this, preset, party);
        } else {
            InvoiceList picker(this);
            picker.regim = QStringLiteral("Order");
            picker.pbInvKey = preset > 0 ? preset : -1;
            picker.pbCustomer = party;
            picker.pbSelect = true;
            picker.move(x() + 200, grdDataGrid->mapToGlobal(QPoint(0, 0)).y());
            key = picker.pick();
        }
        if (key < 1)
            return;
        if (Dialogs::MsgBox(QStringLiteral("Are you sure you want to add records from Sale Order?"),
                            int(Dialogs::YesNo) | int(Dialogs::Question) | int(Dialogs::DefaultButton2),
                            QStringLiteral("Add  Order  "))
            != Dialogs::Yes)
            return;
        // Tested after the question, just before the order is read, since the connection may have
        // gone while the dialogs were open.
        if (!Module1::CheckmConn()) {
            Dialogs::MsgBox(QStringLiteral("Database connection is lost"), Dialogs::Critical, title);
            return;
        }
        // The customer is taken over only when the order was found. The window is redrawn either
        // way, so that it shows what the document now holds.
        const bool found = WorkOrders::takeInSalesOrder(doc, key);
        if (found) {
            doc.pbCustomer = int(doc.headerNumber(QStringLiteral("Customer")));
            txtCustomNomer->setText(Module1::GetCustomerName(doc.pbCustomer));
        }
        showDocument();
        showTotals();
    } catch (const std::exception &e) {
        // The failure may have come after some lines were taken in, so the window is redrawn
        // before the message appears.
        showDocument();
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, title);
    }
}

// ---- transfer exchange files -----------------------------------------------------------

void InvoiceO::cmdXML_Click()
{
    // The file is written from the stored record by its key, not from the screen. Unsaved changes
    // would be missing from it, so a changed document is turned away.
    if (!doc.transfer() || !cmdSaveXML->isEnabled() || doc.changed || pbInvKey <= 0)
        return;
    try {
        if (!Module1::CheckmConn()) {
            Dialogs::MsgBox(QStringLiteral("Database connection is lost"), Dialogs::Critical,
                            QStringLiteral("WorkOrder XML"));
            return;
        }
        const QString folder = ProgramFolder::file(QStringLiteral("XML"));
        // Creates the folder on first use; one that already exists is left as it is.
        QDir().mkpath(folder);
        const QString path = Dialogs::GetSaveFileName(
            QStringLiteral("Save Transfer order as XML file"), QStringLiteral("XML Files (*.xml)|*.xml"),
            WorkOrders::transferXmlFileName(folder, Module1::CompanyName, pbRegim,
                                            doc.headerText(QStringLiteral("InvNomer"))));
        if (path.isEmpty())
            return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        Module1::WriteDocumentXml(pbRegim, pbInvKey, path);
        QApplication::restoreOverrideCursor();
    } catch (const std::exception &e) {
        // Also reached when the failure came before the wait cursor was set. Qt ignores a restore
        // when no override cursor is active.
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

void InvoiceO::cmdLoadXML_Click()
{
    if (!doc.transfer() || !cmdLoadXML->isEnabled())
        return;
    WorkOrders::TransferXmlLoader loader(doc);
    const QString folder = ProgramFolder::file(QStringLiteral("XML"));
    QDir().mkpath(folder);
    const QString path =
        Dialogs::GetOpenFileName(loader.dialogTitle(), QStringLiteral("XML Files (*.xml)|*.xml"), folder);
    if (path.isEmpty())
        return;
    loader.ask = [](const QString &text) { return Module1::AskYesNo(text); };
    // The wait cursor is taken off before a message is shown, so the user gets a normal pointer.
    // The restore after loading then finds nothing to undo, which does no harm.
    loader.message = [](const QString &text) {
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(text);
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto outcome = loader.loadFile(path);
    QApplication::restoreOverrideCursor();
    if (outcome == WorkOrders::TransferXmlLoader::Outcome::Refused)
        return;
    // What was filled, also before a question answered No or a failure, is shown.
    const bool tracked = doc.EditsTracked;
    // Off while combos and boxes are filled again, and afterwards put back to its former state
    // instead of simply on.
    doc.EditsTracked = false;
    QVariant key = doc.header(QStringLiteral("Warehouse"));
    // Filled again and not just selected anew, so that a location added to the table since
    // Form_Load can be shown.
    Module1::FillWarehouseCombo(cmbWarehouse, 0, false);
    Module1::SelectComboByKey(cmbWarehouse, key);
    Module1::FillWarehouseCombo(cmbWarehouseD, 0, false);
    key = doc.pbWarehouseD;
    if (doc.pbWarehouseD > 0)
        Module1::SelectComboByKey(cmbWarehouseD, key);
    else
        cmbWarehouseD->setCurrentIndex(-1);
    doc.EditsTracked = tracked;
    showDocument();
    showTotals();
    // Passes the document's own flag once more, so the buttons are set from the state the loading
    // left behind.
    SetChanged(doc.changed);
}

void InvoiceO::cmdPaid_Click()
{
    // Payments refer to a stored document by its key, so nothing opens before the first save.
    if (pbInvKey <= 0)
        return;
    try {
        PaymentInv w(this);
        w.pbRegim = QStringLiteral("Payment");
        w.pbInvKey = pbInvKey;
        w.pbInvNomer = doc.headerText(QStringLiteral("InvNomer"));
        w.pbCustomer = int(doc.headerNumber(QStringLiteral("Customer")));
        w.pbNeedSave = false;
        if (!w.Form_Load())
            return;
        w.exec();
        // The flag is cleared before the window opens and read after it closes; only when it has
        // been set is there a new paid amount to read.
        if (w.pbNeedSave) {
            doc.refreshPaid();
            doc.CalculateTotals();
            // Read after the totals, which set the balance due.
            doc.updatePaidStatus();
            // Shows the new balance and paid amount, and through them puts the customer lock into
            // effect.
            showHeader();
        }
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, QStringLiteral("WorkOrder"));
    }
}

// ---- save and close ------------------------------------------------------------------

void InvoiceO::cmdUpdate_Click()
{
    // F9 and the menu run whatever the button shows; the save checks the rights itself.
    // What is typed into an open cell or box is part of what is saved.
    CellEditing::commitOpenEditor(grdDataGrid);
    // F9 leaves the focus where it is, so the box being typed in has not yet reported its text.
    // Its handler is called here; when the box is really left later, the handler finds nothing
    // new.
    if (QLineEdit *box = qobject_cast<QLineEdit *>(focusWidget())) {
        for (auto it = txtFields.begin(); it != txtFields.end(); ++it)
            if (it.value() == box)
                headerBoxLeft(it.key());
        if (box == txtProductNomer)
            productNomerLeft();
        if (box == txtQuantity)
            quantityLeft();
    }
    // A line whose quantity was never typed is checked for the quantity it kept.
    runWaitingStockCheck();
    // What the checks found is seen before the document is stored.
    m_lineNotices->showWaiting();
    // The save decides when to store settings, add missing products and reload, and calls back for
    // each. The callbacks use this window, so they are valid only during this method.
    WorkOrderSave save(doc);
    save.storeSettings = [this] {
        doc.SaveFormSettings();
        saveCaptions();
        modINI::WriteIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), pbRegim, QStringLiteral("optTemplate"),
                              optTemplate->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
        Module1::SaveGridColumnWidths(grdDataGrid, pbRegim);
        storeGeometry();
    };
    save.addMissingProducts = [this] {
        Module1::AddMissingProducts(doc.rsD, QStringLiteral("YourCost"), QStringLiteral("UnitPrice"), false);
    };
    // After a save the window is filled again from the document by the same method that opened it,
    // which also clears the changed mark.
    save.reload = [this] { Form_Load(); };
    WorkOrderSaveRequest request;
    request.numberText = txtFields[1]->text();
    // When the source combo is hidden the user has no way to choose a source, so its blank text is
    // not reported as a missing location.
    request.sourceLocationBlank = cmbWarehouse->isVisible() && cmbWarehouse->currentText().trimmed().isEmpty();
    // Hands over the texts of the editable number boxes with the caption the user sees, which may
    // come from the settings file. Box 16, for example, has no label under its own index and goes
    // as "Tax:".
    for (const BoxInfo &b : woBoxes)
        if (b.number && !b.readOnly)
            request.boxes << WorkOrderSaveRequest::Box{lblLabels.contains(b.index) ? lblLabels[b.index]->text()
                                                                                  : QLatin1String(b.caption),
                                                       txtFields[b.index]->text(), QLatin1String(b.column)};
    // Restored on both ways out, before any message box, so that the pointer is normal again when
    // the user has to answer.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    WorkOrderSave::Outcome outcome;
    try {
        outcome = save.run(request);
    } catch (const std::exception &e) {
        QGuiApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, QStringLiteral("WorkOrder Update"));
        return;
    }
    QGuiApplication::restoreOverrideCursor();
    if (outcome == WorkOrderSave::Outcome::Saved) {
        SetInitialFocus(true);
        // Shown for three seconds; when it runs out, the message handler set in build() puts back
        // the paid note if the customer is locked.
        StatusBar1->showMessage(QStringLiteral("Saved"), 3000);
        return;
    }
    // Not stored: the lines are read again in case the save altered them, and the focus goes to
    // the box the save named. Other values leave the focus alone.
    m_model->reload();
    switch (save.focusBox) {
    case 1: txtFields[1]->setFocus(); break;
    case 2: txtProductNomer->setFocus(); break;
    case 3: txtQuantity->setFocus(); break;
    case 4: cmbWarehouse->setFocus(); break;
    case 5: cmbWarehouseD->setFocus(); break;
    default: break;
    }
}

void InvoiceO::keyPressEvent(QKeyEvent *event)
{
    // Takes the keys that no shortcut or child widget has used up. A handled key returns without
    // reaching QDialog, whose own handling of Enter would look for a default button.
    switch (event->key()) {
    case Qt::Key_F2:
        if (cmdAdd->isVisible() && grdDataGrid->isVisible())
            nextEmptyLine();
        return;
    case Qt::Key_F4:
        cmdProduct_Click();
        return;
    case Qt::Key_F5:
        cmdCustomer_Click();
        return;
    case Qt::Key_F6:
        cmdInsert_Click();
        return;
    case Qt::Key_F7:
        cmdFind_Click();
        return;
    case Qt::Key_F8:
        cmdDelete_Click();
        return;
    case Qt::Key_F9:
        cmdUpdate_Click();
        return;
    case Qt::Key_F12:
        // Scanning starts from a line, so with an empty grid the key does nothing. The cursor is
        // put on the product code first.
        if (doc.lineCount() > 0) {
            setCurrentLine(std::max(currentLine(), 0), WoCol::ProductCode);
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
        // Escape goes on to QDialog, which calls reject(), so it meets the same question about
        // unsaved changes as the Close button.
        QDialog::keyPressEvent(event);
    }
}

bool InvoiceO::eventFilter(QObject *watched, QEvent *event)
{
    // Notes the text on entry and lets the event pass. Without this, leaving the box would be
    // compared with a value from an earlier visit.
    if (event->type() == QEvent::FocusIn) {
        if (watched == txtProductNomer)
            m_productBefore = txtProductNomer->text();
        else if (watched == txtQuantity)
            m_quantityBefore = txtQuantity->text();
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        // Returning true uses up the double-click, so the line edit does not also select a word
        // behind the window that opens.
        if (watched == txtProductName) {
            cmdProductM_Click();
            return true;
        }
        if (watched == txtFields[3]) {
            pickDate(txtFields[3], false);
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // In the code box F4 means the assembly picker. It is caught here, before keyPressEvent
        // could open the item list for the lines.
        if (watched == txtProductNomer && key->key() == Qt::Key_F4) {
            cmdProductM_Click();
            return true;
        }
        if (watched == grdDataGrid && key->key() == Qt::Key_F8) {
            cmdDelete_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void InvoiceO::storeGeometry()
{
    // A minimised window is left out, so the next opening uses the last stored place. The four
    // keys must match those read in Form_Load.
    if (isMinimized())
        return;
    const QRect g = geometry();
    for (const auto &[key, value] : {std::pair{"Top", g.top()}, std::pair{"Left", g.left()}, std::pair{"Width", g.width()},
                                     std::pair{"Height", g.height()}})
        UserStore::SaveSetting(UserStore::SettingsSection, pbRegim + QLatin1String(key), QString::number(value));
}

void InvoiceO::reject()
{
    // QDialog's own reject would hide the window at once. Closing it instead sends every way out
    // through closeEvent.
    close();
}

void InvoiceO::closeEvent(QCloseEvent *event)
{
    // A value still in an open cell counts as a change, so it has to be taken before the changed
    // flag is tested.
    CellEditing::commitOpenEditor(grdDataGrid);
    // Asks only when there is something to lose and the user could have saved it. A refusal keeps
    // the window open with all its data.
    if (doc.changed && cmdUpdate->isVisible() && !Module1::ConfirmCloseWithoutSave()) {
        event->ignore();
        return;
    }
    try {
        // Layout and captions are stored even when the user discards the document's changes. A
        // failure here is reported but does not prevent the closing.
        doc.SaveFormSettings();
        saveCaptions();
        Module1::SaveGridColumnWidths(grdDataGrid, pbRegim);
        storeGeometry();
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Exclamation, QStringLiteral("WorkOrder"));
    }
    // Boxes can still report that they were left while the window goes away; with tracking off,
    // headerBoxLeft ignores them.
    doc.EditsTracked = false;
    doc.GridReady = false;
    pbCustomer = -1;
    pbNew = false;
    event->accept();
    // Ends the event loop started by exec(). The result is Rejected after a save too, so the
    // registration below goes by pbNeedSave and not by the dialog's result.
    QDialog::done(QDialog::Rejected);
}

void registerWorkOrderEditor(CommandRegistry &registry, AppContext &context)
{
    registerWorkOrdersListKinds(registry);
    // The work order and transfer editor: the main window's new work order
    // and transfer, the lists' New, Edit and double-click, the sales editor's
    // related work orders. While it is shown it is the open work-order editor
    // the item search and scan windows add lines to.
    AppContext *ctx = &context;
    // The function keeps only the context's address, so the context must live as long as the
    // registry can open editors.
    registry.registerEditor<InvoiceORequest>([ctx](const InvoiceORequest &r) {
        // The window lives on the stack and is gone when the function returns, which is why others
        // get it only through guarded pointers.
        InvoiceO window(r.owner);
        // What the request carries is set before Form_Load, which fills the window accordingly and
        // uses pbRegim as section and key name for the stored settings.
        window.pbRegim = r.pbRegim.isEmpty() ? QStringLiteral("WorkOrder") : r.pbRegim;
        window.pbInvKey = r.key;
        window.pbNew = r.pbNew;
        window.pbManufacture = r.pbManufacture;
        window.pbCustomer = -1;
        window.pbNeedSave = false;
        if (r.pbNew)
            window.pbGroup = r.pbGroup;
        // A failed load ends here, before the window is entered as the active editor, so an editor
        // already registered there stays in place.
        if (!window.Form_Load())
            return false;
        QPointer<QWidget> &current = ctx->editors.ActiveWorkOrderEditor;
        current = &window;
        if (r.reference)
            *r.reference = &window;
        // Focus set before the window shows is where it opens; exec shows it modal.
        window.SetInitialFocus(false);
        window.exec();
        // Another editor opened meanwhile may have taken the slot; it is cleared only if it still
        // points to this window. The caller's reference is treated the same way.
        if (current.data() == &window)
            current.clear();
        if (r.reference && r.reference->data() == &window)
            r.reference->clear();
        // Copied out now, because the window and its members no longer exist once the function has
        // returned.
        if (r.saved)
            *r.saved = {window.pbInvKey, QString::number(window.pbInvKey), window.pbInvNomer, window.pbNew};
        // Tells the caller whether the document was marked as needing a refresh; it was set to
        // false before the load.
        return window.pbNeedSave;
    });
}

#include "moc_InvoiceO.cpp"
