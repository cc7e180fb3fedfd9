/*
 * Exercises the editor behind the customer and vendor windows without any window: fields are set
 * by column name, the record is saved, and both the returned outcome and the stored rows are
 * checked. Small helpers open, save and add records, with the regim text choosing between customer
 * and vendor. The database tests build the balance views through the fixture before an editor is
 * opened. Checks of openable addresses at the end need no database.
 */
#include "core/Module1.h"
#include "database/views/ViewCatalogue.h"
#include "core/Session.h"
#include "masterdata/CustomerEditor.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"
#include "masterdata/tests/BalanceViews.h"

#include <QtTest>

// Nothing resets the session between these tests, so a test that logs in as someone else has to
// restore it itself.
class tst_CustomerEditor : public QObject
{
    Q_OBJECT
private slots:
    // These rows are global, so each test runs once per engine, including openableAddress, which
    // does not use the engine.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void requiredFields_data();
    void requiredFields();
    void customerEmailUnique_data();
    void customerEmailUnique();
    void vendorNameUnique();
    void jobUnderParent();
    void newRowDefaultsAndTrim();
    void balance();
    void copyAddress();
    void openableAddress_data();
    void openableAddress();
};

namespace {

// A key of zero or less, as with the default of -1, asks for a new record; a positive key opens
// that row. The regim, the new flag and the key have to be set before Load.
CustomerEditor opened(const QString &regim, int key = -1)
{
    CustomerEditor e;
    e.pbRegim = regim;
    e.pbNew = key <= 0;
    e.pbInvKey = key;
    e.Load();
    return e;
}

// Saves with default input apart from the currency. Key 0 chooses no currency, and a new record
// then keeps the currency it started with.
MasterData::SaveOutcome save(CustomerEditor &e, int currency = 0)
{
    CustomerEditor::SaveInput in;
    in.currencyKey = currency;
    return e.Save(in);
}

// Adds a plain record and returns its key, or 0 when the save is refused, with the refusal written
// to the test log. A customer needs an e-mail here; a vendor can go without.
int addParty(const QString &regim, const QString &name, const QString &email = {})
{
    CustomerEditor e = opened(regim);
    // The name column depends on the regim: CustomNomer for a customer, VendorNomer for a vendor.
    e.setValue(e.numberColumn(), name);
    e.setValue(QStringLiteral("Email"), email);
    const MasterData::SaveOutcome out = save(e);
    if (!out.saved)
        qWarning("refused: %s", qPrintable(out.message));
    // After a successful save of a new record pbInvKey holds the key of the inserted row, which
    // callers use as a parent or to open it again.
    return out.saved ? e.pbInvKey : 0;
}

}

// An empty message marks a row that must save; the test derives the expected outcome, row count
// and pbNeedSave from it.
void tst_CustomerEditor::requiredFields_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("branch");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // A name of a single blank counts as missing, so the check works on the trimmed text. The next
    // row does the same for the e-mail with two blanks.
    QTest::newRow("customer without name") << "Customer" << " " << "a@b.com" << false << "Please enter Customer Name"
                                           << "CustomNomer";
    QTest::newRow("customer without e-mail") << "Customer" << "Smith" << "  " << false
                                             << "Please enter Customer Email" << "Email";
    // The record is marked as a job but no parent is set, so the focus goes to the parent box and
    // not to a field of the row.
    QTest::newRow("job without parent") << "Customer" << "Roof" << "r@b.com" << true
                                        << "Please enter Parent Customer Name" << "Parent";
    QTest::newRow("vendor without name") << "Vendor" << "" << "" << false << "Please enter Vendor Name"
                                         << "VendorNomer";
    // The e-mail is required for customers but not for vendors.
    QTest::newRow("vendor without e-mail saves") << "Vendor" << "Acme" << "" << false << "" << "";
}

