/*
 * Drives the editor window of one sales document, such as an order, an estimate or a sales
 * receipt. The constructor builds the controls and gives doc its callbacks; Form_Load, called once
 * pbRegim is set, loads the document, fits the window to its kind and fills the lists. From then
 * on user input goes from box, combo or grid into doc and marks it changed through SetChanged,
 * while showHeader and selectByKey bring values back to the screen. Two flags keep these
 * directions apart: doc.loaded silences the text boxes and doc.reacting the combos while the
 * program itself writes to them.
 */
#include "sales/ui/Invoice.h"
#include "core/DocumentRevision.h"
#include "core/ui/CellEditing.h"
#include "core/ui/FunctionKeys.h"
#include "sales/ui/LinePickLists.h"
#include "platform/ui/FlowLayout.h"
#include "platform/ui/ScreenFit.h"

#include "core/DocumentKind.h"
#include "core/Money.h"
#include "core/ui/GridColumns.h"
#include "core/ui/NoticesAfterTyping.h"

#include "core/Lookups.h"
#include "core/Module1.h"
#include "core/TextRoutines.h"
#include "core/Twips.h"
#include "core/modFunctions.h"
#include "core/ui/Calendar.h"
#include "core/ui/FontSettings.h"
#include "core/ui/ListFillers.h"
#include "core/ui/Module1Widgets.h"
#include "masterdata/ui/frmQuickAddCust.h"
#include "workorders/ui/dlgAuttoNotes.h"
#include "payments/ui/PaymentInv.h"
#include "platform/Dialogs.h"
#include "platform/UserStore.h"
#include "platform/ui/HelperProgramEntries.h"
#include "sales/SalesTaxDefaults.h"
#include "sales/ui/SalesLineModel.h"
#include "templates/ui/TemplateCombo.h"
#include "core/ui/HelpFile.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QCloseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPalette>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QKeySequence>
#include <QTimer>
#include <QUrl>
#include <exception>
#include <tuple>

using namespace Sales;

namespace {

// The list is created on the first call. Its guarded pointers turn null when a window is
// destroyed, so a reader must test each entry. The constructor of Invoice appends to it, the
// destructor removes, and openSalesEditor searches it.
QList<QPointer<Invoice>> &openEditors()
{
    static QList<QPointer<Invoice>> list;
    return list;
}

// The plain chooser used until a picker is registered: the customers in a list.
int plainCustomerChooser(QWidget *parent, int currentKey)
{
    QDialog d(parent);
    d.setWindowTitle(QStringLiteral("Customer List"));
    auto *combo = new QComboBox(&d);
    combo->setObjectName(QStringLiteral("cmbCustomer"));
    Module1::FillCustomerCombo(combo, 0);
    // Rows are removed from the end upwards, because removing one shifts those after it and a
    // forward loop would skip entries. What goes are the entries with a key of 0 or less, which
    // stand for no stored customer.
    for (int i = combo->count() - 1; i >= 0; --i)
        if (combo->itemData(i).toInt() <= 0)
            combo->removeItem(i);
    QVariant key = currentKey;
    Module1::SelectComboByKey(combo, key);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    auto *l = new QVBoxLayout(&d);
    l->addWidget(combo);
    l->addWidget(buttons);
    d.setMinimumWidth(320);
    // Cancel gives 0, which cmdCustomer_Click takes as no choice and leaves the document's
    // customer as it was.
    return d.exec() == QDialog::Accepted ? Module1::ComboSelectedKey(combo) : 0;
}

// The customers that hold a typed text, offered before a quick add: the key
// chosen, or 0 (New Customer, Escape) to go on to the quick add.
int matchingCustomerChooser(QWidget *parent, const QString &typed, const QList<QPair<int, QString>> &matches)
{
    QDialog d(parent);
    d.setObjectName(QStringLiteral("dlgMatchingCustomers"));
    d.setWindowTitle(QStringLiteral("Customer List"));
    auto *label = new QLabel(QStringLiteral("No customer number is \"%1\". Customers whose name holds it:").arg(typed), &d);
    label->setWordWrap(true);
    auto *list = new QListWidget(&d);
    list->setObjectName(QStringLiteral("lstCustomers"));
    for (const auto &m : matches) {
        auto *item = new QListWidgetItem(m.second, list);
        item->setData(Qt::UserRole, m.first);
    }
    // The first match is made current and OK is the default button, so Enter accepts it at once.
    // With an empty list there is no current item, and the test after the dialog returns 0.
    list->setCurrentRow(0);
    auto *buttons = new QDialogButtonBox(&d);
    QPushButton *ok = buttons->addButton(QDialogButtonBox::Ok);
    // The reject role ends the dialog through the same rejected signal as Escape, so one return
    // value covers both ways out.
    QPushButton *add = buttons->addButton(QStringLiteral("&New Customer..."), QDialogButtonBox::RejectRole);
    add->setObjectName(QStringLiteral("cmdNewCustomer"));
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &d, &QDialog::accept);
    auto *l = new QVBoxLayout(&d);
    l->addWidget(label);
    l->addWidget(list);
    l->addWidget(buttons);
    d.setMinimumWidth(360);
    if (d.exec() != QDialog::Accepted || !list->currentItem())
        return 0;
    return list->currentItem()->data(Qt::UserRole).toInt();
}

// Green is the window colour of a sales order and the base of status 1, red the base of status 2,
// and cyan marks the box or combo that holds the focus.
const QColor lightGreen(192, 255, 192);
const QColor lightRed(255, 192, 192);
const QColor lightCyan(192, 255, 255);

// Header boxes and their columns.
const QList<QPair<int, const char *>> boxColumns = {
    {0, "InvKey"}, {1, "InvNomer"}, {2, "Note2"}, {3, "Date"}, {4, "Terms"}, {5, "ShipTo1"}, {6, "ShipTo2"},
    {7, "ShipTo3"}, {8, "ShipTo4"}, {31, "ShipTo5"}, {9, "Notes"}, {10, "Customer"}, {18, "BalanceDue"},
    {19, "Comments"}, {20, "KeyCode"}, {21, "Statement"}, {22, "OrdNomer"}, {28, "BillAddress1"},
    {27, "BillAddress2"}, {26, "BillAddress3"}, {25, "BillAddress4"}, {30, "BillAddress5"}, {29, "POrder"},
    {32, "DateRequired"}, {33, "DateShip"}, {35, "ExchangeRate"},
};

// The three date boxes are treated apart: they are read-only, pickDate changes them, showHeader
// formats them, and headerBoxLeft skips them because their text is a formatted date and not the
// stored value.
bool isDateBox(int i)
{
    return i == 3 || i == 32 || i == 33;
}

}

// Finds a window already open on a stored document, so that the same document need not be opened
// twice. A key of 0 or less returns null at once, and windows still holding a new document are
// passed over. The kind must match as well as the key, so an order and an estimate that share a
// key number are not confused. The window returned still belongs to whoever created it.
Invoice *openSalesEditor(const QString &regim, int invKey)
{
    if (invKey <= 0)
        return nullptr;
    for (const QPointer<Invoice> &e : openEditors())
        if (e && e->pbRegim == regim && e->pbInvKey == invKey && !e->pbNew)
            return e;
    return nullptr;
}

