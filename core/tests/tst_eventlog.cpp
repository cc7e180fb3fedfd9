/*
 * Checks the event log against a real database: what Module1::Writelog and Module1::writeLogRow
 * store in LogEvent, and which message box appears when a row can't be stored. Tests take their
 * engine from the global data rows, open a SharedConnectionFixture on it, set the logged-in user
 * through the Module1 globals and then compare table contents with the boxes caught on the way.
 * Writelog is tested alone and inside a transaction begun by hand, writeLogRow inside an
 * ado::Transaction. The user name, user key and connection are globals that outlive a test, so a
 * test that depends on them sets them first.
 */
#include "core/Session.h"
#include "core/EventLog.h"
#include "core/Module1.h"
#include "platform/Dialogs.h"
#include "platform/ado/Transaction.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"

#include <QtTest>

class tst_EventLog : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here are global test data: QtTest repeats the test functions for each of them,
    // with their own data rows inside.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void writesRow_data();
    void writesRow();
    void failureShowsBoxAndCallerGoesOn();
    void failureInsideSaveKeepsTheSave();
    void failedRowOfASaveShownAfterItsCommit_data();
    void failedRowOfASaveShownAfterItsCommit();
};

namespace {

// Filled by position in lastRow, so the fields must stay in the order of the columns in its
// select.
struct LogRow
{
    QString docType, docNumber, userAction, userName;
    // -1 tells an empty result from key 0, which is what a row holds when nobody is logged in.
    int userKey = -1;
    QDateTime dateEdit;
};

// Takes the newest row by the highest PKey. An empty table gives a default LogRow, so the caller's
// comparisons fail on plain values instead of reading a row that isn't there.
LogRow lastRow(const SharedConnectionFixture &fx)
{
    const ado::QueryResult r = fx.db.connection()->query(QStringLiteral(
        "select DocType,DocNumber,UserAction,UserName,UserKey,DateEdit from LogEvent order by PKey desc limit 1"));
    if (r.rows == 0)
        return {};
    return {r.value(0, 0).toString(), r.value(0, 1).toString(), r.value(0, 2).toString(), r.value(0, 3).toString(),
            r.value(0, 4).toInt(), r.value(0, 5).toDateTime()};
}

}

void tst_EventLog::writesRow_data()
{
    QTest::addColumn<QString>("loggedInName");
    QTest::addColumn<int>("loggedInKey");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QString>("storedNumber");

    // 290 sevens, an apostrophe and nine letters make 300 characters. The first 250 are all
    // sevens, so the apostrophe must neither reach the stored number nor change where it is cut.
    const QString longNumber = QString(290, u'7') + QStringLiteral("'abcdefghi");
    // An empty name is stored as "admin" while the key stays 0. The blank at the end of "created "
    // is part of the expected text too.
    QTest::newRow("nobody logged in")
        << QString() << 0 << "Invoice" << "000123" << "created " << "admin" << "000123";
    QTest::newRow("logged-in user")
        << "Mary O'Hara" << 7 << "POrder" << "PO-1" << "Deleted" << "Mary O'Hara" << "PO-1";
    // Quotes in all three texts and a line break in the action must come back unchanged, which
    // fails if a value is put into the SQL without being quoted properly.
    QTest::newRow("apostrophes survive")
        << QString() << 0 << "Cust'Inv" << "O'Brien's #1" << "updated \r\n line 'x'"
        << "admin" << "O'Brien's #1";
    QTest::newRow("300 characters cut to 250")
        << QString() << 0 << "Invoice" << QString(300, u'9') << "created " << "admin" << QString(250, u'9');
    QTest::newRow("apostrophe near the cut")
        << QString() << 0 << "Invoice" << longNumber << "created " << "admin" << longNumber.left(250);
}

