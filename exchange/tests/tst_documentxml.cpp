// The XML document exchange file: rowsets in the persistence format written
// and read back value for value, a file of the older Windows program read,
// files that are refused (too large, declaring a document type, malformed),
// and the file written for a stored invoice, checked with xmllint.
#include "core/Module1.h"
#include "rendering/DocumentXml.h"
#include "platform/ado/AdoTypes.h"
#include "platform/ado/RecordsetXml.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QElapsedTimer>
#include <QtTest>

namespace {

QString fixturePath(const char *name)
{
    // TRO_SOURCE_DIR must expand to a string literal, because the preprocessor output joins it to
    // the relative path as one literal. The path therefore does not depend on the directory the
    // test is started from.
    return QStringLiteral(TRO_SOURCE_DIR "/exchange/tests/data/") + QLatin1String(name);
}

// xmllint's verdict on a text: "" when well-formed, else its complaint.
QString xmllint(const QByteArray &xml)
{
    QProcess p;
    // The lone dash makes xmllint read standard input, --noout suppresses its copy of the
    // document, and --nonet keeps it from fetching anything over the network.
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("-")});
    // A missing tool gives a non-empty text, so a caller that compares with "" fails instead of
    // passing unchecked.
    if (!p.waitForStarted(10000))
        return QStringLiteral("xmllint did not start");
    p.write(xml);
    // Closing the channel gives xmllint its end of input; without it the tool would go on waiting
    // for more text until the timeout below.
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}

// Writes the recordset to XML text and reads that text back into a new recordset. The caller can
// also take the intermediate text, to check the written form itself.
ado::RecordsetPtr roundTrip(ado::Recordset &rs, QString *text = nullptr)
{
    QString xml;
    {
        // The inner block ends the writer's life before the text is copied or parsed.
        QXmlStreamWriter out(&xml);
        ado::writeRowsetXml(out, rs);
    }
    if (text)
        *text = xml;
    QXmlStreamReader in(xml);
    // Moves the reader onto the xml start element, where readRowsetXml is called. name() is the
    // local name without a prefix, and atEnd() is also true after a parse error, so malformed text
    // ends the loop too.
    while (!in.atEnd() && !(in.readNext() == QXmlStreamReader::StartElement && in.name() == u"xml")) {
    }
    return ado::readRowsetXml(in);
}

}

class TestDocumentXml : public QObject
{
    Q_OBJECT
private slots:
    // Global data rows make Qt Test run every test function once per row. Only invoiceFile fetches
    // the engine; the other tests simply repeat.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    // Runs once after the last test, so the shared connections outlive each single invoiceFile
    // run.
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void rowsetRoundTrip();
    void rowsetValuesFromText_data();
    void rowsetValuesFromText();
    void olderProgramFile();
    void refusedFiles_data();
    void refusedFiles();
    void largeFileNotRead();
    void endlessDeviceReadToTheCapOnly();
    void unusableNumbers_data();
    void unusableNumbers();
    void keepAlphanumeric_data();
    void keepAlphanumeric();
    void invoiceFile();
};