// Prepares the window but loads no document: that is left to Form_Load, so a caller can set
// pbRegim and the other inputs in between. The callbacks given to doc are its way to ask the user
// something or to report a change, and they hold a pointer to this window, so they are valid only
// while it lives.
Invoice::Invoice(QWidget *parent) : QDialog(parent)
{
    // A window larger than a small screen is shrunk onto it when shown; a
    // bar of commands wrapped onto a second row makes it taller.
    ScreenFit::install(this);
    ScreenFit::followWrappedRows(this);
    setObjectName(QStringLiteral("Invoice"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    // The template list: the kind's layout templates and "<Add new>".
    templateFiller = [](QComboBox *combo, const QString &regim) { Module1::FillTemplateCombo(combo, regim); };
    build();
    openEditors().append(this);

    doc.message = [this](const QString &text, const QString &title) { Dialogs::MsgBox(text, Dialogs::OkOnly, title); };
    // The second button, No, is the default, so a stray Enter deletes nothing.
    doc.askDeleteGroup = [] {
        return Dialogs::MsgBox(QStringLiteral("Delete this group and all of its member items from the transaction?"),
                               Dialogs::YesNo | Dialogs::Question | Dialogs::DefaultButton2, QStringLiteral("Delete"))
            == Dialogs::Yes;
    };
    // The dialog needs its kind and the typed text before its own Form_Load runs. The typed text
    // is handed over in pbCustomerPhone. A dialog left without OK answers -1, which cannot be
    // mistaken for a customer key.
    doc.quickAddCustomer = [this](const QString &typed) {
        frmQuickAddCust dialog(this);
        dialog.pbRegim = QStringLiteral("Customer");
        dialog.pbCustomerPhone = typed;
        dialog.move(pos() + QPoint(Twips::toPixels(50), Twips::toPixels(650)));
        dialog.Form_Load();
        dialog.exec();
        return dialog.pbOK ? dialog.pbCustomerKey : -1;
    };
    doc.pickMatchingCustomer = [this](const QString &typed, const QList<QPair<int, QString>> &matches) {
        return matchingCustomerChooser(this, typed, matches);
    };
    doc.changedState = [this](bool changed) { SetChanged(changed); };
    // Saving goes through this replaceable function; cmdUpdate_Click calls whatever is set here
    // and does nothing when it is empty.
    save = [](Invoice *w) { w->saveDocument(); };
}

// Members such as doc are gone before the base class deletes the child widgets, so whatever could
// call back is cut here first. The order counts: hide while model and document still answer, leave
// the list of open editors, then drop the event filters and connections, and last take the model
// from the grid.
Invoice::~Invoice()
{
    // Hidden while the document still exists: hiding asks the grid's model.
    hide();
    openEditors().removeAll(this);
    // The dialog hides its controls after the document is gone: their focus
    // and editing signals no longer reach it.
    for (QObject *child : findChildren<QObject *>()) {
        child->removeEventFilter(this);
        disconnect(child, nullptr, this, nullptr);
    }
    // Nor does the grid, which may take the focus while its neighbours hide.
    grdDataGrid->setModel(nullptr);
}

// ---- layout -------------------------------------------------------------------

void Invoice::build()
{
    // The helpers below create a control, give it its object name and, for numbered ones, enter it
    // in its map. A number must be used once only, since a second insert under the same number
    // would replace the first control in the map.
    auto named = [](QWidget *w, const QString &name) {
        w->setObjectName(name);
        return w;
    };
    auto box = [this, named](int i) {
        auto *e = new QLineEdit(this);
        named(e, QStringLiteral("txtFields(%1)").arg(i));
        txtFields.insert(i, e);
        // The window filters the events of its boxes. Function keys, the date picker, multi-line
        // pasting and the focus colour depend on this, so a box made without it would miss them.
        e->installEventFilter(this);
        return e;
    };
    auto label = [this, named](int i, const QString &text) {
        auto *l = new QLabel(text, this);
        named(l, QStringLiteral("lblLabels(%1)").arg(i));
        lblLabels.insert(i, l);
        return l;
    };
    // NoInsert keeps Qt from adding a typed text to the list when Enter is pressed. A new entry
    // has to become a stored record first, which the functions behind the combos take care of.
    auto combo = [this, named](const QString &name, bool editable) {
        auto *c = new QComboBox(this);
        named(c, name);
        c->setEditable(editable);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->installEventFilter(this);
        return c;
    };
    // Buttons in a dialog are auto-default unless told otherwise, and Enter in a text box would
    // then press one of them. Switching this off lets Enter finish a box without starting a
    // command.
    auto button = [this, named](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, this);
        named(b, name);
        b->setAutoDefault(false);
        return b;
    };

    // Menus.
    menuBar = new QMenuBar(this);
    QMenu *file = menuBar->addMenu(QStringLiteral("&File"));
    mnuSave = file->addAction(QStringLiteral("&Save"), this, &Invoice::cmdUpdate_Click);
    mnuSave->setObjectName(QStringLiteral("mnuSave"));
    mnuPrint = file->addAction(QStringLiteral("P&rint"), this, &Invoice::cmdPrint_Click);
    mnuPrint->setObjectName(QStringLiteral("mnuPrint"));
    mnuPreview = file->addAction(QStringLiteral("Pre&view"), this, &Invoice::cmdPreview_Click);
    mnuPreview->setObjectName(QStringLiteral("mnuPreview"));
    mnuEmail = file->addAction(QStringLiteral("E&mail"), this, &Invoice::cmdEmail_Click);
    mnuEmail->setObjectName(QStringLiteral("mnuEmail"));
    mnuSaveAsHtml = file->addAction(QStringLiteral("Save As Html"), this, &Invoice::mnuSaveAsHtml_Click);
    mnuSaveAsHtml->setObjectName(QStringLiteral("mnuSaveAsHtml"));
    mnuSettingro = file->addAction(QStringLiteral(" &Page Options"), this, &Invoice::mnuSettingro_Click);
    mnuSettingro->setObjectName(QStringLiteral("mnuSettingro"));
    buildLabelMenu(file);
    mnuClose = file->addAction(QStringLiteral("&Close"), this, &QWidget::close);
    mnuClose->setObjectName(QStringLiteral("mnuClose"));
    QMenu *edit = menuBar->addMenu(QStringLiteral("&Edit"));
    mnuCustomerList = edit->addAction(QStringLiteral("&Customer List"), this, &Invoice::cmdCustomer_Click);
    mnuCustomerList->setObjectName(QStringLiteral("mnuCustomerList"));
    mnuPaid = edit->addAction(QStringLiteral("Pa&yment under the Invoice"));
    mnuPaid->setObjectName(QStringLiteral("mnuPaid"));
    connect(mnuPaid, &QAction::triggered, this, [this] { cmdPaid_Click(); });
    QMenu *help = menuBar->addMenu(QStringLiteral("&Help"));
    mnuOverview = help->addAction(QStringLiteral("&Overview"));
    mnuOverview->setObjectName(QStringLiteral("mnuOverview"));
    // Help opens the program's help file, as F1 does.
    mnuOverview->setShortcut(QKeySequence(Qt::Key_F1));
    connect(mnuOverview, &QAction::triggered, this, [this] { Module1::ShowHelpFile(windowTitle()); });
    mnuNotepad = help->addAction(QStringLiteral("Notepad"));
    mnuNotepad->setObjectName(QStringLiteral("mnuNotepad"));
    mnuCalculator = help->addAction(QStringLiteral("Calculator"));
    mnuCalculator->setObjectName(QStringLiteral("mnuCalculator"));
    // The Help programs are the ones the settings name; none, no entry.
    for (QAction *a : {mnuNotepad, mnuCalculator})
        HelperPrograms::offer(a);

    // Top bar.
    lblCaption = new QLabel(this);
    named(lblCaption, QStringLiteral("lblCaption"));
    QFont headingFont = lblCaption->font();
    headingFont.setPointSize(14);
    headingFont.setBold(true);
    lblCaption->setFont(headingFont);
    cmbTemplate = combo(QStringLiteral("cmbTemplate"), false);
    cmbTemplate->setMinimumWidth(160);
    auto *top = new QHBoxLayout;
    top->addWidget(lblCaption, 1);
    cmdTemplate = button(QStringLiteral("cmdTemplate"), QStringLiteral("Template:"));
    cmdTemplate->setToolTip(QStringLiteral("Edit the chosen layout in the layout designer"));
    // The button stays visible but disabled where no layout designer is available.
    cmdTemplate->setEnabled(Module1::TemplateDesignerAvailable());
    top->addWidget(cmdTemplate);
    top->addWidget(cmbTemplate);
    cmdSettingPro = button(QStringLiteral("cmdSettingPro"), QStringLiteral("Op&tions"));
    top->addWidget(cmdSettingPro);

    // Header frame.
    auto *frame1 = new QFrame(this);
    m_frame1 = named(frame1, QStringLiteral("Frame1"));
    frame1->setFrameShape(QFrame::StyledPanel);
    auto *g = new QGridLayout(frame1);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(3);

    txtCustomNomer = new QLineEdit(this);
    named(txtCustomNomer, QStringLiteral("txtCustomNomer"));
    txtCustomNomer->installEventFilter(this);
    cmdCustomer = button(QStringLiteral("cmdCustomer"), QStringLiteral("..."));
    cmdCustomer->setFixedWidth(28);
    cmdCustomer->setToolTip(QStringLiteral("Customer List (F5)"));
    auto *customerLabel = label(60, QStringLiteral("&Customer:"));
    customerLabel->setBuddy(txtCustomNomer);
    auto *customerRow = new QHBoxLayout;
    customerRow->addWidget(txtCustomNomer, 1);
    customerRow->addWidget(cmdCustomer);
    g->addWidget(customerLabel, 0, 0);
    g->addLayout(customerRow, 0, 1);

    label(10, QStringLiteral("Bill to:"));
    g->addWidget(lblLabels[10], 1, 0, Qt::AlignTop);
    auto *bill = new QVBoxLayout;
    bill->setSpacing(2);
    // The box numbers do not follow the address lines: 28, 27, 26, 25 and 30 hold BillAddress1 to
    // BillAddress5 in that order, as boxColumns lists them. Sorting the numbers here would mix up
    // the lines on the screen.
    for (int i : {28, 27, 26, 25, 30})
        bill->addWidget(box(i));
    g->addLayout(bill, 1, 1, 5, 1);

    label(5, QStringLiteral("Ship to:"));
    g->addWidget(lblLabels[5], 0, 2);
    auto *ship = new QVBoxLayout;
    ship->setSpacing(2);
    // Boxes 5 to 8 hold the first four ship-to lines, and the fifth line is box 31.
    for (int i : {5, 6, 7, 8, 31})
        ship->addWidget(box(i));
    g->addLayout(ship, 1, 2, 5, 1);

    // Right-hand columns: label, control pairs.
    auto withButton = [this](QWidget *w, QPushButton *b) {
        auto *h = new QHBoxLayout;
        h->setSpacing(2);
        h->addWidget(w, 1);
        h->addWidget(b);
        b->setFixedWidth(28);
        return h;
    };
    Command1 = button(QStringLiteral("Command1"), QStringLiteral("..."));
    Command2 = button(QStringLiteral("Command2"), QStringLiteral("..."));
    Command3 = button(QStringLiteral("Command3"), QStringLiteral("..."));
    cmdSOrder = button(QStringLiteral("cmdSOrder"), QStringLiteral("..."));
    cmbPaymentTerms = combo(QStringLiteral("cmbPaymentTerms"), true);
    cmbShipVia = combo(QStringLiteral("cmbShipVia"), true);
    cmbFOB = combo(QStringLiteral("cmbFOB"), true);
    cmbSalesPerson = combo(QStringLiteral("cmbSalesPerson"), true);
    cmbGroup = combo(QStringLiteral("cmbGroup"), true);
    cmbWarehouse = combo(QStringLiteral("cmbWarehouse"), true);
    cmbStatus = combo(QStringLiteral("cmbStatus"), false);

    int r = 0;
    // Puts a label in the given column and its control, or a layout with control and button, in
    // the next one. The row is the variable r, captured by reference, so each ++r moves the
    // following pair down. With r at 1, place(3, ...) sets the date label in column 3 and the date
    // box with its button in column 4.
    auto place = [&](int col, QWidget *lbl, QWidget *w, QLayout *lay = nullptr) {
        g->addWidget(lbl, r, col);
        if (lay)
            g->addLayout(lay, r, col + 1);
        else
            g->addWidget(w, r, col + 1);
    };
    // Column 3/4.
    place(3, label(1, QStringLiteral("Invoice Number")), box(1));
    ++r;
    place(3, label(3, QStringLiteral("&Date:")), nullptr, withButton(box(3), Command1));
    ++r;
    place(3, label(57, QStringLiteral("Sale Date")), nullptr, withButton(box(32), Command2));
    ++r;
    place(3, label(56, QStringLiteral("Ship Date")), nullptr, withButton(box(33), Command3));
    ++r;
    place(3, label(4, QStringLiteral("Payment Terms:")), cmbPaymentTerms);
    ++r;
    place(3, label(27, QStringLiteral("P.O.N")), box(29));
    // Column 5/6.
    r = 0;
    place(5, label(25, QStringLiteral("Sales order:")), nullptr, withButton(box(22), cmdSOrder));
    ++r;
    place(5, label(44, QStringLiteral("Ship Via")), cmbShipVia);
    ++r;
    place(5, label(87, QStringLiteral("FOB")), cmbFOB);
    ++r;
    place(5, label(2, QStringLiteral("Sales person:")), cmbSalesPerson);
    ++r;
    place(5, label(9, QStringLiteral("Reference:")), box(9));
    ++r;
    place(5, new QLabel(QStringLiteral("Status"), this), cmbStatus);
    g->setColumnStretch(1, 3);
    g->setColumnStretch(2, 3);
    g->setColumnStretch(4, 2);
    g->setColumnStretch(6, 2);
    // The date label is looked up by its grid position, row 1 and column 3, to make its Alt key
    // lead to box 3. If the date row moves, this position has to move with it.
    qobject_cast<QLabel *>(g->itemAtPosition(1, 3)->widget())->setBuddy(txtFields[3]);

    // Line bar: a row that wraps onto a second one in a narrow window.
    cmdAdd = button(QStringLiteral("cmdAdd"), QStringLiteral("Add row"));
    cmdAdd->setToolTip(QStringLiteral("F2"));
    auto *lineBar = new FlowLayout(nullptr, 6, 3);
    lineBar->addWidget(cmdAdd);
    buildLineCommands(lineBar, edit);
    buildConversionCommands(lineBar, edit);

    // Grid.
    grdDataGrid = new QTableView(this);
    named(grdDataGrid, QStringLiteral("grdDataGrid"));
    CellEditing::commitWhenMenusOpen(menuBar, grdDataGrid);
    // Typing on the current cell opens its editor at once. A click on the
    // current cell opens none: it would wait for a possible double click,
    // and digits typed straight after the click would be lost meanwhile.
    grdDataGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
    grdDataGrid->verticalHeader()->setDefaultSectionSize(Twips::toPixels(250) + 4);
    // The window's function keys do what its buttons say, in any cell.
    FunctionKeys::windowFirst(grdDataGrid, this);
    grdDataGrid->installEventFilter(this);
    grdDataGrid->viewport()->installEventFilter(this);
    grdDataGrid->setMinimumHeight(Twips::toPixels(200));

    // Lower left frame: notes, comments, tax code, currency.
    auto *frame4 = new QFrame(this);
    named(frame4, QStringLiteral("Frame4"));
    auto *g4 = new QGridLayout(frame4);
    g4->setContentsMargins(0, 0, 0, 0);
    cmbComments = combo(QStringLiteral("cmbComments"), false);
    cmbTaxCustomer = combo(QStringLiteral("cmbTaxCustomer"), false);
    cmbCurrency = combo(QStringLiteral("cmbCurrency"), false);
    // The numbers 1 and 2 stand for the columns TaxCode and TaxCode2, here as well as in
    // fillCombos and in the choices wired below.
    cmbTax.insert(1, combo(QStringLiteral("cmbTax(1)"), false));
    cmbTax.insert(2, combo(QStringLiteral("cmbTax(2)"), false));
    cmbTax[1]->hide(); // shown with the totals frame
    cmbTax[2]->hide();
    // Two rows across the window, above the totals: the window stays
    // narrow enough for a small screen.
    auto *noteLabel = label(22, QStringLiteral("&Note:"));
    // box(21) creates the box at this point, and box(19) does the same two lines on. The table of
    // cells below takes both from the map, so these lines have to run first.
    noteLabel->setBuddy(box(21));
    auto *commentsLabel = label(20, QStringLiteral("Co&mments:"));
    commentsLabel->setBuddy(box(19));
    auto *row4a = new QHBoxLayout;
    auto *row4b = new QHBoxLayout;
    // Each cell names its row, its widget and its stretch, and the order in the list is the order
    // on the screen from left to right. A stretch of 0 leaves a widget at its own width; among the
    // others, 2 takes twice the share of the spare width that 1 takes.
    const QList<std::tuple<QHBoxLayout *, QWidget *, int>> cells = {
        {row4a, noteLabel, 0}, {row4a, txtFields[21], 1}, {row4a, box(2), 2},
        {row4a, commentsLabel, 0}, {row4a, txtFields[19], 1}, {row4a, cmbComments, 1},
        {row4a, label(21, QStringLiteral("Group:")), 0}, {row4a, cmbGroup, 1},
        {row4b, label(70, QStringLiteral("From location")), 0}, {row4b, cmbWarehouse, 2},
        {row4b, new QLabel(QStringLiteral("Customer Tax code"), this), 0}, {row4b, cmbTaxCustomer, 1},
        {row4b, label(0, QStringLiteral("Currency")), 0}, {row4b, cmbCurrency, 1},
        {row4b, label(26, QStringLiteral("Exchange Rate")), 0}, {row4b, box(35), 0}};
    for (const auto &[row, w, stretch] : cells)
        row->addWidget(w, stretch);
    txtFields[35]->setMaximumWidth(90);
    g4->addLayout(row4a, 0, 0);
    g4->addLayout(row4b, 1, 0);

    // Totals frame: what this window shows of it so far.
    auto *frame3 = new QFrame(this);
    named(frame3, QStringLiteral("Frame3"));
    auto *g3 = new QGridLayout(frame3);
    g3->setContentsMargins(0, 0, 0, 0);
    cmdPaid = button(QStringLiteral("cmdPaid"), QStringLiteral("Paid &Amount"));
    txtPaid = new QLineEdit(this);
    named(txtPaid, QStringLiteral("txtPaid"));
    // The paid amount is never typed here: it comes from doc.paidAmount, in Form_Load and again
    // after the payments window.
    txtPaid->setReadOnly(true);
    txtReceived = new QLineEdit(this);
    named(txtReceived, QStringLiteral("txtReceived"));
    txtReceived->setReadOnly(true);
    cmdSold = button(QStringLiteral("cmdSold"), QStringLiteral("S&hipped"));
    connect(cmdPaid, &QPushButton::clicked, this, &Invoice::cmdPaid_Click);
    connect(cmdSold, &QPushButton::clicked, this, &Invoice::cmdSold_Click);
    label(40, QStringLiteral("Sold:"));
    label(18, QStringLiteral("Balance Due:  "));
    g3->addWidget(cmdPaid, 0, 0);
    g3->addWidget(txtPaid, 0, 1);
    g3->addWidget(lblLabels[18], 1, 0);
    g3->addWidget(box(18), 1, 1);
    txtFields[18]->setReadOnly(true);
    g3->addWidget(lblLabels[40], 2, 0);
    g3->addWidget(txtReceived, 2, 1);
    g3->addWidget(cmdSold, 2, 2);
    for (QLineEdit *w : {txtPaid, txtReceived, txtFields[18]})
        w->setAlignment(Qt::AlignRight);

    auto *lower = new QVBoxLayout;
    lower->addWidget(frame4);
    lower->addWidget(buildTotals());
    lower->addWidget(frame3);

    // Command buttons.
    cmdUpdate = button(QStringLiteral("cmdUpdate"), QStringLiteral("&Save"));
    cmdClose = button(QStringLiteral("cmdClose"), QStringLiteral("&Close"));
    cmdXML = button(QStringLiteral("cmdXML"), QStringLiteral("Save XML"));
    cmdPrint = button(QStringLiteral("cmdPrint"), QStringLiteral("&Print,      F3"));
    connect(cmdPrint, &QPushButton::clicked, this, &Invoice::cmdPrint_Click);
    cmdPreview = button(QStringLiteral("cmdPreview"), QStringLiteral("Pre&view"));
    cmdEmail = button(QStringLiteral("cmdEmail"), QStringLiteral("E&mail"));
    cmdEmail->setToolTip(QStringLiteral("F11"));
    connect(cmdEmail, &QPushButton::clicked, this, &Invoice::cmdEmail_Click);
    // The output commands show their buttons once they are wired.
    connect(cmdPreview, &QPushButton::clicked, this, &Invoice::cmdPreview_Click);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {cmdXML, cmdPrint, cmdPreview, cmdEmail, cmdUpdate, cmdClose})
        buttons->addWidget(b);

    StatusBar1 = new QLabel(this);
    named(StatusBar1, QStringLiteral("StatusBar1"));
    StatusBar1->setFrameShape(QFrame::StyledPanel);
    // The notices of the lines show beside the status line, in its row: the
    // row keeps its height when one shows, so nothing the user aims at moves.
    m_lineNotices = new NoticesAfterTyping(this);
    auto *statusRow = new QHBoxLayout;
    statusRow->addWidget(StatusBar1, 1);
    statusRow->addWidget(m_lineNotices->strip(), 1);

    auto *main = new QVBoxLayout(this);
    main->setMenuBar(menuBar);
    main->addLayout(top);
    main->addWidget(frame1);
    main->addLayout(lineBar);
    main->addWidget(grdDataGrid, 1);
    main->addLayout(lower);
    main->addLayout(buttons);
    main->addLayout(statusRow);

    // Hidden boxes bound to the header.
    for (int i : {0, 4, 10, 20})
        box(i)->hide();
    // Read-only boxes still receive key presses, so the event filter can open the date picker when
    // the user types in one. Box 22, the sales order number, is filled by its command instead of
    // by hand.
    for (int i : {3, 32, 33, 22})
        txtFields[i]->setReadOnly(true);
    // Date boxes hold a whole date with a four-digit year.
    const int dateWidth = fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 14;
    for (int i : {3, 32, 33})
        txtFields[i]->setMinimumWidth(dateWidth);

    // This map ties a box number to its header column for showHeader, headerBoxEdited and
    // headerBoxLeft. A box without an entry here is neither filled nor stored by them.
    for (auto it = boxColumns.begin(); it != boxColumns.end(); ++it)
        m_boxColumns.insert(it->first, QLatin1String(it->second));
    // textEdited comes only from typing, not from setText, so values the program writes do not
    // return as edits. editingFinished comes on Enter and when the focus leaves. A box created
    // after this loop would not be wired by it.
    for (auto it = txtFields.begin(); it != txtFields.end(); ++it) {
        const int index = it.key();
        connect(it.value(), &QLineEdit::textEdited, this, [this, index](const QString &t) { headerBoxEdited(index, t); });
        connect(it.value(), &QLineEdit::editingFinished, this, [this, index] { headerBoxLeft(index); });
    }

    // The model and the delegate work directly on doc and keep no separate set of lines, so both
    // must be cut off before doc goes; the destructor does that.
    m_model = new SalesLineModel(&doc, this);
    m_delegate = new SalesLineDelegate(&doc, this);
    grdDataGrid->setModel(m_model);
    grdDataGrid->setItemDelegate(m_delegate);
    connect(m_model, &SalesLineModel::editFailed, this,
            [this](const QString &t) { showError(t, QStringLiteral("Invoice DataGrid")); });
    // closeEditor is also sent when an edit is cancelled, so afterGridEdit asks the model which
    // row was edited instead of assuming there was one.
    connect(m_delegate, &QAbstractItemDelegate::closeEditor, this, [this] { afterGridEdit(); });
    wireLineCommands();
    wireConversionCommands();

    connect(cmdCustomer, &QPushButton::clicked, this, &Invoice::cmdCustomer_Click);
    connect(cmdUpdate, &QPushButton::clicked, this, &Invoice::cmdUpdate_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdAdd, &QPushButton::clicked, this, &Invoice::cmdAdd_Click);
    connect(Command1, &QPushButton::clicked, this, [this] { pickDate(3); });
    connect(Command2, &QPushButton::clicked, this, [this] { pickDate(32); });
    connect(Command3, &QPushButton::clicked, this, [this] { pickDate(33); });
    connect(txtCustomNomer, &QLineEdit::editingFinished, this, [this] {
        if (!doc.loaded)
            return;
        // The text found on entering the box is compared with the one left in it, because
        // editingFinished also comes when nothing was typed. m_customerOnEntry is updated before
        // the call: should a dialog opened on the way take the focus and raise the signal again,
        // both texts are already equal and the customer is not looked up twice.
        const QString typed = txtCustomNomer->text();
        const QString before = m_customerOnEntry;
        m_customerOnEntry = typed;
        bool taken = false;
        try {
            taken = doc.customerNumberLeft(typed, before);
        } catch (const std::exception &e) {
            doc.pbNeedSave = false;
            showError(QString::fromUtf8(e.what()), QStringLiteral("Invoice "));
        }
        // Only a customer taken from the box shows what it brings; a box left
        // as it was entered changes nothing.
        if (taken && doc.headerNumber(QStringLiteral("Customer")) > 0)
            customerTaken();
        // Whatever happened, the box ends up showing the number of the customer the document
        // really has. A text that led to no customer therefore does not stay in it.
        txtCustomNomer->setText(doc.customerNumber);
        m_customerOnEntry = doc.customerNumber;
        showHeader();
    });

    // Combo choices: only a user's choice acts (the reacting flag).
    auto keyChoice = [this](QComboBox *c, const QString &column) {
        connect(c, &QComboBox::activated, this, [this, c, column](int) {
            if (!doc.reacting)
                return;
            const int key = Module1::ComboSelectedKey(c);
            if (key > 0)
                doc.setHeader(column, key);
            SetChanged(true);
        });
    };
    keyChoice(cmbTaxCustomer, QStringLiteral("TaxCodeCust"));
    keyChoice(cmbCurrency, QStringLiteral("CurrKey"));
    keyChoice(cmbTax[1], QStringLiteral("TaxCode"));
    keyChoice(cmbTax[2], QStringLiteral("TaxCode2"));
    // The template and location lists end with "<Add new>": it opens the
    // template or location editor and takes the new record.
    connect(cmbTemplate, &QComboBox::activated, this, [this](int) {
        if (!doc.reacting)
            return;
        QVariant key = doc.header(QStringLiteral("TemplateKey"));
        const int chosen = Module1::AddNewTemplateFromCombo(cmbTemplate, key, pbRegim, 0, 0);
        if (chosen > 0) {
            // The new key goes into the header first, so that applying the screen template and
            // recalculating both work from the template just chosen.
            doc.setHeader(QStringLiteral("TemplateKey"), chosen);
            ApplyScreenTemplate();
            Recalculate();
        }
        SetChanged(true);
    });
    connect(cmdSettingPro, &QPushButton::clicked, this, &Invoice::cmdSettingPro_Click);
    connect(cmdTemplate, &QPushButton::clicked, this, [this] {
        try {
            Module1::OpenChosenTemplateDesigner(cmbTemplate, pbRegim, this);
        } catch (const std::exception &e) {
            // An error may arrive while the wait cursor is still set, so it is taken off before
            // the message. With no such cursor set, the call does nothing.
            QApplication::restoreOverrideCursor();
            Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::OkOnly | Dialogs::Critical,
                            QStringLiteral("Invoice Template"));
        }
    });
    connect(cmbWarehouse, &QComboBox::activated, this, [this](int) {
        if (!doc.reacting)
            return;
        try {
            // The current key is passed along so the called function knows the location in force.
            // Only a positive result is stored, and locationChosen then records that the location
            // came from the user.
            int key = int(doc.headerNumber(QStringLiteral("Warehouse")));
            const int chosen = Module1::AddNewWarehouseFromCombo(cmbWarehouse, key, 0, QString());
            if (chosen > 0) {
                doc.setHeader(QStringLiteral("Warehouse"), chosen);
                doc.locationChosen = true;
            }
            // Selecting by the header's key puts the list back on the stored location when the
            // user picked "<Add new>" and then gave up.
            selectByKey(cmbWarehouse, QStringLiteral("Warehouse"));
            SetChanged(true);
        } catch (const std::exception &e) {
            showError(QString::fromUtf8(e.what()), QStringLiteral("Invoice cmbWarehouse"));
        }
    });
    connect(cmbPaymentTerms, &QComboBox::activated, this, [this](int) { termsChosen(); });
    connect(cmbShipVia, &QComboBox::activated, this, [this](int) { shipViaChosen(); });
    // Typing: the key of the entry that matches the text, or 0.
    for (QComboBox *c : {cmbPaymentTerms, cmbShipVia}) {
        connect(c, &QComboBox::editTextChanged, this, [this, c](const QString &text) {
            // The text of a combo also changes when a list is filled or an entry is set by the
            // program. The focus test lets only text typed into this combo reach the header.
            if (!doc.loaded || !doc.reacting || !c->hasFocus())
                return;
            // MatchFixedString ignores case but needs the whole text, so "net 30" finds an entry
            // "Net 30" while "net" does not. Until the text is complete the key is therefore 0,
            // and it is set again as soon as the text matches.
            const int i = c->findText(text, Qt::MatchFixedString);
            const int key = i >= 0 ? c->itemData(i).toInt() : 0;
            doc.setHeader(c == cmbShipVia ? QStringLiteral("ShipMethod") : QStringLiteral("TermPkey"), key);
            // The terms text goes with the key: the entry's own text, or none.
            if (c == cmbPaymentTerms)
                doc.setHeader(QStringLiteral("Terms"), i >= 0 ? c->itemText(i) : QString());
            SetChanged(true);
        });
    }
    connect(cmbStatus, &QComboBox::activated, this, [this](int) {
        if (!doc.reacting || cmbStatus->currentIndex() < 0)
            return;
        const int code = Module1::ComboSelectedKey(cmbStatus);
        doc.setHeader(QStringLiteral("Status"), code);
        // The entry is already chosen; selecting it again gives the combo the colour that belongs
        // to the new code, since selectByKey does the colouring.
        selectByKey(cmbStatus, QStringLiteral("Status"));
        if (code > 0) {
            // A waiting or cancelled document takes a dated note.
            dlgAuttoNotes notes(this);
            notes.Form_Load();
            notes.exec();
            if (notes.pbOK) {
                // The note is added after the existing statement, which is kept. Header and box
                // are both written here because setText does not raise textEdited, so the box
                // alone would not carry the text into the header.
                const QString statement = doc.headerText(QStringLiteral("Statement")) + QLatin1Char(' ') + notes.pbResult;
                doc.setHeader(QStringLiteral("Statement"), statement);
                txtFields[21]->setText(statement);
            }
        }
        SetChanged(true);
    });
    connect(cmbComments, &QComboBox::activated, this, [this](int) {
        if (!doc.reacting)
            return;
        try {
            if (cmbComments->currentText() == Module1::AddNewEntry) {
                // "<Add new>" is not a comment, so it must not reach the header. When no comment
                // was added, the choice is cleared and the document's comments stay as they were,
                // without marking it changed.
                int key = 0;
                if (Module1::AddNewCommentFromCombo(cmbComments, key) <= 0) {
                    cmbComments->setCurrentIndex(-1);
                    return;
                }
            }
        } catch (const ado::Error &e) {
            Dialogs::MsgBox(e.description(), Dialogs::OkOnly, QStringLiteral("Invoice Comments"));
            return;
        }
        // The comment is copied as text, not linked by key, so the user can go on editing it in
        // box 19 without touching the stored comment.
        doc.setHeader(QStringLiteral("Comments"), cmbComments->currentText());
        txtFields[19]->setText(cmbComments->currentText());
        SetChanged(true);
    });
    // Wires an editable combo whose text itself is stored. currentTextChanged comes for typing and
    // choosing alike, but also when fillCombos sets the text, so both flags have to be on before
    // anything is written to the header.
    auto boundCombo = [this](QComboBox *c, const QString &column) {
        connect(c, &QComboBox::currentTextChanged, this, [this, column](const QString &t) {
            if (!doc.loaded || !doc.reacting)
                return;
            doc.setHeader(column, t);
            SetChanged(true);
        });
    };
    boundCombo(cmbGroup, QStringLiteral("KeyCode"));
    boundCombo(cmbSalesPerson, QStringLiteral("Salesperson"));
    boundCombo(cmbFOB, QStringLiteral("FOB"));

    const QList<QWidget *> order = {txtCustomNomer, cmdCustomer, txtFields[28], txtFields[27], txtFields[26], txtFields[25], txtFields[30],
                 txtFields[5], txtFields[6], txtFields[7], txtFields[8], txtFields[31], txtFields[1], txtFields[3],
                 txtFields[32], txtFields[33], cmbPaymentTerms, txtFields[29], txtFields[22], cmbShipVia, cmbFOB,
                 cmbSalesPerson, txtFields[9], cmbStatus, grdDataGrid, txtFields[21], txtFields[2], txtFields[19],
                 cmbComments, cmbGroup, cmbWarehouse, cmbTaxCustomer, cmbCurrency, txtFields[35], cmdUpdate, cmdClose};
    // setTabOrder links two neighbours at a time, so the chain starts with the second entry. Tab
    // passes over hidden or disabled controls, which lets one list serve the different kinds of
    // document.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    wireTotals();
}

