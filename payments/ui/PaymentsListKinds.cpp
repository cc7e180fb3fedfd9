/*
 * Describes the vendor and customer payment lists to the registry, one filled-in record each. Both
 * lists name the same window, InvoiceList1, and the same editor, "Payment"; the regim text tells
 * them apart, "PaymentVen" for vendors and "Payment" for customers. Within each record the list's
 * regim and that of its Create New entry must agree, or New would open the editor for the other
 * side. Menu items, handlers and rights are tied together by name.
 */
#include "payments/ui/PaymentsListKinds.h"

#include "core/CommandRegistry.h"
#include "core/ListKind.h"

#include <QColor>

void registerPaymentsListKinds(CommandRegistry &registry)
{
    using Info = CommandRegistry::ListKindInfo;
    using K = ListKind::Kind;
    namespace R = Module1::Right;

    {
        // Each record lives in its own block, so a field set for one list cannot carry over to the
        // other.
        Info k;
        k.kind = K::VendorPayments;
        k.followsClientArea = true;
        k.homeAreas = {{"lblVendPayment", "Pay Vendors", 0, 3, 0xC000C0}};
        k.list = 0;
        k.position = 50;
        k.caption = "Vendor Payments";
        k.userCaption = "Payments to Vendors";
        k.captionKey = "VendorPayments";
        k.fileCaption = "Vendor Payments";
        k.menuItem = "mnuListPayVendors";
        k.menuCaption = "Payments to &Vendors";
        k.menuPosition = 30;
        k.window = "InvoiceList1";
        k.regim = "PaymentVen";
        k.customerMinus1 = true;
        k.status = "Payment to Vendor List";
        // Set for this list only; the customer list leaves it at its default.
        k.statusFirstOnly = true;
        k.titlePrefix = "Payments to Vendor - ";
        k.bar = QColor(192, 0, 192);
        k.right = R::PayList;
        // Captions are changed per list while the item names stay the same. Here mnuPrintInvoice
        // reads "Print Payment Check", and panelCommands below ties it to cmdBatchPrint_Click.
        k.menus = [](ListMenus &m) {
            m.mark("cmdPaymentVen");
            m.listMenu("Vendor Payments");
            m.caption("mnuCustomerData", "Vendor &Data");
            m.caption("mnuPrintInvoice", "Print Payment Check");
        };
        // Pairs of a menu item and the handler it runs. Both are plain text, so the compiler does
        // not notice when a handler is renamed and its entry here is not.
        k.panelCommands = {
            {"mnuViewInvoice", "cmdViewInv_Click"}, {"mnuLNew", "cmdNew_Click"}, {"mnuLEdit", "cmdEdit_Click"},
            {"mnuLDelete", "cmdDelete_Click"}, {"mnuLFind", "cmdFind_Click"},
            {"mnuCustomerData", "cmdCustomerData_Click"}, {"mnuPrintInvoice", "cmdBatchPrint_Click"},
            {"mnuPrintList", "cmdPrint_Click"},
        };
        {
            // The vendor entry has a menu item but no button, so button, caption and position keep
            // their defaults.
            CommandRegistry::CreateNewEntry e;
            e.names = {"mnuNewPay"};
            e.rights = {{"mnuNewPay", R::PayNew}};
            e.editor = "Payment";
            e.regim = "PaymentVen";
            e.refreshKinds = {K::VendorPayments};
            // The payment editor holds its key as text (pbPaymentKey), as this flag says; the
            // customer entry sets it too.
            e.textKey = true;
            k.createNew.append(e);
        }
        // The record is moved away, so everything, the Create New entry included, must be filled
        // in before this call.
        registry.registerListKind(std::move(k));
    }
    {
        Info k;
        k.kind = K::CustomerPayments;
        k.followsClientArea = true;
        k.controls = {"cmdPayment"};
        // Read as blue, green, red, 0x008080 is 128, 128, 0, the same colour as bar below. The
        // vendor colour 0xC000C0 reads the same in both directions, so only this one shows the
        // byte order.
        k.homeAreas = {{"lblPayment", "Customer Payments", 4, 2, 0x008080}};
        k.list = 0;
        k.position = 90;
        k.caption = "Customer Payments";
        k.userCaption = "Customers Payments";
        k.captionKey = "CustomerPayments";
        k.fileCaption = "Customer Payments";
        k.menuItem = "mnuListCustPayments";
        k.menuCaption = "&Customer Payments";
        k.menuPosition = 70;
        k.window = "InvoiceList1";
        // This is also the regim the payment editor falls back to when a request gives none.
        k.regim = "Payment";
        k.customerMinus1 = true;
        k.status = "Payment List";
        k.titlePrefix = "Payments - ";
        k.bar = QColor(128, 128, 0);
        k.right = R::PaymentList;
        k.menus = [](ListMenus &m) {
            m.mark("cmdPayment");
            m.listMenu("Payments");
            m.caption("mnuCustomerData", "Customer &Data");
            m.printView("Print Receipts", "View Receipt");
        };
        k.panelCommands = {
            {"mnuViewInvoice", "cmdViewInv_Click"}, {"mnuLNew", "cmdNew_Click"}, {"mnuLEdit", "cmdEdit_Click"},
            {"mnuLDelete", "cmdDelete_Click"}, {"mnuLFind", "cmdFind_Click"},
            {"mnuCustomerData", "cmdCustomerData_Click"}, {"mnuPrintInvoice", "cmdBatchPrint_Click"},
            {"mnuPrintList", "cmdPrint_Click"},
        };
        {
            CommandRegistry::CreateNewEntry e;
            e.names = {"cmdNewPayment", "mnuNewPayment"};
            // The button and the menu item are separate names for one command. Each needs its own
            // line here, and both carry the same right so that they stay in step.
            e.rights = {{"cmdNewPayment", R::PaymentNew}, {"mnuNewPayment", R::PaymentNew}};
            e.button = "cmdNewPayment";
            e.caption = "Customer Pay&ment";
            e.gated = true;
            e.captionKey = "CustomerPaymentNew";
            e.fileCaption = "Customer Payment";
            e.position = 70;
            e.editor = "Payment";
            e.regim = "Payment";
            e.refreshKinds = {K::CustomerPayments};
            e.textKey = true;
            k.createNew.append(e);
        }
        registry.registerListKind(std::move(k));
    }
}
