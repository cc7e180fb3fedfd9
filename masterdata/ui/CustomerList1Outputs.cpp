// The output commands of the master record list: statements, column
// options, the new purchase order, the cell copy, the new-document buttons,
// the grid's right-click menu and the window's saved place.
#include "masterdata/ui/CustomerList1.h"

#include "core/Module1.h"
#include "core/Twips.h"
#include "core/CommandRegistry.h"
#include "core/CommandRights.h"
#include "database/RecordsetModel.h"
#include "core/AppContext.h"
#include "masterdata/MasterReports.h"
#include "masterdata/ui/CustomData.h"
#include "platform/Dialogs.h"
#include "platform/UserStore.h"
#include "templates/store/TemplateStore.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <algorithm>
#include <exception>

namespace {

// The command that opens the layout designer on the customer statement.


}

// Keeps one set of window openers for all list windows and hands it out by reference, so a
// replaced entry takes effect everywhere at the next call. The static is built on the first call.
// Its first two entries start empty, so a caller has to test such an entry before calling it, as
// cmdStatement_Click does with statementDialog.
CustomerList1::OutputWindows &CustomerList1::outputWindows()
{
    static OutputWindows w{{}, {}, PreviewOutput::templatePreview, PreviewOutput::fixedPreview,
                           [](const QString &title, const QString &html, QWidget *owner) {
                               // The view lives on the stack and exec() runs its own event loop,
                               // so this opener returns only after the window is closed.
                               ReportView view(title, html, owner);
                               view.exec();
                           }};
    return w;
}

// Adds the four new-document buttons and connects the output commands. The button strip, the grid
// and the other buttons must exist already, because they are used here without a test. Call it
// once per window: a second call would add a second set of buttons and make each click run its
// command twice.
void CustomerList1::setupOutputCommands()
{
    // The strip becomes the parent and so deletes the buttons. In a dialog a push button is
    // auto-default and could be pressed by Enter; that is switched off here.
    const auto button = [this](const char *name, const QString &text, const QString &tip) {
        auto *b = new QPushButton(text, picButtons);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        b->setAutoDefault(false);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        return b;
    };
    // The ampersand sets the Alt key letter and is placed to keep the letters apart: "Customer
    // Pay&ment" answers to Alt+M, "Point o&f Sale" to Alt+F.
    cmdSalesReceipt = button("cmdSalesReceipt", QStringLiteral("&Sales Receipt"), QString());
    cmdWOrder = button("cmdWOrder", QStringLiteral("&Work Order"), QStringLiteral("New Work Order, F12"));
    cmdNewPayment = button("cmdNewPayment", QStringLiteral("Customer Pay&ment"), QStringLiteral("New Customer Payment"));
    cmdPointofSale = button("cmdPointofSale", QStringLiteral("Point o&f Sale"), QString());
    // They close the second row of the button strip, on its right.
    if (auto *strip = qobject_cast<QBoxLayout *>(picButtons->layout()); strip && strip->count() > 1)
        if (QLayout *row = strip->itemAt(1)->layout())
            for (QPushButton *b : {cmdSalesReceipt, cmdWOrder, cmdNewPayment, cmdPointofSale})
                row->addWidget(b);
    connect(cmdSalesReceipt, &QPushButton::clicked, this, &CustomerList1::cmdSalesReceipt_Click);
    connect(cmdWOrder, &QPushButton::clicked, this, &CustomerList1::cmdWOrder_Click);
    connect(cmdNewPayment, &QPushButton::clicked, this, &CustomerList1::cmdNewPayment_Click);
    connect(cmdPointofSale, &QPushButton::clicked, this, &CustomerList1::cmdPointofSale_Click);
    connect(cmdStatement, &QPushButton::clicked, this, &CustomerList1::cmdStatement_Click);
    connect(cmdTemplate, &QPushButton::clicked, this, &CustomerList1::cmdTemplate_Click);
    connect(cmdNewPO, &QPushButton::clicked, this, &CustomerList1::cmdNewPO_Click);

    // Keys pressed on these buttons are keys of the grid (F5, F7, F8).
    for (QPushButton *b : {cmdNew, cmdEdit, cmdDelete, cmdFind, cmdFilter, cmdRefresh, cmdCustomerData, cmdSelect, cmdOptions,
                           cmdHelp, cmdFirst, cmdPrevious, cmdNext, cmdLast, cmdPrint, cmdPrint2, cmdStatement, cmdPrintLabel})
        b->installEventFilter(this);
    // Under this policy a right click arrives as a QContextMenuEvent; the
    // customContextMenuRequested signal is not sent.
    DataGrid1->setContextMenuPolicy(Qt::DefaultContextMenu);
    updateOutputCommands();
}

