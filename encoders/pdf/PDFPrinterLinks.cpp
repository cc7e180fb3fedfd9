// The PDF writer: link annotations and the document outline.
#include "encoders/pdf/PDFPrinter.h"

#include "encoders/pdf/PdfPrinterInternal.h"

#include <cmath>

using namespace PdfPrinterInternal;

// ---------------------------------------------------------------------------
// Links (12.5.6.5, URI actions 12.6.4.7)

void PDFPrinter::PDFLink(double x, double y, const QString &str_Text, const QString &str_Link)
{
    // The text is both drawn and measured. If str_Link is empty, makeLink uses the text itself as
    // the target.
    makeLink(LinkKind::Direct, x, y, str_Text, str_Link, 0);
}

void PDFPrinter::makeLink(LinkKind kind, double x, double y, const QString &text, const QString &target,
                          double boxWidth, double boxHeight)
{
    m_content.line("%DEBUT_LINK/%");
    // writeText underlines when this flag is set, and clears it afterwards.
    m_underline = true;
    const QByteArray savedColor = m_textColor;
    double width = 0;
    // Only a direct link fills this in. For the other kinds writeText gets an empty string, while
    // text carries the target.
    QString written;
    switch (kind) {
    case LinkKind::Picture:
        m_textColor = "0.000 0.000 1.000 rg";
        width = std::trunc(boxWidth);
        break;
    case LinkKind::Rectangle:
        width = boxWidth;
        break;
    case LinkKind::Ellipse:
        width = std::trunc(PDFGetStringWidth(QStringLiteral("LINK"), QString(), m_fontSize));
        break;
    case LinkKind::Cell:
        width = boxWidth;
        break;
    case LinkKind::Direct:
        width = std::trunc(PDFGetStringWidth(text, QString(), m_fontSize));
        written = text;
        break;
    }
    writeText(written, x, y, 0, 0, m_wordSpacing);
    m_textColor = savedColor;
    // Read after writeText on purpose: that call turns a font size of 0 into 10, which would
    // otherwise give a box without height.
    const double height = kind == LinkKind::Picture ? std::trunc(boxHeight) : m_fontSize;
    m_underline = false;
    const QString goal = target.isEmpty() ? text : target;
    // A link with no target has nothing to open: no annotation is made.
    if (!goal.isEmpty()) {
        // Pages are indexed by their number itself, so page 3 needs a list of at least 4 entries.
        if (size_t(m_pageNumber) >= m_pages.size())
            m_pages.resize(size_t(m_pageNumber) + 1);
        m_pages[size_t(m_pageNumber)].links.push_back(
            {x * m_k, pageHeight() - y * m_k, width * m_k, height * m_k, goal});
    }
    m_content.line("%FIN_LINK/%");
}


// ---------------------------------------------------------------------------
// Outlines (12.3.3)

QVariant PDFPrinter::PDFSetBookmark(const QString &str_Text, int iLevel, double y)
{
    Bookmark b;
    b.title = str_Text;
    b.level = iLevel;
    // Exactly -1 stands for the current position; 0 is a real height. The level is stored
    // unchecked and corrected in writeOutlines.
    b.y = y == -1 ? m_y : y;
    b.page = m_pageNumber;
    m_bookmarks.push_back(b);
    return QVariant();
}

void PDFPrinter::writeOutlines(int q)
{
    const int m = int(m_bookmarks.size());
    for (Bookmark &b : m_bookmarks)
        b.parent = b.prev = b.next = b.first = b.last = -1;
    // One pass in list order with the latest bookmark of each level. A level
    // deeper than one below the previous bookmark is taken as one below it,
    // so that every bookmark has a parent.
    std::vector<int> latest;
    int previousLevel = 0;
    int lastTop = 0;
    // Levels 0, 1, 1, 0 show the result: bookmark 0 gets first 1 and last 2, bookmarks 1 and 2 are
    // linked to each other, and 0 and 3 are neighbours at the top.
    for (int i = 0; i < m; ++i) {
        Bookmark &b = m_bookmarks[size_t(i)];
        int l = qMax(0, b.level);
        if (i == 0)
            l = 0;
        else if (l > previousLevel + 1)
            l = previousLevel + 1;
        if (l > 0) {
            const int parent = latest[size_t(l - 1)];
            b.parent = parent;
            m_bookmarks[size_t(parent)].last = i;
            if (l > previousLevel)
                m_bookmarks[size_t(parent)].first = i;
        } else {
            // The root is written after the m bookmarks, so index m leads to its object number, q
            // + m.
            b.parent = m;
            lastTop = i;
        }
        // At the same or a shallower level, latest[l] is the previous sibling. One level deeper
        // there is none yet, and the bookmark becomes its parent's first child.
        if (l <= previousLevel && i > 0) {
            const int p = latest[size_t(l)];
            m_bookmarks[size_t(p)].next = i;
            b.prev = p;
        }
        // Cutting the list drops deeper entries, so a later child cannot be tied to a branch
        // already left.
        latest.resize(size_t(l) + 1);
        latest[size_t(l)] = i;
        previousLevel = l;
    }
    QByteArray &t = m_file.text();
    // Relies on the page objects being numbered in one run just before q: with q 20 and 5 pages,
    // page 1 is object 15 and page 3 is object 17.
    const int firstPage = q - m_pageNumber;
    for (int i = 0; i < m; ++i) {
        const Bookmark &b = m_bookmarks[size_t(i)];
        // The first object begun here must receive number q, since all references are computed
        // from it.
        m_file.beginObject();
        line(t, "<</Title " + PdfFormat::textString(b.title));
        line(t, "/Parent " + ref(q + b.parent));
        if (b.prev >= 0) line(t, "/Prev " + ref(q + b.prev));
        if (b.next >= 0) line(t, "/Next " + ref(q + b.next));
        if (b.first >= 0) line(t, "/First " + ref(q + b.first));
        if (b.last >= 0) line(t, "/Last " + ref(q + b.last));
        const int page = qBound(1, b.page, m_pageNumber);
        line(t, "/Dest [" + ref(firstPage + page - 1) + " /XYZ 0 " + num2(slot(page).height - b.y * m_k) + " null]");
        line(t, "/Count 0>>");
        line(t, "endobj");
    }
    m_file.beginObject();
    // Needs at least one bookmark; with none, q would be this object's own number.
    line(t, "<</Type /Outlines /First " + ref(q));
    line(t, "/Last " + ref(q + lastTop) + ">>");
    line(t, "endobj");
}
