/*
 * Checks the lookup routines that turn a key into a value or a whole record, turn a text into a
 * key, and find a row by name or add it when it is missing. The routines take no connection
 * argument: they work through the shared Module1::mConn, which a fixture makes usable for the
 * chosen engine. Two tests reset that connection on purpose, so a test that queries has to build
 * its own fixture first. Results are checked both through other lookups and through direct SQL,
 * and in one test by a separate command-line client. Failures inside the find-or-add routines
 * appear as dialogs, which a recorder collects so that they can be counted.
 */
#include "core/Module1.h"
#include "core/Lookups.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"

#include <QProcess>
#include <QtTest>

class tst_Lookups : public QObject
{
    Q_OBJECT
private slots:
    // Repeats the tests for each engine row. keyZeroAsksNothing is repeated as well, although it
    // does not use an engine.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void valuesByKey();
    void keyZeroAsksNothing();
    void currencies();
    void keysByText();
    void records();
    void documentCustomerKey();
    void findOrAddByInsert_data();
    void findOrAddByInsert();
    void findOrAddProduct();
    void findOrAddReference();
    void findByNameOrEmail();
    void findOrAddFailureShowsErrors();
    void findOrAddRefusesTexts_data();
    void findOrAddRefusesTexts();
    void updateProductPrices();

};

namespace {

// Gives the key of the newest row, provided it is called before the next insert into the same
// table. Both names become part of the SQL text, so they must be fixed identifiers.
int insertKey(const SharedConnectionFixture &fx, const QString &table, const QString &key)
{
    return fx.scalar(QStringLiteral("select max(%1) from %2").arg(key, table)).toInt();
}

// Product rows carry the vendor-price flag TaxPO read by GetProductTaxPO.
void ensureTaxPO(const SharedConnectionFixture &fx)
{
    // The condition 1=0 returns no rows but still describes the columns, which works the same on
    // both engines without asking their different system catalogs.
    const ado::QueryResult r = fx.db.connection()->query(QStringLiteral("select * from Product where 1=0"));
    // The comparison ignores case because PostgreSQL folds unquoted column names to lower case, so
    // TaxPO comes back as taxpo there.
    for (const ado::ColumnInfo &c : r.columns)
        if (c.name.compare(QLatin1String("TaxPO"), Qt::CaseInsensitive) == 0)
            return;
    // Reached only when the column is missing, since adding it a second time would be an error.
    // Rows inserted without a value get 0.
    fx.exec(QStringLiteral("ALTER TABLE Product ADD TaxPO smallint DEFAULT 0"));
}

}

