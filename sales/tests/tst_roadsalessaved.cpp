// A sales document just saved, or a stored one opened from its list, is
// unchanged: its commands answer the first click of the mouse, wherever the
// focus stood before it, and it closes without a question. Every sales kind,
// its editor opened as the program opens it (the main window's New, the
// document list's New, Edit and double-click), the boxes reached by Tab and
// the mouse, the lines typed into the grid.
#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "core/EditorRequests.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "lists/ui/InvoiceList1.h"
#include "mail/ui/MailCommands.h"
#include "payments/ui/PaymentInv.h"
#include "payments/ui/PaymentsCommands.h"
#include "rendering/tests/PreviewPages.h"
#include "rendering/ui/PreviewCommands.h"
#include "sales/SalesKinds.h"
#include "sales/ui/Invoice.h"
#include "sales/ui/SalesCommands.h"
#include "sales/ui/SalesLineModel.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"
#include "testsupport/WindowShot.h"
#include "templates/ui/frmScreenOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <functional>

namespace roadsaved {

using namespace Sales;
using namespace RoadSteps;

// One location, a taxable item with ten in stock, a sales tax of 7.5 %, and
// a customer on the tax code "Tax".
const char *const shopRows = R"SQL(
INSERT INTO Company (CompanyName, BillingAddress1, SMTP) VALUES ('Harbour Tools','1 Quay Street','');
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company');
INSERT INTO SalesTaxCode (PKey, TaxCode, Description, Taxable) VALUES (1,'Non','Non-taxable',0),(2,'Tax','Taxable',1);
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, SalesPrice, YourCost, HoldSales)
  VALUES (1,'WIDGET','WIDGET','WIDGET','Brass widget',2,1,100.75,40,0),
         (3,'StateTax','StateTax','StateTax','State tax',10,0,7.5,0,0);
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName, BillingAddress1, BillingCity, BillingPostalCode,
                      ShippAddress1, ShippCity, ShippPostalCode, SalesTaxCode, CurrKey)
  VALUES (4,'C0004','Tour Test Shop','Tour Test Shop','12 Harbour Road','Portsmouth','PO1 2AB',
          '12 Harbour Road','Portsmouth','PO1 2AB',2,1);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Status, Warehouse) VALUES (1,'R-1',0,'2026-01-02 00:00:00',0,1);
INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ProductCode, Description, ToDayReceiv, UnitPrice, Costs, ReceivPrice, Warehouse, Status, ItemType)
  VALUES ('R-1',1,'WIDGET','Brass widget',10,40,40,40,1,0,2);
)SQL";

const QString kCloseQuestion = QStringLiteral("Are you sure you want to close the form without saving?");
const QString kNoMailServer = QStringLiteral("Note the SMTP in settings of the  your Company");

QStringList roadViews()
{
    return viewsWithTheirSources({QStringLiteral("InvPay"), QStringLiteral("InvPay2"), QStringLiteral("PaymentDetaili"),
                                  QStringLiteral("PaymentDetaili2"), QStringLiteral("OrderSale"), QStringLiteral("OrderSale0"),
                                  QStringLiteral("ShippedOrder"), QStringLiteral("CustomerBalance"), QStringLiteral("Stock")});
}

// The kinds whose editor shows "Paid Amount".
bool paidShown(const QString &kind)
{
    return kind == QLatin1String("Invoice") || kind == QLatin1String("Order");
}

// Runs `walk` in the sales editor that `open` shows.
bool inEditor(const std::function<void()> &open, const std::function<void(Invoice *)> &walk)
{
    return inModal<Invoice>(open, walk);
}

// The user's part in a new document: the customer's number typed where the
// editor put the focus and Tab, the item typed into the first line and
// Enter, the quantity after it, then Save clicked.
void typeAndSave(Invoice *w)
{
    QCOMPARE(QApplication::focusWidget(), w->txtCustomNomer);
    typeKeys(w, QStringLiteral("C0004"));
    QTest::keyClick(focused(w), Qt::Key_Tab);
    settle();
    QCOMPARE(w->cmbTaxCustomer->currentText(), QStringLiteral("Tax"));
    clickCell(w->grdDataGrid, 0, LineCol::ProductCode);
    typeKeys(w->grdDataGrid, QStringLiteral("WIDGET"));
    QTest::keyClick(focused(w->grdDataGrid), Qt::Key_Return);
    settle();
    typeKeys(w->grdDataGrid, QStringLiteral("2"));
    QTest::keyClick(focused(w->grdDataGrid), Qt::Key_Return);
    settle();
    QCOMPARE(cell(w->grdDataGrid, 0, LineCol::Quantity), QStringLiteral("2"));
    click(w->cmdUpdate);
    settle();
    QVERIFY2(!w->doc.changed && !w->cmdUpdate->isEnabled(), "the document is saved");
    saveWindowShot(w, QStringLiteral("saved-") + w->pbRegim);
}

