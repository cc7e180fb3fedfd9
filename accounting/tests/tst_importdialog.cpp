// The import dialog: without a session only Cancel is usable; the date frame
// of the document modes and a range given by its first end; Stop during a
// walk keeps what was imported and closes without a count; pictures of the
// dialog idle and importing in a list mode and a document mode.
#include "accounting/modQuickBooks.h"
#include "accounting/ui/frmImportQB.h"
#include "core/Module1.h"
#include "testsupport/ScriptedAccounting.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using TestSupport::ScriptedPackage;

namespace {

QString answer(const QString &request, const QString &customers)
{
    static const QRegularExpression rq(QStringLiteral("<(\\w+)QueryRq"));
    const QString name = rq.match(request).captured(1);
    return QStringLiteral("<?xml version=\"1.0\" ?>\n<QBXML><QBXMLMsgsRs><%1QueryRs statusCode=\"0\" "
                          "statusSeverity=\"Info\" statusMessage=\"Status OK\">%2</%1QueryRs></QBXMLMsgsRs></QBXML>")
        .arg(name, name == QLatin1String("Customer") ? customers : QString());
}

void snap(QWidget &w, const QString &name)
{
    const QString dir = qEnvironmentVariable("TRO_SCREENSHOTS");
    if (!dir.isEmpty())
        w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}

class TestImportDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void cleanup()
    {
        modQuickBooks::EndQuickBooksSession();
        modQuickBooks::setClock({});
    }

    void withoutSessionOnlyCancel()
    {
        TestSupport::ProgramDir dir;
        TestSupport::DialogRecorder dialogs;
        // No package: the processor cannot be created.
        frmImportQB d(QStringLiteral("Customer"));
        QVERIFY(dialogs.texts().contains(QStringLiteral("You should run QuickBooks!")));
        QVERIFY(!d.OKButton->isEnabled());
        QVERIFY(d.CancelButton->isEnabled());
        QVERIFY(d.Label1->text().isEmpty());
        snap(d, QStringLiteral("import-no-session"));
    }

    void captionAndDateFrame_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("dated");
        QTest::addColumn<QString>("caption");
        QTest::newRow("customers") << "Customer" << false
                                   << "Import Customers from Quick Books-US, company-C:\\Company\\Shop.qbw";
        QTest::newRow("terms") << "PaymentTerms" << false
                               << "Import PaymentTermss from Quick Books-US, company-C:\\Company\\Shop.qbw";
        QTest::newRow("tax codes") << "CustomerTax" << false
                                   << "Import Tax Codes from Quick Books-US, company-C:\\Company\\Shop.qbw";
        QTest::newRow("invoices") << "Invoice" << true
                                  << "Import Invoices from Quick Books-US, company-C:\\Company\\Shop.qbw";
        QTest::newRow("receipts") << "Receiver" << true
                                  << "Import Receivers from Quick Books-US, company-C:\\Company\\Shop.qbw";
    }
    void captionAndDateFrame()
    {
        QFETCH(QString, mode);
        QFETCH(bool, dated);
        TestSupport::ProgramDir dir;
        TestSupport::DialogRecorder dialogs;
        ScriptedPackage package;
        frmImportQB d(mode);
        d.show();
        QTEST(d.Label1->text(), "caption");
        QCOMPARE(d.frameDate->isVisible(), dated);
        QVERIFY(d.OKButton->isEnabled());
        if (dated) {
            QVERIFY(d.Option1[0]->isChecked());
            QVERIFY(!d.txtDateFrom->isEnabled());
            d.Option1[1]->setChecked(true);
            QVERIFY(d.txtDateFrom->isEnabled() && d.txtDateTo->isEnabled() && d.Command1->isEnabled());
            snap(d, QStringLiteral("import-%1-idle").arg(mode));
        } else if (mode == QLatin1String("Customer")) {
            snap(d, QStringLiteral("import-%1-idle").arg(mode));
        }
        d.close();
        QVERIFY(!package.sessionOpen());
    }

    // "From date" with only the first box filled: the range ends today.
    void rangeFromFirstDateOnly()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        TestSupport::ProgramDir dir;
        TestSupport::DialogRecorder dialogs;
        SharedConnectionFixture fx(engine);
        ScriptedPackage package;
        package.responder = [](const QString &r) { return answer(r, {}); };
        modQuickBooks::setClock([] { return QDateTime(QDate(2016, 2, 1), QTime(9, 0)); });
        frmImportQB d(QStringLiteral("Invoice"));
        d.Option1[1]->setChecked(true);
        d.txtDateFrom->setText(QStringLiteral("2016-01-01"));
        d.OKButton_Click();
        bool seen = false;
        for (const QString &r : package.requests())
            if (r.contains(QStringLiteral("InvoiceQueryRq"))) {
                seen = true;
                QVERIFY2(r.contains(QStringLiteral("<FromTxnDate>2016-01-01</FromTxnDate><ToTxnDate>2016-02-01</ToTxnDate>")),
                         qPrintable(r));
            }
        QVERIFY(seen);
        QCOMPARE(dialogs.texts().last(), QStringLiteral("Program has imported 0 invoices from QuickBooks"));
        QVERIFY(!package.sessionOpen() || !d.isVisible());
    }

    void stopAfterSomeCustomers()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        TestSupport::ProgramDir dir;
        TestSupport::DialogRecorder dialogs;
        SharedConnectionFixture fx(engine);
        ScriptedPackage package;
        QString customers;
        for (int i = 1; i <= 6; ++i)
            customers += QStringLiteral("<CustomerRet><ListID>C%1</ListID><Name>Cust %1</Name><FullName>Cust %1</FullName>"
                                        "</CustomerRet>")
                             .arg(i);
        package.responder = [&](const QString &r) { return answer(r, customers); };
        frmImportQB d(QStringLiteral("Customer"));
        d.show();
        int yields = 0;
        bool sawImporting = false;
        // The dialog lets events run before each customer: Stop is clicked
        // while the third waits.
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] {
            if (!d.importing() || !d.cmdStop->isVisible())
                return;
            if (++yields == 3) {
                sawImporting = d.PrBar->isVisible() && !d.OKButton->isVisible() && !d.CancelButton->isEnabled();
                snap(d, QStringLiteral("import-Customer-importing"));
                d.cmdStop->click();
            }
        });
        ticker.start(0);
        const int before = dialogs.requests().size();
        d.OKButton_Click();
        ticker.stop();
        QVERIFY(sawImporting);
        QVERIFY2(dialogs.requests().size() == before, qPrintable(dialogs.texts().join(" / "))); // no count message
        QVERIFY(fx.count("Customer") >= 1);
        QVERIFY(fx.count("Customer") < 6);
        QVERIFY(d.result() == QDialog::Accepted || !d.isVisible());
    }
};

TRO_TEST_MAIN(TestImportDialog)
#include "tst_importdialog.moc"