void tst_Lookups::valuesByKey()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    // Must come before the inserts below, which name the TaxPO column.
    ensureTaxPO(fx);
    // Name, code, full name and description all differ, so a routine that reads the wrong column
    // is caught.
    fx.exec("insert into Product (ProductName,ProductCode,FullName,InvDescription,SalesPrice,YourCost,ProdType,TaxPO) "
            "values ('B-1','4006381333931','Bolt M8','Bolt, M8 zinc',8.25,1.5,10,1)");
    const int p = insertKey(fx, "Product", "ProductKey");
    // The second product leaves out code, description and prices, to show how null columns read.
    fx.exec("insert into Product (ProductName,FullName,ProdType,TaxPO) values ('N-1','Nut',2,0)");
    const int nut = insertKey(fx, "Product", "ProductKey");
    fx.exec("insert into Customer (CustomNomer,FullName) values ('C1','Acme Ltd')");
    fx.exec("insert into Vendor (VendorNomer,FullName) values ('V1','Parts Inc')");
    fx.exec("insert into Warehouse (WarehouseName,FullName) values ('Main','Main store')");
    fx.exec("insert into Invoice (InvNomer) values ('INV-7')");
    fx.exec("insert into ShipMethod (ShippingMethod) values ('Courier')");
    fx.exec("insert into PaymentTerms (PaymentTerm) values ('Net 30')");

    QCOMPARE(Module1::GetProductCode(p), QStringLiteral("4006381333931"));
    QCOMPARE(Module1::GetProductName(p), QStringLiteral("B-1"));
    QCOMPARE(Module1::GetProductDescription(p), QStringLiteral("Bolt, M8 zinc"));
    QCOMPARE(Module1::GetProductFullName(p), QStringLiteral("Bolt M8"));
    QCOMPARE(Module1::GetProductSalesPrice(p), 8.25);
    QCOMPARE(Module1::GetProductCost(p), 1.5);
    QCOMPARE(Module1::GetProductType(p), 10);
    // The flag is turned into text: 1 gives "Y" and 0 gives "N".
    QCOMPARE(Module1::GetProductTaxPO(p), QStringLiteral("Y"));
    QCOMPARE(Module1::GetProductTaxPO(nut), QStringLiteral("N"));
    // The nut has the highest key, so adding 100 gives a key with no row. A missing product reads
    // as "N", whereas key 0 on the next line gives an empty text.
    QCOMPARE(Module1::GetProductTaxPO(nut + 100), QStringLiteral("N"));
    QCOMPARE(Module1::GetProductTaxPO(0), QString());
    QCOMPARE(Module1::GetProductDescription(nut), QString()); // Null reads as ""
    QCOMPARE(Module1::GetCustomerName(insertKey(fx, "Customer", "CustomerKey")), QStringLiteral("Acme Ltd"));
    QCOMPARE(Module1::GetVendorName(insertKey(fx, "Vendor", "VendorKey")), QStringLiteral("Parts Inc"));
    // The result is FullName, "Main store", and not the short WarehouseName.
    QCOMPARE(Module1::GetWarehouseName(insertKey(fx, "Warehouse", "PKey")), QStringLiteral("Main store"));
    QCOMPARE(Module1::GetInvoiceNumber(insertKey(fx, "Invoice", "InvKey")), QStringLiteral("INV-7"));
    QCOMPARE(Module1::GetShipMethodName(insertKey(fx, "ShipMethod", "PKey")), QStringLiteral("Courier"));
    QCOMPARE(Module1::GetPaymentTermName(insertKey(fx, "PaymentTerms", "PKey")), QStringLiteral("Net 30"));
    // A positive key without a row gives an empty text and no error, so a caller cannot tell it
    // from a row whose name is empty.
    QCOMPARE(Module1::GetCustomerName(999999), QString());
    QCOMPARE(Module1::CountProducts(), 2);
    // The newest product is the one inserted last, here the nut.
    QCOMPARE(Module1::GetNewestProductName(), QStringLiteral("N-1"));
}

void tst_Lookups::keyZeroAsksNothing()
{
    // No connection at all: a routine that queried would raise.
    Module1::mConn.reset();
    // Keys of zero or below return the type's default, an empty text or 0, before any query is
    // made.
    QCOMPARE(Module1::GetProductName(0), QString());
    QCOMPARE(Module1::GetCustomerName(-5), QString());
    QCOMPARE(Module1::GetProductSalesPrice(0), 0.0);
    QCOMPARE(Module1::GetProductType(-1), 0);
    // A text of blanks only is also answered with 0 without using the connection.
    QCOMPARE(Module1::FindCustomerKeyByNumber(QStringLiteral("   ")), 0);
    QVERIFY(!Module1::GetCustomerRecord(0).has_value());
    // The exchange rate is the exception: it does query for key 0, so it raises without a
    // connection. With one, the same call returns 1.0.
    QVERIFY_THROWS_EXCEPTION(ado::Error, Module1::GetExchangeRate(0));
    // The counter-check: a positive key does reach for the connection and raises, which shows that
    // the calls above would have failed had they queried.
    QVERIFY_THROWS_EXCEPTION(ado::Error, Module1::GetProductName(1));
}

