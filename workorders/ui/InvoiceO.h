#pragma once

#include "items/ItemReceiver.h"
#include "workorders/WorkOrderDocument.h"

#include <QDialog>
#include <functional>
#include <QMap>

struct PreviewRequest; // core/PreviewOutputs.h

class AppContext;
class CommandRegistry;
class NoticesAfterTyping;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTableView;
class SalesLineDelegate;
class WorkOrderLineModel;

// The work order and transfer editor. A thin window over
// WorkOrders::WorkOrderDocument: the header boxes write the header row, the
// assembly boxes the document's assembly values, the grid is a model over the
// line set, and Save runs WorkOrders::WorkOrderSave. Callers set the public
// members, run Form_Load and exec, and read pbNeedSave afterwards.
//
// The XML exchange of transfers is not part of this window yet: its buttons
// are shown disabled.
class InvoiceO : public QDialog, public ItemReceiver
{
    Q_OBJECT
public:
    explicit InvoiceO(QWidget *parent = nullptr);
    ~InvoiceO() override;

    WorkOrders::WorkOrderDocument doc;
    QString &pbRegim = doc.pbRegim;
    QString &pbGroup = doc.pbGroup;
    int &pbInvKey = doc.pbInvKey;
    bool &pbNew = doc.pbNew;
    QString &pbInvNomer = doc.pbInvNomer;
    int &pbCustomer = doc.pbCustomer;
    bool &pbNeedSave = doc.pbNeedSave;
    bool &pbManufacture = doc.pbManufacture;
    int &pbProductKey = doc.pbProductKey;
    int &pbWarehouseD = doc.pbWarehouseD;

    // ---- controls (named as the window's controls) ---------------------------
    QMenuBar *menuBar;
    QMenu *mnuEdit;
    QAction *mnuSave, *mnuPageOptions, *mnuPreview, *mnuPrint, *mnuEmail, *mnuLabels, *mnuClose;
    QAction *mnuNewRow, *mnuProductList, *mnuFindItem, *mnuDeleteItem, *mnuSaleOrder, *mnuCustomerList;
    QAction *mnuPayment, *mnuOverview, *mnuNotepad, *mnuCalculator;
    QFrame *Picture3, *Frame1, *Picture1, *Frame3, *Frame4;
    QMap<int, QLabel *> lblLabels;
    QComboBox *cmbStatus, *cmbWarehouse, *cmbWarehouseD, *cmbTemplate, *cmbGroup;
    QPushButton *cmdClose, *cmdUpdate, *cmdPrint, *cmdTemplate, *cmdOptions, *cmdSaveXML, *cmdLoadXML, *cmdPaid;
    // Check 46 of the screen template: after an item is typed into the last
    // line, go on to an empty line at once.
    bool AddRowAfterScan = false;
    QMap<int, QLineEdit *> txtFields;
    QMap<int, QCheckBox *> chkFields;
    QCheckBox *chkCalcPrice;
    QRadioButton *optSimple, *optTemplate;
    QLineEdit *txtCustomNomer, *txtPaid;
    QPushButton *cmdCustomer, *Command1, *Command2;
    QLabel *lblProduct, *lblExpiration, *lblDestination, *lblLocation, *lblCustomer;
    QLineEdit *txtProductNomer, *txtProductName, *txtQuantity, *txtPrice, *txtTotal, *txtSerial, *txtExpiration;
    QPushButton *cmdProductM;
    QPushButton *cmdAdd, *cmdInsert, *cmdDelete, *cmdFind, *cmdProduct, *cmdScanbarcode;
    QTableView *grdDataGrid;
    QStatusBar *StatusBar1;

    bool Form_Load();
    // Shows the header, assembly, lines and totals the document holds now.
    void showDocument();
    void SetChanged(bool changed);
    void SetInitialFocus(bool force);

    // ---- commands ---------------------------------------------------------------
    void cmdUpdate_Click();
    void cmdAdd_Click();
    // F2: the first empty line from the current one, or a new line.
    void nextEmptyLine();
    void cmdInsert_Click();
    void cmdDelete_Click();
    void cmdFind_Click();
    void cmdProduct_Click();
    void cmdScanbarcode_Click();
    void cmdCustomer_Click();
    void cmdProductM_Click();
    void cmdPaid_Click();
    // Edit > Corresponding Sale Order: a sales order's customer, header texts
    // and lines copied into the document (not saved).
    void cmdSOrder_Click();
    // Transfers: the stored transfer written as an exchange file, and a
    // transfer file of another installation read into the open transfer.
    void cmdXML_Click();
    void cmdLoadXML_Click();

    // ---- screen template and output ----------------------------------------------
    // Applies the screen template of the header's TemplateKey.
    void SetTemplate();
    void cmdPreview_Click();
    void cmdPrint_Click();
    void cmdEmail_Click();
    void mnuSettingro_Click();  // File > Page Options
    void cmdSettingPro_Click(); // Options: the screen-template editor
    void cmdTemplate_Click();   // Template: the layout designer on the chosen template
    enum class LabelChoice { Selected, All, WithQuantity };
    void printLabels(LabelChoice choice);
    QAction *mnuLabelsSelected = nullptr, *mnuLabelsAll = nullptr, *mnuLabelsQty = nullptr;
    // Opens a preview (templated: the template preview, else the fixed
    // layout); empty: the program's previews.
    std::function<void(const PreviewRequest &request, bool templated)> previewOpener;
    // The sales order picker (preset order, customer; -1 for none): the key
    // chosen, below 1 for none. Empty: the document picker of sales orders.
    std::function<int(QWidget *owner, int presetKey, int customer)> orderPicker;
    void ShowProductList();
    bool AddItem(const AddItemRequest &request) override;

    int currentLine() const;
    void setCurrentLine(int row, int column = -1);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void arrangeForKind();
    void loadCaptions();
    void saveCaptions() const;
    void showHeader();
    void applyPaidLock();
    void showAssembly();
    void showTotals();
    void colourStatus();
    // The File and Edit menus' output and payment items are enabled while
    // their command can act: on a stored document (Preview also needs the
    // document's customer).
    void enableMenuCommands();
    void headerBoxLeft(int index);
    void productNomerLeft();
    void quantityLeft();
    void takeComposition();
    void refreshGrid();
    // The stock check that waits for the quantity of a line whose item was
    // entered: run once the user is on another line and types in no cell
    // (queued behind the move), or at once before a save.
    void stockCheckOnLeaving();
    void runWaitingStockCheck();
    // Widens the Location column to the longest location name a line can
    // show beside its cell button, and the Tax column to its flag.
    void fitLocationColumn();
    void cellButton(int row, int column);
    void applyScreenRow(int row, bool on, const QString &caption);
    void templateChosen();
    void openPreview(const PreviewRequest &request, bool templated);
    void pickDate(QLineEdit *box, bool withTime);
    void report(const QString &text, const QString &title = QString());
    void storeGeometry();

    WorkOrderLineModel *m_model = nullptr;
    SalesLineDelegate *m_delegate = nullptr;
    // What the checks of a line found: shown in the window's notice strip,
    // and in one box before the save (a child of the window).
    NoticesAfterTyping *m_lineNotices = nullptr;
    bool m_showing = false;
    QString m_productBefore;
    QString m_quantityBefore;
};

// Registers the editor for InvoiceORequest (called by registerWorkOrdersCommands).
void registerWorkOrderEditor(CommandRegistry &registry, AppContext &context);
