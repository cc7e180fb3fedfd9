// The sales editor's line commands (add, insert, delete, find), the three
// ways of adding items (the picker beside a line, the item list, the scan
// box), the cell buttons and the pick lists of a line, and the digit pad.
// The rules are Sales::LineCommands; this file maps the window onto them.

#include "sales/ui/Invoice.h"

#include "core/DocumentKind.h"
#include "core/Lookups.h"
#include "core/Module1.h"
#include "core/Twips.h"
#include "core/ui/Calendar.h"
#include "core/ui/CellEditing.h"
#include "core/ui/FindPrompt.h"
#include "core/ui/NoticesAfterTyping.h"
#include "core/ui/ListFillers.h"
#include "items/ui/frmScanBarCode.h"
#include "items/SerialStock.h"
#include "items/StockQuantities.h"
#include "items/ui/ProductListN.h"
#include "masterdata/ui/CustomerListN.h"
#include "masterdata/ui/ReferenceDialogs.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "sales/SalesLineCommands.h"
#include "sales/ui/LinePickLists.h"
#include "sales/ui/SalesLineModel.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <exception>

using namespace Sales;

namespace {

double number(const QVariant &v)
{
    return Module1::NzDouble(v);
}

// Reads the bytes of what() as UTF-8, so names and messages outside ASCII reach the message box
// intact.
QString what(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// The barcode scan window, placed 2,000 twips below the editor's top; its
// scans go to this editor.
void scanIntoEditor(Invoice *editor, const QString &regim)
{
    // The window is a local object and is gone when this function returns, so pbRegim has to be
    // set before showFor opens it.
    frmScanBarCode window(editor);
    window.pbRegim = regim;
    window.showFor(editor, 2000);
}

}

// ---- building ------------------------------------------------------------------

QPushButton *Invoice::addBarButton(QLayout *bar, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setAccessibleName(name);
    // In a dialog a push button is auto-default unless told otherwise, and Enter pressed in a
    // field could then set off a line command.
    b->setAutoDefault(false);
    bar->addWidget(b);
    return b;
}

// Fills the line bar and the line part of the Edit menu. The menu actions are connected here at
// once, but the buttons only get their slots in wireLineCommands, which needs the pointers set
// here and so has to run later.
void Invoice::buildLineCommands(QLayout *lineBar, QMenu *edit)
{
    auto button = [this, lineBar](const QString &name, const QString &text) { return addBarButton(lineBar, name, text); };
    cmdAdd->setText(QStringLiteral("Add row,  F2"));
    cmdInsert = button(QStringLiteral("cmdInsert"), QStringLiteral("&Insert, F6"));
    cmdFind = button(QStringLiteral("cmdFind"), QStringLiteral("&Find, F7"));
    cmdDelete = button(QStringLiteral("cmdDelete"), QStringLiteral("&Delete, F8"));
    cmdProduct = button(QStringLiteral("cmdProduct"), QStringLiteral("Item list, F4"));
    cmdScanbarcode = button(QStringLiteral("cmdScanbarcode"), QStringLiteral("Scan bar code,F12"));

    edit->addSeparator();
    mnuNewItem = edit->addAction(QStringLiteral("&New Item"), this, &Invoice::cmdAdd_Click);
    mnuNewItem->setObjectName(QStringLiteral("mnuNewItem"));
    mnuFindItem = edit->addAction(QStringLiteral("&Find Item"), this, &Invoice::cmdFind_Click);
    mnuFindItem->setObjectName(QStringLiteral("mnuFindItem"));
    mnuDeleteItem = edit->addAction(QStringLiteral("&Delete Item"), this, &Invoice::cmdDelete_Click);
    mnuDeleteItem->setObjectName(QStringLiteral("mnuDeleteItem"));
    mnuProductList = edit->addAction(QStringLiteral("&Product List"), this, &Invoice::cmdProduct_Click);
    mnuProductList->setObjectName(QStringLiteral("mnuProductList"));
}

// Ties the document, the grid and the pick lists to the slots below. It needs the buttons and menu
// actions of buildLineCommands, and a grid that already has its model, because it connects to the
// grid's selection model.
void Invoice::wireLineCommands()
{
    // LineCommands works on this window's own doc, so a change made through m_lines is at once
    // what doc.lineValue returns. The window's part is then to reload the model and mark the
    // document changed.
    m_lines = std::make_shared<LineCommands>(doc);
    pickLists = new LinePickLists(this);
    // The document calls back through this when it wants a product's absence checked. The location
    // is read at the time of the call, so a warehouse changed in the meantime counts.
    doc.productAbsent = [this](int row, int column) { m_lines->ProductAbsent(row, column, documentLocation()); };
    // A check runs when a cell is left, inside the key that left it: what it
    // finds shows in the window's notice strip, and the keys typed behind
    // that key go on into the grid.
    doc.lineNotices = m_lineNotices;

    connect(cmdInsert, &QPushButton::clicked, this, &Invoice::cmdInsert_Click);
    connect(cmdFind, &QPushButton::clicked, this, &Invoice::cmdFind_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &Invoice::cmdDelete_Click);
    connect(cmdProduct, &QPushButton::clicked, this, &Invoice::cmdProduct_Click);
    connect(cmdScanbarcode, &QPushButton::clicked, this, &Invoice::cmdScanbarcode_Click);
    connect(m_delegate, &SalesLineDelegate::cellButtonClicked, this, &Invoice::cellButtonClicked);
    connect(pickLists, &LinePickLists::chosen, this, &Invoice::listChosen);
    connect(pickLists, &LinePickLists::closed, this, &Invoice::listClosed);
    connect(pickLists->cmdDigits, &QPushButton::clicked, this, &Invoice::cmdDigits_Click);
    // Each of the twelve pad keys reports its own index, 0 to 11. The lambda copies i; a reference
    // would outlive the loop variable.
    for (int i = 0; i < 12; ++i)
        connect(pickLists->cmdDig[i], &QPushButton::clicked, this, [this, i] { cmdDig_Click(i); });
    connect(pickLists->cmdDigOK, &QPushButton::clicked, this, &Invoice::cmdDigOK_Click);

    // The Edit menu as the grid's context menu.
    grdDataGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The actions were made by the Edit menu's addAction, which makes that menu their parent, so
    // the parent of mnuNewItem is the menu to show. The point comes in viewport coordinates and is
    // mapped from there.
    connect(grdDataGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (auto *menu = qobject_cast<QMenu *>(mnuNewItem->parent()))
            menu->exec(grdDataGrid->viewport()->mapToGlobal(at));
    });
    // The view keeps one selection model for its model's whole life.
    connect(grdDataGrid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        // Each move of the current cell moves or hides the digit button. A waiting stock check is
        // queued instead of run here, so that it starts after the view has finished changing cells
        // and sees where the cursor came to rest.
        placeDigitButton();
        if (doc.stockCheckWaiting >= 0)
            QMetaObject::invokeMethod(this, [this] { stockCheckOnLeaving(); }, Qt::QueuedConnection);
    });
    // Widening a column shifts the cells to its right without changing the current cell, so the
    // digit button has to be placed again.
    connect(grdDataGrid->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { placeDigitButton(); });
}