// Builds a recordset in memory, passes it through roundTrip and compares types that are easily
// damaged in text: a double with many digits, reserved characters, a date with a time, and Null.
// The written text is checked as well as the values read back.
void TestDocumentXml::rowsetRoundTrip()
{
    ado::Recordset rs;
    // The order of these calls fixes the ordinals 0 to 4 that the setValue and value calls below
    // use.
    rs.appendField(QStringLiteral("InvKey"), ado::adInteger);
    rs.appendField(QStringLiteral("Amount"), ado::adDouble);
    rs.appendField(QStringLiteral("Name"), ado::adVarWChar, 50);
    rs.appendField(QStringLiteral("Date"), ado::adDate);
    rs.appendField(QStringLiteral("Ship To"), ado::adVarWChar, 50);
    rs.Open();
    rs.AddNew();
    rs.setValue(0, 7);
    // As a double this sum is 0.30000000000000004, which needs 17 significant digits in its text.
    rs.setValue(1, 0.1 + 0.2);
    // Values are written as XML attributes, so quotes, & and < need escaping. A parser turns a
    // literal tab, carriage return or line feed in an attribute into a space, so these survive
    // only as character references.
    rs.setValue(2, QStringLiteral("O'Brien & \"Sons\" <Ltd> Übermaß 5€\t\r\nline"));
    rs.setValue(3, QDateTime(QDate(2015, 6, 3), QTime(14, 5, 9)));
    rs.setValue(4, QStringLiteral("Dock"));
    rs.Update();
    rs.AddNew();
    rs.setValue(0, 8); // the other columns stay Null
    rs.Update();

    QString xml;
    ado::RecordsetPtr back = roundTrip(rs, &xml);
    QCOMPARE(xmllint(xml.toUtf8()), QString());
    QVERIFY(xml.contains(QStringLiteral("<z:row InvKey=\"8\"/>"))); // Null columns are absent
    // An XML name cannot hold a space, so the attribute name carries it as _x0020_, while rs:name
    // keeps the real name that fieldName returns after reading.
    QVERIFY(xml.contains(QStringLiteral("name=\"Ship_x0020_To\" rs:name=\"Ship To\"")));
    QCOMPARE(back->fieldCount(), 5);
    QCOMPARE(back->RecordCount(), 2);
    QCOMPARE(back->fieldName(4), QStringLiteral("Ship To"));
    back->MoveFirst();
    QCOMPARE(back->value(0).toInt(), 7);
    QCOMPARE(back->value(1).toDouble(), 0.1 + 0.2);
    QCOMPARE(back->value(2).toString(), QStringLiteral("O'Brien & \"Sons\" <Ltd> Übermaß 5€\t\r\nline"));
    QCOMPARE(back->value(3).toDateTime(), QDateTime(QDate(2015, 6, 3), QTime(14, 5, 9)));
    back->MoveNext();
    QCOMPARE(back->value(0).toInt(), 8);
    // An absent attribute must come back as Null, not as an empty string.
    QVERIFY(back->value(2).isNull());
}

// Each row gives a field type, the attribute text and the value expected, whose QVariant type is
// compared as well. Numbers may have blanks around them, while strings keep theirs.
void TestDocumentXml::rowsetValuesFromText_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("expected"); // invalid: the rowset is refused
    // A default-constructed QVariant is invalid, which rowsetValuesFromText takes as the sign that
    // reading must throw.
    const QVariant refused;
    QTest::newRow("int") << "int" << "42" << QVariant(42);
    QTest::newRow("int, negative, padded") << "i4" << " -42 " << QVariant(-42);
    // The expected 2 is what rounding a half to the even neighbour gives; rounding halves up would
    // give 3.
    QTest::newRow("int with a fraction rounds") << "int" << "2.5" << QVariant(2);
    // The largest 32-bit signed value is 2147483647, so the result must widen to a 64-bit integer
    // although the field is declared int.
    QTest::newRow("int beyond 32 bits") << "int" << "3000000000" << QVariant(qlonglong(3000000000LL));
    // This is 2^53 + 1. A detour through a double would turn it into 9007199254740992, so the text
    // has to be read as an integer directly.
    QTest::newRow("i8 beyond a double's digits") << "i8" << "9007199254740993" << QVariant(qlonglong(9007199254740993LL));
    QTest::newRow("int, not a number") << "int" << "seven" << refused;
    QTest::newRow("float, shortest form") << "float" << "0.30000000000000004" << QVariant(0.1 + 0.2);
    QTest::newRow("float, exponent") << "r8" << "1.25E-3" << QVariant(0.00125);
    QTest::newRow("float, plus sign") << "float" << "+5" << QVariant(5.0);
    QTest::newRow("number, padded") << "number" << " 12.5 " << QVariant(12.5);
    // The largest finite double is about 1.8e308, so this text must be refused rather than become
    // infinity.
    QTest::newRow("float, too large") << "float" << "1e400" << refused;
    // The comma is not taken as a decimal sign, so the reading must not follow a locale that
    // writes 12,5.
    QTest::newRow("float, not a number") << "float" << "12,5" << refused;
    QTest::newRow("string, short") << "string" << "Y" << QVariant(QStringLiteral("Y"));
    QTest::newRow("string, padded, kept as written") << "string" << "  Dock 7 " << QVariant(QStringLiteral("  Dock 7 "));
    QTest::newRow("string, not ASCII") << "string" << "Übermaß 5€ – ok" << QVariant(QStringLiteral("Übermaß 5€ – ok"));
    QTest::newRow("string, digits stay text") << "string" << "00123" << QVariant(QStringLiteral("00123"));
    // An empty attribute is still a value of string type, unlike a missing attribute, which reads
    // as Null.
    QTest::newRow("string, empty") << "string" << "" << QVariant(QString());
    // True is expected as the integer -1, the value a COM Variant uses for true, and not as a C++
    // bool.
    QTest::newRow("boolean") << "boolean" << "True" << QVariant(-1);
    QTest::newRow("dateTime") << "dateTime" << "2015-06-03T14:05:09"
                              << QVariant(QDateTime(QDate(2015, 6, 3), QTime(14, 5, 9)));
}

