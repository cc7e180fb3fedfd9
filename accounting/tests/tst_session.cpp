// The session with the accounting package, driven through a scripted package:
// the calls made in their order, the three failure messages, nothing left open
// after a failure, the end of a session (twice, and when the package fails),
// the company file and the country edition.
#include "accounting/modQuickBooks.h"
#include "core/AppState.h"
#include "testsupport/ScriptedAccounting.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QtTest>

using TestSupport::ScriptedPackage;
using Call = ScriptedPackage::Call;

// Lets the enum travel through QVariant, which the data columns of type Call and the matching
// QFETCH lines depend on.
Q_DECLARE_METATYPE(ScriptedPackage::Call)

class TestSession : public QObject
{
    Q_OBJECT

private slots:
    // Runs when the test function has returned, so a package local to it is already gone. Some
    // tests leave their session open; ending it here and then dropping the processor keeps that
    // state, which is global, from reaching the next test.
    void cleanup()
    {
        modQuickBooks::EndQuickBooksSession();
        modQuickBooks::QbRequestProcessor.reset();
    }

    void opensConnectionAndSession()
    {
        // Made before the session starts, so that the processor is created from the script. The
        // noProcessorIsInstalled test shows what happens without one.
        ScriptedPackage package;
        TestSupport::DialogRecorder boxes;
        QVERIFY(modQuickBooks::StartQuickBooksSession());
        // The whole log is compared, so order and arguments both count. The type name is asked
        // before the flags because it decides whether they are sent, and the connection is opened
        // before a session begins in it. The first argument of beginSession is empty.
        QCOMPARE(package.calls(), QStringList({QStringLiteral("create(QBXMLRP2.RequestProcessor)"),
                                               QStringLiteral("typeName()"), QStringLiteral("putAuthFlags(15)"),
                                               QStringLiteral("openConnection(SimpleQuery,RO Roderavu Radizizu Vav)"),
                                               QStringLiteral("beginSession(,2)")}));
        // The ticket handed out at the beginning must be kept, because the end of the session
        // passes it back, as the log check below shows.
        QCOMPARE(modQuickBooks::QbTicket, package.ticket);
        QVERIFY(package.sessionOpen());
        QVERIFY(boxes.requests().isEmpty());

        modQuickBooks::EndQuickBooksSession();
        QVERIFY(!package.sessionOpen());
        QVERIFY(!package.connectionOpen());
        QCOMPARE(package.liveProcessors(), 0);
        QVERIFY(!modQuickBooks::QbRequestProcessor);
        // Skips the five opening calls and leaves just those of the ending: first the session is
        // ended with its ticket, then the connection is closed.
        QCOMPARE(package.calls().mid(5), QStringList({QStringLiteral("endSession({ticket-1})"),
                                                      QStringLiteral("closeConnection()")}));
    }

    void authorisationOnlyForTheFourthInterface_data()
    {
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<bool>("flagged");
        QTest::newRow("IRequestProcessor4") << QStringLiteral("IRequestProcessor4") << true;
        QTest::newRow("IRequestProcessor3") << QStringLiteral("IRequestProcessor3") << false;
        QTest::newRow("IRequestProcessor2") << QStringLiteral("IRequestProcessor2") << false;
        // Only the letter case differs from the flagged row, so the comparison of the type name
        // has to be exact.
        QTest::newRow("lower case") << QStringLiteral("irequestprocessor4") << false;
    }
    void authorisationOnlyForTheFourthInterface()
    {
        QFETCH(QString, typeName);
        QFETCH(bool, flagged);
        ScriptedPackage package;
        package.typeName = typeName;
        QVERIFY(modQuickBooks::StartQuickBooksSession());
        // Without the fourth interface the list must be empty, and the session has to start all
        // the same, as the check above requires.
        QCOMPARE(package.authFlags(), flagged ? QList<qint32>{15} : QList<qint32>{});
    }

    // Each failure leaves no connection, no session and no processor behind.
    void failuresGiveTheirMessages_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<qint32>("number");
        QTest::addColumn<QString>("text");
        // Buttons and icon combined into one number, as the test joins them before comparing.
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("title");
        // Whether closeConnection is expected. That depends on a processor having been made, not
        // on a connection having been opened.
        QTest::addColumn<bool>("closes");

