/*
 * Checks the routines that fill combo boxes and pick lists from database tables, and the handlers
 * that run when a user picks the "<Add new>" entry. A typical test inserts rows through a fixture,
 * calls a fill routine and compares the visible texts, and sometimes the keys kept under
 * Qt::UserRole, with an exact list. Those exact lists rely on the tables being empty when a
 * fixture is built. Whether "<Add new>" appears depends on an editor callback registered per list
 * in Module1; that registration outlives a test, so it is cleared after each one. The group filter
 * test works from an ini file instead of the database.
 */
#include "core/Module1.h"
#include "core/ui/ListFillers.h"
#include "core/Lookups.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"

#include <QComboBox>
#include <QListWidget>
#include <QtTest>

// QtTest finds the tests through the private slots and runs them in the order they are declared.
// The slots named initTestCase_data, cleanup and cleanupTestCase are hooks that it calls by name,
// so renaming one silently turns it into an ordinary test or drops its effect.
class tst_ListFillers : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here form QtTest's global data table, so the test slots run once per engine row.
    // That includes taxRateText and restoreGroupFilter, which do not fetch the engine; taxRateText
    // runs its own five rows again for each engine.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void cleanup();
    // Called once after the last test, not once per engine row.
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void warehouseCombo();
    void addNewOnlyWhenEditorExists();
    void referenceCombos();
    void taxItemCombo();
    void taxRateText_data();
    void taxRateText();
    void customerLimit();
    void accountCombo();
    void groupCombos();
    void addNewHandler();
    void addNewTaxItem();
    void restoreGroupFilter();
};

namespace {

// Lists the entries in display order, so one comparison covers content, order and the absence of
// extra entries.
QStringList texts(const QComboBox &c)
{
    QStringList out;
    for (int i = 0; i < c.count(); ++i)
        out << c.itemText(i);
    return out;
}

QStringList texts(const QListWidget &l)
{
    QStringList out;
    for (int i = 0; i < l.count(); ++i)
        out << l.item(i)->text();
    return out;
}

// Reads the row key behind each entry. An entry without stored data also reads as 0, so a 0 here
// does not prove that a key was set.
QList<int> keys(const QComboBox &c)
{
    QList<int> out;
    for (int i = 0; i < c.count(); ++i)
        out << c.itemData(i, Qt::UserRole).toInt();
    return out;
}

// Returns the highest key in the table, which is the row just inserted as long as no other insert
// into that table comes between. The names are placed in the SQL text because identifiers cannot
// be bound as parameters, so pass only fixed names. Note that the key column fills %1 and the
// table %2, the reverse of the parameter order.
int lastKey(const SharedConnectionFixture &fx, const QString &table, const QString &key)
{
    return fx.scalar(QStringLiteral("select max(%1) from %2").arg(key, table)).toInt();
}

// An editor that is never opened.
Module1::AddNewOutcome unexpectedEditor(const Module1::AddNewRequest &)
{
    // qFatal ends the whole test program, so an editor opened by mistake cannot pass unnoticed.
    // The return below only satisfies the signature.
    qFatal("the editor opened although no add-new entry was chosen");
    return {};
}

}

// QtTest calls this after each run of a test, also when a check in it has failed.
void tst_ListFillers::cleanup()
{
    // An empty callback withdraws the editor. addNewHandler registers a lambda that refers to its
    // own local variables, which no longer exist once that test returns, so leaving it registered
    // would be dangerous for later tests. A list that a new test registers must be added here, or
    // its "<Add new>" entry leaks into the tests that follow.
    for (auto list : {Module1::AddNewList::Warehouse, Module1::AddNewList::Customer, Module1::AddNewList::Vendor,
                      Module1::AddNewList::PaymentMethod, Module1::AddNewList::PaymentTerm,
                      Module1::AddNewList::ShipMethod, Module1::AddNewList::TaxCode, Module1::AddNewList::TaxItem,
                      Module1::AddNewList::Comments, Module1::AddNewList::CustomerType})
        Module1::setAddNewEditor(list, {});
}

