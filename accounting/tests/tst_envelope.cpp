// What every request and every add or change response shares: the prolog by
// version (under a comma-decimal locale), the message-set identifier, the
// request's short name, the package's date-time texts in any locale, the
// escaping of values (checked with xmllint), sending with its dump file and
// message, and the status of add and change responses.
#include "accounting/modQuickBooks.h"
#include "accounting/qbxml/RequestWriter.h"
#include "core/AppState.h"
#include "testsupport/ScriptedAccounting.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QProcess>
#include <QXmlStreamReader>
#include <QtTest>

using TestSupport::ScriptedPackage;

namespace {

// xmllint's verdict on a text: "" when well-formed, else its complaint.
QString envelopeLintComplaint(const QString &xml)
{
    // The lone "-" makes xmllint read the text from standard input, "--noout" keeps it from
    // printing the document back, and "--nonet" stops it fetching a DTD over the network.
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("-")});
    // A tool that cannot be started yields a non-empty text, so a caller comparing with "" fails
    // instead of taking silence for approval.
    if (!p.waitForStarted(10000))
        return QStringLiteral("xmllint did not start");
    p.write(xml.toUtf8());
    // xmllint reads until end of input, so the channel must be closed before waiting; otherwise
    // both sides would wait until the timeout.
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}

// The places are the status code, the severity and the message, in that order. TxnID and RefNumber
// are direct children of PurchaseOrderRet, while ListID occurs only inside VendorRef; the rows of
// addResponseStatus_data depend on that difference in depth.
const QString addResponse = QStringLiteral(
    "<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs>"
    "<PurchaseOrderAddRs requestID=\"101\" statusCode=\"%1\" statusSeverity=\"%2\" statusMessage=\"%3\">"
    "<PurchaseOrderRet><TxnID>1F2-1500000000</TxnID><TimeCreated>2015-06-03T14:30:15-07:00</TimeCreated>"
    "<VendorRef><ListID>80000001-1</ListID></VendorRef><RefNumber>PO 7</RefNumber></PurchaseOrderRet>"
    "</PurchaseOrderAddRs></QBXMLMsgsRs></QBXML>");

}

