// A result read a piece at a time gives the same rows, values, types, order,
// count, sort, filter and find as the same result read whole; any other
// statement of the connection, or its close, first reads the rest.
#include "platform/ado/Recordset.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestMain.h"

#include <QtTest>

using namespace ado;
using TestSupport::TestDatabase;

namespace {

constexpr int kRows = 2600;

void fill(const TestDatabase &db)
{
    db.exec(db.ddl(QStringLiteral("CREATE TABLE T (K {key}, Name {text}, Qty {double}, D {date}, N {int})")));
    ConnectionPtr c = db.connection();
    c->BeginTrans();
    for (int i = 0; i < kRows; ++i) {
        // Late rows are the only ones with a value in N: its type comes from the first thousand rows.
        c->Execute(QStringLiteral("INSERT INTO T (Name, Qty, D, N) VALUES (?, ?, ?, ?)"),
                   {i % 7 == 0 ? QVariant() : QVariant(QStringLiteral("name %1").arg((i * 7919) % kRows, 5, 10, QChar(u'0'))),
                    i % 11 == 0 ? QVariant() : QVariant(i * 0.25), QDateTime(QDate(2024, 1, 1).addDays(i % 400), QTime(9, 30)),
                    i > 2000 ? QVariant(i) : QVariant()});
    }
    c->CommitTrans();
}

// Every value of every row, in the cursor's order.
QStringList dump(const RecordsetPtr &rs)
{
    QStringList out;
    for (qsizetype p = 0; p < rs->fetchedCount(); ++p) {
        QStringList row;
        for (int c = 0; c < rs->fieldCount(); ++c) {
            const QVariant v = rs->valueAt(p, c);
            row << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        out << row.join(u'|');
    }
    return out;
}

const QString kQuery = QStringLiteral("SELECT K, Name, Qty, D, N, Qty * 2 AS Twice, N + 1 AS Later FROM T ORDER BY K");

}

class tst_RecordsetStreamed : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void sameAsWhole();
    void operationsReadTheRest_data();
    void operationsReadTheRest();
    void otherStatementsReadTheRest();
    void errorWhileReading();
    void keyPagesAsWhole_data();
    void keyPagesAsWhole();
    void keyPagesReadBeforeOtherStatements();
    void keyPageError();
};

void tst_RecordsetStreamed::sameAsWhole()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestDatabase db(engine);
    fill(db);
    auto whole = Recordset::create();
    whole->Open(kQuery, db.connection(), adOpenStatic, adLockReadOnly);
    auto streamed = Recordset::create();
    streamed->setInitialFetchSize(1000);
    streamed->Open(kQuery, db.connection(), adOpenStatic, adLockReadOnly);
    if (!db.isServer()) {
        QVERIFY(streamed->isFetching());
        QCOMPARE(streamed->fetchedCount(), qsizetype(1000));
    }
    // The first screenful is there before the rest is read.
    const QStringList all = dump(whole);
    QCOMPARE(all.size(), kRows);
    QCOMPARE(dump(streamed), all.mid(0, streamed->fetchedCount()));
    for (int c = 0; c < whole->fieldCount(); ++c) {
        QCOMPARE(streamed->fieldName(c), whole->fieldName(c));
        QCOMPARE(streamed->fieldType(c), whole->fieldType(c));
    }
    while (streamed->isFetching())
        streamed->fetchMore(333);
    QCOMPARE(dump(streamed), all);
    QCOMPARE(streamed->RecordCount(), whole->RecordCount());
}

void tst_RecordsetStreamed::operationsReadTheRest_data()
{
    QTest::addColumn<QString>("operation");
    for (const char *op : {"count", "last", "sort", "filter", "find", "walk", "clone"})
        QTest::newRow(op) << QString::fromLatin1(op);
}

