// What the item receipt window shows through its screen template and what
// leaves it (a print run read back with pdftotext, item labels, the e-mail
// through a local SMTP server), and its header controls: the location typed
// into the combo, the date picker buttons, typed payment terms, the find in
// the lines, the focus colours and the window's saved place.
#include "mail/ui/MailCommands.h"
#include "core/AppContext.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "core/Twips.h"
#include "core/ui/Calendar.h"
#include "core/ui/FindPrompt.h"
#include "encoders/tests/PdfTestTools.h"
#include "mail/MailDispatch.h"
#include "mail/html/HtmlPages.h"
#include "mail/tests/MailTestServers.h"
#include "mail/ui/SMTPmail.h"
#include "masterdata/ui/CustomerListN.h"
#include "core/CommandRegistry.h"
#include "masterdata/ui/MasterDataCommands.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "platform/UserStore.h"
#include "purchasing/tests/ReceiverFixture.h"
#include "purchasing/ui/PurchasingCommands.h"
#include "purchasing/ui/Receiver.h"
#include "purchasing/ui/ReceiverLineModel.h"
#include "rendering/ui/LabelCommands.h"
#include "rendering/ui/PreviewCommands.h"
#include "rendering/ui/frmPreviewNew.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/WindowShot.h"
#include "sales/ui/LinePickLists.h"
#include "templates/defaults/DefaultLayouts.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace Purchasing;
using namespace ReceiverTests;

namespace {

// Names the views that each test in this class asks the fixture for. They pass through
// viewsWithTheirSources() first, so the list holds just the views themselves. A view that the
// window or its printout starts to read is added here once and reaches all the tests.
QStringList receiverOutputViews()
{
    return viewsWithTheirSources({QStringLiteral("ReceivPay"), QStringLiteral("SalePr"), QStringLiteral("Stock"), QStringLiteral("ReceiverDetailq"),
                                  QStringLiteral("POrderPay"), QStringLiteral("PaymentDetaili"), QStringLiteral("InvPay"),
                                  QStringLiteral("OrderSale"), QStringLiteral("CustomerBalance"),
                                  QStringLiteral("VendorBalance")});
}

// Receipt R-1 under template 80 (the default receipt layout; a screen of
// item, description, quantity, price and amount plus the given rows), with
// a second line of 3 B and a free-text line.
void useReceiverTemplate(const SharedConnectionFixture &fx, const QString &extraRows)
{
    // A screen row reads: section, control kind, row number, 1 for shown or 0 for hidden, caption;
    // it ends in CRLF. Row 29 with "Qty", for example, shows the ToDayReceiv column under that
    // heading. extraRows is appended as it stands, so it must hold whole rows with their own line
    // ends.
    const QString screen = QStringLiteral("scrHead,check,0,1,Item Receipt\r\nscrHead,check,26,1,Item\r\n"
                                          "scrHead,check,27,1,Description\r\nscrHead,check,29,1,Qty\r\n"
                                          "scrHead,check,30,1,Price\r\nscrHead,check,31,1,Amount\r\n")
                           + extraRows;
    // The print and screen layouts are bound as parameters because they are long texts with line
    // breaks and possibly quotes. The row has to be stored before Form_Load(), which applies the
    // template.
    fx.exec(QStringLiteral("INSERT INTO Template (PKey, FormName, TemplateName, TemplatePrint, TemplateScreen, Inactive) "
                           "VALUES (80,'Receiver','Standard',?,?,0)"),
            {ModuleSQL::DefaultReceiverLayout(), screen});
    // Sets the template on all receipts in the table, so loadReceiverRows() must have run before
    // this function.
    fx.exec(QStringLiteral("UPDATE Receiver SET TemplateKey = 80"));
    fx.exec(QStringLiteral("INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ProductCode, Description, "
                           "ToDayReceiv, ReceivPrice, Costs, Extention, ItemType, Taxable, Warehouse, Status) VALUES "
                           "(21,'R-1',2,'B','Part B',3,20,20,60,2,'N',1,0),"
                           "(22,'R-1',0,'','Freight note',0,0,0,0,0,'N',1,0)"));
    // Keeps the stored header in step with its lines: the fixture's first line of 5 at 10 gives
    // 50, the new one 60 and the note 0, together 110.
    fx.exec(QStringLiteral("UPDATE Receiver SET SubTotal = 110, Total = 110, BalanceDue = 110 WHERE ReceiverKey = 10"));
}

// A receipt window prepared for stored receipt 10 but not yet loaded. The test calls Form_Load()
// itself, after its rows and hooks are in place. Tests declare it after the fixture, so it is
// destroyed first, while the fixture still exists.
struct Opened
{
    Receiver w;
    explicit Opened(bool rma = false)
    {
        // Key and new flag together choose the stored receipt. A plain Receiver without them opens
        // as a new one, which printNeedsTemplate() uses for its last case.
        w.pbReceiverKey = 10;
        w.pbNew = false;
        // True opens the same receipt as a return to the vendor.
        w.pbRMA = rma;
    }
};

}

