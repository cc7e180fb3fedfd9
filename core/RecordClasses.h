/*
 * Plain value records, one class per kind, with no methods, checks or conversions of their own.
 * Q_GADGET gives each a static meta-object without making it a QObject, so code can find a
 * property by name, read it and write it, while a record is still copied like any value. A name
 * stands twice in its Q_PROPERTY line and once as the member, and all three must change together.
 * Records refer to each other by the text of their ID members, such as a line's InvoiceID and its
 * document's TxnID; no pointer or ownership links them.
 */
#pragma once

#include <QMetaType>
#include <QString>

// Records carried between the database, the document editors and the
// accounting link. Member names are the element paths of the accounting
// package's qbXML records, "_" standing for nesting: BillAddress_Addr1 is
// Addr1 inside BillAddress. Values are kept as the text in which they arrived.
// Every member is also a property of the same name, so the accounting link
// reads and writes them by element path through the static meta-object.

// One customer (also customer types, job types and vendor types from the accounting package, and a location as ship-to address).
class Customer
{
    // moc needs this macro to build staticMetaObject. With no QObject behind the record, a
    // property is reached through QMetaProperty's readOnGadget and writeOnGadget. MEMBER without
    // READ or WRITE makes it both readable and writable, and no signal tells anyone of a change.
    Q_GADGET
    Q_PROPERTY(QString ListID MEMBER ListID)
    Q_PROPERTY(QString FullName MEMBER FullName)
    Q_PROPERTY(QString TimeCreated MEMBER TimeCreated)
    Q_PROPERTY(QString TimeModified MEMBER TimeModified)
    Q_PROPERTY(QString EditSequence MEMBER EditSequence)
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(QString Notes MEMBER Notes)
    Q_PROPERTY(QString IsActive MEMBER IsActive)
    Q_PROPERTY(QString Sublevel MEMBER Sublevel)
    Q_PROPERTY(QString FirstName MEMBER FirstName)
    Q_PROPERTY(QString LastName MEMBER LastName)
    Q_PROPERTY(QString BillAddress_Addr1 MEMBER BillAddress_Addr1)
    Q_PROPERTY(QString BillAddress_Addr2 MEMBER BillAddress_Addr2)
    Q_PROPERTY(QString BillAddress_Addr3 MEMBER BillAddress_Addr3)
    Q_PROPERTY(QString BillAddress_Addr4 MEMBER BillAddress_Addr4)
    Q_PROPERTY(QString ShipAddress_Addr1 MEMBER ShipAddress_Addr1)
    Q_PROPERTY(QString ShipAddress_Addr2 MEMBER ShipAddress_Addr2)
    Q_PROPERTY(QString ShipAddress_Addr3 MEMBER ShipAddress_Addr3)
    Q_PROPERTY(QString ShipAddress_Addr4 MEMBER ShipAddress_Addr4)
    Q_PROPERTY(QString BillAddress_City MEMBER BillAddress_City)
    Q_PROPERTY(QString BillAddress_State MEMBER BillAddress_State)
    Q_PROPERTY(QString BillAddress_PostalCode MEMBER BillAddress_PostalCode)
    Q_PROPERTY(QString BillAddress_Country MEMBER BillAddress_Country)
    Q_PROPERTY(QString ShipAddress_City MEMBER ShipAddress_City)
    Q_PROPERTY(QString ShipAddress_State MEMBER ShipAddress_State)
    Q_PROPERTY(QString ShipAddress_PostalCode MEMBER ShipAddress_PostalCode)
    Q_PROPERTY(QString ShipAddress_Country MEMBER ShipAddress_Country)
    Q_PROPERTY(QString Phone MEMBER Phone)
    Q_PROPERTY(QString AltPhone MEMBER AltPhone)
    Q_PROPERTY(QString Fax MEMBER Fax)
    Q_PROPERTY(QString Email MEMBER Email)
    Q_PROPERTY(QString Contact MEMBER Contact)
    Q_PROPERTY(QString AltContact MEMBER AltContact)
    Q_PROPERTY(QString CustomerTypeRef_ListID MEMBER CustomerTypeRef_ListID)
    Q_PROPERTY(QString CustomerTypeRef_FullName MEMBER CustomerTypeRef_FullName)
    Q_PROPERTY(QString TermsRef_ListID MEMBER TermsRef_ListID)
    Q_PROPERTY(QString TermsRef_FullName MEMBER TermsRef_FullName)
    Q_PROPERTY(QString CompanyName MEMBER CompanyName)
    Q_PROPERTY(QString Balance MEMBER Balance)
    Q_PROPERTY(QString TotalBalance MEMBER TotalBalance)
    Q_PROPERTY(QString SalesTaxCodeRef_ListID MEMBER SalesTaxCodeRef_ListID)
    Q_PROPERTY(qint32 SalesTaxCode MEMBER SalesTaxCode)
    Q_PROPERTY(QString SalesTaxCodeRef_FullName MEMBER SalesTaxCodeRef_FullName)
    Q_PROPERTY(QString ItemSalesTaxRef_ListID MEMBER ItemSalesTaxRef_ListID)
    Q_PROPERTY(QString ItemSalesTaxRef_FullName MEMBER ItemSalesTaxRef_FullName)
    Q_PROPERTY(QString ParentRef_ListID MEMBER ParentRef_ListID)
    Q_PROPERTY(QString ParentRef_FullName MEMBER ParentRef_FullName)
    Q_PROPERTY(QString JobStatus MEMBER JobStatus)
    Q_PROPERTY(QString JobDesc MEMBER JobDesc)
    Q_PROPERTY(QString JobTypeRef_ListID MEMBER JobTypeRef_ListID)
    Q_PROPERTY(QString JobTypeRef_FullName MEMBER JobTypeRef_FullName)
    Q_PROPERTY(QString JobStartDate MEMBER JobStartDate)
    Q_PROPERTY(QString JobProjectedEndDate MEMBER JobProjectedEndDate)
    Q_PROPERTY(QString JobEndDate MEMBER JobEndDate)
    Q_PROPERTY(QString AccountNumber MEMBER AccountNumber)
    Q_PROPERTY(QString CreditLimit MEMBER CreditLimit)

public:
    // Identity of the record in the accounting package, quoted by other records in their
    // Ref_ListID members. Names can be edited there, so a match by ListID survives a rename where
    // a match by name does not.
    QString ListID;
    // In qbXML the name with those of its parents, joined by colons: a job "Kitchen" under the
    // customer "North" has the FullName "North:Kitchen" and the Name "Kitchen".
    QString FullName;
    // Kept as text, so nothing here converts a time zone or rejects a malformed time; code that
    // calculates with it has to parse it first.
    QString TimeCreated;
    QString TimeModified;
    // Version mark of the record in the accounting package. A qbXML change request carries the
    // value last read and is refused when that value is outdated, so this text must go back
    // unchanged.
    QString EditSequence;
    QString Name;
    QString Notes;
    // A flag as text, "true" or "false" in qbXML. Testing for an empty string is not testing for
    // false: "false" is not empty, and a newly constructed record holds neither word.
    QString IsActive;
    // Depth below the top of the list, as text: in qbXML "0" for a customer without a parent, "1"
    // for a job directly under it.
    QString Sublevel;
    QString FirstName;
    QString LastName;
    // Together with city, state, postal code and country these are the eight parts of
    // PartyAddress::Parts. They are separate members here, so code that packs an address must put
    // them into that order itself.
    QString BillAddress_Addr1;
    QString BillAddress_Addr2;
    QString BillAddress_Addr3;
    QString BillAddress_Addr4;
    // A second, independent address. When it is empty nothing here falls back to the billing
    // address; that choice is left to the code using the record.
    QString ShipAddress_Addr1;
    QString ShipAddress_Addr2;
    QString ShipAddress_Addr3;
    QString ShipAddress_Addr4;
    QString BillAddress_City;
    QString BillAddress_State;
    QString BillAddress_PostalCode;
    QString BillAddress_Country;
    QString ShipAddress_City;
    QString ShipAddress_State;
    QString ShipAddress_PostalCode;
    QString ShipAddress_Country;
    QString Phone;
    QString AltPhone;
    QString Fax;
    QString Email;
    QString Contact;
    QString AltContact;
    // A reference comes as a pair, the ListID and the FullName inside CustomerTypeRef. Nothing
    // keeps the two in step, so code that changes one must set the other as well.
    QString CustomerTypeRef_ListID;
    QString CustomerTypeRef_FullName;
    QString TermsRef_ListID;
    QString TermsRef_FullName;
    QString CompanyName;
    // From the database: the customer's currency key; from the accounting link: the balance.
    QString Balance;
    // From the database: CurrBalance, the discount percentage of its sales documents.
    QString TotalBalance;
    // In qbXML the sales tax code marks the customer as taxable or not, while ItemSalesTaxRef
    // below names the tax that is charged. They refer to different lists, so one cannot be filled
    // from the other.
    QString SalesTaxCodeRef_ListID;
    // Key of the customer's sales tax code; not a qbXML element.
    qint32 SalesTaxCode = 0;
    // Partner of SalesTaxCodeRef_ListID. The numeric key between them is the one Customer member
    // that is not text, which a routine treating all properties as QString has to allow for.
    QString SalesTaxCodeRef_FullName;
    QString ItemSalesTaxRef_ListID;
    QString ItemSalesTaxRef_FullName;
    // The parent in the list, empty for a record at the top. The name is the parent's own full
    // path: for "North:Kitchen:Sink" it is "North:Kitchen".
    QString ParentRef_ListID;
    QString ParentRef_FullName;
    // In qbXML a job is a customer record with a parent, so customers and jobs share this class.
    // The job members simply stay empty where the source gives none.
    QString JobStatus;
    QString JobDesc;
    QString JobTypeRef_ListID;
    QString JobTypeRef_FullName;
    // The three job dates are independent texts; nothing checks that the start lies before the
    // end.
    QString JobStartDate;
    QString JobProjectedEndDate;
    QString JobEndDate;
    // Text and not a number, which keeps leading zeros: "00123" would return from an integer as
    // 123.
    QString AccountNumber;
    // In qbXML an amount. The vendor class has a member of this name with another meaning when
    // read from the database, so code shared by the two must not treat them alike.
    QString CreditLimit;
};

