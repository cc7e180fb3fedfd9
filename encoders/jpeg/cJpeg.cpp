// Interface, sampling, colour conversion, forward DCT and quantization of the
// baseline JPEG encoder. Huffman coding and the file layout are in
// JpegFileWriter.cpp.

#include "encoders/jpeg/cJpeg.h"

#include "encoders/jpeg/JpegSurface.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TRO_JPEG_AVX2 1
#endif

namespace {

// Quantization tables of ITU-T T.81 Annex K, Tables K.1 (luminance) and K.2
// (chrominance), rows of the 8x8 block top to bottom.
constexpr std::uint8_t kBaseLuminance[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr std::uint8_t kBaseChrominance[64] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
    24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Output scale of the AAN transform per frequency: fk = 1 / (2 sqrt(2) ck),
// c0 = 1, ck = sqrt(2) cos(k pi / 16). Folded into the quantization divisors.
constexpr double kScale[8] = {0.353553390593273, 0.25489778955208,  0.270598050073098,
                              0.300672443467523, 0.353553390593273, 0.449988111568207,
                              0.653281482438186, 1.28145772387074};

// zigzag[row * 8 + column]: position in the zigzag sequence (T.81 Figure A.6).
constexpr std::array<int, 64> kZigzag = [] {
    std::array<int, 64> z{};
    int k = 0;
    for (int s = 0; s < 15; ++s) {
        const int lo = s > 7 ? s - 7 : 0, hi = s < 7 ? s : 7;
        for (int i = 0; i <= hi - lo; ++i) {
            const int row = (s % 2 == 0) ? hi - i : lo + i;
            z[std::size_t(row * 8 + (s - row))] = k++;
        }
    }
    return z;
}();

// The transform leaves the coefficient of row u, column v at index v * 8 + u;
// kOutputIndex[k] is that index for zigzag position k.
constexpr std::array<int, 64> kOutputIndex = [] {
    std::array<int, 64> o{};
    for (int u = 0; u < 8; ++u)
        for (int v = 0; v < 8; ++v)
            o[std::size_t(kZigzag[std::size_t(u * 8 + v)])] = v * 8 + u;
    return o;
}();

// Round to nearest, halves to the even neighbour.
inline double roundEven(double x) { return std::nearbyint(x); }

// Colour conversion of JFIF 1.02 in single precision; kind 0 gives Y - 128,
// 1 gives Cb, 2 gives Cr.
template <typename T>
[[gnu::always_inline]] inline T colourSample(int kind, T r, T g, T b, T c0299, T c0587, T c0114, T c128, T c016874,
                      T c033126, T c05, T c041869, T c008131)
{
    if (kind == 0)
        return r * c0299 + g * c0587 + b * c0114 - c128;
    if (kind == 1)
        return r * c016874 - g * c033126 + b * c05;
    return r * c05 - g * c041869 - b * c008131;
}

// One line of the Arai-Agui-Nakajima forward DCT, in place; the outputs are
// the DCT coefficients times 1 / fk (see kScale).
template <typename T>
[[gnu::always_inline]] inline void aanLine(T &d0, T &d1, T &d2, T &d3, T &d4, T &d5, T &d6, T &d7, const T &c0707, const T &c0382,
                    const T &c0541, const T &c1306)
{
    const T t0 = d0 + d7, t7 = d0 - d7, t1 = d1 + d6, t6 = d1 - d6;
    const T t2 = d2 + d5, t5 = d2 - d5, t3 = d3 + d4, t4 = d3 - d4;

    const T e10 = t0 + t3, e13 = t0 - t3, e11 = t1 + t2, e12 = t1 - t2;
    d0 = e10 + e11;
    d4 = e10 - e11;
    const T z1 = (e12 + e13) * c0707;
    d2 = e13 + z1;
    d6 = e13 - z1;

    const T o10 = t4 + t5, o11 = t5 + t6, o12 = t6 + t7;
    const T z5 = (o10 - o12) * c0382;
    const T z2 = c0541 * o10 + z5;
    const T z4 = c1306 * o12 + z5;
    const T z3 = o11 * c0707;
    const T z11 = t7 + z3, z13 = t7 - z3;
    d5 = z13 + z2;
    d3 = z13 - z2;
    d1 = z11 + z4;
    d7 = z11 - z4;
}

#if defined(__SSE2__)
// Puts the quantized coefficients (transform output order) into zigzag
// order and returns the mask of the non-zero ones.
[[gnu::always_inline]] inline std::uint64_t toZigzag(const std::int16_t *q, std::int16_t *out)
{
#if defined(__GNUC__)
#pragma GCC unroll 64
#endif
    for (int k = 0; k < 64; ++k)
        out[k] = q[kOutputIndex[std::size_t(k)]];
    std::uint64_t zeroMask = 0;
    const __m128i zero = _mm_setzero_si128();
    for (int i = 0; i < 4; ++i) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(out + i * 16));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(out + i * 16 + 8));
        const __m128i z = _mm_packs_epi16(_mm_cmpeq_epi16(x, zero), _mm_cmpeq_epi16(y, zero));
        zeroMask |= std::uint64_t(std::uint32_t(_mm_movemask_epi8(z))) << (i * 16);
    }
    return ~zeroMask;
}
#endif

