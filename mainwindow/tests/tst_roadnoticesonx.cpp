// Lines entered as a person enters them, on a real X server with a window
// manager (Xvfb and openbox, as the gallery's framed pass runs): the program's
// window in a process of its own on that display, and every key and click
// sent by xdotool through the server, one at a time, with pauses of 20 to
// 300 ms between them, as a keyboard and a mouse send them to whatever
// window has the focus or lies under the pointer. An invoice, an estimate, a
// work order and the till, each with a line short of stock: the stock notice
// shows in the window, its line's item named, and takes neither key nor
// click; every line typed or clicked is stored, and the notice is shown once,
// in the box before the save or the tender. F2 adds a line whatever cell of
// the grid is current, also right after a quantity entered with Return. A
// key meant for a window that opens goes once xdotool finds that window
// shown and holding the keyboard on the server, and each case ends within
// its limit whatever the window does. The database is read back here.
//
// This executable is also the window's process: started with
// TRO_NOTICES_WORKER set, it opens that window on the display, tells where
// its boxes and cells are, and runs until it is ended.
#include "core/CommandRegistry.h"
#include "core/EditorRequests.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "platform/ado/Connection.h"
#include "platform/ui/DialogWindows.h"
#include "pos/tests/PosFixture.h"
#include "pos/ui/frmPOS.h"
#include "sales/SalesKinds.h"
#include "sales/ui/Invoice.h"
#include "sales/ui/SalesLineModel.h"
#include "testsupport/ProgramStart.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"
#include "testsupport/XDisplay.h"
#include "workorders/WorkOrderDocument.h"
#include "workorders/ui/InvoiceO.h"

#include <QApplication>
#include <QDir>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace noticesonx {

// One location; a tool kit none of which is in stock and gadgets that are;
// a customer.
const char *const salesRows = R"SQL(
INSERT INTO Company (CompanyName, BillingAddress1, SMTP) VALUES ('Harbour Tools','1 Quay Street','');
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company');
INSERT INTO SalesTaxCode (PKey, TaxCode, Description, Taxable) VALUES (1,'Non','Non-taxable',0),(2,'Tax','Taxable',1);
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, SalesPrice, YourCost, HoldSales)
  VALUES (2,'GADGET','GADGET','GADGET','Steel gadget',2,1,12.35,5,0),
         (3,'TOOLKIT','TOOLKIT','TOOLKIT','Tool kit',0,1,45,20,0);
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName, BillingAddress1, BillingCity, BillingPostalCode,
                      ShippAddress1, ShippCity, ShippPostalCode, SalesTaxCode, CurrKey)
  VALUES (4,'C0004','Tour Test Shop','Tour Test Shop','12 Harbour Road','Portsmouth','PO1 2AB',
          '12 Harbour Road','Portsmouth','PO1 2AB',2,1);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Status, Warehouse) VALUES (1,'R-1',0,'2026-01-02 00:00:00',0,1);
INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ProductCode, Description, ToDayReceiv, UnitPrice, Costs, ReceivPrice, Warehouse, Status, ItemType)
  VALUES ('R-1',2,'GADGET','Steel gadget',10,5,5,5,1,0,2);
)SQL";

// Locations Main and Back; a work bench of tops and legs, eight legs and two
// tops received at Main.
const char *const benchRows = R"SQL(
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Main','Main'),(2,'Back','Back');
INSERT INTO Status (StatusCode, StatusName) VALUES (0,'Approved'),(1,'Waiting'),(2,'Cancel');
INSERT INTO Currencies (CurrCode, ExchangeRate) VALUES ('USD',1);
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, SalesPrice, ListPrice, YourCost, HoldSales)
  VALUES (1,'TOP','TOP','TOP','Bench top',2,1,85,40,40,0),(2,'LEG','LEG','LEG','Bench leg',2,1,20,10,10,0),
         (4,'WB-60','WB-60','WB-60','Work bench',12,1,249,116.2,116.2,0);
INSERT INTO ProductSet (ProductGroup, Component, Quantity) VALUES (4,1,1),(4,2,4);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Status, Warehouse, CurrKey, ExchangeRate)
  VALUES (1,'R-1',0,'2024-03-01 00:00:00',0,1,1,1);
INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ProductCode, ToDayReceiv, ReceivPrice, Costs, ItemType, Warehouse, Status)
  VALUES ('R-1',1,'TOP',2,40,40,2,1,0),('R-1',2,'LEG',8,10,10,2,1,0);
)SQL";

