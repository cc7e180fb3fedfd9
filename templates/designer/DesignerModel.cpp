/*
 * Holds the layout being designed and applies the user's edits to it, without drawing anything.
 * Elements live in one map per kind under a running index, and an ElementId of kind and index is
 * the handle that selection, clipboard and caption fitting share. Band tops are not stored but
 * summed from the heights, and arrange() gives the footer what the page has left. Call setKind()
 * before loadDesign(), which fills the maps; the edits then change them and set m_modified, and
 * design() collects the visible elements again. Deleting only hides an element, which is what lets
 * a cut element be pasted.
 */
#include "templates/designer/DesignerModel.h"

#include "platform/Fonts.h"
#include "templates/drawing/BarcodeGeometry.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Designer {

namespace {

// Stands in a new barcode until a sample code is known.
constexpr const char *SampleBarcodeCode = "12345";

// A number typed in a box: the C form ("2.5") or the user's own ("2,5").
std::optional<double> parseNumber(const QString &text)
{
    // The C form is tried first, so "2.500" means two and a half even where the user's locale
    // groups thousands with a point.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    double v = QLocale::c().toDouble(t, &ok);
    if (!ok)
        v = QLocale().toDouble(t, &ok);
    // Words such as "inf" can also convert without error; they must not reach the arithmetic that
    // follows.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Returns nullptr for an unknown index and inserts nothing, unlike map[index], which would create
// an empty element.
template<typename T>
T *find(QMap<int, T> &map, int index)
{
    auto it = map.find(index);
    return it == map.end() ? nullptr : &*it;
}

template<typename T>
const T *find(const QMap<int, T> &map, int index)
{
    auto it = map.constFind(index);
    return it == map.cend() ? nullptr : &*it;
}

} // namespace

QString toolWord(Tool tool)
{
    switch (tool) {
    case Tool::Label: return QStringLiteral("label");
    case Tool::Shape: return QStringLiteral("shape");
    case Tool::Image: return QStringLiteral("image");
    case Tool::Field: return QStringLiteral("field");
    case Tool::Line: return QStringLiteral("line");
    case Tool::Barcode: return QStringLiteral("barcode");
    case Tool::None: break;
    }
    return QStringLiteral("none");
}

// An empty result is how createElement() learns that no drawing tool is chosen.
std::optional<Kind> kindOfTool(Tool tool)
{
    switch (tool) {
    case Tool::Label: return Kind::Label;
    case Tool::Shape: return Kind::Shape;
    case Tool::Image: return Kind::Image;
    case Tool::Field: return Kind::Field;
    case Tool::Line: return Kind::Line;
    case Tool::Barcode: return Kind::Barcode;
    case Tool::None: break;
    }
    return std::nullopt;
}

// With about 56.7 twips to the millimetre, 10 mm become 567. The clamp must come before the cast,
// because converting a double outside the range of qint32 is undefined.
qint32 twipsFromMm(double mm)
{
    const double v = std::nearbyint(mm * TwipsPerMm); // halves to even
    return qint32(std::clamp(v, -2147483647.0, 2147483647.0));
}

// Two decimals are enough for a round trip: the text is off by at most 0.005 mm, about 0.28 twip,
// so twipsFromMm() rounds back to the same whole number. The decimal sign is a point in every
// locale, the form parseNumber() tries first.
QString mmText(double twips)
{
    return QString::number(twips / TwipsPerMm, 'f', 2);
}

std::optional<int> gridStepFromText(const QString &text)
{
    const auto mm = parseNumber(text);
    if (!mm)
        return std::nullopt;
    // Rounds down, so 5 mm give 283 twips. Zero, negative and tiny values end below 1 and are
    // refused, because a grid step must be at least one twip; the upper limit keeps the cast
    // within int.
    const double twips = std::floor(*mm * TwipsPerMm);
    if (twips < 1 || twips > 1e6)
        return std::nullopt;
    return int(twips);
}

// Builds the box round a segment, with LineMargin to spare on all sides, and gives the ends
// relative to the box. For points (100,50) and (400,50) and a margin M, left is 100-M, width
// 300+2M, x1 is M and x2 is 300+M. The first point stays end 1 whatever the direction, so a stroke
// drawn leftwards has x1 greater than x2. Straightening moves end 2 to end 1's coordinate and
// leaves the box as it is.
LineGeometry lineBox(QPoint first, QPoint second, int gridStep)
{
    LineGeometry g;
    if (second.x() > first.x()) {
        g.left = first.x() - LineMargin;
        g.width = second.x() - first.x() + 2 * LineMargin;
        g.x1 = LineMargin;
        g.x2 = g.width - LineMargin;
    } else {
        g.left = second.x() - LineMargin;
        g.width = first.x() - second.x() + 2 * LineMargin;
        g.x2 = LineMargin;
        g.x1 = g.width - LineMargin;
    }
    if (second.y() > first.y()) {
        g.top = first.y() - LineMargin;
        g.height = second.y() - first.y() + 2 * LineMargin;
        g.y1 = LineMargin;
        g.y2 = g.height - LineMargin;
    } else {
        g.top = second.y() - LineMargin;
        g.height = first.y() - second.y() + 2 * LineMargin;
        g.y2 = LineMargin;
        g.y1 = g.height - LineMargin;
    }
    // Straightening: a nearly horizontal (vertical) stroke becomes exactly so.
    if (std::abs(g.y2 - g.y1) < gridStep)
        g.y2 = g.y1;
    if (std::abs(g.x2 - g.x1) < gridStep)
        g.x2 = g.x1;
    return g;
}

// Handles count from the top left corner down the left side and on round: 0 top left, 2 bottom
// left, 4 bottom right, 6 top right, odd numbers the middles. shapeHandles() must keep the same
// order. Another number moves no edge.
HandleEdges shapeHandleEdges(int handle)
{
    HandleEdges e{false, false, false, false};
    e.left = handle == 0 || handle == 1 || handle == 2;
    e.right = handle == 4 || handle == 5 || handle == 6;
    e.top = handle == 0 || handle == 6 || handle == 7;
    e.bottom = handle == 2 || handle == 3 || handle == 4;
    return e;
}

// The edge opposite the dragged one stays where the shape has it, and an axis the handle does not
// move is taken from the ghost. Dragging past the fixed edge flips the box instead of giving a
// negative size: with x 100 and width 200, handle 1 at mouse x 350 gives left 300 and width 50.
QRect shapeGhost(int handle, const QRect &shape, const QRect &ghost, QPoint mouse)
{
    const int L = shape.x(), T = shape.y();
    // Computed from the width because QRect::right() is one less than this edge.
    const int R = L + shape.width(), B = T + shape.height();
    int gl = ghost.x(), gt = ghost.y(), gw = ghost.width(), gh = ghost.height();
    const HandleEdges e = shapeHandleEdges(handle);
    const int x = mouse.x(), y = mouse.y();
    if (e.left) {
        gl = std::min(x, R);
        gw = std::abs(R - x);
    } else if (e.right) {
        gl = std::min(x, L);
        gw = std::abs(x - L);
    }
    if (e.top) {
        gt = std::min(y, B);
        gh = std::abs(B - y);
    } else if (e.bottom) {
        gt = std::min(y, T);
        gh = std::abs(y - T);
    }
    return QRect(gl, gt, gw, gh);
}

// Six handles just outside the box, clockwise from the top left, with none at the middle of the
// left and right sides. The numbers differ from those of shapeHandles(): 2 is the top right corner
// here and the bottom left one there.
std::array<QRectF, 6> textHandles(const QRect &b)
{
    const double w = HandleSize, h = HandleSize;
    const double L = b.x(), T = b.y(), W = b.width(), H = b.height();
    return {QRectF(L - w, T - h, w, h), QRectF(L + W / 2 - w / 2, T - h, w, h), QRectF(L + W, T - h, w, h),
            QRectF(L + W, T + H, w, h), QRectF(L + W / 2 - w / 2, T + H, w, h), QRectF(L - w, T + H, w, h)};
}

std::array<QRectF, 8> shapeHandles(const QRect &b)
{
    const double w = HandleSize, h = HandleSize;
    const double L = b.x(), T = b.y(), W = b.width(), H = b.height();
    return {QRectF(L - w, T - h, w, h),         QRectF(L - w, T + H / 2 - h / 2, w, h),
            QRectF(L - w, T + H, w, h),         QRectF(L + W / 2 - w / 2, T + H, w, h),
            QRectF(L + W, T + H, w, h),         QRectF(L + W, T + H / 2 - h / 2, w, h),
            QRectF(L + W, T - h, w, h),         QRectF(L + W / 2 - w / 2, T - h, w, h)};
}

// Handle 0 is end 1, handle 1 the middle of the box, handle 2 end 2; dragLineEnd() accepts only 0
// and 2. The ends are stored relative to the box, hence the added left and top.
std::array<QRectF, 3> lineHandles(const Layout::LayoutLine &l)
{
    const double half = HandleSize / 2.0;
    auto around = [half](double x, double y) { return QRectF(x - half, y - half, HandleSize, HandleSize); };
    return {around(l.left + l.x1, l.top + l.y1), around(l.left + l.width / 2.0, l.top + l.height / 2.0),
            around(l.left + l.x2, l.top + l.y2)};
}

// Numbers stand at whole units and marks at the halves between them. In inches a length of 4000
// holds two units: numbers at 1440 and 2880, marks at 720 and 2160. The unfinished third unit gets
// no mark, even though its half at 3600 would fit.
RulerMarks rulerMarks(double lengthTwips, bool centimetres)
{
    RulerMarks r;
    r.step = centimetres ? 567 : 1440;
    // The limits make a negative length an empty ruler and keep the positions within int.
    const qint64 length = qint64(std::max(0.0, std::min(lengthTwips, 1e9)));
    const qint64 n = length / r.step;
    const int half = r.step / 2;
    for (qint64 i = 1; i <= n; ++i)
        r.numbers.append(int(r.step * i));
    for (qint64 i = 0; i < n; ++i)
        r.marks.append(int(r.step * i + half));
    return r;
}

// Nothing to scroll when the page fits. Otherwise the range goes 400 past the page's end: page
// 12000 in a viewport of 8000 gives 4400.
std::optional<int> scrollMaximum(int page, int viewport)
{
    if (page <= viewport)
        return std::nullopt;
    return page - viewport + 400;
}

// ---- DesignerModel ---------------------------------------------------------

DesignerModel::DesignerModel(const TemplateFieldCatalogue *catalogue)
    : m_catalogue(catalogue)
{
    // Gives the footer its height from the start. The catalogue is kept as a pointer and read on
    // each field lookup, so it must outlive the model; null is allowed and means empty field
    // lists.
    arrange();
}

// Must precede loadDesign(), which does not take over the kind of the design and whose band
// heights setBandHeight() filters by m_labelLayout. Going back from a label kind to another does
// not restore the heights set to 0 here.
void DesignerModel::setKind(const QString &kind)
{
    m_kind = kind;
    m_labelLayout = Layout::isLabelKind(kind);
    if (m_labelLayout) {
        // Only the footer band is used: the others and the dividers take no room.
        m_bandHeight[0] = m_bandHeight[1] = m_bandHeight[2] = 0;
    }
    arrange();
}

// Divider b lies directly below band b. Returning 0 for any other number lets callers add it up
// without a check of their own.
int DesignerModel::dividerHeight(int divider) const
{
    if (m_labelLayout || divider < 0 || divider > 2)
        return 0;
    return DividerHeights[size_t(divider)];
}

int DesignerModel::bandTop(Band band) const
{
    int top = 0;
    for (int b = 0; b < int(band); ++b)
        top += m_bandHeight[size_t(b)] + dividerHeight(b);
    return top;
}

int DesignerModel::dividerTop(int divider) const
{
    return bandTop(Band(divider)) + m_bandHeight[size_t(divider)];
}

// Tops count as inside and bottoms as outside, so no point belongs to two bands. A point on a
// divider or beside the page belongs to none.
std::optional<Band> DesignerModel::bandAt(QPoint p) const
{
    if (p.x() < 0 || p.x() >= m_pageWidth)
        return std::nullopt;
    for (int b = 0; b < Layout::BandCount; ++b) {
        if (!bandShown(Band(b)))
            continue;
        const int top = bandTop(Band(b));
        if (p.y() >= top && p.y() < top + m_bandHeight[size_t(b)])
            return Band(b);
    }
    return std::nullopt;
}

void DesignerModel::setPage(int width, int height)
{
    m_pageWidth = std::max(1, width);
    m_pageHeight = std::max(1, height);
    arrange();
}

// Does not call arrange(), so that loadDesign() can set several bands before the page is laid out
// once. Whoever calls this must see to arrange() afterwards; it also recomputes the footer's
// height.
void DesignerModel::setBandHeight(Band band, int height)
{
    if (m_labelLayout && band != Band::Footer)
        return;
    m_bandHeight[size_t(band)] = std::max(0, height);
}

// Restores the rule that bands and dividers together fill the page exactly, so it must run after a
// change of kind, page size or band height. With the footer starting at 4200, a page of 5000 gives
// it 800, while a page of 4000 grows to 4300 and gives it 100.
void DesignerModel::arrange()
{
    const int footerTop = bandTop(Band::Footer);
    if (m_pageHeight > footerTop) {
        m_bandHeight[3] = m_pageHeight - footerTop;
    } else {
        m_pageHeight = footerTop + 100;
        m_bandHeight[3] = 100;
    }
}

// The edge is the wanted position on the page, not a distance. Dragging a band's divider changes
// that band's height and moves what lies below; the page keeps its height as long as the footer
// has room. False means refused for being too close (20 for a band, 100 for the page bottom, 50
// for the width) or for a band divider in a label layout.
bool DesignerModel::dragDivider(Divider divider, int edge)
{
    int *size = nullptr;
    int wanted = 0;
    switch (divider) {
    case Divider::Head:
    case Divider::ItemHead:
    case Divider::Item: {
        if (m_labelLayout)
            return false;
        const Band band = Band(int(divider));
        const int top = bandTop(band);
        if (edge < top + 20)
            return false;
        size = &m_bandHeight[size_t(band)];
        wanted = edge - top;
        break;
    }
    case Divider::PageBottom:
        if (edge < dividerTop(2) + 100)
            return false;
        size = &m_pageHeight;
        wanted = edge;
        break;
    case Divider::PageRight:
        if (edge < 50)
            return false;
        size = &m_pageWidth;
        wanted = edge;
        break;
    }
    // A divider put back where it was counts as success but not as a change of the layout.
    if (*size == wanted)
        return true;
    *size = wanted;
    arrange();
    m_modified = true;
    return true;
}

// A text that gives no valid step leaves the old one in force. The step is not part of design(),
// so m_modified stays as it is.
bool DesignerModel::setGridText(const QString &text)
{
    const auto step = gridStepFromText(text);
    if (!step)
        return false;
    m_gridStep = *step;
    return true;
}

// Shifts position by what coordinate lacks to a multiple of step; the two need not be equal. With
// step 50 and both at 120 the remainder 20 gives 100; at 130 the remainder 30 gives 150. Exactly
// half a step goes down, and dividing by 2.0 keeps that right for odd steps.
int DesignerModel::snapped(int position, int coordinate, int step)
{
    if (step < 1)
        return position;
    const int r = coordinate % step; // the remainder takes the coordinate's sign
    return r <= step / 2.0 ? position - r : position + step - r;
}

// x and y decide how far the box shifts and need not be its corner: for lines the callers pass a
// point one LineMargin away from it.
void DesignerModel::snapTo(ElementId id, int x, int y)
{
    Layout::ElementBox *b = boxOf(id);
    if (!b)
        return;
    b->left = snapped(b->left, x, m_gridStep);
    b->top = snapped(b->top, y, m_gridStep);
}

// ---- elements ---------------------------------------------------------------

Layout::ElementBox *DesignerModel::boxOf(ElementId id)
{
    // Casting const away is allowed here because this overload runs only on a model that is not
    // const. It keeps the choice of map in one place.
    return const_cast<Layout::ElementBox *>(std::as_const(*this).boxOf(id));
}

const Layout::ElementBox *DesignerModel::boxOf(ElementId id) const
{
    switch (id.kind) {
    case Kind::Label: return find(m_labels, id.index);
    case Kind::Field: return find(m_fields, id.index);
    case Kind::Image: return find(m_images, id.index);
    case Kind::Barcode: return find(m_barcodes, id.index);
    case Kind::Shape: return find(m_shapes, id.index);
    case Kind::Line: return find(m_lines, id.index);
    }
    return nullptr;
}

// Also true for a deleted element, which stays in its map with visible set to false; use
// isVisible() to tell the two apart.
bool DesignerModel::exists(ElementId id) const { return boxOf(id) != nullptr; }

bool DesignerModel::isVisible(ElementId id) const
{
    const auto *b = boxOf(id);
    return b && b->visible;
}

QRect DesignerModel::box(ElementId id) const
{
    const auto *b = boxOf(id);
    return b ? QRect(b->left, b->top, b->width, b->height) : QRect();
}

// An unknown id yields Head, which looks like a real answer, so check exists() first where that
// matters.
Band DesignerModel::bandOf(ElementId id) const
{
    const auto *b = boxOf(id);
    return b ? b->band : Band::Head;
}

// Indices come in ascending order and include hidden elements.
QList<int> DesignerModel::indices(Kind kind) const
{
    switch (kind) {
    case Kind::Label: return m_labels.keys();
    case Kind::Field: return m_fields.keys();
    case Kind::Image: return m_images.keys();
    case Kind::Barcode: return m_barcodes.keys();
    case Kind::Shape: return m_shapes.keys();
    case Kind::Line: return m_lines.keys();
    }
    return {};
}

Layout::LayoutLabel *DesignerModel::label(int i) { return find(m_labels, i); }
Layout::LayoutLabel *DesignerModel::field(int i) { return find(m_fields, i); }
Layout::LayoutImage *DesignerModel::image(int i) { return find(m_images, i); }
Layout::LayoutBarcode *DesignerModel::barcode(int i) { return find(m_barcodes, i); }
Layout::LayoutShape *DesignerModel::shape(int i) { return find(m_shapes, i); }
Layout::LayoutLine *DesignerModel::line(int i) { return find(m_lines, i); }
const Layout::LayoutLabel *DesignerModel::label(int i) const { return find(m_labels, i); }
const Layout::LayoutLabel *DesignerModel::field(int i) const { return find(m_fields, i); }
const Layout::LayoutImage *DesignerModel::image(int i) const { return find(m_images, i); }
const Layout::LayoutBarcode *DesignerModel::barcode(int i) const { return find(m_barcodes, i); }
const Layout::LayoutShape *DesignerModel::shape(int i) const { return find(m_shapes, i); }
const Layout::LayoutLine *DesignerModel::line(int i) const { return find(m_lines, i); }

QString DesignerModel::defaultBarcodeCode() { return QString::fromLatin1(SampleBarcodeCode); }

// A static blank list stands in for a missing catalogue, so callers can use the reference
// unchecked. The catalogue is read afresh on each call, so a reload for another kind takes effect
// at once.
const TemplateFieldList &DesignerModel::fieldList(Band band) const
{
    static const TemplateFieldList blank;
    if (!m_catalogue)
        return blank;
    switch (band) {
    case Band::Head: return m_catalogue->HeadFields;
    case Band::ItemHead: return m_catalogue->ItemHeadFields;
    case Band::Item: return m_catalogue->ItemFields;
    case Band::Footer: return m_catalogue->FooterFields;
    }
    return blank;
}

// Walks down the band's list, one entry per new field, with a cursor for each band. The walk
// returns to entry 1 at the first blank caption or after UpperBound: with three entries the fourth
// field gets entry 1 again. With an empty list entry 1 is blank too, and so the field becomes
// blank.
void DesignerModel::applyNextField(Layout::LayoutLabel &f, Band band)
{
    const TemplateFieldList &list = fieldList(band);
    int &c = m_fieldCursor[size_t(band)];
    if (c >= TemplateFieldList::UpperBound)
        c = 0;
    ++c;
    const TemplateField *entry = &list.at(c);
    if (entry->caption.isEmpty()) {
        c = 1;
        entry = &list.at(1);
    }
    f.text = entry->caption;
    f.tag = entry->fieldId;
    f.format = entry->format;
    f.alignment = entry->alignmentValue();
}

// In the head band the barcode is bound to the product code and keeps the built-in sample, even if
// m_sampleCode is set. In the other bands it is bound only when m_sampleCode is not blank, and
// then shows that code. Otherwise it has no data field, and its orientation stays the prototype's.
void DesignerModel::applyBarcodeDefaults(Layout::LayoutBarcode &b, Band band) const
{
    b.code = defaultBarcodeCode();
    const QString sample = m_sampleCode.trimmed();
    if (band == Band::Head || !sample.isEmpty()) {
        if (band != Band::Head)
            b.code = m_sampleCode;
        b.symbology = QStringLiteral("Code39");
        b.dataField = QStringLiteral("ProductCode");
        b.dataCaption.clear();
        b.orientation = 50;
    } else {
        b.symbology.clear();
        b.dataField.clear();
        b.dataCaption.clear();
    }
}

ElementId DesignerModel::newElement(Kind kind, Band band)
{
    // Counted up before use, so indices start at 1 and a deleted element's number is not given out
    // again within the design.
    const int index = ++m_counter[size_t(kind)];
    // The copy of the prototype brings font, colours and sizes; only band, index and visibility
    // are set here. Placing the element and setting m_modified is left to createElement() and
    // paste().
    auto place = [&](auto &map, const auto &proto) {
        auto e = proto;
        e.band = band;
        e.index = index;
        e.visible = true;
        map.insert(index, e);
    };
    switch (kind) {
    case Kind::Label: place(m_labels, m_proto.label); break;
    case Kind::Field: place(m_fields, m_proto.field); break;
    case Kind::Image: place(m_images, m_proto.image); break;
    case Kind::Barcode: place(m_barcodes, m_proto.barcode); break;
    case Kind::Shape: place(m_shapes, m_proto.shape); break;
    case Kind::Line: place(m_lines, m_proto.line); break;
    }
    return {kind, index};
}

// Measures in twips by giving the font metrics a one-pixel image of 1440 dots per inch as their
// device. The image is made once and shared by later calls. A QGuiApplication must exist, as for
// any font metrics.
QSize captionSize(const Layout::LayoutLabel &label, const QString &text)
{
    // One dot per twip: 1440 dots per inch is 56,693 dots per metre.
    static const QImage surface = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(56693);
        image.setDotsPerMeterY(56693);
        return image;
    }();
    QFont font;
    if (!label.fontName.trimmed().isEmpty())
        font.setFamily(Fonts::family(label.fontName.trimmed()));
    // A size of zero or less counts as 8 points.
    const double points = label.fontSize > 0 ? label.fontSize : 8;
    font.setPointSizeF(points);
    font.setBold(label.bold);
    font.setItalic(label.italic);
    const QFontMetricsF metrics(font, &surface);
    // A tenth more and two pixels each side leave a little room round the
    // text, on the screen (which draws it as the page does) and the page.
    constexpr int Margin = 60;
    constexpr int MinimumWidth = 567;
    // An advance of 1000 twips gives 1100 + 60 = 1160. An empty or very short text still gets
    // MinimumWidth, about one centimetre, so that it can be pointed at.
    const int width = int(std::ceil(metrics.horizontalAdvance(text) * 1.1)) + Margin;
    // A printed line is 30 twips to the point of the font.
    const int height = int(std::ceil(std::max(30 * points, metrics.height())));
    return QSize(std::max(MinimumWidth, width), height);
}

