// The layout designer's road through the windows, as a shop owner walks it:
// from an invoice, "Template:" opens its layout in the designer; a text is
// drawn and typed, a double click opens it for editing and a new caption is
// typed over it; Save stores it and Escape closes the designer. Then the
// invoice's Print shows the page with the new text, prints it and exports it
// as a PDF. Screen, database, settings file and page are checked at each step.
#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "encoders/tests/PdfTestTools.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "rendering/tests/PreviewPages.h"
#include "rendering/ui/PreviewCommands.h"
#include "rendering/ui/frmPreviewNew.h"
#include "sales/ui/Invoice.h"
#include "sales/ui/SalesCommands.h"
#include "templates/defaults/DefaultLayouts.h"
#include "templates/ui/TemplatesCommands.h"
#include "templates/ui/frmNewProperties.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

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

TRO_TEST_MAIN(TestRoadDesigner)

#include "tst_roaddesigner.moc"