constexpr float kC0707 = 0.707106781186548f, kC0382 = 0.382683432365091f,
                kC0541 = 0.541196100146196f, kC1306 = 1.30656296487638f;

// Converts, transforms and quantizes the block whose pixels start at column
// x0 of the eight rows; writes 64 coefficients in zigzag order and returns
// the mask of the non-zero ones.
template <int kind>
inline std::uint64_t codeBlock(const std::uint32_t *const *rows, int x0, const float *divisors,
                               std::int16_t *out)
{
#if defined(__SSE2__)
    const __m128i byteMask = _mm_set1_epi32(0xFF);
    const __m128 k0299 = _mm_set1_ps(0.299f), k0587 = _mm_set1_ps(0.587f),
                 k0114 = _mm_set1_ps(0.114f), k128 = _mm_set1_ps(128.0f),
                 k016874 = _mm_set1_ps(-0.16874f), k033126 = _mm_set1_ps(0.33126f),
                 k05 = _mm_set1_ps(0.5f), k041869 = _mm_set1_ps(0.41869f),
                 k008131 = _mm_set1_ps(0.08131f);
    const auto samples = [&](const std::uint32_t *p) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128 b = _mm_cvtepi32_ps(_mm_and_si128(v, byteMask));
        const __m128 g = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(v, 8), byteMask));
        const __m128 r = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(v, 16), byteMask));
        return colourSample<__m128>(kind, r, g, b, k0299, k0587, k0114, k128, k016874, k033126,
                                    k05, k041869, k008131);
    };
    __m128 lo[8], hi[8];
    for (int y = 0; y < 8; ++y) {
        lo[y] = samples(rows[y] + x0);
        hi[y] = samples(rows[y] + x0 + 4);
    }
    const __m128 c0707 = _mm_set1_ps(kC0707), c0382 = _mm_set1_ps(kC0382),
                 c0541 = _mm_set1_ps(kC0541), c1306 = _mm_set1_ps(kC1306);
    // Columns: each vector lane is one column of the block.
    aanLine(lo[0], lo[1], lo[2], lo[3], lo[4], lo[5], lo[6], lo[7], c0707, c0382, c0541, c1306);
    aanLine(hi[0], hi[1], hi[2], hi[3], hi[4], hi[5], hi[6], hi[7], c0707, c0382, c0541, c1306);
    // Transpose so that the lanes run over the vertical frequencies.
    _MM_TRANSPOSE4_PS(lo[0], lo[1], lo[2], lo[3]);
    _MM_TRANSPOSE4_PS(hi[0], hi[1], hi[2], hi[3]);
    _MM_TRANSPOSE4_PS(lo[4], lo[5], lo[6], lo[7]);
    _MM_TRANSPOSE4_PS(hi[4], hi[5], hi[6], hi[7]);
    __m128 a[8], b[8];
    for (int i = 0; i < 4; ++i) {
        a[i] = lo[i];
        a[i + 4] = hi[i];
        b[i] = lo[i + 4];
        b[i + 4] = hi[i + 4];
    }
    // Rows: a[x] holds vertical frequencies 0..3 of column x, b[x] 4..7.
    aanLine(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], c0707, c0382, c0541, c1306);
    aanLine(b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], c0707, c0382, c0541, c1306);
    // Quantize: one multiplication and one rounding (to nearest, halves to even).
    alignas(16) std::int16_t q[64];
    for (int v = 0; v < 8; ++v) {
        const __m128i qa = _mm_cvtps_epi32(_mm_mul_ps(a[v], _mm_load_ps(divisors + v * 8)));
        const __m128i qb = _mm_cvtps_epi32(_mm_mul_ps(b[v], _mm_load_ps(divisors + v * 8 + 4)));
        _mm_store_si128(reinterpret_cast<__m128i *>(q + v * 8), _mm_packs_epi32(qa, qb));
    }
    return toZigzag(q, out);
