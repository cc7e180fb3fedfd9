#include "reports/ReportPages.h"

#include "core/TextRoutines.h"
#include "core/Twips.h"
#include "rendering/TextMeasure.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace Reports {

QString formatReportNumber(double value, const QString &format)
{
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    int least = 0;
    int most = 0;
    if (point >= 0) {
        for (qsizetype i = point + 1; i < format.size(); ++i) {
            if (format[i] == u'0') {
                ++least;
                ++most;
            } else if (format[i] == u'#') {
                ++most;
            }
        }
    }
    const bool grouped = format.left(point < 0 ? format.size() : point).contains(QLatin1Char(','));
    const QLocale locale;
    QString text = locale.toString(value, 'f', most);
    if (!grouped)
        text.remove(locale.groupSeparator());
    if (most > least) {
        const QString dot = locale.decimalPoint();
        qsizetype cut = text.size();
        int dropped = 0;
        while (dropped < most - least && cut > 0 && text[cut - 1] == u'0') {
            --cut;
            ++dropped;
        }
        text.truncate(cut);
        if (text.endsWith(dot))
            text.chop(dot.size());
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QString reportValueText(const QVariant &value, const QString &type, const QString &format)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (type == TypeDate) {
        const QDateTime dt = value.toDateTime();
        if (dt.isValid())
            return dt.date().toString(Module1::DateFormat(true));
        return value.toString();
    }
    if (!format.isEmpty()) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (ok)
            return formatReportNumber(d, format);
    }
    return value.toString();
}

namespace {

// Where the run stands at the start of a page: the band that opened the page
// (a group's header, one of its rows, its footer; flat: a row; the report
// footer after every group or row) and the sums so far. Every band begins by
// making room for itself, so a page always opens at the start of a band and
// the sums are those before that band.
struct PageStart
{
    qsizetype group = 0;  // grouped: the group (groups.size(): the report footer)
    qsizetype item = 0;   // grouped: −1 header, 0 .. rows − 1 a row, rows the footer; flat: the row (rowCount(): the report footer)
    std::vector<double> totals;
    std::vector<double> sub;
};

// What laying out pages again needs to keep between pages: the measurer of
// the data font and the widths it measured.
struct Measuring
{
    Rendering::TextMeasure measure;
    const ReportFont *measured = nullptr;
    QHash<QString, double> widths; // of the data font
};

class Renderer
{
public:
    // Without out: pages the report, keeping where each page starts. With
    // out: lays out the elements of one page, starting from its start.
    // height is the height the bands fill on a page; every element stands
    // `origin` (the page's left and top margins) from the page's corner.
    Renderer(const PlacedReport &report, const ReportData &data, double height, QPointF origin,
             const QString &printedDate, Measuring &measuring, Rendering::PageLists *out)
        : r(report), l(report.layout), d(data), H(height), origin(origin), date(printedDate), m(measuring), out(out)
    {
        bottom = H - l.section(QStringLiteral("Section3"));
        hGroupHeader = l.section(QStringLiteral("GroupHeader"));
        hDetail = l.section(QStringLiteral("Detail"));
        hGroupFooter = l.section(QStringLiteral("GroupFooter"));
        hReportFooter = l.section(QStringLiteral("ReportFooter"));
        for (const PlacedColumn &c : r.columns) {
            columnIndex.push_back(d.column(c.column));
            boxes.push_back(&l.at(QStringLiteral("Text") + QString::number(boxes.size() + 1)));
        }
    }

    // From the first page on (from null) or from the start of page p; stops
    // at the end of the report or, when laying out one page, where the next
    // page would begin.
    void run(const PageStart *from, int p)
    {
        const size_t n = r.columns.size();
        if (!from) {
            page = 1;
            reportHeader();
            pageHeader();
            totals.assign(n, 0.0);
            sub.assign(n, 0.0);
            at.group = 0;
            at.item = r.grouped ? -1 : 0;
        } else {
            page = p;
            y = 0;
            pageHeader();
            totals = from->totals;
            sub = from->sub;
            at.group = from->group;
            at.item = from->item;
        }
        if (r.grouped) {
            for (; at.group < qsizetype(d.groups.size()); ++at.group, at.item = -1) {
                const ReportData::Group &g = d.groups[size_t(at.group)];
                const qsizetype rows = qsizetype(g.rows.size());
                for (; at.item <= rows; ++at.item) {
                    if (at.item < 0) {
                        if (!band(hGroupHeader))
                            return;
                        groupHeader(g.value);
                        std::fill(sub.begin(), sub.end(), 0.0);
                    } else if (at.item < rows) {
                        const qsizetype row = g.rows[size_t(at.item)];
                        if (!detail(row))
                            return;
                        add(row, sub);
                    } else {
                        if (!band(hGroupFooter))
                            return;
                        for (size_t i = 0; i < n; ++i)
                            totals[i] += sub[i];
                        footer(QStringLiteral("SubTotal"), QStringLiteral("lblSubTotal"), QStringLiteral("Line3"), sub);
                    }
                }
            }
        } else {
            for (; at.item < d.rowCount(); ++at.item) {
                if (!detail(at.item))
                    return;
                add(at.item, totals);
            }
        }
        if (!band(hReportFooter))
            return;
        footer(QStringLiteral("Total"), QStringLiteral("lblTotal"), QStringLiteral("Line4"), totals);
        text(l.at(QStringLiteral("lblComment")), l.at(QStringLiteral("lblComment")).caption);
        y += hReportFooter;
    }

