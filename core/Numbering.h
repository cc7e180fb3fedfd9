#pragma once

#include <QString>
#include <QVariant>

// Document numbers and item codes proposed to the editors.
//
// A proposal is derived from the newest document of the same kind (the row
// with the highest key), never from a counter: the trailing digits of its
// number are incremented in their width, and the candidate is incremented
// again while a row with that number exists. Nothing is reserved, so two
// workstations may be offered the same number; the editors' save refuses a
// number that exists by then. The database itself holds each number of a
// header table once (a unique index, see Schema::numberIndexes): of two saves
// of one number the second fails with an error for which
// ado::Connection::isUniqueViolation is true, and the saver takes the next
// proposal or reports the number as taken. Only ReserveWorkOrderNumber
// inserts its row before it returns.
//
// Every candidate reaches the database as a bound parameter.
namespace Module1 {

// The number that follows a value (Null counts as ""): its trailing digits
// (only the last 8 when there are more) plus 1, written with at least 6
// digits when there was at most one digit, otherwise in the digits' width.
// "000123" → "000124", "INV-0099" → "INV-0100", "A5" → "A000006",
// "ABC" → "ABC000001", "" → "000001".
QString IncrementNumber(const QVariant &value);

// Position (from 1) of the first character of the trailing run of digits;
// length + 1 when the text ends in a non-digit; 1 when every character is a
// digit or the text is empty.
int TrailingDigitsStart(const QString &text);

QString NextInvoiceNumber();
// Numbers longer than 15 characters keep their last 15.
QString NextSOrderNumber();
QString NextEstimateNumber();
QString NextCustomerRMANumber();
QString NextPOrderNumber();
// Item receipts and inventory adjustments share one series.
QString NextReceiverNumber();
// A first candidate longer than 10 characters keeps its last 10.
QString NextPaymentNumber();
QString NextPaymentVenNumber();
// Sales receipts ("sr"), work orders ("wo") and transfers ("tr") live in table
// Invoice beside the invoices; their numbers end in the suffix and are tested
// against every Invoice row.
QString NextSaleReceiptNumber();
QString NextWorkOrderNumber();
QString NextTransferNumber();

// A monthly work-order number ("wo" + yy + date separator + mm + "/" + 5 digits)
// whose Invoice row is inserted before returning; the caller fills the rest.
QString ReserveWorkOrderNumber();
// The prefix of this month's reserved work-order numbers ("wo26/03").
QString WorkOrderMonthPrefix(const QDate &date);

// True when a row of the header table holds the number in the column.
bool NumberStored(const QString &table, const QString &column, const QString &number);

// What the save tells the user when the number the program proposed was
// stored by another document meanwhile and the document took the next free
// number instead ("Invoice", "POrder" … as the word).
QString TakenProposalNote(const QString &proposed, const QString &word, const QString &saved);

// The code that follows an item code: "ITEM-007" → "ITEM-008",
// "BOLT" → "BOLT 0001", "A9" → "A0010".
QString IncrementItemCode(const QString &code);
// Proposal for the code of a new item, from the newest item's code; "" when
// that code has no trailing digits or anything fails.
QString NextItemCode();

}
