#pragma once

#include "platform/TableFiles.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <vector>

// Reading the marketplace's sales-history file, with no database: the text
// from its header on, the table, the sales to import grouped by order, and
// the readers of its numbers and dates. MarketplaceImport.h writes them.
namespace Module1 {

// "&amp;" → "&", "&quot;" → '"', "&lt;" → "<", "&gt;" → ">", in that order.
QString DecodeXmlEntities(const QString &text);
// Doubles a quotation mark written inside a field (not first or last of the
// text, no comma on either side, not after a line feed or before a carriage
// return); the marks that open and close fields stay single.
QString DoubleInnerQuotes(const QString &text);

}

namespace Module {
// The number that the text holds from the first position at which the rest
// reads as a number ("US $12.50" → 12.5, "£1,234.50" → 1234.5, with a
// decimal comma "EUR 3,50" → 3.5); 0 for a blank text. symbol (when given)
// gets the characters before that position. ok (when given) turns false for
// a text that is no amount the program takes, and the result is then 0: the
// first number it holds is beyond 99,999,999,999 ("£1e308"), it spells a
// number that is not finite ("£NaN", "US $-Infinity", "inf"), the characters
// before the number hold a digit or a sign ("£0x1p1024", "-£5.00"), or no
// position reads as a number ("£∞", "#NUM!", "12.50 approx.", "free"). The
// minus signs of Marketplace::PlainMinus are read as "-" wherever they stand
// ("−£5.00" is refused as "-£5.00" is, "£−5.00" is -5).
double MoneyTextToNumber(const QString &text, QString *symbol = nullptr, bool *ok = nullptr);
}

namespace Marketplace {

inline const QString NotSalesHistory = QStringLiteral("It's not a sales history file");
inline const QString HeaderText = QStringLiteral("Sales Record Number");

// The largest price, quantity or amount an order takes: its totals stay
// exact to the cent.
constexpr double LargestNumber = 99999999999.0;

enum class NumberText { None, Number, OutOfRange };

// A whole text that reads as a number: digits with an optional decimal point
// and comma groups of three, an optional sign and exponent. A number beyond
// the largest one an order takes is out of range. The minus signs of
// PlainMinus count as "-".
NumberText ReadNumberText(const QString &text, double &out);

// The text with the other spellings of a minus sign (U+2212 minus sign,
// U+2010 hyphen, U+FE63 small hyphen-minus, U+FF0D full-width hyphen-minus)
// written as "-", wherever they stand: a spreadsheet or a shop's export
// writes a negative amount with any of them.
QString PlainMinus(const QString &text);

// The file's text from its first "Sales Record Number" on, with the inner
// quotation marks doubled; empty when the text has no such header.
QString UsefulPart(const QString &text);
// A sale-date text as a date (ISO, day/month/year, "15-Mar-26", "Mar-15-26" …);
// invalid when it is none.
QDate ReadDate(const QString &text);

// The rows of one order, in file order (positions in the table's rows).
struct OrderRows
{
    QString number;  // the prefix and the file's sales record number
    QList<int> rows;
    // How many rows of the file have been gone through when the order is
    // imported: the row that begins the next order is seen first.
    int rowsSeen = 0;
};

// The rows of the file as read: each cell is found by its place in the
// text read (kept, not copied) or, for a cell joined from pieces (a doubled
// quote), in a text of such cells. No string or QVariant is made per cell.
class SalesRows
{
public:
    qsizetype rowCount() const { return qsizetype(m_rowStart.size()) - 1; }
    // The text of a cell; empty for an empty cell and for a column beyond the
    // row's last cell.
    QStringView cell(qsizetype row, int column) const
    {
        const size_t at = m_rowStart[size_t(row)] + size_t(column);
        if (column < 0 || at >= m_rowStart[size_t(row) + 1])
            return {};
        const Span &c = m_cells[at];
        return QStringView(c.joined ? m_joined : m_text).sliced(c.begin, c.size);
    }
    // How many cells the row holds (the file's rows may be shorter than the header).
    int cellCount(qsizetype row) const { return int(m_rowStart[size_t(row) + 1] - m_rowStart[size_t(row)]); }

    // Keeps the text that the reader reads (a shared copy, not a deep one).
    void setText(const QString &text) { m_text = text; }
    // Appends a row of the reader's current record, from its field `from` on.
    void append(const TableFiles::CsvReader &record, qsizetype from);

private:
    struct Span
    {
        quint32 begin = 0;
        quint32 size : 31;
        quint32 joined : 1; // in m_joined, not in m_text
    };
    QString m_text;                     // the text read
    QString m_joined;                   // the cells joined from pieces
    std::vector<Span> m_cells;          // every row's cells, one row after the other
    std::vector<quint32> m_rowStart{0}; // each row's first cell, and the end
};

struct SalesHistory
{
    QStringList columnNames; // as a table of the file names them (an empty header F<n>)
    SalesRows rows;          // the rows after the header
    QHash<QString, int> columns; // the first position of each column name
    QList<OrderRows> orders;
};

// Reads a working copy's text (its first line the headers) and groups the
// sales that are not dispatched yet into orders by record number, the
// prefix before each. Throws std::runtime_error for a text that is not a
// sales history (no "Sales Record Number" first, a required column missing).
SalesHistory ReadSalesHistory(const QString &csvText, const QString &prefix);

}
