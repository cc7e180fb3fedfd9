/*
 * Runs the document list panel: a button bar, a grid and a record navigator for one kind of
 * document, named by regim. Form_Load is the centre: it sets up the bar for the kind, builds the
 * condition, opens the recordset in m_list, hands it to m_model and lays out the columns; refresh,
 * filter, sort and quick search come back to it. Paged lists instead fetch a page at a time
 * through m_list. regim has to be set before the load, and m_loaded tells the other handlers
 * whether the rows stand. Documents are opened, converted, paid and deleted through
 * CommandRegistry, and DocumentChanges signals bring the list up to date afterwards.
 * registerListsCommands at the end plugs the panel, its delete commands and the shared dialogs
 * into the program.
 */
#include "lists/ui/InvoiceList1.h"
#include "lists/ui/ListReportPreview.h"

#include "lists/ListReport.h"

#include "core/Twips.h"
#include "lists/ui/frmListOptions.h"

#include "masterdata/ui/CustomerList1.h"
#include "masterdata/ui/CustomerListN.h"

#include "masterdata/CustomerList.h"

#include "core/DocumentChanges.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "core/ui/FindPrompt.h"
#include "core/ui/GridColumns.h"
#include "core/ui/GridNavigator.h"
#include "core/ui/HelpFile.h"
#include "lists/DocumentDelete.h"
#include "lists/DocumentSearch.h"
#include "lists/SelectedRows.h"
#include "rendering/ui/PreviewCommands.h"
#include "lists/ListCommands.h"
#include "masterdata/ui/CustomData.h"
#include "lists/FilterConditions.h"
#include "lists/FilterSettings.h"
#include "lists/ListModel.h"
#include "lists/ui/Filter.h"
#include "lists/ui/Find.h"
#include "lists/ui/frmSearchResult.h"
#include "core/CommandRegistry.h"
#include "core/EditorRequests.h"
#include "core/AppContext.h"
#include "database/RecordsetModel.h"
#include "masterdata/CustomerList.h"
#include "masterdata/ui/CustomerListN.h"
#include "platform/Dialogs.h"
#include "platform/UserStore.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QProcess>
#include <QComboBox>
#include <QDate>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/ui/FlowLayout.h"

namespace {

// Stored positions and column widths are in twips, 15 to a pixel at 96 dots per inch. Division
// between integers drops the rest: 220 twips become 14 pixels.
constexpr int kTwipsPerPixel = 15;

// The sort check of a list without a main window (tests, the picker).
bool ownSortCheck = false;

// Captions by button name, with the ampersand marking the access key. A name that is not in the
// table yields an empty caption, so a button added to the bar needs an entry here too.
const QHash<QString, QString> &buttonCaptions()
{
    static const QHash<QString, QString> c = {
        {QStringLiteral("cmdNew"), QStringLiteral("&New")},
        {QStringLiteral("cmdEdit"), QStringLiteral("&Edit")},
        {QStringLiteral("cmdDelete"), QStringLiteral("&Delete")},
        {QStringLiteral("cmdFind"), QStringLiteral("F&ind")},
        {QStringLiteral("cmdPrint"), QStringLiteral("&Print")},
        {QStringLiteral("cmdFilter"), QStringLiteral("Fil&ter")},
        {QStringLiteral("cmdSelect"), QStringLiteral("&Select")},
        {QStringLiteral("cmdBatchPrint"), QStringLiteral("Print Se&l.")},
        {QStringLiteral("cmdCustomerData"), QStringLiteral("&Balance")},
        {QStringLiteral("cmdTemplate"), QStringLiteral("&Columns")},
        {QStringLiteral("cmdHelp"), QStringLiteral("&Help")},
        {QStringLiteral("cmdRefresh"), QStringLiteral("&Refresh")},
        {QStringLiteral("cmdOptions"), QStringLiteral("&Options")},
        {QStringLiteral("cmdPOS"), QStringLiteral("P&OS")},
        {QStringLiteral("cmdNewManufacture"), QStringLiteral("&New")},
        {QStringLiteral("cmdInvoice"), QStringLiteral("Con&vert")},
        {QStringLiteral("cmdEcommerce"), QStringLiteral("&Web Store")},
        {QStringLiteral("cmdViewInv"), QStringLiteral("&View")},
        {QStringLiteral("cmdClose"), QStringLiteral("Close")},
        {QStringLiteral("cmdChangeInvNomer"), QStringLiteral("Numbers")},
    };
    return c;
}

}