// ---- helpers -----------------------------------------------------------------------

int Invoice::currentLine() const
{
    const QModelIndex i = grdDataGrid->currentIndex();
    return i.isValid() ? i.row() : (doc.lineCount() > 0 ? 0 : -1);
}

// Reloads the model from the document and then puts the cursor on a row. Commands call it after
// changing lines, as the model must show the new rows before an index into them can be made. A row
// outside the model leaves the cursor alone, though the reload has been done by then.
void Invoice::setCurrentLine(int row, int column)
{
    m_model->reload();
    if (row < 0 || row >= m_model->rowCount())
        return;
    // A negative column means the one the cursor is in. With no current cell that is -1 as well,
    // and the Item column takes over, as it does for a hidden column, where the cursor could not
    // be seen.
    int c = column >= 0 ? column : grdDataGrid->currentIndex().column();
    if (c < 0 || grdDataGrid->isColumnHidden(c))
        c = LineCol::ProductCode;
    grdDataGrid->setCurrentIndex(m_model->index(row, c));
    grdDataGrid->scrollTo(m_model->index(row, c));
}

int Invoice::documentLocation() const
{
    return doc.stockLocation();
}

// Runs the waiting check once the cursor has settled on another line. It is reached through a
// queued call, so the waiting row is read afresh: the check may have been done in the meantime,
// which leaves -1 here.
void Invoice::stockCheckOnLeaving()
{
    const int waiting = doc.stockCheckWaiting;
    // indexWidget returns the open editor of a cell, if there is one, which is how typing in
    // progress is noticed.
    const QModelIndex at = grdDataGrid->currentIndex();
    // Still on that line, or typing into a cell of another one (the check
    // follows when that cell is left): it goes on waiting.
    if (waiting < 0 || !at.isValid() || at.row() == waiting || grdDataGrid->indexWidget(at))
        return;
    runWaitingStockCheck();
}

