/*
 * Pins down the report catalogue as fixed data, with no database connection opened. Each report is
 * looked up by position and by name and must give the same entry, its field list is checked for
 * size, types and widths, and its columns are looked up in the view it reads. Further tests cover
 * the lists that reports share, the item captions read from template text and put over the default
 * ones, and the filter operators offered for a field type. A change to a report's order, code or
 * field list has to be matched in the tables here.
 */
#include "database/views/ViewCatalogue.h"
#include "reports/ReportCatalogue.h"
#include "testsupport/TestMain.h"

#include <QtTest>

using namespace Reports;

// Qt Test pairs a slot with the slot of the same name ending in _data: the _data slot fills a
// table and the test runs once for each row in it. The slots without such a partner run once and
// loop over the reports themselves where they need to.
class TestReportCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void reports_data();
    void reports();
    void columnsExistInTheirSource();
    void sharedLists();
    void entries_data();
    void entries();
    void itemCaptions();
    void templateLines_data();
    void templateLines();
    void operators();
};

// The expected catalogue, one row per report. The rows stand in list order, not in code order:
// "Allocated items Report" has code 61 but stands sixth, between codes 6 and 7.
void TestReportCatalogue::reports_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("header");
    QTest::addColumn<int>("filler");
    QTest::addColumn<int>("size"); // entries besides "Nothing"

    // A name and its header can differ, as with "Overstock Report", which is headed "Reorder
    // Report", so both are written out. The empty source of the location report is expected as it
    // stands; columnsExistInTheirSource treats that report apart.
    const struct
    {
        const char *name;
        int code;
        const char *source;
        const char *header;
        int filler;
        int size;
    } rows[] = {
        {"Inventory Report", 1, "InvReport", "Inventory Report", 5, 23},
        {"Inventory Location Report", 2, "", "Inventory Location Report", 5, 16},
        {"Receiving Report", 3, "ReceivReport2", "Receiving Report", 5, 26},
        {"Sales Report", 4, "SalesReport", "Sales Report", 5, 28},
        {"Sales Order Report", 6, "SOrderReport", "Sales Order Report", 6, 23},
        {"Allocated items Report", 61, "AllocatedReport", "Allocated items Report", 5, 28},
        {"Purchase Order Report", 7, "POrderPay", "Purchase Order Report", 7, 22},
        {"Ordered Product Report", 8, "POrderReport", "Ordered Product Report", 5, 23},
        {"Reorder Report", 9, "ReorderReport", "Reorder Report", 7, 20},
        {"Overstock Report", 10, "ReorderReport", "Reorder Report", 7, 20},
        {"Item Receipt Report", 11, "ReceivListReport", "Item Receipt Report", 7, 24},
        {"Invoice Report", 12, "InvPay", "Invoice Report", 8, 25},
        {"Payment Report", 13, "PaymentApply", "Payment Report", 7, 15},
        {"Payment to vendors Report", 14, "PaymentAppVen", "Payment to Vendors Report", 7, 15},
        {"Accounts Receivable", 15, "InvPay", "Accounts Receivable", 8, 25},
        {"Customers Balance Report", 16, "CustomerBalance", "Customers Balance Report", 7, 17},
        {"Vendors Balance Report", 17, "VendorBalance", "Vendors Balance Report", 7, 17},
        {"Profit Report", 18, "Profit", "Profit Report", 5, 19},
        {"Tax Report", 19, "InvPay", "Tax Report", 8, 25},
        {"Transfer Report", 20, "TransferReport", "Transfer Report", 5, 15},
        {"Work Order Report", 25, "WorkOrderReport", "Work Order Report", 6, 17},
        {"Work Order Items", 26, "WorkOrderItems", "Work Order Items Report", 5, 17},
        {"Sales Receipt Report", 21, "SrecPay", "Sales Receipt Report", 8, 22},
        {"Expiration Report", 22, "Expiration", "Expiration Report", 7, 13},
        {"Serial number Report", 23, "SerialReport", "Serial number Report", 7, 12},
    };
    // The position is counted here from 0 and not written in the rows, so a report inserted in the
    // middle moves the expected position of the rows after it. "Sales Report", the fourth row,
    // gets 3.
    int position = 0;
    for (const auto &r : rows) {
        QTest::newRow(r.name) << position++ << QString::fromLatin1(r.name) << r.code << QString::fromLatin1(r.source)
                              << QString::fromLatin1(r.header) << r.filler << r.size;
    }
}