#else
    float block[64];
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const std::uint32_t p = rows[y][x0 + x];
            block[y * 8 + x] = colourSample<float>(
                kind, float((p >> 16) & 0xFF), float((p >> 8) & 0xFF), float(p & 0xFF), 0.299f,
                0.587f, 0.114f, 128.0f, -0.16874f, 0.33126f, 0.5f, 0.41869f, 0.08131f);
        }
    }
    float *p = block;
    for (int x = 0; x < 8; ++x)
        aanLine(p[x], p[8 + x], p[16 + x], p[24 + x], p[32 + x], p[40 + x], p[48 + x], p[56 + x],
                kC0707, kC0382, kC0541, kC1306);
    for (int y = 0; y < 8; ++y) {
        float *r = p + y * 8;
        aanLine(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], kC0707, kC0382, kC0541, kC1306);
    }
    // block[u * 8 + v] now holds row u, column v; divisors are in output order v * 8 + u.
    std::uint64_t mask = 0;
    for (int k = 0; k < 64; ++k) {
        const int o = kOutputIndex[std::size_t(k)];
        const int u = o % 8, v = o / 8;
        const long c = std::lrint(block[u * 8 + v] * divisors[o]);
        out[k] = std::int16_t(c);
        if (c != 0)
            mask |= std::uint64_t(1) << k;
    }
    return mask;
#endif
}

#if defined(TRO_JPEG_AVX2)
// The same as codeBlock with eight lanes: one vector per row of the block.
// Every lane does the same single-precision operations in the same order as
// colourSample and codeBlock (no fused multiply-add), so the coefficients are
// identical.
template <int kind>
__attribute__((target("avx2"))) std::uint64_t codeBlockAvx2(const std::uint32_t *const *rows, int x0,
                                                           const float *divisors, std::int16_t *out)
{
    const __m256i byteMask = _mm256_set1_epi32(0xFF);
    const __m256 k0299 = _mm256_set1_ps(0.299f), k0587 = _mm256_set1_ps(0.587f),
                 k0114 = _mm256_set1_ps(0.114f), k128 = _mm256_set1_ps(128.0f),
                 k016874 = _mm256_set1_ps(-0.16874f), k033126 = _mm256_set1_ps(0.33126f),
                 k05 = _mm256_set1_ps(0.5f), k041869 = _mm256_set1_ps(0.41869f),
                 k008131 = _mm256_set1_ps(0.08131f);
    __m256 r[8];
    for (int y = 0; y < 8; ++y) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(rows[y] + x0));
        const __m256 bl = _mm256_cvtepi32_ps(_mm256_and_si256(v, byteMask));
        const __m256 gr = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(v, 8), byteMask));
        const __m256 rd = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(v, 16), byteMask));
        if constexpr (kind == 0)
            r[y] = rd * k0299 + gr * k0587 + bl * k0114 - k128;
        else if constexpr (kind == 1)
            r[y] = rd * k016874 - gr * k033126 + bl * k05;
        else
            r[y] = rd * k05 - gr * k041869 - bl * k008131;
    }
    const __m256 c0707 = _mm256_set1_ps(kC0707), c0382 = _mm256_set1_ps(kC0382),
                 c0541 = _mm256_set1_ps(kC0541), c1306 = _mm256_set1_ps(kC1306);
    aanLine(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], c0707, c0382, c0541, c1306);
    // 8x8 transpose: pairs of rows, then pairs of pairs, then the 128-bit halves.
    const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpackhi_ps(r[0], r[1]);
    const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]), t3 = _mm256_unpackhi_ps(r[2], r[3]);
    const __m256 t4 = _mm256_unpacklo_ps(r[4], r[5]), t5 = _mm256_unpackhi_ps(r[4], r[5]);
    const __m256 t6 = _mm256_unpacklo_ps(r[6], r[7]), t7 = _mm256_unpackhi_ps(r[6], r[7]);
    const __m256 s0 = _mm256_shuffle_ps(t0, t2, 0x44), s1 = _mm256_shuffle_ps(t0, t2, 0xEE);
    const __m256 s2 = _mm256_shuffle_ps(t1, t3, 0x44), s3 = _mm256_shuffle_ps(t1, t3, 0xEE);
    const __m256 s4 = _mm256_shuffle_ps(t4, t6, 0x44), s5 = _mm256_shuffle_ps(t4, t6, 0xEE);
    const __m256 s6 = _mm256_shuffle_ps(t5, t7, 0x44), s7 = _mm256_shuffle_ps(t5, t7, 0xEE);
    r[0] = _mm256_permute2f128_ps(s0, s4, 0x20);
    r[1] = _mm256_permute2f128_ps(s1, s5, 0x20);
    r[2] = _mm256_permute2f128_ps(s2, s6, 0x20);
    r[3] = _mm256_permute2f128_ps(s3, s7, 0x20);
    r[4] = _mm256_permute2f128_ps(s0, s4, 0x31);
    r[5] = _mm256_permute2f128_ps(s1, s5, 0x31);
    r[6] = _mm256_permute2f128_ps(s2, s6, 0x31);
    r[7] = _mm256_permute2f128_ps(s3, s7, 0x31);
    aanLine(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], c0707, c0382, c0541, c1306);
    alignas(16) std::int16_t q[64];
    for (int v = 0; v < 8; ++v) {
        const __m256i qi = _mm256_cvtps_epi32(_mm256_mul_ps(r[v], _mm256_loadu_ps(divisors + v * 8)));
        _mm_store_si128(reinterpret_cast<__m128i *>(q + v * 8),
                        _mm_packs_epi32(_mm256_castsi256_si128(qi), _mm256_extracti128_si256(qi, 1)));
    }
    return toZigzag(q, out);
}