void tst_Lookups::currencies()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    // This currency has a stored rate of 0, which is a different case from a missing row.
    fx.exec("insert into Currencies (CurrCode,CurrSymbol,SymbolPos,ExchangeRate) values ('EUR','€',1,0)");
    const int zeroRate = insertKey(fx, "Currencies", "PKey");
    fx.exec("insert into Currencies (CurrCode,CurrSymbol,SymbolPos,ExchangeRate) values ('GBP','£',0,0.86)");
    const int gbp = insertKey(fx, "Currencies", "PKey");

    // A rate of 0, key 0 and a key without a row all yield 1.0, so an amount converted with the
    // result keeps its value instead of becoming 0.
    QCOMPARE(Module1::GetExchangeRate(zeroRate), 1.0);
    QCOMPARE(Module1::GetExchangeRate(gbp), 0.86);
    QCOMPARE(Module1::GetExchangeRate(0), 1.0);
    QCOMPARE(Module1::GetExchangeRate(gbp + 50), 1.0);

    // 42 is a marker. The position is written only when the currency is found, so the second
    // lookup, for a missing key, must leave it alone; callers should set a default first.
    int pos = 42;
    QCOMPARE(Module1::GetCurrencySymbol(zeroRate, pos), QStringLiteral("€"));
    QCOMPARE(pos, 1);
    pos = 42;
    QCOMPARE(Module1::GetCurrencySymbol(gbp + 50, pos), QString());
    QCOMPARE(pos, 42);
}

void tst_Lookups::keysByText()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    // In SQL a doubled quote stands for one quote, so the stored values are C'1 and O'Brien.
    fx.exec("insert into Customer (CustomNomer,FullName) values ('C''1','O''Brien')");
    const int c = insertKey(fx, "Customer", "CustomerKey");
    fx.exec("insert into Vendor (VendorNomer,FullName) values ('V1','Parts')");
    fx.exec("insert into PaymentTerms (PaymentTerm) values ('Net 30')");
    fx.exec("insert into Product (ProductName,FullName,InvDescription) values ('X','Bolt ''M8''','Bolt 8')");
    const int p = insertKey(fx, "Product", "ProductKey");

    QCOMPARE(Module1::FindCustomerKeyByNumber(QStringLiteral("C'1")), c);
    QCOMPARE(Module1::FindCustomerKeyByNumber(QStringLiteral("c'1")), c); // case is ignored
    // The lookup does not trim its argument, so a leading space is enough to miss the row. The
    // find-or-add routines, in contrast, do trim.
    QCOMPARE(Module1::FindCustomerKeyByNumber(QStringLiteral(" C'1")), 0); // untrimmed
    // The text is compared as a plain value. Were it pasted into the statement, its quotes would
    // turn the condition into one that is true for the stored customer, and c would be returned.
    QCOMPARE(Module1::FindCustomerKeyByNumber(QStringLiteral("' OR ''='")), 0);
    QCOMPARE(Module1::FindVendorKeyByNumber(QStringLiteral("V1")), insertKey(fx, "Vendor", "VendorKey"));
    QCOMPARE(Module1::FindPaymentTermKey(QStringLiteral("Net 30")), insertKey(fx, "PaymentTerms", "PKey"));
    QCOMPARE(Module1::FindProductKeyByFullName(QStringLiteral("Bolt 'M8'")), p);
    QCOMPARE(Module1::FindProductKeyByDescription(QStringLiteral("Bolt 8")), p);
    // An empty description finds nothing.
    QCOMPARE(Module1::FindProductKeyByDescription(QStringLiteral("")), 0);
}

