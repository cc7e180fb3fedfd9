// The work order and transfer editor's output: the screen template, preview,
// print, product labels, on both engines.
#include "core/Module1.h"
#include "core/EditorRequests.h"
#include "core/Session.h"
#include "core/CommandRegistry.h"
#include "core/AppContext.h"
#include "mail/MailDispatch.h"
#include "mail/tests/MailTestServers.h"
#include "mail/ui/MailCommands.h"
#include "mail/ui/SMTPmail.h"
#include "testsupport/RoadSteps.h"
#include "rendering/ui/PreviewCommands.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"
#include "workorders/tests/WorkOrderFixture.h"
#include "workorders/ui/InvoiceO.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>
#include <QtTest>

using namespace WorkOrderTests;
using namespace WorkOrders;

namespace {

// Work order 40 for customer 12 with lines A (2) and B (3); transfer 41
// without a customer; template 7 shows the Item, Description and Quantity
// columns and the Location column (row 33 at 1).
const char *const outputRows = R"SQL(
INSERT INTO Customer (CustomerKey, CustomNomer, FullName) VALUES (12,'C-12','Ann Ltd');
INSERT INTO Template (PKey, FormName, TemplateName, TemplateScreen) VALUES (8,'WorkOrder','Plain','');
INSERT INTO Invoice (InvKey, InvNomer, TxnType, Status, Customer, Date, Warehouse, TemplateKey, ItemLocation)
  VALUES (40,'WO-40',2,0,12,'2024-03-01 00:00:00',1,0,0),(41,'TR-41',3,0,0,'2024-03-02 00:00:00',1,0,0);
INSERT INTO InvoiceDetail (InvDetKey, InvNomer, ProductKey, ProductCode, Description, Quantity, UnitPrice, Extention, Warehouse, ItemType)
  VALUES (400,'WO-40',1,'A','Part A',2,9,18,1,2),(401,'WO-40',2,'B','Part B',3,18,54,1,2),
         (410,'TR-41',1,'A','Part A',1,0,0,1,2);
)SQL";

// The screen text of template 7, its lines separated by CR LF.
void addShopFloorTemplate(const SharedConnectionFixture &fx)
{
    // Each template line has five comma-separated parts. For "scrHead,check,26,1,Part" the row
    // number is 26, the 1 switches the row on and "Part" is the heading. Row 31 has 0, so
    // screenTemplate() expects no "Amount" column. The text is bound as a parameter, which keeps
    // its CR LF intact.
    fx.exec(QStringLiteral("INSERT INTO Template (PKey, FormName, TemplateName, TemplateScreen) VALUES (7,'WorkOrder','Shop floor',?)"),
            {QStringLiteral("scrHead,check,26,1,Part\r\nscrHead,check,27,1,What\r\nscrHead,check,29,1,How many\r\n"
                            "scrHead,check,33,1,Bin\r\nscrHead,check,31,0,Amount")});
}

// One call of the form's previewOpener, copied so that a test can inspect it after the call has
// returned.
struct Opened
{
    Rendering::PreviewRequest request;
    bool templated = false;
};

}

// Each test builds its own program directory, database fixture and form, in that order. C++
// destroys them in reverse, so the form goes before the connection it works on.
class TestWorkOrderOutput : public QObject
{
    Q_OBJECT
private slots:
    // Global data rows: QtTest runs every test function once per engine row, and again for each
    // row of its own _data function. preview() has three rows, so it runs three times per engine.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        // These are globals and stay set for the whole run. The e-mail test expects an amount
        // written as "72.00", with two decimals.
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
    }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void init()
    {
        // Runs before every data row. The reset comes first so that nothing of the previous row's
        // session is left, and the login must follow it or it would be wiped again.
        Module1::CurrentSession.reset();
        Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    }

    void preview_data();
    void preview();
    void printNeedsATemplate();
    void labels_data();
    void labels();
    void screenTemplate();
    void templateOpensTheDesigner();
    void addRowAfterScan_data();
    void addRowAfterScan();
    void emailSendsThePage_data();
    void emailSendsThePage();
};

// "WorkOrderm" is expected because preview() sets pbManufacture for work orders.
// printNeedsATemplate() leaves that flag alone and expects plain "WorkOrder".
void TestWorkOrderOutput::preview_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("templated");
    QTest::addColumn<QString>("kind"); // "" when nothing opens
    QTest::newRow("work order, template") << "WorkOrder" << 40 << true << "WorkOrderm";
    QTest::newRow("work order, simple") << "WorkOrder" << 40 << false << "WorkOrderm";
    // Transfer 41 is stored with customer 0. The empty kind makes preview() check that no request
    // was made, even with the template option chosen.
    QTest::newRow("transfer without customer") << "Transfer" << 41 << true << "";
}

