/*
 * Shows and edits one purchase order: a header, a grid of lines and a block of totals, all built
 * by hand in build(). The order itself lives in the member doc; boxes, combos and grid write into
 * it, and showHeader, showTotals and m_model->reload() bring its values back to the screen.
 * Form_Load must succeed before the window is shown, because it loads doc and then fills the
 * controls. The flags EditsTracked and FormReady tell a user's edit from the program's own
 * filling, and SetChanged turns Save and the output commands on and off in opposite directions.
 * Saving, the XML files, payments and item lists are handed to helper objects or modal windows,
 * after which the display is refreshed.
 */
#include "purchasing/ui/POrder.h"
#include "core/ui/CellEditing.h"
#include "core/ui/FunctionKeys.h"
#include "platform/ui/FlowLayout.h"
#include "platform/ui/ScreenFit.h"

#include "core/Lookups.h"
#include "core/Module1.h"
#include "core/Money.h"
#include "core/Session.h"
#include "core/TextRoutines.h"
#include "core/Twips.h"
#include "core/modFunctions.h"
#include "core/ui/Calendar.h"
#include "core/ui/FindPrompt.h"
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
#include "purchasing/POrderSave.h"
#include "purchasing/PurchaseXmlLoad.h"
#include "rendering/DocumentXml.h"
#include "purchasing/ui/POrderLineModel.h"
#include "sales/SalesLineCommands.h"
#include "payments/ui/PaymentInv.h"
#include "sales/ui/LinePickLists.h"
#include "sales/ui/SalesLineModel.h"
#include "templates/ui/TemplateCombo.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMenuBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

using namespace Purchasing;

namespace porder_ui {

// Background of the header control that has the focus; eventFilter sets it on FocusIn and puts
// white back on FocusOut.
const QColor poKFocusColour(192, 255, 255);
const QColor poKPadClosedColour(192, 192, 255);

// Reads the exception text as UTF-8, so that accented or non-Latin letters in a message survive
// the way into a message box.
QString poWhat(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// Box 3 is the order date, 25 the date received and 26 the expected date. These boxes are not
// parsed when left: headerBoxLeft skips them, and pickDate writes a chosen date to the document as
// a real date value.
bool poIsDateBox(int index)
{
    return index == 3 || index == 25 || index == 26;
}

// Boxes the totals fill: shown, never typed into.
bool poIsTotalsBox(int index)
{
    // 13 is the subtotal, 17 the total, 18 the received amount and 19 the balance due. The
    // discount (12) and the two taxes (16 and 23) are also refreshed with the totals, but they
    // accept typing and so are not listed here.
    return index == 13 || index == 17 || index == 18 || index == 19;
}

// The English locale fixes the separators whatever the computer's regional settings are.
// headerBoxLeft depends on this: it drops commas before it reads a number, which would spoil an
// amount written with a decimal comma.
QString poMoney(double v)
{
    return Money::amountText(v, QLocale(QLocale::English));
}

// Keeps one digit pad state per window, keyed by the window's address and created on first use.
// Use the returned reference at once and don't store it, since adding another window's entry may
// move the values in the hash. The destructor resets the entry, because a later window can get the
// same address.
Sales::DigitPad &poPadOf(const POrder *w)
{
    static QHash<const POrder *, Sales::DigitPad> pads;
    return pads[w];
}

}

using namespace porder_ui;

// Builds the controls first and then gives the document its callbacks, because SetChanged works on
// buttons that build() creates. The callbacks let doc ask questions and report changes without
// knowing about widgets; they capture this window, so they are valid only as long as it lives.
POrder::POrder(QWidget *parent) : QDialog(parent)
{
    // A window larger than a small screen is shrunk onto it when shown.
    ScreenFit::install(this);
    setObjectName(QStringLiteral("POrder"));
    setWindowTitle(QStringLiteral("Purchase Order"));
    // Closing must not delete the window: mnuSeparatePO_Click creates one on the stack and reads
    // its pbNeedSave after exec() has returned.
    setAttribute(Qt::WA_DeleteOnClose, false);
    build();
    doc.changedState = [this](bool changed) { SetChanged(changed); };
    doc.message = [this](const QString &text, const QString &title) { Dialogs::MsgBox(text, Dialogs::OkOnly, title); };
    // The second button, No, is the default, so pressing Enter by habit does not delete a whole
    // group.
    doc.askDeleteGroup = [] {
        return Dialogs::MsgBox(QStringLiteral("Delete this group and all of its member items from the transaction?"),
                               Dialogs::YesNo | Dialogs::Question | Dialogs::DefaultButton2, QStringLiteral("Delete"))
            == Dialogs::Yes;
    };
    // Opens the quick entry window with what was typed and returns the key of the new vendor, or
    // -1 when the entry was not confirmed.
    doc.quickAddVendor = [this](const QString &typed) {
        frmQuickAddCust q(this);
        q.pbRegim = QStringLiteral("Vendor");
        q.pbCustomerPhone = typed;
        q.Form_Load();
        q.move(mapToGlobal(QPoint(Twips::toPixels(50), Twips::toPixels(650))));
        q.exec();
        return q.pbOK ? q.pbCustomerKey : -1;
    };
}

POrder::~POrder()
{
    // The controls outlive the document while the dialog base goes: nothing
    // they signal may reach it any more (hiding the window ends an edit).
    m_closing = true;
    // The lambdas were connected with this window as their context, so disconnecting by receiver
    // removes them too. Event filters are not signals and stay installed; for those, eventFilter
    // tests m_closing.
    for (QObject *child : findChildren<QObject *>())
        child->disconnect(this);
    // Clears the pad state kept under this address, so that a new window created at the same place
    // starts with an empty pad.
    poPadOf(this) = {};
}

// ---- building -------------------------------------------------------------------

QLineEdit *POrder::box(int index, const QString &column, QWidget *parent)
{
    // Creates a header box and registers it twice: by number in txtFields and, if it has a column,
    // in m_boxColumns. showHeader, headerBoxLeft and saveOrder work from these two maps, so a box
    // added here with a column is shown and stored without further code. An empty column makes a
    // box that is display only.
    auto *e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("txtFields(%1)").arg(index));
    e->setAccessibleName(e->objectName());
    txtFields.insert(index, e);
    if (!column.isEmpty())
        m_boxColumns.insert(index, column);
    // Read-only alone would still let Tab stop here; NoFocus takes the computed boxes out of the
    // tab order as well.
    if (poIsTotalsBox(index)) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    if (index >= 11 && index <= 24 && !poIsDateBox(index))
        e->setAlignment(Qt::AlignRight);
    e->installEventFilter(this);
    connect(e, &QLineEdit::editingFinished, this, [this, index] { headerBoxLeft(index); });
    // textEdited is sent for typing but not for setText, so showHeader can fill the boxes without
    // marking the order as changed. editingFinished comes on Enter and again on losing the focus,
    // and headerBoxLeft copes with the repeat by comparing values.
    connect(e, &QLineEdit::textEdited, this, [this, index] { headerBoxEdited(index); });
    return e;
}

QLabel *POrder::label(int index, const QString &caption, QWidget *parent)
{
    // Labels are registered by number as well, so that saveOrder can look up a caption to send
    // along with a box's text.
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QStringLiteral("lblLabels(%1)").arg(index));
    lblLabels.insert(index, l);
    return l;
}