// Builds the widgets and connections once; nothing here depends on the kind, because regim is
// still empty. What differs between kinds is set by Form_Load, which may run many times on the
// same widgets.
InvoiceList1::InvoiceList1(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("InvoiceList1"));
    m_model = new ListModel(this);

    picButtons = new QWidget(this);
    picButtons->setObjectName(QStringLiteral("picButtons"));
    for (const DocumentListKinds::BarButton &b : DocumentListKinds::barButtons()) {
        const QString name = QString::fromLatin1(b.name);
        auto *button = new QPushButton(buttonCaptions().value(name), picButtons);
        button->setObjectName(name);
        button->setToolTip(QString::fromLatin1(b.tooltip));
        button->setVisible(b.shown);
        button->setAutoDefault(false);
        // A hidden button goes on claiming its width in the layout, so the buttons after it do not
        // shift when rights or the kind's settings hide it.
        QSizePolicy sp = button->sizePolicy();
        sp.setRetainSizeWhenHidden(true);
        button->setSizePolicy(sp);
        // The filter sits on each button as well as on the grid, so F5, F7 and F8 work wherever
        // the focus is among them.
        button->installEventFilter(this);
        // As wide as its caption needs in the font the button has when shown
        // (the user font is applied after this): never cut, never squeezed.
        sp.setHorizontalPolicy(QSizePolicy::Fixed);
        button->setSizePolicy(sp);
        m_buttons.insert(name, button);
    }
    cmbQuickFilter = new QComboBox(picButtons);
    cmbQuickFilter->setObjectName(QStringLiteral("cmbQuickFilter"));
    cmbQuickFilter->setEditable(true);
    cmbQuickFilter->setMinimumContentsLength(16);
    cmbQuickFilter->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbQuickFilter->setToolTip(QStringLiteral("Quick filter: customer name, group or e-mail"));

    DataGrid1 = new QTableView(this);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    DataGrid1->setModel(m_model);
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGrid1->setShowGrid(false);
    // Row height follows the grid's font: its height plus 6 pixels of air. It is computed once
    // here, from the font the grid has at this moment.
    DataGrid1->verticalHeader()->setDefaultSectionSize(DataGrid1->fontMetrics().height() + 6);
    DataGrid1->verticalHeader()->hide();
    DataGrid1->setWordWrap(false);
    QFont headFont = DataGrid1->horizontalHeader()->font();
    headFont.setBold(true);
    DataGrid1->horizontalHeader()->setFont(headFont);
    DataGrid1->horizontalHeader()->setSectionsClickable(true);
    DataGrid1->horizontalHeader()->setHighlightSections(false);
    DataGrid1->installEventFilter(this);

    pctNavigator = new QFrame(this);
    pctNavigator->setObjectName(QStringLiteral("pctNavigator"));
    pctNavigator->setFrameShape(QFrame::StyledPanel);
    pctNavigator->setAutoFillBackground(true);
    auto *nav = new QHBoxLayout(pctNavigator);
    nav->setContentsMargins(2, 2, 2, 2);
    nav->setSpacing(2);
    // Makes one navigator button and adds it to the row at once, so the order of the calls below
    // is the order on screen, with the record label between Previous and Next.
    auto navButton = [this, nav](const char *name, const char *text, const char *tip) {
        auto *b = new QPushButton(QString::fromUtf8(text), pctNavigator);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromLatin1(tip));
        b->setFixedWidth(30);
        b->setAutoDefault(false);
        b->installEventFilter(this);
        nav->addWidget(b);
        return b;
    };
    cmdFirst = navButton("cmdFirst", "|<", "First record");
    cmdPrevious = navButton("cmdPrevious", "<", "Previous record");
    lblRecord = new QLabel(QStringLiteral("0"), pctNavigator);
    lblRecord->setObjectName(QStringLiteral("lblRecord"));
    lblRecord->setAlignment(Qt::AlignCenter);
    // Reserves room for a long label of seven-digit numbers, so the navigator keeps its width
    // while the user moves through the records.
    lblRecord->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("9999999 to 9999999 /9999999")));
    nav->addWidget(lblRecord);
    cmdNext = navButton("cmdNext", ">", "Next record");
    cmdLast = navButton("cmdLast", ">|", "Last record");

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(4);
    outer->addWidget(picButtons);
    outer->addWidget(DataGrid1, 1);
    // The navigator in its own row under the grid's lower right corner,
    // 220 twips in from the right: it never covers a row of the list.
    auto *navRow = new QHBoxLayout;
    navRow->addStretch(1);
    navRow->addWidget(pctNavigator);
    navRow->addSpacing(220 / kTwipsPerPixel);
    outer->addLayout(navRow);

    connect(cmdFirst, &QPushButton::clicked, this, &InvoiceList1::cmdFirst_Click);
    connect(cmdPrevious, &QPushButton::clicked, this, &InvoiceList1::cmdPrevious_Click);
    connect(cmdNext, &QPushButton::clicked, this, &InvoiceList1::cmdNext_Click);
    connect(cmdLast, &QPushButton::clicked, this, &InvoiceList1::cmdLast_Click);
    // Names of the buttons that have a handler. The loop further down disables each bar button
    // missing from this set, so a new connection needs its name here as well or the button stays
    // grey.
    m_handled = {QStringLiteral("cmdHelp"), QStringLiteral("cmdRefresh"), QStringLiteral("cmdFilter"), QStringLiteral("cmdNew"),
                 QStringLiteral("cmdNewManufacture"), QStringLiteral("cmdEdit"), QStringLiteral("cmdDelete"),
                 QStringLiteral("cmdFind"), QStringLiteral("cmdTemplate"), QStringLiteral("cmdOptions"),
                 QStringLiteral("cmdSelect"), QStringLiteral("cmdCustomerData"), QStringLiteral("cmdPOS"),
                 QStringLiteral("cmdEcommerce"), QStringLiteral("cmdClose"), QStringLiteral("cmdInvoice"),
                 QStringLiteral("cmdPrint"), QStringLiteral("cmdBatchPrint"), QStringLiteral("cmdViewInv")};
    connect(m_buttons.value(QStringLiteral("cmdPrint")), &QPushButton::clicked, this, &InvoiceList1::cmdPrint_Click);
    connect(m_buttons.value(QStringLiteral("cmdBatchPrint")), &QPushButton::clicked, this, &InvoiceList1::cmdBatchPrint_Click);
    connect(m_buttons.value(QStringLiteral("cmdViewInv")), &QPushButton::clicked, this, &InvoiceList1::cmdViewInv_Click);
    connect(m_buttons.value(QStringLiteral("cmdInvoice")), &QPushButton::clicked, this, &InvoiceList1::cmdInvoice_Click);
    connect(m_buttons.value(QStringLiteral("cmdCustomerData")), &QPushButton::clicked, this, &InvoiceList1::cmdCustomerData_Click);
    connect(m_buttons.value(QStringLiteral("cmdPOS")), &QPushButton::clicked, this, &InvoiceList1::cmdPOS_Click);
    connect(m_buttons.value(QStringLiteral("cmdEcommerce")), &QPushButton::clicked, this, &InvoiceList1::cmdEcommerce_Click);
    connect(m_buttons.value(QStringLiteral("cmdClose")), &QPushButton::clicked, this, &QWidget::close);
    connect(m_buttons.value(QStringLiteral("cmdSelect")), &QPushButton::clicked, this, &InvoiceList1::cmdSelect_Click);
    // A reloaded or paged list has other rows: the picked ones no longer stand.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_selection.clear(); });
    // The count grows while the rest of a list's rows are read.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { rowLabel(); });
    connect(m_model, &ListModel::fetchFailed, this, [this](const QString &message) {
        Dialogs::MsgBox(QStringLiteral("The rest of the list could not be read: ") + message,
                        int(Dialogs::OkOnly) | Dialogs::Critical, windowTitle());
    });
    connect(m_buttons.value(QStringLiteral("cmdHelp")), &QPushButton::clicked, this,
            [this] { Module1::ShowHelpFile(window()->windowTitle()); });
    connect(m_buttons.value(QStringLiteral("cmdRefresh")), &QPushButton::clicked, this, &InvoiceList1::cmdRefresh_Click);
    connect(m_buttons.value(QStringLiteral("cmdFilter")), &QPushButton::clicked, this, &InvoiceList1::cmdFilter_Click);
    connect(m_buttons.value(QStringLiteral("cmdNew")), &QPushButton::clicked, this, &InvoiceList1::cmdNew_Click);
    connect(m_buttons.value(QStringLiteral("cmdNewManufacture")), &QPushButton::clicked, this,
            &InvoiceList1::cmdNewManufacture_Click);
    connect(m_buttons.value(QStringLiteral("cmdEdit")), &QPushButton::clicked, this, &InvoiceList1::cmdEdit_Click);
    connect(m_buttons.value(QStringLiteral("cmdDelete")), &QPushButton::clicked, this, &InvoiceList1::cmdDelete_Click);
    connect(m_buttons.value(QStringLiteral("cmdFind")), &QPushButton::clicked, this, &InvoiceList1::cmdFind_Click);
    connect(m_buttons.value(QStringLiteral("cmdTemplate")), &QPushButton::clicked, this, &InvoiceList1::cmdTemplate_Click);
    connect(m_buttons.value(QStringLiteral("cmdOptions")), &QPushButton::clicked, this, &InvoiceList1::cmdOptions_Click);
    connect(DataGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &InvoiceList1::DataGrid1_HeadClick);
    // A double click follows the state of the Edit button, so a kind without a registered editor,
    // or a list without rows, ignores it.
    connect(DataGrid1, &QTableView::doubleClicked, this, [this] {
        if (m_buttons.value(QStringLiteral("cmdEdit"))->isEnabled())
            cmdEdit_Click();
    });
    // A bar button that nothing here runs is shown disabled.
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        if (!m_handled.contains(it.key()))
            it.value()->setEnabled(false);
    // activated comes from a choice made by the user, not from code that sets the current entry,
    // so refilling the box during a load does not start another load.
    connect(cmbQuickFilter, &QComboBox::activated, this, [this] { cmbQuickFilter_Click(); });
    // Enter on typed text runs the filter too. The m_loaded check keeps it quiet before the first
    // load and while the box is being refilled.
    connect(cmbQuickFilter->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (m_loaded)
            cmbQuickFilter_Click();
    });
    // The selection model exists once setModel has been called on the grid. Giving the grid
    // another model would replace it, and this connection would have to be made again.
    connect(DataGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        rowLabel();
        enableRowCommands();
    });
    // Rows arriving or leaving can change whether the list is empty and whether the navigator can
    // move, without the current row changing; hence these connections besides the one above.
    for (const auto rowsChanged : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_model, rowsChanged, this, [this] { enableRowCommands(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { enableRowCommands(); });
    // Both signals carry the kind of document, and the handlers drop those of other kinds, so
    // several lists can listen at the same time.
    connect(&DocumentChanges::instance(), &DocumentChanges::changed, this, &InvoiceList1::documentsChanged);
    connect(&DocumentChanges::instance(), &DocumentChanges::documentAdded, this, &InvoiceList1::documentAdded);
}

// Saves the state of a list destroyed without having been closed. The child widgets still exist
// here, since QWidget's own destructor deletes them later, so the grid can still be read.
InvoiceList1::~InvoiceList1()
{
    saveState();
}

// Answers from the main window's menu check when there is one, otherwise from the value
// setSortCheck stored last.
bool InvoiceList1::sortDescending()
{
    if (QAction *a = AppContext::current().shell.action(QStringLiteral("mnuSortingAsc")))
        return a->isChecked();
    return ownSortCheck;
}

// Keeps the stored value and the menu check in step, and words the menu entry after the direction.
// Form_Load calls it with the direction that the opened list reported.
void InvoiceList1::setSortCheck(bool descending)
{
    ownSortCheck = descending;
    if (QAction *a = AppContext::current().shell.action(QStringLiteral("mnuSortingAsc"))) {
        a->setChecked(descending);
        a->setText(descending ? QStringLiteral("Sort Descending") : QStringLiteral("Sort Ascending"));
    }
}

// Arranges the bar in the order of the current kind. It runs again at each load, since the same
// panel may be given another regim.
void InvoiceList1::layoutBar()
{
    // A widget holds one layout, and a second would be refused while the first is there. Deleting
    // the layout leaves the buttons themselves alive.
    delete picButtons->layout();
    // The first button 10 twips in, each next one 80 twips right of the one
    // before; a hidden button keeps its place. A bar wider than the panel
    // wraps onto a second row rather than overlapping its buttons.
    auto *bar = new FlowLayout(picButtons, Twips::toPixels(barGapTwips), 2);
    bar->setContentsMargins(Twips::toPixels(barLeftTwips), 0, 0, 0);
    for (QPushButton *b : std::as_const(m_buttons))
        b->setParent(picButtons);
    const QStringList order = DocumentListKinds::barOrder(regim);
    // The quick filter box takes part in the sequence by its own name, as it is not in m_buttons.
    // Names that match no button are skipped.
    for (const QString &name : order) {
        if (name == QLatin1String("cmbQuickFilter"))
            bar->addWidget(cmbQuickFilter);
        else if (QPushButton *b = m_buttons.value(name))
            bar->addWidget(b);
    }
    // Buttons outside the kind's sequence take no place.
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        if (!order.contains(it.key()))
            it.value()->hide();
}

bool InvoiceList1::checkConnection(const QString &title)
{
    return Module1::ConnectionAlive(title);
}

// Loads the list for regim from the start and returns false when the connection is gone or a step
// throws. The steps depend on each other: kind, bar, condition, column options, keywords, rows,
// columns, saved position. A caller that needs the rows has to check the result.
bool InvoiceList1::Form_Load()
{
    // Stays false during the load and after a failed one. Meanwhile the quick filter and the
    // change signals are ignored, and saveState does not overwrite the stored widths and position
    // with those of a list that never came up.
    m_loaded = false;
    m_list.setRegim(regim);
    captionConvertButton();
    if (!checkConnection(QStringLiteral("Item list New")))
        return false;
    // A list still reading its rows stops where it stands: the load's first
    // statement would otherwise read the rest of it before anything else.
    const bool cut = m_model->endRead();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const DocumentListKinds::Kind &k = m_list.kind();
        // Tooltips go back to their defaults first, because the settings of the kind loaded before
        // may have replaced them and the new kind may have none of its own.
        for (const DocumentListKinds::BarButton &b : DocumentListKinds::barButtons()) {
            QPushButton *button = m_buttons.value(QString::fromLatin1(b.name));
            button->setToolTip(QString::fromLatin1(b.tooltip));
        }
        // Hidden first and shown again below when a print settings command is registered for the
        // kind, so a reload under another kind does not inherit the button.
        m_buttons.value(QStringLiteral("cmdOptions"))->hide();
        // View has an editor's preview only for these kinds.
        m_buttons.value(QStringLiteral("cmdViewInv"))->setEnabled(viewAvailable());
        m_buttons.value(QStringLiteral("cmdTemplate"))->show();
        m_buttons.value(QStringLiteral("cmdRefresh"))->show();
        // The kind's settings override the defaults. Each has to name a button of the bar, since
        // the button found is used directly. Visibility given here is provisional: rights and the
        // bar order are applied after it.
        for (const DocumentListKinds::ButtonSetting &s : k.buttons) {
            QPushButton *button = m_buttons.value(s.button);
            button->setVisible(s.visible);
            if (!s.tooltip.isEmpty())
                button->setToolTip(s.tooltip);
        }
        // The kind's settings show its New button: the user's rights decide.
        applyRights();
        // Every kind but sales receipts shows Options once its print settings
        // dialog is there.
        if (documentKind() != DocumentKind::SaleReceipt)
            m_buttons.value(QStringLiteral("cmdOptions"))
                ->setVisible(CommandRegistry::instance().hasCommand(DocumentListKinds::optionsCommand(regim)));
        // Comes after the visibility settings, because it hides the buttons that are outside the
        // kind's sequence whatever those settings said.
        layoutBar();
        setWindowTitle(k.caption);
        setProperty("helpContext", k.helpContext);

        // The saved filter, the quick keyword and the kind's condition.
        const bool filtered = m_list.buildBaseCondition();
        {
            QPushButton *f = m_buttons.value(QStringLiteral("cmdFilter"));
            // The Filter button is green while a condition narrows the list and grey otherwise, so
            // the user can tell a filtered list from a full one.
            QPalette p = f->palette();
            p.setColor(QPalette::Button, filtered ? QColor(0, 0xC0, 0) : QColor(0xC0, 0xC0, 0xC0));
            f->setPalette(p);
            f->setAutoFillBackground(true);
        }
        // Read anew at each load and set before open, so a changed page size takes effect with the
        // next refresh.
        m_list.pageSize = ListPaging::PageSize();
        // What the load reads besides the list comes first: a list on a
        // database file reads its first rows and the rest while it is on
        // screen, and any other statement would read the rest at once.
        const QVariant options = readColumnOptions();
        FillKeywords();
        // open reports the direction it used, and the menu check is then set from it, so the check
        // agrees with the rows even when the sort was chosen elsewhere.
        bool descending = false;
        m_list.open(&descending);
        setSortCheck(descending);

        m_model->setRecordset(m_list.recordset());
        // The column rules are built from the recordset's fields, so this has to follow open. The
        // options read earlier are laid over the rules, and the user's stored widths come last,
        // since showColumns sets widths of its own.
        setUpColumns(ListColumns::RuleSet::FullLoad);
        applyColumnOptions(options);
        Module1::LoadGridColumnWidths(DataGrid1, m_list.listName());

        if (m_model->rowCount() > 0) {
            // The position is stored counting from 1, with 0 for none: a stored 5 makes row 4
            // current. It is kept under the list's name, so each list has its own.
            const qint64 saved = UserStore::GetSetting(QStringLiteral("Settings"),
                                                       m_list.listName() + QStringLiteral("AbsPosition"), QStringLiteral("0"))
                                     .toLongLong();
            // A saved row beyond the rows read so far needs the rest of them.
            if (saved > m_model->rowCount())
                m_model->fetchAll();
            int row = 0;
            if (saved > 1 && saved < m_model->rowCount())
                row = int(saved - 1);
            DataGrid1->setCurrentIndex(m_model->index(row, 0));
        }
        // Done after layoutBar and the kind's settings, which could otherwise hide Select or show
        // Balance again.
        if (pbSelect) {
            m_buttons.value(QStringLiteral("cmdSelect"))->show();
            m_buttons.value(QStringLiteral("cmdCustomerData"))->hide();
        }
        DataGrid1->show();
        rowLabel();
        placeNavigator();
    } catch (const std::exception &e) {
        // The wait cursor is taken off before the message, so the user does not face a message box
        // with an hourglass. Each way out after the cursor was set restores it once.
        QApplication::restoreOverrideCursor();
        // The part of the old list read before the load is not shown as the whole list.
        if (cut && m_model->recordset() == m_list.recordset()) {
            m_list.dropRecordset();
            m_model->setRecordset(nullptr);
            rowLabel();
        }
        Dialogs::MsgBox(QStringLiteral("InvoiceList1_Load: ") + QString::fromUtf8(e.what()));
        return false;
    }
    QApplication::restoreOverrideCursor();
    m_loaded = true;
    return true;
}

