#pragma once

#include "templates/catalogue/TemplateFields.h"
#include "templates/layout/LayoutText.h"

#include <QLine>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <array>
#include <optional>

// The layout designer's model: the page and its four bands, the elements on
// them, and the state the designer window works with (tool, selection, grid,
// snap, clipboard, field cursors, modified flag). The window only maps mouse
// and keys onto these operations and paints what the model holds, so every
// rule of the designer is tested here without widgets.
//
// All lengths are whole twips (1440 to the inch, 56.7 to the millimetre).
// Element positions are relative to the top-left corner of their band; band
// and divider positions are relative to the page's top-left corner.
//
// Element storage: one table per kind, keyed by the element's index (1, 2, 3
// ... in the order made). A deleted element is hidden and keeps its index, so
// an index is never given twice until the design is cleared. Clearing removes
// every element and restarts the counters, except the barcode counter, which
// runs on for as long as the designer is open.
namespace Designer {

using Layout::Band;

enum class Kind : quint8 { Label, Field, Image, Barcode, Shape, Line };
inline constexpr int KindCount = 6;

// The current tool: what a drag on a band draws.
enum class Tool : quint8 { None, Label, Shape, Image, Field, Line, Barcode };

// "label", "shape", "image", "field", "line", "barcode", "none".
QString toolWord(Tool tool);
// The element kind a tool draws; none for Tool::None.
std::optional<Kind> kindOfTool(Tool tool);

struct ElementId
{
    Kind kind = Kind::Label;
    int index = 0;
    friend bool operator==(const ElementId &, const ElementId &) = default;
};

inline constexpr double TwipsPerMm = 56.7;
inline constexpr int HandleSize = 100;  // every handle is a square of 100 twips
inline constexpr int LineMargin = 100;  // a line's box reaches 100 twips past its ends
inline constexpr int NewPictureSide = 1440; // a picture made by a click: an inch square
inline constexpr int DefaultGridStep = 114;
// Dividers between the bands, in page order.
inline constexpr std::array<int, 3> DividerHeights = {96, 108, 108};

// Millimetres typed in the property panel to whole twips (× 56.7, halves to even).
qint32 twipsFromMm(double mm);
// Twips shown in the property panel: millimetres with two decimals ("10.00").
QString mmText(double twips);
// The grid step of a grid box text in millimetres: the whole part of mm × 56.7.
// None when the text is no number or gives less than one twip.
std::optional<int> gridStepFromText(const QString &text);

// The box of a line and its end points inside it (the line box rule): the box
// reaches 100 twips past the segment on every side, the first end stays the
// first end, and a segment whose ends differ by less than a grid step across
// (down) is made exactly vertical (horizontal).
struct LineGeometry
{
    qint32 left = 0, top = 0, width = 0, height = 0;
    qint32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    friend bool operator==(const LineGeometry &, const LineGeometry &) = default;
};
LineGeometry lineBox(QPoint first, QPoint second, int gridStep);

// The ghost frame while shape handle `handle` (0 to 7, clockwise from the
// top-left corner down the left edge) is dragged to `mouse`: the edges the
// handle moves follow the mouse (flipping past the opposite edge), the others
// keep the ghost's values.
QRect shapeGhost(int handle, const QRect &shape, const QRect &ghost, QPoint mouse);
// Which edges a shape handle moves.
struct HandleEdges { bool left, right, top, bottom; };
HandleEdges shapeHandleEdges(int handle);

// Handle squares, in band twips.
std::array<QRectF, 6> textHandles(const QRect &box);  // labels, fields, images, barcodes
std::array<QRectF, 8> shapeHandles(const QRect &box);
std::array<QRectF, 3> lineHandles(const Layout::LayoutLine &line); // 0 and 2 on the ends, 1 the centre

// Ruler marks along a length: numbers 1 .. n at step × i, and a mark half a
// step after each of 0 .. n − 1; step 1440 for inches, 567 for centimetres.
struct RulerMarks
{
    int step = 1440;
    QList<int> numbers; // positions of the numbers 1, 2, ...
    QList<int> marks;   // positions of the half-step marks
};
RulerMarks rulerMarks(double lengthTwips, bool centimetres);

// The size (twips) a text or data field needs to show `text` on one line in
// its font, measured as the page measures it (1440 dots per inch, so the
// screen does not matter): the text's width with a little room, at least a
// centimetre, and the height of one printed line. Needs the application
// object.
QSize captionSize(const Layout::LayoutLabel &label, const QString &text);

// The range of a scroll bar over a page in a viewport: none (bar hidden) when
// the page fits, otherwise page − viewport + 400.
std::optional<int> scrollMaximum(int page, int viewport);

// The dividers the user drags: the three between the bands, the page's
// bottom edge and its right edge.
enum class Divider : quint8 { Head, ItemHead, Item, PageBottom, PageRight };

enum class PanelBox : quint8 { Top, Left, Height, Width };

class DesignerModel
{
public:
    // catalogue: the field lists new data fields take their entries from;
    // the designer passes TemplateFieldCatalogue::current().
    explicit DesignerModel(const TemplateFieldCatalogue *catalogue = nullptr);

