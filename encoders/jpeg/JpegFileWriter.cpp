// Huffman tables, entropy coding and file layout of the baseline JPEG
// encoder (ITU-T T.81 Annexes B, C, F.1.2 and K.2; JFIF 1.01).

#include "encoders/jpeg/cJpeg.h"
#include "platform/ProgramName.h"
#include "platform/text/Windows1252.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr std::size_t kDummy = ~std::size_t(0);

// The text of the comment segment every file carries.
constexpr char kEncoderComment[] = TRO_PROGRAM_NAME " JPEG encoder";

// Magnitude category of a value (T.81 F.1.2.1): the bit count of |d|.
inline int category(int d)
{
    return std::bit_width(unsigned(d < 0 ? -d : d));
}

// Bit writer of the entropy-coded data (T.81 F.1.2.3): most significant bit
// first; every 0xFF byte is followed by a stuffed 0x00.
struct BitWriter {
    std::uint8_t *out;
    std::uint64_t acc = 0;
    int count = 0; // pending bits in the low end of acc

    void byte(std::uint8_t b)
    {
        *out++ = b;
        if (b == 0xFF)
            *out++ = 0x00;
    }

    // len <= 32; bits holds exactly len bits.
    void put(std::uint32_t bits, int len)
    {
        acc = (acc << len) | bits;
        count += len;
        if (count >= 32) {
            count -= 32;
            const std::uint32_t w = std::uint32_t(acc >> count);
            // Fast path unless one of the four bytes is 0xFF.
            const std::uint32_t n = ~w;
            if (((n - 0x01010101u) & ~n & 0x80808080u) == 0) {
                out[0] = std::uint8_t(w >> 24);
                out[1] = std::uint8_t(w >> 16);
                out[2] = std::uint8_t(w >> 8);
                out[3] = std::uint8_t(w);
                out += 4;
            } else {
                byte(std::uint8_t(w >> 24));
                byte(std::uint8_t(w >> 16));
                byte(std::uint8_t(w >> 8));
                byte(std::uint8_t(w));
            }
        }
    }

    // Completes the last byte with 1 bits (T.81 F.1.2.3) and writes what is left.
    void finish()
    {
        const int pad = (8 - count % 8) % 8;
        if (pad)
            put((1u << pad) - 1, pad);
        while (count >= 8) {
            count -= 8;
            byte(std::uint8_t(acc >> count));
        }
        count = 0;
    }
};

void put16(std::uint8_t *&out, int v)
{
    *out++ = std::uint8_t(v >> 8);
    *out++ = std::uint8_t(v);
}

void marker(std::uint8_t *&out, std::uint8_t m)
{
    *out++ = 0xFF;
    *out++ = m;
}

} // namespace

// Groups the components into scans: a scan takes components in order while
// the sum of H x V stays at most 10 (T.81 B.2.3), at most three per scan.
std::vector<cJpeg::Scan> cJpeg::planScans() const
{
    std::vector<Scan> scans;
    Scan current;
    int sum = 0;
    for (int i = 0; i < int(m_components.size()); ++i) {
        const int blocks = m_components[std::size_t(i)].info.h * m_components[std::size_t(i)].info.v;
        if (!current.components.empty() && sum + blocks > 10) {
            scans.push_back(current);
            current = {};
            sum = 0;
        }
        current.components.push_back(i);
        sum += blocks;
        if (current.components.size() == 3 || blocks > 10) {
            scans.push_back(current);
            current = {};
            sum = 0;
        }
    }
    if (!current.components.empty())
        scans.push_back(current);
    return scans;
}

// Calls f(component index, block number, or kDummy for a dummy block) for
// every block of the scan in coding order (T.81 A.2).
template <typename F> void cJpeg::forEachBlock(const Scan &scan, F &&f) const
{
    if (scan.components.size() == 1) {
        const int ci = scan.components[0];
        const Component &c = m_components[std::size_t(ci)];
        const std::size_t blocks = c.blockCount;
        for (std::size_t b = 0; b < blocks; ++b)
            f(ci, b);
        return;
    }
    const int mcusPerRow = (m_width + 8 * m_hmax - 1) / (8 * m_hmax);
    const int mcuRows = (m_height + 8 * m_vmax - 1) / (8 * m_vmax);
    for (int r = 0; r < mcuRows; ++r) {
        for (int col = 0; col < mcusPerRow; ++col) {
            for (const int ci : scan.components) {
                const Component &c = m_components[std::size_t(ci)];
                const int H = c.info.h, V = c.info.v;
                for (int v = 0; v < V; ++v) {
                    const int gy = r * V + v;
                    for (int h = 0; h < H; ++h) {
                        const int gx = col * H + h;
                        if (gx < c.blocksPerRow && gy < c.blockRows) {
                            const std::size_t b = std::size_t(gy) * std::size_t(c.blocksPerRow) + std::size_t(gx);
                            f(ci, b);
                        } else {
                            f(ci, kDummy);
                        }
                    }
                }
            }
        }
    }
}

