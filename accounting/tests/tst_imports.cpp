// The imports from the accounting package on both engines: answers of a
// scripted package (qbXML texts as the package sends them) read by the
// parser and written by the imports; lines, numbers and addresses from
// records given directly where the parser would fill in what the case leaves
// empty; a failure injected by a trigger in the middle of a run.
#include "accounting/ImportRun.h"
#include "accounting/QbImport.h"
#include "accounting/modQuickBooks.h"
#include "core/Module1.h"
#include "testsupport/ScriptedAccounting.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QRegularExpression>
#include <QtTest>

using TestSupport::ScriptedPackage;

namespace importsTest {

// The answer of the package to one query: the Ret records under the response
// element of the request that came.
QString answerTo(const QString &request, const QHash<QString, QString> &bodies)
{
    // For a request holding `<CustomerQueryRq` the captured word is "Customer", and it serves both
    // as the key into `bodies` and as the stem of the response element. A query with no entry in
    // `bodies` gets a successful response with no records in it, so a test fills in just the
    // queries it cares about.
    static const QRegularExpression rq(QStringLiteral("<(\\w+)QueryRq"));
    const QString name = rq.match(request).captured(1);
    // Both values go through one two-argument `arg` call, so a percent sign inside the record
    // texts is not taken for another placeholder.
    return QStringLiteral("<?xml version=\"1.0\" ?>\n<QBXML><QBXMLMsgsRs><%1QueryRs requestID=\"0\" statusCode=\"0\" "
                          "statusSeverity=\"Info\" statusMessage=\"Status OK\">%2</%1QueryRs></QBXMLMsgsRs></QBXML>")
        .arg(name, bodies.value(name));
}

// The name is pasted in as XML, so a caller has to pass it already escaped, as in "O'Brien &amp;
// Sons". CompanyName becomes the name plus " Ltd", which lets a test tell a row written by the
// import from one inserted beforehand with another company text.
QString customerRet(const QString &listId, const QString &name, const QString &modified, const QString &extra = {})
{
    return QStringLiteral("<CustomerRet><ListID>%1</ListID><TimeModified>%3</TimeModified><Name>%2</Name>"
                          "<FullName>%2</FullName><IsActive>true</IsActive><CompanyName>%2 Ltd</CompanyName>%4"
                          "</CustomerRet>")
        .arg(listId, name, modified, extra);
}

// The customer is fixed as C1 "Acme" and the document date as 2016-01-15. `total` fills both
// Subtotal and TotalAmount, and it is not derived from `lines`, so the two may disagree.
QString invoiceRet(const QString &txnId, const QString &ref, const QString &modified, const QString &total,
                   const QString &lines)
{
    return QStringLiteral("<InvoiceRet><TxnID>%1</TxnID><TimeModified>%3</TimeModified><RefNumber>%2</RefNumber>"
                          "<TxnDate>2016-01-15</TxnDate><CustomerRef><ListID>C1</ListID><FullName>Acme</FullName>"
                          "</CustomerRef><Subtotal>%4</Subtotal><TotalAmount>%4</TotalAmount>%5</InvoiceRet>")
        .arg(txnId, ref, modified, total, lines);
}

// The item's identifier is built from its name, so "Nut" is I-Nut on whichever invoice it appears
// and two lines naming it mean the same item.
QString invoiceLine(const QString &id, const QString &item, const QString &qty, const QString &rate)
{
    return QStringLiteral("<InvoiceLineRet><TxnLineID>%1</TxnLineID><ItemRef><ListID>I-%2</ListID><FullName>%2"
                          "</FullName></ItemRef><Desc>%2</Desc><Quantity>%3</Quantity><Rate>%4</Rate>"
                          "<Amount>%5</Amount></InvoiceLineRet>")
        .arg(id, item, qty, rate, QString::number(qty.toDouble() * rate.toDouble(), 'f', 2));
}

// One test's world: a program folder, the answered boxes, the database of
// the engine as the shared connection, and the package answering queries
// from `bodies`.
struct World
{
    // The responder has to be in place before the session starts and before a query is sent. It
    // captures `this` and reads `bodies` when a request arrives, so a test may change the records
    // between two runs. The capture also means that a World must stay where it was built.
    explicit World(const QString &engine) : fx(engine)
    {
        // The decimals are program-wide settings, so they are set here for each world. The
        // expected two-decimal prices and taxes below depend on them.
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
        package.responder = [this](const QString &request) { return answerTo(request, bodies); };
        // A fixed clock of 1 February 2016, 9:00, keeps results that take the time from it
        // independent of the day the tests run.
        modQuickBooks::setClock([] { return QDateTime(QDate(2016, 2, 1), QTime(9, 0)); });
        // `qFatal` ends the whole program. A QVERIFY here would merely return from the
        // constructor, and the test would go on without a session.
        if (!modQuickBooks::StartQuickBooksSession())
            qFatal("no session with the scripted package");
    }
    ~World()
    {
        // This body runs before the members are destroyed, so the scripted package still exists
        // while the session is being closed.
        modQuickBooks::EndQuickBooksSession();
        // The parsed records live in a global object; emptying it keeps one test's records out of
        // the next.
        modQuickBooks::Collections = {};
        modQuickBooks::setClock({});
    }
    // Reads one value as text in a form that can be compared on both engines. Floating-point
    // values get two decimals, so a quantity of 2 reads "2.00", while integers keep their plain
    // form and a count reads "1".
    QString value(const QString &sql, const QVariantList &params = {}) const
    {
        const QVariant v = fx.scalar(sql, params);
        if (v.typeId() == QMetaType::Double)
            return QString::number(v.toDouble(), 'f', 2);
        // A null becomes the word NULL, which keeps it distinct from an empty string in the
        // comparisons.
        return v.isNull() ? QStringLiteral("NULL") : v.toString();
    }
    QbImportRun::Outcome run(const QString &mode, const QbImportRun::DateChoice &dates = {},
                             const QbImportRun::Hooks &hooks = {})
    {
        return QbImportRun::run(mode, dates, hooks);
    }

