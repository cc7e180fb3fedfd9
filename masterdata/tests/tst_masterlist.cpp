/*
 * Tests the master record lists at two levels: MasterList, which chooses columns, builds and runs
 * the select, keeps the sort order and decides whether a record may be deleted, and CustomerList1,
 * the window on top of it. A test fills a database through the shared fixture, sets regim before
 * loading, and compares with literal texts or, where rows arrive in pieces, with the same list
 * read whole. The sort order passes from one list object to the next through the settings file.
 * Session rights, the message box responder and the command registry are process-wide, so a test
 * sets them before the window that uses them. The merge functions are called directly and judged
 * by the rows they leave.
 */
#include "core/Module1.h"
#include "core/ui/GridColumns.h"
#include "core/Session.h"
#include "database/views/ViewCatalogue.h"
#include "database/RecordsetModel.h"
#include "masterdata/MasterList.h"
#include "core/CommandRegistry.h"
#include "masterdata/ui/CustomerList1.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "platform/UserStore.h"
#include "testsupport/RecordsetRows.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QClipboard>
#include <QRandomGenerator>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using MasterData::MasterList;
namespace Right = Module1::Right;

namespace {

// Views built for each fixture in this program. Stock and OnOrder are also named directly in SQL
// by onOrderPerItem, so they cannot be dropped from here even if the list's own select stops using
// them.
QStringList masterViews()
{
    return ModuleSQL::inCreationOrder({QStringLiteral("PurchasePr"), QStringLiteral("SalePr"), QStringLiteral("pAllocated1"),
                                       QStringLiteral("pAllocated"), QStringLiteral("Stock"), QStringLiteral("OnOrdered1"),
                                       QStringLiteral("OnOrder"), QStringLiteral("CustomerTotal"), QStringLiteral("CustomerPaid"),
                                       QStringLiteral("CustomerBalance1"), QStringLiteral("VendorTotal"),
                                       QStringLiteral("VendorPaid"), QStringLiteral("VendorBalance1")});
}

// Two customers with documents, one without; a vendor; items of which one is
// a component; locations, currencies, accounts and a comment.
const char *const masterRows = R"SQL(
INSERT INTO Warehouse (PKey, WarehouseName, FullName, Inactive) VALUES (1,'_Company','_Company',0),(2,'Van','Van',0),(3,'Spare','Spare',1);
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName, Phone1) VALUES
  (1,'C-1','Ann','Ann Ltd','555-1'),(2,'C-2','Bob','Bob''s Garage','555-2'),(3,'C-3','Carl','Carl Co','555-3');
INSERT INTO Vendor (VendorKey, FullName, CompanyName) VALUES (1,'Acme','Acme Inc');
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, SalesPrice, ListPrice, YourCost)
  VALUES (1,'BOLT','BOLT','BOLT','Bolt',2,10,6,5),(2,'NUT','NUT','NUT','Nut',2,1,0.5,0.4),
         (3,'KIT','KIT','KIT','Kit',12,30,0,0),(4,'O''RING','O''RING','O''RING','Seal',2,2,1,1);
INSERT INTO ProductSet (PKey, ProductGroup, Component, Quantity) VALUES (1,3,2,4);
INSERT INTO Estimate (InvKey, InvNomer, Date, Customer) VALUES (7,'E7','2024-03-01 00:00:00',2);
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse, CurrKey)
  VALUES (9,'INV-9',0,'2024-02-01 00:00:00',1,0,2,2);
INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Quantity, UnitPrice, InvKey, Warehouse, Status)
  VALUES (1,'INV-9',4,'O''RING',1,2,9,2,0),(2,'INV-9',4,'O''RING',2,2,9,2,0),(3,'INV-9',1,'BOLT',1,10,9,2,0);
INSERT INTO Payment (PaymentKey, PaymentNomer, Date, Customer) VALUES (5,'P-5','2024-02-03 00:00:00',1);
INSERT INTO Currencies (PKey, CurrCode, CurrName, ExchangeRate) VALUES (1,'USD','Dollar',1),(2,'EUR','Euro',1.1),(3,'GBP','Pound',1.3);
INSERT INTO Account (PKey, Name, FullName, IsActive, AccountType, AccountNumber)
  VALUES (1,'Accounts Receivable','Accounts Receivable',1,'AccountsReceivable','1200'),(2,'Sales','Sales',1,'Income','4000');
INSERT INTO Comments (PKey, Comments, Inactive) VALUES (1,'Thank you',0);
)SQL";

// Asked for on each call and not kept in a variable, since each test sets up a ProgramDir of its
// own.
QString iniFile()
{
    return ProgramFolder::file(QStringLiteral("Kestrova.ini"));
}

// "caption width alignment" of the shown columns.
QStringList shown(const QList<MasterData::MasterColumn> &columns)
{
    QStringList out;
    for (const MasterData::MasterColumn &c : columns) {
        // Hidden columns leave no trace, so a column hidden by mistake shows up in a comparison as
        // a missing entry.
        if (c.rule.hidden)
            continue;
        // Falls back to the field name when a rule has no caption. A right-aligned amount column
        // of width 1000 with the caption Total becomes "Total 1000 right amount"; a column without
        // alignment or format ends after the width.
        QString s = (c.rule.caption.isEmpty() ? c.field : c.rule.caption) + QLatin1Char(' ') + QString::number(c.rule.widthTwips);
        if (c.rule.right)
            s += QStringLiteral(" right");
        if (c.rule.format == MasterData::ColumnRule::Amount)
            s += QStringLiteral(" amount");
        else if (c.rule.format == MasterData::ColumnRule::Price)
            s += QStringLiteral(" price");
        else if (c.rule.format == MasterData::ColumnRule::Quantity)
            s += QStringLiteral(" qty");
        out << s;
    }
    return out;
}

// Loads a list the way the tests need it: regim first, since the filter and the select depend on
// it, then the saved filter, then the rows. It needs a live fixture, and the returned list keeps
// its recordset.
MasterList loaded(const QString &regim)
{
    MasterList l;
    l.regim = regim;
    l.readSavedFilter();
    l.load({});
    return l;
}

// Answers every message box with `answer` and records the texts and titles.
struct Boxes
{
    // Texts and titles grow together, one entry per box in the order shown, so equal positions
    // belong to the same box.
    QStringList texts;
    QStringList titles;
    explicit Boxes(int answer = Dialogs::Yes)
    {
        // The responder is global and holds this, so the object has to be declared before the code
        // that may ask and must not be copied or moved while it is installed.
        Dialogs::setResponder([this, answer](const Dialogs::Request &r) {
            texts << r.text;
            titles << r.title;
            Dialogs::Answer a;
            a.result = answer;
            return a;
        });
    }
    // Without this the next message box would write into a destroyed object.
    ~Boxes() { Dialogs::setResponder({}); }
};

}

// QtTest runs the slots in the order declared here, each once per engine and, where a slot with
// the suffix _data exists, once per row of it. The tests do not build on each other's rows; each
// begins with a fixture of its own.
class TestMasterList : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        // Decimal places are global settings, fixed here once so that prices and amounts do not
        // depend on defaults.
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init()
    {
        // Needed before each row because screenTemplate and listWindow leave a clerk's restricted
        // rights in the global session; without the reset, later tests would miss columns and
        // buttons.
        Module1::CurrentSession.reset();
        Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    }

    void defaultColumns_data();
    void defaultColumns();
    void screenTemplate();
    void sortByHead();
    void bigListAndPosition();
    void streamedAsWhole_data();
    void streamedAsWhole();
    void reloadEndsOldRead();
    void onOrderPerItem_data();
    void onOrderPerItem();
    void locationSeed();
    void deleteChecks_data();
    void deleteChecks();
    void deleteCheckListsInWrittenOrder();
    void deleteCommand();
    void mergeCustomers();
    void mergeProducts();
    void listWindow();
    void templateOptions();
    void itemListHeadsAndFreeWidth();
};