void TestWorkOrderOutput::preview()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(int, key);
    QFETCH(bool, templated);
    QFETCH(QString, kind);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    // The common rows go in first: outputRows refers to products 1 and 2 and to warehouse 1
    // without inserting them.
    loadWorkOrderRows(fx);
    fx.script(QString::fromLatin1(outputRows));
    InvoiceO w;
    // The kind and key must be set before Form_Load(), which loads the document they name.
    w.pbRegim = regim;
    w.pbInvKey = key;
    w.pbNew = false;
    w.pbManufacture = regim == QLatin1String("WorkOrder");
    QVERIFY(w.Form_Load());
    QList<Opened> opened;
    // The replaced opener only records its arguments, so the test needs no real preview window.
    w.previewOpener = [&opened](const Rendering::PreviewRequest &r, bool t) { opened << Opened{r, t}; };
    (templated ? w.optTemplate : w.optSimple)->setChecked(true);
    // Lines count from 0, so this is the second line, B. It differs from the first line so that
    // the check at the end can tell a kept position from a reset one.
    w.setCurrentLine(1);
    w.mnuPreview->trigger();
    if (kind.isEmpty()) {
        QVERIFY(opened.isEmpty());
        return;
    }
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0].request.pbRegim, kind);
    QCOMPARE(opened[0].templated, templated);
    // The request carries the document's own key, for example {40}, and not the keys of its lines.
    QCOMPARE(opened[0].request.PrintKeys, QList<qint32>{key});
    // Previewing must leave the user on the line they were on.
    QCOMPARE(w.currentLine(), 1);
}

void TestWorkOrderOutput::printNeedsATemplate()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    fx.script(QString::fromLatin1(outputRows));
    // Records the message boxes, so that the refusal can be checked by its text and title without
    // anyone answering it.
    TestSupport::DialogRecorder dialogs;
    InvoiceO w;
    w.pbRegim = QStringLiteral("WorkOrder");
    w.pbInvKey = 40;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    QList<Opened> opened;
    w.previewOpener = [&opened](const Rendering::PreviewRequest &r, bool t) { opened << Opened{r, t}; };
    QVERIFY(w.cmdPrint->isEnabled());
    // "<Add new>" is the last entry of the list and not a real template, so choosing it counts as
    // having no template to print with. The text check below guards the assumption about its
    // place.
    w.cmbTemplate->setCurrentIndex(w.cmbTemplate->count() - 1);
    QCOMPARE(w.cmbTemplate->currentText(), QStringLiteral("<Add new>"));
    w.cmdPrint_Click();
    QCOMPARE(dialogs.requests().size(), 1);
    QCOMPARE(dialogs.requests()[0].text, QStringLiteral("Select Template"));
    QCOMPARE(dialogs.requests()[0].title, QStringLiteral("Print"));
    QVERIFY(opened.isEmpty());
    // A template chosen: the preview of the kind opens with the document.
    w.cmbTemplate->setCurrentIndex(w.cmbTemplate->findData(8));
    w.cmdPrint_Click();
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0].request.pbRegim, QStringLiteral("WorkOrder"));
    QVERIFY(opened[0].templated);
}

// The keys are product keys, not line keys, and the quantities run parallel to them: line A gives
// product 1 with 2, line B gives product 2 with 3.
void TestWorkOrderOutput::labels_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QList<qint32>>("keys");
    QTest::addColumn<QList<double>>("quantities");
    QTest::addColumn<bool>("showQty");
    QTest::newRow("selected, none selected: the current line")
        << int(InvoiceO::LabelChoice::Selected) << QList<qint32>{2} << QList<double>{3} << false;
    QTest::newRow("all") << int(InvoiceO::LabelChoice::All) << QList<qint32>{1, 2} << QList<double>{2, 3} << false;
    // Same products and quantities as "all"; only the ShowQty flag differs.
    QTest::newRow("with quantity") << int(InvoiceO::LabelChoice::WithQuantity) << QList<qint32>{1, 2} << QList<double>{2, 3}
                                   << true;
}

