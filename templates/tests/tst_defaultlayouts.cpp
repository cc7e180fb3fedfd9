/*
 * Checks the default layouts on two levels: as raw text cut into CRLF records, and as the design
 * that readLayoutText makes of that text. The table-driven tests carry the building functions
 * themselves from their data slots, so a test builds its text afresh and compares it with literal
 * values. For the print layouts the path runs from text to design, through writeLayoutText and
 * back to text, after which the geometry of the design is measured. Screen defaults go through
 * readScreenTemplateLines instead. The last two tests tie the defaults to Templates::comboDefault
 * and to the field catalogue, so a change to a caption, tag or format in one place shows up
 * against the other.
 */
#include "templates/catalogue/TemplateFields.h"
#include "templates/defaults/DefaultLayouts.h"
#include "templates/layout/LayoutText.h"
#include "templates/layout/ScreenTemplate.h"

#include "platform/ProgramFolder.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"
#include "templates/tests/LayoutBuilder.h"

#include <QtTest>

// The built-in default layouts: the invoice record by record, every default's
// kind record, bands, element counts and geometry, the records given
// literally, the read -> write round trip, and the default screen texts.

using namespace Layout;


namespace {

// Splitting on the pair leaves a lone \n inside its record, where the literal comparisons then
// fail.
const QString CRLF = QStringLiteral("\r\n");


// A text that ends with CRLF gives one empty string more at the end: "a\r\nb\r\n" becomes "a", "b"
// and "". Callers that walk the list have to let that last entry pass.
QStringList records(const QString &text)
{
    QStringList r = text.split(CRLF);
    return r;
}

}

// QtTest runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot named before the suffix, which then runs once for each row.
class tst_DefaultLayouts : public QObject
{
    Q_OBJECT
private slots:
    void invoiceRecords();
    void everyDefault_data();
    void everyDefault();
    void literalRecords();
    void statementOrder();
    void logoPaths();
    void screenDefaults_data();
    void screenDefaults();
    void screenDefaultRows();
    void comboCatalogue();
    void partyNameIsOffered_data();
    void partyNameIsOffered();
};

void tst_DefaultLayouts::invoiceRecords()
{
    const QString text = ModuleSQL::DefaultInvoiceLayout();
    QVERIFY(text.endsWith(CRLF));
    const QStringList r = records(text);
    // Record 0 names the document kind, empty here, and records 1 to 4 are the bands. The elements
    // therefore start at index 5, the offset that later tests pass to mid().
    QCOMPARE(r[0], QStringLiteral("document,"));
    QCOMPARE(r[1], QStringLiteral("main,head,3252,9864,-2147483634,"));
    QCOMPARE(r[2], QStringLiteral("main,itemhead,576,9864,-2147483639,"));
    QCOMPARE(r[3], QStringLiteral("main,item,408,9864,-2147483634,"));
    // The first two numbers of a band record are height and width, the third its back colour. The
    // item head's colour differs from that of the other three bands; everyDefault checks the same
    // split with CaptionText and HighlightText.
    QCOMPARE(r[4], QStringLiteral("main,footer,4204,9864,-2147483634,"));
    QCOMPARE(r[5], QStringLiteral("picHead,label,1,840,5580,552,1812,-2147483643,0,bold,italic,Arial,18,Invoice")
                       + QChar(0x00A6) + QStringLiteral(",,0,data,norm,0"));
    // A field, an image, a shape and a line with the invoice's own values.
    QVERIFY(r.contains(QStringLiteral(
        "picItem,field,13,60,6708,288,1332,-2147483643,0,norm,norm,Arial,8,Price,dUnitPrice,1,DecimalPrice,norm,0")));
    QVERIFY(r.contains(QStringLiteral("picHead,shape,1,1416,110,1712,6052,-2147483643,0,16744576,4,1,3,1,")));
    QVERIFY(r.contains(QStringLiteral("picItemHead,line,5,-80,1184,654,214,114,100,100,554,1,2,0,")));
    // The folder in front of the file name depends on where the program stands, so the pattern
    // leaves it open and fixes the position, the size and the file name. indexOf gives -1 when
    // nothing matches.
    const qsizetype image = r.indexOf(QRegularExpression(QStringLiteral("^picHead,image,1,114,114,840,872,.*3DLRSIGN\\.wmf$")));
    QVERIFY(image > 0);
}