// Builds a table fitted to the symbol frequencies (T.81 K.2, Figures K.1 to
// K.4) and assigns canonical codes (T.81 C, Figures C.1 to C.3).
void cJpeg::buildHuffman(HuffmanTable &t, const std::uint32_t *frequencies, int symbolCount)
{
    constexpr int kSymbols = 257; // 256 is reserved so that no code is all 1 bits
    std::uint64_t freq[kSymbols] = {};
    int codeSize[kSymbols] = {};
    int others[kSymbols];
    std::fill(std::begin(others), std::end(others), -1);
    for (int i = 0; i < symbolCount; ++i)
        freq[i] = frequencies[i];
    freq[256] = 1;

    // Figure K.1: merge the two least frequent entries until one is left;
    // among equal frequencies the larger symbol value is taken.
    for (;;) {
        int v1 = -1, v2 = -1;
        for (int i = 0; i < kSymbols; ++i)
            if (freq[i] && (v1 < 0 || freq[i] <= freq[v1]))
                v1 = i;
        for (int i = 0; i < kSymbols; ++i)
            if (freq[i] && i != v1 && (v2 < 0 || freq[i] <= freq[v2]))
                v2 = i;
        if (v2 < 0)
            break;
        freq[v1] += freq[v2];
        freq[v2] = 0;
        ++codeSize[v1];
        while (others[v1] >= 0) {
            v1 = others[v1];
            ++codeSize[v1];
        }
        others[v1] = v2;
        ++codeSize[v2];
        while (others[v2] >= 0) {
            v2 = others[v2];
            ++codeSize[v2];
        }
    }

    // Figure K.2: codes per length.
    int bits[kSymbols + 1] = {};
    int longest = 0;
    for (int i = 0; i < kSymbols; ++i) {
        if (codeSize[i]) {
            ++bits[codeSize[i]];
            longest = std::max(longest, codeSize[i]);
        }
    }
    // Figure K.3: fold lengths above 16, then drop the reserved code.
    for (int i = longest; i > 16;) {
        if (bits[i] > 0) {
            int j = i - 2;
            while (bits[j] == 0)
                --j;
            bits[i] -= 2;
            bits[i - 1] += 1;
            bits[j + 1] += 2;
            bits[j] -= 1;
        } else {
            --i;
        }
    }
    int i = 16;
    while (i > 0 && bits[i] == 0)
        --i;
    bits[i] -= 1;

    // Figure K.4: symbols by code size, then by value.
    t.symbolCount = 0;
    for (int size = 1; size <= longest; ++size)
        for (int s = 0; s < 256; ++s)
            if (codeSize[s] == size)
                t.symbols[std::size_t(t.symbolCount++)] = std::uint8_t(s);
    for (int l = 0; l < 16; ++l)
        t.counts[std::size_t(l)] = std::uint8_t(bits[l + 1]);

    // Figures C.1 to C.3: consecutive codes per length.
    t.code.fill(0);
    t.length.fill(0);
    std::uint32_t code = 0;
    int k = 0;
    for (int len = 1; len <= 16; ++len) {
        for (int n = 0; n < bits[len]; ++n) {
            const int s = t.symbols[std::size_t(k++)];
            t.code[std::size_t(s)] = std::uint16_t(code++);
            t.length[std::size_t(s)] = std::uint8_t(len);
        }
        code <<= 1;
    }
}

