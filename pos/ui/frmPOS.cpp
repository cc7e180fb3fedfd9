/*
 * Runs the cashier's window: departments, an item list and the receipt lines, all working on one
 * receipt object, doc. Keys, clicks and the entry dialog lead to AddItem() or
 * changeLineQuantity(), which change doc; its callbacks itemsReset and linesChanged reload the
 * table models and put the current rows back. build() creates the widgets and callbacks in the
 * constructor, and Form_Load() then reads settings and data. mFocusName, kept by the event filter,
 * decides what the Select command acts on. cmdReceipt_Click() takes a sale through payment, saving
 * and printing to NewReceipt(), which prepares the next one.
 */
#include "pos/ui/frmPOS.h"

#include "core/Lookups.h"
#include "core/Module1.h"
#include "core/Money.h"
#include "core/Session.h"
#include "core/Twips.h"
#include "core/ui/FindPrompt.h"
#include "core/ui/FontSettings.h"
#include "core/ui/GridColumns.h"
#include "core/ui/ListFillers.h"
#include "core/ui/NoticesAfterTyping.h"
#include "database/ui/frmLogin.h"
#include "items/SaveStockCheck.h"
#include "items/ui/BulkItemWindows.h"
#include "masterdata/ui/MasterDataCommands.h"
#include "masterdata/ui/frmQuickAddCust.h"
#include "platform/Dialogs.h"
#include "platform/UserStore.h"
#include "pos/ui/PosDialogs.h"
#include "pos/ui/PosModels.h"
#include "rendering/ui/PreviewCommands.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QStyle>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The thickness of both dividers: the width of the upright one and the height of the level one.
constexpr int DividerTwips = 60;
constexpr int StatusTwips = 300;
constexpr int ButtonTwips = 750;      // a navigator button's designed width
constexpr int ButtonHeightTwips = 420;
constexpr int CommandColumnTwips = 1800;
// Frame1's height when none is stored: room for its commands at the program's font.
constexpr int Frame1HeightTwips = 2600;

const QColor FocusBlue(235, 255, 254);   // 16711403
const QColor PaleCyan(192, 255, 255);    // 16777152

// Widgets are measured in pixels, while the layout boxes and the stored sizes are in twips. A
// value crossing between the two goes through px() or tw(); mixing the units would misplace a
// region without any error.
int px(int twips) { return Twips::toPixels(twips); }
int tw(int pixels) { return Twips::fromPixels(pixels); }

QRect rectOf(const Pos::Box &b)
{
    return QRect(px(b.left), px(b.top), px(b.width), px(b.height));
}

Pos::Box boxOf(const QWidget *w)
{
    return Pos::Box{tw(w->x()), tw(w->y()), tw(w->width()), tw(w->height())};
}

QString storeKey(const char *name)
{
    // The window's settings share one section with others, so their names carry a prefix: "Left"
    // is stored as "POSLeft".
    return QStringLiteral("POS") + QLatin1String(name);
}

int storedTwips(const char *name, int fallback)
{
    // A stored text that is not a whole number, such as an empty one or "12.5", makes toInt fail,
    // and the fallback is used in its place.
    bool ok = false;
    const int v = UserStore::GetSetting(UserStore::SettingsSection, storeKey(name), QString::number(fallback)).toInt(&ok);
    return ok ? v : fallback;
}

// Changes the background role alone on a copy of the widget's palette, so the text colour set by
// applyFonts() survives each focus change.
void setBase(QWidget *w, const QColor &color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, color);
    w->setPalette(p);
}

// Auto-default is switched off because a QDialog turns it on for its push buttons, and Enter would
// then press whichever button has the focus. Here focusIn() chooses the default button.
QPushButton *navButton(QWidget *parent, const char *name, const QString &text, const QString &tip)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    b->setAutoDefault(false);
    return b;
}

}