// Works out the enabled state afresh from the registry and the user's rights and keeps nothing
// between calls. It has to run again when the list kind, the rights or the registered commands
// change.
void CustomerList1::updateOutputCommands()
{
    CommandRegistry &registry = CommandRegistry::instance();
    cmdStatement->setEnabled(true);
    // cmdTemplate_Click builds the same name to find the command, so both places must change
    // together.
    cmdTemplate->setEnabled(registry.hasCommand(QStringLiteral("frmListOptions:") + list.listName()));
    // A new purchase order, with its vendor prices, only for users who may make one.
    cmdNewPO->setEnabled(registry.hasEditor(QStringLiteral("POrder"))
                         && CommandRights::listCommandAllowed(regim, QStringLiteral("cmdNewPO_Click")));
    cmdOptions->setEnabled(registry.hasCommand(statementOptionsCommand(regim)));
    // A button needs both answers: the command is available, and this user is permitted to run it.
    const auto newDocument = [&](QPushButton *b, const char *command) {
        b->setEnabled(registry.isAvailable(QLatin1String(command)) && CommandRegistry::permitted(QLatin1String(command)));
    };
    // The command names differ from the button names: cmdWOrder runs cmdNewManufacture and
    // cmdPointofSale runs cmdPOS. They must equal the names in the click methods below, or a
    // button would be enabled for one command and run another.
    newDocument(cmdSalesReceipt, "cmdSaleReceipt");
    newDocument(cmdWOrder, "cmdNewManufacture");
    newDocument(cmdNewPayment, "cmdNewPayment");
    newDocument(cmdPointofSale, "cmdPOS");
}

QList<int> CustomerList1::commandRows() const
{
    // All rows are fetched first so that the row count passed on covers the complete list. Callers
    // skip negative row numbers in the result.
    m_model->fetchAll();
    return MasterData::commandRows(m_selected, currentRow(), m_model->rowCount());
}

// ---- statements -------------------------------------------------------------------------

void CustomerList1::cmdStatement_Click()
{
    if (!list.isParty())
        return;
    try {
        // Read before the dialog opens, because the non-customer branch returns to this row. It is
        // negative when no row is current, and the dialog then gets an empty company name.
        const int current = currentRow();
        const QString company = current >= 0 ? Module1::NzText(m_model->value(current, QStringLiteral("CompanyName"))).toString() : QString();
        if (!outputWindows().statementDialog) {
            Dialogs::MsgBox(QStringLiteral("The statement page is not available in this program."), Dialogs::Exclamation);
            return;
        }
        // An empty condition in the result ends the command without a preview.
        const FilterResult period = outputWindows().statementDialog(this, company);
        if (period.condition.isEmpty() || m_model->rowCount() == 0)
            return;
        const QList<int> rows = commandRows();
        // Rows are turned into keys and names through the callables, and the quantity is a
        // constant 1.0 for any row asked about.
        const MasterData::PrintKeys keys = MasterData::printKeys(
            rows, [this](int r) { return qint32(list.keyOfRow(r)); },
            [this](int r) { return Module1::NzText(m_model->value(r, QStringLiteral("FullName"))).toString(); },
            [](int) { return 1.0; });
        PreviewRequest request;
        request.PrintKeys = keys.keys;
        request.PrintNumbers = keys.numbers;
        request.pbDateFrom = period.dateFrom;
        request.pbDateTo = period.dateTo;
        request.owner = this;
        // Customers go through the template preview under a fixed report name and with quantities.
        // Other parties go through the fixed preview, which gets the list kind as its name.
        if (regim == QLatin1String("Customer")) {
            request.PrintQuantities = keys.quantities;
            // The list stays on the last chosen row.
            for (auto it = rows.crbegin(); it != rows.crend(); ++it)
                if (*it >= 0) {
                    // The search runs from the end and passes over negative entries: for rows 4,
                    // 7, -1 the list stops on row 7.
                    setCurrentRow(*it);
                    break;
                }
            Templates::ensureStatementTemplate();
            request.pbRegim = QStringLiteral("Customer statement");
            outputWindows().templatePreview(request);
        } else {
            setCurrentRow(current);
            request.pbRegim = regim;
            outputWindows().fixedPreview(request);
        }
    } catch (const std::exception &e) {
        // Qt does not support exceptions that leave a slot, so a failure in the dialog, the data
        // or the preview ends here as a message.
        showError(QString::fromUtf8(e.what()));
    }
}

// ---- options ------------------------------------------------------------------------------

