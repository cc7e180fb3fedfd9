// Encoding speed of cJpeg on an A4 page at 300 dpi in colour (2480 x 3508),
// quality 90, 2x2 chroma sampling, against two yardsticks run alongside:
// stb_image_write and libjpeg-turbo (its library, loaded at run time, and
// its cjpeg command on a PPM of the same page). Compare the MP/s counters.

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "encoders/jpeg/JpegSurface.h"
#include "encoders/jpeg/cJpeg.h"

#include <benchmark/benchmark.h>

#include "BenchSize.h"

#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#if __has_include(<jpeglib.h>)
#include <dlfcn.h>
#include <jpeglib.h>
// Defined only where jpeglib.h is found; without it the two library benchmarks are not compiled,
// while the cJpeg, stb and cjpeg command ones still are.
#define HAVE_JPEGLIB 1
#endif

namespace {

// Every benchmark here encodes the same page at this size and quality: 2480 x 3508 is 8,699,840
// pixels, or 26,099,520 bytes at three bytes each.
constexpr int kWidth = 2480, kHeight = 3508, kQuality = 90;

// A page as the preview paints it: white paper, rows of dark "text" strokes,
// a ruled table, a colour logo band and a photograph with gradients and grain.
const std::vector<std::uint8_t> &page()
{
    // Painted once on the first call and then shared. Callers fetch it outside their timing loops,
    // so the painting is never measured.
    static const std::vector<std::uint8_t> pixels = [] {
        std::vector<std::uint8_t> px(std::size_t(kWidth) * kHeight * 3, 255);
        // The fixed seed gives the same grain in every run, which keeps file sizes comparable
        // between runs.
        std::uint32_t seed = 12345;
        const auto noise = [&] {
            // Unsigned arithmetic wraps at 32 bits. The top five bits give 0 to 31, so the grain
            // added to a colour lies between -16 and 15.
            seed = seed * 1664525u + 1013904223u;
            return int(seed >> 27) - 16;
        };
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                std::uint8_t *p = px.data() + (std::size_t(y) * kWidth + x) * 3;
                int r = 255, g = 255, b = 255;
                if (y >= 150 && y < 450 && x >= 150 && x < 2330) {
                    r = 40 + (x * 180) / kWidth;
                    g = 90;
                    b = 200 - (y - 150) / 3;
                } else if (y >= 600 && y < 1800 && x >= 150 && x < 1350) {
                    // With the grain added, red stays within 22 to 233, so the photograph never
                    // saturates to flat areas that would be cheaper to encode.
                    const double fx = x / 90.0, fy = y / 70.0;
                    r = int(128 + 90 * std::sin(fx) * std::cos(fy)) + noise();
                    g = int(120 + 80 * std::cos(fx * 0.7 + fy * 0.4)) + noise();
                    b = int(100 + 60 * std::sin(fy * 1.3)) + noise();
                } else if (y >= 600 && y < 3300 && x >= 1450 && x < 2330) {
                    // Table rows repeat every 80 pixels and columns every 220, each with a 3-pixel
                    // rule. Strokes are 9 pixels wide; as 7 and 11 share no factor, six of any
                    // eleven neighbouring strokes in a pixel row are dark.
                    const bool rule = (y - 600) % 80 < 3 || (x - 1450) % 220 < 3;
                    const bool text = (y - 600) % 80 > 25 && (y - 600) % 80 < 55
                                      && ((x / 9) * 7 + (y / 80) * 3) % 11 < 6;
                    if (rule || text)
                        r = g = b = 20;
                } else if (y >= 1900 && y < 3300 && x >= 150 && x < 1350) {
                    const bool text = (y % 60) > 18 && (y % 60) < 48 && ((x / 11) * 5 + y / 60) % 9 < 6;
                    if (text)
                        r = g = b = 30;
                }
                p[0] = std::uint8_t(std::clamp(r, 0, 255));
                p[1] = std::uint8_t(std::clamp(g, 0, 255));
                p[2] = std::uint8_t(std::clamp(b, 0, 255));
            }
        }
        return px;
    }();
    return pixels;
}

