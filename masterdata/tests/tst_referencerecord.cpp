/*
 * Saves and reloads reference records of many kinds and checks both what Save() reports and what
 * the table then holds. opened() prepares a new or stored record, and add() builds on it to store
 * a named one. The tests then read the row back through the fixture's SQL or through a second
 * record opened by key. Neither helper takes a connection, so each test constructs its fixture
 * before the first record and keeps it in scope to the end. Tests with a _data slot run once per
 * row, and everything is repeated for each engine row.
 */
#include "core/Module1.h"
#include "masterdata/ReferenceRecord.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"

#include <QtTest>

using MasterData::ReferenceKind;
using MasterData::ReferenceRecord;

// Each test builds its own rows and relies on none left by another. Several compare a whole table
// with a single expected row, so a row added to such a test's setup changes its expected list too.
class tst_ReferenceRecord : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test treats this as global data: every test function runs once per row added here,
    // multiplied by the rows of its own _data slot. Each test picks its row up with
    // TRO_FETCH_GLOBAL_ENGINE.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    // Runs once after the last test, because the fixtures inside the tests go out of scope one by
    // one while the connections are released together here.
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void subtypeFullName_data();
    void subtypeFullName();
    void duplicates_data();
    void duplicates();
    void blankName_data();
    void blankName();
    void newKeyFromInsertWithBlanks();
    void editKeepsOwnName();
    void sublocationsAccumulate();
    void paymentTermDateDriven();
    void paymentTypeAsTyped();
    void currencyRate_data();
    void currencyRate();
    void accountTypeAndParent();
};

namespace {

// Key 0 means a new record and any other key a stored one. pbNew and pbKey are set before Load(),
// which takes no arguments and so can learn the mode only from the record itself.
ReferenceRecord opened(ReferenceKind kind, int key = 0)
{
    ReferenceRecord r(kind);
    r.pbNew = key == 0;
    r.pbKey = key;
    r.Load();
    return r;
}

// Stores a record with only its name set and returns its key, or 0 when Save() refuses. QVERIFY
// cannot be used here because it returns without a value, so callers must check the key
// themselves; the refusal text goes to the log and does not fail the test.
int add(ReferenceKind kind, const QString &name, const ReferenceRecord::Parent &parent = {})
{
    ReferenceRecord r = opened(kind);
    // The name column differs by kind, for example TaxCode or ShippingMethod, so it is taken from
    // the record's spec.
    r.setValue(r.spec().nameColumn, name);
    const MasterData::SaveOutcome out = r.Save(parent);
    if (!out.saved)
        qWarning("save refused: %s", qPrintable(out.message));
    // pbKey was 0 when the record was opened; after a successful save it holds the inserted row's
    // key.
    return out.saved ? r.pbKey : 0;
}

}

// A subtype gets the parent's full name only when a real parent entry is chosen.
void tst_ReferenceRecord::subtypeFullName_data()
{
    // "ticked" and "realParent" are separate because either one alone must leave the subtype
    // without a parent. Only the first row, with both true, expects the "Wholesale:" prefix.
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("realParent");
    QTest::addColumn<QString>("fullName");
    QTest::newRow("subtype of Wholesale") << true << true << "Wholesale:Retail";
    QTest::newRow("first entry chosen") << true << false << "Retail";
    QTest::newRow("not ticked") << false << true << "Retail";
}

void tst_ReferenceRecord::subtypeFullName()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, ticked);
    QFETCH(bool, realParent);
    QFETCH(QString, fullName);
    SharedConnectionFixture fx(engine);
    const int wholesale = add(ReferenceKind::CustomerType, QStringLiteral("Wholesale"));
    QVERIFY(wholesale > 0);
    ReferenceRecord::Parent parent;
    // In the "not ticked" row chosen is false while key and fullName still describe Wholesale, so
    // Save() has to go by chosen and ignore the other two. In "first entry chosen" the key is 0
    // but the full name is still passed.
    parent.chosen = ticked && realParent;
    parent.key = realParent ? wholesale : 0;
    parent.fullName = QStringLiteral("Wholesale");
    const int key = add(ReferenceKind::CustomerType, QStringLiteral("Retail"), parent);
    QVERIFY(key > 0);
    // fx.rows() gives one string per row with the columns joined by a bar. With a Wholesale key of
    // 1 the first data row expects "Wholesale:Retail|1", and the other two expect "Retail|0".
    QCOMPARE(fx.rows(QStringLiteral("select FullName, Parent from CustomerType where PKey=%1").arg(key)),
             QStringList{fullName + QLatin1Char('|') + QString::number(parent.chosen ? wholesale : 0)});

    // Reopened, the row shows its parent; a renamed parent leaves the full name alone.
    ReferenceRecord again = opened(ReferenceKind::CustomerType, key);
    QCOMPARE(int(Module1::NzDouble(again.value(QStringLiteral("Parent")))), parent.chosen ? wholesale : 0);
    // Renames the parent directly in the table, without a record or Save(). The child's FullName
    // is text stored at its own save, so it must still read "Wholesale:Retail" in the first data
    // row.
    fx.exec(QStringLiteral("update CustomerType set CustomerType='Bulk', FullName='Bulk' where PKey=?"), {wholesale});
    QCOMPARE(fx.scalar(QStringLiteral("select FullName from CustomerType where PKey=?"), {key}).toString(), fullName);
}