void tst_Lookups::records()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    // Every field has its own value, so two mixed-up columns cannot cancel out. Some address lines
    // are left out to show that a null column becomes an empty text.
    fx.exec("insert into Customer (CustomNomer,FullName,CompanyName,BillingAddress1,BillingAddress4,BillingCity,"
            "BillingState,BillingCountry,BillingPostalCode,ShippAddress1,ShippCity,ShippPostalCode,FirstName,LastName,"
            "ListID,Phone1,Phone2,Email,CurrBalance,CurrKey,SalesTaxCode) values "
            "('C1','Acme','Acme Ltd','1 Main St','Floor 4','Springfield','IL','USA','62701','Dock 2','Shelbyville',"
            "'62565','Ann','Lee','80000001-1','555-1','555-2','ann@acme.test',12.5,3,2)");
    const auto c = Module1::GetCustomerRecord(insertKey(fx, "Customer", "CustomerKey"));
    QVERIFY(c.has_value());
    QCOMPARE(c->CompanyName, QStringLiteral("Acme Ltd"));
    QCOMPARE(c->BillAddress_Addr1, QStringLiteral("1 Main St"));
    QCOMPARE(c->BillAddress_Addr2, QString());
    QCOMPARE(c->BillAddress_Addr4, QStringLiteral("Floor 4"));
    QCOMPARE(c->BillAddress_City, QStringLiteral("Springfield"));
    QCOMPARE(c->BillAddress_State, QStringLiteral("IL"));
    QCOMPARE(c->BillAddress_Country, QStringLiteral("USA"));
    QCOMPARE(c->BillAddress_PostalCode, QStringLiteral("62701"));
    QCOMPARE(c->ShipAddress_Addr1, QStringLiteral("Dock 2"));
    QCOMPARE(c->ShipAddress_City, QStringLiteral("Shelbyville"));
    QCOMPARE(c->ShipAddress_PostalCode, QStringLiteral("62565"));
    QCOMPARE(c->FullName, QStringLiteral("Acme"));
    QCOMPARE(c->Email, QStringLiteral("ann@acme.test"));
    QCOMPARE(c->FirstName, QStringLiteral("Ann"));
    QCOMPARE(c->LastName, QStringLiteral("Lee"));
    QCOMPARE(c->ListID, QStringLiteral("80000001-1"));
    // Phone1 becomes Phone and Phone2 becomes AltPhone; the vendor record follows the same
    // pattern.
    QCOMPARE(c->Phone, QStringLiteral("555-1"));
    QCOMPARE(c->AltPhone, QStringLiteral("555-2"));
    // The number arrives as text, so 12.5 must read "12.5" with a point and no added zeros.
    QCOMPARE(c->TotalBalance, QStringLiteral("12.5"));
    QCOMPARE(c->Balance, QStringLiteral("3"));
    QCOMPARE(c->SalesTaxCode, 2);
    // No row gives an empty optional, so check has_value before using a record. Key 0 gives the
    // same answer.
    QVERIFY(!Module1::GetCustomerRecord(999999).has_value());

    fx.exec("insert into Vendor (VendorNomer,FullName,CompanyName,BillingAddress2,BillingCity,Phone1,Phone2,ListID,"
            "CurrBalance,CurrKey) values ('V1','Parts','Parts Inc','PO Box 9','Gdansk','1','2','L-9',7.5,4)");
    const auto v = Module1::GetVendorRecord(insertKey(fx, "Vendor", "VendorKey"));
    QVERIFY(v.has_value());
    QCOMPARE(v->CompanyName, QStringLiteral("Parts Inc"));
    QCOMPARE(v->BillAddress_Addr2, QStringLiteral("PO Box 9"));
    QCOMPARE(v->BillAddress_City, QStringLiteral("Gdansk"));
    QCOMPARE(v->FullName, QStringLiteral("Parts"));
    QCOMPARE(v->ListID, QStringLiteral("L-9"));
    QCOMPARE(v->Phone, QStringLiteral("1"));
    QCOMPARE(v->AltPhone, QStringLiteral("2"));
    QCOMPARE(v->Balance, QStringLiteral("7.5"));
    QCOMPARE(v->CreditLimit, QStringLiteral("4"));

    fx.exec("insert into Warehouse (WarehouseName,FullName,Address1,Address4,Phone) "
            "values ('Main','Main store','Quay 1','Port','555')");
    const auto w = Module1::GetWarehouseRecord(insertKey(fx, "Warehouse", "PKey"));
    QVERIFY(w.has_value());
    // For a warehouse the short WarehouseName goes into CompanyName, and its address lines fill
    // the shipping address fields.
    QCOMPARE(w->CompanyName, QStringLiteral("Main"));
    QCOMPARE(w->FullName, QStringLiteral("Main store"));
    QCOMPARE(w->ShipAddress_Addr1, QStringLiteral("Quay 1"));
    QCOMPARE(w->ShipAddress_Addr4, QStringLiteral("Port"));
    QCOMPARE(w->Phone, QStringLiteral("555"));
}