// The order of the steps matters. The menus come first because the layout and the grid's editing
// helper take menuBar, header and totals must exist before their combos and check boxes are
// connected, and the connections come after the widgets they name.
void POrder::build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 0, 4, 2);
    outer->setSpacing(3);
    buildMenus();
    outer->setMenuBar(menuBar);

    // Command bar (Picture3): a row that wraps onto a second one in a
    // narrow window, so that every command stays in sight.
    auto *bar = new FlowLayout(nullptr, 6, 3);
    lblCaption = new QLabel(QStringLiteral("Purchase Order"), this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    QFont cf = lblCaption->font();
    cf.setPointSize(14);
    cf.setBold(true);
    lblCaption->setFont(cf);
    bar->addWidget(lblCaption);
    cmbStatus = new QComboBox(this);
    cmbStatus->setObjectName(QStringLiteral("cmbStatus"));
    cmbStatus->setAutoFillBackground(true);
    bar->addWidget(cmbStatus);
    cmbTemplate = new QComboBox(this);
    cmbTemplate->setObjectName(QStringLiteral("cmbTemplate"));
    cmbTemplate->setMinimumContentsLength(12);
    bar->addWidget(cmbTemplate);
    optTemplate = new QRadioButton(QStringLiteral("Template"), this);
    optTemplate->setObjectName(QStringLiteral("optTemplate"));
    optSimple = new QRadioButton(QStringLiteral("Simple"), this);
    optSimple->setObjectName(QStringLiteral("optSimple"));
    bar->addWidget(optTemplate);
    bar->addWidget(optSimple);
    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // In a dialog a push button is an auto default button unless told otherwise, and Enter in
        // a header box would then press one. Enter should just finish the box.
        b->setAutoDefault(false);
        return b;
    };
    cmdClose = button("cmdClose", QStringLiteral("&Close"));
    cmdUpdate = button("cmdUpdate", QStringLiteral("&Save, F9"));
    cmdPrint = button("cmdPrint", QStringLiteral("&Print, F3"));
    cmdEmail = button("cmdEmail", QStringLiteral("E&mail"));
    cmdOptions = button("cmdOptions", QStringLiteral("&Options"));
    cmdTemplate = button("cmdTemplate", QStringLiteral("&Template"));
    cmdPreview = button("cmdPreview", QStringLiteral("Previe&w"));
    cmdXML = button("cmdXML", QStringLiteral("Save &XML"));
    cmdLoadXML = button("cmdLoadXML", QStringLiteral("&Load from XML file"));
    for (QPushButton *b : {cmdClose, cmdUpdate, cmdPrint, cmdEmail, cmdOptions, cmdTemplate, cmdPreview, cmdXML, cmdLoadXML})
        bar->addWidget(b);
    // The button stays visible but disabled when no template designer is available.
    cmdTemplate->setEnabled(Module1::TemplateDesignerAvailable());
    // A file is written only from the stored order without unsaved changes.
    cmdXML->setEnabled(false);
    // The filter gives the combo the focus colour and passes its function keys on to the window.
    cmbTemplate->installEventFilter(this);
    outer->addLayout(bar);

    outer->addWidget(buildHeader());

    // Line commands (Picture1).
    auto *lines = new QHBoxLayout;
    cmdAdd = button("cmdAdd", QStringLiteral("&Add row, F2"));
    cmdProduct = button("cmdProduct", QStringLiteral("Item list, F4"));
    cmdInsert = button("cmdInsert", QStringLiteral("Insert, F6"));
    cmdFind = button("cmdFind", QStringLiteral("&Find, F7"));
    cmdDelete = button("cmdDelete", QStringLiteral("Delete, F8"));
    cmdScanbarcode = button("cmdScanbarcode", QStringLiteral("Scan bar code,F12"));
    for (QPushButton *b : {cmdAdd, cmdProduct, cmdInsert, cmdFind, cmdDelete, cmdScanbarcode}) {
        // Without focus of their own these buttons leave the grid's current cell and an open cell
        // editor as they are when clicked. The commands that add, insert or delete a line
        // therefore commit the editor themselves.
        b->setFocusPolicy(Qt::NoFocus);
        lines->addWidget(b);
    }
    lines->addStretch();
    outer->addLayout(lines);

    grdDataGrid = new QTableView(this);
    grdDataGrid->setObjectName(QStringLiteral("grdDataGrid"));
    CellEditing::commitWhenMenusOpen(menuBar, grdDataGrid);
    m_model = new POrderLineModel(&doc, this);
    grdDataGrid->setModel(m_model);
    // The delegate asks the document, cell by cell, whether a button belongs there, so the rule
    // follows the state of the line and is not fixed per column.
    m_delegate = new SalesLineDelegate([this](int row, int column) { return doc.cellHasButton(row, column); }, this);
    grdDataGrid->setItemDelegate(m_delegate);
    grdDataGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grdDataGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing in a cell opens its editor straight away; a double click or the edit key does the
    // same.
    grdDataGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                 | QAbstractItemView::AnyKeyPressed);
    grdDataGrid->verticalHeader()->setDefaultSectionSize(Twips::toPixels(250) + 4);
    grdDataGrid->horizontalHeader()->setHighlightSections(false);
    // The window's function keys do what its buttons say, in any cell.
    FunctionKeys::windowFirst(grdDataGrid, this);
    grdDataGrid->installEventFilter(this);
    // Cell editors are created as children of the viewport, not of the table, so their appearance
    // can be noticed only by a filter on the viewport.
    grdDataGrid->viewport()->installEventFilter(this);
    // Room for the head and six lines whatever the window's size.
    grdDataGrid->setMinimumHeight(grdDataGrid->horizontalHeader()->sizeHint().height()
                                  + 6 * grdDataGrid->verticalHeader()->defaultSectionSize() + 4);
    // The stretch factor of 1 gives spare height to the grid; header and totals keep their natural
    // height.
    outer->addWidget(grdDataGrid, 1);

    outer->addWidget(buildBottom());

    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(StatusBar1);

    pickLists = new LinePickLists(this);
    pickLists->cmdDigits->hide();

    // Wiring.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
    connect(cmdPrint, &QPushButton::clicked, this, &POrder::cmdPrint_Click);
    connect(cmdPreview, &QPushButton::clicked, this, &POrder::cmdPreview_Click);
    connect(cmdEmail, &QPushButton::clicked, this, &POrder::cmdEmail_Click);
    connect(cmdOptions, &QPushButton::clicked, this, &POrder::cmdOptions_Click);
    connect(cmdXML, &QPushButton::clicked, this, &POrder::cmdXML_Click);
    connect(cmdLoadXML, &QPushButton::clicked, this, &POrder::cmdLoadXML_Click);
    connect(cmbTemplate, qOverload<int>(&QComboBox::activated), this, &POrder::templateChosen);
    connect(cmdTemplate, &QPushButton::clicked, this, [this] {
        try {
            Module1::OpenChosenTemplateDesigner(cmbTemplate, doc.pbRegim, this);
        } catch (const std::exception &e) {
            // The designer may fail while a wait cursor is set, and the message box should not
            // appear under it.
            QApplication::restoreOverrideCursor();
            Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::OkOnly | Dialogs::Critical,
                            doc.pbRegim + QStringLiteral(" Template"));
        }
    });
    // The print option is kept by the next save, so Save is offered; it
    // changes nothing of the order itself, whose preview and print in the
    // chosen layout stay at hand.
    for (QRadioButton *o : {optTemplate, optSimple})
        connect(o, &QRadioButton::clicked, this, [this] {
            if (!doc.EditsTracked)
                return;
            cmdUpdate->setEnabled(true);
            mnuSave->setEnabled(true);
        });
    connect(cmdUpdate, &QPushButton::clicked, this, &POrder::cmdUpdate_Click);
    connect(cmdVendor, &QPushButton::clicked, this, &POrder::cmdVendor_Click);
    connect(cmdAdd, &QPushButton::clicked, this, &POrder::cmdAdd_Click);
    connect(cmdProduct, &QPushButton::clicked, this, &POrder::cmdProduct_Click);
    connect(cmdInsert, &QPushButton::clicked, this, &POrder::cmdInsert_Click);
    connect(cmdFind, &QPushButton::clicked, this, &POrder::cmdFind_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &POrder::cmdDelete_Click);
    connect(cmdScanbarcode, &QPushButton::clicked, this, &POrder::cmdScanbarcode_Click);
    connect(cmdCalendar3, &QPushButton::clicked, this, [this] { pickDate(3); });
    connect(cmdCalendar26, &QPushButton::clicked, this, [this] { pickDate(26); });
    connect(txtVendorNomer, &QLineEdit::editingFinished, this, &POrder::vendorNumberLeft);
    // activated is sent for a choice made by the user and not when the program sets the index, so
    // fillCombos can select entries without calling comboChosen.
    for (QComboBox *c : {cmbPaymentTerms, cmbShipVia, cmbWarehouse, cmbStatus, cmbCurrency})
        connect(c, qOverload<int>(&QComboBox::activated), this, [this, c] { comboChosen(c); });
    // The tax combos are keyed 1 and 2, and the same number tells taxComboChosen which of the two
    // tax codes to write.
    for (int i : {1, 2})
        connect(cmbTax[i], qOverload<int>(&QComboBox::activated), this, [this, i] { taxComboChosen(i); });
    // The group is stored as its text and not as a key, so typed letters count as well as a choice
    // from the list. This signal also fires when the program fills the combo; Form_Load turns
    // EditsTracked off meanwhile to keep such texts out of the order.
    connect(cmbGroup, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        if (doc.EditsTracked && doc.rs) {
            doc.setHeader(QStringLiteral("KeyCode"), t);
            SetChanged(true);
        }
    });
    for (auto it = chkFields.begin(); it != chkFields.end(); ++it) {
        // The number is copied before it is captured, because the iterator moves on. clicked is
        // used rather than toggled, so that setChecked in showHeader does not come back as an
        // edit.
        const int i = it.key();
        connect(it.value(), &QCheckBox::clicked, this, [this, i] { checkClicked(i); });
    }
    connect(m_delegate, &SalesLineDelegate::cellButtonClicked, this, &POrder::cellButtonClicked);
    connect(m_model, &POrderLineModel::editFailed, this, [this](const QString &d) { showError(d); });
    // The work waits for the event loop, so that the view has finished closing its editor before
    // afterGridEdit moves the current cell. dataChanged also comes from the digit pad, which emits
    // it by hand in cmdDig_Click.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { QTimer::singleShot(0, this, &POrder::afterGridEdit); });
    connect(grdDataGrid, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.column() == POLineCol::ProductCode)
            cmdProduct_Click();
        else if (i.column() == POLineCol::Taxable && !doc.cellLocked(i.row(), i.column())) {
            // A double click on the tax cell flips the line's tax unless the cell is locked. The
            // cursor is put back after the reload so that the user stays on the same cell.
            doc.taxFlipped(i.row());
            m_model->reload();
            setCurrentLine(i.row(), i.column());
            showTotals();
        }
    });
    // Leaving a cell ends an entry on the digit pad. The totals held back while digits were
    // pressed are calculated now, and the flag is cleared first so that the work is done once.
    connect(grdDataGrid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (m_digitsChanged) {
            m_digitsChanged = false;
            CalculateTotals();
        }
        pickLists->frmDigit->hide();
        pickLists->setPadOpenColour(false);
        placeDigitButton();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // The same connection is asked for after each model reset. Qt::UniqueConnection keeps the
        // calls from piling up, which works because the slot is a member function; a lambda could
        // not be recognised as already connected.
        connect(grdDataGrid->selectionModel(), &QItemSelectionModel::currentChanged, this, &POrder::placeDigitButton,
                Qt::UniqueConnection);
    });
    connect(pickLists, &LinePickLists::chosen, this, &POrder::listChosen);
    connect(pickLists->cmdDigits, &QPushButton::clicked, this, &POrder::cmdDigits_Click);
    // The button's position in cmdDig is the key code handed to the pad, so the order of these
    // twelve buttons must match what DigitPad::press expects.
    for (int i = 0; i < 12; ++i)
        connect(pickLists->cmdDig[i], &QPushButton::clicked, this, [this, i] { cmdDig_Click(i); });
    // OK just closes the pad. m_digitsChanged stays set, and the totals follow on the next change
    // of cell or when the pad is closed through cmdDigits_Click.
    connect(pickLists->cmdDigOK, &QPushButton::clicked, this, [this] {
        pickLists->frmDigit->hide();
        pickLists->setPadOpenColour(false);
    });
    // The digit button is laid over the cell by window coordinates and does not scroll with the
    // grid, so it is placed anew after scrolling in either direction.
    connect(grdDataGrid->horizontalScrollBar(), &QScrollBar::valueChanged, this, &POrder::placeDigitButton);
    connect(grdDataGrid->verticalScrollBar(), &QScrollBar::valueChanged, this, &POrder::placeDigitButton);

    // Tab order: header, grid, lower frames.
    resize(Twips::toPixels(10500), Twips::toPixels(8000));
    ScreenFit::followWrappedRows(this);
}

