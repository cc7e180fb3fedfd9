#include "platform/ado/Connection.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestMain.h"

#include <QtTest>

// The declared text sizes of the schema hold on a connection that no upgrade
// has run on in this process (this test file never calls it): a name longer
// than its column is refused on both engines, and nothing is stored.
class tst_TextSizes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void heldWithoutUpgrade_data();
    void heldWithoutUpgrade();
};

void tst_TextSizes::heldWithoutUpgrade_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("stored");
    QTest::newRow("at the size") << 250 << true;
    QTest::newRow("one more") << 251 << false;
    QTest::newRow("a megabyte") << (1 << 20) << false;
}

void tst_TextSizes::heldWithoutUpgrade()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, length);
    QFETCH(bool, stored);
    TestSupport::TestDatabase db(engine);
    // The column as a user's older or hand-made table may have it: no size.
    db.exec(db.ddl(QStringLiteral("CREATE TABLE Customer (CustomerKey {key}, FullName {text})")));
    ado::ConnectionPtr c = db.connection();
    const QString name(length, QLatin1Char('n'));
    QString error;
    try {
        c->Execute(QStringLiteral("INSERT INTO Customer (FullName) VALUES (?)"), {name});
    } catch (const ado::Error &e) {
        error = e.description();
    }
    if (stored) {
        QCOMPARE(error, QString());
    } else {
        QCOMPARE(error, QStringLiteral("The field 'Customer.FullName' is too small to accept the amount of data you "
                                       "attempted to add: %1 characters where it holds at most 250. Try inserting "
                                       "or pasting less data.")
                            .arg(length));
    }
    QCOMPARE(c->scalar(QStringLiteral("SELECT COUNT(*) FROM Customer")).toInt(), stored ? 1 : 0);
}

TRO_TEST_GUILESS_MAIN(tst_TextSizes)
#include "tst_textsizes.moc"
