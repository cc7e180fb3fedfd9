// The layout designer's road through the windows, as a shop owner walks it:
// from an invoice, "Template:" opens its layout in the designer; a text is
// drawn and typed, a double click opens it for editing and a new caption is
// typed over it; Save stores it and Escape closes the designer. Then the
// invoice's Print shows the page with the new text, prints it and exports it
// as a PDF. Screen, database, settings file and page are checked at each step.
// The mouse reaches the design where the window shows it: a click goes to
// what lies under the pointer (a text inside a box, the box's outline, the
// band), as on a screen.
#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "encoders/tests/PdfTestTools.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "rendering/PagePainting.h"
#include "rendering/tests/PreviewPages.h"
#include "rendering/ui/PreviewCommands.h"
#include "rendering/ui/frmPreviewNew.h"
#include "sales/ui/Invoice.h"
#include "sales/ui/SalesCommands.h"
#include "templates/catalogue/TemplateFields.h"
#include "templates/defaults/DefaultLayouts.h"
#include "templates/layout/LayoutText.h"
#include "templates/ui/TemplatesCommands.h"
#include "templates/ui/frmBarCode.h"
#include "templates/ui/frmNewProperties.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"
#include "testsupport/WindowShot.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <optional>

using namespace Designer;

namespace roaddesigner {

QStringList roadViews()
{
    return viewsWithTheirSources({"PaymentDetaili", "InvPay", "PaymentDetailO2", "ShippedOrder", "OrderSale0", "InvoiceDetailq",
                                  "OrderDetailq", "OrderSale", "POrderPay", "ReceivPay", "CustomerBalance", "VendorBalance"});
}

// Invoice 1045 of customer 13, two lines, on the default invoice layout.
void addInvoice(const SharedConnectionFixture &fx)
{
    fx.script(QStringLiteral(R"SQL(
INSERT INTO Company (CompanyKey, CompanyName, BillingAddress1) VALUES (1,'Tarvik Hardware','14 Harbour Road');
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company');
INSERT INTO Currencies (PKey, CurrCode, CurrSymbol, SymbolPos, ExchangeRate) VALUES (1,'USD','$',0,1);
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName) VALUES (13,'C-13','Ann Baker','Baker Joinery Ltd');
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName) VALUES (1,'BOLT-M8','Hexagon bolt M8','Hexagon bolt M8');
)SQL"));
    fx.exec(QStringLiteral("INSERT INTO Template (PKey, FormName, TemplateName, TemplatePrint, Inactive) "
                           "VALUES (1,'Invoice','Standard',?,0)"),
            {ModuleSQL::DefaultInvoiceLayout()});
    fx.exec(QStringLiteral("INSERT INTO Invoice (InvKey, InvNomer, TxnType, Date, Customer, Status, Warehouse, CurrKey, ExchangeRate, "
                           "TemplateKey, SubTotal, Total, BalanceDue) VALUES (20,'1045',0,'2024-03-18 00:00:00',13,0,1,1,1,1,14,14,14)"));
    fx.exec(QStringLiteral("INSERT INTO InvoiceDetail (InvNomer, ProductKey, ProductCode, Description, Quantity, UnitPrice, "
                           "Extention, InvKey, Serial) VALUES ('1045', 1, 'BOLT-M8', 'Hexagon bolt M8 x 40', 4, 3.5, 14, 20, '')"));
}

using RoadSteps::whenShown;

