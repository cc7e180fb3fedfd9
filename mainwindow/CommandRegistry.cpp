#include "mainwindow/CommandRegistry.h"

#include "mainwindow/MainServices.h"

CommandRegistry &CommandRegistry::instance()
{
    static CommandRegistry registry;
    return registry;
}

void CommandRegistry::clear()
{
    m_editors.clear();
    m_panels.clear();
    m_commands.clear();
}

const QList<CommandRegistry::Known> &CommandRegistry::known()
{
    static const QList<Known> table = {
        // Editors opened by the Create New commands.
        {"Invoice", 6, "sales document editor (invoice, sales receipt, sales order, estimate)"},
        {"POrder", 7, "purchase order editor"},
        {"Receiver", 7, "item receipt editor"},
        {"Payment", 8, "customer and vendor payment editor"},
        {"CustomerRMA", 8, "RMA ticket window"},
        {"InvoiceO", 9, "work order and transfer editor"},
        {"CustDet", 5, "customer and vendor editor"},
        {"ProduDet", 4, "item editor"},
        // Panels of the client area.
        {"CustomerList1", 5, "master record lists"},
        {"InvoiceList1", 10, "document lists"},
        {"ReportListDin", 16, "report wizard"},
        {"Overview", 3, "overview dashboard"},
        // Plain commands.
        {"Company", 5, "company editor (Our Company, Company options, Company & Locations editor)"},
        {"frmPOS", 9, "point of sale"},
        {"frmPOSOption", 9, "point-of-sale options"},
        {"frmTemplateList", 11, "layout template list"},
        {"frmRangeEntry", 4, "range entry of items"},
        {"frmMainOptions", 3, "navigation captions editor"},
        {"mnuFileNew", 2, "new database file"},
        {"mnuNewSQL", 2, "new server database"},
        {"mnuAccess7", 2, "open database file"},
        {"mnuSQL7", 2, "open server database"},
        {"mnuBackupFile", 2, "back up the database file"},
        {"mnuBackupSQL", 2, "back up the server database"},
        {"mnuRestoreFile", 2, "restore the database file"},
        {"mnuRestoreSQL", 2, "restore the server database"},
        {"mnuCorrect", 2, "Correct Datadase"},
        {"mnuUpgrade", 2, "Update old Database"},
        {"mnuSecurity", 2, "users and administrator password"},
        {"mnuLogout", 2, "logout and login"},
        {"mnuImportMorva", 19, "edition import into a database file"},
        {"mnuImportMorlenMSSQL", 19, "edition import into a server database"},
        {"mnuImportPelkinFile", 19, "edition import into a database file"},
        {"mnuImportPelkinSQL", 19, "edition import into a server database"},
        {"mnuImportTarvikToSqlDb", 19, "edition import into a server database"},
        {"mnuGetRate", 1, "exchange-rate download"},
        {"mnuFormsFont", 1, "forms font (user font state and font dialog)"},
        {"mnuPageSetup", 1, "printer setup (common dialog control)"},
    };
    return table;
}

int CommandRegistry::subsystemOf(const QString &name)
{
    for (const Known &k : known())
        if (k.name == name)
            return k.subsystem;
    return 0;
}

