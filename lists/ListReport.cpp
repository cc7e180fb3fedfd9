/*
 * Builds the printed list as a value and then turns that value into page elements. designFor
 * starts from one base layout and edits its controls by name for the kind of document, and
 * fieldsRead lists the columns the visible controls need. layOut resolves those columns to
 * indexes, adds up the sums, and places the bands page by page through Placer, with formatValue
 * making the text of each cell. Control names tie the steps together: the edits and the sums are
 * both looked up by them.
 */
#include "lists/ListReport.h"

#include "core/DocumentKind.h"
#include "core/Money.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

namespace ListReport {

namespace {

const QString kFont = QStringLiteral("Arial");
constexpr float kTitleSize = 14;
constexpr float kTextSize = 8;

// The base of the other builders: field and line start from it and then change the kind, so name,
// place and size are set in one spot.
Control label(const QString &name, const QString &text, int left, int top, int width, int height, int alignment = 0)
{
    Control c;
    c.name = name;
    c.kind = ControlKind::Label;
    c.text = text;
    c.left = left;
    c.top = top;
    c.width = width;
    c.height = height;
    c.alignment = alignment;
    return c;
}

// The text stays empty, because what is printed comes from the column or from the sum at layout.
Control field(const QString &name, ControlKind kind, const QString &column, int left, int top, int width, int height,
              int alignment, const QString &format)
{
    Control c = label(name, {}, left, top, width, height, alignment);
    c.kind = kind;
    c.field = column;
    c.format = format;
    return c;
}

// Placer draws from the top left corner to that corner plus width and height, so a width of 0
// gives a vertical rule. Line3 at 1620, 255 with height 495 runs from 255 down to 750.
Control line(const QString &name, int left, int top, int width, int height)
{
    Control c = label(name, {}, left, top, width, height);
    c.kind = ControlKind::Line;
    return c;
}

// designFor changes these controls by name, so renaming one here means renaming it there too.
Design baseDesign(const QString &title)
{
    Design d;
    d.reportHeader = {QStringLiteral("Section4"), 840, {label(QStringLiteral("Label1"), title, 300, 270, 7905, 450, 2)}};

    Control frame = label(QStringLiteral("Shape1"), {}, 15, 255, 9555, 495);
    frame.kind = ControlKind::Frame;
    // Carries no text of its own; Placer writes the number of the page being placed.
    Control pageNumber = label(QStringLiteral("Label3"), {}, 7830, 15, 585, 240, 2);
    pageNumber.kind = ControlKind::PageNumber;
    d.pageHeader = {QStringLiteral("Section2"),
                    780,
                    {frame,
                     label(QStringLiteral("lblInvNomer"), QStringLiteral("Number."), 84, 375, 1446, 240, 2),
                     label(QStringLiteral("lblDate"), QStringLiteral("Date"), 1692, 375, 1104, 240, 2),
                     label(QStringLiteral("lblCustomer"), QStringLiteral("Customer"), 2988, 372, 3768, 240, 2),
                     label(QStringLiteral("lblTotal"), QStringLiteral("Total"), 6960, 375, 1068, 255, 2),
                     label(QStringLiteral("lblBalanceDue"), QStringLiteral("Balance Due"), 8148, 375, 1347, 240, 2),
                     label(QStringLiteral("Label2"), QStringLiteral("Page"), 6945, 0, 735, 240),
                     pageNumber,
                     line(QStringLiteral("Line3"), 1620, 255, 0, 495),
                     line(QStringLiteral("Line1"), 2865, 270, 0, 495),
                     line(QStringLiteral("Line6"), 6885, 255, 0, 495),
                     line(QStringLiteral("Line2"), 8085, 255, 0, 495)}};

    const QString amount = QStringLiteral("0.00");
    // The fields keep between the vertical rules of the page header: txtInvNomer ends at 150 +
    // 1410 = 1560, before Line3 at 1620, and txtDate at 1650 + 1170 = 2820, before Line1 at 2865.
    d.detail = {QStringLiteral("Section1"),
                240,
                {field(QStringLiteral("txtInvNomer"), ControlKind::Field, QStringLiteral("InvNomer"), 150, 0, 1410, 240, 0, {}),
                 field(QStringLiteral("txtDate"), ControlKind::Field, QStringLiteral("Date"), 1650, 0, 1170, 240, 0,
                       QStringLiteral("MM.dd.yy")),
                 field(QStringLiteral("txtCompanyName"), ControlKind::Field, QStringLiteral("FullName"), 2940, 0, 3900, 240, 0, {}),
                 field(QStringLiteral("txtTotal"), ControlKind::Field, QStringLiteral("Total"), 6900, 0, 1185, 240, 1, amount),
                 field(QStringLiteral("txtBalanceDue"), ControlKind::Field, QStringLiteral("BalanceDue"), 8160, 0, 1344, 240, 1,
                       amount)}};
    d.pageFooter = {QStringLiteral("Section3"), 105, {line(QStringLiteral("Line4"), 30, 60, 9495, 0)}};
    // SumReport2 ends at 6765 + 1320 = 8085, the right edge of txtTotal (6900 + 1185), so the
    // right-aligned total stands under its column.
    d.reportFooter = {QStringLiteral("Section5"),
                      405,
                      {line(QStringLiteral("Line5"), 30, 30, 9495, 0),
                       label(QStringLiteral("Label4"), QStringLiteral("Total:"), 2910, 90, 1020, 240),
                       field(QStringLiteral("SumReport2"), ControlKind::Sum, QStringLiteral("Total"), 6765, 90, 1320, 240, 1, amount),
                       field(QStringLiteral("SumReport"), ControlKind::Sum, QStringLiteral("BalanceDue"), 8190, 90, 1374, 240, 1,
                             amount)}};
    return d;
}

} // namespace

// Searches the bands from top to bottom and returns the first match. The pointer leads into the
// design's own control list, so it holds only as long as the design lives and that list is not
// changed in length.
Control *Design::control(const QString &name)
{
    for (Band *b : {&reportHeader, &pageHeader, &detail, &pageFooter, &reportFooter})
        for (Control &c : b->controls)
            if (c.name == name)
                return &c;
    return nullptr;
}

const Control *Design::control(const QString &name) const
{
    return const_cast<Design *>(this)->control(name);
}

// Later branches rely on what baseDesign set: a control that a branch does not mention keeps its
// caption, column, place and format.
Design designFor(const QString &regim, const QString &title)
{
    Design d = baseDesign(title);
    // A name that yields no kind leaves this empty. An empty optional equals none of the kinds
    // below, so the base design is returned unchanged.
    const std::optional<DocumentKind> documentKind = documentKindFromName(regim);
    // The result is used without a test, so the names passed to these helpers must be spelled
    // exactly as in baseDesign.
    const auto set = [&d](const char *name) { return d.control(QString::fromLatin1(name)); };
    const auto caption = [&](const char *name, const char *text) { set(name)->text = QString::fromLatin1(text); };
    const auto column = [&](const char *name, const char *col) { set(name)->field = QString::fromLatin1(col); };
    const auto hide = [&](const char *name) { set(name)->visible = false; };

    // With the last column and its sum hidden, fieldsRead leaves BalanceDue out, and the rows may
    // lack that column.
    if (documentKind == DocumentKind::SaleReceipt || documentKind == DocumentKind::Estimate) {
        caption("lblBalanceDue", "");
        caption("lblInvNomer", "Number");
        column("txtBalanceDue", "Total");
        hide("txtBalanceDue");
        column("SumReport", "Total");
        hide("SumReport");
    } else if (documentKind == DocumentKind::CustomerRMA) {
        column("txtDate", "IssuedDate");
        caption("lblTotal", "RMA group");
        // KeyCode is shown as text, so the amount format and the right alignment go. With "0.00"
        // left in place, a code that reads as a number would be printed as an amount.
        column("txtTotal", "KeyCode");
        set("txtTotal")->format.clear();
        set("txtTotal")->alignment = 0;
        caption("lblBalanceDue", "Status");
        column("txtBalanceDue", "StatusName");
        set("txtBalanceDue")->format.clear();
        set("txtBalanceDue")->alignment = 0;
        // No column of this list is an amount. Hidden sums are neither asked for by fieldsRead nor
        // added up by layOut.
        column("SumReport", "Customer");
        column("SumReport2", "Customer");
        hide("SumReport");
        hide("SumReport2");
        hide("Label4");
    } else if (documentKind == DocumentKind::WorkOrder) {
        caption("lblCustomer", "Inventory Assembly");
        caption("lblBalanceDue", "Amount");
        caption("lblInvNomer", "Number");
        // The format "0.00" stays, so the quantities and their sum print with two decimals. The
        // last column still reads BalanceDue under its new caption, and the rows must have it.
        column("txtTotal", "ToDayReceiv");
        column("txtCompanyName", "ProductCode");
        column("SumReport2", "ToDayReceiv");
    } else if (documentKind == DocumentKind::Transfer) {
        caption("lblCustomer", "From Location");
        set("lblCustomer")->width = 2590;
        column("txtCompanyName", "Source");
        set("txtCompanyName")->width = 2590;
        // The two locations share the room of the customer and total columns. Source ends at 2940
        // + 2590 = 5530, Destination runs from 5580 to 8080, short of Line2 at 8085, and Line6
        // moves to 5580 to part them.
        Control *to = set("txtTotal");
        to->field = QStringLiteral("Destination");
        to->left = 5580;
        to->width = 2500;
        to->format.clear();
        to->alignment = 0;
        set("Line6")->left = 5580;
        caption("lblTotal", "To Location");
        set("lblTotal")->width = 2500;
        set("lblTotal")->left = 5600;
        caption("lblBalanceDue", "Total");
        column("txtBalanceDue", "Total");
        column("SumReport", "Total");
        // The total column now holds a location, so only the sum under the last column is printed.
        hide("SumReport2");
    } else if (documentKind == DocumentKind::Adjustment) {
        caption("lblCustomer", "Location");
        caption("lblBalanceDue", "");
        column("txtCompanyName", "Location");
        column("txtBalanceDue", "Total");
        hide("txtBalanceDue");
        column("SumReport", "Total");
        hide("SumReport");
    } else if (documentKind == DocumentKind::POrder) {
        caption("lblCustomer", "Vendor");
        column("txtCompanyName", "VendorName");
    } else if (documentKind == DocumentKind::Receiver) {
        // Only the caption differs; the name is still read from FullName, unlike the purchase
        // orders above.
        caption("lblCustomer", "Vendor");
    } else if (documentKind == DocumentKind::Payment || documentKind == DocumentKind::PaymentVen) {
        if (documentKind == DocumentKind::PaymentVen)
            caption("lblCustomer", "Vendor");
        caption("lblTotal", "Total");
        caption("lblBalanceDue", "Group");
        // A code again, so the format and alignment are reset, and the sum beneath it is hidden.
        column("txtBalanceDue", "KeyCode");
        set("txtBalanceDue")->format.clear();
        set("txtBalanceDue")->alignment = 0;
        column("SumReport", "Total");
        hide("SumReport");
    }
    return d;
}

// Each column comes once, in order of first use: the base design gives InvNomer, Date, FullName,
// Total, BalanceDue, and its sums add nothing new. Hidden controls are passed over, so they may
// name a column the rows do not have.
QStringList fieldsRead(const Design &design)
{
    QStringList out;
    for (const Band *b : design.bands())
        for (const Control &c : b->controls)
            if (c.visible && (c.kind == ControlKind::Field || c.kind == ControlKind::Sum) && !out.contains(c.field))
                out << c.field;
    return out;
}

QString formatValue(const QVariant &value, const QString &format)
{
    // A null cell prints as nothing rather than as 0.00.
    if (value.isNull())
        return {};
    // The number is written in the default locale. A value that is no number falls back to its own
    // text instead of turning into zero.
    if (format == QLatin1String("0.00")) {
        bool ok = false;
        const double v = value.toDouble(&ok);
        return ok ? Money::text(Money::roundHalfAway(v, 2), 2, QLocale(), false) : value.toString();
    }
    // Dates may arrive as date and time, as a date or as text. Of text only the first ten
    // characters are parsed, so "2024-03-05 10:30:00" gives 03.05.24; what does not parse is shown
    // as it came.
    if (format == QLatin1String("MM.dd.yy")) {
        QDate date;
        if (value.metaType().id() == QMetaType::QDateTime)
            date = value.toDateTime().date();
        else if (value.metaType().id() == QMetaType::QDate)
            date = value.toDate();
        else
            date = QDate::fromString(value.toString().left(10), Qt::ISODate);
        return date.isValid() ? date.toString(QStringLiteral("MM.dd.yy")) : value.toString();
    }
    return value.toString();
}

namespace {

// Places the visible controls of a band at y on a page.
class Placer
{
public:
    // Only references are kept, so the lists and the page state must outlive the placer.
    Placer(Rendering::PageLists &lists, const Rendering::PageState &state)
        : m_lists(lists)
        , m_state(state)
    {
    }

