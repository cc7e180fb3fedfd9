/*
 * Runs CustomerList, the list behind the customer, vendor and item pickers, against small known
 * tables and checks the rows, columns, prices, sort, filters, rights and delete messages it
 * produces. Most tests go the same way: make a program folder and a database connection, run the
 * shared script of rows, write settings if the case needs them, set the list's pb fields, call
 * load and read the record set. The settings and the fields have to be in place before load,
 * because the query is built from them. The last test drives the CustomerListN window on top of
 * the same list. Each test runs once per database engine, and the session is put back to an
 * administrator before each run.
 */
#include "core/Module1.h"
#include "core/Session.h"
#include "core/ui/FindPrompt.h"
#include "database/RecordsetModel.h"
#include "masterdata/CustomerList.h"
#include "masterdata/ui/CustomerListN.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <algorithm>

using MasterData::CustomerList;
using Module1::UserRights;
namespace Right = Module1::Right;

namespace {

// The views handed to the fixture wherever a list is loaded. A test that compares with a further
// view adds it to this list itself, as lastPricesAsGrouped does.
const QStringList views = {QStringLiteral("PurchasePr"), QStringLiteral("SalePr"), QStringLiteral("pAllocated1"),
                           QStringLiteral("pAllocated"), QStringLiteral("Stock"), QStringLiteral("CustomerTotal"),
                           QStringLiteral("CustomerPaid"), QStringLiteral("CustomerBalance0"), QStringLiteral("VendorTotal"),
                           QStringLiteral("VendorPaid"), QStringLiteral("VendorBalance0"), QStringLiteral("LastSalePrice2")};

// Items at two locations, sold to two customers; a customer with only an
// estimate, one with an invoice, one with nothing.
const char *const rows = R"SQL(
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company'),(2,'Van','Van');
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName) VALUES
  (12,'C-12','Bob','Bob''s Garage'),(13,'C-13','Ann','Ann Ltd'),(14,'C-14','Carl','Carl 50% Off'),(15,'C-15','Dora','Dora');
INSERT INTO Vendor (VendorKey, FullName, CompanyName) VALUES (21,'Acme','Acme Inc');
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, SalesPrice,
                     SalesPrice2, SalesPrice3, SalesPrice4, KeyCode, ListPrice, YourCost)
  VALUES (1,'BOLT','BOLT','BOLT','Bolt',2,10,9,8,7,'Hardware:Bolts',6,5),
         (2,'NUT','NUT','NUT','Nut',2,1,0.9,0.8,0.7,'Hardware:Nuts',0.5,0.4),
         (3,'ASM','ASM','ASM','Assembly',12,100,90,80,70,'50%_Kits',50,45),
         (4,'SERV','SERV','SERV','Service',1,20,0,0,0,'Labour',0,0);
INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ToDayReceiv, Warehouse, Status)
  VALUES (1,'R-1',1,10,1,0),(2,'R-1',2,4,2,0),(3,'R-1',3,1,1,1);
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse)
  VALUES (7,'INV-7',0,'2024-02-01 00:00:00',14,0,1),(8,'INV-8',0,'2024-02-02 00:00:00',12,0,1);
INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Quantity, UnitPrice, InvKey, Warehouse, Status)
  VALUES (1,'INV-7',1,'BOLT',2,9.5,7,1,0),(2,'INV-8',1,'BOLT',1,11,8,1,0),(3,'INV-7',2,'NUT',1,1.25,7,2,0);
INSERT INTO Estimate (InvKey, InvNomer, Date, Customer) VALUES (3,'E-3','2024-03-01 00:00:00',13);
INSERT INTO EstimateDetail (InvDetKey, InvNomer, ProductKey, Quantity) VALUES (1,'E-3',4,1);
)SQL";

// Asked for on each call rather than kept in a constant, because each database test makes its own
// ProgramDir first. Settings are written only after that object exists.
QString ini()
{
    return ProgramFolder::file(QStringLiteral("Kestrova.ini"));
}

void setIni(const QString &section, const QString &key, const QString &value)
{
    modINI::WriteIniValue(ini(), section, key, value);
}

// Names in record set order. The position matters as well as the name: the SortKey setting and the
// column passed to choose are both such positions, for example 1 for FullName.
QStringList columnNames(const CustomerList &l)
{
    QStringList names;
    for (int f = 0; f < l.rs->fieldCount(); ++f)
        names << l.rs->fieldName(f);
    return names;
}