void TestWorkOrderOutput::labels()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, choice);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    fx.script(QString::fromLatin1(outputRows));
    InvoiceO w;
    w.pbRegim = QStringLiteral("WorkOrder");
    w.pbInvKey = 40;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    QList<Opened> opened;
    w.previewOpener = [&opened](const Rendering::PreviewRequest &r, bool t) { opened << Opened{r, t}; };
    w.setCurrentLine(1);
    // Clearing the selection in Qt leaves the current index in place. It has to come after
    // setCurrentLine(), since moving to a line may select it again, and the first data row needs a
    // current line with nothing selected.
    w.grdDataGrid->clearSelection();
    w.printLabels(InvoiceO::LabelChoice(choice));
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0].request.pbRegim, QStringLiteral("Product"));
    // QTEST compares with the named column of the current data row, which is why only "choice" is
    // fetched above.
    QTEST(opened[0].request.PrintKeys, "keys");
    QTEST(opened[0].request.PrintQuantities, "quantities");
    QTEST(opened[0].request.ShowQty, "showQty");
}

void TestWorkOrderOutput::screenTemplate()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    fx.script(QString::fromLatin1(outputRows));
    addShopFloorTemplate(fx);
    // The work order must point at template 7 before the form loads, because loading is what
    // applies the template to the grid.
    fx.exec(QStringLiteral("UPDATE Invoice SET TemplateKey=7 WHERE InvKey=40"));
    InvoiceO w;
    w.pbRegim = QStringLiteral("WorkOrder");
    w.pbInvKey = 40;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    // Collects the headings of the visible columns in model order, so the comparison covers which
    // columns show, their order and their captions.
    QStringList shown;
    for (int c = 0; c < w.grdDataGrid->model()->columnCount(); ++c)
        if (!w.grdDataGrid->isColumnHidden(c))
            shown << w.grdDataGrid->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(shown, (QStringList{"Part", "What", "How many", "Bin"}));
    // The row was stored with ItemLocation 0. The 1 comes from row 33 being on in the template.
    QCOMPARE(w.doc.headerNumber(QStringLiteral("ItemLocation")), 1.0);
    // Each entry of the list holds the template's PKey as its data, which findData() in the other
    // tests relies on too.
    QCOMPARE(w.cmbTemplate->currentData().toInt(), 7);
}

// "&Template" opens the layout designer on the chosen template of the kind;
// "<Add new>" opens nothing; "&Options" is the screen-template editor's.
void TestWorkOrderOutput::templateOpensTheDesigner()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    fx.script(QString::fromLatin1(outputRows));
    addShopFloorTemplate(fx);
    QStringList opened;
    // The registry is shared by the whole process and this handler refers to the local list, so an
    // empty handler replaces it before the function ends. Each request is flattened to
    // "kind:key:form", giving "WorkOrder:7:WorkOrder" for template 7.
    CommandRegistry::instance().registerEditor<TemplateDesignerRequest>([&](const TemplateDesignerRequest &r) {
        opened << r.pbRegim + QLatin1Char(':') + QString::number(r.key) + QLatin1Char(':') + r.currentForm;
        return false;
    });
    {
        // The inner block destroys the form while the handler is still registered.
        InvoiceO w;
        w.pbRegim = QStringLiteral("WorkOrder");
        w.pbInvKey = 40;
        w.pbNew = false;
        QVERIFY(w.Form_Load());
        QVERIFY(w.cmdTemplate->isEnabled());
        QCOMPARE(w.cmdOptions->text(), QStringLiteral("&Options"));
        w.cmbTemplate->setCurrentIndex(w.cmbTemplate->findData(7));
        w.cmdTemplate->click();
        // Second click, now on "<Add new>". The final comparison expects exactly one entry, so a
        // request from this click would fail it.
        w.cmbTemplate->setCurrentIndex(w.cmbTemplate->count() - 1);
        w.cmdTemplate->click();
        // Clears the changed mark so that the form is destroyed with no edits pending.
        w.doc.SetChanged(false);
    }
    CommandRegistry::instance().registerEditor<TemplateDesignerRequest>({});
    QCOMPARE(opened, QStringList{QStringLiteral("WorkOrder:7:WorkOrder")});
}

void TestWorkOrderOutput::addRowAfterScan_data()
{
    QTest::addColumn<bool>("on");
    QTest::newRow("row 46 on: the next line") << true;
    QTest::newRow("row 46 off: the quantity") << false;
}