// The expected texts are in the form that shown() builds: caption, width in twips, then alignment
// and format where a column has them. Their order is the order of the columns in the list.
void TestMasterList::defaultColumns_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("Customer") << "Customer"
                              << QStringList{"Customer 1800", "Company Name 2000", "Total 1000 right amount",
                                             "Paid 1000 right amount", "Balance 1000 right amount"};
    QTest::newRow("Vendor") << "Vendor"
                            << QStringList{"Vendor 1800", "Company Name 2000", "Total 1000 right amount",
                                           "Paid 1000 right amount", "Balance 1000 right amount"};
    // All six columns appear because the tests run as administrator; Your Cost and On Hand depend
    // on rights, as screenTemplate shows with a clerk.
    QTest::newRow("Product") << "Product"
                             << QStringList{"Item 1800", "Description 2000", "Sales Price 1000 right price",
                                            "Vend.Price 1000 right price", "Your Cost 1000 right price", "On Hand 1000 right qty"};
    QTest::newRow("PaymentTerms") << "PaymentTerms" << QStringList{"Payment Term 4000", "Active 600"};
    QTest::newRow("Accounts") << "Accounts" << QStringList{"Number 1500", "Account Name 7500", "Account Type 2000", "Active 600"};
    QTest::newRow("Comments") << "Comments" << QStringList{"Customer message 5000", "Active 600"};
    QTest::newRow("Warehouse") << "Warehouse" << QStringList{"Company/Location name 7500", "Active 600"};
    QTest::newRow("JobType") << "JobType" << QStringList{"Description 7500", "Active 600"};
    // The -1 is the width as the column rule holds it, passed through shown() unchanged.
    QTest::newRow("CustomerTax") << "CustomerTax" << QStringList{"Tax Code 1000", "Description 2000", "Taxable -1", "Active 600"};
    QTest::newRow("ShipVia") << "ShipVia" << QStringList{"Shipping method 4000", "Active 600"};
    QTest::newRow("PaymentMethod") << "PaymentMethod" << QStringList{"Payment Method 4000", "Payment Type 4000", "Active 600"};
    QTest::newRow("Currencies") << "Currencies"
                                << QStringList{"Description 2000", "Currency Code 1500", "Exchange Rate 1500 right", "Comments 5000"};
}

void TestMasterList::defaultColumns()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(QStringList, columns);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, masterViews());
    fx.script(QString::fromLatin1(masterRows));
    const MasterList l = loaded(regim);
    // Whatever the table's own key is called (ProductKey, PKey and so on), the list's select
    // delivers it first and under the name CustomerKey. Finding rows by key and the joins in
    // onOrderPerItem rely on that name.
    QCOMPARE(l.fields().value(0), QStringLiteral("CustomerKey"));
    QCOMPARE(shown(l.columns()), columns);
    if (regim == QLatin1String("Warehouse")) {
        // "Active" reads Yes for a row whose Inactive flag is off.
        auto c = l.rs->Clone();
        // Of the three locations in the fixture _Company and Van have Inactive 0 and Spare has 1,
        // so the column must read Yes twice and No once.
        QStringList active;
        // Walks a clone, which has a cursor of its own, so the list's recordset stays on its row.
        for (c->MoveFirst(); !c->EOF_(); c->MoveNext())
            active << c->value(u"Active").toString();
        // Sorted so that the check does not depend on the order of the locations; No comes before
        // Yes.
        active.sort();
        QCOMPARE(active, (QStringList{"No", "Yes", "Yes"}));
    }
}

void TestMasterList::screenTemplate()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, masterViews());
    fx.script(QString::fromLatin1(masterRows));
    MasterList l = loaded(QStringLiteral("Product"));
    // The columns are worked out from this field list and a template text, so the same loaded list
    // can be tried with several templates without another read.
    const QStringList fields = l.fields();
    // Options 4 (YourCost) and 5 (On_Hand) shown, option 1 renamed; a line of
    // another kind and a short line are ignored.
    const QString text = QStringLiteral("scrHead,check,0,1,Code\r\nscrHead,check,4,1\r\nscrHead,check,5,1,Stock\r\n"
                                        "scrLine,check,2,1,X\r\nabc\r\n");
    // Traced line by line: option 0 renames Item to Code, option 4 has no fifth part and keeps the
    // caption Your Cost, option 5 turns On Hand into Stock. Description, Sales Price and
    // Vend.Price have no scrHead line and disappear. Widths, alignment and formats still come from
    // the built-in rules.
    QCOMPARE(shown(l.columns(fields, text)), (QStringList{"Code 1800", "Your Cost 1000 right price", "Stock 1000 right qty"}));
    // An empty template is not the same as no template: here On Hand is missing, while
    // defaultColumns, with no template row stored, expects it as the sixth column.
    QCOMPARE(shown(l.columns(fields, QString())),
             (QStringList{"Item 1800", "Description 2000", "Sales Price 1000 right price", "Vend.Price 1000 right price",
                          "Your Cost 1000 right price"}));
    // A clerk without right Cost does not see the cost the template shows.
    Module1::UserRights clerk;
    // A clerk with one granted right, On Hand. The session is given a copy of these rights, so
    // they must be complete before the assignment.
    clerk.isAdmin = false;
    clerk.granted[Right::index(Right::OnHand)] = true;
    Module1::CurrentSession.rights = clerk;
    // The template and the rights both have to allow a column: the text asks for Your Cost, but
    // the right is missing, so two columns remain.
    QCOMPARE(shown(l.columns(fields, text)), (QStringList{"Code 1800", "Stock 1000 right qty"}));
    // The template row is read from table Template by form name.
    fx.exec(QStringLiteral("insert into Template (FormName, TemplateName, TemplateScreen) values (?,?,?)"),
            {QStringLiteral("ProductList"), QStringLiteral("Mine"), text});
    // The result is optional, and value_or makes an absent row read as "none", so it cannot be
    // confused with a template whose text is empty. The row is stored under ProductList, the form
    // name that belongs to regim Product.
    QCOMPARE(l.screenTemplate().value_or(QStringLiteral("none")), text);
}