// Lays the header out as four pairs of a label and a field column: vendor and bill-to in 0 and 1,
// ship-to in 2 and 3, number, dates and references in 4 and 5, terms, shipping and currency in 6
// and 7. Returns the frame; build() places it.
QWidget *POrder::buildHeader()
{
    auto *frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto *g = new QGridLayout(frame);
    g->setContentsMargins(6, 4, 6, 4);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(3);

    // Vendor and bill-to.
    QLabel *vendorLabel = label(0, QStringLiteral("&Vendor"), frame);
    txtVendorNomer = new QLineEdit(frame);
    txtVendorNomer->setObjectName(QStringLiteral("txtVendorNomer"));
    txtVendorNomer->installEventFilter(this);
    // The buddy makes Alt+V go to the vendor number, although the caption belongs to a separate
    // label.
    vendorLabel->setBuddy(txtVendorNomer);
    cmdVendor = new QPushButton(QStringLiteral("..."), frame);
    cmdVendor->setObjectName(QStringLiteral("cmdVendor"));
    cmdVendor->setToolTip(QStringLiteral("Vendor list, F5"));
    cmdVendor->setAutoDefault(false);
    cmdVendor->setFixedWidth(28);
    cmbVendor = new QComboBox(frame);
    cmbVendor->setObjectName(QStringLiteral("cmbVendor"));
    cmbVendor->hide();
    txtCompanyName = new QLineEdit(frame);
    txtCompanyName->setObjectName(QStringLiteral("txtCompanyName"));
    // The name follows from the vendor and can't be typed. A double click on it opens the vendor
    // list; eventFilter sees to that.
    txtCompanyName->setReadOnly(true);
    txtCompanyName->installEventFilter(this);
    auto *vendorRow = new QHBoxLayout;
    vendorRow->addWidget(txtVendorNomer, 1);
    vendorRow->addWidget(cmdVendor);
    g->addWidget(vendorLabel, 0, 0);
    g->addLayout(vendorRow, 0, 1);
    g->addWidget(txtCompanyName, 1, 1);
    label(7, QStringLiteral("Bill  to"), frame);
    g->addWidget(lblLabels[7], 2, 0, Qt::AlignTop);
    int r = 2;
    // The first four bill-to boxes are numbered backwards: box 30 is BillAddress1 (31 - 30), 29 is
    // BillAddress2, and so on to 27 for BillAddress4. The fifth line has box 31, which the formula
    // would turn into BillAddress0, so it is named separately.
    for (int i : {30, 29, 28, 27, 31}) {
        const QString column = i == 31 ? QStringLiteral("BillAddress5") : QStringLiteral("BillAddress%1").arg(31 - i);
        g->addWidget(box(i, column, frame), r++, 1);
    }

    // Ship-to.
    label(5, QStringLiteral("Ship to"), frame);
    g->addWidget(lblLabels[5], 2, 2, Qt::AlignTop);
    r = 2;
    // Ship-to boxes run forwards: box 5 is ShipTo1 (5 - 4) and box 8 is ShipTo4. The fifth line is
    // box 32 and falls outside the formula.
    for (int i : {5, 6, 7, 8, 32}) {
        const QString column = i == 32 ? QStringLiteral("ShipTo5") : QStringLiteral("ShipTo%1").arg(i - 4);
        g->addWidget(box(i, column, frame), r++, 3);
    }

    // Number, dates and terms.
    auto row = [&](int labelIndex, const QString &caption, QWidget *field, int at, int col) {
        QLabel *l = label(labelIndex, caption, frame);
        l->setBuddy(field);
        g->addWidget(l, at, col);
        g->addWidget(field, at, col + 1);
    };
    row(1, QStringLiteral("PO Number:"), box(1, QStringLiteral("POrdNomer"), frame), 0, 4);
    // Puts a date box and its calendar button into one small widget, so that both fit a single
    // grid cell. The button is returned through the reference, which sets the member that build()
    // connects later.
    auto dateField = [&](int index, const QString &column, QPushButton *&button) {
        auto *w = new QWidget(frame);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(2);
        h->addWidget(box(index, column, w), 1);
        button = new QPushButton(QStringLiteral("..."), w);
        button->setObjectName(QStringLiteral("cmdCalendar%1").arg(index));
        button->setAutoDefault(false);
        button->setFixedWidth(28);
        h->addWidget(button);
        return w;
    };
    row(3, QStringLiteral("Date:"), dateField(3, QStringLiteral("Date"), cmdCalendar3), 1, 4);
    row(26, QStringLiteral("Expected Date"), dateField(26, QStringLiteral("DateRequired"), cmdCalendar26), 2, 4);
    row(2, QStringLiteral("Salesperson:"), box(2, QStringLiteral("Salesperson"), frame), 3, 4);
    row(9, QStringLiteral("Reference:"), box(9, QStringLiteral("Notes"), frame), 4, 4);
    row(87, QStringLiteral("FOB"), box(4, QStringLiteral("FOB"), frame), 5, 4);
    cmbPaymentTerms = new QComboBox(frame);
    cmbPaymentTerms->setObjectName(QStringLiteral("cmbPaymentTerms"));
    row(4, QStringLiteral("Terms"), cmbPaymentTerms, 0, 6);
    cmbShipVia = new QComboBox(frame);
    cmbShipVia->setObjectName(QStringLiteral("cmbShipVia"));
    row(44, QStringLiteral("Ship Via"), cmbShipVia, 1, 6);
    cmbCurrency = new QComboBox(frame);
    cmbCurrency->setObjectName(QStringLiteral("cmbCurrency"));
    row(10, QStringLiteral("Currency"), cmbCurrency, 2, 6);
    row(8, QStringLiteral("Exchange Rate"), box(33, QStringLiteral("ExchangeRate"), frame), 3, 6);
    // The width follows a fixed number of characters and not the longest entry, so one long name
    // can't stretch the header.
    for (QComboBox *c : {cmbPaymentTerms, cmbShipVia, cmbCurrency}) {
        c->setMinimumContentsLength(10);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->installEventFilter(this);
    }
    // Terms and shipping method can be typed as well as chosen; comboChosen passes the current
    // text on to the routines that add new entries.
    cmbPaymentTerms->setEditable(true);
    cmbShipVia->setEditable(true);
    // Hidden boxes: the key, the vendor key and the group text (shown by its combo).
    box(0, QStringLiteral("POrdKey"), frame)->hide();
    // Hidden boxes are registered like the others. Box 10 matters for saving, because saveOrder
    // sends the boxes from 1 to 17 and the vendor key is among them.
    box(10, QStringLiteral("Vendor"), frame)->hide();
    box(21, QStringLiteral("KeyCode"), frame)->hide();
    g->setColumnStretch(1, 3);
    g->setColumnStretch(3, 3);
    g->setColumnStretch(5, 2);
    g->setColumnStretch(7, 2);
    // A narrow window keeps dates whole and enough of each address line.
    const int dateWidth = fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 14;
    for (int i : {3, 26})
        txtFields[i]->setMinimumWidth(dateWidth);
    const int addressWidth = fontMetrics().averageCharWidth() * 26;
    for (int i : {30, 29, 28, 27, 31, 5, 6, 7, 8, 32})
        txtFields[i]->setMinimumWidth(addressWidth);
    return frame;
}

// Builds the lower part from two frames, notes and flags on the left and totals on the right,
// where the totals get twice the share of the width. The Paid and Received buttons are connected
// here and not in build().
QWidget *POrder::buildBottom()
{
    auto *w = new QWidget(this);
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);

    // Frame4: group, location, comments, notes, date received, the two flags.
    auto *f4 = new QGroupBox(w);
    f4->setObjectName(QStringLiteral("Frame4"));
    auto *g4 = new QGridLayout(f4);
    g4->setContentsMargins(6, 4, 6, 4);
    g4->setVerticalSpacing(3);
    cmbGroup = new QComboBox(f4);
    cmbGroup->setObjectName(QStringLiteral("cmbGroup"));
    cmbGroup->setEditable(true);
    cmbWarehouse = new QComboBox(f4);
    cmbWarehouse->setObjectName(QStringLiteral("cmbWarehouse"));
    cmbWarehouse->setEditable(true);
    cmbWarehouse->installEventFilter(this);
    cmbGroup->installEventFilter(this);
    auto add = [&](int index, const QString &caption, QWidget *field, int row) {
        QLabel *l = label(index, caption, f4);
        l->setBuddy(field);
        g4->addWidget(l, row, 0);
        g4->addWidget(field, row, 1);
    };
    add(21, QStringLiteral("Group"), cmbGroup, 0);
    add(70, QStringLiteral("Location"), cmbWarehouse, 1);
    add(20, QStringLiteral("Comments"), box(20, QStringLiteral("Comments"), f4), 2);
    add(22, QStringLiteral("Notes"), box(22, QStringLiteral("Statement"), f4), 3);
    add(25, QStringLiteral("Date Received:"), box(25, QStringLiteral("DateReceived"), f4), 4);
    auto *flags = new QHBoxLayout;
    for (auto [i, caption, column] : {std::tuple{3, "To be emailed", "Tobeemailed"}, std::tuple{5, "To be printed", "Tobeprinted"}}) {
        auto *c = new QCheckBox(QLatin1String(caption), f4);
        c->setObjectName(QStringLiteral("chkFields(%1)").arg(i));
        // The check box carries the name of its column as a property. showHeader reads it to set
        // the tick and checkClicked to store it, so neither needs a table of its own.
        c->setProperty("column", QLatin1String(column));
        chkFields.insert(i, c);
        flags->addWidget(c);
    }
    g4->addLayout(flags, 5, 0, 1, 2);
    // The date received is shown but not entered here. pickDate refuses a read-only box, so a
    // double click on it opens no calendar.
    txtFields[25]->setReadOnly(true);
    h->addWidget(f4, 1);

    // Frame3: the totals.
    auto *f3 = new QGroupBox(w);
    f3->setObjectName(QStringLiteral("Frame3"));
    auto *g3 = new QGridLayout(f3);
    g3->setContentsMargins(6, 4, 6, 4);
    g3->setVerticalSpacing(3);
    // Adds a label and a box side by side. The two numbers are separate because a label does not
    // always have the number of its box: Balance Due is label 18 but box 19.
    auto pair = [&](int labelIndex, const QString &caption, int boxIndex, const QString &column, int row, int col) {
        QLabel *l = label(labelIndex, caption, f3);
        QLineEdit *e = box(boxIndex, column, f3);
        l->setBuddy(e);
        g3->addWidget(l, row, col);
        g3->addWidget(e, row, col + 1);
        return e;
    };
    pair(11, QStringLiteral("Discount %"), 11, QStringLiteral("DiscountProc"), 0, 0);
    pair(12, QStringLiteral("Discount"), 12, QStringLiteral("Discount"), 0, 2);
    pair(14, QStringLiteral("Shipping"), 14, QStringLiteral("Shipping"), 1, 0);
    pair(13, QStringLiteral("Sub Total"), 13, QStringLiteral("SubTotal"), 1, 2);
    // The two tax combos are kept under 1 and 2, matching the loops in build() and fillCombos;
    // there is no entry 0.
    for (int t : {1, 2}) {
        auto *c = new QComboBox(f3);
        c->setObjectName(QStringLiteral("cmbTax(%1)").arg(t));
        c->setEditable(true);
        c->setMinimumContentsLength(12);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->installEventFilter(this);
        cmbTax.insert(t, c);
    }
    g3->addWidget(cmbTax[1], 2, 0, 1, 2);
    pair(15, QStringLiteral("Tax%:"), 15, QStringLiteral("TaxRate"), 3, 0);
    pair(16, QStringLiteral("Tax:"), 16, QStringLiteral("Tax"), 3, 2);
    g3->addWidget(cmbTax[2], 4, 0, 1, 2);
    pair(24, QStringLiteral("Tax2 %:"), 24, QStringLiteral("TaxRate2"), 5, 0);
    pair(23, QStringLiteral("Tax2:"), 23, QStringLiteral("Tax2"), 5, 2);
    // Each entry gives check box number, caption, column, grid row and grid column. Boxes 0 and 2
    // also decide whether the tax rates in boxes 15 and 24 can be typed, see showHeader and
    // checkClicked.
    const std::tuple<int, const char *, const char *, int, int> checks[] = {
        {0, "Calc Tax", "CalcTax", 2, 2}, {1, "Tax shipping", "TaxShipping", 2, 3},
        {2, "Calc Tax 2", "CalcTax2", 4, 2}, {4, "Tax 2 shipping", "TaxShipping2", 4, 3}};
    for (auto [i, caption, column, row, col] : checks) {
        auto *c = new QCheckBox(QLatin1String(caption), f3);
        c->setObjectName(QStringLiteral("chkFields(%1)").arg(i));
        c->setProperty("column", QLatin1String(column));
        chkFields.insert(i, c);
        g3->addWidget(c, row, col);
    }
    pair(17, QStringLiteral("Total:"), 17, QStringLiteral("Total"), 0, 4);
    // The received amount has no header column: the name passed is empty and showTotals fills the
    // box from doc.receivedAmount. Its label is number 118 because 18 is used by the Balance Due
    // label below.
    pair(118, QStringLiteral("Received:"), 18, QString(), 1, 4);
    auto *paidLabel = new QLabel(QStringLiteral("Paid:"), f3);
    txtPaid = new QLineEdit(f3);
    txtPaid->setObjectName(QStringLiteral("txtPaid"));
    txtPaid->setReadOnly(true);
    txtPaid->setFocusPolicy(Qt::NoFocus);
    txtPaid->setAlignment(Qt::AlignRight);
    g3->addWidget(paidLabel, 2, 4);
    g3->addWidget(txtPaid, 2, 5);
    pair(18, QStringLiteral("Balance Due:"), 19, QStringLiteral("BalanceDue"), 3, 4);
    cmdReceived = new QPushButton(QStringLiteral("Rece&ived"), f3);
    cmdReceived->setObjectName(QStringLiteral("cmdReceived"));
    cmdPaid = new QPushButton(QStringLiteral("Paid &Amount"), f3);
    cmdPaid->setObjectName(QStringLiteral("cmdPaid"));
    for (QPushButton *b : {cmdReceived, cmdPaid}) {
        b->setAutoDefault(false);
        // A stored order without unsaved changes only.
        b->setEnabled(false);
    }
    connect(cmdPaid, &QPushButton::clicked, this, &POrder::cmdPaid_Click);
    connect(cmdReceived, &QPushButton::clicked, this, &POrder::cmdReceived_Click);
    g3->addWidget(cmdReceived, 4, 4, 1, 2);
    g3->addWidget(cmdPaid, 5, 4, 1, 2);
    for (int c : {1, 3, 5})
        g3->setColumnStretch(c, 1);
    h->addWidget(f3, 2);
    return w;
}