// One vendor.
class vendor
{
    // Many names are the same as in Customer, but there is no common base class, so shared code
    // has to be a template or go through the meta-object. ShipAddress, Sublevel and ParentRef have
    // no properties here; indexOfProperty returns -1 for such a name.
    Q_GADGET
    Q_PROPERTY(QString ListID MEMBER ListID)
    Q_PROPERTY(QString Salutation MEMBER Salutation)
    Q_PROPERTY(QString TimeCreated MEMBER TimeCreated)
    Q_PROPERTY(QString TimeModified MEMBER TimeModified)
    Q_PROPERTY(QString EditSequence MEMBER EditSequence)
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(QString FullName MEMBER FullName)
    Q_PROPERTY(QString IsActive MEMBER IsActive)
    Q_PROPERTY(QString MiddleName MEMBER MiddleName)
    Q_PROPERTY(QString FirstName MEMBER FirstName)
    Q_PROPERTY(QString LastName MEMBER LastName)
    Q_PROPERTY(QString BillAddress_Addr1 MEMBER BillAddress_Addr1)
    Q_PROPERTY(QString BillAddress_Addr2 MEMBER BillAddress_Addr2)
    Q_PROPERTY(QString BillAddress_Addr3 MEMBER BillAddress_Addr3)
    Q_PROPERTY(QString BillAddress_Addr4 MEMBER BillAddress_Addr4)
    Q_PROPERTY(QString BillAddress_City MEMBER BillAddress_City)
    Q_PROPERTY(QString BillAddress_State MEMBER BillAddress_State)
    Q_PROPERTY(QString BillAddress_Country MEMBER BillAddress_Country)
    Q_PROPERTY(QString BillAddress_PostalCode MEMBER BillAddress_PostalCode)
    Q_PROPERTY(QString Phone MEMBER Phone)
    Q_PROPERTY(QString AltPhone MEMBER AltPhone)
    Q_PROPERTY(QString Email MEMBER Email)
    Q_PROPERTY(QString Fax MEMBER Fax)
    Q_PROPERTY(QString Contact MEMBER Contact)
    Q_PROPERTY(QString AltContact MEMBER AltContact)
    Q_PROPERTY(QString VendorTypeRef_ListID MEMBER VendorTypeRef_ListID)
    Q_PROPERTY(QString VendorTypeRef_FullName MEMBER VendorTypeRef_FullName)
    Q_PROPERTY(QString TermsRef_ListID MEMBER TermsRef_ListID)
    Q_PROPERTY(QString TermsRef_FullName MEMBER TermsRef_FullName)
    Q_PROPERTY(QString CompanyName MEMBER CompanyName)
    Q_PROPERTY(QString Balance MEMBER Balance)
    Q_PROPERTY(QString CreditLimit MEMBER CreditLimit)
    Q_PROPERTY(QString VendorTaxIdent MEMBER VendorTaxIdent)
    Q_PROPERTY(QString IsVendorEligibleFor1099 MEMBER IsVendorEligibleFor1099)
    Q_PROPERTY(QString NameOnCheck MEMBER NameOnCheck)
    Q_PROPERTY(QString AccountNumber MEMBER AccountNumber)

public:
    QString ListID;
    // Customer has neither Salutation nor MiddleName, so copying a vendor into a Customer by equal
    // names loses both.
    QString Salutation;
    QString TimeCreated;
    QString TimeModified;
    QString EditSequence;
    QString Name;
    // Vendors are a flat list in qbXML, with a Name and no path of parents, so a FullName here has
    // no parents to add to the Name.
    QString FullName;
    QString IsActive;
    QString MiddleName;
    QString FirstName;
    QString LastName;
    QString BillAddress_Addr1;
    QString BillAddress_Addr2;
    QString BillAddress_Addr3;
    QString BillAddress_Addr4;
    QString BillAddress_City;
    QString BillAddress_State;
    // Country stands before the postal code here, the reverse of Customer and of
    // PartyAddress::Parts. Access by name is not affected, but code that walks the properties by
    // index would swap these two when filling an address.
    QString BillAddress_Country;
    QString BillAddress_PostalCode;
    QString Phone;
    QString AltPhone;
    QString Email;
    QString Fax;
    QString Contact;
    QString AltContact;
    // Vendor types are themselves carried in Customer records, so this is compared with the ListID
    // of such a record.
    QString VendorTypeRef_ListID;
    QString VendorTypeRef_FullName;
    QString TermsRef_ListID;
    QString TermsRef_FullName;
    QString CompanyName;
    // From the database: CurrBalance, the discount percentage of its purchase orders.
    QString Balance;
    // From the database: the vendor's currency key.
    QString CreditLimit;
    // Kept as text so that hyphens and leading zeros survive.
    QString VendorTaxIdent;
    // A flag as text in the same manner as IsActive; 1099 is the United States tax form for
    // payments to contractors.
    QString IsVendorEligibleFor1099;
    QString NameOnCheck;
    QString AccountNumber;
};

