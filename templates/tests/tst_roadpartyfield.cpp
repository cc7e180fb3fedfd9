// The party's name on the pages and in the layout designer, as a shop's staff
// meet it. A vendor payment and an item receipt typed for a vendor kept under
// a person's name (no company name) and for a company, saved and printed on
// their default layouts, name the vendor after "Vendor:". An estimate and a
// vendor payment for a person, saved, then "Template" opens the default
// layout in the designer: a double click on the party's name field shows the
// field it prints in the property panel's list; Save keeps it; a new data
// field drawn in the head band and given the list's last entry prints the
// person's name where it stands. Page model and PDF (pdftotext), on both
// engines.
#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "core/EditorRequests.h"
#include "core/Module1.h"
#include "encoders/tests/PdfTestTools.h"
#include "lists/ListModel.h"
#include "lists/ui/InvoiceList.h"
#include "lists/ui/InvoiceList1.h"
#include "payments/ui/Payment.h"
#include "payments/ui/PaymentsCommands.h"
#include "purchasing/ui/PurchasingCommands.h"
#include "purchasing/ui/Receiver.h"
#include "purchasing/ui/ReceiverLineModel.h"
#include "rendering/tests/PreviewPages.h"
#include "rendering/ui/PreviewCommands.h"
#include "rendering/ui/frmPreviewNew.h"
#include "sales/ui/Invoice.h"
#include "sales/ui/SalesCommands.h"
#include "sales/ui/SalesLineModel.h"
#include "templates/catalogue/TemplateFields.h"
#include "templates/layout/LayoutText.h"
#include "templates/ui/TemplatesCommands.h"
#include "templates/ui/frmNewProperties.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>

namespace roadpartyfield {

using namespace RoadSteps;
using Designer::ElementId;
using Designer::Kind;

// One location, an item with stock, a customer and a vendor kept under a
// person's name without a company name (their numbers and full names are
// their names, as the customer editor stores them), a vendor with a company
// name, and a receipt of each vendor for a payment to take.
const char *const shopRows = R"SQL(
INSERT INTO Company (CompanyName, BillingAddress1, SMTP) VALUES ('Harbour Tools','1 Quay Street','');
INSERT INTO Warehouse (PKey, WarehouseName, FullName) VALUES (1,'Our Shop','_Company');
INSERT INTO Currencies (PKey, CurrCode, CurrSymbol, SymbolPos, ExchangeRate) VALUES (1,'USD','$',0,1);
INSERT INTO SalesTaxCode (PKey, TaxCode, Description, Taxable) VALUES (1,'Non','Non-taxable',0);
INSERT INTO PaymentMethod (PKey, PaymentMethod) VALUES (1,'Cash');
INSERT INTO LastNum (PKey, PaymentNomer, PayVenNomer) VALUES (1,'000000','000000');
INSERT INTO Product (ProductKey, ProductCode, ProductName, FullName, InvDescription, ProdType, TaxInv, SalesPrice, ListPrice, YourCost, HoldSales)
  VALUES (1,'WIDGET','WIDGET','WIDGET','Brass widget',2,0,100.75,40,40,0);
INSERT INTO Customer (CustomerKey, CustomNomer, FullName, CompanyName, BillingAddress1, SalesTaxCode, CurrKey)
  VALUES (5,'Jane Carpenter','Jane Carpenter',NULL,'4 Elm Row',1,1);
INSERT INTO Vendor (VendorKey, VendorNomer, FullName, CompanyName, BillingAddress1, CurrKey)
  VALUES (7,'V0007','V0007','Anchor Supplies','3 Dock Lane',1),
         (8,'Martin Hale','Martin Hale',NULL,'9 Mill Lane',1);
INSERT INTO Receiver (ReceiverKey, ReceiverNomer, TxnType, Date, Vendor, Status, Total, CurrKey, ExchangeRate, Warehouse)
  VALUES (1,'R-1',0,'2026-09-22 00:00:00',7,0,400,1,1,1),
         (2,'R-2',0,'2026-09-22 00:00:00',8,0,80,1,1,1);
INSERT INTO ReceiverDetail (ReceiverNomer, ProductKey, ProductCode, Description, ToDayReceiv, UnitPrice, Costs, ReceivPrice, Warehouse, Status, ItemType)
  VALUES ('R-1',1,'WIDGET','Brass widget',10,40,40,40,1,0,2);
)SQL";