// Runs the check that doc.stockCheckWaiting stands for, a row number or a negative value for none.
// The grid is refreshed and the document marked changed only when the document answers true.
void Invoice::runWaitingStockCheck()
{
    if (doc.stockCheckWaiting < 0)
        return;
    if (doc.runWaitingStockCheck()) {
        m_model->refresh();
        SetChanged(true);
    }
}

// The window's form of the check, for the current line. With no line at all the answer is false
// and the rules are not asked.
bool Invoice::ProductAbsent(int column, int location)
{
    const int row = currentLine();
    return row >= 0 && m_lines->ProductAbsent(row, column, location);
}

// ---- adding items -----------------------------------------------------------------

bool Invoice::AddItem(int prodKey, bool WithoutFind, double qty, const QString &Price, int PriceInd, double selPrice)
{
    // The rules start from currentRow and may move it, so it is set before the call and read back
    // afterwards to place the cursor. In a document without lines currentLine gives -1, which
    // becomes 0 here.
    m_lines->currentRow = std::max(0, currentLine());
    const bool added = m_lines->AddItem(prodKey, WithoutFind, qty, Price, PriceInd, selPrice);
    if (added) {
        setCurrentLine(m_lines->currentRow);
        SetChanged(true);
    }
    return added;
}

// Unpacks a request into the six-argument form above, so items that arrive as a request follow the
// same path as the others.
bool Invoice::AddItem(const AddItemRequest &r)
{
    return AddItem(r.productKey, r.withoutFind, r.quantity, r.priceCaption, r.priceCode, r.shownPrice);
}

