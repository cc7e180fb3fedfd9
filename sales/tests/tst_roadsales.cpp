// The sales road walked through the windows as a shop owner walks it: a
// customer's estimate typed into the editor, taken into a sales order and an
// invoice by every way the program offers (the editors' "From …" buttons with
// the document clicked in the picker or its number typed into Find, and the
// Sales Orders list's Convert), previewed, e-mailed without a mail server,
// paid one invoice at a time and two at once from the Invoices list, and a
// document deleted from its list; an invoice paid from the Payment window,
// then every output of it read back (pages, PDF, print, HTML page, e-mail).
// At each step the test reads what the user reads: the editor's boxes, the
// database rows and the printed page's texts.
#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "core/DocumentOutputs.h"
#include "core/EditorRequests.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "core/ui/Calendar.h"
#include "encoders/tests/PdfTestTools.h"
#include "database/schema/DatabaseFile.h"
#include "items/StockQuantities.h"
#include "mail/MailDispatch.h"
#include "mail/tests/MailTestServers.h"
#include "mail/ui/SMTPmail.h"
#include "mail/ui/MailCommands.h"
#include "lists/ListModel.h"
#include "lists/ui/Find.h"
#include "lists/ui/InvoiceList.h"
#include "lists/ui/InvoiceList1.h"
#include "payments/PaymentDocument.h"
#include "payments/ui/Payment.h"
#include "payments/ui/PaymentInv.h"
#include "payments/ui/PaymentsCommands.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ado/SlowCommandWait.h"
#include "platform/ui/CommandWaitBox.h"
#include "rendering/tests/PreviewPages.h"
#include "rendering/ui/PreviewCommands.h"
#include "rendering/ui/frmPreviewNew.h"
#include "sales/SalesKinds.h"
#include "templates/defaults/DefaultLayouts.h"
#include "sales/ui/Invoice.h"
#include "sales/ui/SalesCommands.h"
#include "sales/ui/SalesLineModel.h"
#include "testsupport/WindowShot.h"
#include "testsupport/RoadItemSteps.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"
#include "testsupport/ZipFixtures.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <libpq-fe.h>
#include <mutex>
#include <thread>

namespace roadsales {

using namespace Sales;

// The shop: one location, two taxable items, a sales tax of 7.5 %, the tax
// codes "Non" and "Tax", and a customer on "Tax" with ten of each item in stock.
const char *const shopRows = R"SQL(
INSERT INTO Company (CompanyName, BillingAddress1, SMTP) VALUES ('Harbour Tools','1 Quay Street','');
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company');
INSERT INTO SalesTaxCode (PKey, TaxCode, Description, Taxable) VALUES (1,'Non','Non-taxable',0),(2,'Tax','Taxable',1);
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, SalesPrice, YourCost, HoldSales)
  VALUES (1,'WIDGET','WIDGET','WIDGET','Brass widget',2,1,100.75,40,0),
         (2,'GADGET','GADGET','GADGET','Steel gadget',2,1,12.35,5,0),
         (3,'StateTax','StateTax','StateTax','State tax',10,0,7.5,0,0);
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName, Email, BillingAddress1, BillingCity, BillingPostalCode,
                      ShippAddress1, ShippCity, ShippPostalCode, SalesTaxCode, CurrKey)
  VALUES (4,'C0004','Tour Test Shop','Tour Test Shop','orders@tour-test.example','12 Harbour Road','Portsmouth','PO1 2AB',
          '12 Harbour Road','Portsmouth','PO1 2AB',2,1);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Status, Warehouse) VALUES (1,'R-1',0,'2026-01-02 00:00:00',0,1);
INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ProductCode, Description, ToDayReceiv, UnitPrice, Costs, ReceivPrice, Warehouse, Status, ItemType)
  VALUES ('R-1',1,'WIDGET','Brass widget',10,40,40,40,1,0,2),('R-1',2,'GADGET','Steel gadget',10,5,5,5,1,0,2);
)SQL";

// The lines of every document of the road: a widget at 100.75 and three
// gadgets at 12.35 make 137.80, 7.5 % tax on it 10.34 (10.335 rounded),
// total 148.14.
const QString kTax = QStringLiteral("10.34");
const QString kTotal = QStringLiteral("148.14");
constexpr int kTaxItem = 3;
constexpr int kCustomer = 4;
constexpr int taxBox = 16, totalBox = 17, balanceBox = 18, rateBox = 15;

QStringList roadViews(const QStringList &more = {})
{
    return viewsWithTheirSources(QStringList{QStringLiteral("InvPay"), QStringLiteral("InvPay2"), QStringLiteral("PaymentDetaili"),
                                             QStringLiteral("PaymentDetaili2"), QStringLiteral("PaymentDetailO"),
                                             QStringLiteral("PaymentDetailO2"), QStringLiteral("OrderSale"), QStringLiteral("OrderSale0"),
                                             QStringLiteral("ShippedOrder"), QStringLiteral("CustomerBalance"), QStringLiteral("Stock"),
                                             QStringLiteral("PaymentApply0"), QStringLiteral("InvoiceDetailq")}
                                 + more);
}

// Acts on modal windows as they open: each step waits for a window of its
// type, does what the user does there and is used up.
class ModalSteps
{
public:
    ModalSteps()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    template <typename W>
    void then(std::function<void(W *)> step)
    {
        m_steps.append({[](QWidget *w) { return qobject_cast<W *>(w) && w->isVisible(); },
                         [step](QWidget *w) { step(qobject_cast<W *>(w)); }});
    }
    bool done() const { return m_steps.isEmpty(); }

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (!m_steps.isEmpty() && m_steps.first().first(modal)) {
            // Taken off first: what the step opens is the next step's.
            // Run from the event loop, not from this timer: a timer does not
            // fire again while its own handler runs, and the step may open
            // the next window.
            const auto step = m_steps.takeFirst();
            m_waited = 0;
            QTimer::singleShot(0, modal, [step, modal] {
                step.second(modal);
                // A step that failed leaves no window waiting for a user.
                if (QTest::currentTestFailed() && modal->isVisible())
                    modal->close();
            });
        } else if (++m_waited > 500) {
            // A window nobody expected: closed, and the road fails.
            m_waited = 0;
            qWarning("unexpected window %s %s", modal->metaObject()->className(), qPrintable(modal->windowTitle()));
            QTest::qFail(qPrintable(QStringLiteral("unexpected window ") + modal->windowTitle()), __FILE__, __LINE__);
            modal->close();
        }
    }
    QTimer m_timer;
    QList<QPair<std::function<bool(QWidget *)>, std::function<void(QWidget *)>>> m_steps;
    int m_waited = 0;
};

// Answers the message boxes by their text and records every one.
class Boxes
{
public:
    Boxes()
    {
        Dialogs::setResponder([this](const Dialogs::Request &r) {
            asked << r.text;
            Dialogs::Answer a;
            a.result = r.buttons == Dialogs::OkOnly ? int(Dialogs::Ok) : int(Dialogs::No);
            for (const QString &yes : yesTo)
                if (r.text.contains(yes))
                    a.result = Dialogs::Yes;
            return a;
        });
    }
    ~Boxes() { Dialogs::setResponder({}); }
    QStringList yesTo;
    QStringList asked;
};

using RoadSteps::click;
using RoadSteps::clickCell;
using RoadSteps::typeCell;

// A tax item chosen from the tax combo's list with the mouse.
void chooseTax(QComboBox *combo, int itemKey)
{
    const int at = combo->findData(itemKey);
    QVERIFY(at >= 0);
    RoadSteps::chooseEntry(combo, combo->itemText(at));
}

// Makes a row of a list current with a click on it.
void clickRow(QTableView *list, int row)
{
    clickCell(list, row, 1);
    QCOMPARE(list->currentIndex().row(), row);
}

// A database file made from the template with the shop's customer and item,
// ten of which are in stock.
QString shopFile(const QString &path)
{
    QString error;
    if (!DatabaseFile::createFromTemplate(path, Module1::DatabasePassword(), &error))
        return error;
    return TestSupport::sqlite3(
        path, QStringLiteral(
                  "INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, "
                  "SalesPrice, YourCost, HoldSales) VALUES (1,'WIDGET','WIDGET','WIDGET','Brass widget',2,1,100.75,40,0);"
                  "INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName, SalesTaxCode, CurrKey) "
                  "VALUES (4,'C0004','Tour Test Shop','Tour Test Shop',2,1);"
                  "INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Status, Warehouse) "
                  "VALUES (1,'R-1',0,'2026-01-02 00:00:00',0,1);"
                  "INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ProductCode, Description, ToDayReceiv, UnitPrice, "
                  "Costs, ReceivPrice, Warehouse, Status, ItemType) VALUES ('R-1',1,'WIDGET','Brass widget',10,40,40,40,1,0,2);"));
}

