/*
 * Exercises the designer window the way its menu does: a test creates an element, runs a menu
 * command by name and reads the result back from the model. init builds a fresh window on the
 * "Invoice" field list for every test and cleanup destroys it. Dialogs that a command opens are
 * answered by a hook or by a DialogRecorder, which must be set up before the command runs. Most
 * tests clear the modified flag after creating their element, so that the flag speaks for the
 * command alone. fitPicture and pictureTransforms work without the window, and the last test opens
 * one of its own for a label layout.
 */
#include "templates/drawing/LayoutDrawing.h"
#include "templates/ui/frmBarCode.h"
#include "templates/ui/frmCoordinates.h"
#include "templates/ui/frmNewProperties.h"

#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QtTest>

// Element formatting in the layout designer: alignment, widths, shapes,
// colours, coordinates, pictures, field lists and the barcode properties
// dialog, each through the window's commands.

using namespace Designer;
using Layout::Band;

namespace {

// Saves a picture of the window as name.png when TRO_SCREENSHOT_DIR names a folder, creating that
// folder if need be. Without the variable it returns at once, so an ordinary run writes no files
// and no test result depends on it.
void shootWindow(QWidget &w, const QString &name)
{
    const QByteArray dir = qgetenv("TRO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    w.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name + QStringLiteral(".png")));
}

}

// QtTest calls init and cleanup around every test and, for tests with a table, around every row.
// No element, hook or chosen width carries over from one to the next.
class tst_DesignerFormat : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void alignmentTicks();
    void lineWidthWithBoxSelected();
    void borderWidthWithLineSelected();
    void boxShape();
    void boxCoordinates_data();
    void boxCoordinates();
    void lineCoordinates();
    void noneInFieldList();
    void fitPicture();
    void loadPicture();
    void colourCancelAndOk();
    void fontOfLabel();
    void barcodeDialog();
    void barcodeDialogCancel();
    void barcodeDialogOkUntouched_data();
    void barcodeDialogOkUntouched();
    void pictureTransforms();
    void labelLayoutScreenshot();

private:
    // Sets the tool first, because the model creates an element of the current tool's kind, and
    // calls syncAll so that the window shows what the model now holds. The new element is left
    // selected; the tests rely on that and run their commands without selecting anything. If
    // nothing was created the result has the index -1, which names no element.
    ElementId make(Tool tool, Band band, QPoint from, QPoint to)
    {
        m_w->model().setTool(tool);
        const auto id = m_w->model().createElement(band, from, to);
        m_w->syncAll();
        return id.value_or(ElementId{Kind::Label, -1});
    }
    // Declared before m_w on purpose of lifetime: members are destroyed in reverse order, so the
    // catalogue outlives the window that was given its address.
    TemplateFieldCatalogue m_catalogue;
    std::unique_ptr<frmNewProperties> m_w;
};

// The catalogue is loaded and pbRegim set to the same kind before openDesigner is called with the
// two of them in place.
void tst_DesignerFormat::init()
{
    m_catalogue.load(u"Invoice");
    m_w = std::make_unique<frmNewProperties>();
    m_w->pbRegim = QStringLiteral("Invoice");
    m_w->openDesigner(&m_catalogue);
    m_w->show();
}

// Runs after a failed test as well. The window holds the hooks, and these refer to local variables
// of the test that has just ended, so it has to go before the next one starts.
void tst_DesignerFormat::cleanup() { m_w.reset(); }

