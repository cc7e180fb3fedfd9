/*
 * Shows the master records of one kind, named by regim, in a grid with commands to sort, filter,
 * find, choose, edit, delete, print and merge them. The list member holds the filter and the
 * recordset, m_model presents that recordset to the grid, and a grid row number is passed straight
 * to list.keyOfRow to get the record's key. Sorting, filtering and the department choice store
 * their setting first and then call Form_Load, which reads it back and rebuilds the grid. regim
 * has to be set before Form_Load, and Form_Activate follows to settle the buttons. After an editor
 * closes, the record is found again by key or FullName, because a reload can move it.
 */
#include "masterdata/ui/CustomerList1.h"

#include "core/ui/HelpFile.h"
#include "masterdata/ui/EditorWidgets.h"

#include "core/Module1.h"
#include "core/Session.h"
#include "core/Twips.h"
#include "core/ui/FindPrompt.h"
#include "core/ui/GridColumns.h"
#include "core/ui/GridNavigator.h"
#include "core/ui/ListFillers.h"
#include "items/ui/ItemsCommands.h"
#include "items/ui/frmHierarchDepartment.h"
#include "core/CommandRegistry.h"
#include "core/CommandRights.h"
#include "core/EditorRequests.h"
#include "core/AppContext.h"
#include "database/RecordsetModel.h"

#include <limits>
#include "core/ui/frmWait2.h"
#include "core/AppContext.h"
#include "core/AppState.h"
#include "core/DocumentChanges.h"
#include "core/DocumentKind.h"
#include "masterdata/ui/Company.h"
#include "masterdata/ui/CustomData.h"
#include "masterdata/ui/CustomerListN.h"
#include "masterdata/ui/MasterDataCommands.h"
#include "masterdata/ui/ReferenceDialogs.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "platform/UserStore.h"

#include <QApplication>
#include <QEventLoop>
#include <QScopeGuard>
#include <QTimer>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMenu>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <memory>

#include "platform/ui/FlowLayout.h"

namespace {

// Every button is given an object name equal to its member name. commandAvailable looks buttons up
// by that name with findChild, so renaming one here without changing the table there makes its
// menu command unavailable.
QPushButton *listButton(QWidget *parent, const char *name, const QString &text, const QString &tip)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    // In a dialog a push button is auto-default unless told otherwise and would take the Enter
    // key. Turning it off keeps Enter from running a list command by accident.
    b->setAutoDefault(false);
    return b;
}

// Translates the column rule's format into the model's. Whatever is not a price, an amount or a
// quantity is shown plain, so a format added to the rules shows unformatted until it gets a case
// here.
RecordsetModel::Format gridFormat(MasterData::ColumnRule::Format f)
{
    switch (f) {
    case MasterData::ColumnRule::Price: return RecordsetModel::Price;
    case MasterData::ColumnRule::Amount: return RecordsetModel::Amount;
    case MasterData::ColumnRule::Quantity: return RecordsetModel::Quantity;
    default: return RecordsetModel::Plain;
    }
}

// Exception texts are read as UTF-8, which matches the toStdString used when Form_Load throws for
// an unknown kind. Code that throws with other encodings would show broken characters.
QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// The grid's selection marks the records chosen for printing, so the current
// record is marked by drawing its row as selected: a find or a navigator
// step shows where it landed.
class CurrentRowDelegate : public QStyledItemDelegate
{
public:
    // The grid is also the delegate's parent, so the delegate is deleted with it and m_grid cannot
    // outlive the grid it points to.
    explicit CurrentRowDelegate(QTableView *grid) : QStyledItemDelegate(grid), m_grid(grid) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The state is changed in a copy and for this drawing only. The selection model is not
        // touched, so marking the current row does not add it to the records chosen for printing.
        QStyleOptionViewItem o = option;
        // Rows are compared, not whole indexes, so each cell of the current row is drawn as
        // selected and not just the cell that has the focus.
        if (m_grid->currentIndex().isValid() && index.row() == m_grid->currentIndex().row())
            o.state |= QStyle::State_Selected | QStyle::State_Active;
        QStyledItemDelegate::paint(painter, o, index);
    }

private:
    QTableView *m_grid;
};

}

