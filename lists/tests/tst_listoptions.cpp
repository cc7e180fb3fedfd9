/*
 * Drives the column options of the lists through their whole cycle: load a form's row from the
 * Template table, decide which rows are shown, store the answer as text and read it back from the
 * database. Options is tested bare, by calling Form_Load, Form_Activate and OKButton_Click in that
 * order, and then through the frmListOptions dialog and the invoice list's button. Form_Load adds
 * the missing row, so a second open within one test takes a different path from the first. The
 * session, the application context and the command registry are global, so the tests reset what
 * they use before building objects on it.
 */
#include "core/Module1.h"
#include "core/Session.h"
#include "templates/ListOptions.h"
#include "core/AppContext.h"
#include "lists/ui/InvoiceList1.h"
#include "lists/ui/frmListOptions.h"
#include "core/CommandRegistry.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QTableView>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

using ListOptions::Options;
namespace Right = Module1::Right;

namespace {

// "index:checked:head" of every line of a screen template text.
QStringList optionLines(const QString &text)
{
    QStringList out;
    // The text ends with a line break, so without SkipEmptyParts a thirty-row text would split
    // into 31 parts.
    for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        // The first two fields are fixed words and are dropped: "scrHead,check,4,1,Cost" becomes
        // "4:1:Cost". A comma inside a head would show up as a further colon.
        const QStringList f = line.split(QLatin1Char(','));
        out << f.mid(2).join(QLatin1Char(':'));
    }
    return out;
}

// The form name is bound as a parameter, which lets a name with a quote such as "Odd'List" be
// looked up unescaped. A NULL text comes back as an empty string, and optionLines then gives an
// empty list.
QString storedScreen(const SharedConnectionFixture &fx, const QString &form)
{
    return fx.scalar(QStringLiteral("select TemplateScreen from Template where FormName=?"), {form}).toString();
}

}

class TestListOptions : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here are global test data, so Qt runs the test functions once per engine,
    // multiplied by their own data rows.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    // Qt calls this before each data row, not just once per function. A clerk logged in by one run
    // would otherwise keep his reduced rights in the next.
    void init()
    {
        Module1::CurrentSession.reset();
        Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    }

    void firstOpen_data();
    void firstOpen();
    void storedOptionsAndRights();
    void firstOpenThenOk_data();
    void firstOpenThenOk();
    void fromTheInvoiceList();
    void window();
};

// Expected lines read "index:checked:head". The test ticks rows 0 to 10, so a 0 within that range
// marks a row the form does not show: "10:0:Check1" for invoices. The head "Check1" alone does not
// mean hidden, since the unknown form keeps it on rows that are written with 1.
void TestListOptions::firstOpen_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("firstLines");
    QTest::addColumn<QStringList>("moreLines");
    QTest::newRow("invoices") << "InvoiceList" << "Invoice List options"
        << QStringList{"0:1:Invoice#", "9:1:Status", "10:0:Check1", "12:0:Check1", "13:0:Email", "18:0:Date paid", "19:0:Check1"}
        << QStringList{"27:0:Postal Code", "31:0:Check1"};
    QTest::newRow("items") << "ProductList" << "Product List options"
        << QStringList{"0:1:Item", "4:1:Your Cost", "10:1:Sum buying", "11:0:Sum Sale", "24:0:Allocated", "25:0:Check1"}
        << QStringList{"27:0:External code", "31:0:On Order"};
    QTest::newRow("customers") << "CustomerList" << "Customer List options"
        << QStringList{"0:1:Customer", "2:1:Phone", "19:0:Job end date", "20:0:", "23:0:", "24:0:Check1"} << QStringList{};
    QTest::newRow("vendors") << "VendorList" << "Vendor List options"
        << QStringList{"0:1:Vendor", "17:0:Contract start date"} << QStringList{};
    QTest::newRow("unknown form") << "Odd'List" << "Product List Options"
        << QStringList{"0:1:Check1", "10:1:Check1", "11:0:Check1"} << QStringList{};
}

