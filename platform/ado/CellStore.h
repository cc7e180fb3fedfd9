#pragma once

#include <QVariant>
#include <memory>
#include <vector>

namespace ado {

// The values of a result, column by column, in fixed blocks of rows so that
// a growing result is never copied. A cell is one kind byte and eight bytes:
// whole numbers and doubles in place, dates as a day number and milliseconds,
// texts as UTF-8 in shared text blocks; anything else (and every value written
// by an edit that is not a number) is kept as a QVariant on the side.
// A million rows of six columns take about a third of what QVariants would.
class CellStore
{
public:
    enum Kind : quint8 { Null = 0, Int = 1, Double = 2, Text = 3, Date = 4, Boxed = 5 };

    void reset(int columns);
    int columnCount() const { return m_columns; }
    qsizetype rowCount() const { return m_rows; }

    // Adds a row of Nulls and returns its number.
    qsizetype appendRow();

    QVariant get(qsizetype row, int col) const;
    void set(qsizetype row, int col, const QVariant &value);
    Kind kind(qsizetype row, int col) const { return Kind(cell(row, col).kind[slot(row)]); }

    // Fast setters used while reading a result into the last row.
    void setNull(qsizetype row, int col) { put(row, col, Null, 0); }
    void setInt(qsizetype row, int col, qint64 v) { put(row, col, Int, quint64(v)); }
    void setDouble(qsizetype row, int col, double v);
    void setText(qsizetype row, int col, const char *utf8, qsizetype length);
    void setDate(qsizetype row, int col, qint64 julianDay, int msecsOfDay);
    void setBoxed(qsizetype row, int col, QVariant v);

private:
    static constexpr int kBlockBits = 13; // blocks below the allocator's mmap threshold are reused, not faulted in anew
    static constexpr qsizetype kBlockRows = qsizetype(1) << kBlockBits;
    static constexpr qsizetype kTextBlock = qsizetype(1) << 16;

    // Blocks come from a small process-wide pool: a list that is closed and
    // opened again reuses memory already mapped instead of faulting in new pages.
    struct Recycle
    {
        size_t bytes;
        void operator()(char *p) const;
    };
    using Memory = std::unique_ptr<char[], Recycle>;
    static Memory take(size_t bytes);
    struct Block
    {
        Memory memory{nullptr, Recycle{0}};
        quint8 *kind = nullptr;
        quint64 *payload = nullptr;
    };
    struct CellRef
    {
        quint8 *kind;
        quint64 *payload;
    };
    static qsizetype slot(qsizetype row) { return row & (kBlockRows - 1); }
    CellRef cell(qsizetype row, int col) const
    {
        const Block &b = m_blocks[size_t((row >> kBlockBits) * m_columns + col)];
        return {b.kind, b.payload};
    }
    void put(qsizetype row, int col, Kind k, quint64 payload)
    {
        const CellRef c = cell(row, col);
        c.kind[slot(row)] = k;
        c.payload[slot(row)] = payload;
    }

    int m_columns = 0;
    qsizetype m_rows = 0;
    std::vector<Block> m_blocks; // block-major: all columns of rows 0..16383, then the next rows
    std::vector<Memory> m_text;
    qsizetype m_textUsed = kTextBlock;
    std::vector<QVariant> m_boxed;
};

}