// Opens the picker beside the current line and puts the chosen product on that line. The picker is
// modal: its fields are filled before exec and its answer is read from the same object afterwards.
void Invoice::ShowProductList()
{
    try {
        // Made once and kept for the editor's life. What an earlier use left in its fields is
        // still there, which is why the ones below are set again each time.
        if (!m_itemPicker)
            m_itemPicker = new CustomerListN(this);
        CustomerListN *p = m_itemPicker;
        const int row = currentLine();
        const bool perLine = Module1::NzBool(doc.header(QStringLiteral("ItemLocation")));
        // The product already on the line, for the picker to start from; a line without one, or no
        // line at all, passes -1.
        const int key = row >= 0 ? int(number(doc.lineValue(row, QStringLiteral("ProductKey")))) : 0;
        p->pbInvKey = key > 0 ? key : -1;
        p->pbSelect = true;
        p->regim = QStringLiteral("Product");
        p->pbInvoiceCustomer = int(doc.headerNumber(QStringLiteral("Customer")));
        const int lineLocation = row >= 0 ? int(number(doc.lineValue(row, QStringLiteral("Warehouse")))) : 0;
        // With ItemLocation set, the line's own warehouse decides: a line on warehouse 7 opens the
        // picker for 7. A line with no warehouse, or a document without that setting, uses the
        // document's location.
        p->pbLocation = perLine && lineLocation > 0 ? lineLocation : documentLocation();
        p->pbParent = QStringLiteral("Invoice");

        // Below the current row when it is in the upper half, else above it.
        if (row >= 0) {
            const QRect cell = grdDataGrid->visualRect(m_model->index(row, LineCol::ProductCode));
            const QPoint rowTop = grdDataGrid->viewport()->mapTo(this, cell.topLeft());
            const QPoint global = mapToGlobal(QPoint(grdDataGrid->x() + Twips::toPixels(50), rowTop.y()));
            // In a window 600 pixels high, a row at 200 lies in the upper half (300 > 200) and the
            // picker opens under it. For a row at 400 the picker's bottom edge meets the row's
            // top, so the row stays in view either way.
            int top = height() / 2 > rowTop.y() ? global.y() + cell.height() : global.y() - p->height();
            // A tall picker opened upwards can rise above the window. Once it is more than 150
            // twips over the window's top, it is put 150 twips below that top; the maximum in the
            // move then keeps it clear of the screen's upper edge.
            if (top < mapToGlobal(QPoint(0, 0)).y() - Twips::toPixels(150))
                top = mapToGlobal(QPoint(0, 0)).y() + Twips::toPixels(150);
            p->move(global.x(), std::max(top, Twips::toPixels(150)));
        }
        p->exec();
        if (!p->pbOK)
            return;
        // Without a line the row just past the last one is meant, and fillFromPicker gets that as
        // its target.
        m_lines->currentRow = row < 0 ? doc.lineCount() : row;
        const int noted = m_lines->currentRow;
        if (p->pbInvKey > 0) {
            // Only one row can wait for a stock check, and this line is about to take that place.
            // A check still due for another row therefore has to run first, or it would be lost.
            doc.runStockCheckWaitingElsewhere(m_lines->currentRow);
            // When the product is refused, the cursor goes back to the line the command started
            // from, and the document is neither recalculated nor marked changed from here.
            if (!m_lines->fillFromPicker(p->pbInvKey, p->pbColumn, p->pbLastPrice)) {
                setCurrentLine(noted);
                return;
            }
            // The stock check waits for the quantity the user types next.
            doc.stockCheckWaiting = m_lines->currentRow;
            m_lines->recalculate();
        }
        // Quantity is what the user enters next. The row is held to the last line, since
        // currentRow may stand one past it when no product was filled in.
        setCurrentLine(std::min(m_lines->currentRow, doc.lineCount() - 1), LineCol::Quantity);
        SetChanged(true);
        grdDataGrid->setFocus();
    } catch (const std::exception &e) {
        m_model->reload();
        Dialogs::MsgBox(what(e), Dialogs::Information, QStringLiteral("ShowProductList"));
    }
}

// Opens the item list, from which items can be added to this document. The button, the menu and F4
// all end here, so the enabled test also covers the two ways that do not press the button.
void Invoice::cmdProduct_Click()
{
    if (!cmdProduct->isEnabled())
        return;
    try {
        ProductListN w(this);
        w.pbRegim = pbRegim;
        const bool located = cmbWarehouse->isVisible();
        // A location is passed only while the warehouse box is on view; otherwise 0 and an empty
        // name go along.
        w.pbLocation = located ? documentLocation() : 0;
        w.pbLocationName = located ? cmbWarehouse->currentText() : QString();
        const int customer = int(doc.headerNumber(QStringLiteral("Customer")));
        w.pbInvoiceCustomer = customer > 0 ? customer : 0;
        // Whatever name the list asks for, the receiver is this editor, so the items arrive as
        // requests to its own AddItem.
        w.receiverFor = [this](const QString &) -> ItemReceiver * { return this; };
        w.exec();
        grdDataGrid->setFocus();
    } catch (const std::exception &e) {
        grdDataGrid->show();
        Dialogs::MsgBox(what(e));
    }
}

// scanWindow, when set, takes the place of the built-in scan window and gets the same editor and
// regim. F12 comes here without the button, hence the enabled test.
void Invoice::cmdScanbarcode_Click()
{
    if (!cmdScanbarcode->isEnabled())
        return;
    if (scanWindow)
        scanWindow(this, pbRegim);
    else
        scanIntoEditor(this, pbRegim);
}

