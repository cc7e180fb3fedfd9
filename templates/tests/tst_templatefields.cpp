/*
 * Checks the catalogue that tells, for each kind of document, which fields its four lists offer. A
 * test loads a kind, picks a list by name through a pointer to member and compares entries by
 * position, from the blank entry 0 up to TemplateFieldList::UpperBound. Positions are part of what
 * is tested, so an entry inserted in the middle of a list breaks the expectations for those after
 * it. Most tests work on a catalogue of their own from loaded(); laterLoadLeavesNothingOfEarlier()
 * uses the shared one behind TemplateFieldCatalogue::current().
 */
#include "templates/catalogue/TemplateFields.h"
#include "testsupport/TestMain.h"

#include <QtTest>

// The template field catalogue: the size of every kind's four lists, the
// blank entries around them, the kinds that share a catalogue and where they
// differ, and single entries at the block edges and where a caption is
// spelled unusually (a trailing blank, a repeated field).

namespace {

using ListOf = TemplateFieldList TemplateFieldCatalogue::*;

// Turns the list names used in the test data into pointers to members, so one loop can serve all
// four lists of any catalogue. Every name other than the first three gives the footer, so a new
// list name needs a branch of its own here.
ListOf listNamed(const QString &name)
{
    if (name == "head")
        return &TemplateFieldCatalogue::HeadFields;
    if (name == "itemhead")
        return &TemplateFieldCatalogue::ItemHeadFields;
    if (name == "item")
        return &TemplateFieldCatalogue::ItemFields;
    return &TemplateFieldCatalogue::FooterFields;
}

// The order matters: sizes() pairs these names by index with the four counts of a data row, and
// differences() reports in this order, which the expected lists follow.
const QStringList ListNames = {"head", "itemhead", "item", "footer"};

// The positions where two catalogues differ, as "list position".
QStringList differences(const TemplateFieldCatalogue &a, const TemplateFieldCatalogue &b)
{
    QStringList out;
    for (const QString &name : ListNames) {
        const ListOf list = listNamed(name);
        for (int i = 0; i <= TemplateFieldList::UpperBound; ++i)
            if (!((a.*list).at(i) == (b.*list).at(i)))
                out << QStringLiteral("%1 %2").arg(name).arg(i);
    }
    return out;
}

// The result of load() is dropped on purpose: for an unknown kind the caller gets a catalogue with
// four blank lists.
TemplateFieldCatalogue loaded(const QString &kind)
{
    TemplateFieldCatalogue c;
    c.load(kind);
    return c;
}

} // namespace

class tst_TemplateFields : public QObject
{
    Q_OBJECT

private slots:
    void sizes_data();
    void sizes();
    void laterLoadLeavesNothingOfEarlier();
    void sharedCatalogues_data();
    void sharedCatalogues();
    void entries_data();
    void entries();
    void entryPrinting_data();
    void entryPrinting();
    void designerLists();
    void alignmentValues();
};