// Changes the width alone; place and height stay. Ids of other kinds are ignored.
void DesignerModel::fitCaption(ElementId id)
{
    Layout::LayoutLabel *l = id.kind == Kind::Label ? label(id.index)
        : id.kind == Kind::Field                    ? field(id.index)
                                                    : nullptr;
    if (l)
        l->width = captionSize(*l, l->text).width();
}

int DesignerModel::clickedLineLength() const
{
    return std::max(LineMargin, std::abs(m_proto.line.x2 - m_proto.line.x1));
}

// Gives the size of a new element for the direction in which the mouse was not dragged. Texts and
// barcodes are measured from their content, so createElement() must have filled that in before.
QSize DesignerModel::sizeWithoutDrag(ElementId id) const
{
    switch (id.kind) {
    case Kind::Label:
    case Kind::Field: {
        const Layout::LayoutLabel *l = id.kind == Kind::Label ? label(id.index) : field(id.index);
        return l ? captionSize(*l, l->text) : QSize();
    }
    case Kind::Image: return QSize(NewPictureSide, NewPictureSide);
    case Kind::Barcode: {
        const Layout::LayoutBarcode *b = barcode(id.index);
        return b ? readableBarcodeSize(*b) : QSize();
    }
    case Kind::Shape: return QSize(m_proto.shape.width, m_proto.shape.height);
    case Kind::Line: break; // a line's box always reaches past its ends (lineBox)
    }
    return {};
}

