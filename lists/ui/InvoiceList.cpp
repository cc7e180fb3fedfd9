/*
 * Shows the documents of one kind in a grid dialog and hands the chosen row's key back in
 * pbInvKey, or -1 when nothing was chosen. The caller sets regim, pbCustomer, pbCondition and
 * pbSelect and then calls pick(), which runs Form_Load() before the modal loop. m_list holds the
 * kind's rules, filter, sorting and recordset, and m_model puts that recordset into the grid. New,
 * Edit, filtering, sorting and printing go back through load(), which reopens the list and selects
 * the first row, so a command that wants another row must select it afterwards. Field 0 of a row
 * is read as the key, field 1 as the number.
 */
#include "lists/ui/InvoiceList.h"
#include "lists/ui/ListReportPreview.h"

#include "core/CommonDlgRules.h"
#include "core/AppContext.h"
#include "core/EditorRequests.h"
#include "core/Lookups.h"
#include "core/Module1.h"
#include "core/Twips.h"
#include "core/Session.h"
#include "core/ui/CommonDlg.h"
#include "core/ui/FindPrompt.h"
#include "platform/ui/FlowLayout.h"
#include "platform/ui/ScreenFit.h"
#include "core/ui/FontSettings.h"
#include "core/ui/HelpFile.h"
#include "core/ui/MouseWheel.h"
#include "lists/DocumentSearch.h"
#include "lists/ListReport.h"
#include "lists/ListModel.h"
#include "lists/ui/Filter.h"
#include "core/CommandRegistry.h"
#include "masterdata/ui/CustomData.h"
#include "platform/Dialogs.h"
#include "platform/UserStore.h"
#include "rendering/ui/PreviewCommands.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTableView>

namespace {


// The bar's buttons in their order: name, caption, tooltip.
struct PickerButton
{
    const char *name, *caption, *tooltip;
};
// The constructor builds the bar in this order and then moves cmdClose behind the navigator. The
// names become the keys under which the buttons are looked up later, so a rename here has to be
// repeated wherever the old name is passed to button().
const PickerButton kPickerButtons[] = {
    {"cmdSelect", "&Select", "Select"},    {"cmdNew", "&New", "New "},
    {"cmdEdit", "&Edit", "Edit record"},   {"cmdDelete", "&Delete", "Delete "},
    {"cmdPrint", "Print &List", "Print List"}, {"cmdViewInv", "&View", "View "},
    {"cmdCustomerData", "Dat&a", "Data"},  {"cmdFind", "&Find", "Find"},
    {"cmdFilter", "Fil&ter", "Filter"},    {"cmdRefresh", "&Refresh", "Refresh"},
    {"cmdHelp", "&Help", "Help"},          {"cmdClose", "&Close", "Close"},
};

QString deleteTitle(const QString &number)
{
    return QStringLiteral("Delete ") + number;
}

// The grid's delegate. While the columns are fitted to their contents, a
// column measures each of its texts once: a cell's width depends on its text
// alone (one font, one alignment per column, no icons or check boxes), and a
// list repeats its names, dates and amounts row after row, while laying out
// one text costs more than everything else the fitting does.
class MeasuringDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Widths are reused within one column only, between these two calls.
    void beginColumn()
    {
        m_sizes.clear();
        m_measuring = true;
    }
    void endColumn()
    {
        m_sizes.clear();
        m_measuring = false;
    }

    // Only the first occurrence of a text in a column is laid out. For a column showing Paid,
    // Open, Paid the base class measures twice and the third cell takes the stored size. Outside
    // beginColumn() and endColumn() the cache is bypassed, so a later change of text or font can't
    // meet an old size.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!m_measuring)
            return QStyledItemDelegate::sizeHint(option, index);
        const QVariant shown = index.data(Qt::DisplayRole);
        // A cell without a text is laid out apart from an empty one.
        if (!shown.isValid())
            return QStyledItemDelegate::sizeHint(option, index);
        const QString text = shown.toString();
        const auto known = m_sizes.constFind(text);
        if (known != m_sizes.constEnd())
            return *known;
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        m_sizes.insert(text, size);
        return size;
    }

private:
    // Mutable because Qt declares sizeHint() const, and the cache is filled from inside it.
    mutable QHash<QString, QSize> m_sizes;
    bool m_measuring = false;
};

}