// Replaces m_columns with the rules of the chosen set. Nothing changes on screen until showColumns
// hands them to the model, which applyColumnOptions does at its end.
void InvoiceList1::setUpColumns(ListColumns::RuleSet set)
{
    m_columns = ListColumns::rules(set, regim, m_list.kind().partyWord, m_list.fields());
}

// Reads the user's column choices apart from applying them, so that Form_Load can do the reading
// before it opens the list. A failure is shown and gives an invalid QVariant; the load goes on.
QVariant InvoiceList1::readColumnOptions()
{
    try {
        return ListColumns::readOptions(regim);
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, QStringLiteral("Invoice List cmdFilter"));
    }
    return {};
}

void InvoiceList1::applyColumnOptions()
{
    applyColumnOptions(readColumnOptions());
}

// Lays the options over m_columns and shows the result. The columns are shown even when the
// options could not be applied, so the grid never keeps the layout of the previous recordset.
void InvoiceList1::applyColumnOptions(const QVariant &options)
{
    try {
        ListColumns::applyOptions(m_columns, options);
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, QStringLiteral("Invoice List cmdFilter"));
    }
    showColumns();
}

// Gives the model its columns and sizes the grid to them. setColumns has to come first: the header
// texts measured below, and the column numbers, are those of the new set.
void InvoiceList1::showColumns()
{
    m_model->setColumns(m_columns);
    for (int i = 0; i < m_columns.size(); ++i) {
        const ListColumns::Column &c = m_columns.at(i);
        // A width of 0 hides a column just as the hidden flag does.
        DataGrid1->setColumnHidden(i, c.hidden || c.widthTwips == 0);
        if (!c.hidden && c.widthTwips > 0) {
            // Never narrower than the column's head needs, so no caption is cut.
            const QString head = m_model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
            // Measured in the header's bold font plus 14 pixels of margin. A column of 600 twips
            // is 40 pixels; if its caption measures 50, it needs 64 and gets 64.
            int needed = QFontMetrics(DataGrid1->horizontalHeader()->font()).horizontalAdvance(head) + 14;
            if (c.format == RecordsetModel::Date)
                needed = std::max(needed, DataGrid1->fontMetrics().horizontalAdvance(RecordsetModel::formatValue(
                                              QDate(2000, 12, 28), RecordsetModel::Date)) + 12);
            DataGrid1->setColumnWidth(i, std::max(c.widthTwips / kTwipsPerPixel, needed));
        }
    }
}

// Loads at the first showing only: once the model has a recordset, showing the panel again just
// refreshes the buttons and menus. A panel without a regim is not loaded.
void InvoiceList1::Form_Show()
{
    if (!m_loaded && !regim.isEmpty() && m_model->recordset() == nullptr)
        Form_Load();
    Form_Activate();
    // Once more after the main window has set its menus for the kind.
    QMetaObject::invokeMethod(this, "Form_Activate", Qt::QueuedConnection);
}

// On the invoice and purchase order lists the button for the selected rows
// creates payments, and says so; on the sales order list it converts.
void InvoiceList1::captionConvertButton()
{
    // An optional without a value compares unequal to each kind, so a list that has no document
    // kind falls to the second caption.
    const std::optional<DocumentKind> kind = documentKind();
    QPushButton *button = m_buttons.value(QStringLiteral("cmdInvoice"));
    button->setText(kind == DocumentKind::Invoice || kind == DocumentKind::POrder ? QStringLiteral("Pa&yments")
                                                                                : QStringLiteral("Con&vert"));
    // The width is fixed, so it has to be set again after the caption changes. text() returns a
    // copy: the ampersand is removed for measuring, and the button keeps its access key.
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(button->text().remove(QLatin1Char('&'))) + 18);
}

// Tells whether the kind wants a button, leaving rights aside. The bar's default is taken first,
// then the kind's own setting replaces it, and the button must also be in the kind's sequence. So
// a button shown by default but absent from barOrder counts as not shown.
bool InvoiceList1::kindShows(const QString &button) const
{
    bool shown = false;
    for (const DocumentListKinds::BarButton &b : DocumentListKinds::barButtons())
        if (button == QLatin1String(b.name))
            shown = b.shown;
    for (const DocumentListKinds::ButtonSetting &s : m_list.kind().buttons)
        if (s.button == button)
            shown = s.visible;
    return shown && DocumentListKinds::barOrder(regim).contains(button);
}

// New needs the kind's new right, Delete its edit right, and both must be wanted by the kind. The
// New button is looked up by name because kinds use different ones, such as cmdNew or
// cmdNewManufacture.
void InvoiceList1::applyRights()
{
    // Shown and hidden both ways: the list outlives a login, and the next
    // user may hold a right the last one lacked.
    const DocumentListKinds::Kind &k = m_list.kind();
    const Module1::UserRights &rights = Module1::CurrentSession.rights;
    m_buttons.value(k.newButton)->setVisible(kindShows(k.newButton) && rights.allowed(k.newRight));
    m_buttons.value(QStringLiteral("cmdDelete"))
        ->setVisible(kindShows(QStringLiteral("cmdDelete")) && rights.allowed(k.editRight));
}

// Brings buttons and main window menu in line with the user's rights and the registered commands.
// It does not read the database, so it can run each time the panel comes forward.
void InvoiceList1::Form_Activate()
{
    const DocumentListKinds::Kind &k = m_list.kind();
    const Module1::UserRights &rights = Module1::CurrentSession.rights;
    applyRights();
    // New, Edit and Delete run only what the kind's own folder registered:
    // the editor of the kind and its delete command.
    const CommandRegistry &registry = CommandRegistry::instance();
    // Both New buttons get the same state; which of them is seen depends on the kind's newButton.
    const bool editor = !k.editor.isEmpty() && registry.hasEditor(k.editor);
    for (const char *name : {"cmdNew", "cmdNewManufacture"})
        m_buttons.value(QLatin1String(name))->setEnabled(editor);
    enableRowCommands();
    m_buttons.value(QStringLiteral("cmdPOS"))->setEnabled(posAvailable());
    // Converting writes invoices or payments: the user needs the right to make them.
    {
        // Orders become invoices, invoices become customer payments and purchase orders become
        // vendor payments, so the right asked for is that of the document to be made.
        // cmdInvoice_Click relies on this enabled state.
        bool convert = true;
        if (k.documentKind == DocumentKind::Order)
            convert = rights.allowed(QStringLiteral("InvoiceNew"));
        else if (k.documentKind == DocumentKind::Invoice)
            convert = rights.allowed(QStringLiteral("PaymentNew"));
        else if (k.documentKind == DocumentKind::POrder)
            convert = rights.allowed(QStringLiteral("PayNew"));
        m_buttons.value(QStringLiteral("cmdInvoice"))->setEnabled(convert);
    }
    AppContext::Shell &shell = AppContext::current().shell;
    // isHidden is asked rather than isVisible: a button inside a panel that is not on screen yet
    // is not visible, though nobody hid it, and the menu entries would vanish with it.
    shell.setCommandVisible(QStringLiteral("mnuLDelete"), !m_buttons.value(QStringLiteral("cmdDelete"))->isHidden());
    shell.setCommandVisible(QStringLiteral("mnuLNew"), !m_buttons.value(k.newButton)->isHidden());
}

// Sets what depends on the rows: it runs when the current row changes, when rows come or go and
// after a reset. An empty list greys the commands that need a document.
void InvoiceList1::enableRowCommands()
{
    const DocumentListKinds::Kind &k = m_list.kind();
    const CommandRegistry &registry = CommandRegistry::instance();
    const int rows = m_model->rowCount();
    const int row = DataGrid1->currentIndex().row();
    const bool any = rows > 0;
    // Edit needs both a row and an editor registered under the kind's name.
    m_buttons.value(QStringLiteral("cmdEdit"))->setEnabled(any && !k.editor.isEmpty() && registry.hasEditor(k.editor));
    // The delete commands are registered by kind in registerListsCommands; a kind that
    // DocumentDelete does not handle has none, and Delete stays grey.
    m_buttons.value(QStringLiteral("cmdDelete"))
        ->setEnabled(any && registry.hasCommand(QStringLiteral("DocumentDelete:") + k.regim));
    // Balance shows the current document's party: a row whose party column
    // is empty has none (other lists learn it only from the database).
    const QString party = ListCommands::partyColumn(k.regim);
    // With a party column, the current row must hold a key above 0: a row whose value is empty
    // converts to 0 and greys Balance. Without a current row the button stays enabled, and
    // cmdCustomerData_Click returns without doing anything.
    m_buttons.value(QStringLiteral("cmdCustomerData"))
        ->setEnabled(any && ListCommands::hasBalance(k.regim)
                     && (party.isEmpty() || row < 0 || m_model->value(row, party).toInt() > 0));
    for (const char *name : {"cmdSelect", "cmdBatchPrint"})
        m_buttons.value(QLatin1String(name))->setEnabled(any);
    // Column options are those of the lists that have them.
    m_buttons.value(QStringLiteral("cmdTemplate"))
        ->setEnabled(registry.hasCommand(QStringLiteral("frmListOptions:") + regim + QStringLiteral("List")));
    // canFetchMore is passed along because the last row read so far need not be the last row of
    // the list, so Next and Last may still have somewhere to go.
    GridNavigator::enableMoves(cmdFirst, cmdPrevious, cmdNext, cmdLast, rows, row, m_model->canFetchMore(QModelIndex()),
                               m_list.pages());
}