// Duplicates of each kind, compared without regard to case and blanks.
void tst_ReferenceRecord::duplicates_data()
{
    // The kind travels through the table as an int and is cast back to ReferenceKind in the test.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    // The messages are compared whole, so the bare carriage return, the blank after it and the
    // number of blanks after "This" all count. Most kinds have two blanks there, the location has
    // one.
    const QString cr = QStringLiteral("\r");
    QTest::newRow("job type") << int(ReferenceKind::JobType) << "Roofing" << "ROOFING"
                              << "This  type is already in use." + cr + " Please use another text." << "Comments";
    QTest::newRow("tax code with blanks") << int(ReferenceKind::SalesTaxCode) << "TX" << " TX "
                                          << "This  code is already in use." + cr + " Please use another text."
                                          << "Comments";
    QTest::newRow("payment term") << int(ReferenceKind::PaymentTerms) << "Net 30" << "net 30 "
                                  << "This  name is already in use." + cr + " Please use another name."
                                  << "Payment Terms";
    QTest::newRow("payment method") << int(ReferenceKind::PaymentMethod) << "Card" << "card"
                                    << "This  Payment Method is already in use." + cr + " Please use another text."
                                    << "Payment Method";
    QTest::newRow("location") << int(ReferenceKind::Warehouse) << "Back room" << "Back Room"
                              << "This name is already in use." + cr + " Please use another name." << "Warehouse";
    QTest::newRow("ship via") << int(ReferenceKind::ShipVia) << "UPS" << "ups"
                              << "This  Shipping Method is already in use." + cr + " Please use another text."
                              << "Shipping Method";
    QTest::newRow("currency") << int(ReferenceKind::Currency) << "EUR" << "eur"
                              << "This  Currency Code is already in use." + cr + " Please use another text."
                              << "Currrency";
}

void tst_ReferenceRecord::duplicates()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, kind);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, message);
    QFETCH(QString, title);
    SharedConnectionFixture fx(engine);
    const auto k = ReferenceKind(kind);
    QVERIFY(add(k, first) > 0);
    // Counted after the first record is stored, so the comparison at the end shows that the
    // refused save added no row, whatever the table held to begin with.
    const qint64 before = fx.count(MasterData::specOf(k).table);

    ReferenceRecord r = opened(k);
    r.setValue(r.spec().nameColumn, second);
    const MasterData::SaveOutcome out = r.Save();
    QVERIFY(!out.saved);
    QCOMPARE(out.message, message);
    QCOMPARE(out.title, title);
    // A refusal also names the column the editor should return to, here the one holding the
    // duplicate.
    QCOMPARE(out.focus, r.spec().nameColumn);
    QVERIFY(!r.pbOK);
    QCOMPARE(fx.count(MasterData::specOf(k).table), before);
}

void tst_ReferenceRecord::blankName_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::newRow("vendor type") << int(ReferenceKind::VendorType) << "Please enter text" << "Vendor Type";
    QTest::newRow("tax code") << int(ReferenceKind::SalesTaxCode) << "Please enter Tax Code" << "Tax Code";
    QTest::newRow("payment term") << int(ReferenceKind::PaymentTerms) << "Please enter name" << "Payment Terms";
    QTest::newRow("ship via") << int(ReferenceKind::ShipVia) << "Please enter text" << "Ship Via";
    QTest::newRow("currency") << int(ReferenceKind::Currency) << "Please enter text" << "Currency";
}

// A name of blanks alone must be refused just as an empty one would be, with the wording and title
// of its kind.
void tst_ReferenceRecord::blankName()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, kind);
    QFETCH(QString, message);
    QFETCH(QString, title);
    SharedConnectionFixture fx(engine);
    ReferenceRecord r = opened(ReferenceKind(kind));
    // The string is not empty, so a test for length alone would accept it; the blanks have to be
    // trimmed before the check.
    r.setValue(r.spec().nameColumn, QStringLiteral("   "));
    const MasterData::SaveOutcome out = r.Save();
    QVERIFY(!out.saved);
    QCOMPARE(out.message, message);
    QCOMPARE(out.title, title);
    // Nothing is stored before the refused save, so the table must be wholly empty. This also
    // needs the fixture to start these tables without rows.
    QCOMPARE(fx.count(r.spec().table), 0);
}

