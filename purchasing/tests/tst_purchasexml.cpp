// Purchase documents and exchange files on both engines: the file a stored
// purchase order gives (element order, the company's fourteen columns, the
// vendor row, Time, xmllint), a number with an apostrophe, a vendor's invoice
// file loaded into a new purchase order and a new receipt (vendor added,
// memo, "nbr" lines, two lines into one empty line, a second load asking
// first), an order file loaded back by another order, and files refused
// with nothing changed.
#include "core/Module1.h"
#include "core/Session.h"
#include "platform/ado/AdoTypes.h"
#include "rendering/DocumentXml.h"
#include "purchasing/POrderDocument.h"
#include "purchasing/POrderSave.h"
#include "purchasing/PurchaseXmlLoad.h"
#include "purchasing/ReceiverDocument.h"
#include "purchasing/tests/POrderFixture.h"
#include "purchasing/tests/ReceiverFixture.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

using namespace Purchasing;

namespace {

// Each view name goes in once: the order fixture's views keep their order, and a receiver view is
// added only when the list does not hold it yet. The fixtures below need both sets because loads
// run into orders as well as receipts.
QStringList allViews()
{
    QStringList v = POrderFixture::views();
    for (const QString &s : ReceiverTests::receiverViews())
        if (!v.contains(s))
            v << s;
    return v;
}

// An empty result means the file is well formed. Otherwise the text is xmllint's own error output,
// so comparing with an empty string prints the parser's complaint when the test fails. A program
// that cannot be started also ends in the "did not finish" text, since waitForFinished then
// returns false.
QString xmllint(const QString &path)
{
    QProcess p;
    // --noout keeps the parsed document out of the output and --nonet stops any fetch over the
    // network. No schema is given, so only the form of the XML is checked, not its layout.
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"), path});
    if (!p.waitForFinished(30000))
        return QStringLiteral("xmllint did not finish");
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}

// toHtmlEscaped covers the ampersand, the angle brackets and the double quote but leaves the
// apostrophe, which would end the attributes that rowset quotes with it. The apostrophe is
// replaced last: done first, the ampersand of &apos; would itself be escaped. "Gizmo & co" becomes
// "Gizmo &amp; co".
QString attr(const QString &v)
{
    QString t = v.toHtmlEscaped();
    return t.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
}

// A rowset written by hand in the published layout: apostrophe-quoted
// attributes and tabs. cols: "name:type" (string, float, boolean, int).
QString rowset(const QStringList &cols, const QList<QStringList> &rows)
{
    QString x = QStringLiteral("<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'\n"
                               "\txmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'\n"
                               "\txmlns:rs='urn:schemas-microsoft-com:rowset'\n\txmlns:z='#RowsetSchema'>\n"
                               "<s:Schema id='RowsetSchema'>\n\t<s:ElementType name='row' content='eltOnly'>\n");
    for (int i = 0; i < cols.size(); ++i) {
        // Every entry must hold a colon, since p[1] is read without a check. "InvKey:int" as the
        // first entry gives the name InvKey, the type int and rs:number 1, the numbering starting
        // at 1 and not 0.
        const QStringList p = cols[i].split(QLatin1Char(':'));
        x += QStringLiteral("\t\t<s:AttributeType name='%1' rs:number='%2' rs:nullable='true'>\n"
                            "\t\t\t<s:datatype dt:type='%3' dt:maxLength='255'/>\n\t\t</s:AttributeType>\n")
                 .arg(p[0])
                 .arg(i + 1)
                 .arg(p[1]);
    }
    x += QStringLiteral("\t\t<s:extends type='rs:rowbase'/>\n\t</s:ElementType>\n</s:Schema>\n<rs:data>\n");
    for (const QStringList &r : rows) {
        x += QStringLiteral("\t<z:row");
        // Values pair with columns by position, and a row shorter than the column list just leaves
        // its last columns out. A null string writes no attribute, which is how a rowset expresses
        // NULL, while an empty string is written as an empty attribute.
        for (int i = 0; i < cols.size() && i < r.size(); ++i)
            if (!r[i].isNull())
                x += QStringLiteral(" %1='%2'").arg(cols[i].section(QLatin1Char(':'), 0, 0), attr(r[i]));
        x += QStringLiteral("/>\n");
    }
    return x + QStringLiteral("</rs:data>\n</xml>");
}

// A vendor's invoice #1042 from Widget Works: a BOLT line (known here by its
// full name) and a Gizmo line (unknown), the tax rate 5 without a second tax.
QByteArray invoiceFile(const QString &document = QStringLiteral("Invoice"))
{
    // The argument reaches only the Document attribute of Time; the elements stay Invoice and
    // InvoiceDetail whatever it says. So a "Transfer" or "Estimate" file differs from the good
    // invoice in that one word, and a refusal of it can only come from there.
    QString x = QStringLiteral("<?xml version='1.0'?>\n<TarvikInventory><Invoice>");
    // Warehouse 3 and the date in 2020 are there so that the order test can show they are not
    // taken over. Tax 1.5 is not 5 percent of the lines (27.5 would give 1.375), so a recalculated
    // tax could be told from the one in the file.
    x += rowset({"InvKey:int", "InvNomer:string", "PaymentTerm:string", "TaxRate:float", "Tax:float", "Shipping:float",
                 "Discount:float", "DiscountProc:float", "Date:dateTime", "Warehouse:int", "CalcTax:boolean"},
                {{"5", "1042", "Net 15", "5", "1.5", "4", "0", "0", "2020-01-02T00:00:00", "3", "-1"}});
    x += QStringLiteral("</Invoice><InvoiceDetail>");
    // The two lines come to 3 * 2.5 + 2 * 10 = 27.5, the subtotal expected after loading.
    // PrintItemsGroup is written as True and False while CalcTax above uses -1, so both spellings
    // of a boolean are read.
    x += rowset({"InvDetKey:int", "ProductCode:string", "Description:string", "Quantity:float", "UnitPrice:float",
                 "Taxable:string", "ItemType:int", "PrintItemsGroup:boolean", "BarCode:string"},
                {{"1", "BOLT", "Bolt M6", "3", "2.5", "Y", "2", "True", "B-77"},
                 {"2", "Gizmo", "Gizmo & co", "2", "10", "N", "2", "False", "GZ-1"}});
    x += QStringLiteral("</InvoiceDetail><Vendor>");
    x += rowset({"CompanyName:string", "BillingAddress1:string", "BillingAddress5:string", "Phone1:string", "Email:string"},
                {{"Widget Works", "9 Mill Rd", "Leeds", "555-1", "sales@ww.test"}});
    x += QStringLiteral("</Vendor><Time Document='%1' Creation='2020-01-03' FromCompany='Widget Works' "
                        "EmailCompany='sales@ww.test' ToCompany='Our Shop'/></TarvikInventory>")
             .arg(document);
    return x.toUtf8();
}

// The QFile closes and flushes when the function returns, so the caller can read the whole file at
// once. The path is good only while dir lives, because QTemporaryDir removes its directory when
// destroyed.
QString writeTemp(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// Takes the place of the user: attach hooks it into a loader, the test fills answers beforehand,
// and afterwards it reads which questions and messages came up. The hooks keep a pointer to this
// object, so it must stay in place and alive for as long as the loader may call them.
struct XmlAnswers
{
    QStringList questions, messages;
    // Used up from the front, one for each question, so their order must match the order in which
    // the loader asks.
    QList<bool> answers; // No when none is left
    void attach(PurchaseXmlLoader &l)
    {
        // The question is recorded before it is answered, so one that got the default No still
        // shows up in questions.
        l.ask = [this](const QString &t) {
            questions << t;
            return answers.isEmpty() ? false : answers.takeFirst();
        };
        l.message = [this](const QString &t, const QString &, bool) { messages << t; };
    }
};

}

// Checks both directions of the purchase exchange files: orders written out and examined, and
// files loaded into new orders and receipts. The engine rows are global test data, so Qt Test runs
// each test slot once per engine, and refusedFiles once per engine and file. Each test builds its
// own program directory and database fixture and loads the order data itself; only the Module1
// globals are shared, and init sets the session and company values again before every run.
class TestPurchaseXml : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    // Set once for the whole run, unlike the session and company values in init, and not changed
    // by the tests here.
    void initTestCase()
    {
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init()
    {
        Module1::CurrentSession.reset();
        Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
        // The ampersand, comma, spaces and full stop are deliberate test material: the name has to
        // survive escaping in the XML, and must shrink to AcmeSonsInc in the proposed file name.
        Module1::CompanyName = QStringLiteral("Acme & Sons, Inc.");
        Module1::CompanyEmail = QStringLiteral("buy@acme.test");
    }

    void orderFileLayout();
    void apostropheNumberSelectsLines();
    void invoiceIntoOrder();
    void invoiceIntoReceipt();
    void orderFileIntoOrder();
    void refusedFiles_data();
    void refusedFiles();
};

void TestPurchaseXml::orderFileLayout()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, allViews());
    POrderFixture::load(fx);
    // The address equals Module1::CompanyEmail from init, and the NULL phone gives the company row
    // one empty column, whose place in the schema and absence from the row are checked further
    // down.
    fx.script(QStringLiteral("UPDATE Company SET Email='buy@acme.test', Phone2=NULL"));
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("po.xml"));
    // The call both writes the file and returns its text. The test uses the two: the file for
    // xmllint and the stream reader, the text for a plain search.
    const QString text = Module1::WriteDocumentXml(QStringLiteral("POrder"), 30, path);
    QVERIFY(!text.isEmpty());
    QCOMPARE(xmllint(path), QString());

    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QXmlStreamReader in(&f);
    QStringList children, timeAttributes;
    QHash<QString, int> rowsetsIn;
    // Depth is raised before the element is looked at, so the root is 1, the document parts are 2
    // and the rowset inside a part is 3. Elements deeper than that are only counted to keep the
    // level right.
    int depth = 0;
    while (!in.atEnd()) {
        const auto t = in.readNext();
        if (t == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 1)
                QCOMPARE(in.name().toString(), QStringLiteral("TarvikInventory"));
            if (depth == 2) {
                children << in.name().toString();
                if (in.name() == u"Time")
                    for (const QXmlStreamAttribute &a : in.attributes())
                        timeAttributes << a.name().toString() + QLatin1Char('=') + a.value().toString();
            }
            // A rowset at depth 3 belongs to the part opened last, so children.last() names its
            // parent. The list cannot be empty here, as a depth 2 element must have started first.
            if (depth == 3 && in.name() == u"xml")
                ++rowsetsIn[children.last()];
        } else if (t == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    // atEnd is also true after a parse error, so without this check a file broken halfway would
    // look like one that simply ended early.
    QVERIFY(!in.hasError());
    // In an order file the buying company stands in the Customer element and the supplier in
    // Vendor. The comparison covers the order of the parts as well as their names.
    QCOMPARE(children, (QStringList{"POrder", "POrderDetail", "Customer", "Vendor", "Time"}));
    for (const char *e : {"POrder", "POrderDetail", "Customer", "Vendor"})
        QCOMPARE(rowsetsIn.value(QLatin1String(e)), 1);
    QCOMPARE(timeAttributes.size(), 5);
    QCOMPARE(timeAttributes[0], QStringLiteral("Document=PurchaseOrder"));
    // The day the test runs is not known beforehand, so only the form is checked: a plain date
    // without a time.
    QVERIFY(QRegularExpression(QStringLiteral("^Creation=\\d{4}-\\d\\d-\\d\\d$")).match(timeAttributes[1]).hasMatch());
    QCOMPARE(timeAttributes[2], QStringLiteral("FromCompany=Acme & Sons, Inc."));
    QCOMPARE(timeAttributes[3], QStringLiteral("EmailCompany=buy@acme.test"));
    QCOMPARE(timeAttributes[4], QStringLiteral("ToCompany=Acme"));

    // From here the file is read back through the program's own reader, which shows that what is
    // written can also be loaded.
    Exchange::DocumentFile file;
    QCOMPARE(Exchange::readDocumentFile(path, file), Exchange::ReadOutcome::Read);
    ado::RecordsetPtr company = file.rowset(QStringLiteral("Customer"));
    QStringList columns;
    for (int i = 0; i < company->fieldCount(); ++i)
        columns << company->fieldName(i);
    QCOMPARE(columns, (QStringList{"CompanyName", "BillingAddress1", "BillingAddress2", "BillingAddress3",
                                   "BillingAddress4", "BillingAddress5", "ShippAddress1", "ShippAddress2",
                                   "ShippAddress3", "ShippAddress4", "ShippAddress5", "Phone1", "Phone2", "Email"}));
    // The column is declared, as the list above proves, yet its value is null and the text holds
    // no Phone2 attribute at all. A NULL must be left out, not written as an empty string.
    QVERIFY(company->value(u"Phone2").isNull());
    QVERIFY(!text.contains(QStringLiteral("Phone2=")));
    ado::RecordsetPtr vendor = file.rowset(QStringLiteral("Vendor"));
    ado::Recordset whole;
    whole.Open(QStringLiteral("select * from Vendor where VendorKey=7"), Module1::RequireConnection(), ado::adOpenStatic,
               ado::adLockReadOnly);
    // The count is taken from the table itself and not from a fixed number, so a column added to
    // Vendor later must appear in the file too.
    QCOMPARE(vendor->fieldCount(), whole.fieldCount()); // the whole vendor row
    QCOMPARE(vendor->value(u"BillingCity").toString(), QStringLiteral("Dayton"));
    ado::RecordsetPtr lines = file.rowset(QStringLiteral("POrderDetail"));
    QCOMPARE(lines->RecordCount(), 5);
    QCOMPARE(lines->value(u"BarCode").toString(), QStringLiteral("BOLT"));
    QCOMPARE(file.rowset(QStringLiteral("POrder"))->value(u"CustomerName").toString(), QStringLiteral("Acme"));

    // The proposed file name.
    QCOMPARE(Module1::KeepAlphanumeric(Module1::CompanyName) + QStringLiteral("_POrder")
                 + Module1::KeepAlphanumeric(QStringLiteral("PO-1005")) + QStringLiteral(".xml"),
             QStringLiteral("AcmeSonsInc_POrderPO1005.xml"));
}

