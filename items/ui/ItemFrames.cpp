/*
 * Builds the group boxes that item windows share, shows or hides their parts by kind of item, and
 * ties their boxes to record columns by name. buildItemFrames must run first, because
 * applyFrameLayout and bindSharedBoxes use the widgets it creates. The five price levels are kept
 * in arrays, and one index selects the same level in the widgets, the captions and the column
 * names. The vendor list is filled separately and needs only the connection.
 */
#include "items/ui/ItemFrames.h"

#include "core/Module1.h"
#include "items/ItemKinds.h"
#include "platform/ado/Connection.h"
#include "items/PriceMethods.h"
#include "items/ui/ItemWindowText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace ItemWindowText;

// Creates the frames as children of owner, which must not be null, but puts them in no layout of
// it: placing them is left to the caller. Names that differ between windows, such as those of the
// agency and Calculate buttons, come in through names.
void ItemFrames::buildItemFrames(QWidget *owner, const Names &names)
{
    // General frame.
    fraGeneral = named(new QGroupBox(owner), QStringLiteral("fraGeneral"));
    auto *g = new QGridLayout(fraGeneral);
    txtProductName = named(new QLineEdit(fraGeneral), QStringLiteral("txtProductName"));
    cmbType = named(new QComboBox(fraGeneral), QStringLiteral("cmbType"));
    chkHoldSales = named(new QCheckBox(QStringLiteral("Inactive"), fraGeneral), QStringLiteral("chkHoldSales"));
    chkSublevel = named(new QCheckBox(QStringLiteral("Subitem of"), fraGeneral), QStringLiteral("chkSublevel"));
    txtParent = named(new QLineEdit(fraGeneral), QStringLiteral("txtParent"));
    cmdParent = named(new QToolButton(fraGeneral), QStringLiteral("cmdParent"));
    cmdParent->setText(QStringLiteral("..."));
    txtInvDescription = named(new QPlainTextEdit(fraGeneral), QStringLiteral("txtInvDescription"));
    txtPODescription = named(new QPlainTextEdit(fraGeneral), QStringLiteral("txtPODescription"));
    for (QPlainTextEdit *t : {txtInvDescription, txtPODescription}) {
        // Without this, Tab would insert a tab character in these boxes instead of moving to the
        // next one.
        t->setTabChangesFocus(true);
        // Shows three lines of text plus 10 pixels for the frame: at a line spacing of 16 that
        // makes 58.
        t->setFixedHeight(owner->fontMetrics().lineSpacing() * 3 + 10);
    }
    cmbTaxCode = named(new QComboBox(fraGeneral), QStringLiteral("cmbTaxCode"));
    chkTaxInv = named(new QCheckBox(QStringLiteral("Tax Invoice"), fraGeneral), QStringLiteral("chkTaxInv"));
    chkTaxPo = named(new QCheckBox(QStringLiteral("Tax PO"), fraGeneral), QStringLiteral("chkTaxPo"));
    cmbPaymentMethod = named(new QComboBox(fraGeneral), QStringLiteral("cmbPaymentMethod"));
    txtUpdatePrice = named(new QLineEdit(fraGeneral), QStringLiteral("txtUpdatePrice"));
    lblDescription = label(QStringLiteral("Invoice Description"), fraGeneral, QStringLiteral("lblDescription"));
    lblPODescription = label(QStringLiteral("Purchase Order Description:"), fraGeneral, QStringLiteral("lblPODescription"));
    // On two lines beside its box where the window is narrow.
    lblPODescription->setWordWrap(true);
    lblTaxCode = label(QStringLiteral("Tax Code:"), fraGeneral, QStringLiteral("lblTaxCode"));
    lblPaymentMethod = label(QStringLiteral("Payment Method"), fraGeneral, QStringLiteral("lblPaymentMethod"));
    lblUpdatePrice = label(QStringLiteral("Amount in %"), fraGeneral, QStringLiteral("lblUpdatePrice"));
    auto *codeLabel = label(QStringLiteral("Item &Code"), fraGeneral);
    codeLabel->setBuddy(txtProductName);
    auto *typeLabel = label(QStringLiteral("&Type"), fraGeneral);
    typeLabel->setBuddy(cmbType);
    auto *parentRow = new QHBoxLayout;
    parentRow->addWidget(txtParent, 1);
    parentRow->addWidget(cmdParent);
    g->addWidget(codeLabel, 0, 0);
    g->addWidget(txtProductName, 0, 1);
    g->addWidget(typeLabel, 0, 2);
    g->addWidget(cmbType, 0, 3);
    g->addWidget(chkHoldSales, 0, 4);
    // The check box stands in the label column and so serves as the caption of the parent box
    // beside it.
    g->addWidget(chkSublevel, 1, 0);
    g->addLayout(parentRow, 1, 1);
    g->addWidget(lblTaxCode, 1, 2);
    g->addWidget(cmbTaxCode, 1, 3);
    auto *taxChecks = new QHBoxLayout;
    taxChecks->addWidget(chkTaxInv);
    taxChecks->addWidget(chkTaxPo);
    g->addLayout(taxChecks, 1, 4);
    g->addWidget(lblDescription, 2, 0, Qt::AlignTop);
    g->addWidget(txtInvDescription, 2, 1);
    g->addWidget(lblPODescription, 2, 2, Qt::AlignTop);
    g->addWidget(txtPODescription, 2, 3, 1, 2);
    g->addWidget(lblPaymentMethod, 3, 0);
    g->addWidget(cmbPaymentMethod, 3, 1);
    g->addWidget(lblUpdatePrice, 3, 2);
    g->addWidget(txtUpdatePrice, 3, 3);
    g->setColumnStretch(1, 3);
    g->setColumnStretch(3, 3);
    // Each gets room for at least 24 letters "x". The list type is spelled out because line edits
    // and text edits have no common type that the compiler would deduce.
    for (QWidget *w : std::initializer_list<QWidget *>{txtProductName, txtParent, txtInvDescription})
        w->setMinimumWidth(owner->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 24);

    // Tax frame (discounts and sales-tax items).
    fraTax = named(new QGroupBox(owner), QStringLiteral("fraTax"));
    auto *t = new QGridLayout(fraTax);
    txtTaxRate = named(new QLineEdit(fraTax), QStringLiteral("txtTaxRate"));
    txtTaxAgency = named(new QLineEdit(fraTax), QStringLiteral("txtTaxAgency"));
    // Read-only, so the agency cannot be typed here; the button beside it is the way to choose
    // one.
    txtTaxAgency->setReadOnly(true);
    taxAgencyButton = named(new QToolButton(fraTax), names.taxAgencyButton);
    taxAgencyButton->setText(QStringLiteral("..."));
    lblTaxRate = label(QStringLiteral("Tax Rate %"), fraTax, QStringLiteral("lblTaxRate"));
    lblTaxAgency = label(QStringLiteral("Tax Agency"), fraTax, QStringLiteral("lblTaxAgency"));
    lblDiscountNote = label(QStringLiteral("Discount is applied before sales tax"), fraTax, QStringLiteral("lblDiscountNote"));
    t->addWidget(lblTaxRate, 0, 0);
    t->addWidget(txtTaxRate, 0, 1);
    t->addWidget(lblTaxAgency, 0, 2);
    t->addWidget(txtTaxAgency, 0, 3);
    t->addWidget(taxAgencyButton, 0, 4);
    t->addWidget(lblDiscountNote, 1, 0, 1, 5);
    t->setColumnStretch(3, 1);

    // Price frame; the method lists offer no "% from vendor price".
    fraPrice = named(new QGroupBox(owner), QStringLiteral("fraPrice"));
    auto *p = new QGridLayout(fraPrice);
    // Index 0 is the vendor price and 1 to 4 are the sales prices. The method lists below and the
    // column names from modFunctions are read with the same index, so their orders have to agree.
    static const char *const priceCaptions[5] = {"Vendor Price:", "Sales Price:", "Sales Price 2:", "Sales Price 3:",
                                                 "Sales Price 4:"};
    const QStringList methods[5] = {modFunctions::VendorPriceMethods(), modFunctions::SalesLevel1Methods(),
                                    modFunctions::SalesLevelMethods(), modFunctions::SalesLevelMethods(),
                                    modFunctions::SalesLevelMethods()};
    lblCost = label(QStringLiteral("Cost:"), fraPrice, QStringLiteral("lblCost"));
    txtYourCost = named(new QLineEdit(fraPrice), QStringLiteral("txtYourCost"));
    p->addWidget(label(names.methodCaption, fraPrice), 0, 2);
    p->addWidget(label(QStringLiteral("Percentage"), fraPrice), 0, 3);
    for (int i = 0; i < 5; ++i) {
        // Row 0 holds the headings and row 2 is kept free for the cost and Calculate. Index 0
        // therefore goes to row 1, index 1 to row 3 and index 4 to row 6.
        const int row = i == 0 ? 1 : i + 2;
        // The column name also forms the names of the label and the box, and bindSharedBoxes binds
        // by the same array, so a changed entry there changes both.
        const QString column = QString::fromLatin1(modFunctions::PriceColumns[i]);
        lblPrice[i] = label(QString::fromLatin1(priceCaptions[i]), fraPrice, QStringLiteral("lbl") + column);
        txtPrice[i] = named(new QLineEdit(fraPrice), QStringLiteral("txt") + column);
        cmbMethod[i] = named(new QComboBox(fraPrice), QStringLiteral("cmb") + QLatin1String(modFunctions::MethodColumns[i]));
        cmbMethod[i]->setEditable(true);
        QStringList offered = methods[i];
        // The vendor price method is removed only when the window does not ask for it. The removal
        // works on a copy, so the methods array keeps its full lists.
        if (!names.vendorPriceMethod)
            offered.removeAll(modFunctions::MethodFromVendorPrice);
        cmbMethod[i]->addItems(offered);
        cmbMethod[i]->setMinimumContentsLength(18);
        txtPercent[i] = named(new QLineEdit(fraPrice), QStringLiteral("txt") + QLatin1String(modFunctions::PercentColumns[i]));
        txtPercent[i]->setMaximumWidth(70);
        p->addWidget(lblPrice[i], row, 0);
        p->addWidget(txtPrice[i], row, 1);
        p->addWidget(cmbMethod[i], row, 2);
        p->addWidget(txtPercent[i], row, 3);
    }
    p->addWidget(lblCost, 2, 0);
    p->addWidget(txtYourCost, 2, 1);
    // The cost and all five prices get the same minimum width and right alignment, so that their
    // digits line up down the column.
    for (QLineEdit *e : {txtYourCost, txtPrice[0], txtPrice[1], txtPrice[2], txtPrice[3], txtPrice[4]}) {
        e->setMinimumWidth(owner->fontMetrics().horizontalAdvance(QStringLiteral("0000000.00")) + 12);
        e->setAlignment(Qt::AlignRight);
    }
    calculateButton = named(new QPushButton(QStringLiteral("C&alculate"), fraPrice), names.calculateButton);
    p->addWidget(calculateButton, 2, 2, 1, 2, Qt::AlignLeft);
    p->setColumnStretch(1, 1);
    // Tab goes down the frame as it reads: the vendor price with its method
    // and percentage, the cost and Calculate, then each sales price level.
    QWidget *previous = nullptr;
    // Links each widget to the one before it; the first call has no predecessor and just remembers
    // its widget. The calls below must therefore stand in the wanted order, which differs from the
    // order of creation: cost and Calculate are created after the last price level but come
    // second.
    const auto chain = [&previous](QWidget *w) {
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    };
    chain(txtPrice[0]);
    chain(cmbMethod[0]);
    chain(txtPercent[0]);
    chain(txtYourCost);
    chain(calculateButton);
    for (int i = 1; i < 5; ++i) {
        chain(txtPrice[i]);
        chain(cmbMethod[i]);
        chain(txtPercent[i]);
    }

    // Size, colour, manufacturer and model.
    fraSize = named(new QGroupBox(owner), QStringLiteral("fraSize"));
    auto *s = new QGridLayout(fraSize);
    // The member names do not match the captions: Size is txtAdjust, Color is txtStorageLoc,
    // Manufacturer is txtBarCode and Model is txtSerial. The columns bound later follow the member
    // names.
    txtAdjust = named(new QLineEdit(fraSize), QStringLiteral("txtAdjust"));
    txtStorageLoc = named(new QLineEdit(fraSize), QStringLiteral("txtStorageLoc"));
    txtBarCode = named(new QLineEdit(fraSize), QStringLiteral("txtBarCode"));
    txtSerial = named(new QLineEdit(fraSize), QStringLiteral("txtSerial"));
    lblAdjust = label(QStringLiteral("Size"), fraSize, QStringLiteral("lblAdjust"));
    lblStorageLoc = label(QStringLiteral("Color"), fraSize, QStringLiteral("lblStorageLoc"));
    lblManufacturer = label(QStringLiteral("Manufacturer"), fraSize, QStringLiteral("lblManufacturer"));
    lblModel = label(QStringLiteral("Model"), fraSize, QStringLiteral("lblModel"));
    s->addWidget(lblAdjust, 0, 0);
    s->addWidget(txtAdjust, 0, 1);
    s->addWidget(lblStorageLoc, 0, 2);
    s->addWidget(txtStorageLoc, 0, 3);
    s->addWidget(lblManufacturer, 1, 0);
    s->addWidget(txtBarCode, 1, 1);
    s->addWidget(lblModel, 1, 2);
    s->addWidget(txtSerial, 1, 3);

}

