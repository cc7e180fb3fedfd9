#include "lists/DocumentListKinds.h"

#include <QHash>

namespace DocumentListKinds {

namespace {

using B = ButtonSetting;

// The paged lists' FullName is the customer's, joined by the Customer column.
DocumentSearch::JoinedColumn customerName()
{
    return {QStringLiteral("FullName"), QStringLiteral("Customer"), QStringLiteral("Customer"),
            QStringLiteral("CustomerKey")};
}

QList<Kind> makeKinds()
{
    QList<Kind> k;
    Kind invoice;
    invoice.regim = QStringLiteral("Invoice");
    invoice.listName = QStringLiteral("InvoiceList");
    invoice.caption = QStringLiteral("Invoices");
    invoice.helpContext = 1018;
    invoice.partyWord = QStringLiteral("Customer");
    invoice.buttons = {B{QStringLiteral("cmdInvoice"), true, QStringLiteral("Create Payments for invoices")},
                       B{QStringLiteral("cmdNewManufacture"), false, {}}};
    invoice.query = QStringLiteral("select * from InvPay2");
    invoice.kindCondition = QStringLiteral("TxnType=0 ");
    invoice.pageTable = QStringLiteral("InvPay2");
    invoice.searchJoins = {customerName()};
    invoice.newRight = Module1::Right::InvoiceNew;
    invoice.editRight = Module1::Right::InvoiceEdit;
    invoice.editor = QStringLiteral("Invoice");
    k << invoice;

    Kind receipt;
    receipt.regim = QStringLiteral("SaleReceipt");
    receipt.listName = QStringLiteral("SaleReceiptList");
    receipt.caption = QStringLiteral("Sales Receipts");
    receipt.helpContext = 1500;
    receipt.partyWord = QStringLiteral("Customer");
    receipt.buttons = {B{QStringLiteral("cmdPOS"), true, {}},
                       B{QStringLiteral("cmdOptions"), true, QStringLiteral("Point of Sale Options")},
                       B{QStringLiteral("cmdCustomerData"), false, {}}};
    receipt.query = QStringLiteral(
        "SELECT Invoice.InvKey, Invoice.InvNomer, Invoice.Date, Customer.FullName, Invoice.Total, Currencies.CurrCode, "
        "Invoice.KeyCode,Status.StatusName, Invoice.Customer"
        " FROM ((Invoice LEFT JOIN Customer ON Invoice.Customer = Customer.CustomerKey) LEFT JOIN Status ON "
        "Invoice.Status = Status.StatusCode) LEFT JOIN Currencies ON Invoice.CurrKey = Currencies.PKey ");
    receipt.kindCondition = QStringLiteral("TxnType=1 ");
    receipt.newRight = Module1::Right::SalesReceiptNew;
    receipt.editRight = Module1::Right::SalesReceiptEdit;
    receipt.editor = QStringLiteral("Invoice");
    k << receipt;

    Kind work;
    work.regim = QStringLiteral("WorkOrder");
    work.listName = QStringLiteral("WorkOrderList");
    work.caption = QStringLiteral("Work Orders");
    work.helpContext = 1100;
    work.buttons = {B{QStringLiteral("cmdNewManufacture"), true, {}}, B{QStringLiteral("cmdNew"), false, {}}};
    work.query = QStringLiteral(
        "SELECT Invoice.InvKey, Invoice.InvNomer, Invoice.Date, ReceiverDetail.ProductCode, ReceiverDetail.Description , "
        "ReceiverDetail.ToDayReceiv, (ReceiverDetail.UnitPrice * ReceiverDetail.ToDayReceiv) As BalanceDue, "
        "Invoice.KeyCode,Status.StatusName,Invoice.OrdKey "
        " FROM (((Invoice LEFT JOIN ReceiverDetail ON Invoice.OrdKey = ReceiverDetail.RecDetKey) LEFT JOIN Customer ON "
        "Invoice.Customer = Customer.CustomerKey) LEFT JOIN Warehouse ON Invoice.TermPkey = Warehouse.PKey) LEFT JOIN "
        "Status ON Invoice.Status = Status.StatusCode");
    work.kindCondition = QStringLiteral("TxnType=2 ");
    work.newButton = QStringLiteral("cmdNewManufacture");
    work.newRight = Module1::Right::WorkOrderNew;
    work.editRight = Module1::Right::WorkOrderEdit;
    work.editor = QStringLiteral("InvoiceO");
    k << work;

    Kind transfer = work;
    transfer.regim = QStringLiteral("Transfer");
    transfer.listName = QStringLiteral("TransferList");
    transfer.caption = QStringLiteral("Transfers");
    transfer.helpContext = 1024;
    transfer.query = QStringLiteral(
        "SELECT Invoice.InvKey, Invoice.InvNomer, Invoice.Date, Warehouse.FullName AS Source,WarehouseN.FullName As "
        "Destination, Invoice.Total, Invoice.KeyCode,Status.StatusName, Invoice.Customer"
        " FROM ((Invoice LEFT JOIN Warehouse ON Invoice.Warehouse = Warehouse.PKey) LEFT JOIN Warehouse AS WarehouseN "
        "ON Invoice.TermPKey = WarehouseN.PKey)  LEFT JOIN Status ON Invoice.Status = Status.StatusCode");
    transfer.kindCondition = QStringLiteral("TxnType=3 ");
    transfer.newRight = Module1::Right::TransferNew;
    transfer.editRight = Module1::Right::TransferEdit;
    k << transfer;

    Kind order;
    order.regim = QStringLiteral("Order");
    order.listName = QStringLiteral("OrderList");
    order.caption = QStringLiteral("Sale Orders");
    order.helpContext = 1015;
    order.partyWord = QStringLiteral("Customer");
    order.buttons = {B{QStringLiteral("cmdInvoice"), true, QStringLiteral("Create Invoice from Sales Order")},
                     B{QStringLiteral("cmdEcommerce"), true, {}}};
    order.query = QStringLiteral("select * from OrderSale0");
    order.pageTable = QStringLiteral("OrderSale0");
    order.searchJoins = {customerName()};
    order.newRight = Module1::Right::OrderNew;
    order.editRight = Module1::Right::SOrderEdit;
    order.editor = QStringLiteral("Invoice");
    k << order;

    Kind estimate;
    estimate.regim = QStringLiteral("Estimate");
    estimate.listName = QStringLiteral("EstimateList");
    estimate.caption = QStringLiteral("Estimates");
    estimate.helpContext = 1700;
    estimate.partyWord = QStringLiteral("Customer");
    estimate.query = QStringLiteral(
        "SELECT Estimate.InvKey, Estimate.InvNomer, Estimate.Date, Customer.FullName, Estimate.Total, "
        "Currencies.CurrCode,Estimate.KeyCode,Status.StatusName, Estimate.Customer"
        " FROM ((Estimate LEFT JOIN Customer ON Estimate.Customer = Customer.CustomerKey) LEFT JOIN Status ON "
        "Estimate.Status = Status.StatusCode) LEFT JOIN Currencies ON Estimate.CurrKey = Currencies.PKey");
    estimate.newRight = Module1::Right::EstimateNew;
    estimate.editRight = Module1::Right::EstimateEdit;
    estimate.editor = QStringLiteral("Invoice");
    k << estimate;

    Kind rma;
    rma.regim = QStringLiteral("CustomerRMA");
    rma.listName = QStringLiteral("CustomerRMA");
    rma.caption = QStringLiteral("RMA tickets");
    rma.helpContext = 1700;
    rma.partyWord = QStringLiteral("Customer");
    rma.query = QStringLiteral(
        "SELECT CustomerRMA.InvKey, CustomerRMA.InvNomer, CustomerRMA.IssuedDate , Customer.FullName, "
        "CustomerRMA.KeyCode,StatusRMA.StatusName, CustomerRMA.Customer"
        " FROM (CustomerRMA LEFT JOIN Customer ON CustomerRMA.Customer = Customer.CustomerKey) LEFT JOIN StatusRMA ON "
        "CustomerRMA.StatusRMA = StatusRMA.StatusCode ");
    rma.newRight = Module1::Right::RMANew;
    rma.editRight = Module1::Right::RMAEdit;
    rma.editor = QStringLiteral("CustomerRMA");
    k << rma;

    Kind vrma;
    vrma.regim = QStringLiteral("VendorRMA");
    vrma.listName = QStringLiteral("VendorRMA");
    vrma.caption = QStringLiteral("Vendor RMA");
    vrma.helpContext = 1700;
    vrma.partyWord = QStringLiteral("Vendor");
    k << vrma;

    Kind porder;
    porder.regim = QStringLiteral("POrder");
    porder.listName = QStringLiteral("POrderList");
    porder.caption = QStringLiteral("Purchase Orders");
    porder.helpContext = 1007;
    porder.partyWord = QStringLiteral("Vendor");
    porder.buttons = {B{QStringLiteral("cmdInvoice"), true, QStringLiteral("Create Payments for POs")},
                      B{QStringLiteral("cmdCustomerData"), true, QStringLiteral("Vendor Balance")}};
    porder.query = QStringLiteral("select * from POrderPay");
    porder.newRight = Module1::Right::POrderNew;
    porder.editRight = Module1::Right::POrderEdit;
    porder.editor = QStringLiteral("POrder");
    k << porder;

    Kind receiver;
    receiver.regim = QStringLiteral("Receiver");
    receiver.listName = QStringLiteral("ReceiverList");
    receiver.caption = QStringLiteral("Item Receipts");
    receiver.helpContext = 1012;
    receiver.partyWord = QStringLiteral("Vendor");
    receiver.buttons = {B{QStringLiteral("cmdCustomerData"), true, QStringLiteral("Vendor Balance")}};
    receiver.query = QStringLiteral("select * from ReceivPay");
    receiver.kindCondition = QStringLiteral("TxnType <> 4 ");
    receiver.newRight = Module1::Right::ReceiveNew;
    receiver.editRight = Module1::Right::ReceivingEdit;
    receiver.editor = QStringLiteral("Receiver");
    k << receiver;

    Kind adjustment;
    adjustment.regim = QStringLiteral("Adjustment");
    adjustment.listName = QStringLiteral("AdjustmentList");
    adjustment.caption = QStringLiteral("Adjustments");
    adjustment.helpContext = 1012;
    adjustment.buttons = {B{QStringLiteral("cmdSelect"), false, {}}, B{QStringLiteral("cmdBatchPrint"), false, {}},
                          B{QStringLiteral("cmdCustomerData"), false, {}}};
    adjustment.query = QStringLiteral(
        "SELECT Receiver.ReceiverKey As InvKey, Receiver.ReceiverNomer As InvNomer, Receiver.Date, Warehouse.FullName AS "
        "Location, Receiver.Total, Receiver.KeyCode,Status.StatusName"
        " FROM (Receiver LEFT JOIN Warehouse ON Receiver.Warehouse = Warehouse.PKey ) LEFT JOIN Status ON "
        "Receiver.Status = Status.StatusCode");
    adjustment.kindCondition = QStringLiteral("TxnType=4 ");
    adjustment.newRight = Module1::Right::AdjustingNew;
    adjustment.editRight = Module1::Right::AdjustingEdit;
    adjustment.editor = QStringLiteral("Receiver");
    k << adjustment;

    Kind payment;
    payment.regim = QStringLiteral("Payment");
    payment.listName = QStringLiteral("PaymentList");
    payment.caption = QStringLiteral("Payments");
    payment.helpContext = 1034;
    payment.partyWord = QStringLiteral("Customer");
    payment.query = QStringLiteral("select * from PaymentApply0");
    payment.newRight = Module1::Right::PaymentNew;
    payment.editRight = Module1::Right::PaymentEdit;
    payment.editor = QStringLiteral("Payment");
    k << payment;

    Kind paymentVen = payment;
    paymentVen.regim = QStringLiteral("PaymentVen");
    paymentVen.listName = QStringLiteral("PaymentVenList");
    paymentVen.caption = QStringLiteral("Payments to Vendors");
    paymentVen.partyWord = QStringLiteral("Vendor");
    paymentVen.buttons = {B{QStringLiteral("cmdCustomerData"), true, QStringLiteral("Vendor Balance")}};
    paymentVen.query = QStringLiteral("select * from PaymentAppVen0");
    paymentVen.newRight = Module1::Right::PayNew;
    paymentVen.editRight = Module1::Right::PayEdit;
    k << paymentVen;
    return k;
}

const QList<Kind> &allKinds()
{
    static const QList<Kind> kinds = makeKinds();
    return kinds;
}

}

const QStringList &regims()
{
    static const QStringList r = {QStringLiteral("Invoice"), QStringLiteral("SaleReceipt"), QStringLiteral("WorkOrder"),
                                  QStringLiteral("Transfer"), QStringLiteral("Order"), QStringLiteral("Estimate"),
                                  QStringLiteral("CustomerRMA"), QStringLiteral("VendorRMA"), QStringLiteral("POrder"),
                                  QStringLiteral("Receiver"), QStringLiteral("Adjustment"), QStringLiteral("Payment"),
                                  QStringLiteral("PaymentVen")};
    return r;
}

Kind kind(const QString &regim)
{
    for (const Kind &k : allKinds())
        if (k.regim == regim)
            return k;
    Kind unknown;
    unknown.regim = regim;
    unknown.listName = QStringLiteral("InvoiceList");
    return unknown;
}

const QList<BarButton> &barButtons()
{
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
    if (regim == QLatin1String("SaleReceipt"))
        return QStringLiteral("frmPOSOption");
    if (regim == QLatin1String("Payment") || regim == QLatin1String("PaymentVen"))
        return QStringLiteral("frmPropPay:") + regim;
    return QStringLiteral("frmProperties:") + regim;
}

QStringList barOrder(const QString &regim)
{
    const QString first = regim == QLatin1String("WorkOrder") || regim == QLatin1String("Transfer")
                              ? QStringLiteral("cmdNewManufacture")
                              : QStringLiteral("cmdNew");
    QStringList order = {first, QStringLiteral("cmdEdit"), QStringLiteral("cmdDelete"), QStringLiteral("cmdFind"),
                         QStringLiteral("cmdPrint"), QStringLiteral("cmdFilter"), QStringLiteral("cmdSelect"),
                         QStringLiteral("cmdBatchPrint")};
    if (regim == QLatin1String("SaleReceipt")) {
        order << QStringLiteral("cmdPOS") << QStringLiteral("cmdOptions") << QStringLiteral("cmdTemplate");
    } else {
        // The print settings of the kind's fixed layout sit before the column options.
        order << QStringLiteral("cmdCustomerData") << QStringLiteral("cmdOptions") << QStringLiteral("cmdTemplate");
        if (regim == QLatin1String("Invoice") || regim == QLatin1String("POrder"))
            order << QStringLiteral("cmdInvoice");
        else if (regim == QLatin1String("Order"))
            order << QStringLiteral("cmdInvoice") << QStringLiteral("cmdEcommerce");
    }
    order << QStringLiteral("cmdHelp") << QStringLiteral("cmdRefresh") << QStringLiteral("cmbQuickFilter");
    return order;
}

SqlCondition loadCondition(const QString &regim, const SqlCondition &filter, const SqlCondition &quick)
{
    SqlCondition c = filter;
    c.append(quick);
    if (regim == QLatin1String("Invoice"))
        c.replaceInSql(QStringLiteral("Invoice."), QString());
    else if (regim == QLatin1String("SaleReceipt"))
        c.replaceInSql(QStringLiteral("InvPay2."), QStringLiteral("Invoice."));
    const Kind k = kind(regim);
    if (!k.kindCondition.isEmpty())
        c.addSql(k.kindCondition);
    return c;
}

QStringList sourceFields(const QString &regim)
{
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
    return c.value(regim).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

SqlCondition quickCondition(const QString &regim, const QString &keyword)
{
    SqlCondition c;
    const QStringList columns = quickColumns(regim);
    if (keyword.isEmpty() || columns.isEmpty())
        return c;
    const QString pre = QStringLiteral("%");
    SqlCondition::Term term;
    for (const QString &column : columns) {
        term << SqlCondition::sqlPiece((term.isEmpty() ? QStringLiteral("(") : QStringLiteral(" OR ")) + column
                                       + QStringLiteral(" LIKE "))
             << SqlCondition::likePiece(pre, keyword, pre);
    }
    term << SqlCondition::sqlPiece(QStringLiteral(")  "));
    c.addTerm(term);
    return c;
}

}
