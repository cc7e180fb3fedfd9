#pragma once

#include "core/SqlCondition.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;
namespace ado {
class Recordset;
}

// What a caller hands to an editor it opens through the command registry.
// Each editor has its own request type; the editor's folder registers its
// opener for that type (CommandRegistry::registerEditor<Request>), and any
// window may open it by building the request, whatever folder it sits in.
//
// The document editors' requests share DocumentRequest, so that a list or a
// picker can open the editor of a document knowing only its kind and key.

// The members every editor request has.
struct EditorRequestBase
{
    QWidget *owner = nullptr;
    // Where the caller keeps the editor while it is open (may be null).
    QPointer<QWidget> *reference = nullptr;
};

// A document of a kind, new or stored.
struct DocumentRequest : EditorRequestBase
{
    QString pbRegim;
    int key = -1;            // pbInvKey, pbPOrdKey or pbReceiverKey
    QString keyText;         // the key as text (pbPaymentKey), "-1" for a new one
    bool pbNew = true;
    int party = -1;          // pbCustomer or pbVendor
    QString pbGroup;         // a new document's group
    int location = 0;        // a new document's location (Warehouse key); 0: the editor's own
    // A return: the sales editor makes a return invoice (pbRMAInv), the item
    // receipt editor a return to the vendor (pbRMA).
    bool pbRMA = false;

    // What the editor reports when it closes: the document's key (also as
    // text, for payments), its number and whether it is still new.
    struct Saved
    {
        int key = -1;
        QString keyText;
        QString number;
        bool pbNew = true;
    };
    // Where the editor writes it (may be null).
    Saved *saved = nullptr;
    // View of a document list: the stored document is loaded into an editor
    // that is never shown, whose Preview command then runs.
    bool previewOnly = false;
    // Print of a document picker: as previewOnly, but the editor's Print
    // command runs.
    bool printOnly = false;
};

// The sales editor: invoices, sales receipts, sales orders, estimates.
struct InvoiceRequest : DocumentRequest
{
    static constexpr const char *editor = "Invoice";
};

// The purchase order editor.
struct POrderRequest : DocumentRequest
{
    static constexpr const char *editor = "POrder";
    bool pbAutoRs1 = false;  // filled from the dashboard's reorder rows
    // The dashboard's reorder rows, standing on the current row (pbAutoRs1).
    std::shared_ptr<ado::Recordset> reorderRows;
    // Started from chosen items (pbSelectedItems): one line per key with its
    // name and quantity, in this order.
    bool pbSelectedItems = false;
    QList<int> itemKeys;
    QStringList itemNames;
    QList<double> itemQuantities;
};

// The item receipt editor.
struct ReceiverRequest : DocumentRequest
{
    static constexpr const char *editor = "Receiver";
};

// The customer and vendor payment editor ("Payment", "PaymentOrd",
// "PaymentVen", "PaymentVenOrd"): key and keyText name the payment.
struct PaymentRequest : DocumentRequest
{
    static constexpr const char *editor = "Payment";
    int pbInvKey = -1;       // a new payment's document, applied on its first line
    int pbCurrKey = 0;       // a new payment's currency (above 1: not the home currency)
};

// The work order and transfer editor ("WorkOrder", "Transfer").
struct InvoiceORequest : DocumentRequest
{
    static constexpr const char *editor = "InvoiceO";
    bool pbManufacture = false;
};

// The RMA ticket window: key is the ticket's key (-1 and pbNew for a new one).
struct CustomerRMARequest : DocumentRequest
{
    static constexpr const char *editor = "CustomerRMA";
};

// The customer and vendor editor ("Customer", "Vendor").
struct CustDetRequest : EditorRequestBase
{
    static constexpr const char *editor = "CustDet";
    QString pbRegim = QStringLiteral("Customer");
    int key = -1;
    bool pbNew = true;
};

// The item editor.
struct ProduDetRequest : EditorRequestBase
{
    static constexpr const char *editor = "ProduDet";
    QString pbRegim = QStringLiteral("Product");
    int key = -1;
    bool pbNew = true;
    QString barCode;         // a new item's bar code (pbBarCode)
    // Presets of a new item: its kind (pbType, 0 = the editor's default),
    // code, invoice description and cost (0 = none).
    int kind = 0;
    QString code;
    QString description;
    double cost = 0;
    // Where the editor writes the saved item's key (may be null).
    int *savedKey = nullptr;
};

// The open order lines of one item ("Sales orders"; pbRegim "POrder":
// "Purchase orders").
struct OrderLinesRequest : EditorRequestBase
{
    static constexpr const char *editor = "frmSalesOrders";
    int productKey = 0;
    QString pbRegim;
};

// The multi-entry item editor.
struct ProduDetMultiRequest : EditorRequestBase
{
    static constexpr const char *editor = "ProduDetMulti";
};

// The layout designer of print and label templates. Every open sets all of
// the designer's inputs from the request: pbRegim is the layout kind (the
// label kinds "Product", "CustomerLabel", "VendorLabel" make it a label
// designer), key the template row (or pbNew for a new one of the kind),
// currentForm the settings section of the kind's layout file (empty: the
// kind) and the selector of the rows found by name ("CustomerRMA",
// "Customer statement"), iFile the file its Open offers (empty: the one last
// used for the section). The designer writes the key of the row it saved
// into *savedKey and hands it back as its "pbKey" property.
struct TemplateDesignerRequest : EditorRequestBase
{
    static constexpr const char *editor = "frmNewProperties";
    QString pbRegim;
    int key = -1;
    bool pbNew = false;
    QString currentForm;
    QString iFile;
    QString caption;          // window caption until a layout names its template
    QString catalogueKind;    // the field catalogue to load (empty: pbRegim)
    QString productCode;      // sample values of a label's item
    QString invDescription;
    QString salesPrice;
    int *savedKey = nullptr;
};

// What a list hands to the export dialog (registered by the accounting
// window library): the kind and the list's condition, values bound.
struct ExportRequest : EditorRequestBase
{
    static constexpr const char *editor = "frmExport";
    QString pbRegim;          // "Receiver", "POrder", "Invoice", "Order", "Estimate", "SalesReceipt",
                              // "Item", "Customer", "Vendor", "PaymentTerms"
    SqlCondition pbSQLstring; // the list's filter (and kind condition)
};

// The table import with column mapping (registered by the exchange window
// library): a CSV file appended to (pbUpdXls 0) or a spreadsheet updating
// (pbUpdXls 1) the customers, vendors or items. The list hands over its
// query, the seek query and the key column.
struct TableImportRequest : EditorRequestBase
{
    static constexpr const char *editor = "frmImport";
    QString pbSQLstring;
    QString pbSQLseek;
    QString pbKeyField;
    QString pbRegim;
    QString pbFileName;
    int pbUpdXls = 0;
};

// The sales-order list's import of a marketplace sales-history file
// (registered by the exchange window library); pbRegim is the list kind.
struct SalesHistoryImportRequest : EditorRequestBase
{
    static constexpr const char *editor = "SalesHistoryImport";
    QString pbRegim;
};

// The editor of one standard comment text (table Comments), registered by
// the work order window library; opened from the comments reference list.
// Returns whether the user saved.
struct CommentRequest : EditorRequestBase
{
    static constexpr const char *editor = "frmComments";
    int key = 0;
    bool pbNew = false;
};