// A table of notes that no window reads is added to the file, and one of its
// pages is overwritten with noise, as a failing disk leaves a file. The
// editors read the file as usual; a check of the whole file finds the damage.
QString damage(const QString &path)
{
    const QString fill = TestSupport::sqlite3(
        path, QStringLiteral("VACUUM;"
                             "CREATE TABLE Notes (K INTEGER PRIMARY KEY, Body TEXT);"
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150) "
                             "INSERT INTO Notes (Body) SELECT printf('%.3000c', 'a') FROM n;"
                             "SELECT page_count FROM pragma_page_count; SELECT page_size FROM pragma_page_size;"));
    const QStringList figures = fill.split(QLatin1Char('\n'));
    const int pages = figures.value(0).toInt(), pageSize = figures.value(1).toInt();
    if (figures.size() != 2 || pages < 100 || pageSize <= 0)
        return fill;
    // A page in the middle of the notes, which fill the end of the file.
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(qint64(pages - 40) * pageSize))
        return f.errorString();
    QByteArray noise(pageSize, '\0');
    for (int i = 0; i < pageSize; ++i)
        noise[i] = char((i * 131 + 7) & 0xff);
    f.write(noise);
    return {};
}

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

QString text(const Invoice &w, int box)
{
    return w.txtFields.value(box)->text();
}

QStringList files(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// What an HTML page reads as text: tags taken out, blanks collapsed.
QString htmlText(const QString &html)
{
    QString t = html;
    t.replace(QRegularExpression(QStringLiteral("<[^>]*>")), QStringLiteral(" "));
    t.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    return t.simplified();
}

// Whether a page's text shows `amount` right after `caption` (its colon
// optional), as a caption and its value read.
bool readsBeside(const QString &text, const QString &caption, const QString &amount)
{
    return text.contains(QRegularExpression(QRegularExpression::escape(caption) + QStringLiteral(":? ")
                                            + QRegularExpression::escape(amount) + QStringLiteral("( |$)")));
}

// The HTML pages attached to a message, through Python's own MIME parser.
QString attachedPages(const QByteArray &message, const QString &folder)
{
    const QString file = folder + QStringLiteral("/message.eml");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    out.write(message);
    out.close();
    QProcess python;
    python.start(MailTest::python(), {QStringLiteral("-c"),
                                      QStringLiteral("import email,sys\n"
                                                     "m=email.message_from_binary_file(open(sys.argv[1],'rb'))\n"
                                                     "for p in m.walk():\n"
                                                     "  if p.get_filename():\n"
                                                     "    sys.stdout.write(p.get_payload(decode=True).decode('utf-8','replace'))\n"),
                                      file});
    if (!python.waitForFinished(30000))
        return {};
    return QString::fromUtf8(python.readAllStandardOutput());
}

// The invoice layout of the road: the default one with the paid amount and
// the balance due under the total, as a shop owner adds them in the designer.
QString layoutWithBalance()
{
    return ModuleSQL::DefaultInvoiceLayout()
        + QStringLiteral("picFooter,label,21,1370,6552,240,1296,-2147483643,0,bold,norm,Arial,8,Paid,,0,data,norm,0\r\n"
                         "picFooter,field,32,1370,8136,240,1632,-2147483643,0,norm,norm,Arial,8,Paid,pPaidAmount,1,"
                         "DecimalExt,norm,0\r\n"
                         "picFooter,label,22,1620,6552,240,1296,-2147483643,0,bold,norm,Arial,8,Balance Due,,0,data,norm,0\r\n"
                         "picFooter,field,33,1620,8136,240,1632,-2147483643,0,norm,norm,Arial,8,Balance Due,aBalanceDue,1,"
                         "DecimalExt,norm,0\r\n");
}

// A new invoice typed into the editor as the shop's user does: the customer
// by its number, one widget.
void typeWidgetInvoice(Invoice &w)
{
    w.pbRegim = QStringLiteral("Invoice");
    QVERIFY(w.Form_Load());
    w.show();
    w.activateWindow();
    RoadSteps::typeBox(w.txtCustomNomer, QStringLiteral("C0004"), Qt::Key_Return);
    typeCell(w.grdDataGrid, 0, LineCol::ProductCode, QStringLiteral("WIDGET"));
    typeCell(w.grdDataGrid, 0, LineCol::Quantity, QStringLiteral("1"));
}

// Another workstation in the middle of a save that does not end (its program
// or its server process stopped): a connection of its own, on a thread of its
// own, takes a lock in a transaction and keeps it until it is told to let
// go, or at the latest after `mostMs`, so that a save that waits for it ends
// all the same.
class LockHolder
{
public:
    LockHolder(const QString &connString, std::function<void(ado::Connection &)> take, int mostMs)
    {
        m_thread = std::thread([this, connString, take, mostMs] {
            auto c = ado::Connection::create();
            try {
                c->Open(connString);
                c->BeginTrans();
                take(*c);
            } catch (const ado::Error &e) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_error = e.description();
            }
            std::unique_lock<std::mutex> lock(m_mutex);
            m_taken = true;
            m_changed.notify_all();
            m_changed.wait_for(lock, std::chrono::milliseconds(mostMs), [this] { return m_release; });
            lock.unlock();
            c->Close(); // the transaction ends with the connection
        });
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_taken; });
    }
    ~LockHolder() { release(); }
    // What went wrong taking the lock ("" when it is held).
    QString error() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_error;
    }
    // Lets go of the lock; returns once the other transaction has ended.
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_release = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_taken = false, m_release = false;
    QString m_error;
    std::thread m_thread;
};

class TestRoadSales : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
        registerSalesCommands(CommandRegistry::instance(), AppContext::current());
        registerPaymentsCommands(CommandRegistry::instance(), AppContext::current());
        Rendering::registerRenderingCommands(CommandRegistry::instance(), AppContext::current());
        registerListsCommands(CommandRegistry::instance(), AppContext::current());
        registerMailCommands(CommandRegistry::instance(), AppContext::current());
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init()
    {
        Module1::CurrentSession.reset();
        Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
        Module1::CompanySMTP.clear();
    }

    void estimateOrderInvoiceThroughTheEditors();
    void convertOnTheListThenPayOneAndTwo();
    void deletedFromTheListGivesBackStockAndBalance();
    void paidFromThePaymentWindowOnEveryOutput_data();
    void paidFromThePaymentWindowOnEveryOutput();
    void printedDateKeepsItsYear();
    void editMenuItemsFollowTheirButtons_data();
    void editMenuItemsFollowTheirButtons();
    void damagedFileSaidOnceAndEverySaveRefused();
    void cancelOnFrozenServerThenSaveAgain_data();
    void cancelOnFrozenServerThenSaveAgain();
    void invoiceSellsFromTheSourcesLocation_data();
    void invoiceSellsFromTheSourcesLocation();
    void oneStepInvoiceBuildsTheKitWhereItSells();
    void saveBehindAnotherWorkstationsLock_data();
    void saveBehindAnotherWorkstationsLock();

private:
    // A new document of the kind typed in: the customer by its number, two
    // lines, the tax item; saved. Returns its key.
    int typeDocument(const QString &kind, SharedConnectionFixture &fx);
    void checkStoredMoney(SharedConnectionFixture &fx, const QString &table, int key, const QString &what);
    void checkScreenMoney(const Invoice &w, const QString &what, const QString &balance);
};

int TestRoadSales::typeDocument(const QString &kind, SharedConnectionFixture &fx)
{
    Invoice w;
    w.pbRegim = kind;
    if (!w.Form_Load())
        return 0;
    w.show();
    w.activateWindow();
    RoadSteps::typeBox(w.txtCustomNomer, QStringLiteral("C0004"), Qt::Key_Return);
    // The customer's tax code shows at once, not "<Add new>".
    [&] { QCOMPARE(w.cmbTaxCustomer->currentText(), QStringLiteral("Tax")); }();
    if (QTest::currentTestFailed())
        return 0;
    typeCell(w.grdDataGrid, 0, LineCol::ProductCode, QStringLiteral("WIDGET"));
    typeCell(w.grdDataGrid, 0, LineCol::Quantity, QStringLiteral("1"));
    QTest::keyClick(RoadSteps::focused(&w), Qt::Key_F2);
    typeCell(w.grdDataGrid, 1, LineCol::ProductCode, QStringLiteral("GADGET"));
    typeCell(w.grdDataGrid, 1, LineCol::Quantity, QStringLiteral("3"));
    if (QTest::currentTestFailed())
        return 0;
    chooseTax(w.cmbTax[1], kTaxItem);
    [&] {
        QCOMPARE(text(w, rateBox), QStringLiteral("7.5"));
        QCOMPARE(text(w, taxBox), kTax);
        QCOMPARE(text(w, totalBox), kTotal);
        if (kind != QLatin1String("Estimate"))
            QCOMPARE(text(w, balanceBox), kTotal);
    }();
    click(w.cmdUpdate);
    if (w.doc.changed)
        return 0;
    const int key = w.pbInvKey;
    const QString table = kindInfo(kind).headerTable;
    checkStoredMoney(fx, table, key, kind);
    [&] { QCOMPARE(fx.scalar(QStringLiteral("select TaxCodeCust from %1 where InvKey=?").arg(table), {key}).toInt(), 2); }();
    return key;
}

void TestRoadSales::checkStoredMoney(SharedConnectionFixture &fx, const QString &table, int key, const QString &what)
{
    const QStringList got = fx.rows(QStringLiteral("select TaxCode, TaxRate, Tax, Total from %1 where InvKey=%2").arg(table).arg(key));
    QVERIFY2(got.size() == 1, qPrintable(what));
    const QStringList v = got.first().split(QLatin1Char('|'));
    QCOMPARE(v.value(0).toInt(), kTaxItem);
    QCOMPARE(v.value(1).toDouble(), 7.5);
    QCOMPARE(QString::number(v.value(2).toDouble(), 'f', 2), kTax);
    QCOMPARE(QString::number(v.value(3).toDouble(), 'f', 2), kTotal);
}

