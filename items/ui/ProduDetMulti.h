#pragma once

#include "items/MultiEntry.h"
#include "items/ui/ItemFrames.h"

#include <QDialog>
#include <QHash>
#include <QList>

class ComponentListModel;
class QAbstractTableModel;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QToolButton;
class StatusLine;

// "Multi entry of new items": many new items typed one after another, listed
// in "Entered Items ", and written together. The rules live in
// MultiEntryBatch; the window shows the current row and passes edits on.
class ProduDetMulti : public QDialog, public ItemFrames
{
    Q_OBJECT
public:
    explicit ProduDetMulti(QWidget *parent = nullptr);
    ~ProduDetMulti() override;

    MultiEntryBatch batch;
    QString &pbRegim = batch.pbRegim;
    int &pbInvKey = batch.pbInvKey;
    bool &pbNew = batch.pbNew;
    bool &pbNeedSave = batch.pbNeedSave;
    int &pbType = batch.pbType;
    int &pbReplicate = batch.pbReplicate;
    int pbCustomer = -1;
    QString pbInvNomer;
    bool LoadEnd = false;

    // Loads a new batch and the window; false when it could not load.
    bool Form_Load();
    // Each activation: the rights; the first one also passes the focus
    // once through every visible list and ends in the item code box.
    void Form_Activate();

    // Commands.
    bool SaveAllItems();
    void cmdOK_Click();
    void cmdOKnew_Click();
    void cmdCancel_Click();
    void cmdNext_Click();
    void cmdSub_Click();
    void cmdDelete_Click();
    void cmdRangeEntry_Click();
    void cmdReplicateFields_Click();
    void Command1_Click();
    void cmdImage_Click();
    // The row's picture enlarged.
    void showPicture();
    void cmdDepartment_Click();
    void cmdParent_Click();
    void chkSublevel_Click();
    void cmbType_Click();
    void MarkChanged();
    // Labels (ProduDetMultiLabels.cpp): the current item's label in the
    // template preview, the label template in the layout designer.
    void cmdPrint_Click();
    void cmdTemplate_Click();
    // Shows the row of the batch that is current.
    void showRow();
    void applyKindLayout(int kind);

    QTableView *grdItems;
    QPushButton *cmdNext, *cmdSub, *cmdDelete, *cmdRangeEntry, *cmdReplicateFields;
    QLineEdit *txtProductCode, *txtStock;
    QPlainTextEdit *txtComments;
    QComboBox *cmbKeyCode, *cmbPrefVendor;
    QLabel *lblPrefVendor;
    QComboBox *cmbIncomeAccount, *cmbCOGSAccount, *cmbAssetAccount;
    QCheckBox *chkNonStock, *chkNonDepleting, *chkPrintItemsGroup;
    QToolButton *cmdDepartment, *cmdVendor, *cmdIncrease;
    QLineEdit *txtMinQuantity, *txtMaxQuantity, *txtTargetQuantity, *txtWeight;
    QLabel *lblMinQuantity, *lblMaxQuantity, *lblTargetQuantity, *lblOnHand;
    QLabel *lblDepartment, *lblBarCode, *lblWeight;
    // The field captions the item list's column options give (form "ProductList").
    void SetTemplate();
    QGroupBox *fraItems, *fraDepartment, *fraComponents, *fraOther;
    QTableView *DataGrid1;
    QLabel *picImage;
    QPushButton *cmdImage, *Command1, *cmdOnLocations;
    QComboBox *cmbTemplate = nullptr;
    QPushButton *cmdPrint = nullptr, *cmdTemplate = nullptr;
    QPushButton *cmdOK, *cmdOKnew, *cmdCancel, *cmdHelp;
    StatusLine *StatusLine1;

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void buildLabelControls(QGridLayout *grid, int row);
    void fillTemplateList();
    void showTemplate(bool firstRow);
    void fillLists();
    void applyRights();
    void refreshItems();
    void refreshComponents();
    bool confirmClose();
    void bindLine(QLineEdit *box, const QString &column, bool price = false) override;
    void bindText(QPlainTextEdit *box, const QString &column) override;
    void bindCheck(QCheckBox *box, const QString &column) override;
    void bindList(QComboBox *box, const QString &column) override;
    void leaveBox(QLineEdit *box);
    int selectedKind() const;
    QList<ComponentRow> *shownComponents();

    QHash<QLineEdit *, QString> m_lineColumns;
    QHash<QLineEdit *, bool> m_priceBoxes;
    QList<QPair<QPlainTextEdit *, QString>> m_textColumns;
    QList<QPair<QCheckBox *, QString>> m_checkColumns;
    QList<QPair<QComboBox *, QString>> m_listColumns;
    QAbstractTableModel *m_items = nullptr;
    ComponentListModel *m_components = nullptr;
    QList<ComponentRow> m_allComponents;   // what a sales-tax group row shows
    bool m_showing = false;
    bool m_closing = false;
    bool m_activated = false;
};