    // ---- page and bands ---------------------------------------------------
    // The layout kind (pbRegim). A label kind ("Product", "CustomerLabel",
    // "VendorLabel") uses the footer band alone, at the top of the page.
    void setKind(const QString &kind);
    QString kind() const { return m_kind; }
    bool isLabelLayout() const { return m_labelLayout; }

    int pageWidth() const { return m_pageWidth; }
    int pageHeight() const { return m_pageHeight; }
    int bandHeight(Band band) const { return m_bandHeight[size_t(band)]; }
    int bandTop(Band band) const;
    int dividerHeight(int divider) const; // 0 to 2; 0 in label layouts
    int dividerTop(int divider) const;
    bool bandShown(Band band) const { return !m_labelLayout || band == Band::Footer; }
    // The band at a page position (dividers belong to no band).
    std::optional<Band> bandAt(QPoint pagePoint) const;

    // Sets band heights and the page width and height as a layout read gives
    // them; the footer's height is part of the page height. Then arranges.
    void setPage(int width, int height);
    void setBandHeight(Band band, int height);
    // Band arrangement: the footer fills the page below the third divider;
    // when no room is left the page grows so that the footer is 100 tall.
    void arrange();

    // A divider dragged so that its edge would lie at `edge` (page twips):
    // the band above it (or the page) takes the new size when the edge is in
    // range. Returns whether it was taken. The design is modified when a size
    // changed.
    bool dragDivider(Divider divider, int edge);

    // ---- grid ------------------------------------------------------------
    int gridStep() const { return m_gridStep; }
    // The grid box lost the focus: a valid text becomes the grid step; an
    // invalid one is refused (false) and the step stays.
    bool setGridText(const QString &text);
    bool snap() const { return m_snap; }
    void setSnap(bool on) { m_snap = on; }
    // Moves the element onto the grid by the remainders of x and y (its Left
    // and Top, or for a line Left − 100 and Top − 100).
    void snapTo(ElementId id, int x, int y);
    // The position snapping gives `position` when its coordinate is `coordinate`.
    static int snapped(int position, int coordinate, int step);

    // ---- elements --------------------------------------------------------
    bool exists(ElementId id) const;
    bool isVisible(ElementId id) const;
    QRect box(ElementId id) const;            // band twips
    Band bandOf(ElementId id) const;
    int counter(Kind kind) const { return m_counter[size_t(kind)]; }
    // The indices of a kind, ascending (hidden ones included).
    QList<int> indices(Kind kind) const;

    Layout::LayoutLabel *label(int index);    // also fields: field(index)
    Layout::LayoutLabel *field(int index);
    Layout::LayoutImage *image(int index);
    Layout::LayoutBarcode *barcode(int index);
    Layout::LayoutShape *shape(int index);
    Layout::LayoutLine *line(int index);
    const Layout::LayoutLabel *label(int index) const;
    const Layout::LayoutLabel *field(int index) const;
    const Layout::LayoutImage *image(int index) const;
    const Layout::LayoutBarcode *barcode(int index) const;
    const Layout::LayoutShape *shape(int index) const;
    const Layout::LayoutLine *line(int index) const;

    // The prototypes new elements are copied from.
    Layout::LayoutPrototypes &prototypes() { return m_proto; }