// A first open adds the row with its form name alone (Cancel leaves it so);
// OK then writes all thirty rows, the shown ones among 0 to 10 checked.
void TestListOptions::firstOpen()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, form);
    QFETCH(QString, title);
    QFETCH(QStringList, firstLines);
    QFETCH(QStringList, moreLines);
    // The fixture is built anew for each data row; the checks below count on a Template table that
    // starts empty.
    SharedConnectionFixture fx(engine);
    {
        // Leaving the scope without OKButton_Click stands for Cancel. What remains in the table is
        // therefore the work of the opening calls alone.
        Options cancelled;
        cancelled.pbRegim = form;
        cancelled.Form_Load();
        cancelled.Form_Activate();
    }
    QCOMPARE(fx.rows(QStringLiteral("select FormName, TemplateName, TemplateScreen from Template")),
             QStringList{form + QStringLiteral("|NULL|NULL")});

    Options o;
    o.pbRegim = form;
    o.Form_Load();
    // The cancelled open left a row behind, so this load takes the path for a known form and not
    // the first-open defaults.
    QVERIFY(o.hadRow());
    o.Form_Activate();
    // The stored row has no text: nothing is checked now.
    QVERIFY(std::none_of(o.rows.cbegin(), o.rows.cend(), [](const ListOptions::Row &r) { return r.checked; }));
    // Ticks go to hidden rows as well, which proves that OK itself clears them; ticking visible
    // rows alone would not show that.
    for (ListOptions::Row &r : o.rows)
        r.checked = r.index <= 10;
    o.OKButton_Click();
    QVERIFY(o.pbNeedSave);
    QCOMPARE(fx.count(QStringLiteral("Template")), qint64(1));
    const QString text = storedScreen(fx, form);
    const QStringList lines = optionLines(text);
    // Thirty lines run from index 0 to index 31, so the numbering has gaps. Look a line up by its
    // index text and not by its position in the list.
    QCOMPARE(lines.size(), 30);
    QVERIFY(text.endsWith(QStringLiteral("\r\n")));
    for (const QString &expected : firstLines + moreLines)
        QVERIFY2(lines.contains(expected), qPrintable(expected + QStringLiteral(" not in ") + lines.join(QLatin1Char(' '))));
    QCOMPARE(lines.last().section(QLatin1Char(':'), 0, 0), QStringLiteral("31"));
    // For the unknown form an empty TemplateName is expected; QCOMPARE on QString does not tell a
    // NULL from an empty text here.
    QCOMPARE(fx.scalar(QStringLiteral("select TemplateName from Template")).toString(), form == QLatin1String("Odd'List") ? QString() : title);
}

