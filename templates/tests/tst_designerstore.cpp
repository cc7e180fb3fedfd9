/*
 * Drives the layout designer window against a real Template table on each engine row supplied by
 * the test support. The usual path is to insert a row, set pbRegim and pbKey on the window, call
 * Form_Load, change the model or not, save, and then compare the stored text or picture rows with
 * what the window holds. The keys must be set before Form_Load, since that call decides which row
 * and which layout the window works on. Message boxes are captured by a recorder created just
 * before the step under test, so its list holds the boxes of that step and those after it. The
 * last test goes through the command registry instead, to check what a caller's request turns
 * into.
 */
#include "templates/defaults/DefaultLayouts.h"
#include "templates/store/DesignerStore.h"
#include "templates/ui/TemplatesCommands.h"
#include "templates/ui/frmNewProperties.h"

#include "core/AppContext.h"
#include "core/EditorRequests.h"
#include "core/CommandRegistry.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QtTest>

// The layout designer on its Template row: reading a layout into the design
// and writing it back, pictures of image elements copied into ImageP, the row
// it opens for each caller, New, Save and Close with the modified flag.

using namespace Designer;
using Layout::Band;

namespace {

const char *CloseAsked = "Are you sure you want to close the form without saving?";

// The line break is also put after the last line, so a text built here ends the way a saved one
// does and its breaks can be counted as lines.
QString layoutLines(const QStringList &lines) { return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"); }

// The third field is the band height: the 500 of itemhead is what bandHeight(Band::ItemHead) must
// return after loading.
const QStringList BandRecords = {QStringLiteral("main,head,900,8652,0,"), QStringLiteral("main,itemhead,500,8652,0,"),
                           QStringLiteral("main,item,400,8652,0,"), QStringLiteral("main,footer,2000,8652,0,")};

// After the index come top and then left: moving label 1 with moveElement(600, 300) is later
// expected to be saved as "picHead,label,1,300,600,". The text is substituted last, so a percent
// marker inside it would not be taken for another placeholder.
QString labelRecord(int index, const QString &text, const QString &band = QStringLiteral("picHead"))
{
    return QStringLiteral("%1,label,%2,100,200,300,1500,-2147483643,0,norm,norm,Arial,8,%3,,0,data,norm,0")
        .arg(band)
        .arg(index)
        .arg(text);
}

// The reference is the last field and may be empty, a file path or a negative ImageP key written
// as text.
QString imageRecord(int index, const QString &reference)
{
    return QStringLiteral("picHead,image,%1,100,100,600,600,%2").arg(index).arg(reference);
}

// A 40 × 20 picture with a red left half, written as PNG.
QString writeRedPicture(const QString &path)
{
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // image is saved. Pixel (5, 5), which the tests probe, lies in the red half.
    QPainter(&img).fillRect(0, 0, 20, 20, Qt::red);
    img.save(path, "PNG");
    return path;
}

// The row is named after the form, so form "Invoice" gives "Invoice layout", which the window
// title test relies on. Rows that must be found under another name are therefore inserted by hand
// in the tests that need them.
int addTemplateRow(SharedConnectionFixture &fx, int key, const QString &form, const QString &print)
{
    fx.exec(QStringLiteral("insert into Template (PKey, FormName, TemplateName, TemplatePrint, Inactive) "
                           "values (?, ?, ?, ?, 0)"),
            {key, form, form + QStringLiteral(" layout"), print});
    return key;
}

QString storedPrint(SharedConnectionFixture &fx, int key)
{
    return fx.scalar(QStringLiteral("select TemplatePrint from Template where PKey=?"), {key}).toString();
}

// Element record indices of a kind in a layout text, in order.
QList<int> recordIndices(const QString &text, const QString &kind)
{
    QList<int> out;
    for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char(','));
        // The size check skips the document line, which has only two fields. A comma inside a
        // label's text does no harm here, as only the second and third fields are read.
        if (f.size() > 2 && f.at(1) == kind)
            out << f.at(2).toInt();
    }
    return out;
}

}