void TestMasterList::sortByHead()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, masterViews());
    fx.script(QString::fromLatin1(masterRows));
    MasterList l = loaded(QStringLiteral("Customer"));
    const QStringList fields = l.fields();
    // Reloads with the current sort and then reads the names in row order through a clone. The
    // reload matters: headClick changes the stored sort, and the rows already loaded keep their
    // old order.
    const auto firstNames = [&] {
        l.load(fields);
        QStringList names;
        auto c = l.rs->Clone();
        for (c->MoveFirst(); !c->EOF_(); c->MoveNext())
            names << c->value(u"FullName").toString();
        return names;
    };
    // Stored before the first click, which is expected to start from this direction and not from
    // ascending.
    modINI::WriteIniValue(iniFile(), QStringLiteral("CustomerList"), QStringLiteral("SortOrder"), QStringLiteral("Desc"));
    // The first click sorts in the stored direction, a second reverses it, another column keeps it.
    l.headClick(1, QStringLiteral("FullName"));
    // The first click on the name uses the stored Desc, giving Carl, Bob, Ann; the second click on
    // the same column reverses it to Ann, Bob, Carl.
    QCOMPARE(firstNames(), (QStringList{"Carl", "Bob", "Ann"}));
    l.headClick(1, QStringLiteral("FullName"));
    QCOMPARE(firstNames(), (QStringList{"Ann", "Bob", "Carl"}));
    l.headClick(2, QStringLiteral("CompanyName"));
    // Another column takes over the direction reached so far. That was ascending, so the sort text
    // is the bare field name with nothing after it.
    QCOMPARE(l.sortText(fields), QStringLiteral("CompanyName"));
    // A stored text that is not a column of the list never reaches SQL.
    modINI::WriteIniValue(iniFile(), QStringLiteral("CustomerList"), QStringLiteral("SortString"),
                          QStringLiteral("FullName; drop table Customer"));
    // The stored text is accepted only when it matches one of the list's fields as a whole. This
    // one begins with a real field name but is not equal to it, so the sort text is empty and the
    // list loads in its own order.
    QCOMPARE(l.sortText(fields), QString());
    // The three customers are still there after a load with that text stored.
    QCOMPARE(firstNames().size(), 3);
    // Reference lists other than the accounts keep their order; the accounts ignore "Active".
    modINI::WriteIniValue(iniFile(), QStringLiteral("ShipVia"), QStringLiteral("SortString"), QStringLiteral("ShippingMethod"));
    MasterList ship;
    ship.regim = QStringLiteral("ShipVia");
    // ShippingMethod is in the field list handed over, so it is the kind of list, not an unknown
    // field, that makes the sort empty. sortText needs the settings and the field names and no
    // loaded rows, which is why this list is not loaded.
    QCOMPARE(ship.sortText({"CustomerKey", "ShippingMethod", "Active"}), QString());
    MasterList accounts;
    accounts.regim = QStringLiteral("Accounts");
    modINI::WriteIniValue(iniFile(), QStringLiteral("Accounts"), QStringLiteral("SortString"), QStringLiteral("Active"));
    // Active is among the fields and is refused all the same; the account list accepts FullName
    // just below.
    QCOMPARE(accounts.sortText({"CustomerKey", "FullName", "Active"}), QString());
    modINI::WriteIniValue(iniFile(), QStringLiteral("Accounts"), QStringLiteral("SortString"), QStringLiteral("FullName"));
    QCOMPARE(accounts.sortText({"CustomerKey", "FullName", "Active"}), QStringLiteral("FullName"));
}

void TestMasterList::bigListAndPosition()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, masterViews());
    fx.script(QStringLiteral("INSERT INTO Customer (CustomerKey, FullName) VALUES (1,'A')"));
    // Keys 2 to 2001 make 2000 rows, and with the one inserted above the table holds 2001. The
    // engines need different SQL for a number series: generate_series on the server, a recursive
    // select on SQLite.
    fx.script(fx.isServer() ? QStringLiteral("INSERT INTO Customer (CustomerKey, FullName) SELECT g, 'C' || g FROM generate_series(2,2001) g")
                            : QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 2 UNION ALL SELECT n+1 FROM s WHERE n<2001) "
                                             "INSERT INTO Customer (CustomerKey, FullName) SELECT n, 'C' || n FROM s"));
    MasterList l;
    l.regim = QStringLiteral("Customer");
    // Counting works on a list that has not been loaded, so the question can be put before any
    // rows are read.
    QCOMPARE(l.countRows(), qsizetype(2001));
    QCOMPARE(l.bigListQuestion(2001),
             QStringLiteral("Do you really want to see 2001 records in this list? You can click 'No' and set another filter with fewer entries."));
    // The window asks under "Customer list"; No keeps loading without another count.
    Boxes boxes(Dialogs::No);
    // Created after the responder above, because the question comes up inside Form_Load.
    CustomerList1 w;
    w.regim = QStringLiteral("Customer");
    QVERIFY(w.Form_Load());
    // One title means one question. The answer was No, and Form_Load still succeeded and filled
    // the list.
    QCOMPARE(boxes.titles, QStringList{"Customer list"});
    // The first rows show at once; the rest follow while the window is up.
    QVERIFY(w.model()->rowCount() >= 1000);
    // QTRY_COMPARE keeps the event loop running while it waits, and the window needs that loop to
    // read its remaining rows.
    QTRY_COMPARE(w.model()->rowCount(), 2001);
    // A saved position of the first or the last row is not restored, one in between is.
    QCOMPARE(l.savedPosition(2001), 0);
    // Position 2001 of 2001 is the last row and position 1 the first, so both read back as 0, the
    // same answer as with nothing saved. Position 5 lies between them and comes back as 5.
    l.savePosition(2001);
    QCOMPARE(l.savedPosition(2001), 0);
    l.savePosition(1);
    QCOMPARE(l.savedPosition(2001), 0);
    l.savePosition(5);
    QCOMPARE(l.savedPosition(2001), 5);
}

// Each row names a list and the field its head is clicked for in the last part of the test. The
// fields were picked so that the sort runs over a name, a repeated company name, a computed
// quantity and the key.
void TestMasterList::streamedAsWhole_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QString>("sortField");
    QTest::newRow("customers") << QStringLiteral("Customer") << QStringLiteral("FullName");
    QTest::newRow("vendors") << QStringLiteral("Vendor") << QStringLiteral("CompanyName");
    // On_Hand is computed by the stock select and has many equal values, so the order among equals
    // has to agree between the two ways of reading.
    QTest::newRow("items") << QStringLiteral("Product") << QStringLiteral("On_Hand");
    // The item list in key order (a first click on the key reverses it) and
    // in name order is read item by item (on a server in key pages); the
    // list read whole reads the grouped whole-list select.
    QTest::newRow("items by key") << QStringLiteral("Product") << QStringLiteral("CustomerKey");
    QTest::newRow("items by name") << QStringLiteral("Product") << QStringLiteral("FullName");
}