// Stored choices come back; a clerk without the Cost right sees no "Your
// Cost" row, and OK writes it unchecked even where it was checked.
void TestListOptions::storedOptionsAndRights()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    // The text mixes usable lines with ones the loader has to pass over. "Cost, net" splits at its
    // comma, so row 4 gets the head "Cost"; "short" and the row 5 line have too few fields;
    // "other" is the wrong first word, so row 6 stays unchecked; row 40 does not exist.
    fx.exec(QStringLiteral("insert into Template (FormName, TemplateName, TemplateScreen) values ('ProductList', 'Mine', ?)"),
            {QStringLiteral("scrHead,check,0,1,Code\r\nscrHead,check,4,1,Cost, net\r\nshort\r\nscrHead,check,5,0\r\n"
                            "other,check,6,1,X\r\nscrHead,check,31,1,Ordered\r\nscrHead,check,40,1,Nowhere\r\n")});
    // The rights are those of a non-admin with a single grant. They must be in the session before
    // Form_Activate, which settles the visible rows.
    Module1::UserRights clerk;
    clerk.isAdmin = false;
    clerk.granted[Right::index(Right::OnHand)] = true;
    Module1::CurrentSession.loginUser(5, QStringLiteral("Clerk"), QString(), clerk);
    Options o;
    o.pbRegim = QStringLiteral("ProductList");
    o.Form_Load();
    // Between the two calls the title is still the stored TemplateName. Form_Activate then
    // replaces it with the title belonging to the form.
    QCOMPARE(o.title, QStringLiteral("Mine"));
    QCOMPARE(o.row(4)->head, QStringLiteral("Cost"));
    QVERIFY(o.row(4)->checked);
    QVERIFY(!o.row(5)->checked);
    QVERIFY(!o.row(6)->checked);
    o.Form_Activate();
    QCOMPARE(o.title, QStringLiteral("Product List options"));
    QVERIFY(!o.row(4)->visible);
    QVERIFY(!o.row(2)->visible);
    QVERIFY(o.row(5)->visible);
    QVERIFY(!o.row(8)->visible);
    QVERIFY(o.row(31)->visible);
    // A stored head wins over the built-in one, while row 6, whose line was passed over, keeps its
    // own head "Type".
    QCOMPARE(o.row(31)->head, QStringLiteral("Ordered"));
    QCOMPARE(o.row(6)->head, QStringLiteral("Type"));
    o.OKButton_Click();
    const QStringList lines = optionLines(storedScreen(fx, QStringLiteral("ProductList")));
    QVERIFY(lines.contains(QStringLiteral("0:1:Code")));
    // Stored as 1 and hidden from this user, row 4 is written as 0, yet its stored head "Cost"
    // survives. Row 31 is visible and keeps its 1.
    QVERIFY(lines.contains(QStringLiteral("4:0:Cost")));
    QVERIFY(lines.contains(QStringLiteral("31:1:Ordered")));
    // Still one row: OK updates the existing record and does not insert a second.
    QCOMPARE(fx.count(QStringLiteral("Template")), qint64(1));
}

// The lists hold what is left of the default rows 0 to 10 once hidden ones are taken out. For the
// clerk, rows 2, 3, 4, 8, 9 and 10 drop out, which leaves 0, 1, 5, 6 and 7.
void TestListOptions::firstOpenThenOk_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("costRight");
    QTest::addColumn<QList<int>>("checked"); // the rows written with 1; every other row 0
    QTest::newRow("invoices: rows 0 to 9") << "InvoiceList" << true << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("items, every right") << "ProductList" << true << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // A clerk with the on-hand right only: prices, cost and the received and
    // sold figures are hidden, so written 0.
    QTest::newRow("items, no cost right") << "ProductList" << false << QList<int>{0, 1, 5, 6, 7};
    QTest::newRow("transfers: rows 0 to 6") << "TransferList" << true << QList<int>{0, 1, 2, 3, 4, 5, 6};
}