// Carries out the line keys and says whether the key was one of them. True means the key is used
// up, even where the command had nothing to do, such as F12 in a document without lines.
bool Invoice::lineCommandKey(int key)
{
    switch (key) {
    case Qt::Key_F4:
        // With a pick list open, F4 only closes it and goes back to the grid; a second press opens
        // the item list.
        if (pickLists->anyOpen()) {
            pickLists->hideAll();
            grdDataGrid->setFocus();
        } else {
            cmdProduct_Click();
        }
        return true;
    case Qt::Key_F6:
        cmdInsert_Click();
        return true;
    case Qt::Key_F7:
        cmdFind_Click();
        return true;
    case Qt::Key_F8:
        cmdDelete_Click();
        return true;
    case Qt::Key_F12:
        if (doc.lineCount() > 0 && grdDataGrid->isVisible()) {
            pickLists->cmdDigits->hide();
            // The scan starts from the Item column of the current line, because AddItem takes its
            // starting row from the current cell.
            setCurrentLine(std::max(0, currentLine()), LineCol::ProductCode);
            grdDataGrid->setFocus();
            cmdScanbarcode_Click();
        }
        return true;
    default:
        return false;
    }
}

// ---- line commands ------------------------------------------------------------------

void Invoice::cmdAdd_Click()
{
    // Closes the cell being typed in first, so that its value goes to its own line before rows are
    // added. The insert and delete commands do the same for the same reason.
    CellEditing::commitOpenEditor(grdDataGrid);
    if (!cmdAdd->isVisible() || !grdDataGrid->isVisible())
        return;
    try {
        const int row = m_lines->addRow();
        setCurrentLine(row, LineCol::ProductCode);
        SetChanged(true);
        grdDataGrid->setFocus();
    } catch (const std::exception &e) {
        Dialogs::MsgBox(what(e));
    }
}

// Inserts a line at the current one. Painting is off between the change and the cursor's move, so
// the half-way state does not show; the handler turns it on again, as a grid left without updates
// would look frozen.
void Invoice::cmdInsert_Click()
{
    CellEditing::commitOpenEditor(grdDataGrid);
    if (!grdDataGrid->isVisible())
        return;
    try {
        grdDataGrid->setUpdatesEnabled(false);
        const int row = m_lines->insertRow(currentLine());
        setCurrentLine(row);
        grdDataGrid->setUpdatesEnabled(true);
        SetChanged(true);
    } catch (const std::exception &e) {
        grdDataGrid->setUpdatesEnabled(true);
        Dialogs::MsgBox(what(e), Dialogs::Critical, QStringLiteral("Invoice "));
    }
}

void Invoice::cmdDelete_Click()
{
    CellEditing::commitOpenEditor(grdDataGrid);
    if (doc.lineCount() == 0 || !grdDataGrid->isVisible())
        return;
    try {
        // A negative row means nothing was deleted, and the grid and pad stay as they are.
        // Otherwise it is the row for the cursor to go to.
        const int row = m_lines->deleteRow(currentLine());
        if (row < 0)
            return;
        grdDataGrid->setUpdatesEnabled(false);
        setCurrentLine(row);
        grdDataGrid->setUpdatesEnabled(true);
        grdDataGrid->setFocus();
        // The pad and its button belong to a cell of the line that has just gone, so both are put
        // away.
        pickLists->cmdDigits->hide();
        pickLists->frmDigit->hide();
    } catch (const std::exception &e) {
        grdDataGrid->setUpdatesEnabled(true);
        m_model->reload();
        pickLists->cmdDigits->hide();
        pickLists->frmDigit->hide();
        doc.reacting = true;
        Dialogs::MsgBox(what(e), Dialogs::Critical, QStringLiteral("Invoice Delete"));
    }
}

// Asks for a text and moves to a matching line. A cancelled prompt and a blank text both end it
// quietly. findRow is given the current line to search from; no match gives a beep and leaves the
// cursor in place.
void Invoice::cmdFind_Click()
{
    const FindPrompt::Result f = FindPrompt::ask(this);
    if (!f.mbFind || f.mbSearch.trimmed().isEmpty())
        return;
    try {
        const int row = m_lines->findRow(f.mbSearch, f.exact, currentLine());
        if (row < 0) {
            QApplication::beep();
            return;
        }
        setCurrentLine(row);
        grdDataGrid->setFocus();
    } catch (const std::exception &e) {
        QGuiApplication::restoreOverrideCursor();
        Dialogs::MsgBox(what(e));
    }
}