void tst_EventLog::writesRow()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, loggedInName);
    QFETCH(int, loggedInKey);
    QFETCH(QString, kind);
    QFETCH(QString, number);
    QFETCH(QString, action);
    QFETCH(QString, storedName);
    QFETCH(QString, storedNumber);

    SharedConnectionFixture fx(engine);
    TestSupport::DialogRecorder boxes;
    Module1::CurrentUserName = loggedInName;
    Module1::CurrentUserKey = loggedInKey;

    // The second of slack on both sides allows for a DateEdit kept in whole seconds: a call at
    // 10:00:00.700 stored as 10:00:00 still lies after 09:59:59.700.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    Module1::Writelog(kind, number, action);
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    // Checked first, with the box texts as the failure message, so a failed insert reports its
    // reason and not just a wrong row count.
    QVERIFY2(boxes.requests().isEmpty(), qPrintable(boxes.texts().join(QLatin1Char('|'))));
    QCOMPARE(fx.count(QStringLiteral("LogEvent")), 1);
    const LogRow row = lastRow(fx);
    QCOMPARE(row.docType, kind);
    QCOMPARE(row.docNumber, storedNumber);
    QCOMPARE(row.userAction, action);
    QCOMPARE(row.userName, storedName);
    QCOMPARE(row.userKey, loggedInKey);
    QVERIFY2(row.dateEdit >= before && row.dateEdit <= after, qPrintable(row.dateEdit.toString(Qt::ISODate)));
    // The shared name itself became "admin" for the rest of the run.
    QCOMPARE(Module1::CurrentUserName, storedName);
}

// Makes the insert fail in two ways, first with the table missing and then with no connection.
// Writelog must return normally both times and report through one box.
void tst_EventLog::failureShowsBoxAndCallerGoesOn()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    TestSupport::DialogRecorder boxes;
    fx.exec(QStringLiteral("ALTER TABLE LogEvent RENAME TO LogEventAway"));
    Module1::Writelog(QStringLiteral("Invoice"), QStringLiteral("1"), QStringLiteral("created "));
    // The name is put back before the checks because a failing QCOMPARE leaves the function at
    // once, and the table would then stay renamed.
    fx.exec(QStringLiteral("ALTER TABLE LogEventAway RENAME TO LogEvent"));

    QCOMPARE(boxes.requests().size(), 1);
    QCOMPARE(boxes.requests().first().title, QStringLiteral("Writelog"));
    QCOMPARE(boxes.requests().first().icon, int(Dialogs::Information));
    QVERIFY(!boxes.requests().first().text.isEmpty());

    // Without a connection the caller goes on as well.
    boxes.clear();
    // Clears the connection held by Module1; the recorder was emptied just before, so the count of
    // 1 below belongs to this second call.
    Module1::mConn.reset();
    Module1::Writelog(QStringLiteral("Invoice"), QStringLiteral("1"), QStringLiteral("created "));
    QCOMPARE(boxes.requests().size(), 1);
    QCOMPARE(boxes.requests().first().title, QStringLiteral("Writelog"));
}


// Covers Writelog called between BeginTrans and CommitTrans, first with a row that fails and then
// with one that succeeds.
void tst_EventLog::failureInsideSaveKeepsTheSave()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    TestSupport::DialogRecorder boxes;
    ado::ConnectionPtr c = fx.db.connection();

    // Renamed before BeginTrans and back after CommitTrans, so the renaming is no part of the
    // transaction being tested.
    fx.exec(QStringLiteral("ALTER TABLE LogEvent RENAME TO LogEventAway"));
    c->BeginTrans();
    c->Execute(QStringLiteral("insert into Invoice (InvNomer) values ('before')"));
    Module1::Writelog(QStringLiteral("Invoice"), QStringLiteral("before"), QStringLiteral("created "));
    // The save goes on after the failed log row; the server would refuse every
    // further statement of an aborted transaction.
    c->Execute(QStringLiteral("insert into Invoice (InvNomer) values ('after')"));
    c->CommitTrans();
    fx.exec(QStringLiteral("ALTER TABLE LogEventAway RENAME TO LogEvent"));

    QCOMPARE(boxes.requests().size(), 1);
    // Both 'before' and 'after' must be there: the failed log row took neither the earlier insert
    // nor the later one with it.
    QCOMPARE(fx.count(QStringLiteral("Invoice")), 2);

    // A successful row inside the transaction is kept with it.
    c->BeginTrans();
    Module1::Writelog(QStringLiteral("Invoice"), QStringLiteral("in"), QStringLiteral("created "));
    c->CommitTrans();
    // One row, from the second call; the failed first call left nothing behind to be written
    // later.
    QCOMPARE(fx.count(QStringLiteral("LogEvent")), 1);
}

