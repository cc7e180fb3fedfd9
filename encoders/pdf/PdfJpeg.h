#pragma once

#include <QByteArray>
#include <QString>

// What the writer needs to know of a JPEG file to embed it unchanged as a
// DCTDecode image (ISO 32000-1, 8.9.5 and 7.4.8).
struct PdfJpegInfo
{
    int width = 0;
    int height = 0;
    QString colorSpace;    // "DeviceGray", "DeviceRGB" or "DeviceCMYK"
    int bitsPerComponent = 8;
    QString densityUnit;   // "Dots", "Dots/inch (DPI)" or "Dots/cm" from the JFIF header
    QByteArray data;       // the whole file, unchanged
};

namespace PdfJpeg {

// Reads the frame header of a JPEG file held in `bytes` (ITU-T T.81, B.2.2),
// looking only inside those bytes. On failure returns false and sets `reason`
// to the message line that says why.
bool read(const QByteArray &bytes, PdfJpegInfo &info, QString &reason);

}  // namespace PdfJpeg