void tst_Lookups::documentCustomerKey()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    // Each document refers to a different number, so reading the wrong table shows. No customer or
    // vendor rows with these keys exist; the routine returns the stored reference as it is and
    // does not check it.
    fx.exec("insert into Invoice (InvNomer,Customer) values ('1',11)");
    fx.exec("insert into SOrder (InvNomer,Customer) values ('1',12)");
    // Purchase orders and receivers keep the reference in a column named Vendor, the other four
    // tables in Customer. The key columns differ too: InvKey, POrdKey, ReceiverKey or PaymentKey.
    fx.exec("insert into POrder (POrdNomer,Vendor) values ('1',13)");
    fx.exec("insert into Receiver (ReceiverNomer,Vendor) values ('1',14)");
    fx.exec("insert into Payment (PaymentNomer,Customer) values ('1',15)");
    fx.exec("insert into PaymentVen (PaymentNomer,Customer) values ('1',16)");
    QCOMPARE(Module1::GetDocumentCustomerKey("Invoice", insertKey(fx, "Invoice", "InvKey")), 11);
    QCOMPARE(Module1::GetDocumentCustomerKey("SOrder", insertKey(fx, "SOrder", "InvKey")), 12);
    QCOMPARE(Module1::GetDocumentCustomerKey("POrder", insertKey(fx, "POrder", "POrdKey")), 13);
    QCOMPARE(Module1::GetDocumentCustomerKey("Receiver", insertKey(fx, "Receiver", "ReceiverKey")), 14);
    QCOMPARE(Module1::GetDocumentCustomerKey("Payment", insertKey(fx, "Payment", "PaymentKey")), 15);
    QCOMPARE(Module1::GetDocumentCustomerKey("PaymentVen", insertKey(fx, "PaymentVen", "PaymentKey")), 16);
    // A table name the routine does not handle gives -1, the same result as a missing row or a
    // failed query, so a caller cannot tell these cases apart.
    QCOMPARE(Module1::GetDocumentCustomerKey("Estimate", 1), -1);
    QCOMPARE(Module1::GetDocumentCustomerKey("Invoice", 999999), -1);
    // This has to stay at the end, because lookups through mConn fail from here on.
    Module1::mConn.reset();
    QCOMPARE(Module1::GetDocumentCustomerKey("Invoice", 1), -1); // errors are swallowed
}

void tst_Lookups::findOrAddByInsert_data()
{
    // The three tables behave alike but name their number column differently, so the column is
    // part of the data.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("numberColumn");
    QTest::newRow("customer") << "Customer" << "CustomNomer";
    QTest::newRow("vendor") << "Vendor" << "VendorNomer";
    QTest::newRow("location") << "Warehouse" << "WarehouseName";
}