// Tells the main window whether a menu routine can run now. Import, export and copy have rules of
// their own; the rest follow the state of the button with the same job. A routine that is not in
// the table finds no button and is unavailable.
bool InvoiceList1::commandAvailable(const QString &routine) const
{
    // The main window's per-list menu runs these routines of the panel.
    static const QHash<QString, QString> buttons = {
        {QStringLiteral("cmdNew_Click"), QStringLiteral("cmdNew")},
        {QStringLiteral("cmdNewManufacture_Click"), QStringLiteral("cmdNewManufacture")},
        {QStringLiteral("cmdEdit_Click"), QStringLiteral("cmdEdit")},
        {QStringLiteral("cmdDelete_Click"), QStringLiteral("cmdDelete")},
        {QStringLiteral("cmdFind_Click"), QStringLiteral("cmdFind")},
        {QStringLiteral("cmdCustomerData_Click"), QStringLiteral("cmdCustomerData")},
        {QStringLiteral("cmdPrint_Click"), QStringLiteral("cmdPrint")},
        {QStringLiteral("cmdBatchPrint_Click"), QStringLiteral("cmdBatchPrint")},
        {QStringLiteral("cmdViewInv_Click"), QStringLiteral("cmdViewInv")},
    };
    if (routine == QLatin1String("mnuImport_Click"))
        return documentKind() == DocumentKind::Order && mayAddDocuments()
            && CommandRegistry::instance().editor<SalesHistoryImportRequest>() != nullptr;
    if (routine == QLatin1String("mnuImportQB_Click")) {
        // Four things are needed: an import mode for the kind, the right to add such documents, a
        // registered command and permission to run it.
        const QString mode = importMode(regim);
        const QString command = QStringLiteral("frmImportQB:") + mode;
        return !mode.isEmpty() && mayAddDocuments() && CommandRegistry::instance().hasCommand(command)
            && CommandRegistry::permitted(command);
    }
    if (routine == QLatin1String("ExportQB")) {
        const QString kind = exportKind(regim);
        const QString command = QStringLiteral("frmExport:") + kind;
        return !kind.isEmpty() && CommandRegistry::instance().hasCommand(command) && CommandRegistry::permitted(command)
            && CommandRegistry::instance().editor<ExportRequest>();
    }
    const int row = currentRow();
    // Copy and Copy address work on the current row (the address needs its customer).
    if (routine == QLatin1String("mnuCopyCustomersEmail"))
        return row >= 0;
    // Here a current row is not enough: its customer key must be above 0, the same test that
    // mnuCopyCustomersInfo makes before it touches the clipboard.
    if (routine == QLatin1String("mnuCopyCustomersInfo"))
        return row >= 0 && m_model->value(row, QStringLiteral("Customer")).toInt() > 0;
    const QPushButton *b = m_buttons.value(buttons.value(routine));
    // Delete works on the current row: without one there is nothing to run.
    if ((routine == QLatin1String("cmdDelete_Click") || routine == QLatin1String("cmdCustomerData_Click")
         || routine == QLatin1String("cmdBatchPrint_Click") || routine == QLatin1String("cmdViewInv_Click"))
        && row < 0)
        return false;
    // Enabled and not hidden: rights and kind settings work by hiding, missing rows or commands by
    // disabling, so both have to be checked.
    return b && b->isEnabled() && !b->isHidden();
}

// Translates a list kind into the name used by the import commands; the two differ for some kinds.
// Order gives SalesOrder, so the command is frmImportQB:SalesOrder. An empty result means that the
// kind has no import.
QString InvoiceList1::importMode(const QString &kind)
{
    static const QHash<QString, QString> modes = {
        {QStringLiteral("SaleReceipt"), QStringLiteral("SalesReceipt")}, {QStringLiteral("Invoice"), QStringLiteral("Invoice")},
        {QStringLiteral("Receiver"), QStringLiteral("Receiver")},        {QStringLiteral("Order"), QStringLiteral("SalesOrder")},
        {QStringLiteral("Estimate"), QStringLiteral("Estimate")},        {QStringLiteral("POrder"), QStringLiteral("POrder")},
    };
    return modes.value(kind);
}

// A list without a document kind answers false, so no import is offered there.
bool InvoiceList1::mayAddDocuments() const
{
    // The imports add documents of the list's kind: they need its New right.
    const std::optional<DocumentKind> kind = documentKind();
    return kind && Module1::CurrentSession.rights.allowed(documentKindFacts(*kind).newRight);
}

// Repeats the checks of commandAvailable, since the routine can be called without asking it first.
// The list is reloaded even after an error, because some documents may have been stored before the
// import stopped.
void InvoiceList1::mnuImportQB_Click()
{
    const QString mode = importMode(regim);
    const QString command = QStringLiteral("frmImportQB:") + mode;
    if (mode.isEmpty() || !mayAddDocuments() || !CommandRegistry::permitted(command))
        return;
    const auto open = CommandRegistry::instance().command(command);
    if (!open)
        return;
    try {
        setCursor(Qt::WaitCursor);
        open();
        unsetCursor();
    } catch (const std::exception &e) {
        unsetCursor();
        QApplication::beep();
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::OkOnly, QStringLiteral("Error Message"));
    }
    cmdRefresh_Click();
}

// The export names are a separate table from the import modes: Order stays Order here, where the
// import calls it SalesOrder, while SaleReceipt becomes SalesReceipt in both.
QString InvoiceList1::exportKind(const QString &kind)
{
    static const QHash<QString, QString> kinds = {
        {QStringLiteral("Invoice"), QStringLiteral("Invoice")},   {QStringLiteral("Order"), QStringLiteral("Order")},
        {QStringLiteral("Estimate"), QStringLiteral("Estimate")}, {QStringLiteral("SaleReceipt"), QStringLiteral("SalesReceipt")},
        {QStringLiteral("POrder"), QStringLiteral("POrder")},     {QStringLiteral("Receiver"), QStringLiteral("Receiver")},
    };
    return kinds.value(kind);
}

// Opens the export window with the condition the list was loaded with, so what is offered for
// export matches the filter in force.
void InvoiceList1::ExportQB()
{
    const QString kind = exportKind(regim);
    if (kind.isEmpty() || !CommandRegistry::permitted(QStringLiteral("frmExport:") + kind))
        return;
    try {
        ExportRequest request;
        request.owner = window();
        request.pbRegim = kind;
        request.pbSQLstring = m_list.loadCondition();
        CommandRegistry::instance().openEditor(request);
    } catch (const std::exception &e) {
        unsetCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::OkOnly, QString());
    }
    cmdRefresh_Click();
}

void InvoiceList1::rowLabel()
{
    // The position of the current document among all the list's documents,
    // whether the list pages or not ("3 of 120"); an empty list (a quick
    // filter that matches nothing) reads 0 of 0, not what it showed before.
    const int rows = m_model->rowCount();
    // The current row is -1 when nothing is current. With rows present that is raised to 0, the
    // first record; an empty list passes -1 with a count of 0.
    const int row = rows > 0 ? std::max(DataGrid1->currentIndex().row(), 0) : -1;
    lblRecord->setText(m_list.rowLabel(row, rows));
}

// Reloads and returns to the same row number, whatever document is there now. documentsChanged is
// the variant that follows the document by its key.
void InvoiceList1::cmdRefresh_Click()
{
    if (!checkConnection(QStringLiteral("Invoice list Refresh")))
        return;
    const int row = DataGrid1->currentIndex().row();
    // Hidden so that the user does not see the grid jump to the stored position and back.
    // Form_Load shows it when it succeeds; the show at the end covers a load that failed.
    DataGrid1->hide();
    Form_Load();
    // The row may lie beyond the part read at first. With row 250 current and 100 rows read, the
    // rest are fetched before the row is chosen.
    if (row >= m_model->rowCount())
        m_model->fetchAll();
    if (row >= 0 && row < m_model->rowCount())
        DataGrid1->setCurrentIndex(m_model->index(row, 0));
    DataGrid1->show();
}

// Reloads after documents of this kind changed and keeps the user on the same document. Key and
// column are taken before the load, because the load replaces the rows.
void InvoiceList1::documentsChanged(const QString &kind)
{
    if (!m_loaded || kind != regim)
        return;
    const int row = DataGrid1->currentIndex().row();
    const QVariant key = row >= 0 ? m_model->value(row, QStringLiteral("InvKey")) : QVariant();
    const int column = std::max(DataGrid1->currentIndex().column(), 0);
    if (!Form_Load())
        return;
    int target = -1;
    if (key.isValid() && !key.isNull()) {
        // The document's row may lie beyond the rows read so far: the rest
        // are read only when it is not among them.
        const auto look = [&](int from) {
            for (int r = from; r < m_model->rowCount() && target < 0; ++r)
                if (m_model->value(r, QStringLiteral("InvKey")).toLongLong() == key.toLongLong())
                    target = r;
        };
        // The second pass starts where the first ended, so no row is compared twice. Keys are
        // compared as 64-bit integers.
        look(0);
        if (target < 0 && m_model->canFetchMore({})) {
            const int read = m_model->rowCount();
            m_model->fetchAll();
            look(read);
        }
    }
    if (target < 0 && row >= m_model->rowCount())
        m_model->fetchAll();
    // The document is gone, as after a deletion: the row that moved into its place becomes
    // current. Deleting row 9 of 10 rows leaves 9, so min(9, 8) gives row 8. An emptied list gives
    // -1, and nothing is made current.
    if (target < 0 && row >= 0)
        target = std::min(row, m_model->rowCount() - 1);
    if (target >= 0) {
        DataGrid1->setCurrentIndex(m_model->index(target, column));
        DataGrid1->scrollTo(m_model->index(target, column));
    }
    rowLabel();
}

// A new document of the list's kind was stored: its row becomes the current
// one, wherever the document was made (the list's New, the main window's
// new-document commands, a conversion).
void InvoiceList1::documentAdded(const QString &kind, qint64 key)
{
    if (!m_loaded || kind != regim)
        return;
    const int column = std::max(DataGrid1->currentIndex().column(), 0);
    // The rows read so far first; the rest only when it is not among them.
    const auto show = [&](int from) {
        for (int row = from; row < m_model->rowCount(); ++row)
            if (m_model->value(row, QStringLiteral("InvKey")).toLongLong() == key) {
                DataGrid1->setCurrentIndex(m_model->index(row, column));
                DataGrid1->scrollTo(m_model->index(row, column));
                rowLabel();
                return true;
            }
        return false;
    };
    // Fetching the rest can take long on a big list, so it happens only when the rows already read
    // do not hold the key.
    if (show(0) || !m_model->canFetchMore({}))
        return;
    // Remembers how many rows were searched, so the second call looks only at the ones just
    // fetched.
    const int read = m_model->rowCount();
    m_model->fetchAll();
    show(read);
}

// Runs the filter dialog on the page named after the list and reloads when the condition differs
// from the one in force. An accepted dialog with unchanged choices costs no reload.
void InvoiceList1::cmdFilter_Click()
{
    if (!checkConnection(QStringLiteral("Invoice list Filter")))
        return;
    try {
        Filter dialog(m_list.listName(), this);
        dialog.Form_Load();
        dialog.exec();
        // A cancelled dialog leaves the list's condition as it was.
        const FilterResult &result = dialog.result();
        if (result.accepted && !(result.condition == m_list.filterCondition())) {
            m_list.setFilterCondition(result.condition);  // the load keeps the dialog's condition
            Form_Load();
        }
        // The next load rebuilds the condition from the choices the dialog saved.
        m_list.resetFilter();
        if (m_list.pages())
            cmdFirst_Click();
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, QStringLiteral("Invoice List cmdFilter"));
    }
}