frmPOS::frmPOS(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPOS"));
    setWindowTitle(QStringLiteral("Point of Sale"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    build();
    // The payment step is a replaceable function. It returns whether the dialog was confirmed;
    // payment and change are written in either case, so a caller must look at the result before
    // using them.
    tender = [this](const QString &total, double &payment, double &change) {
        frmTotalPOS dialog(this);
        dialog.txtTotal->setText(total);
        dialog.txtPayment->clear();
        dialog.exec();
        // Lets the window repaint where the dialog stood before the caller goes on to the save,
        // which holds up the event loop.
        QApplication::processEvents();
        payment = dialog.pbPayment;
        change = dialog.pbChange;
        return dialog.pbOK;
    };
    printReceipt = [this](int invKey, const QString &number) {
        Rendering::PreviewRequest request;
        request.pbRegim = QStringLiteral("SaleReceipt");
        request.PrintKeys = {invKey};
        request.PrintNumbers = {number};
        // One setting drives both flags: with Preview at 1 both are false, with another value both
        // are true.
        request.pbPrint = request.pbFastPrint = doc.settings.Preview != 1;
        request.owner = this;
        Rendering::openTemplatePreview(request);
    };
}

// The handler installed by cmdLogout_Click() captures this window. If the window is destroyed
// while that login is still open, the saved handler is put back so that the login does not call
// into a dead object. After a finished logout m_savedEndProgram is empty and nothing is touched.
frmPOS::~frmPOS()
{
    if (m_savedEndProgram)
        frmLogin::endProgram = m_savedEndProgram;
}

// Creates the widgets first, then the designed region sizes, then the connections and doc's
// callbacks, since the later parts use the pointers set by the earlier ones. No data is read here;
// the lists stay empty until Form_Load().
void frmPOS::build()
{
    // ---- Frame1: departments and the commands --------------------------------
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    lblDepartment = new QLabel(QStringLiteral("Department"), Frame1);
    lblDepartment->setObjectName(QStringLiteral("lblDepartment"));
    lstDepartmernt = new QListWidget(Frame1);
    lstDepartmernt->setObjectName(QStringLiteral("lstDepartmernt"));
    lblDepartment->setBuddy(lstDepartmernt);

    frmNavigator1 = new QWidget(Frame1);
    frmNavigator1->setObjectName(QStringLiteral("frmNavigator1"));
    cmdUp1 = navButton(frmNavigator1, "cmdUp1", QStringLiteral("\u25B2"), QStringLiteral("Previous department"));
    cmdDown1 = navButton(frmNavigator1, "cmdDown1", QStringLiteral("\u25BC"), QStringLiteral("Next department"));
    cmdSelect1 = navButton(frmNavigator1, "cmdSelect1", QStringLiteral("Select"), QStringLiteral("Select <Enter>"));
    cmdFind = navButton(frmNavigator1, "cmdFind", QStringLiteral("Find"), QStringLiteral("Find, F7"));
    cmdReceipt = new QPushButton(QStringLiteral("Print &Receipt"), frmNavigator1);
    cmdReceipt->setObjectName(QStringLiteral("cmdReceipt"));
    cmdReceipt->setAutoDefault(false);
    chkEnterForm = new QCheckBox(QStringLiteral("Enter by &code"), frmNavigator1);
    chkEnterForm->setObjectName(QStringLiteral("chkEnterForm"));
    cmdLogout = new QPushButton(QStringLiteral("Logout"), frmNavigator1);
    cmdLogout->setObjectName(QStringLiteral("cmdLogout"));
    cmdLogout->setAutoDefault(false);
    auto *nav1 = new QGridLayout(frmNavigator1);
    nav1->setContentsMargins(2, 2, 2, 2);
    nav1->setSpacing(2);
    nav1->addWidget(cmdUp1, 0, 0);
    nav1->addWidget(cmdDown1, 0, 1);
    nav1->addWidget(cmdSelect1, 1, 0);
    nav1->addWidget(cmdFind, 1, 1);
    nav1->addWidget(cmdReceipt, 2, 0, 1, 2);
    nav1->addWidget(chkEnterForm, 3, 0, 1, 2);
    nav1->addWidget(cmdLogout, 4, 0, 1, 2);
    // The empty row 5 takes the spare height, so the commands stay together at the top when the
    // frame is made taller.
    nav1->setRowStretch(5, 1);

    picDivider2 = new QWidget(this);
    picDivider2->setObjectName(QStringLiteral("picDivider2"));
    picDivider2->setCursor(Qt::SplitHCursor);
    picDivider1 = new QWidget(this);
    picDivider1->setObjectName(QStringLiteral("picDivider1"));
    picDivider1->setCursor(Qt::SplitVCursor);

    // ---- the item list ----------------------------------------------------------
    DataGrid1 = new QTableView(this);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    // The model reads doc directly, so doc has to be in a consistent state whenever the view may
    // paint.
    m_items = new PosItemModel(&doc, this);
    DataGrid1->setModel(m_items);
    DataGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid1->verticalHeader()->setDefaultSectionSize(22);
    DataGrid1->verticalHeader()->hide();
    frmNavigator2 = new QWidget(this);
    frmNavigator2->setObjectName(QStringLiteral("frmNavigator2"));
    cmdUp2 = navButton(frmNavigator2, "cmdUp2", QStringLiteral("\u25B2"), QStringLiteral("Previous item"));
    cmdDown2 = navButton(frmNavigator2, "cmdDown2", QStringLiteral("\u25BC"), QStringLiteral("Next item"));
    cmdSelect2 = navButton(frmNavigator2, "cmdSelect2", QStringLiteral("+"), QStringLiteral("Add item <Enter>"));
    cmdMinus = navButton(frmNavigator2, "cmdMinus", QStringLiteral("\u2212"), QStringLiteral("Subtract item <->"));
    auto *nav2 = new QGridLayout(frmNavigator2);
    nav2->setContentsMargins(0, 0, 0, 0);
    nav2->setSpacing(1);
    nav2->addWidget(cmdUp2, 0, 0);
    nav2->addWidget(cmdDown2, 1, 0);
    nav2->addWidget(cmdSelect2, 0, 1);
    nav2->addWidget(cmdMinus, 1, 1);

    // ---- the receipt lines -----------------------------------------------------
    DataGrid2 = new QTableView(this);
    DataGrid2->setObjectName(QStringLiteral("DataGrid2"));
    m_lines = new PosLineModel(&doc, this);
    DataGrid2->setModel(m_lines);
    DataGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid2->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid2->verticalHeader()->setDefaultSectionSize(22);
    DataGrid2->verticalHeader()->hide();
    // Hides columns 6 to 12, seven of the thirteen. They stay in the model, where code can still
    // read them by position.
    for (int c = PosLineModel::VisibleColumns; c < PosLineModel::ColumnCount; ++c)
        DataGrid2->setColumnHidden(c, true);
    frmNavigator3 = new QWidget(this);
    frmNavigator3->setObjectName(QStringLiteral("frmNavigator3"));
    cmdUp3 = navButton(frmNavigator3, "cmdUp3", QStringLiteral("\u25B2"), QStringLiteral("Previous line"));
    cmdDown3 = navButton(frmNavigator3, "cmdDown3", QStringLiteral("\u25BC"), QStringLiteral("Next line"));
    cmdSelect3 = navButton(frmNavigator3, "cmdSelect3", QStringLiteral("Qty"), QStringLiteral("Change quantity, F3"));
    auto *nav3 = new QVBoxLayout(frmNavigator3);
    nav3->setContentsMargins(0, 0, 0, 0);
    nav3->setSpacing(1);
    nav3->addWidget(cmdUp3);
    nav3->addWidget(cmdDown3);
    nav3->addWidget(cmdSelect3);

    // ---- totals, customer, range entry, status -----------------------------------
    Frame2 = new QFrame(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setFrameShape(QFrame::StyledPanel);
    Frame2->setAutoFillBackground(true);
    auto *caption2 = new QLabel(QStringLiteral("   Total"), Frame2);
    lblDiscountName = new QLabel(QStringLiteral("Discount"), Frame2);
    lblDiscountName->setObjectName(QStringLiteral("lblDiscountName"));
    lblDiscount = new QLabel(QStringLiteral("0.00"), Frame2);
    lblDiscount->setObjectName(QStringLiteral("lblDiscount"));
    lblTaxname = new QLabel(QStringLiteral("Tax"), Frame2);
    lblTaxname->setObjectName(QStringLiteral("lblTaxname"));
    lblTax = new QLabel(QStringLiteral("0.00"), Frame2);
    lblTax->setObjectName(QStringLiteral("lblTax"));
    lblTotal = new QLabel(QStringLiteral("0.00"), Frame2);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    QFont big = lblTotal->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.6);
    lblTotal->setFont(big);
    for (QLabel *l : {lblDiscount, lblTax, lblTotal})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *totals = new QGridLayout(Frame2);
    totals->setContentsMargins(6, 2, 6, 2);
    totals->setVerticalSpacing(0);
    totals->addWidget(caption2, 0, 0);
    totals->addWidget(lblTotal, 0, 1);
    totals->addWidget(lblDiscountName, 1, 0);
    totals->addWidget(lblDiscount, 1, 1);
    totals->addWidget(lblTaxname, 2, 0);
    totals->addWidget(lblTax, 2, 1);
    totals->setColumnStretch(1, 1);

    Frame3 = new QFrame(this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    Frame3->setFrameShape(QFrame::StyledPanel);
    Frame3->setAutoFillBackground(true);
    auto *lblCustomer = new QLabel(QStringLiteral("Customer:"), Frame3);
    txtCustomNomer = new QLineEdit(Frame3);
    txtCustomNomer->setObjectName(QStringLiteral("txtCustomNomer"));
    lblCustomer->setBuddy(txtCustomNomer);
    cmdCustomer = new QPushButton(QStringLiteral("..."), Frame3);
    cmdCustomer->setObjectName(QStringLiteral("cmdCustomer"));
    cmdCustomer->setToolTip(QStringLiteral("Choose a customer"));
    cmdCustomer->setAutoDefault(false);
    cmdCustomer->setFixedWidth(28);
    auto *lblComments = new QLabel(QStringLiteral("Comments:"), Frame3);
    txtComments = new QLineEdit(Frame3);
    txtComments->setObjectName(QStringLiteral("txtComments"));
    lblComments->setBuddy(txtComments);
    auto *customer = new QGridLayout(Frame3);
    customer->setContentsMargins(6, 3, 6, 3);
    customer->setVerticalSpacing(2);
    customer->addWidget(lblCustomer, 0, 0);
    customer->addWidget(txtCustomNomer, 0, 1);
    customer->addWidget(cmdCustomer, 0, 2);
    customer->addWidget(lblComments, 1, 0);
    customer->addWidget(txtComments, 1, 1, 1, 2);

    cmdRangeEntry = new QPushButton(QStringLiteral("Range Entry"), this);
    cmdRangeEntry->setObjectName(QStringLiteral("cmdRangeEntry"));
    cmdRangeEntry->setAutoDefault(false);

    StatusLine1 = new QLabel(this);
    StatusLine1->setObjectName(QStringLiteral("StatusLine1"));
    StatusLine1->setFrameShape(QFrame::Panel);
    StatusLine1->setFrameShadow(QFrame::Sunken);
    // A text longer than the window is wide goes on a second line.
    StatusLine1->setWordWrap(true);
    // The notices of the lines show over the status line, in its place,
    // while they wait: nothing moves when one shows.
    m_lineNotices = new NoticesAfterTyping(this);

    // Nothing here but the lists, boxes and buttons takes the focus.
    for (QWidget *w : {static_cast<QWidget *>(picDivider1), static_cast<QWidget *>(picDivider2),
                       static_cast<QWidget *>(StatusLine1)})
        w->setFocusPolicy(Qt::NoFocus);

    // The designed sizes of the regions (twips).
    layoutBoxes.divider2.width = DividerTwips;
    layoutBoxes.divider1.height = DividerTwips;
    layoutBoxes.statusLine.height = StatusTwips;
    layoutBoxes.departmentLabel = {60, 40, 3000, 260};
    layoutBoxes.departmentList = {60, 300, 3000, 1000};
    layoutBoxes.navigator1 = {0, 40, CommandColumnTwips + 60, Frame1HeightTwips - 60};
    // The boxes follow the button grids: two columns by two rows give 1500 by 840 twips here, and
    // one column of three rows gives 900 by 1260 below. Form_Load() replaces both widths when it
    // scales the buttons.
    layoutBoxes.navigator2 = {0, 0, 2 * ButtonTwips, 2 * ButtonHeightTwips};
    layoutBoxes.navigator3 = {0, 0, ButtonTwips + 150, 3 * ButtonHeightTwips};
    layoutBoxes.frame2 = {0, 0, 3300, 1300};
    layoutBoxes.rangeEntry = {0, 0, 1500, 450};
    layoutBoxes.frame3 = {0, 0, 4800, 960};
    layoutBoxes.frame1 = {20, 20, 5000, Frame1HeightTwips};

    // ---- events -----------------------------------------------------------------
    for (QObject *o : {static_cast<QObject *>(lstDepartmernt), static_cast<QObject *>(DataGrid1),
                       static_cast<QObject *>(DataGrid2), static_cast<QObject *>(picDivider1),
                       static_cast<QObject *>(picDivider2), static_cast<QObject *>(txtCustomNomer),
                       static_cast<QObject *>(cmdSelect1), static_cast<QObject *>(cmdReceipt),
                       static_cast<QObject *>(cmdUp2), static_cast<QObject *>(cmdDown2), static_cast<QObject *>(cmdSelect2),
                       static_cast<QObject *>(cmdMinus), static_cast<QObject *>(cmdUp3), static_cast<QObject *>(cmdDown3)})
        o->installEventFilter(this);
    connect(lstDepartmernt, &QListWidget::itemDoubleClicked, this, [this] { jumpToDepartment(true); });
    // Row -1, meaning no current department, disables all three buttons. With three departments,
    // row 0 disables Up and leaves Down on (0 < 2), and row 2 disables Down.
    connect(lstDepartmernt, &QListWidget::currentRowChanged, this, [this](int row) {
        const int n = lstDepartmernt->count();
        cmdUp1->setEnabled(n > 1 && row > 0);
        cmdDown1->setEnabled(row >= 0 && row < n - 1);
        cmdSelect1->setEnabled(row >= 0);
    });
    connect(cmdUp1, &QPushButton::clicked, this, [this] {
        if (lstDepartmernt->count() > 1 && lstDepartmernt->currentRow() > 0)
            lstDepartmernt->setCurrentRow(lstDepartmernt->currentRow() - 1);
    });
    connect(cmdDown1, &QPushButton::clicked, this, [this] {
        if (lstDepartmernt->currentRow() < lstDepartmernt->count() - 1)
            lstDepartmernt->setCurrentRow(lstDepartmernt->currentRow() + 1);
    });
    connect(cmdSelect1, &QPushButton::clicked, this, &frmPOS::cmdSelect1_Click);
    connect(cmdFind, &QPushButton::clicked, this, &frmPOS::findItem);
    connect(cmdReceipt, &QPushButton::clicked, this, &frmPOS::cmdReceipt_Click);
    // Connected to clicked and not to toggled, so ticking the box from code would not open the
    // entry dialog.
    connect(chkEnterForm, &QCheckBox::clicked, this, &frmPOS::chkEnterForm_Click);
    connect(cmdLogout, &QPushButton::clicked, this, &frmPOS::cmdLogout_Click);
    connect(cmdUp2, &QPushButton::clicked, this, [this] { moveRow(DataGrid1, -1); });
    connect(cmdDown2, &QPushButton::clicked, this, [this] { moveRow(DataGrid1, 1); });
    // The click moves the focus to the button; giving it back to the list lets the next arrow or
    // keypad key work on the items at once. The minus button below does the same.
    connect(cmdSelect2, &QPushButton::clicked, this, [this] {
        addCurrent(1);
        DataGrid1->setFocus();
    });
    connect(cmdMinus, &QPushButton::clicked, this, [this] {
        addCurrent(-1);
        DataGrid1->setFocus();
    });
    connect(cmdUp3, &QPushButton::clicked, this, [this] { moveRow(DataGrid2, -1); });
    connect(cmdDown3, &QPushButton::clicked, this, [this] { moveRow(DataGrid2, 1); });
    connect(cmdSelect3, &QPushButton::clicked, this, &frmPOS::changeLineQuantity);
    connect(cmdRangeEntry, &QPushButton::clicked, this, &frmPOS::cmdRangeEntry_Click);
    connect(cmdCustomer, &QPushButton::clicked, this, &frmPOS::cmdCustomer_Click);
    // Qt emits editingFinished for Enter and again when the box loses the focus, so customerLeft()
    // has to cope with being called twice for one text.
    connect(txtCustomNomer, &QLineEdit::editingFinished, this, &frmPOS::customerLeft);
    connect(DataGrid1, &QTableView::doubleClicked, this, [this] { addCurrent(1); });
    connect(DataGrid2, &QTableView::doubleClicked, this, &frmPOS::changeLineQuantity);
    // The error is reported here because an exception must not travel out of a slot into Qt's
    // event loop.
    connect(DataGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        try {
            doc.sortBy(column);
        } catch (const std::exception &e) {
            Dialogs::MsgBox(QString::fromUtf8(e.what()));
        }
    });
    // Keeps doc.currentItem equal to the view's current row, with -1 for none. The document works
    // from that number when it adds an item, so selecting a row in the view is enough to choose
    // it.
    connect(DataGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { doc.currentItem = current.isValid() ? current.row() : -1; });
    // Moving sideways within a row emits currentChanged but not currentRowChanged, so this
    // correction leaves doc.currentItem alone. The nested call it causes finds a column other than
    // 0 and stops there.
    connect(DataGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        // The hidden key column is never the current one.
        if (current.isValid() && current.column() == 0)
            DataGrid1->setCurrentIndex(m_items->index(current.row(), firstItemColumn()));
    });

    // Rebuilds the view after the item rows were replaced: the widths are noted before the reset
    // and written back after it, the columns are hidden as the settings say, and the current row
    // is restored last. A hidden column reports width 0; writing that back would leave it with no
    // width when it is shown again, hence the test for a positive width.
    doc.itemsReset = [this] {
        QList<int> widths;
        for (int c = 0; c < Pos::ItemCol::Count; ++c)
            widths << DataGrid1->columnWidth(c);
        m_items->reload();
        for (int c = 0; c < Pos::ItemCol::Count; ++c)
            if (widths[c] > 0)
                DataGrid1->setColumnWidth(c, widths[c]);
        DataGrid1->setColumnHidden(Pos::ItemCol::ProductKey, true);
        DataGrid1->setColumnHidden(Pos::ItemCol::KeyCode, doc.settings.ShowDepartment == 0);
        DataGrid1->setColumnHidden(Pos::ItemCol::InvDescription, doc.settings.ShowDescription == 0);
        DataGrid1->setColumnHidden(Pos::ItemCol::ProductCode, doc.settings.ShowBarCode == 0);
        DataGrid1->setColumnHidden(Pos::ItemCol::ProdType, true);
        DataGrid1->setColumnHidden(Pos::ItemCol::Taxable, true);
        // The item's name and price come first (the departments have their
        // own list beside it): a narrow list still shows what an item costs.
        QHeaderView *head = DataGrid1->horizontalHeader();
        // Each of the two is moved to the place the department column holds at that moment. From
        // key, department, item, description, price the first pass gives key, item, department,
        // and the second gives key, item, price, department. The test makes a later run leave an
        // arranged header alone. Only the visual order changes; the column numbers stay.
        for (int first : {Pos::ItemCol::FullName, Pos::ItemCol::SalesPrice})
            if (head->visualIndex(first) > head->visualIndex(Pos::ItemCol::KeyCode))
                head->moveSection(head->visualIndex(first), head->visualIndex(Pos::ItemCol::KeyCode));
        // The model reset clears the view's current cell without emitting a signal, so
        // doc.currentItem still holds the wanted row and can be used to set it again.
        if (doc.currentItem >= 0)
            DataGrid1->setCurrentIndex(m_items->index(doc.currentItem, firstItemColumn()));
    };
    // The stock check runs inside the key that adds an item (Enter in the
    // entry dialog or the item list, the keypad "+", a double click): what it
    // finds shows in a notice strip, and the keys and clicks that follow go
    // on where they were aimed.
    doc.lineNotices = &m_receiptNotices;
    // Keeps the cashier's place on the receipt. The row is read before the reload, which clears
    // it, and then held within the new range: on row 4 of five lines, with one removed, clamp(4,
    // 0, 3) gives row 3, and -1 becomes 0. The test for rows comes first because clamp needs an
    // upper bound no lower than the lower one.
    doc.linesChanged = [this] {
        const int row = DataGrid2->currentIndex().row();
        m_lines->reload();
        if (m_lines->rowCount() > 0)
            DataGrid2->setCurrentIndex(m_lines->index(std::clamp(row, 0, m_lines->rowCount() - 1), 0));
        showTotals();
    };
}

// ---- opening -----------------------------------------------------------------------

bool frmPOS::Form_Load()
{
    // Stays false until every step below has succeeded. A false result means the window may be
    // partly filled.
    m_loaded = false;
    if (!Module1::ConnectionAlive(QStringLiteral("POS load")))
        return false;
    try {
        move(px(storedTwips("Left", 500)), px(storedTwips("Top", 0)));
        resize(px(storedTwips("Width", 10000)), px(storedTwips("Height", 8000)));
        // Maximizing comes after move() and resize(), so the stored size remains the one the
        // window returns to when it is restored.
        if (storedTwips("WinState", 0) != 0)
            setWindowState(windowState() | Qt::WindowMaximized);
        // Just the department frame's size is stored for the layout; it is the part the dividers
        // let the user change.
        layoutBoxes.frame1.width = storedTwips("FrWidth", 5000);
        layoutBoxes.frame1.height = storedTwips("FrHeight", Frame1HeightTwips);
        // The amount one Add or Subtract stands for; addCurrent() multiplies it by 1 or -1.
        mQty = 1;

        // The filter and settings go in before loadItems() further down, and itemsReset reads
        // doc.settings to decide which columns to hide.
        doc.mFilter = Pos::PosReceipt::savedFilter();
        doc.applySettings(Pos::PosSettings::load());
        const Pos::PosSettings &s = doc.settings;

        // ShowLogout, ShowRangeEntry and ShowCustomer are texts and count as on at exactly "1"; an
        // empty text hides the control. ShowTax and ShowDiscount below are compared as numbers.
        cmdLogout->setVisible(s.ShowLogout == QLatin1String("1"));
        cmdRangeEntry->setVisible(s.ShowRangeEntry == QLatin1String("1"));
        // With Navigation at 0 the buttons shrink to 70 percent: 750 twips become 525. The two
        // navigator boxes below must use the same scale, giving 1065 (1050 plus 15) and 525, or
        // the buttons would not fit the space reserved for them.
        const double scale = s.Navigation != 0 ? 1.0 : 0.7;
        for (QPushButton *b : {cmdUp1, cmdDown1, cmdSelect1, cmdUp2, cmdDown2, cmdSelect2, cmdMinus, cmdUp3, cmdDown3, cmdSelect3})
            b->setFixedWidth(px(int(ButtonTwips * scale)));
        cmdFind->setFixedWidth(px(ButtonTwips));
        layoutBoxes.navigator2.width = int(2 * ButtonTwips * scale) + 15;
        layoutBoxes.navigator3.width = int(ButtonTwips * scale);
        Frame3->setVisible(s.ShowCustomer == QLatin1String("1"));

        // Filling the list picks no department; showEvent() does that when the window appears.
        Module1::FillGroupList(lstDepartmernt, QStringLiteral("Product"), QString());
        doc.loadItems();
        // These are starting widths in twips by column number. LoadGridColumnWidths() runs later
        // so that widths the user has saved can replace them.
        const int itemWidths[] = {200, 1400, 1500, 2500, 1000, 1500};
        for (int c = 0; c < 6; ++c)
            Module1::SetGridColumnTwips(DataGrid1, c, itemWidths[c]);
        const int lineWidths[] = {1500, 2200, 300, 1200, 1200, 1200};
        for (int c = 0; c < 6; ++c)
            Module1::SetGridColumnTwips(DataGrid2, c, lineWidths[c]);

        lblTaxname->setVisible(s.ShowTax == 1);
        lblTax->setVisible(s.ShowTax == 1);
        lblDiscountName->setVisible(s.ShowDiscount == 1);
        lblDiscount->setVisible(s.ShowDiscount == 1);
        if (doc.mCustomerKey > 0)
            txtCustomNomer->setText(Module1::GetCustomerName(doc.mCustomerKey));
        m_lines->reload();
        showTotals();
        // The fonts are set before arrange(), which measures the wrapped status text and the price
        // column's position.
        applyFonts();
        Module1::LoadGridColumnWidths(DataGrid1, QStringLiteral("POS1"));
        Module1::LoadGridColumnWidths(DataGrid2, QStringLiteral("POS2"));
        // The item names take the room a wide window leaves.
        Module1::FillFreeWidth(DataGrid1, Pos::ItemCol::FullName);
        Module1::FillFreeWidth(DataGrid2, 0);
        StatusLine1->setText(QStringLiteral("Select Department <Enter>; Add Item <Enter> or DblClick; Subtract Item <->;  "
                                            "Print Receipt <Alt+R>,Enter by bar code <Alt+C>"));
        // Comes last because the layout depends on what was set above: the status text, the column
        // widths and whether the customer frame is shown.
        arrange();
    } catch (const std::exception &e) {
        // A database error carries its own description, which is preferred; other exceptions give
        // their what() text.
        const auto *adoError = dynamic_cast<const ado::Error *>(&e);
        Dialogs::MsgBox(adoError ? adoError->description() : QString::fromUtf8(e.what()), Dialogs::Critical,
                        QStringLiteral("POS Load"));
        return false;
    }
    m_loaded = true;
    return true;
}

void frmPOS::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Picks the first department when none is current, which also brings the department buttons to
    // their right state through currentRowChanged. A choice made earlier is kept when the window
    // is shown again.
    if (lstDepartmernt->count() > 0 && lstDepartmernt->currentRow() < 0)
        lstDepartmernt->setCurrentRow(0);
}

