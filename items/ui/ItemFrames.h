#pragma once

#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace ItemKinds {
struct Layout;
}

// The frames the item editor and the multi-entry editor share: the general
// frame (code, kind, sub-item, descriptions, tax code), the tax frame of
// discounts and tax items, the price frame with its methods, and the size,
// colour, manufacturer and model frame. Each window builds them once and
// places them in its own layout.
class ItemFrames
{
public:
    QGroupBox *fraGeneral, *fraTax, *fraPrice, *fraSize;
    QLineEdit *txtProductName, *txtParent, *txtUpdatePrice;
    QPlainTextEdit *txtInvDescription, *txtPODescription;
    QComboBox *cmbType, *cmbTaxCode, *cmbPaymentMethod;
    QCheckBox *chkSublevel, *chkHoldSales, *chkTaxInv, *chkTaxPo;
    QToolButton *cmdParent;
    QLabel *lblDescription, *lblPODescription, *lblTaxCode, *lblPaymentMethod, *lblUpdatePrice;
    QLineEdit *txtTaxRate, *txtTaxAgency;
    QLabel *lblTaxRate, *lblTaxAgency, *lblDiscountNote;
    // Prices: 0 vendor price, 1-4 sales levels; the cost apart.
    QLineEdit *txtYourCost;
    QLineEdit *txtPrice[5];
    QComboBox *cmbMethod[5];
    QLineEdit *txtPercent[5];
    QLabel *lblPrice[5], *lblCost;
    QLineEdit *txtAdjust, *txtStorageLoc, *txtBarCode, *txtSerial;
    QLabel *lblAdjust, *lblStorageLoc, *lblManufacturer, *lblModel;

protected:
    // The names that differ between the windows.
    struct Names
    {
        QString taxAgencyButton;      // the tax agency's pick button
        QString calculateButton;      // "C&alculate"
        QString methodCaption;        // the heading of the method lists
        bool vendorPriceMethod = true; // the sales levels offer "% from vendor price"
    };
    void buildItemFrames(QWidget *owner, const Names &names);
    // The parts of a kind's layout that lie in these frames.
    void applyFrameLayout(const ItemKinds::Layout &layout);

    QToolButton *taxAgencyButton = nullptr;
    QPushButton *calculateButton = nullptr;
};