// Each operation that needs every row gives what it gives on the whole result.
void tst_RecordsetStreamed::operationsReadTheRest()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, operation);
    TestDatabase db(engine);
    fill(db);
    const auto run = [&](const RecordsetPtr &rs) -> QStringList {
        if (operation == QLatin1String("count"))
            return {QString::number(rs->RecordCount())};
        if (operation == QLatin1String("last")) {
            rs->MoveLast();
            return {rs->value(u"K").toString(), QString::number(rs->AbsolutePosition())};
        }
        if (operation == QLatin1String("sort")) {
            rs->setSort(QStringLiteral("Name DESC, K"));
            return dump(rs);
        }
        if (operation == QLatin1String("filter")) {
            rs->setFilter(QStringLiteral("Name Like '*99*' OR N > 2590"));
            return dump(rs);
        }
        if (operation == QLatin1String("find")) {
            rs->MoveFirst();
            rs->Find(QStringLiteral("N = 2500"));
            const QString first = rs->EOF_() ? QStringLiteral("EOF") : rs->value(u"K").toString();
            rs->Find(QStringLiteral("Name = 'no such name'"));
            return {first, rs->EOF_() ? QStringLiteral("EOF") : QStringLiteral("found")};
        }
        if (operation == QLatin1String("walk")) {
            QStringList keys;
            for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext())
                keys << rs->value(u"K").toString();
            return keys;
        }
        RecordsetPtr copy = rs->Clone();
        return {QString::number(copy->RecordCount()), QString::number(rs->RecordCount())};
    };
    auto whole = Recordset::create();
    whole->Open(kQuery, db.connection(), adOpenStatic, adLockReadOnly);
    auto streamed = Recordset::create();
    streamed->setInitialFetchSize(100);
    streamed->Open(kQuery, db.connection(), adOpenStatic, adLockReadOnly);
    const QStringList expected = run(whole);
    QVERIFY(!expected.isEmpty());
    QCOMPARE(run(streamed), expected);
    QVERIFY(!streamed->isFetching());
}

void tst_RecordsetStreamed::otherStatementsReadTheRest()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("a server gives its whole result at once");
    TestDatabase db(engine);
    fill(db);
    ConnectionPtr c = db.connection();
    auto a = Recordset::create();
    a->setInitialFetchSize(50);
    a->Open(kQuery, c, adOpenStatic, adLockReadOnly);
    auto b = Recordset::create();
    b->setInitialFetchSize(50);
    b->Open(QStringLiteral("SELECT K FROM T WHERE K > ?"), c, adOpenStatic, adLockReadOnly, {kRows - 100});
    // Opening b read the rest of a; the write reads the rest of b, before it
    // changes the rows.
    QVERIFY(!a->isFetching());
    QCOMPARE(a->fetchedCount(), qsizetype(kRows));
    QVERIFY(b->isFetching());
    c->Execute(QStringLiteral("DELETE FROM T WHERE K > ?"), {kRows - 10});
    QVERIFY(!b->isFetching());
    QCOMPARE(b->RecordCount(), qsizetype(100));
    // A stream still open when the connection closes is read to its end.
    auto d = Recordset::create();
    d->setInitialFetchSize(10);
    d->Open(kQuery, c, adOpenStatic, adLockReadOnly);
    QVERIFY(d->isFetching());
    c->Close();
    QCOMPARE(d->RecordCount(), qsizetype(kRows - 10));
    // A recordset closed while reading lets the file go.
    c->Open(db.connectionString());
    auto e = Recordset::create();
    e->setInitialFetchSize(10);
    e->Open(kQuery, c, adOpenStatic, adLockReadOnly);
    e->Close();
    c->Execute(QStringLiteral("DELETE FROM T"));
    QCOMPARE(c->scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 0);
}