// ---- loading --------------------------------------------------------------------

void Invoice::selectByKey(QComboBox *combo, const QString &column)
{
    // The flag is put back to what it was, not simply to true: this function also runs while
    // fillCombos has it off, and switching it on there would let half-filled lists act as user
    // choices.
    const bool was = doc.reacting;
    doc.reacting = false;
    // A column without a value counts as key 0, so the selection is still looked up and does not
    // stay on an earlier entry by accident.
    QVariant key = doc.header(column);
    if (key.isNull())
        key = 0;
    Module1::SelectComboByKey(combo, key);
    // The status combo shows its code by colour: 1 is green, 2 is red, and the other codes take
    // the application's tooltip background.
    if (combo == cmbStatus) {
        const int code = int(doc.headerNumber(column));
        QPalette p = combo->palette();
        p.setColor(QPalette::Base, code == 1 ? lightGreen : code == 2 ? lightRed : QApplication::palette().color(QPalette::ToolTipBase));
        combo->setPalette(p);
    }
    doc.reacting = was;
}

// Fills each list and then selects the document's entry in it, in that order, because a refilled
// list has lost its earlier choice. doc has to be loaded before, since kind and keys come from it.
// It leaves doc.reacting off on purpose of its caller: Form_Load turns the flag on again at its
// end.
void Invoice::fillCombos()
{
    const KindInfo &k = doc.kind();
    const QString table = k.headerTable;
    doc.reacting = false;
    // A sales receipt uses the same combo and the same TermPkey column for a payment method as the
    // other kinds use for payment terms. termsChosen makes the same distinction, and the two must
    // agree or a key would be looked up in the wrong list.
    if (k.kind == DocumentKind::SaleReceipt)
        Module1::FillPaymentMethodCombo(cmbPaymentTerms);
    else
        Module1::FillPaymentTermCombo(cmbPaymentTerms);
    selectByKey(cmbPaymentTerms, QStringLiteral("TermPkey"));
    // The ship-via combo is hidden for a sales receipt by applyKind, so its list is not filled.
    if (k.kind != DocumentKind::SaleReceipt) {
        Module1::FillShipMethodCombo(cmbShipVia);
        selectByKey(cmbShipVia, QStringLiteral("ShipMethod"));
    }
    Module1::FillCommentsCombo(cmbComments);
    cmbComments->setCurrentIndex(-1);
    Module1::FillWarehouseCombo(cmbWarehouse, 0, false);
    selectByKey(cmbWarehouse, QStringLiteral("Warehouse"));
    Module1::FillGroupCombo(cmbGroup, table, QString());
    Module1::FillSalespersonCombo(cmbSalesPerson, table);
    Module1::FillFobCombo(cmbFOB, table);
    cmbGroup->setCurrentText(doc.headerText(QStringLiteral("KeyCode")));
    cmbSalesPerson->setCurrentText(doc.headerText(QStringLiteral("Salesperson")));
    cmbFOB->setCurrentText(doc.headerText(QStringLiteral("FOB")));
    cmbSalesPerson->setEnabled(!Module1::RightAssignSalesPerson);
    Module1::FillTaxCodeCombo(cmbTaxCustomer);
    selectByKey(cmbTaxCustomer, QStringLiteral("TaxCodeCust"));
    qint16 width = 0;
    for (int i : {1, 2}) {
        Module1::FillTaxItemCombo(cmbTax[i], width);
        selectByKey(cmbTax[i], i == 1 ? QStringLiteral("TaxCode") : QStringLiteral("TaxCode2"));
    }
    cmbTemplate->clear();
    if (templateFiller)
        templateFiller(cmbTemplate, pbRegim);
    selectByKey(cmbTemplate, QStringLiteral("TemplateKey"));
    // The closing "<Add new>" (matched by a key of 0) is no chosen template.
    const bool noTemplate = cmbTemplate->currentIndex() < 0
                            || cmbTemplate->currentIndex() == cmbTemplate->count() - 1;
    // A count of 1 means that only "<Add new>" is listed, and nothing can be chosen. With two
    // templates the count is 3; a selection at index 2 is the closing entry, so index 0 is taken
    // instead. Its key is also written to the header, so the document has a template even if the
    // user never touches the list.
    if (noTemplate && cmbTemplate->count() > 1) {
        cmbTemplate->setCurrentIndex(0);
        doc.setHeader(QStringLiteral("TemplateKey"), cmbTemplate->itemData(0));
    }
    Module1::FillStatusCombo(cmbStatus);
    selectByKey(cmbStatus, QStringLiteral("Status"));
    Module1::FillCurrencyCombo(cmbCurrency);
    selectByKey(cmbCurrency, QStringLiteral("CurrKey"));
}

