#pragma once

#include <QDate>
#include <QString>
#include <functional>

// Invoicing a stored sales order without an editor: the invoice header and
// lines written straight from the order (and from further orders of the same
// customer and day combined into it), numbered by month ("yy/mm/00001"),
// work orders for its assemblies, a payment in full, and the review of an
// order that carries notes. Each order is written in one transaction: a
// failure leaves no row of that attempt.
namespace Module1 {

// The questions of a batch: the document list clears them before a batch;
// each question is asked once and its answer holds for the rest of it.
inline bool BatchWorkOrdersAsked = false;
inline bool BatchWorkOrdersWanted = false;
inline bool BatchPaymentsAsked = false;
inline bool BatchPaymentsWanted = false;
inline void ResetBatchQuestions()
{
    BatchWorkOrdersAsked = BatchWorkOrdersWanted = BatchPaymentsAsked = BatchPaymentsWanted = false;
}

// The transaction-view address of the online payment service that the
// shop-order import writes into an order's Note2, followed by the id.
inline const QString PaymentServiceTransactionAddress =
    QStringLiteral("https://www.paypal.com/cgi-bin/webscr?cmd=_view-a-trans&id=");

// What the one-step invoicing takes from outside; tests replace it.
struct OneStepEnvironment
{
    std::function<QDate()> today;              // the current date
    std::function<QString()> dateSeparator;    // the locale's date separator
    // Opens the new invoice for review, then the work order when one was made
    // (0 for none). Not set: no review.
    std::function<void(int invKey, int workOrderKey)> review;
    // Called at the named steps inside the transaction ("header", "lines");
    // a test throws there to check that nothing of the attempt stays.
    std::function<void(const QString &step)> checkpoint;
};
OneStepEnvironment &oneStepEnvironment();

// The invoice number of the month: "yy" + separator + "mm" + "/" + 5 digits.
QString MonthlyInvoiceNumber(const QDate &date, const QString &separator, int running);

// The order's Customer; 0 for no order or no customer.
int SalesOrderCustomer(int orderKey);
// The order's number; "" for a key of 0 or less or no order.
QString SalesOrderNumber(int orderKey);
// The number of the first invoice (by key) whose OrdNomer names the order:
// its numbers are split at "," and compared whole, so order 12 is not found
// in "112". "" when none.
QString FindInvoiceForOrder(const QString &orderNumber);
// TemplateKey of a shipping method; 0 for none.
int ShipMethodTemplate(int shipMethodKey);
// One line per component of an assembly with a positive quantity and a
// description: description, "---", quantity × component quantity, CR LF.
QString AssemblyComponentsText(int itemKey, double quantity);

// A work order building `quantity` of the assembly at `location` (1 when 0
// or less): its components as lines leaving that location, the built
// assembly as a "m" receipt line there, linked through OrdKey. The new
// work order's key (its number in workOrderNumber), or 0 when the item has
// no components or the work order could not be written (the error is shown
// under "AddNewWorkOrder" and nothing of it stays).
int AddNewWorkOrder(int itemKey, QString &workOrderNumber, double quantity, const QDate &date,
                    const QString &invoiceNumber, const QString &group, const QString &serial, int location);

// Invoices the order. combined: in, the keys of further orders joined by ",";
// out, the numbers of those combined, each between apostrophes, joined by ",".
// The new invoice's key (its number in invoiceNumber), or 0 when no invoice
// was made. A database error rolls the attempt back and is raised.
int CreateInvoiceFromSOrder(int orderKey, QString &invoiceNumber, QString &combined);

}
