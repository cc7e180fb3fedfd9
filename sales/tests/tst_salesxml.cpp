// Loading an XML document exchange file into an open sales document: a file
// of the older Windows program, refused files, the records a file would add
// shown before any is added, a purchase order from a new customer, loading
// the same document twice, and a document saved as a file and loaded back.
#include "core/Module1.h"
#include "core/Session.h"
#include "database/views/ViewCatalogue.h"
#include "rendering/DocumentXml.h"
#include "items/MissingItems.h"
#include "platform/ado/AdoTypes.h"
#include "platform/ado/RecordsetXml.h"
#include "sales/SalesDocument.h"
#include "sales/SalesSave.h"
#include "sales/SalesXmlLoad.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QTemporaryDir>
#include <QXmlStreamWriter>
#include <QtTest>

using namespace Sales;

namespace {

// The views pass through inCreationOrder before a fixture gets them, so the order they are written
// in here does not matter.
QStringList xmlViews()
{
    return ModuleSQL::inCreationOrder({QStringLiteral("PaymentDetaili"), QStringLiteral("InvPay"),
                                       QStringLiteral("PaymentDetailO2"), QStringLiteral("ShippedOrder"),
                                       QStringLiteral("OrderSale0")});
}

// The lists that a loaded file is matched against. Customer 13 has an apostrophe in the name, and
// product 1 has the code B-8 but the name BOLT, so a mix-up of code and name becomes visible; for
// product 2 both are X.
const char *const xmlRows = R"SQL(
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company');
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, BillingAddress1, BillingCity, CurrBalance)
  VALUES (13,'OB-1','O''Brien & Sons','1 Quay St','Cork',5),(14,'C-14','Ann Smith','','',0);
INSERT INTO PaymentTerms (PKey, PaymentTerm) VALUES (3,'Net 30');
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, SalesPrice)
  VALUES (1,'B-8','BOLT','BOLT','Bolt',2,0.3),(2,'X','X','X','Part X',2,4);
)SQL";

// The server's key sequences moved past the keys the rows above give.
void moveXmlKeysOn(const SharedConnectionFixture &fx)
{
    // Rows inserted with explicit keys do not advance a server's sequences, and the next generated
    // key could collide with them. After setval to 1000 the next key is 1001, above each key given
    // in these tests.
    if (!fx.isServer())
        return;
    // Each entry is a table and its key column, separated by a bar. A table that receives explicit
    // keys in a test and generated keys later belongs in this list.
    for (const char *t : {"Invoice|InvKey", "InvoiceDetail|InvDetKey", "Customer|CustomerKey", "Product|ProductKey",
                          "Warehouse|PKey", "PaymentTerms|PKey"}) {
        const QStringList p = QString::fromLatin1(t).split(QLatin1Char('|'));
        // PostgreSQL stores unquoted names in lower case, and this function takes the column
        // argument literally, so both names are lowered first.
        fx.scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), 1000)").arg(p[0].toLower(), p[1].toLower()));
    }
}

QString fixture(const char *name)
{
    // The path is built from the source directory compiled into the program, so the data file is
    // found whatever the working directory is.
    return QStringLiteral(TRO_SOURCE_DIR "/exchange/tests/data/") + QLatin1String(name);
}

// A rowset: columns named "#Name" hold numbers, the others texts; an invalid value is Null.
ado::RecordsetPtr rowset(const QStringList &columns, const QList<QVariantList> &rows)
{
    // Fields have to be appended before Open, rows are added after it. The "#" only selects the
    // number type and is not part of the field's name.
    auto rs = ado::Recordset::create();
    for (const QString &c : columns)
        rs->appendField(c.startsWith(QLatin1Char('#')) ? c.mid(1) : c,
                        c.startsWith(QLatin1Char('#')) ? ado::adDouble : ado::adVarWChar);
    rs->Open();
    for (const QVariantList &r : rows) {
        rs->AddNew();
        // A field that is skipped here stays Null, and so do the columns beyond the end of a short
        // row.
        for (int i = 0; i < r.size(); ++i)
            if (r[i].isValid())
                rs->setValue(i, r[i]);
        rs->Update();
    }
    return rs;
}