// Runs before the buttons exist, so it may only create actions and connect them. Most entries
// share a slot with a button, and slots such as cmdPaid_Click test the button's state again when
// they run.
void POrder::buildMenus()
{
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    QMenu *file = menuBar->addMenu(QStringLiteral("&File"));
    mnuSave = file->addAction(QStringLiteral("&Save"), this, &POrder::cmdUpdate_Click);
    mnuSave->setObjectName(QStringLiteral("mnuSave"));
    mnuPageOptions = file->addAction(QStringLiteral("Page &Options"), this, &POrder::mnuPageOptions_Click);
    mnuPageOptions->setObjectName(QStringLiteral("mnuPageOptions"));
    mnuPreview = file->addAction(QStringLiteral("Pre&view"), this, &POrder::cmdPreview_Click);
    mnuPreview->setObjectName(QStringLiteral("mnuPreview"));
    mnuPrint = file->addAction(QStringLiteral("&Print"), this, &POrder::cmdPrint_Click);
    mnuPrint->setObjectName(QStringLiteral("mnuPrint"));
    mnuEmail = file->addAction(QStringLiteral("E&mail"), this, &POrder::cmdEmail_Click);
    mnuEmail->setObjectName(QStringLiteral("mnuEmail"));
    mnuSaveAsHtml = file->addAction(QStringLiteral("Save As Html"), this, &POrder::mnuSaveAsHtml_Click);
    mnuSaveAsHtml->setObjectName(QStringLiteral("mnuSaveAsHtml"));
    file->addSeparator();
    mnuClose = file->addAction(QStringLiteral("&Close"), this, &QDialog::close);
    mnuClose->setObjectName(QStringLiteral("mnuClose"));
    QMenu *edit = menuBar->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("mnuEdit"));
    mnuVendorList = edit->addAction(QStringLiteral("&Vendor List"), this, &POrder::cmdVendor_Click);
    // The menu entry and F2 use addRowF2, which can go back to an empty line, while the Add button
    // goes through cmdAdd_Click and asks for a new row.
    mnuNewItem = edit->addAction(QStringLiteral("&New Item"), this, &POrder::addRowF2);
    mnuProductList = edit->addAction(QStringLiteral("&Product List"), this, &POrder::cmdProduct_Click);
    mnuFindItem = edit->addAction(QStringLiteral("&Find Item"), this, &POrder::cmdFind_Click);
    mnuDeleteItem = edit->addAction(QStringLiteral("&Delete Item"), this, &POrder::cmdDelete_Click);
    mnuPayment = edit->addAction(QStringLiteral("&Payment under the POrder"), this, &POrder::cmdPaid_Click);
    mnuSeparate = edit->addAction(QStringLiteral("Create separate PO for not received"), this, &POrder::mnuSeparatePO_Click);
    mnuSeparate->setObjectName(QStringLiteral("mnuSeparatePO"));
    mnuSeparate->setEnabled(false);
    mnuPayment->setEnabled(false);
    // The split is offered only while the order has lines received and lines
    // still to come.
    connect(edit, &QMenu::aboutToShow, this, [this] {
        // Before an order is loaded there are no lines to count, so zero counts are used and the
        // entry stays disabled.
        const Purchasing::POrderDocument::SplitCounts counts = doc.rsD ? doc.splitCounts()
                                                                       : Purchasing::POrderDocument::SplitCounts{};
        mnuSeparate->setEnabled(counts.received > 0 && counts.outstanding > 0);
    });
    QMenu *help = menuBar->addMenu(QStringLiteral("&Help"));
    mnuOverview = help->addAction(QStringLiteral("&Ovreview"), this, [this] { Module1::ShowHelpFile(windowTitle()); });
    mnuOverview->setObjectName(QStringLiteral("mnuOverview"));
    mnuNotepad = help->addAction(QStringLiteral("Notepad"));
    mnuNotepad->setObjectName(QStringLiteral("mnuNotepad"));
    mnuCalculator = help->addAction(QStringLiteral("Calculator"));
    mnuCalculator->setObjectName(QStringLiteral("mnuCalculator"));
    // The Help programs are the ones the settings name; none, no entry.
    for (QAction *a : {mnuNotepad, mnuCalculator})
        HelperPrograms::offer(a);
}

// ---- splitting --------------------------------------------------------------------

void POrder::mnuSeparatePO_Click()
{
    // Moves the outstanding quantities into a second order. The second window gets this order's
    // lines, its loading takes the open part out of them, and then it is shown modally. If it
    // fails to load or is closed without saving, the old quantities are written back here.
    try {
        if (!doc.rsD || doc.lineCount() == 0)
            return;
        const Purchasing::POrderDocument::SplitCounts counts = doc.splitCounts();
        // A split needs both kinds of line: an order with three lines received and none to come,
        // or the reverse, has nothing to divide.
        if (counts.received == 0 || counts.outstanding == 0)
            return;
        if (Dialogs::MsgBox(QStringLiteral("Do you want to create a new separate Purchase Order  for not received products in "
                                           "this PO?"),
                            int(Dialogs::YesNo) | Dialogs::Question)
            != Dialogs::Yes)
            return;
        const QString number = Dialogs::InputBox(QStringLiteral("The number of the new Purchase Order:"),
                                                 QStringLiteral("New Purchase Order for not received items"),
                                                 doc.splitNumber())
                                   .trimmed();
        // An empty number, or one made of blanks, gives up the split before anything has been
        // touched.
        if (number.isEmpty())
            return;
        if (Purchasing::POrderDocument::orderNumberExists(number)) {
            Dialogs::MsgBox(QStringLiteral("Sorry, but the POrder  Number ") + number + QStringLiteral(" already exists."));
            return;
        }
        // The second order is a window on the stack with the same parent as this one. Its fields
        // must be set before Form_Load, which reads them.
        POrder second(parentWidget());
        second.pbRegim = QStringLiteral("POrder");
        second.pbVendor = int(doc.headerNumber(QStringLiteral("Vendor")));
        second.pbPOrdNomer = number;
        // With pbNew set and a key of -1 the window treats the order as not stored yet, so
        // payments and output stay disabled until it is saved.
        second.pbPOrdKey = -1;
        second.pbNew = true;
        second.pbNeedSave = false;
        second.doc.pbSeparate = true;
        // The array counts from 0 and the columns from 1, so entry 0 takes BillAddress1 and entry
        // 4 takes BillAddress5.
        for (int i = 0; i < 5; ++i)
            second.doc.pbBillAddress[size_t(i)] = doc.headerText(QStringLiteral("BillAddress%1").arg(i + 1));
        second.doc.pbRsD = doc.rsD;
        second.doc.pbAutoRs2 = true;
        // The quantities before the split: the second order's loading moves
        // the outstanding part out of this order's lines.
        const bool wasChanged = doc.changed;
        // One entry is kept per line, in line order; restore() puts them back by position and so
        // relies on the lines not being reordered in between.
        QList<QVariant> quantities;
        for (int row = 0; row < doc.lineCount(); ++row)
            quantities << doc.lineValue(row, Purchasing::POLineCol::Quantity);
        // Undoes the split in this order. The loop stops at the shorter of the two counts, so a
        // differing number of lines can't lead past the end. SetChanged comes last, so that an
        // order without changes before the split is again shown as unchanged whatever the
        // recalculation did to the flag.
        const auto restore = [&] {
            for (int row = 0; row < doc.lineCount() && row < quantities.size(); ++row)
                doc.setLineValue(row, QStringLiteral("Quantity"), quantities[row]);
            m_model->reload();
            CalculateTotals();
            SetChanged(wasChanged);
        };
        // Loading may have moved quantities before it gave up, so they are put back even though
        // the second window was never shown.
        if (!second.Form_Load()) {
            restore();
            return;
        }
        m_model->reload();
        CalculateTotals();
        // From here on the lines of this order differ from the stored ones, so it has to be saved
        // too for the split to hold.
        SetChanged(true);
        second.move(pos() + QPoint(Twips::toPixels(300), Twips::toPixels(300)));
        second.exec();
        // A new order closed without saving takes nothing away from this one.
        if (!second.pbNeedSave)
            restore();
    } catch (const std::exception &e) {
        showError(poWhat(e));
    }
}

// ---- loading --------------------------------------------------------------------

bool POrder::Form_Load()
{
    // Loads the order and fills the window from it. False means the load was refused or failed,
    // and the window should then not be shown. saveOrder passes this method on as its reload step,
    // so it has to work on a window that is already open.
    try {
        // Override cursors are stacked, so the one set here must be taken off once on each way
        // out, the exception included.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool loaded = doc.Form_Load();
        QApplication::restoreOverrideCursor();
        if (!loaded)
            return false;
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(poWhat(e));
        return false;
    }
    // Filling combos and boxes sends signals that look like edits. Both flags are off while the
    // controls are filled, then go back to what the document's own loading left in them, which
    // need not be true.
    const bool tracked = doc.EditsTracked;
    doc.EditsTracked = false;
    const bool ready = doc.FormReady;
    doc.FormReady = false;
    fillCombos();
    txtFields[1]->setReadOnly(doc.numberLocked);
    showHeader();
    m_model->reload();
    LoadCaptions();
    setupGridColumns();
    ApplyScreenTemplate();
    applyLocks();
    // An order that may not be saved hides Save altogether. closeEvent looks at this visibility
    // too and then closes without asking about unsaved changes.
    cmdUpdate->setVisible(doc.saveAllowed);
    mnuSave->setVisible(doc.saveAllowed);
    // Simple is the starting choice. Ticking the other button below unticks it by itself, as both
    // are radio buttons of the same parent.
    optSimple->setChecked(true);
    if (modINI::ReadIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), doc.CurrentForm, QStringLiteral("optTemplate"),
                             QStringLiteral("False"))
            .trimmed()
            .compare(QLatin1String("True"), Qt::CaseInsensitive)
        == 0)
        optTemplate->setChecked(true);
    doc.FormReady = ready;
    doc.EditsTracked = tracked;
    // The flag keeps its value; the call brings buttons and menu entries in line with the order
    // just loaded.
    SetChanged(doc.changed);
    if (doc.lineCount() > 0)
        setCurrentLine(0, POLineCol::ProductCode);
    return true;
}

// Selects the entry whose key stands in the given header column. With no such entry the combo is
// left blank, so that it does not show a choice the order does not have.
void POrder::selectByKey(QComboBox *combo, const QString &column)
{
    QVariant key = doc.header(column);
    if (Module1::SelectComboByKey(combo, key) < 0)
        combo->setCurrentIndex(-1);
}

// Refills each list and then selects what the header holds, so it serves a load as well as a
// change of vendor or an XML import. It can also write to the document: an order without a
// template gets one at the end.
void POrder::fillCombos()
{
    Module1::FillPaymentTermCombo(cmbPaymentTerms);
    selectByKey(cmbPaymentTerms, QStringLiteral("TermPkey"));
    Module1::FillShipMethodCombo(cmbShipVia);
    selectByKey(cmbShipVia, QStringLiteral("ShipMethod"));
    Module1::FillWarehouseCombo(cmbWarehouse, 0, false);
    selectByKey(cmbWarehouse, QStringLiteral("Warehouse"));
    Module1::FillWarehousePickList(pickLists->ListWarehouse);
    qint16 width = 0;
    for (int i : {1, 2}) {
        Module1::FillTaxItemCombo(cmbTax[i], width);
        selectByKey(cmbTax[i], i == 1 ? QStringLiteral("TaxCode") : QStringLiteral("TaxCode2"));
    }
    Module1::FillGroupCombo(cmbGroup, QStringLiteral("POrder"), QString());
    // The group is matched by text and may be missing from the list, so the text is set directly
    // and no key is looked up.
    cmbGroup->setCurrentText(doc.headerText(QStringLiteral("KeyCode")));
    Module1::FillStatusCombo(cmbStatus);
    selectByKey(cmbStatus, QStringLiteral("Status"));
    Module1::FillCurrencyCombo(cmbCurrency);
    selectByKey(cmbCurrency, QStringLiteral("CurrKey"));
    Module1::FillTemplateCombo(cmbTemplate, doc.pbRegim);
    selectByKey(cmbTemplate, QStringLiteral("TemplateKey"));
    // The closing "<Add new>" is no chosen template: an order without one
    // takes the kind's first.
    const bool noTemplate = cmbTemplate->currentIndex() < 0 || cmbTemplate->currentIndex() == cmbTemplate->count() - 1;
    // More than one entry means there is a real template besides "<Add new>". With entries A, B
    // and "<Add new>" and no stored template, the index is -1, A is selected and its key goes into
    // TemplateKey. With "<Add new>" alone the count is 1 and the order stays without a template.
    if (noTemplate && cmbTemplate->count() > 1) {
        cmbTemplate->setCurrentIndex(0);
        doc.setHeader(QStringLiteral("TemplateKey"), cmbTemplate->itemData(0));
    }
}

