// Two workstations editing one record: workstation B has the record open in
// its editor while workstation A (a process of its own) saves a change of
// it, or it is deleted. B's save then writes only what B changed: a field A
// changed and B left alone keeps A's value; a field both changed refuses B's
// save in the program's words, nothing written and B's edits kept.
//
// Started with TRO_REC_WORKER set, the test program is workstation A instead:
// it opens the record of TRO_REC_WORKER ("kind|column|value"), sets the
// column and saves, and writes "saved" or the refusal.

#include "core/Module1.h"
#include "core/RecordWrite.h"
#include "core/Session.h"
#include "database/login/SecurityData.h"
#include "items/ProductEditor.h"
#include "masterdata/CompanyOptions.h"
#include "masterdata/CustomerEditor.h"
#include "masterdata/ReferenceRecord.h"
#include "masterdata/ui/Company.h"
#include "platform/ado/Connection.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"
#include "testsupport/Workers.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <cstdio>
#include <optional>

namespace {

using MasterData::ReferenceKind;

// The editor of one kind of record, as its window uses it.
class TwoSidedRecord
{
public:
    // The kind alone decides which editor load() creates. The other methods look for the editor
    // that is present and otherwise take the users' list, so load() has to run before any of them.
    explicit TwoSidedRecord(const QString &kind) : m_kind(kind) {}

    // Opens the record at a fixed key, which has to match both the insert order in fillRecords and
    // the "where" texts of the test data. Customer and vendor share one editor and differ in
    // pbRegim; location takes key 2 because key 1 is the company's own location.
    void load()
    {
        if (m_kind == QLatin1String("company")) {
            m_company.emplace();
            m_company->Load();
        } else if (m_kind == QLatin1String("customer") || m_kind == QLatin1String("vendor")) {
            m_customer.emplace();
            m_customer->pbRegim = m_kind == QLatin1String("vendor") ? QStringLiteral("Vendor") : QStringLiteral("Customer");
            m_customer->pbInvKey = 1;
            m_customer->Load();
        } else if (m_kind == QLatin1String("terms") || m_kind == QLatin1String("location")) {
            m_reference.emplace(m_kind == QLatin1String("terms") ? ReferenceKind::PaymentTerms : ReferenceKind::Warehouse);
            m_reference->pbKey = m_kind == QLatin1String("terms") ? 1 : 2;
            m_reference->Load();
        } else if (m_kind == QLatin1String("item") || m_kind == QLatin1String("assembly")) {
            m_item.emplace();
            m_item->pbInvKey = m_kind == QLatin1String("item") ? 1 : 2;
            m_item->Load();
        } else {
            m_users.emplace();
            m_users->load(Module1::mConn);
            const ado::RecordsetPtr rs = m_users->users();
            // The users come as one recordset, not as a single record. The empty loop leaves it
            // standing on user 1, and set() and text() then work on that current row.
            for (rs->MoveFirst(); !rs->EOF_() && rs->value(u"UserKey").toInt() != 1; rs->MoveNext()) {
            }
        }
    }

    // What a window does that puts every box back into the row at its save:
    // each text as the box shows it (a Null field as an empty box).
    void putBackBoxes()
    {
        // Only the company kind does this. Its row is inserted without a CompanyName, so B puts an
        // empty text there while A stores "Acme"; the "other field" case passes only if that empty
        // text is not taken for a change made by B.
        if (!m_company)
            return;
        for (const char *c : {"CompanyName", "Phone1", "Phone2", "BillingAddress1", "BillingAddress2", "ShippAddress1",
                              "ShippAddress2", "Email", "Comments", "AutoNote", "Keywords"})
            m_company->setValue(QLatin1String(c), m_company->text(QLatin1String(c)));
    }