void InvoiceList1::mnuSorting_Click()
{
    try {
        // The check the main window just toggled is the direction of this reload.
        ListPaging::SortSettings s = m_list.sortSettings();
        s.setSortOrder(sortDescending() ? QStringLiteral("Desc") : QStringLiteral("Asc"));
        Form_Load();
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, QStringLiteral("Invoice List Sorting"));
    }
}

// A click on a column head sorts by it. When m_list returns false, its recordset is shown as it
// stands and the columns are laid out again; when it returns true, the whole list is loaded again.
void InvoiceList1::DataGrid1_HeadClick(int column)
{
    try {
        if (!m_list.DataGrid1_HeadClick(column)) {
            m_model->setRecordset(m_list.recordset());
            setUpColumns(ListColumns::RuleSet::SecondSet);
            applyColumnOptions();
            rowLabel();
            return;
        }
        // The load lays the columns out anew, which would throw a user who clicked a column far to
        // the right back to the left edge; the scroll position is put back afterwards.
        const int left = DataGrid1->horizontalScrollBar() ? DataGrid1->horizontalScrollBar()->value() : 0;
        Form_Load();
        DataGrid1->horizontalScrollBar()->setValue(left);
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, QStringLiteral("Invoice List Sorting"));
    }
}

// Opens the kind's editor for a new document or for the current one and returns true once the
// editor reports a save. After a save the list is reloaded, and for a new document its row is
// looked up. Without a save the list is left alone.
bool InvoiceList1::openEditor(bool isNew)
{
    const DocumentListKinds::Kind &k = m_list.kind();
    const CommandRegistry &registry = CommandRegistry::instance();
    if (k.editor.isEmpty() || !registry.hasEditor(k.editor))
        return false;
    InvoiceORequest r;
    r.pbRegim = k.regim;
    r.pbNew = isNew;
    r.owner = window();
    if (!isNew) {
        const int row = DataGrid1->currentIndex().row();
        if (row < 0)
            return false;
        // The key travels both as a number and as text. It is also left in tekzap and pbInvKey
        // before the editor opens, so those are set even if the editor is then cancelled.
        const QVariant key = m_model->value(row, QStringLiteral("InvKey"));
        r.key = key.toInt();
        r.keyText = key.toString();
        tekzap = r.keyText;
        pbInvKey = r.key;
        r.pbManufacture = k.documentKind == DocumentKind::WorkOrder;
    }
    // A new document is found again by its key: greater than any stored before.
    qint64 newestBefore = 0;
    if (isNew) {
        try {
            // Has to be read before the editor opens, since the new document is recognised by a
            // greater key. If it cannot be read, the editor is not opened at all.
            newestBefore = ListCommands::newestKey(*Module1::RequireConnection(), k.regim);
        } catch (const std::exception &e) {
            Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::OkOnly, QString());
            return false;
        }
    }
    bool saved = false;
    // The editor that InvoiceORequest names is reached through the request's type; other editors
    // are looked up by the kind's editor name and given the same request. An editor that is not
    // found counts as not saved.
    if (k.editor == QLatin1String(InvoiceORequest::editor)) {
        saved = registry.openEditor(r);
    } else {
        const auto open = registry.documentEditor(k.editor);
        saved = open && open(r);
    }
    if (!saved)
        return false;
    cmdRefresh_Click();
    if (isNew) {
        // The new document's row, or the last row when the filter or page
        // does not show it.
        int target = -1;
        // All rows are needed, because the new document may be sorted to the very end. With 500 as
        // the greatest key before, the first row whose key is 501 or more is taken.
        m_model->fetchAll();
        for (int row = 0; row < m_model->rowCount() && target < 0; ++row)
            if (m_model->value(row, QStringLiteral("InvKey")).toLongLong() > newestBefore)
                target = row;
        // In an empty list this gives -1, and the block below is skipped.
        if (target < 0)
            target = m_model->rowCount() - 1;
        if (target >= 0) {
            DataGrid1->setCurrentIndex(m_model->index(target, 0));
            DataGrid1->scrollTo(m_model->index(target, 0));
            pbInvNomer = m_model->value(target, QStringLiteral("InvNomer")).toString();
        }
    }
    DataGrid1->setFocus();
    return true;
}

// Checks again what the button already shows, because the menu reaches this routine without the
// button: an editor must be there, the user must hold the right, and the kind's own New button
// must not be hidden.
void InvoiceList1::cmdNew_Click()
{
    const DocumentListKinds::Kind &k = m_list.kind();
    if (!m_buttons.value(QStringLiteral("cmdNew"))->isEnabled())
        return;
    if (!Module1::CurrentSession.rights.allowed(k.newRight))
        return;
    if (m_buttons.value(k.newButton)->isHidden())
        return;
    openEditor(true);
}

void InvoiceList1::cmdNewManufacture_Click()
{
    // Both New buttons share one path; the kind of the list, not the button, decides which
    // document is made.
    cmdNew_Click();
}

void InvoiceList1::cmdEdit_Click()
{
    openEditor(false);
}

namespace {
// The list whose Delete is running: the kinds' delete commands act on its current row.
QPointer<InvoiceList1> deletingList;
}

void InvoiceList1::cmdDelete_Click()
{
    // Deleting needs the kind's edit right, whatever reached the command.
    const DocumentListKinds::Kind &k = m_list.kind();
    if (!Module1::CurrentSession.rights.allowed(k.editRight))
        return;
    if (m_buttons.value(QStringLiteral("cmdDelete"))->isHidden())
        return;
    // The registered command takes no arguments, so the list leaves a pointer to itself for the
    // duration of the call. deletingList is a QPointer: it turns null by itself should the list be
    // destroyed meanwhile.
    if (const auto c = CommandRegistry::instance().command(QStringLiteral("DocumentDelete:") + k.regim)) {
        deletingList = this;
        c();
        deletingList = nullptr;
    }
}

// Deletes the document of the current row after a question. It is reached through the registered
// delete command, while cmdDelete_Click checks the rights beforehand; a new caller has to check
// them too.
void InvoiceList1::deleteCurrentRow()
{
    const int row = currentRow();
    if (row < 0 || !m_loaded)
        return;
    if (!checkConnection(QStringLiteral("Invoice list New")))
        return;
    // The row's values are copied before anything is asked or deleted, because the reload that
    // follows a deletion replaces the rows.
    DocumentDelete::Row r;
    r.regim = regim;
    r.key = m_model->value(row, QStringLiteral("InvKey")).toInt();
    r.number = m_model->value(row, QStringLiteral("InvNomer")).toString();
    r.ordKey = m_model->value(row, QStringLiteral("OrdKey"));
    // The second button, No, is the default, so pressing Enter by reflex deletes nothing.
    if (Dialogs::MsgBox(QStringLiteral("Are you sure you want to delete this record?"),
                        Dialogs::YesNo | Dialogs::Question | Dialogs::DefaultButton2, QStringLiteral("Delete ") + r.number)
        != Dialogs::Yes)
        return;
    // DocumentDelete asks and informs through these two functions, which keeps message boxes out
    // of the deletion itself.
    DocumentDelete::Dialog dialog;
    dialog.askYesNo = [](const QString &prompt) { return Module1::AskYesNo(prompt, QStringLiteral("Yes or not")); };
    dialog.inform = [](const QString &message) { Dialogs::MsgBox(message, Dialogs::OkOnly, QString()); };
    DocumentDelete::Outcome outcome;
    try {
        outcome = DocumentDelete::run(*Module1::RequireConnection(), r, dialog);
    } catch (const std::exception &e) {
        // Nothing of the deletion stands; the row stays.
        const auto *adoError = dynamic_cast<const ado::Error *>(&e);
        Dialogs::MsgBox(QStringLiteral("The document was not deleted:\r\n")
                            + (adoError ? adoError->description() : QString::fromUtf8(e.what())),
                        Dialogs::Critical, QStringLiteral("Delete ") + r.number);
        return;
    }
    // The row is hidden in the grid alone: the model still holds it, no other list is told, and
    // the row number of each document stays the same.
    if (outcome == DocumentDelete::Outcome::GridOnly) {
        DataGrid1->setRowHidden(row, true);
        DataGrid1->setFocus();
        return;
    }
    if (outcome != DocumentDelete::Outcome::Deleted)
        return;
    pbNeedSave = false;
    // The signal reloads this list as well, through documentsChanged, which moves to the row that
    // took the deleted one's place. No separate refresh is needed.
    DocumentChanges::notify(regim);
    if (documentKind() == DocumentKind::Invoice) {
        // Deleting an invoice can also touch payments and work orders, so open lists of those
        // kinds are told to reload.
        DocumentChanges::notify(QStringLiteral("Payment"));
        DocumentChanges::notify(QStringLiteral("WorkOrder"));
    }
    DataGrid1->setFocus();
}

// Toggles the current row in the selection used by batch print and conversion. Picking moves on to
// the next row, so repeated F5 picks a run: from row 4, two presses pick 4 and 5 and end on 6.
// Unpicking stays on the row.
void InvoiceList1::cmdSelect_Click()
{
    if (!checkConnection(QStringLiteral("Invoice list Select")))
        return;
    const int rows = m_model->rowCount();
    if (rows == 0)
        return;
    int row = currentRow();
    if (row < 0 || row >= rows)
        row = rows - 1;
    const int column = std::max(DataGrid1->currentIndex().column(), 0);
    if (m_selection.contains(row)) {
        m_selection.removeAll(row);
    } else {
        m_selection.append(row);
        // On the last row there is nowhere to go, so a second press there takes the pick away
        // again.
        if (row + 1 < rows)
            ++row;
    }
    // The model paints the marks, so it has to be given the selection after each change;
    // m_selection alone changes nothing on screen.
    m_model->setMarked(m_selection);
    DataGrid1->setCurrentIndex(m_model->index(row, column));
    DataGrid1->scrollTo(m_model->index(row, column));
}

// The point of sale window belongs to the sales receipt list, and needs both a registered command
// and the user's permission. The same test sets the button in Form_Activate.
bool InvoiceList1::posAvailable() const
{
    return documentKind() == DocumentKind::SaleReceipt && CommandRegistry::instance().hasCommand(QStringLiteral("frmPOS"))
        && CommandRegistry::permitted(QStringLiteral("cmdPOS"));
}

void InvoiceList1::cmdPOS_Click()
{
    if (!posAvailable())
        return;
    try {
        if (const auto pos = CommandRegistry::instance().command(QStringLiteral("frmPOS")))
            pos();
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::OkOnly, QString());
    }
    cmdRefresh_Click();
}

void InvoiceList1::cmdEcommerce_Click()
{
    const QString program = ListCommands::webStoreProgram();
    const QFileInfo file(program);
    // The program is optional. A missing or non-executable file leads to an explanation instead of
    // a failed start.
    if (!file.isFile() || !file.isExecutable()) {
        Dialogs::MsgBox(QStringLiteral("Importing orders from your web store needs the separate web store program. "
                                       "Please obtain it from the maker of this program and install it in the program "
                                       "folder as \"")
                            + file.fileName() + QStringLiteral("\" before using this command."),
                        int(Dialogs::OkOnly) | Dialogs::Information, QStringLiteral("Web Store"));
        return;
    }
    // The fixed file alone, with no shell and no arguments.
    if (!QProcess::startDetached(file.absoluteFilePath(), {}, file.absolutePath()))
        Dialogs::MsgBox(QStringLiteral("The web store program could not be started: ") + file.absoluteFilePath(),
                        int(Dialogs::OkOnly) | Dialogs::Critical, QStringLiteral("Web Store"));
}

