#include "templates/defaults/DefaultLayouts.h"

#include "templates/layout/LayoutText.h"

#include "platform/ProgramFolder.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <span>

namespace {

using Layout::Band;

constexpr qint32 kBack = Layout::WindowBackground;

enum ElementKind { Label, Field };

// One label or data field. A position of all zeros is placed by the generator.
struct ElementRow
{
    ElementKind kind;
    int index;
    Band band;
    int pos[4]; // top, left, height, width
    const char *font;
    int size;
    bool bold;
    bool italic;
    const char16_t *text; // stored (escaped) form
    const char *data;     // field id of a data field
    int align;            // 0 left, 1 right, 2 centre
    const char *format;
    qint32 back;
    int charset;
};

enum class Graphic { Image, Barcode, Shape, Line };
enum class Picture { None, ProgramLogo, FixedLogo };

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

constexpr int kMargin = 60;
constexpr int kGap = 96;
constexpr int kRuleStep = 60; // between the rules that a band's lines draw under its text

int textHeight(int fontSize) { return fontSize <= 8 ? 288 : fontSize * 36; }

// A name (a company's or a person's) may need a second line in a column;
// its box has room for two, since a text keeps inside its box on paper.
int heightOf(const Layout::LayoutLabel *e)
{
    const int size = int(e->fontSize);
    if (e->tag.endsWith(QLatin1String("CompanyName")) || e->tag.endsWith(QLatin1String("FullName")))
        return std::max(textHeight(size), 60 * size + 12);
    return textHeight(size);
}

// Places the elements of one band that have no position of their own: in
// columns filled from the top, as few columns as the band's height allows,
// right of the band's picture when it has one.
void flow(QList<Layout::LayoutLabel *> &items, int bandHeight, int bandWidth, int left, int bottomStrip)
{
    if (items.isEmpty())
        return;
    const int usable = std::max(bandHeight - 2 * kMargin - bottomStrip, 0);
    const int area = bandWidth - left - kMargin;
    for (int columns = 1; columns <= items.size(); ++columns) {
        const int colWidth = (area - (columns - 1) * kGap) / columns;
        int column = 0;
        int y = 0;
        bool fits = true;
        for (Layout::LayoutLabel *e : items) {
            const int h = heightOf(e);
            if (y > 0 && y + h > usable) {
                ++column;
                y = 0;
            }
            if (column >= columns) {
                fits = false;
                break;
            }
            e->top = kMargin + y;
            e->left = left + column * (colWidth + kGap);
            e->height = h;
            e->width = colWidth;
            y += h + 24;
        }
        if (fits)
            return;
    }
}

bool unplaced(const int pos[4]) { return pos[0] == 0 && pos[1] == 0 && pos[2] == 0 && pos[3] == 0; }

void setBox(Layout::ElementBox &e, const int pos[4])
{
    e.top = pos[0];
    e.left = pos[1];
    e.height = pos[2];
    e.width = pos[3];
}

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
    const auto bandHeight = [&](Band b) { return spec.heights[int(b)]; };

    QList<Layout::LayoutLabel *> toPlace[Layout::BandCount];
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
    for (auto *list : {&d.labels, &d.fields})
        for (Layout::LayoutLabel &e : *list)
            if (e.top == 0 && e.left == 0 && e.height == 0 && e.width == 0)
                toPlace[int(e.band)].append(&e);

