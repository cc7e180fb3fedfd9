// Checks of the baseline JPEG encoder. Files are decoded by djpeg
// (libjpeg-turbo), which also reports what it read from the headers.

#include "encoders/jpeg/JpegSurface.h"
#include "encoders/jpeg/cJpeg.h"
#include "testsupport/TestMain.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <array>
#include <cmath>

namespace {

using Factors = std::array<int, 6>;
// Six factors in the order H1, V1, H2, V2, H3, V3, as SetSamplingFrequencies() takes them. With
// 2x2 against 1x1 each chroma sample stands for a square of 2x2 pixels.
constexpr Factors k420 = {2, 2, 1, 1, 1, 1};
constexpr Factors k444 = {1, 1, 1, 1, 1, 1};
constexpr Factors kGrey = {2, 2, 0, 0, 0, 0};

// ITU-T T.81 Tables K.1 and K.2, rows top to bottom.
constexpr int kK1[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                         14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                         18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                         49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
// Only the top left 4x4 corner of the chroma table is stored, since every other entry is 99.
// baseValue() fills those in.
constexpr int kK2Top[16] = {17, 18, 24, 47, 18, 21, 26, 66, 24, 26, 56, 99, 47, 66, 99, 99};

// Takes a table number (0 luminance, otherwise chrominance) and a position by row and column, not
// by zigzag index. Callers that hold a zigzag index translate it through zigzagOrder() first.
int baseValue(int table, int row, int col)
{
    if (table == 0)
        return kK1[row * 8 + col];
    return row < 4 && col < 4 ? kK2Top[row * 4 + col] : 99;
}

// Zigzag sequence of T.81 Figure A.6 as (row, column) pairs.
std::vector<std::pair<int, int>> zigzagOrder()
{
    // Walks the 8x8 block one diagonal at a time. The parity of row + col gives the direction,
    // because that sum is constant along a diagonal and grows by one at each turn. The walk starts
    // (0,0), (0,1), (1,0), (2,0), (1,1), (0,2), so entry 5 is row 0, column 2.
    std::vector<std::pair<int, int>> order;
    int row = 0, col = 0;
    for (int k = 0; k < 64; ++k) {
        order.push_back({row, col});
        if ((row + col) % 2 == 0) { // moving up and right
            if (col == 7)
                ++row;
            else if (row == 0)
                ++col;
            else
                --row, ++col;
        } else {
            // The bottom edge has to be tested before the left edge. The corner (7,0) meets both
            // conditions and must continue to (7,1); testing col == 0 first would step to row 8,
            // outside the block.
            if (row == 7)
                ++col;
            else if (col == 0)
                ++row;
            else
                ++row, --col;
        }
    }
    return order;
}

// Pixels are packed as three bytes, red, green and blue, with no padding at the end of a row, so
// the stride is width * 3. rgb must hold width * height * 3 bytes.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    // The cast makes the multiplication run in std::size_t rather than int. There is no bounds
    // check, so x and y must lie inside the picture.
    std::uint8_t *at(int x, int y) { return rgb.data() + (std::size_t(y) * width + x) * 3; }
};

// Photograph-like content: smooth gradients, hard edges and a little grain.
Image photo(int w, int h, bool grain = true)
{
    // The generator below starts from a fixed seed, so the same size gives the same picture on
    // every run and the PSNR floors in the tests stay meaningful.
    Image img{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 3)};
    std::uint32_t seed = 7;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // A linear congruential step that relies on unsigned wrap-around modulo 2^32.
            seed = seed * 1103515245u + 12345u;
            // Uses the upper bits, which vary better than the low ones of such a generator. The
            // remainder 0 to 8 becomes -4 to 4, and the same n goes to all three channels, so the
            // grain changes brightness rather than hue.
            const int n = grain ? int((seed >> 16) % 9) - 4 : 0;
            // In 64 bits: the widest pictures square past an int.
            const qint64 dx = x - w / 2, dy = y - h / 3;
            // The disc has a quarter of the picture width as its radius: dx² + dy² < (w / 4)² is
            // written as w * w / 16.
            const bool disc = dx * dx + dy * dy < qint64(w) * w / 16;
            // Red climbs from 40 at the left to 220 at the right. The max() keeps a picture one
            // pixel wide from dividing by zero, and the blue ramp does the same for one pixel of
            // height.
            int r = 40 + (180 * x) / std::max(1, w - 1);
            int g = 60 + int(60 * std::sin(y * 0.15)) + 60;
            int b = 200 - (150 * y) / std::max(1, h - 1);
            if (disc)
                r = r / 2 + 100, g = g / 2 + 90, b = b / 2 + 40;
            // Darkens whole 12x12 tiles along diagonals. As 12 is not a multiple of 8, many tile
            // edges fall inside a coding block, where they produce high frequencies. Tile (0,0)
            // qualifies, so a picture smaller than 12x12 is darkened throughout.
            if ((x / 12 + y / 12) % 5 == 0)
                r -= 50, g -= 50, b -= 50;
            std::uint8_t *p = img.at(x, y);
            // Clamping must come before the cast. Red in a dark tile at the left edge is 40 - 50 =
            // -10, which would wrap to 246 as a byte.
            p[0] = std::uint8_t(std::clamp(r + n, 0, 255));
            p[1] = std::uint8_t(std::clamp(g + n, 0, 255));
            p[2] = std::uint8_t(std::clamp(b + n, 0, 255));
        }
    }
    return img;
}

// Saturated colour bars eleven pixels wide across a soft vertical shade: any
// shift of the colour against the brightness shows along every bar edge.
Image colourBars(int w, int h)
{
    static const int bars[6][3] = {{230, 30, 40}, {40, 200, 60}, {30, 60, 220}, {240, 220, 30}, {200, 40, 210}, {30, 210, 220}};
    Image img{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 3)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The bar order moves on by one colour every 15 rows, so there are horizontal colour
            // edges as well. Neither 11 nor 15 is a multiple of 8, which puts the edges at
            // changing places within the blocks.
            const int *c = bars[(x / 11 + y / 15) % 6];
            // The shade grows from 0 in the first row to 40 in the last; max() covers a picture of
            // one row.
            const int shade = (40 * y) / std::max(1, h - 1);
            std::uint8_t *p = img.at(x, y);
            for (int k = 0; k < 3; ++k)
                p[k] = std::uint8_t(std::clamp(c[k] - shade, 0, 255));
        }
    return img;
}

// The channel values are cast to bytes without clamping, so callers must pass 0 to 255.
Image flat(int w, int h, int r, int g, int b)
{
    Image img{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 3)};
    for (std::size_t i = 0; i < img.rgb.size(); i += 3)
        img.rgb[i] = std::uint8_t(r), img.rgb[i + 1] = std::uint8_t(g), img.rgb[i + 2] = std::uint8_t(b);
    return img;
}

// Settings have to be made before sample(), because the coefficients are computed with the
// quantizers and factors in force at that moment.
void configure(cJpeg &jpeg, int quality, const Factors &f)
{
    jpeg.setQuality(quality);
    jpeg.SetSamplingFrequencies(f[0], f[1], f[2], f[3], f[4], f[5]);
}

// Samples the whole picture from its top left corner. A failed QCOMPARE returns from this helper
// only: the test is marked as failed, but its caller carries on with the next statement.
void sample(cJpeg &jpeg, const Image &img)
{
    const cJpegMemorySurface surface(img.rgb.data(), img.width, img.height, img.width * 3,
                                     cJpegMemorySurface::Format::Rgb888);
    QCOMPARE(jpeg.SampleHDC(&surface, img.width, img.height, 0, 0), 0);
}