QStringList shopViews()
{
    return viewsWithTheirSources({QStringLiteral("InvPay"), QStringLiteral("InvPay2"), QStringLiteral("OrderSale"),
                                  QStringLiteral("OrderSale0"), QStringLiteral("ShippedOrder"),
                                  QStringLiteral("InvoiceDetailq"), QStringLiteral("OrderDetailq"),
                                  QStringLiteral("PaymentDetaili"), QStringLiteral("PaymentDetaili2"),
                                  QStringLiteral("PaymentDetailO"), QStringLiteral("PaymentDetailO2"),
                                  QStringLiteral("ReceivPay"), QStringLiteral("POrderPay"),
                                  QStringLiteral("PaymentApply0"), QStringLiteral("PaymentAppVen0"),
                                  QStringLiteral("CustomerBalance"), QStringLiteral("VendorBalance"),
                                  QStringLiteral("Stock"), QStringLiteral("OnOrder"), QStringLiteral("pAllocated")});
}

// One road's shop: a fresh program folder, the rows above on the engine's
// database, English dates, the program's questions answered.
struct Shop
{
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx;
    TestSupport::DefaultLocale english{QLocale(QLocale::English, QLocale::UnitedStates)};
    Answers answers;
    explicit Shop(const QString &engine) : fx(engine, shopViews()) { fx.script(QString::fromLatin1(shopRows)); }
};

// A new document of `kind` typed for `party` and saved, then `then` run in
// its editor, which is closed afterwards: an estimate (the customer typed
// where the editor puts the focus, Tab, WIDGET 2 typed into the first line),
// an item receipt (the vendor typed, Tab, WIDGET 3), or a vendor payment
// (Vendor Payments › New, the receipt `party` picked from the document list).
bool typedAndSaved(const QString &kind, const QString &party, const std::function<void(QDialog *)> &then)
{
    const auto saveAndGoOn = [&then](QDialog *w) {
        auto *save = w->findChild<QPushButton *>(QStringLiteral("cmdUpdate"));
        click(save);
        settle();
        QVERIFY2(!save->isEnabled(), "the document is saved");
        then(w);
        click(w->findChild<QPushButton *>(QStringLiteral("cmdClose")));
    };
    const auto typeLine = [](QTableView *grid, int column, const QString &quantity) {
        clickCell(grid, 0, column);
        typeKeys(grid, QStringLiteral("WIDGET"));
        QTest::keyClick(focused(grid), Qt::Key_Return);
        settle();
        typeKeys(grid, quantity);
        QTest::keyClick(focused(grid), Qt::Key_Return);
        settle();
    };
    if (kind == QLatin1String("Estimate")) {
        InvoiceRequest r;
        r.pbRegim = kind;
        r.pbNew = true;
        return inModal<Invoice>([&] { CommandRegistry::instance().openEditor(r); }, [&](Invoice *w) {
            QCOMPARE(QApplication::focusWidget(), w->txtCustomNomer);
            typeKeys(w, party);
            QTest::keyClick(focused(w), Qt::Key_Tab);
            settle();
            QVERIFY(w->doc.headerNumber(QStringLiteral("Customer")) > 0);
            typeLine(w->grdDataGrid, Sales::LineCol::ProductCode, QStringLiteral("2"));
            saveAndGoOn(w);
        });
    }
    if (kind == QLatin1String("Receiver")) {
        ReceiverRequest r;
        r.pbRegim = kind;
        return inModal<Receiver>([&] { CommandRegistry::instance().openEditor(r); }, [&](Receiver *w) {
            QCOMPARE(QApplication::focusWidget(), w->txtVendorNomer);
            typeKeys(w, party);
            QTest::keyClick(focused(w), Qt::Key_Tab);
            settle();
            typeLine(w->grdDataGrid, int(Purchasing::RecvCol::ProductCode), QStringLiteral("3"));
            saveAndGoOn(w);
        });
    }
    InvoiceList1 payments;
    payments.regim = kind;
    if (!payments.Form_Load())
        return false;
    payments.show();
    return inModal<Payment>([&] { click(payments.button(QStringLiteral("cmdNew"))); }, [&](Payment *pay) {
        whenShown<InvoiceList>([&](InvoiceList *pick) {
            const int row = rowShowing(pick->model(), party);
            QVERIFY(row >= 0);
            clickCell(pick->DataGrid1, row, 1);
            QTest::mouseClick(pick->button(QStringLiteral("cmdSelect")), Qt::LeftButton);
        });
        QTest::mouseClick(pay->cmdProduct, Qt::LeftButton);
        QCOMPARE(pay->doc.lineCount(), 1);
        saveAndGoOn(pay);
    });
}

