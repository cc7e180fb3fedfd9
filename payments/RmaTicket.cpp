/*
 * Keeps return tickets in CustomerRMA and their links to other documents in CustomerRMAdocs:
 * numbering, loading, saving, and deleting a linked document together with its link. A ticket is
 * loaded with its revision, edited in memory and handed back to the save, which refuses a number
 * in use and a ticket changed meanwhile, then rewrites the link rows by position. The remaining
 * code translates between an option number, the key field a link carries and the document to open
 * or delete. A link names its document by whichever of its key fields is above 0, so the order in
 * which those fields are tested decides what it stands for.
 */
#include "payments/RmaTicket.h"

#include "core/DocumentRevision.h"
#include "core/DocumentKind.h"
#include "core/Numbering.h"
#include "lists/DocumentDelete.h"
#include "platform/ado/Transaction.h"
#include "rendering/TemplateQueries.h"

#include <stdexcept>

namespace Rma {

namespace {

// A null becomes 0, which the tests on link keys further down (greater than 0) read as no
// document.
int intOf(const QVariant &v)
{
    return v.isNull() ? 0 : v.toInt();
}

QString textOf(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// Accepts a date column in whatever form the driver returns it: a date, a date with time, or text.
// A null gives an invalid QDate, which dateValue writes back as null, so an empty date survives a
// load and a save.
QDate dateOf(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    const QDateTime dt = v.toDateTime();
    if (dt.isValid())
        return dt.date();
    // Last resort for text that does not convert as a whole: only the first ten characters are
    // parsed, so 2024-03-05 followed by anything else still gives 5 March 2024. Text that fails
    // here too gives an invalid date.
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

// A valid date is stored as midnight of that day; an invalid one becomes a null parameter, so
// clearing a date in the ticket clears the column.
QVariant dateValue(const QDate &d)
{
    return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant();
}

// The ticket columns the window edits, in the order of values().
const char *const kColumns[] = {"InvNomer",      "OpenedBy",      "ClosedBy",     "IssuedDate",      "ClosedDate",
                                "PurchaseDate",  "StatusRMA",     "Customer",     "KeyCode",         "Warehouse",
                                "PurchaseInvoice", "UnderWarranty", "FirstName",  "LastName",        "ShippAddress1",
                                "ShippAddress2", "ShippCity",     "ShippState",   "ShippPostalCode", "ShippCountry",
                                "Comments"};

// The values are bound by position to kColumns, 21 on each side, so a column added, removed or
// moved there needs the same change here. The number goes to the database trimmed, matching the
// trimmed number that numberRefusal looks up.
QVariantList values(const Ticket &t)
{
    return {t.number.trimmed(), t.openedBy, t.closedBy, dateValue(t.issuedDate), dateValue(t.closedDate),
            dateValue(t.purchaseDate), t.status, t.customer, t.keyCode, t.warehouse, t.purchaseInvoice,
            t.underWarranty ? 1 : 0, t.firstName, t.lastName, t.shipAddress1, t.shipAddress2, t.shipCity,
            t.shipState, t.shipPostalCode, t.shipCountry, t.comments};
}

// Runs the insert and returns the new row's key. PostgreSQL hands it back from the statement
// itself through RETURNING; otherwise the connection's last inserted row id is read, which must
// happen before any other insert on that connection.
int insertReturningKey(ado::Connection &c, const QString &sql, const QString &key, const QVariantList &params)
{
    if (c.engine() == ado::Engine::PostgreSQL)
        return c.scalar(sql + QStringLiteral(" RETURNING ") + key, params).toInt();
    c.Execute(sql, params);
    return int(c.lastInsertRowId());
}

// Indexed by option number minus 1, and the same numbers select the field in setLinkKey, so
// entries cannot be reordered alone: option 4 is the transfer here and sets traKey there. The last
// text of the first entry, "Returned from Customer", is spelled exactly as returnedItems and
// openingOf compare it with docName; the first text differs in case.
const Kind kKinds[kindCount] = {
    {"Returned from customer", "Invoice", "Invoice", true, true, "Returned from Customer"},
    {"Returned to vendor", "Receiver", "Receiver", true, false, "Returned to Vendor"},
    {"Received from vendor", "Receiver", "Receiver", false, false, "Returned from Vendor"},
    {"Transfered for repair", "InvoiceO", "Transfer", false, false, "Transfer for repair"},
    {"Repair Estimate", "Invoice", "Estimate", false, true, "Repair Estimate"},
    {"Sales Order", "Invoice", "Order", false, true, "Sales Order"},
    {"Work Order", "InvoiceO", "WorkOrder", false, false, "Work Order"},
    {"Customer payment", "Payment", "Payment", false, false, "Customer Payment"},
    {"Payment to vendor", "Payment", "PaymentVen", false, false, "Payment to vendor"},
    {"Returned to customer", "Invoice", "Invoice", false, true, "Returned to Customer"},
    {"Purchase Order", "POrder", "POrder", false, false, "Ordered"},
};

}

// Nothing is stored yet, so the proposed number is not reserved: another ticket can take it before
// this one is saved, and saveTicket checks it again.
Ticket newTicket(const QDate &today)
{
    Ticket t;
    t.issuedDate = today;
    t.number = Module1::NextCustomerRMANumber();
    return t;
}

// Gives nullopt when no ticket has this key, for instance after it was deleted elsewhere.
std::optional<Ticket> loadTicket(ado::Connection &c, int key)
{
    const ado::QueryResult r = c.query(
        QStringLiteral("select InvKey, InvNomer, OpenedBy, ClosedBy, IssuedDate, ClosedDate, PurchaseDate, StatusRMA, "
                       "Customer, KeyCode, Warehouse, PurchaseInvoice, UnderWarranty, FirstName, LastName, "
                       "ShippAddress1, ShippAddress2, ShippCity, ShippState, ShippPostalCode, ShippCountry, Comments, "
                       "Revision from CustomerRMA where InvKey = ?"),
        {key});
    if (r.rows == 0)
        return std::nullopt;
    Ticket t;
    // The fields are read by a running index, so these statements must stay in the order of the
    // select list. The revision comes last and has to travel with the ticket, because saveTicket
    // uses it to detect a change made by another workstation.
    int i = 0;
    t.key = intOf(r.value(0, i++));
    t.number = textOf(r.value(0, i++));
    t.openedBy = textOf(r.value(0, i++));
    t.closedBy = textOf(r.value(0, i++));
    t.issuedDate = dateOf(r.value(0, i++));
    t.closedDate = dateOf(r.value(0, i++));
    t.purchaseDate = dateOf(r.value(0, i++));
    t.status = intOf(r.value(0, i++));
    t.customer = intOf(r.value(0, i++));
    t.keyCode = textOf(r.value(0, i++));
    t.warehouse = intOf(r.value(0, i++));
    t.purchaseInvoice = textOf(r.value(0, i++));
    t.underWarranty = intOf(r.value(0, i++)) != 0;
    t.firstName = textOf(r.value(0, i++));
    t.lastName = textOf(r.value(0, i++));
    t.shipAddress1 = textOf(r.value(0, i++));
    t.shipAddress2 = textOf(r.value(0, i++));
    t.shipCity = textOf(r.value(0, i++));
    t.shipState = textOf(r.value(0, i++));
    t.shipPostalCode = textOf(r.value(0, i++));
    t.shipCountry = textOf(r.value(0, i++));
    t.comments = textOf(r.value(0, i++));
    t.revision = r.value(0, i++).toLongLong();
    return t;
}

// The PKey order also serves the save: saveTicket pairs links with stored rows by position in that
// same order, so an unchanged list writes each link back to its own row. The ordering is appended
// to the query text, which therefore must not end in an ORDER BY of its own.
QList<Link> readLinks(ado::Connection &c, int ticketKey)
{
    namespace TQ = Rendering::TemplateQueries;
    const TQ::Query q = TQ::RmaDocumentsQuery(ticketKey, c.engine() == ado::Engine::PostgreSQL);
    // Stored order, so that a ticket shows its links the same way every time.
    const ado::QueryResult r = c.query(q.sql + QStringLiteral(" ORDER BY CustomerRMAdocs.PKey"), q.params);
    QList<Link> links;
    // Values are taken by position from the shared query, and column 1 is not used. A change to
    // that query's select list has to be followed here.
    for (qsizetype i = 0; i < r.rows; ++i) {
        Link l;
        l.pkey = intOf(r.value(i, 0));
        l.docName = textOf(r.value(i, 2));
        l.docN = textOf(r.value(i, 3));
        l.docNumber = textOf(r.value(i, 4));
        l.docDate = r.value(i, 5);
        l.company = textOf(r.value(i, 6));
        l.docTotal = r.value(i, 7).toDouble();
        l.comments = textOf(r.value(i, 8));
        l.invKey = intOf(r.value(i, 9));
        l.sOrdKey = intOf(r.value(i, 10));
        l.recKey = intOf(r.value(i, 11));
        l.pOrdKey = intOf(r.value(i, 12));
        l.estKey = intOf(r.value(i, 13));
        l.payKey = intOf(r.value(i, 14));
        l.payVKey = intOf(r.value(i, 15));
        l.traKey = intOf(r.value(i, 16));
        l.worKey = intOf(r.value(i, 17));
        links << l;
    }
    return links;
}

QString usedNumberMessage()
{
    return QStringLiteral("Sorry, but this Number already exists.") + QChar(13) + QStringLiteral(" Try to use a different Number.");
}

// Returns the text of the refusal, or an empty string when the number can be used. The ticket's
// own row is left out by its key, so saving a stored ticket under its unchanged number is not a
// clash.
QString numberRefusal(ado::Connection &c, const Ticket &ticket)
{
    const QString number = ticket.number.trimmed();
    if (number.isEmpty())
        return QStringLiteral("You must enter Return ticket Number");
    const ado::QueryResult r =
        c.query(QStringLiteral("select InvKey from CustomerRMA where InvNomer = ? and InvKey <> ?"), {number, ticket.key});
    if (r.rows == 0)
        return QString();
    // A stored ticket deleted on another workstation, whose number a new
    // ticket has taken since, is told so.
    if (ticket.key > 0) {
        const QString overtaken =
            DocumentRevision::check(c, DocumentRevision::Loaded{DocumentKind::CustomerRMA, ticket.key, ticket.number, ticket.revision, 0});
        if (!overtaken.isEmpty())
            return overtaken;
    }
    return usedNumberMessage();
}

// Stores the ticket and its links as one unit and reports refusals and failures by throwing. On
// success the ticket carries its key and new revision, and each link its row key, so the same
// objects can be saved again without a reload.
void saveTicket(ado::Connection &c, Ticket &ticket, QList<Link> &links)
{
    // Checked before the transaction opens, so an empty or used number ends the save with nothing
    // written.
    const QString refusal = numberRefusal(c, ticket);
    if (!refusal.isEmpty())
        throw std::runtime_error(refusal.toStdString());

    ado::Transaction transaction(c);
    const QVariantList params = values(ticket);
    QStringList columns;
    for (const char *name : kColumns)
        columns << QString::fromLatin1(name);
    int key = ticket.key;
    // A key of 0 or less marks a ticket that was never stored: it is inserted, with no revision to
    // compare. Any other key is an update.
    if (key <= 0) {
        const QString sql = QStringLiteral("INSERT INTO CustomerRMA (%1) VALUES (%2)")
                                .arg(columns.join(QLatin1Char(',')),
                                     QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
        key = insertReturningKey(c, sql, QStringLiteral("InvKey"), params);
        // Without a real key the link rows below would be attached to no ticket, so the save stops
        // before the commit.
        if (key <= 0)
            throw std::runtime_error("The new return ticket's key could not be read back.");
    } else {
        QStringList sets;
        for (const QString &col : std::as_const(columns))
            sets << col + QStringLiteral("=?");
        // Written only while the ticket is stored as loaded: one that another
        // workstation saved or deleted meanwhile is refused, nothing written.
        DocumentRevision::claim(c, DocumentRevision::Loaded{DocumentKind::CustomerRMA, key, ticket.number, ticket.revision, 0});
        // The key goes last because the WHERE placeholder follows all the SET placeholders.
        QVariantList p = params;
        p << key;
        c.Execute(QStringLiteral("UPDATE CustomerRMA SET ") + sets.join(QLatin1Char(',')) + QStringLiteral(" WHERE InvKey=?"), p);
    }

    // Links: the stored rows are overwritten in order, extra links added, and
    // the rows left over deleted.
    const ado::QueryResult stored =
        c.query(QStringLiteral("select PKey from CustomerRMAdocs where RMAkey=? order by PKey"), {key});
    QList<int> pkeys;
    for (qsizetype i = 0; i < stored.rows; ++i)
        pkeys << stored.value(i, 0).toInt();
    const QString linkColumns = QStringLiteral(
        "RMAkey,DocName,Comments,InvKey,SOrdKey,EstKey,POrdKey,RecKey,PayKey,PayVKey,TraKey,WorKey");
    QList<int> newKeys;
    // Position decides the row, not the link's own pkey. With stored rows 5, 8 and 9 and two
    // links, rows 5 and 8 are overwritten and 9 is deleted; with four links, all three are
    // overwritten and the fourth is inserted. Removing the first link therefore moves the later
    // ones up a row, which is why the row keys are collected anew.
    for (qsizetype i = 0; i < links.size(); ++i) {
        const Link &l = links.at(i);
        QVariantList p{key, l.docName, l.comments, l.invKey, l.sOrdKey, l.estKey, l.pOrdKey, l.recKey, l.payKey,
                       l.payVKey, l.traKey, l.worKey};
        if (i < pkeys.size()) {
            p << pkeys.at(i);
            c.Execute(QStringLiteral("UPDATE CustomerRMAdocs SET RMAkey=?,DocName=?,Comments=?,InvKey=?,SOrdKey=?,EstKey=?,"
                                     "POrdKey=?,RecKey=?,PayKey=?,PayVKey=?,TraKey=?,WorKey=? WHERE PKey=?"),
                      p);
            newKeys << pkeys.at(i);
        } else {
            newKeys << insertReturningKey(
                c, QStringLiteral("INSERT INTO CustomerRMAdocs (") + linkColumns + QStringLiteral(") VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
                QStringLiteral("PKey"), p);
        }
    }
    // Starts at the first stored row that has no link left; when there are as many links as rows,
    // or more, it does not run.
    for (qsizetype i = links.size(); i < pkeys.size(); ++i)
        c.Execute(QStringLiteral("DELETE FROM CustomerRMAdocs WHERE PKey=?"), {pkeys.at(i)});
    // The counter as this save leaves it (its link rows count too).
    const qint64 revision = c.scalar(QStringLiteral("select Revision from CustomerRMA where InvKey=?"), {key}).toLongLong();
    transaction.commit();

    // The caller's objects are changed only after the commit, so a save that throws earlier leaves
    // the key, revision and link keys as they were.
    ticket.key = key;
    ticket.revision = revision;
    for (qsizetype i = 0; i < links.size(); ++i)
        links[i].pkey = newKeys.at(i);
}

// Lists the invoice lines of the documents linked as returned from a customer, matched by document
// number. The left joins keep lines whose product or preferred vendor is missing, with an empty
// vendor name.
ado::QueryResult returnedItems(ado::Connection &c, const QList<Link> &links)
{
    QStringList numbers;
    // Links without a number are skipped and a number linked twice is taken once, so each
    // placeholder stands for a different document.
    for (const Link &l : links)
        if (l.docName == QLatin1String("Returned from Customer") && !l.docNumber.isEmpty() && !numbers.contains(l.docNumber))
            numbers << l.docNumber;
    QString sql = QStringLiteral(
        "SELECT InvoiceDetail.InvDetKey, InvoiceDetail.ProductCode, InvoiceDetail.Description, InvoiceDetail.Quantity, "
        "InvoiceDetail.UnitPrice, Vendor.FullName FROM (InvoiceDetail LEFT JOIN Product ON InvoiceDetail.ProductKey = "
        "Product.ProductKey) LEFT JOIN Vendor ON Product.PrefVendorKey = Vendor.VendorKey WHERE ");
    QVariantList params;
    // With no numbers the list would be IN (), which is not valid SQL. The false condition returns
    // no rows but still the same columns.
    if (numbers.isEmpty()) {
        sql += QStringLiteral("1=0");
    } else {
        sql += QStringLiteral("InvoiceDetail.InvNomer IN (") + QStringList(numbers.size(), QStringLiteral("?")).join(QLatin1Char(','))
               + QLatin1Char(')');
        for (const QString &n : std::as_const(numbers))
            params << n;
    }
    return c.query(sql + QStringLiteral(" ORDER BY InvoiceDetail.InvDetKey"), params);
}

// Only the last 19 characters of the number are used, so with the five-character prefix the result
// is at most 24 long. A number of 25 characters loses its first 6, and two long numbers with the
// same ending share a group.
QString groupOf(const QString &ticketNumber)
{
    return QStringLiteral("RMA #") + ticketNumber.right(19).trimmed();
}

// Options count from 1 and are clamped: 0 gives the first entry and a number beyond kindCount the
// last, so the index stays inside the table.
const Kind &kindOf(int option)
{
    return kKinds[qBound(1, option, kindCount) - 1];
}

// Proposes the option after the number of links already there: none gives 1, seven give 8. From
// eight links on it is the caller's last option.
int preselectedOption(int links, int last)
{
    return links < 8 ? links + 1 : last;
}

// Sets the key for an option in the numbering of kKinds and leaves the other keys alone, so it
// suits a fresh link. Transfers and work orders (4 and 7) also set invKey, since they are rows of
// the Invoice table. An unknown option changes nothing.
void setLinkKey(Link &link, int option, int key)
{
    switch (option) {
    case 1:
    case 10: link.invKey = key; break;
    case 2:
    case 3: link.recKey = key; break;
    case 4: link.traKey = link.invKey = key; break;
    case 5: link.estKey = key; break;
    case 6: link.sOrdKey = key; break;
    case 7: link.worKey = link.invKey = key; break;
    case 8: link.payKey = key; break;
    case 9: link.payVKey = key; break;
    case 11: link.pOrdKey = key; break;
    default: break;
    }
}

// Tells which editor opens the linked document, or nullopt when the link has no key.
std::optional<Opening> openingOf(const Link &l)
{
    const bool returned = l.docName == QLatin1String("Returned from Customer");
    // Must come before the invKey test: these links carry invKey too and would otherwise open as
    // plain invoices. invKey is preferred as the key, so a link with worKey 40 and invKey 52 opens
    // work order 52.
    if (l.worKey > 0 || l.traKey > 0)
        return Opening{QStringLiteral("InvoiceO"), l.worKey > 0 ? QStringLiteral("WorkOrder") : QStringLiteral("Transfer"),
                       l.invKey > 0 ? l.invKey : (l.worKey > 0 ? l.worKey : l.traKey), false};
    if (l.invKey > 0)
        return Opening{QStringLiteral("Invoice"), QStringLiteral("Invoice"), l.invKey, returned};
    if (l.sOrdKey > 0)
        return Opening{QStringLiteral("Invoice"), QStringLiteral("Order"), l.sOrdKey, false};
    if (l.estKey > 0)
        return Opening{QStringLiteral("Invoice"), QStringLiteral("Estimate"), l.estKey, false};
    if (l.recKey > 0)
        return Opening{QStringLiteral("Receiver"), QStringLiteral("Receiver"), l.recKey,
                       l.docName == QLatin1String("Returned to Vendor")};
    if (l.pOrdKey > 0)
        return Opening{QStringLiteral("POrder"), QStringLiteral("POrder"), l.pOrdKey, false};
    if (l.payKey > 0)
        return Opening{QStringLiteral("Payment"), QStringLiteral("Payment"), l.payKey, false};
    if (l.payVKey > 0)
        return Opening{QStringLiteral("Payment"), QStringLiteral("PaymentVen"), l.payVKey, false};
    return std::nullopt;
}

// Puts the key of the document opened through the link back into the field openingOf reads for it.
// A key of 0 or less keeps the link as it is, and so does a regim that names no known kind.
void setOpenedKey(Link &l, const Opening &o, int key)
{
    if (key <= 0)
        return;
    const std::optional<DocumentKind> documentKind = documentKindFromName(o.regim);
    // For a transfer or work order only invKey changes; traKey or worKey stays above 0 and keeps
    // marking the kind, while openingOf and deletionOf take the key from invKey.
    if (o.editor == QLatin1String("InvoiceO") || documentKind == DocumentKind::Invoice)
        l.invKey = key;
    else if (documentKind == DocumentKind::Order)
        l.sOrdKey = key;
    else if (documentKind == DocumentKind::Estimate)
        l.estKey = key;
    else if (documentKind == DocumentKind::Receiver)
        l.recKey = key;
    else if (documentKind == DocumentKind::POrder)
        l.pOrdKey = key;
    else if (documentKind == DocumentKind::Payment)
        l.payKey = key;
    else if (documentKind == DocumentKind::PaymentVen)
        l.payVKey = key;
}

// Gives the kind, key and edit right needed to delete the linked document. As in openingOf, worKey
// and traKey are tested before invKey, so that a work order asks for WorkOrderEdit and not
// InvoiceEdit. A link without keys gives an empty Deletion, which deleteLinkedDocument refuses.
Deletion deletionOf(const Link &l)
{
    const auto d = [](const char *kind, const char *regim, int key, const char *right) {
        return Deletion{QString::fromLatin1(kind), QString::fromLatin1(regim), key, QString::fromLatin1(right)};
    };
    if (l.worKey > 0)
        return d("Work Order", "WorkOrder", l.invKey > 0 ? l.invKey : l.worKey, "WorkOrderEdit");
    if (l.traKey > 0)
        return d("Transfer", "Transfer", l.invKey > 0 ? l.invKey : l.traKey, "TransferEdit");
    if (l.invKey > 0)
        return d("Invoice", "Invoice", l.invKey, "InvoiceEdit");
    if (l.recKey > 0)
        return d("Receiving", "Receiver", l.recKey, "ReceivingEdit");
    if (l.pOrdKey > 0)
        return d("Purchase Order", "POrder", l.pOrdKey, "POrderEdit");
    if (l.sOrdKey > 0)
        return d("Sales Order", "Order", l.sOrdKey, "SOrderEdit");
    if (l.estKey > 0)
        return d("Estimate", "Estimate", l.estKey, "EstimateEdit");
    if (l.payKey > 0)
        return d("Payment", "Payment", l.payKey, "PaymentEdit");
    if (l.payVKey > 0)
        return d("Payment to Vendor", "PaymentVen", l.payVKey, "PayEdit");
    return {};
}

QString deleteQuestion(const Deletion &d)
{
    return QStringLiteral("Are you sure you want to delete this transaction? You will not be able to restore this ") + d.kind;
}

// Deletes the document behind one link and stores the ticket without that link. The whole ticket
// is saved on the way, so other edits held in it are stored too, and a ticket not stored yet is
// inserted. Exceptions from saveTicket, such as a number in use, pass through to the caller.
DeleteOutcome deleteLinkedDocument(ado::Connection &c, Ticket &ticket, QList<Link> &links, int index,
                                   const std::function<bool(const QString &column)> &allowed,
                                   const std::function<void(const QString &message)> &inform)
{
    if (index < 0 || index >= links.size())
        return DeleteOutcome::Refused;
    const Deletion d = deletionOf(links.at(index));
    if (d.key <= 0)
        return DeleteOutcome::Refused;
    // The right check is optional and skipped when no callback is given; inform is called without
    // such a test and must be set.
    if (allowed && !allowed(d.editRight)) {
        inform(QStringLiteral("You are not allowed to delete this ") + d.kind + QLatin1Char('.'));
        return DeleteOutcome::NotAllowed;
    }

    DocumentDelete::Row row;
    row.regim = d.regim;
    row.key = d.key;
    row.fromTicket = true;
    // The number as stored, not as the link query showed it.
    const std::optional<DocumentKind> documentKind = documentKindFromName(d.regim);
    if (documentKind == DocumentKind::Receiver || documentKind == DocumentKind::POrder
        || documentKind == DocumentKind::Order || documentKind == DocumentKind::Estimate
        || documentKind == DocumentKind::Payment || documentKind == DocumentKind::PaymentVen) {
        const DocumentKindFacts &f = documentKindFacts(*documentKind);
        row.number = textOf(c.scalar(QStringLiteral("select %1 from %2 where %3=?")
                                         .arg(QLatin1String(f.numberColumn), QLatin1String(f.table),
                                              QLatin1String(f.keyColumn)),
                                     {d.key}));
    }
    else {
        // Invoices, transfers and work orders share the Invoice table, so one lookup by InvKey
        // serves them all; it also brings the OrdKey that the deletion receives.
        const ado::QueryResult r = c.query(QStringLiteral("select InvNomer, OrdKey from Invoice where InvKey=?"), {d.key});
        if (r.rows > 0) {
            row.number = textOf(r.value(0, 0));
            row.ordKey = r.value(0, 1);
        }
    }
    // When the stored number is missing or blank, the number shown in the link is used.
    if (row.number.trimmed().isEmpty())
        row.number = links.at(index).docNumber;

    DocumentDelete::Dialog dialog;
    dialog.inform = inform;
    // A ticket's deletion asks nothing further: payments refuse it.
    dialog.askYesNo = [](const QString &) { return false; };

    // Covers both the deletion and the ticket's save. saveTicket opens its own transaction inside
    // this one, so the two hold together only while an inner commit leaves the outer one open.
    ado::Transaction transaction(c);
    const DocumentDelete::Outcome outcome = DocumentDelete::run(c, row, dialog);
    if (outcome != DocumentDelete::Outcome::Deleted)
        return DeleteOutcome::Refused;
    // The save works on copies, since saveTicket alters what it is given. The caller's ticket and
    // links are replaced only after the commit and stay untouched if anything throws before it.
    QList<Link> remaining = links;
    remaining.removeAt(index);
    Ticket saved = ticket;
    saveTicket(c, saved, remaining);
    transaction.commit();
    ticket = saved;
    links = remaining;
    return DeleteOutcome::Deleted;
}

}
