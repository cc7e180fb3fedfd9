#include "platform/ado/CellStore.h"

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
    static constexpr size_t kLimit = size_t(256) << 20;
};

Pool &pool()
{
    static Pool *p = new Pool; // never destroyed: blocks may be returned at exit
    return *p;
}

}

CellStore::Memory CellStore::take(size_t bytes)
{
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
    if (!mem)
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

void CellStore::reset(int columns)
{
    m_columns = columns;
    m_rows = 0;
    m_blocks.clear();
    m_text.clear();
    m_textUsed = kTextBlock;
    m_boxed.clear();
}

qsizetype CellStore::appendRow()
{
    const qsizetype row = m_rows++;
    if (slot(row) == 0) {
        for (int c = 0; c < m_columns; ++c) {
            Block b;
            b.memory = take(size_t(kBlockRows) * (sizeof(quint64) + 1));
            b.payload = reinterpret_cast<quint64 *>(b.memory.get());
            b.kind = reinterpret_cast<quint8 *>(b.memory.get() + kBlockRows * qsizetype(sizeof(quint64)));
            m_blocks.push_back(std::move(b));
        }
    }
    for (int c = 0; c < m_columns; ++c)
        cell(row, c).kind[slot(row)] = Null;
    return row;
}

void CellStore::setDouble(qsizetype row, int col, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    put(row, col, Double, bits);
}

void CellStore::setText(qsizetype row, int col, const char *utf8, qsizetype length)
{
    const qsizetype need = qsizetype(sizeof(quint32)) + length;
    if (need > kTextBlock / 4) {
        setBoxed(row, col, QString::fromUtf8(utf8, length));
        return;
    }
    if (m_textUsed + need > kTextBlock) {
        m_text.push_back(take(size_t(kTextBlock)));
        m_textUsed = 0;
    }
    char *p = m_text.back().get() + m_textUsed;
    const quint32 len = quint32(length);
    std::memcpy(p, &len, sizeof len);
    std::memcpy(p + sizeof len, utf8, size_t(length));
    put(row, col, Text, (quint64(m_text.size() - 1) << 32) | quint64(m_textUsed));
    m_textUsed += need;
}

void CellStore::setDate(qsizetype row, int col, qint64 julianDay, int msecsOfDay)
{
    put(row, col, Date, quint64(julianDay) * 86400000ull + quint64(msecsOfDay));
}

void CellStore::setBoxed(qsizetype row, int col, QVariant v)
{
    m_boxed.push_back(std::move(v));
    put(row, col, Boxed, quint64(m_boxed.size() - 1));
}

QVariant CellStore::get(qsizetype row, int col) const
{
    const CellRef c = cell(row, col);
    const quint64 p = c.payload[slot(row)];
    switch (c.kind[slot(row)]) {
    case Int: {
        const qint64 v = qint64(p);
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            return QVariant(int(v));
        return QVariant(qlonglong(v));
    }
    case Double: {
        double d;
        std::memcpy(&d, &p, sizeof d);
        return QVariant(d);
    }
    case Text: {
        const char *base = m_text[size_t(p >> 32)].get() + (p & 0xffffffffu);
        quint32 len;
        std::memcpy(&len, base, sizeof len);
        return QVariant(QString::fromUtf8(base + sizeof len, qsizetype(len)));
    }
    case Date:
        return QVariant(QDateTime(QDate::fromJulianDay(qint64(p / 86400000ull)),
                                  QTime::fromMSecsSinceStartOfDay(int(p % 86400000ull))));
    case Boxed:
        return m_boxed[size_t(p)];
    default:
        return QVariant();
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