const bool haveAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
#endif

int roundUp8(int n) { return (n + 7) & ~7; }

// The largest width and height written: libjpeg and the viewers built on it
// refuse larger frames, although the header could hold 65,535.
constexpr int kMaxDimension = 65500;

} // namespace

cJpeg::cJpeg()
{
    SetSamplingFrequencies(2, 2, 1, 1, 1, 1);
    m_quality = 75;
    buildQuantTables();
}

cJpeg::~cJpeg() = default;

void cJpeg::setQuality(int vData)
{
    if (vData < 1 || vData > 100)
        return;
    m_quality = vData;
    buildQuantTables();
}

// Scales the Annex K tables by the quality (50 keeps them, 100 gives all 1)
// and derives the divisors that also remove the transform's output scale.
void cJpeg::buildQuantTables()
{
    const int scale = m_quality >= 50 ? 200 - 2 * m_quality : int(roundEven(5000.0 / m_quality));
    for (int u = 0; u < 8; ++u) {
        for (int v = 0; v < 8; ++v) {
            const int natural = u * 8 + v;
            const int zz = kZigzag[std::size_t(natural)];
            for (int table = 0; table < 2; ++table) {
                const int base = table == 0 ? kBaseLuminance[natural] : kBaseChrominance[natural];
                const double q = roundEven((double(scale) * base + 50.0) / 100.0);
                const int quantizer = int(std::clamp(q, 1.0, 255.0));
                m_quant[table][zz] = std::uint16_t(quantizer);
                m_transformDivisors[table][v * 8 + u] = float(kScale[u] * kScale[v] / quantizer);
            }
        }
    }
}

void cJpeg::SetSamplingFrequencies(int H1, int V1, int H2, int V2, int H3, int V3)
{
    const auto check = [](int f) {
        if (f < 1 || f > 4)
            throw cJpegError(1, QStringLiteral("Invalid Sampling Value"));
    };
    check(H1);
    check(V1);
    std::vector<Component> components;
    if (H2 != 0 || V2 != 0 || H3 != 0 || V3 != 0) {
        check(H2);
        check(H3);
        check(V2);
        check(V3);
        components.resize(3);
        components[0].info = {1, H1, V1, 0};
        components[1].info = {2, H2, V2, 1};
        components[2].info = {3, H3, V3, 1};
    } else {
        components.resize(1);
        components[0].info = {1, 1, 1, 0};
    }
    m_components = std::move(components);
    m_hmax = m_vmax = 1;
    for (const Component &c : m_components) {
        m_hmax = std::max(m_hmax, c.info.h);
        m_vmax = std::max(m_vmax, c.info.v);
    }
    m_sampled = false;
}

void cJpeg::setComment(const QString &text)
{
    if (text.size() > 65533)
        throw cJpegError(1, QStringLiteral("Illegal Comment Length"));
    m_comment = text;
}

cJpeg::ComponentInfo cJpeg::component(int index) const
{
    return m_components.at(std::size_t(index)).info;
}