// Kinds are matched exactly: another case, a trailing blank or an added letter gives four zeros,
// as for a kind that does not exist. An added entry changes the count here for each kind that
// shares the list, for example all four sales kinds for the 54 head entries.
void tst_TemplateFields::sizes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<int>>("counts"); // head, item head, item, footer
    QTest::newRow("Invoice") << "Invoice" << QList<int>{54, 7, 19, 50};
    QTest::newRow("Order") << "Order" << QList<int>{54, 7, 19, 50};
    QTest::newRow("Estimate") << "Estimate" << QList<int>{54, 7, 19, 50};
    QTest::newRow("SaleReceipt") << "SaleReceipt" << QList<int>{54, 7, 19, 50};
    QTest::newRow("Invoicem") << "Invoicem" << QList<int>{20, 9, 12, 22};
    QTest::newRow("WorkOrder") << "WorkOrder" << QList<int>{23, 3, 16, 22};
    QTest::newRow("Transfer") << "Transfer" << QList<int>{20, 3, 16, 21};
    QTest::newRow("POrder") << "POrder" << QList<int>{49, 7, 16, 38};
    QTest::newRow("Receiver") << "Receiver" << QList<int>{44, 7, 18, 35};
    QTest::newRow("Adjustment") << "Adjustment" << QList<int>{44, 7, 18, 35};
    QTest::newRow("Payment") << "Payment" << QList<int>{22, 7, 6, 16};
    QTest::newRow("PaymentVen") << "PaymentVen" << QList<int>{22, 7, 6, 16};
    QTest::newRow("CustomerRMA") << "CustomerRMA" << QList<int>{28, 7, 7, 27};
    // A known kind may leave some lists blank. Here the item head has 0 entries while load() must
    // still report success, because the other lists are filled.
    QTest::newRow("Customer statement") << "Customer statement" << QList<int>{28, 0, 7, 3};
    QTest::newRow("Customer") << "Customer" << QList<int>{0, 0, 0, 34};
    QTest::newRow("CustomerLabel") << "CustomerLabel" << QList<int>{0, 0, 0, 34};
    QTest::newRow("Vendor") << "Vendor" << QList<int>{0, 0, 0, 34};
    QTest::newRow("VendorLabel") << "VendorLabel" << QList<int>{0, 0, 0, 34};
    QTest::newRow("Product") << "Product" << QList<int>{0, 0, 0, 16};
    QTest::newRow("lower case") << "invoice" << QList<int>{0, 0, 0, 0};
    QTest::newRow("trailing blank") << "Invoice " << QList<int>{0, 0, 0, 0};
    QTest::newRow("sales order with m") << "Orderm" << QList<int>{0, 0, 0, 0};
    QTest::newRow("other payment kind") << "PaymentCredit" << QList<int>{0, 0, 0, 0};
    QTest::newRow("empty") << "" << QList<int>{0, 0, 0, 0};
}

void tst_TemplateFields::sizes()
{
    QFETCH(QString, kind);
    QFETCH(QList<int>, counts);
    TemplateFieldCatalogue c;
    // load() returns true for a known kind and false for an unknown one; four zero counts stand
    // for the unknown case in the data.
    QCOMPARE(c.load(kind), (counts != QList<int>{0, 0, 0, 0}));
    for (int l = 0; l < 4; ++l) {
        const TemplateFieldList &list = c.*listNamed(ListNames[l]);
        // The message names the list and its real count, which a plain comparison of two numbers
        // would not tell.
        QVERIFY2(list.count() == counts[l], qPrintable(QStringLiteral("%1: %2 entries").arg(ListNames[l]).arg(list.count())));
        // Entry 0 blank, entries 1 to n filled without a gap, the rest blank.
        QVERIFY(list.at(0).isBlank());
        // With 54 head entries this checks positions 1 to 54, and the loop further down checks the
        // rest up to the bound. Together with entry 0 they cover the whole list, so count() cannot
        // hide a gap.
        for (int i = 1; i <= counts[l]; ++i) {
            QVERIFY(!list.at(i).caption.trimmed().isEmpty());
            // This check also has to come before the one on the first letter below, since front()
            // must not be called on an empty string. QVERIFY leaves the function when it fails.
            QVERIFY(!list.at(i).fieldId.isEmpty());
            QVERIFY(list.at(i).alignment.isEmpty() || list.at(i).alignment == "1");
            const QString format = list.at(i).format;
            // A format outside this set fails and is printed. The empty format is allowed and
            // belongs to plain text fields and to some right-aligned numbers.
            QVERIFY2(QStringList({"", "DecimalPrice", "DecimalExt", "Long Date", "Short Date", "Time"}).contains(format),
                     qPrintable(format));
            // Prices and amounts are right-aligned.
            if (format.startsWith("Decimal"))
                QCOMPARE(list.at(i).alignment, QStringLiteral("1"));
            // The first letter of a field id must be one of these eight. The comparison is
            // case-sensitive, in line with entryPrinting(), which does not accept a capital source
            // letter.
            QVERIFY(QStringLiteral("abcdpmwq").contains(list.at(i).fieldId.front()));
        }
        for (int i = counts[l] + 1; i <= TemplateFieldList::UpperBound; ++i)
            QVERIFY(list.at(i).isBlank());
    }
}