// ---- cell buttons and pick lists --------------------------------------------------------

void Invoice::cellButtonClicked(int row, int column)
{
    const std::optional<DocumentKind> documentKind = documentKindFromName(pbRegim);
    try {
        if (row < 0 || row >= doc.lineCount())
            return;
        // listChosen works on the current line, so the clicked row has to become current before a
        // list opens.
        setCurrentLine(row, column);
        // The cell in window coordinates; a column the layout hides lends the
        // row its height and the Item column its place.
        const bool shown = !grdDataGrid->isColumnHidden(column);
        const int x = grdDataGrid->columnViewportPosition(shown ? column : int(LineCol::ProductCode));
        const int width = shown ? grdDataGrid->columnWidth(column) : grdDataGrid->columnWidth(LineCol::ProductCode);
        const QRect cell(x, grdDataGrid->rowViewportPosition(row), width, grdDataGrid->rowHeight(row));
        const QPoint at = grdDataGrid->viewport()->mapTo(this, cell.topLeft());
        const int rowHeight = cell.height();
        const int key = int(number(doc.lineValue(row, QStringLiteral("ProductKey"))));
        const int invKey = documentKind == DocumentKind::Order ? 0 : pbInvKey;
        // The usual place for a list: right under the cell, as wide as the cell and five rows
        // high. With rows of 20 pixels that is 100 pixels.
        const QRect under(at.x(), at.y() + rowHeight, cell.width(), 5 * rowHeight);
        PickList entries;
        switch (column) {
        case LineCol::ProductCode:
        case LineCol::Description:
            ShowProductList();
            grdDataGrid->setFocus();
            break;
        case LineCol::Taxable:
            pickLists->open(pickLists->List1,
                            QRect(at.x(), at.y() + rowHeight, cell.width() + Twips::toPixels(200), 3 * rowHeight));
            // Entry 1 stands for N in either case, entry 0 for everything else, so a line with no
            // value yet starts on entry 0.
            pickLists->List1->setCurrentRow(
                doc.lineValue(row, QStringLiteral("Taxable")).toString().compare(QLatin1String("N"), Qt::CaseInsensitive) == 0 ? 1 : 0);
            break;
        case LineCol::Serial:
            // Serials, locations, vendors and warranties are looked up by product, so a line
            // without one opens nothing.
            if (key <= 0)
                break;
            Module1::FillSerialList(entries, key, m_lines->serialLocation(row), doc.rsD, invKey);
            doc.moveTo(row);
            LinePickLists::fill(pickLists->ListSerial, entries);
            pickLists->open(pickLists->ListSerial, under);
            break;
        case LineCol::Location:
        case LineCol::Vendor: {
            if (key <= 0)
                break;
            QListWidget *list = column == LineCol::Location ? pickLists->ListWarehouse : pickLists->ListVendor;
            if (column == LineCol::Location)
                Module1::FillLocationStockList(entries, key, OnlyStockedLocations);
            else
                Module1::FillVendorStockList(entries, key);
            LinePickLists::fill(list, entries);
            pickLists->open(list, QRect(at.x() - Twips::toPixels(900), at.y() + rowHeight,
                                        cell.width() + Twips::toPixels(1200), 5 * rowHeight));
            LinePickLists::selectByKey(list, int(number(doc.lineValue(
                                                   row, column == LineCol::Location ? QStringLiteral("Warehouse")
                                                                                    : QStringLiteral("VendorK")))));
            break;
        }
        case LineCol::Warranty: {
            if (key <= 0)
                break;
            Module1::FillWarrantyList(entries, key, m_lines->serialLocation(row), doc.rsD, invKey);
            // Warranty dates found for the product are offered as a list. With none, the user
            // picks a day in the calendar, which starts on the line's date or on today.
            if (entries.count() > 0) {
                LinePickLists::fill(pickLists->ListWarranty, entries);
                pickLists->open(pickLists->ListWarranty, under);
            } else {
                Calendar c(this);
                const QVariant w = doc.lineValue(row, QStringLiteral("Warranty"));
                c.setTekDate(w.isNull() ? QVariant(QDate::currentDate()) : w);
                c.move(mapToGlobal(QPoint(at.x() - Twips::toPixels(1800), at.y() + rowHeight + Twips::toPixels(600))));
                c.exec();
                // The same day chosen again writes nothing. A new one is stored with the time
                // 00:00.
                if (c.flag && (w.isNull() || w.toDate() != c.TekDate())) {
                    doc.setLineValue(row, QStringLiteral("Warranty"), QDateTime(c.TekDate(), QTime(0, 0)));
                    m_model->reload();
                }
            }
            break;
        }
        case LineCol::AllocStatus:
            if (documentKind != DocumentKind::Order)
                break;
            pickLists->open(pickLists->ListAllocated,
                            QRect(at.x(), at.y() + rowHeight, cell.width() + Twips::toPixels(200), 5 * rowHeight));
            break;
        default:
            break;
        }
        SetChanged(true);
    } catch (const std::exception &e) {
        Dialogs::MsgBox(what(e), Dialogs::Critical, QStringLiteral("Invoice DataGrid_ButtonClick"));
    }
}