int cJpeg::coefficient(int componentIndex, int block, int zigzagPosition) const
{
    const Component &c = m_components.at(std::size_t(componentIndex));
    if (!m_sampled || block < 0 || std::size_t(block) >= c.blockCount || zigzagPosition < 0
        || zigzagPosition > 63)
        throw std::out_of_range("cJpeg::coefficient");
    const std::uint64_t mask = c.nonZero[block];
    if (zigzagPosition == 0)
        return c.dc[block];
    if (!(mask >> zigzagPosition & 1))
        return 0;
    // The values before it in the block are the non-zero AC ones below it.
    const std::uint64_t below = mask & ((std::uint64_t(1) << zigzagPosition) - 1) & ~std::uint64_t(1);
    return c.acValues[c.acStart[block] + std::size_t(std::popcount(below))];
}

int cJpeg::SampleHDC(const cJpegSurface *lHDC, int lWidth, int lHeight, int lSrcLeft, int lSrcTop)
{
    if (lWidth < 1 || lHeight < 1 || lWidth > kMaxDimension || lHeight > kMaxDimension)
        throw cJpegError(1, QStringLiteral("Invalid Image Size"));
    if (!lHDC)
        return 1;
    m_sampled = false;
    m_precision = 8;
    m_width = lWidth;
    m_height = lHeight;
    try {
        for (Component &c : m_components) {
            ComponentInfo &i = c.info;
            i.sampledWidth = int((std::int64_t(lWidth) * i.h + m_hmax - 1) / m_hmax);
            i.sampledHeight = int((std::int64_t(lHeight) * i.v + m_vmax - 1) / m_vmax);
            i.paddedWidth = roundUp8(i.sampledWidth);
            i.paddedHeight = roundUp8(i.sampledHeight);
            c.blocksPerRow = i.paddedWidth / 8;
            c.blockRows = i.paddedHeight / 8;
            const std::size_t blocks = std::size_t(c.blocksPerRow) * std::size_t(c.blockRows);
            // Nothing is cleared: the transform writes every entry it uses, and
            // memory of AC values that stay unused is never touched.
            c.dc.reset();
            c.nonZero.reset();
            c.acStart.reset();
            c.acValues.reset();
            c.blockCount = 0;
            c.acUsed = 0;
            c.acCounts.fill(0);
            c.dc.reset(new std::int16_t[blocks]);
            c.nonZero.reset(new std::uint64_t[blocks]);
            c.acStart.reset(new std::size_t[blocks]);
            c.acValues.reset(new std::int16_t[blocks * 63]);
            c.blockCount = blocks;
        }
        // Components of the same sampled size read the same drawing.
        std::vector<Group> groups;
        std::size_t first = 0;
        while (first < m_components.size()) {
            std::size_t last = first;
            const ComponentInfo &f = m_components[first].info;
            while (last + 1 < m_components.size()
                   && m_components[last + 1].info.sampledWidth == f.sampledWidth
                   && m_components[last + 1].info.sampledHeight == f.sampledHeight)
                ++last;
            groups.push_back({int(first), int(last)});
            first = last + 1;
        }
        bool bands = true;
        for (const Group &g : groups)
            bands = bands && isPlainOrHalved(g, lWidth, lHeight);
        if (bands) {
            sampleBands(*lHDC, groups, lWidth, lHeight, lSrcLeft, lSrcTop);
        } else {
            for (const Group &g : groups)
                sampleGroup(*lHDC, g.first, g.last, lWidth, lHeight, lSrcLeft, lSrcTop);
        }
    } catch (const std::bad_alloc &) {
        for (Component &c : m_components) {
            c.dc.reset();
            c.nonZero.reset();
            c.acStart.reset();
            c.acValues.reset();
            c.blockCount = 0;
        }
        return 1;
    }
    std::memcpy(m_usedQuant, m_quant, sizeof m_quant);
    m_sampled = true;
    return 0;
}

