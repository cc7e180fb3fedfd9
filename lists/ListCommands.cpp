/*
 * Answers the questions the list's row commands ask, mostly by picking a fixed query by the kind's
 * name and reading one value from its result. Two constant tables hold these queries: kParties for
 * a document's party, and the hash in newestKey for the greatest key. hasBalance, partyColumn and
 * balanceParty all search kParties through lookupOf, so they agree on which kinds have a party. No
 * state is kept between calls.
 */
#include "lists/ListCommands.h"

#include "core/Lookups.h"
#include "platform/ProgramFolder.h"

#include <QHash>
#include <QStringList>

namespace ListCommands {

namespace {

// One row per kind. A kind without a row has no balance at all; SaleReceipt, for example, is known
// to newestKey but not here.
struct PartyLookup
{
    const char *regim;
    const char *sql; // the party of the document with the bound key
    const char *mode;
    const char *listColumn = ""; // the list's column holding the same party ("" when it shows none)
};

// Where each kind keeps its document's customer or vendor.
const PartyLookup kParties[] = {
    {"Invoice", "select Customer from Invoice where InvKey=?", "InvoiceList", "Customer"},
    {"WorkOrder", "select Customer from Invoice where InvKey=?", "InvoiceList"},
    {"Transfer", "select Customer from Invoice where InvKey=?", "InvoiceList", "Customer"},
    {"Order", "select Customer from SOrder where InvKey=?", "SOrderList", "Customer"},
    {"POrder", "select Vendor from POrder where POrdKey=?", "POrderList"},
    {"Receiver", "select Vendor from Receiver where ReceiverKey=?", "ReceiverList"},
    {"Payment", "select Customer from Payment where PaymentKey=?", "Payment"},
    {"PaymentVen", "select Customer from PaymentVen where PaymentKey=?", "PaymentVen"},
    // Estimates and tickets keep their customer as well; the popup shows
    // the customer's balance as for an invoice.
    {"Estimate", "select Customer from Estimate where InvKey=?", "InvoiceList", "Customer"},
    {"CustomerRMA", "select Customer from CustomerRMA where InvKey=?", "InvoiceList", "Customer"},
};

// The name must match exactly, case included. The pointer leads into the static table, so the
// caller never frees it; null means the kind has no party.
const PartyLookup *lookupOf(const QString &regim)
{
    for (const PartyLookup &p : kParties)
        if (regim == QLatin1String(p.regim))
            return &p;
    return nullptr;
}

}

qint64 newestKey(ado::Connection &connection, const QString &regim)
{
    // The kind only selects a statement and never becomes part of its text. Kinds stored in one
    // table share its maximum, so the key given for Transfer may belong to an Invoice row.
    static const QHash<QString, QString> tables = {
        {QStringLiteral("Invoice"), QStringLiteral("select max(InvKey) from Invoice")},
        {QStringLiteral("SaleReceipt"), QStringLiteral("select max(InvKey) from Invoice")},
        {QStringLiteral("WorkOrder"), QStringLiteral("select max(InvKey) from Invoice")},
        {QStringLiteral("Transfer"), QStringLiteral("select max(InvKey) from Invoice")},
        {QStringLiteral("Order"), QStringLiteral("select max(InvKey) from SOrder")},
        {QStringLiteral("Estimate"), QStringLiteral("select max(InvKey) from Estimate")},
        {QStringLiteral("CustomerRMA"), QStringLiteral("select max(InvKey) from CustomerRMA")},
        {QStringLiteral("POrder"), QStringLiteral("select max(POrdKey) from POrder")},
        {QStringLiteral("Receiver"), QStringLiteral("select max(ReceiverKey) from Receiver")},
        {QStringLiteral("Adjustment"), QStringLiteral("select max(ReceiverKey) from Receiver")},
        {QStringLiteral("Payment"), QStringLiteral("select max(PaymentKey) from Payment")},
        {QStringLiteral("PaymentVen"), QStringLiteral("select max(PaymentKey) from PaymentVen")},
    };
    const auto it = tables.constFind(regim);
    if (it == tables.constEnd())
        return 0;
    const ado::QueryResult r = connection.query(*it);
    // max() over an empty table still returns one row, holding Null, so the row count alone would
    // not show that there are no documents.
    return r.rows > 0 && !r.value(0, 0).isNull() ? r.value(0, 0).toLongLong() : 0;
}

bool hasBalance(const QString &regim)
{
    return lookupOf(regim) != nullptr;
}

QString partyColumn(const QString &regim)
{
    const PartyLookup *p = lookupOf(regim);
    // WorkOrder has a party but no column, so it gives an empty text just as an unknown kind does;
    // hasBalance tells the two apart.
    return p ? QString::fromLatin1(p->listColumn) : QString();
}

BalanceParty balanceParty(ado::Connection &connection, const QString &regim, int key)
{
    BalanceParty party;
    const PartyLookup *p = lookupOf(regim);
    if (!p)
        return party;
    // Set before the query runs: a known kind whose document is missing returns its mode with key
    // -1, while an unknown kind returns an empty mode.
    party.mode = QString::fromLatin1(p->mode);
    const ado::QueryResult r = connection.query(QString::fromLatin1(p->sql), {key});
    if (r.rows > 0 && !r.value(0, 0).isNull())
        party.key = r.value(0, 0).toInt();
    return party;
}

QString addressText(int customerKey)
{
    const std::optional<Customer> c = Module1::GetCustomerRecord(customerKey);
    if (!c)
        return QString();
    // Blank fields keep their lines, so the line count stays fixed. City Austin and state TX give
    // "Austin,TX"; with both empty the line is a lone comma.
    return QStringList{c->FullName,
                       c->BillAddress_Addr1,
                       c->BillAddress_Addr2,
                       c->BillAddress_City + QLatin1Char(',') + c->BillAddress_State,
                       c->BillAddress_PostalCode + QLatin1Char(',') + c->BillAddress_Country,
                       c->Phone,
                       c->Email}
        .join(QStringLiteral("\r\n"));
}

QString webStoreProgram()
{
    return ProgramFolder::file(QStringLiteral("tro-webstore"));
}

}