// Builds a document file in memory: each named rowset becomes an element under the root, in the
// order given, and a closing Time element says what kind of document it is and who sent it to
// whom. With no elements it yields a file that has a kind but no content, as the "transfer" row
// uses it.
QByteArray exchangeFile(const QString &document, const QString &from, const QString &email, const QString &to,
                        const QList<QPair<QString, ado::RecordsetPtr>> &elements)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartElement(QStringLiteral("TarvikInventory"));
    for (const auto &[name, rs] : elements) {
        w.writeStartElement(name);
        ado::writeRowsetXml(w, *rs);
        w.writeEndElement();
    }
    w.writeStartElement(QStringLiteral("Time"));
    w.writeAttribute(QStringLiteral("Document"), document);
    w.writeAttribute(QStringLiteral("FromCompany"), from);
    w.writeAttribute(QStringLiteral("EmailCompany"), email);
    w.writeAttribute(QStringLiteral("ToCompany"), to);
    w.writeEndElement();
    w.writeEndElement();
    return out;
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    // The file object is closed when the function returns, so the bytes are on disk before the
    // caller hands the path to the loader.
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// A sales document together with a scripted user. Questions of the loader are noted in asked and
// answered from the front of answers, and its messages are collected in shown. A test fills
// answers, calls Form_Load on the document and then load.
struct Loading
{
    SalesDocument d;
    QStringList asked, shown;
    QList<bool> answers;
    explicit Loading(const QString &regim = QStringLiteral("Invoice"))
    {
        // Set before the tests call Form_Load, so that the form opens a new document of this kind
        // and not a stored one.
        d.pbRegim = regim;
        d.pbNew = true;
        d.pbInvKey = -1;
        // Messages of the document itself go to the test log. Only the loader's own messages reach
        // shown, which is what refusedFiles compares.
        d.message = [](const QString &t, const QString &) { qWarning("%s", qPrintable(t)); };
    }
    // Makes a new loader for each call, wired to the scripted answers. As it is gone on return, a
    // caller who wants the box texts and the list of added records passes a second loader, which
    // serves only as a container for these three values.
    SalesXmlLoader::Outcome load(const QString &path, SalesXmlLoader *keep = nullptr)
    {
        SalesXmlLoader loader(d);
        loader.ask = [this](const QString &t) {
            asked << t;
            // When the answers run out the reply is No, so a question the test did not expect
            // cannot be agreed to by accident.
            return answers.isEmpty() ? false : answers.takeFirst();
        };
        loader.message = [this](const QString &t, const QString &, bool) { shown << t; };
        const SalesXmlLoader::Outcome o = loader.loadFile(path);
        if (keep) {
            keep->customerBoxText = loader.customerBoxText;
            keep->poBoxText = loader.poBoxText;
            keep->added = loader.added;
        }
        return o;
    }
    // One string per line: code, description, quantity, price, taxable, product key and line ID.
    // Numbers print in their shortest form, so 10.0 reads as 10.
    QStringList lines() const
    {
        QStringList out;
        for (int r = 0; r < d.lineCount(); ++r)
            out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                       .arg(d.lineValue(r, QStringLiteral("ProductCode")).toString(),
                            d.lineValue(r, QStringLiteral("Description")).toString())
                       .arg(Module1::NzDouble(d.lineValue(r, QStringLiteral("Quantity"))))
                       .arg(Module1::NzDouble(d.lineValue(r, QStringLiteral("UnitPrice"))))
                       .arg(d.lineValue(r, QStringLiteral("Taxable")).toString())
                       .arg(Module1::NzDouble(d.lineValue(r, QStringLiteral("ProductKey"))))
                       .arg(d.lineValue(r, QStringLiteral("TxnLineID")).toString());
        return out;
    }
};

// A snapshot of the tables a load or a save might write to. Tests take it before and after a step
// and compare the two to show that nothing was added or altered.
QStringList listRows(const SharedConnectionFixture &fx)
{
    QStringList all;
    for (const char *t : {"Customer", "PaymentTerms", "Warehouse", "Product", "Invoice", "InvoiceDetail"})
        all << fx.rows(QStringLiteral("select * from %1").arg(QLatin1String(t)));
    return all;
}

}

