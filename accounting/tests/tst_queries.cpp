// The query requests: the element and filters of each kind, the completion of
// a one-sided date range (with the clock pinned), every kind well-formed by
// xmllint, and the fetch of the accounts through a recorded exchange.
#include "accounting/modQuickBooks.h"
#include "testsupport/ScriptedAccounting.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QProcess>
#include <QtTest>

using TestSupport::ScriptedPackage;

namespace {

// Comparisons with this text are exact, so the CRLF between the two processing instructions
// matters as much as the tags. The 13.0 comes from the versions the scripted package reports;
// versionComesFromTheSession changes them and expects another number.
const QString prolog = QStringLiteral("<?xml version=\"1.0\"?>\r\n<?qbxml version=\"13.0\"?>");

// Fits requests that hold a query. A request without one closes QBXMLMsgsRq as an empty element,
// so requestOfEachKind spells that case out instead of passing an empty inner text here.
QString envelope(const QString &inner)
{
    return prolog + QStringLiteral("<QBXML><QBXMLMsgsRq onError=\"continueOnError\">") + inner
        + QStringLiteral("</QBXMLMsgsRq></QBXML>");
}

// An empty result means xmllint exited with 0. Otherwise the result is its error output, or a
// fixed sentence when the program did not start, so a machine without xmllint fails the test
// instead of passing it unnoticed.
QString queryLintComplaint(const QString &xml)
{
    QProcess p;
    // The lone dash makes xmllint read its standard input, --noout keeps it from echoing the
    // document, and --nonet forbids fetching anything over the network.
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("-")});
    if (!p.waitForStarted(10000))
        return QStringLiteral("xmllint did not start");
    p.write(xml.toUtf8());
    // Closing the channel marks the end of the input. Without it xmllint would go on waiting for
    // more, and the wait below would run to its 30 seconds.
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}

}