// Uses a fresh encoder for each call, so the result depends on the arguments alone. That makes it
// fit as the expected value in tests that compare whole files byte by byte.
QByteArray encode(const Image &img, int quality, const Factors &f)
{
    cJpeg jpeg;
    configure(jpeg, quality, f);
    sample(jpeg, img);
    return jpeg.FileBytes();
}

// What djpeg made of a file. exitCode stays -1 when the program did not start or finish, which the
// checks treat as failure. pixels holds `channels` bytes per pixel, row after row.
struct Decoded {
    int exitCode = -1;
    QString errors;
    int width = 0, height = 0, channels = 0;
    QByteArray pixels;
};

// Marker segments of a file; the entropy-coded data after each scan header
// is checked for byte stuffing on the way.
struct Segment {
    // The marker is kept without its 0xFF prefix, and body without the two length bytes. Start and
    // end of image have no body.
    int marker = 0;
    QByteArray body;
};

// An empty error means the file was read through to its end marker. With an error, segments holds
// what was found before the fault.
struct Parsed {
    QList<Segment> segments;
    QString error;
    QList<QByteArray> scanData; // entropy-coded data of each scan, as written
};

// Walks the file from marker to marker and stops at the first thing that does not fit. It checks
// the framing only; the contents of the segments are left to the tests.
Parsed parse(const QByteArray &file)
{
    Parsed p;
    const auto *d = reinterpret_cast<const std::uint8_t *>(file.constData());
    const qsizetype n = file.size();
    qsizetype i = 0;
    while (i < n) {
        // The length test comes first so that d[i + 1] can be read once the condition has passed.
        if (i + 1 >= n || d[i] != 0xFF) {
            p.error = QStringLiteral("no marker at %1").arg(i);
            return p;
        }
        const int marker = d[i + 1];
        i += 2;
        Segment s{marker, {}};
        // Start of image (0xD8) and end of image (0xD9) carry no length field, so they are handled
        // before the length is read.
        if (marker == 0xD8 || marker == 0xD9) {
            p.segments.append(s);
            if (marker == 0xD9) {
                // The end marker must be the last two bytes of the file. Anything after it is
                // reported, though the segments are still returned.
                if (i != n)
                    p.error = QStringLiteral("bytes after end of image");
                return p;
            }
            continue;
        }
        if (i + 2 > n) {
            p.error = QStringLiteral("truncated length");
            return p;
        }
        // The length is big-endian and counts its own two bytes, so 2 is the smallest legal value.
        // A quantization table with a body of 65 bytes is announced as 67, stored as 00 43.
        const int length = d[i] << 8 | d[i + 1];
        if (length < 2 || i + length > n) {
            p.error = QStringLiteral("bad length %1").arg(length);
            return p;
        }
        s.body = file.mid(i + 2, length - 2);
        i += length;
        p.segments.append(s);
        if (marker == 0xDA) {
            // Entropy-coded data: every 0xFF is followed by 0x00 until the next marker.
            const qsizetype start = i;
            // Steps over 0xFF 0x00 pairs as data and leaves i on the next real marker, which the
            // outer loop then reads. Without this the stuffed bytes would be mistaken for markers.
            while (i < n) {
                if (d[i] == 0xFF) {
                    if (i + 1 >= n) {
                        p.error = QStringLiteral("0xFF at the end");
                        return p;
                    }
                    if (d[i + 1] != 0x00)
                        break;
                    i += 2;
                } else {
                    ++i;
                }
            }
            // The stuffing zeros stay in the stored data, so comparisons such as the one in
            // smallestScan() are made on the bytes of the file.
            p.scanData.append(file.mid(start, i - start));
        }
    }
    // Reached when the bytes run out at a segment boundary before any end marker was seen.
    p.error = QStringLiteral("no end of image");
    return p;
}

// Returns copies in file order, which the tests rely on when they check the order of tables or
// take the first comment.
QList<Segment> segmentsOf(const Parsed &p, int marker)
{
    QList<Segment> out;
    for (const Segment &s : p.segments)
        if (s.marker == marker)
            out.append(s);
    return out;
}