// The texts of the first page of what the editor's Print shows; the
// preview's PDF command saves the page to `pdf`.
QList<Rendering::PageText> printedPage(QDialog *w, Answers &answers, const QString &pdf)
{
    QList<Rendering::PageText> texts;
    bool shown = false;
    whenShown<Rendering::frmPreviewNew>([&](Rendering::frmPreviewNew *p) {
        shown = true;
        Rendering::PageLists scratch;
        texts = p->ElementsOf(1, scratch).PageTexts;
        answers.files << pdf;
        QTest::mouseClick(p->cmdPdf, Qt::LeftButton);
        QTest::mouseClick(p->cmdClose, Qt::LeftButton);
    });
    click(w->findChild<QPushButton *>(QStringLiteral("cmdPrint")));
    settle();
    if (!shown)
        qWarning("Print showed no page; asked: %s", qPrintable(answers.asked.join(QLatin1Char('|'))));
    return texts;
}

// The text printed right of `caption` on its line, nearest first; the
// leftmost `caption` of the page counts (an item receipt prints "Vendor:"
// twice: before the vendor's name and before its number). Null when there
// is none.
const Rendering::PageText *beside(const QList<Rendering::PageText> &texts, const QString &caption)
{
    const Rendering::PageText *label = nullptr;
    for (const Rendering::PageText &t : texts)
        if (t.Page > 0 && t.Text.trimmed() == caption && (!label || t.Left < label->Left))
            label = &t;
    const Rendering::PageText *nearest = nullptr;
    for (const Rendering::PageText &t : texts)
        if (label && &t != label && t.Page == label->Page && !t.Text.trimmed().isEmpty()
            && std::abs(t.Top - label->Top) <= 60 && t.Left > label->Left && (!nearest || t.Left < nearest->Left))
            nearest = &t;
    return nearest;
}

// Whether the PDF prints `value` right after one of its `caption` words, on
// the caption's line (pdftotext's words, nearest first).
bool pdfPrintsBeside(const QList<PdfTest::Word> &words, const QString &caption, const QString &value)
{
    const QStringList wanted = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const PdfTest::Word &c : words) {
        if (c.text != caption)
            continue;
        QList<PdfTest::Word> right;
        for (const PdfTest::Word &w : words)
            if (w.page == c.page && std::abs(w.yMin - c.yMin) < 3 && w.xMin > c.xMax)
                right << w;
        std::sort(right.begin(), right.end(), [](const PdfTest::Word &a, const PdfTest::Word &b) { return a.xMin < b.xMin; });
        QStringList read;
        for (qsizetype i = 0; i < right.size() && i < wanted.size(); ++i)
            read << right[i].text;
        if (read == wanted)
            return true;
    }
    return false;
}