class TestQueries : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and again for every data row, so no row sees a
    // package or session used by another. The scripted package has to exist before the session
    // starts, because starting creates the processor.
    void init()
    {
        m_package = std::make_unique<ScriptedPackage>();
        QVERIFY(modQuickBooks::StartQuickBooksSession());
        // Pins today to 1 February 2016. The row "invoices to today" gives no end date and expects
        // exactly 2016-02-01, which the real clock would not deliver.
        modQuickBooks::setClock([] { return QDateTime(QDate(2016, 2, 1), QTime(9, 5, 7)); });
    }
    // Undoes init from the inside out: the session ends while the package can still answer its
    // closing calls, then the package goes, and the pinned clock is replaced by an empty function.
    void cleanup()
    {
        modQuickBooks::EndQuickBooksSession();
        m_package.reset();
        modQuickBooks::setClock({});
    }

    // An empty inner column stands for a request with no query in it. The two After columns hold
    // what the date arguments must contain once the call returns, because BuildQueryRequest takes
    // them by reference and may fill them in.
    void requestOfEachKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("ref");
        QTest::addColumn<QString>("inner");
        QTest::addColumn<QString>("fromAfter");
        QTest::addColumn<QString>("toAfter");

        // Customers are asked for since a fixed 2000-01-01. The 2015-01-01 passed in neither
        // reaches the request nor is overwritten.
        QTest::newRow("customers since 2000")
            << 0 << QStringLiteral("2015-01-01") << QString() << QString()
            << QStringLiteral("<CustomerQueryRq><FromModifiedDate>2000-01-01</FromModifiedDate></CustomerQueryRq>")
            << QStringLiteral("2015-01-01") << QString();
        QTest::newRow("vendors") << 2 << QString() << QString() << QString() << QStringLiteral("<VendorQueryRq/>")
                                 << QString() << QString();
        QTest::newRow("all items") << 4 << QString() << QString() << QString() << QStringLiteral("<ItemQueryRq/>")
                                   << QString() << QString();
        // The same kind 4 as the row above; only the reference differs. Without one the element
        // stays empty, with one it gets a FullName filter.
        QTest::newRow("one item") << 4 << QString() << QString() << QStringLiteral("Cabinets:Drawer")
                                  << QStringLiteral("<ItemQueryRq><FullName>Cabinets:Drawer</FullName></ItemQueryRq>")
                                  << QString() << QString();
        // The missing end date is taken from the pinned clock, and the completed value is also
        // written back to the caller's string.
        QTest::newRow("invoices to today")
            << 8 << QStringLiteral("2015-01-01") << QString() << QString()
            << QStringLiteral("<InvoiceQueryRq><TxnDateRangeFilter><FromTxnDate>2015-01-01</FromTxnDate>"
                              "<ToTxnDate>2016-02-01</ToTxnDate></TxnDateRangeFilter>"
                              "<IncludeLineItems>true</IncludeLineItems></InvoiceQueryRq>")
            << QStringLiteral("2015-01-01") << QStringLiteral("2016-02-01");
        // The opposite gap: with only an end date given, the range starts at 1900-01-01, and that
        // too is written back.
        QTest::newRow("orders from the start")
            << 22 << QString() << QStringLiteral("2015-12-31") << QString()
            << QStringLiteral("<PurchaseOrderQueryRq><TxnDateRangeFilter><FromTxnDate>1900-01-01</FromTxnDate>"
                              "<ToTxnDate>2015-12-31</ToTxnDate></TxnDateRangeFilter>"
                              "<IncludeLineItems>true</IncludeLineItems></PurchaseOrderQueryRq>")
            << QStringLiteral("1900-01-01") << QStringLiteral("2015-12-31");
        // With both dates missing there is nothing to complete. The date filter is left out
        // altogether, and both strings stay empty.
        QTest::newRow("receipts without dates")
            << 44 << QString() << QString() << QString()
            << QStringLiteral("<SalesReceiptQueryRq><IncludeLineItems>true</IncludeLineItems></SalesReceiptQueryRq>")
            << QString() << QString();
        // Neither text is accepted as a date, not even the day-first 31/12/2015. The request is
        // the same as for no dates, and the strings come back untouched rather than cleared or
        // completed.
        QTest::newRow("dates that are not dates")
            << 36 << QStringLiteral("soon") << QStringLiteral("31/12/2015") << QString()
            << QStringLiteral("<ItemReceiptQueryRq><IncludeLineItems>true</IncludeLineItems></ItemReceiptQueryRq>")
            << QStringLiteral("soon") << QStringLiteral("31/12/2015");
        QTest::newRow("both dates")
            << 40 << QStringLiteral("2015-03-01") << QStringLiteral("2015-03-31") << QString()
            << QStringLiteral("<InventoryAdjustmentQueryRq><TxnDateRangeFilter><FromTxnDate>2015-03-01</FromTxnDate>"
                              "<ToTxnDate>2015-03-31</ToTxnDate></TxnDateRangeFilter>"
                              "<IncludeLineItems>true</IncludeLineItems></InventoryAdjustmentQueryRq>")
            << QStringLiteral("2015-03-01") << QStringLiteral("2015-03-31");
        // Kind 9 uses the same element as kind 8 but picks the invoice by RefNumber instead of by
        // a date range. RefNumber has to stand before IncludeLineItems, as the texts are compared
        // whole.
        QTest::newRow("invoice by number")
            << 9 << QString() << QString() << QStringLiteral("1001")
            << QStringLiteral("<InvoiceQueryRq><RefNumber>1001</RefNumber><IncludeLineItems>true</IncludeLineItems>"
                              "</InvoiceQueryRq>")
            << QString() << QString();
        // An empty reference drops the RefNumber element entirely; an empty RefNumber tag would
        // fail the comparison.
        QTest::newRow("order without number")
            << 26 << QString() << QString() << QString()
            << QStringLiteral("<SalesOrderQueryRq><IncludeLineItems>true</IncludeLineItems></SalesOrderQueryRq>")
            << QString() << QString();
        QTest::newRow("assemblies")
            << 29 << QString() << QString() << QStringLiteral("Desk")
            << QStringLiteral("<ItemInventoryAssemblyQueryRq><ActiveStatus>All</ActiveStatus><FullName>Desk</FullName>"
                              "</ItemInventoryAssemblyQueryRq>")
            << QString() << QString();
        QTest::newRow("tax codes, second kind") << 27 << QString() << QString() << QString()
                                                << QStringLiteral("<SalesTaxCodeQueryRq/>") << QString() << QString();
        QTest::newRow("accounts") << 28 << QString() << QString() << QString() << QStringLiteral("<AccountQueryRq/>")
                                  << QString() << QString();
        // Kind 5 has no query. The reference "x" is ignored, and the result is still a complete
        // document with an empty message set, not an empty string.
        QTest::newRow("outside the vocabulary")
            << 5 << QString() << QString() << QStringLiteral("x") << QString() << QString() << QString();
        // A name from the books cannot change the request.
        QTest::newRow("hostile name")
            << 4 << QString() << QString() << QStringLiteral("A</FullName></ItemQueryRq><ItemQueryRq><FullName>B")
            << QStringLiteral("<ItemQueryRq><FullName>A&lt;/FullName&gt;&lt;/ItemQueryRq&gt;&lt;ItemQueryRq&gt;"
                              "&lt;FullName&gt;B</FullName></ItemQueryRq>")
            << QString() << QString();
    }
    void requestOfEachKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, ref);
        QFETCH(QString, inner);
        QFETCH(QString, fromAfter);
        QFETCH(QString, toAfter);
        // from and to are local copies made by QFETCH, so the call may rewrite them without
        // touching the row's data. They are compared with the expected values further down.
        const QString request = modQuickBooks::BuildQueryRequest(kind, from, to, ref);
        if (inner.isEmpty())
            QCOMPARE(request, prolog + QStringLiteral("<QBXML><QBXMLMsgsRq onError=\"continueOnError\"/></QBXML>"));
        else
            QCOMPARE(request, envelope(inner));
        QCOMPARE(from, fromAfter);
        QCOMPARE(to, toAfter);
    }

    // Four separate strings are used because both calls take their dates by reference and C++ does
    // not fix which argument of QCOMPARE is evaluated first. Shared strings could let one call see
    // what the other wrote.
    void kinds27And18AreOneText()
    {
        QString a, b, c, d;
        QCOMPARE(modQuickBooks::BuildQueryRequest(27, a, b), modQuickBooks::BuildQueryRequest(18, c, d));
    }

    // Runs from -1 to 50, so numbers without a query of their own, such as 5, are checked too. The
    // reference contains an ampersand and a less-than sign, which would make the XML malformed
    // wherever a kind wrote them unescaped.
    void everyKindIsWellFormed()
    {
        for (int kind = -1; kind <= 50; ++kind) {
            // Declared inside the loop, so an end date filled in for one kind is not carried into
            // the next, and every pass starts with a one-sided range.
            QString from = QStringLiteral("2015-01-01");
            QString to;
            const QString request = modQuickBooks::BuildQueryRequest(kind, from, to, QStringLiteral("R&D <1>"));
            QVERIFY2(queryLintComplaint(request).isEmpty(), qPrintable(QString::number(kind) + QLatin1Char(' ') + request));
            // Queries carry no request or message-set identifier.
            QVERIFY(!request.contains(QStringLiteral("requestID")));
            QVERIFY(!request.contains(QStringLiteral("newMessageSetID")));
        }
    }

    void versionComesFromTheSession()
    {
        // Set after init has already started the session, so the request must reflect what the
        // package reports now. Of the two entries the second is used, with its CA prefix kept.
        m_package->versions = {QStringLiteral("2.0"), QStringLiteral("CA3.0")};
        QString from, to;
        QVERIFY(modQuickBooks::BuildQueryRequest(2, from, to)
                    .startsWith(QStringLiteral("<?xml version=\"1.0\"?>\r\n<?qbxml version=\"CA3.0\"?><QBXML>")));
    }

    void loadsAccountsThroughARecordedExchange()
    {
        const QString folder = QStringLiteral(TRO_SOURCE_DIR "/accounting/tests/data");
        // The recorded files are queued before LoadAccounts runs, since that call performs the
        // exchange they answer.
        m_package->addExchangeFiles(folder, QStringLiteral("accounts"));
        // Emptied first, so the count of 3 below can only come from this exchange and not from
        // accounts loaded earlier.
        modQuickBooks::Collections = {};
        // Catches the message boxes the program would show. None may appear after the good
        // exchange, and if one does its text becomes the failure message.
        TestSupport::DialogRecorder boxes;
        modQuickBooks::LoadAccounts();
        QVERIFY2(boxes.requests().isEmpty(), qPrintable(boxes.texts().join(QLatin1Char('\n'))));
        QCOMPARE(modQuickBooks::colAccounts.count(), 3);
        QCOMPARE(modQuickBooks::colAccounts.value(QStringLiteral("80000005-1197759998"))->FullName,
                 QStringLiteral("Income:Labour"));

        // A refused exchange leaves the accounts as they were.
        TestSupport::ProgramDir dir;
        // From here the package refuses the request. The second LoadAccounts must raise exactly
        // one box and keep the three accounts, so the old list may not be cleared before the new
        // answer has been read.
        m_package->fail(ScriptedPackage::Call::ProcessRequest, -2147220421, QStringLiteral("Busy."));
        modQuickBooks::LoadAccounts();
        QCOMPARE(boxes.requests().size(), 1);
        QCOMPARE(modQuickBooks::colAccounts.count(), 3);
    }

private:
    // Owned for the length of one test run: made in init, released in cleanup after the session
    // has ended.
    std::unique_ptr<ScriptedPackage> m_package;
};

TRO_TEST_GUILESS_MAIN(TestQueries)
#include "tst_queries.moc"
