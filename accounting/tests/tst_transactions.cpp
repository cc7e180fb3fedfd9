// Reading documents with their lines: sales documents with plain lines and
// line groups, purchase orders (their groups under both names), bills, item
// receipts and inventory adjustments with their groups; the amount,
// value-difference and rate-percent rules; keys made unique; the fallback key
// of a sales document without TxnID.
#include "accounting/modQuickBooks.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QtTest>

using namespace modQuickBooks;

namespace {

// The element name fills both the opening and the closing tag. Both arguments go in with one arg
// call, so a percent sign inside the records is not taken for a further place marker. Status code
// 0 makes the response a successful one and leaves the records as the thing under test.
QString txnRs(const QString &element, const QString &records)
{
    return QStringLiteral("<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs><%1 requestID=\"0\" statusCode=\"0\" "
                          "statusSeverity=\"Info\" statusMessage=\"Status OK\">%2</%1></QBXMLMsgsRs></QBXML>")
        .arg(element, records);
}

// One line as "TxnLineID|InvoiceID|ItemType|ItemID|ItemName|Desc|Quantity|Rate|Amount".
QString describe(const InvoiceItem &l)
{
    // Empty fields stay visible as nothing between two bars, so a value that lands in the wrong
    // field fails the comparison. "L-2|T-1||||Freight|1|50|50" has no item type, item id or item
    // name.
    return QStringList{l.TxnLineID, l.InvoiceID, l.ItemType, l.ItemID, l.ItemName, l.Desc, l.Quantity, l.Rate, l.Amount}
        .join(QLatin1Char('|'));
}
QString describe(const BillItem &l)
{
    // The places are the same as for a sales line, with BillID as the parent key in second place,
    // so the expected strings of both line types read alike.
    return QStringList{l.TxnLineID, l.BillID, l.ItemType, l.ItemID, l.ItemName, l.Desc, l.Quantity, l.Rate, l.Amount}
        .join(QLatin1Char('|'));
}
// Walks the collection in its own order, so comparing the result checks the number and the
// sequence of the lines as well as their fields. The element type picks the matching describe
// overload.
template <class T>
QStringList describeAll(const KeyedCollection<T> &lines)
{
    QStringList out;
    for (const auto &l : lines)
        out << describe(*l);
    return out;
}

// %1 is the group element and %2 the component element, so one text serves every document kind.
// The figures agree: 4 x 9 = 36 and 63 x 1 = 63 add up to the total of 99. The group's own
// quantity of 2 takes no part in that sum.
const QString kitGroup = QStringLiteral(
    "<%1><TxnLineID>7-G</TxnLineID><ItemGroupRef><ListID>G-1</ListID><FullName>Kits:Kit</FullName></ItemGroupRef>"
    "<Desc>Kit</Desc><Quantity>2</Quantity><IsPrintItemsInGroup>false</IsPrintItemsInGroup>"
    "<TotalAmount>99</TotalAmount>"
    "<%2><TxnLineID>7-A</TxnLineID><ItemRef><ListID>I-1</ListID><FullName>Hardware:Hinges</FullName></ItemRef>"
    "<Desc>Hinge</Desc><Quantity>4</Quantity><Rate>9</Rate><Amount>36</Amount></%2>"
    "<%2><TxnLineID>7-B</TxnLineID><ItemRef><ListID>I-2</ListID><FullName>Screw</FullName></ItemRef>"
    "<Desc>Screw</Desc><Quantity>63</Quantity><Rate>1</Rate><Amount>63</Amount></%2></%1>");

}