// Applies the entry chosen in a pick list to the current line through the matching rule, then
// hides the list and reloads the grid. The list's address tells which column is meant. On an error
// the grid is reloaded too, so it shows what the document really holds.
void Invoice::listChosen(QListWidget *list, int entry)
{
    const int row = currentLine();
    if (row < 0 || entry < 0)
        return;
    QString title = QStringLiteral("Invoice ");
    try {
        const QString text = list->item(entry)->text();
        const QVariant data = list->item(entry)->data(Qt::UserRole);
        if (list == pickLists->List1) {
            m_lines->chooseTaxable(row, entry);
        } else if (list == pickLists->ListSerial) {
            m_lines->chooseSerial(row, text);
        } else if (list == pickLists->ListWarranty) {
            title = QStringLiteral("Invoice ListWarranty");
            list->hide();
            m_lines->chooseWarranty(row, text);
        } else if (list == pickLists->ListWarehouse) {
            title = QStringLiteral("Invoice ListWarehouse");
            if (entry == 0) {
                // A new location, then the list of every active location.
                list->hide();
                frmWarehouse editor(this);
                editor.pbKey = -1;
                editor.pbNew = true;
                editor.pbOK = false;
                // When the form does not load it is not shown either, and pbOK stays false. That
                // ends like a cancel: the line keeps its warehouse.
                if (editor.Form_Load())
                    editor.exec();
                if (!editor.pbOK) {
                    grdDataGrid->setFocus();
                    return;
                }
                // The list is filled again so that it includes the new location, whose key then
                // goes to the line.
                Module1::FillWarehousePickList(list);
                if (editor.pbKey > 0)
                    m_lines->chooseWarehouse(row, editor.pbKey);
            } else if (entry == 1) {
                // Entry 1 gives the line no new warehouse; the list's mark goes back to the one
                // the line has.
                LinePickLists::selectByKey(list, int(number(doc.lineValue(row, QStringLiteral("Warehouse")))));
                doc.SetChanged(true);
            } else {
                // From entry 2 on, the entry's data is the warehouse key.
                m_lines->chooseWarehouse(row, data.toInt());
            }
        } else if (list == pickLists->ListVendor) {
            title = QStringLiteral("Invoice ListVendor");
            m_lines->chooseVendor(row, entry, data.toInt());
        } else if (list == pickLists->ListAllocated) {
            // Hidden before the rule runs, because the rule may ask for an invoice number and the
            // list would stand open behind that prompt. The prompt is passed in as a function, so
            // it appears only when the rule calls it.
            list->hide();
            m_lines->chooseAllocated(row, text, [] {
                return Dialogs::InputBox(QStringLiteral("Enter the number of invoice with this product"));
            });
        }
        list->hide();
        setCurrentLine(row);
        if (grdDataGrid->isVisible())
            grdDataGrid->setFocus();
    } catch (const std::exception &e) {
        list->hide();
        m_model->reload();
        Dialogs::MsgBox(what(e), Dialogs::Critical, title);
    }
}