class tst_DesignerStore : public QObject
{
    Q_OBJECT
private slots:
    // Global data makes QtTest run every test function once per engine row, multiplied by the
    // function's own data rows. Each test picks up the current engine with
    // TRO_FETCH_GLOBAL_ENGINE.
    void initTestCase_data() { TestSupport::addEngineRows(); }
    // Runs once after the last test, so the connections shared by the fixtures are kept from one
    // test to the next until here.
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }

    void emptyDesignIsFiveLines();
    void labelsRenumbered();
    void pictureStoredUnderItsKey();
    void pictureNotStored_data();
    void pictureNotStored();
    void labelKindCheck_data();
    void labelKindCheck();
    void openRow_data();
    void openRow();
    void bandsByKind();
    void closeAndModified();
    void failedSaveKeepsModified();
    void newRowSaved();
    void callers_data();
    void callers();
};

void tst_DesignerStore::emptyDesignIsFiveLines()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    const int key = addTemplateRow(fx, 7, QStringLiteral("Invoice"), QString());
    frmNewProperties w;
    w.pbRegim = QStringLiteral("Invoice");
    w.pbKey = key;
    QVERIFY(w.Form_Load());
    QVERIFY(w.SaveLayoutText());
    const QString text = storedPrint(fx, key);
    QVERIFY(text.endsWith(QStringLiteral("\r\n")));
    // One document line and four band lines: an empty layout text still loads with all bands and
    // is written out in full.
    QCOMPARE(text.count(QStringLiteral("\r\n")), 5);
    QVERIFY(text.startsWith(QStringLiteral("document,Invoice\r\nmain,head,")));
}

void tst_DesignerStore::labelsRenumbered()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    // The gaps in 2, 5, 9 must close to 1, 2, 3 on loading. A comma separates the fields, so a
    // comma within a text is stored as a tilde: "b~c" has to arrive in the model as "b,c".
    const QString text = layoutLines(QStringList{QStringLiteral("document,Invoice")} + BandRecords
                              + QStringList{labelRecord(2, QStringLiteral("a")), labelRecord(5, QStringLiteral("b~c")),
                                            labelRecord(9, QStringLiteral("d"))});
    const int key = addTemplateRow(fx, 3, QStringLiteral("Invoice"), text);
    frmNewProperties w;
    w.pbRegim = QStringLiteral("Invoice");
    w.pbKey = key;
    QVERIFY(w.Form_Load());
    QCOMPARE(w.windowTitle(), QStringLiteral("Template: Invoice layout"));
    QCOMPARE(w.model().indices(Kind::Label), (QList<int>{1, 2, 3}));
    QCOMPARE(w.model().label(2)->text, QStringLiteral("b,c"));
    QCOMPARE(w.model().bandHeight(Band::ItemHead), 500);
    // Renumbering while loading must not count as a user's change, or closing an untouched layout
    // would ask for confirmation.
    QVERIFY(!w.model().isModified());
    QVERIFY(w.SaveLayoutText());
    QCOMPARE(recordIndices(storedPrint(fx, key), QStringLiteral("label")), (QList<int>{1, 2, 3}));
}