void frmPOS::applyFonts()
{
    // The form font goes on first because it covers the whole window; the lists then get the
    // point-of-sale font on top. In the other order the cashier's own choice would be lost.
    Module1::ApplyFormFont(this);
    const Pos::PosSettings &s = doc.settings;
    QFont f = lstDepartmernt->font();
    f.setFamily(s.FontName.trimmed().isEmpty() ? QStringLiteral("Arial") : s.FontName);
    // A stored size of 4 or less, such as 0 for none, keeps the size the list already has.
    if (s.FontSize > 4)
        f.setPointSize(s.FontSize);
    f.setBold(s.FontBold);
    f.setItalic(s.FontItalic);
    const QColor color = colorFromStored(s.ForeColor);
    for (QWidget *w : {static_cast<QWidget *>(lstDepartmernt), static_cast<QWidget *>(DataGrid1),
                       static_cast<QWidget *>(DataGrid2)}) {
        w->setFont(f);
        QPalette p = w->palette();
        p.setColor(QPalette::Text, color);
        w->setPalette(p);
    }
    for (QTableView *g : {DataGrid1, DataGrid2}) {
        QFont h = g->horizontalHeader()->font();
        h.setBold(true);
        g->horizontalHeader()->setFont(h);
        // The vertical header is hidden, but its section size still sets the row height. A font 15
        // pixels high gives rows of 21, so a larger font is not cut off.
        g->verticalHeader()->setDefaultSectionSize(QFontMetrics(f).height() + 6);
    }
}