namespace {

// Reads row y of the source rectangle; pixels off the surface are black.
void readSourceRow(const cJpegSurface &s, int left, int top, int width, int y, std::uint32_t *px)
{
    const std::int64_t sy = std::int64_t(top) + y;
    const std::int64_t x0 = std::max<std::int64_t>(left, 0);
    const std::int64_t x1 = std::min<std::int64_t>(std::int64_t(left) + width, s.width());
    if (sy < 0 || sy >= s.height() || x1 <= x0) {
        std::fill(px, px + width, 0u);
        return;
    }
    const int before = int(x0 - left), inside = int(x1 - x0);
    std::fill(px, px + before, 0u);
    s.readRow(int(sy), int(x0), inside, px + before);
    std::fill(px + before + inside, px + width, 0u);
}

// Copies the last real pixel of a row over the padding columns.
void replicateColumns(std::uint32_t *row, int sampledWidth, int paddedWidth)
{
    std::fill(row + sampledWidth, row + paddedWidth, row[sampledWidth - 1]);
}

// Halves a pair of rows: each output pixel is the rounded mean of a 2x2 square.
void halveRows(const std::uint32_t *a, const std::uint32_t *b, int outWidth, std::uint32_t *out)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), two = _mm_set1_epi16(2);
    // Sum of the two source pixels held in a register of 16-bit lanes.
    const auto pairSum = [&](__m128i s) { return _mm_add_epi16(s, _mm_srli_si128(s, 8)); };
    for (; x + 4 <= outWidth; x += 4) {
        const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + 2 * x));
        const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + 2 * x + 4));
        const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + 2 * x));
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + 2 * x + 4));
        const __m128i s0 = pairSum(_mm_add_epi16(_mm_unpacklo_epi8(a0, zero), _mm_unpacklo_epi8(b0, zero)));
        const __m128i s1 = pairSum(_mm_add_epi16(_mm_unpackhi_epi8(a0, zero), _mm_unpackhi_epi8(b0, zero)));
        const __m128i s2 = pairSum(_mm_add_epi16(_mm_unpacklo_epi8(a1, zero), _mm_unpacklo_epi8(b1, zero)));
        const __m128i s3 = pairSum(_mm_add_epi16(_mm_unpackhi_epi8(a1, zero), _mm_unpackhi_epi8(b1, zero)));
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(s0, s1), two), 2);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(s2, s3), two), 2);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; x < outWidth; ++x) {
        const std::uint32_t p[4] = {a[2 * x], a[2 * x + 1], b[2 * x], b[2 * x + 1]};
        std::uint32_t result = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const std::uint32_t sum = ((p[0] >> shift) & 0xFF) + ((p[1] >> shift) & 0xFF)
                                      + ((p[2] >> shift) & 0xFF) + ((p[3] >> shift) & 0xFF);
            result |= ((sum + 2) >> 2) << shift;
        }
        out[x] = result;
    }
}

// Area-averaging reduction weights of one axis. Destination pixel d covers
// the source span [d * ratio, (d + 1) * ratio), where ratio is the sampling
// ratio of the component (largest factor over its own), so that a decoder
// that stretches each sample by that ratio puts it back over the pixels it
// came from. Where the last span runs past the image, the edge pixel is
// replicated into it, as the picture is padded to whole blocks.
struct AxisWeights {
    std::vector<int> first, count, offset;
    std::vector<float> weights;

    AxisWeights(int src, int dst, int maxFactor, int factor)
    {
        const double step = double(maxFactor) / factor;
        for (int d = 0; d < dst; ++d) {
            const double a = d * step, b = (d + 1) * step;
            const int i0 = std::min(src - 1, int(std::floor(a)));
            const int i1 = std::max(i0 + 1, int(std::ceil(b)));
            first.push_back(i0);
            offset.push_back(int(weights.size()));
            int n = 0;
            for (int i = i0; i < i1; ++i) {
                const double overlap = std::max(0.0, std::min<double>(b, i + 1) - std::max<double>(a, i)) / step;
                if (i < src) {
                    weights.push_back(float(overlap));
                    ++n;
                } else {
                    weights.back() += float(overlap); // past the edge: the last pixel again
                }
            }
            count.push_back(n);
        }
    }
};

inline std::uint32_t toByte(float v)
{
    return std::uint32_t(std::clamp(int(v + 0.5f), 0, 255));
}

} // namespace

// True when the group's drawing is the rectangle itself, or exactly half of it
// both ways at a sampling ratio of 2 both ways.
bool cJpeg::isPlainOrHalved(const Group &g, int width, int height) const
{
    const ComponentInfo &i = m_components[std::size_t(g.first)].info;
    return (i.sampledWidth == width && i.sampledHeight == height)
           || (i.sampledWidth * 2 == width && i.sampledHeight * 2 == height && i.h * 2 == m_hmax
               && i.v * 2 == m_vmax);
}