// A value that fails while the rest is read is reported, not dropped: by the
// next read of the recordset, also when another statement read it.
void tst_RecordsetStreamed::errorWhileReading()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("a server gives its whole result at once");
    TestDatabase db(engine);
    fill(db);
    ConnectionPtr c = db.connection();
    // abs() of the smallest integer overflows: row 2400 fails.
    const QString failing = QStringLiteral("SELECT K, abs(CASE WHEN K = 2400 THEN -9223372036854775807 - 1 ELSE K END) AS A FROM T ORDER BY K");
    for (const bool byOther : {false, true}) {
        auto rs = Recordset::create();
        rs->setInitialFetchSize(1000);
        rs->Open(failing, c, adOpenStatic, adLockReadOnly);
        QVERIFY(rs->isFetching());
        if (byOther)
            QCOMPARE(c->scalar(QStringLiteral("SELECT 7")).toInt(), 7);
        QVERIFY_THROWS_EXCEPTION(Error, rs->RecordCount());
        QVERIFY(!rs->isFetching());
    }
}

namespace {

// The rows of kQuery (or in descending key order) in pages after the last key.
KeyPages pagesOf(qsizetype first, qsizetype page, bool desc = false, const QString &columns = {})
{
    const QString select = QStringLiteral("SELECT ")
        + (columns.isEmpty() ? QStringLiteral("K, Name, Qty, D, N, Qty * 2 AS Twice, N + 1 AS Later") : columns)
        + QStringLiteral(" FROM T");
    const QString order = desc ? QStringLiteral(" ORDER BY K DESC LIMIT ?") : QStringLiteral(" ORDER BY K LIMIT ?");
    KeyPages p;
    p.first = select + order;
    p.next = select + (desc ? QStringLiteral(" WHERE K < ?") : QStringLiteral(" WHERE K > ?")) + order;
    p.firstRows = first;
    p.pageRows = page;
    return p;
}

}

void tst_RecordsetStreamed::keyPagesAsWhole_data()
{
    QTest::addColumn<qsizetype>("first");
    QTest::addColumn<qsizetype>("page");
    QTest::addColumn<bool>("desc");
    QTest::newRow("small pages") << qsizetype(7) << qsizetype(100) << false;
    QTest::newRow("pages ending on the last row") << qsizetype(600) << qsizetype(1000) << false;
    QTest::newRow("descending") << qsizetype(200) << qsizetype(2000) << true;
    QTest::newRow("first page holds every row") << qsizetype(5000) << qsizetype(10) << false;
}

// Rows read in key pages are the rows of one statement, in its order, with
// its column names and types; the first page is there before the others.
void tst_RecordsetStreamed::keyPagesAsWhole()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(qsizetype, first);
    QFETCH(qsizetype, page);
    QFETCH(bool, desc);
    TestDatabase db(engine);
    fill(db);
    auto whole = Recordset::create();
    whole->Open(desc ? QString(kQuery).replace(QStringLiteral("ORDER BY K"), QStringLiteral("ORDER BY K DESC")) : kQuery,
                db.connection(), adOpenStatic, adLockReadOnly);
    const QStringList all = dump(whole);
    auto paged = Recordset::create();
    paged->OpenPages(pagesOf(first, page, desc), whole->Source(), db.connection(), adOpenStatic, adLockReadOnly);
    QCOMPARE(paged->fetchedCount(), std::min(first, qsizetype(kRows)));
    QCOMPARE(paged->isFetching(), first < kRows);
    QCOMPARE(dump(paged), all.mid(0, paged->fetchedCount()));
    for (int c = 0; c < whole->fieldCount(); ++c) {
        QCOMPARE(paged->fieldName(c), whole->fieldName(c));
        if (db.isServer() || first >= 1000) // a file types expression columns from its first rows
            QCOMPARE(paged->fieldType(c), whole->fieldType(c));
    }
    while (paged->isFetching()) {
        const qsizetype before = paged->fetchedCount();
        paged->fetchMore(1);
        // A page is read whole; the last one may be empty.
        QVERIFY(paged->fetchedCount() > before || !paged->isFetching());
    }
    QCOMPARE(dump(paged), all);
    QCOMPARE(paged->RecordCount(), qsizetype(kRows));
    // Requery reads the rows whole.
    paged->Requery();
    QCOMPARE(dump(paged), all);
    // What needs every row reads the pages left first.
    auto counted = Recordset::create();
    counted->OpenPages(pagesOf(first, page, desc), whole->Source(), db.connection(), adOpenStatic, adLockReadOnly);
    QCOMPARE(counted->RecordCount(), qsizetype(kRows));
    QVERIFY(!counted->isFetching());
}

