#pragma once

#include <cstddef>
#include <cstdint>

// The drawing surface that cJpeg samples: anything that can hand out rows of
// 24-bit colour pixels. A rendered page (a QImage in the preview) is wrapped by
// cJpegMemorySurface without copying its pixels.
class cJpegSurface
{
public:
    virtual ~cJpegSurface() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Writes `count` pixels of row `y`, starting at column `x`, as words
    // 0x00RRGGBB (the top byte may hold anything). The caller keeps the range
    // inside the surface.
    virtual void readRow(int y, int x, int count, std::uint32_t *pixels) const = 0;
};

// A surface over pixel memory owned by the caller.
class cJpegMemorySurface : public cJpegSurface
{
public:
    enum class Format {
        Rgb888, // R, G, B bytes (QImage::Format_RGB888)
        Xrgb32, // native 32-bit words 0xAARRGGBB (QImage::Format_RGB32, Format_ARGB32)
        Grey8,  // one byte per pixel (QImage::Format_Grayscale8)
    };

    cJpegMemorySurface(const std::uint8_t *pixels, int width, int height,
                       std::ptrdiff_t bytesPerLine, Format format);

    int width() const override { return m_width; }
    int height() const override { return m_height; }
    void readRow(int y, int x, int count, std::uint32_t *pixels) const override;

private:
    const std::uint8_t *m_pixels;
    int m_width;
    int m_height;
    std::ptrdiff_t m_bytesPerLine;
    Format m_format;
};