void tst_DefaultLayouts::everyDefault_data()
{
    // The column holds the function, not its text, so that everyDefault can call it twice and
    // compare the results.
    QTest::addColumn<Builder>("build");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<int>>("bands"); // head, item head, item, footer, width
    QTest::addColumn<QList<int>>("counts"); // labels, fields, images, barcodes, shapes, lines
    QTest::addColumn<bool>("placedInBands"); // the invoice's positions, given record by record, reach past its bands

    // Both lists are read by position. bands holds the four heights in the order of the Band
    // values and the page width at index 4; counts follows the order in which everyDefault
    // collects its sizes. A swapped number shows up as a wrong height or count, not as a compile
    // error.
    const auto row = [](const char *name, Builder b, const char *kind, QList<int> bands, QList<int> counts,
                        bool placed = true) {
        QTest::newRow(name) << b << QString::fromLatin1(kind) << bands << counts << placed;
    };
    using namespace ModuleSQL;
    // The counts add up to 68 elements: 20 labels, 31 fields, 1 image, 4 shapes and 12 lines. The
    // closing false ends everyDefault before its geometry checks; the reading, the counts and the
    // round trip are still tested.
    row("invoice", DefaultInvoiceLayout, "", {3252, 576, 408, 4204, 9864}, {20, 31, 1, 0, 4, 12}, false);
    row("sales order", DefaultOrderLayout, "", {3252, 576, 444, 4168, 8652}, {25, 26, 1, 0, 4, 19});
    row("estimate", DefaultEstimateLayout, "", {3252, 576, 456, 4156, 10164}, {17, 24, 1, 0, 4, 12});
    row("sales receipt", DefaultSaleReceiptLayout, "", {2112, 576, 408, 5344, 9936}, {10, 15, 0, 0, 3, 11});
    row("purchase order", DefaultPOrderLayout, "", {3792, 576, 432, 3736, 10116}, {21, 26, 1, 0, 4, 14});
    row("item receipt", DefaultReceiverLayout, "", {3792, 576, 456, 3760, 10116}, {15, 23, 1, 0, 4, 14});
    row("adjustment", DefaultAdjustmentLayout, "", {2856, 576, 456, 4696, 10116}, {11, 15, 0, 0, 4, 14});
    row("transfer", DefaultTransferLayout, "", {1539, 615, 438, 948, 8652}, {9, 15, 0, 0, 1, 6});
    row("work order", DefaultWorkOrderLayout, "", {1227, 615, 438, 1176, 8652}, {11, 14, 0, 0, 1, 6});
    row("customer payment", DefaultPaymentLayout, "", {3984, 588, 396, 2776, 8652}, {18, 25, 1, 0, 4, 15});
    row("vendor payment", DefaultPaymentVenLayout, "", {3984, 588, 396, 2776, 9948}, {22, 24, 1, 0, 4, 15});
    // In the three label rows the first three bands are 12 high, too low for any text element, so
    // the whole label has to stand in the footer. literalRecords checks that from the text.
    row("item label", DefaultItemLabelLayout, "Product", {12, 12, 12, 4932, 8652}, {1, 2, 0, 1, 1, 0});
    row("customer label", DefaultCustomerLabelLayout, "CustomerLabel", {12, 12, 12, 4932, 8652}, {0, 5, 0, 0, 1, 0});
    row("vendor label", DefaultVendorLabelLayout, "VendorLabel", {12, 12, 12, 4932, 8652}, {0, 5, 0, 0, 1, 0});
    row("customer statement", DefaultCustomerStatementLayout, "", {3048, 648, 708, 868, 8652}, {12, 19, 0, 0, 0, 2});
    row("RMA ticket", DefaultRMALayout, "", {2484, 576, 420, 1212, 9096}, {15, 24, 0, 0, 0, 3});
}

