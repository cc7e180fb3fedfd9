/*
 * Fills the four lists of printable fields (head, item head, item and footer) for a document kind.
 * load clears the lists and picks a loader by kind; the loader streams single entries and shared
 * blocks through a Filler into positions from 1 on. Where one loader serves two kinds, load then
 * changes some entries by position number or by count(), so an entry inserted ahead of them shifts
 * what gets changed. entryPrinting goes the other way, from a field id, caption and format back to
 * a position. LoadTemplateFields loads the shared catalogue that current() hands out, replacing
 * the kind loaded before.
 */
#include "templates/catalogue/TemplateFields.h"

#include "templates/layout/LayoutText.h"

#include <initializer_list>

namespace {

// Format names.
constexpr const char *LD = "Long Date";
constexpr const char *SD = "Short Date";
constexpr const char *DP = "DecimalPrice";
constexpr const char *DE = "DecimalExt";
// The format can be what tells two entries apart: the head list of the sales documents offers
// aDate once with LD as "Date" and once with TM as "Time".
constexpr const char *TM = "Time";

// Filler stores Right as the text "1" and Left as an empty text, which
// TemplateField::alignmentValue reads back as a number.
enum Align : bool { Left = false, Right = true };

// One catalogue entry as it is written in the tables below. The pointers refer to string literals,
// which last for the whole run; Filler makes QStrings of them. An entry that names just a caption
// and a field id has no format and is aligned left.
struct Entry
{
    const char *caption;
    const char *fieldId;
    const char *format = "";
    Align align = Left;
};

using Block = std::initializer_list<Entry>;

// The party's name as the pages print it: its company name, or its full name
// where the company name is blank (a customer or vendor kept under a
// person's name). The head lists of the sales documents, the payments, the
// purchase orders and the item receipts offer it as their last entry, after
// every other one, so that each position a stored layout or a field cursor
// relies on keeps its entry.
const Entry CustomerName = {"Customer Name", "cPartyName"};
const Entry VendorName = {"Vendor Name", "cPartyName"};
// The same name where the customer or vendor is the row being printed: the
// statement's head list and the address labels' list offer it last.
const Entry CustomerRowName = {"Customer Name", "aPartyName"};
const Entry VendorRowName = {"Vendor Name", "aPartyName"};

// Eleven entries, and load depends on their order: "Balance Due" is the tenth, so it lands at 41
// behind the 31 head entries of loadSales and at 11 behind the single footer entry. Adding or
// moving a line here means adjusting the numbers in load. As a namespace-level initializer_list, a
// block keeps its array alive as long as itself; a block returned from a function would not.
const Block TotalsBlock = {
    {"Discount %", "aDiscountProc", DE, Right}, {"Discount", "aDiscount", DE, Right},
    {"SubTotal", "aSubTotal", DE, Right},       {"Shipping", "aShipping", DE, Right},
    {"Tax", "aTax", DE, Right},                 {"Tax Agency", "aTaxAgency"},
    {"Tax2", "aTax2", DE, Right},               {"Tax Agency 2", "aTaxAgency2"},
    {"Total", "aTotal", DE, Right},             {"Balance Due", "aBalanceDue", DE, Right},
    {"Paid", "pPaidAmount", DE, Right},
};

// Seven entries: the name, five address lines and the phone. A list that takes this block instead
// of the short one has each later entry one position further on.
const Block CompanyBlock = {
    {"Our Company Name", "bCompanyName"},           {"Our Billing Address 1", "bBillingAddress1"},
    {"Our Billing Address 2", "bBillingAddress2"}, {"Our Billing Address 3", "bBillingAddress3"},
    {"Our Billing Address 4", "bBillingAddress4"}, {"Our Billing Address 5", "bBillingAddress5"},
    {"Our Phone", "bPhone1"},
};

// The same without the fifth address line, six entries in all. Payments, manufacture orders,
// statements and address labels use it.
const Block ShortCompanyBlock = {
    {"Our Company Name", "bCompanyName"},           {"Our Billing Address 1", "bBillingAddress1"},
    {"Our Billing Address 2", "bBillingAddress2"}, {"Our Billing Address 3", "bBillingAddress3"},
    {"Our Billing Address 4", "bBillingAddress4"}, {"Our Phone", "bPhone1"},
};

// Five lines, always taken together. loadTransfer spells out its ship-to lines instead, because it
// offers four.
const Block ShipToBlock = {
    {"Ship to 1", "aShipTo1"}, {"Ship to 2", "aShipTo2"}, {"Ship to 3", "aShipTo3"},
    {"Ship to 4", "aShipTo4"}, {"Ship to 5", "aShipTo5"},
};

// Used in footer lists. The total with its currency and the exchange rate carry no format name,
// though both are aligned right.
const Block CurrencyBlock = {
    {"Total & Currency", "aTotalCurr", "", Right},
    {"Currency", "aCurrCode"},
    {"Currency Symbol", "aCurrSymbol"},
    {"Exchange Rate", "aExchangeRate", "", Right},
};

// The detail lists of the line-item documents share one order; the captions
// and the last entries differ by kind.
enum class Detail { Sales, WorkOrders, Manufacture, POrders, Receipts };

// Appends entries to one list, from position 1 on.
class Filler
{
public:
    // Holds a reference to the list and starts counting afresh, so a second Filler on the same
    // list would overwrite it from position 1. Where a list is built in several statements, as in
    // fillDetail, one named Filler has to be kept for all of them.
    explicit Filler(TemplateFieldList &list) : m_list(list) {}

