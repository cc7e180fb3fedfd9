#pragma once

#include "items/ItemReceiver.h"
#include "purchasing/POrderDocument.h"

#include <QDialog>
#include <QMap>

class CustomerListN;
class LinePickLists;
class POrderLineModel;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QTableView;
class SalesLineDelegate;

// The purchase order editor. It shows a Purchasing::POrderDocument (header
// boxes over the header row, the line grid over the line set) and forwards
// its controls' events to the document's rules; POrderSave writes it.
class POrder : public QDialog, public ItemReceiver
{
    Q_OBJECT
public:
    explicit POrder(QWidget *parent = nullptr);
    ~POrder() override;

    // Public members of the callers (see Purchasing::POrderDocument).
    Purchasing::POrderDocument doc;
    QString &pbRegim = doc.pbRegim;
    int &pbPOrdKey = doc.pbPOrdKey;
    bool &pbNew = doc.pbNew;
    QString &pbPOrdNomer = doc.pbPOrdNomer;
    int &pbVendor = doc.pbVendor;
    QString &pbGroup = doc.pbGroup;
    bool &pbNeedSave = doc.pbNeedSave;
    bool &pbAutoRs1 = doc.pbAutoRs1;
    bool &pbSelectedItems = doc.pbSelectedItems;

    bool Form_Load();
    void cmdXML_Click();
    void cmdLoadXML_Click();
    void SetChanged(bool changed);
    void SetInitialFocus(bool force);
    void CalculateTotals();

    // Controls, named as the window's parts are.
    QLabel *lblCaption;
    QComboBox *cmbStatus, *cmbTemplate, *cmbVendor, *cmbPaymentTerms, *cmbShipVia, *cmbCurrency, *cmbGroup,
        *cmbWarehouse;
    QMap<int, QComboBox *> cmbTax;
    QRadioButton *optTemplate, *optSimple;
    QPushButton *cmdClose, *cmdUpdate, *cmdPrint, *cmdEmail, *cmdOptions, *cmdTemplate, *cmdPreview, *cmdXML,
        *cmdLoadXML;
    QLineEdit *txtVendorNomer, *txtCompanyName, *txtPaid;
    QPushButton *cmdVendor, *cmdCalendar3, *cmdCalendar26, *cmdPaid, *cmdReceived;
    QMap<int, QLineEdit *> txtFields;
    QMap<int, QLabel *> lblLabels;
    QMap<int, QCheckBox *> chkFields;
    QPushButton *cmdAdd, *cmdProduct, *cmdInsert, *cmdFind, *cmdDelete, *cmdScanbarcode;
    QTableView *grdDataGrid = nullptr;
    LinePickLists *pickLists;
    QLabel *StatusBar1;
    QMenuBar *menuBar;
    QAction *mnuSave, *mnuClose, *mnuVendorList, *mnuNewItem, *mnuProductList, *mnuFindItem, *mnuDeleteItem,
        *mnuPayment, *mnuSeparate, *mnuPageOptions = nullptr, *mnuPreview = nullptr, *mnuPrint = nullptr,
        *mnuEmail = nullptr, *mnuSaveAsHtml = nullptr;
    // Help: the program's help (also F1) and the desktop helper programs.
    QAction *mnuOverview = nullptr, *mnuNotepad = nullptr, *mnuCalculator = nullptr;
    // Row 46 of the screen template: after an item is entered the F2 action runs.
    bool AddRowAfterScan = false;

    // The screen template of the order's layout template: captions and which
    // header controls and grid columns show.
    void ApplyScreenTemplate();
    // Label captions from the kind's settings; SaveSettings writes them back
    // with the order's tax settings as the defaults of new orders (it tries
    // every one and then throws the first failure).
    void LoadCaptions();
    void SaveSettings();

    // Item entry of the item list window and the scan dialog.
    bool AddItem(int productKey, bool withoutFind, double quantity, const QString &priceKind);
    bool AddItem(const AddItemRequest &request) override;
    void ShowProductList();

    // Which line is current in the grid (lineCount() for none).
    int currentLine() const;
    POrderLineModel *lineModel() const { return m_model; }

public slots:
    void cmdUpdate_Click();
    void cmdPaid_Click();
    void cmdReceived_Click();
    void cmdVendor_Click();
    void cmdAdd_Click();
    void addRowF2();
    void cmdInsert_Click();
    void cmdDelete_Click();
    void cmdFind_Click();
    void cmdProduct_Click();
    void cmdScanbarcode_Click();
    // Edit › "Create separate PO for not received": a second editor with a
    // new order of what is still to come; this order keeps what was received.
    void mnuSeparatePO_Click();
    // Output of the stored order.
    void cmdPreview_Click();
    void cmdPrint_Click();
    void cmdEmail_Click();
    void mnuSaveAsHtml_Click();
    void mnuPageOptions_Click();
    void cmdOptions_Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void build();
    QWidget *buildHeader();
    QWidget *buildBottom();
    void buildMenus();
    QLineEdit *box(int index, const QString &column, QWidget *parent);
    QLabel *label(int index, const QString &caption, QWidget *parent);
    void fillCombos();
    void showHeader();
    void showTotals();
    void headerBoxLeft(int index);
    void headerBoxEdited(int index);
    void pickDate(int index);
    void selectByKey(QComboBox *combo, const QString &column);
    void comboChosen(QComboBox *combo);
    void taxComboChosen(int which);
    void checkClicked(int index);
    void vendorNumberLeft();
    // What a vendor taken (typed, picked or added) changed: the boxes, the
    // combos and the lines.
    void vendorShown();
    void setupGridColumns();
    void setCurrentLine(int row, int column = -1);
    void afterGridEdit();
    void cellButtonClicked(int row, int column);
    void listChosen(QListWidget *list, int entry);
    void placeDigitButton();
    void cmdDigits_Click();
    void cmdDig_Click(int key);
    void applyLocks();
    void storeSettings();
    void showError(const QString &text, const QString &title = {});
    bool saveOrder();
    void templateChosen();
    void applyScreenRow(int row, bool on, const QString &caption);

    POrderLineModel *m_model = nullptr;
    SalesLineDelegate *m_delegate = nullptr;
    CustomerListN *m_vendorPicker = nullptr;
    CustomerListN *m_itemPicker = nullptr;
    CustomerListN *m_customerPicker = nullptr;
    QMap<int, QString> m_boxColumns;
    QString m_vendorOnEntry;
    double m_rateOnEntry = 0;
    QString m_padText;
    bool m_digitsChanged = false;
    bool m_firstActivation = true;
    bool m_closing = false;
};
