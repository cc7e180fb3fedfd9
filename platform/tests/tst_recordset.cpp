/*
 * Exercises Recordset through Qt Test: navigation, batched and immediate writes, cancelling,
 * cloning, filtering, sorting and recordsets built without a database. A database test typically
 * makes a fresh TestDatabase, fills InvoiceDetail with makeLines, opens it with openLines and then
 * edits through the Recordset. What reached the database is judged apart from the Recordset's own
 * cells, by countRows or a second Recordset, in some tests over a second connection. Many expected
 * values follow from makeLines' formula, so a change to it shifts results across the tests. The
 * tests share no state beyond the engine rows added in initTestCase_data.
 */
#include "platform/ado/Recordset.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestMain.h"

#include <QtTest>

using namespace ado;
using TestSupport::TestDatabase;

namespace {

void makeLines(const TestDatabase &db, int rows = 5)
{
    // The unique index on InvNomer and LineNo is part of the test data:
    // failingBatchLeavesDatabaseAsItWas depends on it to make an insert fail, and other tests must
    // pick an unused LineNo when they add to "A1".
    db.exec(db.ddl(QStringLiteral(
        "CREATE TABLE InvoiceDetail (InvDetKey {key}, InvNomer {text} NOT NULL, ProductName {text}, "
        "Quantity {double}, LineNo {int}, DateEdit {date}, Pic {blob});"
        "CREATE UNIQUE INDEX InvoiceDetail_Line ON InvoiceDetail (InvNomer, LineNo);")));
    for (int i = 1; i <= rows; ++i)
        db.connection()->Execute(QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, ProductName, Quantity, LineNo, DateEdit) "
                                                "VALUES (?, ?, ?, ?, ?)"),
                                 {QStringLiteral("A1"), QStringLiteral("Item %1").arg(i), i * 1.5, i,
                                  QDateTime(QDate(2024, 3, i), QTime(10, 0))});
}

// The default query orders by LineNo, so position n holds line n when the table comes straight
// from makeLines; tests that use setAbsolutePosition or MoveLast count on that. The default lock
// keeps edits in memory until UpdateBatch, so a test of immediate writes has to pass
// adLockOptimistic.
RecordsetPtr openLines(const ConnectionPtr &c, int lock = adLockBatchOptimistic,
                       const QString &sql = QStringLiteral("select * from InvoiceDetail order by LineNo"))
{
    auto rs = Recordset::create();
    rs->Open(sql, c, adOpenStatic, lock);
    return rs;
}

// Counts with SQL on the given connection, so edits still pending in a Recordset do not show. The
// condition is pasted into the statement as it is: pass fixed text here, and bind variable values
// through a query with parameters instead.
int countRows(const ConnectionPtr &c, const QString &where = QStringLiteral("1=1"))
{
    return c->scalar(QStringLiteral("select count(*) from InvoiceDetail where ") + where).toInt();
}

// Walks the rows in the cursor's current sort and filter, and leaves the cursor at EOF, so a
// caller must move before it reads a value again. A Null comes out as an empty string, the same as
// an empty text.
QStringList column(Recordset &rs, const QString &name)
{
    QStringList out;
    for (rs.MoveFirst(); !rs.EOF_(); rs.MoveNext())
        out << rs.value(name).toString();
    return out;
}

}

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// is not a test itself: it fills the table from which the slot of the same name without the suffix
// fetches its arguments, once per row.
class tst_Recordset : public QObject
{
    Q_OBJECT
private slots:
    // Data added here is global: Qt Test repeats the test functions for each of these rows, and
    // multiplies them with a test's own _data rows. Tests that never fetch the engine, such as
    // fabricatedRecordset, are repeated as well.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void fieldsAndValues();
    void navigation();
    void batchReachesDatabaseOnlyAtUpdateBatch();
    void failingBatchLeavesDatabaseAsItWas();
    void deletedRowsLeaveNavigationAtOnce();
    void cloneSeesRowsAddedThroughOriginal();
    void optimisticUpdateWritesAtOnce();
    void disconnectedEditing();
    void cancelBatchAndCancelUpdate();
    void hostileTextStaysText_data();
    void hostileTextStaysText();
    void textsOfEveryLengthReadBack_data();
    void textsOfEveryLengthReadBack();
    void batchRowsFillingDifferentColumns();
    void largeResultReadsBackEveryRow();
    void filterSortFind_data();
    void filterSortFind();
    void joinedSelectUpdatesEachTable();
    void fabricatedRecordset();
    void readOnlyRefusesEdits();
    void appendRowConvertsEachValue_data();
    void appendRowConvertsEachValue();
    void appendRowRefusesWrongCount();
    void appendRowReachesDatabase();
    void cancelUpdateRestoresOnlyEditedCells();
};