    // The declaration order matters: the folder and the dialog recorder are built before the
    // database fixture and destroyed after it, and `package` and `bodies` come last because the
    // constructor body uses them once everything else stands.
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder dialogs;
    SharedConnectionFixture fx;
    ScriptedPackage package;
    QHash<QString, QString> bodies;
};

}

using namespace importsTest;

// Database tests build a World, put records into its `bodies`, run an import mode and then compare
// the message, the recorded boxes and the table rows. Tests of pure functions, such as numbering
// and address layout, need no World.
class TestImports : public QObject
{
    Q_OBJECT

private slots:
    // Rows added here are Qt's global data: each test function is run once per engine row,
    // multiplied by the rows of its own `_data` function where it has one.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    // Runs once after the last test function, so what the fixtures share between tests is let go
    // here and not in World's destructor.
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }

    // ----- customers -------------------------------------------------------------------------------------------

    void customersImportedTwiceWriteNothing()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        World w(engine);
        // A customer typed in by hand, not yet linked.
        w.fx.exec("insert into Customer (CustomNomer, FullName, CompanyName) values ('Acme', 'Acme', 'typed')");
        // C1 meets the row typed by hand through its name. C2 follows its parent C1 in the answer,
        // so the parent's key is already known when C2 is written. The times carry an offset of
        // -08:00, yet 10:11:12 is expected back unshifted.
        w.bodies["Customer"] = customerRet("C1", "Acme", "2015-03-04T10:11:12-08:00")
            + customerRet("C2", "O'Brien &amp; Sons", "2015-03-05T08:00:00-08:00",
                          "<ParentRef><ListID>C1</ListID><FullName>Acme</FullName></ParentRef><JobStatus>Awarded"
                          "</JobStatus><JobStartDate>no date</JobStartDate>");
        QbImportRun::Outcome out = w.run("Customer");
        // The count covers updated as well as new customers: one row linked and one inserted make
        // 2.
        QCOMPARE(out.message, QStringLiteral("The program has imported 2 customers from QuickBooks"));
        QCOMPARE(w.fx.count("Customer"), 2);
        const QString acme = w.value("select CustomerKey from Customer where ListID='C1'");
        QCOMPARE(w.value("select count(*) from Customer where FullName='Acme'"), QStringLiteral("1"));
        QCOMPARE(w.value("select CompanyName from Customer where ListID='C1'"), QStringLiteral("Acme Ltd"));
        QCOMPARE(w.value("select Parent from Customer where ListID='C2'"), acme);
        // "no date" cannot be read as a date. The import is expected to store null and still write
        // the rest of the record.
        QCOMPARE(w.value("select JobStartDate from Customer where ListID='C2'"), QStringLiteral("NULL"));
        // Customer.JobStatus holds a key into the JobStatus table, so the text from the package
        // can be compared only through the join.
        QCOMPARE(w.value("select j.JobStatus from Customer c join JobStatus j on j.PKey=c.JobStatus where c.ListID='C2'"),
                 QStringLiteral("Awarded"));
        // DateEdit is the package's time, to the second.
        QCOMPARE(QbImportDb_time(w, "C1"), QDateTime(QDate(2015, 3, 4), QTime(10, 11, 12)));

        // All columns are captured, so a second run that rewrote even one field, such as an edit
        // time, would show up as a difference.
        const QStringList before = w.fx.rows("select * from Customer order by CustomerKey");
        out = w.run("Customer");
        QCOMPARE(out.message, QStringLiteral("The program has imported 0 customers from QuickBooks"));
        QCOMPARE(w.fx.rows("select * from Customer order by CustomerKey"), before);
        // Each record of the answer is left unchanged.
        QVERIFY(modQuickBooks::QueryAndParse(0));
        // A return of -1 means that the record was recognised and its row left alone. The
        // collection was refilled by the `QueryAndParse` call just before, so the records are
        // passed one by one without a run around them.
        for (const auto &c : modQuickBooks::colCustomers)
            QCOMPARE(modQuickBooks::ImportCustomer(*c), -1);

        // Edited here after the import: kept until the package changes it again.
        w.fx.exec("update Customer set CompanyName='ours', DateEdit=? where ListID='C1'",
                  {QDateTime(QDate(2015, 6, 1), QTime(12, 0))});
        // The row now carries 1 June 2015 and the package still reports 4 March 2015, so the newer
        // local edit stays and nothing is counted.
        QCOMPARE(w.run("Customer").message, QStringLiteral("The program has imported 0 customers from QuickBooks"));
        QCOMPARE(w.value("select CompanyName from Customer where ListID='C1'"), QStringLiteral("ours"));
        // 1 July is later than the local 1 June, so this time the package's data replaces "ours".
        // C2 is absent from this answer, which leaves a count of 1.
        w.bodies["Customer"] = customerRet("C1", "Acme", "2015-07-01T00:00:00");
        QCOMPARE(w.run("Customer").message, QStringLiteral("The program has imported 1 customers from QuickBooks"));
        QCOMPARE(w.value("select CompanyName from Customer where ListID='C1'"), QStringLiteral("Acme Ltd"));
    }

    // The row linked to the record's ListID wins over rows carrying its name;
    // without a link, the lowest-keyed row of the name is relinked.
    void customerRowFoundByIdThenLowestKeyOfName()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        World w(engine);
        // Keys are given explicitly so that "lowest key" has a definite meaning in the expected
        // rows. A default `QVariant` is bound as null, meaning that the row is not linked.
        const auto add = [&](int key, const char *name, const char *company, const QVariant &listId) {
            w.fx.exec("insert into Customer (CustomerKey, CustomNomer, FullName, CompanyName, ListID) values (?, ?, ?, ?, ?)",
                      {key, QString::fromLatin1(name), QString::fromLatin1(name), QString::fromLatin1(company), listId});
        };
        // Record C1 is named "Zed", which row 1 carries, but row 3 already holds the link and must
        // be the one renamed. Record C9 has no linked row, and of the two rows named "Acme", 2 and
        // 4, row 2 is to take it.
        add(1, "Zed", "one", QVariant());
        add(2, "Acme", "two", QVariant());
        add(3, "Old", "three", QStringLiteral("C1"));
        add(4, "Acme", "four", QVariant());
        w.bodies["Customer"] = customerRet("C1", "Zed", "2015-03-04T10:11:12") + customerRet("C9", "Acme", "2015-03-04T10:11:12");
        QCOMPARE(w.run("Customer").message, QStringLiteral("The program has imported 2 customers from QuickBooks"));
        // Rows 1 and 4 must come out exactly as inserted. In particular, row 1 stays unlinked
        // although after the run it shares the name "Zed" with row 3.
        QCOMPARE(w.fx.rows("select CustomerKey, ListID, FullName, CompanyName from Customer order by CustomerKey"),
                 QStringList({QStringLiteral("1|NULL|Zed|one"), QStringLiteral("2|C9|Acme|Acme Ltd"),
                              QStringLiteral("3|C1|Zed|Zed Ltd"), QStringLiteral("4|NULL|Acme|four")}));
    }

    void stopKeepsWhatWasImported()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        World w(engine);
        for (int i = 1; i <= 5; ++i)
            w.bodies["Customer"] += customerRet(QStringLiteral("C%1").arg(i), QStringLiteral("Cust %1").arg(i),
                                                "2015-01-01T00:00:00");
        int steps = 0;
        QbImportRun::Hooks hooks;
        // The total passed to the hook is the size of the whole answer and stays 5 on each call;
        // it does not count down.
        hooks.step = [&](qsizetype total) {
            QCOMPARE(total, 5);
            ++steps;
        };
        // Two customers are written with counts 1 and 2. The third step raises the count to 3, the
        // stop request becomes true, and the third record is not written. The expected result
        // therefore relies on the order step, stop request, write.
        hooks.stopRequested = [&] { return steps > 2; };
        const QbImportRun::Outcome out = w.run("Customer", {}, hooks);
        QVERIFY(out.stopped);
        // A stopped run reports through `stopped` and leaves the message empty, so a caller has to
        // look at the flag to tell it from a finished run.
        QVERIFY(out.message.isEmpty());
        QCOMPARE(w.fx.count("Customer"), 2);
        // Committed: another connection sees them.
        QCOMPARE(w.fx.db.openAnother()->scalar("select count(*) from Customer").toInt(), 2);
    }

    void warehouseModeWritesNothing()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        World w(engine);
        const QbImportRun::Outcome out = w.run("Warehouse");
        QVERIFY(out.message.isEmpty());
        // This also shows that starting the session in World's constructor adds nothing to the
        // recorded requests, so tests that count requests start from zero.
        QVERIFY(w.package.requests().isEmpty());
        QCOMPARE(w.fx.count("Warehouse"), 0);
    }

    // ----- reference lists -------------------------------------------------------------------------------------

    void listsMatchByIdThenName()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        World w(engine);
        // This row has no ListID and is marked inactive. Record P1 finds it by the name "Cash",
        // links it and clears the mark, since its IsActive is true.
        w.fx.exec("insert into PaymentMethod (PaymentMethod, Inactive) values ('Cash', 1)");
        w.fx.exec("insert into Comments (Comments, Inactive) values ('THANKS', 0)");
        // Inactive is the reverse of IsActive: "false" for P2 is stored as 1. The empty element of
        // P3 counts as active and is stored as 0.
        w.bodies["PaymentMethod"] =
            "<PaymentMethodRet><ListID>P1</ListID><Name>Cash</Name><IsActive>true</IsActive></PaymentMethodRet>"
            "<PaymentMethodRet><ListID>P2</ListID><Name>Cheque</Name><IsActive>false</IsActive></PaymentMethodRet>"
            "<PaymentMethodRet><ListID>P3</ListID><Name>Card</Name><IsActive></IsActive></PaymentMethodRet>";
        // "Thanks " has to match the existing 'THANKS' despite the different case and the trailing
        // blank. The stored text is then replaced by the package's, blank included, as the row
        // "Thanks |M1" shows.
        w.bodies["CustomerMsg"] = "<CustomerMsgRet><ListID>M1</ListID><Name>Thanks </Name></CustomerMsgRet>";
        // An empty IsTaxable is stored as taxable, so T1 gives 1, while the explicit "false" of T2
        // gives 0.
        w.bodies["SalesTaxCode"] = "<SalesTaxCodeRet><ListID>T1</ListID><Name>Tax</Name><IsTaxable></IsTaxable>"
                                   "</SalesTaxCodeRet><SalesTaxCodeRet><ListID>T2</ListID><Name>Non</Name>"
                                   "<IsTaxable>false</IsTaxable></SalesTaxCodeRet>";
        w.run("PaymentMethod");
        QCOMPARE(w.dialogs.texts().last(), QStringLiteral("Reredodid orozev imported new 2 and updated 1 payment methods from QuickBooks."));
        QCOMPARE(w.fx.rows("select PaymentMethod, Inactive, ListID from PaymentMethod order by PKey"),
                 QStringList({"Cash|0|P1", "Cheque|1|P2", "Card|0|P3"}));
        w.run("PaymentMethod");
        // Unlike customers, the list records here carry no modification time to compare, so a
        // repeated run counts the three matched rows as updated, not as skipped.
        QCOMPARE(w.dialogs.texts().last(), QStringLiteral("Reredodid orozev imported new 0 and updated 3 payment methods from QuickBooks."));
        QCOMPARE(w.fx.count("PaymentMethod"), 3);

        w.run("Comments");
        QCOMPARE(w.fx.rows("select Comments, ListID from Comments"), QStringList({"Thanks |M1"}));

        w.run("CustomerTax");
        QCOMPARE(w.fx.rows("select TaxCode, Taxable from SalesTaxCode order by PKey"), QStringList({"Tax|1", "Non|0"}));
    }

    void failingFirstTaxStepRunsTheSecond()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        World w(engine);
        w.bodies["SalesTaxCode"] = "<SalesTaxCodeRet><ListID>T1</ListID><Name>Tax</Name></SalesTaxCodeRet>";
        // The tax mode runs two steps that ask for the same records. The failure hits the first
        // request; the next is answered, so the import still gets its data.
        w.package.fail(ScriptedPackage::Call::ProcessRequest, -1, QStringLiteral("busy"));
        w.run("CustomerTax");
        // The first step's request was refused (and said so); the second one was answered.
        QCOMPARE(w.package.requests().size(), 1);
        // The order of the boxes matters: the refusal appears first and the summary of the step
        // that succeeded comes last.
        QVERIFY(w.dialogs.texts().first().startsWith(QStringLiteral("busy")));
        QCOMPARE(w.dialogs.texts().last(), QStringLiteral("Reredodid orozev imported new 1 and updated 0 tax codes from QuickBooks."));
        QCOMPARE(w.fx.count("SalesTaxCode"), 1);
    }

    void typeParentsFollowTheAnswerOrder()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        World w(engine);
        // An empty `parent` leaves out the ParentRef element altogether, which is how a top-level
        // type is described.
        const auto type = [](const char *id, const char *name, const char *full, const char *parent) {
            QString t = QStringLiteral("<VendorTypeRet><ListID>%1</ListID><Name>%2</Name><FullName>%3</FullName>")
                            .arg(QLatin1String(id), QLatin1String(name), QLatin1String(full));
            if (*parent)
                t += QStringLiteral("<ParentRef><ListID>%1</ListID></ParentRef>").arg(QLatin1String(parent));
            return t + QStringLiteral("</VendorTypeRet>");
        };
        // V2 arrives before its parent V1 and V3 after it. The parent is looked up when a type is
        // written, so V2 finds none and V3 gets the key of V1.
        w.bodies["VendorType"] = type("V2", "Early", "Parts:Early", "V1") + type("V1", "Parts", "Parts", "")
            + type("V3", "Late", "Parts:Late", "V1");
        w.run("VendorType");
        const QString parts = w.value("select PKey from VendorType where ListID='V1'");
        // A parent that is not found is stored as 0, not as null.
        QCOMPARE(w.value("select Parent from VendorType where ListID='V2'"), QStringLiteral("0"));
        QCOMPARE(w.value("select Parent from VendorType where ListID='V3'"), parts);
        QCOMPARE(w.dialogs.texts().last(), QStringLiteral("Reredodid orozev imported new 3 and updated 0 Vendor Types from QuickBooks."));
    }

    void accountCodes()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        World w(engine);
        // The company's ListID becomes the front part of generated account codes, so this row must
        // exist before the account steps run.
        w.fx.exec("insert into Company (CompanyName, ListID) values ('Shop', 'DB7')");
        w.fx.exec("insert into Account (Name, FullName, AccountCode) values ('Old', 'Old', 'KEEP')");
        w.fx.exec("insert into Account (Name, FullName, AccountCode) values ('Blank', 'Blank', '  ')");
        // The first two records match existing rows by name and have no IsActive element, while
        // the third is new and active. This separates how the two account steps treat a missing
        // element.
        w.bodies["Account"] = "<AccountRet><ListID>A1</ListID><Name>Old</Name><FullName>Old</FullName></AccountRet>"
                              "<AccountRet><ListID>A2</ListID><Name>Blank</Name><FullName>Blank</FullName></AccountRet>"
                              "<AccountRet><ListID>A3</ListID><Name>New</Name><FullName>New</FullName>"
                              "<IsActive>true</IsActive></AccountRet>";
        // The item mode's account step keeps a code that is not blank.
        modQuickBooks::ImportAccountsForItems();
        // The second account's code is only blanks and so counts as missing: it becomes "DB7
        // -000002", with a blank before the dash and six digits. The missing IsActive is stored as
        // 0 in this step.
        QCOMPARE(w.fx.rows("select FullName, AccountCode, IsActive from Account order by PKey"),
                 QStringList({"Old|KEEP|0", "Blank|DB7 -000002|0", "New|DB7 -000003|1"}));
        // The accounts mode writes every code.
        w.run("Accounts");
        // The accounts mode uses another pattern, with no blank and five digits, and replaces even
        // "KEEP". Here a missing IsActive is stored as 1, so the two rows that were 0 above
        // change.
        QCOMPARE(w.fx.rows("select AccountCode, IsActive from Account order by PKey"),
                 QStringList({"DB7-00001|1", "DB7-00002|1", "DB7-00003|1"}));
        // No account is new, because the item step above has already inserted the third one.
        QCOMPARE(w.dialogs.texts().last(),
                 QStringLiteral("Reredodid orozev has imported new 0 and updated 3 accounts from QuickBooks."));
    }

    // ----- items -----------------------------------------------------------------------------------------------

    void itemsAndComponents()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        World w(engine);
        // The kit has to be the first product inserted: the ProductSet rows and the query below
        // refer to it by the literal key 1.
        w.fx.exec("insert into Product (ProductCode, ProductName, FullName, ListID, ProdType) values ('Kit', 'Kit', 'Kit', 'G1', 7)");
        w.fx.exec("insert into Product (ProductCode, FullName) values ('Bolt', 'Bolt')");
        // Five old component rows face three lines in the answer. Replacing only as many rows as
        // there are lines would leave two behind, which the later count of 3 would reveal.
        for (int i = 0; i < 5; ++i)
            w.fx.exec("insert into ProductSet (ProductGroup, Component, Quantity) values (1, 99, 9)");
        // The Bolt line has no Quantity, and one piece is expected for it. Neither Nut nor Washer
        // exists as a product yet, and Bolt exists without a ListID.
        w.bodies["Item"] =
            "<ItemGroupRet><ListID>G1</ListID><TimeModified>2015-01-01T00:00:00</TimeModified><Name>Kit</Name>"
            "<FullName>Kit</FullName><ItemGroupLine><ItemRef><ListID>N1</ListID><FullName>Nut</FullName></ItemRef>"
            "<Quantity>4</Quantity></ItemGroupLine><ItemGroupLine><ItemRef><ListID>B1</ListID><FullName>Bolt</FullName>"
            "</ItemRef></ItemGroupLine><ItemGroupLine><ItemRef><ListID>W1</ListID><FullName>Washer</FullName>"
            "</ItemRef><Quantity>2</Quantity></ItemGroupLine></ItemGroupRet>"
            "<ItemSalesTaxRet><ListID>S1</ListID><Name>State</Name><ItemDesc>State tax</ItemDesc><TaxRate>7.5</TaxRate>"
            "</ItemSalesTaxRet>";
        // The count covers the two records of the answer, the group and the tax item. Products
        // created for missing components are not included.
        QCOMPARE(w.run("Item").message, QStringLiteral("The program has imported 2 items from QuickBooks"));
        // The run also leaves the answer's item file in the program folder, which is why World
        // sets up a folder of its own.
        QVERIFY(QFile::exists(w.dir.file("item.xml")));
        QCOMPARE(w.fx.rows("select s.Quantity, p.ProductCode from ProductSet s join Product p on p.ProductKey=s.Component "
                           "where s.ProductGroup=1 order by s.PKey"),
                 QStringList({"4|Nut", "1|Bolt", "2|Washer"}));
        QCOMPARE(w.fx.count("ProductSet"), 3);
        // The component found by its code keeps its row; the missing ones are new items with that code.
        QCOMPARE(w.value("select count(*) from Product where ProductCode='Bolt'"), QStringLiteral("1"));
        QCOMPARE(w.value("select ListID from Product where ProductCode='Nut'"), QStringLiteral("N1"));
        // A sales tax item has no price, so its rate of 7.5 goes into SalesPrice and its
        // description into InvDescription.
        QCOMPARE(w.fx.rows("select ProdType, NonStock, SalesPrice, InvDescription from Product where ListID='S1'"),
                 QStringList({"10|1|7.5|State tax"}));
        // A blank identifier gives 0 even when the name exists.
        QCOMPARE(Module1::ProductKeyByListID(QStringLiteral("  "), QStringLiteral("Bolt")), 0);
        QCOMPARE(Module1::CustomerKeyByListID(QString(), QStringLiteral("Kit")), 0);
    }

    // ----- documents -------------------------------------------------------------------------------------------

    void documentNumbers_data()
    {
        QTest::addColumn<QString>("ref");
        QTest::addColumn<bool>("receipt");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("number");
        QTest::newRow("free") << "1001" << false << QStringList() << "1001";
        // The first attempt is the bare reference; the numbered prefix starts at 000002, so "1001"
        // becomes "000002-1001".
        QTest::newRow("taken once") << "1001" << false << QStringList{"1001"} << "000002-1001";
        // The blanks around the reference are dropped first. When "000002-1001" is also taken, the
        // next prefix is put before that result and not before the plain reference, giving
        // "000003-000002-1001".
        QTest::newRow("taken twice") << " 1001 " << false << QStringList{"1001", "000002-1001"} << "000003-000002-1001";
        // Without a reference, a receipt gets a counter with the ending "sr". A retry raises the
        // counter itself, from 000001sr to 000002sr, and puts no prefix in front.
        QTest::newRow("receipt") << "" << true << QStringList() << "000001sr";
        QTest::newRow("receipt taken") << "" << true << QStringList{"000001sr"} << "000002sr";
        // A reference of blanks is treated as empty, so the search counts upward from 000001 to
        // the first number not taken.
        QTest::newRow("no ref") << "  " << false << QStringList{"000001", "000002"} << "000003";
    }
    void documentNumbers()
    {
        QFETCH(QString, ref);
        QFETCH(bool, receipt);
        QFETCH(QStringList, taken);
        // Whether a number is taken is asked through a callback, so the list of the data row can
        // take the place of a table here.
        QTEST(modQuickBooks::FreeDocumentNumber(ref, receipt, [&](const QString &n) { return taken.contains(n); }),
              "number");
    }

    void numberingInTheTable()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        World w(engine);
        // This invoice has no TxnID, so it is not recognised as T1 or T2; it merely occupies the
        // number 1001.
        w.fx.exec("insert into Invoice (InvNomer, TxnType) values ('1001', 0)");
        w.bodies["Invoice"] = invoiceRet("T1", "1001", "2016-01-20T00:00:00", "10", invoiceLine("L1", "Nut", "1", "10"))
            + invoiceRet("T2", "1001", "2016-01-20T00:00:00", "10", invoiceLine("L2", "Nut", "1", "10"));
        QCOMPARE(w.run("Invoice").message, QStringLiteral("Program has imported 2 invoices from QuickBooks"));
        QCOMPARE(w.value("select InvNomer from Invoice where TxnID='T1'"), QStringLiteral("000002-1001"));
        // T2 sees both the invoice entered above and T1, which the same run has just written, and
        // so moves on to the third number.
        QCOMPARE(w.value("select InvNomer from Invoice where TxnID='T2'"), QStringLiteral("000003-000002-1001"));
        // Changed in the package: imported again under the same number.
        w.bodies["Invoice"] = invoiceRet("T1", "1001", "2016-01-25T00:00:00", "20", invoiceLine("L1", "Nut", "2", "10"));
        QCOMPARE(w.run("Invoice").message, QStringLiteral("Program has imported 1 invoices from QuickBooks"));
        // The invoice is found by its TxnID and keeps the number it was given. Its own row must
        // not count as a taken number, or it would be renumbered at each change.
        QCOMPARE(w.value("select InvNomer from Invoice where TxnID='T1'"), QStringLiteral("000002-1001"));
        QCOMPARE(w.value("select Quantity from InvoiceDetail where InvNomer='000002-1001'"), QStringLiteral("2.00"));

        // These receipts have no RefNumber, customer or lines. The second must see the number just
        // given to the first to become 000002sr.
        w.bodies["SalesReceipt"] =
            "<SalesReceiptRet><TxnID>R1</TxnID><TimeModified>2016-01-20T00:00:00</TimeModified></SalesReceiptRet>"
            "<SalesReceiptRet><TxnID>R2</TxnID><TimeModified>2016-01-20T00:00:00</TimeModified></SalesReceiptRet>";
        w.run("SalesReceipt");
        QCOMPARE(w.fx.rows("select InvNomer, TxnType from Invoice where TxnID in ('R1','R2') order by InvKey"),
                 QStringList({"000001sr|1", "000002sr|1"}));
    }

    void salesLines_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("taxCode");
        QTest::addColumn<QString>("ratePercent");
        QTest::addColumn<QString>("expected"); // ItemType|Quantity|UnitPrice|Extention|Taxable|Tax|PriceWithTax|AmountWithTax
        // The missing quantity is amount divided by rate, 10 / 4 = 2.50. The document's 5 percent
        // then gives a tax of 0.50, a price with tax of 4.20 and an amount with tax of 10.50.
        QTest::newRow("quantity from the amount") << "" << "4" << "10" << "Tax" << "" << "0|2.50|4.00|10.00|Y|0.50|4.20|10.50";
        // 3 times 3.33 is 9.99, but the package's amount of 10.00 is kept and taxed. The price is
        // taxed separately: 3.33 * 1.05 = 3.4965, rounded to 3.50.
        QTest::newRow("price from the amount") << "3" << "3.33" << "10" << "Tax" << "" << "0|3.00|3.33|10.00|Y|0.50|3.50|10.50";
        QTest::newRow("not taxable") << "3" << "2" << "6" << "Non" << "" << "0|3.00|2.00|6.00|N|0.00|2.00|6.00";
        // 5 percent of 2.50 is exactly 0.125, which rounds to the even digit, 0.12. Likewise 2.625
        // becomes 2.62, where rounding halves up would give 2.63.
        QTest::newRow("tax halves to even") << "1" << "2.50" << "2.50" << "Tax" << "" << "0|1.00|2.50|2.50|Y|0.12|2.62|2.62";
        // With neither quantity nor rate, the percentage of 10 is stored as the unit price, the
        // quantity is 0, and the line gets item type 100. The negative amount is taken over
        // unchanged.
        QTest::newRow("percentage line") << "" << "" << "-5" << "Non" << "10" << "100|0.00|10.00|-5.00|N|0.00|10.00|-5.00";
    }
    void salesLines()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        QFETCH(QString, quantity);
        QFETCH(QString, rate);
        QFETCH(QString, amount);
        QFETCH(QString, taxCode);
        QFETCH(QString, ratePercent);
        World w(engine);
        cInvoice doc;
        doc.TxnID = "T9";
        doc.RefNumber = "77";
        doc.TimeModified = "2016-01-20T10:00:00";
        doc.SalesTaxPercentage = "5";
        doc.CustomerSalesTaxCodeRef_FullName = "Tax";
        // The line belongs to the document through InvoiceID, which must equal the document's
        // TxnID. They are otherwise separate records, as the parser delivers them.
        auto line = std::make_shared<InvoiceItem>();
        line->InvoiceID = "T9";
        line->TxnLineID = "L9";
        line->ItemID = "I9";
        line->ItemName = "Widget";
        // A percentage line comes with an empty item type, and the import has to work out the 100
        // expected for it. The other rows pass "0" and get it back.
        line->ItemType = ratePercent.isEmpty() ? "0" : "";
        line->Quantity = quantity;
        line->Rate = rate;
        line->Amount = amount;
        line->RatePercent = ratePercent;
        line->SalesTaxCodeRef_FullName = taxCode;
        // `ImportSalesDocument` receives only the document as an argument and takes its lines from
        // this global collection, so the line must be added before the call.
        modQuickBooks::colSalesDocLines.add(line, line->TxnLineID);
        QCOMPARE(modQuickBooks::ImportSalesDocument(doc, QString()), 1);
        const QStringList rows = w.fx.rows("select ItemType, Quantity, UnitPrice, Extention, Taxable, Tax, PriceWithTax, "
                                           "AmountWithTax from InvoiceDetail where InvNomer='77'");
        QCOMPARE(rows.size(), 1);
        QStringList parts = rows.first().split(u'|');
        // The engines may give the same number different text, so the numeric columns are brought
        // to two decimals. Column 0 is the item type and column 4 the Y/N mark, and these stay as
        // they are.
        for (int i = 1; i < parts.size(); ++i)
            if (i != 4)
                parts[i] = QString::number(parts[i].toDouble(), 'f', 2);
        QTEST(parts.join(u'|'), "expected");
        // The missing item is a bare row under the line's name.
        QCOMPARE(w.fx.rows("select ListID, FullName from Product"), QStringList({"I9|Widget"}));
        QCOMPARE(w.value("select ProductCode from InvoiceDetail"), QStringLiteral("Widget"));
        QCOMPARE(w.value("select TaxRate from Invoice"), QStringLiteral("5.00"));
    }

    void emptyTaxPercentageStoresZero()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        World w(engine);
        // Each text also goes into the TxnID, giving "T-" and "T-n/a", so the second document is
        // not taken for a repeat of the first.
        for (const char *text : {"", "n/a"}) {
            cInvoice doc;
            doc.TxnID = QStringLiteral("T-%1").arg(QLatin1String(text));
            doc.TimeModified = "2016-01-20T10:00:00";
            doc.SalesTaxPercentage = QLatin1String(text);
            // The second argument selects the table: "Estimate" here, while the empty string in
            // the test above writes to Invoice. The document has no number, customer or lines and
            // must still count as imported.
            QCOMPARE(modQuickBooks::ImportSalesDocument(doc, QStringLiteral("Estimate")), 1);
            QCOMPARE(w.value("select TaxRate from Estimate where TxnID=?", {doc.TxnID}), QStringLiteral("0.00"));
        }
    }

    void addressLayout_data()
    {
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("street only") << QStringList{"1 Main St", "", "", "", "Springfield", "IL", "62701", "US"}
                                     << QStringList{"1 Main St", "Springfield IL 62701 US", "", "", ""};
        QTest::newRow("two lines") << QStringList{"Acme", "1 Main St", "", "", "Springfield", "IL", "62701", "US"}
                                   << QStringList{"Acme", "1 Main St", "Springfield IL 62701 US", "", ""};
        // An empty state still contributes its separating blank, hence the two blanks between
        // "Paris" and "75001".
        QTest::newRow("three lines") << QStringList{"Acme", "Att. Jo", "1 Main St", "", "Paris", "", "75001", "FR"}
                                     << QStringList{"Acme", "Att. Jo", "1 Main St", "Paris  75001 FR", ""};
        QTest::newRow("four lines") << QStringList{"a", "b", "c", "d", "Springfield", "IL", "62701", "US"}
                                    << QStringList{"a", "b", "c", "d", "Springfield IL 62701 US"};
        QTest::newRow("gap") << QStringList{"a", "", "", "d", "X", "", "", ""} << QStringList{"a", "", "", "d", "X   "};
    }
    void addressLayout()
    {
        QFETCH(QStringList, parts);
        QFETCH(QStringList, lines);
        const modQuickBooks::AddressLines a =
            modQuickBooks::AddressLayout(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6], parts[7]);
        QCOMPARE(QStringList(std::begin(a.line), std::end(a.line)), lines);
    }

    void receiverMode()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        World w(engine);
        // The documents share one vendor, V1, so the test can also tell whether several documents
        // create that vendor once or repeatedly.
        const auto doc = [](const char *element, const char *id, const char *body) {
            return QStringLiteral("<%1><TxnID>%2</TxnID><TimeModified>2016-01-10T00:00:00</TimeModified>"
                                  "<VendorRef><ListID>V1</ListID><FullName>Parts Inc</FullName></VendorRef>%3</%1>")
                .arg(QLatin1String(element), QLatin1String(id), QLatin1String(body));
        };
        w.bodies["ItemReceipt"] = doc("ItemReceiptRet", "IR1", "<RefNumber>R1</RefNumber>")
            + doc("ItemReceiptRet", "IR2", "<RefNumber>R2</RefNumber>");
        // The bill gives no shipping amount. The line makes a subtotal of 90 and the two taxes add
        // up to 3 + 2 = 5, so what remains of the total, 100 - 90 - 5 = 5, is expected as
        // Shipping.
        w.bodies["Bill"] = doc("BillRet", "B1",
                               "<RefNumber>B1</RefNumber><AmountDue>100</AmountDue><TotalAmount>100</TotalAmount>"
                               "<Tax1Total>3</Tax1Total><Tax2Total>2</Tax2Total>"
                               "<ItemLineRet><TxnLineID>BL1</TxnLineID><ItemRef><ListID>I1</ListID><FullName>Nut"
                               "</FullName></ItemRef><Quantity>9</Quantity><Cost>10</Cost><Amount>90</Amount></ItemLineRet>");
        w.bodies["InventoryAdjustment"] = doc("InventoryAdjustmentRet", "A1", "<RefNumber>ADJ</RefNumber>");
        QbImportRun::DateChoice dates;
        // The two dates take effect only when the choice of all transactions is off.
        dates.allTransactions = false;
        dates.from = "2016-01-01";
        dates.to = "2016-01-31";
        const QbImportRun::Outcome out = w.run("Receiver", dates);
        QCOMPARE(out.message, QStringLiteral("Program has imported 2 item receipts  and 1 bills  and 1 adjustments from "
                                             "QuickBooks"));
        // Item receipts are requested without a date range even though one was chosen, while bills
        // and adjustments must carry it. The requests are inspected because the scripted answers
        // do not depend on the filter.
        for (const QString &r : w.package.requests()) {
            const bool dated = r.contains("TxnDateRangeFilter");
            if (r.contains("ItemReceiptQueryRq"))
                QVERIFY(!dated);
            if (r.contains("BillQueryRq") || r.contains("InventoryAdjustmentQueryRq"))
                QVERIFY2(dated && r.contains("<FromTxnDate>2016-01-01</FromTxnDate><ToTxnDate>2016-01-31</ToTxnDate>"),
                         qPrintable(r));
        }
        // The key order shows the order of the steps: item receipts, bills, then adjustments.
        // Adjustments go into the same table and are told apart by TxnType 4.
        QCOMPARE(w.fx.rows("select ReceiverNomer, TxnType from Receiver order by ReceiverKey"),
                 QStringList({"R1|0", "R2|0", "B1|0", "ADJ|4"}));
        QCOMPARE(w.value("select SubTotal from Receiver where TxnID='B1'"), QStringLiteral("90.00"));
        QCOMPARE(w.value("select Tax from Receiver where TxnID='B1'"), QStringLiteral("5.00"));
        QCOMPARE(w.value("select Shipping from Receiver where TxnID='B1'"), QStringLiteral("5.00"));
        QCOMPARE(w.value("select ToDayReceiv from ReceiverDetail where ReceiverNomer='B1'"), QStringLiteral("9.00"));
        QCOMPARE(w.value("select count(*) from Vendor where ListID='V1'"), QStringLiteral("1"));
    }

    void renumberedPurchaseOrderTakesItsLines()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        World w(engine);
        // TxnID and TxnLineID stay the same while the number and the time vary, so two calls
        // describe one order before and after it was renumbered in the package.
        const auto order = [](const char *ref, const char *modified) {
            return QStringLiteral("<PurchaseOrderRet><TxnID>P1</TxnID><TimeModified>%2</TimeModified><RefNumber>%1"
                                  "</RefNumber><VendorRef><ListID>V1</ListID><FullName>Parts Inc</FullName></VendorRef>"
                                  "<TotalAmount>12</TotalAmount><PurchaseOrderLineRet><TxnLineID>PL1</TxnLineID>"
                                  "<ItemRef><ListID>I1</ListID><FullName>Nut</FullName></ItemRef><Quantity>1</Quantity>"
                                  "<Rate>10</Rate><Amount>10</Amount></PurchaseOrderLineRet></PurchaseOrderRet>")
                .arg(QLatin1String(ref), QLatin1String(modified));
        };
        w.bodies["PurchaseOrder"] = order("PO-1", "2016-01-10T00:00:00");
        w.run("POrder");
        w.bodies["PurchaseOrder"] = order("PO-2", "2016-01-11T00:00:00");
        QCOMPARE(w.run("POrder").message, QStringLiteral("Program has imported 1 purchase orders from QuickBooks"));
        // Detail rows refer to their order by its number, so a new number must be carried into
        // them. More than one row here would mean that the line was added again under PO-2 while
        // the old one stayed.
        QCOMPARE(w.fx.rows("select POrdNomer, Quantity from POrderDetail").size(), 1);
        QCOMPARE(w.value("select POrdNomer from POrderDetail"), QStringLiteral("PO-2"));
        // The record has no tax element; the tax is the total of 12 less the line amount of 10.
        QCOMPARE(w.fx.rows("select SubTotal, Tax from POrder"), QStringList({"10|2"}));
    }

    // A failure in the lines of the second of three invoices: the first is
    // committed, the second stays as it was, the third is not reached.
    void failingDocumentRollsBackAlone()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        World w(engine);
        // T2 has two lines so that the failure can strike at Bolt, after the Nut line has been
        // handled. Undoing the document then has to cover work already done on it, not just the
        // refused row.
        const auto three = [&](const char *modified, const char *qty) {
            w.bodies["Invoice"] = invoiceRet("T1", "1001", modified, "10", invoiceLine("L1", "Nut", qty, "10"))
                + invoiceRet("T2", "1002", modified, "10", invoiceLine("L2", "Nut", qty, "10") + invoiceLine("L3", "Bolt", qty, "5"))
                + invoiceRet("T3", "1003", modified, "10", invoiceLine("L4", "Nut", qty, "10"));
        };
        // This first run creates the rows, so that the second one updates them. The trigger below
        // fires on updates only, and the later time in the second call keeps the documents from
        // being skipped as unchanged.
        three("2016-01-10T00:00:00", "1");
        w.run("Invoice");
        // The lines and the header are both captured, because a rollback limited to the lines
        // would leave a changed header behind.
        const QStringList second = w.fx.rows("select * from InvoiceDetail where InvNomer='1002' order by InvDetKey")
            + w.fx.rows("select * from Invoice where InvNomer='1002'");
        three("2016-01-12T00:00:00", "2");
        // The condition is written so that both engines accept it and limits the refusal to a
        // single row, so invoices 1001 and 1003 could be updated normally.
        const QString when = QStringLiteral("NEW.InvNomer = '1002' AND NEW.ProductCode = 'Bolt'");
        // PostgreSQL needs a separate function for the trigger to call, while SQLite holds the
        // action in the trigger itself. Both raise the same text, so the later comparison is the
        // same for both.
        if (w.fx.isServer())
            w.fx.script("CREATE OR REPLACE FUNCTION refuse_row() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                        "'refused by the test'; END $$ LANGUAGE plpgsql;\n"
                        "CREATE TRIGGER refuse BEFORE UPDATE ON InvoiceDetail FOR EACH ROW WHEN (" + when
                        + ") EXECUTE FUNCTION refuse_row();");
        else
            w.fx.script("CREATE TRIGGER refuse BEFORE UPDATE ON InvoiceDetail WHEN " + when
                        + " BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;");
        QString failure;
        try {
            w.run("Invoice");
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        // The trigger goes before the first check, since a failing check returns at once and would
        // leave it in the database. PostgreSQL also needs the table's name to drop it.
        w.fx.script(w.fx.isServer() ? "DROP TRIGGER refuse ON InvoiceDetail" : "DROP TRIGGER refuse");
        QVERIFY2(failure.contains("refused by the test"), qPrintable(failure));
        // The exception passed through the run to the caller; a depth above 0 would mean that the
        // failed document's transaction was still open on the shared connection.
        QCOMPARE(w.fx.connection()->transactionDepth(), 0);
        // A second connection sees committed data only, so the quantity 2 of invoice 1001 proves
        // that it was committed before the failure and not merely pending.
        const auto other = w.fx.db.openAnother();
        QCOMPARE(other->scalar("select Quantity from InvoiceDetail where InvNomer='1001'").toDouble(), 2.0);
        QCOMPARE(w.fx.rows("select * from InvoiceDetail where InvNomer='1002' order by InvDetKey")
                     + w.fx.rows("select * from Invoice where InvNomer='1002'"),
                 second);
        // The quantity is still 1 from the first run: the failure ends the run, and the documents
        // after it are not attempted.
        QCOMPARE(other->scalar("select Quantity from InvoiceDetail where InvNomer='1003'").toDouble(), 1.0);
    }

private:
    // Reads DateEdit back in a form that can be compared, whichever type the engine returns. Text
    // must have the pattern below to the second; any other form gives an invalid time, and the
    // comparison fails.
    static QDateTime QbImportDb_time(World &w, const char *listId)
    {
        const QVariant v = w.fx.scalar("select DateEdit from Customer where ListID=?", {QLatin1String(listId)});
        return v.typeId() == QMetaType::QDateTime ? v.toDateTime()
                                                  : QDateTime::fromString(v.toString(), "yyyy-MM-dd HH:mm:ss");
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its generated moc
// code has to be included here, after the class.
TRO_TEST_MAIN(TestImports)
#include "tst_imports.moc"