void setRate(benchmark::State &state, std::size_t bytes)
{
    // The library multiplies this per-iteration value by the iteration count and divides by the
    // elapsed time: 8.7 megapixels in 100 ms show as about 87 MP/s.
    state.counters["MP/s"] = benchmark::Counter(double(kWidth) * kHeight / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes"] = double(bytes);
}

void BM_cJpeg(benchmark::State &state)
{
    const auto &px = page();
    // Rows are packed without padding, so the stride is 2480 * 3 = 7440 bytes.
    const cJpegMemorySurface surface(px.data(), kWidth, kHeight, kWidth * 3,
                                     cJpegMemorySurface::Format::Rgb888);
    std::size_t bytes = 0;
    for (auto _ : state) {
        // A new encoder for each pass, so its set-up and tear-down count in the time, as they do
        // for the libjpeg run.
        cJpeg jpeg;
        jpeg.setQuality(kQuality);
        jpeg.SetSamplingFrequencies(2, 2, 1, 1, 1, 1);
        if (jpeg.SampleHDC(&surface, kWidth, kHeight, 0, 0) != 0) {
            state.SkipWithError("sampling failed");
            break;
        }
        const QByteArray file = jpeg.FileBytes();
        bytes = std::size_t(file.size());
        benchmark::DoNotOptimize(file.constData());
    }
    setRate(state, bytes);
}
// Rates come from wall-clock time here and in the other benchmarks, so work done outside the
// calling thread is counted too.
BENCHMARK(BM_cJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StbImageWrite(benchmark::State &state)
{
    const auto &px = page();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::vector<unsigned char> out;
        out.reserve(4 << 20);
        // stb hands over the file in pieces; the callback appends each to the vector passed as
        // context. The 4 MiB reserved beforehand avoids regrowth up to that size.
        stbi_write_jpg_to_func(
            [](void *context, void *data, int size) {
                auto *o = static_cast<std::vector<unsigned char> *>(context);
                o->insert(o->end(), static_cast<unsigned char *>(data),
                          static_cast<unsigned char *>(data) + size);
            },
            &out, kWidth, kHeight, 3, px.data(), kQuality); // subsamples 2x2 up to quality 90
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    setRate(state, bytes);
}
BENCHMARK(BM_StbImageWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

#if defined(HAVE_JPEGLIB)
// libjpeg-turbo's library (headers from libjpeg62-turbo-dev), loaded at run
// time so that nothing else links it.
struct LibJpeg {
    void *handle = nullptr;
    // decltype takes only the type from the header and never refers to the function itself, so
    // these members need no link to the library.
    decltype(&jpeg_std_error) stdError = nullptr;
    decltype(&jpeg_CreateCompress) create = nullptr;
    decltype(&jpeg_set_defaults) setDefaults = nullptr;
    decltype(&jpeg_set_quality) setQuality = nullptr;
    decltype(&jpeg_mem_dest) memDest = nullptr;
    decltype(&jpeg_start_compress) start = nullptr;
    decltype(&jpeg_write_scanlines) writeScanlines = nullptr;
    decltype(&jpeg_finish_compress) finish = nullptr;
    decltype(&jpeg_destroy_compress) destroy = nullptr;

    LibJpeg()
    {
        // If the load fails, every pointer stays null and ok() reports false. The handle is never
        // closed, which keeps the pointers valid until exit.
        handle = dlopen("libjpeg.so.62", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return;
        const auto get = [&](auto &fn, const char *name) {
            // A missing symbol leaves its pointer null, which ok() also catches.
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(handle, name));
        };
        get(stdError, "jpeg_std_error");
        get(create, "jpeg_CreateCompress");
        get(setDefaults, "jpeg_set_defaults");
        get(setQuality, "jpeg_set_quality");
        get(memDest, "jpeg_mem_dest");
        get(start, "jpeg_start_compress");
        get(writeScanlines, "jpeg_write_scanlines");
        get(finish, "jpeg_finish_compress");
        get(destroy, "jpeg_destroy_compress");
    }
    bool ok() const
    {
        return handle && stdError && create && setDefaults && setQuality && memDest && start
               && writeScanlines && finish && destroy;
    }
};

void libjpegEncode(benchmark::State &state, bool optimizeCoding)
{
    static const LibJpeg lib;
    if (!lib.ok()) {
        state.SkipWithError("libjpeg.so.62 not available");
        return;
    }
    const auto &px = page();
    std::size_t bytes = 0;
    for (auto _ : state) {
        jpeg_compress_struct cinfo;
        jpeg_error_mgr err;
        // The error manager must be in place before create, which already reports problems through
        // it.
        cinfo.err = lib.stdError(&err);
        // Passes the version and structure size as the jpeg_create_compress macro would, so the
        // library can reject a header that doesn't match it.
        lib.create(&cinfo, JPEG_LIB_VERSION, sizeof cinfo);
        unsigned char *out = nullptr;
        unsigned long size = 0;
        // Starting from a null buffer makes the library allocate the output itself; the caller has
        // to free it.
        lib.memDest(&cinfo, &out, &size);
        cinfo.image_width = kWidth;
        cinfo.image_height = kHeight;
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        // Must follow the input colour space, from which the defaults are derived, and precede
        // quality and optimize_coding, which it would overwrite.
        lib.setDefaults(&cinfo); // YCbCr with 2x2 luminance sampling
        lib.setQuality(&cinfo, kQuality, TRUE);
        cinfo.optimize_coding = optimizeCoding ? TRUE : FALSE;
        lib.start(&cinfo, TRUE);
        // The library advances next_scanline with each row written, which ends the loop.
        while (cinfo.next_scanline < cinfo.image_height) {
            JSAMPROW row = const_cast<JSAMPROW>(px.data() + std::size_t(cinfo.next_scanline) * kWidth * 3);
            lib.writeScanlines(&cinfo, &row, 1);
        }
        lib.finish(&cinfo);
        lib.destroy(&cinfo);
        // The size is final only after finish; destroy does not release the output buffer, hence
        // the free.
        bytes = size;
        std::free(out);
    }
    setRate(state, bytes);
}

// Fixed Huffman tables (libjpeg's default) and tables fitted to the image (as cJpeg does).
void BM_LibJpegTurbo(benchmark::State &state) { libjpegEncode(state, false); }
void BM_LibJpegTurboOptimized(benchmark::State &state) { libjpegEncode(state, true); }
BENCHMARK(BM_LibJpegTurbo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibJpegTurboOptimized)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

// The cjpeg command on a PPM of the page; includes starting the process and
// reading the file.
void BM_CjpegCommand(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString ppm = dir.filePath(QStringLiteral("page.ppm"));
    {
        FILE *f = std::fopen(ppm.toLocal8Bit().constData(), "wb");
        if (!f) {
            state.SkipWithError("cannot write the PPM");
            return;
        }
        std::fprintf(f, "P6\n%d %d\n255\n", kWidth, kHeight);
        std::fwrite(page().data(), 1, page().size(), f);
        // Closing flushes the page to disk before the command reads it.
        std::fclose(f);
    }
    const QStringList args = {QStringLiteral("-quality"), QString::number(kQuality),
                              QStringLiteral("-sample"), QStringLiteral("2x2,1x1,1x1"),
                              QStringLiteral("-outfile"), dir.filePath(QStringLiteral("out.jpg")), ppm};
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral("cjpeg"), args);
        // Fails if the command cannot start, runs longer than 60 seconds or returns a non-zero
        // code.
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            state.SkipWithError("cjpeg not available");
            return;
        }
    }
    // Each pass overwrites out.jpg, so this is the size from the last one, read outside the
    // timing.
    setRate(state, std::size_t(QFileInfo(dir.filePath(QStringLiteral("out.jpg"))).size()));
}
BENCHMARK(BM_CjpegCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
