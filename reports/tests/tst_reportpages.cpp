// A report's pages are laid out one page at a time from where each page
// starts. These tests lay the same reports out with the renderer that put
// every text of every page into the lists in one run (kept here as the
// reference) and compare every page's texts and rules, field by field, and
// the PDF text of every page.
#include "core/Module1.h"
#include "core/TextRoutines.h"
#include "rendering/PagePainting.h"
#include "rendering/PdfExport.h"
#include "rendering/TextMeasure.h"
#include "reports/ReportLayout.h"
#include "reports/ReportPages.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QProcess>
#include <QtTest>

using namespace Reports;

namespace {

// The renderer as it was before pages were laid out on demand: one run that
// appends every text and rule of every page.
class ReferenceRenderer
{
public:
    // Keeps references to the report, its layout, the data and the output lists, so all four have
    // to outlive the renderer. Nothing is placed until run.
    ReferenceRenderer(const PlacedReport &report, const ReportData &data, double width, double height,
             Rendering::PageLists &lists)
        : r(report), l(report.layout), d(data), W(width), H(height), out(lists)
    {
        // The page footer's height is taken off the page, so bottom is the lowest y a band may
        // reach.
        bottom = H - l.section(QStringLiteral("Section3"));
        // Boxes are assigned by position: the first placed column prints in Text1, the second in
        // Text2. columnIndex and boxes run parallel to r.columns.
        for (const PlacedColumn &c : r.columns) {
            columnIndex.push_back(d.column(c.column));
            boxes.push_back(&l.at(QStringLiteral("Text") + QString::number(boxes.size() + 1)));
        }
        groupIndex = r.grouped ? d.column(r.groupColumn) : -1;
    }

    // Places the whole report in one pass. y, page and pageTop carry over from step to step and
    // are not reset at the start, so one renderer serves one run.
    void run(const QDate &printed)
    {
        date = printed.toString(Module1::DateFormat(true));
        // Report header, then the first page header.
        reportHeader();
        pageHeader();
        std::vector<double> totals(r.columns.size(), 0.0);
        if (r.grouped) {
            for (const ReportData::Group &g : d.groups) {
                band(QStringLiteral("GroupHeader"));
                groupHeader(g.value);
                std::vector<double> sub(r.columns.size(), 0.0);
                for (const qsizetype row : g.rows) {
                    detail(row);
                    add(row, sub);
                }
                // The totals are built from the group sums, while the flat branch below adds each
                // row to the totals directly.
                for (size_t i = 0; i < sub.size(); ++i)
                    totals[i] += sub[i];
                band(QStringLiteral("GroupFooter"));
                footer(QStringLiteral("SubTotal"), QStringLiteral("lblSubTotal"), QStringLiteral("Line3"), sub);
            }
        } else {
            for (qsizetype row = 0; row < d.rowCount(); ++row) {
                detail(row);
                add(row, totals);
            }
        }
        // One band covers the totals, their line and the comment, which keeps them on one page. y
        // moves only after the comment, because all of them are positioned from the top of this
        // band.
        band(QStringLiteral("ReportFooter"));
        footer(QStringLiteral("Total"), QStringLiteral("lblTotal"), QStringLiteral("Line4"), totals);
        text(l.at(QStringLiteral("lblComment")), l.at(QStringLiteral("lblComment")).caption);
        y += l.section(QStringLiteral("ReportFooter"));
    }

    // Starts at 1 and grows only in band, so after run it is the number of the last page and thus
    // the page count.
    int page = 1;

private:
    // Makes room for a band: a band that would reach the page footer starts
    // a new page under its page header.
    void band(const QString &section)
    {
        // Straight under a page header y equals pageTop, so a band taller than the page is placed
        // there and does not open page after page. With bottom at 2600 and y at 2300, a band of
        // 300 still fits exactly, while one of 400 would reach 2700 and starts a new page.
        const double h = l.section(section);
        if (y + h > bottom && y > pageTop) {
            ++page;
            y = 0;
            pageHeader();
        }
    }

    // Placed once, before the first page header. It moves y down, so the first page has less room
    // for rows than the later ones.
    void reportHeader()
    {
        const QString s = QStringLiteral("Section4");
        text(l.at(QStringLiteral("lblHeaderReport")), l.at(QStringLiteral("lblHeaderReport")).caption);
        text(l.at(QStringLiteral("lblDate")), date);
        text(l.at(QStringLiteral("lblFilter")), l.at(QStringLiteral("lblFilter")).caption);
        text(l.at(QStringLiteral("lblReportFilter")), l.at(QStringLiteral("lblReportFilter")).caption);
        y += l.section(s);
    }

