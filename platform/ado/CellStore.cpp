#include "platform/ado/CellStore.h"

#include "platform/ado/LargeMemory.h"

#include <QDateTime>
#include <cstring>
#include <mutex>

namespace ado {

namespace {

struct Pool
{
    std::mutex mutex;
    std::vector<std::pair<size_t, char *>> free;
    size_t bytes = 0;
    static constexpr size_t kLimit = CellStore::kReserveBytes;
};

Pool &pool()
{
    static Pool *p = new Pool; // never destroyed: blocks may be returned at exit
    return *p;
}

}

namespace {
// A result that holds this much, beyond its first block of rows, takes
// further blocks from chunks.
constexpr size_t kChunkAfter = size_t(2) << 20;
constexpr size_t kChunkBytes = size_t(8) << 20;
// Chunks kept for the next large result: fresh memory from the system is
// wiped by it page by page, memory kept is written over as it stands.
constexpr size_t kChunkReserve = size_t(16) << 20;

struct ChunkReserve
{
    std::mutex mutex;
    std::vector<char *> chunks; // each kChunkBytes
};

ChunkReserve &chunkReserve()
{
    static ChunkReserve *r = new ChunkReserve; // never destroyed, as the pool
    return *r;
}

char *reservedChunk()
{
    ChunkReserve &r = chunkReserve();
    std::lock_guard lock(r.mutex);
    if (r.chunks.empty())
        return nullptr;
    char *mem = r.chunks.back();
    r.chunks.pop_back();
    return mem;
}

// Keeps a chunk for the next result when there is room; false when the
// caller is to give it back.
bool keepChunk(char *mem, size_t size)
{
    if (size != kChunkBytes)
        return false;
    ChunkReserve &r = chunkReserve();
    std::lock_guard lock(r.mutex);
    if ((r.chunks.size() + 1) * kChunkBytes > kChunkReserve)
        return false;
    r.chunks.push_back(mem);
    return true;
}
}

char *CellStore::carve(size_t bytes)
{
    if (m_chunks.empty() || m_chunks.back().used + bytes > m_chunks.back().size) {
        const size_t size = LargeMemory::rounded(qMax(kChunkBytes, bytes));
        void *mem = size == kChunkBytes ? reservedChunk() : nullptr;
        if (!mem)
            mem = LargeMemory::map(size);
        if (!mem)
            return nullptr;
        m_chunks.push_back({static_cast<char *>(mem), size, 0});
    }
    Chunk &c = m_chunks.back();
    char *mem = c.base + c.used;
    c.used += (bytes + 63) & ~size_t(63);
    return mem;
}

CellStore::Memory CellStore::take(size_t bytes)
{
    // The first block of each column is never carved: in a wide result of a
    // few rows those blocks are mostly never touched, and a chunk is wiped
    // whole when it is taken from the system.
    const bool firstColumnBlock = m_rows < kBlockRows && bytes == size_t(kBlockRows) * (sizeof(quint64) + 1);
    if (m_bytes >= kChunkAfter && !firstColumnBlock) {
        if (char *mem = carve(bytes))
            return Memory(mem, Recycle{0}); // freed with its chunk
    }
    Pool &p = pool();
    {
        std::lock_guard lock(p.mutex);
        for (auto it = p.free.rbegin(); it != p.free.rend(); ++it) {
            if (it->first == bytes) {
                char *mem = it->second;
                p.free.erase(std::next(it).base());
                p.bytes -= bytes;
                return Memory(mem, Recycle{bytes});
            }
        }
    }
    return Memory(new char[bytes], Recycle{bytes});
}

void CellStore::Recycle::operator()(char *mem) const
{
    if (!mem || bytes == 0)
        return;
    Pool &p = pool();
    {
        std::lock_guard lock(p.mutex);
        if (p.bytes + bytes <= Pool::kLimit) {
            p.free.emplace_back(bytes, mem);
            p.bytes += bytes;
            return;
        }
    }
    delete[] mem;
}

CellStore::~CellStore()
{
    release();
}

CellStore::CellStore(CellStore &&other) noexcept
    : m_columns(other.m_columns), m_rows(other.m_rows), m_blocks(std::move(other.m_blocks)),
      m_text(std::move(other.m_text)), m_textUsed(other.m_textUsed), m_boxed(std::move(other.m_boxed)),
      m_bytes(other.m_bytes), m_chunks(std::move(other.m_chunks))
{
    other.m_rows = 0;
    other.m_blocks.clear();
    other.m_text.clear();
    other.m_textUsed = kTextBlock;
    other.m_bytes = 0;
    other.m_chunks.clear();
}

CellStore &CellStore::operator=(CellStore &&other) noexcept
{
    if (this != &other) {
        release();
        m_columns = other.m_columns;
        m_rows = other.m_rows;
        m_blocks = std::move(other.m_blocks);
        m_text = std::move(other.m_text);
        m_textUsed = other.m_textUsed;
        m_boxed = std::move(other.m_boxed);
        m_bytes = other.m_bytes;
        m_chunks = std::move(other.m_chunks);
        other.m_chunks.clear();
        other.m_rows = 0;
        other.m_blocks.clear();
        other.m_text.clear();
        other.m_textUsed = kTextBlock;
        other.m_bytes = 0;
    }
    return *this;
}

void CellStore::release()
{
    m_blocks.clear();
    m_text.clear();
    m_boxed.clear();
    m_rows = 0;
    m_textUsed = kTextBlock;
    m_bytes = 0;
    for (const Chunk &c : m_chunks)
        if (!keepChunk(c.base, c.size))
            LargeMemory::unmap(c.base, c.size);
    m_chunks.clear();
}

void CellStore::reset(int columns)
{
    release();
    m_columns = columns;
}

void CellStore::addBlocks()
{
    // All columns' blocks or none, so that a failed allocation leaves the rows as they were.
    const size_t bytes = size_t(kBlockRows) * (sizeof(quint64) + 1);
    m_blocks.reserve(m_blocks.size() + size_t(m_columns));
    std::vector<Block> added(static_cast<size_t>(m_columns));
    for (Block &b : added) {
        b.memory = take(bytes);
        m_bytes += bytes;
        b.payload = reinterpret_cast<quint64 *>(b.memory.get());
        b.kind = reinterpret_cast<quint8 *>(b.memory.get() + kBlockRows * qsizetype(sizeof(quint64)));
    }
    for (Block &b : added)
        m_blocks.push_back(std::move(b));
}

void CellStore::setLongText(qsizetype row, int col, const char *utf8, qsizetype length)
{
    const qsizetype need = qsizetype(sizeof(quint32)) + length;
    if (need > kTextBlock / 4) {
        setBoxed(row, col, QString::fromUtf8(utf8, length));
        return;
    }
    if (m_textUsed + need > kTextBlock) {
        m_text.push_back(take(size_t(kTextBlock)));
        m_bytes += size_t(kTextBlock);
        m_textUsed = 0;
    }
    char *p = m_text.back().get() + m_textUsed;
    const quint32 len = quint32(length);
    std::memcpy(p, &len, sizeof len);
    std::memcpy(p + sizeof len, utf8, size_t(length));
    put(row, col, Text, (quint64(m_text.size() - 1) << 32) | quint64(m_textUsed));
    m_textUsed += need;
}

void CellStore::setBoxed(qsizetype row, int col, QVariant v)
{
    m_boxed.push_back(std::move(v));
    put(row, col, Boxed, quint64(m_boxed.size() - 1));
}

CellStore::RowCells CellStore::rowCells(qsizetype row) const
{
    RowCells r;
    r.m_blocks = m_blocks.data() + size_t((row >> kBlockBits) * m_columns);
    r.m_slot = slot(row);
    return r;
}

// Most texts of a shop's lists are plain ASCII: widened in one pass, and only
// a text with other characters goes through the UTF-8 decoder.
QString textFromUtf8(const char *utf8, qsizetype length)
{
    QString s(length, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(s.data());
    unsigned char high = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const unsigned char ch = static_cast<unsigned char>(utf8[i]);
        high |= ch;
        out[i] = ch;
    }
    if (high & 0x80)
        return QString::fromUtf8(utf8, length);
    return s;
}

namespace {

// The text is made inside the value, not copied into it: a copy would count
// the text's references up and down again.
QVariant textValue(const char *utf8, qsizetype length)
{
    QVariant v{QMetaType::fromType<QString>()};
    *static_cast<QString *>(v.data()) = textFromUtf8(utf8, length);
    return v;
}

}

QString CellStore::textAt(qsizetype row, int col) const
{
    const CellRef c = cell(row, col);
    const quint64 p = c.payload[slot(row)];
    const quint8 k = c.kind[slot(row)];
    if (k == Text) {
        const char *base = m_text[size_t(p >> 32)].get() + (p & 0xffffffffu);
        quint32 len;
        std::memcpy(&len, base, sizeof len);
        return textFromUtf8(base + sizeof len, qsizetype(len));
    }
    if (k >= ShortText) {
        char text[8];
        std::memcpy(text, &p, sizeof text);
        return textFromUtf8(text, qsizetype(k - ShortText));
    }
    return get(row, col).toString();
}

QVariant CellStore::getOther(quint8 k, quint64 p) const
{
    switch (k) {
    case Text: {
        const char *base = m_text[size_t(p >> 32)].get() + (p & 0xffffffffu);
        quint32 len;
        std::memcpy(&len, base, sizeof len);
        return textValue(base + sizeof len, qsizetype(len));
    }
    case Date:
        return QVariant(QDateTime(QDate::fromJulianDay(qint64(p / 86400000ull)),
                                  QTime::fromMSecsSinceStartOfDay(int(p % 86400000ull))));
    case Boxed:
        return m_boxed[size_t(p)];
    default: {
        if (k < ShortText)
            return QVariant();
        char text[8];
        std::memcpy(text, &p, sizeof text);
        return textValue(text, qsizetype(k - ShortText));
    }
    }
}

void CellStore::set(qsizetype row, int col, const QVariant &value)
{
    if (!value.isValid()) {
        setNull(row, col);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Short: case QMetaType::UInt:
        setInt(row, col, value.toLongLong());
        return;
    case QMetaType::Double:
        setDouble(row, col, value.toDouble());
        return;
    default:
        setBoxed(row, col, value);
        return;
    }
}

}