InvoiceList::InvoiceList(QWidget *owner)
    : QDialog(owner)
    , m_model(new ListModel(this))
{
    setObjectName(QStringLiteral("InvoiceList"));
    setSizeGripEnabled(true);
    ScreenFit::followWrappedRows(this);

    menuBar = new QMenuBar(this);
    mnuInvoice = menuBar->addMenu(QStringLiteral("Invoices"));
    mnuInvoice->setObjectName(QStringLiteral("mnuInvoice"));
    // Registers each entry in m_actions under its object name. Form_Load() and applyRights() fetch
    // entries by that name and use the pointer unchecked, so a name changed here must change there
    // as well.
    const auto addAction = [this](QMenu *menu, const char *name, const QString &text, auto slot) {
        QAction *a = menu->addAction(text, this, slot);
        a->setObjectName(QString::fromLatin1(name));
        m_actions.insert(QString::fromLatin1(name), a);
        return a;
    };
    addAction(mnuInvoice, "mnuNew", QStringLiteral("&New"), &InvoiceList::cmdNew_Click);
    addAction(mnuInvoice, "mnuEdit", QStringLiteral("&Edit"), &InvoiceList::cmdEdit_Click);
    addAction(mnuInvoice, "mnuDelete", QStringLiteral("&Delete"), &InvoiceList::cmdDelete_Click);
    mnuInvoice->addSeparator();
    addAction(mnuInvoice, "mnuViewInv", QStringLiteral("&View Invoice"), &InvoiceList::cmdViewInv_Click);
    addAction(mnuInvoice, "mnuPrintInv", QStringLiteral("&Print Invoice"), &InvoiceList::mnuPrintInv_Click);
    addAction(mnuInvoice, "mnuCustList", QStringLiteral("C&ustomer Data"), &InvoiceList::cmdCustomerData_Click);
    mnuInvoice->addSeparator();
    addAction(mnuInvoice, "mnuFind", QStringLiteral("&Find"), &InvoiceList::cmdFind_Click);
    addAction(mnuInvoice, "mnuFilter", QStringLiteral("&Filter"), &InvoiceList::cmdFilter_Click);
    addAction(mnuInvoice, "mnuPrintSetup", QStringLiteral("Print &Setup"), &InvoiceList::mnuPrintSetup_Click);
    mnuInvoice->addSeparator();
    addAction(mnuInvoice, "mnuClose", QStringLiteral("&Close"), &InvoiceList::cmdClose_Click);

    mnuSortingMenu = menuBar->addMenu(QStringLiteral("&Sorting"));
    mnuSortingMenu->setObjectName(QStringLiteral("mnuSortingMenu"));
    mnuSorting = addAction(mnuSortingMenu, "mnuSorting", QStringLiteral("Sort Ascending"), &InvoiceList::mnuSorting_Click);
    mnuSorting->setCheckable(true);
    mnuSortingMenu->addSeparator();
    // An entry carries its position, not a column: SortMenu() turns the position into the column
    // of the loaded kind. The index is captured by value because the loop variable is gone by the
    // time the entry is clicked.
    const QList<DocumentPicker::SortEntry> &entries = DocumentPicker::sortMenu();
    for (int i = 0; i < entries.size(); ++i)
        addAction(mnuSortingMenu, entries.at(i).name, QString::fromLatin1(entries.at(i).caption), [this, i] { SortMenu(i); });

    QMenu *help = menuBar->addMenu(QStringLiteral("&Help"));
    addAction(help, "mnuOverview", QStringLiteral("&Overview"), &InvoiceList::cmdHelp_Click);

    DataGrid1 = new QTableView(this);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    DataGrid1->setModel(m_model);
    DataGrid1->setItemDelegate(new MeasuringDelegate(DataGrid1));
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGrid1->setShowGrid(false);
    DataGrid1->setWordWrap(false);
    DataGrid1->verticalHeader()->hide();
    DataGrid1->verticalHeader()->setDefaultSectionSize(DataGrid1->fontMetrics().height() + 6);
    QFont headFont = DataGrid1->horizontalHeader()->font();
    headFont.setBold(true);
    DataGrid1->horizontalHeader()->setFont(headFont);
    DataGrid1->horizontalHeader()->setSectionsClickable(true);
    DataGrid1->horizontalHeader()->setHighlightSections(false);
    DataGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Key presses on the grid pass through eventFilter() first, which lets Enter choose a row
    // before the table or the dialog handles the key.
    DataGrid1->installEventFilter(this);
    connect(DataGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &InvoiceList::DataGrid1_HeadClick);
    connect(DataGrid1, &QTableView::doubleClicked, this, [this] { cmdSelect_Click(); });
    // A right click on the grid opens the same menu as Sorting in the menu bar. The position
    // arrives in the viewport's coordinates, so it is mapped from the viewport and not from the
    // table, whose origin lies above the header.
    connect(DataGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { mnuSortingMenu->popup(DataGrid1->viewport()->mapToGlobal(at)); });

    picButtons = new QWidget(this);
    picButtons->setObjectName(QStringLiteral("picButtons"));
    // A bar wider than the window wraps onto a second row: the picker keeps
    // its own small size and every button stays in sight.
    auto *bar = new FlowLayout(picButtons, 4, 4);
    for (const PickerButton &b : kPickerButtons) {
        // Within this loop the local variable hides the member function button(), which the
        // connections below use to fetch the same buttons by name.
        auto *button = new QPushButton(QString::fromLatin1(b.caption), picButtons);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setToolTip(QString::fromLatin1(b.tooltip));
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then
        // press one of them.
        button->setAutoDefault(false);
        // As wide as the caption needs: the bar fits a small window.
        button->setMinimumWidth(0);
        // The ampersand only marks the shortcut letter and isn't drawn, so it is left out of the
        // measurement: "Fil&ter" is measured as "Filter", plus 18 pixels for the button's edges.
        // text() returns a copy, so the caption itself keeps its mark.
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(button->text().remove(QLatin1Char('&'))) + 18);
        m_buttons.insert(button->objectName(), button);
        bar->addWidget(button);
    }
    connect(button(QStringLiteral("cmdPrint")), &QPushButton::clicked, this, &InvoiceList::cmdPrint_Click);
    connect(button(QStringLiteral("cmdViewInv")), &QPushButton::clicked, this, &InvoiceList::cmdViewInv_Click);
    connect(button(QStringLiteral("cmdSelect")), &QPushButton::clicked, this, &InvoiceList::cmdSelect_Click);
    connect(button(QStringLiteral("cmdNew")), &QPushButton::clicked, this, &InvoiceList::cmdNew_Click);
    connect(button(QStringLiteral("cmdEdit")), &QPushButton::clicked, this, &InvoiceList::cmdEdit_Click);
    connect(button(QStringLiteral("cmdDelete")), &QPushButton::clicked, this, &InvoiceList::cmdDelete_Click);
    connect(button(QStringLiteral("cmdCustomerData")), &QPushButton::clicked, this, &InvoiceList::cmdCustomerData_Click);
    connect(button(QStringLiteral("cmdFind")), &QPushButton::clicked, this, &InvoiceList::cmdFind_Click);
    connect(button(QStringLiteral("cmdFilter")), &QPushButton::clicked, this, &InvoiceList::cmdFilter_Click);
    connect(button(QStringLiteral("cmdRefresh")), &QPushButton::clicked, this, &InvoiceList::cmdRefresh_Click);
    connect(button(QStringLiteral("cmdHelp")), &QPushButton::clicked, this, &InvoiceList::cmdHelp_Click);
    connect(button(QStringLiteral("cmdClose")), &QPushButton::clicked, this, &InvoiceList::cmdClose_Click);

    pctNavigator = new QFrame(this);
    pctNavigator->setObjectName(QStringLiteral("pctNavigator"));
    auto *nav = new QHBoxLayout(pctNavigator);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(2);
    auto navButton = [this, nav](const char *name, const char *text, const char *tip) {
        auto *b = new QPushButton(QString::fromUtf8(text), pctNavigator);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromLatin1(tip));
        b->setFixedWidth(30);
        b->setAutoDefault(false);
        nav->addWidget(b);
        return b;
    };
    cmdFirst = navButton("cmdFirst", "|<", "First record");
    cmdPrevious = navButton("cmdPrevious", "<", "Previous record");
    cmdNext = navButton("cmdNext", ">", "Next record");
    cmdLast = navButton("cmdLast", ">|", "Last record");
    connect(cmdFirst, &QPushButton::clicked, this, &InvoiceList::cmdFirst_Click);
    connect(cmdPrevious, &QPushButton::clicked, this, &InvoiceList::cmdPrevious_Click);
    connect(cmdNext, &QPushButton::clicked, this, &InvoiceList::cmdNext_Click);
    connect(cmdLast, &QPushButton::clicked, this, &InvoiceList::cmdLast_Click);
    // The navigator goes before Close.
    bar->removeWidget(button(QStringLiteral("cmdClose")));
    // addWidget() appends, which is why Close is taken out first and added again last: the bar
    // ends with Help, the navigator, Close.
    bar->addWidget(pctNavigator);
    bar->addWidget(button(QStringLiteral("cmdClose")));

    auto *outer = new QVBoxLayout(this);
    outer->setMenuBar(menuBar);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->setSpacing(6);
    outer->addWidget(DataGrid1, 1);
    outer->addWidget(picButtons);
}