    void pageHeader()
    {
        // The layout must hold all 13 labels, however many columns are placed; text drops those
        // that are hidden or have no width or caption.
        for (int n = 1; n <= 13; ++n) {
            const LayoutControl &label = l.at(QStringLiteral("Label") + QString::number(n));
            text(label, label.caption);
        }
        rule(l.at(QStringLiteral("Line1")));
        rule(l.at(QStringLiteral("Line2")));
        text(l.at(QStringLiteral("lblPage")), l.at(QStringLiteral("lblPage")).caption);
        text(l.at(QStringLiteral("lblPageNom")), QString::number(page));
        y += l.section(QStringLiteral("PageHeader"));
        // Marks where the bands of this page begin. band compares y with it to tell whether
        // anything stands under the header yet.
        pageTop = y;
    }

    void groupHeader(const QVariant &value)
    {
        text(l.at(QStringLiteral("lblGroup")), l.at(QStringLiteral("lblGroup")).caption);
        text(l.at(QStringLiteral("txtGroup")), reportValueText(value, {}, {}));
        y += l.section(QStringLiteral("GroupHeader"));
    }

    // Asks for room on every row, so a page can break between any two rows of a group. Only these
    // texts are cut to their boxes.
    void detail(qsizetype row)
    {
        band(QStringLiteral("Detail"));
        for (size_t i = 0; i < r.columns.size(); ++i) {
            const LayoutControl &box = *boxes[i];
            text(box, reportValueText(value(row, i), r.columns[i].type, box.format), true);
        }
        y += l.section(QStringLiteral("Detail"));
    }

    QVariant value(qsizetype row, size_t i) const { return d.value(row, columnIndex[i]); }

    // Columns that are not summed stay at 0 in sums. An empty value converts to 0 and leaves the
    // sum unchanged.
    void add(qsizetype row, std::vector<double> &sums) const
    {
        for (size_t i = 0; i < r.columns.size(); ++i)
            if (r.columns[i].summed)
                sums[i] += d.value(row, columnIndex[i]).toDouble();
    }

    // Serves both footers, told apart by the prefix. c.total picks the box: a column with total 2
    // prints in SubTotal2 under a group and in Total2 at the end.
    void footer(const QString &prefix, const QString &caption, const QString &line, const std::vector<double> &sums)
    {
        bool any = false;
        for (size_t i = 0; i < r.columns.size(); ++i) {
            const PlacedColumn &c = r.columns[i];
            if (!c.summed)
                continue;
            any = true;
            const LayoutControl &box = l.at(prefix + QString::number(c.total));
            text(box, formatReportNumber(sums[i], box.format.isEmpty() ? QStringLiteral("#0.####") : box.format));
        }
        text(l.at(caption), l.at(caption).caption);
        // With no summed column there is no line, though the caption is still placed.
        if (any)
            rule(l.at(line));
        // Only the group footer moves y here. For the report footer, run still has to place the
        // comment in the same band and moves y itself.
        if (prefix == QLatin1String("SubTotal"))
            y += l.section(QStringLiteral("GroupFooter"));
    }