// Close clicked: `closed` tells whether the editor closed; it asks nothing.
void closeUnasked(Invoice *w, Answers &boxes, bool &closed)
{
    boxes.asked.clear();
    click(w->cmdClose);
    settle();
    closed = !w->isVisible();
    QCOMPARE(boxes.asked, QStringList());
}

// The document list of the kind, loaded, shown and active.
bool shownList(InvoiceList1 &list, const QString &kind)
{
    list.regim = kind;
    if (!list.Form_Load())
        return false;
    list.show();
    if (!QTest::qWaitForWindowExposed(&list))
        return false;
    activate(&list);
    return !QTest::currentTestFailed();
}

// A new document of the kind, typed, saved and closed; its key.
int storedDocument(const QString &kind)
{
    InvoiceRequest r;
    r.pbRegim = kind;
    r.pbNew = true;
    DocumentRequest::Saved saved;
    r.saved = &saved;
    inEditor([&] { CommandRegistry::instance().openEditor(r); }, [](Invoice *w) {
        typeAndSave(w);
        click(w->cmdClose);
    });
    return saved.key;
}

// The boxes of a stored document gone through as a user looks it over: the
// header with Tab from the customer box to the grid; the lower boxes from a
// click into the note on past the currency and the exchange rate to Close;
// then, where it shows, "Paid Amount" clicked from the customer box.
void goThrough(Invoice *w)
{
    tabTo(w->grdDataGrid);
    click(w->txtFields[21]);
    tabTo(w->txtFields[35]);
    tabTo(w->cmdClose);
    settle();
    QVERIFY2(!w->doc.changed, "leaving unchanged boxes changed the document");
    if (!w->cmdPaid->isVisible())
        return;
    click(w->txtCustomNomer);
    bool paid = false;
    whenShown<PaymentInv>([&](PaymentInv *p) {
        paid = true;
        click(p->cmdClose);
    });
    click(w->cmdPaid);
    QVERIFY2(paid, "Paid Amount opened no payments window");
}

class TestRoadSalesSaved : public QObject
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
        logInAsAdmin();
        Module1::CompanySMTP.clear();
    }

    void commandRightAfterSave_data();
    void commandRightAfterSave();
    void storedDocumentFromItsList_data();
    void storedDocumentFromItsList();
    void newDocumentIsTheListsCurrentRow_data();
    void newDocumentIsTheListsCurrentRow();
    void dateFromTheCalendar_data();
    void dateFromTheCalendar();
    void optionsOfAStoredDocument_data();
    void optionsOfAStoredDocument();
};

void TestRoadSalesSaved::commandRightAfterSave_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("command");
    for (const char *kind : {"Invoice", "Order", "Estimate", "SaleReceipt"})
        for (const char *command : {"Preview", "Print", "E-mail", "Paid Amount", "Close"})
            if (paidShown(QLatin1String(kind)) || qstrcmp(command, "Paid Amount") != 0)
                QTest::addRow("%s, %s", kind, command) << QString::fromLatin1(kind) << QString::fromLatin1(command);
}