// A value is read from its text as its field's type reads it: numbers of
// every form the writer or an older program writes, texts as written.
void TestDocumentXml::rowsetValuesFromText()
{
    QFETCH(QString, type);
    QFETCH(QString, text);
    QFETCH(QVariant, expected);
    QString xml;
    {
        QXmlStreamWriter out(&xml);
        out.writeStartElement(QStringLiteral("xml"));
        // The elements below are written by namespace URI, and the writer picks the prefixes
        // declared here. The rowset is built by hand so that type names and texts can be used that
        // writeRowsetXml might not produce.
        out.writeNamespace(QStringLiteral("uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882"), QStringLiteral("s"));
        out.writeNamespace(QStringLiteral("uuid:C2F41010-65B3-11d1-A29F-00AA00C14882"), QStringLiteral("dt"));
        out.writeNamespace(QStringLiteral("urn:schemas-microsoft-com:rowset"), QStringLiteral("rs"));
        out.writeNamespace(QStringLiteral("#RowsetSchema"), QStringLiteral("z"));
        out.writeStartElement(QStringLiteral("uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882"), QStringLiteral("Schema"));
        out.writeStartElement(QStringLiteral("uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882"), QStringLiteral("ElementType"));
        // The Next column has a fixed int type and a known value, which shows that the tested
        // column does not disturb its neighbour.
        for (const QString &name : {QStringLiteral("Value"), QStringLiteral("Next")}) {
            out.writeStartElement(QStringLiteral("uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882"), QStringLiteral("AttributeType"));
            out.writeAttribute(QStringLiteral("name"), name);
            // QXmlStreamWriter still accepts attributes right after writeEmptyElement, so the type
            // attribute lands on datatype. Such an element needs no writeEndElement; the one below
            // closes AttributeType.
            out.writeEmptyElement(QStringLiteral("uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882"), QStringLiteral("datatype"));
            out.writeAttribute(QStringLiteral("uuid:C2F41010-65B3-11d1-A29F-00AA00C14882"), QStringLiteral("type"),
                               name == u"Value" ? type : QStringLiteral("int"));
            out.writeEndElement();
        }
        out.writeEndElement();
        out.writeEndElement();
        out.writeStartElement(QStringLiteral("urn:schemas-microsoft-com:rowset"), QStringLiteral("data"));
        out.writeEmptyElement(QStringLiteral("#RowsetSchema"), QStringLiteral("row"));
        out.writeAttribute(QStringLiteral("Value"), text);
        out.writeAttribute(QStringLiteral("Next"), QStringLiteral("7"));
        // The second row leaves out Value, so the test also covers a Null of every tested type.
        out.writeEmptyElement(QStringLiteral("#RowsetSchema"), QStringLiteral("row"));
        out.writeAttribute(QStringLiteral("Next"), QStringLiteral("8"));
        out.writeEndElement();
        out.writeEndElement();
    }
    QXmlStreamReader in(xml);
    while (!in.atEnd() && !(in.readNext() == QXmlStreamReader::StartElement && in.name() == u"xml")) {
    }
    if (!expected.isValid()) {
        // A single bad value must make the whole rowset throw; no recordset comes back with that
        // cell dropped.
        QVERIFY_THROWS_EXCEPTION(ado::Error, ado::readRowsetXml(in));
        return;
    }
    const ado::RecordsetPtr rs = ado::readRowsetXml(in);
    QCOMPARE(rs->RecordCount(), 2);
    rs->MoveFirst();
    const QVariant value = rs->value(0);
    // QVariant equality converts between numeric types, so a 32-bit 42 equals a 64-bit 42.
    // Comparing the meta types first catches a value of the wrong width.
    QCOMPARE(value.metaType(), expected.metaType());
    QCOMPARE(value, expected);
    QCOMPARE(rs->value(1), QVariant(7));
    // Rows read from a file are not new rows waiting to be written.
    QVERIFY(!rs->hasPendingChanges());
    rs->MoveNext();
    QVERIFY(rs->value(0).isNull());
    QCOMPARE(rs->value(1), QVariant(8));
    // The rowset can be edited in batch, as a loaded file's rows are.
    rs->setValue(1, 9);
    QCOMPARE(rs->value(1), QVariant(9));
}