void tst_DesignerStore::pictureStoredUnderItsKey()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    TestSupport::ProgramDir dir;
    const QString picture = writeRedPicture(dir.file(QStringLiteral("logo.png")));
    // Three images for three cases: no reference, a path to a file that does not exist, and a real
    // picture. Only the third may produce an ImageP row.
    const QString text = layoutLines(QStringList{QStringLiteral("document,Invoice")} + BandRecords
                              + QStringList{imageRecord(1, QString()), imageRecord(2, dir.file(QStringLiteral("gone.png"))),
                                            imageRecord(3, picture)});
    const int key = addTemplateRow(fx, 12, QStringLiteral("Invoice"), text);
    frmNewProperties w;
    w.pbRegim = QStringLiteral("Invoice");
    w.pbKey = key;
    QVERIFY(w.Form_Load());
    // Created after Form_Load, so it records the save alone. Neither the empty reference nor the
    // missing file may bring up a message there.
    TestSupport::DialogRecorder boxes;
    QVERIFY(w.SaveLayoutText());
    QVERIFY2(boxes.requests().isEmpty(), qPrintable(boxes.texts().join(u'|')));
    QCOMPARE(fx.count(QStringLiteral("ImageP")), 1);
    // The picture key is minus (template key times 10000 plus image index): template 12 and image
    // 3 give -(120000 + 3) = -120003. The negative sign keeps it apart from positive values in
    // ProductKey.
    const QByteArray bytes =
        fx.scalar(QStringLiteral("select ImageI from ImageP where ProductKey=?"), {-120003}).toByteArray();
    const QImage stored = QImage::fromData(bytes);
    QCOMPARE(stored.size(), QSize(40, 20));
    QCOMPARE(stored.pixelColor(5, 5), QColor(Qt::red));
    const QString saved = storedPrint(fx, key);
    // The saved text carries the key in place of the path, and the model is updated to match, so
    // the next save sees a reference that is already stored.
    QVERIFY2(saved.contains(QStringLiteral("picHead,image,3,100,100,600,600,-120003\r\n")), qPrintable(saved));
    QCOMPARE(w.model().image(3)->reference, QStringLiteral("-120003"));
    // The missing file showed the program folder's logo and keeps that path.
    QCOMPARE(w.model().image(2)->reference, Designer::missingPictureFallback());
    // The element still shows its picture, now read by its key.
    QCOMPARE(w.picture(QStringLiteral("-120003")).size(), QSize(40, 20));

    // Saving again copies nothing again.
    fx.exec(QStringLiteral("update ImageP set ImageI=? where ProductKey=?"), {QByteArray("marker"), -120003});
    QVERIFY(w.SaveLayoutText());
    QCOMPARE(fx.count(QStringLiteral("ImageP")), 1);
    QCOMPARE(fx.scalar(QStringLiteral("select ImageI from ImageP where ProductKey=?"), {-120003}).toByteArray(),
             QByteArray("marker"));

    // Opened again: the picture comes from its row.
    fx.exec(QStringLiteral("update ImageP set ImageI=? where ProductKey=?"), {bytes, -120003});
    // A second window is used because the first one has already shown this picture; here it has to
    // be read from the restored ImageP row.
    frmNewProperties again;
    again.pbRegim = QStringLiteral("Invoice");
    again.pbKey = key;
    QVERIFY(again.Form_Load());
    QCOMPARE(again.model().image(3)->reference, QStringLiteral("-120003"));
    QCOMPARE(again.picture(again.model().image(3)->reference).pixelColor(5, 5), QColor(Qt::red));
}

void tst_DesignerStore::pictureNotStored_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a text file") << QByteArray("PRIVATE KEY\nabc\n") << QStringLiteral("is not a picture");
    // The explicit length of 16 is needed because the bytes contain zeros, at which a plain
    // literal would be cut off. They hold the 8-byte PNG signature, a 4-byte length and the IHDR
    // type with nothing after it, so the format is recognised but decoding fails.
    QTest::newRow("a damaged PNG") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16)
                                   << QStringLiteral("cannot be read as a picture");
    // Empty content tells the test to build an oversized file itself rather than to write an empty
    // one.
    QTest::newRow("too large") << QByteArray() << QStringLiteral("is larger than");
}

void tst_DesignerStore::pictureNotStored()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    SharedConnectionFixture fx(engine);
    TestSupport::ProgramDir dir;
    const QString path = dir.file(QStringLiteral("picture.bin"));
    {
        // The inner block closes the file, and so flushes it, before the designer reads it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (content.isEmpty())
            QVERIFY(f.resize(MaxPictureBytes + 1));
        else
            f.write(content);
    }
    const QString text =
        layoutLines(QStringList{QStringLiteral("document,Invoice")} + BandRecords + QStringList{imageRecord(1, path)});
    const int key = addTemplateRow(fx, 4, QStringLiteral("Invoice"), text);
    frmNewProperties w;
    w.pbRegim = QStringLiteral("Invoice");
    w.pbKey = key;
    QVERIFY(w.Form_Load());
    TestSupport::DialogRecorder boxes;
    // A picture that cannot be copied does not fail the save: the layout is written with the path
    // unchanged, no ImageP row appears, and one message names both the file and the reason.
    QVERIFY(w.SaveLayoutText());
    QCOMPARE(fx.count(QStringLiteral("ImageP")), 0);
    QCOMPARE(w.model().image(1)->reference, path);
    QVERIFY(storedPrint(fx, key).contains(QStringLiteral(",600,") + path + QStringLiteral("\r\n")));
    QCOMPARE(boxes.requests().size(), 1);
    QVERIFY2(boxes.texts().at(0).contains(path) && boxes.texts().at(0).contains(reason),
             qPrintable(boxes.texts().at(0)));
}