void tst_TemplateFields::laterLoadLeavesNothingOfEarlier()
{
    // A reference and not a copy: each LoadTemplateFields() call below changes the same object,
    // and c shows the new content at once.
    TemplateFieldCatalogue &c = TemplateFieldCatalogue::current();
    // The longest head list is loaded first, so entries of it would remain visible at 21 to 54 if
    // the shorter Transfer list were written over it without clearing.
    modFunctions::LoadTemplateFields(QStringLiteral("Invoice"));
    QCOMPARE(c.HeadFields.count(), 54);
    modFunctions::LoadTemplateFields(QStringLiteral("Transfer"));
    QCOMPARE(c.HeadFields.count(), 20);
    for (int i = 21; i <= 54; ++i)
        QVERIFY(c.HeadFields.at(i).isBlank());
    // Compares all four lists with a fresh load, not just the head list checked above.
    QVERIFY(c == loaded(QStringLiteral("Transfer")));
    // A kind that is not known must empty the shared catalogue too, and not leave the Transfer
    // fields in place.
    modFunctions::LoadTemplateFields(QStringLiteral("Invoice "));
    QVERIFY(c == TemplateFieldCatalogue());
}

// An empty list of positions means that the two catalogues must be equal throughout. Where
// positions are given the list has to be complete and in order, since it is compared as a whole
// with the result of differences().
void tst_TemplateFields::sharedCatalogues_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QStringList>("differ"); // positions as "list position"
    QTest::newRow("Order and Invoice") << "Order" << "Invoice" << QStringList();
    QTest::newRow("Estimate and Invoice") << "Estimate" << "Invoice" << QStringList();
    // The two positions are those where the sale receipt has captions of its own; head 41, for
    // instance, reads "Change" there and still prints aBalanceDue.
    QTest::newRow("SaleReceipt and Invoice") << "SaleReceipt" << "Invoice" << QStringList{"head 41", "footer 11"};
    QTest::newRow("Receiver and Adjustment") << "Receiver" << "Adjustment" << QStringList();
    QTest::newRow("Customer and CustomerLabel") << "Customer" << "CustomerLabel" << QStringList();
    QTest::newRow("Vendor and VendorLabel") << "Vendor" << "VendorLabel" << QStringList();
    QTest::newRow("Vendor and Customer") << "Vendor" << "Customer" << QStringList{"footer 1", "footer 3", "footer 4", "footer 34"};
    QTest::newRow("PaymentVen and Payment") << "PaymentVen" << "Payment"
        << QStringList{"head 6", "head 7", "head 8", "head 9", "head 10", "head 11", "head 13",
                       "head 22", "footer 6", "footer 7", "footer 9"};
}

void tst_TemplateFields::sharedCatalogues()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QStringList, differ);
    const TemplateFieldCatalogue ca = loaded(a);
    const TemplateFieldCatalogue cb = loaded(b);
    // Once this holds, the loop below goes through exactly the positions where the catalogues
    // really differ.
    QCOMPARE(differences(ca, cb), differ);
    // Where they differ, only the caption does (the vendor label also names
    // its own number column).
    for (const QString &d : differ) {
        // A position such as "footer 11" is split at its blank into the list name and the number.
        // This works because no list name contains a blank.
        const ListOf list = listNamed(d.section(' ', 0, 0));
        const int i = d.section(' ', 1).toInt();
        if (a == "Vendor" && d == "footer 1")
            continue;
        // The entry of the first catalogue gets the caption of the second and must then equal it.
        // That leaves the field id, format and alignment as the parts that have to agree.
        TemplateField x = (ca.*list).at(i);
        x.caption = (cb.*list).at(i).caption;
        QVERIFY2(x == (cb.*list).at(i), qPrintable(d));
    }
}