// Builds the widgets for all kinds and connects them, but reads no records, since regim is set by
// the caller after construction. What a kind does not use is hidden later by layoutButtons, called
// from Form_Load.
CustomerList1::CustomerList1(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CustomerList1"));

    DataGrid1 = new QTableView(this);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    DataGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Plain clicks must not change which records are chosen, so the view's own selecting is off.
    // cmdSelect_Click and chooseByMouse set the selection in code through the selection model,
    // which this mode does not prevent.
    DataGrid1->setSelectionMode(QAbstractItemView::NoSelection);
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid1->verticalHeader()->setDefaultSectionSize(Twips::toPixels(250) + 4);
    DataGrid1->verticalHeader()->setFixedWidth(14);
    QFont bold = DataGrid1->horizontalHeader()->font();
    bold.setBold(true);
    DataGrid1->horizontalHeader()->setFont(bold);
    DataGrid1->horizontalHeader()->setSectionsClickable(true);
    // Two filters are needed: keys and the context menu are handled at the grid itself, while
    // mouse presses in a scroll area go to its viewport.
    DataGrid1->installEventFilter(this);
    DataGrid1->viewport()->installEventFilter(this);
    m_model = new RecordsetModel(this);
    DataGrid1->setModel(m_model);
    DataGrid1->setItemDelegate(new CurrentRowDelegate(DataGrid1));
    // The count grows as the rest of a long list is read after its first rows.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { updateCounter(); });
    connect(m_model, &RecordsetModel::fetchFailed, this, [this](const QString &message) { showError(message); });

    picButtons = new QWidget(this);
    picButtons->setObjectName(QStringLiteral("picButtons"));
    cmdNew = listButton(picButtons, "cmdNew", QStringLiteral("&New"), QStringLiteral("New, F2 "));
    cmdEdit = listButton(picButtons, "cmdEdit", QStringLiteral("&Edit"), QStringLiteral("Edit record, F4"));
    cmdDelete = listButton(picButtons, "cmdDelete", QStringLiteral("&Delete"), QStringLiteral("Delete, F8"));
    cmdFind = listButton(picButtons, "cmdFind", QStringLiteral("&Find"), QStringLiteral("Find, F7"));
    cmdPrint = listButton(picButtons, "cmdPrint", QStringLiteral("&Print"), QStringLiteral("Print List"));
    cmdFilter = listButton(picButtons, "cmdFilter", QStringLiteral("Fi&lter"), QStringLiteral("Filter"));
    // Lets the button's background be filled from its palette, which is how colourFilter shows
    // whether a filter is active.
    cmdFilter->setAutoFillBackground(true);
    cmdCustomerData = listButton(picButtons, "cmdCustomerData", QStringLiteral("&Balance"), QStringLiteral("Balance"));
    cmdSelect = listButton(picButtons, "cmdSelect", QStringLiteral("&Select"), QString());
    cmdPrintLabel = listButton(picButtons, "cmdPrintLabel", QStringLiteral("L&abel"), QStringLiteral("Print Label, F3"));
    cmdPrint2 = listButton(picButtons, "cmdPrint2", QStringLiteral("&Inventory"), QStringLiteral("Print Inventory report"));
    cmdStatement = listButton(picButtons, "cmdStatement", QStringLiteral("S&tatement"), QStringLiteral("Statement, F3"));
    cmdOptions = listButton(picButtons, "cmdOptions", QStringLiteral("&Options"), QStringLiteral(" Template Options"));
    cmdTemplate = listButton(picButtons, "cmdTemplate", QStringLiteral("&View"), QStringLiteral("View Options"));
    cmdMulti = listButton(picButtons, "cmdMulti", QStringLiteral("&Multi"), QStringLiteral("Multi entry "));
    cmdHelp = listButton(picButtons, "cmdHelp", QStringLiteral("&Help"), QStringLiteral("Help, F1"));
    cmdRefresh = listButton(picButtons, "cmdRefresh", QStringLiteral("&Refresh"), QStringLiteral("Refresh"));
    cmdNewPO = listButton(picButtons, "cmdNewPO", QStringLiteral("New P&O"), QStringLiteral("Create a new Purchase Order for selected items"));
    cmdHierarch = listButton(picButtons, "cmdHierarch", QStringLiteral("..."), QStringLiteral("List of Products on the Location"));
    cmdHierarch->setMaximumWidth(30);
    cmdProduct = listButton(picButtons, "cmdProduct", QStringLiteral("&Items"), QStringLiteral("List of Products on the Location"));
    cmdViewInv = listButton(picButtons, "cmdViewInv", QStringLiteral("Bar&code"), QStringLiteral("Simple BarCode Label"));
    cmbGroup = new QComboBox(picButtons);
    cmbGroup->setObjectName(QStringLiteral("cmbGroup"));
    cmbGroup->setToolTip(QStringLiteral("Show only department or group"));
    cmbGroup->setMinimumWidth(150);
    txtDepartment = new QLineEdit(picButtons);
    txtDepartment->setObjectName(QStringLiteral("txtDepartment"));
    txtDepartment->setReadOnly(true);
    txtDepartment->setMinimumWidth(120);
    // Labels and the template options are not here yet (the column options,
    // statements and the new purchase order follow what is registered:
    // updateOutputCommands).
    for (QPushButton *b : {cmdPrintLabel, cmdOptions, cmdViewInv})
        b->setEnabled(false);
    connect(cmdHelp, &QPushButton::clicked, this, [this] { Module1::ShowHelpFile(window()->windowTitle()); });
    connect(cmdOptions, &QPushButton::clicked, this, &CustomerList1::cmdOptions_Click);

    // Commands on the first row; the department choice, the purchase order
    // and the location's items on the second, which only some kinds show.
    auto *strip = new QVBoxLayout(picButtons);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(2);
    // A row wider than the panel wraps rather than cutting its buttons.
    auto *row = new FlowLayout(nullptr, 2, 2);
    for (QWidget *w : std::initializer_list<QWidget *>{cmdNew, cmdEdit, cmdDelete, cmdFind, cmdPrint, cmdFilter, cmdCustomerData, cmdSelect,
                                                       cmdPrintLabel, cmdPrint2, cmdStatement, cmdOptions, cmdTemplate, cmdMulti,
                                                       cmdHelp, cmdRefresh, cmdProduct, cmdViewInv})
        row->addWidget(w);
    auto *row2 = new FlowLayout(nullptr, 2, 2);
    // The list type is written out because the pointers are of different classes (a combo box, a
    // line edit and buttons), and a bare braced list would have no common type to deduce.
    for (QWidget *w : std::initializer_list<QWidget *>{cmbGroup, txtDepartment, cmdHierarch, cmdNewPO})
        row2->addWidget(w);
    strip->addLayout(row);
    strip->addLayout(row2);
    // Each button as wide as its caption needs in the font it is shown in
    // (the user font comes later), at least 60 pixels.
    for (QPushButton *b : picButtons->findChildren<QPushButton *>()) {
        // cmdHierarch is left out because its maximum width is 30, which a minimum of 60 would
        // override.
        if (b != cmdHierarch)
            b->setMinimumWidth(60);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    pctNavigator = new QWidget(this);
    pctNavigator->setObjectName(QStringLiteral("pctNavigator"));
    cmdFirst = listButton(pctNavigator, "cmdFirst", QStringLiteral("|<"), QStringLiteral("First record"));
    cmdPrevious = listButton(pctNavigator, "cmdPrevious", QStringLiteral("<"), QStringLiteral("Previous record"));
    cmdNext = listButton(pctNavigator, "cmdNext", QStringLiteral(">"), QStringLiteral("Next record"));
    cmdLast = listButton(pctNavigator, "cmdLast", QStringLiteral(">|"), QStringLiteral("Last record"));
    lblRecord = new QLabel(pctNavigator);
    lblRecord->setObjectName(QStringLiteral("lblRecord"));
    lblRecord->setMinimumWidth(110);
    lblRecord->setAlignment(Qt::AlignCenter);
    auto *nav = new QHBoxLayout(pctNavigator);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(2);
    nav->addWidget(cmdFirst);
    nav->addWidget(cmdPrevious);
    nav->addWidget(lblRecord);
    nav->addWidget(cmdNext);
    nav->addWidget(cmdLast);
    for (QPushButton *b : {cmdFirst, cmdPrevious, cmdNext, cmdLast})
        b->setMaximumWidth(32);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->addWidget(picButtons);
    main->addWidget(DataGrid1, 1);
    auto *navRow = new QHBoxLayout;
    navRow->addStretch(1);
    navRow->addWidget(pctNavigator);
    main->addLayout(navRow);

    // The sender is shared by the whole program. Naming this list as the receiver makes Qt drop
    // the connection when the list is deleted, so no notice reaches a dead panel.
    connect(&DocumentChanges::instance(), &DocumentChanges::changed, this, &CustomerList1::recordsChanged);
    connect(cmdNew, &QPushButton::clicked, this, &CustomerList1::cmdNew_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &CustomerList1::cmdEdit_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &CustomerList1::cmdDelete_Click);
    connect(cmdFind, &QPushButton::clicked, this, &CustomerList1::cmdFind_Click);
    connect(cmdFilter, &QPushButton::clicked, this, &CustomerList1::cmdFilter_Click);
    connect(cmdSelect, &QPushButton::clicked, this, &CustomerList1::cmdSelect_Click);
    connect(cmdRefresh, &QPushButton::clicked, this, &CustomerList1::cmdRefresh_Click);
    connect(cmdMulti, &QPushButton::clicked, this, &CustomerList1::cmdMulti_Click);
    connect(cmdHierarch, &QPushButton::clicked, this, &CustomerList1::cmdHierarch_Click);
    connect(cmdProduct, &QPushButton::clicked, this, &CustomerList1::cmdProduct_Click);
    // The activated signal comes from a choice by the user, not from changes made in code, so
    // filling the combo box does not write the department settings.
    connect(cmbGroup, &QComboBox::activated, this, &CustomerList1::cmbGroup_Click);
    connect(cmdCustomerData, &QPushButton::clicked, this, &CustomerList1::cmdCustomerData_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &CustomerList1::cmdPrint_Click);
    connect(cmdPrint2, &QPushButton::clicked, this, &CustomerList1::cmdPrint2_Click);
    wireLabelCommand();
    connect(cmdFirst, &QPushButton::clicked, this, &CustomerList1::cmdFirst_Click);
    connect(cmdPrevious, &QPushButton::clicked, this, &CustomerList1::cmdPrevious_Click);
    connect(cmdNext, &QPushButton::clicked, this, &CustomerList1::cmdNext_Click);
    connect(cmdLast, &QPushButton::clicked, this, &CustomerList1::cmdLast_Click);
    for (const auto rowsChanged : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_model, rowsChanged, this, [this] { enableRowCommands(); });
    // modelReset is connected apart from the two signals above because it carries no row range, so
    // its type differs and it cannot stand in the same braced list.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { enableRowCommands(); });
    // The selection model exists in this form only after setModel, which creates a new one.
    // Connecting before that call would tie the slot to an object the grid no longer uses. Later
    // loads keep the same model, so this connection stays good.
    connect(DataGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { enableRowCommands(); });
    enableRowCommands();
    connect(DataGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &CustomerList1::DataGrid1_HeadClick);
    // On a location a double click opens the items stored there; on other kinds it edits the
    // record. The key put in pbInvKey also steers later loads, because Form_Load goes to a key of
    // 1 or more instead of the saved position.
    connect(DataGrid1, &QAbstractItemView::doubleClicked, this, [this] {
        if (regim == QLatin1String("Warehouse")) {
            cmdProduct_Click();
            return;
        }
        pbInvKey = currentRow() >= 0 ? list.keyOfRow(currentRow()) : -1;
        cmdEdit_Click();
    });
    // The view repaints the old and the new current cell, but CurrentRowDelegate marks whole rows.
    // Without the full viewport update, the other cells of the two rows could keep their former
    // look.
    connect(DataGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        updateCounter();
        DataGrid1->viewport()->update();
    });
    setupOutputCommands();
}

CustomerList1::~CustomerList1() = default;

// Gives the zero-based row, or -1 when no cell is current, as in an empty list. Callers test for a
// negative row before they ask for its key.
int CustomerList1::currentRow() const
{
    const QModelIndex i = DataGrid1->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Runs whenever rows arrive, leave or are reset, and when the current row changes. rowCount counts
// just the rows read so far, so the moves are also told whether more can be fetched; the last row
// read need not be the end of the list.
void CustomerList1::enableRowCommands()
{
    const int rows = m_model->rowCount();
    cmdEdit->setEnabled(rows > 0);
    cmdDelete->setEnabled(rows > 0);
    GridNavigator::enableMoves(cmdFirst, cmdPrevious, cmdNext, cmdLast, rows, currentRow(),
                               m_model->canFetchMore(QModelIndex()));
}

// A row out of range is ignored, and callers rely on it. After the only record is deleted,
// cmdDelete_Click asks for min(0, -1) = -1 and nothing happens; cmdPrint_Click may likewise hand
// back a current row of -1.
void CustomerList1::setCurrentRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    MasterDataUi::selectGridRow(DataGrid1, row);
    updateCounter();
}

// Override cursors stack, and Form_Load or the inventory report may fail while its wait cursor is
// still set. The loop takes off all of them, so the message appears with the normal pointer and no
// wait cursor is left behind.
void CustomerList1::showError(const QString &text)
{
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    Dialogs::MsgBox(text, Dialogs::OkOnly, QString());
}