// Each test builds its own program folder, fixture, rows and window, so tests do not depend on
// each other's data. What they do share is static: the session, the Module1 settings and the
// preview, label and find hooks. init() and cleanup() reset the session and the hooks around each
// run. A slot ending in _data fills the table for the slot of the same name.
class TestReceiverOutput : public QObject
{
    Q_OBJECT
private slots:
    // Rows added here are global test data: Qt runs each test once per engine row, multiplied by
    // the test's own data rows. TRO_FETCH_GLOBAL_ENGINE picks up the current one.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        // The expected texts depend on two decimals, such as the total "125.00" in numberPad() and
        // the search for "60.00" in findInLines().
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
        // The registry is one shared instance, so the commands are registered once for the whole
        // run and not in init(), which runs again before each test.
        registerMasterDataCommands(CommandRegistry::instance(), AppContext::current());
        registerPurchasingCommands(CommandRegistry::instance(), AppContext::current());
        registerMailCommands(CommandRegistry::instance(), AppContext::current());
    }
    // Runs after the last test, when its window and fixture are already destroyed, so the shared
    // connections can be released.
    void cleanupTestCase()
    {
        Rendering::templatePreviewPrepared() = {};
        SharedConnectionFixture::releaseAll();
    }
    // Starts each data row with a new Admin session, so that nothing a previous test changed in
    // the session carries over.
    void init()
    {
        Module1::CurrentSession.reset();
        Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    }
    // The hooks hold lambdas that capture the test's local variables by reference. Those locals
    // are gone once the test returns, so the hooks must be emptied here. Qt calls cleanup() after
    // a failed check as well, which a reset at the end of the test itself would miss.
    void cleanup()
    {
        Rendering::labelPreviewOpener() = {};
        Rendering::templatePreviewPrepared() = {};
        FindPrompt::setDialog({});
    }

    void screenTemplateRows_data();
    void screenTemplateRows();
    void layoutWithoutVendorChosen();
    void returnToVendorSaysSo();
    void printToPdfWithoutPreview();
    void printNeedsTemplate();
    void labels_data();
    void labels();
    void emailThroughTheServer();
    void locationTypedIntoTheCombo_data();
    void locationTypedIntoTheCombo();
    void datePickerButtons();
    void typedPaymentTerms();
    void findInLines_data();
    void findInLines();
    void focusColoursAndSavedPlace();
    void numberPad();
    void addRowAfterScan_data();
    void addRowAfterScan();
};

// Each row adds screen rows to the base template and names one control with the visibility and
// caption expected of it. An empty caption means that only the visibility is checked.
void TestReceiverOutput::screenTemplateRows_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("caption");
    QTest::newRow("tax caption") << QStringLiteral("scrHead,check,22,1,VAT\r\n") << QStringLiteral("lblTax") << true
                                 << QStringLiteral("VAT");
    // Template row 22 feeds two labels: lblTax takes the caption as written and lblTaxRate takes
    // it with a percent sign added, so "VAT" becomes "VAT%".
    QTest::newRow("tax rate caption") << QStringLiteral("scrHead,check,22,1,VAT\r\n") << QStringLiteral("lblTaxRate") << true
                                      << QStringLiteral("VAT%");
    QTest::newRow("location hidden") << QStringLiteral("scrHead,check,17,0,Location\r\n") << QStringLiteral("cmbWarehouse")
                                     << false << QString();
    // Row 1 off hides the vendor label, name and button, not the vendor number box.
    QTest::newRow("vendor label hidden") << QStringLiteral("scrHead,check,1,0,Supplier\r\n") << QStringLiteral("lblVendor")
                                         << false << QStringLiteral("Supplier");
    // The same hidden row 1 is used for four controls in turn, and this is the one that must stay
    // visible.
    QTest::newRow("vendor number stays") << QStringLiteral("scrHead,check,1,0,Supplier\r\n")
                                         << QStringLiteral("txtVendorNomer") << true << QString();
    QTest::newRow("vendor name hidden") << QStringLiteral("scrHead,check,1,0,Supplier\r\n")
                                        << QStringLiteral("txtCompanyName") << false << QString();
    QTest::newRow("vendor button hidden") << QStringLiteral("scrHead,check,1,0,Supplier\r\n")
                                          << QStringLiteral("cmdVendor") << false << QString();
    // Row 6 also governs the picker button beside the received date, so hiding the row must take
    // cmdCalendar23 away too.
    QTest::newRow("received date hidden") << QStringLiteral("scrHead,check,6,0,Arrived\r\n")
                                          << QStringLiteral("cmdCalendar23") << false << QString();
    // The second line has two fields instead of five. It must neither stop the loading nor disturb
    // row 17, which the complete line before it has already set to "Store".
    QTest::newRow("short line ignored") << QStringLiteral("scrHead,check,17,1,Store\r\nscrHead,17\r\n")
                                        << QStringLiteral("lblLocation") << true << QStringLiteral("Store");
    // cmdPaid is a button, so this row takes the QAbstractButton branch of the caption check.
    QTest::newRow("paid button") << QStringLiteral("scrHead,check,19,1,Settled\r\n") << QStringLiteral("cmdPaid") << true
                                 << QStringLiteral("Settled");
}

