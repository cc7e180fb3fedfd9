// The document editors that share the sales editor's shape (purchase order,
// item receipt, work order, transfer, payment), walked as the sales road
// walks the sales kinds: a new document typed and saved, then a command
// clicked at once (Preview, Print, E-mail or Close, each where the window
// offers it, by its button or else its File menu); and a stored document
// opened from its list by a double click, its header gone through with Tab
// and the editor closed. A saved or opened document is unchanged: each
// command answers the first click, and nothing asks on closing.
#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "core/EditorRequests.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "items/ui/ItemsCommands.h"
#include "lists/ui/InvoiceList.h"
#include "lists/ui/InvoiceList1.h"
#include "mail/ui/MailCommands.h"
#include "masterdata/ui/MasterDataCommands.h"
#include "payments/PaymentDocument.h"
#include "payments/ui/Payment.h"
#include "payments/ui/PaymentsCommands.h"
#include "platform/Dialogs.h"
#include "purchasing/POrderDocument.h"
#include "purchasing/ui/POrder.h"
#include "purchasing/ui/PurchasingCommands.h"
#include "purchasing/ui/Receiver.h"
#include "purchasing/ui/ReceiverLineModel.h"
#include "rendering/tests/PreviewPages.h"
#include "rendering/ui/PreviewCommands.h"
#include "testsupport/OtherWorkstation.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"
#include "testsupport/WindowShot.h"
#include "templates/ui/frmScreenOptions.h"
#include "workorders/WorkOrderDocument.h"
#include "workorders/ui/InvoiceO.h"
#include "workorders/ui/WorkOrdersCommands.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <functional>

namespace roadeditorsaved {

using namespace RoadSteps;

// Locations Main and Back; a vendor; planks, bench legs and a work bench
// made of four legs, ten legs at Main; a customer with an open invoice; the
// last payment number.
const char *const shopRows = R"SQL(
INSERT INTO Warehouse (WarehouseName, FullName) VALUES ('Main','Main'),('Back','Back');
INSERT INTO Status (StatusCode, StatusName) VALUES (0,'Approved'),(1,'Waiting'),(2,'Cancel');
INSERT INTO Currencies (CurrCode, ExchangeRate) VALUES ('USD',1);
INSERT INTO Company (CompanyName, SMTP) VALUES ('Harbour Tools','');
INSERT INTO Vendor (VendorNomer, FullName, CompanyName) VALUES ('Timber Co','Timber Co','Timber Company Ltd');
INSERT INTO Customer (CustomNomer, FullName, CompanyName, CurrKey) VALUES ('C-1','Quay Cafe','Quay Cafe Ltd',1);
INSERT INTO Product (ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, SalesPrice, ListPrice, YourCost, HoldSales)
  VALUES ('PLANK','PLANK','PLANK','Plank',2,1,9,4.5,4.5,0),('LEG','LEG','LEG','Bench leg',2,1,20,10,10,0),
         ('WB-60','WB-60','WB-60','Work bench',12,1,249,40,40,0);
INSERT INTO ProductSet (ProductGroup, Component, Quantity)
  SELECT g.ProductKey, c.ProductKey, 4 FROM Product g, Product c WHERE g.FullName='WB-60' AND c.FullName='LEG';
INSERT INTO Receiver (ReceiverNomer, TxnType, Date, Status, Warehouse, CurrKey, ExchangeRate)
  VALUES ('R-1',0,'2024-03-01 00:00:00',0,1,1,1);
INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ProductCode, ToDayReceiv, ReceivPrice, Costs, ItemType, Warehouse, Status)
  SELECT 'R-1', ProductKey, 'LEG', 10, 10, 10, 2, 1, 0 FROM Product WHERE FullName='LEG';
INSERT INTO Invoice (InvNomer, TxnType, Status, Customer, Total, BalanceDue, Date, CurrKey, ExchangeRate)
  SELECT 'INV-7', 0, 0, CustomerKey, 50, 50, '2024-03-02 00:00:00', 1, 1 FROM Customer WHERE CustomNomer='C-1';
INSERT INTO LastNum (PaymentNomer) VALUES ('P-1');
)SQL";