// Each label, and each helper button, is switched together with its box, so that no caption is
// left without a field. It only changes captions and visibility, so the hidden boxes keep their
// contents. It can run again whenever the kind of item changes, because every part it controls is
// set either way.
void ItemFrames::applyFrameLayout(const ItemKinds::Layout &l)
{
    lblDescription->setText(l.descriptionCaption);
    lblPODescription->setVisible(l.poDescription);
    txtPODescription->setVisible(l.poDescription);
    lblTaxCode->setVisible(l.taxCode);
    cmbTaxCode->setVisible(l.taxCode);
    chkTaxInv->setVisible(l.taxCode);
    chkTaxPo->setVisible(l.taxCode);
    fraPrice->setVisible(l.priceFrame);
    fraSize->setVisible(l.sizeFrame);
    chkSublevel->setVisible(l.subItem);
    txtParent->setVisible(l.subItem);
    cmdParent->setVisible(l.subItem);
    fraTax->setVisible(l.taxFrame);
    lblTaxRate->setText(l.taxRateCaption);
    lblTaxAgency->setVisible(l.taxAgency);
    txtTaxAgency->setVisible(l.taxAgency);
    taxAgencyButton->setVisible(l.taxAgency);
    lblDiscountNote->setVisible(l.discountNote);
    lblPaymentMethod->setVisible(l.paymentMethod);
    cmbPaymentMethod->setVisible(l.paymentMethod);
    lblUpdatePrice->setVisible(l.amountPercent);
    txtUpdatePrice->setVisible(l.amountPercent);
}