void tst_CustomerEditor::requiredFields()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(bool, branch);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    // The views are created with the fixture, so they are in place before the editor loads its
    // record.
    SharedConnectionFixture fx(engine, balanceViews());
    CustomerEditor e = opened(regim);
    e.setValue(e.numberColumn(), name);
    e.setValue(QStringLiteral("Email"), email);
    e.branch = branch;
    const MasterData::SaveOutcome out = save(e);
    QCOMPARE(out.saved, message.isEmpty());
    QCOMPARE(out.message, message);
    QCOMPARE(out.focus, focus);
    // Refusals for a missing field carry no title, unlike those for a duplicate.
    QVERIFY(out.title.isEmpty());
    // The regim is also the table's name. A refused save must leave the table empty.
    QCOMPARE(fx.count(regim), message.isEmpty() ? 1 : 0);
    // pbNeedSave tells the caller that something was stored, so it stays false after a refusal.
    QCOMPARE(e.pbNeedSave, message.isEmpty());
}

void tst_CustomerEditor::customerEmailUnique_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("editOwn");
    QTest::addColumn<bool>("saved");
    QTest::newRow("same e-mail") << "shop@example.com" << false << false;
    QTest::newRow("other letter case and blanks") << " SHOP@Example.com " << false << false;
    // The search for duplicates has to leave out the record being edited, or no existing customer
    // could be saved again.
    QTest::newRow("own e-mail kept when editing") << "shop@example.com" << true << true;
    QTest::newRow("another e-mail") << "other@example.com" << false << true;
}

void tst_CustomerEditor::customerEmailUnique()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, email);
    QFETCH(bool, editOwn);
    QFETCH(bool, saved);
    SharedConnectionFixture fx(engine, balanceViews());
    const int first = addParty(QStringLiteral("Customer"), QStringLiteral("Smith"), QStringLiteral("shop@example.com"));
    QVERIFY(first > 0);
    // Editing opens the first customer by its key; otherwise a second, new customer is tried.
    CustomerEditor e = editOwn ? opened(QStringLiteral("Customer"), first) : opened(QStringLiteral("Customer"));
    // Two customers may share a name.
    e.setValue(QStringLiteral("CustomNomer"), QStringLiteral("Smith"));
    e.setValue(QStringLiteral("Email"), email);
    const MasterData::SaveOutcome out = save(e);
    QCOMPARE(out.saved, saved);
    if (!saved) {
        // The comparison is exact, including the two blanks after the first word and the carriage
        // return followed by a blank.
        QCOMPARE(out.message, QStringLiteral("This  Email is already in use.\r Please use another Email."));
        QCOMPARE(out.title, QStringLiteral("Customer Number"));
        QCOMPARE(out.focus, QStringLiteral("Email"));
    } else {
        // An edit keeps its key. A new row gets the next number, so with first = 1 the second
        // customer is 2.
        QCOMPARE(e.pbInvKey, editOwn ? first : first + 1);
        QCOMPARE(e.pbInvNomer, QStringLiteral("Smith"));
    }
    // Two rows exist just when a new customer was accepted; a refusal or an edit leaves one.
    QCOMPARE(fx.count(QStringLiteral("Customer")), saved && !editOwn ? 2 : 1);
}

void tst_CustomerEditor::vendorNameUnique()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, balanceViews());
    const int acme = addParty(QStringLiteral("Vendor"), QStringLiteral("Acme"));
    QVERIFY(acme > 0);
    CustomerEditor e = opened(QStringLiteral("Vendor"));
    // Differs from Acme in letter case and a trailing blank, and is still refused as the same
    // name.
    e.setValue(QStringLiteral("VendorNomer"), QStringLiteral("ACME "));
    const MasterData::SaveOutcome out = save(e);
    QVERIFY(!out.saved);
    QCOMPARE(out.message, QStringLiteral("This  Name is already in use.\r Please use another Name."));
    QCOMPARE(out.title, QStringLiteral("Customer Number"));
    QCOMPARE(out.focus, QStringLiteral("VendorNomer"));

    // Jobs of the same name under different parents are allowed.
    const int other = addParty(QStringLiteral("Vendor"), QStringLiteral("Bolt Co"));
    // Both jobs are named Repairs, but their full names become Acme:Repairs and Bolt Co:Repairs,
    // so both are accepted.
    for (int parent : {acme, other}) {
        CustomerEditor job = opened(QStringLiteral("Vendor"));
        job.setValue(QStringLiteral("VendorNomer"), QStringLiteral("Repairs"));
        job.branch = true;
        // The parent is given by its key; the save puts the parent's name and a colon in front of
        // the job's own name.
        job.setParent(parent);
        QVERIFY(save(job).saved);
    }
    // Sublevel 1 selects the jobs and leaves out the two parents, which are at level 0.
    QCOMPARE(fx.rows(QStringLiteral("select FullName from Vendor where Sublevel=1 order by FullName")),
             (QStringList{QStringLiteral("Acme:Repairs"), QStringLiteral("Bolt Co:Repairs")}));
}