// Shows or hides the commands by kind. Both answers are set for each button, so calling it again
// after regim has changed leaves nothing over from the former kind. Rights are not looked at here;
// applyRights does that.
void CustomerList1::layoutButtons()
{
    const bool party = list.isParty();
    const bool item = list.isItem();
    const bool reference = list.isReference();
    const bool location = regim == QLatin1String("Warehouse");
    cmdPrint->setVisible(!reference);
    cmdFilter->setVisible(!reference);
    cmdCustomerData->setVisible(!reference);
    cmdSelect->setVisible(!reference);
    cmdPrintLabel->setVisible(!reference);
    cmdPrint2->setVisible(item);
    cmdStatement->setVisible(party);
    cmdOptions->setVisible(party);
    // Enabled once what it opens is there (the customers' statement layout
    // opens in the layout designer).
    cmdOptions->setEnabled(party && CommandRegistry::instance().hasCommand(statementOptionsCommand(regim)));
    cmdTemplate->setVisible(!reference);
    cmdMulti->setVisible(item);
    cmdRefresh->setVisible(!reference);
    cmdNewPO->setVisible(item);
    cmdHierarch->setVisible(item);
    cmbGroup->setVisible(item);
    txtDepartment->setVisible(item);
    cmdProduct->setVisible(location);
    cmdViewInv->setVisible(item || party);
    cmdCustomerData->setToolTip(item ? QStringLiteral("Last Sale") : QStringLiteral("Balance"));
    cmdCustomerData->setText(item ? QStringLiteral("Last S&ale") : QStringLiteral("&Balance"));
    if (regim == QLatin1String("Customer"))
        cmdSelect->setToolTip(QStringLiteral("Select customers for print,F5"));
    else if (regim == QLatin1String("Vendor"))
        cmdSelect->setToolTip(QStringLiteral("Select vendors for print,F5"));
    else
        cmdSelect->setToolTip(QStringLiteral("Select products for print labels,F5"));
}

// Reads the saved filter, loads the records, sets up the columns and places the current row.
// Errors are shown here and reported as false, so callers must check the result before using a row
// number from before the load. The steps depend on each other: filter before count and load,
// columns before widths, rows before position.
bool CustomerList1::Form_Load()
{
    // While this is false cmbGroup_Click returns at once, so a department choice cannot start a
    // second load inside this one. It turns true only when the load has run to its end.
    m_loaded = false;
    // A list still reading its rows stops where it stands: the load's first
    // statement would otherwise read the rest of it before anything else.
    const bool cut = m_model->endRead();
    try {
        // The kind is checked before the caption, the buttons and the queries are asked for it, so
        // a wrong regim ends in one clear message.
        if (!MasterData::masterKind(regim))
            throw std::runtime_error("Unknown list kind: " + regim.toStdString());
        setWindowTitle(list.caption());
        layoutButtons();
        if (list.isItem()) {
            // Clearing and refilling the combo box changes its current entry. The blocker, which
            // lasts to the end of this block, keeps those changes from being signalled as if
            // someone had picked a department.
            const QSignalBlocker block(cmbGroup);
            cmbGroup->clear();
            Module1::FillGroupCombo(cmbGroup, QStringLiteral("Product"), QStringLiteral("<All Departments>"));
            Module1::RestoreGroupFilter(list.listName(), cmbGroup);
            const QString group = modINI::ReadIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), list.listName(),
                                                       QStringLiteral("txtGroup"), {});
            txtDepartment->setText(group.trimmed().isEmpty() ? QStringLiteral("All Departments") : group);
        }
        // This must come before colourFilter, which decides the colour from list.filter, and
        // before the rows are counted. It is read again on each load because the filter dialog and
        // the department commands leave their result in the settings.
        list.readSavedFilter();
        colourFilter();

        // Customer and vendor lists ask before loading more than 2,000 rows.
        if (list.isParty()) {
            const qsizetype rows = list.countRows();
            // Answering No does not cancel the load. It opens the filter dialog, if one is
            // registered, and the list is then loaded with whatever filter is saved afterwards,
            // without being counted or asked about a second time.
            if (rows > MasterData::MasterList::bigListRows
                && !Module1::AskYesNo(list.bigListQuestion(rows), regim + QStringLiteral(" list"))) {
                if (CustomerListN::filterDialog()) {
                    CustomerListN::filterDialog()(this, list.listName());
                    list.readSavedFilter();
                    colourFilter();
                }
            }
        }

        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // The field names of the load before this one, handed to the new load. On the first load
        // the model has no columns yet, so the list is empty.
        const QStringList previous = m_model->columnCount() > 0 ? list.fields() : QStringList{};
        // Read before the list: the list shows its first rows while the rest
        // are read, and any later statement would read the rest at once.
        const std::optional<QString> screen = list.screenTemplate();
        list.load(previous);
        // Painting is off while the recordset, columns and widths are exchanged, so no half-built
        // grid is drawn. The catch below switches it on again, because an exception would skip the
        // line that does so here.
        DataGrid1->setUpdatesEnabled(false);
        m_model->setRecordset(list.rs);
        // m_selected holds row numbers, not keys. After a reload the same number may be another
        // record, so the choice has to be dropped.
        m_selected.clear();
        // The order of the next steps matters. applyColumns sets default widths and picks
        // m_fillColumn, the saved widths then replace the defaults, and last the width still free
        // goes to the fill column. Run earlier, the defaults would not be able to overwrite the
        // user's widths, but run later they would.
        applyColumns(screen);
        Module1::LoadGridColumnWidths(DataGrid1, list.listName() + QStringLiteral("List"));
        Module1::FillFreeWidth(DataGrid1, m_fillColumn);
        DataGrid1->setUpdatesEnabled(true);

        // Counts the rows read so far, which for a long list may be fewer than it has. The first
        // row is made current before any saved position is tried, so one is current even if no
        // position or key is found.
        const int n = m_model->rowCount();
        if (n > 0)
            setCurrentRow(0);
        // A key below 1 means that no particular record was asked for, and the position saved at
        // the last close is used. Otherwise the list goes to the record with that key.
        if (pbInvKey < 1) {
            // A position saved beyond the first rows read waits for the rest.
            if (list.savedPosition(std::numeric_limits<int>::max()) >= n)
                m_model->fetchAll();
            // Saved positions count from 1, as closeEvent stores currentRow() + 1. A saved 5
            // therefore selects row 4, and 0 means that there is none.
            const int saved = list.savedPosition(m_model->rowCount());
            if (saved > 0)
                setCurrentRow(saved - 1);
        } else {
            // The wanted record may stand beyond the first rows read, so the rest is read before
            // its key is looked up. If the key is not in the list, the first row stays current.
            m_model->fetchAll();
            const int at = list.rowOfKey(pbInvKey);
            if (at >= 0)
                setCurrentRow(at);
        }
        updateCounter();
        QGuiApplication::restoreOverrideCursor();
        m_loaded = true;
        m_everLoaded = true;
        return true;
    } catch (const std::exception &e) {
        DataGrid1->setUpdatesEnabled(true);
        // The part of the old list read before the load is not shown as the whole list.
        if (cut && m_model->recordset() == list.rs) {
            list.rs.reset();
            m_model->setRecordset(nullptr);
            updateCounter();
        }
        showError(errorText(e));
        return false;
    }
}

// Paints the filter button green while a filter is active and grey while none is. With no filter
// the department box is also set back to its neutral text, so it does not go on naming a
// department that no longer limits the list.
void CustomerList1::colourFilter()
{
    QPalette p = cmdFilter->palette();
    p.setColor(QPalette::Button, list.filter.isEmpty() ? QColor(192, 192, 192) : QColor(0, 192, 0));
    cmdFilter->setPalette(p);
    if (list.filter.isEmpty())
        txtDepartment->setText(QStringLiteral("All Departments"));
}

// Turns the column rules into the model's columns, picks the one that takes the free width and
// sets default widths. The model must already have its recordset, since the rules are matched to
// the loaded fields.
void CustomerList1::applyColumns(const std::optional<QString> &screenTemplate)
{
    QList<RecordsetModel::Column> columns;
    for (const MasterData::MasterColumn &c : list.columns(list.fields(), screenTemplate)) {
        RecordsetModel::Column col;
        // A rule without a caption falls back to the field name, so the heading is not left blank.
        col.caption = c.rule.caption.isEmpty() ? c.field : c.rule.caption;
        // A negative width means that the rule gives none. The default of 1000 twips is about 0.7
        // inch, at 1440 twips to the inch.
        col.widthTwips = c.rule.widthTwips < 0 ? 1000 : c.rule.widthTwips;
        col.alignment = c.rule.right ? Qt::AlignRight : Qt::AlignLeft;
        col.format = gridFormat(c.rule.format);
        col.hidden = c.rule.hidden;
        columns << col;
    }
    m_model->setColumns(columns);
    // The free width goes to the column that holds the longest texts: the
    // description, else the first name column, else the last text column; a
    // figure column (a balance) keeps its own width.
    m_fillColumn = -1;
    int nameColumn = -1, textColumn = -1, lastShown = -1;
    for (int c = 0; c < columns.size(); ++c) {
        const RecordsetModel::Column &col = columns.at(c);
        // Hidden columns are skipped before anything is noted, so none of the four choices below
        // can give the free width to a column nobody sees.
        if (col.hidden)
            continue;
        lastShown = c;
        if (m_fillColumn < 0 && col.caption == QLatin1String("Description"))
            m_fillColumn = c;
        if (!(col.alignment & Qt::AlignRight)) {
            textColumn = c;
            if (nameColumn < 0 && col.caption.contains(QLatin1String("Name"), Qt::CaseInsensitive))
                nameColumn = c;
        }
    }
    // Example: a hidden column 0, then Company Name, Phone and a right-aligned Balance. No
    // Description is found, nameColumn is 1, textColumn 2 and lastShown 3, so column 1 takes the
    // free width. lastShown counts only when all visible columns are right-aligned; if none is
    // visible the result is -1.
    if (m_fillColumn < 0)
        m_fillColumn = nameColumn >= 0 ? nameColumn : textColumn >= 0 ? textColumn : lastShown;
    // The header font was made bold in the constructor. Measuring with the grid's own font would
    // give captions too little room.
    const QFontMetrics fm(DataGrid1->horizontalHeader()->font());
    for (int c = 0; c < columns.size(); ++c) {
        DataGrid1->setColumnHidden(c, columns.at(c).hidden);
        // The rule's width is a lower limit here: a caption that needs more, with 14 pixels to
        // spare, widens its column. Widths saved by the user are applied after this and may be
        // narrower.
        if (!columns.at(c).hidden)
            DataGrid1->setColumnWidth(c, std::max(Twips::toPixels(columns.at(c).widthTwips), fm.horizontalAdvance(columns.at(c).caption) + 14));
    }
}