    // ComponentQuantity is no column of the product but a name used in this test for the quantity
    // of the assembly's first component. It needs at least one component in the list, which the
    // ProductSet row of fillRecords provides.
    void set(const QString &column, const QVariant &value)
    {
        if (m_company)
            m_company->setValue(column, value);
        else if (m_customer)
            m_customer->setValue(column, value);
        else if (m_reference)
            m_reference->setValue(column, value);
        else if (m_item && column == QLatin1String("ComponentQuantity"))
            m_item->components()[0].quantity = value.toDouble();
        else if (m_item)
            m_item->setValue(column, value);
        else
            m_users->users()->setValue(column, value);
    }

    // Reads the value from the editor in memory, not from the database, so that after a refused
    // save the test can see whether B's edit is still there.
    QString text(const QString &column)
    {
        QVariant v;
        if (m_company)
            v = m_company->value(column);
        else if (m_customer)
            v = m_customer->value(column);
        else if (m_reference)
            v = m_reference->value(column);
        else if (m_item && column == QLatin1String("ComponentQuantity"))
            v = QString::number(m_item->components().value(0).quantity);
        else if (m_item)
            v = m_item->value(column);
        else
            v = m_users->users()->value(column);
        // A Null has to become a text here, since the test compares everything as strings.
        return Module1::NzText(v).toString();
    }

