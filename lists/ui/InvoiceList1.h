#pragma once

class AppContext;
class CommandRegistry;

#include "core/DocumentKind.h"
#include "lists/DocumentList.h"
#include "lists/ListColumns.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QTableView;
class ListModel;

// The document list window of one kind, embedded in the main window's
// panel: a read-only grid of the kind's documents with the button bar, the
// quick keyword filter and the navigator.
class InvoiceList1 : public QWidget
{
    Q_OBJECT
public:
    // The button bar: left edge of the first button, gap between buttons.
    static constexpr int barLeftTwips = 10;
    static constexpr int barGapTwips = 80;
    explicit InvoiceList1(QWidget *parent = nullptr);
    ~InvoiceList1() override;

    QString regim;
    int pbInvKey = -1;
    bool pbNew = false;
    QString pbInvNomer;
    int pbCustomer = 0;
    bool pbNeedSave = false;
    bool pbSelect = false;
    QString tekzap;

    QWidget *picButtons;
    QTableView *DataGrid1;
    QComboBox *cmbQuickFilter;
    QFrame *pctNavigator;
    QPushButton *cmdFirst, *cmdPrevious, *cmdNext, *cmdLast;
    QLabel *lblRecord;
    QPushButton *button(const QString &name) const { return m_buttons.value(name); }

    DocumentList &list() { return m_list; }
    int currentRow() const;

    // The search results window of a paged list ("Show in separate form"):
    // shows the page table's rows that meet the condition, in the list's
    // order. Unset, the box is not offered and the list's own pages show
    // the matches.
    using SearchResults = std::function<void(InvoiceList1 *list, const SqlCondition &condition)>;
    static SearchResults &searchResultsWindow();
    // Shows the invoices a conversion made (the template preview; tests
    // replace it).
    using BatchPreview = std::function<void(InvoiceList1 *list, const QList<qint32> &keys, const QStringList &numbers)>;
    static BatchPreview &invoicePreview();
    // The batch print's template preview, not waited for (tests replace it).
    using BatchPrint = std::function<void(InvoiceList1 *list, const QList<qint32> &keys, const QStringList &numbers)>;
    static BatchPrint &batchPrintPreview();

    ListModel *model() const { return m_model; }
    // Whether View has an editor's preview for this kind.
    bool viewAvailable() const;
    bool loaded() const { return m_loaded; }
    // Whether the kind's bar shows the button when every right is granted.
    bool kindShows(const QString &button) const;

    // Whether the main window's sort check is set (descending); the load sets
    // it from SortOrder. Without a main window the list keeps its own.
    static bool sortDescending();
    static void setSortCheck(bool descending);

public slots:
    bool Form_Load();
    void captionConvertButton();
    void Form_Show();
    void Form_Activate();
    // The kind's New button and Delete shown exactly when the user logged in
    // may use them (every right counts as granted for the administrator).
    void applyRights();
    void cmdRefresh_Click();
    // Documents of a kind were saved, deleted or converted elsewhere: a
    // loaded list of that kind reloads and stays on the document it was on.
    void documentsChanged(const QString &kind);
    void documentAdded(const QString &kind, qint64 key);
    void cmdFilter_Click();
    void mnuSorting_Click();
    void DataGrid1_HeadClick(int column);
    void SortMenu(int) {}
    void cmdNew_Click();
    void cmdNewManufacture_Click();
    void cmdEdit_Click();
    void cmdDelete_Click();
    // Deletes the document of the current row after asking (the kind's delete command).
    void deleteCurrentRow();
    // Select (F5): adds the current row to the rows picked for printing and
    // converting and moves on, or takes an already picked row out again.
    void cmdSelect_Click();
    // The picked rows, in the order they were picked.
    const QList<int> &selectedRows() const { return m_selection; }
    // Balance: the customer or vendor popup of the current row's document.
    void cmdCustomerData_Click();
    // Copy address: the current row's customer, name to e-mail, on the clipboard.
    void mnuCopyCustomersInfo();
    // Copy: the current cell's text on the clipboard (nothing from the first column).
    void mnuCopyCustomersEmail();
    // Point of sale, then the list reloads.
    void cmdPOS_Click();
    // Starts the separate web-store import program of the program folder.
    void cmdEcommerce_Click();
    // Convert: invoices from the picked sales orders, or payments in full of
    // the picked invoices or purchase orders; then the list reloads.
    void cmdInvoice_Click();
    void PaySelectedInvoices();
    void PaySelectedPOrders();
    void cmdFind_Click();
    // Print List: the rows of the list, reloaded as the filter and sort
    // leave them, as a report in the preview window.
    void cmdPrint_Click();
    // Print selected (F3): every picked document (the current one when none
    // is picked), in the order picked, in a template preview of its own; the
    // picks are used up.
    void cmdBatchPrint_Click();
    // View: the current document through its own editor's preview, the
    // editor never shown.
    void cmdViewInv_Click();
    void PreviewCurrentDocument();
    void cmdFirst_Click();
    void cmdPrevious_Click();
    void cmdNext_Click();
    void cmdLast_Click();
    void cmdTemplate_Click();
    // The kind's print settings (the point-of-sale options for sales receipts).
    void cmdOptions_Click();
    // True when a routine the main window's per-list menu runs can run now.
    Q_INVOKABLE bool commandAvailable(const QString &routine) const;
    void cmbQuickFilter_Click();
    // Import from QuickBooks: the import dialog in the mode of the list's kind
    // (none for kinds the package has no documents of), then the list again.
    void mnuImportQB_Click();
    // The sales-order list's import of a marketplace sales-history file
    // (SalesHistoryImport), then the list again.
    void mnuImport_Click();
    static QString importMode(const QString &kind);
    // Export to QuickBooks: the export dialog for the list's kind with the
    // list's condition (filter, quick filter and kind condition); nothing for
    // kinds the package takes no documents of.
    void ExportQB();
    static QString exportKind(const QString &kind);
    void FillKeywords();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The kind of regim (none for a name that is no document kind).
    std::optional<DocumentKind> documentKind() const { return documentKindFromName(regim); }
    // Whether the user logged in may add documents of the list's kind (its New right).
    bool mayAddDocuments() const;
    void layoutBar();
    void setUpColumns(ListColumns::RuleSet set);
    void applyColumnOptions();
    void applyColumnOptions(const QVariant &options);
    QVariant readColumnOptions();
    void showColumns();
    void placeNavigator();
    void rowLabel();
    // The commands on the current row are enabled while the list shows
    // rows, each as its kind allows; the navigator's moves only where there
    // is a row to move to (a paged list fetches a page at every move).
    void enableRowCommands();
    bool checkConnection(const QString &title);
    bool openEditor(bool isNew);
    bool posAvailable() const;
    bool invoicesFromSelectedOrders();
    void payForSelected(const QString &question);
    // The picked rows, or the current row alone when none is picked.
    QList<int> rowsToConvert();
    void saveState();

    DocumentList m_list;
    ListModel *m_model;
    QList<ListColumns::Column> m_columns;
    QHash<QString, QPushButton *> m_buttons;
    // The bar buttons this window runs; the others are shown disabled.
    QSet<QString> m_handled;
    bool m_loaded = false;
    bool m_stateSaved = false;
    QList<int> m_selection;
};

// Registers the document list window with the main window's command registry.
void registerListsCommands(CommandRegistry &registry, AppContext &context);