// Shows the position counted from 1, such as "3 of 120", where the total is the rows read so far
// and grows with them. An empty list clears the label. With rows but no current one the text is
// left as it is, so it does not flicker during a load.
void CustomerList1::updateCounter()
{
    const int n = m_model->rowCount();
    if (n > 0 && currentRow() >= 0)
        lblRecord->setText(QStringLiteral("%1 of %2").arg(currentRow() + 1).arg(n));
    else if (n == 0)
        lblRecord->clear();
}

// Settles what hangs on the session and the registered commands rather than on the records. It
// needs regim and belongs after Form_Load, whose layoutButtons sets the visibility by kind.
void CustomerList1::Form_Activate()
{
    updateOutputCommands();
    list.writeStatementCaptions();
    applyRights();
}

namespace {
// The rights of New and of Delete on the customer, vendor and item lists;
// the other kinds need none.
std::optional<Module1::Right::Id> newRightOf(const QString &regim)
{
    namespace Right = Module1::Right;
    if (regim == QLatin1String("Customer"))
        return Right::CustomerNew;
    if (regim == QLatin1String("Vendor"))
        return Right::VendorNew;
    if (regim == QLatin1String("Product"))
        return Right::ProductNew;
    return std::nullopt;
}

// This right governs Delete as well as Edit: applyRights uses it to show the Delete button, and
// cmdDelete_Click tests it again before deleting.
std::optional<Module1::Right::Id> editRightOf(const QString &regim)
{
    namespace Right = Module1::Right;
    if (regim == QLatin1String("Customer"))
        return Right::CustomerEdit;
    if (regim == QLatin1String("Vendor"))
        return Right::VendorEdit;
    if (regim == QLatin1String("Product"))
        return Right::ProductEdit;
    return std::nullopt;
}
}

void CustomerList1::applyRights()
{
    // Shown and hidden both ways: the list outlives a login, and the next
    // user may hold a right the last one lacked.
    const Module1::UserRights &rights = Module1::CurrentSession.rights;
    cmdNew->setVisible(rights.allowed(newRightOf(regim)));
    cmdDelete->setVisible(rights.allowed(editRightOf(regim)));
    // Two conditions have to hold, because adding several records at once exists for items alone
    // and also needs its right. Testing just the right would bring the button up on the other
    // lists.
    cmdMulti->setVisible(list.isItem() && CommandRights::listCommandAllowed(regim, QStringLiteral("cmdMulti_Click")));
    updateOutputCommands();
}

// Call this before a reload, because Form_Load takes the widths from the same store, under the
// same listName plus "List", and would undo a column the user has just dragged. Before the first
// load there are no columns, and saving then would store an empty set.
void CustomerList1::saveWidths()
{
    if (m_model->columnCount() > 0)
        Module1::SaveGridColumnWidths(DataGrid1, list.listName() + QStringLiteral("List"));
}

// ---- sort, filter, find, select, navigation -----------------------------------------

void CustomerList1::DataGrid1_HeadClick(int column)
{
    try {
        if (column < 0 || column >= m_model->columnCount())
            return;
        // The field name goes along with the column number, since the number alone says nothing
        // once the columns are in another order. Both are read from the model before Form_Load
        // replaces its recordset.
        list.headClick(column, m_model->fieldName(column));
        // Rebuilding the columns can move the grid sideways. The offset is kept so that the
        // heading just clicked stays under the mouse.
        const int scroll = DataGrid1->horizontalScrollBar()->value();
        saveWidths();
        Form_Load();
        DataGrid1->horizontalScrollBar()->setValue(scroll);
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, QStringLiteral("List Sorting"));
    }
}

// Loads the list again without changing its order first. Form_Load reports the errors it catches
// itself, so the handler here is for what is thrown outside its own try block.
void CustomerList1::mnuSorting_Click()
{
    try {
        Form_Load();
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, QStringLiteral("List Sorting"));
    }
}

// Names the command that opens the statement layout: a fixed name for customers, and for another
// kind the kind is appended, so Vendor gives frmPropStatement:Vendor. layoutButtons uses it to
// enable the button and cmdOptions_Click to run the command, so both have to get the name from
// here.
QString CustomerList1::statementOptionsCommand(const QString &kind)
{
    if (kind == QLatin1String("Customer"))
        return QStringLiteral("frmNewProperties:Customer statement");
    return QStringLiteral("frmPropStatement:") + kind;
}

