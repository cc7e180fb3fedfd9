#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

// The page model of a preview: every rendered document becomes page elements
// (texts, lines and rectangles, pictures, barcodes), each tagged with the page
// it belongs to, appended to four lists. Painting, printing and the exports
// only read these lists. A model of many pages may instead keep a page source
// that lays the elements of one page out when that page is read (see
// PageSource and PageLists::ElementsOf).
//
// Coordinates: twips at 100 % zoom from the top-left corner of the printable
// area, x to the right, y downwards, margins included. Font sizes in points.
// Colours are colour numbers (red in the low byte; negative values name system
// colours). Flags are booleans here (the stored form wrote 0 and -1).
//
// Pages are numbered from 1 and run on across every document of one preview
// run. Index 0 of every list holds an empty record (page 0) that is never
// painted, printed or exported; real elements start at index 1. Lists only
// grow at their end: the order of appending is the order of painting.
namespace Rendering {

// One line of text or one text box.
struct PageText
{
    QString FontName;      // blanks around it are ignored when painting
    float Left = 0;        // left edge of the box
    float Top = 0;         // top of the box; the first line starts here
    float FontSize = 0;    // points at 100 %
    bool Underline = false;
    bool Bold = false;
    bool Strikethrough = false;
    bool Italic = false;
    qint16 Alignment = 0;  // 0 left, 1 right, 2 centre within Left .. Left + Width
    qint32 ForeColor = 0;
    QString Text;          // one line; blanks around it are ignored when painting
    qint32 Page = 0;
    float Width = 0;       // box width (alignment, wrapping, back box)
    float Height = 0;      // box height (back box)
    qint32 BackColor = 0;  // a box is painted only when > 0 and not 0xFFFFFF
    qint32 Charset = 0;
};

// A picture scaled into a box. The picture itself is held by Holder (shared:
// the same logo picture may stand on many pages); an empty or null Holder
// paints nothing.
struct PagePicture
{
    float Left = 0;
    float Top = 0;
    std::shared_ptr<const QImage> Holder;
    float Width = 0;
    float Height = 0;
    qint32 Page = 0;
    QString FilePath;      // the file the picture came from; empty for stored pictures and the logo
};

// A line or a rectangle.
struct PageShape
{
    enum Kinds : qint16 { Line = 0, Rectangle = 1, RoundedRectangle = 2 };

    float X1 = 0, Y1 = 0;  // first point (rectangles: top-left corner)
    float X2 = 0, Y2 = 0;  // second point (rectangles: bottom-right corner)
    float LineWidth = 0;   // pixels at 100 %: painted as Int(LineWidth × zoom), at least 1
    qint32 Page = 0;
    qint32 Color = 0;
    qint16 Kind = Line;    // 2: rounded corners of radius height / 8; other values draw nothing
};

// A barcode with its optional human-readable text. The first four fields are
// Top, Left, Height, Width, in that order.
struct PageBarcode
{
    float Top = 0;
    float Left = 0;
    float Height = 0;
    float Width = 0;
    qint32 ForeColor = 0;  // colour of the text (bars are black on white)
    QString FontName;
    float FontSize = 0;
    bool Underline = false;
    bool Bold = false;
    bool Strikethrough = false;
    bool Italic = false;
    QString Symbology;     // as the layout writes it: EAN13, Code128, Code39s ...
    QString CaptionFlag;   // "R1": no human-readable text
    qint32 Direction = 50; // 50 vertical bars; any other value horizontal bars
    QString Data;          // the code to encode
    qint32 Page = 0;
    qint32 Charset = 0;
};

}

