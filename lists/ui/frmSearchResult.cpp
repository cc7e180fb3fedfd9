/*
 * Shows the documents found by a search one page at a time and opens or copies from the selected
 * row. The search fills the public fields and calls Form_Load, which hands them to m_pages and
 * asks for the first page. The four navigator buttons all go through navigate, which runs one step
 * of m_pages and, when it succeeds, lets showPage move the page's recordset into the model and
 * rebuild columns, widths and record label. The double click and the menu commands work on the
 * grid's current cell, so they depend on the page last shown.
 */
#include "lists/ui/frmSearchResult.h"

#include "core/DocumentKind.h"
#include "core/EditorRequests.h"
#include "core/Lookups.h"
#include "core/Module1.h"
#include "core/Twips.h"
#include "core/ui/GridColumns.h"
#include "lists/ListModel.h"
#include "core/CommandRegistry.h"
#include "database/RecordsetModel.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QClipboard>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>


frmSearchResult::frmSearchResult(QWidget *owner)
    : QDialog(owner)
    , m_model(new ListModel(this))
{
    setObjectName(QStringLiteral("frmSearchResult"));
    setWindowTitle(QStringLiteral("Search Result"));
    // Closing the window only hides it; its creator or its parent deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);

    DataGrid1 = new QTableView(this);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    DataGrid1->setModel(m_model);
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
    DataGrid1->horizontalHeader()->setHighlightSections(false);
    DataGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DataGrid1, &QTableView::doubleClicked, this, [this] { DataGrid1_DblClick(); });
    connect(DataGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { mnuInvoices->popup(DataGrid1->viewport()->mapToGlobal(at)); });

    pctNavigator = new QFrame(this);
    pctNavigator->setObjectName(QStringLiteral("pctNavigator"));
    pctNavigator->setFrameShape(QFrame::StyledPanel);
    pctNavigator->setAutoFillBackground(true);
    auto *nav = new QHBoxLayout(pctNavigator);
    nav->setContentsMargins(2, 2, 2, 2);
    nav->setSpacing(2);
    // Each call also adds the button to the layout, so the order of the calls, with the label
    // between them, is the order on screen. Without autoDefault, Enter in the dialog does not
    // press a navigator button.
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
    lblRecord = new QLabel(QStringLiteral("0"), pctNavigator);
    lblRecord->setObjectName(QStringLiteral("lblRecord"));
    lblRecord->setAlignment(Qt::AlignCenter);
    // Room for a long label from the start, so the buttons do not shift as the numbers grow.
    lblRecord->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("9999999 to 9999999 /9999999")));
    nav->addWidget(lblRecord);
    cmdNext = navButton("cmdNext", ">", "Next record");
    cmdLast = navButton("cmdLast", ">|", "Last record");
    connect(cmdFirst, &QPushButton::clicked, this, &frmSearchResult::cmdFirst_Click);
    connect(cmdPrevious, &QPushButton::clicked, this, &frmSearchResult::cmdPrevious_Click);
    connect(cmdNext, &QPushButton::clicked, this, &frmSearchResult::cmdNext_Click);
    connect(cmdLast, &QPushButton::clicked, this, &frmSearchResult::cmdLast_Click);

    mnuInvoices = new QMenu(QStringLiteral("Invoices"), this);
    mnuInvoices->setObjectName(QStringLiteral("mnuInvoices"));
    mnuCopy = mnuInvoices->addAction(QStringLiteral("Copy"), this, &frmSearchResult::mnuCopy_Click);
    mnuCopy->setObjectName(QStringLiteral("mnuCopy"));
    mnuCopyAddress = mnuInvoices->addAction(QStringLiteral("Copy Address"), this, &frmSearchResult::mnuCopyAddress_Click);
    mnuCopyAddress->setObjectName(QStringLiteral("mnuCopyAddress"));

    // The grid fills the window; the navigator floats over its lower right
    // corner as on the document list.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->addWidget(DataGrid1, 1);
    // Leaves a strip of 540 twips under the grid, which placeNavigator uses for the navigator.
    // Both places have to use the same height.
    outer->addSpacing(540 / Twips::perPixel);

    const QRect screen = owner && owner->screen() ? owner->screen()->availableGeometry()
                                                   : QGuiApplication::primaryScreen()->availableGeometry();
    // 900 by 520 pixels, or less on a small screen: an available width of 800 gives 760.
    resize(std::min(900, screen.width() - 40), std::min(520, screen.height() - 40));
}