// pdftotext's words of `pdf` that spell `name` on one line, each occurrence
// by the box of its first word.
QList<PdfTest::Word> occurrences(const QList<PdfTest::Word> &words, const QString &name)
{
    QList<PdfTest::Word> out;
    for (qsizetype at = PdfTest::findPhrase(words, name); at >= 0; at = PdfTest::findPhrase(words, name, at + 1))
        out << words[at];
    return out;
}

// A mouse event at a point in twips of a band, sent to the band.
void mouseAt(QWidget *band, QPoint twips, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    const QPoint px(frmNewProperties::toPixels(twips.x()), frmNewProperties::toPixels(twips.y()));
    QMouseEvent e(type, QPointF(px), QPointF(band->mapToGlobal(px)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(band, &e);
}

// A rubber band drawn on a band with the left button, from `from` to `to`.
void drawOn(QWidget *band, QPoint from, QPoint to)
{
    mouseAt(band, from, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    mouseAt(band, (from + to) / 2, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    mouseAt(band, to, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    mouseAt(band, to, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
}

// The data field of the stored layout text with that index.
std::optional<Layout::LayoutLabel> storedField(const QString &layoutText, int index)
{
    for (const Layout::LayoutLabel &f : Layout::readLayoutText(layoutText).design.fields)
        if (f.index == index)
            return f;
    return std::nullopt;
}

}

using namespace roadpartyfield;

class TestRoadPartyField : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void initTestCase()
    {
        Module1::PriceDecimals = 2;
        Module1::AmountDecimals = 2;
        registerSalesCommands(CommandRegistry::instance(), AppContext::current());
        registerPurchasingCommands(CommandRegistry::instance(), AppContext::current());
        registerPaymentsCommands(CommandRegistry::instance(), AppContext::current());
        registerListsCommands(CommandRegistry::instance(), AppContext::current());
        registerTemplatesCommands(CommandRegistry::instance(), AppContext::current());
        Rendering::registerRenderingCommands(CommandRegistry::instance(), AppContext::current());
    }
    void cleanupTestCase()
    {
        Rendering::templatePreviewPrepared() = {};
        SharedConnectionFixture::releaseAll();
    }
    void init() { logInAsAdmin(); }

    void vendorPagesNameTheVendor_data();
    void vendorPagesNameTheVendor();
    void designerShowsThePartyField_data();
    void designerShowsThePartyField();
};

void TestRoadPartyField::vendorPagesNameTheVendor_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("party"); // typed into the vendor box, or the receipt picked
    QTest::addColumn<QString>("name");  // printed after "Vendor:"
    QTest::newRow("vendor payment, a person") << "PaymentVen" << "R-2" << "Martin Hale";
    QTest::newRow("vendor payment, a company") << "PaymentVen" << "R-1" << "Anchor Supplies";
    QTest::newRow("item receipt, a person") << "Receiver" << "Martin Hale" << "Martin Hale";
    QTest::newRow("item receipt, a company") << "Receiver" << "V0007" << "Anchor Supplies";
}

// The document typed and saved › Print: the default layout prints the
// vendor's company name after "Vendor:", or the vendor's full name where it
// has no company name; so does its PDF.
void TestRoadPartyField::vendorPagesNameTheVendor()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, kind);
    QFETCH(QString, party);
    QFETCH(QString, name);
    Shop shop(engine);
    const QString pdf = shop.dir.file(QStringLiteral("page.pdf"));
    QString printed;
    QVERIFY(typedAndSaved(kind, party, [&](QDialog *w) {
        const QList<Rendering::PageText> page = printedPage(w, shop.answers, pdf);
        const Rendering::PageText *t = beside(page, QStringLiteral("Vendor:"));
        printed = t ? t->Text.trimmed() : QString();
    }));
    QCOMPARE(printed, name);
    bool tool = false;
    const QList<PdfTest::Word> words = PdfTest::pdfWords(pdf, &tool);
    if (tool)
        QVERIFY2(pdfPrintsBeside(words, QStringLiteral("Vendor:"), name), qPrintable(PdfTest::pdfToText(pdf)));
    QVERIFY2(shop.answers.unexpected.isEmpty(), qPrintable(shop.answers.unexpected.join(QLatin1Char('|'))));
}

void TestRoadPartyField::designerShowsThePartyField_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("party");   // typed into the customer box, or the receipt picked
    QTest::addColumn<QString>("name");    // the person's full name
    QTest::addColumn<QString>("label");   // the caption the name is printed after
    QTest::addColumn<QString>("caption"); // the name field's caption in the layout and in the list
    QTest::addColumn<QRect>("drawn");     // where the new field is drawn, twips of the head band
    QTest::newRow("estimate") << "Estimate" << "Jane Carpenter" << "Jane Carpenter" << "Customer:" << "Customer Name"
                              << QRect(6450, 2480, 3000, 264);
    QTest::newRow("vendor payment") << "PaymentVen" << "R-2" << "Martin Hale" << "Vendor:" << "Vendor Name"
                                    << QRect(5400, 3060, 3000, 264);
}