    // The caller supplies textOf, which is how one routine serves fixed captions, row values and
    // sums alike. Lines, frames and page numbers never ask it.
    void place(const Band &band, int y, qint32 page, const std::function<QString(const Control &)> &textOf)
    {
        for (const Control &c : band.controls) {
            // Skipping comes before textOf is called, so no value is looked up for a hidden
            // control whose column layOut did not index.
            if (!c.visible)
                continue;
            const float x = float(m_state.LeftMargin + c.left);
            const float top = float(y + c.top);
            switch (c.kind) {
            case ControlKind::Line: {
                Rendering::PageShape s;
                s.X1 = x;
                s.Y1 = top;
                s.X2 = x + float(c.width);
                s.Y2 = top + float(c.height);
                s.LineWidth = 1;
                s.Page = page;
                m_lists.PageShapes.append(s);
                break;
            }
            case ControlKind::Frame: {
                Rendering::PageShape s;
                s.Kind = Rendering::PageShape::Rectangle;
                s.X1 = x;
                s.Y1 = top;
                s.X2 = x + float(c.width);
                s.Y2 = top + float(c.height);
                s.LineWidth = 1;
                s.Page = page;
                m_lists.PageShapes.append(s);
                break;
            }
            default: {
                Rendering::PageText t;
                t.FontName = kFont;
                // The band's name picks the look: the title in Section4 is larger, and the rows in
                // Section1 are the only text not in bold.
                t.FontSize = band.name == QLatin1String("Section4") ? kTitleSize : kTextSize;
                t.Bold = band.name != QLatin1String("Section1");
                t.Left = x;
                t.Top = top;
                t.Width = float(c.width);
                t.Height = float(c.height);
                t.Alignment = qint16(c.alignment);
                t.Page = page;
                t.Text = c.kind == ControlKind::PageNumber ? QString::number(page) : textOf(c);
                // Blank captions and null cells leave no element on the page.
                if (!t.Text.isEmpty())
                    m_lists.PageTexts.append(t);
            }
            }
        }
    }

private:
    Rendering::PageLists &m_lists;
    const Rendering::PageState &m_state;
};

} // namespace

bool layOut(const Design &design, const ado::RecordsetPtr &rows, Rendering::PageLists &lists,
            Rendering::PageState &state, QString *why)
{
    // Cleared before the checks, so a call that fails leaves no pages of an earlier report behind.
    lists.Clear();
    state.PageCount = 0;
    state.CurrentPage = 1;
    // A missing recordset is refused, but one without rows is not: it gives a page with the
    // headers and sums of zero.
    if (!rows) {
        if (why)
            *why = QStringLiteral("The list holds no rows to print.");
        return false;
    }
    // The count and the sums below cover fetched rows only, so fetching has to be finished first.
    while (rows->isFetching())
        rows->fetchMore(100000);

    // Every column the design shows must be there.
    QHash<QString, int> index;
    for (const QString &f : fieldsRead(design)) {
        const int i = rows->fieldIndex(f);
        if (i < 0) {
            if (why)
                *why = QStringLiteral("The list has no column %1 for the report.").arg(f);
            return false;
        }
        index.insert(f, i);
    }

    const qsizetype count = rows->fetchedCount();
    QHash<QString, double> sums;
    for (const Band *b : design.bands())
        for (const Control &c : b->controls)
            if (c.kind == ControlKind::Sum && c.visible) {
                // Each amount is rounded before it is added, so the sum agrees with the printed
                // lines: three rows of 0.004 print as 0.00 and add up to 0.00, not 0.01. Rounding
                // the result again drops the binary remainder of the additions.
                double sum = 0;
                const int col = index.value(c.field);
                for (qsizetype r = 0; r < count; ++r)
                    sum += Money::roundHalfAway(rows->valueAt(r, col).toDouble(), 2);
                sums.insert(c.name, Money::roundHalfAway(sum, 2));
            }

    // Five texts a row and the bands' own: room for them at once.
    lists.PageTexts.reserve(1 + count * qsizetype(design.detail.controls.size()) + 64);
    Placer placer(lists, state);
    const auto labels = [](const Control &c) { return c.text; };
    // Rows and sums must end above this line, which is the same on every page.
    const int footerTop = state.PageBottom() - design.pageFooter.height;
    qint32 page = 0;
    int y = 0;
    // The title takes room on page 1 only: rows start 840 + 780 = 1620 below the top margin there
    // and 780 below it on later pages.
    const auto newPage = [&] {
        ++page;
        y = state.TopMargin;
        if (page == 1) {
            placer.place(design.reportHeader, y, page, labels);
            y += design.reportHeader.height;
        }
        placer.place(design.pageHeader, y, page, labels);
        y += design.pageHeader.height;
    };
    const auto endPage = [&] { placer.place(design.pageFooter, footerTop, page, labels); };

    newPage();
    for (qsizetype r = 0; r < count; ++r) {
        // The second condition keeps a row on a page that has no row yet, even if it does not fit.
        // On paper too short for one row, each later page still takes a row instead of staying
        // bare.
        if (y + design.detail.height > footerTop && y > state.TopMargin + design.pageHeader.height) {
            endPage();
            newPage();
        }
        placer.place(design.detail, y, page, [&](const Control &c) {
            return c.kind == ControlKind::Label ? c.text : formatValue(rows->valueAt(r, index.value(c.field)), c.format);
        });
        y += design.detail.height;
    }
    // The sums are kept in one piece: if the band does not fit, it moves to a new page under fresh
    // column captions.
    if (y + design.reportFooter.height > footerTop) {
        endPage();
        newPage();
    }
    placer.place(design.reportFooter, y, page, [&](const Control &c) {
        return c.kind == ControlKind::Sum ? formatValue(sums.value(c.name), c.format) : c.text;
    });
    // Closes the last page, which neither the loop nor the check above has done.
    endPage();
    state.PageCount = page;
    return true;
}

}