// Shows the balance of the customer or vendor of the current document. The party is looked up in
// the database by the document's key, since some lists have no party column.
void InvoiceList1::cmdCustomerData_Click()
{
    if (!checkConnection(QStringLiteral("Invoice list Data")))
        return;
    const int row = currentRow();
    if (row < 0 || !ListCommands::hasBalance(regim))
        return;
    try {
        const int key = m_model->value(row, QStringLiteral("InvKey")).toInt();
        const ListCommands::BalanceParty party = ListCommands::balanceParty(*Module1::RequireConnection(), regim, key);
        if (party.key <= 0) {
            // A document without its customer or vendor has no balance to show.
            const QString party = m_list.kind().partyWord.isEmpty() ? QStringLiteral("customer")
                                                                    : m_list.kind().partyWord.toLower();
            Dialogs::MsgBox(QStringLiteral("This document has no %1: there is no balance to show.").arg(party),
                            Dialogs::Information, QStringLiteral("Balance"));
            return;
        }
        CustomData popup(this);
        popup.pbCustomerKey = party.key;
        popup.pbRegim = party.mode;
        popup.Form_Load();
        popup.exec();
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::OkOnly, QString());
    }
}

// Copies the address of the current row's customer. Without a row or customer the clipboard keeps
// its content; after that point it is cleared first, so a failed or empty lookup does not leave an
// older text to be pasted by mistake.
void InvoiceList1::mnuCopyCustomersInfo()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const int customer = m_model->value(row, QStringLiteral("Customer")).toInt();
    if (customer <= 0)
        return;
    try {
        QGuiApplication::clipboard()->clear();
        const QString text = ListCommands::addressText(customer);
        if (!text.isEmpty())
            QGuiApplication::clipboard()->setText(text);
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::OkOnly, QString());
    }
}

// Copies the text of the current cell as the grid displays it, formatting included. The clipboard
// is cleared before the checks, so a call without a usable cell leaves it empty.
void InvoiceList1::mnuCopyCustomersEmail()
{
    QGuiApplication::clipboard()->clear();
    const QModelIndex index = DataGrid1->currentIndex();
    // The first column copies nothing.
    if (!index.isValid() || index.column() <= 0)
        return;
    QGuiApplication::clipboard()->setText(m_model->data(index, Qt::DisplayRole).toString());
}

// Prints the list report from the recordset behind the grid, after a fresh load. If the load
// fails, there is no report, as the rows would not match the current filter.
void InvoiceList1::cmdPrint_Click()
{
    const QString title = QStringLiteral("Invoice list Print");
    if (!checkConnection(title))
        return;
    // Row and column are noted before the load and restored after the preview, since the load
    // moves to the stored position.
    const int row = currentRow();
    const int column = std::max(DataGrid1->currentIndex().column(), 0);
    // The report shows the rows as a load leaves them: the kind, the filter
    // and the sort of now (a paged list: the page the load shows).
    if (!Form_Load())
        return;
    // Titled as the list window is captioned.
    QString caption = m_list.kind().caption;
    if (caption.isEmpty())
        caption = m_list.listName();
    ListReport::showPreview(window(), regim, caption, m_list.recordset(), title);
    if (row >= 0 && row < m_model->rowCount())
        DataGrid1->setCurrentIndex(m_model->index(row, column));
}

// Returns a reference to a static function, so another one can be put in its place, for instance
// to receive the keys without opening a window. An empty one switches the preview off; the caller
// checks for that.
InvoiceList1::BatchPrint &InvoiceList1::batchPrintPreview()
{
    static BatchPrint preview = [](InvoiceList1 *list, const QList<qint32> &keys, const QStringList &numbers) {
        Rendering::PreviewRequest r;
        r.pbRegim = list->regim;
        r.PrintKeys = keys;
        r.PrintNumbers = numbers;
        r.owner = list->window();
        Rendering::showTemplatePreview(r);
    };
    return preview;
}

// Previews the picked documents together, or the current one when none is picked. The picks are
// cleared before the preview opens.
void InvoiceList1::cmdBatchPrint_Click()
{
    const QString title = QStringLiteral("Invoice List BatchPrint");
    if (!checkConnection(QStringLiteral("Invoice list BatchPrint")))
        return;
    const int rows = m_model->rowCount();
    if (rows == 0)
        return;
    const int row = currentRow();
    const int column = std::max(DataGrid1->currentIndex().column(), 0);
    QList<int> picked = m_selection;
    if (picked.isEmpty() && row >= 0)
        picked << row;
    if (picked.isEmpty())
        return;
    try {
        // Both lists are sized up front and filled by position, so key i and number i belong to
        // the same document. A pick outside the rows is skipped and leaves 0 and an empty number
        // in its place.
        QList<qint32> keys(picked.size(), 0);
        QStringList numbers(picked.size());
        for (qsizetype i = 0; i < picked.size(); ++i) {
            const int r = picked[i];
            if (r < 0 || r >= rows)
                continue;
            keys[i] = m_model->value(r, QStringLiteral("InvKey")).toInt();
            numbers[i] = m_model->value(r, QStringLiteral("InvNomer")).toString();
        }
        // The picks are used up.
        m_selection.clear();
        m_model->setMarked(m_selection);
        if (row >= 0 && row < rows)
            DataGrid1->setCurrentIndex(m_model->index(row, column));
        if (batchPrintPreview())
            batchPrintPreview()(this, keys, numbers);
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), int(Dialogs::OkOnly) | Dialogs::Critical, title);
    }
}

// The kinds whose editors PreviewCurrentDocument knows how to ask for a preview. The two have to
// be changed together: a kind added here alone would fall into the payment branch there.
bool InvoiceList1::viewAvailable() const
{
    const std::optional<DocumentKind> kind = documentKind();
    return kind == DocumentKind::Invoice || kind == DocumentKind::Order || kind == DocumentKind::POrder
        || kind == DocumentKind::Receiver || kind == DocumentKind::Payment || kind == DocumentKind::PaymentVen;
}

void InvoiceList1::cmdViewInv_Click()
{
    PreviewCurrentDocument();
}

// Shows the current document through its own editor with previewOnly set, so the editor's output
// is used without a new document being started.
void InvoiceList1::PreviewCurrentDocument()
{
    const int row = currentRow();
    if (row < 0 || !viewAvailable())
        return;
    try {
        const int key = m_model->value(row, QStringLiteral("InvKey")).toInt();
        // Fills the part that the request types share through their base, so each branch below
        // only picks the type. The registry finds the editor by that type.
        const auto fill = [&](DocumentRequest &r) {
            r.owner = window();
            r.pbRegim = regim;
            r.key = key;
            r.keyText = QString::number(key);
            r.pbNew = false;
            r.party = -1;
            r.previewOnly = true;
        };
        CommandRegistry &registry = CommandRegistry::instance();
        if (documentKind() == DocumentKind::Invoice || documentKind() == DocumentKind::Order) {
            InvoiceRequest r;
            fill(r);
            registry.openEditor(r);
        } else if (documentKind() == DocumentKind::POrder) {
            POrderRequest r;
            fill(r);
            registry.openEditor(r);
        } else if (documentKind() == DocumentKind::Receiver) {
            ReceiverRequest r;
            fill(r);
            registry.openEditor(r);
        } else {
            // After the kinds above, viewAvailable leaves Payment and PaymentVen for this branch;
            // pbRegim in the request tells them apart.
            PaymentRequest r;
            fill(r);
            registry.openEditor(r);
        }
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::OkOnly, QString());
    }
}

// Works like batchPrintPreview, but its kind is fixed to Invoice: it is called from the sales
// order list, whose own regim would preview the wrong documents.
InvoiceList1::BatchPreview &InvoiceList1::invoicePreview()
{
    static BatchPreview preview = [](InvoiceList1 *list, const QList<qint32> &keys, const QStringList &numbers) {
        Rendering::PreviewRequest r;
        r.pbRegim = QStringLiteral("Invoice");
        r.PrintKeys = keys;
        r.PrintNumbers = numbers;
        r.owner = list->window();
        Rendering::openTemplatePreview(r);
    };
    return preview;
}

// The picked rows in the order of picking, or the current row when none is picked. The result is
// empty only if there is no current row either.
QList<int> InvoiceList1::rowsToConvert()
{
    QList<int> rows = m_selection;
    if (rows.isEmpty() && currentRow() >= 0)
        rows << currentRow();
    return rows;
}

// What the button does depends on the kind: orders become invoices, invoices and purchase orders
// are paid. The enabled check also carries the rights test of Form_Activate.
void InvoiceList1::cmdInvoice_Click()
{
    if (!m_buttons.value(QStringLiteral("cmdInvoice"))->isEnabled())
        return;
    if (documentKind() == DocumentKind::Order) {
        // False means that nothing was attempted, for example because the user said no, so the
        // reload is left out.
        if (!invoicesFromSelectedOrders())
            return;
    } else if (documentKind() == DocumentKind::Invoice) {
        PaySelectedInvoices();
    } else if (documentKind() == DocumentKind::POrder) {
        PaySelectedPOrders();
    } else {
        return;
    }
    // Lets the wait cursor appear before the reload blocks the window. Override cursors stack:
    // Form_Load sets and removes one of its own, and this one is still there to be restored.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::processEvents();
    cmdRefresh_Click();
    QApplication::restoreOverrideCursor();
}

