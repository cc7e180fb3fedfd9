/*
 * Builds a dashboard of four grids and ties each one to a recordset in data.rs. The grid number is
 * the shared key: the same index from 0 to 3 picks the recordset, model, view, label, menu entry
 * and rectangle. ShowOverview loads the data, binds it and places the widgets. Opening a row or
 * creating an order runs an editor and, when that reports a save, requeries and binds just the
 * grid concerned. The helper functions find the panel and its menu at the time of the call, as
 * either may be missing.
 */
#include "mainwindow/ui/OverviewPanel.h"
#include "mainwindow/ui/MainListKinds.h"

#include "core/Lookups.h"
#include "core/Module1.h"
#include "core/Twips.h"
#include "core/CommandRegistry.h"
#include "core/AppContext.h"
#include "mainwindow/ui/frmMain.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableView>
#include <algorithm>
#include <exception>

namespace {

using Col = RecordsetModel::Column;
constexpr Qt::Alignment Right = Qt::AlignRight;
constexpr Qt::Alignment Centre = Qt::AlignHCenter;

// headerClicked uses the column number as a field index, so the order here has to follow the
// fields of the recordset; a hidden column holds the place of a field that is not shown. The
// number after each caption is a width in twips. After a requery (reread) the Reorder column is
// given 800 twips and not 900.
QList<Col> layoutOf(Overview::Grid grid, bool reread)
{
    switch (grid) {
    case Overview::Reorder:
        return {{QStringLiteral("Item"), 1500},
                {QStringLiteral("Price"), 800, Right, RecordsetModel::Price},
                {QStringLiteral("Reorder"), reread ? 800 : 900, Right, RecordsetModel::Quantity},
                {QStringLiteral("Vendor"), 1500},
                {QString(), 0, Qt::AlignLeft, RecordsetModel::Plain, true},
                {QStringLiteral("On Hand"), 1000, Right, RecordsetModel::Quantity},
                {QStringLiteral("Already ordered"), 1400, Right, RecordsetModel::Quantity}};
    case Overview::Bills:
        return {{QString(), 0, Qt::AlignLeft, RecordsetModel::Plain, true},
                {QStringLiteral("Receipt #"), 950},
                {QStringLiteral("Date"), 800, Centre, RecordsetModel::Date},
                {QStringLiteral("Vendor"), 1500},
                {QStringLiteral("Balance Due"), 1100, Right, RecordsetModel::Amount}};
    case Overview::SalesOrders:
        return {{QString(), 0, Qt::AlignLeft, RecordsetModel::Plain, true},
                {QStringLiteral("Order #"), 950},
                {QStringLiteral("Date"), 800, Centre, RecordsetModel::Date},
                {QStringLiteral("Customer"), 1500},
                {QStringLiteral("Allocated"), 1100, Right, RecordsetModel::Amount}};
    case Overview::Invoices:
        return {{QString(), 0, Qt::AlignLeft, RecordsetModel::Plain, true},
                {QStringLiteral("Invoice #"), 950},
                {QStringLiteral("Date"), 800, Centre, RecordsetModel::Date},
                {QStringLiteral("Customer"), 1500},
                {QStringLiteral("Balance Due"), 1100, Right, RecordsetModel::Amount}};
    }
    // Reached only by a value outside the four grids, which gets no columns.
    return {};
}

// These three tables run parallel to Overview::Grid: entry g of each belongs to grid g. Moving an
// entry in one means moving it in the others and in the enum as well.
const char *const captions[4] = {"Inventory to Reorder", "Bills to Pay", "Unclosed Sales Orders", "Unpaid invoices"};
const char *const menuNames[4] = {"mnuShowReorder", "mnuShowBills", "mnuShowSalesOrders", "mnuShowInvoices"};
const char *const menuCaptions[4] = {"Show Reorder List", "Show Bills to Pay", "Show unclosed Sales Orders ",
                                     "Show unpaid Invoices"};

// Remembers the panel created last. The pointer turns null by itself when that panel is destroyed,
// so callers test it before use.
QPointer<OverviewPanel> &thePanel()
{
    static QPointer<OverviewPanel> p;
    return p;
}

// Null when there is no main window, no mnuOverview action, or no sub-menu on that action.
QMenu *overviewMenu()
{
    frmMain *w = mainWindowOf(AppContext::current());
    QAction *menuAction = w ? w->action(QStringLiteral("mnuOverview")) : nullptr;
    return menuAction ? menuAction->menu() : nullptr;
}

// Finds the entry by the object name it was given when the menu was filled. Null therefore also
// means that the menu has not been filled yet, which registerOverviewPanel uses as its test.
QAction *menuItem(int grid)
{
    QMenu *menu = overviewMenu();
    return menu ? menu->findChild<QAction *>(QString::fromLatin1(menuNames[grid])) : nullptr;
}

// Takes the ticks from the stored switches. A checkable action flips its own tick when clicked,
// and this brings it back in line with the switch.
void setMenuChecks()
{
    for (int g = 0; g < 4; ++g)
        if (QAction *a = menuItem(g))
            a->setChecked(Overview::isShown(Overview::Grid(g)));
}

}