void CustomerList1::cmdOptions_Click()
{
    try {
        // The registry may give back an empty function, and calling one would throw, so it is
        // tested first.
        if (const auto c = CommandRegistry::instance().command(statementOptionsCommand(regim)))
            c();
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

void CustomerList1::cmdFilter_Click()
{
    if (list.isReference() || !CustomerListN::filterDialog())
        return;
    // The filter is copied before the dialog opens, as the dialog saves its result in the settings
    // and readSavedFilter then overwrites list.filter.
    const MasterData::ListFilter before = list.filter;
    CustomerListN::filterDialog()(this, list.listName());
    list.readSavedFilter();
    // Condition and values are both compared. The same condition with another value differs in
    // params alone and still needs a reload; if neither changed, the rows, the current record and
    // the choice stay as they are.
    if (list.filter.condition != before.condition || list.filter.params != before.params) {
        saveWidths();
        Form_Load();
    }
    colourFilter();
}

void CustomerList1::cmbGroup_Click()
{
    if (!m_loaded)
        return;
    const QString ini = ProgramFolder::file(QStringLiteral("Kestrova.ini"));
    const QString section = list.listName();
    const int i = cmbGroup->currentIndex();
    // Entry 0 stands for all departments, and -1 means that no entry is chosen. Both switch the
    // group filter off and clear its text, so no old department is left in the settings.
    if (i <= 0) {
        modINI::WriteIniValue(ini, section, QStringLiteral("chkGroup"), QStringLiteral("0"));
        modINI::WriteIniValue(ini, section, QStringLiteral("txtGroup"), QString());
        modINI::WriteIniValue(ini, section, QStringLiteral("cmbGroup"), QString());
    } else {
        modINI::WriteIniValue(ini, section, QStringLiteral("chkGroup"), QStringLiteral("1"));
        modINI::WriteIniValue(ini, section, QStringLiteral("txtGroup"), cmbGroup->currentText());
        // The operator is saved beside the text: the combo box asks for an exact match, while
        // cmdHierarch_Click writes Like into the same key. Both commands write the same three
        // keys, so the later choice replaces the earlier one.
        modINI::WriteIniValue(ini, section, QStringLiteral("cmbGroup"), QStringLiteral("="));
    }
    Form_Load();
}

// All rows are read first, because the search runs over the loaded records and would miss a match
// further down. Cancelling the prompt or entering only spaces leaves the current row alone.
void CustomerList1::cmdFind_Click()
{
    m_model->fetchAll();
    const FindPrompt::Result f = FindPrompt::ask(this);
    if (!f.mbFind || f.mbSearch.trimmed().isEmpty())
        return;
    // Every search that runs answers: the row found, or that none was.
    const int row = m_model->rowCount() == 0
        ? -1
        : list.find(f.mbSearch, f.exact, std::max(currentRow(), 0), [this](int field) { return !DataGrid1->isColumnHidden(field); });
    if (row < 0) {
        Dialogs::MsgBox(QStringLiteral("No match found"), Dialogs::OkOnly, QString());
        return;
    }
    setCurrentRow(row);
}

// Chooses the current record, or lets it go if it was already chosen. After choosing, the current
// row moves one down, so pressing F5 three times on row 4 marks rows 4, 5 and 6; after letting go
// it stays. m_selected and the grid's selection are changed together and have to stay in step.
void CustomerList1::cmdSelect_Click()
{
    const int n = m_model->rowCount();
    if (n == 0)
        return;
    // With no current row currentRow gives -1, which clamp turns into row 0. The empty list has
    // been dealt with above, so the upper limit is at least 0.
    const int row = std::clamp(currentRow(), 0, n - 1);
    const auto mark = [this](int r, QItemSelectionModel::SelectionFlags how) {
        DataGrid1->selectionModel()->select(m_model->index(r, 0), how | QItemSelectionModel::Rows);
    };
    if (m_selected.contains(row)) {
        m_selected.removeAll(row);
        mark(row, QItemSelectionModel::Deselect);
        return;
    }
    m_selected << row;
    mark(row, QItemSelectionModel::Select);
    if (row < n - 1)
        setCurrentRow(row + 1);
}

// Applies a Ctrl+click or Shift+click to m_selected and the grid's selection together. A single
// click toggles its row, whereas a range adds rows and lets none go. row must be a valid model
// row; eventFilter checks that before the call.
void CustomerList1::chooseByMouse(int row, bool range)
{
    const auto mark = [this](int r, QItemSelectionModel::SelectionFlags how) {
        DataGrid1->selectionModel()->select(m_model->index(r, 0), how | QItemSelectionModel::Rows);
    };
    if (!range) {
        if (m_selected.contains(row)) {
            m_selected.removeAll(row);
            mark(row, QItemSelectionModel::Deselect);
        } else {
            m_selected << row;
            mark(row, QItemSelectionModel::Select);
        }
    } else {
        const int from = std::clamp(currentRow(), 0, m_model->rowCount() - 1);
        const int step = row >= from ? 1 : -1;
        // The loop has no end condition of its own: step points from the current row towards the
        // clicked one, so the test at the bottom is met. From row 5 to a click on row 2 it visits
        // 5, 4, 3 and 2. Rows already chosen are skipped, so m_selected holds no number twice.
        for (int r = from;; r += step) {
            if (!m_selected.contains(r)) {
                m_selected << r;
                mark(r, QItemSelectionModel::Select);
            }
            if (r == row)
                break;
        }
    }
    // The current row moves without touching the choice.
    DataGrid1->selectionModel()->setCurrentIndex(m_model->index(row, std::max(0, DataGrid1->currentIndex().column())),
                                                 QItemSelectionModel::NoUpdate);
    updateCounter();
}

void CustomerList1::cmdFirst_Click()
{
    if (m_model->rowCount() > 0)
        setCurrentRow(0);
}

void CustomerList1::cmdLast_Click()
{
    // Without this the command would stop at the last row read so far, which in a long list need
    // not be the last record.
    m_model->fetchAll();
    if (m_model->rowCount() > 0)
        setCurrentRow(m_model->rowCount() - 1);
}

// Reads the rest of the list only when the current row is the last one read, so stepping through
// the first rows costs no long wait. At the true end it beeps and stays. With no current row, -1 +
// 1 makes row 0 current.
void CustomerList1::cmdNext_Click()
{
    if (currentRow() + 1 >= m_model->rowCount())
        m_model->fetchAll();
    const int n = m_model->rowCount();
    if (n == 0)
        return;
    if (currentRow() + 1 >= n) {
        QApplication::beep();
        setCurrentRow(n - 1);
        return;
    }
    setCurrentRow(currentRow() + 1);
}

void CustomerList1::cmdPrevious_Click()
{
    const int n = m_model->rowCount();
    if (n == 0)
        return;
    // Covers the first row and the case of no current row: both beep and end on row 0.
    if (currentRow() <= 0) {
        QApplication::beep();
        setCurrentRow(0);
        return;
    }
    setCurrentRow(currentRow() - 1);
}

// Goes back to the same row number, not to the same record; reloadKeepingRow does the latter. The
// row is restored after the load because Form_Load places the current row by itself. A number
// beyond the rows read by then is dropped.
void CustomerList1::cmdRefresh_Click()
{
    const int row = currentRow();
    if (!Form_Load())
        return;
    if (row >= 0 && row < m_model->rowCount())
        setCurrentRow(row);
}

bool CustomerList1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DataGrid1->viewport() && event->type() == QEvent::MouseButtonPress) {
        // Rows are chosen for labels, statements and purchase orders as the
        // Select command chooses them, also by the mouse: Ctrl+click chooses
        // or lets go one row, Shift+click every row from the current one.
        auto *m = static_cast<QMouseEvent *>(event);
        const int row = DataGrid1->indexAt(m->position().toPoint()).row();
        // A click below the last record gives row -1 and is left to the view, as is a click
        // without Ctrl or Shift. Handled clicks are swallowed, since the view would otherwise move
        // the current row, from which a Shift range is counted, on its own.
        if (m->button() == Qt::LeftButton && row >= 0 && (m->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) {
            chooseByMouse(row, m->modifiers() & Qt::ShiftModifier);
            return true;
        }
    }
    if (watched == DataGrid1 && event->type() == QEvent::ContextMenu) {
        // The main window's menu of the list.
        if (QAction *a = AppContext::current().shell.action(QStringLiteral("mnuListMenu")); a && a->menu())
            a->menu()->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    if ((watched == DataGrid1 || qobject_cast<QPushButton *>(watched)) && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // These three keys are taken before the grid or button sees them, so they work the same
        // wherever the focus is. Other keys go on to the widget itself.
        if (k->key() == Qt::Key_F5 || k->key() == Qt::Key_F7 || k->key() == Qt::Key_F8) {
            keyPressEvent(k);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// F5, F7 and F8 end here. The rest goes to QWidget, which leaves a key unhandled so that it
// travels on to the parent window.
void CustomerList1::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F5: cmdSelect_Click(); return;
    case Qt::Key_F7: cmdFind_Click(); return;
    case Qt::Key_F8:
        // applyRights hides the button from a user without the right, so testing it here makes the
        // key follow the same rule. The key is used up either way.
        if (cmdDelete->isVisible())
            cmdDelete_Click();
        return;
    default: QWidget::keyPressEvent(event);
    }
}

void CustomerList1::closeEvent(QCloseEvent *event)
{
    try {
        saveWidths();
        // After a failed load there may be no recordset, and then the position stored earlier is
        // kept. The row is saved counted from 1, as Form_Load expects it.
        if (list.rs && currentRow() >= 0)
            list.savePosition(currentRow() + 1);
    } catch (const std::exception &e) {
        // The list closes anyway; its widths and position are not kept.
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Exclamation, QStringLiteral("List"));
    }
    savePlace();
    QWidget::closeEvent(event);
}

// ---- new, edit, delete ----------------------------------------------------------------

bool CustomerList1::connectionUsable(const QString &title)
{
    return Module1::ConnectionAlive(title);
}

namespace {

// Documents of these kinds move stock or what is ordered and allocated, the
// figures an item list shows beside each item.
bool changesItemFigures(const QString &kind)
{
    // A kind that is no document, such as Customer, gives no value and so counts as no change.
    // Estimates and both sorts of payment are documents but are left out, so saving one does not
    // reload the item lists.
    const std::optional<DocumentKind> k = documentKindFromName(kind);
    return k && *k != DocumentKind::Estimate && *k != DocumentKind::Payment && *k != DocumentKind::PaymentVen;
}

}

// Called when records of some kind were saved elsewhere, and reloads if this list shows them. It
// does nothing before the first successful load, while an editor opened from here is up (that
// command reloads by itself), or when a reload is already waiting.
void CustomerList1::recordsChanged(const QString &kind)
{
    if (!m_everLoaded || m_ownEditor > 0 || m_reloadPending)
        return;
    const MasterData::MasterKind *k = MasterData::masterKind(regim);
    // Three ways to match: the same kind; for an item list also Product or a document that changes
    // stock figures; for a reference list the name of its table, in any letter case.
    const bool mine = kind == regim || (list.isItem() && (kind == QLatin1String("Product") || changesItemFigures(kind)))
        || (list.isReference() && k && !k->table.isEmpty() && kind.compare(k->table, Qt::CaseInsensitive) == 0);
    if (!mine)
        return;
    // The reload waits until control is back in the event loop. Three notices in a row find this
    // flag set and cause one reload, not three, and none runs in the middle of the save that sent
    // them. If the list is deleted meanwhile, the timer call is dropped.
    m_reloadPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the reload, so a change reported while the list is being read asks for
        // another one and is not lost.
        m_reloadPending = false;
        reloadKeepingRow();
    });
}

// Keeps the record current rather than the row number. If the record on row 7 has moved to row 8
// because one was added above it, row 8 becomes current. If its key is gone, the row set by
// Form_Load stays.
void CustomerList1::reloadKeepingRow()
{
    const int row = currentRow();
    const int key = row >= 0 && list.rs ? list.keyOfRow(row) : -1;
    if (!Form_Load())
        return;
    if (key > 0) {
        m_model->fetchAll();
        const int at = list.rowOfKey(key);
        if (at >= 0)
            setCurrentRow(at);
    }
}

