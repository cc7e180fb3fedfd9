// Reading the answers to list queries into the collections: customers with
// their references and addresses, vendors, items of every kind with their
// component lines, the short lists, terms and accounts; the statuses that stop
// a parse, responses that cannot be read, kinds without an answer, duplicate
// keys, leaf names and unique keys.
#include "accounting/modQuickBooks.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QtTest>

using namespace modQuickBooks;

namespace {

// Builds a complete answer around the given records. The defaults make it a success, so a test
// names a status only when it is about one. Nothing is escaped here: a message or record holding a
// quote or an ampersand must arrive already written as XML, as the &quot; in
// errorStatusShowsItsMessage does.
QString listRs(const QString &element, const QString &records, const QString &code = QStringLiteral("0"),
           const QString &severity = QStringLiteral("Info"), const QString &message = QStringLiteral("Status OK"))
{
    // The %1 stands in both the opening and the closing tag, so the two cannot drift apart.
    // Passing all five strings to one arg() call replaces them in a single pass; chained calls
    // would also replace a %1 that happened to occur inside the records.
    return QStringLiteral("<?xml version=\"1.0\" ?>\n<QBXML>\n<QBXMLMsgsRs>\n<%1 requestID=\"0\" statusCode=\"%2\" "
                          "statusSeverity=\"%3\" statusMessage=\"%4\">\n%5\n</%1>\n</QBXMLMsgsRs>\n</QBXML>\n")
        .arg(element, code, severity, message, records);
}

// One bare customer record, to be wrapped by listRs or by hand. Many tests use it to fill
// colCustomers before a second parse, then look for the key "Acme" to see whether that parse
// cleared the collection. Changing its FullName breaks those checks. It also carries elements that
// the reader passes over, such as TotalBalance.
const QString acme = QStringLiteral(
    "<CustomerRet><ListID>80000001-1</ListID><TimeCreated>2015-01-02T10:00:00-05:00</TimeCreated>"
    "<TimeModified>2015-06-03T14:30:15-07:00</TimeModified><EditSequence>1433367015</EditSequence>"
    "<Name>Acme</Name><FullName>Acme</FullName><IsActive>true</IsActive><Sublevel>0</Sublevel>"
    "<CompanyName>Acme &amp; Sons</CompanyName><FirstName>Ann</FirstName><LastName>Lee</LastName>"
    "<BillAddress><Addr1>1 Main St</Addr1><Addr2>Unit 2</Addr2><City>Springfield</City><State>IL</State>"
    "<PostalCode>62701</PostalCode><Country>US</Country><Note>ignored</Note></BillAddress>"
    "<ShipAddress><Addr1>Dock 4</Addr1><City>Peoria</City></ShipAddress>"
    "<Phone>555-0100</Phone><Email>ann@acme.test</Email>"
    "<CustomerTypeRef><ListID>30000-1</ListID><FullName>Retail</FullName></CustomerTypeRef>"
    "<TermsRef><ListID>20000-1</ListID><FullName>Net 30</FullName></TermsRef>"
    "<SalesTaxCodeRef><ListID>10000-1</ListID><FullName>Tax</FullName></SalesTaxCodeRef>"
    "<ItemSalesTaxRef><ListID>50000-1</ListID><FullName>State</FullName></ItemSalesTaxRef>"
    "<Balance>120.50</Balance><TotalBalance>130.00</TotalBalance><CreditLimit>5000.00</CreditLimit>"
    "<AccountNumber>A-1</AccountNumber><JobStatus>None</JobStatus><Notes>Good</Notes></CustomerRet>");

// Collects the keys by position, counted from 0, so that one comparison covers the number of
// entries, their order and the spelling the keys were stored with.
template <class T>
QStringList keysOf(const KeyedCollection<T> &c)
{
    QStringList keys;
    for (qsizetype i = 0; i < c.count(); ++i)
        keys << c.keyAt(i);
    return keys;
}

}