// Reads a stored file through readDocumentFile and checks the three parts of the result: the Time
// attributes, the order of the rowsets, and typed values looked up by column name. unusableNumbers
// edits the same fixture, so a change to it affects both tests.
void TestDocumentXml::olderProgramFile()
{
    Exchange::DocumentFile file;
    QCOMPARE(Exchange::readDocumentFile(fixturePath("older-invoice.xml"), file), Exchange::ReadOutcome::Read);
    QVERIFY(file.hasTime);
    QCOMPARE(file.document, QStringLiteral("Invoice"));
    QCOMPARE(file.toCompany, QStringLiteral("O'Brien & Sons"));
    QCOMPARE(file.emailCompany, QStringLiteral("sales@tarvik.test"));
    QStringList elements;
    for (const auto &p : file.rowsets)
        elements << p.first;
    // The list of pairs keeps the order of the elements, so this comparison covers order as well
    // as presence.
    QCOMPARE(elements, (QStringList{QStringLiteral("Invoice"), QStringLiteral("InvoiceDetail"), QStringLiteral("Vendor")}));
    ado::RecordsetPtr h = file.rowset(QStringLiteral("Invoice"));
    QCOMPARE(h->value(u"Customer Name").toString(), QStringLiteral("O'Brien & Sons"));
    QCOMPARE(h->value(u"Shipping").toDouble(), 12.5);
    QCOMPARE(h->value(u"Date").toDateTime(), QDateTime(QDate(2015, 6, 3), QTime(0, 0)));
    QCOMPARE(h->value(u"CalcTax").toBool(), true);
    ado::RecordsetPtr lines = file.rowset(QStringLiteral("InvoiceDetail"));
    QCOMPARE(lines->RecordCount(), 2); // rows inside rs:insert count as well
    lines->MoveLast();
    QCOMPARE(lines->value(u"ProductCode").toString(), QStringLiteral("Gadget \"Pro\""));
    // Only the last line carries a WFullName; the first has none and must give Null, not a value
    // left over from another row.
    QVERIFY(lines->value(u"WFullName").isValid());
    lines->MoveFirst();
    QVERIFY(lines->value(u"WFullName").isNull());
}

// The outcomes travel as int, which QFETCH handles without a registered meta type for the enum.
void TestDocumentXml::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<int>("outcome");
    const int refused = int(Exchange::ReadOutcome::DocumentType), unreadable = int(Exchange::ReadOutcome::Unreadable);
    QTest::newRow("external entity")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE t [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                      "<TarvikInventory><Time Document=\"&x;\"/></TarvikInventory>")
        << refused;
    // Fully expanded, b is only 30 characters, so the refusal must come from the declaration
    // itself and not from the size of the expansion.
    QTest::newRow("internal entities") << QByteArray("<!DOCTYPE t [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;\">]>"
                                                     "<TarvikInventory><Time Document=\"&b;\"/></TarvikInventory>")
                                       << refused;
    QTest::newRow("not XML") << QByteArray("Invoice,1005,2015-06-03\n") << unreadable;
    QTest::newRow("cut short") << QByteArray("<TarvikInventory><Invoice><xml><rs:data>") << unreadable;
    // This text is well-formed XML, so the name of the root element alone must make it unreadable.
    QTest::newRow("another root") << QByteArray("<Inventory><Time Document=\"Invoice\"/></Inventory>") << unreadable;
    QTest::newRow("empty") << QByteArray() << unreadable;
}