void TestPurchaseXml::apostropheNumberSelectsLines()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, allViews());
    POrderFixture::load(fx);
    // Inside the SQL the apostrophe is doubled, so the stored number is O'Neil-1. Put undoubled
    // into a query's string literal, it would end the literal early; both lines coming back shows
    // that writing the file copes with it.
    fx.script(QStringLiteral(
        "INSERT INTO POrder (POrdKey, POrdNomer, Vendor, Status, Warehouse, CurrKey, ExchangeRate) "
        "VALUES (40,'O''Neil-1',0,0,1,1,1);"
        "INSERT INTO POrderDetail (POrdDetKey, POrdNomer, POrdKey, ProductKey, ProductCode, Quantity, UnitPrice) "
        "VALUES (90,'O''Neil-1',40,1,'BOLT',1,2),(91,'O''Neil-1',40,2,'NUT',1,2);"));
    Exchange::DocumentFile file;
    // With an empty path only the returned text is used, and it is parsed from memory.
    const QString text = Module1::WriteDocumentXml(QStringLiteral("POrder"), 40, QString());
    QCOMPARE(Exchange::readDocumentText(text.toUtf8(), file), Exchange::ReadOutcome::Read);
    QCOMPARE(file.rowset(QStringLiteral("POrderDetail"))->RecordCount(), 2);
    // Vendor 0: no partner element, the company and Time still there.
    QVERIFY(!file.rowset(QStringLiteral("Vendor")));
    QVERIFY(file.rowset(QStringLiteral("Customer")));
    QVERIFY(file.hasTime);

    // An order without lines still has its lines element, with no row.
    fx.script(QStringLiteral("INSERT INTO POrder (POrdKey, POrdNomer, Vendor, Status, Warehouse, CurrKey, ExchangeRate) "
                             "VALUES (41,'PO-EMPTY',7,0,1,1,1);"));
    Exchange::DocumentFile empty;
    QCOMPARE(Exchange::readDocumentText(Module1::WriteDocumentXml(QStringLiteral("POrder"), 41, QString()).toUtf8(), empty),
             Exchange::ReadOutcome::Read);
    // An absent element gives a null pointer, an element without rows gives a rowset with count 0.
    // The pointer is checked first because QVERIFY leaves the test on failure, before the next
    // line would use it.
    QVERIFY(empty.rowset(QStringLiteral("POrderDetail")));
    QCOMPARE(empty.rowset(QStringLiteral("POrderDetail"))->RecordCount(), 0);
    QVERIFY(empty.rowset(QStringLiteral("Vendor")));
}