void tst_ListFillers::warehouseCombo()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    // The row with key 0 must not show up in any of the lists below. Key 0 is also what the "<All
    // locations>" entry carries, so the two would be indistinguishable by key.
    fx.exec("insert into Warehouse (PKey,WarehouseName,FullName) values (0,'none','(none)')");
    // South goes in before North, so the expected order North, South can only come from sorting by
    // name and not from insertion order.
    fx.exec("insert into Warehouse (WarehouseName,FullName) values ('S','South')");
    const int south = lastKey(fx, "Warehouse", "PKey");
    fx.exec("insert into Warehouse (WarehouseName,FullName) values ('N','North')");
    const int north = lastKey(fx, "Warehouse", "PKey");
    fx.exec("insert into Warehouse (WarehouseName,FullName,Inactive) values ('O','Old',1)");
    Module1::setAddNewEditor(Module1::AddNewList::Warehouse, unexpectedEditor);

    QComboBox combo;
    // This entry must be gone after the fill, which shows that filling replaces the old content
    // instead of appending to it.
    combo.addItem(QStringLiteral("stale"));
    // With true as the last argument the list starts with "<All locations>" under key 0, and "<Add
    // new>" is left out although an editor is registered. With false, as in the next call, it is
    // the other way round.
    Module1::FillWarehouseCombo(&combo, 0, true);
    QCOMPARE(texts(combo), (QStringList{"<All locations>", "North", "South"}));
    QCOMPARE(keys(combo), (QList<int>{0, north, south}));

    Module1::FillWarehouseCombo(&combo, 0, false);
    QCOMPARE(texts(combo), (QStringList{"North", "South", "<Add new>"}));

    // A transfer's destination list does not offer its source.
    Module1::FillWarehouseCombo(&combo, south, false);
    QCOMPARE(texts(combo), (QStringList{"North", "<Add new>"}));

    // The report variant offers neither the "all" entry nor the command, even with the editor
    // registered.
    Module1::FillReportWarehouseCombo(&combo);
    QCOMPARE(texts(combo), (QStringList{"North", "South"}));

    QListWidget pick;
    Module1::FillWarehousePickList(&pick);
    // A pick list puts the command first, followed by a separator row of 22 underscores. The real
    // rows therefore start at index 2, where North is expected, while in the combo boxes they
    // start at 0 and the command comes last.
    QCOMPARE(texts(pick), (QStringList{"<Add new>", QString(22, u'_'), "North", "South"}));
    QCOMPARE(pick.item(2)->data(Qt::UserRole).toInt(), north);
}

void tst_ListFillers::addNewOnlyWhenEditorExists()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    fx.exec("insert into Warehouse (WarehouseName,FullName) values ('N','North')");
    fx.exec("insert into Vendor (VendorNomer,FullName) values ('V','Parts')");
    // No editor is registered yet, because cleanup withdrew those of the previous test.
    QVERIFY(!Module1::AddNewOffered(Module1::AddNewList::Warehouse));

    QComboBox combo;
    Module1::FillWarehouseCombo(&combo, 0, false);
    QCOMPARE(texts(combo), QStringList{"North"});
    QListWidget pick;
    Module1::FillWarehousePickList(&pick);
    // Without an editor the separator row disappears together with the command, so real rows start
    // at index 0 here and not at 2.
    QCOMPARE(texts(pick), QStringList{"North"});
    Module1::FillPaymentMethodCombo(&combo);
    // The table has no rows and there is no editor, so nothing is added, and the earlier North
    // entry has been cleared as well.
    QCOMPARE(combo.count(), 0);

    // The vendor list leaves it out when asked to, even with an editor.
    Module1::setAddNewEditor(Module1::AddNewList::Vendor, unexpectedEditor);
    // The third argument suppresses the command for this one call; the registered editor is left
    // in place, as the next call shows.
    Module1::FillVendorCombo(&combo, 0, true);
    QCOMPARE(texts(combo), QStringList{"Parts"});
    Module1::FillVendorCombo(&combo, 0, false);
    QCOMPARE(texts(combo), (QStringList{"Parts", "<Add new>"}));

    // Picking the last real row of a list without the command returns its key.
    Module1::FillWarehouseCombo(&combo, 0, false);
    // The only entry is both first and last. A handler that recognised the command just by its
    // place at the end would mistake North for it.
    combo.setCurrentIndex(0);
    // 77 is an arbitrary marker: it must still be there afterwards, because the handler changes
    // the caller's key only when something new was saved. The payment method handler is used on a
    // warehouse list here, which works because the result comes from the key stored with the
    // selected entry.
    int key = 77;
    QCOMPARE(Module1::AddNewPaymentMethodFromCombo(&combo, key, QString()), lastKey(fx, "Warehouse", "PKey"));
    QCOMPARE(key, 77);
}