QStringList roadViews()
{
    return viewsWithTheirSources({QStringLiteral("Stock"), QStringLiteral("OnOrder"), QStringLiteral("pAllocated"),
                                  QStringLiteral("InvPay"), QStringLiteral("InvPay2"), QStringLiteral("POrderPay"),
                                  QStringLiteral("ReceivPay"), QStringLiteral("OrderSale"), QStringLiteral("OrderSale0"),
                                  QStringLiteral("PaymentDetaili"), QStringLiteral("PaymentDetaili2"),
                                  QStringLiteral("PaymentApply0")});
}

const QString kCloseQuestion = QStringLiteral("Are you sure you want to close the form without saving?");

// An editor kind: its list kind, the header table of what it saves and its
// key column.
struct Kind
{
    QString regim, table, key;
};

Kind kindOf(const QString &regim)
{
    if (regim == QLatin1String("POrder"))
        return {regim, QStringLiteral("POrder"), QStringLiteral("POrdKey")};
    if (regim == QLatin1String("Receiver"))
        return {regim, QStringLiteral("Receiver"), QStringLiteral("ReceiverKey")};
    if (regim == QLatin1String("Payment"))
        return {regim, QStringLiteral("Payment"), QStringLiteral("PaymentKey")};
    return {regim, QStringLiteral("Invoice"), QStringLiteral("InvKey")};
}

template <class T>
T *button(QWidget *w, const char *name)
{
    return w->findChild<T *>(QLatin1String(name));
}

template <class W>
bool inEditor(const std::function<void()> &open, const std::function<void(QDialog *)> &walk)
{
    return inModal<W>(open, [&walk](W *w) { walk(w); });
}

// Opens the kind's editor for a new document as the main window's New does,
// or for a stored one from its list by a double click, and runs `walk` in it.
bool inEditor(const QString &regim, const std::function<void()> &open, const std::function<void(QDialog *)> &walk)
{
    if (regim == QLatin1String("POrder"))
        return inEditor<POrder>(open, walk);
    if (regim == QLatin1String("Receiver"))
        return inEditor<Receiver>(open, walk);
    if (regim == QLatin1String("Payment"))
        return inEditor<Payment>(open, walk);
    return inEditor<InvoiceO>(open, walk);
}

void openNew(const QString &regim)
{
    const CommandRegistry &registry = CommandRegistry::instance();
    if (regim == QLatin1String("POrder")) {
        POrderRequest r;
        r.pbRegim = regim;
        registry.openEditor(r);
    } else if (regim == QLatin1String("Receiver")) {
        ReceiverRequest r;
        r.pbRegim = regim;
        registry.openEditor(r);
    } else if (regim == QLatin1String("Payment")) {
        PaymentRequest r;
        r.pbRegim = regim;
        r.keyText = QStringLiteral("-1");
        registry.openEditor(r);
    } else {
        InvoiceORequest r;
        r.pbRegim = regim;
        registry.openEditor(r);
    }
}

// The user's part in a new document of the kind, up to a click on Save.
void typeDocument(const QString &regim, QDialog *w)
{
    if (regim == QLatin1String("POrder") || regim == QLatin1String("Receiver")) {
        auto *vendor = w->findChild<QLineEdit *>(QStringLiteral("txtVendorNomer"));
        QCOMPARE(QApplication::focusWidget(), vendor);
        typeKeys(w, QStringLiteral("Timber Co"));
        QTest::keyClick(focused(w), Qt::Key_Tab);
        auto *grid = w->findChild<QTableView *>(QStringLiteral("grdDataGrid"));
        clickCell(grid, 0, regim == QLatin1String("POrder") ? int(POLineCol::ProductCode) : int(Purchasing::RecvCol::ProductCode));
        typeKeys(grid, QStringLiteral("PLANK"));
        QTest::keyClick(focused(grid), Qt::Key_Return);
        settle();
        typeKeys(grid, QStringLiteral("30"));
        QTest::keyClick(focused(grid), Qt::Key_Return);
        settle();
    } else if (regim == QLatin1String("WorkOrder")) {
        auto *wo = static_cast<InvoiceO *>(w);
        typeBox(wo->txtProductNomer, QStringLiteral("WB-60"), Qt::Key_Tab);
        settle();
    } else if (regim == QLatin1String("Transfer")) {
        auto *wo = static_cast<InvoiceO *>(w);
        chooseEntry(wo->cmbWarehouseD, QStringLiteral("Back"));
        clickCell(wo->grdDataGrid, 0, WorkOrders::WoCol::ProductCode);
        typeKeys(wo->grdDataGrid, QStringLiteral("LEG"));
        QTest::keyClick(focused(wo->grdDataGrid), Qt::Key_Return);
        settle();
        typeKeys(wo->grdDataGrid, QStringLiteral("2"));
        QTest::keyClick(focused(wo->grdDataGrid), Qt::Key_Return);
        settle();
    } else {
        // The customer's invoice taken from the invoice list (F4); the
        // payment takes its customer from it.
        bool picked = false;
        whenShown<InvoiceList>([&](InvoiceList *pick) {
            picked = true;
            const int row = rowShowing(pick->DataGrid1->model(), QStringLiteral("INV-7"));
            QVERIFY(row >= 0);
            clickCell(pick->DataGrid1, row, 1);
            click(pick->button(QStringLiteral("cmdSelect")));
        });
        QTest::keyClick(focused(w), Qt::Key_F4);
        QVERIFY2(picked, "F4 opened no invoice list");
        settle();
    }
    if (QTest::currentTestFailed())
        return;
    auto *save = button<QPushButton>(w, "cmdUpdate");
    QVERIFY2(save->isEnabled(), "the typed document can be saved");
    click(save);
    settle();
    QVERIFY2(!save->isEnabled(), "the document is saved");
    saveWindowShot(w, QStringLiteral("saved-") + regim);
}