// Turns a mouse stroke from press to last, in any direction, into an element of the chosen tool's
// kind. The order matters: the kind's defaults come first because the missing size depends on
// them, and snapping comes last because it moves the final box.
std::optional<ElementId> DesignerModel::createElement(Band band, QPoint press, QPoint last)
{
    const auto kind = kindOfTool(m_tool);
    if (!kind)
        return std::nullopt;
    const ElementId id = newElement(*kind, band);
    Layout::ElementBox *b = boxOf(id);
    b->left = std::min(press.x(), last.x());
    b->top = std::min(press.y(), last.y());
    b->width = std::abs(last.x() - press.x());
    b->height = std::abs(last.y() - press.y());
    // The snap reference is the corner of the box; the line case below replaces it, as its box is
    // rebuilt.
    int snapX = b->left, snapY = b->top;

    switch (*kind) {
    case Kind::Label: {
        // The entry exists already, so operator[] inserts nothing and b still points to the same
        // element.
        auto &l = m_labels[id.index];
        l.text = QStringLiteral("NewLabel%1").arg(id.index);
        l.foreColor = 0;
        break;
    }
    case Kind::Field: {
        auto &f = m_fields[id.index];
        applyNextField(f, band);
        f.foreColor = 0;
        break;
    }
    case Kind::Image: m_images[id.index].reference.clear(); break;
    case Kind::Barcode: applyBarcodeDefaults(m_barcodes[id.index], band); break;
    case Kind::Shape: {
        auto &s = m_shapes[id.index];
        s.borderColor = 0;
        s.backStyle = 0;
        s.borderStyle = 1;
        s.fillStyle = 1;
        break;
    }
    case Kind::Line: {
        auto &l = m_lines[id.index];
        l.borderColor = 0;
        l.borderStyle = 1;
        // A default width of 0 means none has been chosen yet, and the line gets 2.
        l.borderWidth = m_defaultLineWidth == 0 ? 2 : m_defaultLineWidth;
        // A click draws no segment: the line runs across from the point
        // clicked, as long as a new line's prototype segment.
        const QPoint end = press == last ? press + QPoint(clickedLineLength(), 0) : last;
        const LineGeometry g = lineBox(press, end, m_gridStep);
        l.left = g.left;
        l.top = g.top;
        l.width = g.width;
        l.height = g.height;
        l.x1 = g.x1;
        l.y1 = g.y1;
        l.x2 = g.x2;
        l.y2 = g.y2;
        // Lines drawn in the lower bands land with their segment on the grid.
        snapX = band == Band::Head ? l.left : l.left - LineMargin;
        snapY = band == Band::Head ? l.top : l.top - LineMargin;
        break;
    }
    }
    // An element without a width or a height would be a box no one sees or
    // can point at: it takes its kind's size that way (a text what its
    // caption needs).
    const bool clicked = b->width == 0 && b->height == 0;
    // Each direction is handled alone: a purely horizontal stroke keeps its width and takes only
    // the height from sizeWithoutDrag().
    if (b->width == 0 || b->height == 0) {
        const QSize need = sizeWithoutDrag(id);
        if (b->width == 0)
            b->width = need.width();
        if (b->height == 0)
            b->height = need.height();
    }
    m_modified = true;
    if (m_snap)
        snapTo(id, snapX, snapY);
    select(id);
    // A clicked text has no size chosen by the user, so its width follows the caption until it is
    // resized or something else is selected. For all other new elements select() has already ended
    // an earlier fitting.
    if (clicked && (*kind == Kind::Label || *kind == Kind::Field))
        m_fitting = id;
    // A tool serves for one element and must then be chosen again.
    m_tool = Tool::None;
    return id;
}