void tst_DesignerStore::labelKindCheck_data()
{
    // The check works in one direction. A CustomerLabel designer refuses every other kind listed
    // here, even another label kind, while a document designer accepts a label layout or an empty
    // kind.
    QTest::addColumn<QString>("designer");
    QTest::addColumn<QString>("layoutKind");
    QTest::addColumn<bool>("refused");
    QTest::newRow("label designer, invoice layout") << "CustomerLabel" << "Invoice" << true;
    QTest::newRow("label designer, vendor label") << "CustomerLabel" << "VendorLabel" << true;
    QTest::newRow("label designer, its own kind") << "CustomerLabel" << "CustomerLabel" << false;
    QTest::newRow("document designer, a label layout") << "Invoice" << "CustomerLabel" << false;
    QTest::newRow("document designer, empty kind") << "Order" << "" << false;
}

void tst_DesignerStore::labelKindCheck()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, designer);
    QFETCH(QString, layoutKind);
    QFETCH(bool, refused);
    SharedConnectionFixture fx(engine);
    const QString text = layoutLines(QStringList{QStringLiteral("document,") + layoutKind} + BandRecords
                              + QStringList{labelRecord(1, QStringLiteral("x"), QStringLiteral("picFooter"))});
    const int key = addTemplateRow(fx, 5, designer, text);
    frmNewProperties w;
    w.pbRegim = designer;
    w.pbKey = key;
    // Set beforehand to show the effect of a refusal: the file name is cleared along with the
    // design, whereas an accepted layout leaves it alone.
    w.iFile = QStringLiteral("/tmp/some.dtm");
    TestSupport::DialogRecorder boxes;
    // A refused layout still loads successfully; the refusal shows only in the message, the empty
    // design and the cleared file name.
    QVERIFY(w.Form_Load());
    QCOMPARE(boxes.texts(), refused ? QStringList{QStringLiteral("It is not label template")} : QStringList());
    QCOMPARE(w.model().indices(Kind::Label).size(), refused ? 0 : 1);
    QCOMPARE(w.iFile.isEmpty(), refused);
}

void tst_DesignerStore::openRow_data()
{
    QTest::addColumn<QString>("currentForm");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<QString>("storedName"); // a stored row of that TemplateName with an empty layout
    // Zero means that no stored row is behind the design, either because it is new or because
    // nothing was found; the found column tells these apart.
    QTest::addColumn<int>("expectedKey");
    QTest::addColumn<QString>("expectedPrint"); // "default" for the built-in layout
    QTest::addColumn<bool>("found");
    QTest::newRow("by key") << "Invoice" << 2 << false << "" << 2 << "stored" << true;
    // The new flag wins over the key: row 2 exists, yet the result has key 0 and an empty layout.
    QTest::newRow("new row") << "Invoice" << 2 << true << "" << 0 << "" << true;
    QTest::newRow("missing key") << "Invoice" << 99 << false << "" << 0 << "" << false;
    QTest::newRow("statement, none") << "Customer statement" << 2 << false << "" << 0 << "default" << true;
    // The statement row is looked up by name, so the passed key 2 is ignored. A stored row with an
    // empty layout keeps its key 1 but gets the built-in text.
    QTest::newRow("statement, empty layout") << "Customer statement" << 2 << false << "Customer statement" << 1
                                             << "default" << true;
    QTest::newRow("RMA, none") << "CustomerRMA" << 2 << false << "" << 0 << "default" << true;
    // Unlike the statement, a stored RMA row with an empty layout stays empty; the built-in RMA
    // layout is used only when there is no row.
    QTest::newRow("RMA, stored") << "CustomerRMA" << 2 << false << "RMA template" << 1 << "" << true;
}

void tst_DesignerStore::openRow()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, currentForm);
    QFETCH(int, key);
    QFETCH(bool, isNew);
    QFETCH(QString, storedName);
    QFETCH(int, expectedKey);
    QFETCH(QString, expectedPrint);
    QFETCH(bool, found);
    SharedConnectionFixture fx(engine);
    // Inserted directly because the lookup needs this exact TemplateName, and addTemplateRow would
    // append " layout" to the form.
    if (!storedName.isEmpty())
        fx.exec(QStringLiteral("insert into Template (PKey, FormName, TemplateName, TemplatePrint, Inactive) "
                               "values (1, ?, ?, '', 0)"),
                {currentForm, storedName});
    addTemplateRow(fx, 2, QStringLiteral("Invoice"), QStringLiteral("stored"));
    const TemplateRow row = openTemplateRow(currentForm, key, isNew, QStringLiteral("Invoice"));
    QCOMPARE(row.found, found);
    QCOMPARE(row.key, expectedKey);
    QString want = expectedPrint;
    if (want == QLatin1String("default"))
        want = currentForm == QLatin1String("CustomerRMA") ? ModuleSQL::DefaultRMALayout()
                                                          : ModuleSQL::DefaultCustomerStatementLayout();
    QCOMPARE(row.print, want);
    // Opening stores nothing.
    QCOMPARE(fx.count(QStringLiteral("Template")), storedName.isEmpty() ? 1 : 2);
}