void tst_DesignerFormat::alignmentTicks()
{
    frmNewProperties &w = *m_w;
    const ElementId field = make(Tool::Field, Band::Head, QPoint(100, 100), QPoint(1500, 400));
    QCOMPARE(field.kind, Kind::Field);
    // Clears the flag after the element was made, so that isModified() below can be put down to
    // the command.
    w.model().setModified(false);
    w.menuCommand(QStringLiteral("mnuRightJustifyF"));
    QCOMPARE(w.model().field(field.index)->alignment, 1);
    QVERIFY(w.model().isModified());
    // One tick over both groups: of the three field items and the three label items, just the one
    // that was chosen is checked. Alignment 1 is right and 2 is centred.
    for (const char *n : {"mnuLeftJustifyF", "mnuRightJustifyF", "mnuCenterF", "mnuLeftJustify", "mnuRightJustify",
                          "mnuCenter"})
        QCOMPARE(w.menuItem(QString::fromLatin1(n))->isChecked(), qstrcmp(n, "mnuRightJustifyF") == 0);
    // The label items act on labels only.
    w.menuCommand(QStringLiteral("mnuCenter"));
    // A field is selected, so the label command leaves it at 1.
    QCOMPARE(w.model().field(field.index)->alignment, 1);
    w.menuCommand(QStringLiteral("mnuCenterF"));
    QCOMPARE(w.model().field(field.index)->alignment, 2);
    QVERIFY(!w.menuItem(QStringLiteral("mnuRightJustifyF"))->isChecked());
    QVERIFY(w.menuItem(QStringLiteral("mnuCenterF"))->isChecked());
    // The label alignment items belong to the menu but are not shown.
    QVERIFY(!w.menuItem(QStringLiteral("mnuCenter"))->isVisible());
}

// A line width chosen while a box is selected changes neither the box nor the modified flag, but
// it is remembered: the item for 7 is ticked and the next line drawn gets the width 7.
void tst_DesignerFormat::lineWidthWithBoxSelected()
{
    frmNewProperties &w = *m_w;
    const ElementId box = make(Tool::Shape, Band::Footer, QPoint(100, 100), QPoint(1500, 900));
    // A copy, not a pointer, so that it still holds the old width after the command.
    const Layout::LayoutShape before = *w.model().shape(box.index);
    w.model().setModified(false);
    w.mnuLineWidth_Click(7);
    QCOMPARE(w.model().shape(box.index)->borderWidth, before.borderWidth);
    QVERIFY(!w.model().isModified());
    QVERIFY(w.widthItem(true, 7)->isChecked());
    const ElementId line = make(Tool::Line, Band::Footer, QPoint(200, 1500), QPoint(2500, 1500));
    QCOMPARE(line.kind, Kind::Line);
    QCOMPARE(w.model().line(line.index)->borderWidth, 7);
}

// The counterpart of the test before: a border width does not touch the selected line, yet its
// tick moves to the chosen item.
void tst_DesignerFormat::borderWidthWithLineSelected()
{
    frmNewProperties &w = *m_w;
    const ElementId line = make(Tool::Line, Band::Footer, QPoint(200, 500), QPoint(2500, 500));
    const int width = w.model().line(line.index)->borderWidth;
    w.model().setModified(false);
    // The first argument of widthItem tells the two width menus apart: true for lines, false for
    // borders. Of the ten border items, the loop below expects number 3 alone to be ticked.
    w.mnuWidth_Click(3);
    QCOMPARE(w.model().line(line.index)->borderWidth, width);
    QVERIFY(!w.model().isModified());
    for (int i = 1; i <= 10; ++i)
        QCOMPARE(w.widthItem(false, i)->isChecked(), i == 3);
    // With a box selected the width is taken.
    const ElementId box = make(Tool::Shape, Band::Footer, QPoint(100, 100), QPoint(1500, 900));
    w.mnuWidth_Click(5);
    QCOMPARE(w.model().shape(box.index)->borderWidth, 5);
    QVERIFY(w.model().isModified());
}

void tst_DesignerFormat::boxShape()
{
    frmNewProperties &w = *m_w;
    const ElementId box = make(Tool::Shape, Band::Footer, QPoint(100, 100), QPoint(1500, 900));
    w.menuCommand(QStringLiteral("mnuRounded"));
    // The model stores the outline as a number: 4 for rounded, 0 for the plain rectangle.
    QCOMPARE(w.model().shape(box.index)->shape, 4);
    QVERIFY(w.menuItem(QStringLiteral("mnuRounded"))->isChecked());
    QVERIFY(!w.menuItem(QStringLiteral("mnuRectangle"))->isChecked());
    w.menuCommand(QStringLiteral("mnuRectangle"));
    QCOMPARE(w.model().shape(box.index)->shape, 0);
}