void cJpeg::writeScan(const Scan &scan, std::uint8_t *&out) const
{
    BitWriter w{out};
    int prediction[3] = {0, 0, 0};
    forEachBlock(scan, [&](int ci, std::size_t b) {
        const Component &c = m_components[std::size_t(ci)];
        const HuffmanTable &dc = m_dc[c.info.table];
        const HuffmanTable &ac = m_ac[c.info.table];
        if (b == kDummy) {
            // Dummy block: no DC change and an end of block.
            w.put(dc.code[0], dc.length[0]);
            w.put(ac.code[0], ac.length[0]);
            return;
        }
        const std::int16_t *values = c.acValues.get() + c.acStart[b];
        const std::uint64_t mask = c.nonZero[b];
        const int diff = c.dc[b] - prediction[ci];
        prediction[ci] = c.dc[b];
        int size = category(diff);
        int extra = diff < 0 ? diff - 1 : diff;
        w.put((std::uint32_t(dc.code[std::size_t(size)]) << size) | (std::uint32_t(extra) & ((1u << size) - 1)),
              dc.length[std::size_t(size)] + size);
        std::uint64_t m = mask & ~std::uint64_t(1);
        int last = 0;
        while (m) {
            const int k = std::countr_zero(m);
            m &= m - 1;
            int run = k - last - 1;
            last = k;
            while (run >= 16) {
                w.put(ac.code[0xF0], ac.length[0xF0]);
                run -= 16;
            }
            const int v = *values++;
            size = category(v);
            extra = v < 0 ? v - 1 : v;
            const int symbol = (run << 4) | size;
            w.put((std::uint32_t(ac.code[std::size_t(symbol)]) << size) | (std::uint32_t(extra) & ((1u << size) - 1)),
                  ac.length[std::size_t(symbol)] + size);
        }
        if (last != 63)
            w.put(ac.code[0], ac.length[0]);
    });
    w.finish();
    out = w.out;
}