InvoiceList::~InvoiceList() = default;

// Gives -1 when the grid has no current cell. Commands that read a row test for this before they
// touch the model.
int InvoiceList::currentRow() const
{
    return DataGrid1->currentIndex().isValid() ? DataGrid1->currentIndex().row() : -1;
}

// Prepares the picker for the kind named by regim and reads its first rows. False means that the
// list couldn't be created or opened and the message has already been shown; pick() then never
// shows the window.
bool InvoiceList::Form_Load()
{
    try {
        m_list = std::make_unique<DocumentPicker::List>(regim);
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
        return false;
    }
    // The caller's party and condition are put on the list before the first load() opens it. The
    // condition goes into standing, apart from the filter, so changing or clearing the filter in
    // the dialog leaves it in force.
    m_list->party = pbCustomer;
    m_list->standing.clear();
    if (!pbCondition.isEmpty())
        m_list->standing.addSql(pbCondition);
    const DocumentPicker::Kind &k = m_list->kind();
    setWindowTitle(k.caption);
    mnuInvoice->setTitle(k.menuCaption);
    m_actions.value(QStringLiteral("mnuViewInv"))->setText(k.viewEntry);
    m_actions.value(QStringLiteral("mnuPrintInv"))->setText(k.printEntry);
    m_actions.value(QStringLiteral("mnuCustList"))->setText(k.balanceEntry);
    button(QStringLiteral("cmdCustomerData"))->setToolTip(k.balanceTip);
    // Balance looks the party up by the kind's table; estimates have none.
    button(QStringLiteral("cmdCustomerData"))->setEnabled(!k.balanceTable.isEmpty());
    m_actions.value(QStringLiteral("mnuCustList"))->setEnabled(!k.balanceTable.isEmpty());
    // The kind's sortEntries run parallel to sortMenu(): the same position means the same entry,
    // and a negative column marks one that this kind can't sort by. With entries 2, -1, 4 the
    // second menu entry is disabled.
    for (int i = 0; i < k.sortEntries.size(); ++i)
        m_actions.value(QString::fromLatin1(DocumentPicker::sortMenu().at(i).name))->setEnabled(k.sortEntries.at(i) >= 0);
    // New, Edit, View and Print open the kind's editor; estimates have none here.
    const bool hasEditor = !k.editor.isEmpty();
    // What the kind supports is expressed by enabling, what the user may do by visibility in
    // applyRights(). Keeping the two apart means that a later change of rights can't switch on a
    // command that the kind doesn't have.
    for (const char *name : {"cmdNew", "cmdEdit", "cmdViewInv"})
        button(QString::fromLatin1(name))->setEnabled(hasEditor);
    for (const char *name : {"mnuNew", "mnuEdit", "mnuViewInv", "mnuPrintInv"})
        m_actions.value(QString::fromLatin1(name))->setEnabled(hasEditor);

    // The window's size of its last use.
    const int w = UserStore::GetSetting(UserStore::SettingsSection, k.listName + QStringLiteral("nWidth"),
                                        QStringLiteral("7800")).toInt();
    const int h = UserStore::GetSetting(UserStore::SettingsSection, k.listName + QStringLiteral("nHeight"),
                                        QStringLiteral("4500")).toInt();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The size is stored in twips and limited in pixels. The inner std::max keeps the upper bound
    // from falling below the lower one, which std::clamp requires: a screen 400 pixels wide gives
    // the bounds 420 and 420, not 420 and 400.
    resize(std::clamp(w / Twips::perPixel, 420, std::max(420, screen.width())),
           std::clamp(h / Twips::perPixel, 260, std::max(260, screen.height())));

    try {
        // A saved filter that can't be loaded doesn't keep the picker from opening; it starts with
        // an empty filter instead and no message is shown.
        m_list->loadSavedFilter();
    } catch (const std::exception &) {
        m_list->setFilter({});
    }
    m_firstLoad = true;
    applyRights();
    return load();
}