    Filler &operator<<(const Entry &e)
    {
        // The position is raised before it is used, so the first entry goes to 1 and slot 0 stays
        // blank. The count, at and entryPrinting methods rely on that numbering.
        if (++m_pos > TemplateFieldList::UpperBound)
            return *this; // never: the longest list has 54 entries
        TemplateField &f = m_list[m_pos];
        f.caption = QLatin1StringView(e.caption).toString();
        f.fieldId = QLatin1StringView(e.fieldId).toString();
        f.format = QLatin1StringView(e.format).toString();
        // An empty text and not "0" for left; alignmentValue gives 0 for it.
        f.alignment = e.align == Right ? QStringLiteral("1") : QString();
        return *this;
    }
    // Goes through the single-entry operator, so a block continues the numbering: after 12 single
    // entries the ship-to block takes positions 13 to 17.
    Filler &operator<<(const Block &block)
    {
        for (const Entry &e : block)
            *this << e;
        return *this;
    }

private:
    TemplateFieldList &m_list;
    // The last position written; 0 means nothing has been written yet.
    int m_pos = 0;
};

// Writes twelve entries common to all kinds and then, except for manufacture orders, four more and
// the kind's own last ones. That makes 12 entries for Manufacture, 16 for WorkOrders and POrders,
// 18 for Receipts and 19 for Sales. The field ids of the first twelve are the same for each kind,
// so a position up to 12 means the same field everywhere and just its caption may differ.
void fillDetail(TemplateFieldList &list, Detail kind)
{
    // Chooses a caption by kind. All five arguments are plain literals in the order of the Detail
    // enumerators, so two swapped arguments would compile and simply print the wrong caption.
    const auto pick = [kind](const char *sales, const char *work, const char *manufacture,
                             const char *porders, const char *receipts) {
        switch (kind) {
        case Detail::Sales: return sales;
        case Detail::WorkOrders: return work;
        case Detail::Manufacture: return manufacture;
        case Detail::POrders: return porders;
        case Detail::Receipts: return receipts;
        }
        // Reached only by a value outside the enumerators; without a return here such a call would
        // have undefined behaviour.
        return sales;
    };
    Filler f(list);
    f << Entry{pick("Item", "Item", "Product Code", "Product Code", "Product Code"), "dProductCode"}
      << Entry{"Description", "dDescription"} << Entry{"Tax", "dTaxable"}
      << Entry{pick("Quantity", "Item Quantity", "Quantity", "Quantity", "Receive Quantity"), "dQuantity", "", Right}
      << Entry{pick("Price", "Item Price", "Price", "Price", "Costs"), "dUnitPrice", DP, Right}
      << Entry{pick("Amount", "Amount", "Extention", "Extention", "Extention"), "dExtention", DE, Right}
      << Entry{"Description+Serial", "dDescriptionS"} << Entry{"Product Comments", "dComments"}
      << Entry{"Product Weight", "dWeight", "", Right}
      << Entry{"Product Total Weight", "dTotalWeight", "", Right}
      << Entry{"Product Location", "dStorageLoc"} << Entry{"Product Group", "dKeyCode"};
    // Manufacture orders end here, at position 12, without party, warranty, bar code or serial.
    if (kind == Detail::Manufacture)
        return;
    // Position 13 names the other side of the trade: the vendor on sales and work orders, the
    // customer or job on purchase orders and receipts. The field id changes along with the
    // caption.
    if (kind == Detail::Sales || kind == Detail::WorkOrders)
        f << Entry{"Vendor", "dVendorName"};
    else
        f << Entry{"Customer:Job", "dCustomerName"};
    f << Entry{"Warranty Expire", "dWarranty", SD} << Entry{"Bar code", "dBarCode"}
      << Entry{"Serial", "dSerial"};
    // The sales list now holds "Tax" twice, at 3 as dTaxable and at 18 as dTax. The caption alone
    // does not tell them apart; the field id does.
    if (kind == Detail::Sales) {
        f << Entry{"Price with Tax", "dPriceWithTax", DP, Right} << Entry{"Tax", "dTax", DP, Right}
          << Entry{"Amount with Tax", "dAmountWithTax", DE, Right};
    } else if (kind == Detail::Receipts) {
        f << Entry{"Vendor Price", "dReceivPrice", DP, Right} << Entry{"On Hand", "dReceived", "", Right};
    }
}

// "Order", "Invoice", "Estimate" and "SaleReceipt".
void loadSales(TemplateFieldCatalogue &c)
{
    // Twelve single entries, ship-to at 13 to 17, our company at 18 to 24, seven more to 31 and
    // the totals at 32 to 42. "Balance Due" is therefore entry 41, which load renames for a sale
    // receipt. The list ends at 54 with the customer's name, the longest of all lists; a new entry
    // belongs behind it, so that the others keep their positions.
    Filler(c.HeadFields)
        << Entry{"Number", "aInvNomer"} << Entry{"Date", "aDate", LD} << Entry{"Sale Person", "aSalesperson"}
        << Entry{"Payment terms", "aPaymentTerm"} << Entry{"Reference", "aNotes"}
        << Entry{"Customer", "cFullName"} << Entry{"Customer Company Name", "cCompanyName"}
        << Entry{"Customer Billing Address 1", "aBillAddress1"}
        << Entry{"Customer Billing Address 2", "aBillAddress2"}
        << Entry{"Customer Billing Address 3", "aBillAddress3"}
        << Entry{"Customer Billing Address 4", "aBillAddress4"}
        << Entry{"Customer Billing Address 5", "aBillAddress5"} << ShipToBlock << CompanyBlock
        << Entry{"Sale Order", "aOrdNomer"} << Entry{"Purchase Order", "aPOrder"}
        << Entry{"Due Date", "aDateRequired", SD} << Entry{"Ship Date", "aDateShip", SD}
        << Entry{"Ship Via", "aShipVia"} << Entry{"FOB", "aFOB"} << Entry{"Comments", "aComments"}
        << TotalsBlock << Entry{"Location", "aLocationName"} << Entry{"Group", "aKeyCode"}
        << Entry{"Note", "aStatement"} << Entry{"Our Phone 2", "bPhone2"}
        << Entry{"Customer Phone 1", "cPhone1"} << Entry{"Customer Phone 2", "cPhone2"}
        << Entry{"Customer Fax", "cFax"} << Entry{"Customer Email", "cEmail"}
        << Entry{"Customer Contact", "cContact"} << Entry{"Customer Alt.Contact", "cAltContact"}
        << Entry{"Time", "aDate", TM} << CustomerName;
    // A shorter list for the item head: the first seven entries of the head list, with the same
    // ids and formats.
    Filler(c.ItemHeadFields)
        << Entry{"Number", "aInvNomer"} << Entry{"Date", "aDate", LD} << Entry{"Sale Person", "aSalesperson"}
        << Entry{"Payment terms", "aPaymentTerm"} << Entry{"Reference", "aNotes"}
        << Entry{"Customer", "cFullName"} << Entry{"Customer Company Name", "cCompanyName"};
    fillDetail(c.ItemFields, Detail::Sales);
    // The footer starts with the comments, so the totals fill 2 to 12 and "Balance Due" is entry
    // 11, again renamed by load for a sale receipt. Two fields differ from their namesakes in the
    // head: "Date" has the short format here, and "Time" prints aTimeNow where the head's "Time"
    // prints aDate. The list ends at 50.
    Filler(c.FooterFields)
        << Entry{"Comments", "aComments"} << TotalsBlock << Entry{"Group", "aKeyCode"}
        << Entry{"Location", "aLocationName"} << Entry{"Note", "aStatement"}
        << Entry{"Number", "aInvNomer"} << Entry{"Date", "aDate", SD} << Entry{"Sale Person", "aSalesperson"}
        << Entry{"Payment terms", "aPaymentTerm"} << Entry{"Reference", "aNotes"}
        << Entry{"Customer", "cFullName"} << Entry{"Customer Company Name", "cCompanyName"}
        << Entry{"Customer Billing Address 1", "aBillAddress1"}
        << Entry{"Customer Billing Address 2", "aBillAddress2"}
        << Entry{"Customer Billing Address 3", "aBillAddress3"}
        << Entry{"Customer Billing Address 4", "aBillAddress4"}
        << Entry{"Customer Billing Address 5", "aBillAddress5"} << ShipToBlock << CompanyBlock
        << Entry{"Sale Order", "aOrdNomer"} << Entry{"Due Date", "aDateRequired", SD}
        << Entry{"Ship Date", "aDateShip", SD} << Entry{"Total Weight", "wTotalWeight", "", Right}
        << CurrencyBlock << Entry{"Total Quantity", "qTotalQuantity", "", Right}
        << Entry{"Time", "aTimeNow", TM} << Entry{"Additional Fee", "aFee", DE, Right};
}

// "Invoicem": manufacture orders.
void loadManufacture(TemplateFieldCatalogue &c)
{
    // The product being made is described by ids with the prefix c (cProductCode, cUnitPrice),
    // where the work order list takes the assembly from ids with the prefix a. An id copied from
    // one loader to the other would therefore name another field.
    Filler(c.HeadFields)
        << Entry{"Number", "aInvNomer"} << Entry{"Date", "aDate", LD} << Entry{"Person", "aSalesperson"}
        << Entry{"Reference", "aNotes"} << Entry{"Manufactured Product Code", "cProductCode"}
        << Entry{"Product Description", "cDescription"} << Entry{"Quantity", "cToDayReceiv", "", Right}
        << Entry{"Price", "cUnitPrice", DP, Right} << Entry{"Product Serial", "cSerial"}
        << ShortCompanyBlock << Entry{"Comments", "aComments"} << Entry{"SubTotal", "aSubTotal", DE, Right}
        << Entry{"Group", "aKeyCode"} << Entry{"Note", "aStatement"} << Entry{"Our Phone 2", "bPhone2"};
    Filler(c.ItemHeadFields)
        << Entry{"Number", "aInvNomer"} << Entry{"Date", "aDate", LD} << Entry{"Sale Person", "aSalesperson"}
        << Entry{"Reference", "aNotes"} << Entry{"Manufactured Product Code", "cProductCode"}
        << Entry{"Product Description", "cDescription"} << Entry{"Quantity", "cToDayReceiv", "", Right}
        << Entry{"Price", "cUnitPrice", DP, Right} << Entry{"Product Serial", "cSerial"};
    fillDetail(c.ItemFields, Detail::Manufacture);
    // The product code stands at 9 and 11 and the description at 10 and 12. Captions are compared
    // without regard to case, so entryPrinting scores both of a pair alike and returns the earlier
    // one, 9 or 10. Taking out a pair would move all entries behind it.
    Filler(c.FooterFields)
        << Entry{"Comments", "aComments"} << Entry{"SubTotal", "aSubTotal", DE, Right}
        << Entry{"Group", "aKeyCode"} << Entry{"Note", "aStatement"} << Entry{"Number", "aInvNomer"}
        << Entry{"Date", "aDate", LD} << Entry{"Person", "aSalesperson"} << Entry{"Reference", "aNotes"}
        << Entry{"Manufactured Product Code", "cProductCode"} << Entry{"Product description", "cDescription"}
        << Entry{"Manufactured Product Code", "cProductCode"} << Entry{"Product Description", "cDescription"}
        << Entry{"Quantity", "cToDayReceiv", "", Right} << Entry{"Price", "cUnitPrice", DP, Right}
        << Entry{"Product Serial", "cSerial"} << ShortCompanyBlock
        << Entry{"Total Weight", "wTotalWeight", "", Right};
}

void loadWorkOrder(TemplateFieldCatalogue &c)
{
    // Two locations are offered: aWarehouseNameD for the assembly and aLocationName for the items
    // that go into it. The transfer list uses the same two ids for destination and source.
    Filler(c.HeadFields)
        << Entry{"Number", "aInvNomer"} << Entry{"Date", "aDate", LD}
        << Entry{"Inventory Assembly", "aProductCode"} << Entry{"Assembly Description", "aDescription"}
        << Entry{"Assembly Quantity", "aToDayReceiv", "", Right}
        << Entry{"Assembly Price", "aUnitPrice", DP, Right} << Entry{"Amount", "aExtention", DE, Right}
        << Entry{"Serial", "aSerial"} << Entry{"Reference", "aNotes"} << Entry{"Customer", "aCustomerName"}
        << Entry{"Assembly Location", "aWarehouseNameD"} << Entry{"Comments", "aComments"}
        << Entry{"SubTotal", "aSubTotal", DE, Right} << Entry{"Item Location", "aLocationName"}
        << Entry{"Group", "aKeyCode"} << Entry{"Note", "aStatement"} << CompanyBlock;
    Filler(c.ItemHeadFields) << Entry{"Number", "aInvNomer"} << Entry{"Date", "aDate", LD}
                             << Entry{"Reference", "aNotes"};
    fillDetail(c.ItemFields, Detail::WorkOrders);
    // Some fields change their caption between the lists: aSubTotal is "SubTotal" in the head and
    // "Total" here, and aExtention is "Amount" in the head and "Assembly Amount" here. A search by
    // the head's caption still finds them by id, with a lower score.
    Filler(c.FooterFields)
        << Entry{"Comments", "aComments"} << Entry{"Total", "aSubTotal", DE, Right}
        << Entry{"Group", "aKeyCode"} << Entry{"Item Location", "aLocationName"}
        << Entry{"Note", "aStatement"} << Entry{"Number", "aInvNomer"} << Entry{"Date", "aDate", SD}
        << Entry{"Inventory Assembly", "aProductCode"} << Entry{"Assembly Description", "aDescription"}
        << Entry{"Assembly Quantity", "aToDayReceiv", "", Right}
        << Entry{"Assembly Price", "aUnitPrice", DP, Right}
        << Entry{"Assembly Amount", "aExtention", DE, Right} << Entry{"Serial", "aSerial"}
        << Entry{"Reference", "aNotes"} << CompanyBlock << Entry{"Total Weight", "wTotalWeight", "", Right};
}

void loadTransfer(TemplateFieldCatalogue &c)
{
    // Goods move from aLocationName, the source, to aWarehouseNameD, the destination. The ship-to
    // lines stop at the fourth and are followed by the company block at 14 to 20.
    Filler(c.HeadFields)
        << Entry{"Number", "aInvNomer"} << Entry{"Date", "aDate", LD} << Entry{"Reference", "aNotes"}
        << Entry{"Destination Location", "aWarehouseNameD"} << Entry{"Comments", "aComments"}
        << Entry{"SubTotal", "aSubTotal", DE, Right} << Entry{"Source Location", "aLocationName"}
        << Entry{"Group", "aKeyCode"} << Entry{"Note", "aStatement"} << Entry{"Ship to 1", "aShipTo1"}
        << Entry{"Ship to 2", "aShipTo2"} << Entry{"Ship to 3", "aShipTo3"} << Entry{"Ship to 4", "aShipTo4"}
        << CompanyBlock;
    Filler(c.ItemHeadFields) << Entry{"Number", "aInvNomer"} << Entry{"Date", "aDate", LD}
                             << Entry{"Reference", "aNotes"};
    // Transfers share the work order's item list, with its captions "Item Quantity" and "Item
    // Price" and the vendor at position 13.
    fillDetail(c.ItemFields, Detail::WorkOrders);
    Filler(c.FooterFields)
        << Entry{"Comments", "aComments"} << Entry{"Total", "aSubTotal", DE, Right}
        << Entry{"Group", "aKeyCode"} << Entry{"Source Location", "aLocationName"}
        << Entry{"Note", "aStatement"} << Entry{"Number", "aInvNomer"} << Entry{"Date", "aDate", SD}
        << Entry{"Destination Location", "aWarehouseNameD"} << Entry{"Reference", "aNotes"}
        << CompanyBlock << Entry{"Total Weight", "wTotalWeight", "", Right}
        << Entry{"Ship to 1", "aShipTo1"} << Entry{"Ship to 2", "aShipTo2"}
        << Entry{"Ship to 3", "aShipTo3"} << Entry{"Ship to 4", "aShipTo4"};
}

void loadPOrder(TemplateFieldCatalogue &c)
{
    // Runs parallel to the sales head up to position 24, with the vendor in the customer's place
    // and aPOrdNomer as the number. From 25 on the two lists part: the totals fill 28 to 38 here,
    // so a position taken from the sales list does not carry over.
    Filler(c.HeadFields)
        << Entry{"Number", "aPOrdNomer"} << Entry{"Date", "aDate", LD} << Entry{"Sale Person", "aSalesperson"}
        << Entry{"Payment terms", "aPaymentTerm"} << Entry{"Reference", "aNotes"}
        << Entry{"Vendor", "cFullName"} << Entry{"Vendor Company Name", "cCompanyName"}
        << Entry{"Vendor Billing Address 1", "aBillAddress1"}
        << Entry{"Vendor Billing Address 2", "aBillAddress2"}
        << Entry{"Vendor Billing Address 3", "aBillAddress3"}
        << Entry{"Vendor Billing Address 4", "aBillAddress4"}
        << Entry{"Vendor Billing Address 5", "aBillAddress5"} << ShipToBlock << CompanyBlock
        << Entry{"Expected Date", "aDateRequired", SD} << Entry{"Ship Via", "aShipVia"}
        << Entry{"FOB", "aFOB"} << TotalsBlock << Entry{"Group", "aKeyCode"} << Entry{"Note", "aStatement"}
        << Entry{"Comments", "aComments"} << Entry{"Location", "aLocationName"}
        << Entry{"Vendor Phone1", "cPhone1"} << Entry{"Vendor Phone2", "cPhone2"}
        << Entry{"Vendor Fax", "cFax"} << Entry{"Vendor Email", "cEmail"}
        << Entry{"Vendor Contact", "cContact"} << Entry{"Vendor Alt.Contact", "cAltContact"} << VendorName;
    // The payment terms id is written aPaymentterm here and aPaymentTerm in the head.
    // entryPrinting ignores case after the first letter, so either spelling finds the entry.
    Filler(c.ItemHeadFields)
        << Entry{"Number", "aPOrdNomer"} << Entry{"Date", "aDate", LD} << Entry{"Sale Person", "aSalesperson"}
        << Entry{"Payment terms", "aPaymentterm"} << Entry{"Reference", "aNotes"}
        << Entry{"Vendor", "cFullName"} << Entry{"Vendor Company Name", "cCompanyName"};
    fillDetail(c.ItemFields, Detail::POrders);
    // The five address lines at the end are written out because this list has no "Our Phone";
    // CompanyBlock would add one.
    Filler(c.FooterFields)
        << Entry{"Comments", "aComments"} << TotalsBlock << Entry{"Group", "aKeyCode"}
        << Entry{"Note", "aStatement"} << Entry{"Location", "aLocationName"}
        << Entry{"Number", "aPOrdNomer"} << Entry{"Date", "aDate", LD} << Entry{"Sale Person", "aSalesperson"}
        << Entry{"Payment terms", "aPaymentTerm"} << Entry{"Reference", "aNotes"}
        << Entry{"Vendor", "cFullName"} << Entry{"Vendor Company Name", "cCompanyName"}
        << Entry{"Vendor Billing Address 1", "aBillAddress1"} << CurrencyBlock << ShipToBlock
        << Entry{"Our Company Name", "bCompanyName"} << Entry{"Our Billing Address 1", "bBillingAddress1"}
        << Entry{"Our Billing Address 2", "bBillingAddress2"}
        << Entry{"Our Billing Address 3", "bBillingAddress3"}
        << Entry{"Our Billing Address 4", "bBillingAddress4"}
        << Entry{"Our Billing Address 5", "bBillingAddress5"};
}

// "Receiver" and "Adjustment".
void loadReceiver(TemplateFieldCatalogue &c)
{
    // "Paid" occurs twice with the id pPaid: at 24 without a format and at 34 as a right-aligned
    // amount. A search for pPaid, "Paid" and DecimalExt scores 2 on the first and 3 on the second,
    // so entryPrinting returns 34; with an empty format it returns 24. "Group" and "Comments" are
    // also offered twice, but with nothing to tell the two apart, so there the earlier entry is
    // found. The vendor's name comes last, at 44.
    Filler(c.HeadFields)
        << Entry{"Number", "aReceiverNomer"} << Entry{"Date", "aDate", LD}
        << Entry{"Sale Person", "aSalesperson"} << Entry{"Payment terms", "aPaymentterm"}
        << Entry{"Reference", "aNotes"} << Entry{"Vendor ", "cVendorNomer"}
        << Entry{"Vendor Company Name", "cCompanyName"}
        << Entry{"Vendor Billing Address 1", "aBillAddress1"}
        << Entry{"Vendor Billing Address 2", "aBillAddress2"}
        << Entry{"Vendor Billing Address 3", "aBillAddress3"}
        << Entry{"Vendor Billing Address 4", "aBillAddress4"}
        << Entry{"Vendor Billing Address 5", "aBillAddress5"} << Entry{"Vendor Bill", "aVendorInv"}
        << Entry{"Purchase Order number", "aPOrdNomer"} << Entry{"Group", "aKeyCode"}
        << Entry{"Comments", "aComments"} << CompanyBlock << Entry{"Paid", "pPaid"}
        << Entry{"Date Received", "aDateReceived", LD} << Entry{"Discount %", "aDiscountProc", DE, Right}
        << Entry{"Discount", "aDiscount", DE, Right} << Entry{"SubTotal", "aSubTotal", DE, Right}
        << Entry{"Shipping", "aShipping", DE, Right} << Entry{"Tax", "aTax", DE, Right}
        << Entry{"Tax2", "aTax2", DE, Right} << Entry{"Total", "aTotal", DE, Right}
        << Entry{"Balance Due", "aBalanceDue", DE, Right} << Entry{"Paid", "pPaid", DE, Right}
        << Entry{"Group", "aKeyCode"} << Entry{"Note", "aStatement"} << Entry{"Comments", "aComments"}
        << Entry{"Vendor Phone1", "cPhone1"} << Entry{"Vendor Phone2", "cPhone2"}
        << Entry{"Vendor Fax", "cFax"} << Entry{"Vendor Email", "cEmail"}
        << Entry{"Vendor Contact", "cContact"} << Entry{"Vendor Alt.Contact", "cAltContact"} << VendorName;
    Filler(c.ItemHeadFields)
        << Entry{"Number", "aReceiverNomer"} << Entry{"Date", "aDate", LD}
        << Entry{"Sale Person", "aSalesperson"} << Entry{"Payment terms", "aTerms"}
        << Entry{"Reference", "aNotes"} << Entry{"Vendor", "cVendorNomer"}
        << Entry{"Vendor Company Name", "cCompanyName"};
    fillDetail(c.ItemFields, Detail::Receipts);
    // "Comments" stands at 1 and again at 28 with the same id and format, so entryPrinting answers
    // 1. The caption "Vendor " ends in a blank: entryPrinting trims captions before comparing
    // them, while captions() hands the text out as it is stored.
    Filler(c.FooterFields)
        << Entry{"Comments", "aComments"} << Entry{"Discount %", "aDiscountProc", DE, Right}
        << Entry{"Discount", "aDiscount", DE, Right} << Entry{"SubTotal", "aSubTotal", DE, Right}
        << Entry{"Shipping", "aShipping", DE, Right} << Entry{"Tax", "aTax", DE, Right}
        << Entry{"Tax2", "aTax2", DE, Right} << Entry{"Total", "aTotal", DE, Right}
        << Entry{"Balance Due", "aBalanceDue", DE, Right} << Entry{"Paid", "pPaid", DE, Right}
        << Entry{"Group", "aKeyCode"} << Entry{"Note", "aStatement"} << Entry{"Number", "aReceiverNomer"}
        << Entry{"Date", "aDate", LD} << Entry{"Sale Person", "aSalesperson"}
        << Entry{"Payment terms", "aPaymentterm"} << Entry{"Reference", "aNotes"}
        << Entry{"Vendor ", "cVendorNomer"} << Entry{"Vendor Company Name", "cCompanyName"}
        << Entry{"Vendor Billing Address 1", "aBillAddress1"}
        << Entry{"Vendor Billing Address 2", "aBillAddress2"}
        << Entry{"Vendor Billing Address 3", "aBillAddress3"}
        << Entry{"Vendor Billing Address 4", "aBillAddress4"} << CurrencyBlock
        << Entry{"Comments", "aComments"} << CompanyBlock;
}

// "Payment" and "PaymentVen" (the vendor captions are set afterwards).
void loadPayment(TemplateFieldCatalogue &c)
{
    // Used for customers' and vendors' payments alike, so the field ids fit both and load changes
    // captions alone. It counts on these positions: the party at 6 to 11, "Deposit" at 13 and the
    // party's name as the last entry, 22. An entry added at the end would be renamed in place of
    // the party's name.
    Filler(c.HeadFields)
        << Entry{"Number", "aPaymentNomer"} << Entry{"Date", "aDate", LD}
        << Entry{"Payment Method", "aPaymentMethodName"} << Entry{"Reference", "aCreditCard"}
        << Entry{"Date Paid", "aDatePaid", LD} << Entry{"Customer", "cFullName"}
        << Entry{"Customer Company Name", "cCompanyName"}
        << Entry{"Customer Billing Address 1", "cBillingAddress1"}
        << Entry{"Customer Billing Address 2", "cBillingAddress2"}
        << Entry{"Customer Billing Address 3", "cBillingAddress3"}
        << Entry{"Customer Billing Address 4", "cBillingAddress4"}
        << Entry{"Applied Total", "aTotal", DE, Right} << Entry{"Deposit", "aDeposit", DE, Right}
        << Entry{"Paid Amount", "aPaidAmount", DE, Right} << Entry{"Group of payment", "aKeyCode"}
        << ShortCompanyBlock << CustomerName;
    Filler(c.ItemHeadFields)
        << Entry{"Number", "aPaymentNomer"} << Entry{"Date", "aDate", LD}
        << Entry{"Payment method", "aPaymentMethodName"} << Entry{"Date Paid", "aDatePaid", LD}
        << Entry{"Reference", "aCreditCard"} << Entry{"Customer #", "cFullName"}
        << Entry{"Customer Name", "cCompanyName"};
    // Payments have columns of their own, one line for each document paid, and so do not go
    // through fillDetail.
    Filler(c.ItemFields)
        << Entry{"Document", "dPayment"} << Entry{"Number", "dInvNomer"} << Entry{"Date", "dDate"}
        << Entry{"Balance Due", "dBalanceDue", DE, Right} << Entry{"Applied Amount", "dPaidAmount", DE, Right}
        << Entry{"Notes", "dNotes"};
    // load renames entries 6, 7 and 9 for vendors' payments: customer, company name and deposit.
    // The currency block closes the list at 13 to 16.
    Filler(c.FooterFields)
        << Entry{"Comments", "aComments"} << Entry{"Date", "aDate", LD}
        << Entry{"Payment Method", "aPaymentMethodName"} << Entry{"Reference", "aCreditCard"}
        << Entry{"Date Paid", "aDatePaid", LD} << Entry{"Customer", "cFullName"}
        << Entry{"Customer Company Name", "cCompanyName"} << Entry{"Applied Total", "aTotal", DE, Right}
        << Entry{"Deposit", "aDeposit", DE, Right} << Entry{"Paid Amount", "aPaidAmount", DE, Right}
        << Entry{"Group of payment", "aKeyCode"} << Entry{"Our Company Name", "bCompanyName"}
        << CurrencyBlock;
}

void loadRma(TemplateFieldCatalogue &c)
{
    // The ticket has its own contact and shipping data under ids with the prefix a, such as
    // aCompanyName, where the sales lists read cCompanyName. Just the full name comes from
    // cFullName.
    Filler(c.HeadFields)
        << Entry{"RMA Number", "aInvNomer"} << Entry{"Issued Date", "aIssuedDate", LD}
        << Entry{"Closed Date", "aClosedDate", LD} << Entry{"Opened by", "aOpenedBy"}
        << Entry{"Closed by", "aClosedBy"} << Entry{"RMA Group", "aKeyCode"} << Entry{"Customer", "cFullName"}
        << Entry{"Customer First Name", "aFirstName"} << Entry{"Customer Last Name", "aLastName"}
        << Entry{"Customer Company Name", "aCompanyName"}
        << Entry{"Customer Shipping Address 1", "aShippAddress1"}
        << Entry{"Customer Shipping Address 2", "aShippAddress2"} << Entry{"Customer City", "aShippCity"}
        << Entry{"Customer State", "aShippState"} << Entry{"Customer Country", "aShippCountry"}
        << Entry{"Customer Zip", "aShippPostalCode"} << Entry{"Purchase Date", "aPurchaseDate", SD}
        << Entry{"Purchase invoice", "aPurchaseInvoice"} << Entry{"Location", "aWarehouseN"}
        << Entry{"Comments", "aComments"} << CompanyBlock << Entry{"Under Warranty", "aWarranty"};
    // The dates are offered in the short format here and in the long one in the head and footer,
    // so a search by id and format alone already favours the list's own style.
    Filler(c.ItemHeadFields)
        << Entry{"Number", "aInvNomer"} << Entry{"Issued Date", "aIssuedDate", SD}
        << Entry{"Closed Date", "aClosedDate", SD} << Entry{"Opened by", "aOpenedBy"}
        << Entry{"Closed by", "aClosedBy"} << Entry{"Customer", "cFullName"}
        << Entry{"Customer Company Name", "aCompanyName"};
    // Each line stands for a related document and not for a product, hence seven columns of its
    // own.
    Filler(c.ItemFields)
        << Entry{"Transaction", "dDocName"} << Entry{"Type", "dDocN"} << Entry{"Number", "dDocNumber"}
        << Entry{"Date", "dDocDate"} << Entry{"Company", "dCompany"} << Entry{"Total", "dDocTotal", DE, Right}
        << Entry{"Comments", "dComments"};
    // The footer's "Location" prints the location's name, as the head's does
    // (the ticket's own Warehouse column holds the location's key).
    Filler(c.FooterFields)
        << Entry{"Comments", "aComments"} << Entry{"RMA Number", "aInvNomer"}
        << Entry{"Issued Date", "aIssuedDate", LD} << Entry{"Closed Date", "aClosedDate", LD}
        << Entry{"Opened by", "aOpenedBy"} << Entry{"Closed by", "aClosedBy"} << Entry{"RMA Group", "aKeyCode"}
        << Entry{"Customer", "cFullName"} << Entry{"Customer Company Name", "aCompanyName"}
        << Entry{"Customer First Name", "aFirstName"} << Entry{"Customer Last Name", "aLastName"}
        << Entry{"Customer Shipping Address 1", "aShippAddress1"}
        << Entry{"Customer Shipping Address 2", "aShippAddress2"} << Entry{"Customer City", "aShippCity"}
        << Entry{"Customer State", "aShippState"} << Entry{"Customer Country", "aShippCountry"}
        << Entry{"Customer Zip", "aShippPostalCode"} << Entry{"Purchase Date", "aPurchaseDate", SD}
        << Entry{"Purchase invoice", "aPurchaseInvoice"} << Entry{"Location", "aWarehouseN"} << CompanyBlock;
}

void loadStatement(TemplateFieldCatalogue &c)
{
    // The customer is the row being printed, so the name entry at the end is the aPartyName one
    // and not the cPartyName of the sales documents. The ids with the prefix m hold the period and
    // its balances. The statement fills no item head list; ItemHeadFields stays as blank as load
    // left it.
    Filler(c.HeadFields)
        << Entry{"Customer", "aFullName"} << Entry{"Company Name", "aCompanyName"}
        << Entry{"Billing Address1", "aBillingAddress1"} << Entry{"Billing Address2", "aBillingAddress2"}
        << Entry{"Billing Address3", "aBillingAddress3"} << Entry{"Billing Address4", "aBillingAddress4"}
        << Entry{"Phone1", "aPhone1"} << Entry{"Phone2", "cPhone2"}
        << Entry{"Shipping Address1", "cShippAddress1"} << Entry{"Shipping Address2", "cShippAddress2"}
        << Entry{"Shipping Address3", "cShippAddress3"} << Entry{"Shipping Address4", "cShippAddress4"}
        << Entry{"Email", "aEmail"} << Entry{"Web site", "aWeb"} << Entry{"City/State/Zip", "cCityState"}
        << Entry{"Country", "cBillingCountry"} << ShortCompanyBlock << Entry{"Our Email", "bEmail"}
        << Entry{"Date from", "mDateFrom"} << Entry{"Date to", "mDateTo"}
        << Entry{"Begining balance", "mCustomerBalance", DE, Right}
        << Entry{"Current balance", "mCurrentBalance", DE, Right} << CustomerRowName;
    Filler(c.ItemFields)
        << Entry{"Transaction Type", "dSignature"} << Entry{"Number", "dInvNomer"} << Entry{"Date", "dDate"}
        << Entry{"Balance Due", "dBalanceDue", DE, Right} << Entry{"Total", "dTotal", DE, Right}
        << Entry{"Comments", "dComments"} << Entry{"Paid", "dPaid", DE, Right};
    // The two balances repeat the head's entries under the same ids, so they can be printed at
    // either end of the statement.
    Filler(c.FooterFields)
        << Entry{"Begining balance", "mCustomerBalance", DE, Right}
        << Entry{"Current balance", "mCurrentBalance", DE, Right}
        << Entry{"Please Pay", "mPleasePay", DE, Right};
}

// "Customer", "CustomerLabel", "Vendor" and "VendorLabel" (the vendor
// entries are changed afterwards).
void loadPartyLabel(TemplateFieldCatalogue &c)
{
    // Labels use the footer list alone; the other three stay blank. load turns this into the
    // vendor list by changing entries 1, 3 and 4 and the last one, 34, so the order of the first
    // four entries and the name's place at the end must be kept.
    Filler(c.FooterFields)
        << Entry{"Customer", "aCustomNomer"} << Entry{"Company Name", "aCompanyName"}
        << Entry{"Customer Group", "aKeyCode"} << Entry{"Customer Type", "aType"}
        << Entry{"Payment Term", "aPaymentTerm"} << Entry{"Billing Address1", "aBillingAddress1"}
        << Entry{"Billing Address2", "aBillingAddress2"} << Entry{"Billing Address3", "aBillingAddress3"}
        << Entry{"Billing Address4", "aBillingAddress4"} << Entry{"Phone1", "aPhone1"}
        << Entry{"Phone2", "aPhone2"} << Entry{"Shipping Address1", "aShippAddress1"}
        << Entry{"Shipping Address2", "aShippAddress2"} << Entry{"Shipping Address3", "aShippAddress3"}
        << Entry{"Shipping Address4", "aShippAddress4"} << Entry{"Email", "aEmail"}
        << Entry{"Web site", "aWeb"} << Entry{"Sales Person", "aSalesperson"}
        << Entry{"Comments", "aComments"} << ShortCompanyBlock << Entry{"Billing City", "aBillingCity"}
        << Entry{"Billing State", "aBillingState"} << Entry{"Billing Country", "aBillingCountry"}
        << Entry{"Billing PostalCode", "aBillingPostalCode"} << Entry{"Shipping City", "aShippCity"}
        << Entry{"Shipping State", "aShippState"} << Entry{"Shipping Country", "aShippCountry"}
        << Entry{"Shipping PostalCode", "aShippPostalCode"} << CustomerRowName;
}

void loadProductLabel(TemplateFieldCatalogue &c)
{
    // Again the footer list alone. The last entry, dQuantity, is the one id here with the prefix
    // d, the prefix used for item lines in the document lists.
    Filler(c.FooterFields)
        << Entry{"Product Bar Code", "aProductCode"} << Entry{"Product Name", "aProductName"}
        << Entry{"Product Full Name", "aFullName"} << Entry{"Invoice Description", "aInvDescription"}
        << Entry{"POrder Description", "aPODescription"} << Entry{"Cost", "aYourCost", DE, Right}
        << Entry{"Vendor Price", "aListPrice", DE, Right} << Entry{"Sales Price", "aSalesPrice", DE, Right}
        << Entry{"Pref Vendor", "aPrefVendor"} << Entry{"Department", "aKeyCode"}
        << Entry{"Weight", "aWeight"} << Entry{"Comments", "aComments"}
        << Entry{"Sales Price 2", "aSalesPrice2", DE, Right} << Entry{"Sales Price 3", "aSalesPrice3", DE, Right}
        << Entry{"Sales Price 4", "aSalesPrice4", DE, Right} << Entry{"Quantity", "dQuantity", "", Right};
}

// Replaces the caption and nothing else: field id, format and alignment stay, so the entry still
// prints the same field. The index is the position from 1 on, counted by hand in the loader.
void setCaption(TemplateFieldList &list, int index, const char *caption)
{
    list[index].caption = QLatin1StringView(caption).toString();
}

} // namespace

