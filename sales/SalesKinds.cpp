/*
 * Builds a table of the sales document kinds on first use and finds rows in it by name. Each row
 * joins the shared facts of its kind with the wording, line table, help context and number
 * function given here. The returned reference points into that static table, so callers may keep
 * it.
 */
#include "sales/SalesKinds.h"

#include "core/Numbering.h"

#include <QList>

namespace Sales {

namespace {

// The kind's name, header table, TxnType and rights come from the kinds' facts.
KindInfo info(DocumentKind kind, const char *caption, const char *heading, const char *numberLabel,
              const char *lineTable, int helpContext, QString (*nextNumber)())
{
    const DocumentKindFacts &f = documentKindFacts(kind);
    // Both rights are dereferenced here, so a listed kind needs them set in its facts.
    return {QString::fromLatin1(f.name), QString::fromLatin1(caption), QString::fromLatin1(heading),
            QString::fromLatin1(numberLabel), QString::fromLatin1(f.table), QString::fromLatin1(lineTable),
            f.txnType, helpContext, *f.newRight, *f.editRight, nextNumber, kind};
}

}

const KindInfo &kindInfo(const QString &regim)
{
    using K = DocumentKind;
    static const QList<KindInfo> kinds = {
        info(K::Invoice, "Invoice", "Invoice ", "Invoice Number", "InvoiceDetail", 1019, &Module1::NextInvoiceNumber),
        info(K::SaleReceipt, "Sales Receipt", "Sales Receipt", "Receipt No.", "InvoiceDetail", 1019,
             &Module1::NextSaleReceiptNumber),
        info(K::Order, "Sales Order", "Sales Order", "Order Number", "OrderDetail", 1016, &Module1::NextSOrderNumber),
        info(K::Estimate, "Estimate", "Estimate", "Estimate Number", "EstimateDetail", 1700,
             &Module1::NextEstimateNumber),
    };
    const std::optional<DocumentKind> kind = documentKindFromName(regim);
    for (const KindInfo &k : kinds)
        if (k.kind == kind)
            return k;
    // An unknown name yields no kind, which equals no row; Invoice must stay first to be the
    // fallback.
    return kinds.first();
}

}