// Blocks until the window closes and returns the key, which done() has reset to -1 unless Select
// was used. A failed load gives the same -1, so the caller can't tell it from a cancel by the
// result.
int InvoiceList::pick()
{
    if (!Form_Load())
        return pbInvKey = -1;
    exec();
    return pbInvKey;
}

// The load: the filter's colour, the sort menu's direction, the saved sort
// column (taken from the grid as it stands, so a new picker's rows come
// unsorted), the statement and the columns.
bool InvoiceList::load()
{
    if (!m_list)
        return false;
    // Without the kind's list right nothing is read.
    if (!Module1::CurrentSession.rights.allowed(m_list->kind().listRight)) {
        // Counts as success: the window still opens, only without rows. Returning false would make
        // pick() give up before showing it.
        m_model->setRecordset({});
        return true;
    }
    QPushButton *filter = button(QStringLiteral("cmdFilter"));
    QPalette p = filter->palette();
    // Grey when no filter is set, green when one is, so the user sees that rows may be missing.
    // The caller's standing condition isn't counted here.
    p.setColor(QPalette::Button, m_list->filter().isEmpty() ? QColor(192, 192, 192) : QColor(0, 192, 0));
    filter->setPalette(p);
    filter->setAutoFillBackground(true);
    const bool descending = m_list->descending();
    mnuSorting->setText(descending ? QStringLiteral("Sort Descending") : QStringLiteral("Sort Ascending"));
    mnuSorting->setChecked(descending);
    // The names come from the recordset that is still in the model, so this must run before
    // setRecordset() below replaces it. When the model holds none, the list stays empty.
    QStringList gridFields;
    if (const ado::RecordsetPtr rs = m_model->recordset())
        for (int i = 0; i < rs->fieldCount(); ++i)
            gridFields << rs->fieldName(i);
    m_list->ApplySortKey(m_list->sortSettings().sortKey(), gridFields);
    // Override cursors stack, so each exit from the read needs its own restore. On failure it
    // comes before the message box, which would otherwise appear under the wait cursor.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_list->open();
    } catch (const std::exception &e) {
        QGuiApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
        return false;
    }
    QGuiApplication::restoreOverrideCursor();
    m_model->setRecordset(m_list->recordset());
    showColumns(false);
    Module1::ApplyFormFont(this);
    // After a successful read the first row becomes current. cmdNew_Click(), cmdEdit_Click() and
    // cmdPrint_Click() move the selection again once load() has returned.
    if (m_model->rowCount() > 0)
        goToRow(0);
    button(QStringLiteral("cmdSelect"))->setVisible(pbSelect);
    button(QStringLiteral("cmdCustomerData"))->setVisible(!pbSelect);
    // load() runs again after many commands, while the wheel hook is to be set on the grid only
    // once; Form_Load() raises the flag and the first load that gets this far clears it.
    if (m_firstLoad)
        MouseWheel::HookDocumentPickerGrid(DataGrid1);
    m_firstLoad = false;
    return true;
}