void tst_ListFillers::referenceCombos()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    // The editor is registered for these lists only so that the command appears. Nothing in this
    // test picks it, so the callback must not run.
    for (auto list : {Module1::AddNewList::PaymentMethod, Module1::AddNewList::PaymentTerm,
                      Module1::AddNewList::ShipMethod, Module1::AddNewList::TaxCode, Module1::AddNewList::Comments,
                      Module1::AddNewList::CustomerType})
        Module1::setAddNewEditor(list, unexpectedEditor);

    QComboBox combo;
    // No active rows: only the command.
    fx.exec("insert into PaymentMethod (PaymentMethod,Inactive) values ('Gone',1)");
    Module1::FillPaymentMethodCombo(&combo);
    QCOMPARE(texts(combo), QStringList{"<Add new>"});

    fx.exec("insert into PaymentMethod (PaymentMethod) values ('Visa')");
    // Lower case is deliberate. Compared by character code, "V" (86) comes before "c" (99) and
    // Visa would lead; the expected order cash, Visa needs a comparison that ignores case.
    fx.exec("insert into PaymentMethod (PaymentMethod) values ('cash')");
    Module1::FillPaymentMethodCombo(&combo);
    QCOMPARE(texts(combo), (QStringList{"cash", "Visa", "<Add new>"})); // order ignores case
    // The command reads as key 0, so it never looks like a real row, whose generated key is
    // positive.
    QCOMPARE(combo.itemData(2, Qt::UserRole).toInt(), 0);

    // The same combo box is reused for the different lists, so each comparison also proves that
    // the entries of the previous list were removed.
    fx.exec("insert into PaymentTerms (PaymentTerm) values ('Net 30')");
    Module1::FillPaymentTermCombo(&combo);
    QCOMPARE(texts(combo), (QStringList{"Net 30", "<Add new>"}));
    fx.exec("insert into ShipMethod (ShippingMethod) values ('UPS')");
    Module1::FillShipMethodCombo(&combo);
    QCOMPARE(texts(combo), (QStringList{"UPS", "<Add new>"}));
    fx.exec("insert into SalesTaxCode (TaxCode) values ('NON')");
    fx.exec("insert into SalesTaxCode (TaxCode) values ('Tax')");
    Module1::FillTaxCodeCombo(&combo);
    QCOMPARE(texts(combo), (QStringList{"NON", "Tax", "<Add new>"}));
    fx.exec("insert into Comments (Comments) values ('Thank you')");
    fx.exec("insert into Comments (Comments) values ('Call us')");
    Module1::FillCommentsCombo(&combo);
    QCOMPARE(texts(combo), (QStringList{"Thank you", "Call us", "<Add new>"})); // table order
    // The list shows FullName, "Retail", and not the short code "R".
    fx.exec("insert into CustomerType (CustomerType,FullName) values ('R','Retail')");
    Module1::FillCustomerTypeCombo(&combo);
    QCOMPARE(texts(combo), (QStringList{"Retail", "<Add new>"}));

    // Currency and status lists end with their last real row and offer no command.
    fx.exec("insert into Currencies (CurrCode) values ('USD')");
    fx.exec("insert into Currencies (CurrCode) values ('EUR')");
    Module1::FillCurrencyCombo(&combo);
    QCOMPARE(texts(combo), (QStringList{"EUR", "USD"}));
    // Closed is inserted first and also comes first by name, so the expected order Open, Closed
    // shows sorting by StatusCode. The code itself serves as the entry's key.
    fx.exec("insert into Status (StatusCode,StatusName) values (2,'Closed')");
    fx.exec("insert into Status (StatusCode,StatusName) values (1,'Open')");
    Module1::FillStatusCombo(&combo);
    QCOMPARE(texts(combo), (QStringList{"Open", "Closed"}));
    QCOMPARE(keys(combo), (QList<int>{1, 2}));
}