    // Empty when saved, else the refusal.
    QString save()
    {
        // For the first four editors the saved flag decides, and a message that comes with a
        // successful save is dropped. The users' list passes on its message alone, so there an
        // empty message stands for success.
        if (m_company) {
            const auto out = m_company->Save(false);
            return out.saved ? QString() : out.message;
        }
        if (m_customer) {
            const auto out = m_customer->Save({1, 0, true});
            return out.saved ? QString() : out.message;
        }
        if (m_reference) {
            MasterData::ReferenceParent parent;
            const auto out = m_reference->Save(parent);
            return out.saved ? QString() : out.message;
        }
        if (m_item) {
            ProductEditor::SaveInput in;
            // The item code is handed in separately from the fields, so the name now in the editor
            // is passed back and the save does not rename the item.
            in.itemCode = text(QStringLiteral("ProductName"));
            // The same numbers as ProdType in fillRecords: 2 for the plain item W and 12 for the
            // assembly KIT.
            in.kind = m_kind == QLatin1String("item") ? 2 : 12;
            const auto out = m_item->SaveItem(in);
            return out.saved ? QString() : out.message;
        }
        return m_users->save().message;
    }

private:
    QString m_kind;
    // At most one of these holds a value, since load() fills just the one that m_kind selects.
    // Using an empty optional is undefined behaviour, which is why every method tests them before
    // use.
    std::optional<MasterData::CompanyRecord> m_company;
    std::optional<CustomerEditor> m_customer;
    std::optional<MasterData::ReferenceRecord> m_reference;
    std::optional<ProductEditor> m_item;
    std::optional<SecurityData> m_users;
};

// No statement gives a key, so the keys follow from the order of the inserts into each table.
// Swapping the two locations or the two products would point load() and the test data at the wrong
// records.
void fillRecords(const SharedConnectionFixture &fx)
{
    fx.exec(QStringLiteral("INSERT INTO Company (CompanyNomer, TaxHead, BarCode, DataProvider, DecimalQty, TaxRate, "
                           "AdminName) VALUES ('01', '4.1.80', 2, 2, 0, 0, 'Admin')"));
    fx.exec(QStringLiteral("INSERT INTO Customer (CustomNomer, FullName, Email, CurrKey, TemplateKey, Sublevel, "
                           "Parent) VALUES ('Smith', 'Smith', 'smith@example.com', 1, 0, 0, 0)"));
    fx.exec(QStringLiteral("INSERT INTO Vendor (VendorNomer, FullName, CurrKey, TemplateKey, Sublevel, Parent) "
                           "VALUES ('Supplies', 'Supplies', 1, 0, 0, 0)"));
    fx.exec(QStringLiteral("INSERT INTO PaymentTerms (PaymentTerm, StdDueDays, DiscountPct) VALUES ('Net 30', 30, 0)"));
    fx.exec(QStringLiteral("INSERT INTO Warehouse (WarehouseName, FullName, Parent) VALUES ('_Company', '_Company', 0)"));
    fx.exec(QStringLiteral("INSERT INTO Warehouse (WarehouseName, FullName, Parent) VALUES ('Back', 'Back', 0)"));
    fx.exec(QStringLiteral("INSERT INTO Product (ProductName, FullName, ProdType, Sublevel, Parent, ListPrice, Weight, "
                           "IncomeAccount, COGSAccount, AssetAccount) VALUES ('W', 'W', 2, 0, 0, 1, 0, 0, 0, 0)"));
    fx.exec(QStringLiteral("INSERT INTO Product (ProductName, FullName, ProdType, Sublevel, Parent, ListPrice, Weight, "
                           "IncomeAccount, COGSAccount, AssetAccount) VALUES ('KIT', 'KIT', 12, 0, 0, 1, 0, 0, 0, 0)"));
    // Makes product 2, the KIT, contain one piece of product 1. This starting quantity of 1 is
    // what the assembly cases change.
    fx.exec(QStringLiteral("INSERT INTO ProductSet (ProductGroup, Component, Quantity) VALUES (2, 1, 1)"));
    // SalesPerson starts as Null, so the user cases also cover a field that was empty when B
    // opened the record.
    fx.exec(QStringLiteral("INSERT INTO Users (UserName, SalesPerson, CustomerList) VALUES ('Clerk', NULL, 0)"));
}

// Workstation A of the road: File › Company options, the company's name
// typed into its box, Save.
QString companyNameTypedAndSaved(const QString &name)
{
    // Records the message boxes from the start, so that a refusal during the save can be handed
    // back as this function's result.
    TestSupport::DialogRecorder boxes;
    Company a;
    if (!a.Form_Load())
        return QStringLiteral("not loaded");
    a.show();
    if (!QTest::qWaitForWindowExposed(&a))
        return QStringLiteral("not shown");
    RoadSteps::activate(&a);
    RoadSteps::typeInto(a.txtFields1[1], name);
    RoadSteps::click(a.cmdOK);
    RoadSteps::settle();
    // The messages are looked at before the window: a refused save leaves the window open too, and
    // its text says more than "still open".
    if (!boxes.requests().isEmpty())
        return boxes.texts().join(u'|');
    return a.isVisible() ? QStringLiteral("still open") : QStringLiteral("saved");
}

// Runs in the second process. The outcome goes to standard output as text, and the exit code is 0
// for a refusal as well, so the caller has to compare the output with "saved".
int recordWorkerMain(const QString &job)
{
    QTextStream out(stdout);
    // Session and connection are globals of the process. This one starts with neither, so it logs
    // in and opens the database named in TRO_REC_CONN before any editor is loaded.
    Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    Module1::mConn = ado::Connection::create();
    Module1::mConn->Open(qEnvironmentVariable("TRO_REC_CONN"));
    // The bar separates the parts, so neither a column nor a value in a job may contain one.
    // "customer|Phone1|111" gives kind, column and value; "company window|Harbour Tools" gives
    // only a name to type.
    const QStringList parts = job.split(QLatin1Char('|'));
    if (parts.value(0) == QLatin1String("company window")) {
        out << companyNameTypedAndSaved(parts.value(1)) << Qt::endl;
        Module1::mConn.reset();
        return 0;
    }
    TwoSidedRecord a(parts.value(0));
    a.load();
    a.set(parts.value(1), parts.value(2));
    const QString refusal = a.save();
    out << (refusal.isEmpty() ? QStringLiteral("saved") : refusal) << Qt::endl;
    // mConn is global and would otherwise keep its connection until after main has ended, when the
    // QApplication is already gone.
    Module1::mConn.reset();
    return 0;
}

}