// "key:field=value" for every row of the list.
QStringList values(const CustomerList &l, const QStringList &fields)
{
    // Walks a clone so that the reading loop does not step through the list's own record set. With
    // no fields asked for, a row is just its key, such as "3".
    QStringList out;
    auto c = l.rs->Clone();
    for (c->MoveFirst(); !c->EOF_(); c->MoveNext()) {
        QStringList parts{c->value(u"CustomerKey").toString()};
        for (const QString &f : fields) {
            // A column that is not in the query prints as "-", the same as a null. The expected
            // rows can then have one shape whether or not LastPrice was selected.
            const QVariant v = c->fieldIndex(f) >= 0 ? c->value(f) : QVariant();
            // QString::number drops trailing zeros, so 11.0 is compared as "11" and 1.25 as
            // "1.25".
            parts << (v.isNull() ? QStringLiteral("-") : QString::number(v.toDouble()));
        }
        out << parts.join(QLatin1Char('|'));
    }
    return out;
}

// The same rows in key order (a list without a sort has no fixed order on a server).
QStringList byKey(QStringList rows)
{
    // Compares the part before the first bar as a number, so key 10 would come after 9 and not
    // before 2. A row without a bar is taken whole, which is the case when only keys were read.
    std::sort(rows.begin(), rows.end(), [](const QString &a, const QString &b) {
        return a.section(QLatin1Char('|'), 0, 0).toInt() < b.section(QLatin1Char('|'), 0, 0).toInt();
    });
    return rows;
}

// Builds the rights of an ordinary user who has the given rights set and no others granted here.
// An empty list makes a user who may see almost nothing, as pickerWindow needs.
UserRights clerk(std::initializer_list<Right::Id> granted)
{
    UserRights r;
    r.isAdmin = false;
    for (Right::Id id : granted)
        r.granted[Right::index(id)] = true;
    return r;
}

}

// Qt Test calls each private slot, once per row of the matching _data slot and again for each
// engine row. Every database test makes its own fixture and loads the script again, so a case can
// write settings or delete records without regard to the next.
class TestCustomerList : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    // Runs before each test row. Tests log in clerks and do not log them out, so without this the
    // next test would start with their rights.
    void init() { Module1::CurrentSession.reset(); Module1::CurrentSession.loginAdmin(QStringLiteral("Admin")); }

    void itemQueries_data();
    void itemQueries();
    void lastPricesAsGrouped();
    void partyQueries();
    void sortFromSettings_data();
    void sortFromSettings();
    void departmentFilter_data();
    void departmentFilter();
    void findInLoadedRows_data();
    void findInLoadedRows();
    void priceLevelHandedBack_data();
    void priceLevelHandedBack();
    void columnRules_data();
    void columnRules();
    void rights();
    void deleteChecks_data();
    void deleteChecks();
    void pickerWindow();
};

void TestCustomerList::itemQueries_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<int>("location");
    QTest::addColumn<int>("customer");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("rows"); // key|On_Location|LastPrice|LastPrice2 or key|On_Hand
    const QStringList located = {"CustomerKey", "FullName", "CompanyName", "On_Location", "ListPrice", "YourCost",
                                 "SalesPrice", "On_Hand", "KeyCode", "SalesPrice2", "SalesPrice3", "SalesPrice4"};
    // Quantities come from the script: item 1 has 10 received less 2 and 1 sold, giving 7, and
    // item 2 has 4 less 1, giving 3. The one receipt line of item 3 has Status 1 and does not
    // count, and the estimate line of item 4 takes nothing off.
    QTest::newRow("no location") << "Product" << 0 << 0 << 0
                                 << QStringList{"CustomerKey", "FullName", "CompanyName", "SalesPrice", "On_Hand", "IType", "KeyCode"}
                                 << QStringList{"1|7", "2|3", "3|0", "4|0"};
    // Customer 12 bought only item 1, at 11 on INV-8, so item 2 has no price of the customer's own
    // but still the overall 1.25. Its stock lies at location 2, hence 0 here.
    QTest::newRow("location 1, customer 12") << "Product" << 1 << 12 << 0 << (located + QStringList{"LastPrice", "LastPrice2"})
                                             << QStringList{"1|7|11|11", "2|0|-|1.25", "3|0|-|-", "4|0|-|-"};
    // The two price columns differ here: customer 14 paid 9.5 for item 1 on INV-7, while the
    // newest sale to anyone is 11 on INV-8.
    QTest::newRow("location 2, customer 14") << "Product" << 2 << 14 << 0 << (located + QStringList{"LastPrice", "LastPrice2"})
                                             << QStringList{"1|0|9.5|11", "2|3|1.25|1.25", "3|0|-|-", "4|0|-|-"};
    // Without a customer the LastPrice column is left out of the query altogether. The "-" in
    // second place comes from the reading helper, not from a null in the data.
    QTest::newRow("location 1, no customer") << "Product" << 1 << 0 << 0 << (located + QStringList{"LastPrice2"})
                                             << QStringList{"1|7|-|11", "2|0|-|1.25", "3|0|-|-", "4|0|-|-"};
    // The type is compared with ProdType, and only item 3 has 12.
    QTest::newRow("assemblies only") << "Product" << 0 << 0 << 12
                                     << QStringList{"CustomerKey", "FullName", "CompanyName", "SalesPrice", "On_Hand", "IType", "KeyCode"}
                                     << QStringList{"3|0"};
    // This kind of list keeps only items with stock at the location. Item 1 has 0 at location 2,
    // so item 2 is the single row.
    QTest::newRow("items on location 2") << "ProductW" << 2 << 0 << 0 << (located + QStringList{"LastPrice2"})
                                         << QStringList{"2|3|-|1.25"};
}

