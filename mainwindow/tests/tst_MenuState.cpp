/*
 * Checks which menu items, captions and panel button go with each list kind, and which panel
 * routine a menu item runs there. Every table row starts from a fresh MenuState and calls
 * SetMenusForList once, so it describes a first visit to a list. stickyItems and importRights keep
 * one MenuState over several calls, because a list can leave items as an earlier one set them and
 * the rights passed in change the result. panelCommands needs only the static lookup.
 */
#include "core/AppContext.h"
#include "core/Session.h"
#include "mainwindow/MenuState.h"
#include "testsupport/TestMain.h"

#include <QtTest>

using Expect = QHash<QString, QString>;

// Qt Test runs the private slots in this order and calls the slot with the suffix _data first to
// supply the rows of its partner, so the paired names must keep matching.
class tst_MenuState : public QObject
{
    Q_OBJECT
private slots:
    void table_data();
    void table();
    void stickyItems();
    void importRights();
    void panelCommands_data();
    void panelCommands();
};

// Looks only at MenuState::governedItems(); an item missing from that list is never compared,
// whatever its state.
static QSet<QString> visibleSet(const MenuState &m)
{
    QSet<QString> out;
    for (const QString &n : MenuState::governedItems())
        if (m.isVisible(n))
            out.insert(n);
    return out;
}

void tst_MenuState::table_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("marked");
    QTest::addColumn<Expect>("captions");

    // Items outside the reset start visible (Print Setup starts hidden).
    const QStringList S = {"mnuLNew", "mnuLEdit", "mnuLDelete", "mnuLFind", "mnuCustomerData", "mnuPrintInvoice", "mnuPrintList"};
    // The reference lists and the accounts list keep just these four of the seven in S: customer
    // data and both print items are hidden there.
    const QStringList S4 = {"mnuLNew", "mnuLEdit", "mnuLDelete", "mnuLFind"};
    const QStringList Q = {"mnuImportQB", "mnuExportQB"};
    const QStringList CSV = {"mnuSep", "mnuExportCsv", "mnuImportCsv"};
    const QStringList M = {"mnuListMenu"};

    QTest::newRow("1 locations") << 1 << S << "cmdCompany" << Expect{};
    // Adds up to 16 items: 7 from S, 1 from M, 3 from CSV, 2 from Q and the 3 named here. The
    // comparison is exact, so an item newly shown for vendors must be added to this row.
    QTest::newRow("2 vendors") << 2 << S + M + CSV + Q + QStringList{"mnuImportExcel", "mnuExportXML", "mnuImportXML"}
        << "cmdVendor" << Expect{{"mnuListMenu", "&Vendors"}, {"mnuCustomerData", "Vendor &Data"}, {"mnuPrintInvoice", "Label"}};
    QTest::newRow("3 purchase orders") << 3 << S + M + Q << "cmdOrder"
        << Expect{{"mnuListMenu", "Purchase Orders"}, {"mnuCustomerData", "Vendor &Data"}, {"mnuPrintInvoice", "Print Orders"}, {"mnuViewInvoice", "View Order"}};
    QTest::newRow("4 receipts") << 4 << S + M + Q << "cmdReceivers"
        << Expect{{"mnuListMenu", "Item Receipts"}, {"mnuPrintInvoice", "Print Receiving Lists"}, {"mnuViewInvoice", "View Receiving List"}};
    QTest::newRow("5 vendor payments") << 5 << S + M << "cmdPaymentVen"
        << Expect{{"mnuListMenu", "Vendor Payments"}, {"mnuPrintInvoice", "Print Payment Check"}};
    QTest::newRow("6 customers") << 6 << S + M + CSV + Q + QStringList{"mnuImportExcel", "mnuExportXML", "mnuImportXML", "mnuMergeCustomers"}
        << "cmdCustomer" << Expect{{"mnuListMenu", "&Customers"}, {"mnuCustomerData", "Customer &Data"}, {"mnuPrintInvoice", "Label"}};
    // Sales orders show the CSV import without mnuSep and mnuExportCsv, so the CSV group cannot be
    // used here. The item has another caption in row 10, hence both rows check it.
    QTest::newRow("7 sales orders") << 7 << S + M + Q + QStringList{"mnuImportCsv", "mnuImportOsCommerce", "mnuCopy", "mnuCopyAddress"}
        << "cmdSaleOrder" << Expect{{"mnuListMenu", "Sales Orders"}, {"mnuImportCsv", "Import from EBay csv file"}, {"mnuPrintInvoice", "Print Orders"}};
    QTest::newRow("8 invoices") << 8 << S + M + Q + QStringList{"mnuExportUPS", "mnuCopy", "mnuCopyAddress"}
        << "cmdInvoice" << Expect{{"mnuListMenu", "Invoices"}, {"mnuCustomerData", "Customer &Data"}, {"mnuPrintInvoice", "Print Invoices"}, {"mnuViewInvoice", "View Invoice"}};
    QTest::newRow("9 payments") << 9 << S + M << "cmdPayment"
        << Expect{{"mnuListMenu", "Payments"}, {"mnuPrintInvoice", "Print Receipts"}, {"mnuViewInvoice", "View Receipt"}};
    QTest::newRow("10 items") << 10 << S + M + CSV + Q + QStringList{"mnuMergeItems", "mnuImportExcel", "mnuImportXML",
        "mnuReplicateItem", "mnuRangeEntry", "mnuExportXML", "mnuBulkAssemblies", "mnuImportAssemblyXML",
        "mnuExportAssemblyXML", "mnuCopy", "mnuUpdateProductCodes"}
        << "cmdProduct" << Expect{{"mnuListMenu", "&Products"}, {"mnuCustomerData", "Last Sale"}, {"mnuPrintInvoice", "Label"}, {"mnuImportCsv", "Import from csv file"}};
    QTest::newRow("11 reports") << 11 << S + QStringList{"mnuReport", "mnuFonts"} << "cmdReports" << Expect{};
    // These kinds share one expected set and differ only in the list caption. 14 is left out of
    // the run; tst_Navigation expects the command registry not to know it.
    const QList<QPair<int, QString>> refs = {{12, "T&rms List"}, {13, "Co&mments"}, {15, "C&ustomer Type"}, {16, "&Job type"},
        {17, "&Tax Code"}, {18, "S&hipping method"}, {19, "&Payment method"}, {20, "&Vendor Type"}};
    for (const auto &r : refs)
        QTest::addRow("%d reference", r.first) << r.first << S4 + M + QStringList{"mnuSep"} << "" << Expect{{"mnuListMenu", r.second}};
    QTest::newRow("21 sales receipts") << 21 << S + M + Q + QStringList{"mnuCopy", "mnuCopyAddress"} << "cmdInvoice"
        << Expect{{"mnuListMenu", "Sales Receipts"}, {"mnuPrintInvoice", "Print Sales Receipts"}, {"mnuViewInvoice", "View Receipt"}};
    QStringList noData = S;
    noData.removeAll("mnuCustomerData");
    QTest::newRow("22 work orders") << 22 << noData + M << "cmdInvoice"
        << Expect{{"mnuListMenu", "Work Orders"}, {"mnuPrintInvoice", "Print Work Orders"}, {"mnuViewInvoice", "View Work Order"}};
    QTest::newRow("23 transfers") << 23 << noData + M << "cmdInvoice"
        << Expect{{"mnuListMenu", "Transfers"}, {"mnuPrintInvoice", "Print Transfers"}, {"mnuViewInvoice", "View Transfer"}};
    QTest::newRow("25 estimates") << 25 << S + M + Q + QStringList{"mnuCopy", "mnuCopyAddress"} << "cmdSaleOrder"
        << Expect{{"mnuListMenu", "Estimates"}, {"mnuPrintInvoice", "Print Orders"}, {"mnuViewInvoice", "View Order"}};
    QTest::newRow("30 overview") << 30 << S + QStringList{"mnuOverview"} << "" << Expect{};
    // Accounts offer the QB import without the export, so the pair in Q does not fit.
    QTest::newRow("60 accounts") << 60 << S4 + M + QStringList{"mnuImportQB"} << "" << Expect{{"mnuListMenu", "Accounts"}};
    for (int k : {24, 31, 40, 303})
        QTest::addRow("%d reset only", k) << k << S << "" << Expect{};
}