void tst_Recordset::fieldsAndValues()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestDatabase db(engine);
    makeLines(db, 1);
    ConnectionPtr c = db.connection();
    // The second row is the counterpart of the first: Quantity is missing and ProductName is empty
    // but not Null, while Pic has bytes. The length 7 has to be given because the bytes begin with
    // a zero, at which a plain C string would end.
    c->Execute(QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, ProductName, LineNo, Pic) VALUES ('B', '', 9, ?)"),
               {QByteArray("\x00\x01\xff\x89PNG", 7)});
    auto rs = Recordset::create();
    // Mixes plain columns with a renamed one and a computed one, so that names and types are also
    // checked where no table column of that name exists. LineNo 9 sorts after 1, which puts the
    // makeLines row first.
    rs->Open(QStringLiteral("select InvDetKey, ProductName, Quantity AS Qty, LineNo, DateEdit, Pic, "
                            "count(*) over () AS RowsInAll from InvoiceDetail order by LineNo"),
             c, adOpenStatic, adLockReadOnly);
    QCOMPARE(rs->RecordCount(), 2);
    // Names come back spelled as the query and schema spell them, looked up ignoring case.
    QStringList names;
    for (int i = 0; i < rs->fieldCount(); ++i)
        names << rs->fieldName(i);
    QCOMPARE(names, QStringList({"InvDetKey", "ProductName", "Qty", "LineNo", "DateEdit", "Pic", "RowsInAll"}));
    // An unknown name gives -1 here, whereas value() with an unknown name throws, as the last
    // check of this test shows.
    QCOMPARE(rs->fieldIndex(u"productname"), 1);
    QCOMPARE(rs->fieldIndex(u"nosuch"), -1);
    QCOMPARE(rs->Fields(QStringLiteral("INVDETKEY")).Type(), int(adInteger));
    QCOMPARE(rs->Fields(QStringLiteral("Qty")).Type(), int(adDouble));
    QCOMPARE(rs->Fields(QStringLiteral("ProductName")).Type(), int(adVarWChar));
    QCOMPARE(rs->Fields(QStringLiteral("DateEdit")).Type(), int(adDate));
    QCOMPARE(rs->Fields(QStringLiteral("Pic")).Type(), int(adLongVarBinary));
    QCOMPARE(rs->Fields(QStringLiteral("RowsInAll")).Type(), int(adInteger));
    QCOMPARE(rs->value(u"Qty").toDouble(), 1.5);
    QCOMPARE(rs->value(u"DateEdit").toDateTime(), QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
    QVERIFY(!rs->value(u"Pic").isValid()); // Null
    rs->MoveNext();
    QVERIFY(!rs->value(u"Qty").isValid());                     // Null …
    QVERIFY(rs->value(u"ProductName").isValid());              // … is not an empty text
    QCOMPARE(rs->value(u"ProductName").toString(), QString());
    QCOMPARE(rs->value(u"Pic").toByteArray(), QByteArray("\x00\x01\xff\x89PNG", 7));
    // GetChunk goes on from where the previous call stopped, even though Fields() is called anew:
    // the first call takes 3 of the 7 bytes, and the second asks for 10 and gets the remaining 4.
    QCOMPARE(rs->Fields(QStringLiteral("Pic")).GetChunk(3), QByteArray("\x00\x01\xff", 3));
    QCOMPARE(rs->Fields(QStringLiteral("Pic")).GetChunk(10), QByteArray("\x89PNG"));
    QVERIFY_THROWS_EXCEPTION(ado::Error, rs->value(u"NoSuchField"));
}

void tst_Recordset::navigation()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestDatabase db(engine);
    makeLines(db);
    auto rs = openLines(db.connection());
    // Open leaves the cursor on the first row, which is why tests can call setValue straight after
    // openLines. Positions count from 1.
    QVERIFY(!rs->BOF() && !rs->EOF_());
    QCOMPARE(rs->AbsolutePosition(), 1);
    rs->MoveLast();
    QCOMPARE(rs->value(u"LineNo").toInt(), 5);
    rs->MoveNext();
    QVERIFY(rs->EOF_());
    QCOMPARE(rs->AbsolutePosition(), qsizetype(adPosEOF));
    // One step past the last row is allowed and gives EOF; another step from there throws, and so
    // does reading a value while no row is current.
    QVERIFY_THROWS_EXCEPTION(ado::Error, rs->MoveNext());
    QVERIFY_THROWS_EXCEPTION(ado::Error, rs->value(0));
    rs->setAbsolutePosition(3);
    const QVariant mark = rs->Bookmark();
    rs->MoveFirst();
    rs->MovePrevious();
    QVERIFY(rs->BOF());
    rs->setBookmark(mark);
    QCOMPARE(rs->value(u"LineNo").toInt(), 3);
    rs->Move(-2);
    QCOMPARE(rs->value(u"LineNo").toInt(), 1);

    // An impossible condition gives no rows but still the full list of 7 columns. With no rows,
    // BOF and EOF hold together.
    auto empty = openLines(db.connection(), adLockBatchOptimistic, QStringLiteral("select * from InvoiceDetail where 1=0"));
    QVERIFY(empty->BOF() && empty->EOF_());
    QCOMPARE(empty->RecordCount(), 0);
    QCOMPARE(empty->fieldCount(), 7);
}

void tst_Recordset::batchReachesDatabaseOnlyAtUpdateBatch()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestDatabase db(engine);
    makeLines(db);
    // The second connection is the witness: it sees what has reached the database, not what the
    // Recordset or its own connection still holds back.
    ConnectionPtr other = db.openAnother();
    auto rs = openLines(db.connection());
    rs->setAbsolutePosition(2);
    rs->setValue(u"Quantity", 42);
    // Under the batch lock Update just ends the edit of this row and leaves it pending. It does
    // not write.
    rs->Update();
    rs->AddNew();
    rs->setValue(u"InvNomer", QStringLiteral("A1"));
    rs->setValue(u"LineNo", 6);
    rs->setValue(u"ProductName", QStringLiteral("new"));
    rs->Update();
    // The key comes from the engine when the row is inserted, so until the batch is written it
    // reads as Null.
    QVERIFY(!rs->value(u"InvDetKey").isValid());
    rs->MoveFirst();
    rs->Delete();
    rs->MoveNext();

    // One changed, one new and one deleted row are now pending, yet the database still has its
    // five lines with the old quantity.
    QCOMPARE(countRows(other), 5);
    QCOMPARE(countRows(other, QStringLiteral("Quantity = 42")), 0);
    rs->UpdateBatch();
    // The total is 5 again after the batch, 5 - 1 deleted + 1 inserted, so the count alone proves
    // nothing; the two conditions that follow show that the update and the delete did arrive.
    QCOMPARE(countRows(other), 5);
    QCOMPARE(countRows(other, QStringLiteral("Quantity = 42 AND LineNo = 2")), 1);
    QCOMPARE(countRows(other, QStringLiteral("LineNo = 1")), 0);
    // The new row carries the key the engine gave it.
    rs->MoveFirst();
    // Find searches forward from the current row, hence the MoveFirst before it.
    rs->Find(QStringLiteral("LineNo = 6"));
    QVERIFY(!rs->EOF_());
    const QVariant key = rs->value(u"InvDetKey");
    QVERIFY(key.isValid());
    // Looking the row up by that key over the other connection shows that the key belongs to this
    // very row and is not merely some number.
    QCOMPARE(other->scalar(QStringLiteral("select ProductName from InvoiceDetail where InvDetKey = ?"), {key}).toString(),
             QStringLiteral("new"));
    QVERIFY(!rs->hasPendingChanges());
    // A second batch has nothing to write.
    rs->UpdateBatch();
    QCOMPARE(countRows(other), 5);
}