// Fits captions, labels and controls to the kind of the document. What is hidden for a kind is not
// shown again by the other branches, so a window should keep the kind it was first loaded with. It
// needs a loaded document, because the figures for sold goods depend on what doc found out.
void Invoice::applyKind()
{
    const KindInfo &k = doc.kind();
    setWindowTitle(k.caption);
    lblCaption->setText(k.heading);
    lblLabels[1]->setText(k.numberLabel);
    if (k.kind == DocumentKind::Order) {
        for (QWidget *w : std::initializer_list<QWidget *>{cmdSOrder, lblLabels[25], txtFields[22]})
            w->hide();
        QPalette p = palette();
        p.setColor(QPalette::Window, lightGreen);
        setPalette(p);
        setAutoFillBackground(true);
    } else if (k.kind == DocumentKind::Estimate) {
        for (QWidget *w : std::initializer_list<QWidget *>{cmdPaid, txtPaid, lblLabels[18], txtFields[18]})
            w->hide();
    } else if (k.kind == DocumentKind::SaleReceipt) {
        // Labels and boxes have numbers of their own: label 25 goes with box 22, and labels 57 and
        // 56 with boxes 32 and 33. Both lists have to be kept in step, or a label would stand
        // without its box.
        for (int i : {2, 5, 9, 18, 25, 87, 44, 56, 57})
            lblLabels[i]->hide();
        for (int i : {5, 6, 7, 8, 31, 9, 18, 22, 32, 33})
            txtFields[i]->hide();
        for (QWidget *w : std::initializer_list<QWidget *>{cmbSalesPerson, cmbFOB, cmbShipVia, Command2, Command3,
                                                           cmdSOrder, cmdPaid, txtPaid})
            w->hide();
        // The controls left on a sales receipt take another meaning: the terms combo holds the
        // payment method, and box 29, otherwise the purchase order number, takes the check number.
        lblLabels[10]->setText(QStringLiteral("Sold to"));
        lblLabels[4]->setText(QStringLiteral("Payment method"));
        lblLabels[27]->setText(QStringLiteral("Check No."));
    }
    mnuOrder->setVisible(k.kind != DocumentKind::Order && k.kind != DocumentKind::SaleReceipt);
    // Sold figures belong to stored sales orders only.
    lblLabels[40]->setVisible(doc.soldButtonShown);
    cmdSold->setVisible(doc.soldButtonShown);
    txtReceived->setVisible(doc.soldShown);
    mnuPaid->setText(QStringLiteral("Pa&yment under the Invoice"));
}