// A job under a parent, then made a plain record again; renaming the parent
// leaves the job's full name alone.
void tst_CustomerEditor::jobUnderParent()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, balanceViews());
    const int smith = addParty(QStringLiteral("Customer"), QStringLiteral("Smith"), QStringLiteral("s@example.com"));
    CustomerEditor job = opened(QStringLiteral("Customer"));
    job.setValue(QStringLiteral("CustomNomer"), QStringLiteral("Roof"));
    job.setValue(QStringLiteral("Email"), QStringLiteral("roof@example.com"));
    job.branch = true;
    job.setParent(smith);
    QVERIFY(save(job).saved);
    const int roof = job.pbInvKey;
    // After the save pbInvNomer holds the full name, not just the name that was typed.
    QCOMPARE(job.pbInvNomer, QStringLiteral("Smith:Roof"));
    QCOMPARE(fx.rows(QStringLiteral("select FullName, Sublevel, Parent from Customer where CustomerKey=%1").arg(roof)),
             QStringList{QStringLiteral("Smith:Roof|1|%1").arg(smith)});

    // The parent is renamed directly in the table, bypassing the editor, so nothing has a chance
    // to update the job.
    fx.exec(QStringLiteral("update Customer set CustomNomer='Smyth', FullName='Smyth' where CustomerKey=?"), {smith});
    CustomerEditor again = opened(QStringLiteral("Customer"), roof);
    QVERIFY(again.branch);
    // The parent's text is looked up through the stored key and shows the new name, while the
    // job's own FullName still holds the old one.
    QCOMPARE(again.parentText, QStringLiteral("Smyth"));
    QCOMPARE(fx.scalar(QStringLiteral("select FullName from Customer where CustomerKey=?"), {roof}).toString(),
             QStringLiteral("Smith:Roof"));

    // Clearing the flag is enough: the save resets Sublevel and Parent to 0 and shortens
    // Smith:Roof to Roof, although the parent was not cleared here.
    again.branch = false;
    again.setValue(QStringLiteral("Phone1"), QStringLiteral("555-0100"));
    QVERIFY(save(again).saved);
    QCOMPARE(fx.rows(QStringLiteral("select FullName, Sublevel, Parent from Customer where CustomerKey=%1").arg(roof)),
             QStringList{QStringLiteral("Roof|0|0")});
}

// A new record starts with zeros and the home currency; texts are stored
// trimmed and the key comes from the insert even for a padded e-mail.
void tst_CustomerEditor::newRowDefaultsAndTrim()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, balanceViews());
    // A user with key 7 is logged in before the record is opened, so that the UserKey stored with
    // it can be recognized.
    Module1::CurrentSession.loginUser(7, QStringLiteral("clerk"), QString(), {});
    CustomerEditor e = opened(QStringLiteral("Customer"));
    QCOMPARE(Module1::NzDouble(e.value(QStringLiteral("CurrKey"))), 1.0);
    QCOMPARE(Module1::NzDouble(e.value(QStringLiteral("CreditLimit"))), 0.0);
    QCOMPARE(Module1::NzDouble(e.value(QStringLiteral("Hold"))), 0.0);
    e.setValue(QStringLiteral("CustomNomer"), QStringLiteral("  Brown "));
    e.setValue(QStringLiteral("Email"), QStringLiteral(" brown@example.com  "));
    e.setValue(QStringLiteral("CurrBalance"), 5.0);
    // With currency key 0 the record keeps the home currency, so CurrKey is still 1 in the stored
    // row.
    const MasterData::SaveOutcome out = save(e, 0);
    // The session is restored before the result is checked, because a failed check leaves the
    // function at once and would pass user 7 on to the next tests.
    Module1::CurrentSession.reset();
    Module1::IsAdmin = true;
    QVERIFY(out.saved);
    QVERIFY(e.pbInvKey > 0);
    // The full name is built from the trimmed name: "  Brown " gives Brown in both columns, and
    // the e-mail loses its blanks too.
    QCOMPARE(fx.rows(QStringLiteral("select CustomerKey, CustomNomer, FullName, Email, CurrKey, CurrBalance, UserKey "
                                    "from Customer")),
             QStringList{QStringLiteral("%1|Brown|Brown|brown@example.com|1|5|7").arg(e.pbInvKey)});
}