// A list read a piece at a time shows the same first screenful, count, order
// after a sort and found rows as the list read whole.
void TestMasterList::streamedAsWhole()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(QString, sortField);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, masterViews());
    // These rows use low keys; the series below starts at 10, so the two sets do not collide.
    fx.script(QString::fromLatin1(masterRows));
    // 1,800 more of each, named in a scrambled order, with stock for the items.
    const QString series = fx.isServer() ? QStringLiteral("generate_series(10,1809) AS s(n)")
                                         : QStringLiteral("(WITH RECURSIVE q(n) AS (SELECT 10 UNION ALL SELECT n+1 FROM q WHERE n<1809) SELECT n FROM q) AS s");
    // The series has 1809 - 10 + 1 = 1800 numbers. As 1811 is prime and does not divide 7919, the
    // remainders are all different and the names unique but out of key order: n = 10 gives Cust
    // 1317, n = 11 gives Cust 181. Company names repeat, with 97 different endings.
    fx.script(QStringLiteral("INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName) "
                             "SELECT n, 'C-' || n, 'Cust ' || ((n * 7919) % 1811), 'Co ' || (n % 97) FROM %1").arg(series));
    fx.script(QStringLiteral("INSERT INTO Vendor (VendorKey, FullName, CompanyName) "
                             "SELECT n, 'Vend ' || ((n * 104729) % 1811), 'Vendor Co ' || (n % 89) FROM %1").arg(series));
    // Every fifth item shares its name with another (the key orders them).
    fx.script(QStringLiteral("INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, SalesPrice) "
                             "SELECT n, 'P' || n, 'P' || n, 'Item ' || ((n * 7919) % (CASE WHEN n % 5 = 0 THEN 601 ELSE 1811 END)), "
                             "'Thing', 2, n % 50 FROM %1").arg(series));
    fx.script(QStringLiteral("INSERT INTO Receiver (ReceiverKey, ReceiverNomer, Date, Status) VALUES (1, 'R1', '2024-01-02 00:00:00', 0)"));
    // Puts stock on the items, n % 13 pieces, so every thirteenth item receives 0 and many share a
    // quantity.
    fx.script(QStringLiteral("INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ToDayReceiv, Costs, Status, Transfer) "
                             "SELECT n, 'R1', n, n % 13, 2, 0, 0 FROM %1").arg(series));
    // 31 and 1800 have no common factor, so the 1800 lines fall on 1800 different items, keys 10
    // to 1809. The line keys start at 110, clear of the three invoice lines already there.
    fx.script(QStringLiteral("INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Quantity, UnitPrice, InvKey, Status) "
                             "SELECT 100 + n, 'INV-9', (n * 31) % 1800 + 10, 'P', n % 4, 3.25, 9, 0 FROM %1").arg(series));
    // Takes every third number. As 1800 is divisible by 3, the lines reach 600 items, one each,
    // and the other two thirds have nothing on order, so the list has to deal with both.
    fx.script(QStringLiteral("INSERT INTO POrderDetail (POrdDetKey, POrdNomer, ProductKey, Quantity, Status) "
                             "SELECT n, 'PO1', (n * 17) % 1800 + 10, n % 7, 0 FROM %1 WHERE n % 3 = 0").arg(series));
    // firstRows decides how the list reads: 0 reads everything during load, 1000 stops after the
    // first piece. It is therefore set before load. Everything else is the same for both, so a
    // difference in the results can come only from the way of reading.
    const auto open = [&](qsizetype firstRows) {
        MasterList l;
        l.regim = regim;
        l.firstRows = firstRows;
        l.readSavedFilter();
        l.load({});
        return l;
    };
    MasterList whole = open(0);
    MasterList streamed = open(1000);
    // Makes sure the reference really is complete; otherwise the comparisons would set two
    // half-read lists against each other.
    QVERIFY(!whole.rs->isFetching());
    // A server gives a statement's whole result; the item list comes in pages.
    const bool readsOn = !fx.isServer() || regim == QLatin1String("Product");
    QCOMPARE(streamed.rs->isFetching(), readsOn);
    // The first screenful, before the rest is read.
    QCOMPARE(TestSupport::fetchedRowTexts(streamed.rs, 40), TestSupport::fetchedRowTexts(whole.rs, 40));
    // A model of its own on the streamed recordset. It must report only rows already fetched and
    // offer more while the recordset is still reading.
    RecordsetModel model;
    model.setRecordset(streamed.rs);
    QCOMPARE(model.rowCount(), int(streamed.rs->fetchedCount()));
    QCOMPARE(model.canFetchMore({}), readsOn);
    // Row 39 is the last of the first 40. One side is read by field name through the model, the
    // other by column number from the recordset, so the mapping of columns is checked too.
    for (int c = 0; c < model.columnCount(); ++c)
        QCOMPARE(model.value(39, model.fieldName(c)), whole.rs->valueAt(39, c));
    // The window shows the first rows and reads the rest afterwards: nothing
    // it runs after opening the list reads every row first.
    {
        // The window gets its own list and leaves the one above half read, which the count further
        // down still needs. The block closes the window before that.
        CustomerList1 w;
        w.regim = regim;
        QVERIFY(w.Form_Load());
        // Checked right after Form_Load and before the event loop runs again, so a step of loading
        // that ran through all rows would be noticed here.
        QCOMPARE(w.list.rs->isFetching(), readsOn);
        QCOMPARE(w.model()->canFetchMore({}), readsOn);
        if (readsOn)
            QVERIFY(w.model()->rowCount() < int(whole.rs->RecordCount()));
        QTRY_COMPARE(w.model()->rowCount(), int(whole.rs->RecordCount()));
    }
    // The count.
    QTRY_COMPARE(model.rowCount(), int(whole.rs->RecordCount()));
    // Guards against two equally short lists. The smallest is the vendor list with 1800 + 1 = 1801
    // rows.
    QVERIFY(model.rowCount() > 1800);
    // 5000 is simply more than any list here holds, so this compares every row.
    QCOMPARE(TestSupport::fetchedRowTexts(streamed.rs, 5000), TestSupport::fetchedRowTexts(whole.rs, 5000));
    // The found rows, from the top and from the middle.
    const QStringList fields = whole.fields();
    // A filter for find that turns nothing away, so the search covers everything.
    const auto shownAll = [](int) { return true; };
    // A text found in many rows, a longer one, and one that occurs nowhere, so the answer for no
    // match is compared as well.
    for (const QString &text : {QStringLiteral("7"), QStringLiteral("Co 5"), QStringLiteral("no such")}) {
        // A fresh list for each search: find may have to read on, and a list already read to its
        // end would no longer test that.
        MasterList again = open(1000);
        QCOMPARE(again.find(text, false, 0, shownAll), whole.find(text, false, 0, shownAll));
        MasterList later = open(1000);
        // Starting at row 1500 lies beyond the first 1000 rows, so a list still being read has to
        // fetch more before it can search there.
        QCOMPARE(later.find(text, false, 1500, shownAll), whole.find(text, false, 1500, shownAll));
    }
    // The order after a sort by a column head.
    const int column = int(fields.indexOf(sortField));
    QVERIFY(column >= 0);
    // The click stores the sort order outside the list object, so the two lists opened next pick
    // it up although neither was clicked.
    whole.headClick(column, sortField);
    MasterList sortedWhole = open(0);
    MasterList sortedStreamed = open(1000);
    // Comparing the two lists with each other would also succeed if neither were sorted. For the
    // key, the first click on a list that is already in key order reverses it, so the first key
    // must now be larger than the second.
    if (sortField == QLatin1String("CustomerKey")) {
        QVERIFY(sortedWhole.rs->valueAt(0, 0).toInt() > sortedWhole.rs->valueAt(1, 0).toInt());
        QVERIFY(sortedStreamed.rs->isFetching());
    }
    if (sortField == QLatin1String("FullName"))
        QCOMPARE(sortedStreamed.rs->isFetching(), !fx.isServer());
    // The first screenful is compared before the count and the full text, while the streamed list
    // may still be reading.
    QCOMPARE(TestSupport::fetchedRowTexts(sortedStreamed.rs, 40), TestSupport::fetchedRowTexts(sortedWhole.rs, 40));
    QCOMPARE(sortedStreamed.rs->RecordCount(), sortedWhole.rs->RecordCount());
    QCOMPARE(TestSupport::fetchedRowTexts(sortedStreamed.rs, 5000), TestSupport::fetchedRowTexts(sortedWhole.rs, 5000));
}