// Works in two passes over the visible columns. The first sets the width laid down for the kind,
// or the caption's width if that is larger; the second widens a column to its contents and uses
// the first width as the lower limit.
void InvoiceList::showColumns(bool refresh)
{
    QStringList fields;
    if (const ado::RecordsetPtr rs = m_model->recordset())
        for (int i = 0; i < rs->fieldCount(); ++i)
            fields << rs->fieldName(i);
    const QList<RecordsetModel::Column> columns = DocumentPicker::columns(regim, fields, refresh);
    m_model->setColumns(columns);
    const QFontMetrics head(DataGrid1->horizontalHeader()->font());
    for (int i = 0; i < columns.size(); ++i) {
        const RecordsetModel::Column &c = columns.at(i);
        DataGrid1->setColumnHidden(i, c.hidden);
        if (c.hidden)
            continue;
        // Never narrower than the head's caption.
        DataGrid1->setColumnWidth(i, std::max(c.widthTwips / Twips::perPixel, head.horizontalAdvance(c.caption) + 14));
    }
    // Long names are shown whole (up to two thirds of the screen), not cut short.
    const int limit = std::max(300, (screen() ? screen()->availableGeometry().width() : 1200) * 2 / 3);
    // The cast is unchecked: it relies on the constructor having given the grid a
    // MeasuringDelegate, so a different delegate must derive from that class.
    auto *measure = static_cast<MeasuringDelegate *>(DataGrid1->itemDelegate());
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).hidden)
            continue;
        const int rule = DataGrid1->columnWidth(i);
        measure->beginColumn();
        DataGrid1->resizeColumnToContents(i);
        measure->endColumn();
        // On a screen 1200 pixels wide the limit is 800. With a first width of 90, contents of 60
        // give 90, contents of 300 give 300 and contents of 900 give 800. If the first width is
        // itself 850, the inner std::max raises the upper bound to 850, so the bounds stay in
        // order and the column keeps its width.
        DataGrid1->setColumnWidth(i, std::clamp(DataGrid1->columnWidth(i), rule, std::max(rule, limit)));
    }
}

// Rights are read every time the window becomes active: without the kind's
// list right the window shows neither rows nor buttons.
void InvoiceList::applyRights()
{
    // Window events can arrive before Form_Load() has created the list, and without a kind there
    // are no rights to look up.
    if (!m_list)
        return;
    const Module1::UserRights &rights = Module1::CurrentSession.rights;
    const DocumentPicker::Kind &k = m_list->kind();
    const bool listAllowed = rights.allowed(k.listRight);
    // Button and menu entry are switched together, since either one starts the command. Delete
    // follows the kind's edit right, New its own right.
    button(QStringLiteral("cmdDelete"))->setVisible(rights.allowed(k.editRight));
    m_actions.value(QStringLiteral("mnuDelete"))->setVisible(rights.allowed(k.editRight));
    button(QStringLiteral("cmdNew"))->setVisible(rights.allowed(k.newRight));
    m_actions.value(QStringLiteral("mnuNew"))->setVisible(rights.allowed(k.newRight));
    DataGrid1->setVisible(listAllowed);
    picButtons->setVisible(listAllowed);
    menuBar->setEnabled(listAllowed);
    if (!listAllowed) {
        // Hidden is not enough: the rows leave the window.
        m_model->setRecordset({});
    }
}

// Ignores a row outside the grid, so callers may pass the result of a calculation unchecked: on an
// empty grid rowCount() - 1 is -1 and nothing happens.
void InvoiceList::goToRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // The current cell is placed in the first visible column, since a hidden one can't show it. If
    // columns 0 and 1 are hidden the loop stops at 2; it never runs past the last column.
    int column = 0;
    while (column < m_model->columnCount() - 1 && DataGrid1->isColumnHidden(column))
        ++column;
    DataGrid1->setCurrentIndex(m_model->index(row, column));
    DataGrid1->scrollTo(m_model->index(row, column));
}

void InvoiceList::cmdSelect_Click()
{
    // The list right is checked again at the moment of choosing. Without it, or without a current
    // row, the dialog still closes as accepted, but the key is -1.
    const int row = m_list && Module1::CurrentSession.rights.allowed(m_list->kind().listRight) ? currentRow() : -1;
    pbInvKey = row < 0 ? -1 : int(Module1::NzNumber(m_model->value(row, m_model->fieldName(0))).toDouble());
    // Must be set before accept(), which leads to done(): there the key is thrown away unless this
    // flag is set.
    m_selected = true;
    accept();
}

void InvoiceList::cmdClose_Click()
{
    pbInvKey = -1;
    reject();
}

void InvoiceList::done(int result)
{
    // Whatever closes the window without Select (Close, Escape, the title
    // bar) leaves no choice behind.
    if (!m_selected)
        pbInvKey = -1;
    // Each way of closing the dialog leads through done(), so the size is saved here once, and
    // before the base class hides the window.
    saveGeometrySettings();
    // Drops a wait cursor that is still set when the window closes; with none set, Qt ignores the
    // call.
    QGuiApplication::restoreOverrideCursor();
    QDialog::done(result);
}

void InvoiceList::saveGeometrySettings()
{
    // A minimised window is skipped so that the stored size stays the one last used. Without a
    // list there is no name to store it under.
    if (!m_list || isMinimized())
        return;
    const QString name = m_list->kind().listName;
    // The setting's name begins with the kind's list name, so each kind keeps its own size.
    // Form_Load() reads the same names and divides by the same factor.
    UserStore::SaveSetting(UserStore::SettingsSection, name + QStringLiteral("nWidth"), QString::number(width() * Twips::perPixel));
    UserStore::SaveSetting(UserStore::SettingsSection, name + QStringLiteral("nHeight"), QString::number(height() * Twips::perPixel));
}

