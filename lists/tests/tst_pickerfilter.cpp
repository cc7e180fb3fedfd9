// The customer, vendor and item pickers filter through the filter dialog's
// pages of their lists: the saved choices of a page select the rows, with
// the typed values bound.
#include "core/CommandRegistry.h"
#include "core/AppContext.h"
#include "core/Module1.h"
#include "database/views/ViewCatalogue.h"
#include "lists/ui/InvoiceList1.h"
#include "masterdata/CustomerList.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"

#include <QtTest>

using MasterData::CustomerList;

namespace {

const QStringList pickerViews = {QStringLiteral("PurchasePr"), QStringLiteral("SalePr"), QStringLiteral("pAllocated1"),
                                 QStringLiteral("pAllocated"), QStringLiteral("Stock"), QStringLiteral("CustomerTotal"),
                                 QStringLiteral("CustomerPaid"), QStringLiteral("CustomerBalance0"),
                                 QStringLiteral("VendorTotal"), QStringLiteral("VendorPaid"),
                                 QStringLiteral("VendorBalance0"), QStringLiteral("LastSalePrice2")};

// Customer 12 has an apostrophe and customer 14 a percent sign in CompanyName, which the data rows
// search for; a doubled apostrophe is how SQL writes one. Product keys 1 to 3 differ from the
// customer keys, so rows taken from the wrong list would show.
const char *const pickerRows = R"SQL(
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company');
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName) VALUES
  (12,'C-12','Bob','Bob''s Garage'),(13,'C-13','Ann','Ann Ltd'),(14,'C-14','Carl','Carl 50% Off');
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, SalesPrice, KeyCode)
  VALUES (1,'BOLT','BOLT','BOLT','Bolt',2,10,'Hardware'),(2,'NUT','NUT','NUT','Nut',2,1,'Hardware'),
         (3,'SERV','SERV','SERV','Service',1,20,'Labour');
)SQL";

}

// One data-driven test: choices are written to the ini file, the picker loads, and the keys of its
// rows are compared.
class TestPickerFilter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase() { registerListsCommands(CommandRegistry::instance(), AppContext::current()); }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void savedChoicesSelectRows_data();
    void savedChoicesSelectRows();
};

// A choice takes three entries: chk switches the field on, cmb holds the operator and txt the
// value. "cmbItem==" is split at its first equals sign, so the operator saved is "=".
void TestPickerFilter::savedChoicesSelectRows_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QStringList>("choices"); // key=value of the page's section
    QTest::addColumn<QList<int>>("keys");
    QTest::newRow("no filter") << "Customer" << QStringList{} << QList<int>{12, 13, 14};
    QTest::newRow("customer =") << "Customer" << QStringList{"chkItem=1", "cmbItem==", "txtItem=Bob"} << QList<int>{12};
    QTest::newRow("company like, apostrophe")
        << "Customer" << QStringList{"chkName=1", "cmbName=Like", "txtName='s Gar"} << QList<int>{12};
    QTest::newRow("percent is a character")
        << "Customer" << QStringList{"chkName=1", "cmbName=Like", "txtName=50%"} << QList<int>{14};
    // Compared as a plain value this text equals no name, so the list is empty; the count at the
    // end of the test shows that the customers are still there.
    QTest::newRow("hostile text finds nothing")
        << "Customer" << QStringList{"chkItem=1", "cmbItem==", "txtItem='; drop table Customer; --"} << QList<int>{};
    QTest::newRow("item =") << "Product" << QStringList{"chkItem=1", "cmbItem==", "txtItem=NUT"} << QList<int>{2};
}

void TestPickerFilter::savedChoicesSelectRows()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(QStringList, choices);
    QFETCH(QList<int>, keys);
    // A new folder for each row keeps the choices saved by an earlier row out of this one.
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, pickerViews);
    fx.script(QString::fromLatin1(pickerRows));
    CustomerList l;
    // Set before section() is asked for, so that the choices land in the section of this kind's
    // page. load() comes after they are written, because it selects rows by what is saved.
    l.regim = regim;
    for (const QString &c : choices)
        modINI::WriteIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), l.section(), c.section(QLatin1Char('='), 0, 0),
                              c.section(QLatin1Char('='), 1));
    l.load({});
    QList<int> got;
    for (int row = 0; row < int(l.rs->RecordCount()); ++row)
        got << l.keyOfRow(row);
    // The picker's own order is not under test, so the keys are sorted to match the expected
    // lists, which are written in ascending order.
    std::sort(got.begin(), got.end());
    QCOMPARE(got, keys);
    QCOMPARE(fx.scalar(QStringLiteral("select count(*) from Customer")).toInt(), 3);
}

TRO_TEST_MAIN(TestPickerFilter)
#include "tst_pickerfilter.moc"