class TestRecordWrite : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    // Qt Test calls this before every data row. Workstation B runs in this process and uses its
    // global session, so each row starts with a fresh login and nothing left from the row before.
    void init() { Module1::CurrentSession.reset(); Module1::CurrentSession.loginAdmin(QStringLiteral("Admin")); }

    void twoWorkstationsEditOneRecord_data();
    void twoWorkstationsEditOneRecord();
    void companyOptionsOnTwoWorkstations_data();
    void companyOptionsOnTwoWorkstations();
};

void TestRecordWrite::twoWorkstationsEditOneRecord_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("columnA");     // what A changes and saves
    QTest::addColumn<QString>("valueA");
    QTest::addColumn<QString>("columnB");     // what B changes
    QTest::addColumn<QString>("valueB");

    // Each call adds three rows. In "other field" A and B change different columns; in "same
    // field" both change A's column, B to vSame; in "deleted" columnA stays empty, which tells the
    // test to delete the record instead of starting A. Values that meet in one column must differ,
    // as 111 and 333 do, or there would be no conflict.
    const auto cases = [](const char *kind, const char *table, const char *where, const char *a, const char *va,
                          const char *other, const char *vOther, const char *vSame) {
        QTest::addRow("%s: other field", kind) << kind << table << where << a << va << other << vOther;
        QTest::addRow("%s: same field", kind) << kind << table << where << a << va << a << vSame;
        QTest::addRow("%s: deleted", kind) << kind << table << where << QString() << QString() << other << vOther;
    };
    cases("company", "Company", "CompanyKey=1", "CompanyName", "Acme", "Phone1", "555", "Other name");
    cases("customer", "Customer", "CustomerKey=1", "Phone1", "111", "Fax", "222", "333");
    cases("vendor", "Vendor", "VendorKey=1", "Phone1", "111", "Fax", "222", "333");
    cases("terms", "PaymentTerms", "PKey=1", "StdDueDays", "45", "DiscountPct", "2", "60");
    cases("location", "Warehouse", "PKey=2", "Phone", "111", "Comments", "Side door", "333");
    cases("item", "Product", "ProductKey=1", "ListPrice", "5", "Weight", "2", "7");
    // The two sides change different tables here: A's component quantity is stored in ProductSet,
    // B's Weight in Product.
    cases("assembly", "Product", "ProductKey=2", "ComponentQuantity", "3", "Weight", "2", "5");
    cases("user", "Users", "UserKey=1", "SalesPerson", "Ann", "CustomerList", "1", "Bob");
}