    // The sample code of the caller (pbProductCode): barcodes drawn outside
    // the head band take it, with the head band's symbology and data field.
    void setSampleCode(const QString &code) { m_sampleCode = code; }
    static QString defaultBarcodeCode();

    // ---- tools and creation ------------------------------------------------
    Tool tool() const { return m_tool; }
    void setTool(Tool tool) { m_tool = tool; }
    // The left button released after a drag from `press` to `last` on a band:
    // makes an element of the current tool's kind with its defaults, snaps it
    // when snap is on, selects it and sets the tool back to none. None when
    // no tool is chosen. An element drawn without a width or a height takes
    // its kind's size that way (sizeWithoutDrag), and a line made by a click
    // runs across from the point clicked. A text or data field made by a
    // click goes on fitting its caption as its text changes, until it is
    // resized, sized in the panel or another element is selected.
    std::optional<ElementId> createElement(Band band, QPoint press, QPoint last);
    // The text or data field that fits its caption as its text changes.
    std::optional<ElementId> fittingCaption() const { return m_fitting; }
    // The width new lines take (0 means 2).
    int defaultLineWidth() const { return m_defaultLineWidth; }
    void setDefaultLineWidth(int width) { m_defaultLineWidth = width; }
    int fieldCursor(Band band) const { return m_fieldCursor[size_t(band)]; }
    // The catalogue list of a band's data fields.
    const TemplateFieldList &bandFields(Band band) const { return fieldList(band); }

    // ---- selection ---------------------------------------------------------
    std::optional<ElementId> selected() const { return m_selected; }
    void select(ElementId id);
    // "Text_3", "Data Field_1", "Image_2", "Barcode_1", "Shape_4", "Line_2";
    // "Label" before anything was selected.
    QString kindCaption() const;

    // ---- changes the window makes ------------------------------------------
    // Moves an element's box to (left, top) in its band, snapping when snap is
    // on (lines by Left − 100, Top − 100), selects it.
    void moveElement(ElementId id, int left, int top);
    // Gives an element a new box (handle resizing), selects it.
    void resizeElement(ElementId id, const QRect &box);
    // A line end (handle 0 or 2) released at `point` (band twips): the line
    // box rule with the moved end and the other one.
    void dragLineEnd(int lineIndex, int handle, QPoint point);
    // The ghost line while an end is dragged: first and second end point.
    QLine lineEndGhost(int lineIndex, int handle, QPoint point) const;
    // A label's text (typed in place or in the caption box).
    void setLabelText(int index, const QString &text);
    // A data field takes entry `entry` (1 and up) of its band's catalogue
    // list; entry 0 ("<none>") empties its text, data source and format.
    void setFieldEntry(int index, int entry);
    // The entry of its band's catalogue list that prints what a data field
    // prints (TemplateFieldList::entryPrinting): by its field id, and among
    // entries of the same id by its caption, then its format. 0 for a field
    // without a field id, -1 when no entry prints it (or no such field).
    int fieldEntry(int index) const;

    // ---- formatting ----------------------------------------------------------
    // Each applies to the selected element when it is of the kind the command
    // is for, returns whether something changed, and marks the design
    // modified when it did.
    // Alignment of the selected label or data field: 0 left, 1 right, 2 centre.
    bool setAlignment(int alignment);
    // Border width (1 to 10) of the selected box.
    bool setBoxBorderWidth(int width);
    // Width (1 to 10) of new lines, and of the selected line.
    bool setLineWidth(int width);
    // Shape of the selected box: 0 rectangle, 4 rounded rectangle.
    bool setBoxShape(int shape);
    // Back colour of the selected label, data field or image; border colour of
    // the selected box; colour of the selected line.
    bool setColour(qint32 colour);
    // The colour the colour command starts from (none when it does not apply).
    std::optional<qint32> colour() const;
    // Box coordinates typed as texts (twips): applied only when all four are
    // numbers: left and top the smaller ends (0 when not above 0), width and
    // height up to the larger ends.
    bool setBoxCoordinates(int shapeIndex, const QString &x1, const QString &y1, const QString &x2,
                           const QString &y2);
    // Line end points typed as texts (twips inside the line's box): each one
    // that is a number is taken, the others stay.
    bool setLineCoordinates(int lineIndex, const QString &x1, const QString &y1, const QString &x2,
                            const QString &y2);
    // A picture of the given natural size (twips) chosen for an image: the box
    // takes the picture's proportions inside its size less 100 twips, and the
    // reference the file's path.
    bool fitPicture(int imageIndex, const QString &path, double pictureWidth, double pictureHeight);
    // Any other change of an element's attributes made through the pointers above.
    void touch() { m_modified = true; }

