#pragma once

#include "items/ItemReceiver.h"
#include "sales/SalesConvert.h"
#include "sales/SalesDocument.h"

#include <QDialog>
#include <QMap>
#include <functional>
#include <memory>

class CustomerListN;
class LinePickLists;
class NoticesAfterTyping;
class QAction;
class QLayout;
class QCheckBox;
class QListWidget;
class QMenu;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QTableView;
class SalesLineModel;
class SalesLineDelegate;
namespace Sales {
class LineCommands;
}

// The sales document editor: one window for invoices, sales receipts, sales
// orders and estimates. It shows a Sales::SalesDocument (header boxes bound
// to the header row, the line grid over the line set) and forwards its
// controls' events to the document's rules.
class Invoice : public QDialog, public ItemReceiver
{
    Q_OBJECT
public:
    explicit Invoice(QWidget *parent = nullptr);
    ~Invoice() override;

    // Public members of the callers (see Sales::SalesDocument).
    Sales::SalesDocument doc;
    QString &pbRegim = doc.pbRegim;
    int &pbInvKey = doc.pbInvKey;
    bool &pbNew = doc.pbNew;
    int &pbCustomer = doc.pbCustomer;
    QString &pbGroup = doc.pbGroup;
    bool &pbRMAInv = doc.pbRMAInv;
    bool &pbNeedSave = doc.pbNeedSave;
    QString &pbInvNomer = doc.pbInvNomer;

    // ---- what whoever opens the editor hands it -----------------------------
    // The customer picker: the chosen key (0 or less for none), starting on
    // the current one. Empty: a small built-in chooser.
    using CustomerPicker = std::function<int(QWidget *parent, int currentKey)>;
    CustomerPicker customerPicker;
    // Fills the screen-template combo of a kind (key as item data). Empty:
    // the combo stays as it is.
    using TemplateFiller = std::function<void(QComboBox *combo, const QString &regim)>;
    TemplateFiller templateFiller;
    // The save of the document (cmdUpdate, mnuSave, F9).
    std::function<void(Invoice *)> save;

    bool Form_Load();
    void SetChanged(bool changed);
    void SetInitialFocus(bool force);

    // Controls, named as the window's parts are.
    QLabel *lblCaption;
    QComboBox *cmbTemplate;
    QLineEdit *txtCustomNomer;
    QPushButton *cmdCustomer;
    QMap<int, QLineEdit *> txtFields;
    QMap<int, QLabel *> lblLabels;
    QComboBox *cmbPaymentTerms, *cmbShipVia, *cmbFOB, *cmbSalesPerson, *cmbGroup, *cmbWarehouse, *cmbComments,
        *cmbStatus, *cmbTaxCustomer, *cmbCurrency;
    QMap<int, QComboBox *> cmbTax;
    QPushButton *Command1, *Command2, *Command3, *cmdSOrder, *cmdPaid, *cmdSold;
    QLineEdit *txtPaid, *txtReceived;
    QPushButton *cmdAdd, *cmdUpdate, *cmdClose, *cmdXML, *cmdPrint, *cmdPreview, *cmdEmail;
    QTableView *grdDataGrid = nullptr;
    QLabel *StatusBar1;
    QMenuBar *menuBar;
    QAction *mnuSave, *mnuClose, *mnuCustomerList, *mnuPaid, *mnuOverview;
    QAction *mnuNotepad = nullptr, *mnuCalculator = nullptr;
    // Totals frame (InvoiceTotals.cpp).
    QMap<int, QCheckBox *> chkFields;
    QCheckBox *chkCalcPrice = nullptr;
    QLabel *lblFee = nullptr;

    // Totals, taxes, currency and the save (InvoiceTotals.cpp).
    void Recalculate();
    void CalculateTotals();
    void SaveTaxDefaults();

    // Screen layout from the document's template (InvoiceScreen.cpp).
    void ApplyScreenTemplate();
    void ApplyTemplateTaxSwitches();
    void ApplyFixedGridLayout();
    void cmdSettingPro_Click();
    // The print settings of the kind's fixed layout, after storing the
    // editor's captions and tax settings as the kind's defaults.
    void mnuSettingro_Click();
    QAction *mnuSettingro = nullptr;
    // The payments of the document, the invoices of a sales order.
    void cmdPaid_Click();
    void cmdSold_Click();

    // E-mail and the HTML file of the document (InvoiceOutput.cpp).
    void cmdEmail_Click();
    void mnuSaveAsHtml_Click();
    void cmdPrint_Click();
    void cmdPreview_Click();
    QAction *mnuEmail = nullptr, *mnuSaveAsHtml = nullptr, *mnuPrint = nullptr, *mnuPreview = nullptr;
    // Product labels of the lines (InvoiceOutput.cpp): the submenu "Print
    // product labels" and its three commands.
    void mnuPrintSelectedLabels_Click();
    void mnuPrintAllLabels_Click();
    void mnuPrintLabelWithQty_Click();
    QAction *mnuPrintSelectedLabels = nullptr, *mnuPrintAllLabels = nullptr, *mnuPrintLabelWithQty = nullptr;
    QPushButton *cmdSettingPro = nullptr;
    QPushButton *cmdTemplate = nullptr; // "Template:": the chosen layout in the designer
    // Set by the screen template: add a line after a scanned item.
    bool AddRowAfterScan = false;
    // The Save command's work; true when the document was saved.
    bool saveDocument();