// An unknown id leaves the selection as it was. Selecting another element ends caption fitting for
// good; coming back to the first does not resume it.
void DesignerModel::select(ElementId id)
{
    if (!exists(id))
        return;
    m_selected = id;
    if (m_fitting && !(*m_fitting == id))
        m_fitting.reset();
}

QString DesignerModel::kindCaption() const
{
    if (!m_selected)
        return QStringLiteral("Label");
    // Indexed by the value of Kind, so the order must match that enum. The third label reads
    // "Text_3".
    static const char *const names[] = {"Text", "Data Field", "Image", "Barcode", "Shape", "Line"};
    return QStringLiteral("%1_%2").arg(QLatin1String(names[int(m_selected->kind)])).arg(m_selected->index);
}

void DesignerModel::moveElement(ElementId id, int left, int top)
{
    Layout::ElementBox *b = boxOf(id);
    if (!b)
        return;
    // Compared before snapping, against the position asked for.
    const bool moved = b->left != left || b->top != top;
    b->left = left;
    b->top = top;
    if (m_snap) {
        if (id.kind == Kind::Line)
            snapTo(id, b->left - LineMargin, b->top - LineMargin);
        else
            snapTo(id, b->left, b->top);
    }
    // With snapping on, each call counts as a change, since the snapped place is not compared with
    // the old one.
    if (moved || m_snap)
        m_modified = true;
    select(id);
}

