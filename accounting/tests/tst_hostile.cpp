// Responses a broken or hostile peer could send: document types with external
// and expanding entities (refused without touching the file named), text over
// the size cap, nesting over the depth cap, records missing their fields, and
// whole exchanges with a scripted package that answers badly. Also recorded
// add exchanges matched with their message-set identifiers masked.
#include "accounting/modQuickBooks.h"
#include "accounting/qbxml/RequestWriter.h"
#include "testsupport/ScriptedAccounting.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

using namespace modQuickBooks;
using TestSupport::ScriptedPackage;

namespace {

const QString customersRs = QStringLiteral(
    "<QBXML><QBXMLMsgsRs><CustomerQueryRs statusCode=\"0\" statusSeverity=\"Info\">%1</CustomerQueryRs>"
    "</QBXMLMsgsRs></QBXML>");

QString hostileCustomer(const QString &name)
{
    return QStringLiteral("<CustomerRet><ListID>L-%1</ListID><FullName>%1</FullName></CustomerRet>").arg(name);
}

// The processor time this thread has used, in milliseconds.
qint64 threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}

class TestHostile : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        Collections = QbCollections{};
        Limits = ReadLimits{};
        QVERIFY(ParseQueryResponse(customersRs.arg(hostileCustomer(QStringLiteral("Kept"))), 0));
    }
    void cleanup()
    {
        Limits = ReadLimits{};
        EndQuickBooksSession();
        setClock({});
    }

    // The declaration is refused before any entity is resolved: a reader that
    // opened the named pipe would wait for a writer for ever.
    void externalEntityIsNotRead()
    {
        QTemporaryDir dir;
        const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("secret")));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        const QString text = QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE QBXML [<!ENTITY x SYSTEM \"file://%1\">]>")
                                 .arg(QString::fromLocal8Bit(fifo))
            + customersRs.arg(QStringLiteral("<CustomerRet><FullName>&x;</FullName></CustomerRet>"));
        TestSupport::DialogRecorder boxes;
        QVERIFY(!ParseQueryResponse(text, 0));
        QCOMPARE(boxes.requests().size(), 1);
        QVERIFY2(boxes.texts().first().startsWith(QStringLiteral("loadXML failed, reason: The response declares a "
                                                                 "document type")),
                 qPrintable(boxes.texts().first()));
        QCOMPARE(colCustomers.keyAt(0), QStringLiteral("Kept"));
        QCOMPARE(colCustomers.count(), 1);
        // Nobody holds the pipe open for reading.
        const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        QCOMPARE(fd, -1);
        QCOMPARE(errno, ENXIO);

        // The status reader refuses it too.
        boxes.clear();
        QCOMPARE(CheckResponseStatus(text, QStringLiteral("CustomerQuery"), QStringLiteral("FullName")), QString());
        QCOMPARE(boxes.requests().size(), 1);
        QVERIFY(boxes.texts().first().startsWith(QStringLiteral("loadXML failed, reason: ")));
    }

    void expandingEntitiesAreRefused_data()
    {
        QTest::addColumn<QString>("text");
        QString laughs = QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE QBXML [<!ENTITY a \"ha\">");
        for (int i = 1; i < 12; ++i)
            laughs += QStringLiteral("<!ENTITY a%1 \"&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;\">")
                          .arg(i)
                          .arg(i == 1 ? QString() : QString::number(i - 1));
        laughs += QStringLiteral("]>") + customersRs.arg(QStringLiteral("<CustomerRet><FullName>&a11;</FullName></CustomerRet>"));
        QTest::newRow("billion laughs") << laughs;
        QTest::newRow("parameter entity")
            << QStringLiteral("<!DOCTYPE QBXML [<!ENTITY % p SYSTEM \"http://127.0.0.1:1/x.dtd\"> %p;]>")
                   + customersRs.arg(hostileCustomer(QStringLiteral("New")));
        QTest::newRow("document type after the prolog")
            << QStringLiteral("<?xml version=\"1.0\"?>\r\n<?qbxml version=\"13.0\"?><!DOCTYPE QBXML>")
                   + customersRs.arg(hostileCustomer(QStringLiteral("New")));
    }
    void expandingEntitiesAreRefused()
    {
        QFETCH(QString, text);
        TestSupport::DialogRecorder boxes;
        const qint64 before = threadCpuMs();
        QVERIFY(!ParseQueryResponse(text, 0));
        QVERIFY2(threadCpuMs() - before < 5000, qPrintable(QString::number(threadCpuMs() - before)));
        QCOMPARE(boxes.requests().size(), 1);
        QVERIFY(boxes.texts().first().startsWith(QStringLiteral("loadXML failed, reason: ")));
        QCOMPARE(colCustomers.keyAt(0), QStringLiteral("Kept"));
    }

    void sizeCap()
    {
        const QString text = customersRs.arg(hostileCustomer(QStringLiteral("New")));
        Limits.maxCharacters = text.size();
        QVERIFY(ParseQueryResponse(text, 0));
        QCOMPARE(colCustomers.keyAt(0), QStringLiteral("New"));

        Limits.maxCharacters = text.size() - 1;
        TestSupport::DialogRecorder boxes;
        QVERIFY(!ParseQueryResponse(customersRs.arg(hostileCustomer(QStringLiteral("Wen"))), 0));
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("loadXML failed, reason: The response is %1 characters long; "
                                                           "responses longer than %2 characters are not read.")
                                                .arg(text.size())
                                                .arg(text.size() - 1)});
        QCOMPARE(colCustomers.keyAt(0), QStringLiteral("New"));
    }

    void nestingCap()
    {
        const int depth = 200000;
        QString deep;
        deep.reserve(depth * 7);
        for (int i = 0; i < depth; ++i)
            deep += QStringLiteral("<a>");
        for (int i = 0; i < depth; ++i)
            deep += QStringLiteral("</a>");
        TestSupport::DialogRecorder boxes;
        QVERIFY(!ParseQueryResponse(customersRs.arg(QStringLiteral("<CustomerRet><Notes>") + deep
                                                    + QStringLiteral("</Notes><FullName>X</FullName></CustomerRet>")),
                                    0));
        QCOMPARE(boxes.requests().size(), 1);
        QVERIFY(boxes.texts().first().contains(QStringLiteral("nests elements more than 64 deep")));
        QCOMPARE(colCustomers.keyAt(0), QStringLiteral("Kept"));

        // Within the cap, text nested in a field is read.
        boxes.clear();
        QVERIFY(ParseQueryResponse(customersRs.arg(QStringLiteral("<CustomerRet><Notes><a><b>deep</b></a></Notes>"
                                                                  "<FullName>X</FullName></CustomerRet>")),
                                   0));
        QCOMPARE(colCustomers.value(QStringLiteral("X"))->Notes, QStringLiteral("deep"));
    }

    // Records without their keys are kept (walked, counted) but cannot collide.
    void recordsMissingFields()
    {
        QVERIFY(ParseQueryResponse(
            customersRs.arg(QStringLiteral("<CustomerRet><Name>No key</Name></CustomerRet><CustomerRet/>"
                                           "<CustomerRet><FullName></FullName></CustomerRet>")),
            0));
        QCOMPARE(colCustomers.count(), 3);
        QCOMPARE(colCustomers.at(0)->Name, QStringLiteral("No key"));
        QVERIFY(!colCustomers.contains(QString()));

        QVERIFY(ParseQueryResponse(
            QStringLiteral("<QBXML><QBXMLMsgsRs><InvoiceQueryRs statusCode=\"0\"><InvoiceRet><InvoiceLineRet/>"
                           "<InvoiceLineGroupRet/></InvoiceRet></InvoiceQueryRs></QBXMLMsgsRs></QBXML>"),
            8));
        QCOMPARE(colSalesDocs.count(), 1);
        QCOMPARE(colSalesDocLines.count(), 3); // the line, the empty group and its closing line
        QCOMPARE(colSalesDocLines.at(2)->TxnLineID, QStringLiteral(":F"));
    }

    void largeResponseIsRead()
    {
        QString records;
        for (int i = 0; i < 20000; ++i)
            records += hostileCustomer(QStringLiteral("Customer %1").arg(i));
        // The reading's own processor time: on a busy machine the wall clock
        // also counts the time other programs had.
        const qint64 before = threadCpuMs();
        QVERIFY(ParseQueryResponse(customersRs.arg(records), 0));
        const qint64 spent = threadCpuMs() - before;
        QCOMPARE(colCustomers.count(), 20000);
        QCOMPARE(colCustomers.value(QStringLiteral("customer 19999"))->ListID, QStringLiteral("L-Customer 19999"));
        QVERIFY2(spent < 10000, qPrintable(QString::number(spent)));
    }

    // Whole exchanges with a package that answers badly.
    void scriptedPackageAnswersBadly_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("boxStart");
        QTest::addColumn<QString>("boxTitle");
        QTest::addColumn<int>("lastStatus");
        QTest::addColumn<int>("kept");
        QTest::newRow("cut off") << customersRs.arg(hostileCustomer(QStringLiteral("New"))).left(60)
                                 << QStringLiteral("loadXML failed, reason: ") << QStringLiteral("Error") << 0 << 1;
        QTest::newRow("error status")
            << QStringLiteral("<QBXML><QBXMLMsgsRs><CustomerQueryRs statusCode=\"3120\" statusSeverity=\"Error\" "
                              "statusMessage=\"Object &quot;80000001&quot; cannot be found.\"/></QBXMLMsgsRs></QBXML>")
            << QStringLiteral("Object \"80000001\" cannot be found.") << QStringLiteral("Error from QuickBooks") << 3120 << 0;
        QTest::newRow("status not a number")
            << QStringLiteral("<QBXML><QBXMLMsgsRs><CustomerQueryRs statusCode=\"busy\" statusSeverity=\"Error\" "
                              "statusMessage=\"Try later\"/></QBXMLMsgsRs></QBXML>")
            << QStringLiteral("Try later") << QStringLiteral("Error from QuickBooks") << 0 << 0;
        QTest::newRow("other answer") << QStringLiteral("<QBXML><QBXMLMsgsRs><VendorQueryRs statusCode=\"0\"/>"
                                                        "</QBXMLMsgsRs></QBXML>")
                                      << QStringLiteral("The answer of the accounting package holds no CustomerQueryRs")
                                      << QStringLiteral("Error") << 0 << 1;
        QTest::newRow("binary noise") << QString::fromLatin1(QByteArray("\x01\x02<QBXML>\x7f", 10))
                                      << QStringLiteral("loadXML failed, reason: ") << QStringLiteral("Error") << 0 << 1;
    }
    void scriptedPackageAnswersBadly()
    {
        QFETCH(QString, answer);
        QFETCH(QString, boxStart);
        QFETCH(QString, boxTitle);
        QFETCH(int, lastStatus);
        QFETCH(int, kept);
        ScriptedPackage package;
        QVERIFY(StartQuickBooksSession());
        package.queueResponse(answer);
        QbLastStatusCode = 0;
        QString from, to, response;
        QVERIFY(SendRequest(BuildQueryRequest(0, from, to), response));
        TestSupport::DialogRecorder boxes;
        QVERIFY(!ParseQueryResponse(response, 0));
        QCOMPARE(boxes.requests().size(), 1);
        QVERIFY2(boxes.texts().first().startsWith(boxStart), qPrintable(boxes.texts().first()));
        QCOMPARE(boxes.requests().first().title, boxTitle);
        QCOMPARE(QbLastStatusCode, lastStatus);
        QCOMPARE(colCustomers.count(), kept);
    }

    // An add request made now matches one recorded on another day.
    void recordedAddExchange()
    {
        ScriptedPackage package;
        package.addExchangeFiles(QStringLiteral(TRO_SOURCE_DIR "/accounting/tests/data"), QStringLiteral("customer-add"));
        QVERIFY(StartQuickBooksSession());
        setClock([] { return QDateTime(QDate(2016, 2, 1), QTime(9, 5, 7)); });
        RequestWriter w(NewMessageSetId());
        w.start(QStringLiteral("CustomerAddRq"));
        w.attribute(QStringLiteral("requestID"), QStringLiteral("101"));
        w.start(QStringLiteral("CustomerAdd"));
        w.text(QStringLiteral("Name"), QStringLiteral("Acme & Sons"));
        w.number(QStringLiteral("CreditLimit"), 5000);
        const QString request =
            AddQbxmlProlog(GetHostQbxmlVersion(QbRequestProcessor.get(), QbTicket), w.finish());
        QVERIFY(request.contains(QStringLiteral("newMessageSetID=\"X20160201T090507\"")));
        QString response;
        QVERIFY(SendRequest(request, response));
        TestSupport::DialogRecorder boxes;
        QCOMPARE(CheckResponseStatus(response, QStringLiteral("CustomerAdd"), QStringLiteral("ListID")),
                 QStringLiteral("80000042-1454317507"));
        QVERIFY(boxes.requests().isEmpty());
    }
};

TRO_TEST_GUILESS_MAIN(TestHostile)
#include "tst_hostile.moc"