class TestSalesXml : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
    }
    // Logs in before each test function and data row, since loading and saving run under the
    // current session.
    void init() { Module1::CurrentSession.loginAdmin(QStringLiteral("Admin")); }
    void cleanupTestCase()
    {
        // olderFileLoadsAndSavesOnce installs a global handler that says yes to each question; it
        // is removed here so that it does not outlive the tests.
        Module1::setYesNoQuestion({});
        SharedConnectionFixture::releaseAll();
    }

    void olderFileLoadsAndSavesOnce();
    void refusedFiles_data();
    void refusedFiles();
    void recordsShownBeforeAdding();
    void savedAndLoadedBack();
};

void TestSalesXml::olderFileLoadsAndSavesOnce()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, xmlViews());
    // The lists must be in place before Form_Load and the load, as the file's customer, term and
    // items are looked up in them.
    fx.script(QString::fromLatin1(xmlRows));
    moveXmlKeysOn(fx);
    Loading l;
    QVERIFY(l.d.Form_Load());
    // One yes is enough: customer and payment term are already in the lists, so the question
    // whether to create the document is the only one.
    l.answers = {true};
    SalesXmlLoader result(l.d);
    QCOMPARE(l.load(fixture("older-invoice.xml"), &result), SalesXmlLoader::Outcome::Loaded);
    QCOMPARE(l.asked, QStringList{QStringLiteral("You have Invoice #2015-0041 from Tarvik Supply to O'Brien & Sons. "
                                                 "Do you want to create a Invoice using this XML document?")});
    // The unknown item is not reported as added, because the loader leaves its creation to the
    // save.
    QCOMPARE(result.added, QStringList{});
    QCOMPARE(result.customerBoxText, QStringLiteral("O'Brien & Sons"));
    // Key 13 shows that the name was found in spite of its apostrophe, and the term "Net 30"
    // likewise resolves to key 3 below.
    QCOMPARE(l.d.headerNumber(QStringLiteral("Customer")), 13.0);
    QCOMPARE(l.d.headerText(QStringLiteral("Statement")), QStringLiteral("Created from Invoice #2015-0041"));
    QCOMPARE(l.d.headerNumber(QStringLiteral("TermPkey")), 3.0);
    QCOMPARE(l.d.headerNumber(QStringLiteral("Shipping")), 12.5);
    QCOMPARE(l.d.headerNumber(QStringLiteral("DiscountProc")), 5.0);
    QCOMPARE(l.d.headerText(QStringLiteral("BillAddress4")), QStringLiteral("Cork"));
    QCOMPARE(l.d.header(QStringLiteral("Date")).toDate(), QDate(2015, 6, 3));
    // The empty row takes the first line; an unknown item keeps key 0 and the
    // sender's code for the save.
    QCOMPARE(l.lines(), (QStringList{QStringLiteral("BOLT|Bolt M8|10|0.25|Y|1|nbrB-8"),
                                     QStringLiteral("Gadget \"Pro\"|Imported item|2|19.99|N|0|nbrG-PRO")}));
    QCOMPARE(l.d.lineValue(1, QStringLiteral("Warranty")).toDate(), QDate(2016, 6, 3));
    // A loaded document counts as edited, since nothing of it is stored yet.
    QVERIFY(l.d.changed);

    // Saving creates the missing item, with consent.
    Module1::setYesNoQuestion([](const QString &) { return Module1::YesNoAnswer{true, 0}; });
    SalesSave save(l.d);
    // The save calls back for missing products instead of creating them itself. The lambda refers
    // to the loaded document's lines, so that document has to live until run returns.
    save.addMissingProducts = [&] {
        Module1::AddMissingProducts(l.d.rsD, QStringLiteral("SalesPrice"), QStringLiteral("UnitPrice"), true);
    };
    SaveRequest request;
    request.numberText = l.d.headerText(QStringLiteral("InvNomer"));
    request.customerText = l.d.customerNumber;
    QCOMPARE(save.run(request), SalesSave::Outcome::Saved);
    // The save gives the invoice its own number. It is read back because the question on the
    // second load must name it; the table holds just this one invoice.
    const QString number = fx.scalar(QStringLiteral("select InvNomer from Invoice")).toString();
    // The new product gets the code G-PRO, the part after "nbr" in its line ID, while the line
    // keeps the sender's name for it. The known item is still linked to the existing product with
    // code B-8.
    QCOMPARE(fx.rows(QStringLiteral("select d.ProductCode, p.FullName, p.ProductCode from InvoiceDetail d join Product p on "
                                    "p.ProductKey=d.ProductKey order by d.InvDetKey")),
             (QStringList{QStringLiteral("BOLT|BOLT|B-8"), QStringLiteral("Gadget \"Pro\"|Gadget \"Pro\"|G-PRO")}));

    // A second load of the same document asks first; No changes nothing.
    const QStringList before = listRows(fx);
    Loading again;
    QVERIFY(again.d.Form_Load());
    // Yes to creating the document, then No to the question about the copy that exists already.
    again.answers = {true, false};
    QCOMPARE(again.load(fixture("older-invoice.xml")), SalesXmlLoader::Outcome::Cancelled);
    QCOMPARE(again.asked.value(1), QStringLiteral("You have already the Invoice #") + number
                                       + QStringLiteral(" for this Invoice #2015-0041. Do you want to continue loading "
                                                        "the xml file?"));
    // One line is what a fresh form has, its empty row, so the cancelled load has put nothing into
    // the document.
    QCOMPARE(again.d.lineCount(), 1);
    QCOMPARE(listRows(fx), before);
}

