#include "encoders/pdf/PdfJpeg.h"

namespace PdfJpeg {

bool read(const QByteArray &bytes, PdfJpegInfo &info, QString &reason)
{
    const qsizetype s = bytes.size();
    // Smaller than any JPEG a document would hold: headers and tables alone
    // take more than this.
    if (s < 250) {
        reason = QStringLiteral("Fichier image non JPEG.");
        return false;
    }
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
    // SOI at the start and EOI at the end (T.81, B.1.1.3).
    if (b[0] != 0xFF || b[1] != 0xD8 || b[s - 2] != 0xFF || b[s - 1] != 0xD9) {
        reason = QStringLiteral("Marqueur de début JPEG ou marqueur de fin JPEG non valide.");
        return false;
    }
    PdfJpegInfo result;
    bool frameSeen = false;
    // Walk the marker segments of the header (T.81, B.1.1.4): each marker is
    // FF xx followed by a two-byte length that counts itself. The walk ends at
    // the start of the scan (SOS), after which entropy-coded data follows and
    // carries no markers of the kind read here.
    qsizetype p = 2;  // zero-based index of the marker's FF
    while (p + 3 < s) {
        if (b[p] != 0xFF)
            break;  // not at a marker: the header is damaged
        if (b[p + 1] == 0xFF) {  // fill bytes before a marker (B.1.1.2)
            ++p;
            continue;
        }
        const unsigned char marker = b[p + 1];
        if (marker == 0xDA || marker == 0xD9)
            break;
        const qsizetype length = qsizetype(b[p + 2]) * 256 + b[p + 3];
        if (length < 2 || p + 2 + length > s)
            break;  // a segment that would reach past the file
        if (marker == 0xE0 && length >= 10) {
            // JFIF APP0: "JFIF\0", version (2), density unit (1), ...
            const unsigned char unit = b[p + 11];
            switch (unit) {
            case 0: result.densityUnit = QStringLiteral("Dots"); break;
            case 1: result.densityUnit = QStringLiteral("Dots/inch (DPI)"); break;
            case 2: result.densityUnit = QStringLiteral("Dots/cm"); break;
            default:
                reason = QStringLiteral("Erreur de résolution d'image , l'Opcode est %1Les Opcodes valides sont  0, 1, 2.").arg(unit);
                return false;
            }
        } else if ((marker >= 0xC0 && marker <= 0xC3) || (marker >= 0xC5 && marker <= 0xC7)) {
            // Frame header (B.2.2): P, Y (2), X (2), Nf.
            if (length >= 8) {
                result.height = b[p + 5] * 256 + b[p + 6];
                result.width = b[p + 7] * 256 + b[p + 8];
                const int components = b[p + 9];
                result.bitsPerComponent = 8;
                switch (components) {
                case 1: result.colorSpace = QStringLiteral("DeviceGray"); break;
                case 3: result.colorSpace = QStringLiteral("DeviceRGB"); break;
                case 4: result.colorSpace = QStringLiteral("DeviceCMYK"); break;
                default:
                    result.colorSpace.clear();
                    result.bitsPerComponent = 8 * components;
                    break;
                }
                frameSeen = true;
            }
        }
        p += 2 + length;
    }
    // An image needs its size and a colour space the reader can decode.
    if (!frameSeen || result.width <= 0 || result.height <= 0 || result.colorSpace.isEmpty()) {
        reason = QStringLiteral("Fichier image non JPEG.");
        return false;
    }
    result.data = bytes;
    info = result;
    return true;
}

}  // namespace PdfJpeg
