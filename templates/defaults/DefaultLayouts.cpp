/*
 * Turns constant tables of labels, fields and graphics into the stored text of the default print
 * layouts, and 44-row tables into the default screen template texts. A LayoutSpec joins a kind
 * word, the band sizes and two tables; build() copies them into a Layout::LayoutDesign and passes
 * that to writeLayoutText. screenText() formats its rows directly, without a design. ComboDefaults
 * stores the functions rather than their results, so comboDefault() finds an entry without
 * building a text. Nothing is cached: each call builds its text again.
 */
#include "templates/defaults/DefaultLayouts.h"

#include "templates/layout/LayoutText.h"

#include "platform/ProgramFolder.h"

#include <QHash>
#include <QStringList>

#include <span>

namespace {

using Layout::Band;

constexpr qint32 kBack = Layout::WindowBackground;

enum ElementKind { Label, Field };

// One label or data field, with its place in its band.
struct ElementRow
{
    ElementKind kind;
    // Labels and fields count separately. Where a spec sets tableOrder, the pair of kind and index
    // must be unique in the table, because build() finds the finished record by it and a later
    // duplicate would replace the earlier one.
    int index;
    Band band;
    int pos[4]; // top, left, height, width
    const char *font;
    int size;
    bool bold;
    bool italic;
    const char16_t *text; // stored (escaped) form
    // Read only for a Field row, as is format; build() ignores both for a label.
    const char *data;     // field id of a data field
    int align;            // 0 left, 1 right, 2 centre
    const char *format;
    qint32 back;
    int charset;
};

enum class Graphic { Image, Barcode, Shape, Line };
enum class Picture { None, ProgramLogo, FixedLogo };

// Rows carry no index, since build() numbers each kind from 1 in table order. What is read besides
// band and pos depends on kind: picture for an image; back, shape and the border values for a
// shape; points, sameAsPrevious and the border values for a line; nothing more for a barcode.
struct GraphicRow
{
    Graphic kind;
    Band band;
    int pos[4];
    Picture picture = Picture::None;
    int shape = 0;            // 0 rectangle, 4 rounded rectangle
    qint32 borderColour = 0;  // shapes; the colour of a line
    int borderWidth = 1;
    qint32 back = kBack;
    int points[4] = {0, 0, 0, 0}; // lines: X1, Y1, X2, Y2 inside the box
    bool sameAsPrevious = false;  // a line that repeats the line before it
};

#include "templates/defaults/DefaultLayoutTables.inc"

// The spans only refer to the tables and do not own them, so a table must live as long as its
// spec.
struct LayoutSpec
{
    const char *kind; // the kind record's word
    int heights[4];
    int width;
    std::span<const ElementRow> elements;
    std::span<const GraphicRow> graphics;
    // The records stand in the order of the element table, labels and fields
    // interleaved, instead of grouped by kind.
    bool tableOrder = false;
};

// The parameter is really a plain pointer, so the compiler does not check that four values are
// there. Their order is top, left, height, width, not the x, y order of a QRect.
void setBox(Layout::ElementBox &e, const int pos[4])
{
    e.top = pos[0];
    e.left = pos[1];
    e.height = pos[2];
    e.width = pos[3];
}

// Fills a design with bands, texts and graphics, in that order, and returns its written text. A
// spec with tableOrder set goes on to the second half, which only rearranges finished records and
// so need not know how one is formatted.
QString build(const LayoutSpec &spec)
{
    Layout::LayoutDesign d;
    d.kind = QString::fromLatin1(spec.kind);
    for (int b = 0; b < Layout::BandCount; ++b) {
        Layout::BandSettings &band = d.bands[size_t(b)];
        band.height = spec.heights[b];
        band.width = spec.width;
        band.backColor = Band(b) == Band::ItemHead ? Layout::CaptionText : Layout::HighlightText;
        band.tag.clear();
    }

    d.labels.reserve(spec.elements.size());
    d.fields.reserve(spec.elements.size());
    for (const ElementRow &r : spec.elements) {
        Layout::LayoutLabel e;
        e.band = r.band;
        e.index = r.index;
        setBox(e, r.pos);
        e.backColor = r.back;
        e.foreColor = 0;
        e.bold = r.bold;
        e.italic = r.italic;
        e.underline = false;
        e.fontName = QString::fromLatin1(r.font);
        e.fontSize = r.size;
        e.text = modFunctions::UnescapeLayoutText(QString::fromUtf16(r.text));
        e.alignment = r.align;
        e.charset = r.charset;
        if (r.kind == Field) {
            e.tag = QString::fromLatin1(r.data);
            e.format = QString::fromLatin1(r.format);
            d.fields.append(e);
        } else {
            d.labels.append(e);
        }
    }
    for (const GraphicRow &g : spec.graphics) {
        switch (g.kind) {
        case Graphic::Image: {
            Layout::LayoutImage e;
            e.band = g.band;
            e.index = int(d.images.size()) + 1;
            setBox(e, g.pos);
            // Only FixedLogo is tested, so an image row whose picture is left at None gets the
            // program logo too.
            e.reference = g.picture == Picture::FixedLogo ? QString::fromLatin1(Templates::FixedLogoPath)
                                                          : Templates::programLogoPath();
            d.images.append(e);
            break;
        }
        // Everything but band and place is fixed here, so barcode rows differ in nothing else.
        case Graphic::Barcode: {
            // The item label's code: the item code in Code 39, with its text.
            Layout::LayoutBarcode e;
            e.band = g.band;
            e.index = int(d.barcodes.size()) + 1;
            setBox(e, g.pos);
            e.foreColor = 0;
            e.fontName = QStringLiteral("Arial");
            e.fontSize = 8;
            e.bold = false;
            e.italic = true;
            e.underline = false;
            e.strikethru = false;
            e.dataField = QStringLiteral("aProductCode");
            e.symbology = QStringLiteral("Code39");
            e.hideText = false;
            e.orientation = 50;
            e.code = QStringLiteral("1205");
            e.dataCaption = QStringLiteral("Product Bar Code");
            e.charset = 0;
            d.barcodes.append(e);
            break;
        }
        case Graphic::Shape: {
            Layout::LayoutShape e;
            e.band = g.band;
            e.index = int(d.shapes.size()) + 1;
            setBox(e, g.pos);
            e.backColor = g.back;
            e.backStyle = 0;
            e.borderColor = g.borderColour;
            e.shape = g.shape;
            e.borderStyle = 1;
            e.borderWidth = g.borderWidth;
            e.fillStyle = 1;
            d.shapes.append(e);
            break;
        }
        case Graphic::Line: {
            Layout::LayoutLine e;
            e.band = g.band;
            e.index = int(d.lines.size()) + 1;
            // A repeated line copies the geometry of the line appended just before it, but its
            // width and colour still come from its own row. The first line has nothing to copy and
            // uses its own pos and points. The reference p must be done with before the append
            // below, which may move the list's storage.
            if (g.sameAsPrevious && !d.lines.isEmpty()) {
                const Layout::LayoutLine &p = d.lines.last();
                e.top = p.top;
                e.left = p.left;
                e.height = p.height;
                e.width = p.width;
                e.x1 = p.x1;
                e.y1 = p.y1;
                e.x2 = p.x2;
                e.y2 = p.y2;
            } else {
                setBox(e, g.pos);
                e.x1 = g.points[0];
                e.y1 = g.points[1];
                e.x2 = g.points[2];
                e.y2 = g.points[3];
            }
            e.borderStyle = 1;
            e.borderWidth = g.borderWidth;
            e.borderColor = g.borderColour;
            d.lines.append(e);
            break;
        }
        }
    }

    const Layout::WriteResult written = Layout::writeLayoutText(d);
    Q_ASSERT(written.ok());
    if (!spec.tableOrder)
        return written.text;

    // Labels and fields in the order of the table, then the other records.
    QStringList records = written.text.split(QStringLiteral("\r\n"));
    records.removeLast(); // the empty tail after the last CR LF
    QHash<QString, QString> textRecords;
    // The leading record and the one record per band keep their place at the front.
    QStringList out = records.mid(0, 1 + Layout::BandCount);
    QStringList rest;
    for (qsizetype i = 1 + Layout::BandCount; i < records.size(); ++i) {
        // Commas inside a text may split a record further, but only the second and third parts are
        // read and the record is stored whole, under a key such as "label,3".
        const QStringList f = records[i].split(QLatin1Char(','));
        if (f.size() > 2 && (f[1] == QLatin1String("label") || f[1] == QLatin1String("field")))
            textRecords.insert(f[1] + QLatin1Char(',') + f[2], records[i]);
        else
            rest << records[i];
    }
    // Table rows label 1, field 1, label 2 come out in just that order. A row without a matching
    // record would add an empty line, since value() returns an empty string for an unknown key.
    for (const ElementRow &r : spec.elements)
        out << textRecords.value((r.kind == Field ? QStringLiteral("field,") : QStringLiteral("label,"))
                                 + QString::number(r.index));
    out << rest;
    return out.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// Page and band sizes: head, item head, item, footer; the common width.
const LayoutSpec InvoiceSpec{"", {3252, 576, 408, 4204}, 9864, InvoiceLayoutElements, InvoiceLayoutGraphics};
const LayoutSpec OrderSpec{"", {3252, 576, 444, 4168}, 8652, OrderLayoutElements, OrderLayoutGraphics};
const LayoutSpec EstimateSpec{"", {3252, 576, 456, 4156}, 10164, EstimateLayoutElements, EstimateLayoutGraphics};
const LayoutSpec SaleReceiptSpec{"", {2112, 576, 408, 5344}, 9936, SaleReceiptLayoutElements,
                                 SaleReceiptLayoutGraphics};
const LayoutSpec POrderSpec{"", {3792, 576, 432, 3736}, 10116, POrderLayoutElements, POrderLayoutGraphics};
const LayoutSpec ReceiverSpec{"", {3792, 576, 456, 3760}, 10116, ReceiverLayoutElements, ReceiverLayoutGraphics};
const LayoutSpec AdjustmentSpec{"", {2856, 576, 456, 4696}, 10116, AdjustmentLayoutElements,
                                AdjustmentLayoutGraphics};
const LayoutSpec TransferSpec{"", {1539, 615, 438, 948}, 8652, TransferLayoutElements, TransferLayoutGraphics};
const LayoutSpec WorkOrderSpec{"", {1227, 615, 438, 1176}, 8652, WorkOrderLayoutElements, WorkOrderLayoutGraphics};
const LayoutSpec PaymentSpec{"", {3984, 588, 396, 2776}, 8652, PaymentLayoutElements, PaymentLayoutGraphics};
const LayoutSpec PaymentVenSpec{"", {3984, 588, 396, 2776}, 9948, PaymentVenLayoutElements, PaymentVenLayoutGraphics};
// The three label specs leave nearly the whole height to the footer, 4932 of 4968. The designer
// sets the three bands of 12 to 0 for a label kind (DesignerModel::setKind).
const LayoutSpec ItemLabelSpec{"Product", {12, 12, 12, 4932}, 8652, ItemLabelLayoutElements,
                               ItemLabelLayoutGraphics};
const LayoutSpec CustomerLabelSpec{"CustomerLabel", {12, 12, 12, 4932}, 8652, CustomerLabelLayoutElements,
                                   CustomerLabelLayoutGraphics};
const LayoutSpec VendorLabelSpec{"VendorLabel", {12, 12, 12, 4932}, 8652, VendorLabelLayoutElements,
                                 VendorLabelLayoutGraphics};
// The trailing true sets tableOrder; no other spec does.
const LayoutSpec StatementSpec{"", {3048, 648, 708, 868}, 8652, CustomerStatementLayoutElements,
                               CustomerStatementLayoutGraphics, true};
const LayoutSpec RMASpec{"", {2484, 576, 420, 1212}, 9096, RMALayoutElements, RMALayoutGraphics};

struct ScreenRowDefault
{
    int value;
    const char *caption;
};

#include "templates/defaults/ScreenRowTables.inc"

// Taking a reference to an array of exactly 44 rows makes a table of another length a compile
// error. The row number written is the position in the table, so reordering a table changes the
// meaning of its text.
QString screenText(const ScreenRowDefault (&rows)[44])
{
    QString out;
    // The caption is filled in last because a chained arg() also replaces markers in text inserted
    // earlier, so a caption holding "%1" would otherwise be altered. Row 5 with value 1 gives
    // "scrHead,check,5,1," followed by the caption.
    for (int row = 0; row < 44; ++row)
        out += QStringLiteral("scrHead,check,%1,%2,%3\r\n")
                   .arg(row)
                   .arg(rows[row].value)
                   .arg(QString::fromLatin1(rows[row].caption));
    return out;
}

} // namespace

namespace ModuleSQL {

QString DefaultInvoiceLayout() { return build(InvoiceSpec); }
QString DefaultOrderLayout() { return build(OrderSpec); }
QString DefaultSaleReceiptLayout() { return build(SaleReceiptSpec); }
QString DefaultEstimateLayout() { return build(EstimateSpec); }
QString DefaultPOrderLayout() { return build(POrderSpec); }
QString DefaultReceiverLayout() { return build(ReceiverSpec); }
QString DefaultAdjustmentLayout() { return build(AdjustmentSpec); }
QString DefaultTransferLayout() { return build(TransferSpec); }
QString DefaultWorkOrderLayout() { return build(WorkOrderSpec); }
QString DefaultPaymentLayout() { return build(PaymentSpec); }
QString DefaultPaymentVenLayout() { return build(PaymentVenSpec); }
QString DefaultItemLabelLayout() { return build(ItemLabelSpec); }
QString DefaultCustomerLabelLayout() { return build(CustomerLabelSpec); }
QString DefaultVendorLabelLayout() { return build(VendorLabelSpec); }
QString DefaultCustomerStatementLayout() { return build(StatementSpec); }
QString DefaultRMALayout() { return build(RMASpec); }

QString DefaultInvoiceScreenLayout() { return screenText(InvoiceScreenRows); }
QString DefaultOrderScreenLayout() { return screenText(OrderScreenRows); }
QString DefaultSaleReceiptScreenLayout() { return screenText(SaleReceiptScreenRows); }
QString DefaultEstimateScreenLayout() { return screenText(EstimateScreenRows); }
QString DefaultPOrderScreenLayout() { return screenText(POrderScreenRows); }
QString DefaultReceiverScreenLayout() { return screenText(ReceiverScreenRows); }
QString DefaultAdjustmentScreenLayout() { return screenText(AdjustmentScreenRows); }
QString DefaultTransferScreenLayout() { return screenText(TransferScreenRows); }
QString DefaultWorkOrderScreenLayout() { return screenText(WorkOrderScreenRows); }
QString DefaultPaymentScreenLayout() { return screenText(PaymentScreenRows); }
QString DefaultPaymentVenScreenLayout() { return screenText(PaymentVenScreenRows); }

}

namespace Templates {

namespace {

using namespace ModuleSQL;

// The form name is the search key and can differ from the kind word inside the text: "Customer"
// yields a layout of kind "CustomerLabel", while "Product" is the same in both. The customer
// statement and the RMA ticket have no row here and are reached only through their own functions.
const DefaultTemplate ComboDefaults[] = {
    {"Invoice", "Invoice Template", DefaultInvoiceLayout, DefaultInvoiceScreenLayout},
    {"Order", "Sales Order Template", DefaultOrderLayout, DefaultOrderScreenLayout},
    {"SaleReceipt", "Sales Receipt Template", DefaultSaleReceiptLayout, DefaultSaleReceiptScreenLayout},
    {"Estimate", "Estimate Template", DefaultEstimateLayout, DefaultEstimateScreenLayout},
    {"POrder", "POrder Template", DefaultPOrderLayout, DefaultPOrderScreenLayout},
    {"Receiver", "Receiving Template", DefaultReceiverLayout, DefaultReceiverScreenLayout},
    {"Adjustment", "Adjustment Template", DefaultAdjustmentLayout, DefaultAdjustmentScreenLayout},
    {"Payment", "Customer Payment Template", DefaultPaymentLayout, DefaultPaymentScreenLayout},
    {"PaymentVen", "Vendor Payment Template", DefaultPaymentVenLayout, DefaultPaymentVenScreenLayout},
    {"Transfer", "Transfer Template", DefaultTransferLayout, DefaultTransferScreenLayout},
    {"WorkOrder", "Work Order Template", DefaultWorkOrderLayout, DefaultWorkOrderScreenLayout},
    {"Product", "Item Label Template", DefaultItemLabelLayout, nullptr},
    {"Customer", "Customer Label Template", DefaultCustomerLabelLayout, nullptr},
    {"Vendor", "Vendor Label Template", DefaultVendorLabelLayout, nullptr},
};

}

// The result points into the static table, so it stays valid for the whole run and must not be
// deleted. Test its screen member before calling it, as the label rows hold nullptr there.
const DefaultTemplate *comboDefault(QStringView formName)
{
    for (const DefaultTemplate &t : ComboDefaults)
        if (formName == QLatin1StringView(t.formName))
            return &t;
    return nullptr;
}

// Asked anew on each call. build() writes the result into the text, so a text already stored keeps
// the path it was built with.
QString programLogoPath() { return ProgramFolder::file(QStringLiteral("3DLRSIGN.wmf")); }

}