// The document typed and saved › Template: the designer shows the default
// layout. A double click on its name field shows the properties, whose field
// list shows the field's own entry (the party's name); Save stores the field
// as it was. Then the Data tool, a field drawn in the head band, and the
// toolbar list's last entry chosen: the field prints the party's name. Save,
// Escape › Print: the page prints the person's full name after the label and
// at the new field's place, and so does its PDF.
void TestRoadPartyField::designerShowsThePartyField()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QString, kind);
    QFETCH(QString, party);
    QFETCH(QString, name);
    QFETCH(QString, label);
    QFETCH(QString, caption);
    QFETCH(QRect, drawn);
    Shop shop(engine);
    const QString pdf = shop.dir.file(QStringLiteral("page.pdf"));
    QStringList failures;
    const auto expect = [&failures](bool ok, const QString &what) {
        if (!ok)
            failures << what;
    };
    bool designerShown = false;
    QRect partyBox, newBox; // twips of the head band
    QList<Rendering::PageText> page;

    QVERIFY(typedAndSaved(kind, party, [&](QDialog *w) {
        whenShown<frmNewProperties>([&](frmNewProperties *d) {
            designerShown = true;
            activate(d);
            // Whatever a failed step leaves, the designer closes unasked.
            const auto closed = qScopeGuard([d] {
                if (d->isVisible()) {
                    d->model().setModified(false);
                    d->reject();
                }
            });
            // The name field, as the layout shows it.
            std::optional<ElementId> field;
            for (int i : d->model().indices(Kind::Field))
                if (d->model().isVisible({Kind::Field, i}) && d->model().field(i)->text == caption)
                    field = ElementId{Kind::Field, i};
            expect(field.has_value(), QStringLiteral("the layout shows a field ") + caption);
            if (!field)
                return;
            partyBox = d->model().box(*field);
            doubleClick(d->element(*field));
            auto *panelList = d->findChild<QComboBox *>(QStringLiteral("cmbPropField0"));
            auto *toolbarList = d->findChild<QComboBox *>(QStringLiteral("cmbField0"));
            expect(d->propertyPanel()->isVisible() && panelList->isVisible(),
                   QStringLiteral("double click shows the field's properties"));
            expect(panelList->currentText() == caption && toolbarList->currentText() == caption,
                   QStringLiteral("the lists show ") + panelList->currentText() + QLatin1Char('/') + toolbarList->currentText());
            const TemplateField &shown =
                TemplateFieldCatalogue::current().HeadFields.at(panelList->currentData().toInt());
            expect(shown.fieldId == QLatin1String("cPartyName"),
                   QStringLiteral("the entry shown prints ") + shown.fieldId);

            // Save, nothing changed: the stored field prints what it printed.
            QTest::mouseClick(d->findChild<QToolButton *>(QStringLiteral("cmdSave")), Qt::LeftButton);
            const QString stored =
                shop.fx.scalar(QStringLiteral("select TemplatePrint from Template where PKey=%1").arg(d->pbKey)).toString();
            const auto kept = storedField(stored, field->index);
            expect(kept && kept->tag == QLatin1String("cPartyName") && kept->text == caption,
                   QStringLiteral("saved untouched, the field reads ")
                       + (kept ? kept->text + QLatin1Char('/') + kept->tag : QString()));

            // A new field in the head band, given the list's last entry.
            QTest::mouseClick(d->toolButton(Designer::Tool::Field), Qt::LeftButton);
            drawOn(d->band(Layout::Band::Head), drawn.topLeft(), drawn.bottomRight());
            const auto made = d->model().selected();
            expect(made && made->kind == Kind::Field, QStringLiteral("a new field is selected"));
            if (!made || made->kind != Kind::Field)
                return;
            expect(toolbarList->isVisible() && toolbarList->itemText(toolbarList->count() - 1) == caption,
                   QStringLiteral("the list's last entry is ") + toolbarList->itemText(toolbarList->count() - 1));
            chooseEntry(toolbarList, toolbarList->itemText(toolbarList->count() - 1));
            const Layout::LayoutLabel *f = d->model().field(made->index);
            expect(f->text == caption && f->tag == QLatin1String("cPartyName"),
                   QStringLiteral("the new field reads ") + f->text + QLatin1Char('/') + f->tag);
            newBox = d->model().box(*made);
            QTest::mouseClick(d->findChild<QToolButton *>(QStringLiteral("cmdSave")), Qt::LeftButton);
            QTest::keyClick(d, Qt::Key_Escape);
            expect(!d->isVisible(), QStringLiteral("Escape closes the saved designer"));
        });
        click(w->findChild<QPushButton *>(QStringLiteral("cmdTemplate")));
        settle();
        page = printedPage(w, shop.answers, pdf);
    }));
    QVERIFY(designerShown);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));

    // The page: the name after its label, and again where the new field stands.
    const Rendering::PageText *first = beside(page, label);
    QVERIFY2(first && first->Text.trimmed() == name, qPrintable(first ? first->Text : QStringLiteral("nothing after ") + label));
    const QPointF moved(newBox.left() - partyBox.left(), newBox.top() - partyBox.top());
    bool atNewField = false;
    for (const Rendering::PageText &t : page)
        atNewField |= t.Text.trimmed() == name && std::abs(t.Left - first->Left - moved.x()) <= 1
                      && std::abs(t.Top - first->Top - moved.y()) <= 1;
    QVERIFY2(atNewField, qPrintable(QStringLiteral("no %1 printed %2, %3 twips from the first")
                                        .arg(name).arg(moved.x()).arg(moved.y())));

    // The PDF prints the name at both places, the second as far from the
    // first as the fields stand apart (twips are twentieths of a point).
    bool tool = false;
    const QList<PdfTest::Word> words = PdfTest::pdfWords(pdf, &tool);
    if (!tool)
        QSKIP("pdftotext is not installed");
    const QList<PdfTest::Word> names = occurrences(words, name);
    bool apart = false;
    for (const PdfTest::Word &a : names)
        for (const PdfTest::Word &b : names)
            apart |= std::abs(b.xMin - a.xMin - moved.x() / 20) <= 2 && std::abs(b.yMin - a.yMin - moved.y() / 20) <= 2;
    QVERIFY2(pdfPrintsBeside(words, label, name) && apart, qPrintable(PdfTest::pdfToText(pdf)));
    QVERIFY2(shop.answers.unexpected.isEmpty(), qPrintable(shop.answers.unexpected.join(QLatin1Char('|'))));
}

TRO_TEST_MAIN(TestRoadPartyField)
#include "tst_roadpartyfield.moc"