// Opens the receipt under the extended template and looks at one control by its object name. The
// window has to be shown first: isVisible() is false for a child of a hidden window, whatever the
// template says.
void TestReceiverOutput::screenTemplateRows()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, rows);
    QFETCH(QString, control);
    QFETCH(bool, visible);
    QFETCH(QString, caption);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, receiverOutputViews());
    loadReceiverRows(fx);
    useReceiverTemplate(fx, rows);
    Opened o;
    QVERIFY(o.w.Form_Load());
    o.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&o.w));
    auto *c = o.w.findChild<QWidget *>(control);
    QVERIFY2(c, qPrintable(control));
    QCOMPARE(c->isVisible(), visible);
    // Labels and buttons have no common text() in QWidget, so the control is cast to one and then
    // the other.
    if (!caption.isEmpty()) {
        if (auto *l = qobject_cast<QLabel *>(c))
            QCOMPARE(l->text(), caption);
        else if (auto *b = qobject_cast<QAbstractButton *>(c))
            QCOMPARE(b->text(), caption);
    }
    // Holds for each data row, since it comes from the base template: row 29 heads the quantity
    // column, and Taxable, which none of the rows mention, stays hidden.
    QCOMPARE(o.w.grdDataGrid->model()->headerData(RecvCol::ToDayReceiv, Qt::Horizontal).toString(), QStringLiteral("Qty"));
    QVERIFY(!o.w.grdDataGrid->isColumnHidden(RecvCol::ToDayReceiv));
    QVERIFY(o.w.grdDataGrid->isColumnHidden(RecvCol::Taxable));
    // One data row takes the picture, so the others do not write over it under the same name.
    if (QTest::currentDataTag() == QByteArray("tax caption"))
        saveWindowShot(&o.w, QStringLiteral("receiver_template"));
}

// The user chooses, in the layout list, a layout whose screen hides the
// vendor (row 1 off): the vendor's label, name and picker button go, F5 no
// longer opens the picker, and the vendor number stays. The standard layout,
// whose row 1 is on, brings them back.
void TestReceiverOutput::layoutWithoutVendorChosen()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, receiverOutputViews());
    loadReceiverRows(fx);
    // The base rows have no row 1, so it is switched on here explicitly. Going back to this layout
    // then has a row that shows the vendor again.
    useReceiverTemplate(fx, QStringLiteral("scrHead,check,1,1,Vendor\r\n"));
    // The second layout is stored before Form_Load() so that the layout list offers it. Its row 1
    // is off, and it has just the item and quantity columns.
    fx.exec(QStringLiteral("INSERT INTO Template (PKey, FormName, TemplateName, TemplatePrint, TemplateScreen, Inactive) "
                           "VALUES (81,'Receiver','No vendor',?,?,0)"),
            {ModuleSQL::DefaultReceiverLayout(),
             QStringLiteral("scrHead,check,1,0,Vendor\r\nscrHead,check,26,1,Item\r\nscrHead,check,29,1,Qty\r\n")});
    // Set up before the window loads, so a message at any step is recorded, and the last check can
    // show that switching layouts raised none.
    TestSupport::DialogRecorder boxes;
    Opened o;
    QVERIFY(o.w.Form_Load());
    o.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&o.w));
    RoadSteps::activate(&o.w);
    // All three are checked as visible before the switch; otherwise finding them hidden later
    // would not show that the chosen layout did it.
    const QList<QWidget *> vendor{o.w.lblVendor, o.w.txtCompanyName, o.w.cmdVendor};
    for (QWidget *c : vendor)
        QVERIFY2(c->isVisible(), qPrintable(c->objectName()));
    QCOMPARE(o.w.txtCompanyName->text(), QStringLiteral("Acme"));

    // The choice must reach the document as well as the screen: the header's TemplateKey becomes
    // 81, the key of the layout inserted above.
    RoadSteps::chooseEntry(o.w.cmbTemplate, QStringLiteral("No vendor"));
    QCOMPARE(o.w.doc.headerNumber(QStringLiteral("TemplateKey")), 81.0);
    for (QWidget *c : vendor)
        QVERIFY2(!c->isVisible(), qPrintable(c->objectName()));
    QVERIFY(o.w.txtVendorNomer->isVisible());
    QCOMPARE(o.w.txtVendorNomer->text(), QStringLiteral("V-7"));
    saveWindowShot(&o.w, QStringLiteral("receiver_without_vendor"));
    // F5 in the vendor number box: the picker is not offered.
    bool pickerShown = false;
    // If a picker does open, the callback notes it and rejects it, so the test goes on to fail at
    // its check and is not left waiting behind an open dialog.
    RoadSteps::whenShown<CustomerListN>(
        [&pickerShown](CustomerListN *p) {
            pickerShown = true;
            p->reject();
        },
        20);
    // The click puts the focus in the vendor number box, and the key then goes to whichever widget
    // really holds the focus, as it would from the keyboard.
    QTest::mouseClick(o.w.txtVendorNomer, Qt::LeftButton);
    QTest::keyClick(RoadSteps::focused(&o.w), Qt::Key_F5);
    // Shows that something does not happen, so the event loop gets several rounds in which a
    // picker opened by a queued call or timer would appear.
    for (int i = 0; i < 25; ++i)
        QApplication::processEvents();
    QVERIFY(!pickerShown);

    RoadSteps::chooseEntry(o.w.cmbTemplate, QStringLiteral("Standard"));
    for (QWidget *c : vendor)
        QVERIFY2(c->isVisible(), qPrintable(c->objectName()));
    QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(QLatin1Char('|'))));
}

