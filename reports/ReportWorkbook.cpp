/*
 * Writes a finished report to an xlsx file through libxlsxwriter, with live SUM formulas for the
 * totals. writeReportWorkbook builds a Writer, whose constructor opens the book and prepares the
 * formats, and whose write() puts down the title rows, the captions and then the flat or grouped
 * body, strictly from top to bottom. Library errors become exceptions, which writeReportWorkbook
 * turns into false and a message. Row numbers in the body count from 1 as in the sheet and are
 * lowered by one in the library calls.
 */
#include "reports/ReportWorkbook.h"

#include "reports/ReportCsv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <xlsxwriter.h>

#include <algorithm>
#include <stdexcept>

namespace Reports {

// Turns a column number counted from 1 into letters, last letter first. For 28 the remainder 27 %
// 26 = 1 gives B and 27 / 26 = 1 goes on to give A, so "AB". Zero or less gives an empty text.
QString columnLetters(int column)
{
    QString out;
    while (column > 0) {
        // The letters have no zero digit, so one is taken off before each division; this way 26
        // gives "Z" and stops.
        const int rest = (column - 1) % 26;
        out.prepend(QChar(u'A' + rest));
        column = (column - 1) / 26;
    }
    return out;
}

// Rewrites the R1C1 references of a formula for the cell at row and column, both counted from 1.
// At row 8, column 2, "=SUM(R[-3]C:R[-1]C)" becomes "=SUM(B5:B7)", and "R5C2" becomes "$B$5"
// wherever it stands.
QString r1c1ToA1(const QString &formula, int row, int column)
{
    // The checks on both sides keep the pattern from matching inside longer names or function
    // names.
    static const QRegularExpression ref(QStringLiteral("(?<![A-Za-z0-9_$])R(\\[-?\\d+\\]|\\d+)?C(\\[-?\\d+\\]|\\d+)?(?![A-Za-z0-9_(])"));
    QString out;
    qsizetype at = 0;
    // No number means the formula's own row or column, a number in brackets is an offset from it,
    // and a bare number is absolute and gets a $.
    auto part = [](const QString &text, int base, bool *absolute) {
        *absolute = false;
        if (text.isEmpty())
            return base;
        if (text.startsWith(u'['))
            return base + text.mid(1, text.size() - 2).toInt();
        *absolute = true;
        return text.toInt();
    };
    for (auto it = ref.globalMatch(formula); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += formula.mid(at, m.capturedStart() - at);
        bool absRow = false, absColumn = false;
        const int r = part(m.captured(1), row, &absRow);
        const int c = part(m.captured(2), column, &absColumn);
        out += (absColumn ? QStringLiteral("$") : QString()) + columnLetters(c) + (absRow ? QStringLiteral("$") : QString())
               + QString::number(r);
        at = m.capturedEnd();
    }
    out += formula.mid(at);
    return out;
}

namespace {

struct Failure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

void check(lxw_error e)
{
    if (e != LXW_NO_ERROR)
        throw Failure(lxw_strerror(e));
}

class Writer
{
public:
    Writer(const QString &path, const WorkbookReport &in)
        : in(in), r(*in.report), d(*in.data)
    {
        lxw_workbook_options options{};
        // In this mode the library keeps only the current row in memory, so a cell in a row
        // already left can no longer be written. All output below therefore has to go down the
        // sheet.
        options.constant_memory = LXW_TRUE;
        tmp = QDir::tempPath().toUtf8();
        // The option holds a bare pointer into tmp, so the byte array must outlive its use.
        options.tmpdir = tmp.data();
        book = workbook_new_opt(path.toUtf8().constData(), &options);
        if (!book)
            throw Failure("The workbook file cannot be created.");
        sheet = workbook_add_worksheet(book, nullptr);
        if (!sheet)
            throw Failure("The worksheet cannot be added.");
        // Column names are looked up once here; index[i] is then the data column of placed column
        // i for every row.
        for (const PlacedColumn &c : r.columns)
            index.push_back(d.column(c.column));
        widths.assign(r.columns.size(), 0);
        makeFormats();
    }