// The shared boxes come from the frames built here, those in own from the window itself. The type,
// the subitem check and its parent, the tax code, the payment method and the tax agency get no
// binding here.
void ItemFrames::bindSharedBoxes(const OwnBoxes &own)
{
    bindLine(txtProductName, QStringLiteral("ProductName"));
    bindLine(own.code, QStringLiteral("ProductCode"));
    bindLine(txtUpdatePrice, QStringLiteral("UpdatePrice"));
    // The extra true is passed for the cost and the five prices only; percentages, quantities and
    // the tax rate go without it.
    bindLine(txtYourCost, QStringLiteral("YourCost"), true);
    for (int i = 0; i < 5; ++i) {
        bindLine(txtPrice[i], QString::fromLatin1(modFunctions::PriceColumns[i]), true);
        bindLine(txtPercent[i], QString::fromLatin1(modFunctions::PercentColumns[i]));
        bindList(cmbMethod[i], QString::fromLatin1(modFunctions::MethodColumns[i]));
    }
    // The rate has no column of its own but is kept under "SalesPrice", so for discounts and tax
    // items that column holds a percentage, not an amount.
    bindLine(txtTaxRate, QStringLiteral("SalesPrice"));
    bindLine(own.minimum, QStringLiteral("MinQuantity"));
    bindLine(own.maximum, QStringLiteral("MaxQuantity"));
    bindLine(own.target, QStringLiteral("TargetQuantity"));
    bindLine(own.weight, QStringLiteral("Weight"));
    bindLine(txtAdjust, QStringLiteral("Adjust"));
    bindLine(txtStorageLoc, QStringLiteral("StorageLoc"));
    bindLine(txtBarCode, QStringLiteral("BarCode"));
    bindLine(txtSerial, QStringLiteral("Serial"));
    bindText(txtInvDescription, QStringLiteral("InvDescription"));
    bindText(txtPODescription, QStringLiteral("PODescription"));
    bindText(own.comments, QStringLiteral("Comments"));
    bindCheck(chkHoldSales, QStringLiteral("HoldSales"));
    bindCheck(chkTaxInv, QStringLiteral("TaxInv"));
    bindCheck(chkTaxPo, QStringLiteral("TaxPo"));
    bindCheck(own.nonStock, QStringLiteral("NonStock"));
    bindCheck(own.nonDepleting, QStringLiteral("NonDepleting"));
    bindCheck(own.printItemsGroup, QStringLiteral("PrintItemsGroup"));
    bindList(own.department, QStringLiteral("KeyCode"));
}

// Clears the list first, so it can be called again without doubling the entries. The current
// selection is lost with it and has to be set again afterwards. The entries follow the order of
// VendorNomer, not of the names.
void ItemFrames::fillVendorList(QComboBox *list)
{
    list->clear();
    const ado::QueryResult vendors =
        Module1::mConn->query(QStringLiteral("Select VendorKey,Vendor.FullName FROM Vendor Order by VendorNomer"));
    // Vendors with a blank name are left out. The trimming is for that test alone: "  " is
    // skipped, while " A " is listed with its spaces. The key travels as the entry's data, so a
    // choice can be traced to its vendor even when two names are equal.
    for (qsizetype r = 0; r < vendors.rows; ++r)
        if (!vendors.value(r, 1).toString().trimmed().isEmpty())
            list->addItem(vendors.value(r, 1).toString(), vendors.value(r, 0).toInt());
}