void tst_DesignerFormat::boxCoordinates_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QRect>("expected"); // left, top, width, height; null: unchanged
    // The corners are put in order first: x runs from 500 to 2000 and y from 300 to 900, which
    // gives left 500, top 300, width 1500 and height 600.
    QTest::newRow("corners given backwards") << QStringList{"2000", "900", "500", "300"} << QRect(500, 300, 1500, 600);
    // The left edge moves to 0 while the right edge stays at 1000, so the width is 1000 and not
    // the typed distance of 1200.
    QTest::newRow("left of the band") << QStringList{"-200", "100", "1000", "700"} << QRect(0, 100, 1000, 600);
    // A null QRect stands for "unchanged". One entry that is empty or no number makes the dialog
    // leave all four sides as they were, even though the other three could be read.
    QTest::newRow("one box empty") << QStringList{"100", "", "1000", "700"} << QRect();
    QTest::newRow("letters") << QStringList{"100", "abc", "1000", "700"} << QRect();
}

void tst_DesignerFormat::boxCoordinates()
{
    QFETCH(QStringList, typed);
    QFETCH(QRect, expected);
    frmNewProperties &w = *m_w;
    const ElementId box = make(Tool::Shape, Band::Footer, QPoint(100, 100), QPoint(1500, 900));
    const QRect before = w.model().box(box);
    QString shown;
    // Runs in place of the user while the command is being carried out: it notes what the dialog
    // shows, types the values and accepts. Its captures are references to locals, which stay alive
    // because menuCommand does not return before the hook is done.
    w.coordinatesDialogHook = [&](frmCoordinates &d) {
        shown = QStringList{d.txtX1->text(), d.txtY1->text(), d.txtX2->text(), d.txtY2->text()}.join(u',');
        d.adjustSize();
        shootWindow(d, QStringLiteral("designer-coordinates"));
        d.txtX1->setText(typed.at(0));
        d.txtY1->setText(typed.at(1));
        d.txtX2->setText(typed.at(2));
        d.txtY2->setText(typed.at(3));
        d.accept();
    };
    w.menuCommand(QStringLiteral("mnuShapeCoordinates"));
    // The second corner is left plus width and top plus height. QRect::right() and bottom() would
    // each be one less.
    QCOMPARE(shown, QStringLiteral("%1,%2,%3,%4")
                        .arg(before.left())
                        .arg(before.top())
                        .arg(before.left() + before.width())
                        .arg(before.top() + before.height()));
    QCOMPARE(w.model().box(box), expected.isNull() ? before : expected);
    // Cancel changes nothing.
    w.coordinatesDialogHook = [](frmCoordinates &d) {
        // A valid number is typed before reject(), so the unchanged box shows that Cancel drops it
        // and not that the entry was refused.
        d.txtX1->setText(QStringLiteral("5"));
        d.reject();
    };
    // Taken again because the accepted values may have moved the box since before was read.
    const QRect now = w.model().box(box);
    w.menuCommand(QStringLiteral("mnuShapeCoordinates"));
    QCOMPARE(w.model().box(box), now);
}