void tst_ListFillers::taxItemCombo()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    // Only active rows with ProdType 10 are expected in the list. T3 is left out because of
    // HoldSales, and the bolt because its ProdType is 2.
    fx.exec("insert into Product (ProductName,FullName,SalesPrice,ProdType) values ('T1','State',8.25,10)");
    const int state = lastKey(fx, "Product", "ProductKey");
    fx.exec("insert into Product (ProductName,FullName,SalesPrice,ProdType) values ('T2','City',8,10)");
    fx.exec("insert into Product (ProductName,FullName,SalesPrice,ProdType,HoldSales) values ('T3','Held',5,10,1)");
    fx.exec("insert into Product (ProductName,FullName,SalesPrice,ProdType) values ('P','Bolt',1,2)");

    QComboBox combo;
    qint16 width = 0;
    Module1::FillTaxItemCombo(&combo, width);
    // The width is an output: the length of the longest name, but no less than 10. "State" has 5
    // characters and "City" 4, so the minimum applies.
    QCOMPARE(width, qint16(10)); // at least 10
    // Each name is followed by two spaces for every character it is shorter than the width. For
    // State that is 2 * (10 - 5) = 10 spaces, for City 2 * (10 - 4) = 12. An empty entry closes
    // the list, so a tax item can also be left unchosen.
    QCOMPARE(texts(combo), (QStringList{"8.25% State" + QString(10, u' '), "8.0% City" + QString(12, u' '), ""}));
    QCOMPARE(combo.itemData(0, Qt::UserRole).toInt(), state);

    Module1::setAddNewEditor(Module1::AddNewList::TaxItem, unexpectedEditor);
    fx.exec("insert into Product (ProductName,FullName,SalesPrice,ProdType) values ('T4','County district tax',0.5,10)");
    Module1::FillTaxItemCombo(&combo, width);
    // "County district tax" has 19 characters and now sets the width. State is padded with 2 * (19
    // - 5) = 28 spaces, and the longest name gets none.
    QCOMPARE(width, qint16(19));
    QCOMPARE(combo.itemText(0), "8.25% State" + QString(28, u' '));
    QCOMPARE(combo.itemText(2), QStringLiteral("0.5% County district tax"));
    // Index 3 is the first entry after the three tax rows. The empty entry comes before the
    // command, which stays last.
    QCOMPARE(texts(combo).mid(3), (QStringList{"", "<Add new>"}));
}

void tst_ListFillers::taxRateText_data()
{
    // The expected texts have at most two decimals and at least one: trailing zeros are dropped,
    // but 8 still becomes "8.0".
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two decimals") << 8.25 << "8.25";
    QTest::newRow("whole") << 8.0 << "8.0";
    QTest::newRow("one decimal") << 7.5 << "7.5";
    // 6.125 can be stored exactly in binary, so this is a true tie. Rounding it to the even digit
    // would give 6.12; the expected 6.13 requires rounding the half up.
    QTest::newRow("rounded") << 6.125 << "6.13";
    QTest::newRow("zero") << 0.0 << "0.0";
}

void tst_ListFillers::taxRateText()
{
    QFETCH(double, rate);
    QFETCH(QString, expected);
    QCOMPARE(Module1::TaxRateText(rate), expected);
}

