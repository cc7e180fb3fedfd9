#pragma once

#include "masterdata/CompanyOptions.h"

#include <QDialog>
#include <QMap>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;
class StatusLine;

// "Company options": the Company row and the program-wide options of
// [CompanyForm]. Shown modally from the main window's menus, or embedded in
// its company panel. Save writes the row, names location 1 after the
// company, then writes the options key by key.
class Company : public QDialog
{
    Q_OBJECT
public:
    explicit Company(QWidget *parent = nullptr);

    // True once anything was changed or saved in this showing.
    bool pbNeedSave = false;

    // Loads the row and the options; false when the row could not be read.
    bool Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdCopy_Click();
    void cmdFolder_Click();

    QTabWidget *TabStrip1;
    QWidget *Frame1, *FrameEmail, *FrameItem, *FrameDigits;
    QMap<int, QLineEdit *> txtFields1;     // one-line boxes bound to the row
    QMap<int, QPlainTextEdit *> txtMemo1;  // comments, automatic notes, keywords (3, 7, 19)
    QMap<int, QCheckBox *> chkFields;
    QRadioButton *Option1[2];
    QComboBox *cmbDecimalPrice, *cmbDecimalExt, *cmbDecimalQty;
    QComboBox *cmbFields[5];
    QLineEdit *txtPerc[5];
    QComboBox *cmbRoundSales;
    QLineEdit *txtPriceName[5];
    QCheckBox *chkShow[6];
    QCheckBox *chkTaxShipping, *chkDontReplicate, *chkDontAllowWithoutGroup, *chkNegativeStock, *chkLockNumber,
        *chkLockItemCode, *chkExistedProduct, *chkOutlook, *chkThunderbird, *chkAutoBackup;
    QLineEdit *txtVAT, *txtThunderbird, *txtFileBackup, *txtPageSize;
    QPushButton *cmdOK, *cmdCancel, *cmdHelp, *cmdCopy, *cmdFolder, *cmdRepricing, *cmdChangeCalcMethod;
    StatusLine *StatusLine1;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    void showRow();
    void setChanged();
    void setAuthenticationState();
    void setCostCaption();
    QString companyFormValue(const QString &key) const;
    void cmdChangeCalcMethod_Click();

    MasterData::CompanyRecord m_record;
    bool m_loading = false;
};

// Registers the company window with the main window: the modal window of
// "Our Company" and "Company options" and the company panel.
void registerCompanyWindow();
