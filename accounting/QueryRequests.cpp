/*
 * Turns a numbered query kind into the complete request text for the accounting package. querySpec
 * maps the number to a request element and a filter, BuildQueryRequest writes both through
 * RequestWriter and puts the prolog for the session's version in front, and LoadAccounts runs a
 * whole exchange with it: build, send, parse. The kind given to the builder has to be given to
 * ParseQueryResponse too, since the answer is read by that number. The version is asked of the
 * open session, so StartQuickBooksSession comes first.
 */
#include "accounting/modQuickBooks.h"
#include "accounting/qbxml/RequestWriter.h"

#include <QDate>

namespace modQuickBooks {

namespace {

// The filter children a query kind adds to its request element.
enum class QueryFilter { None, ModifiedSince2000, FullName, DateRange, RefNumber, AllAssemblies };

// A null element marks a kind outside the vocabulary. The pointer refers to a string literal, so a
// copy of the struct stays valid.
struct QuerySpec
{
    const char *element = nullptr;
    QueryFilter filter = QueryFilter::None;
};

// Several kinds can share an element and differ in the filter alone: 6 asks for invoices without a
// filter, 8 by date range, 9 by number.
QuerySpec querySpec(int kind)
{
    using F = QueryFilter;
    switch (kind) {
    case 0: return {"CustomerQueryRq", F::ModifiedSince2000};
    case 2: return {"VendorQueryRq", F::None};
    case 4: return {"ItemQueryRq", F::FullName};
    case 6: return {"InvoiceQueryRq", F::None};
    case 8: return {"InvoiceQueryRq", F::DateRange};
    case 9: return {"InvoiceQueryRq", F::RefNumber};
    case 11: return {"ShipMethodQueryRq", F::None};
    case 12: return {"CustomerMsgQueryRq", F::None};
    case 13: return {"CustomerTypeQueryRq", F::None};
    case 14: return {"JobTypeQueryRq", F::None};
    case 15: return {"VendorTypeQueryRq", F::None};
    case 16: return {"TermsQueryRq", F::None};
    case 17: return {"PaymentMethodQueryRq", F::None};
    case 18: return {"SalesTaxCodeQueryRq", F::None};
    case 19: return {"BillQueryRq", F::None};
    case 20: return {"BillQueryRq", F::DateRange};
    case 21: return {"PurchaseOrderQueryRq", F::None};
    case 22: return {"PurchaseOrderQueryRq", F::DateRange};
    case 23: return {"SalesOrderQueryRq", F::None};
    case 25: return {"SalesOrderQueryRq", F::DateRange};
    case 26: return {"SalesOrderQueryRq", F::RefNumber};
    case 27: return {"SalesTaxCodeQueryRq", F::None};
    case 28: return {"AccountQueryRq", F::None};
    case 29: return {"ItemInventoryAssemblyQueryRq", F::AllAssemblies};
    case 30: return {"EstimateQueryRq", F::None};
    case 32: return {"EstimateQueryRq", F::DateRange};
    case 33: return {"EstimateQueryRq", F::RefNumber};
    case 34: return {"ItemReceiptQueryRq", F::None};
    case 36: return {"ItemReceiptQueryRq", F::DateRange};
    case 37: return {"ItemReceiptQueryRq", F::RefNumber};
    case 38: return {"InventoryAdjustmentQueryRq", F::None};
    case 40: return {"InventoryAdjustmentQueryRq", F::DateRange};
    case 41: return {"InventoryAdjustmentQueryRq", F::RefNumber};
    case 42: return {"SalesReceiptQueryRq", F::None};
    case 44: return {"SalesReceiptQueryRq", F::DateRange};
    case 45: return {"SalesReceiptQueryRq", F::RefNumber};
    // Numbers without a case, such as 24 or 31, get a null element, and BuildQueryRequest then
    // writes no query.
    default: return {};
    }
}

// Dates of a query are written year first, as the callers pass them.
bool isDateText(const QString &text)
{
    // Besides the shape, the calendar is checked: "2023-02-30" is refused.
    return QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd")).isValid();
}

}

QString BuildQueryRequest(int kind, QString &FromDate, QString &ToDate, const QString &Ref)
{
    RequestWriter w;
    const QuerySpec spec = querySpec(kind);
    if (spec.element) {
        w.start(QLatin1String(spec.element));
        switch (spec.filter) {
        case QueryFilter::None:
            break;
        case QueryFilter::ModifiedSince2000:
            // The start date is fixed; the caller's dates play no part in this kind.
            w.text(QStringLiteral("FromModifiedDate"), QStringLiteral("2000-01-01"));
            break;
        case QueryFilter::FullName:
            // An empty Ref leaves the filter out, so the query is not narrowed to one name.
            if (!Ref.isEmpty())
                w.text(QStringLiteral("FullName"), Ref);
            break;
        case QueryFilter::AllAssemblies:
            w.text(QStringLiteral("ActiveStatus"), QStringLiteral("All"));
            if (!Ref.isEmpty())
                w.text(QStringLiteral("FullName"), Ref);
            break;
        case QueryFilter::RefNumber:
            // Without a Ref the number filter is dropped, but the line items are still requested.
            if (!Ref.isEmpty())
                w.text(QStringLiteral("RefNumber"), Ref);
            w.text(QStringLiteral("IncludeLineItems"), QStringLiteral("true"));
            break;
        case QueryFilter::DateRange:
            // With FromDate "2024-03-01" and ToDate empty, ToDate becomes today by
            // currentDateTime(), so a clock set with setClock() decides it. The second test then
            // finds both ends valid and changes nothing.
            if (isDateText(FromDate) && !isDateText(ToDate))
                ToDate = currentDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
            if (isDateText(ToDate) && !isDateText(FromDate))
                FromDate = QStringLiteral("1900-01-01");
            // When neither text is a date, both stay as they were and the request goes out without
            // a range.
            if (isDateText(FromDate) && isDateText(ToDate)) {
                w.start(QStringLiteral("TxnDateRangeFilter"));
                w.text(QStringLiteral("FromTxnDate"), FromDate);
                w.text(QStringLiteral("ToTxnDate"), ToDate);
                w.end();
            }
            w.text(QStringLiteral("IncludeLineItems"), QStringLiteral("true"));
            break;
        }
        w.end();
    }
    const QString body = w.finish();
    return AddQbxmlProlog(GetHostQbxmlVersion(QbRequestProcessor.get(), QbTicket), body);
}

void LoadAccounts()
{
    // The builder takes the dates by non-const reference, so named variables are needed although
    // kind 28 has no date filter.
    QString from;
    QString to;
    const QString request = BuildQueryRequest(28, from, to);
    QString response;
    // Parsing waits for a successful send, since `response` is empty otherwise. The parse result
    // is not passed on; failures have been shown by then.
    if (SendRequest(request, response))
        ParseQueryResponse(response, 28);
}

}