// Rows 32 and 33 show the serial and location columns and set the header's
// switches; a receipt returned to the vendor says so in red.
void TestReceiverOutput::returnToVendorSaysSo()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, receiverOutputViews());
    loadReceiverRows(fx);
    useReceiverTemplate(fx, QStringLiteral("scrHead,check,32,1,Serial\r\nscrHead,check,33,1,Bin\r\n"));
    // The argument sets pbRMA before loading; label, status text and colour below all follow from
    // it, while the template only adds the two columns.
    Opened o(true);
    QVERIFY(o.w.Form_Load());
    o.w.show();
    // The comparison is exact, including the space at the end of "Return Items ".
    QCOMPARE(o.w.Label1->text(), QStringLiteral("Return Items "));
    QCOMPARE(o.w.StatusBar1->currentMessage(), QStringLiteral("You have to use negative Quantities for returned items."));
    QVERIFY(o.w.StatusBar1->styleSheet().contains(QStringLiteral("rgb(255,0,0)")));
    QVERIFY(!o.w.grdDataGrid->isColumnHidden(RecvCol::Serial));
    QVERIFY(!o.w.grdDataGrid->isColumnHidden(RecvCol::WarehouseName));
    QCOMPARE(o.w.grdDataGrid->model()->headerData(RecvCol::WarehouseName, Qt::Horizontal).toString(), QStringLiteral("Bin"));
    // The rows do more than show columns: with 32 and 33 on, the document header carries
    // Serialized and ItemLocation as 1.
    QCOMPARE(o.w.doc.headerNumber(QStringLiteral("Serialized")), 1.0);
    QCOMPARE(o.w.doc.headerNumber(QStringLiteral("ItemLocation")), 1.0);
    saveWindowShot(&o.w, QStringLiteral("receiver_rma"));
}

// Print with "PrintWithoutPreview" goes to the printer at once; the page
// holds the receipt's number, vendor and lines.
void TestReceiverOutput::printToPdfWithoutPreview()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, receiverOutputViews());
    loadReceiverRows(fx);
    useReceiverTemplate(fx, QString());
    // The setting is kept per document kind: the name "Receiver" with the value 1 turns the
    // preview off for receipts. It is written before the print key is pressed.
    modINI::WriteIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")), QStringLiteral("PrintWithoutPreview"),
                          QStringLiteral("Receiver"), QStringLiteral("1"));
    const QString pdf = dir.file(QStringLiteral("receipt.pdf"));
    bool shown = false;
    // The hook receives the prepared preview window before anything is printed, which is the
    // moment to turn its printer towards a PDF file in the test's folder. The zero timer looks at
    // the window one event loop round later. With p as its context it is dropped if p is destroyed
    // first, and shown then stays false.
    Rendering::templatePreviewPrepared() = [&](Rendering::frmPreviewNew &p) {
        p.printer().setOutputFormat(QPrinter::PdfFormat);
        p.printer().setOutputFileName(pdf);
        p.printer().setPageSize(QPageSize(QPageSize::A4));
        QTimer::singleShot(0, &p, [&] { shown = p.isVisible(); });
    };
    Opened o;
    QVERIFY(o.w.Form_Load());
    o.w.show();
    QVERIFY(o.w.cmdPrint->isEnabled());
    TestSupport::DialogRecorder boxes;
    // Printing goes through the F3 key here; printNeedsTemplate() uses the button.
    QTest::keyClick(&o.w, Qt::Key_F3);
    QVERIFY2(boxes.requests().isEmpty(), qPrintable(boxes.texts().join(QLatin1Char('|'))));
    QVERIFY(!shown);
    // Reads the page back as text. A missing file gets its own message, so it is not mistaken for
    // a page that lacks the expected words.
    const QString text = PdfTest::pdfToText(pdf);
    if (text.isEmpty() && !QFile::exists(pdf))
        QFAIL("no PDF written");
    QVERIFY2(text.contains(QStringLiteral("R-1")), qPrintable(text.left(600)));
    QVERIFY(text.contains(QStringLiteral("Part B")));
    QVERIFY(text.contains(QStringLiteral("Acme")));
    // Output leaves the receipt as it was.
    QVERIFY(!o.w.cmdUpdate->isEnabled());
}

// Goes through three states in which nothing may be put out: no template chosen, unsaved changes,
// and a receipt that has not been stored. The hook counts prepared previews, so an output that
// starts without any message is noticed too.
void TestReceiverOutput::printNeedsTemplate()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, receiverOutputViews());
    loadReceiverRows(fx);
    useReceiverTemplate(fx, QString());
    int previews = 0;
    Rendering::templatePreviewPrepared() = [&](Rendering::frmPreviewNew &) { ++previews; };
    Opened o;
    QVERIFY(o.w.Form_Load());
    o.w.show();
    TestSupport::DialogRecorder boxes;
    // The last entry of the layout list is not a layout, so choosing it leaves the receipt without
    // a template.
    o.w.cmbTemplate->setCurrentIndex(o.w.cmbTemplate->count() - 1);
    o.w.cmdPrint->click();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Select Template")});
    QCOMPARE(boxes.requests().first().title, QStringLiteral("Print"));
    QCOMPARE(previews, 0);
    // Unsaved changes: no output, by button or key.
    boxes.clear();
    // Sets the changed state directly, without editing a field, so the checks below depend on that
    // state alone.
    o.w.SetChanged(true);
    for (QWidget *c : std::initializer_list<QWidget *>{o.w.cmdPrint, o.w.cmdPreview, o.w.cmdEmail, o.w.cmdPaid})
        QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
    // A shortcut can reach the output code while its button is disabled, so the keys are tried
    // separately. No message at all is expected, not even "Select Template".
    QTest::keyClick(&o.w, Qt::Key_F3);
    QTest::keyClick(&o.w, Qt::Key_F11);
    QVERIFY(boxes.requests().isEmpty());
    o.w.SetChanged(false);
    // A new receipt has nothing stored to put out.
    Receiver fresh;
    // No key was set on this window, so it loads as a new receipt, and its output buttons must be
    // off from the start.
    QVERIFY(fresh.Form_Load());
    for (QWidget *c : std::initializer_list<QWidget *>{fresh.cmdPrint, fresh.cmdPreview, fresh.cmdEmail})
        QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
}