// Checks the cap of 32000 customers per list. The inserting statement differs by engine only in
// how it pads the number to five digits, since the two servers offer different functions for that.
void tst_ListFillers::customerLimit()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    // 32001 customers named C00001 … C32001 in one statement.
    fx.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 32001) "
                           "INSERT INTO Customer (CustomNomer, FullName) SELECT %1, %1 FROM n")
                .arg(fx.db.isServer() ? QStringLiteral("'C' || lpad(i::text, 5, '0')")
                                      : QStringLiteral("'C' || printf('%05d', i)")));
    // This name sorts before C00001, so it would be the first entry if customers on hold were not
    // filtered out.
    fx.exec("insert into Customer (CustomNomer,FullName,Hold) values ('A','AAA on hold',1)");
    Module1::setAddNewEditor(Module1::AddNewList::Customer, unexpectedEditor);

    QComboBox combo;
    Module1::FillCustomerCombo(&combo, 0);
    // 32000 customers plus the command. Indexes 0 to 31999 hold customers, and index 32000 holds
    // "<Add new>".
    QCOMPARE(combo.count(), 32001);
    // The padding to five digits makes text order equal to number order; unpadded, C10 would come
    // before C2 and the entry at the cap would be a different one.
    QCOMPARE(combo.itemText(0), QStringLiteral("C00001"));
    QCOMPARE(combo.itemText(31999), QStringLiteral("C32000"));
    QCOMPARE(combo.itemText(32000), QStringLiteral("<Add new>"));
    // The last customer falls beyond the cap. It is the command, not this customer, that takes the
    // 32001st place.
    QCOMPARE(combo.findText(QStringLiteral("C32001")), -1);

    QListWidget pick;
    Module1::FillCustomerPickList(&pick);
    // The pick list has the command and the separator on top of the 32000 customers, so the
    // customer at position 31999 sits at index 31999 + 2 = 32001.
    QCOMPARE(pick.count(), 32002);
    QCOMPARE(pick.item(32001)->text(), QStringLiteral("C32000"));

    // The excluded customer is skipped.
    const int first = Module1::FindCustomerKeyByNumber(QStringLiteral("C00001"));
    Module1::FillCustomerCombo(&combo, first);
    QCOMPARE(combo.itemText(0), QStringLiteral("C00002"));
}

void tst_ListFillers::accountCombo()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    // ParentRef is empty for a top-level account and names the parent account for a child one.
    fx.exec("insert into Account (AccountNumber,Name,ParentRef,IsActive) values ('1000','Bank','',1)");
    fx.exec("insert into Account (AccountNumber,Name,ParentRef,IsActive) values ('1010','Petty cash','Bank',1)");
    // The number 0999 would sort first, so a missing filter on IsActive would show at once.
    fx.exec("insert into Account (AccountNumber,Name,ParentRef,IsActive) values ('0999','Closed','',0)");
    QComboBox combo;
    Module1::FillAccountCombo(&combo, false);
    // A child account gets a space before its name, between the colon and the text. With true as
    // the argument the number and the colon go, but that indenting space stays.
    QCOMPARE(texts(combo), (QStringList{"1000:Bank", "1010: Petty cash"}));
    Module1::FillAccountCombo(&combo, true);
    QCOMPARE(texts(combo), (QStringList{"Bank", " Petty cash"}));
}