        const QString program = Module1::AppTitle;
        const QString notRunning =
            QStringLiteral("You must have QuickBooks running with the company\r\nfile open to use this program.");
        const QString singleUser =
            QStringLiteral("This QuickBooks company file is open in single user mode and\r\n"
                           "another application is already accessing it.  Please exit the\r\n"
                           "other application and run this application again.");
        // The hexadecimal 80040416 and the decimal -2147220458 of the next row are the same 32-bit
        // number. Together the two rows show that the message depends on the number and not on
        // which call failed.
        QTest::newRow("not running at begin") << Call::BeginSession << qint32(0x80040416) << notRunning
                                              << int(Dialogs::OkOnly) << program << true;
        QTest::newRow("not running at open") << Call::OpenConnection << qint32(-2147220458) << notRunning
                                             << int(Dialogs::OkOnly) << program << true;
        QTest::newRow("single user") << Call::BeginSession << qint32(0x80040422) << singleUser << int(Dialogs::OkOnly)
                                     << program << true;
        // Any other number gives the general message, with the value in signed decimal and then in
        // hexadecimal. -2147220472 is 80040408 in 32 bits. The package's own description follows
        // after a blank line.
        QTest::newRow("other at begin")
            << Call::BeginSession << qint32(-2147220472)
            << QStringLiteral("Unable to connect to QuickBooks, HRESULT = -2147220472 (80040408) \r\n\r\nCould not start.")
            << int(Dialogs::Information) << QStringLiteral("StartQuickBooksSession") << true;
        // The hexadecimal form has no leading zeros: 429 is 1AD. Since creation itself fails,
        // there is no processor on which anything could be closed.
        QTest::newRow("cannot create")
            << Call::Create << qint32(429)
            << QStringLiteral("Unable to connect to QuickBooks, HRESULT = 429 (1AD) \r\n\r\nCould not start.")
            << int(Dialogs::Information) << QStringLiteral("StartQuickBooksSession") << false;
        // Fails between creating the processor and opening the connection. The connection is
        // closed nonetheless, because cleaning up goes by the processor's existence.
        QTest::newRow("authorisation refused")
            << Call::PutAuthFlags << qint32(5)
            << QStringLiteral("Unable to connect to QuickBooks, HRESULT = 5 (5) \r\n\r\nCould not start.")
            << int(Dialogs::Information) << QStringLiteral("StartQuickBooksSession") << true;
    }
    void failuresGiveTheirMessages()
    {
        QFETCH(Call, call);
        QFETCH(qint32, number);
        QFETCH(QString, text);
        QFETCH(int, style);
        QFETCH(QString, title);
        QFETCH(bool, closes);

        ScriptedPackage package;
        package.fail(call, number, QStringLiteral("Could not start."));
        TestSupport::DialogRecorder boxes;
        QVERIFY(!modQuickBooks::StartQuickBooksSession());

        // Exactly one box: a failure may not be reported a second time while the half-made session
        // is being cleared away.
        QCOMPARE(boxes.requests().size(), 1);
        const Dialogs::Request &box = boxes.requests().first();
        QCOMPARE(box.text, text);
        QCOMPARE(box.buttons | box.icon, style);
        QCOMPARE(box.title, title);

        QVERIFY(!modQuickBooks::QbRequestProcessor);
        QCOMPARE(package.liveProcessors(), 0);
        QVERIFY(!package.connectionOpen());
        QVERIFY(!package.sessionOpen());
        // A processor that was made is closed; one that could not be made is not called.
        QCOMPARE(package.calls().contains(QStringLiteral("closeConnection()")), closes);
        // When creation fails the log must end right there, so neither a type name nor any closing
        // call may follow.
        if (!closes)
            QCOMPARE(package.calls(), QStringList{QStringLiteral("create(QBXMLRP2.RequestProcessor)")});

        // Ending after a failed start does nothing.
        package.clearLog();
        // The log was cleared just before, so any entry found now would come from this call. It
        // shows that the failed start left nothing behind for the ending to act on.
        modQuickBooks::EndQuickBooksSession();
        QVERIFY(package.calls().isEmpty());
    }

    // Without a stand-in, the processor cannot be created on this platform.
    void noProcessorIsInstalled()
    {
        // No ScriptedPackage is made in this test, so the start takes the program's ordinary path
        // to a processor. The number 429 is the same one the row "cannot create" scripts.
        TestSupport::DialogRecorder boxes;
        QVERIFY(!modQuickBooks::StartQuickBooksSession());
        QCOMPARE(boxes.requests().size(), 1);
        QVERIFY2(boxes.texts().first().startsWith(
                     QStringLiteral("Unable to connect to QuickBooks, HRESULT = 429 (1AD) \r\n\r\n")),
                 qPrintable(boxes.texts().first()));
        QVERIFY(boxes.texts().first().contains(QStringLiteral("not installed")));
        QCOMPARE(boxes.requests().first().title, QStringLiteral("StartQuickBooksSession"));
        QVERIFY(!modQuickBooks::QbRequestProcessor);
        // With no processor there is nobody to ask, and both functions answer with an empty
        // string. They neither show a box nor throw.
        QCOMPARE(modQuickBooks::GetCompanyFileName(), QString());
        QCOMPARE(modQuickBooks::GetCountryEdition(), QString());
    }

    void endingTwiceDoesNothingMore()
    {
        ScriptedPackage package;
        QVERIFY(modQuickBooks::StartQuickBooksSession());
        modQuickBooks::EndQuickBooksSession();
        package.clearLog();
        // The first ending released the processor, so the second finds nothing to call. The log is
        // cleared between the two to tell them apart.
        modQuickBooks::EndQuickBooksSession();
        QVERIFY(package.calls().isEmpty());
        QCOMPARE(package.liveProcessors(), 0);
    }

    // A failing end says nothing, stops at the call that failed and releases
    // the processor all the same.
    void failingEndIsSilent_data()
    {
        QTest::addColumn<Call>("failing");
        QTest::addColumn<QStringList>("calls");
        // The failing call is itself in the log. If ending the session fails, closeConnection is
        // not attempted, so the list has one entry; in the next row both calls are made and the
        // second fails.
        QTest::newRow("EndSession") << Call::EndSession << QStringList{QStringLiteral("endSession({ticket-1})")};
        QTest::newRow("CloseConnection") << Call::CloseConnection
                                         << QStringList{QStringLiteral("endSession({ticket-1})"),
                                                        QStringLiteral("closeConnection()")};
    }
    void failingEndIsSilent()
    {
        QFETCH(Call, failing);
        QFETCH(QStringList, calls);
        ScriptedPackage package;
        // The failure is scripted only after the start has succeeded, so that it strikes the
        // ending and nothing before it.
        QVERIFY(modQuickBooks::StartQuickBooksSession());
        package.clearLog();
        package.fail(failing, -2147220469, QStringLiteral("The ticket parameter is invalid."));
        TestSupport::DialogRecorder boxes;
        modQuickBooks::EndQuickBooksSession();
        QVERIFY(boxes.requests().isEmpty());
        QCOMPARE(package.calls(), calls);
        QCOMPARE(package.liveProcessors(), 0);
        QVERIFY(!modQuickBooks::QbRequestProcessor);
    }

    void countryEdition_data()
    {
        QTest::addColumn<QStringList>("versions");
        QTest::addColumn<QString>("edition");
        QTest::newRow("Canadian") << QStringList{QStringLiteral("2.0"), QStringLiteral("CA2.0")}
                                  << QStringLiteral("Canadian");
        // Only the exact entry CA2.0 marks the Canadian edition; a higher Canadian version alone
        // is reported as US.
        QTest::newRow("later Canadian only") << QStringList{QStringLiteral("CA3.0")} << QStringLiteral("US");
        // The entry counts wherever it stands in the list, here ahead of a plain version number.
        QTest::newRow("first entry") << QStringList{QStringLiteral("CA2.0"), QStringLiteral("13.0")}
                                     << QStringLiteral("Canadian");
        QTest::newRow("US") << QStringList{QStringLiteral("1.0"), QStringLiteral("13.0")} << QStringLiteral("US");
        // Neither a lower-case prefix nor a trailing blank is forgiven; both entries are passed
        // over and the answer falls back to US.
        QTest::newRow("not exact") << QStringList{QStringLiteral("ca2.0"), QStringLiteral("CA2.0 ")}
                                   << QStringLiteral("US");
        // An empty list is no error. It gives the same US as a list without the Canadian entry.
        QTest::newRow("none") << QStringList{} << QStringLiteral("US");
    }
    void countryEdition()
    {
        QFETCH(QStringList, versions);
        QFETCH(QString, edition);
        ScriptedPackage package;
        package.versions = versions;
        QVERIFY(modQuickBooks::StartQuickBooksSession());
        QCOMPARE(modQuickBooks::GetCountryEdition(), edition);
    }

    void companyFileName()
    {
        // The name contains backslashes, a blank and an ampersand, and must come back as the
        // package gave it, without any escaping.
        ScriptedPackage package;
        package.companyFile = QStringLiteral("C:\\Books\\Tarvik & Sons.qbw");
        QVERIFY(modQuickBooks::StartQuickBooksSession());
        QCOMPARE(modQuickBooks::GetCompanyFileName(), package.companyFile);
        // An error of the package reaches the caller.
        package.fail(Call::CompanyFileName, -2147220469, QStringLiteral("The ticket parameter is invalid."));
        // Here the error is passed on as an exception, unlike in StartQuickBooksSession, which
        // turns it into a message box, and EndQuickBooksSession, which swallows it. Callers must
        // be ready to catch it.
        QVERIFY_THROWS_EXCEPTION(AccountingProcessor::Error, modQuickBooks::GetCompanyFileName());
    }
};

TRO_TEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