// Makes invoices from the chosen sales orders and offers to print them. It returns false when it
// stops before the work begins, and true once the batch has run, even if the batch reports an
// error.
bool InvoiceList1::invoicesFromSelectedOrders()
{
    const auto *make = CommandRegistry::instance().routines<FromSelectedRows::Routines>();
    if (!make) {
        Dialogs::MsgBox(QStringLiteral("Creating invoices from sales orders is not available in this program."),
                        Dialogs::Exclamation, QStringLiteral("Create Invoice from Sales order"));
        return false;
    }
    if (!checkConnection(QStringLiteral("Create Invoice from Sales order")))
        return false;
    if (m_model->rowCount() == 0)
        return false;
    // Taken before the conversion so the same row can be made current afterwards.
    const int remembered = currentRow();
    if (!Module1::AskYesNo(QStringLiteral("Do you want to create new invoices from selected sales orders?"),
                           QStringLiteral("Yes or not")))
        return false;
    const QList<int> rows = rowsToConvert();
    QList<FromSelectedRows::OrderRow> orders;
    for (const int row : rows) {
        FromSelectedRows::OrderRow o;
        if (row >= 0 && row < m_model->rowCount()) {
            o.key = m_model->value(row, QStringLiteral("InvKey")).toInt();
            o.date = m_model->value(row, QStringLiteral("Date"));
        }
        orders << o;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::processEvents();
    // The batch may ask whether to combine several orders of one customer and day. The question
    // comes while the wait cursor is on, so an arrow is stacked over it for the answer and removed
    // again.
    const FromSelectedRows::InvoiceBatch batch = make->invoicesFromOrders(orders, [] {
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        const bool yes = Module1::AskYesNo(QStringLiteral("You have for one customer several sales orders in one day. "
                                                          "Do you want to combine these orders in one invoice?"),
                                           QStringLiteral("Yes or not"));
        QApplication::restoreOverrideCursor();
        return yes;
    });
    m_selection.clear();
    m_model->setMarked(m_selection);
    // Taken off before the messages below, and it pairs with the one set just before the batch.
    QApplication::restoreOverrideCursor();
    if (remembered >= 0 && remembered < m_model->rowCount())
        DataGrid1->setCurrentIndex(m_model->index(remembered, 0));
    if (!batch.error.isEmpty())
        Dialogs::MsgBox(QStringLiteral("Creating invoices stopped: ") + batch.error, int(Dialogs::OkOnly) | Dialogs::Critical,
                        QStringLiteral("Create Invoice from Sales order"));
    // Looked at even after an error: invoices made before the batch stopped are announced to the
    // other lists and can still be printed.
    if (batch.made > 0) {
        DocumentChanges::notify(QStringLiteral("Invoice"));
        if (Module1::AskYesNo(QStringLiteral("Do you want to print all these invoices?"), QStringLiteral("Yes or not"))) {
            try {
                make->markToBePrinted(batch.printKeys);
                if (invoicePreview())
                    invoicePreview()(this, batch.printKeys, batch.printNumbers);
            } catch (const std::exception &e) {
                QApplication::restoreOverrideCursor();
                Dialogs::MsgBox(QString::fromUtf8(e.what()), int(Dialogs::OkOnly) | Dialogs::Critical,
                                QStringLiteral("Create Invoice from Sales order"));
            }
        }
    }
    return true;
}

// Pays the chosen documents in full, for invoices and purchase orders alike; the callers differ
// only in the question. regim tells payInFull which kind it is given.
void InvoiceList1::payForSelected(const QString &question)
{
    const auto *make = CommandRegistry::instance().routines<FromSelectedRows::Routines>();
    if (!make) {
        Dialogs::MsgBox(QStringLiteral("Creating payments is not available in this program."), Dialogs::Exclamation,
                        QString());
        return;
    }
    if (m_model->rowCount() == 0)
        return;
    if (!Module1::AskYesNo(question, QStringLiteral("Yes or not")))
        return;
    // Keys and balances are collected before any payment is written. Rows outside the list are
    // left out, unlike in batch print, since no second list has to stay in step.
    QList<FromSelectedRows::PayRow> documents;
    for (const int row : rowsToConvert()) {
        if (row < 0 || row >= m_model->rowCount())
            continue;
        FromSelectedRows::PayRow p;
        p.key = m_model->value(row, QStringLiteral("InvKey")).toInt();
        p.balanceDue = Module1::NzDouble(m_model->value(row, QStringLiteral("BalanceDue")));
        documents << p;
    }
    int created = 0;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        created = make->payInFull(regim, documents);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    QApplication::restoreOverrideCursor();
    if (!error.isEmpty())
        Dialogs::MsgBox(QStringLiteral("A payment could not be written: ") + error, int(Dialogs::OkOnly) | Dialogs::Critical,
                        QString());
    Dialogs::MsgBox(QStringLiteral("Created ") + QString::number(created) + QStringLiteral(" payments"), Dialogs::OkOnly, QString());
    // Paying purchase orders creates vendor payments, paying invoices creates customer payments,
    // so a different list is told to reload. This list is reloaded by cmdInvoice_Click.
    if (created > 0)
        DocumentChanges::notify(documentKind() == DocumentKind::POrder ? QStringLiteral("PaymentVen") : QStringLiteral("Payment"));
}

void InvoiceList1::PaySelectedInvoices()
{
    payForSelected(QStringLiteral("Do you want to create new payments for selected invoices?"));
}

void InvoiceList1::PaySelectedPOrders()
{
    payForSelected(QStringLiteral("Do you want to create new payments for selected POs?"));
}

// Gives -1 when no row is current; callers test for that before they read the model.
int InvoiceList1::currentRow() const
{
    return DataGrid1->currentIndex().isValid() ? DataGrid1->currentIndex().row() : -1;
}

// Holds the function that opens the search results window. It is empty until registerListsCommands
// sets it, and while it is empty Find does not offer a separate window.
InvoiceList1::SearchResults &InvoiceList1::searchResultsWindow()
{
    static SearchResults window;
    return window;
}

// Find: on a list held in memory the next matching row becomes current
// (wrapping to the first); a paged list fetches only the matching rows, or
// shows them in the search results window. The typed text is compared in
// memory or bound, never written into a statement.
void InvoiceList1::cmdFind_Click()
{
    if (!Module1::ConnectionAlive(QStringLiteral("Invoice list New")))
        return;
    // Kept so that a search without a match can put the user back on the row where it began.
    const int remembered = currentRow();
    const bool paged = m_list.pages();
    const FindPrompt::Result f = FindPrompt::ask(this, paged && searchResultsWindow());
    if (!f.mbFind)
        return;
    try {
        // An empty text ends the search: a paged list gets back the condition it was loaded with,
        // and either kind of list goes to its first record.
        if (f.mbSearch.trimmed().isEmpty()) {
            if (paged)
                m_list.restoreLoadCondition();
            cmdFirst_Click();
            return;
        }
        // The search runs over every row of the list, and the grid shows the row it finds.
        m_model->fetchAll();
        const int rows = m_model->rowCount();
        if (rows == 0 || !m_list.recordset()) {
            Dialogs::MsgBox(QStringLiteral("No match found"));
            return;
        }
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        ado::Recordset &rs = *m_list.recordset();
        if (rows <= 1) {
            const int row = DocumentSearch::scanSmallList(rs, f.mbSearch, f.exact);
            QGuiApplication::restoreOverrideCursor();
            if (row < 0) {
                if (remembered >= 0)
                    DataGrid1->setCurrentIndex(m_model->index(remembered, 0));
                Dialogs::MsgBox(QStringLiteral("No match found"));
                return;
            }
            DataGrid1->setCurrentIndex(m_model->index(row, 0));
            return;
        }
        QList<bool> hidden;
        // One flag for each grid column, in column order, so that the search can tell which
        // columns the user sees.
        for (int c = 0; c < m_model->columnCount(); ++c)
            hidden << DataGrid1->isColumnHidden(c);
        const QList<DocumentSearch::Column> columns = DocumentSearch::columnsOf(rs, hidden);
        if (paged) {
            // A paged list holds only one page in memory, so the text becomes a condition for the
            // database instead of being looked for in the rows.
            SqlCondition search = DocumentSearch::serverCondition(columns, f.mbSearch, f.exact, m_list.kind().searchJoins);
            // A text that no column can take matches no document.
            if (search.isEmpty())
                search.addSql(QStringLiteral("1=0"));
            const SqlCondition condition = m_list.searchCondition(search);
            QGuiApplication::restoreOverrideCursor();
            // The results window works on the condition alone. The list's own condition is
            // restored afterwards, so paging on behind it goes through the whole list and not the
            // matches.
            if (f.separate && searchResultsWindow()) {
                searchResultsWindow()(this, condition);
                m_list.restoreLoadCondition();
                return;
            }
            // The matches replace the list's pages in the grid until the condition is restored,
            // for example by a search with an empty text.
            m_list.setPageCondition(condition);
            cmdFirst_Click();
            return;
        }
        // Gives the numbers of all matching rows; which of them becomes current depends on the row
        // where the search began, so repeating the search moves on.
        const QList<int> matches = DocumentSearch::matchingRows(rs, columns, f.mbSearch, f.exact);
        QGuiApplication::restoreOverrideCursor();
        DataGrid1->show();
        if (matches.isEmpty()) {
            if (remembered >= 0)
                DataGrid1->setCurrentIndex(m_model->index(remembered, 0));
            Dialogs::MsgBox(QStringLiteral("No match found"));
            return;
        }
        const int row = DocumentSearch::nextMatch(matches, remembered);
        DataGrid1->setCurrentIndex(m_model->index(row, std::max(0, DataGrid1->currentIndex().column())));
        DataGrid1->scrollTo(m_model->index(row, 0));
    } catch (const std::exception &e) {
        // Some paths get here with the cursor already restored. Qt ignores a restore when no
        // override cursor is set, so the extra call does no harm.
        QGuiApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Information, QString());
    }
}