    // ---- property panel ----------------------------------------------------
    // What the four boxes show for the selected element ("10.00"), and their labels
    // ("Top", "Left", "Height", "Width"; for lines "Y1", "X1", "Y2", "X2").
    QString panelText(PanelBox box) const;
    QString panelLabel(PanelBox box) const;
    enum class PanelResult { NotANumber, Ignored, Applied };
    // A number box left with `text` (millimetres): NotANumber keeps the focus
    // in the box; Ignored changes nothing (negative, nothing selected, or a
    // line end that would give the box a negative size).
    PanelResult panelEdit(PanelBox box, const QString &text);

    // ---- edit commands -----------------------------------------------------
    void copy();
    void cut();
    void deleteSelected();
    bool canPaste() const;
    // Pastes the clipboard element: into `target` band at `point` (the band's
    // popup) or, without a target, at (0, 0) of the source's band. Returns the
    // new element.
    std::optional<ElementId> paste(std::optional<std::pair<Band, QPoint>> target = std::nullopt);

    // Removes every element (before a layout is read): counters back to 0
    // except the barcodes', no selection, empty clipboard.
    void clearDesign();

    // Clears the design and builds it from a layout read from a text or a
    // file: band heights, the page width from the head band and the page
    // height from the bands and dividers, and the elements numbered 1, 2, 3
    // ... per kind in their order in the layout (their indices there are not
    // used). The barcode counter only ever grows. The design is not marked
    // modified.
    void loadDesign(const Layout::LayoutDesign &design);

    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }

    // The design as the layout writer takes it: bands and the visible
    // elements, numbered by their indices.
    Layout::LayoutDesign design() const;

private:
    Layout::ElementBox *boxOf(ElementId id);
    const Layout::ElementBox *boxOf(ElementId id) const;
    ElementId newElement(Kind kind, Band band);
    void applyNextField(Layout::LayoutLabel &field, Band band);
    void applyBarcodeDefaults(Layout::LayoutBarcode &barcode, Band band) const;
    // Gives a fitting text or data field the width its text needs.
    void fitCaption(ElementId id);
    // The size (twips) a new element takes along an axis it was not drawn
    // along: a text or data field what its caption needs (captionSize), a
    // picture NewPictureSide square, a barcode its code's readable size
    // (readableBarcodeSize), a box the prototype's size.
    QSize sizeWithoutDrag(ElementId id) const;
    // The length of a line made by a click: the prototype's segment.
    int clickedLineLength() const;
    const TemplateFieldList &fieldList(Band band) const;

    const TemplateFieldCatalogue *m_catalogue;
    QString m_kind;
    bool m_labelLayout = false;
    int m_pageWidth = 8652;
    int m_pageHeight = 5004;
    std::array<int, 4> m_bandHeight = {972, 576, 612, 2532};

    Layout::LayoutPrototypes m_proto;
    QMap<int, Layout::LayoutLabel> m_labels;
    QMap<int, Layout::LayoutLabel> m_fields;
    QMap<int, Layout::LayoutImage> m_images;
    QMap<int, Layout::LayoutBarcode> m_barcodes;
    QMap<int, Layout::LayoutShape> m_shapes;
    QMap<int, Layout::LayoutLine> m_lines;
    std::array<int, KindCount> m_counter = {};
    std::array<int, 4> m_fieldCursor = {};

    Tool m_tool = Tool::None;
    std::optional<ElementId> m_selected;
    std::optional<ElementId> m_clipboard;
    std::optional<ElementId> m_fitting;
    int m_gridStep = DefaultGridStep;
    bool m_snap = false;
    bool m_modified = false;
    int m_defaultLineWidth = 0;
    QString m_sampleCode;
};

}