    SalesLineModel *lineModel() const { return m_model; }

public slots:
    void cmdCustomer_Click();
    void cmdUpdate_Click();
    void addRow();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    void buildLabelMenu(QMenu *file);
    void printProductLabels(int choice);
    void applyKind();
    void showHeader();
    void headerBoxEdited(int index, const QString &text);
    void headerBoxLeft(int index);
    void pickDate(int index);
    void afterGridEdit();
    // The stock check that waits for the quantity of a line whose item was
    // entered: run once the user is on another line and types in no cell
    // (queued behind the move), or at once before a save.
    void stockCheckOnLeaving();
    void runWaitingStockCheck();
    void showError(const QString &text, const QString &title);
    void selectByKey(QComboBox *combo, const QString &column);
    void customerTaxCodeTaken();
    void customerTaken();
    void fillCombos();
    void termsChosen();
    void shipViaChosen();
    void comboLeftWithText(QComboBox *combo);
    void locationLeftWithText();
    void applyScreenRow(int row, bool on, const QString &caption, bool isNew);
    void applyTaxSwitch(int check, bool on, bool isNew);
    QWidget *m_frame1 = nullptr;
    SalesLineModel *m_model = nullptr;
    SalesLineDelegate *m_delegate = nullptr;
    QMap<int, QString> m_boxColumns;
    QString m_customerOnEntry;
    QString m_typedText; // typed into the terms or ship-via combo without a match
    bool m_firstActivation = false;
    // Totals frame (InvoiceTotals.cpp).
    QWidget *buildTotals();
    void wireTotals();
    void showTotals();
    void totalsBoxLeft(int index, double before);
    void chkFields_Click(int index);
    void chkFields_KeyPress();
    void cmbTax_Click(int index);
    void cmbTaxCustomer_Click();
    void cmbCurrency_Click();
    void storeGeometry();
    QString m_taxTypedText, m_taxTypedRate; // typed into a tax combo without a match

    // ---- line commands, adding items, pick lists (InvoiceLines.cpp) ----------------
public:
    // Adds an item to the lines (item list and scan window); true when a line
    // was added or changed.
    bool AddItem(int prodKey, bool WithoutFind, double qty, const QString &Price, int PriceInd, double selPrice);
    bool AddItem(const AddItemRequest &request) override;
    void ShowProductList();
    bool ProductAbsent(int column, int location);
    void cmdAdd_Click();
    void cmdInsert_Click();
    void cmdDelete_Click();
    void cmdFind_Click();
    void cmdProduct_Click();
    void cmdScanbarcode_Click();
    void cellButtonClicked(int row, int column);
    void cmdDigits_Click();
    void cmdDig_Click(int index);
    void cmdDigOK_Click();
    // The scan window; empty: the program's barcode scan window.
    using ScanWindow = std::function<void(Invoice *editor, const QString &regim)>;
    ScanWindow scanWindow;

    QPushButton *cmdInsert = nullptr, *cmdFind = nullptr, *cmdDelete = nullptr, *cmdProduct = nullptr,
                *cmdScanbarcode = nullptr;
    QAction *mnuNewItem = nullptr, *mnuFindItem = nullptr, *mnuDeleteItem = nullptr, *mnuProductList = nullptr;
    LinePickLists *pickLists = nullptr;
    bool OnlyStockedLocations = false;
    Sales::LineCommands &lineCommands() const { return *m_lines; }
    CustomerListN *itemPicker() const { return m_itemPicker; }
    int currentLine() const;

private:
    void buildLineCommands(QLayout *lineBar, QMenu *edit);
    // A button of the line bar, named as the window's parts are.
    QPushButton *addBarButton(QLayout *bar, const QString &name, const QString &text);
    void wireLineCommands();
    bool lineCommandKey(int key);
    void listChosen(QListWidget *list, int entry);
    void listClosed(QListWidget *list);
    void placeDigitButton();
    void setCurrentLine(int row, int column = -1);
    int documentLocation() const;
    std::shared_ptr<Sales::LineCommands> m_lines;
    // What the checks of a line found: shown in the window's notice strip,
    // and in one box before the save (a child of the window).
    NoticesAfterTyping *m_lineNotices = nullptr;
    CustomerListN *m_itemPicker = nullptr; // a child of the window
    bool m_padTyped = false;

    // ---- taking in orders, estimates, receipts and exchange files (InvoiceConvert.cpp)
public:
    void cmdSOrder_Click();
    void cmdEstimate_Click();
    void cmdReceiving_Click();
    void cmdLoadXML_Click();
    void cmdXML_Click();
    // The document picker: the chosen key, or 0 or less for none. Empty: the
    // built-in chooser.
    using DocumentPicker = std::function<int(Invoice *editor, Sales::SourceKind kind, int customerKey, int orderKey)>;
    DocumentPicker documentPicker;
    QPushButton *cmdEstimate = nullptr, *cmdReceiving = nullptr, *cmdLoadXML = nullptr;
    QAction *mnuOrder = nullptr;

private:
    void buildConversionCommands(QLayout *lineBar, QMenu *edit);
    void wireConversionCommands();
    void takeIn(Sales::SourceKind kind);
    void showAfterTakeIn();
};

// One editor per document: the open editor of a kind and key, if any.
Invoice *openSalesEditor(const QString &regim, int invKey);