// For a paged list the buttons move by page, for a list in memory by row. First also rebuilds the
// columns, because it is used after the filter or the search has changed the condition.
void InvoiceList1::cmdFirst_Click()
{
    try {
        if (m_list.pages()) {
            m_list.First();
            m_model->setRecordset(m_list.recordset());
            setUpColumns(ListColumns::RuleSet::SecondSet);
            Module1::LoadGridColumnWidths(DataGrid1, m_list.listName());
            applyColumnOptions();
            rowLabel();
        } else if (m_model->rowCount() > 0) {
            DataGrid1->setCurrentIndex(m_model->index(0, 0));
        }
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

// On a paged list this shows the previous page. In memory it goes one row up; on row 0 it beeps
// and stays there, since max(-1, 0) is 0.
void InvoiceList1::cmdPrevious_Click()
{
    try {
        if (m_list.pages()) {
            m_list.Previous();
            m_model->setRecordset(m_list.recordset());
            showColumns();
            rowLabel();
        } else if (m_model->rowCount() > 0) {
            const int row = DataGrid1->currentIndex().row() - 1;
            if (row < 0)
                QApplication::beep();
            DataGrid1->setCurrentIndex(m_model->index(std::max(row, 0), 0));
        }
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

// On a paged list this shows the next page. In memory it goes one row down and reads more rows
// when it has to.
void InvoiceList1::cmdNext_Click()
{
    try {
        if (m_list.pages()) {
            m_list.Next();
            m_model->setRecordset(m_list.recordset());
            showColumns();
            rowLabel();
        } else if (m_model->rowCount() > 0) {
            // With 100 rows read and row 99 current, row 100 is wanted, so the rest are fetched.
            // If there are still 100 rows, it beeps and min(100, 99) keeps row 99.
            const int row = DataGrid1->currentIndex().row() + 1;
            if (row >= m_model->rowCount())
                m_model->fetchAll();
            if (row >= m_model->rowCount())
                QApplication::beep();
            DataGrid1->setCurrentIndex(m_model->index(std::min(row, m_model->rowCount() - 1), 0));
        }
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

void InvoiceList1::cmdLast_Click()
{
    try {
        if (m_list.pages()) {
            m_list.Last();
            m_model->setRecordset(m_list.recordset());
            showColumns();
            rowLabel();
        } else if (m_model->rowCount() > 0) {
            // The last row read so far need not be the last of the list, so the rest are fetched
            // before the count is taken.
            m_model->fetchAll();
            DataGrid1->setCurrentIndex(m_model->index(m_model->rowCount() - 1, 0));
        }
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

void InvoiceList1::cmdOptions_Click()
{
    try {
        if (const auto c = CommandRegistry::instance().command(DocumentListKinds::optionsCommand(regim)))
            c();
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

// Opens the column options of this list and then applies them straight away. The options are read
// again and the columns redrawn, with no reload of the rows.
void InvoiceList1::cmdTemplate_Click()
{
    try {
        if (const auto c = CommandRegistry::instance().command(QStringLiteral("frmListOptions:") + regim + QStringLiteral("List")))
            c();
        applyColumnOptions();
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

// Reloads the list with the typed or chosen keyword added to its condition. The filter is reset
// first, so the condition is built again with the new keyword.
void InvoiceList1::cmbQuickFilter_Click()
{
    if (!m_loaded)
        return;
    const QString text = cmbQuickFilter->currentText();
    m_list.resetFilter();
    m_list.setQuickKeyword(text);
    if (!text.isEmpty()) {
        // The load refills the box through FillKeywords, so the index is noted before it. Going
        // back by index keeps the chosen entry even if two keywords have the same text; a typed
        // text is put back as text.
        const int index = cmbQuickFilter->currentIndex();
        Form_Load();
        m_loaded = false;
        if (index >= 0 && cmbQuickFilter->itemText(index) == text)
            cmbQuickFilter->setCurrentIndex(index);
        else
            cmbQuickFilter->setEditText(text);
        m_loaded = true;
    } else {
        Form_Load();
    }
}

// Refills the quick filter box from the company's keywords, one to a line, and keeps what the user
// had in it. The first entry is blank, so choosing it lifts the quick filter. A failed read is
// reported but does not stop the load.
void InvoiceList1::FillKeywords()
{
    // Marks the list as not loaded while the box changes, so no quick filter runs from it, and
    // puts back the value found. During Form_Load that value is false and has to stay so.
    const bool was = m_loaded;
    m_loaded = false;
    const QString current = cmbQuickFilter->currentText();
    cmbQuickFilter->clear();
    cmbQuickFilter->addItem(QString());
    try {
        auto rs = ado::Recordset::create();
        rs->Open(QStringLiteral("Select Keywords from Company"), Module1::RequireConnection());
        if (!rs->EOF_() && !rs->value(0).isNull())
            for (const QString &line : rs->value(0).toString().split(QStringLiteral("\r\n")))
                if (!line.trimmed().isEmpty())
                    cmbQuickFilter->addItem(line);
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Information, QStringLiteral("FillKeywords"));
    }
    // Text that is not among the keywords is kept as typed text, so a search of the user's own
    // survives a reload.
    const int i = cmbQuickFilter->findText(current);
    if (i >= 0)
        cmbQuickFilter->setCurrentIndex(i);
    else
        cmbQuickFilter->setEditText(current);
    m_loaded = was;
}

void InvoiceList1::placeNavigator()
{
    // The layout places it; its size follows the record label's text.
    pctNavigator->updateGeometry();
}

void InvoiceList1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeNavigator();
}

void InvoiceList1::keyPressEvent(QKeyEvent *event)
{
    // A list in a window of its own closes on Esc; one in the main window's
    // panel stays.
    if (event->key() == Qt::Key_Escape && isWindow()) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Handles the function keys for the grid, the bar and the navigator, and the context menu of the
// grid. F5 selects, F7 finds and F8 deletes.
bool InvoiceList1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_F5 || key == Qt::Key_F7 || key == Qt::Key_F8) {
            const QString command = key == Qt::Key_F5   ? QStringLiteral("cmdSelect")
                                    : key == Qt::Key_F7 ? QStringLiteral("cmdFind")
                                                        : QStringLiteral("cmdDelete");
            // The key goes through the button, so it obeys the same hiding and disabling as a
            // mouse click. The key is consumed even when the button cannot run, so it does not
            // reach the widget behind.
            if (QPushButton *b = m_buttons.value(command); b && !b->isHidden() && b->isEnabled())
                b->click();
            return true;
        }
    }
    if (watched == DataGrid1 && event->type() == QEvent::ContextMenu) {
        // The menu belongs to the main window and is found by its action. Without a main window
        // nothing pops up, and the event still counts as handled.
        if (QAction *a = AppContext::current().shell.action(QStringLiteral("mnuListMenu")); a && a->menu())
            a->menu()->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void InvoiceList1::closeEvent(QCloseEvent *event)
{
    saveState();
    QWidget::closeEvent(event);
}

// Stores column widths, current row and window place under the list's name. Both closeEvent and
// the destructor call it; m_stateSaved makes the second call do nothing.
void InvoiceList1::saveState()
{
    if (m_stateSaved || regim.isEmpty() || !m_loaded)
        return;
    m_stateSaved = true;
    try {
        Module1::SaveGridColumnWidths(DataGrid1, m_list.listName());
        // Stored counting from 1, as Form_Load expects: row 4 is written as 5. Without a current
        // row the earlier value is left alone.
        const int row = DataGrid1->currentIndex().row();
        if (row >= 0)
            UserStore::SaveSetting(QStringLiteral("Settings"), m_list.listName() + QStringLiteral("AbsPosition"),
                                   QString::number(row + 1));
        // A minimized window has no useful place or size, so the earlier values are kept. Pixels
        // are turned into twips: a left edge of 100 is stored as 1500.
        if (!isMinimized()) {
            const QString n = m_list.listName();
            UserStore::SaveSetting(QStringLiteral("Settings"), n + QStringLiteral("Left"), QString::number(x() * kTwipsPerPixel));
            UserStore::SaveSetting(QStringLiteral("Settings"), n + QStringLiteral("Top"), QString::number(y() * kTwipsPerPixel));
            UserStore::SaveSetting(QStringLiteral("Settings"), n + QStringLiteral("Width"), QString::number(width() * kTwipsPerPixel));
            UserStore::SaveSetting(QStringLiteral("Settings"), n + QStringLiteral("Height"), QString::number(height() * kTwipsPerPixel));
        }
    } catch (const std::exception &e) {
        // The list closes anyway; its place and widths are not kept.
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Exclamation, QStringLiteral("Invoice List"));
    }
}

// Connects the list code with the rest of the program. Call it once at start, before a panel is
// opened: Delete, Find and the search results window depend on what is set here. context is
// captured by reference and has to outlive the shell functions.
void registerListsCommands(CommandRegistry &registry, AppContext &context)
{
    registry.registerPanel(
        QStringLiteral("InvoiceList1"), [](const CommandRegistry::PanelRequest &request) -> QWidget * {
            // The parent owns the panel. regim has to be set before Form_Load, which takes
            // everything from it; a failed load still returns the panel, with its message already
            // shown.
            auto *w = new InvoiceList1(request.parent);
            w->regim = request.regim;
            if (request.setCustomer)
                w->pbCustomer = -1;
            if (request.background.isValid()) {
                QPalette p = w->palette();
                p.setColor(QPalette::Window, request.background);
                w->setPalette(p);
            }
            w->resize(request.size);
            w->Form_Load();
            return w;
        });
    registerListOptions();
    // Delete of every list kind: the list that runs it deletes its current row.
    for (const QString &kind : DocumentListKinds::regims())
        if (DocumentDelete::handles(kind))
            registry.registerCommand(QStringLiteral("DocumentDelete:") + kind, [] {
                if (deletingList)
                    deletingList->deleteCurrentRow();
            });
    // The document lists the main window shows build their filter again from
    // the saved choices on their next load.
    context.shell.resetFilter = [&context] {
        if (QWidget *main = context.shell.mainWindow)
            for (InvoiceList1 *list : main->findChildren<InvoiceList1 *>())
                list->list().resetFilter();
    };

    // The find dialog asks the lists' and editors' find questions.
    FindPrompt::setDialog([](QWidget *owner, bool offerSeparate) {
        Find dialog(owner);
        dialog.mbSeparate = offerSeparate;
        dialog.run();
        return FindPrompt::Result{dialog.mbFind, dialog.mbSearch, dialog.exactMatch(), dialog.mbFind && dialog.mbSeparate};
    });
    // A paged list shows its search's matches in the search results window.
    InvoiceList1::searchResultsWindow() = [](InvoiceList1 *list, const SqlCondition &condition) {
        // The list's window owns the results window, which runs modally and is gone when the
        // function returns. Table, joins and sort order are not guessed: they come from the list
        // that ran the search.
        frmSearchResult w(list->window());
        w.regim = list->list().regim();
        w.TableName = list->list().kind().pageTable;
        w.OrderField = QStringLiteral("InvKey");
        w.sFilter = condition;
        w.mbSort_String = list->list().sortText();
        w.Form_Load();
        w.exec();
    };

    // The customer, vendor and item pickers filter through the same dialog,
    // on their own pages (the list's name followed by "L"): the saved choices
    // become a condition with bound values.
    MasterData::CustomerList::setSavedFilterReader([](const QString &section) {
        // The saved choices are read at each call, so a filter changed in the dialog holds for the
        // picker's next load. sql() returns the text and fills params with the values that belong
        // to it; the two have to be used together.
        FilterChoices choices = FilterChoices::load(FilterSettings::iniFile(), section);
        const SqlCondition condition = FilterConditions::build(section, choices);
        MasterData::ListFilter filter;
        filter.condition = condition.sql(&filter.params);
        return filter;
    });
    // The master lists' statement page and report filter pages.
    CustomerList1::outputWindows().statementDialog = [](QWidget *owner, const QString &companyName) {
        Filter dialog(QStringLiteral("Statement"), owner);
        dialog.Form_Load();
        dialog.txtName->setText(companyName);
        if (dialog.exec() != QDialog::Accepted)
            return FilterResult{};
        return dialog.result();
    };
    CustomerList1::outputWindows().reportFilter = [](QWidget *owner, const QString &page)
        -> std::optional<CustomerList1::ReportFilter> {
        Filter dialog(page, owner);
        dialog.Form_Load();
        // Both checks count: the dialog must be closed with OK and its result accepted. An empty
        // optional tells the caller to make no report, which differs from a report without a
        // condition.
        if (dialog.exec() != QDialog::Accepted || !dialog.result().accepted)
            return std::nullopt;
        CustomerList1::ReportFilter chosen;
        chosen.condition = dialog.result().condition.sql(&chosen.params);
        const FilterChoices choices = FilterChoices::load(FilterSettings::iniFile(), page);
        // The dates go to the report separately from the condition. With the date box unticked
        // both are null dates, even if the fields still hold text.
        chosen.from = choices.chkDate ? FilterConditions::parseDate(choices.txtDateFrom) : QDate();
        chosen.to = choices.chkDate ? FilterConditions::parseDate(choices.txtDateTo) : QDate();
        return chosen;
    };
    // Only says whether the dialog was accepted. The choices themselves reach the list through the
    // saved filter reader set above.
    CustomerListN::filterDialog() = [](QWidget *owner, const QString &section) {
        Filter dialog(section, owner);
        dialog.Form_Load();
        return dialog.exec() == QDialog::Accepted;
    };
}

// Imports sales history into the sales order list. It checks the kind and the right itself, as the
// menu can call it directly, and reloads the list afterwards whether or not something was
// imported.
void InvoiceList1::mnuImport_Click()
{
    if (documentKind() != DocumentKind::Order || !mayAddDocuments())
        return;
    SalesHistoryImportRequest r;
    r.owner = this;
    r.pbRegim = regim;
    CommandRegistry::instance().openEditor(r);
    cmdRefresh_Click();
}

#include "moc_InvoiceList1.cpp"