// Slots ending in _data supply the rows for the slot of the same name. The tests share the
// process-wide default locale and modQuickBooks' own session and clock, so whatever one of them
// changes there has to be put back before the next one runs.
class TestEnvelope : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Numbers in requests never follow the user's locale.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }
    // Qt Test runs this after every test function and every data row, also after a failed one. The
    // function has returned by then, so its local ScriptedPackage is already destroyed when the
    // session is ended here.
    void cleanup()
    {
        modQuickBooks::EndQuickBooksSession();
        modQuickBooks::setClock({});
    }

    // The rows fix four outcomes: "1.0" and "1.1" give a DOCTYPE line, "1.5" and "1" are replaced
    // by 7.0, numbers from 2 up are quoted as written, and texts that are not plain numbers are
    // quoted too, with markup escaped.
    void prologByVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("line");
        QTest::newRow("13.0") << QStringLiteral("13.0") << QStringLiteral("<?qbxml version=\"13.0\"?>");
        QTest::newRow("CA3.0") << QStringLiteral("CA3.0") << QStringLiteral("<?qbxml version=\"CA3.0\"?>");
        QTest::newRow("2") << QStringLiteral("2") << QStringLiteral("<?qbxml version=\"2\"?>");
        QTest::newRow("2.0") << QStringLiteral("2.0") << QStringLiteral("<?qbxml version=\"2.0\"?>");
        QTest::newRow("1.0") << QStringLiteral("1.0")
                             << QStringLiteral("<!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML QBD 1.0//EN'>");
        QTest::newRow("1.1") << QStringLiteral("1.1")
                             << QStringLiteral("<!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML QBD 1.1//EN' "
                                               "'http://developer.intuit.com'>");
        QTest::newRow("1.5") << QStringLiteral("1.5") << QStringLiteral("<?qbxml version=\"7.0\"?>");
        // As a number this equals 1.0, yet it gets the 7.0 instruction and not the DOCTYPE, so the
        // DOCTYPE versions are told apart by their text and not by their value.
        QTest::newRow("1") << QStringLiteral("1") << QStringLiteral("<?qbxml version=\"7.0\"?>");
        // "1,5" is not a number with a point, whatever the locale says.
        QTest::newRow("comma") << QStringLiteral("1,5") << QStringLiteral("<?qbxml version=\"1,5\"?>");
        QTest::newRow("empty") << QString() << QStringLiteral("<?qbxml version=\"\"?>");
        // A hostile version text cannot end the instruction early.
        QTest::newRow("hostile") << QStringLiteral("9\"?><x/><?y")
                                 << QStringLiteral("<?qbxml version=\"9&quot;?&gt;&lt;x/&gt;&lt;?y\"?>");
    }
    void prologByVersion()
    {
        QFETCH(QString, version);
        QFETCH(QString, line);
        // The XML declaration ends with CR LF, but nothing separates the version line from the
        // body. The comparison is exact, so an added line break would fail every row.
        QCOMPARE(modQuickBooks::AddQbxmlProlog(version, QStringLiteral("<QBXML/>")),
                 QStringLiteral("<?xml version=\"1.0\"?>\r\n") + line + QStringLiteral("<QBXML/>"));
    }

    // The version is chosen by position in the package's list and not by comparing numbers;
    // "CA3.0" is returned because it stands last.
    void hostVersionIsTheLastOffered()
    {
        ScriptedPackage package;
        package.versions = {QStringLiteral("1.0"), QStringLiteral("CA3.0")};
        // The processor and the ticket passed below are set by starting the session, so this has
        // to succeed first.
        QVERIFY(modQuickBooks::StartQuickBooksSession());
        QCOMPARE(modQuickBooks::GetHostQbxmlVersion(modQuickBooks::QbRequestProcessor.get(), modQuickBooks::QbTicket),
                 QStringLiteral("CA3.0"));

        // Created after the successful call, so the recorded boxes come from the two failing calls
        // alone.
        TestSupport::DialogRecorder boxes;
        package.fail(ScriptedPackage::Call::Versions, -2147220469, QStringLiteral("The ticket parameter is invalid."));
        QCOMPARE(modQuickBooks::GetHostQbxmlVersion(modQuickBooks::QbRequestProcessor.get(), modQuickBooks::QbTicket),
                 QString());
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("The ticket parameter is invalid.")});
        QCOMPARE(boxes.requests().first().title, Module1::AppTitle);
        // Without a processor the result is again an empty string and not a crash. The count of 2
        // below covers both failures, so this call shows a box of its own.
        QCOMPARE(modQuickBooks::GetHostQbxmlVersion(nullptr, {}), QString());
        QCOMPARE(boxes.requests().size(), 2);
    }

    // The identifier is "X", the date as eight digits, "T", and the 24-hour time as six digits.
    // Each part is padded with zeros, so 9:05:07 becomes 090507 and midnight 000000.
    void messageSetId_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("id");
        QTest::newRow("morning") << QDateTime(QDate(2016, 2, 1), QTime(9, 5, 7)) << QStringLiteral("X20160201T090507");
        QTest::newRow("afternoon") << QDateTime(QDate(2015, 6, 3), QTime(14, 30, 15))
                                   << QStringLiteral("X20150603T143015");
        QTest::newRow("midnight") << QDateTime(QDate(2015, 12, 31), QTime(0, 0, 0)) << QStringLiteral("X20151231T000000");
    }
    void messageSetId()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, id);
        // The lambda copies the time because the clock stays installed until cleanup(), when this
        // function's local variables no longer exist.
        modQuickBooks::setClock([now] { return now; });
        QCOMPARE(modQuickBooks::NewMessageSetId(), id);
    }

    // The result is no single element name. It is the text after onError="continueOnError" up to
    // the first closing tag, with the angle brackets taken out, so it also carries attributes and
    // the first value. If either end is not found, the result is empty.
    void requestElementName_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("name");
        // The piece from <CustomerAddRq requestID="101"> through <CustomerAdd><Name>Acme is kept,
        // and CompanyName is left out because </Name> comes before it.
        QTest::newRow("customer add")
            << QStringLiteral("<QBXML><QBXMLMsgsRq onError=\"continueOnError\"><CustomerAddRq requestID=\"101\">"
                              "<CustomerAdd><Name>Acme</Name><CompanyName>Acme Ltd</CompanyName></CustomerAdd>"
                              "</CustomerAddRq></QBXMLMsgsRq></QBXML>")
            << QStringLiteral("CustomerAddRq requestID=\"101\"CustomerAddNameAcme");
        // A message-set identifier follows onError, so it lands at the front of the result; the
        // space before it is dropped.
        QTest::newRow("with message set")
            << QStringLiteral("<QBXML><QBXMLMsgsRq onError=\"continueOnError\" newMessageSetID=\"X20160201T090507\">"
                              "<ItemQueryRq><FullName>A</FullName></ItemQueryRq></QBXMLMsgsRq></QBXML>")
            << QStringLiteral("newMessageSetID=\"X20160201T090507\"ItemQueryRqFullNameA");
        QTest::newRow("no onError") << QStringLiteral("<QBXML><QBXMLMsgsRq><ItemQueryRq/></QBXMLMsgsRq></QBXML>")
                                    << QString();
        // The starting mark is there but no closing tag follows, so there is no end to cut at.
        QTest::newRow("no slash") << QStringLiteral("onError=\"continueOnError\"><A>b") << QString();
        QTest::newRow("blank") << QStringLiteral("   ") << QString();
    }
    void requestElementName()
    {
        QFETCH(QString, body);
        QFETCH(QString, name);
        QCOMPARE(modQuickBooks::RequestElementName(body), name);
    }

    // The zone offset is dropped and not applied: 14:30:15-07:00 stays 14:30:15 on any machine,
    // and the bare text without an offset gives the same value.
    void parsesDateTimeInAnyLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        const QDateTime june3(QDate(2015, 6, 3), QTime(14, 30, 15));
        QTest::newRow("US, zone") << QStringLiteral("en_US") << QStringLiteral("2015-06-03T14:30:15-07:00") << june3;
        QTest::newRow("German, zone") << QStringLiteral("de_DE") << QStringLiteral("2015-06-03T14:30:15-07:00")
                                      << june3;
        QTest::newRow("British, bare") << QStringLiteral("en_GB") << QStringLiteral("2015-06-03T14:30:15") << june3;
        // A day of 13 cannot be a month, so reading the parts in day-first or month-first order
        // would be noticed here.
        QTest::newRow("day 13") << QStringLiteral("fr_FR") << QStringLiteral("2016-12-13T00:00:01+01:00")
                                << QDateTime(QDate(2016, 12, 13), QTime(0, 0, 1));
    }
    void parsesDateTimeInAnyLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        QLocale::setDefault(QLocale(locale));
        QCOMPARE(modQuickBooks::ParseQbDateTime(text), expected);
        // Back to the locale set by initTestCase, on which the tests after this one rely for their
        // comma decimals.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    void incompleteDateTimeThrows_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("date only") << QStringLiteral("2015-06-03");
        QTest::newRow("empty") << QString();
        QTest::newRow("month 13") << QStringLiteral("2015-13-03T14:30:15");
        QTest::newRow("letters") << QStringLiteral("2015-06-03T14:3x:15");
    }
    void incompleteDateTimeThrows()
    {
        QFETCH(QString, text);
        // The exception has to be a ConversionError; a returned invalid QDateTime or an exception
        // of another type fails the row.
        QVERIFY_THROWS_EXCEPTION(modQuickBooks::ConversionError, modQuickBooks::ParseQbDateTime(text));
    }

    // Values from outside cannot change a request's structure.
    void valuesAreEscaped_data()
    {
        // "value" goes into the writer and "kept" is what an XML parser must read back. They
        // differ only where the value holds characters that XML cannot carry.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("kept");
        QTest::newRow("markup") << QStringLiteral("</Name><IsActive>false</IsActive><Name>")
                                << QStringLiteral("</Name><IsActive>false</IsActive><Name>");
        QTest::newRow("ampersand and quotes") << QStringLiteral("Smith & \"Sons\" 'Ltd'")
                                              << QStringLiteral("Smith & \"Sons\" 'Ltd'");
        // XML forbids the sequence "]]>" in plain text, so the ">" has to be escaped here although
        // it is harmless elsewhere.
        QTest::newRow("cdata end") << QStringLiteral("a]]>b") << QStringLiteral("a]]>b");
        // U+0001 and U+001B are not legal in XML 1.0, not even as character references, so they
        // are dropped and the rest of the value is kept.
        QTest::newRow("control characters") << QStringLiteral("A") + QChar(1) + QStringLiteral("B") + QChar(0x1B)
                                            << QStringLiteral("AB");
        // Half of a surrogate pair is no character and cannot be encoded, so it is dropped. The
        // emoji row below is a complete pair and has to survive.
        QTest::newRow("lone surrogate") << QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y")
                                        << QStringLiteral("xy");
        QTest::newRow("emoji kept") << QStringLiteral("Caf\u00e9 \U0001F600") << QStringLiteral("Caf\u00e9 \U0001F600");
    }
    void valuesAreEscaped()
    {
        QFETCH(QString, value);
        QFETCH(QString, kept);
        // The constructor's text becomes the newMessageSetID attribute. It holds a quote and a
        // tag, as does requestID below, so attribute values are tested along with element text.
        modQuickBooks::RequestWriter w(QStringLiteral("X\"/><evil"));
        w.start(QStringLiteral("CustomerAddRq"));
        w.attribute(QStringLiteral("requestID"), QStringLiteral("1\"><x"));
        w.start(QStringLiteral("CustomerAdd"));
        w.text(QStringLiteral("Name"), value);
        w.number(QStringLiteral("CreditLimit"), 1234.5);
        // Neither start() is closed by hand: finish() closes the open elements, which the lint
        // check below would otherwise reject.
        const QString body = w.finish();
        const QString request = modQuickBooks::AddQbxmlProlog(QStringLiteral("13.0"), body);
        QCOMPARE(envelopeLintComplaint(request), QString());
        QVERIFY(!body.contains(QLatin1Char('\n')));

        // Exactly one Name element whose text is the value, and the structure is the writer's.
        QXmlStreamReader in(request);
        QStringList elements;
        QString name;
        while (!in.atEnd()) {
            if (in.readNext() == QXmlStreamReader::StartElement) {
                elements << in.name().toString();
                if (in.name() == u"QBXMLMsgsRq") {
                    QCOMPARE(in.attributes().value(QStringLiteral("newMessageSetID")), QStringLiteral("X\"/><evil"));
                } else if (in.name() == u"CustomerAddRq") {
                    QCOMPARE(in.attributes().value(QStringLiteral("requestID")), QStringLiteral("1\"><x"));
                } else if (in.name() == u"Name") {
                    // readElementText() raises an error if it meets a child element, so markup
                    // leaking out of the value is caught by the hasError() check after the loop.
                    name = in.readElementText();
                }
            }
        }
        // The loop also ends when the reader hits an error, so a broken request would otherwise
        // look like a short one.
        QVERIFY2(!in.hasError(), qPrintable(in.errorString()));
        // A value that broke out of its place would add entries such as IsActive, evil or x to
        // this list.
        QCOMPARE(elements, QStringList({QStringLiteral("QBXML"), QStringLiteral("QBXMLMsgsRq"),
                                        QStringLiteral("CustomerAddRq"), QStringLiteral("CustomerAdd"),
                                        QStringLiteral("Name"), QStringLiteral("CreditLimit")}));
        QCOMPARE(name, kept);
        // onError comes before newMessageSetID.
        QVERIFY(body.startsWith(QStringLiteral("<QBXML><QBXMLMsgsRq onError=\"continueOnError\" newMessageSetID=")));
    }

    // "decimals" is an upper limit and not a fixed width: trailing zeros go, so 1234.5 with 2
    // decimals stays 1234.5 and 3.0 becomes 3.
    void numbersUseAPoint_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("fraction") << 1234.5 << 2 << QStringLiteral("1234.5");
        QTest::newRow("whole") << 3.0 << 2 << QStringLiteral("3");
        QTest::newRow("rounded") << 2.675 << 5 << QStringLiteral("2.675");
        // Large values get neither grouping marks nor an exponent, and the third decimal is
        // rounded away.
        QTest::newRow("million") << 1234567.891 << 2 << QStringLiteral("1234567.89");
        // Rounded to two decimals this is zero, and the minus sign must go with the digits: "0"
        // and not "-0".
        QTest::newRow("negative zero") << -0.0001 << 2 << QStringLiteral("0");
        QTest::newRow("negative") << -12.25 << 2 << QStringLiteral("-12.25");
    }
    void numbersUseAPoint()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(modQuickBooks::RequestWriter::numberText(value, decimals), text);
    }

    void sendsAndAnswers()
    {
        ScriptedPackage package;
        QVERIFY(modQuickBooks::StartQuickBooksSession());
        package.queueResponse(QStringLiteral("<QBXML/>"));
        QString response;
        QVERIFY(modQuickBooks::SendRequest(QStringLiteral("<r/>"), response));
        QCOMPARE(response, QStringLiteral("<QBXML/>"));
        QCOMPARE(package.requests(), QStringList{QStringLiteral("<r/>")});
    }

    // A refused request is kept in test.xml and named in the message.
    void refusedRequestIsDumped()
    {
        TestSupport::ProgramDir dir;
        ScriptedPackage package;
        QVERIFY(modQuickBooks::StartQuickBooksSession());
        package.fail(ScriptedPackage::Call::ProcessRequest, -2147220421, QStringLiteral("Request is invalid."));
        TestSupport::DialogRecorder boxes;
        const QString request = modQuickBooks::AddQbxmlProlog(
            QStringLiteral("13.0"), QStringLiteral("<QBXML><QBXMLMsgsRq onError=\"continueOnError\"><VendorAddRq "
                                                   "requestID=\"5\"><VendorAdd><Name>Bolt Co</Name></VendorAdd>"
                                                   "</VendorAddRq></QBXMLMsgsRq></QBXML>"));
        // Filled beforehand to show that a failed send leaves the caller's text alone. The same
        // text then turns up in the dump as its second part.
        QString response = QStringLiteral("earlier");
        QVERIFY(!modQuickBooks::SendRequest(request, response));
        QCOMPARE(response, QStringLiteral("earlier"));
        // The box joins the package's own message and the result of RequestElementName() with " :
        // ", so the user can see which record was refused.
        QCOMPARE(boxes.texts(),
                 QStringList{QStringLiteral("Request is invalid. : VendorAddRq requestID=\"5\"VendorAddNameBolt Co")});
        QCOMPARE(boxes.requests().first().buttons | boxes.requests().first().icon, int(Dialogs::OkOnly));
        QCOMPARE(boxes.requests().first().title, Module1::AppTitle);
        QFile dump(dir.file(QStringLiteral("test.xml")));
        QVERIFY(dump.open(QIODevice::ReadOnly));
        // The dump holds the request, an empty line, the response text as it stood, and a final
        // line break, all with CR LF.
        QCOMPARE(QString::fromUtf8(dump.readAll()), request + QStringLiteral("\r\n\r\nearlier\r\n"));
    }

    // With no session started there is nothing to send to, yet the failure ends like a refusal:
    // false, one box and a written test.xml.
    void sendingWithoutSessionFails()
    {
        TestSupport::ProgramDir dir;
        TestSupport::DialogRecorder boxes;
        QString response;
        QVERIFY(!modQuickBooks::SendRequest(QStringLiteral("<r/>"), response));
        QCOMPARE(boxes.requests().size(), 1);
        QVERIFY(QFile::exists(dir.file(QStringLiteral("test.xml"))));
    }

    // An empty boxTitle means that no box may appear. "result" is the text of the wanted field, or
    // empty.
    void addResponseStatus_data()
    {
        QTest::addColumn<QString>("response");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("boxTitle");
        QTest::addColumn<QString>("boxText");

        QTest::newRow("ok") << addResponse.arg(QStringLiteral("0"), QStringLiteral("Info"), QStringLiteral("Status OK"))
                            << QStringLiteral("TxnID") << QStringLiteral("1F2-1500000000") << QString() << QString();
        // RefNumber comes after the nested VendorRef, so the search has to pass over that element
        // and go on.
        QTest::newRow("later field") << addResponse.arg(QStringLiteral("0"), QStringLiteral("Info"), QString())
                                     << QStringLiteral("RefNumber") << QStringLiteral("PO 7") << QString() << QString();
        // A warning still means the record was saved, so the user is told and the identifier is
        // returned as well.
        QTest::newRow("warning keeps the id")
            << addResponse.arg(QStringLiteral("530"), QStringLiteral("Warning"), QStringLiteral("Memo was cut."))
            << QStringLiteral("TxnID") << QStringLiteral("1F2-1500000000") << QStringLiteral("Warning from QuickBooks")
            << QStringLiteral("Memo was cut.");
        // The response does contain a TxnID, but at Error severity it must not be returned.
        QTest::newRow("error") << addResponse.arg(QStringLiteral("3100"), QStringLiteral("Error"),
                                                  QStringLiteral("The name is in use."))
                               << QStringLiteral("TxnID") << QString() << QStringLiteral("Error from QuickBooks")
                               << QStringLiteral("The name is in use.");
        QTest::newRow("info with nothing") << addResponse.arg(QStringLiteral("1"), QStringLiteral("Info"), QString())
                                           << QStringLiteral("ListID") << QString() << QString() << QString();
        // ListID is present, but one level down in VendorRef. Only direct children count, so
        // another record's identifier is not taken for the new one.
        QTest::newRow("nested field not read") << addResponse.arg(QStringLiteral("0"), QStringLiteral("Info"), QString())
                                               << QStringLiteral("ListID") << QString() << QString() << QString();
        // So short a text counts as no answer and passes without a box, although it lacks the
        // response element just like the last row, which does raise one.
        QTest::newRow("nine characters") << QStringLiteral("<QBXML/> ") << QStringLiteral("TxnID") << QString()
                                         << QString() << QString();
        QTest::newRow("empty") << QString() << QStringLiteral("TxnID") << QString() << QString() << QString();
        QTest::newRow("malformed") << QStringLiteral("<QBXML><PurchaseOrderAddRs></QBXML>") << QStringLiteral("TxnID")
                                   << QString() << QStringLiteral("Error") << QStringLiteral("loadXML failed, reason: ");
        // A successful status under another request's element is not accepted: the name has to be
        // the one asked for plus "Rs".
        QTest::newRow("no response element")
            << QStringLiteral("<QBXML><QBXMLMsgsRs><VendorAddRs statusCode=\"0\"/></QBXMLMsgsRs></QBXML>")
            << QStringLiteral("TxnID") << QString() << QStringLiteral("Error")
            << QStringLiteral("The answer of the accounting package holds no PurchaseOrderAddRs.");
    }
    void addResponseStatus()
    {
        QFETCH(QString, response);
        QFETCH(QString, field);
        QFETCH(QString, result);
        QFETCH(QString, boxTitle);
        QFETCH(QString, boxText);
        TestSupport::DialogRecorder boxes;
        QCOMPARE(modQuickBooks::CheckResponseStatus(response, QStringLiteral("PurchaseOrderAdd"), field), result);
        if (boxTitle.isEmpty()) {
            QVERIFY(boxes.requests().isEmpty());
            return;
        }
        QCOMPARE(boxes.requests().size(), 1);
        QCOMPARE(boxes.requests().first().title, boxTitle);
        QCOMPARE(boxes.requests().first().icon, int(Dialogs::Exclamation));
        // Only the start is compared, because the parser's own reason follows "loadXML failed,
        // reason: ".
        QVERIFY2(boxes.texts().first().startsWith(boxText), qPrintable(boxes.texts().first()));
    }
};

TRO_TEST_GUILESS_MAIN(TestEnvelope)
#include "tst_envelope.moc"