// Runs a command as the window offers it: its button when shown, else the
// File menu's item.
void runCommand(QDialog *w, const char *buttonName, const QString &item)
{
    auto *b = button<QPushButton>(w, buttonName);
    if (b && b->isVisible())
        click(b);
    else
        menuCommand(w, QStringLiteral("File"), item);
}

// The boxes after the grid gone through as a user looks them over: a click
// into the first of them, then Tab from box to box until a button or a box
// already passed.
void tabThroughTheLowerBoxes(QTableView *grid)
{
    QWidget *first = grid->nextInFocusChain();
    while (first != grid && !(first->isVisible() && first->isEnabled() && (first->focusPolicy() & Qt::TabFocus)))
        first = first->nextInFocusChain();
    QVERIFY(first != grid);
    click(first);
    QSet<QWidget *> passed;
    for (QWidget *now = QApplication::focusWidget(); now && !passed.contains(now) && !qobject_cast<QPushButton *>(now);
         now = QApplication::focusWidget()) {
        passed.insert(now);
        QTest::keyClick(now, Qt::Key_Tab);
        settle();
    }
}

// The key of the newest stored document of the kind.
int newestKey(const SharedConnectionFixture &fx, const Kind &k)
{
    return fx.scalar(QStringLiteral("select max(%1) from %2").arg(k.key, k.table)).toInt();
}

class TestRoadEditorSaved : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
        AppContext &context = AppContext::current();
        CommandRegistry &registry = CommandRegistry::instance();
        registerItemsCommands(registry, context);
        registerMasterDataCommands(registry, context);
        registerPurchasingCommands(registry, context);
        registerWorkOrdersCommands(registry, context);
        registerPaymentsCommands(registry, context);
        registerListsCommands(registry, context);
        registerMailCommands(registry, context);
        Rendering::registerRenderingCommands(registry, context);
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init()
    {
        logInAsAdmin();
        Module1::CompanySMTP.clear();
    }

    void commandRightAfterSave_data();
    void commandRightAfterSave();
    void storedDocumentFromItsList_data();
    void storedDocumentFromItsList();
    void orderDateFromTheCalendar_data();
    void orderDateFromTheCalendar();
    void chosenDateShowsInItsBox_data();
    void chosenDateShowsInItsBox();
    void optionsOfAStoredDocument_data();
    void optionsOfAStoredDocument();
    void saveAfterAnotherWorkstation_data();
    void saveAfterAnotherWorkstation();
};

void TestRoadEditorSaved::commandRightAfterSave_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QString>("command");
    for (const char *regim : {"POrder", "Receiver", "WorkOrder", "Transfer", "Payment"})
        for (const char *command : {"Preview", "Print", "E-mail", "Close"}) {
            // A work order or transfer without a customer previews through
            // Print, F3.
            const bool workOrder = qstrcmp(regim, "WorkOrder") == 0 || qstrcmp(regim, "Transfer") == 0;
            if (!workOrder || qstrcmp(command, "Preview") != 0)
                QTest::addRow("%s, %s", regim, command) << QString::fromLatin1(regim) << QString::fromLatin1(command);
        }
}