QByteArray cJpeg::FileBytes()
{
    if (!m_sampled)
        throw cJpegError(1, QStringLiteral("No Image Sampled"));

    // Comment bytes in the ANSI code page (Windows-1252).
    QByteArray comment;
    comment.reserve(m_comment.size());
    for (const QChar ch : m_comment) {
        const int b = Windows1252::toByte(ch.unicode());
        if (b < 0)
            throw cJpegError(1, QStringLiteral("Invalid Comment Character"));
        comment.append(char(b));
    }

    // First pass: symbol statistics per table. The AC symbols of the real
    // blocks were counted while sampling; the DC differences depend on the
    // order of the blocks in their scan, and every dummy block of an
    // interleaved scan adds DC category 0 and an end of block.
    const std::vector<Scan> scans = planScans();
    std::uint32_t dcFreq[2][256] = {}, acFreq[2][256] = {};
    for (const Component &c : m_components)
        for (int s = 0; s < 256; ++s)
            acFreq[c.info.table][s] += c.acCounts[std::size_t(s)];
    for (const Scan &scan : scans) {
        int prediction[3] = {0, 0, 0};
        forEachBlock(scan, [&](int ci, std::size_t b) {
            const Component &c = m_components[std::size_t(ci)];
            const int table = c.info.table;
            if (b == kDummy) {
                ++dcFreq[table][0];
                ++acFreq[table][0];
                return;
            }
            ++dcFreq[table][category(c.dc[b] - prediction[ci])];
            prediction[ci] = c.dc[b];
        });
    }
    const int tableCount = m_components.size() == 1 ? 1 : 2;
    std::uint64_t entropyBits = 0;
    for (int t = 0; t < tableCount; ++t) {
        buildHuffman(m_dc[t], dcFreq[t], 256);
        buildHuffman(m_ac[t], acFreq[t], 256);
        for (int s = 0; s < 256; ++s) {
            entropyBits += std::uint64_t(dcFreq[t][s]) * std::uint64_t(m_dc[t].length[std::size_t(s)] + s);
            entropyBits += std::uint64_t(acFreq[t][s]) * std::uint64_t(m_ac[t].length[std::size_t(s)] + (s & 15));
        }
    }

    // One buffer for the whole file. Byte stuffing can at worst double the
    // entropy-coded data, so that is what is reserved for it.
    const std::size_t commentSegments =
        (comment.isEmpty() ? 0 : 4 + std::size_t(comment.size())) + 4 + sizeof kEncoderComment - 1;
    std::size_t headers = 2 + 18 + commentSegments + 69 * std::size_t(tableCount)
                          + 10 + 3 * m_components.size() + 2;
    for (int t = 0; t < tableCount; ++t)
        headers += 2 * (2 + 2 + 1 + 16) + std::size_t(m_dc[t].symbolCount + m_ac[t].symbolCount);
    for (const Scan &scan : scans)
        headers += 2 + 2 + 1 + 2 * scan.components.size() + 3 + 2; // + 2 for the last byte, stuffed
    const std::size_t capacity = headers + 2 * std::size_t((entropyBits + 7) / 8) + 16;
    QByteArray file(qsizetype(capacity), Qt::Uninitialized);
    std::uint8_t *const begin = reinterpret_cast<std::uint8_t *>(file.data());
    std::uint8_t *out = begin;

    // Start of image and JFIF APP0 (JFIF 1.01): version 1.01, no units, 1:1 aspect, no thumbnail.
    marker(out, 0xD8);
    marker(out, 0xE0);
    put16(out, 16);
    static constexpr std::uint8_t jfif[] = {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
    std::memcpy(out, jfif, sizeof jfif);
    out += sizeof jfif;

    // Comments (T.81 B.2.4.5).
    if (!comment.isEmpty()) {
        marker(out, 0xFE);
        put16(out, int(comment.size()) + 2);
        std::memcpy(out, comment.constData(), std::size_t(comment.size()));
        out += comment.size();
    }
    marker(out, 0xFE);
    put16(out, int(sizeof kEncoderComment - 1) + 2);
    std::memcpy(out, kEncoderComment, sizeof kEncoderComment - 1);
    out += sizeof kEncoderComment - 1;

    // Quantization tables (T.81 B.2.4.1), 8-bit values in zigzag order.
    for (int t = 0; t < tableCount; ++t) {
        marker(out, 0xDB);
        put16(out, 67);
        *out++ = std::uint8_t(t);
        for (int k = 0; k < 64; ++k)
            *out++ = std::uint8_t(m_usedQuant[t][k]);
    }

    // Baseline frame header (T.81 B.2.2).
    marker(out, 0xC0);
    put16(out, 8 + 3 * int(m_components.size()));
    *out++ = std::uint8_t(m_precision);
    put16(out, m_height);
    put16(out, m_width);
    *out++ = std::uint8_t(m_components.size());
    for (const Component &c : m_components) {
        *out++ = std::uint8_t(c.info.id);
        *out++ = std::uint8_t(c.info.h * 16 + c.info.v);
        *out++ = std::uint8_t(c.info.table);
    }

    // Huffman tables (T.81 B.2.4.2): DC 0, AC 0, DC 1, AC 1.
    for (int t = 0; t < tableCount; ++t) {
        for (int kind = 0; kind < 2; ++kind) {
            const HuffmanTable &h = kind == 0 ? m_dc[t] : m_ac[t];
            marker(out, 0xC4);
            put16(out, 3 + 16 + h.symbolCount);
            *out++ = std::uint8_t(kind * 16 + t);
            std::memcpy(out, h.counts.data(), 16);
            out += 16;
            std::memcpy(out, h.symbols.data(), std::size_t(h.symbolCount));
            out += h.symbolCount;
        }
    }

    // Scans (T.81 B.2.3): header, then the entropy-coded blocks.
    for (const Scan &scan : scans) {
        marker(out, 0xDA);
        put16(out, 6 + 2 * int(scan.components.size()));
        *out++ = std::uint8_t(scan.components.size());
        for (const int ci : scan.components) {
            const Component &c = m_components[std::size_t(ci)];
            *out++ = std::uint8_t(c.info.id);
            *out++ = std::uint8_t(c.info.table * 16 + c.info.table);
        }
        *out++ = 0x00;
        *out++ = 0x3F;
        *out++ = 0x00;
        writeScan(scan, out);
    }
    marker(out, 0xD9);

    file.truncate(qsizetype(out - begin));
    return file;
}

int cJpeg::SaveFile(const QString &FileName)
{
    if (FileName.isEmpty())
        return 1;
    const QFileInfo info(FileName);
    if (info.exists() || info.isSymLink())
        return 2;
    const QByteArray bytes = FileBytes();
    QFile file(FileName);
    // NewOnly: never replace a file that appeared after the check above.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw cJpegError(int(file.error()), file.errorString());
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const cJpegError error(int(file.error()), file.errorString());
        file.close();
        file.remove();
        throw error;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        const cJpegError error(int(file.error()), file.errorString());
        file.remove();
        throw error;
    }
    return 0;
}