// Loads the document and brings the window into step with it. False means that the document could
// not be loaded or that an error was shown, and the caller should then not open the window. The
// wait cursor is set once and has to be taken off on each way out, as the override cursors of Qt
// are stacked.
bool Invoice::Form_Load()
{
    const std::optional<DocumentKind> documentKind = documentKindFromName(pbRegim);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // This comes first because the steps that follow read the header, the kind and the
        // permissions from doc.
        if (!doc.Form_Load()) {
            QGuiApplication::restoreOverrideCursor();
            return false;
        }
        // The flag stays off while the window is filled, so the boxes and the typed-text combos
        // ignore the values written to them. It goes on again after showHeader.
        doc.loaded = false;
        // Window geometry from the user's settings (twips).
        const QString r = pbRegim;
        // Without stored settings the window opens at the top of its parent's window and 500 twips
        // to the right of its left edge, about 33 pixels at 96 dots per inch. Without a parent the
        // same offset counts from the screen's corner.
        QWidget *mainWindow = parentWidget() ? parentWidget()->window() : nullptr;
        const int defTop = mainWindow ? Twips::fromPixels(mainWindow->y()) : 0;
        const int defLeft = mainWindow ? Twips::fromPixels(mainWindow->x()) + 500 : 500;
        // The setting's name is pbRegim followed by the word given, so each kind of document
        // remembers its own place and size. closeEvent writes the same four names; changing one
        // side alone would lose the stored geometry.
        auto setting = [&r](const char *key, int def) {
            return UserStore::GetSetting(QStringLiteral("Settings"), r + QLatin1String(key), QString::number(def)).toInt();
        };
        // At 96 dots per inch 10800 twips are 720 pixels and 9900 are 660. A stored width below
        // what the controls need is raised to that minimum, and a height below 560 pixels is
        // raised to 560.
        const int w = std::max(Twips::toPixels(setting("Width", 10800)), minimumSizeHint().width());
        // The default height leaves the grid room for eight lines.
        const int h = std::max(Twips::toPixels(setting("Height", 9900)), 560);
        setGeometry(Twips::toPixels(setting("Left", defLeft)), Twips::toPixels(setting("Top", defTop)), w, h);

        applyKind();
        txtFields[1]->setReadOnly(doc.numberLocked);
        fillCombos();
        ApplyTemplateTaxSwitches();
        // A new document has no stored totals yet, so they are worked out here. A stored one skips
        // this step and starts from the figures it was saved with.
        if (pbNew)
            recalculateDocument(doc, doc.totals);
        cmbWarehouse->setEnabled(!Module1::NzBool(doc.header(QStringLiteral("ItemLocation"))));
        for (QWidget *w2 : std::initializer_list<QWidget *>{cmdUpdate})
            w2->setVisible(doc.saveAllowed);
        mnuSave->setVisible(doc.saveAllowed);
        txtCustomNomer->setText(doc.customerNumber);
        m_customerOnEntry = doc.customerNumber;
        // A locked customer closes all three ways to change it: the number box, the button and the
        // menu entry. F5 tests the button, so it follows.
        txtCustomNomer->setEnabled(!doc.customerLocked);
        cmdCustomer->setEnabled(!doc.customerLocked);
        mnuCustomerList->setEnabled(!doc.customerLocked);
        StatusBar1->setText(doc.statusLine);
        txtPaid->setText(Money::amountText(doc.paidAmount, QLocale(QLocale::English)));
        txtReceived->setText(QString::number(doc.soldAmount, 'f', 2));
        if (documentKind == DocumentKind::SaleReceipt)
            txtPaid->hide();

        // Grid columns.
        m_model->reload();
        const bool order = documentKind == DocumentKind::Order;
        // The model has more columns than the user sees. The range from ProductCode to Amount is
        // shown, and AllocStatus is added for sales orders only. A column put between those two in
        // the model would appear here without further change.
        for (int c = 0; c < m_model->columnCount(); ++c) {
            const bool shown = (c >= LineCol::ProductCode && c <= LineCol::Amount) || (order && c == LineCol::AllocStatus);
            grdDataGrid->setColumnHidden(c, !shown);
        }
        const QList<QPair<int, int>> widths = {{LineCol::ProductCode, 1640}, {LineCol::Description, 2800},
                                               {LineCol::Taxable, 400}, {LineCol::Quantity, 1000},
                                               {LineCol::Price, 1200}, {LineCol::Amount, 1200},
                                               {LineCol::AllocStatus, 900}};
        // The widths are given in twips. The test leaves out a column that the model does not
        // have.
        for (const auto &cw : widths)
            if (cw.first < m_model->columnCount())
                Module1::SetGridColumnTwips(grdDataGrid, cw.first, cw.second);
        // The Tax cell shows its flag beside its button.
        grdDataGrid->setColumnWidth(
            LineCol::Taxable,
            std::max(grdDataGrid->columnWidth(LineCol::Taxable),
                     fontMetrics().horizontalAdvance(QStringLiteral("Y")) + 18 + fontMetrics().horizontalAdvance(QStringLiteral("Tax")) + 16));
        // Every column keeps its width (the user may drag it); the space
        // right of the last column stays empty.
        grdDataGrid->horizontalHeader()->setStretchLastSection(false);
        grdDataGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        ApplyScreenTemplate();
        // A customer the caller handed over acts as a chosen one: its tax
        // code sets the tax switches and the totals follow.
        if (pbNew && pbCustomer > 0 && doc.headerNumber(QStringLiteral("Customer")) > 0)
            customerTaxCodeTaken();

        showHeader();
        // The order of these last steps matters. The boxes are filled before loaded goes on, the
        // combos answer only after reacting goes on, and SetChanged(false) comes last so that
        // nothing done while loading leaves the document marked as changed.
        doc.loaded = true;
        Module1::ApplyFontSettings(this);
        // The font settings were just applied to the whole window and may have changed the heading
        // with it, so its size is set again.
        QFont heading = lblCaption->font();
        heading.setPointSize(14);
        lblCaption->setFont(heading);
        doc.reacting = true;
        SetChanged(false);
    } catch (const std::exception &e) {
        // After a failure the flag goes back on, since fillCombos may have left it off when the
        // error came.
        doc.reacting = true;
        QGuiApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
        return false;
    }
    QGuiApplication::restoreOverrideCursor();
    return true;
}