void TestRoadEditorSaved::commandRightAfterSave()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(QString, command);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadViews());
    fx.script(QString::fromLatin1(shopRows));
    Answers boxes;
    boxes.byText.insert(QStringLiteral("Do you want to use composition of the inventory assembly"), Dialogs::Yes);
    boxes.byText.insert(QStringLiteral("SMTP"), Dialogs::Ok);

    bool closed = false;
    const bool shown = inEditor(regim, [&] { openNew(regim); }, [&](QDialog *w) {
        typeDocument(regim, w);
        if (QTest::currentTestFailed())
            return;
        boxes.asked.clear();
        if (command == QLatin1String("Preview") || command == QLatin1String("Print")) {
            bool opened = false;
            PreviewPages::shownBy(
                [&] {
                    if (command == QLatin1String("Preview"))
                        runCommand(w, "cmdPreview", QStringLiteral("Preview"));
                    else
                        runCommand(w, "cmdPrint", QStringLiteral("Print"));
                },
                &opened);
            QVERIFY2(opened, qPrintable(command + QStringLiteral(" opened no preview; asked: ") + boxes.asked.join(u'|')));
        } else if (command == QLatin1String("E-mail")) {
            runCommand(w, "cmdEmail", QStringLiteral("Email"));
            // With no mail server set, the user is told so.
            QVERIFY2(!boxes.asked.isEmpty() && boxes.asked.first().contains(QStringLiteral("SMTP")),
                     qPrintable(QStringLiteral("E-mail said: ") + boxes.asked.join(u'|')));
        }
        settle();
        auto *close = button<QPushButton>(w, "cmdClose");
        QVERIFY2(!button<QPushButton>(w, "cmdUpdate")->isEnabled(), "the command left the document changed");
        boxes.asked.clear();
        click(close);
        settle();
        closed = !w->isVisible();
        QCOMPARE(boxes.asked, QStringList());
    });
    QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join(u'|')));
    QVERIFY(shown);
    QVERIFY(closed);
}

void TestRoadEditorSaved::storedDocumentFromItsList_data()
{
    QTest::addColumn<QString>("regim");
    for (const char *regim : {"POrder", "Receiver", "WorkOrder", "Transfer", "Payment"})
        QTest::newRow(regim) << QString::fromLatin1(regim);
}

// The document typed and saved as above, then opened from its list by a
// double click: its header gone through with Tab from where the editor puts
// the focus on to the grid, the boxes after the grid likewise, then the
// editor closed by Escape. Nothing asks, nothing is stored.
void TestRoadEditorSaved::storedDocumentFromItsList()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadViews());
    fx.script(QString::fromLatin1(shopRows));
    Answers boxes;
    boxes.byText.insert(QStringLiteral("Do you want to use composition of the inventory assembly"), Dialogs::Yes);
    const Kind k = kindOf(regim);
    const int before = newestKey(fx, k);
    QVERIFY(inEditor(regim, [&] { openNew(regim); }, [&](QDialog *w) {
        typeDocument(regim, w);
        click(button<QPushButton>(w, "cmdClose"));
    }));
    const int key = newestKey(fx, k);
    QVERIFY(key > before);
    const QString header = QStringLiteral("select * from %1 where %2=%3").arg(k.table, k.key).arg(key);
    const QStringList stored = fx.rows(header);

    InvoiceList1 list;
    list.regim = regim;
    QVERIFY(list.Form_Load());
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    activate(&list);
    int row = -1;
    for (int r = 0; r < list.model()->rowCount() && row < 0; ++r)
        if (list.model()->value(r, QStringLiteral("InvKey")).toInt() == key)
            row = r;
    QVERIFY(row >= 0);
    boxes.asked.clear();
    bool closed = false;
    const bool shown = inEditor(regim, [&] { clickCell(list.DataGrid1, row, 1, QStringLiteral("double")); }, [&](QDialog *w) {
        auto *save = button<QPushButton>(w, "cmdUpdate");
        QVERIFY2(!save->isVisible() || !save->isEnabled(), "the opened document is unchanged");
        auto *grid = w->findChild<QTableView *>(QStringLiteral("grdDataGrid"));
        tabTo(grid);
        QVERIFY2(!save->isEnabled(), "leaving unchanged boxes of the header changed the document");
        tabThroughTheLowerBoxes(grid);
        QVERIFY2(!save->isEnabled(), qPrintable(QStringLiteral("leaving unchanged boxes changed the document; the last was ")
                                                + QApplication::focusWidget()->objectName()));
        // Escape, where the focus stands: on a small screen the window may
        // have scrolled its command bar out of view.
        QTest::keyClick(focused(w), Qt::Key_Escape);
        settle();
        closed = !w->isVisible();
    });
    QVERIFY(shown);
    QVERIFY(closed);
    QVERIFY2(!boxes.asked.contains(kCloseQuestion), qPrintable(boxes.asked.join(u'|')));
    QCOMPARE(fx.rows(header), stored);
    QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join(u'|')));
}