void TestReportCatalogue::reports()
{
    QFETCH(int, position);
    QFETCH(QString, name);
    QFETCH(int, code);
    QFETCH(QString, source);
    QFETCH(QString, header);
    QFETCH(int, filler);
    QFETCH(int, size);
    // Keeps the table and the catalogue the same length: a report added to the catalogue without a
    // row above would otherwise pass unnoticed.
    QCOMPARE(reportList().size(), 25);
    const ReportInfo *r = reportAt(position);
    // Ends the test for this row when the position gives no report, before the pointer is used
    // below.
    QVERIFY(r);
    QCOMPARE(r->name, name);
    QCOMPARE(r->position, position);
    QCOMPARE(r->code, code);
    QCOMPARE(r->source, source);
    QCOMPARE(r->header, header);
    QCOMPARE(r->fillerField, filler);
    // Compares pointers, so the lookup by name has to give the very entry that the lookup by
    // position gave, not an equal copy.
    QCOMPARE(reportByName(name), r);
    const QList<ReportField> f = reportFields(*r);
    // The list has one entry more than the size column because entry 0 is "Nothing": a slot set to
    // it has no column, no type and no width. "Serial number Report" with size 12 therefore gives
    // a list of 13.
    QCOMPARE(f.size(), size + 1);
    QCOMPARE(f[0].caption, QStringLiteral("Nothing"));
    QCOMPARE(f[0].type, TypeNull);
    QCOMPARE(f[0].width, 0);
    QVERIFY(f[0].column.isEmpty());
    // The filler field is a numeric entry; every slot has an entry of its own number.
    QVERIFY(isNumberType(f[filler].type));
    // Slot i starts out on entry i, so the highest slot number, SlotCount - 1, must still be an
    // entry of the shortest list. The loop below starts at 1 because entry 0 has just been checked
    // by its own rules.
    QVERIFY(f.size() > SlotCount);
    for (int i = 1; i < f.size(); ++i) {
        QVERIFY2(!f[i].caption.trimmed().isEmpty(), qPrintable(QString::number(i)));
        QVERIFY(f[i].type == TypeStr || f[i].type == TypeStr2 || isNumberType(f[i].type) || f[i].type == TypeDate);
        QVERIFY(f[i].width > 0);
    }
}

// Guards against a field naming a column its view doesn't have, which would otherwise show up only
// when a user picks that field and the query runs.
void TestReportCatalogue::columnsExistInTheirSource()
{
    // Every column the slots can show is a column of the view the report
    // reads (the location report reads Product and its computed columns).
    QStringList missing;
    for (const ReportInfo &r : reportList()) {
        QStringList columns;
        // This report names no source view, so there is nothing to look up; its column names are
        // listed by hand and have to follow any change to its fields.
        if (r.code == CodeInventoryLocation) {
            columns = QStringList{"FullName", "KeyCode", "ProductCode", "InvDescription", "YourCost", "MinQuantity", "SalesPrice",
                                  "MaxQuantity", "DateEdit", "ListPrice", "SumToDayReceiv", "SumQuantity", "OnHandL",
                                  "CostValueL", "IType", "UserName"};
        } else {
            // An unknown view name stops the test here with the name in the message, before the
            // pointer is read.
            const ModuleSQL::ViewInfo *v = ModuleSQL::view(r.source);
            QVERIFY2(v, qPrintable(r.source));
            columns = v->columns;
        }
        for (const ReportField &f : reportFields(r)) {
            // "Nothing" has an empty column and is passed over. Letter case is ignored in the
            // comparison, so a field may spell a column differently from the view.
            if (f.type != TypeNull && !columns.contains(f.column, Qt::CaseInsensitive))
                missing << r.name + QStringLiteral(": ") + f.column;
        }
    }
    // The misses are gathered over the whole catalogue and reported together, so one run shows the
    // full list and not just the first one.
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
}

// Some reports differ in their rows or header but offer the same fields. A change to one list of
// such a pair has to reach the other, or this test fails.
void TestReportCatalogue::sharedLists()
{
    // Turns each field into one text such as "Sales Order#/InvNomer/str2/15". Comparing lists of
    // these covers caption, column, type and width at once, and a mismatch names the entry.
    auto captions = [](const QString &name) {
        QStringList out;
        for (const ReportField &f : reportFields(*reportByName(name)))
            out << f.caption + QLatin1Char('/') + f.column + QLatin1Char('/') + f.type + QLatin1Char('/') + QString::number(f.width);
        return out;
    };
    QCOMPARE(captions(QStringLiteral("Overstock Report")), captions(QStringLiteral("Reorder Report")));
    QCOMPARE(captions(QStringLiteral("Accounts Receivable")), captions(QStringLiteral("Invoice Report")));
    QCOMPARE(captions(QStringLiteral("Tax Report")), captions(QStringLiteral("Invoice Report")));
    // The allocated lines differ from the sales lines by entry 9 only.
    QStringList sales = captions(QStringLiteral("Sales Report"));
    QStringList allocated = captions(QStringLiteral("Allocated items Report"));
    // Entry 9 is checked by itself and then overwritten with the sales one, after which the two
    // lists must be equal from end to end. A second difference between them would fail the last
    // comparison.
    QCOMPARE(allocated[9], QStringLiteral("Sales Order#/InvNomer/str2/15"));
    allocated[9] = sales[9];
    QCOMPARE(allocated, sales);
}