void TestSalesXml::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    // This file is well-formed and names its kind, but a transfer is not something a sales
    // document can be made from.
    QTest::newRow("transfer") << exchangeFile(QStringLiteral("Transfer"), QStringLiteral("Shop"), QString(),
                                              QStringLiteral("Dock"), {})
                              << "It is not appropriate file";
    // Without the Document attribute the kind is unknown, which leads to the same refusal as a
    // wrong kind.
    QTest::newRow("no kind") << QByteArray("<TarvikInventory><Time FromCompany=\"x\"/></TarvikInventory>")
                             << "It is not appropriate file";
    QTest::newRow("not XML") << QByteArray("InvNomer;Date\n1005;2015-06-03\n") << "Wrong invoice file!";
    // The expected message speaks of the document type declaration itself, so the file is turned
    // down for having one and not for an unfitting kind or broken XML.
    QTest::newRow("external entity")
        << QByteArray("<!DOCTYPE TarvikInventory [<!ENTITY e SYSTEM \"file:///etc/hostname\">]>"
                      "<TarvikInventory><Time Document=\"Invoice\" ToCompany=\"&e;\"/></TarvikInventory>")
        << "This file declares a document type. Document files never do, and such a file may make the program read "
           "other files, so it is not read.";
}

void TestSalesXml::refusedFiles()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    TestSupport::ProgramDir program;
    SharedConnectionFixture fx(engine, xmlViews());
    fx.script(QString::fromLatin1(xmlRows));
    moveXmlKeysOn(fx);
    QTemporaryDir dir;
    Loading l;
    QVERIFY(l.d.Form_Load());
    // Taken after Form_Load, so that the later comparison covers only what the load does.
    const QStringList before = listRows(fx);
    // Three yes answers are waiting, so a refusal can only come from the loader's own check. That
    // asked stays empty shows that the file is turned down before the first question.
    l.answers = {true, true, true};
    QCOMPARE(l.load(writeFile(dir, QStringLiteral("f.xml"), bytes)), SalesXmlLoader::Outcome::Refused);
    QCOMPARE(l.shown, QStringList{message});
    QCOMPARE(l.asked, QStringList{});
    QVERIFY(!l.d.changed);
    // The form still has its single empty row: a refused file leaves the open document as it was.
    QCOMPARE(l.d.lineCount(), 1);
    QCOMPARE(listRows(fx), before);
}