// Creates all widgets hidden; they appear once bind finds a recordset for them. The panel is the
// parent of every child and deletes them with itself.
OverviewPanel::OverviewPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Overview"));
    for (int g = 0; g < 4; ++g) {
        Label[g] = new QLabel(QString::fromLatin1(captions[g]), this);
        // Label names run from Label6 for grid 0 to Label9 for grid 3, while the grids are named
        // DataGrid1 to DataGrid4.
        Label[g]->setObjectName(QStringLiteral("Label%1").arg(g + 6));
        QFont f = Label[g]->font();
        f.setBold(true);
        Label[g]->setFont(f);
        Label[g]->setAlignment(Qt::AlignCenter);
        model[g] = new RecordsetModel(this);
        DataGrid[g] = new QTableView(this);
        DataGrid[g]->setObjectName(QStringLiteral("DataGrid%1").arg(g + 1));
        DataGrid[g]->setModel(model[g]);
        DataGrid[g]->setEditTriggers(QAbstractItemView::NoEditTriggers);
        DataGrid[g]->setSelectionBehavior(QAbstractItemView::SelectRows);
        DataGrid[g]->setSelectionMode(QAbstractItemView::SingleSelection);
        // Row height follows the font: text 15 pixels high gives rows of 21.
        DataGrid[g]->verticalHeader()->setDefaultSectionSize(DataGrid[g]->fontMetrics().height() + 6);
        DataGrid[g]->horizontalHeader()->setSectionsClickable(true);
        // No sort has been chosen yet; headerClicked turns the arrow on after the first successful
        // sort.
        DataGrid[g]->horizontalHeader()->setSortIndicatorShown(false);
        // A copy for this pass, so each connection keeps its own grid when g moves on.
        const auto grid = Overview::Grid(g);
        connect(DataGrid[g], &QTableView::doubleClicked, this, [this, grid](const QModelIndex &i) { openRow(grid, i.row()); });
        connect(DataGrid[g]->horizontalHeader(), &QHeaderView::sectionClicked, this,
                [this, grid](int column) { headerClicked(grid, column); });
        Label[g]->hide();
        DataGrid[g]->hide();
    }
    cmdCreatePO = new QPushButton(QStringLiteral("Create PO"), this);
    cmdCreatePO->setObjectName(QStringLiteral("cmdCreatePO"));
    cmdCreatePO->hide();
    connect(cmdCreatePO, &QPushButton::clicked, this, &OverviewPanel::cmdCreatePO_Click);
    setTabOrder(DataGrid[0], DataGrid[1]);
    setTabOrder(DataGrid[1], DataGrid[2]);
    setTabOrder(DataGrid[2], DataGrid[3]);
}