// Each row gives one entry in full. The picks sit at the ends of blocks and at the last entries,
// where an entry added or lost earlier in the list shifts what is found at the position.
void tst_TemplateFields::entries_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("fieldId");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("alignment");
    // Two entries are captioned "Time" in the sales lists: this one prints the time of aDate,
    // while footer 49 prints aTimeNow. The caption alone therefore does not tell what an entry
    // prints.
    QTest::newRow("sales head: time of the document") << "Invoice" << "head" << 53 << "Time" << "aDate" << "Time" << "";
    QTest::newRow("sales footer: time of printing") << "Invoice" << "footer" << 49 << "Time" << "aTimeNow" << "Time" << "";
    QTest::newRow("sales head: totals block start") << "Invoice" << "head" << 32 << "Discount %" << "aDiscountProc" << "DecimalExt" << "1";
    QTest::newRow("sales head: totals block end") << "Invoice" << "head" << 42 << "Paid" << "pPaidAmount" << "DecimalExt" << "1";
    QTest::newRow("sales head: company block end") << "Invoice" << "head" << 24 << "Our Phone" << "bPhone1" << "" << "";
    // Right-aligned without a format: an amount that is joined with its currency is text, so no
    // decimal format is set, unlike the fee at 50.
    QTest::newRow("sales footer: currency block") << "Invoice" << "footer" << 44 << "Total & Currency" << "aTotalCurr" << "" << "1";
    QTest::newRow("sales footer: exchange rate") << "Invoice" << "footer" << 47 << "Exchange Rate" << "aExchangeRate" << "" << "1";
    QTest::newRow("sales footer: fee") << "Invoice" << "footer" << 50 << "Additional Fee" << "aFee" << "DecimalExt" << "1";
    QTest::newRow("sales receipt: change") << "SaleReceipt" << "head" << 41 << "Change" << "aBalanceDue" << "DecimalExt" << "1";
    QTest::newRow("sales detail: tax of the line") << "Invoice" << "item" << 18 << "Tax" << "dTax" << "DecimalPrice" << "1";
    QTest::newRow("sales detail: last") << "Invoice" << "item" << 19 << "Amount with Tax" << "dAmountWithTax" << "DecimalExt" << "1";
    QTest::newRow("work order detail: quantity") << "WorkOrder" << "item" << 4 << "Item Quantity" << "dQuantity" << "" << "1";
    QTest::newRow("work order detail: vendor") << "WorkOrder" << "item" << 13 << "Vendor" << "dVendorName" << "" << "";
    QTest::newRow("manufacture detail: last") << "Invoicem" << "item" << 12 << "Product Group" << "dKeyCode" << "" << "";
    // Footer entries 9 to 12 hold the same two fields twice. The captions at 10 and 12 differ only
    // in the case of one letter, and the exact comparison keeps them apart.
    QTest::newRow("manufacture footer 9") << "Invoicem" << "footer" << 9 << "Manufactured Product Code" << "cProductCode" << "" << "";
    QTest::newRow("manufacture footer 10") << "Invoicem" << "footer" << 10 << "Product description" << "cDescription" << "" << "";
    QTest::newRow("manufacture footer 11") << "Invoicem" << "footer" << 11 << "Manufactured Product Code" << "cProductCode" << "" << "";
    QTest::newRow("manufacture footer 12") << "Invoicem" << "footer" << 12 << "Product Description" << "cDescription" << "" << "";
    QTest::newRow("purchase detail: customer") << "POrder" << "item" << 13 << "Customer:Job" << "dCustomerName" << "" << "";
    // The vendor's billing address takes a single position here, so the currency entry follows
    // directly at 24.
    QTest::newRow("purchase footer: one address line") << "POrder" << "footer" << 23 << "Vendor Billing Address 1" << "aBillAddress1" << "" << "";
    QTest::newRow("purchase footer: currency after it") << "POrder" << "footer" << 24 << "Total & Currency" << "aTotalCurr" << "" << "1";
    QTest::newRow("purchase footer: no phone at the end") << "POrder" << "footer" << 38 << "Our Billing Address 5" << "bBillingAddress5" << "" << "";
    // The blank after "Vendor" is part of the caption. The comparison is exact, so trimming the
    // catalogue text would fail here.
    QTest::newRow("receipt head: vendor with a blank") << "Receiver" << "head" << 6 << "Vendor " << "cVendorNomer" << "" << "";
    // The receipt head holds pPaid twice under the same caption, plain at 24 and as a
    // right-aligned amount at 34. Just the format and alignment tell them apart, which
    // entryPrinting() has to deal with.
    QTest::newRow("receipt head: paid plain") << "Receiver" << "head" << 24 << "Paid" << "pPaid" << "" << "";
    QTest::newRow("receipt head: paid amount") << "Receiver" << "head" << 34 << "Paid" << "pPaid" << "DecimalExt" << "1";
    QTest::newRow("receipt head: group again") << "Receiver" << "head" << 35 << "Group" << "aKeyCode" << "" << "";
    QTest::newRow("receipt head: comments again") << "Receiver" << "head" << 37 << "Comments" << "aComments" << "" << "";
    // Checked on Adjustment while the next row uses Receiver: the two kinds share one catalogue,
    // so either name reaches these entries.
    QTest::newRow("receipt detail: on hand") << "Adjustment" << "item" << 18 << "On Hand" << "dReceived" << "" << "1";
    QTest::newRow("receipt detail: costs") << "Receiver" << "item" << 5 << "Costs" << "dUnitPrice" << "DecimalPrice" << "1";
    QTest::newRow("receipt item head: terms") << "Receiver" << "itemhead" << 4 << "Payment terms" << "aTerms" << "" << "";
    QTest::newRow("vendor payment: credit") << "PaymentVen" << "head" << 13 << "Credit" << "aDeposit" << "DecimalExt" << "1";
    // The item head keeps the customer caption for a vendor payment as well. This agrees with
    // sharedCatalogues_data(), where the payment kinds differ in head and footer positions only.
    QTest::newRow("vendor payment: customer # kept") << "PaymentVen" << "itemhead" << 6 << "Customer #" << "cFullName" << "" << "";
    // The same field and caption appear in the head with a long date and, in the next row, in the
    // item head with a short one.
    QTest::newRow("RMA head: issued long") << "CustomerRMA" << "head" << 2 << "Issued Date" << "aIssuedDate" << "Long Date" << "";
    QTest::newRow("RMA item head: issued short") << "CustomerRMA" << "itemhead" << 2 << "Issued Date" << "aIssuedDate" << "Short Date" << "";
    QTest::newRow("RMA head: opened by") << "CustomerRMA" << "head" << 4 << "Opened by" << "aOpenedBy" << "" << "";
    QTest::newRow("statement head: current balance") << "Customer statement" << "head" << 27 << "Current balance" << "mCurrentBalance" << "DecimalExt" << "1";
    QTest::newRow("statement footer: please pay") << "Customer statement" << "footer" << 3 << "Please Pay" << "mPleasePay" << "DecimalExt" << "1";
    // This is the one entry where the vendor label prints another field than the customer label,
    // and the reason why sharedCatalogues() skips footer 1 for Vendor.
    QTest::newRow("vendor label: number") << "VendorLabel" << "footer" << 1 << "Vendor" << "aVendorNomer" << "" << "";
    QTest::newRow("customer label: last") << "Customer" << "footer" << 33 << "Shipping PostalCode" << "aShippPostalCode" << "" << "";
    QTest::newRow("item label: quantity") << "Product" << "footer" << 16 << "Quantity" << "dQuantity" << "" << "1";
    // The party's name (company name, else full name), after every entry the
    // head lists held before it.
    QTest::newRow("sales head: customer name last") << "Estimate" << "head" << 54 << "Customer Name" << "cPartyName" << "" << "";
    QTest::newRow("sales head: time before it") << "Estimate" << "head" << 53 << "Time" << "aDate" << "Time" << "";
    QTest::newRow("sales receipt head: customer name") << "SaleReceipt" << "head" << 54 << "Customer Name" << "cPartyName" << "" << "";
    QTest::newRow("payment head: customer name last") << "Payment" << "head" << 22 << "Customer Name" << "cPartyName" << "" << "";
    QTest::newRow("payment head: company block end") << "Payment" << "head" << 21 << "Our Phone" << "bPhone1" << "" << "";
    QTest::newRow("vendor payment head: vendor name") << "PaymentVen" << "head" << 22 << "Vendor Name" << "cPartyName" << "" << "";
    QTest::newRow("purchase head: vendor name last") << "POrder" << "head" << 49 << "Vendor Name" << "cPartyName" << "" << "";
    QTest::newRow("purchase head: alt. contact before it") << "POrder" << "head" << 48 << "Vendor Alt.Contact" << "cAltContact" << "" << "";
    QTest::newRow("receipt head: vendor name last") << "Receiver" << "head" << 44 << "Vendor Name" << "cPartyName" << "" << "";
    QTest::newRow("adjustment head: vendor name last") << "Adjustment" << "head" << 44 << "Vendor Name" << "cPartyName" << "" << "";
    // The name of the customer or vendor a statement or label is printed for.
    QTest::newRow("statement head: customer name last") << "Customer statement" << "head" << 28 << "Customer Name" << "aPartyName" << "" << "";
    QTest::newRow("customer label: customer name last") << "CustomerLabel" << "footer" << 34 << "Customer Name" << "aPartyName" << "" << "";
    QTest::newRow("vendor label: vendor name last") << "Vendor" << "footer" << 34 << "Vendor Name" << "aPartyName" << "" << "";
}