void tst_DesignerFormat::lineCoordinates()
{
    frmNewProperties &w = *m_w;
    const ElementId line = make(Tool::Line, Band::Footer, QPoint(200, 500), QPoint(2500, 500));
    const Layout::LayoutLine before = *w.model().line(line.index);
    // Unlike a box, a line takes its values one by one: 10, 20 and 300 are used, and "x9", which
    // is no number, leaves y2 alone.
    w.coordinatesDialogHook = [](frmCoordinates &d) {
        d.txtX1->setText(QStringLiteral("10"));
        d.txtY1->setText(QStringLiteral("20"));
        d.txtX2->setText(QStringLiteral("300"));
        d.txtY2->setText(QStringLiteral("x9"));
        d.accept();
    };
    w.menuCommand(QStringLiteral("mnuCoordinates"));
    const Layout::LayoutLine *l = w.model().line(line.index);
    QCOMPARE(l->x1, 10);
    QCOMPARE(l->y1, 20);
    QCOMPARE(l->x2, 300);
    QCOMPARE(l->y2, before.y2);
    // The typed values move the ends of the line inside its box; the box keeps its place and size.
    QCOMPARE(w.model().box(line), QRect(before.left, before.top, before.width, before.height));
}

void tst_DesignerFormat::noneInFieldList()
{
    frmNewProperties &w = *m_w;
    const ElementId field = make(Tool::Field, Band::Head, QPoint(100, 100), QPoint(1500, 400));
    QVERIFY(!w.model().field(field.index)->tag.isEmpty());
    w.model().field(field.index)->format = QStringLiteral("Long Date");
    QComboBox *list = w.fieldList(Band::Head);
    QCOMPARE(list->itemText(0), QStringLiteral("<none>"));
    // QComboBox emits activated for a choice by the user and not when the index is set from code,
    // so the tests emit it by hand.
    emit list->activated(0);
    QCOMPARE(w.model().field(field.index)->text, QString());
    QCOMPARE(w.model().field(field.index)->tag, QString());
    QCOMPARE(w.model().field(field.index)->format, QString());
    emit list->activated(2);
    QCOMPARE(w.model().field(field.index)->text, list->itemText(2));
}

void tst_DesignerFormat::fitPicture()
{
    // The model alone is enough here; no window is opened.
    DesignerModel m;
    m.setTool(Tool::Image);
    const auto id = m.createElement(Band::Head, QPoint(0, 0), QPoint(2100, 2100));
    QVERIFY(id);
    Layout::LayoutImage *img = m.image(id->index);
    // Sets the frame by hand so that the numbers below do not depend on how createElement places
    // the corners.
    img->width = img->height = 2100;
    // The picture is fitted into 2000 by 2000, 100 less than the frame each way. The smaller of
    // 2000 / 400 = 5 and 2000 / 200 = 10 decides, so 400 by 200 becomes 2000 by 1000. The element
    // itself takes that size.
    QVERIFY(m.fitPicture(id->index, QStringLiteral("/p.png"), 400, 200));
    QCOMPARE(img->width, 2000);
    QCOMPARE(img->height, 1000);
    QCOMPARE(img->reference, QStringLiteral("/p.png"));
}

void tst_DesignerFormat::loadPicture()
{
    frmNewProperties &w = *m_w;
    TestSupport::ProgramDir dir;
    const ElementId image = make(Tool::Image, Band::Head, QPoint(0, 0), QPoint(2100, 2100));
    Layout::LayoutImage *img = w.model().image(image.index);
    img->width = img->height = 2100;
    // A 40 × 20 pixel picture is 600 × 300 twips: fitted into 2000 × 2000.
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString png = dir.file(QStringLiteral("p.png"));
    QVERIFY(picture.save(png));
    // Takes the place of the dialogs while it exists. An answer must be queued before the command
    // that asks for it.
    TestSupport::DialogRecorder boxes;
    boxes.answer(Dialogs::Ok, png);
    w.menuCommand(QStringLiteral("mnuLoadPicture"));
    // The scale is 2000 / 600, set by the width, so the height of 300 becomes 1000. Just the
    // proportions matter: fitPicture reaches the same size from 400 by 200.
    QCOMPARE(img->width, 2000);
    QCOMPARE(img->height, 1000);
    QCOMPARE(img->reference, png);
    QVERIFY(!w.picture(png).isNull());

    // A file that is no picture is refused and changes nothing.
    const QString text = dir.file(QStringLiteral("notes.txt"));
    QFile f(text);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a picture\n");
    f.close();
    w.model().setModified(false);
    // Forgets the requests made so far, so that the count below covers the second attempt alone.
    boxes.clear();
    boxes.answer(Dialogs::Ok, text);
    w.menuCommand(QStringLiteral("mnuLoadPicture"));
    // The choice of the file and the message that refuses it.
    QCOMPARE(boxes.requests().size(), 2);
    QVERIFY2(boxes.texts().last().contains(QStringLiteral("is not a picture")), qPrintable(boxes.texts().last()));
    QCOMPARE(img->reference, png);
    QCOMPARE(img->width, 2000);
    QVERIFY(!w.model().isModified());
}

