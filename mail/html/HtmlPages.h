#pragma once

#include <QDate>
#include <QList>
#include <QString>

// The HTML pages of documents, statements and payment receipts, each built as
// one text in memory and returned to the caller, which writes it (HtmlFile)
// or hands it to the mail dispatch. An empty text means nothing to send or
// save. A database error goes to the caller as an exception; no partial page
// is ever returned.
namespace Module1 {

// An invoice, sales receipt, sales order or estimate ("Invoice", "SaleReceipt",
// "Order", "Estimate") through
// its screen template: the fields the template switches on, under the
// template's captions. "" for a template key of 0 or less, another kind or a
// missing document. A template key whose row is missing is an error.
QString SalesDocumentHtml(qint64 templateKey, const QString &kind, qint64 documentKey);
// The same for a purchase order (kind "POrder").
QString POrderHtml(qint64 templateKey, const QString &kind, qint64 documentKey);

// Documents of one kind ("Order", "Invoice", "POrder", "Receiver",
// "WorkOrder", "Transfer") in the fixed layout, one table per key in order;
// a work order also shows the assembly it builds, a transfer the locations
// it moves its lines between. "" for another kind or when the row of any key
// is missing.
QString DocumentHtml(const QString &kind, const QList<qint64> &printKeys);
// True for the kinds DocumentHtml renders.
bool DocumentHtmlServes(const QString &kind);
// True for the kinds the e-mail of a document sends a page of: those of
// DocumentHtml, payments ("Payment", "PaymentVen") and statements
// ("Customer", "Vendor").
bool EmailPageServes(const QString &kind);
// True when the print-settings switch of a column ("CODE", "TAX", "EXT" …) is
// on in the kind's section.
bool FixedColumnHidden(const QString &kind, const QString &column);

// Statements of customers ("Customer") or vendors ("Vendor") for a period
// given as mm/dd/yy texts, one table per key. "" when the company row is
// missing. A period text that is no such date is an error.
QString StatementHtml(const QString &kind, const QString &dateFrom, const QString &dateTo,
                      const QList<qint64> &printKeys);

// Customer ("Payment") or vendor ("PaymentVen") payments, one table per key.
// "" for another kind or when the row of any key is missing.
QString PaymentReceiptHtml(const QString &kind, const QList<qint64> &printKeys);

// The page that the fixed-layout preview saves for its documents: payment
// receipts for "Payment" and "PaymentVen", statements for the period for
// "Customer" and "Vendor", DocumentHtml for every other kind.
QString FixedLayoutHtml(const QString &kind, const QList<qint64> &printKeys, const QString &dateFrom,
                        const QString &dateTo);

// The customer's approved invoices (sales invoices only) minus what the
// customer paid with approved payments, over the rows dated before date
// (inclusive: on or before). date is an mm/dd/yy or mm/dd/yyyy text; another
// text is an error.
double CustomerBalanceAtDate(qint64 customerKey, const QString &date, bool inclusive);

}

namespace HtmlPage {

// The date of an mm/dd/yy (or mm/dd/yyyy) text: month at characters 1-2, day
// at 4-5, year at 7-8 (00 to 29 are 2000 to 2029, 30 to 99 the 1900s).
// Invalid for any other text.
QDate periodDate(const QString &text);

// The queries of one statement, with the partner key and the dates bound
// (sums: date, key; lists: key, first date, last date).
struct StatementQueries
{
    QString docSumBefore, docSumUpTo, paySumBefore, paySumUpTo, company, partner, documents, payments;
};
StatementQueries statementQueries(bool vendor);

}