void tst_Recordset::failingBatchLeavesDatabaseAsItWas()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestDatabase db(engine);
    makeLines(db);
    ConnectionPtr other = db.openAnother();
    auto rs = openLines(db.connection());
    rs->setValue(u"ProductName", QStringLiteral("changed"));      // row 1 updated
    // AddNew is called while row 1 is still being edited. That ends the edit as Update would, and
    // the change to row 1 joins the batch; the last check of this test finds it in the database.
    rs->AddNew();                                                 // a good new row
    rs->setValue(u"InvNomer", QStringLiteral("A1"));
    rs->setValue(u"LineNo", 7);
    rs->AddNew();                                                 // a row that breaks the unique index
    rs->setValue(u"InvNomer", QStringLiteral("A1"));
    rs->setValue(u"LineNo", 3);
    rs->Update();
    // The update and the first insert would succeed on their own. The third row repeats A1 / 3, so
    // the whole batch has to be undone, and the other connection must still see five lines and no
    // 'changed'.
    QVERIFY_THROWS_EXCEPTION(ado::Error, rs->UpdateBatch());
    QVERIFY(!db.connection()->Errors().isEmpty());
    QCOMPARE(countRows(other), 5);
    QCOMPARE(countRows(other, QStringLiteral("ProductName = 'changed'")), 0);
    // The pending rows are still there to correct, and their keys were not kept.
    QVERIFY(rs->hasPendingChanges());
    rs->MoveFirst();
    rs->Find(QStringLiteral("LineNo = 7"));
    QVERIFY(!rs->EOF_());
    QVERIFY(!rs->value(u"InvDetKey").isValid());
    // The new rows stand at the end in the order they were added, so the one after LineNo 7 is the
    // row that was refused. Giving it LineNo 8 removes the conflict, and the same batch can be
    // sent again.
    rs->MoveNext();
    rs->setValue(u"LineNo", 8);
    rs->UpdateBatch();
    // The errors of the failed attempt must be gone after a batch that succeeds. The count is then
    // 5 lines plus the 2 new ones.
    QVERIFY(db.connection()->Errors().isEmpty());
    QCOMPARE(countRows(other), 7);
    QCOMPARE(countRows(other, QStringLiteral("ProductName = 'changed'")), 1);
}

void tst_Recordset::deletedRowsLeaveNavigationAtOnce()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestDatabase db(engine);
    makeLines(db);
    auto rs = openLines(db.connection());
    // Taken before the delete, so the checks show that the clone shares the rows and follows later
    // changes, while its cursor is its own.
    auto clone = rs->Clone();
    rs->setAbsolutePosition(2);
    rs->Delete();
    QCOMPARE(rs->RecordCount(), 4);
    QCOMPARE(clone->RecordCount(), 4);
    rs->MoveNext(); // onto the row after the deleted one
    QCOMPARE(rs->value(u"LineNo").toInt(), 3);
    QCOMPARE(column(*rs, QStringLiteral("LineNo")), QStringList({"1", "3", "4", "5"}));
    QCOMPARE(column(*clone, QStringLiteral("LineNo")), QStringList({"1", "3", "4", "5"}));
    // Deleting every row in a loop visits each once.
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext())
        rs->Delete();
    QCOMPARE(rs->RecordCount(), 0);
    // The recordset is empty while the database still has its 5 lines: under the batch lock the
    // deletes wait for UpdateBatch as well.
    QCOMPARE(countRows(db.connection()), 5);
    rs->UpdateBatch();
    QCOMPARE(countRows(db.connection()), 0);
}

void tst_Recordset::cloneSeesRowsAddedThroughOriginal()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestDatabase db(engine);
    makeLines(db, 3);
    auto rs = openLines(db.connection());
    auto clone = rs->Clone();
    rs->AddNew();
    rs->setValue(u"InvNomer", QStringLiteral("A1"));
    rs->setValue(u"LineNo", 4);
    rs->Update();
    // The new row is visible in the clone after Update, before anything is written to the
    // database.
    QCOMPARE(clone->RecordCount(), 4);
    clone->MoveLast();
    QCOMPARE(clone->value(u"LineNo").toInt(), 4);
    // Values written through the clone show in the original.
    clone->setValue(u"ProductName", QStringLiteral("via clone"));
    clone->Update();
    // The original still stands on the row it added, so it reads the clone's text without moving.
    // The UpdateBatch that follows goes through the original and writes the edit made through the
    // clone.
    QCOMPARE(rs->value(u"ProductName").toString(), QStringLiteral("via clone"));
    rs->UpdateBatch();
    QCOMPARE(countRows(db.connection(), QStringLiteral("ProductName = 'via clone'")), 1);
}

void tst_Recordset::optimisticUpdateWritesAtOnce()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestDatabase db(engine);
    makeLines(db, 2);
    ConnectionPtr other = db.openAnother();
    // With this lock there is no batch: Update, Delete and moving off an edited row each go to the
    // database directly, which the second connection confirms after each step.
    auto rs = openLines(db.connection(), adLockOptimistic);
    rs->setValue(u"Quantity", 7);
    rs->MoveNext(); // moving off an edited row writes it
    QCOMPARE(countRows(other, QStringLiteral("Quantity = 7")), 1);
    rs->AddNew();
    rs->setValue(u"InvNomer", QStringLiteral("B"));
    rs->setValue(u"LineNo", 1);
    rs->Update();
    // The key is there right after Update because the insert has already happened; compare
    // batchReachesDatabaseOnlyAtUpdateBatch, where it stays Null until the batch is written.
    QVERIFY(rs->value(u"InvDetKey").isValid());
    QCOMPARE(countRows(other), 3);
    rs->Delete();
    QCOMPARE(countRows(other), 2);
    // A row that someone else deleted cannot be located.
    rs->MoveFirst();
    other->Execute(QStringLiteral("DELETE FROM InvoiceDetail WHERE LineNo = 1 AND InvNomer = 'A1'"));
    rs->setValue(u"Quantity", 9);
    QVERIFY_THROWS_EXCEPTION(ado::Error, rs->Update());
}