// Each test hands a response text and a request-kind number to ParseQueryResponse and then reads
// the global collections it filled. Sales documents and their lines, purchase orders and their
// lines, and bill-like documents and their lines have separate collections, so a test also shows
// where a kind is filed.
class TestTransactions : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // QtTest calls init before each test function and each data row. The parsed records are
        // global, so without the reset a check such as the empty colSalesDocs in purchaseOrder
        // would depend on which test ran before.
        Collections = QbCollections{};
        // Two tests install a fixed random source; the empty function takes it away again so that
        // it does not reach the next test.
        setRandomSource({});
    }
    // Covers the case where the last test run installed a source, since no further init follows
    // it.
    void cleanupTestCase() { setRandomSource({}); }

    void invoiceWithLines()
    {
        QVERIFY(ParseQueryResponse(
            txnRs(QStringLiteral("InvoiceQueryRs"),
               QStringLiteral("<InvoiceRet><TxnID>T-1</TxnID><RefNumber>1001</RefNumber><TxnDate>2015-06-03</TxnDate>"
                              "<CustomerRef><ListID>C-1</ListID><FullName>Acme</FullName></CustomerRef>"
                              "<ShipMethodRef><FullName>UPS</FullName></ShipMethodRef><Memo>Thanks</Memo>"
                              "<BillAddress><Addr1>1 Main St</Addr1></BillAddress><ShipAddress><City>Peoria</City>"
                              "</ShipAddress><Subtotal>150.00</Subtotal><BalanceRemaining>150.00</BalanceRemaining>"
                              "<CustomerMsgRef><FullName>Thank you</FullName></CustomerMsgRef>"
                              "<InvoiceLineRet><TxnLineID>L-1</TxnLineID><ItemRef><ListID>I-1</ListID>"
                              "<FullName>Hardware:Hinges</FullName></ItemRef><Desc>Hinge</Desc><Quantity>10</Quantity>"
                              "<Rate>10</Rate><Amount>100</Amount><SalesTaxCodeRef><FullName>Tax</FullName>"
                              "</SalesTaxCodeRef></InvoiceLineRet>"
                              "<InvoiceLineRet><TxnLineID>L-2</TxnLineID><Desc>Freight</Desc><Amount>50</Amount>"
                              "</InvoiceLineRet></InvoiceRet>")),
            8));
        // The count is checked before the lookup by key, which shows that the document is filed
        // under its TxnID.
        QCOMPARE(colSalesDocs.count(), 1);
        const auto doc = colSalesDocs.value(QStringLiteral("T-1"));
        QCOMPARE(doc->RefNumber, QStringLiteral("1001"));
        QCOMPARE(doc->CustomerRef_FullName, QStringLiteral("Acme"));
        QCOMPARE(doc->ShipMethodRef_FullName, QStringLiteral("UPS"));
        QCOMPARE(doc->Invoice_Memo, QStringLiteral("Thanks"));
        QCOMPARE(doc->BillAddress_Addr1, QStringLiteral("1 Main St"));
        QCOMPARE(doc->ShipAddress_City, QStringLiteral("Peoria"));
        QCOMPARE(doc->CustomerMsgRef_FullName, QStringLiteral("Thank you"));
        // The item name is the part after the colon, "Hinges" from "Hardware:Hinges". The first
        // line keeps quantity, rate and amount as sent. Both lines carry the document's TxnID as
        // InvoiceID, which is what ties them to it.
        QCOMPARE(describeAll(colSalesDocLines),
                 QStringList({QStringLiteral("L-1|T-1||I-1|Hinges|Hinge|10|10|100"),
                              // Amount alone: one of it at that rate.
                              QStringLiteral("L-2|T-1||||Freight|1|50|50")}));
        QCOMPARE(colSalesDocLines.at(0)->SalesTaxCodeRef_FullName, QStringLiteral("Tax"));
    }

    void salesLineGroup_data()
    {
        // The element names are built from the kind text, so it must be spelled as in the
        // response: "SalesOrder" gives SalesOrderQueryRs, SalesOrderRet and
        // SalesOrderLineGroupRet. The four rows share one expected result because these kinds all
        // fill the sales collections.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("queryKind");
        QTest::newRow("invoice") << QStringLiteral("Invoice") << 8;
        QTest::newRow("sales order") << QStringLiteral("SalesOrder") << 25;
        QTest::newRow("estimate") << QStringLiteral("Estimate") << 32;
        QTest::newRow("sales receipt") << QStringLiteral("SalesReceipt") << 44;
    }
    void salesLineGroup()
    {
        QFETCH(QString, kind);
        QFETCH(int, queryKind);
        const QString group = kitGroup.arg(kind + QStringLiteral("LineGroupRet"), kind + QStringLiteral("LineRet"));
        QVERIFY(ParseQueryResponse(txnRs(kind + QStringLiteral("QueryRs"),
                                      QStringLiteral("<%1Ret><TxnID>T-7</TxnID>%2</%1Ret>").arg(kind, group)),
                                   queryKind));
        // One group becomes four lines. The header has type 7 and the quantity but no rate or
        // amount, the two components follow with an empty type, and the closing line has the
        // header's id plus ":F", type 77 and the total as one piece at 99. The amounts that add up
        // are thus not counted on the header.
        QCOMPARE(describeAll(colSalesDocLines),
                 QStringList({QStringLiteral("7-G|T-7|7|G-1|Kit||2||"), QStringLiteral("7-A|T-7||I-1|Hinges|Hinge|4|9|36"),
                              QStringLiteral("7-B|T-7||I-2|Screw|Screw|63|1|63"),
                              QStringLiteral("7-G:F|T-7|77|||Kit|1|99|99")}));
        // The flag stands on the group element and is kept on the header line, which comes first.
        QCOMPARE(colSalesDocLines.at(0)->IsPrintItemsInGroup, QStringLiteral("false"));
    }

    void groupWithoutComponents()
    {
        QVERIFY(ParseQueryResponse(
            txnRs(QStringLiteral("InvoiceQueryRs"),
               QStringLiteral("<InvoiceRet><TxnID>T-8</TxnID><InvoiceLineGroupRet><TxnLineID>E</TxnLineID>"
                              "<Desc>Empty</Desc><TotalAmount>0.00</TotalAmount></InvoiceLineGroupRet></InvoiceRet>")),
            8));
        // Header and closing line appear even with nothing between them. The total stays the text
        // "0.00": it is neither shortened to 0 nor taken for a missing amount. The description
        // goes to the closing line and leaves the header's empty.
        QCOMPARE(describeAll(colSalesDocLines), QStringList({QStringLiteral("E|T-8|7||||||"),
                                                             QStringLiteral("E:F|T-8|77|||Empty|1|0.00|0.00")}));
    }

    // RatePercent marks purchase-order lines and group components, not plain sales lines.
    void ratePercent_data()
    {
        QTest::addColumn<QString>("response");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("ratePercent");
        // The line has neither Rate nor Amount, so a 10 in the rate place of the result can have
        // come from RatePercent alone.
        const QString line = QStringLiteral("<%1><TxnLineID>P</TxnLineID><Desc>Disc</Desc><RatePercent>10</RatePercent>"
                                            "</%1>");
        // On a plain sales line the percentage stays in its own field, and type, quantity and rate
        // remain empty.
        QTest::newRow("plain invoice line")
            << txnRs(QStringLiteral("InvoiceQueryRs"),
                  QStringLiteral("<InvoiceRet><TxnID>T</TxnID>%1</InvoiceRet>").arg(line.arg(QStringLiteral("InvoiceLineRet"))))
            << 8 << QStringLiteral("P|T||||Disc|||") << QStringLiteral("10");
        // Here the line gets type 100, the description gains two spaces and a percent sign, and
        // the 10 moves to Rate while RatePercent is left empty. Quantity and amount stay empty
        // too.
        QTest::newRow("purchase-order line")
            << txnRs(QStringLiteral("PurchaseOrderQueryRs"),
                  QStringLiteral("<PurchaseOrderRet><TxnID>T</TxnID>%1</PurchaseOrderRet>")
                      .arg(line.arg(QStringLiteral("PurchaseOrderLineRet"))))
            << 22 << QStringLiteral("P|T|100|||Disc  %||10|") << QString();
        // The same InvoiceLineRet element as in the first row, but inside a group, gives the
        // purchase-order result. The place of the element decides, not its name.
        QTest::newRow("group component")
            << txnRs(QStringLiteral("InvoiceQueryRs"),
                  QStringLiteral("<InvoiceRet><TxnID>T</TxnID><InvoiceLineGroupRet><TxnLineID>G</TxnLineID>%1"
                                 "</InvoiceLineGroupRet></InvoiceRet>")
                      .arg(line.arg(QStringLiteral("InvoiceLineRet"))))
            << 8 << QStringLiteral("P|T|100|||Disc  %||10|") << QString();
    }
    void ratePercent()
    {
        QFETCH(QString, response);
        QFETCH(int, kind);
        QFETCH(QString, line);
        QFETCH(QString, ratePercent);
        QVERIFY(ParseQueryResponse(response, kind));
        // Kind 22 is the purchase-order request; the other two rows are invoices, whose lines are
        // in the sales collection.
        const auto &lines = kind == 22 ? colPurchaseOrderLines : colSalesDocLines;
        // Looked up by key and not by position, because in the group row the header line G stands
        // before the component P.
        const auto found = lines.value(QStringLiteral("P"));
        QVERIFY(found);
        QCOMPARE(describe(*found), line);
        QCOMPARE(found->RatePercent, ratePercent);
    }

    void purchaseOrder()
    {
        QVERIFY(ParseQueryResponse(
            txnRs(QStringLiteral("PurchaseOrderQueryRs"),
               QStringLiteral("<PurchaseOrderRet><TxnID>P-1</TxnID><RefNumber>PO 7</RefNumber>"
                              "<VendorRef><ListID>V-1</ListID><FullName>Bolt Co</FullName></VendorRef>"
                              "<VendorAddress><Addr1>9 Side Rd</Addr1></VendorAddress>"
                              "<SalesTaxCodeRef><ListID>S-1</ListID><FullName>Non</FullName></SalesTaxCodeRef>"
                              "<ExpectedDate>2015-07-01</ExpectedDate><TotalAmount>120</TotalAmount>"
                              "<VendorMsg>Rush</VendorMsg>"
                              "<PurchaseOrderLineRet><TxnLineID>PL-1</TxnLineID><ItemRef><FullName>Parts:Bolt</FullName>"
                              "</ItemRef><Quantity>12</Quantity><Rate>10</Rate><Amount>120</Amount>"
                              "</PurchaseOrderLineRet></PurchaseOrderRet>")),
            22));
        // A purchase order uses the same fields as a sales document. The vendor is found in the
        // customer fields, the vendor's address in the billing address, the expected date in
        // ShipDate and the vendor message in the customer message.
        const auto po = colPurchaseOrders.value(QStringLiteral("P-1"));
        QVERIFY(po);
        // The response's TotalAmount is kept in AppliedAmount, and the field named TotalAmount
        // stays empty. Code that reads the total of a purchase order has to take it from there.
        QCOMPARE(po->AppliedAmount, QStringLiteral("120"));
        QCOMPARE(po->TotalAmount, QString());
        QCOMPARE(po->ShipDate, QStringLiteral("2015-07-01"));
        QCOMPARE(po->CustomerRef_ListID, QStringLiteral("V-1"));
        QCOMPARE(po->CustomerRef_FullName, QStringLiteral("Bolt Co"));
        QCOMPARE(po->BillAddress_Addr1, QStringLiteral("9 Side Rd"));
        QCOMPARE(po->CustomerSalesTaxCodeRef_FullName, QStringLiteral("Non"));
        QCOMPARE(po->CustomerMsgRef_FullName, QStringLiteral("Rush"));
        // The item has no ListID and the line no description, so both places are empty. Quantity
        // 12, rate 10 and amount 120 come through as sent.
        QCOMPARE(describeAll(colPurchaseOrderLines), QStringList{QStringLiteral("PL-1|P-1|||Bolt||12|10|120")});
        // Purchase orders have their own collection and must not turn up among the sales
        // documents.
        QVERIFY(colSalesDocs.isEmpty());
    }

    // Purchase-order groups are read into group, component and closing lines
    // under the package's own element names and the invoice names alike.
    void purchaseOrderGroups_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("component");
        QTest::newRow("purchase-order names") << QStringLiteral("PurchaseOrderLineGroupRet")
                                              << QStringLiteral("PurchaseOrderLineRet");
        QTest::newRow("invoice names") << QStringLiteral("InvoiceLineGroupRet") << QStringLiteral("InvoiceLineRet");
    }
    void purchaseOrderGroups()
    {
        QFETCH(QString, group);
        QFETCH(QString, component);
        QVERIFY(ParseQueryResponse(txnRs(QStringLiteral("PurchaseOrderQueryRs"),
                                      QStringLiteral("<PurchaseOrderRet><TxnID>P-2</TxnID>%1</PurchaseOrderRet>")
                                          .arg(kitGroup.arg(group, component))),
                                   22));
        // Both data rows expect the same four lines as a sales group, with P-2 as the parent.
        // Changing one set of element names in the parser must not change this result for the
        // other.
        QCOMPARE(describeAll(colPurchaseOrderLines),
                 QStringList({QStringLiteral("7-G|P-2|7|G-1|Kit||2||"), QStringLiteral("7-A|P-2||I-1|Hinges|Hinge|4|9|36"),
                              QStringLiteral("7-B|P-2||I-2|Screw|Screw|63|1|63"),
                              QStringLiteral("7-G:F|P-2|77|||Kit|1|99|99")}));
    }

    void inventoryAdjustment_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("line");
        // An adjustment line has no rate of its own: it is the value difference divided by the
        // quantity difference, 10 / 4 = 2.5. The value difference itself becomes the amount.
        QTest::newRow("rate from the value") << QStringLiteral("4") << QStringLiteral("10")
                                             << QStringLiteral("A|J|||||4|2.5|10");
        // With a quantity of 0 there is no division. The rate stays empty, while the quantity and
        // the amount are kept.
        QTest::newRow("no quantity change") << QStringLiteral("0") << QStringLiteral("10")
                                            << QStringLiteral("A|J|||||0||10");
        // 10 / 3 does not end, so the expected text also fixes how many digits the rate is written
        // with.
        QTest::newRow("a third") << QStringLiteral("3") << QStringLiteral("10")
                                 << QStringLiteral("A|J|||||3|3.33333333333333|10");
        // Two negative differences give a positive rate, -5.5 / -2 = 2.75, and the amount keeps
        // its sign.
        QTest::newRow("negative") << QStringLiteral("-2") << QStringLiteral("-5.5")
                                  << QStringLiteral("A|J|||||-2|2.75|-5.5");
        // A quantity that cannot be read as a number is kept as text and gives no rate; the parse
        // still succeeds.
        QTest::newRow("not a number") << QStringLiteral("x") << QStringLiteral("10") << QStringLiteral("A|J|||||x||10");
    }
    void inventoryAdjustment()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, value);
        QFETCH(QString, line);
        QVERIFY(ParseQueryResponse(
            txnRs(QStringLiteral("InventoryAdjustmentQueryRs"),
               QStringLiteral("<InventoryAdjustmentRet><TxnID>J</TxnID><AccountRef><FullName>Shrinkage</FullName>"
                              "</AccountRef><InventoryAdjustmentLineRet><TxnLineID>A</TxnLineID>"
                              "<QuantityDifference>%1</QuantityDifference><ValueDifference>%2</ValueDifference>"
                              "</InventoryAdjustmentLineRet></InventoryAdjustmentRet>")
                   .arg(quantity, value)),
            40));
        // Adjustments are filed with the bills under their TxnID, and the adjustment's account
        // takes the place of the account field.
        QCOMPARE(colBills.value(QStringLiteral("J"))->ARAccountRef_FullName, QStringLiteral("Shrinkage"));
        QCOMPARE(describeAll(colBillLines), QStringList{line});
    }

    void billAndItemReceipt()
    {
        QVERIFY(ParseQueryResponse(
            txnRs(QStringLiteral("BillQueryRs"),
               QStringLiteral("<BillRet><TxnID>B-1</TxnID><VendorRef><ListID>V-1</ListID><FullName>Bolt Co</FullName>"
                              "</VendorRef><APAccountRef><FullName>Payables</FullName></APAccountRef>"
                              "<Tax1Total>5.00</Tax1Total><Tax2Total>2.50</Tax2Total><AmountDue>57.50</AmountDue>"
                              "<TotalAmount>57.50</TotalAmount><Memo>Inv 88</Memo>"
                              "<ItemLineRet><TxnLineID>BL</TxnLineID><ItemRef><FullName>Parts:Bolt</FullName></ItemRef>"
                              "<Desc>Bolt</Desc><Quantity>10</Quantity><Cost>5</Cost><Amount>50</Amount>"
                              "<CustomerRef><FullName>Acme</FullName></CustomerRef></ItemLineRet></BillRet>")),
            20));
        const auto bill = colBills.value(QStringLiteral("B-1"));
        // The two tax totals go to fields with other names: the first to SalesTaxTotal and the
        // second to SalesTaxPercentage, which here holds the amount 2.50 and not a rate.
        QCOMPARE(bill->SalesTaxTotal, QStringLiteral("5.00"));
        QCOMPARE(bill->SalesTaxPercentage, QStringLiteral("2.50"));
        QCOMPARE(bill->AppliedAmount, QStringLiteral("57.50"));
        QCOMPARE(bill->TotalAmount, QStringLiteral("57.50"));
        QCOMPARE(bill->ARAccountRef_FullName, QStringLiteral("Payables"));
        // On the bill the customer fields hold the vendor. On the line they hold the line's own
        // customer, so the same field name means different parties at the two levels.
        QCOMPARE(bill->CustomerRef_FullName, QStringLiteral("Bolt Co"));
        QCOMPARE(bill->Invoice_Memo, QStringLiteral("Inv 88"));
        // A bill line sends its unit price as Cost, which is kept as Rate: 10 at 5 makes 50.
        QCOMPARE(describeAll(colBillLines), QStringList{QStringLiteral("BL|B-1|||Bolt|Bolt|10|5|50")});
        QCOMPARE(colBillLines.at(0)->CustomerRef_FullName, QStringLiteral("Acme"));
    }

    // A receipt's group takes its line id from the group item and the lines read so far.
    void itemReceiptGroup()
    {
        QVERIFY(ParseQueryResponse(
            txnRs(QStringLiteral("ItemReceiptQueryRs"),
               QStringLiteral("<ItemReceiptRet><TxnID>R-1</TxnID>"
                              "<ItemLineRet><TxnLineID>X</TxnLineID><Amount>5</Amount></ItemLineRet>"
                              "<ItemGroupLineRet><TxnLineID>GL</TxnLineID><ItemGroupRef><ListID>G-1</ListID>"
                              "<FullName>Kits:Kit</FullName></ItemGroupRef><Desc>Kit</Desc><Quantity>1</Quantity>"
                              "<TotalAmount>30</TotalAmount>"
                              "<ItemLineRet><TxnLineID>C1</TxnLineID><ItemRef><FullName>A:Bolt</FullName></ItemRef>"
                              "<Quantity>2</Quantity><Cost>10</Cost><Amount>20</Amount></ItemLineRet>"
                              "<ItemLineRet><TxnLineID>C2</TxnLineID><ItemGroupRef><FullName>Ignored</FullName>"
                              "</ItemGroupRef><TotalAmount>10</TotalAmount></ItemLineRet>"
                              "</ItemGroupLineRet></ItemReceiptRet>")),
            36));
        // The group's id is its ListID "G-1" followed by 1, the number of lines read before it,
        // which gives "G-11"; the "GL" sent as TxnLineID is not used. The line X has an amount
        // alone and so becomes one piece at 5.
        QCOMPARE(describeAll(colBillLines),
                 QStringList({QStringLiteral("X|R-1|||||1|5|5"), QStringLiteral("G-11|R-1|7|G-1|Kit||1||"),
                              QStringLiteral("C1|R-1|||Bolt||2|10|20"),
                              // In a group only Amount and ItemRef count.
                              QStringLiteral("C2|R-1|||||||"), QStringLiteral("G-11:F|R-1|77|||Kit|1|30|30")}));
    }

    // Repeated line ids never stop a parse: the later lines get new keys.
    void repeatedLineIdsAreMadeUnique()
    {
        // A source that returns the same number each time makes the new key predictable: 0.042 x
        // 1000 = 42 is appended to "L".
        setRandomSource([] { return 0.042; });
        QVERIFY(ParseQueryResponse(
            txnRs(QStringLiteral("InvoiceQueryRs"),
               QStringLiteral("<InvoiceRet><TxnID>T</TxnID><InvoiceLineRet><TxnLineID>L</TxnLineID></InvoiceLineRet>"
                              "<InvoiceLineRet><TxnLineID>L</TxnLineID></InvoiceLineRet>"
                              "<InvoiceLineRet><TxnLineID>L</TxnLineID></InvoiceLineRet></InvoiceRet>")),
            8));
        QCOMPARE(colSalesDocLines.count(), 3);
        QCOMPARE(colSalesDocLines.keyAt(0), QStringLiteral("L"));
        QCOMPARE(colSalesDocLines.keyAt(1), QStringLiteral("L42"));
        // The new key is also written into the line, so key and TxnLineID stay equal after the
        // change.
        QCOMPARE(colSalesDocLines.at(1)->TxnLineID, QStringLiteral("L42"));
        // The fixed source offers 42 again for the third line, where "L42" is already taken. The
        // test asks for another key but does not lay down which.
        QVERIFY(colSalesDocLines.keyAt(2) != QStringLiteral("L42"));
    }

    void salesDocumentWithoutTxnId()
    {
        // The replacement key is the random number times 1000, so 0.7055475 gives "705.5475" with
        // its decimals.
        setRandomSource([] { return 0.7055475; });
        QVERIFY(ParseQueryResponse(
            txnRs(QStringLiteral("SalesReceiptQueryRs"),
               QStringLiteral("<SalesReceiptRet><RefNumber>9</RefNumber><SalesReceiptLineRet><TxnLineID>S</TxnLineID>"
                              "</SalesReceiptLineRet></SalesReceiptRet>")),
            44));
        QCOMPARE(colSalesDocs.keyAt(0), QStringLiteral("705.5475"));
        QCOMPARE(colSalesDocs.at(0)->TxnID, QStringLiteral("705.5475"));
        // The made-up key goes to the document only. Its line keeps an empty InvoiceID, so the two
        // cannot be joined by key in this case.
        QCOMPARE(colSalesDocLines.at(0)->InvoiceID, QString());
    }

    void duplicateDocumentStopsTheParse()
    {
        // Records the message boxes, so that the test can count them after the parse.
        TestSupport::DialogRecorder boxes;
        QVERIFY(!ParseQueryResponse(
            txnRs(QStringLiteral("BillQueryRs"),
               QStringLiteral("<BillRet><TxnID>B</TxnID></BillRet><BillRet><TxnID>B</TxnID><ItemLineRet>"
                              "<TxnLineID>kept</TxnLineID></ItemLineRet></BillRet><BillRet><TxnID>C</TxnID></BillRet>")),
            20));
        // One box for the refused second bill. The first bill B stays, and bill C after it is not
        // stored because the parse has stopped.
        QCOMPARE(boxes.requests().size(), 1);
        QCOMPARE(colBills.count(), 1);
        // The lines of the refused document were read before it.
        QCOMPARE(colBillLines.count(), 1);
    }

    void documentKindsReplaceTheirCollections()
    {
        const QString invoice = txnRs(QStringLiteral("InvoiceQueryRs"),
                                   QStringLiteral("<InvoiceRet><TxnID>T-1</TxnID></InvoiceRet>"));
        QVERIFY(ParseQueryResponse(invoice, 8));
        // Kind 19 is accepted for bills as 20 is in the other tests, and kind 30 below for
        // estimates as well as 32.
        QVERIFY(ParseQueryResponse(txnRs(QStringLiteral("BillQueryRs"), QStringLiteral("<BillRet><TxnID>B</TxnID></BillRet>")),
                                   19));
        // Reading bills leaves the invoice in place, because the two families have separate
        // collections.
        QCOMPARE(colSalesDocs.count(), 1);
        QVERIFY(ParseQueryResponse(txnRs(QStringLiteral("EstimateQueryRs"),
                                      QStringLiteral("<EstimateRet><TxnID>E-1</TxnID></EstimateRet>")),
                                   30));
        // The estimate takes the place of the invoice T-1 and is not added to it: all sales kinds
        // share one collection, and a new response starts it afresh. The bill read in between is
        // untouched.
        QCOMPARE(colSalesDocs.keyAt(0), QStringLiteral("E-1"));
        QCOMPARE(colSalesDocs.count(), 1);
        QCOMPARE(colBills.count(), 1);
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it, as the next line does.
TRO_TEST_GUILESS_MAIN(TestTransactions)
#include "tst_transactions.moc"