void TestRoadEditorSaved::orderDateFromTheCalendar_data()
{
    QTest::addColumn<QString>("pick");
    QTest::newRow("another day") << "another day";
    QTest::newRow("the same day") << "the same day";
}

// A purchase order typed and saved, then its date chosen on the calendar of
// the date's "..." button: another day marks the order changed and the first
// click on Save stores it; the day shown taken again changes nothing. Preview
// then opens at the first click, and Close asks nothing.
void TestRoadEditorSaved::orderDateFromTheCalendar()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, pick);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadViews());
    fx.script(QString::fromLatin1(shopRows));
    Answers boxes;

    bool closed = false;
    const bool shown = inEditor(QStringLiteral("POrder"), [&] { openNew(QStringLiteral("POrder")); }, [&](QDialog *d) {
        auto *w = static_cast<POrder *>(d);
        typeDocument(QStringLiteral("POrder"), w);
        if (QTest::currentTestFailed())
            return;
        const QString storedDate = QStringLiteral("select Date from POrder where POrdKey=%1").arg(w->pbPOrdKey);
        const QDate dated = fx.scalar(storedDate).toDate();
        QVERIFY(dated.isValid());
        const QDate other(dated.year(), dated.month(), dated.day() == 15 ? 16 : 15);
        const bool changes = pick == QLatin1String("another day");
        bool picked = false;
        answerCalendar(dated, changes ? other : dated, QStringLiteral("click, OK"), picked);
        click(w->cmdCalendar3);
        settle();
        QVERIFY2(picked, "the calendar did not open");
        if (QTest::currentTestFailed())
            return;
        if (changes) {
            QVERIFY2(w->cmdUpdate->isEnabled(), "the new date did not mark the order changed");
            click(w->cmdUpdate);
            settle();
            QVERIFY2(!w->cmdUpdate->isEnabled(), "the first click on Save did not save");
            QCOMPARE(fx.scalar(storedDate).toDate(), other);
        } else {
            QVERIFY2(!w->cmdUpdate->isEnabled(), "the date left as it was marked the order changed");
        }
        bool opened = false;
        PreviewPages::shownBy([&] { runCommand(w, "cmdPreview", QStringLiteral("Preview")); }, &opened);
        QVERIFY2(opened, qPrintable(QStringLiteral("Preview opened nothing; asked: ") + boxes.asked.join(u'|')));
        boxes.asked.clear();
        click(w->cmdClose);
        settle();
        closed = !w->isVisible();
        QCOMPARE(boxes.asked, QStringList());
    });
    QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join(u'|')));
    QVERIFY(shown);
    QVERIFY(closed);
}

void TestRoadEditorSaved::chosenDateShowsInItsBox_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QString>("open");
    QTest::newRow("purchase order, a key") << "POrder" << "a key";
    QTest::newRow("purchase order, a double click") << "POrder" << "a double click";
    QTest::newRow("purchase order, the date button") << "POrder" << "the date button";
    QTest::newRow("item receipt, a key") << "Receiver" << "a key";
    QTest::newRow("item receipt, a double click") << "Receiver" << "a double click";
    QTest::newRow("work order, a double click") << "WorkOrder" << "a double click";
    QTest::newRow("work order, the date button") << "WorkOrder" << "the date button";
    QTest::newRow("transfer, a double click") << "Transfer" << "a double click";
}

