#pragma once

#include <QVariant>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace ado {

// The text of `length` bytes of UTF-8 (plain ASCII widened without the decoder).
QString textFromUtf8(const char *utf8, qsizetype length);

// The values of a result, column by column, in fixed blocks of rows so that
// a growing result is never copied. A cell is one kind byte and eight bytes:
// whole numbers and doubles in place, dates as a day number and milliseconds,
// texts as UTF-8 in shared text blocks; anything else (and every value written
// by an edit that is not a number) is kept as a QVariant on the side.
// A text of up to eight bytes is kept in the cell itself.
// A million rows of six columns take about a third of what QVariants would.
//
// The first blocks of a result come from a small process-wide reserve of
// freed blocks; a large result takes the rest from chunks of its own that go
// back to the operating system when the store is reset or destroyed, so that
// closing a big list gives its memory back.
class CellStore
{
    struct Block;

public:
    // ShortText + n: a text of n bytes (0 to 8) held in the payload itself.
    enum Kind : quint8 { Null = 0, Int = 1, Double = 2, Text = 3, Date = 4, Boxed = 5, ShortText = 8 };

    CellStore() = default;
    ~CellStore();
    CellStore(CellStore &&other) noexcept;
    CellStore &operator=(CellStore &&other) noexcept;
    CellStore(const CellStore &) = delete;
    CellStore &operator=(const CellStore &) = delete;

    // Freed blocks kept for the next result; beyond it memory is given back.
    static constexpr size_t kReserveBytes = size_t(16) << 20;

    void reset(int columns);
    int columnCount() const { return m_columns; }
    qsizetype rowCount() const { return m_rows; }

    // Adds a row of Nulls and returns its number.
    qsizetype appendRow()
    {
        const qsizetype row = m_rows;
        if (slot(row) == 0)
            addBlocks();
        ++m_rows;
        for (int c = 0; c < m_columns; ++c)
            cell(row, c).kind[slot(row)] = Null;
        return row;
    }

    // Numbers and Null are built here; texts, dates and boxed values in getOther.
    QVariant get(qsizetype row, int col) const
    {
        const CellRef c = cell(row, col);
        const quint64 p = c.payload[slot(row)];
        const quint8 k = c.kind[slot(row)];
        if (k == Double) {
            double d;
            std::memcpy(&d, &p, sizeof d);
            return QVariant(d);
        }
        if (k == Int) {
            const qint64 v = qint64(p);
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
                return QVariant(int(v));
            return QVariant(qlonglong(v));
        }
        if (k == Null)
            return QVariant();
        return getOther(k, p);
    }
    void set(qsizetype row, int col, const QVariant &value);
    // A cell read as its kind holds it, without a QVariant: intAt for kind
    // Int, doubleAt for Double, textAt for Text (the value get() gives).
    qint64 intAt(qsizetype row, int col) const { return qint64(cell(row, col).payload[slot(row)]); }
    double doubleAt(qsizetype row, int col) const
    {
        const quint64 p = cell(row, col).payload[slot(row)];
        double d;
        std::memcpy(&d, &p, sizeof d);
        return d;
    }
    QString textAt(qsizetype row, int col) const;
    Kind kind(qsizetype row, int col) const
    {
        const quint8 k = cell(row, col).kind[slot(row)];
        return k >= ShortText ? Text : Kind(k);
    }

    // Adds a row whose cells the caller fills at once, every one of them,
    // through the setters below or rowCells.
    qsizetype appendUnsetRow()
    {
        const qsizetype row = m_rows;
        if (slot(row) == 0)
            addBlocks();
        ++m_rows;
        return row;
    }

    // The cells of one row, for filling a row just added column by column
    // without finding its blocks again for every value.
    class RowCells
    {
    public:
        void setNull(int col) const { put(col, Null, 0); }
        void setInt(int col, qint64 v) const { put(col, Int, quint64(v)); }
        void setDouble(int col, double v) const
        {
            quint64 bits;
            std::memcpy(&bits, &v, sizeof bits);
            put(col, Double, bits);
        }
        // A text of up to eight bytes; a longer one goes through CellStore::setText.
        void setShortText(int col, const char *utf8, qsizetype length) const
        {
            quint64 bits = 0;
            if (length > 0)
                std::memcpy(&bits, utf8, size_t(length));
            put(col, Kind(ShortText + length), bits);
        }

    private:
        friend class CellStore;
        void put(int col, quint8 k, quint64 payload) const
        {
            m_blocks[col].kind[m_slot] = k;
            m_blocks[col].payload[m_slot] = payload;
        }
        const Block *m_blocks;
        qsizetype m_slot;
    };
    static constexpr qsizetype kShortText = 8;
    RowCells rowCells(qsizetype row) const;

    // Fast setters used while reading a result into the last row.
    void setNull(qsizetype row, int col) { put(row, col, Null, 0); }
    void setInt(qsizetype row, int col, qint64 v) { put(row, col, Int, quint64(v)); }
    void setDouble(qsizetype row, int col, double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        put(row, col, Double, bits);
    }
    void setText(qsizetype row, int col, const char *utf8, qsizetype length)
    {
        if (length <= 8) {
            quint64 bits = 0;
            if (length > 0)
                std::memcpy(&bits, utf8, size_t(length));
            put(row, col, Kind(ShortText + length), bits);
            return;
        }
        setLongText(row, col, utf8, length);
    }
    void setDate(qsizetype row, int col, qint64 julianDay, int msecsOfDay)
    {
        put(row, col, Date, quint64(julianDay) * 86400000ull + quint64(msecsOfDay));
    }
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
    Memory take(size_t bytes);
    char *carve(size_t bytes);
    void release();
    void addBlocks();
    void setLongText(qsizetype row, int col, const char *utf8, qsizetype length);
    QVariant getOther(quint8 kind, quint64 payload) const;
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
    void put(qsizetype row, int col, quint8 k, quint64 payload)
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
    size_t m_bytes = 0; // block memory held
    // A large result takes its blocks from chunks of LargeMemory, given back
    // when the store is reset or destroyed.
    struct Chunk
    {
        char *base;
        size_t size;
        size_t used;
    };
    std::vector<Chunk> m_chunks;
};

}