void TestSalesXml::recordsShownBeforeAdding()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir program;
    SharedConnectionFixture fx(engine, xmlViews());
    fx.script(QString::fromLatin1(xmlRows));
    moveXmlKeysOn(fx);
    QTemporaryDir dir;
    // 57 characters, longer than the 50 that the stored city keeps, so the check below can see the
    // cut after "Valley".
    const QString city = QStringLiteral("Springfield, Northern District of the Upper Valley County");
    // The file names three things the lists do not have: the sender as customer, the term "Net 45"
    // and the location "Dock C". The second detail row has no location. CustomerName in the order
    // is the receiving company, so the new customer has to come from the Customer element.
    const QByteArray bytes = exchangeFile(
        QStringLiteral("PurchaseOrder"), QStringLiteral("New Buyer Inc"), QStringLiteral("buy@new.test"),
        QStringLiteral("Tarvik Supply"),
        {{QStringLiteral("POrder"), rowset({QStringLiteral("POrdNomer"), QStringLiteral("PaymentTerm"),
                                            QStringLiteral("CustomerName"), QStringLiteral("#Shipping")},
                                           {{QStringLiteral("PO-77"), QStringLiteral("Net 45"),
                                             QStringLiteral("Tarvik Supply"), 4.0}})},
         {QStringLiteral("POrderDetail"),
          rowset({QStringLiteral("ProductCode"), QStringLiteral("Description"), QStringLiteral("#Quantity"),
                  QStringLiteral("#UnitPrice"), QStringLiteral("WFullName"), QStringLiteral("BarCode")},
                 {{QStringLiteral("X"), QStringLiteral("Part X"), 3.0, 4.0, QStringLiteral("Dock C"), QStringLiteral("X")},
                  {QStringLiteral("BOLT"), QStringLiteral("Bolt"), 100.0, 0.2, QVariant(), QStringLiteral("B-8")}})},
         {QStringLiteral("Customer"), rowset({QStringLiteral("CompanyName"), QStringLiteral("BillingAddress1"),
                                              QStringLiteral("BillingAddress5"), QStringLiteral("Email")},
                                             {{QStringLiteral("New Buyer Inc"), QStringLiteral("9 Main St"), city,
                                               QStringLiteral("buy@new.test")}})},
         {QStringLiteral("Vendor"), rowset({QStringLiteral("VendorNomer")}, {{QStringLiteral("T-1")}})}});
    const QString path = writeFile(dir, QStringLiteral("po.xml"), bytes);

    // The records are shown before any is added; No adds none of them.
    const QStringList before = listRows(fx);
    // The sender's purchase order becomes a sales order here, hence the kind "Order".
    Loading l(QStringLiteral("Order"));
    QVERIFY(l.d.Form_Load());
    // Yes to creating the document, yes to adding the customer, No to the full list of new
    // records.
    l.answers = {true, true, false};
    QCOMPARE(l.load(path), SalesXmlLoader::Outcome::Cancelled);
    QCOMPARE(l.asked.value(1), QStringLiteral("You have document from customer New Buyer Inc. Do you want to add this "
                                              "Customer to database?"));
    QCOMPARE(l.asked.value(2), QStringLiteral("This file names records that are not in your lists yet.\r\n\r\n"
                                              "Customer: New Buyer Inc (to be added)\r\n"
                                              "Payment term to add: Net 45\r\nLocations to add: Dock C\r\n\r\n"
                                              "Do you want to add them and go on loading?"));
    // The customer had been agreed to in the second question and is still not stored: nothing is
    // written until the last question is answered with yes.
    QCOMPARE(listRows(fx), before);

    // Yes adds them, the customer from the sender's company.
    Loading yes(QStringLiteral("Order"));
    // A new form is used for the second run, so nothing left over from the cancelled load can help
    // it along.
    QVERIFY(yes.d.Form_Load());
    yes.answers = {true, true, true};
    SalesXmlLoader result(yes.d);
    QCOMPARE(yes.load(path, &result), SalesXmlLoader::Outcome::Loaded);
    // The order is fixed: customer, then payment term, then location, as in the question that
    // lists them.
    QCOMPARE(result.added, (QStringList{QStringLiteral("Customer: New Buyer Inc"), QStringLiteral("Payment term: Net 45"),
                                        QStringLiteral("Location: Dock C")}));
    QCOMPARE(result.poBoxText, QStringLiteral("PurchaseOrder #PO-77"));
    // The key is generated by the database and differs between engines, so it is taken from the
    // loaded header instead of being written into the test.
    const int customer = int(yes.d.headerNumber(QStringLiteral("Customer")));
    // The file gives no customer number, so the company name fills both CustomNomer and FullName.
    // The fifth address line ends up as the city, cut to 50 characters.
    QCOMPARE(fx.rows(QStringLiteral("select CustomNomer, FullName, BillingAddress1, BillingCity, Email from Customer "
                                    "where CustomerKey=%1")
                         .arg(customer)),
             QStringList{QStringLiteral("New Buyer Inc|New Buyer Inc|9 Main St|%1|buy@new.test").arg(city.left(50))});
    QCOMPARE(yes.d.headerNumber(QStringLiteral("TermPkey")),
             fx.scalar(QStringLiteral("select PKey from PaymentTerms where PaymentTerm='Net 45'")).toDouble());
    const int dock = fx.scalar(QStringLiteral("select PKey from Warehouse where FullName='Dock C'")).toInt();
    // Key 1 is "Our Shop" from the prepared rows, so a higher key proves that the location was
    // created.
    QVERIFY(dock > 1);
    QCOMPARE(Module1::NzDouble(yes.d.lineValue(0, QStringLiteral("Warehouse"))), double(dock));
    // The line without a location gets the existing one with key 1 and not the newly added dock.
    QCOMPARE(Module1::NzDouble(yes.d.lineValue(1, QStringLiteral("Warehouse"))), 1.0);
    QCOMPARE(yes.d.headerNumber(QStringLiteral("Shipping")), 4.0);
    // A purchase order carries no date or location of its own into the document.
    QCOMPARE(yes.d.header(QStringLiteral("Date")).toDate(), QDate::currentDate());
}