void tst_Recordset::disconnectedEditing()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestDatabase db(engine);
    makeLines(db, 3);
    auto rs = openLines(db.connection());
    // Taking the connection away keeps the rows and leaves them editable, including new rows.
    rs->setActiveConnection(nullptr);
    rs->MoveLast();
    rs->setValue(u"ProductName", QStringLiteral("edited offline"));
    rs->AddNew();
    rs->setValue(u"InvNomer", QStringLiteral("A1"));
    rs->setValue(u"LineNo", 4);
    // Text put into a date field is converted on assignment and read month first: 12/31/2024
    // becomes 31 December 2024 at midnight, as checked below.
    rs->setValue(u"DateEdit", QStringLiteral("12/31/2024"));
    // Without a connection UpdateBatch throws but must not drop the pending edits, because the
    // same batch is sent again once the connection is back.
    QVERIFY_THROWS_EXCEPTION(ado::Error, rs->UpdateBatch());
    rs->setActiveConnection(db.connection());
    rs->UpdateBatch();
    QCOMPARE(countRows(db.connection()), 4);
    auto check = openLines(db.connection(), adLockReadOnly);
    check->MoveLast();
    QCOMPARE(check->value(u"DateEdit").toDateTime(), QDateTime(QDate(2024, 12, 31), QTime(0, 0)));
    check->MovePrevious();
    QCOMPARE(check->value(u"ProductName").toString(), QStringLiteral("edited offline"));
}

void tst_Recordset::cancelBatchAndCancelUpdate()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestDatabase db(engine);
    makeLines(db, 3);
    auto rs = openLines(db.connection());
    rs->setValue(u"ProductName", QStringLiteral("x"));
    rs->CancelUpdate();
    QCOMPARE(rs->value(u"ProductName").toString(), QStringLiteral("Item 1"));
    QVERIFY(!rs->hasPendingChanges());
    rs->AddNew();
    // Cancelling an AddNew removes the new row altogether, whereas cancelling an edit of an
    // existing row brings its old values back.
    rs->CancelUpdate();
    QCOMPARE(rs->RecordCount(), 3);
    rs->MoveFirst();
    // Builds one pending change of each kind, an update, a delete and a new row still being
    // edited, so that CancelBatch has to undo them together. The last new row has no LineNo and
    // was never ended by Update.
    rs->setValue(u"ProductName", QStringLiteral("y"));
    rs->MoveNext();
    rs->Delete();
    rs->AddNew();
    rs->setValue(u"InvNomer", QStringLiteral("Z"));
    rs->CancelBatch();
    QCOMPARE(column(*rs, QStringLiteral("ProductName")), QStringList({"Item 1", "Item 2", "Item 3"}));
    // Nothing may be left to write after CancelBatch. A leftover delete or insert would show in
    // the count of 3.
    rs->UpdateBatch();
    QCOMPARE(countRows(db.connection()), 3);
}

void tst_Recordset::hostileTextStaysText_data()
{
    QTest::addColumn<QString>("text");
    // Each text contains something that means more than itself in SQL or in filter syntax: quotes,
    // comment marks, statement separators, parameter marks, a date between # signs, brackets or a
    // backslash. The text also serves as the name of its row in the test log.
    const QStringList texts = {"it's", "x'; DELETE FROM InvoiceDetail; --", "a\"b", "-- c", "; DROP TABLE InvoiceDetail",
                               "?", "$1", "#01/02/2024#", "[SELECT 1]. AS x", "back\\slash"};
    for (const QString &t : texts)
        QTest::newRow(qPrintable(t)) << t;
}

void tst_Recordset::hostileTextStaysText()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, text);
    TestDatabase db(engine);
    makeLines(db, 2);
    auto rs = openLines(db.connection());
    rs->setValue(u"ProductName", text);
    rs->AddNew();
    rs->setValue(u"InvNomer", text);
    rs->setValue(u"LineNo", 3);
    rs->UpdateBatch();
    // Two lines plus the new one. Had part of a text been run as a statement, the rows or the
    // table would be missing here.
    QCOMPARE(countRows(db.connection()), 3);
    auto back = Recordset::create();
    back->Open(QStringLiteral("select ProductName, InvNomer from InvoiceDetail where ProductName = ? or InvNomer = ? order by LineNo"),
               db.connection(), adOpenStatic, adLockReadOnly, {text, text});
    QCOMPARE(back->RecordCount(), 2);
    QCOMPARE(back->value(u"ProductName").toString(), text);
    back->MoveNext();
    QCOMPARE(back->value(u"InvNomer").toString(), text);
}

// Short texts are kept in the cell itself, longer ones apart: every length
// around the boundary (in bytes of UTF-8) reads back as written, an empty
// text stays empty and not Null.
void tst_Recordset::textsOfEveryLengthReadBack_data()
{
    // The column holds a QVariant and not a QString, because an invalid variant can stand for Null
    // and so differ from an empty text.
    QTest::addColumn<QVariant>("text");
    QTest::newRow("null") << QVariant();
    QTest::newRow("empty") << QVariant(QString());
    QTest::newRow("one byte") << QVariant(QStringLiteral("a"));
    QTest::newRow("seven bytes") << QVariant(QStringLiteral("1234567"));
    QTest::newRow("eight bytes") << QVariant(QStringLiteral("12345678"));
    QTest::newRow("nine bytes") << QVariant(QStringLiteral("123456789"));
    // Letters and bytes part ways from here on: four letters of two bytes make 8, three of three
    // bytes make 9. A length taken in letters would put both on the wrong side of the boundary.
    QTest::newRow("eight bytes of four letters") << QVariant(QStringLiteral("\u00e4\u00f6\u00fc\u00df"));
    QTest::newRow("nine bytes of three letters") << QVariant(QStringLiteral("\u20ac\u20ac\u20ac"));
    QTest::newRow("trailing blanks") << QVariant(QStringLiteral("ab      "));
    QTest::newRow("long") << QVariant(QStringLiteral("A description longer than any cell").repeated(3));
    QTest::newRow("long, one letter beyond ASCII at the end") << QVariant(QStringLiteral("Plain letters then \u00e9"));
    // Six letters but seven bytes, as the last letter takes two.
    QTest::newRow("short, one letter beyond ASCII at the end") << QVariant(QStringLiteral("abcde\u00fc"));
    // Each of these signs takes four bytes in UTF-8 and two QChars in a QString, so neither count
    // equals the number of letters seen.
    QTest::newRow("long, letters of four bytes") << QVariant(QStringLiteral("Box \U0001F4E6 of \U0001F4E6"));
}