void tst_DesignerStore::bandsByKind()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    const int labelKey = addTemplateRow(fx, 1, QStringLiteral("Customer"), ModuleSQL::DefaultCustomerLabelLayout());
    const int invoiceKey = addTemplateRow(fx, 2, QStringLiteral("Invoice"), ModuleSQL::DefaultInvoiceLayout());
    frmNewProperties w;
    w.pbRegim = QStringLiteral("CustomerLabel");
    w.pbKey = labelKey;
    QVERIFY(w.Form_Load());
    // A child widget does not report itself visible while its window is hidden, so the window must
    // be shown before the bands are checked.
    w.show();
    QVERIFY(w.band(Band::Footer)->isVisible());
    for (Band b : {Band::Head, Band::ItemHead, Band::Item})
        QVERIFY(!w.band(b)->isVisible());
    QCOMPARE(w.model().indices(Kind::Field).size(), 5);
    // The same window is loaded again on purpose: the three bands hidden for the label must come
    // back, and the label's fields must be replaced rather than added to.
    w.pbRegim = QStringLiteral("Invoice");
    w.pbKey = invoiceKey;
    QVERIFY(w.Form_Load());
    for (Band b : {Band::Head, Band::ItemHead, Band::Item, Band::Footer})
        QVERIFY(w.band(b)->isVisible());
    QCOMPARE(w.model().bandHeight(Band::Head), 3252);
    QCOMPARE(w.model().indices(Kind::Field).size(),
             Layout::readLayoutText(ModuleSQL::DefaultInvoiceLayout()).design.fields.size());
    QCOMPARE(w.model().pageWidth(), 9864);
}

void tst_DesignerStore::closeAndModified()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    const QString text = layoutLines(QStringList{QStringLiteral("document,Invoice")} + BandRecords
                              + QStringList{labelRecord(1, QStringLiteral("x"))});
    const int key = addTemplateRow(fx, 8, QStringLiteral("Invoice"), text);
    {
        // An unchanged layout closes without a question. The block destroys this window before the
        // modified case starts with a fresh one.
        frmNewProperties w;
        w.pbRegim = QStringLiteral("Invoice");
        w.pbKey = key;
        QVERIFY(w.Form_Load());
        w.show();
        TestSupport::DialogRecorder boxes;
        w.reject();
        QVERIFY(boxes.requests().isEmpty());
        QVERIFY(!w.isVisible());
    }
    frmNewProperties w;
    w.pbRegim = QStringLiteral("Invoice");
    w.pbKey = key;
    QVERIFY(w.Form_Load());
    w.show();
    w.model().moveElement({Kind::Label, 1}, 600, 300);
    TestSupport::DialogRecorder boxes;
    // No to the question means the window stays open and the change is kept, which the save below
    // then writes.
    boxes.answer(Dialogs::No);
    w.reject();
    QCOMPARE(boxes.texts(), QStringList{QString::fromLatin1(CloseAsked)});
    QVERIFY(w.isVisible());
    boxes.clear();
    w.cmdSave_Click();
    QVERIFY(!w.model().isModified());
    QVERIFY(storedPrint(fx, key).contains(QStringLiteral("picHead,label,1,300,600,")));
    w.reject();
    QVERIFY(boxes.requests().isEmpty());
    QVERIFY(!w.isVisible());
}

