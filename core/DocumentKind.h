#pragma once

#include "core/ListKind.h"
#include "core/Session.h"

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

// The kinds of document the program writes, lists and prints. The program
// decides by this enum; the kind's name (the "regim" text: "Invoice",
// "POrder" …) is what editors, lists, settings, layout rows and files carry,
// and is turned into the enum once where it comes in.
//
// Each kind has one list kind of the main window (ListKind::Kind, the number
// the navigation and stored settings use); a list kind that shows no
// documents (items, customers, reports …) has no document kind.
enum class DocumentKind : int {
    Invoice,
    SaleReceipt,
    WorkOrder,
    Transfer,
    Order,
    Estimate,
    CustomerRMA,
    VendorRMA,
    POrder,
    Receiver,
    Adjustment,
    Payment,
    PaymentVen,
};

// What the program knows of a kind, in one place.
struct DocumentKindFacts
{
    DocumentKind kind;
    const char *name;          // the kind's name ("SaleReceipt")
    const char *table;         // header table; empty for a kind without documents (vendor RMA)
    const char *keyColumn;     // the header's key
    const char *numberColumn;  // the header's document number
    int txnType;               // TxnType of the kind's rows in a shared table; -1: none
    std::optional<Module1::Right::Id> listRight, newRight, editRight;
    const char *caption;       // the document list's caption
    const char *editor;        // the editor request's name (InvoiceRequest::editor …); empty: none
    const char *layoutKind;    // FormName of its layout rows in table Template; empty: none
    ListKind::Kind listKind;   // its list in the main window
};

// Every kind, in the document list's order.
const std::array<DocumentKind, 13> &allDocumentKinds();
const DocumentKindFacts &documentKindFacts(DocumentKind kind);

// The kind of a name, compared exactly; none for any other text.
std::optional<DocumentKind> documentKindFromName(QStringView name);
QString documentKindName(DocumentKind kind);

// Groups of kinds the program treats alike.
// Kept in table Invoice (invoices, sales receipts, work orders, transfers).
bool isInvoiceTableKind(DocumentKind kind);
// Written by the sales editor (invoices, sales receipts, orders, estimates).
bool isSalesKind(DocumentKind kind);
