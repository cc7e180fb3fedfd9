/*
 * Describes each kind of document list as data: its query, fixed condition, buttons, settings
 * section and searchable columns. The kinds are built once, on first use, and kind() hands out
 * copies of them. loadCondition() joins the filter, the quick condition and the kind's own
 * condition after fitting table prefixes to the query they will be attached to. The column tables
 * are keyed by the kinds' names and have to agree with the queries, so a changed query usually
 * means a change there too. A name without an entry gives empty results, not an error.
 */
#include "lists/DocumentListKinds.h"

#include <QHash>

namespace DocumentListKinds {

namespace {

using B = ButtonSetting;

// The paged lists' FullName is the customer's, joined by the Customer column.
DocumentSearch::JoinedColumn customerName()
{
    // The pair Customer and CustomerKey is the same join that the sales receipt query writes out
    // in full.
    return {QStringLiteral("FullName"), QStringLiteral("Customer"), QStringLiteral("Customer"),
            QStringLiteral("CustomerKey")};
}

// The kind's name, caption, rights and editor, from the kinds' facts.
void applyFacts(Kind &k, DocumentKind documentKind)
{
    // A kind that starts as a copy of another must come through here again. Otherwise it keeps the
    // other's regim, and kind() would find only the first of the two.
    const DocumentKindFacts &f = documentKindFacts(documentKind);
    k.regim = QString::fromLatin1(f.name);
    k.documentKind = documentKind;
    k.caption = QString::fromLatin1(f.caption);
    k.newRight = f.newRight;
    k.editRight = f.editRight;
    k.editor = QString::fromLatin1(f.editor);
}

QList<Kind> makeKinds()
{
    // The order of the list matters only to a lookup with duplicate names, where the first one
    // wins. Fields left unset keep their defaults, and an empty query, kindCondition or pageTable
    // is meaningful to the callers.
    QList<Kind> k;
    Kind invoice;
    applyFacts(invoice, DocumentKind::Invoice);
    invoice.listName = QStringLiteral("InvoiceList");
    invoice.helpContext = 1018;
    invoice.partyWord = QStringLiteral("Customer");
    invoice.buttons = {B{QStringLiteral("cmdInvoice"), true, QStringLiteral("Create Payments for invoices")},
                       B{QStringLiteral("cmdNewManufacture"), false, {}}};
    invoice.query = QStringLiteral("select * from InvPay2");
    // Invoices, sales receipts, work orders and transfers are told apart by TxnType 0, 1, 2 and 3.
    // The column is written without a table name, so loadCondition() can add it after its prefix
    // changes.
    invoice.kindCondition = QStringLiteral("TxnType=0 ");
    // Page fetches and row counts read this table directly, so it has to be the one the query
    // selects from; otherwise whole loads and pages would show different rows.
    invoice.pageTable = QStringLiteral("InvPay2");
    invoice.searchJoins = {customerName()};
    k << invoice;

    Kind receipt;
    applyFacts(receipt, DocumentKind::SaleReceipt);
    receipt.listName = QStringLiteral("SaleReceiptList");
    receipt.helpContext = 1500;
    receipt.partyWord = QStringLiteral("Customer");
    receipt.buttons = {B{QStringLiteral("cmdPOS"), true, {}},
                       B{QStringLiteral("cmdOptions"), true, QStringLiteral("Point of Sale Options")},
                       B{QStringLiteral("cmdCustomerData"), false, {}}};
    // The left joins keep a receipt in the list even when its customer, status or currency is not
    // found; those columns are then null. Status and KeyCode style names occur in more than one
    // place, so conditions for this query carry table names.
    receipt.query = QStringLiteral(
        "SELECT Invoice.InvKey, Invoice.InvNomer, Invoice.Date, Customer.FullName, Invoice.Total, Currencies.CurrCode, "
        "Invoice.KeyCode,Status.StatusName, Invoice.Customer"
        " FROM ((Invoice LEFT JOIN Customer ON Invoice.Customer = Customer.CustomerKey) LEFT JOIN Status ON "
        "Invoice.Status = Status.StatusCode) LEFT JOIN Currencies ON Invoice.CurrKey = Currencies.PKey ");
    receipt.kindCondition = QStringLiteral("TxnType=1 ");
    k << receipt;

    Kind work;
    applyFacts(work, DocumentKind::WorkOrder);
    work.listName = QStringLiteral("WorkOrderList");
    work.helpContext = 1100;
    // The New button is exchanged for cmdNewManufacture, which barOrder() also puts first for this
    // kind and for transfers.
    work.buttons = {B{QStringLiteral("cmdNewManufacture"), true, {}}, B{QStringLiteral("cmdNew"), false, {}}};
    // OrdKey of a work order points at a ReceiverDetail row, which supplies the product and
    // quantity. BalanceDue is calculated, not stored: a unit price of 2.50 and a quantity of 4
    // give 10.00. It is null when the detail row is missing.
    work.query = QStringLiteral(
        "SELECT Invoice.InvKey, Invoice.InvNomer, Invoice.Date, ReceiverDetail.ProductCode, ReceiverDetail.Description , "
        "ReceiverDetail.ToDayReceiv, (ReceiverDetail.UnitPrice * ReceiverDetail.ToDayReceiv) As BalanceDue, "
        "Invoice.KeyCode,Status.StatusName,Invoice.OrdKey "
        " FROM (((Invoice LEFT JOIN ReceiverDetail ON Invoice.OrdKey = ReceiverDetail.RecDetKey) LEFT JOIN Customer ON "
        "Invoice.Customer = Customer.CustomerKey) LEFT JOIN Warehouse ON Invoice.TermPkey = Warehouse.PKey) LEFT JOIN "
        "Status ON Invoice.Status = Status.StatusCode");
    work.kindCondition = QStringLiteral("TxnType=2 ");
    work.newButton = QStringLiteral("cmdNewManufacture");
    k << work;

    // Copied to take over the buttons and newButton of the work order. Whatever must differ is
    // assigned again below, so a field added to the work order above also reaches transfers.
    Kind transfer = work;
    applyFacts(transfer, DocumentKind::Transfer);
    transfer.listName = QStringLiteral("TransferList");
    transfer.helpContext = 1024;
    // Warehouse is joined twice: under its own name for the source, through Invoice.Warehouse, and
    // as WarehouseN for the destination, through Invoice.TermPKey. quickColumns() uses both names,
    // so renaming the alias breaks the quick search.
    transfer.query = QStringLiteral(
        "SELECT Invoice.InvKey, Invoice.InvNomer, Invoice.Date, Warehouse.FullName AS Source,WarehouseN.FullName As "
        "Destination, Invoice.Total, Invoice.KeyCode,Status.StatusName, Invoice.Customer"
        " FROM ((Invoice LEFT JOIN Warehouse ON Invoice.Warehouse = Warehouse.PKey) LEFT JOIN Warehouse AS WarehouseN "
        "ON Invoice.TermPKey = WarehouseN.PKey)  LEFT JOIN Status ON Invoice.Status = Status.StatusCode");
    transfer.kindCondition = QStringLiteral("TxnType=3 ");
    k << transfer;

    Kind order;
    applyFacts(order, DocumentKind::Order);
    order.listName = QStringLiteral("OrderList");
    order.helpContext = 1015;
    order.partyWord = QStringLiteral("Customer");
    order.buttons = {B{QStringLiteral("cmdInvoice"), true, QStringLiteral("Create Invoice from Sales Order")},
                     B{QStringLiteral("cmdEcommerce"), true, {}}};
    // There is no kind condition, so without a filter or keyword the statement has no Where and
    // lists every row. The result has to supply Shipped and Shipped0, or the shipped amounts are
    // left uncorrected.
    order.query = QStringLiteral("select * from OrderSale0");
    order.pageTable = QStringLiteral("OrderSale0");
    order.searchJoins = {customerName()};
    k << order;

    Kind estimate;
    applyFacts(estimate, DocumentKind::Estimate);
    estimate.listName = QStringLiteral("EstimateList");
    estimate.helpContext = 1700;
    estimate.partyWord = QStringLiteral("Customer");
    // Estimates have a table of their own, so no TxnType condition is needed to separate them.
    estimate.query = QStringLiteral(
        "SELECT Estimate.InvKey, Estimate.InvNomer, Estimate.Date, Customer.FullName, Estimate.Total, "
        "Currencies.CurrCode,Estimate.KeyCode,Status.StatusName, Estimate.Customer"
        " FROM ((Estimate LEFT JOIN Customer ON Estimate.Customer = Customer.CustomerKey) LEFT JOIN Status ON "
        "Estimate.Status = Status.StatusCode) LEFT JOIN Currencies ON Estimate.CurrKey = Currencies.PKey");
    k << estimate;

    Kind rma;
    applyFacts(rma, DocumentKind::CustomerRMA);
    rma.listName = QStringLiteral("CustomerRMA");
    rma.helpContext = 1700;
    rma.partyWord = QStringLiteral("Customer");
    // The date column is IssuedDate here and the status text comes from StatusRMA, so conditions
    // written for Date or the Status table do not fit this query.
    rma.query = QStringLiteral(
        "SELECT CustomerRMA.InvKey, CustomerRMA.InvNomer, CustomerRMA.IssuedDate , Customer.FullName, "
        "CustomerRMA.KeyCode,StatusRMA.StatusName, CustomerRMA.Customer"
        " FROM (CustomerRMA LEFT JOIN Customer ON CustomerRMA.Customer = Customer.CustomerKey) LEFT JOIN StatusRMA ON "
        "CustomerRMA.StatusRMA = StatusRMA.StatusCode ");
    k << rma;

    Kind vrma;
    applyFacts(vrma, DocumentKind::VendorRMA);
    vrma.listName = QStringLiteral("VendorRMA");
    vrma.helpContext = 1700;
    vrma.partyWord = QStringLiteral("Vendor");
    // Added without a query: the kind can be looked up for its name and caption, but
    // DocumentList::open() throws for it.
    k << vrma;

    Kind porder;
    applyFacts(porder, DocumentKind::POrder);
    porder.listName = QStringLiteral("POrderList");
    porder.helpContext = 1007;
    porder.partyWord = QStringLiteral("Vendor");
    porder.buttons = {B{QStringLiteral("cmdInvoice"), true, QStringLiteral("Create Payments for POs")},
                      B{QStringLiteral("cmdCustomerData"), true, QStringLiteral("Vendor Balance")}};
    porder.query = QStringLiteral("select * from POrderPay");
    k << porder;

    Kind receiver;
    applyFacts(receiver, DocumentKind::Receiver);
    receiver.listName = QStringLiteral("ReceiverList");
    receiver.helpContext = 1012;
    receiver.partyWord = QStringLiteral("Vendor");
    receiver.buttons = {B{QStringLiteral("cmdCustomerData"), true, QStringLiteral("Vendor Balance")}};
    receiver.query = QStringLiteral("select * from ReceivPay");
    // The counterpart of the adjustments' TxnType=4, so that no row appears in both lists. A row
    // with a null TxnType fails both comparisons and appears in neither.
    receiver.kindCondition = QStringLiteral("TxnType <> 4 ");
    k << receiver;

    Kind adjustment;
    applyFacts(adjustment, DocumentKind::Adjustment);
    adjustment.listName = QStringLiteral("AdjustmentList");
    adjustment.helpContext = 1012;
    adjustment.buttons = {B{QStringLiteral("cmdSelect"), false, {}}, B{QStringLiteral("cmdBatchPrint"), false, {}},
                          B{QStringLiteral("cmdCustomerData"), false, {}}};
    // The receiver's key and number are renamed to InvKey and InvNomer, the names the other lists
    // use, so that shared code finds them. The conditions still have to use the real column names,
    // because a Where clause cannot see a select alias.
    adjustment.query = QStringLiteral(
        "SELECT Receiver.ReceiverKey As InvKey, Receiver.ReceiverNomer As InvNomer, Receiver.Date, Warehouse.FullName AS "
        "Location, Receiver.Total, Receiver.KeyCode,Status.StatusName"
        " FROM (Receiver LEFT JOIN Warehouse ON Receiver.Warehouse = Warehouse.PKey ) LEFT JOIN Status ON "
        "Receiver.Status = Status.StatusCode");
    adjustment.kindCondition = QStringLiteral("TxnType=4 ");
    k << adjustment;

    Kind payment;
    applyFacts(payment, DocumentKind::Payment);
    payment.listName = QStringLiteral("PaymentList");
    payment.helpContext = 1034;
    payment.partyWord = QStringLiteral("Customer");
    payment.query = QStringLiteral("select * from PaymentApply0");
    k << payment;

    // The copy keeps the help context of customer payments; the name, party word, buttons and
    // query are replaced.
    Kind paymentVen = payment;
    applyFacts(paymentVen, DocumentKind::PaymentVen);
    paymentVen.listName = QStringLiteral("PaymentVenList");
    paymentVen.partyWord = QStringLiteral("Vendor");
    paymentVen.buttons = {B{QStringLiteral("cmdCustomerData"), true, QStringLiteral("Vendor Balance")}};
    paymentVen.query = QStringLiteral("select * from PaymentAppVen0");
    k << paymentVen;
    return k;
}

const QList<Kind> &allKinds()
{
    // Built at the first call, not at program start, so it does not depend on the order in which
    // static data of other sources is set up. The initialisation runs once even with several
    // threads.
    static const QList<Kind> kinds = makeKinds();
    return kinds;
}

}

const QStringList &regims()
{
    // The names come from the document kinds, not from makeKinds(), so a kind added there also
    // needs an entry in makeKinds(), or kind() treats its name as unknown.
    static const QStringList r = [] {
        QStringList names;
        for (DocumentKind k : allDocumentKinds())
            names << documentKindName(k);
        return names;
    }();
    return r;
}

Kind kind(const QString &regim)
{
    // The comparison is exact and case-sensitive.
    for (const Kind &k : allKinds())
        if (k.regim == regim)
            return k;
    // An unknown name still gets a settings section, that of the invoice list, so reading the sort
    // settings works. Its empty query then makes DocumentList::open() throw.
    Kind unknown;
    unknown.regim = regim;
    unknown.listName = QStringLiteral("InvoiceList");
    return unknown;
}

const QList<BarButton> &barButtons()
{
    // These are the common defaults that a kind's own buttons override: cmdInvoice, for instance,
    // has the sales order text here and a payment text for invoices. The table holds entries that
    // barOrder() does not place, such as cmdClose, and its order is not the order of the bar.
    static const QList<BarButton> b = {
        {"cmdNew", "New, F2 ", true},
        {"cmdEdit", "Edit record. F4", true},
        {"cmdDelete", "Delete, F8", true},
        {"cmdFind", "Find, F7", true},
        {"cmdPrint", "Print List", true},
        {"cmdFilter", "Filter", true},
        {"cmdSelect", "Select for print, F5", true},
        {"cmdBatchPrint", "Print selected, F3", true},
        {"cmdCustomerData", "Balance", true},
        {"cmdTemplate", "Column Options", true},
        {"cmdHelp", "Help, F1", true},
        {"cmdRefresh", "Refresh", true},
        {"cmdOptions", " Options", false},
        {"cmdPOS", "Point of sale POS", false},
        {"cmdNewManufacture", "New manufacture", false},
        {"cmdInvoice", "Create Invoice from Sales Order", false},
        {"cmdEcommerce", "Import orders from web store", false},
        {"cmdViewInv", "View ", false},
        {"cmdClose", "Close", false},
        {"cmdChangeInvNomer", "Change invoice numbers", false},
    };
    return b;
}

QString optionsCommand(const QString &regim)
{
    // An unknown name gives an empty optional, which equals none of the kinds compared below, so
    // it ends at the general properties form.
    const std::optional<DocumentKind> documentKind = documentKindFromName(regim);
    if (documentKind == DocumentKind::SaleReceipt)
        return QStringLiteral("frmPOSOption");
    // The name after the colon tells the shared form which kind it is for: "PaymentVen" gives
    // "frmPropPay:PaymentVen". Sales receipts have a form of their own and need no suffix.
    if (documentKind == DocumentKind::Payment || documentKind == DocumentKind::PaymentVen)
        return QStringLiteral("frmPropPay:") + regim;
    return QStringLiteral("frmProperties:") + regim;
}

QStringList barOrder(const QString &regim)
{
    // This gives positions only. Buttons that a kind switches off are still listed, as cmdSelect
    // is for adjustments, so the kind's button settings have to be applied as well.
    const std::optional<DocumentKind> documentKind = documentKindFromName(regim);
    const QString first = documentKind == DocumentKind::WorkOrder || documentKind == DocumentKind::Transfer
                              ? QStringLiteral("cmdNewManufacture")
                              : QStringLiteral("cmdNew");
    QStringList order = {first, QStringLiteral("cmdEdit"), QStringLiteral("cmdDelete"), QStringLiteral("cmdFind"),
                         QStringLiteral("cmdPrint"), QStringLiteral("cmdFilter"), QStringLiteral("cmdSelect"),
                         QStringLiteral("cmdBatchPrint")};
    // Sales receipts have cmdPOS in the place where the others have the balance button, which
    // their kind switches off.
    if (documentKind == DocumentKind::SaleReceipt) {
        order << QStringLiteral("cmdPOS") << QStringLiteral("cmdOptions") << QStringLiteral("cmdTemplate");
    } else {
        // The print settings of the kind's fixed layout sit before the column options.
        order << QStringLiteral("cmdCustomerData") << QStringLiteral("cmdOptions") << QStringLiteral("cmdTemplate");
        if (documentKind == DocumentKind::Invoice || documentKind == DocumentKind::POrder)
            order << QStringLiteral("cmdInvoice");
        else if (documentKind == DocumentKind::Order)
            order << QStringLiteral("cmdInvoice") << QStringLiteral("cmdEcommerce");
    }
    // cmbQuickFilter is no entry of barButtons(), so code that walks this list must not expect to
    // find each name there.
    order << QStringLiteral("cmdHelp") << QStringLiteral("cmdRefresh") << QStringLiteral("cmbQuickFilter");
    return order;
}

SqlCondition loadCondition(const QString &regim, const SqlCondition &filter, const SqlCondition &quick)
{
    const std::optional<DocumentKind> documentKind = documentKindFromName(regim);
    // Works on a copy, so the caller's filter keeps its prefixes and can be used for another load.
    SqlCondition c = filter;
    c.append(quick);
    // The invoice query reads InvPay2 and knows no table called Invoice, so "Invoice.KeyCode"
    // becomes "KeyCode". The receipt query is the reverse case: it reads Invoice, so
    // "InvPay2.Date" becomes "Invoice.Date". This has to follow the append above, so that the
    // quick condition is converted too.
    if (documentKind == DocumentKind::Invoice)
        c.replaceInSql(QStringLiteral("Invoice."), QString());
    else if (documentKind == DocumentKind::SaleReceipt)
        c.replaceInSql(QStringLiteral("InvPay2."), QStringLiteral("Invoice."));
    const Kind k = kind(regim);
    // Added last and whatever the filter holds, so that neither the filter nor the keyword can
    // replace the restriction to the kind.
    if (!k.kindCondition.isEmpty())
        c.addSql(k.kindCondition);
    return c;
}

QStringList sourceFields(const QString &regim)
{
    // Names are separated by single spaces, so a name cannot contain one. A paged load takes its
    // sort fields from here because no recordset of the new load is open at that point. Where a
    // query names its columns one by one, the list follows the same names and order, aliases
    // included: Source and Destination for transfers.
    static const QHash<QString, QString> f = {
        {QStringLiteral("Invoice"), QStringLiteral("InvKey InvNomer Date FullName BalanceDue Total CurrCode Paid KeyCode OrdNomer "
                                                   "StatusName Status TxnType Customer Email Statement SalesPerson Notes Contact "
                                                   "DatePaid BillAddress1 BillAddress2 BillAddress3 BillAddress4 BillAddress5 "
                                                   "ShipTo1 ShipTo2 ShipTo3 ShipTo4 ShipTo5 Phone1 Phone2")},
        {QStringLiteral("SaleReceipt"), QStringLiteral("InvKey InvNomer Date FullName Total CurrCode KeyCode StatusName Customer")},
        {QStringLiteral("Estimate"), QStringLiteral("InvKey InvNomer Date FullName Total CurrCode KeyCode StatusName Customer")},
        {QStringLiteral("WorkOrder"), QStringLiteral("InvKey InvNomer Date ProductCode Description ToDayReceiv BalanceDue KeyCode "
                                                     "StatusName OrdKey")},
        {QStringLiteral("Transfer"), QStringLiteral("InvKey InvNomer Date Source Destination Total KeyCode StatusName Customer")},
        {QStringLiteral("Order"), QStringLiteral("InvKey InvNomer Date Ship_Date FullName Total CurrCode Shipped Paid BalanceDue "
                                                 "KeyCode StatusName Email Statement Salesperson Notes Contact Customer Shipped0")},
        {QStringLiteral("CustomerRMA"), QStringLiteral("InvKey InvNomer IssuedDate FullName KeyCode StatusName Customer")},
        {QStringLiteral("POrder"), QStringLiteral("InvKey InvNomer Date DateRequired VendorName BalanceDue Total CurrCode "
                                                  "ExchangeRate Paid Received KeyCode PaymentTerms CompanyName StatusName "
                                                  "Customer UserName DateEdit ShipMeth Discount SubTotal Shipping Tax Tax2 Status")},
        {QStringLiteral("Receiver"), QStringLiteral("InvKey InvNomer Date FullName Total CurrCode Paid KeyCode BalanceDue "
                                                    "StatusName ExchangeRate VendorInv POrdNomer TxnType Status Customer")},
        {QStringLiteral("Adjustment"), QStringLiteral("InvKey InvNomer Date Location Total KeyCode StatusName")},
        {QStringLiteral("Payment"), QStringLiteral("InvKey InvNomer Date FullName Total CurrCode KeyCode StatusName DatePaid Deposit")},
        {QStringLiteral("PaymentVen"), QStringLiteral("InvKey InvNomer Date FullName Total CurrCode KeyCode StatusName DatePaid Deposit")},
    };
    // A missing name yields an empty string and, with empty parts skipped, an empty list, not a
    // list with one empty name.
    return f.value(regim).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QStringList quickColumns(const QString &regim)
{
    // The kind's party (or place, or item) name, its group and, where the
    // kind's query reaches the party, its e-mail address; qualified where the
    // query joins tables that share a column name.
    static const QHash<QString, QString> c = {
        {QStringLiteral("Invoice"), QStringLiteral("FullName KeyCode Email")},
        {QStringLiteral("SaleReceipt"), QStringLiteral("Customer.FullName Invoice.KeyCode Customer.Email")},
        {QStringLiteral("WorkOrder"), QStringLiteral("ReceiverDetail.ProductCode ReceiverDetail.Description Invoice.KeyCode")},
        {QStringLiteral("Transfer"), QStringLiteral("Warehouse.FullName WarehouseN.FullName Invoice.KeyCode")},
        {QStringLiteral("Order"), QStringLiteral("FullName KeyCode Email")},
        {QStringLiteral("Estimate"), QStringLiteral("Customer.FullName Estimate.KeyCode Customer.Email")},
        {QStringLiteral("CustomerRMA"), QStringLiteral("Customer.FullName CustomerRMA.KeyCode Customer.Email")},
        {QStringLiteral("POrder"), QStringLiteral("VendorName CompanyName KeyCode")},
        {QStringLiteral("Receiver"), QStringLiteral("FullName KeyCode")},
        {QStringLiteral("Adjustment"), QStringLiteral("Warehouse.FullName Receiver.KeyCode")},
        {QStringLiteral("Payment"), QStringLiteral("FullName KeyCode")},
        {QStringLiteral("PaymentVen"), QStringLiteral("FullName KeyCode")},
    };
    // Vendor RMAs have no entry, so their list is empty and quickCondition() adds nothing for
    // them.
    return c.value(regim).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

SqlCondition quickCondition(const QString &regim, const QString &keyword)
{
    SqlCondition c;
    const QStringList columns = quickColumns(regim);
    // Besides leaving the load unrestricted for a blank keyword, this keeps a kind without columns
    // from producing a closing bracket with nothing before it.
    if (keyword.isEmpty() || columns.isEmpty())
        return c;
    const QString pre = QStringLiteral("%");
    // The keyword goes in as a piece of its own and is not pasted into the SQL text; only the
    // column names, which come from the table above, are.
    SqlCondition::Term term;
    for (const QString &column : columns) {
        // The empty term marks the first column. For estimates and the keyword abc this builds
        // (Customer.FullName LIKE %abc% OR Estimate.KeyCode LIKE %abc% OR Customer.Email LIKE
        // %abc%).
        term << SqlCondition::sqlPiece((term.isEmpty() ? QStringLiteral("(") : QStringLiteral(" OR ")) + column
                                       + QStringLiteral(" LIKE "))
             << SqlCondition::likePiece(pre, keyword, pre);
    }
    // The brackets are essential: AND binds tighter than OR, so without them a condition joined by
    // AND, such as TxnType=1, would restrict only the column next to it and let rows of other
    // kinds through.
    term << SqlCondition::sqlPiece(QStringLiteral(")  "));
    c.addTerm(term);
    return c;
}

}