// Samples from the lists, mostly entries whose caption, type or width is easy to mix up with a
// neighbour's. The same column can have another caption in another report: FullName is "Customer"
// for payments and "Vendor" for payments to vendors.
void TestReportCatalogue::entries_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("expected"); // caption/column/type/width

    QTest::newRow("inventory 1") << "Inventory Report" << 1 << "Product Name/ProductName/str/30";
    QTest::newRow("inventory on order") << "Inventory Report" << 7 << "On Order/OnOrde/num/10";
    QTest::newRow("inventory location") << "Inventory Report" << 18 << "Location/Comments/str/30";
    QTest::newRow("inventory last") << "Inventory Report" << 23 << "Vendor Price/ListPrice/num2/10";
    QTest::newRow("location on hand") << "Inventory Location Report" << 5 << "On Hand/OnHandL/num/10";
    QTest::newRow("location cost value") << "Inventory Location Report" << 15 << "Cost Value/CostValueL/num/10";
    QTest::newRow("receiving exch") << "Receiving Report" << 26 << "Exch. Rate/ExchangeRate/num/10";
    QTest::newRow("sales person") << "Sales Report" << 17 << "Sales Person/Saleperson/str2/15";
    QTest::newRow("sales invoice") << "Sales Report" << 9 << "Invoice No/InvNomer/str2/15";
    QTest::newRow("sales order fee") << "Sales Order Report" << 23 << "Add. Fee/Fee/num2/10";
    QTest::newRow("purchase order ship") << "Purchase Order Report" << 18 << "Ship Method/ShipMeth/str/15";
    QTest::newRow("ordered serial") << "Ordered Product Report" << 14 << "Serial/SerialN/str/15";
    QTest::newRow("reorder amount") << "Reorder Report" << 16 << "Reord.Amount/ReorderAmount/num2/12";
    QTest::newRow("receipt po total") << "Item Receipt Report" << 17 << "POrder Total/POTotal/num2/11";
    QTest::newRow("invoice fee") << "Invoice Report" << 25 << "Add. Fee/Fee/num2/10";
    QTest::newRow("payment customer") << "Payment Report" << 3 << "Customer/FullName/str/10";
    QTest::newRow("payment vendor") << "Payment to vendors Report" << 3 << "Vendor/FullName/str/10";
    QTest::newRow("customer balance 2") << "Customers Balance Report" << 2 << "Customer/FullName/str2/20";
    QTest::newRow("customer balance 5") << "Customers Balance Report" << 5 << "Sum Invoices/Sum_Total/num2/12";
    QTest::newRow("vendor balance 2") << "Vendors Balance Report" << 2 << "Vendor/FullName/str2/20";
    QTest::newRow("vendor balance 5") << "Vendors Balance Report" << 5 << "Sum Receiving/Sum_Total/num2/12";
    QTest::newRow("profit") << "Profit Report" << 16 << "Profit/ProfitProduct/num2/11";
    QTest::newRow("transfer from") << "Transfer Report" << 1 << "From Location/LocationS/str2/20";
    QTest::newRow("work order quantity") << "Work Order Report" << 6 << "Quantity/ToDayReceiv/num2/10";
    QTest::newRow("work order items location") << "Work Order Items" << 14 << "Location/WarehouseN/str2/15";
    QTest::newRow("sales receipt terms") << "Sales Receipt Report" << 22 << "Payment method/Terms/str2/14";
    QTest::newRow("expiration warehouse") << "Expiration Report" << 13 << "Warehouse/WarehouseN/str/20";
    QTest::newRow("serial last") << "Serial number Report" << 12 << "Shipped/SumQuantity/num/10";
}

// The three texts are put in by one call, which replaces %1 to %3 in a single pass, and the width
// then fills %4.
void TestReportCatalogue::entries()
{
    QFETCH(QString, report);
    QFETCH(int, entry);
    QFETCH(QString, expected);
    const ReportField f = reportFields(*reportByName(report)).at(entry);
    QCOMPARE(QStringLiteral("%1/%2/%3/%4").arg(f.caption, f.column, f.type).arg(f.width), expected);
}