// A reload while the list is still reading its rows does not read the rest of
// the old list first: the old read ends where it stood before the reload's
// first statement. The new list's first rows, count and found rows are then
// those of the list read whole.
void TestMasterList::reloadEndsOldRead()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, masterViews());
    const QString series = fx.isServer() ? QStringLiteral("generate_series(1,1800) AS s(n)")
                                         : QStringLiteral("(WITH RECURSIVE q(n) AS (SELECT 1 UNION ALL SELECT n+1 FROM q WHERE n<1800) SELECT n FROM q) AS s");
    // 1800 vendors with unique names out of key order, since 1811 is prime and does not divide
    // 104729. The sort by name later in the test therefore really rearranges them.
    fx.script(QStringLiteral("INSERT INTO Vendor (VendorKey, FullName, CompanyName) "
                             "SELECT n, 'Vend ' || ((n * 104729) % 1811), 'Vendor Co ' || (n % 89) FROM %1").arg(series));
    // The window's statement read whole, on a connection of its own (a
    // statement on the window's connection would read the rest of its list).
    const ado::ConnectionPtr other = ado::Connection::create();
    other->Open(fx.connection()->ConnectionString());
    // Takes the statement text from the recordset shown, so the window's current sort and filter
    // are included, and reads it completely on the second connection.
    const auto whole = [&](const ado::RecordsetPtr &shown) {
        MasterList l;
        l.regim = QStringLiteral("Vendor");
        l.rs = ado::Recordset::create();
        l.rs->Open(shown->Source(), other, ado::adOpenStatic, ado::adLockBatchOptimistic);
        return l;
    };
    CustomerList1 w;
    w.regim = QStringLiteral("Vendor");
    // A small first piece, set before Form_Load, so that on SQLite most of the 1800 rows are still
    // unread when the reload comes.
    w.list.firstRows = 300;
    QVERIFY(w.Form_Load());
    // The first pass reloads with Refresh, the second with a click on a column head, since both
    // replace the list while it is being read.
    for (const bool sort : {false, true}) {
        // This pointer keeps the old recordset alive after the window has moved on, so its count
        // and state can still be examined.
        const ado::RecordsetPtr old = w.model()->recordset();
        const qsizetype read = old->fetchedCount();
        // On a server the result has arrived whole by now, so there is no running read to
        // interrupt; the later checks hold for both engines.
        if (!fx.isServer()) {
            QVERIFY(old->isFetching());
            QVERIFY(read < 1800);
        }
        // The rows of the old list read when each statement of the reload ran.
        QList<qsizetype> readAtStatement;
        // The log is called for each statement on the window's connection and notes how far the
        // old list had been read at that moment. Had the reload first read the old list to its
        // end, the first note would be 1800.
        fx.connection()->setStatementLog([&](const QString &) { readAtStatement << old->fetchedCount(); });
        if (sort)
            w.DataGrid1_HeadClick(int(w.list.fields().indexOf(QStringLiteral("FullName"))));
        else
            w.cmdRefresh_Click();
        // Taken away directly after the reload, because the function refers to variables of this
        // pass and the checks below may run statements of their own.
        fx.connection()->setStatementLog({});
        QVERIFY(!readAtStatement.isEmpty());
        // The first note equals the count from before the reload, and the next two checks show
        // that the old list did not move afterwards either and has stopped reading.
        QCOMPARE(readAtStatement.first(), read);
        QCOMPARE(old->fetchedCount(), read);
        QVERIFY(!old->isFetching());
        const ado::RecordsetPtr now = w.model()->recordset();
        QVERIFY(now != old);
        QCOMPARE(now->isFetching(), !fx.isServer());
        // Fetched before the whole list is read for comparison, while the new list is still at its
        // first piece.
        const QStringList first = TestSupport::fetchedRowTexts(now, 40);
        if (!sort) {
            QCOMPARE(first, TestSupport::fetchedRowTexts(whole(now).rs, 40));
            // Leaves the refreshed list half read on purpose, so that the second pass again
            // interrupts a running read.
            continue;
        }
        // Find and count right after the reload, on the list still reading: every row.
        const auto shownAll = [](int) { return true; };
        // Searches before anything else has read the list on, then goes to the last row, which
        // makes the window fetch the rest: the label must count 1800, not the rows loaded so far.
        const int found = w.list.find(QStringLiteral("Vend 17"), false, 0, shownAll);
        w.cmdLast_Click();
        QCOMPARE(w.model()->rowCount(), 1800);
        QCOMPARE(w.lblRecord->text(), QStringLiteral("1800 of 1800"));
        const MasterList all = whole(now);
        QCOMPARE(first, TestSupport::fetchedRowTexts(all.rs, 40));
        QCOMPARE(found, all.find(QStringLiteral("Vend 17"), false, 0, shownAll));
        // Neither a miss nor the very first row, so the agreement with the whole list means
        // something.
        QVERIFY(found > 0);
        QCOMPARE(TestSupport::fetchedRowTexts(now, 5000), TestSupport::fetchedRowTexts(all.rs, 5000));
    }
}

namespace {

// Every row of a select as text, every column; a number to a millionth (a
// sum of decimal quantities in binary floating point differs in its last
// bits with the order it is added in).
QStringList exactRows(const SharedConnectionFixture &fx, const QString &sql)
{
    // Goes through the fixture's connection without a MasterList, so the texts show the plain
    // result of the SQL under test.
    const ado::QueryResult r = fx.connection()->query(sql);
    QStringList rows;
    for (qsizetype i = 0; i < r.rows; ++i) {
        // A missing value is written as NULL, which keeps it apart from 0 and from an empty text;
        // onOrderPerItem depends on that, as no live line and nothing left to receive are
        // different results. Doubles get six decimals, so 0.1 + 0.2 reads 0.300000, the same as
        // 0.3.
        QStringList cells;
        for (int col = 0; col < int(r.columns.size()); ++col) {
            const QVariant v = r.value(i, col);
            if (v.isNull())
                cells << QStringLiteral("NULL");
            else if (v.typeId() == QMetaType::Double)
                cells << QString::number(v.toDouble(), 'f', 6);
            else
                cells << v.toString();
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

}

void TestMasterList::onOrderPerItem_data()
{
    QTest::addColumn<quint32>("seed");
    // Fixed seeds, named in the row, so a failure tells which data set to run again.
    for (const quint32 seed : {1u, 77u, 4242u})
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

// The item list sums the quantity on order per item; its rows are those of
// the list joined to the grouped on-order view, every column, over random
// purchase order lines (live, cancelled, without a status, without a
// quantity) and receipts against them (partial, over the order, cancelled,
// against no line).
void TestMasterList::onOrderPerItem()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(quint32, seed);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, masterViews());
    fx.script(QString::fromLatin1(masterRows));
    QRandomGenerator random(seed);
    // One of the five is drawn with equal chance, so about three in five lines are live with
    // status 0, one in five has status 1 and one in five has none.
    const QStringList statuses = {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"),
                                  QStringLiteral("NULL")};
    // One draw in eight gives NULL; the others lie from 0.00 up to just under cents / 100, so
    // number(2500) gives at most 24.99.
    const auto number = [&](int cents) {
        return random.bounded(8) == 0 ? QStringLiteral("NULL") : QString::number(random.bounded(cents) / 100.0, 'f', 2);
    };
    QStringList products, lines, receipts;
    // 200 items with keys 100 to 299, above the four items of the fixture.
    for (int p = 100; p < 300; ++p)
        products << QStringLiteral("(%1,'R%1','R%1','Item R%1','Thing',2,%2)").arg(p).arg(random.bounded(50));
    // 600 order lines for product keys 100 to 329. The item keys end at 299, so some lines belong
    // to no item and must not add a row to the list.
    for (int l = 1; l <= 600; ++l)
        lines << QStringLiteral("(%1,'PO%2',%3,%4,%5,%6)")
                     .arg(l)
                     .arg(l % 40)
                     .arg(100 + random.bounded(230))
                     .arg(number(2500), statuses.at(random.bounded(int(statuses.size()))), number(9000));
    // One receipt in ten names no order line, and the rest draw a line from 1 to 650 while only
    // 600 exist, so some point to nothing. The item on a receipt is drawn independently of the
    // item on its order line.
    for (int r = 1; r <= 800; ++r)
        receipts << QStringLiteral("(%1,'RC%2',%3,%4,%5,2,%6,0)")
                        .arg(r)
                        .arg(r % 30)
                        .arg(100 + random.bounded(200))
                        .arg(random.bounded(10) == 0 ? QStringLiteral("NULL") : QString::number(random.bounded(650) + 1))
                        .arg(number(1800), statuses.at(random.bounded(int(statuses.size()))));
    fx.script(QStringLiteral("INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, SalesPrice) VALUES ")
              + products.join(u','));
    fx.script(QStringLiteral("INSERT INTO POrderDetail (POrdDetKey, POrdNomer, ProductKey, Quantity, Status, UnitPrice) VALUES ")
              + lines.join(u','));
    fx.script(QStringLiteral("INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, POrdDetKey, ToDayReceiv, Costs, Status, Transfer) VALUES ")
              + receipts.join(u','));
    MasterList l;
    l.regim = QStringLiteral("Product");
    // The item select exists in two forms, on the Stock view and on the source that groups the
    // whole stock; the joined reference is built on the matching source in each pass.
    for (const bool whole : {false, true}) {
        const QString source = whole ? ModuleSQL::wholeStockSource(fx.isServer()) : QStringLiteral("Stock");
        // The reference: a plain left join to the grouped on-order view, which keeps items without
        // any order line and gives them NULL.
        const QString joined = QStringLiteral("select Stock.*,OnOrder.OnOrde from ") + source
            + QStringLiteral(" LEFT JOIN OnOrder ON Stock.CustomerKey = OnOrder.ProductKey Order by CustomerKey");
        // Both statements are ordered by the key, because the comparison goes row by row and SQL
        // promises no order without it.
        const QString perItem = l.queryText(fx.isServer(), whole) + QStringLiteral(" Order by CustomerKey");
        const QStringList expected = exactRows(fx, joined);
        // The list read item by item from the items gives the same rows too.
        for (const QString &sql : {perItem, MasterList::itemsByItemSelect(fx.isServer()) + QStringLiteral(" Order by 1")}) {
            const QStringList got = exactRows(fx, sql);
            // 200 random items and the 4 from the fixture make 204, so an empty or shortened
            // result cannot pass as equal.
            QVERIFY(expected.size() > 200);
            QCOMPARE(got.size(), expected.size());
            // Comparing row by row stops at the first difference and prints both texts, which
            // shows the item and the column concerned.
            for (qsizetype i = 0; i < got.size(); ++i)
                QCOMPARE(got.at(i), expected.at(i));
            QCOMPARE(QCryptographicHash::hash(got.join(u'\n').toUtf8(), QCryptographicHash::Sha1),
                     QCryptographicHash::hash(expected.join(u'\n').toUtf8(), QCryptographicHash::Sha1));
        }
    }
    // The fixture reaches every case: items with quantity on order, items
    // whose lines are all received, and items on no live line.
    const QString items = QStringLiteral("select count(*) from (") + l.queryText(fx.isServer()) + QStringLiteral(") Q where ");
    // The comparison above would also hold if the random data produced nothing but empty
    // quantities; these counts make sure that more than 20 items have something on order and that
    // 0 and NULL both occur.
    QVERIFY(fx.scalar(items + QStringLiteral("OnOrde > 0")).toLongLong() > 20);
    QVERIFY(fx.scalar(items + QStringLiteral("OnOrde = 0")).toLongLong() > 0);
    QVERIFY(fx.scalar(items + QStringLiteral("OnOrde IS NULL")).toLongLong() > 0);
}

void TestMasterList::locationSeed()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, masterViews());
    MasterList l = loaded(QStringLiteral("Warehouse"));
    // The table is empty before this load, as no rows were inserted. Loading the location list
    // therefore has to create the first location itself and show it in the same load.
    QCOMPARE(l.rs->RecordCount(), qsizetype(1));
    QCOMPARE(fx.rows(QStringLiteral("select PKey, FullName from Warehouse")), QStringList{"1|_Company"});
    // A second load finds the row and must not add another one.
    l.load({});
    QCOMPARE(fx.count(QStringLiteral("Warehouse")), qint64(1));
}