// Puts the cursor back on the cell a serial or location list belonged to. The grid takes the focus
// only when no other list is open, so a list opened in place of this one keeps the keyboard.
void Invoice::listClosed(QListWidget *list)
{
    const int row = currentLine();
    if (list == pickLists->ListSerial && row >= 0)
        setCurrentLine(row, LineCol::Serial);
    else if (list == pickLists->ListWarehouse && row >= 0)
        setCurrentLine(row, LineCol::Location);
    if (grdDataGrid->isVisible() && !pickLists->anyOpen())
        grdDataGrid->setFocus();
}

// ---- digit pad -------------------------------------------------------------------------------

void Invoice::placeDigitButton()
{
    if (!pickLists)
        return;
    const QModelIndex i = grdDataGrid->currentIndex();
    const bool padCell = i.isValid() && (i.column() == LineCol::Quantity || i.column() == LineCol::Price)
        && grdDataGrid->isVisible();
    if (!padCell) {
        pickLists->cmdDigits->hide();
        return;
    }
    const QRect cell = grdDataGrid->visualRect(i);
    const QPoint at = grdDataGrid->viewport()->mapTo(this, cell.topLeft());
    // The button is 6 pixels wider than it is high: a row of 24 pixels gives 30 by 24.
    pickLists->cmdDigits->setGeometry(at.x(), at.y(), cell.height() + 6, cell.height());
    pickLists->cmdDigits->show();
    pickLists->cmdDigits->raise();
}

// Opens the digit pad, or closes it when it is open. Opening starts a new entry. Closing
// recalculates only if a key was pressed, since the keys write to the line without working out its
// totals.
void Invoice::cmdDigits_Click()
{
    QFrame *pad = pickLists->frmDigit;
    if (!pad->isVisible()) {
        const QRect b = pickLists->cmdDigits->geometry();
        int y = b.bottom() + 1;
        // The pad goes under the button if it fits. With the button at 500 and 24 high, y is 524;
        // a pad of 200 would end at 724, so in a window 700 high it moves up to 300.
        if (y + pad->height() > height())
            y = b.top() - pad->height();
        pad->move(std::min(b.left(), width() - pad->width()), y);
        pad->show();
        pad->raise();
        m_lines->pad.open();
        pickLists->setPadOpenColour(true);
        return;
    }
    pad->hide();
    pickLists->setPadOpenColour(false);
    if (m_lines->pad.typedFlag) {
        m_lines->pad.typedFlag = false;
        m_lines->recalculate();
    }
    grdDataGrid->setFocus();
    setCurrentLine(currentLine());
    placeDigitButton();
    m_lines->pad.typed.clear();
}

// One key of the pad. press returns the number entered so far, and it is written to the current
// cell at once, so the line follows each key. The recalculation waits until the pad is closed.
void Invoice::cmdDig_Click(int index)
{
    const QModelIndex i = grdDataGrid->currentIndex();
    if (!i.isValid())
        return;
    try {
        const double value = m_lines->pad.press(index);
        m_lines->padWrite(i.row(), i.column(), value, documentLocation());
        m_lines->pad.typedFlag = true;
        SetChanged(true);
        m_model->reload();
        // The reload can drop the current cell, and the next key needs it. The row and column kept
        // in i are plain numbers and can still be read after the reload.
        grdDataGrid->setCurrentIndex(m_model->index(i.row(), i.column()));
    } catch (const std::exception &e) {
        Dialogs::MsgBox(what(e), Dialogs::Critical, QStringLiteral("Invoice "));
    }
}

// Ends the entry. Unlike closing the pad with its button, this recalculates whether or not a key
// was pressed; typedFlag is cleared so that the next closing does not do it again.
void Invoice::cmdDigOK_Click()
{
    pickLists->setPadOpenColour(false);
    pickLists->frmDigit->hide();
    m_lines->pad.typedFlag = false;
    m_lines->recalculate();
    grdDataGrid->setFocus();
    setCurrentLine(currentLine());
}