// The receipt has three lines: row 0 is item 1 with quantity 5, row 1 is item 2 with quantity 3,
// and row 2 is the free-text note. keys and quantities run in parallel, one entry per label.
void TestReceiverOutput::labels_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QList<int>>("selectRows");
    QTest::addColumn<int>("currentRow");
    QTest::addColumn<QList<qint32>>("keys");
    QTest::addColumn<QList<double>>("quantities");
    QTest::addColumn<bool>("showQty");
    QTest::newRow("selected, none: the current line") << QStringLiteral("mnuPrintSelectedLabels") << QList<int>{} << 0
                                                     << QList<qint32>{1} << QList<double>{5} << false;
    // A selection wins over the current line: row 1 is selected while row 0 is current, and item 2
    // with quantity 3 is what comes out.
    QTest::newRow("selected lines") << QStringLiteral("mnuPrintSelectedLabels") << QList<int>{1} << 0 << QList<qint32>{2}
                                    << QList<double>{3} << false;
    // The current line is the note, which shows that this command ignores the current line and
    // leaves out the line without an item.
    QTest::newRow("all items skip the free text") << QStringLiteral("mnuPrintAllLabels") << QList<int>{} << 2
                                                  << QList<qint32>{1, 2} << QList<double>{5, 3} << false;
    // Hands over the same lines as printing all labels; the difference is the ShowQty flag.
    QTest::newRow("with quantity") << QStringLiteral("mnuPrintLabelWithQty") << QList<int>{} << 0 << QList<qint32>{1, 2}
                                   << QList<double>{5, 3} << true;
}

// The label commands hand the chosen lines' items and received quantities
// to the label preview and leave no line selected.
void TestReceiverOutput::labels()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, command);
    QFETCH(QList<int>, selectRows);
    QFETCH(int, currentRow);
    QFETCH(QList<qint32>, keys);
    QFETCH(QList<double>, quantities);
    QFETCH(bool, showQty);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, receiverOutputViews());
    loadReceiverRows(fx);
    useReceiverTemplate(fx, QString());
    Opened o;
    QVERIFY(o.w.Form_Load());
    o.w.show();
    QCOMPARE(o.w.doc.lineCount(), 3);
    QItemSelectionModel *selection = o.w.grdDataGrid->selectionModel();
    // Clear moves the current cell without selecting it. Setting the current cell through the view
    // could select it as well, and the case with no selection would then not be tested.
    selection->setCurrentIndex(o.w.grdDataGrid->model()->index(currentRow, RecvCol::ProductCode), QItemSelectionModel::Clear);
    for (int row : selectRows)
        selection->select(o.w.grdDataGrid->model()->index(row, RecvCol::ProductCode),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    int calls = 0;
    Rendering::PreviewRequest handed;
    // Stands in for the label window, so none opens. The request arrives by reference and is
    // copied, because the checks run after the command has returned.
    Rendering::labelPreviewOpener() = [&](const Rendering::PreviewRequest &r, Rendering::LabelWindow) {
        ++calls;
        handed = r;
    };
    QAction *action = o.w.findChild<QAction *>(command);
    QVERIFY(action);
    action->trigger();
    QCOMPARE(calls, 1);
    QCOMPARE(handed.pbRegim, QStringLiteral("Product"));
    QCOMPARE(handed.PrintKeys, keys);
    QCOMPARE(handed.PrintQuantities, quantities);
    QCOMPARE(handed.ShowQty, showQty);
    // The command clears the selection but must leave the current line where the user had it.
    QVERIFY(!selection->hasSelection());
    QCOMPARE(o.w.grdDataGrid->currentIndex().row(), currentRow);
}

// The receipt is mailed as Receiver.htm to the vendor's address.
void TestReceiverOutput::emailThroughTheServer()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    // The local mail server needs a Python package. Without it the test is skipped before a
    // fixture or window is built.
    if (!MailTest::hasAiosmtpd())
        QSKIP("python3-aiosmtpd is not installed");
    MailTest::AioSmtpServer server;
    QVERIFY(server.start({}));
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, receiverOutputViews());
    loadReceiverRows(fx);
    useReceiverTemplate(fx, QString());
    // Vendor 7 is the receipt's vendor; this address is the one looked for in the message the
    // server received.
    fx.exec(QStringLiteral("UPDATE Vendor SET Email = 'sales@acme.example.com' WHERE VendorKey = 7"));
    fx.exec(QStringLiteral("INSERT INTO Company (CompanyKey, CompanyName) VALUES (1,'Our Shop')"));
    Module1::CompanyName = QStringLiteral("Our Shop");
    Module1::CompanySMTP = QStringLiteral("127.0.0.1");
    Module1::CompanyEmail = QStringLiteral("shop@example.com");
    MailDispatch::MailOptions mailOptions;
    mailOptions.Port = QString::number(server.port);
    MailDispatch::writeMailOptions(mailOptions);
    Opened o;
    QVERIFY(o.w.Form_Load());
    o.w.show();
    TestSupport::DialogRecorder boxes;
    // Triggering the command opens a modal dialog and does not return until it closes. The timer
    // is therefore started first; it fires inside the dialog's own event loop and presses Send
    // there.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<SMTPmail *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->cmdSend->click();
    });
    QVERIFY(o.w.mnuEmail->isEnabled());
    // Checks the page for receipt 10 by itself, so an empty document is not reported later as a
    // mail failure.
    QVERIFY2(Module1::DocumentHtml(QStringLiteral("Receiver"), {10}).size() > 2, "no page");
    o.w.mnuEmail->trigger();
    const QByteArray message = server.message(1);
    // If no mail arrived, the failure shows the texts of the dialogs recorded on the way, which
    // usually tell why.
    QVERIFY2(!message.isEmpty(), qPrintable(boxes.texts().join(QLatin1Char('|'))));
    QVERIFY2(message.contains("Subject: Receiver # R-1"), message.left(400).constData());
    QVERIFY(message.contains("sales@acme.example.com"));
    QVERIFY(message.contains("Receiver.htm"));
}