void TestDocumentXml::refusedFiles()
{
    QFETCH(QByteArray, xml);
    QFETCH(int, outcome);
    Exchange::DocumentFile file;
    QString why;
    QCOMPARE(int(Exchange::readDocumentText(xml, file, &why)), outcome);
    if (outcome == int(Exchange::ReadOutcome::DocumentType)) {
        QVERIFY(why.contains(QStringLiteral("document type")));
        // The refusal must come before anything of the Time element reaches the result, so no
        // entity text can show up in document.
        QVERIFY(file.document.isEmpty());
    }
}

void TestDocumentXml::largeFileNotRead()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.xml"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<TarvikInventory>");
    // resize extends the file without writing its content, so on a file system with sparse files
    // the test needs hardly any disk space.
    QVERIFY(f.resize(1024LL * 1024 * 1024)); // a sparse gigabyte
    f.close();
    Exchange::DocumentFile file;
    QString why;
    QCOMPARE(Exchange::readDocumentFile(path, file, &why), Exchange::ReadOutcome::TooLarge);
    QVERIFY(why.contains(QStringLiteral("too large")));
    // 1024 * 1024 * 1024 bytes are exactly 1.00 GiB, so the message has to report the size of the
    // file, not the limit.
    QVERIFY(why.contains(QStringLiteral("1.00 GiB")));
}

// A device without a size passes the size test; the reading itself stops at
// the cap and refuses it the same way.
void TestDocumentXml::endlessDeviceReadToTheCapOnly()
{
    if (!QFileInfo::exists(QStringLiteral("/dev/zero")))
        QSKIP("no /dev/zero");
    Exchange::DocumentFile file;
    // A marker value: it must still be there after the refusal, which shows that a read that is
    // too large leaves the caller's object as it was.
    file.document = QStringLiteral("Kept");
    QString why;
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(Exchange::readDocumentFile(QStringLiteral("/dev/zero"), file, &why), Exchange::ReadOutcome::TooLarge);
    QVERIFY2(why.contains(QStringLiteral("too large")), qPrintable(why));
    QCOMPARE(file.document, QStringLiteral("Kept"));
    // A generous bound that only tells a read stopped at the cap from one that goes on far beyond
    // it.
    QVERIFY(timer.elapsed() < 60000);
}

// Each row replaces one attribute of the older-invoice fixture and gives the full message
// expected, or an empty text when the file must still load.
void TestDocumentXml::unusableNumbers_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("why"); // empty: read
    // These must match the fixture byte for byte, including the single quotes, as they are
    // searched for in its raw text.
    const QByteArray qty = "Quantity='10'", price = "UnitPrice='0.25'", shipping = "Shipping='12.5'";
    const QString tail = QStringLiteral(", which is not a usable amount or quantity. The file was not loaded.");
    QTest::newRow("quantity NaN") << qty << QByteArray("Quantity='NaN'")
                                  << QStringLiteral("The field Quantity of InvoiceDetail holds NaN") + tail;
    QTest::newRow("quantity INF") << qty << QByteArray("Quantity='INF'")
                                  << QStringLiteral("The field Quantity of InvoiceDetail holds INF") + tail;
    // The message shows the parsed number in its own format, not the file's text: -1e308 appears
    // as -1E+308, and -inf further down as -INF.
    QTest::newRow("quantity -1e308") << qty << QByteArray("Quantity='-1e308'")
                                     << QStringLiteral("The field Quantity of InvoiceDetail holds -1E+308") + tail;
    QTest::newRow("unit price 1e308") << price << QByteArray("UnitPrice='1e308'")
                                      << QStringLiteral("The field UnitPrice of InvoiceDetail holds 1E+308") + tail;
    QTest::newRow("shipping 1e308") << shipping << QByteArray("Shipping='1e308'")
                                    << QStringLiteral("The field Shipping of Invoice holds 1E+308") + tail;
    QTest::newRow("shipping -inf") << shipping << QByteArray("Shipping='-inf'")
                                   << QStringLiteral("The field Shipping of Invoice holds -INF") + tail;
    // 9e14 is accepted while the finite 1e308 is refused, so the limit on an amount lies between
    // the two and is not merely a test for infinity.
    QTest::newRow("large but usable") << shipping << QByteArray("Shipping='900000000000000'") << QString();
}