// One item record of any kind; ItemType names the record's element ("ItemServiceRet" …).
class Item
{
    // One class serves all item kinds, so its members are the sum of what the kinds have: a
    // service item has no AssetAccountRef in qbXML, and an inventory item no PaymentMethodRef. An
    // empty member can therefore mean that the kind lacks the element as well as that the value is
    // blank; look at ItemType before deciding.
    Q_GADGET
    Q_PROPERTY(QString AccountRef_ListID MEMBER AccountRef_ListID)
    Q_PROPERTY(QString AccountRef_FullName MEMBER AccountRef_FullName)
    Q_PROPERTY(QString IncomeAccountRef_ListID MEMBER IncomeAccountRef_ListID)
    Q_PROPERTY(QString IncomeAccountRef_FullName MEMBER IncomeAccountRef_FullName)
    Q_PROPERTY(QString COGSAccountRef_ListID MEMBER COGSAccountRef_ListID)
    Q_PROPERTY(QString COGSAccountRef_FullName MEMBER COGSAccountRef_FullName)
    Q_PROPERTY(QString AssetAccountRef_ListID MEMBER AssetAccountRef_ListID)
    Q_PROPERTY(QString AssetAccountRef_FullName MEMBER AssetAccountRef_FullName)
    Q_PROPERTY(QString ListID MEMBER ListID)
    Q_PROPERTY(QString TimeCreated MEMBER TimeCreated)
    Q_PROPERTY(QString TimeModified MEMBER TimeModified)
    Q_PROPERTY(QString EditSequence MEMBER EditSequence)
    Q_PROPERTY(QString ItemType MEMBER ItemType)
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(QString FullName MEMBER FullName)
    Q_PROPERTY(QString IsActive MEMBER IsActive)
    Q_PROPERTY(QString Sublevel MEMBER Sublevel)
    Q_PROPERTY(QString ParentRef_ListID MEMBER ParentRef_ListID)
    Q_PROPERTY(QString ParentRef_FullName MEMBER ParentRef_FullName)
    Q_PROPERTY(QString SalesTaxCodeRef_ListID MEMBER SalesTaxCodeRef_ListID)
    Q_PROPERTY(QString SalesTaxCodeRef_FullName MEMBER SalesTaxCodeRef_FullName)
    Q_PROPERTY(QString Price MEMBER Price)
    Q_PROPERTY(QString PricePercent MEMBER PricePercent)
    Q_PROPERTY(QString Desc MEMBER Desc)
    Q_PROPERTY(QString SalesAndPurchase MEMBER SalesAndPurchase)
    Q_PROPERTY(QString SalesPrice MEMBER SalesPrice)
    Q_PROPERTY(QString SalesDesc MEMBER SalesDesc)
    Q_PROPERTY(QString PurchaseDesc MEMBER PurchaseDesc)
    Q_PROPERTY(QString PurchaseCost MEMBER PurchaseCost)
    Q_PROPERTY(QString AverageCost MEMBER AverageCost)
    Q_PROPERTY(QString PrefVendorID MEMBER PrefVendorID)
    Q_PROPERTY(QString PrefVendor MEMBER PrefVendor)
    Q_PROPERTY(QString IsPrintItemsInGroup MEMBER IsPrintItemsInGroup)
    Q_PROPERTY(QString PaymentMethodRef_ListID MEMBER PaymentMethodRef_ListID)
    Q_PROPERTY(QString PaymentMethodRef_FullName MEMBER PaymentMethodRef_FullName)
    Q_PROPERTY(QString DepositToAccountRef_ListID MEMBER DepositToAccountRef_ListID)
    Q_PROPERTY(QString DepositToAccountRef_FullName MEMBER DepositToAccountRef_FullName)

public:
    QString AccountRef_ListID;
    QString AccountRef_FullName;
    // Income, cost of goods sold and asset account belong together for an inventory item. A sale
    // books its price to the first and moves the goods' cost from the third to the second, so
    // mixing up the pairs puts amounts into the wrong accounts.
    QString IncomeAccountRef_ListID;
    QString IncomeAccountRef_FullName;
    QString COGSAccountRef_ListID;
    QString COGSAccountRef_FullName;
    QString AssetAccountRef_ListID;
    QString AssetAccountRef_FullName;
    QString ListID;
    QString TimeCreated;
    QString TimeModified;
    QString EditSequence;
    // Holds the element name and not a display word, so a comparison needs the full text:
    // "ItemServiceRet", not "Service".
    QString ItemType;
    QString Name;
    QString FullName;
    QString IsActive;
    QString Sublevel;
    // For the item "M6" under "Bolts" this pair refers to "Bolts", the FullName is "Bolts:M6" and
    // the Sublevel "1".
    QString ParentRef_ListID;
    QString ParentRef_FullName;
    QString SalesTaxCodeRef_ListID;
    QString SalesTaxCodeRef_FullName;
    // Price and PricePercent are alternatives in qbXML: a fixed amount, or a percentage such as a
    // 10 percent surcharge. The text "10" alone does not show which is meant, only the member that
    // holds it.
    QString Price;
    QString PricePercent;
    QString Desc;
    // In qbXML SalesAndPurchase is an element that encloses others, among them SalesPrice and
    // PurchaseCost. Here it is one text beside them, and the enclosed values have members without
    // that prefix.
    QString SalesAndPurchase;
    // An item that is both sold and bought has a description and an amount for each side, while
    // Desc and Price above serve an item with one side only. Code that looks for a selling price
    // has to consider both places.
    QString SalesPrice;
    QString SalesDesc;
    QString PurchaseDesc;
    QString PurchaseCost;
    // In qbXML this is worked out by the accounting package from its purchases and cannot be set,
    // unlike PurchaseCost, which is entered.
    QString AverageCost;
    // These two correspond to ListID and FullName inside PrefVendorRef, but the names do not
    // follow that path: a property lookup for "PrefVendorRef_ListID" finds nothing in this class.
    QString PrefVendorID;
    QString PrefVendor;
    QString IsPrintItemsInGroup;
    // The payment method and the deposit account apply to payment items; other kinds leave both
    // pairs empty.
    QString PaymentMethodRef_ListID;
    QString PaymentMethodRef_FullName;
    QString DepositToAccountRef_ListID;
    QString DepositToAccountRef_FullName;
};

