#pragma once

#include "core/DocumentKind.h"
#include "core/Session.h"

#include <QString>
#include <functional>

// The four kinds of sales document that the one sales editor writes, and what
// differs between them: captions, tables, rights and the number series.
namespace Sales {

struct KindInfo
{
    QString regim;          // "Invoice", "SaleReceipt", "Order", "Estimate"
    QString caption;        // window caption
    QString heading;        // heading label
    QString numberLabel;    // label of the number box
    QString headerTable;    // Invoice, SOrder, Estimate
    QString lineTable;      // InvoiceDetail, OrderDetail, EstimateDetail
    int txnType = -1;       // TxnType written at load (-1: not written)
    int helpContext = 0;
    Module1::Right::Id newRight;
    Module1::Right::Id editRight;
    std::function<QString()> nextNumber;
    DocumentKind kind = DocumentKind::Invoice;
};

// The kind of a pbRegim; any other text counts as "Invoice".
const KindInfo &kindInfo(const QString &regim);

}