void TestRoadSales::checkScreenMoney(const Invoice &w, const QString &what, const QString &balance)
{
    QVERIFY2(w.cmbTax[1]->currentData().toInt() == kTaxItem, qPrintable(what + QStringLiteral(": tax item")));
    QCOMPARE(text(w, rateBox), QStringLiteral("7.5"));
    QCOMPARE(text(w, taxBox), kTax);
    QCOMPARE(text(w, totalBox), kTotal);
    if (!balance.isEmpty())
        QCOMPARE(text(w, balanceBox), balance);
}

// Estimate typed in; a sales order made "From Estimate" with the estimate
// clicked in the picker; an invoice made from the order with its number
// typed into the picker's Find; the invoice previewed and e-mailed with no
// mail server set.
void TestRoadSales::estimateOrderInvoiceThroughTheEditors()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadViews());
    fx.script(QString::fromLatin1(shopRows));
    Boxes boxes;
    ModalSteps unexpectedWindows; // closes any window the road did not expect
    boxes.yesTo << QStringLiteral("Are you sure you want to add records from");

    const int estimate = typeDocument(QStringLiteral("Estimate"), fx);
    QVERIFY(estimate > 0);
    const QString estimateNumber = fx.scalar(QStringLiteral("select InvNomer from Estimate where InvKey=?"), {estimate}).toString();

    // The sales order: "From Estimate", the estimate's row clicked, Select.
    int order = 0;
    {
        Invoice w;
        w.pbRegim = QStringLiteral("Order");
        QVERIFY(w.Form_Load());
        w.show();
        ModalSteps steps;
        steps.then<InvoiceList>([&](InvoiceList *pick) {
            for (int row = 0; row < pick->model()->rowCount(); ++row)
                if (pick->model()->value(row, QStringLiteral("InvNomer")).toString() == estimateNumber)
                    clickRow(pick->DataGrid1, row);
            click(pick->button(QStringLiteral("cmdSelect")));
        });
        click(w.cmdEstimate);
        QVERIFY(steps.done());
        QVERIFY2(boxes.asked.contains(QStringLiteral("Are you sure you want to add records from Estimate?")),
                 qPrintable(boxes.asked.join(QLatin1Char('|'))));
        QCOMPARE(w.txtCustomNomer->text().isEmpty(), false);
        QCOMPARE(w.cmbTaxCustomer->currentText(), QStringLiteral("Tax"));
        checkScreenMoney(w, QStringLiteral("order from estimate"), QString());
        // The tax item picked again changes nothing; total and balance agree.
        chooseTax(w.cmbTax[1], kTaxItem);
        checkScreenMoney(w, QStringLiteral("order, tax picked again"), QString());
        click(w.cmdUpdate);
        QVERIFY(!w.doc.changed);
        order = w.pbInvKey;
        checkStoredMoney(fx, QStringLiteral("SOrder"), order, QStringLiteral("order"));
    }
    const QString orderNumber = fx.scalar(QStringLiteral("select InvNomer from SOrder where InvKey=?"), {order}).toString();

    // The invoice: the sales-order button, the order's number typed into
    // the picker's Find, Select.
    int invoice = 0;
    {
        Invoice w;
        w.pbRegim = QStringLiteral("Invoice");
        QVERIFY(w.Form_Load());
        w.show();
        ModalSteps steps;
        steps.then<InvoiceList>([](InvoiceList *pick) { click(pick->button(QStringLiteral("cmdFind"))); });
        steps.then<Find>([&](Find *find) {
            RoadSteps::typeInto(find->txtFind, orderNumber);
            click(find->cmdFind);
        });
        steps.then<InvoiceList>([&](InvoiceList *pick) {
            QCOMPARE(pick->model()->value(pick->currentRow(), QStringLiteral("InvNomer")).toString(), orderNumber);
            click(pick->button(QStringLiteral("cmdSelect")));
        });
        click(w.cmdSOrder);
        QVERIFY(steps.done());
        checkScreenMoney(w, QStringLiteral("invoice from order"), kTotal);
        chooseTax(w.cmbTax[1], kTaxItem);
        checkScreenMoney(w, QStringLiteral("invoice, tax picked again"), kTotal);
        QCOMPARE(text(w, 22), orderNumber);
        click(w.cmdUpdate);
        QVERIFY(!w.doc.changed);
        invoice = w.pbInvKey;
        checkStoredMoney(fx, QStringLiteral("Invoice"), invoice, QStringLiteral("invoice"));
        QCOMPARE(fx.scalar(QStringLiteral("select BalanceDue from Invoice where InvKey=?"), {invoice}).toDouble(), 148.14);
        checkScreenMoney(w, QStringLiteral("invoice saved"), kTotal);

        // Preview: the printed page shows the tax and the total.
        QStringList printed;
        ModalSteps preview;
        preview.then<Rendering::frmPreviewNew>([&printed](Rendering::frmPreviewNew *p) {
            printed = PreviewPages::texts(*p);
            p->close();
        });
        QVERIFY(w.cmdPreview->isEnabled());
        click(w.cmdPreview);
        QVERIFY(preview.done());
        QVERIFY2(printed.contains(kTax) && printed.contains(kTotal), qPrintable(printed.join(QLatin1Char('|'))));

        // E-mail with no mail server: the user is told, and nothing is written.
        const QStringList before = files(dir.path());
        boxes.asked.clear();
        click(w.cmdEmail);
        QCOMPARE(boxes.asked, QStringList{QStringLiteral("Note the SMTP in settings of the  your Company")});
        QCOMPARE(files(dir.path()), before);
        const QString pageFile = DocumentOutput::mailPageFile(QStringLiteral("Invoice"));
        QVERIFY2(!QFileInfo::exists(pageFile), qPrintable(pageFile + QStringLiteral(" was written")));
        // The unchanged invoice closes without a question.
        boxes.asked.clear();
        QVERIFY(w.close());
        QCOMPARE(boxes.asked, QStringList());
    }
}