void tst_DefaultLayouts::everyDefault()
{
    QFETCH(Builder, build);
    QFETCH(QString, kind);
    QFETCH(QList<int>, bands);
    QFETCH(QList<int>, counts);
    QFETCH(bool, placedInBands);

    const QString text = build();
    QCOMPARE(text, build()); // nothing varies between calls
    QVERIFY(text.endsWith(CRLF));
    // With an empty kind the expected record is "document," with its comma; with "Product" it is
    // "document,Product".
    QCOMPARE(records(text).first(), QStringLiteral("document,") + kind);

    const LayoutDesign d = readLayoutText(text).design;
    QCOMPARE(d.kind, kind);
    // The loop index serves both as Band value and as position in the row's list, so the order of
    // the Band enumerators and that of the table must stay the same.
    for (int b = 0; b < BandCount; ++b) {
        QCOMPARE(d.bands[size_t(b)].height, bands[b]);
        QCOMPARE(d.bands[size_t(b)].width, bands[4]);
        QCOMPARE(d.bands[size_t(b)].backColor, Band(b) == Band::ItemHead ? CaptionText : HighlightText);
        QVERIFY(d.bands[size_t(b)].tag.isEmpty());
    }
    // The order must match the counts column: labels, fields, images, barcodes, shapes, lines.
    const QList<int> got{int(d.labels.size()), int(d.fields.size()), int(d.images.size()),
                         int(d.barcodes.size()), int(d.shapes.size()), int(d.lines.size())};
    QCOMPARE(got, counts);

    // Written again from what was read, the text is the same. The statement's
    // records stand out of number order: the reader numbers them anew in the
    // order read, so it compares record by record without the numbers.
    const WriteResult again = writeLayoutText(d);
    QVERIFY2(again.ok(), qPrintable(again.error));
    if (QTest::currentDataTag() != QLatin1String("customer statement")) {
        QCOMPARE(again.text, text);
    } else {
        // Drops the third value, the element number: "picHead,label,7,..." becomes
        // "picHead,label,...". A "main" record keeps its third value because that is the band's
        // height, and "document," splits into just two values, so the size check leaves it alone.
        // Sorting then takes the record order out of the comparison too.
        const auto unnumbered = [](const QString &t) {
            QStringList out;
            for (const QString &r : records(t)) {
                QStringList f = r.split(QLatin1Char(','));
                if (f.size() > 2 && f[0] != QLatin1String("main"))
                    f.removeAt(2);
                out << f.join(QLatin1Char(','));
            }
            out.sort();
            return out;
        };
        QCOMPARE(unnumbered(again.text), unnumbered(text));
    }

    // Every element stands inside its band and the page width, and every
    // text element has room for its font.
    if (!placedInBands)
        return;
    // QVERIFY2 returns from the function it stands in, here the lambda. An element that fails is
    // reported and marks the test as failed, but the loops below carry on, so one run names every
    // element that is out of place.
    const auto inside = [&](const ElementBox &e, const char *what) {
        const int h = bands[int(e.band)];
        // Reads as "label 3 at 120,60 288x1332": top before left, height before width, the order
        // used in the layout records.
        const QString where = QStringLiteral("%1 %2 at %3,%4 %5x%6").arg(QLatin1String(what)).arg(e.index)
                                  .arg(e.top).arg(e.left).arg(e.height).arg(e.width);
        QVERIFY2(e.top >= 0 && e.left >= 0 && e.height > 0 && e.width > 0, qPrintable(where));
        QVERIFY2(e.top + e.height <= h && e.left + e.width <= bands[4], qPrintable(where));
    };
    for (const LayoutLabel &e : d.labels) {
        inside(e, "label");
        // The least height of 288 and width of 200 apply to the labels; fields have to fit their
        // band but are not held to a least size.
        QVERIFY(e.height >= 288 && e.width >= 200);
    }
    for (const LayoutLabel &e : d.fields)
        inside(e, "field");
    for (const LayoutImage &e : d.images)
        inside(e, "image");
    for (const LayoutBarcode &e : d.barcodes)
        inside(e, "barcode");
    for (const LayoutShape &e : d.shapes)
        inside(e, "shape");
    for (const LayoutLine &e : d.lines) {
        inside(e, "line");
        // The ends of a line are measured from the corner of its own box, so they are compared
        // with the width and height of the element and not with those of the band.
        QVERIFY(e.x1 >= 0 && e.x2 <= e.width && e.y1 >= 0 && e.y2 <= e.height);
    }
    // Text elements of one band do not overlap.
    QList<const LayoutLabel *> texts;
    // The pointers lead into the lists of d, which is const and lives to the end of the test, so
    // they stay valid through the pair loop.
    for (const LayoutLabel &e : d.labels)
        texts << &e;
    for (const LayoutLabel &e : d.fields)
        texts << &e;
    // Starting j at i + 1 takes each pair once and keeps an element from being compared with
    // itself. Three texts, as on the item label, make three pairs.
    for (qsizetype i = 0; i < texts.size(); ++i)
        for (qsizetype j = i + 1; j < texts.size(); ++j) {
            const LayoutLabel &p = *texts[i], &q = *texts[j];
            // Positions count from the top of the element's own band, so equal coordinates in two
            // bands are no overlap.
            if (p.band != q.band)
                continue;
            // The statement prints its first two address lines from two
            // records each: the second copy stands on the first.
            if (p.tag == q.tag && p.top == q.top && p.left == q.left && p.height == q.height && p.width == q.width)
                continue;
            // Two boxes are apart when one ends before or exactly where the other begins, in
            // either direction. A text at top 100 with height 288 ends at 388, so one that starts
            // at 388 touches it and passes, while one at 387 passes only if the two stand side by
            // side.
            const bool apart = p.top + p.height <= q.top || q.top + q.height <= p.top
                || p.left + p.width <= q.left || q.left + q.width <= p.left;
            QVERIFY2(apart, qPrintable(p.text + QStringLiteral(" overlaps ") + q.text));
        }
}