// Numbers that are not finite, or beyond any amount or quantity, make the
// whole file refused, with a message naming the field.
void TestDocumentXml::unusableNumbers()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, why);
    QFile f(fixturePath("older-invoice.xml"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray xml = f.readAll();
    // Guards the replacement: if the fixture no longer held this text, replace would change
    // nothing and the test would read an unaltered file.
    QVERIFY(xml.contains(from));
    xml.replace(from, to);
    Exchange::DocumentFile file;
    QString message;
    const Exchange::ReadOutcome o = Exchange::readDocumentText(xml, file, &message);
    if (why.isEmpty()) {
        QCOMPARE(o, Exchange::ReadOutcome::Read);
    } else {
        QCOMPARE(o, Exchange::ReadOutcome::BadNumber);
        QCOMPARE(message, why);
    }
}

void TestDocumentXml::keepAlphanumeric_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("number") << "INV/2024-01" << "INV202401";
    QTest::newRow("company") << "Acme & Sons, Inc." << "AcmeSonsInc";
    // Accented letters are removed, not turned into their base letters: é and Ø vanish along with
    // the blanks, which leaves Cafst9.
    QTest::newRow("accents dropped") << "Café Øst 9" << "Cafst9";
    QTest::newRow("punctuation only") << "&-*" << "";
}

void TestDocumentXml::keepAlphanumeric()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Module1::KeepAlphanumeric(text), expected);
}