// Turns the stored text into a number: blank gives 0, and so does a text for which the conversion
// returns no value.
int TemplateField::alignmentValue() const
{
    if (alignment.trimmed().isEmpty())
        return 0;
    return Layout::toLongOrZero(alignment).value_or(0);
}

// An index outside 0 to UpperBound gives a shared blank entry instead of failing, so a caller can
// pass on a -1 from entryPrinting. Index 0 is inside the range and gives the slot Filler leaves
// blank. The blank entry is static, so the reference stays valid after the call.
const TemplateField &TemplateFieldList::at(int index) const
{
    static const TemplateField blank;
    return index < 0 || index > UpperBound ? blank : m_entries[size_t(index)];
}

// Finds the highest position with a caption, not the number of filled entries: with captions at 1,
// 2 and 5 the result is 5. load uses it as the position of the last entry. An empty list gives 0.
int TemplateFieldList::count() const
{
    for (int i = UpperBound; i >= 1; --i)
        if (!m_entries[size_t(i)].caption.isEmpty())
            return i;
    return 0;
}

// Resets the slots to default entries, slot 0 included. Filler overwrites just as many slots as it
// has entries, so without this a short list would keep the tail of a longer one.
void TemplateFieldList::clear()
{
    for (TemplateField &f : m_entries)
        f = TemplateField();
}