void TestCustomerList::itemQueries()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(int, location);
    QFETCH(int, customer);
    QFETCH(int, type);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, rows);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, views);
    // The global qualifier is needed because QFETCH has just declared a local string list called
    // rows, which hides the script of the same name.
    fx.script(QString::fromLatin1(::rows));
    // A saved department filter is ignored when the caller restricts the kind,
    // and on the location list it is joined to the quantity condition.
    CustomerList l;
    l.regim = regim;
    l.pbLocation = location;
    l.pbInvoiceCustomer = customer;
    l.pbType = type;
    l.load({});
    QCOMPARE(columnNames(l), columns);
    // On_Location and the last prices exist only when a location is given. Otherwise On_Hand is
    // the one figure worth comparing.
    const QStringList fields = location ? QStringList{"On_Location", "LastPrice", "LastPrice2"} : QStringList{"On_Hand"};
    QCOMPARE(byKey(values(l, fields)), rows);
    // The flag tells that the caller has narrowed the list. Here only a type does so; a location
    // or an invoice customer does not.
    QCOMPARE(l.filterFixed, type > 0);
}

// The last prices the picker reads item by item are those of the grouped
// views over all lines: the newest live line of an invoice or sales receipt,
// overall and of the customer; deleted lines and other kinds do not count.
void TestCustomerList::lastPricesAsGrouped()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, views + QStringList{QStringLiteral("LastCustomerSalePrice2")});
    fx.script(QString::fromLatin1(::rows));
    // 60 more lines of items 1 to 4 over six documents of three kinds and
    // three customers, every fifth line deleted.
    fx.exec(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse) VALUES "
                           "(20,'P-20',0,'2024-03-01 00:00:00',12,0,1),(21,'P-21',1,'2024-03-02 00:00:00',13,0,1),"
                           "(22,'P-22',2,'2024-03-03 00:00:00',14,0,1),(23,'P-23',0,'2024-03-04 00:00:00',13,0,1),"
                           "(24,'P-24',3,'2024-03-05 00:00:00',12,0,1),(25,'P-25',1,'2024-03-06 00:00:00',14,0,1)"));
    // The line key is 100 + (i * 37) % 60. As 37 and 60 share no factor, the keys run through 100
    // to 159 once each but out of order: 100, 137, 114 and so on. Insertion order therefore says
    // nothing about key order. The price 1.5 + i differs on each of these lines, so picking a
    // wrong one changes the result.
    for (int i = 0; i < 60; ++i)
        fx.exec(QStringLiteral("INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, Quantity, UnitPrice, InvKey, Warehouse, Status) "
                               "VALUES (?, ?, ?, 1, ?, ?, 1, ?)"),
                {100 + (i * 37) % 60, QStringLiteral("P-%1").arg(20 + i % 6), 1 + (i * 7) % 4, 1.5 + i, 20 + i % 6,
                 i % 5 == 4 ? 1 : 0});
    // Puts the view's rows into the same "key|price" text that is built from the list below, so
    // that the two can be compared as string lists.
    const auto viewPrices = [&](const QString &sql) {
        QStringList out;
        const ado::QueryResult r = fx.connection()->query(sql);
        for (qsizetype i = 0; i < r.rows; ++i)
            out << r.value(i, 0).toString() + QLatin1Char('|') + QString::number(r.value(i, 1).toDouble());
        return out;
    };
    // 0 stands for no customer, and 15 has no invoices at all, so its own prices must come out
    // empty on both sides.
    for (int customer : {0, 12, 13, 14, 15}) {
        CustomerList l;
        l.regim = QStringLiteral("Product");
        l.pbLocation = 1;
        l.pbInvoiceCustomer = customer;
        l.load({});
        QStringList overall, own;
        auto c = l.rs->Clone();
        for (c->MoveFirst(); !c->EOF_(); c->MoveNext()) {
            const QString key = c->value(u"CustomerKey").toString();
            if (!c->value(u"LastPrice2").isNull())
                overall << key + QLatin1Char('|') + QString::number(c->value(u"LastPrice2").toDouble());
            // The test for a customer has to come first: without one the record set has no
            // LastPrice column to read.
            if (customer > 0 && !c->value(u"LastPrice").isNull())
                own << key + QLatin1Char('|') + QString::number(c->value(u"LastPrice").toDouble());
        }
        // A text sort is enough to match "order by ProductKey" only because the keys are the
        // single digits 1 to 4. With a key 10 the two orders would part.
        overall.sort();
        own.sort();
        QCOMPARE(overall, viewPrices(QStringLiteral("select ProductKey, LastPrice from LastSalePrice2 order by ProductKey")));
        if (customer > 0)
            QCOMPARE(own, viewPrices(QStringLiteral("select ProductKey, LastPrice from LastCustomerSalePrice2 where Customer = %1 "
                                                    "order by ProductKey").arg(customer)));
    }
}