    int page = 1;
    // Paging: where pages 2, 3 ... start (index 0 is page 2).
    std::vector<PageStart> starts;

private:
    // Makes room for a band: a band that would reach the page footer starts
    // a new page under its page header. False when laying out one page and
    // the band belongs to the next.
    bool band(double h)
    {
        if (y + h > bottom && y > pageTop) {
            if (out)
                return false;
            starts.push_back({at.group, at.item, totals, sub});
            ++page;
            y = 0;
            pageHeader();
        }
        return true;
    }

    void reportHeader()
    {
        text(l.at(QStringLiteral("lblHeaderReport")), l.at(QStringLiteral("lblHeaderReport")).caption);
        text(l.at(QStringLiteral("lblDate")), date);
        text(l.at(QStringLiteral("lblFilter")), l.at(QStringLiteral("lblFilter")).caption);
        text(l.at(QStringLiteral("lblReportFilter")), l.at(QStringLiteral("lblReportFilter")).caption);
        y += l.section(QStringLiteral("Section4"));
    }

    void pageHeader()
    {
        if (out) {
            for (int k = 1; k <= 13; ++k) {
                const LayoutControl &label = l.at(QStringLiteral("Label") + QString::number(k));
                text(label, label.caption);
            }
            rule(l.at(QStringLiteral("Line1")));
            rule(l.at(QStringLiteral("Line2")));
            text(l.at(QStringLiteral("lblPage")), l.at(QStringLiteral("lblPage")).caption);
            text(l.at(QStringLiteral("lblPageNom")), QString::number(page));
        }
        y += l.section(QStringLiteral("PageHeader"));
        pageTop = y;
    }

    void groupHeader(const QVariant &value)
    {
        if (out) {
            text(l.at(QStringLiteral("lblGroup")), l.at(QStringLiteral("lblGroup")).caption);
            text(l.at(QStringLiteral("txtGroup")), reportValueText(value, {}, {}));
        }
        y += hGroupHeader;
    }

    bool detail(qsizetype row)
    {
        if (!band(hDetail))
            return false;
        if (out) {
            for (size_t i = 0; i < r.columns.size(); ++i) {
                const LayoutControl &box = *boxes[i];
                text(box, reportValueText(d.value(row, columnIndex[i]), r.columns[i].type, box.format), true);
            }
        }
        y += hDetail;
        return true;
    }

    void add(qsizetype row, std::vector<double> &sums) const
    {
        for (size_t i = 0; i < r.columns.size(); ++i)
            if (r.columns[i].summed)
                sums[i] += d.value(row, columnIndex[i]).toDouble();
    }

    void footer(const QString &prefix, const QString &caption, const QString &line, const std::vector<double> &sums)
    {
        if (out) {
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
            if (any)
                rule(l.at(line));
        }
        if (prefix == QLatin1String("SubTotal"))
            y += hGroupFooter;
    }