    ~Writer()
    {
        // Reached with a book only when write() did not get to its own close. The result is
        // ignored because throwing while another exception unwinds would end the program.
        if (book)
            workbook_close(book);
    }

    // The last step reached in a grouped report, added to the error message; a flat report leaves
    // it empty.
    QString stage;

    void write()
    {
        top();
        header();
        if (r.grouped)
            grouped();
        else
            flat();
        // Column widths from the texts of rows 4 onwards.
        for (size_t i = 0; i < widths.size(); ++i)
            check(worksheet_set_column(sheet, lxw_col_t(i), lxw_col_t(i), std::min(80.0, std::max(8.43, widths[i] + 2.0)),
                                       nullptr));
        // The pointer is cleared before closing, since closing frees the book and the destructor
        // must not close it again if check throws.
        lxw_workbook *b = book;
        book = nullptr;
        check(workbook_close(b));
    }

private:
    lxw_format *font(const ReportFont &f)
    {
        lxw_format *x = workbook_add_format(book);
        format_set_font_name(x, f.name.toUtf8().constData());
        format_set_font_size(x, f.size);
        if (f.bold)
            format_set_bold(x);
        if (f.italic)
            format_set_italic(x);
        return x;
    }

    lxw_format *make(bool bold, bool amount, bool fill)
    {
        lxw_format *x = workbook_add_format(book);
        if (bold)
            format_set_bold(x);
        if (amount)
            format_set_num_format(x, amountFormat.constData());
        if (fill) {
            format_set_pattern(x, LXW_PATTERN_SOLID);
            format_set_bg_color(x, 0xC0C0C0);
        }
        return x;
    }

    void makeFormats()
    {
        // Must be set before the make calls, which read it for the amount formats.
        amountFormat = in.amountFormat.toUtf8();
        headerFont = font(in.fonts.header);
        filterFont = font(in.fonts.filter);
        // A format of its own, though the font is the filter's: the date pattern set next would
        // otherwise also apply to the filter format.
        dateFont = font(in.fonts.filter);
        format_set_num_format(dateFont, "mm/dd/yyyy");
        caption = make(true, false, true);
        format_set_border(caption, LXW_BORDER_THIN);
        bold = make(true, false, false);
        amount = make(false, true, false);
        boldAmount = make(true, true, false);
        totalAmount = make(true, true, true);
        fill = make(false, false, true);
        date = workbook_add_format(book);
        format_set_num_format(date, "mm/dd/yyyy");
    }

    static std::string utf8(const QString &s) { return s.toStdString(); }

    // The positions are fixed: an absent location or filter leaves its cell empty, so the captions
    // stay in row 4. These texts skip seen(), so a long title or filter does not widen a column.
    void top()
    {
        check(worksheet_write_string(sheet, 0, 0, utf8(in.texts.header).c_str(), headerFont));
        lxw_datetime today{in.today.year(), in.today.month(), in.today.day(), 0, 0, 0};
        check(worksheet_write_datetime(sheet, 1, 0, &today, dateFont));
        if (in.location)
            check(worksheet_write_string(sheet, 1, 1, utf8(QStringLiteral("Location:  ") + in.texts.locationName).c_str(),
                                         filterFont));
        if (in.texts.printFilter)
            check(worksheet_write_string(sheet, 2, 0, utf8(QStringLiteral("Filter:  ") + in.texts.filterText).c_str(),
                                         filterFont));
    }

    void header()
    {
        for (size_t i = 0; i < r.columns.size(); ++i) {
            check(worksheet_write_string(sheet, 3, lxw_col_t(i), utf8(r.columns[i].caption).c_str(), caption));
            seen(i, r.columns[i].caption);
        }
    }