// Another statement of the connection, a write included, reads the pages
// left first: they are the rows as they were when the read began.
void tst_RecordsetStreamed::keyPagesReadBeforeOtherStatements()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestDatabase db(engine);
    fill(db);
    ConnectionPtr c = db.connection();
    auto a = Recordset::create();
    a->OpenPages(pagesOf(50, 500), kQuery, c, adOpenStatic, adLockReadOnly);
    QVERIFY(a->isFetching());
    auto b = Recordset::create();
    b->OpenPages(pagesOf(50, 500, false, QStringLiteral("K")), QStringLiteral("SELECT K FROM T ORDER BY K"), c, adOpenStatic,
                 adLockReadOnly);
    QVERIFY(!a->isFetching());
    QCOMPARE(a->fetchedCount(), qsizetype(kRows));
    QVERIFY(b->isFetching());
    // Reading a page of b does not end b's read.
    b->fetchMore(10);
    QVERIFY(b->isFetching());
    QCOMPARE(b->fetchedCount(), qsizetype(550));
    c->Execute(QStringLiteral("DELETE FROM T WHERE K > ?"), {kRows - 10});
    QVERIFY(!b->isFetching());
    QCOMPARE(b->RecordCount(), qsizetype(kRows));
    QCOMPARE(c->scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), kRows - 10);
    // A read still open when the connection closes is read to its end.
    auto d = Recordset::create();
    d->OpenPages(pagesOf(10, 100), kQuery, c, adOpenStatic, adLockReadOnly);
    QVERIFY(d->isFetching());
    c->Close();
    QCOMPARE(d->RecordCount(), qsizetype(kRows - 10));
}

// A page that fails is reported, not dropped: by the read that asked for it,
// or by the next read of the recordset when another statement read it.
void tst_RecordsetStreamed::keyPageError()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestDatabase db(engine);
    fill(db);
    ConnectionPtr c = db.connection();
    // The pages after the first fail: the server on a division by zero, the
    // file on abs() of the smallest integer.
    KeyPages pages = pagesOf(1000, 1000, false, QStringLiteral("K, K AS A"));
    pages.next = db.isServer() ? QStringLiteral("SELECT K, 1 / (K - K) AS A FROM T WHERE K > ? ORDER BY K LIMIT ?")
                               : QStringLiteral("SELECT K, abs(-9223372036854775807 - 1 + 0 * K) AS A FROM T WHERE K > ? ORDER BY K LIMIT ?");
    for (const bool byOther : {false, true}) {
        auto rs = Recordset::create();
        rs->OpenPages(pages, QStringLiteral("SELECT K, K AS A FROM T"), c, adOpenStatic, adLockReadOnly);
        QVERIFY(rs->isFetching());
        QCOMPARE(rs->fetchedCount(), qsizetype(1000));
        if (byOther) {
            QCOMPARE(c->scalar(QStringLiteral("SELECT 7")).toInt(), 7);
            QVERIFY_THROWS_EXCEPTION(Error, rs->RecordCount());
        } else {
            QVERIFY_THROWS_EXCEPTION(Error, rs->fetchMore(1000));
            QCOMPARE(rs->fetchedCount(), qsizetype(1000));
        }
        QVERIFY(!rs->isFetching());
        QCOMPARE(c->scalar(QStringLiteral("SELECT 8")).toInt(), 8);
    }
}

TRO_TEST_GUILESS_MAIN(tst_RecordsetStreamed)
#include "tst_recordset_streamed.moc"