void TestRecordWrite::twoWorkstationsEditOneRecord()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, kind);
    QFETCH(QString, table);
    QFETCH(QString, where);
    QFETCH(QString, columnA);
    QFETCH(QString, valueA);
    QFETCH(QString, columnB);
    QFETCH(QString, valueB);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, viewsWithTheirSources({QStringLiteral("Stock"), QStringLiteral("OnOrder"),
                                                              QStringLiteral("pAllocated"),
                                                              QStringLiteral("CustomerBalance"),
                                                              QStringLiteral("VendorBalance")}));
    fillRecords(fx);
    // A stored value as text, a number without trailing zeros.
    const auto stored = [&](const QString &column) {
        // Engines may return a number in different forms, so 5.00 is brought to "5" before it is
        // compared. A text that reads as a number is treated the same way, so "0111" would come
        // back as "111"; expected values have to be written without leading zeros.
        const QString t = Module1::NzText(
            fx.scalar(column == QLatin1String("ComponentQuantity")
                          ? QStringLiteral("SELECT Quantity FROM ProductSet WHERE ProductGroup=2")
                          : QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(column, table, where))).toString();
        bool ok = false;
        const double d = t.toDouble(&ok);
        return ok ? QString::number(d) : t;
    };

    // B opens the record.
    TwoSidedRecord b(kind);
    // B has to load before A saves. Loaded afterwards, it would already hold A's value and there
    // would be nothing to merge or refuse.
    b.load();

    // A saves its change meanwhile, or the record is deleted.
    if (columnA.isEmpty()) {
        fx.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where));
    } else {
        // A runs as a process of its own because connection and session are globals; inside this
        // process it would share B's. It is given this fixture's connection string, so both work
        // on the same database.
        const TestSupport::WorkerRun run = TestSupport::runWorkers(
            1, {{"TRO_REC_WORKER", kind + u'|' + columnA + u'|' + valueA},
                {"TRO_REC_CONN", fx.db.connectionString()},
                {"TRO_PROGRAM_DIR", dir.path()}});
        QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
        QCOMPARE(run.outputs.value(0).trimmed(), QStringLiteral("saved"));
        // Makes sure A's value really is stored. Otherwise a later success could merely mean that
        // B never had a change to respect.
        QCOMPARE(stored(columnA), valueA);
    }
    // Taken after A's change and before B's save, so a refused save has to leave exactly these
    // rows, A's value included.
    const QStringList before = fx.rows(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table));

    // B changes its field and saves.
    b.putBackBoxes();
    b.set(columnB, valueB);
    const QString refusal = b.save();
    if (columnA.isEmpty()) {
        QVERIFY2(refusal.contains(QLatin1String("was deleted on another workstation after you opened it. Nothing was "
                                                "saved.")),
                 qPrintable(refusal));
        QCOMPARE(fx.rows(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table)), before);
    } else if (columnA == columnB) {
        QVERIFY2(refusal.contains(QLatin1String("was changed on another workstation after you opened it, in a field "
                                                "you changed too. Nothing was saved")),
                 qPrintable(refusal));
        QCOMPARE(fx.rows(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table)), before);
        // What B typed is kept in its editor.
        QCOMPARE(b.text(columnB), valueB);
    } else {
        // With terms, A stored 45 due days while B still holds the 30 it loaded, and B changes the
        // discount to 2. Both 45 and 2 must be in the row; writing all of B's fields would bring
        // the 30 back.
        QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
        QCOMPARE(stored(columnA), valueA);
        QCOMPARE(stored(columnB), valueB);
    }
}

void TestRecordWrite::companyOptionsOnTwoWorkstations_data()
{
    QTest::addColumn<bool>("typesName"); // B types a name too; else it only ticks a box
    QTest::newRow("B ticks a box") << false;
    QTest::newRow("B types a name too") << true;
}

