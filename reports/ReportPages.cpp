#include "reports/ReportPages.h"

#include "core/TextRoutines.h"
#include "rendering/TextMeasure.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>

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

class Renderer
{
public:
    Renderer(const PlacedReport &report, const ReportData &data, double width, double height,
             Rendering::PageLists &lists)
        : r(report), l(report.layout), d(data), W(width), H(height), out(lists)
    {
        bottom = H - l.section(QStringLiteral("Section3"));
        for (const PlacedColumn &c : r.columns) {
            columnIndex.push_back(d.column(c.column));
            boxes.push_back(&l.at(QStringLiteral("Text") + QString::number(boxes.size() + 1)));
        }
        groupIndex = r.grouped ? d.column(r.groupColumn) : -1;
    }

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
        band(QStringLiteral("ReportFooter"));
        footer(QStringLiteral("Total"), QStringLiteral("lblTotal"), QStringLiteral("Line4"), totals);
        text(l.at(QStringLiteral("lblComment")), l.at(QStringLiteral("lblComment")).caption);
        y += l.section(QStringLiteral("ReportFooter"));
    }

    int page = 1;

private:
    // Makes room for a band: a band that would reach the page footer starts
    // a new page under its page header.
    void band(const QString &section)
    {
        const double h = l.section(section);
        if (y + h > bottom && y > pageTop) {
            ++page;
            y = 0;
            pageHeader();
        }
    }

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
        for (int n = 1; n <= 13; ++n) {
            const LayoutControl &label = l.at(QStringLiteral("Label") + QString::number(n));
            text(label, label.caption);
        }
        rule(l.at(QStringLiteral("Line1")));
        rule(l.at(QStringLiteral("Line2")));
        text(l.at(QStringLiteral("lblPage")), l.at(QStringLiteral("lblPage")).caption);
        text(l.at(QStringLiteral("lblPageNom")), QString::number(page));
        y += l.section(QStringLiteral("PageHeader"));
        pageTop = y;
    }

    void groupHeader(const QVariant &value)
    {
        text(l.at(QStringLiteral("lblGroup")), l.at(QStringLiteral("lblGroup")).caption);
        text(l.at(QStringLiteral("txtGroup")), reportValueText(value, {}, {}));
        y += l.section(QStringLiteral("GroupHeader"));
    }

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

    void add(qsizetype row, std::vector<double> &sums) const
    {
        for (size_t i = 0; i < r.columns.size(); ++i)
            if (r.columns[i].summed)
                sums[i] += d.value(row, columnIndex[i]).toDouble();
    }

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
        if (any)
            rule(l.at(line));
        if (prefix == QLatin1String("SubTotal"))
            y += l.section(QStringLiteral("GroupFooter"));
    }

    void text(const LayoutControl &c, QString value, bool cut = false)
    {
        if (!c.visible || c.width <= 0 || value.isEmpty())
            return;
        if (cut) {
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
                double w = it != widths.cend() ? *it : -1;
                if (w < 0) {
                    w = measure.width(value);
                    widths.insert(value, w);
                }
                if (w > c.width) {
                    // Cut near the width in one step, then to the width.
                    value.truncate(qsizetype(value.size() * c.width / w) + 1);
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
        t.Top = float(y + c.top);
        t.Width = float(c.width);
        t.Height = float(c.height);
        t.Alignment = qint16(c.alignment);
        t.Text = value;
        t.Page = page;
        out.PageTexts.append(std::move(t));
    }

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
    double y = 0;
    double pageTop = 0;
    double bottom = 0;
    QString date;
    std::vector<int> columnIndex;
    int groupIndex = -1;
    Rendering::TextMeasure measure;
    const ReportFont *measured = nullptr;
    QHash<QString, double> widths; // of the data font
    std::vector<const LayoutControl *> boxes;
};

}

void renderReport(const PlacedReport &report, const ReportData &data, double width, double height,
                  const QDate &printed, Rendering::PageLists &lists, Rendering::PageState &state)
{
    lists.Clear();
    // A text per shown column and row, and the bands' own: room for them
    // at once, rather than the list growing by steps over the whole report.
    lists.PageTexts.reserve(1 + data.rowCount() * qsizetype(report.columns.size() + 1) + 64);
    Renderer renderer(report, data, width, height, lists);
    renderer.run(printed);
    state.PageWidth = qint32(std::lround(width));
    state.PageHeight = qint32(std::lround(height));
    state.PageCount = renderer.page;
    state.CurrentPage = 1;
    state.LeftMargin = 0;
    state.TopMargin = 0;
    state.BottomMargin = 0;
    state.HeadWidth = qint32(std::lround(report.rightEdge));
}

}
