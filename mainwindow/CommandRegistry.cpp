/*
 * Lets the main window reach handlers by name instead of by type, and tells which user right a
 * name or list kind needs. Subsystems register handlers and the main window binds its controls;
 * run and isAvailable look for a binding first and fall back to the plain command of the same
 * name. Two fixed tables and a switch give the subsystem numbers and the rights. Running and
 * rights are separate: run does not look at the session, so a caller has to ask permitted or
 * kindPermitted beforehand.
 */
#include "mainwindow/CommandRegistry.h"

#include "core/Session.h"
#include "mainwindow/ListKind.h"

using K = ListKind::Kind;

CommandRegistry &CommandRegistry::instance()
{
    // Built on the first call, so code that registers handlers during start-up finds it ready
    // whatever the order of static initialization.
    static CommandRegistry registry;
    return registry;
}

// After this an unbound control is no longer available, while a bound one still answers by its own
// condition.
void CommandRegistry::clear()
{
    m_editors.clear();
    m_panels.clear();
    m_commands.clear();
}

void CommandRegistry::bind(const QString &control, std::function<void()> run, std::function<bool()> available,
                           const void *owner)
{
    // Inserting under an existing name replaces the whole binding, its owner included. If A binds
    // a control and B binds it again, a later unbind(A) leaves B's binding in place. The owner
    // pointer serves as a tag for comparison and is not dereferenced.
    m_bindings.insert(control, Binding{std::move(run), std::move(available), owner});
}

void CommandRegistry::unbind(const void *owner)
{
    // erase returns the entry after the removed one, so the iterator moves on in one branch or the
    // other, not in both. A null owner matches the bindings made without one.
    for (auto it = m_bindings.begin(); it != m_bindings.end();)
        it = it->owner == owner ? m_bindings.erase(it) : std::next(it);
}

bool CommandRegistry::isAvailable(const QString &control) const
{
    const auto it = m_bindings.constFind(control);
    if (it == m_bindings.constEnd())
        return hasCommand(control);
    // The test for an empty condition comes first because calling an empty std::function throws.
    return !it->available || it->available();
}

bool CommandRegistry::run(const QString &control) const
{
    const auto it = m_bindings.constFind(control);
    if (it == m_bindings.constEnd()) {
        // A copy: the command may replace registrations while it runs.
        const auto command = m_commands.value(control);
        // value() gives an empty function for an unknown name, which ends here as false instead of
        // throwing on the call.
        if (!command)
            return false;
        command();
        return true;
    }
    // Asked again at the moment of running, because the state may have changed since the control
    // was last enabled.
    if (it->available && !it->available())
        return false;
    // Copied for the same reason as the plain command: the handler may rebind or unbind its own
    // control, which would destroy the function while it is still executing.
    const auto run = it->run;
    run();
    return true;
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
        {"frmNewProperties", 11, "layout designer of print and label templates"},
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
        {"ProduDetMulti", 4, "multi-entry item editor"},
        {"frmRepricing", 4, "repricing of the sales prices"},
        {"BulkAssemblies", 4, "bulk creation of assemblies"},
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
    // A linear search with exact, case-sensitive names; the first match wins. "Payment" gives 8.
    // The table's numbers start at 1, so 0 can stand for an unknown name.
    for (const Known &k : known())
        if (k.name == name)
            return k.subsystem;
    return 0;
}

QString CommandRegistry::rightOf(const QString &name)
{
    // Several controls may lead to one right: cmdPOS, cmdSaleReceipt and mnuNewSalesReceipt need
    // SalesReceiptNew. Keys must match the control's name letter for letter, and the spelling
    // varies: cmdnewInvoice beside cmdNewOrder.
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
    // A name without an entry, such as mnuLogout, gives an empty string. A new control that needs
    // a right therefore has to be entered in the table.
    return rights.value(name);
}

QString CommandRegistry::rightOfKind(int kind)
{
    // Type lists share the right of their main list, so VendorTypes needs VendorList just as
    // Vendors does. These answers have to agree with the menu names in rightOf, for example
    // mnuListVendorTypes; otherwise one list would need different rights depending on how it is
    // reached. A kind not named here gives an empty string.
    switch (kind) {
    case K::PurchaseOrders: return QStringLiteral("POrderList");
    case K::Receiving: return QStringLiteral("ReceiveList");
    case K::VendorPayments: return QStringLiteral("PayList");
    case K::Estimates: return QStringLiteral("EstimateList");
    case K::SalesOrders: return QStringLiteral("OrderList");
    case K::Invoices: return QStringLiteral("InvoiceList");
    case K::CustomerPayments: return QStringLiteral("PaymentList");
    case K::SalesReceipts: return QStringLiteral("SalesReceiptList");
    case K::CustomerRMA: return QStringLiteral("RMAList");
    case K::WorkOrders: return QStringLiteral("WorkOrderList");
    case K::Transfers: return QStringLiteral("TransferList");
    case K::Adjustments: return QStringLiteral("AdjustingList");
    case K::Reports: return QStringLiteral("Report");
    case K::Items: return QStringLiteral("ProductList");
    case K::Vendors:
    case K::VendorTypes: return QStringLiteral("VendorList");
    case K::Customers:
    case K::CustomerTypes:
    case K::JobTypes: return QStringLiteral("CustomerList");
    case K::CompanyLocations:
    case K::CompanyEditor: return QStringLiteral("Company");
    default: return {};
    }
}

bool CommandRegistry::permitted(const QString &name)
{
    // The session is read on each call, so the answer follows a new login without anything being
    // registered again.
    return Module1::CurrentSession.rights.allowed(rightOf(name));
}

bool CommandRegistry::kindPermitted(int kind)
{
    return Module1::CurrentSession.rights.allowed(rightOfKind(kind));
}