// A save writes its log row inside its transaction (writeLogRow). A row
// that cannot be written (a user name longer than the log's column, a row
// the database refuses) is undone alone: the save's other rows are kept,
// and the "Writelog" box comes once the save is committed, when the
// transaction holds nothing more; a save rolled back for its own reasons
// shows no such box.
void tst_EventLog::failedRowOfASaveShownAfterItsCommit_data()
{
    QTest::addColumn<QString>("userName");
    QTest::addColumn<bool>("refuseRows");
    QTest::addColumn<bool>("commit");
    // The 101-character name makes the insert fail by itself, so this row needs no trigger.
    QTest::newRow("a name longer than the log holds") << QString(101, u'n') << false << true;
    QTest::newRow("the database refuses the row") << "Mary" << true << true;
    // The same failing name without a commit: no invoice, no log row and no box may remain.
    QTest::newRow("the save rolled back") << QString(101, u'n') << false << false;
}

void tst_EventLog::failedRowOfASaveShownAfterItsCommit()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, userName);
    QFETCH(bool, refuseRows);
    QFETCH(bool, commit);
    SharedConnectionFixture fx(engine);
    ado::ConnectionPtr c = fx.db.connection();
    // The trigger lets inserts into LogEvent fail while Invoice stays writable. PostgreSQL needs a
    // separate function for it; SQLite takes the RAISE in the trigger body.
    if (refuseRows && fx.isServer())
        fx.script(QStringLiteral("CREATE OR REPLACE FUNCTION refuse_row() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                                 "'refused by the test'; END $$ LANGUAGE plpgsql;\n"
                                 "CREATE TRIGGER refuse BEFORE INSERT ON LogEvent FOR EACH ROW EXECUTE FUNCTION refuse_row();"));
    else if (refuseRows)
        fx.script(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON LogEvent BEGIN "
                                 "SELECT RAISE(ABORT, 'refused by the test'); END;"));
    Module1::CurrentUserName = userName;
    Module1::CurrentUserKey = 3;
    QList<Dialogs::Request> boxes;
    QList<int> depths; // the transactions open while each box showed
    // A responder of its own is used because the transaction depth has to be read at the moment
    // the box is asked for; afterwards it would be too late to tell whether the box came inside
    // the save.
    Dialogs::setResponder([&](const Dialogs::Request &r) {
        boxes << r;
        depths << c->transactionDepth();
        return Dialogs::Answer{Dialogs::Ok, {}, {}};
    });
    {
        // The inner block ends the save: leaving it without commit() rolls the transaction back,
        // which the third data row relies on.
        ado::Transaction save(*c);
        c->Execute(QStringLiteral("insert into Invoice (InvNomer) values ('before')"));
        Module1::writeLogRow(QStringLiteral("Invoice"), QStringLiteral("before"), QStringLiteral("created "));
        // The save goes on; a server would refuse every further statement
        // of a transaction whose statement failed outside a savepoint.
        c->Execute(QStringLiteral("insert into Invoice (InvNomer) values ('after')"));
        // The log row has already failed here, but its box must wait while the transaction is
        // open.
        QVERIFY(boxes.isEmpty());
        if (commit)
            save.commit();
    }
    // The responder refers to locals of this function, so it is taken out before they go.
    Dialogs::setResponder({});
    QCOMPARE(fx.count(QStringLiteral("LogEvent")), 0);
    QCOMPARE(fx.count(QStringLiteral("Invoice")), commit ? 2 : 0);
    QCOMPARE(boxes.size(), commit ? 1 : 0);
    if (commit) {
        QCOMPARE(boxes.first().title, QStringLiteral("Writelog"));
        QCOMPARE(boxes.first().icon, int(Dialogs::Information));
        QVERIFY(!boxes.first().text.isEmpty());
        // One entry of 0 means the single box appeared with no transaction open.
        QCOMPARE(depths, QList<int>{0});
    }
    // The next save's row is written as ever.
    Module1::CurrentUserName = QStringLiteral("Mary");
    // PostgreSQL wants the table name when dropping a trigger, SQLite does not take one. Without
    // the drop the next row would be refused as well.
    if (refuseRows)
        fx.script(fx.isServer() ? QStringLiteral("DROP TRIGGER refuse ON LogEvent") : QStringLiteral("DROP TRIGGER refuse"));
    ado::Transaction next(*c);
    Module1::writeLogRow(QStringLiteral("Invoice"), QStringLiteral("next"), QStringLiteral("created "));
    next.commit();
    // Exactly one row: the new one is written, and the earlier failed one is not tried again.
    QCOMPARE(fx.count(QStringLiteral("LogEvent")), 1);
}

TRO_TEST_MAIN(tst_EventLog)
#include "tst_eventlog.moc"