// Skips blank entries, so the place in the result equals the position minus 1 only while the list
// has no gaps, which is how the loaders fill it. A caption made of blanks alone is left out here
// although count() takes it into account.
QStringList TemplateFieldList::captions() const
{
    QStringList list;
    for (int i = 1; i <= UpperBound; ++i)
        if (!m_entries[size_t(i)].caption.trimmed().isEmpty())
            list.append(m_entries[size_t(i)].caption);
    return list;
}

// Has two different answers for "no entry": 0 when the id is blank and -1 when no entry carries
// it. Callers have to treat them apart from a position, which starts at 1.
int TemplateFieldList::entryPrinting(const QString &fieldId, const QString &caption, const QString &format) const
{
    const QString id = fieldId.trimmed();
    if (id.isEmpty())
        return 0;
    // The first letter must match exactly, the rest in any case: aPaymentterm finds aPaymentTerm,
    // but APaymentTerm does not. The first letter sets apart the source of a field, as in aTotal
    // and dTotal.
    const auto sameId = [&id](const QString &other) {
        const QString o = other.trimmed();
        return !o.isEmpty() && o.at(0) == id.at(0)
            && QStringView(o).mid(1).compare(QStringView(id).mid(1), Qt::CaseInsensitive) == 0;
    };
    // Of the entries with the id, the first with the best likeness: the
    // caption counts before the format.
    int best = -1, bestScore = -1;
    // Starts at 1 because 0 is the blank slot; the blank entries behind the end of the list are
    // passed over by their empty captions.
    for (int i = 1; i <= UpperBound; ++i) {
        const TemplateField &e = m_entries[size_t(i)];
        if (e.caption.trimmed().isEmpty() || !sameId(e.fieldId))
            continue;
        // The caption gives 2 points and the format 1, so a matching caption outweighs a matching
        // format. In the sales head list aDate with the caption "Printed" and the format "Time"
        // scores 0 at position 2 and 1 at position 53, so 53 is returned. Rewording a caption in
        // the tables takes its 2 points away from a search with the old wording.
        const int score = (e.caption.trimmed().compare(caption.trimmed(), Qt::CaseInsensitive) == 0 ? 2 : 0)
                          + (e.format == format ? 1 : 0);
        // bestScore starts at -1, so an entry that matches by id alone, with score 0, is still
        // accepted. The strict comparison keeps the earliest of equal entries.
        if (score > bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

// Returns false for a kind it does not know, and by then the lists are already blank: a failed
// load does not keep the fields of the kind before. Kinds are compared whole and with case, so
// "Invoicem" is not taken for "Invoice".
bool TemplateFieldCatalogue::load(QStringView kind)
{
    // Cleared for all kinds, because some loaders fill just one or three of the lists and the rest
    // must not show the previous kind's fields.
    HeadFields.clear();
    ItemHeadFields.clear();
    ItemFields.clear();
    FooterFields.clear();
    const auto is = [kind](const char *k) { return kind == QLatin1StringView(k); };
    if (is("CustomerRMA")) {
        loadRma(*this);
    } else if (is("Order") || is("Invoice") || is("Estimate") || is("SaleReceipt")) {
        loadSales(*this);
        if (is("SaleReceipt")) {
            // Entry 41 is "Balance Due" in the head list, and entry 11 is the same field in the
            // footer. The field id stays aBalanceDue, so just the name shown for it changes.
            setCaption(HeadFields, 41, "Change");
            setCaption(FooterFields, 11, "Change");
        }
    } else if (is("WorkOrder")) {
        loadWorkOrder(*this);
    } else if (is("Transfer")) {
        loadTransfer(*this);
    } else if (is("Invoicem")) {
        loadManufacture(*this);
    } else if (is("POrder")) {
        loadPOrder(*this);
    } else if (is("Receiver") || is("Adjustment")) {
        loadReceiver(*this);
    } else if (is("Payment") || is("PaymentVen")) {
        loadPayment(*this);
        if (is("PaymentVen")) {
            // The numbers are positions in loadPayment's head list. Entry 12, "Applied Total",
            // needs no change, which is why they jump from 11 to 13.
            setCaption(HeadFields, 6, "Vendor");
            setCaption(HeadFields, 7, "Vendor Company Name");
            setCaption(HeadFields, 8, "Vendor Billing Address 1");
            setCaption(HeadFields, 9, "Vendor Billing Address 2");
            setCaption(HeadFields, 10, "Vendor Billing Address 3");
            setCaption(HeadFields, 11, "Vendor Billing Address 4");
            setCaption(HeadFields, 13, "Credit");
            // Goes by count() and not by number, so it still hits the name after entries are added
            // further up, as long as the name remains the last one.
            setCaption(HeadFields, HeadFields.count(), VendorName.caption); // the party's name, last
            // The footer has no address lines, so the same fields sit elsewhere: "Deposit" is
            // entry 9 here and 13 in the head.
            setCaption(FooterFields, 6, "Vendor");
            setCaption(FooterFields, 7, "Vendor Company Name");
            setCaption(FooterFields, 9, "Credit");
        }
    } else if (is("Product")) {
        loadProductLabel(*this);
    } else if (is("Customer statement")) {
        loadStatement(*this);
    } else if (is("Customer") || is("CustomerLabel")) {
        loadPartyLabel(*this);
    } else if (is("Vendor") || is("VendorLabel")) {
        loadPartyLabel(*this);
        setCaption(FooterFields, 1, "Vendor");
        // The one field id that is exchanged: the party's number has a name of its own for
        // vendors, while the other entries keep the ids they have for customers.
        FooterFields[1].fieldId = QStringLiteral("aVendorNomer");
        setCaption(FooterFields, 3, "Vendor Group");
        setCaption(FooterFields, 4, "Vendor Type");
        setCaption(FooterFields, FooterFields.count(), VendorRowName.caption); // the party's name, last
    } else {
        return false;
    }
    return true;
}

// One catalogue for the whole program, built at the first call. The reference stays valid, but
// what it shows changes with the next load, so positions kept from an earlier kind no longer
// apply.
TemplateFieldCatalogue &TemplateFieldCatalogue::current()
{
    static TemplateFieldCatalogue catalogue;
    return catalogue;
}

namespace modFunctions {

// Drops load's result, so after an unknown kind the caller is not told and finds blank lists in
// the shared catalogue.
void LoadTemplateFields(const QString &kind)
{
    TemplateFieldCatalogue::current().load(kind);
}

}