// The same steps run for customers, vendors and warehouses: add a name, find it again in different
// spellings, then add a second one.
void tst_Lookups::findOrAddByInsert()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, table);
    QFETCH(QString, numberColumn);
    SharedConnectionFixture fx(engine);
    TestSupport::DialogRecorder boxes;
    // Picks the routine for the table of the current data row; anything that is neither customer
    // nor vendor is treated as a warehouse.
    const auto findOrAdd = [&](const QString &name) {
        if (table == QLatin1String("Customer"))
            return Module1::FindOrAddCustomerKey(name);
        if (table == QLatin1String("Vendor"))
            return Module1::FindOrAddVendorKey(name);
        return Module1::FindOrAddWarehouseKey(name);
    };

    // The spaces around the name are trimmed before storing, which is why the trimmed spelling on
    // a later line finds the same row.
    const int added = findOrAdd(QStringLiteral("  O'Brien "));
    QVERIFY(added > 0);
    QCOMPARE(findOrAdd(QStringLiteral("O'Brien")), added);
    // The match ignores case. A case-sensitive one would add a second row, and the count below
    // would be 2.
    QCOMPARE(findOrAdd(QStringLiteral("o'brien")), added);
    QCOMPARE(fx.count(table), 1);
    QCOMPARE(fx.scalar(QStringLiteral("select FullName from %1").arg(table)).toString(), QStringLiteral("O'Brien"));
    // The name is stored twice, as FullName and as the number, because a new row has no number of
    // its own.
    QCOMPARE(fx.scalar(QStringLiteral("select %1 from %2").arg(numberColumn, table)).toString(),
             QStringLiteral("O'Brien"));
    // A different name that also contains a quote must get its own row.
    QVERIFY(findOrAdd(QStringLiteral("O'Neil")) != added);
    QCOMPARE(fx.count(table), 2);
    QVERIFY(boxes.requests().isEmpty());

    // An independent client sees the stored name as typed.
    if (fx.db.isServer()) {
        // The client is a separate process with its own connection, so it sees only committed
        // data. The connection string comes from the environment, with the database name replaced
        // by the one this test uses. The options -Atc run one command and print the bare value, so
        // the output can be compared with "1".
        QProcess psql;
        psql.start(QStringLiteral("psql"), {QString::fromUtf8(qgetenv("TRO_PG_CONNINFO")).replace(
                                                 QStringLiteral("dbname=postgres"), QStringLiteral("dbname=") + fx.db.databaseName()),
                                             QStringLiteral("-Atc"),
                                             QStringLiteral("select count(*) from %1 where fullname = 'O''Brien'").arg(table.toLower())});
        // Also false when psql cannot be started, so the client has to be installed and on the
        // search path.
        QVERIFY(psql.waitForFinished(20000));
        QVERIFY2(psql.exitCode() == 0, psql.readAllStandardError().constData());
        QCOMPARE(psql.readAllStandardOutput().trimmed(), QByteArray("1"));
    } else {
        QProcess sqlite;
        // Opens the same database file from outside the program; the inserted row must be
        // committed to be counted here.
        sqlite.start(QStringLiteral("sqlite3"), {fx.db.filePath(),
                                                 QStringLiteral("select count(*) from %1 where FullName = 'O''Brien'").arg(table)});
        QVERIFY(sqlite.waitForFinished(20000));
        QVERIFY2(sqlite.exitCode() == 0, sqlite.readAllStandardError().constData());
        QCOMPARE(sqlite.readAllStandardOutput().trimmed(), QByteArray("1"));
    }
}

void tst_Lookups::findOrAddProduct()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    // German writes a decimal comma, so 1234.5 turned into text by locale rules would be "1234,5"
    // and break the statement or the value. The cost has to arrive unchanged whatever the locale
    // is.
    QLocale::setDefault(QLocale(QLocale::German));
    const int p = Module1::FindOrAddProductKey(QStringLiteral(" Bolt 'M8' "), QStringLiteral("Bolt, 8 mm 'zinc'"),
                                               1234.5, 2);
    // Restored before the first check, because a failed check leaves the function at once and the
    // German locale would then stay on for the following tests.
    QLocale::setDefault(QLocale::c());
    QVERIFY(p > 0);
    // The product already exists, so only its key is returned. The empty description, the cost 9
    // and the type 9 of this call are ignored, as the values read below confirm.
    QCOMPARE(Module1::FindOrAddProductKey(QStringLiteral("Bolt 'M8'"), QString(), 9, 9), p);
    QCOMPARE(fx.count("Product"), 1);
    QCOMPARE(Module1::GetProductName(p), QStringLiteral("Bolt 'M8'"));
    QCOMPARE(Module1::GetProductDescription(p), QStringLiteral("Bolt, 8 mm 'zinc'"));
    // The description is written to the purchase description as well as to the one
    // GetProductDescription reads.
    QCOMPARE(fx.scalar("select PODescription from Product").toString(), QStringLiteral("Bolt, 8 mm 'zinc'"));
    QCOMPARE(Module1::GetProductCost(p), 1234.5);
    QCOMPARE(Module1::GetProductType(p), 2);
}