    void text(const LayoutControl &c, QString value, bool cut = false)
    {
        if (!out || !c.visible || c.width <= 0 || value.isEmpty())
            return;
        if (cut) {
            if (m.measured != &c.font) {
                m.measure.setFont(c.font.name, float(c.font.size), c.font.bold, c.font.italic);
                m.measured = &c.font;
            }
            if (!m.measure.surelyFits(value, c.width)) {
                // Values repeat down a column: each one is measured once.
                // The cache stays small enough to sit in the processor's
                // cache.
                if (m.widths.size() >= 4096)
                    m.widths.clear();
                auto it = m.widths.constFind(value);
                double w = it != m.widths.cend() ? *it : -1;
                if (w < 0) {
                    w = m.measure.width(value);
                    m.widths.insert(value, w);
                }
                if (w > c.width) {
                    // Cut near the width in one step, then to the width.
                    value.truncate(qsizetype(value.size() * c.width / w) + 1);
                    while (!value.isEmpty() && m.measure.width(value) > c.width)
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
        t.Left = float(origin.x() + c.left);
        t.Top = float(origin.y() + y + c.top);
        t.Width = float(c.width);
        t.Height = float(c.height);
        t.Alignment = qint16(c.alignment);
        t.Text = value;
        t.Page = page;
        out->PageTexts.append(std::move(t));
    }

    void rule(const LayoutControl &c)
    {
        if (!out || c.width <= 0)
            return;
        Rendering::PageShape s;
        s.X1 = float(origin.x() + c.left);
        s.X2 = float(origin.x() + c.left + c.width);
        s.Y1 = s.Y2 = float(origin.y() + y + c.top);
        s.LineWidth = 1;
        s.Page = page;
        out->PageShapes.append(s);
    }

    const PlacedReport &r;
    const ReportLayout &l;
    const ReportData &d;
    double H;
    QPointF origin;
    QString date;
    Measuring &m;
    Rendering::PageLists *out;
    double y = 0;
    double pageTop = 0;
    double bottom = 0;
    double hGroupHeader = 0;
    double hDetail = 0;
    double hGroupFooter = 0;
    double hReportFooter = 0;
    PageStart at;
    std::vector<double> totals;
    std::vector<double> sub;
    std::vector<int> columnIndex;
    std::vector<const LayoutControl *> boxes;
};

// The report's pages, laid out one at a time from where each page starts.
class ReportPageSource : public Rendering::PageSource
{
public:
    ReportPageSource(std::shared_ptr<const PlacedReport> report, std::shared_ptr<const ReportData> data,
                     double height, QPointF origin, QString date)
        : m_report(std::move(report)), m_data(std::move(data)), m_height(height), m_origin(origin),
          m_date(std::move(date))
    {
    }

    // Pages the report; returns the number of pages.
    int paginate()
    {
        Renderer renderer(*m_report, *m_data, m_height, m_origin, m_date, m_measuring, nullptr);
        renderer.run(nullptr, 1);
        m_starts = std::move(renderer.starts);
        m_starts.shrink_to_fit();
        return renderer.page;
    }

    void LayOutPage(qint32 p, Rendering::PageLists &out) const override
    {
        if (p < 1 || size_t(p) > m_starts.size() + 1)
            return;
        Renderer renderer(*m_report, *m_data, m_height, m_origin, m_date, m_measuring, &out);
        renderer.run(p == 1 ? nullptr : &m_starts[size_t(p) - 2], p);
    }

private:
    std::shared_ptr<const PlacedReport> m_report;
    std::shared_ptr<const ReportData> m_data;
    double m_height;
    QPointF m_origin;
    QString m_date;
    std::vector<PageStart> m_starts; // of pages 2, 3 ...
    mutable Measuring m_measuring;
};

}

QMarginsF reportMargins(const QRectF &paper, const QRectF &printable, double reportWidth)
{
    QMarginsF m = Twips::marginsBeyondPrinter(paper, printable, Twips::sheetMargin);
    // A report as wide as the printable area keeps its right edge on it.
    m.setLeft(std::min(m.left(), std::max(0.0, printable.width() - reportWidth)));
    return m;
}

void renderReport(std::shared_ptr<const PlacedReport> report, std::shared_ptr<const ReportData> data, double width,
                  double height, const QDate &printed, Rendering::PageLists &lists, Rendering::PageState &state,
                  const QMarginsF &margins)
{
    lists.Clear();
    const double rightEdge = report->rightEdge;
    auto source = std::make_shared<ReportPageSource>(std::move(report), std::move(data),
                                                     std::max(0.0, height - margins.top() - margins.bottom()),
                                                     QPointF(margins.left(), margins.top()),
                                                     printed.toString(Module1::DateFormat(true)));
    state.PageCount = source->paginate();
    lists.Source = std::move(source);
    state.PageWidth = qint32(std::lround(width));
    state.PageHeight = qint32(std::lround(height));
    state.CurrentPage = 1;
    state.LeftMargin = qint32(std::lround(margins.left()));
    state.TopMargin = qint32(std::lround(margins.top()));
    state.BottomMargin = qint32(std::lround(margins.bottom()));
    state.HeadWidth = qint32(std::lround(rightEdge));
}

}