    // Remembers the longest text of a column in characters. write() adds 2 and keeps the width
    // between 8.43 and 80, so 10 characters give 12 and 100 give 80.
    void seen(size_t column, const QString &text)
    {
        widths[column] = std::max(widths[column], double(text.size()));
    }

    bool numeric(size_t i) const { return r.columns[i].type == TypeNum || r.columns[i].type == TypeNum2; }

    // One value as stored; numbers of a numeric column count in the sums.
    double cell(int row, size_t i, const QVariant &v)
    {
        const PlacedColumn &c = r.columns[i];
        lxw_format *f = c.type == TypeNum2 ? amount : nullptr;
        // Writes no cell and adds nothing to the sums.
        if (v.isNull() || !v.isValid())
            return 0;
        const int type = v.typeId();
        if (type == QMetaType::QDateTime || type == QMetaType::QDate) {
            const QDateTime dt = v.toDateTime();
            lxw_datetime x{dt.date().year(), dt.date().month(), dt.date().day(), dt.time().hour(), dt.time().minute(),
                           double(dt.time().second())};
            check(worksheet_write_datetime(sheet, lxw_row_t(row - 1), lxw_col_t(i), &x, date));
            // Stands for the ten characters shown; a time of day is stored in the cell but the
            // format hides it.
            seen(i, QStringLiteral("00/00/0000"));
            return 0;
        }
        bool ok = false;
        // Text in a column that is not numeric stays text, so "00123" keeps its zeros. In a
        // numeric column "12.5" becomes the number 12.5, and text that does not parse is written
        // as text and counts as 0.
        const double number = (type == QMetaType::QString && !numeric(i)) ? 0 : v.toDouble(&ok);
        if (ok && (numeric(i) || type != QMetaType::QString)) {
            check(worksheet_write_number(sheet, lxw_row_t(row - 1), lxw_col_t(i), number, f));
            seen(i, c.type == TypeNum2 ? reportNumber(number) : QString::number(number, 'g', 15));
            // A number in any other column is written as a number but stays out of the sums.
            return numeric(i) ? number : 0;
        }
        const QString text = v.toString();
        if (text.isEmpty())
            return 0;
        check(worksheet_write_string(sheet, lxw_row_t(row - 1), lxw_col_t(i), utf8(text).c_str(), f));
        seen(i, text);
        return 0;
    }

    // Used for measuring only; the three blanks leave some room, so 12.5 counts as 8 characters.
    QString reportNumber(double v) const { return QString::number(v, 'f', 2) + QStringLiteral("   "); }

    // The value is stored as the formula's result, for programs that show the sheet without
    // recalculating, so it must equal what the formula yields.
    void sumCell(int row, size_t i, const QString &r1c1, double value, lxw_format *f)
    {
        const QString a1 = r1c1ToA1(r1c1, row, int(i) + 1);
        check(worksheet_write_formula_num(sheet, lxw_row_t(row - 1), lxw_col_t(i), utf8(a1).c_str(), f, value));
        seen(i, reportNumber(value));
    }

    void flat()
    {
        int row = 5;
        std::vector<double> sums(r.columns.size(), 0.0);
        for (qsizetype k = 0; k < d.rowCount(); ++k, ++row)
            for (size_t i = 0; i < r.columns.size(); ++i)
                sums[i] += cell(row, i, d.value(k, index[i]));
        // With three rows in 5 to 7, row is now 8 and k is 3, so the formula covers the three
        // cells above it.
        const int k = row - 5;
        for (size_t i = 0; i < r.columns.size(); ++i) {
            if (!r.columns[i].summed)
                continue;
            // Without rows the range would take in the total's own cell and refer to itself, so a
            // plain 0 is written.
            if (k > 0)
                sumCell(row, i, QStringLiteral("=SUM(R[-%1]C:R[-1]C)").arg(k), sums[i], totalAmount);
            else
                check(worksheet_write_number(sheet, lxw_row_t(row - 1), lxw_col_t(i), 0, totalAmount));
        }
    }