// ---- layout --------------------------------------------------------------------------

void frmPOS::arrange()
{
    // The status text may wrap in a narrow window, so its height is measured for the present width
    // and is at least StatusTwips. It and the client size must be in layoutBoxes before its
    // arrange() divides up the window.
    layoutBoxes.statusLine.height = std::max(StatusTwips, tw(StatusLine1->heightForWidth(width())));
    layoutBoxes.clientWidth = tw(width());
    layoutBoxes.clientHeight = tw(height());
    layoutBoxes.arrange();
    applyLayout();
}

// Places the widgets from the boxes without computing the division again, so a divider drag can
// call it alone. Adjustments to the lists and the command column are made on local copies; writing
// them into layoutBoxes would shrink the regions further with every call.
void frmPOS::applyLayout()
{
    const Pos::PosLayout &l = layoutBoxes;
    Frame1->setGeometry(rectOf(l.frame1));
    picDivider2->setGeometry(rectOf(l.divider2));
    // The navigators, the totals, Range Entry and the customer frame stand in
    // the lower right of the two lists: each list ends above them, so that
    // none of them covers a row. The item list may instead end left of its
    // navigator, where that leaves it more room (a low list on a small
    // screen keeps its rows).
    Pos::Box grid1 = l.grid1;
    // Two ways to keep the item list clear of its buttons: the height left when it ends 60 twips
    // above them, and the width left when it ends 60 twips to their left. Neither exceeds the box
    // the list was given.
    const int above = std::min(grid1.height, l.navigator2.top - 60 - grid1.top);
    const int beside = std::min(grid1.width, l.navigator2.left - 60 - grid1.left);
    // Ending the list beside its navigator must leave its prices in sight.
    const QHeaderView *itemHead = DataGrid1->horizontalHeader();
    // The width needed to see the price column whole: its right edge plus both frame edges and a
    // scroll bar, converted to twips for comparison with the boxes.
    const int pricesIn = tw(itemHead->sectionPosition(Pos::ItemCol::SalesPrice) + itemHead->sectionSize(Pos::ItemCol::SalesPrice)
                            + 2 * DataGrid1->frameWidth() + DataGrid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // The larger visible area wins. For a box of 6000 by 3000 with above 1800 and beside 4400, it
    // compares 4400 * 3000 = 13.2 million with 6000 * 1800 = 10.8 million and ends the list beside
    // the buttons, if the prices fit in 4400. The products are 64-bit because 60000 * 40000
    // already exceeds an int. When neither way leaves enough room, the list keeps its full box.
    if (beside > 3000 && beside >= pricesIn && qint64(beside) * grid1.height > qint64(grid1.width) * std::max(above, 0))
        grid1.width = beside;
    else if (above > 600)
        grid1.height = above;
    DataGrid1->setGeometry(rectOf(grid1));
    picDivider1->setGeometry(rectOf(l.divider1));
    Pos::Box grid2 = l.grid2;
    // Finds the highest top edge among the controls that stand over the receipt lines; the list
    // has to end above that one to clear them all.
    int floating = l.navigator3.top;
    for (const Pos::Box *b : {&l.frame2, &l.rangeEntry})
        floating = std::min(floating, b->top);
    // isVisibleTo() answers for the frame's own setting even while the window is not yet shown, as
    // during Form_Load(). isVisible() would be false then, and the list would run under the
    // customer frame.
    if (Frame3->isVisibleTo(this))
        floating = std::min(floating, l.frame3.top);
    // Shortened only if more than 600 twips remain, so a very low window does not squeeze the
    // lines down to nothing.
    if (floating - 60 - grid2.top > 600)
        grid2.height = std::min(grid2.height, floating - 60 - grid2.top);
    DataGrid2->setGeometry(rectOf(grid2));
    StatusLine1->setGeometry(rectOf(l.statusLine));
    m_lineNotices->strip()->setGeometry(rectOf(l.statusLine));
    lblDepartment->setGeometry(rectOf(l.departmentLabel));
    lstDepartmernt->setGeometry(rectOf(l.departmentList));
    Pos::Box nav1 = l.navigator1;
    // The commands reach to 20 twips above the frame's bottom: a frame of 2600 with a top of 40
    // gives 2540. A frame dragged very low gives 0 and not a negative height.
    nav1.height = std::max(0, l.frame1.height - nav1.top - 20);
    frmNavigator1->setGeometry(rectOf(nav1));
    frmNavigator2->setGeometry(rectOf(l.navigator2));
    frmNavigator3->setGeometry(rectOf(l.navigator3));
    Frame2->setGeometry(rectOf(l.frame2));
    cmdRangeEntry->setGeometry(rectOf(l.rangeEntry));
    Frame3->setGeometry(rectOf(l.frame3));
    // The lists and these controls are siblings, so stacking order decides which is painted on top
    // where they overlap.
    frmNavigator2->raise();
    frmNavigator3->raise();
    Frame2->raise();
    cmdRangeEntry->raise();
    if (Frame3->isVisible())
        Frame3->raise();
}

void frmPOS::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    arrange();
}

