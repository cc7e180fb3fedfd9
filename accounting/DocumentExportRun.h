#pragma once

#include "accounting/DocumentRequests.h"
#include "accounting/ExportRun.h"
#include "platform/ado/Recordset.h"

#include <QString>
#include <functional>

// The export runs of documents: purchase orders, item receipts and the four
// sales documents, inside the export dialog's frame (progress, Stop, result
// log). A run has three stages:
//
//   preparation  the accounts are chosen; the customer or vendor types and
//                the sales-tax items are in the package; the package's lists
//                and its documents of the kind (with their lines) are fetched
//                and indexed.
//   loop         per document of the set, until its end or Stop: match by
//                TxnID; a document not saved since the package's last change
//                is skipped unseen; otherwise free-text lines get items, the
//                lines' items are exported, the add or change request is
//                built and sent, the outcome logged on top and, for an add,
//                the package's TxnID stored in the document.
//   summary      "Updated n   Added m …" on top of the log and in a box.
//
// Stop is looked at only between documents: a document being sent always
// finishes and is counted.
namespace QbDocumentExport {

// The list exports the run calls on. Those left empty are the package's list
// exports (QbExport.h) with the frame's accounts and edition; a test may put
// its own in.
struct ListExports
{
    // "Error" when the export failed, "No" when the user chose not to go on
    // after a problem with an item: either ends the run.
    std::function<QString(const QString &filter)> exportItems;
    std::function<void()> exportCustomerTypes;
    std::function<void()> exportVendorTypes;
    std::function<bool(int key)> exportCustomer;
    std::function<bool(int key)> exportVendor;
    std::function<bool(int key)> exportTerms;
    std::function<bool(const QString &listKind, const QString &name)> addListEntry;
    // Whether the package's list holds the name (customers by FullName, the
    // rest by Name; trimmed, ignoring case).
    std::function<bool(const QString &fullName)> customerKnown;
    std::function<bool(const QString &name)> vendorKnown;
    std::function<bool(const QString &name)> termsKnown;
    std::function<bool(const QString &name)> shipMethodKnown;
    std::function<QString(const QString &text)> cleanText;
};

// The run of the kind inside the export dialog's frame. Normal: after the
// summary (or after the item receipts' own error message); Stopped: Stop
// ended the loop, the summary was shown; Early: an account missing, or the
// items could not be exported or the user said No to going on (no summary).
// Any other error is thrown to the frame's error end.
QbExportRun::End runDocuments(Kind kind, QbExportRun::Frame &frame, const ListExports &lists = {});

// The header of the document set's current row.
Document readDocument(Kind kind, ado::Recordset &row);

}