void CustomerList1::cmdTemplate_Click()
{
    if (list.isReference())
        return;
    try {
        const auto options = CommandRegistry::instance().command(QStringLiteral("frmListOptions:") + list.listName());
        if (!options)
            return;
        // Widths are saved before the dialog because they are loaded again once the columns have
        // been rebuilt. Without this, widths dragged since the last save would be lost.
        saveWidths();
        // Remembers which columns were hidden, to find the newly shown one afterwards. With
        // columns 1 and 3 hidden before and only 3 hidden now, the grid scrolls to column 1.
        QList<bool> hiddenBefore;
        for (int c = 0; c < m_model->columnCount(); ++c)
            hiddenBefore << DataGrid1->isColumnHidden(c);
        // The steps below read the template again, so the choices must be stored by the time this
        // call returns.
        options();
        // The screen template again, then the user's widths.
        list.rereadScreenTemplate();
        // Painting is held back while columns and widths change, so the half-built layout is not
        // seen.
        DataGrid1->setUpdatesEnabled(false);
        applyColumns(list.screenTemplate());
        Module1::LoadGridColumnWidths(DataGrid1, list.listName() + QStringLiteral("List"));
        DataGrid1->setUpdatesEnabled(true);
        // A column just ticked is brought into view, rather than left beyond
        // the right edge where it looks as if it were not shown.
        for (int c = 0; c < hiddenBefore.size() && c < m_model->columnCount(); ++c)
            if (hiddenBefore.at(c) && !DataGrid1->isColumnHidden(c)) {
                // With no current row, -1 becomes row 0 to give a usable index. Only the first
                // newly shown column is scrolled to.
                DataGrid1->scrollTo(m_model->index(std::max(currentRow(), 0), c), QAbstractItemView::EnsureVisible);
                break;
            }
    } catch (const std::exception &e) {
        // An exception may come while painting is off; without this line the grid would stay
        // frozen.
        DataGrid1->setUpdatesEnabled(true);
        showError(QString::fromUtf8(e.what()));
    }
}

// ---- new purchase order --------------------------------------------------------------------

void CustomerList1::cmdNewPO_Click()
{
    // The right is tested here as well as for the button, so a call that comes another way is
    // refused too.
    if (!list.isItem() || m_model->rowCount() == 0 || !CommandRights::listCommandAllowed(regim, QStringLiteral("cmdNewPO_Click")))
        return;
    const auto opener = CommandRegistry::instance().editor<POrderRequest>();
    if (!opener)
        return;
    try {
        const QList<int> rows = commandRows();
        QList<int> keys;
        for (int r : rows)
            if (r >= 0)
                keys << list.keyOfRow(r);
        // The vendor and the lines are worked out from the item keys before the editor opens, so
        // an error here leaves no half-filled order window.
        const MasterData::NewOrder order = MasterData::newPurchaseOrder(keys);
        POrderRequest request;
        request.pbRegim = QStringLiteral("POrder");
        // Key -1 together with pbNew asks for a new order instead of an existing one.
        request.key = -1;
        request.pbNew = true;
        request.party = order.vendor;
        request.pbSelectedItems = true;
        // The three lists run in parallel: the key, name and quantity at index 1 all belong to the
        // second line. Add to all three or to none.
        for (const MasterData::OrderLine &line : order.lines) {
            request.itemKeys << line.key;
            request.itemNames << line.name;
            request.itemQuantities << line.quantity;
        }
        request.owner = this;
        for (auto it = rows.crbegin(); it != rows.crend(); ++it)
            if (*it >= 0) {
                setCurrentRow(*it);
                break;
            }
        opener(request);
        DataGrid1->viewport()->update();
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
}

// ---- copy and new documents ------------------------------------------------------------------

void CustomerList1::mnuCopyCustomersEmail()
{
    // Runs the ordinary copy; nothing here is special to e-mail addresses.
    mnuCopy_Click();
}

namespace {

// Passes the name to the shell of the current application context, so these buttons need no
// document code of their own.
void runMainCommand(const char *command)
{
    AppContext::current().shell.runCommand(QString::fromLatin1(command));
}

}

void CustomerList1::cmdSalesReceipt_Click() { runMainCommand("cmdSaleReceipt"); }
void CustomerList1::cmdWOrder_Click() { runMainCommand("cmdNewManufacture"); }
void CustomerList1::cmdNewPayment_Click() { runMainCommand("cmdNewPayment"); }
void CustomerList1::cmdPointofSale_Click() { runMainCommand("cmdPOS"); }

// ---- the window's place ---------------------------------------------------------------------

void CustomerList1::savePlace()
{
    // Without a kind there is no list to save for, and a minimized window has no useful place;
    // saving it could bring the window back out of sight.
    if (regim.isEmpty() || isMinimized())
        return;
    try {
        const QString n = list.listName();
        // Each setting is named by the list name plus the suffix, so every list keeps its own
        // place. Values are stored in twips, 1440 to the inch: at 96 dots per inch 100 pixels make
        // 1500. Code that reads them must convert back.
        const auto save = [&](const char *key, int pixels) {
            UserStore::SaveSetting(QStringLiteral("Settings"), n + QLatin1String(key), QString::number(Twips::fromPixels(pixels)));
        };
        // In Qt x() and y() include the window frame while width() and height() leave it out.
        // Restoring therefore fits move() and resize(), not setGeometry().
        save("Left", x());
        save("Top", y());
        save("Width", width());
        save("Height", height());
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Exclamation, QStringLiteral("List"));
    }
}