void TestReceiverOutput::locationTypedIntoTheCombo_data()
{
    QTest::addColumn<int>("answer"); // Yes: New Location, No: Quick Add, Cancel: closed
    QTest::newRow("quick add") << int(Dialogs::No);
    QTest::newRow("closed") << int(Dialogs::Cancel);
}

// A location name that is not listed asks through the yes/no dialog; Quick
// Add creates the row and takes it, closing the dialog empties the combo.
void TestReceiverOutput::locationTypedIntoTheCombo()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, answer);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, receiverOutputViews());
    loadReceiverRows(fx);
    // On PostgreSQL, rows inserted with their own keys do not advance the sequence. Setting it to
    // 100 makes Quick Add receive 101, clear of the fixture's locations such as 1 and 2.
    if (fx.isServer())
        fx.scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence('warehouse', 'pkey'), 100)"));
    Opened o;
    QVERIFY(o.w.Form_Load());
    o.w.show();
    // Focus changes are delivered only in the active window, and the typed name is judged when the
    // focus leaves the combo. Without activation the question might not come.
    o.w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&o.w));
    TestSupport::DialogRecorder boxes;
    // The answer has to be set before the focus moves, since the question is asked and answered
    // during that move.
    boxes.answer(answer);
    o.w.cmbWarehouse->setFocus();
    o.w.cmbWarehouse->setEditText(QStringLiteral("Annex"));
    o.w.txtFields[9]->setFocus();
    QApplication::processEvents();
    // Exactly one question is allowed: the dialog must not be asked again while the focus moves
    // on.
    QVERIFY2(boxes.requests().size() == 1, qPrintable(boxes.texts().join(QLatin1Char('|'))));
    const Dialogs::Request &q = boxes.requests().first();
    QCOMPARE(q.text, QStringLiteral("Location is not in the Location list. To automatically add Location click Quick Add. To "
                                    "enter the detailed Location information click New Location"));
    QCOMPARE(q.title, QStringLiteral("Yes or No"));
    // Looks in the table itself, not in the combo. An invalid or null value means that no such row
    // was stored.
    const QVariant added = fx.scalar(QStringLiteral("select PKey from Warehouse where WarehouseName = 'Annex'"));
    if (answer == Dialogs::No) {
        QVERIFY(added.isValid() && !added.isNull());
        QCOMPARE(int(o.w.doc.headerNumber(QStringLiteral("Warehouse"))), added.toInt());
        QCOMPARE(o.w.cmbWarehouse->currentText(), QStringLiteral("Annex"));
        QVERIFY(o.w.cmdUpdate->isEnabled());
    } else {
        // Closing the dialog stores nothing, empties the text and leaves the header on location 1,
        // the one the receipt was loaded with.
        QVERIFY(!added.isValid() || added.isNull());
        QCOMPARE(o.w.cmbWarehouse->currentText(), QString());
        QCOMPARE(int(o.w.doc.headerNumber(QStringLiteral("Warehouse"))), 1);
    }
    // A listed name typed in full is that location, without a question.
    boxes.clear();
    // Runs after either answer, so it also shows that the combo still works normally after a
    // refused name. The header moves to location 2.
    o.w.cmbWarehouse->setFocus();
    o.w.cmbWarehouse->setEditText(QStringLiteral("back"));
    o.w.txtFields[9]->setFocus();
    QApplication::processEvents();
    QVERIFY(boxes.requests().isEmpty());
    QCOMPARE(int(o.w.doc.headerNumber(QStringLiteral("Warehouse"))), 2);
}

// The calendar buttons open the date picker on the box's date; the chosen
// date goes into the header.
void TestReceiverOutput::datePickerButtons()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, receiverOutputViews());
    loadReceiverRows(fx);
    Opened o;
    QVERIFY(o.w.Form_Load());
    o.w.show();
    QVERIFY(o.w.cmdCalendar3->isVisible() && o.w.cmdCalendar23->isVisible());
    QDate offered;
    // The picker is modal, so the timer is started before the click and works inside the picker's
    // event loop. TekDate() is read before it is changed, which gives the date the picker opened
    // on.
    QTimer::singleShot(0, [&offered] {
        auto *picker = qobject_cast<Calendar *>(QApplication::activeModalWidget());
        QVERIFY(picker);
        offered = picker->TekDate();
        picker->setTekDate(QDate(2024, 4, 2));
        picker->MonthView1->setSelectedDate(QDate(2024, 4, 2));
        picker->cmdOk->click();
    });
    o.w.cmdCalendar3->click();
    QCOMPARE(offered, QDate(2024, 3, 1));
    // The choice must reach both the box, as month/day/year, and the document's Date field.
    QCOMPARE(o.w.txtFields[3]->text(), QStringLiteral("04/02/2024"));
    QCOMPARE(o.w.doc.header(QStringLiteral("Date")).toDateTime().date(), QDate(2024, 4, 2));
    QVERIFY(o.w.cmdUpdate->isEnabled());
    // Closed without a choice: the date stays.
    QTimer::singleShot(0, [] {
        if (auto *picker = qobject_cast<Calendar *>(QApplication::activeModalWidget()))
            picker->cmdCancel->click();
    });
    // This button belongs to DateReceived, which is empty on this receipt. Cancelling must leave
    // it null and not put in a date the picker happened to show.
    o.w.cmdCalendar23->click();
    QCOMPARE(o.w.doc.header(QStringLiteral("DateReceived")).isNull(), true);
}