// A new document's Date box clicked and "1" typed into it (or the box
// double clicked, or its "..." button clicked), and another day of the month
// chosen on the calendar and OK: the box shows the chosen date at once, while
// the focus is still in it, and keeps it when the box is left by Tab; the
// document is changed.
void TestRoadEditorSaved::chosenDateShowsInItsBox()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(QString, open);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadViews());
    fx.script(QString::fromLatin1(shopRows));
    Answers boxes;

    const bool shown = inEditor(regim, [&] { openNew(regim); }, [&](QDialog *w) {
        QLineEdit *box = regim == QLatin1String("POrder")     ? static_cast<POrder *>(w)->txtFields.value(3)
                         : regim == QLatin1String("Receiver") ? static_cast<Receiver *>(w)->txtFields.value(3)
                                                              : static_cast<InvoiceO *>(w)->txtFields.value(3);
        QVERIFY(box && box->isVisible());
        const QString format = QStringLiteral("MM/dd/yyyy");
        const QDate dated = QDate::fromString(box->text().trimmed(), format);
        QVERIFY2(dated.isValid(), qPrintable(QStringLiteral("the Date box shows ") + box->text()));
        const QDate chosen(dated.year(), dated.month(), dated.day() == 1 ? 2 : 1);
        bool picked = false;
        answerCalendar(dated, chosen, QStringLiteral("click, OK"), picked);
        if (open == QLatin1String("a key")) {
            click(box);
            QTest::keyClick(focused(w), Qt::Key_1);
        } else if (open == QLatin1String("a double click")) {
            click(box);
            doubleClick(box);
        } else {
            click(box);
            click(button<QPushButton>(w, regim == QLatin1String("POrder") ? "cmdCalendar3" : "Command1"));
        }
        settle();
        QVERIFY2(picked, "the calendar did not open");
        // The box the user typed in or double clicked keeps the focus.
        if (open != QLatin1String("the date button"))
            QCOMPARE(w->focusWidget(), box);
        QCOMPARE(box->text().trimmed(), chosen.toString(format));
        QVERIFY2(button<QPushButton>(w, "cmdUpdate")->isEnabled(), "the chosen date did not mark the document changed");
        click(box);
        QTest::keyClick(box, Qt::Key_Tab);
        settle();
        QCOMPARE(box->text().trimmed(), chosen.toString(format));
        boxes.byText.insert(kCloseQuestion, Dialogs::Yes);
        click(button<QPushButton>(w, "cmdClose"));
    });
    QVERIFY(shown);
    QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join(u'|')));
}

void TestRoadEditorSaved::optionsOfAStoredDocument_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("column");
    for (const char *regim : {"POrder", "Receiver"})
        for (const char *answer : {"Escape", "Cancel", "OK as they were"})
            QTest::addRow("%s, %s", regim, answer) << QString::fromLatin1(regim) << QString::fromLatin1(answer) << -1
                                                  << QString();
    QTest::newRow("POrder, Location ticked, OK") << "POrder" << "ticked, OK" << 33 << "ItemLocation";
    QTest::newRow("Receiver, Serial ticked, OK") << "Receiver" << "ticked, OK" << 32 << "Serialized";
}