void tst_CustomerEditor::balance()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, balanceViews());
    const int paid = addParty(QStringLiteral("Customer"), QStringLiteral("Ahead"), QStringLiteral("a@example.com"));
    const int even = addParty(QStringLiteral("Customer"), QStringLiteral("Even"), QStringLiteral("e@example.com"));
    // This customer has a payment of 25.5 at rate 1 and nothing billed, so the balance is 0 - 25.5
    // = -25.50. It has to be inserted before the editor loads the record.
    fx.exec(QStringLiteral("insert into Payment (PaymentNomer, Customer, PaidAmount, ExchangeRate, Status) "
                           "values ('1', ?, 25.5, 1, 0)"),
            {paid});
    CustomerEditor a = opened(QStringLiteral("Customer"), paid);
    QCOMPARE(a.balanceText(), QStringLiteral("-25.50"));
    QVERIFY(a.balanceRed());
    CustomerEditor b = opened(QStringLiteral("Customer"), even);
    // A customer with no payments still gets a balance, shown as 0.00 and not in red; red is for
    // the negative one.
    QCOMPARE(b.balanceText(), QStringLiteral("0.00"));
    QVERIFY(!b.balanceRed());
    // No row in the balance view: no balance at all.
    b.balance.reset();
    QCOMPARE(b.balanceText(), QString());
    QVERIFY(!b.balanceRed());
}

void tst_CustomerEditor::copyAddress()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine, balanceViews());
    CustomerEditor e = opened(QStringLiteral("Customer"));
    e.setValue(QStringLiteral("BillingAddress1"), QStringLiteral("1 Main St"));
    e.setValue(QStringLiteral("BillingCity"), QStringLiteral("Springfield"));
    e.setValue(QStringLiteral("BillingPostalCode"), QStringLiteral("12345"));
    // The shipping state is filled while the billing state stays empty, to show what the copy does
    // with an empty source.
    e.setValue(QStringLiteral("ShippState"), QStringLiteral("XX"));
    e.CopyBillingToShipping();
    QCOMPARE(e.text(QStringLiteral("ShippAddress1")), QStringLiteral("1 Main St"));
    QCOMPARE(e.text(QStringLiteral("ShippCity")), QStringLiteral("Springfield"));
    QCOMPARE(e.text(QStringLiteral("ShippPostalCode")), QStringLiteral("12345"));
    // Empty billing fields are copied as well, so the old XX is cleared and no mixed address
    // remains.
    QCOMPARE(e.text(QStringLiteral("ShippState")), QString());
}

// An empty url means the text must not be opened.
void tst_CustomerEditor::openableAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("url");
    QTest::newRow("web") << "www.example.com" << "http://www.example.com";
    QTest::newRow("https") << "https://shop.example.com/a?b=1" << "https://shop.example.com/a?b=1";
    QTest::newRow("mail") << "sales@example.com" << "mailto:sales@example.com";
    QTest::newRow("mailto") << "mailto:sales@example.com" << "mailto:sales@example.com";
    // Local paths and file addresses are refused, even though they contain a dot like a web
    // address does.
    QTest::newRow("program path") << "C:\\Windows\\notepad.exe" << "";
    QTest::newRow("unix path") << "/usr/bin/xterm.sh" << "";
    QTest::newRow("file url") << "file:///etc/passwd.txt" << "";
    QTest::newRow("other scheme") << "javascript:alert(1).x" << "";
    // A dot alone does not make an address, so an amount typed into the box is not opened.
    QTest::newRow("plain number") << "12.50" << "";
    // The text is judged as a whole; a web address inside a sentence is not picked out.
    QTest::newRow("text with blanks") << "see www.example.com" << "";
}

void tst_CustomerEditor::openableAddress()
{
    QFETCH(QString, text);
    QFETCH(QString, url);
    // A refused text gives an empty QUrl, whose string is empty and so matches the empty url of
    // the data row.
    QCOMPARE(OpenableAddress(text).toString(), url);
}

TRO_TEST_MAIN(tst_CustomerEditor)
#include "tst_customereditor.moc"