void tst_TemplateFields::entries()
{
    QFETCH(QString, kind);
    QFETCH(QString, list);
    QFETCH(int, position);
    QFETCH(QString, caption);
    QFETCH(QString, fieldId);
    QFETCH(QString, format);
    QFETCH(QString, alignment);
    const TemplateFieldCatalogue c = loaded(kind);
    const TemplateField &f = (c.*listNamed(list)).at(position);
    QCOMPARE(f.caption, caption);
    QCOMPARE(f.fieldId, fieldId);
    QCOMPARE(f.format, format);
    QCOMPARE(f.alignment, alignment);
}

// Together the rows fix the order of the search: the field id comes first, then the caption among
// entries that share the id, then the format. The result is a position in the list, with 0 and -1
// as the two special answers.
void tst_TemplateFields::entryPrinting_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("fieldId");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("entry"); // 0: "<none>"; -1: no entry prints it
    // A caption another entry of the list holds: the entry of the field's id.
    QTest::newRow("customer name printing the company name") << "Invoice" << "head" << "cCompanyName" << "Customer Name" << "" << 7;
    QTest::newRow("customer name printing the party name") << "Invoice" << "head" << "cPartyName" << "Customer Name" << "" << 54;
    QTest::newRow("vendor name printing the company name") << "PaymentVen" << "head" << "cCompanyName" << "Vendor Name" << "" << 7;
    QTest::newRow("label company name") << "Customer" << "footer" << "aCompanyName" << "Company Name" << "" << 2;
    QTest::newRow("label party name") << "VendorLabel" << "footer" << "aPartyName" << "Vendor Name" << "" << 34;
    // An id that two entries share: the caption decides, then the format.
    QTest::newRow("time of the document") << "Invoice" << "head" << "aDate" << "Time" << "Time" << 53;
    QTest::newRow("date of the document") << "Invoice" << "head" << "aDate" << "Date" << "Long Date" << 2;
    // "Sale Time" is the caption of neither entry, so the format Time decides for 53. In the next
    // row the answer is 2, the first of the two entries with this id.
    QTest::newRow("own caption, time format") << "Invoice" << "head" << "aDate" << "Sale Time" << "Time" << 53;
    QTest::newRow("own caption and format") << "Invoice" << "head" << "aDate" << "Sale Date" << "Short Date" << 2;
    // Both candidates are captioned "Paid", so the caption settles nothing and the format chooses:
    // DecimalExt gives 34 and an empty format gives 24.
    QTest::newRow("paid as an amount") << "Receiver" << "head" << "pPaid" << "Paid" << "DecimalExt" << 34;
    QTest::newRow("paid plain") << "Receiver" << "head" << "pPaid" << "Paid" << "" << 24;
    // The caption is compared without regard to case or to blanks around it, and it is enough on
    // its own here, as the format is empty.
    QTest::newRow("caption in another case, blanks") << "Invoice" << "head" << "aDate" << " TIME " << "" << 53;
    // The name in any case, as the page reads it; the source letter as written.
    QTest::newRow("name in another case") << "POrder" << "itemhead" << "aPaymentTerm" << "Payment terms" << "" << 4;
    // Unlike the rest of the name, the first letter must match in case, so a capital A finds no
    // entry.
    QTest::newRow("source letter in another case") << "Invoice" << "head" << "AInvNomer" << "Number" << "" << -1;
    QTest::newRow("id of no entry") << "Invoice" << "head" << "aNoSuchColumn" << "Number" << "" << -1;
    // An empty id means that no field is chosen, which is entry 0 and not a failed search. It must
    // not match one of the blank entries at the end of the list either.
    QTest::newRow("no id") << "Invoice" << "head" << "" << "Number" << "" << 0;
    // A list without entries gives -1 for an id and not 0, so a field that the kind does not offer
    // stays distinct from having no field.
    QTest::newRow("list the kind leaves blank") << "Customer statement" << "itemhead" << "aDate" << "Date" << "" << -1;
}