void tst_Recordset::textsOfEveryLengthReadBack()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QVariant, text);
    TestDatabase db(engine);
    makeLines(db, 0);
    // Neighbours on both sides of the boundary, two short and one long, written before the text
    // under test. Damage to them would show in the loop at the end.
    const QStringList others = {QStringLiteral("zz"), QStringLiteral("0"), QStringLiteral("middle text here")};
    int line = 0;
    for (const QString &o : others)
        db.connection()->Execute(QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, ProductName, LineNo) VALUES ('A1', ?, ?)"),
                                 {o, ++line});
    // An invalid variant stays Null. A null QString is replaced by an empty one that is not null,
    // so that the "empty" row asks for an empty text to be stored and not for Null.
    const QVariant stored = text.isValid() ? QVariant(text.toString().isNull() ? QStringLiteral("") : text.toString()) : QVariant();
    db.connection()->Execute(QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, ProductName, LineNo) VALUES ('A1', ?, ?)"),
                             {stored, ++line});
    auto rs = openLines(db.connection(), adLockReadOnly);
    rs->MoveLast();
    const QVariant back = rs->value(u"ProductName");
    QCOMPARE(back.isValid(), text.isValid());
    if (text.isValid()) {
        QCOMPARE(back.toString(), text.toString());
        // QString treats a null and an empty string as equal, so the comparison above cannot tell
        // them apart and this needs a check of its own.
        QVERIFY(!back.toString().isNull());
    }
    // The other rows are untouched by their neighbour.
    rs->MoveFirst();
    for (const QString &o : others) {
        QCOMPARE(rs->value(u"ProductName").toString(), o);
        rs->MoveNext();
    }
}

// A result large enough that its cells, texts and row lists outgrow the
// small blocks and move to large pieces of memory: every value of every row
// reads back, after sorting and filtering too, and a second open after
// closing the first reads the same.
void tst_Recordset::largeResultReadsBackEveryRow()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestDatabase db(engine);
    constexpr int kRows = 300000;
    // Rows are computed from i and need no table. N is Null for multiples of 7 and otherwise i %
    // 100: 14 gives Null, 15 gives 15, 107 gives 7.
    const QString select = QStringLiteral(
        "SELECT i AS K, 'Item number ' || i AS Name, i * 0.25 AS Qty, CASE WHEN i % 7 = 0 THEN NULL ELSE i % 100 END AS N");
    // The two branches differ just in how they count from 1 to kRows. arg() applies to the literal
    // that holds %1 and not to the joined string, so the % operators in the select part stay out
    // of its reach.
    const QString sql = db.isServer()
        ? select + QStringLiteral(" FROM generate_series(1, %1) AS g(i) ORDER BY i").arg(kRows)
        : QStringLiteral("WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM g WHERE i < %1) ").arg(kRows)
              + select + QStringLiteral(" FROM g ORDER BY i");
    // The first row (in the cursor's order) whose values are not those of key i, or 0.
    const auto firstWrong = [](Recordset &rs, int step) {
        // Ascending order starts at key 1, descending at kRows, and step moves the expected key
        // along with the cursor.
        qint64 expected = step > 0 ? 1 : kRows;
        for (rs.MoveFirst(); !rs.EOF_(); rs.MoveNext(), expected += step) {
            const qint64 i = rs.value(0).toLongLong();
            const QVariant n = rs.value(3);
            // Comparing doubles with != is right here: multiples of 0.25 of this size are exact in
            // binary, so no rounding can creep in.
            if (i != expected || rs.value(1).toString() != QStringLiteral("Item number %1").arg(i)
                || rs.value(2).toDouble() != double(i) * 0.25 || n.isValid() != (i % 7 != 0)
                || (n.isValid() && n.toLongLong() != i % 100))
                return expected;
        }
        // Also catches a wrong number of rows. After a full walk the expected key stands one step
        // beyond the end, 300001 going up or 0 going down; any other value means the rows stopped
        // early or ran over.
        return expected == (step > 0 ? kRows + 1 : 0) ? qint64(0) : expected;
    };
    for (int round = 0; round < 2; ++round) {
        Recordset rs;
        rs.Open(sql, db.connection(), adOpenStatic, adLockReadOnly);
        QCOMPARE(rs.RecordCount(), qsizetype(kRows));
        QCOMPARE(firstWrong(rs, 1), qint64(0));
        rs.setSort(QStringLiteral("K DESC"));
        QCOMPARE(firstWrong(rs, -1), qint64(0));
        // Every seventh row has no N: the filter keeps the others, in order.
        rs.setSort(QString());
        // In a filter, "<> Null" selects the rows that have a value. The sort was cleared just
        // before, so the rows are expected in the order of the query again.
        rs.setFilter(QStringLiteral("N <> Null"));
        qsizetype kept = 0;
        qint64 previous = 0;
        bool inOrder = true;
        for (rs.MoveFirst(); !rs.EOF_(); rs.MoveNext(), ++kept) {
            const qint64 i = rs.value(0).toLongLong();
            // Gathered into one flag and checked once after the loop, instead of a check macro for
            // each of the many rows.
            inOrder = inOrder && i > previous && i % 7 != 0;
            previous = i;
        }
        QVERIFY(inOrder);
        // 300000 / 7 is 42857 in whole numbers, so 257143 rows remain.
        QCOMPARE(kept, qsizetype(kRows - kRows / 7));
        // Closing at the end of the first round lets the second one open on the same connection
        // after the memory of the first was given up.
        rs.Close();
    }
}