// With row 46 of the screen template on, an item typed into the last line
// moves on to a new line; otherwise to the line's quantity.
void TestWorkOrderOutput::addRowAfterScan()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, on);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, workOrderViews());
    loadWorkOrderRows(fx);
    fx.script(QString::fromLatin1(outputRows));
    // The first two lines end in CR LF, so the row 46 line can simply be appended when the case is
    // "on". When "off" the row is absent altogether, not present with 0.
    fx.exec(QStringLiteral("INSERT INTO Template (PKey, FormName, TemplateName, TemplateScreen) VALUES (9,'WorkOrder','Scan',?)"),
            {QStringLiteral("scrHead,check,26,1,Item\r\nscrHead,check,29,1,Qty\r\n")
             + (on ? QStringLiteral("scrHead,check,46,1,Add row\r\n") : QString())});
    fx.exec(QStringLiteral("UPDATE Invoice SET TemplateKey=9 WHERE InvKey=40"));
    InvoiceO w;
    w.pbRegim = QStringLiteral("WorkOrder");
    w.pbInvKey = 40;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.show();
    QCOMPARE(w.AddRowAfterScan, on);
    w.doc.addLine();
    w.showDocument();
    QAbstractItemModel *m = w.grdDataGrid->model();
    // Writing through the model stands for typing the code into the cell.
    QVERIFY(m->setData(m->index(2, WoCol::ProductCode), QStringLiteral("C")));
    // Lets queued events run before the line count and cursor are read, as the move to the next
    // cell may be delivered through the event loop.
    QApplication::processEvents();
    QCOMPARE(w.doc.lineText(2, QStringLiteral("ProductCode")).trimmed(), QStringLiteral("C"));
    QCOMPARE(w.doc.lineCount(), on ? 4 : 3);
    QCOMPARE(w.grdDataGrid->currentIndex().row(), on ? 3 : 2);
    QCOMPARE(w.grdDataGrid->currentIndex().column(), on ? int(WoCol::ProductCode) : int(WoCol::Quantity));
    w.doc.SetChanged(false);
}

void TestWorkOrderOutput::emailSendsThePage_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("to");        // "" : the recipient is typed into the mail dialog
    QTest::addColumn<QStringList>("page");  // texts the attached page holds
    // The assembly name, its quantity and the location "Back" come from the receiver row and
    // TermPkey that the test adds below, not from outputRows.
    QTest::newRow("work order for a customer")
        << "WorkOrder" << 40 << "ann@example.test"
        << QStringList{"Work Order", "WO-40", "Assembly: ", "ASM", "Quantity: ", "Location: ", "Back", "Part A", "Part B",
                       "72.00"};
    QTest::newRow("transfer without a customer")
        << "Transfer" << 41 << ""
        << QStringList{"Transfer Order", "TR-41", "From Location: ", "Main", "Ship to Location: ", "Back", "1 Back St", "Part A"};
}

