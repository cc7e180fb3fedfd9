// The view catalogue: names, dependencies, creation-order lists, and that
// every text creates and runs on a database file with the columns it names.

#include "database/tests/ViewTestDb.h"
#include "database/views/ViewCatalogue.h"
#include "database/views/ViewInstaller.h"
#include "testsupport/TestMain.h"

#include <QtTest>

using namespace ModuleSQL;

// Holds the view catalogue to fixed expectations, first as data and then against real SQLite
// databases. The data tests compare names, texts, read lists and creation lists with one another
// and with literal counts, so adding or removing a view means updating those literals too. The
// database tests create the views, select from them and compare the returned headings with each
// entry's column list. Every test that needs a database opens its own, so no state passes between
// tests and they can run in any order. The shipped-file test depends on an environment variable
// and is skipped without it.
class tst_ViewsCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void catalogueShape();
    void dependenciesPrecedeReaders();
    void creationListsAreCatalogueNames_data();
    void creationListsAreCatalogueNames();
    void everyViewRunsOnSqliteWithItsColumns();
    void stockColumnsInOrder();
    void sqliteReplaceKeepsReaders();
    void columnSpellings();
    void shippedFilesHoldEveryView_data();
    void shippedFilesHoldEveryView();
};

void tst_ViewsCatalogue::catalogueShape()
{
    QCOMPARE(views().size(), 73);
    QSet<QString> names;
    for (const ViewInfo &v : views()) {
        // Names are compared in lower case because SQL matches unquoted names without regard to
        // case: two entries differing only in case would claim the same view.
        QVERIFY2(!names.contains(v.name.toLower()), qPrintable(v.name));
        names.insert(v.name.toLower());
        QVERIFY(v.sqliteText.startsWith(QStringLiteral("CREATE VIEW ") + v.name + QStringLiteral(" AS SELECT ")));
        QVERIFY(v.postgresText.startsWith(QStringLiteral("CREATE VIEW ") + v.name + QStringLiteral(" AS SELECT ")));
        QVERIFY2(!v.columns.isEmpty(), qPrintable(v.name));
    }
    // The lower-case "stock" must find the entry spelled "Stock", and the engine argument picks
    // which of its two texts comes back. An unknown name gives an empty text.
    QCOMPARE(ViewText(QStringLiteral("stock"), ado::Engine::PostgreSQL), view(QStringLiteral("Stock"))->postgresText);
    QCOMPARE(ViewText(QStringLiteral("Stock"), ado::Engine::SQLite), view(QStringLiteral("Stock"))->sqliteText);
    QVERIFY(ViewText(QStringLiteral("NoSuchView"), ado::Engine::SQLite).isEmpty());
}

void tst_ViewsCatalogue::dependenciesPrecedeReaders()
{
    const QStringList order = viewNames();
    for (const ViewInfo &v : views()) {
        for (const QString &r : v.reads) {
            QVERIFY2(view(r), qPrintable(v.name + " reads " + r));
            // A read name may differ in case from the catalogue's, while indexOf is
            // case-sensitive, so the position is looked up through view(r)->name. The strict
            // comparison also refuses a view that reads itself.
            QVERIFY2(order.indexOf(view(r)->name) < order.indexOf(v.name), qPrintable(v.name + " before " + r));
            // Every view named as read appears in the server text.
            QVERIFY2(v.postgresText.contains(r, Qt::CaseInsensitive), qPrintable(v.name + " / " + r));
        }
    }
    QCOMPARE(dependencyLevel(QStringLiteral("PurchasePr")), 0);
    QCOMPARE(dependencyLevel(QStringLiteral("InvPay")), 1);
    QCOMPARE(dependencyLevel(QStringLiteral("Stock")), 2);
    QCOMPARE(dependencyLevel(QStringLiteral("SerialReport")), 2);
    // Lists are compared in order, so the same names in another sequence fail. ReorderReport and
    // InvReport follow Stock here without depending on it, as the empty result for Stock below
    // shows.
    QCOMPARE(dependants(QStringLiteral("PurchasePr")),
             (QStringList{"ProdOnHand", "Stock2", "Stock", "ReorderReport", "InvReport"}));
    QCOMPARE(dependants(QStringLiteral("pAllocated1")),
             (QStringList{"pAllocated", "Stock", "ReorderReport", "InvReport"}));
    QVERIFY(dependants(QStringLiteral("Stock")).isEmpty());
}