// ---- keys, focus and the dividers ----------------------------------------------------

bool frmPOS::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    // The focus cases only record and colour; they let the event go on to the widget. A return of
    // true further down means the key or mouse event was used up here.
    case QEvent::FocusIn: focusIn(watched); break;
    case QEvent::FocusOut:
        focusOut(watched);
        if (watched == txtCustomNomer)
            setBase(txtCustomNomer, Qt::white);
        break;
    case QEvent::MouseButtonPress:
        if (watched == picDivider1 || watched == picDivider2) {
            const auto *m = static_cast<QMouseEvent *>(event);
            m_dragging = true;
            // Remembers where inside the divider it was grabbed, in twips, so the later moves can
            // be measured from that point. The upright divider uses x and the level one y.
            m_dragStart = tw(watched == picDivider2 ? int(m->position().x()) : int(m->position().y()));
            return true;
        }
        break;
    case QEvent::MouseMove:
        if (m_dragging && (watched == picDivider1 || watched == picDivider2)) {
            const auto *m = static_cast<QMouseEvent *>(event);
            // The client size is refreshed before the drag is worked out, so the boxes are moved
            // against the window as it is now.
            layoutBoxes.clientWidth = tw(width());
            layoutBoxes.clientHeight = tw(height());
            const bool moved = watched == picDivider2 ? layoutBoxes.dragVertical(tw(int(m->position().x())), m_dragStart)
                                                      : layoutBoxes.dragHorizontal(tw(int(m->position().y())), m_dragStart);
            // During the drag the widgets are merely placed again; the full arrange() waits for
            // the button to be released.
            if (moved)
                applyLayout();
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_dragging && (watched == picDivider1 || watched == picDivider2)) {
            m_dragging = false;
            arrange();
            return true;
        }
        break;
    case QEvent::KeyPress: {
        const auto *k = static_cast<QKeyEvent *>(event);
        const int key = k->key();
        // Separates the numeric pad's plus and minus from those of the main keyboard. Just the
        // pad's keys add and subtract in the item list; the others go on to the view.
        const bool keypad = k->modifiers() & Qt::KeypadModifier;
        try {
            if (watched == lstDepartmernt) {
                switch (key) {
                case Qt::Key_Return:
                case Qt::Key_Enter: cmdSelect1_Click(); return true;
                case Qt::Key_Right:
                    // Right goes to the department's items with resort false, whereas Enter goes
                    // through cmdSelect1_Click(), which passes true. The key is used up even when
                    // the list has too few rows to move to.
                    if (m_items->rowCount() > 2) {
                        jumpToDepartment(false);
                        DataGrid1->setFocus();
                    }
                    return true;
                case Qt::Key_F3: changeLineQuantity(); return true;
                case Qt::Key_F4: cmdReceipt_Click(); return true;
                case Qt::Key_F7: findItem(); return true;
                default: break;
                }
            } else if (watched == DataGrid1) {
                if (keypad && key == Qt::Key_Plus) {
                    addCurrent(1);
                    return true;
                }
                if (keypad && key == Qt::Key_Minus) {
                    addCurrent(-1);
                    return true;
                }
                switch (key) {
                case Qt::Key_Return:
                case Qt::Key_Enter: cmdSelect1_Click(); return true;
                // Taking Escape here keeps it from reaching reject(), so in the lists it steps
                // back to the departments and does not close the window.
                case Qt::Key_Escape:
                case Qt::Key_Left: lstDepartmernt->setFocus(); return true;
                case Qt::Key_F3: changeLineQuantity(); return true;
                case Qt::Key_F4: cmdReceipt_Click(); return true;
                case Qt::Key_F7: findItem(); return true;
                default: break;
                }
            } else if (watched == DataGrid2) {
                switch (key) {
                case Qt::Key_Return:
                case Qt::Key_Enter:
                case Qt::Key_F3: changeLineQuantity(); return true;
                case Qt::Key_Escape:
                case Qt::Key_Left:
                case Qt::Key_F2: lstDepartmernt->setFocus(); return true;
                case Qt::Key_Right: DataGrid1->setFocus(); return true;
                case Qt::Key_F7: findItem(); return true;
                default: break;
                }
            }
        } catch (const std::exception &) {
            // A failing key in a list changes nothing and says nothing.
            return true;
        }
        break;
    }
    default: break;
    }
    return QDialog::eventFilter(watched, event);
}

void frmPOS::setGridColor(QTableView *grid, bool focused)
{
    setBase(grid, focused ? FocusBlue : QColor(Qt::white));
}