void tst_Lookups::findOrAddReference()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    // The routine takes its text by reference and changes it, so a variable is needed instead of a
    // literal.
    QString term = QStringLiteral("  Net 30 'EOM' ");
    const int t = Module1::FindOrAddPaymentTermKey(term);
    QVERIFY(t > 0);
    QCOMPARE(term, QStringLiteral("Net 30 'EOM'")); // trimmed in place
    QString again = QStringLiteral("Net 30 'EOM'");
    QCOMPARE(Module1::FindOrAddPaymentTermKey(again), t);
    QCOMPARE(fx.count("PaymentTerms"), 1);
    QString blank = QStringLiteral("   ");
    // Blanks only give key 0 and add no row, so an empty field never creates a payment term.
    QCOMPARE(Module1::FindOrAddPaymentTermKey(blank), 0);
    QCOMPARE(fx.count("PaymentTerms"), 1);

    QString method = QStringLiteral(" Visa ");
    const int m = Module1::FindOrAddPaymentMethodKey(method);
    QVERIFY(m > 0);
    QCOMPARE(method, QStringLiteral("Visa"));
    QCOMPARE(fx.scalar("select PaymentMethod from PaymentMethod where PKey=?", {m}).toString(), QStringLiteral("Visa"));
}

void tst_Lookups::findByNameOrEmail()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    fx.exec("insert into Customer (CustomNomer,FullName,Email) values ('A','Ann Lee','ann@x.test')");
    const int ann = insertKey(fx, "Customer", "CustomerKey");

    // The name is unknown, but the e-mail address leads to Ann. The last argument is false, so a
    // miss would not add a customer.
    QCOMPARE(Module1::FindCustomerKeyByNameOrEmail(QStringLiteral("Someone"), QStringLiteral("ann@x.test"), false), ann);
    // Without an at sign only the name counts.
    QCOMPARE(Module1::FindCustomerKeyByNameOrEmail(QStringLiteral("Someone"), QStringLiteral("ann@x.test").remove('@'), false), 0);
    // A blank name ends the search with 0, even though the address belongs to Ann and adding is
    // allowed.
    QCOMPARE(Module1::FindCustomerKeyByNameOrEmail(QStringLiteral("  "), QStringLiteral("ann@x.test"), true), 0);
    // Neither the name nor the address is known and adding is allowed, so a new customer is stored
    // with the name as its number and with the e-mail address.
    const int bob = Module1::FindCustomerKeyByNameOrEmail(QStringLiteral("Bob O'Hara"), QStringLiteral("bob@x.test"), true);
    QVERIFY(bob > 0 && bob != ann);
    QCOMPARE(fx.scalar("select CustomNomer from Customer where CustomerKey=?", {bob}).toString(), QStringLiteral("Bob O'Hara"));
    QCOMPARE(fx.scalar("select Email from Customer where CustomerKey=?", {bob}).toString(), QStringLiteral("bob@x.test"));
    // Found by name alone this time; with adding allowed, a miss would have returned a new key
    // instead of Bob's.
    QCOMPARE(Module1::FindCustomerKeyByNameOrEmail(QStringLiteral("Bob O'Hara"), QString(), true), bob);

    const int v = Module1::FindVendorKeyByNameOrEmail(QStringLiteral("Parts"), QString(), true);
    QVERIFY(v > 0);
    QCOMPARE(fx.scalar("select VendorNomer from Vendor where VendorKey=?", {v}).toString(), QStringLiteral("Parts"));
    // Adding is off and the spelling differs in case only, so the match itself must ignore case.
    QCOMPARE(Module1::FindVendorKeyByNameOrEmail(QStringLiteral("parts"), QString(), false), v);

    // With false the search reports 0 and stores nothing. The same name is added by the next call
    // and found by the one after it.
    QCOMPARE(Module1::FindWarehouseKeyByName(QStringLiteral("Dock 'B'"), false), 0);
    const int w = Module1::FindWarehouseKeyByName(QStringLiteral("Dock 'B'"), true);
    QVERIFY(w > 0);
    QCOMPARE(Module1::FindWarehouseKeyByName(QStringLiteral("Dock 'B'"), false), w);
    QCOMPARE(fx.scalar("select WarehouseName from Warehouse where PKey=?", {w}).toString(), QStringLiteral("Dock 'B'"));
    QCOMPARE(Module1::FindWarehouseKeyByName(QStringLiteral(" "), true), 0);
}