// A document typed and saved, then opened from its list by a double click,
// Options clicked and the screen options closed by Escape, Cancel or OK as
// they were: the document stays as stored: Save stays off, Print and Preview
// answer (Preview opens at the first click), and Close asks nothing. A row
// ticked there that the document keeps a switch of (the order's Location
// column, the receipt's Serial column) changes the document: it asks to be
// saved, and Save stores the switch.
void TestRoadEditorSaved::optionsOfAStoredDocument()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(QString, answer);
    QFETCH(int, row);
    QFETCH(QString, column);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadViews());
    fx.script(QString::fromLatin1(shopRows));
    Answers boxes;
    const Kind k = kindOf(regim);
    const int before = newestKey(fx, k);
    QVERIFY(inEditor(regim, [&] { openNew(regim); }, [&](QDialog *w) {
        typeDocument(regim, w);
        click(button<QPushButton>(w, "cmdClose"));
    }));
    const int key = newestKey(fx, k);
    QVERIFY(key > before);
    const bool changes = row >= 0;
    const QString stored =
        QStringLiteral("select %1 from %2 where %3=%4").arg(changes ? column : k.key, k.table, k.key).arg(key);
    if (changes)
        QCOMPARE(fx.scalar(stored).toInt(), 0);

    InvoiceList1 list;
    list.regim = regim;
    QVERIFY(list.Form_Load());
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    activate(&list);
    int at = -1;
    for (int r = 0; r < list.model()->rowCount() && at < 0; ++r)
        if (list.model()->value(r, QStringLiteral("InvKey")).toInt() == key)
            at = r;
    QVERIFY(at >= 0);
    boxes.asked.clear();
    bool closed = false;
    const bool shown = inEditor(regim, [&] { clickCell(list.DataGrid1, at, 1, QStringLiteral("double")); }, [&](QDialog *w) {
        auto *save = button<QPushButton>(w, "cmdUpdate");
        QVERIFY2(!save->isEnabled(), "the opened document is unchanged");
        bool opened = false;
        whenShown<frmScreenOptions>([&](frmScreenOptions *o) {
            opened = true;
            activate(o);
            if (answer == QLatin1String("Escape")) {
                QTest::keyClick(focused(o), Qt::Key_Escape);
            } else if (answer == QLatin1String("Cancel")) {
                click(o->cmdCancel);
            } else {
                if (changes) {
                    QVERIFY(!o->Check1[size_t(row)]->isChecked());
                    click(o->Check1[size_t(row)]);
                }
                click(o->cmdOK);
            }
            settle();
            if (o->isVisible())
                o->done(QDialog::Rejected);
        });
        click(button<QPushButton>(w, "cmdOptions"));
        settle();
        QVERIFY2(opened, "Options opened no screen options");
        if (QTest::currentTestFailed())
            return;
        auto *preview = button<QPushButton>(w, "cmdPreview");
        if (changes) {
            QVERIFY2(save->isEnabled(), "the row ticked did not change the document");
            QVERIFY(!preview->isEnabled());
            click(save);
            settle();
            QVERIFY2(!save->isEnabled(), "the first click on Save did not save");
        } else {
            QVERIFY2(!save->isEnabled(), "the screen options left as they were changed the document");
            QVERIFY2(button<QPushButton>(w, "cmdPrint")->isEnabled() && preview->isEnabled(),
                     "Print and Preview are off");
            bool previewed = false;
            PreviewPages::shownBy([&] { click(preview); }, &previewed);
            QVERIFY2(previewed, qPrintable(QStringLiteral("Preview opened nothing; asked: ") + boxes.asked.join(u'|')));
        }
        boxes.asked.clear();
        click(button<QPushButton>(w, "cmdClose"));
        settle();
        closed = !w->isVisible();
        QCOMPARE(boxes.asked, QStringList());
    });
    QVERIFY(shown);
    QVERIFY(closed);
    if (changes)
        QCOMPARE(fx.scalar(stored).toInt(), 1);
    QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join(u'|')));
}

void TestRoadEditorSaved::saveAfterAnotherWorkstation_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QString>("other"); // %1 the document's key, %2 its number
    QTest::addColumn<QString>("message");
    const QString changed = QStringLiteral(" was changed on another workstation after you opened it. Nothing was saved, "
                                           "so that the other workstation's changes stay as they are. Close it, open it "
                                           "again and enter your changes again.");
    const QString deleted = QStringLiteral(" was deleted on another workstation after you opened it. Nothing was saved. "
                                           "Close it; if it is still needed, enter it again as a new document.");
    QTest::newRow("purchase order, a quantity") << "POrder" << "UPDATE POrderDetail SET Quantity = 31 WHERE POrdNomer = '%2';"
                                                << "Purchase order %2" + changed;
    QTest::newRow("item receipt, more received") << "Receiver"
                                                 << "UPDATE ReceiverDetail SET ToDayReceiv = 32 WHERE ReceiverNomer = '%2';"
                                                 << "Item receipt %2" + changed;
    QTest::newRow("work order, deleted") << "WorkOrder"
                                         << "DELETE FROM Invoice WHERE InvKey = %1; DELETE FROM InvoiceDetail WHERE InvNomer = '%2';"
                                         << "Work order %2" + deleted;
    QTest::newRow("transfer, an arrival") << "Transfer"
                                          << "UPDATE ReceiverDetail SET ToDayReceiv = 3 WHERE ReceiverNomer = 't' AND Transfer = %1;"
                                          << "Transfer %2" + changed;
    QTest::newRow("payment, deleted") << "Payment"
                                      << "DELETE FROM Payment WHERE PaymentKey = %1; DELETE FROM PaymentDetail WHERE PaymentNomer = '%2';"
                                      << "Payment %2" + deleted;
}