void frmPOS::focusIn(QObject *watched)
{
    // Notes which region the cashier is in and makes the matching button the default for Enter.
    // The arrow, plus and minus buttons count as part of their list, so clicking one keeps both
    // the list's colour and its meaning for Select.
    if (watched == lstDepartmernt) {
        mFocusName = QStringLiteral("lstDepartmernt");
        setBase(lstDepartmernt, FocusBlue);
        cmdSelect1->setDefault(true);
    } else if (watched == cmdSelect1) {
        mFocusName = QStringLiteral("cmdSelect1");
    } else if (watched == cmdReceipt) {
        mFocusName = QStringLiteral("cmdReceipt");
    } else if (watched == DataGrid1 || watched == cmdUp2 || watched == cmdDown2 || watched == cmdSelect2
               || watched == cmdMinus) {
        mFocusName = QStringLiteral("DataGrid1");
        setGridColor(DataGrid1, true);
        cmdSelect1->setDefault(false);
        cmdSelect2->setDefault(true);
        frmNavigator2->raise();
    } else if (watched == DataGrid2 || watched == cmdUp3 || watched == cmdDown3) {
        mFocusName = QStringLiteral("DataGrid2");
        setGridColor(DataGrid2, true);
        cmdSelect1->setDefault(false);
        frmNavigator3->raise();
    } else if (watched == txtCustomNomer) {
        setBase(txtCustomNomer, PaleCyan);
        // The text on entry is what customerLeft() compares with to see whether anything was
        // typed.
        m_customerText = txtCustomNomer->text();
    }
}

void frmPOS::focusOut(QObject *watched)
{
    // While the quantity dialog is open the list keeps its colour and the name stays;
    // changeLineQuantity() clears the name itself when the dialog has closed.
    if (mFocusName == QLatin1String("frmEnterItem"))
        return;
    if (watched == lstDepartmernt)
        setBase(lstDepartmernt, Qt::white);
    else if (watched == DataGrid1 || watched == cmdUp2 || watched == cmdDown2 || watched == cmdSelect2 || watched == cmdMinus)
        setGridColor(DataGrid1, false);
    else if (watched == DataGrid2 || watched == cmdUp3 || watched == cmdDown3)
        setGridColor(DataGrid2, false);
    // Qt delivers the focus-out before the next widget's focus-in, so the new region's name is set
    // after this clearing. The customer box is left out because focusIn() sets no name for it.
    if (watched != txtCustomNomer)
        mFocusName.clear();
}

// The first column the item list shows: its current column whenever the
// list is entered or moved through.
int frmPOS::firstItemColumn() const
{
    // Walks the columns in the order they appear, which itemsReset has changed, and returns the
    // model's number of the first one not hidden. With the usual arrangement that is the item
    // name.
    const QHeaderView *head = DataGrid1->horizontalHeader();
    for (int v = 0; v < head->count(); ++v)
        if (const int logical = head->logicalIndex(v); !head->isSectionHidden(logical))
            return logical;
    return Pos::ItemCol::KeyCode;
}

void frmPOS::moveRow(QTableView *grid, int step)
{
    // Without a current row, row is -1: a step down reaches row 0 and a step up gives -2, which is
    // refused. Steps past either end do nothing, and the list gets the focus back in every case.
    const int rows = grid->model()->rowCount();
    const int row = grid->currentIndex().row();
    const int to = row + step;
    if (rows >= 2 && to >= 0 && to < rows)
        grid->setCurrentIndex(grid->model()->index(to, grid == DataGrid1 ? firstItemColumn() : 0));
    grid->setFocus();
}

void frmPOS::cmdSelect1_Click()
{
    // A copy is taken because the calls below move the focus, and that changes mFocusName.
    const QString focus = mFocusName;
    // With the receipt button focused, Enter can press this button as the dialog's default;
    // ignoring it prevents an unintended jump to a department.
    if (focus == QLatin1String("cmdReceipt"))
        return;
    // An empty name, when no watched region has the focus, is treated like the departments.
    if (focus == QLatin1String("lstDepartmernt") || focus == QLatin1String("cmdSelect1") || focus.isEmpty()) {
        jumpToDepartment(true);
        DataGrid1->setFocus();
    } else if (focus == QLatin1String("DataGrid1")) {
        addCurrent(1);
    } else if (focus == QLatin1String("DataGrid2")) {
        changeLineQuantity();
    }
}

// ---- item entry ----------------------------------------------------------------------

void frmPOS::AddItem(double &quantity, int &key)
{
    // The key is passed by reference and is used after this call to find the line: addCurrent()
    // hands in 0 and relies on the document to fill it in.
    doc.AddItem(quantity, key);
    // Gives the first line with that product, or -1 when there is none, for example on an empty
    // receipt. The current line is then left where it is.
    const int row = doc.lines.isEmpty() ? -1 : [&] {
        for (int i = 0; i < doc.lines.size(); ++i)
            if (doc.lines[i].ProductKey == key)
                return i;
        return -1;
    }();
    if (row >= 0)
        DataGrid2->setCurrentIndex(m_lines->index(row, 0));
    if (doc.currentItem >= 0)
        DataGrid1->setCurrentIndex(m_items->index(doc.currentItem, firstItemColumn()));
}

QString frmPOS::GetItem(const QString &code, int &key, QString &description)
{
    const QString name = doc.GetItem(code, key, description);
    // A key above 0 means the code was found; the item list then follows so that it shows the item
    // just scanned.
    if (key > 0 && doc.currentItem >= 0)
        DataGrid1->setCurrentIndex(m_items->index(doc.currentItem, firstItemColumn()));
    return name;
}