// The records hold only implicitly shared texts and a shared pointer: a list
// that grows moves them as bytes instead of copying them one by one.
Q_DECLARE_TYPEINFO(Rendering::PageText, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(Rendering::PagePicture, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(Rendering::PageShape, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(Rendering::PageBarcode, Q_RELOCATABLE_TYPE);

namespace Rendering {

struct PageLists;

// Lays out the elements of one page when it is read. A model whose pages are
// many (a long report) keeps, per page, only what it needs to lay that page
// out again, so its memory does not grow with every text of every page.
class PageSource
{
public:
    virtual ~PageSource() = default;
    // Appends the elements of page p (1 .. the page count) to out, in the
    // order they are painted, each tagged with Page p.
    virtual void LayOutPage(qint32 p, PageLists &out) const = 0;
};

// The four lists, each starting with its empty record at index 0.
struct PageLists
{
    PageLists() { Clear(); }

    QList<PageText> PageTexts;
    QList<PagePicture> PagePictures;
    QList<PageShape> PageShapes;
    QList<PageBarcode> PageBarcodes;
    // When set, the pages' elements are not in the lists: the source lays out
    // each page when it is read (ElementsOf).
    std::shared_ptr<const PageSource> Source;

    // Cuts every list back to its empty record and drops the source.
    void Clear()
    {
        PageTexts = {PageText()};
        PagePictures = {PagePicture()};
        PageShapes = {PageShape()};
        PageBarcodes = {PageBarcode()};
        Source.reset();
    }

    // The lists that hold the elements of page p: these lists themselves, or,
    // with a source, scratch cleared and filled with page p alone.
    const PageLists &ElementsOf(qint32 p, PageLists &scratch) const
    {
        if (!Source)
            return *this;
        scratch.Clear();
        if (p >= 1)
            Source->LayOutPage(p, scratch);
        return scratch;
    }

    // The indexes of the records of page p in list order (never index 0, so
    // page 0 yields nothing). Readers take the lists in the order texts,
    // shapes, pictures, barcodes.
    template <typename Record>
    static QList<qsizetype> OnPage(const QList<Record> &list, qint32 p)
    {
        QList<qsizetype> out;
        if (p < 1)
            return out;
        for (qsizetype i = 1; i < list.size(); ++i)
            if (list[i].Page == p)
                out.append(i);
        return out;
    }
};

// The records of every page of one list, found in one pass: reading all
// pages in turn (printing, the PDF export) stays linear in the number of
// records, where asking OnPage page by page reads the whole list each time.
// Records of a page keep their list order; records outside 1 .. pageCount are
// left out.
template <typename Record>
class PageIndex
{
public:
    PageIndex(const QList<Record> &list, qint32 pageCount)
        : m_start(size_t(std::max<qint32>(pageCount, 0)) + 2, 0)
    {
        const auto inRange = [pageCount](qint32 p) { return p >= 1 && p <= pageCount; };
        for (qsizetype i = 1; i < list.size(); ++i)
            if (inRange(list[i].Page))
                ++m_start[size_t(list[i].Page) + 1];
        for (size_t p = 1; p < m_start.size(); ++p)
            m_start[p] += m_start[p - 1];
        m_items.resize(m_start.back());
        std::vector<size_t> next(m_start.begin(), m_start.end() - 1);
        for (qsizetype i = 1; i < list.size(); ++i)
            if (inRange(list[i].Page))
                m_items[next[size_t(list[i].Page)]++] = i;
    }

    std::span<const qsizetype> onPage(qint32 p) const
    {
        if (p < 1 || size_t(p) + 1 >= m_start.size())
            return {};
        return {m_items.data() + m_start[size_t(p)], m_start[size_t(p) + 1] - m_start[size_t(p)]};
    }

private:
    std::vector<size_t> m_start; // m_start[p] .. m_start[p + 1]: the records of page p
    std::vector<qsizetype> m_items;
};

// The page indexes of the four lists.
struct PageIndexes
{
    PageIndexes(const PageLists &lists, qint32 pageCount)
        : texts(lists.PageTexts, pageCount)
        , pictures(lists.PagePictures, pageCount)
        , shapes(lists.PageShapes, pageCount)
        , barcodes(lists.PageBarcodes, pageCount)
    {
    }
    PageIndex<PageText> texts;
    PageIndex<PagePicture> pictures;
    PageIndex<PageShape> shapes;
    PageIndex<PageBarcode> barcodes;
};

// The state that the band renderers share while a preview renders, and that
// painting, navigation and the exports read afterwards.
struct PageState
{
    qint32 PageCount = 0;      // highest page used so far: the number of pages
    qint32 CurrentPage = 1;    // the page on display
    float ZoomFactor = 1;
    qint32 PageWidth = 0;      // printable width and height, twips
    qint32 PageHeight = 0;
    qint32 TopMargin = 700;
    qint32 LeftMargin = 700;
    qint32 BottomMargin = 700;
    qint32 DocPage = 0;        // page on which the document being rendered starts
    qint32 DocPageNo = 0;      // ordinal of the page within that document
    QString DocNumberText;     // number of the document being rendered
    qint32 YCursor = 0;        // y at which the next band continues
    qint32 HeadHeight = 0;
    qint32 ItemHeadHeight = 0;
    qint32 ItemHeight = 0;
    qint32 FooterHeight = 0;
    qint32 HeadWidth = 0;      // positions continuation labels
    float LabelCursorX = 0;    // place of the next label on a label sheet
    float LabelCursorY = 0;
    double TotalWeight = 0;    // sums over the document's lines (prefixes w and q)
    double TotalQuantity = 0;
    double BalanceFrom = 0;    // balances of a customer statement
    double BalanceTo = 0;
    double BalanceDue = 0;
    float StatementY = 0;      // y cursor of the statement routines

    // PageHeight − BottomMargin: an element reaching it moves on.
    qint32 PageBottom() const { return PageHeight - BottomMargin; }
};

// "# <number>   Page <n>": the label of every page after a document's first.
PageText ContinuationLabel(const PageState &state, qint32 page);

// Opens page p for an element placed on it: when p is above PageCount,
// DocPageNo rises by one and PageCount becomes p. True when the caller must
// append the continuation label of p after the element (DocPageNo is then
// above 1).
bool OpenPage(PageState &state, qint32 p);

}
