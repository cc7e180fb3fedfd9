/*
 * Turns the rights of a logged-in user into what the main window shows. applyUser walks a table
 * that ties rights to buttons and menu items and hands each result to the setVisible callback, so
 * no widget is touched here. userEntries builds a navigation list from the registered list kinds;
 * for the "Lists" side it asks isVisible about menu items, so it has to run after applyUser to see
 * the new state. governedNames reads the same table, so a row added there reaches both functions.
 */
#include "mainwindow/LoginEffects.h"

#include "core/CommandRegistry.h"
#include "platform/Ini.h"

namespace R = Module1::Right;

namespace LoginEffects {

namespace {
struct Item
{
    R::Id right;
    const char *name;
    // UnderNew and UnderActions rows are set only while their menu is shown, OnlyHide rows only
    // when the right is missing, and Always rows on each call.
    enum Group { Always, UnderNew, UnderActions, OnlyHide } group;
};

// Rows of the rights table that change the main window, in table order.
const Item items[] = {
    {R::VendorNew, "mnuNewVendor", Item::UnderNew},
    {R::POrderNew, "cmdNewPorder", Item::Always}, {R::POrderNew, "mnuNewPOrder", Item::UnderNew},
    {R::ReceiveNew, "cmdnewReceive", Item::Always}, {R::ReceiveNew, "mnuNewReceiver", Item::UnderNew},
    {R::PayNew, "mnuNewPay", Item::UnderNew},
    {R::CustomerNew, "cmdNewCustomer", Item::Always}, {R::CustomerNew, "mnuNewCustomer", Item::UnderNew},
    {R::EstimateNew, "mnuNewEstimate", Item::UnderNew},
    {R::OrderNew, "cmdNewOrder", Item::Always}, {R::OrderNew, "mnuNewOrder", Item::UnderNew},
    {R::InvoiceNew, "cmdnewInvoice", Item::Always}, {R::InvoiceNew, "mnuNewInvoice", Item::UnderNew},
    {R::PaymentNew, "cmdNewPayment", Item::Always}, {R::PaymentNew, "mnuNewPayment", Item::UnderNew},
    {R::ProductNew, "mnuNewProduct", Item::UnderNew}, {R::ProductNew, "mnuReplicateItem", Item::UnderNew},
    // The Create New buttons of items and vendors open editors that save
    // only with the right to add them.
    {R::ProductNew, "cmdNewProduct", Item::Always}, {R::VendorNew, "cmdNewVendor", Item::Always},
    {R::SalesReceiptNew, "cmdSaleReceipt", Item::Always}, {R::SalesReceiptNew, "mnuNewSalesReceipt", Item::UnderNew},
    {R::WorkOrderNew, "cmdNewManufacture", Item::Always}, {R::WorkOrderNew, "mnuNewWorkOrder", Item::UnderNew},
    {R::TransferNew, "mnuNewTransfer", Item::UnderNew},
    {R::RMANew, "mnuNewRMA", Item::UnderNew},
    {R::AllowImport, "mnuImportMorlen", Item::OnlyHide},
    {R::CustomerList, "mnuListCustomer", Item::Always},
    {R::VendorList, "mnuListVendor", Item::Always},
    {R::ProductList, "mnuListProduct", Item::Always},
    {R::InvoiceList, "cmdInvoice", Item::Always}, {R::InvoiceList, "mnuListInvoices", Item::UnderActions},
    {R::OrderList, "mnuListSalesOrders", Item::UnderActions},
    {R::POrderList, "cmdOrder", Item::Always}, {R::POrderList, "mnuListPOrders", Item::UnderActions},
    {R::ReceiveList, "mnuListReceiving", Item::UnderActions},
    {R::EstimateList, "mnuListEstimates", Item::UnderActions},
    {R::SalesReceiptList, "mnuListSalesReceipts", Item::UnderActions},
    {R::RMAList, "mnuRMA", Item::UnderActions},
    {R::PaymentList, "cmdPayment", Item::Always}, {R::PaymentList, "mnuListCustPayments", Item::UnderActions},
    {R::PayList, "mnuListPayVendors", Item::UnderActions},
    {R::Report, "mnuListReports", Item::UnderActions},
    {R::TransferList, "mnuListTransfers", Item::UnderActions},
    {R::AdjustingList, "mnuListAdjusting", Item::UnderActions},
    {R::WorkOrderList, "mnuListWorkOrders", Item::UnderActions},
    {R::Company, "mnuListCompany", Item::Always}, {R::Company, "mnuOurCompany", Item::Always},
    // The company options change the company's row: the Company right too.
    {R::Company, "mnuCompanyOptions", Item::Always},
    {R::DbBackup, "mnuBackup", Item::Always},
    {R::DbRestore, "mnuRestore", Item::Always},
    {R::AllowNew, "mnuFileNew", Item::OnlyHide}, {R::AllowNew, "mnuNewSQL", Item::OnlyHide},
    {R::AllowOpen, "mnuFileOpen", Item::OnlyHide},
};

// One of these rights is enough to show mnuNew. The right of an UnderNew row has to be listed here
// too: otherwise a user holding just that right would get no New menu and the row would be
// skipped.
const R::Id newRights[] = {R::VendorNew, R::POrderNew, R::ReceiveNew, R::PayNew, R::CustomerNew,
                           R::EstimateNew, R::OrderNew, R::InvoiceNew, R::PaymentNew, R::ProductNew,
                           R::SalesReceiptNew, R::WorkOrderNew, R::TransferNew, R::AdjustingNew, R::LocationNew,
                           R::RMANew};
// The same rule ties this list to the rights of the UnderActions rows.
const R::Id actionRights[] = {R::InvoiceList, R::RMAList, R::POrderList, R::PaymentList, R::PayList,
                              R::ReceiveList, R::Report, R::OrderList, R::EstimateList, R::TransferList,
                              R::AdjustingList, R::SalesReceiptList, R::WorkOrderList};

bool any(const Rights &rights, const auto &ids)
{
    for (const R::Id id : ids)
        if (rights.allowed(id))
            return true;
    return false;
}
}

const QStringList &governedNames()
{
    // Built once, at the first call. The three names that applyUser sets outside the table come
    // first, and the contains test keeps a name used by several rows from being listed twice.
    static const QStringList names = [] {
        QStringList n{QStringLiteral("cmdPOS"), QStringLiteral("mnuNew"), QStringLiteral("mnuActions")};
        for (const Item &i : items)
            if (!n.contains(QLatin1String(i.name)))
                n << QString::fromLatin1(i.name);
        return n;
    }();
    return names;
}

void applyUser(const Rights &rights, const IsVisible &isVisible, const SetVisible &setVisible)
{
    setVisible(QStringLiteral("cmdPOS"), rights.allowed(Module1::Right::SalesReceiptNew));
    // Both menus are decided before the loop because the rows depend on them. With InvoiceNew as
    // the only right, newMenu is true and actionsMenu false: mnuNewInvoice is shown, mnuNewVendor
    // is hidden and mnuListInvoices keeps its state.
    const bool newMenu = any(rights, newRights);
    const bool actionsMenu = any(rights, actionRights);
    setVisible(QStringLiteral("mnuNew"), newMenu);
    setVisible(QStringLiteral("mnuActions"), actionsMenu);
    for (const Item &i : items) {
        const QString name = QString::fromLatin1(i.name);
        const bool value = rights.allowed(i.right);
        switch (i.group) {
        case Item::UnderNew:
            if (newMenu)
                setVisible(name, value);
            break;
        case Item::UnderActions:
            if (actionsMenu)
                setVisible(name, value);
            break;
        // A granted right changes nothing here: a login with AllowNew that follows one without it
        // leaves mnuFileNew hidden unless something else has shown it again.
        case Item::OnlyHide:
            if (!value)
                setVisible(name, false);
            break;
        case Item::Always:
            setVisible(name, value);
            break;
        }
    }
    Q_UNUSED(isVisible);
}

QList<Navigation::Entry> userEntries(int list, const Rights &rights, const IsVisible &isVisible,
                                     const QString &captionFile)
{
    QList<Navigation::Entry> out;
    // Entries come out in the registry's order. A kind that names no right (list 0) or no userMenu
    // (list 1) passes the test below for every user.
    for (const CommandRegistry::ListKindInfo *k : CommandRegistry::instance().listKinds()) {
        if (k->list != list || !k->forUsers)
            continue;
        // "Actions" entries need the kind's right, "Lists" entries their menu item.
        if (list == 0 ? (k->right && !rights.allowed(*k->right))
                      : (!k->userMenu.isEmpty() && !isVisible(k->userMenu)))
            continue;
        QString caption;
        // Without a file, userCaption wins over caption when it is set. With a file, fileCaption
        // is the fallback for the read, and only then does a sub-entry get its indent of two
        // spaces.
        if (captionFile.isEmpty()) {
            caption = k->userCaption.isEmpty() ? k->caption : k->userCaption;
        } else {
            caption = modINI::ReadIniValue(captionFile, QStringLiteral("MainForm"), k->captionKey, k->fileCaption);
            if (k->subEntry)
                caption.prepend(QStringLiteral("  "));
        }
        out.append({caption, k->kind});
    }
    return out;
}

}