void TestCustomerList::partyQueries()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, views);
    fx.script(QString::fromLatin1(rows));
    CustomerList l;
    l.regim = QStringLiteral("Customer");
    l.load({});
    // All four customers are listed, including the one with no documents. The balance is an extra
    // column and does not limit the rows.
    QCOMPARE(l.rs->RecordCount(), qsizetype(4));
    QVERIFY(columnNames(l).contains(QStringLiteral("BalanceDue")));
    // One customer with a balance due: only that row, and no filter.
    l.pbCustomer = 15;
    // Customer 15 has no invoice and so no balance due, which leaves the list empty although the
    // customer exists.
    l.load({});
    QCOMPARE(l.rs->RecordCount(), qsizetype(0));
    QVERIFY(l.filterFixed);
    CustomerList v;
    v.regim = QStringLiteral("Vendor");
    v.load({});
    QCOMPARE(v.rs->RecordCount(), qsizetype(1));
    // Reads without moving first, so it also relies on the record set standing on its first row
    // after a load.
    QCOMPARE(v.rs->value(u"CustomerKey").toInt(), 21);
    QCOMPARE(v.caption(), QStringLiteral("Vendors"));
    QCOMPARE(v.listName(), QStringLiteral("VendorList"));
    QCOMPARE(v.helpContext(), 1005);
}

// SortKey is a position among the seven columns of the item list without a location: 3 is
// SalesPrice and 6 is KeyCode. Position 0, a position past the last column and text that is no
// number each leave the list unsorted.
void TestCustomerList::sortFromSettings_data()
{
    QTest::addColumn<QString>("sortKey");
    QTest::addColumn<QString>("sortOrder");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("unsorted") << "0" << "Asc" << "" << QStringList{"1", "2", "3", "4"};
    // In text order "50%_Kits" comes before the two Hardware departments and "Labour" last, which
    // gives the keys 3, 1, 2, 4.
    QTest::newRow("by department") << "6" << "Asc" << "KeyCode" << QStringList{"3", "1", "2", "4"};
    QTest::newRow("by price, descending") << "3" << "Desc" << "SalesPrice" << QStringList{"3", "4", "1", "2"};
    // Prices are 100, 20, 10 and 1 for items 3, 4, 1 and 2. A SortOrder other than "Asc" gives the
    // same result as "Desc", whatever else it says.
    QTest::newRow("any other order is descending") << "3" << "desc; drop table Product" << "SalesPrice" << QStringList{"3", "4", "1", "2"};
    QTest::newRow("index beyond the columns") << "7" << "Asc" << "" << QStringList{"1", "2", "3", "4"};
    // The leading 1 is not picked out of the text. The whole value has to be a number, or no sort
    // is applied.
    QTest::newRow("not a number") << "1; drop table Product" << "Asc" << "" << QStringList{"1", "2", "3", "4"};
}

void TestCustomerList::sortFromSettings()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, sortKey);
    QFETCH(QString, sortOrder);
    QFETCH(QString, field);
    QFETCH(QStringList, keys);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, views);
    fx.script(QString::fromLatin1(rows));
    setIni(QStringLiteral("ProductListL"), QStringLiteral("SortKey"), sortKey);
    setIni(QStringLiteral("ProductListL"), QStringLiteral("SortOrder"), sortOrder);
    CustomerList l;
    l.regim = QStringLiteral("Product");
    // The first load of a window has no columns yet: unsorted.
    l.load({});
    // The setting is already written at this point, yet no sort results, since a position means
    // nothing until the column names are known.
    QCOMPARE(l.buildQuery(false, {}).sortField, QString());
    const QStringList shown = columnNames(l);
    // The second load gets the names the first one produced, and now the position can be turned
    // into a field name.
    l.load(shown);
    QCOMPARE(l.buildQuery(false, shown).sortField, field);
    const QStringList got = values(l, {});
    // Only a sorted list is compared in the order it came. An unsorted one is put in key order
    // first, as its order is up to the engine.
    QCOMPARE(field.isEmpty() ? byKey(got) : got, keys);
    // The table still holds its four items after both loads, also for the settings that carry SQL
    // text.
    QCOMPARE(fx.count(QStringLiteral("Product")), qint64(4));
}