// Two sales orders typed in; the Sales Orders list converts the first with
// Convert; the invoice reads as an editor-made one. One invoice paid in part
// from its editor, then both invoices paid at once from the Invoices list:
// each gets its open balance and the customer owes nothing.
void TestRoadSales::convertOnTheListThenPayOneAndTwo()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadViews());
    fx.script(QString::fromLatin1(shopRows));
    Boxes boxes;
    ModalSteps unexpectedWindows; // closes any window the road did not expect
    boxes.yesTo << QStringLiteral("Are you sure you want to add records from")
                << QStringLiteral("Do you want to create new invoices from selected sales orders?")
                << QStringLiteral("Do you want to create new payments for selected invoices?");
    const int first = typeDocument(QStringLiteral("Order"), fx);
    QVERIFY(first > 0);
    const int second = typeDocument(QStringLiteral("Order"), fx);
    QVERIFY(second > 0);

    // Convert on the Sales Orders list, the first order current.
    int listed = 0;
    {
        InvoiceList1 list;
        list.regim = QStringLiteral("Order");
        QVERIFY(list.Form_Load());
        list.show();
        for (int row = 0; row < list.model()->rowCount(); ++row)
            if (list.model()->value(row, QStringLiteral("InvKey")).toInt() == first)
                clickRow(list.DataGrid1, row);
        click(list.button(QStringLiteral("cmdInvoice")));
        listed = fx.scalar(QStringLiteral("select max(InvKey) from Invoice where OrdKey=?"), {first}).toInt();
        QVERIFY2(listed > 0, qPrintable(boxes.asked.join(QLatin1Char('|'))));
    }
    const QStringList header = fx.rows(QStringLiteral("select Customer, TaxCode, TaxRate, Tax, Total, BalanceDue from Invoice "
                                                      "where InvKey=%1").arg(listed));
    QCOMPARE(header.value(0).split(QLatin1Char('|')).value(0).toInt(), kCustomer);
    checkStoredMoney(fx, QStringLiteral("Invoice"), listed, QStringLiteral("invoice of the list"));
    // Due on its own date or later, never before it.
    QVERIFY(fx.scalar(QStringLiteral("select DateRequired from Invoice where InvKey=?"), {listed}).toDate()
            >= fx.scalar(QStringLiteral("select Date from Invoice where InvKey=?"), {listed}).toDate());

    // The second order becomes an invoice in the editor ("From" the order).
    int made = 0;
    QString customerBox;
    {
        Invoice w;
        w.pbRegim = QStringLiteral("Invoice");
        QVERIFY(w.Form_Load());
        w.show();
        ModalSteps steps;
        steps.then<InvoiceList>([&](InvoiceList *pick) {
            for (int row = 0; row < pick->model()->rowCount(); ++row)
                if (pick->model()->value(row, QStringLiteral("InvKey")).toInt() == second)
                    clickRow(pick->DataGrid1, row);
            click(pick->button(QStringLiteral("cmdSelect")));
        });
        click(w.cmdSOrder);
        QVERIFY(steps.done());
        click(w.cmdUpdate);
        QVERIFY(!w.doc.changed);
        made = w.pbInvKey;
        customerBox = w.txtCustomNomer->text();
    }

    // The list's invoice opened: it reads as the editor's, and is paid in
    // part (50.00) through "Paid Amount" › New.
    {
        Invoice w;
        w.pbRegim = QStringLiteral("Invoice");
        w.pbInvKey = listed;
        w.pbNew = false;
        QVERIFY(w.Form_Load());
        w.show();
        QCOMPARE(w.txtCustomNomer->text(), customerBox);
        checkScreenMoney(w, QStringLiteral("invoice of the list opened"), kTotal);
        ModalSteps steps;
        steps.then<PaymentInv>([](PaymentInv *payments) { click(payments->cmdNew); });
        steps.then<Payment>([](Payment *pay) {
            QCOMPARE(pay->doc.lineCount(), 1);
            typeCell(pay->grdDataGrid, 0, Payments::PayCol::PaidAmount, QStringLiteral("50"));
            QTest::keyClick(RoadSteps::focused(pay), Qt::Key_F9);
            QVERIFY(!pay->cmdUpdate->isEnabled());
            pay->close();
        });
        steps.then<PaymentInv>([](PaymentInv *payments) { payments->close(); });
        click(w.cmdPaid);
        QVERIFY(steps.done());
        QCOMPARE(w.txtPaid->text(), QStringLiteral("50.00"));
        QCOMPARE(text(w, balanceBox), QStringLiteral("98.14"));
        // Saved, unchanged and paid: it closes without a question.
        boxes.asked.clear();
        QVERIFY(w.close());
        QCOMPARE(boxes.asked, QStringList());
    }
    {
        // Opened again: still no question on closing.
        Invoice w;
        w.pbRegim = QStringLiteral("Invoice");
        w.pbInvKey = listed;
        w.pbNew = false;
        QVERIFY(w.Form_Load());
        w.show();
        w.activateWindow();
        QCoreApplication::processEvents();
        QCOMPARE(text(w, balanceBox), QStringLiteral("98.14"));
        boxes.asked.clear();
        QTest::keyClick(RoadSteps::focused(&w), Qt::Key_Escape);
        QCOMPARE(boxes.asked, QStringList());
        QVERIFY(!w.isVisible());
    }

    // Both invoices selected in the Invoices list and paid with Convert.
    {
        InvoiceList1 list;
        list.regim = QStringLiteral("Invoice");
        QVERIFY(list.Form_Load());
        list.show();
        for (int row = 0; row < list.model()->rowCount(); ++row) {
            const int key = list.model()->value(row, QStringLiteral("InvKey")).toInt();
            if (key == listed || key == made) {
                clickRow(list.DataGrid1, row);
                click(list.button(QStringLiteral("cmdSelect")));
            }
        }
        QCOMPARE(list.selectedRows().size(), 2);
        boxes.asked.clear();
        click(list.button(QStringLiteral("cmdInvoice")));
        QVERIFY2(boxes.asked.contains(QStringLiteral("Created 2 payments")), qPrintable(boxes.asked.join(QLatin1Char('|'))));
        for (int row = 0; row < list.model()->rowCount(); ++row)
            QCOMPARE(Module1::NzDouble(list.model()->value(row, QStringLiteral("BalanceDue"))), 0.0);
    }
    // Each got its open balance: 98.14 for the one paid in part.
    auto paid = [&fx](int key) {
        QStringList amounts;
        for (const QString &r : fx.rows(QStringLiteral("select PaidAmount from PaymentDetail where InvKey=%1 order by PaidAmount").arg(key)))
            amounts << QString::number(r.toDouble(), 'f', 2);
        return amounts.join(QLatin1Char(' '));
    };
    QCOMPARE(paid(listed), QStringLiteral("50.00 98.14"));
    QCOMPARE(paid(made), QStringLiteral("148.14"));
    QCOMPARE(fx.scalar(QStringLiteral("select BalanceDue from CustomerBalance where CustomerKey=?"), {kCustomer}).toDouble(), 0.0);
}

// An invoice typed in takes its items from stock and puts its total on the
// customer's balance; deleted from the Invoices list, both come back.
void TestRoadSales::deletedFromTheListGivesBackStockAndBalance()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadViews());
    fx.script(QString::fromLatin1(shopRows));
    Boxes boxes;
    ModalSteps unexpectedWindows; // closes any window the road did not expect
    boxes.yesTo << QStringLiteral("Are you sure");
    QCOMPARE(Module1::StockOnHand(1), 10.0);
    const int invoice = typeDocument(QStringLiteral("Invoice"), fx);
    QVERIFY(invoice > 0);
    QCOMPARE(Module1::StockOnHand(1), 9.0);
    QCOMPARE(Module1::StockOnHand(2), 7.0);
    QCOMPARE(fx.scalar(QStringLiteral("select BalanceDue from CustomerBalance where CustomerKey=?"), {kCustomer}).toDouble(), 148.14);

    InvoiceList1 list;
    list.regim = QStringLiteral("Invoice");
    QVERIFY(list.Form_Load());
    list.show();
    QCOMPARE(list.model()->rowCount(), 1);
    clickRow(list.DataGrid1, 0);
    boxes.asked.clear();
    click(list.button(QStringLiteral("cmdDelete")));
    QVERIFY2(!boxes.asked.isEmpty(), "Delete asks before it deletes");
    QCOMPARE(list.model()->rowCount(), 0);
    QCOMPARE(fx.count(QStringLiteral("Invoice")), 0);
    QCOMPARE(fx.count(QStringLiteral("InvoiceDetail")), 0);
    QCOMPARE(Module1::StockOnHand(1), 10.0);
    QCOMPARE(Module1::StockOnHand(2), 10.0);
    QCOMPARE(Module1::NzDouble(fx.scalar(QStringLiteral("select BalanceDue from CustomerBalance where CustomerKey=?"), {kCustomer})),
             0.0);
}

void TestRoadSales::paidFromThePaymentWindowOnEveryOutput_data()
{
    QTest::addColumn<QString>("typed"); // typed over the applied amount; "" keeps the open balance
    QTest::addColumn<QString>("paid");
    QTest::addColumn<QString>("balance");
    QTest::newRow("part payment") << "50" << "50.00" << "98.14";
    QTest::newRow("full payment") << "" << kTotal << "0.00";
}