// A new database (its company name still empty); workstations A and B (two
// processes) open File › Company options; A types the company's name and
// saves; then B ticks "Don't allow negative stocks" (tab 4) and saves: the
// name A saved stays, and location 1 carries it. When B has typed another
// name as well, its save is refused in the program's words, the name A saved
// stays, and B's window still holds what B typed.
void TestRecordWrite::companyOptionsOnTwoWorkstations()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, typesName);
    TestSupport::ProgramDir dir;
    // A gets its own program folder, user store and user files, so that the two processes share
    // only the database, as two machines would.
    QTemporaryDir otherDir; // workstation A's program folder
    SharedConnectionFixture fx(engine);
    fx.exec(QStringLiteral("INSERT INTO Company (CompanyNomer, TaxHead, BarCode, DataProvider, DecimalQty, TaxRate) "
                           "VALUES ('01', '4.1.80', 2, 2, 0, 0)"));
    // This is location 1, created with an empty name. It gets the company's name when the options
    // are saved, which is checked at the end.
    fx.exec(QStringLiteral("INSERT INTO Warehouse (WarehouseName, FullName, Parent) VALUES ('', '_Company', 0)"));
    TestSupport::DialogRecorder boxes;

    Company b;
    // B's window is filled while the company's name is still empty, so its name box goes on
    // showing an empty text after A has saved.
    QVERIFY(b.Form_Load());
    b.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b));
    RoadSteps::activate(&b);

    const TestSupport::WorkerRun run = TestSupport::runWorkers(
        1, {{"TRO_REC_WORKER", QStringLiteral("company window|Harbour Tools")},
            {"TRO_REC_CONN", fx.db.connectionString()},
            {"TRO_PROGRAM_DIR", otherDir.path()},
            {"TRO_USER_STORE", otherDir.filePath(QStringLiteral("userstore.ini"))},
            {"TRO_USER_FILES", otherDir.filePath(QStringLiteral("userfiles"))}});
    QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
    QCOMPARE(run.outputs.value(0).trimmed(), QStringLiteral("saved"));
    QCOMPARE(fx.scalar(QStringLiteral("SELECT CompanyName FROM Company")).toString(), QStringLiteral("Harbour Tools"));

    // A's process has shown a window of its own in the meantime, so B's window is activated again
    // before it is typed into.
    RoadSteps::activate(&b);
    if (typesName)
        RoadSteps::typeInto(b.txtFields1[1], QStringLiteral("Quay Stores"));
    QTabBar *tabs = b.TabStrip1->tabBar();
    // Tabs count from 0, so index 3 is the fourth one. The page has to be in front before its
    // check box can be clicked.
    RoadSteps::click(tabs, tabs->tabRect(3).center());
    QCOMPARE(b.TabStrip1->currentIndex(), 3);
    RoadSteps::click(b.chkNegativeStock);
    QVERIFY(b.chkNegativeStock->isChecked());
    RoadSteps::click(b.cmdOK);
    RoadSteps::settle();

    // Holds in both cases. B's name box was either left empty, and must not blank the stored name,
    // or holds "Quay Stores", and must not replace it.
    QCOMPARE(fx.scalar(QStringLiteral("SELECT CompanyName FROM Company")).toString(), QStringLiteral("Harbour Tools"));
    QCOMPARE(fx.scalar(QStringLiteral("SELECT WarehouseName FROM Warehouse WHERE PKey=1")).toString(),
             QStringLiteral("Harbour Tools"));
    if (typesName) {
        // Exactly one message is expected. The ticked box is refused along with the name, since a
        // conflict in one field stops the whole save.
        QCOMPARE(boxes.requests().size(), 1);
        QVERIFY2(boxes.texts().value(0).contains(QLatin1String("The company's data was changed on another workstation "
                                                               "after you opened it, in a field you changed too. "
                                                               "Nothing was saved")),
                 qPrintable(boxes.texts().join(u'|')));
        QVERIFY(b.isVisible());
        QCOMPARE(b.txtFields1[1]->text(), QStringLiteral("Quay Stores"));
        // The refused window is still open with unsaved edits, so it is left through Cancel before
        // the test ends.
        b.cmdCancel->click();
    } else {
        // Without a conflict B's save goes through silently: no message, the window closed and the
        // tick stored as "1".
        QVERIFY2(boxes.requests().isEmpty(), qPrintable(boxes.texts().join(u'|')));
        QVERIFY(!b.isVisible());
        QCOMPARE(MasterData::readCompanyForm(QStringLiteral("NegativeStock")), QStringLiteral("1"));
    }
}

namespace {

// The same program plays both workstations. The variable is read before anything else, since a
// worker that went on to qExec would run the tests again and start workers of its own.
int recordWriteMain(int argc, char **argv)
{
    const QString worker = qEnvironmentVariable("TRO_REC_WORKER");
    if (!worker.isEmpty()) {
        // The "company window" job shows a real window, so the worker needs a full QApplication.
        // This branch returns on both paths, so the second one below is never created beside it.
        QApplication app(argc, argv);
        try {
            return recordWorkerMain(worker);
        } catch (const std::exception &e) {
            // An exception becomes a line on the error output and exit code 4, which sets a
            // crashed worker apart from a refused save.
            std::fprintf(stderr, "error: %s\n", e.what());
            return 4;
        }
    }
    QApplication app(argc, argv);
    TestRecordWrite t;
    return QTest::qExec(&t, argc, argv);
}

}

// Uses its own main function because the choice between worker and tests has to be made before Qt
// Test starts.
TRO_TEST_CUSTOM_MAIN(recordWriteMain)

#include "tst_recordwrite.moc"
