/*
 * Checks that the record classes can be used through Qt's property system without being QObjects.
 * The template checkRecord() does the general pass for a type: number of properties, names at both
 * ends, initial values, then a write and read of every property. members() runs it over the record
 * types, and the other two tests look closer at single members of Customer and Item, comparing
 * direct access to a field with access through its property.
 */
#include "core/RecordClasses.h"
#include "testsupport/TestMain.h"

#include <QMetaProperty>
#include <QtTest>

namespace {

// Reads and writes every member of a record by name, as the accounting link does.
template <class T>
void checkRecord(int memberCount, const QString &first, const QString &last)
{
    // Only the count and the two end names are compared, so adding or removing a member shows up
    // here, but swapping two in the middle does not. A failed check returns from this helper
    // alone, and members() then goes on with the next type.
    const QMetaObject &mo = T::staticMetaObject;
    QCOMPARE(mo.propertyCount(), memberCount);
    QCOMPARE(QString::fromLatin1(mo.property(0).name()), first);
    QCOMPARE(QString::fromLatin1(mo.property(memberCount - 1).name()), last);

    T record;
    for (int i = 0; i < memberCount; ++i) {
        const QMetaProperty p = mo.property(i);
        const QVariant value = p.readOnGadget(&record);
        // Integer members must start at 0; members of other types are compared as text and must
        // start empty.
        if (p.metaType().id() == QMetaType::Int)
            QCOMPARE(value.toInt(), 0);
        else
            QCOMPARE(value.toString(), QString());
    }
    // Each member holds its own value: write a distinct value into every one,
    // then read them all back.
    for (int i = 0; i < memberCount; ++i) {
        const QMetaProperty p = mo.property(i);
        // The offset of 1000 keeps a written number apart from the initial 0, which plain i would
        // repeat at index 0. Member 3 gets 1003 if it is an integer, otherwise the text "3".
        const QVariant value = p.metaType().id() == QMetaType::Int ? QVariant(1000 + i)
                                                                   : QVariant(QString::number(i));
        QVERIFY(p.writeOnGadget(&record, value));
    }
    // Reading starts only after all writes are done. If two properties shared one field, the later
    // write would have replaced the earlier value, and the earlier index would fail here.
    for (int i = 0; i < memberCount; ++i) {
        const QMetaProperty p = mo.property(i);
        const QVariant value = p.readOnGadget(&record);
        if (p.metaType().id() == QMetaType::Int)
            QCOMPARE(value.toInt(), 1000 + i);
        else
            QVERIFY2(value.toString() == QString::number(i), p.name());
    }
}

}

class TestRecordClasses : public QObject
{
    Q_OBJECT

private slots:
    void members()
    {
        checkRecord<Customer>(56, QStringLiteral("ListID"), QStringLiteral("CreditLimit"));
        checkRecord<vendor>(36, QStringLiteral("ListID"), QStringLiteral("AccountNumber"));
        checkRecord<Item>(37, QStringLiteral("AccountRef_ListID"), QStringLiteral("DepositToAccountRef_FullName"));
        checkRecord<cInvoice>(55, QStringLiteral("RefNumber"), QStringLiteral("FOB"));
        checkRecord<InvoiceItem>(17, QStringLiteral("TxnLineID"), QStringLiteral("VendorRef_FullName"));
        checkRecord<BillItem>(14, QStringLiteral("TxnLineID"), QStringLiteral("ClassRef_FullName"));
        checkRecord<ShipMethod>(7, QStringLiteral("ListID"), QStringLiteral("IsTaxable"));
        checkRecord<Terms>(13, QStringLiteral("ListID"), QStringLiteral("TermsType"));
        checkRecord<Account>(16, QStringLiteral("Parent_ListID"), QStringLiteral("TotalBalance"));
    }

    void salesTaxCodeIsANumber()
    {
        Customer c;
        QCOMPARE(c.SalesTaxCode, 0);
        // The type is checked as well as the value, because code that goes through the property
        // has to see an integer and not text.
        const int index = Customer::staticMetaObject.indexOfProperty("SalesTaxCode");
        QCOMPARE(Customer::staticMetaObject.property(index).metaType().id(), int(QMetaType::Int));
    }

    void accountRefsAreIndependent()
    {
        Item item;
        // The two names differ only by a prefix. One value is read back from the field and the
        // other through the property, so a property bound to the wrong field would return "Sales".
        item.AccountRef_FullName = QStringLiteral("Sales");
        item.IncomeAccountRef_FullName = QStringLiteral("Income:Parts");
        QCOMPARE(item.AccountRef_FullName, QStringLiteral("Sales"));
        const int index = Item::staticMetaObject.indexOfProperty("IncomeAccountRef_FullName");
        QCOMPARE(Item::staticMetaObject.property(index).readOnGadget(&item).toString(),
                 QStringLiteral("Income:Parts"));
    }
};

TRO_TEST_GUILESS_MAIN(TestRecordClasses)
#include "tst_recordclasses.moc"
