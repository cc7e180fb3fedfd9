#include "core/AppContext.h"
#include "core/DocumentOutputs.h"
#include "mail/ui/MailCommands.h"
#include "core/CommandRegistry.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QtTest>

#include <stdexcept>

// The document editors reach the pages and the mail through the routines the
// mail folder registers in the context.
class tst_DocumentOutputs : public QObject
{
    Q_OBJECT

private slots:
    void unregisteredIsReported_data();
    void unregisteredIsReported();
    void mailRegistersEveryRoutine();
};

void tst_DocumentOutputs::unregisteredIsReported_data()
{
    QTest::addColumn<QString>("routine");
    QTest::newRow("send mail") << "sendMail";
    QTest::newRow("e-mail a document") << "emailDocument";
    QTest::newRow("write a page") << "writePage";
    QTest::newRow("sales page") << "salesPage";
    QTest::newRow("purchase page") << "purchasePage";
    QTest::newRow("mail page file") << "mailPageFile";
}

// A context whose mail folder registered nothing: every routine fails in a
// way the editor shows (a message, an error text, or an exception the
// editor's command reports), none does nothing.
void tst_DocumentOutputs::unregisteredIsReported()
{
    QFETCH(QString, routine);
    AppContext context;
    AppContext::install(&context);
    TestSupport::DialogRecorder boxes;
    QString error;
    QString thrown;
    bool result = true;
    try {
        if (routine == "sendMail")
            result = DocumentOutput::sendMail("a@example.com", "body", "subject", "page.htm");
        else if (routine == "emailDocument")
            result = DocumentOutput::emailDocument("Invoice", 7, {}, {}, {7});
        else if (routine == "writePage")
            result = DocumentOutput::writePage("page.htm", "<html></html>", &error);
        else if (routine == "salesPage")
            DocumentOutput::salesPage(1, "Invoice", 7);
        else if (routine == "purchasePage")
            DocumentOutput::purchasePage(1, "POrder", 7);
        else
            DocumentOutput::mailPageFile("Invoice");
    } catch (const std::exception &e) {
        thrown = QString::fromUtf8(e.what());
    }
    AppContext::install(nullptr);
    const QString said = thrown + error + boxes.texts().join('\n');
    QVERIFY2(said.contains("is not available in this program"), qPrintable(said));
    QVERIFY(!result || !thrown.isEmpty());
    QCOMPARE(boxes.requests().size(), routine == "sendMail" || routine == "emailDocument" ? 1 : 0);
}

void tst_DocumentOutputs::mailRegistersEveryRoutine()
{
    TestSupport::ProgramDir dir;
    AppContext context;
    registerMailCommands(CommandRegistry::instance(), context);
    const DocumentOutputs &o = context.outputs;
    QVERIFY(o.salesPage && o.purchasePage && o.mailPageFile && o.writePage && o.sendMail && o.emailDocument);
    // The page file of a kind is the one the mail sends as its attachment.
    QVERIFY(o.mailPageFile("Invoice").endsWith("Invoice.htm"));
}

TRO_TEST_MAIN(tst_DocumentOutputs)
#include "tst_documentoutputs.moc"