// Takes the rectangle as given, without snapping, and raises negative sizes to 0. A real change
// means the user has chosen the size, so the caption stops setting it.
void DesignerModel::resizeElement(ElementId id, const QRect &r)
{
    Layout::ElementBox *b = boxOf(id);
    if (!b)
        return;
    const QRect before(b->left, b->top, b->width, b->height);
    b->left = r.x();
    b->top = r.y();
    b->width = std::max(0, r.width());
    b->height = std::max(0, r.height());
    if (before != QRect(b->left, b->top, b->width, b->height)) {
        m_modified = true;
        m_fitting.reset();
    }
    select(id);
}

// The fixed end is turned from box to layout coordinates, and end 1 is the first point of the
// result whichever end moves. That lets dragLineEnd() pass both points on without swapping the
// ends.
QLine DesignerModel::lineEndGhost(int lineIndex, int handle, QPoint point) const
{
    const auto *l = line(lineIndex);
    if (!l)
        return {};
    if (handle == 0)
        return QLine(point, QPoint(l->left + l->x2, l->top + l->y2));
    return QLine(QPoint(l->left + l->x1, l->top + l->y1), point);
}

void DesignerModel::dragLineEnd(int lineIndex, int handle, QPoint point)
{
    auto *l = line(lineIndex);
    if (!l || (handle != 0 && handle != 2))
        return;
    const QLine ghost = lineEndGhost(lineIndex, handle, point);
    // The box is rebuilt from both ends, so it grows and shrinks with the line. A difference below
    // the grid step is straightened by moving end 2 to end 1's coordinate, even when end 1 is the
    // one dragged.
    const LineGeometry g = lineBox(ghost.p1(), ghost.p2(), m_gridStep);
    // Listed in the member order of LineGeometry, so that it can be compared with g as a whole.
    const LineGeometry before{l->left, l->top, l->width, l->height, l->x1, l->y1, l->x2, l->y2};
    l->left = g.left;
    l->top = g.top;
    l->width = g.width;
    l->height = g.height;
    l->x1 = g.x1;
    l->y1 = g.y1;
    l->x2 = g.x2;
    l->y2 = g.y2;
    if (!(before == g))
        m_modified = true;
    select({Kind::Line, lineIndex});
}