// One document header; Invoice_Memo holds the memo.
class cInvoice
{
    // The header has no list of its lines. To gather a document, collect the InvoiceItem or
    // BillItem records whose InvoiceID or BillID equals this TxnID.
    Q_GADGET
    Q_PROPERTY(QString RefNumber MEMBER RefNumber)
    Q_PROPERTY(QString PONumber MEMBER PONumber)
    Q_PROPERTY(QString TxnID MEMBER TxnID)
    Q_PROPERTY(QString TxnNumber MEMBER TxnNumber)
    Q_PROPERTY(QString TxnDate MEMBER TxnDate)
    Q_PROPERTY(QString TimeCreated MEMBER TimeCreated)
    Q_PROPERTY(QString TimeModified MEMBER TimeModified)
    Q_PROPERTY(QString EditSequence MEMBER EditSequence)
    Q_PROPERTY(QString CustomerRef_ListID MEMBER CustomerRef_ListID)
    Q_PROPERTY(QString CustomerRef_FullName MEMBER CustomerRef_FullName)
    Q_PROPERTY(QString ShipMethodRef_ListID MEMBER ShipMethodRef_ListID)
    Q_PROPERTY(QString ShipMethodRef_FullName MEMBER ShipMethodRef_FullName)
    Q_PROPERTY(QString ARAccountRef_ListID MEMBER ARAccountRef_ListID)
    Q_PROPERTY(QString ARAccountRef_FullName MEMBER ARAccountRef_FullName)
    Q_PROPERTY(QString BillAddress_Addr1 MEMBER BillAddress_Addr1)
    Q_PROPERTY(QString BillAddress_Addr2 MEMBER BillAddress_Addr2)
    Q_PROPERTY(QString BillAddress_Addr3 MEMBER BillAddress_Addr3)
    Q_PROPERTY(QString BillAddress_Addr4 MEMBER BillAddress_Addr4)
    Q_PROPERTY(QString BillAddress_City MEMBER BillAddress_City)
    Q_PROPERTY(QString BillAddress_State MEMBER BillAddress_State)
    Q_PROPERTY(QString BillAddress_PostalCode MEMBER BillAddress_PostalCode)
    Q_PROPERTY(QString BillAddress_Country MEMBER BillAddress_Country)
    Q_PROPERTY(QString IsPending MEMBER IsPending)
    Q_PROPERTY(QString IsFinanceCharge MEMBER IsFinanceCharge)
    Q_PROPERTY(QString TermsRef_ListID MEMBER TermsRef_ListID)
    Q_PROPERTY(QString TermsRef_FullName MEMBER TermsRef_FullName)
    Q_PROPERTY(QString ClassRef_ListID MEMBER ClassRef_ListID)
    Q_PROPERTY(QString ClassRef_FullName MEMBER ClassRef_FullName)
    Q_PROPERTY(QString DueDate MEMBER DueDate)
    Q_PROPERTY(QString ExpectedDate MEMBER ExpectedDate)
    Q_PROPERTY(QString ShipDate MEMBER ShipDate)
    Q_PROPERTY(QString Subtotal MEMBER Subtotal)
    Q_PROPERTY(QString TotalAmount MEMBER TotalAmount)
    Q_PROPERTY(QString ItemSalesTaxRef_ListID MEMBER ItemSalesTaxRef_ListID)
    Q_PROPERTY(QString ItemSalesTaxRef_FullName MEMBER ItemSalesTaxRef_FullName)
    Q_PROPERTY(QString SalesTaxPercentage MEMBER SalesTaxPercentage)
    Q_PROPERTY(QString SalesTaxTotal MEMBER SalesTaxTotal)
    Q_PROPERTY(QString AppliedAmount MEMBER AppliedAmount)
    Q_PROPERTY(QString BalanceRemaining MEMBER BalanceRemaining)
    Q_PROPERTY(QString IsPaid MEMBER IsPaid)
    Q_PROPERTY(QString IsToBePrinted MEMBER IsToBePrinted)
    Q_PROPERTY(QString CustomerSalesTaxCodeRef_ListID MEMBER CustomerSalesTaxCodeRef_ListID)
    Q_PROPERTY(QString CustomerSalesTaxCodeRef_FullName MEMBER CustomerSalesTaxCodeRef_FullName)
    Q_PROPERTY(QString CustomerMsgRef_ListID MEMBER CustomerMsgRef_ListID)
    Q_PROPERTY(QString CustomerMsgRef_FullName MEMBER CustomerMsgRef_FullName)
    Q_PROPERTY(QString ShipAddress_Addr1 MEMBER ShipAddress_Addr1)
    Q_PROPERTY(QString ShipAddress_Addr2 MEMBER ShipAddress_Addr2)
    Q_PROPERTY(QString ShipAddress_Addr3 MEMBER ShipAddress_Addr3)
    Q_PROPERTY(QString ShipAddress_Addr4 MEMBER ShipAddress_Addr4)
    Q_PROPERTY(QString ShipAddress_City MEMBER ShipAddress_City)
    Q_PROPERTY(QString ShipAddress_State MEMBER ShipAddress_State)
    Q_PROPERTY(QString ShipAddress_PostalCode MEMBER ShipAddress_PostalCode)
    Q_PROPERTY(QString ShipAddress_Country MEMBER ShipAddress_Country)
    Q_PROPERTY(QString Invoice_Memo MEMBER Invoice_Memo)
    Q_PROPERTY(QString FOB MEMBER FOB)

public:
    // The number people read on the document. It can be edited and may occur twice in the
    // accounting package, so it does not serve as a key.
    QString RefNumber;
    QString PONumber;
    // Transactions are identified by TxnID where list records have a ListID; this class has no
    // ListID property, so code that finds records by their key must know which kind it handles.
    QString TxnID;
    QString TxnNumber;
    QString TxnDate;
    QString TimeCreated;
    QString TimeModified;
    QString EditSequence;
    QString CustomerRef_ListID;
    QString CustomerRef_FullName;
    QString ShipMethodRef_ListID;
    QString ShipMethodRef_FullName;
    QString ARAccountRef_ListID;
    QString ARAccountRef_FullName;
    // The document has address texts of its own and not a link to the customer's, so a change in
    // the Customer record does not reach a document already filled.
    QString BillAddress_Addr1;
    QString BillAddress_Addr2;
    QString BillAddress_Addr3;
    QString BillAddress_Addr4;
    QString BillAddress_City;
    QString BillAddress_State;
    QString BillAddress_PostalCode;
    QString BillAddress_Country;
    // Flags as text, as IsActive is elsewhere; "false" is not an empty string.
    QString IsPending;
    QString IsFinanceCharge;
    QString TermsRef_ListID;
    QString TermsRef_FullName;
    QString ClassRef_ListID;
    QString ClassRef_FullName;
    // Each date stands alone. Changing TermsRef or TxnDate does not move the due date; the code
    // making the change has to set it.
    QString DueDate;
    QString ExpectedDate;
    QString ShipDate;
    // Subtotal and tax make up the total: 100.00 with 8 percent tax has a SalesTaxTotal of 8.00
    // and a TotalAmount of 108.00. Nothing here recalculates, so code that changes one amount must
    // bring the others into line.
    QString Subtotal;
    QString TotalAmount;
    QString ItemSalesTaxRef_ListID;
    QString ItemSalesTaxRef_FullName;
    // A percent figure and not a fraction: "8.25" means 8.25 percent, so it is divided by 100
    // before multiplying.
    QString SalesTaxPercentage;
    QString SalesTaxTotal;
    QString AppliedAmount;
    // Of 108.00 with 30.00 paid, 78.00 remains. IsPaid is a separate text and does not turn to
    // "true" by itself when the balance reaches zero.
    QString BalanceRemaining;
    QString IsPaid;
    QString IsToBePrinted;
    // The customer's tax code goes by a longer name here than SalesTaxCodeRef in Customer and
    // InvoiceItem, so a copy by equal property names misses it.
    QString CustomerSalesTaxCodeRef_ListID;
    QString CustomerSalesTaxCodeRef_FullName;
    // Refers to an entry in the accounting package's list of customer messages, so free text does
    // not belong here.
    QString CustomerMsgRef_ListID;
    QString CustomerMsgRef_FullName;
    QString ShipAddress_Addr1;
    QString ShipAddress_Addr2;
    QString ShipAddress_Addr3;
    QString ShipAddress_Addr4;
    QString ShipAddress_City;
    QString ShipAddress_State;
    QString ShipAddress_PostalCode;
    QString ShipAddress_Country;
    // Split at "_" this name gives Memo inside Invoice, whereas in qbXML the memo stands directly
    // in the document's record, so the name cannot be taken as a path from that record.
    QString Invoice_Memo;
    QString FOB;
};

