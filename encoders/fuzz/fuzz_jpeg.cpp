// Fuzzes the JPEG encoder with sizes, qualities, sampling factors, source
// rectangles and pixels taken from the input, and checks the structure of
// every file it writes: segment lengths, one table per segment, Huffman
// code counts that fit, and byte stuffing in the entropy-coded data.

#include "encoders/jpeg/JpegSurface.h"
#include "encoders/jpeg/cJpeg.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct Reader {
    const std::uint8_t *data;
    std::size_t size;
    std::size_t pos = 0;
    int byte() { return pos < size ? data[pos++] : 0; }
};

void check(bool ok)
{
    if (!ok)
        std::abort();
}

void checkFile(const QByteArray &file, int width, int height)
{
    const auto *d = reinterpret_cast<const std::uint8_t *>(file.constData());
    const qsizetype n = file.size();
    check(n >= 4 && d[0] == 0xFF && d[1] == 0xD8 && d[n - 2] == 0xFF && d[n - 1] == 0xD9);
    qsizetype i = 2;
    bool frame = false;
    int scans = 0;
    while (i < n - 2) {
        check(d[i] == 0xFF);
        const int marker = d[i + 1];
        const int length = d[i + 2] << 8 | d[i + 3];
        check(length >= 2 && i + 2 + length <= n - 2);
        const std::uint8_t *body = d + i + 4;
        if (marker == 0xC0) {
            frame = true;
            check((body[1] << 8 | body[2]) == height && (body[3] << 8 | body[4]) == width);
        } else if (marker == 0xC4) {
            int symbols = 0;
            double kraft = 0;
            for (int l = 0; l < 16; ++l) {
                symbols += body[1 + l];
                kraft += body[1 + l] / double(2 << l);
            }
            check(symbols > 0 && length == 2 + 1 + 16 + symbols && kraft < 1.0);
        }
        i += 2 + length;
        if (marker == 0xDA) {
            check(frame);
            ++scans;
            while (i < n - 2 && !(d[i] == 0xFF && d[i + 1] != 0x00))
                i += d[i] == 0xFF ? 2 : 1;
        }
    }
    check(i == n - 2 && scans >= 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Reader in{data, size};
    // Surface and rectangle up to 70 x 70 pixels, so that a run stays fast.
    const int surfaceWidth = 1 + in.byte() % 64, surfaceHeight = 1 + in.byte() % 64;
    const int width = 1 + in.byte() % 70, height = 1 + in.byte() % 70;
    const int left = in.byte() % 16 - 4, top = in.byte() % 16 - 4;
    const int quality = in.byte() % 110 - 5; // also outside 1..100
    int f[6];
    for (int &x : f)
        x = in.byte() % 6 - 1; // -1..4, also invalid
    const int format = in.byte() % 3;

    const int bytesPerPixel = format == 0 ? 3 : format == 1 ? 4 : 1;
    std::vector<std::uint8_t> pixels(std::size_t(surfaceWidth) * surfaceHeight * bytesPerPixel);
    for (std::size_t p = 0; p < pixels.size(); ++p)
        pixels[p] = std::uint8_t(in.pos < in.size ? in.byte() : p * 37);
    const cJpegMemorySurface surface(pixels.data(), surfaceWidth, surfaceHeight,
                                     surfaceWidth * bytesPerPixel,
                                     static_cast<cJpegMemorySurface::Format>(format));

    cJpeg jpeg;
    jpeg.setQuality(quality);
    try {
        jpeg.SetSamplingFrequencies(f[0], f[1], f[2], f[3], f[4], f[5]);
    } catch (const cJpegError &e) {
        check(e.code() == 1);
    }
    check(jpeg.SampleHDC(&surface, width, height, left, top) == 0);
    checkFile(jpeg.FileBytes(), width, height);
    return 0;
}
