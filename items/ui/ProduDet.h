#pragma once

#include "items/ProductEditor.h"
#include "items/ui/ItemFrames.h"

#include <QDialog>
#include <QPixmap>
#include <QHash>
#include <QList>

class DropDownFrame;
class QAbstractTableModel;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QToolButton;
class StatusLine;

// "Item": the item editor. Creates and edits one row of Product of any kind,
// with its prices and methods, department, stock levels, accounts, label
// template, picture and, for groups and assemblies, its components. Callers
// create one per use, set the pb members, call showModal and read
// pbNeedSave, pbInvKey and pbInvNomer. The rules live in ProductEditor.
class ProduDet : public QDialog, public ItemFrames
{
    Q_OBJECT
public:
    explicit ProduDet(QWidget *parent = nullptr);
    ~ProduDet() override;

    ProductEditor editor;
    // Public members, kept in the editor.
    QString &pbRegim = editor.pbRegim;
    int &pbInvKey = editor.pbInvKey;
    bool &pbNew = editor.pbNew;
    int &pbType = editor.pbType;
    int &pbReplicate = editor.pbReplicate;
    QString &pbNewName = editor.pbNewName;
    QString &pbNewDescription = editor.pbNewDescription;
    double &pbNewPrice = editor.pbNewPrice;
    double &pbNewCost = editor.pbNewCost;
    QString &pbBarCode = editor.pbBarCode;
    int &pbCustomer = editor.pbCustomer;
    bool &pbNeedSave = editor.pbNeedSave;
    QString &pbInvNomer = editor.pbInvNomer;
    bool &pbRepeat = editor.pbRepeat;

    // Loads the item and the window; false when it could not load.
    bool Form_Load();
    // Form_Load, then modal; returns pbNeedSave.
    bool showModal();

    // Commands.
    bool SaveItem();
    void cmdOK_Click();
    void cmdSaveNew_Click();
    void cmdCancel_Click();
    void cmdCalculate_Click();
    void cmdReplicate_Click();
    void showOrderLines(const QString &regim);
    void cmdOnLocations_Click();
    void cmdPrint_Click();
    // The label wizard for the item's bar code, description and price.
    void cmdLabel_Click();
    void cmdLabelTemplate_Click();
    void cmdImage_Click();
    // The item's picture enlarged in the picture viewer (the magnifier button
    // and a double click on the picture box).
    void showPicture();
    void cmdHierarch_Click();
    void cmdParent_Click();
    void cmdTaxAgency_Click();
    void chkSublevel_Click();
    void cmbType_Click();
    void MarkChanged();
    void SetTemplate();
    // Applies the layout of a kind (the type list's click without the row write).
    void applyKindLayout(int kind);
    // The labels "&Print" asks for (item keys and counts); empty when none.
    QList<int> lastPrintKeys, lastPrintQuantities;

    // Controls (named as their columns where they are bound to one).
    QLineEdit *txtProductCode, *txtListID, *txtProductKey;
    QPlainTextEdit *txtComments;
    QComboBox *cmbKeyCode, *cmbPrefVendor, *cmbTemplate;
    QComboBox *cmbIncomeAccount, *cmbCOGSAccount, *cmbAssetAccount;
    QCheckBox *chkNonStock, *chkNonDepleting, *chkPrintItemsGroup;
    QToolButton *cmdHierarch, *cmdTaxAgency;
    QLineEdit *txtMinQuantity, *txtMaxQuantity, *txtTargetQuantity, *txtWeight;
    QLabel *lblMinQuantity, *lblMaxQuantity, *lblTargetQuantity, *lblWeight, *lblPrefVendor, *lblDepartment,
        *lblBarCode;
    QLabel *lblOnHandCaption, *lblAllocatedCaption, *lblOnOrderCaption, *lblAvailableCaption;
    QLabel *lblOnHand, *lblAllocated, *lblOnOrder, *lblAvailable;
    QPushButton *cmdOnLocations, *cmdAllocated, *cmdOnOrder;
    QTableView *grdLocations;
    DropDownFrame *fraLocations;
    QGroupBox *fraDepartment, *fraComponents, *fraStock, *fraOther;
    QTableView *DataGrid1;
    QLabel *picImage;
    QToolButton *cmdIncrease;
    QPushButton *cmdImage, *cmdPrint, *cmdLabelTemplate, *cmdCalculate, *cmdLabel;
    QPushButton *cmdOK, *cmdSaveNew, *cmdCancel, *cmdReplicate, *cmdHelp;
    StatusLine *StatusLine1;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void fillLists();
    void showRow();
    void showStock();
    void applyRights();
    // Whether the user may save this item: a new one with the right to add
    // items, a stored one with the right to edit them.
    bool maySave() const;
    bool confirmClose();
    void storePosition();
    void bindLine(QLineEdit *box, const QString &column, bool price = false) override;
    void bindText(QPlainTextEdit *box, const QString &column) override;
    void bindCheck(QCheckBox *box, const QString &column) override;
    void bindList(QComboBox *box, const QString &column) override;
    void leaveBox(QLineEdit *box);
    int selectedKind() const;
    void refreshComponents();
    void setCaption(QLabel *label, const QString &caption);

    QHash<QLineEdit *, QString> m_lineColumns;
    QHash<QLineEdit *, bool> m_priceBoxes;
    QList<QPair<QPlainTextEdit *, QString>> m_textColumns;
    QList<QPair<QCheckBox *, QString>> m_checkColumns;
    QList<QPair<QComboBox *, QString>> m_methodColumns;
    QHash<QString, QLabel *> m_captionLabels;
    QAbstractTableModel *m_components = nullptr;
    bool m_showing = false;        // while values are put into the controls
    bool m_closing = false;
    bool m_focusTourDone = false;
    QPixmap m_picture;             // the picture box's picture at its own size
};