const QString kComposition = QStringLiteral("Do you want to use composition of the inventory assembly");
const QString kSaveComposition = QStringLiteral("Do you want to save composition of the inventory assembly?");

// ---- the window's process ---------------------------------------------------------

void say(const QString &line)
{
    std::fprintf(stdout, "%s\n", qPrintable(line));
    std::fflush(stdout);
}

// "at <name> <x> <y>": where on the screen the middle of a control lies.
void sayWhere(const QString &name, QWidget *w, QPoint at = QPoint(-1, -1))
{
    const QPoint global = w->mapToGlobal(at == QPoint(-1, -1) ? w->rect().center() : at);
    say(QStringLiteral("at %1 %2 %3").arg(name).arg(global.x()).arg(global.y()));
}

void sayCell(const QString &name, QTableView *grid, int row, int column)
{
    const QModelIndex i = grid->model()->index(row, column);
    grid->scrollTo(i);
    sayWhere(name, grid->viewport(), grid->visualRect(i).center());
}

// The name of the window's pictures (the case's kind).
QString &shotName()
{
    static QString name;
    return name;
}

// Keeps a picture of the screen in the folder TRO_SHOT_DIR names, once what
// was just shown is drawn: a box, as soon as the server shows it.
void shootScreen(const QString &name, bool box = false, int tries = 100)
{
    const QString dir = qEnvironmentVariable("TRO_SHOT_DIR");
    if (dir.isEmpty())
        return;
    const QString file = QDir(dir).filePath(name + QStringLiteral(".png"));
    QTimer::singleShot(box ? 20 : 100, [file, name, box, tries] {
        QWidget *modal = QApplication::activeModalWidget();
        if (box && !(modal && modal->inherits("QMessageBox") && modal->windowHandle() && modal->windowHandle()->isExposed())) {
            if (tries > 0)
                shootScreen(name, box, tries - 1);
            return;
        }
        QGuiApplication::primaryScreen()->grabWindow(0).save(file);
    });
}

// Every box the program shows is told on the output ("box: <text>") and
// shown for real, for the keys sent to answer it; the assembly's composition
// questions are answered No here.
Dialogs::Answer tellAndShow(const Dialogs::Request &r)
{
    Dialogs::Answer a;
    if (r.kind == Dialogs::Request::Message && (r.text.contains(kComposition) || r.text.contains(kSaveComposition))) {
        a.result = Dialogs::No;
        return a;
    }
    say(QStringLiteral("box: ") + QString(r.text).replace(QLatin1Char('\n'), QLatin1Char('|')));
    shootScreen(QStringLiteral("onx-box-") + shotName(), true);
    Dialogs::setResponder({});
    if (r.kind == Dialogs::Request::Message)
        a.result = Dialogs::MsgBox(r.text, r.buttons | r.icon | r.defaultButton, r.title);
    else
        a.result = Dialogs::Cancel;
    Dialogs::setResponder(tellAndShow);
    return a;
}

// Tells each notice its strip shows ("notice: <text>"), and keeps a picture
// of the screen with the first one in the folder TRO_SHOT_DIR names.
class StripWatch : public QObject
{
public:
    StripWatch(QLabel *strip, QString shot) : QObject(strip), m_strip(strip), m_shot(std::move(shot))
    {
        strip->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_strip && event->type() == QEvent::Show) {
            say(QStringLiteral("notice: ") + m_strip->text());
            if (!m_shot.isEmpty())
                shootScreen(std::exchange(m_shot, QString()));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QLabel *m_strip;
    QString m_shot;
};

template <class W>
W *shownWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<W *>(w); d && d->isVisible() && d->windowHandle() && d->windowHandle()->isExposed())
            return d;
    return nullptr;
}