void TestPurchaseXml::invoiceIntoOrder()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, allViews());
    POrderFixture::load(fx);
    QTemporaryDir tmp;
    const QString path = writeTemp(tmp, QStringLiteral("inv.xml"), invoiceFile());

    POrderFixture::Doc doc;
    QVERIFY(doc.d.Form_Load());
    QCOMPARE(doc.d.lineCount(), 1); // the new order's empty line
    // Kept before the load, so the later comparison is with the new order's own defaults and not
    // with the file's Warehouse 3 and 2020 date.
    const QVariant locationBefore = doc.d.header(QStringLiteral("Warehouse"));
    const QVariant dateBefore = doc.d.header(QStringLiteral("Date"));
    PurchaseXmlLoader loader(doc.d);
    XmlAnswers a;
    // The first Yes accepts the document, the second adds the unknown vendor.
    a.answers = {true, true};
    a.attach(loader);
    QCOMPARE(loader.loadFile(path), PurchaseXmlLoader::Outcome::Loaded);
    QCOMPARE(a.questions,
             (QStringList{"You have Invoice #1042 from Widget Works to Our Shop. Do you want to create a purchase order "
                          "using this XML document?",
                          "You have document from vendor Widget Works. Do you want to add this Vendor to database?"}));
    // A missing vendor gives 0 through toInt, which the next check catches before the key is used.
    const int vendor = fx.scalar(QStringLiteral("select VendorKey from Vendor where VendorNomer='Widget Works'")).toInt();
    QVERIFY(vendor > 0);
    QCOMPARE(fx.rows(QStringLiteral("select FullName, CompanyName, BillingAddress1, BillingCity, Email from Vendor "
                                    "where VendorKey=%1")
                         .arg(vendor)),
             QStringList{"Widget Works|Widget Works|9 Mill Rd|Leeds|sales@ww.test"});
    QCOMPARE(int(doc.d.headerNumber(QStringLiteral("Vendor"))), vendor);
    QCOMPARE(doc.d.headerText(QStringLiteral("Statement")), QStringLiteral("Created from Invoice #1042"));
    QCOMPARE(loader.vendorBoxText, QStringLiteral("Widget Works"));
    QCOMPARE(doc.d.headerNumber(QStringLiteral("TaxRate")), 5.0);
    QCOMPARE(doc.d.headerNumber(QStringLiteral("Shipping")), 4.0);
    QVERIFY(fx.scalar(QStringLiteral("select count(*) from PaymentTerms where PaymentTerm='Net 15'")).toInt() == 1);
    // A sales file never changes the location or dates of the order.
    QCOMPARE(doc.d.header(QStringLiteral("Warehouse")), locationBefore);
    QCOMPARE(doc.d.header(QStringLiteral("Date")), dateBefore);
    // Two lines and not three: the order began with one empty line, which the BOLT line fills, and
    // only the Gizmo line is added after it.
    QCOMPARE(doc.d.lineCount(), 2);
    QCOMPARE(doc.code(0), QStringLiteral("BOLT"));
    QCOMPARE(doc.d.lineValue(0, QStringLiteral("ProductKey")).toInt(), 1);
    QCOMPARE(doc.d.lineValue(0, QStringLiteral("TxnLineID")).toString(), QStringLiteral("nbrB-77"));
    // A product that is not known here keeps key 0, while its bar code is kept as "nbr" plus GZ-1
    // in TxnLineID. The BOLT line gets its product key 1 and its bar code in the same form.
    QCOMPARE(doc.d.lineValue(1, QStringLiteral("ProductKey")).toInt(), 0);
    QCOMPARE(doc.d.lineValue(1, QStringLiteral("TxnLineID")).toString(), QStringLiteral("nbrGZ-1"));
    QCOMPARE(doc.d.lineValue(1, QStringLiteral("Description")).toString(), QStringLiteral("Gizmo & co"));
    QCOMPARE(doc.num(0, "Quantity"), 3.0);
    // Booleans written as -1 and True read as true.
    QVERIFY(doc.d.lineValue(0, QStringLiteral("PrintItemsGroup")).toBool());
    QVERIFY(!doc.d.lineValue(1, QStringLiteral("PrintItemsGroup")).toBool());
    QVERIFY(doc.d.header(QStringLiteral("CalcTax")).toBool());
    QCOMPARE(doc.num(1, "UnitPrice"), 10.0);
    QCOMPARE(doc.d.headerNumber(QStringLiteral("SubTotal")), 27.5);
    QVERIFY(doc.d.changed);

    // Saved, and loaded a second time: the earlier order is named first.
    doc.d.setLineValue(1, QStringLiteral("ProductKey"), 6); // the Gizmo line bought as labour here
    POrderSaveRequest r = doc.request();
    // The number is given twice, in the save request and in the order's header, so that both agree
    // when the order is saved.
    r.numberText = QStringLiteral("PO-77");
    doc.d.setHeader(QStringLiteral("POrdNomer"), QStringLiteral("PO-77"));
    QCOMPARE(doc.save(r), POrderSave::Outcome::Saved);
    QCOMPARE(fx.scalar(QStringLiteral("select Statement from POrder where POrdNomer='PO-77'")).toString(),
             QStringLiteral("Created from Invoice #1042"));

    POrderFixture::Doc second;
    QVERIFY(second.d.Form_Load());
    PurchaseXmlLoader again(second.d);
    XmlAnswers b;
    // Yes to creating the order, then No to going on although PO-77 exists. That No ends the load
    // as Cancelled, which differs from the Refused given for an unsuitable file.
    b.answers = {true, false};
    b.attach(again);
    QCOMPARE(again.loadFile(path), PurchaseXmlLoader::Outcome::Cancelled);
    // value(1) gives an empty string when there was no second question, so a missing question
    // fails the comparison instead of reading past the list.
    QCOMPARE(b.questions.value(1), QStringLiteral("You have already the POrder #PO-77 for this document #1042. Do you "
                                                  "want to continue loading the xml file?"));
    QCOMPARE(fx.count(QStringLiteral("Vendor where VendorNomer='Widget Works'")), 1);
}