// Writes the header values into their boxes and then refreshes the totals. It can be called at any
// time: loaded is off during the writing and afterwards returns to its earlier state, so calls
// during loading and from a handler both work.
void Invoice::showHeader()
{
    const bool was = doc.loaded;
    doc.loaded = false;
    for (auto it = m_boxColumns.begin(); it != m_boxColumns.end(); ++it) {
        QLineEdit *e = txtFields.value(it.key());
        if (!e)
            continue;
        const QVariant v = doc.header(it.value());
        QString t;
        // Dates, the balance due in box 18 and other decimal numbers each have their own text
        // form. A null value shows as an empty date or text; the balance goes through the amount
        // format in any case.
        if (isDateBox(it.key()))
            t = v.isNull() ? QString() : v.toDateTime().toString(Module1::DateFormat(true));
        else if (it.key() == 18)
            t = Money::amountText(Module1::NzDouble(v), QLocale(QLocale::English));
        else if (v.typeId() == QMetaType::Double)
            t = plainNumber(v.toDouble());
        else
            t = v.isNull() ? QString() : v.toString();
        // Setting a text moves the cursor to the end of the box and clears its undo steps, so a
        // box whose text is already right is left alone while the user may be working in it.
        if (e->text() != t)
            e->setText(t);
        // Text columns take their defined size as the box's limit, but the
        // first address lines, which take pasted addresses.
        const int f = doc.rs->fieldIndex(it.value());
        if (f >= 0 && doc.rs->fieldType(f) == ado::adVarWChar && it.key() != 28 && it.key() != 5
            && doc.rs->fieldSize(f) > 0)
            e->setMaxLength(doc.rs->fieldSize(f));
    }
    showTotals();
    doc.loaded = was;
}

// Runs on each keystroke and keeps the header up to date with text columns. headerBoxLeft does the
// rest once the box is finished, such as checking numbers and recalculating.
void Invoice::headerBoxEdited(int index, const QString &text)
{
    if (!doc.loaded)
        return;
    const QString column = m_boxColumns.value(index);
    if (column.isEmpty())
        return;
    // A text with line breaks reaches this point from the event filter, which catches a paste into
    // box 28 or 5. The address is spread over several header columns, so showHeader has to refresh
    // more than the one box.
    if ((index == 28 || index == 5) && (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))) {
        doc.pasteAddress(index == 28, text);
        showHeader();
    } else {
        const int f = doc.rs->fieldIndex(column);
        // Field types below 6 are handled as numbers. They are not stored while typing, because a
        // half-typed number such as "-" has no value yet; headerBoxLeft stores them.
        const bool numeric = f >= 0 && doc.rs->fieldType(f) < 6;
        if (!numeric)
            doc.setHeader(column, text);
    }
    txtFields[index]->setProperty("changed", true);
    // Tells the document that its number was entered by the user.
    if (index == 1)
        doc.numberTyped = true;
    // Boxes 12 and 14 to 16 take input without marking the document as changed.
    if (index <= 11 || index == 13 || index >= 17)
        SetChanged(true);
}

// Finishes a box when it is left: the text is tidied, checked if its column holds a number,
// stored, and passed on to the totals. It also runs when nothing was changed, which is why the
// earlier value goes along to totalsBoxLeft.
void Invoice::headerBoxLeft(int index)
{
    const QString column = m_boxColumns.value(index);
    if (!doc.loaded || column.isEmpty() || isDateBox(index))
        return;
    try {
        QLineEdit *e = txtFields[index];
        // The value has to be read before setHeader replaces it, or totalsBoxLeft would have
        // nothing to compare the new one with.
        const double before = doc.headerNumber(column);
        const int f = doc.rs->fieldIndex(column);
        const bool numeric = f >= 0 && doc.rs->fieldType(f) < 6;
        QString t = e->text();
        if (index == 1)
            t = t.trimmed();
        if (numeric) {
            // A number box never stays empty or unreadable: a blank one becomes 0 silently, and a
            // text such as "abc" becomes 0 with a beep. The corrected text is shown in the box
            // before the value is stored.
            if (t.trimmed().isEmpty()) {
                t = QStringLiteral("0");
            } else if (!modFunctions::IsNumeric(t)) {
                QApplication::beep();
                t = QStringLiteral("0");
            }
            if (e->text() != t)
                e->setText(t);
            doc.setHeader(column, modFunctions::NumericValue(t));
        } else {
            // A text of nothing but spaces is stored as an empty one.
            if (t.trimmed().isEmpty())
                t.clear();
            doc.setHeader(column, t);
        }
        // An empty order number also gives up the link to the order: the key is set to -1, so the
        // header does not keep pointing at an order it no longer names.
        if (index == 22 && t.isEmpty())
            doc.setHeader(QStringLiteral("OrdKey"), -1);
        totalsBoxLeft(index, before);
        e->setProperty("changed", false);
    } catch (const std::exception &ex) {
        showError(QString::fromUtf8(ex.what()), QStringLiteral("Invoice txtFields_Validate"));
    }
}

// Handles a choice in the terms combo, whether picked by the user or forced by comboLeftWithText.
// In the second case m_typedText holds the text that matched no entry, and it goes along as the
// start of a new record.
void Invoice::termsChosen()
{
    const std::optional<DocumentKind> documentKind = documentKindFromName(pbRegim);
    if (!doc.reacting)
        return;
    int key = int(doc.headerNumber(QStringLiteral("TermPkey")));
    // The typed text is taken out and cleared before the call, so it serves one choice only, even
    // when the call ends in an error.
    const QString typed = m_typedText;
    m_typedText.clear();
    try {
        const int chosen = documentKind == DocumentKind::SaleReceipt
            ? Module1::AddNewPaymentMethodFromCombo(cmbPaymentTerms, key, typed)
            : Module1::AddNewPaymentTermFromCombo(cmbPaymentTerms, key, typed);
        // Key and text are stored together, because the header keeps both TermPkey and Terms. A
        // result of 0 or less leaves them as they were.
        if (chosen > 0) {
            doc.setHeader(QStringLiteral("TermPkey"), chosen);
            doc.setHeader(QStringLiteral("Terms"), cmbPaymentTerms->currentText());
        }
        SetChanged(true);
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()), QStringLiteral("Invoice PaymentTerms"));
    }
}

// Works like termsChosen for the shipping method: the typed text is cleared before the call, so a
// failed call does not leave it behind for the next choice. Here only the key is stored, as no
// text goes with it.
void Invoice::shipViaChosen()
{
    if (!doc.reacting)
        return;
    int key = int(doc.headerNumber(QStringLiteral("ShipMethod")));
    const QString typed = m_typedText;
    m_typedText.clear();
    try {
        doc.setHeader(QStringLiteral("ShipMethod"), Module1::AddNewShipMethodFromCombo(cmbShipVia, key, typed));
        SetChanged(true);
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()), QStringLiteral("Invoice cmbShipVia"));
    }
}

// Leaving the terms or ship-via combo with a text that matches no entry: the
// text is kept for a new record and the first entry is chosen (with only
// "<Add new>" listed, its editor opens with the text).
void Invoice::comboLeftWithText(QComboBox *combo)
{
    const QString text = combo->currentText();
    // Nothing is done for an empty text or for one that names an entry, with case ignored. The
    // handlers for typing have already stored the key of such an entry.
    if (!doc.reacting || text.isEmpty() || combo->count() == 0 || combo->findText(text, Qt::MatchFixedString) >= 0)
        return;
    // The text has to be kept before the selection changes, because choosing the first entry
    // replaces what stands in the edit field.
    m_typedText = text;
    // setCurrentIndex does not send activated, so the handler for the choice is called directly
    // afterwards.
    combo->setCurrentIndex(0);
    if (combo == cmbShipVia)
        shipViaChosen();
    else
        termsChosen();
}

// Opens the calendar below a date box and stores the day taken. It serves the buttons beside the
// boxes as well as typing and double clicks caught by the event filter. A box that is hidden for
// the kind of document gets no calendar.
void Invoice::pickDate(int index)
{
    QLineEdit *e = txtFields.value(index);
    if (!e || !e->isVisible())
        return;
    Calendar c(this);
    const QVariant v = doc.header(m_boxColumns.value(index));
    // A document without this date starts the calendar at today; the date is stored only if the
    // user takes it.
    c.setTekDate(v.isNull() ? QVariant(QDate::currentDate()) : v);
    c.move(e->mapToGlobal(QPoint(0, e->height())));
    c.exec();
    // The date shown taken again changes nothing, as a box left unchanged.
    if (c.flag && (v.isNull() || v.toDate() != c.TekDate())) {
        // The date is stored with the time set to midnight. The box is not written here:
        // showHeader formats it from the header, so the two cannot differ.
        doc.setHeader(m_boxColumns.value(index), QDateTime(c.TekDate(), QTime(0, 0)));
        showHeader();
        SetChanged(true);
    }
}

// The one place that records whether there are unsaved changes and sets the commands to match.
// Right after an edit, saving is possible, while payments, e-mail and printing are off; after a
// save it is the other way round. For a new document without a key, printing and preview stay off
// even when nothing was changed. doc also reports its own changes here through its changedState
// callback.
void Invoice::SetChanged(bool changed)
{
    doc.changed = changed;
    cmdUpdate->setEnabled(changed);
    mnuSave->setEnabled(changed);
    // A sales receipt has no HTML page, so it can neither be e-mailed nor
    // saved as one.
    const bool page = documentKindFromName(pbRegim) != DocumentKind::SaleReceipt;
    cmdPaid->setEnabled(!changed);
    mnuPaid->setEnabled(!changed);
    cmdEmail->setEnabled(!changed && page);
    mnuEmail->setEnabled(!changed && page);
    // What is printed, previewed and written to a file is the stored
    // document: a new one has none before its first save.
    const bool stored = !changed && pbInvKey > 0;
    for (QPushButton *b : {cmdXML, cmdPrint, cmdPreview})
        b->setEnabled(stored);
    for (QAction *a : {mnuPrint, mnuPreview})
        a->setEnabled(stored);
    mnuSaveAsHtml->setEnabled(stored && page);
}

// Sets the focus when the window is first shown and leaves it alone later, unless force is given.
// m_firstActivation turns true once that has happened. With a locked customer the focus goes to
// the document number, since a disabled box cannot take it.
void Invoice::SetInitialFocus(bool force)
{
    if (m_firstActivation && !force)
        return;
    m_firstActivation = true;
    if (txtCustomNomer->isVisible() && txtCustomNomer->isEnabled())
        txtCustomNomer->setFocus();
    else
        txtFields[1]->setFocus();
}

// ---- commands -------------------------------------------------------------------

void Invoice::showError(const QString &text, const QString &title)
{
    // The wait cursor is taken off first, so the user does not get the message with a busy
    // pointer.
    QGuiApplication::restoreOverrideCursor();
    Dialogs::MsgBox(text, Dialogs::Critical, title);
}