void TestSalesXml::savedAndLoadedBack()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir program;
    SharedConnectionFixture fx(engine, xmlViews());
    fx.script(QString::fromLatin1(xmlRows));
    moveXmlKeysOn(fx);
    // An invoice with values that differ from field to field, so that a swapped column would be
    // noticed. Its lines are joined to it by the number 'I-20', and their amounts fit quantity and
    // price: 4 × 0.3 = 1.2.
    fx.script(QStringLiteral(
        "INSERT INTO Invoice (InvKey, InvNomer, TxnType, Status, Date, Customer, TermPkey, Warehouse, Shipping, Discount, "
        "TaxRate, CalcTax, CurrKey, ExchangeRate) VALUES (20,'I-20',0,0,'2015-06-03 00:00:00',14,3,1,6,2,8.25,1,1,1);"
        "INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Description, Quantity, UnitPrice, "
        "Extention, Taxable, ItemType, Warehouse) VALUES (31,'I-20',1,'BOLT','Bolt',4,0.3,1.2,'Y',2,1),"
        "(32,'I-20',2,'X','Part X',1,4,4,'N',2,1);"));
    Module1::CompanyName = QStringLiteral("Tarvik Supply");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("i20.xml"));
    // The file is written by the program's own export, so this test checks that writing and
    // loading agree with each other, where the others use prepared files.
    QVERIFY(!Module1::WriteDocumentXml(QStringLiteral("Invoice"), 20, path).isEmpty());

    Loading l;
    QVERIFY(l.d.Form_Load());
    // Yes is given twice, since a question without a waiting answer counts as No and would cancel
    // the load.
    l.answers = {true, true};
    QCOMPARE(l.load(path), SalesXmlLoader::Outcome::Loaded);
    QCOMPARE(l.d.headerNumber(QStringLiteral("Customer")), 14.0);
    // Each field is compared with the row in the database and not with a literal, so the inserted
    // values can be changed without touching this list.
    for (const char *c : {"TermPkey", "Warehouse", "Shipping", "Discount", "TaxRate", "CalcTax"})
        QCOMPARE(l.d.headerNumber(QLatin1String(c)),
                 fx.scalar(QStringLiteral("select %1 from Invoice where InvKey=20").arg(QLatin1String(c))).toDouble());
    QCOMPARE(l.d.header(QStringLiteral("Date")).toDate(), QDate(2015, 6, 3));
    // The lines find their products 1 and 2 again. The first comes back with the name BOLT and,
    // after "nbr", the code B-8, so both survive the trip through the file.
    QCOMPARE(l.lines(), (QStringList{QStringLiteral("BOLT|Bolt|4|0.3|Y|1|nbrB-8"),
                                     QStringLiteral("X|Part X|1|4|N|2|nbrX")}));
}

// Loading and saving are tested on SalesDocument without a window, so no GUI application is
// needed.
TRO_TEST_GUILESS_MAIN(TestSalesXml)
#include "tst_salesxml.moc"