// Stores two invoices, writes them as exchange files and reads them back: 20 has a customer, terms
// and two lines, 21 has none of these. A third call uses a key that is not stored.
void TestDocumentXml::invoiceFile()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    // The doubled quotes give O'Brien and I'1, so any query that pastes such a value unescaped
    // would break. The lines refer to their invoice by the number I'1, and key 32 is inserted
    // before 31 so that insertion order differs from key order.
    fx.script(QStringLiteral(
        "INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Shop','_Company'),(2,'Dock','Dock B');"
        "INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName) VALUES (13,'C-13','O''Brien & Sons','OB');"
        "INSERT INTO PaymentTerms (PKey, PaymentTerm) VALUES (3,'Net 30');"
        "INSERT INTO Company (CompanyName, Email) VALUES ('Tarvik Supply','s@t.test');"
        "INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName) VALUES (1,'B-8','BOLT','Bolt');"
        "INSERT INTO Invoice (InvKey, InvNomer, TxnType, Status, Date, Customer, TermPkey, Warehouse, Total) "
        "  VALUES (20,'I''1',0,0,'2015-06-03 00:00:00',13,3,2,12.5),(21,'I-2',0,0,'2015-06-03 00:00:00',0,0,1,0);"
        "INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Description, Quantity, UnitPrice, Warehouse) "
        "  VALUES (32,'I''1',1,'Bolt','Bolt M8',2,0.25,2),(31,'I''1',0,'Misc','Other',1,12,1);"));
    // The sender's name comes from these globals, not from a parameter, so they must be set before
    // WriteDocumentXml; fromCompany is checked against the first.
    Module1::CompanyName = QStringLiteral("Tarvik Supply");
    Module1::CompanyEmail = QStringLiteral("s@t.test");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.xml"));
    const QString text = Module1::WriteDocumentXml(QStringLiteral("SaleReceipt"), 20, path);
    QVERIFY(!text.isEmpty());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The returned text and the file must be the same document, since the checks below use only
    // the bytes of the file.
    QCOMPARE(QString::fromUtf8(bytes), text);
    QCOMPARE(xmllint(bytes), QString());

    Exchange::DocumentFile file;
    QCOMPARE(Exchange::readDocumentText(bytes, file), Exchange::ReadOutcome::Read);
    QCOMPARE(file.document, QStringLiteral("Invoice")); // a sales receipt reads as an invoice
    QCOMPARE(file.fromCompany, QStringLiteral("Tarvik Supply"));
    QCOMPARE(file.toCompany, QStringLiteral("O'Brien & Sons"));
    QStringList elements;
    for (const auto &p : file.rowsets)
        elements << p.first;
    QCOMPARE(elements, (QStringList{QStringLiteral("Invoice"), QStringLiteral("InvoiceDetail"), QStringLiteral("Vendor"),
                                    QStringLiteral("Customer")}));
    ado::RecordsetPtr h = file.rowset(QStringLiteral("Invoice"));
    QCOMPARE(h->value(u"InvNomer").toString(), QStringLiteral("I'1"));
    QCOMPARE(h->value(u"PaymentTerm").toString(), QStringLiteral("Net 30"));
    // The invoice stores only warehouse key 2; the file must carry the full name, as the receiving
    // installation has keys of its own.
    QCOMPARE(h->value(u"WFullName").toString(), QStringLiteral("Dock B"));
    QCOMPARE(h->value(u"Total").toDouble(), 12.5);
    ado::RecordsetPtr lines = file.rowset(QStringLiteral("InvoiceDetail"));
    QCOMPARE(lines->RecordCount(), 2);
    lines->MoveFirst(); // in key order
    QCOMPARE(lines->value(u"ProductCode").toString(), QStringLiteral("Misc"));
    // This line has product key 0, which matches no product, so the line must stay in the file
    // with a Null bar code.
    QVERIFY(lines->value(u"BarCode").isNull());
    lines->MoveNext();
    // The bar code comes from the product's ProductCode, B-8, while the line's own ProductCode is
    // the text Bolt.
    QCOMPARE(lines->value(u"BarCode").toString(), QStringLiteral("B-8"));
    QCOMPARE(lines->value(u"WFullName").toString(), QStringLiteral("Dock B"));
    QCOMPARE(file.rowset(QStringLiteral("Customer"))->value(u"CompanyName").toString(), QStringLiteral("OB"));
    QCOMPARE(file.rowset(QStringLiteral("Vendor"))->fieldCount(), 14);

    // Without a customer there is no partner element; without lines an empty rowset.
    Exchange::DocumentFile bare;
    // With an empty path the document is taken from the returned text alone.
    QCOMPARE(Exchange::readDocumentText(Module1::WriteDocumentXml(QStringLiteral("Invoice"), 21, QString()).toUtf8(), bare),
             Exchange::ReadOutcome::Read);
    // Invoice 21 has customer 0, so the element is missing altogether and rowset gives a null
    // pointer, unlike the lines, whose rowset is present but empty.
    QVERIFY(!bare.rowset(QStringLiteral("Customer")));
    QCOMPARE(bare.rowset(QStringLiteral("InvoiceDetail"))->RecordCount(), 0);
    // The schema is written even without rows, so a loader can still look up its columns by name.
    QVERIFY(bare.rowset(QStringLiteral("InvoiceDetail"))->fieldIndex(QStringLiteral("BarCode")) >= 0);

    // A key without a document: a box, an empty text, no file.
    TestSupport::DialogRecorder recorder;
    QCOMPARE(Module1::WriteDocumentXml(QStringLiteral("Invoice"), 999, dir.filePath(QStringLiteral("none.xml"))), QString());
    QCOMPARE(recorder.requests().size(), 1);
    // The path handed over must stay unused: a failed call leaves no empty or partial file behind.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("none.xml"))));
}

TRO_TEST_GUILESS_MAIN(TestDocumentXml)
#include "tst_documentxml.moc"
