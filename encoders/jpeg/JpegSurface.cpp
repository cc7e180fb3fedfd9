#include "encoders/jpeg/JpegSurface.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define TRO_JPEG_X86 1
#endif

namespace {

#if defined(TRO_JPEG_X86)
// Four RGB pixels per byte shuffle; returns how many pixels it converted.
__attribute__((target("ssse3"))) int rgbToWordsSsse3(const std::uint8_t *src, int count,
                                                     std::uint32_t *pixels)
{
    const __m128i order = _mm_setr_epi8(2, 1, 0, -128, 5, 4, 3, -128, 8, 7, 6, -128, 11, 10, 9, -128);
    int i = 0;
    // A load takes 16 bytes: stop while six pixels are left so it stays in the row.
    for (; i + 6 <= count; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + std::ptrdiff_t(i) * 3));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(pixels + i), _mm_shuffle_epi8(v, order));
    }
    return i;
}

const bool haveSsse3 = (__builtin_cpu_init(), __builtin_cpu_supports("ssse3"));
#endif

} // namespace

cJpegMemorySurface::cJpegMemorySurface(const std::uint8_t *pixels, int width, int height,
                                       std::ptrdiff_t bytesPerLine, Format format)
    : m_pixels(pixels), m_width(width < 0 ? 0 : width), m_height(height < 0 ? 0 : height),
      m_bytesPerLine(bytesPerLine), m_format(format)
{
}

void cJpegMemorySurface::readRow(int y, int x, int count, std::uint32_t *pixels) const
{
    const std::uint8_t *row = m_pixels + m_bytesPerLine * y;
    switch (m_format) {
    case Format::Rgb888: {
        // Each pixel is read as a 32-bit word of its three bytes and the next
        // one, except the last, which may end the memory.
        const std::uint8_t *src = row + std::ptrdiff_t(x) * 3;
        int i = 0;
#if defined(TRO_JPEG_X86)
        if (haveSsse3) {
            i = rgbToWordsSsse3(src, count, pixels);
            src += std::ptrdiff_t(i) * 3;
        }
#endif
        for (; i + 1 < count; ++i, src += 3) {
            std::uint32_t w;
            std::memcpy(&w, src, 4);
            if constexpr (std::endian::native == std::endian::little)
                pixels[i] = (w & 0xFF) << 16 | (w & 0xFF00) | ((w >> 16) & 0xFF);
            else
                pixels[i] = w >> 8;
        }
        for (; i < count; ++i, src += 3)
            pixels[i] = std::uint32_t(src[0]) << 16 | std::uint32_t(src[1]) << 8 | src[2];
        break;
    }
    case Format::Xrgb32:
        std::memcpy(pixels, row + std::ptrdiff_t(x) * 4, std::size_t(count) * 4);
        break;
    case Format::Grey8: {
        const std::uint8_t *src = row + x;
        for (int i = 0; i < count; ++i)
            pixels[i] = std::uint32_t(src[i]) * 0x010101u;
        break;
    }
    }
}