// With "Like" the text must stand at the start of the department, so "Hardware:B" finds
// Hardware:Bolts but not Hardware:Nuts. With an empty operator the department must be equal to the
// text.
void TestCustomerList::departmentFilter_data()
{
    QTest::addColumn<QString>("chk");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("department and below") << "1" << "Hardware:B" << "Like" << QStringList{"1"};
    QTest::newRow("whole tree") << "1" << "Hardware" << "Like" << QStringList{"1", "2"};
    QTest::newRow("wildcards typed are plain text") << "1" << "50%_" << "Like" << QStringList{"3"};
    // The department "50%_Kits" does contain a percent sign, but not at its start. As a wildcard
    // the sign would have returned all four items.
    QTest::newRow("percent alone matches nothing") << "1" << "%" << "Like" << QStringList{};
    // No department has this name, so the result is empty. The row checks that the quote inside
    // the text does not break the statement.
    QTest::newRow("apostrophe") << "1" << "O'Brien" << "Like" << QStringList{};
    QTest::newRow("equal") << "1" << "Labour" << "" << QStringList{"4"};
    QTest::newRow("switched off") << "0" << "Hardware" << "Like" << QStringList{"1", "2", "3", "4"};
}

void TestCustomerList::departmentFilter()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, chk);
    QFETCH(QString, group);
    QFETCH(QString, op);
    QFETCH(QStringList, keys);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, views);
    fx.script(QString::fromLatin1(rows));
    setIni(QStringLiteral("ProductListL"), QStringLiteral("chkGroup"), chk);
    setIni(QStringLiteral("ProductListL"), QStringLiteral("txtGroup"), group);
    setIni(QStringLiteral("ProductListL"), QStringLiteral("cmbGroup"), op);
    CustomerList l;
    l.regim = QStringLiteral("Product");
    l.load({});
    QCOMPARE(byKey(values(l, {})), keys);
    // The text follows the saved department even when the filter is off: the last data row lists
    // all four items and still expects "Hardware".
    QCOMPARE(l.departmentText(), group.isEmpty() ? QStringLiteral("All Departments") : group);
    // The tree's root clears the department.
    l.setDepartment(QStringLiteral("AllDepartment"));
    l.load({});
    QCOMPARE(l.rs->RecordCount(), qsizetype(4));
    QCOMPARE(l.departmentText(), QStringLiteral("All Departments"));
}

// The start is the current row, and the search begins with the row after it and goes on from the
// top when it reaches the end. Case does not matter, and both names are searched: "o" finds Carl
// only through the "Off" of his company name.
void TestCustomerList::findInLoadedRows_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("found");
    // Customers by name: Ann (Ann Ltd), Bob (Bob's Garage), Carl (Carl 50% Off), Dora.
    QTest::newRow("text") << "ann" << 1 << 0;
    QTest::newRow("apostrophe") << "Bob's" << 0 << 1;
    QTest::newRow("percent is a character") << "50%" << 0 << 2;
    QTest::newRow("percent alone") << "%" << 0 << 2;
    QTest::newRow("star is no wildcard") << "*" << 0 << -1;
    QTest::newRow("next match after the current one") << "o" << 1 << 2;
    // Dora matches as well, but she is the current row, so the search goes round to Bob at 1.
    QTest::newRow("after the last match, the first") << "o" << 3 << 1;
    QTest::newRow("from a row that does not match") << "o" << 0 << 1;
    QTest::newRow("no match") << "zzz" << 0 << -1;
}

void TestCustomerList::findInLoadedRows()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, search);
    QFETCH(int, from);
    QFETCH(int, found);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, views);
    fx.script(QString::fromLatin1(rows));
    CustomerList l;
    l.regim = QStringLiteral("Customer");
    // This load serves only to learn the column names, from which the sort position is worked out.
    // The load with those names is the one that sorts.
    l.load({});
    // Sorted by name, so the rows stand in one order on both engines.
    setIni(QStringLiteral("CustomerListL"), QStringLiteral("SortKey"),
           QString::number(columnNames(l).indexOf(QStringLiteral("FullName"))));
    l.load(columnNames(l));
    // The row numbers in the data mean something only if this order holds, so it is checked before
    // the search.
    QCOMPARE(values(l, {}), (QStringList{"13", "12", "14", "15"}));
    QCOMPARE(l.find(search, from, {}), found);
}