// The first open checks rows 0 to 10 and stores the row at once; OK straight
// away writes all thirty rows, the rows the user cannot see unchecked.
void TestListOptions::firstOpenThenOk()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, form);
    QFETCH(bool, costRight);
    QFETCH(QList<int>, checked);
    SharedConnectionFixture fx(engine);
    // The other data rows keep the admin login made in init.
    if (!costRight) {
        Module1::UserRights clerk;
        clerk.isAdmin = false;
        clerk.granted[Right::index(Right::OnHand)] = true;
        Module1::CurrentSession.loginUser(5, QStringLiteral("Clerk"), QString(), clerk);
    }
    Options o;
    o.pbRegim = form;
    o.Form_Load();
    // hadRow tells whether the row existed before this load. It is false here although the same
    // call has just added the row, as the next check shows.
    QVERIFY(!o.hadRow());
    QCOMPARE(fx.rows(QStringLiteral("select FormName, TemplateName, TemplateScreen from Template")),
             QStringList{form + QStringLiteral("|NULL|NULL")});
    o.Form_Activate();
    o.OKButton_Click();
    QCOMPARE(fx.count(QStringLiteral("Template")), qint64(1));
    const QStringList lines = optionLines(storedScreen(fx, form));
    QCOMPARE(lines.size(), 30);
    QStringList on;
    for (const QString &line : lines) {
        // Exactly three parts are required, so this also fails if a stored head contains a comma
        // or a colon.
        const QStringList f = line.split(u':');
        QCOMPARE(f.size(), 3);
        if (f[1] == QLatin1String("1"))
            on << f[0];
        else
            QCOMPARE(f[1], QStringLiteral("0"));
    }
    QStringList expected;
    for (int i : checked)
        expected << QString::number(i);
    // Comparing the whole list catches a row wrongly checked as well as one missing, and fixes the
    // ascending order of the lines.
    QCOMPARE(on, expected);
    if (form == QLatin1String("ProductList"))
        QVERIFY(lines.contains(costRight ? QStringLiteral("4:1:Your Cost") : QStringLiteral("4:0:Your Cost")));
}