// Customer Payments › New › "Invoice list, F4" › the invoice › Select ›
// Save › Print: the receipt shows each value by its caption. The invoice's
// editor shows what is still owed, and so does every output of it: the
// template page (screen, PDF), the fixed page (screen, PDF, print, HTML page,
// e-mail), the editor's HTML page and its e-mail.
void TestRoadSales::paidFromThePaymentWindowOnEveryOutput()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, typed);
    QFETCH(QString, paid);
    QFETCH(QString, balance);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadViews());
    fx.script(QString::fromLatin1(shopRows));
    const bool mail = MailTest::hasAiosmtpd();
    MailTest::AioSmtpServer server;
    if (mail) {
        QVERIFY(server.start({}));
        Module1::CompanyName = QStringLiteral("Harbour Tools");
        Module1::CompanySMTP = QStringLiteral("127.0.0.1");
        Module1::CompanyEmail = QStringLiteral("shop@harbour.example");
        MailDispatch::MailOptions options;
        options.Port = QString::number(server.port);
        MailDispatch::writeMailOptions(options);
    }
    const int invoice = typeDocument(QStringLiteral("Invoice"), fx);
    QVERIFY(invoice > 0);
    const QString number = fx.scalar(QStringLiteral("select InvNomer from Invoice where InvKey=?"), {invoice}).toString();
    fx.exec(QStringLiteral("update Template set TemplatePrint=? where FormName='Invoice'"), {layoutWithBalance()});

    RoadSteps::Answers answers;
    answers.byText.insert(QStringLiteral("1 document is sent in"), Dialogs::Ok);
    ModalSteps unexpectedWindows; // closes any window the road did not expect
    // Every printed page goes to a PDF file, as the print dialog would send it.
    const QString printed = dir.file(QStringLiteral("printed.pdf"));
    const PreviewPages::PrintsToPdf printer(printed);
    const TestSupport::DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString receipt = dir.file(QStringLiteral("receipt.pdf"));
    QStringList receiptBesides, receiptRows;
    QString paymentNumber;
    {
        InvoiceList1 payments;
        payments.regim = QStringLiteral("Payment");
        QVERIFY(payments.Form_Load());
        payments.show();
        ModalSteps steps;
        steps.then<Payment>([&](Payment *pay) {
            QTest::mouseClick(pay->cmdProduct, Qt::LeftButton);
            QCOMPARE(pay->doc.lineCount(), 1);
            QCOMPARE(RoadSteps::cell(pay->grdDataGrid, 0, Payments::PayCol::PaidAmount), kTotal);
            if (!typed.isEmpty())
                typeCell(pay->grdDataGrid, 0, Payments::PayCol::PaidAmount, typed);
            QTest::mouseClick(pay->cmdUpdate, Qt::LeftButton);
            QVERIFY(!pay->cmdUpdate->isEnabled());
            paymentNumber = pay->doc.headerText(QStringLiteral("PaymentNomer"));
            // The receipt, on its default layout.
            QTest::mouseClick(pay->cmdPrint, Qt::LeftButton);
            QTest::mouseClick(pay->cmdClose, Qt::LeftButton);
        });
        steps.then<InvoiceList>([&](InvoiceList *pick) {
            const int row = RoadSteps::rowShowing(pick->model(), number);
            QVERIFY(row >= 0);
            RoadSteps::clickCell(pick->DataGrid1, row, 1);
            QTest::mouseClick(pick->button(QStringLiteral("cmdSelect")), Qt::LeftButton);
        });
        steps.then<Rendering::frmPreviewNew>([&](Rendering::frmPreviewNew *p) {
            for (const char *caption : {"Payment No.", "Customer:", "Paid Amount", "Applied Total"})
                receiptBesides << PreviewPages::valueBeside(*p, QLatin1String(caption));
            receiptRows = PreviewPages::rowsUnder(*p, {QStringLiteral("Document No."), QStringLiteral("Date"),
                                                       QStringLiteral("Balance Due"), QStringLiteral("Applied Amount"),
                                                       QStringLiteral("Notes")});
            answers.files << receipt;
            QTest::mouseClick(p->cmdPdf, Qt::LeftButton);
            QTest::mouseClick(p->cmdClose, Qt::LeftButton);
        });
        QTest::mouseClick(payments.button(QStringLiteral("cmdNew")), Qt::LeftButton);
        QVERIFY(steps.done());
    }
    QCOMPARE(QString::number(fx.scalar(QStringLiteral("select sum(PaidAmount) from PaymentDetail where InvKey=?"), {invoice})
                                 .toDouble(), 'f', 2),
             paid);
    // The receipt: each value beside its caption, the invoice's row under
    // the headings, on the page and in its PDF.
    const QString invoiceDate = QLocale().toString(
        fx.scalar(QStringLiteral("select Date from Invoice where InvKey=?"), {invoice}).toDate(), QLocale::ShortFormat);
    const QStringList wantedRow{QStringLiteral("Invoice %1|%2|%3|%4|").arg(number, invoiceDate, kTotal, paid)};
    QCOMPARE(receiptBesides, (QStringList{paymentNumber, QStringLiteral("Tour Test Shop"), paid, paid}));
    // The invoice's row first; the footer's texts stand below it.
    QCOMPARE(receiptRows.mid(0, 1), wantedRow);
    bool tool = false;
    const QList<PdfTest::Word> receiptWords = PdfTest::pdfWords(receipt, &tool);
    if (tool) {
        QCOMPARE(PdfTest::wordBeside(receiptWords, QStringLiteral("Paid Amount")), paid);
        QCOMPARE(PdfTest::wordBeside(receiptWords, QStringLiteral("Applied Total")), paid);
        QCOMPARE(PdfTest::rowsUnder(receiptWords, {QStringLiteral("Document No."), QStringLiteral("Date"),
                                                   QStringLiteral("Balance Due"), QStringLiteral("Applied Amount"),
                                                   QStringLiteral("Notes")})
                     .mid(0, 1),
                 wantedRow);
    }

    QStringList failures;
    const auto check = [&](const QString &what, const QString &paidShown, const QString &balanceShown) {
        if (paidShown != paid || balanceShown != balance)
            failures << QStringLiteral("%1: paid \"%2\", balance \"%3\"").arg(what, paidShown, balanceShown);
    };
    const auto checkPdf = [&](const QString &what, const QString &file, const QString &paidCaption,
                              const QString &balanceCaption) {
        bool found = false;
        const QList<PdfTest::Word> words = PdfTest::pdfWords(file, &found);
        if (!found)
            return;
        check(what, PdfTest::wordBeside(words, paidCaption), PdfTest::wordBeside(words, balanceCaption));
    };
    const auto checkHtml = [&](const QString &what, const QString &html, const QString &paidCaption,
                               const QString &balanceCaption) {
        const QString text = htmlText(html);
        if (!readsBeside(text, paidCaption, paid) || !readsBeside(text, balanceCaption, balance))
            failures << what + QStringLiteral(": ") + text;
    };

    Invoice w;
    w.pbRegim = QStringLiteral("Invoice");
    w.pbInvKey = invoice;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.show();
    RoadSteps::activate(&w);
    QCOMPARE(w.txtPaid->text(), paid);
    QCOMPARE(text(w, balanceBox), balance);

    // Print: the invoice's own layout, on screen and as a PDF (not printed:
    // a print run would save the invoice).
    {
        const QString pdf = dir.file(QStringLiteral("template.pdf"));
        ModalSteps preview;
        preview.then<Rendering::frmPreviewNew>([&](Rendering::frmPreviewNew *p) {
            check(QStringLiteral("template page"), PreviewPages::valueBeside(*p, QStringLiteral("Paid")),
                  PreviewPages::valueBeside(*p, QStringLiteral("Balance Due")));
            answers.files << pdf;
            QTest::mouseClick(p->cmdPdf, Qt::LeftButton);
            QTest::mouseClick(p->cmdClose, Qt::LeftButton);
        });
        QTest::mouseClick(w.cmdPrint, Qt::LeftButton);
        QVERIFY(preview.done());
        checkPdf(QStringLiteral("template PDF"), pdf, QStringLiteral("Paid"), QStringLiteral("Balance Due"));
    }

    // Preview: the fixed page on screen, as a PDF, printed, as an HTML page
    // and e-mailed.
    {
        const QString pdf = dir.file(QStringLiteral("fixed.pdf"));
        const QString html = dir.file(QStringLiteral("fixed.htm"));
        ModalSteps preview;
        preview.then<Rendering::frmPreviewNew>([&](Rendering::frmPreviewNew *p) {
            check(QStringLiteral("fixed page"), PreviewPages::valueBeside(*p, QStringLiteral("Paid Amount:")),
                  PreviewPages::valueBeside(*p, QStringLiteral("Balance Due")));
            answers.files << pdf << html;
            QTest::mouseClick(p->cmdPdf, Qt::LeftButton);
            QTest::mouseClick(p->cmdPrint, Qt::LeftButton);
            QTest::mouseClick(p->cmdExport, Qt::LeftButton);
            if (mail)
                QTest::mouseClick(p->cmdEmail, Qt::LeftButton);
            QTest::mouseClick(p->cmdClose, Qt::LeftButton);
        });
        if (mail)
            preview.then<SMTPmail>([](SMTPmail *send) { QTest::mouseClick(send->cmdSend, Qt::LeftButton); });
        QTest::mouseClick(w.cmdPreview, Qt::LeftButton);
        QVERIFY(preview.done());
        checkPdf(QStringLiteral("fixed PDF"), pdf, QStringLiteral("Paid Amount:"), QStringLiteral("Balance Due"));
        checkPdf(QStringLiteral("fixed page printed"), printed, QStringLiteral("Paid Amount:"), QStringLiteral("Balance Due"));
        QFile page(html);
        QVERIFY(page.open(QIODevice::ReadOnly));
        checkHtml(QStringLiteral("fixed HTML page"), QString::fromUtf8(page.readAll()), QStringLiteral("Paid Amount"),
                  QStringLiteral("Balance Due"));
        if (mail)
            checkHtml(QStringLiteral("fixed page e-mailed"), attachedPages(server.message(1), dir.path()),
                      QStringLiteral("Paid Amount"), QStringLiteral("Balance Due"));
    }

    // The editor's HTML page (File › Save as HTML) and its e-mail (F11).
    {
        const QString html = dir.file(QStringLiteral("invoice.htm"));
        answers.files << html;
        QVERIFY(w.mnuSaveAsHtml && w.mnuSaveAsHtml->isEnabled());
        w.mnuSaveAsHtml->trigger();
        QFile page(html);
        QVERIFY2(page.open(QIODevice::ReadOnly), qPrintable(answers.unexpected.join(QLatin1Char('|'))));
        checkHtml(QStringLiteral("HTML page"), QString::fromUtf8(page.readAll()), QStringLiteral("Paid Amount"),
                  QStringLiteral("Balance Due"));
        if (mail) {
            ModalSteps send;
            send.then<SMTPmail>([](SMTPmail *d) { QTest::mouseClick(d->cmdSend, Qt::LeftButton); });
            QTest::keyClick(&w, Qt::Key_F11);
            QVERIFY(send.done());
            checkHtml(QStringLiteral("e-mailed page"), attachedPages(server.message(2), dir.path()),
                      QStringLiteral("Paid Amount"), QStringLiteral("Balance Due"));
        }
    }

    // Print again, now on the printer.
    {
        QFile::remove(printed);
        ModalSteps preview;
        preview.then<Rendering::frmPreviewNew>([&](Rendering::frmPreviewNew *p) {
            QTest::mouseClick(p->cmdPrint, Qt::LeftButton);
            QTest::mouseClick(p->cmdClose, Qt::LeftButton);
        });
        QTest::mouseClick(w.cmdPrint, Qt::LeftButton);
        QVERIFY(preview.done());
        checkPdf(QStringLiteral("template page printed"), printed, QStringLiteral("Paid"), QStringLiteral("Balance Due"));
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(QLatin1Char('|'))));
    QCOMPARE(answers.asked.filter(QStringLiteral("1 document is sent in")).size(), mail ? 2 : 0);
    QCOMPARE(text(w, balanceBox), balance);
}