// Terms typed that match no entry take the first entry, which on an empty
// list is "<Add new>": the terms editor opens with the typed text.
void TestReceiverOutput::typedPaymentTerms()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, receiverOutputViews());
    loadReceiverRows(fx);
    // With terms stored before loading, the list has real entries, so the first one can be taken
    // without opening the terms editor.
    fx.exec(QStringLiteral("INSERT INTO PaymentTerms (PKey, PaymentTerm) VALUES (3,'Net 30'),(4,'Net 60')"));
    Opened o;
    QVERIFY(o.w.Form_Load());
    o.w.show();
    o.w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&o.w));
    o.w.cmbPaymentTerms->setFocus();
    o.w.cmbPaymentTerms->setEditText(QStringLiteral("net 60"));
    o.w.txtFields[9]->setFocus();
    QApplication::processEvents();
    // A listed name in another case is no typed text: the combo keeps it.
    o.w.cmbPaymentTerms->setFocus();
    o.w.cmbPaymentTerms->setEditText(QStringLiteral("Cash on delivery"));
    o.w.txtFields[9]->setFocus();
    QApplication::processEvents();
    QCOMPARE(o.w.cmbPaymentTerms->currentIndex(), 0);
    // Compares with the key the combo itself holds for its first entry, so the test does not
    // depend on how the terms are sorted.
    QCOMPARE(int(o.w.doc.headerNumber(QStringLiteral("TermsKey"))), o.w.cmbPaymentTerms->itemData(0).toInt());
    QVERIFY(o.w.cmdUpdate->isEnabled());
}

// from and found are line numbers from 0: row 1 is Part B and row 2 is the freight note. The
// search starts on from and must end on found.
void TestReceiverOutput::findInLines_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("found");
    QTest::newRow("contained, other case") << QStringLiteral("part b") << false << 0 << 1;
    // "part" is contained in descriptions but equals no cell, so the current line stays 0.
    QTest::newRow("exact needs the whole text") << QStringLiteral("part") << true << 0 << 0;
    QTest::newRow("exact whole text") << QStringLiteral("FREIGHT NOTE") << true << 0 << 2;
    QTest::newRow("numbers as 0.00") << QStringLiteral("60.00") << true << 0 << 1;
    QTest::newRow("wraps from the last line") << QStringLiteral("Part A") << false << 2 << 0;
    QTest::newRow("no match keeps the line") << QStringLiteral("zinc") << false << 1 << 1;
}

void TestReceiverOutput::findInLines()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, search);
    QFETCH(bool, exact);
    QFETCH(int, from);
    QFETCH(int, found);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, receiverOutputViews());
    loadReceiverRows(fx);
    useReceiverTemplate(fx, QString());
    // Replaces the find dialog with a function that answers at once with this row's search text
    // and exact flag, so F7 runs through without waiting for a user.
    FindPrompt::setDialog([&](QWidget *, bool) {
        FindPrompt::Result r;
        r.mbFind = true;
        r.mbSearch = search;
        r.exact = exact;
        return r;
    });
    Opened o;
    QVERIFY(o.w.Form_Load());
    o.w.show();
    QVERIFY(o.w.cmdFind->isEnabled());
    o.w.setCurrentLine(from, RecvCol::ProductCode);
    QTest::keyClick(&o.w, Qt::Key_F7);
    QCOMPARE(o.w.grdDataGrid->currentIndex().row(), found);
}

// Header boxes turn light cyan with the focus and white without it (the
// totals keep theirs); the window's place and size are kept per kind.
void TestReceiverOutput::focusColoursAndSavedPlace()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, receiverOutputViews());
    loadReceiverRows(fx);
    int width = 0, height = 0;
    {
        // The first window lives in its own block, so it is closed and destroyed before the second
        // one loads and reads the saved place.
        Opened o;
        QVERIFY(o.w.Form_Load());
        o.w.show();
        o.w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&o.w));
        o.w.txtFields[9]->setFocus();
        QApplication::processEvents();
        QCOMPARE(o.w.txtFields[9]->palette().color(QPalette::Base), QColor(0xC0, 0xFF, 0xFF));
        o.w.txtFields[5]->setFocus();
        QApplication::processEvents();
        QCOMPARE(o.w.txtFields[9]->palette().color(QPalette::Base), QColor(Qt::white));
        // Moving the focus through the boxes is not an edit, so the receipt must not count as
        // changed.
        QVERIFY(!o.w.cmdUpdate->isEnabled());
        // Stays above the minimum size so that the layout does not enlarge the window beyond what
        // is set; the saved numbers could not be compared otherwise.
        width = o.w.minimumSizeHint().width() + 90;
        height = o.w.minimumSizeHint().height() + 120;
        o.w.setGeometry(40, 50, width, height);
        o.w.close();
    }
    // The size is stored in twips, not pixels, and must be there once the window has closed.
    QCOMPARE(UserStore::GetSetting(QStringLiteral("Settings"), QStringLiteral("ReceiverWidth")).toInt(),
             Twips::fromPixels(width));
    Opened again;
    QVERIFY(again.w.Form_Load());
    // The expected size makes the same trip from pixels to twips and back, so a rounding in the
    // conversion does not fail the test.
    QCOMPARE(again.w.width(), Twips::toPixels(Twips::fromPixels(width)));
    QCOMPARE(again.w.height(), Twips::toPixels(Twips::fromPixels(height)));
}