// Hands a grid's recordset to its model, sizes the columns and decides visibility: a null
// recordset hides both the grid and its label. It does not load data, so data.rs must be up to
// date before the call.
void OverviewPanel::bind(Overview::Grid grid, bool reread)
{
    const int g = grid;
    const bool shown = bool(data.rs[g]);
    model[g]->setColumns(layoutOf(grid, reread));
    model[g]->setRecordset(data.rs[g]);
    const QList<Col> &cols = model[g]->columns();
    for (int c = 0; c < model[g]->columnCount(); ++c) {
        const Col col = cols.value(c);
        DataGrid[g]->setColumnHidden(c, col.hidden);
        // The width the layout gives, widened where the header or the values
        // of this font would be cut.
        if (!col.hidden && col.widthTwips > 0) {
            const int given = Twips::toPixels(col.widthTwips);
            // QTableView makes this method protected, while its base class offers it publicly,
            // hence the cast.
            const int values = static_cast<QAbstractItemView *>(DataGrid[g])->sizeHintForColumn(c);
            // The widest of three wins, with the values capped at twice the layout width. With 100
            // given and a header of 80, values of 150 give 150 and values of 260 give 200. A
            // header of 230 gives 230, since the cap does not apply to it.
            DataGrid[g]->setColumnWidth(c, std::max({given, DataGrid[g]->horizontalHeader()->sectionSizeHint(c),
                                                     std::min(values, 2 * given)}));
        }
    }
    DataGrid[g]->setVisible(shown);
    Label[g]->setVisible(shown);
    // The button belongs to the Reorder grid and is shown with it. Without a registered POrder
    // editor it stays visible but disabled, and the tooltip says why.
    if (grid == Overview::Reorder) {
        cmdCreatePO->setVisible(shown);
        cmdCreatePO->setEnabled(CommandRegistry::instance().hasEditor(QStringLiteral("POrder")));
        cmdCreatePO->setToolTip(cmdCreatePO->isEnabled() ? QString()
                                                         : QStringLiteral("Purchase orders cannot be created yet"));
    }
}

// Reloads all four grids. The ticks are set first, so the menu is right even when loading fails.
void OverviewPanel::ShowOverview()
{
    setMenuChecks();
    try {
        data.ShowOverview();
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, QStringLiteral("Show Overview"));
    }
    // Runs after a failed load too, so the views match whatever recordsets data holds at that
    // point.
    for (int g = 0; g < 4; ++g)
        bind(Overview::Grid(g), false);
    place();
}

// Builds a request suited to the grid, runs the editor, and reloads the grid if the editor reports
// a save. Reorder rows are traced by product name, the other three by InvKey.
void OverviewPanel::openRow(Overview::Grid grid, int row)
{
    RecordsetModel *m = model[grid];
    if (row < 0 || row >= m->rowCount())
        return;
    const CommandRegistry &registry = CommandRegistry::instance();
    QString editor;
    DocumentRequest request;
    request.owner = this;
    request.pbNew = false;
    request.party = -1;
    bool needSave = false;
    switch (grid) {
    case Overview::Reorder: {
        const QString name = Module1::NzText(m->value(row, QStringLiteral("ItemName"))).toString();
        // The product key is looked up by name, so a row with a blank name has nothing to open.
        if (name.trimmed().isEmpty())
            return;
        if (!registry.hasEditor(QLatin1String(ProduDetRequest::editor)))
            return;
        ProduDetRequest item;
        item.owner = this;
        item.pbNew = false;
        item.pbRegim = QStringLiteral("Product");
        item.key = Module1::FindProductKeyByFullName(name);
        needSave = registry.openEditor(item);
        break;
    }
    case Overview::Bills:
    case Overview::SalesOrders:
    case Overview::Invoices: {
        const int key = Module1::NzNumber(m->value(row, QStringLiteral("InvKey"))).toInt();
        // Only positive keys name a document; for zero or less the double click does nothing.
        if (key <= 0)
            return;
        request.key = key;
        // Bills open in the receiver editor and also pass their number as text. Sales orders and
        // invoices share one editor and differ only in pbRegim.
        if (grid == Overview::Bills) {
            editor = QLatin1String(ReceiverRequest::editor);
            request.pbRegim = QStringLiteral("Receiver");
            request.keyText = m->value(row, QStringLiteral("InvNomer")).toString();
        } else {
            editor = QLatin1String(InvoiceRequest::editor);
            request.pbRegim = grid == Overview::SalesOrders ? QStringLiteral("Order") : QStringLiteral("Invoice");
        }
        const auto opener = registry.documentEditor(editor);
        if (!opener)
            return;
        needSave = opener(request);
        break;
    }
    }
    // All four views are repainted, whether or not the editor saved anything.
    for (QTableView *v : DataGrid)
        v->viewport()->update();
    if (needSave) {
        try {
            data.requery(grid);
            bind(grid, true);
            // The list may be shorter after the requery. If row 4 was opened and four rows remain,
            // the highest index is 3 and no row is selected. Column 1 is used because column 0 is
            // hidden in three of the layouts.
            if (row < model[grid]->rowCount())
                DataGrid[grid]->setCurrentIndex(model[grid]->index(row, 1));
        } catch (const std::exception &e) {
            Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, QStringLiteral("Show Overview"));
        }
    }
    DataGrid[grid]->setFocus();
}