// Writes the document's header into the controls. Each box is formatted by kind: dates in the
// program's format, money boxes as amounts, other doubles with up to 15 digits, the rest as plain
// text, with null shown as empty.
void POrder::showHeader()
{
    for (auto it = m_boxColumns.begin(); it != m_boxColumns.end(); ++it) {
        QLineEdit *e = txtFields.value(it.key());
        const QVariant v = doc.header(it.value());
        QString t;
        if (poIsDateBox(it.key()))
            t = v.isNull() ? QString() : v.toDateTime().toString(Module1::DateFormat(true));
        else if (it.key() == 12 || it.key() == 13 || it.key() == 16 || it.key() == 17 || it.key() == 19 || it.key() == 23)
            t = poMoney(Module1::NzDouble(v));
        else if (v.typeId() == QMetaType::Double)
            t = QString::number(v.toDouble(), 'g', 15);
        else
            t = v.isNull() ? QString() : v.toString();
        // The box with the focus is left alone, since the user may be typing in it and would lose
        // text and cursor. Callers that need it updated set the text themselves, as pickDate does.
        if (e->text() != t && !e->hasFocus())
            e->setText(t);
        // Text columns with a known size limit the box to that many characters, so a text too long
        // for its column can't be typed.
        const int f = doc.rs->fieldIndex(it.value());
        if (f >= 0 && doc.rs->fieldType(f) == ado::adVarWChar && doc.rs->fieldSize(f) > 0)
            e->setMaxLength(doc.rs->fieldSize(f));
    }
    txtVendorNomer->setText(doc.vendorNumber);
    txtCompanyName->setText(doc.companyName);
    for (QCheckBox *c : std::as_const(chkFields))
        c->setChecked(Module1::NzBool(doc.header(c->property("column").toString())));
    // A tax rate can be typed only while its tax is being calculated: box 15 depends on check box
    // 0 and box 24 on check box 2. checkClicked keeps the same pairs.
    txtFields[15]->setEnabled(chkFields[0]->isChecked());
    txtFields[24]->setEnabled(chkFields[2]->isChecked());
    showTotals();
    // The status shows in its colour.
    const int status = int(doc.headerNumber(QStringLiteral("Status")));
    // The closed combo is painted with the palette's Button colour: light green for status 1,
    // light red for 2, the tool tip background for other values.
    QPalette p = cmbStatus->palette();
    p.setColor(QPalette::Button, status == 1   ? QColor(192, 255, 192)
                                 : status == 2 ? QColor(255, 192, 192)
                                               : QApplication::palette().color(QPalette::ToolTipBase));
    cmbStatus->setPalette(p);
}

// Refreshes just the computed amounts, which makes it cheap enough for SetChanged to call each
// time. Received and Paid come from fields of the document, as neither box is tied to a header
// column.
void POrder::showTotals()
{
    for (int i : {12, 13, 16, 17, 19, 23}) {
        QLineEdit *e = txtFields[i];
        if (!e->hasFocus())
            e->setText(poMoney(doc.headerNumber(m_boxColumns.value(i))));
    }
    txtFields[18]->setText(poMoney(doc.receivedAmount));
    txtPaid->setText(poMoney(doc.paidAmount));
}

// A locked vendor closes box, button and menu entry together. F5 and the double click on the
// company name are covered as well, because cmdVendor_Click tests the button first.
void POrder::applyLocks()
{
    txtVendorNomer->setEnabled(!doc.vendorLocked);
    cmdVendor->setEnabled(!doc.vendorLocked);
    mnuVendorList->setEnabled(!doc.vendorLocked);
    StatusBar1->setText(doc.statusLine);
}

// Runs on each load, so it starts by showing every column; one hidden during an earlier load would
// otherwise stay hidden.
void POrder::setupGridColumns()
{
    for (int c = 0; c < m_model->columnCount(); ++c)
        grdDataGrid->setColumnHidden(c, false);
    // These columns are not for the user. setCurrentLine counts on the leading ones being hidden
    // when it picks a column.
    for (int c : {0, 1, 9, 10, 13, 14, 15, 16, 17})
        grdDataGrid->setColumnHidden(c, true);
    // Headings of the item columns are the line labels' captions.
    const QString ini = ProgramFolder::file(QStringLiteral("Kestrova.ini"));
    // Headings used when the settings file has none. They stand in column order from ProductCode
    // on, so entry 3, "Quantity:", goes with setting Label33 and column ProductCode + 3.
    const char *const defaults[] = {"Product Code:", "Description:", "Tax:", "Quantity:", "Price:", "Extention:"};
    QHash<int, QString> captions;
    for (int i = 0; i < 6; ++i)
        captions.insert(POLineCol::ProductCode + i,
                        modINI::ReadIniValue(ini, doc.CurrentForm, QStringLiteral("Label%1").arg(30 + i),
                                             QLatin1String(defaults[i])));
    m_model->setCaptions(captions);
    // Default widths in twips for the seven columns from ProductCode on, in the same order.
    const int widths[] = {1800, 3000, 500, 1000, 1000, 1100, 1000};
    for (int i = 0; i < 7; ++i)
        grdDataGrid->setColumnWidth(POLineCol::ProductCode + i, Twips::toPixels(widths[i]));
    for (int c : {int(POLineCol::WarehouseName), int(POLineCol::FullName)})
        grdDataGrid->setColumnWidth(c, Twips::toPixels(1400));
    grdDataGrid->setColumnWidth(POLineCol::ToDayReceiv, Twips::toPixels(1100));
    // Widths kept from earlier use come last, so that they win over the defaults. storeSettings
    // writes them under the same form name.
    Module1::LoadGridColumnWidths(grdDataGrid, doc.CurrentForm);
}

// The first focus is set here and not in Form_Load, because SetInitialFocus tests isVisible, which
// is false until the window is shown. The flag keeps a later showing from moving the focus again.
void POrder::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_firstActivation) {
        m_firstActivation = false;
        SetInitialFocus(false);
    }
}

void POrder::SetInitialFocus(bool)
{
    // The vendor number is the natural start of an entry; when it is locked or hidden the focus
    // goes to the order number.
    if (txtVendorNomer->isVisible() && txtVendorNomer->isEnabled())
        txtVendorNomer->setFocus();
    else
        txtFields[1]->setFocus();
}

// Single place where the changed state reaches the controls, called by the window and, through
// doc.changedState, by the document. Save is enabled while there are changes; payments, receipts
// and output need a stored order without changes. A new order with key -1 keeps them disabled in
// either state.
void POrder::SetChanged(bool changed)
{
    doc.changed = changed;
    cmdUpdate->setEnabled(changed);
    mnuSave->setEnabled(changed);
    // The payments and receipts of the order are those of the stored order.
    const bool stored = !doc.pbNew && doc.pbPOrdKey > 0;
    for (QWidget *b : {static_cast<QWidget *>(cmdPaid), static_cast<QWidget *>(cmdReceived)})
        if (b)
            b->setEnabled(stored && !changed);
    if (mnuPayment)
        mnuPayment->setEnabled(stored && !changed);
    // Output works on the stored order only.
    for (QPushButton *b : {cmdPrint, cmdPreview, cmdEmail, cmdXML})
        if (b)
            b->setEnabled(stored && !changed);
    for (QAction *a : {mnuPrint, mnuPreview, mnuEmail, mnuSaveAsHtml})
        if (a)
            a->setEnabled(stored && !changed);
    showTotals();
}

// The payments of the order; when they changed, the paid amount is read
// again and the totals follow (the balance due with them).
void POrder::cmdPaid_Click()
{
    // The menu entry reaches this method too, so the button's state is tested here: the order must
    // be stored and unchanged.
    if (!cmdPaid->isEnabled())
        return;
    try {
        PaymentInv window(this);
        window.pbRegim = QStringLiteral("PaymentVenOrd");
        window.pbInvKey = doc.pbPOrdKey;
        window.pbInvNomer = doc.headerText(QStringLiteral("POrdNomer"));
        window.pbCustomer = int(doc.headerNumber(QStringLiteral("Vendor")));
        window.pbCurrKey = int(doc.headerNumber(QStringLiteral("CurrKey")));
        window.pbExchangeRate = doc.headerNumber(QStringLiteral("ExchangeRate"));
        window.pbNeedSave = false;
        // A window that did not load is not shown, and nothing about the order has changed at this
        // point.
        if (!window.Form_Load())
            return;
        window.exec();
        if (window.pbNeedSave) {
            doc.refreshPaid();
            CalculateTotals();
            // Read after the totals, which set the balance due.
            doc.updatePaidStatus();
            // Reading the payments again is no edit of the order. The method can be entered only
            // without unsaved changes, so clearing the mark here loses nothing the user typed.
            SetChanged(false);
            applyLocks();
        }
    } catch (const std::exception &e) {
        Dialogs::MsgBox(poWhat(e));
    }
}

// The item receipts made from the order.
void POrder::cmdReceived_Click()
{
    if (!cmdReceived->isEnabled())
        return;
    // Uses the payment window in another mode to list receipts. No refresh follows the exec(),
    // unlike in cmdPaid_Click.
    try {
        PaymentInv window(this);
        window.pbRegim = QStringLiteral("Received");
        window.pbInvKey = doc.pbPOrdKey;
        window.pbInvNomer = doc.headerText(QStringLiteral("POrdNomer"));
        window.pbCustomer = int(doc.headerNumber(QStringLiteral("Vendor")));
        window.pbNeedSave = false;
        if (!window.Form_Load())
            return;
        // Without Edit and New the window serves for looking at receipts. The buttons are hidden
        // after loading and before exec(), so they do not flash up.
        window.cmdEdit->hide();
        window.cmdNew->hide();
        window.exec();
    } catch (const std::exception &e) {
        Dialogs::MsgBox(poWhat(e));
    }
}

// Wraps the document's calculation for the window: an error is reported, and the header is shown
// either way, so that the boxes agree with whatever the document holds.
void POrder::CalculateTotals()
{
    try {
        doc.CalculateTotals();
    } catch (const std::exception &e) {
        Dialogs::MsgBox(poWhat(e), Dialogs::Critical, QStringLiteral("POrder Total"));
    }
    showHeader();
}

void POrder::showError(const QString &text, const QString &title)
{
    // Takes off a wait cursor the failed step may have left. With none set the call does nothing,
    // so it can be made from anywhere.
    QApplication::restoreOverrideCursor();
    Dialogs::MsgBox(text, title.isEmpty() ? Dialogs::OkOnly : int(Dialogs::Critical), title);
}

// ---- header events -----------------------------------------------------------------

void POrder::headerBoxEdited(int index)
{
    // A number the user typed is refused when taken; the program's own
    // proposal, untouched, takes the next free number instead.
    if (index == 1)
        doc.numberTyped = true;
    if (!doc.EditsTracked || poIsTotalsBox(index))
        return;
    // Boxes 11 to 19 feed the totals and are dealt with when left, in headerBoxLeft. The other
    // boxes mark the order as changed on the first keystroke, so that Save is offered at once.
    if (index < 11 || index > 19)
        SetChanged(true);
}