// One line of a sales document; InvoiceID is the TxnID of its document, ItemID and ItemName the ListID and FullName of its item.
class InvoiceItem
{
    // A line has no member for its position. The order of lines lives only in the container that
    // holds them, so sorting or hashing the records loses it.
    Q_GADGET
    Q_PROPERTY(QString TxnLineID MEMBER TxnLineID)
    Q_PROPERTY(QString InvoiceID MEMBER InvoiceID)
    Q_PROPERTY(QString ItemID MEMBER ItemID)
    Q_PROPERTY(QString ItemName MEMBER ItemName)
    Q_PROPERTY(QString ItemType MEMBER ItemType)
    Q_PROPERTY(QString Desc MEMBER Desc)
    Q_PROPERTY(QString Rate MEMBER Rate)
    Q_PROPERTY(QString RatePercent MEMBER RatePercent)
    Q_PROPERTY(QString Amount MEMBER Amount)
    Q_PROPERTY(QString Quantity MEMBER Quantity)
    Q_PROPERTY(QString SalesTaxCodeRef_ListID MEMBER SalesTaxCodeRef_ListID)
    Q_PROPERTY(QString SalesTaxCodeRef_FullName MEMBER SalesTaxCodeRef_FullName)
    Q_PROPERTY(QString IsPrintItemsInGroup MEMBER IsPrintItemsInGroup)
    Q_PROPERTY(QString ClassRef_ListID MEMBER ClassRef_ListID)
    Q_PROPERTY(QString ClassRef_FullName MEMBER ClassRef_FullName)
    Q_PROPERTY(QString VendorRef_ListID MEMBER VendorRef_ListID)
    Q_PROPERTY(QString VendorRef_FullName MEMBER VendorRef_FullName)

public:
    // Identifies the line within the accounting package. A qbXML change request names an existing
    // line by this value, so a line that loses it can no longer be matched with its original.
    QString TxnLineID;
    QString InvoiceID;
    QString ItemID;
    QString ItemName;
    QString ItemType;
    QString Desc;
    // Rate and RatePercent are alternatives, like Price and PricePercent in Item. A Rate of
    // "12.50" and a Quantity of "3" belong with an Amount of "37.50", but nothing here multiplies.
    QString Rate;
    QString RatePercent;
    QString Amount;
    QString Quantity;
    // The tax code of this one line; a document can mix taxable and untaxed lines, so the header's
    // code does not stand in for it.
    QString SalesTaxCodeRef_ListID;
    QString SalesTaxCodeRef_FullName;
    QString IsPrintItemsInGroup;
    QString ClassRef_ListID;
    QString ClassRef_FullName;
    // A vendor on a sales line. BillItem is the mirror image, with a customer on a purchase line.
    QString VendorRef_ListID;
    QString VendorRef_FullName;
};