// Once the window of the kind is up and placed by the window manager, tells
// where the person will click and "ready".
void announceWhenShown(const QString &kind, int tries = 400)
{
    QTimer::singleShot(50, [kind, tries] {
        QWidget *window = nullptr;
        if (kind == QLatin1String("Till"))
            window = shownWindow<frmPOS>();
        else if (kind == QLatin1String("WorkOrder"))
            window = shownWindow<InvoiceO>();
        else
            window = shownWindow<Invoice>();
        if (!window) {
            if (tries > 0)
                announceWhenShown(kind, tries - 1);
            else
                say(QStringLiteral("no window"));
            return;
        }
        // The window manager frames and places it: its place is read after.
        QTimer::singleShot(500, window, [kind, window] {
            if (auto *strip = window->findChild<QLabel *>(QStringLiteral("lblNotice")))
                new StripWatch(strip, QStringLiteral("onx-notice-") + shotName());
            if (auto *w = qobject_cast<Invoice *>(window)) {
                sayWhere(QStringLiteral("customer"), w->txtCustomNomer);
                sayCell(QStringLiteral("item"), w->grdDataGrid, 0, Sales::LineCol::ProductCode);
            } else if (auto *w = qobject_cast<InvoiceO *>(window)) {
                sayWhere(QStringLiteral("assembly"), w->txtProductNomer);
                sayCell(QStringLiteral("item"), w->grdDataGrid, 0, WorkOrders::WoCol::ProductCode);
            } else if (auto *w = qobject_cast<frmPOS *>(window)) {
                w->printReceipt = [](int, const QString &number) { say(QStringLiteral("printed ") + number); };
                for (const char *name : {"Bolt", "Nut"}) {
                    const int row = RoadSteps::rowShowing(w->DataGrid1->model(), QLatin1String(name));
                    sayCell(QString::fromLatin1(name).toLower(), w->DataGrid1, row, Pos::ItemCol::FullName);
                }
            }
            say(QStringLiteral("ready"));
        });
    });
}

int runWorker(const QString &kind)
{
    Module1::PriceDecimals = 2;
    Module1::AmountDecimals = 2;
    Module1::mConn = ado::Connection::create();
    Module1::mConn->Open(qEnvironmentVariable("TRO_NOTICES_CONN"));
    Module1::DbKind = Module1::mConn->engine() == ado::Engine::PostgreSQL ? ado::Engine::PostgreSQL : ado::Engine::SQLite;
    TestSupport::ProgramStart start;
    RoadSteps::logInAsAdmin();
    Dialogs::installWindowPresenter();
    shotName() = qEnvironmentVariable("TRO_NOTICES_SHOT", kind);
    Dialogs::setResponder(tellAndShow);
    announceWhenShown(kind);
    // "focus: <window class> <control>": where the keyboard goes now.
    QObject::connect(qApp, &QApplication::focusChanged, [](QWidget *, QWidget *now) {
        if (now)
            say(QStringLiteral("focus: %1 %2").arg(QLatin1String(now->window()->metaObject()->className()), now->objectName()));
    });
    CommandRegistry &registry = CommandRegistry::instance();
    if (kind == QLatin1String("Till")) {
        registry.run(QStringLiteral("frmPOS"));
    } else if (kind == QLatin1String("WorkOrder")) {
        InvoiceORequest r;
        r.pbRegim = kind;
        r.pbManufacture = true;
        registry.openEditor(r);
    } else {
        InvoiceRequest r;
        r.pbRegim = kind;
        registry.openEditor(r);
    }
    say(QStringLiteral("closed"));
    return 0;
}

// ---- the person at the X server -------------------------------------------------------

// The pauses a person makes between two keys or clicks, in turn (ms).
constexpr int kPauses[] = {20, 300, 80, 150, 40, 220, 60, 110, 30, 260};

// What a person does, one xdotool command at a time: "type" a text a key at
// a time, "key" a key, "click" or "double" a place the window told; or
// "see": waits until the window says a line that begins with the text (a
// window that opens and takes the keyboard) and the server shows the window
// titled `title` holding the keyboard, as a person looks before typing into
// a window that opens.
struct Step
{
    QString what;
    QString arg;
    QString title;
};

// The time one case may take, whatever the window does: past it the case
// fails and its window's process is ended. A case takes some 5 s on a quiet
// machine; the limit leaves room for a machine ten times as busy.
constexpr int kCaseLimitMs = 60000;

}

Q_DECLARE_METATYPE(noticesonx::Step)

using namespace noticesonx;

class TestRoadNoticesOnX : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase();
    void cleanupTestCase();
    void typedAtAPersonsPace_data();
    void typedAtAPersonsPace();

private:
    bool xdotool(const QStringList &arguments, int ms, QString *output = nullptr);
    bool seenOnTheServer(const QString &title, int ms);

    TestSupport::XDisplay m_x;
};

void TestRoadNoticesOnX::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is not installed (tools/install-deps installs it): the keys and clicks on the X server were not sent");
    if (!m_x.start())
        QSKIP(qPrintable(m_x.whyNot() + QStringLiteral("; the keys and clicks on the X server were not sent")));
}