// Samples every group in one walk down the rectangle, sixteen rows at a time,
// so that each row of the surface is read once: the plain groups take the
// rows as they are, the halved ones the means of 2x2 squares.
void cJpeg::sampleBands(const cJpegSurface &surface, const std::vector<Group> &groups, int width,
                        int height, int left, int top)
{
    const int paddedWidth = roundUp8(width);
    std::vector<std::uint32_t> band(std::size_t(paddedWidth) * 16);
    int bands = 0;
    int halvedWidth = 8;
    for (const Group &g : groups) {
        const Component &c = m_components[std::size_t(g.first)];
        const bool halved = c.info.sampledWidth != width;
        bands = std::max(bands, halved ? c.blockRows : (c.blockRows + 1) / 2);
        if (halved)
            halvedWidth = c.info.paddedWidth;
    }
    std::vector<std::uint32_t> halvedStrip(std::size_t(halvedWidth) * 8);
    const std::uint32_t *bandRows[16];
    const std::uint32_t *rows[8];
    for (int b = 0; b < bands; ++b) {
        for (int i = 0; i < 16; ++i) {
            const int y = b * 16 + i;
            if (y >= height) {
                bandRows[i] = bandRows[i - 1]; // rows below the image repeat the last one
                continue;
            }
            std::uint32_t *row = band.data() + std::size_t(paddedWidth) * std::size_t(i);
            readSourceRow(surface, left, top, width, y, row);
            replicateColumns(row, width, paddedWidth);
            bandRows[i] = row;
        }
        for (const Group &g : groups) {
            const Component &c = m_components[std::size_t(g.first)];
            if (c.info.sampledWidth == width) {
                for (int half = 0; half < 2; ++half) {
                    const int strip = 2 * b + half;
                    if (strip >= c.blockRows)
                        break;
                    for (int i = 0; i < 8; ++i)
                        rows[i] = bandRows[half * 8 + i];
                    for (int ci = g.first; ci <= g.last; ++ci)
                        transformStrip(m_components[std::size_t(ci)], strip, rows);
                }
            } else if (b < c.blockRows) {
                const int sw = c.info.sampledWidth, sh = c.info.sampledHeight;
                for (int i = 0; i < 8; ++i) {
                    const int y = b * 8 + i;
                    if (y >= sh) {
                        rows[i] = rows[i - 1];
                        continue;
                    }
                    std::uint32_t *row = halvedStrip.data() + std::size_t(halvedWidth) * std::size_t(i);
                    halveRows(bandRows[2 * i], bandRows[2 * i + 1], sw, row);
                    replicateColumns(row, sw, c.info.paddedWidth);
                    rows[i] = row;
                }
                for (int ci = g.first; ci <= g.last; ++ci)
                    transformStrip(m_components[std::size_t(ci)], b, rows);
            }
        }
    }
}

