/*
 * Shows the records of a MasterData::CustomerList in a grid and lets the user pick, edit, add,
 * delete, find, filter and sort them. Showing the window runs showEvent, which calls Form_Load
 * when nothing is loaded and then activate, so the caller's settings must be in place before the
 * show. Handlers take the current row, turn it into a key through list, do their work and call
 * Form_Load again, finding the row by key because row numbers do not survive a reload. A choice
 * leaves through QDialog::done with the list still loaded, while closing passes closeEvent, which
 * saves the layout and makes the next show load again.
 */
#include "masterdata/ui/CustomerListN.h"
#include "masterdata/ui/EditorWidgets.h"

#include "core/Lookups.h"
#include "core/Module1.h"
#include "core/Twips.h"
#include "core/ui/FindPrompt.h"
#include "core/ui/GridColumns.h"
#include "core/ui/GridNavigator.h"
#include "items/ui/ItemsCommands.h"
#include "items/ui/frmHierarchDepartment.h"
#include "database/RecordsetModel.h"
#include "masterdata/ui/MasterDataCommands.h"
#include "platform/Dialogs.h"
#include "platform/UserStore.h"
#include "platform/ado/Recordset.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

namespace {

const QString settingsSection = QStringLiteral("Settings");

// Auto-default is switched off because a QDialog would otherwise let Enter press whichever button
// has the focus. The one default button is cmdSelect, set explicitly in the constructor.
QPushButton *button(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// Translates the list's column format into the model's; a value without its own case is shown as
// Plain.
RecordsetModel::Format formatOf(MasterData::ColumnRule::Format f)
{
    switch (f) {
    case MasterData::ColumnRule::Price: return RecordsetModel::Price;
    case MasterData::ColumnRule::Amount: return RecordsetModel::Amount;
    case MasterData::ColumnRule::Quantity: return RecordsetModel::Quantity;
    default: return RecordsetModel::Plain;
    }
}

}

std::function<bool(QWidget *, const QString &)> &CustomerListN::filterDialog()
{
    // One hook shared by all instances, created at the first call, so it can be set before a
    // window exists. While it is empty, Form_Load disables cmdFilter and cmdFilter_Click returns
    // at once.
    static std::function<bool(QWidget *, const QString &)> dialog;
    return dialog;
}

CustomerListN::CustomerListN(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CustomerListN"));
    setSizeGripEnabled(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    DataGrid1 = new QTableView(this);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    DataGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid1->verticalHeader()->setDefaultSectionSize(Twips::toPixels(250) + 4);
    DataGrid1->verticalHeader()->hide();
    QFont bold = DataGrid1->horizontalHeader()->font();
    bold.setBold(true);
    DataGrid1->horizontalHeader()->setFont(bold);
    DataGrid1->horizontalHeader()->setSectionsClickable(true);
    m_model = new RecordsetModel(this);
    // setModel gives the view a new selection model. It must come before the currentChanged
    // connections further down, and a later setModel would leave those attached to the old one.
    DataGrid1->setModel(m_model);

    picButtons = new QWidget(this);
    picButtons->setObjectName(QStringLiteral("picButtons"));
    cmdNew = button(picButtons, QStringLiteral("cmdNew"), QStringLiteral("&New"));
    cmdEdit = button(picButtons, QStringLiteral("cmdEdit"), QStringLiteral("&Edit"));
    cmdDelete = button(picButtons, QStringLiteral("cmdDelete"), QStringLiteral("&Delete"));
    cmdFind = button(picButtons, QStringLiteral("cmdFind"), QStringLiteral("&Find"));
    cmdFilter = button(picButtons, QStringLiteral("cmdFilter"), QStringLiteral("Fi&lter"));
    cmdFilter->setAutoFillBackground(true);
    cmdHelp = button(picButtons, QStringLiteral("cmdHelp"), QStringLiteral("&Help"));
    cmdHelp->setEnabled(false); // no help file ships with the program
    cmdClose = button(picButtons, QStringLiteral("cmdClose"), QStringLiteral("&Close"));
    cmdSelect = button(picButtons, QStringLiteral("cmdSelect"), QStringLiteral("Select"));
    cmdSelect->setDefault(true);
    txtDepartment = new QLineEdit(picButtons);
    txtDepartment->setObjectName(QStringLiteral("txtDepartment"));
    txtDepartment->setReadOnly(true);
    txtDepartment->setMinimumWidth(120);
    cmdHierarch = button(picButtons, QStringLiteral("cmdHierarch"), QStringLiteral("..."));
    cmdHierarch->setToolTip(QStringLiteral("Departments"));
    cmdHierarch->setMaximumWidth(30);
    lblLocation0 = new QLabel(QStringLiteral("Location:"), picButtons);
    lblLocation0->setObjectName(QStringLiteral("lblLocation(0)"));
    lblLocation1 = new QLabel(picButtons);
    lblLocation1->setObjectName(QStringLiteral("lblLocation(1)"));
    QFont lf = lblLocation1->font();
    lf.setBold(true);
    lblLocation1->setFont(lf);

    auto *row1 = new QHBoxLayout;
    row1->setContentsMargins(0, 0, 0, 0);
    for (QPushButton *b : {cmdSelect, cmdNew, cmdEdit, cmdDelete, cmdFind, cmdFilter})
        row1->addWidget(b);
    row1->addStretch(1);
    row1->addWidget(cmdHelp);
    row1->addWidget(cmdClose);
    auto *row2 = new QHBoxLayout;
    row2->setContentsMargins(0, 0, 0, 0);
    row2->addWidget(txtDepartment, 1);
    row2->addWidget(cmdHierarch);
    row2->addSpacing(12);
    row2->addWidget(lblLocation0);
    row2->addWidget(lblLocation1, 1);
    auto *buttons = new QVBoxLayout(picButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addLayout(row2);
    buttons->addLayout(row1);

    pctNavigator = new QWidget(this);
    pctNavigator->setObjectName(QStringLiteral("pctNavigator"));
    cmdFirst = button(pctNavigator, QStringLiteral("cmdFirst"), QStringLiteral("|<"));
    cmdFirst->setToolTip(QStringLiteral("First record"));
    cmdPrevious = button(pctNavigator, QStringLiteral("cmdPrevious"), QStringLiteral("<"));
    cmdPrevious->setToolTip(QStringLiteral("Previous record"));
    cmdNext = button(pctNavigator, QStringLiteral("cmdNext"), QStringLiteral(">"));
    cmdNext->setToolTip(QStringLiteral("Next record"));
    cmdLast = button(pctNavigator, QStringLiteral("cmdLast"), QStringLiteral(">|"));
    cmdLast->setToolTip(QStringLiteral("Last record"));
    lblRecord = new QLabel(QStringLiteral("0"), pctNavigator);
    lblRecord->setObjectName(QStringLiteral("lblRecord"));
    lblRecord->setMinimumWidth(90);
    lblRecord->setAlignment(Qt::AlignCenter);
    auto *nav = new QHBoxLayout(pctNavigator);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(2);
    for (QPushButton *b : {cmdFirst, cmdPrevious})
        nav->addWidget(b);
    nav->addWidget(lblRecord);
    for (QPushButton *b : {cmdNext, cmdLast})
        nav->addWidget(b);
    for (QPushButton *b : {cmdFirst, cmdPrevious, cmdNext, cmdLast})
        b->setMaximumWidth(32);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(picButtons, 1);
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(6, 6, 6, 6);
    main->addWidget(DataGrid1, 1);
    auto *navRow = new QHBoxLayout;
    navRow->addStretch(1);
    navRow->addWidget(pctNavigator);
    main->addLayout(navRow);
    main->addLayout(bottom);

    connect(cmdSelect, &QPushButton::clicked, this, &CustomerListN::cmdSelect_Click);
    connect(cmdNew, &QPushButton::clicked, this, &CustomerListN::cmdNew_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &CustomerListN::cmdEdit_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &CustomerListN::cmdDelete_Click);
    connect(cmdFind, &QPushButton::clicked, this, &CustomerListN::cmdFind_Click);
    connect(cmdFilter, &QPushButton::clicked, this, &CustomerListN::cmdFilter_Click);
    connect(cmdHierarch, &QPushButton::clicked, this, &CustomerListN::cmdHierarch_Click);
    connect(cmdClose, &QPushButton::clicked, this, &CustomerListN::cmdClose_Click);
    connect(DataGrid1, &QAbstractItemView::doubleClicked, this, [this] { cmdSelect_Click(); });
    connect(DataGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &CustomerListN::DataGrid1_HeadClick);
    // Codes: 0 first, 1 previous, 2 next, 3 last. A step past an end beeps and stays there: with 5
    // rows, next from row 4 gives 5, which is clamped back to 4. Without a current row r starts at
    // -1, so next lands on row 0, and previous gives -2, which beeps and also ends at row 0.
    auto navigate = [this](int how) {
        const int n = m_model->rowCount();
        if (n == 0)
            return;
        int r = currentRow();
        if (how == 0)
            r = 0;
        else if (how == 3)
            r = n - 1;
        else
            r += how == 1 ? -1 : 1;
        if (r < 0 || r >= n) {
            QApplication::beep();
            r = std::clamp(r, 0, n - 1);
        }
        setCurrentRow(r);
    };
    connect(cmdFirst, &QPushButton::clicked, this, [navigate] { navigate(0); });
    connect(cmdPrevious, &QPushButton::clicked, this, [navigate] { navigate(1); });
    connect(cmdNext, &QPushButton::clicked, this, [navigate] { navigate(2); });
    connect(cmdLast, &QPushButton::clicked, this, [navigate] { navigate(3); });
    connect(DataGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { updateCounter(); });
    // The state of the move buttons depends on the row count, the current row and whether the
    // model can still fetch rows. It is therefore recomputed when the current cell changes and
    // when rows arrive, go or are reset.
    const auto enableMoves = [this] {
        GridNavigator::enableMoves(cmdFirst, cmdPrevious, cmdNext, cmdLast, m_model->rowCount(), currentRow(),
                                   m_model->canFetchMore(QModelIndex()));
    };
    connect(DataGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this, enableMoves);
    for (const auto rowsChanged : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_model, rowsChanged, this, enableMoves);
    // Connected apart from the loop because modelReset has no row arguments, so its pointer type
    // differs from that of rowsInserted and rowsRemoved.
    connect(m_model, &QAbstractItemModel::modelReset, this, enableMoves);
    // Sets the state for the empty grid, before a signal has fired.
    enableMoves();
}

CustomerListN::~CustomerListN() = default;

// Gives -1 when the grid has no current cell, a value the callers test for.
int CustomerListN::currentRow() const
{
    const QModelIndex i = DataGrid1->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Rows outside the model are ignored, so callers may pass the -1 that comes from an empty list.
// The counter is refreshed here as well, since making the same cell current again emits no
// currentChanged although the row count may have changed.
void CustomerListN::setCurrentRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    MasterDataUi::selectGridRow(DataGrid1, row);
    updateCounter();
}

void CustomerListN::showError(const QString &text)
{
    // Form_Load can fail while its wait cursor is set, and the message box should not appear under
    // it. Without an override cursor this call does nothing, so the other handlers can use
    // showError too.
    QGuiApplication::restoreOverrideCursor();
    Dialogs::MsgBox(text, Dialogs::OkOnly, QString());
}

// Serves the first show and each reload. Steps guarded by m_everLoaded run on the first load after
// opening, so a reload leaves the window's size and place alone. m_loaded is false until the end,
// so isLoaded tells whether the latest load succeeded.
bool CustomerListN::Form_Load()
{
    m_loaded = false;
    // A list still reading its rows stops where it stands: the load's first
    // statement would otherwise read the rest of it before anything else.
    const bool cut = m_model->endRead();
    try {
        setWindowTitle(list.caption(Module1::GetWarehouseName(list.pbLocation)));
        const QString name = list.listName();
        const bool item = list.isItemMode();
        txtDepartment->setVisible(item);
        cmdHierarch->setVisible(item);
        if (item)
            txtDepartment->setText(list.departmentText());
        // Sizes are stored in twips under the list's name, so lists with different names keep
        // their own size. Text that is no number becomes 0 through toInt, and the check for w > 0
        // and h > 0 then falls back to 7500 by 4500.
        const int w = UserStore::GetSetting(settingsSection, name + QLatin1String("nWidth"), QStringLiteral("7500")).toInt();
        const int h = UserStore::GetSetting(settingsSection, name + QLatin1String("nHeight"), QStringLiteral("4500")).toInt();
        if (!m_everLoaded)
            resize(Twips::toPixels(w > 0 ? w : 7500), Twips::toPixels(h > 0 ? h : 4500));
        // This one list also restores its position; closeEvent writes the two values under the
        // same condition.
        if (list.regim == QLatin1String("ProductW") && !m_everLoaded) {
            const int left = UserStore::GetSetting(settingsSection, name + QLatin1String("Left"), QStringLiteral("1500")).toInt();
            const int top = UserStore::GetSetting(settingsSection, name + QLatin1String("Top"), QStringLiteral("1000")).toInt();
            move(Twips::toPixels(left), Twips::toPixels(top));
        }

        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // load receives the field names of the previous list, so m_columns may be rebuilt only
        // afterwards, from the new recordset. If load throws, the old names stay.
        list.load(m_columns);
        m_model->setRecordset(list.rs);
        m_columns.clear();
        for (int c = 0; c < m_model->columnCount(); ++c)
            m_columns << m_model->fieldName(c);
        applyColumns();

        // A filter colours its button; the rows decided by the caller leave no filter to set.
        QPalette p = cmdFilter->palette();
        p.setColor(QPalette::Button, list.filter.isEmpty() ? QColor(224, 224, 224) : QColor(0, 192, 0));
        cmdFilter->setPalette(p);
        // Evaluated after the load and replaces the department text set at the start: without a
        // filter the rows are not limited to a department.
        if (list.filter.isEmpty() && item)
            txtDepartment->setText(QStringLiteral("All Departments"));
        // Two conditions: the caller has not fixed the rows, and a filter dialog is installed.
        // cmdFilter_Click checks both again.
        cmdFilter->setEnabled(!list.filterFixed && bool(filterDialog()));

        // The location labels belong to item lists with a warehouse chosen; a pbLocation of 0
        // hides them.
        const bool located = item && list.pbLocation != 0;
        lblLocation0->setVisible(located);
        lblLocation1->setVisible(located);
        lblLocation1->setText(located ? Module1::GetWarehouseName(list.pbLocation) : QString());

        cmdSelect->setVisible(list.pbSelect);
        // Each load starts at the first row. Callers that want to keep their place look the key up
        // again after Form_Load returns.
        if (m_model->rowCount() > 0)
            setCurrentRow(0);
        // Reads the key that saveGeometryAndWidths writes, the list name plus N. Handlers that
        // reload after a layout change save first, or the user's widths would be replaced by older
        // ones here.
        Module1::LoadGridColumnWidths(DataGrid1, name + QLatin1Char('N'));
        updateCounter();
        QGuiApplication::restoreOverrideCursor();
        m_loaded = true;
        m_everLoaded = true;
        return true;
    } catch (const std::exception &e) {
        // The part of the old list read before the load is not shown as the whole list.
        if (cut && m_model->recordset() == list.rs) {
            // Reached when the read was cut short and the model still shows the list's own
            // recordset. Both references are dropped together, so that the list and the grid do
            // not disagree about the rows.
            list.rs.reset();
            m_model->setRecordset(nullptr);
            updateCounter();
        }
        showError(QString::fromUtf8(e.what()));
        return false;
    }
}

// Builds one entry per recordset field in field order, so an index in columns is also the grid's
// column number. It needs the recordset in the model, and it runs at each load and again at each
// show.
void CustomerListN::applyColumns()
{
    QList<RecordsetModel::Column> columns;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const QString field = m_model->fieldName(c);
        const MasterData::ColumnRule rule = list.columnRule(field);
        RecordsetModel::Column col;
        col.caption = rule.caption.isEmpty() ? field : rule.caption;
        // A negative width means the rule sets none and gives 1000 twips; zero is kept as a width.
        col.widthTwips = rule.widthTwips < 0 ? 1000 : rule.widthTwips;
        col.alignment = rule.right ? Qt::AlignRight : Qt::AlignLeft;
        col.format = formatOf(rule.format);
        // A rule may hide any column, but hiding by user rights starts at column 1, so column 0 is
        // exempt from it.
        col.hidden = rule.hidden || (c >= 1 && MasterData::CustomerList::hiddenByRights(field));
        columns << col;
    }
    m_model->setColumns(columns);
    for (int c = 0; c < columns.size(); ++c) {
        // Hidden columns get no width. For the others the larger value wins: a rule of 60 pixels
        // and a caption 80 pixels wide give 80 + 14 = 94.
        DataGrid1->setColumnHidden(c, columns.at(c).hidden);
        // Never narrower than the column's caption in the bold header font.
        if (!columns.at(c).hidden)
            DataGrid1->setColumnWidth(c, std::max(Twips::toPixels(columns.at(c).widthTwips),
                                                  QFontMetrics(DataGrid1->horizontalHeader()->font())
                                                          .horizontalAdvance(columns.at(c).caption) + 14));
    }
}

void CustomerListN::updateCounter()
{
    const int n = m_model->rowCount();
    // Rows count from 0 and the label from 1, so row 0 of 5 reads "1 of 5".
    if (n > 0 && currentRow() >= 0)
        lblRecord->setText(QStringLiteral("%1 of %2").arg(currentRow() + 1).arg(n));
}

// Prepares a show without reloading, which is what lets a kept instance reopen quickly. pbOK is
// cleared so that an earlier choice is not taken for a new one. If pbInvKey is not in the list,
// the current row stays, and the first row is taken when there is none.
void CustomerListN::activate()
{
    pbOK = false;
    if (m_model->rowCount() > 0 && pbInvKey >= 1) {
        const int row = list.rowOfKey(pbInvKey);
        if (row >= 0)
            setCurrentRow(row);
        else if (currentRow() < 0)
            setCurrentRow(0);
    }
    // Asked again at each show. When the list itself may not be shown, the grid, the buttons and
    // the navigator all disappear.
    const MasterData::CustomerList::ButtonRights rights = list.buttonRights();
    cmdDelete->setVisible(rights.deleteShown);
    cmdNew->setVisible(rights.newShown);
    DataGrid1->setVisible(rights.listShown);
    picButtons->setVisible(rights.listShown);
    pctNavigator->setVisible(rights.listShown);
    applyColumns();
}

void CustomerListN::showEvent(QShowEvent *event)
{
    // m_everLoaded is cleared in closeEvent but not by a choice, so a window hidden by a choice
    // skips the load here.
    if (!m_everLoaded)
        Form_Load();
    activate();
    QDialog::showEvent(event);
}

void CustomerListN::keyPressEvent(QKeyEvent *event)
{
    // Applies in picking mode. Otherwise the key goes on to QDialog, whose default button
    // cmdSelect is hidden then, so Enter does not open the editor.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && list.pbSelect) {
        cmdSelect_Click();
        return;
    }
    // QDialog would answer Escape with reject, which hides the window without a close event. Going
    // through cmdClose_Click lets closeEvent save the layout and reset the state.
    if (event->key() == Qt::Key_Escape) {
        cmdClose_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Shared by the Select button, a double click and Enter. In picking mode it ends the dialog even
// if choose returns false, then as Rejected; in browsing mode a successful choice opens the editor
// instead.
void CustomerListN::cmdSelect_Click()
{
    if (!DataGrid1->isVisible() && !list.buttonRights().listShown)
        return;
    try {
        // An empty list is passed to choose as row -1. The current column goes along, with 0
        // standing in when no cell is current.
        const int row = m_model->rowCount() > 0 ? currentRow() : -1;
        const int column = DataGrid1->currentIndex().isValid() ? DataGrid1->currentIndex().column() : 0;
        const bool chosen = list.choose(row, column);
        if (!list.pbSelect) {
            if (chosen)
                cmdEdit_Click();
            return;
        }
        // Hides the window and ends the caller's modal show; the list stays loaded.
        QDialog::done(chosen ? QDialog::Accepted : QDialog::Rejected);
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
}

// Sends items to the item editor and the other lists to the party editor. A new record has key -1,
// and pbType is handed over for new items alone. The result tells whether something was saved;
// fullName is filled in either case.
bool CustomerListN::editRecord(int key, bool isNew, QString *fullName)
{
    if (list.isItemMode()) {
        ItemsUi::ItemEditorRequest r;
        r.pbInvKey = isNew ? -1 : key;
        r.pbNew = isNew;
        r.pbType = isNew ? list.pbType : 0;
        const ItemsUi::ItemEditorResult result = ItemsUi::openItemEditor(r);
        *fullName = result.pbInvNomer;
        return result.pbNeedSave;
    }
    const MasterDataUi::PartyEditorResult result = MasterDataUi::openPartyEditor(this, list.regim, isNew ? -1 : key, isNew);
    *fullName = result.pbInvNomer;
    return result.pbNeedSave;
}

void CustomerListN::cmdNew_Click()
{
    // The slot is public, so the button's visibility is checked here too; activate hides it when
    // the rights do not allow new records.
    if (!cmdNew->isVisible())
        return;
    try {
        QString name;
        const bool saved = editRecord(-1, true, &name);
        list.pbInvNomer = name;
        // Reloads even if nothing was saved, and returns to the row that was current before.
        cmdRefresh_Click();
        if (saved && !name.trimmed().isEmpty()) {
            // Looks from the current row down for the first exact FullName, as the editor returns
            // a name and no key. max turns a missing current row, -1, into 0. Without a match the
            // row stays as the refresh left it.
            for (int r = std::max(0, currentRow()); r < m_model->rowCount(); ++r)
                if (m_model->value(r, QStringLiteral("FullName")).toString() == name) {
                    setCurrentRow(r);
                    break;
                }
        }
        DataGrid1->setFocus();
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
}

void CustomerListN::cmdEdit_Click()
{
    const int row = currentRow();
    if (row < 0 || m_model->rowCount() == 0)
        return;
    try {
        // Read before the reload, because the edit may move the record to another row.
        const int key = list.keyOfRow(row);
        QString name;
        if (editRecord(key, false, &name)) {
            list.pbInvNomer = name;
            Form_Load();
            const int at = list.rowOfKey(key);
            // If the record has left the list, the old position is used, limited to the last row:
            // row 7 with 7 rows left becomes 6.
            setCurrentRow(at >= 0 ? at : std::min(row, m_model->rowCount() - 1));
        }
        DataGrid1->setFocus();
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
}

void CustomerListN::cmdDelete_Click()
{
    const int row = currentRow();
    if (row < 0 || m_model->rowCount() == 0 || !list.buttonRights().deleteShown)
        return;
    // Key and name are taken before the question and the deletion, while the row still exists.
    const int key = list.keyOfRow(row);
    const QString company = m_model->value(row, QStringLiteral("CompanyName")).toString();
    if (Dialogs::MsgBox(QStringLiteral("Are you sure you want to delete this record?"),
                        Dialogs::YesNo | Dialogs::Question | Dialogs::DefaultButton2, QStringLiteral("Delete ") + company)
        != Dialogs::Yes)
        return;
    try {
        // A non-empty text names what prevents the deletion; it is shown and the record stays.
        const QString blocker = list.deleteBlocker(key);
        if (!blocker.isEmpty()) {
            Dialogs::MsgBox(blocker, Dialogs::OkOnly, QString());
            return;
        }
        list.deleteRecord(key);
        cmdRefresh_Click();
        // The deleted key cannot be found again, so the selection goes to the row that moved into
        // its place. Deleting row 4 of 5 gives min(4, 3) = 3; in an emptied list the result is -1,
        // which setCurrentRow ignores.
        setCurrentRow(std::min(row, m_model->rowCount() - 1));
        DataGrid1->setFocus();
    } catch (const std::exception &) {
        // Unlike the other handlers, this one leaves the message to ShowConnectionErrors and does
        // not show the exception's text.
        Module1::ShowConnectionErrors();
    }
}

void CustomerListN::cmdFind_Click()
{
    const FindPrompt::Result f = FindPrompt::ask(this);
    // With fewer than two rows there is no other row to go to, so the search is skipped.
    if (!f.mbFind || f.mbSearch.trimmed().isEmpty() || m_model->rowCount() < 2 || currentRow() < 0)
        return;
    // The callback keeps hidden columns out of the search, so a hit is in a column the user can
    // see.
    const int row = list.find(f.mbSearch, currentRow(), [this](int field) { return !DataGrid1->isColumnHidden(field); });
    if (row < 0) {
        Dialogs::MsgBox(QStringLiteral("No match found"), Dialogs::OkOnly, QString());
        return;
    }
    setCurrentRow(row);
}

void CustomerListN::cmdFilter_Click()
{
    if (!filterDialog() || list.filterFixed)
        return;
    if (filterDialog()(this, list.section())) {
        // Saved before the reload, since Form_Load reads the column widths back from the settings.
        saveGeometryAndWidths();
        Form_Load();
    }
}

void CustomerListN::cmdHierarch_Click()
{
    frmHierarchDepartment &tree = frmHierarchDepartment::shared();
    // The tree window is shared, so its start value is set before each show. Cancelling leaves the
    // department and the rows as they are.
    tree.pbKeyCode = txtDepartment->text();
    if (!tree.showModal())
        return;
    list.setDepartment(tree.pbKeyCode);
    Form_Load();
}

void CustomerListN::cmdRefresh_Click()
{
    // The key has to be read first: Form_Load makes row 0 current and may bring the rows in
    // another order. If the key is gone, the row chosen by the load remains.
    const int key = list.keyOfRow(currentRow());
    Form_Load();
    const int row = list.rowOfKey(key);
    if (row >= 0)
        setCurrentRow(row);
}

void CustomerListN::DataGrid1_HeadClick(int column)
{
    list.headClick(column);
    // Column widths must be stored before the refresh reads them back.
    saveGeometryAndWidths();
    cmdRefresh_Click();
}

void CustomerListN::saveGeometryAndWidths()
{
    const QString name = list.listName();
    // Without columns there are no widths to keep, and saving would touch the stored ones for
    // nothing.
    if (m_model->columnCount() > 0)
        Module1::SaveGridColumnWidths(DataGrid1, name + QLatin1Char('N'));
    // A minimized or hidden window does not have the size the user gave it, so its size is not
    // stored.
    if (!isMinimized() && isVisible()) {
        UserStore::SaveSetting(settingsSection, name + QLatin1String("nWidth"), QString::number(Twips::fromPixels(width())));
        UserStore::SaveSetting(settingsSection, name + QLatin1String("nHeight"), QString::number(Twips::fromPixels(height())));
    }
}

void CustomerListN::cmdClose_Click()
{
    pbInvKey = -1;
    pbOK = false;
    close();
}

// Runs for the Close button, Escape and the title bar, but not for a choice. pbInvKey is reset
// unless pbOK is set, so a caller reading it after a cancelled show gets -1.
void CustomerListN::closeEvent(QCloseEvent *event)
{
    saveGeometryAndWidths();
    if (list.regim == QLatin1String("ProductW")) {
        UserStore::SaveSetting(settingsSection, list.listName() + QLatin1String("Left"), QString::number(Twips::fromPixels(x())));
        UserStore::SaveSetting(settingsSection, list.listName() + QLatin1String("Top"), QString::number(Twips::fromPixels(y())));
    }
    pbCustomer = -1;
    if (!pbOK)
        pbInvKey = -1;
    // Unloaded: the next show loads the list again.
    m_everLoaded = false;
    QDialog::closeEvent(event);
}

#include "moc_CustomerListN.cpp"