void tst_ListFillers::groupCombos()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    // Two products share the group Tools, which must be listed once. The rows with a blank and
    // with a null KeyCode test what counts as having no group.
    fx.exec("insert into Product (ProductName,FullName,KeyCode) values ('1','1','Tools')");
    fx.exec("insert into Product (ProductName,FullName,KeyCode) values ('2','2','Tools')");
    fx.exec("insert into Product (ProductName,FullName,KeyCode) values ('3','3','   ')");
    fx.exec("insert into Product (ProductName,FullName,KeyCode) values ('4','4','Bolts:Steel')");
    fx.exec("insert into Product (ProductName,FullName) values ('5','5')");
    fx.exec("insert into Invoice (InvNomer,Salesperson,FOB) values ('1','Ann','Origin')");
    fx.exec("insert into Invoice (InvNomer,Salesperson,FOB) values ('2','','Origin')");

    QComboBox combo;
    Module1::FillGroupCombo(&combo, "Product", "<All Departments>");
    QCOMPARE(texts(combo), (QStringList{"<All Departments>", "Bolts:Steel", "Tools"}));
    // Without a heading the list starts directly with the first group.
    Module1::FillGroupCombo(&combo, "Product", QString());
    QCOMPARE(texts(combo), (QStringList{"Bolts:Steel", "Tools"}));
    QListWidget list;
    Module1::FillGroupList(&list, "Product", "<All Departments>");
    QCOMPARE(texts(list), (QStringList{"<All Departments>", "Bolts:Steel", "Tools"}));
    // This variant puts an empty entry first and keeps the value made of three spaces as an entry
    // of its own, whereas FillGroupCombo drops it.
    Module1::FillGroupComboWithBlank(&combo, "Product");
    QCOMPARE(texts(combo), (QStringList{"", "   ", "Bolts:Steel", "Tools"}));
    // The invoice with an empty salesperson does not produce a second empty entry next to the
    // leading one.
    Module1::FillSalespersonCombo(&combo, "Invoice");
    QCOMPARE(texts(combo), (QStringList{"", "Ann"}));
    Module1::FillFobCombo(&combo, "Invoice");
    QCOMPARE(texts(combo), (QStringList{"", "Origin"}));

    // The list reports its own failure and keeps what it had added.
    TestSupport::DialogRecorder boxes;
    // The heading is added before the query runs, so it is what remains after the failure. The
    // list version shows one dialog titled with the routine's name and returns normally, while the
    // combo box version below throws to its caller.
    Module1::FillGroupList(&list, "NoSuchTable", "<All Departments>");
    QCOMPARE(texts(list), QStringList{"<All Departments>"});
    QCOMPARE(boxes.requests().size(), 1);
    QCOMPARE(boxes.requests().first().title, QStringLiteral("FillGroupList"));
    QCOMPARE(boxes.requests().first().icon, int(Dialogs::Critical));
    // A table argument that is not a plain name never reaches the database.
    QVERIFY_THROWS_EXCEPTION(ado::Error, Module1::FillGroupCombo(&combo, "Product; delete from Product", QString()));
    // All five products inserted above are still there, so the delete inside the argument did not
    // run.
    QCOMPARE(fx.count("Product"), 5);
}

void tst_ListFillers::addNewHandler()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    // The key is read right after each insert, while that row still has the highest key.
    fx.exec("insert into PaymentMethod (PaymentMethod) values ('Cash')");
    const int cash = lastKey(fx, "PaymentMethod", "PKey");
    fx.exec("insert into PaymentMethod (PaymentMethod) values ('Visa')");
    const int visa = lastKey(fx, "PaymentMethod", "PKey");

    QString seenText;
    bool save = false;
    // Stands in for the editor dialog. With save off it returns a default outcome, which the
    // handler takes as cancelled; with save on it stores the typed name and reports the new key.
    // It captures locals by reference, so it must not be called after this test ends.
    Module1::setAddNewEditor(Module1::AddNewList::PaymentMethod, [&](const Module1::AddNewRequest &r) {
        seenText = r.typedText;
        Module1::AddNewOutcome out;
        if (save) {
            // The copy is needed because FindOrAddPaymentMethodKey trims its argument in place and
            // the request is const.
            QString name = r.typedText;
            out.key = Module1::FindOrAddPaymentMethodKey(name);
            out.saved = true;
        }
        return out;
    });

    QComboBox combo;
    Module1::FillPaymentMethodCombo(&combo);
    QCOMPARE(texts(combo), (QStringList{"Cash", "Visa", "<Add new>"}));

    // An ordinary entry: its key, the caller's key untouched.
    int key = visa;
    combo.setCurrentIndex(0);
    QCOMPARE(Module1::AddNewPaymentMethodFromCombo(&combo, key, QStringLiteral("Cash")), cash);
    QCOMPARE(key, visa);

    // Cancelled: the previous entry again, its key returned, the list unchanged.
    combo.setCurrentIndex(2);
    // The key passed in stands for the previous choice. After a cancel the handler selects the
    // entry with that key, so the box does not stay on the command.
    QCOMPARE(Module1::AddNewPaymentMethodFromCombo(&combo, key, QStringLiteral("Amex")), visa);
    QCOMPARE(seenText, QStringLiteral("Amex"));
    QCOMPARE(key, visa);
    QCOMPARE(combo.currentText(), QStringLiteral("Visa"));
    QCOMPARE(texts(combo), (QStringList{"Cash", "Visa", "<Add new>"}));
    QCOMPARE(fx.count("PaymentMethod"), 2);

    // Saved: refilled, the new method selected and returned.
    save = true;
    // Index 2 is still the command, because the cancelled attempt left the list as it was.
    combo.setCurrentIndex(2);
    const int amex = Module1::AddNewPaymentMethodFromCombo(&combo, key, QStringLiteral("Amex"));
    QVERIFY(amex > 0 && amex != visa);
    QCOMPARE(key, amex);
    // Amex sorts to the front and shifts the others, so the new entry has to be selected by its
    // key and not by its former position.
    QCOMPARE(texts(combo), (QStringList{"Amex", "Cash", "Visa", "<Add new>"}));
    QCOMPARE(combo.currentText(), QStringLiteral("Amex"));
}

