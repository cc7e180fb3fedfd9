/*
 * Describes the company, party and reference lists to the CommandRegistry, one ListKindInfo record
 * at a time. Every list record names the same window, CustomerList1, and is set apart by its regim
 * text; the closing record names the Company window instead. Captions, positions, rights and
 * handler tables are plain data fixed at registration, while the menus functions are only stored
 * here and do their work when they are later called with a ListMenus. Item and handler names are
 * strings that recur between a record's menus function and its panelCommands, so the two have to
 * be changed together.
 */
#include "masterdata/ui/MasterDataListKinds.h"

#include "core/CommandRegistry.h"
#include "core/ListKind.h"

#include <QColor>

// Each record is built in a block of its own, so a field set for one kind cannot leak into the
// next and a field left out keeps the default of ListKindInfo. The position values rise in tens
// from 20 for vendors to 130 for currencies, which leaves room to slot in a kind without
// renumbering. menuPosition is a separate sequence, in which the company location comes first with
// 10.
void registerMasterDataListKinds(CommandRegistry &registry)
{
    using Info = CommandRegistry::ListKindInfo;
    using K = ListKind::Kind;
    namespace R = Module1::Right;

    {
        Info k;
        k.kind = K::Vendors;
        k.followsClientArea = true;
        k.homeAreas = {{"lblVendors", "Vendors", 0, 0, 0x008000}};
        k.list = 1;
        k.position = 20;
        k.caption = "Vendors";
        k.captionKey = "Vendors";
        k.fileCaption = "Vendors:Contracts";
        k.userMenu = "mnuListVendor";
        k.menuItem = "mnuListVendor";
        k.menuCaption = "&Vendors";
        k.menuPosition = 30;
        k.window = "CustomerList1";
        k.regim = "Vendor";
        k.customerMinus1 = true;
        k.noBorder = true;
        k.status = "Vendor List";
        k.statusFirstOnly = true;
        k.titlePrefix = "Vendors - ";
        k.bar = QColor(0, 128, 0);
        k.right = R::VendorList;
        // The function captures nothing and works only on the ListMenus it is given, so it stays
        // valid after this block has ended and k has been moved away.
        k.menus = [](ListMenus &m) {
            m.mark("cmdVendor");
            m.listMenu("&Vendors");
            m.caption("mnuCustomerData", "Vendor &Data");
            // The third argument is the handler name that panelCommands also gives for this item,
            // here mnuUpdateXls for mnuImportExcel. A renamed handler has to be changed in both
            // places.
            m.offer("mnuImportExcel", "Vendor", "mnuUpdateXls");
            m.csv();
            m.offer("mnuImportCsv", "Vendor", "mnuImport_Click");
            m.labels();
            m.offer("mnuImportXML", "Vendor", "mnuImportXML_Click");
            // Asked when the function runs, not at registration, so the answer belongs to the
            // ListMenus at hand.
            if (m.exportAllowed())
                m.show("mnuExportQB");
            m.offer("mnuImportQB", "Vendor", "mnuImportQB_Click");
        };
        // Pairs of menu item and handler name. Nothing ties the names to real functions at compile
        // time, so a misspelt entry still builds. The two can differ in wording: mnuImportExcel
        // goes to mnuUpdateXls, and mnuPrintInvoice goes to cmdPrintLabel_Click.
        k.panelCommands = {
            {"mnuExportCsv", "mnuExport_Click"}, {"mnuImportCsv", "mnuImport_Click"},
            {"mnuImportExcel", "mnuUpdateXls"}, {"mnuImportQB", "mnuImportQB_Click"},
            {"mnuExportQB", "mnuExportQB_Click"}, {"mnuExportXML", "mnuExportXML_Click"},
            {"mnuImportXML", "mnuImportXML_Click"}, {"mnuLNew", "cmdNew_Click"}, {"mnuLEdit", "cmdEdit_Click"},
            {"mnuLDelete", "cmdDelete_Click"}, {"mnuLFind", "cmdFind_Click"},
            {"mnuCustomerData", "cmdCustomerData_Click"}, {"mnuPrintInvoice", "cmdPrintLabel_Click"},
            {"mnuPrintList", "cmdPrint_Click"},
        };
        {
            CommandRegistry::CreateNewEntry e;
            e.names = {"cmdNewVendor", "mnuNewVendor"};
            // Both names of the command carry VendorNew, a different right from the VendorList set
            // on the list itself. A name added above has no right attached until it is paired here
            // too.
            e.rights = {{"cmdNewVendor", R::VendorNew}, {"mnuNewVendor", R::VendorNew}};
            e.button = "cmdNewVendor";
            e.caption = "&Vendor";
            e.gated = true;
            e.position = 100;
            // The customers' entry names the same CustDet editor; regim is what tells a new vendor
            // from a new customer.
            e.editor = "CustDet";
            e.regim = "Vendor";
            e.ownerIsMain = true;
            // The entry must be in createNew before the record is registered, because k is given
            // up by the std::move below and must not be read or filled afterwards.
            k.createNew.append(e);
        }
        registry.registerListKind(std::move(k));
    }
    {
        // Vendor types hang under the vendors: they share the userMenu mnuListVendor and the right
        // VendorList, but bring a menuItem of their own. They have no separate right, so a change
        // to VendorList affects both lists.
        Info k;
        k.kind = K::VendorTypes;
        k.followsClientArea = true;
        k.list = 1;
        k.position = 30;
        // The leading blanks are part of the text, one in caption and fileCaption and two in
        // userCaption; trimming them changes the text of the entry.
        k.caption = " Vendor Types";
        k.userCaption = "  Vendor Types";
        k.captionKey = "VendorTypes";
        k.fileCaption = " Vendor Types";
        k.subEntry = true;
        k.userMenu = "mnuListVendor";
        k.menuItem = "mnuListVendorTypes";
        k.menuCaption = "Vendor Types";
        k.menuPosition = 40;
        k.window = "CustomerList1";
        k.regim = "VendorType";
        k.customerMinus1 = true;
        k.status = "Vendor Type List";
        k.titlePrefix = "Vendor Types - ";
        k.right = R::VendorList;
        // A reference list sets up its menu with the single call reference(), instead of the
        // item-by-item work done for vendors and customers.
        k.menus = [](ListMenus &m) {
            m.reference("&Vendor Type");
        };
        k.panelCommands = {
            {"mnuImportQB", "mnuImportQB_Click"}, {"mnuExportQB", "mnuExportQB_Click"},
            {"mnuLNew", "cmdNew_Click"}, {"mnuLEdit", "cmdEdit_Click"}, {"mnuLDelete", "cmdDelete_Click"},
            {"mnuLFind", "cmdFind_Click"},
        };
        registry.registerListKind(std::move(k));
    }
    {
        Info k;
        k.kind = K::Customers;
        k.followsClientArea = true;
        // Compared with bar below, the last number shows its byte order: 0xC00000 has 192 in the
        // highest byte and QColor(0, 0, 192) is blue 192, so blue is the high byte and red the low
        // one. Read as ordinary RGB it would be a red. The vendors' 0x008000 is green either way.
        k.homeAreas = {{"lblCustomer", "Customers", 3, 0, 0xC00000}};
        k.list = 1;
        k.position = 40;
        k.caption = "Customers";
        k.userCaption = "Customers:Job";
        k.captionKey = "Customers";
        k.fileCaption = "Customers:Jobs";
        k.userMenu = "mnuListCustomer";
        k.menuItem = "mnuListCustomer";
        k.menuCaption = "&Customers";
        k.menuPosition = 50;
        k.window = "CustomerList1";
        k.regim = "Customer";
        k.customerMinus1 = true;
        k.status = "Customer:Job List";
        k.statusFirstOnly = true;
        k.titlePrefix = "Customers - ";
        k.bar = QColor(0, 0, 192);
        k.right = R::CustomerList;
        k.menus = [](ListMenus &m) {
            m.mark("cmdCustomer");
            m.listMenu("&Customers");
            m.offer("mnuImportExcel", "Customer", "mnuUpdateXls");
            m.caption("mnuCustomerData", "Customer &Data");
            m.show("mnuCustomerData");
            m.csv();
            m.offer("mnuImportCsv", "Customer", "mnuImport_Click");
            // The shared item mnuPrintInvoice serves for labels in this list, hence the new
            // caption here and the cmdPrintLabel_Click handler in panelCommands.
            m.caption("mnuPrintInvoice", "Label");
            m.show("mnuPrintInvoice");
            m.show("mnuPrintList");
            m.show("mnuViewInvoice", false);
            m.show("mnuExportXML");
            m.offer("mnuImportXML", "Customer", "mnuImportXML_Click");
            m.offer("mnuMergeCustomers", "Customer", "MergeCustomers");
            if (m.exportAllowed())
                m.show("mnuExportQB");
            m.offer("mnuImportQB", "Customer", "mnuImportQB_Click");
        };
        k.panelCommands = {
            {"mnuExportCsv", "mnuExport_Click"}, {"mnuImportCsv", "mnuImport_Click"},
            {"mnuImportExcel", "mnuUpdateXls"}, {"mnuImportQB", "mnuImportQB_Click"},
            {"mnuExportQB", "mnuExportQB_Click"}, {"mnuExportXML", "mnuExportXML_Click"},
            {"mnuImportXML", "mnuImportXML_Click"}, {"mnuMergeCustomers", "MergeCustomers"},
            {"mnuLNew", "cmdNew_Click"}, {"mnuLEdit", "cmdEdit_Click"}, {"mnuLDelete", "cmdDelete_Click"},
            {"mnuLFind", "cmdFind_Click"}, {"mnuCustomerData", "cmdCustomerData_Click"},
            {"mnuPrintInvoice", "cmdPrintLabel_Click"}, {"mnuPrintList", "cmdPrint_Click"},
        };
        {
            CommandRegistry::CreateNewEntry e;
            e.names = {"cmdNewCustomer", "mnuNewCustomer"};
            e.rights = {{"cmdNewCustomer", R::CustomerNew}, {"mnuNewCustomer", R::CustomerNew}};
            e.button = "cmdNewCustomer";
            e.caption = "C&ustomer";
            e.gated = true;
            e.position = 110;
            e.editor = "CustDet";
            e.regim = "Customer";
            k.createNew.append(e);
        }
        registry.registerListKind(std::move(k));
    }
    {
        Info k;
        k.kind = K::CustomerTypes;
        k.followsClientArea = true;
        k.list = 1;
        k.position = 50;
        k.caption = " Customer Types";
        k.userCaption = "  Customer Types";
        k.captionKey = "CustomerTypes";
        k.fileCaption = " Customer Types";
        k.subEntry = true;
        k.userMenu = "mnuListCustomer";
        k.menuItem = "mnuListCustomerTypes";
        k.menuCaption = "Customer Types";
        k.menuPosition = 60;
        k.window = "CustomerList1";
        k.regim = "CustomerType";
        k.customerMinus1 = true;
        k.status = "Customer Type List";
        k.titlePrefix = "Customer Types - ";
        k.right = R::CustomerList;
        k.menus = [](ListMenus &m) {
            m.reference("C&ustomer Type");
        };
        k.panelCommands = {
            {"mnuImportQB", "mnuImportQB_Click"}, {"mnuExportQB", "mnuExportQB_Click"},
            {"mnuLNew", "cmdNew_Click"}, {"mnuLEdit", "cmdEdit_Click"}, {"mnuLDelete", "cmdDelete_Click"},
            {"mnuLFind", "cmdFind_Click"},
        };
        registry.registerListKind(std::move(k));
    }
    {
        // Job types also belong to the customers: userMenu is mnuListCustomer and the right is
        // CustomerList. Unlike the customer types they have no mnuExportQB handler and no
        // userCaption.
        Info k;
        k.kind = K::JobTypes;
        k.followsClientArea = true;
        k.list = 1;
        k.position = 60;
        k.caption = "  Job types";
        k.captionKey = "JobTypes";
        k.fileCaption = " Job Types";
        k.subEntry = true;
        k.userMenu = "mnuListCustomer";
        k.menuItem = "mnuListJobTypes";
        k.menuCaption = "Job Types";
        k.menuPosition = 70;
        k.window = "CustomerList1";
        k.regim = "JobType";
        k.customerMinus1 = true;
        k.status = "Job Type List";
        k.titlePrefix = "Job Types - ";
        k.right = R::CustomerList;
        k.menus = [](ListMenus &m) {
            m.reference("&Job type");
        };
        k.panelCommands = {
            {"mnuImportQB", "mnuImportQB_Click"}, {"mnuLNew", "cmdNew_Click"}, {"mnuLEdit", "cmdEdit_Click"},
            {"mnuLDelete", "cmdDelete_Click"}, {"mnuLFind", "cmdFind_Click"},
        };
        registry.registerListKind(std::move(k));
    }
    {
        Info k;
        k.kind = K::CompanyLocations;
        k.followsClientArea = true;
        // Three home areas are attached to this one kind, so Company, Locations and Stock share
        // the Warehouse regim. Their colour 0x000080 has 128 in the low byte, which is red in this
        // byte order and agrees with bar.
        k.homeAreas = {{"lblCompany", "Company", 1, 0, 0x000080}, {"lblLocation", "Locations", 1, 3, 0x000080}, {"lblStory", "Stock", 2, 3, 0x000080}};
        k.list = 1;
        k.position = 70;
        k.caption = "Company & Locations";
        k.captionKey = "Company";
        k.fileCaption = "Company & Locations";
        k.userMenu = "mnuListCompany";
        k.menuItem = "mnuListCompany";
        k.menuCaption = "&Company Location";
        k.menuPosition = 10;
        k.window = "CustomerList1";
        k.regim = "Warehouse";
        k.customerMinus1 = true;
        k.status = "Warehouse List";
        k.titlePrefix = "Warehouses - ";
        k.bar = QColor(128, 0, 0);
        k.right = R::Company;
        k.menus = [](ListMenus &m) {
            m.mark("cmdCompany");
        };
        registry.registerListKind(std::move(k));
    }
    {
        // This and the following reference lists, down to the currencies, set neither right nor
        // userMenu, so both keep their defaults, in contrast to the vendor, customer and job
        // types.
        Info k;
        k.kind = K::PaymentTerms;
        k.followsClientArea = true;
        k.list = 1;
        k.position = 80;
        k.caption = "Payment Terms";
        k.userCaption = "  Payment Terms";
        k.captionKey = "PaymentTerms";
        k.fileCaption = " Payment Terms";
        k.subEntry = true;
        k.menuItem = "mnuListPaymentTerms";
        k.menuCaption = "Payment Terms";
        k.menuPosition = 80;
        k.window = "CustomerList1";
        k.regim = "PaymentTerms";
        k.customerMinus1 = true;
        k.status = "Payment Terms List";
        k.titlePrefix = "Payment Terms - ";
        k.menus = [](ListMenus &m) {
            m.reference("T&rms List");
        };
        k.panelCommands = {
            {"mnuImportQB", "mnuImportQB_Click"}, {"mnuExportQB", "mnuExportQB_Click"},
            {"mnuLNew", "cmdNew_Click"}, {"mnuLEdit", "cmdEdit_Click"}, {"mnuLDelete", "cmdDelete_Click"},
            {"mnuLFind", "cmdFind_Click"},
        };
        registry.registerListKind(std::move(k));
    }
    {
        Info k;
        k.kind = K::PaymentMethods;
        k.followsClientArea = true;
        k.list = 1;
        k.position = 90;
        k.caption = "Payment Methods";
        k.userCaption = "  Payment Methods";
        k.captionKey = "PaymentMethods";
        k.fileCaption = " Payment Methods";
        k.subEntry = true;
        k.menuItem = "mnuListPaymentMethods";
        k.menuCaption = "Payment Methods";
        k.menuPosition = 90;
        k.window = "CustomerList1";
        k.regim = "PaymentMethod";
        k.customerMinus1 = true;
        k.status = "Payment Method List";
        k.titlePrefix = "Payment Method - ";
        k.menus = [](ListMenus &m) {
            m.reference("&Payment method");
        };
        k.panelCommands = {
            {"mnuImportQB", "mnuImportQB_Click"}, {"mnuExportQB", "mnuExportQB_Click"},
            {"mnuLNew", "cmdNew_Click"}, {"mnuLEdit", "cmdEdit_Click"}, {"mnuLDelete", "cmdDelete_Click"},
            {"mnuLFind", "cmdFind_Click"},
        };
        registry.registerListKind(std::move(k));
    }
    {
        Info k;
        k.kind = K::CustomerMessages;
        k.followsClientArea = true;
        k.list = 1;
        k.position = 100;
        k.caption = "Customer Messages";
        k.userCaption = "  Customer Messages";
        k.captionKey = "CustomerMessages";
        k.fileCaption = " Customer Messages";
        k.subEntry = true;
        k.menuItem = "mnuListCustomerMessages";
        k.menuCaption = "Customer Messages";
        k.menuPosition = 100;
        k.window = "CustomerList1";
        // The regim is Comments although the captions speak of customer messages; code that looks
        // for this list by regim has to use Comments.
        k.regim = "Comments";
        k.customerMinus1 = true;
        k.status = "Customer Message List ";
        k.titlePrefix = "Customer Messages - ";
        k.menus = [](ListMenus &m) {
            m.reference("Co&mments");
        };
        k.panelCommands = {
            {"mnuImportQB", "mnuImportQB_Click"}, {"mnuLNew", "cmdNew_Click"}, {"mnuLEdit", "cmdEdit_Click"},
            {"mnuLDelete", "cmdDelete_Click"}, {"mnuLFind", "cmdFind_Click"},
        };
        registry.registerListKind(std::move(k));
    }
    {
        Info k;
        k.kind = K::TaxCodes;
        k.followsClientArea = true;
        k.list = 1;
        k.position = 110;
        k.caption = "Tax Code List";
        k.userCaption = "  Tax Code List";
        k.captionKey = "TaxCodeList";
        k.fileCaption = " Tax Code List";
        k.subEntry = true;
        k.menuItem = "mnuListTaxCodes";
        k.menuCaption = "Tax Code list";
        k.menuPosition = 110;
        k.window = "CustomerList1";
        // The regim is CustomerTax, neither the TaxCodes of the kind nor the TaxCodeList of
        // captionKey; the three are separate keys.
        k.regim = "CustomerTax";
        k.customerMinus1 = true;
        k.status = "Customer Tax Code List";
        k.titlePrefix = "Customer Tax Codes - ";
        k.menus = [](ListMenus &m) {
            m.reference("&Tax Code");
        };
        k.panelCommands = {
            {"mnuImportQB", "mnuImportQB_Click"}, {"mnuLNew", "cmdNew_Click"}, {"mnuLEdit", "cmdEdit_Click"},
            {"mnuLDelete", "cmdDelete_Click"}, {"mnuLFind", "cmdFind_Click"},
        };
        registry.registerListKind(std::move(k));
    }
    {
        Info k;
        k.kind = K::ShipVia;
        k.followsClientArea = true;
        k.list = 1;
        k.position = 120;
        k.caption = "Ship Via List";
        k.userCaption = "  Ship Via List";
        k.captionKey = "ShipViaList";
        k.fileCaption = " Ship Via List";
        k.subEntry = true;
        k.menuItem = "mnuListShipVia";
        k.menuCaption = "Ship Via list";
        k.menuPosition = 120;
        k.window = "CustomerList1";
        k.regim = "ShipVia";
        k.customerMinus1 = true;
        k.status = "Ship Via List";
        k.titlePrefix = "Ship Via - ";
        k.menus = [](ListMenus &m) {
            m.reference("S&hipping method");
        };
        // No mnuExportQB in this table: among the reference lists only vendor types, customer
        // types, payment terms and payment methods have it.
        k.panelCommands = {
            {"mnuImportQB", "mnuImportQB_Click"}, {"mnuLNew", "cmdNew_Click"}, {"mnuLEdit", "cmdEdit_Click"},
            {"mnuLDelete", "cmdDelete_Click"}, {"mnuLFind", "cmdFind_Click"},
        };
        registry.registerListKind(std::move(k));
    }
    {
        Info k;
        // Currencies leave followsClientArea unset and turn forUsers off. They also set no
        // captionKey, menu item, menus function or panelCommands, so whatever reads the records
        // has to cope with these being left at their defaults.
        k.kind = K::Currencies;
        k.list = 1;
        k.position = 130;
        k.caption = "Currencies";
        k.fileCaption = "  Currencies";
        k.forUsers = false;
        k.window = "CustomerList1";
        k.regim = "Currencies";
        k.customerMinus1 = true;
        k.status = "Currency List ";
        k.titlePrefix = "Currency - ";
        registry.registerListKind(std::move(k));
    }
    {
        // An editor rather than a list: host is Editor, the window is Company, and list, position,
        // regim and caption stay at their defaults. It is tied to the control mnuOurCompany and
        // carries the same Company right as the locations list.
        Info k;
        k.kind = K::CompanyEditor;
        k.controls = {"mnuOurCompany"};
        k.host = CommandRegistry::Host::Editor;
        k.window = "Company";
        k.status = "Edit information about company ";
        k.right = R::Company;
        registry.registerListKind(std::move(k));
    }
}