void tst_DesignerStore::failedSaveKeepsModified()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    const QString text = layoutLines(QStringList{QStringLiteral("document,Invoice")} + BandRecords
                              + QStringList{labelRecord(1, QStringLiteral("x"))});
    const int key = addTemplateRow(fx, 9, QStringLiteral("Invoice"), text);
    frmNewProperties w;
    w.pbRegim = QStringLiteral("Invoice");
    w.pbKey = key;
    QVERIFY(w.Form_Load());
    w.show();
    w.model().moveElement({Kind::Label, 1}, 600, 300);
    // Another workstation deleted the template meanwhile.
    fx.exec(QStringLiteral("delete from Template where PKey=?"), {key});
    TestSupport::DialogRecorder boxes;
    // The save must report the vanished row instead of inserting it again, and must leave the
    // modified flag set so that closing still warns about the unsaved work.
    w.cmdSave_Click();
    QCOMPARE(boxes.requests().size(), 1);
    QVERIFY2(boxes.texts().at(0).contains(QStringLiteral("cannot be found")), qPrintable(boxes.texts().at(0)));
    QVERIFY(w.model().isModified());
    QCOMPARE(fx.count(QStringLiteral("Template")), 0);
    boxes.clear();
    boxes.answer(Dialogs::No);
    w.reject();
    QCOMPARE(boxes.texts(), QStringList{QString::fromLatin1(CloseAsked)});
    QVERIFY(w.isVisible());

    // A label text the format cannot carry leaves the row as it was.
    const int other = addTemplateRow(fx, 10, QStringLiteral("Invoice"), text);
    frmNewProperties w2;
    w2.pbRegim = QStringLiteral("Invoice");
    w2.pbKey = other;
    QVERIFY(w2.Form_Load());
    // One character over the limit. The text is written straight through the label pointer, so
    // touch() follows to have the model count as changed before the save is tried.
    w2.model().label(1)->text = QString(Layout::MaxTextLength + 1, QLatin1Char('a'));
    w2.model().touch();
    boxes.clear();
    w2.cmdSave_Click();
    QCOMPARE(boxes.requests().size(), 1);
    QVERIFY(w2.model().isModified());
    QCOMPARE(storedPrint(fx, other), text);
}

void tst_DesignerStore::newRowSaved()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    TestSupport::ProgramDir dir;
    const QString picture = writeRedPicture(dir.file(QStringLiteral("p.png")));
    frmNewProperties w;
    w.pbRegim = QStringLiteral("Order");
    w.pbNew = true;
    int saved = -1;
    // The window reports the key of the saved row through this pointer; -1 cannot be mistaken for
    // a key the table handed out.
    w.savedKey = &saved;
    QVERIFY(w.Form_Load());
    // Loading a new layout inserts nothing; the row appears with the first save.
    QCOMPARE(fx.count(QStringLiteral("Template")), 0);
    // The design is taken as a copy, extended and loaded back, which places an image in the model
    // without using the window's controls.
    Layout::LayoutDesign d = w.model().design();
    Layout::LayoutImage img;
    img.index = 1;
    img.reference = picture;
    img.width = img.height = 600;
    d.images << img;
    w.model().loadDesign(d);
    QVERIFY(w.SaveLayoutText());
    const int key = fx.scalar(QStringLiteral("select PKey from Template where FormName='Order'")).toInt();
    QVERIFY(key > 0);
    QCOMPARE(saved, key);
    QCOMPARE(w.property("pbKey").toInt(), key);
    // The same key rule as for an existing row, but the template key is known only once the row is
    // inserted: key 1 with image 1 would give -10001.
    const int imageKey = -(key * 10000 + 1);
    QCOMPARE(fx.count(QStringLiteral("ImageP")), 1);
    QCOMPARE(fx.scalar(QStringLiteral("select ProductKey from ImageP")).toInt(), imageKey);
    QVERIFY(storedPrint(fx, key).startsWith(QStringLiteral("document,Order\r\n")));
    // Saved again: the same row, no second picture.
    QVERIFY(w.SaveLayoutText());
    QCOMPARE(fx.count(QStringLiteral("Template")), 1);
    QCOMPARE(fx.count(QStringLiteral("ImageP")), 1);
}

void tst_DesignerStore::callers_data()
{
    QTest::addColumn<QString>("regim");
    QTest::addColumn<QString>("currentForm");
    // A key of -1 stands for a caller that passes none. The statement then ends with 0, as no such
    // row is stored, while the RMA ticket finds row 4 by its name.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expectedKey");
    QTest::addColumn<bool>("labelLayout");
    // Where currentForm is empty the section is expected to fall back to regim, as for the sales
    // editor with "Invoice".
    QTest::addColumn<QString>("expectedSection");
    QTest::newRow("sales editor") << "Invoice" << "" << 1 << 1 << false << "Invoice";
    QTest::newRow("purchase order editor") << "POrder" << "" << 2 << 2 << false << "POrder";
    QTest::newRow("point of sale") << "Sale Receipt" << "Sale Receipt" << 2 << 2 << false << "Sale Receipt";
    QTest::newRow("customer label") << "CustomerLabel" << "CustomerLabel" << 3 << 3 << true << "CustomerLabel";
    QTest::newRow("item label") << "Product" << "" << 5 << 5 << true << "Product";
    QTest::newRow("statement options") << "Customer statement" << "Customer statement" << -1 << 0 << false
                                        << "Customer statement";
    QTest::newRow("RMA ticket") << "CustomerRMA" << "CustomerRMA" << -1 << 4 << false << "CustomerRMA";
}