// One line of a purchase document; BillID is the TxnID of its document.
class BillItem
{
    // Compared with InvoiceItem this class lacks RatePercent and SalesTaxCodeRef and has BillID
    // for InvoiceID and CustomerRef for VendorRef. A routine that handles both kinds by property
    // name must expect those lookups to fail.
    Q_GADGET
    Q_PROPERTY(QString TxnLineID MEMBER TxnLineID)
    Q_PROPERTY(QString BillID MEMBER BillID)
    Q_PROPERTY(QString ItemID MEMBER ItemID)
    Q_PROPERTY(QString ItemName MEMBER ItemName)
    Q_PROPERTY(QString ItemType MEMBER ItemType)
    Q_PROPERTY(QString Desc MEMBER Desc)
    Q_PROPERTY(QString Rate MEMBER Rate)
    Q_PROPERTY(QString Amount MEMBER Amount)
    Q_PROPERTY(QString Quantity MEMBER Quantity)
    Q_PROPERTY(QString CustomerRef_ListID MEMBER CustomerRef_ListID)
    Q_PROPERTY(QString CustomerRef_FullName MEMBER CustomerRef_FullName)
    Q_PROPERTY(QString IsPrintItemsInGroup MEMBER IsPrintItemsInGroup)
    Q_PROPERTY(QString ClassRef_ListID MEMBER ClassRef_ListID)
    Q_PROPERTY(QString ClassRef_FullName MEMBER ClassRef_FullName)

public:
    QString TxnLineID;
    QString BillID;
    QString ItemID;
    QString ItemName;
    QString ItemType;
    QString Desc;
    // What the goods cost per unit, under the same name as the selling rate in InvoiceItem; the
    // class alone tells the two apart.
    QString Rate;
    QString Amount;
    QString Quantity;
    // The customer or job a purchased line is meant for, not the party of the document, which is
    // the vendor.
    QString CustomerRef_ListID;
    QString CustomerRef_FullName;
    QString IsPrintItemsInGroup;
    QString ClassRef_ListID;
    QString ClassRef_FullName;
};