void TestPurchaseXml::invoiceIntoReceipt()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, allViews());
    POrderFixture::load(fx);
    // The vendor is already stored with the file's name and email but under another number, WW. It
    // must be found without the question about adding one, so a single answer is enough below.
    fx.script(QStringLiteral("INSERT INTO Vendor (VendorKey, VendorNomer, FullName, Email) "
                             "VALUES (9,'WW','Widget Works','sales@ww.test')"));
    QTemporaryDir tmp;
    const QString path = writeTemp(tmp, QStringLiteral("inv.xml"), invoiceFile());
    ReceiverTests::Doc doc;
    QVERIFY(doc.d.Form_Load());
    PurchaseXmlLoader loader(doc.d);
    XmlAnswers a;
    a.answers = {true};
    a.attach(loader);
    QCOMPARE(loader.loadFile(path), PurchaseXmlLoader::Outcome::Loaded);
    QCOMPARE(a.questions, (QStringList{"You have invoice #1042 from Widget Works to Our Shop. Do you want to create a "
                                       "receiving receipt using this XML document?"}));
    QCOMPARE(int(doc.d.headerNumber(QStringLiteral("Vendor"))), 9);
    // A receipt keeps the bare invoice number in VendorInv and leaves its memo empty, where an
    // order notes the source in Statement.
    QCOMPARE(doc.d.headerText(QStringLiteral("VendorInv")), QStringLiteral("1042"));
    QVERIFY(doc.d.headerText(QStringLiteral("Statement")).isEmpty());
    // The file has no second tax: the sums take it as 0.
    QCOMPARE(doc.d.headerNumber(QStringLiteral("TaxRate")), 5.0);
    // The file's own 1.5 stands; 5 percent of the one taxable line, 3 * 2.5 = 7.5, would be 0.375.
    QCOMPARE(doc.d.headerNumber(QStringLiteral("Tax")), 1.5);
    QCOMPARE(doc.d.lineCount(), 2);
    // The invoiced quantity and unit price arrive under the receipt's own column names: Quantity 3
    // as ToDayReceiv and UnitPrice 2.5 as ReceivPrice.
    QCOMPARE(doc.d.lineNumber(0, QStringLiteral("ToDayReceiv")), 3.0);
    QCOMPARE(doc.d.lineNumber(0, QStringLiteral("ReceivPrice")), 2.5);
    QCOMPARE(doc.d.lineText(1, QStringLiteral("TxnLineID")), QStringLiteral("nbrGZ-1"));
    QCOMPARE(fx.count(QStringLiteral("Vendor")), 3); // nothing added

    // A receipt carrying that vendor bill is found again by it.
    fx.script(QStringLiteral("INSERT INTO Receiver (ReceiverKey, ReceiverNomer, Vendor, VendorInv) VALUES (77,'R-77',9,'1042')"));
    ReceiverTests::Doc second;
    QVERIFY(second.d.Form_Load());
    PurchaseXmlLoader again(second.d);
    XmlAnswers b;
    b.answers = {true, false};
    b.attach(again);
    QCOMPARE(again.loadFile(path), PurchaseXmlLoader::Outcome::Cancelled);
    QCOMPARE(b.questions.value(1), QStringLiteral("You have already the Receipt #R-77 for this Vendor Invoice #1042. Do "
                                                  "you want to continue loading the xml file?"));
}

