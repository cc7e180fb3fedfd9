#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

class cJpegSurface;

// An error the encoder raises to its caller: code 1 with a description for bad
// settings; file-system failures of SaveFile carry the file error's code.
class cJpegError : public std::runtime_error
{
public:
    cJpegError(int code, const QString &description)
        : std::runtime_error(description.toStdString()), m_code(code), m_description(description) {}
    int code() const { return m_code; }
    QString description() const { return m_description; }

private:
    int m_code;
    QString m_description;
};

// Baseline sequential JPEG encoder writing JFIF files (ITU-T T.81, JFIF 1.01).
//
// One object serves one image: set the quality and sampling factors, sample a
// rectangle of a surface (colour conversion, forward DCT and quantization
// happen here, so the coefficients are ready for coding), optionally set a
// comment, then SaveFile. SaveFile builds Huffman tables fitted to the image
// from a first pass over the coefficients and writes the file in one go.
class cJpeg
{
public:
    cJpeg();
    ~cJpeg();
    cJpeg(const cJpeg &) = delete;
    cJpeg &operator=(const cJpeg &) = delete;

    // Quality 1..100; other values are ignored and the old quality stays.
    int Quality() const { return m_quality; }
    void setQuality(int vData);

    // Sampling factors of the three components, each 1..4; H2, V2, H3 and V3
    // all 0 makes a grey image of one component. Raises "Invalid Sampling Value".
    void SetSamplingFrequencies(int H1, int V1, int H2, int V2, int H3, int V3);

    // Samples the lWidth x lHeight rectangle at (lSrcLeft, lSrcTop) of the
    // surface. Pixels of the rectangle outside the surface read as black.
    // Returns 0 when done and 1 when the off-screen drawing cannot be made
    // (no surface, or not enough memory); raises "Invalid Image Size" for a
    // width or height outside 1..65500: the frame header holds up to 65,535,
    // but common decoders refuse anything above 65,500.
    int SampleHDC(const cJpegSurface *lHDC, int lWidth, int lHeight, int lSrcLeft, int lSrcTop);

    // Text of a comment segment; at most 65,533 characters ("Illegal Comment Length").
    QString Comment() const { return m_comment; }
    void setComment(const QString &text);

    // Writes the file: 0 when written, 1 for an empty name, 2 when a file of
    // that name exists (nothing is touched then).
    int SaveFile(const QString &FileName);

    // The bytes SaveFile writes.
    QByteArray FileBytes();

    // Read access for callers that check the encoder's tables.
    struct ComponentInfo {
        int id = 0, h = 1, v = 1, table = 0;
        int sampledWidth = 0, sampledHeight = 0, paddedWidth = 0, paddedHeight = 0;
    };
    int componentCount() const { return int(m_components.size()); }
    ComponentInfo component(int index) const;
    // Quantizer of table 0 or 1 at a zigzag position, as built for the current quality.
    int quantizer(int table, int zigzagPosition) const { return m_quant[table][zigzagPosition]; }
    // Coefficient of a sampled component: block in raster order, zigzag position.
    int coefficient(int componentIndex, int block, int zigzagPosition) const;

    // A Huffman table fitted to symbol frequencies (ITU-T T.81 K.2) with its
    // canonical codes; public so that its limits can be checked directly.
    struct HuffmanTable {
        std::array<std::uint8_t, 16> counts{};   // codes of each length 1..16
        std::array<std::uint8_t, 256> symbols{}; // in code order
        int symbolCount = 0;
        std::array<std::uint16_t, 256> code{};
        std::array<std::uint8_t, 256> length{}; // 0: the symbol has no code
    };
    static void buildHuffman(HuffmanTable &t, const std::uint32_t *frequencies, int symbolCount);

private:
    struct Component {
        ComponentInfo info;
        int blocksPerRow = 0, blockRows = 0;
        std::size_t blockCount = 0;
        // The coefficient array, held compactly: per block its DC value, the
        // mask of its non-zero coefficients (bit k for zigzag position k) and
        // where its non-zero AC values start in acValues, which holds them in
        // zigzag order. Only the memory of non-zero values is ever touched.
        std::unique_ptr<std::int16_t[]> dc;
        std::unique_ptr<std::uint64_t[]> nonZero;
        std::unique_ptr<std::size_t[]> acStart;
        std::unique_ptr<std::int16_t[]> acValues; // room for 63 per block
        std::size_t acUsed = 0;
        std::array<std::uint32_t, 256> acCounts{}; // AC symbols of the blocks, counted while sampling
    };
    struct Scan {
        std::vector<int> components;
    };

    void buildQuantTables();
    void sampleGroup(const cJpegSurface &surface, int first, int last, int width, int height,
                     int left, int top);
    struct Group {
        int first, last;
    };
    bool isPlainOrHalved(const Group &g, int width, int height) const;
    void sampleBands(const cJpegSurface &surface, const std::vector<Group> &groups, int width,
                     int height, int left, int top);
    void transformStrip(Component &c, int stripRow, const std::uint32_t *const *rows);
    std::vector<Scan> planScans() const;
    template <typename F> void forEachBlock(const Scan &scan, F &&f) const;
    void writeScan(const Scan &scan, std::uint8_t *&out) const;

    int m_quality = 75;
    QString m_comment;
    int m_precision = 8;
    int m_width = 0, m_height = 0;
    int m_hmax = 1, m_vmax = 1;
    bool m_sampled = false;
    std::vector<Component> m_components;

    std::uint16_t m_quant[2][64]{};     // zigzag order
    std::uint16_t m_usedQuant[2][64]{}; // the quantizers the sampled coefficients were made with
    // Divisors fu * fv / quantizer of the coefficient at row u, column v,
    // held at v * 8 + u, the order in which the transform leaves its output.
    alignas(16) float m_transformDivisors[2][64]{};

    HuffmanTable m_dc[2], m_ac[2];
};