void DesignerModel::setLabelText(int index, const QString &text)
{
    auto *l = label(index);
    if (!l || l->text == text)
        return;
    // Cut to the permitted length before fitting, so the width belongs to the text that is kept.
    // An unchanged text has returned above and does not mark the layout as modified.
    l->text = text.left(Layout::MaxTextLength);
    if (m_fitting == ElementId{Kind::Label, index})
        fitCaption(*m_fitting);
    m_modified = true;
}

// The entry is a position in the band's field list, with 0 for none. Caption, id and format are
// replaced, but the alignment stays as the user has it, unlike in applyNextField(), and the cursor
// for new fields does not move.
void DesignerModel::setFieldEntry(int index, int entry)
{
    auto *f = field(index);
    if (!f || entry < 0 || entry > TemplateFieldList::UpperBound)
        return;
    if (entry == 0) {
        f->text.clear();
        f->tag.clear();
        f->format.clear();
        if (m_fitting == ElementId{Kind::Field, index})
            fitCaption(*m_fitting);
        m_modified = true;
        return;
    }
    const TemplateField &e = fieldList(f->band).at(entry);
    f->text = e.caption;
    f->tag = e.fieldId;
    f->format = e.format;
    if (m_fitting == ElementId{Kind::Field, index})
        fitCaption(*m_fitting);
    m_modified = true;
}

// The reverse of setFieldEntry(): finds the list position from what the field holds. The result is
// 0 for a field without an id and -1 for an unknown field or an id the list lacks.
int DesignerModel::fieldEntry(int index) const
{
    const auto *f = field(index);
    if (!f)
        return -1;
    return fieldList(f->band).entryPrinting(f->tag, f->text, f->format);
}

// ---- formatting -----------------------------------------------------------------

bool DesignerModel::setAlignment(int alignment)
{
    // As in the other setters below that act on the selection, the result tells whether the value
    // applies to the selected element, not whether it changed; m_modified is set only for a real
    // change.
    if (!m_selected || alignment < 0 || alignment > 2)
        return false;
    Layout::LayoutLabel *l = m_selected->kind == Kind::Label ? label(m_selected->index)
        : m_selected->kind == Kind::Field                    ? field(m_selected->index)
                                                             : nullptr;
    if (!l)
        return false;
    if (l->alignment != alignment) {
        l->alignment = alignment;
        m_modified = true;
    }
    return true;
}

bool DesignerModel::setBoxBorderWidth(int width)
{
    if (width < 1 || width > 10 || !m_selected || m_selected->kind != Kind::Shape)
        return false;
    Layout::LayoutShape *s = shape(m_selected->index);
    if (!s)
        return false;
    if (s->borderWidth != width) {
        s->borderWidth = width;
        m_modified = true;
    }
    return true;
}

bool DesignerModel::setLineWidth(int width)
{
    if (width < 1 || width > 10)
        return false;
    // Set before the selection is looked at: even when false is returned, lines drawn from now on
    // take this width.
    m_defaultLineWidth = width;
    if (!m_selected || m_selected->kind != Kind::Line)
        return false;
    Layout::LayoutLine *l = line(m_selected->index);
    if (!l)
        return false;
    if (l->borderWidth != width) {
        l->borderWidth = width;
        m_modified = true;
    }
    return true;
}

bool DesignerModel::setBoxShape(int value)
{
    // Only 0 (rectangle) and 4 (rounded rectangle) are accepted.
    if ((value != 0 && value != 4) || !m_selected || m_selected->kind != Kind::Shape)
        return false;
    Layout::LayoutShape *s = shape(m_selected->index);
    if (!s)
        return false;
    if (s->shape != value) {
        s->shape = value;
        m_modified = true;
    }
    return true;
}

// The one colour the user can pick stands for the background of a text and for the border of a
// shape or line. An image reports a fixed colour that setColour() will not change; a barcode
// reports none.
std::optional<qint32> DesignerModel::colour() const
{
    if (!m_selected)
        return std::nullopt;
    const int i = m_selected->index;
    switch (m_selected->kind) {
    case Kind::Label: return label(i) ? std::optional<qint32>(label(i)->backColor) : std::nullopt;
    case Kind::Field: return field(i) ? std::optional<qint32>(field(i)->backColor) : std::nullopt;
    case Kind::Shape: return shape(i) ? std::optional<qint32>(shape(i)->borderColor) : std::nullopt;
    case Kind::Line: return line(i) ? std::optional<qint32>(line(i)->borderColor) : std::nullopt;
    case Kind::Image: return image(i) ? std::optional<qint32>(Layout::WindowBackground) : std::nullopt;
    case Kind::Barcode: return std::nullopt;
    }
    return std::nullopt;
}

bool DesignerModel::setColour(qint32 colour)
{
    if (!m_selected)
        return false;
    const int i = m_selected->index;
    qint32 *target = nullptr;
    switch (m_selected->kind) {
    case Kind::Label: target = label(i) ? &label(i)->backColor : nullptr; break;
    case Kind::Field: target = field(i) ? &field(i)->backColor : nullptr; break;
    case Kind::Shape: target = shape(i) ? &shape(i)->borderColor : nullptr; break;
    case Kind::Line: target = line(i) ? &line(i)->borderColor : nullptr; break;
    case Kind::Image:
        // An image has no colour of its own in the layout text: the picture
        // covers the box.
        return false;
    case Kind::Barcode: return false;
    }
    if (!target)
        return false;
    if (*target != colour) {
        *target = colour;
        m_modified = true;
    }
    return true;
}

// Takes two opposite corners in any order: "300", "200", "100", "50" give left 100, top 50, width
// 200, height 150. All four texts are read before the shape is touched, so a refusal leaves it
// unchanged.
bool DesignerModel::setBoxCoordinates(int shapeIndex, const QString &x1, const QString &y1, const QString &x2,
                                      const QString &y2)
{
    Layout::LayoutShape *s = shape(shapeIndex);
    if (!s)
        return false;
    std::array<qint32, 4> v{};
    const std::array<const QString *, 4> texts = {&x1, &y1, &x2, &y2};
    for (size_t k = 0; k < 4; ++k) {
        bool ok = false;
        // Checked with the C number form, so a decimal comma is refused here, unlike in
        // parseNumber().
        texts[k]->trimmed().toDouble(&ok);
        const std::optional<qint32> n = ok ? Layout::toLongOrZero(texts[k]->trimmed()) : std::nullopt;
        if (!n)
            return false; // any box that is not a number cancels the whole change
        v[k] = *n;
    }
    // A negative corner is moved to 0 and the size counts from there: -50 and 100 give left 0 and
    // width 100. If both values are negative the width comes out negative and the change is
    // refused.
    const qint32 left = std::max(0, std::min(v[0], v[2]));
    const qint32 top = std::max(0, std::min(v[1], v[3]));
    const qint32 width = std::max(v[0], v[2]) - left;
    const qint32 height = std::max(v[1], v[3]) - top;
    if (width < 0 || height < 0)
        return false;
    if (s->left != left || s->top != top || s->width != width || s->height != height) {
        s->left = left;
        s->top = top;
        s->width = width;
        s->height = height;
        m_modified = true;
    }
    return true;
}

