#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// "POS Options": the settings of the point-of-sale window (section POS of
// Kestrova.ini). OK writes them all; Cancel writes nothing.
class frmPOSOption : public QDialog
{
    Q_OBJECT
public:
    explicit frmPOSOption(QWidget *parent = nullptr);

    void Form_Load();
    // Writes every key and closes; a box that must hold a number and does
    // not is refused with a message, and nothing is written.
    bool cmdOK_Click();
    void cmbTemplate_Click();
    void cmdEditTemplate_Click();
    void cmdFilter_Click();
    void cmdFont_Click();

    QComboBox *cmbTemplate, *cmbWarehouse, *cmbGroup, *cmbCustomer;
    QCheckBox *chkPreview, *chkDiscount, *chkTax, *chkInclTax, *chkNavigation, *chkShowBarCode, *chkShowDepartment,
        *chkShowDescription, *chkCustomer, *chkQuantity, *chkLogout, *chkRangeEntry;
    QLineEdit *txtDiscount, *txtAmount, *txtTax;
    QPushButton *cmdFilter, *cmdEditTemplate, *cmdFont, *cmdOK, *cmdCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void selectStoredTemplate();
    bool mLoaded = false;
};