void tst_ViewsCatalogue::creationListsAreCatalogueNames_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<int>("size");
    // This size comes from the catalogue itself, so together with the duplicate check the list
    // must hold every view. The other rows carry fixed counts that change with their lists.
    QTest::newRow("new server database") << newServerDatabaseViews() << int(viewNames().size());
    QTest::newRow("update old database, connected") << updateOldDatabaseConnectedViews() << 5;
    QTest::newRow("update old database, always") << updateOldDatabaseAlwaysViews() << 3;
    QTest::newRow("upgrade below 2.5.5") << upgradeRecreateBelow255Views() << 23;
    QTest::newRow("upgrade when missing, server") << upgradeCreateWhenMissingViews(true) << 14;
    QTest::newRow("upgrade when missing, file") << upgradeCreateWhenMissingViews(false) << 13;
}

void tst_ViewsCatalogue::creationListsAreCatalogueNames()
{
    QFETCH(QStringList, list);
    QFETCH(int, size);
    QCOMPARE(list.size(), size);
    // Catches a repeated name that the count alone would miss: five entries with one repeated pass
    // the line above but give a set of four.
    QCOMPARE(QSet<QString>(list.cbegin(), list.cend()).size(), size);
    for (const QString &name : list) {
        QVERIFY2(view(name), qPrintable(name));
        // Lookup ignores case, so finding the view is not enough; the list must also use the
        // catalogue's exact spelling.
        QCOMPARE(view(name)->name, name);
    }
}

void tst_ViewsCatalogue::everyViewRunsOnSqliteWithItsColumns()
{
    ViewTestDb::SqliteDb db;
    ViewTestDb::loadFixture(db);
    QString error;
    QVERIFY2(ViewInstaller::installAllViews(db.connection(), &error), qPrintable(error));
    for (const ViewInfo &v : views()) {
        QStringList columns;
        QList<QStringList> rows;
        // SQLite does not resolve a view's tables and columns when it is created, so only a select
        // shows that the text works.
        QVERIFY2(db.query(QStringLiteral("SELECT * FROM ") + v.name, &columns, &rows, &error),
                 qPrintable(v.name + ": " + error));
        // Checks order and letter case as well as presence.
        QCOMPARE(columns, v.columns);
        QVERIFY2(db.hasView(v.name.toUpper()), qPrintable(v.name));
    }
    // Installing again drops and re-creates everything.
    QVERIFY2(ViewInstaller::installAllViews(db.connection(), &error), qPrintable(error));
}

void tst_ViewsCatalogue::stockColumnsInOrder()
{
    const QStringList expected = QStringLiteral(
        "CustomerKey FullName CompanyName SalesPrice ListPrice YourCost On_Hand IType KeyCode Sum_ToDayReceiv "
        "Sum_Quantity Sum_Paid Sum_Sale Taxable ProductCode PODescription StorageLoc Adjust BarCode Serial "
        "MinQuantity MaxQuantity TargetQuantity Weight Vendor_Name Allocated ProdType PrintItemsGroup ListID "
        "SalesPrice2 SalesPrice3 SalesPrice4").split(QLatin1Char(' '));
    QCOMPARE(view(QStringLiteral("Stock"))->columns, expected);
    QStringList stock2 = expected;
    // removeAll matches whole strings, so dropping SalesPrice2 to SalesPrice4 leaves SalesPrice in
    // place: 32 columns become 28.
    stock2.removeAll(QStringLiteral("Allocated"));
    stock2.removeAll(QStringLiteral("SalesPrice2"));
    stock2.removeAll(QStringLiteral("SalesPrice3"));
    stock2.removeAll(QStringLiteral("SalesPrice4"));
    QCOMPARE(view(QStringLiteral("Stock2"))->columns, stock2);
    QCOMPARE(view(QStringLiteral("pAllocated"))->columns, (QStringList{"ProductKey", "sAllocated", "Sum_OnOrder"}));
    QCOMPARE(view(QStringLiteral("OnOrder"))->columns, (QStringList{"ProductKey", "OnOrde", "Sum_OnOrder"}));
    QCOMPARE(view(QStringLiteral("ProdOnHand"))->columns,
             (QStringList{"ProductKey", "Sum_ToDayReceiv", "Sum_Paid", "Sum_Quantity", "Sum_Sale", "OnHand"}));
}

