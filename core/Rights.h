#pragma once

#include <QString>
#include <array>

// The logged-in person and the rights a user's login reads from table Users.
// While Module1::IsAdmin is true every right counts as granted; the flags
// below are only meaningful for a user's login.
namespace Module1 {

inline QString CurrentUserName;
inline QString CurrentSalesperson;

inline bool RightVendorNew = false;
inline bool RightVendorEdit = false;
inline bool RightPOrderNew = false;
inline bool RightPOrderEdit = false;
inline bool RightReceiveNew = false;
inline bool RightReceivingEdit = false;
inline bool RightPayNew = false;
inline bool RightPayEdit = false;
inline bool RightCustomerNew = false;
inline bool RightCustomerEdit = false;
inline bool RightEstimateNew = false;
inline bool RightEstimateEdit = false;
inline bool RightOrderNew = false;
inline bool RightSOrderEdit = false;
inline bool RightInvoiceNew = false;
inline bool RightInvoiceEdit = false;
inline bool RightPaymentNew = false;
inline bool RightPaymentEdit = false;
inline bool RightProductNew = false;
inline bool RightProductEdit = false;
inline bool RightSalesReceiptNew = false;
inline bool RightSalesReceiptEdit = false;
inline bool RightWorkOrderNew = false;
inline bool RightWorkOrderEdit = false;
inline bool RightTransferNew = false;
inline bool RightTransferEdit = false;
inline bool RightAdjustingNew = false;
inline bool RightAdjustingEdit = false;
inline bool RightLocationNew = false;
inline bool RightLocationEdit = false;
inline bool RightRMAEdit = false;
inline bool RightRMANew = false;
inline bool RightCost = false;
inline bool RightVendorPrice = false;
inline bool RightSalesPrice = false;
inline bool RightPrefVendor = false;
inline bool RightOnHand = false;
inline bool RightMinMaxqty = false;
inline bool RightReceivedSold = false;
inline bool RightAllowImport = false;
inline bool RightAllowExport = false;
inline bool RightCustomerList = false;
inline bool RightVendorList = false;
inline bool RightProductList = false;
inline bool RightInvoiceList = false;
inline bool RightOrderList = false;
inline bool RightPOrderList = false;
inline bool RightReceiveList = false;
inline bool RightEstimateList = false;
inline bool RightSalesReceiptList = false;
inline bool RightRMAList = false;
inline bool RightAssignSalesPerson = false;

struct RightFlag
{
    const char *column; // column of table Users
    bool *flag;
};

// The 52 shared flags with their Users column, in the order a login reads them.
inline const std::array<RightFlag, 52> &RightFlags()
{
    static const std::array<RightFlag, 52> flags = {{
        {"VendorNew", &RightVendorNew}, {"VendorEdit", &RightVendorEdit},
        {"POrderNew", &RightPOrderNew}, {"POrderEdit", &RightPOrderEdit},
        {"ReceiveNew", &RightReceiveNew}, {"ReceivingEdit", &RightReceivingEdit},
        {"PayNew", &RightPayNew}, {"PayEdit", &RightPayEdit},
        {"CustomerNew", &RightCustomerNew}, {"CustomerEdit", &RightCustomerEdit},
        {"EstimateNew", &RightEstimateNew}, {"EstimateEdit", &RightEstimateEdit},
        {"OrderNew", &RightOrderNew}, {"SOrderEdit", &RightSOrderEdit},
        {"InvoiceNew", &RightInvoiceNew}, {"InvoiceEdit", &RightInvoiceEdit},
        {"PaymentNew", &RightPaymentNew}, {"PaymentEdit", &RightPaymentEdit},
        {"ProductNew", &RightProductNew}, {"ProductEdit", &RightProductEdit},
        {"SalesReceiptNew", &RightSalesReceiptNew}, {"SalesReceiptEdit", &RightSalesReceiptEdit},
        {"WorkOrderNew", &RightWorkOrderNew}, {"WorkOrderEdit", &RightWorkOrderEdit},
        {"TransferNew", &RightTransferNew}, {"TransferEdit", &RightTransferEdit},
        {"AdjustingNew", &RightAdjustingNew}, {"AdjustingEdit", &RightAdjustingEdit},
        {"LocationNew", &RightLocationNew}, {"LocationEdit", &RightLocationEdit},
        {"RMAEdit", &RightRMAEdit}, {"RMANew", &RightRMANew},
        {"Cost", &RightCost}, {"VendorPrice", &RightVendorPrice}, {"SalesPrice", &RightSalesPrice},
        {"PrefVendor", &RightPrefVendor}, {"onHand", &RightOnHand}, {"MinMaxqty", &RightMinMaxqty},
        {"ReceivedSold", &RightReceivedSold}, {"AllowImport", &RightAllowImport},
        {"AllowExport", &RightAllowExport}, {"CustomerList", &RightCustomerList},
        {"VendorList", &RightVendorList}, {"ProductList", &RightProductList},
        {"InvoiceList", &RightInvoiceList}, {"OrderList", &RightOrderList},
        {"POrderList", &RightPOrderList}, {"ReceiveList", &RightReceiveList},
        {"EstimateList", &RightEstimateList}, {"SalesReceiptList", &RightSalesReceiptList},
        {"RMAList", &RightRMAList}, {"AssignSalesPerson", &RightAssignSalesPerson},
    }};
    return flags;
}

// The 11 further rights columns a login uses only to set up the main window.
inline const std::array<const char *, 11> &MainWindowRightColumns()
{
    static const std::array<const char *, 11> columns = {
        "PaymentList", "PayList", "Report", "TransferList", "AdjustingList", "WorkOrderList",
        "Company", "DbBackup", "DbRestore", "AllowNew", "AllowOpen",
    };
    return columns;
}

}