// One shipping method.
class ShipMethod
{
    // Shipping methods have no parents and so no FullName; the ShipMethodRef_FullName of a
    // document corresponds to Name here.
    Q_GADGET
    Q_PROPERTY(QString ListID MEMBER ListID)
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(QString TimeCreated MEMBER TimeCreated)
    Q_PROPERTY(QString TimeModified MEMBER TimeModified)
    Q_PROPERTY(QString EditSequence MEMBER EditSequence)
    Q_PROPERTY(QString IsActive MEMBER IsActive)
    Q_PROPERTY(QString IsTaxable MEMBER IsTaxable)

public:
    QString ListID;
    QString Name;
    QString TimeCreated;
    QString TimeModified;
    QString EditSequence;
    QString IsActive;
    // In qbXML IsTaxable belongs to the sales tax code record and not to the shipping method, so a
    // ShipMethodRet element gives it no value.
    QString IsTaxable;
};

// Standard and date-driven payment terms alike; TermsType tells which.
class Terms
{
    // Members of both kinds stand side by side, and those of the other kind stay empty. Name, the
    // flags and DiscountPct serve both.
    Q_GADGET
    Q_PROPERTY(QString ListID MEMBER ListID)
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(QString TimeCreated MEMBER TimeCreated)
    Q_PROPERTY(QString TimeModified MEMBER TimeModified)
    Q_PROPERTY(QString EditSequence MEMBER EditSequence)
    Q_PROPERTY(QString IsActive MEMBER IsActive)
    Q_PROPERTY(QString StdDueDays MEMBER StdDueDays)
    Q_PROPERTY(QString StdDiscountDays MEMBER StdDiscountDays)
    Q_PROPERTY(QString DiscountPct MEMBER DiscountPct)
    Q_PROPERTY(QString DayOfMonthDue MEMBER DayOfMonthDue)
    Q_PROPERTY(QString DueNextMonthDays MEMBER DueNextMonthDays)
    Q_PROPERTY(QString DiscountDayOfMonth MEMBER DiscountDayOfMonth)
    Q_PROPERTY(QString TermsType MEMBER TermsType)

public:
    QString ListID;
    QString Name;
    QString TimeCreated;
    QString TimeModified;
    QString EditSequence;
    QString IsActive;
    // Standard terms count days from the document's date: StdDueDays "30", StdDiscountDays "10"
    // and DiscountPct "2" mean 2 percent off within 10 days and the full amount due in 30.
    QString StdDueDays;
    QString StdDiscountDays;
    QString DiscountPct;
    // Date-driven terms name a day of the month. With DayOfMonthDue "15" and DueNextMonthDays "5",
    // a document issued within 5 days before the 15th is due on the 15th of the next month.
    QString DayOfMonthDue;
    QString DueNextMonthDays;
    // A calendar day like DayOfMonthDue, not a number of days like StdDiscountDays; "10" means the
    // 10th of the month.
    QString DiscountDayOfMonth;
    // Decide the kind by this member and not by which of the others are empty, since a terms
    // record may leave optional values out.
    QString TermsType;
};