// A new document typed and saved, then one command clicked at once (the
// focus still in the customer box, where the save puts it): the command
// acts, and the document then closes at a click on Close without a question.
void TestRoadSalesSaved::commandRightAfterSave()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, kind);
    QFETCH(QString, command);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadViews());
    fx.script(QString::fromLatin1(shopRows));
    Answers boxes;
    boxes.byText.insert(kNoMailServer, Dialogs::Ok);

    InvoiceRequest r;
    r.pbRegim = kind;
    r.pbNew = true;
    bool closed = false;
    const bool shown = inEditor([&] { CommandRegistry::instance().openEditor(r); }, [&](Invoice *w) {
        typeAndSave(w);
        if (QTest::currentTestFailed())
            return;
        if (command == QLatin1String("Preview") || command == QLatin1String("Print")) {
            bool opened = false;
            const QStringList page =
                PreviewPages::shownBy([&] { click(command == QLatin1String("Preview") ? w->cmdPreview : w->cmdPrint); }, &opened);
            QVERIFY2(opened, qPrintable(command + QStringLiteral(" opened no preview; asked: ") + boxes.asked.join(u'|')));
            QVERIFY2(page.contains(QStringLiteral("201.50")), qPrintable(page.join(u'|')));
        } else if (command == QLatin1String("E-mail") && kind == QLatin1String("SaleReceipt")) {
            // A sales receipt has no page to send: its E-mail stays off.
            QVERIFY2(!w->cmdEmail->isEnabled() && !w->mnuEmail->isEnabled(), "a saved receipt offers E-mail");
        } else if (command == QLatin1String("E-mail")) {
            click(w->cmdEmail);
            QCOMPARE(boxes.asked, QStringList{kNoMailServer});
        } else if (command == QLatin1String("Paid Amount")) {
            bool opened = false;
            whenShown<PaymentInv>([&](PaymentInv *p) {
                opened = true;
                click(p->cmdClose);
            });
            click(w->cmdPaid);
            QVERIFY2(opened, "Paid Amount opened no payments window");
        }
        settle();
        // The document is as saved, and closes without a question.
        QVERIFY2(!w->doc.changed, "the command left the document changed");
        closeUnasked(w, boxes, closed);
    });
    QVERIFY(shown);
    QVERIFY(closed);
    QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join(u'|')));
}

void TestRoadSalesSaved::storedDocumentFromItsList_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("close");
    QTest::addColumn<bool>("through");
    for (const char *kind : {"Invoice", "Order", "Estimate", "SaleReceipt"}) {
        QTest::addRow("%s, Edit, Close at once", kind) << QString::fromLatin1(kind) << "Edit" << "Close" << false;
        QTest::addRow("%s, Edit, through, Close", kind) << QString::fromLatin1(kind) << "Edit" << "Close" << true;
        QTest::addRow("%s, double click, through, Escape", kind) << QString::fromLatin1(kind) << "double click" << "Escape" << true;
    }
}

// A stored document opened from its list by Edit or a double click, and
// closed at once; or first the boxes of its header and of its lower part
// gone through with Tab, and (invoice and order) Paid Amount clicked. Nothing
// is changed on screen or stored, and nothing asks.
void TestRoadSalesSaved::storedDocumentFromItsList()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, kind);
    QFETCH(QString, open);
    QFETCH(QString, close);
    QFETCH(bool, through);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadViews());
    fx.script(QString::fromLatin1(shopRows));
    Answers boxes;
    const int key = storedDocument(kind);
    QVERIFY(key > 0);
    const QString header = QStringLiteral("select CalcTax, CalcTax2, TaxCode, TaxRate, Tax, Total, TaxCodeCust, DateEdit from %1 "
                                          "where InvKey=%2")
                               .arg(kindInfo(kind).headerTable)
                               .arg(key);
    const QStringList stored = fx.rows(header);

    InvoiceList1 list;
    QVERIFY(shownList(list, kind));
    const int row = rowShowing(list.DataGrid1->model(), fx.scalar(QStringLiteral("select InvNomer from %1 where InvKey=?")
                                                                        .arg(kindInfo(kind).headerTable), {key}).toString());
    QVERIFY(row >= 0);
    bool closed = false;
    QString calcTax2;
    const bool shown = inEditor(
        [&] {
            if (open == QLatin1String("Edit")) {
                clickCell(list.DataGrid1, row, 1);
                click(list.button(QStringLiteral("cmdEdit")));
            } else {
                clickCell(list.DataGrid1, row, 1, QStringLiteral("double"));
            }
        },
        [&](Invoice *w) {
            QVERIFY2(!w->cmdUpdate->isEnabled(), "the opened document is unchanged");
            calcTax2 = w->chkFields[5]->isChecked() ? QStringLiteral("ticked") : QStringLiteral("clear");
            if (through)
                goThrough(w);
            QCOMPARE(w->chkFields[5]->isChecked() ? QStringLiteral("ticked") : QStringLiteral("clear"), calcTax2);
            boxes.asked.clear();
            if (close == QLatin1String("Escape"))
                QTest::keyClick(focused(w), Qt::Key_Escape);
            else
                click(w->cmdClose);
            settle();
            closed = !w->isVisible();
            QCOMPARE(boxes.asked, QStringList());
        });
    QVERIFY(shown);
    QVERIFY(closed);
    QCOMPARE(fx.rows(header), stored);
    QVERIFY2(!boxes.asked.contains(kCloseQuestion), qPrintable(boxes.asked.join(u'|')));
    QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join(u'|')));
}