void tst_DefaultLayouts::literalRecords()
{
    const QStringList label = records(ModuleSQL::DefaultItemLabelLayout());
    QVERIFY(label.contains(QStringLiteral(
        "picFooter,barcode,1,888,708,720,1956,0,Arial,8,norm,italic,norm,norm,aProductCode,Code39,,50,1205,"
        "Product Bar Code,0")));
    // mid(5, -1) skips the document record and the four bands and takes the rest. The isEmpty()
    // test lets the empty entry after the last CRLF through.
    for (Builder b : {ModuleSQL::DefaultItemLabelLayout, ModuleSQL::DefaultCustomerLabelLayout,
                      ModuleSQL::DefaultVendorLabelLayout})
        for (const QString &r : records(b()).mid(5, -1))
            QVERIFY2(r.isEmpty() || r.startsWith(QLatin1String("picFooter,")), qPrintable(r));

    // The disclaimer keeps its escaped comma; lines 14 and 15 are one record twice.
    const QStringList order = records(ModuleSQL::DefaultOrderLayout());
    // The comma of the text is written as ~ in the record, so that a split on commas still finds
    // every value in its place.
    const qsizetype disclaimer = order.indexOf(QRegularExpression(QStringLiteral("^picFooter,label,22,.*,NewLaWe hereby.*order~ and that.*")));
    QVERIFY(disclaimer > 0);
    // value(0) gives an empty string when the filter finds no record. The check that l14 is not
    // empty is needed for that reason: two missing records would otherwise compare as equal.
    const QString l14 = order.filter(QRegularExpression(QStringLiteral("^picFooter,line,14,"))).value(0);
    const QString l15 = order.filter(QRegularExpression(QStringLiteral("^picFooter,line,15,"))).value(0);
    QVERIFY(!l14.isEmpty());
    // Section 3 onward leaves out band, type and number, the part in which 14 and 15 have to
    // differ.
    QCOMPARE(l15.section(QLatin1Char(','), 3), l14.section(QLatin1Char(','), 3));

    // Departures from the record rules: white payment fields, charset 204.
    QVERIFY(records(ModuleSQL::DefaultPaymentLayout())
                .contains(QRegularExpression(QStringLiteral("^picItem,field,13,(\\d+,){4}16777215,0,.*,dBalanceDue,1,DecimalExt,norm,0$"))));
    // The record ends in 204 where the literal records of the invoice end in 0; the pattern is
    // anchored with $ so that a longer number does not pass.
    QVERIFY(records(ModuleSQL::DefaultAdjustmentLayout())
                .contains(QRegularExpression(QStringLiteral("^picFooter,field,13,.*,bold,italic,MS Sans Serif,8,Our Company Name,bCompanyName,2,,norm,204$"))));
    // The four position and size values are left open; what the pattern fixes is the white colour
    // and the values after it.
    QVERIFY(records(ModuleSQL::DefaultTransferLayout())
                .contains(QRegularExpression(QStringLiteral("^picItemHead,shape,1,(-?\\d+,){4}16777215,0,0,0,1,2,1,$"))));
    // Item receipt and adjustment share their item head captions, blanks included.
    for (Builder b : {ModuleSQL::DefaultReceiverLayout, ModuleSQL::DefaultAdjustmentLayout})
        QVERIFY(records(b()).contains(QRegularExpression(
            QStringLiteral("^picItemHead,label,3,.*,  Item                  Description,,0,data,norm,0$"))));
}