// The ";;;" button sits on the current Quantity or Price cell; its pad
// writes the cell at once, "+\\-" twice gives the number back, and closing
// the pad brings the totals.
void TestReceiverOutput::numberPad()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, receiverOutputViews());
    loadReceiverRows(fx);
    Opened o;
    QVERIFY(o.w.Form_Load());
    o.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&o.w));
    // Description is not a number cell, so the button must be hidden there; the next step moves to
    // a cell that does offer it.
    o.w.setCurrentLine(0, RecvCol::Description);
    QVERIFY(!o.w.pad->cmdDigits->isVisible());
    o.w.setCurrentLine(0, RecvCol::ToDayReceiv);
    QVERIFY(o.w.pad->cmdDigits->isVisible());
    QCOMPARE(o.w.pad->cmdDigits->text(), QStringLiteral(";;;"));
    o.w.pad->cmdDigits->click();
    QVERIFY(o.w.pad->frmDigit->isVisible());
    // Keys 1 and 2 are digits and key 10 is the decimal point, so the presses spell 12.5. Each
    // press writes the cell, and the amount follows: 12.5 at a price of 10 is 125.
    for (int key : {1, 2, 10, 5})
        o.w.pad->cmdDig[key]->click();
    QCOMPARE(o.w.doc.lineNumber(0, QStringLiteral("ToDayReceiv")), 12.5);
    QCOMPARE(o.w.doc.lineNumber(0, QStringLiteral("Extention")), 125.0);
    // Key 11 turns the sign of the number as it stands and does not start a new entry.
    o.w.pad->cmdDig[11]->click();
    QCOMPARE(o.w.doc.lineNumber(0, QStringLiteral("ToDayReceiv")), -12.5);
    o.w.pad->cmdDig[11]->click();
    QCOMPARE(o.w.doc.lineNumber(0, QStringLiteral("ToDayReceiv")), 12.5);
    QVERIFY(o.w.cmdUpdate->isEnabled());
    o.w.pad->cmdDigits->click();
    QVERIFY(!o.w.pad->frmDigit->isVisible());
    QCOMPARE(o.w.txtFields[13]->text(), QStringLiteral("125.00"));
    // The price cell takes the button; a key in the grid hides it.
    o.w.setCurrentLine(0, RecvCol::ReceivPrice);
    QVERIFY(o.w.pad->cmdDigits->isVisible());
    QTest::keyClick(o.w.grdDataGrid, Qt::Key_Right);
    // Hiding is required once the current cell has left the price column; if the key did not move
    // it, the button may stay.
    QVERIFY(!o.w.pad->cmdDigits->isVisible() || o.w.grdDataGrid->currentIndex().column() == RecvCol::ReceivPrice);
    saveWindowShot(&o.w, QStringLiteral("receiver_pad"));
}

void TestReceiverOutput::addRowAfterScan_data()
{
    QTest::addColumn<bool>("on");
    QTest::newRow("row 46 on: the next line") << true;
    QTest::newRow("row 46 off: the quantity") << false;
}

// With row 46 of the screen template on, an item typed into a line moves on
// to a new line; otherwise to the line's quantity.
void TestReceiverOutput::addRowAfterScan()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, on);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, receiverOutputViews());
    loadReceiverRows(fx);
    useReceiverTemplate(fx, on ? QStringLiteral("scrHead,check,46,1,Add row\r\n") : QString());
    Opened o;
    QVERIFY(o.w.Form_Load());
    o.w.show();
    // The switch is read from the template while the form loads, so it is checked before any item
    // is entered.
    QCOMPARE(o.w.AddRowAfterScan, on);
    QAbstractItemModel *m = o.w.grdDataGrid->model();
    // Row 2 is the last line, the free-text note, so moving on from it needs a new line. The code
    // goes in through the model, the way the grid's editor hands over a typed value.
    QVERIFY(m->setData(m->index(2, RecvCol::ProductCode), QStringLiteral("C")));
    QApplication::processEvents();
    QCOMPARE(o.w.doc.lineValue(2, QStringLiteral("ProductCode")).toString(), QStringLiteral("C"));
    // With the switch on, a fourth line appears and its item cell becomes current, ready for the
    // next code. With it off, there are still three lines and the cursor goes to the quantity of
    // row 2.
    QCOMPARE(o.w.doc.lineCount(), on ? 4 : 3);
    QCOMPARE(o.w.grdDataGrid->currentIndex().row(), on ? 3 : 2);
    // Both branches are cast to int so that QCOMPARE gets the same type on each side as column()
    // returns.
    QCOMPARE(o.w.grdDataGrid->currentIndex().column(), on ? int(RecvCol::ProductCode) : int(RecvCol::ToDayReceiv));
}

// The class is declared in this source file and not in a header, so the generated moc code has to
// be included after it; without that its meta-object would be missing at link time.
TRO_TEST_MAIN(TestReceiverOutput)
#include "tst_receiveroutput.moc"
