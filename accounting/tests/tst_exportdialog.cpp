// The export dialog: the refusal of a status filter, the saved edition and
// accounts, the count line, the customer run's log and box, the error end,
// payment terms, and pictures of the dialog before, during and after a run
// with a long log (TRO_SCREENSHOTS=<folder>).
#include "accounting/modQuickBooks.h"
#include "accounting/ui/frmExport.h"
#include "core/Module1.h"
#include "platform/Ini.h"
#include "testsupport/ScriptedAccounting.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

using TestSupport::ScriptedPackage;

namespace exportDialogTest {

// Without TRO_SCREENSHOTS in the environment nothing is drawn or written, so ordinary runs leave
// no files behind.
void snapDialog(QWidget &w, const QString &name)
{
    const QString dir = qEnvironmentVariable("TRO_SCREENSHOTS");
    if (!dir.isEmpty())
        w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Queries answered from `bodies`; adds accepted with ids L1, L2 …
QString packageAnswer(const QString &request, const QHash<QString, QString> &bodies, int &ids)
{
    // The captured word is the record type: "<CustomerQueryRq" gives "Customer", which is both the
    // key into `bodies` and the stem of the response element. The enclosing QBXMLMsgsRq does not
    // match.
    static const QRegularExpression query(QStringLiteral("<(\\w+)QueryRq"));
    static const QRegularExpression add(QStringLiteral("<(\\w+)AddRq"));
    const QRegularExpressionMatch q = query.match(request);
    // A type with no entry in `bodies` gets a successful but empty answer, so a test fills in only
    // the lists it needs.
    if (q.hasMatch())
        return QStringLiteral("<?xml version=\"1.0\" ?>\n<QBXML><QBXMLMsgsRs><%1QueryRs statusCode=\"0\" "
                              "statusSeverity=\"Info\" statusMessage=\"Status OK\">%2</%1QueryRs></QBXMLMsgsRs></QBXML>")
            .arg(q.captured(1), bodies.value(q.captured(1)));
    const QString name = add.match(request).captured(1);
    // The counter is raised before use, so the first add gets L1, and `ids` then equals the number
    // of adds answered so far. The pictures test relies on this to pick its moment.
    return QStringLiteral("<?xml version=\"1.0\" ?>\n<QBXML><QBXMLMsgsRs><%1AddRs statusCode=\"0\" statusSeverity=\"Info\" "
                          "statusMessage=\"Status OK\"><%1Ret><ListID>L%2</ListID></%1Ret></%1AddRs></QBXMLMsgsRs></QBXML>")
        .arg(name)
        .arg(++ids);
}

// Leaving out the value gives a null string and so a condition of bare SQL. An empty string that
// is not null would still become a text term.
SqlCondition condition(const QString &sql, const QString &value = {})
{
    SqlCondition c;
    if (value.isNull())
        c.addSql(sql);
    else
        c.addTerm({SqlCondition::sqlPiece(sql), SqlCondition::textPiece(value)});
    return c;
}

}

using exportDialogTest::condition;
using exportDialogTest::packageAnswer;
using exportDialogTest::snapDialog;

// Each test prepares its database rows and settings first and then builds the dialog, because the
// constructor already reads the settings, counts the records and asks the package for its lists.
class TestExportDialog : public QObject
{
    Q_OBJECT

private slots:
    // Rows added here are global data, so every test in the class runs once for each engine;
    // TRO_FETCH_GLOBAL_ENGINE picks the current one.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    // Collections belongs to modQuickBooks and outlives the dialogs, so what one test left in it
    // is discarded before the next.
    void cleanup() { modQuickBooks::Collections = {}; }

    void statusFilterIsRefused()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        TestSupport::ProgramDir dir;
        TestSupport::DialogRecorder dialogs;
        SharedConnectionFixture fx(engine);
        ScriptedPackage package;
        // Stored before the dialog exists, so that the last check can tell whether closing a
        // refused dialog overwrites it.
        modINI::WriteIniValue(frmExport::settingsFile(), QStringLiteral("ExportQB"), QStringLiteral("Account1"),
                              QStringLiteral("Sales"));
        {
            // The refusal comes from the constructor itself: the box is already there before
            // anything is clicked.
            frmExport d(QStringLiteral("Invoice"), condition(QStringLiteral("StatusName ="), QStringLiteral("Open")));
            QCOMPARE(dialogs.texts(),
                     QStringList({"You can not use the filter with condition Status= because the system does export "
                                  "operations with the default filter Status=Approved. Open the filter form an uncheck "
                                  "the filter conditition Status"}));
            QVERIFY(!d.cmdExport->isEnabled());
            QVERIFY(d.cmdClose->isEnabled());
            // The refusal happens before the package is contacted, so no session is left to end.
            QVERIFY(!package.calls().join(' ').contains(QStringLiteral("beginSession")));
            // Closing is the step that saves the choices, as accountsAndSettings shows, so it has
            // to run for the check below to mean anything.
            d.cmdClose_Click();
        }
        // Nothing was loaded, so nothing is written over the saved choices.
        QCOMPARE(modINI::ReadIniValue(frmExport::settingsFile(), QStringLiteral("ExportQB"), QStringLiteral("Account1"), {}),
                 QStringLiteral("Sales"));
    }