void tst_DesignerFormat::colourCancelAndOk()
{
    frmNewProperties &w = *m_w;
    const ElementId box = make(Tool::Shape, Band::Footer, QPoint(100, 100), QPoint(1500, 900));
    const qint32 before = w.model().shape(box.index)->borderColor;
    w.model().setModified(false);
    TestSupport::DialogRecorder boxes;
    // Cancel has to leave both the colour and the modified flag alone; a command that marked the
    // layout as changed on opening the dialog would fail here.
    boxes.answer(Dialogs::Cancel);
    w.menuCommand(QStringLiteral("mnuShapeColor"));
    QCOMPARE(w.model().shape(box.index)->borderColor, before);
    QVERIFY(!w.model().isModified());
    Dialogs::Answer green;
    // Pure green reads the same whether red or blue is stored in the low byte, so the value does
    // not depend on the byte order of the colour.
    green.values.insert(QStringLiteral("Color"), 0x00FF00);
    boxes.answer(green);
    w.menuCommand(QStringLiteral("mnuShapeColor"));
    QCOMPARE(w.model().shape(box.index)->borderColor, 0x00FF00);
    QVERIFY(w.model().isModified());
}

void tst_DesignerFormat::fontOfLabel()
{
    frmNewProperties &w = *m_w;
    const ElementId label = make(Tool::Label, Band::Head, QPoint(100, 100), QPoint(1500, 400));
    w.model().setModified(false);
    TestSupport::DialogRecorder boxes;
    boxes.answer(Dialogs::Cancel);
    w.menuCommand(QStringLiteral("mnuFont"));
    QVERIFY(!w.model().isModified());
    Dialogs::Answer bold;
    // The dialog hands the size over in tenths of a point, so 140 becomes 14.0, and a weight of
    // 700 sets bold. The colour is taken over as it is.
    bold.values = {{QStringLiteral("FontName"), QStringLiteral("Arial")},
                   {QStringLiteral("FontSizeTenths"), 140},
                   {QStringLiteral("Weight"), 700},
                   {QStringLiteral("FontColor"), 255}};
    boxes.answer(bold);
    w.menuCommand(QStringLiteral("mnuFont"));
    const Layout::LayoutLabel *l = w.model().label(label.index);
    QVERIFY(l->bold);
    QCOMPARE(l->fontSize, 14.0);
    QCOMPARE(l->foreColor, 255);
    QVERIFY(w.model().isModified());
}