// An empty message means the record may be deleted. The other messages are compared to the last
// character, including the line ends and the trailing "; ".
void TestMasterList::deleteChecks_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("customer with only an estimate") << "Customer" << 2 << ""
        << "You can not delete this Customer. You should at first delete Estimates:\r\n Estimate # E7 from: 03/01/24\r\n";
    // This customer has a payment as well, but the message names invoices only: one kind of
    // document is enough to refuse.
    QTest::newRow("customer with invoice and payment") << "Customer" << 1 << ""
        << "You can not delete this Customer. You should at first delete Invoices:\r\n Invoice # INV-9 from: 02/01/24\r\n";
    QTest::newRow("unused customer") << "Customer" << 3 << "" << "";
    // The list is taken from invoice lines, not from invoices, so INV-9 with its three lines at
    // location 2 appears three times.
    QTest::newRow("location on three lines") << "Warehouse" << 2 << ""
        << "You can not delete this Location. You should at first delete Invoices:\r\n Invoice # INV-9\r\n Invoice # INV-9\r\n Invoice # INV-9\r\n";
    QTest::newRow("item as a component") << "Product" << 2 << ""
        << "You can not delete this Product. This product is a component of such Groups: \r\n# KIT; ";
    // The item stands on two lines of the same invoice, hence INV-9 twice. Its name contains an
    // apostrophe, so it also passes through the check with a character that is special in SQL.
    QTest::newRow("item on an invoice") << "Product" << 4 << ""
        << "You can not delete this Product. This product is used in such Invoices: \r\n# INV-9; # INV-9; ";
    // The one row that hands over a name as well as a key; the name comes back in the refusal.
    QTest::newRow("accounts receivable") << "Accounts" << 1 << "Accounts Receivable" << "You can not delete Accounts Receivable";
    // Here the currency is a field of the invoice itself, so INV-9 is named once although it has
    // three lines.
    QTest::newRow("used currency") << "Currencies" << 2 << ""
        << "You can not delete this term. This currency is used in such Invoices: \r\n# INV-9; ";
    QTest::newRow("comment") << "Comments" << 1 << "" << "";
}

void TestMasterList::deleteChecks()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(int, key);
    QFETCH(QString, name);
    QFETCH(QString, message);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, masterViews());
    fx.script(QString::fromLatin1(masterRows));
    // Not loaded: the check needs the kind of list and a connection, no rows.
    MasterList l;
    l.regim = regim;
    QCOMPARE(l.deleteBlocker(key, name), message);
}

// The documents that hold a record are listed in the order they were
// written, not sorted by their text, alike on both engines.
void TestMasterList::deleteCheckListsInWrittenOrder()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, masterViews());
    // Both pairs are chosen so that sorting would swap them: ZED-KIT is written before ALPHA-KIT,
    // and INV-9 before INV-10, which would come first as text because 1 sorts before 9.
    fx.script(QStringLiteral(
        "INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, ProdType) VALUES "
        "(1,'ZED-KIT','ZED-KIT','ZED-KIT',7),(2,'ALPHA-KIT','ALPHA-KIT','ALPHA-KIT',7),(3,'PIN','PIN','PIN',2);"
        "INSERT INTO ProductSet (PKey, ProductGroup, Component, Quantity) VALUES (1,1,3,1),(2,2,3,1);"
        "INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, Quantity) VALUES (1,'INV-9',3,1),(2,'INV-10',3,1);"));
    MasterList l;
    l.regim = QStringLiteral("Product");
    // Item 3 is on two invoices and is also a component of two groups. The invoices are reported
    // first; the groups are named once the invoice lines are gone.
    QCOMPARE(l.deleteBlocker(3, {}),
             QStringLiteral("You can not delete this Product. This product is used in such Invoices: \r\n# INV-9; # INV-10; "));
    fx.exec("DELETE FROM InvoiceDetail");
    QCOMPARE(l.deleteBlocker(3, {}),
             QStringLiteral("You can not delete this Product. This product is a component of such Groups: \r\n# ZED-KIT; # ALPHA-KIT; "));
}