// A mouse event at a point in twips of a band, sent to receiver.
void mouseAt(QWidget *receiver, QWidget *band, QPoint twips, QEvent::Type type, Qt::MouseButton button,
             Qt::MouseButtons buttons)
{
    const QPoint px(frmNewProperties::toPixels(twips.x()), frmNewProperties::toPixels(twips.y()));
    const QPoint local = receiver->mapFrom(band->window(), band->mapTo(band->window(), px));
    QMouseEvent e(type, QPointF(local), QPointF(band->mapToGlobal(px)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(receiver, &e);
}

void drag(QWidget *band, QPoint from, QPoint to)
{
    mouseAt(band, band, from, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    mouseAt(band, band, (from + to) / 2, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    mouseAt(band, band, to, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    mouseAt(band, band, to, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
}

// Keys as the keyboard sends them: to the window's focus widget.
QWidget *keyTarget(QWidget *window)
{
    QWidget *target = window->focusWidget();
    return target ? target : window;
}

void type(QWidget *window, const QString &text)
{
    QTest::keyClicks(keyTarget(window), text);
}

int visibleElements(frmNewProperties &d)
{
    int n = 0;
    for (int k = 0; k < KindCount; ++k)
        for (int i : d.model().indices(Kind(k)))
            n += d.model().isVisible({Kind(k), i}) ? 1 : 0;
    return n;
}

// A label's text, or "<gone>" once the label is no longer in the design.
QString labelText(frmNewProperties &d, int index)
{
    const Layout::LayoutLabel *l = d.model().label(index);
    return l ? l->text : QStringLiteral("<gone>");
}

// The widget the window shows at a point of a band (twips), as the mouse
// finds it, and that point in the widget's own coordinates.
std::pair<QWidget *, QPoint> underPointer(QWidget *band, QPoint twips)
{
    const QPoint global = band->mapToGlobal(QPoint(frmNewProperties::toPixels(twips.x()), frmNewProperties::toPixels(twips.y())));
    QWidget *w = QApplication::widgetAt(global);
    if (!w || w->window() != band->window())
        w = band;
    return {w, w->mapFromGlobal(global)};
}

// A click, a double click and a drag of the left button at points of a band,
// each sent to what lies under the pointer where the button goes down (the
// widget pressed keeps the mouse until the release, as on a screen).
void clickAt(QWidget *band, QPoint twips)
{
    const auto [w, at] = underPointer(band, twips);
    RoadSteps::click(w, at);
}

void doubleClickAt(QWidget *band, QPoint twips)
{
    const auto [w, at] = underPointer(band, twips);
    RoadSteps::doubleClick(w, at);
}

void dragAt(QWidget *band, QPoint from, QPoint to)
{
    QWidget *pressed = underPointer(band, from).first;
    mouseAt(pressed, band, from, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    mouseAt(pressed, band, (from + to) / 2, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    mouseAt(pressed, band, to, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    mouseAt(pressed, band, to, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
}

// The boxes (twips) of the visible elements of a band, boxes and lines included.
QList<QRect> occupied(frmNewProperties &d, Layout::Band band)
{
    QList<QRect> boxes;
    for (int k = 0; k < KindCount; ++k)
        for (int i : d.model().indices(Kind(k)))
            if (d.model().isVisible({Kind(k), i}) && d.model().bandOf({Kind(k), i}) == band)
                boxes << d.model().box({Kind(k), i});
    return boxes;
}

// The top-left corner of a free place of `size` twips inside `within` (band
// twips) where no element of the band lies, leaving `except` out of the
// count; none when there is no such place. The corner lies on a whole
// pixel, where the mouse can point.
std::optional<QPoint> freePlace(frmNewProperties &d, Layout::Band band, QRect within, QSize size,
                                std::optional<ElementId> except = std::nullopt)
{
    QList<QRect> taken = occupied(d, band);
    if (except)
        taken.removeOne(d.model().box(*except));
    const int pixel = frmNewProperties::toTwips(1);
    auto firstPixel = [pixel](int twips) { return (twips + pixel - 1) / pixel * pixel; };
    for (int y = firstPixel(within.top()); y + size.height() <= within.top() + within.height(); y += 2 * pixel)
        for (int x = firstPixel(within.left()); x + size.width() <= within.left() + within.width(); x += 4 * pixel) {
            const QRect place(QPoint(x, y), size);
            if (std::none_of(taken.cbegin(), taken.cend(), [&](const QRect &r) { return r.intersects(place); }))
                return place.topLeft();
        }
    return std::nullopt;
}

// The width in twips that a text takes when printed in a font, measured as
// the page measures it: at 1440 dots per inch, one dot per twip.
double printedWidth(const Layout::LayoutLabel &l, const QString &text)
{
    QImage surface(1, 1, QImage::Format_RGB32);
    surface.setDotsPerMeterX(56693);
    surface.setDotsPerMeterY(56693);
    QFont f(Fonts::family(l.fontName));
    f.setPointSizeF(l.fontSize);
    f.setBold(l.bold);
    f.setItalic(l.italic);
    return QFontMetricsF(f, &surface).horizontalAdvance(text);
}

// Opens the designer from the invoice's "Template:" button and runs `walk`
// in it; the designer is closed afterwards whatever the walk found.
bool inDesigner(Invoice &w, const std::function<void(frmNewProperties *)> &walk)
{
    return RoadSteps::inModal<frmNewProperties>([&] { RoadSteps::click(w.cmdTemplate); }, walk);
}

// The invoice's Print, its preview's Print sent to a PDF file: the texts the
// preview lists and the words pdftotext reads from the PDF (none when
// pdftotext is not installed: *found false).
struct Printed
{
    QStringList listed;
    QList<PdfTest::Word> words;
    bool found = false;
    // The boxes, lines, pictures and barcodes of the preview's pages.
    QList<Rendering::PageShape> shapes;
    QList<Rendering::PagePicture> pictures;
    QList<Rendering::PageBarcode> barcodes;
    // The first page painted at 300 dots per inch, when asked for.
    QImage firstPage;
};

Printed print(Invoice &w, const QString &pdf, bool paintFirstPage = false)
{
    Printed out;
    std::optional<PreviewPages::PrintsToPdf> printer;
    printer.emplace(pdf);
    bool previewShown = false;
    whenShown<Rendering::frmPreviewNew>([&](Rendering::frmPreviewNew *p) {
        previewShown = true;
        out.listed = PreviewPages::listed(*p);
        // Entry 0 of each list is the renderer's own, never printed.
        out.shapes = p->PageShapes.mid(1);
        out.pictures = p->PagePictures.mid(1);
        out.barcodes = p->PageBarcodes.mid(1);
        if (paintFirstPage)
            out.firstPage = Rendering::RenderPageImage(*p, *p, 1, 1.0, 4.8);
        QTest::mouseClick(p->cmdPrint, Qt::LeftButton);
        if (p->isVisible())
            QTest::mouseClick(p->cmdClose, Qt::LeftButton);
    });
    RoadSteps::click(w.cmdPrint);
    printer.reset();
    [&] {
        QVERIFY(previewShown);
        QVERIFY2(QFile::exists(pdf), qPrintable(pdf + QStringLiteral(" missing")));
    }();
    if (previewShown && QFile::exists(pdf))
        out.words = PdfTest::pdfWords(pdf, &out.found);
    return out;
}

QStringList wordTexts(const QList<PdfTest::Word> &words)
{
    QStringList out;
    for (const PdfTest::Word &word : words)
        out << word.text;
    return out;
}

// Every element of a stored layout in its order, one row each: kind, band,
// box and, for texts and fields, the text.
QStringList layoutRows(const QString &layoutText)
{
    const Layout::LayoutDesign d = Layout::readLayoutText(layoutText).design;
    QStringList rows;
    auto row = [&rows](const char *kind, const Layout::ElementBox &e, const QString &text = {}) {
        rows << QStringLiteral("%1 %2 %3,%4 %5x%6 %7")
                    .arg(QLatin1String(kind), Layout::bandWord(e.band))
                    .arg(e.left).arg(e.top).arg(e.width).arg(e.height)
                    .arg(text);
    };
    for (const auto &e : d.labels)
        row("label", e, e.text);
    for (const auto &e : d.fields)
        row("field", e, e.text);
    for (const auto &e : d.images)
        row("image", e);
    for (const auto &e : d.barcodes)
        row("barcode", e);
    for (const auto &e : d.shapes)
        row("shape", e);
    for (const auto &e : d.lines)
        row("line", e);
    return rows;
}

// The visible text of the design that reads `text`.
std::optional<ElementId> labelReading(frmNewProperties &d, const QString &text)
{
    for (int i : d.model().indices(Kind::Label))
        if (d.model().isVisible({Kind::Label, i}) && d.model().label(i)->text == text)
            return ElementId{Kind::Label, i};
    return std::nullopt;
}

// The smallest visible box of the design around an element.
std::optional<ElementId> boxAround(frmNewProperties &d, ElementId inside)
{
    std::optional<ElementId> found;
    const QRect r = d.model().box(inside);
    for (int i : d.model().indices(Kind::Shape)) {
        const ElementId s{Kind::Shape, i};
        const QRect b = d.model().box(s);
        if (d.model().isVisible(s) && d.model().bandOf(s) == d.model().bandOf(inside) && b.contains(r)
            && (!found || b.width() * b.height() < d.model().box(*found).width() * d.model().box(*found).height()))
            found = s;
    }
    return found;
}

// A band point on a whole pixel, as the mouse gives it.
QPoint onPixel(QPoint twips)
{
    return QPoint(frmNewProperties::toTwips(frmNewProperties::toPixels(twips.x())),
                  frmNewProperties::toTwips(frmNewProperties::toPixels(twips.y())));
}

// Pictures of the designer to look at (when TRO_SHOT_DIR names a folder): as
// it opens, and as large as a 1024 × 768 desktop leaves it below its title bar.
void shoot(frmNewProperties *d, const QString &name)
{
    if (qEnvironmentVariableIsEmpty("TRO_SHOT_DIR"))
        return;
    saveWindowShot(d, QStringLiteral("designer-") + name);
    const QSize opened = d->size();
    d->resize(1024, 738);
    saveWindowShot(d, QStringLiteral("designer-") + name + QStringLiteral("-1024x768"));
    d->resize(opened);
}

QString describe(std::optional<ElementId> id)
{
    return id ? QStringLiteral("kind %1 index %2").arg(int(id->kind)).arg(id->index) : QStringLiteral("nothing");
}

} // namespace roaddesigner


class TestRoadDesigner : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
        registerSalesCommands(CommandRegistry::instance(), AppContext::current());
        registerTemplatesCommands(CommandRegistry::instance(), AppContext::current());
    }
    void cleanupTestCase()
    {
        Rendering::templatePreviewPrepared() = {};
        SharedConnectionFixture::releaseAll();
    }
    void init()
    {
        Module1::CurrentSession.reset();
        Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    }

    void editSaveThenPrintWithTheLayout();
    void selectionTakesTheAlignmentTicksOff();
    void elementMadeByAClick_data();
    void elementMadeByAClick();
    void textInsideABoxTakesTheClick();
    void textDrawnInsideABox();
    void storedNameFieldKeepsWhatItPrints_data();
    void storedNameFieldKeepsWhatItPrints();
};

void TestRoadDesigner::editSaveThenPrintWithTheLayout()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roaddesigner::roadViews());
    roaddesigner::addInvoice(fx);
    const QString ini = ProgramFolder::file(QStringLiteral("Kestrova.ini"));
    TestSupport::DialogRecorder boxes;

    Invoice w;
    w.pbInvKey = 20;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.cmbTemplate->currentText(), QStringLiteral("Standard"));
    QVERIFY(w.cmdTemplate->isEnabled());

    // ---- the designer -------------------------------------------------------------------
    QStringList failures;
    auto expect = [&failures](bool ok, const QString &what) {
        if (!ok)
            failures << what;
    };
    bool designerShown = false;
    roaddesigner::whenShown<frmNewProperties>([&](frmNewProperties *d) {
        designerShown = true;
        // The designer is the active window, as on a desktop: its keys go to its focus widget.
        QApplication::setActiveWindow(d);
        const int before = roaddesigner::visibleElements(*d);
        expect(before > 10, QStringLiteral("the invoice layout is shown (%1 elements)").arg(before));
        // Draw a text in the head band, then type: the keys reach the new
        // text and nothing else of the layout.
        QTest::mouseClick(d->toolButton(Tool::Label), Qt::LeftButton);
        roaddesigner::drag(d->band(Layout::Band::Head), QPoint(5200, 120), QPoint(8000, 400));
        const auto made = d->model().selected();
        expect(made && made->kind == Kind::Label, QStringLiteral("a new text is selected"));
        if (!made) {
            d->reject();
            return;
        }
        const QString first = roaddesigner::labelText(*d, made->index);
        expect(first == QStringLiteral("NewLabel%1").arg(made->index), QStringLiteral("new text reads ") + first);
        roaddesigner::type(d, QStringLiteral(" and more"));
        expect(roaddesigner::visibleElements(*d) == before + 1,
               QStringLiteral("typing kept the layout: %1 elements, expected %2").arg(roaddesigner::visibleElements(*d)).arg(before + 1));
        expect(roaddesigner::labelText(*d, made->index) == first + QStringLiteral(" and more"),
               QStringLiteral("typed text went to the new text: ") + roaddesigner::labelText(*d, made->index));
        // Delete typed into a text edits the text; it never deletes an element.
        QTest::keyClick(roaddesigner::keyTarget(d), Qt::Key_Delete);
        expect(roaddesigner::visibleElements(*d) == before + 1, QStringLiteral("Delete in a text removed an element"));

        // A double click opens the text for editing; what is typed replaces it.
        QWidget *element = d->element(*made);
        if (!element || !element->isVisible()) {
            failures << QStringLiteral("the new text is gone");
            d->model().setModified(false);
            d->reject();
            return;
        }
        QTest::mouseDClick(element, Qt::LeftButton, {}, element->rect().center());
        expect(d->propertyPanel()->isVisible(), QStringLiteral("double click shows the properties"));
        expect(d->focusWidget() == d->captionBox(), QStringLiteral("double click puts the caret in the caption"));
        roaddesigner::type(d, QStringLiteral("Harbour Special"));
        expect(roaddesigner::labelText(*d, made->index) == QStringLiteral("Harbour Special"),
               QStringLiteral("caption typed over the text: ") + roaddesigner::labelText(*d, made->index));
        expect(roaddesigner::visibleElements(*d) == before + 1, QStringLiteral("editing the caption kept the layout"));

        // Save, then Escape closes without a question.
        QTest::mouseClick(d->findChild<QToolButton *>(QStringLiteral("cmdSave")), Qt::LeftButton);
        expect(fx.scalar(QStringLiteral("select TemplatePrint from Template where PKey=1")).toString().contains(
                   QStringLiteral("Harbour Special")),
               QStringLiteral("the saved layout holds the new text"));
        QTest::keyClick(d, Qt::Key_Escape);
        expect(!d->isVisible(), QStringLiteral("Escape closes the saved designer"));
    });
    QTest::mouseClick(w.cmdTemplate, Qt::LeftButton);
    QVERIFY(designerShown);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    QVERIFY2(boxes.requests().isEmpty(), qPrintable(boxes.texts().join(QLatin1Char('|'))));
    QCOMPARE(fx.count(QStringLiteral("Template")), 1);
    // Closed without Save As: the kind's layout file is remembered empty.
    QVERIFY(modINI::ReadIniKeys(ini, QStringLiteral("Invoice")).contains(QStringLiteral("Template"), Qt::CaseInsensitive));
    QCOMPARE(modINI::ReadIniValue(ini, QStringLiteral("Invoice"), QStringLiteral("Template"), QStringLiteral("missing")),
             QString());

    // ---- the invoice's Print: the page with the saved layout, printed and as a PDF -------
    const QString printedPdf = dir.file(QStringLiteral("printed.pdf"));
    const QString exportedPdf = dir.file(QStringLiteral("exported.pdf"));
    std::optional<PreviewPages::PrintsToPdf> printer;
    printer.emplace(printedPdf);
    QStringList shown;
    bool previewShown = false;
    roaddesigner::whenShown<Rendering::frmPreviewNew>([&](Rendering::frmPreviewNew *p) {
        previewShown = true;
        shown = PreviewPages::listed(*p);
        boxes.answer(Dialogs::Ok, exportedPdf);
        QTest::mouseClick(p->cmdPdf, Qt::LeftButton);
        QTest::mouseClick(p->cmdPrint, Qt::LeftButton);
        if (p->isVisible())
            QTest::mouseClick(p->cmdClose, Qt::LeftButton);
    });
    QVERIFY(w.cmdPrint->isEnabled());
    QTest::mouseClick(w.cmdPrint, Qt::LeftButton);
    printer.reset();
    QVERIFY(previewShown);
    QVERIFY2(shown.contains(QStringLiteral("Harbour Special")), qPrintable(shown.join(QLatin1Char('|'))));
    QVERIFY(shown.contains(QStringLiteral("1045")));
    QCOMPARE(fx.scalar(QStringLiteral("select TOBEPRINTED from Invoice where InvKey = 20")).toInt(), 1);
    for (const QString &pdf : {printedPdf, exportedPdf}) {
        QVERIFY2(QFile::exists(pdf), qPrintable(pdf + QStringLiteral(" missing; boxes: ") + boxes.texts().join('|')));
        bool found = false;
        const QString text = PdfTest::pdfToText(pdf, &found);
        if (!found)
            QSKIP("pdftotext is not installed");
        QVERIFY2(text.contains(QStringLiteral("Harbour Special")), qPrintable(text.left(600)));
        QVERIFY2(text.contains(QStringLiteral("1045")), qPrintable(text.left(600)));
    }
}

// In the designer opened from an invoice, a click on a text or a data field
// selects it with no alignment item ticked; the data field's "RightJustify"
// ticks that item alone, until the next selection takes the ticks off again.
void TestRoadDesigner::selectionTakesTheAlignmentTicksOff()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roaddesigner::roadViews());
    roaddesigner::addInvoice(fx);
    TestSupport::DialogRecorder boxes;
    Invoice w;
    w.pbInvKey = 20;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    const QStringList items{QStringLiteral("mnuLeftJustify"), QStringLiteral("mnuRightJustify"), QStringLiteral("mnuCenter"),
                            QStringLiteral("mnuLeftJustifyF"), QStringLiteral("mnuRightJustifyF"), QStringLiteral("mnuCenterF")};
    QStringList failures;
    bool designerShown = false;
    roaddesigner::whenShown<frmNewProperties>([&](frmNewProperties *d) {
        designerShown = true;
        QApplication::setActiveWindow(d);
        auto ticked = [&] {
            QStringList on;
            for (const QString &n : items)
                if (d->menuItem(n)->isChecked())
                    on << n;
            return on.join(QLatin1Char(' '));
        };
        // The first element of a kind that shows on the page.
        auto shownElement = [d](Kind kind) -> std::optional<ElementId> {
            for (int i : d->model().indices(kind))
                if (QWidget *e = d->element({kind, i}); e && e->isVisible())
                    return ElementId{kind, i};
            return std::nullopt;
        };
        auto click = [&](ElementId id) {
            QWidget *e = d->element(id);
            QTest::mouseClick(e, Qt::LeftButton, {}, e->rect().center());
            const auto sel = d->model().selected();
            if (!sel || sel->kind != id.kind || sel->index != id.index)
                failures << QStringLiteral("a click did not select the element");
        };
        const std::optional<ElementId> text = shownElement(Kind::Label), field = shownElement(Kind::Field);
        if (!text || !field) {
            failures << QStringLiteral("the invoice layout has a text and a data field");
            d->reject();
            return;
        }
        click(*text);
        if (!ticked().isEmpty())
            failures << QStringLiteral("a text selected: ticked ") + ticked();
        click(*field);
        if (!ticked().isEmpty())
            failures << QStringLiteral("a data field selected: ticked ") + ticked();
        if (!RoadSteps::chooseFromTheMenu(d, QStringLiteral("Data Field"), QStringLiteral("RightJustify")))
            failures << QStringLiteral("the Data Field menu offers RightJustify");
        if (d->model().field(field->index)->alignment != 1)
            failures << QStringLiteral("RightJustify aligned the field right");
        if (ticked() != QStringLiteral("mnuRightJustifyF"))
            failures << QStringLiteral("after RightJustify: ticked ") + ticked();
        click(*text);
        click(*field);
        if (!ticked().isEmpty())
            failures << QStringLiteral("the field selected again: ticked ") + ticked();
        d->model().setModified(false);
        d->reject();
    });
    QTest::mouseClick(w.cmdTemplate, Qt::LeftButton);
    QVERIFY(designerShown);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    QVERIFY2(boxes.requests().isEmpty(), qPrintable(boxes.texts().join(QLatin1Char('|'))));
}

// With any tool, a click on the page (no drag) makes an element at the point
// clicked that shows and that the pointer finds there: a text or data field
// large enough for its caption (keys typed straight after the click go to a
// text's caption), a box, a line running across, a picture's placeholder, a
// barcode that shows its code. With another element selected, a click at
// that point selects it again. Saved, the page prints it: the text whole on
// one line, the box and the line at their size, the picture loaded into it by
// a double click, the barcode as zbarimg reads it.
void TestRoadDesigner::elementMadeByAClick_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QSize>("room"); // twips the element takes right of and below the point clicked
    QTest::newRow("text, typed after the click") << int(Tool::Label) << QStringLiteral("Hi") << QSize(2400, 400);
    QTest::newRow("data field") << int(Tool::Field) << QString() << QSize(2400, 400);
    QTest::newRow("box") << int(Tool::Shape) << QString() << QSize(1300, 650);
    QTest::newRow("line") << int(Tool::Line) << QString() << QSize(1500, 150);
    QTest::newRow("picture, loaded by a double click") << int(Tool::Image) << QString() << QSize(1500, 1500);
    QTest::newRow("barcode") << int(Tool::Barcode) << QString() << QSize(1900, 800);
}

void TestRoadDesigner::elementMadeByAClick()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(int, tool);
    QFETCH(QString, typed);
    QFETCH(QSize, room);
    const Kind kind = *kindOfTool(Tool(tool));
    const bool caption = kind == Kind::Label || kind == Kind::Field;
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roaddesigner::roadViews());
    roaddesigner::addInvoice(fx);
    TestSupport::DialogRecorder boxes;
    Invoice w;
    w.pbInvKey = 20;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // A picture of 40 × 20 pixels, 600 × 300 twips: it fits a new picture's box.
    const QString png = dir.file(QStringLiteral("logo.png"));
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::darkCyan);
    QVERIFY(logo.save(png));

    QString made;        // a text's caption
    QString storedRow;   // the element's row in the stored layout
    QRect box;
    int segment = 0;     // a line's length across
    const bool shown = roaddesigner::inDesigner(w, [&](frmNewProperties *d) {
        // A free place on the page with room round the point clicked.
        const QPoint margin(60, 60);
        Layout::Band band = Layout::Band::Footer;
        std::optional<QPoint> place;
        for (Layout::Band b : {Layout::Band::Footer, Layout::Band::Head, Layout::Band::Item})
            if (!place) {
                band = b;
                place = roaddesigner::freePlace(*d, b, QRect(0, 0, d->model().pageWidth(), d->model().bandHeight(b)),
                                                room + QSize(2 * margin.x(), 2 * margin.y()));
            }
        QVERIFY2(place, "the invoice layout has a free place");
        QWidget *bandWidget = d->band(band);
        const QPoint at = roaddesigner::onPixel(*place + margin);
        RoadSteps::click(d->toolButton(Tool(tool)));
        roaddesigner::clickAt(bandWidget, at);
        const auto id = d->model().selected();
        QVERIFY2(id && id->kind == kind, qPrintable(roaddesigner::describe(id)));
        RoadSteps::typeKeys(d, typed);
        box = d->model().box(*id);
        QVERIFY2(box.width() > 0 && box.height() > 0,
                 qPrintable(QStringLiteral("%1 x %2").arg(box.width()).arg(box.height())));
        if (kind == Kind::Line) {
            // The line starts at the point clicked and runs across.
            const Layout::LayoutLine *l = d->model().line(id->index);
            QCOMPARE(box.topLeft() + QPoint(l->x1, l->y1), at);
            QCOMPARE(l->y2, l->y1);
            segment = l->x2 - l->x1;
            QVERIFY2(segment >= 1000, qPrintable(QString::number(segment)));
        } else {
            QCOMPARE(box.topLeft(), at);
        }
        if (caption) {
            const Layout::LayoutLabel *l = kind == Kind::Label ? d->model().label(id->index) : d->model().field(id->index);
            QVERIFY(l);
            if (kind == Kind::Label)
                QCOMPARE(l->text, QStringLiteral("NewLabel%1").arg(id->index) + typed);
            else
                QVERIFY2(!l->text.isEmpty(), "the new field shows its catalogue caption");
            QVERIFY2(box.width() >= roaddesigner::printedWidth(*l, l->text) && box.height() >= 30 * l->fontSize,
                     qPrintable(QStringLiteral("\"%1\" needs %2 x %3 twips; the element is %4 x %5")
                                    .arg(l->text)
                                    .arg(roaddesigner::printedWidth(*l, l->text))
                                    .arg(30 * l->fontSize)
                                    .arg(box.width())
                                    .arg(box.height())));
            made = l->text;
            QCOMPARE(roaddesigner::underPointer(bandWidget, at + QPoint(60, 60)).first, d->element(*id));
        }
        QWidget *e = d->element(*id);
        QVERIFY(e && e->isVisible());

        // Another element selected, the pointer finds the new one where it
        // was made, and a click there selects it.
        const auto shipVia = roaddesigner::labelReading(*d, QStringLiteral("Ship Via"));
        QVERIFY(shipVia);
        roaddesigner::clickAt(d->band(Layout::Band::Head), roaddesigner::onPixel(d->model().box(*shipVia).center()));
        QCOMPARE(roaddesigner::describe(d->model().selected()), roaddesigner::describe(shipVia));
        QCOMPARE(roaddesigner::underPointer(bandWidget, at).first, e);
        roaddesigner::clickAt(bandWidget, at);
        QCOMPARE(roaddesigner::describe(d->model().selected()), roaddesigner::describe(id));
        const char *const names[KindCount] = {"text", "field", "picture", "barcode", "box", "line"};
        roaddesigner::shoot(d, QStringLiteral("%1-by-a-click").arg(QLatin1String(names[int(kind)])));
        if (kind == Kind::Image) {
            // A double click on the placeholder loads a picture into it.
            boxes.answer(Dialogs::Ok, png);
            roaddesigner::doubleClickAt(bandWidget, at + QPoint(300, 300));
            QCOMPARE(d->model().image(id->index)->reference, png);
            roaddesigner::shoot(d, QStringLiteral("picture-loaded"));
            // It fills the new picture's room, keeping its shape.
            box = d->model().box(*id);
            QCOMPARE(box.topLeft(), at);
            QVERIFY2(box.width() >= 600 && box.width() <= NewPictureSide && std::abs(box.width() - 2 * box.height()) <= 1,
                     qPrintable(QStringLiteral("%1 x %2").arg(box.width()).arg(box.height())));
        } else if (kind == Kind::Barcode) {
            // Outside the head band a new barcode has no symbology: a double
            // click opens its properties, which offer Code 39 first.
            bool asked = false;
            RoadSteps::whenShown<frmBarCode>([&](frmBarCode *p) {
                asked = true;
                if (p->optBarCode[6]->isChecked())
                    RoadSteps::click(p->cmdOK);
                else
                    p->reject();
            });
            roaddesigner::doubleClickAt(bandWidget, at + QPoint(300, 300));
            QVERIFY(asked);
            QCOMPARE(d->model().barcode(id->index)->symbology, QStringLiteral("Code39"));
            roaddesigner::shoot(d, QStringLiteral("barcode-code39"));
            QCOMPARE(d->model().box(*id), box);
        }
        const char *const words[KindCount] = {"label", "field", "image", "barcode", "shape", "line"};
        storedRow = QStringLiteral("%1 %2 %3,%4 %5x%6 ")
                        .arg(QLatin1String(words[int(kind)]), Layout::bandWord(band))
                        .arg(box.left())
                        .arg(box.top())
                        .arg(box.width())
                        .arg(box.height());
        RoadSteps::click(d->findChild<QToolButton *>(QStringLiteral("cmdSave")));
        QVERIFY(!d->model().isModified());
    });
    QVERIFY(shown);
    if (QTest::currentTestFailed())
        return;
    const QStringList stored =
        roaddesigner::layoutRows(fx.scalar(QStringLiteral("select TemplatePrint from Template where PKey=1")).toString());
    QVERIFY2(std::any_of(stored.cbegin(), stored.cend(), [&](const QString &r) { return r.startsWith(storedRow + made); }),
             qPrintable(storedRow + made));

    if (kind != Kind::Field) {
        const roaddesigner::Printed page =
            roaddesigner::print(w, dir.file(QStringLiteral("printed.pdf")), kind == Kind::Barcode);
        switch (kind) {
        case Kind::Label:
            // Printed on one line, as one word.
            QVERIFY2(page.listed.contains(made), qPrintable(page.listed.join(QLatin1Char('|'))));
            if (page.found)
                QVERIFY2(roaddesigner::wordTexts(page.words).contains(made),
                         qPrintable(roaddesigner::wordTexts(page.words).join(QLatin1Char(' '))));
            break;
        case Kind::Shape:
            QVERIFY(std::any_of(page.shapes.cbegin(), page.shapes.cend(), [&](const Rendering::PageShape &s) {
                return s.Kind == Rendering::PageShape::Rectangle && s.X2 - s.X1 == box.width() && s.Y2 - s.Y1 == box.height();
            }));
            break;
        case Kind::Line:
            QVERIFY(std::any_of(page.shapes.cbegin(), page.shapes.cend(), [&](const Rendering::PageShape &s) {
                return s.Kind == Rendering::PageShape::Line && s.X2 - s.X1 == segment && s.Y2 == s.Y1;
            }));
            break;
        case Kind::Image:
            QVERIFY(std::any_of(page.pictures.cbegin(), page.pictures.cend(), [&](const Rendering::PagePicture &p) {
                return p.Holder && p.Holder->size() == logo.size() && p.Width == box.width() && p.Height == box.height();
            }));
            break;
        case Kind::Barcode: {
            QCOMPARE(page.barcodes.size(), 1);
            QCOMPARE(QSizeF(page.barcodes[0].Width, page.barcodes[0].Height), QSizeF(box.size()));
            const QString painted = dir.file(QStringLiteral("page.png"));
            QVERIFY(page.firstPage.save(painted));
            const PdfTest::ToolResult read = PdfTest::run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), painted});
            if (read.found)
                QCOMPARE(QString::fromLatin1(read.out).trimmed(), QStringLiteral("CODE-39:12345"));
            break;
        }
        case Kind::Field: break;
        }
    }
    // The picture's file was asked for once.
    QCOMPARE(boxes.requests().size(), kind == Kind::Image ? 1 : 0);
}