// The button, the menu entry and F5 come here. The test of the button covers a customer that has
// been locked since the window was opened.
void Invoice::cmdCustomer_Click()
{
    if (!cmdCustomer->isEnabled())
        return;
    try {
        // A picker set from outside takes precedence over the plain list in this file. Both have
        // the same form: they take the parent and the current key and return the new key, or 0 or
        // less when nothing was chosen.
        const CustomerPicker picker = customerPicker ? customerPicker : CustomerPicker(&plainCustomerChooser);
        const int key = picker(this, int(doc.headerNumber(QStringLiteral("Customer"))));
        if (key <= 0)
            return;
        // The document takes the customer first; customerTaken then only shows and applies what
        // came with it.
        doc.customerChosen(key);
        customerTaken();
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()), QStringLiteral("Invoice "));
    }
}

// A customer just taken into the header, typed or picked: the boxes and
// lists show what it brought (its number, currency, payment terms and tax
// item), and its tax code acts as the user's choice of it would.
void Invoice::customerTaken()
{
    txtCustomNomer->setText(doc.customerNumber);
    m_customerOnEntry = doc.customerNumber;
    selectByKey(cmbCurrency, QStringLiteral("CurrKey"));
    selectByKey(cmbPaymentTerms, QStringLiteral("TermPkey"));
    selectByKey(cmbTax[1], QStringLiteral("TaxCode"));
    // The tax code may change the totals, so it is applied before the lines are read again and the
    // header is shown.
    customerTaxCodeTaken();
    // The customer's currency converted the prices already entered.
    m_model->reload();
    showHeader();
}

// The customer's tax code, just taken into the header, shows in its combo
// and acts as the user's choice of it would: a taxed code ticks "Calc Tax",
// "Non" clears it, and the totals follow.
void Invoice::customerTaxCodeTaken()
{
    selectByKey(cmbTaxCustomer, QStringLiteral("TaxCodeCust"));
    const int at = cmbTaxCustomer->currentIndex();
    // Without an entry for the tax code, or with "<Add new>" selected, there is no code to act on,
    // and the tax switches stay as they are.
    if (at < 0 || cmbTaxCustomer->currentText() == Module1::AddNewEntry)
        return;
    // isVisibleTo tells whether the check box would show once the window does. isVisible would
    // give false while Form_Load runs, because the window is not on the screen yet.
    customerTaxCodeChosen(doc, cmbTaxCustomer->itemData(at).toInt(), cmbTaxCustomer->currentText(),
                          chkFields[5]->isVisibleTo(this));
    Recalculate();
}

// The button, the menu entry and F9 all come here. An open cell is committed before the tests,
// because that edit may be the only change there is and the Save button is enabled only by a
// change.
void Invoice::cmdUpdate_Click()
{
    // What is typed into an open cell is part of what is saved.
    CellEditing::commitOpenEditor(grdDataGrid);
    // Rights are checked here, whatever reached the command.
    if (!doc.saveAllowed || !cmdUpdate->isVisible() || !cmdUpdate->isEnabled())
        return;
    if (save)
        save(this);
}

void Invoice::addRow()
{
    CellEditing::commitOpenEditor(grdDataGrid);
    if (!cmdAdd->isVisible() || !grdDataGrid->isVisible())
        return;
    // Without a current cell the row is -1, and the search starts at the first line.
    const int current = std::max(0, grdDataGrid->currentIndex().row());
    for (int r = current; r < doc.lineCount(); ++r) {
        // A line is blank when it has neither a product key nor a product code. Other contents,
        // such as a description alone, do not make it a used line.
        const bool blank = Module1::NzDouble(doc.lineValue(r, QStringLiteral("ProductKey"))) <= 0
            && doc.lineValue(r, QStringLiteral("ProductCode")).toString().trimmed().isEmpty();
        if (blank) {
            grdDataGrid->setCurrentIndex(m_model->index(r, LineCol::ProductCode));
            grdDataGrid->setFocus();
            return;
        }
    }
    cmdAdd_Click();
}

// Decides where the cursor goes after a cell editor has closed. Normally it returns to the edited
// line, on the quantity if the model asks for it. It stays put if the user clicked on another line
// or a command has moved it in the meantime.
void Invoice::afterGridEdit()
{
    const int row = m_model->lastEditedRow();
    if (row < 0)
        return;
    const bool toQuantity = m_model->moveToQuantity();
    // Where the edit left the cursor (nowhere when the lines were re-read).
    const QModelIndex left = grdDataGrid->currentIndex();
    // Row and column are kept as plain numbers because a model index may no longer be valid when
    // the queued call runs.
    const int leftRow = left.row(), leftColumn = left.column();
    // Once the cursor has settled, a check waiting on a line the user left
    // (a cell of another line was typed into) runs.
    const auto checkLeftLine = [this] {
        // The check is queued and not called directly, so that the view can finish closing its
        // editor first.
        if (doc.stockCheckWaiting >= 0)
            QMetaObject::invokeMethod(this, [this] { stockCheckOnLeaving(); }, Qt::QueuedConnection);
    };
    // The edit ended on another line (a click there): the cursor stays there.
    if (leftRow >= 0 && leftRow != row) {
        checkLeftLine();
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, row, toQuantity, leftRow, leftColumn] {
            // A command run since the edit ended (Add row, F2) placed the
            // cursor where the user goes next: it stays there.
            const QModelIndex now = grdDataGrid->currentIndex();
            if (now.isValid() && (now.row() != leftRow || now.column() != leftColumn))
                return;
            const int column = toQuantity ? int(LineCol::Quantity) : leftColumn;
            // The lines may have been read again or become fewer since the edit, so the row is
            // tested against the current count.
            if (row < m_model->rowCount())
                grdDataGrid->setCurrentIndex(m_model->index(row, column < 0 ? LineCol::ProductCode : column));
        },
        Qt::QueuedConnection);
    // Queued calls to the same object run in the order they were posted, so this check finds the
    // cursor where the call above has put it.
    checkLeftLine();
}

// Handles the window's keys. Qt calls it for keys that reach the window, and the event filter
// calls it directly for function keys pressed in a filtered control. Where a key stands for a
// button, the button must be visible and enabled; addRow and cmdUpdate_Click make that test
// themselves.
void Invoice::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape goes through close(), so closeEvent gets the chance to ask about unsaved changes
        // and to store the window's place.
        close();
        return;
    case Qt::Key_F2:
        addRow();
        return;
    case Qt::Key_F5:
        if (cmdCustomer->isVisible() && cmdCustomer->isEnabled())
            cmdCustomer_Click();
        return;
    case Qt::Key_F9:
        cmdUpdate_Click();
        return;
    case Qt::Key_F3:
        if (cmdPrint->isVisible() && cmdPrint->isEnabled())
            cmdPrint_Click();
        return;
    case Qt::Key_F11:
        if (cmdEmail->isVisible() && cmdEmail->isEnabled())
            cmdEmail_Click();
        return;
    case Qt::Key_F4:
    case Qt::Key_F6:
    case Qt::Key_F7:
    case Qt::Key_F8:
    case Qt::Key_F12:
        // These keys belong to the line commands. A key that they do not use goes on to the
        // dialog's own handling.
        if (lineCommandKey(event->key()))
            return;
        QDialog::keyPressEvent(event);
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// The payments of the document; when they changed, the paid amount is read
// again and the document recalculated.
void Invoice::cmdPaid_Click()
{
    const std::optional<DocumentKind> documentKind = documentKindFromName(pbRegim);
    if (!cmdPaid->isEnabled())
        return;
    try {
        PaymentInv window(this);
        // The same payments window serves orders and the other kinds; pbRegim tells it which
        // payments to work with. Its inputs have to be set before its Form_Load, and when that
        // returns false the window is not opened.
        window.pbRegim = documentKind == DocumentKind::Order ? QStringLiteral("PaymentOrd") : QStringLiteral("Payment");
        window.pbInvKey = pbInvKey;
        window.pbInvNomer = pbInvNomer.isEmpty() ? doc.headerText(QStringLiteral("InvNomer")) : pbInvNomer;
        window.pbCustomer = int(doc.headerNumber(QStringLiteral("Customer")));
        window.pbNeedSave = false;
        window.pbCurrKey = int(doc.headerNumber(QStringLiteral("CurrKey")));
        window.pbExchangeRate = doc.headerNumber(QStringLiteral("ExchangeRate"));
        if (!window.Form_Load())
            return;
        window.exec();
        if (window.pbNeedSave) {
            // The state is noted before recalculating, because the new balance may mark the
            // document as changed. Only a document without unsaved edits of its own may have its
            // balance written straight away; otherwise the balance waits for the next save.
            const bool wasChanged = doc.changed;
            doc.refreshPaid();
            txtPaid->setText(Money::amountText(doc.paidAmount, QLocale(QLocale::English)));
            Recalculate();
            if (doc.paidAmount != 0) {
                // A paid document keeps its customer.
                doc.customerLocked = true;
                for (QWidget *w2 : std::initializer_list<QWidget *>{txtCustomNomer, cmdCustomer})
                    w2->setEnabled(false);
                mnuCustomerList->setEnabled(false);
                StatusBar1->setText(doc.paidStatusLine());
            }
            // The payments are stored already and change only what is paid:
            // the stored balance due follows them, and a document that had no
            // unsaved change still has none (closing it asks nothing).
            if (!wasChanged && pbInvKey > 0) {
                // Written only while no other workstation changed the
                // document (its next save is refused then).
                DocumentRevision::writeOwn(*Module1::RequireConnection(), doc.kind().kind, pbInvKey, *doc.rs,
                                           QStringLiteral("BalanceDue=?"), {doc.headerNumber(QStringLiteral("BalanceDue"))});
                // The new balance is stored at this point, so the mark left by recalculating is
                // taken back and the commands for stored documents are enabled again.
                SetChanged(false);
            }
        }
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

// The invoices made from a stored sales order.
void Invoice::cmdSold_Click()
{
    const std::optional<DocumentKind> documentKind = documentKindFromName(pbRegim);
    try {
        PaymentInv window(this);
        // The payments window is used here as a list of sales: "Sold" is passed for an order, and
        // an empty text for any other kind.
        window.pbRegim = documentKind == DocumentKind::Order ? QStringLiteral("Sold") : QString();
        window.pbInvKey = pbInvKey;
        window.pbInvNomer = doc.headerText(QStringLiteral("InvNomer"));
        window.pbCustomer = int(doc.headerNumber(QStringLiteral("Customer")));
        window.pbNeedSave = false;
        if (!window.Form_Load())
            return;
        // Deleting and editing belong to the payments use of this window, so both buttons are
        // hidden before it opens.
        window.cmdDelete->hide();
        window.cmdEdit->hide();
        window.exec();
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::OkOnly, QStringLiteral("Invoice cmdSold"));
    }
}

// Leaving the location box: a blank text clears the location; a text that
// names no location asks whether to enter the new location in full ("New
// Location") or to add it by its name alone ("Quick Add").
void Invoice::locationLeftWithText()
{
    const QString text = cmbWarehouse->currentText().trimmed();
    if (text.isEmpty()) {
        doc.setHeader(QStringLiteral("Warehouse"), 0);
        return;
    }
    // A text that matches a listed location, with case ignored, needs no question. With reacting
    // off the program itself is changing the combo, and no question may come up then.
    if (!doc.reacting || cmbWarehouse->findText(text, Qt::MatchFixedString) >= 0)
        return;
    const QString newLocation = QStringLiteral("New Location");
    const QString quickAdd = QStringLiteral("Quick Add");
    Dialogs::Request question;
    question.text = QStringLiteral("Location is not in the Location list. To automatically add Location click Quick "
                                   "Add. To enter the detailed Location information click New Location");
    question.title = QStringLiteral("Yes or No");
    question.buttons = Dialogs::YesNoCancel; // Yes: New Location, No: Quick Add, Cancel: closed
    question.icon = Dialogs::Question;
    // The function passed in shows the question with its own button texts and translates the
    // button pressed: New Location becomes Yes, Quick Add becomes No, and closing the box becomes
    // Cancel.
    const Dialogs::Answer answer = Dialogs::Ask(question, [&] {
        QMessageBox box(QMessageBox::Question, question.title, question.text, QMessageBox::NoButton, this);
        QPushButton *full = box.addButton(newLocation, QMessageBox::YesRole);
        QPushButton *quick = box.addButton(quickAdd, QMessageBox::NoRole);
        // The Cancel button is not shown but has to exist: it gives Escape and the close box a
        // button to stand for, so the question can be left without choosing either way.
        box.addButton(QMessageBox::Cancel)->hide();
        box.setEscapeButton(QMessageBox::Cancel);
        box.exec();
        Dialogs::Answer a;
        a.result = box.clickedButton() == full ? Dialogs::Yes : box.clickedButton() == quick ? Dialogs::No : Dialogs::Cancel;
        return a;
    });
    const bool was = doc.reacting;
    try {
        int key = 0;
        if (answer.result == Dialogs::Yes) {
            // The location editor, its name box preset with the typed text.
            Module1::FillWarehouseCombo(cmbWarehouse, 0, false);
            // The last entry of the refilled list is "<Add new>". Making it current is what a user
            // would do to add a location, and the call below then acts on it.
            cmbWarehouse->setCurrentIndex(cmbWarehouse->count() - 1);
            int current = int(doc.headerNumber(QStringLiteral("Warehouse")));
            key = Module1::AddNewWarehouseFromCombo(cmbWarehouse, current, 0, text);
        } else if (answer.result == Dialogs::No) {
            // Quick Add needs no further input. The list is filled again afterwards so that it
            // contains the location just added and can select it.
            key = Module1::FindOrAddWarehouseKey(text);
            Module1::FillWarehouseCombo(cmbWarehouse, 0, false);
        }
        // From here on the program changes the combo itself, so its handlers are kept quiet until
        // the flag returns to its earlier state at the end, also after an error.
        doc.reacting = false;
        if (key > 0) {
            doc.setHeader(QStringLiteral("Warehouse"), key);
            doc.locationChosen = true;
            selectByKey(cmbWarehouse, QStringLiteral("Warehouse"));
            SetChanged(true);
        } else {
            // No location came of it: the combo returns to the header's location, its text is
            // cleared and the header stays as it was.
            selectByKey(cmbWarehouse, QStringLiteral("Warehouse"));
            if (cmbWarehouse->lineEdit())
                cmbWarehouse->lineEdit()->clear();
            // The focus is just leaving the combo, and setting it now would be undone by that
            // move. The timer brings it back once the event is finished, and with the combo as its
            // context it does not fire after the combo is gone.
            QTimer::singleShot(0, cmbWarehouse, [this] { cmbWarehouse->setFocus(); });
        }
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()), QStringLiteral("Invoice cmbWarehouse"));
    }
    doc.reacting = was;
}

