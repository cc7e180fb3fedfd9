#pragma once

#include "items/ItemReceiver.h"
#include "purchasing/ReceiverDocument.h"

#include <QDialog>
#include <QMap>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTableView;
class ReceiverLineModel;
class LinePickLists;
class ReceiverLineDelegate;

// The item receipt editor (and, with pbRegim "Adjustment", the editor of a
// stored inventory adjustment). A thin window over Purchasing::ReceiverDocument:
// the header boxes write the header row, the grid is a model over the line
// set, and Save runs Purchasing::ReceiverSave. Callers set the public members,
// run Form_Load and exec, and read pbNeedSave afterwards.
class Receiver : public QDialog, public ItemReceiver
{
    Q_OBJECT
public:
    explicit Receiver(QWidget *parent = nullptr);
    ~Receiver() override;

    Purchasing::ReceiverDocument doc;
    QString &pbRegim = doc.pbRegim;
    QString &pbGroup = doc.pbGroup;
    bool &pbRMA = doc.pbRMA;
    int &pbReceiverKey = doc.pbReceiverKey;
    bool &pbNew = doc.pbNew;
    QString &pbReceiverNomer = doc.pbReceiverNomer;
    int &pbVendor = doc.pbVendor;
    int &pbPOrdKey = doc.pbPOrdKey;
    bool &pbNeedSave = doc.pbNeedSave;

    // ---- controls (named as the window's controls) ---------------------------
    QMenuBar *menuBar;
    QAction *mnuSave, *mnuClose, *mnuVendorList, *mnuNewItem, *mnuDeleteItem, *mnuProductList, *mnuNotepad, *mnuCalculator;
    QAction *mnuOverview = nullptr;
    QAction *mnuPageOptions, *mnuPreview, *mnuPrint, *mnuEmail, *mnuPrintSelectedLabels, *mnuPrintAllLabels,
        *mnuPrintLabelWithQty, *mnuFindItem, *mnuPayment;
    QFrame *Picture3, *Frame1, *Picture1, *Frame3, *Frame4;
    QLabel *Label1;
    QComboBox *cmbStatus;
    QPushButton *cmdClose, *cmdUpdate, *cmdPrint, *cmdPreview, *cmdEmail, *cmdOptions, *cmdTemplate, *cmdXML,
        *cmdLoadXML;
    QComboBox *cmbTemplate;
    QRadioButton *optTemplate, *optSimple;
    QPushButton *cmdCalendar3, *cmdCalendar23;
    QLabel *lblVendor, *lblTerms, *lblBill, *lblPOrder, *lblBalance, *lblPaid;
    QLineEdit *txtVendorNomer, *txtCompanyName;
    QPushButton *cmdVendor, *cmdPOrder, *cmdPaid;
    QMap<int, QLineEdit *> txtFields;
    QMap<int, QCheckBox *> chkFields;
    QComboBox *cmbPaymentTerms, *cmbCurrency, *cmbWarehouse, *cmbGroup;
    QPushButton *cmdAdd, *cmdInsert, *cmdDelete, *cmdFind, *cmdProduct, *cmdScanbarcode;
    QTableView *grdDataGrid = nullptr;
    QLineEdit *txtUnitPrice, *txtOrdered, *txtReceived, *txtPaid;
    QStatusBar *StatusBar1;
    // The number pad of the Quantity and Price cells (";;;", frmDigit, cmdDig, cmdDigOK).
    LinePickLists *pad = nullptr;

    // Row 46 of the screen template: after an item is entered in a line the
    // F2 action runs.
    bool AddRowAfterScan = false;

    bool Form_Load();
    // The screen template of the receipt's layout template: captions and
    // which header controls and grid columns show.
    void ApplyScreenTemplate();
    void SetChanged(bool changed);
    void SetInitialFocus(bool force);

    // ---- commands ---------------------------------------------------------------
    void cmdUpdate_Click();
    // Output of the stored receipt.
    void cmdPreview_Click();
    void cmdPrint_Click();
    void cmdEmail_Click();
    void mnuPageOptions_Click();
    void cmdOptions_Click();
    // Item labels of the lines: 0 the selected lines (the current one when
    // none is selected), 1 every line with an item, 2 the same with quantities.
    void printProductLabels(int choice);
    // Finds a text in the lines, from the line after the current one.
    void cmdFind_Click();
    void cmdPaid_Click();
    void cmdAdd_Click();
    void cmdInsert_Click();
    void cmdDelete_Click();
    void cmdProduct_Click();
    void cmdScanbarcode_Click();
    void ShowProductList();
    bool AddItem(const AddItemRequest &request) override;
    // The purchase-order command (its button, F4 in the order number box):
    // the lines of the chosen order replace the receipt's.
    void cmdPOrder_Click();
    void cmdXML_Click();
    void cmdLoadXML_Click();
    // The chooser of the order to receive: the chosen key, 0 or less for
    // none. Empty: the built-in chooser under the order number box.
    using OrderPicker = std::function<int(Receiver *editor, int vendorKey, int pordKey)>;
    OrderPicker orderPicker;

    // The line the grid stands on (-1 none).
    int currentLine() const;
    void setCurrentLine(int row, int column = -1);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void build();
    void showHeader();
    void colourStatus();
    void applyPaidLock();
    void showTotals();
    void headerBoxLeft(int index);
    void vendorNumberLeft();
    void refreshGrid();
    void cellButton(int row, int column);
    void report(const QString &text, const QString &title = QString());
    void applyScreenRow(int row, bool on, const QString &caption);
    void templateChosen();
    void pickDate(int index);
    void locationLeftWithText();
    void termsChosen();
    void termsLeftWithText();
    void restoreGeometryFromSettings();
    void storeGeometry();
    void placeDigitButton();
    void hideDigitPad(bool keepButton);
    void cmdDigits_Click();
    void cmdDig_Click(int key);

    ReceiverLineModel *m_model = nullptr;
    ReceiverLineDelegate *m_delegate = nullptr;
    bool m_showing = false;
    QString m_typedTerms;
    QString m_padTyped;
    double m_padValue = 0;
    bool m_digitsChanged = false;
    QString m_vendorShown;
    int m_templateIndex = -1;
    bool m_closing = false;
};