void TestMasterList::deleteCommand()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, masterViews());
    fx.script(QString::fromLatin1(masterRows));
    // Opens a new window, goes to the record by key, deletes it and returns how many rows the
    // window then shows, or -1 if it did not load. The caller must have a Boxes object alive,
    // since cmdDelete_Click may ask.
    const auto run = [&](const QString &regim, int key) {
        CustomerList1 w;
        w.regim = regim;
        if (!w.Form_Load())
            return -1;
        w.setCurrentRow(w.list.rowOfKey(key));
        w.cmdDelete_Click();
        return w.model()->rowCount();
    };
    {
        // Location 1: nothing happens, silently.
        Boxes boxes;
        // The 3 rows include the inactive location Spare, so the list shows inactive records too.
        QCOMPARE(run(QStringLiteral("Warehouse"), 1), 3);
        QVERIFY(boxes.texts.isEmpty());
    }
    {
        // Currency 1: asked, then nothing.
        Boxes boxes;
        // The first currency is refused after the question and not before it; the title is made
        // from the currency's name, Dollar.
        QCOMPARE(run(QStringLiteral("Currencies"), 1), 3);
        QCOMPARE(boxes.texts, QStringList{"Are you sure you want to delete this record?"});
        QCOMPARE(boxes.titles, QStringList{"Delete Dollar"});
        QCOMPARE(fx.count(QStringLiteral("Currencies")), qint64(3));
    }
    {
        // A comment goes without checks; the row leaves the list at once.
        Boxes boxes;
        // The only comment is gone from the window and from the table without a reload by the
        // test.
        QCOMPARE(run(QStringLiteral("Comments"), 1), 0);
        QCOMPARE(fx.count(QStringLiteral("Comments")), qint64(0));
    }
    {
        // A used item stays, with the refusal shown.
        Boxes boxes;
        QCOMPARE(run(QStringLiteral("Product"), 2), 4);
        // First the question, answered Yes, then the refusal; the check for uses runs only after
        // the user has agreed.
        QCOMPARE(boxes.texts.size(), 2);
        QVERIFY(boxes.texts.at(1).startsWith(QStringLiteral("You can not delete this Product.")));
        QCOMPARE(fx.count(QStringLiteral("Product")), qint64(4));
    }
    {
        // No keeps the record.
        Boxes boxes(Dialogs::No);
        QCOMPARE(run(QStringLiteral("Customer"), 3), 3);
        QCOMPARE(fx.count(QStringLiteral("Customer")), qint64(3));
    }
}

void TestMasterList::mergeCustomers()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, masterViews());
    fx.script(QString::fromLatin1(masterRows));
    // Gives customer 1 an order besides the invoice and the payment, so three different tables
    // have to be changed.
    fx.script(QStringLiteral("INSERT INTO SOrder (InvKey, InvNomer, Date, Customer) VALUES (4,'SO-4','2024-01-01 00:00:00',1)"));
    QString message;
    // Merging a record into itself is refused, as it would otherwise end with the record deleted.
    QVERIFY(!MasterData::mergeCustomers(1, 1, &message));
    QVERIFY(!message.isEmpty());
    // Key 0 means that no record was chosen.
    QVERIFY(!MasterData::mergeCustomers(0, 1, &message));
    QCOMPARE(message, QStringLiteral("You have to define the first and second products"));
    QCOMPARE(fx.count(QStringLiteral("Customer")), qint64(3));
    // Customer 1 (invoice, order, payment) into customer 2 (estimate).
    QVERIFY(MasterData::mergeCustomers(2, 1, &message));
    // The first argument is the customer that stays, the second the one that goes. Three of these
    // documents belonged to customer 1 and the estimate already to customer 2, so all four must
    // now read 2.
    QCOMPARE(fx.rows(QStringLiteral("select Customer from Invoice union all select Customer from SOrder "
                                    "union all select Customer from Payment union all select Customer from Estimate")),
             (QStringList{"2", "2", "2", "2"}));
    QCOMPARE(fx.rows(QStringLiteral("select CustomerKey from Customer order by 1")), (QStringList{"2", "3"}));
}

void TestMasterList::mergeProducts()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, masterViews());
    fx.script(QString::fromLatin1(masterRows));
    // Puts one line for item 1 into each of the other four line tables, and lets it occur in
    // ProductSet both as the group (row 2) and as the component (row 3), so both columns need
    // changing.
    fx.script(QStringLiteral(
        "INSERT INTO OrderDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Quantity) VALUES (1,'SO-1',1,'BOLT',1);"
        "INSERT INTO EstimateDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Quantity) VALUES (1,'E7',1,'BOLT',1);"
        "INSERT INTO POrderDetail (POrdDetKey, POrdNomer, ProductKey, ProductCode, Quantity) VALUES (1,'PO-1',1,'BOLT',1);"
        "INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ProductCode, ToDayReceiv) VALUES (1,'R-1',1,'BOLT',1);"
        "INSERT INTO ProductSet (PKey, ProductGroup, Component, Quantity) VALUES (2,1,2,1),(3,3,1,2);"));
    const QString lines = QStringLiteral(
        "select ProductKey, ProductCode from InvoiceDetail where InvDetKey=3 union all "
        "select ProductKey, ProductCode from OrderDetail union all select ProductKey, ProductCode from EstimateDetail union all "
        "select ProductKey, ProductCode from POrderDetail union all select ProductKey, ProductCode from ReceiverDetail");
    const QStringList before = fx.rows(lines);
    // A failure half-way (no ProductSet table) leaves both items as they were.
    fx.exec(QStringLiteral("ALTER TABLE ProductSet RENAME TO ProductSetAside"));
    QString message;
    // With the table renamed the merge must fail when it reaches ProductSet, and the failure has
    // to come out as an exception.
    QVERIFY_THROWS_EXCEPTION(std::exception, MasterData::mergeProducts(4, 1, QStringLiteral("O'RING"), &message));
    // The table gets its name back before the second merge below, which has to find it.
    fx.exec(QStringLiteral("ALTER TABLE ProductSetAside RENAME TO ProductSet"));
    // The lines read exactly as before, so whatever the merge had changed by then was undone with
    // the failure.
    QCOMPARE(fx.rows(lines), before);
    QCOMPARE(fx.count(QStringLiteral("Product")), qint64(4));
    // Item 1 into item 4: the five line tables and both component columns.
    QVERIFY(MasterData::mergeProducts(4, 1, QStringLiteral("O'RING"), &message));
    // Both the key and the code copied onto the line are replaced. The code contains an apostrophe
    // and must arrive unchanged.
    QCOMPARE(fx.rows(lines), QStringList(5, QStringLiteral("4|O'RING")));
    // Row 1 (3, 2) does not mention item 1 and stays; row 2 turns from (1, 2) into (4, 2), row 3
    // from (3, 1) into (3, 4).
    QCOMPARE(fx.rows(QStringLiteral("select ProductGroup, Component from ProductSet order by PKey")),
             (QStringList{"3|2", "4|2", "3|4"}));
    QCOMPARE(fx.scalar(QStringLiteral("select count(*) from Product where ProductKey=1")).toInt(), 0);
}

