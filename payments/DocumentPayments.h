#pragma once

#include "core/Session.h"

#include "platform/ado/Connection.h"

#include <QString>
#include <optional>

// What has been recorded against one document: the payment lines applied to
// an invoice, a sales order, an item receipt or a purchase order, the item
// receipts of a purchase order, or the invoices of a sales order.
namespace Payments {

enum class ListMode { Payment, PaymentOrd, PaymentVen, PaymentVenOrd, Received, Sold, Unknown };

ListMode listModeOf(const QString &regim);
bool isPaymentMode(ListMode mode);

struct ListModeInfo
{
    QString caption;      // the number is appended
    QString totalCaption; // the label before the total
    quint32 background = 0; // stored colour number 0x00BBGGRR
    std::optional<Module1::Right::Id> newRight, editRight;
};
ListModeInfo listModeInfo(ListMode mode);

// The rows of the document with key documentKey.
ado::QueryResult documentRows(ListMode mode, qint64 documentKey);

// The total under the list. Received and sold: the sum of the totals,
// "0.00" for none. Payments: the amounts applied to this document, each at
// its payment's exchange rate (1 for 0), in the document's currency
// (exchangeRate 0 counts as 1), with the currency's symbol before the amount
// or, for a symbol placed after it, a blank and the symbol; "" for none.
QString totalText(ListMode mode, const ado::QueryResult &rows, int currencyKey, double exchangeRate);

}