// Takes a box's text into the document when the box is left. The type of the column decides
// whether it is read as a number or as text, and an unchanged value returns early. That matters
// because Enter followed by a change of focus calls this twice. saveOrder also calls it for a box
// still being typed in.
void POrder::headerBoxLeft(int index)
{
    const QString column = m_boxColumns.value(index);
    if (!doc.EditsTracked || column.isEmpty() || poIsDateBox(index) || poIsTotalsBox(index) || !doc.rs)
        return;
    try {
        QLineEdit *e = txtFields[index];
        const double before = doc.headerNumber(column);
        const int f = doc.rs->fieldIndex(column);
        const bool numeric = f >= 0 && ado::isNumericType(doc.rs->fieldType(f));
        QString t = e->text();
        if (index == 1)
            t = t.trimmed();
        if (numeric) {
            QString n = t.trimmed();
            // Commas are taken as thousands separators and removed, so 1,234.50 is read as
            // 1234.50.
            n.remove(QLatin1Char(','));
            if (n.isEmpty()) {
                n = QStringLiteral("0");
            } else if (!modFunctions::IsNumeric(n)) {
                // A text that is no number is replaced by 0 with a beep. An empty box also means 0
                // but without the beep.
                QApplication::beep();
                n = QStringLiteral("0");
            }
            // Puts the cleaned number back in the box. Discount and taxes are left out here
            // because showHeader writes them in money format.
            if (e->text() != n && !(index == 12 || index == 16 || index == 23))
                e->setText(n);
            const double value = modFunctions::NumericValue(n);
            // The null test lets a first 0 be written: a column that is still null must get its
            // value even when the number equals the earlier reading.
            if (value == before && !doc.header(column).isNull())
                return;
            doc.setHeader(column, value);
            if (index == 33) {
                // The document gets the old rate along with the new one already stored, which it
                // needs to compare the two. The lines are shown again afterwards.
                doc.exchangeRateLeft(before);
                m_model->reload();
            } else if ((index >= 11 && index <= 19) || index == 23 || index == 24) {
                // A percentage of 0 clears the discount amount as well, before the totals are
                // calculated; otherwise the amount from an earlier percentage would remain in the
                // column.
                if (index == 11 && value == 0)
                    doc.setHeader(QStringLiteral("Discount"), 0);
                doc.CalculateTotals();
            } else {
                SetChanged(true);
            }
            showHeader();
        } else {
            if (doc.headerText(column) == t)
                return;
            doc.setHeader(column, t);
            // Shows the order number without the blanks trimmed above, so that the box agrees with
            // what was stored.
            if (e->text() != t)
                e->setText(t);
            SetChanged(true);
        }
    } catch (const std::exception &ex) {
        showError(poWhat(ex));
    }
}

void POrder::pickDate(int index)
{
    // Opens the calendar below the box and stores the chosen day. A hidden or read-only box is
    // left alone, which keeps the date received from being changed by a double click.
    QLineEdit *e = txtFields.value(index);
    if (!e || !e->isVisible() || e->isReadOnly())
        return;
    Calendar c(this);
    const QString column = m_boxColumns.value(index);
    const QVariant v = doc.header(column);
    // An empty date starts the calendar at today. Choosing today then still counts as a change,
    // because the test below accepts a null column whatever day was picked.
    c.setTekDate(v.isNull() ? QVariant(QDate::currentDate()) : v);
    c.move(e->mapToGlobal(QPoint(0, e->height())));
    c.exec();
    // The date shown taken again changes nothing, as a box left unchanged.
    if (c.flag && (v.isNull() || v.toDate() != c.TekDate())) {
        // The column holds date and time, so the chosen day is stored at midnight.
        const QDateTime chosen(c.TekDate(), QTime(0, 0));
        doc.setHeader(column, chosen);
        // The box shows the chosen date at once, also while it has the focus
        // (typing into it opened the calendar), where showHeader leaves a box
        // the user types in as it stands.
        e->setText(chosen.toString(Module1::DateFormat(true)));
        showHeader();
        SetChanged(true);
    }
}

void POrder::vendorNumberLeft()
{
    // Looks the typed vendor number up in the document. m_vendorOnEntry was noted by eventFilter
    // when the box got the focus, so passing through the box does nothing, and a blanked number is
    // ignored, not taken as removing the vendor.
    if (!doc.EditsTracked)
        return;
    const QString text = txtVendorNomer->text();
    if (text == m_vendorOnEntry || text.trimmed().isEmpty())
        return;
    try {
        doc.vendorNumberLeft(text, m_vendorOnEntry);
        vendorShown();
    } catch (const std::exception &e) {
        showError(poWhat(e));
    }
}

// The picker is created on first use and then kept, so its fields have to be set on each call.
void POrder::cmdVendor_Click()
{
    if (!cmdVendor->isEnabled() || !cmdVendor->isVisible())
        return;
    try {
        if (!m_vendorPicker)
            m_vendorPicker = new CustomerListN(this);
        CustomerListN *p = m_vendorPicker;
        p->regim = QStringLiteral("Vendor");
        const int current = int(doc.headerNumber(QStringLiteral("Vendor")));
        p->pbInvKey = current > 0 ? current : -1;
        p->pbSelect = true;
        // Must be reset before each showing: the window is reused, and an OK from last time would
        // make a cancelled choice count as accepted.
        p->pbOK = false;
        p->move(txtVendorNomer->mapToGlobal(QPoint(0, txtVendorNomer->height())));
        p->exec();
        if (!p->pbOK || p->pbInvKey <= 0)
            return;
        doc.vendorChosen(p->pbInvKey);
        vendorShown();
    } catch (const std::exception &e) {
        showError(poWhat(e));
    }
}

// Common end of typing and of choosing a vendor. Remembering the number just shown as the entry
// value means that leaving the box once more does not start another lookup.
void POrder::vendorShown()
{
    // The terms and currency combos show the vendor's, the lines its prices.
    m_vendorOnEntry = doc.vendorNumber;
    fillCombos();
    m_model->reload();
    showHeader();
}

void POrder::comboChosen(QComboBox *combo)
{
    // FormReady is off while the window loads or closes, and an index below 0 means nothing is
    // selected.
    if (!doc.FormReady || combo->currentIndex() < 0)
        return;
    try {
        int key = int(Module1::NzDouble(combo->currentData()));
        if (combo == cmbPaymentTerms) {
            // The key returned by the routine is the one stored, not the one first read from the
            // combo, because the choice may have led to a new entry being added.
            key = Module1::AddNewPaymentTermFromCombo(combo, key, combo->currentText());
            doc.termChosen(key);
        } else if (combo == cmbShipVia) {
            key = Module1::AddNewShipMethodFromCombo(combo, key, combo->currentText());
            doc.setHeader(QStringLiteral("ShipMethod"), key);
        } else if (combo == cmbWarehouse) {
            int current = int(doc.headerNumber(QStringLiteral("Warehouse")));
            key = Module1::AddNewWarehouseFromCombo(combo, current, 0, QString());
            doc.warehouseChosen(key);
            // A location may have been added just now, and the list offered in the lines should
            // have it too.
            Module1::FillWarehousePickList(pickLists->ListWarehouse);
        } else if (combo == cmbStatus) {
            doc.setHeader(QStringLiteral("Status"), key);
        } else if (combo == cmbCurrency) {
            doc.currencyChosen(key);
            // The lines are shown again because the currency bears on their amounts.
            m_model->reload();
        }
        SetChanged(true);
        showHeader();
    } catch (const std::exception &e) {
        showError(poWhat(e), QStringLiteral("POrder "));
    }
}

void POrder::taxComboChosen(int which)
{
    QComboBox *combo = cmbTax[which];
    if (!doc.FormReady || combo->currentIndex() < 0)
        return;
    try {
        const QString codeColumn = which == 2 ? QStringLiteral("TaxCode2") : QStringLiteral("TaxCode");
        int key = int(doc.headerNumber(codeColumn));
        qint16 width = 0;
        key = Module1::AddNewTaxItemFromCombo(combo, key, width);
        doc.taxChosen(which, key);
        // The combo is set again from what the document now holds, so it shows the stored tax code
        // whichever entry was clicked.
        QVariant k = doc.header(codeColumn);
        Module1::SelectComboByKey(combo, k);
        showHeader();
    } catch (const std::exception &e) {
        showError(poWhat(e), QStringLiteral("POrder "));
    }
}

void POrder::checkClicked(int index)
{
    if (!doc.EditsTracked)
        return;
    // Stores the tick as 1 or 0. The flags for email and print (3 and 5) touch no amount and only
    // mark the order as changed; the other boxes bear on tax, so the totals are calculated again.
    QCheckBox *c = chkFields[index];
    doc.setHeader(c->property("column").toString(), c->isChecked() ? 1 : 0);
    txtFields[15]->setEnabled(chkFields[0]->isChecked());
    txtFields[24]->setEnabled(chkFields[2]->isChecked());
    if (index == 3 || index == 5)
        SetChanged(true);
    else
        CalculateTotals();
}

// ---- the grid -----------------------------------------------------------------------

int POrder::currentLine() const
{
    const QModelIndex i = grdDataGrid->currentIndex();
    return i.isValid() ? i.row() : doc.lineCount();
}

// Rows outside the order are ignored, so callers can pass lineCount() - 1 even when the order is
// empty and that gives -1.
void POrder::setCurrentLine(int row, int column)
{
    if (row < 0 || row >= doc.lineCount())
        return;
    // A negative column means keep the present one, but not left of ProductCode, since the leading
    // columns are hidden and the cursor would disappear.
    const int col = column >= 0 ? column : std::max(grdDataGrid->currentIndex().column(), int(POLineCol::ProductCode));
    grdDataGrid->setCurrentIndex(m_model->index(row, col));
    placeDigitButton();
}

void POrder::afterGridEdit()
{
    // Header and totals follow the edit. If the model asks for it, the cursor then moves to the
    // quantity of the edited line; the row is limited to the last line because the number of lines
    // may have shrunk meanwhile.
    showHeader();
    const int row = m_model->lastEditedRow();
    if (row >= 0 && m_model->moveToQuantity())
        setCurrentLine(std::min(row, doc.lineCount() - 1), POLineCol::Quantity);
}

// Shows the digit button over the current cell if that is an unlocked quantity or price, and hides
// it otherwise. It must run whenever the cell, its position or the lock may have changed, hence
// the calls from selection, scrolling and setCurrentLine.
void POrder::placeDigitButton()
{
    const QModelIndex i = grdDataGrid->currentIndex();
    const bool padCell = i.isValid() && (i.column() == POLineCol::Quantity || i.column() == POLineCol::UnitPrice)
        && grdDataGrid->isVisible() && !doc.cellLocked(i.row(), i.column());
    if (!padCell) {
        pickLists->cmdDigits->hide();
        return;
    }
    const QRect cell = grdDataGrid->visualRect(i);
    // visualRect gives viewport coordinates, while the button is placed in the window's, so the
    // corner has to be converted.
    const QPoint at = grdDataGrid->viewport()->mapTo(this, cell.topLeft());
    pickLists->cmdDigits->setGeometry(at.x(), at.y(), cell.height() + 6, cell.height());
    pickLists->cmdDigits->show();
    pickLists->cmdDigits->raise();
    m_padText.clear();
}

// Opens the pad when it is closed and closes it when it is open.
void POrder::cmdDigits_Click()
{
    QFrame *pad = pickLists->frmDigit;
    if (!pad->isVisible()) {
        const QRect b = pickLists->cmdDigits->geometry();
        // The pad goes below the button unless it would pass the window's lower edge. In a window
        // 600 high, with the button from 480 to 500 and a pad 150 high, y is 501; 501 + 150 is
        // more than 600, so the pad moves up to 480 - 150 = 330.
        int y = b.bottom() + 1;
        if (y + pad->height() > height())
            y = b.top() - pad->height();
        pad->move(std::min(b.left(), width() - pad->width()), y);
        pad->show();
        pad->raise();
        poPadOf(this).open();
        pickLists->setPadOpenColour(true);
        return;
    }
    pad->hide();
    pickLists->setPadOpenColour(false);
    // The totals wait until the pad closes and are not calculated for each digit.
    if (m_digitsChanged) {
        m_digitsChanged = false;
        CalculateTotals();
    }
    grdDataGrid->setFocus();
    placeDigitButton();
}