    void text(const LayoutControl &c, QString value, bool cut = false)
    {
        // Hidden controls, controls without width and empty values leave no record at all, so an
        // empty cell shortens the list.
        if (!c.visible || c.width <= 0 || value.isEmpty())
            return;
        if (cut) {
            // The fonts are compared by address, not by content, so a box with a font object of
            // its own sets the font again.
            if (measured != &c.font) {
                measure.setFont(c.font.name, float(c.font.size), c.font.bold, c.font.italic);
                measured = &c.font;
            }
            if (!measure.surelyFits(value, c.width)) {
                // Values repeat down a column: each one is measured once.
                // The cache stays small enough to sit in the processor's
                // cache, so its cost per row does not grow with the report.
                if (widths.size() >= 4096)
                    widths.clear();
                auto it = widths.constFind(value);
                // -1 stands for a text that is not in the cache yet; a measured width is not
                // negative.
                double w = it != widths.cend() ? *it : -1;
                if (w < 0) {
                    w = measure.width(value);
                    widths.insert(value, w);
                }
                // A text of 60 characters that measures 3000 for a box of 1000 is first truncated
                // to 60 * 1000 / 3000 + 1 = 21 characters, then shortened one by one until it
                // fits. If those 21 fit already they stay, even where another character would have
                // had room.
                if (w > c.width) {
                    // Cut near the width in one step, then to the width.
                    value.truncate(qsizetype(value.size() * c.width / w) + 1);
                    // The check for an empty value ends the loop when the box is narrower than a
                    // single character.
                    while (!value.isEmpty() && measure.width(value) > c.width)
                        value.chop(1);
                }
            }
        }
        Rendering::PageText t;
        t.FontName = c.font.name;
        t.FontSize = float(c.font.size);
        t.Bold = c.font.bold;
        t.Italic = c.font.italic;
        t.Underline = c.font.underline;
        t.Strikethrough = c.font.strikeout;
        t.Charset = c.font.charset;
        t.Left = float(c.left);
        // The sum is made in double and narrowed once, so rounding does not build up down the
        // page.
        t.Top = float(y + c.top);
        t.Width = float(c.width);
        t.Height = float(c.height);
        t.Alignment = qint16(c.alignment);
        t.Text = value;
        t.Page = page;
        out.PageTexts.append(std::move(t));
    }

    // A horizontal line, as Y1 and Y2 are the same. Unlike text, it does not look at visible; only
    // a missing width drops it.
    void rule(const LayoutControl &c)
    {
        if (c.width <= 0)
            return;
        Rendering::PageShape s;
        s.X1 = float(c.left);
        s.X2 = float(c.left + c.width);
        s.Y1 = s.Y2 = float(y + c.top);
        s.LineWidth = 1;
        s.Page = page;
        out.PageShapes.append(s);
    }

    const PlacedReport &r;
    const ReportLayout &l;
    const ReportData &d;
    double W;
    double H;
    Rendering::PageLists &out;
    // Offset from the top of the current page where the next band begins.
    double y = 0;
    double pageTop = 0;
    double bottom = 0;
    QString date;
    std::vector<int> columnIndex;
    int groupIndex = -1;
    Rendering::TextMeasure measure;
    // The font last set on measure; null at first, so the first cut text sets it.
    const ReportFont *measured = nullptr;
    // Keyed by the text alone, so an entry holds only while all cut texts share one font and size.
    QHash<QString, double> widths; // of the data font
    std::vector<const LayoutControl *> boxes;
};


// Fills lists and state in the shape renderReport is compared on. The page count can be read only
// after run, since the breaks are found while placing.
void referencePages(const PlacedReport &report, const ReportData &data, double width, double height,
                    const QDate &printed, Rendering::PageLists &lists, Rendering::PageState &state)
{
    lists.Clear();
    ReferenceRenderer renderer(report, data, width, height, lists);
    renderer.run(printed);
    state.PageWidth = qint32(std::lround(width));
    state.PageHeight = qint32(std::lround(height));
    state.PageCount = renderer.page;
}

constexpr int kItem = 3, kDescription = 4, kQuantity = 5, kAmount = 7, kCustomer = 11;

ReportSetup pagesSetup(const QList<int> &entries, const QList<int> &summed)
{
    ReportSetup s = ReportSetup::forReport(*reportByName(QStringLiteral("Sales Report")));
    // Both flags are written for every slot, so nothing that forReport switched on by itself stays
    // on.
    for (int i = 0; i < SlotCount; ++i) {
        s.columnSlots[i].show = entries.contains(i);
        s.columnSlots[i].sum = summed.contains(i);
    }
    return s;
}

// rows rows for the placed columns, numbered i = 1 … rows: texts with a long
// one every seventh row (cut at its column), numbers with negatives and an
// empty value every thirteenth row, dates; grouped by a text that changes
// every groupSize rows (the groups in row order).
ReportData generatedRows(const SharedConnectionFixture &fx, const PlacedReport &r, int rows, int groupSize)
{
    QStringList columns;
    for (const PlacedColumn &c : r.columns) {
        // The grouping column is added once after the loop; building it here as well would give
        // the query two columns of one name.
        if (r.grouped && c.column == r.groupColumn)
            continue; // the grouping column below
        QString e;
        // i = 1 gives -38.75, i = 32 gives 0 and i = 33 gives 1.25, so the sums mix both signs.
        // The dates run from the 10th to the 27th, which keeps the day at two digits.
        if (c.type == TypeNum || c.type == TypeNum2)
            e = QStringLiteral("CASE WHEN i % 13 = 0 THEN NULL ELSE i * 1.25 - 40 END");
        else if (c.type == TypeDate)
            e = QStringLiteral("'2024-03-' || (10 + i % 18)");
        else
            e = QStringLiteral("'%1 ' || i || CASE WHEN i % 7 = 0 THEN ' with a text much wider than the column it stands in' "
                               "ELSE '' END").arg(c.caption);
        columns << e + QStringLiteral(" AS \"%1\"").arg(c.column);
    }
    // Integer division forms the groups. With groupSize 5, rows 1 to 4 are Customer 100 and rows 5
    // to 9 Customer 101, so the first group is one row short.
    if (r.grouped)
        columns << QStringLiteral("'Customer ' || (100 + i / %1) AS \"%2\"").arg(groupSize).arg(r.groupColumn);
    ReportData data;
    data.grouped = r.grouped;
    data.groupColumn = r.groupColumn;
    // The recursion yields row 1 even when rows is 0, because its first SELECT has no condition.
    // The outer WHERE removes that row, which the cases without rows depend on.
    data.rows = fx.connection()->query(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) SELECT %2 FROM n "
                       "WHERE i <= %1 ORDER BY i")
            .arg(rows)
            .arg(columns.join(QStringLiteral(", "))));
    // A group opens whenever the value differs from the previous one, so equal values have to be
    // adjacent. ORDER BY i and a group number that never falls see to that.
    if (r.grouped) {
        const int g = data.column(r.groupColumn);
        for (qsizetype row = 0; row < data.rowCount(); ++row) {
            const QVariant v = data.value(row, g);
            if (data.groups.empty() || data.groups.back().value != v)
                data.groups.push_back({v, {}});
            data.groups.back().rows.push_back(row);
        }
    }
    return data;
}