void TestPurchaseXml::orderFileIntoOrder()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, allViews());
    POrderFixture::load(fx);
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("po.xml"));
    // Order 30 is written out and then loaded into a different, new order, so the test depends on
    // writer and loader agreeing on the layout.
    QVERIFY(!Module1::WriteDocumentXml(QStringLiteral("POrder"), 30, path).isEmpty());

    POrderFixture::Doc doc;
    QVERIFY(doc.d.Form_Load());
    PurchaseXmlLoader loader(doc.d);
    XmlAnswers a;
    a.answers = {true, true};
    a.attach(loader);
    QCOMPARE(loader.loadFile(path), PurchaseXmlLoader::Outcome::Loaded);
    // For an order file the parties are named the other way round: Time has our company in
    // FromCompany and the vendor in ToCompany, but the question says "from" the vendor, since the
    // vendor is who the new order goes to.
    QCOMPARE(a.questions.value(0), QStringLiteral("You have PurchaseOrder #PO-30 from Acme to Acme & Sons, Inc.. Do you "
                                                  "want to create a purchase order using this XML document?"));
    QCOMPARE(int(doc.d.headerNumber(QStringLiteral("Vendor"))), 7); // found by its full name
    QCOMPARE(doc.d.headerText(QStringLiteral("Statement")), QStringLiteral("Created from PurchaseOrder #PO-30"));
    // Unlike an invoice, an order file does pass its date on to the new order.
    QCOMPARE(doc.d.header(QStringLiteral("Date")).toDateTime().date(), QDate(2024, 3, 1));
    QCOMPARE(doc.d.lineCount(), 5);
    QCOMPARE(doc.d.lineValue(3, QStringLiteral("Warehouse")).toInt(), 3); // Van, by its name
    QCOMPARE(doc.d.lineValue(0, QStringLiteral("TxnLineID")).toString(), QStringLiteral("nbrBOLT"));
    QCOMPARE(doc.d.headerText(QStringLiteral("BillAddress4")), QStringLiteral("Unit 4, Dayton"));
    QCOMPARE(doc.d.headerText(QStringLiteral("BillAddress5")), QStringLiteral("OH USA 45402"));
}

