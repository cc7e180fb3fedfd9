#pragma once

#include <QString>
#include <QStringView>

// The built-in default layouts. Every document kind, the three label kinds,
// the customer statement and the RMA ticket have a default print layout text;
// the eleven document kinds also have a default screen template text. They
// are written into table Template the first time a kind needs a template and
// has none (TemplateStore.h), so that a fresh database can print at once.
//
// The print layouts are built from the element tables of DefaultLayouts.cpp
// through the layout text writer, so they always read back as they were
// written. Each function returns a new text and changes nothing.
namespace ModuleSQL {

QString DefaultInvoiceLayout();
QString DefaultOrderLayout();
QString DefaultSaleReceiptLayout();
QString DefaultEstimateLayout();
QString DefaultPOrderLayout();
QString DefaultReceiverLayout();
QString DefaultAdjustmentLayout();
QString DefaultTransferLayout();
QString DefaultWorkOrderLayout();
QString DefaultPaymentLayout();
QString DefaultPaymentVenLayout();
QString DefaultItemLabelLayout();
QString DefaultCustomerLabelLayout();
QString DefaultVendorLabelLayout();
QString DefaultCustomerStatementLayout();
QString DefaultRMALayout();

// Rows 0 to 43 of the kind's screen template, "scrHead,check,row,value,caption"
// each followed by CR LF.
QString DefaultInvoiceScreenLayout();
QString DefaultOrderScreenLayout();
QString DefaultSaleReceiptScreenLayout();
QString DefaultEstimateScreenLayout();
QString DefaultPOrderScreenLayout();
QString DefaultReceiverScreenLayout();
QString DefaultAdjustmentScreenLayout();
QString DefaultTransferScreenLayout();
QString DefaultWorkOrderScreenLayout();
QString DefaultPaymentScreenLayout();
QString DefaultPaymentVenScreenLayout();

}

namespace Templates {

// One kind that a template combo gives a default row: the FormName and
// TemplateName written, and the two texts.
struct DefaultTemplate
{
    const char *formName;
    const char *templateName;
    QString (*print)();
    QString (*screen)(); // nullptr: the empty text (label kinds)
};

// The default of a FormName as the template combos write it, compared exactly
// and with case; nullptr for any other name ("PaymentOrd", "CustomerRMA", a
// list name ...).
const DefaultTemplate *comboDefault(QStringView formName);

// The picture of the payment defaults: one fixed absolute path.
inline constexpr const char *FixedLogoPath = "/usr/local/share/tarvik/logo.jpg";
// The picture of the invoice, sales order, estimate, purchase order and item
// receipt defaults: the program folder's logo file, at the time of the call.
QString programLogoPath();

}