// One batch of new rows that fill different columns: each row is written
// with its own columns, the others left to their defaults (Null).
void tst_Recordset::batchRowsFillingDifferentColumns()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestDatabase db(engine);
    makeLines(db, 0);
    auto rs = openLines(db.connection());
    // Each entry is ProductName, Quantity and LineNo, where an invalid variant means that the
    // field is not touched. Neighbouring rows differ in which columns they fill, so a statement
    // prepared for one row does not fit the next.
    const QList<QVariantList> rows = {
        {QStringLiteral("named"), QVariant(), 1},
        {QVariant(), 2.5, 2},
        {QStringLiteral("both"), 4.0, 3},
        {QVariant(), QVariant(), 4},
        {QStringLiteral("named again"), QVariant(), 5},
    };
    for (const QVariantList &r : rows) {
        // No Update is called in this loop: the next AddNew ends the row before it, and
        // UpdateBatch ends the last one.
        rs->AddNew();
        rs->setValue(u"InvNomer", QStringLiteral("B7"));
        // The field is skipped rather than set to Null, since a column never set is the case under
        // test.
        if (r[0].isValid())
            rs->setValue(u"ProductName", r[0]);
        if (r[1].isValid())
            rs->setValue(u"Quantity", r[1]);
        rs->setValue(u"LineNo", r[2]);
    }
    rs->UpdateBatch();
    // A set, so that a key given to two rows shrinks it. Missing keys would all read as 0 and
    // shrink it too.
    QSet<int> keys;
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext())
        keys.insert(rs->value(u"InvDetKey").toInt());
    QCOMPARE(keys.size(), int(rows.size()));
    auto back = Recordset::create();
    back->Open(QStringLiteral("select ProductName, Quantity, LineNo, InvDetKey from InvoiceDetail order by LineNo"),
               db.connection(), adOpenStatic, adLockReadOnly);
    QCOMPARE(back->RecordCount(), qsizetype(rows.size()));
    for (const QVariantList &r : rows) {
        QCOMPARE(back->value(u"ProductName").isValid(), r[0].isValid());
        QCOMPARE(back->value(u"ProductName").toString(), r[0].toString());
        QCOMPARE(back->value(u"Quantity").isValid(), r[1].isValid());
        QCOMPARE(back->value(u"Quantity").toDouble(), r[1].toDouble());
        // The keys handed back to the recordset must be the ones stored in the table.
        QVERIFY(keys.contains(back->value(u"InvDetKey").toInt()));
        back->MoveNext();
    }
}

void tst_Recordset::filterSortFind_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QString>("lines");
    const struct { const char *name, *filter, *sort, *lines; } cases[] = {
        {"number", "LineNo > 2", "", "3,4,5"},
        {"and/or", "LineNo = 1 OR LineNo >= 4 AND Quantity < 7", "", "1,4"},
        {"like stars", "ProductName Like '*em 3*'", "", "3"},
        {"like percent ignores case", "productname LIKE 'ITEM%'", "LineNo DESC", "5,4,3,2,1"},
        {"text ignores case", "ProductName = 'item 2'", "", "2"},
        {"date", "DateEdit >= #03/04/2024#", "", "4,5"},
        {"quoted date", "DateEdit < '03/03/2024'", "", "1,2"},
        {"null", "Pic = Null", "Quantity DESC", "5,4,3,2,1"},
        {"not null", "Pic <> Null", "", ""},
        {"parentheses", "(LineNo = 1 OR LineNo = 2) AND ProductName <> 'Item 1'", "", "2"},
        {"grid form", " LineNo=4", "", "4"},
        {"sort only", "", "ProductName DESC, LineNo", "5,4,3,2,1"},
    };
    for (const auto &c : cases)
        QTest::newRow(c.name) << c.filter << c.sort << c.lines;
}

void tst_Recordset::filterSortFind()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, filter);
    QFETCH(QString, sort);
    QFETCH(QString, lines);
    TestDatabase db(engine);
    makeLines(db);
    auto rs = openLines(db.connection());
    rs->setSort(sort);
    rs->setFilter(filter);
    // Sort must return the text as it was given, even after a filter was set.
    QCOMPARE(rs->Sort(), sort);
    QCOMPARE(column(*rs, QStringLiteral("LineNo")).join(u','), lines);
    // Find reaches the first of the same rows from the start of the unfiltered set.
    if (!filter.isEmpty() && !filter.contains(QLatin1String(" OR ")) && !filter.contains(QLatin1String(" AND "))
        && !filter.contains(u'(')) {
        rs->setFilter(QString());
        rs->MoveFirst();
        rs->Find(filter);
        // section() takes the part before the first comma. When no row is expected it is empty,
        // and Find must have ended at EOF.
        QCOMPARE(rs->EOF_() ? QString() : rs->value(u"LineNo").toString(), lines.section(u',', 0, 0));
    }
}

void tst_Recordset::joinedSelectUpdatesEachTable()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestDatabase db(engine);
    makeLines(db, 2);
    db.exec(db.ddl(QStringLiteral("CREATE TABLE Product (ProductKey {key}, ProductName {text}, SalesPrice {double})")));
    // Only "Item 1" has a product, so the join keeps one of the two lines.
    db.connection()->Execute(QStringLiteral("INSERT INTO Product (ProductName, SalesPrice) VALUES ('Item 1', 10)"));
    auto rs = openLines(db.connection(), adLockBatchOptimistic,
                        QStringLiteral("select d.*, p.ProductKey, p.SalesPrice from InvoiceDetail d "
                                       "inner join Product p on p.ProductName = d.ProductName"));
    QCOMPARE(rs->RecordCount(), 1);
    // Quantity belongs to InvoiceDetail and SalesPrice to Product. Both are changed in one row,
    // and a single UpdateBatch must send each to its own table.
    rs->setValue(u"Quantity", 33);
    rs->setValue(u"SalesPrice", 12.5);
    rs->UpdateBatch();
    QCOMPARE(db.connection()->scalar(QStringLiteral("select SalesPrice from Product")).toDouble(), 12.5);
    QCOMPARE(countRows(db.connection(), QStringLiteral("Quantity = 33")), 1);
    // A new row goes to the table of the first column only.
    rs->AddNew();
    rs->setValue(u"InvNomer", QStringLiteral("C"));
    rs->setValue(u"LineNo", 1);
    rs->UpdateBatch();
    // InvoiceDetail grows from 2 to 3 rows, while Product keeps its single one.
    QCOMPARE(countRows(db.connection()), 3);
    QCOMPARE(db.connection()->scalar(QStringLiteral("select count(*) from Product")).toInt(), 1);
}

void tst_Recordset::fabricatedRecordset()
{
    // No database is involved: the fields are appended first, and Open without arguments then
    // makes the empty recordset ready for rows.
    Recordset rs;
    rs.appendField(QStringLiteral("Name"), adBSTR);
    rs.appendField(QStringLiteral("Qty"), adDouble);
    rs.appendField(QStringLiteral("When"), adDate);
    rs.Open();
    QVERIFY(rs.EOF_() && rs.BOF());
    for (int i = 0; i < 3; ++i) {
        rs.AddNew();
        // Values arrive as text and are converted by field type: " 2.5 " loses its blanks and
        // becomes 2.5, and "01/03/2025" is read month first as 3 January. The name is given in
        // lower case on purpose of the lookup ignoring case.
        rs.setValue(u"name", QStringLiteral("n%1").arg(i));
        rs.setValue(u"Qty", QStringLiteral(" %1.5 ").arg(i));
        rs.setValue(u"When", QStringLiteral("01/0%1/2025").arg(i + 1));
        rs.Update();
    }
    QCOMPARE(rs.RecordCount(), 3);
    rs.setSort(QStringLiteral("Qty DESC"));
    rs.MoveFirst();
    QCOMPARE(rs.value(u"Qty").toDouble(), 2.5);
    QCOMPARE(rs.value(u"When").toDateTime().date(), QDate(2025, 1, 3));
    // Text that is no number is refused at setValue, without waiting for Update.
    QVERIFY_THROWS_EXCEPTION(ado::Error, rs.setValue(u"Qty", QStringLiteral("abc")));
}

