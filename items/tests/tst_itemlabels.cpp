// Label commands of the item editors, on both engines: "&Print" of the item
// editor hands the item and its label count to the label preview, the
// multi-entry editor's label template list and "&Print", and the label
// template commands that wait for a layout designer.

#include "core/Module1.h"
#include "items/tests/ItemEditorTestDb.h"
#include "items/ui/ProduDet.h"
#include "items/ui/ProduDetMulti.h"
#include "core/CommandRegistry.h"
#include "core/AppContext.h"
#include "rendering/ui/LabelCommands.h"
#include "rendering/ui/PreviewCommands.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QComboBox>
#include <QPushButton>
#include <QtTest>

namespace {

// Takes the place of the label preview for as long as it lives, so a test can read the request
// instead of opening a window. The opener holds a pointer to this object, so the capture must stay
// where it was built and must not be copied.
struct ItemLabelCapture
{
    int calls = 0;
    Rendering::PreviewRequest request;
    ItemLabelCapture()
    {
        Rendering::labelPreviewOpener() = [this](const Rendering::PreviewRequest &r, Rendering::LabelWindow) {
            ++calls;
            // Only the latest request is kept; the call counter tells a test whether there was
            // more than one.
            request = r;
        };
    }
    // The opener is emptied, not put back to what it held before, so captures cannot be nested.
    ~ItemLabelCapture() { Rendering::labelPreviewOpener() = {}; }
};

}