// The list's Columns button: Cancel at the first open leaves the row without
// text and the list shows positions 1 to 5; OK shows the checked rows.
void TestListOptions::fromTheInvoiceList()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, {QStringLiteral("PaymentDetaili2"), QStringLiteral("InvPay2"), QStringLiteral("PaymentDetailO2"),
                                        QStringLiteral("ShippedOrder"), QStringLiteral("PaymentDetaili")});
    fx.exec(QStringLiteral("INSERT INTO Invoice (InvNomer, TxnType, Status, Total) VALUES ('1001',0,0,10)"));
    AppContext::current().reset();
    // The connection check is replaced by one that succeeds, so the list loads on the fixture's
    // connection.
    AppContext::current().database.CheckmConn = [] { return true; };
    CommandRegistry::instance().clear();
    registerListsCommands(CommandRegistry::instance(), AppContext::current());
    // The dialog's commands go in after the clear and before the button is clicked.
    registerListOptions();
    InvoiceList1 w;
    w.regim = QStringLiteral("Invoice");
    w.resize(1000, 500);
    QVERIFY(w.Form_Load());
    w.show();
    const auto shownPositions = [&w] {
        QList<int> out;
        for (int c = 0; c < w.model()->columnCount(); ++c)
            if (!w.DataGrid1->isColumnHidden(c))
                out << c;
        return out;
    };
    // The dialog is modal, so click() does not return until it closes. The answer is queued first
    // and runs inside the dialog's own event loop; queued after the click, it would come too late.
    const auto answer = [](bool ok) {
        QTimer::singleShot(0, [ok] {
            auto *d = qobject_cast<frmListOptions *>(QApplication::activeModalWidget());
            QVERIFY(d);
            (ok ? d->OKButton : d->CancelButton)->click();
        });
    };
    QVERIFY(w.button(QStringLiteral("cmdTemplate"))->isEnabled());
    answer(false);
    w.button(QStringLiteral("cmdTemplate"))->click();
    QCOMPARE(fx.rows(QStringLiteral("select FormName, TemplateName, TemplateScreen from Template")),
             QStringList{QStringLiteral("InvoiceList|NULL|NULL")});
    // With no stored text the list falls back to its default columns. Position 0 stays hidden in
    // both outcomes.
    QCOMPARE(shownPositions(), (QList<int>{1, 2, 3, 4, 5}));

    // The row is there now: the dialog opens with nothing checked; check
    // rows 0 to 9 and OK.
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<frmListOptions *>(QApplication::activeModalWidget());
        QVERIFY(d);
        for (int i = 0; i <= 9; ++i) {
            QVERIFY(!d->Check1.value(i)->isChecked());
            d->Check1.value(i)->click();
        }
        d->OKButton->click();
    });
    w.button(QStringLiteral("cmdTemplate"))->click();
    QCOMPARE(optionLines(storedScreen(fx, QStringLiteral("InvoiceList"))).size(), 30);
    // Options row n governs grid column n + 1, so rows 0 to 9 show columns 1 to 10.
    QCOMPARE(shownPositions(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    CommandRegistry::instance().clear();
    AppContext::current().reset();
}

void TestListOptions::window()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine);
    CommandRegistry::instance().clear();
    registerListOptions();
    QVERIFY(CommandRegistry::instance().hasCommand(QStringLiteral("frmListOptions:InvoiceList")));
    QVERIFY(CommandRegistry::instance().hasCommand(QStringLiteral("frmListOptions:ProductList")));

    frmListOptions w;
    w.pbRegim = QStringLiteral("CustomerList");
    w.Form_Load();
    // The form has its title after Form_Load alone, whereas the bare Options object took it over
    // in Form_Activate.
    QCOMPARE(w.Label1->text(), QStringLiteral("Customer List options"));
    // The window has not been shown, so isVisible() would be false for any child; isVisibleTo asks
    // whether the box would appear with its window.
    QVERIFY(w.Check1.value(19)->isVisibleTo(&w));
    QVERIFY(!w.Check1.value(20)->isVisibleTo(&w));
    QVERIFY(!w.Check1.value(31)->isVisibleTo(&w));
    QCOMPARE(w.Check1.value(2)->text(), QStringLiteral("Phone"));
    // Unchecking a row disables its head box; its head is still written.
    QVERIFY(w.Text1.value(2)->isEnabled());
    // A first open has row 2 checked, so this click unchecks it. Row 12 lies outside the default 0
    // to 10, so the click on it further down checks it.
    w.Check1.value(2)->click();
    QVERIFY(!w.Text1.value(2)->isEnabled());
    w.Text1.value(1)->setText(QStringLiteral("Firm"));
    w.Check1.value(12)->click();
    if (qEnvironmentVariableIsSet("TRO_WINDOW_PICTURES")) {
        w.show();
        w.grab().save(qEnvironmentVariable("TRO_WINDOW_PICTURES") + QStringLiteral("/frmListOptions-%1.png").arg(engine));
    }
    w.OKButton->click();
    QVERIFY(w.pbNeedSave);
    if (qEnvironmentVariableIsSet("TRO_WINDOW_PICTURES")) {
        for (const QString &form : {QStringLiteral("ProductList"), QStringLiteral("InvoiceList")}) {
            frmListOptions other;
            other.pbRegim = form;
            other.Form_Load();
            other.show();
            other.grab().save(qEnvironmentVariable("TRO_WINDOW_PICTURES") + QStringLiteral("/frmListOptions-%1-%2.png").arg(form, engine));
        }
    }
    const QStringList lines = optionLines(storedScreen(fx, QStringLiteral("CustomerList")));
    QCOMPARE(lines.mid(0, 3), (QStringList{"0:1:Customer", "1:1:Firm", "2:0:Phone"}));
    QCOMPARE(lines.at(12), QStringLiteral("12:1:City"));

    // Checked on the database file with sqlite3 itself.
    const QString file = fx.db.filePath();
    // Without a database file or the sqlite3 program the test ends here as passed, since the
    // checks through the fixture are already done.
    if (file.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        return;
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {file, QStringLiteral("select TemplateName || '/' || length(TemplateScreen) from Template")});
    QVERIFY(p.waitForFinished(20000));
    // length() counts characters, with each line break as two, which matches QString::size() for
    // this plain text. The expected length is read back through the fixture, so both routes must
    // agree.
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
             QStringLiteral("Customer List options/%1").arg(storedScreen(fx, QStringLiteral("CustomerList")).size()));
}

// The class is declared in this source file, so its generated meta-object code has to be included
// below for the slots to be found and linked.
TRO_TEST_MAIN(TestListOptions)
#include "tst_listoptions.moc"