// Opens the editor that belongs to regim and returns whether something was saved. A new customer,
// vendor or item is passed as key -1, a new reference record as 0; replicate is the key of the
// item to copy. To find the record afterwards, the first group leaves its number in pbInvNomer and
// the reference dialogs their key in m_savedKey.
bool CustomerList1::openEditor(int key, bool isNew, int replicate)
{
    // While this is above zero recordsChanged ignores notices, so the list does not reload beneath
    // its own open editor. The guard lowers it on every return and on an exception; a count rather
    // than a flag keeps the outer editor covered if a second one is opened inside it.
    ++m_ownEditor;
    const auto done = qScopeGuard([this] { --m_ownEditor; });
    // Works with any dialog type that has pbKey, pbNew, pbOK, Form_Load and exec. The three fields
    // must be set before Form_Load reads them. A dialog that fails to load is not shown and counts
    // as not saved.
    const auto reference = [&](auto &&dialog) {
        dialog.pbKey = isNew ? 0 : key;
        dialog.pbNew = isNew;
        dialog.pbOK = false;
        if (!dialog.Form_Load())
            return false;
        dialog.exec();
        // Read after the dialog has closed, when pbKey can hold the key of a record that was just
        // added.
        if (dialog.pbOK)
            m_savedKey = dialog.pbKey;
        return bool(dialog.pbOK);
    };
    if (list.isParty()) {
        const MasterDataUi::PartyEditorResult r = MasterDataUi::openPartyEditor(this, regim, isNew ? -1 : key, isNew);
        pbInvNomer = r.pbInvNomer;
        return r.pbNeedSave;
    }
    if (list.isItem()) {
        ItemsUi::ItemEditorRequest r;
        r.pbInvKey = isNew ? -1 : key;
        r.pbNew = isNew;
        r.pbReplicate = replicate;
        r.owner = this;
        const ItemsUi::ItemEditorResult result = ItemsUi::openItemEditor(r);
        pbInvNomer = result.pbInvNomer;
        return result.pbNeedSave;
    }
    // The location with key 1 is edited in the Company window. This test has to stand before the
    // general Warehouse line further down, which would otherwise open the ordinary location dialog
    // for it.
    if (regim == QLatin1String("Warehouse") && !isNew && key == 1) {
        Company company(this);
        if (!company.Form_Load())
            return false;
        company.exec();
        return company.pbNeedSave;
    }
    if (regim == QLatin1String("PaymentTerms")) { frmPaymentTerms d(this); return reference(d); }
    if (regim == QLatin1String("Accounts")) { frmAccount d(this); return reference(d); }
    if (regim == QLatin1String("Comments")) {
        CommentRequest r;
        r.owner = this;
        r.key = isNew ? 0 : key;
        r.pbNew = isNew;
        return CommandRegistry::instance().openEditor(r);
    }
    if (regim == QLatin1String("Warehouse")) { frmWarehouse d(this); return reference(d); }
    if (regim == QLatin1String("CustomerType")) { frmCustomerType d(this); return reference(d); }
    if (regim == QLatin1String("JobType")) { frmJobType d(this); return reference(d); }
    if (regim == QLatin1String("VendorType")) { frmVendorType d(this); return reference(d); }
    if (regim == QLatin1String("CustomerTax")) { frmSalesTaxCode d(this); return reference(d); }
    if (regim == QLatin1String("ShipVia")) { frmShipVia d(this); return reference(d); }
    if (regim == QLatin1String("PaymentMethod")) { frmPaymentMethod d(this); return reference(d); }
    if (regim == QLatin1String("Currencies")) { frmCurrency d(this); return reference(d); }
    // A kind without an editor counts as nothing saved, so cmdEdit_Click does not reload for it.
    return false;
}

// Looks for an exact FullName from the current row downwards, so callers go to row 0 first to
// cover the whole list. If nothing matches, or the records have no such field, the current row
// stays.
void CustomerList1::selectByFullName(const QString &name)
{
    m_model->fetchAll();
    if (!list.rs || list.rs->fieldIndex(u"FullName") < 0)
        return;
    for (int r = std::max(0, currentRow()); r < m_model->rowCount(); ++r)
        if (m_model->value(r, QStringLiteral("FullName")).toString() == name) {
            setCurrentRow(r);
            return;
        }
}

void CustomerList1::cmdNew_Click()
{
    // New needs the kind's right, whatever reached the command.
    if (!Module1::CurrentSession.rights.allowed(newRightOf(regim)))
        return;
    if (!connectionUsable(QStringLiteral("Item list New")))
        return;
    try {
        mbNeedSave = false;
        // Cleared so that a key left by an earlier editor is not taken for the new record when
        // this one is cancelled.
        m_savedKey = 0;
        saveWidths();
        mbNeedSave = openEditor(-1, true);
        // The list is read again even if the editor was cancelled. Just below, the new record is
        // looked up only if one was saved, since otherwise the refresh has already restored the
        // row.
        cmdRefresh_Click();
        if (mbNeedSave && m_model->rowCount() > 0) {
            if (!list.isReference()) {
                setCurrentRow(0);
                selectByFullName(pbInvNomer);
            } else if (m_savedKey > 0) {
                // The new reference record is the row the user goes on with.
                m_model->fetchAll();
                const int at = list.rowOfKey(m_savedKey);
                if (at >= 0)
                    setCurrentRow(at);
            }
        }
        DataGrid1->setFocus();
    } catch (const std::exception &e) {
        showError(errorText(e));
    }
    mbNeedSave = false;
}

void CustomerList1::ReplicateItem()
{
    const int row = currentRow();
    if (row < 0 || !list.isItem() || !CommandRights::listCommandAllowed(regim, QStringLiteral("ReplicateItem")))
        return;
    try {
        // The editor is opened for a new item, with the key of the current one as the item to
        // copy. The key is taken before the editor opens, while the row number still fits the
        // loaded records.
        mbNeedSave = openEditor(-1, true, list.keyOfRow(row));
        cmdRefresh_Click();
        if (mbNeedSave && m_model->rowCount() > 0) {
            setCurrentRow(0);
            selectByFullName(pbInvNomer);
        }
        DataGrid1->setFocus();
    } catch (const std::exception &e) {
        showError(errorText(e));
    }
    mbNeedSave = false;
}

void CustomerList1::cmdEdit_Click()
{
    if (!connectionUsable(QStringLiteral("Item list Edit")))
        return;
    const int row = currentRow();
    if (row < 0)
        return;
    try {
        // The key is kept, not just the row, because an edit can change the sort order or take the
        // record out of the filter.
        tekzap = list.keyOfRow(row);
        saveWidths();
        mbNeedSave = openEditor(tekzap, false);
        if (mbNeedSave) {
            Form_Load();
            // Tries the same record first, then the same row number, then the first row. If row 39
            // of 40 was edited so that the filter now drops it, 39 rows are left, 39 is no longer
            // a valid row and row 0 becomes current.
            const int at = list.rowOfKey(tekzap);
            if (at >= 0)
                setCurrentRow(at);
            else if (row < m_model->rowCount())
                setCurrentRow(row);
            else
                setCurrentRow(0);
        }
        DataGrid1->viewport()->update();
        DataGrid1->setFocus();
    } catch (const std::exception &e) {
        showError(errorText(e));
    }
    mbNeedSave = false;
}

// Tells whether a menu routine can be used now, testing rights first, then what is registered,
// then the state of the matching button. A routine that has no button in the table and no rule of
// its own is available once its rights are met.
bool CustomerList1::commandAvailable(const QString &routine) const
{
    // A command that adds, changes or deletes records needs its rights.
    if (!CommandRights::listCommandAllowed(regim, routine))
        return false;
    static const QHash<QString, QString> buttons = {
        {QStringLiteral("cmdNew_Click"), QStringLiteral("cmdNew")},
        {QStringLiteral("cmdEdit_Click"), QStringLiteral("cmdEdit")},
        {QStringLiteral("cmdDelete_Click"), QStringLiteral("cmdDelete")},
        {QStringLiteral("cmdFind_Click"), QStringLiteral("cmdFind")},
        {QStringLiteral("cmdCustomerData_Click"), QStringLiteral("cmdCustomerData")},
        {QStringLiteral("cmdPrint_Click"), QStringLiteral("cmdPrint")},
    };
    if (routine == QLatin1String("mnuImportQB_Click")) {
        const QString command = QStringLiteral("frmImportQB:") + importMode(regim);
        return CommandRegistry::instance().hasCommand(command) && CommandRegistry::permitted(command);
    }
    // The file imports run in the table import window of the exchange folder.
    if (routine == QLatin1String("mnuImport_Click") || routine == QLatin1String("mnuUpdateXls"))
        return CommandRegistry::instance().editor<TableImportRequest>() != nullptr;
    if (routine == QLatin1String("mnuExportQB_Click")) {
        const QString command = QStringLiteral("frmExport:") + importMode(regim);
        return CommandRegistry::instance().hasCommand(command) && CommandRegistry::permitted(command)
            && CommandRegistry::instance().editor<ExportRequest>();
    }
    const auto it = buttons.constFind(routine);
    if (it == buttons.constEnd())
        return true;
    // isHidden is used and not isVisible, because a button in a window that is not on screen is
    // not visible either. isHidden tells whether the button itself was hidden by kind or by right.
    const QPushButton *b = findChild<QPushButton *>(*it);
    if (!b || !b->isEnabled() || b->isHidden())
        return false;
    if (routine == QLatin1String("cmdEdit_Click") || routine == QLatin1String("cmdDelete_Click"))
        return currentRow() >= 0 && m_model->rowCount() > 0;
    return true;
}