// Each text counts for itself: one that is not a number leaves its value alone while the others
// still apply. The numbers are offsets within the line's box, and the box is not changed. Returns
// whether anything changed.
bool DesignerModel::setLineCoordinates(int lineIndex, const QString &x1, const QString &y1, const QString &x2,
                                       const QString &y2)
{
    Layout::LayoutLine *l = line(lineIndex);
    if (!l)
        return false;
    bool changed = false;
    const std::array<std::pair<const QString *, qint32 *>, 4> ends = {
        {{&x1, &l->x1}, {&x2, &l->x2}, {&y1, &l->y1}, {&y2, &l->y2}}};
    for (const auto &[text, target] : ends) {
        bool ok = false;
        text->trimmed().toDouble(&ok);
        const std::optional<qint32> n = ok ? Layout::toLongOrZero(text->trimmed()) : std::nullopt;
        if (!n || *target == *n)
            continue;
        *target = *n;
        changed = true;
    }
    if (changed)
        m_modified = true;
    return changed;
}

bool DesignerModel::fitPicture(int imageIndex, const QString &path, double pictureWidth, double pictureHeight)
{
    Layout::LayoutImage *img = image(imageIndex);
    if (!img || pictureWidth <= 0 || pictureHeight <= 0)
        return false;
    // The picture is scaled evenly into the box less 100 each way, and the box then shrinks to it.
    // A box of 2100 by 1100 and a picture of 400 by 100 give the factor min(5, 10) = 5 and a box
    // of 2000 by 500. Only the ratio of the picture's sides matters for the shape, so its unit is
    // free.
    const double roomWidth = std::max(1, img->width - 100);
    const double roomHeight = std::max(1, img->height - 100);
    const double scale = std::min(roomWidth / pictureWidth, roomHeight / pictureHeight);
    img->width = std::max(1, int(std::lround(pictureWidth * scale)));
    img->height = std::max(1, int(std::lround(pictureHeight * scale)));
    img->reference = path;
    m_modified = true;
    return true;
}

// ---- property panel -----------------------------------------------------------

QString DesignerModel::panelLabel(PanelBox box) const
{
    // The four boxes serve both meanings: place and size for most kinds, the two ends for a line.
    const bool isLine = m_selected && m_selected->kind == Kind::Line;
    switch (box) {
    case PanelBox::Top: return isLine ? QStringLiteral("Y1") : QStringLiteral("Top");
    case PanelBox::Left: return isLine ? QStringLiteral("X1") : QStringLiteral("Left");
    case PanelBox::Height: return isLine ? QStringLiteral("Y2") : QStringLiteral("Height");
    case PanelBox::Width: return isLine ? QStringLiteral("X2") : QStringLiteral("Width");
    }
    return {};
}

QString DesignerModel::panelText(PanelBox which) const
{
    if (!m_selected || !exists(*m_selected))
        return {};
    // A line's ends are shown in layout coordinates, the box's corner plus the offset; panelEdit()
    // subtracts that corner again.
    if (m_selected->kind == Kind::Line) {
        const auto *l = line(m_selected->index);
        switch (which) {
        case PanelBox::Top: return mmText(l->top + l->y1);
        case PanelBox::Left: return mmText(l->left + l->x1);
        case PanelBox::Height: return mmText(l->top + l->y2);
        case PanelBox::Width: return mmText(l->left + l->x2);
        }
        return {};
    }
    const QRect b = DesignerModel::box(*m_selected);
    switch (which) {
    case PanelBox::Top: return mmText(b.y());
    case PanelBox::Left: return mmText(b.x());
    case PanelBox::Height: return mmText(b.height());
    case PanelBox::Width: return mmText(b.width());
    }
    return {};
}

// Applies one typed value in millimetres. NotANumber means the text could not be read; Ignored
// means a negative value, no selection or a line box that would become negative; Applied is
// returned even if the value was there already.
DesignerModel::PanelResult DesignerModel::panelEdit(PanelBox which, const QString &text)
{
    const auto mm = parseNumber(text);
    if (!mm)
        return PanelResult::NotANumber;
    const qint32 v = twipsFromMm(*mm);
    if (v < 0 || !m_selected || !exists(*m_selected))
        return PanelResult::Ignored;
    const ElementId id = *m_selected;
    // For a line the ends are compared too, because changing X1 or Y1 leaves the box as it is.
    auto geometry = [this, id] {
        QList<int> g{box(id).x(), box(id).y(), box(id).width(), box(id).height()};
        if (const auto *l = id.kind == Kind::Line ? line(id.index) : nullptr)
            g << l->x1 << l->y1 << l->x2 << l->y2;
        return g;
    };
    const QList<int> before = geometry();
    if (id.kind == Kind::Line) {
        auto *l = line(id.index);
        // Worked out on a copy, so a refused value leaves the line untouched.
        LineGeometry g{l->left, l->top, l->width, l->height, l->x1, l->y1, l->x2, l->y2};
        switch (which) {
        case PanelBox::Top: g.y1 = v - l->top; break;
        case PanelBox::Left: g.x1 = v - l->left; break;
        // Only end 2 carries the box with it: with top 100, a Y2 of 400 twips gives y2 = 300 and a
        // height of 300 plus LineMargin.
        case PanelBox::Height:
            g.y2 = v - l->top;
            g.height = g.y2 + LineMargin;
            break;
        case PanelBox::Width:
            g.x2 = v - l->left;
            g.width = g.x2 + LineMargin;
            break;
        }
        // An end more than a margin above (left of) the box would give it a
        // negative size: refused.
        if (g.height < 0 || g.width < 0)
            return PanelResult::Ignored;
        l->x1 = g.x1;
        l->y1 = g.y1;
        l->x2 = g.x2;
        l->y2 = g.y2;
        l->width = g.width;
        l->height = g.height;
    } else {
        Layout::ElementBox *b = boxOf(id);
        switch (which) {
        case PanelBox::Top: b->top = v; break;
        case PanelBox::Left: b->left = v; break;
        case PanelBox::Height: b->height = v; break;
        case PanelBox::Width: b->width = v; break;
        }
    }
    if (geometry() != before)
        m_modified = true;
    // A size typed in the panel is the user's: the caption no longer sets it.
    if (which == PanelBox::Width || which == PanelBox::Height)
        m_fitting.reset();
    select(id);
    return PanelResult::Applied;
}