// An invoice dated on the calendar to a date whose long form is long
// (Wednesday, September 23, 2026), then printed: the date stands whole on one
// line of the page and of the PDF, its year included.
void TestRoadSales::printedDateKeepsItsYear()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    const TestSupport::DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    SharedConnectionFixture fx(engine, roadViews());
    fx.script(QString::fromLatin1(shopRows));
    const int invoice = typeDocument(QStringLiteral("Invoice"), fx);
    QVERIFY(invoice > 0);
    RoadSteps::Answers answers;
    ModalSteps unexpectedWindows; // closes any window the road did not expect
    const QDate dated(2026, 9, 23);
    const QString longDate = QLocale().toString(dated, QLocale::LongFormat);

    Invoice w;
    w.pbRegim = QStringLiteral("Invoice");
    w.pbInvKey = invoice;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.show();
    RoadSteps::activate(&w);
    // A key typed in the date box opens the calendar; the month is paged to
    // and the day walked to with the keys, then Enter.
    {
        ModalSteps calendar;
        calendar.then<Calendar>([&](Calendar *c) {
            const QDate shown = c->MonthView1->selectedDate();
            const int months = (dated.year() - shown.year()) * 12 + dated.month() - shown.month();
            for (int i = 0; i < std::abs(months); ++i)
                QTest::keyClick(RoadSteps::focused(c), months > 0 ? Qt::Key_PageDown : Qt::Key_PageUp);
            const int days = dated.day() - c->MonthView1->selectedDate().day();
            for (int i = 0; i < std::abs(days); ++i)
                QTest::keyClick(RoadSteps::focused(c), days > 0 ? Qt::Key_Right : Qt::Key_Left);
            QCOMPARE(c->MonthView1->selectedDate(), dated);
            QTest::keyClick(RoadSteps::focused(c), Qt::Key_Return);
        });
        QTest::mouseClick(w.txtFields.value(3), Qt::LeftButton);
        QTest::keyClick(w.txtFields.value(3), Qt::Key_2);
        QVERIFY(calendar.done());
    }
    // Saved and printed with the keys (F9, F3), as the buttons name them.
    QTest::keyClick(RoadSteps::focused(&w), Qt::Key_F9);
    QVERIFY(!w.doc.changed);
    QCOMPARE(fx.scalar(QStringLiteral("select Date from Invoice where InvKey=?"), {invoice}).toDate(), dated);

    const QString pdf = dir.file(QStringLiteral("dated.pdf"));
    QStringList printed;
    ModalSteps preview;
    preview.then<Rendering::frmPreviewNew>([&](Rendering::frmPreviewNew *p) {
        printed = PreviewPages::texts(*p);
        answers.files << pdf;
        QTest::mouseClick(p->cmdPdf, Qt::LeftButton);
        QTest::mouseClick(p->cmdClose, Qt::LeftButton);
    });
    QTest::keyClick(RoadSteps::focused(&w), Qt::Key_F3);
    QVERIFY2(preview.done(), qPrintable(answers.asked.join(QLatin1Char('|'))));
    QVERIFY2(printed.contains(longDate), qPrintable(printed.join(QLatin1Char('|'))));
    bool tool = false;
    const QList<PdfTest::Word> words = PdfTest::pdfWords(pdf, &tool);
    if (!tool)
        QSKIP("pdftotext is not installed");
    QVERIFY2(PdfTest::findPhrase(words, longDate) >= 0, qPrintable(longDate + QStringLiteral(" is not whole on one line")));
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(QLatin1Char('|'))));
}

// The Edit menu's items run what their buttons run: while the button cannot
// act (Paid Amount after an unsaved edit, the sales-order button hidden by
// the screen template) the item is disabled too, as the user sees when the
// menu opens.
void TestRoadSales::editMenuItemsFollowTheirButtons_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("item");
    QTest::newRow("Payment under the Invoice after an unsaved edit") << "Invoice" << "Payment under the Invoice";
    QTest::newRow("Corresponding Sale Order, its button hidden by the screen template")
        << "Estimate" << "Corresponding Sale Order";
}

void TestRoadSales::editMenuItemsFollowTheirButtons()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, kind);
    QFETCH(QString, item);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadViews());
    fx.script(QString::fromLatin1(shopRows));
    const bool estimate = kind == QLatin1String("Estimate");
    // The estimate's screen template leaves out the sales order number and
    // its button, and shows the grid columns the road types into.
    if (estimate)
        fx.exec(QStringLiteral("INSERT INTO Template (PKey, FormName, TemplateName, TemplatePrint, TemplateScreen, Inactive) "
                               "VALUES (61,'Estimate','No order','',?,0)"),
                {QStringLiteral("scrHead,check,8,0,Sales Order No.\r\nscrHead,check,26,1,Item\r\n"
                                "scrHead,check,29,1,Quantity\r\nscrHead,check,31,1,Amount\r\n")});
    Boxes boxes;
    ModalSteps unexpectedWindows; // closes any window the road did not expect
    const int key = typeDocument(kind, fx);
    QVERIFY(key > 0);

    Invoice w;
    w.pbRegim = kind;
    w.pbInvKey = key;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.show();
    RoadSteps::activate(&w);
    QPushButton *button = estimate ? w.cmdSOrder : w.cmdPaid;
    if (estimate) {
        QVERIFY(!button->isVisible());
    } else {
        // An edit not saved yet: the paid amount waits for the save.
        QVERIFY(button->isEnabled());
        RoadSteps::typeBox(w.txtFields[9], QStringLiteral("Call first"), Qt::Key_Tab);
        QVERIFY(w.doc.changed);
        QVERIFY(!button->isEnabled());
    }
    QAction *a = RoadSteps::openMenu(&w, QStringLiteral("Edit"), item);
    QVERIFY(a);
    const bool enabled = a->isEnabled();
    RoadSteps::closeMenus();
    QVERIFY2(!enabled, qPrintable(item + QStringLiteral(" is enabled while its button cannot act")));
}

void TestRoadSales::cancelOnFrozenServerThenSaveAgain_data()
{
    QTest::addColumn<QString>("frozenAt"); // the statement of the save on which the server freezes
    QTest::addColumn<bool>("released");    // the server goes on a second into the next save
    QTest::addColumn<QString>("cancelled"); // the save's message after the Cancel
    QTest::newRow("number check, stays frozen")
        << "select InvKey, InvNomer from Invoice where InvNomer = ?" << false
        << "The command was cancelled.\r\nServer database";
    QTest::newRow("commit, released during the next save")
        << "COMMIT" << true
        << "The command was cancelled while the server was storing it, and the connection to the server was closed: it "
           "is not known whether it was stored. Open the document again to see what was stored.\r\nServer database";
}

// The server process of the editor's connection stops (SIGSTOP) on a
// statement of the save, the wait box comes up, and the user presses its
// Cancel: the save ends in its own message. Saved again at once, the invoice
// is stored once: the next save neither waits for the stopped process nor
// finds its half-done save stored when the process goes on (the program has
// ended that session from its new connection).
void TestRoadSales::cancelOnFrozenServerThenSaveAgain()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, frozenAt);
    QFETCH(bool, released);
    QFETCH(QString, cancelled);
    if (engine != QLatin1String("postgres"))
        QSKIP("a server matter");
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadViews());
    fx.script(QString::fromLatin1(shopRows));
    // The editor works on a connection of its own, opened as the program
    // opens it, and opened again after the Cancel.
    Module1::mConn.reset();
    Module1::ConnString = fx.db.connectionString();
    QVERIFY(Module1::CheckmConn());
    const pid_t server = PQbackendPID(Module1::mConn->pgHandle());
    if (::kill(server, 0) != 0)
        QSKIP("the server's process cannot be stopped from here (a local server and root are needed)");
    CommandWaitBox waitBox;
    ado::setSlowCommandWait(&waitBox);
    Boxes boxes;
    ModalSteps steps;
    std::thread goOn;
    std::atomic<bool> stopped{false};
    const auto cleanup = qScopeGuard([&] {
        if (goOn.joinable())
            goOn.join();
        if (stopped)
            ::kill(server, SIGCONT);
        ado::setSlowCommandWait(nullptr);
        Module1::mConn.reset();
        Module1::ConnString.clear();
    });
    {
        Invoice w;
        typeWidgetInvoice(w);
        QVERIFY(!QTest::currentTestFailed());
        const QString number = w.txtFields[1]->text();

        // The server stops on the statement; the user presses Cancel in the
        // wait box as soon as it shows.
        // (A server's commit carries the releases of the savepoints before it.)
        Module1::mConn->setStatementLog([&](const QString &sql) {
            if (!stopped && (sql.startsWith(frozenAt) || sql.endsWith(QStringLiteral("; ") + frozenAt)))
                stopped = ::kill(server, SIGSTOP) == 0;
        });
        steps.then<QProgressDialog>([](QProgressDialog *box) { box->findChild<QPushButton *>()->click(); });
        w.cmdUpdate->click();
        QVERIFY(stopped);
        QVERIFY(steps.done());
        QCOMPARE(boxes.asked, QStringList{cancelled});
        QVERIFY(w.doc.changed);

        // Saved again: the server's stopped process goes on a second later,
        // or stays stopped.
        boxes.asked.clear();
        if (released)
            goOn = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::seconds(1));
                if (::kill(server, SIGCONT) == 0)
                    stopped = false;
            });
        QElapsedTimer clock;
        clock.start();
        w.cmdUpdate->click();
        const qint64 waited = clock.elapsed();
        QVERIFY2(!w.doc.changed, qPrintable(boxes.asked.join(QStringLiteral(" | "))));
        QVERIFY2(waited < (released ? 4000 : 3000), qPrintable(QStringLiteral("the next save took %1 ms").arg(waited)));
        QCOMPARE(boxes.asked, QStringList());
        QCOMPARE(w.txtFields[1]->text(), number);
    }
    // The invoice is stored once, under the number it showed.
    QCOMPARE(fx.rows(QStringLiteral("select InvNomer from Invoice where Customer = %1").arg(kCustomer)).size(), 1);
    QCOMPARE(fx.scalar(QStringLiteral("select count(*) from InvoiceDetail where ProductCode = 'WIDGET'")).toInt(), 1);
}