    int picturesIn[Layout::BandCount] = {};
    int shapesIn[Layout::BandCount] = {};
    int linesIn[Layout::BandCount] = {};
    for (const GraphicRow &g : spec.graphics) {
        if (!unplaced(g.pos))
            continue;
        if (g.kind == Graphic::Image)
            ++picturesIn[int(g.band)];
        else if (g.kind == Graphic::Shape)
            ++shapesIn[int(g.band)];
        else if (g.kind == Graphic::Line && !g.sameAsPrevious)
            ++linesIn[int(g.band)];
    }
    int shapeAt[Layout::BandCount] = {};
    int lineAt[Layout::BandCount] = {};
    for (const GraphicRow &g : spec.graphics) {
        const int b = int(g.band);
        const int h = bandHeight(g.band);
        const int w = spec.width;
        switch (g.kind) {
        case Graphic::Image: {
            Layout::LayoutImage e;
            e.band = g.band;
            e.index = int(d.images.size()) + 1;
            static const int logoBox[4] = {114, 114, 840, 872};
            setBox(e, unplaced(g.pos) ? logoBox : g.pos);
            e.reference = g.picture == Picture::FixedLogo ? QString::fromLatin1(Templates::FixedLogoPath)
                                                          : Templates::programLogoPath();
            d.images.append(e);
            break;
        }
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
            if (unplaced(g.pos)) {
                // Frames side by side over the whole band.
                const int n = shapesIn[b];
                const int each = (w - 192 - (n - 1) * kGap) / n;
                e.top = 12;
                e.left = 96 + shapeAt[b]++ * (each + kGap);
                e.height = std::max(h - 24, 12);
                e.width = each;
            } else {
                setBox(e, g.pos);
            }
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
            } else if (unplaced(g.pos)) {
                const int n = linesIn[b];
                const int i = ++lineAt[b];
                if (g.band == Band::ItemHead) {
                    // Column dividers of the item head.
                    const int x = w * i / (n + 1);
                    e.top = 0;
                    e.left = x - 100;
                    e.height = h;
                    e.width = 200;
                    e.x1 = 100;
                    e.y1 = 100;
                    e.x2 = 100;
                    e.y2 = std::max(h - 100, 100);
                } else {
                    // Rules across the band, close together under its text.
                    e.top = std::max(h - 200 - (n - i) * kRuleStep, 0);
                    e.left = 44;
                    e.height = 200;
                    e.width = w - 88;
                    e.x1 = 100;
                    e.y1 = 100;
                    e.x2 = w - 188;
                    e.y2 = 100;
                }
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

    for (int b = 0; b < Layout::BandCount; ++b) {
        int left = kMargin;
        if (picturesIn[b] > 0)
            left = 114 + 872 + kGap;
        const int rules = Band(b) == Band::ItemHead ? 0 : linesIn[b];
        flow(toPlace[b], spec.heights[b], spec.width, left, rules ? (rules - 1) * kRuleStep + 240 : 0);
    }

    const Layout::WriteResult written = Layout::writeLayoutText(d);
    Q_ASSERT(written.ok());
    if (!spec.tableOrder)
        return written.text;

    // Labels and fields in the order of the table, then the other records.
    QStringList records = written.text.split(QStringLiteral("\r\n"));
    records.removeLast(); // the empty tail after the last CR LF
    QHash<QString, QString> textRecords;
    QStringList out = records.mid(0, 1 + Layout::BandCount);
    QStringList rest;
    for (qsizetype i = 1 + Layout::BandCount; i < records.size(); ++i) {
        const QStringList f = records[i].split(QLatin1Char(','));
        if (f.size() > 2 && (f[1] == QLatin1String("label") || f[1] == QLatin1String("field")))
            textRecords.insert(f[1] + QLatin1Char(',') + f[2], records[i]);
        else
            rest << records[i];
    }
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
const LayoutSpec ItemLabelSpec{"Product", {12, 12, 12, 4932}, 8652, ItemLabelLayoutElements,
                               ItemLabelLayoutGraphics};
const LayoutSpec CustomerLabelSpec{"CustomerLabel", {12, 12, 12, 4932}, 8652, CustomerLabelLayoutElements,
                                   CustomerLabelLayoutGraphics};
const LayoutSpec VendorLabelSpec{"VendorLabel", {12, 12, 12, 4932}, 8652, VendorLabelLayoutElements,
                                 VendorLabelLayoutGraphics};
const LayoutSpec StatementSpec{"", {3048, 648, 708, 868}, 8652, CustomerStatementLayoutElements,
                               CustomerStatementLayoutGraphics, true};
const LayoutSpec RMASpec{"", {2484, 576, 420, 1212}, 9096, RMALayoutElements, RMALayoutGraphics};

struct ScreenRowDefault
{
    int value;
    const char *caption;
};

#include "templates/defaults/ScreenRowTables.inc"

QString screenText(const ScreenRowDefault (&rows)[44])
{
    QString out;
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

const DefaultTemplate *comboDefault(QStringView formName)
{
    for (const DefaultTemplate &t : ComboDefaults)
        if (formName == QLatin1StringView(t.formName))
            return &t;
    return nullptr;
}

QString programLogoPath() { return ProgramFolder::file(QStringLiteral("3DLRSIGN.wmf")); }

}