void TestRoadNoticesOnX::cleanupTestCase()
{
    m_x.stop();
    SharedConnectionFixture::releaseAll();
}

// Runs xdotool for at most `ms` (it is ended after that); true when it ran
// and succeeded. `output` takes what it printed.
bool TestRoadNoticesOnX::xdotool(const QStringList &arguments, int ms, QString *output)
{
    QProcess p;
    p.setProcessEnvironment(m_x.environment());
    p.start(QStringLiteral("xdotool"), arguments);
    if (!p.waitForFinished(std::max(ms, 1))) {
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    if (output)
        *output = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Looks at the screen for at most `ms` until the window titled `title` is
// shown (xdotool search --sync waits for it to be mapped) and is the one the
// keyboard types into (the server's active window).
bool TestRoadNoticesOnX::seenOnTheServer(const QString &title, int ms)
{
    QElapsedTimer looked;
    looked.start();
    if (!xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                  QLatin1Char('^') + title + QLatin1Char('$')},
                 ms))
        return false;
    for (;;) {
        QString active;
        if (xdotool({QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")}, int(ms - looked.elapsed()), &active)
            && active == title)
            return true;
        if (looked.elapsed() >= ms)
            return false;
        QTest::qWait(50);
    }
}

void TestRoadNoticesOnX::typedAtAPersonsPace_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("negativeStock");
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QStringList>("warnings"); // the stock notices, in the order of the lines
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("stored");

    // Two lines: the short one, its quantity and price, F2, the next one.
    const auto lines = [](const QString &shortItem, const QString &quantity, const QString &nextItem, const QString &nextQuantity) {
        return QList<Step>{{"click", "item"}, {"type", shortItem}, {"key", "Tab"},  {"type", quantity},
                           {"key", "Tab"},    {"type", "4.5"},     {"key", "F2"},   {"type", nextItem},
                           {"key", "Tab"},    {"type", nextQuantity}, {"key", "Tab"}, {"key", "F9"},
                           {"see", "focus: QMessageBox", "Product is absent!"}, {"key", "Return"}};
    };
    const QList<Step> customer{{"click", "customer"}, {"type", "C0004"}, {"key", "Return"}};
    const QString noKits = QStringLiteral("TOOLKIT: We have only   0 units of this product");
    for (const char *kind : {"Invoice", "Estimate"}) {
        const QString table = Sales::kindInfo(QLatin1String(kind)).lineTable;
        const QString query = QStringLiteral("select ProductCode, Quantity, UnitPrice from %1 order by ProductCode").arg(table);
        QTest::addRow("%s", kind) << kind << "0" << customer + lines("TOOLKIT", "2", "GADGET", "3") << QStringList{noKits}
                                  << query << QStringList{"GADGET|3|12.35", "TOOLKIT|2|4.5"};
        QTest::addRow("%s, cut to the stock", kind)
            << kind << "1" << customer + lines("TOOLKIT", "2", "GADGET", "3") << QStringList{noKits} << query
            << QStringList{"GADGET|3|12.35", "TOOLKIT|0|4.5"};
    }
    // Both lines short: one box, each line named.
    QTest::newRow("Invoice, two short lines")
        << "Invoice" << "0" << customer + lines("TOOLKIT", "2", "GADGET", "12")
        << QStringList{noKits, QStringLiteral("GADGET: We have only   10 units of this product")}
        << QStringLiteral("select ProductCode, Quantity, UnitPrice from InvoiceDetail order by ProductCode")
        << QStringList{"GADGET|12|12.35", "TOOLKIT|2|4.5"};
    const QList<Step> assembly{{"click", "assembly"}, {"type", "WB-60"}, {"key", "Tab"}};
    const QString workOrderQuery = QStringLiteral("select ProductCode, Quantity from InvoiceDetail "
                                                  "where ProductCode in ('LEG','TOP') order by ProductCode");
    const QString fewLegs = QStringLiteral("LEG: We have only   8 units of this product");
    QTest::newRow("work order") << "WorkOrder" << "0" << assembly + lines("LEG", "9", "TOP", "1") << QStringList{fewLegs}
                                << workOrderQuery << QStringList{"LEG|9", "TOP|1"};
    QTest::newRow("work order, cut to the stock") << "WorkOrder" << "1" << assembly + lines("LEG", "9", "TOP", "1")
                                                  << QStringList{fewLegs} << workOrderQuery << QStringList{"LEG|8", "TOP|1"};
    // F2 right after the first line's quantity was entered with Return, the
    // grid's cell left current: a new line all the same.
    const QList<Step> afterReturn{{"click", "item"}, {"type", "TOP"}, {"key", "Tab"},    {"type", "1"},
                                  {"key", "Return"}, {"key", "F2"},   {"type", "LEG"},   {"key", "Tab"},
                                  {"type", "9"},     {"key", "Tab"},  {"key", "F9"},
                                  {"see", "focus: QMessageBox", "Product is absent!"},   {"key", "Return"}};
    QTest::newRow("work order, F2 after Return") << "WorkOrder" << "0" << assembly + afterReturn << QStringList{fewLegs}
                                                 << workOrderQuery << QStringList{"LEG|9", "TOP|1"};
    // The till: the bolt (two in stock) double clicked three times, the nut
    // twice; Alt+R for the receipt, Enter for the box, 20 paid and Enter.
    const QList<Step> till{{"double", "bolt"},
                           {"double", "bolt"},
                           {"double", "bolt"},
                           {"double", "nut"},
                           {"double", "nut"},
                           {"key", "alt+r"},
                           {"see", "focus: QMessageBox", "Product is absent!"},
                           {"key", "Return"},
                           {"see", "focus: frmTotalPOS txtPayment", "Total"},
                           {"type", "20"},
                           {"key", "Return"}};
    const QString tillQuery = QStringLiteral("select ProductCode, Quantity from InvoiceDetail order by ProductCode");
    const QString fewBolts = QStringLiteral("Bolt: We have only  2 units of this product");
    QTest::newRow("till") << "Till" << "0" << till << QStringList{fewBolts} << tillQuery << QStringList{"Bolt|3", "Nut|2"};
    QTest::newRow("till, cut to the stock") << "Till" << "1" << till << QStringList{fewBolts} << tillQuery
                                            << QStringList{"Bolt|2", "Nut|2"};
}

void TestRoadNoticesOnX::typedAtAPersonsPace()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, kind);
    QFETCH(QString, negativeStock);
    QFETCH(QList<Step>, steps);
    QFETCH(QStringList, warnings);
    QFETCH(QString, query);
    QFETCH(QStringList, stored);
    QVERIFY2(m_x.running(), "the X server or the window manager has ended");
    QDeadlineTimer limit(kCaseLimitMs);
    // What is left of the case's time, up to `most` ms.
    const auto left = [&limit](int most) { return int(std::clamp<qint64>(limit.remainingTime(), 0, most)); };
    TestSupport::ProgramDir dir;
    const bool till = kind == QLatin1String("Till");
    const bool workOrder = kind == QLatin1String("WorkOrder");
    const QStringList views = till ? QStringList{"Stock", "CustomerBalance", "PaymentDetaili", "InvPay", "PaymentDetailO2",
                                                 "ShippedOrder", "OrderSale0", "InvoiceDetailq", "OrderDetailq", "OrderSale",
                                                 "POrderPay", "ReceivPay", "VendorBalance"}
                                 : workOrder ? QStringList{"Stock", "OnOrder", "pAllocated", "InvPay"}
                                             : QStringList{"InvPay", "OrderSale", "OrderSale0", "ShippedOrder",
                                                           "CustomerBalance", "Stock"};
    SharedConnectionFixture fx(engine, viewsWithTheirSources(views));
    if (till)
        PosTests::loadPosRows(fx);
    else
        fx.script(QString::fromLatin1(workOrder ? benchRows : salesRows));
    modINI::WriteIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), QStringLiteral("CompanyForm"),
                          QStringLiteral("NegativeStock"), negativeStock);

    QProcess window;
    QProcessEnvironment env = m_x.environment();
    env.insert(QStringLiteral("TRO_NOTICES_WORKER"), kind);
    env.insert(QStringLiteral("TRO_NOTICES_CONN"), fx.db.connectionString());
    env.insert(QStringLiteral("TRO_NOTICES_SHOT"),
               QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-")));
    window.setProcessEnvironment(env);
    window.start(QCoreApplication::applicationFilePath(), TestSupport::testSelector());
    QVERIFY(window.waitForStarted(10000));
    QStringList said;
    QHash<QString, QPoint> places;
    // Reads what the window said until a line beginning with `awaited`
    // comes after the first `from` lines, or for `ms`; true when it came.
    const auto listen = [&](const QString &awaited, qsizetype from, int ms) {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            while (window.canReadLine()) {
                const QString line = QString::fromUtf8(window.readLine()).trimmed();
                said << line;
                const QStringList at = line.split(QLatin1Char(' '));
                if (at.size() == 4 && at[0] == QLatin1String("at"))
                    places.insert(at[1], QPoint(at[2].toInt(), at[3].toInt()));
            }
            for (qsizetype i = from; i < said.size(); ++i)
                if (said[i].startsWith(awaited))
                    return true;
            if (waited.elapsed() >= ms || window.state() != QProcess::Running)
                return false;
            window.waitForReadyRead(50);
        }
    };
    const auto output = [&] { return said.join(u'\n') + u'\n' + QString::fromUtf8(window.readAllStandardError()); };
    QVERIFY2(listen(QStringLiteral("ready"), 0, left(kCaseLimitMs)), qPrintable(output()));

    int pause = 0;
    qsizetype seenUpTo = 0;
    for (const Step &s : steps) {
        QVERIFY2(!limit.hasExpired(), qPrintable(QStringLiteral("the case took longer than %1 s; the window said:\n")
                                                     .arg(kCaseLimitMs / 1000)
                                                 + output()));
        QStringList commands;
        if (s.what == QLatin1String("see")) {
            // A person looks at the window that opens before typing into it:
            // the window says it has the keyboard, and the server shows it
            // holding the keyboard.
            QVERIFY2(listen(s.arg, seenUpTo, left(20000)),
                     qPrintable(QStringLiteral("not seen: ") + s.arg + QLatin1Char('\n') + output()));
            seenUpTo = said.size();
            QVERIFY2(seenOnTheServer(s.title, left(20000)),
                     qPrintable(QStringLiteral("no window \"") + s.title + QStringLiteral("\" holds the keyboard\n") + output()));
        } else if (s.what == QLatin1String("click") || s.what == QLatin1String("double")) {
            QVERIFY2(places.contains(s.arg), qPrintable(QStringLiteral("the window told no place of ") + s.arg));
            const QPoint p = places.value(s.arg);
            commands << QStringList{QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                                    QStringLiteral("click")};
            if (s.what == QLatin1String("double"))
                commands << QStringList{QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("80")};
            commands << QStringLiteral("1");
            QTest::qWait(kPauses[pause++ % int(std::size(kPauses))]);
            QVERIFY(xdotool(commands, left(10000)));
        } else if (s.what == QLatin1String("key")) {
            QTest::qWait(kPauses[pause++ % int(std::size(kPauses))]);
            QVERIFY(xdotool({QStringLiteral("key"), s.arg}, left(10000)));
        } else {
            for (const QChar c : s.arg) {
                QTest::qWait(kPauses[pause++ % int(std::size(kPauses))]);
                QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("0"), QString(c)}, left(10000)));
            }
        }
    }

    // What the save or the tender stored, once it has.
    while (fx.rows(query) != stored && !limit.hasExpired())
        QTest::qWait(100);
    QTest::qWait(300);
    window.kill();
    window.waitForFinished(5000);
    said << QString::fromUtf8(window.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(fx.rows(query) == stored, qPrintable(QStringLiteral("stored: ") + fx.rows(query).join(u' ')
                                                    + QStringLiteral("\nthe window said:\n") + output()));
    const QStringList boxes = said.filter(QRegularExpression(QStringLiteral("^box: ")));
    const QStringList notices = said.filter(QRegularExpression(QStringLiteral("^notice: ")));
    QCOMPARE(notices.value(0), QStringLiteral("notice: Product is absent!  ") + warnings.first());
    // The one box, before the save or the tender, and after the notice.
    QCOMPARE(boxes, QStringList{QStringLiteral("box: ") + warnings.join(u'|')});
    QVERIFY2(said.indexOf(notices.value(0)) < said.indexOf(boxes.value(0)), qPrintable(said.join(u'\n')));
}

namespace {

int noticesOnXMain(int argc, char **argv)
{
    const QString worker = qEnvironmentVariable("TRO_NOTICES_WORKER");
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    if (!worker.isEmpty()) {
        try {
            return runWorker(worker);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "error: %s\n", e.what());
            return 4;
        }
    }
    TestRoadNoticesOnX t;
    QTest::setMainSourcePath(__FILE__, QT_TESTCASE_BUILDDIR);
    return QTest::qExec(&t, argc, argv);
}

}

TRO_TEST_CUSTOM_MAIN(noticesOnXMain)

#include "tst_roadnoticesonx.moc"