// Sees the events of the boxes, combos and the grid before they do. Returning true swallows an
// event; the others go on to the control. It handles function keys, pasted addresses, the date
// picker, links in the note, and what happens when the focus comes or goes. The grid's viewport is
// dealt with first and separately.
bool Invoice::eventFilter(QObject *watched, QEvent *event)
{
    if (grdDataGrid && watched == grdDataGrid->viewport()) {
        // A cell editor opening (by typing or a double click) hides the
        // digit button, which would otherwise cover what is typed.
        if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent *>(event)->child()->isWidgetType() && pickLists)
            pickLists->cmdDigits->hide();
        return false;
    }
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The window sees its function keys before its controls.
        // F4 in the sales-order box takes an order in.
        if (key->key() == Qt::Key_F4 && edit && edit == txtFields.value(22)) {
            cmdSOrder_Click();
            return true;
        }
        // The window's own handling runs and the event is swallowed, so the control does not react
        // to the same key as well. Otherwise F4, for one, would also open the list of a combo.
        if (key->key() == Qt::Key_F2 || key->key() == Qt::Key_F5 || key->key() == Qt::Key_F9
            || key->key() == Qt::Key_F4 || key->key() == Qt::Key_F6 || key->key() == Qt::Key_F7
            || key->key() == Qt::Key_F8 || key->key() == Qt::Key_F12 || key->key() == Qt::Key_F11 || key->key() == Qt::Key_F3) {
            keyPressEvent(key);
            return true;
        }
        // A typed character in a totals check box recalculates the
        // document and sets the tax 1 rate box by "Calc Tax". Tab and
        // Shift+Tab only move on to the next box: passing through a check
        // box changes nothing.
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (auto *box = qobject_cast<QCheckBox *>(watched);
            box && !tab && !key->text().isEmpty() && chkFields.key(box, -1) >= 0 && doc.loaded && doc.reacting) {
            chkFields_KeyPress();
        }
        // A multi-line address pasted into the first address line.
        if (edit && key->matches(QKeySequence::Paste) && (edit == txtFields.value(28) || edit == txtFields.value(5))) {
            // A text box holds a single line, so a pasted address would lose its line structure. A
            // clipboard with line breaks is therefore split over the address boxes, while a text
            // of one line is pasted in the usual way.
            const QString clip = QGuiApplication::clipboard()->text();
            if (clip.contains(QLatin1Char('\n')) || clip.contains(QLatin1Char('\r'))) {
                headerBoxEdited(edit == txtFields.value(28) ? 28 : 5, clip);
                return true;
            }
        }
        // In a date box any printable key or Delete opens the date picker.
        const bool typing = (!key->text().isEmpty() && key->text().at(0).isPrint()) || key->key() == Qt::Key_Delete;
        // Keys pressed together with Ctrl are left to the box, so copying a date still works. The
        // lookup gives -1 for a text box that is not a header box, and that is no date box.
        if (edit && isDateBox(txtFields.key(edit, -1)) && typing && !(key->modifiers() & Qt::ControlModifier)) {
            pickDate(txtFields.key(edit));
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonDblClick && edit) {
        // The customer number box and other text boxes outside the header map give -1 here and
        // match none of the cases below.
        const int index = txtFields.key(edit, -1);
        if (isDateBox(index)) {
            pickDate(index);
            return true;
        }
        // A note holding a web address opens it with the desktop's browser;
        // nothing else in a record is ever run or opened.
        QString url;
        if (index == 2 && edit->text().contains(QLatin1String("https:")) && isOpenableWebLink(edit->text(), &url)) {
            QDesktopServices::openUrl(QUrl(url));
            return true;
        }
    } else if (event->type() == QEvent::FocusIn) {
        if (watched == cmbPaymentTerms || watched == cmbShipVia)
            m_typedText.clear();
        // The text present on entering the box is kept, so that leaving it can tell a typed number
        // from one that was only passed over.
        if (watched == txtCustomNomer)
            m_customerOnEntry = txtCustomNomer->text();
        auto *w = qobject_cast<QWidget *>(watched);
        const int index = edit ? txtFields.key(edit, -1) : -1;
        // The control with the focus gets a cyan background. The status combo is left out because
        // its colour shows the status; the template combo and boxes 13, 17 and 18 are left out as
        // well.
        if (w && watched != cmbStatus && watched != cmbTemplate && index != 13 && index != 17 && index != 18
            && (edit || qobject_cast<QComboBox *>(watched))) {
            QPalette p = w->palette();
            p.setColor(QPalette::Base, lightCyan);
            w->setPalette(p);
        }
    } else if (event->type() == QEvent::FocusOut) {
        if (watched == cmbPaymentTerms || watched == cmbShipVia)
            comboLeftWithText(static_cast<QComboBox *>(watched));
        if (watched == cmbWarehouse)
            locationLeftWithText();
        auto *w = qobject_cast<QWidget *>(watched);
        // Leaving a control turns its background white again. The status combo is skipped here
        // too, or it would lose the colour of its status.
        if (w && watched != cmbStatus && (edit || qobject_cast<QComboBox *>(watched))) {
            QPalette p = w->palette();
            p.setColor(QPalette::Base, Qt::white);
            w->setPalette(p);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Runs for each way of closing the window that goes through close(). The user may refuse while
// there are unsaved changes, and nothing is stored then; otherwise the tax defaults and the
// window's place are kept for the next time.
void Invoice::closeEvent(QCloseEvent *event)
{
    CellEditing::commitOpenEditor(grdDataGrid);
    // An open cell was committed just before, so a last typed value counts as a change here. The
    // question is asked only if the Save button is visible: a user who may not save has nothing to
    // go back for.
    if (doc.changed && cmdUpdate->isVisible() && !Module1::ConfirmCloseWithoutSave()) {
        event->ignore();
        return;
    }
    SaveTaxDefaults();
    // The geometry of a minimised window is not a place to open at next time, so the earlier
    // settings are kept. The values are stored in twips, which Form_Load turns back into pixels.
    if (!isMinimized()) {
        const QRect g = geometry();
        UserStore::SaveSetting(QStringLiteral("Settings"), pbRegim + QLatin1String("Top"), QString::number(Twips::fromPixels(g.y())));
        UserStore::SaveSetting(QStringLiteral("Settings"), pbRegim + QLatin1String("Left"), QString::number(Twips::fromPixels(g.x())));
        UserStore::SaveSetting(QStringLiteral("Settings"), pbRegim + QLatin1String("Width"), QString::number(Twips::fromPixels(g.width())));
        UserStore::SaveSetting(QStringLiteral("Settings"), pbRegim + QLatin1String("Height"), QString::number(Twips::fromPixels(g.height())));
    }
    // Form_Load treats a window with pbNew set and a positive pbCustomer as a new document for
    // that customer. Both are reset, so that loading this window again does not repeat it.
    pbNew = false;
    pbCustomer = -1;
    event->accept();
}

#include "moc_Invoice.cpp"
