#pragma once

#include <QString>

// One payment of what is still due on an invoice or a purchase order, written
// without a window: a payment header with one line applied to the document.
// The header and its line are written in one transaction.
namespace Module1 {

// The customer payment for the invoice's balance still due (its Total less
// what live payments already applied to it): the new PaymentKey, or 0 when
// nothing was written (no such invoice, nothing due, the proposed number
// taken, or the logged-in user may not take payments). A blank method name
// leaves the payment's method unset; an unknown one is added to the list.
// A database error is raised to the caller with nothing written.
int PayInvoiceInFull(int invKey, const QString &paymentMethod);
// The same for a purchase order, as a vendor payment.
int PayPOrderInFull(int pOrdKey, const QString &paymentMethod);

// What is still due on an invoice or a purchase order in its own currency.
double InvoiceBalanceDue(int invKey);
double POrderBalanceDue(int pOrdKey);

}