// One account.
class Account
{
    Q_GADGET
    Q_PROPERTY(QString Parent_ListID MEMBER Parent_ListID)
    Q_PROPERTY(QString Parent_FullName MEMBER Parent_FullName)
    Q_PROPERTY(QString Desc MEMBER Desc)
    Q_PROPERTY(QString ListID MEMBER ListID)
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(QString TimeCreated MEMBER TimeCreated)
    Q_PROPERTY(QString TimeModified MEMBER TimeModified)
    Q_PROPERTY(QString EditSequence MEMBER EditSequence)
    Q_PROPERTY(QString IsActive MEMBER IsActive)
    Q_PROPERTY(QString FullName MEMBER FullName)
    Q_PROPERTY(QString Sublevel MEMBER Sublevel)
    Q_PROPERTY(QString AccountType MEMBER AccountType)
    Q_PROPERTY(QString AccountNumber MEMBER AccountNumber)
    Q_PROPERTY(QString AccountRet MEMBER AccountRet)
    Q_PROPERTY(QString Balance MEMBER Balance)
    Q_PROPERTY(QString TotalBalance MEMBER TotalBalance)

public:
    // The prefix is Parent here but ParentRef in Customer and Item, so code that climbs a
    // hierarchy by property name needs both forms.
    QString Parent_ListID;
    QString Parent_FullName;
    QString Desc;
    QString ListID;
    QString Name;
    QString TimeCreated;
    QString TimeModified;
    QString EditSequence;
    QString IsActive;
    QString FullName;
    QString Sublevel;
    QString AccountType;
    // Text for the same reason as in Customer, but here it is the number of the account itself in
    // the chart of accounts.
    QString AccountNumber;
    // In qbXML AccountRet is the element that encloses a whole account. Here it is one text member
    // like the rest, so its name does not give a path below that record.
    QString AccountRet;
    // In qbXML Balance is the account's own amount and TotalBalance adds its subaccounts: 100.00
    // of its own and 40.00 below give 140.00. Summing TotalBalance over a whole list would count
    // the subaccounts more than once.
    QString Balance;
    QString TotalBalance;
};

