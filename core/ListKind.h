#pragma once

// The list kinds of the main window: the item data of the navigation
// entries, frmMain::PrevTabNumber and the argument of frmMain::ChangeTab.
// The numbers are those the stored settings and the other windows use.
namespace ListKind {
enum Kind : int {
    None = 0,
    CompanyLocations = 1,
    Vendors = 2,
    PurchaseOrders = 3,
    Receiving = 4,
    VendorPayments = 5,
    Customers = 6,
    SalesOrders = 7,
    Invoices = 8,
    CustomerPayments = 9,
    Items = 10,
    Reports = 11,
    PaymentTerms = 12,
    CustomerMessages = 13,
    CustomerTypes = 15,
    JobTypes = 16,
    TaxCodes = 17,
    ShipVia = 18,
    PaymentMethods = 19,
    VendorTypes = 20,
    SalesReceipts = 21,
    WorkOrders = 22,
    Transfers = 23,
    Adjustments = 24,
    Estimates = 25,
    Overview = 30,
    Currencies = 31,
    CustomerRMA = 40,
    VendorRMA = 41,
    Accounts = 60,
    CompanyEditor = 111,
    Home = 303,
};
}
