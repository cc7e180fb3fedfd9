/*
 * Describes a report page as a hash of named controls in twips, then fits the chosen columns onto
 * it. design() creates the named controls for the flat or the grouped layout; placeReport starts
 * from a fresh copy and changes it through ReportPlacement. The order of steps matters: a column
 * takes its left edge from the one before it, a total copies the geometry of its column, the rules
 * need the last column, and the controls left over are hidden at the end.
 */
#include "reports/ReportLayout.h"

#include "core/Module1.h"

namespace Reports {

namespace {

// Data member given to the column text boxes and sums of a grouped layout; in a flat layout it
// stays empty.
const QString Child = QStringLiteral("Child");

QString num(int n)
{
    return QString::number(n);
}

// Sets only what the designs vary; alignment, font, format and data binding keep the defaults of
// LayoutControl until the caller or the placing fills them.
LayoutControl control(LayoutControl::Kind kind, const QString &section, double left, double top, double width,
                      double height, bool visible = true, const QString &caption = {})
{
    LayoutControl c;
    c.kind = kind;
    c.section = section;
    c.left = left;
    c.top = top;
    c.width = width;
    c.height = height;
    c.visible = visible;
    c.caption = caption;
    return c;
}

// The controls both layouts share; g picks the grouped layout's design values.
ReportLayout design(bool g)
{
    const ReportFonts f = ReportFonts::design();
    ReportLayout l;
    l.grouped = g;
    l.sections = {{QStringLiteral("Section4"), g ? 825 : 795},
                  {QStringLiteral("PageHeader"), 789},
                  {QStringLiteral("Detail"), 291},
                  {QStringLiteral("Section3"), g ? 30 : 135},
                  {QStringLiteral("ReportFooter"), g ? 882 : 885}};
    // Only the grouped layout has these two sections; on a flat one section() answers 0 for them.
    if (g) {
        l.sections.insert(QStringLiteral("GroupHeader"), 345);
        l.sections.insert(QStringLiteral("GroupFooter"), 435);
    }
    using K = LayoutControl;
    const QString rh = QStringLiteral("Section4"), ph = QStringLiteral("PageHeader"), d = QStringLiteral("Detail"),
                  rf = QStringLiteral("ReportFooter"), gh = QStringLiteral("GroupHeader"), gf = QStringLiteral("GroupFooter");
    l[QStringLiteral("lblHeaderReport")] = control(K::Label, rh, 0, 0, g ? 5688 : 5535, 450);
    l[QStringLiteral("lblHeaderReport")].font = f.header;
    l[QStringLiteral("lblDate")] = control(K::Label, rh, g ? 5790 : 5760, 60, 1440, 240);
    l[QStringLiteral("lblFilter")] = control(K::Label, rh, g ? 0 : 75, g ? 540 : 525, 1305, 240, false,
                                             QStringLiteral("Report Filter:"));
    l[QStringLiteral("lblReportFilter")] = control(K::Label, rh, g ? 1485 : 1575, g ? 525 : 510, 5730, 240, false);
    for (const char *name : {"lblDate", "lblFilter", "lblReportFilter"})
        l[QString::fromLatin1(name)].font = f.filter;
    // One pair more than the 12 slots, so Text13 is never a shown column and always ends up as a
    // spare. Widths start at 0 because they depend on the field chosen. Label1 starts at 30 and
    // Text1 at 0, and both keep these positions when placed.
    for (int i = 1; i <= 13; ++i) {
        LayoutControl label = control(K::Label, ph, i == 1 ? 30 : 0, 405, 0, 240);
        label.font = f.columnHeader;
        label.alignment = 2;
        l[QStringLiteral("Label") + num(i)] = label;
        LayoutControl text = control(K::TextBox, d, 0, 0, 0, i == 1 ? 255 : 240, i != 13);
        text.font = f.data;
        l[QStringLiteral("Text") + num(i)] = text;
    }
    // The two rules frame the captions, which run from 405 to 645. Their width stays 0 until
    // placeReport knows where the last column ends.
    l[QStringLiteral("Line1")] = control(K::Line, ph, 15, 330, 0, 0);
    l[QStringLiteral("Line2")] = control(K::Line, ph, 15, 690, 0, 0);
    l[QStringLiteral("lblPage")] = control(K::Label, ph, g ? 5550 : 5565, g ? 45 : 30, 750, 240, true, QStringLiteral("Page"));
    l[QStringLiteral("lblPageNom")] = control(K::Label, ph, 6390, 30, 495, 240);
    l[QStringLiteral("lblPage")].font = f.pageNumber;
    l[QStringLiteral("lblPageNom")].font = f.pageNumber;
    for (int i = 1; i <= 12; ++i) {
        LayoutControl total = control(K::Sum, rf, 0, 0, 0, 240, false);
        total.alignment = 1;
        total.font = f.total;
        l[QStringLiteral("Total") + num(i)] = total;
        // Total has already been stored by value, so changing the section here affects only the
        // SubTotal copy.
        if (g) {
            total.section = gf;
            l[QStringLiteral("SubTotal") + num(i)] = total;
        }
    }
    l[QStringLiteral("lblTotal")] = control(K::Label, rf, 270, 150, g ? 720 : 645, 240, false, QStringLiteral("Total"));
    l[QStringLiteral("lblTotal")].font = f.total;
    l[QStringLiteral("Line4")] = control(K::Line, rf, 30, 75, 0, 0);
    l[QStringLiteral("lblComment")] = control(K::Label, rf, g ? 180 : 120, g ? 615 : 570, g ? 6990 : 6795, 240);
    l[QStringLiteral("lblComment")].font = f.filter;
    if (g) {
        l[QStringLiteral("lblGroup")] = control(K::Label, gh, 120, 60, 0, 240);
        l[QStringLiteral("txtGroup")] = control(K::TextBox, gh, 0, 75, 0, 240);
        l[QStringLiteral("lblGroup")].font = f.group;
        l[QStringLiteral("txtGroup")].font = f.group;
        l[QStringLiteral("lblSubTotal")] = control(K::Label, gf, 75, 135, 960, 240, false, QStringLiteral("Sub Total:"));
        l[QStringLiteral("lblSubTotal")].font = f.total;
        l[QStringLiteral("Line3")] = control(K::Line, gf, 510, 60, 0, 0);
    }
    return l;
}

}

const LayoutControl &ReportLayout::at(const QString &name) const
{
    // An unknown name gives this shared empty control and adds nothing to the hash, unlike
    // operator[], which would insert it.
    static const LayoutControl none;
    const auto it = controls.constFind(name);
    return it == controls.cend() ? none : *it;
}

ReportLayout ReportLayout::flatDesign()
{
    return design(false);
}

ReportLayout ReportLayout::groupedDesign()
{
    return design(true);
}

ReportFormats ReportFormats::program()
{
    // The program's own format wins when set. Otherwise one is built from the decimals: a price
    // with 0 or fewer decimals falls back to 2, while a quantity takes its setting as it is.
    ReportFormats f;
    f.amount = Module1::AmountFormat.isEmpty() ? Module1::NumberFormat(2) : Module1::AmountFormat;
    f.price = Module1::PriceFormat.isEmpty() ? Module1::NumberFormat(Module1::PriceDecimals > 0 ? Module1::PriceDecimals : 2)
                                             : Module1::PriceFormat;
    f.quantity = Module1::QtyFormat.isEmpty() ? Module1::NumberFormat(Module1::QtyDecimals) : Module1::QtyFormat;
    return f;
}

void ReportPlacement::placeColumn(ReportLayout &layout, int n, const QString &column, int width,
                                  const QString &caption, const QString &type) const
{
    // n counts from 1 and must name a control that design() made. References to two controls are
    // held at once below, and inserting a new name could rehash the table and leave the first one
    // dangling.
    LayoutControl &text = layout[QStringLiteral("Text") + num(n)];
    if (layout.grouped)
        text.dataMember = Child;
    text.dataField = column;
    // As wide as the entry's characters in the data font.
    text.width = fonts.data.size * width * 13;
    // Numbers and dates go right, "str2" goes to the centre, the rest left.
    text.alignment = (type == TypeNum || type == TypeNum2 || type == TypeDate) ? 1 : type == TypeStr2 ? 2 : 0;
    text.font = fonts.data;
    text.visible = true;
    if (type == TypeNum2) {
        // The column name decides the format, case-sensitively: "UnitPrice" and "UnitCost" take
        // the price format, while "CostVal" is a value and takes the amount format.
        const bool price = column.contains(QLatin1String("Price"))
                           || (column.contains(QLatin1String("Cost")) && !column.contains(QLatin1String("Val")));
        text.format = price ? formats.price : formats.amount;
    } else if (type == TypeNum) {
        // Grouped reports show quantities with up to four decimals whatever the program's quantity
        // format is.
        text.format = layout.grouped ? QStringLiteral("#0.####") : formats.quantity;
    } else {
        text.format.clear();
    }
    LayoutControl &label = layout[QStringLiteral("Label") + num(n)];
    label.alignment = 2;
    label.caption = caption;
    label.width = text.width;
    label.font = fonts.columnHeader;
    label.visible = true;
    // Columns must be placed in rising order, as each starts 100 twips after the one before. With
    // size 8 and widths 10 and 20, column 1 covers 0 to 1040, column 2 starts at 1140 and is 2080
    // wide, and column 3 starts at 3320.
    if (n > 1) {
        const LayoutControl &first = layout.at(QStringLiteral("Text1"));
        const LayoutControl &before = layout.at(QStringLiteral("Text") + num(n - 1));
        text.top = first.top;
        text.left = before.left + before.width + 100;
        label.left = text.left;
        label.top = layout.at(QStringLiteral("Label1")).top;
    }
}

// Same work as the grouped version; what differs is read from layout.grouped, so the layout passed
// in must be of the matching kind.
void ReportPlacement::PlaceFlatColumn(ReportLayout &layout, int n, const QString &column, int width,
                                      const QString &caption, const QString &type) const
{
    placeColumn(layout, n, column, width, caption, type);
}

void ReportPlacement::PlaceGroupedColumn(ReportLayout &layout, int n, const QString &column, int width,
                                         const QString &caption, const QString &type) const
{
    placeColumn(layout, n, column, width, caption, type);
}

// n is the column and r the running number of the total. If only the third column is summed, n is
// 3 and r is 1, and Total1 goes under Text3. Call it after the column is placed, since left, width
// and format are copied from there.
void ReportPlacement::PlaceFlatTotal(ReportLayout &layout, int n, int r, const QString &column) const
{
    const LayoutControl &text = layout.at(QStringLiteral("Text") + num(n));
    LayoutControl &total = layout[QStringLiteral("Total") + num(r)];
    total.dataField = column;
    total.visible = true;
    total.top = layout.at(QStringLiteral("lblTotal")).top;
    total.width = text.width;
    total.left = text.left;
    total.format = text.format;
    total.font = fonts.total;
    LayoutControl &label = layout[QStringLiteral("lblTotal")];
    // The caption is hidden by design and appears with the first total; later calls just repeat
    // the setting.
    label.visible = true;
    label.font = fonts.total;
}

void ReportPlacement::PlaceGroupedTotal(ReportLayout &layout, int n, int r, const QString &column) const
{
    // Held by value, so the writable lookups in the loop cannot disturb it.
    const LayoutControl text = layout.at(QStringLiteral("Text") + num(n));
    for (const char *kind : {"SubTotal", "Total"}) {
        LayoutControl &sum = layout[QString::fromLatin1(kind) + num(r)];
        sum.dataMember = Child;
        sum.dataField = column;
        sum.visible = true;
        // Each sum sits level with its own caption: SubTotal in the group footer, Total in the
        // report footer.
        sum.top = layout.at(QLatin1String(kind) == QLatin1String("Total") ? QStringLiteral("lblTotal")
                                                                          : QStringLiteral("lblSubTotal")).top;
        sum.width = text.width;
        sum.left = text.left;
        sum.format = text.format;
        sum.font = fonts.total;
    }
    for (const char *name : {"lblSubTotal", "lblTotal"}) {
        LayoutControl &label = layout[QString::fromLatin1(name)];
        label.visible = true;
        label.font = fonts.total;
    }
}

PageOrientation chooseOrientation(double right, double width, double height, bool toWorkbook)
{
    // With a width of 10800 and a height of 15000, a right edge up to 9800 is portrait and up to
    // 14500 landscape; beyond that only a workbook still gets landscape.
    if (right + 1000 <= width)
        return PageOrientation::Portrait;
    if (right + 500 <= height || toWorkbook)
        return PageOrientation::Landscape;
    return PageOrientation::TooWide;
}

PlacedReport placeReport(const ReportSetup &setup, const QueryPlan &plan, const ReportPlacement &placement,
                         const ReportTexts &texts)
{
    PlacedReport out;
    out.grouped = plan.grouped;
    out.groupColumn = plan.groupColumn;
    out.groupCaption = plan.groupCaption;
    // A new design on each call, so no column, total or caption of an earlier report carries over.
    out.layout = plan.grouped ? ReportLayout::groupedDesign() : ReportLayout::flatDesign();
    ReportLayout &l = out.layout;
    const ReportFonts &f = placement.fonts;

    l[QStringLiteral("lblHeaderReport")].font = f.header;
    l[QStringLiteral("lblHeaderReport")].caption = texts.header;
    for (const char *name : {"lblReportFilter", "lblFilter", "lblDate"})
        l[QString::fromLatin1(name)].font = f.filter;
    l[QStringLiteral("lblPage")].font = f.pageNumber;
    l[QStringLiteral("lblPageNom")].font = f.pageNumber;
    l[QStringLiteral("lblComment")].font = f.filter;
    l[QStringLiteral("lblComment")].caption = texts.comments;
    if (plan.grouped) {
        l[QStringLiteral("lblGroup")].font = f.group;
        l[QStringLiteral("txtGroup")].font = f.group;
    }

    // n numbers the shown columns and r the totals, both without gaps: if only slots 0 and 3 are
    // shown, they become columns 1 and 2.
    int n = 0;
    int r = 0;
    for (int i = 0; i < SlotCount; ++i) {
        const ReportField &field = setup.fieldOf(i);
        // A field of type "null" takes no column even when its slot is marked as shown.
        if (field.type == TypeNull || !setup.columnSlots[i].show)
            continue;
        ++n;
        if (plan.grouped)
            placement.PlaceGroupedColumn(l, n, field.column, field.width, field.caption, field.type);
        else
            placement.PlaceFlatColumn(l, n, field.column, field.width, field.caption, field.type);
        PlacedColumn placed{field.column, field.caption, field.type};
        // The sum mark counts only for number types; on a text or date field it is ignored.
        if ((field.type == TypeNum || field.type == TypeNum2) && setup.columnSlots[i].sum) {
            ++r;
            if (plan.grouped)
                placement.PlaceGroupedTotal(l, n, r, field.column);
            else
                placement.PlaceFlatTotal(l, n, r, field.column);
            placed.summed = true;
            placed.total = r;
        }
        // Added in placing order, so entry n - 1 describes the controls Text n and Label n.
        out.columns.push_back(placed);
    }

    // The group header: the grouping caption and the group's value beside it.
    if (plan.grouped) {
        LayoutControl &value = l[QStringLiteral("txtGroup")];
        LayoutControl &caption = l[QStringLiteral("lblGroup")];
        value.dataField = plan.groupColumn;
        value.width = f.group.size * 250;
        caption.caption = plan.groupCaption + QStringLiteral(": ");
        // The width is estimated from the character count: "Customer" at size 10 gives 10 * 8 * 15
        // = 1200. With the caption at 120, the value then starts at 120 + 1200 + 100 = 1420.
        caption.width = f.group.size * plan.groupCaption.size() * 15;
        value.left = caption.left + caption.width + 100;
    }

    // Without a shown column there is no last label to measure, so the rules keep width 0 and
    // rightEdge stays 0.
    if (n > 0) {
        const LayoutControl &last = l.at(QStringLiteral("Label") + num(n));
        const double edge = last.left + last.width + 100;
        l[QStringLiteral("Line1")].width = edge;
        l[QStringLiteral("Line2")].width = edge;
        // Line4, and Line3 below, start further in, so their own left is taken off to make them
        // end at the edge.
        l[QStringLiteral("Line4")].width = edge - l.at(QStringLiteral("Line4")).left;
        if (plan.grouped)
            l[QStringLiteral("Line3")].width = edge - l.at(QStringLiteral("Line3")).left;
        const LayoutControl &text = l.at(QStringLiteral("Text") + num(n));
        out.rightEdge = text.left + text.width;
    }

    // The filter line.
    const bool location = setup.report && setup.report->code == CodeInventoryLocation;
    LayoutControl &filter = l[QStringLiteral("lblReportFilter")];
    LayoutControl &filterCaption = l[QStringLiteral("lblFilter")];
    // A flat location report names its location even when the filter is not to be printed.
    if (!plan.grouped && location) {
        filter.caption = texts.locationName;
        filterCaption.caption = QStringLiteral("Location:");
        filter.visible = filterCaption.visible = true;
    }
    // Must follow the location block, as it replaces the caption set there. Location "Main" with
    // filter "Qty > 0" prints "Main  Qty > 0", still under "Location:" on a flat report.
    if (texts.printFilter) {
        filter.caption = location ? texts.locationName + QStringLiteral("  ") + texts.filterText : texts.filterText;
        filter.visible = filterCaption.visible = true;
    }

    // Spare controls: hidden, no width, bound to the filler column.
    const QString filler = setup.report && setup.report->fillerField >= 0
                                   && setup.report->fillerField < setup.fields.size()
                               ? setup.fields.at(setup.report->fillerField).column
                               : QString();
    for (int k = n + 1; k <= 13; ++k) {
        LayoutControl &text = l[QStringLiteral("Text") + num(k)];
        text.width = 0;
        text.visible = false;
        // Empty when the report is missing or its filler number lies outside the field list.
        text.dataField = filler;
        if (plan.grouped)
            text.dataMember = Child;
        l[QStringLiteral("Label") + num(k)].visible = false;
    }
    for (int k = r + 1; k <= 12; ++k) {
        for (const char *kind : {"Total", "SubTotal"}) {
            // The flat layout has no SubTotal controls, and operator[] would add them.
            if (!plan.grouped && QLatin1String(kind) == QLatin1String("SubTotal"))
                continue;
            LayoutControl &sum = l[QString::fromLatin1(kind) + num(k)];
            sum.width = 0;
            sum.visible = false;
            sum.dataField = filler;
            if (plan.grouped)
                sum.dataMember = Child;
        }
    }
    return out;
}

}