// Sorts the recordset itself and then reloads the model, so grid rows and recordset positions stay
// in the same order; cmdCreatePO_Click depends on that. The next sort is worked out from the
// current one and the clicked field.
void OverviewPanel::headerClicked(Overview::Grid grid, int column)
{
    const ado::RecordsetPtr rs = data.rs[grid];
    if (!rs)
        return;
    try {
        const QString field = rs->fieldName(column);
        const QString sort = Overview::nextSort(rs->Sort(), field);
        rs->setSort(sort);
        model[grid]->reload();
        DataGrid[grid]->horizontalHeader()->setSortIndicatorShown(true);
        // The arrow is read from the sort text: an ending of " DESC" points it down, anything else
        // counts as ascending.
        DataGrid[grid]->horizontalHeader()->setSortIndicator(
            column, sort.endsWith(QLatin1String(" DESC")) ? Qt::DescendingOrder : Qt::AscendingOrder);
    } catch (const std::exception &e) {
        // The grid stays as it is; the user is told why.
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Exclamation, QStringLiteral("Overview"));
    }
}

// Passes several tests, each of which ends the call without a message, and only then builds the
// request. The vendor comes from the selected reorder row.
void OverviewPanel::cmdCreatePO_Click()
{
    try {
        if (!AppContext::current().database.OpenConnection())
            return;
        // The user may not create purchase orders: the Create New button is hidden.
        if (!CommandRegistry::permitted(QStringLiteral("cmdNewPorder")))
            return;
        // isHidden is true only for a button hidden explicitly, so one that is out of sight
        // because its page is not showing does not block the order. If the window or the button is
        // not found, this test is passed over.
        if (frmMain *w = mainWindowOf(AppContext::current()))
            if (const QWidget *b = w->findChild<QWidget *>(QStringLiteral("cmdNewPorder")); b && b->isHidden())
                return;
        const auto opener = CommandRegistry::instance().editor<POrderRequest>();
        if (!opener)
            return;
        // Stays 0 when no row is selected or the grid has no recordset; the order is still opened.
        int vendor = 0;
        const QModelIndex current = DataGrid[Overview::Reorder]->currentIndex();
        const ado::RecordsetPtr rs1 = data.rs[Overview::Reorder];
        if (rs1 && current.isValid()) {
            // Recordset positions count from 1 and grid rows from 0, so row 0 is position 1.
            rs1->setAbsolutePosition(current.row() + 1);
            vendor = Module1::FindVendorKeyByNameOrEmail(
                Module1::NzText(rs1->value(QStringLiteral("PrefVendor"))).toString(), QString(), false);
        }
        POrderRequest request;
        request.pbRegim = QStringLiteral("POrder");
        request.party = vendor;
        request.key = -1;
        request.pbNew = true;
        request.pbAutoRs1 = true;
        // The editor is given the panel's own reorder recordset, which stands on the selected row
        // if there is one.
        request.reorderRows = rs1;
        request.owner = this;
        const bool needSave = opener(request);
        for (QTableView *v : DataGrid)
            v->viewport()->update();
        if (needSave) {
            data.requery(Overview::Reorder);
            bind(Overview::Reorder, true);
        }
        DataGrid[Overview::Reorder]->setFocus();
    } catch (const std::exception &e) {
        // An exception can leave a busy cursor behind, so it is removed before the message
        // appears.
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

// The switch is flipped before the reload, since ShowOverview takes the ticks from it.
void OverviewPanel::toggleGrid(Overview::Grid grid)
{
    Overview::setShown(grid, !Overview::isShown(grid));
    ShowOverview();
}

void OverviewPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

// Lays the grids out two by two, reckoned in twips and turned into pixels at the end. With W 8000
// and H 6000 each grid is 3925 wide, starting at 50 and 4025. The upper pair starts at 400 and is
// 2600 high; the lower pair starts at 3400 and is 2550 high.
void OverviewPanel::place()
{
    const int W = Twips::fromPixels(width());
    const int H = Twips::fromPixels(height());
    // At H 900 the upper grids get 50 twips and the lower ones 0, and smaller panels would lead to
    // negative heights. The widgets then keep their last geometry.
    if (W < 200 || H < 900)
        return;
    auto px = [](int twips) { return Twips::toPixels(twips); };
    const int gw = W / 2 - 75;
    const int upperH = H / 2 - 400;
    const int lowerTop = H / 2 + 400;
    const int lowerH = H - lowerTop - 50;
    const QRect rects[4] = {QRect(px(50), px(400), px(gw), px(upperH)),
                            QRect(px(W / 2 + 25), px(400), px(gw), px(upperH)),
                            QRect(px(50), px(lowerTop), px(gw), px(lowerH)),
                            QRect(px(W / 2 + 25), px(lowerTop), px(gw), px(lowerH))};
    const int buttonW = cmdCreatePO->sizeHint().width();
    const int buttonH = cmdCreatePO->sizeHint().height();
    for (int g = 0; g < 4; ++g) {
        DataGrid[g]->setGeometry(rects[g]);
        const int captionTop = g < 2 ? px(60) : px(H / 2 + 60);
        const int labelW = Label[g]->sizeHint().width();
        int left = rects[g].left() + (rects[g].width() - labelW) / 2;
        // Moving left by half the button centres the first caption in the space beside it. In a
        // grid 400 wide with a label of 100 and a button of 80, left goes from 150 to 110, the
        // middle of the free 320. Grid 2 gets the same shift, which keeps the two captions in
        // line.
        if (g == 0 || g == 2)
            left -= buttonW / 2;
        Label[g]->setGeometry(left, captionTop, labelW, Label[g]->sizeHint().height());
    }
    // QRect::right() is one less than left plus width, so the added 1 puts the button flush with
    // the grid's edge. It sits 2 pixels above the grid.
    cmdCreatePO->setGeometry(rects[0].right() + 1 - buttonW, px(400) - buttonH - 2, buttonW, buttonH);
}

void registerOverviewPanel(CommandRegistry &registry, AppContext &context)
{
    registerMainListKinds(registry);
    // The main window releases the dashboard's recordsets when it unloads.
    context.shell.releaseRecordsets = [] {
        // Only the recordsets are dropped; the panel and its widgets stay.
        if (OverviewPanel *p = thePanel())
            for (ado::RecordsetPtr &rs : p->data.rs)
                rs.reset();
    };
    registry.registerPanel(QStringLiteral("Overview"), [](const CommandRegistry::PanelRequest &request) {
        auto *panel = new OverviewPanel(request.parent);
        thePanel() = panel;
        // A panel can be created more than once while the menu keeps its entries, so finding the
        // first entry means the menu is already filled.
        if (QMenu *menu = overviewMenu(); menu && !menuItem(0)) {
            for (int g = 0; g < 4; ++g) {
                QAction *a = menu->addAction(QString::fromLatin1(menuCaptions[g]));
                a->setObjectName(QString::fromLatin1(menuNames[g]));
                a->setCheckable(true);
                const auto grid = Overview::Grid(g);
                // The panel is looked up on each click, because the one that filled the menu may
                // since have been replaced or destroyed.
                QObject::connect(a, &QAction::triggered, menu, [grid] {
                    if (thePanel())
                        thePanel()->toggleGrid(grid);
                });
            }
        }
        return panel;
    });
}

#include "moc_OverviewPanel.cpp"