// Components of each scan, e.g. "123" or "1|23".
QString scanPlan(const Parsed &p)
{
    // A scan header starts with the number of components, followed by two bytes for each: the
    // identifier and its table selectors. Hence the step of 2; a body starting 03 01 00 02 11 03
    // 11 gives "123".
    QStringList scans;
    for (const Segment &s : segmentsOf(p, 0xDA)) {
        QString ids;
        for (int c = 0; c < std::uint8_t(s.body[0]); ++c)
            ids += QString::number(std::uint8_t(s.body[1 + 2 * c]));
        scans.append(ids);
    }
    return scans.join(u'|');
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// and the suffix _data. Tests that need djpeg skip themselves when initTestCase() did not find it;
// the others inspect coefficients or file bytes directly. The temporary folder and the file
// counter are shared by all tests, so files from earlier ones are still there when later ones run.
class TestJpeg : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Set once in initTestCase(), which Qt Test calls before the first test.
    bool m_haveDjpeg = false;
    // Raised before each use, so numbered files in the shared folder do not overwrite each other.
    int m_fileNumber = 0;

    // Returns the path, or an empty string if the file could not be written in full. The QFile
    // goes out of scope on return, which flushes and closes it before djpeg opens the path.
    QString writeTemp(const QByteArray &bytes)
    {
        const QString name = m_dir.filePath(QStringLiteral("f%1.jpg").arg(++m_fileNumber));
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return {};
        return name;
    }

    // Runs djpeg; it exits non-zero on any warning.
    Decoded decode(const QByteArray &jpeg, QString *verbose = nullptr)
    {
        Decoded out;
        QProcess p;
        QStringList args;
        if (verbose)
            args << QStringLiteral("-verbose");
        args << QStringLiteral("-pnm") << writeTemp(jpeg);
        p.start(QStringLiteral("djpeg"), args);
        // Also false when the program could not be started. The result then keeps its exitCode of
        // -1, so callers see a failure instead of an empty picture.
        if (!p.waitForFinished(60000))
            return out;
        out.exitCode = p.exitCode();
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        // With -verbose, error output is never empty, as it carries the banner and the marker
        // trace. The text is therefore searched for signs of trouble; "arning" matches both
        // "Warning" and "warning".
        if (verbose) {
            *verbose = err;
            // Keep only what is not the banner or the marker trace.
            out.errors = err.contains(QLatin1String("Corrupt")) || err.contains(QLatin1String("arning"))
                             ? err
                             : QString();
        } else {
            out.errors = err;
        }
        const QByteArray pnm = p.readAllStandardOutput();
        // "P6\n<w> <h>\n255\n" or "P5 ..."
        QList<QByteArray> head;
        qsizetype pos = 0;
        // Collects four words separated by white space: the format, the width, the height and the
        // highest sample value.
        while (head.size() < 4 && pos < pnm.size()) {
            while (pos < pnm.size() && std::isspace(std::uint8_t(pnm[pos])))
                ++pos;
            const qsizetype start = pos;
            while (pos < pnm.size() && !std::isspace(std::uint8_t(pnm[pos])))
                ++pos;
            head.append(pnm.mid(start, pos - start));
        }
        // Exactly one white space byte separates the header from the pixels, and pos stands on it.
        // Skipping further white space here would eat pixels whose value happens to be that of a
        // space or line feed, such as 32 or 10.
        if (head.size() == 4) {
            out.channels = head[0] == "P6" ? 3 : 1;
            out.width = head[1].toInt();
            out.height = head[2].toInt();
            out.pixels = pnm.mid(pos + 1);
        }
        return out;
    }

    // Expects a decoded picture of the source's size, since it indexes pixels without checking;
    // callers compare the sizes first. For a grey file each decoded sample is compared three times
    // with the red channel, which leaves the mean unchanged and is fair only if the source has
    // equal channels.
    static double psnr(const Image &src, const Decoded &d)
    {
        double sum = 0;
        std::size_t count = 0;
        for (int y = 0; y < src.height; ++y) {
            for (int x = 0; x < src.width; ++x) {
                const std::uint8_t *s = src.rgb.data() + (std::size_t(y) * src.width + x) * 3;
                for (int c = 0; c < 3; ++c) {
                    const int decoded = std::uint8_t(
                        d.pixels[qsizetype((std::size_t(y) * src.width + x) * d.channels
                                           + (d.channels == 3 ? c : 0))]);
                    const int reference = d.channels == 3 ? s[c] : s[0];
                    sum += double(decoded - reference) * (decoded - reference);
                    ++count;
                }
            }
        }
        const double mse = sum / double(count);
        // Identical pictures have no error and would divide by zero, so they get 99 dB, above
        // every floor used here. A mean square error of 1 gives about 48.1 dB.
        return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
    }

    // Decodes and checks that djpeg was content and the size is right.
    bool decodeOk(const QByteArray &jpeg, const Image &src, Decoded &d)
    {
        d = decode(jpeg);
        // Any text on the error output counts as failure, because decode() is called without the
        // verbose trace here.
        if (d.exitCode != 0 || !d.errors.isEmpty()) {
            qWarning() << "djpeg:" << d.exitCode << d.errors;
            return false;
        }
        // The byte count catches output that was cut short after a correct header, and it
        // guarantees that psnr() stays within the pixel data.
        return d.width == src.width && d.height == src.height
               && d.pixels.size() == qsizetype(src.width) * src.height * d.channels;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_haveDjpeg = !QStandardPaths::findExecutable(QStringLiteral("djpeg")).isEmpty();
    }

    void quantizers_data()
    {
        // The expected values follow one rule: the scale is 5000 / quality below 50 and 200 - 2 *
        // quality from 50 up, and an entry is (base * scale + 50) / 100, rounded to the nearest
        // integer with ties to even, then held between 1 and 255. The half added before rounding
        // is why so many rows land exactly on a tie or an integer.
        QTest::addColumn<int>("quality");
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("expected");
        // Scale 50: 8.5 and 7.5 both round to the even 8.
        QTest::newRow("q75 base 16") << 75 << 0 << 0 << 0 << 8;
        QTest::newRow("q75 base 14") << 75 << 0 << 1 << 2 << 8;
        // (11 * 50 + 50) / 100 is exactly 6, so no rounding takes place; the chroma entry 17
        // likewise gives exactly 9.
        QTest::newRow("q75 base 11") << 75 << 0 << 0 << 1 << 6;
        QTest::newRow("q75 chroma 17") << 75 << 1 << 0 << 0 << 9;
        QTest::newRow("q75 chroma 99") << 75 << 1 << 7 << 7 << 50; // 50 = (4950 + 50) / 100
        // Scale 500: (8000 + 50) / 100 = 80.5 rounds to 80.
        QTest::newRow("q10 base 16") << 10 << 0 << 0 << 0 << 80;
        // Scale round(5000 / 16) = round(312.5) = 312.
        QTest::newRow("q16 base 10") << 16 << 0 << 0 << 2 << 32; // 31.7
        // The scale is 5000, so 11 becomes 550.5, which does not fit a one-byte table entry and is
        // cut to 255.
        QTest::newRow("q1 clipped") << 1 << 0 << 0 << 1 << 255;
        // The scale is 2500 and the result 250.5, a tie that goes to the even 250. It lies just
        // under the limit of 255, so clipping plays no part.
        QTest::newRow("q2 base 10") << 2 << 0 << 0 << 2 << 250;
        QTest::newRow("q99 base 121") << 99 << 0 << 6 << 5 << 3; // 2.92
    }
    void quantizers()
    {
        QFETCH(int, quality);
        QFETCH(int, table);
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(int, expected);
        const auto order = zigzagOrder();
        // quantizer() is indexed in zigzag order, while the rows name a table position. Row 1,
        // column 2 is found at index 7, for instance.
        const int k = int(std::find(order.begin(), order.end(), std::pair{row, col}) - order.begin());
        cJpeg jpeg;
        jpeg.setQuality(quality);
        QCOMPARE(jpeg.Quality(), quality);
        QCOMPARE(jpeg.quantizer(table, k), expected);
    }

    // Whole tables against the scaling rule at the qualities with a plain answer.
    void quantizerTables()
    {
        const auto order = zigzagOrder();
        // At these qualities the scale is 5000, 100 and 0, so the expected entry can be written
        // down without repeating the encoder's arithmetic.
        for (const int quality : {1, 50, 100}) {
            cJpeg jpeg;
            jpeg.setQuality(quality);
            for (int table = 0; table < 2; ++table) {
                for (int k = 0; k < 64; ++k) {
                    const int b = baseValue(table, order[std::size_t(k)].first, order[std::size_t(k)].second);
                    // At quality 1 even the smallest base value, 10, exceeds 255 and is clipped.
                    // At 100 the result is 0.5, which rounds to 0 and is raised to 1, since a
                    // quantizer of 0 cannot be divided by. At 50 it is base + 0.5, which rounds to
                    // the even neighbour: 11 becomes 12, 16 stays 16.
                    const int expected = quality == 1 ? 255 : quality == 100 ? 1 : (b % 2 ? b + 1 : b);
                    QVERIFY2(jpeg.quantizer(table, k) == expected,
                             qPrintable(QStringLiteral("q%1 table %2 entry %3").arg(quality).arg(table).arg(k)));
                }
            }
        }
    }

    void invalidQualityIsIgnored()
    {
        cJpeg jpeg;
        QCOMPARE(jpeg.Quality(), 75);
        // Moves away from the default of 75 first, so that falling back to the default would be
        // noticed as well as accepting the bad value.
        jpeg.setQuality(80);
        const int before = jpeg.quantizer(0, 5);
        for (const int q : {0, 101, -5}) {
            jpeg.setQuality(q);
            QCOMPARE(jpeg.Quality(), 80);
            QCOMPARE(jpeg.quantizer(0, 5), before);
        }
    }

    void samplingFactors_data()
    {
        QTest::addColumn<QList<int>>("factors");
        QTest::addColumn<QString>("components"); // "HxV,HxV,..." or the error
        QTest::newRow("default 2x2") << QList<int>{2, 2, 1, 1, 1, 1} << "2x2,1x1,1x1";
        // A single component is written as 1x1 whatever its factors were, as there is nothing to
        // sample it against.
        QTest::newRow("grey ignores H1 V1") << QList<int>{2, 2, 0, 0, 0, 0} << "1x1";
        QTest::newRow("mixed") << QList<int>{1, 2, 4, 1, 3, 3} << "1x2,4x1,3x3";
        QTest::newRow("third H 0") << QList<int>{2, 2, 1, 1, 0, 1} << "Invalid Sampling Value";
        QTest::newRow("first 5") << QList<int>{5, 1, 1, 1, 1, 1} << "Invalid Sampling Value";
        // H1 and V1 have no effect on a grey file, yet they still have to lie between 1 and 4.
        QTest::newRow("first V 0 grey") << QList<int>{1, 0, 0, 0, 0, 0} << "Invalid Sampling Value";
        QTest::newRow("negative") << QList<int>{1, 1, -1, 1, 1, 1} << "Invalid Sampling Value";
    }
    void samplingFactors()
    {
        QFETCH(QList<int>, factors);
        QFETCH(QString, components);
        cJpeg jpeg;
        jpeg.SetSamplingFrequencies(1, 2, 1, 1, 1, 1); // an earlier setting, kept on errors
        QString got;
        try {
            jpeg.SetSamplingFrequencies(factors[0], factors[1], factors[2], factors[3], factors[4], factors[5]);
        } catch (const cJpegError &e) {
            // A rejected call must leave the earlier setting whole. V1 is the telling value: it
            // was set to 2 above, and several of the bad rows carry another V1.
            QCOMPARE(e.code(), 1);
            got = e.description();
            QCOMPARE(jpeg.componentCount(), 3);
            QCOMPARE(jpeg.component(0).v, 2);
        }
        // got is still empty if no exception was thrown, so a valid setting is described from the
        // components and compared with the same column that holds the error text for the invalid
        // ones.
        if (got.isEmpty()) {
            QStringList parts;
            for (int i = 0; i < jpeg.componentCount(); ++i) {
                const auto c = jpeg.component(i);
                QCOMPARE(c.id, i + 1);
                QCOMPARE(c.table, i == 0 ? 0 : 1);
                parts << QStringLiteral("%1x%2").arg(c.h).arg(c.v);
            }
            got = parts.join(u',');
        }
        QCOMPARE(got, components);
    }

    void componentGeometry()
    {
        cJpeg jpeg;
        // With the default 2x2 sampling, 17x9 pixels give chroma of 9x5, halves rounded up. Each
        // component is then padded to whole 8x8 blocks of its own: 24x16 and 16x8. Padding does
        // not go up to the 32x16 pixels of whole interleaved units; the extra blocks for those are
        // a matter of the scan.
        sample(jpeg, photo(17, 9));
        const auto y = jpeg.component(0), cb = jpeg.component(1), cr = jpeg.component(2);
        QCOMPARE(QList<int>({y.sampledWidth, y.sampledHeight, y.paddedWidth, y.paddedHeight}),
                 QList<int>({17, 9, 24, 16}));
        QCOMPARE(QList<int>({cb.sampledWidth, cb.sampledHeight, cb.paddedWidth, cb.paddedHeight}),
                 QList<int>({9, 5, 16, 8}));
        QCOMPARE(cr.paddedWidth, 16);
        QCOMPARE(cr.paddedHeight, 8);
    }

    // One pixel fills its blocks: no AC energy, DC = 8 x sample / quantizer.
    void onePixelFillsTheBlock()
    {
        cJpeg jpeg; // quality 75: DC quantizers 8 and 9
        // The DC values are 8 * -3.8 / 8 = -3.8, 8 * -41.874 / 9 = -37.2 and 8 * 54.0655 / 9 =
        // 48.06, which round to the three numbers below.
        sample(jpeg, flat(1, 1, 200, 100, 50));
        // Y - 128 = -3.8, Cb = -41.874, Cr = 54.0655
        const int expectedDc[3] = {-4, -37, 48};
        for (int c = 0; c < 3; ++c) {
            QCOMPARE(jpeg.coefficient(c, 0, 0), expectedDc[c]);
            // Edge replication makes the block constant, so any nonzero value here means the
            // padding was filled with something other than the pixel.
            for (int k = 1; k < 64; ++k)
                QCOMPARE(jpeg.coefficient(c, 0, k), 0);
        }
    }

    // The chroma of an 8x8 picture at 2x2 sampling comes from its 4x4
    // reduction (means of 2x2 squares), padded by edge replication: the same
    // blocks as a 4x4 picture of those means sampled 1x1.
    void chromaFromReduction()
    {
        Image big{8, 8, std::vector<std::uint8_t>(8 * 8 * 3)};
        Image small{4, 4, std::vector<std::uint8_t>(4 * 4 * 3)};
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                // The means run from 20 to 170, so the offsets of up to 12 either way stay inside
                // 0 to 255 and no clamping disturbs the mean.
                const int mean[3] = {20 + 50 * x, 30 + 40 * y, 100 + 20 * (x ^ y)};
                for (int c = 0; c < 3; ++c) {
                    small.at(x, y)[c] = std::uint8_t(mean[c]);
                    // Four values with exactly that mean.
                    big.at(2 * x, 2 * y)[c] = std::uint8_t(mean[c] - 12);
                    // The four offsets -12, +12, +4 and -4 add up to zero. The mean is therefore
                    // exact, and no rounding in the reduction can separate the two encoders.
                    big.at(2 * x + 1, 2 * y)[c] = std::uint8_t(mean[c] + 12);
                    big.at(2 * x, 2 * y + 1)[c] = std::uint8_t(mean[c] + 4);
                    big.at(2 * x + 1, 2 * y + 1)[c] = std::uint8_t(mean[c] - 4);
                }
            }
        }
        cJpeg a, b;
        configure(a, 90, k420);
        configure(b, 90, k444);
        sample(a, big);
        sample(b, small);
        // Starts at 1 because the luminance of the two pictures differs in size and content. Both
        // chroma planes are 4x4 and fill a single block, so block 0 is the whole plane.
        for (int c = 1; c < 3; ++c)
            for (int k = 0; k < 64; ++k)
                QCOMPARE(a.coefficient(c, 0, k), b.coefficient(c, 0, k));
    }

    void roundTrip_data()
    {
        // The scans column uses the notation of scanPlan(). Components share a scan while their
        // blocks per interleaved unit add up to at most 10, the limit of the JPEG standard.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QList<int>>("factors");
        QTest::addColumn<int>("quality");
        QTest::addColumn<QString>("scans");
        QTest::addColumn<double>("minPsnr");
        const QList<int> f420{2, 2, 1, 1, 1, 1}, f444{1, 1, 1, 1, 1, 1}, grey{2, 2, 0, 0, 0, 0};
        // A high floor is possible despite quality 75, because one pixel makes constant blocks
        // with nothing but DC values.
        QTest::newRow("1x1") << 1 << 1 << f420 << 75 << "123" << 45.0;
        QTest::newRow("7x9") << 7 << 9 << f420 << 75 << "123" << 23.0;
        QTest::newRow("17x33") << 17 << 33 << f420 << 75 << "123" << 29.0;
        // The luminance is 24 samples wide, three blocks, but a 2x2 unit takes two blocks across.
        // Two units need four columns, so the last one is made of dummy blocks that the decoder
        // throws away.
        QTest::newRow("17x16 dummy blocks") << 17 << 16 << f420 << 75 << "123" << 27.0;
        QTest::newRow("160x120") << 160 << 120 << f420 << 75 << "123" << 33.0;
        QTest::newRow("161x121 odd halves") << 161 << 121 << f420 << 75 << "123" << 33.0;
        QTest::newRow("4:4:4") << 96 << 64 << f444 << 75 << "123" << 34.0;
        QTest::newRow("grey 33x17") << 33 << 17 << grey << 75 << "1" << 34.0;
        QTest::newRow("4:2:2") << 50 << 30 << QList<int>{2, 1, 1, 1, 1, 1} << 75 << "123" << 32.0;
        QTest::newRow("4:4:0") << 35 << 21 << QList<int>{1, 2, 1, 1, 1, 1} << 75 << "123" << 30.0;
        // The luminance alone has 16 blocks per unit, over the limit of 10, so it gets its own
        // scan and the two chroma components share the next.
        QTest::newRow("4x4 luma alone") << 40 << 40 << QList<int>{4, 4, 1, 1, 1, 1} << 90 << "1|23" << 28.0;
        // Two components make 4 + 4 = 8 blocks per unit; the third would bring it to 12 and so
        // moves to a second scan.
        QTest::newRow("2x2 all") << 40 << 40 << QList<int>{2, 2, 2, 2, 2, 2} << 90 << "12|3" << 35.0;
        QTest::newRow("3x1 odd ratio") << 45 << 20 << QList<int>{3, 1, 1, 1, 1, 1} << 90 << "123" << 31.0;
        QTest::newRow("q100 noise") << 64 << 64 << f444 << 100 << "123" << 49.0;
        QTest::newRow("q1") << 64 << 64 << f420 << 1 << "123" << 18.0;
    }
    void roundTrip()
    {
        if (!m_haveDjpeg)
            QSKIP("djpeg is not installed (libjpeg-turbo-progs)");
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QList<int>, factors);
        QFETCH(int, quality);
        QFETCH(QString, scans);
        QFETCH(double, minPsnr);
        Image img = photo(width, height);
        // A zero H2 marks a grey file. The channels are made equal because psnr() compares a grey
        // result with the red channel only.
        if (factors[2] == 0) // a grey picture for a grey file
            for (std::size_t i = 0; i < img.rgb.size(); i += 3)
                img.rgb[i + 1] = img.rgb[i + 2] = img.rgb[i];
        const Factors f{factors[0], factors[1], factors[2], factors[3], factors[4], factors[5]};
        const QByteArray file = encode(img, quality, f);
        // The framing is checked first, so a damaged file is reported with a position instead of a
        // decoder message.
        const Parsed parsed = parse(file);
        QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
        QCOMPARE(scanPlan(parsed), scans);

        QString verbose;
        const Decoded d = decode(file, &verbose);
        QCOMPARE(d.exitCode, 0);
        QVERIFY2(d.errors.isEmpty(), qPrintable(d.errors));
        const int components = factors[2] == 0 ? 1 : 3;
        QVERIFY2(verbose.contains(QStringLiteral("Start Of Frame 0xc0: width=%1, height=%2, components=%3")
                                      .arg(width).arg(height).arg(components)),
                 qPrintable(verbose));
        for (int c = 0; c < components; ++c) {
            // A grey file declares 1x1 in its header, whatever H1 and V1 were set to.
            const int h = components == 1 ? 1 : factors[2 * c], v = components == 1 ? 1 : factors[2 * c + 1];
            QVERIFY2(verbose.contains(QStringLiteral("Component %1: %2hx%3v q=%4")
                                          .arg(c + 1).arg(h).arg(v).arg(c == 0 ? 0 : 1)),
                     qPrintable(verbose));
        }
        // Colour files hold one quantization table for luminance and one shared by both chroma
        // components. Each goes with a DC and an AC Huffman table, hence two or four of those,
        // also when the components are split over several scans.
        QCOMPARE(verbose.count(QLatin1String("Define Quantization Table")), components == 1 ? 1 : 2);
        QCOMPARE(verbose.count(QLatin1String("Define Huffman Table")), components == 1 ? 2 : 4);
        QCOMPARE(verbose.count(QLatin1String("Start Of Scan")), int(scans.count(u'|')) + 1);
        QVERIFY(verbose.contains(QLatin1String("JFIF APP0 marker: version 1.01, density 1x1  0")));
        QCOMPARE(d.width, width);
        QCOMPARE(d.height, height);
        QCOMPARE(d.channels, components);
        const double p = psnr(img, d);
        QVERIFY2(p >= minPsnr, qPrintable(QStringLiteral("PSNR %1 dB").arg(p)));
    }

    void psnrRisesWithQuality_data()
    {
        QTest::addColumn<QList<int>>("factors");
        QTest::newRow("4:2:0") << QList<int>{2, 2, 1, 1, 1, 1};
        QTest::newRow("4:4:4") << QList<int>{1, 1, 1, 1, 1, 1};
    }
    void psnrRisesWithQuality()
    {
        if (!m_haveDjpeg)
            QSKIP("djpeg is not installed (libjpeg-turbo-progs)");
        QFETCH(QList<int>, factors);
        const Factors f{factors[0], factors[1], factors[2], factors[3], factors[4], factors[5]};
        const Image img = photo(128, 96);
        // Zero lets the first quality pass the comparison below without a special case.
        double previous = 0;
        for (const int q : {10, 30, 50, 75, 90, 100}) {
            Decoded d;
            QVERIFY(decodeOk(encode(img, q, f), img, d));
            const double p = psnr(img, d);
            // Asks for a gain of at least half a decibel per step, so a quality setting that has
            // no real effect fails even if the numbers creep upwards.
            QVERIFY2(p > previous + 0.5, qPrintable(QStringLiteral("q%1: %2 dB after %3").arg(q).arg(p).arg(previous)));
            if (q == 75)
                QVERIFY2(p >= 30.0, qPrintable(QStringLiteral("q75: %1 dB").arg(p)));
            previous = p;
        }
        // previous now holds the result for quality 100. The floor is lower for 2x2 sampling
        // because the halved chroma loses detail that no quantizer can bring back.
        QVERIFY2(previous >= (f[0] == 1 ? 45.0 : 35.0), qPrintable(QStringLiteral("q100: %1 dB").arg(previous)));
    }

    // Sizes that are not whole multiples of the sampling ratio: each chroma
    // sample must cover the pixels a decoder stretches it back over, so the
    // picture stays within 1 dB of cjpeg at the same quality and factors.
    void oddSizesMatchReferenceEncoder_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("v");
        QTest::addColumn<int>("quality");
        // 61 is 4 * 15 + 1 and 45 is 4 * 11 + 1, so one pixel is left over in the reduced
        // direction. The other rows leave one, two or three over.
        QTest::newRow("61x45 4x1") << 61 << 45 << 4 << 1 << 75;
        QTest::newRow("61x45 1x4") << 61 << 45 << 1 << 4 << 75;
        QTest::newRow("61x45 2x2") << 61 << 45 << 2 << 2 << 75;
        QTest::newRow("37x29 3x1") << 37 << 29 << 3 << 1 << 90;
        QTest::newRow("50x31 3x2") << 50 << 31 << 3 << 2 << 75;
        // The picture is narrower than a single group of three pixels, so its only chroma sample
        // per row covers two real ones.
        QTest::newRow("2x2 3x1") << 2 << 2 << 3 << 1 << 90;
        QTest::newRow("199x7 4x2") << 199 << 7 << 4 << 2 << 50;
    }
    void oddSizesMatchReferenceEncoder()
    {
        if (!m_haveDjpeg || QStandardPaths::findExecutable(QStringLiteral("cjpeg")).isEmpty())
            QSKIP("cjpeg and djpeg are not installed (libjpeg-turbo-progs)");
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, h);
        QFETCH(int, v);
        QFETCH(int, quality);
        const Image img = colourBars(width, height);

        Decoded ours;
        // The chroma factors are 1x1, matching what cjpeg uses for the components not named in its
        // -sample option.
        QVERIFY(decodeOk(encode(img, quality, Factors{h, v, 1, 1, 1, 1}), img, ours));

        const QString ppm = m_dir.filePath(QStringLiteral("ref%1.ppm").arg(++m_fileNumber));
        {
            // The inner scope closes the file and so flushes it before cjpeg is started on it.
            QFile f(ppm);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral("P6\n%1 %2\n255\n").arg(width).arg(height).toLatin1());
            f.write(reinterpret_cast<const char *>(img.rgb.data()), qsizetype(img.rgb.size()));
        }
        QProcess cjpeg;
        cjpeg.start(QStringLiteral("cjpeg"), {QStringLiteral("-quality"), QString::number(quality),
                                              QStringLiteral("-sample"), QStringLiteral("%1x%2").arg(h).arg(v), ppm});
        QVERIFY(cjpeg.waitForFinished(60000));
        QCOMPARE(cjpeg.exitCode(), 0);
        Decoded reference;
        QVERIFY(decodeOk(cjpeg.readAllStandardOutput(), img, reference));

        // Both results are measured against the same source, so the limit is relative: content
        // that is hard to encode lowers the two numbers together.
        const double mine = psnr(img, ours), theirs = psnr(img, reference);
        qInfo("PSNR %.1f dB, cjpeg %.1f dB", mine, theirs);
        QVERIFY2(mine >= theirs - 1.0, qPrintable(QStringLiteral("PSNR %1 dB, cjpeg %2 dB").arg(mine).arg(theirs)));
    }

    void flatColour_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("g");
        QTest::addColumn<int>("b");
        QTest::newRow("white page") << 37 << 23 << 255 << 255 << 255;
        QTest::newRow("black") << 16 << 16 << 0 << 0 << 0;
        QTest::newRow("mid grey") << 9 << 7 << 128 << 128 << 128;
        QTest::newRow("brand red") << 24 << 40 << 200 << 30 << 60;
        QTest::newRow("sky") << 1 << 1 << 90 << 160 << 230;
    }
    void flatColour()
    {
        if (!m_haveDjpeg)
            QSKIP("djpeg is not installed (libjpeg-turbo-progs)");
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, r);
        QFETCH(int, g);
        QFETCH(int, b);
        const Image img = flat(width, height, r, g, b);
        // Reducing the chroma of a single colour must not change it, so the same tolerance applies
        // with and without subsampling.
        for (const Factors &f : {k420, k444}) {
            Decoded d;
            QVERIFY(decodeOk(encode(img, 75, f), img, d));
            // Every pixel has the same colour, the source's within rounding.
            const auto *px = reinterpret_cast<const std::uint8_t *>(d.pixels.constData());
            // Comparing each pixel with the first shows up any padding or dummy block that leaks
            // into the visible area, which matters for sizes such as 37x23 that do not fill their
            // blocks.
            for (qsizetype i = 0; i < d.pixels.size(); i += 3) {
                QCOMPARE(px[i], px[0]);
                QCOMPARE(px[i + 1], px[1]);
                QCOMPARE(px[i + 2], px[2]);
            }
            // At quality 75 the DC quantizers 8 and 9 amount to steps of 1 and 1.125 in sample
            // values, so a small deviation is expected even for a constant picture.
            QVERIFY2(std::abs(px[0] - r) <= 1 && std::abs(px[1] - g) <= 1 && std::abs(px[2] - b) <= 1,
                     qPrintable(QStringLiteral("%1 %2 %3").arg(px[0]).arg(px[1]).arg(px[2])));
        }
    }

    void fileLayout_data()
    {
        QTest::addColumn<QList<int>>("factors");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QList<int>>("markers");
        QTest::addColumn<QByteArray>("scanHeader");
        // One comment segment (0xFE) appears although the comment is empty. The scan header names
        // three components with tables 0/0, 1/1 and 1/1, then the full range of coefficients 0 to
        // 63 (3f).
        QTest::newRow("colour") << QList<int>{2, 2, 1, 1, 1, 1} << QString()
                                << QList<int>{0xD8, 0xE0, 0xFE, 0xDB, 0xDB, 0xC0, 0xC4, 0xC4, 0xC4, 0xC4, 0xDA, 0xD9}
                                << QByteArray::fromHex("03010002110311003f00");
        // A comment that has been set adds a second 0xFE segment, and it comes first. The grey
        // file needs one quantization table and two Huffman tables.
        QTest::newRow("grey with comment") << QList<int>{2, 2, 0, 0, 0, 0} << QStringLiteral("Invoice 42")
                                           << QList<int>{0xD8, 0xE0, 0xFE, 0xFE, 0xDB, 0xC0, 0xC4, 0xC4, 0xDA, 0xD9}
                                           << QByteArray::fromHex("010100003f00");
    }
    void fileLayout()
    {
        QFETCH(QList<int>, factors);
        QFETCH(QString, comment);
        QFETCH(QList<int>, markers);
        QFETCH(QByteArray, scanHeader);
        cJpeg jpeg;
        jpeg.SetSamplingFrequencies(factors[0], factors[1], factors[2], factors[3], factors[4], factors[5]);
        jpeg.setComment(comment);
        sample(jpeg, photo(20, 12));
        const Parsed p = parse(jpeg.FileBytes());
        QVERIFY2(p.error.isEmpty(), qPrintable(p.error));
        QList<int> got;
        for (const Segment &s : p.segments)
            got.append(s.marker);
        // This comparison has to stay ahead of the checks below, which address segments 1 and 2 by
        // position and take the first of others without testing for an empty list.
        QCOMPARE(got, markers);
        const bool grey = factors[2] == 0;

        // The identifier "JFIF" with its zero byte, version 1.01, no density unit, density 1x1 and
        // no thumbnail. fromHex() skips the space.
        QCOMPARE(p.segments[1].body, QByteArray::fromHex("4a4649460001010000010001 0000"));
        if (!comment.isEmpty())
            QCOMPARE(p.segments[2].body, comment.toLatin1());
        const auto dqt = segmentsOf(p, 0xDB);
        for (int t = 0; t < dqt.size(); ++t) {
            // One byte for precision and table number, then 64 entries of one byte. They are
            // stored in zigzag order, the same order quantizer() uses, so no translation is
            // needed.
            QCOMPARE(dqt[t].body.size(), 65);
            QCOMPARE(int(dqt[t].body[0]), t);
            for (int k = 0; k < 64; ++k)
                QCOMPARE(int(std::uint8_t(dqt[t].body[1 + k])), jpeg.quantizer(t, k));
        }
        const QByteArray sof = segmentsOf(p, 0xC0).first().body;
        // Eight bits per sample, then height before width: 000c is 12 and 0014 is 20. Each
        // component follows as identifier, factors in two half bytes (22 is 2x2) and quantization
        // table.
        QCOMPARE(sof, grey ? QByteArray::fromHex("08000c001401011100")
                           : QByteArray::fromHex("08000c0014030122000211010311 01"));
        QList<int> dhtClasses;
        for (const Segment &s : segmentsOf(p, 0xC4)) {
            // The upper half of this byte is 0 for a DC and 1 for an AC table, the lower half is
            // the table number. 0x11 is therefore the AC table for chroma.
            dhtClasses.append(std::uint8_t(s.body[0]));
            int symbols = 0;
            // The 16 counts give the number of codes of each length, and as many symbols follow. A
            // body longer than that would hold a second table.
            for (int l = 0; l < 16; ++l)
                symbols += std::uint8_t(s.body[1 + l]);
            QCOMPARE(s.body.size(), 1 + 16 + symbols); // one table per segment
        }
        const QList<int> expectedClasses = grey ? QList<int>{0x00, 0x10} : QList<int>{0x00, 0x10, 0x01, 0x11};
        QCOMPARE(dhtClasses, expectedClasses);
        QCOMPARE(segmentsOf(p, 0xDA).first().body, scanHeader);
    }

    // Code lengths are limited to 16 bits, no code is all 1 bits, and a more
    // frequent symbol never gets a longer code.
    void huffmanTableLimits_data()
    {
        QTest::addColumn<QList<quint32>>("frequencies");
        QList<quint32> powers;
        // Each frequency exceeds the sum of all smaller ones, so a plain Huffman tree degenerates
        // into a chain far deeper than the 16 bits a JPEG table can express.
        for (int i = 0; i < 30; ++i)
            powers.append(quint32(1) << i);
        QTest::newRow("powers of two: unlimited lengths up to 30") << powers;
        QTest::newRow("one symbol") << QList<quint32>{5};
        QTest::newRow("two equal") << QList<quint32>{3, 3};
        QList<quint32> all(256, 1);
        // One very frequent symbol among 255 rare ones wants a short code, while the rest must
        // still fit into what remains of the code space.
        all[0] = 1000000;
        QTest::newRow("all 256 symbols") << all;
    }
    void huffmanTableLimits()
    {
        QFETCH(QList<quint32>, frequencies);
        std::uint32_t freq[256] = {};
        int used = 0;
        for (int i = 0; i < frequencies.size(); ++i) {
            // Spreads the frequencies over the symbol range: 30 values land on symbols 0, 8, 16 up
            // to 232, and two on 0 and 128. This leaves unused symbols in between, whose length
            // must come out as zero.
            freq[i * (256 / std::max<qsizetype>(1, frequencies.size())) % 256] = frequencies[i];
        }
        for (const auto f : freq)
            used += f != 0;
        cJpeg::HuffmanTable t;
        cJpeg::buildHuffman(t, freq, 256);
        int total = 0;
        double kraft = 0;
        for (int l = 0; l < 16; ++l) {
            total += t.counts[std::size_t(l)];
            // counts[l] is the number of codes of l + 1 bits, each taking a share of 2^-(l + 1) of
            // the code space.
            kraft += t.counts[std::size_t(l)] * std::ldexp(1.0, -(l + 1));
        }
        QCOMPARE(total, used);
        QCOMPARE(t.symbolCount, used);
        // The sum must leave room for at least one 16-bit code, the share the reserved all-ones
        // code needs. A lone symbol with a one-bit code uses 0.5 of the space.
        QVERIFY2(kraft <= 1.0 - std::ldexp(1.0, -16), qPrintable(QString::number(kraft)));
        for (int s = 0; s < 256; ++s) {
            // A length of 0 marks a symbol without a code, so exactly the symbols that occur must
            // have one.
            QCOMPARE(t.length[std::size_t(s)] != 0, freq[s] != 0);
            if (!freq[s])
                continue;
            // the all-ones code of its length is never given out
            QVERIFY(t.code[std::size_t(s)] != (1u << t.length[std::size_t(s)]) - 1);
            // Only strictly greater frequencies are compared; symbols that occur equally often may
            // get different lengths.
            for (int o = 0; o < 256; ++o)
                if (freq[o] && freq[o] > freq[s])
                    QVERIFY(t.length[std::size_t(o)] <= t.length[std::size_t(s)]);
        }
        // Prefix-free: no code is the start of another.
        for (int a = 0; a < 256; ++a) {
            for (int b = 0; b < 256; ++b) {
                // Pairs where a is the longer code are left to the turn in which the roles are
                // swapped. Equal lengths are kept: the shift is then 0, and the check means that
                // the two codes differ.
                if (a == b || !t.length[std::size_t(a)] || t.length[std::size_t(a)] > t.length[std::size_t(b)])
                    continue;
                // Dropping the surplus low bits of b leaves its first length[a] bits, the part a
                // decoder would confuse with a.
                const int shift = t.length[std::size_t(b)] - t.length[std::size_t(a)];
                QVERIFY(t.code[std::size_t(b)] >> shift != t.code[std::size_t(a)]);
            }
        }
    }

    // A mid-grey pixel: every block is DC category 0 and an end of block,
    // each a one-symbol table whose code is the single bit 0; the last byte
    // is completed with 1 bits.
    void smallestScan_data()
    {
        QTest::addColumn<QList<int>>("factors");
        QTest::addColumn<QByteArray>("scan");
        // 1 bit + 1 bit, then six 1 bits
        QTest::newRow("grey") << QList<int>{2, 2, 0, 0, 0, 0} << QByteArray::fromHex("3f");
        // four luminance blocks (three of them dummies) and two chroma blocks: 12 bits
        QTest::newRow("colour 2x2") << QList<int>{2, 2, 1, 1, 1, 1} << QByteArray::fromHex("000f");
    }
    void smallestScan()
    {
        QFETCH(QList<int>, factors);
        QFETCH(QByteArray, scan);
        cJpeg jpeg;
        jpeg.SetSamplingFrequencies(factors[0], factors[1], factors[2], factors[3], factors[4], factors[5]);
        // A value of 128 becomes 0 after the level shift, and a neutral colour has no chroma, so
        // all coefficients are zero.
        sample(jpeg, flat(1, 1, 128, 128, 128));
        const Parsed p = parse(jpeg.FileBytes());
        QVERIFY2(p.error.isEmpty(), qPrintable(p.error));
        QCOMPARE(p.scanData, QList<QByteArray>{scan});
        // Skips the byte for class and number. What remains is one code of length 1, fifteen zero
        // counts and the symbol 00, which stands for category 0 in a DC table and for end of block
        // in an AC table.
        for (const Segment &s : segmentsOf(p, 0xC4))
            QCOMPARE(s.body.mid(1), QByteArray::fromHex("01000000000000000000000000000000 00"));
    }

    void comment()
    {
        cJpeg jpeg;
        // One sampling serves the whole test: the comment is read when the file is put together,
        // so it can change between calls of FileBytes().
        sample(jpeg, photo(8, 8));
        // Characters of the ANSI code page (Windows-1252) become one byte each.
        jpeg.setComment(QStringLiteral("Größe 10 € – Kasse"));
        Parsed p = parse(jpeg.FileBytes());
        // The literal is split after \xdf because a hexadecimal escape takes in every hex digit
        // that follows, and the next letter is an e.
        QCOMPARE(segmentsOf(p, 0xFE).first().body, QByteArray("Gr\xf6\xdf" "e 10 \x80 \x96 Kasse"));

        // The segment length is a 16-bit number that counts its own two bytes, which leaves 65535
        // - 2 = 65533 for the text.
        const QString longest(65533, u'x');
        jpeg.setComment(longest);
        p = parse(jpeg.FileBytes());
        QVERIFY2(p.error.isEmpty(), qPrintable(p.error));
        QCOMPARE(segmentsOf(p, 0xFE).first().body.size(), 65533);
        try {
            jpeg.setComment(longest + u'x');
            QFAIL("no error for 65,534 characters");
        } catch (const cJpegError &e) {
            QCOMPARE(e.code(), 1);
            QCOMPARE(e.description(), QStringLiteral("Illegal Comment Length"));
        }
        // The rejected call must leave the previous comment in place.
        QCOMPARE(jpeg.Comment(), longest);

        // This character has no place in the code page. setComment() checks the length only, so
        // the error appears when the file is built.
        jpeg.setComment(QStringLiteral("Ж"));
        QVERIFY_THROWS_EXCEPTION(cJpegError, jpeg.FileBytes());
    }

    void imageSizeErrors_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("no width") << 0 << 5;
        QTest::newRow("no height") << 5 << 0;
        QTest::newRow("negative") << -3 << 4;
        // One pixel over the accepted maximum of 65,500, in each direction in turn. The header
        // could still express 65501, so this limit is tighter than its 16-bit fields; 70000
        // exceeds those too.
        QTest::newRow("too wide") << 65501 << 1;
        QTest::newRow("too high") << 1 << 65501;
        QTest::newRow("beyond the header") << 70000 << 8;
    }
    void imageSizeErrors()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        const Image img = photo(4, 4);
        const cJpegMemorySurface surface(img.rgb.data(), 4, 4, 12, cJpegMemorySurface::Format::Rgb888);
        cJpeg jpeg;
        try {
            // The size under test is that of the requested rectangle. The surface itself is a
            // valid 4x4 picture throughout, so the error can come from the arguments alone.
            jpeg.SampleHDC(&surface, width, height, 0, 0);
            QFAIL("no error");
        } catch (const cJpegError &e) {
            QCOMPARE(e.code(), 1);
            QCOMPARE(e.description(), QStringLiteral("Invalid Image Size"));
        }
        QVERIFY_THROWS_EXCEPTION(cJpegError, jpeg.FileBytes()); // nothing was sampled
        // A missing surface is reported through the return value and not by an exception, unlike a
        // bad size. The size given here is valid, so the null pointer is the only cause.
        QCOMPARE(jpeg.SampleHDC(nullptr, 4, 4, 0, 0), 1);
    }

    // 65,500 pixels either way is the largest size common decoders accept.
    void largestSize_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // The short side of 9 is one pixel more than a block, so the padding is exercised at full
        // length too.
        QTest::newRow("widest") << 65500 << 9;
        QTest::newRow("highest") << 9 << 65500;
    }
    void largestSize()
    {
        if (!m_haveDjpeg)
            QSKIP("djpeg is not installed (libjpeg-turbo-progs)");
        QFETCH(int, width);
        QFETCH(int, height);
        // The grain is left out, so the floor of 30 dB depends on the smooth content and the edges
        // alone.
        const Image img = photo(width, height, false);
        Decoded d;
        QVERIFY(decodeOk(encode(img, 90, k420), img, d));
        const double p = psnr(img, d);
        QVERIFY2(p >= 30.0, qPrintable(QStringLiteral("PSNR %1 dB").arg(p)));
    }

    // The rectangle is read from its place on the surface; what lies off the
    // surface is black. Pixel formats give the same file for the same colours.
    void sourceRectangle()
    {
        const Image page = photo(40, 30);
        const cJpegMemorySurface surface(page.rgb.data(), 40, 30, 40 * 3, cJpegMemorySurface::Format::Rgb888);
        // Builds the expected picture by hand: black everywhere, with only those pixels copied
        // that lie on the 40x30 surface.
        const auto rectangle = [&](int left, int top, int w, int h) {
            Image out = flat(w, h, 0, 0, 0);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (left + x >= 0 && left + x < 40 && top + y >= 0 && top + y < 30)
                        std::memcpy(out.at(x, y), page.rgb.data() + ((top + y) * 40 + left + x) * 3, 3);
            return out;
        };
        struct Case { int left, top, w, h; };
        // The four cases are a rectangle inside the surface, one that starts above and left of it,
        // one that runs past its right and bottom edges (30 + 17 > 40, 25 + 9 > 30), and one that
        // misses it completely and must come out black.
        for (const Case c : {Case{5, 3, 20, 10}, Case{-4, -2, 21, 11}, Case{30, 25, 17, 9}, Case{50, 50, 3, 3}}) {
            cJpeg jpeg;
            QCOMPARE(jpeg.SampleHDC(&surface, c.w, c.h, c.left, c.top), 0);
            // The encoder here is left at its defaults, so the expected file is made with quality
            // 75 and 2x2 sampling. Note that SampleHDC() takes width and height before left and
            // top.
            QCOMPARE(jpeg.FileBytes(), encode(rectangle(c.left, c.top, c.w, c.h), 75, k420));
        }

        std::vector<std::uint32_t> words(40 * 30);
        std::vector<std::uint8_t> grey(40 * 30);
        Image greyRgb = page;
        for (int i = 0; i < 40 * 30; ++i) {
            const std::uint8_t *p = page.rgb.data() + i * 3;
            // Red sits in bits 16 to 23 and blue in the lowest byte of a 32-bit word. The top byte
            // is filled with 0xFF, so a reader that took it for a colour would give a different
            // file.
            words[std::size_t(i)] = 0xFF000000u | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
            grey[std::size_t(i)] = p[1];
            // Copies green into red and blue, so this picture shows in three channels what the
            // grey surface holds in one.
            greyRgb.rgb[std::size_t(i) * 3] = greyRgb.rgb[std::size_t(i) * 3 + 2] = p[1];
        }
        const cJpegMemorySurface xrgb(reinterpret_cast<const std::uint8_t *>(words.data()), 40, 30, 160,
                                      cJpegMemorySurface::Format::Xrgb32);
        // The stride is in bytes: 40 for one byte per pixel, against 160 for the 32-bit words
        // above.
        const cJpegMemorySurface grey8(grey.data(), 40, 30, 40, cJpegMemorySurface::Format::Grey8);
        cJpeg a, b;
        QCOMPARE(a.SampleHDC(&xrgb, 40, 30, 0, 0), 0);
        QCOMPARE(a.FileBytes(), encode(page, 75, k420));
        QCOMPARE(b.SampleHDC(&grey8, 40, 30, 0, 0), 0);
        // A grey surface does not switch to a grey file. The sampling factors decide that, so the
        // result still has three components.
        QCOMPARE(b.FileBytes(), encode(greyRgb, 75, k420));
    }

    // The file carries the quantizers the coefficients were made with, also
    // when the quality changes between sampling and saving.
    void qualityChangedAfterSampling()
    {
        const Image img = photo(30, 20);
        cJpeg jpeg;
        configure(jpeg, 90, k420);
        sample(jpeg, img);
        // Must come after sample(). Writing the tables for quality 10 over coefficients made for
        // 90 would give a file that decodes with wrong brightness and colour.
        jpeg.setQuality(10);
        QCOMPARE(jpeg.FileBytes(), encode(img, 90, k420));
    }

    void saveFile()
    {
        cJpeg jpeg;
        sample(jpeg, photo(23, 11));
        // An empty name gives return code 1, and a file that already exists gives 2. Both are
        // return values, while failures of the file system are thrown.
        QCOMPARE(jpeg.SaveFile(QString()), 1);

        const QString existing = m_dir.filePath(QStringLiteral("existing.jpg"));
        {
            QFile f(existing);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("keep me");
        }
        QFile::setPermissions(existing, QFileDevice::ReadOwner); // read-only changes nothing
        QCOMPARE(jpeg.SaveFile(existing), 2);
        QFile f(existing);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The content is read back because a return code of 2 alone would not show whether the
        // file had been truncated on opening.
        QCOMPARE(f.readAll(), QByteArray("keep me"));

        const QString first = m_dir.filePath(QStringLiteral("first.jpg"));
        const QString second = m_dir.filePath(QStringLiteral("second.jpg"));
        QCOMPARE(jpeg.SaveFile(first), 0);
        // Saving twice shows that writing a file does not use up the sampled data.
        QCOMPARE(jpeg.SaveFile(second), 0);
        QFile a(first), b(second);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        const QByteArray bytes = a.readAll();
        QCOMPARE(bytes, b.readAll());
        QCOMPARE(bytes, jpeg.FileBytes());

        // A folder that does not exist: the file system's error reaches the caller.
        QVERIFY_THROWS_EXCEPTION(cJpegError, jpeg.SaveFile(m_dir.filePath(QStringLiteral("none/x.jpg"))));

        cJpeg unsampled;
        QVERIFY_THROWS_EXCEPTION(cJpegError, unsampled.SaveFile(m_dir.filePath(QStringLiteral("empty.jpg"))));
        // The check for sampled data has to come before the file is created, or a failed call
        // would leave an empty file behind.
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("empty.jpg"))));
    }
};

TRO_TEST_MAIN(TestJpeg)
#include "tst_jpeg.moc"
