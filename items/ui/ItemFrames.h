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

    virtual ~ItemFrames() = default;

    // How each window ties one box to a column of its item rows.
    virtual void bindLine(QLineEdit *box, const QString &column, bool price = false) = 0;
    virtual void bindText(QPlainTextEdit *box, const QString &column) = 0;
    virtual void bindCheck(QCheckBox *box, const QString &column) = 0;
    virtual void bindList(QComboBox *box, const QString &column) = 0;

    // The boxes both windows keep outside these frames.
    struct OwnBoxes
    {
        QLineEdit *code, *minimum, *maximum, *target, *weight;
        QPlainTextEdit *comments;
        QCheckBox *nonStock, *nonDepleting, *printItemsGroup;
        QComboBox *department;
    };
    // Binds every box the two windows share to its item column.
    void bindSharedBoxes(const OwnBoxes &own);
    // Fills a preferred vendor list with the named vendors in number order,
    // each entry carrying the vendor's key.
    static void fillVendorList(QComboBox *list);
    // The parts of a kind's layout that lie in these frames.
    void applyFrameLayout(const ItemKinds::Layout &layout);

    QToolButton *taxAgencyButton = nullptr;
    QPushButton *calculateButton = nullptr;
};
