#pragma once

#include "platform/ado/Connection.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

// A return-merchandise ticket: its row in CustomerRMA, the documents linked to
// it (CustomerRMAdocs) and the items the customer returned.
namespace Rma {

// One ticket row, as the ticket window shows it. The columns the window does
// not show (CompanyName, ShippAddress3 and 4, phones, fax) are left as stored.
struct Ticket
{
    int key = -1; // InvKey; -1 while the ticket is not stored
    QString number;
    QString openedBy, closedBy;
    QDate issuedDate, closedDate, purchaseDate; // invalid: no date
    int status = 0;
    int customer = 0;
    QString keyCode;
    int warehouse = 0;
    QString purchaseInvoice;
    bool underWarranty = false;
    QString firstName, lastName;
    QString shipAddress1, shipAddress2, shipCity, shipState, shipPostalCode, shipCountry;
    QString comments;
    // The ticket's Revision as loaded or last saved here (DocumentRevision):
    // a save writes the ticket only while it is stored with this value.
    qint64 revision = 0;
};

// One link row with what the link query computes of its document.
struct Link
{
    int pkey = 0; // 0: not stored yet
    QString docName;
    QString docN;      // the document's type
    QString docNumber;
    QVariant docDate;
    QString company;
    double docTotal = 0;
    QString comments;
    int invKey = 0, sOrdKey = 0, recKey = 0, pOrdKey = 0, estKey = 0, payKey = 0, payVKey = 0, traKey = 0,
        worKey = 0;
};

// A new ticket: issued today, the next free ticket number, status "Issued",
// no customer and no location.
Ticket newTicket(const QDate &today);
// The stored ticket; none when no row has that key.
std::optional<Ticket> loadTicket(ado::Connection &c, int key);
// The links of a ticket, with each document's type, number, date, party and
// total (the first key that is above 0 decides, in the same order on both engines).
QList<Link> readLinks(ado::Connection &c, int ticketKey);

// Why the ticket cannot be saved with its number, or "" when it can:
// "You must enter Return ticket Number", or the used-number message.
QString numberRefusal(ado::Connection &c, const Ticket &ticket);
// The message of a number another ticket already has.
QString usedNumberMessage();

// Writes the ticket and its links in one transaction (a savepoint inside an
// open one): the row (inserted for a new ticket, its key read back from the
// insert), then the links (stored rows overwritten in order, extra ones
// added, surplus ones deleted). Throws on a refused number or an engine
// error; nothing is then written. Sets ticket.key and each link's pkey.
void saveTicket(ado::Connection &c, Ticket &ticket, QList<Link> &links);

// The lines of the return invoices among the links (name "Returned from
// Customer"): InvDetKey, ProductCode, Description, Quantity, UnitPrice and the
// item's preferred vendor, in line order.
ado::QueryResult returnedItems(ado::Connection &c, const QList<Link> &links);

// "RMA #" and the last 19 characters of the ticket number, trimmed: the
// group of every document made from the ticket.
QString groupOf(const QString &ticketNumber);

// ---- kinds of linked transaction ----------------------------------------------

// What option n (1 to 11) of "New RMA transaction" makes.
struct Kind
{
    const char *caption;  // the option's caption
    const char *editor;   // "Invoice", "Receiver", "InvoiceO", "Payment", "POrder"
    const char *regim;    // the editor's pbRegim
    bool returnDocument;  // a return invoice (option 1) or a return to the vendor (option 2)
    bool ticketCustomer;  // the document starts with the ticket's customer
    const char *docName;  // the link's name
};
const Kind &kindOf(int option);
constexpr int kindCount = 11;
// The option preselected for a ticket with `links` links: one more than the
// links below 8, otherwise `last`.
int preselectedOption(int links, int last);
// Sets the link's key columns to the document the option's editor saved.
void setLinkKey(Link &link, int option, int key);

// The editor that opens a linked document: the first key that is set, in the
// order work order or transfer, invoice, sales order, estimate, item
// receipt, purchase order, customer payment, vendor payment. None when no key is set.
struct Opening
{
    QString editor;  // "InvoiceO", "Invoice", "Receiver", "POrder", "Payment"
    QString regim;
    int key = 0;
    bool returnDocument = false; // a return invoice or a return to the vendor
};
std::optional<Opening> openingOf(const Link &link);
// Sets the key the editor reports back into the column it came from.
void setOpenedKey(Link &link, const Opening &opening, int key);

// ---- deleting a linked document ------------------------------------------------

// The document a link deletes: the first key set, in the order work order,
// transfer, invoice, receipt, purchase order, sales order, estimate,
// customer payment, vendor payment.
struct Deletion
{
    QString kind;  // as the question names it: "Work Order", "Invoice", "Receiving" …
    QString regim; // the document kind: "WorkOrder", "Invoice", "Receiver" …
    int key = 0;   // 0: the link names no document
    QString editRight; // the Users column that allows editing (and deleting) that kind
};
Deletion deletionOf(const Link &link);
// "Are you sure you want to delete this transaction? You will not be able to restore this " + kind.
QString deleteQuestion(const Deletion &d);

enum class DeleteOutcome { Deleted, Refused, NotAllowed };

// Deletes the linked document and the link, then writes the ticket and its
// remaining links, all in one transaction with bound values; the deletion
// writes the "Deleted" row of the event log. A document with payments applied
// is refused (the message lists them, through inform); so is a kind the user
// may not edit. The link is taken out of `links` only when the deletion stands.
// Engine errors are thrown; nothing is then deleted.
DeleteOutcome deleteLinkedDocument(ado::Connection &c, Ticket &ticket, QList<Link> &links, int index,
                                   const std::function<bool(const QString &column)> &allowed,
                                   const std::function<void(const QString &message)> &inform);

}