void tst_Recordset::readOnlyRefusesEdits()
{
    // Names its engine directly instead of fetching it. The lock type alone must make changing,
    // adding and deleting throw.
    TestDatabase db(QStringLiteral("sqlite"));
    makeLines(db, 1);
    auto rs = openLines(db.connection(), adLockReadOnly);
    QVERIFY_THROWS_EXCEPTION(ado::Error, rs->setValue(u"Quantity", 1));
    QVERIFY_THROWS_EXCEPTION(ado::Error, rs->AddNew());
    QVERIFY_THROWS_EXCEPTION(ado::Error, rs->Delete());
}

void tst_Recordset::appendRowConvertsEachValue_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("given");
    QTest::addColumn<QVariant>("stored"); // invalid: Null
    QTest::addColumn<bool>("refused");
    const QDateTime morning(QDate(2025, 1, 3), QTime(10, 0));
    // The type read back counts as well as the value. A true becomes -1, 2.6 is rounded up to 3,
    // and a false in a boolean field comes back as the int 0.
    QTest::newRow("int from text") << int(adInteger) << QVariant(QStringLiteral(" 42 ")) << QVariant(42) << false;
    QTest::newRow("int rounds") << int(adInteger) << QVariant(2.6) << QVariant(3) << false;
    QTest::newRow("int from yes") << int(adSmallInt) << QVariant(true) << QVariant(-1) << false;
    QTest::newRow("int from word") << int(adInteger) << QVariant(QStringLiteral("abc")) << QVariant() << true;
    // 5000000000 is beyond the 32-bit limit of 2147483647, so it must come back as a 64-bit value.
    QTest::newRow("big int") << int(adBigInt) << QVariant(QStringLiteral("5000000000")) << QVariant(qlonglong(5000000000))
                             << false;
    QTest::newRow("double from text") << int(adDouble) << QVariant(QStringLiteral("1.25")) << QVariant(1.25) << false;
    QTest::newRow("currency") << int(adCurrency) << QVariant(12.34) << QVariant(12.34) << false;
    QTest::newRow("double from word") << int(adDouble) << QVariant(QStringLiteral("x")) << QVariant() << true;
    QTest::newRow("date from text") << int(adDate) << QVariant(QStringLiteral("2025-01-03T10:00:00")) << QVariant(morning)
                                    << false;
    QTest::newRow("date from day") << int(adDate) << QVariant(QDate(2025, 1, 3))
                                   << QVariant(QDateTime(QDate(2025, 1, 3), QTime(0, 0))) << false;
    // Blank text in a date field is taken as Null, while a word that is no date is refused.
    QTest::newRow("date blank") << int(adDate) << QVariant(QString()) << QVariant() << false;
    QTest::newRow("date from word") << int(adDate) << QVariant(QStringLiteral("soon")) << QVariant() << true;
    QTest::newRow("boolean") << int(adBoolean) << QVariant(false) << QVariant(0) << false;
    QTest::newRow("text from number") << int(adVarWChar) << QVariant(2.5) << QVariant(QStringLiteral("2.5")) << false;
    QTest::newRow("text") << int(adBSTR) << QVariant(QStringLiteral("O'Brien \"x\"")) << QVariant(QStringLiteral("O'Brien \"x\""))
                          << false;
    QTest::newRow("bytes") << int(adLongVarBinary) << QVariant(QByteArray("\x01\x00\x02", 3))
                           << QVariant(QByteArray("\x01\x00\x02", 3)) << false;
    QTest::newRow("null number") << int(adDouble) << QVariant() << QVariant() << false;
    QTest::newRow("null text") << int(adVarWChar) << QVariant() << QVariant() << false;
}

// A value goes into its field as setValue would put it there; a value the
// field cannot hold adds no row.
void tst_Recordset::appendRowConvertsEachValue()
{
    QFETCH(int, type);
    QFETCH(QVariant, given);
    QFETCH(QVariant, stored);
    QFETCH(bool, refused);
    Recordset rs;
    // The tested field lies between two others, so a value that spills over or lands in the wrong
    // cell would show in Name or After.
    rs.appendField(QStringLiteral("Name"), adBSTR);
    rs.appendField(QStringLiteral("Value"), type);
    rs.appendField(QStringLiteral("After"), adInteger);
    rs.Open();
    rs.appendRow({QStringLiteral("first"), QVariant(), 1});
    if (refused) {
        QVERIFY_THROWS_EXCEPTION(ado::Error, rs.appendRow({QStringLiteral("second"), given, 2}));
        // After a refusal the count, the current row and the edit mode must be as before the call:
        // no half-filled row and no open edit.
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.value(u"Name").toString(), QStringLiteral("first"));
        QCOMPARE(rs.EditMode(), int(adEditNone));
        return;
    }
    rs.appendRow({QStringLiteral("second"), given, 2});
    QCOMPARE(rs.RecordCount(), 2);
    QCOMPARE(rs.EditMode(), int(adEditNone));
    // The row added last is the current one.
    QCOMPARE(rs.value(u"Name").toString(), QStringLiteral("second"));
    const QVariant v = rs.value(u"Value");
    QCOMPARE(v.isValid(), stored.isValid());
    if (stored.isValid()) {
        // Comparing QVariants converts between number types, so an int 3 would equal a double 3.0.
        // The type is therefore checked first.
        QCOMPARE(v.typeId(), stored.typeId());
        QCOMPARE(v, stored);
    }
    QCOMPARE(rs.value(u"After").toInt(), 2);
    // Read back after moving away and back, as any row.
    rs.MoveFirst();
    // The first row was added with Null in this field, and appending the second must not have
    // changed that.
    QVERIFY(!rs.value(u"Value").isValid());
    rs.MoveLast();
    QCOMPARE(rs.value(u"Value"), stored);
}