void TestRoadSales::saveBehindAnotherWorkstationsLock_data()
{
    QTest::addColumn<bool>("stored"); // the invoice was saved before, and is saved again changed
    QTest::newRow("new invoice, its number series held") << false;
    QTest::newRow("stored invoice, its rows held") << true;
}

// Another workstation stops in the middle of a save and keeps what it locked:
// the number series of new invoices, or the rows of a stored one (on a
// database file, the file's write lock). The invoice saved from the editor,
// on a connection opened as the program opens it with a lock limit of two
// seconds in Kestrova.ini, stops within that limit with one message that
// another workstation holds the document or its number series, stores
// nothing, and is saved by the next click once the other workstation has
// let go.
void TestRoadSales::saveBehindAnotherWorkstationsLock()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, stored);
    TestSupport::ProgramDir dir;
    QVERIFY(modINI::WriteIniValue(dir.file(QStringLiteral("Kestrova.ini")), QStringLiteral("InventoryMain"),
                                  QStringLiteral("LockTimeout"), QStringLiteral("2")));
    SharedConnectionFixture fx(engine, roadViews());
    fx.script(QString::fromLatin1(shopRows));
    Module1::mConn.reset();
    Module1::ConnString = fx.db.connectionString();
    QVERIFY(Module1::CheckmConn());
    Boxes boxes;
    ModalSteps unexpectedWindows;
    const auto cleanup = qScopeGuard([] {
        Module1::mConn.reset();
        Module1::ConnString.clear();
    });
    const QString refused =
        fx.isServer() ? QStringLiteral("Another workstation is holding this document or its number series and did not "
                                       "let go of it within 2 seconds, so nothing was saved. Try again in a "
                                       "moment.\r\nServer database")
                      : QStringLiteral("Another workstation is saving into this database file and did not finish within 2 "
                                       "seconds, so nothing was saved. Try again in a moment.\r\nDatabase file");
    const QString lines = QStringLiteral("select InvNomer, Quantity from InvoiceDetail order by InvDetKey");
    const QString headers = QStringLiteral("select InvNomer, Total from Invoice order by InvKey");
    {
        Invoice w;
        typeWidgetInvoice(w);
        QVERIFY(!QTest::currentTestFailed());
        int key = 0;
        if (stored) {
            click(w.cmdUpdate);
            QVERIFY2(!w.doc.changed, qPrintable(boxes.asked.join(QStringLiteral(" | "))));
            key = w.pbInvKey;
            typeCell(w.grdDataGrid, 0, LineCol::Quantity, QStringLiteral("2"));
            QVERIFY(w.doc.changed);
        }
        const QStringList before = fx.rows(headers) + fx.rows(lines);
        {
            LockHolder other(
                fx.db.connectionString(),
                [&](ado::Connection &c) {
                    if (c.engine() != ado::Engine::PostgreSQL)
                        return; // the transaction holds the file's write lock
                    if (stored)
                        c.Execute(QStringLiteral("update Invoice set Total = Total where InvKey = ?"), {key});
                    else
                        c.lockNumberSeries(QStringLiteral("Invoice"));
                },
                10000);
            QCOMPARE(other.error(), QString());
            QElapsedTimer clock;
            clock.start();
            click(w.cmdUpdate);
            const qint64 waited = clock.elapsed();
            QCOMPARE(boxes.asked, QStringList{refused});
            QVERIFY(w.doc.changed);
            QVERIFY2(waited < 8000, qPrintable(QStringLiteral("the save took %1 ms").arg(waited)));
            QCOMPARE(fx.rows(headers) + fx.rows(lines), before);
        }
        // The other workstation has let go: the same click saves.
        boxes.asked.clear();
        click(w.cmdUpdate);
        QVERIFY2(!w.doc.changed, qPrintable(boxes.asked.join(QStringLiteral(" | "))));
        QCOMPARE(boxes.asked, QStringList());
    }
    QCOMPARE(fx.rows(QStringLiteral("select Quantity from InvoiceDetail where ProductCode = 'WIDGET'")),
             QStringList{stored ? QStringLiteral("2") : QStringLiteral("1")});
    QCOMPARE(fx.count(QStringLiteral("Invoice")), 1);
}

// A shop's database file whose disk damaged a page: the invoice typed into
// the editor is saved three times. The damage is said once, in the run's
// one damage message; each save is refused in one message that says the
// file is damaged and nothing was saved, although each refused save makes
// the program connect again. The file is never written to.
void TestRoadSales::invoiceSellsFromTheSourcesLocation_data()
{
    QTest::addColumn<QString>("source");      // what the invoice is made from
    QTest::addColumn<QString>("chosen");      // the invoice's location chosen first ("" none)
    QTest::addColumn<QStringList>("onHand");  // the widget per location afterwards
    QTest::newRow("sales order at Back Room") << "Order" << QString() << QStringList{"Back Room|7", "_Company|10"};
    QTest::newRow("item receipt at Back Room") << "Receipt" << QString() << QStringList{"_Company|10"};
    QTest::newRow("sales order, the invoice's location chosen")
        << "Order" << "_Company" << QStringList{"Back Room|10", "_Company|7"};
}

// Ten widgets at each location. A sales order typed at "Back Room" for 3
// widgets, or the receipt of 10 widgets at Back Room, taken into a new
// invoice ("Sales Order No" button or "From Receiving", the document clicked
// in the picker, Yes); the invoice shows Back Room as its location and,
// saved, sells the widgets from there, as the item editor's On Hand shows.
// A location the user chose on the invoice before stays.
void TestRoadSales::invoiceSellsFromTheSourcesLocation()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, source);
    QFETCH(QString, chosen);
    QFETCH(QStringList, onHand);
    TestSupport::ProgramDir dir;
    // The receipts' picker lists what was paid on them; the item editor
    // shows what is on order and allocated.
    SharedConnectionFixture fx(
        engine, roadViews({QStringLiteral("ReceivPay"), QStringLiteral("OnOrder"), QStringLiteral("pAllocated")}));
    fx.script(QString::fromLatin1(shopRows));
    fx.script(QStringLiteral(R"SQL(
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (2,'Back Room','Back Room');
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Status, Warehouse) VALUES (2,'R-2',0,'2026-01-03 00:00:00',0,2);
INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ProductCode, Description, ToDayReceiv, UnitPrice, Costs, ReceivPrice, Warehouse, Status, ItemType)
  VALUES ('R-2',1,'WIDGET','Brass widget',10,40,40,40,2,0,2);
)SQL"));
    RoadSteps::Answers answers;
    answers.byText.insert(QStringLiteral("Are you sure you want to add records from"), Dialogs::Yes);
    auto sorted = [](QStringList l) {
        l.sort();
        return l;
    };
    QCOMPARE(sorted(RoadSteps::onHandPerLocation(1)), (QStringList{QStringLiteral("Back Room|10"), QStringLiteral("_Company|10")}));

    // The sales order, typed at Back Room.
    QString number = QStringLiteral("R-2");
    if (source == QLatin1String("Order")) {
        InvoiceRequest order;
        order.pbRegim = QStringLiteral("Order");
        DocumentRequest::Saved saved;
        order.saved = &saved;
        QVERIFY(RoadSteps::inModal<Invoice>([&] { CommandRegistry::instance().openEditor(order); }, [&](Invoice *w) {
            RoadSteps::typeBox(w->txtCustomNomer, QStringLiteral("C0004"), Qt::Key_Tab);
            RoadSteps::chooseEntry(w->cmbWarehouse, QStringLiteral("Back Room"));
            typeCell(w->grdDataGrid, 0, LineCol::ProductCode, QStringLiteral("WIDGET"));
            typeCell(w->grdDataGrid, 0, LineCol::Quantity, QStringLiteral("3"));
            click(w->cmdUpdate);
            RoadSteps::settle();
            QVERIFY2(!w->doc.changed, qPrintable(answers.asked.join(u'|')));
        }));
        QVERIFY(saved.key > 0);
        number = saved.number;
        QCOMPARE(fx.rows(QStringLiteral("select h.Warehouse, d.Warehouse, d.Quantity from SOrder h join OrderDetail d "
                                        "on d.InvNomer = h.InvNomer")),
                 QStringList{QStringLiteral("2|2|3")});
    }

    // The invoice made from it.
    InvoiceRequest invoice;
    invoice.pbRegim = QStringLiteral("Invoice");
    QVERIFY(RoadSteps::inModal<Invoice>([&] { CommandRegistry::instance().openEditor(invoice); }, [&](Invoice *w) {
        QCOMPARE(w->cmbWarehouse->currentText(), QStringLiteral("_Company"));
        if (source == QLatin1String("Receipt"))
            RoadSteps::typeBox(w->txtCustomNomer, QStringLiteral("C0004"), Qt::Key_Tab);
        if (!chosen.isEmpty())
            RoadSteps::chooseEntry(w->cmbWarehouse, chosen);
        bool picked = false;
        RoadSteps::whenShown<InvoiceList>([&](InvoiceList *pick) {
            const int row = RoadSteps::rowShowing(pick->DataGrid1->model(), number);
            QVERIFY2(row >= 0, qPrintable(number + QStringLiteral(" is not listed")));
            clickRow(pick->DataGrid1, row);
            click(pick->button(QStringLiteral("cmdSelect")));
            picked = true;
        });
        click(source == QLatin1String("Order") ? w->cmdSOrder : w->cmdReceiving);
        RoadSteps::settle();
        QVERIFY(picked);
        QCOMPARE(w->cmbWarehouse->currentText(), chosen.isEmpty() ? QStringLiteral("Back Room") : chosen);
        QCOMPARE(RoadSteps::cell(w->grdDataGrid, 0, LineCol::ProductCode), QStringLiteral("WIDGET"));
        click(w->cmdUpdate);
        RoadSteps::settle();
        QVERIFY2(!w->doc.changed, qPrintable(answers.asked.join(u'|')));
    }));
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(u'|')));
    const QString soldFrom = chosen.isEmpty() ? QStringLiteral("2|2") : QStringLiteral("1|1");
    QCOMPARE(fx.rows(QStringLiteral("select h.Warehouse, d.Warehouse from Invoice h join InvoiceDetail d on d.InvNomer = h.InvNomer")),
             QStringList{soldFrom});
    QCOMPARE(sorted(RoadSteps::onHandPerLocation(1)), onHand);
}