// Deletes the current record after several hurdles, in this order: the right, a usable connection,
// the records that are refused without a question, the user's answer, a second refusal, and last
// whatever blocks the deletion. The key is read once at the start and used throughout.
void CustomerList1::cmdDelete_Click()
{
    // Deleting needs the kind's edit right, whatever reached the command.
    if (!Module1::CurrentSession.rights.allowed(editRightOf(regim)))
        return;
    const int row = currentRow();
    if (row < 0 || m_model->rowCount() == 0)
        return;
    if (!connectionUsable(QStringLiteral("Item list Delete")))
        return;
    tekzap = list.keyOfRow(row);
    if (list.neverDeletedBeforeAsking(tekzap))
        return;
    // The second field serves as the record's name in the question's title, and is left empty if
    // there is no such column or its value is null.
    const QVariant second = m_model->columnCount() > 1 ? m_model->value(row, m_model->fieldName(1)) : QVariant();
    const QString name = second.isNull() ? QString() : second.toString();
    // The second button, No, is the default, so pressing Enter without reading does not delete.
    if (Dialogs::MsgBox(QStringLiteral("Are you sure you want to delete this record?"),
                        Dialogs::YesNo | Dialogs::Question | Dialogs::DefaultButton2, QStringLiteral("Delete ") + name)
        != Dialogs::Yes)
        return;
    if (list.neverDeletedAfterAsking(tekzap))
        return;
    try {
        // Lists without a FullName field use the second column's text instead when they ask what
        // blocks the deletion.
        const QString fullName = list.rs->fieldIndex(u"FullName") >= 0 ? m_model->value(row, QStringLiteral("FullName")).toString() : name;
        const QString blocker = list.deleteBlocker(tekzap, fullName);
        if (!blocker.isEmpty()) {
            Dialogs::MsgBox(blocker, Dialogs::OkOnly, QString());
            return;
        }
        // The database comes first. If this throws, the lines below are skipped and the record
        // stays in the grid, as it still exists.
        list.deleteRecord(tekzap);
        // The row leaves the loaded rows; the list is not read again.
        auto cursor = list.rs->Clone();
        cursor->setAbsolutePosition(row + 1);
        cursor->Delete();
        m_model->reload();
        // The rows below have moved up by one, so the stored row numbers no longer fit the records
        // they were chosen for.
        m_selected.clear();
        // The record that followed moves up into the same row and becomes current. After deleting
        // the last one of 10, row 9 becomes min(9, 8) = 8.
        setCurrentRow(std::min(row, m_model->rowCount() - 1));
        updateCounter();
        mbNeedSave = false;
        DataGrid1->setFocus();
    } catch (const std::exception &) {
        Module1::ShowConnectionErrors();
    }
}

void CustomerList1::cmdMulti_Click()
{
    // It adds items: refused without the right however it is reached.
    if (!list.isItem() || !CommandRights::listCommandAllowed(regim, QStringLiteral("cmdMulti_Click")))
        return;
    if (!connectionUsable(QStringLiteral("Item list Multi enter")))
        return;
    try {
        saveWidths();
        ItemsUi::openMultiEntry(this);
        // Reloads in any case, since the entry window gives no result that is looked at here.
        cmdRefresh_Click();
        DataGrid1->setFocus();
    } catch (const std::exception &e) {
        showError(errorText(e));
    }
    mbNeedSave = false;
}

void CustomerList1::cmdHierarch_Click()
{
    frmHierarchDepartment &tree = frmHierarchDepartment::shared();
    // pbKeyCode works in both directions: it gives the tree the department now shown and comes
    // back holding the one picked. The tree window is shared, so it has to be set before each
    // showing.
    tree.pbKeyCode = txtDepartment->text();
    if (!tree.showModal())
        return;
    const QString ini = ProgramFolder::file(QStringLiteral("Kestrova.ini"));
    const QString code = tree.pbKeyCode;
    // Two spellings of the entry for all departments are accepted. Either one switches the group
    // filter off and empties its text.
    const bool all = code == QLatin1String("All_Department") || code == QLatin1String("AllDepartment");
    modINI::WriteIniValue(ini, list.listName(), QStringLiteral("chkGroup"), all ? QStringLiteral("0") : QStringLiteral("1"));
    modINI::WriteIniValue(ini, list.listName(), QStringLiteral("txtGroup"), all ? QString() : code);
    modINI::WriteIniValue(ini, list.listName(), QStringLiteral("cmbGroup"), all ? QString() : QStringLiteral("Like"));
    Form_Load();
}

void CustomerList1::cmdProduct_Click()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // Setting the key also makes the next Form_Load of this list return to this location instead
    // of to the saved position.
    pbInvKey = list.keyOfRow(row);
    CustomerListN picker(this);
    picker.pbSelect = false;
    picker.regim = QStringLiteral("ProductW");
    picker.pbLocation = pbInvKey == -1 ? 0 : pbInvKey;
    if (picker.Form_Load())
        picker.exec();
    DataGrid1->viewport()->update();
}

// ---- balance popup and reports --------------------------------------------------------

void CustomerList1::cmdCustomerData_Click()
{
    if (!connectionUsable(QStringLiteral("Item list Data")))
        return;
    const int row = currentRow();
    if (row < 0 || list.isReference())
        return;
    try {
        CustomData popup(this);
        popup.pbCustomerKey = list.keyOfRow(row);
        popup.pbRegim = regim == QLatin1String("Vendor") ? QStringLiteral("PaymentVen") : regim;
        // Form_Load has to run before the captions and values below are set, as it fills the same
        // boxes and would write over them.
        popup.Form_Load();
        if (list.isItem()) {
            popup.lblBalance->setText(QStringLiteral("On Hand"));
            popup.lblNomer->setText(QStringLiteral("Product Code"));
            popup.lblPayment->setText(QStringLiteral("Last Receiver"));
            popup.lblPhone->setText(QStringLiteral("Last POrder"));
            popup.lName->setText(m_model->value(row, QStringLiteral("CompanyName")).toString());
            popup.lNomer->setText(m_model->value(row, QStringLiteral("FullName")).toString());
            popup.lBalance->setText(RecordsetModel::formatValue(m_model->value(row, QStringLiteral("On_Hand")), RecordsetModel::Quantity));
            popup.cmdTransactions->setVisible(true);
        }
        // Without a valid key the popup is built but not shown.
        if (popup.pbCustomerKey > 0)
            popup.exec();
    } catch (const std::exception &e) {
        showError(errorText(e));
    }
}

void CustomerList1::cmdPrint_Click()
{
    if (list.isReference() || !list.rs)
        return;
    try {
        const int row = currentRow();
        // The report goes through the model's rows by number, so the whole list has to be loaded;
        // otherwise a long list would be printed only as far as it had been read.
        m_model->fetchAll();
        const QString html = MasterData::printListHtml(
            regim, list.caption(), m_model->rowCount(), [this](int r, const QString &field) { return m_model->value(r, field); },
            Module1::FontName, Module1::FontSize);
        outputWindows().report(list.caption(), html, this);
        // Puts the current row back once the report window is done. If there was none, the -1 is
        // ignored.
        setCurrentRow(row);
    } catch (const std::exception &e) {
        showError(errorText(e));
    }
}

void CustomerList1::cmdPrint2_Click()
{
    if (!list.isItem())
        return;
    if (!connectionUsable(QStringLiteral("Item list Inventory report")))
        return;
    try {
        // The filter page is supplied from outside and may not be set; calling an empty function
        // would throw.
        if (!outputWindows().reportFilter) {
            Dialogs::MsgBox(QStringLiteral("The report's filter page is not available in this program."), Dialogs::Exclamation);
            return;
        }
        // No value means that the user cancelled, which ends the command without a message.
        const std::optional<ReportFilter> chosen = outputWindows().reportFilter(this, list.listName() + QStringLiteral("Report"));
        if (!chosen)
            return;
        const QString &condition = chosen->condition;
        const QVariantList &params = chosen->params;
        const QDate &from = chosen->from;
        const QDate &to = chosen->to;
        // The items are counted before the report is built, so a large one can still be declined.
        // The limit itself and the wording come from MasterData.
        const qsizetype count = MasterData::inventoryCount(condition, params);
        if (count > MasterData::inventoryAskAbove && !Module1::AskYesNo(MasterData::inventoryQuestion(count), QStringLiteral("Item list")))
            return;
        // Restored below once the page is built. If building it fails, showError in the catch
        // takes the cursor off.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        QString html;
        {
            // The wait box goes when the page is built, or on an error.
            frmWait2 wait(this);
            wait.lblCapt = QStringLiteral("Creating the inventory report");
            wait.show();
            // Lets the wait box paint itself before the long work blocks the event loop. Input is
            // held back, so a click or key cannot start another command halfway through this one.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            // Values at cost only for users who may see costs.
            html = MasterData::inventoryReportHtml(MasterData::inventoryReport(condition, params, from, to),
                                                   CommandRights::costsShown());
        }
        QGuiApplication::restoreOverrideCursor();
        outputWindows().report(list.caption(), html, this);
    } catch (const std::exception &e) {
        showError(errorText(e));
    }
}

// The import and export commands call the item kind Item where this list calls it Product; other
// kinds keep their name. Product thus leads to frmImportQB:Item and frmExport:Item, and
// commandAvailable has to build the names the same way.
QString CustomerList1::importMode(const QString &kind)
{
    return kind == QLatin1String("Product") ? QStringLiteral("Item") : kind;
}