void TestMasterList::listWindow()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, masterViews());
    fx.script(QString::fromLatin1(masterRows));
    for (const QString &regim : {QStringLiteral("Customer"), QStringLiteral("Product"), QStringLiteral("Warehouse")}) {
        CustomerList1 w;
        w.regim = regim;
        w.resize(900, 400);
        QVERIFY(w.Form_Load());
        w.Form_Activate();
        // After loading and activating, the first row is the current one, and the label counts
        // from 1.
        QCOMPARE(w.lblRecord->text(), QStringLiteral("1 of %1").arg(w.model()->rowCount()));
        // Which buttons show depends on the kind of list, so three kinds are opened; Filter is
        // missing and cmdProduct present only on the location list among them.
        QCOMPARE(w.cmdFilter->isVisibleTo(&w), regim != QLatin1String("Warehouse"));
        QCOMPARE(w.cmdProduct->isVisibleTo(&w), regim == QLatin1String("Warehouse"));
        QCOMPARE(w.cmdMulti->isVisibleTo(&w), regim == QLatin1String("Product"));
        // Select marks the row and steps on; a second select on it unmarks it.
        if (regim == QLatin1String("Customer")) {
            w.cmdSelect_Click();
            QCOMPARE(w.selectedRows(), QList<int>{0});
            QCOMPARE(w.currentRow(), 1);
            // Select had stepped on to row 1; going back puts row 0 under the command again, and
            // the second Select must take the mark away.
            w.cmdPrevious_Click();
            w.cmdSelect_Click();
            QVERIFY(w.selectedRows().isEmpty());
            w.cmdLast_Click();
            // Next on the last row stays there: 3 customers, so row 2.
            w.cmdNext_Click();
            QCOMPARE(w.currentRow(), 2);
            // Copy takes the current cell, never the key column.
            w.DataGrid1->setCurrentIndex(w.model()->index(w.list.rowOfKey(3), 2));
            // Column 2 is the company name, after the key and the full name, so customer 3 gives
            // Carl Co.
            w.mnuCopy_Click();
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Carl Co"));
            w.DataGrid1->setCurrentIndex(w.model()->index(2, 0));
            w.mnuCopy_Click();
            // The clipboard is emptied and does not keep the text copied before, so the key cannot
            // be pasted and old text is not mistaken for it.
            QCOMPARE(QGuiApplication::clipboard()->text(), QString());
        }
        // With this variable set to a folder, a picture of each window is saved there for looking
        // at; the checks do not depend on it.
        if (qEnvironmentVariableIsSet("TRO_WINDOW_PICTURES")) {
            w.show();
            w.grab().save(qEnvironmentVariable("TRO_WINDOW_PICTURES") + QStringLiteral("/CustomerList1-%1-%2.png").arg(regim, engine));
        }
    }
    // A clerk without the customer rights loses New and Delete.
    Module1::UserRights clerk;
    clerk.isAdmin = false;
    // The rights have to be in the session before the window is made and activated, since the
    // buttons are decided from them then.
    Module1::CurrentSession.rights = clerk;
    CustomerList1 w;
    w.regim = QStringLiteral("Customer");
    QVERIFY(w.Form_Load());
    w.Form_Activate();
    QVERIFY(!w.cmdNew->isVisibleTo(&w));
    QVERIFY(!w.cmdDelete->isVisibleTo(&w));
    // Edit remains, so such a clerk can still open a record from the list.
    QVERIFY(w.cmdEdit->isVisibleTo(&w));
}

// " Template Options": vendors open the statement print settings of the
// list's kind; customers wait for the layout designer, so it stays off.
void TestMasterList::templateOptions()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    // One run is enough, so the other engine's row is skipped before a fixture is set up for it.
    if (engine != QLatin1String("sqlite"))
        QSKIP("the button does not depend on the engine");
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, masterViews());
    QStringList ran;
    // The command name is made of a fixed part and the kind of list. Both kinds are registered, so
    // a missing command cannot be the reason why the customer list runs nothing.
    CommandRegistry::instance().registerCommand(QStringLiteral("frmPropStatement:Vendor"), [&] { ran << QStringLiteral("Vendor"); });
    CommandRegistry::instance().registerCommand(QStringLiteral("frmPropStatement:Customer"), [&] { ran << QStringLiteral("Customer"); });
    for (const QString &regim : {QStringLiteral("Vendor"), QStringLiteral("Customer")}) {
        CustomerList1 w;
        w.regim = regim;
        QVERIFY(w.Form_Load());
        QVERIFY(w.cmdOptions->isVisibleTo(&w));
        QCOMPARE(w.cmdOptions->toolTip(), QStringLiteral(" Template Options"));
        QCOMPARE(w.cmdOptions->isEnabled(), regim == QLatin1String("Vendor"));
        // Calls the slot directly, past the disabled button of the customer list; that it adds
        // nothing to ran shows that the slot itself holds back.
        w.cmdOptions_Click();
    }
    QCOMPARE(ran, QStringList{QStringLiteral("Vendor")});
    // The registered functions refer to the local list ran, and the registry outlives this test,
    // so they are removed here.
    CommandRegistry::instance().clear();
}


// The item list as a new user sees it: every head a caption, no field name;
// the description takes the width the other columns leave free, and keeps
// its own width when the list is narrower than its columns.
void TestMasterList::itemListHeadsAndFreeWidth()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, masterViews());
    fx.script(QString::fromLatin1(masterRows));
    CustomerList1 w;
    w.regim = QStringLiteral("Product");
    w.resize(1100, 420);
    QVERIFY(w.Form_Load());
    w.show();
    // Column widths are fitted to the viewport, which has its real size only once the window is on
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QStringList fields = w.list.fields();
    QStringList heads;
    int description = -1, sum = 0;
    for (int c = 0; c < w.model()->columnCount(); ++c) {
        // Hidden columns, such as the key, take no space and carry no caption a user sees, so they
        // count neither for the heads nor for the sum.
        if (w.DataGrid1->isColumnHidden(c))
            continue;
        const QString head = w.model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        heads << head;
        // A head equal to a field name means that a column rule is missing its caption: YourCost
        // must read Your Cost.
        QVERIFY2(!fields.contains(head), qPrintable(head));
        if (head == QLatin1String("Description"))
            description = c;
        sum += w.DataGrid1->columnWidth(c);
    }
    QCOMPARE(heads, (QStringList{"Item", "Description", "Sales Price", "Vend.Price", "Your Cost", "On Hand"}));
    QVERIFY(description > 0);
    // The visible columns together fill the viewport; 2 pixels are allowed for rounding.
    QVERIFY2(std::abs(sum - w.DataGrid1->viewport()->width()) <= 2,
             qPrintable(QStringLiteral("%1 of %2").arg(sum).arg(w.DataGrid1->viewport()->width())));
    // The column's own width is 2000 twips, at 15 twips to a pixel 133 pixels in whole numbers.
    // Anything above that is free width it has taken on.
    QVERIFY(w.DataGrid1->columnWidth(description) > 2000 / 15);
    if (qEnvironmentVariableIsSet("TRO_WINDOW_PICTURES"))
        w.grab().save(qEnvironmentVariable("TRO_WINDOW_PICTURES") + QStringLiteral("/ItemList-%1.png").arg(engine));
    // No width left free (another column widened by hand): the description
    // falls back to its own width, and widens again when the width comes
    // back. The width saved is its own, not the widened one.
    const int itemColumn = description - 1;
    const int itemWidth = w.DataGrid1->columnWidth(itemColumn);
    // One column as wide as the whole viewport leaves nothing free, so the description must go
    // back to exactly 133 pixels and not below.
    w.DataGrid1->setColumnWidth(itemColumn, w.DataGrid1->viewport()->width());
    QCOMPARE(w.DataGrid1->columnWidth(description), 2000 / 15);
    w.DataGrid1->setColumnWidth(itemColumn, itemWidth);
    // The 50 pixels of margin, so more than 183 in all, make sure the column really widened again
    // and did not just shift by rounding.
    QVERIFY(w.DataGrid1->columnWidth(description) > 2000 / 15 + 50);
    Module1::SaveGridColumnWidths(w.DataGrid1, QStringLiteral("ProductListList"));
    // Saved while the column is widened, yet the stored value is its own width. It goes back from
    // pixels to twips as 133 * 15 = 1995; the 5 twips missing from 2000 were lost when the width
    // was cut to whole pixels.
    QCOMPARE(modINI::ReadIniValue(Module1::GridSettingsFile(), QStringLiteral("GridColumnProductListList"),
                                  QStringLiteral("Column%1").arg(description), QString()),
             QStringLiteral("1995")); // 133 pixels
}

TRO_TEST_MAIN(TestMasterList)
#include "tst_masterlist.moc"