// Feeds one key to the pad and writes the number it has reached so far into the current cell, so
// the cell shows the entry as it grows.
void POrder::cmdDig_Click(int key)
{
    const QModelIndex i = grdDataGrid->currentIndex();
    if (!i.isValid())
        return;
    try {
        const double value = poPadOf(this).press(key);
        doc.padWrite(i.row(), i.column(), value);
        m_digitsChanged = true;
        // The whole row is reported, because other cells of the line may depend on the quantity or
        // price. The signal also reaches afterGridEdit, which refreshes the header.
        emit m_model->dataChanged(m_model->index(i.row(), 0), m_model->index(i.row(), m_model->columnCount() - 1));
    } catch (const std::exception &e) {
        Dialogs::MsgBox(poWhat(e), Dialogs::Critical, QStringLiteral("POrder "));
    }
}

void POrder::cellButtonClicked(int row, int column)
{
    try {
        if (row < 0 || row >= doc.lineCount())
            return;
        // The line must become the current one before a list opens, because listChosen applies the
        // choice to currentLine().
        setCurrentLine(row, column);
        const QRect cell = grdDataGrid->visualRect(m_model->index(row, column));
        const QPoint at = grdDataGrid->viewport()->mapTo(this, cell.bottomLeft());
        switch (column) {
        case POLineCol::ProductCode:
        case POLineCol::Description:
            ShowProductList();
            break;
        case POLineCol::Taxable:
            pickLists->open(pickLists->List1, QRect(at.x(), at.y(), cell.width() + Twips::toPixels(200),
                                                    int(cell.height() * 2.5) + 4));
            break;
        case POLineCol::WarehouseName:
            // Marks the line's present location in the list before it opens, so that the user sees
            // what is set.
            LinePickLists::selectByKey(pickLists->ListWarehouse, int(doc.lineNumber(row, QStringLiteral("Warehouse"))));
            // The list is wider than its cell and starts 900 twips further left; std::max keeps it
            // from starting outside the window.
            pickLists->open(pickLists->ListWarehouse,
                            QRect(std::max(0, at.x() - Twips::toPixels(900)), at.y(),
                                  cell.width() + Twips::toPixels(1200), cell.height() * 5 + 4));
            break;
        case POLineCol::FullName: {
            // Customers have a picker separate from the vendors' one, so neither window has to
            // change its kind between calls.
            if (!m_customerPicker)
                m_customerPicker = new CustomerListN(this);
            CustomerListN *p = m_customerPicker;
            p->regim = QStringLiteral("Customer");
            const int current = int(doc.lineNumber(row, QStringLiteral("Customer")));
            p->pbInvKey = current > 0 ? current : 0;
            p->pbSelect = true;
            p->pbOK = false;
            p->exec();
            if (p->pbOK && p->pbInvKey > 0) {
                doc.chooseLineCustomer(row, p->pbInvKey);
                m_model->reload();
                setCurrentLine(row, column);
            }
            break;
        }
        default:
            break;
        }
    } catch (const std::exception &e) {
        Dialogs::MsgBox(poWhat(e), Dialogs::Critical, QStringLiteral("POrder "));
    }
}

// Takes a choice from one of the small lists over the grid and applies it to the current line. The
// list that sent it tells whether tax or location is meant.
void POrder::listChosen(QListWidget *list, int entry)
{
    const int row = currentLine();
    if (row >= doc.lineCount() || entry < 0)
        return;
    try {
        if (list == pickLists->List1) {
            doc.taxChosenFromList(row, entry);
        } else if (list == pickLists->ListWarehouse) {
            QListWidgetItem *item = list->item(entry);
            const QString text = item ? item->text() : QString();
            int key = item ? item->data(Qt::UserRole).toInt() : 0;
            if (text == Module1::AddNewEntry) {
                // The location editor through the location list's own "<Add new>".
                QComboBox probe;
                // AddNewWarehouseFromCombo works on a combo's selected entry, so a temporary combo
                // is filled and its last entry, "<Add new>", selected.
                int none = 0;
                Module1::FillWarehouseCombo(&probe, 0, false);
                probe.setCurrentIndex(probe.count() - 1);
                key = Module1::AddNewWarehouseFromCombo(&probe, none, 0, QString());
                if (key <= 0)
                    return; // cancelled: the list stays open
                // The list is filled again so that the new location can be chosen for other lines
                // too. Its name is looked up by key, since the clicked entry's text was just "<Add
                // new>".
                Module1::FillWarehousePickList(list);
                doc.chooseLineWarehouse(row, key, Module1::GetWarehouseName(key));
            } else if (text == Module1::PickListSeparator) {
                doc.SetChanged(true);
            } else {
                doc.chooseLineWarehouse(row, key, text);
            }
        }
        pickLists->hideAll();
        m_model->reload();
        setCurrentLine(row);
        showHeader();
        grdDataGrid->setFocus();
    } catch (const std::exception &e) {
        Dialogs::MsgBox(poWhat(e), Dialogs::Critical, QStringLiteral("POrder "));
    }
}

// ---- item entry and line commands -------------------------------------------------

bool POrder::AddItem(int productKey, bool withoutFind, double quantity, const QString &priceKind)
{
    // Adds an item at the current line, or past the end when there is none, and puts the cursor on
    // the quantity as the next thing to type. An error is shown here and reported as false, so no
    // exception reaches the window that sent the item.
    try {
        int row = currentLine();
        const bool added = doc.AddItem(productKey, withoutFind, quantity, priceKind, row);
        m_model->reload();
        setCurrentLine(std::min(row, doc.lineCount() - 1), POLineCol::Quantity);
        showHeader();
        return added;
    } catch (const std::exception &e) {
        Dialogs::MsgBox(poWhat(e), Dialogs::Critical, QStringLiteral("POrder "));
        return false;
    }
}

// Form of AddItem used through the ItemReceiver interface; it unpacks the request for the method
// above.
bool POrder::AddItem(const AddItemRequest &r)
{
    return AddItem(r.productKey, r.withoutFind, r.quantity, r.priceCaption);
}

// Lets the user pick one item for the current line. Unlike cmdProduct_Click, which opens a window
// that sends items to this one, it fills the line itself from the key picked.
void POrder::ShowProductList()
{
    try {
        const int row = currentLine();
        if (!m_itemPicker)
            m_itemPicker = new CustomerListN(this);
        CustomerListN *p = m_itemPicker;
        const int key = row < doc.lineCount() ? int(doc.lineNumber(row, QStringLiteral("ProductKey"))) : 0;
        p->pbInvKey = key > 0 ? key : -1;
        p->pbSelect = true;
        p->regim = QStringLiteral("Product");
        p->pbOK = false;
        // The picker works for the order's location as long as the location combo is on the
        // screen, and otherwise for that of the line.
        if (cmbWarehouse->isVisible())
            p->pbLocation = int(doc.headerNumber(QStringLiteral("Warehouse")));
        else if (row < doc.lineCount())
            p->pbLocation = int(doc.lineNumber(row, QStringLiteral("Warehouse")));
        p->pbParent = QStringLiteral("POrder");
        p->exec();
        if (!p->pbOK)
            return;
        if (p->pbInvKey > 0)
            doc.fillFromPicker(row, p->pbInvKey);
        m_model->reload();
        // The row is limited to the existing lines, because with no current cell it was one past
        // the end when the list was opened.
        setCurrentLine(std::min(std::max(row, 0), doc.lineCount() - 1), POLineCol::Quantity);
        showHeader();
        grdDataGrid->setFocus();
    } catch (const std::exception &e) {
        // The line may have been filled in part before the error, so the grid is brought in line
        // with the document first.
        m_model->reload();
        Dialogs::MsgBox(poWhat(e));
    }
}

void POrder::cmdAdd_Click()
{
    // The Add button takes no focus, so an editor can still be open here. Its text has to reach
    // the document before the rows change under it.
    CellEditing::commitOpenEditor(grdDataGrid);
    try {
        const int row = doc.addRow();
        m_model->reload();
        SetChanged(true);
        setCurrentLine(row, POLineCol::ProductCode);
        grdDataGrid->setFocus();
    } catch (const std::exception &e) {
        Dialogs::MsgBox(poWhat(e));
    }
}

// Adds a line for F2 and the menu, but goes back to an empty line if the document finds one.
void POrder::addRowF2()
{
    CellEditing::commitOpenEditor(grdDataGrid);
    if (!cmdAdd->isVisible() || !grdDataGrid->isVisible())
        return;
    try {
        const int before = doc.lineCount();
        const int row = doc.addRowReusingEmpty(currentLine());
        // An unchanged count means an empty line was reused: with 4 lines before and 4 after,
        // nothing was added, and the order must not be marked as changed.
        if (doc.lineCount() != before) {
            m_model->reload();
            SetChanged(true);
        }
        pickLists->cmdDigits->hide();
        setCurrentLine(row, POLineCol::ProductCode);
        grdDataGrid->setFocus();
    } catch (const std::exception &e) {
        Dialogs::MsgBox(poWhat(e));
    }
}

void POrder::cmdInsert_Click()
{
    CellEditing::commitOpenEditor(grdDataGrid);
    const int row = currentLine();
    // Inserting needs a line to insert at. The new row takes that line's number, so the cursor can
    // go to the same row afterwards.
    if (row >= doc.lineCount())
        return;
    try {
        doc.insertRow(row);
        m_model->reload();
        setCurrentLine(row, POLineCol::ProductCode);
    } catch (const std::exception &e) {
        Dialogs::MsgBox(poWhat(e), Dialogs::Critical, QStringLiteral("POrder "));
    }
}

void POrder::cmdDelete_Click()
{
    CellEditing::commitOpenEditor(grdDataGrid);
    if (!Module1::AskYesNo(QStringLiteral("Are you sure you want to delete this row?"), QStringLiteral("Delete row")))
        return;
    try {
        const int row = doc.deleteRow(currentLine());
        // The result has three meanings: below -1 nothing was deleted and the display stays, -1
        // refreshes the display but leaves no line to go to, and 0 or more is the line to select
        // next.
        if (row < -1)
            return;
        m_model->reload();
        showHeader();
        if (row >= 0)
            setCurrentLine(row);
        grdDataGrid->setFocus();
    } catch (const std::exception &e) {
        Dialogs::MsgBox(poWhat(e));
    }
}

void POrder::cmdFind_Click()
{
    const FindPrompt::Result f = FindPrompt::ask(this);
    if (!f.mbFind || f.mbSearch.trimmed().isEmpty())
        return;
    try {
        // The search gets the current line along with the text, and a negative result means no
        // match: the cursor stays where it is and a beep tells the user.
        const int row = doc.findRow(f.mbSearch, f.exact, currentLine());
        if (row < 0) {
            QApplication::beep();
            return;
        }
        setCurrentLine(row);
        grdDataGrid->setFocus();
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(poWhat(e), Dialogs::Critical, QStringLiteral("POrder"));
    }
}

// Opens the item list, which hands chosen items back through AddItem while it is still open. So
// the lines grow behind it and need no refresh after exec().
void POrder::cmdProduct_Click()
{
    try {
        ProductListN w(this);
        w.pbRegim = pbRegim;
        const bool located = cmbWarehouse->isVisible();
        // Location 0 and an empty name are passed when the order's location is not on the screen.
        w.pbLocation = located ? int(doc.headerNumber(QStringLiteral("Warehouse"))) : 0;
        w.pbLocationName = located ? cmbWarehouse->currentText() : QString();
        // This window is the receiver whatever name the list asks for.
        w.receiverFor = [this](const QString &) -> ItemReceiver * { return this; };
        w.exec();
        grdDataGrid->setFocus();
    } catch (const std::exception &e) {
        Dialogs::MsgBox(poWhat(e));
    }
}

void POrder::cmdScanbarcode_Click()
{
    frmScanBarCode window(this);
    window.pbRegim = pbRegim;
    window.showFor(this, 1500);
}

// ---- saving and closing --------------------------------------------------------------

