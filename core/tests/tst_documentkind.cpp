/*
 * Holds the table of DocumentKind facts against what must agree with it: the name lookup, the
 * database schema, the registered lists and the built-in layouts. addKindRows feeds in whatever
 * allDocumentKinds() returns, so a kind added there is tested without new rows. initTestCase_data
 * supplies global rows, so every test runs once per engine, though only tableAndNumberExist reads
 * the engine and opens a database.
 */
#include "core/CommandRegistry.h"
#include "core/DocumentKind.h"
#include "templates/defaults/DefaultLayouts.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"

#include <QSet>
#include <QtTest>

class tst_DocumentKind : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    // The databases sit in a static map shared by the fixtures; without this they would last until
    // static destruction, after main has ended.
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void nameRoundTrip_data();
    void nameRoundTrip();
    void unknownName_data();
    void unknownName();
    void tableAndNumberExist_data();
    void tableAndNumberExist();
    void factsMatchTheRegistrations_data();
    void factsMatchTheRegistrations();
};

namespace {

void addKindRows()
{
    // The kind travels as an int and each test casts it back.
    QTest::addColumn<int>("kind");
    for (DocumentKind k : allDocumentKinds())
        QTest::newRow(documentKindFacts(k).name) << int(k);
}

// The columns of a table as the engine's catalogue lists them (lower case).
QSet<QString> columnsOf(const ado::ConnectionPtr &c, bool server, const QString &table)
{
    const ado::QueryResult r = server
        ? c->query(QStringLiteral("SELECT column_name FROM information_schema.columns"
                                  " WHERE table_schema = 'public' AND table_name = ?"),
                   {table.toLower()})
        : c->query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    QSet<QString> names;
    for (qsizetype i = 0; i < r.rows; ++i)
        names << r.value(i, 0).toString().toLower();
    return names;
}

}

void tst_DocumentKind::nameRoundTrip_data()
{
    addKindRows();
}

void tst_DocumentKind::nameRoundTrip()
{
    QFETCH(int, kind);
    const DocumentKind k = DocumentKind(kind);
    const DocumentKindFacts &f = documentKindFacts(k);
    // The entry repeats its own kind, so a table out of step with the enumeration is noticed here.
    QCOMPARE(int(f.kind), kind);
    const QString name = documentKindName(k);
    QCOMPARE(name, QString::fromLatin1(f.name));
    const std::optional<DocumentKind> back = documentKindFromName(name);
    QVERIFY(back.has_value());
    QCOMPARE(int(*back), kind);
    // Each kind has its own list in the main window.
    int sameList = 0;
    for (DocumentKind other : allDocumentKinds())
        sameList += documentKindFacts(other).listKind == f.listKind ? 1 : 0;
    // The loop also counts the kind itself, so 1 means unshared and 2 would mean that another kind
    // uses the same list.
    QCOMPARE(sameList, 1);
}

void tst_DocumentKind::unknownName_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    // The lookup is exact: neither case nor surrounding blanks are forgiven, and related names
    // such as tables and editors do not count as kinds.
    QTest::newRow("other case") << QStringLiteral("invoice");
    QTest::newRow("trailing space") << QStringLiteral("Invoice ");
    QTest::newRow("table name") << QStringLiteral("SOrder");
    QTest::newRow("editor name") << QStringLiteral("InvoiceO");
    QTest::newRow("payment mode") << QStringLiteral("PaymentOrd");
    QTest::newRow("master list") << QStringLiteral("Customer");
}

void tst_DocumentKind::unknownName()
{
    QFETCH(QString, name);
    QVERIFY(!documentKindFromName(name).has_value());
}

void tst_DocumentKind::tableAndNumberExist_data()
{
    addKindRows();
}

void tst_DocumentKind::tableAndNumberExist()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, kind);
    const DocumentKindFacts &f = documentKindFacts(DocumentKind(kind));
    // Facts are C strings in which "" stands for "none", so the first character is tested; the
    // pointers themselves must not be null.
    if (!*f.table) {
        // Only the vendor RMA list shows no documents of its own.
        QCOMPARE(DocumentKind(kind), DocumentKind::VendorRMA);
        QVERIFY(!*f.keyColumn && !*f.numberColumn && !*f.editor);
        return;
    }
    SharedConnectionFixture fx(engine);
    const QSet<QString> columns = columnsOf(fx.connection(), fx.isServer(), QString::fromLatin1(f.table));
    // No columns at all means that the table does not exist, which gives a clearer failure than a
    // missing key column.
    QVERIFY2(!columns.isEmpty(), f.table);
    // Both sides are lowered because the engines report column names in different case.
    QVERIFY2(columns.contains(QString::fromLatin1(f.keyColumn).toLower()), f.keyColumn);
    QVERIFY2(columns.contains(QString::fromLatin1(f.numberColumn).toLower()), f.numberColumn);
    // Kinds that share a table tell their rows apart by TxnType.
    if (f.txnType >= 0)
        QVERIFY(columns.contains(QStringLiteral("txntype")));
}

void tst_DocumentKind::factsMatchTheRegistrations_data()
{
    addKindRows();
}

void tst_DocumentKind::factsMatchTheRegistrations()
{
    QFETCH(int, kind);
    const DocumentKind k = DocumentKind(kind);
    const DocumentKindFacts &f = documentKindFacts(k);
    // The list kind its folder registers shows this kind, under the list right.
    const CommandRegistry::ListKindInfo *list = CommandRegistry::instance().listKind(int(f.listKind));
    // listKind() returns a pointer that is null for an unregistered list; QVERIFY2 leaves the test
    // before the lines below use it.
    QVERIFY2(list, f.name);
    QCOMPARE(list->regim, documentKindName(k));
    QCOMPARE(list->right, f.listRight);
    // A kind with documents has a layout kind; every one but the RMA ticket's
    // (written when a ticket first prints) has a built-in default layout.
    if (!*f.table) {
        // Without documents there is nothing to print, so such a kind must not name a layout
        // either.
        QVERIFY(!*f.layoutKind);
        return;
    }
    QVERIFY(*f.layoutKind);
    if (k != DocumentKind::CustomerRMA)
        QVERIFY2(Templates::comboDefault(QString::fromLatin1(f.layoutKind)), f.layoutKind);
}

TRO_TEST_GUILESS_MAIN(tst_DocumentKind)
#include "tst_documentkind.moc"