// In the default invoice layout "Ship Via" lies inside a box with a
// transparent inside. A click on the text selects the text, and a double
// click opens its caption for typing; a click inside the box where nothing
// else lies, or on its outline, selects the box. The new caption is saved
// with every element kept in its order and place, and printed.
void TestRoadDesigner::textInsideABoxTakesTheClick()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roaddesigner::roadViews());
    roaddesigner::addInvoice(fx);
    TestSupport::DialogRecorder boxes;
    Invoice w;
    w.pbInvKey = 20;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QString before = fx.scalar(QStringLiteral("select TemplatePrint from Template where PKey=1")).toString();

    QString savedLabel; // the row of the changed text in the stored layout
    const bool shown = roaddesigner::inDesigner(w, [&](frmNewProperties *d) {
        const Layout::Band band = Layout::Band::Head;
        QWidget *head = d->band(band);
        const auto shipVia = roaddesigner::labelReading(*d, QStringLiteral("Ship Via"));
        QVERIFY2(shipVia, "the invoice layout has the text \"Ship Via\"");
        const auto frame = roaddesigner::boxAround(*d, *shipVia);
        QVERIFY2(frame, "\"Ship Via\" lies inside a box");
        QCOMPARE(d->model().shape(frame->index)->backStyle, 0);
        const QRect text = d->model().box(*shipVia);
        const QRect outline = d->model().box(*frame);
        const QPoint middle = roaddesigner::onPixel(text.center());

        roaddesigner::clickAt(head, middle);
        roaddesigner::shoot(d, QStringLiteral("ship-via-clicked"));
        QCOMPARE(roaddesigner::describe(d->model().selected()), roaddesigner::describe(shipVia));
        QCOMPARE(d->kindLabel()->text(), QStringLiteral("Text_%1").arg(shipVia->index));

        roaddesigner::doubleClickAt(head, middle);
        QVERIFY2(d->propertyPanel()->isVisible(), "a double click on the text shows its properties");
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(d->captionBox()));
        RoadSteps::typeKeys(d, QStringLiteral("Carrier"));
        QCOMPARE(roaddesigner::labelText(*d, shipVia->index), QStringLiteral("Carrier"));

        // Inside the box where nothing else lies: the box.
        const auto empty = roaddesigner::freePlace(*d, band, outline.adjusted(150, 150, -150, -150), QSize(90, 90), frame);
        QVERIFY2(empty, "the box has room inside");
        roaddesigner::clickAt(head, roaddesigner::onPixel(*empty + QPoint(45, 45)));
        roaddesigner::shoot(d, QStringLiteral("box-clicked-inside"));
        QCOMPARE(roaddesigner::describe(d->model().selected()), roaddesigner::describe(frame));
        // Back to the text, then the box by its bottom edge.
        roaddesigner::clickAt(head, middle);
        QCOMPARE(roaddesigner::describe(d->model().selected()), roaddesigner::describe(shipVia));
        const int bottom = outline.top() + outline.height();
        const auto edge = roaddesigner::freePlace(*d, band, QRect(outline.left() + 300, bottom - 60, outline.width() - 600, 60),
                                                  QSize(30, 30), frame);
        QVERIFY2(edge, "the box's bottom edge is free somewhere");
        // Two pixels above the box's bottom edge.
        roaddesigner::clickAt(head, QPoint(edge->x(), bottom - 30));
        QCOMPARE(roaddesigner::describe(d->model().selected()), roaddesigner::describe(frame));
        QCOMPARE(d->model().box(*frame), outline);

        RoadSteps::click(d->findChild<QToolButton *>(QStringLiteral("cmdSave")));
        QVERIFY(!d->model().isModified());
    });
    QVERIFY(shown);
    if (QTest::currentTestFailed())
        return;

    // Stored: every element in its order and place, the one text changed.
    const QString after = fx.scalar(QStringLiteral("select TemplatePrint from Template where PKey=1")).toString();
    QStringList expected = roaddesigner::layoutRows(before);
    const qsizetype changed = expected.indexOf(QRegularExpression(QStringLiteral("^label head .* Ship Via$")));
    QVERIFY(changed >= 0);
    expected[changed].replace(QStringLiteral(" Ship Via"), QStringLiteral(" Carrier"));
    QCOMPARE(roaddesigner::layoutRows(after), expected);

    // Print uses the invoice's template: the page reads "Carrier" where "Ship Via" stood.
    const roaddesigner::Printed page = roaddesigner::print(w, dir.file(QStringLiteral("printed.pdf")));
    QVERIFY2(page.listed.contains(QStringLiteral("Carrier")), qPrintable(page.listed.join(QLatin1Char('|'))));
    QVERIFY2(!page.listed.contains(QStringLiteral("Ship Via")), qPrintable(page.listed.join(QLatin1Char('|'))));
    if (page.found) {
        const QStringList words = roaddesigner::wordTexts(page.words);
        QVERIFY2(words.contains(QStringLiteral("Carrier")) && !words.contains(QStringLiteral("Via")),
                 qPrintable(words.join(QLatin1Char(' '))));
    }
    QVERIFY2(boxes.requests().isEmpty(), qPrintable(boxes.texts().join(QLatin1Char('|'))));
}