// ---- edit commands ------------------------------------------------------------

void DesignerModel::copy()
{
    // The clipboard holds the id, not a copy, so paste() uses the element as it is at that later
    // time, including changes made since.
    if (m_selected && exists(*m_selected))
        m_clipboard = m_selected;
}

void DesignerModel::cut()
{
    // Copying must come first, though the element stays in its map after the deletion and can
    // still be pasted.
    copy();
    deleteSelected();
}

void DesignerModel::deleteSelected()
{
    if (!m_selected)
        return;
    Layout::ElementBox *b = boxOf(*m_selected);
    if (!b || !b->visible)
        return;
    // The entry stays in the map and stays selected; design() leaves it out. Deleting it a second
    // time changes nothing.
    b->visible = false;
    m_modified = true;
}

bool DesignerModel::canPaste() const
{
    return m_clipboard && exists(*m_clipboard);
}

// Without a target the copy goes to the source's band at (0,0). In a label layout only the footer
// accepts elements, and this is tested before newElement() so that a refusal creates nothing and
// uses up no index.
std::optional<ElementId> DesignerModel::paste(std::optional<std::pair<Band, QPoint>> target)
{
    if (!canPaste())
        return std::nullopt;
    const ElementId source = *m_clipboard;
    const Band band = target ? target->first : bandOf(source);
    const QPoint at = target ? target->second : QPoint(0, 0);
    if (m_labelLayout && band != Band::Footer)
        return std::nullopt;
    const ElementId id = newElement(source.kind, band);

    // Copies what the kind carries over; the new element keeps its own index,
    // band and place.
    auto carry = [&](auto &map) {
        const auto src = map.value(source.index);
        auto &dst = map[id.index];
        // The box part is saved before the whole element is overwritten and then put back, or the
        // copy would take the source's index and band. Width and height are the two box values
        // taken from the source.
        const Layout::ElementBox keep = dst;
        dst = src;
        static_cast<Layout::ElementBox &>(dst) = keep;
        dst.width = src.width;
        dst.height = src.height;
        dst.left = at.x();
        dst.top = at.y();
        dst.visible = true;
    };
    switch (source.kind) {
    case Kind::Label: carry(m_labels); break;
    case Kind::Field:
        carry(m_fields);
        // A pasted field keeps the source's look but moves on to the next entry of the band's
        // list, so repeated pasting lays out the fields one after another.
        applyNextField(m_fields[id.index], band);
        break;
    case Kind::Image: carry(m_images); break;
    case Kind::Barcode: carry(m_barcodes); break;
    case Kind::Shape: {
        carry(m_shapes);
        // Back colour and shape stay the prototype's.
        auto &s = m_shapes[id.index];
        s.backColor = m_proto.shape.backColor;
        s.shape = m_proto.shape.shape;
        s.tag = m_proto.shape.tag;
        break;
    }
    case Kind::Line: carry(m_lines); break;
    }
    m_modified = true;
    select(id);
    return id;
}

void DesignerModel::clearDesign()
{
    m_labels.clear();
    m_fields.clear();
    m_images.clear();
    m_barcodes.clear();
    m_shapes.clear();
    m_lines.clear();
    // Numbering starts again at 1 for all kinds but barcodes, whose counter runs on.
    for (int k = 0; k < KindCount; ++k)
        if (Kind(k) != Kind::Barcode)
            m_counter[size_t(k)] = 0;
    // These ids name elements that are gone. Left set, they would soon point to new elements that
    // reuse the same indices.
    m_selected.reset();
    m_clipboard.reset();
    m_fitting.reset();
}

// Replaces the whole design, apart from the kind. The page height is the sum of bands and
// dividers, so arrange() finds the footer's own height again; a footer of 0 becomes 100. The page
// width is the head band's. m_modified is left to the caller.
void DesignerModel::loadDesign(const Layout::LayoutDesign &design)
{
    clearDesign();
    for (int b = 0; b < Layout::BandCount; ++b)
        setBandHeight(Band(b), design.bands[size_t(b)].height);
    int height = 0;
    for (int b = 0; b < Layout::BandCount; ++b)
        height += m_bandHeight[size_t(b)] + (b < 3 ? dividerHeight(b) : 0);
    const int width = design.band(Band::Head).width;
    m_pageWidth = std::max(1, width);
    m_pageHeight = std::max(1, height);
    arrange();

    // Elements are renumbered 1 to n in list order, whatever index they carried. The counter does
    // not go below its earlier value, which matters for barcodes: after 5 used numbers, loading 2
    // leaves it at 5.
    auto fill = [](const auto &list, auto &map, int &counter) {
        int index = 0;
        for (auto e : list) {
            e.index = ++index;
            e.visible = true;
            map.insert(index, e);
        }
        counter = std::max(counter, index);
    };
    int labels = 0, fields = 0, images = 0, shapes = 0, lines = 0;
    fill(design.labels, m_labels, labels);
    fill(design.fields, m_fields, fields);
    fill(design.images, m_images, images);
    fill(design.barcodes, m_barcodes, m_counter[size_t(Kind::Barcode)]);
    fill(design.shapes, m_shapes, shapes);
    fill(design.lines, m_lines, lines);
    m_counter[size_t(Kind::Label)] = labels;
    m_counter[size_t(Kind::Field)] = fields;
    m_counter[size_t(Kind::Image)] = images;
    m_counter[size_t(Kind::Shape)] = shapes;
    m_counter[size_t(Kind::Line)] = lines;
}

// The reverse of loadDesign(). Each kind comes out in ascending index, with gaps where elements
// were deleted, and all bands get the page width. Of the band settings only height and width are
// set here. m_modified is not reset.
Layout::LayoutDesign DesignerModel::design() const
{
    Layout::LayoutDesign d;
    d.kind = m_kind;
    for (int b = 0; b < Layout::BandCount; ++b) {
        d.bands[size_t(b)].height = m_bandHeight[size_t(b)];
        d.bands[size_t(b)].width = m_pageWidth;
    }
    auto take = [](const auto &map, auto &list) {
        for (const auto &e : map)
            if (e.visible)
                list.append(e);
    };
    take(m_labels, d.labels);
    take(m_fields, d.fields);
    take(m_images, d.images);
    take(m_barcodes, d.barcodes);
    take(m_shapes, d.shapes);
    take(m_lines, d.lines);
    return d;
}

}