void tst_DesignerFormat::barcodeDialog()
{
    frmNewProperties &w = *m_w;
    const ElementId id = make(Tool::Barcode, Band::Item, QPoint(100, 50), QPoint(3000, 350));
    QCOMPARE(id.kind, Kind::Barcode);
    Layout::LayoutBarcode *b = w.model().barcode(id.index);
    // Puts the barcode into a state with gaps: no symbology, orientation 0 and a code with blanks
    // around it. The dialog has to show a definite choice for each of them, and OK then writes
    // those choices back.
    b->symbology.clear();
    b->orientation = 0;
    b->code = QStringLiteral("  4711 ");
    const TemplateFieldList &fields = m_catalogue.ItemFields;
    int entry = 0;
    // Entries count from 1, so entry can use 0 for "none yet"; the loop ends as soon as it holds
    // the first entry that has a caption.
    for (int i = 1; i <= TemplateFieldList::UpperBound && !entry; ++i)
        if (!fields.at(i).caption.trimmed().isEmpty())
            entry = i;
    QVERIFY(entry > 0);
    b->dataField = fields.at(entry).fieldId;
    // Upper case and padding make the caption differ from the entry's own; the dialog must still
    // show that entry.
    b->dataCaption = QStringLiteral(" ") + fields.at(entry).caption.toUpper() + QStringLiteral(" ");
    w.model().setModified(false);

    // Opening shows the element; OK with "Code Constant" chosen drops the field.
    w.barcodeDialogHook = [&](frmBarCode &d) {
        // An empty symbology is shown as Code 39 and orientation 0 as horizontal bars. The code
        // counts as coming from a field because dataField is set.
        QVERIFY(d.optBarCode[6]->isChecked());
        QCOMPARE(d.optBarCode[6]->text(), QStringLiteral("CODE 39 Standart"));
        QVERIFY(d.Option1[1]->isChecked());
        // The & marks the keyboard shortcut in the caption and is taken out before comparing.
        QCOMPARE(d.Option1[1]->text().remove(QLatin1Char('&')), QStringLiteral("Horisontal bars"));
        QVERIFY(d.optCodeText[1]->isChecked());
        QCOMPARE(d.cmbField->currentText(), fields.at(entry).caption.trimmed());
        QCOMPARE(d.txtCode->text(), QStringLiteral("4711"));
        d.adjustSize();
        shootWindow(d, QStringLiteral("designer-barcode-dialog"));
        d.optCodeText[0]->setChecked(true);
        // A width that can be read and a height that cannot: the first is taken and the second
        // keeps its old value, without holding up OK.
        d.txtWidth->setText(QStringLiteral("25.4"));
        d.txtHeight->setText(QStringLiteral("abc"));
        d.cmdOK->click();
    };
    const int height = b->height;
    w.menuCommand(QStringLiteral("mnuBarCodeProperties"));
    // The gaps are filled with what the dialog showed: "Code39" for the empty symbology and 51 for
    // the orientation. Choosing the constant has emptied both the field and its caption.
    QCOMPARE(b->symbology, QStringLiteral("Code39"));
    QCOMPARE(b->orientation, 51);
    QCOMPARE(b->dataField, QString());
    QCOMPARE(b->dataCaption, QString());
    QCOMPARE(b->code, QStringLiteral("4711"));
    QCOMPARE(b->height, height);
    // Sizes are typed in millimetres and turned into twips at 56.7 each: 25.4 × 56.7 = 1440.18.
    // The comparison allows for floating-point error, and the element keeps the whole number 1440.
    QVERIFY(qAbs(*frmBarCode::twipsOf(QStringLiteral("25.4")) - 1440.18) < 1e-9);
    QCOMPARE(b->width, 1440); // whole twips
    QVERIFY(w.model().isModified());

    // Choosing a field in the list chooses the code from a data field.
    w.barcodeDialogHook = [&](frmBarCode &d) {
        QVERIFY(d.optCodeText[0]->isChecked());
        // Setting the index does not emit activated, so the signal is sent separately; it is what
        // moves the choice from the constant to the field. Index 1 has to be the first entry with
        // a caption, the one found above.
        d.cmbField->setCurrentIndex(1);
        emit d.cmbField->activated(1);
        QVERIFY(d.optCodeText[1]->isChecked());
        QVERIFY(!d.optCodeText[0]->isChecked());
        // The first options stand for EAN13 and orientation 50, and the check box sets hideText.
        d.optBarCode[0]->setChecked(true);
        d.Option1[0]->setChecked(true);
        d.chkWCode->setChecked(true);
        d.cmdOK->click();
    };
    w.menuCommand(QStringLiteral("mnuBarCodeProperties"));
    QCOMPARE(b->symbology, QStringLiteral("EAN13"));
    QCOMPARE(b->orientation, 50);
    QCOMPARE(b->dataCaption, fields.at(entry).caption.trimmed());
    QCOMPARE(b->dataField, fields.at(entry).fieldId);
    QCOMPARE(b->dataCaption, fields.at(entry).caption.trimmed());
    QVERIFY(b->hideText);
}