void POrder::storeSettings()
{
    // Keeps column widths and the window's place and size for the next time. Sizes are stored in
    // twips, the unit the layout code uses, under names that begin with the kind of document.
    Module1::SaveGridColumnWidths(grdDataGrid, doc.CurrentForm);
    // A minimized window has no useful place or size, so the values stored earlier are kept.
    if (!isMinimized()) {
        const QString k = doc.pbRegim;
        UserStore::SaveSetting(QStringLiteral("Settings"), k + QStringLiteral("Top"), QString::number(Twips::fromPixels(y())));
        UserStore::SaveSetting(QStringLiteral("Settings"), k + QStringLiteral("Left"), QString::number(Twips::fromPixels(x())));
        UserStore::SaveSetting(QStringLiteral("Settings"), k + QStringLiteral("Width"),
                               QString::number(Twips::fromPixels(width())));
        UserStore::SaveSetting(QStringLiteral("Settings"), k + QStringLiteral("Height"),
                               QString::number(Twips::fromPixels(height())));
    }
}

// Gathers what the boxes show, runs the save and reports whether the order was stored. POrderSave
// does the work and reaches this window through callbacks, which must be set before run().
bool POrder::saveOrder()
{
    // A box still being typed in is taken as it stands.
    if (QWidget *f = QApplication::focusWidget())
        for (auto it = txtFields.begin(); it != txtFields.end(); ++it)
            if (it.value() == f)
                headerBoxLeft(it.key());
    POrderSaveRequest r;
    r.numberText = txtFields[1]->text();
    r.vendorText = txtVendorNomer->text();
    // Boxes 1 to 17 go along with number, caption, text and column; those without a column are
    // skipped. The number lets the save name a box in focusBox.
    for (int i = 1; i <= 17; ++i)
        if (m_boxColumns.contains(i))
            r.boxes << POrderSaveRequest::Box{i, lblLabels.value(i) ? lblLabels[i]->text() : QString(), txtFields[i]->text(),
                                              m_boxColumns.value(i)};
    POrderSave save(doc);
    save.storeSettings = [this] { storeSettings(); };
    save.addMissingProducts = [this] {
        Module1::AddMissingProducts(doc.rsD, QStringLiteral("YourCost"), QStringLiteral("UnitPrice"), true);
    };
    save.templateChosen = optTemplate->isChecked();
    // The reload is the full Form_Load, so the controls, the locks and the changed state are set
    // anew from the stored order.
    save.reload = [this] { Form_Load(); };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const POrderSave::Outcome o = save.run(r);
    QApplication::restoreOverrideCursor();
    if (o == POrderSave::Outcome::Saved) {
        SetInitialFocus(true);
        return true;
    }
    // The save may have altered lines or header before it stopped, so both are shown as the
    // document now has them.
    m_model->reload();
    showHeader();
    // focusBox tells which box held up the save; 0 means none, and the focus then stays where it
    // is.
    if (save.focusBox > 0 && txtFields.value(save.focusBox))
        txtFields[save.focusBox]->setFocus();
    return false;
}

void POrder::cmdUpdate_Click()
{
    // What is typed into an open cell is part of what is saved.
    CellEditing::commitOpenEditor(grdDataGrid);
    // The test comes after the commit, because the committed cell may be the very change that
    // enables Save.
    if (!cmdUpdate->isEnabled())
        return;
    saveOrder();
}

// Every way of closing ends here. The user is asked only when there are changes and Save is
// offered at all; if the answer keeps the window open, the flags go back and the event is ignored.
void POrder::closeEvent(QCloseEvent *event)
{
    CellEditing::commitOpenEditor(grdDataGrid);
    // The three flags are noted first, so that a refused close leaves the window working just as
    // before.
    const bool ready = doc.FormReady, grid = doc.GridReady, tracked = doc.EditsTracked;
    doc.FormReady = false;
    if (doc.changed && cmdUpdate->isVisible() && !Module1::ConfirmCloseWithoutSave()) {
        doc.FormReady = ready;
        doc.GridReady = grid;
        doc.EditsTracked = tracked;
        event->ignore();
        return;
    }
    // From here on signals sent while the window goes down must not count as edits: leaving the
    // focused box, for instance, calls headerBoxLeft, which stops at EditsTracked.
    doc.GridReady = false;
    doc.EditsTracked = false;
    try {
        SaveSettings();
        storeSettings();
    } catch (const std::exception &e) {
        // The window closes anyway; its settings are not kept.
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Exclamation, QStringLiteral("POrder"));
    }
    // The object outlives its closing, so the values given to it for this order are cleared for
    // the next use.
    pbVendor = -1;
    pbNew = false;
    event->accept();
    QDialog::closeEvent(event);
}

void POrder::keyPressEvent(QKeyEvent *event)
{
    // Function keys arrive here from the window itself and, through eventFilter, from its boxes
    // and combos. The keys handled below return even when their command is disabled, so they do
    // not go on to QDialog.
    try {
        switch (event->key()) {
        case Qt::Key_Escape:
            // Escape goes through close(), so that closeEvent can ask about unsaved changes.
            close();
            return;
        case Qt::Key_F1:
            mnuOverview->trigger();
            return;
        case Qt::Key_F2:
            addRowF2();
            return;
        case Qt::Key_F3:
            if (cmdPrint->isEnabled())
                cmdPrint_Click();
            return;
        case Qt::Key_F11:
            if (cmdEmail->isEnabled())
                cmdEmail_Click();
            return;
        case Qt::Key_F4:
            // While a small list is open over the grid, F4 closes it; otherwise it opens the item
            // list.
            if (pickLists->anyOpen()) {
                pickLists->hideAll();
                grdDataGrid->setFocus();
            } else {
                cmdProduct_Click();
            }
            return;
        case Qt::Key_F5:
            cmdVendor_Click();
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
            // What is typed into an open cell may be the change to save.
            CellEditing::commitOpenEditor(grdDataGrid);
            if (cmdUpdate->isEnabled() && cmdUpdate->isVisible())
                cmdUpdate_Click();
            return;
        case Qt::Key_F12:
            if (doc.lineCount() > 0 && grdDataGrid->isVisible()) {
                pickLists->cmdDigits->hide();
                setCurrentLine(std::min(currentLine(), doc.lineCount() - 1), POLineCol::ProductCode);
                grdDataGrid->setFocus();
                cmdScanbarcode_Click();
            }
            return;
        default:
            break;
        }
    } catch (const std::exception &e) {
        Dialogs::MsgBox(poWhat(e), Dialogs::Critical, QStringLiteral("POrder "));
        return;
    }
    QDialog::keyPressEvent(event);
}

// Watches boxes, combos, the grid and its viewport. Returning true ends the event here, false lets
// the control have it.
bool POrder::eventFilter(QObject *watched, QEvent *event)
{
    if (m_closing)
        return false;
    // The pointer is tested first, because header boxes get this filter before the grid has been
    // created.
    if (grdDataGrid && watched == grdDataGrid->viewport()) {
        // A cell editor opening (by typing or a double click) hides the
        // digit button, which would otherwise cover what is typed.
        if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent *>(event)->child()->isWidgetType())
            pickLists->cmdDigits->hide();
        return false;
    }
    auto *w = qobject_cast<QWidget *>(watched);
    if (event->type() == QEvent::FocusIn && w) {
        // Notes the number on entry; vendorNumberLeft compares against it to see whether the user
        // changed anything.
        if (w == txtVendorNomer)
            m_vendorOnEntry = txtVendorNomer->text();
        if (w == txtFields.value(33))
            m_rateOnEntry = doc.rs ? doc.headerNumber(QStringLiteral("ExchangeRate")) : 0;
        // The focus colour is for header controls, not for the grid. Moving to one of them also
        // closes the digit pad, which belongs to a grid cell.
        if (w != grdDataGrid) {
            QPalette p = w->palette();
            p.setColor(QPalette::Base, poKFocusColour);
            w->setPalette(p);
            pickLists->frmDigit->hide();
            pickLists->setPadOpenColour(false);
        } else {
            pickLists->frmDigit->hide();
        }
    } else if (event->type() == QEvent::FocusOut && w && w != grdDataGrid) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, Qt::white);
        w->setPalette(p);
    } else if (event->type() == QEvent::MouseButtonDblClick && w) {
        if (w == txtCompanyName) {
            cmdVendor_Click();
            return true;
        }
        for (int i : {3, 25, 26})
            if (w == txtFields.value(i)) {
                pickDate(i);
                return true;
            }
    } else if (event->type() == QEvent::KeyPress && w) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (w == grdDataGrid) {
            // A key in the grid closes the digit pad and hides its button.
            pickLists->frmDigit->hide();
            pickLists->cmdDigits->hide();
            pickLists->setPadOpenColour(false);
            // Delete is left to the grid and skips the key handling below.
            if (k->key() == Qt::Key_Delete)
                return false;
        }
        // Typing into a date box opens the date picker.
        for (int i : {3, 26})
            if (w == txtFields.value(i) && !k->text().isEmpty() && k->text().at(0).isPrint()
                && k->key() != Qt::Key_Space) {
                // The typed character only opens the calendar and does not reach the box, hence
                // true. Space and keys without printable text, such as Tab, pass on normally.
                pickDate(i);
                return true;
            }
        // Sent on here because controls have uses of their own for some of these keys; a combo,
        // for one, opens its list on F4. Returning true keeps the key from arriving a second time
        // through the parent, and the test against this window avoids handling its own keys twice.
        if (k->key() >= Qt::Key_F1 && k->key() <= Qt::Key_F12 && w != this) {
            keyPressEvent(k);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- document exchange files -------------------------------------------------------

void POrder::cmdXML_Click()
{
    // The file is written from the stored order by its key, so changes not yet saved would be
    // missing from it. For that reason a new or changed order is turned away here as well as by
    // the disabled button.
    if (!cmdXML->isEnabled() || doc.changed || doc.pbNew || doc.pbPOrdKey <= 0)
        return;
    try {
        const QString folder = ProgramFolder::file(QStringLiteral("XML"));
        // Creates the folder if it is not there yet, so that the dialog can start in it; an
        // existing one is left as it is.
        QDir().mkpath(folder);
        // The proposed name is built from company, kind of document and order number, with the
        // first and last passed through KeepAlphanumeric to keep out characters a file name can't
        // hold.
        const QString proposed = folder + QLatin1Char('/') + Module1::KeepAlphanumeric(Module1::CompanyName) + QLatin1Char('_')
            + doc.pbRegim + Module1::KeepAlphanumeric(doc.headerText(QStringLiteral("POrdNomer"))) + QStringLiteral(".xml");
        const QString path = Dialogs::GetSaveFileName(QStringLiteral("Save Purchase Order as XML file"),
                                                      QStringLiteral("XML Files (*.xml)|*.xml"), proposed);
        // An empty path means the dialog was cancelled.
        if (path.isEmpty())
            return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        Module1::WriteDocumentXml(doc.pbRegim, doc.pbPOrdKey, path);
        QApplication::restoreOverrideCursor();
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(poWhat(e));
    }
}

void POrder::cmdLoadXML_Click()
{
    if (!cmdLoadXML->isEnabled())
        return;
    // The loader writes straight into this window's document, so the result is an edited order
    // that still has to be saved, not a stored one.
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
            // Loading runs under a wait cursor, which is taken off before the message appears. The
            // restore after loadFile then finds none left and does nothing.
            QApplication::restoreOverrideCursor();
            Dialogs::MsgBox(text, critical ? int(Dialogs::Critical) : int(Dialogs::OkOnly), title);
        };
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto outcome = loader.loadFile(path);
        QApplication::restoreOverrideCursor();
        // A refused file needs no refresh. Other outcomes, and an exception, go on to the refresh
        // below.
        if (outcome == Purchasing::PurchaseXmlLoader::Outcome::Refused)
            return;
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(poWhat(e));
    }
    // What was filled, also before a failure, is shown.
    const bool tracked = doc.EditsTracked;
    // Tracking is off while the controls are filled, as in Form_Load, so that the program's own
    // filling is not taken for typing.
    doc.EditsTracked = false;
    fillCombos();
    showHeader();
    m_model->reload();
    doc.EditsTracked = tracked;
    // Whether the order counts as changed was decided by the loader's work on the document; this
    // call passes it on to the buttons.
    SetChanged(doc.changed);
}

#include "moc_POrder.cpp"