void TestPurchaseXml::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("receipt");
    // Only the beginning of the expected message; refusedFiles compares with startsWith, so more
    // text may follow it.
    QTest::addColumn<QString>("message");
    QByteArray transfer = invoiceFile(QStringLiteral("Transfer"));
    QTest::newRow("transfer into an order") << transfer << false << "It is not appropriate file";
    QTest::newRow("estimate into a receipt") << invoiceFile(QStringLiteral("Estimate")) << true
                                             << "It is not Invoice or Item Receipt file";
    // Unreadable files are tried on both kinds of document because each has its own wording. This
    // one is not XML from its first byte, while the next one starts properly and breaks off with
    // its elements still open.
    QTest::newRow("garbage into an order") << QByteArray("PK\x03\x04 not xml <<<") << false << "Wrong XML file!";
    QTest::newRow("garbage into a receipt") << QByteArray("<TarvikInventory><Invoice>") << true << "Wrong invoice file!";
    // The only fault meant to count is the document type declaration, and the expected message
    // names it: the file must be turned down for having one, whatever the entity inside points to.
    QByteArray entity = "<?xml version='1.0'?><!DOCTYPE t [<!ENTITY x SYSTEM 'file:///etc/passwd'>]>"
                        "<TarvikInventory><Time Document='Invoice' FromCompany='&x;'/></TarvikInventory>";
    QTest::newRow("external entity") << entity << false << "This file declares a document type";
    QByteArray large = invoiceFile();
    // The spaces go between two elements, where XML allows them, so the file stays well formed and
    // its size is the only reason to refuse it. The padding alone equals the limit, and the
    // invoice around it takes the total over.
    large.insert(large.indexOf("<Time"), QByteArray(Exchange::MaxDocumentFileBytes, ' '));
    QTest::newRow("oversize") << large << false << "This file is too large";
}