// With the Text tool, a text drawn by a drag that starts inside a box with a
// transparent inside is drawn there, with the size dragged; the box stays.
void TestRoadDesigner::textDrawnInsideABox()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roaddesigner::roadViews());
    roaddesigner::addInvoice(fx);
    TestSupport::DialogRecorder boxes;
    Invoice w;
    w.pbInvKey = 20;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    const bool shown = roaddesigner::inDesigner(w, [&](frmNewProperties *d) {
        const Layout::Band band = Layout::Band::Head;
        const auto shipVia = roaddesigner::labelReading(*d, QStringLiteral("Ship Via"));
        QVERIFY(shipVia);
        const auto frame = roaddesigner::boxAround(*d, *shipVia);
        QVERIFY(frame);
        const QRect outline = d->model().box(*frame);
        const QSize size(600, 210);
        const auto place = roaddesigner::freePlace(*d, band, outline.adjusted(105, 105, -105, -105), size, frame);
        QVERIFY2(place, "the box has room inside for a text");
        const QPoint from = roaddesigner::onPixel(*place);
        const QPoint to = roaddesigner::onPixel(*place + QPoint(size.width(), size.height()));
        const int texts = d->model().counter(Kind::Label);

        RoadSteps::click(d->toolButton(Tool::Label));
        roaddesigner::dragAt(d->band(band), from, to);
        const auto made = d->model().selected();
        QCOMPARE(roaddesigner::describe(made), roaddesigner::describe(ElementId{Kind::Label, texts + 1}));
        QCOMPARE(d->model().box(*made), QRect(from, QSize(to.x() - from.x(), to.y() - from.y())));
        QVERIFY(d->model().isVisible(*frame));
        QCOMPARE(d->model().box(*frame), outline);
        QCOMPARE(roaddesigner::underPointer(d->band(band), from + QPoint(60, 60)).first, d->element(*made));
        d->model().setModified(false);
    });
    QVERIFY(shown);
    QVERIFY2(boxes.requests().isEmpty(), qPrintable(boxes.texts().join(QLatin1Char('|'))));
}