void tst_DefaultLayouts::statementOrder()
{
    QStringList order;
    // Sections 1 to 2 turn "picHead,label,1,..." into "label,1". The band is dropped, so the list
    // shows type and number alone.
    for (const QString &r : records(ModuleSQL::DefaultCustomerStatementLayout()).mid(5))
        if (!r.isEmpty())
            order << r.section(QLatin1Char(','), 1, 2);
    // Numbers run per type, not per band, and here they jump: label 7 is the second label in the
    // text. A reader that counts in reading order makes it number 2, which is why everyDefault
    // compares this layout without its numbers.
    const QStringList expected{
        "label,1",  "label,7",  "label,8",  "label,9",  "label,10", "label,12", "field,1",  "field,2",
        "field,3",  "field,4",  "field,5",  "field,6",  "field,7",  "label,2",  "label,3",  "label,4",
        "label,5",  "label,6",  "field,8",  "field,9",  "field,10", "field,11", "field,12", "field,13",
        "field,14", "label,11", "field,15", "field,16", "field,17", "field,18", "field,19", "line,1",
        "line,2"};
    QCOMPARE(order, expected);
}

void tst_DefaultLayouts::logoPaths()
{
    // Has to exist before the layouts are built: the expected path and the paths inside the
    // layouts are both worked out while this folder is the program's.
    TestSupport::ProgramDir dir;
    const QString logo = ProgramFolder::file(QStringLiteral("3DLRSIGN.wmf"));
    for (Builder b : {ModuleSQL::DefaultInvoiceLayout, ModuleSQL::DefaultOrderLayout, ModuleSQL::DefaultEstimateLayout,
                      ModuleSQL::DefaultPOrderLayout, ModuleSQL::DefaultReceiverLayout}) {
        // value(0) gives a default image when the layout has none, so a missing logo fails the
        // comparison instead of reading past the end of the list.
        const LayoutDesign d = readLayoutText(b()).design;
        QCOMPARE(d.images.value(0).reference, logo);
    }
    // The two payment layouts carry a constant path. It is absolute and must not follow the
    // program folder, hence the check against dir.
    for (Builder b : {ModuleSQL::DefaultPaymentLayout, ModuleSQL::DefaultPaymentVenLayout}) {
        const LayoutDesign d = readLayoutText(b()).design;
        QCOMPARE(d.images.value(0).reference, QString::fromLatin1(Templates::FixedLogoPath));
        QVERIFY(QDir::isAbsolutePath(d.images.value(0).reference));
        QVERIFY(!d.images.value(0).reference.startsWith(dir.path()));
    }
}