void cJpeg::sampleGroup(const cJpegSurface &surface, int first, int last, int width, int height,
                        int left, int top)
{
    const ComponentInfo &g = m_components[std::size_t(first)].info;
    const int sw = g.sampledWidth, sh = g.sampledHeight, pw = g.paddedWidth;
    const int stripRows = m_components[std::size_t(first)].blockRows;
    const std::size_t rowWords = std::size_t(pw);
    const std::uint32_t *rows[8];

    const auto transformAll = [&](int s) {
        for (int ci = first; ci <= last; ++ci)
            transformStrip(m_components[std::size_t(ci)], s, rows);
    };

    if ((sw == width && sh == height)
        || (sw * 2 == width && sh * 2 == height && g.h * 2 == m_hmax && g.v * 2 == m_vmax)) {
        // The same size (a plain copy of the rectangle) or exactly half of it
        // both ways (means of 2x2 squares), made eight rows at a time; the
        // rows below the image repeat the last one.
        const bool halve = sw != width;
        std::vector<std::uint32_t> strip(rowWords * 8);
        std::vector<std::uint32_t> src(halve ? std::size_t(width) * 2 + 8 : 0);
        for (int s = 0; s < stripRows; ++s) {
            for (int i = 0; i < 8; ++i) {
                const int y = s * 8 + i;
                if (y >= sh) {
                    rows[i] = rows[i - 1];
                    continue;
                }
                std::uint32_t *row = strip.data() + rowWords * std::size_t(i);
                if (halve) {
                    std::uint32_t *a = src.data(), *b = src.data() + width;
                    readSourceRow(surface, left, top, width, 2 * y, a);
                    readSourceRow(surface, left, top, width, 2 * y + 1, b);
                    halveRows(a, b, sw, row);
                } else {
                    readSourceRow(surface, left, top, width, y, row);
                }
                replicateColumns(row, sw, pw);
                rows[i] = row;
            }
            transformAll(s);
        }
        return;
    }

    // Any other reduction: area averaging into a drawing of the sampled size.
    const AxisWeights wx(width, sw, m_hmax, g.h), wy(height, sh, m_vmax, g.v);
    std::vector<std::uint32_t> drawing(rowWords * std::size_t(sh));
    std::vector<std::uint32_t> src(std::size_t(width), 0u);
    std::vector<float> acc(std::size_t(width) * 3);
    for (int y = 0; y < sh; ++y) {
        std::fill(acc.begin(), acc.end(), 0.0f);
        for (int j = 0; j < wy.count[std::size_t(y)]; ++j) {
            const float w = wy.weights[std::size_t(wy.offset[std::size_t(y)] + j)];
            readSourceRow(surface, left, top, width, wy.first[std::size_t(y)] + j, src.data());
            for (int i = 0; i < width; ++i) {
                const std::uint32_t p = src[std::size_t(i)];
                float *a = acc.data() + std::size_t(i) * 3;
                a[0] += w * float((p >> 16) & 0xFF);
                a[1] += w * float((p >> 8) & 0xFF);
                a[2] += w * float(p & 0xFF);
            }
        }
        std::uint32_t *row = drawing.data() + rowWords * std::size_t(y);
        for (int x = 0; x < sw; ++x) {
            float r = 0, gr = 0, bl = 0;
            const int i0 = wx.first[std::size_t(x)], off = wx.offset[std::size_t(x)];
            for (int i = 0; i < wx.count[std::size_t(x)]; ++i) {
                const float w = wx.weights[std::size_t(off + i)];
                const float *p = acc.data() + std::size_t(i0 + i) * 3;
                r += w * p[0];
                gr += w * p[1];
                bl += w * p[2];
            }
            row[x] = toByte(r) << 16 | toByte(gr) << 8 | toByte(bl);
        }
        replicateColumns(row, sw, pw);
    }
    for (int s = 0; s < stripRows; ++s) {
        for (int i = 0; i < 8; ++i)
            rows[i] = drawing.data() + rowWords * std::size_t(std::min(s * 8 + i, sh - 1));
        transformAll(s);
    }
}

// Converts, transforms and quantizes one row of blocks of a component, and
// counts the AC symbols each block will need (T.81 F.1.2.2).
void cJpeg::transformStrip(Component &c, int stripRow, const std::uint32_t *const *rows)
{
    const int kind = c.info.id - 1;
    const float *divisors = m_transformDivisors[c.info.table];
    std::uint32_t *counts = c.acCounts.data();
    std::int16_t *values = c.acValues.get() + c.acUsed;
    alignas(16) std::int16_t block[64];
    std::size_t blockIndex = std::size_t(stripRow) * std::size_t(c.blocksPerRow);
    for (int bx = 0; bx < c.blocksPerRow; ++bx, ++blockIndex) {
        std::uint64_t m;
#if defined(TRO_JPEG_AVX2)
        if (haveAvx2) {
            if (kind == 0)
                m = codeBlockAvx2<0>(rows, bx * 8, divisors, block);
            else if (kind == 1)
                m = codeBlockAvx2<1>(rows, bx * 8, divisors, block);
            else
                m = codeBlockAvx2<2>(rows, bx * 8, divisors, block);
        } else
#endif
        if (kind == 0)
            m = codeBlock<0>(rows, bx * 8, divisors, block);
        else if (kind == 1)
            m = codeBlock<1>(rows, bx * 8, divisors, block);
        else
            m = codeBlock<2>(rows, bx * 8, divisors, block);
        c.nonZero[blockIndex] = m;
        c.dc[blockIndex] = block[0];
        c.acStart[blockIndex] = std::size_t(values - c.acValues.get());
        m &= ~std::uint64_t(1);
        int last = 0;
        while (m) {
            const int k = std::countr_zero(m);
            m &= m - 1;
            int run = k - last - 1;
            last = k;
            while (run >= 16) {
                ++counts[0xF0];
                run -= 16;
            }
            const int v = block[k];
            *values++ = std::int16_t(v);
            ++counts[(run << 4) | std::bit_width(unsigned(v < 0 ? -v : v))];
        }
        if (last != 63)
            ++counts[0];
    }
    c.acUsed = std::size_t(values - c.acValues.get());
}