// Columns are counted in the item list with a location and a customer: 1 is the item name, 9 to 11
// are prices 2 to 4 and 12 is the customer's last price. A choice made on the name is handed back
// as the first extra price level shown when the main price is hidden. A choice made on a price
// column stays as it is.
void TestCustomerList::priceLevelHandedBack_data()
{
    QTest::addColumn<int>("show1");
    QTest::addColumn<int>("show2");
    QTest::addColumn<int>("show3");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("expected");
    QTest::newRow("item name, only price 3 shown") << 0 << 0 << 1 << 1 << 10;
    QTest::newRow("column 9 stays") << 0 << 0 << 1 << 9 << 9;
    // Prices 2 and 3 are both shown, and the lower level wins, so 1 becomes 9 and not 10.
    QTest::newRow("price 2 first") << 0 << 1 << 1 << 1 << 9;
    QTest::newRow("main price shown") << 1 << 0 << 1 << 1 << 1;
    QTest::newRow("customer's last price") << 0 << 0 << 1 << 12 << 12;
}

void TestCustomerList::priceLevelHandedBack()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, show1);
    QFETCH(int, show2);
    QFETCH(int, show3);
    QFETCH(int, column);
    QFETCH(int, expected);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, views);
    fx.script(QString::fromLatin1(rows));
    setIni(QStringLiteral("CompanyForm"), QStringLiteral("ShowSalesPrice"), QString::number(show1));
    setIni(QStringLiteral("CompanyForm"), QStringLiteral("ShowSalesPrice2"), QString::number(show2));
    setIni(QStringLiteral("CompanyForm"), QStringLiteral("ShowSalesPrice3"), QString::number(show3));
    CustomerList l;
    l.regim = QStringLiteral("Product");
    l.pbParent = QStringLiteral("Invoice");
    l.pbLocation = 1;
    l.pbInvoiceCustomer = 12;
    l.load({});
    QVERIFY(l.choose(0, column));
    QVERIFY(l.pbOK);
    QCOMPARE(l.pbInvKey, 1);
    QCOMPARE(l.pbFullName, QStringLiteral("BOLT"));
    QCOMPARE(l.pbColumn, expected);
    // 11 is what customer 12 paid for item 1 on INV-8. The price is checked only for column 12.
    if (expected == 12)
        QCOMPARE(l.pbLastPrice, 11.0);
    // Nothing chosen from an empty list.
    QVERIFY(!l.choose(-1, column));
    // The choice before this one had set the key to 1 and pbOK to true. Both must be reset, or a
    // caller would take the old item as chosen.
    QCOMPARE(l.pbInvKey, -1);
    QVERIFY(!l.pbOK);
}

// The document that opened the picker decides which price columns show. A caption is given for
// hidden columns too, and a field without a rule is hidden with an empty caption.
void TestCustomerList::columnRules_data()
{
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<QString>("caption");
    QTest::newRow("PO: sales price shown") << "POrder" << "SalesPrice" << false << "Sales Price";
    QTest::newRow("PO: price 2 hidden") << "POrder" << "SalesPrice2" << true << "Price 2";
    QTest::newRow("PO: price 4 hidden") << "POrder" << "SalesPrice4" << true << "Price 4";
    QTest::newRow("PO: last price hidden") << "POrder" << "LastPrice" << true << "Cust.Last Price";
    QTest::newRow("PO: last price 2 hidden") << "POrder" << "LastPrice2" << true << "Last Price";
    QTest::newRow("PO: cost hidden") << "POrder" << "YourCost" << true << "Cost";
    QTest::newRow("PO: vendor price shown") << "POrder" << "ListPrice" << false << "Vendor Price";
    QTest::newRow("invoice: vendor price hidden") << "Invoice" << "ListPrice" << true << "Vendor Price";
    QTest::newRow("invoice: price 3 shown") << "Invoice" << "SalesPrice3" << false << "Price 3";
    QTest::newRow("receipt: cost shown") << "Receiver" << "YourCost" << false << "Cost";
    QTest::newRow("key hidden") << "Invoice" << "CustomerKey" << true << "Key";
    QTest::newRow("item name") << "Invoice" << "FullName" << false << "Item";
    QTest::newRow("description") << "Invoice" << "CompanyName" << false << "Description";
    QTest::newRow("department") << "Invoice" << "KeyCode" << false << "Department";
    QTest::newRow("on hand") << "Invoice" << "On_Hand" << false << "On Hand";
    QTest::newRow("at the location") << "Invoice" << "On_Location" << false << "On Location";
    QTest::newRow("other columns hidden") << "Invoice" << "Anything" << true << "";
}

void TestCustomerList::columnRules()
{
    QFETCH(QString, parent);
    QFETCH(QString, field);
    QFETCH(bool, hidden);
    QFETCH(QString, caption);
    // No database is set up: the rule depends only on the kind of list, the parent and the
    // session's rights, so it can be asked before a load. The session here is the administrator's.
    CustomerList l;
    l.regim = QStringLiteral("Product");
    l.pbParent = parent;
    const MasterData::ColumnRule r = l.columnRule(field);
    QCOMPARE(r.hidden, hidden);
    QCOMPARE(r.caption, caption);
}