void tst_DefaultLayouts::screenDefaults_data()
{
    QTest::addColumn<Builder>("build");
    using namespace ModuleSQL;
    // QtTest compares the type of each value with that of its column, so the function is turned
    // into a Builder before it is streamed into the row.
    QTest::newRow("Invoice") << Builder(DefaultInvoiceScreenLayout);
    QTest::newRow("Order") << Builder(DefaultOrderScreenLayout);
    QTest::newRow("SaleReceipt") << Builder(DefaultSaleReceiptScreenLayout);
    QTest::newRow("Estimate") << Builder(DefaultEstimateScreenLayout);
    QTest::newRow("POrder") << Builder(DefaultPOrderScreenLayout);
    QTest::newRow("Receiver") << Builder(DefaultReceiverScreenLayout);
    QTest::newRow("Adjustment") << Builder(DefaultAdjustmentScreenLayout);
    QTest::newRow("Transfer") << Builder(DefaultTransferScreenLayout);
    QTest::newRow("WorkOrder") << Builder(DefaultWorkOrderScreenLayout);
    QTest::newRow("Payment") << Builder(DefaultPaymentScreenLayout);
    QTest::newRow("PaymentVen") << Builder(DefaultPaymentVenScreenLayout);
}

void tst_DefaultLayouts::screenDefaults()
{
    QFETCH(Builder, build);
    const QStringList lines = build().split(CRLF);
    // 44 lines plus the empty piece after the last CRLF.
    QCOMPARE(lines.size(), 45);
    QVERIFY(lines.last().isEmpty());
    const QList<ScreenTemplateLine> read = readScreenTemplateLines(build());
    QCOMPARE(read.size(), 44);
    // The rows have to be 0 to 43 without a gap and in ascending order, since the position in the
    // list is compared with the row number.
    for (int i = 0; i < 44; ++i) {
        QCOMPARE(read[i].row, i);
        // The caption is an optional and is dereferenced below, so it must be known to hold a
        // value first. It is the last of the comma-separated values of a line, where a comma of
        // its own would read as one value more.
        QVERIFY(read[i].caption.has_value() && !read[i].caption->contains(QLatin1Char(',')));
        // A row captioned "Check1" has to be switched off in every default.
        if (*read[i].caption == QLatin1String("Check1"))
            QCOMPARE(read[i].value, 0);
    }
}

void tst_DefaultLayouts::screenDefaultRows()
{
    // Collects the rows that are switched off. "scrHead,check,21,1,Credit" is row 21 with the
    // value 1 and is left out; with a 0 in that place, 21 would be in the list.
    const auto off = [](const QString &text) {
        QList<int> rows;
        for (const ScreenTemplateLine &l : readScreenTemplateLines(text))
            if (l.value == 0)
                rows << l.row;
        return rows;
    };
    // The extra parentheses are needed: the preprocessor does not see braces as grouping and would
    // take the commas of the list for further macro arguments.
    QCOMPARE(off(ModuleSQL::DefaultInvoiceScreenLayout()), (QList<int>{32, 33, 34, 40, 41, 42, 43}));
    QCOMPARE(off(ModuleSQL::DefaultEstimateScreenLayout()),
             (QList<int>{3, 4, 6, 7, 8, 9, 11, 12, 14, 17, 19, 23, 25, 32, 33, 34, 37, 38, 39, 40, 41, 42, 43}));
    // The line ends are part of the expected text, so the whole line has to match and a longer
    // caption that merely begins with "Receipt" or "Credit" fails.
    QVERIFY(ModuleSQL::DefaultSaleReceiptScreenLayout().startsWith(QLatin1String("scrHead,check,0,1,Receipt\r\n")));
    QVERIFY(ModuleSQL::DefaultPaymentVenScreenLayout().contains(QLatin1String("\r\nscrHead,check,21,1,Credit\r\n")));
}

void tst_DefaultLayouts::comboCatalogue()
{
    // The result is null for a kind without a default. QVERIFY leaves the test at that point, so
    // the lines below can dereference it.
    const Templates::DefaultTemplate *invoice = Templates::comboDefault(u"Invoice");
    QVERIFY(invoice);
    QCOMPARE(QString::fromLatin1(invoice->templateName), QStringLiteral("Invoice Template"));
    QVERIFY(invoice->screen);
    const Templates::DefaultTemplate *product = Templates::comboDefault(u"Product");
    // A default may come without a screen layout; code that calls screen has to check it first, as
    // the item label shows.
    QVERIFY(product && !product->screen);
    // Compared exactly and with case; kinds without a default get none.
    for (const char *none : {"invoice", "PaymentOrd", "PaymentVenOrd", "CustomerRMA", "Customer statement", ""})
        QVERIFY2(!Templates::comboDefault(QString::fromLatin1(none)), none);
}