void TestRoadSalesSaved::newDocumentIsTheListsCurrentRow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("fromTheList");
    for (const char *kind : {"Invoice", "Order", "Estimate", "SaleReceipt"}) {
        QTest::addRow("%s, the list's New", kind) << QString::fromLatin1(kind) << true;
        QTest::addRow("%s, the main window's New", kind) << QString::fromLatin1(kind) << false;
    }
}

// The kind's list open on its first document; a new document opened by the
// list's New, or by the main window's New (the editor of the registry, the
// list refreshed when it closes), typed and saved: from the save on, and
// after the editor closed, the list's current row is the new document.
void TestRoadSalesSaved::newDocumentIsTheListsCurrentRow()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, kind);
    QFETCH(bool, fromTheList);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadViews());
    fx.script(QString::fromLatin1(shopRows));
    Answers boxes;
    const int first = storedDocument(kind);
    QVERIFY(first > 0);

    InvoiceList1 list;
    QVERIFY(shownList(list, kind));
    clickCell(list.DataGrid1, 0, 1);
    QCOMPARE(list.model()->value(list.currentRow(), QStringLiteral("InvKey")).toInt(), first);
    const auto currentKey = [&list] { return list.model()->value(list.currentRow(), QStringLiteral("InvKey")).toInt(); };
    int savedAs = 0, currentAfterSave = 0;
    const bool shown = inEditor(
        [&] {
            if (fromTheList) {
                click(list.button(QStringLiteral("cmdNew")));
                return;
            }
            InvoiceRequest r;
            r.pbRegim = kind;
            r.pbNew = true;
            if (CommandRegistry::instance().openEditor(r))
                list.cmdRefresh_Click();
        },
        [&](Invoice *w) {
            typeAndSave(w);
            savedAs = w->pbInvKey;
            currentAfterSave = currentKey();
            click(w->cmdClose);
        });
    QVERIFY(shown);
    QVERIFY(savedAs > first);
    QCOMPARE(currentAfterSave, savedAs);
    QCOMPARE(list.model()->rowCount(), 2);
    QCOMPARE(currentKey(), savedAs);
    QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join(u'|')));
}

void TestRoadSalesSaved::dateFromTheCalendar_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("pick");
    const char *const picks[] = {"another day, OK", "another day, double click", "the same day, OK", "Cancel"};
    for (const char *kind : {"Invoice", "Order", "Estimate", "SaleReceipt"})
        for (const char *pick : picks)
            QTest::addRow("%s, the date button, %s", kind, pick) << QString::fromLatin1(kind) << "the date button"
                                                                 << QString::fromLatin1(pick);
    for (const char *open : {"a double click", "a key"})
        for (const char *pick : picks)
            QTest::addRow("Invoice, %s, %s", open, pick) << "Invoice" << QString::fromLatin1(open) << QString::fromLatin1(pick);
}

// A new document typed and saved; then the calendar opened on its date (by
// the date button, a double click on the date box or a key typed into it, the
// focus leaving the customer box) and a day chosen (clicked and OK, or
// double clicked), the day shown taken again, or the calendar cancelled. A
// new date marks the document changed, and Save takes it at the first click;
// the same date or Cancel changes nothing. Preview then opens at the first
// click, and Close asks nothing.
void TestRoadSalesSaved::dateFromTheCalendar()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, kind);
    QFETCH(QString, open);
    QFETCH(QString, pick);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadViews());
    fx.script(QString::fromLatin1(shopRows));
    Answers boxes;

    InvoiceRequest r;
    r.pbRegim = kind;
    r.pbNew = true;
    bool closed = false;
    const bool shown = inEditor([&] { CommandRegistry::instance().openEditor(r); }, [&](Invoice *w) {
        typeAndSave(w);
        if (QTest::currentTestFailed())
            return;
        const QString storedDate = QStringLiteral("select Date from %1 where InvKey=%2").arg(kindInfo(kind).headerTable).arg(w->pbInvKey);
        const QDate dated = fx.scalar(storedDate).toDate();
        QVERIFY(dated.isValid());
        const QDate other(dated.year(), dated.month(), dated.day() == 15 ? 16 : 15);
        const bool changes = pick.startsWith(QLatin1String("another day"));
        bool picked = false;
        answerCalendar(dated, changes ? other : dated,
                       pick == QLatin1String("Cancel")               ? pick
                       : pick.endsWith(QLatin1String("double click")) ? QStringLiteral("double click")
                                                                      : QStringLiteral("click, OK"),
                       picked);
        if (open == QLatin1String("the date button")) {
            click(w->Command1);
        } else if (open == QLatin1String("a double click")) {
            doubleClick(w->txtFields[3]);
        } else {
            click(w->txtFields[3]);
            QTest::keyClick(focused(w), Qt::Key_1);
        }
        settle();
        QVERIFY2(picked, "the calendar did not open");
        if (QTest::currentTestFailed())
            return;
        if (changes) {
            QVERIFY2(w->doc.changed && w->cmdUpdate->isEnabled(), "the new date did not mark the document changed");
            click(w->cmdUpdate);
            settle();
            QVERIFY2(!w->doc.changed, "the first click on Save did not save");
            QCOMPARE(fx.scalar(storedDate).toDate(), other);
        } else {
            QVERIFY2(!w->doc.changed && !w->cmdUpdate->isEnabled(), "the date left as it was marked the document changed");
        }
        bool opened = false;
        PreviewPages::shownBy([&] { click(w->cmdPreview); }, &opened);
        QVERIFY2(opened, qPrintable(QStringLiteral("Preview opened nothing; asked: ") + boxes.asked.join(u'|')));
        closeUnasked(w, boxes, closed);
    });
    QVERIFY(shown);
    QVERIFY(closed);
    QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join(u'|')));
}