void tst_ListFillers::addNewTaxItem()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    fx.exec("insert into Product (ProductName,FullName,SalesPrice,ProdType) values ('T1','State',8.25,10)");
    const int state = lastKey(fx, "Product", "ProductKey");
    // This editor reports success with key 0 and only the name, so the handler has to look the key
    // up by full name after the refill.
    Module1::setAddNewEditor(Module1::AddNewList::TaxItem, [](const Module1::AddNewRequest &) {
        // The product needs type 10, or the refilled tax list would not contain it and it could
        // not be selected.
        Module1::FindOrAddProductKey(QStringLiteral("County district tax"), QString(), 0, 10);
        return Module1::AddNewOutcome{true, 0, QStringLiteral("County district tax")};
    });
    QComboBox combo;
    qint16 width = 0;
    Module1::FillTaxItemCombo(&combo, width);
    combo.setCurrentIndex(combo.count() - 1);
    int key = state;
    const int added = Module1::AddNewTaxItemFromCombo(&combo, key, width);
    QCOMPARE(added, Module1::FindProductKeyByFullName(QStringLiteral("County district tax")));
    QCOMPARE(key, added);
    QCOMPARE(width, qint16(19)); // the refill wrote the new width back
    // No sales price was given, so the rate shows as 0.0. Only the start is compared, which keeps
    // the padding out of this check.
    QVERIFY(combo.currentText().startsWith(QStringLiteral("0.0% County district tax")));
}

void tst_ListFillers::restoreGroupFilter()
{
    TestSupport::ProgramDir dir;
    const QString ini = ProgramFolder::file(QStringLiteral("Kestrova.ini"));
    QComboBox combo;
    combo.addItems({"<All Departments>", "Bolts:Steel", "Tools"});

    // Starts away from the first entry, so that index 0 afterwards proves the routine moved the
    // selection.
    combo.setCurrentIndex(2);
    Module1::RestoreGroupFilter(QStringLiteral("15"), &combo);
    QCOMPARE(combo.currentIndex(), 0); // nothing saved

    // The filter is read from the section named by the first argument, here "15", and needs the
    // check flag, the operator and the text together.
    modINI::WriteIniValue(ini, "15", "chkGroup", "1");
    modINI::WriteIniValue(ini, "15", "cmbGroup", "=");
    // The spaces around the saved text must not prevent the match with the entry "Tools".
    modINI::WriteIniValue(ini, "15", "txtGroup", " Tools ");
    Module1::RestoreGroupFilter(QStringLiteral("15"), &combo);
    QCOMPARE(combo.currentIndex(), 2);

    // A saved group that is no longer in the list falls back to the first entry instead of leaving
    // Tools selected from the call before.
    modINI::WriteIniValue(ini, "15", "txtGroup", "Gone");
    Module1::RestoreGroupFilter(QStringLiteral("15"), &combo);
    QCOMPARE(combo.currentIndex(), 0);

    modINI::WriteIniValue(ini, "15", "txtGroup", "Tools");
    // The text matches an entry again, but the operator is not "=", so no group is chosen and the
    // first entry stays selected.
    modINI::WriteIniValue(ini, "15", "cmbGroup", "Like");
    Module1::RestoreGroupFilter(QStringLiteral("15"), &combo);
    QCOMPARE(combo.currentIndex(), 0);
}

TRO_TEST_MAIN(tst_ListFillers)
#include "tst_listfillers.moc"