void tst_DefaultLayouts::partyNameIsOffered_data()
{
    QTest::addColumn<QString>("kind");    // of the field catalogue
    QTest::addColumn<QString>("layout");  // the default print layout text
    QTest::addColumn<QString>("caption"); // of the party's name field; empty: the default prints none
    // Dereferences the result unchecked, so a kind listed below must have a combo default. One
    // without would crash while the table is being filled, before any row has run.
    const auto layoutOf = [](const char *kind) { return Templates::comboDefault(QString::fromLatin1(kind))->print(); };
    for (const char *kind : {"Invoice", "Order", "Estimate", "SaleReceipt", "Payment", "Customer"})
        QTest::newRow(kind) << QString::fromLatin1(kind) << layoutOf(kind) << "Customer Name";
    for (const char *kind : {"PaymentVen", "Receiver", "Vendor"})
        QTest::newRow(kind) << QString::fromLatin1(kind) << layoutOf(kind) << "Vendor Name";
    // comboDefault has no entry for this kind, as comboCatalogue checks, so the layout is built
    // directly.
    QTest::newRow("Customer statement") << "Customer statement" << ModuleSQL::DefaultCustomerStatementLayout()
                                        << "Customer Name";
    // The purchase order names its vendor by the name it is kept under.
    for (const char *kind : {"POrder", "Adjustment"})
        QTest::newRow(kind) << QString::fromLatin1(kind) << layoutOf(kind) << "";
}

// A default layout names its party (the document's party, cPartyName, or the
// customer or vendor a statement or label is printed for, aPartyName) by a
// field that the kind's field list of its band offers as its last entry,
// under the same caption and format: the designer shows that entry for the
// field, and a field given that entry is the default's field again.
void tst_DefaultLayouts::partyNameIsOffered()
{
    QFETCH(QString, kind);
    QFETCH(QString, layout);
    QFETCH(QString, caption);
    TemplateFieldCatalogue catalogue;
    QVERIFY(catalogue.load(kind));
    QStringList named;
    for (const LayoutLabel &f : readLayoutText(layout).design.fields) {
        // The suffix covers both tags, cPartyName and aPartyName.
        if (!f.tag.endsWith(QLatin1String("PartyName")))
            continue;
        named << f.text;
        // The customer and vendor labels start with "document,CustomerLabel" and
        // "document,VendorLabel" and hold their elements in the footer. The statement starts with
        // a bare "document,", so its name belongs in the head.
        QCOMPARE(f.band, layout.startsWith(QLatin1String("document,Customer")) || layout.startsWith(QLatin1String("document,Vendor"))
                             ? Band::Footer : Band::Head);
        const TemplateFieldList &list = f.band == Band::Footer ? catalogue.FooterFields : catalogue.HeadFields;
        // Looks the entry up by tag, caption and format together. The result counts from 1, so
        // being equal to count() means the last entry.
        const int shown = list.entryPrinting(f.tag, f.text, f.format);
        QCOMPARE(shown, list.count());
        QCOMPARE(list.at(shown).caption, f.text);
        QCOMPARE(list.at(shown).fieldId, f.tag);
        QCOMPARE(list.at(shown).format, f.format);
        // captions() counts from 0 and indexOf finds the first match: with 12 entries, shown is 12
        // and the index must be 11. An earlier entry with the same caption would give a smaller
        // index.
        QCOMPARE(list.captions().indexOf(f.text), shown - 1); // no entry before it has its caption
    }
    // Also fixes the number of name fields: exactly one where a caption is given, none where it is
    // empty.
    QCOMPARE(named, caption.isEmpty() ? QStringList() : QStringList{caption});
}

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included here, after the
// class.
TRO_TEST_MAIN(tst_DefaultLayouts)
#include "tst_defaultlayouts.moc"