// Each test builds its helpers in the same order: program folder, dialog recorder, database,
// capture, editor. Locals are destroyed in reverse, so the editor goes first, while the capture
// and the database still exist.
class tst_itemlabels : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { ItemEditorTestDb::engineRows(); }
    // The label previews, as start-up registers them.
    void initTestCase() { Rendering::registerRenderingCommands(CommandRegistry::instance(), AppContext::current()); }
    void init() { Module1::CurrentSession.reset(); }
    void cleanupTestCase() { ItemEditorTestDb::Fixture::releaseAll(); }

    // The expected labels are received less sold, with 1 as the floor: 10 - 3 gives 7, while 0 - 0
    // and 1 - 4 = -3 both give 1. A part of a unit counts as a whole label here, 2.6 giving 3.
    void editorPrint_data()
    {
        QTest::addColumn<double>("received");
        QTest::addColumn<double>("sold");
        QTest::addColumn<double>("labels");
        QTest::newRow("7 on hand") << 10.0 << 3.0 << 7.0;
        QTest::newRow("1 on hand") << 1.0 << 0.0 << 1.0;
        QTest::newRow("none on hand") << 0.0 << 0.0 << 1.0;
        QTest::newRow("below zero") << 1.0 << 4.0 << 1.0;
        QTest::newRow("a part on hand") << 2.6 << 0.0 << 3.0;
    }
    // "&Print": the item with its on-hand count (at least one label).
    void editorPrint()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine == QLatin1String("postgres") && !TestSupport::TestDatabase::serverAvailable())
            QSKIP("TRO_PG_CONNINFO is not set");
        QFETCH(double, received);
        QFETCH(double, sold);
        QFETCH(double, labels);
        TestSupport::ProgramDir dir;
        TestSupport::DialogRecorder dialogs;
        ItemEditorTestDb::Fixture db(engine);
        const int key = db.item(QStringLiteral("BOLT"), 2, {}, QStringLiteral("4006381333931"));
        // The item has no stored count of its own in this setup; the on-hand figure has to come
        // from the receipt line and the invoice line below, both at warehouse 1 with status 0.
        db.exec(QStringLiteral("INSERT INTO Receiver (ReceiverNomer, TxnType) VALUES ('R-1', 0)"));
        db.exec(QStringLiteral("INSERT INTO Invoice (InvNomer, TxnType) VALUES ('I-1', 0)"));
        db.exec(QStringLiteral("INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ToDayReceiv, Warehouse, Status) "
                               "VALUES ('R-1', ?, ?, 1, 0)"),
                {key, received});
        db.exec(QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, ProductKey, Quantity, Warehouse, Status) "
                               "VALUES ('I-1', ?, ?, 1, 0)"),
                {key, sold});
        ItemLabelCapture capture;
        ProduDet w;
        // The kind, the key and the new flag are set before Form_Load, which has to find them to
        // load the stored item.
        w.pbRegim = QStringLiteral("Product");
        w.pbInvKey = key;
        w.pbNew = false;
        QVERIFY(w.Form_Load());
        w.cmdPrint->click();
        QCOMPARE(capture.calls, 1);
        QCOMPARE(capture.request.pbRegim, QStringLiteral("Product"));
        // Key, number and quantity travel in three parallel lists, one entry per item, so the same
        // index must mean the same item in each of them.
        QCOMPARE(capture.request.PrintKeys, QList<qint32>{key});
        QCOMPARE(capture.request.PrintNumbers, QStringList{QStringLiteral("BOLT")});
        QCOMPARE(capture.request.PrintQuantities, QList<double>{labels});
        QCOMPARE(capture.request.owner, &w);
        QVERIFY(!w.cmdLabelTemplate->isEnabled());
        QVERIFY(dialogs.requests().isEmpty());
    }

    // A new item without a code prints nothing.
    void newItemPrintsNothing()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine == QLatin1String("postgres") && !TestSupport::TestDatabase::serverAvailable())
            QSKIP("TRO_PG_CONNINFO is not set");
        TestSupport::ProgramDir dir;
        TestSupport::DialogRecorder dialogs;
        ItemEditorTestDb::Fixture db(engine);
        ItemLabelCapture capture;
        ProduDet w;
        w.pbRegim = QStringLiteral("Product");
        w.pbInvKey = -1;
        w.pbNew = true;
        QVERIFY(w.Form_Load());
        // Qt ignores click() on a disabled button, so the count of 0 holds whether the button is
        // disabled or its handler turns back.
        w.cmdPrint->click();
        QCOMPARE(capture.calls, 0);
    }

    // The multi-entry editor's label template list: the kind's templates and
    // "<Add new>", a new batch on the third entry; "&Print" has no stored
    // item to label; "&Label Template" waits for a designer.
    void multiEntryTemplates()
    {
        QFETCH_GLOBAL(QString, engine);
        if (engine == QLatin1String("postgres") && !TestSupport::TestDatabase::serverAvailable())
            QSKIP("TRO_PG_CONNINFO is not set");
        TestSupport::ProgramDir dir;
        TestSupport::DialogRecorder dialogs;
        ItemEditorTestDb::Fixture db(engine);
        db.exec(QStringLiteral("INSERT INTO Template (PKey, FormName, TemplateName, TemplatePrint, Inactive) VALUES "
                               "(5,'Product','Shelf','',0),(6,'Product','Bin','',0),(7,'Product','Box','',0)"));
        ItemLabelCapture capture;
        ProduDetMulti w;
        QVERIFY(w.Form_Load());
        QVERIFY(w.cmbTemplate);
        // Three stored templates and the "<Add new>" entry make 4, with "<Add new>" last at index
        // 3.
        QCOMPARE(w.cmbTemplate->count(), 4);
        QCOMPARE(w.cmbTemplate->itemText(3), QStringLiteral("<Add new>"));
        QCOMPARE(w.cmbTemplate->currentIndex(), 2);
        // The batch must hold the key carried by the selected entry, not its position. The key is
        // read from the entry itself, so the test does not depend on how the templates are sorted.
        QCOMPARE(int(Module1::NzDouble(w.batch.value(QStringLiteral("TemplateKey")))),
                 w.cmbTemplate->itemData(2).toInt());
        QVERIFY(!w.cmdOK->isEnabled());

        // Choosing a template stores its key and marks the batch changed.
        const int first = w.cmbTemplate->itemData(0).toInt();
        w.cmbTemplate->setCurrentIndex(0);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // test emits it by hand to reach the code that stores the key.
        emit w.cmbTemplate->activated(0);
        QCOMPARE(int(Module1::NzDouble(w.batch.value(QStringLiteral("TemplateKey")))), first);

        w.txtProductName->setText(QStringLiteral("HAMMER"));
        // The name goes into both the box and the batch, so a missing name cannot be the reason
        // that nothing is printed.
        w.batch.setValue(QStringLiteral("ProductName"), QStringLiteral("HAMMER"));
        w.cmdPrint->click();
        QCOMPARE(capture.calls, 0);
        QVERIFY(!w.cmdTemplate->isEnabled());
        QVERIFY(dialogs.requests().isEmpty());
    }
};

// The moc include after this line is needed because the Q_OBJECT class is declared in a .cpp file.
TRO_TEST_MAIN(tst_itemlabels)
#include "tst_itemlabels.moc"