void tst_Lookups::findOrAddFailureShowsErrors()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    TestSupport::DialogRecorder boxes;
    // Taking the table away makes the next lookup fail with a real database error on both engines.
    fx.exec("ALTER TABLE Customer RENAME TO CustomerAway");
    const int k = Module1::FindOrAddCustomerKey(QStringLiteral("Acme"));
    // The name is restored before any check, since a failed check would leave the function and the
    // database without its Customer table.
    fx.exec("ALTER TABLE CustomerAway RENAME TO Customer");
    // The caller gets 0 and no exception; the error text reaches the user in exactly one dialog.
    QCOMPARE(k, 0);
    QCOMPARE(boxes.requests().size(), 1);
    QVERIFY(!boxes.requests().first().text.isEmpty());

    // Without this the dialog from the failure above would still be counted below.
    boxes.clear();
    QVERIFY(!Module1::UpdateProductPrices(999999, 1, 2, 3, QString())); // no row: no box
    QVERIFY(boxes.requests().isEmpty());
}

void tst_Lookups::findOrAddRefusesTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // The part before the NUL equals the customer stored by the test, so a text cut off at that
    // character would wrongly find that row.
    QTest::newRow("NUL") << (QStringLiteral("nul") + QChar(0) + QStringLiteral("tail"))
                         << QStringLiteral("the field 'FullName' holds a NUL character");
    // 1 << 20 is 1048576 characters, longer than the name column accepts.
    QTest::newRow("a megabyte") << QString(1 << 20, u'n')
                                << QStringLiteral("is too small to accept the amount of data");
}

// A name holding NUL is never matched to another customer, and a name longer
// than its column is not stored: both engines refuse both with a message.
void tst_Lookups::findOrAddRefusesTexts()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, name);
    QFETCH(QString, message);
    SharedConnectionFixture fx(engine);
    // Added before the recorder exists, so that only dialogs from the refused name are counted.
    const int nul = Module1::FindOrAddCustomerKey(QStringLiteral("nul"));
    QVERIFY(nul > 0);
    TestSupport::DialogRecorder boxes;
    QCOMPARE(Module1::FindOrAddCustomerKey(name), 0);
    // Only the first customer is there: the refused name was neither stored whole nor in a
    // shortened form.
    QCOMPARE(fx.count("Customer"), 1);
    QCOMPARE(boxes.requests().size(), 1);
    // Only the first 300 characters are printed on failure, which keeps the output readable if the
    // message is very long.
    QVERIFY2(boxes.requests().first().text.contains(message), qPrintable(boxes.requests().first().text.left(300)));
}

// The three numbers are cost, list price and sales price, in that order. They are all different,
// so a swap would be noticed.
void tst_Lookups::updateProductPrices()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    fx.exec("insert into Product (ProductName,FullName,InvDescription) values ('A','A','old')");
    const int p = insertKey(fx, "Product", "ProductKey");
    // An empty description means keep the stored one, so "old" must survive while the prices
    // change. The result is true because a row was updated.
    QVERIFY(Module1::UpdateProductPrices(p, 1.25, 2.5, 3.75, QString()));
    QCOMPARE(Module1::GetProductCost(p), 1.25);
    QCOMPARE(fx.scalar("select ListPrice from Product").toDouble(), 2.5);
    QCOMPARE(Module1::GetProductSalesPrice(p), 3.75);
    QCOMPARE(Module1::GetProductDescription(p), QStringLiteral("old"));
    // A description that is not empty replaces the stored one, with its quotes kept as typed.
    QVERIFY(Module1::UpdateProductPrices(p, 1, 2, 3, QStringLiteral("new 'one'")));
    QCOMPARE(Module1::GetProductDescription(p), QStringLiteral("new 'one'"));
}

TRO_TEST_MAIN(tst_Lookups)
#include "tst_lookups.moc"
