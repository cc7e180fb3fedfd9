/*
 * Holds the report catalogue as constant tables and answers questions about it: which reports
 * exist, which columns each one offers, what those columns are called and which of them a user may
 * see. A report record carries a FieldList value; fieldList turns that value into a fresh list of
 * columns, and reportFields then replaces item-related captions with the ones the product list
 * template uses. Those captions come from readItemListCaptions, which fetches the template text
 * and hands it to itemListCaptions for parsing, so the caller reads them first and passes them in.
 * Visibility is a separate step: fieldShown sorts a column into a price class and lets
 * CommandRights decide, while reportShown does the same for a whole report. The one shared state
 * is the report list, built on first use and constant afterwards.
 */
#include "reports/ReportCatalogue.h"

#include "core/Module1.h"
#include "platform/ado/Recordset.h"

namespace Reports {

namespace {

// One column as written in the tables below. The member order differs from ReportField, where
// option comes last, so toFields copies member by member, and a new row must follow the order
// here.
struct Row
{
    const char *caption;
    // Key into the item captions. Rows that share a number take the same replacement caption: 7
    // renames the department column in the inventory, reorder and profit tables alike.
    int option;
    // Compared letter for letter in priceOf. A column spelled differently there and here falls out
    // of its price class, so both places have to change together.
    const char *column;
    // Picks the filter operators through operatorsFor. A code that is neither text, number nor
    // date yields no operators at all.
    const char *type;
    int width;
};

// Any negative value would do, since reportFields skips options below 0. Zero would not, because 0
// is the option of the item name.
constexpr int N = -1; // no item-list option

// Caption and column name often differ here: Location reads Comments, Manufacturer reads BarCode,
// Model reads Serial and Size reads Adjust. Go by the column when looking for the data behind a
// caption. This table is also what fieldList falls back to for a value outside its cases.
const Row inventory[] = {
    {"Product Name", 0, "ProductName", "str", 30}, {"Department", 7, "KeyCode", "str2", 20},
    {"Bar Code", 13, "ProductCode", "str", 20}, {"Product Description", 1, "InvDescription", "str", 40},
    {"On Hand", 5, "OnHand", "num", 10}, {"Allocated", N, "sAllocated", "num", 10}, {"On Order", N, "OnOrde", "num", 10},
    {"Cost", 4, "YourCost", "num2", 10}, {"Cost Value", N, "CostValue", "num2", 11}, {"Sales Price", 2, "SalesPrice", "num2", 10},
    {"Sales Value", N, "SalesValue", "num2", 11}, {"Edited by User", N, "UserName", "str", 10},
    {"Date Last Edit", N, "DateEdit", "date", 10}, {"Item Type", N, "IType", "str2", 20},
    {"Sales Price 2", N, "SalesPrice2", "num2", 10}, {"Sales Price 3", N, "SalesPrice3", "num2", 10},
    {"Sales Price 4", N, "SalesPrice4", "num2", 10}, {"Location", N, "Comments", "str", 30},
    {"Vendor", 23, "VendorNomer", "str", 30}, {"Manufacturer", 17, "BarCode", "str", 20}, {"Model", 18, "Serial", "str", 20},
    {"Size", 16, "Adjust", "str", 20}, {"Vendor Price", 3, "ListPrice", "num2", 10},
};

// Differs from the plain inventory table in more than its extra quantities: the product name comes
// from FullName instead of ProductName, and the stock figures from OnHandL and CostValueL.
// CostValueL is named separately in priceOf so that it is classed as cost just like CostValue.
const Row inventoryAtLocation[] = {
    {"Product Name", 0, "FullName", "str", 20}, {"Department", 7, "KeyCode", "str2", 20},
    {"Bar Code", 13, "ProductCode", "str", 20}, {"Product Description", 1, "InvDescription", "str", 30},
    {"On Hand", 5, "OnHandL", "num", 10}, {"Received", 8, "SumToDayReceiv", "num", 10},
    {"Shipped", 9, "SumQuantity", "num", 10}, {"Cost", 4, "YourCost", "num2", 10},
    {"Min Quantity", 19, "MinQuantity", "num", 11}, {"Sales Price", 2, "SalesPrice", "num2", 10},
    {"Max Quantity", 20, "MaxQuantity", "num", 11}, {"Edited by User", N, "UserName", "str", 20},
    {"Date Last Edit", N, "DateEdit", "date", 20}, {"Item Type", N, "IType", "str2", 20},
    {"Cost Value", N, "CostValueL", "num", 10}, {"Vendor Price", 3, "ListPrice", "num2", 10},
};

// Costs is the cost column here, not YourCost as in the other tables. ReceivPrice and, for this
// list, Extention count as purchase prices in priceOf. Product Department carries no option, so it
// keeps its caption even when the item list renames departments.
const Row receiving[] = {
    {"Item", 0, "ProductCode", "str", 20}, {"Item Description", 1, "Description", "str", 30},
    {"Received Quantity", 8, "ToDayReceiv", "num", 10}, {"Vendor Price", 3, "ReceivPrice", "num2", 10},
    {"Cost", 4, "Costs", "num2", 10}, {"Amount", N, "Extention", "num2", 10}, {"Tax", N, "Taxable", "str", 3},
    {"Serial", N, "Serial", "str2", 10}, {"Expiration", N, "Warranty", "date", 10},
    {"Item Receipt No", N, "ReceiverNomer", "str2", 10}, {"Date Receipt", N, "Date", "date", 10},
    {"Date Received", N, "DateReceived", "date", 10}, {"POrder No", N, "POrdNomer", "str", 10},
    {"Sales Person", N, "Salesperson", "str2", 15}, {"Payment Terms", N, "PaymentTerm", "str2", 15},
    {"Vendor Bill", N, "VendorInv", "str2", 10}, {"Vendor Name", N, "VendorName", "str2", 20},
    {"Vendor Company Name", N, "CompanyName", "str2", 20}, {"Product Department", N, "Department", "str2", 15},
    {"Item Type", N, "IType", "str2", 20}, {"Receiving Group", N, "ReceivGroup", "str2", 20},
    {"For Customer:Job", N, "CustomerName", "str2", 20}, {"Location", N, "Location", "str2", 20},
    {"Status", N, "StatusName", "str2", 10}, {"Currency", N, "CurrCode", "str2", 10},
    {"Exch. Rate", N, "ExchangeRate", "num", 10},
};

// Serves both the sales report and the allocated items report. fieldList renames the Invoice No
// row by position for the latter, so inserting, removing or moving a row before it means adjusting
// that index as well.
const Row salesLines[] = {
    {"Location", N, "Location", "str2", 20}, {"Item Type", N, "IType", "str2", 20}, {"Item", 0, "ProductCode", "str", 20},
    {"Item Description", 1, "Description", "str", 20}, {"Quantity", N, "Quantity", "num", 10},
    {"UnitPrice", N, "UnitPrice", "num2", 10}, {"Amount", N, "Extention", "num2", 11}, {"Tax.", N, "Taxable", "str", 4},
    {"Invoice No", N, "InvNomer", "str2", 15}, {"Date", N, "Date", "date", 10}, {"Customer", N, "CustomerName", "str", 15},
    {"Customer Company Name", N, "CompanyName", "str", 20}, {"Serial #", N, "Serial", "str2", 20},
    {"Expiration", N, "Warranty", "date", 10}, {"Vendor Name", N, "VendorName", "str2", 20},
    {"Product Department", N, "Department", "str2", 20}, {"Sales Person", N, "Saleperson", "str2", 15},
    {"Payment Terms", N, "PaymentTerms", "str2", 15}, {"Status", N, "StatusName", "str2", 10},
    {"Currency", N, "CurrCode", "str2", 10}, {"Exch. Rate", N, "ExchangeRate", "num", 10},
    {"Vendor Price", 3, "ListPrice", "num2", 10}, {"Vendor Amount", N, "ListExtention", "num2", 10},
    {"Cost", 4, "YourCost", "num2", 10}, {"Cost Amount", N, "CostExtention", "num2", 10},
    {"Bar Code", 13, "BarCode", "str2", 15}, {"Model", 18, "Model", "str2", 15}, {"Payment method", N, "Terms", "str2", 14},
};

// No row has an option, so captions from the item list leave this table unchanged. The same is
// true of the other document-level tables: purchase orders, item receipts, invoices, sales
// receipts, payments, balances and work orders.
const Row salesOrders[] = {
    {"Sales Order Group", N, "KeyCode", "str", 20}, {"Sales Order No", N, "InvNomer", "str2", 15},
    {"Customer", N, "FullName", "str2", 10}, {"Customer Name", N, "CompanyName", "str", 20}, {"Date", N, "Date", "date", 10},
    {"Discount", N, "Discount", "num2", 10}, {"Tax", N, "Tax", "num2", 10}, {"Shipping", N, "Shipping", "num2", 10},
    {"Sub Total", N, "SubTotal", "num2", 11}, {"Total", N, "Total", "num2", 11}, {"Balance Due", N, "BalanceDue", "num2", 11},
    {"Paid", N, "Paid", "num2", 11}, {"Sold", N, "Sold", "num2", 11}, {"Tax2", N, "Tax2", "num2", 10},
    {"Edited by User", N, "UserName", "str", 10}, {"Date Last Edit", N, "DateEdit", "date", 10},
    {"Status", N, "StatusName", "str2", 10}, {"Currency", N, "CurrCode", "str2", 10},
    {"Exch. Rate", N, "ExchangeRate", "num", 10}, {"POrder", N, "POrder", "str2", 10}, {"Reference", N, "Notes", "str2", 15},
    {"Salesperson", N, "Salesperson", "str2", 12}, {"Add. Fee", N, "Fee", "num2", 10},
};

const Row purchaseOrders[] = {
    {"POrder Group", N, "KeyCode", "str", 20}, {"POrder #", N, "InvNomer", "str2", 15}, {"Vendor", N, "VendorName", "str2", 10},
    {"Vendor Company Name", N, "CompanyName", "str", 20}, {"Date", N, "Date", "date", 10},
    {"Date Required", N, "DateRequired", "date", 12}, {"Discount", N, "Discount", "num2", 10}, {"Tax", N, "Tax", "num2", 10},
    {"Shipping", N, "Shipping", "num2", 10}, {"Sub Total", N, "SubTotal", "num2", 11}, {"Total", N, "Total", "num2", 11},
    {"Balance Due", N, "BalanceDue", "num2", 11}, {"Paid", N, "Paid", "num2", 11}, {"Received", N, "Received", "num2", 11},
    {"Tax2", N, "Tax2", "num2", 10}, {"Edited by User", N, "UserName", "str", 20},
    {"Date Last Edit", N, "DateEdit", "date", 20}, {"Ship Method", N, "ShipMeth", "str", 15},
    {"Payment Terms", N, "PaymentTerms", "str2", 15}, {"Status", N, "StatusName", "str2", 10},
    {"Currency", N, "CurrCode", "str2", 10}, {"Exch. Rate", N, "ExchangeRate", "num", 10},
};

// UnitPrice and Extention are what the vendor is paid, so priceOf treats them as purchase prices
// for this list, although the same names in the sales lines get no price class.
const Row orderedLines[] = {
    {"Bar Code", 13, "BarCode", "str", 20}, {"Product Department", 7, "Department", "str2", 15},
    {"Item", 0, "ProductCode", "str", 20}, {"Item Description", 1, "Description", "str", 30},
    {"Quantity", N, "Quantity", "num", 10}, {"UnitPrice", N, "UnitPrice", "num2", 10},
    {"Extention", N, "Extention", "num2", 11}, {"Tax", N, "Taxable", "str", 4}, {"POrder #", N, "POrdNomer", "str2", 15},
    {"Date", N, "Date", "date", 10}, {"Vendor", N, "VendorName", "str2", 20},
    {"Vendor Company Name", N, "CompanyName", "str", 20}, {"Received", 8, "ToDayReceiv", "num", 10},
    {"Serial", N, "SerialN", "str", 15}, {"Expiration", N, "Warranty", "date", 10}, {"To Location", N, "Location", "str2", 15},
    {"For Customer:Job", N, "CustomerName", "str", 20}, {"Item Type", N, "IType", "str2", 20},
    {"POrder Group", N, "POrdGroup", "str2", 15}, {"Expected Date", N, "DateRequired", "date", 10},
    {"Status", N, "StatusName", "str2", 10}, {"Currency", N, "CurrCode", "str2", 10},
    {"Exch. Rate", N, "ExchangeRate", "num", 10},
};

// Used by the reorder report and the overstock report, which also share a source, so both
// quantities and both amounts sit side by side. ReorderAmount and OverstockAmount are classed as
// cost in priceOf.
const Row reorder[] = {
    {"Item", 0, "ItemName", "str2", 20}, {"Department", 7, "Department", "str2", 20},
    {"Bar Code", 13, "ProductCode", "str", 20}, {"Invoice Description", 1, "InvDescription", "str", 30},
    {"POrder Description", 14, "PODescription", "str", 30}, {"Pref. Vendor", 23, "PrefVendor", "str", 20},
    {"Cost", 4, "YourCost", "num2", 10}, {"Reorder", N, "Reorder", "num", 10}, {"Overstock", N, "Overstock", "num", 10},
    {"On Hand", 5, "OnHand", "num", 10}, {"On Ordered", N, "OnOrdered", "num", 10}, {"Min Qty", 19, "MinQuantity", "num", 10},
    {"Max Qty", 20, "MaxQuantity", "num", 10}, {"Target Qty", 21, "TargetQuantity", "num", 10}, {"Tax", N, "Tax", "str", 4},
    {"Reord.Amount", N, "ReorderAmount", "num2", 12}, {"Over.Amount", N, "OverstockAmount", "num2", 12},
    {"Sales Price", 2, "SalesPrice", "num2", 10}, {"Vendor Price", 3, "ListPrice", "num2", 10},
    {"Item Type", N, "IType", "str", 15},
};

// Mixes the receipt's own figures with those of its purchase order: Total and Date belong to the
// receipt, POTotal and PODate to the order. Keep the captions distinct when adding columns.
const Row itemReceipts[] = {
    {"Receipt Group", N, "ReceiptGroup", "str2", 15}, {"Receipt #", N, "ReceiverNomer", "str2", 15},
    {"Vendor", N, "VendorName", "str2", 20}, {"Vendor Company Name", N, "CompanyName", "str", 20},
    {"Date", N, "Date", "date", 10}, {"Date Received", N, "DateReceived", "date", 12}, {"Discount", N, "Discount", "num2", 10},
    {"Tax", N, "Tax", "num2", 10}, {"Shipping", N, "Shipping", "num2", 10}, {"Sub Total", N, "SubTotal", "num2", 11},
    {"Total", N, "Total", "num2", 11}, {"Balance Due", N, "BalanceDue", "num2", 11}, {"Paid", N, "Paid", "num2", 11},
    {"Vendor Bill", N, "VendorInv", "str", 15}, {"Vendor Group", N, "VendGroup", "str", 10},
    {"POrder #", N, "POrdNomer", "str2", 15}, {"POrder Total", N, "POTotal", "num2", 11},
    {"POrder Date", N, "PODate", "date", 12}, {"PO Exp.Date", N, "DateRequired", "date", 12},
    {"Edited by User", N, "UserName", "str", 15}, {"Date Last Edit", N, "DateEdit", "date", 20},
    {"Status", N, "StatusName", "str2", 10}, {"Currency", N, "CurrCode", "str2", 10},
    {"Exch. Rate", N, "ExchangeRate", "num", 10},
};

// Three reports draw on this table, codes 12, 15 and 19, so a change to a row shows in the
// invoice, accounts receivable and tax reports at once.
const Row invoices[] = {
    {"Invoice Group", N, "KeyCode", "str2", 20}, {"Invoice #", N, "InvNomer", "str2", 15},
    {"Customer", N, "CustomerName", "str2", 10}, {"Cust.Company Name", N, "CompanyName", "str", 20},
    {"Cust.Group", N, "CustGroup", "str2", 10}, {"Date", N, "Date", "date", 10}, {"Sales Order #", N, "OrdNomer", "str2", 10},
    {"Discount", N, "Discount", "num2", 10}, {"Tax Rate%", N, "TaxRate", "num", 10}, {"Tax Amount", N, "Tax", "num2", 10},
    {"Shipping", N, "Shipping", "num2", 10}, {"Sub Total", N, "SubTotal", "num2", 11}, {"Total", N, "Total", "num2", 11},
    {"Balance Due", N, "BalanceDue", "num2", 11}, {"Paid", N, "Paid", "num2", 11}, {"Tax2 Rate%", N, "TaxRate2", "num", 10},
    {"Tax2 Amount", N, "Tax2", "num2", 10}, {"Edited by User", N, "UserName", "str", 20},
    {"Date Last Edit", N, "DateEdit", "date", 20}, {"Status", N, "StatusName", "str2", 10},
    {"Currency", N, "CurrCode", "str2", 10}, {"Exch. Rate", N, "ExchangeRate", "num", 10},
    {"Contact", N, "Contact", "str2", 15}, {"Alt.Contact", N, "AltContact", "str2", 15}, {"Add. Fee", N, "Fee", "num2", 10},
};

// Close to the invoice table but without Paid and BalanceDue, and with the sales person and
// payment method added. The two are separate arrays, so a column wanted in both has to be entered
// twice.
const Row salesReceipts[] = {
    {"Receipt Group", N, "KeyCode", "str2", 20}, {"Sales receipt #", N, "InvNomer", "str2", 15},
    {"Customer", N, "CustomerName", "str2", 10}, {"Cust.Company Name", N, "CompanyName", "str", 20},
    {"Cust.Group", N, "CustGroup", "str2", 10}, {"Date", N, "Date", "date", 10}, {"Sales Order #", N, "OrdNomer", "str2", 10},
    {"Discount", N, "Discount", "num2", 10}, {"Tax Rate%", N, "TaxRate", "num", 10}, {"Tax Amount", N, "Tax", "num2", 10},
    {"Shipping", N, "Shipping", "num2", 10}, {"Sub Total", N, "SubTotal", "num2", 11}, {"Total", N, "Total", "num2", 11},
    {"Tax2 Rate%", N, "TaxRate2", "num", 10}, {"Tax2 Amount", N, "Tax2", "num2", 10},
    {"Edited by User", N, "UserName", "str", 20}, {"Date Last Edit", N, "DateEdit", "date", 20},
    {"Status", N, "StatusName", "str2", 10}, {"Currency", N, "CurrCode", "str2", 10},
    {"Exch. Rate", N, "ExchangeRate", "num", 10}, {"Sales Person", N, "Salesperson", "str2", 15},
    {"Payment method", N, "Terms", "str2", 14},
};

// Also serves payments to vendors, where fieldList renames the third row, Customer, by its
// position. Keep that row third or change the index there.
const Row payments[] = {
    {"Payment Group", N, "KeyCode", "str2", 20}, {"Payment #", N, "InvNomer", "str2", 15}, {"Customer", N, "FullName", "str", 10},
    {"Company Name", N, "CompanyName", "str", 20}, {"Date", N, "Date", "date", 10}, {"Date Paid", N, "DatePaid", "date", 10},
    {"Applied Total", N, "ApplyAmount", "num2", 11}, {"Paid Amount", N, "Total", "num2", 11},
    {"Deposit", N, "Deposit", "num2", 10}, {"Payment Method", N, "PaymentMethod", "str2", 16},
    {"Edited by User", N, "UserName", "str", 15}, {"Date Last Edit", N, "DateEdit", "date", 15},
    {"Status", N, "StatusName", "str2", 10}, {"Currency", N, "CurrCode", "str2", 10},
    {"Exch. Rate", N, "ExchangeRate", "num", 10},
};

// Also serves vendor balances. fieldList renames the second row, Customer, and the fifth, Sum
// Invoices, by position, so the first five rows must keep their order.
const Row balances[] = {
    {"Group", N, "KeyCode", "str2", 15}, {"Customer", N, "FullName", "str2", 20}, {"Company Name", N, "CompanyName", "str", 30},
    {"Phone", N, "Phone1", "str2", 15}, {"Sum Invoices", N, "Sum_Total", "num2", 12},
    {"Sum Paid", N, "Sum_PaidAmount", "num2", 12}, {"Balance", N, "BalanceDue", "num2", 11},
    {"Billing Address 1", N, "BillingAddress1", "str", 20}, {"Billing Address 2", N, "BillingAddress2", "str", 20},
    {"Billing Address 3", N, "BillingAddress3", "str", 20}, {"Billing Address 4", N, "BillingAddress4", "str", 20},
    {"E-mail", N, "Email", "str", 20}, {"Type", N, "Type", "str", 10}, {"Payment Term", N, "PaymentTerm", "str2", 30},
    {"Edited by User", N, "UserName", "str", 20}, {"Date Last Edit", N, "DateEdit", "date", 20}, {"Web", N, "Web", "str", 20},
};

// Holds cost and profit next to the sales figures. Besides the check on each column, reportShown
// withholds the whole report from users who may not see cost.
const Row profit[] = {
    {"Location", N, "Location", "str2", 15}, {"Item.Department", 7, "Department", "str2", 15},
    {"Item", 0, "ProductCode", "str", 20}, {"Item Description", 1, "Description", "str", 30},
    {"Quantity", N, "Quantity", "num", 10}, {"Invoice Price", N, "UnitPrice", "num2", 10},
    {"Discount", N, "DiscProduct", "num2", 10}, {"Real Sales Pr.", N, "SalesReal", "num2", 11},
    {"Invoice #", N, "InvNomer", "str2", 15}, {"Date", N, "Date", "date", 10}, {"Invoice Group", N, "InvGroup", "str2", 10},
    {"Customer", N, "CustomerName", "str2", 10}, {"Company Name", N, "CompanyName", "str", 20},
    {"Cust. Group", N, "CustGroup", "str2", 10}, {"Cost", 4, "YourCost", "num2", 10},
    {"Profit", N, "ProfitProduct", "num2", 11}, {"Status", N, "StatusName", "str2", 10},
    {"Currency", N, "CurrCode", "str2", 10}, {"Exch. Rate", N, "ExchangeRate", "num", 10},
};

// Has two location columns, LocationS for the origin and LocationD for the destination, where the
// other line tables have at most one.
const Row transfers[] = {
    {"From Location", N, "LocationS", "str2", 20}, {"To Location", N, "LocationD", "str2", 20},
    {"Item", 0, "ProductCode", "str", 20}, {"Item Description", 1, "Description", "str", 20},
    {"Quantity", N, "Quantity", "num", 10}, {"UnitPrice", N, "UnitPrice", "num2", 10}, {"Amount", N, "Extention", "num2", 11},
    {"Tax.", N, "Taxable", "str", 4}, {"Transfer No", N, "InvNomer", "str2", 15}, {"Date", N, "Date", "date", 10},
    {"Item Type", N, "IType", "str", 15}, {"Serial #", N, "Serial", "str2", 15},
    {"Product Department", 7, "Department", "str2", 15}, {"Transfer Group", N, "TransferGroup", "str2", 15},
    {"Status", N, "StatusName", "str2", 10},
};

// The assembled item's code and description have no option here, so they keep their captions,
// whereas the work order lines take theirs from the item list.
const Row workOrders[] = {
    {"Work Order Group", N, "KeyCode", "str", 20}, {"Work Order No", N, "InvNomer", "str2", 15},
    {"Inv.Assembly", N, "ProductCode", "str2", 15}, {"Description", N, "Description", "str", 20},
    {"Date", N, "Date", "date", 10}, {"Quantity", N, "ToDayReceiv", "num2", 10}, {"Price", N, "UnitPrice", "num2", 10},
    {"Amount", N, "Amount", "num2", 10}, {"Order Total", N, "SubTotal", "num2", 11},
    {"For Customer:Job", N, "CustomerName", "str2", 15}, {"Location", N, "Location", "str2", 15},
    {"Serial", N, "Serial", "str", 11}, {"Expiration", N, "Warranty", "date", 10}, {"Reference", N, "Notes", "str", 15},
    {"Edited by User", N, "UserName", "str", 10}, {"Date Last Edit", N, "DateEdit", "date", 10},
    {"Status", N, "StatusName", "str2", 10},
};

// Describes the items on a work order, while the table above describes the order and what it
// assembles. InvNomer is the work order number in both.
const Row workOrderLines[] = {
    {"Bar Code", 13, "BarCode", "str", 20}, {"Product Department", 7, "Department", "str2", 15},
    {"Item", 0, "ProductCode", "str", 20}, {"Item Description", 1, "Description", "str", 30},
    {"Quantity", N, "Quantity", "num", 10}, {"UnitPrice", N, "UnitPrice", "num2", 10},
    {"Extention", N, "Extention", "num2", 11}, {"Tax", N, "Taxable", "str", 4}, {"Work Order #", N, "InvNomer", "str2", 15},
    {"Date", N, "Date", "date", 10}, {"Vendor", N, "VendorNomer", "str2", 20}, {"Serial", N, "Serial", "str", 15},
    {"Expiration", N, "Warranty", "date", 10}, {"Location", N, "WarehouseN", "str2", 15},
    {"Item Type", N, "IType", "str2", 20}, {"Status", N, "StatusName", "str2", 10}, {"Reference", N, "Notes", "str", 15},
};

// The item name comes from ItemName here but from ProductName in the serial number table, and the
// received quantity from SumToDayReceiv instead of SumReceiv. Rows can't be copied between the two
// tables without checking the column.
const Row expiration[] = {
    {"Item", 0, "ItemName", "str2", 20}, {"Department", 7, "KeyCode", "str2", 20}, {"Bar Code", 13, "ProductCode", "str", 20},
    {"Invoice Description", 1, "InvDescription", "str", 30}, {"POrder Description", 14, "PODescription", "str", 30},
    {"Vendor price", 3, "ListPrice", "num2", 10}, {"Cost", 4, "YourCost", "num2", 10},
    {"Sales price", 2, "SalesPrice", "num2", 10}, {"Expiration date", N, "Warranty", "date", 16},
    {"On Hand", 5, "OnHand", "num", 10}, {"Received", 8, "SumToDayReceiv", "num", 10},
    {"Shipped", 9, "SumQuantity", "num", 10}, {"Warehouse", N, "WarehouseN", "str", 20},
};

const Row serialNumbers[] = {
    {"Item", 0, "ProductName", "str2", 20}, {"Department", 7, "KeyCode", "str2", 20}, {"Bar Code", 13, "ProductCode", "str", 20},
    {"Invoice Description", 1, "InvDescription", "str", 20}, {"POrder Description", 14, "PODescription", "str", 20},
    {"Vendor price", 3, "ListPrice", "num2", 10}, {"Cost", 4, "YourCost", "num2", 10},
    {"Sales price", 2, "SalesPrice", "num2", 10}, {"Serial number", N, "Serial", "str", 16},
    {"On Hand", 5, "OnHand", "num", 10}, {"Received", 8, "SumReceiv", "num", 10}, {"Shipped", 9, "SumQuantity", "num", 10},
};

// Taking the array by reference lets the compiler deduce its length, so a table can grow without a
// count to maintain. Each call builds a new list, which is why fieldList may alter captions
// without touching the tables.
template <std::size_t Size>
QList<ReportField> toFields(const Row (&rows)[Size])
{
    QList<ReportField> out;
    out.reserve(int(Size) + 1);
    // The empty choice goes first, so row n of a table, counted from 1, is at index n of the
    // result. Its type has no operators, and its option of -1 keeps its caption from being
    // replaced.
    out << ReportField{QStringLiteral("Nothing"), QString(), TypeNull, 0, -1};
    for (const Row &r : rows)
        out << ReportField{QString::fromLatin1(r.caption), QString::fromLatin1(r.column), QString::fromLatin1(r.type), r.width,
                           r.option};
    return out;
}

using FL = FieldList;

}

// The list is built by the lambda on the first call, and C++ guarantees that this happens once
// even with several threads. Nothing changes it afterwards, so references and pointers to its
// elements stay valid until static objects are destroyed at exit.
const QList<ReportInfo> &reportList()
{
    static const QList<ReportInfo> list = [] {
        struct R
        {
            const char *name;
            // Identifies the report independently of its place in the list. Codes are neither
            // consecutive nor in order: Allocated items has code 61 at position 5, and Sales
            // Receipt has code 21 after code 26.
            int code;
            const char *source;
            // The title may differ from the name and need not be unique: the overstock report
            // carries the header "Reorder Report". Look reports up by name, not by header.
            const char *header;
            int filler;
            // Several reports may share one value, and with it one set of columns.
            FieldList fields;
        };
        // The order of the rows is the order of the positions. Inserting a row shifts the position
        // of every report after it, while the codes stay as they are.
        const R rows[] = {
            {"Inventory Report", 1, "InvReport", "Inventory Report", 5, FL::Inventory},
            {"Inventory Location Report", 2, "", "Inventory Location Report", 5, FL::InventoryAtLocation},
            {"Receiving Report", 3, "ReceivReport2", "Receiving Report", 5, FL::Receiving},
            {"Sales Report", 4, "SalesReport", "Sales Report", 5, FL::SalesLines},
            {"Sales Order Report", 6, "SOrderReport", "Sales Order Report", 6, FL::SalesOrders},
            {"Allocated items Report", 61, "AllocatedReport", "Allocated items Report", 5, FL::AllocatedLines},
            {"Purchase Order Report", 7, "POrderPay", "Purchase Order Report", 7, FL::PurchaseOrders},
            {"Ordered Product Report", 8, "POrderReport", "Ordered Product Report", 5, FL::OrderedLines},
            {"Reorder Report", 9, "ReorderReport", "Reorder Report", 7, FL::Reorder},
            {"Overstock Report", 10, "ReorderReport", "Reorder Report", 7, FL::Reorder},
            {"Item Receipt Report", 11, "ReceivListReport", "Item Receipt Report", 7, FL::ItemReceipts},
            {"Invoice Report", 12, "InvPay", "Invoice Report", 8, FL::Invoices},
            {"Payment Report", 13, "PaymentApply", "Payment Report", 7, FL::Payments},
            {"Payment to vendors Report", 14, "PaymentAppVen", "Payment to Vendors Report", 7, FL::PaymentsToVendors},
            {"Accounts Receivable", 15, "InvPay", "Accounts Receivable", 8, FL::Invoices},
            {"Customers Balance Report", 16, "CustomerBalance", "Customers Balance Report", 7, FL::Balances},
            {"Vendors Balance Report", 17, "VendorBalance", "Vendors Balance Report", 7, FL::VendorBalances},
            {"Profit Report", 18, "Profit", "Profit Report", 5, FL::Profit},
            {"Tax Report", 19, "InvPay", "Tax Report", 8, FL::Invoices},
            {"Transfer Report", 20, "TransferReport", "Transfer Report", 5, FL::Transfers},
            {"Work Order Report", 25, "WorkOrderReport", "Work Order Report", 6, FL::WorkOrders},
            {"Work Order Items", 26, "WorkOrderItems", "Work Order Items Report", 5, FL::WorkOrderLines},
            {"Sales Receipt Report", 21, "SrecPay", "Sales Receipt Report", 8, FL::SalesReceipts},
            {"Expiration Report", 22, "Expiration", "Expiration Report", 7, FL::Expiration},
            {"Serial number Report", 23, "SerialReport", "Serial number Report", 7, FL::SerialNumbers},
        };
        QList<ReportInfo> out;
        // Counts from 0 in step with the list, so the stored position is also the index reportAt
        // expects. The Tax Report, for example, gets position 18 although its code is 19.
        int position = 0;
        for (const R &r : rows)
            out << ReportInfo{position++,
                              QString::fromLatin1(r.name),
                              r.code,
                              QString::fromLatin1(r.source),
                              QString::fromLatin1(r.header),
                              r.filler,
                              r.fields};
        return out;
    }();
    return list;
}

// Takes a list position, not a report code: position 4 is the Sales Order Report, whose code is 6.
// A negative position or one past the end gives a null pointer, so test the result. The catalogue
// keeps ownership.
const ReportInfo *reportAt(int position)
{
    const QList<ReportInfo> &list = reportList();
    return position >= 0 && position < list.size() ? &list[position] : nullptr;
}

// Compares the whole name, case included, and returns the first match, or null if there is none.
// The names in the catalogue are all different, so the order of the search doesn't matter.
const ReportInfo *reportByName(const QString &name)
{
    for (const ReportInfo &r : reportList())
        if (r.name == name)
            return &r;
    return nullptr;
}

// Returns the columns with their built-in captions, "Nothing" first. Lists that share a table are
// told apart here by overwriting single captions in the copy; those rows have no option, so
// reportFields can't replace the new captions later.
QList<ReportField> fieldList(FieldList list)
{
    switch (list) {
    case FL::Inventory: return toFields(inventory);
    case FL::InventoryAtLocation: return toFields(inventoryAtLocation);
    case FL::Receiving: return toFields(receiving);
    case FL::SalesLines: return toFields(salesLines);
    case FL::AllocatedLines: {
        QList<ReportField> f = toFields(salesLines);
        // Index 9 is the ninth row, Invoice No, because "Nothing" takes index 0. The column stays
        // InvNomer; the caption alone changes.
        f[9].caption = QStringLiteral("Sales Order#");
        return f;
    }
    case FL::SalesOrders: return toFields(salesOrders);
    case FL::PurchaseOrders: return toFields(purchaseOrders);
    case FL::OrderedLines: return toFields(orderedLines);
    case FL::Reorder: return toFields(reorder);
    case FL::ItemReceipts: return toFields(itemReceipts);
    case FL::Invoices: return toFields(invoices);
    case FL::Payments: return toFields(payments);
    case FL::PaymentsToVendors: {
        QList<ReportField> f = toFields(payments);
        // Index 3 is the Customer row: Payment Group is 1 and Payment # is 2.
        f[3].caption = QStringLiteral("Vendor");
        return f;
    }
    case FL::Balances: return toFields(balances);
    case FL::VendorBalances: {
        QList<ReportField> f = toFields(balances);
        // Index 2 is Customer and index 5 is Sum Invoices, again counting "Nothing" as 0.
        f[2].caption = QStringLiteral("Vendor");
        f[5].caption = QStringLiteral("Sum Receiving");
        return f;
    }
    case FL::Profit: return toFields(profit);
    case FL::Transfers: return toFields(transfers);
    case FL::WorkOrders: return toFields(workOrders);
    case FL::WorkOrderLines: return toFields(workOrderLines);
    case FL::SalesReceipts: return toFields(salesReceipts);
    case FL::Expiration: return toFields(expiration);
    case FL::SerialNumbers: return toFields(serialNumbers);
    }
    // Reached when the value matches no case, such as a number cast to FieldList. Having no
    // default label lets compilers warn when a new enumerator has no case.
    return toFields(inventory);
}

// Starts from the built-in captions and replaces those whose option has an entry in itemCaptions.
// With 7 mapped to "Category", the inventory column Department is shown as "Category" but still
// reads KeyCode. An empty hash leaves the built-in captions in place.
QList<ReportField> reportFields(const ReportInfo &report, const QHash<int, QString> &itemCaptions)
{
    QList<ReportField> fields = fieldList(report.fields);
    for (ReportField &f : fields) {
        if (f.option < 0)
            continue;
        const auto it = itemCaptions.constFind(f.option);
        // The blank test is needed even though itemListCaptions drops blank captions, because the
        // hash may come from elsewhere. Trimming serves the test alone; the caption is taken over
        // with its spaces.
        if (it != itemCaptions.constEnd() && !it->trimmed().isEmpty())
            f.caption = *it;
    }
    return fields;
}

// Reads the caption settings out of the template text, one comma-separated record per line. The
// line "scrHead,check,7,0,Category" yields 7 mapped to "Category"; the fourth part is ignored. If
// an option occurs twice, the later line wins, because insert replaces the value.
QHash<int, QString> itemListCaptions(const QString &templateScreen)
{
    QHash<int, QString> captions;
    if (templateScreen.isEmpty())
        return captions;
    // Splits at CR LF pairs; a lone line feed stays inside its line.
    const QStringList lines = templateScreen.split(QStringLiteral("\r\n"));
    for (const QString &line : lines) {
        // A cheap way to skip short lines before splitting them. It loses nothing, as a matching
        // line begins with "scrHead,check", which is already 13 characters.
        if (line.size() <= 10)
            continue;
        const QStringList parts = line.split(QLatin1Char(','));
        // The size is tested first, so the indexes up to 4 used here and below are within range.
        // The two keywords must match exactly, without surrounding spaces.
        if (parts.size() < 5 || parts[0] != QLatin1String("scrHead") || parts[1] != QLatin1String("check"))
            continue;
        bool ok = false;
        int option = parts[2].trimmed().toInt(&ok);
        // An option that is empty or not a whole number counts as 0, so such a line sets the
        // caption of the item name.
        if (!ok)
            option = 0;
        // Negative numbers must not get in, since -1 marks rows without an option. The upper bound
        // leaves room: the highest option in the tables is 23, and captions for 24 to 40 are kept
        // but match no row.
        if (option < 0 || option > 40)
            continue;
        // A blank caption is not stored, so the built-in one remains. Empty parts survive the
        // split, so parts[4] is the fifth field even after an empty one, and a caption containing
        // a comma ends there: "Size, cm" becomes "Size".
        if (!parts[4].trimmed().isEmpty())
            captions.insert(option, parts[4]);
    }
    return captions;
}

// Queries the database on each call and caches nothing, so fetch the captions once and reuse the
// hash for several reports. It needs the connection that RequireConnection supplies.
QHash<int, QString> readItemListCaptions()
{
    const QVariant text = Module1::RequireConnection()->scalar(
        QStringLiteral("Select TemplateScreen from Template Where Template.FormName='ProductList'"));
    // A null result becomes an empty string, which itemListCaptions answers with an empty hash,
    // and the reports then keep their built-in captions.
    return itemListCaptions(text.isNull() ? QString() : text.toString());
}

// Decides which price right a column falls under. Most price columns are recognised by name alone,
// but UnitPrice and Extention mean different things in different lists, so the list is needed too:
// Extention is a purchase price in Receiving and has no class in SalesLines.
CommandRights::Price priceOf(FieldList list, const ReportField &field)
{
    using CommandRights::Price;
    const QString &c = field.column;
    // Exact, case-sensitive comparison with each name in turn. It refers to the field's column
    // without copying it, which is fine because the lambda is used within this call only.
    const auto is = [&c](std::initializer_list<const char *> names) {
        for (const char *n : names)
            if (c == QLatin1String(n))
                return true;
        return false;
    };
    // The item's cost, the values and amounts at cost, the profit.
    if (is({"YourCost", "CostValue", "CostValueL", "Costs", "CostExtention", "ProfitProduct", "ReorderAmount",
            "OverstockAmount"}))
        return Price::Cost;
    if (is({"ListPrice", "ListExtention", "ReceivPrice"}))
        return Price::Purchase;
    // What a receipt line or a purchase order line paid.
    if (list == FL::Receiving && is({"Extention"}))
        return Price::Purchase;
    if (list == FL::OrderedLines && is({"UnitPrice", "Extention"}))
        return Price::Purchase;
    // Columns without a price class, such as texts, dates, quantities and sales prices, end up
    // here.
    return Price::None;
}

// Combines the column's class with the user's rights; the rule itself is in CommandRights. Pass
// the same list value the field was built from, or UnitPrice and Extention may be classed wrongly.
bool fieldShown(FieldList list, const ReportField &field, const Module1::UserRights &user)
{
    return CommandRights::priceShown(priceOf(list, field), user);
}

// Only the profit report depends on a right as a whole. Others that contain cost, such as the
// sales report, stay available, and their columns are judged one by one through fieldShown.
bool reportShown(const ReportInfo &report, const Module1::UserRights &user)
{
    if (report.fields == FL::Profit)
        return CommandRights::priceShown(CommandRights::Price::Cost, user);
    return true;
}

// Lists the comparisons a filter can offer for a column type. Text gets Like but no ordering
// signs; numbers and dates get the ordering signs but no Like. An unknown type, or the one used by
// "Nothing", gives an empty list.
QStringList operatorsFor(const QString &type)
{
    if (isTextType(type))
        return {QStringLiteral("All"), QStringLiteral("Like"), QStringLiteral("="), QStringLiteral("From")};
    if (isNumberType(type) || type == TypeDate)
        return {QStringLiteral("All"), QStringLiteral(">"), QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<>"),
                QStringLiteral("From")};
    return {};
}

// Both text codes count as text here, so str and str2 columns get the same operators.
bool isTextType(const QString &type)
{
    return type == TypeStr || type == TypeStr2;
}

bool isNumberType(const QString &type)
{
    return type == TypeNum || type == TypeNum2;
}

}