void TestPurchaseXml::refusedFiles()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, receipt);
    QFETCH(QString, message);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, allViews());
    POrderFixture::load(fx);
    QTemporaryDir tmp;
    const QString path = writeTemp(tmp, QStringLiteral("f.xml"), bytes);
    // Vendors and payment terms are what a successful load may add to the database, so both lists
    // are kept for comparison at the end.
    const QStringList before = fx.rows(QStringLiteral("select VendorKey, VendorNomer from Vendor order by VendorKey"))
        + fx.rows(QStringLiteral("select PKey, PaymentTerm from PaymentTerms"));
    XmlAnswers a;
    // There are Yes answers ready for any question, so a load that stops cannot be put down to the
    // user saying No.
    a.answers = {true, true, true};
    PurchaseXmlLoader::Outcome outcome;
    int lines = 0;
    if (receipt) {
        ReceiverTests::Doc doc;
        QVERIFY(doc.d.Form_Load());
        PurchaseXmlLoader loader(doc.d);
        a.attach(loader);
        outcome = loader.loadFile(path);
        // The count is copied out because doc goes away at the end of this branch, while the check
        // on it is shared by both kinds of document.
        lines = doc.d.lineCount();
        QVERIFY(!doc.d.changed);
    } else {
        POrderFixture::Doc doc;
        QVERIFY(doc.d.Form_Load());
        PurchaseXmlLoader loader(doc.d);
        a.attach(loader);
        outcome = loader.loadFile(path);
        lines = doc.d.lineCount();
        QVERIFY(!doc.d.changed);
        QVERIFY(doc.d.headerText(QStringLiteral("Statement")).isEmpty());
    }
    QCOMPARE(outcome, PurchaseXmlLoader::Outcome::Refused);
    QCOMPARE(a.messages.size(), 1);
    QVERIFY2(a.messages[0].startsWith(message), qPrintable(a.messages[0]));
    // The refusal must come before the first question; a user is not asked about a file that
    // cannot be loaded.
    QVERIFY(a.questions.isEmpty());
    // A new document may hold its one empty line, but no line from the file.
    QVERIFY(lines <= 1);
    QCOMPARE(fx.rows(QStringLiteral("select VendorKey, VendorNomer from Vendor order by VendorKey"))
                 + fx.rows(QStringLiteral("select PKey, PaymentTerm from PaymentTerms")),
             before);
}

TRO_TEST_MAIN(TestPurchaseXml)
#include "tst_purchasexml.moc"