frmSearchResult::~frmSearchResult()
{
    // The page's rows are released with the window; nothing can fail here.
    m_model->setRecordset({});
}

// Copies the search into m_pages, so the fields must be set before this call and a later change to
// them has no effect on paging until it is called again. regim is the exception in part: showPage
// and DataGrid1_DblClick read the window's own copy.
void frmSearchResult::Form_Load()
{
    m_pages.regim = regim;
    m_pages.TableName = TableName;
    m_pages.FieldsName = FieldsName;
    m_pages.OrderField = OrderField;
    m_pages.sFilter = sFilter;
    m_pages.mbSort_String = mbSort_String;
    cmdFirst_Click();
}

// Runs one paging step given as a member pointer, so the four buttons share their error handling.
// When the step returns false or throws, showPage is not reached from it and the grid is left with
// its former contents.
void frmSearchResult::navigate(bool (SearchResultPages::*step)())
{
    try {
        if ((m_pages.*step)())
            showPage();
        else
            Dialogs::MsgBox(QStringLiteral("ShowDataGrid problem"));
    } catch (const std::exception &e) {
        // An exception may have skipped the code that puts the cursor back; the call does nothing
        // when no override cursor is set.
        QGuiApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

void frmSearchResult::cmdFirst_Click() { navigate(&SearchResultPages::First); }
void frmSearchResult::cmdNext_Click() { navigate(&SearchResultPages::Next); }
void frmSearchResult::cmdPrevious_Click() { navigate(&SearchResultPages::Previous); }
void frmSearchResult::cmdLast_Click() { navigate(&SearchResultPages::Last); }

void frmSearchResult::showPage()
{
    const ado::RecordsetPtr rs = m_pages.recordset();
    m_model->setRecordset(rs);
    QStringList fields;
    // Without a recordset the field list stays empty and the column rules get no fields.
    if (rs)
        for (int i = 0; i < rs->fieldCount(); ++i)
            fields << rs->fieldName(i);
    // When the rules throw, m_columns keeps the columns of the page before, or stays empty on the
    // first page, and the rest of the method goes on with that.
    try {
        // The window serves invoices and sales orders: the party is a customer.
        m_columns = ListColumns::rules(ListColumns::RuleSet::SecondSet, regim, QStringLiteral("Customer"), fields);
    } catch (const std::exception &e) {
        QGuiApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
    // Caught apart from the rules, so that a failure to read the user's options still leaves the
    // columns the rules gave.
    try {
        ListColumns::applyOptions(m_columns, ListColumns::readOptions(regim));
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, QStringLiteral("frmSearchResult SetTemplate"));
    }
    // The model needs the new columns before the loop below, which asks it for the head captions
    // to measure them.
    m_model->setColumns(m_columns);
    for (int i = 0; i < m_columns.size(); ++i) {
        const ListColumns::Column &c = m_columns.at(i);
        DataGrid1->setColumnHidden(i, c.hidden || c.widthTwips == 0);
        if (!c.hidden && c.widthTwips > 0) {
            // Never narrower than the column's head needs, so no caption is cut.
            const QString head = m_model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
            // The wider of the rule's width and the head wins. A head of 60 pixels needs 74, so a
            // rule that comes to 50 pixels is raised to 74 and one of 120 stays.
            int needed = QFontMetrics(DataGrid1->horizontalHeader()->font()).horizontalAdvance(head) + 14;
            // Date columns also have to fit a sample date with a two-digit month and day.
            if (c.format == RecordsetModel::Date)
                needed = std::max(needed, DataGrid1->fontMetrics().horizontalAdvance(RecordsetModel::formatValue(
                                              QDate(2000, 12, 28), RecordsetModel::Date)) + 12);
            DataGrid1->setColumnWidth(i, std::max(c.widthTwips / Twips::perPixel, needed));
        }
    }
    // Comes after the widths are set, because it takes each column's present width as the least it
    // may have.
    widenToContents();
    // A hidden cell cannot serve as the visible selection, so column 1 is taken when column 0 is
    // hidden. An empty page gets no current cell.
    if (m_model->rowCount() > 0)
        DataGrid1->setCurrentIndex(m_model->index(0, DataGrid1->isColumnHidden(0) ? 1 : 0));
    lblRecord->setText(m_pages.label());
    DataGrid1->show();
    // The label may have changed its width, so the navigator is sized and placed again.
    placeNavigator();
}

// Long names are shown whole (up to two thirds of the screen), not cut short.
void frmSearchResult::widenToContents()
{
    // Two thirds of the available screen width, at least 300 pixels: a screen of 1920 gives 1280.
    const int limit = std::max(300, (screen() ? screen()->availableGeometry().width() : 1200) * 2 / 3);
    for (int i = 0; i < m_model->columnCount(); ++i) {
        if (DataGrid1->isColumnHidden(i))
            continue;
        const int rule = DataGrid1->columnWidth(i);
        DataGrid1->resizeColumnToContents(i);
        // Contents can widen a column up to the limit but never narrow it. With a rule of 100 and
        // a limit of 1280, contents of 60 give 100 and contents of 1500 give 1280. The upper bound
        // is raised to the rule's width when that is larger, because std::clamp requires its lower
        // bound not to exceed the upper.
        DataGrid1->setColumnWidth(i, std::clamp(DataGrid1->columnWidth(i), rule, std::max(rule, limit)));
    }
}

void frmSearchResult::DataGrid1_DblClick()
{
    const QModelIndex current = DataGrid1->currentIndex();
    if (!current.isValid())
        return;
    // Only the sales editor's kinds open from here.
    const std::optional<DocumentKind> documentKind = documentKindFromName(regim);
    InvoiceRequest r;
    // An empty optional equals none of these kinds, so an unknown regim ends in the return below
    // and nothing opens.
    if (documentKind == DocumentKind::Invoice || documentKind == DocumentKind::SaleReceipt
        || documentKind == DocumentKind::Order)
        r.pbRegim = regim;
    else
        return;
    // The key is read by field name from the current row, whichever cell of that row was clicked.
    r.key = Module1::NzNumber(m_model->value(current.row(), QStringLiteral("InvKey"))).toInt();
    r.keyText = QString::number(r.key);
    r.pbNew = false;
    r.party = -1;
    r.owner = this;
    try {
        CommandRegistry::instance().openEditor(r);
    } catch (const std::exception &e) {
        QGuiApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

// Copies the displayed text of the current cell. The clipboard is cleared first, so with no
// current cell, or with one in column 0, it ends up empty rather than holding older text.
void frmSearchResult::mnuCopy_Click()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    const QModelIndex current = DataGrid1->currentIndex();
    if (current.isValid() && current.column() > 0)
        clipboard->setText(m_model->data(current, Qt::DisplayRole).toString());
}

void frmSearchResult::mnuCopyAddress_Click()
{
    const QModelIndex current = DataGrid1->currentIndex();
    const ado::RecordsetPtr rs = m_pages.recordset();
    // These checks and the key check below come before the clipboard is touched, so a row without
    // a customer leaves its contents alone.
    if (!current.isValid() || !rs || rs->fieldIndex(u"Customer") < 1)
        return;
    const int customer = Module1::NzNumber(m_model->value(current.row(), QStringLiteral("Customer"))).toInt();
    if (customer <= 0)
        return;
    try {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        const std::optional<Customer> c = Module1::GetCustomerRecord(customer);
        // The clipboard has been cleared by now and stays empty when the customer's record is not
        // found.
        if (!c)
            return;
        const QString crlf = QStringLiteral("\r\n");
        // Seven lines in fixed order. Empty fields keep their place: a missing second address line
        // leaves a blank line, and city and state are joined as "Reno,NV".
        clipboard->setText(c->FullName + crlf + c->BillAddress_Addr1 + crlf + c->BillAddress_Addr2 + crlf
                           + c->BillAddress_City + QLatin1Char(',') + c->BillAddress_State + crlf
                           + c->BillAddress_PostalCode + QLatin1Char(',') + c->BillAddress_Country + crlf + c->Phone
                           + crlf + c->Email);
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

// Puts the navigator in the strip below the grid, near its right edge but never left of the grid.
// Vertically it is centred in the strip and moved down by 2 pixels: with a strip of 36 and a
// navigator of 28 it starts 6 pixels below the grid's bottom.
void frmSearchResult::placeNavigator()
{
    pctNavigator->adjustSize();
    const QRect g = DataGrid1->geometry();
    const int gap = 540 / Twips::perPixel;
    pctNavigator->move(std::max(g.left(), g.right() - pctNavigator->width() - 220 / Twips::perPixel),
                       g.bottom() + (gap - pctNavigator->height()) / 2 + 2);
    pctNavigator->raise();
}

void frmSearchResult::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The navigator is in no layout, so nothing else moves it when the window changes size.
    placeNavigator();
}

#include "moc_frmSearchResult.cpp"