void tst_DesignerStore::callers()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, regim);
    QFETCH(QString, currentForm);
    QFETCH(int, key);
    QFETCH(int, expectedKey);
    QFETCH(bool, labelLayout);
    QFETCH(QString, expectedSection);
    SharedConnectionFixture fx(engine);
    TestSupport::ProgramDir dir;
    addTemplateRow(fx, 1, QStringLiteral("Invoice"), ModuleSQL::DefaultInvoiceLayout());
    addTemplateRow(fx, 2, QStringLiteral("POrder"), ModuleSQL::DefaultPOrderLayout());
    addTemplateRow(fx, 3, QStringLiteral("Customer"), ModuleSQL::DefaultCustomerLabelLayout());
    fx.exec(QStringLiteral("insert into Template (PKey, FormName, TemplateName, TemplatePrint, Inactive) "
                           "values (4, 'CustomerRMA', 'RMA template', ?, 0)"),
            {ModuleSQL::DefaultRMALayout()});
    addTemplateRow(fx, 5, QStringLiteral("Product"), ModuleSQL::DefaultItemLabelLayout());
    CommandRegistry &registry = CommandRegistry::instance();
    AppContext context;
    registerTemplatesCommands(registry, context);

    // Every open starts from its own request, whatever the one before set.
    for (int round = 0; round < 2; ++round) {
        if (round == 0) {
            // An earlier caller's leftovers that must not reach the next open.
            TemplateDesignerRequest before;
            before.pbRegim = QStringLiteral("Product");
            before.key = 5;
            before.productCode = QStringLiteral("12345");
            // Queued before openEditor because the dialog runs its own event loop inside that
            // call; the timer fires there and closes it, otherwise the test would hang.
            QTimer::singleShot(0, [] {
                if (auto *w = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                    w->reject();
            });
            registry.openEditor(before);
        }
        TemplateDesignerRequest r;
        r.pbRegim = regim;
        r.currentForm = currentForm;
        r.key = key;
        // These start values match no expected result, so the checks fail if the timer never meets
        // the designer: the code is not empty, -2 is neither a real key nor the 0 of an unsaved
        // row, and the field count is below zero.
        QString seenRegim, seenSection, seenCode = QStringLiteral("unset");
        int seenKey = -2;
        bool seenLabel = false;
        qsizetype fields = -1;
        // The window exists only while openEditor runs, so its state is copied out here and
        // compared after the call returns.
        QTimer::singleShot(0, [&] {
            auto *w = qobject_cast<frmNewProperties *>(QApplication::activeModalWidget());
            if (!w)
                return;
            seenRegim = w->pbRegim;
            seenSection = w->mbCurrent_Form;
            seenKey = w->openRow().key;
            seenLabel = w->model().isLabelLayout();
            seenCode = w->pbProductCode;
            fields = w->model().indices(Kind::Field).size();
            w->reject();
        });
        registry.openEditor(r);
        QCOMPARE(seenRegim, regim);
        QCOMPARE(seenSection, expectedSection);
        QCOMPARE(seenKey, expectedKey);
        QCOMPARE(seenLabel, labelLayout);
        // The product code 12345 of the earlier request must not show up in this one, which sets
        // no code.
        QVERIFY(seenCode.isEmpty());
        QVERIFY(fields > 0);
    }
    // The registry is a shared instance that outlives this function, while context is a local, so
    // these entries are replaced with empty ones before it goes away.
    registry.registerEditor<TemplateDesignerRequest>({});
    registry.registerCommand(QStringLiteral("frmNewProperties:Customer statement"), {});
}

// The moc include after this is needed because the class with Q_OBJECT is declared in this source
// file and not in a header.
TRO_TEST_MAIN(tst_DesignerStore)
#include "tst_designerstore.moc"
