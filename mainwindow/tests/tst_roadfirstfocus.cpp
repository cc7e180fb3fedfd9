// Where the keyboard stands when a document editor opens new, as start-up
// opens it from the main window's New menu and from its list's New: in the
// box the user fills in first (the customer's or the vendor's number; the
// number box where the editor's opening ends there), a box that takes typing.
#include "core/ListKind.h"
#include "mainwindow/ui/frmMain.h"
#include "testsupport/ControlWalk.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/TestMain.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Each data row names a way to open an editor and the box that must then hold the focus.
// firstBox() starts a fresh program for the row and logs in, then turns the row into a single
// callable, `open`, which either clicks a menu item or presses a list's New button. onWindowFrom()
// gets that callable together with a callback that checks the focus on the window that came up, so
// both routes are judged by the same checks.
class TestRoadFirstFocus : public QObject
{
    Q_OBJECT
private slots:
    void firstBox_data();
    void firstBox();
};

// A row fills either `command` or `kind`: menu rows carry kind 0, list rows an empty command. For
// example, mnuNewPOrder gives the row "New menu, mnuNewPOrder" with 0 and txtVendorNomer.
void TestRoadFirstFocus::firstBox_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("box");
    const QString customer = QStringLiteral("txtCustomNomer");
    const QString vendor = QStringLiteral("txtVendorNomer");
    const QString number = QStringLiteral("txtFields_1");
    const QString ticket = QStringLiteral("txtNumber");
    const QList<std::pair<const char *, QString>> menu = {
        {"mnuNewInvoice", customer}, {"mnuNewSalesReceipt", customer}, {"mnuNewOrder", customer}, {"mnuNewEstimate", customer},
        {"mnuNewPOrder", vendor},    {"mnuNewReceiver", vendor},       {"mnuNewPay", number},     {"mnuNewPayment", number},
        {"mnuNewWorkOrder", number}, {"mnuNewTransfer", number},       {"mnuNewRMA", ticket}};
    for (const auto &[command, box] : menu)
        QTest::addRow("New menu, %s", command) << QString::fromLatin1(command) << 0 << box;
    using namespace ListKind;
    // The work order and transfer lists open their editors by their own
    // buttons, not New; the New menu's rows open them.
    const QList<std::tuple<const char *, Kind, QString>> lists = {
        {"Invoices", Invoices, customer},          {"Sales Receipts", SalesReceipts, customer},
        {"Sales Orders", SalesOrders, customer},   {"Estimates", Estimates, customer},
        {"Purchase Orders", PurchaseOrders, vendor}, {"Receiving", Receiving, vendor},
        {"Customer Payments", CustomerPayments, number}, {"Vendor Payments", VendorPayments, number},
        {"Adjustments", Adjustments, number},      {"RMA tickets", CustomerRMA, ticket}};
    // The cast to int matters: QtTest requires streamed values to match the declared column type,
    // and `kind` is declared as int, not as the enum.
    for (const auto &[name, kind, box] : lists)
        QTest::addRow("%s list, New", name) << QString() << int(kind) << box;
}

void TestRoadFirstFocus::firstBox()
{
    using namespace ControlWalk;
    QFETCH(QString, command);
    QFETCH(int, kind);
    QFETCH(QString, box);
    StartedProgram program;
    QVERIFY(program.connectAndLogIn());
    frmMain &w = *program.main;
    std::function<void()> open;
    if (kind == 0) {
        QString id;
        // Rows name the action by its object name, but clickMenuItem() is given the control's id,
        // so the id is looked up here.
        for (const Control &c : controlsOf(&w))
            if (!c.path.isEmpty() && c.path.last()->objectName() == command)
                id = c.id;
        QVERIFY2(!id.isEmpty(), qPrintable(command + QStringLiteral(" is not in the menus")));
        // `id` is captured by value because it goes out of scope before `open` runs; `w` belongs
        // to `program`, which outlives the call.
        open = [&w, id] {
            w.ChangeTab(ListKind::Home);
            settleEvents();
            QVERIFY(clickMenuItem(&w, id));
        };
    } else {
        w.ChangeTab(ListKind::Kind(kind));
        settleEvents();
        program.watcher->closeNew();
        QWidget *panel = w.panel(kind);
        QVERIFY(panel);
        auto *button = panel->findChild<QPushButton *>(QStringLiteral("cmdNew"));
        QVERIFY2(button && button->isVisibleTo(panel) && button->isEnabled(), "the list shows no New");
        // Here the list is already showing, so `open` only clicks; the captured button has to stay
        // alive until then.
        open = [button] { RoadSteps::click(button); };
    }
    QString seen;
    const bool opened = onWindowFrom(*program.watcher, open, [&](QWidget *editor) {
        // QApplication::focusWidget() is application-wide and depends on the active window, so the
        // editor is activated and events settled before it is read.
        RoadSteps::activate(editor);
        settleEvents();
        QWidget *f = QApplication::focusWidget();
        seen = f ? f->objectName() + QLatin1Char(' ') + QString::fromLatin1(f->metaObject()->className()) : QStringLiteral("nothing");
        auto *edit = qobject_cast<QLineEdit *>(f);
        QVERIFY2(editor->isAncestorOf(f), qPrintable(seen + QStringLiteral(" is not in the editor")));
        // `edit` is null when the focus is on anything but a QLineEdit, so a widget of another
        // type fails here even if its name matches.
        QVERIFY2(edit && edit->objectName() == box, qPrintable(QStringLiteral("the focus is in ") + seen));
        QVERIFY2(!edit->isReadOnly() && edit->isEnabled(), qPrintable(box + QStringLiteral(" takes no typing")));
    });
    // A QVERIFY2 failing inside the callback returns from the callback alone, though QtTest still
    // records the failure; this check covers the case where no window came up.
    QVERIFY2(opened, "no editor opened");
}

TRO_TEST_MAIN_ON_SCREEN(TestRoadFirstFocus, "1024x768")
#include "tst_roadfirstfocus.moc"