void TestRoadDesigner::storedNameFieldKeepsWhatItPrints_data()
{
    QTest::addColumn<QString>("way"); // how the entry the list shows is taken again
    QTest::newRow("properties list, Enter") << QStringLiteral("properties list, Enter");
    QTest::newRow("toolbar list, a click on it") << QStringLiteral("toolbar list, a click");
}

// A layout stored before the field lists offered "Customer Name" for the
// customer's name (company name, else full name) holds a field captioned
// "Customer Name" that prints the company name (cCompanyName), as the
// earlier default invoice layout did. Invoice › "Template:" › a double click
// on that field: the properties show the entry that prints the company name.
// The list opened and the entry it shows taken again (Enter in the open
// list, or a click on it) › Save: the stored field still prints cCompanyName
// under its own caption. Escape › Print: the page prints the company name
// after "Customer:", and so does the PDF.
void TestRoadDesigner::storedNameFieldKeepsWhatItPrints()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, way);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine, roaddesigner::roadViews());
    roaddesigner::addInvoice(fx);
    QString earlier = ModuleSQL::DefaultInvoiceLayout();
    const QString partyField = QStringLiteral(",Customer Name,cPartyName,");
    QVERIFY(earlier.count(partyField) == 1);
    earlier.replace(partyField, QStringLiteral(",Customer Name,cCompanyName,"));
    fx.exec(QStringLiteral("UPDATE Template SET TemplatePrint = ? WHERE PKey = 1"), {earlier});
    const auto storedNameField = [&fx]() -> QString {
        const QString text = fx.scalar(QStringLiteral("select TemplatePrint from Template where PKey=1")).toString();
        for (const Layout::LayoutLabel &f : Layout::readLayoutText(text).design.fields)
            if (f.text == QLatin1String("Customer Name"))
                return f.text + QLatin1Char('/') + f.tag + QLatin1Char('/') + f.format;
        return QStringLiteral("none");
    };
    TestSupport::DialogRecorder boxes;
    Invoice w;
    w.pbInvKey = 20;
    w.pbNew = false;
    QVERIFY(w.Form_Load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    QStringList failures;
    const auto expect = [&failures](bool ok, const QString &what) {
        if (!ok)
            failures << what;
    };
    QVERIFY(roaddesigner::inDesigner(w, [&](frmNewProperties *d) {
        RoadSteps::activate(d);
        std::optional<ElementId> field;
        for (int i : d->model().indices(Kind::Field))
            if (d->model().isVisible({Kind::Field, i}) && d->model().field(i)->text == QLatin1String("Customer Name"))
                field = ElementId{Kind::Field, i};
        expect(field.has_value(), QStringLiteral("the layout shows its Customer Name field"));
        if (!field)
            return;
        RoadSteps::doubleClick(d->element(*field));
        QComboBox *panelList = d->panelFieldList(Layout::Band::Head);
        QComboBox *toolbarList = d->fieldList(Layout::Band::Head);
        expect(d->propertyPanel()->isVisible() && panelList->isVisible(), QStringLiteral("the field's properties show"));
        roaddesigner::shoot(d, QStringLiteral("stored-name-field"));
        const TemplateFieldList &head = TemplateFieldCatalogue::current().HeadFields;
        for (QComboBox *list : {panelList, toolbarList}) {
            const QString shownId = list->currentIndex() < 0 ? QStringLiteral("no entry")
                                                             : head.at(list->currentData().toInt()).fieldId;
            expect(shownId == QLatin1String("cCompanyName"),
                   list->objectName() + QStringLiteral(" shows ") + list->currentText() + QStringLiteral(", printing ")
                       + shownId);
        }
        // The entry the list shows taken again: the list opened by a click,
        // then Enter on the entry it marks, or a click on that entry (the
        // pointer moved onto it first, as a hand moves it there).
        QComboBox *list = way.startsWith(QLatin1String("properties")) ? panelList : toolbarList;
        RoadSteps::click(list);
        QAbstractItemView *open = list->view();
        QTRY_VERIFY(open->isVisible());
        RoadSteps::settle();
        const QModelIndex marked = open->currentIndex();
        expect(marked.row() == list->currentIndex(), QStringLiteral("the open list marks the entry shown"));
        if (way.endsWith(QLatin1String("Enter"))) {
            QTest::keyClick(open, Qt::Key_Return);
        } else {
            const QRect entry = open->visualRect(marked).intersected(open->viewport()->rect()); // the part shown
            QTest::mouseMove(open->viewport(), entry.center() - QPoint(entry.width() / 4, 0));
            QTest::mouseMove(open->viewport(), entry.center());
            expect(open->currentIndex() == marked, QStringLiteral("the pointer rests on the entry shown"));
            QTest::mouseClick(open->viewport(), Qt::LeftButton, {}, entry.center());
        }
        QTRY_VERIFY(!open->isVisible());
        RoadSteps::settle();
        const Layout::LayoutLabel *f = d->model().field(field->index);
        expect(f->tag == QLatin1String("cCompanyName") && f->text == QLatin1String("Customer Name"),
               QStringLiteral("the field reads ") + f->text + QLatin1Char('/') + f->tag);
        QTest::mouseClick(d->findChild<QToolButton *>(QStringLiteral("cmdSave")), Qt::LeftButton);
        QTest::keyClick(d, Qt::Key_Escape);
        expect(!d->isVisible(), QStringLiteral("Escape closes the saved designer"));
    }));
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    QCOMPARE(storedNameField(), QStringLiteral("Customer Name/cCompanyName/"));

    // The page: the company name after "Customer:", in the preview and the PDF.
    const QString pdf = dir.file(QStringLiteral("invoice.pdf"));
    QString beside;
    bool previewShown = false;
    roaddesigner::whenShown<Rendering::frmPreviewNew>([&](Rendering::frmPreviewNew *p) {
        previewShown = true;
        beside = PreviewPages::valueBeside(*p, QStringLiteral("Customer:"));
        boxes.answer(Dialogs::Ok, pdf);
        QTest::mouseClick(p->cmdPdf, Qt::LeftButton);
        QTest::mouseClick(p->cmdClose, Qt::LeftButton);
    });
    RoadSteps::click(w.cmdPrint);
    QVERIFY(previewShown);
    QCOMPARE(beside, QStringLiteral("Baker Joinery Ltd"));
    bool tool = false;
    const QList<PdfTest::Word> words = PdfTest::pdfWords(pdf, &tool);
    if (!tool)
        QSKIP("pdftotext is not installed");
    const qsizetype label = PdfTest::findPhrase(words, QStringLiteral("Customer:"));
    const qsizetype name = PdfTest::findPhrase(words, QStringLiteral("Baker Joinery Ltd"));
    QVERIFY2(label >= 0 && name >= 0 && std::abs(words[name].yMin - words[label].yMin) < 3
                 && words[name].xMin > words[label].xMax,
             qPrintable(PdfTest::pdfToText(pdf)));
}

TRO_TEST_MAIN(TestRoadDesigner)

#include "tst_roaddesigner.moc"