void tst_ViewsCatalogue::sqliteReplaceKeepsReaders()
{
    ViewTestDb::SqliteDb db;
    ViewTestDb::loadFixture(db);
    QString error;
    QVERIFY2(ViewInstaller::createViews(db.connection(), newServerDatabaseViews(), &error), qPrintable(error));
    QVERIFY2(ViewInstaller::replaceView(db.connection(), QStringLiteral("pAllocated"), &error), qPrintable(error));
    QVERIFY(db.hasView(QStringLiteral("InvReport")));
    // pAllocated is among the views InvReport depends on, so reading sAllocated through InvReport
    // shows that the reader still works after the replacement, not merely that it exists.
    QCOMPARE(db.value(QStringLiteral("SELECT sAllocated FROM InvReport WHERE ProductKey=1")), QStringLiteral("4"));
    // Creating a view that exists fails and says which one.
    QVERIFY(!ViewInstaller::createView(db.connection(), QStringLiteral("Stock"), &error));
    QVERIFY(error.startsWith(QStringLiteral("Stock: ")));
    QVERIFY(!ViewInstaller::replaceView(db.connection(), QStringLiteral("Nothing"), &error));
}

void tst_ViewsCatalogue::columnSpellings()
{
    const auto &s = viewColumnSpellings();
    QCOMPARE(s.value(QStringLiteral("on_hand")), QStringLiteral("On_Hand"));
    QCOMPARE(s.value(QStringLiteral("onorde")), QStringLiteral("OnOrde"));
    // A key absent from the map yields an empty string, so this asserts that no spelling is
    // recorded for it.
    QCOMPARE(s.value(QStringLiteral("salesallocated")), QString());
    QCOMPARE(s.value(QStringLiteral("invpay2")), QStringLiteral("InvPay2"));
    // Index 10 is the eleventh column. OnHand without the underscore is a separate name from
    // On_Hand above.
    QCOMPARE(view(QStringLiteral("Expiration"))->columns.at(10), QStringLiteral("OnHand"));
}

void tst_ViewsCatalogue::shippedFilesHoldEveryView_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("template") << QStringLiteral("Tinvent.ddb");
    QTest::newRow("demo") << QStringLiteral("Dinvent.ddb");
}

// The template and demo database files hold every view, each as the
// catalogue's database-file text, and every one of them runs.
void tst_ViewsCatalogue::shippedFilesHoldEveryView()
{
    QFETCH(QString, file);
    const QString dir = qEnvironmentVariable("TRO_SHIP_DIR");
    if (dir.isEmpty())
        QSKIP("TRO_SHIP_DIR is not set");
    const QString path = QDir(dir).filePath(file);
    QVERIFY2(QFile::exists(path), qPrintable(path));
    // The test works on a copy, so opening the database cannot alter the shipped file. The
    // directory is declared before db and therefore outlives it, which lets the file be closed
    // before it is deleted.
    QTemporaryDir tmp;
    const QString copy = tmp.filePath(file);
    QVERIFY(QFile::copy(path, copy));
    ViewTestDb::FileDb db(copy);
    for (const ViewInfo &v : views()) {
        // SQLite keeps the text of the CREATE statement, so this is an exact comparison, spacing
        // included. Changing a catalogue text without rebuilding the shipped files fails here.
        QCOMPARE(db.value(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='view' AND name='%1'").arg(v.name)),
                 v.sqliteText);
        QStringList columns;
        QList<QStringList> rows;
        QString error;
        QVERIFY2(db.query(QStringLiteral("SELECT * FROM ") + v.name, &columns, &rows, &error),
                 qPrintable(v.name + ": " + error));
        QCOMPARE(columns, v.columns);
    }
}

TRO_TEST_GUILESS_MAIN(tst_ViewsCatalogue)
#include "tst_views_catalogue.moc"
