#pragma once

#include "masterdata/MasterList.h"
#include "core/FilterResult.h"
#include "core/PreviewOutputs.h"

#include <QDate>
#include <QHash>
#include <QVariantList>
#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class RecordsetModel;

// The master record list of one kind (customers, vendors, items and the
// reference lists), embedded in the main window's list panel: a read-only
// grid with the command buttons above it and the navigator below. The
// rules (queries, columns, sort, filter, delete checks, merges) live in
// MasterData::MasterList.
class CustomerList1 : public QWidget
{
    Q_OBJECT
public:
    explicit CustomerList1(QWidget *parent = nullptr);
    ~CustomerList1() override;

    MasterData::MasterList list;
    QString &regim = list.regim;
    int &pbInvKey = list.pbInvKey;
    int &pbCustomer = list.pbCustomer;
    int &tekzap = list.tekzap;
    QString &pbInvNomer = list.pbInvNomer;
    bool &mbNeedSave = list.mbNeedSave;

    QTableView *DataGrid1;
    QWidget *picButtons;
    QPushButton *cmdNew, *cmdEdit, *cmdDelete, *cmdFind, *cmdPrint, *cmdFilter, *cmdCustomerData, *cmdSelect,
        *cmdPrintLabel, *cmdPrint2, *cmdStatement, *cmdOptions, *cmdTemplate, *cmdMulti, *cmdHelp, *cmdRefresh,
        *cmdNewPO, *cmdHierarch, *cmdProduct, *cmdViewInv;
    QComboBox *cmbGroup;
    QLineEdit *txtDepartment;
    QWidget *pctNavigator;
    QPushButton *cmdFirst, *cmdPrevious, *cmdNext, *cmdLast;
    QLabel *lblRecord;
    QPushButton *cmdSalesReceipt = nullptr, *cmdWOrder = nullptr, *cmdNewPayment = nullptr, *cmdPointofSale = nullptr;

    // The condition and dates a report's filter page chose.
    struct ReportFilter
    {
        QString condition;      // "?" for every value
        QVariantList params;
        QDate from, to;         // the page's saved dates (invalid: none)
    };
    // What the output commands open: the statement page and a report's page
    // of the filter dialog (the lists folder registers both), the previews
    // and the report window (tests replace them).
    struct OutputWindows
    {
        std::function<FilterResult(QWidget *owner, const QString &companyName)> statementDialog;
        // The filter page of a report; nothing when the user cancelled.
        std::function<std::optional<ReportFilter>(QWidget *owner, const QString &page)> reportFilter;
        std::function<bool(const PreviewRequest &)> templatePreview;
        std::function<bool(const PreviewRequest &)> fixedPreview;
        std::function<void(const QString &title, const QString &html, QWidget *owner)> report;
    };
    static OutputWindows &outputWindows();

    RecordsetModel *model() const { return m_model; }
    bool loaded() const { return m_loaded; }
    int currentRow() const;
    void setCurrentRow(int row);
    // The rows chosen with Select (F5), in the order they were chosen.
    QList<int> selectedRows() const { return m_selected; }

public slots:
    bool Form_Load();
    void Form_Activate();
    // New and Delete shown exactly when the user logged in may use them.
    void applyRights();
    void cmdRefresh_Click();
    void mnuSorting_Click();
    void DataGrid1_HeadClick(int column);
    void cmdFind_Click();
    void cmdFilter_Click();
    // " Template Options": the statement print settings of the kind (the
    // statement layout in the designer for customers).
    void cmdOptions_Click();
    static QString statementOptionsCommand(const QString &kind);
    void cmdSelect_Click();
    // Ctrl+click (one row) or Shift+click (from the current row) in the grid.
    void chooseByMouse(int row, bool range);
    void cmdNew_Click();
    void cmdEdit_Click();
    void cmdDelete_Click();
    // True when a routine the main window's per-list menu runs can run now:
    // its button is there and, for Edit and Delete, a row is current.
    Q_INVOKABLE bool commandAvailable(const QString &routine) const;
    void cmdMulti_Click();
    void cmdHierarch_Click();
    void cmdProduct_Click();
    void cmbGroup_Click();
    void ReplicateItem();
    void MergeCustomers();
    void MergeProducts();
    void cmdCustomerData_Click();
    void cmdPrint_Click();
    void cmdPrint2_Click();
    // Labels of the selected rows (CustomerListLabels.cpp).
    void cmdPrintLabel_Click();
    // "Bar&code": the label wizard for the current row.
    void cmdViewInv_Click();
    void mnuCopy_Click();
    // Import from QuickBooks: the import dialog in the list's mode, then the
    // list again. The items list passes "Item".
    void mnuImportQB_Click();
    static QString importMode(const QString &kind);
    // Export to QuickBooks: the export dialog for the list's kind ("Item" for
    // the items) with the list's filter, then the list again.
    void mnuExportQB_Click();
    // The table import of the customers, vendors or items: new and changed
    // rows from a CSV file, and changed or added rows from a spreadsheet
    // (CustomerListImport.cpp).
    void mnuImport_Click();
    void mnuUpdateXls();
    // The list's own files (CustomerListFiles.cpp): the CSV export, the
    // renaming of items from a CSV file, and the XML rowset files of the
    // table and of the assembly components.
    void mnuExport_Click();
    void UpdateItemCode();
    void mnuExportXML_Click();
    void mnuImportXML_Click();
    void mnuExportAssemblyXML_Click();
    void mnuImportAssemblyXML_Click();

    // Statements, column options, the new purchase order, the cell copy of
    // the main window's "Copy" and the new-document buttons.
    void cmdStatement_Click();
    void cmdTemplate_Click();
    void cmdNewPO_Click();
    void mnuCopyCustomersEmail();
    void cmdSalesReceipt_Click();
    void cmdWOrder_Click();
    void cmdNewPayment_Click();
    void cmdPointofSale_Click();
    void cmdFirst_Click();
    void cmdPrevious_Click();
    void cmdNext_Click();
    void cmdLast_Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutButtons();
    void wireLabelCommand();
    // The grid's columns of the loaded list, laid out by the list's screen template.
    void applyColumns(const std::optional<QString> &screenTemplate);
    void updateCounter();
    // Edit and Delete are enabled while the list shows rows; the navigator's
    // moves only where there is a row to move to.
    void enableRowCommands();
    void colourFilter();
    void saveWidths();
    void showError(const QString &text);
    // Opens the kind's editor for key (-1: new); true when it saved.
    bool openEditor(int key, bool isNew, int replicate = 0);
    bool connectionUsable(const QString &title);
    void selectByFullName(const QString &name);
    // Builds the new-document buttons, the key forwarding of the buttons and
    // the grid's right-click menu (constructor).
    void setupOutputCommands();
    // Enables the commands whose windows are registered (after a load).
    void updateOutputCommands();
    void savePlace();
    // The rows the statement, label and purchase-order commands work on.
    QList<int> commandRows() const;

    RecordsetModel *m_model;
    QList<int> m_selected;
    bool m_loaded = false;
    int m_fillColumn = -1; // the description, else the last shown column: takes the free width
    bool m_everLoaded = false;
    // Records of the list's kind saved elsewhere reload the list (once per
    // burst of saves); while the list's own editor is open its own reload
    // after the editor does that.
    int m_ownEditor = 0;
    // The key a reference record's editor saved its row under (0 when none).
    int m_savedKey = 0;
    bool m_reloadPending = false;
    void recordsChanged(const QString &kind);
    void reloadKeepingRow();
};

// Registers the master record list with the main window as panel "CustomerList1".
void registerMasterListPanel();