void tst_MenuState::table()
{
    QFETCH(int, kind);
    QFETCH(QStringList, shown);
    QFETCH(QString, marked);
    QFETCH(Expect, captions);
    // A new object for every row keeps items hidden by one kind from carrying over into the next.
    MenuState m;
    m.SetMenusForList(ListKind::Kind(kind), Module1::UserRights{});
    const QSet<QString> expected(shown.begin(), shown.end());
    const QSet<QString> got = visibleSet(m);
    // Printed before the QCOMPARE, which ends the function on a mismatch. The two differences name
    // the items shown by mistake and those wrongly hidden.
    if (got != expected)
        qWarning() << "extra" << (got - expected) << "missing" << (expected - got);
    QCOMPARE(got, expected);
    QCOMPARE(m.markedButton(), marked);
    // Only captions listed in the row are checked: the receipts row, for example, says nothing
    // about mnuCustomerData.
    for (auto it = captions.begin(); it != captions.end(); ++it)
        QCOMPARE(m.caption(it.key()), it.value());
}

void tst_MenuState::stickyItems()
{
    MenuState m;
    // The terms list hides both print items and customer data, and the invoice list does not bring
    // them back, although row 8 of the table shows them from a fresh start. What is visible
    // therefore depends on the lists visited before.
    m.SetMenusForList(ListKind::PaymentTerms, Module1::UserRights{});
    m.SetMenusForList(ListKind::Invoices, Module1::UserRights{});
    QVERIFY(!m.isVisible("mnuPrintInvoice"));
    QVERIFY(!m.isVisible("mnuPrintList"));
    QVERIFY(!m.isVisible("mnuCustomerData"));
    QCOMPARE(m.caption("mnuPrintInvoice"), QString("Print Invoices"));
    // The vendor list brings back "Print Invoice" but not "Print List".
    m.SetMenusForList(ListKind::Vendors, Module1::UserRights{});
    QVERIFY(m.isVisible("mnuPrintInvoice"));
    QVERIFY(!m.isVisible("mnuPrintList"));
    // The customer list shows Print List again and the invoice list after it leaves that alone, so
    // the same kind that ended with the item hidden above now ends with it shown.
    m.SetMenusForList(ListKind::Customers, Module1::UserRights{});
    QVERIFY(m.isVisible("mnuPrintList"));
    QVERIFY(m.isVisible("mnuCustomerData"));
    m.SetMenusForList(ListKind::Invoices, Module1::UserRights{});
    QVERIFY(m.isVisible("mnuPrintList"));
}