// One line per record, so a failed comparison prints the differing field. The four style flags are
// packed into one number: bold and underlined give 8 + 2 = 10.
QString describeRecord(const Rendering::PageText &t)
{
    return QStringLiteral("[%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11]")
        .arg(t.Text, t.FontName)
        .arg(t.FontSize)
        .arg(t.Left)
        .arg(t.Top)
        .arg(t.Width)
        .arg(t.Height)
        .arg(t.Alignment)
        .arg(t.Page)
        .arg(int(t.Bold) * 8 + int(t.Italic) * 4 + int(t.Underline) * 2 + int(t.Strikethrough))
        .arg(t.Charset);
}

QString describeRecord(const Rendering::PageShape &s)
{
    return QStringLiteral("[%1 %2 %3 %4 %5 %6]").arg(s.X1).arg(s.Y1).arg(s.X2).arg(s.Y2).arg(s.LineWidth).arg(s.Page);
}

// Describes one page's records in list order. It works alike on the long list of the whole run and
// on a list that holds a single page.
template <typename Record>
QStringList pageRecords(const QList<Record> &list, qint32 page)
{
    QStringList out;
    for (qsizetype i : Rendering::PageLists::OnPage(list, page))
        out << describeRecord(list[i]);
    return out;
}

// Needs pdfinfo and pdftotext installed. If pdfinfo does not run or prints no page line, pages
// becomes 0 and the caller's page count check fails.
QString pdfTextByPage(const QString &pdf, int *pages)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished(60000);
    const QString meta = QString::fromUtf8(info.readAllStandardOutput());
    static const QRegularExpression pagesLine(QStringLiteral("Pages:\\s+(\\d+)"));
    *pages = pagesLine.match(meta).captured(1).toInt();
    QProcess text;
    // The dash sends the text to standard output. pdftotext ends each page with a form feed, on
    // which the test splits.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    text.waitForFinished(60000);
    return QString::fromUtf8(text.readAllStandardOutput());
}

}

// Each test runs once for every engine row added in initTestCase_data. The shared connections are
// released after the last test.
class TestReportPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
    void pagesMatchTheWholeRun_data();
    void pagesMatchTheWholeRun();
    void outputsReadTheLaidOutPages();
};