// A stored document of the kind opened from its list; another workstation
// (the database's own client, a process of its own) stores a change of it or
// deletes it; the user types 7 into the first line's quantity (a payment's
// amount) and clicks Save. The save is refused with a message naming the
// document, what was typed stays on screen, and the database holds the
// other workstation's work and nothing of this save.
void TestRoadEditorSaved::saveAfterAnotherWorkstation()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(QString, other);
    QFETCH(QString, message);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadViews());
    DocumentTriggers triggers(fx);
    fx.script(QString::fromLatin1(shopRows));
    Answers boxes;
    boxes.byText.insert(QStringLiteral("Do you want to use composition of the inventory assembly"), Dialogs::Yes);
    boxes.byText.insert(kCloseQuestion, Dialogs::Yes);
    const Kind k = kindOf(regim);
    QVERIFY(inEditor(regim, [&] { openNew(regim); }, [&](QDialog *w) {
        typeDocument(regim, w);
        click(button<QPushButton>(w, "cmdClose"));
    }));
    const int key = newestKey(fx, k);
    const QString numberColumn = regim == QLatin1String("POrder")     ? QStringLiteral("POrdNomer")
                                 : regim == QLatin1String("Receiver") ? QStringLiteral("ReceiverNomer")
                                 : regim == QLatin1String("Payment")  ? QStringLiteral("PaymentNomer")
                                                                      : QStringLiteral("InvNomer");
    const QString number =
        fx.scalar(QStringLiteral("select %1 from %2 where %3 = ?").arg(numberColumn, k.table, k.key), {key}).toString();
    const auto filled = [&](QString text) {
        return text.replace(QStringLiteral("%1"), QString::number(key)).replace(QStringLiteral("%2"), number);
    };
    const QString expected = filled(message);
    boxes.onScreen << expected;
    const int column = regim == QLatin1String("POrder")     ? int(POLineCol::Quantity)
                       : regim == QLatin1String("Receiver") ? int(Purchasing::RecvCol::ToDayReceiv)
                       : regim == QLatin1String("Payment")  ? int(Payments::PayCol::PaidAmount)
                                                            : int(WorkOrders::WoCol::Quantity);
    const auto everything = [&] {
        QStringList all;
        for (const char *t : {"POrder", "POrderDetail", "Receiver", "ReceiverDetail", "Invoice", "InvoiceDetail", "Payment",
                              "PaymentDetail", "LogEvent", "Product"})
            all << fx.rows(QStringLiteral("select * from %1").arg(QLatin1String(t)));
        return all;
    };

    InvoiceList1 list;
    list.regim = regim;
    QVERIFY(list.Form_Load());
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    activate(&list);
    int row = -1;
    for (int r = 0; r < list.model()->rowCount() && row < 0; ++r)
        if (list.model()->value(r, QStringLiteral("InvKey")).toInt() == key)
            row = r;
    QVERIFY(row >= 0);
    QStringList afterOther;
    bool closed = false;
    const bool shown = inEditor(regim, [&] { clickCell(list.DataGrid1, row, 1, QStringLiteral("double")); }, [&](QDialog *w) {
        TestSupport::OtherWorkstation workstation;
        QVERIFY2(fx.isServer() ? workstation.holdServer(fx.db.databaseName(), filled(other))
                               : workstation.holdFile(fx.db.filePath(), filled(other)),
                 qPrintable(workstation.error()));
        workstation.release();
        afterOther = everything();
        activate(w);

        auto *grid = w->findChild<QTableView *>(QStringLiteral("grdDataGrid"));
        clickCell(grid, 0, column);
        typeKeys(grid, QStringLiteral("7"));
        QTest::keyClick(focused(grid), Qt::Key_Return);
        settle();
        QVERIFY2(cell(grid, 0, column).startsWith(QLatin1Char('7')), qPrintable(cell(grid, 0, column)));
        auto *save = button<QPushButton>(w, "cmdUpdate");
        QVERIFY2(save->isEnabled(), "the typed quantity did not change the document");
        boxes.asked.clear();
        click(save);
        settle();
        QCOMPARE(boxes.asked, QStringList{expected});
        QVERIFY2(cell(grid, 0, column).startsWith(QLatin1Char('7')), qPrintable(cell(grid, 0, column)));
        QVERIFY2(save->isEnabled(), "the refused document shows as saved");
        saveWindowShot(w, QStringLiteral("refused-") + regim);
        click(button<QPushButton>(w, "cmdClose"));
        settle();
        closed = !w->isVisible();
    });
    QVERIFY(shown);
    QVERIFY(closed);
    QCOMPARE(everything(), afterOther);
    QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join(u'|')));
}

}

TRO_TEST_MAIN_ON_SCREEN(roadeditorsaved::TestRoadEditorSaved, "1024x768")
#include "tst_roadeditorsaved.moc"