// Adds or subtracts the item on the list's current row: with mQty at 1, a sign of -1 passes a
// quantity of -1. Without a current row, or on a row whose key is not positive, nothing happens. A
// failure is shown in a message and goes no further.
void frmPOS::addCurrent(double sign)
{
    const int row = DataGrid1->currentIndex().row();
    if (row < 0 || row >= int(doc.items.size()) || doc.items[size_t(row)].ProductKey <= 0)
        return;
    // AddItem() is given no row; the document knows the item through currentItem, so it has to be
    // set first.
    doc.currentItem = row;
    try {
        double quantity = sign * mQty;
        int key = 0;
        AddItem(quantity, key);
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

void frmPOS::TotalSum()
{
    doc.TotalSum();
}

void frmPOS::showTotals()
{
    // "Qty" changes the quantity of a receipt line: with none there is none to change.
    cmdSelect3->setEnabled(!doc.lines.isEmpty());
    // Shows the sums as the document last worked them out; nothing is calculated here, so a change
    // to the lines needs doc.TotalSum() before it.
    lblTotal->setText(Money::amountText(doc.mTotal));
    lblTax->setText(Money::amountText(doc.mTaxAmount));
    lblDiscount->setText(Money::amountText(doc.mDiscountAmount));
}

// Opens the entry dialog in its edit use on the current receipt line and applies the new quantity
// when pbModif says it was changed. The dialog is modal, so the row number taken at the start
// still names the same line afterwards.
void frmPOS::changeLineQuantity()
{
    const int row = DataGrid2->currentIndex().row();
    if (row < 0 || row >= doc.lines.size())
        return;
    // Set before the dialog opens, since its opening takes the focus from the list and focusOut()
    // checks for this name.
    mFocusName = QStringLiteral("frmEnterItem");
    frmEnterItem dialog(this);
    dialog.pbEdit = true;
    dialog.pbQty = doc.lines[row].Quantity;
    dialog.pbItem = doc.lines[row].ProductCode;
    dialog.pbDescr = doc.lines[row].Description;
    dialog.Form_Load();
    // Just below the current row, never past the window's bottom edge.
    const QRect rowRect = DataGrid2->visualRect(m_lines->index(row, 0));
    const QPoint below = DataGrid2->viewport()->mapToGlobal(QPoint(0, rowRect.bottom() + 1));
    const QRect frame = frameGeometry();
    // With the row ending at 800, a dialog 200 high and the window's bottom at 900, 1000 is past
    // the edge and the top becomes 700.
    int top = below.y();
    if (top + dialog.height() > frame.bottom())
        top = frame.bottom() - dialog.height();
    const int left = mapToGlobal(QPoint(DataGrid2->x(), 0)).x() + px(250) + DataGrid2->columnWidth(0);
    dialog.move(left, top);
    dialog.exec();
    // focusOut() skips its clearing while this name is set; left in place, it would stop the lists
    // from losing their focus colour.
    mFocusName.clear();
    if (!dialog.pbModif)
        return;
    try {
        doc.changeQuantity(row, dialog.pbQty);
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

void frmPOS::jumpToDepartment(bool resort)
{
    // With no department chosen there is nothing to jump to. Otherwise the document finds the
    // item, and resort tells it whether it may sort the list for that.
    const QListWidgetItem *item = lstDepartmernt->currentItem();
    if (!item)
        return;
    try {
        if (doc.jumpToDepartment(item->text(), resort) && doc.currentItem >= 0)
            DataGrid1->setCurrentIndex(m_items->index(doc.currentItem, firstItemColumn()));
        // Puts the current item at the top of the view, so that the department's further items can
        // be seen below it.
        DataGrid1->scrollTo(DataGrid1->currentIndex(), QAbstractItemView::PositionAtTop);
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

void frmPOS::findItem()
{
    const FindPrompt::Result asked = FindPrompt::ask(this);
    // Cancelling, a blank text or a list of fewer than two items ends the search without a
    // message.
    if (!asked.mbFind || asked.mbSearch.trimmed().isEmpty() || m_items->rowCount() < 2)
        return;
    const int row = doc.find(asked.mbSearch, asked.exact);
    if (row < 0) {
        Dialogs::MsgBox(QStringLiteral("No match found"));
        return;
    }
    // Setting the current cell also updates doc.currentItem through currentRowChanged, so Enter
    // adds the item found.
    DataGrid1->setCurrentIndex(m_items->index(row, firstItemColumn()));
    DataGrid1->setFocus();
}

void frmPOS::cmdRangeEntry_Click()
{
    frmRangeEntry range(this);
    range.pbRegim = QStringLiteral("POS");
    // pbOK starts as false, so closing the dialog without confirming counts as a cancel and leaves
    // the receipt unchanged.
    range.pbOK = false;
    range.Form_Load();
    range.exec();
    if (!range.pbOK)
        return;
    try {
        doc.rangeEntry(range.pbFrom, range.pbTo);
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

void frmPOS::chkEnterForm_Click()
{
    // m_entryOpen stops a second loop: NewReceipt() calls this method too, also when it runs
    // inside the loop below. The visibility test keeps a dialog from opening over a hidden window.
    if (m_entryOpen || !chkEnterForm->isChecked() || !isVisible())
        return;
    m_entryOpen = true;
    // One dialog after another while the box stays ticked and each sale ends
    // from inside the dialog; the loop keeps the stack flat over a day of sales.
    while (chkEnterForm->isChecked() && isVisible()) {
        frmEnterItem dialog(this);
        dialog.pbEdit = false;
        dialog.Form_Load();
        dialog.exec();
        // Closed in another way than by asking for the receipt, the dialog ends the loop; the box
        // itself stays ticked.
        if (!dialog.receiptAsked)
            break;
        // NewReceipt() raises m_sales, so a changed count means the receipt was finished: from 7
        // to 8 the next dialog opens. After a cancelled payment or a failed save it is still 7,
        // and the loop ends so the cashier can see to the receipt in the window.
        const int sales = m_sales;
        cmdReceipt_Click();
        if (m_sales == sales)
            break;
    }
    m_entryOpen = false;
}

// Sends a notice to the entry dialog's strip while there is one and otherwise to the window's own,
// so it appears where the cashier is looking.
void frmPOS::ReceiptNotices::tell(int row, Check check, const QString &item, const QString &text, int style,
                                  const QString &title)
{
    // A newer notice of the line replaces the one the other strip holds.
    if (m_pos.m_entryNotices)
        m_pos.m_lineNotices->withdraw(row, check);
    (m_pos.m_entryNotices ? m_pos.m_entryNotices.data() : m_pos.m_lineNotices)->tell(row, check, item, text, style, title);
}

// Runs one action on the window's strip and, if set, on the dialog's. Either may hold a notice
// about a line, so whatever removes or renumbers notices has to reach both.
template <class F>
void frmPOS::ReceiptNotices::both(F f)
{
    f(*m_pos.m_lineNotices);
    if (m_pos.m_entryNotices)
        f(*m_pos.m_entryNotices);
}

void frmPOS::ReceiptNotices::withdraw(int row, Check check)
{
    both([&](NoticesAfterTyping &n) { n.withdraw(row, check); });
}

// Notices are tied to lines by row number. A line put in above shifts the later rows, and a strip
// not told of it would go on naming the wrong line; linesRemoved() is the opposite case.
void frmPOS::ReceiptNotices::linesInserted(int row, int count)
{
    both([&](NoticesAfterTyping &n) { n.linesInserted(row, count); });
}

void frmPOS::ReceiptNotices::linesRemoved(int row, int count)
{
    both([&](NoticesAfterTyping &n) { n.linesRemoved(row, count); });
}

void frmPOS::ReceiptNotices::withdrawAll()
{
    both([](NoticesAfterTyping &n) { n.withdrawAll(); });
}

// Changes the dialog strip that tell() uses; null means there is none. What the old strip still
// holds is handed to the window's strip first, so that a notice does not vanish with the dialog.
// Setting the same strip again hands nothing over.
void frmPOS::setEntryNotices(NoticesAfterTyping *notices)
{
    if (m_entryNotices && m_entryNotices != notices)
        m_entryNotices->handOverTo(*m_lineNotices);
    m_entryNotices = notices;
}

// ---- customer ------------------------------------------------------------------------

void frmPOS::customerLeft()
{
    // A text that is unchanged since it was last dealt with, or blank, is not looked up, and
    // doc.mCustomerKey stays as it is.
    const QString typed = txtCustomNomer->text().trimmed();
    if (txtCustomNomer->text() == m_customerText || typed.isEmpty())
        return;
    // Stored before a message or dialog can open. Those take the focus, which may emit
    // editingFinished again, and the comparison above then ends that second call.
    m_customerText = txtCustomNomer->text();
    try {
        // The typed name is bound as a parameter, so an apostrophe in it cannot break the
        // statement. Below, column 0 is the key and column 2 the hold flag.
        const ado::QueryResult r = Module1::RequireConnection()->query(
            QStringLiteral("select CustomerKey,CustomNomer,Hold from Customer where FullName = ?"), {typed});
        if (r.rows > 0) {
            // The hold flag brings a message and no refusal: the customer is still put on the
            // receipt.
            if (Module1::NzBool(r.value(0, 2)))
                Dialogs::MsgBox(QStringLiteral("This Customer have  inactivite status!"));
            doc.mCustomerKey = int(Module1::NzDouble(r.value(0, 0)));
            return;
        }
        // A name that is not on file leads to adding a customer, with the typed text handed over
        // in pbCustomerPhone.
        frmQuickAddCust add(this);
        add.pbRegim = QStringLiteral("Customer");
        add.pbCustomerPhone = typed;
        add.Form_Load();
        add.move(x() + Frame3->x() - px(1250), y() + Frame3->y() + px(1050));
        add.exec();
        if (add.pbOK) {
            doc.mCustomerKey = add.pbCustomerKey;
        } else {
            // When adding is cancelled the receipt has no customer. The box gets a single blank,
            // which trims to nothing, so leaving it again starts no new lookup.
            doc.mCustomerKey = 0;
            txtCustomNomer->setText(QStringLiteral(" "));
            m_customerText = txtCustomNomer->text();
        }
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()) + QStringLiteral(" POS Customer"));
    }
}

void frmPOS::cmdCustomer_Click()
{
    try {
        bool ok = false;
        const int key = MasterDataUi::pickRecord(this, QStringLiteral("Customer"), doc.mCustomerKey, {}, &ok);
        // A cancelled choice or a key that is not positive keeps the present customer.
        if (!ok || key <= 0)
            return;
        doc.mCustomerKey = key;
        const ado::QueryResult r = Module1::RequireConnection()->query(
            QStringLiteral("select FullName, Hold from Customer where CustomerKey = ?"), {key});
        if (r.rows == 0)
            return;
        if (Module1::NzBool(r.value(0, 1)))
            Dialogs::MsgBox(QStringLiteral("This Customer have inactivite status!"));
        txtCustomNomer->setText(Module1::NzText(r.value(0, 0)).toString());
        // Counts the chosen name as already handled, so leaving the box does not look it up a
        // second time.
        m_customerText = txtCustomNomer->text();
    } catch (const std::exception &) {
        Module1::ShowConnectionErrors();
    }
}

// ---- the receipt ---------------------------------------------------------------------

bool frmPOS::receiptAllowed(const QString &title)
{
    // Checked on each attempt, before anything of the receipt is changed; the refusal is shown
    // under the caller's title.
    if (Module1::CurrentSession.rights.allowed(Module1::Right::SalesReceiptNew))
        return true;
    Dialogs::MsgBox(QStringLiteral("You have no right to create sales receipts."), Dialogs::Exclamation, title);
    return false;
}

void frmPOS::showWaitingNotices()
{
    // The dialog's strip is shown first, then the window's, since either may hold notices that
    // wait.
    if (m_entryNotices)
        m_entryNotices->showWaiting();
    m_lineNotices->showWaiting();
}

// Finishes the sale in a fixed order: right, waiting notices, empty lines, totals, payment, save,
// print, new receipt. Each return before the save succeeds leaves the lines for another attempt,
// except that an empty receipt is started afresh. chkEnterForm_Click() learns the result from
// m_sales, not from a return value.
void frmPOS::cmdReceipt_Click()
{
    if (!receiptAllowed(QStringLiteral("Point of Sale")))
        return;
    try {
        // What the stock checks of the lines found is seen before anything
        // of the receipt is decided (a line cut to nothing leaves it empty).
        showWaitingNotices();
        // False means no line was left after those with nothing in them were dropped.
        if (!doc.dropZeroLines()) {
            NewReceipt();
            Dialogs::MsgBox(QStringLiteral("Receipt is empty!"));
            return;
        }
        // Totals are worked out after the dropping and before the payment, so the amount asked for
        // matches the lines that will be saved.
        doc.TotalSum();
        double payment = 0, change = 0;
        if (!tender(Money::amountText(doc.mTotal), payment, change))
            return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The comment box is not tied to the document, so its text is fetched just before the
        // save.
        doc.comments = txtComments->text();
        QString error;
        const Pos::PosReceipt::SaveOutcome outcome = doc.save(payment, change, &error);
        // Override cursors are stacked in Qt, so the one set above is taken off before any message
        // opens; the catch blocks do it when save() throws.
        QApplication::restoreOverrideCursor();
        // The receipt was not stored because its number is in use. Everything stays on the screen,
        // and the cashier can start again.
        if (outcome == Pos::PosReceipt::SaveOutcome::NumberTaken) {
            Dialogs::MsgBox(QStringLiteral("Problem with saving this receipt. Try to print again"));
            return;
        }
        if (outcome == Pos::PosReceipt::SaveOutcome::StockShort) {
            // The sale stays on the screen to be mended and tendered again.
            Dialogs::MsgBox(error, Dialogs::Information, SaveStockCheck::title());
            return;
        }
        if (outcome == Pos::PosReceipt::SaveOutcome::Failed) {
            Dialogs::MsgBox(QStringLiteral("Print sales Receipt:") + error);
            return;
        }
        // Cleared after a successful save and not before, so a failed one keeps what was typed.
        txtComments->clear();
        // Printing has its own try block: an error reaching the outer one would skip NewReceipt(),
        // and the stored sale would stay on the screen as if it were still to be sold.
        try {
            printReceipt(pbInvKey, pbInvNomer);
        } catch (const std::exception &e) {
            // The receipt is stored: the next sale starts all the same.
            QApplication::restoreOverrideCursor();
            Dialogs::MsgBox(QStringLiteral("Receipt %1 is saved, but it was not printed: %2")
                                .arg(pbInvNomer, QString::fromUtf8(e.what())));
        }
        NewReceipt();
    } catch (const std::exception &e) {
        // An exception may come before or after the wait cursor was set; restoring with none set
        // does nothing in Qt.
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QStringLiteral("Print sales Receipt:") + QString::fromUtf8(e.what()));
    }
}

// Starts the next sale. Column widths are saved before the document is emptied and those of the
// lines are loaded again afterwards, so a width the cashier has just changed carries over.
void frmPOS::NewReceipt()
{
    Module1::SaveGridColumnWidths(DataGrid1, QStringLiteral("POS1"));
    Module1::SaveGridColumnWidths(DataGrid2, QStringLiteral("POS2"));
    doc.NewReceipt();
    // Also counts the fresh start after an empty receipt, so the entry loop goes on in that case
    // too.
    ++m_sales;
    showTotals();
    // The document decides who the next sale belongs to; with no customer key the box is emptied.
    txtCustomNomer->setText(doc.mCustomerKey > 0 ? Module1::GetCustomerName(doc.mCustomerKey) : QString());
    m_customerText = txtCustomNomer->text();
    Module1::LoadGridColumnWidths(DataGrid2, QStringLiteral("POS2"));
    // Opens the entry dialog again if the box is ticked. Called from inside the entry loop it
    // returns at once, and the loop opens the next dialog.
    chkEnterForm_Click();
}

// ---- logout and closing ------------------------------------------------------------

void frmPOS::cmdLogout_Click()
{
    // Cancelling the login ends the program: with a sale on the screen the
    // cashier is asked first, and the login stays open on No.
    m_savedEndProgram = frmLogin::endProgram;
    // The former handler is captured by value as end, so the replacement does not depend on
    // m_savedEndProgram while it runs. Without lines on the receipt it goes straight to that
    // handler.
    frmLogin::endProgram = [this, end = m_savedEndProgram] {
        if (!doc.lines.isEmpty() && !Module1::ConfirmCloseWithoutSave())
            return;
        if (end)
            end();
    };
    showLoginAgain();
    // The handler is put back once the login is over, and the saved copy is emptied so that the
    // destructor has nothing left to restore.
    frmLogin::endProgram = m_savedEndProgram;
    m_savedEndProgram = {};
}

// True means the window may close. The question is asked only when the receipt has lines.
bool frmPOS::confirmDiscard()
{
    if (doc.lines.isEmpty())
        return true;
    return Module1::ConfirmCloseWithoutSave();
}

void frmPOS::saveWindowState()
{
    Module1::SaveGridColumnWidths(DataGrid1, QStringLiteral("POS1"));
    Module1::SaveGridColumnWidths(DataGrid2, QStringLiteral("POS2"));
    // A minimized window has no useful position, so just the column widths above are saved and the
    // older window settings stay.
    if (isMinimized())
        return;
    const auto save = [](const char *name, int value) {
        UserStore::SaveSetting(UserStore::SettingsSection, storeKey(name), QString::number(value));
    };
    // Form_Load() tests this for nonzero, so 2 brings the window back maximized and 0 at its
    // normal size.
    save("WinState", isMaximized() ? 2 : 0);
    // A maximized window's size is not written, so the last normal size stays stored for when it
    // is restored.
    if (!isMaximized()) {
        save("Top", tw(y()));
        save("Left", tw(x()));
        save("Width", tw(width()));
        save("Height", tw(height()));
    }
    // These two are already in twips and go in as they are, unlike the pixel values above.
    save("FrWidth", layoutBoxes.frame1.width);
    save("FrHeight", layoutBoxes.frame1.height);
}

// Handles the close box. The lines are cleared before the base call because QDialog::closeEvent()
// calls reject() on a visible dialog; with lines still there, confirmDiscard() would ask the
// cashier a second time. On No the event is ignored and the sale stays.
void frmPOS::closeEvent(QCloseEvent *event)
{
    if (!confirmDiscard()) {
        event->ignore();
        return;
    }
    doc.lines.clear();
    saveWindowState();
    QDialog::closeEvent(event);
}

void frmPOS::reject()
{
    // The window closes from wherever the focus is: by its close box,
    // Alt+F4, or Escape where no list takes the key (in the item list and the
    // receipt lines Escape goes back to the departments, eventFilter).
    if (!confirmDiscard())
        return;
    // Emptied once the cashier has agreed, so a later closing step finds nothing to ask about.
    doc.lines.clear();
    saveWindowState();
    QDialog::reject();
}

#include "moc_frmPOS.cpp"