void TestReportPages::pagesMatchTheWholeRun_data()
{
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("groupSize");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    // Letter portrait and landscape; a short page breaks inside nearly every
    // group, so headers, rows and footers each open pages.
    QTest::newRow("flat portrait") << false << 400 << 0 << 11520.0 << 15120.0;
    QTest::newRow("flat landscape") << false << 400 << 0 << 15120.0 << 11520.0;
    QTest::newRow("flat short pages") << false << 97 << 0 << 11520.0 << 3000.0;
    // Without rows the headers, the totals and the comment are still placed.
    QTest::newRow("flat no rows") << false << 0 << 0 << 11520.0 << 15120.0;
    QTest::newRow("grouped portrait") << true << 400 << 37 << 11520.0 << 15120.0;
    QTest::newRow("grouped landscape") << true << 400 << 23 << 15120.0 << 11520.0;
    QTest::newRow("grouped short pages") << true << 150 << 5 << 11520.0 << 3000.0;
    // Group size 1 gives every row a number of its own, so 60 rows bring 60 group headers and 60
    // group footers.
    QTest::newRow("grouped one row each") << true << 60 << 1 << 11520.0 << 3600.0;
    QTest::newRow("grouped no rows") << true << 0 << 5 << 11520.0 << 15120.0;
}

void TestReportPages::pagesMatchTheWholeRun()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, grouped);
    QFETCH(int, rows);
    QFETCH(int, groupSize);
    QFETCH(double, width);
    QFETCH(double, height);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine);
    ReportTexts texts;
    texts.header = QStringLiteral("Sales Report");
    texts.comments = QStringLiteral("Checked by the shop");
    texts.printFilter = true;
    texts.filterText = QStringLiteral("Quantity > 0; ");
    QueryPlan plan;
    plan.grouped = grouped;
    if (grouped) {
        plan.groupColumn = QStringLiteral("CustomerName");
        plan.groupCaption = QStringLiteral("Customer");
    }
    const ReportSetup s = pagesSetup({kItem, kDescription, kQuantity, kAmount, kCustomer},
                                     {kQuantity, kAmount});
    // Held by shared pointers, since pages are laid out after renderReport has returned, when
    // ElementsOf asks for them.
    auto report = std::make_shared<const PlacedReport>(placeReport(s, plan, ReportPlacement(), texts));
    QVERIFY(report->columns.size() >= 4);
    auto data = std::make_shared<const ReportData>(generatedRows(fx, *report, rows, groupSize));
    QCOMPARE(data->rowCount(), qsizetype(rows));

    const QDate printed(2024, 3, 15);
    Rendering::PageLists whole;
    Rendering::PageState wholeState;
    referencePages(*report, *data, width, height, printed, whole, wholeState);
    Rendering::PageLists lists;
    Rendering::PageState state;
    renderReport(report, data, width, height, printed, lists, state);

    // Compared before the pages, because the loop below runs to state.PageCount and would not
    // reach further pages of the reference.
    QCOMPARE(state.PageCount, wholeState.PageCount);
    QCOMPARE(state.PageWidth, wholeState.PageWidth);
    QCOMPARE(state.PageHeight, wholeState.PageHeight);
    // Applies to the heights 3000 and 3600; without many breaks those rows would say little about
    // where pages start.
    if (height < 4000)
        QVERIFY2(state.PageCount > 10, "short pages break often");
    // The model keeps no texts of its own.
    QCOMPARE(lists.PageTexts.size(), 1);
    // A size of 1 is the empty list: entry 0 belongs to no page and real records start at 1.
    QCOMPARE(lists.PageShapes.size(), 1);
    QVERIFY(lists.Source);

    // Every page, in an order other than the natural one, and again.
    QList<qint32> order;
    // For five pages the order is 5 4 3 2 1 1 5: backwards, one page twice in a row, then a jump
    // to the end. No page may depend on the one asked for before it.
    for (qint32 p = state.PageCount; p >= 1; --p)
        order << p;
    order << 1 << state.PageCount;
    for (qint32 p : order) {
        // page may refer to scratch, so scratch has to live as long as page is read. A fresh one
        // each time keeps an earlier page's records out.
        Rendering::PageLists scratch;
        const Rendering::PageLists &page = lists.ElementsOf(p, scratch);
        QCOMPARE(pageRecords(page.PageTexts, p), pageRecords(whole.PageTexts, p));
        QCOMPARE(pageRecords(page.PageShapes, p), pageRecords(whole.PageShapes, p));
        // Nothing of another page.
        QCOMPARE(page.PageTexts.size() - 1, pageRecords(page.PageTexts, p).size());
        QCOMPARE(page.PageShapes.size() - 1, pageRecords(page.PageShapes, p).size());
    }
    // Pages outside the report are empty.
    Rendering::PageLists scratch;
    // Both sides of the valid range 1 to PageCount are asked for.
    QCOMPARE(lists.ElementsOf(state.PageCount + 1, scratch).PageTexts.size(), 1);
    QCOMPARE(lists.ElementsOf(0, scratch).PageTexts.size(), 1);

    // The totals stand on the last page ("Total" and the amount's sum).
    QStringList last;
    const Rendering::PageLists &end = lists.ElementsOf(state.PageCount, scratch);
    for (qsizetype i = 1; i < end.PageTexts.size(); ++i)
        last << end.PageTexts[i].Text;
    QVERIFY2(last.contains(QStringLiteral("Total")), qPrintable(last.join(u'|')));
    QVERIFY(last.contains(texts.comments));
}