void tst_MenuState::importRights()
{
    Module1::UserRights user;
    // The flag has to be cleared: with a default UserRights the table expects the import items to
    // be shown.
    user.isAdmin = false;
    MenuState m;
    m.SetMenusForList(ListKind::Customers, user);
    for (const char *n : {"mnuImportQB", "mnuImportExcel", "mnuImportCsv", "mnuExportQB", "mnuExportCsv"})
        QVERIFY2(!m.isVisible(n), n);
    // Import from XML adds customers: it needs the import right and the right to add customers.
    QVERIFY(!m.isVisible("mnuImportXML"));
    // With the import right alone the XML import stays hidden; the second flag, CustomerNew, is
    // what shows it. Each change of the flags needs another SetMenusForList call to take effect.
    user.granted[Module1::Right::index(Module1::Right::AllowImport)] = true;
    m.SetMenusForList(ListKind::Customers, user);
    QVERIFY(!m.isVisible("mnuImportXML"));
    user.granted[Module1::Right::index(Module1::Right::CustomerNew)] = true;
    m.SetMenusForList(ListKind::Customers, user);
    QVERIFY(m.isVisible("mnuImportXML"));
    QVERIFY(m.isVisible("mnuImportCsv"));
    QVERIFY(!m.isVisible("mnuImportExcel")); // it changes customers: the Edit right too
    // Takes both rights away again. The CSV import of sales orders is shown all the same, while
    // the customer list hid it, so the rule depends on the list as well as the item.
    user.granted = {};
    m.SetMenusForList(ListKind::SalesOrders, user);
    QVERIFY(m.isVisible("mnuImportCsv"));
    QCOMPARE(m.caption("mnuImportCsv"), QString("Import from EBay csv file"));
    QVERIFY(!m.isVisible("mnuImportOsCommerce"));
    m.SetMenusForList(ListKind::Items, user);
    QVERIFY(!m.isVisible("mnuReplicateItem"));
    QVERIFY(!m.isVisible("mnuImportXML"));
    // An administrator has every right whatever the flags say.
    user.isAdmin = true;
    // granted is still empty here, so only isAdmin can account for the item being shown.
    m.SetMenusForList(ListKind::Customers, user);
    QVERIFY(m.isVisible("mnuImportQB"));
}

void tst_MenuState::panelCommands_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("command");
    QTest::newRow("new invoice") << "mnuLNew" << 8 << "cmdNew_Click";
    QTest::newRow("new work order") << "mnuLNew" << 22 << "cmdNewManufacture_Click";
    QTest::newRow("new on reports") << "mnuLNew" << 11 << "";
    // Visible does not mean runnable: the table shows mnuLDelete for kind 24, yet the empty
    // command says that nothing runs, while Edit has a routine.
    QTest::newRow("delete adjustments") << "mnuLDelete" << 24 << "";
    QTest::newRow("edit adjustments") << "mnuLEdit" << 24 << "cmdEdit_Click";
    QTest::newRow("print customers") << "mnuPrintInvoice" << 6 << "cmdPrintLabel_Click";
    QTest::newRow("print invoices") << "mnuPrintInvoice" << 8 << "cmdBatchPrint_Click";
    // The lookup does not depend on visibility: the table hides mnuExportCsv for invoices, but a
    // routine is still returned.
    QTest::newRow("csv export invoices") << "mnuExportCsv" << 8 << "ExportQB";
    QTest::newRow("qb export terms") << "mnuExportQB" << 12 << "mnuExportQB_Click";
    QTest::newRow("qb export comments") << "mnuExportQB" << 13 << "";
    QTest::newRow("merge items") << "mnuMergeItems" << 10 << "MergeProducts";
    QTest::newRow("merge items elsewhere") << "mnuMergeItems" << 6 << "";
    QTest::newRow("copy items") << "mnuCopy" << 10 << "mnuCopyCustomersEmail";
}

void tst_MenuState::panelCommands()
{
    QFETCH(QString, item);
    QFETCH(int, kind);
    QFETCH(QString, command);
    QCOMPARE(MenuState::panelCommand(item, ListKind::Kind(kind)), command);
}

TRO_TEST_GUILESS_MAIN(tst_MenuState)
#include "tst_MenuState.moc"