// The captions handed to reportFields are keyed by a field's option number, not by its place in
// the list: option 0 is entry 1 of the inventory list and entry 3 of the sales list.
void TestReportCatalogue::itemCaptions()
{
    // Option 0 renames every entry marked with it, in every list, and nothing else.
    const QHash<int, QString> article{{0, QStringLiteral("Article")}};
    for (const ReportInfo &r : reportList()) {
        const QList<ReportField> plain = reportFields(r);
        const QList<ReportField> renamed = reportFields(r, article);
        for (int i = 0; i < plain.size(); ++i) {
            // Both directions are checked, so a caption that spills over to an entry with another
            // option fails as well as one that isn't applied.
            if (plain[i].option == 0)
                QCOMPARE(renamed[i].caption, QStringLiteral("Article"));
            else
                QCOMPARE(renamed[i].caption, plain[i].caption);
        }
    }
    QCOMPARE(reportFields(*reportByName(QStringLiteral("Inventory Report")), article)[1].caption, QStringLiteral("Article"));
    QCOMPARE(reportFields(*reportByName(QStringLiteral("Sales Report")), article)[3].caption, QStringLiteral("Article"));
    QCOMPARE(reportFields(*reportByName(QStringLiteral("Sales Report")), article)[0].caption, QStringLiteral("Nothing"));
    // A blank caption keeps the default.
    QCOMPARE(reportFields(*reportByName(QStringLiteral("Sales Report")), {{4, QStringLiteral("  ")}})[24].caption,
             QStringLiteral("Cost"));
    // The same entry as above with a real caption: it shows that option 4 does reach entry 24, so
    // that keeping "Cost" for the blank caption is a decision and not a wrong number.
    QCOMPARE(reportFields(*reportByName(QStringLiteral("Sales Report")), {{4, QStringLiteral("Unit cost")}})[24].caption,
             QStringLiteral("Unit cost"));
}

// Each line of the text is split at commas into five parts: "scrHead", "check", the option number,
// a flag and the caption. A line that doesn't have this shape is passed over and the lines after
// it are still read.
void TestReportCatalogue::templateLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // "option=caption;…" sorted

    QTest::newRow("empty") << "" << "";
    QTest::newRow("two options") << "scrHead,check,0,1,Article\r\nscrHead,check,4,0,Unit cost" << "0=Article;4=Unit cost";
    QTest::newRow("short line skipped") << "scrHead,c\r\nscrHead,check,5,1,Stock" << "5=Stock";
    QTest::newRow("other lines") << "scrHead,label,3,1,Something\r\nscrGrid,check,3,1,Other" << "";
    QTest::newRow("too few parts") << "scrHead,check,3,1" << "";
    // Numbers on both sides of the range, 41 and -1, are dropped, while text that isn't a number
    // counts as option 0 in the next row.
    QTest::newRow("option out of range") << "scrHead,check,41,1,Far\r\nscrHead,check,-1,1,Below" << "";
    QTest::newRow("option not numeric is 0") << "scrHead,check,x,1,Name" << "0=Name";
    QTest::newRow("blank caption") << "scrHead,check,2,1,   " << "";
    // The fourth part is 0 here and the caption is still taken, so that flag plays no part in
    // renaming.
    QTest::newRow("hidden still renames") << "scrHead,check,2,0,Retail" << "2=Retail";
}

void TestReportCatalogue::templateLines()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QHash<int, QString> c = itemListCaptions(text);
    QStringList got;
    for (auto it = c.begin(); it != c.end(); ++it)
        got << QString::number(it.key()) + QLatin1Char('=') + it.value();
    // A QHash has no fixed order, so the pairs are sorted as text before they are joined; without
    // this the row with two options could fail from run to run.
    got.sort();
    QCOMPARE(got.join(QLatin1Char(';')), expected);
}

// Text fields get "Like" but no comparisons, numbers and dates the reverse; "All", "=" and "From"
// are common to both. The order counts, since the lists are compared entry by entry.
void TestReportCatalogue::operators()
{
    QCOMPARE(operatorsFor(TypeStr), (QStringList{"All", "Like", "=", "From"}));
    QCOMPARE(operatorsFor(TypeStr2), (QStringList{"All", "Like", "=", "From"}));
    for (const QString &t : {TypeNum, TypeNum2, TypeDate})
        QCOMPARE(operatorsFor(t), (QStringList{"All", ">", "=", "<", "<>", "From"}));
    QVERIFY(operatorsFor(TypeNull).isEmpty());
}

// The moc file has to be included after this because the Q_OBJECT class is defined in a source
// file and not in a header.
TRO_TEST_GUILESS_MAIN(TestReportCatalogue)
#include "tst_reportcatalogue.moc"