// Painting, the JPEG picture's image and the PDF read the pages the source
// lays out: the same pixels and the same PDF text page by page as the lists
// of the whole run.
void TestReportPages::outputsReadTheLaidOutPages()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    TestSupport::ProgramDir dir;
    SharedConnectionFixture fx(engine);
    ReportTexts texts;
    texts.header = QStringLiteral("Sales Report");
    QueryPlan plan;
    plan.grouped = true;
    plan.groupColumn = QStringLiteral("CustomerName");
    plan.groupCaption = QStringLiteral("Customer");
    const ReportSetup s = pagesSetup({kItem, kDescription, kQuantity, kAmount}, {kAmount});
    auto report = std::make_shared<const PlacedReport>(placeReport(s, plan, ReportPlacement(), texts));
    // 180 rows with group size 11 make 17 groups, Customer 100 to Customer 116.
    auto data = std::make_shared<const ReportData>(generatedRows(fx, *report, 180, 11));
    const QDate printed(2024, 3, 15);
    Rendering::PageLists whole;
    Rendering::PageState wholeState;
    referencePages(*report, *data, 11520, 15120, printed, whole, wholeState);
    Rendering::PageLists lists;
    Rendering::PageState state;
    renderReport(report, data, 11520, 15120, printed, lists, state);
    // Makes pages 1, 2 and the last three different pages for the image comparison.
    QVERIFY(state.PageCount >= 4);

    for (qint32 p : {1, 2, state.PageCount}) {
        const QImage a = Rendering::RenderPageImage(whole, wholeState, p, 1.0);
        const QImage b = Rendering::RenderPageImage(lists, state, p, 1.0);
        QVERIFY2(a == b, qPrintable(QStringLiteral("page %1 paints differently").arg(p)));
    }

    // Gives back the path of the written file, or a text with the error. That text names no
    // existing file, so the exists checks below fail and print it.
    const auto exportPdf = [&](const Rendering::PageLists &model, qint32 pages, const QString &name) {
        Rendering::PdfExport pdf;
        pdf.workFolder = dir.path();
        pdf.origin = QPointF(720, 720);
        const QString target = dir.file(name);
        QString error;
        bool written = false;
        const bool ok = pdf.Export(model, pages, [&] { return target; }, &error, &written);
        return ok && written ? target : QStringLiteral("failed: ") + error;
    };
    const QString a = exportPdf(whole, wholeState.PageCount, QStringLiteral("whole.pdf"));
    const QString b = exportPdf(lists, state.PageCount, QStringLiteral("paged.pdf"));
    QVERIFY2(QFileInfo::exists(a), qPrintable(a));
    QVERIFY2(QFileInfo::exists(b), qPrintable(b));
    int pagesA = 0, pagesB = 0;
    const QString textA = pdfTextByPage(a, &pagesA);
    const QString textB = pdfTextByPage(b, &pagesB);
    QCOMPARE(pagesB, state.PageCount);
    QCOMPARE(pagesA, pagesB);
    const QStringList byPageA = textA.split(u'\f');
    const QStringList byPageB = textB.split(u'\f');
    QCOMPARE(byPageB.size(), byPageA.size());
    // Compared page by page, so a difference is reported within one page and not within the whole
    // document.
    for (qsizetype i = 0; i < byPageA.size(); ++i)
        QCOMPARE(byPageB[i], byPageA[i]);
    // Two empty texts would match as well, so the group footer's caption and the group names must
    // really be there.
    QVERIFY(textB.contains(QStringLiteral("Sub Total:")));
    QVERIFY(textB.contains(QStringLiteral("Customer")));
}

TRO_TEST_MAIN(TestReportPages)
#include "tst_reportpages.moc"
