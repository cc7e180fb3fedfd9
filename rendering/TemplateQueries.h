#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantList>

// The query texts the template preview reads its documents with, one text per
// database kind: the database-file text runs on SQLite, the server text on
// PostgreSQL, and both give the same rows and columns. Keys and numbers go in
// as bound parameters ("?"), never spliced into the text.
namespace Rendering::TemplateQueries {

struct Query
{
    QString sql;           // empty: the kind has no such query
    QVariantList params;
    bool isEmpty() const { return sql.isEmpty(); }
};

// The document row of a kind ("Invoice", "Order", "Payment", "Product" ...)
// and key; amount decimals shape the TotalCurr text. Empty for a kind
// without a record query. The row of a statement or an address label (a
// customer or vendor) also holds PartyName (PartyNameColumn).
Query RecordQuery(const QString &kind, qint64 key, bool server, int amountDecimals);
// The column holding the document number of a kind (empty for none).
QString NumberColumn(const QString &kind);
// The paid amounts applied to the document; empty for kinds without one.
Query PaymentsQuery(const QString &kind, qint64 key);
// The customer, vendor or receipt line of a document, by the value of the
// document row's column that partyColumn names. Empty for kinds without one.
// The row of a customer or vendor also holds PartyName (PartyNameColumn).
Query PartyQuery(const QString &kind, const QVariant &partyValue);
// A column of a Customer or Vendor query: PartyName, the name a page prints
// for the party, its company name or, where that is blank, its full name (a
// customer kept under a person's name has no company name). Layouts print it
// as cPartyName (a document's party) or aPartyName (the customer or vendor a
// statement or label is printed for); CompanyName itself stays as stored, so
// that a layout that prints cCompanyName or aCompanyName prints what it
// always printed.
QString PartyNameColumn();
QString PartyColumn(const QString &kind);
// The company row of the documents; the address labels' shorter form.
QString CompanyQuery();
QString CompanyLabelQuery();
// The line rows of a document by its number; the linked documents of a
// return ticket by its key.
Query LineQuery(const QString &kind, const QString &number, bool server);
Query RmaDocumentsQuery(qint64 rmaKey, bool server);
// A customer's invoices and payments of a period (dates inclusive).
Query StatementInvoicesQuery(qint64 customerKey, const QDateTime &from, const QDateTime &to, bool server);
Query StatementPaymentsQuery(qint64 customerKey, const QDateTime &from, const QDateTime &to);
// The customer's balance: invoices (status 0, kind 0) less payments
// (status 0) dated before the date, or up to and including it.
Query CustomerBalanceQuery(qint64 customerKey, const QDateTime &date, bool inclusive);
// The layout text of a template key, or of the first template of a form name.
Query TemplateByKeyQuery(qint64 key);
Query TemplateByFormQuery(const QString &formName);
// A stored picture of an image key.
Query ImageQuery(qint64 key);

}