// A name typed with blanks is stored trimmed and the key handed back is the new row's.
void tst_ReferenceRecord::newKeyFromInsertWithBlanks()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    // An earlier row makes the key check meaningful: if pbKey pointed at the wrong row, the query
    // below would read "Courier" instead of "Freight".
    add(ReferenceKind::ShipVia, QStringLiteral("Courier"));
    ReferenceRecord r = opened(ReferenceKind::ShipVia);
    r.setValue(QStringLiteral("ShippingMethod"), QStringLiteral("  Freight  "));
    QVERIFY(r.Save().saved);
    QVERIFY(r.pbOK);
    // The record's own text is trimmed as well as the stored one, so a caller that shows pbText
    // matches the table.
    QCOMPARE(r.pbText, QStringLiteral("Freight"));
    QCOMPARE(fx.scalar(QStringLiteral("select ShippingMethod from ShipMethod where PKey=?"), {r.pbKey}).toString(),
             QStringLiteral("Freight"));
    QCOMPARE(fx.scalar(QStringLiteral("select Inactive from ShipMethod where PKey=?"), {r.pbKey}).toInt(), 0);
}

// The unchanged name "NT" is already in the table under this record's own key, so the duplicate
// check must leave the record itself out. The single row expected at the end shows that the save
// updated the row and inserted no second one.
void tst_ReferenceRecord::editKeepsOwnName()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    const int key = add(ReferenceKind::SalesTaxCode, QStringLiteral("NT"));
    ReferenceRecord r = opened(ReferenceKind::SalesTaxCode, key);
    r.setValue(QStringLiteral("Description"), QStringLiteral("Not taxable"));
    QVERIFY(r.Save().saved);
    QCOMPARE(r.pbKey, key);
    QCOMPARE(fx.rows(QStringLiteral("select TaxCode, Description from SalesTaxCode")),
             QStringList{QStringLiteral("NT|Not taxable")});
}

// Sublocation full names accumulate; the same name is allowed under another parent.
void tst_ReferenceRecord::sublocationsAccumulate()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    const int shop = add(ReferenceKind::Warehouse, QStringLiteral("Shop"));
    const int store = add(ReferenceKind::Warehouse, QStringLiteral("Store"));
    // The braces fill chosen, key and fullName in that order. Both shelves share a name but have
    // different parents, so neither counts as a duplicate.
    const int shelfA = add(ReferenceKind::Warehouse, QStringLiteral("Shelf"), {true, shop, QStringLiteral("Shop")});
    const int shelfB = add(ReferenceKind::Warehouse, QStringLiteral("Shelf"), {true, store, QStringLiteral("Store")});
    // The parent's full name already holds its own path, so adding ":Bin 1" to "Shop:Shelf" gives
    // the three-level name expected below.
    const int bin = add(ReferenceKind::Warehouse, QStringLiteral("Bin 1"), {true, shelfA, QStringLiteral("Shop:Shelf")});
    QVERIFY(shelfA > 0 && shelfB > 0 && bin > 0);
    QCOMPARE(fx.scalar(QStringLiteral("select FullName from Warehouse where PKey=?"), {bin}).toString(),
             QStringLiteral("Shop:Shelf:Bin 1"));
    // At the top level "shop" does clash with "Shop", since case is ignored. The 0 is the expected
    // refusal, and the warning add() logs here is normal.
    QCOMPARE(add(ReferenceKind::Warehouse, QStringLiteral("shop")), 0);
}

void tst_ReferenceRecord::paymentTermDateDriven()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    ReferenceRecord r = opened(ReferenceKind::PaymentTerms);
    r.setValue(QStringLiteral("PaymentTerm"), QStringLiteral("10th next month"));
    r.setValue(QStringLiteral("DateDriven"), 1);
    r.setValue(QStringLiteral("DayOfMonthDue"), 10);
    QVERIFY(r.Save().saved);
    // Opened again by key so that the values come from the table and not from the record that was
    // just filled in.
    ReferenceRecord again = opened(ReferenceKind::PaymentTerms, r.pbKey);
    QVERIFY(Module1::NzBool(again.value(QStringLiteral("DateDriven"))));
    QCOMPARE(Module1::NzDouble(again.value(QStringLiteral("DayOfMonthDue"))), 10.0);
    // StdDueDays is not set in this test and must read as 0 beside the day of the month.
    QCOMPARE(Module1::NzDouble(again.value(QStringLiteral("StdDueDays"))), 0.0);
}