    // Each group takes a heading row, its data rows and a subtotal row; the grand total follows
    // directly after the last subtotal. sub starts anew for each group, while running adds up over
    // all of them.
    void grouped()
    {
        int row = 5;
        const size_t n = r.columns.size();
        std::vector<double> running(n, 0.0);
        std::vector<QString> lists(n);
        for (const ReportData::Group &g : d.groups) {
            stage = r.groupCaption;
            const int heading = row;
            const QString title = r.groupCaption + QStringLiteral(":  ") + cellText(g.value);
            check(worksheet_write_string(sheet, lxw_row_t(row - 1), 0, utf8(title).c_str(), bold));
            ++row;
            std::vector<double> sub(n, 0.0);
            for (const qsizetype k : g.rows) {
                for (size_t i = 0; i < n; ++i) {
                    const double v = cell(row, i, d.value(k, index[i]));
                    sub[i] += v;
                    running[i] += v;
                }
                ++row;
            }
            stage = QStringLiteral("before subtotal");
            // With the heading in row 5 and data in 6 to 8, row is 9 and the span is 3, which
            // leaves the heading out of the subtotal.
            const int span = row - heading - 1;
            for (size_t i = 0; i < n; ++i) {
                if (!r.columns[i].summed || span <= 0)
                    continue;
                sumCell(row, i, QStringLiteral("=SUM(R[-%1]C:R[-1]C)").arg(span), sub[i], boldAmount);
                if (!lists[i].isEmpty())
                    lists[i] += QLatin1Char(',');
                // Collects the subtotal cells as absolute references, so that the grand total adds
                // subtotals and does not count data rows twice.
                lists[i] += QStringLiteral("R%1C%2").arg(row).arg(i + 1);
            }
            stage = QStringLiteral("after subtotal");
            // Moves on even when no column is summed, which leaves an empty row between groups.
            ++row;
        }
        stage = QStringLiteral("before total");
        for (size_t i = 0; i < n; ++i) {
            // Columns without subtotals get an empty filled cell, so the shading runs across the
            // whole total row.
            if (lists[i].isEmpty()) {
                check(worksheet_write_blank(sheet, lxw_row_t(row - 1), lxw_col_t(i), fill));
                continue;
            }
            // A long list of references is replaced by the sum already counted. With
            // five-character references such as R10C2, eight groups make 47 characters and keep
            // the formula, while nine make 53 and get the number.
            if (lists[i].size() > 49) {
                check(worksheet_write_number(sheet, lxw_row_t(row - 1), lxw_col_t(i), running[i], totalAmount));
                seen(i, reportNumber(running[i]));
            } else {
                sumCell(row, i, QStringLiteral("=SUM(") + lists[i] + QLatin1Char(')'), running[i], totalAmount);
            }
        }
        // Stays set while write() sets the widths and closes the book, so a failure there is
        // reported with this text.
        stage = QStringLiteral("after total");
    }

    // References only: the input, its report and its data must exist and outlive the Writer.
    const WorkbookReport &in;
    const PlacedReport &r;
    const ReportData &d;
    QByteArray tmp;
    QByteArray amountFormat;
    lxw_workbook *book = nullptr;
    lxw_worksheet *sheet = nullptr;
    std::vector<int> index;
    std::vector<double> widths;
    lxw_format *headerFont = nullptr, *filterFont = nullptr, *dateFont = nullptr, *caption = nullptr, *bold = nullptr,
               *amount = nullptr, *boldAmount = nullptr, *totalAmount = nullptr, *fill = nullptr, *date = nullptr;
};

}

bool writeReportWorkbook(const QString &path, const WorkbookReport &input, QString *error)
{
    QString stage;
    try {
        Writer w(path, input);
        try {
            w.write();
        } catch (...) {
            // Copied here because the Writer is destroyed before the outer handler runs.
            stage = w.stage;
            throw;
        }
        return true;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what()) + QLatin1Char(' ') + stage;
        return false;
    }
}

}