void tst_DesignerFormat::barcodeDialogCancel()
{
    frmNewProperties &w = *m_w;
    const ElementId id = make(Tool::Barcode, Band::Item, QPoint(100, 50), QPoint(3000, 350));
    // A copy to compare with after both ways of closing; a pointer would show the current values.
    const Layout::LayoutBarcode before = *w.model().barcode(id.index);
    w.model().setModified(false);
    // The first pass presses Cancel, the second closes the window. Both change the symbology and
    // the width beforehand, and both have to end with pbChange false and the element as it was.
    for (int how = 0; how < 2; ++how) {
        w.barcodeDialogHook = [how](frmBarCode &d) {
            d.optBarCode[0]->setChecked(true);
            d.txtWidth->setText(QStringLiteral("99"));
            if (how == 0)
                d.cmdCancel->click();
            else
                d.close(); // the title bar's close
            QVERIFY(!d.pbChange);
        };
        w.menuCommand(QStringLiteral("mnuBarCodeProperties"));
        const Layout::LayoutBarcode *now = w.model().barcode(id.index);
        QCOMPARE(now->symbology, before.symbology);
        QCOMPARE(now->width, before.width);
        QVERIFY(!w.model().isModified());
    }
}

void tst_DesignerFormat::barcodeDialogOkUntouched_data()
{
    QTest::addColumn<QString>("dataField");
    QTest::addColumn<QString>("dataCaption");
    QTest::addColumn<QString>("shown"); // what the dialog's field list shows
    // A caption that names another entry of the list (the customer's name,
    // company name else full name): the list shows the entry of the field.
    QTest::newRow("caption of another entry") << "cCompanyName" << "Customer Name" << "Customer Company Name";
    QTest::newRow("own entry") << "cPartyName" << "Customer Name" << "Customer Name";
    // A field that no entry of the band prints (a layout from elsewhere).
    QTest::newRow("field of no entry") << "aSpecialCode" << "Special Code" << "";
}

// A barcode's properties opened and OK pressed without a change: the barcode
// keeps the data field and caption it had, whatever the list shows.
void tst_DesignerFormat::barcodeDialogOkUntouched()
{
    QFETCH(QString, dataField);
    QFETCH(QString, dataCaption);
    QFETCH(QString, shown);
    frmNewProperties &w = *m_w;
    const ElementId id = make(Tool::Barcode, Band::Head, QPoint(100, 50), QPoint(3000, 350));
    Layout::LayoutBarcode *b = w.model().barcode(id.index);
    b->dataField = dataField;
    b->dataCaption = dataCaption;
    // Stays in place if the hook is never called. The row that expects an empty text would pass by
    // mistake with an empty string here.
    QString listed = QStringLiteral("not opened");
    w.barcodeDialogHook = [&](frmBarCode &d) {
        listed = d.cmbField->currentText();
        // The option follows the barcode's dataField and not the list, so it is set even when the
        // list has no entry to show.
        QVERIFY(d.optCodeText[1]->isChecked());
        d.cmdOK->click();
    };
    w.menuCommand(QStringLiteral("mnuBarCodeProperties"));
    QCOMPARE(listed, shown);
    QCOMPARE(b->dataField, dataField);
    QCOMPARE(b->dataCaption, dataCaption);
}