// QtTest runs the private slots as tests and feeds a slot from the one of the same name ending in
// _data. The number passed to ParseQueryResponse is the kind of query: here 0 is customers, 2
// vendors, 4 items, 11 ship methods, 14 job types, 16 terms, 18 sales tax codes and 28 accounts.
// Results land in globals, not in a return value, so the tests depend on init().
class TestListRecords : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and again before each data row, so no row sees
    // the records of the one before.
    void init()
    {
        Collections = QbCollections{};
        // The parser does not put this back to 0 on success, as errorStatusShowsItsMessage shows,
        // so a code left by one test would otherwise reach the checks of the next.
        QbLastStatusCode = 0;
        Limits = ReadLimits{};
    }

    void customer()
    {
        // The recorder has to exist before the parse, since it is there to catch the boxes the
        // parse raises. An empty list afterwards means the customer was read without a message.
        TestSupport::DialogRecorder boxes;
        QVERIFY(ParseQueryResponse(listRs(QStringLiteral("CustomerQueryRs"), acme), 0));
        QVERIFY(boxes.requests().isEmpty());
        QCOMPARE(colCustomers.count(), 1);
        // Customers are found by FullName, not by ListID as vendors and items are.
        const auto c = colCustomers.value(QStringLiteral("Acme"));
        // QVERIFY leaves the function when it fails, so a customer that was not found ends the
        // test here and the lines below never follow a null pointer.
        QVERIFY(c);
        QCOMPARE(c->ListID, QStringLiteral("80000001-1"));
        // Times stay as the text that was sent, offset included; nothing is converted to local
        // time or UTC.
        QCOMPARE(c->TimeModified, QStringLiteral("2015-06-03T14:30:15-07:00"));
        // The entity is decoded on reading: "Acme &amp; Sons" in the record becomes "Acme & Sons"
        // in the field.
        QCOMPARE(c->CompanyName, QStringLiteral("Acme & Sons"));
        QCOMPARE(c->BillAddress_Addr1, QStringLiteral("1 Main St"));
        QCOMPARE(c->BillAddress_Addr2, QStringLiteral("Unit 2"));
        QCOMPARE(c->BillAddress_City, QStringLiteral("Springfield"));
        QCOMPARE(c->BillAddress_State, QStringLiteral("IL"));
        QCOMPARE(c->BillAddress_PostalCode, QStringLiteral("62701"));
        QCOMPARE(c->BillAddress_Country, QStringLiteral("US"));
        // Addr1 and City occur under both addresses, so the parent element must decide the field:
        // "1 Main St" goes to the billing side and "Dock 4" to the shipping side.
        QCOMPARE(c->ShipAddress_Addr1, QStringLiteral("Dock 4"));
        QCOMPARE(c->ShipAddress_City, QStringLiteral("Peoria"));
        QCOMPARE(c->CustomerTypeRef_FullName, QStringLiteral("Retail"));
        QCOMPARE(c->TermsRef_ListID, QStringLiteral("20000-1"));
        QCOMPARE(c->SalesTaxCodeRef_FullName, QStringLiteral("Tax"));
        QCOMPARE(c->ItemSalesTaxRef_ListID, QStringLiteral("50000-1"));
        // Amounts are kept as text, so the trailing zero of 120.50 survives. A comparison as
        // numbers would not notice its loss.
        QCOMPARE(c->Balance, QStringLiteral("120.50"));
        QCOMPARE(c->TotalBalance, QString()); // not read
        QCOMPARE(c->CreditLimit, QStringLiteral("5000.00"));
        QCOMPARE(c->Notes, QStringLiteral("Good"));
        // Keys compare without regard to case, as the package's names do.
        QCOMPARE(colCustomers.value(QStringLiteral("ACME")), c);
    }

    // The terms may also come as two flat elements whose names already equal the field names, in
    // place of a TermsRef with children. Both forms must fill the same two fields.
    void customerTermsGivenFlat()
    {
        QVERIFY(ParseQueryResponse(
            listRs(QStringLiteral("CustomerQueryRs"),
               QStringLiteral("<CustomerRet><FullName>B</FullName><TermsRef_ListID>T1</TermsRef_ListID>"
                              "<TermsRef_FullName>Net 10</TermsRef_FullName><Name>first</Name><Name>second</Name>"
                              "</CustomerRet>")),
            0));
        // Taken by position because the key is not the point here. The record has no ListID, and
        // it is accepted all the same.
        const auto c = colCustomers.at(0);
        QCOMPARE(c->TermsRef_ListID, QStringLiteral("T1"));
        QCOMPARE(c->TermsRef_FullName, QStringLiteral("Net 10"));
        QCOMPARE(c->Name, QStringLiteral("second")); // the later text wins
    }

    // Vendors are stored under their ListID. The address arrives as VendorAddress but is kept in
    // the BillAddress fields, the same names the customer uses.
    void vendor()
    {
        QVERIFY(ParseQueryResponse(
            listRs(QStringLiteral("VendorQueryRs"),
               QStringLiteral("<VendorRet><ListID>V-1</ListID><Name>Bolt Co</Name><FullName>Bolt Co</FullName>"
                              "<IsActive>true</IsActive><MiddleName>Q</MiddleName>"
                              "<VendorAddress><Addr1>9 Side Rd</Addr1><Addr4>Floor 3</Addr4><City>Oslo</City>"
                              "<Country>NO</Country></VendorAddress><Fax>555-1</Fax>"
                              "<VendorTypeRef><ListID>VT-1</ListID><FullName>Parts</FullName></VendorTypeRef>"
                              "<IsVendorEligibleFor1099>false</IsVendorEligibleFor1099><NameOnCheck>Bolt</NameOnCheck>"
                              "</VendorRet>")),
            2));
        const auto v = colVendors.value(QStringLiteral("V-1"));
        QVERIFY(v);
        QCOMPARE(v->BillAddress_Addr1, QStringLiteral("9 Side Rd"));
        QCOMPARE(v->BillAddress_Addr4, QStringLiteral("Floor 3"));
        QCOMPARE(v->BillAddress_City, QStringLiteral("Oslo"));
        QCOMPARE(v->BillAddress_Country, QStringLiteral("NO"));
        QCOMPARE(v->VendorTypeRef_FullName, QStringLiteral("Parts"));
        QCOMPARE(v->MiddleName, QStringLiteral("Q"));
        QCOMPARE(v->IsVendorEligibleFor1099, QStringLiteral("false"));
        // Read by the import elsewhere, not by the parser.
        QCOMPARE(v->IsActive, QString());
        QCOMPARE(v->Fax, QString());
        QCOMPARE(v->NameOnCheck, QString());
    }

    // The component lines of a group do not stay inside the item. They go to colItemComponents
    // under keys made by a running number, and point back to their group through InvoiceID.
    void itemGroupsNumberTheirLines()
    {
        // A single arg() call replaces every %1 in the template, so groupLine.arg(2) gives item
        // I-2, the name "Hardware:Part 2" and quantity 2. The checks below can then work out each
        // expected value from the position alone.
        const QString groupLine = QStringLiteral(
            "<ItemGroupLine><ItemRef><ListID>I-%1</ListID><FullName>Hardware:Part %1</FullName></ItemRef>"
            "<Quantity>%1</Quantity></ItemGroupLine>");
        // Two groups with three lines and one line. The second group is needed to show whether the
        // numbering starts afresh for each group.
        const QString records =
            QStringLiteral("<ItemGroupRet><ListID>G-1</ListID><Name>Kit</Name><FullName>Kit</FullName>"
                           "<ItemDesc>A kit</ItemDesc><IsPrintItemsInGroup>true</IsPrintItemsInGroup>")
            + groupLine.arg(1) + groupLine.arg(2) + groupLine.arg(3)
            + QStringLiteral("</ItemGroupRet><ItemGroupRet><ListID>G-2</ListID><FullName>Kit 2</FullName>")
            + groupLine.arg(4) + QStringLiteral("</ItemGroupRet>");
        QVERIFY(ParseQueryResponse(listRs(QStringLiteral("ItemQueryRs"), records), 4));
        QCOMPARE(keysOf(colItems), QStringList({QStringLiteral("G-1"), QStringLiteral("G-2")}));
        const auto kit = colItems.value(QStringLiteral("G-1"));
        QCOMPARE(kit->ItemType, QStringLiteral("ItemGroupRet"));
        QCOMPARE(kit->SalesDesc, QStringLiteral("A kit"));
        QCOMPARE(kit->IsPrintItemsInGroup, QStringLiteral("true"));
        // The count runs on across groups within one parse: the only line of G-2 becomes ID4, not
        // ID1. Restarting for each group would produce the key ID1 twice.
        QCOMPARE(keysOf(colItemComponents), QStringList({QStringLiteral("ID1"), QStringLiteral("ID2"),
                                                         QStringLiteral("ID3"), QStringLiteral("ID4")}));
        for (int i = 0; i < 3; ++i) {
            const auto line = colItemComponents.at(i);
            // InvoiceID holds the ListID of the group here, which is the link from a component to
            // its kit.
            QCOMPARE(line->InvoiceID, QStringLiteral("G-1"));
            QCOMPARE(line->TxnLineID, QStringLiteral("ID%1").arg(i + 1));
            QCOMPARE(line->ItemID, QStringLiteral("I-%1").arg(i + 1));
            // Components keep the whole name.
            QCOMPARE(line->ItemName, QStringLiteral("Hardware:Part %1").arg(i + 1));
            QCOMPARE(line->Quantity, QString::number(i + 1));
        }
        // Position 3 is the first line after those of G-1, so the owner must have changed with the
        // group although the number carried on.
        QCOMPARE(colItemComponents.at(3)->InvoiceID, QStringLiteral("G-2"));

        // Each parse counts from 1 again.
        QVERIFY(ParseQueryResponse(listRs(QStringLiteral("ItemQueryRs"), records), 4));
        QCOMPARE(colItemComponents.keyAt(0), QStringLiteral("ID1"));
        // Still four and not eight: the second parse replaces the components of the first. Without
        // that, its ID1 would meet the ID1 already stored.
        QCOMPARE(colItemComponents.count(), 4);
    }

    // Each row holds one item record, the name of a property of Item and the text expected in it.
    // A new field can be covered by a row alone, since itemFields looks the property up by name.
    void itemFields_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("value");
        // Wraps the inner elements in an item of the given kind. The fixed ListID "L" serves as
        // the key and cannot clash, because each row is parsed alone into emptied collections.
        auto item = [](const char *kind, const QString &inner) {
            return QStringLiteral("<%1><ListID>L</ListID>%2</%1>").arg(QLatin1String(kind), inner);
        };
        // The two discount forms go to different fields: a plain rate is kept in Price, a
        // percentage in SalesPrice. The tax rate further down shares SalesPrice with the
        // percentage, so the item type is needed to interpret that field.
        QTest::newRow("discount rate") << item("ItemDiscountRet", QStringLiteral("<DiscountRate>5</DiscountRate>"))
                                       << QStringLiteral("Price") << QStringLiteral("5");
        QTest::newRow("discount percent")
            << item("ItemDiscountRet", QStringLiteral("<DiscountRatePercent>7.5</DiscountRatePercent>"))
            << QStringLiteral("SalesPrice") << QStringLiteral("7.5");
        QTest::newRow("tax rate") << item("ItemSalesTaxRet", QStringLiteral("<TaxRate>8.25</TaxRate>"))
                                  << QStringLiteral("SalesPrice") << QStringLiteral("8.25");
        // SalesAndPurchase tells which of the two blocks the item came with: "0" for
        // SalesOrPurchase here, "1" for SalesAndPurchase in the row below. It is text, like the
        // other fields.
        QTest::newRow("sales or purchase flag")
            << item("ItemServiceRet", QStringLiteral("<SalesOrPurchase><Desc>Labour</Desc><Price>40.00</Price>"
                                                     "<AccountRef><ListID>A-9</ListID><FullName>Income:Labour</FullName>"
                                                     "</AccountRef></SalesOrPurchase>"))
            << QStringLiteral("SalesAndPurchase") << QStringLiteral("0");
        QTest::newRow("sales or purchase account")
            << item("ItemServiceRet", QStringLiteral("<SalesOrPurchase><AccountRef><ListID>A-9</ListID>"
                                                     "<FullName>Income:Labour</FullName></AccountRef></SalesOrPurchase>"))
            << QStringLiteral("AccountRef_FullName") << QStringLiteral("Income:Labour");
        QTest::newRow("sales or purchase percent")
            << item("ItemOtherChargeRet", QStringLiteral("<SalesOrPurchase><PricePercent>3</PricePercent></SalesOrPurchase>"))
            << QStringLiteral("PricePercent") << QStringLiteral("3");
        QTest::newRow("sales and purchase flag")
            << item("ItemNonInventoryRet", QStringLiteral("<SalesAndPurchase><SalesDesc>Bolt</SalesDesc>"
                                                          "</SalesAndPurchase>"))
            << QStringLiteral("SalesAndPurchase") << QStringLiteral("1");
        // The vendor reference sits inside the SalesAndPurchase block here and directly under the
        // item in the next row. Its FullName goes to PrefVendor and its ListID to PrefVendorID.
        QTest::newRow("sales and purchase vendor")
            << item("ItemNonInventoryRet", QStringLiteral("<SalesAndPurchase><PurchaseCost>1.10</PurchaseCost>"
                                                          "<PrefVendorRef><ListID>V-1</ListID><FullName>Bolt Co</FullName>"
                                                          "</PrefVendorRef></SalesAndPurchase>"))
            << QStringLiteral("PrefVendor") << QStringLiteral("Bolt Co");
        QTest::newRow("preferred vendor id")
            << item("ItemInventoryRet", QStringLiteral("<PrefVendorRef><ListID>V-1</ListID></PrefVendorRef>"))
            << QStringLiteral("PrefVendorID") << QStringLiteral("V-1");
        QTest::newRow("income account")
            << item("ItemInventoryRet", QStringLiteral("<IncomeAccountRef><ListID>A-1</ListID><FullName>Sales</FullName>"
                                                       "</IncomeAccountRef>"))
            << QStringLiteral("IncomeAccountRef_FullName") << QStringLiteral("Sales");
        QTest::newRow("average cost") << item("ItemInventoryRet", QStringLiteral("<AverageCost>2.5</AverageCost>"))
                                      << QStringLiteral("AverageCost") << QStringLiteral("2.5");
        // With nothing but a ListID in the record, the type can come only from the name of the
        // element itself.
        QTest::newRow("element name") << item("ItemSubtotalRet", QString()) << QStringLiteral("ItemType")
                                      << QStringLiteral("ItemSubtotalRet");
        // The text of an element includes that of its children: "Part " and "one" join to "Part
        // one". Taking just the first piece of text would lose the rest.
        QTest::newRow("description spread over children")
            << item("ItemServiceRet", QStringLiteral("<ItemDesc>Part <b>one</b></ItemDesc>"))
            << QStringLiteral("SalesDesc") << QStringLiteral("Part one");
    }
    void itemFields()
    {
        QFETCH(QString, record);
        QFETCH(QString, property);
        QFETCH(QString, value);
        QVERIFY(ParseQueryResponse(listRs(QStringLiteral("ItemQueryRs"), record), 4));
        QCOMPARE(colItems.count(), 1);
        const auto item = colItems.at(0);
        // A name Item does not have gives index -1 and an invalid property. The QVERIFY below then
        // fails, so a misspelt row is not mistaken for an empty field.
        const QMetaProperty p =
            Item::staticMetaObject.property(Item::staticMetaObject.indexOfProperty(property.toLatin1()));
        QVERIFY(p.isValid());
        // Item is read as a gadget, not a QObject, so the value is fetched through the plain
        // pointer to the object.
        QCOMPARE(p.readOnGadget(item.get()).toString(), value);
    }

    // Five kinds are parsed one after another with no reset between them, because the closing
    // checks need the results of the earlier parses to be still there.
    void shortListsTermsAndAccounts()
    {
        // Both kinds of terms come in one answer and share colTerms. TermsType, taken from the
        // element name, is what tells them apart: T-1 has its days in StdDueDays, T-2 in
        // DueNextMonthDays.
        QVERIFY(ParseQueryResponse(
            listRs(QStringLiteral("TermsQueryRs"),
               QStringLiteral("<StandardTermsRet><ListID>T-1</ListID><Name>Net 30</Name><StdDueDays>30</StdDueDays>"
                              "</StandardTermsRet><DateDrivenTermsRet><ListID>T-2</ListID><Name>10th</Name>"
                              "<DayOfMonthDue>10</DayOfMonthDue><DueNextMonthDays>5</DueNextMonthDays>"
                              "</DateDrivenTermsRet>")),
            16));
        QCOMPARE(colTerms.value(QStringLiteral("T-1"))->TermsType, QStringLiteral("Standard"));
        QCOMPARE(colTerms.value(QStringLiteral("T-1"))->StdDueDays, QStringLiteral("30"));
        QCOMPARE(colTerms.value(QStringLiteral("T-2"))->TermsType, QStringLiteral("DateDriven"));
        QCOMPARE(colTerms.value(QStringLiteral("T-2"))->DueNextMonthDays, QStringLiteral("5"));

        QVERIFY(ParseQueryResponse(
            listRs(QStringLiteral("SalesTaxCodeQueryRs"),
               QStringLiteral("<SalesTaxCodeRet><ListID>S-1</ListID><Name>Tax</Name><IsTaxable>true</IsTaxable>"
                              "</SalesTaxCodeRet>")),
            18));
        QCOMPARE(colSalesTaxCodes.value(QStringLiteral("S-1"))->IsTaxable, QStringLiteral("true"));

        // The record carries an IsTaxable on purpose, to show that a ship method does not take it
        // over although a sales tax code does.
        QVERIFY(ParseQueryResponse(
            listRs(QStringLiteral("ShipMethodQueryRs"),
               QStringLiteral("<ShipMethodRet><ListID>M-1</ListID><Name>UPS</Name><IsActive>true</IsActive>"
                              "<IsTaxable>true</IsTaxable></ShipMethodRet>")),
            11));
        QCOMPARE(colShipMethods.value(QStringLiteral("M-1"))->Name, QStringLiteral("UPS"));
        QCOMPARE(colShipMethods.value(QStringLiteral("M-1"))->IsTaxable, QString()); // only tax codes carry it

        QVERIFY(ParseQueryResponse(
            listRs(QStringLiteral("JobTypeQueryRs"),
               QStringLiteral("<JobTypeRet><ListID>J-2</ListID><Name>Repair</Name><FullName>Work:Repair</FullName>"
                              "<ParentRef><ListID>J-1</ListID><FullName>Work</FullName></ParentRef></JobTypeRet>")),
            14));
        QCOMPARE(colJobTypes.value(QStringLiteral("J-2"))->ParentRef_FullName, QStringLiteral("Work"));
        QVERIFY(colCustomers.isEmpty());

        // The ParentRef of an account goes to Parent_ListID and Parent_FullName, while the same
        // element of a job type fills fields that begin with ParentRef.
        QVERIFY(ParseQueryResponse(
            listRs(QStringLiteral("AccountQueryRs"),
               QStringLiteral("<AccountRet><ListID>A-2</ListID><Name>Labour</Name><FullName>Income:Labour</FullName>"
                              "<ParentRef><ListID>A-1</ListID><FullName>Income</FullName></ParentRef>"
                              "<AccountType>Income</AccountType><Desc>Work</Desc></AccountRet>")),
            28));
        const auto account = colAccounts.value(QStringLiteral("A-2"));
        QCOMPARE(account->Parent_ListID, QStringLiteral("A-1"));
        QCOMPARE(account->Parent_FullName, QStringLiteral("Income"));
        QCOMPARE(account->Desc, QStringLiteral("Work"));

        // Other collections are left alone by each parse.
        QCOMPARE(colTerms.count(), 2);
        QCOMPARE(colSalesTaxCodes.count(), 1);
    }

    // Records are put where their element name says, whatever was asked.
    void dispatchByElementName()
    {
        // A vendor record inside a customer answer to kind 0 is stored with the vendors. Only the
        // record elements are this free; the response element must match the kind, as
        // missingResponseElement shows.
        QVERIFY(ParseQueryResponse(listRs(QStringLiteral("CustomerQueryRs"),
                                      acme + QStringLiteral("<VendorRet><ListID>V-9</ListID></VendorRet>")),
                                   0));
        QCOMPARE(colCustomers.count(), 1);
        QVERIFY(colVendors.contains(QStringLiteral("V-9")));
    }

    void nothingFoundIsSilent()
    {
        // Puts a customer in first. Otherwise the empty collection at the end would prove nothing
        // about whether the second parse cleared it.
        QVERIFY(ParseQueryResponse(listRs(QStringLiteral("CustomerQueryRs"), acme), 0));
        TestSupport::DialogRecorder boxes;
        // Status 1 returns false just as an error does, but raises no box. A caller that must tell
        // "nothing found" from a failure has to look at QbLastStatusCode.
        QVERIFY(!ParseQueryResponse(listRs(QStringLiteral("CustomerQueryRs"), QString(), QStringLiteral("1"),
                                       QStringLiteral("Info"), QStringLiteral("A query request did not find a matching "
                                                                              "object")),
                                    0));
        QVERIFY(boxes.requests().isEmpty());
        QCOMPARE(QbLastStatusCode, 1);
        QVERIFY(colCustomers.isEmpty());
    }

    void errorStatusShowsItsMessage()
    {
        QbLastStatusCode = 0;
        TestSupport::DialogRecorder boxes;
        QVERIFY(!ParseQueryResponse(listRs(QStringLiteral("VendorQueryRs"), QString(), QStringLiteral("3100"),
                                       QStringLiteral("Error"), QStringLiteral("The name &quot;Bolt&quot; is in use.")),
                                    2));
        // The box shows the message of the answer itself, with its entities decoded, and takes its
        // own title, which differs from the plain "Error" used when the answer cannot be read.
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("The name \"Bolt\" is in use.")});
        QCOMPARE(boxes.requests().first().title, QStringLiteral("Error from QuickBooks"));
        QCOMPARE(boxes.requests().first().icon, int(Dialogs::Exclamation));
        QCOMPARE(QbLastStatusCode, 3100);

        // A success afterwards leaves the code.
        QVERIFY(ParseQueryResponse(listRs(QStringLiteral("VendorQueryRs"), QString()), 2));
        QCOMPARE(QbLastStatusCode, 3100);
    }

    // Of two response elements, the records of the first stay when the second fails.
    void laterStatusKeepsEarlierRecords()
    {
        // Written out by hand because listRs makes only one response element. The first has a code
        // but neither severity nor message, which is enough for its records to be read.
        const QString text = QStringLiteral(
            "<QBXML><QBXMLMsgsRs><CustomerQueryRs statusCode=\"0\">%1</CustomerQueryRs>"
            "<CustomerQueryRs statusCode=\"500\" statusSeverity=\"Error\" statusMessage=\"Busy\">"
            "<CustomerRet><FullName>Late</FullName></CustomerRet></CustomerQueryRs></QBXMLMsgsRs></QBXML>")
                                 .arg(acme);
        TestSupport::DialogRecorder boxes;
        QVERIFY(!ParseQueryResponse(text, 0));
        // "Late" is absent although its record is well formed: the status of an element is judged
        // before its records are stored.
        QCOMPARE(keysOf(colCustomers), QStringList{QStringLiteral("Acme")});
        QCOMPARE(QbLastStatusCode, 500);
    }

    // A response element with no status at all is not taken as success, even with a good record
    // inside. The box appears but the code stays 0, so a code of 0 does not by itself mean the
    // parse went well.
    void statusWithoutCodeOrMessage()
    {
        TestSupport::DialogRecorder boxes;
        QVERIFY(!ParseQueryResponse(QStringLiteral("<QBXML><QBXMLMsgsRs><CustomerQueryRs>") + acme
                                        + QStringLiteral("</CustomerQueryRs></QBXMLMsgsRs></QBXML>"),
                                    0));
        QCOMPARE(boxes.requests().size(), 1);
        QCOMPARE(boxes.requests().first().title, QStringLiteral("Error from QuickBooks"));
        // The wording is left open here; what is required is that the box is not blank.
        QVERIFY(!boxes.texts().first().isEmpty());
        QCOMPARE(QbLastStatusCode, 0);
    }

    void malformedKeepsCollections_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("unclosed") << listRs(QStringLiteral("CustomerQueryRs"), QStringLiteral("<CustomerRet><FullName>X"));
        // The customer is complete and the fault comes only after the end of the document. A
        // reader that stored records as it met them would already have changed the collection by
        // then.
        QTest::newRow("bad close after records")
            << listRs(QStringLiteral("CustomerQueryRs"), QStringLiteral("<CustomerRet><FullName>X</FullName></CustomerRet>"))
                   + QStringLiteral("</QBXML>");
        QTest::newRow("not xml") << QStringLiteral("HTTP/1.1 500 Internal Server Error");
        QTest::newRow("empty") << QString();
        // XML predefines just a few entities, and &x; is not one of them. It must be refused, not
        // read as empty text.
        QTest::newRow("undeclared entity")
            << listRs(QStringLiteral("CustomerQueryRs"), QStringLiteral("<CustomerRet><FullName>&x;</FullName></CustomerRet>"));
        // A number no shop holds: the answer is not taken.
        QTest::newRow("balance NaN")
            << listRs(QStringLiteral("CustomerQueryRs"),
                      QStringLiteral("<CustomerRet><FullName>X</FullName><Balance>NaN</Balance></CustomerRet>"));
        QTest::newRow("credit limit INF")
            << listRs(QStringLiteral("CustomerQueryRs"),
                      QStringLiteral("<CustomerRet><FullName>X</FullName><CreditLimit>INF</CreditLimit></CustomerRet>"));
    }
    // The refusal names the field.
    void unusableNumberNamesTheField()
    {
        TestSupport::DialogRecorder boxes;
        QVERIFY(!ParseQueryResponse(listRs(QStringLiteral("CustomerQueryRs"),
                                           QStringLiteral("<CustomerRet><FullName>X</FullName><Balance>NaN</Balance>"
                                                          "</CustomerRet>")),
                                    0));
        QCOMPARE(boxes.requests().size(), 1);
        QVERIFY2(boxes.texts().first().contains(QStringLiteral("The field Balance of the answer holds NaN")),
                 qPrintable(boxes.texts().first()));
        QCOMPARE(colCustomers.count(), 0);
    }
    // Each text must be refused with one box and leave the collections as they were. This differs
    // from a bad status, which can come after the old records have been dropped.
    void malformedKeepsCollections()
    {
        QFETCH(QString, text);
        // The stored customer is Acme while the rows use X, so the key list at the end shows both
        // a wrongly cleared collection and a record that slipped in.
        QVERIFY(ParseQueryResponse(listRs(QStringLiteral("CustomerQueryRs"), acme), 0));
        TestSupport::DialogRecorder boxes;
        QVERIFY(!ParseQueryResponse(text, 0));
        QCOMPARE(boxes.requests().size(), 1);
        QVERIFY2(boxes.texts().first().startsWith(QStringLiteral("loadXML failed, reason: ")),
                 qPrintable(boxes.texts().first()));
        // The fixed prefix is 24 characters long, the final space included, so a longer text means
        // that a reason really follows it.
        QVERIFY(boxes.texts().first().size() > 24);
        QCOMPARE(boxes.requests().first().title, QStringLiteral("Error"));
        QCOMPARE(boxes.requests().first().icon, int(Dialogs::Exclamation));
        QCOMPARE(keysOf(colCustomers), QStringList{QStringLiteral("Acme")});
    }

    void kindWithoutAnswerIsAnError_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("9") << 9;
        QTest::newRow("27") << 27;
        QTest::newRow("5") << 5;
        QTest::newRow("negative") << -1;
    }
    // The answer is well formed with status 0, so the kind alone causes the refusal. The customer
    // loaded first must survive it, with -1 as with the unused numbers.
    void kindWithoutAnswerIsAnError()
    {
        QFETCH(int, kind);
        QVERIFY(ParseQueryResponse(listRs(QStringLiteral("CustomerQueryRs"), acme), 0));
        TestSupport::DialogRecorder boxes;
        QVERIFY(!ParseQueryResponse(listRs(QStringLiteral("InvoiceQueryRs"), QString()), kind));
        QCOMPARE(boxes.requests().size(), 1);
        QCOMPARE(boxes.requests().first().title, QStringLiteral("Error"));
        QCOMPARE(colCustomers.count(), 1);
    }

    // An answer without the element the query asks for is a failure, not an empty list.
    void missingResponseElement()
    {
        QVERIFY(ParseQueryResponse(listRs(QStringLiteral("CustomerQueryRs"), acme), 0));
        TestSupport::DialogRecorder boxes;
        // The answer is a valid one for vendors, but kind 0 asks for customers. Without this
        // refusal the customers would be emptied as if the package had none.
        QVERIFY(!ParseQueryResponse(listRs(QStringLiteral("VendorQueryRs"), QString()), 0));
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("The answer of the accounting package holds no "
                                                           "CustomerQueryRs, so nothing was read.")});
        QCOMPARE(colCustomers.count(), 1);
    }

    // "acme" and "Acme" are the same key because case is ignored, so the second record stops the
    // parse. Unlike an unreadable answer, this leaves the records read so far: Acme stays and Zed
    // is never reached.
    void duplicateKeyStopsTheParse()
    {
        TestSupport::DialogRecorder boxes;
        QVERIFY(!ParseQueryResponse(listRs(QStringLiteral("CustomerQueryRs"),
                                       acme + QStringLiteral("<CustomerRet><FullName>acme</FullName></CustomerRet>"
                                                             "<CustomerRet><FullName>Zed</FullName></CustomerRet>")),
                                    0));
        QCOMPARE(boxes.requests().size(), 1);
        QCOMPARE(boxes.requests().first().title, QStringLiteral("Error"));
        // The box quotes the key as the second record spells it, which helps to find that record.
        QVERIFY(boxes.texts().first().contains(QStringLiteral("\"acme\"")));
        // What came before stays; nothing after is read.
        QCOMPARE(keysOf(colCustomers), QStringList{QStringLiteral("Acme")});
    }

    // The leaf is what follows the last colon: "A:B:C" gives "C", and a name without a colon is
    // its own leaf. A trailing colon leaves nothing after it, so the result is empty and not
    // "Cabinets".
    void leafName_data()
    {
        QTest::addColumn<QString>("full");
        QTest::addColumn<QString>("leaf");
        QTest::newRow("two levels") << QStringLiteral("Cabinets:Drawer") << QStringLiteral("Drawer");
        QTest::newRow("trailing colon") << QStringLiteral("Cabinets:") << QString();
        QTest::newRow("no colon") << QStringLiteral("Cabinets") << QStringLiteral("Cabinets");
        QTest::newRow("three levels") << QStringLiteral("A:B:C") << QStringLiteral("C");
        QTest::newRow("empty") << QString() << QString();
    }
    void leafName()
    {
        QFETCH(QString, full);
        QFETCH(QString, leaf);
        // QString compares null and empty as equal, so the rows that expect QString() accept
        // either.
        QCOMPARE(LeafName(full), leaf);
    }

    void uniqueCollectionKey()
    {
        KeyedCollection<InvoiceItem> lines;
        // A key that is still free comes back unchanged. The function only proposes a key; adding
        // the entry under it is left to the caller.
        QCOMPARE(UniqueCollectionKey(lines, QStringLiteral("L-1")), QStringLiteral("L-1"));
        lines.add(std::make_shared<InvoiceItem>(), QStringLiteral("L-1"));
        const QString second = UniqueCollectionKey(lines, QStringLiteral("L-1"));
        QVERIFY(second.startsWith(QStringLiteral("L-1")));
        bool ok = false;
        // Skips the three characters of "L-1" to read the suffix as a number. It is drawn at
        // random, so only its range of 0 to 1000 can be checked, not its value.
        const int n = second.mid(3).toInt(&ok);
        QVERIFY(ok && n >= 0 && n <= 1000);
        QVERIFY(!lines.contains(second));

        // With every suffix from 0 to 1000 taken, the search still ends.
        for (int i = 0; i <= 1000; ++i)
            lines.add(std::make_shared<InvoiceItem>(), QStringLiteral("L-1") + QString::number(i));
        // The source passed in returns the same number on every call, so drawing again could never
        // find a free key. The search must leave the random range: the suffix 1001, the first
        // number beyond it, gives "L-11001".
        const QString last = UniqueCollectionKey(lines, QStringLiteral("L-1"), [] { return 0.25; });
        QCOMPARE(last, QStringLiteral("L-11001"));
        QVERIFY(!lines.contains(last));
    }
};

// The class is declared in a .cpp file, so the moc output has to be included below it. That output
// holds the meta-object through which QtTest finds the slots.
TRO_TEST_GUILESS_MAIN(TestListRecords)
#include "tst_listrecords.moc"