void TestCustomerList::rights()
{
    CustomerList c;
    c.regim = QStringLiteral("Customer");
    QVERIFY(c.buttonRights().listShown);
    Module1::CurrentSession.loginUser(3, QStringLiteral("clerk"), QString(), clerk({Right::CustomerNew}));
    // Each button follows its own right: a user may add customers without being allowed to see the
    // list.
    QVERIFY(!c.buttonRights().listShown);
    QVERIFY(c.buttonRights().newShown);
    QVERIFY(!c.buttonRights().deleteShown);
    Module1::CurrentSession.loginUser(3, QStringLiteral("clerk"), QString(), clerk({Right::CustomerList, Right::SalesPrice}));
    QVERIFY(c.buttonRights().listShown);
    CustomerList items;
    items.regim = QStringLiteral("Product");
    items.pbParent = QStringLiteral("Receiver");
    // For an administrator the cost shows on a receipt, as columnRules checks. This clerk lacks
    // the cost right, and a missing right hides a column that the parent would show.
    QVERIFY(items.columnRule(QStringLiteral("YourCost")).hidden);
    QVERIFY(CustomerList::hiddenByRights(QStringLiteral("YourCost")));
    // The single SalesPrice right covers price 3 too.
    QVERIFY(!CustomerList::hiddenByRights(QStringLiteral("SalesPrice3")));
    QVERIFY(CustomerList::hiddenByRights(QStringLiteral("On_Location")));
    Module1::CurrentSession.loginUser(3, QStringLiteral("clerk"), QString(), clerk({Right::Cost}));
    // With the rights the other way round the same list object answers differently. The rights are
    // read from the session at each call and not kept from an earlier one.
    QVERIFY(!items.columnRule(QStringLiteral("YourCost")).hidden);
    QVERIFY(items.columnRule(QStringLiteral("SalesPrice")).hidden);
    CustomerList located;
    located.regim = QStringLiteral("ProductW");
    QVERIFY(located.buttonRights().listShown); // the location list has no such check
}

// An empty message means that the record may be deleted. Otherwise the text names the documents
// that still use the record, and for an item it lists all of them, such as both INV-7 and INV-8
// for item 1.
void TestCustomerList::deleteChecks_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("message");
    QTest::newRow("customer with an invoice") << "Customer" << 14
        << "You can not delete this Customer. You should at first delete Invoices:\r\n Invoice # INV-7 from: 02/01/24\r\n";
    QTest::newRow("customer with an estimate") << "Customer" << 13
        << "You can not delete this Customer. You should at first delete Estimates:\r\n Estimate # E-3 from: 03/01/24\r\n";
    QTest::newRow("customer without documents") << "Customer" << 15 << "";
    QTest::newRow("vendor without documents") << "Vendor" << 21 << "";
    QTest::newRow("item on invoices") << "Product" << 1
        << "You can not delete this Product. This product is used in such Invoices: \r\n# INV-7; # INV-8; ";
    QTest::newRow("item on an estimate") << "Product" << 4
        << "You can not delete this Product. This product is used in such Estimates: \r\n# E-3; ";
    // The only receipt line of this item has Status 1 and adds nothing to the stock on hand, yet
    // it still blocks the delete.
    QTest::newRow("item on a receipt") << "Product" << 3
        << "You can not delete this Product. This product is used in such Receiving Lists: \r\n# R-1; ";
    QTest::newRow("unused item") << "Product" << 9 << "";
}

void TestCustomerList::deleteChecks()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(int, key);
    QFETCH(QString, message);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, views);
    fx.script(QString::fromLatin1(rows));
    fx.exec(QStringLiteral("INSERT INTO Product (ProductKey, ProductCode, FullName, ProdType) VALUES (9,'FREE','FREE',2)"));
    CustomerList l;
    l.regim = regim;
    // Needs only the kind and the key; nothing is loaded. The pattern used on the answer requires
    // the carriage return after the last two digits, so it touches the date at the end of a line
    // and leaves document numbers alone.
    QString got = l.deleteBlocker(key);
    // The date follows the system's separator.
    got.replace(QRegularExpression(QStringLiteral("(\\d\\d)\\D(\\d\\d)\\D(\\d\\d)\\r")), QStringLiteral("\\1/\\2/\\3\r"));
    QCOMPARE(got, message);
    // Records are deleted only where the message is empty, and the count must then fall by exactly
    // one in the table that belongs to the kind.
    const QString table = regim == "Vendor" ? "Vendor" : regim == "Product" ? "Product" : "Customer";
    const qint64 before = fx.count(table);
    if (message.isEmpty()) {
        l.deleteRecord(key);
        QCOMPARE(fx.count(table), before - 1);
    }
}