// A tool kit of one widget and two gadgets; ten widgets and ten gadgets at
// each location. A sales order typed at "Back Room" for 2 kits; on the Sales
// Orders list its row clicked, Select, Convert, and Yes to the work orders
// for the assemblies: the kits are built at Back Room from the widgets and
// gadgets there and sold from there, as the item editor's On Hand shows;
// _Company keeps its stock.
void TestRoadSales::oneStepInvoiceBuildsTheKitWhereItSells()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadViews({QStringLiteral("OnOrder"), QStringLiteral("pAllocated")}));
    fx.script(QString::fromLatin1(shopRows));
    fx.script(QStringLiteral(R"SQL(
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (2,'Back Room','Back Room');
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, SalesPrice, YourCost, HoldSales)
  VALUES (5,'TOOLKIT','TOOLKIT','TOOLKIT','Tool kit',12,1,150,65,0);
INSERT INTO ProductSet (ProductGroup, Component, Quantity) VALUES (5,1,1),(5,2,2);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Status, Warehouse) VALUES (2,'R-2',0,'2026-01-03 00:00:00',0,2);
INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ProductCode, Description, ToDayReceiv, UnitPrice, Costs, ReceivPrice, Warehouse, Status, ItemType)
  VALUES ('R-2',1,'WIDGET','Brass widget',10,40,40,40,2,0,2),('R-2',2,'GADGET','Steel gadget',10,5,5,5,2,0,2);
)SQL"));
    RoadSteps::Answers answers;
    answers.byText.insert(QStringLiteral("Do you want to create new invoices from selected sales orders?"), Dialogs::Yes);
    answers.byText.insert(QStringLiteral("Do you want to create Work Orders for all assemblies?"), Dialogs::Yes);
    answers.byText.insert(QStringLiteral("Do you want to create Payments for all invoices?"), Dialogs::No);
    answers.byText.insert(QStringLiteral("Do you want to print all these invoices?"), Dialogs::No);
    // The order's stock warning: no kit is on hand yet.
    answers.byText.insert(QStringLiteral("We have only   0 units of this product"), Dialogs::Ok);
    auto sorted = [](QStringList l) {
        l.sort();
        return l;
    };
    const QStringList everywhere{QStringLiteral("Back Room|10"), QStringLiteral("_Company|10")};
    QCOMPARE(sorted(RoadSteps::onHandPerLocation(1)), everywhere);
    QCOMPARE(sorted(RoadSteps::onHandPerLocation(2)), everywhere);

    // The sales order, typed at Back Room.
    InvoiceRequest order;
    order.pbRegim = QStringLiteral("Order");
    DocumentRequest::Saved saved;
    order.saved = &saved;
    QVERIFY(RoadSteps::inModal<Invoice>([&] { CommandRegistry::instance().openEditor(order); }, [&](Invoice *w) {
        RoadSteps::typeBox(w->txtCustomNomer, QStringLiteral("C0004"), Qt::Key_Tab);
        RoadSteps::chooseEntry(w->cmbWarehouse, QStringLiteral("Back Room"));
        typeCell(w->grdDataGrid, 0, LineCol::ProductCode, QStringLiteral("TOOLKIT"));
        typeCell(w->grdDataGrid, 0, LineCol::Quantity, QStringLiteral("2"));
        click(w->cmdUpdate);
        RoadSteps::settle();
        QVERIFY2(!w->doc.changed, qPrintable(answers.asked.join(u'|')));
    }));
    QVERIFY(saved.key > 0);
    QCOMPARE(fx.rows(QStringLiteral("select h.Warehouse, d.ProductCode, d.Warehouse, d.Quantity from SOrder h join OrderDetail d "
                                    "on d.InvNomer = h.InvNomer")),
             QStringList{QStringLiteral("2|TOOLKIT|2|2")});

    // The Sales Orders list: the order's row clicked, Select, Convert.
    {
        InvoiceList1 list;
        list.regim = QStringLiteral("Order");
        QVERIFY(list.Form_Load());
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        RoadSteps::activate(&list);
        const int row = RoadSteps::rowShowing(list.DataGrid1->model(), saved.number);
        QVERIFY2(row >= 0, qPrintable(saved.number + QStringLiteral(" is not listed")));
        clickRow(list.DataGrid1, row);
        click(list.button(QStringLiteral("cmdSelect")));
        QCOMPARE(list.selectedRows().size(), 1);
        click(list.button(QStringLiteral("cmdInvoice")));
        RoadSteps::settle();
    }
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(u'|')));
    QVERIFY2(answers.asked.contains(
                 QStringLiteral("You have assemblies in sales order. Do you want to create Work Orders for all assemblies?")),
             qPrintable(answers.asked.join(u'|')));
    QCOMPARE(fx.rows(QStringLiteral("select h.Warehouse, d.ProductCode, d.Warehouse, d.Quantity from Invoice h join InvoiceDetail d "
                                    "on d.InvNomer = h.InvNomer where h.TxnType = 0")),
             QStringList{QStringLiteral("2|TOOLKIT|2|2")});
    QCOMPARE(fx.scalar(QStringLiteral("select count(*) from Invoice where TxnType = 2")).toInt(), 1);

    // Stock per location as the item editor shows it: two kits built and
    // sold at Back Room, from one widget and two gadgets each there.
    QCOMPARE(RoadSteps::onHandPerLocation(5).join(u' '), QString()); // none anywhere
    QCOMPARE(sorted(RoadSteps::onHandPerLocation(1)), (QStringList{QStringLiteral("Back Room|8"), QStringLiteral("_Company|10")}));
    QCOMPARE(sorted(RoadSteps::onHandPerLocation(2)), (QStringList{QStringLiteral("Back Room|6"), QStringLiteral("_Company|10")}));
}

void TestRoadSales::damagedFileSaidOnceAndEverySaveRefused()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("a database file matter");
    TestSupport::ProgramDir dir;
    const QString path = dir.file(QStringLiteral("Invent.idb"));
    QCOMPARE(shopFile(path), QString());
    Module1::ConnString = Module1::BuildConnectionString(QStringLiteral("1"), path, {}, {}, {});
    Module1::mConn.reset();
    Boxes boxes;
    ModalSteps unexpectedWindows;
    {
        // The editor once, while the file is sound (it stores its layout).
        Invoice first;
        first.pbRegim = QStringLiteral("Invoice");
        QVERIFY(first.Form_Load());
    }
    Module1::mConn->Close();
    Module1::mConn.reset();
    QCOMPARE(damage(path), QString());
    const QByteArray before = fileHash(path);
    {
        Invoice w;
        typeWidgetInvoice(w);
        QVERIFY2(!QTest::currentTestFailed(), qPrintable(boxes.asked.join(QStringLiteral(" | "))));
        const QString refused = QStringLiteral("The database file \"%1\" is damaged (").arg(path);
        for (int save = 1; save <= 3; ++save) {
            const qsizetype shown = boxes.asked.size();
            w.cmdUpdate->click();
            QVERIFY(w.doc.changed);
            QStringList refusals;
            for (qsizetype i = shown; i < boxes.asked.size(); ++i)
                if (boxes.asked[i].startsWith(refused)
                    && boxes.asked[i].contains(QLatin1String("so nothing was saved")))
                    refusals << boxes.asked[i];
            QVERIFY2(refusals.size() == 1, qPrintable(QStringLiteral("save %1: %2").arg(save).arg(
                                                   boxes.asked.mid(shown).join(QStringLiteral(" | ")))));
        }
        const QStringList damage = boxes.asked.filter(QStringLiteral("Lists and documents can still be read"));
        QVERIFY2(damage.size() == 1, qPrintable(boxes.asked.join(QStringLiteral(" | "))));
        QVERIFY2(damage.first().startsWith(QStringLiteral("The database file \"%1\" is damaged").arg(path)),
                 qPrintable(damage.first()));
        QVERIFY2(boxes.asked.size() == 4, qPrintable(boxes.asked.join(QStringLiteral("\n---\n"))));
    }
    Module1::mConn.reset();
    Module1::ConnString.clear();
    QCOMPARE(fileHash(path), before);
    QCOMPARE(TestSupport::sqlite3(path, QStringLiteral("select count(*) from Invoice")), QStringLiteral("0"));
}

}

TRO_TEST_MAIN(roadsales::TestRoadSales)
#include "tst_roadsales.moc"