void tst_DesignerFormat::pictureTransforms()
{
    QImage p(4, 2, QImage::Format_RGB32);
    p.fill(Qt::white);
    // A single red pixel in the top left corner of a 4 by 2 picture shows where each
    // transformation takes it.
    p.setPixel(0, 0, qRgb(255, 0, 0));
    const QImage turned = modFunctions::RotateElementPicture(p);
    // A quarter turn clockwise: width and height change places and the top left corner becomes the
    // top right, (1, 0) in a picture 2 wide.
    QCOMPARE(turned.size(), QSize(2, 4));
    QCOMPARE(QColor(turned.pixel(1, 0)), QColor(Qt::red));
    // With true the picture is mirrored left to right, so x goes from 0 to 3; with false it is
    // mirrored top to bottom, so y goes from 0 to 1. The size stays the same.
    const QImage mirrored = modFunctions::RotateImage(p, true);
    QCOMPARE(mirrored.size(), QSize(4, 2));
    QCOMPARE(QColor(mirrored.pixel(3, 0)), QColor(Qt::red));
    QCOMPARE(QColor(modFunctions::RotateImage(p, false).pixel(0, 1)), QColor(Qt::red));
    QVERIFY(modFunctions::RotateElementPicture(QImage()).isNull());
}

void tst_DesignerFormat::labelLayoutScreenshot()
{
    // Declared before the window, so the folder with the picture is still there when the window is
    // destroyed.
    TestSupport::ProgramDir dir;
    m_catalogue.load(u"Product");
    frmNewProperties w;
    w.pbRegim = QStringLiteral("Product");
    w.openDesigner(&m_catalogue);
    w.resize(1000, 640);
    w.show();
    // The elements are made on the model directly and not through make(), which works on the
    // window from init. The window therefore has to be brought up to date by hand further down.
    DesignerModel &m = w.model();
    m.setTool(Tool::Barcode);
    const auto bar = m.createElement(Band::Footer, QPoint(300, 1200), QPoint(3600, 2300));
    QVERIFY(bar);
    Layout::LayoutBarcode *b = m.barcode(bar->index);
    b->symbology = QStringLiteral("EAN13");
    // Twelve digits, without the check digit that brings an EAN-13 to thirteen; bars are expected
    // for it all the same.
    b->code = QStringLiteral("590123412345");
    b->dataField.clear();
    m.setTool(Tool::Image);
    const auto img = m.createElement(Band::Footer, QPoint(4000, 200), QPoint(6000, 1600));
    QVERIFY(img);
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    // The painter is a temporary and ends with this statement, so the picture is complete and free
    // before it is saved.
    QPainter(&picture).fillRect(10, 10, 20, 20, Qt::yellow);
    const QString png = dir.file(QStringLiteral("logo.png"));
    QVERIFY(picture.save(png));
    m.image(img->index)->reference = png;
    m.setTool(Tool::Label);
    const auto label = m.createElement(Band::Footer, QPoint(300, 200), QPoint(3600, 700));
    QVERIFY(label);
    m.setLabelText(label->index, QStringLiteral("Item label with a rather long text that wraps"));
    // The model was filled behind the window's back: syncAll brings the elements over,
    // ArrangeBands lays out the bands, and the pending events are handled before the element is
    // grabbed.
    w.syncAll();
    w.ArrangeBands();
    QApplication::processEvents();
    // The bars are drawn: the element is not blank and not the placeholder.
    const QImage shot = w.element(*bar)->grab().toImage();
    // Scans one row of pixels a third of the way down and counts those with a grey value under 60.
    // More than ten are asked for, so the two sides of a thin frame would not be enough.
    int dark = 0;
    for (int x = 0; x < shot.width(); ++x)
        if (qGray(shot.pixel(x, shot.height() / 3)) < 60)
            ++dark;
    QVERIFY2(dark > 10, qPrintable(QString::number(dark)));
    QVERIFY(!w.picture(png).isNull());
    shootWindow(w, QStringLiteral("designer-label-barcode-picture"));
}

TRO_TEST_MAIN(tst_DesignerFormat)
#include "tst_designerformat.moc"