void TestCustomerList::pickerWindow()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, views);
    fx.script(QString::fromLatin1(rows));
    // Pictures are saved only when this variable names a folder. The checks run either way.
    const QString shots = qEnvironmentVariable("TRO_SHOT_DIR");
    {
        CustomerListN w;
        w.regim = QStringLiteral("Product");
        w.pbParent = QStringLiteral("Invoice");
        w.pbLocation = 1;
        w.pbInvoiceCustomer = 12;
        // Works in both directions: going in it names the row to start on, and after a selection
        // it holds the chosen key.
        w.pbInvKey = 2;
        w.show();
        QVERIFY(w.isLoaded());
        QCOMPARE(w.windowTitle(), QStringLiteral("Item list"));
        // Row numbers are asked for by key throughout, since this list is unsorted and its order
        // may differ between engines.
        QCOMPARE(w.currentRow(), w.list.rowOfKey(2)); // positioned on pbInvKey
        QVERIFY(w.cmdSelect->isVisible());
        QVERIFY(w.DataGrid1->isColumnHidden(0));
        QVERIFY(!w.DataGrid1->isColumnHidden(1));
        QVERIFY(w.DataGrid1->isColumnHidden(4)); // vendor price on an invoice
        QVERIFY(w.DataGrid1->isColumnHidden(5)); // cost on an invoice
        QCOMPARE(w.lblRecord->text(), QStringLiteral("%1 of 4").arg(w.list.rowOfKey(2) + 1));
        if (!shots.isEmpty())
            w.grab().save(shots + QStringLiteral("/picker-items-") + engine + QStringLiteral(".png"));
        // Column 12 is the customer's last price. Making it the current cell is what lets the
        // selection hand back 11 as the price.
        w.DataGrid1->setCurrentIndex(w.model()->index(w.list.rowOfKey(1), 12));
        w.cmdSelect_Click();
        QVERIFY(w.pbOK);
        QCOMPARE(w.pbInvKey, 1);
        QCOMPARE(w.pbColumn, 12);
        QCOMPARE(w.pbLastPrice, 11.0);
        // Selecting hides the window but leaves the object and its data usable, so the same one is
        // shown again for the search.
        QVERIFY(!w.isVisible());
        // Find through the find question.
        FindPrompt::setDialog([](QWidget *, bool) { return FindPrompt::Result{true, QStringLiteral("nut"), false}; });
        w.show();
        w.cmdFind_Click();
        QCOMPARE(w.currentRow(), w.list.rowOfKey(2));
        // The replacement answer is set for the whole program and not for this window, so it is
        // taken out again before other code asks.
        FindPrompt::setDialog({});
    }
    {
        CustomerListN w;
        w.regim = QStringLiteral("Customer");
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Customers"));
        // The hierarchy button is checked on a customer list, where it must not show.
        QVERIFY(!w.cmdHierarch->isVisible());
        if (!shots.isEmpty())
            w.grab().save(shots + QStringLiteral("/picker-customers-") + engine + QStringLiteral(".png"));
        // Head click on the same column twice toggles the order.
        w.DataGrid1_HeadClick(2);
        QCOMPARE(modINI::ReadIniValue(ini(), QStringLiteral("CustomerListL"), QStringLiteral("SortKey"), {}), QStringLiteral("2"));
        w.DataGrid1_HeadClick(2);
        QCOMPARE(modINI::ReadIniValue(ini(), QStringLiteral("CustomerListL"), QStringLiteral("SortOrder"), {}), QStringLiteral("Desc"));
    }
    {
        // Without the list right neither grid nor buttons; an empty list hands back nothing.
        Module1::CurrentSession.loginUser(3, QStringLiteral("clerk"), QString(), clerk({}));
        CustomerListN w;
        w.regim = QStringLiteral("Vendor");
        // No vendor has this key, so the list has no rows.
        w.pbCustomer = 99;
        w.show();
        QVERIFY(!w.DataGrid1->isVisible());
        QVERIFY(!w.picButtons->isVisible());
        if (!shots.isEmpty())
            w.grab().save(shots + QStringLiteral("/picker-vendors-norights-") + engine + QStringLiteral(".png"));
        w.list.choose(-1, 0);
        QVERIFY(!w.pbOK);
        QCOMPARE(w.pbInvKey, -1);
    }
    {
        // The clerk without rights is still logged in. This kind of list has no list right to
        // check, so its row must load all the same.
        CustomerListN w;
        w.regim = QStringLiteral("ProductW");
        w.pbSelect = false;
        w.pbLocation = 2;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Items on the Location: Van"));
        QVERIFY(!w.cmdSelect->isVisible());
        // Only item 2 has stock at location 2.
        QCOMPARE(w.model()->rowCount(), 1);
        if (!shots.isEmpty())
            w.grab().save(shots + QStringLiteral("/picker-location-") + engine + QStringLiteral(".png"));
    }
}

TRO_TEST_MAIN(TestCustomerList)
#include "tst_customerlist.moc"