// File › E-mail of a work order or a transfer sends its page, as the other
// documents send theirs: the mail dialog opens with the customer's address
// (a transfer for nobody: the address typed into it), the subject and the
// page file attached; the message the local server took, read by a MIME
// parser, holds the page with the document's header and lines.
void TestWorkOrderOutput::emailSendsThePage()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(int, key);
    QFETCH(QString, to);
    QFETCH(QStringList, page);
    if (!MailTest::hasAiosmtpd())
        QSKIP("python3-aiosmtpd is not installed");
    MailTest::AioSmtpServer server;
    // The server starts before the mail options are written, because they need the port it listens
    // on.
    QVERIFY(server.start({}));
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, viewsWithTheirSources({QStringLiteral("Stock"), QStringLiteral("InvoiceDetailq"),
                                                               QStringLiteral("InvPay")}));
    loadWorkOrderRows(fx);
    fx.script(QString::fromLatin1(outputRows));
    // The assembly work order 40 builds (2 ASM at 72.00 into Back) and the
    // transfer's destination, Back, with its address.
    fx.script(QStringLiteral(
        "UPDATE Customer SET Email = 'ann@example.test' WHERE CustomerKey = 12;\n"
        "INSERT INTO ReceiverDetail (RecDetKey, ReceiverNomer, ProductKey, ProductCode, Description, ToDayReceiv, UnitPrice, "
        "ItemType, Warehouse, Customer, Status) VALUES (30,'m',6,'ASM','Assembly',2,72,12,2,12,0);\n"
        "UPDATE Invoice SET OrdKey = 30, TermPkey = 2 WHERE InvKey = 40;\n"
        "UPDATE Invoice SET TermPkey = 2, ShipTo1 = '1 Back St', ShipTo2 = 'Unit 2' WHERE InvKey = 41;"));
    // Registers the mail commands that the form's Email menu entry leads to.
    registerMailCommands(CommandRegistry::instance(), AppContext::current());
    Module1::CompanyName = QStringLiteral("Acme");
    // The loopback address, together with the port written below, sends the mail to the local test
    // server.
    Module1::CompanySMTP = QStringLiteral("127.0.0.1");
    Module1::CompanyEmail = QStringLiteral("shop@acme.example.test");
    fx.exec(QStringLiteral("INSERT INTO Company (CompanyName, Email) VALUES ('Acme', 'shop@acme.example.test')"));
    MailDispatch::MailOptions mailOptions;
    mailOptions.Port = QString::number(server.port);
    MailDispatch::writeMailOptions(mailOptions);

    InvoiceO w;
    w.pbRegim = regim;
    w.pbInvKey = key;
    w.pbNew = false;
    w.pbManufacture = regim == QLatin1String("WorkOrder");
    QVERIFY(w.Form_Load());
    w.show();
    RoadSteps::activate(&w);
    TestSupport::DialogRecorder boxes;
    QString shownTo, subject;
    bool dialog = false;
    // The mail dialog is modal, so the menu command does not return until it closes. The timer
    // keeps firing inside the dialog's event loop and fills it in from there.
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        auto *d = qobject_cast<SMTPmail *>(QApplication::activeModalWidget());
        // Acts once, and only when the mail dialog is the active modal window and visible. The
        // flag is set before Send is clicked, because sending may run events and let the timer
        // fire again.
        if (!d || dialog || !d->isVisible())
            return;
        dialog = true;
        // Read before anything is typed, so for the transfer it stays empty and matches the empty
        // "to".
        shownTo = d->txtPersonToEmail->text();
        subject = d->txtSubject->text();
        if (to.isEmpty())
            RoadSteps::typeInto(d->txtPersonToEmail, QStringLiteral("shop@example.test"));
        RoadSteps::click(d->cmdSend);
    });
    watch.start(20);
    RoadSteps::menuCommand(&w, QStringLiteral("File"), QStringLiteral("Email"));
    watch.stop();
    // If no dialog came up, the failure prints the recorded message boxes, which may say why.
    QVERIFY2(dialog, qPrintable(boxes.texts().join(u'|')));
    QCOMPARE(shownTo, to);
    const QString number = key == 40 ? QStringLiteral("WO-40") : QStringLiteral("TR-41");
    QCOMPARE(subject, regim + QStringLiteral(" # ") + number);
    // The server's answer, and nothing else.
    QCOMPARE(boxes.requests().size(), 1);

    // The message as a MIME parser reads it.
    const QString file = dir.file(QStringLiteral("message.eml"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(server.message(1));
    // Closing flushes the buffered bytes to disk before the Python process opens the file.
    out.close();
    QProcess python;
    // The script prints the subject, then the recipient, then for each part with a file name a
    // "FILE" line and its content, decoded from cp1252. The checks below depend on that order.
    python.start(MailTest::python(),
                 {QStringLiteral("-c"),
                  QStringLiteral("import email,sys\n"
                                 "m=email.message_from_binary_file(open(sys.argv[1],'rb'))\n"
                                 "print(m['Subject'])\n"
                                 "print(m['To'])\n"
                                 "for p in m.walk():\n"
                                 "  if p.get_filename():\n"
                                 "    print('FILE', p.get_filename())\n"
                                 "    print(p.get_payload(decode=True).decode('cp1252'))\n"),
                  file});
    QVERIFY(python.waitForFinished(30000));
    const QString parsed = QString::fromUtf8(python.readAllStandardOutput());
    const QStringList lines = parsed.split(u'\n');
    QCOMPARE(lines.value(0), regim + QStringLiteral(" # ") + number);
    // Uses contains() because a To header may hold more than the bare address.
    QVERIFY2(lines.value(1).contains(to.isEmpty() ? QStringLiteral("shop@example.test") : to), qPrintable(lines.value(1)));
    // The attachment is named after the kind, for example "WorkOrder.htm", and must appear as a
    // whole line of the output.
    QVERIFY2(lines.contains(QStringLiteral("FILE ") + regim + QStringLiteral(".htm")), qPrintable(parsed));
    for (const QString &text : page)
        QVERIFY2(parsed.contains(text), qPrintable(text + QStringLiteral(" missing in:\n") + parsed));
}

TRO_TEST_MAIN(TestWorkOrderOutput)
#include "tst_workorderoutput.moc"