void CustomerList1::mnuImportQB_Click()
{
    const QString command = QStringLiteral("frmImportQB:") + importMode(regim);
    // Both the command and the routine on this list need to be allowed, which is the same pair of
    // tests commandAvailable makes, repeated here because the slot can be reached without the
    // menu.
    if (!CommandRegistry::permitted(command) || !CommandRights::listCommandAllowed(regim, QStringLiteral("mnuImportQB_Click")))
        return;
    const auto open = CommandRegistry::instance().command(command);
    if (!open)
        return;
    open();
    cmdRefresh_Click();
}

void CustomerList1::mnuExportQB_Click()
{
    const QString kind = importMode(regim);
    if (!CommandRegistry::permitted(QStringLiteral("frmExport:") + kind))
        return;
    try {
        ExportRequest request;
        request.owner = window();
        request.pbRegim = kind;
        // The export takes the list's current filter, with condition and values joined into the
        // one string the request has room for. What is exported is thus limited as the grid is.
        request.pbSQLstring = SqlCondition::bound(list.filter.condition, list.filter.params);
        CommandRegistry::instance().openEditor(request);
    } catch (const std::exception &e) {
        showError(errorText(e));
    }
    cmdRefresh_Click();
}

void CustomerList1::mnuCopy_Click()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Cleared first, so when no cell is current, or the cell is in column 0, the clipboard ends up
    // empty rather than holding an older text.
    clipboard->clear();
    const QModelIndex at = DataGrid1->currentIndex();
    if (!at.isValid() || at.column() == 0)
        return;
    // The display text is copied, so a number arrives formatted as the grid shows it.
    clipboard->setText(m_model->data(at, Qt::DisplayRole).toString());
}

// ---- merges ---------------------------------------------------------------------------

namespace {

// The two-record merge dialog of customers or items: two boxes, each with a
// picker button; OK asks and merges in one transaction.
class MergeDialog : public QDialog
{
public:
    // One class serves both merges; items picks the texts, the object names and later the queries
    // and the merge function. Index 0 is the record that stays and index 1 the one whose
    // transactions are moved and which is then deleted.
    MergeDialog(bool items, QWidget *parent) : QDialog(parent), m_items(items)
    {
        setObjectName(items ? QStringLiteral("frmMergeProducts") : QStringLiteral("frmMergeCustomers"));
        setWindowTitle(items ? QStringLiteral("Merge products") : QStringLiteral("Merge Customers"));
        auto *layout = new QVBoxLayout(this);
        auto *note = new QLabel(this);
        note->setWordWrap(true);
        if (items) {
            auto *head = new QLabel(QStringLiteral("Merge products"), this);
            QFont f = head->font();
            f.setBold(true);
            head->setFont(f);
            layout->addWidget(head);
            note->setText(QStringLiteral("This function will replace the second product on the first product in all transactions and then delete the second product"));
            note->setStyleSheet(QStringLiteral("color: red"));
        } else {
            note->setText(QStringLiteral("You can merge transactions for two customers in one customer account.Select two customers and click on the button OK. Program will move all quotes,orders,invoices and payments from the second customer to the first customer."));
        }
        auto *form = new QFormLayout;
        for (int i = 0; i < 2; ++i) {
            auto *box = new QLineEdit(this);
            box->setReadOnly(true);
            box->setMinimumWidth(260);
            box->setObjectName(items ? (i == 0 ? QStringLiteral("txtFirstProduct") : QStringLiteral("txtSecondProduct"))
                                     : (i == 0 ? QStringLiteral("txtCustomer1") : QStringLiteral("txtCustomer2")));
            auto *pick = new QPushButton(items ? QStringLiteral("...") : QStringLiteral("Customers"), this);
            pick->setObjectName(items ? (i == 0 ? QStringLiteral("cmdFirstProducts") : QStringLiteral("cmdSecondProduct"))
                                      : (i == 0 ? QStringLiteral("cmdCustomers1") : QStringLiteral("cmdCustomers2")));
            // Keeps Enter from opening a picker, which leaves it to the OK button.
            pick->setAutoDefault(false);
            auto *row = new QHBoxLayout;
            row->addWidget(box, 1);
            row->addWidget(pick);
            form->addRow(items ? (i == 0 ? QStringLiteral("First product") : QStringLiteral("Second product"))
                               : (i == 0 ? QStringLiteral("First") : QStringLiteral("Second")),
                         row);
            m_boxes[i] = box;
            // i is captured by value because the loop variable is gone by the time the button is
            // clicked.
            connect(pick, &QPushButton::clicked, this, [this, i] { choose(i); });
        }
        layout->addLayout(form);
        layout->addWidget(note);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKButton"));
        buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, [this] { ok(); });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }

private:
    // Lets the user pick record i and shows its FullName. Cancelling the picker or getting no
    // valid key leaves an earlier choice as it was.
    void choose(int i)
    {
        try {
            bool chosen = false;
            const int key = MasterDataUi::pickRecord(this, m_items ? QStringLiteral("Product") : QStringLiteral("Customer"),
                                                     m_keys[i], QString(), &chosen);
            if (!chosen || key <= 0)
                return;
            m_keys[i] = key;
            ado::Recordset r;
            r.Open(m_items ? QStringLiteral("select FullName from Product where ProductKey=?")
                           : QStringLiteral("select FullName from Customer where CustomerKey=?"),
                   Module1::mConn, ado::adOpenForwardOnly, ado::adLockReadOnly, {key});
            // A record that is not found leaves the box empty.
            m_boxes[i]->setText(r.EOF_() ? QString() : r.value(0).toString());
        } catch (const std::exception &e) {
            Dialogs::MsgBox(errorText(e), Dialogs::OkOnly, QString());
        }
    }

    // Checks the two keys, asks, and merges. Returning without accept keeps the dialog open, so
    // the user can correct the choice or try again after an error.
    void ok()
    {
        QString message;
        if (m_keys[0] <= 0 || m_keys[1] <= 0 || m_keys[0] == m_keys[1]) {
            MasterData::mergeCustomers(m_keys[0], m_keys[1], &message); // refused before any statement
            Dialogs::MsgBox(message, Dialogs::OkOnly, QString());
            return;
        }
        const QString question = m_items
            ? QStringLiteral("This function will replace the second product on the first product in all transactions and then delete the second product. Do you want to do this?")
            : QStringLiteral("This function will move all transactions from ") + m_boxes[1]->text() + QStringLiteral(" to ")
                + m_boxes[0]->text() + QStringLiteral("and then delete the second customer. Do you want to do this?");
        if (Dialogs::MsgBox(question, Dialogs::YesNo | Dialogs::DefaultButton2, QString()) != Dialogs::Yes) {
            // Answering No closes the customers' dialog, while the products' dialog stays open for
            // another choice. The callers do not look at the dialog's result.
            if (!m_items)
                accept();
            return;
        }
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            if (m_items)
                MasterData::mergeProducts(m_keys[0], m_keys[1], m_boxes[0]->text(), &message);
            else
                MasterData::mergeCustomers(m_keys[0], m_keys[1], &message);
            QGuiApplication::restoreOverrideCursor();
        } catch (const std::exception &e) {
            // The cursor is restored on both paths, and here before the message, so the box is not
            // shown under a wait cursor.
            QGuiApplication::restoreOverrideCursor();
            Dialogs::MsgBox(errorText(e), Dialogs::Critical, windowTitle());
            return;
        }
        accept();
    }

    bool m_items;
    // 0 means that nothing has been picked yet, which ok refuses. The positions match those in
    // m_boxes.
    int m_keys[2] = {0, 0};
    QLineEdit *m_boxes[2] = {nullptr, nullptr};
};

}

// Customers and vendors both count as parties, so the kind is tested as well: this merge works on
// customer accounts only.
void CustomerList1::MergeCustomers()
{
    // Refused without the rights however it is reached (not only from the menu).
    if (!list.isParty() || regim != QLatin1String("Customer")
        || !CommandRights::listCommandAllowed(regim, QStringLiteral("MergeCustomers")))
        return;
    MergeDialog dialog(false, this);
    dialog.exec();
}

void CustomerList1::MergeProducts()
{
    if (!list.isItem() || !CommandRights::listCommandAllowed(regim, QStringLiteral("MergeProducts")))
        return;
    MergeDialog dialog(true, this);
    dialog.exec();
}

// ---- registration ----------------------------------------------------------------------

void registerMasterListPanel()
{
    CommandRegistry::instance().registerPanel(
        QStringLiteral("CustomerList1"), [](const CommandRegistry::PanelRequest &request) -> QWidget * {
            auto *w = new CustomerList1(request.parent);
            // The kind has to be set before Form_Load, which refuses an unknown one.
            w->regim = request.regim;
            if (request.setCustomer)
                w->pbCustomer = -1;
            if (request.background.isValid()) {
                QPalette p = w->palette();
                p.setColor(QPalette::Window, request.background);
                w->setPalette(p);
            }
            if (request.size.isValid())
                w->resize(request.size);
            // The result is not looked at: if the load fails, the error has been shown and the
            // panel is still returned, from where it can be refreshed. Form_Activate follows,
            // because it adjusts the visibility that layoutButtons has just set.
            w->Form_Load();
            w->Form_Activate();
            return w;
        });
}

#include "moc_CustomerList1.cpp"