// The entry the designer shows for a data field: the one that prints what
// the field prints.
void tst_TemplateFields::entryPrinting()
{
    QFETCH(QString, kind);
    QFETCH(QString, list);
    QFETCH(QString, fieldId);
    QFETCH(QString, caption);
    QFETCH(QString, format);
    QFETCH(int, entry);
    const TemplateFieldCatalogue c = loaded(kind);
    const TemplateFieldList &l = c.*listNamed(list);
    QCOMPARE(l.entryPrinting(fieldId, caption, format), entry);
    // Just positions above 0 are real entries to look up. The ids are compared without case
    // because the search accepts a name in another case.
    if (entry > 0)
        QVERIFY(l.at(entry).fieldId.compare(fieldId, Qt::CaseInsensitive) == 0);
}

// captions() gives one text for each filled entry and leaves out the blank entry 0 and the blank
// rest: three for the item head of Transfer and 20 for its head, the same numbers as in
// sizes_data().
void tst_TemplateFields::designerLists()
{
    const TemplateFieldCatalogue c = loaded(QStringLiteral("Transfer"));
    const QStringList captions = c.ItemHeadFields.captions();
    QCOMPARE(captions, (QStringList{"Number", "Date", "Reference"}));
    QCOMPARE(c.HeadFields.captions().size(), 20);
    // A catalogue that was never loaded gives an empty list of captions, not a list of empty
    // texts.
    QVERIFY(TemplateFieldCatalogue().FooterFields.captions().isEmpty());
    // Out of range reads as blank.
    QVERIFY(c.HeadFields.at(-1).isBlank());
    // Positions just outside both ends must answer with a blank entry, so a caller may pass on the
    // -1 of entryPrinting() without a check of its own.
    QVERIFY(c.HeadFields.at(TemplateFieldList::UpperBound + 1).isBlank());
}

// Alignment is kept as text and read as a number on demand. Blanks around the number are ignored,
// so " 2 " gives 2, while an empty text or a word such as "right" falls back to 0.
void tst_TemplateFields::alignmentValues()
{
    TemplateField f;
    QCOMPARE(f.alignmentValue(), 0);
    f.alignment = QStringLiteral("1");
    QCOMPARE(f.alignmentValue(), 1);
    f.alignment = QStringLiteral(" 2 ");
    QCOMPARE(f.alignmentValue(), 2);
    f.alignment = QStringLiteral("right");
    QCOMPARE(f.alignmentValue(), 0);
}

TRO_TEST_GUILESS_MAIN(tst_TemplateFields)
#include "tst_templatefields.moc"