void tst_Recordset::appendRowRefusesWrongCount()
{
    Recordset rs;
    rs.appendField(QStringLiteral("Name"), adBSTR);
    rs.appendField(QStringLiteral("Qty"), adDouble);
    // The count is right here, but the recordset is not open yet, and that alone must throw.
    QVERIFY_THROWS_EXCEPTION(ado::Error, rs.appendRow({QStringLiteral("closed"), 1.0}));
    rs.Open();
    QVERIFY_THROWS_EXCEPTION(ado::Error, rs.appendRow({QStringLiteral("short")}));
    QVERIFY_THROWS_EXCEPTION(ado::Error, rs.appendRow({QStringLiteral("long"), 1.0, 2.0}));
    QVERIFY_THROWS_EXCEPTION(ado::Error, rs.appendRow({}));
    // Too few, too many and no values were refused in turn, and none of the calls may leave a row
    // behind.
    QCOMPARE(rs.RecordCount(), 0);
    rs.appendRow({QStringLiteral("right"), 1.0});
    QCOMPARE(rs.RecordCount(), 1);
}

// A batch keeps the row for UpdateBatch; an optimistic recordset writes it
// at once, and a row the database refuses is not left behind.
void tst_Recordset::appendRowReachesDatabase()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestDatabase db(engine);
    makeLines(db, 1);
    // Values for appendRow follow the order of the fields, here that of the table's columns. Null
    // is passed for the key, which the engine fills in on insert.
    auto rs = openLines(db.connection());
    // InvDetKey, InvNomer, ProductName, Quantity, LineNo, DateEdit, Pic
    rs->appendRow({QVariant(), QStringLiteral("A1"), QStringLiteral("O'Neil; DROP TABLE x"), QStringLiteral("2.5"), 2,
                   QStringLiteral("2025-02-01T08:30:00"), QVariant()});
    QVERIFY(rs->hasPendingChanges());
    QCOMPARE(countRows(db.connection()), 1);
    rs->UpdateBatch();
    // The appended row is still current after the batch, so its new key can be read without
    // moving.
    QVERIFY(rs->value(u"InvDetKey").toInt() > 0);
    auto check = openLines(db.connection(), adLockReadOnly);
    check->MoveLast();
    QCOMPARE(check->value(u"ProductName").toString(), QStringLiteral("O'Neil; DROP TABLE x"));
    QCOMPARE(check->value(u"Quantity").toDouble(), 2.5);
    QCOMPARE(check->value(u"DateEdit").toDateTime(), QDateTime(QDate(2025, 2, 1), QTime(8, 30)));
    QVERIFY(!check->value(u"Pic").isValid() || check->value(u"Pic").isNull());

    // Opened after the batch, so it starts with 2 rows. Its first appendRow makes 3 in the
    // database with no Update or UpdateBatch.
    auto now = openLines(db.connection(), adLockOptimistic);
    now->appendRow({QVariant(), QStringLiteral("A1"), QStringLiteral("third"), 1, 3, QVariant(), QVariant()});
    QCOMPARE(countRows(db.connection()), 3);
    // InvNomer may not be Null: the write fails and the row goes.
    QVERIFY_THROWS_EXCEPTION(ado::Error, now->appendRow({QVariant(), QVariant(), QStringLiteral("bad"), 1, 4, QVariant(),
                                                         QVariant()}));
    QCOMPARE(now->RecordCount(), 3);
    QCOMPARE(countRows(db.connection()), 3);
    QCOMPARE(column(*now, QStringLiteral("ProductName")),
             QStringList({"Item 1", "O'Neil; DROP TABLE x", "third"}));
}

// CancelUpdate puts back the cells the edit changed, whichever were changed,
// written more than once or not at all.
void tst_Recordset::cancelUpdateRestoresOnlyEditedCells()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestDatabase db(engine);
    makeLines(db, 2);
    auto rs = openLines(db.connection());
    rs->setValue(u"ProductName", QStringLiteral("x"));
    rs->setValue(u"Quantity", 4);
    // ProductName is written twice in one edit. The cancel must return to "Item 1", the value
    // before the edit, and not to "x", the value before the second write.
    rs->setValue(u"ProductName", QStringLiteral("y"));
    rs->CancelUpdate();
    QCOMPARE(rs->value(u"ProductName").toString(), QStringLiteral("Item 1"));
    QCOMPARE(rs->value(u"Quantity").toDouble(), 1.5);
    QVERIFY(!rs->hasPendingChanges());
    // A new row after its Update: a later edit of it is cancelled back to its
    // values, and the row stays.
    rs->appendRow({QVariant(), QStringLiteral("A1"), QStringLiteral("new"), 2, 3, QVariant(), QVariant()});
    // This row is not in the database yet, so its values cannot come from there: they must be
    // those it had when appendRow finished. Its first edit is over, so cancelling a later one does
    // not remove the row.
    rs->setValue(u"ProductName", QStringLiteral("changed"));
    rs->setValue(u"LineNo", 9);
    rs->CancelUpdate();
    QCOMPARE(rs->RecordCount(), 3);
    QCOMPARE(rs->value(u"ProductName").toString(), QStringLiteral("new"));
    QCOMPARE(rs->value(u"LineNo").toInt(), 3);
    // An edit kept by moving on, then cancelled on the next row only.
    rs->MoveFirst();
    rs->setValue(u"Quantity", 8);
    rs->MoveNext();
    rs->setValue(u"Quantity", 9);
    rs->CancelUpdate();
    QCOMPARE(rs->value(u"Quantity").toDouble(), 3.0);
    rs->UpdateBatch();
    QCOMPARE(countRows(db.connection(), QStringLiteral("Quantity = 8")), 1);
    QCOMPARE(countRows(db.connection(), QStringLiteral("Quantity = 9")), 0);
    QCOMPARE(countRows(db.connection(), QStringLiteral("ProductName = 'new' AND LineNo = 3")), 1);
}

// The class with Q_OBJECT is declared in a source file and not in a header, so the code moc
// generates for it is included below; without that the program would not link.
TRO_TEST_GUILESS_MAIN(tst_Recordset)
#include "tst_recordset.moc"