QString CommandRegistry::rightOf(const QString &name)
{
    static const QHash<QString, QString> rights = {
        {"mnuNewVendor", "VendorNew"},
        {"cmdNewPorder", "POrderNew"}, {"mnuNewPOrder", "POrderNew"},
        {"cmdnewReceive", "ReceiveNew"}, {"mnuNewReceiver", "ReceiveNew"},
        {"mnuNewPay", "PayNew"},
        {"cmdNewCustomer", "CustomerNew"}, {"mnuNewCustomer", "CustomerNew"},
        {"mnuNewEstimate", "EstimateNew"},
        {"cmdNewOrder", "OrderNew"}, {"mnuNewOrder", "OrderNew"},
        {"cmdnewInvoice", "InvoiceNew"}, {"mnuNewInvoice", "InvoiceNew"},
        {"cmdNewPayment", "PaymentNew"}, {"mnuNewPayment", "PaymentNew"},
        {"mnuNewProduct", "ProductNew"}, {"mnuReplicateItem", "ProductNew"},
        {"cmdPOS", "SalesReceiptNew"}, {"cmdSaleReceipt", "SalesReceiptNew"}, {"mnuNewSalesReceipt", "SalesReceiptNew"},
        {"cmdNewManufacture", "WorkOrderNew"}, {"mnuNewWorkOrder", "WorkOrderNew"},
        {"mnuNewTransfer", "TransferNew"},
        {"mnuNewRMA", "RMANew"},
        {"mnuImportMorlen", "AllowImport"}, {"mnuImportMorva", "AllowImport"}, {"mnuImportMorlenMSSQL", "AllowImport"},
        {"mnuListCustomer", "CustomerList"}, {"mnuListCustomerTypes", "CustomerList"}, {"mnuListJobTypes", "CustomerList"},
        {"mnuListVendor", "VendorList"}, {"mnuListVendorTypes", "VendorList"},
        {"mnuListProduct", "ProductList"},
        {"mnuListInvoices", "InvoiceList"}, {"cmdInvoice", "InvoiceList"},
        {"mnuListSalesOrders", "OrderList"},
        {"mnuListPOrders", "POrderList"}, {"cmdOrder", "POrderList"},
        {"mnuListReceiving", "ReceiveList"},
        {"mnuListEstimates", "EstimateList"},
        {"mnuListSalesReceipts", "SalesReceiptList"},
        {"mnuRMA", "RMAList"},
        {"mnuListCustPayments", "PaymentList"}, {"cmdPayment", "PaymentList"},
        {"mnuListPayVendors", "PayList"},
        {"mnuListReports", "Report"},
        {"mnuListTransfers", "TransferList"},
        {"mnuListAdjusting", "AdjustingList"},
        {"mnuListWorkOrders", "WorkOrderList"},
        {"mnuListCompany", "Company"}, {"mnuOurCompany", "Company"}, {"mnuSecurity", "Company"},
        {"mnuBackup", "DbBackup"}, {"mnuBackupFile", "DbBackup"}, {"mnuBackupSQL", "DbBackup"},
        {"mnuRestore", "DbRestore"}, {"mnuRestoreFile", "DbRestore"}, {"mnuRestoreSQL", "DbRestore"},
        {"mnuFileNew", "AllowNew"}, {"mnuNewSQL", "AllowNew"},
        {"mnuFileOpen", "AllowOpen"}, {"mnuAccess7", "AllowOpen"}, {"mnuSQL7", "AllowOpen"},
    };
    return rights.value(name);
}

QString CommandRegistry::rightOfKind(int kind)
{
    switch (kind) {
    case 3: return QStringLiteral("POrderList");
    case 4: return QStringLiteral("ReceiveList");
    case 5: return QStringLiteral("PayList");
    case 25: return QStringLiteral("EstimateList");
    case 7: return QStringLiteral("OrderList");
    case 8: return QStringLiteral("InvoiceList");
    case 9: return QStringLiteral("PaymentList");
    case 21: return QStringLiteral("SalesReceiptList");
    case 40: return QStringLiteral("RMAList");
    case 22: return QStringLiteral("WorkOrderList");
    case 23: return QStringLiteral("TransferList");
    case 24: return QStringLiteral("AdjustingList");
    case 11: return QStringLiteral("Report");
    case 10: return QStringLiteral("ProductList");
    case 2:
    case 20: return QStringLiteral("VendorList");
    case 6:
    case 15:
    case 16: return QStringLiteral("CustomerList");
    case 1:
    case 111: return QStringLiteral("Company");
    default: return {};
    }
}

bool CommandRegistry::permitted(const QString &name)
{
    return MainRights::instance().allowed(rightOf(name));
}

bool CommandRegistry::kindPermitted(int kind)
{
    return MainRights::instance().allowed(rightOfKind(kind));
}