void TestRoadSalesSaved::optionsOfAStoredDocument_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("answer");
    for (const char *kind : {"Invoice", "Order", "Estimate", "SaleReceipt"})
        for (const char *answer : {"Escape", "Cancel", "OK as they were"})
            QTest::addRow("%s, %s", kind, answer) << QString::fromLatin1(kind) << QString::fromLatin1(answer);
    QTest::newRow("Invoice, Serial ticked, OK") << "Invoice" << "Serial ticked, OK";
}

// A stored document opened from its list by a double click, then Options
// clicked and the screen options closed by Escape, Cancel or OK as they
// were: the document stays as stored: Save stays off, Print and Preview
// answer, and Close asks nothing. The Serial row ticked there changes the
// document: it asks to be saved, and Save stores it.
void TestRoadSalesSaved::optionsOfAStoredDocument()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, kind);
    QFETCH(QString, answer);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roadViews());
    fx.script(QString::fromLatin1(shopRows));
    Answers boxes;
    const int key = storedDocument(kind);
    QVERIFY(key > 0);
    const QString serialized =
        QStringLiteral("select Serialized from %1 where InvKey=%2").arg(kindInfo(kind).headerTable).arg(key);
    const bool changes = answer == QLatin1String("Serial ticked, OK");

    InvoiceList1 list;
    QVERIFY(shownList(list, kind));
    QVERIFY(list.model()->rowCount() > 0);
    bool closed = false;
    const bool shown = inEditor([&] { clickCell(list.DataGrid1, 0, 1, QStringLiteral("double")); }, [&](Invoice *w) {
        QVERIFY2(!w->cmdUpdate->isEnabled(), "the opened document is unchanged");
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
                    QVERIFY(!o->Check1[32]->isChecked());
                    click(o->Check1[32]);
                }
                click(o->cmdOK);
            }
            settle();
            if (o->isVisible())
                o->done(QDialog::Rejected);
        });
        click(w->cmdSettingPro);
        settle();
        QVERIFY2(opened, "Options opened no screen options");
        if (!changes) {
            QVERIFY2(!w->doc.changed && !w->cmdUpdate->isEnabled(), "the screen options left as they were changed the document");
            QVERIFY2(w->cmdPrint->isEnabled() && w->cmdPreview->isEnabled(), "Print and Preview are off");
            bool previewed = false;
            PreviewPages::shownBy([&] { click(w->cmdPreview); }, &previewed);
            QVERIFY2(previewed, qPrintable(QStringLiteral("Preview opened nothing; asked: ") + boxes.asked.join(u'|')));
            closeUnasked(w, boxes, closed);
            return;
        }
        QVERIFY2(w->doc.changed && w->cmdUpdate->isEnabled(), "the Serial row ticked did not change the document");
        QVERIFY(!w->cmdPreview->isEnabled());
        click(w->cmdUpdate);
        settle();
        QVERIFY2(!w->doc.changed, "the first click on Save did not save");
        closeUnasked(w, boxes, closed);
    });
    QVERIFY(shown);
    QVERIFY(closed);
    QCOMPARE(fx.scalar(serialized).toInt(), changes ? 1 : 0);
    QVERIFY2(!boxes.asked.contains(kCloseQuestion), qPrintable(boxes.asked.join(u'|')));
    QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join(u'|')));
}

}

TRO_TEST_MAIN_ON_SCREEN(roadsaved::TestRoadSalesSaved, "1024x768")
#include "tst_roadsalessaved.moc"