    // An index outside the list or a text that is no number falls back to the first edition. The
    // row "2" shows that a valid choice is not reset as well.
    void savedEdition_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<int>("selected");
        QTest::newRow("7") << "7" << 0;
        QTest::newRow("-1") << "-1" << 0;
        QTest::newRow("abc") << "abc" << 0;
        QTest::newRow("2") << "2" << 2;
    }
    void savedEdition()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        QFETCH(QString, saved);
        TestSupport::ProgramDir dir;
        TestSupport::DialogRecorder dialogs;
        SharedConnectionFixture fx(engine, viewsWithTheirSources({QStringLiteral("CustomerBalance0")}));
        ScriptedPackage package;
        modINI::WriteIniValue(frmExport::settingsFile(), QStringLiteral("ExportQB"), QStringLiteral("QBedition"), saved);
        frmExport d(QStringLiteral("Customer"), {});
        QVERIFY(dialogs.texts().isEmpty());
        QVERIFY(d.cmdExport->isEnabled());
        QTEST(d.cmbQBedition->currentIndex(), "selected");
        QCOMPARE(d.cmbQBedition->itemText(0), QStringLiteral("QuickBooks Pro"));
        // The accounts frame is for items only. isHidden() is used because the dialog is never
        // shown, and isVisible() would be false whatever the frame's own state.
        QVERIFY(d.Frame1->isHidden());
    }

    void accountsAndSettings()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        TestSupport::ProgramDir dir;
        TestSupport::DialogRecorder dialogs;
        SharedConnectionFixture fx(engine, viewsWithTheirSources({QStringLiteral("Stock")}));
        // Two products of different types, both counted: the label below says 2 records.
        fx.exec("insert into Product (ProductName, FullName, ProdType) values ('A', 'A', 1)");
        fx.exec("insert into Product (ProductName, FullName, ProdType) values ('B', 'B', 2)");
        ScriptedPackage package;
        QHash<QString, QString> bodies;
        bodies[QStringLiteral("Account")] =
            "<AccountRet><ListID>1</ListID><Name>Sales</Name><FullName>Sales</FullName></AccountRet>"
            "<AccountRet><ListID>2</ListID><Name>COGS</Name><FullName>Costs:COGS</FullName></AccountRet>";
        int ids = 0;
        package.responder = [&](const QString &r) { return packageAnswer(r, bodies, ids); };
        // An account name the package does not offer, to follow through loading and saving.
        modINI::WriteIniValue(frmExport::settingsFile(), QStringLiteral("ExportQB"), QStringLiteral("Account3"),
                              QStringLiteral("Not in the list"));
        {
            frmExport d(QStringLiteral("Item"), {});
            QCOMPARE(d.Label1->text(), QStringLiteral("Export 2 records to Quick Books-US, company-C:\\Company\\Shop.qbw"));
            QVERIFY(!d.Frame1->isHidden());
            QCOMPARE(d.cmbCOGSAccount->count(), 2);
            // The lists show the full name with its parents, "Costs:COGS", and not the short Name
            // "COGS".
            QCOMPARE(d.cmbCOGSAccount->itemText(1), QStringLiteral("Costs:COGS"));
            // A saved name missing from the list is still shown, so a choice made for another
            // company file is not lost by opening the dialog.
            QCOMPARE(d.cmbAssetAccount->currentText(), QStringLiteral("Not in the list"));
            d.cmbAccount->setCurrentIndex(0);
            d.cmbCOGSAccount->setCurrentIndex(1);
            d.cmbQBedition->setCurrentIndex(2);
            d.cmdClose_Click();
            // Closing the dialog ends the session that its constructor opened.
            QVERIFY(!package.sessionOpen());
        }
        auto saved = [](const char *key) {
            return modINI::ReadIniValue(frmExport::settingsFile(), QStringLiteral("ExportQB"), QString::fromLatin1(key), {});
        };
        QCOMPARE(saved("Account1"), QStringLiteral("Sales"));
        QCOMPARE(saved("Account2"), QStringLiteral("Costs:COGS"));
        // Account3 was never touched, so the unlisted name comes back unchanged. The other two are
        // the entries picked above, stored by full name.
        QCOMPARE(saved("Account3"), QStringLiteral("Not in the list"));
        QCOMPARE(saved("QBedition"), QStringLiteral("2"));
    }

    void customerRunTwice()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        TestSupport::ProgramDir dir;
        TestSupport::DialogRecorder dialogs;
        SharedConnectionFixture fx(engine, viewsWithTheirSources({QStringLiteral("CustomerBalance0")}));
        fx.exec("insert into Customer (CustomNomer, FullName) values ('A', 'Acme')");
        fx.exec("insert into Customer (CustomNomer, FullName) values ('B', 'Bolt & Co')");
        fx.exec("insert into Customer (CustomNomer, FullName) values ('K', 'Known')");
        ScriptedPackage package;
        QHash<QString, QString> bodies;
        // The package's customer differs from the row 'Known' in letter case only. It still counts
        // as the same one, which leaves two of the three rows to add.
        bodies[QStringLiteral("Customer")] = "<CustomerRet><ListID>K1</ListID><Name>known</Name><FullName>KNOWN"
                                             "</FullName></CustomerRet>";
        int ids = 0;
        package.responder = [&](const QString &r) { return packageAnswer(r, bodies, ids); };
        // The apostrophe would break a statement built by pasting the value in. No customer has
        // this name, so the filter lets all three rows through.
        frmExport d(QStringLiteral("Customer"), condition(QStringLiteral("FullName <>"), QStringLiteral("x'y")));
        // The dialog has to be shown, because isVisible() on its buttons is false as long as the
        // window is not.
        d.show();
        QCOMPARE(d.recordCount(), 3);
        d.cmdExport_Click();
        QCOMPARE(d.Text1->toPlainText(), QStringLiteral("   Added 2 customers"));
        QCOMPARE(dialogs.texts().last(), QStringLiteral("  Added 2 customers"));
        QCOMPARE(dialogs.requests().last().buttons, int(Dialogs::OkOnly));
        QVERIFY(d.cmdExport->isVisible() && !d.cmdStop->isVisible());
        // The package now has them: a second Export in the same dialog adds none.
        bodies[QStringLiteral("Customer")] += "<CustomerRet><ListID>L1</ListID><Name>Acme</Name><FullName>Acme</FullName>"
                                              "</CustomerRet><CustomerRet><ListID>L2</ListID><Name>Bolt &amp; Co</Name>"
                                              "<FullName>Bolt &amp; Co</FullName></CustomerRet>";
        d.cmdExport_Click();
        QCOMPARE(d.Text1->toPlainText(), QStringLiteral("   Added 0 customers"));
        // The package lost them again: the walk starts from the first row and adds both.
        bodies[QStringLiteral("Customer")].clear();
        // With the list empty, 'Known' is missing as well, so all three rows are sent and the
        // count is 3, not 2.
        d.cmdExport_Click();
        QCOMPARE(d.Text1->toPlainText(), QStringLiteral("   Added 3 customers"));
    }

    void errorEndAndPaymentTerms()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        TestSupport::ProgramDir dir;
        TestSupport::DialogRecorder dialogs;
        SharedConnectionFixture fx(engine, viewsWithTheirSources({QStringLiteral("VendorBalance0")}));
        fx.exec("insert into Vendor (VendorNomer, FullName) values ('V', 'Mill')");
        ScriptedPackage package;
        QHash<QString, QString> bodies;
        int ids = 0;
        package.responder = [&](const QString &r) { return packageAnswer(r, bodies, ids); };
        {
            // The failure is scripted only after the dialog is built, so it strikes the run's own
            // request and not the constructor's.
            frmExport d(QStringLiteral("Vendor"), {});
            package.fail(ScriptedPackage::Call::ProcessRequest, 5, QStringLiteral("The package stopped answering."));
            d.cmdExport_Click();
            QCOMPARE(dialogs.requests().last().title, QStringLiteral("cmdExport-frmExport"));
            QCOMPARE(dialogs.texts().last(), QStringLiteral("The accounting package's vendors could not be read. "));
            // After the error the buttons are back as before the run, so the user can try again.
            QVERIFY(!d.cmdExport->isHidden() && d.cmdStop->isHidden());
            // The vendor list could not be read, so no vendor was sent and no identifier was
            // stored in the row.
            QCOMPARE(fx.scalar("select ListID from Vendor").isNull(), true);
        }
        // Boxes and requests of the failed vendor run are discarded, so the checks below see the
        // payment terms alone.
        dialogs.clear();
        package.clearLog();
        // The condition breaks off after "=", and a query ending in it would be rejected; the run
        // has to finish without a box all the same.
        frmExport terms(QStringLiteral("PaymentTerms"), condition(QStringLiteral("FullName =")));
        terms.cmdExport_Click();
        QVERIFY(dialogs.texts().isEmpty());
        // Queries may be sent, but no add of any kind.
        for (const QString &r : package.requests())
            QVERIFY2(!r.contains(QStringLiteral("AddRq")), qPrintable(r));
        QVERIFY(terms.Text1->toPlainText().isEmpty());
    }

    // Before, during and after an item run whose log is long.
    void pictures()
    {
        TRO_FETCH_GLOBAL_ENGINE(engine);
        TestSupport::ProgramDir dir;
        TestSupport::DialogRecorder dialogs;
        SharedConnectionFixture fx(engine, viewsWithTheirSources({QStringLiteral("Stock"), QStringLiteral("CustomerBalance0")}));
        QHash<QString, QString> bodies;
        // Each product has a namesake in the package that is a service there, while the product is
        // inventory. Every one therefore adds a line about differing types to the log, and nothing
        // is added or updated.
        for (int i = 1; i <= 60; ++i) {
            const QString name = QStringLiteral("Cabinet part with a long descriptive name %1").arg(i);
            fx.exec("insert into Product (ProductName, FullName, ProdType) values (?, ?, 2)", {name, name});
            bodies[QStringLiteral("Item")] += QStringLiteral("<ItemServiceRet><ListID>S%1</ListID><EditSequence>1</EditSequence>"
                                                             "<Name>%2</Name><FullName>%2</FullName></ItemServiceRet>")
                                                  .arg(i)
                                                  .arg(name);
            fx.exec("insert into Customer (CustomNomer, FullName) values (?, ?)",
                    {QStringLiteral("C%1").arg(i), QStringLiteral("Customer %1").arg(i)});
        }
        bodies[QStringLiteral("Account")] = "<AccountRet><ListID>1</ListID><Name>Sales</Name><FullName>Income:Sales of "
                                            "goods and services</FullName></AccountRet>";
        ScriptedPackage package;
        int ids = 0;
        package.responder = [&](const QString &r) { return packageAnswer(r, bodies, ids); };

        frmExport items(QStringLiteral("Item"), {});
        items.show();
        snapDialog(items, QStringLiteral("export-item-before"));
        items.cmdExport_Click();
        const QString log = items.Text1->toPlainText();
        QVERIFY(log.startsWith(QStringLiteral("Type of the item 'Cabinet part with a long descriptive name 1'  'Inventory' "
                                              "differs from type 'Service'")));
        QVERIFY(log.endsWith(QStringLiteral("Added new 0 items and updated 0 items.")));
        snapDialog(items, QStringLiteral("export-item-after-long-log"));
        items.cmdClose_Click();

        // During a customer run: the bar and Stop show while a customer is sent.
        frmExport customers(QStringLiteral("Customer"), {});
        customers.show();
        bool seen = false;
        bool running = false;
        package.responder = [&](const QString &r) -> QString {
            // `ids` is still 30 while the 31st add is being handled, because packageAnswer()
            // raises it only afterwards. Thirty customers are done and one is under way, so the
            // bar has some width by now.
            if (r.contains(QStringLiteral("CustomerAddRq")) && ids == 30) {
                seen = true;
                running = customers.cmdStop->isVisible() && !customers.cmdExport->isVisible()
                    && customers.PrBar->isVisible() && customers.PrBarUk->width() > 0;
                snapDialog(customers, QStringLiteral("export-customer-during"));
                // Stop is pressed from inside the package's answer, in the middle of the walk. The
                // add in hand is still answered below and counted, which makes 31 of the 60.
                customers.cmdStop_Click();
            }
            return packageAnswer(r, bodies, ids);
        };
        customers.cmdExport_Click();
        // Checked before `running`, so that a run which never reached the 31st add is reported as
        // such and not as wrong buttons.
        QVERIFY(seen);
        QVERIFY(running);
        // Stop ends the walk at the next customer.
        QCOMPARE(customers.Text1->toPlainText(), QStringLiteral("   Added 31 customers"));
        snapDialog(customers, QStringLiteral("export-customer-after"));
    }
};

// Widgets need a full QApplication, so the main function without a GUI would not do here.
TRO_TEST_MAIN(TestExportDialog)
#include "tst_exportdialog.moc"
