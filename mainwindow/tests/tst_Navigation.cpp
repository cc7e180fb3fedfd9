/*
 * Checks the entries of the navigation lists, with and without a caption file, and what the
 * command registry knows of some list kinds. entries compares captions and kinds position by
 * position for list 0 (actions) and list 1 (lists). captionFileValues stores single captions
 * through modINI and expects them back from Navigation::entries, while kinds covers the registry,
 * the title suffix and the bar colours.
 */
#include "core/CommandRegistry.h"
#include "mainwindow/Navigation.h"
#include "platform/Ini.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"

#include <QFile>
#include <QtTest>

class tst_Navigation : public QObject
{
    Q_OBJECT
private slots:
    void entries_data();
    void entries();
    void captionFileValues();
    void kinds_data();
    void kinds();
};

static QStringList captions(const QList<Navigation::Entry> &list)
{
    QStringList out;
    for (const auto &e : list)
        out << e.caption;
    return out;
}

void tst_Navigation::entries_data()
{
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<int>("list");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QList<int>>("kinds");

    // The position ties a caption to its kind: the third list caption, Vendor Types, belongs to 20
    // and the eighth, Payment Terms, to 12. Both rows of a list share one sequence, so a caption
    // file changes wording but not order.
    const QList<int> actionKinds = {303, 30, 3, 4, 5, 25, 7, 8, 9, 21, 40, 22, 23, 24, 11};
    const QList<int> listKinds = {10, 2, 20, 6, 15, 16, 1, 12, 19, 13, 17, 18, 31, 60};
    QTest::newRow("lists, no caption file") << false << 1
        << QStringList{" Items", "Vendors", " Vendor Types", "Customers", " Customer Types", "  Job types",
                       "Company & Locations", "Payment Terms", "Payment Methods", "Customer Messages",
                       "Tax Code List", "Ship Via List", "Currencies", "Accounts"}
        << listKinds;
    // An empty file is not the same as none: the default captions differ, as in
    // "Vendors:Contracts" against "Vendors", or Vendor Types with three blanks in front and not
    // one.
    QTest::newRow("lists, empty caption file") << true << 1
        << QStringList{"Items", "Vendors:Contracts", "   Vendor Types", "Customers:Jobs", "   Customer Types",
                       "   Job Types", "Company & Locations", "   Payment Terms", "   Payment Methods",
                       "   Customer Messages", "   Tax Code List", "   Ship Via List", "  Currencies", "  Accounts"}
        << listKinds;
    QTest::newRow("actions, no caption file") << false << 0
        << QStringList{"Home", "Overview", "Purchase Orders", "Receiving", "Vendor Payments", "Estimates",
                       "Sales Orders", "Invoices", "Customer Payments", "Sales Receipts", "RMA tickets",
                       "Work Orders", "Transfers", "Adjust inventory", "Reports"}
        << actionKinds;
    QTest::newRow("actions, empty caption file") << true << 0
        << QStringList{"Home", "Overview", "Purchase Orders", "Receiving", "Vendor Payments", "Estimates",
                       "Sales Orders", "Invoices", "Customer Payments", "Sales Receipts", "RMA tickets",
                       "Work Orders", "Transfers", "Adjust Inventory", "Reports"}
        << actionKinds;
}

void tst_Navigation::entries()
{
    QFETCH(bool, withFile);
    QFETCH(int, list);
    QFETCH(QStringList, expected);
    QFETCH(QList<int>, kinds);
    TestSupport::ProgramDir dir;
    const QString file = dir.file("InvCaption.ini");
    if (withFile) {
        // f goes out of scope at the end of this block, which closes it and leaves an empty file
        // in place before entries() reads the path.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const auto got = Navigation::entries(list, withFile ? file : QString());
    QCOMPARE(captions(got), expected);
    QList<int> gotKinds;
    for (const auto &e : got)
        gotKinds << e.kind;
    QCOMPARE(gotKinds, kinds);
}

void tst_Navigation::captionFileValues()
{
    // Stored values lose surrounding blanks on reading; sub entries get two
    // blanks; an empty value gives an empty entry (two blanks for a sub entry).
    TestSupport::ProgramDir dir;
    const QString file = dir.file("InvCaption.ini");
    modINI::WriteIniValue(file, "MainForm", "Vendors", "Suppliers");
    // If the stored blanks were kept, the two added for a sub entry would put four in front of
    // Kinds; the check below expects two.
    modINI::WriteIniValue(file, "MainForm", "VendorTypes", "  Kinds");
    // A stored empty value does not fall back to the default; with the key absent the caption
    // would be "Customers:Jobs".
    modINI::WriteIniValue(file, "MainForm", "Customers", "");
    modINI::WriteIniValue(file, "MainForm", "JobTypes", "");
    const QStringList got = captions(Navigation::entries(1, file));
    // Positions follow entries_data: 1 vendors, 2 vendor types, 3 customers, 5 job types.
    QCOMPARE(got.at(1), QString("Suppliers"));
    QCOMPARE(got.at(2), QString("  Kinds"));
    QCOMPARE(got.at(3), QString(""));
    QCOMPARE(got.at(5), QString("  "));
}

void tst_Navigation::kinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("customer");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("invoices") << 8 << "InvoiceList1" << "Invoice" << false << "Invoices - ";
    QTest::newRow("vendors") << 2 << "CustomerList1" << "Vendor" << true << "Vendors - ";
    // Accounts share the window CustomerList1 with vendors but not the flag, so customerMinus1
    // cannot be derived from the window.
    QTest::newRow("accounts") << 60 << "CustomerList1" << "Accounts" << false << "Accounts - ";
    QTest::newRow("reports") << 11 << "ReportListDin" << "" << false << "Report Wizard - ";
    QTest::newRow("vendor RMA") << 41 << "InvoiceList1" << "VendorRMA" << true << "Vendor RMA List - ";
    QTest::newRow("unknown") << 14 << "" << "" << false << "";
}

void tst_Navigation::kinds()
{
    QFETCH(int, kind);
    QFETCH(QString, window);
    QFETCH(QString, mode);
    QFETCH(bool, customer);
    QFETCH(QString, prefix);
    // Used when listKind returns null, as for 14: the fields of a default ListKindInfo must then
    // match the empty row. It has to outlive k, which may refer to it.
    const CommandRegistry::ListKindInfo none;
    const CommandRegistry::ListKindInfo *found = CommandRegistry::instance().listKind(kind);
    const CommandRegistry::ListKindInfo &k = found ? *found : none;
    QCOMPARE(k.window, window);
    QCOMPARE(k.regim, mode);
    QCOMPARE(k.customerMinus1, customer);
    QCOMPARE(k.titlePrefix, prefix);
    QVERIFY(Navigation::captionSuffix().endsWith(" 4.1"));
    QCOMPARE(Navigation::barColour(ListKind::Invoices), QColor(0x80, 0, 0));
    QCOMPARE(Navigation::barColour(ListKind::Items), QColor(0, 0, 0x80));
    // A kind without a bar colour gives an invalid QColor, so isValid() tells whether there is
    // one.
    QVERIFY(!Navigation::barColour(ListKind::PaymentTerms).isValid());
}

TRO_TEST_GUILESS_MAIN(tst_Navigation)
#include "tst_Navigation.moc"