// Opens the kind's editor through the command registry, so the picker doesn't depend on an editor
// class. False comes back when no editor is registered under the name or when the editor itself
// reports false; callers then leave the grid as it is. m_list must exist, which the callers check.
bool InvoiceList::openEditor(bool isNew, int key, const QString &number)
{
    const DocumentPicker::Kind &k = m_list->kind();
    const auto open = CommandRegistry::instance().documentEditor(k.editor);
    if (!open)
        return false;
    DocumentRequest r;
    r.pbRegim = k.regim;
    r.pbNew = isNew;
    // A new document has no key yet, so -1 is sent, and keyText is derived from it and reads "-1".
    // For an existing one, key 57 is sent as 57 and "57".
    r.key = isNew ? -1 : key;
    r.keyText = QString::number(r.key);
    r.party = -1;
    r.owner = this;
    Q_UNUSED(number);
    return open(r);
}

void InvoiceList::cmdNew_Click()
{
    if (!m_list || m_list->kind().editor.isEmpty())
        return;
    const DocumentPicker::Kind &k = m_list->kind();
    if (!Module1::CurrentSession.rights.allowed(k.newRight))
        return;
    try {
        // When the editor reports false nothing is reloaded, so the rows and the selection stay as
        // they were.
        if (!openEditor(true, -1, QString())) {
            DataGrid1->setFocus();
            return;
        }
        // The new document is the newest of the kind: the row with the highest key.
        if (!load())
            return;
        // The rows may be sorted by any column, so the newest one has to be searched for: keys 7,
        // 12, 9 give row 1. On an empty grid best stays -1 and nothing is selected.
        int best = -1;
        double bestKey = -1;
        for (int row = 0; row < m_model->rowCount(); ++row) {
            const double key = Module1::NzNumber(m_model->value(row, m_model->fieldName(0))).toDouble();
            if (key > bestKey) {
                bestKey = key;
                best = row;
            }
        }
        if (best >= 0) {
            // The columns are set again with the refresh flag, which load() itself passes as
            // false. This comes before goToRow(), which looks for the first visible column.
            showColumns(true);
            goToRow(best);
            // The new document's number is kept in a member as well, where it can be read after
            // the picker has closed.
            pbInvNomer = Module1::NzText(m_model->value(best, m_model->fieldName(1))).toString();
        }
        DataGrid1->setFocus();
    } catch (const std::exception &e) {
        QGuiApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

void InvoiceList::cmdEdit_Click()
{
    if (!m_list || m_list->kind().editor.isEmpty())
        return;
    const int row = currentRow();
    if (row < 0)
        return;
    try {
        // The key is taken before the editor opens, because after the reload the same row number
        // may belong to another document.
        const int key = int(Module1::NzNumber(m_model->value(row, m_model->fieldName(0))).toDouble());
        const QString number = Module1::NzText(m_model->value(row, m_model->fieldName(1))).toString();
        if (openEditor(false, key, number)) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            const bool ok = load();
            QGuiApplication::restoreOverrideCursor();
            if (ok) {
                showColumns(true);
                // The document is found again by its key. If the edit has moved it out of the
                // filter no row matches, and the first row, selected by load(), stays current.
                for (int r = 0; r < m_model->rowCount(); ++r)
                    if (int(Module1::NzNumber(m_model->value(r, m_model->fieldName(0))).toDouble()) == key)
                        goToRow(r);
            }
        }
    } catch (const std::exception &e) {
        QGuiApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

void InvoiceList::cmdDelete_Click()
{
    if (!m_list)
        return;
    // Deleting needs the kind's edit right, whatever reached the command.
    const DocumentPicker::Kind &k = m_list->kind();
    if (!Module1::CurrentSession.rights.allowed(k.editRight))
        return;
    const int row = currentRow();
    if (row < 0)
        return;
    const int key = int(Module1::NzNumber(m_model->value(row, m_model->fieldName(0))).toDouble());
    const QString number = Module1::NzText(m_model->value(row, m_model->fieldName(1))).toString();
    // No is the default button, so pressing Enter by reflex deletes nothing. Any answer other than
    // Yes leaves before the database is touched.
    if (Dialogs::MsgBox(QStringLiteral("Are you sure you want to delete this record?"),
                        int(Dialogs::YesNo) | Dialogs::Question | Dialogs::DefaultButton2, deleteTitle(number))
        != Dialogs::Yes)
        return;
    try {
        // deleteDocument() asks and informs through these two callbacks, which keeps message boxes
        // out of the deletion rules. They capture nothing, so they don't depend on the picker.
        DocumentDelete::Dialog dialog;
        dialog.askYesNo = [](const QString &prompt) { return Module1::AskYesNo(prompt, QStringLiteral("Yes or not")); };
        dialog.inform = [](const QString &message) { Dialogs::MsgBox(message, Dialogs::OkOnly, QString()); };
        const DocumentPicker::DeleteResult r = DocumentPicker::deleteDocument(k.regim, key, number, dialog);
        // A refusal is a normal result and not an exception. Its text is shown first, and then the
        // deleted flag alone decides whether the row goes.
        if (!r.refusal.isEmpty())
            Dialogs::MsgBox(r.refusal, Dialogs::OkOnly, QString());
        const bool deleted = r.deleted;
        if (!deleted)
            return;
        // The row leaves the picker's copy of the rows.
        const ado::RecordsetPtr rs = m_list->recordset();
        // The row is removed without reading the list again. The clone has a position of its own,
        // so moving it leaves the list's cursor alone; the step relies on clone and original
        // sharing their rows, as ADO clones do. Move() counts from the first record, so row 3 is
        // reached by MoveFirst() and Move(3), the fourth record.
        const ado::RecordsetPtr cursor = rs->Clone();
        cursor->MoveFirst();
        cursor->Move(row);
        cursor->Delete();
        m_model->setRecordset(rs);
        showColumns(false);
        // The selection stays at the same position, now held by the next document. Deleting row 4
        // of five rows leaves four, so row 3 is taken; deleting the only row gives -1, which
        // goToRow() ignores.
        goToRow(std::min(row, m_model->rowCount() - 1));
        DataGrid1->setFocus();
    } catch (const std::exception &e) {
        // Nothing of the deletion stands; the row stays.
        QGuiApplication::restoreOverrideCursor();
        // An ado::Error carries a description, which is shown in place of the general exception
        // text.
        const auto *adoError = dynamic_cast<const ado::Error *>(&e);
        Dialogs::MsgBox(QStringLiteral("The document was not deleted:\r\n")
                            + (adoError ? adoError->description() : QString::fromUtf8(e.what())),
                        Dialogs::Critical, deleteTitle(number));
    }
}

// Find: the next row from the current one where any field but the key shows
// the text (numbers as 0.00); the search stops at the last row.
void InvoiceList::cmdFind_Click()
{
    const FindPrompt::Result f = FindPrompt::ask(this, false);
    if (!f.mbFind || f.mbSearch.trimmed().isEmpty())
        return;
    const ado::RecordsetPtr rs = m_model->recordset();
    const int rows = m_model->rowCount();
    if (!rs || rows == 0)
        return;
    try {
        // Starting behind the current row lets a repeated search step from match to match. With
        // five rows, current row 2 starts at 3 and current row 4 starts again at 0; with no
        // current row, -1 + 1 also gives 0.
        const int start = currentRow() + 1 >= rows ? 0 : currentRow() + 1;
        const QString wanted = f.mbSearch.toUpper();
        for (int row = start; row < rows; ++row) {
            for (int field = 1; field < rs->fieldCount(); ++field) {
                // Both sides are put in upper case, so case doesn't matter in either mode.
                // Searching "smith" finds "Smith Ltd" by default, but with the exact option the
                // whole field must read "smith".
                const QString text = DocumentSearch::scanText(m_model->value(row, rs->fieldName(field)), rs->fieldType(field)).toUpper();
                if (f.exact ? text == wanted : text.contains(wanted)) {
                    goToRow(row);
                    return;
                }
            }
        }
        Dialogs::MsgBox(QStringLiteral("No match found"));
    } catch (const std::exception &e) {
        QGuiApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

void InvoiceList::cmdFilter_Click()
{
    if (!m_list)
        return;
    try {
        // The kind's list name serves as the dialog's page. Form_Load() restores that page's
        // choices and so has to run before exec().
        Filter dialog(m_list->kind().listName, this);
        dialog.Form_Load();
        // A cancelled dialog leaves the picker's condition as it was.
        if (dialog.exec() == QDialog::Accepted && dialog.result().accepted) {
            SqlCondition condition = dialog.result().condition;
            // For invoices the table prefix is taken out of the condition's SQL, so
            // "Invoice.Total" becomes "Total". This precedes the comparison below, because the
            // list holds the condition in its stripped form.
            if (m_list->kind().documentKind == DocumentKind::Invoice)
                condition.replaceInSql(QStringLiteral("Invoice."), QString());
            // The list is read again only if the condition has really changed; pressing OK on the
            // same choices keeps the rows and the selection.
            if (!(condition == m_list->filter())) {
                m_list->setFilter(condition);
                load();
            }
        }
        // The dialog saved the page's choices: the main window's list of the
        // same kind builds its filter from them on its next load.
        AppContext::current().shell.resetFilter();
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

void InvoiceList::cmdRefresh_Click()
{
    load();
}

void InvoiceList::cmdCustomerData_Click()
{
    if (!m_list || m_list->kind().balanceTable.isEmpty())
        return;
    const int row = currentRow();
    if (row < 0)
        return;
    try {
        const int key = int(Module1::NzNumber(m_model->value(row, m_model->fieldName(0))).toDouble());
        // The grid row gives only the document's key; the party is looked up from it in the kind's
        // table. A result of zero or less means there is no party to show, and the command ends
        // quietly.
        const int party = Module1::GetDocumentCustomerKey(m_list->kind().balanceTable, key);
        if (party <= 0)
            return;
        CustomData popup(this);
        // The popup is told whose data to show, and in which mode, before its Form_Load() runs.
        popup.pbCustomerKey = party;
        popup.pbRegim = m_list->kind().balanceMode;
        popup.Form_Load();
        popup.exec();
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

void InvoiceList::cmdPrint_Click()
{
    if (!m_list)
        return;
    // Row and column are remembered because load() jumps to the first row. An invalid index has
    // column -1, which is raised to 0.
    const int row = currentRow();
    const int column = std::max(DataGrid1->currentIndex().column(), 0);
    // The report shows the rows as a reload leaves them.
    if (!load())
        return;
    const QString caption = windowTitle();
    ListReport::showPreview(this, regim, caption, m_list->recordset(), caption);
    // The selection is restored by position, not by key, and only if the reloaded list still has
    // that many rows.
    if (row >= 0 && row < m_model->rowCount())
        DataGrid1->setCurrentIndex(m_model->index(row, column));
}

void InvoiceList::cmdViewInv_Click()
{
    OutputThroughEditor(false);
}

void InvoiceList::mnuPrintInv_Click()
{
    OutputThroughEditor(true);
}

// View and Print share this path: the document's editor is opened with exactly one of previewOnly
// and printOnly set, so it produces the output instead of being used for editing. The rows aren't
// reloaded afterwards, and the editor's result isn't looked at.
void InvoiceList::OutputThroughEditor(bool print)
{
    if (!m_list || m_list->kind().editor.isEmpty())
        return;
    const int row = currentRow();
    if (row < 0)
        return;
    try {
        const DocumentPicker::Kind &k = m_list->kind();
        const auto open = CommandRegistry::instance().documentEditor(k.editor);
        if (!open)
            return;
        DocumentRequest r;
        r.pbRegim = k.regim;
        r.pbNew = false;
        r.key = int(Module1::NzNumber(m_model->value(row, m_model->fieldName(0))).toDouble());
        r.keyText = QString::number(r.key);
        r.party = -1;
        r.owner = this;
        r.previewOnly = !print;
        r.printOnly = print;
        open(r);
    } catch (const std::exception &e) {
        QGuiApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

void InvoiceList::cmdHelp_Click()
{
    Module1::ShowHelpFile(windowTitle());
}

void InvoiceList::mnuPrintSetup_Click()
{
    try {
        CommonDlg dialog(this);
        dialog.DialogTitle = QStringLiteral("Page Setup");
        // With this set, Cancel in the printer dialog arrives as a DialogCancelled exception. Its
        // handler stands ahead of the general one, so cancelling ends without a message.
        dialog.CancelError = true;
        dialog.ShowPrinter();
    } catch (const CommonDlgRules::DialogCancelled &) {
        // Cancelled: the printer stays as it was.
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::OkOnly, QStringLiteral("Page Setup"));
    }
}

void InvoiceList::mnuSorting_Click()
{
    if (!m_list)
        return;
    // The entry flips the direction, then reloads.
    const ListPaging::SortSettings s = m_list->sortSettings();
    // Anything other than "Asc" becomes "Asc", so a value that is neither direction also ends in a
    // valid one. load() then asks the list for its direction and updates the menu's text and tick.
    s.setSortOrder(s.sortOrder() == QLatin1String("Asc") ? QStringLiteral("Desc") : QStringLiteral("Asc"));
    load();
}

void InvoiceList::DataGrid1_HeadClick(int column)
{
    if (!m_list)
        return;
    // What a click on this column means for the sorting is decided by the list; load() then
    // applies the sorting and redraws. SortMenu() comes through here too, so menu and header
    // behave alike.
    m_list->headClick(column);
    load();
}

void InvoiceList::SortMenu(int entry)
{
    // The kind may define fewer entries than the menu has, so the position is checked before it is
    // used. A negative column, an entry the kind doesn't offer, is ignored further down.
    if (!m_list || entry < 0 || entry >= m_list->kind().sortEntries.size())
        return;
    const int column = m_list->kind().sortEntries.at(entry);
    if (column >= 0)
        DataGrid1_HeadClick(column);
}

void InvoiceList::cmdFirst_Click()
{
    goToRow(0);
}

void InvoiceList::cmdLast_Click()
{
    goToRow(m_model->rowCount() - 1);
}

void InvoiceList::cmdPrevious_Click()
{
    const int row = currentRow();
    if (m_model->rowCount() == 0)
        return;
    // Covers the first row and also no current row (-1): both beep and end on row 0.
    if (row <= 0) {
        QApplication::beep();
        goToRow(0);
        return;
    }
    goToRow(row - 1);
}

void InvoiceList::cmdNext_Click()
{
    const int rows = m_model->rowCount();
    if (rows == 0)
        return;
    const int row = currentRow();
    // The last row beeps and stays. With no current row the test fails and -1 + 1 leads to row 0,
    // so Next then selects the first row without a beep.
    if (row >= rows - 1) {
        QApplication::beep();
        goToRow(rows - 1);
        return;
    }
    goToRow(row + 1);
}

void InvoiceList::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Rights may have changed since Form_Load(), so they are applied again whenever the window is
    // shown.
    applyRights();
}

void InvoiceList::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // The event is sent on losing activation as well as on gaining it; only the second case
    // matters, when the user returns from another window.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        applyRights();
}

void InvoiceList::keyPressEvent(QKeyEvent *event)
{
    // Escape takes the same way as the Close button, so both leave -1 in pbInvKey.
    if (event->key() == Qt::Key_Escape) {
        cmdClose_Click();
        return;
    }
    if (event->key() == Qt::Key_F1) {
        cmdHelp_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool InvoiceList::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on a row chooses it, as a double click does.
    if (watched == DataGrid1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Both Enter keys count, the main one and the one on the number pad. Returning true ends
        // the event here, before the table sees it. Without pbSelect the key is passed on, since
        // there is nothing to choose.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && pbSelect) {
            cmdSelect_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

#include "moc_InvoiceList.cpp"