// "Voucher" must be stored exactly as given, and Inactive, which is not set here, must be stored
// as 0.
void tst_ReferenceRecord::paymentTypeAsTyped()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    ReferenceRecord r = opened(ReferenceKind::PaymentMethod);
    r.setValue(QStringLiteral("PaymentMethod"), QStringLiteral("Gift voucher"));
    r.setValue(QStringLiteral("PaymentType"), QStringLiteral("Voucher"));
    QVERIFY(r.Save().saved);
    QCOMPARE(fx.rows(QStringLiteral("select PaymentMethod, PaymentType, Inactive from PaymentMethod")),
             QStringList{QStringLiteral("Gift voucher|Voucher|0")});
}

void tst_ReferenceRecord::currencyRate_data()
{
    // "typed" is the text as entered and "stored" the rate expected in the table: "4.3215" is kept
    // as a number, while "abc" and a blank both fall back to 1.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::newRow("number") << "4.3215" << 4.3215;
    QTest::newRow("text") << "abc" << 1.0;
    QTest::newRow("blank") << "" << 1.0;
}

void tst_ReferenceRecord::currencyRate()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, typed);
    QFETCH(double, stored);
    SharedConnectionFixture fx(engine);
    ReferenceRecord r = opened(ReferenceKind::Currency);
    // A new currency already starts at a rate of 1 before anything is entered.
    QCOMPARE(Module1::NzDouble(r.value(QStringLiteral("ExchangeRate"))), 1.0);
    r.setValue(QStringLiteral("CurrCode"), QStringLiteral("PLN"));
    ReferenceRecord::Extra extra;
    // The rate is passed as raw text through Extra and not with setValue(), so turning it into a
    // number is left to Save().
    extra.rateText = typed;
    extra.symbolPos = 1;
    QVERIFY(r.Save({}, extra).saved);
    // QCOMPARE compares doubles with a small relative tolerance, so a rate that picks up a tiny
    // rounding error in the database still passes.
    QCOMPARE(fx.scalar(QStringLiteral("select ExchangeRate from Currencies where PKey=?"), {r.pbKey}).toDouble(), stored);
    QCOMPARE(fx.scalar(QStringLiteral("select SymbolPos from Currencies where PKey=?"), {r.pbKey}).toInt(), 1);
}

// Account types lose their blanks when stored and get them back when shown;
// unticking "Subaccount of" stores no parent.
void tst_ReferenceRecord::accountTypeAndParent()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    ReferenceRecord r = opened(ReferenceKind::Account);
    QCOMPARE(Module1::NzDouble(r.value(QStringLiteral("IsActive"))), 1.0);
    r.setValue(QStringLiteral("Name"), QStringLiteral("Trade debtors"));
    r.setValue(QStringLiteral("AccountNumber"), QStringLiteral("1200"));
    ReferenceRecord::Extra extra;
    extra.accountType = QStringLiteral("Accounts Receivable");
    extra.accountSubaccount = true;
    // An account names its parent by text in Extra, while the Parent argument stays empty. The
    // leading blank must be gone from both ParentRef and FullName.
    extra.accountParent = QStringLiteral(" Current assets");
    QVERIFY(r.Save({}, extra).saved);
    QCOMPARE(fx.rows(QStringLiteral("select AccountType, ParentRef, FullName from Account")),
             QStringList{QStringLiteral("AccountsReceivable|Current assets|Current assets:Trade debtors")});
    // The stored "AccountsReceivable" comes back with its blank restored, as the one type in use.
    QCOMPARE(MasterData::AccountTypeChoices(), QStringList{QStringLiteral("Accounts Receivable")});

    // The parent is kept without the list's leading blank, the form every
    // reader looks it up by; the editor shows the stored name, and saving
    // the account again unchanged stores the same parent and full name.
    {
        ReferenceRecord shown = opened(ReferenceKind::Account, r.pbKey);
        ReferenceRecord::Extra same = extra;
        // This time the parent is given without a leading blank, so both forms have to lead to the
        // same stored row.
        same.accountParent = shown.text(QStringLiteral("ParentRef"));
        QVERIFY(shown.Save({}, same).saved);
        QCOMPARE(fx.rows(QStringLiteral("select AccountType, ParentRef, FullName from Account")),
                 QStringList{QStringLiteral("AccountsReceivable|Current assets|Current assets:Trade debtors")});
    }

    ReferenceRecord again = opened(ReferenceKind::Account, r.pbKey);
    // Only the tick is cleared; accountParent still holds " Current assets". Save() must therefore
    // go by the tick, empty ParentRef and rebuild FullName without the old prefix, giving "|Trade
    // debtors".
    extra.accountSubaccount = false;
    QVERIFY(again.Save({}, extra).saved);
    QCOMPARE(fx.rows(QStringLiteral("select ParentRef, FullName from Account")),
             QStringList{QStringLiteral("|Trade debtors")});
}

// The .moc include has to stay after the class, because a Q_OBJECT class declared in a .cpp file
// needs its generated code compiled in the same file.
TRO_TEST_MAIN(tst_ReferenceRecord)
#include "tst_referencerecord.moc"
